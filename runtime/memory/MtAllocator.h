#pragma once
// Pool allocators for small objects made and freed by the thousand. Each pool keeps one
// sub-allocator per bound thread; unbound threads, and every thread while the engine runs
// single-threaded, share sub-allocator 0. Each sub-allocator's chunks are kept under its own lock,
// taken on every path: two threads may drive the engine at once with the global thread count at 1.
// The sub-allocator array and the thread map are kept under a reader-writer lock: binding and
// unbinding change them while the threads bound earlier go on allocating.
//
// MtAllocator carves blocks one after another from 102400-byte chunks and frees a chunk whole
// when every block taken from it has come back. MtEnhAllocator keeps chunks of one block size
// each, with a free list per chunk. Block sizes are rounded up to a multiple of 8 (at least 8),
// so every block holds a free-list link and is aligned for doubles.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"

#include <cstddef>
#include <map>
#include <shared_mutex>
#include <vector>

class IAllocator {
public:
  virtual void* alloc(std::size_t size) = 0;
  // Null, and pointers the allocator does not own, are ignored.
  virtual void release(void* block) = 0;
  virtual ~IAllocator() = default;
};

// A pool allocator linked into the global allocator list for its lifetime, so that thread
// binding reaches every pool at once.
class IAllocatorImp : public IAllocator {
public:
  IAllocatorImp();
  ~IAllocatorImp() override;
  IAllocatorImp(const IAllocatorImp&) = delete;
  IAllocatorImp& operator=(const IAllocatorImp&) = delete;

  // Gives each thread id a sub-allocator of its own. Other threads may use the pools meanwhile;
  // the threads of the ids start using them once this returns.
  virtual void bindThreads(OdUInt32 threadCount, const OdUInt32* threadIds);
  // Unbinds the ids, whose threads no longer use the pools; their sub-allocators keep their
  // chunks for the next binding.
  virtual void unbindThreads(OdUInt32 threadCount, const OdUInt32* threadIds);

private:
  friend void odrxAllocatorsBindThreads(OdUInt32, const OdUInt32*);
  friend void odrxAllocatorsUnbindThreads(OdUInt32, const OdUInt32*);

  IAllocatorImp* m_pNextAllocator = nullptr;
};

class ChunkAllocator;
class EnhAllocator;

// The per-thread machinery shared by both pool kinds; X is the sub-allocator.
template <class X>
class TMtAllocator : public IAllocatorImp {
public:
  TMtAllocator();
  ~TMtAllocator() override;

  void* alloc(std::size_t size) override;
  void release(void* block) override;
  void unbindThreads(OdUInt32 threadCount, const OdUInt32* threadIds) override;

  // Diagnostics: the sub-allocators in creation order and the thread each is bound to (0: none).
  OdUInt32 subAllocatorCount() const;
  OdUInt32 subAllocatorThreadId(OdUInt32 index) const;

protected:
  // Steps 1 and 2 of a binding: hands out the ids, appending sub-allocators as needed, and
  // returns the index of the last sub-allocator examined (0 when no id was given). The binding
  // lock is held exclusively.
  OdUInt32 bindIds(OdUInt32 threadCount, const OdUInt32* threadIds);
  X* subAllocator(OdUInt32 index) const;

  OdArray<X*, OdMemoryAllocator<X*>> m_subAllocators;
  std::map<OdUInt32, X*> m_threadMap;
  // Sub-allocator 0, which stays for the allocator's life: reached without the binding lock.
  X* m_default = nullptr;
  // Shared while a request reads the array or the map, exclusive while binding changes them.
  mutable std::shared_mutex m_bindingLock;

private:
  // The sub-allocator bound to the calling thread, else null. The binding lock is held.
  X* boundToCaller() const;
};

extern template class TMtAllocator<ChunkAllocator>;
extern template class TMtAllocator<EnhAllocator>;

class MtAllocator : public TMtAllocator<ChunkAllocator> {
public:
  // One chunk of a sub-allocator, as its counters stand.
  struct ChunkInfo {
    std::size_t capacity;
    std::size_t bytesUsed;
    OdUInt32 blocksGiven;
    OdUInt32 blocksReturned;

    bool operator==(const ChunkInfo&) const = default;
  };

  // Binds, then folds the unbound sub-allocators behind the last one bound into sub-allocator 0,
  // whose chunks are then ordered by free bytes, most first.
  void bindThreads(OdUInt32 threadCount, const OdUInt32* threadIds) override;

  // The chunks of a sub-allocator from the head (the chunk that allocations carve) on.
  std::vector<ChunkInfo> chunks(OdUInt32 subAllocatorIndex) const;
};

class MtEnhAllocator : public TMtAllocator<EnhAllocator> {
public:
  struct ChunkInfo {
    std::size_t blockSize;
    std::size_t blockCount;
    std::size_t freeBlocks;

    bool operator==(const ChunkInfo&) const = default;
  };

  // Binds, then merges the chunk lists of the unbound sub-allocators behind the last one bound
  // into sub-allocator 0's list.
  void bindThreads(OdUInt32 threadCount, const OdUInt32* threadIds) override;

  // The chunks of a sub-allocator in list order (ascending block size).
  std::vector<ChunkInfo> chunks(OdUInt32 subAllocatorIndex) const;
};

// A fixed row of pool allocators: element i is an MtEnhAllocator when bit i of the kind mask is
// set, else an MtAllocator.
class MtAllocatorSet {
public:
  MtAllocatorSet(OdUInt32 count, OdUInt32 kindMask);
  ~MtAllocatorSet();
  MtAllocatorSet(const MtAllocatorSet&) = delete;
  MtAllocatorSet& operator=(const MtAllocatorSet&) = delete;

  OdUInt32 count() const { return m_count; }
  // OdError_InvalidIndex for an index not below count().
  IAllocator* operator[](OdUInt32 index) const;

private:
  void destroyAll();

  IAllocator** m_allocators = nullptr;
  OdUInt32 m_count = 0;
};

// Binding and unbinding for every pool allocator in existence, newest first.
void odrxAllocatorsBindThreads(OdUInt32 threadCount, const OdUInt32* threadIds);
void odrxAllocatorsUnbindThreads(OdUInt32 threadCount, const OdUInt32* threadIds);
