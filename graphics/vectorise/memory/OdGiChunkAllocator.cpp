/*
 * Cuts each block from the end of the last chunk, unless built for the heap, and frees memory by
 * whole chunks: alloc raises a chunk's allocated count, release its released count, and equal
 * counts free the chunk. The space of a single released block is not reused while its chunk lives.
 * A release finds its chunk by address, first near the remembered position, then by a scan. A
 * table with a lock of its own shares allocators by index.
 */
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"

#include <cstdint>
#include <memory>
#include <new>

// Memory kept in a chunk after a release is invisible to AddressSanitizer: released blocks and
// the free tail of every chunk are poisoned, so a use after release is still reported.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GI_CHUNK_ASAN 1
#endif
#endif
#if !defined(GI_CHUNK_ASAN) && defined(__SANITIZE_ADDRESS__)
#define GI_CHUNK_ASAN 1
#endif
#ifdef GI_CHUNK_ASAN
#include <sanitizer/asan_interface.h>
#define GI_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define GI_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define GI_POISON(address, size) ((void)(address), (void)(size))
#define GI_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr OdUInt32 kStandardChunkSize = 102400;

// Requests are rounded up to 8 bytes, so that records of doubles, pointers and virtual tables
// laid one after another stay aligned (no record holds a type aligned further).
std::size_t roundedSize(std::size_t size) {
  // The limit is 4294967288, itself a multiple of 8, so a rounded size still fits the 32-bit chunk
  // fields.
  if (size > UINT32_MAX - (CAllocator::kAlignment - 1))
    throw std::bad_alloc();
  if (size == 0)
    return CAllocator::kAlignment;
  // Adds 7 and clears the low three bits: 5 becomes 12, then 8; 24 becomes 31, then 24.
  return (size + CAllocator::kAlignment - 1) & ~(CAllocator::kAlignment - 1);
}

std::byte* newBuffer(std::size_t size) {
  return static_cast<std::byte*>(::operator new(size, std::align_val_t(CAllocator::kAlignment)));
}

void deleteBuffer(std::byte* buffer) {
  ::operator delete(buffer, std::align_val_t(CAllocator::kAlignment));
}

} // namespace

CAllocator::CAllocator(OdUInt32 chunkSize)
    : m_remembered(m_chunks.end()), m_chunkSize(OdUInt32(roundedSize(chunkSize))) {}

CAllocator::~CAllocator() {
  for (CChunk* chunk : m_chunks) {
    // The poison is lifted before the heap gets the buffer back, or it could hit the memory's next
    // user.
    GI_UNPOISON(chunk->buffer, chunk->capacity);
    deleteBuffer(chunk->buffer);
    delete chunk;
  }
}

CAllocator::CChunk* CAllocator::appendChunk(OdUInt32 capacity) {
  auto chunk = std::make_unique<CChunk>();
  chunk->buffer = newBuffer(capacity);
  chunk->capacity = capacity;
  // The unique_ptr owns only the record, so the buffer is freed by hand if the list cannot grow.
  try {
    m_chunks.push_back(chunk.get());
  } catch (...) {
    deleteBuffer(chunk->buffer);
    throw;
  }
  GI_POISON(chunk->buffer, capacity);
  return chunk.release();
}

void* CAllocator::alloc(std::size_t size, OdUInt32 count) {
  const std::size_t rounded = roundedSize(size);
  const std::lock_guard<std::recursive_mutex> lock(m_guard);
#ifdef LUMDEX_GI_CHUNKS_ON_HEAP
  (void)count;
  return newBuffer(rounded);
#else
  CChunk* chunk = nullptr;
  // A dedicated chunk is full at once and becomes the last, so the next request opens another
  // chunk.
  if (rounded > m_chunkSize) {
    chunk = appendChunk(OdUInt32(rounded));
  } else {
    if (m_chunks.empty())
      appendChunk(m_chunkSize);
    chunk = m_chunks.back();
    // used stays within capacity, so the unsigned difference cannot wrap. Ten blocks of 10000
    // leave 2400 of 102400 bytes, and an eleventh opens a new chunk.
    if (chunk->capacity - chunk->used < rounded)
      chunk = appendChunk(m_chunkSize);
  }
  std::byte* block = chunk->buffer + chunk->used;
  chunk->used += OdUInt32(rounded);
  chunk->allocated += count;
  // Opens only the requested bytes: of 36 rounded to 40, the last 4 stay poisoned.
  GI_UNPOISON(block, size);
#ifdef GI_CHUNK_ASAN
  m_blockSizes[block] = rounded;
#endif
  return block;
#endif
}

