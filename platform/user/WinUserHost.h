#pragma once
// What the widget binding (platform/user/widgets) installs into the window objects and the
// queues, and the calls through which it feeds them. Without a binding windows stay records with
// images, message boxes answer their default button, the clipboard lives in this process and
// queues wait on their own condition.

#include "platform/user/WinUser.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lumdex::user {

// What an input message carries besides its numbers: the binding's own event, handed back to the
// widget when the window's default procedure handles the message.
class MessageExtra {
public:
  virtual ~MessageExtra() = default;
  // The UTF-16 units the key produced; TranslateMessage makes WM_CHAR of each.
  std::u16string text;
  // Modifier keys held with the input.
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// The extra of the message this thread is handling, when (window, message, wParam, lParam) is
// that message; null otherwise.
const MessageExtra* currentMessageExtra(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Posts an input message to the window's thread, in arrival order. A mouse move that finds a
// mouse move of the same window at the end of the queue replaces it. FALSE for a bad window.
BOOL postInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint,
                      std::shared_ptr<const MessageExtra> extra);

enum class WindowChange { Shown, Hidden, Geometry, Text, Enabled, Parent, Style, ZOrder, Menu };

// The binding's side of the window objects. Calls come on the window's thread.
class WindowHost {
public:
  virtual ~WindowHost() = default;
  virtual void windowChanged(HWND window, WindowChange change) = 0;
  // Before the record goes; the handle still answers.
  virtual void windowDestroyed(HWND window) = 0;
  // The window's image changed within `rect` (client coordinates).
  virtual void imageChanged(HWND window, const RECT& rect) = 0;
  virtual void focusChanged(HWND window) = 0;
  virtual void activated(HWND window) = 0;
  virtual void captureChanged(HWND window) = 0;
  virtual void cursorChanged(HCURSOR cursor) = 0;
  virtual bool cursorPos(POINT& point) = 0;
  // A window of this thread was made (before WM_NCCREATE).
  virtual void windowCreated(HWND window) = 0;
  // The default handling of an input message that carries the binding's event: hands it to the
  // window's widget. False when the window has none.
  virtual bool defaultInput(HWND window, UINT message, const MessageExtra& extra) = 0;
  // Shows a message box and answers the button.
  virtual int messageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                         UINT type) = 0;
  // Shows the menu at the screen point and answers the chosen command, 0 for none.
  virtual UINT trackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) = 0;
  // Single instance: a proxy window for a top-level window of the class in another process of
  // this user, or null; messages to the proxy and its activation go there.
  virtual HWND findRemoteWindow(const std::u16string& className) = 0;
  virtual LRESULT sendRemote(HWND proxy, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual BOOL activateRemote(HWND proxy) = 0;
};

void setWindowHost(WindowHost* host);
WindowHost* windowHost();

// The wait of a thread's queue when nothing is queued: the binding's event dispatcher on the
// user interface thread.
class DispatcherWait {
public:
  virtual ~DispatcherWait() = default;
  // Handles events for up to `milliseconds` (INFINITE: until woken); returns early when woken.
  virtual void wait(DWORD milliseconds) = 0;
  // From any thread: ends a wait, or makes the next one return at once. Messages that arrive
  // while no queue call waits (a loop Qt runs itself) are the binding's to serve through
  // pumpMessages().
  virtual void wake() = 0;
};
// Installs the wait for the calling thread's queue; null removes it.
void setDispatcherWait(DispatcherWait* wait);
// True while a queue call of this thread waits in its dispatcher.
bool inQueueWait();
// The loop of a dialog Qt runs itself: serves sends and dispatches what is queued (WM_PAINT and
// due timers included) without waiting. Re-entry does nothing.
void pumpMessages();
// Milliseconds until the next timer of this thread is due; INFINITE when none runs.
DWORD nextTimerDue();

// The binding's per-window pointer (its widget), kept with the window record.
void setHostData(HWND window, void* data);
void* hostData(HWND window);
// The non-client part of a window: the binding's menu bar or tab strip. The backing image takes
// the new client size.
void setClientInsets(HWND window, const RECT& insets);
// The user moved or sized the window's widget (rect on the screen, or in the parent's client
// area): the record follows and WM_MOVE/WM_SIZE are sent.
void windowMovedByUser(HWND window, const RECT& rect);
// A window standing for a top-level window of another process (single instance).
HWND createProxyWindow(const std::u16string& className);
bool isProxyWindow(HWND window);
// The window's class name and styles, for the binding's widget choice.
std::u16string className(HWND window);

// Thread of the user interface: the thread the binding was installed on (0 before).
DWORD uiThreadId();
void setUiThreadId(DWORD threadId);
// Runs `call` on the user interface thread, served as a message sent from another thread, and
// answers its result; runs it at once on that thread or when there is none.
LRESULT callOnUiThread(LRESULT (*call)(void* context), void* context);

// Called on this thread for each window it makes, after the record exists and before
// WM_NCCREATE (the framework attaches its window object there); null removes it.
using CreateHook = void (*)(HWND window);
void setCreateHook(CreateHook hook);

// Keys a test or the binding reports as down (GetKeyState of the messages taken).
void setKeyDown(int virtualKey, bool down);

} // namespace lumdex::user
