// Message queues: one per thread, posted and sent messages, the quit request, WM_PAINT and
// WM_TIMER, the waits.

#include "platform/user/WinUser.h"

#include "platform/user/WinCursor.h"
#include "platform/user/WinUserHost.h"
#include "platform/user/internal/UserObjects.h"
#include "platform/win32/sync/WinThread.h"
#include "platform/win32/text/WinCase.h"
#include "platform/win32/time/WinThreadId.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

using lumdex::user::Clock;
using lumdex::user::DispatcherWait;
using lumdex::user::MessageExtra;
using lumdex::user::QueuedMessage;
using lumdex::user::SentMessage;
using lumdex::user::ThreadQueue;
using lumdex::user::windowOf;

// A polling loop that keeps finding nothing waits this long in its dispatcher per call.
constexpr DWORD kIdlePollWaitMs = 5;
// MsgWaitForMultipleObjects on a thread with a dispatcher looks at the objects this often.
constexpr DWORD kDispatcherSliceMs = 10;

// Guards registry(). It is held just for a lookup, an insert or an erase, and no queue mutex is
// taken while it is held.
std::mutex registryMutex;
// Thread id to queue. The entries are weak, so a thread's own tlsQueue decides how long its queue
// is reachable, and queueOf() answers null for an entry whose queue is gone. The map is allocated
// once and not destroyed, so a thread that ends during process exit can still erase its entry in
// ~QueueHolder.
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>& registry() {
  static auto* const queues = new std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>;
  return *queues;
}

// Answers what is still waiting in a queue whose thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  // Runs when the thread's locals are destroyed. Clearing `alive` and emptying `sent` under one
  // lock leaves no gap: sendAcross either finds the queue dead or has its message in the list
  // swapped out here. The senders are then released with `abandoned` set, which sendAcross reports
  // as a failed send.
  ~QueueHolder() {
    if (!queue)
      return;
    std::deque<std::shared_ptr<SentMessage>> sent;
    {
      std::lock_guard lock(queue->mutex);
      queue->alive = false;
      sent.swap(queue->sent);
    }
    {
      // The senders read the flags under this lock.
      std::lock_guard lock(lumdex::user::sendersMutex());
      for (const auto& message : sent) {
        message->abandoned = true;
        message->done = true;
      }
    }
    lumdex::user::wakeSenders();
    std::lock_guard lock(registryMutex);
    registry().erase(queue->threadId);
  }
};

thread_local QueueHolder tlsQueue;

// The messages this thread is handling, the innermost last, with what the binding attached.
struct Handling {
  // The four values identify the call, so that currentMessageExtra answers only for the message
  // being handled. `extra` is a plain pointer and does not keep its object alive; DispatchMessageW
  // holds the owner for the length of the call.
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const MessageExtra* extra;
};
thread_local std::vector<Handling> tlsHandling;
// What the last message taken carried, for TranslateMessage and DispatchMessageW.
thread_local MSG tlsLastMsg{};
thread_local std::shared_ptr<const MessageExtra> tlsLastExtra;
// The screen point packed as two 16-bit halves. For x = -5 and y = 10 it is 0x000AFFFB, so a
// reader must sign-extend each half to get negative coordinates back.
thread_local DWORD tlsMessagePos = 0;
thread_local DWORD tlsMessageTime = 0;
// True while this thread is inside its dispatcher's wait; inQueueWait() reports it.
thread_local bool tlsInWait = false;
thread_local bool tlsPumping = false;
// Calls to peek() in a row that found nothing; it goes back to 0 as soon as a message is found. It
// decides when a polling loop starts to pause.
thread_local int tlsEmptyPolls = 0;
// A depth, not a flag: a message served by serveSent can itself wait in sendAcross and serve
// another, and InSendMessage must stay true until the outermost one is finished.
thread_local int tlsInSend = 0;
// One byte per virtual key: 0x80 while it is down, 0x01 as its toggle state. It follows the input
// messages this thread has taken, so GetKeyState agrees with the message being handled and not
// with input still queued.
thread_local std::array<BYTE, 256> tlsKeys{};

// 0 until setUiThreadId is called; callOnUiThread then runs its call on the calling thread.
std::atomic<DWORD> uiThread{0};

// A window filter also lets through messages for that window's children, but not thread messages,
// whose hwnd is null. Both filter limits at 0 mean no limit on the message number.
bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window && msg.hwnd != window && !(msg.hwnd && IsChild(window, msg.hwnd)))
    return false;
  if (filterMin == 0 && filterMax == 0)
    return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

