#include "graphics/vectorise/memory/OdGiChunkAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHUNK_TEST_ASAN 1
#endif
#endif
#if !defined(CHUNK_TEST_ASAN) && defined(__SANITIZE_ADDRESS__)
#define CHUNK_TEST_ASAN 1
#endif
#ifdef CHUNK_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr OdUInt32 kChunk = 102400;

std::uintptr_t address(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block);
}

// Built with LUMDEX_GI_CHUNKS_ON_HEAP the allocator keeps no chunks.
bool chunksOnHeap() {
  CAllocator probe(kChunk);
  void* block = probe.alloc(16);
  const bool onHeap = probe.chunks().empty();
  probe.release(block);
  return onHeap;
}

TEST(GiChunkAllocator, BlocksAreCutFromTheLastChunkOnly) {
  if (chunksOnHeap())
    GTEST_SKIP() << "chunk allocators on the heap";
  CAllocator allocator(kChunk);
  // Requests are rounded to 8 bytes and laid back to back.
  void* first = allocator.alloc(24);
  void* second = allocator.alloc(5);
  EXPECT_EQ(address(first) % 8, 0u);
  EXPECT_EQ(address(second), address(first) + 24);
  // Larger than a chunk: a dedicated chunk of exactly the rounded size; the next small request
  // opens a standard chunk.
  void* large = allocator.alloc(kChunk + 1);
  void* small = allocator.alloc(100);
  std::vector<CAllocator::CChunk> chunks = allocator.chunks();
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[1].capacity, kChunk + 8);
  EXPECT_EQ(chunks[1].used, kChunk + 8);
  EXPECT_EQ(address(chunks[1].buffer), address(large));
  EXPECT_EQ(chunks[2].capacity, kChunk);
  EXPECT_EQ(address(chunks[2].buffer), address(small));
  EXPECT_EQ(chunks[0].used, 32u);
  EXPECT_EQ(chunks[0].allocated, 2u);

  // A request that does not fit the last chunk opens a new one though the first has room.
  allocator.alloc(kChunk - 112);
  void* misfit = allocator.alloc(64);
  chunks = allocator.chunks();
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(address(chunks[3].buffer), address(misfit));
  EXPECT_EQ(chunks[0].used, 32u);
}

TEST(GiChunkAllocator, AChunkGoesWhenEveryBlockOfItWasReleased) {
  if (chunksOnHeap())
    GTEST_SKIP() << "chunk allocators on the heap";
  CAllocator allocator(kChunk);
  std::vector<void*> blocks;
  // Three chunks of 10 blocks of 10000 bytes each (10 fit in 102400).
  for (int i = 0; i < 30; ++i)
    blocks.push_back(allocator.alloc(10000));
  ASSERT_EQ(allocator.chunks().size(), 3u);
  // A block counted as three allocations needs three releases.
  void* counted = allocator.alloc(3000, 3);
  ASSERT_EQ(allocator.chunks().size(), 4u);

  // Unknown and null blocks change nothing.
  int outside = 0;
  allocator.release(&outside);
  allocator.release(nullptr);
  EXPECT_EQ(allocator.chunks()[0].released, 0u);

  // Releases in an order that makes the allocator use its remembered chunk, that chunk's
  // successor and the full scan.
  const int order[] = {12, 13, 25, 0, 14, 15, 16, 17, 18, 19, 10, 11,
                       1,  2,  3,  4, 5,  6,  7,  8,  9,  20, 21, 22};
  for (int index : order)
    allocator.release(blocks[index]);
  std::vector<CAllocator::CChunk> chunks = allocator.chunks();
  ASSERT_EQ(chunks.size(), 2u) << "the first two chunks are freed";
  EXPECT_EQ(chunks[0].allocated, 10u);
  EXPECT_EQ(chunks[0].released, 4u);
  for (int index : {23, 24, 26, 27, 28, 29})
    allocator.release(blocks[index]);
  EXPECT_EQ(allocator.chunks().size(), 1u);
  allocator.release(counted, 2);
  EXPECT_EQ(allocator.chunks().size(), 1u);
  allocator.release(counted);
  EXPECT_TRUE(allocator.chunks().empty());
  // The last chunk went too: the next block opens a new one.
  allocator.alloc(16);
  EXPECT_EQ(allocator.chunks().size(), 1u);
}

