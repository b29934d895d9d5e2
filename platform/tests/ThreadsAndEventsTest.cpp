/*
 * Exercises threads, events and waits through the Win32 calls, and a wait that a caller's own
 * wake-up source can end. A Worker carries an event into a thread running waitThenAnswer, so the
 * test decides when that thread may finish. Waits with a timeout of 0 look at a state without
 * blocking, but a successful one also resets an automatic event, so the order of the checks
 * matters.
 */
#include "platform/win32/sync/WinThread.h"

#include "platform/win32/time/WinThreadId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Lives on the test's stack while the thread uses it, so a test must not return before the
// thread's last access.
struct Worker {
  HANDLE start = nullptr;
  DWORD threadId = 0;
};

// The exit code tells a signalled start (42) from a failed wait (1). The id is stored before the
// wait and read by the test only after the thread has ended.
DWORD waitThenAnswer(void* parameter) {
  auto* worker = static_cast<Worker*>(parameter);
  worker->threadId = GetCurrentThreadId();
  return WaitForSingleObject(worker->start, INFINITE) == WAIT_OBJECT_0 ? 42 : 1;
}

TEST(ThreadsAndEvents, AThreadIsSignalledWhenItsRoutineReturns) {
  Worker worker;
  worker.start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(worker.start, nullptr);
  DWORD threadId = 0;
  HANDLE thread = CreateThread(nullptr, 0, waitThenAnswer, &worker, 0, &threadId);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(threadId, GetCurrentThreadId());

  // The start event is still unsignalled, so the thread cannot have ended and the 20 ms must run
  // out.
  EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  ASSERT_TRUE(SetEvent(worker.start));
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(worker.threadId, threadId);
  // Signalled for good.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);

  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(GetExitCodeThread(thread, &code));
  EXPECT_TRUE(CloseHandle(worker.start));
}

TEST(ThreadsAndEvents, ClosingARunningThreadsHandleLetsItRun) {
  // Static, so that the thread's lambda needs no capture and converts to a plain function pointer.
  static std::atomic<bool> finished{false};
  Worker worker;
  worker.start = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* parameter) -> DWORD {
        waitThenAnswer(parameter);
        finished = true;
        return 0;
      },
      &worker, 0, nullptr);
  ASSERT_TRUE(CloseHandle(thread));
  SetEvent(worker.start);
  // With the handle closed there is nothing to wait on, so the flag is polled. It is set after the
  // thread's last use of worker, which may then go out of scope.
  while (!finished)
    Sleep(1);
  CloseHandle(worker.start);
}

TEST(ThreadsAndEvents, EventsResetByTheirMode) {
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // An automatic event lets one wait through.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  // A manual one stays signalled until reset.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  // An event with a name is refused.
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Global\\Named"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(automatic);
  CloseHandle(manual);
  EXPECT_FALSE(SetEvent(manual));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ThreadsAndEvents, WaitsForAnyOrAllObjects) {
  HANDLE events[3];
  for (HANDLE& event : events)
    event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetEvent(events[2]);
  SetEvent(events[1]);
  // The lowest signalled index wins and only that event is reset: 1 comes first although 2 was set
  // earlier, then 2, then nothing is left.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);

  // All at once: nothing is taken until every one is signalled.
  SetEvent(events[0]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_TIMEOUT);
  // Event 0 is still signalled, so the failed wait took nothing. This check resets it, hence the
  // SetEvent that follows.
  EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);
  SetEvent(events[0]);
  std::thread late([&] {
    Sleep(10);
    SetEvent(events[2]);
  });
  // Events 0 and 1 are already set, so the wait ends when the late thread sets event 2. It resets
  // all three, as the timeout after the join shows.
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, INFINITE), WAIT_OBJECT_0);
  late.join();
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);

  // Handles the waits refuse.
  const HANDLE twice[] = {events[0], events[0]};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForMultipleObjects(0, events, FALSE, 0), WAIT_FAILED);
  // The array holds three handles, so the test relies on the count being refused before the
  // handles are read.
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, events, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  for (HANDLE event : events)
    CloseHandle(event);
  EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ThreadsAndEvents, AWakeUpSourceEndsTheSameWait) {
  static std::atomic<bool> posted{false};
  const lumdex::WaitSource queue = [](void*) { return posted.load(); };
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(lumdex::waitForObjects(1, &event, false, 0, queue, nullptr), WAIT_TIMEOUT);
  std::thread poster([] {
    Sleep(10);
    // Set before the wake-up, so that a woken wait finds the source ready.
    posted = true;
    lumdex::wakeWaiters();
  });
  // The source reports as the index after the last handle: 1 with one event, 0 with none.
  EXPECT_EQ(lumdex::waitForObjects(1, &event, false, INFINITE, queue, nullptr), WAIT_OBJECT_0 + 1);
  poster.join();
  EXPECT_EQ(lumdex::waitForObjects(0, nullptr, false, INFINITE, queue, nullptr), WAIT_OBJECT_0);
  // The static flag outlives the test, so it is cleared for a repeated run in the same process.
  posted = false;
  CloseHandle(event);
}

TEST(ThreadsAndEvents, SleepAdvancesTheTickCount) {
  const DWORD before = GetTickCount();
  Sleep(20);
  // Unsigned subtraction stays right when the count wraps: from 0xFFFFFFF0 to 0x10 gives 32.
  EXPECT_GE(GetTickCount() - before, 20u);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  // Creation must fail here: waitThenAnswer would dereference the null parameter if it ran.
  EXPECT_EQ(CreateThread(nullptr, 0, waitThenAnswer, nullptr, CREATE_SUSPENDED, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