bool inRange(UINT message, UINT filterMin, UINT filterMax) {
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

DWORD now() {
  return GetTickCount();
}

POINT cursorNow() {
  POINT point{0, 0};
  GetCursorPos(&point);
  return point;
}

// Serves messages sent to this thread from other threads.
void serveSent(ThreadQueue& queue) {
  while (true) {
    std::shared_ptr<SentMessage> message;
    {
      // The message is popped under the lock but run without it, because the procedure may post,
      // send or wait on this same queue. Popping it first also keeps a nested serveSent from
      // running it twice.
      std::lock_guard lock(queue.mutex);
      if (queue.sent.empty())
        return;
      message = queue.sent.front();
      queue.sent.pop_front();
    }
    LRESULT result = 0;
    ++tlsInSend;
    try {
      // A message carries either a function to run on this thread or a window message. The window
      // is checked again because it may have been destroyed since the send was queued.
      if (message->call)
        result = message->call(message->context);
      else if (IsWindow(message->msg.hwnd))
        result = SendMessageW(message->msg.hwnd, message->msg.message, message->msg.wParam,
                              message->msg.lParam);
    } catch (...) {
      // The sender waits for `done`, so it must be set even when the procedure throws; otherwise a
      // send without a timeout would never return. The exception then goes on in this thread, not
      // in the sender's.
      --tlsInSend;
      {
        std::lock_guard lock(lumdex::user::sendersMutex());
        message->done = true;
      }
      lumdex::user::wakeSenders();
      throw;
    }
    --tlsInSend;
    {
      // `result` and `done` are written under the lock that sendAcross holds while reading them,
      // so a sender that sees `done` also sees the result.
      std::lock_guard lock(lumdex::user::sendersMutex());
      message->result = result;
      message->done = true;
    }
    lumdex::user::wakeSenders();
  }
}

// Takes (or looks at) the next message; false when none matches. Under no lock.
bool takeMessage(ThreadQueue& queue, MSG& msg, std::shared_ptr<const MessageExtra>& extra,
                 bool& input, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  // The order of the blocks is the priority: posted messages, then the quit request, then
  // painting, then timers. WM_QUIT therefore comes only after the posted messages that pass the
  // filter, and a steady stream of posts holds back WM_PAINT and WM_TIMER.
  std::unique_lock lock(queue.mutex);
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (!matches(it->msg, window, filterMin, filterMax))
      continue;
    msg = it->msg;
    extra = it->extra;
    input = it->input;
    if (remove)
      queue.posted.erase(it);
    return true;
  }
  if (queue.quit && inRange(WM_QUIT, filterMin, filterMax)) {
    msg = {nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, now(), cursorNow(), 0};
    extra.reset();
    input = false;
    if (remove)
      queue.quit = false;
    return true;
  }
  // WM_PAINT is made up from the invalid list and is not removed here even with `remove`: the
  // window stays listed until noteInvalid clears it or forgetWindow drops it, so a handler that
  // leaves it invalid gets the message again. The list is copied so that the window questions are
  // asked without the queue's lock.
  if (inRange(WM_PAINT, filterMin, filterMax)) {
    std::vector<HWND> invalid = queue.invalid;
    lock.unlock();
    for (HWND candidate : invalid) {
      if (window && candidate != window && !IsChild(window, candidate))
        continue;
      if (!IsWindowVisible(candidate))
        continue;
      msg = {candidate, WM_PAINT, 0, 0, now(), cursorNow(), 0};
      extra.reset();
      input = false;
      return true;
    }
    lock.lock();
  }
  if (inRange(WM_TIMER, filterMin, filterMax)) {
    const auto current = Clock::now();
    lumdex::user::Timer* first = nullptr;
    for (auto& timer : queue.timers) {
      if (timer.due > current)
        continue;
      if (window && timer.window != window)
        continue;
      if (!first || timer.due < first->due)
        first = &timer;
    }
    // Of the timers that are due, the one due longest goes first. Its next due time counts from
    // now, so missed periods collapse: a 100 ms timer looked at 350 ms late gives one WM_TIMER and
    // is next due 100 ms from now. Only looking leaves it due.
    if (first) {
      msg = {first->window, WM_TIMER,    first->id, reinterpret_cast<LPARAM>(first->procedure),
             now(),         cursorNow(), 0};
      extra.reset();
      input = false;
      if (remove)
        first->due = current + std::chrono::milliseconds(first->period);
      return true;
    }
  }
  return false;
}

// Whether anything this queue's waits end for is there.
bool somethingWaiting(ThreadQueue& queue, DWORD mask) {
  std::unique_lock lock(queue.mutex);
  if (!queue.sent.empty() && (mask & QS_SENDMESSAGE))
    return true;
  for (const auto& message : queue.posted) {
    if (message.input ? (mask & QS_INPUT) != 0 : (mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)))
      return true;
  }
  if (queue.quit && (mask & QS_POSTMESSAGE))
    return true;
  if (mask & QS_TIMER) {
    const auto current = Clock::now();
    for (const auto& timer : queue.timers) {
      if (timer.due <= current)
        return true;
    }
  }
  // Only a visible window counts, to agree with takeMessage, which makes no WM_PAINT for a hidden
  // one.
  if ((mask & QS_PAINT) && !queue.invalid.empty()) {
    std::vector<HWND> invalid = queue.invalid;
    lock.unlock();
    for (HWND window : invalid) {
      if (IsWindowVisible(window))
        return true;
    }
  }
  return false;
}

