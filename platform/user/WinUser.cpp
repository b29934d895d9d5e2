/*
 * Keeps windows as in-process records behind HWND handles and carries out the window calls on
 * them: classes, creation and destruction, geometry, focus, capture, and painting. Each call looks
 * up its WindowObject, changes it under that object's mutex, releases the mutex, and then sends
 * messages and tells the installed WindowHost, since handlers and the host may call back in.
 * Drawing goes to an image held by each window; InvalidateRect collects rectangles, BeginPaint
 * takes them as the clip, and EndPaint or ReleaseDC reports the changed area to the host. Focus
 * and the active window belong to a thread, capture and the foreground window to the process.
 */
#include "platform/user/WinUser.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/user/WinCursor.h"
#include "platform/user/internal/UserObjects.h"
#include "platform/win32/text/WinCase.h"
#include "platform/win32/time/WinThreadId.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using lumdex::BitmapObject;
using lumdex::HandleKind;
using lumdex::user::WindowChange;
using lumdex::user::WindowObject;
using lumdex::user::windowOf;

// Images larger than this are refused.
constexpr std::size_t kMostImageBytes = std::size_t{1} << 28;
// Atoms of registered classes count from here, as Windows numbers them.
constexpr ATOM kFirstAtom = 0xC000;
// The highest class background value read as a colour number plus one, so colours 0 to 30 can be
// named this way; larger values are taken as real brush handles.
constexpr std::uintptr_t kSysColorBrushes = 31;

// What a window takes from its class. CreateWindowExW copies these fields into the new window, so
// a window goes on working from its own copy.
struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
  // Live windows of this class. CreateWindowExW raises it and releaseWindow lowers it;
  // UnregisterClassW refuses while it is above zero.
  int windows = 0;
};

// The process's registered classes, in order of registration. Hold the mutex across find and for
// as long as the returned pointer is used, because UnregisterClassW deletes the record.
class ClassTable {
public:
  std::mutex mutex;
  // Records never move: GetClassInfoW hands out their name pointers.
  std::vector<std::unique_ptr<WindowClass>> classes;
  // Counts up with each registration; the atom of an unregistered class is not handed out again by
  // stepping back.
  ATOM nextAtom = kFirstAtom;

  // Finds a class by atom or by name, names being compared without regard to letter case. Returns
  // null when there is none. The caller must hold the mutex.
  WindowClass* find(LPCWSTR name) {
    // A "name" below 0x10000 is an atom.
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    for (const auto& windowClass : classes) {
      if (value < 0x10000
              ? windowClass->atom == value
              : lumdex::compareNoCase(windowClass->name.data(),
                                      static_cast<std::ptrdiff_t>(windowClass->name.size()), name,
                                      -1) == 0)
        return windowClass.get();
    }
    return nullptr;
  }
};

// Built on first use, so a class can be registered from another file's static initialiser without
// depending on the order of initialisation.
ClassTable& classTable() {
  static ClassTable table;
  return table;
}

// The thread's focus, active window; the process's capture.
thread_local HWND tlsFocus = nullptr;
// Holds a root window, since SetActiveWindow stores the result of rootOf.
thread_local HWND tlsActive = nullptr;
// Called by CreateWindowExW on this thread for each new window, before the window gets its first
// message.
thread_local lumdex::user::CreateHook tlsCreateHook = nullptr;
// Guards both captureWindow and foregroundWindow.
std::mutex captureMutex;
HWND captureWindow = nullptr;
HWND foregroundWindow = nullptr;

// Top-level windows, the oldest first.
std::mutex topLevelMutex;
// Windows without a parent to be placed in, owned windows and the desktop included.
// WindowFromPoint walks it from the back, so the newest window is tried first.
std::vector<HWND> topLevels;

// Returns a copy, so that callers can loop over it while windows are created or destroyed, and can
// send messages without holding the lock. An entry may be gone by the time it is used, so look
// each one up again.
std::vector<HWND> topLevelWindows() {
  std::lock_guard lock(topLevelMutex);
  return topLevels;
}

// Removes the window before adding it, so it can't be listed twice. Adding a window that is
// already there moves it to the newest end.
void setTopLevel(HWND window, bool add) {
  std::lock_guard lock(topLevelMutex);
  topLevels.erase(std::remove(topLevels.begin(), topLevels.end(), window), topLevels.end());
  if (add)
    topLevels.push_back(window);
}

lumdex::user::WindowHost* host() {
  return lumdex::user::windowHost();
}

// Tells the host of a change, if a host is installed. Call it with no window mutex held, as the
// callers here do, because the host may ask about the window in return.
void notify(HWND window, WindowChange change) {
  if (auto* windowHost = host())
    windowHost->windowChanged(window, change);
}

// The pixels of a window's image, made (zeroed) when something first draws into the window or
// reads it after its size changed.
BitmapObject* drawnImage(BitmapObject& image) {
  // The pixel count is checked against stride times height, so an image that sizeImage has only
  // measured, with no pixels yet, is allocated here. A zero-height image needs no bytes and passes
  // as it is.
  const std::size_t bytes =
      static_cast<std::size_t>(image.stride) * std::max<LONG>(0, image.height);
  if (image.pixels.size() != bytes)
    image.allocate(image.width, image.height, 32);
  return &image;
}

// Draws on the window's image.
class WindowTarget : public lumdex::gdi::PaintTarget {
public:
  explicit WindowTarget(std::shared_ptr<WindowObject> window, std::uint32_t id)
      : m_window(std::move(window)), m_id(id) {}
  // Fetches the image on each call instead of keeping a pointer to its pixels, so a device context
  // held across a resize draws at the new size.
  BitmapObject* bitmap() override { return drawnImage(*m_window->image); }
  std::uint32_t windowId() const { return m_id; }

private:
  // Shared ownership keeps the record and its image alive while a device context still draws on
  // them, even after the handle has been removed.
  std::shared_ptr<WindowObject> m_window;
  // Lets WindowFromDC get from a device context back to its window.
  std::uint32_t m_id;
};

// Gives the window's image the client size. Its pixels come only when something draws into the
// window (drawnImage), so a window that is never drawn through GDI holds none; one that was drawn
// gets fresh pixels of the new size at once, as before.
bool sizeImage(BitmapObject& image, LONG width, LONG height) {
  // Insets wider than the window could make the client size negative; it is taken as zero.
  width = std::max<LONG>(0, width);
  height = std::max<LONG>(0, height);
  // Counted in size_t so that the product can't overflow a 32-bit LONG. At four bytes a pixel,
  // 8192 by 8192 comes to exactly 2^28 bytes and is still accepted; one more row is refused, and
  // the image keeps its old size.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (bytes > kMostImageBytes)
    return false;
  image.bitsPerPixel = 32;
  if (image.width == width && image.height == height)
    return true;
  // An image that has pixels has been drawn into, so it is reallocated now. The old content is not
  // carried over, which is why the callers invalidate the window after a change of size.
  if (!image.pixels.empty()) {
    image.allocate(width, height, 32);
    return true;
  }
  // Only the measurements are set here. They no longer match the empty pixel store, and drawnImage
  // takes that as its sign to allocate.
  image.width = width;
  image.height = height;
  image.stride = lumdex::dibStride(width, 32);
  return true;
}

