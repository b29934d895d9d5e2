#pragma once
// The records behind windows and message queues, shared by the sources of the user library.

#include "platform/user/WinUser.h"
#include "platform/user/WinUserHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumdex::user {

using Clock = std::chrono::steady_clock;

struct WindowObject : HandleObject {
  std::u16string className;
  ATOM atom = 0;
  UINT classStyle = 0;
  HBRUSH background = nullptr;
  HCURSOR classCursor = nullptr;
  HICON icon = nullptr;
  std::u16string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  // Relative to the parent's client area for child windows, else on the screen.
  RECT rect{};
  // The non-client part: a menu bar, a tab strip (left, top, right, bottom widths).
  RECT insets{};
  RECT restoreRect{}; // the rectangle before maximising
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children; // in z order, the top first
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HMENU menu = nullptr;
  HFONT font = nullptr;
  std::shared_ptr<BitmapObject> image;
  std::vector<HDC> dcs;
  // Invalid rectangles (client coordinates); `erase` when WM_ERASEBKGND is due.
  std::vector<RECT> update;
  bool erase = false;
  bool internalPaint = false;
  bool redraw = true;
  DWORD threadId = 0;
  bool destroying = false;
  bool remote = false; // a proxy for another process's window
  void* hostData = nullptr;
  std::mutex mutex;

  SIZE clientSize() const {
    return {std::max<LONG>(0, rect.right - rect.left - insets.left - insets.right),
            std::max<LONG>(0, rect.bottom - rect.top - insets.top - insets.bottom)};
  }
};

std::shared_ptr<WindowObject> windowOf(HWND window);

// A message queued for a thread, with what the binding attached.
struct QueuedMessage {
  MSG msg{};
  std::shared_ptr<const MessageExtra> extra;
  bool input = false;
};

// A message sent from another thread, or a call to run on the queue's thread.
struct SentMessage {
  MSG msg{};
  LRESULT (*call)(void*) = nullptr;
  void* context = nullptr;
  LRESULT result = 0;
  bool done = false;
  bool abandoned = false;
};

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  TIMERPROC procedure = nullptr;
  Clock::time_point due;
};

class ThreadQueue {
public:
  explicit ThreadQueue(DWORD threadId) : threadId(threadId) {}

  const DWORD threadId;
  std::mutex mutex;
  std::condition_variable condition;
  std::deque<QueuedMessage> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  bool woken = false;
  // Set and cleared on the queue's own thread; read by threads that wake it.
  std::atomic<DispatcherWait*> dispatcher{nullptr};
  // Windows of the thread with an update region, in the order they became invalid.
  std::vector<HWND> invalid;

  // Wakes a wait of the queue's thread: its condition, its dispatcher and the object waits.
  void wake();
};

// Cross-thread sends: the senders wait on one condition for their answers.
std::mutex& sendersMutex();
std::condition_variable& sendersCondition();
void wakeSenders();

// The calling thread's queue, made on first use.
ThreadQueue& currentQueue();
// The queue of a thread that has one; null otherwise.
std::shared_ptr<ThreadQueue> queueOf(DWORD threadId);
// Marks the window as invalid in its thread's queue (WM_PAINT becomes due) or no longer invalid.
void noteInvalid(HWND window, DWORD threadId, bool invalid);
// Drops the window's timers and queued messages.
void forgetWindow(HWND window, DWORD threadId);
// The top window of the family (itself for a top-level window).
HWND rootOf(HWND window);
// Sends WM_SETCURSOR before a mouse message is taken.
void beforeMouseMessage(const MSG& msg);
// Key states of this thread, updated as input is taken.
void trackInput(const MSG& msg, const MessageExtra* extra);
// Answers a window procedure call for a proxy window.
LRESULT callProcedure(HWND window, WNDPROC procedure, UINT message, WPARAM wParam, LPARAM lParam);

// The atom table of registered messages and clipboard formats.
UINT registerAtom(LPCWSTR name);
std::u16string atomName(UINT atom);

} // namespace lumdex::user