TEST(GiChunkAllocator, TheTableSharesAllocatorsByIndexWhileTheyAreReferenced) {
  ASSERT_EQ(odgiLiveChunkAllocators(), 0u);
  OdGiChunkAllocator* five = odgiReferenceChunkAllocator(5, true);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(odgiChunkAllocatorTableLength(), 6u);
  EXPECT_EQ(odgiLiveChunkAllocators(), 1u);
  OdGiChunkAllocator* one = odgiReferenceChunkAllocator(1, true);
  EXPECT_EQ(odgiReferenceChunkAllocator(1, true), one);
  EXPECT_NE(one, five);
  EXPECT_EQ(odgiLiveChunkAllocators(), 2u);
  EXPECT_EQ(static_cast<CAllocator*>(one)->chunkSize(), kChunk);

  EXPECT_EQ(odgiReferenceChunkAllocator(1, false), nullptr);
  EXPECT_EQ(odgiLiveChunkAllocators(), 2u);
  odgiReferenceChunkAllocator(1, false);
  EXPECT_EQ(odgiLiveChunkAllocators(), 1u);
  EXPECT_EQ(odgiChunkAllocatorTableLength(), 6u);
  // A release of an empty index does nothing.
  odgiReferenceChunkAllocator(3, false);
  odgiReferenceChunkAllocator(40, false);
  EXPECT_EQ(odgiLiveChunkAllocators(), 1u);
  odgiReferenceChunkAllocator(5, false);
  EXPECT_EQ(odgiLiveChunkAllocators(), 0u);
  EXPECT_EQ(odgiChunkAllocatorTableLength(), 0u);

  // A later acquire builds table and allocator again.
  ASSERT_NE(odgiReferenceChunkAllocator(0, true), nullptr);
  EXPECT_EQ(odgiChunkAllocatorTableLength(), 1u);
  odgiReferenceChunkAllocator(0, false);
  EXPECT_EQ(odgiChunkAllocatorTableLength(), 0u);
}

#ifdef CHUNK_TEST_ASAN
TEST(GiChunkAllocator, ReleasedBlocksAndFreeTailsArePoisoned) {
  if (chunksOnHeap())
    GTEST_SKIP() << "chunk allocators on the heap";
  CAllocator allocator(kChunk);
  auto* first = static_cast<char*>(allocator.alloc(36));
  auto* second = static_cast<char*>(allocator.alloc(36));
  EXPECT_EQ(second, first + 40);
  EXPECT_FALSE(__asan_region_is_poisoned(first, 36));
  // The rounding padding and the free tail are out of bounds.
  EXPECT_TRUE(__asan_address_is_poisoned(first + 36));
  EXPECT_TRUE(__asan_address_is_poisoned(second + 40));
  EXPECT_TRUE(__asan_address_is_poisoned(second + 5000));
  allocator.release(first);
  EXPECT_TRUE(__asan_address_is_poisoned(first));
  EXPECT_TRUE(__asan_address_is_poisoned(first + 35));
  EXPECT_FALSE(__asan_region_is_poisoned(second, 36));
  allocator.release(second);
}
#endif

// Two threads allocate and release through one allocator of the table.
TEST(GiChunkAllocator, ThreadsShareAnAllocator) {
  OdGiChunkAllocator* allocator = odgiReferenceChunkAllocator(1, true);
  auto work = [allocator] {
    std::vector<void*> blocks;
    for (int round = 0; round < 20; ++round) {
      for (int i = 0; i < 200; ++i) {
        auto* block = static_cast<int*>(allocator->alloc(sizeof(int) * 50));
        block[0] = i;
        blocks.push_back(block);
      }
      for (void* block : blocks)
        allocator->release(block);
      blocks.clear();
    }
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  if (!chunksOnHeap()) {
    EXPECT_TRUE(static_cast<CAllocator*>(allocator)->chunks().empty());
  }
  odgiReferenceChunkAllocator(1, false);
  EXPECT_EQ(odgiLiveChunkAllocators(), 0u);
}

} // namespace
