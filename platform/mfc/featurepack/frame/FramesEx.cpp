// The Feature Pack's MDI frame and child frame: a Qt main window in the client area with the
// document area in the middle, tab groups, full screen, the windows and customise dialogs, and
// the frame's state.

#include "platform/mfc/featurepack/frame/AfxFrameEx.h"

#include "platform/mfc/AfxMdiGroups.h"
#include "platform/mfc/featurepack/app/AfxWinAppEx.h"
#include "platform/mfc/featurepack/bars/AfxBars.h"
#include "platform/mfc/featurepack/controls/AfxControlsEx.h"
#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/visual/AfxVisualManager.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QDataStream>
#include <QDockWidget>
#include <QGuiApplication>
#include <QIODevice>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

namespace {

using namespace lumdex::featurepack;

// Docks a bar or pane into the frame's main window at its side.
void dockPaneIn(HWND frame, CBasePane* pane, UINT dockBarId) {
  // Nothing is docked when there is no main window or the pane has no presenter yet, the Qt widget
  // that stands for it there. The caller gets no sign of it.
  QMainWindow* main = mainWindowOf(frame);
  if (!main || !pane || !pane->GetPresenter())
    return;
  // A bar id outside the four below keeps the side the pane reports for itself.
  DWORD side = pane->GetCurrentAlignment();
  switch (dockBarId) {
  case AFX_IDW_DOCKBAR_TOP:
    side = CBRS_ALIGN_TOP;
    break;
  case AFX_IDW_DOCKBAR_LEFT:
    side = CBRS_ALIGN_LEFT;
    break;
  case AFX_IDW_DOCKBAR_RIGHT:
    side = CBRS_ALIGN_RIGHT;
    break;
  case AFX_IDW_DOCKBAR_BOTTOM:
    side = CBRS_ALIGN_BOTTOM;
    break;
  default:
    break;
  }
  // Read before the widget moves and put back at the end of either branch, so that docking a
  // hidden pane does not bring it up.
  const bool visible = pane->IsVisible();
  if (auto* dock = qobject_cast<QDockWidget*>(pane->GetPresenter())) {
    dock->setFloating(false);
    const Qt::DockWidgetArea area = side == CBRS_ALIGN_RIGHT    ? Qt::RightDockWidgetArea
                                    : side == CBRS_ALIGN_BOTTOM ? Qt::BottomDockWidgetArea
                                    : side == CBRS_ALIGN_TOP    ? Qt::TopDockWidgetArea
                                                                : Qt::LeftDockWidgetArea;
    main->addDockWidget(area, dock);
    dock->setVisible(visible);
    // Width counts at the left and right, height at the top and bottom: a pane created at 200 by
    // 150 asks for a width of 200 on the left side, but a height of 150 at the bottom. An extent
    // of 0 leaves the size to Qt.
    if (auto* docking = dynamic_cast<CDockablePane*>(pane)) {
      const CSize size = docking->GetInitialSize();
      const bool sideways = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
      const int extent = sideways ? size.cx : size.cy;
      if (extent > 0)
        main->resizeDocks({dock}, {extent}, sideways ? Qt::Horizontal : Qt::Vertical);
    }
  } else if (auto* toolBar = qobject_cast<QToolBar*>(pane->GetPresenter())) {
    // A tool bar without a matching side goes to the top, where a dock goes to the left.
    main->addToolBar(side == CBRS_ALIGN_RIGHT    ? Qt::RightToolBarArea
                     : side == CBRS_ALIGN_BOTTOM ? Qt::BottomToolBarArea
                     : side == CBRS_ALIGN_LEFT   ? Qt::LeftToolBarArea
                                                 : Qt::TopToolBarArea,
                     toolBar);
    toolBar->setVisible(visible);
  }
}

CBasePane* findPane(const std::vector<CBasePane*>& panes, UINT id) {
  for (CBasePane* pane : panes) {
    // A pane without a window has no control id to compare and is passed over. Where two panes
    // share an id, the one earlier in the list wins.
    if (pane->m_hWnd && static_cast<UINT>(pane->GetDlgCtrlID()) == id)
      return pane;
  }
  return nullptr;
}

// The state blobs: a tag, a version and a checksum ahead of the data.
constexpr quint32 kPlacementTag = 0x4C585750; // "LXWP"
constexpr quint32 kLayoutTag = 0x4C584C59;    // "LXLY"
// Also handed to Qt's saveState and restoreState. Raising it makes state saved earlier fail to
// restore, and the frame then keeps its default layout.
constexpr quint32 kStateVersion = 1;

// QDataStream puts a length ahead of the byte array, so 14 bytes come before the data: 4 for the
// tag, 4 for the version, 2 for the checksum and 4 for the length.
std::vector<BYTE> wrap(quint32 tag, const QByteArray& data) {
  QByteArray all;
  QDataStream out(&all, QIODevice::WriteOnly);
  out << tag << kStateVersion << qChecksum(data) << data;
  return std::vector<BYTE>(all.begin(), all.end());
}

// A blob that is cut short puts the stream in an error status and so fails the same test as a
// foreign tag or version. The data may have been filled in even when the answer is false, so
// callers use it only after true.
bool unwrap(quint32 tag, const std::vector<BYTE>& blob, QByteArray& data) {
  if (blob.empty())
    return false;
  QByteArray all(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
  QDataStream in(all);
  quint32 readTag = 0;
  quint32 version = 0;
  quint16 checksum = 0;
  in >> readTag >> version >> checksum >> data;
  return in.status() == QDataStream::Ok && readTag == tag && version == kStateVersion &&
         checksum == qChecksum(data);
}

// The windows dialog's template: the list of windows and its buttons.
constexpr UINT kWindowsDialog = 0x7F01;
constexpr int kWindowsList = 100;
constexpr int kCloseWindow = 101;
// The list box has no LBS_SORT, so its rows stay in the order they were added. The dialog depends
// on that to match a row with its window.
constexpr lumdex::user::DialogItemResource kWindowsItems[] = {
    {kWindowsList, u"ListBox", u"", 7, 7, 180, 120,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
    {IDOK, u"Button", u"激活(&A)", 194, 7, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {kCloseWindow, u"Button", u"关闭窗口(&C)", 194, 25, 60, 14, WS_VISIBLE | WS_TABSTOP},
    {IDCANCEL, u"Button", u"取消", 194, 113, 60, 14, WS_VISIBLE | WS_TABSTOP}};
const lumdex::user::DialogResource kWindowsTemplate{DS_SETFONT | DS_MODALFRAME | WS_POPUP |
                                                        WS_CAPTION | WS_SYSMENU,
                                                    0,
                                                    0,
                                                    0,
                                                    261,
                                                    134,
                                                    u"窗口",
                                                    9,
                                                    u"MS Shell Dlg",
                                                    kWindowsItems};

// Row i of the list stands for m_windows[i], and the two shrink together when a window is closed
// from here. The caller must therefore look up the chosen row in the dialog's m_windows, not in
// the list it passed in.
class CWindowsDialog : public CDialog {
public:
  explicit CWindowsDialog(std::vector<HWND> windows)
      : CDialog(kWindowsDialog), m_windows(std::move(windows)) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* list = static_cast<CListBox*>(GetDlgItem(kWindowsList));
    for (HWND window : m_windows) {
      CString title;
      CWnd::FromHandle(window)->GetWindowText(title);
      list->AddString(title);
    }
    // The first window starts selected, so the default button works at once.
    list->SetCurSel(0);
    return TRUE;
  }
  void OnOK() override {
    // Read while the list box still exists, as the caller looks at the result after DoModal has
    // returned. With no row selected this is LB_ERR, which is -1, and the caller turns it down.
    chosen = static_cast<CListBox*>(GetDlgItem(kWindowsList))->GetCurSel();
    CDialog::OnOK();
  }
  afx_msg void OnCloseWindow() {
    auto* list = static_cast<CListBox*>(GetDlgItem(kWindowsList));
    const int index = list->GetCurSel();
    if (index < 0 || index >= static_cast<int>(m_windows.size()))
      return;
    ::SendMessageW(m_windows[static_cast<std::size_t>(index)], WM_CLOSE, 0, 0);
    // WM_CLOSE was sent, not posted, so the outcome is known here. A window may refuse to close,
    // for instance when the user cancels saving its document, and then both its row and its entry
    // have to stay.
    if (!::IsWindow(m_windows[static_cast<std::size_t>(index)])) {
      m_windows.erase(m_windows.begin() + index);
      list->DeleteString(static_cast<UINT>(index));
    }
  }
  int chosen = -1;
  std::vector<HWND> m_windows;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWindowsDialog, CDialog)
ON_BN_CLICKED(kCloseWindow, &CWindowsDialog::OnCloseWindow)
END_MESSAGE_MAP()

// The customise dialog: a check box for each named bar and pane.
constexpr UINT kCustomizeDialog = 0x7F02;
// Check box i has the id 200 + i and belongs to m_panes[i]; OnInitDialog and OnOK both count on
// this pairing.
constexpr int kFirstCheck = 200;
constexpr lumdex::user::DialogItemResource kCustomizeItems[] = {
    {IDOK, u"Button", u"确定", 120, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, u"Button", u"取消", 120, 25, 50, 14, WS_VISIBLE | WS_TABSTOP}};
const lumdex::user::DialogResource kCustomizeTemplate{DS_SETFONT | DS_MODALFRAME | WS_POPUP |
                                                          WS_CAPTION | WS_SYSMENU,
                                                      0,
                                                      0,
                                                      0,
                                                      177,
                                                      140,
                                                      u"自定义",
                                                      9,
                                                      u"MS Shell Dlg",
                                                      kCustomizeItems};

// The check boxes are made at run time because their number depends on the panes. The dialog
// changes no pane itself: OnOK records the ticks in shown, entry i for pane i, and
// ShowCustomizeDialog applies them. The pane pointers are borrowed.
class CCustomizeDialog : public CDialog {
public:
  explicit CCustomizeDialog(std::vector<CBasePane*> panes)
      : CDialog(kCustomizeDialog), m_panes(std::move(panes)) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
      CString caption;
      m_panes[i]->GetWindowText(caption);
      // Rows are laid out in dialog units, 12 apart and 10 high: the first spans 7 to 17, the
      // fourth 43 to 53. The right edge at 110 stays clear of the buttons, which start at 120.
      // MapDialogRect then turns the units into pixels for the dialog's font.
      RECT place{7, 7 + 12 * static_cast<int>(i), 110, 17 + 12 * static_cast<int>(i)};
      ::MapDialogRect(m_hWnd, &place);
      // These windows do not come from the template, so the dialog's font has to be sent to each
      // of them by hand.
      HWND check = ::CreateWindowExW(
          0, u"Button", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, place.left,
          place.top, place.right - place.left, place.bottom - place.top, m_hWnd,
          reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kFirstCheck + i)), nullptr, nullptr);
      ::SendMessageW(check, WM_SETFONT, ::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), 0);
      ::SendMessageW(check, BM_SETCHECK, m_panes[i]->IsVisible() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
  }
  // The ticks are taken while the check boxes still exist. After a cancel, shown stays empty.
  void OnOK() override {
    for (std::size_t i = 0; i < m_panes.size(); ++i)
      shown.push_back(IsDlgButtonChecked(kFirstCheck + static_cast<int>(i)) == BST_CHECKED);
    CDialog::OnOK();
  }
  std::vector<CBasePane*> m_panes;
  std::vector<bool> shown;
};

