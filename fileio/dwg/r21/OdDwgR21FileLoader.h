#pragma once
// OdDwgR21FileLoader: reads DWG 2007 files (version codes 26 and 27). The file header, page map
// and section map come from the 2007 container; the classes, header variables, object map and
// objects are read by the R13 to 2000 loader from the named sections, through the 2007 split
// stream.

#include "database/services/OdDbVbaProjectSource.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "fileio/dwg/r21/OdDwgR21PagedStreamMTHelper.h"

#include <vector>

class OdStreamWithCrc16;

class OdDwgR21FileLoader : public OdDwgFileLoader,
                           public OdDwgR21FileController,
                           public OdDbVbaProjectSource {
  OD_RX_DECLARE_CLASS(OdDwgR21FileLoader);

public:
  using OdDwgFileLoader::section;
  using OdDwgR21FileController::section;

  OdDwgR21FileLoader();
  ~OdDwgR21FileLoader() override;

  // What each loading thread reads with: its cursor over the objects section (wrapped in a CRC
  // stream when the host asks for CRC checks) and its page buffers and compression engine.
  class R21MTContext : public OdDwgFileLoader::CursorMTContext, public OdDwgR21ThreadBufferSource {
  public:
    explicit R21MTContext(OdInt32 threadCount);
    OdDwgR21ThreadBuffers* threadBuffers(OdUInt32 threadIndex) override;
    std::vector<OdDwgR21ThreadBuffers> m_pageBuffers;
  };

  // Reads the object of the resolver with the thread's own cursor and buffers; eInvalidInput for
  // an offset past the objects, eWrongObjectType for an object a thread may not read.
  OdResult loadObjectInThread(OdSmartPtr<OdDbObject>& result, OdRxObject* resolver,
                              OdInt32 threadIndex) override;
  // One cursor per thread over the objects section, then the batch sizes.
  void prepareMTLoading(OdInt32 threadCount) override;
  void loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset) override;
  // Kept in the security support, which tries it first on a protected drawing.
  void setPassword(const OdString& password) override;
  // The UTF-16 texts of the 2007 sections: a unit count with the terminator, or a byte count.
  void readString16(OdString& result) override;
  void readString32(OdString& result) override;
  void loadDbHeader(OdSmartPtr<OdDbDatabase>& result, OdDbHostAppServices* services) override;
  // File header, object map, objects section, classes, header variables, template, preview.
  void loadDrawing() override;

  // Reads `size` bytes of "AcDb:VBAProject" from its 17th byte on; nothing for size 0. OdError
  // 169 when the section is missing or too short.
  void loadVbaProject(OdUInt32 size, OdBinaryData& destination) override;
  using OdDwgFileLoader::loadVbaProject;

  // The preamble, the header block, the page map, the section map and, when the drawing is
  // protected, the security section.
  void readFileHeader() override;
  // The object map from "AcDb:Handles" (OdError 169 without it).
  void loadObjectMap() override;
  // The objects section ("AcDb:AcDbObjects"), null before loadDrawing.
  OdStreamBuf* objectsStream() const override { return m_objectsStream.get(); }

  OdStreamBufPtr fileStream() override { return m_rawFile; }

  // While recovering, a damaged page of the objects section is reported (once) and gives what it
  // still holds: the objects whose records it damaged fail their CRCs and are skipped. Any other
  // damage, and every damage of a plain read, is the controller's error.
  void dataPageDamaged(const OdString& sectionName, OdUInt64 sectionOffset, OdUInt64 fileOffset,
                       const OdString& damage) override;

protected:
  void objectRecordRead(OdUInt64 offset) override;
  bool objectRecordPage(OdUInt64 offset, std::size_t& page) const override;
  bool objectPageHeld(std::size_t page) const override;
  bool objectPagesLetGo() const override { return m_releasingObjects != nullptr; }
  void threadCursorsDone() override;
  void touchObjectRecord(OdUInt64 offset) override;
  bool threadRecordTaken(OdUInt64 offset, OdUInt64 bytes) override;
  OdSmartPtr<OdDwgFileSplitStream> createObjectStream() override;
  OdSmartPtr<OdDwgFileStream> createSectionStream() override;

private:
  // The page map and the section map. A plain read that cannot read one fails with OdError 169
  // naming the map, where it lies and what is wrong; a recover reports it and, without the
  // section map, rebuilds the sections from the pages found (rebuildSections).
  void readMaps();
  // While recovering without the section map: the objects, header variables, classes and object
  // map made again from the data pages of the page table, each page known by its data and the
  // objects' pages put in order by the records that run from one into the next; reported under
  // "section map" with `why` and what was found and missing. OdError 170 when no page of the
  // objects is found.
  void rebuildSections(const OdString& why);
  // The named section, required: OdError 169 when it is missing or empty.
  OdStreamBuf* requiredSection(const OdChar* name) const;
  // The named section when it exists with data, else null.
  OdStreamBuf* optionalSection(const OdChar* name) const;
  // A section read out: its decompressed pages go (a later read loads them again).
  static void releaseReadPages(OdStreamBuf* section);
  // Makes the stream current, wrapped in a CRC-16 stream when the host asks for CRC checks.
  void makeCurrent(OdStreamBuf* stream);
  // Reads the header variables from "AcDb:Header".
  void readHeaderVariables();

  OdStreamBufPtr m_rawFile;
  OdStreamBufPtr m_objectsStream;
  OdSmartPtr<OdStreamWithCrc16> m_objectsCrc;
  // The objects section while it lets read pages go (single-reader loads).
  OdDwgR21PagedStream* m_releasingObjects = nullptr;
  bool m_wrapCrc = false;
  // The file offsets of the damaged pages reported.
  std::vector<OdUInt64> m_reportedPages;
};
using OdDwgR21FileLoaderPtr = OdSmartPtr<OdDwgR21FileLoader>;
