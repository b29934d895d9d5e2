/*
 * Tests a thread pool service through the calls its users make: two counts, threads, events and
 * the handling of an exception that leaves a thread function. Tests that need a service make their
 * own, which hands out the events and threads. A thread takes a plain function and an untyped
 * argument, and an event holds it at a known point while the test looks at it. The last test reads
 * the global hook for running work on the main thread.
 */
#include "runtime/system/OdRxGlobalState.h"
#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/testsupport/TestThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include <unistd.h>

namespace {

// The test service outside a module table.
class LooseService : public TestThreadPoolService {
public:
  void* sysData() override { return nullptr; }
  // Empty because the counted pointer made in testService governs the object's life.
  void deleteModule() override {}
  OdString moduleName() const override { return OdString(u"ThreadPool"); }
};

OdRxThreadPoolServicePtr testService() {
  // The attach flag makes the pointer take over the reference the new object starts with, instead
  // of adding a second one that nobody would release.
  return OdRxThreadPoolServicePtr(new OdRxObjectImpl<LooseService>(), kOdRxObjAttach);
}

// Lives on the test's stack and borrows the event, so the test must wait for the thread before
// either goes away.
struct ThreadProbe {
  OdUInt32 seenId = 0;
  OdRxPoolEvent* release = nullptr;
};

OdUInt32 recordIdAndWait(void* argument) {
  auto* probe = static_cast<ThreadProbe*>(argument);
  // Stored before the wait. The test reads it only after the thread has ended, so the plain field
  // needs no lock.
  probe->seenId = static_cast<OdUInt32>(gettid());
  probe->release->wait();
  return 0;
}

OdUInt32 throwOut(void*) {
  throw std::runtime_error("left the thread");
}

TEST(ThreadPoolService, TheTestPoolReportsItsTwoCountsAsSet) {
  // Two different numbers, so that mixing up the two counts would show.
  TestThreadPoolCounts counts(3, 2);
  OdRxThreadPoolServicePtr service = testService();
  EXPECT_EQ(service->processorCount(), 3);
  EXPECT_EQ(service->boundedThreadCount(), 2);
}

TEST(ThreadPoolService, AThreadRunsItsFunctionElsewhereAndKnowsItsIdBeforeItEnds) {
  OdRxThreadPoolServicePtr service = testService();
  OdRxPoolEventPtr release = service->newEvent();
  ThreadProbe probe;
  probe.release = release.get();
  OdRxPoolThreadPtr thread = service->newThread();
  thread->start(&recordIdAndWait, &probe);
  // The thread can't have finished yet, as it waits for the event set further down. The id
  // therefore has to be known while it runs.
  const OdUInt32 id = thread->threadId();
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, static_cast<OdUInt32>(gettid()));
  release->set();
  thread->wait();
  EXPECT_EQ(probe.seenId, id);
}

TEST(ThreadPoolService, EventsStaySetUntilResetAndReleaseEveryWaiter) {
  OdRxThreadPoolServicePtr service = testService();
  OdRxPoolEventPtr event = service->newEvent();
  std::atomic<int> released{0};
  std::thread first([&] {
    event->wait();
    ++released;
  });
  std::thread second([&] {
    event->wait();
    ++released;
  });
  // Each waiter may arrive before or after this call and gets through either way. An event that
  // reset itself after one waiter would leave a join below hanging.
  event->set();
  first.join();
  second.join();
  EXPECT_EQ(released.load(), 2);
  event->wait(); // still set
  event->reset();
  std::atomic<bool> passed{false};
  std::thread third([&] {
    event->wait();
    passed = true;
  });
  // Whether or not the third thread has reached its wait by now, passed has to stay false until
  // the next set.
  std::this_thread::yield();
  EXPECT_FALSE(passed.load());
  event->set();
  third.join();
  EXPECT_TRUE(passed.load());
}

TEST(ThreadPoolService, AnExceptionLeavingAThreadFunctionIsCaughtByThePool) {
  OdRxThreadPoolServicePtr service = testService();
  // The counter is static and shared by all pool threads, so the test compares with its value
  // beforehand and not with zero.
  const OdInt32 escapedBefore = TestPoolThread::s_escaped.load();
  OdRxPoolThreadPtr thread = service->newThread();
  thread->start(&throwOut, nullptr);
  thread->wait();
  EXPECT_EQ(TestPoolThread::s_escaped.load(), escapedBefore + 1);
  // A thread never started waits for nothing.
  service->newThread()->wait();
}

TEST(ThreadPoolService, TheMainThreadHookIsNullAtStart) {
  EXPECT_EQ(odrxGetGlobalState().executeOnMainThreadHook.load(), nullptr);
}

} // namespace