void registerFrameDialogs() {
  // The initialiser of a local static runs once, on the first call. The dialogs are constructed
  // with nothing but a template id, so this has to run before either of them is opened.
  static const bool registered = [] {
    lumdex::user::registerDialog(kWindowsDialog, kWindowsTemplate);
    lumdex::user::registerDialog(kCustomizeDialog, kCustomizeTemplate);
    return true;
  }();
  (void)registered;
}

// Adds the windows dialog's item after the menu's "new window" item, once.
void addWindowsItem(HMENU menu, UINT command, const CString& text) {
  if (!menu)
    return;
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = ::GetSubMenu(menu, i);
    if (!sub)
      continue;
    // GetMenuState answers -1 for a command the menu lacks. The item is added only where "new
    // window" is found and the command is not, so a second call for the same menu adds nothing.
    if (::GetMenuState(sub, ID_WINDOW_NEW, MF_BYCOMMAND) != static_cast<UINT>(-1) &&
        ::GetMenuState(sub, command, MF_BYCOMMAND) == static_cast<UINT>(-1)) {
      ::AppendMenuW(sub, MF_STRING, command, text);
    }
    // Popups inside popups are searched too; the recursion ends at a menu that has none.
    addWindowsItem(sub, command, text);
  }
}

} // namespace

