// The menu bar pane (the frame's own menu bar) and pop-up menus whose commands go through the
// owner's frame.

#include "platform/mfc/featurepack/bars/AfxBars.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QMenuBar>

using namespace lumdex::featurepack;

// The menu bar.
IMPLEMENT_DYNAMIC(CMFCMenuBar, CPane)

BOOL CMFCMenuBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, TBSTYLE_FLAT, style, CRect(1, 1, 1, 1), id);
}

BOOL CMFCMenuBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id) {
  if (m_hWnd || !parent)
    return FALSE;
  m_dwPaneStyle = paneStyleOf(style);
  // A window of its own for the idle pass and the frame's lists; the frame's menu bar shows it.
  if (!CWnd::CreateEx(0, AfxRegisterWndClass(0), u"菜单栏", WS_CHILD, CRect(0, 0, 0, 0), parent,
                      id))
    return FALSE;
  installMenuImages();
  if (CWnd* frame = GetTopLevelFrame())
    m_pPresenter = lumdex::widgets::menuBarOf(frame->m_hWnd);
  registerPane(parent, this);
  return TRUE;
}

void CMFCMenuBar::ShowPane(BOOL show, BOOL, BOOL) {
  if (CWnd* frame = GetTopLevelFrame())
    lumdex::widgets::setMenuBarVisible(frame->m_hWnd, show != FALSE);
}

BOOL CMFCMenuBar::IsVisible() const {
  CWnd* frame = m_hWnd ? GetTopLevelFrame() : nullptr;
  QMenuBar* bar = frame ? lumdex::widgets::menuBarOf(frame->m_hWnd) : nullptr;
  return bar && !bar->isHidden();
}

HMENU CMFCMenuBar::GetHMenu() const {
  CWnd* frame = m_hWnd ? GetTopLevelFrame() : nullptr;
  return frame ? ::GetMenu(frame->m_hWnd) : nullptr;
}

// Pop-up menus.
IMPLEMENT_DYNAMIC(CMFCPopupMenu, CObject)

namespace {

// The frame that routes the menu's commands: the owner's top-level frame (or the owner itself).
CWnd* routeOf(CWnd* owner) {
  if (!owner)
    return AfxGetMainWnd();
  if (CFrameWnd* frame = owner->GetTopLevelFrame())
    return frame;
  return owner;
}

// The items' states from their update handlers, before the menu shows.
void updateItems(HMENU menu, CCmdTarget* target) {
  if (!menu || !target)
    return;
  const int count = ::GetMenuItemCount(menu);
  CCmdUI state;
  state.m_hMenu = menu;
  state.m_pMenu = CMenu::FromHandle(menu);
  state.m_nIndexMax = static_cast<UINT>(count);
  for (int index = 0; index < count; ++index) {
    if (HMENU sub = ::GetSubMenu(menu, index)) {
      updateItems(sub, target);
      continue;
    }
    const UINT id = ::GetMenuItemID(menu, index);
    if (id == 0 || id == static_cast<UINT>(-1))
      continue;
    state.m_nIndex = static_cast<UINT>(index);
    state.m_nID = id;
    state.DoUpdate(target, id < 0xF000);
  }
}

} // namespace

UINT CMFCPopupMenu::TrackCommand(CWnd* owner, int x, int y, HMENU menu, BOOL update) {
  if (!menu)
    return 0;
  CWnd* route = routeOf(owner);
  if (update)
    updateItems(menu, route);
  HWND ownerWindow = owner ? owner->m_hWnd : route ? route->m_hWnd : nullptr;
  const UINT command = static_cast<UINT>(::TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, x, y, 0, ownerWindow, nullptr));
  // A disabled item is never chosen.
  const UINT state = command ? ::GetMenuState(menu, command, MF_BYCOMMAND) : 0;
  if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)))
    return 0;
  return command;
}

BOOL CMFCPopupMenu::Create(CWnd* owner, int x, int y, HMENU menu, BOOL, BOOL ownMessage) {
  // Shown at once; the chosen command goes to the owner itself or through its frame.
  const UINT command = TrackCommand(owner, x, y, menu);
  CWnd* target = ownMessage && owner ? owner : routeOf(owner);
  if (command && target && target->m_hWnd)
    target->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  delete this;
  return TRUE;
}
