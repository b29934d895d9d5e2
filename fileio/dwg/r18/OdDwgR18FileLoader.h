#pragma once
// OdDwgR18FileLoader: reads DWG 2004 files. The drawing's parts are named sections of the paged
// container; each is made the current stream in turn and read by the R13-R15 loader's steps.

#include "database/services/OdDbVbaProjectSource.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"

#include <vector>

class OdDwgR18PagedStream;
class OdStreamWithCrc16;

class OdDwgR18FileLoader : public OdDwgFileLoader,
                           public OdDwgR18FileController,
                           public OdDbVbaProjectSource {
  OD_RX_DECLARE_CLASS(OdDwgR18FileLoader);

public:
  // What each loading thread reads with: its cursor over the objects section (wrapped in a CRC
  // stream when the host asks for CRC checks), its scratch array and its compression engine.
  class R18MTContext : public OdDwgFileLoader::CursorMTContext {
  public:
    explicit R18MTContext(OdInt32 threadCount);
    std::vector<OdBinaryData> m_scratch;
    std::vector<OdDwgR18Compressor> m_engines;
  };

  OdDwgR18FileLoader();
  ~OdDwgR18FileLoader() override;

  // Reads the object of the resolver with the thread's own cursor and buffers; eInvalidInput for
  // an offset past the objects, eWrongObjectType for an object a thread may not read.
  OdResult loadObjectInThread(OdSmartPtr<OdDbObject>& result, OdRxObject* resolver,
                              OdInt32 threadIndex) override;
  void loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset) override;
  void setPassword(const OdString& password) override;
  // The file header and the header variables only; no header section is OdError 169.
  void loadDbHeader(OdSmartPtr<OdDbDatabase>& result, OdDbHostAppServices* services) override;
  // Reads `size` bytes of "AcDb:VBAProject" from its 17th byte on; nothing for size 0. OdError
  // 169 when the section is missing or too short. The current stream is the one before.
  void loadVbaProject(OdUInt32 size, OdBinaryData& destination) override;
  void loadDrawing() override;
  void prepareMTLoading(OdInt32 threadCount) override;
  // Application information and its history are read and dropped.
  virtual void loadAppInfo();
  virtual void loadAppInfoHistory() {}
  virtual void loadRevHistory();

  // The fixed header, the header block, the page map, the section map and, when the drawing is
  // protected, the security section.
  void readFileHeader();
  // Hands the current stream, whole, to the data-storage reader (its file and segment index
  // headers).
  void loadDataStorage();
  // Whether a record of the object map is of a solid-model entity class (region, solid, body,
  // surface), whose data the data storage holds.
  bool holdsModelerEntities();
  // Gives each page of the section a lock of its own, for loading threads.
  void assignPageLocks(OdDwgR18PagedStream* section);

  // The template section's last two bytes: MEASUREMENT 1 when they hold 1.
  void readTemplateSection();

  // While recovering, a damaged page of the objects section is reported (once) and gives what it
  // still holds: the objects whose records it damaged fail their CRCs and are skipped. Any other
  // damage, and every damage of a plain read, is the controller's error.
  void dataPageDamaged(const OdDwgR18PagedStream& section, const OdDwgR18PageRecord& record,
                       OdUInt64 fileOffset, const OdString& damage) override;

  OdUInt32 summaryInfoAddress() const { return m_summaryInfoAddress; }
  OdUInt32 vbaProjectAddress() const { return m_vbaProjectAddress; }
  OdStreamBuf* objectsStream() const override { return m_pObjectsStream.get(); }

protected:
  void objectRecordRead(OdUInt64 offset) override;
  bool objectRecordPage(OdUInt64 offset, std::size_t& page) const override;
  bool objectPageHeld(std::size_t page) const override;
  bool objectPagesLetGo() const override { return m_pReleasingObjects != nullptr; }
  void threadCursorsDone() override;
  void touchObjectRecord(OdUInt64 offset) override;
  bool threadRecordTaken(OdUInt64 offset, OdUInt64 bytes) override;
  // A load on several threads decompresses the pages the heads lie in on its threads.
  void recordHeadsToRead(const std::vector<std::pair<OdUInt64, OdUInt64>>& records) override;

private:
  // The named section, null when the file has none or it is empty.
  OdDwgR18PagedStream* nonEmptySection(const OdChar* name) const;
  // Makes the section the current stream, through a CRC-16 stream when `checked` and the host
  // asks for CRC checks; returns the stream made current.
  OdStreamBufPtr makeCurrent(OdStreamBuf* section, bool checked);
  // The file stream as the current stream, without CRC checks.
  void makeFileCurrent();

  OdStreamBufPtr m_pObjectsStream;
  OdSmartPtr<OdStreamWithCrc16> m_pObjectsCrc;
  // The objects section while it lets read pages go (single-reader loads).
  OdDwgR18PagedStream* m_pReleasingObjects = nullptr;
  OdUInt32 m_summaryInfoAddress = 0;
  OdUInt32 m_vbaProjectAddress = 0;
  // The file offsets of the damaged pages reported.
  std::vector<OdUInt64> m_reportedPages;
};

using OdDwgR18FileLoaderPtr = OdSmartPtr<OdDwgR18FileLoader>;