// The MDI frame.
IMPLEMENT_DYNCREATE(CMDIFrameWndEx, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWndEx, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(lumdex::mfc::kMdiTabGroupMade, &CMDIFrameWndEx::OnTabGroupMade)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, &CMDIFrameWndEx::OnPaneCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CMDIFrameWndEx::OnUpdatePaneMenu)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CMDIFrameWndEx::OnPaneCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CMDIFrameWndEx::OnUpdatePaneMenu)
END_MESSAGE_MAP()

CMDIFrameWndEx::CMDIFrameWndEx() = default;

// The full-screen button has no parent widget, so Qt does not delete it with the frame. OnDestroy
// clears the pointer after deleting, which makes this a no-op once the window has been destroyed.
CMDIFrameWndEx::~CMDIFrameWndEx() {
  delete m_pFullScreenButton;
}

BOOL CMDIFrameWndEx::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  if (!CMDIFrameWnd::LoadFrame(id, style, parent, context))
    return FALSE;
  // State is loaded only while the application has no main window yet. A frame loaded after
  // m_pMainWnd is set keeps its defaults.
  if (CWinAppEx* app = AfxGetAppEx(); app && app->m_bSaveState && !app->m_pMainWnd)
    app->LoadState(this);
  return TRUE;
}

int CMDIFrameWndEx::OnCreate(LPCREATESTRUCTW createStruct) {
  // Both calls come before the base class's creation work, so that what they set up is in place
  // for the windows made during it. The result of GetInstance is not needed here.
  installMenuImages();
  CMFCVisualManager::GetInstance();
  return CMDIFrameWnd::OnCreate(createStruct);
}

BOOL CMDIFrameWndEx::OnCreateClient(LPCREATESTRUCTW cs, CCreateContext* context) {
  // The base class has to go first, since it makes m_hWndMDIClient, the window that is then put in
  // the middle of the main window.
  if (!CMDIFrameWnd::OnCreateClient(cs, context))
    return FALSE;
  // The Qt main window fills the client area with the MDI client in its middle.
  if (mainWindowOf(m_hWnd))
    setCentral(m_hWnd, m_hWndMDIClient);
  return TRUE;
}

