#pragma once
// The windows of a common control class: one control object per window, made on WM_CREATE (only
// with the widget binding) and let go on WM_NCDESTROY; the other messages go to the object.

#include "platform/user/WinCursor.h"
#include "platform/user/WinUser.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <map>
#include <memory>

namespace lumdex::mfc {

// `Control` is made from its HWND, keeps it in `m_window` and has `LRESULT create()` and
// `LRESULT message(UINT, WPARAM, LPARAM)`.
template <class Control>
class ControlWindows {
public:
  static Control* of(HWND window) {
    const auto found = controls().find(window);
    return found == controls().end() ? nullptr : found->second.get();
  }

  // Registers the window class `name` of these windows.
  static void registerClass(LPCWSTR name) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
  }

  static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
      if (!lumdex::widgets::bindingInstalled())
        return -1;
      auto& slot = controls()[window];
      slot = std::make_shared<Control>(window);
      return slot->create();
    }
    if (message == WM_NCDESTROY) {
      // The Qt objects the binding deletes later keep the state; it notifies no one now.
      if (Control* control = of(window))
        control->m_window = nullptr;
      controls().erase(window);
      return DefWindowProcW(window, message, wParam, lParam);
    }
    Control* control = of(window);
    if (!control)
      return DefWindowProcW(window, message, wParam, lParam);
    return control->message(message, wParam, lParam);
  }

private:
  static std::map<HWND, std::shared_ptr<Control>>& controls() {
    static auto* const map = new std::map<HWND, std::shared_ptr<Control>>;
    return *map;
  }
};

} // namespace lumdex::mfc