bool CAllocator::releaseInChunk(ChunkList::iterator& position, void* block, OdUInt32 count) {
  if (position == m_chunks.end())
    return false;
  CChunk* chunk = *position;
  const auto* address = static_cast<const std::byte*>(block);
  // The standard size also for a dedicated chunk: its only block starts at its buffer.
  if (address < chunk->buffer || address >= chunk->buffer + m_chunkSize)
    return false;
  chunk->released += count;
  // The counts must match exactly: a block allocated with count 3 needs releases that add up to 3.
  if (chunk->released == chunk->allocated) {
    GI_UNPOISON(chunk->buffer, chunk->capacity);
    deleteBuffer(chunk->buffer);
    delete chunk;
    // erase yields the following position, so the caller's iterator stays usable once its chunk is
    // gone.
    position = m_chunks.erase(position);
  }
  return true;
}

void CAllocator::release(void* block, OdUInt32 count) {
  if (!block)
    return;
  const std::lock_guard<std::recursive_mutex> lock(m_guard);
#ifdef LUMDEX_GI_CHUNKS_ON_HEAP
  (void)count;
  deleteBuffer(static_cast<std::byte*>(block));
#else
#ifdef GI_CHUNK_ASAN
  // A block this allocator did not hand out is ignored, as the chunks would ignore it.
  const auto found = m_blockSizes.find(block);
  // Poisoning comes before the chunk lookup, which may free the chunk; afterwards it would mark
  // memory already given back to the heap.
  if (found != m_blockSizes.end()) {
    GI_POISON(block, found->second);
    m_blockSizes.erase(found);
  }
#endif
  if (m_remembered != m_chunks.end()) {
    if (releaseInChunk(m_remembered, block, count))
      return;
    // This step may reach the end of the list, which releaseInChunk rejects.
    ++m_remembered;
    if (releaseInChunk(m_remembered, block, count))
      return;
  }
  for (auto position = m_chunks.begin(); position != m_chunks.end(); ++position) {
    if (releaseInChunk(position, block, count)) {
      m_remembered = position;
      return;
    }
  }
#endif
}

std::vector<CAllocator::CChunk> CAllocator::chunks() const {
  const std::lock_guard<std::recursive_mutex> lock(m_guard);
  std::vector<CChunk> copies;
  for (const CChunk* chunk : m_chunks)
    copies.push_back(*chunk);
  return copies;
}

namespace {

// The process-wide table; its lock is made on first use (from the graphics module's start).
struct AllocatorTable {
  std::recursive_mutex lock;
  std::vector<CAllocator*> entries;
  std::size_t live = 0;
};

AllocatorTable& allocatorTable() {
  static AllocatorTable table;
  return table;
}

} // namespace

OdGiChunkAllocator* odgiReferenceChunkAllocator(int index, bool acquire) {
  if (index < 0)
    return nullptr;
  AllocatorTable& table = allocatorTable();
  const std::lock_guard<std::recursive_mutex> lock(table.lock);
  const auto slot = static_cast<std::size_t>(index);
  if (acquire) {
    if (slot >= table.entries.size())
      table.entries.resize(slot + 1, nullptr);
    // Skipped indexes stay null: acquiring 5 in an empty table gives six entries.
    CAllocator*& entry = table.entries[slot];
    if (!entry) {
      entry = new CAllocator(kStandardChunkSize);
      ++table.live;
    }
    ++entry->m_refCount;
    return entry;
  }
  if (slot >= table.entries.size() || !table.entries[slot])
    return nullptr;
  CAllocator*& entry = table.entries[slot];
  // The table lock covers count and deletion together, so no acquire can pick up an allocator that
  // is being deleted.
  if (--entry->m_refCount == 0) {
    delete entry;
    entry = nullptr;
    --table.live;
  }
  if (table.live == 0) {
    table.entries.clear();
    table.entries.shrink_to_fit();
  }
  return nullptr;
}

// Adds no reference, so the pointer is good only while some other holder keeps the allocator
// alive.
OdGiChunkAllocator* odgiChunkAllocator(int index) {
  AllocatorTable& table = allocatorTable();
  const std::lock_guard<std::recursive_mutex> lock(table.lock);
  const auto slot = static_cast<std::size_t>(index);
  return index < 0 || slot >= table.entries.size() ? nullptr : table.entries[slot];
}

std::size_t odgiChunkAllocatorTableLength() {
  AllocatorTable& table = allocatorTable();
  const std::lock_guard<std::recursive_mutex> lock(table.lock);
  return table.entries.size();
}

std::size_t odgiLiveChunkAllocators() {
  AllocatorTable& table = allocatorTable();
  const std::lock_guard<std::recursive_mutex> lock(table.lock);
  return table.live;
}