void CMDIFrameWndEx::RecalcLayout(BOOL notify) {
  // The main window lays the frame out.
  if (mainWindowOf(m_hWnd, false))
    return;
  // Only a frame without a main window is laid out by MFC. Running both would have two layouts
  // moving the same windows.
  CMDIFrameWnd::RecalcLayout(notify);
}

BOOL CMDIFrameWndEx::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // Normal routing comes first, so a handler found there wins over the dialogs below.
  if (CMDIFrameWnd::OnCmdMsg(id, code, extra, handlerInfo))
    return TRUE;
  // The framework's own commands, when the application has no handler of its own.
  const bool windows = m_uiWindowsDialogCommand && id == m_uiWindowsDialogCommand;
  // An id of 0 means the dialog was never enabled, so it must not match a command.
  const bool customize = m_uiCustomizeCommand && id == m_uiCustomizeCommand;
  if (!windows && !customize)
    return FALSE;
  // MFC greys a menu item when routing finds no handler for it. These two commands have no message
  // map entry, so they are enabled here by hand.
  if (code == CN_UPDATE_COMMAND_UI) {
    static_cast<CCmdUI*>(extra)->Enable(TRUE);
    return TRUE;
  }
  if (code != CN_COMMAND)
    return FALSE;
  // With handlerInfo given, MFC is only asking who would handle the command, so the frame names
  // itself and opens nothing.
  if (handlerInfo) {
    handlerInfo->pTarget = this;
    return TRUE;
  }
  if (windows)
    ShowWindowsDialog();
  else
    ShowCustomizeDialog();
  return TRUE;
}

void CMDIFrameWndEx::OnClose() {
  // Full screen is left first, so that the application's closing step finds the panes, the menu
  // bar and the window size of normal use, not the hidden panes and the screen-wide window.
  if (m_bFullScreen)
    ShowFullScreen();
  CWinAppEx* app = AfxGetAppEx();
  if (app && app->m_pMainWnd == this)
    app->OnClosingMainFrame(this);
  CMDIFrameWnd::OnClose();
}

void CMDIFrameWndEx::OnDestroy() {
  // The pointer must be cleared after the delete because the destructor deletes it again. The main
  // window is forgotten while m_hWnd is still valid and before the base class does its part.
  delete m_pFullScreenButton;
  m_pFullScreenButton = nullptr;
  forgetMainWindow(m_hWnd);
  CMDIFrameWnd::OnDestroy();
}

LRESULT CMDIFrameWndEx::OnTabGroupMade(WPARAM wParam, LPARAM) {
  // The handle of the new tab strip arrives in wParam.
  AttachGroupTabs(reinterpret_cast<HWND>(wParam));
  return 0;
}

void CMDIFrameWndEx::AttachGroupTabs(HWND tabs) {
  // A strip can come here twice, through the message and through GetMDITabGroups.
  // FromHandlePermanent creates no temporary object, so it finds a CMFCTabCtrl only if one was
  // attached before.
  if (!tabs || dynamic_cast<CMFCTabCtrl*>(CWnd::FromHandlePermanent(tabs)))
    return;
  // The object goes with the tab strip's window.
  auto* control = new CMFCTabCtrl;
  control->AttachToMdiGroup(tabs);
}

void CMDIFrameWndEx::EnableMDITabbedGroups(BOOL enable, const CMDITabInfo& params) {
  m_bMDITabs = enable;
  m_tabInfo = params;
  lumdex::mfc::MdiTabStyle style;
  // Either of the two close button settings puts a button on the active tab.
  style.closeButtonOnActive = params.m_bActiveTabCloseButton || params.m_bTabCloseButton;
  style.autoColours = params.m_bAutoColor;
  style.documentMenu = params.m_bDocumentMenu;
  style.tabSwap = params.m_bEnableTabSwap;
  style.icons = params.m_bTabIcons;
  style.bottom = params.m_tabLocation == CMFCTabCtrl::LOCATION_BOTTOM;
  // Without an MDI client only the members are set; the tab strips are reached through the client
  // window.
  if (m_hWndMDIClient) {
    lumdex::mfc::mdiSetTabStyle(m_hWndMDIClient, style);
    lumdex::mfc::mdiShowTabStrips(m_hWndMDIClient, enable != FALSE);
  }
}

void CMDIFrameWndEx::EnableMDITabs(BOOL enable) {
  m_bMDITabs = enable;
}

void CMDIFrameWndEx::MDITabNewGroup(BOOL vertical) {
  if (m_hWndMDIClient)
    lumdex::mfc::mdiNewGroup(m_hWndMDIClient, vertical != FALSE);
}

void CMDIFrameWndEx::MDITabMoveToNextGroup(BOOL next) {
  if (m_hWndMDIClient)
    lumdex::mfc::mdiMoveToGroup(m_hWndMDIClient, next != FALSE);
}