// Registers the class of a WNDCLASSW or WNDCLASSEXW.
template <class Description>
ATOM registerClass(const Description& description) {
  // A class needs a name and a procedure, and its extra byte counts can't be negative, since
  // windowExtra later becomes the size of a vector.
  if (!description.lpszClassName || !description.lpfnWndProc || description.cbClsExtra < 0 ||
      description.cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ClassTable& table = classTable();
  // Held from the search to the insertion, so two threads can't both register the same name. The
  // instance plays no part in the search: a name is unique in the whole process.
  std::lock_guard lock(table.mutex);
  if (IS_INTRESOURCE(description.lpszClassName) || table.find(description.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto windowClass = std::make_unique<WindowClass>();
  windowClass->name = description.lpszClassName;
  windowClass->atom = table.nextAtom++;
  windowClass->style = description.style;
  windowClass->procedure = description.lpfnWndProc;
  windowClass->classExtra = description.cbClsExtra;
  windowClass->windowExtra = description.cbWndExtra;
  windowClass->instance = description.hInstance;
  windowClass->background = description.hbrBackground;
  windowClass->cursor = description.hCursor;
  windowClass->icon = description.hIcon;
  table.classes.push_back(std::move(windowClass));
  return table.classes.back()->atom;
}

// Measures through a memory device context rather than GetDC(nullptr), because that call needs the
// desktop window, whose size is what is being worked out here.
SIZE screenSize() {
  HDC screen = CreateCompatibleDC(nullptr);
  const SIZE size{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
  DeleteDC(screen);
  return size;
}

// Creates the desktop window on first use, on whichever thread asks first. Creation runs inside
// the initialiser of a static, so nothing on that path may call desktop() again; that includes
// GetDC(nullptr) and a maximised show.
HWND desktop() {
  static const HWND window = [] {
    static const WNDCLASSW desktopClass{0,       DefWindowProcW, 0,       0,       nullptr,
                                        nullptr, nullptr,        nullptr, nullptr, u"#32769"};
    RegisterClassW(&desktopClass);
    const SIZE size = screenSize();
    return CreateWindowExW(0, u"#32769", u"", WS_POPUP | WS_VISIBLE, 0, 0, size.cx, size.cy,
                           nullptr, nullptr, nullptr, nullptr);
  }();
  return window;
}

// The window's parent for placement: its parent when it is a child window, else none.
HWND placementParent(const std::shared_ptr<WindowObject>& object) {
  // The style test matters because a top-level window keeps its owner in parent too, and an owner
  // must not shift the window's position or decide whether it is visible.
  std::lock_guard lock(object->mutex);
  return (object->style & WS_CHILD) ? object->parent : nullptr;
}

// The origin of the window's client area on the screen.
POINT clientOrigin(HWND window) {
  // Adds up each window's position and insets until it reaches one that is not a child. For a
  // child at (10, 20) without insets, in a window at (100, 50) with insets of 4 left and 23 top,
  // the result is (114, 93). An unknown handle gives (0, 0).
  POINT origin{0, 0};
  for (HWND current = window; current;) {
    const auto object = windowOf(current);
    if (!object)
      break;
    HWND parent;
    {
      // One window is locked at a time and let go before the step to its parent, so the walk never
      // holds a child's and a parent's mutex together.
      std::lock_guard lock(object->mutex);
      origin.x += object->rect.left + object->insets.left;
      origin.y += object->rect.top + object->insets.top;
      parent = (object->style & WS_CHILD) ? object->parent : nullptr;
    }
    current = parent;
  }
  return origin;
}

// The client area in its own coordinates, so left and top are 0. It takes the object's mutex;
// don't call it with that mutex held.
RECT clientRectOf(const std::shared_ptr<WindowObject>& object) {
  std::lock_guard lock(object->mutex);
  const SIZE size = object->clientSize();
  return {0, 0, size.cx, size.cy};
}

// The rectangle a maximised window fills: its parent's client area, else the screen.
RECT maximisedRect(HWND parent) {
  if (const auto object = parent ? windowOf(parent) : nullptr)
    return clientRectOf(object);
  RECT screen{};
  GetWindowRect(desktop(), &screen);
  return screen;
}

// Does nothing when the parent is null, already gone, or doesn't list the window, so it can also
// be called for owned windows.
void eraseFromParent(HWND window, HWND parent) {
  if (const auto parentObject = parent ? windowOf(parent) : nullptr) {
    std::lock_guard lock(parentObject->mutex);
    auto& children = parentObject->children;
    children.erase(std::remove(children.begin(), children.end(), window), children.end());
  }
}

// Drops the window's record after its last message.
void releaseWindow(HWND window, const std::shared_ptr<WindowObject>& object) {
  // The host hears of it first, while the handle still resolves and the record can still be read.
  if (auto* windowHost = host())
    windowHost->windowDestroyed(window);
  HWND parent;
  std::vector<HDC> dcs;
  DWORD threadId;
  {
    // The device contexts are swapped out under the lock and deleted later without it. The list is
    // then empty, so a late ReleaseDC finds nothing to delete a second time.
    std::lock_guard lock(object->mutex);
    parent = object->parent;
    dcs.swap(object->dcs);
    threadId = object->threadId;
  }
  // The window leaves its parent's list, the top-level list and its thread's queue before the
  // handle goes, so none of them is left with a handle that leads nowhere.
  eraseFromParent(window, parent);
  setTopLevel(window, false);
  lumdex::user::forgetWindow(window, threadId);
  lumdex::removeHandle(lumdex::handleId(window), {HandleKind::Window});
  for (HDC hdc : dcs)
    DeleteDC(hdc);
  if (tlsFocus == window)
    tlsFocus = nullptr;
  if (tlsActive == window)
    tlsActive = nullptr;
  {
    // Clears the process-wide records as well, so a destroyed window holds neither the capture nor
    // the foreground.
    std::lock_guard lock(captureMutex);
    if (captureWindow == window)
      captureWindow = nullptr;
    if (foregroundWindow == window)
      foregroundWindow = nullptr;
  }
  ClassTable& table = classTable();
  std::lock_guard lock(table.mutex);
  // The class is looked up again by name instead of through a stored pointer. Its count is lowered
  // last, so UnregisterClassW refuses until the window is fully gone.
  if (WindowClass* windowClass = table.find(object->className.c_str()))
    --windowClass->windows;
}

// Destroys a window and its children: WM_DESTROY goes to the parent before its children,
// WM_NCDESTROY after them. With a parent P and a child C the order is P WM_DESTROY, C WM_DESTROY,
// C WM_NCDESTROY, P WM_NCDESTROY.
void destroyTree(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return;
  SendMessageW(window, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    // A copy is needed because each child takes itself out of this list in releaseWindow. It is
    // made after WM_DESTROY, so children that the handler has already destroyed are not in it.
    std::lock_guard lock(object->mutex);
    children = object->children;
  }
  for (HWND child : children) {
    if (const auto childObject = windowOf(child)) {
      std::lock_guard lock(childObject->mutex);
      // Marked beforehand, so a handler that calls DestroyWindow on this child gets TRUE at once
      // instead of starting a second teardown inside the first.
      childObject->destroying = true;
    }
    destroyTree(child);
  }
  SendMessageW(window, WM_NCDESTROY, 0, 0);
  // The shared pointer taken at the top keeps the record alive through the last message and this
  // call.
  releaseWindow(window, object);
}

// Changes the style alone: no message is sent and the host isn't told. Callers do both in the
// order they need.
void setStyleBit(const std::shared_ptr<WindowObject>& object, DWORD bit, bool on) {
  std::lock_guard lock(object->mutex);
  object->style = on ? (object->style | bit) : (object->style & ~bit);
}

// Moves the window among its siblings.
void reorder(HWND window, HWND parent, HWND insertAfter) {
  // Only children have an order kept here. The callers pass the placement parent, which is null
  // for top-level windows, and for those nothing happens.
  const auto parentObject = parent ? windowOf(parent) : nullptr;
  if (!parentObject)
    return;
  std::lock_guard lock(parentObject->mutex);
  auto& children = parentObject->children;
  const auto found = std::find(children.begin(), children.end(), window);
  if (found == children.end())
    return;
  children.erase(found);
  if (insertAfter == HWND_TOP)
    children.insert(children.begin(), window);
  else if (insertAfter == HWND_BOTTOM)
    children.push_back(window);
  else {
    // The front of the list is the top, so the window goes right behind insertAfter. From A, B, C,
    // placing A after B gives B, A, C. If insertAfter is not a sibling, the window goes last.
    const auto after = std::find(children.begin(), children.end(), insertAfter);
    children.insert(after == children.end() ? children.end() : after + 1, window);
  }
}

// The rectangles of a clip region in device pixels.
std::shared_ptr<lumdex::ClipRegion> regionOf(const std::vector<RECT>& rects, const RECT& bounds) {
  // Builds one row of runs for each pixel line of bounds, the first row being bounds.top. The
  // rectangles (0,0)-(10,2) and (5,1)-(20,3) give the rows 0-10, 0-20 and 5-20.
  auto region = std::make_shared<lumdex::ClipRegion>();
  region->top = bounds.top;
  for (LONG y = bounds.top; y < bounds.bottom; ++y) {
    std::vector<lumdex::ClipRegion::Run> runs;
    for (const RECT& rect : rects) {
      if (y >= rect.top && y < rect.bottom && rect.left < rect.right)
        runs.push_back({rect.left, rect.right});
    }
    // Sorting by left edge lets one pass merge the runs: a run can only touch or overlap the last
    // one merged. Each row thus ends up ordered and without overlaps.
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return a.left < b.left; });
    std::vector<lumdex::ClipRegion::Run> merged;
    for (const auto& run : runs) {
      if (!merged.empty() && run.left <= merged.back().right)
        merged.back().right = std::max(merged.back().right, run.right);
      else
        merged.push_back(run);
    }
    region->rows.push_back(std::move(merged));
  }
  return region;
}

// The smallest rectangle around all the non-empty ones. Empty ones are skipped so they can't
// stretch the box; with nothing left, the result is all zeros, which callers read as no area.
RECT unionOf(const std::vector<RECT>& rects) {
  RECT box{0, 0, 0, 0};
  bool first = true;
  for (const RECT& rect : rects) {
    if (rect.left >= rect.right || rect.top >= rect.bottom)
      continue;
    if (first)
      box = rect;
    else
      box = {std::min(box.left, rect.left), std::min(box.top, rect.top),
             std::max(box.right, rect.right), std::max(box.bottom, rect.bottom)};
    first = false;
  }
  return box;
}

// Cuts rect down to its overlap with other and returns whether any area is left. The rectangle is
// overwritten even when the answer is false.
bool intersect(RECT& rect, const RECT& other) {
  rect = {std::max(rect.left, other.left), std::max(rect.top, other.top),
          std::min(rect.right, other.right), std::min(rect.bottom, other.bottom)};
  return rect.left < rect.right && rect.top < rect.bottom;
}

// With COLOR_WINDOW being 5, a background of 6 gives GetSysColorBrush(5). Null stays null, and
// WM_ERASEBKGND then reports that nothing was erased.
HBRUSH backgroundBrush(HBRUSH background) {
  const auto value = reinterpret_cast<std::uintptr_t>(background);
  // A class background of COLOR_* + 1 names a system colour.
  if (value != 0 && value <= kSysColorBrushes)
    return GetSysColorBrush(static_cast<int>(value - 1));
  return background;
}

// The default colours for a control about to paint: window colours for edit fields and list boxes,
// button-face colours for the other kinds. It sets the text and background colours on the device
// context and returns the brush for the control's background.
LRESULT controlColor(HWND window, UINT message, HDC hdc) {
  (void)window;
  const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
}

std::u16string textOf(LPCWSTR text) {
  return text ? std::u16string(text) : std::u16string();
}

} // namespace

namespace lumdex::user {

// Turns a handle into its record, or null if it isn't a live window. The shared pointer keeps the
// record usable even if a message sent meanwhile destroys the window, so after sending, test the
// handle with IsWindow and not the pointer.
std::shared_ptr<WindowObject> windowOf(HWND window) {
  return lumdex::findHandleAs<WindowObject>(window, HandleKind::Window);
}

// Climbs through child windows to the top-level window that holds them. Owners are not followed,
// and a handle that is not a window comes back unchanged.
HWND rootOf(HWND window) {
  HWND current = window;
  while (true) {
    const auto object = windowOf(current);
    if (!object)
      return current;
    HWND parent = placementParent(object);
    if (!parent)
      return current;
    current = parent;
  }
}

// Affects windows created on the calling thread only; null removes the hook.
void setCreateHook(CreateHook hook) {
  tlsCreateHook = hook;
}

void setHostData(HWND window, void* data) {
  if (const auto object = windowOf(window)) {
    std::lock_guard lock(object->mutex);
    object->hostData = data;
  }
}

void* hostData(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return nullptr;
  std::lock_guard lock(object->mutex);
  return object->hostData;
}

// Sets the margins between the window's rectangle and its client area. The outer rectangle stays,
// so a larger inset means a smaller client area and image, and the window gets WM_SIZE and a full
// repaint even if the insets are the same as before.
void setClientInsets(HWND window, const RECT& insets) {
  const auto object = windowOf(window);
  if (!object)
    return;
  {
    // This block must end before clientRectOf, which takes the same mutex.
    std::lock_guard lock(object->mutex);
    object->insets = insets;
    const SIZE size = object->clientSize();
    sizeImage(*object->image, size.cx, size.cy);
  }
  const RECT client = clientRectOf(object);
  SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  InvalidateRect(window, nullptr, TRUE);
}

// Takes over a position the user has already given the window. It sends the same messages as
// SetWindowPos but leaves out the host's Geometry notice.
void windowMovedByUser(HWND window, const RECT& rect) {
  const auto object = windowOf(window);
  if (!object)
    return;
  bool moved;
  bool sized;
  SIZE client;
  {
    std::lock_guard lock(object->mutex);
    // Both comparisons need the old rectangle, so they come before it is overwritten.
    moved = rect.left != object->rect.left || rect.top != object->rect.top;
    sized = rect.right - rect.left != object->rect.right - object->rect.left ||
            rect.bottom - rect.top != object->rect.bottom - object->rect.top;
    object->rect = rect;
    client = object->clientSize();
    if (sized)
      sizeImage(*object->image, client.cx, client.cy);
  }
  if (moved)
    SendMessageW(window, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  if (sized) {
    SendMessageW(window, WM_SIZE, IsZoomed(window) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(client.cx, client.cy));
    InvalidateRect(window, nullptr, TRUE);
  }
}

HWND createProxyWindow(const std::u16string& className) {
  // A static initialiser registers the proxy class once, even when several threads get here
  // together.
  static const ATOM atom = [] {
    static const WNDCLASSW proxyClass{0,       DefWindowProcW, 0,       0,       nullptr,
                                      nullptr, nullptr,        nullptr, nullptr, u"#LumdexProxy"};
    return RegisterClassW(&proxyClass);
  }();
  (void)atom;
  HWND window = CreateWindowExW(0, u"#LumdexProxy", className.c_str(), WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, nullptr, nullptr);
  if (const auto object = windowOf(window)) {
    std::lock_guard lock(object->mutex);
    object->remote = true;
  }
  return window;
}

bool isProxyWindow(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return false;
  std::lock_guard lock(object->mutex);
  return object->remote;
}

// Read without the mutex: the name is set before the handle exists, and nothing here changes it
// afterwards.
std::u16string className(HWND window) {
  const auto object = windowOf(window);
  return object ? object->className : std::u16string();
}

} // namespace lumdex::user

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0)
    return -1;
  // Multiplied in 64 bits, so the product of two ints can't overflow.
  const long long product = static_cast<long long>(number) * numerator;
  long long quotient = product / denominator;
  // Division cuts toward zero, and the remainder shows whether to step one further out. MulDiv(7,
  // 1, 2) has quotient 3 and remainder 1, and 2 * 1 >= 2 makes it 4; MulDiv(-7, 1, 2) becomes -4.
  const long long remainder = product % denominator;
  // Half away from zero.
  if (2 * (remainder < 0 ? -remainder : remainder) >=
      (denominator < 0 ? -denominator : denominator))
    quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
  // A result that doesn't fit an int gives -1, the same as division by zero. As -1 can also be a
  // true result, it doesn't prove failure by itself.
  if (quotient > INT_MAX || quotient < INT_MIN)
    return -1;
  return static_cast<int>(quotient);
}

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return registerClass(*windowClass);
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
  // The size check tells a WNDCLASSEXW from a structure of another layout before its other fields
  // are read.
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return registerClass(*windowClass);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  ClassTable& table = classTable();
  std::lock_guard lock(table.mutex);
  WindowClass* windowClass = className ? table.find(className) : nullptr;
  // The instance is compared only when both the caller and the class give one; a null on either
  // side matches.
  if (!windowClass || (instance && windowClass->instance && windowClass->instance != instance)) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows find their class by name when they are released, so the record has to outlast the last
  // of them.
  if (windowClass->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  table.classes.erase(std::find_if(table.classes.begin(), table.classes.end(),
                                   [&](const auto& entry) { return entry.get() == windowClass; }));
  return TRUE;
}

