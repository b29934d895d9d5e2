// The Feature Pack's application: its managers and the workspace key that keeps the frame's state.

#include "platform/mfc/featurepack/app/AfxWinAppEx.h"

#include "platform/mfc/featurepack/bars/AfxBars.h"
#include "platform/mfc/featurepack/frame/AfxFrameEx.h"
#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/ribbon/AfxRibbon.h"
#include "platform/mfc/featurepack/visual/AfxVisualManager.h"
#include "platform/win32/registry/WinRegistry.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

#include <cstring>

// The registered messages of the Feature Pack.
const UINT AFX_WM_RESETTOOLBAR = ::RegisterWindowMessageW(u"TOOLBAR_RESETTOOLBAR");
// The number belongs to the text, not to the constant's name, and the two differ here, so the
// strings must stay exactly as spelled to match others who register them. The values are fixed at
// run time and cannot be case labels.
const UINT AFX_WM_CHANGING_ACTIVE_TAB = ::RegisterWindowMessageW(u"AFX_WM_ON_CHANGING_ACTIVE_TAB");
const UINT AFX_WM_CHANGE_ACTIVE_TAB = ::RegisterWindowMessageW(u"AFX_WM_ONCHANGE_ACTIVE_TAB");
const UINT AFX_WM_ON_MOVE_TAB = ::RegisterWindowMessageW(u"AFX_WM_ON_MOVE_TAB");
const UINT AFX_WM_ON_AFTER_SHELL_COMMAND =
    ::RegisterWindowMessageW(u"AFX_WM_ON_AFTER_SHELL_COMMAND");

// Context menus.
CContextMenuManager::~CContextMenuManager() {
  // The manager owns the loaded menus, so handles it gave out are invalid once it is gone.
  for (auto& [id, entry] : m_menus)
    ::DestroyMenu(entry.menu);
}

// Loads first, so a missing resource leaves an earlier registration as it was. Adding the same id
// again destroys the old menu, and handles fetched for that id before become invalid.
BOOL CContextMenuManager::AddMenu(LPCTSTR name, UINT resourceId) {
  HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId));
  if (!menu)
    return FALSE;
  if (const auto found = m_menus.find(resourceId); found != m_menus.end())
    ::DestroyMenu(found->second.menu);
  // The whole loaded menu is kept, not its first submenu; ShowPopupMenu picks the submenu when it
  // is needed.
  m_menus[resourceId] = {name ? CString(name) : CString(), menu};
  return TRUE;
}

BOOL CContextMenuManager::AddMenu(UINT nameId, UINT resourceId) {
  CString name;
  name.LoadString(nameId);
  return AddMenu(name, resourceId);
}

HMENU CContextMenuManager::GetMenuById(UINT resourceId) const {
  const auto found = m_menus.find(resourceId);
  return found == m_menus.end() ? nullptr : found->second.menu;
}

// Searches in ascending order of resource id, so of two menus with the same name the one with the
// lower id is found. On a miss *resourceId is left untouched.
HMENU CContextMenuManager::GetMenuByName(LPCTSTR name, UINT* resourceId) const {
  for (const auto& [id, entry] : m_menus) {
    if (name && entry.name == name) {
      if (resourceId)
        *resourceId = id;
      return entry.menu;
    }
  }
  return nullptr;
}

BOOL CContextMenuManager::ShowPopupMenu(UINT resourceId, int x, int y, CWnd* owner, BOOL ownMessage,
                                        BOOL rightAlign) {
  HMENU menu = GetMenuById(resourceId);
  // A loaded menu resource is a bar, which cannot itself be shown as a pop-up, so its first
  // submenu is used. A bar without one gives FALSE.
  HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
  if (!popup)
    return FALSE;
  ShowPopupMenu(popup, x, y, owner, ownMessage, TRUE, rightAlign);
  return TRUE;
}

CMFCPopupMenu* CContextMenuManager::ShowPopupMenu(HMENU menu, int x, int y, CWnd* owner,
                                                  BOOL ownMessage, BOOL, BOOL) {
  if (!menu)
    return nullptr;
  // The menu runs its command before it returns and deletes itself.
  auto* popup = new CMFCPopupMenu;
  // The object may already be deleted when Create returns, so the pointer is neither used again
  // nor handed to the caller.
  popup->Create(owner, x, y, menu, FALSE, ownMessage);
  return nullptr;
}

UINT CContextMenuManager::TrackPopupMenu(HMENU menu, int x, int y, CWnd* owner, BOOL) {
  return CMFCPopupMenu::TrackCommand(owner, x, y, menu);
}

// Tool tips.
IMPLEMENT_DYNCREATE(CMFCToolTipCtrl, CWnd)

CMFCToolTipCtrl::CMFCToolTipCtrl(CMFCToolTipInfo* params) {
  SetParams(params);
}

void CMFCToolTipCtrl::SetParams(CMFCToolTipInfo* params) {
  // The parameters are copied, so the caller's structure may go away; null brings back the
  // defaults.
  m_params = params ? *params : CMFCToolTipInfo();
}