// Milliseconds until the queue's next timer; INFINITE when none runs.
DWORD timerWait(ThreadQueue& queue) {
  std::lock_guard lock(queue.mutex);
  if (queue.timers.empty())
    return INFINITE;
  auto first = queue.timers.front().due;
  for (const auto& timer : queue.timers)
    first = std::min(first, timer.due);
  const auto left = first - Clock::now();
  if (left <= Clock::duration::zero())
    return 0;
  // Rounded up, since rounding 2.3 ms down to 2 would end the wait before the timer is due and
  // cause another short wait. The cap at 0x7FFFFFFF keeps a distant timer from being read as
  // INFINITE.
  return static_cast<DWORD>(
      std::min<long long>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0x7FFFFFFF));
}

// Waits for the queue up to `milliseconds`: in the dispatcher when there is one, else on its
// condition.
void waitQueue(ThreadQueue& queue, DWORD milliseconds) {
  // INFINITE is the largest DWORD, so the minimum replaces it with the time to the next timer
  // whenever one runs. Nothing posts a message when a timer falls due; the wait has to end by
  // itself, and takeMessage then makes the WM_TIMER.
  milliseconds = std::min(milliseconds, timerWait(queue));
  if (DispatcherWait* dispatcher = queue.dispatcher) {
    // The old value is put back rather than false, because a handler run by the dispatcher may
    // wait again, and the outer wait is still going on when the inner one ends.
    const bool wasInWait = tlsInWait;
    tlsInWait = true;
    try {
      dispatcher->wait(milliseconds);
    } catch (...) {
      tlsInWait = wasInWait;
      throw;
    }
    tlsInWait = wasInWait;
    return;
  }
  if (milliseconds == 0)
    return;
  std::unique_lock lock(queue.mutex);
  // `woken` covers changes that leave none of the other conditions true, such as a new timer set
  // from another thread: the wait must end so that the caller works out the time to the next timer
  // afresh.
  const auto ready = [&] {
    return !queue.posted.empty() || !queue.sent.empty() || queue.quit || !queue.invalid.empty() ||
           queue.woken;
  };
  if (milliseconds == INFINITE)
    queue.condition.wait(lock, ready);
  else
    queue.condition.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
  queue.woken = false;
}

// The loop behind GetMessageW (`wait`) and PeekMessageW. Each round first serves sent messages, so
// other threads' senders are answered even when the filter matches nothing. With `wait` it returns
// only with a message; without it, it looks at most twice.
BOOL peek(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove, bool wait) {
  ThreadQueue& queue = lumdex::user::currentQueue();
  bool polled = false;
  while (true) {
    serveSent(queue);
    MSG found{};
    std::shared_ptr<const MessageExtra> extra;
    bool input = false;
    if (takeMessage(queue, found, extra, input, window, filterMin, filterMax, remove)) {
      // Key state changes when input is taken, not when it arrives or is merely looked at. It is
      // updated before WM_SETCURSOR goes out, so that handler already sees the buttons and
      // modifiers of this mouse message.
      if (remove && input) {
        lumdex::user::trackInput(found, extra.get());
        if (found.message >= WM_MOUSEFIRST && found.message <= WM_MOUSELAST)
          lumdex::user::beforeMouseMessage(found);
      }
      if (remove || input) {
        tlsMessagePos = static_cast<DWORD>(
            MAKELPARAM(static_cast<WORD>(found.pt.x), static_cast<WORD>(found.pt.y)));
        tlsMessageTime = found.time;
      }
      // TranslateMessage and DispatchMessageW receive only a MSG, which has no room for the extra
      // data. They compare it with this copy to find out whether the extra belongs to it.
      tlsLastMsg = found;
      tlsLastExtra = extra;
      *msg = found;
      tlsEmptyPolls = 0;
      return TRUE;
    }
    if (!wait) {
      // Without waiting: let the dispatcher deliver what arrived once, then answer. A loop that
      // keeps finding nothing waits a little instead of spinning.
      if (polled)
        return FALSE;
      polled = true;
      // The first two empty calls in a row pass a pause of 0. From the third on, tlsEmptyPolls is
      // at least 2 and each call may wait up to 5 ms, which keeps an idle PeekMessageW loop from
      // using a whole core.
      const DWORD pause = tlsEmptyPolls > 1 ? kIdlePollWaitMs : 0;
      if (queue.dispatcher || pause)
        waitQueue(queue, pause);
      ++tlsEmptyPolls;
      continue;
    }
    waitQueue(queue, INFINITE);
  }
}

