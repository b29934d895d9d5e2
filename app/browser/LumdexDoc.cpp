/*
 * Keeps the address box, the folder tree and the file list on the same folder. A path typed or
 * picked in the box is checked for existence and selected in the tree; the tree's notification
 * then comes back through OnAfterShellCommand, which writes the tree's folder into the box and has
 * the view browse it. The tree belongs to the main frame's pane and is reached through
 * m_pLocalRes, which OnCreate sets. The list of recent folders is read from the profile on
 * creation and written back on destruction.
 */
#include "app/browser/LumdexDoc.h"

#include "app/browser/FolderTree.h"
#include "app/browser/LumdexView.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "platform/win32/fileinfo/WinFileInfo.h"

namespace {

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

IMPLEMENT_DYNCREATE(CLumdexDoc, CDocument)

BEGIN_MESSAGE_MAP(CLumdexDoc, CDocument)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CLumdexDoc::OnUpdateUnavailable)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, &CLumdexDoc::OnUpdateUnavailable)
END_MESSAGE_MAP()

BOOL CLumdexDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument())
    return FALSE;
  SetTitle(loaded(IDS_BROWSER_TITLE));
  return TRUE;
}

// ReplaceButton makes its own copy of a button through the runtime class, so this class needs the
// serial macro and a default constructor.
IMPLEMENT_SERIAL(CToolbarLabel, CMFCToolBarButton, 1)

CToolbarLabel::CToolbarLabel(UINT id, LPCTSTR text) : CMFCToolBarButton(id, -1, text) {
  m_bText = TRUE;
  m_bImage = FALSE;
}

void CToolbarLabel::OnDraw(CDC* dc, const CRect& rect, CMFCToolBarImages* images, BOOL horizontal,
                           BOOL customizeMode, BOOL highlight, BOOL drawBorder,
                           BOOL grayDisabledButtons) {
  // No handler serves the label's command: it is drawn as enabled all the same.
  const UINT style = m_nStyle;
  // The disabled bit is cleared just for the base class's drawing and put back afterwards, so the
  // button's real state does not change.
  m_nStyle &= ~TBBS_DISABLED;
  CMFCToolBarButton::OnDraw(dc, rect, images, horizontal, customizeMode, highlight, drawBorder,
                            grayDisabledButtons);
  m_nStyle = style;
}

IMPLEMENT_DYNCREATE(CSeeFrame, CMDIChildWndEx)

BEGIN_MESSAGE_MAP(CSeeFrame, CMDIChildWndEx)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(ID_ADDRESS_COMBO, &CSeeFrame::OnAddressEnter)
ON_CBN_SELENDOK(ID_ADDRESS_COMBO, &CSeeFrame::OnAddressSelEndOk)
ON_COMMAND(ID_ADDRESS_GO, &CSeeFrame::OnAddressGo)
ON_UPDATE_COMMAND_UI(ID_ADDRESS_COMBO, &CSeeFrame::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_ADDRESS_GO, &CSeeFrame::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, &CSeeFrame::OnUpdateUnavailable)
ON_REGISTERED_MESSAGE(AFX_WM_ON_AFTER_SHELL_COMMAND, &CSeeFrame::OnAfterShellCommand)
ON_REGISTERED_MESSAGE(AFX_WM_RESETTOOLBAR, &CSeeFrame::OnResetToolbar)
END_MESSAGE_MAP()

BOOL CSeeFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style |= WS_VISIBLE | WS_MAXIMIZE;
  return CMDIChildWndEx::PreCreateWindow(cs);
}

int CSeeFrame::OnCreate(LPCREATESTRUCTW createStruct) {
  if (CMDIChildWndEx::OnCreate(createStruct) == -1)
    return -1;
  CLumdexApp* app = lumdexApp();
  CMainFrame* mainFrame = app ? app->mainFrame() : nullptr;
  // The pane is borrowed from the main frame, not owned. While the pointer is null, GetTreeFolder
  // gives an empty path and SelectTreeFolder does nothing.
  if (mainFrame)
    m_pLocalRes = &mainFrame->m_wndLocalRes;
  CMFCToolBarComboBoxButton::SetFlatMode(TRUE);
  CMFCToolBarComboBoxButton::SetCenterVert(TRUE);
  if (!m_wndAddressBar.CreateEx(this, TBSTYLE_FLAT,
                                WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                    CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                                CRect(1, 1, 1, 1), ID_ADDRESS_TOOLBAR) ||
      !m_wndAddressBar.LoadToolBar(IDR_ADDRESS_TOOLBAR))
    return -1;
  m_wndAddressBar.SetWindowText(u"AddressToolBar");
  EnableDocking(CBRS_ALIGN_ANY);
  DockPane(&m_wndAddressBar);
  // Greys Close in the system menu, as OnUpdateUnavailable does for ID_FILE_CLOSE.
  if (CMenu* menu = GetSystemMenu(FALSE))
    menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // Fills the address combo, so the tool bar must be loaded by now; without a combo the call does
  // nothing.
  LoadRecentPaths();
  if (app) {
    // The view writes LastDir when it is destroyed. With no such entry the program's own folder is
    // used; an entry that is stored but empty selects nothing.
    const CString last =
        app->GetProfileString(u"Folders", u"LastDir", CLumdexApp::GetExeDirectory() + u"/");
    if (!last.IsEmpty())
      SelectTreeFolder(last);
  }
  if (mainFrame)
    mainFrame->m_browserWindow = m_hWnd;
  return 0;
}