// The name pointer handed out points into the class record, so it is good only until the class is
// unregistered. The menu name is reported as null because registration doesn't keep it.
BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* description) {
  ClassTable& table = classTable();
  std::lock_guard lock(table.mutex);
  const WindowClass* windowClass = className ? table.find(className) : nullptr;
  if (!windowClass || !description) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *description = {windowClass->style,       windowClass->procedure,  windowClass->classExtra,
                  windowClass->windowExtra, windowClass->instance,   windowClass->icon,
                  windowClass->cursor,      windowClass->background, nullptr,
                  windowClass->name.c_str()};
  return TRUE;
}

int GetClassNameW(HWND window, LPWSTR name, int capacity) {
  const auto object = windowOf(window);
  if (!object || !name || capacity <= 0)
    return 0;
  // One place is kept for the terminating zero: with a capacity of 4, a longer name is cut to 3
  // characters and 3 is returned.
  const int length = std::min<int>(capacity - 1, static_cast<int>(object->className.size()));
  std::copy_n(object->className.data(), length, name);
  name[length] = 0;
  return length;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* parameter) {
  const auto parentObject = parent ? windowOf(parent) : nullptr;
  // A child must have a parent, and a parent that is given must exist. The error tells a bad
  // parent handle from the other bad arguments.
  if (width < 0 || height < 0 || (parent && !parentObject) || ((style & WS_CHILD) && !parent)) {
    SetLastError(parent && !parentObject ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  lumdex::user::currentQueue();
  auto window = std::make_shared<WindowObject>();
  {
    ClassTable& table = classTable();
    // Copying the fields and raising the count happen under one lock, so the class can't be
    // unregistered between being found and being counted.
    std::lock_guard lock(table.mutex);
    WindowClass* windowClass = className ? table.find(className) : nullptr;
    if (!windowClass) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    window->className = windowClass->name;
    window->atom = windowClass->atom;
    window->classStyle = windowClass->style;
    window->procedure = windowClass->procedure;
    window->background = windowClass->background;
    window->classCursor = windowClass->cursor;
    window->icon = windowClass->icon;
    // The window's extra bytes start at zero; GetWindowLongPtrW and SetWindowLongPtrW reach them
    // through indices from 0 up.
    window->extra.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
    ++windowClass->windows;
  }
  // WS_VISIBLE is held back so that the window starts hidden. ShowWindow at the end then sees a
  // real change and sends WM_SHOWWINDOW, tells the host and invalidates the window.
  const DWORD visible = style & WS_VISIBLE;
  window->title = textOf(windowName);
  window->style = style & ~WS_VISIBLE;
  window->exStyle = exStyle;
  window->rect = {x, y, x + width, y + height};
  window->threadId = GetCurrentThreadId();
  if (style & WS_CHILD) {
    window->parent = parent;
    // For a child window the menu argument carries the control's id.
    window->id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menu));
  } else {
    // The owner is the root of the window given, so naming a control inside a dialog makes the
    // dialog the owner. It is stored as parent too, which is why code that places windows tests
    // WS_CHILD first.
    window->owner = parent ? lumdex::user::rootOf(parent) : nullptr;
    window->parent = window->owner;
    window->menu = menu;
  }
  window->instance = instance;
  window->image = std::make_shared<BitmapObject>();
  window->image->topDown = true;
  const std::u16string name = window->className;
  const std::uint32_t id =
      sizeImage(*window->image, width, height) ? lumdex::addHandle(HandleKind::Window, window) : 0;
  // No handle was made, either because the image would be too large or because none was given out.
  // The class count raised above must be taken back, or the class could never be unregistered.
  if (id == 0) {
    ClassTable& table = classTable();
    std::lock_guard lock(table.mutex);
    if (WindowClass* windowClass = table.find(name.c_str()))
      --windowClass->windows;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HWND handle = lumdex::handleOf<HWND>(id);
  // The window joins its parent's or the top-level list before any message is sent, so handlers
  // can already find it. A new child goes to the back, below its siblings.
  if ((style & WS_CHILD) && parentObject) {
    std::lock_guard lock(parentObject->mutex);
    parentObject->children.push_back(handle);
  } else if (!(style & WS_CHILD)) {
    setTopLevel(handle, true);
  }
  if (auto* windowHost = host())
    windowHost->windowCreated(handle);
  // The host and then the hook see the window before WM_NCCREATE, so whatever they attach to it is
  // there for the first message.
  if (tlsCreateHook)
    tlsCreateHook(handle);

  CREATESTRUCTW create{
      parameter,  instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
      windowName, className, exStyle};
  // A zero answer refuses the window. It is already in the lists and known to the host, so it goes
  // through destroyTree, which undoes both.
  if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    destroyTree(handle);
    return nullptr;
  }
  // Here -1 means refusal, and the full DestroyWindow is used, which also takes care of owned
  // windows, capture and focus.
  if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // A handler may have destroyed the window while answering. The local shared pointer would still
  // work, so it's the handle that is tested, here and again before the return.
  if (!IsWindow(handle))
    return nullptr;
  const RECT client = clientRectOf(window);
  SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(x, y));
  // Tells the parent of the new child: WM_CREATE in the low word and the control id in the high
  // word. WS_EX_NOPARENTNOTIFY turns this off.
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(parent))
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(window->id)),
                 reinterpret_cast<LPARAM>(handle));
  if (visible && IsWindow(handle))
    ShowWindow(handle, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
  const auto object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(object->mutex);
    // Only the thread that created the window may destroy it; another thread gets
    // ERROR_ACCESS_DENIED.
    if (object->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Already on its way out, for example when a WM_DESTROY handler calls this again. Success is
    // reported and the outer call finishes the work.
    if (object->destroying)
      return TRUE;
    object->destroying = true;
  }
  // Windows it owns go first.
  for (HWND candidate : topLevelWindows()) {
    const auto owned = windowOf(candidate);
    if (!owned)
      continue;
    bool ownedHere;
    {
      std::lock_guard lock(owned->mutex);
      ownedHere = owned->owner == window && owned->threadId == GetCurrentThreadId();
    }
    if (ownedHere)
      DestroyWindow(candidate);
  }
  HWND parent = placementParent(object);
  if (IsWindowVisible(window)) {
    // Hidden first, so the host takes the window off the screen before its teardown messages run.
    setStyleBit(object, WS_VISIBLE, false);
    notify(window, WindowChange::Hidden);
  }
  DWORD exStyle;
  LONG_PTR id;
  {
    std::lock_guard lock(object->mutex);
    exStyle = object->exStyle;
    id = object->id;
  }
  if (parent && !(exStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(parent))
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(id)),
                 reinterpret_cast<LPARAM>(window));
  {
    // IsChild locks window records while captureMutex is held. Code that holds a window's mutex
    // must therefore not take captureMutex, or two threads could block each other.
    std::lock_guard lock(captureMutex);
    if (captureWindow == window || IsChild(window, captureWindow))
      captureWindow = nullptr;
  }
  // Focus moves out of the window and its descendants while they still exist, so the one losing it
  // can get WM_KILLFOCUS. It goes to the parent of a child, and to no window for a top-level one.
  if (tlsFocus == window || IsChild(window, tlsFocus))
    SetFocus(parent);
  destroyTree(window);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  return windowOf(window) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  const auto object = windowOf(window);
  if (!object)
    return 0;
  if (processId)
    *processId = static_cast<DWORD>(getpid());
  std::lock_guard lock(object->mutex);
  return object->threadId;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// The default answer to a message. Window procedures end here for what they don't handle, and much
