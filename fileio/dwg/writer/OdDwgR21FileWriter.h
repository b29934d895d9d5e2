#pragma once
// OdDwgR21FileWriter: writes a database as a DWG 2007 file: sections by hash code, compressed and
// Reed-Solomon coded pages, UTF-16 strings, the section map and the page map as system pages (the
// page map in the two pages reserved after the header area when it fits) and the 0x480-byte
// header area.

#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "fileio/dwg/writer/OdDwgFileWriter.h"

class OdDwgR21FileSection;
class OdDwgR21FileSplitStream;
class OdDbPreviewData;

class OdDwgR21FileWriter : public OdDwgFileWriter, public OdDwgR21FileController {
  OD_RX_DECLARE_CLASS(OdDwgR21FileWriter);

public:
  OdDwgR21FileWriter();
  ~OdDwgR21FileWriter() override;

  void writeDatabase(OdDbDatabase* database) override;

  // UTF-16: RS units + 1, the units and a zero unit; RL units x 2 and the units.
  void writeString16(const OdString& value) override;
  void writeString32(const OdString& value) override;

  // The 2007 split stream over the work, handle and string buffers; without the handle stream
  // it also reserves the size placeholder at the start of the data.
  void beginSplitStream(bool withHandleStream) override;
  void endSplitStream() override;
  OdDwgFileSplitStream* splitStream() override;

  void planSections();
  void writeSectionMap();
  void writePageMap();
  // The maps, the header data at 0x80 and the first 0x80 bytes of the file.
  void finishFile();

  void writeAcDbHeader();
  void writeAcDbClasses();
  void writeAcDbHandles();
  void writeAcDbObjects();
  void writeAcDbPreview();
  void writeAcDbSummaryInfo();
  void writeAcDbAppInfo();
  void writeAcDbAppInfoHistory();
  void writeAcDbVbaProject();
  void writeAcDbAuxHeader();
  void writeAcDbObjFreeSpace();
  void writeAcDbTemplate();
  void writeAcDbFileDepList();
  void writeAcDbSecurity();
  void writeAcDbRevHistory();

  OdUInt32 summaryInfoAddress() const { return m_summaryInfoAddress; }
  OdUInt32 appInfoAddress() const { return m_appInfoAddress; }

protected:
  OdDwgR21FileSection* plannedSection(const OdChar* name) const;
  OdDwgR21FileSection* addPlannedSection(const OdChar* name, OdUInt64 hashCode, OdUInt64 maxSize,
                                         OdUInt64 encryption, OdUInt64 encoding);
  void beginSection(OdDwgR21FileSection* section, bool checked);
  void endSection(OdDwgR21FileSection* section);
  // The planned section of the name (nothing when it was not planned) as the output stream for
  // the time of `body`.
  template <class Body>
  void writeSection(const OdChar* name, bool checked, const Body& body) {
    if (OdDwgR21FileSection* section = plannedSection(name)) {
      beginSection(section, checked);
      body();
      endSection(section);
    }
  }

  OdStreamBufPtr m_pFile;
  OdSmartPtr<OdDwgR21FileSplitStream> m_pR21SplitStream;
  OdBinaryData m_stringBuffer;
  OdBinaryData m_vbaData;
  OdUInt32 m_summaryInfoAddress = 0;
  OdUInt32 m_vbaProjectAddress = 0;
  OdUInt32 m_appInfoAddress = 0;
};

// The size of a system page for a map of `length` bytes: the length rounded up to 8, twice, in
// Reed-Solomon blocks of 239 data bytes, 255 bytes each; at least 1024, else rounded up to 32.
OdUInt64 oddbR21SystemPageSize(OdUInt64 length);

// The bytes of the preview section of a 2007 file (sentinels, size, count, nine bytes per image and
// the images of `preview`, which may be null), and the one page that holds them whole, in steps of
// 0x400 bytes as in the files of the drawings' own program.
OdUInt64 oddbR21PreviewBytes(const OdDbPreviewData* preview);
OdUInt64 oddbR21PreviewPageSize(OdUInt64 previewBytes);
