#pragma once
// OdDwgR18PagedStream: one section of a DWG 2004 file as a random-access stream. Its pages are
// read, checked, decrypted and decompressed on first access, and written page by page.
// OdDwgR18FileSection is the named form the controller keeps; OdDwgR18PagedStreamMTHelper is a
// read cursor of one loading thread over a shared section.

#include "database/core/values/OdBinaryData.h"
#include "fileio/dwg/OdDwgRecordPages.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdMutex.h"

#include <atomic>
#include <memory>
#include <vector>

class OdDwgR18Compressor;
class OdDwgR18FileController;

// One page of a section: a stored page (id above 0) or a page of zeros that is not stored (id 0).
struct OdDwgR18PageRecord {
  OdDwgR18PageRecord() = default;
  OdDwgR18PageRecord(OdInt32 id, OdUInt32 size, OdUInt64 startOffset, OdUInt32 validBytes)
      : pageId(id), storedSize(size), start(startOffset), valid(validBytes) {}
  OdDwgR18PageRecord(OdDwgR18PageRecord&& other) noexcept;
  OdDwgR18PageRecord& operator=(OdDwgR18PageRecord&&) = delete;

  OdInt32 pageId = 0;
  OdUInt32 storedSize = 0;
  OdUInt64 start = 0;
  // Page-size bytes once loaded, owned by the stream. Set once, never replaced: readers of a
  // loaded page take no lock.
  std::atomic<OdUInt8*> buffer{nullptr};
  OdUInt32 valid = 0;
  OdMutex* lock = nullptr;
};

// The 32-byte header of a data page, unmasked.
struct OdDwgR18DataPageHeader {
  static constexpr OdUInt32 kSize = 32;
  static constexpr OdUInt32 kMaskSeed = 0x4164536B;

  OdUInt32 type = 0;
  OdUInt32 sectionId = 0;
  OdUInt32 storedSize = 0;
  OdUInt32 pageSize = 0;
  OdUInt64 start = 0;
  OdUInt32 headerChecksum = 0;
  OdUInt32 dataChecksum = 0;

  void toBytes(OdUInt8* bytes) const;
  void fromBytes(const OdUInt8* bytes);
  // The header checksum seeded with `seed`: Adler-32 over the 32 bytes, its own field as zero.
  OdUInt32 checksum(OdUInt32 seed) const;
};

// Read and write the masked header of the data page at `offset`.
OdDwgR18DataPageHeader oddbReadR18DataPageHeader(OdStreamBuf& file, OdUInt64 offset);
void oddbWriteR18DataPageHeader(const OdDwgR18DataPageHeader& header, OdStreamBuf& file,
                                OdUInt64 offset);

class OdDwgR18PagedStream : public OdStreamBuf {
  OD_RX_DECLARE_CLASS(OdDwgR18PagedStream);

public:
  // Compression values of a section.
  static constexpr OdUInt32 kStored = 1;
  static constexpr OdUInt32 kCompressed = 2;
  // The page size the writer gives its sections.
  static constexpr OdUInt32 kDefaultPageSize = 0x7400;
  // Descriptions larger than this many pages are damaged: every record covers one page.
  static constexpr OdUInt64 kMaxPages = 1u << 20;
  // The damage of a page whose data no longer give its checksums.
  static constexpr const OdChar* kChecksumMismatch = u"the page's checksum does not match its data";

  explicit OdDwgR18PagedStream(OdDwgR18FileController* owner = nullptr);
  ~OdDwgR18PagedStream() override;

  // Reads a section description and builds one record per page; returns the section name.
  // OdError 169 for a page size of 0, page starts that are out of order or beyond the section,
  // and counts the data cannot hold.
  OdString readDescription(OdStreamBuf& map);
  // Writes the description with the stored pages only.
  void writeDescription(OdStreamBuf& map);
  // The name written into the description; the base has none.
  virtual OdString sectionName() const;

