#pragma once
// The chunk allocator of the records that come and go in large numbers while drawings are cached
// (metafiles, their records, trait records and buffer arrays). A block is always cut from the
// end of the allocator's last chunk; a chunk goes back to the system when every block cut from it
// was released. Blocks are 8-byte aligned (every request is rounded up to 8 bytes). Every
// operation of one allocator is locked, so several threads may share it.
//
// Allocators live in a process-wide table by index and are shared by reference count: index 1
// serves the metafiles and their records, index 0 the graphics system's own records.
//
// Built with LUMDEX_GI_CHUNKS_ON_HEAP every block is a heap block of its own, for debugging.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdList.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

class OdGiChunkAllocator {
public:
  // `size` bytes counted as `count` allocations against their chunk.
  virtual void* alloc(std::size_t size, OdUInt32 count) = 0;
  virtual void* alloc(std::size_t size) = 0;
  // `count` releases against the chunk that holds the block; null or an unknown block is
  // ignored.
  virtual void release(void* block, OdUInt32 count) = 0;
  virtual void release(void* block) = 0;
  virtual ~OdGiChunkAllocator() = default;
};

class CAllocator : public OdGiChunkAllocator {
public:
  // Blocks and chunks are aligned to this.
  static constexpr std::size_t kAlignment = 8;

  struct CChunk {
    std::byte* buffer = nullptr;
    OdUInt32 used = 0;
    OdUInt32 capacity = 0;
    OdUInt32 allocated = 0;
    OdUInt32 released = 0;
  };

  // An empty allocator whose standard chunks hold `chunkSize` bytes (a multiple of 8).
  explicit CAllocator(OdUInt32 chunkSize);
  // Frees every chunk; blocks still handed out become invalid.
  ~CAllocator() override;
  CAllocator(const CAllocator&) = delete;
  CAllocator& operator=(const CAllocator&) = delete;

  void* alloc(std::size_t size, OdUInt32 count) override;
  void* alloc(std::size_t size) override { return alloc(size, 1); }
  void release(void* block, OdUInt32 count) override;
  void release(void* block) override { release(block, 1); }

  OdUInt32 chunkSize() const { return m_chunkSize; }
  // Copies of the chunk records in list order, for tests and diagnostics.
  std::vector<CChunk> chunks() const;

  // Changed only by the allocator table.
  std::atomic<OdInt32> m_refCount{0};

private:
  using ChunkList = OdList<CChunk*>;

  CChunk* appendChunk(OdUInt32 capacity);
  // Counts a release against the chunk at `position` when it holds the block, freeing the chunk
  // (and moving `position` on) when its releases equal its allocations.
  bool releaseInChunk(ChunkList::iterator& position, void* block, OdUInt32 count);

  mutable std::recursive_mutex m_guard;
  ChunkList m_chunks;
  ChunkList::iterator m_remembered;
  OdUInt32 m_chunkSize;
  // Under AddressSanitizer, the size of every block handed out, to poison it when released.
  std::unordered_map<const void*, std::size_t> m_blockSizes;
};

// Index `index` of the allocator table: with `acquire`, the allocator (made on first use) with one
// more reference; without, one reference less (the allocator goes with its last) and null. A
// release of an index that holds no allocator does nothing.
OdGiChunkAllocator* odgiReferenceChunkAllocator(int index, bool acquire);

// The allocator at the index, its references unchanged; null when none lives there.
OdGiChunkAllocator* odgiChunkAllocator(int index);

// The table's length and its number of live allocators, for tests and diagnostics.
std::size_t odgiChunkAllocatorTableLength();
std::size_t odgiLiveChunkAllocators();
