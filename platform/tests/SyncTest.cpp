/*
 * Checks that a critical section lets its owner in again while keeping a second thread out, and
 * that the interlocked calls wrap at the 32-bit limits.
 */
#include "platform/win32/sync/WinSync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

TEST(WinSync, CriticalSectionIsReentrant) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  bool otherEntered = true;
  // The attempt needs a thread of its own, since the owner's would succeed. Joining at once makes
  // the result readable here.
  std::thread([&] { otherEntered = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(otherEntered);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::thread([&] {
    otherEntered = TryEnterCriticalSection(&section);
    if (otherEntered)
      LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(otherEntered);
  DeleteCriticalSection(&section);
}

TEST(WinSync, InterlockedOperationsReturnWindowsValues) {
  LONG value = INT32_MAX;
  EXPECT_EQ(InterlockedIncrement(&value), INT32_MIN);
  EXPECT_EQ(InterlockedDecrement(&value), INT32_MAX);
  EXPECT_EQ(InterlockedExchange(&value, 5), INT32_MAX);
  // Increment and decrement return the new value, the exchanges the old one: 5 here, leaving 8.
  EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 5);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 8);
  EXPECT_EQ(value, 8);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 8);
  EXPECT_EQ(value, 1);
}

} // namespace