// of the state depends on it: the title, the font and the closing of a window are all carried out
// by these cases.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto object = windowOf(window);
  if (!object)
    return 0;
  // When the message carries input data, the host may deal with it first; if it does, the cases
  // below are skipped.
  if (auto* windowHost = host()) {
    if (const auto* extra = lumdex::user::currentMessageExtra(window, message, wParam, lParam);
        extra && windowHost->defaultInput(window, message, *extra))
      return 0;
  }
  switch (message) {
  case WM_NCCREATE:
    return TRUE;
  case WM_CLOSE:
    DestroyWindow(window);
    return 0;
  case WM_SYSCOMMAND:
    // The low four bits are masked off because the system keeps them for its own use in this
    // message.
    if ((wParam & 0xFFF0) == 0xF060)
      SendMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  // An empty paint still has to be run: BeginPaint clears the update rectangles, and without that
  // the window would stay due for painting.
  case WM_PAINT: {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_ERASEBKGND: {
    HBRUSH brush;
    {
      std::lock_guard lock(object->mutex);
      brush = backgroundBrush(object->background);
    }
    // With no background brush, 0 says that nothing was erased, and BeginPaint passes that on as
    // fErase.
    if (!brush)
      return 0;
    RECT client{};
    GetClientRect(window, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
    return 1;
  }
  case WM_SETTEXT: {
    {
      std::lock_guard lock(object->mutex);
      object->title = textOf(reinterpret_cast<LPCWSTR>(lParam));
    }
    notify(window, WindowChange::Text);
    return TRUE;
  }
  case WM_GETTEXT: {
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    if (!buffer || wParam == 0)
      return 0;
    std::lock_guard lock(object->mutex);
    // wParam is the buffer's size with the terminating zero. For the title "Notes" and a size of
    // 4, "Not" is copied and 3 is returned.
    const std::size_t length = std::min<std::size_t>(wParam - 1, object->title.size());
    std::copy_n(object->title.data(), length, buffer);
    buffer[length] = 0;
    return static_cast<LRESULT>(length);
  }
  case WM_GETTEXTLENGTH: {
    std::lock_guard lock(object->mutex);
    return static_cast<LRESULT>(object->title.size());
  }
  case WM_SETFONT: {
    std::lock_guard lock(object->mutex);
    object->font = reinterpret_cast<HFONT>(wParam);
    return 0;
  }
  case WM_GETFONT: {
    std::lock_guard lock(object->mutex);
    return reinterpret_cast<LRESULT>(object->font);
  }
  case WM_SETCURSOR: {
    // The parent is asked first and can settle the cursor for its children. Only if it declines is
    // the window's own class cursor set, and then only over the client area.
    HWND parent = placementParent(object);
    if (parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
      return TRUE;
    HCURSOR cursor;
    {
      std::lock_guard lock(object->mutex);
      cursor = object->classCursor;
    }
    if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && cursor) {
      SetCursor(cursor);
      return TRUE;
    }
    return FALSE;
  }
  case WM_RBUTTONUP: {
    // The context menu follows the right button's release, at the screen point.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &point);
    // The point is packed into two 16-bit halves; the casts to WORD keep a negative x from
    // spilling into y. On a screen left of the origin the receiver has to read them back as signed
    // values.
    SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    return 0;
  }
  // Unhandled wheel turns and context menus climb from child to parent until a window handles them
  // or a top-level window is reached.
  case WM_CONTEXTMENU:
  case WM_MOUSEWHEEL:
    if (HWND parent = placementParent(object))
      return SendMessageW(parent, message, wParam, lParam);
    return 0;
  case WM_NCHITTEST:
    return HTCLIENT;
  case WM_MOUSEACTIVATE:
    return 1; // MA_ACTIVATE
  case WM_ACTIVATE:
    // An activated window takes the focus unless it is minimised. A procedure that wants the focus
    // on a control instead handles WM_ACTIVATE itself.
    if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(window))
      SetFocus(window);
    return 0;
  case WM_CTLCOLORMSGBOX:
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORDLG:
  case WM_CTLCOLORSCROLLBAR:
  case WM_CTLCOLORSTATIC:
    return controlColor(window, message, reinterpret_cast<HDC>(wParam));
  default:
    return 0;
  }
}

