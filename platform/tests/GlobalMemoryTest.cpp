/*
 * Checks global memory blocks through their life: allocation, locking, resizing and freeing. The
 * cases turn on the difference between fixed blocks, whose handle is the address of the memory,
 * and movable ones, whose address has to be fetched by locking. Many calls reuse a freed or
 * foreign handle on purpose, so the functions must recognise their own blocks without reading
 * through the value. GetLastError is read right after the call it belongs to, because FALSE from
 * GlobalUnlock has more than one meaning.
 */
#include "platform/win32/memory/WinMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(GlobalMemory, FixedBlocksArePointersToTheirMemory) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, 16);
  ASSERT_NE(block, nullptr);
  // Written at once through the handle itself, as callers of fixed blocks do.
  std::memcpy(reinterpret_cast<void*>(block), "proxy.example:80", 16);
  EXPECT_EQ(GlobalLock(block), reinterpret_cast<void*>(block));
  // A fixed block keeps no lock count, so unlocking answers FALSE with no error set.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GlobalSize(block), 16u);
  EXPECT_EQ(GlobalFree(block), nullptr);
  // Freed: known as no block, never touched.
  EXPECT_EQ(GlobalFree(block), block);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  HGLOBAL zeroed = GlobalAlloc(GPTR, 64);
  const std::vector<BYTE> zeros(64, 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(zeroed), zeros.data(), 64), 0);
  EXPECT_EQ(GlobalFree(zeroed), nullptr);
}

TEST(GlobalMemory, MovableBlocksCountLocksAndFreeOnce) {
  HGLOBAL block = GlobalAlloc(GHND, 32);
  ASSERT_NE(block, nullptr);
  auto* memory = static_cast<BYTE*>(GlobalLock(block));
  ASSERT_NE(memory, nullptr);
  EXPECT_NE(static_cast<void*>(memory), reinterpret_cast<void*>(block));
  EXPECT_EQ(memory[31], 0);
  // A second lock gives the same address and raises the count to 2. The first unlock answers TRUE
  // because a lock remains, the second FALSE without an error as the count reaches 0, and the
  // third FALSE with ERROR_NOT_LOCKED.
  EXPECT_EQ(GlobalLock(block), memory);
  EXPECT_TRUE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  EXPECT_EQ(GlobalSize(block), 32u);

  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  // Values that were never blocks.
  int local = 0;
  for (const HGLOBAL foreign : {reinterpret_cast<HGLOBAL>(&local), HGLOBAL(nullptr),
                                reinterpret_cast<HGLOBAL>(std::uintptr_t{4})}) {
    EXPECT_EQ(GlobalFree(foreign), foreign);
    EXPECT_EQ(GlobalLock(foreign), nullptr);
  }

  // A movable block of no bytes has no memory until it is given some.
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  EXPECT_EQ(GlobalLock(empty), nullptr);
  ASSERT_EQ(GlobalReAlloc(empty, 8, GMEM_ZEROINIT), empty);
  EXPECT_NE(GlobalLock(empty), nullptr);
  // The block is still locked from the line above, and freeing it succeeds all the same.
  EXPECT_EQ(GlobalFree(empty), nullptr);
}

TEST(GlobalMemory, ReallocatingKeepsTheContents) {
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
  std::memcpy(reinterpret_cast<void*>(fixed), "abcd", 4);
  // A fixed block that moves gets a new handle, so the answer has to replace the old value.
  fixed = GlobalReAlloc(fixed, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(fixed, nullptr);
  const auto* bytes = reinterpret_cast<const char*>(fixed);
  EXPECT_EQ(std::string(bytes, 4), "abcd");
  EXPECT_EQ(bytes[4095], 0);
  EXPECT_EQ(GlobalSize(fixed), 4096u);
  EXPECT_EQ(GlobalFree(fixed), nullptr);

  HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(movable), "wxyz", 4);
  // Locked, it keeps its place: it may shrink but not grow.
  EXPECT_EQ(GlobalReAlloc(movable, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GlobalReAlloc(movable, 2, 0), movable);
  EXPECT_EQ(GlobalSize(movable), 2u);
  GlobalUnlock(movable);
  ASSERT_EQ(GlobalReAlloc(movable, 1 << 20, GMEM_ZEROINIT), movable);
  // The handle stays the same while the memory may move, so the address must be fetched again by a
  // new lock.
  const auto* grown = static_cast<const char*>(GlobalLock(movable));
  // Shrinking to 2 bytes cut off "yz"; after growing, the third byte is a zero and not the old
  // "y".
  EXPECT_EQ(std::string(grown, 3), std::string("wx\0", 3));
  GlobalUnlock(movable);
  EXPECT_EQ(GlobalFree(movable), nullptr);
}

TEST(GlobalMemory, BlocksMoveBetweenThreads) {
  std::vector<HGLOBAL> blocks;
  std::thread maker([&] {
    for (int i = 0; i < 50; ++i) {
      blocks.push_back(GlobalAlloc(GMEM_FIXED, 8));
      blocks.push_back(GlobalAlloc(GHND, 8));
    }
  });
  // The join comes before the vector is read, so the two threads never use it at once. The blocks
  // belong to the process and outlive the thread that made them.
  maker.join();
  for (const HGLOBAL block : blocks) {
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 8u);
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
}

} // namespace
