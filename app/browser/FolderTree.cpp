/*
 * Passes a selection change in the folder tree up to the main window and re-reads branches of the
 * tree after shell commands. The tree sends WM_TREE_SELCHANGED to its parent pane, and the pane
 * turns it into AFX_WM_ON_AFTER_SHELL_COMMAND with a wParam of 0 for the main window. When the
 * pane itself gets that registered message, the wParam tells it which branch to collapse and open
 * again. The tree window is made in OnCreate, so layout, paint and focus test its handle first.
 */
#include "app/browser/FolderTree.h"

IMPLEMENT_DYNAMIC(CFloderTree, CMFCShellTreeCtrl)

BOOL CFloderTree::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Every change is passed on (a tree that reports each change once would otherwise show only
  // every second folder); the browser ignores the folder it already shows.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The message is tested before the header's code is read, since lParam points to an NMHDR for
  // WM_NOTIFY alone. A change that leaves nothing selected sends no message.
  if (message == WM_NOTIFY && header && header->code == UINT(TVN_SELCHANGED) && GetSelectedItem()) {
    if (CWnd* parent = GetParent())
      parent->SendMessage(WM_TREE_SELCHANGED, 0, 0);
    m_bNotify = !m_bNotify;
  }
  return CMFCShellTreeCtrl::OnChildNotify(message, wParam, lParam, result);
}

IMPLEMENT_DYNAMIC(CLocalResView, CDockablePane)

BEGIN_MESSAGE_MAP(CLocalResView, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_TREE_SELCHANGED, &CLocalResView::OnTreeSelChanged)
ON_REGISTERED_MESSAGE(AFX_WM_ON_AFTER_SHELL_COMMAND, &CLocalResView::OnAfterShellCommand)
END_MESSAGE_MAP()

int CLocalResView::OnCreate(LPCREATESTRUCTW createStruct) {
  if (CDockablePane::OnCreate(createStruct) == -1)
    return -1;
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS |
                      TVS_HASLINES | TVS_LINESATROOT;
  // The tree starts with an empty rectangle; AdjustLayout gives it its real size. A return of -1
  // makes the creation of the pane fail.
  if (!m_wndTree.Create(style, CRect(0, 0, 0, 0), this, 2))
    return -1;
  AdjustLayout();
  return 0;
}

void CLocalResView::OnSize(UINT type, int cx, int cy) {
  CDockablePane::OnSize(type, cx, cy);
  AdjustLayout();
}

void CLocalResView::AdjustLayout() {
  // A size message can arrive while the pane is still being created, before the tree has a window.
  if (!m_hWnd || !m_wndTree.m_hWnd)
    return;
  CRect client;
  GetClientRect(&client);
  // Leaves a margin of one pixel for the frame that OnPaint draws: a client area of 200 x 300 puts
  // the tree at (1, 1) with a size of 198 x 298.
  m_wndTree.SetWindowPos(nullptr, client.left + 1, client.top + 1, client.Width() - 2,
                         client.Height() - 2, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CLocalResView::OnPaint() {
  CPaintDC dc(this);
  if (!m_wndTree.m_hWnd)
    return;
  CRect frame;
  m_wndTree.GetWindowRect(&frame);
  // The window rectangle comes in screen coordinates and must be converted before drawing. Grown
  // by one pixel, a tree at (1, 1)-(199, 299) gives the frame (0, 0)-(200, 300), which lies in the
  // margin.
  ScreenToClient(&frame);
  frame.InflateRect(1, 1);
  CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
  dc.FrameRect(&frame, &shadow);
}

void CLocalResView::OnSetFocus(CWnd* oldWindow) {
  CDockablePane::OnSetFocus(oldWindow);
  if (m_wndTree.m_hWnd)
    m_wndTree.SetFocus();
}

LRESULT CLocalResView::OnTreeSelChanged(WPARAM, LPARAM) {
  if (CWnd* main = AfxGetMainWnd())
    main->SendMessage(AFX_WM_ON_AFTER_SHELL_COMMAND, 0, 0);
  return 0;
}

BOOL CLocalResView::Reread(HTREEITEM item) {
  // Collapsing with the reset flag removes the child items, so opening the item again has to read
  // the folders anew instead of showing the old ones.
  if (!item || !m_wndTree.Expand(item, TVE_COLLAPSE | TVE_COLLAPSERESET))
    return FALSE;
  m_wndTree.Expand(item, TVE_EXPAND);
  return TRUE;
}

LRESULT CLocalResView::OnAfterShellCommand(WPARAM wParam, LPARAM) {
  const HTREEITEM selected = m_wndTree.m_hWnd ? m_wndTree.GetSelectedItem() : nullptr;
  if (!selected)
    return 0;
  const HTREEITEM parent = m_wndTree.GetParentItem(selected);
  if (wParam == CMFCShellTreeCtrl::kRefreshParentCommand) {
    // A top-level item has no parent and is read again itself.
    Reread(parent ? parent : selected);
  } else if (wParam == CMFCShellTreeCtrl::kRefreshCommand) {
    // An item that cannot be collapsed has its parent read instead; for a top-level item that
    // parent is null, which Reread turns down.
    if (!Reread(selected))
      Reread(parent);
  }
  return 0;
}
