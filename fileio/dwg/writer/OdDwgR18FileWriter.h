#pragma once
// OdDwgR18FileWriter: writes a database as a DWG 2004 file. It plans the named sections of the
// paged container, writes each body with the section writers of the R13-R2000 writer into the
// section's paged stream, then the section map and the page map as system pages and the 256-byte
// file header.

#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/writer/OdDwgFileWriter.h"

class OdDwgR18PagedStream;

class OdDwgR18FileWriter : public OdDwgFileWriter, public OdDwgR18FileController {
  OD_RX_DECLARE_CLASS(OdDwgR18FileWriter);

public:
  OdDwgR18FileWriter();
  ~OdDwgR18FileWriter() override;

  void writeDatabase(OdDbDatabase* database) override;

  // The sections and their layout; section ids by name (see OdDwgR18FileWriter.cpp).
  void planSections();

  // Section writers: each looks its section up by name and skips one that was not planned.
  void writeAcDbHeader();
  void writeAcDbClasses();
  void writeAcDbHandles();
  void writeAcDbObjects();
  void writeAcDbPreview();
  void writeAcDbSummaryInfo();
  virtual void writeAcDbAppInfo();
  void writeAcDbVbaProject();
  void writeAcDbAuxHeader();
  void writeAcDbObjFreeSpace();
  void writeAcDbTemplate();
  void writeAcDbFileDepList();
  void writeAcDbSecurity();
  virtual void writeAcDbRevHistory();
  // The section of later releases between "AcDb:FileDepList" and "AcDb:RevHistory"; none here.
  virtual void writeExtraSection() {}
  virtual bool hasDataStorage() const { return false; }

  // A system page of `type` at the end of the file, aligned to 32 bytes with the header mask:
  // header (type, sizes, compression 2, Adler-32 from 0 over header and code), the compressed
  // data, and an empty header of the same type. `position` receives where it starts.
  void writeSystemPage(OdUInt32 type, OdUInt64& position, OdStreamBuf* data);
  void writeSectionMap();
  void writePageMap();
  // The header block at the end of the file and the 256-byte file header at its start.
  void writeR18FileHeader();
  // The last entry of the page array; OdError 28 when it is empty.
  const OdDwgR18PageMapEntry& lastPage() const;

  OdUInt32 summaryInfoAddress() const { return m_summaryInfoAddress; }
  OdUInt32 vbaProjectAddress() const { return m_vbaProjectAddress; }
  OdUInt32 appInfoAddress() const { return m_appInfoAddress; }

protected:
  // The planned section of the name, or null; an entry that is no section is OdError 63.
  OdDwgR18PagedStream* plannedSection(const OdChar* name) const;
  // Creates a section with its layout (its id given later).
  OdDwgR18PagedStream* addPlannedSection(const OdChar* name, OdUInt32 pageSize,
                                         OdUInt32 compression, OdUInt32 encryption);
  // Makes the section the output stream, through a CRC-16 stream for the checked sections.
  void beginSection(OdDwgR18PagedStream* section, bool checked);
  // Writes the section's last page and makes the file the output stream again.
  void endSection(OdDwgR18PagedStream* section);
  // The planned section of the name (nothing when it was not planned) as the output stream for
  // the time of `body`.
  template <class Body>
  void writeSection(const OdChar* name, bool checked, const Body& body) {
    if (OdDwgR18PagedStream* section = plannedSection(name)) {
      beginSection(section, checked);
      body();
      endSection(section);
    }
  }
  // The file position where the data of the next page will start.
  OdUInt64 nextPageDataPosition();
  // The write order of the sections.
  virtual void writeSections();

  OdStreamBufPtr m_pFile;
  OdBinaryData m_vbaData;
  OdUInt32 m_summaryInfoAddress = 0;
  OdUInt32 m_vbaProjectAddress = 0;
  OdUInt32 m_appInfoAddress = 0;
  bool m_encryptData = false;
  bool m_encryptProperties = false;
};

// The VBA data of the drawing: the bytes of the "VBAProject" entry of the named objects'
// "ACAD_VBA" dictionary (empty for a project kept as a proxy). OdError 63 for an entry of
// another class.
OdBinaryData oddbDwgVbaProjectData(OdDbDatabase* database);
// The page size of the "AcDb:VBAProject" section for VBA data of `size` bytes: size + 0x80
// rounded up to a multiple of 32.
OdUInt32 oddbVbaProjectPageSize(OdUInt32 size);
// Pads the stream to a multiple of `alignment` with the first bytes of `pattern` (at least
// `alignment` bytes); returns the new position.
OdUInt64 oddbAlignStream(OdStreamBuf* stream, OdUInt32 alignment, const OdUInt8* pattern);