const CObList& CMDIFrameWndEx::GetMDITabGroups() const {
  // The list is rebuilt from the present groups at each call, and the reference returned is to
  // this one member. A caller must not keep a position in it across another call, nor across
  // GetMDITabs, which calls this too.
  m_tabGroups.RemoveAll();
  if (!m_hWndMDIClient)
    return m_tabGroups;
  for (HWND tabs : lumdex::mfc::mdiGroups(m_hWndMDIClient)) {
    // A strip that has no control object yet gets one now. That changes no member of the frame,
    // which is why the method can stay const for its callers.
    const_cast<CMDIFrameWndEx*>(this)->AttachGroupTabs(tabs);
    if (auto* control = dynamic_cast<CMFCTabCtrl*>(CWnd::FromHandlePermanent(tabs)))
      m_tabGroups.AddTail(control);
  }
  return m_tabGroups;
}

// Gives the tab control of the active child's group. If no child is active, or its group is not in
// the list, the first group's control is returned instead.
CMFCTabCtrl& CMDIFrameWndEx::GetMDITabs() {
  const CObList& groups = GetMDITabGroups();
  HWND active = nullptr;
  if (CMDIChildWnd* child = MDIGetActive())
    active = lumdex::mfc::mdiGroupOf(m_hWndMDIClient, child->m_hWnd);
  for (POSITION position = groups.GetHeadPosition(); position;) {
    auto* control = static_cast<CMFCTabCtrl*>(groups.GetNext(position));
    if (control->m_hWnd == active)
      return *control;
  }
  // Returned when there are no groups, so that the reference always refers to an object. This one
  // has no window, so callers should check m_hWnd before using it.
  static CMFCTabCtrl none;
  return groups.IsEmpty() ? none
                          : *static_cast<CMFCTabCtrl*>(const_cast<CObList&>(groups).GetHead());
}

void CMDIFrameWndEx::UpdateMDITabbedBarsIcons() {
  if (m_hWndMDIClient)
    lumdex::mfc::mdiUpdateIcons(m_hWndMDIClient);
}

void CMDIFrameWndEx::EnableWindowsDialog(UINT commandId, LPCTSTR menuText, BOOL, BOOL) {
  m_uiWindowsDialogCommand = commandId;
  m_strWindowsDialogMenu = menuText ? menuText : u"";
  // The frame swaps in a template's own menu while one of its documents is active, so the item has
  // to go into those shared menus as well as the default one. Templates added after this call do
  // not get it, and a menu that is not loaded yet is passed over.
  addWindowsItem(m_hMenuDefault, commandId, m_strWindowsDialogMenu);
  if (CWinApp* app = AfxGetApp()) {
    for (POSITION position = app->GetFirstDocTemplatePosition(); position;) {
      if (CDocTemplate* docTemplate = app->GetNextDocTemplate(position))
        addWindowsItem(docTemplate->m_hMenuShared, commandId, m_strWindowsDialogMenu);
    }
  }
}

void CMDIFrameWndEx::EnableWindowsDialog(UINT commandId, UINT menuTextId, BOOL showAlways,
                                         BOOL showHelp) {
  CString text;
  text.LoadString(menuTextId);
  EnableWindowsDialog(commandId, text.GetString(), showAlways, showHelp);
}

void CMDIFrameWndEx::ShowWindowsDialog() {
  registerFrameDialogs();
  // The windows in the order of the groups' tabs, then those on no tab.
  std::vector<HWND> windows;
  for (HWND tabs : lumdex::mfc::mdiGroups(m_hWndMDIClient)) {
    for (HWND child : lumdex::mfc::mdiGroupWindows(tabs))
      windows.push_back(child);
  }
  for (HWND child = ::GetWindow(m_hWndMDIClient, GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    // The MDI client can hold children that are not documents, so only those with a CMDIChildWnd
    // object count. If tabs show A and B while the client's children are C, A and B, the list
    // becomes A, B, C.
    if (dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(child)) &&
        std::find(windows.begin(), windows.end(), child) == windows.end())
      windows.push_back(child);
  }
  // With a responder active, the answer comes as text and no dialog is opened. The number counts
  // from 0, so "activate 2" means the third window in the list.
  if (lumdex::user::responderActive()) {
    // "activate <n>", "close <n>" or "Cancel".
    std::u16string titles;
    // At most 255 characters of each title are taken; the window keeps its full title.
    for (HWND window : windows) {
      char16_t title[256];
      ::GetWindowTextW(window, title, 256);
      titles += (titles.empty() ? u"" : u"\n") + std::u16string(title);
    }
    const auto answer = lumdex::user::takeAnswer(u"WindowsDialog", u"窗口", titles);
    if (!answer)
      return;
    const QString line = qText(answer->c_str()).trimmed();
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool number = false;
    // Only a two-word answer can carry a number. "Cancel" has one part and "close x" has no
    // number, so both leave number false and nothing happens.
    const int index = parts.size() == 2 ? parts[1].toInt(&number) : -1;
    if (!number || index < 0 || index >= static_cast<int>(windows.size()))
      return;
    HWND window = windows[static_cast<std::size_t>(index)];
    if (parts[0].compare(QLatin1String("activate"), Qt::CaseInsensitive) == 0)
      MDIActivate(CWnd::FromHandle(window));
    else if (parts[0].compare(QLatin1String("close"), Qt::CaseInsensitive) == 0)
      ::SendMessageW(window, WM_CLOSE, 0, 0);
    return;
  }
  CWindowsDialog dialog(windows);
  // The dialog was given a copy of the list and may have dropped entries from it. If the first of
  // A, B and C was closed, row 0 means B in dialog.m_windows but still A in windows.
  if (dialog.DoModal() == IDOK && dialog.chosen >= 0 &&
      dialog.chosen < static_cast<int>(dialog.m_windows.size()))
    MDIActivate(CWnd::FromHandle(dialog.m_windows[static_cast<std::size_t>(dialog.chosen)]));
}

