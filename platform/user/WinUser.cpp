#include "platform/user/WinUser.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/text/WinCase.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

using lumdex::BitmapObject;
using lumdex::HandleKind;

// Images larger than this are refused.
constexpr std::size_t kMostImageBytes = std::size_t{1} << 28;
// Atoms of registered classes count from here, as Windows numbers them.
constexpr ATOM kFirstAtom = 0xC000;

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  int windows = 0;
};

struct WindowObject : lumdex::HandleObject {
  std::u16string className;
  std::u16string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{}; // relative to the parent's window for child windows, else on the screen
  HWND parent = nullptr;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;
  std::shared_ptr<BitmapObject> image;
  std::vector<HDC> dcs;
  std::mutex mutex;
};

class ClassTable {
public:
  std::mutex mutex;
  std::vector<WindowClass> classes;
  ATOM nextAtom = kFirstAtom;

  WindowClass* find(LPCWSTR name) {
    // A "name" below 0x10000 is an atom.
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    for (WindowClass& windowClass : classes) {
      if (value < 0x10000
              ? windowClass.atom == value
              : lumdex::compareNoCase(windowClass.name.data(),
                                      static_cast<std::ptrdiff_t>(windowClass.name.size()), name,
                                      -1) == 0)
        return &windowClass;
    }
    return nullptr;
  }
};

ClassTable& classTable() {
  static ClassTable table;
  return table;
}

std::shared_ptr<WindowObject> windowOf(HWND window) {
  return lumdex::findHandleAs<WindowObject>(window, HandleKind::Window);
}

// Draws on the window's image.
class WindowTarget : public lumdex::gdi::PaintTarget {
public:
  explicit WindowTarget(std::shared_ptr<WindowObject> window, std::uint32_t id)
      : m_window(std::move(window)), m_id(id) {}
  BitmapObject* bitmap() override { return m_window->image.get(); }
  std::uint32_t windowId() const { return m_id; }

private:
  std::shared_ptr<WindowObject> m_window;
  std::uint32_t m_id;
};

bool sizeImage(BitmapObject& image, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (bytes > kMostImageBytes)
    return false;
  image.allocate(width, height, 32);
  return true;
}

// Registers the class of a WNDCLASSW or WNDCLASSEXW.
template <class Description>
ATOM registerClass(const Description& description) {
  if (!description.lpszClassName || !description.lpfnWndProc || description.cbClsExtra < 0 ||
      description.cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ClassTable& table = classTable();
  std::lock_guard lock(table.mutex);
  if (table.find(description.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowClass windowClass;
  windowClass.name = description.lpszClassName;
  windowClass.atom = table.nextAtom++;
  windowClass.style = description.style;
  windowClass.procedure = description.lpfnWndProc;
  windowClass.classExtra = description.cbClsExtra;
  windowClass.windowExtra = description.cbWndExtra;
  windowClass.instance = description.hInstance;
  windowClass.background = description.hbrBackground;
  table.classes.push_back(std::move(windowClass));
  return table.classes.back().atom;
}

HWND desktop() {
  static const HWND window = [] {
    static const WNDCLASSW desktopClass{0,       DefWindowProcW, 0,       0,       nullptr,
                                        nullptr, nullptr,        nullptr, nullptr, u"#32769"};
    RegisterClassW(&desktopClass);
    HDC screen = CreateCompatibleDC(nullptr);
    const int width = GetDeviceCaps(screen, HORZRES);
    const int height = GetDeviceCaps(screen, VERTRES);
    DeleteDC(screen);
    return CreateWindowExW(0, u"#32769", u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                           nullptr, nullptr, nullptr);
  }();
  return window;
}

} // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return registerClass(*windowClass);
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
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
  if (!windowClass || (instance && windowClass->instance && windowClass->instance != instance)) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (windowClass->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  table.classes.erase(table.classes.begin() + (windowClass - table.classes.data()));
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU, HINSTANCE instance, void*) {
  if (width < 0 || height < 0 || (parent && !windowOf(parent))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto window = std::make_shared<WindowObject>();
  {
    ClassTable& table = classTable();
    std::lock_guard lock(table.mutex);
    WindowClass* windowClass = className ? table.find(className) : nullptr;
    if (!windowClass) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    window->className = windowClass->name;
    window->procedure = windowClass->procedure;
    window->extra.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
    ++windowClass->windows;
  }
  window->title = windowName ? windowName : u"";
  window->style = style;
  window->exStyle = exStyle;
  window->rect = {x, y, x + width, y + height};
  window->parent = parent;
  window->instance = instance;
  window->image = std::make_shared<BitmapObject>();
  window->image->topDown = true;
  const std::u16string name = window->className;
  const std::uint32_t id = sizeImage(*window->image, width, height)
                               ? lumdex::addHandle(HandleKind::Window, std::move(window))
                               : 0;
  if (id == 0) {
    ClassTable& table = classTable();
    std::lock_guard lock(table.mutex);
    if (WindowClass* windowClass = table.find(name.c_str()))
      --windowClass->windows;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return lumdex::handleOf<HWND>(id);
}

BOOL DestroyWindow(HWND window) {
  const auto removed = std::static_pointer_cast<WindowObject>(
      lumdex::removeHandle(lumdex::handleId(window), {HandleKind::Window}));
  if (!removed) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::vector<HDC> dcs;
  {
    std::lock_guard lock(removed->mutex);
    dcs.swap(removed->dcs);
  }
  for (HDC hdc : dcs)
    DeleteDC(hdc);
  ClassTable& table = classTable();
  std::lock_guard lock(table.mutex);
  if (WindowClass* windowClass = table.find(removed->className.c_str()))
    --windowClass->windows;
  return TRUE;
}

LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

HWND GetDesktopWindow() {
  return desktop();
}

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
    object->dcs.push_back(hdc);
  }
  return hdc;
}

int ReleaseDC(HWND window, HDC hdc) {
  if (!window)
    window = desktop();
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object)
    return 0;
  {
    std::lock_guard lock(object->mutex);
    const auto found = std::find(object->dcs.begin(), object->dcs.end(), hdc);
    if (found == object->dcs.end())
      return 0;
    object->dcs.erase(found);
  }
  DeleteDC(hdc);
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  const auto* target = context ? dynamic_cast<const WindowTarget*>(context->target.get()) : nullptr;
  return target ? lumdex::handleOf<HWND>(target->windowId()) : nullptr;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(object->mutex);
  *rect = {0, 0, object->rect.right - object->rect.left, object->rect.bottom - object->rect.top};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT result;
  HWND parent;
  {
    std::lock_guard lock(object->mutex);
    result = object->rect;
    parent = (object->style & WS_CHILD) ? object->parent : nullptr;
  }
  // A child's position counts from its parent.
  RECT parentRect{};
  if (parent && GetWindowRect(parent, &parentRect)) {
    result.left += parentRect.left;
    result.right += parentRect.left;
    result.top += parentRect.top;
    result.bottom += parentRect.top;
  }
  *rect = result;
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  const std::shared_ptr<WindowObject> object = windowOf(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(object->mutex);
  RECT rect = object->rect;
  if (!(flags & SWP_NOMOVE))
    rect = {x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};
  if (!(flags & SWP_NOSIZE)) {
    if (width < 0 || height < 0 || !sizeImage(*object->image, width, height)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
  }
  object->rect = rect;
  return TRUE;
}

std::shared_ptr<BitmapObject> lumdex::windowImage(HWND window) {
  const std::shared_ptr<WindowObject> object = windowOf(window);
  return object ? object->image : nullptr;
}