BOOL CSeeFrame::PreTranslateMessage(MSG* msg) {
  // Return in the address box's edit enters its folder (the combo box takes the key from its
  // edit, so the edit itself never reports it).
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
    if (CMFCToolBarComboBoxButton* combo = FindAddressCombo(); combo && combo->GetComboBox()) {
      // The key may be addressed to the combo box or to the edit inside it, so both windows are
      // accepted. Returning TRUE ends the handling of the key here, even when the typed folder was
      // refused.
      const HWND box = combo->GetComboBox()->m_hWnd;
      if (msg->hwnd == box || ::IsChild(box, msg->hwnd)) {
        OnAddressEnter();
        return TRUE;
      }
    }
  return CMDIChildWndEx::PreTranslateMessage(msg);
}

void CSeeFrame::OnDestroy() {
  // Must run before the base class's handling, while the combo and its entries can still be read.
  SaveRecentPaths();
  CMDIChildWndEx::OnDestroy();
}

LRESULT CSeeFrame::OnResetToolbar(WPARAM wParam, LPARAM) {
  // The message carries the resource id of the bar being reset; other bars are left as they are.
  if (UINT(wParam) != IDR_ADDRESS_TOOLBAR)
    return 0;
  m_wndAddressBar.ReplaceButton(ID_ADDRESS_LABEL,
                                CToolbarLabel(ID_ADDRESS_LABEL, loaded(IDS_ADDRESS_LABEL)));
  // The image number is taken from the present button before that button is replaced; -1 stands
  // for no image. CBS_DROPDOWN keeps the text editable, so that a path can be typed.
  const int index = m_wndAddressBar.CommandToIndex(ID_ADDRESS_COMBO);
  const int image = index >= 0 ? m_wndAddressBar.GetButton(index)->GetImage() : -1;
  m_wndAddressBar.ReplaceButton(
      ID_ADDRESS_COMBO, CMFCToolBarComboBoxButton(ID_ADDRESS_COMBO, image, CBS_DROPDOWN, 600));
  return 0;
}

CMFCToolBarComboBoxButton* CSeeFrame::FindAddressCombo() {
  CObList buttons;
  // Buttons are gathered by command id from the application's tool bars, so one with this id need
  // not be a combo box; the cast passes over those that are not. The list holds borrowed pointers.
  if (CMFCToolBar::GetCommandButtons(ID_ADDRESS_COMBO, buttons) > 0)
    for (POSITION position = buttons.GetHeadPosition(); position;)
      if (auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(buttons.GetNext(position)))
        return combo;
  return nullptr;
}

int CSeeFrame::FindAddressPrefix(CMFCToolBarComboBoxButton* combo, const CString& text) {
  if (!combo)
    return -1;
  for (int i = 0; i < int(combo->GetCount()); ++i) {
    const CString entry = combo->GetItem(i);
    // The text "c:\dr" matches the entry "C:\Drawings". An empty text matches the first entry, if
    // there is one.
    if (entry.GetLength() >= text.GetLength() &&
        entry.Left(text.GetLength()).CompareNoCase(text) == 0)
      return i;
  }
  return -1;
}

void CSeeFrame::LoadRecentPaths() {
  CMFCToolBarComboBoxButton* combo = FindAddressCombo();
  CWinApp* app = AfxGetApp();
  if (!combo || !app)
    return;
  // Reads RecentPath0 up to RecentPath(count - 1); a missing count means an empty list.
  const int count = app->GetProfileInt(u"Folders", u"PathCount", 0);
  for (int i = 0; i < count; ++i) {
    CString name;
    name.Format(u"RecentPath%d", i);
    combo->AddItem(app->GetProfileString(u"Folders", name, u""));
  }
}

