#pragma once
// The state of one open DWG 2007 file: header record, page table, sections, coders, compression
// engine and scratch buffers. The 2007 loader (and later the writer) derive from it.

#include "fileio/dwg/r18/OdDwgFileSecurity.h"
#include "fileio/dwg/r21/OdDwgR21Compressor.h"
#include "fileio/dwg/r21/OdDwgR21FileHeader.h"
#include "fileio/dwg/r21/OdDwgReedSolomonCoder.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdString.h"

#include <map>
#include <vector>

class OdDwgR21FileSection;
using OdDwgR21FileSectionPtr = OdSmartPtr<OdDwgR21FileSection>;

// File layout of a DWG 2007 container.
namespace OdDwgR21Layout {
inline constexpr OdUInt64 kHeaderBlockOffset = 0x80;
inline constexpr OdUInt32 kHeaderBlockSize = 0x400;
inline constexpr OdUInt64 kPagesOffset = 0x480;
inline constexpr OdUInt32 kHeaderPayloadSize = 717; // 3 words of 239 data bytes
inline constexpr OdUInt32 kHeaderTrailerOffset = 984;
} // namespace OdDwgR21Layout

inline OdUInt64 oddbAlign8(OdUInt64 value) {
  return (value + 7) & ~OdUInt64(7);
}

// A data page of a DWG 2007 file read without the section map that would give its sizes and
// checks: its stored bytes, as far as its code words and the fill after them tell, and the data
// they decompress to.
struct OdDwgR21FoundPage {
  // The data sizes the stored bytes can give (the stored size is known to 8 bytes only), each
  // with its stored size; ascending. The data of each is a prefix of `data`.
  struct End {
    OdUInt32 dataSize = 0;
    OdUInt32 storedSize = 0;
  };
  OdInt64 id = 0;
  OdUInt64 fileOffset = 0;
  std::vector<OdUInt8> stored; // the decoded stored area
  std::vector<OdUInt8> data;   // the longest data
  std::vector<End> ends;
};

class OdDwgR21FileController : public OdDwgFileSecurity {
public:
  struct PageEntry {
    OdInt64 id = 0;
    OdUInt64 offset = 0; // from the start of the pages (file offset 0x480)
    OdUInt64 size = 0;
  };
  // The sizes and checks of one system page, as the header record gives them.
  struct SystemPage {
    OdUInt64 storedSize = 0;
    OdUInt64 dataSize = 0;
    OdUInt64 crcStored = 0;
    OdUInt64 crcData = 0;
    OdUInt64 copies = 0;
  };

  OdDwgR21FileController();
  ~OdDwgR21FileController() override;
  OdDwgR21FileController(const OdDwgR21FileController&) = delete;
  OdDwgR21FileController& operator=(const OdDwgR21FileController&) = delete;

  virtual OdStreamBufPtr fileStream();
  void setFileStream(OdStreamBuf* stream) { m_fileStream = stream; }

  // File version number (26 or 27) and maintenance release of the file being read or written.
  void setVersions(OdInt32 fileVersion, OdInt32 maintenanceVersion) {
    m_fileVersion = fileVersion;
    m_maintenanceVersion = maintenanceVersion;
  }
  OdInt32 fileVersion() const { return m_fileVersion; }
  OdInt32 maintenanceVersion() const { return m_maintenanceVersion; }

  // Reads and checks the header block at 0x80 (or its copy at another file offset) into the
  // header record. OdError 81 for a failed check, 5 for a stored length out of range.
  void readFileHeaderBlock(OdUInt64 offset = OdDwgR21Layout::kHeaderBlockOffset);
  // Writes the header block from the header record at the end of the file and at 0x80.
  void writeFileHeaderBlock();

  // The decoded, checked data of the system page at page-map offset `offset`, in scratch A: the
  // first of the page's copies whose checks hold (OdError 81 when none does).
  const std::vector<OdUInt8>& readSystemPage(OdUInt32 offset, const SystemPage& page,
                                             OdUInt64 seed);
  // The image of a system page holding all of `data`, padded to `pageSize` bytes, in scratch A;
  // `page` receives its sizes and checks.
  const std::vector<OdUInt8>& writeSystemPage(OdStreamBuf* data, OdUInt64 pageSize, OdUInt64 seed,
                                              SystemPage& page);
  // Writes a page image at the stream's position padded to a multiple of 32 with fill bytes,
  // records it in the page table and returns its id.
  OdInt64 appendPage(const OdUInt8* image, OdUInt64 size);

  // The page table and the sections from the page map and the section map of the header record
  // (from their second copies when the first ones fail their checks).
  void readPageMap();
  void readSectionMap();