HWND GetDesktopWindow() {
  return desktop();
}

// Gives a device context that draws on the window's image; a null window means the desktop. Pair
// it with ReleaseDC, which is also what reports the drawing to the host.
HDC GetDC(HWND window) {
  if (!window)
    window = desktop();
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const HDC hdc =
      lumdex::gdi::createDC(std::make_unique<WindowTarget>(object, lumdex::handleId(window)));
  if (hdc) {
    std::lock_guard lock(object->mutex);
    // Listed with the window, so ReleaseDC can tell that the context belongs to it and
    // releaseWindow can delete those never given back.
    object->dcs.push_back(hdc);
  }
  return hdc;
}

// The image covers just the client area, so a window device context is the same as a client one.
HDC GetWindowDC(HWND window) {
  return GetDC(window);
}

int ReleaseDC(HWND window, HDC hdc) {
  if (!window)
    window = desktop();
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object)
    return 0;
  {
    std::lock_guard lock(object->mutex);
    // A context that isn't listed for this window is refused with 0, so it can't be released twice
    // or through the wrong window.
    const auto found = std::find(object->dcs.begin(), object->dcs.end(), hdc);
    if (found == object->dcs.end())
      return 0;
    object->dcs.erase(found);
  }
  DeleteDC(hdc);
  // What was drawn isn't tracked, so the whole client area is reported as changed.
  if (auto* windowHost = host())
    windowHost->imageChanged(window, clientRectOf(object));
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  // A context that draws on something other than a window fails the cast and gives null.
  const auto* target = context ? dynamic_cast<const WindowTarget*>(context->target.get()) : nullptr;
  return target ? lumdex::handleOf<HWND>(target->windowId()) : nullptr;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = clientRectOf(object);
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT result;
  {
    std::lock_guard lock(object->mutex);
    result = object->rect;
  }
  // A child's position counts from its parent's client area.
  if (HWND parent = placementParent(object)) {
    const POINT origin = clientOrigin(parent);
    // The stored rectangle of a child is moved by its parent's client origin. A child at (10,
    // 20)-(30, 40) in a client area that starts at (104, 73) is reported as (114, 93)-(134, 113).
    result = {result.left + origin.x, result.top + origin.y, result.right + origin.x,
              result.bottom + origin.y};
  }
  *rect = result;
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool moved = false;
  bool sized = false;
  RECT rect;
  SIZE client;
  {
    std::lock_guard lock(object->mutex);
    // Worked out on a copy, so a refused size leaves the window as it was, its position included.
    rect = object->rect;
    if (!(flags & SWP_NOMOVE)) {
      moved = x != rect.left || y != rect.top;
      rect = {x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};
    }
    if (!(flags & SWP_NOSIZE)) {
      if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      // Compares the sizes only; a move made just above has shifted both edges alike and doesn't
      // count as a change of size.
      sized = width != rect.right - rect.left || height != rect.bottom - rect.top;
      // clientSize reads the object's own rectangle, so the new one is put in place before the
      // image is sized, and the old one is put back if the image would be too large.
      const RECT old = object->rect;
      object->rect = {rect.left, rect.top, rect.left + width, rect.top + height};
      const SIZE size = object->clientSize();
      if (!sizeImage(*object->image, size.cx, size.cy)) {
        object->rect = old;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      rect = object->rect;
    }
    object->rect = rect;
    client = object->clientSize();
  }
  HWND parent = placementParent(object);
  if (!(flags & SWP_NOZORDER))
    reorder(window, parent, insertAfter);
  // The host gets one notice: Geometry if the window moved or changed size, else ZOrder. A call
  // that changes neither and has SWP_NOZORDER sends none.
  if (moved || sized || !(flags & SWP_NOZORDER))
    notify(window, moved || sized ? WindowChange::Geometry : WindowChange::ZOrder);
  // The mutex has been released by now, as handlers of these messages commonly ask for the
  // window's rectangle or move its children.
  if (moved)
    SendMessageW(window, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  if (sized) {
    SendMessageW(window, WM_SIZE, IsZoomed(window) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(client.cx, client.cy));
    if (!(flags & SWP_NOREDRAW))
      InvalidateRect(window, nullptr, TRUE);
  }
  if (flags & SWP_SHOWWINDOW)
    ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  else if (flags & SWP_HIDEWINDOW)
    ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Shows, hides, maximises, restores or minimises a window. The result says whether it was visible
// before, not whether the call worked.
BOOL ShowWindow(HWND window, int command) {
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DWORD style;
  {
    std::lock_guard lock(object->mutex);
    style = object->style;
  }
  const bool wasVisible = (style & WS_VISIBLE) != 0;
  if (command == SW_HIDE) {
    if (!wasVisible)
      return FALSE;
    // Sent while the window still counts as visible; the bit is cleared after it and the host is
    // told last.
    SendMessageW(window, WM_SHOWWINDOW, FALSE, 0);
    setStyleBit(object, WS_VISIBLE, false);
    notify(window, WindowChange::Hidden);
    if (tlsFocus == window || IsChild(window, tlsFocus))
      SetFocus(placementParent(object));
    return TRUE;
  }
  HWND parent = placementParent(object);
  // Besides the explicit command, a hidden window that already has WS_MAXIMIZE is maximised when
  // shown in an ordinary way, which is how a window created with that style gets its full size.
  const bool maximise =
      command == SW_SHOWMAXIMIZED || ((command == SW_SHOW || command == SW_SHOWNORMAL ||
                                       command == SW_SHOWDEFAULT || command == SW_SHOWNA) &&
                                      (style & WS_MAXIMIZE) && !wasVisible);
  if (maximise) {
    {
      std::lock_guard lock(object->mutex);
      // Keeps the rectangle to go back to. The style bit alone can't decide this: a window created
      // with WS_MAXIMIZE has the bit before it has ever filled the area. A visible maximised
      // window keeps the rectangle saved earlier.
      if (!(object->style & WS_MAXIMIZE) || !wasVisible)
        object->restoreRect = object->rect;
      object->style = (object->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    }
    const RECT area = maximisedRect(parent);
    SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
    RECT restore{};
    bool restoring;
    {
      std::lock_guard lock(object->mutex);
      restoring = (object->style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0;
      restore = object->restoreRect;
      object->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    }
    // Only a window that was maximised or minimised goes back, and only if a rectangle was saved.
    // One minimised without ever being maximised has kept its own rectangle and needs no move.
    if (restoring && restore.right > restore.left)
      SetWindowPos(window, nullptr, restore.left, restore.top, restore.right - restore.left,
                   restore.bottom - restore.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
             command == SW_SHOWMINNOACTIVE) {
    // Minimising sets the style bit alone; the rectangle and image stay, and the host learns of it
    // from the notice below.
    setStyleBit(object, WS_MINIMIZE, true);
  }
  // A hidden window goes through the full showing sequence and is invalidated with all its
  // children. One already visible just has the host look at its geometry again.
  if (!wasVisible) {
    SendMessageW(window, WM_SHOWWINDOW, TRUE, 0);
    setStyleBit(object, WS_VISIBLE, true);
    notify(window, WindowChange::Shown);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  } else {
    notify(window, WindowChange::Geometry);
  }
  const bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                        command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  // Child windows are not activated, and neither is any window shown by one of the commands that
  // leave activation alone.
  if (activate && !parent)
    SetActiveWindow(window);
  return wasVisible ? TRUE : FALSE;
}

// A window counts as visible only if it and each parent up to the top-level window have
// WS_VISIBLE; a shown control in a hidden dialog is therefore not visible.
BOOL IsWindowVisible(HWND window) {
  for (HWND current = window; current;) {
    const auto object = windowOf(current);
    if (!object)
      return FALSE;
    HWND parent;
    {
      std::lock_guard lock(object->mutex);
      if (!(object->style & WS_VISIBLE))
        return FALSE;
      parent = (object->style & WS_CHILD) ? object->parent : nullptr;
    }
    current = parent;
  }
  return TRUE;
}

BOOL IsZoomed(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  std::lock_guard lock(object->mutex);
  return (object->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  std::lock_guard lock(object->mutex);
  return (object->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  if (!IsWindow(window) || !point)
    return FALSE;
  const POINT origin = clientOrigin(window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  if (!IsWindow(window) || !point)
    return FALSE;
  const POINT origin = clientOrigin(window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

// Moves points from one window's client coordinates to another's, with null standing for the
// screen. From an origin of (100, 50) to one of (30, 20), each point gains (70, 30). The same
// shift is returned, x in the low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  const POINT fromOrigin = from ? clientOrigin(from) : POINT{0, 0};
  const POINT toOrigin = to ? clientOrigin(to) : POINT{0, 0};
  const LONG dx = fromOrigin.x - toOrigin.x;
  const LONG dy = fromOrigin.y - toOrigin.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELPARAM(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Takes the point in the parent's client coordinates and looks one level down. The front of the
// list is the top, so the first visible child that holds the point wins. The parent itself is
// returned where no child is, and null outside its client area.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  const auto object = windowOf(parent);
  if (!object)
    return nullptr;
  RECT client = clientRectOf(object);
  if (point.x < client.left || point.y < client.top || point.x >= client.right ||
      point.y >= client.bottom)
    return nullptr;
  std::vector<HWND> children;
  {
    std::lock_guard lock(object->mutex);
    children = object->children;
  }
  for (HWND child : children) {
    const auto childObject = windowOf(child);
    if (!childObject)
      continue;
    std::lock_guard lock(childObject->mutex);
    const RECT& rect = childObject->rect;
    if ((childObject->style & WS_VISIBLE) && point.x >= rect.left && point.x < rect.right &&
        point.y >= rect.top && point.y < rect.bottom)
      return child;
  }
  return parent;
}

HWND WindowFromPoint(POINT point) {
  // The newest visible top-level window holding the point, then its deepest visible child there.
  const std::vector<HWND> windows = topLevelWindows();
  // The desktop is passed over here and used only as the last answer, because it would otherwise
  // match any point on the screen.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    HWND window = *it;
    RECT rect{};
    if (window == desktop() || !IsWindowVisible(window) || !GetWindowRect(window, &rect) ||
        point.x < rect.left || point.x >= rect.right || point.y < rect.top ||
        point.y >= rect.bottom)
      continue;
    // Goes one level down in each round, converting the screen point afresh for each window. It
    // stops when no child holds the point; a point on the window's frame gives null from
    // ChildWindowFromPoint and stops it too.
    while (true) {
      POINT local = point;
      ScreenToClient(window, &local);
      HWND child = ChildWindowFromPoint(window, local);
      if (!child || child == window)
        return window;
      window = child;
    }
  }
  return desktop();
}

HWND GetParent(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return nullptr;
  std::lock_guard lock(object->mutex);
  return (object->style & WS_CHILD) ? object->parent : object->owner;
}

// Moves a window to a new parent, or makes it top-level when the parent is null. The child bit and
// the two window lists have to change together, because placement and visibility go by the bit
// while searches go by the lists.
HWND SetParent(HWND window, HWND parent) {
  const auto object = windowOf(window);
  if (!object || (parent && !IsWindow(parent)) || parent == window) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old;
  {
    std::lock_guard lock(object->mutex);
    old = object->parent;
  }
  // The old parent, the window and the new parent are locked one after another and not together,
  // so no order between their mutexes is needed.
  eraseFromParent(window, old);
  {
    std::lock_guard lock(object->mutex);
    object->parent = parent;
    if (parent)
      object->style |= WS_CHILD;
    else
      object->style &= ~WS_CHILD;
  }
  if (const auto parentObject = parent ? windowOf(parent) : nullptr) {
    std::lock_guard lock(parentObject->mutex);
    // Goes to the front, so the window is on top of its new siblings; a newly created child goes
    // to the back.
    parentObject->children.insert(parentObject->children.begin(), window);
  }
  setTopLevel(window, parent == nullptr);
  notify(window, WindowChange::Parent);
  return old ? old : desktop();
}

HWND GetWindow(HWND window, UINT command) {
  const auto object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (command == GW_CHILD) {
    std::lock_guard lock(object->mutex);
    return object->children.empty() ? nullptr : object->children.front();
  }
  if (command == GW_OWNER) {
    std::lock_guard lock(object->mutex);
    return (object->style & WS_CHILD) ? nullptr : object->owner;
  }
  // Sibling order is kept in the parent's list. A window without a placement parent has no
  // siblings here, so it is its own first and last and has no next or previous.
  HWND parent = placementParent(object);
  const auto parentObject = parent ? windowOf(parent) : nullptr;
  if (!parentObject)
    return command == GW_HWNDFIRST || command == GW_HWNDLAST ? window : nullptr;
  std::lock_guard lock(parentObject->mutex);
  const auto& siblings = parentObject->children;
  const auto found = std::find(siblings.begin(), siblings.end(), window);
  switch (command) {
  case GW_HWNDFIRST:
    return siblings.empty() ? nullptr : siblings.front();
  case GW_HWNDLAST:
    return siblings.empty() ? nullptr : siblings.back();
  case GW_HWNDNEXT:
    return found == siblings.end() || found + 1 == siblings.end() ? nullptr : *(found + 1);
  case GW_HWNDPREV:
    return found == siblings.end() || found == siblings.begin() ? nullptr : *(found - 1);
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
}

HWND GetTopWindow(HWND window) {
  return GetWindow(window ? window : desktop(), GW_CHILD);
}

// Whether parent is somewhere above window. A window is not its own child, so callers that mean
// the window or anything inside it test for equality as well.
BOOL IsChild(HWND parent, HWND window) {
  if (!parent || !window)
    return FALSE;
  for (HWND current = GetParent(window); current; current = GetParent(current)) {
    if (current == parent)
      return TRUE;
    const auto object = windowOf(current);
    if (!object || !placementParent(object))
      break;
  }
  return FALSE;
}

HWND GetAncestor(HWND window, UINT flags) {
  const auto object = windowOf(window);
  if (!object)
    return nullptr;
  if (flags == GA_PARENT)
    return placementParent(object) ? placementParent(object) : desktop();
  return lumdex::user::rootOf(window);
}

namespace {

// Visits each child and then its descendants, depth first. FALSE means that the callback asked to
// stop, and it is passed up so the outer levels stop too.
BOOL enumChildren(HWND parent, WNDENUMPROC callback, LPARAM data) {
  const auto object = windowOf(parent);
  if (!object)
    return TRUE;
  std::vector<HWND> children;
  {
    std::lock_guard lock(object->mutex);
    children = object->children;
  }
  for (HWND child : children) {
    // The list is a copy, and an earlier callback may have destroyed some of the windows in it.
    if (!IsWindow(child))
      continue;
    if (!callback(child, data) || !enumChildren(child, callback, data))
      return FALSE;
  }
  return TRUE;
}

} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data) {
  if (!callback)
    return FALSE;
  // Whether the callback stopped early is not reported; TRUE is returned either way.
  enumChildren(parent, callback, data);
  return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  bool wasDisabled;
  {
    std::lock_guard lock(object->mutex);
    wasDisabled = (object->style & WS_DISABLED) != 0;
  }
  // The window is already in the state asked for, so no message is sent. The result is the earlier
  // state, TRUE meaning that it was disabled.
  if (wasDisabled == !enable)
    return wasDisabled ? TRUE : FALSE;
  setStyleBit(object, WS_DISABLED, !enable);
  // A disabled window must not go on receiving keys, so focus leaves it and its descendants before
  // WM_ENABLE is sent.
  if (!enable && (tlsFocus == window || IsChild(window, tlsFocus)))
    SetFocus(nullptr);
  SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  notify(window, WindowChange::Enabled);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  std::lock_guard lock(object->mutex);
  return (object->style & WS_DISABLED) ? FALSE : TRUE;
}

// Moves the calling thread's focus and returns the window that had it. Null takes the focus away
// from all of the thread's windows.
HWND SetFocus(HWND window) {
  if (window && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old = tlsFocus;
  if (old == window)
    return old;
  // Changed before any message goes out, so a handler that calls GetFocus sees the new window, and
  // one that sets the same focus again returns at once.
  tlsFocus = window;
  if (old && IsWindow(old))
    SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere. Then WM_SETFOCUS is not sent to
  // this window, and the host is given the focus as it now stands.
  if (window && tlsFocus == window)
    SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  if (auto* windowHost = host())
    windowHost->focusChanged(tlsFocus);
  return old;
}

HWND GetFocus() {
  // Forgets a window that no longer exists, so callers don't get a dead handle.
  if (tlsFocus && !IsWindow(tlsFocus))
    tlsFocus = nullptr;
  return tlsFocus;
}

HWND SetActiveWindow(HWND window) {
  // Activation belongs to top-level windows, so a child stands for its root.
  if (window)
    window = lumdex::user::rootOf(window);
  HWND old = tlsActive;
  if (old == window)
    return old;
  tlsActive = window;
  if (old && IsWindow(old))
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
  // With null the old window is deactivated, but the process's foreground window stays as it was.
  if (window) {
    {
      std::lock_guard lock(captureMutex);
      foregroundWindow = window;
    }
    // The default handling of this message gives the window the focus, so the host hears of the
    // activation after the focus has moved.
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    if (auto* windowHost = host())
      windowHost->activated(window);
  }
  return old;
}

HWND GetActiveWindow() {
  if (tlsActive && !IsWindow(tlsActive))
    tlsActive = nullptr;
  return tlsActive;
}

BOOL SetForegroundWindow(HWND window) {
  // A proxy has no window of its own to activate here, so the host is asked to bring the real one
  // forward. Without a host that fails.
  if (lumdex::user::isProxyWindow(window)) {
    auto* windowHost = host();
    return windowHost ? windowHost->activateRemote(window) : FALSE;
  }
  if (!IsWindow(window))
    return FALSE;
  SetActiveWindow(window);
  return TRUE;
}

HWND GetForegroundWindow() {
  std::lock_guard lock(captureMutex);
  return foregroundWindow;
}

BOOL BringWindowToTop(HWND window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Sends the mouse to one window for the whole process and returns the one that had it. A handle
// that is not a window leaves no capture.
HWND SetCapture(HWND window) {
  HWND old;
  {
    std::lock_guard lock(captureMutex);
    old = captureWindow;
    captureWindow = IsWindow(window) ? window : nullptr;
  }
  // Messages go out after captureMutex is released, since a handler may call ReleaseCapture. For
  // the same reason the host is given a fresh GetCapture and not the argument.
  if (old != window) {
    if (old && IsWindow(old))
      SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    if (auto* windowHost = host())
      windowHost->captureChanged(GetCapture());
  }
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard lock(captureMutex);
    old = captureWindow;
    captureWindow = nullptr;
  }
  // Message and host notice are sent only if a window really had the capture, so releasing twice
  // does nothing more.
  if (old) {
    if (IsWindow(old))
      SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    if (auto* windowHost = host())
      windowHost->captureChanged(nullptr);
  }
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lock(captureMutex);
  return captureWindow;
}

// Goes through WM_SETTEXT, so a control that keeps its own text can handle it. The default
// handling stores the title and tells the host.
BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!IsWindow(window))
    return FALSE;
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int capacity) {
  if (!text || capacity <= 0)
    return 0;
  // Emptied first, so the caller has a valid string even if the window is gone or its procedure
  // writes nothing.
  text[0] = 0;
  if (!IsWindow(window))
    return 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                       reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window) {
  return IsWindow(window) ? static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// Looks at direct children only, in sibling order, so with equal ids the topmost one is returned.
HWND GetDlgItem(HWND dialog, int id) {
  const auto object = windowOf(dialog);
  if (!object)
    return nullptr;
  std::vector<HWND> children;
  {
    std::lock_guard lock(object->mutex);
    children = object->children;
  }
  for (HWND child : children) {
    const auto childObject = windowOf(child);
    if (!childObject)
      continue;
    std::lock_guard lock(childObject->mutex);
    if (childObject->id == id)
      return child;
  }
  return nullptr;
}

// Zero for a top-level window.
int GetDlgCtrlID(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return 0;
  std::lock_guard lock(object->mutex);
  return (object->style & WS_CHILD) ? static_cast<int>(object->id) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  const auto object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard lock(object->mutex);
  switch (index) {
  case GWLP_WNDPROC:
    return reinterpret_cast<LONG_PTR>(object->procedure);
  case GWLP_HINSTANCE:
    return reinterpret_cast<LONG_PTR>(object->instance);
  case GWLP_HWNDPARENT:
    return reinterpret_cast<LONG_PTR>(object->parent);
  case GWLP_ID:
    return object->id;
  case GWL_STYLE:
    // Passes through LONG, so a style with the highest bit set, such as WS_POPUP, comes out
    // negative. Cast to DWORD before comparing.
    return static_cast<LONG>(object->style);
  case GWL_EXSTYLE:
    return static_cast<LONG>(object->exStyle);
  case GWLP_USERDATA:
    return object->userData;
  default:
    // Indices from 0 up are byte offsets into the extra bytes, and the whole value has to fit.
    // With 16 extra bytes and an 8-byte LONG_PTR, 0 to 8 are accepted. The memcpy allows offsets
    // that are not aligned.
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > object->extra.size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    LONG_PTR value;
    std::memcpy(&value, object->extra.data() + index, sizeof value);
    return value;
  }
}

// Replaces one value of the window and returns the old one. A zero result can be an old value of
// zero or a failure, so the last error has to be looked at to tell them apart.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  const auto object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  WindowChange change = WindowChange::Style;
  bool changed = false;
  {
    std::lock_guard lock(object->mutex);
    switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(object->procedure);
      object->procedure = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(object->instance);
      object->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_ID:
      old = object->id;
      object->id = value;
      break;
    case GWL_STYLE:
      old = static_cast<LONG>(object->style);
      // Visibility and the child bit change only through their own calls.
      object->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_CHILD)) |
                      (object->style & (WS_VISIBLE | WS_CHILD));
      changed = true;
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(object->exStyle);
      object->exStyle = static_cast<DWORD>(value);
      changed = true;
      break;
    case GWLP_USERDATA:
      old = object->userData;
      object->userData = value;
      break;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(object->owner);
      // Sets the owner of a top-level window, keeping owner and parent equal as CreateWindowExW
      // does. A child is left alone; its parent changes through SetParent, which also updates the
      // lists.
      if (!(object->style & WS_CHILD))
        object->owner = object->parent = reinterpret_cast<HWND>(value);
      break;
    default:
      if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > object->extra.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      std::memcpy(&old, object->extra.data() + index, sizeof old);
      std::memcpy(object->extra.data() + index, &value, sizeof value);
      break;
    }
  }
  // Compared with what was stored, not with what was asked for. A call that only tries to clear
  // WS_VISIBLE leaves the style as it was, and then neither the host notice nor WM_STYLECHANGED is
  // sent.
  if (changed && static_cast<DWORD>(old) != static_cast<DWORD>(GetWindowLongPtrW(window, index))) {
    notify(window, change);
    STYLESTRUCT styles{static_cast<DWORD>(old),
                       static_cast<DWORD>(GetWindowLongPtrW(window, index))};
    SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(static_cast<LONG_PTR>(index)),
                 reinterpret_cast<LPARAM>(&styles));
  }
  return old;
}

// Answers from the window's own copy of the class fields, taken at creation.
LONG_PTR GetClassLongPtrW(HWND window, int index) {
  const auto object = windowOf(window);
  if (!object)
    return 0;
  std::lock_guard lock(object->mutex);
  switch (index) {
  case GCL_STYLE:
    return static_cast<LONG_PTR>(object->classStyle);
  case GCLP_HCURSOR:
    return reinterpret_cast<LONG_PTR>(object->classCursor);
  case GCLP_HBRBACKGROUND:
    return reinterpret_cast<LONG_PTR>(object->background);
  case GCLP_HICON:
    return reinterpret_cast<LONG_PTR>(object->icon);
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
}

// Changes this window's copy only. The registered class, the other windows of the class and
// windows created later keep their values.
LONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  const auto object = windowOf(window);
  if (!object)
    return 0;
  std::lock_guard lock(object->mutex);
  LONG_PTR old = 0;
  switch (index) {
  case GCL_STYLE:
    old = static_cast<LONG_PTR>(object->classStyle);
    object->classStyle = static_cast<UINT>(value);
    break;
  case GCLP_HCURSOR:
    old = reinterpret_cast<LONG_PTR>(object->classCursor);
    object->classCursor = reinterpret_cast<HCURSOR>(value);
    break;
  case GCLP_HBRBACKGROUND:
    old = reinterpret_cast<LONG_PTR>(object->background);
    object->background = reinterpret_cast<HBRUSH>(value);
    break;
  case GCLP_HICON:
    old = reinterpret_cast<LONG_PTR>(object->icon);
    object->icon = reinterpret_cast<HICON>(value);
    break;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    break;
  }
  return old;
}

LONG GetWindowLongW(HWND window, int index) {
  return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

HMENU GetMenu(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return nullptr;
  std::lock_guard lock(object->mutex);
  // A child has an id in place of a menu, so it reports none, and SetMenu refuses it.
  return (object->style & WS_CHILD) ? nullptr : object->menu;
}

BOOL SetMenu(HWND window, HMENU menu) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  {
    std::lock_guard lock(object->mutex);
    if (object->style & WS_CHILD)
      return FALSE;
    object->menu = menu;
  }
  notify(window, WindowChange::Menu);
  return TRUE;
}

BOOL DrawMenuBar(HWND window) {
  if (!IsWindow(window))
    return FALSE;
  // Sends the host the same notice as SetMenu, for a menu whose items changed while its handle
  // stayed the same.
  notify(window, WindowChange::Menu);
  return TRUE;
}

// Marks a part of the client area, or all of it for null, as needing a repaint. Nothing is drawn
// here: the owning thread's queue is told, and the painting comes with a later WM_PAINT.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  DWORD threadId;
  {
    std::lock_guard lock(object->mutex);
    const SIZE size = object->clientSize();
    RECT area{0, 0, size.cx, size.cy};
    // Cut to the client area; a rectangle wholly outside it needs no paint and still counts as
    // success.
    if (rect && !intersect(area, *rect))
      return TRUE;
    if (area.left >= area.right || area.top >= area.bottom)
      return TRUE;
    object->update.push_back(area);
    // A few rectangles at most: many small ones become their union.
    if (object->update.size() > 16)
      object->update = {unionOf(object->update)};
    // Once asked for, erasing stays due until BeginPaint takes it, even if later calls pass FALSE.
    object->erase = object->erase || erase;
    threadId = object->threadId;
  }
  lumdex::user::noteInvalid(window, threadId, true);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  bool empty;
  DWORD threadId;
  {
    std::lock_guard lock(object->mutex);
    if (!rect) {
      object->update.clear();
      object->internalPaint = false;
    } else {
      // Rectangles inside the validated one go; others stay whole.
      auto& update = object->update;
      update.erase(std::remove_if(update.begin(), update.end(),
                                  [&](const RECT& r) {
                                    // With (0,0)-(10,10) and (5,5)-(30,30) pending, validating
                                    // (0,0)-(20,20) removes the first and keeps all of the second.
                                    // Too much may be painted, but nothing that is due gets lost.
                                    return r.left >= rect->left && r.top >= rect->top &&
                                           r.right <= rect->right && r.bottom <= rect->bottom;
                                  }),
                   update.end());
    }
    // The queue is told to stop only when neither a rectangle nor an internal paint is left.
    // Validating a part doesn't cancel an internal paint; validating with null does.
    empty = object->update.empty() && !object->internalPaint;
    if (object->update.empty())
      object->erase = false;
    threadId = object->threadId;
  }
  if (empty)
    lumdex::user::noteInvalid(window, threadId, false);
  return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  RECT box;
  {
    std::lock_guard lock(object->mutex);
    // One box around all pending rectangles, so it can take in areas that are still valid. The
    // pending list is not changed.
    box = unionOf(object->update);
  }
  if (rect)
    *rect = box;
  (void)erase;
  return box.right > box.left && box.bottom > box.top;
}

BOOL UpdateWindow(HWND window) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  bool due;
  {
    std::lock_guard lock(object->mutex);
    due = !object->update.empty() || object->internalPaint;
  }
  // Sent straight to the procedure, so the painting is done when this returns. A hidden window
  // isn't painted and keeps its rectangles for later.
  if (due && IsWindowVisible(window))
    SendMessageW(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  RECT area{};
  const RECT* part = rect;
  // A rectangle wins over a region, and a region is reduced to its bounding box, so more than the
  // region itself may be repainted. With neither, the whole client area is meant.
  if (!part && region && GetRgnBox(region, &area) != ERROR)
    part = &area;
  if (flags & RDW_INVALIDATE)
    InvalidateRect(window, part, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_INTERNALPAINT) {
    DWORD threadId;
    {
      std::lock_guard lock(object->mutex);
      object->internalPaint = true;
      threadId = object->threadId;
    }
    lumdex::user::noteInvalid(window, threadId, true);
  }
  if (flags & RDW_VALIDATE)
    ValidateRect(window, part);
  if (flags & RDW_ALLCHILDREN) {
    std::vector<HWND> children;
    {
      std::lock_guard lock(object->mutex);
      children = object->children;
    }
    // Children are treated whole, whatever part was given for this window. They get the same
    // flags, so with RDW_UPDATENOW they paint before this window does.
    for (HWND child : children)
      RedrawWindow(child, nullptr, nullptr, flags);
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
    UpdateWindow(window);
  return TRUE;
}

// Starts a paint: takes over the pending rectangles, makes a device context clipped to them and
// has the background erased. EndPaint has to follow to delete the context and report the area to
// the host.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  const auto object = windowOf(window);
  if (!object || !paint) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::vector<RECT> update;
  bool erase;
  DWORD threadId;
  {
    std::lock_guard lock(object->mutex);
    // Swapped out and cleared in one step, so whatever is invalidated during the painting gathers
    // in the empty list and leads to another paint instead of being lost.
    update.swap(object->update);
    erase = object->erase;
    object->erase = false;
    object->internalPaint = false;
    threadId = object->threadId;
  }
  // Told before any painting, so that an InvalidateRect made by a handler comes after it and stays
  // in force.
  lumdex::user::noteInvalid(window, threadId, false);
  HDC hdc = GetDC(window);
  *paint = {};
  paint->hdc = hdc;
  // The box around all the rectangles is only a hint to the painter; the clip set below is exact
  // and leaves out the gaps between them.
  paint->rcPaint = unionOf(update);
  if (hdc && !update.empty()) {
    if (const auto context = lumdex::deviceContextOf(hdc))
      context->clip = regionOf(update, paint->rcPaint);
  } else if (hdc) {
    // Nothing is invalid: the device context draws nowhere.
    if (const auto context = lumdex::deviceContextOf(hdc))
      context->clip = std::make_shared<lumdex::ClipRegion>();
  }
  paint->fErase = erase ? TRUE : FALSE;
  // Erasing comes after the clip is set, so it can't touch valid pixels. If the procedure answers
  // 0, fErase stays TRUE and the painter has to fill the background itself.
  if (erase && hdc && !update.empty())
    paint->fErase =
        SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  return hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint)
    return FALSE;
  const auto object = windowOf(window);
  if (!object)
    return FALSE;
  {
    std::lock_guard lock(object->mutex);
    const auto found = std::find(object->dcs.begin(), object->dcs.end(), paint->hdc);
    // Takes only a context that this window lists, so a second EndPaint with the same structure
    // fails and doesn't delete it again.
    if (found == object->dcs.end())
      return FALSE;
    object->dcs.erase(found);
  }
  DeleteDC(paint->hdc);
  const RECT& area = paint->rcPaint;
  // Only the painted box is reported, and nothing if it was empty. That is why this doesn't go
  // through ReleaseDC, which reports the whole client area.
  if (area.right > area.left && area.bottom > area.top) {
    if (auto* windowHost = host())
      windowHost->imageChanged(window, area);
  }
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
    return 0;
  // Four strips one pixel wide, drawn inside the rectangle. The corners are filled twice, which
  // makes no difference with a solid fill.
  const RECT edges[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
                         {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                         {rect->left, rect->top, rect->left + 1, rect->bottom},
                         {rect->right - 1, rect->top, rect->right, rect->bottom}};
  for (const RECT& edge : edges) {
    if (!FillRect(hdc, &edge, brush))
      return 0;
  }
  return 1;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!rect)
    return FALSE;
  // Alternate pixels of the frame inverted, so drawing it twice erases it.
  for (LONG x = rect->left; x < rect->right; ++x) {
    for (LONG y : {rect->top, rect->bottom - 1}) {
      if (((x + y) & 1) == 0) {
        const RECT pixel{x, y, x + 1, y + 1};
        InvertRect(hdc, &pixel);
      }
    }
  }
  // Starts and ends one row in, because the corners belong to the rows above; inverting a corner
  // twice would bring back its old colour.
  for (LONG y = rect->top + 1; y < rect->bottom - 1; ++y) {
    for (LONG x : {rect->left, rect->right - 1}) {
      if (((x + y) & 1) == 0) {
        const RECT pixel{x, y, x + 1, y + 1};
        InvertRect(hdc, &pixel);
      }
    }
  }
  return TRUE;
}

// Looks for a top-level window by class, title or both, the oldest first; null matches anything.
// Class names ignore letter case, titles must match exactly.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  for (HWND window : topLevelWindows()) {
    const auto object = windowOf(window);
    if (!object || window == desktop())
      continue;
    std::lock_guard lock(object->mutex);
    // Proxies stand for windows elsewhere, and windows being destroyed are about to lose their
    // handles, so neither is offered.
    if (object->remote || object->destroying)
      continue;
    if (className &&
        (IS_INTRESOURCE(className)
             ? object->atom != reinterpret_cast<std::uintptr_t>(className)
             : lumdex::compareNoCase(object->className.data(),
                                     static_cast<std::ptrdiff_t>(object->className.size()),
                                     className, -1) != 0))
      continue;
    if (windowName && object->title != windowName)
      continue;
    return window;
  }
  // Only a class given by name can be looked for outside this process. The title isn't passed on,
  // so the host's answer goes by class alone.
  if (className && !IS_INTRESOURCE(className)) {
    if (auto* windowHost = host())
      return windowHost->findRemoteWindow(className);
  }
  return nullptr;
}

// Shares the window's image with the caller. Its pixels may still be empty if nothing has drawn
// into the window since it was sized.
std::shared_ptr<BitmapObject> lumdex::windowImage(HWND window) {
  const std::shared_ptr<WindowObject> object = windowOf(window);
  return object ? object->image : nullptr;
}
