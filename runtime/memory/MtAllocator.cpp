#include "runtime/memory/MtAllocator.h"

#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdResult.h"
#include "runtime/system/OdMutex.h"

#include "platform/win32/time/WinThreadId.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

// Pooled memory stays with the pool after a release, where AddressSanitizer cannot see it; the
// pools poison every block that is not handed out, so a use after release is still reported.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MT_ALLOCATOR_ASAN 1
#endif
#endif
#if !defined(MT_ALLOCATOR_ASAN) && defined(__SANITIZE_ADDRESS__)
#define MT_ALLOCATOR_ASAN 1
#endif
#ifdef MT_ALLOCATOR_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr std::size_t kChunkSize = 102400;
constexpr std::size_t kBlockAlignment = 8;

[[noreturn]] void throwOutOfMemory() {
  throw OdError(eOutOfMemory);
}

// Rounds a request up to whole 8-byte units: a free block must hold a pointer, and blocks laid
// end to end must stay aligned for doubles.
std::size_t roundedBlockSize(std::size_t size) {
  if (size > SIZE_MAX - (kBlockAlignment - 1))
    throwOutOfMemory();
  size = (size + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
  return size == 0 ? kBlockAlignment : size;
}

// A chunk: its header struct, then `extraSize` bytes. OdError 9 when the heap refuses.
void* allocateChunk(std::size_t headerSize, std::size_t extraSize) {
  if (extraSize > SIZE_MAX - headerSize)
    throwOutOfMemory();
  void* block = odrxAllocateMemory(headerSize + extraSize);
  if (!block)
    throwOutOfMemory();
  return block;
}

bool addressIn(const void* address, const std::byte* first, std::size_t size) {
  const auto value = reinterpret_cast<std::uintptr_t>(address);
  const auto start = reinterpret_cast<std::uintptr_t>(first);
  return value >= start && value - start < size;
}

void poison([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#ifdef MT_ALLOCATOR_ASAN
  ASAN_POISON_MEMORY_REGION(address, size);
#endif
}

void unpoison([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#ifdef MT_ALLOCATOR_ASAN
  ASAN_UNPOISON_MEMORY_REGION(address, size);
#endif
}

// The global allocator list, newest first. Its lock is constant-initialised, so pools made by
// static objects of any library find it ready.
constinit std::mutex g_allocatorListLock;
constinit IAllocatorImp* g_allocatorList = nullptr;

// The calling thread's id (GetCurrentThreadId keeps it per thread, so no request asks the kernel).
OdUInt32 callerThreadId() {
  return GetCurrentThreadId();
}

void requireIds(OdUInt32 threadCount, const OdUInt32* threadIds) {
  if (threadCount != 0 && !threadIds)
    throw OdError(eInvalidInput);
}

// The chunk of a list that holds `block`: the cached chunk or the one after it (releases tend to
// follow the order of allocation), else the first of the list that owns it; null for none.
template <class Chunk, class Owns>
Chunk* findOwner(Chunk* first, Chunk* cached, const void* block, Owns owns) {
  if (cached && owns(cached, block))
    return cached;
  if (cached && cached->next && owns(cached->next, block))
    return cached->next;
  for (Chunk* chunk = first; chunk; chunk = chunk->next)
    if (owns(chunk, block))
      return chunk;
  return nullptr;
}

template <class Chunk>
void unlinkChunk(Chunk*& first, Chunk* chunk) {
  if (chunk->prev)
    chunk->prev->next = chunk->next;
  else
    first = chunk->next;
  if (chunk->next)
    chunk->next->prev = chunk->prev;
}

} // namespace

// Per-thread part of MtAllocator: carves requests one after another from the head chunk.
class ChunkAllocator {
public:
  struct Chunk {
    Chunk* next;
    Chunk* prev;
    std::size_t bytesUsed;
    std::size_t capacity;
    OdUInt32 blocksGiven;
    OdUInt32 blocksReturned;

    std::byte* data() { return reinterpret_cast<std::byte*>(this + 1); }
    std::size_t freeBytes() const { return capacity - bytesUsed; }
  };
  static_assert(sizeof(Chunk) % kBlockAlignment == 0);

  explicit ChunkAllocator(OdUInt32 threadId = 0) : m_threadId(threadId) {}
  ~ChunkAllocator() { freeChunks(); }
  ChunkAllocator(const ChunkAllocator&) = delete;
  ChunkAllocator& operator=(const ChunkAllocator&) = delete;

  // `size` is already rounded.
  void* alloc(std::size_t size) {
    Chunk* chunk = m_first;
    // Only the head chunk is carved: a request larger than a chunk gets a chunk of its own.
    if (size > m_chunkSize)
      chunk = pushChunk(size);
    else if (!chunk || chunk->freeBytes() < size)
      chunk = pushChunk(m_chunkSize);
    return carve(chunk, size);
  }

  // False when no chunk of this allocator holds the block.
  bool release(void* block) {
    Chunk* owner = findOwner(m_first, m_cached, block, owns);
    if (!owner)
      return false;
    if (!retire(owner, block))
      return true;
    if (++owner->blocksReturned == owner->blocksGiven) {
      m_cached = owner->next;
      unlinkChunk(m_first, owner);
      freeChunk(owner);
    } else {
      m_cached = owner;
    }
    return true;
  }

  void freeChunks() {
    while (Chunk* chunk = m_first) {
      m_first = chunk->next;
      freeChunk(chunk);
    }
    m_cached = nullptr;
  }

  // Hands the chunk list over (as a collection) and leaves this allocator without chunks.
  void takeChunks(std::vector<Chunk*>& collection) {
    for (Chunk* chunk = m_first; chunk; chunk = chunk->next)
      collection.push_back(chunk);
    m_first = nullptr;
    m_cached = nullptr;
  }

  // Makes `chunks`, in that order, this allocator's chunk list.
  void relink(const std::vector<Chunk*>& chunks) {
    Chunk* prev = nullptr;
    for (Chunk* chunk : chunks) {
      chunk->prev = prev;
      chunk->next = nullptr;
      if (prev)
        prev->next = chunk;
      prev = chunk;
    }
    m_first = chunks.empty() ? nullptr : chunks.front();
    m_cached = nullptr;
  }

  OdUInt32 m_threadId = 0;
  OdMutex m_lock;
  Chunk* m_first = nullptr;
  Chunk* m_cached = nullptr;
  std::size_t m_chunkSize = kChunkSize;

private:
  static bool owns(Chunk* chunk, const void* block) {
    return addressIn(block, chunk->data(), chunk->capacity);
  }

  Chunk* pushChunk(std::size_t capacity) {
    auto* chunk =
        static_cast<Chunk*>(allocateChunk(sizeof(Chunk), capacity + startMapBytes(capacity)));
    chunk->next = m_first;
    chunk->prev = nullptr;
    chunk->bytesUsed = 0;
    chunk->capacity = capacity;
    chunk->blocksGiven = 0;
    chunk->blocksReturned = 0;
    if (m_first)
      m_first->prev = chunk;
    m_first = chunk;
#ifdef MT_ALLOCATOR_ASAN
    std::memset(startMap(chunk), 0, startMapBytes(capacity));
#endif
    poison(chunk->data(), capacity);
    return chunk;
  }

  void* carve(Chunk* chunk, std::size_t size) {
    std::byte* block = chunk->data() + chunk->bytesUsed;
#ifdef MT_ALLOCATOR_ASAN
    const std::size_t unit = chunk->bytesUsed / kBlockAlignment;
    startMap(chunk)[unit / 64] |= std::uint64_t(1) << (unit % 64);
#endif
    chunk->bytesUsed += size;
    ++chunk->blocksGiven;
    unpoison(block, size);
    return block;
  }

  // Poisons a released block; false when the pointer starts no block that is handed out.
  bool retire([[maybe_unused]] Chunk* chunk, [[maybe_unused]] void* block) {
#ifdef MT_ALLOCATOR_ASAN
    // Reading the first byte reports a block that was released already.
    [[maybe_unused]] volatile std::byte probe = *static_cast<volatile std::byte*>(block);
    const std::size_t offset = static_cast<std::byte*>(block) - chunk->data();
    std::uint64_t* starts = startMap(chunk);
    const std::size_t unit = offset / kBlockAlignment;
    if (offset % kBlockAlignment != 0 || !(starts[unit / 64] & (std::uint64_t(1) << (unit % 64))))
      return false;
    starts[unit / 64] &= ~(std::uint64_t(1) << (unit % 64));
    // The block reaches to the next block still handed out (those between are released).
    const std::size_t endUnit = chunk->bytesUsed / kBlockAlignment;
    std::size_t next = unit + 1;
    while (next < endUnit && !(starts[next / 64] & (std::uint64_t(1) << (next % 64))))
      ++next;
    poison(block, (next - unit) * kBlockAlignment);
#endif
    return true;
  }

  static void freeChunk(Chunk* chunk) {
    unpoison(chunk->data(), chunk->capacity);
    odrxFreeMemory(chunk);
  }

  // Sanitizer builds keep a bit per 8-byte unit behind the data, set where a handed-out block
  // starts, so that a release knows how many bytes to poison.
  static std::size_t startMapBytes([[maybe_unused]] std::size_t capacity) {
#ifdef MT_ALLOCATOR_ASAN
    return (capacity / kBlockAlignment / 64 + 1) * sizeof(std::uint64_t);
#else
    return 0;
#endif
  }
  [[maybe_unused]] static std::uint64_t* startMap(Chunk* chunk) {
    return reinterpret_cast<std::uint64_t*>(chunk->data() + chunk->capacity);
  }
};

// Per-thread part of MtEnhAllocator: chunks of one block size each, sorted by block size.
class EnhAllocator {
public:
  struct Chunk {
    std::size_t blockSize;
    std::size_t blockCount;
    std::size_t freeBlocks;
    Chunk* next;
    Chunk* prev;
    void* freeList;

    std::byte* data() { return reinterpret_cast<std::byte*>(this + 1); }
  };
  static_assert(sizeof(Chunk) % kBlockAlignment == 0);

  explicit EnhAllocator(OdUInt32 threadId = 0) : m_threadId(threadId) {}
  ~EnhAllocator() { freeChunks(); }
  EnhAllocator(const EnhAllocator&) = delete;
  EnhAllocator& operator=(const EnhAllocator&) = delete;

  // `size` is already rounded.
  void* alloc(std::size_t size) {
    Chunk* chosen = nullptr;
    if (size > kChunkSize || !m_first) {
      chosen = newChunk(size);
      m_first = merge(m_first, chosen);
    } else {
      Chunk* lastSmaller = nullptr;
      Chunk* chunk = m_first;
      for (; chunk && chunk->blockSize < size; chunk = chunk->next)
        lastSmaller = chunk;
      for (; chunk && chunk->blockSize == size && !chosen; chunk = chunk->next)
        if (chunk->freeBlocks != 0)
          chosen = chunk;
      if (!chosen) {
        // In front of the chunks of this size, so the fresh chunk serves the next requests.
        chosen = newChunk(size);
        Chunk* after = lastSmaller ? lastSmaller->next : m_first;
        chosen->prev = lastSmaller;
        chosen->next = after;
        if (after)
          after->prev = chosen;
        if (lastSmaller)
          lastSmaller->next = chosen;
        else
          m_first = chosen;
      }
    }
    void* block = chosen->freeList;
    unpoison(block, chosen->blockSize);
    chosen->freeList = *static_cast<void**>(block);
    --chosen->freeBlocks;
    return block;
  }

  bool release(void* block) {
    Chunk* owner = findOwner(m_first, m_cached, block, owns);
    if (!owner)
      return false;
    // In sanitizer builds a block released twice is poisoned, and this write reports it.
    *static_cast<void**>(block) = owner->freeList;
    poison(block, owner->blockSize);
    owner->freeList = block;
    if (++owner->freeBlocks == owner->blockCount) {
      m_cached = owner->next;
      unlinkChunk(m_first, owner);
      freeChunk(owner);
    } else {
      m_cached = owner;
    }
    return true;
  }

  void freeChunks() {
    while (Chunk* chunk = m_first) {
      m_first = chunk->next;
      freeChunk(chunk);
    }
    m_cached = nullptr;
  }

  // Moves the other allocator's chunks into this one's list, keeping it sorted.
  void takeChunks(EnhAllocator& other) {
    m_first = merge(m_first, other.m_first);
    other.m_first = nullptr;
    other.m_cached = nullptr;
  }

  OdUInt32 m_threadId = 0;
  OdMutex m_lock;
  Chunk* m_first = nullptr;
  Chunk* m_cached = nullptr;

private:
  static bool owns(Chunk* chunk, const void* block) {
    return addressIn(block, chunk->data(), chunk->blockCount * chunk->blockSize);
  }

  // All blocks of the new chunk are threaded on its free list in address order.
  static Chunk* newChunk(std::size_t blockSize) {
    const std::size_t blockCount = std::max(blockSize, kChunkSize) / blockSize;
    auto* chunk = static_cast<Chunk*>(allocateChunk(sizeof(Chunk), blockCount * blockSize));
    chunk->blockSize = blockSize;
    chunk->blockCount = blockCount;
    chunk->freeBlocks = blockCount;
    chunk->next = nullptr;
    chunk->prev = nullptr;
    std::byte* data = chunk->data();
    for (std::size_t i = 0; i + 1 < blockCount; ++i)
      *reinterpret_cast<void**>(data + i * blockSize) = data + (i + 1) * blockSize;
    *reinterpret_cast<void**>(data + (blockCount - 1) * blockSize) = nullptr;
    chunk->freeList = data;
    poison(data, blockCount * blockSize);
    return chunk;
  }

  // Merges two lists sorted by block size; of equal sizes, the chunks of `first` come first.
  static Chunk* merge(Chunk* first, Chunk* second) {
    Chunk* head = nullptr;
    Chunk* tail = nullptr;
    while (first || second) {
      Chunk*& source =
          (!second || (first && first->blockSize <= second->blockSize)) ? first : second;
      Chunk* taken = source;
      source = source->next;
      taken->prev = tail;
      taken->next = nullptr;
      if (tail)
        tail->next = taken;
      else
        head = taken;
      tail = taken;
    }
    return head;
  }

  static void freeChunk(Chunk* chunk) {
    unpoison(chunk->data(), chunk->blockCount * chunk->blockSize);
    odrxFreeMemory(chunk);
  }
};

IAllocatorImp::IAllocatorImp() {
  std::lock_guard<std::mutex> guard(g_allocatorListLock);
  m_pNextAllocator = g_allocatorList;
  g_allocatorList = this;
}

IAllocatorImp::~IAllocatorImp() {
  std::lock_guard<std::mutex> guard(g_allocatorListLock);
  IAllocatorImp** link = &g_allocatorList;
  while (*link && *link != this)
    link = &(*link)->m_pNextAllocator;
  if (*link)
    *link = m_pNextAllocator;
}

void IAllocatorImp::bindThreads(OdUInt32, const OdUInt32*) {}

void IAllocatorImp::unbindThreads(OdUInt32, const OdUInt32*) {}

template <class X>
TMtAllocator<X>::TMtAllocator() {
  auto first = std::make_unique<X>();
  m_subAllocators.append(first.get());
  m_default = first.release();
}

template <class X>
TMtAllocator<X>::~TMtAllocator() {
  for (X* subAllocator : m_subAllocators) {
    {
      OdMutexAutoLock lock(subAllocator->m_lock);
      subAllocator->freeChunks();
    }
    delete subAllocator;
  }
  m_subAllocators.clear();
}

template <class X>
X* TMtAllocator<X>::subAllocator(OdUInt32 index) const {
  if (index >= m_subAllocators.length())
    throw OdError_InvalidIndex();
  return m_subAllocators[index];
}

template <class X>
X* TMtAllocator<X>::boundToCaller() const {
  const auto bound = m_threadMap.find(callerThreadId());
  return bound == m_threadMap.end() ? nullptr : bound->second;
}

template <class X>
void* TMtAllocator<X>::alloc(std::size_t size) {
  const std::size_t blockSize = roundedBlockSize(size);
  if (odThreadsCounter().load() > 1) {
    std::shared_lock<std::shared_mutex> binding(m_bindingLock);
    X* bound = boundToCaller();
    X* target = bound ? bound : m_default;
    OdMutexAutoLock lock(target->m_lock);
    return target->alloc(blockSize);
  }
  // Another thread may drive the engine as well (or bind its threads) while the count is 1.
  OdMutexAutoLock lock(m_default->m_lock);
  return m_default->alloc(blockSize);
}

template <class X>
void TMtAllocator<X>::release(void* block) {
  if (!block)
    return;
  std::shared_lock<std::shared_mutex> binding(m_bindingLock, std::defer_lock);
  X* first = m_default;
  if (odThreadsCounter().load() > 1) {
    binding.lock();
    if (X* bound = boundToCaller())
      first = bound;
  }
  {
    OdMutexAutoLock lock(first->m_lock);
    if (first->release(block))
      return;
  }
  if (!binding.owns_lock())
    binding.lock();
  // Each lock in turn, never two at once.
  const auto& subAllocators = m_subAllocators;
  for (X* subAllocator : subAllocators) {
    if (subAllocator == first)
      continue;
    OdMutexAutoLock lock(subAllocator->m_lock);
    if (subAllocator->release(block))
      return;
  }
}

template <class X>
OdUInt32 TMtAllocator<X>::bindIds(OdUInt32 threadCount, const OdUInt32* threadIds) {
  requireIds(threadCount, threadIds);
  OdUInt32 nextId = 0;
  // Id 0 means "unbound", and a thread that is bound already keeps its sub-allocator.
  const auto skipUnusable = [&] {
    while (nextId < threadCount &&
           (threadIds[nextId] == 0 || m_threadMap.count(threadIds[nextId]) != 0))
      ++nextId;
  };
  OdUInt32 lastExamined = 0;
  skipUnusable();
  for (OdUInt32 index = 0; index < m_subAllocators.length() && nextId < threadCount; ++index) {
    X* subAllocator = m_subAllocators[index];
    if (subAllocator->m_threadId != 0)
      continue;
    subAllocator->m_threadId = threadIds[nextId];
    m_threadMap[threadIds[nextId]] = subAllocator;
    lastExamined = index;
    ++nextId;
    skipUnusable();
  }
  while (nextId < threadCount) {
    auto added = std::make_unique<X>(threadIds[nextId]);
    m_threadMap[threadIds[nextId]] = added.get();
    m_subAllocators.append(added.release());
    lastExamined = m_subAllocators.length() - 1;
    ++nextId;
    skipUnusable();
  }
  return lastExamined;
}

template <class X>
void TMtAllocator<X>::unbindThreads(OdUInt32 threadCount, const OdUInt32* threadIds) {
  requireIds(threadCount, threadIds);
  std::unique_lock<std::shared_mutex> binding(m_bindingLock);
  for (OdUInt32 i = 0; i < threadCount; ++i) {
    const auto bound = m_threadMap.find(threadIds[i]);
    if (bound == m_threadMap.end())
      continue;
    bound->second->m_threadId = 0;
    m_threadMap.erase(bound);
  }
}

template <class X>
OdUInt32 TMtAllocator<X>::subAllocatorCount() const {
  std::shared_lock<std::shared_mutex> binding(m_bindingLock);
  return m_subAllocators.length();
}

template <class X>
OdUInt32 TMtAllocator<X>::subAllocatorThreadId(OdUInt32 index) const {
  std::shared_lock<std::shared_mutex> binding(m_bindingLock);
  return subAllocator(index)->m_threadId;
}

template class TMtAllocator<ChunkAllocator>;
template class TMtAllocator<EnhAllocator>;

void MtAllocator::bindThreads(OdUInt32 threadCount, const OdUInt32* threadIds) {
  std::unique_lock<std::shared_mutex> binding(m_bindingLock);
  const OdUInt32 lastExamined = bindIds(threadCount, threadIds);
  std::vector<ChunkAllocator::Chunk*> collected;
  for (OdUInt32 index = m_subAllocators.length() - 1; index > lastExamined; --index) {
    ChunkAllocator* surplus = m_subAllocators[index];
    if (surplus->m_threadId != 0)
      continue;
    surplus->takeChunks(collected);
    m_subAllocators.removeAt(index);
    delete surplus;
  }
  if (collected.empty())
    return;
  // Sub-allocator 0 then carves from the chunk with the most room. Unbound threads use it
  // meanwhile; the surplus ones were reachable only through the array.
  ChunkAllocator* first = m_default;
  OdMutexAutoLock lock(first->m_lock);
  first->takeChunks(collected);
  std::stable_sort(collected.begin(), collected.end(),
                   [](const ChunkAllocator::Chunk* a, const ChunkAllocator::Chunk* b) {
                     return a->freeBytes() > b->freeBytes();
                   });
  first->relink(collected);
}

std::vector<MtAllocator::ChunkInfo> MtAllocator::chunks(OdUInt32 subAllocatorIndex) const {
  std::shared_lock<std::shared_mutex> binding(m_bindingLock);
  ChunkAllocator* owner = subAllocator(subAllocatorIndex);
  OdMutexAutoLock lock(owner->m_lock);
  std::vector<ChunkInfo> result;
  for (auto* chunk = owner->m_first; chunk; chunk = chunk->next)
    result.push_back(
        {chunk->capacity, chunk->bytesUsed, chunk->blocksGiven, chunk->blocksReturned});
  return result;
}

void MtEnhAllocator::bindThreads(OdUInt32 threadCount, const OdUInt32* threadIds) {
  std::unique_lock<std::shared_mutex> binding(m_bindingLock);
  const OdUInt32 lastExamined = bindIds(threadCount, threadIds);
  for (OdUInt32 index = m_subAllocators.length() - 1; index > lastExamined; --index) {
    EnhAllocator* surplus = m_subAllocators[index];
    if (surplus->m_threadId != 0)
      continue;
    // Unbound threads use sub-allocator 0 meanwhile.
    OdMutexAutoLock lock(m_default->m_lock);
    m_default->takeChunks(*surplus);
    m_subAllocators.removeAt(index);
    delete surplus;
  }
}

std::vector<MtEnhAllocator::ChunkInfo> MtEnhAllocator::chunks(OdUInt32 subAllocatorIndex) const {
  std::shared_lock<std::shared_mutex> binding(m_bindingLock);
  EnhAllocator* owner = subAllocator(subAllocatorIndex);
  OdMutexAutoLock lock(owner->m_lock);
  std::vector<ChunkInfo> result;
  for (auto* chunk = owner->m_first; chunk; chunk = chunk->next)
    result.push_back({chunk->blockSize, chunk->blockCount, chunk->freeBlocks});
  return result;
}

MtAllocatorSet::MtAllocatorSet(OdUInt32 count, OdUInt32 kindMask) {
  const std::uint64_t arraySize = std::uint64_t(count) * sizeof(IAllocator*);
  if (arraySize > UINT32_MAX)
    odrxThrowBadAlloc();
  if (count == 0)
    return;
  m_allocators = static_cast<IAllocator**>(odrxAllocOrThrow(arraySize));
  std::memset(m_allocators, 0, arraySize);
  m_count = count;
  try {
    for (OdUInt32 i = 0; i < count; ++i) {
      const bool enhanced = i < 32 && (kindMask >> i & 1) != 0;
      m_allocators[i] = enhanced ? static_cast<IAllocator*>(new MtEnhAllocator)
                                 : static_cast<IAllocator*>(new MtAllocator);
    }
  } catch (...) {
    destroyAll();
    throw;
  }
}

MtAllocatorSet::~MtAllocatorSet() {
  destroyAll();
}

// Last to first; slots not yet made are null.
void MtAllocatorSet::destroyAll() {
  for (OdUInt32 i = m_count; i-- > 0;)
    delete m_allocators[i];
  odrxFreeMemory(m_allocators);
  m_allocators = nullptr;
  m_count = 0;
}

IAllocator* MtAllocatorSet::operator[](OdUInt32 index) const {
  if (index >= m_count)
    throw OdError_InvalidIndex();
  return m_allocators[index];
}

void odrxAllocatorsBindThreads(OdUInt32 threadCount, const OdUInt32* threadIds) {
  requireIds(threadCount, threadIds);
  std::lock_guard<std::mutex> guard(g_allocatorListLock);
  for (IAllocatorImp* allocator = g_allocatorList; allocator;
       allocator = allocator->m_pNextAllocator)
    allocator->bindThreads(threadCount, threadIds);
}

void odrxAllocatorsUnbindThreads(OdUInt32 threadCount, const OdUInt32* threadIds) {
  requireIds(threadCount, threadIds);
  std::lock_guard<std::mutex> guard(g_allocatorListLock);
  for (IAllocatorImp* allocator = g_allocatorList; allocator;
       allocator = allocator->m_pNextAllocator)
    allocator->unbindThreads(threadCount, threadIds);
}
