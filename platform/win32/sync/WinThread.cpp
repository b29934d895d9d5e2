/*
 * Threads, events and waits built on one process-wide mutex and condition variable. Each handle
 * leads through the handle table to a shared record whose state is read and written under that
 * mutex. A change that can end a wait is made under the lock first and announced to the waiters
 * afterwards. The waits of this code come together in waitForObjects, which looks at its records
 * again after each wake-up, since a wake-up may concern some other object.
 */
#include "platform/win32/sync/WinThread.h"

#include "platform/win32/WinHandleTable.h"
#include "platform/win32/time/WinThreadId.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using lumdex::HandleKind;

// One lock and condition for every wait: signalling is rare, and a wait on several objects (and
// on a message queue) then needs no more. Never destroyed: a detached thread may still signal its
// end while the process exits.
std::mutex& waitMutex() {
  static auto* const mutex = new std::mutex;
  return *mutex;
}

std::condition_variable& waitCondition() {
  static auto* const condition = new std::condition_variable;
  return *condition;
}

// A thread or event. The members are read and written under waitMutex().
struct Waitable : lumdex::HandleObject {
  virtual bool signalled() const = 0;
  // A wait that this object satisfied takes its signal (an automatic-reset event resets).
  virtual void acquire() {}
};

struct ThreadObject : Waitable {
  bool started = false;
  bool finished = false;
  DWORD threadId = 0;
  DWORD exitCode = STILL_ACTIVE;
  bool signalled() const override { return finished; }
};

struct EventObject : Waitable {
  bool manualReset = false;
  bool state = false;
  bool signalled() const override { return state; }
  // The wait calls this in the same locked section in which it saw the signal. So one SetEvent on
  // an automatic-reset event satisfies one wait, although notify_all wakes them all.
  void acquire() override {
    if (!manualReset)
      state = false;
  }
};

// The kind is checked before the cast because the static cast is valid only for the two record
// types derived from Waitable.
std::shared_ptr<Waitable> findWaitable(HANDLE handle) {
  const std::uint32_t id = lumdex::handleId(handle);
  HandleKind kind;
  if (!lumdex::handleKind(id, kind) || (kind != HandleKind::Thread && kind != HandleKind::Event))
    return nullptr;
  return std::static_pointer_cast<Waitable>(lumdex::findHandle(id, kind));
}

// Changes an event's state under the waits' lock and wakes the waits.
BOOL setEventState(HANDLE event, bool state) {
  const auto found = lumdex::findHandleAs<EventObject>(event, HandleKind::Event);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(waitMutex());
    found->state = state;
  }
  // A reset cannot end a wait, so it wakes nobody. Waking a single waiter would not do for a set,
  // as the one chosen might be waiting for another object.
  if (state)
    waitCondition().notify_all();
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

} // namespace