void CSeeFrame::SaveRecentPaths() {
  CMFCToolBarComboBoxButton* combo = FindAddressCombo();
  CWinApp* app = AfxGetApp();
  if (!combo || !app)
    return;
  const int count = int(combo->GetCount());
  // When the list has become shorter, old entries above the new count stay in the profile, but
  // LoadRecentPaths stops at PathCount and does not read them.
  app->WriteProfileInt(u"Folders", u"PathCount", count);
  for (int i = 0; i < count; ++i) {
    CString name;
    name.Format(u"RecentPath%d", i);
    app->WriteProfileString(u"Folders", name, combo->GetItem(i));
  }
}

bool CSeeFrame::FolderExists(const CString& folder) {
  if (folder.IsEmpty())
    return false;
  WIN32_FIND_DATAW found{};
  // For "C:\Work" the search pattern is "C:\Work\*.*". The search handle has to be closed with
  // FindClose, not CloseHandle.
  HANDLE listing = FindFirstFileW(folder + u"\\*.*", &found);
  if (listing == INVALID_HANDLE_VALUE)
    return false;
  FindClose(listing);
  return true;
}

CString CSeeFrame::GetTreeFolder() {
  CString path;
  if (m_pLocalRes && m_pLocalRes->m_wndTree.m_hWnd) {
    CFloderTree& tree = m_pLocalRes->m_wndTree;
    tree.GetItemPath(path, tree.GetSelectedItem());
  }
  return path;
}

void CSeeFrame::SelectTreeFolder(const CString& folder) {
  if (!m_pLocalRes || !m_pLocalRes->m_wndTree.m_hWnd)
    return;
  // A folder made after its parent was read is found once the tree is read again.
  CFloderTree& tree = m_pLocalRes->m_wndTree;
  // The check for existence comes second, so a path that names no folder does not cost a refresh
  // of the whole tree.
  if (!tree.SelectPath(folder) && FolderExists(folder)) {
    tree.Refresh();
    tree.SelectPath(folder);
  }
}

CLumdexView* CSeeFrame::GetBrowserView() {
  return dynamic_cast<CLumdexView*>(GetActiveView());
}

bool CSeeFrame::TakeTypedFolder(CMFCToolBarComboBoxButton* combo, CString& text) {
  // The caller's text is filled in even when the result is false.
  text = combo->GetText();
  if (!FolderExists(text)) {
    AfxMessageBox(IDS_FOLDER_MISSING, MB_OK);
    return false;
  }
  // With "C:\Work\Plans" in the list, typing "C:\Work" adds no entry, because an existing one
  // begins with it.
  if (FindAddressPrefix(combo, text) < 0 && combo->GetComboBox())
    combo->GetComboBox()->InsertString(0, text);
  return true;
}

void CSeeFrame::OnAddressEnter() {
  CString text;
  if (CMFCToolBarComboBoxButton* combo = FindAddressCombo(); combo && TakeTypedFolder(combo, text))
    SelectTreeFolder(text);
}

void CSeeFrame::OnAddressSelEndOk() {
  CMFCToolBarComboBoxButton* combo = FindAddressCombo();
  if (!combo || !combo->GetComboBox())
    return;
  // The chosen entry is read by its index, as the edit part may still show the former text when
  // this notification arrives.
  const int chosen = combo->GetCurSel();
  if (chosen < 0)
    return;
  const CString text = combo->GetItem(chosen);
  if (!FolderExists(text)) {
    AfxMessageBox(IDS_FOLDER_MISSING, MB_OK);
    return;
  }
  // Moves the chosen folder to the front: choosing index 2 of A, B, C gives C, A, B. The text was
  // copied before, since the deletion removes the entry. SelectItem gets FALSE so that it does not
  // notify and start this handler again.
  combo->DeleteItem(chosen);
  combo->GetComboBox()->InsertString(0, text);
  combo->SelectItem(0, FALSE);
  SelectTreeFolder(text);
}

void CSeeFrame::OnAddressGo() {
  CLumdexView* view = GetBrowserView();
  CMFCToolBarComboBoxButton* combo = FindAddressCombo();
  CString text;
  if (view && combo && TakeTypedFolder(combo, text))
    view->RefreshFolder();
}

LRESULT CSeeFrame::OnAfterShellCommand(WPARAM, LPARAM) {
  // The tree decides which folder is shown, so neither parameter is read. A repeated notice for
  // the same folder costs little, because BrowseFolder does not scan a folder it already shows.
  const CString folder = GetTreeFolder();
  if (CMFCToolBarComboBoxButton* combo = FindAddressCombo())
    combo->SetText(folder);
  if (CLumdexView* view = GetBrowserView())
    view->BrowseFolder(folder);
  return 0;
}