// The fields are stored before ApplyLook runs because it reads them.
void CTooltipManager::SetTooltipParams(UINT types, CRuntimeClass* tipClass,
                                       CMFCToolTipInfo* params) {
  m_types = types;
  m_pTipClass = tipClass;
  m_params = params ? *params : CMFCToolTipInfo();
  ApplyLook();
}

// The palette set here is shared by the application's Qt tool tips, so m_types matters only as
// zero or not zero. A colour of -1 means not given: with non-zero types, the theme flag off and
// only m_clrFill set, the tips take that fill but the look's text colour.
void CTooltipManager::ApplyLook() {
  // Without a QApplication there is no palette to change. The stored parameters stay and take
  // effect at the next ApplyLook.
  if (!qApp)
    return;
  // The tips take the look's colours, or the colours given.
  const AfxLookColours& colours = CMFCVisualManager::GetInstance()->GetColours();
  // Starts from the current palette so that the roles not set below keep their colours.
  QPalette palette = QToolTip::palette();
  const bool theme = m_params.m_bVislManagerTheme || m_types == 0;
  const COLORREF fill = !theme && m_params.m_clrFill != static_cast<COLORREF>(-1)
                            ? m_params.m_clrFill
                            : colours.faceLight;
  const COLORREF text =
      !theme && m_params.m_clrText != static_cast<COLORREF>(-1) ? m_params.m_clrText : colours.text;
  palette.setColor(QPalette::ToolTipBase, lumdex::featurepack::qColor(fill));
  palette.setColor(QPalette::ToolTipText, lumdex::featurepack::qColor(text));
  QToolTip::setPalette(palette);
}

// The application.
IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

CWinAppEx::CWinAppEx(BOOL) {}

// The application owns its managers, so pointers from the getters end with it. A manager that was
// never made is null, which delete accepts.
CWinAppEx::~CWinAppEx() {
  delete m_pContextMenuManager;
  delete m_pKeyboardManager;
  delete m_pTooltipManager;
  delete m_pShellManager;
}

// Null when there is no application object or it is not a CWinAppEx.
CWinAppEx* AfxGetAppEx() {
  return dynamic_cast<CWinAppEx*>(AfxGetApp());
}

// Creates the manager on the first call only, so a later call keeps the menus already registered.
// The other three Init methods work the same way, and each getter calls its own first, so the
// managers can be fetched without a set order of Init calls.
BOOL CWinAppEx::InitContextMenuManager() {
  if (!m_pContextMenuManager)
    m_pContextMenuManager = new CContextMenuManager;
  return TRUE;
}

BOOL CWinAppEx::InitKeyboardManager() {
  if (!m_pKeyboardManager)
    m_pKeyboardManager = new CKeyboardManager;
  return TRUE;
}

BOOL CWinAppEx::InitTooltipManager() {
  if (!m_pTooltipManager)
    m_pTooltipManager = new CTooltipManager;
  return TRUE;
}

BOOL CWinAppEx::InitShellManager() {
  if (!m_pShellManager)
    m_pShellManager = new CShellManager;
  return TRUE;
}

CContextMenuManager* CWinAppEx::GetContextMenuManager() {
  InitContextMenuManager();
  return m_pContextMenuManager;
}

CKeyboardManager* CWinAppEx::GetKeyboardManager() {
  InitKeyboardManager();
  return m_pKeyboardManager;
}

CTooltipManager* CWinAppEx::GetTooltipManager() {
  InitTooltipManager();
  return m_pTooltipManager;
}

CShellManager* CWinAppEx::GetShellManager() {
  InitShellManager();
  return m_pShellManager;
}

// Null or an empty text goes back to Workspace. The returned pointer refers to the member's own
// text and is good only until the base is set again. Values stored under the old base are not
// moved.
LPCTSTR CWinAppEx::SetRegistryBase(LPCTSTR base) {
  m_strRegSection = base && *base ? CString(base) : CString(u"Workspace");
  return m_strRegSection;
}

int CWinAppEx::GetInt(LPCTSTR entry, int defaultValue) {
  // The cast brings back negative numbers: -1 is read as 0xFFFFFFFF and becomes -1 again.
  return static_cast<int>(GetProfileInt(m_strRegSection, entry, defaultValue));
}

BOOL CWinAppEx::WriteInt(LPCTSTR entry, int value) {
  return WriteProfileInt(m_strRegSection, entry, value);
}

CString CWinAppEx::GetString(LPCTSTR entry, LPCTSTR defaultValue) {
  return GetProfileString(m_strRegSection, entry, defaultValue);
}

BOOL CWinAppEx::WriteString(LPCTSTR entry, LPCTSTR value) {
  return WriteProfileString(m_strRegSection, entry, value);
}

BOOL CWinAppEx::GetBinary(LPCTSTR entry, LPBYTE* data, UINT* bytes) {
  return GetProfileBinary(m_strRegSection, entry, data, bytes);
}