HANDLE CreateThread(SECURITY_ATTRIBUTES* /*security*/, std::size_t /*stackSize*/,
                    LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId) {
  if (!start || (flags & CREATE_SUSPENDED) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  // The handle is made before the thread, so a failure here leaves no running thread to undo.
  const std::uint32_t id = lumdex::addHandle(HandleKind::Thread, thread);
  if (id == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    // The routine's thread keeps the record alive until the routine has returned.
    std::thread([thread, start, parameter] {
      {
        // The id is stored in the same locked section as `started`, so CreateThread finds it
        // filled in once it sees the flag.
        std::lock_guard lock(waitMutex());
        thread->threadId = GetCurrentThreadId();
        thread->started = true;
      }
      waitCondition().notify_all();
      const DWORD result = start(parameter);
      {
        // Exit code and `finished` change together: whoever sees the thread signalled can already
        // read its result.
        std::lock_guard lock(waitMutex());
        thread->exitCode = result;
        thread->finished = true;
      }
      waitCondition().notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // The thread could not be started. Its handle must go, or the table would keep a record that
    // never becomes signalled.
    lumdex::removeHandle(id, {HandleKind::Thread});
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Only the new thread can tell its id, so the caller blocks until it has run that far. The
  // predicate covers a thread that started before this wait as well as wake-ups meant for others.
  if (threadId) {
    std::unique_lock lock(waitMutex());
    waitCondition().wait(lock, [&] { return thread->started; });
    *threadId = thread->threadId;
  }
  SetLastError(ERROR_SUCCESS);
  return lumdex::handleOf<HANDLE>(id);
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  const auto found = lumdex::findHandleAs<ThreadObject>(thread, HandleKind::Thread);
  if (!found || !exitCode) {
    SetLastError(found ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(waitMutex());
  *exitCode = found->exitCode;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

HANDLE CreateEventW(SECURITY_ATTRIBUTES* /*security*/, BOOL manualReset, BOOL initialState,
                    LPCWSTR name) {
  // An empty name counts as no name.
  if (name && *name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto event = std::make_shared<EventObject>();
  event->manualReset = manualReset != FALSE;
  event->state = initialState != FALSE;
  const std::uint32_t id = lumdex::addHandle(HandleKind::Event, std::move(event));
  if (id == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return lumdex::handleOf<HANDLE>(id);
}

BOOL SetEvent(HANDLE event) {
  return setEventState(event, true);
}

BOOL ResetEvent(HANDLE event) {
  return setEventState(event, false);
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  return lumdex::waitForObjects(1, &object, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return lumdex::waitForObjects(count, handles, waitAll != FALSE, milliseconds);
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  // INFINITE is itself a finite number of milliseconds, about 49.7 days, so the sleep is repeated.
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  } while (milliseconds == INFINITE);
}

DWORD GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits. Unsigned differences stay right across the wrap: 0x00000010 -
  // 0xFFFFFFF0 is 0x20, or 32 ms.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace lumdex {

DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                     WaitSource source, void* context) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count == 0 && !source) || (count != 0 && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // These shared pointers keep the records alive for the whole wait, even if a handle is closed
  // meanwhile.
  std::vector<std::shared_ptr<Waitable>> objects(count);
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = findWaitable(handles[i]);
    if (!objects[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    for (DWORD j = 0; waitAll && j < i; ++j) {
      if (objects[j] == objects[i]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
      }
    }
  }

  // Fixed once, so that wake-ups for other objects do not lengthen the wait. INFINITE never looks
  // at it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock lock(waitMutex());
  while (true) {
    // Nothing is acquired until all objects are signalled at once, so an unfinished wait for all
    // leaves automatic-reset events to other waits.
    if (waitAll && count != 0) {
      bool all = true;
      for (const auto& object : objects)
        all = all && object->signalled();
      if (all) {
        for (const auto& object : objects)
          object->acquire();
        return WAIT_OBJECT_0;
      }
    } else {
      for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->signalled()) {
          objects[i]->acquire();
          return WAIT_OBJECT_0 + i;
        }
      }
    }
    // Asked after the objects, so a satisfied object wait wins over a ready source. With
    // `waitAll`, the source alone still ends the wait.
    if (source && source(context))
      return WAIT_OBJECT_0 + count;
    if (milliseconds == INFINITE)
      waitCondition().wait(lock);
    else if (milliseconds == 0 ||
             waitCondition().wait_until(lock, deadline) == std::cv_status::timeout) {
      // One last look: a signal may have come with the time-out.
      if (milliseconds != 0) {
        // Zero turns the next pass into a plain check that returns WAIT_TIMEOUT without sleeping
        // again.
        milliseconds = 0;
        continue;
      }
      return WAIT_TIMEOUT;
    }
  }
}

// Passing through the mutex closes a gap: a waiter that has just found its source not ready holds
// the lock until it sleeps, so the notification cannot fall between its check and its sleep. The
// source must be ready before this call.
void wakeWaiters() {
  { std::lock_guard lock(waitMutex()); }
  waitCondition().notify_all();
}

} // namespace lumdex
