/*
 * Exercises both pool kinds through their public calls and compares chunk snapshots from chunks()
 * with counters worked out by hand. Most cases run on the test thread with exact sizes, so block
 * addresses and chunk order are predictable. Cases about binding raise the global thread count
 * with a guard object and act as other threads through helper threads that finish each task before
 * control returns. A stress case lets two drivers allocate while a third thread keeps binding and
 * unbinding. Under AddressSanitizer, further cases check that blocks outside a caller's hands are
 * poisoned.
 */
#include "runtime/memory/MtAllocator.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/OdResult.h"
#include "runtime/system/OdMutex.h"

#include "platform/win32/time/WinThreadId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <ostream>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The nested test spares compilers without that
// macro from parsing its function-like use.
#define ALLOCATOR_TEST_ASAN 1
#endif
#endif
#if !defined(ALLOCATOR_TEST_ASAN) && defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this predefined macro instead.
#define ALLOCATOR_TEST_ASAN 1
#endif
#ifdef ALLOCATOR_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

// Chunk counters in test output (found by argument-dependent lookup, so not in the anonymous
// namespace).
void PrintTo(const MtAllocator::ChunkInfo& chunk, std::ostream* os) {
  *os << "{capacity " << chunk.capacity << ", used " << chunk.bytesUsed << ", given "
      << chunk.blocksGiven << ", returned " << chunk.blocksReturned << "}";
}
void PrintTo(const MtEnhAllocator::ChunkInfo& chunk, std::ostream* os) {
  *os << "{block " << chunk.blockSize << ", count " << chunk.blockCount << ", free "
      << chunk.freeBlocks << "}";
}