// Sends to another thread's window (or runs a call there) and waits, serving sends to this
// thread meanwhile. `timeout` INFINITE waits without end.
bool sendAcross(const std::shared_ptr<ThreadQueue>& target, std::shared_ptr<SentMessage> message,
                DWORD timeout, LRESULT& result) {
  {
    // `alive` is tested under the same lock as the push. Tested earlier, the thread could end in
    // between and the message would sit in a queue nobody serves.
    std::lock_guard lock(target->mutex);
    if (!target->alive)
      return false;
    target->sent.push_back(message);
  }
  target->wake();
  ThreadQueue& own = lumdex::user::currentQueue();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout);
  while (true) {
    // Serving this thread's own queue while it waits prevents a deadlock when two threads send to
    // each other: each handles the other's message and then gets its own answer.
    serveSent(own);
    {
      std::unique_lock lock(lumdex::user::sendersMutex());
      const auto ready = [&] {
        if (message->done)
          return true;
        // The queue's mutex is taken here while the senders' mutex is held. That fixes the lock
        // order: code that holds a queue's mutex must release it before it locks sendersMutex or
        // calls wakeSenders.
        std::lock_guard queueLock(own.mutex);
        return !own.sent.empty();
      };
      // After a timeout the message stays in the target's queue and may still be handled later.
      // Shared ownership keeps the SentMessage valid until then, though nobody reads its result.
      if (timeout == INFINITE)
        lumdex::user::sendersCondition().wait(lock, ready);
      else if (!lumdex::user::sendersCondition().wait_until(lock, deadline, ready))
        return false;
      if (message->done) {
        result = message->result;
        return !message->abandoned;
      }
    }
  }
}

LRESULT callProcedureGuarded(HWND window, WNDPROC procedure, UINT message, WPARAM wParam,
                             LPARAM lParam, const MessageExtra* extra) {
  // Every window procedure called from this file goes through here. A plain send pushes a null
  // `extra`, which hides that of the outer message while the inner one is handled. Pop restores
  // the outer entry even when the procedure throws.
  tlsHandling.push_back({window, message, wParam, lParam, extra});
  struct Pop {
    ~Pop() { tlsHandling.pop_back(); }
  } pop;
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// The procedure is copied under the window's lock and called after its release, so a procedure can
// send to its own window or replace itself without blocking on that mutex.
WNDPROC procedureOf(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return nullptr;
  std::lock_guard lock(object->mutex);
  return object->procedure;
}

// Windows' character of a key for a key-down message that carries no text.
char16_t characterOfKey(WPARAM key) {
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  if (key >= 'A' && key <= 'Z')
    return static_cast<char16_t>(shift ? key : key - 'A' + 'a');
  if (key >= '0' && key <= '9' && !shift)
    return static_cast<char16_t>(key);
  switch (key) {
  case VK_BACK:
  case VK_TAB:
  case VK_RETURN:
  case VK_ESCAPE:
  case VK_SPACE:
    return static_cast<char16_t>(key);
  default:
    return 0;
  }
}

} // namespace

namespace lumdex::user {

std::mutex& sendersMutex() {
  static auto* const mutex = new std::mutex;
  return *mutex;
}

std::condition_variable& sendersCondition() {
  static auto* const condition = new std::condition_variable;
  return *condition;
}

// The empty locked block matters. A sender tests its condition under this mutex, so taking it once
// ensures that the sender has either seen the change or is already waiting when the notification
// comes. Without it the wake could fall between test and wait and be lost.
void wakeSenders() {
  { std::lock_guard lock(sendersMutex()); }
  sendersCondition().notify_all();
}

// Call it after changing the queue and with neither its mutex nor the senders' mutex held, as both
// are locked here. It reaches each way the thread may be waiting: on the condition, in its
// dispatcher, in waitForObjects, or in sendAcross.
void ThreadQueue::wake() {
  {
    std::lock_guard lock(mutex);
    woken = true;
  }
  condition.notify_all();
  if (DispatcherWait* wait = dispatcher)
    wait->wake();
  lumdex::wakeWaiters();
  // A sender waiting on this thread serves its own queue too.
  wakeSenders();
}

// Makes the queue on first use. Until a thread has come through here, other threads find no queue
// for it, and PostThreadMessageW to it fails.
ThreadQueue& currentQueue() {
  if (!tlsQueue.queue) {
    tlsQueue.queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
    std::lock_guard lock(registryMutex);
    registry()[tlsQueue.queue->threadId] = tlsQueue.queue;
  }
  return *tlsQueue.queue;
}

// Asking for the calling thread creates its queue; for another thread the answer is null when it
// has none or has ended. The shared pointer keeps the queue usable if its thread ends meanwhile,
// which is why posters still test `alive`.
std::shared_ptr<ThreadQueue> queueOf(DWORD threadId) {
  if (threadId == GetCurrentThreadId())
    return currentQueue(), tlsQueue.queue;
  std::lock_guard lock(registryMutex);
  const auto found = registry().find(threadId);
  return found == registry().end() ? nullptr : found->second.lock();
}

// A window is listed at most once. The early return when nothing changes also skips the wake, so
// repeated invalidation of one window wakes its thread only the first time.
void noteInvalid(HWND window, DWORD threadId, bool invalid) {
  const auto queue = queueOf(threadId);
  if (!queue)
    return;
  {
    std::lock_guard lock(queue->mutex);
    auto& list = queue->invalid;
    const auto found = std::find(list.begin(), list.end(), window);
    if (invalid && found == list.end())
      list.push_back(window);
    else if (!invalid && found != list.end())
      list.erase(found);
    else
      return;
  }
  if (invalid)
    queue->wake();
}

// Drops what the queue still holds for the window: its paint request, timers and posted messages.
// Sent messages are left for serveSent, which checks the window and still answers their senders.
void forgetWindow(HWND window, DWORD threadId) {
  const auto queue = queueOf(threadId);
  if (!queue)
    return;
  std::lock_guard lock(queue->mutex);
  auto& list = queue->invalid;
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
  auto& timers = queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& timer) { return timer.window == window; }),
               timers.end());
  auto& posted = queue->posted;
  posted.erase(
      std::remove_if(posted.begin(), posted.end(),
                     [&](const QueuedMessage& message) { return message.msg.hwnd == window; }),
      posted.end());
}