  // While recovering without the section map: the compressed data pages of the page table that
  // lie whole in the file and decode (the maps' own pages and unused pages left out), in file
  // order; `pastTheEnd` counts the pages the file is too short for, `damaged` those whose code
  // words cannot be corrected.
  std::vector<OdDwgR21FoundPage> findDataPages(OdUInt32& pastTheEnd, OdUInt32& damaged);
  // Whether the page image of `size` bytes holds its stored area followed by the parity of each
  // block (an encoding other than interleaved words).
  bool parityFollowsData(const OdUInt8* image, OdUInt64 size) const;
  // Whether a block of a page image whose parity follows its stored area of `area` bytes is a
  // code word with its parity.
  bool blockHolds(const OdUInt8* image, OdUInt64 area, OdUInt64 block) const;
  // While recovering without the page map: the page table made again from the pages found one
  // after the other from the first page on, each known by its code words (and the fill after
  // its data); they take new ids in file order. Answers how many were found.
  OdUInt32 rebuildPageTable();

  // File offset and size of a page; OdError 28 for an id outside the page table.
  OdUInt64 pageFileOffset(OdInt64 pageId) const;
  OdUInt64 pageSizeOf(OdInt64 pageId) const;

  // The named section, or null.
  OdDwgR21FileSectionPtr section(const OdString& name) const;
  void addSection(OdDwgR21FileSection* section);
  std::vector<OdString> sectionNames() const;

  // The trailer of the last header block read or written.
  const OdDwgR21HeaderTrailer& trailer() const { return m_trailer; }
  OdDwgR21FileHeader& header() { return m_header; }
  const OdDwgR21FileHeader& header() const { return m_header; }
  const std::vector<PageEntry>& pageTable() const { return m_pageTable; }
  // The writer places its map pages and renumbers the reserved ones.
  std::vector<PageEntry>& pageTable() { return m_pageTable; }
  OdDwgR21RandomGenerator& random() { return m_random; }
  // Seeds the writer's generator and the record's random seed from a clock value (the
  // constructor uses the current time; tests give a fixed one for repeatable files).
  void seedWriter(OdUInt32 seconds);
  // Re-seeds the generator from the record's randomSeed, as the writer seeded it.
  void reseedFromHeader();

  const OdDwgReedSolomonCoder& systemCoder() const { return m_systemCoder; }
  const OdDwgReedSolomonCoder& dataCoder() const { return m_dataCoder; }
  OdDwgR21Compressor& compressor() { return m_compressor; }
  std::vector<OdUInt8>& scratchA() { return m_scratchA; }
  std::vector<OdUInt8>& scratchB() { return m_scratchB; }
  // Frees the scratch buffers between the page loads of a single reader.
  void releaseScratch() {
    std::vector<OdUInt8>().swap(m_scratchA);
    std::vector<OdUInt8>().swap(m_scratchB);
  }
  OdMutex& fileLock() { return m_lock; }
  OdUInt32 writeSeed() const { return m_writeSeed; }

  // Decryption and encryption of the stored bytes of encrypted sections through the cipher of the
  // security support. Without a cipher (no security section was read), OdError 307.
  virtual void decryptPageData(OdUInt8* data, OdUInt32 size);
  virtual void encryptPageData(OdUInt8* data, OdUInt32 size);

  // A data page of `section` at `fileOffset` that fails a check while it is read (`damage` says
  // which). By default OdError 169 naming the section, the page and the damage; a recovering
  // loader reports it instead and reads on with what the page still gives (zeros for the rest).
  virtual void dataPageDamaged(const OdString& sectionName, OdUInt64 sectionOffset,
                               OdUInt64 fileOffset, const OdString& damage);
  // "section "NAME", the page from byte N at file offset 0xX".
  static OdString describePage(const OdString& sectionName, OdUInt64 sectionOffset,
                               OdUInt64 fileOffset);

private:
  OdInt32 m_fileVersion = 27;
  OdInt32 m_maintenanceVersion = 0;
  OdDwgR21Compressor m_compressor;
  OdDwgReedSolomonCoder m_systemCoder;
  OdDwgReedSolomonCoder m_dataCoder;
  std::vector<OdUInt8> m_scratchA;
  std::vector<OdUInt8> m_scratchB;
  OdDwgR21RandomDraws m_draws;
  OdDwgR21RandomGenerator m_random;
  OdMutex m_lock;
  std::vector<PageEntry> m_pageTable;
  struct NameLess {
    bool operator()(const OdString& a, const OdString& b) const { return a.compare(b) < 0; }
  };
  std::map<OdString, OdDwgR21FileSectionPtr, NameLess> m_sections;
  OdDwgR21FileHeader m_header;
  OdDwgR21HeaderTrailer m_trailer;
  OdStreamBufPtr m_fileStream;
  OdUInt32 m_writeSeed = 0;
  // The page table was made again by rebuildPageTable: the header's page ids name none of it.
  bool m_pageTableRebuilt = false;
};
