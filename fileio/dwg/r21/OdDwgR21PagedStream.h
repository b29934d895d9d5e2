#pragma once
// A named section of a DWG 2007 file as one random-access byte stream over its data pages.

#include "fileio/dwg/OdDwgRecordPages.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdString.h"

#include <functional>
#include <memory>
#include <vector>

class OdDwgR21FileController;
class OdDwgR21Compressor;

// One page of a section. A page without id is a gap: it reads as zeros, made when first read.
struct OdDwgR21PageRecord {
  OdUInt64 offset = 0;   // of its data within the section
  OdUInt64 pageSize = 0; // capacity
  OdInt64 pageId = 0;
  OdUInt64 dataSize = 0;
  OdUInt64 storedSize = 0;
  OdUInt64 checksum = 0; // low 32 bits significant
  OdUInt64 crc = 0;
  std::unique_ptr<OdUInt8[]> buffer; // the data once loaded (or started, when writing)
  OdMutex* lock = nullptr;           // set for multi-threaded reading only
};

class OdDwgR21PagedStream : public OdStreamBuf {
public:
  explicit OdDwgR21PagedStream(OdDwgR21FileController* controller = nullptr);
  ~OdDwgR21PagedStream() override;

  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  void rewind() override;
  // OdError 46 beyond the length, 5 for an unknown origin.
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;
  // Writes the current page when the cursor is on one.
  void flush() override;

  // Reading: loads the current page with the controller's buffers and engine.
  void loadPage();
  // Loads page `page` with the caller's buffers and engine; file access under the controller's
  // lock. Every check passes before the page gets its buffer: a failed load leaves it unloaded.
  void loadPageShared(OdDwgR21PageRecord& page, std::vector<OdUInt8>& stored,
                      std::vector<OdUInt8>& decoded, OdDwgR21Compressor& engine);
  // Loads the page with the controller's buffers; a single reader frees them afterwards.
  void loadPageAlone(OdDwgR21PageRecord& page);

  // Writing.
  void startPage();
  void writePage();
  void resetForWriting();

  void setPageSize(OdUInt64 pageSize) { m_pageSize = pageSize; }
  OdUInt64 pageSize() const { return m_pageSize; }
  void setEncryption(OdUInt64 encryption) { m_encryption = encryption; }
  OdUInt64 encryption() const { return m_encryption; }
  void setEncoding(OdUInt64 encoding) { m_encoding = encoding; }
  OdUInt64 encoding() const { return m_encoding; }
  void setCompressed(bool compressed) { m_compressed = compressed; }

  std::vector<OdDwgR21PageRecord>& pages() { return m_pages; }
  OdDwgR21FileController* controller() const { return m_controller; }
  // One lock per page for multi-threaded reading. From then on every loaded page stays, until
  // letPagesGoAgain.
  void assignPageLocks();
  // The object records of the section: once planned, a loaded page is let go as soon as every
  // record in it has been read (recordRead), except between keepPages (thread cursors share the
  // pages; the plan waits, with the pages held then) and letPagesGoAgain (every page goes; those
  // held at keepPages still count as held, pageHeld, until their records are read).
  void planRecordReads(std::vector<OdUInt64> offsets);
  void recordRead(OdUInt64 offset);
  void keepPages();
  void letPagesGoAgain();
  // A record of `bytes` bytes at `offset` that a thread cursor read, taken in here: the pages
  // those bytes lie in count as held, as a read of the record here would have loaded them, and
  // the record as read (recordRead).
  void threadRecordTaken(OdUInt64 offset, OdUInt64 bytes);
  // The pages that hold their data in memory.
  size_t pagesHeld() const;
  // While read pages are let go: the page of a record at `offset`. False when pages are kept or
  // the offset lies past the section.
  bool recordPage(OdUInt64 offset, size_t& page) const {
    return !m_keepPages && m_recordPages.pageOfRecord(offset, page);
  }
  // Whether a read on one thread would hold the page decompressed now: its buffer is loaded, or
  // it went with the thread cursors while such a read would still hold it.
  bool pageHeld(size_t page) const {
    return page < m_pages.size() && (m_pages[page].buffer || (page < m_heldWithoutBuffer.size() &&
                                                              m_heldWithoutBuffer[page]));
  }
  // A reader done with the section lets its decompressed pages go (a later read loads them
  // again); nothing once pages are kept for threads.
  void releaseReadPages();

  // A reading position: a page and the position within it. Cursors of worker threads share
  // this stream's pages.
  struct Cursor {
    size_t page = 0;
    OdUInt64 position = 0;
  };
  // Gives the data of a page, loading it first when needed.
  using PageLoader = std::function<const OdUInt8*(OdDwgR21PageRecord&)>;
  bool cursorIsEof(const Cursor& cursor) const;
  OdUInt64 cursorTell(const Cursor& cursor) const;
  OdUInt64 cursorSeek(Cursor& cursor, OdInt64 offset, OdInt32 origin) const;
  // Copies `count` bytes at the cursor and advances it; OdError 46 (nothing copied) when they
  // pass the length.
  void cursorRead(Cursor& cursor, OdUInt8* target, OdUInt32 count, const PageLoader& load);

protected:
  // Index of the last page whose offset is at most `target`, among pages [first, last).
  size_t findPage(OdUInt64 target, size_t first, size_t last) const;

  OdUInt64 m_length = 0;
  OdUInt64 m_pageSize = 0;
  OdUInt64 m_encryption = 0;
  OdUInt64 m_encoding = 4;
  bool m_compressed = true;
  std::vector<std::unique_ptr<OdMutex>> m_pageLocks;
  std::vector<OdDwgR21PageRecord> m_pages;
  OdDwgRecordPages m_recordPages;
  bool m_keepPages = false;
  std::vector<bool> m_heldWhenKept;
  // After the thread cursors: the pages a read on one thread would hold now whose buffers went.
  std::vector<bool> m_heldWithoutBuffer;
  Cursor m_cursor;
  OdDwgR21FileController* m_controller = nullptr;
};

// A section as the section map describes it.
class OdDwgR21FileSection : public OdDwgR21PagedStream {
public:
  using OdDwgR21PagedStream::OdDwgR21PagedStream;

  // Fills the section from one description of the section map. OdError 169 for a description
  // whose pages cannot belong to it (page size 0, starts that go back, pages past its length) or
  // whose name or page entries pass the end of the map.
  void readDescription(OdStreamBuf* sectionMap);
  void writeDescription(OdStreamBuf* sectionMap);

  const OdString& name() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdUInt64 hashCode() const { return m_hashCode; }
  void setHashCode(OdUInt64 hashCode) { m_hashCode = hashCode; }
  // The description's field after the name size: 1 for sections whose pages are compressed.
  void setCompressedFlag(OdUInt64 flag) { m_keptValue = flag; }

private:
  OdUInt64 m_hashCode = 0;
  OdUInt64 m_keptValue = 0;
  OdString m_name;
};

using OdDwgR21FileSectionPtr = OdSmartPtr<OdDwgR21FileSection>;

// An empty counted section attached to the controller.
OdDwgR21FileSectionPtr oddbCreateR21FileSection(OdDwgR21FileController* controller);
