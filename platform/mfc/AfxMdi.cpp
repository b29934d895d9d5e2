// The MDI client: the frame's document windows as the tabs of one tab group.

#include "platform/mfc/internal/AfxInternal.h"

#include "platform/mfc/AfxWin.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QTabBar>

#include <algorithm>
#include <map>
#include <vector>

namespace lumdex::mfc {
namespace {

constexpr int kTabsId = 0xFFFE;

struct Client {
  std::vector<HWND> children; // in the order they were made
  HWND active = nullptr;
  HWND tabs = nullptr;
  QTabBar* bar = nullptr;
  bool updating = false;
};

std::map<HWND, Client>& clients() {
  static std::map<HWND, Client> map;
  return map;
}

int tabHeight(const Client& client) {
  return client.bar ? client.bar->sizeHint().height() : 0;
}

void layout(HWND window, Client& client) {
  RECT area{};
  ::GetClientRect(window, &area);
  const int top = tabHeight(client);
  if (client.tabs)
    ::SetWindowPos(client.tabs, HWND_TOP, 0, 0, area.right, top, SWP_NOACTIVATE);
  if (client.active && ::IsWindow(client.active))
    ::SetWindowPos(client.active, nullptr, 0, top, area.right, std::max<LONG>(0, area.bottom - top),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void refreshTabs(Client& client) {
  if (!client.bar)
    return;
  client.updating = true;
  while (client.bar->count() > 0)
    client.bar->removeTab(0);
  for (HWND child : client.children) {
    char16_t title[256];
    ::GetWindowTextW(child, title, 256);
    client.bar->addTab(QString::fromUtf16(title));
  }
  const auto found = std::find(client.children.begin(), client.children.end(), client.active);
  if (found != client.children.end())
    client.bar->setCurrentIndex(static_cast<int>(found - client.children.begin()));
  client.updating = false;
}

void activate(HWND window, Client& client, HWND child) {
  if (child == client.active)
    return;
  HWND old = client.active;
  client.active = child;
  if (old && ::IsWindow(old)) {
    ::ShowWindow(old, SW_HIDE);
    ::SendMessageW(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old),
                   reinterpret_cast<LPARAM>(child));
  }
  if (child) {
    layout(window, client);
    ::ShowWindow(child, SW_SHOWNA);
    ::SendMessageW(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old),
                   reinterpret_cast<LPARAM>(child));
    ::SetFocus(child);
  }
  refreshTabs(client);
}

LRESULT clientProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Client& client = clients()[window];
  switch (message) {
  case WM_CREATE: {
    if (!widgets::bindingInstalled())
      return 0;
    client.tabs = ::CreateWindowExW(
        0, u"#LumdexMdiTabs", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window,
        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kTabsId)), nullptr, nullptr);
    if (!client.tabs)
      return 0;
    client.bar = new QTabBar;
    client.bar->setDocumentMode(true);
    QObject::connect(client.bar, &QTabBar::currentChanged, client.bar, [window](int index) {
      Client& self = clients()[window];
      if (self.updating || index < 0 || index >= static_cast<int>(self.children.size()))
        return;
      ::SendMessageW(window, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(self.children[index]), 0);
    });
    widgets::hostWidget(client.tabs, client.bar);
    return 0;
  }
  case WM_PARENTNOTIFY: {
    HWND child = reinterpret_cast<HWND>(lParam);
    // The tab strip is no document window (it reports itself before its handle is known).
    if (child == client.tabs || ::GetDlgCtrlID(child) == kTabsId)
      return 0;
    if (LOWORD(wParam) == WM_CREATE) {
      client.children.push_back(child);
      if (child != client.active)
        ::ShowWindow(child, SW_HIDE);
      refreshTabs(client);
    } else if (LOWORD(wParam) == WM_DESTROY) {
      auto& children = client.children;
      const auto found = std::find(children.begin(), children.end(), child);
      if (found == children.end())
        return 0;
      const auto index = found - children.begin();
      children.erase(found);
      if (client.active == child) {
        HWND next = children.empty() ? nullptr
                                     : children[std::min<std::size_t>(
                                           static_cast<std::size_t>(index), children.size() - 1)];
        client.active = nullptr;
        ::SendMessageW(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child),
                       reinterpret_cast<LPARAM>(next));
        activate(window, client, next);
      }
      refreshTabs(client);
    }
    return 0;
  }
  case WM_MDIACTIVATE: {
    HWND child = reinterpret_cast<HWND>(wParam);
    if (std::find(client.children.begin(), client.children.end(), child) != client.children.end())
      activate(window, client, child);
    return 0;
  }
  case WM_MDIGETACTIVE:
    if (lParam)
      *reinterpret_cast<BOOL*>(lParam) = client.active ? TRUE : FALSE;
    return reinterpret_cast<LRESULT>(client.active);
  case WM_MDIDESTROY:
    ::DestroyWindow(reinterpret_cast<HWND>(wParam));
    return 0;
  case kMdiNext: {
    auto& children = client.children;
    const auto found = std::find(children.begin(), children.end(), client.active);
    if (found != children.end() && children.size() > 1)
      activate(window, client, found + 1 == children.end() ? children.front() : *(found + 1));
    return 0;
  }
  case WM_MDIREFRESHMENU:
    refreshTabs(client);
    return 0;
  case WM_SIZE:
    layout(window, client);
    return 0;
  case WM_NCDESTROY:
    clients().erase(window);
    return 0;
  default:
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

} // namespace

HWND createMdiClient(HWND frame) {
  static const bool registered = [] {
    WNDCLASSW clientClass{};
    clientClass.lpfnWndProc = clientProcedure;
    clientClass.hbrBackground = ::GetSysColorBrush(COLOR_APPWORKSPACE);
    clientClass.lpszClassName = u"MDIClient";
    WNDCLASSW tabsClass{};
    tabsClass.lpfnWndProc = &DefWindowProcW;
    tabsClass.lpszClassName = u"#LumdexMdiTabs";
    return ::RegisterClassW(&clientClass) != 0 && ::RegisterClassW(&tabsClass) != 0;
  }();
  if (!registered)
    return nullptr;
  RECT area{};
  ::GetClientRect(frame, &area);
  return ::CreateWindowExW(WS_EX_CLIENTEDGE, u"MDIClient", u"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right, area.bottom,
                           frame, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0xE900)),
                           nullptr, nullptr);
}

int mdiTabHeight(HWND window) {
  const auto found = clients().find(window);
  return found == clients().end() ? 0 : tabHeight(found->second);
}

} // namespace lumdex::mfc