BOOL CWinAppEx::WriteBinary(LPCTSTR entry, LPBYTE data, UINT bytes) {
  return WriteProfileBinary(m_strRegSection, entry, data, bytes);
}

// The section is placed below the registry base: with base Workspace, section Bars reads from
// Workspace\Bars. LoadState and SaveState differ, as their section replaces the base.
int CWinAppEx::GetSectionInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
  const CString key = section && *section ? m_strRegSection + u"\\" + section : m_strRegSection;
  return static_cast<int>(GetProfileInt(key, entry, defaultValue));
}

BOOL CWinAppEx::WriteSectionInt(LPCTSTR section, LPCTSTR entry, int value) {
  const CString key = section && *section ? m_strRegSection + u"\\" + section : m_strRegSection;
  return WriteProfileInt(key, entry, value);
}

namespace {

// Copies the new[]'d buffer into a vector and frees it, so callers own nothing. A value that
// cannot be read gives an empty vector.
std::vector<BYTE> readBinary(CWinAppEx& app, const CString& section, LPCTSTR entry) {
  BYTE* data = nullptr;
  UINT bytes = 0;
  std::vector<BYTE> result;
  if (app.GetProfileBinary(section, entry, &data, &bytes) && data)
    result.assign(data, data + bytes);
  delete[] data;
  return result;
}

} // namespace

// PreLoadState runs before the frame is checked, so it happens even when the call then returns
// FALSE. The ribbon flag and LoadCustomState are handled whether or not the frame's layout was
// restored; the result speaks for the layout alone.
BOOL CWinAppEx::LoadState(CMDIFrameWndEx* frame, LPCTSTR section) {
  PreLoadState();
  if (!frame || !frame->m_hWnd)
    return FALSE;
  const CString key = section && *section ? CString(section) : m_strRegSection;
  const std::vector<BYTE> placement = readBinary(*this, key, u"FramePlacement");
  const std::vector<BYTE> layout = readBinary(*this, key, u"FrameLayout");
  // A state that does not restore leaves the frame's default layout.
  const BOOL restored = frame->RestoreWorkspaceState(placement, layout);
  // The ribbon's minimised flag (one byte).
  if (CMFCRibbonBar* ribbon = frame->GetRibbonBar()) {
    const std::vector<BYTE> flags = readBinary(*this, key, u"RibbonState");
    // Only a single byte of 1 means minimised, so a missing value counts as expanded.
    const bool minimised = flags.size() == 1 && flags[0] == 1;
    // The ribbon offers a toggle here, not a setter, so it is called only when the states differ.
    // A stored 1 on a ribbon already minimised would otherwise expand it.
    if (minimised != ((ribbon->GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS) != 0))
      ribbon->ToggleMimimizeState();
  }
  LoadCustomState();
  m_bStateLoaded = restored;
  return restored;
}

// Needs a frame whose window still exists, so it has to run before the window is destroyed.
// LoadState must be given the same section to find these values.
BOOL CWinAppEx::SaveState(CMDIFrameWndEx* frame, LPCTSTR section) {
  if (!frame || !frame->m_hWnd)
    return FALSE;
  const CString key = section && *section ? CString(section) : m_strRegSection;
  // The batch lives until the method returns, so it also spans what SaveCustomState writes.
  const RegWriteBatch batch; // the workspace's values go to the registry file in one write
  std::vector<BYTE> placement;
  std::vector<BYTE> layout;
  frame->SaveWorkspaceState(placement, layout);
  WriteProfileBinary(key, u"FramePlacement", placement.data(), static_cast<UINT>(placement.size()));
  // An empty layout is not written, so one stored earlier stays in place.
  if (!layout.empty())
    WriteProfileBinary(key, u"FrameLayout", layout.data(), static_cast<UINT>(layout.size()));
  if (const CMFCRibbonBar* ribbon = frame->GetRibbonBar()) {
    // Stored as exactly one byte, the size LoadState checks for.
    const BYTE minimised = (ribbon->GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS) ? 1 : 0;
    WriteProfileBinary(key, u"RibbonState", &minimised, 1);
  }
  SaveCustomState();
  return TRUE;
}

// Clears the three values SaveState writes, so the next LoadState reads them as empty. The key is
// chosen as in SaveState, and whatever SaveCustomState stored is not touched.
BOOL CWinAppEx::CleanState(LPCTSTR section) {
  const CString key = section && *section ? CString(section) : m_strRegSection;
  WriteProfileBinary(key, u"FramePlacement", nullptr, 0);
  WriteProfileBinary(key, u"FrameLayout", nullptr, 0);
  WriteProfileBinary(key, u"RibbonState", nullptr, 0);
  return TRUE;
}

void CWinAppEx::OnClosingMainFrame(CMDIFrameWndEx* frame) {
  // Saves under the registry base, since no section is passed, so a LoadState call without a
  // section finds the state again.
  if (m_bSaveState)
    SaveState(frame);
}