// All four values must equal the innermost call's. A procedure that forwards a changed message, or
// asks about an outer one from within a nested send, gets null instead of data that belongs to
// another message.
const MessageExtra* currentMessageExtra(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (tlsHandling.empty())
    return nullptr;
  const Handling& top = tlsHandling.back();
  if (top.window != window || top.message != message || top.wParam != wParam ||
      top.lParam != lParam)
    return nullptr;
  return top.extra;
}

BOOL postInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint,
                      std::shared_ptr<const MessageExtra> extra) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  DWORD threadId;
  {
    std::lock_guard lock(object->mutex);
    threadId = object->threadId;
  }
  const auto queue = queueOf(threadId);
  if (!queue)
    return FALSE;
  {
    std::lock_guard lock(queue->mutex);
    QueuedMessage queued{
        {window, message, wParam, lParam, now(), screenPoint, 0}, std::move(extra), true};
    // A new move replaces the last queued message only when that is a move for the same window, so
    // a slow handler does not face a backlog. Move, move, button-down, move becomes move,
    // button-down, move: the position before the click is kept.
    if (message == WM_MOUSEMOVE && !queue->posted.empty() &&
        queue->posted.back().msg.message == WM_MOUSEMOVE && queue->posted.back().msg.hwnd == window)
      queue->posted.back() = std::move(queued);
    else
      queue->posted.push_back(std::move(queued));
  }
  queue->wake();
  return TRUE;
}

void setDispatcherWait(DispatcherWait* wait) {
  currentQueue().dispatcher = wait;
}

bool inQueueWait() {
  return tlsInWait;
}

// Handles what is already queued, at most 256 messages, so that handlers which keep posting cannot
// hold up the surrounding loop. tlsPumping makes a nested call return at once.
void pumpMessages() {
  if (tlsPumping)
    return;
  tlsPumping = true;
  struct Reset {
    ~Reset() { tlsPumping = false; }
  } reset;
  ThreadQueue& queue = currentQueue();
  // Without waiting and without the dispatcher: this runs inside a loop of Qt's.
  DispatcherWait* dispatcher = queue.dispatcher;
  // With no dispatcher set, a handler that peeks or waits during the pump cannot re-enter it.
  // Restore puts it back on every way out, exceptions included.
  queue.dispatcher = nullptr;
  struct Restore {
    ThreadQueue& queue;
    DispatcherWait* dispatcher;
    ~Restore() { queue.dispatcher = dispatcher; }
  } restore{queue, dispatcher};
  MSG msg;
  for (int handled = 0; handled < 256; ++handled) {
    serveSent(queue);
    std::shared_ptr<const MessageExtra> extra;
    bool input = false;
    if (!takeMessage(queue, msg, extra, input, nullptr, 0, 0, true))
      return;
    // takeMessage has already cleared the quit flag, so it has to be raised again with the same
    // exit code, or the loop outside would never see WM_QUIT.
    if (msg.message == WM_QUIT) {
      // The quit request stays for the loop that owns it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (input) {
      trackInput(msg, extra.get());
      if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
        beforeMouseMessage(msg);
    }
    tlsLastMsg = msg;
    tlsLastExtra = extra;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

DWORD nextTimerDue() {
  return timerWait(currentQueue());
}

DWORD uiThreadId() {
  return uiThread;
}

void setUiThreadId(DWORD threadId) {
  uiThread = threadId;
}

// Runs the call directly on the user interface thread itself, and also when no such thread is set
// or it has no queue. Otherwise it blocks until that thread has served the call, so `context` may
// live on the caller's stack. If the thread ends first, the answer is 0.
LRESULT callOnUiThread(LRESULT (*call)(void* context), void* context) {
  const DWORD ui = uiThread;
  if (ui == 0 || ui == GetCurrentThreadId())
    return call(context);
  const auto target = queueOf(ui);
  if (!target)
    return call(context);
  auto message = std::make_shared<SentMessage>();
  message->call = call;
  message->context = context;
  LRESULT result = 0;
  sendAcross(target, message, INFINITE, result);
  return result;
}

void trackInput(const MSG& msg, const MessageExtra* extra) {
  auto set = [](int key, bool down) {
    BYTE& state = tlsKeys[static_cast<std::size_t>(key & 0xFF)];
    // The toggle flips only on the change from up to down, so key repeat does not disturb it. From
    // 0x00 a press gives 0x81 and the release 0x01; the next press gives 0x80 and the release
    // 0x00.
    if (down && !(state & 0x80))
      state ^= 1; // toggled on each press
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
  };
  if (extra) {
    set(VK_SHIFT, extra->shift);
    set(VK_CONTROL, extra->control);
    set(VK_MENU, extra->alt);
  }
  switch (msg.message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    set(static_cast<int>(msg.wParam), true);
    break;
  case WM_KEYUP:
  case WM_SYSKEYUP:
    set(static_cast<int>(msg.wParam), false);
    break;
  default:
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST &&
        msg.message != WM_MOUSEWHEEL) {
      set(VK_LBUTTON, (msg.wParam & MK_LBUTTON) != 0);
      set(VK_RBUTTON, (msg.wParam & MK_RBUTTON) != 0);
      set(VK_MBUTTON, (msg.wParam & MK_MBUTTON) != 0);
      set(VK_SHIFT, (msg.wParam & MK_SHIFT) != 0);
      set(VK_CONTROL, (msg.wParam & MK_CONTROL) != 0);
    }
    break;
  }
}

// Sets or clears the down bit alone. Unlike trackInput it leaves the toggle state as it was.
void setKeyDown(int virtualKey, bool down) {
  BYTE& state = tlsKeys[static_cast<std::size_t>(virtualKey & 0xFF)];
  state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

void beforeMouseMessage(const MSG& msg) {
  // While a window has the mouse captured, no WM_SETCURSOR is sent and the cursor stays as the
  // capturing code set it.
  if (!IsWindow(msg.hwnd) || GetCapture())
    return;
  SendMessageW(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd),
               MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(msg.message)));
}