namespace {

// Has to equal the chunk size of the pools: the expected capacities and block counts below are
// derived from it, for example 102400 / 16 = 6400.
constexpr std::size_t kChunkSize = 102400;

std::byte* bytes(void* block) {
  return static_cast<std::byte*>(block);
}

// Raises the global thread count for one test.
class ThreadCount {
public:
  // exchange stores the new count and returns the old one, which the destructor puts back even
  // when a failed assertion leaves the test early.
  explicit ThreadCount(OdInt32 count) : m_previous(odThreadsCounter().exchange(count)) {}
  ~ThreadCount() { odThreadsCounter() = m_previous; }

private:
  OdInt32 m_previous;
};

// A thread that runs the tasks given to run() one at a time, each to completion before run()
// returns, so a test can act as that thread.
class Worker {
public:
  Worker() : m_thread([this] { loop(); }) {
    // Waits until the new thread has stored its own id, so id() is valid as soon as construction
    // ends and needs no lock.
    run([this] { m_id = GetCurrentThreadId(); });
  }
  ~Worker() {
    {
      // The flag changes under the mutex so that loop() cannot test it, find it false and then
      // miss the notification before it starts waiting.
      std::lock_guard<std::mutex> guard(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    // A std::thread that is still joinable when destroyed ends the process, so the join must come
    // before the members go.
    m_thread.join();
  }

  OdUInt32 id() const { return m_id; }

  void run(std::function<void()> task) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty m_task means the worker is idle, so the task given here must not be empty.
    m_task = std::move(task);
    m_wake.notify_all();
    // Waiting gives up the mutex, which lets loop() take the task. The wait ends when loop() has
    // cleared m_task, which it does only after the task has returned, so results the task wrote
    // are visible to the caller.
    m_wake.wait(lock, [this] { return !m_task; });
  }

private:
  void loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      // Both sides wait on the one condition variable, and the predicates sort out whose turn it
      // is after a wake-up.
      m_wake.wait(lock, [this] { return m_stop || m_task; });
      if (m_stop)
        return;
      // The task runs with the mutex held, so it must not call run() on its own worker. An
      // exception leaving it would end the process, as nothing on this thread catches it.
      m_task();
      m_task = nullptr;
      m_wake.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::function<void()> m_task;
  bool m_stop = false;
  OdUInt32 m_id = 0;
  // Declared last because members are initialised in declaration order: the thread enters loop()
  // at once and uses the mutex, the condition variable and the flags above.
  std::thread m_thread;
};

std::vector<std::size_t> blockSizes(const MtEnhAllocator& allocator, OdUInt32 index) {
  std::vector<std::size_t> sizes;
  for (const auto& chunk : allocator.chunks(index))
    sizes.push_back(chunk.blockSize);
  return sizes;
}

// The distance between two successive blocks shows the rounded size of the first. A request of 9
// takes 16 bytes, so the second block starts 16 bytes on and the chunk has used 16 + 8 = 24. A
// request of 0 still takes 8.
TEST(Allocator, ChunkAllocatorCarvesRoundedBlocksEndToEnd) {
  struct Row {
    std::size_t size;
    std::size_t rounded;
  };
  const Row rows[] = {{0, 8}, {1, 8}, {8, 8}, {9, 16}, {24, 24}, {100, 104}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    MtAllocator allocator;
    void* first = allocator.alloc(row.size);
    void* second = allocator.alloc(8);
    EXPECT_EQ(bytes(second) - bytes(first), static_cast<std::ptrdiff_t>(row.rounded));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 8, 0u);
    EXPECT_EQ(allocator.chunks(0),
              (std::vector<MtAllocator::ChunkInfo>{{kChunkSize, row.rounded + 8, 2, 0}}));
    allocator.release(first);
    allocator.release(second);
  }
}

TEST(Allocator, ChunkAllocatorCarvesOnlyTheHeadChunk) {
  MtAllocator allocator;
  void* small = allocator.alloc(100);
  // Larger than a chunk: a dedicated chunk at the head, so the next request starts a new chunk
  // although the first one has room.
  void* large = allocator.alloc(kChunkSize + 1);
  // 102401 rounds up to 102408, which becomes the capacity of the dedicated chunk and fills it
  // completely.
  EXPECT_EQ(allocator.chunks(0),
            (std::vector<MtAllocator::ChunkInfo>{{kChunkSize + 8, kChunkSize + 8, 1, 0},
                                                 {kChunkSize, 104, 1, 0}}));
  void* next = allocator.alloc(8);
  EXPECT_EQ(allocator.chunks(0).size(), 3u);

  // A chunk goes when its last block comes back.
  allocator.release(large);
  EXPECT_EQ(allocator.chunks(0),
            (std::vector<MtAllocator::ChunkInfo>{{kChunkSize, 8, 1, 0}, {kChunkSize, 104, 1, 0}}));
  allocator.release(small);
  allocator.release(next);
  EXPECT_TRUE(allocator.chunks(0).empty());
}

// 60000 + 50000 = 110000 exceeds 102400, so the second request opens a new chunk, which becomes
// the head. 50000 + 40000 = 90000 still fits there.
TEST(Allocator, ChunkAllocatorStartsANewChunkWhenTheHeadIsFull) {
  MtAllocator allocator;
  void* first = allocator.alloc(60000);
  void* second = allocator.alloc(50000);
  void* third = allocator.alloc(40000);
  // The 40000 bytes fit behind the second block; the older chunk's room is not reused.
  EXPECT_EQ(bytes(third) - bytes(second), 50000);
  EXPECT_EQ(allocator.chunks(0), (std::vector<MtAllocator::ChunkInfo>{{kChunkSize, 90000, 2, 0},
                                                                      {kChunkSize, 60000, 1, 0}}));
  allocator.release(second);
  // A release raises only the returned count. The used bytes stay at 90000, because carved space
  // is not handed out again while the chunk lives.
  EXPECT_EQ(allocator.chunks(0).front(), (MtAllocator::ChunkInfo{kChunkSize, 90000, 2, 1}));
  allocator.release(first);
  EXPECT_EQ(allocator.chunks(0), (std::vector<MtAllocator::ChunkInfo>{{kChunkSize, 90000, 2, 1}}));
  allocator.release(third);
  EXPECT_TRUE(allocator.chunks(0).empty());
}

// One foreign pointer is a stack address and the other comes from the opposite pool kind. The
// unchanged counters show that neither was taken for an own block.
TEST(Allocator, ReleaseIgnoresNullAndForeignPointers) {
  MtAllocator chunkPool;
  MtEnhAllocator blockPool;
  void* chunkBlock = chunkPool.alloc(16);
  void* poolBlock = blockPool.alloc(16);
  int local = 0;
  for (IAllocator* allocator :
       {static_cast<IAllocator*>(&chunkPool), static_cast<IAllocator*>(&blockPool)}) {
    allocator->release(nullptr);
    allocator->release(&local);
  }
  chunkPool.release(poolBlock);
  blockPool.release(chunkBlock);
  EXPECT_EQ(chunkPool.chunks(0), (std::vector<MtAllocator::ChunkInfo>{{kChunkSize, 16, 1, 0}}));
  EXPECT_EQ(blockPool.chunks(0), (std::vector<MtEnhAllocator::ChunkInfo>{{16, 6400, 6399}}));
  chunkPool.release(chunkBlock);
  blockPool.release(poolBlock);
}

// The block count is the whole-number quotient of chunk size and block size: 102400 / 24 gives
// 4266 blocks and leaves 16 bytes over. Requests above the chunk size get a chunk of exactly one
// rounded block.
TEST(Allocator, EnhChunksHoldWholeBlocksOfOneSize) {
  struct Row {
    std::size_t size;
    std::size_t blockSize;
    std::size_t blockCount;
  };
  const Row rows[] = {
      {24, 24, 4266},
      {1, 8, 12800},
      {7, 8, 12800},
      {51200, 51200, 2},
      {100000, 100000, 1},
      {kChunkSize, kChunkSize, 1},
      {kChunkSize + 1, kChunkSize + 8, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    MtEnhAllocator allocator;
    void* block = allocator.alloc(row.size);
    EXPECT_EQ(allocator.chunks(0), (std::vector<MtEnhAllocator::ChunkInfo>{
                                       {row.blockSize, row.blockCount, row.blockCount - 1}}));
    allocator.release(block);
    EXPECT_TRUE(allocator.chunks(0).empty());
  }
}

// The free list works as a stack. After second and then first are released, first comes out before
// second, and only then does the untouched block behind third follow.
TEST(Allocator, EnhReusesTheLastReleasedBlockFirst) {
  MtEnhAllocator allocator;
  void* first = allocator.alloc(24);
  void* second = allocator.alloc(24);
  void* third = allocator.alloc(24);
  // Fresh blocks come in address order.
  EXPECT_EQ(bytes(second) - bytes(first), 24);
  EXPECT_EQ(bytes(third) - bytes(second), 24);
  allocator.release(second);
  allocator.release(first);
  // Only third is still out, hence one less than the full 4266.
  EXPECT_EQ(allocator.chunks(0).front().freeBlocks, 4266u - 1);
  EXPECT_EQ(allocator.alloc(24), first);
  EXPECT_EQ(allocator.alloc(24), second);
  EXPECT_EQ(allocator.alloc(24), bytes(third) + 24);
}

TEST(Allocator, EnhKeepsChunksSortedAndPutsAFreshChunkBeforeFullOnes) {
  MtEnhAllocator allocator;
  std::vector<void*> blocks;
  for (std::size_t size : {32, 8, 16})
    blocks.push_back(allocator.alloc(size));
  EXPECT_EQ(blockSizes(allocator, 0), (std::vector<std::size_t>{8, 16, 32}));

  // Starts at 1 because blocks[1] already took one block of this size. Together they make 12800 =
  // 102400 / 8 and fill the chunk, so the next request needs another.
  for (int i = 1; i < 12800; ++i)
    blocks.push_back(allocator.alloc(8));
  void* overflow = allocator.alloc(8);
  EXPECT_EQ(allocator.chunks(0),
            (std::vector<MtEnhAllocator::ChunkInfo>{
                {8, 12800, 12799}, {8, 12800, 0}, {16, 6400, 6399}, {32, 3200, 3199}}));
  // A request larger than a chunk gets a chunk of its own behind the others.
  void* large = allocator.alloc(200000);
  EXPECT_EQ(blockSizes(allocator, 0), (std::vector<std::size_t>{8, 8, 16, 32, 200000}));

  // Room in the full chunk is used again once the fresh one is gone.
  allocator.release(overflow);
  // Releasing overflow emptied the fresh chunk and removed it, so this block is now the only free
  // one of its size and must be the one returned next. It keeps its place in blocks and is
  // released once at the end.
  allocator.release(blocks[1]);
  EXPECT_EQ(allocator.alloc(8), blocks[1]);
  blocks.push_back(large);
  for (void* block : blocks)
    allocator.release(block);
  EXPECT_TRUE(allocator.chunks(0).empty());
}

TEST(Allocator, OversizedRequestsThrowOutOfMemory) {
  MtAllocator chunkPool;
  MtEnhAllocator blockPool;
  // Rounding up to a multiple of 8 would wrap for both sizes. SIZE_MAX - 6 is the smallest such
  // size: adding 7 to it already gives 0.
  std::vector<std::size_t> sizes = {SIZE_MAX, SIZE_MAX - 6};
#if !defined(ALLOCATOR_TEST_ASAN) && !defined(__SANITIZE_THREAD__)
  // The heap refuses the chunk (a sanitizer's heap would abort instead).
  sizes.push_back(std::size_t(1) << 62);
#endif
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    for (IAllocator* allocator :
         {static_cast<IAllocator*>(&chunkPool), static_cast<IAllocator*>(&blockPool)}) {
      try {
        allocator->alloc(size);
        ADD_FAILURE() << "no error";
      } catch (const OdError& error) {
        EXPECT_EQ(error.code(), eOutOfMemory);
      }
    }
  }
  // A refused request must not leave an empty or half-built chunk in the list.
  EXPECT_TRUE(chunkPool.chunks(0).empty());
  EXPECT_TRUE(blockPool.chunks(0).empty());
}

TEST(Allocator, SingleThreadedRequestsGoToSubAllocatorZero) {
  MtEnhAllocator allocator;
  // The unused id comes first so that this thread is bound to sub-allocator 1. A request landing
  // in sub-allocator 0 therefore cannot be explained by the binding.
  const OdUInt32 ids[] = {4711, GetCurrentThreadId()};
  allocator.bindThreads(2, ids);
  ASSERT_EQ(allocator.subAllocatorCount(), 2u);
  EXPECT_EQ(allocator.subAllocatorThreadId(0), 4711u);
  EXPECT_EQ(allocator.subAllocatorThreadId(1), GetCurrentThreadId());
  void* block = allocator.alloc(16);
  EXPECT_EQ(allocator.chunks(0).size(), 1u);
  EXPECT_TRUE(allocator.chunks(1).empty());
  {
    // With the count above 1 the binding takes effect, and the same thread now allocates from
    // sub-allocator 1.
    ThreadCount several(2);
    void* bound = allocator.alloc(16);
    EXPECT_EQ(allocator.chunks(1).size(), 1u);
    // Released through the bound sub-allocator first, then the others.
    allocator.release(block);
    allocator.release(bound);
  }
  EXPECT_TRUE(allocator.chunks(0).empty());
  EXPECT_TRUE(allocator.chunks(1).empty());
  allocator.unbindThreads(2, ids);
}

TEST(Allocator, BindingHandsOutUnboundSubAllocatorsAndSkipsRepeatedIds) {
  MtAllocator allocator;
  // The zero and the second 11 are passed over, so four entries make only two sub-allocators.
  const OdUInt32 first[] = {11, 0, 22, 11};
  allocator.bindThreads(4, first);
  ASSERT_EQ(allocator.subAllocatorCount(), 2u);
  EXPECT_EQ(allocator.subAllocatorThreadId(0), 11u);
  EXPECT_EQ(allocator.subAllocatorThreadId(1), 22u);

  // Unbinding an unknown id does nothing; a freed sub-allocator is reused by the next binding.
  const OdUInt32 gone[] = {11, 99};
  allocator.unbindThreads(2, gone);
  const OdUInt32 again[] = {33};
  // Sub-allocator 0 is free again and takes 33. Sub-allocator 1 is still bound to 22, so the fold
  // after the binding leaves it alone and the count stays at 2.
  allocator.bindThreads(1, again);
  EXPECT_EQ(allocator.subAllocatorCount(), 2u);
  EXPECT_EQ(allocator.subAllocatorThreadId(0), 33u);
  EXPECT_EQ(allocator.subAllocatorThreadId(1), 22u);
  EXPECT_THROW(allocator.subAllocatorThreadId(2), OdError_InvalidIndex);

  try {
    allocator.bindThreads(1, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

// This thread and two workers, with the global thread count raised: each allocates from a
// sub-allocator of its own once bound.
struct ThreeThreads {
  Worker a;
  Worker b;
  // Relies on a and b being declared above: their constructors have already obtained the ids read
  // here. The order also fixes which sub-allocator each thread gets, 0 for this one, then 1 and 2.
  OdUInt32 ids[3] = {GetCurrentThreadId(), a.id(), b.id()};
  ThreadCount several{2};
};

// After unbinding, a binding of one id folds the other two sub-allocators into the first.
TEST(Allocator, EnhFoldsSurplusChunksIntoSortedList) {
  ThreeThreads threads;
  const OdUInt32* ids = threads.ids;
  MtEnhAllocator allocator;
  allocator.bindThreads(3, ids);
  ASSERT_EQ(allocator.subAllocatorCount(), 3u);
  void* mine = allocator.alloc(8);
  void* fromA = nullptr;
  void* fromB = nullptr;
  threads.a.run([&] { fromA = allocator.alloc(16); });
  threads.b.run([&] { fromB = allocator.alloc(32); });
  EXPECT_EQ(blockSizes(allocator, 0), std::vector<std::size_t>{8});
  EXPECT_EQ(blockSizes(allocator, 1), std::vector<std::size_t>{16});
  EXPECT_EQ(blockSizes(allocator, 2), std::vector<std::size_t>{32});

  // Unbinding leaves the chunks where they are. The binding that follows stops at sub-allocator 0,
  // so 1 and 2 are unbound surplus behind it and are folded in.
  allocator.unbindThreads(3, ids);
  allocator.bindThreads(1, ids);
  ASSERT_EQ(allocator.subAllocatorCount(), 1u);
  EXPECT_EQ(blockSizes(allocator, 0), (std::vector<std::size_t>{8, 16, 32}));

  // This worker is no longer bound, so its release has to find the block in sub-allocator 0, where
  // the fold moved the chunk. That was the chunk's only block, so the chunk goes.
  threads.a.run([&] { allocator.release(fromA); });
  EXPECT_EQ(blockSizes(allocator, 0), (std::vector<std::size_t>{8, 32}));
  allocator.release(fromB);
  allocator.release(mine);
  EXPECT_TRUE(allocator.chunks(0).empty());
  allocator.unbindThreads(1, ids);
}

// The free bytes are 101400, 52400 and 42400 for the blocks of 1000, 50000 and 60000, so the fold
// must move the chunk of sub-allocator 0 from first place to last.
TEST(Allocator, ChunkFoldOrdersChunksByFreeBytes) {
  ThreeThreads threads;
  const OdUInt32* ids = threads.ids;
  MtAllocator allocator;
  allocator.bindThreads(3, ids);
  void* mine = allocator.alloc(60000);
  void* fromA = nullptr;
  void* fromB = nullptr;
  threads.a.run([&] { fromA = allocator.alloc(1000); });
  threads.b.run([&] { fromB = allocator.alloc(50000); });

  allocator.unbindThreads(3, ids);
  allocator.bindThreads(1, ids);
  ASSERT_EQ(allocator.subAllocatorCount(), 1u);
  EXPECT_EQ(allocator.chunks(0),
            (std::vector<MtAllocator::ChunkInfo>{
                {kChunkSize, 1000, 1, 0}, {kChunkSize, 50000, 1, 0}, {kChunkSize, 60000, 1, 0}}));
  // The chunk with the most room now serves.
  void* next = allocator.alloc(8);
  // 1000 is already a multiple of 8, so no padding lies between the two blocks.
  EXPECT_EQ(next, bytes(fromA) + 1000);

  for (void* block : {mine, fromA, fromB, next})
    allocator.release(block);
  EXPECT_TRUE(allocator.chunks(0).empty());
  allocator.unbindThreads(1, ids);
}

// The pools are never passed to the binding calls; constructing them is enough to be reached. An
// id of 0 afterwards means unbound.
TEST(Allocator, GlobalBindingReachesEveryPool) {
  MtAllocator chunkPool;
  MtEnhAllocator blockPool;
  const OdUInt32 ids[] = {5150};
  odrxAllocatorsBindThreads(1, ids);
  EXPECT_EQ(chunkPool.subAllocatorThreadId(0), 5150u);
  EXPECT_EQ(blockPool.subAllocatorThreadId(0), 5150u);
  odrxAllocatorsUnbindThreads(1, ids);
  EXPECT_EQ(chunkPool.subAllocatorThreadId(0), 0u);
  EXPECT_EQ(blockPool.subAllocatorThreadId(0), 0u);
}

TEST(Allocator, SetMakesTheKindsOfTheMask) {
  // Bits 0 and 2 are set, so the outer two elements are of the free-list kind and the middle one
  // carves.
  MtAllocatorSet set(3, 0b101);
  ASSERT_EQ(set.count(), 3u);
  EXPECT_NE(dynamic_cast<MtEnhAllocator*>(set[0]), nullptr);
  EXPECT_NE(dynamic_cast<MtAllocator*>(set[1]), nullptr);
  EXPECT_NE(dynamic_cast<MtEnhAllocator*>(set[2]), nullptr);
  EXPECT_THROW((void)set[3], OdError_InvalidIndex);

  void* block = set[1]->alloc(40);
  set[1]->release(block);
  // 2^29 pointers are 2^32 bytes: beyond the 32-bit array size.
  EXPECT_THROW(MtAllocatorSet(OdUInt32(1) << 29, 0), std::bad_alloc);
}

// Two threads drive the engine at once while this one binds and unbinds the ids of another run's
// threads, with the global thread count at 1 (neither run's threads started) and at 2 (one driver
// bound). No block is handed to both drivers, and every chunk comes back.
TEST(Allocator, TwoDriversAndABindingMeanwhileShareThePools) {
  // Only bit 0 is set, which fixes the types that the casts below expect. A mismatch would throw
  // std::bad_cast.
  MtAllocatorSet set(2, 0b01);
  const auto allChunksBack = [&] {
    auto& blockPool = dynamic_cast<MtEnhAllocator&>(*set[0]);
    auto& chunkPool = dynamic_cast<MtAllocator&>(*set[1]);
    for (OdUInt32 i = 0; i < blockPool.subAllocatorCount(); ++i)
      if (!blockPool.chunks(i).empty())
        return false;
    for (OdUInt32 i = 0; i < chunkPool.subAllocatorCount(); ++i)
      if (!chunkPool.chunks(i).empty())
        return false;
    return true;
  };
  // At 1 both drivers share sub-allocator 0. At 2 one driver has a sub-allocator of its own while
  // the other, being unbound, still uses the shared one.
  for (OdInt32 count : {1, 2}) {
    SCOPED_TRACE(count);
    ThreadCount threads(count);
    std::atomic<int> started{0};
    std::atomic<bool> done{false};
    std::atomic<int> clobbered{0};
    const auto drive = [&](OdUInt32 tag) {
      started.fetch_add(1);
      // Holds each driver until both drivers and the binder have started, so that their work
      // overlaps.
      while (started.load() < 3)
        std::this_thread::yield();
      constexpr int kLive = 32;
      OdUInt32* live[kLive] = {};
      for (int round = 0; round < 1000; ++round) {
        for (int i = 0; i < kLive; ++i) {
          // The index picks the pool by i % 2 and a size of 8, 16 or 24 by i % 3, so each pool
          // serves all three sizes.
          live[i] = static_cast<OdUInt32*>(set[i % 2]->alloc(8 + 8 * (i % 3)));
          *live[i] = tag;
        }
        for (int i = 0; i < kLive; ++i) {
          // Had a block been given to both drivers, the later tag would have overwritten the
          // earlier one. The check comes before the release because the content is no longer the
          // driver's afterwards.
          if (*live[i] != tag)
            ++clobbered;
          set[i % 2]->release(live[i]);
        }
      }
    };
    Worker bound;
    const OdUInt32 boundId[] = {bound.id()};
    if (count > 1)
      odrxAllocatorsBindThreads(1, boundId);
    std::thread second([&] { drive(2); });
    std::thread binder([&] {
      // Binding three ids makes the sub-allocator array grow, and binding one afterwards folds the
      // surplus away, so the array grows and shrinks under the drivers.
      const OdUInt32 others[] = {4711, 4712, 4713};
      started.fetch_add(1);
      while (!done.load()) {
        odrxAllocatorsBindThreads(3, others);
        odrxAllocatorsUnbindThreads(3, others);
        odrxAllocatorsBindThreads(1, others);
        odrxAllocatorsUnbindThreads(1, others);
      }
    });
    // Must follow the start of the other two threads: run() returns only when the drive is over,
    // and the drive waits for all three to check in.
    bound.run([&] { drive(1); });
    second.join();
    // Set only after both drivers have finished, so the binding changes go on for as long as they
    // allocate. The join that follows makes the chunk check below run with no other thread in the
    // pools.
    done = true;
    binder.join();
    if (count > 1)
      odrxAllocatorsUnbindThreads(1, boundId);
    EXPECT_EQ(clobbered.load(), 0);
    EXPECT_TRUE(allChunksBack());
  }
}

#ifdef ALLOCATOR_TEST_ASAN

TEST(Allocator, ReleasedBlocksArePoisoned) {
  MtAllocator chunkPool;
  MtEnhAllocator blockPool;
  for (IAllocator* allocator :
       {static_cast<IAllocator*>(&chunkPool), static_cast<IAllocator*>(&blockPool)}) {
    void* first = allocator->alloc(24);
    // The second block keeps the chunk alive. Without it, releasing the first would free the whole
    // chunk, and the test would no longer look at memory held by the pool.
    void* second = allocator->alloc(24);
    EXPECT_EQ(__asan_region_is_poisoned(first, 24), nullptr);
    allocator->release(first);
    for (std::size_t offset : {0, 8, 23})
      EXPECT_TRUE(__asan_address_is_poisoned(bytes(first) + offset)) << offset;
    EXPECT_EQ(__asan_region_is_poisoned(second, 24), nullptr);
    // Space not handed out yet is poisoned as well.
    EXPECT_TRUE(__asan_address_is_poisoned(bytes(second) + 24));
    allocator->release(second);
  }
}

TEST(Allocator, UseAfterReleaseIsReported) {
  // In this style each death check runs the test again in a fresh process instead of carrying on
  // from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MtAllocator chunkPool;
  MtEnhAllocator blockPool;
  for (IAllocator* allocator :
       {static_cast<IAllocator*>(&chunkPool), static_cast<IAllocator*>(&blockPool)}) {
    // volatile obliges the compiler to perform the write in the death check, though nothing reads
    // the value.
    auto* block = static_cast<volatile int*>(allocator->alloc(16));
    void* keep = allocator->alloc(16);
    allocator->release(const_cast<int*>(block));
    EXPECT_DEATH(*block = 1, "use-after-poison");
    // A second release of the same block must be reported too. Both checks happen in a child
    // process, so this process's pool is unchanged and can still release keep.
    EXPECT_DEATH(allocator->release(const_cast<int*>(block)), "use-after-poison");
    allocator->release(keep);
  }
}

#endif

} // namespace