void CMDIFrameWndEx::ShowFullScreen() {
  // One method goes both ways: m_bFullScreen decides between entering and leaving. Entering
  // records everything that leaving needs in m_fullScreenPanes and m_fullScreenShow.
  QWidget* client = lumdex::widgets::widgetOf(m_hWnd);
  QWidget* top = client ? client->window() : nullptr;
  if (!m_bFullScreen) {
    m_bFullScreen = TRUE;
    m_fullScreenPanes.clear();
    for (CBasePane* pane : m_panes) {
      // The visibility is recorded before the pane is hidden; the other way round, every entry
      // would say hidden and no pane would come back.
      m_fullScreenPanes.emplace_back(pane, pane->IsVisible());
      if (pane->IsVisible())
        pane->ShowWindow(SW_HIDE);
    }
    if (!m_bFullScreenMainMenu)
      lumdex::widgets::setMenuBarVisible(m_hWnd, false);
    // Has to be read before showFullScreen changes the window's state.
    m_fullScreenShow = IsZoomed() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    if (top)
      top->showFullScreen();
    // A small button on top leaves full screen through the frame's command.
    auto* button = new QToolButton;
    button->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    button->setText(QStringLiteral("关闭全屏显示"));
    button->setObjectName(QStringLiteral("fullScreenButton"));
    HWND frame = m_hWnd;
    // Taken when the button is made, so a later change of m_uiFullScreenCommand does not reach a
    // button already on screen.
    const UINT command = m_uiFullScreenCommand;
    QObject::connect(button, &QToolButton::clicked, button, [frame, command] {
      if (command)
        ::PostMessageW(frame, WM_COMMAND, command, 0);
      else if (auto* self = dynamic_cast<CMDIFrameWndEx*>(CWnd::FromHandlePermanent(frame)))
        self->ShowFullScreen();
    });
    if (QScreen* screen = QGuiApplication::primaryScreen())
      button->move(screen->geometry().topLeft() + QPoint(8, 8));
    button->show();
    m_pFullScreenButton = button;
  } else {
    m_bFullScreen = FALSE;
    delete m_pFullScreenButton;
    m_pFullScreenButton = nullptr;
    // A ribbon stands in place of the menu bar.
    lumdex::widgets::setMenuBarVisible(m_hWnd, m_pRibbonBar == nullptr);
    if (top) {
      // A window that was maximised on entry goes back to maximised, any other to its normal size.
      if (m_fullScreenShow == SW_SHOWMAXIMIZED)
        top->showMaximized();
      else
        top->showNormal();
    }
    for (auto& [pane, visible] : m_fullScreenPanes) {
      // Only panes that were visible on entry come back. A pane may have gone in the meantime, so
      // its pointer is looked for in m_panes before it is used.
      if (visible && std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end())
        pane->ShowWindow(SW_SHOW);
    }
    m_fullScreenPanes.clear();
  }
  RecalcLayout();
}

void CMDIFrameWndEx::EnableDocking(DWORD alignment) {
  // The alignment is only stored. The main window is asked for now and its result dropped, as
  // DockPane asks for it again.
  m_dwDockingAlignment = alignment;
  mainWindowOf(m_hWnd);
}

void CMDIFrameWndEx::DockPane(CBasePane* pane, UINT dockBarId, LPCRECT) {
  // The rectangle is not used, since the Qt main window decides the place within a side.
  dockPaneIn(m_hWnd, pane, dockBarId);
}

void CMDIFrameWndEx::ShowPane(CBasePane* pane, BOOL show, BOOL delay, BOOL activate) {
  if (pane)
    pane->ShowPane(show, delay, activate);
}

BOOL CMDIFrameWndEx::EnablePaneMenu(BOOL enable, UINT customizeCommand,
                                    const CString& customizeLabel, UINT, BOOL, BOOL) {
  m_bPaneMenu = enable;
  // OnCmdMsg compares commands with this id, so passing 0 leaves the customise dialog without a
  // command.
  m_uiCustomizeCommand = customizeCommand;
  m_strCustomizeLabel = customizeLabel;
  return TRUE;
}