  // Loads the current page with the controller's buffers.
  void loadPage();
  // Loads `record` with the caller's buffers; file reads run under the controller's lock.
  void loadPageShared(OdDwgR18PageRecord& record, OdBinaryData& scratch,
                      OdDwgR18Compressor& engine);
  // Loads the page at `page` ahead of a read on this thread, with the caller's buffers (several
  // threads may load distinct pages at once). A page that fails a check is left unloaded and
  // nothing is reported: the read meets it as it would have. False then.
  bool preloadPage(std::size_t page, OdBinaryData& scratch, OdDwgR18Compressor& engine);
  // The pages loaded from here on lie in the block of kept places, as while pages are kept: one
  // allocation of this thread's that goes as a whole with the thread cursors (letPagesGoAgain).
  void placePagesTogether();

  // Writing: empties the stream and starts its first page.
  void resetForWriting();
  void startPage();
  // Writes the current page to the end of the controller's file stream.
  void writePage();

  // One lock per page record, for cursors of several threads. From then on every loaded page
  // stays, until letPagesGoAgain.
  void assignPageLocks();
  // The object records of the section: once planned, a loaded page is let go as soon as every
  // record in it has been read (recordRead), unless thread cursors share the pages.
  void planRecordReads(std::vector<OdUInt64> offsets);
  void recordRead(OdUInt64 offset);
  // The pages that hold their data in memory.
  std::size_t pagesHeld() const;
  // The most pages held at once while read pages were let go.
  std::size_t pagesHeldMost() const { return m_nHeldMost; }
  // Of the pages held, those in the block of kept places (loaded while pages are kept).
  std::size_t pagesInKeptPlaces() const;
  // While read pages are let go: the page of a record at `offset`. False when pages are kept or
  // the offset lies past the section.
  bool recordPage(OdUInt64 offset, std::size_t& page) const {
    return !m_bKeepPages && m_recordPages.pageOfRecord(offset, page);
  }
  // Whether a read on one thread would hold the page decompressed now: its buffer is loaded, or
  // it went with the thread cursors while such a read would still hold it.
  bool pageHeld(std::size_t page) const {
    return page < m_records.size() &&
           (m_records[page].buffer.load() != nullptr ||
            (page < m_heldWithoutBuffer.size() && m_heldWithoutBuffer[page]));
  }
  // A reader done with the section lets its decompressed pages go (a later read loads them
  // again); nothing once pages are kept for threads.
  void releaseReadPages();
  // The thread cursors are done: every page goes, those held when they began too, unless a plan
  // of record reads was held meanwhile, and read pages are let go from here as before. The pages
  // held when the cursors began still count as held (pageHeld) until their records are read.
  void letPagesGoAgain();
  // A record of `bytes` bytes at `offset` that a thread cursor read, taken in here: the pages
  // those bytes lie in count as held, as a read of the record here would have loaded them, and
  // the record as read (recordRead).
  void threadRecordTaken(OdUInt64 offset, OdUInt64 bytes);

  void setLayout(OdUInt32 pageSize, OdUInt32 compression, OdUInt32 sectionId, OdUInt32 encryption);
  OdUInt32 pageSize() const { return m_nPageSize; }
  OdUInt32 compression() const { return m_nCompression; }
  OdUInt32 sectionId() const { return m_nSectionId; }
  OdUInt32 encryption() const { return m_nEncryption; }
  std::vector<OdDwgR18PageRecord>& records() { return m_records; }
  OdDwgR18FileController* owner() const { return m_pOwner; }

  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  // Writes a partly filled page unless all its bytes so far are zero.
  void flush() override;
  void rewind() override;
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;

private:
  // The record index and in-page position of `target`, a position from 0 to the length.
  void locate(OdUInt64 target, std::size_t& page, OdUInt32& position) const;
  // Copies bytes from the page cursor (page, position) on, loading pages through `load`.
  template <class Load>
  void readAt(std::size_t& page, OdUInt32& position, OdUInt8* buffer, OdUInt32 count, Load load);
  void freeBuffers();
  void dropPageBuffers();
  // Lets the record's page go: freed, unless it lies in the block of kept places.
  void dropPage(OdDwgR18PageRecord& record);
  // While pages are kept: the record's place in the block, null without one.
  OdUInt8* keptPlace(const OdDwgR18PageRecord& record) const;
  bool inKeptPlaces(const OdUInt8* buffer) const;
  void freeKeptPlaces();
  // From now on no loaded page is let go (thread cursors share them); a plan of record reads
  // waits, with the pages held now, until letPagesGoAgain.
  void keepPages();
  // `quiet`: a check that fails throws without reporting to the owner.
  void fetch(OdDwgR18PageRecord& record, OdBinaryData& scratch, OdDwgR18Compressor& engine,
             bool lockFile, bool quiet = false);
  // A load with the owner's scratch; a single reader frees the scratch afterwards.
  void fetchAlone(OdDwgR18PageRecord& record);
  OdUInt64 positionOf(std::size_t page, OdUInt32 position) const;

