/*
 * Checks that locking follows the global thread count and that locks exclude and reenter as
 * expected. With a count of 1 an OdMutexAux does not lock; with more it does. The count is shared
 * by the whole process, so tests change it through a scoped helper that puts the old value back.
 */
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxGlobalState.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Raises the global thread count for one test.
class ThreadCount {
public:
  // The exchange stores the new count and returns the old one in a single step.
  explicit ThreadCount(OdInt32 count) : m_previous(odThreadsCounter().exchange(count)) {}
  ~ThreadCount() { odThreadsCounter() = m_previous; }

private:
  OdInt32 m_previous;
};

TEST(Mutex, TheGlobalStateHoldsTheOneThreadCountAndNoHookAtStart) {
  OdRxGlobalState& state = odrxGetGlobalState();
  EXPECT_EQ(&state.threadsCounter, &odThreadsCounter());
  EXPECT_EQ(state.threadsCounter.load(), 1);
  EXPECT_EQ(state.threadsCounterHook.load(), nullptr);
  ThreadCount several(3);
  EXPECT_EQ(state.threadsCounter.load(), 3);
}

TEST(Mutex, AuxLocksOnlyWhileSeveralThreadsRun) {
  ASSERT_EQ(odThreadsCounter().load(), 1);
  OdMutexAux mutex;
  // False tells the caller that nothing was locked, so no leave is due.
  EXPECT_FALSE(mutex.enter());

  ThreadCount several(2);
  // The owning thread may enter again, but each successful enter needs its own leave before
  // `other` can get in.
  ASSERT_TRUE(mutex.enter());
  ASSERT_TRUE(mutex.enter());
  bool otherEntered = false;
  std::thread other([&] {
    otherEntered = mutex.enter();
    mutex.leave();
  });
  mutex.leave();
  mutex.leave();
  other.join();
  EXPECT_TRUE(otherEntered);
}

TEST(Mutex, AutoLockLeavesWhatItEnteredWhenTheCountDrops) {
  OdMutexAux aux;
  OdMutex mutex;
  ThreadCount several(2);
  {
    OdMutexAutoLock outer(mutex);
    OdMutexAutoLock inner(mutex);
    OdMutexAutoLock auxLock(aux);
    // Three locks are held as the count falls to 1. Their destructors must go by what was entered
    // and not by the current count.
    odThreadsCounter() = 1;
  }
  // Had the scoped lock kept the section, this thread would wait for ever.
  odThreadsCounter() = 2;
  bool entered = false;
  std::thread([&] {
    OdMutexAutoLock lock(mutex);
    entered = aux.enter();
    if (entered)
      aux.leave();
  }).join();
  EXPECT_TRUE(entered);
}

TEST(Mutex, CriticalSectionExcludesOtherThreadsAndReentersOnItsOwn) {
  OdMutex mutex;
  long counter = 0;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        OdMutexAutoLock outer(mutex);
        // A read, a yield now and then and a write: another thread inside would lose updates.
        const long seen = counter;
        // With 20000 rounds this yields 20 times in each thread, between the read and the write.
        if (i % 1024 == 0)
          std::this_thread::yield();
        {
          OdMutexAutoLock inner(mutex);
          counter = seen + 1;
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // 4 threads of 20000 rounds make 80000 if no update was lost.
  EXPECT_EQ(counter, long(kThreads) * kRounds);
  // Free again: another thread enters at once.
  bool entered = false;
  std::thread([&] {
    OdMutexAutoLock lock(mutex);
    entered = true;
  }).join();
  EXPECT_TRUE(entered);
}

TEST(Mutex, InterlockedHelpersReturnWindowsValues) {
  // Increment and decrement wrap around and return the new value; the other helpers return the old
  // one. After 5 + 3 the value is 8, so the comparison with 7 changes nothing and the one with 8
  // stores 1.
  std::atomic<OdInt32> value{INT32_MAX};
  EXPECT_EQ(odInterlockedIncrement(value), INT32_MIN);
  EXPECT_EQ(odInterlockedDecrement(value), INT32_MAX);
  EXPECT_EQ(odInterlockedExchange(value, 5), INT32_MAX);
  EXPECT_EQ(odInterlockedExchangeAdd(value, 3), 5);
  EXPECT_EQ(odInterlockedCompareExchange(value, 1, 7), 8);
  EXPECT_EQ(odInterlockedCompareExchange(value, 1, 8), 8);
  EXPECT_EQ(value.load(), 1);
}

} // namespace