CBasePane* CMDIFrameWndEx::GetPane(UINT id) {
  return findPane(m_panes, id);
}

void CMDIFrameWndEx::AddPane(CBasePane* pane) {
  // A pane is listed once however often it registers. The list holds plain pointers and owns
  // nothing, so a pane must be taken out before its object goes.
  if (pane && std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
    m_panes.push_back(pane);
}

void CMDIFrameWndEx::RemovePane(CBasePane* pane) {
  m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), pane), m_panes.end());
  // The full-screen record keeps its entry but is marked as not visible, so leaving full screen
  // does not show a pane that is no longer the frame's.
  for (auto& entry : m_fullScreenPanes) {
    if (entry.first == pane)
      entry.second = FALSE;
  }
}

BOOL CMDIFrameWndEx::OnPaneCheck(UINT id) {
  // The menu command's id is also the pane's control id. FALSE tells ON_COMMAND_EX that the
  // command was not handled, so routing goes on to the next handler.
  CBasePane* pane = GetPane(id);
  if (!pane)
    return FALSE;
  ShowPane(pane, !pane->IsVisible(), FALSE, FALSE);
  return TRUE;
}

void CMDIFrameWndEx::OnUpdatePaneMenu(CCmdUI* cmdUI) {
  CBasePane* pane = GetPane(cmdUI->m_nID);
  if (!pane) {
    // The counterpart of the FALSE in OnPaneCheck: another handler may still update an item that
    // belongs to no pane here.
    cmdUI->ContinueRouting();
    return;
  }
  cmdUI->SetCheck(pane->IsVisible());
}

void CMDIFrameWndEx::ShowCustomizeDialog() {
  registerFrameDialogs();
  std::vector<CBasePane*> named;
  for (CBasePane* pane : m_panes) {
    CString caption;
    pane->GetWindowText(caption);
    // The caption labels the check box, so a pane without one cannot be offered.
    if (!caption.IsEmpty() && pane->GetPresenter())
      named.push_back(pane);
  }
  CCustomizeDialog dialog(named);
  if (dialog.DoModal() != IDOK)
    return;
  for (std::size_t i = 0; i < named.size() && i < dialog.shown.size(); ++i) {
    // The modal dialog keeps dispatching messages, so a pane may have gone while it was open. Each
    // one is looked for in m_panes again before it is used.
    if (std::find(m_panes.begin(), m_panes.end(), named[i]) != m_panes.end())
      ShowPane(named[i], dialog.shown[i], FALSE, FALSE);
  }
}

BOOL CMDIFrameWndEx::SaveWorkspaceState(std::vector<BYTE>& placement,
                                        std::vector<BYTE>& layout) const {
  QWidget* client = lumdex::widgets::widgetOf(m_hWnd);
  QWidget* top = client ? client->window() : nullptr;
  QByteArray place;
  {
    QDataStream out(&place, QIODevice::WriteOnly);
    CRect rect;
    GetWindowRect(&rect);
    // For a maximised window Qt gives the rectangle it would return to. Where Qt has none, the
    // window's present rectangle is stored.
    QRect normal = top ? top->normalGeometry() : QRect();
    if (!normal.isValid())
      normal = QRect(rect.left, rect.top, rect.Width(), rect.Height());
    // Kept apart from the rectangle, so that a window restored as maximised still has a normal
    // size to go back to.
    const qint32 show =
        IsZoomed() || (top && top->isMaximized()) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    out << show << normal;
  }
  placement = wrap(kPlacementTag, place);
  QMainWindow* main = mainWindowOf(m_hWnd, false);
  // Without a main window the layout is an empty vector, which unwrap turns down when it is read
  // back.
  layout = main ? wrap(kLayoutTag, main->saveState(static_cast<int>(kStateVersion)))
                : std::vector<BYTE>{};
  return TRUE;
}

namespace {

// Any overlap is enough: a window starting at x = 1900 on a single screen 1920 wide still counts,
// one starting at 2000 does not.
bool onSomeScreen(const QRect& rect) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty())
    return true; // nothing to judge by
  for (const QScreen* screen : screens)
    if (screen->availableGeometry().intersects(rect))
      return true;
  return false;
}

// For a size of 800 by 600 on a free area of 1920 by 1040 at the origin, the rectangle starts at
// 560, 220. With no screen the area is the size itself, so the rectangle stays at 0, 0.
QRect centredOnPrimaryScreen(QSize size) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area =
      screen ? screen->availableGeometry() : QRect(0, 0, size.width(), size.height());
  QRect rect(QPoint(0, 0), size);
  rect.moveCenter(area.center());
  return rect;
}

} // namespace