  OdUInt64 m_nSize = 0;
  OdUInt32 m_nPageSize = kDefaultPageSize;
  OdUInt32 m_nKept = 1;
  OdUInt32 m_nCompression = kCompressed;
  OdUInt32 m_nSectionId = 0;
  OdUInt32 m_nEncryption = 0;
  std::unique_ptr<OdMutex[]> m_pageLocks;
  // Serialises page loads of cursors when no page locks were assigned.
  OdMutex m_loadLock;
  std::vector<OdDwgR18PageRecord> m_records;
  OdDwgRecordPages m_recordPages;
  // Set once thread cursors may share the pages: none is let go from then on.
  bool m_bKeepPages = false;
  // The pages held when the plan began to wait.
  std::vector<bool> m_heldWhenKept;
  // After the thread cursors: the pages a read on one thread would hold now whose buffers went.
  std::vector<bool> m_heldWithoutBuffer;
  // While pages are kept: one block with a place for each page, the pages loaded then lie in it
  // and go with it. Loaded on several threads, each in a block of its own, they would stay as
  // holes in those threads' heaps between the objects read, after they went.
  std::unique_ptr<OdUInt8[]> m_pKeptPlaces;
  std::size_t m_nKeptPlaces = 0;
  OdUInt32 m_nKeptPageSize = 0;
  std::size_t m_nHeldMost = 0;
  // The current record (the record count when past the last page) and the position in it.
  std::size_t m_nPage = 0;
  OdUInt32 m_nPosition = 0;
  OdDwgR18FileController* m_pOwner;

  friend class OdDwgR18PagedStreamMTHelper;
};

using OdDwgR18PagedStreamPtr = OdSmartPtr<OdDwgR18PagedStream>;

// A section in the controller's dictionary.
class OdDwgR18FileSection : public OdDwgR18PagedStream {
public:
  explicit OdDwgR18FileSection(OdDwgR18FileController* owner) : OdDwgR18PagedStream(owner) {}
  // A new section, count 1.
  static OdSmartPtr<OdDwgR18FileSection> createObject(OdDwgR18FileController* owner);

  OdString sectionName() const override { return m_name; }
  void setSectionName(const OdString& name) { m_name = name; }

private:
  OdString m_name;
};

// A read cursor of one thread over a shared section: its own position, the thread's own buffers
// for the pages it loads. It refuses every write with OdError 13.
class OdDwgR18PagedStreamMTHelper : public OdStreamBuf {
public:
  OdDwgR18PagedStreamMTHelper(OdDwgR18PagedStream* stream, OdUInt32 threadIndex,
                              OdBinaryData* scratch, OdDwgR18Compressor* engine);
  // A new cursor, count 1, positioned past the last page.
  static OdStreamBufPtr createObject(OdDwgR18PagedStream* stream, OdUInt32 threadIndex,
                                     OdBinaryData* scratch, OdDwgR18Compressor* engine);

  OdUInt32 threadIndex() const { return m_nThreadIndex; }

  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  void flush() override;
  void rewind() override;
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;

private:
  OdDwgR18PagedStream* m_pStream;
  OdUInt32 m_nThreadIndex;
  OdBinaryData* m_pScratch;
  OdDwgR18Compressor* m_pEngine;
  std::size_t m_nPage;
  OdUInt32 m_nPosition = 0;
};
