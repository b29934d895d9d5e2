#pragma once
// OdDwgR18FileController: what the DWG 2004 loader and writer share: the masked header block,
// the page map, the named sections, the page compression engine and the file stream.

#include "fileio/dwg/r18/OdDwgFileSecurity.h"
#include "fileio/dwg/r18/OdDwgR18Compressor.h"

#include "runtime/objects/SmartPtr.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdMutex.h"

#include <vector>

class OdDwgR18FileSection;
class OdDwgR18PagedStream;
struct OdDwgR18PageRecord;

// The decoded header block of a DWG 2004 file (0x6C bytes at file offset 0x80).
struct OdDwgR18FileHeader {
  static constexpr OdUInt32 kBlockSize = 0x6C;
  static constexpr OdUInt64 kBlockOffset = 0x80;
  static constexpr OdUInt32 kMaskSize = 256;

  OdDwgR18FileHeader();

  OdUInt32 reserved18 = 0;
  OdUInt32 reserved1C = 0;
  OdUInt32 reserved20 = 0;
  OdUInt32 reserved24 = 1;
  OdUInt32 lastPageId = 0;
  // The end of the last page, as a file offset minus 0x100.
  OdUInt64 lastPageEnd = 0;
  OdUInt64 reserved34 = 0;
  OdUInt32 reserved3C = 0;
  OdUInt32 reserved40 = 0;
  OdUInt32 reserved50 = 0;
  // A file offset; the block stores it minus 0x100.
  OdUInt64 pageMapAddress = 0;
  OdUInt32 sectionMapId = 0;
  OdUInt32 maxPageId = 0;
  OdUInt32 reserved64 = 0;
  // The bytes the block is XORed with (and page padding is filled from): a linear congruential
  // sequence from state 1, each byte bits 16-23 of the next state.
  OdUInt8 headerMask[kMaskSize];
};

// A page of the file: its id (negative for free space), its size in the file and its offset.
struct OdDwgR18PageMapEntry {
  OdInt32 id = 0;
  OdUInt32 size = 0;
  OdUInt64 offset = 0;
};

class OdDwgR18FileController : public OdDwgFileSecurity {
public:
  // Where the first page starts; the page map counts the bytes before it as an entry.
  static constexpr OdUInt64 kFirstPageOffset = 0x100;
  static constexpr OdUInt32 kPageMapType = 0x41630E3B;
  static constexpr OdUInt32 kSectionMapType = 0x4163003B;
  static constexpr OdUInt32 kDataPageType = 0x4163043B;
  static constexpr OdUInt32 kSystemPageHeaderSize = 20;

  OdDwgR18FileController();
  ~OdDwgR18FileController() override;

  // The file stream, with a reference added.
  virtual OdStreamBufPtr fileStream();
  void setFileStream(OdStreamBuf* stream) { m_pFileStream = stream; }

  // Decodes the masked block into the header record; the block is left unmasked with its CRC
  // field zeroed. OdError 169 for a wrong identification, 81 when the CRC does not match.
  void readFileHeaderBlock(OdUInt8* block);
  // Encodes the header record into a masked block, ready for file offset 0x80.
  void writeFileHeaderBlock(OdUInt8* block);

  // The decompressed data of the system page of `type` at `offset`, in a stream over the
  // controller's buffer (valid until the next system page is read). Wrong type, checksum or
  // sizes: OdError 169.
  OdStreamBufPtr readSystemPage(OdUInt32 type, OdUInt64 offset);
  // Fill the page map and the sections from the pages the header record names.
  void readPageMap();
  void readSectionMap();
  // The sections from the section map at that file offset.
  void readSectionMapAt(OdUInt64 offset);
  // For a file whose header block, page map or section map is damaged: the page map, and the
  // sections when no section map is found intact, rebuilt from the pages found by their headers
  // (system pages by their type and checksum, data pages by their masked header and its
  // checksum). A rebuilt section map knows the sections "AcDb:Header", "AcDb:Classes",
  // "AcDb:Handles" and "AcDb:AcDbObjects" by their first bytes. Returns true when the section
  // map was rebuilt too; OdError 170 when the file holds no page to read.
  bool rebuildMaps();

  // A data page of `section` at `fileOffset` that fails a check while it is read (`damage` says
  // which). By default OdError 169 naming the section, the page and the damage; a recovering
  // loader reports it instead and reads on with what the page still gives (zeros for the rest).
  virtual void dataPageDamaged(const OdDwgR18PagedStream& section, const OdDwgR18PageRecord& record,
                               OdUInt64 fileOffset, const OdString& damage);
  // "section "NAME", page N (id I) at file offset 0xX".
  static OdString describePage(const OdDwgR18PagedStream& section, const OdDwgR18PageRecord& record,
                               OdUInt64 fileOffset);

  // The section of that name, null when the file has none.
  OdDwgR18FileSection* findSection(const OdString& name) const;
  // Adds a section the caller made; a named one is found by its name.
  void addSection(OdDwgR18FileSection* section);
  const std::vector<OdSmartPtr<OdDwgR18FileSection>>& sections() const { return m_namedSections; }

  OdDwgR18FileHeader& header() { return m_header; }
  std::vector<OdDwgR18PageMapEntry>& pageMap() { return m_pageMap; }
  OdDwgR18Compressor& compressor() { return m_compressor; }
  OdMutex& fileLock() { return m_fileLock; }
  OdBinaryData& scratch() { return m_scratch; }
  // Frees the scratch buffer between the page loads of a single reader.
  void releaseScratch() { m_scratch = OdBinaryData(); }

protected:
  OdDwgR18Compressor m_compressor;
  // Serialises reads of the file stream when pages are loaded by several threads.
  OdMutex m_fileLock;
  OdDwgR18FileHeader m_header;
  std::vector<OdDwgR18PageMapEntry> m_pageMap;
  std::vector<OdSmartPtr<OdDwgR18FileSection>> m_namedSections;
  OdStreamBufPtr m_pFileStream;
  // Stored bytes of the page being read or written.
  OdBinaryData m_scratch;
  // Decompressed bytes of the last system page read.
  OdBinaryData m_systemPage;
};