LRESULT callProcedure(HWND window, WNDPROC procedure, UINT message, WPARAM wParam, LPARAM lParam) {
  return callProcedureGuarded(window, procedure, message, wParam, lParam, nullptr);
}

// Registered message names and clipboard formats share one table, as on Windows.
namespace {
std::mutex atomMutex;
std::vector<std::u16string>& atoms() {
  static auto* const table = new std::vector<std::u16string>;
  return *table;
}
} // namespace

// An id is 0xC000 plus the name's index, and names are never removed, so an id stays valid for the
// life of the process. Names differing only in case share one id. An empty name or a full table
// gives 0; the last id given out is 0xFFFE.
UINT registerAtom(LPCWSTR name) {
  if (!name || !*name)
    return 0;
  std::lock_guard lock(atomMutex);
  auto& table = atoms();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (lumdex::compareNoCase(table[i].data(), static_cast<std::ptrdiff_t>(table[i].size()), name,
                              -1) == 0)
      return static_cast<UINT>(0xC000 + i);
  }
  if (table.size() >= 0x3FFF)
    return 0;
  table.emplace_back(name);
  return static_cast<UINT>(0xC000 + table.size() - 1);
}

// Gives the spelling used at the first registration, and an empty string for an id outside the
// table.
std::u16string atomName(UINT atom) {
  std::lock_guard lock(atomMutex);
  const auto& table = atoms();
  if (atom < 0xC000 || atom - 0xC000 >= table.size())
    return {};
  return table[atom - 0xC000];
}

} // namespace lumdex::user

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  DWORD threadId;
  bool remote;
  {
    std::lock_guard lock(object->mutex);
    threadId = object->threadId;
    remote = object->remote;
  }
  if (remote) {
    auto* host = lumdex::user::windowHost();
    return host ? host->sendRemote(window, message, wParam, lParam) : 0;
  }
  // A send within the thread is a direct call: it skips the queue and runs ahead of everything
  // posted. Across threads it blocks until the owner serves it, and 0 may be the procedure's
  // answer or mean that the thread ended.
  if (threadId == GetCurrentThreadId())
    return callProcedureGuarded(window, procedureOf(window), message, wParam, lParam, nullptr);
  const auto target = lumdex::user::queueOf(threadId);
  if (!target)
    return 0;
  auto sent = std::make_shared<SentMessage>();
  sent->msg = {window, message, wParam, lParam, now(), cursorNow(), 0};
  LRESULT result = 0;
  sendAcross(target, sent, INFINITE, result);
  return result;
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT,
                            UINT timeout, DWORD_PTR* result) {
  const auto object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  DWORD threadId;
  {
    std::lock_guard lock(object->mutex);
    threadId = object->threadId;
  }
  LRESULT answer = 0;
  // The timeout applies only to a send that crosses threads; for these two cases SendMessageW is
  // called and waits as it always does.
  if (threadId == GetCurrentThreadId() || lumdex::user::isProxyWindow(window)) {
    answer = SendMessageW(window, message, wParam, lParam);
  } else {
    const auto target = lumdex::user::queueOf(threadId);
    auto sent = std::make_shared<SentMessage>();
    sent->msg = {window, message, wParam, lParam, now(), cursorNow(), 0};
    if (!target || !sendAcross(target, sent, timeout, answer)) {
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
  }
  if (result)
    *result = static_cast<DWORD_PTR>(answer);
  // The return value says only that the message was handled; the procedure's own answer goes to
  // `result`, where 0 is a valid value.
  return 1;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue;
  // With no window the message goes to the calling thread's own queue. Its hwnd is null, so
  // DispatchMessageW passes it to no procedure and the message loop has to handle it.
  if (!window) {
    lumdex::user::currentQueue();
    queue = lumdex::user::queueOf(GetCurrentThreadId());
  } else {
    const auto object = windowOf(window);
    if (!object) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    DWORD threadId;
    bool remote;
    {
      std::lock_guard lock(object->mutex);
      threadId = object->threadId;
      remote = object->remote;
    }
    if (remote)
      return FALSE;
    queue = lumdex::user::queueOf(threadId);
  }
  if (!queue)
    return FALSE;
  {
    std::lock_guard lock(queue->mutex);
    if (!queue->alive)
      return FALSE;
    queue->posted.push_back({{window, message, wParam, lParam, now(), cursorNow(), 0}, {}, false});
  }
  queue->wake();
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto queue = lumdex::user::queueOf(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  {
    std::lock_guard lock(queue->mutex);
    if (!queue->alive) {
      SetLastError(ERROR_INVALID_THREAD_ID);
      return FALSE;
    }
    queue->posted.push_back({{nullptr, message, wParam, lParam, now(), cursorNow(), 0}, {}, false});
  }
  queue->wake();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& queue = lumdex::user::currentQueue();
  {
    // Quitting is a flag, not a queued message, so messages already posted are still delivered
    // first. A second request before the flag is taken just replaces the exit code.
    std::lock_guard lock(queue.mutex);
    queue.quit = true;
    queue.quitCode = exitCode;
  }
  queue.wake();
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  // Errors answer -1, which a loop written as `while (GetMessageW(...))` takes for true; callers
  // must test for it apart from the FALSE of WM_QUIT.
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (window && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  peek(msg, window, filterMin, filterMax, true, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return peek(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0, false);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
    return FALSE;
  std::u16string text;
  std::shared_ptr<const MessageExtra> extra;
  // Text attached to the key wins over the plain key table. If that text is empty, no character is
  // posted, and characterOfKey is not asked.
  if (tlsLastExtra && tlsLastMsg.hwnd == msg->hwnd && tlsLastMsg.message == msg->message &&
      tlsLastMsg.wParam == msg->wParam && tlsLastMsg.lParam == msg->lParam) {
    extra = tlsLastExtra;
    text = extra->text;
  } else if (const char16_t unit = characterOfKey(msg->wParam)) {
    text.assign(1, unit);
  }
  if (text.empty())
    return FALSE;
  const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  ThreadQueue& queue = lumdex::user::currentQueue();
  {
    // The characters come next, before input that arrived after the key.
    std::lock_guard lock(queue.mutex);
    std::vector<QueuedMessage> characters;
    // Each message carries one UTF-16 unit, so a character outside the basic plane takes two. They
    // are inserted as one block to keep their order; putting them at the front one by one would
    // reverse it.
    for (char16_t unit : text) {
      auto charExtra = std::make_shared<MessageExtra>();
      if (extra) {
        charExtra->shift = extra->shift;
        charExtra->control = extra->control;
        charExtra->alt = extra->alt;
      }
      charExtra->text.assign(1, unit);
      characters.push_back(
          {{msg->hwnd, charMessage, unit, msg->lParam, msg->time, msg->pt, 0}, charExtra, true});
    }
    queue.posted.insert(queue.posted.begin(), characters.begin(), characters.end());
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg)
    return 0;
  // A timer with a procedure calls it directly with the current tick count, and the window
  // procedure does not see the message.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd || !IsWindow(msg->hwnd))
    return 0;
  const MessageExtra* extra = nullptr;
  if (tlsLastExtra && tlsLastMsg.hwnd == msg->hwnd && tlsLastMsg.message == msg->message &&
      tlsLastMsg.wParam == msg->wParam && tlsLastMsg.lParam == msg->lParam)
    extra = tlsLastExtra.get();
  // The handler may run a message loop of its own, which replaces tlsLastExtra. This copy keeps
  // the object behind `extra` alive until the procedure returns.
  const std::shared_ptr<const MessageExtra> keep = tlsLastExtra;
  tlsMessagePos =
      static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(msg->pt.x), static_cast<WORD>(msg->pt.y)));
  return callProcedureGuarded(msg->hwnd, procedureOf(msg->hwnd), msg->message, msg->wParam,
                              msg->lParam, extra);
}

BOOL WaitMessage() {
  ThreadQueue& queue = lumdex::user::currentQueue();
  serveSent(queue);
  if (!somethingWaiting(queue, QS_ALLINPUT))
    waitQueue(queue, INFINITE);
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  ThreadQueue& queue = lumdex::user::currentQueue();
  DWORD status = 0;
  for (DWORD bit :
       {QS_KEY, QS_MOUSEMOVE, QS_MOUSEBUTTON, QS_POSTMESSAGE, QS_TIMER, QS_PAINT, QS_SENDMESSAGE}) {
    if ((flags & bit) && somethingWaiting(queue, bit))
      status |= bit;
  }
  return status << 16 | status;
}

BOOL InSendMessage() {
  return tlsInSend > 0 ? TRUE : FALSE;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  return lumdex::user::registerAtom(name);
}

DWORD GetMessagePos() {
  return tlsMessagePos;
}

DWORD GetMessageTime() {
  return tlsMessageTime;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
  ThreadQueue& queue = lumdex::user::currentQueue();
  struct Source {
    ThreadQueue* queue;
    // QS_SENDMESSAGE is added whatever the caller asked for, so that a sent message ends the wait
    // and the thread can get round to serving its sender.
    DWORD mask;
  } source{&queue, wakeMask | QS_SENDMESSAGE};
  const auto ready = [](void* context) {
    auto* self = static_cast<Source*>(context);
    return somethingWaiting(*self->queue, self->mask);
  };
  if (!queue.dispatcher)
    return lumdex::waitForObjects(count, handles, waitAll != FALSE, milliseconds, ready, &source);
  // On the user interface thread input arrives through the dispatcher: look at the objects and
  // the queue, then let the dispatcher run a while.
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    const DWORD result =
        lumdex::waitForObjects(count, handles, waitAll != FALSE, 0, ready, &source);
    if (result != WAIT_TIMEOUT)
      return result;
    // A dispatcher wait does not watch the handles, so it is cut into slices and a signalled
    // object is noticed about 10 ms late at worst when the dispatcher returns on time. A 25 ms
    // wait runs as slices of 10, 10 and 5 ms.
    DWORD slice = kDispatcherSliceMs;
    if (milliseconds != INFINITE) {
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero())
        return WAIT_TIMEOUT;
      slice = std::min<DWORD>(
          slice, static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
    waitQueue(queue, slice);
  }
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    const auto object = windowOf(window);
    if (!object) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    DWORD threadId;
    {
      std::lock_guard lock(object->mutex);
      threadId = object->threadId;
    }
    queue = lumdex::user::queueOf(threadId);
  } else {
    lumdex::user::currentQueue();
    queue = lumdex::user::queueOf(GetCurrentThreadId());
  }
  if (!queue)
    return 0;
  // USER_TIMER_MINIMUM and USER_TIMER_MAXIMUM.
  milliseconds = std::clamp<UINT>(milliseconds, 10, 0x7FFFFFFF);
  {
    std::lock_guard lock(queue->mutex);
    if (!window) {
      // Thread timers get ids of their own; the id of one of this thread's timers names it.
      const bool known = id != 0 && std::any_of(queue->timers.begin(), queue->timers.end(),
                                                [&](const lumdex::user::Timer& timer) {
                                                  return timer.window == nullptr && timer.id == id;
                                                });
      // The first id handed out is 0x8000. The counter is shared by all threads, each of which
      // holds only its own queue's lock here, so it has to be atomic.
      static std::atomic<UINT_PTR> nextId{0x7FFF};
      if (!known)
        id = ++nextId;
    }
    const auto due = Clock::now() + std::chrono::milliseconds(milliseconds);
    auto found = std::find_if(
        queue->timers.begin(), queue->timers.end(),
        [&](const lumdex::user::Timer& timer) { return timer.window == window && timer.id == id; });
    // Setting an existing timer again changes its period and procedure and restarts its countdown;
    // it does not add a second timer.
    if (found != queue->timers.end()) {
      found->period = milliseconds;
      found->procedure = procedure;
      found->due = due;
    } else {
      queue->timers.push_back({window, id, milliseconds, procedure, due});
    }
  }
  // The owner may be asleep for longer than this timer's period, so it is woken to work out its
  // wait again.
  queue->wake();
  // A window timer may have id 0, but 0 as an answer means failure, so 1 is returned instead. The
  // timer is still stored under 0, and KillTimer needs that id.
  return id == 0 && window ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    const auto object = windowOf(window);
    if (!object) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    DWORD threadId;
    {
      std::lock_guard lock(object->mutex);
      threadId = object->threadId;
    }
    queue = lumdex::user::queueOf(threadId);
  } else {
    queue = lumdex::user::queueOf(GetCurrentThreadId());
  }
  if (!queue)
    return FALSE;
  std::lock_guard lock(queue->mutex);
  auto& timers = queue->timers;
  const auto found = std::find_if(timers.begin(), timers.end(), [&](const auto& timer) {
    return timer.window == window && timer.id == id;
  });
  if (found == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // WM_TIMER is made from this list when the queue is read, so once the entry is gone no message
  // of that timer is left waiting in the queue.
  timers.erase(found);
  return TRUE;
}

SHORT GetKeyState(int virtualKey) {
  const BYTE state = tlsKeys[static_cast<std::size_t>(virtualKey & 0xFF)];
  // The down bit moves to the top bit of the SHORT, so a held key reads as negative: 0x81 becomes
  // 0x8001. The toggle state stays in bit 0.
  return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 1));
}

SHORT GetAsyncKeyState(int virtualKey) {
  return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000);
}

UINT GetDoubleClickTime() {
  return 500;
}