BOOL CMDIFrameWndEx::RestoreWorkspaceState(const std::vector<BYTE>& placement,
                                           const std::vector<BYTE>& layout) {
  // The two blobs are judged separately: a bad one does not stop the other from being applied, and
  // TRUE means at least one was.
  BOOL restored = FALSE;
  QByteArray place;
  if (unwrap(kPlacementTag, placement, place)) {
    QDataStream in(place);
    qint32 show = SW_SHOWNORMAL;
    QRect normal;
    in >> show >> normal;
    // The checksum shows only that the bytes are those written, so the values are tested as well.
    // An invalid rectangle, or a side of 100000 or more, leaves the window where it is.
    if (in.status() == QDataStream::Ok && normal.isValid() && normal.width() < 100000 &&
        normal.height() < 100000) {
      // A rectangle on no screen there is now (a monitor since removed): the default size,
      // centred on the primary screen.
      if (!onSomeScreen(normal)) {
        CRect current;
        GetWindowRect(&current);
        normal = centredOnPrimaryScreen(QSize(current.Width(), current.Height()));
      }
      SetWindowPos(nullptr, normal.x(), normal.y(), normal.width(), normal.height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      // The window gets its normal rectangle now and is maximised only when the application shows
      // it with m_nCmdShow, so this has to run before that. A state saved as normal leaves
      // m_nCmdShow alone.
      if (CWinApp* app = AfxGetApp(); app && show == SW_SHOWMAXIMIZED)
        app->m_nCmdShow = SW_SHOWMAXIMIZED;
      restored = TRUE;
    }
  }
  QByteArray state;
  QMainWindow* main = mainWindowOf(m_hWnd, false);
  // Qt matches saved entries with docks and tool bars by object name, so the panes have to exist
  // before this call, under the same names as when the state was saved.
  if (main && unwrap(kLayoutTag, layout, state) &&
      main->restoreState(state, static_cast<int>(kStateVersion))) {
    // The windows of the bars and panes the main window holds follow what the state showed or
    // hid (a bar inside a pane is the pane's).
    for (CBasePane* pane : m_panes) {
      QWidget* presenter = pane->GetPresenter();
      if (!presenter || presenter->parentWidget() != main ||
          !(qobject_cast<QDockWidget*>(presenter) || qobject_cast<QToolBar*>(presenter)))
        continue;
      // isHidden is asked instead of isVisible because the frame may not be on screen yet. In Qt a
      // child of an unshown window is not visible, even if it will appear along with that window.
      const bool visible = !presenter->isHidden();
      if (visible != (pane->IsVisible() != FALSE))
        pane->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
    restored = TRUE;
  }
  return restored;
}

// The MDI child.
IMPLEMENT_DYNCREATE(CMDIChildWndEx, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CMDIChildWndEx, CMDIChildWnd)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMDIChildWndEx::CMDIChildWndEx() = default;

CMDIChildWndEx::~CMDIChildWndEx() = default;

void CMDIChildWndEx::RecalcLayout(BOOL notify) {
  if (mainWindowOf(m_hWnd, false))
    return;
  CMDIChildWnd::RecalcLayout(notify);
}

void CMDIChildWndEx::EnableDocking(DWORD alignment) {
  m_dwDockingAlignment = alignment;
  if (mainWindowOf(m_hWnd)) {
    // The view may not have been created yet. In that case DockPane puts it in the middle later.
    if (HWND view = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
      setCentral(m_hWnd, view);
  }
}

void CMDIChildWndEx::DockPane(CBasePane* pane, UINT dockBarId, LPCRECT) {
  // Done again before docking, because the view may have been created after EnableDocking.
  if (HWND view = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST); view && mainWindowOf(m_hWnd))
    setCentral(m_hWnd, view);
  dockPaneIn(m_hWnd, pane, dockBarId);
}

void CMDIChildWndEx::ShowPane(CBasePane* pane, BOOL show, BOOL delay, BOOL activate) {
  if (pane)
    pane->ShowPane(show, delay, activate);
}

CMDIFrameWndEx* CMDIChildWndEx::GetMDIFrameEx() const {
  // Null when the child's frame is not a CMDIFrameWndEx, so callers have to test the result.
  return dynamic_cast<CMDIFrameWndEx*>(GetMDIFrame());
}

void CMDIChildWndEx::AddPane(CBasePane* pane) {
  if (pane && std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
    m_panes.push_back(pane);
}

void CMDIChildWndEx::RemovePane(CBasePane* pane) {
  m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), pane), m_panes.end());
}

CBasePane* CMDIChildWndEx::GetPane(UINT id) {
  return findPane(m_panes, id);
}

void CMDIChildWndEx::OnShowWindow(BOOL show, UINT status) {
  Default();
  (void)status;
  // The parent of an MDI child is the MDI client, which holds the tabs. The child's tab comes and
  // goes with its window.
  if (HWND client = ::GetParent(m_hWnd))
    lumdex::mfc::mdiShowTab(client, m_hWnd, show != FALSE);
}

void CMDIChildWndEx::OnDestroy() {
  // Done before the base class's part, while the handle is still the key to the main window.
  forgetMainWindow(m_hWnd);
  CMDIChildWnd::OnDestroy();
}

void AFXPrintPreview(CView* view) {
  view->OnFilePrintPreview();
}
