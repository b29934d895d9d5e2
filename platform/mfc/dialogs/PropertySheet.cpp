// Property sheets: a window with the pages as tabs (a Qt tab bar), the page area and the OK,
// Cancel and Apply buttons; pages are child dialogs of their templates, made when first shown.

#include "platform/mfc/dialogs/AfxDlgs.h"

#include "platform/user/WinDialog.h"
#include "platform/user/WinResponder.h"
#include "platform/user/WinUserHost.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QTabBar>

#include <map>

namespace {

// Runs a tabbed sheet of dialog pages, modal or modeless. CreateSheet builds the tabs, the layout
// and the buttons in that order, then opens the start page; ActivatePage carries out each later
// change of page, whether it comes from a tab click or from code. Button presses arrive as
// WM_COMMAND, and OK and Apply first ask the active page to give up its data, then call OnApply on
// each page that has a window. m_nActive is the one record of the current page, and the tab bar is
// brought into line with it with its signals blocked. The sizes below are in pixels.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// The tab strip's window: a Qt tab bar whose clicks ask the sheet to change pages.
LRESULT tabsProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

namespace lumdex::mfc {

// Gives the id of a template that can be created as a child window. An unknown id, or a template
// that is already a child, comes back unchanged; otherwise a copy is registered under the low 15
// bits with bit 15 set, so 130 (0x82) becomes 0x8082.
UINT childDialogTemplate(UINT id) {
  const lumdex::user::DialogResource* resource = lumdex::user::findDialog(id);
  if (!resource || (resource->style & WS_CHILD))
    return id;
  static std::map<UINT, lumdex::user::DialogResource> made;
  const UINT childId = 0x8000u | (id & 0x7FFFu);
  lumdex::user::DialogResource child = *resource;
  // The copy loses its frame and caption, and also WS_VISIBLE, so a new page stays hidden until
  // ActivatePage shows it.
  child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                 DS_MODALFRAME | WS_VISIBLE)) |
                WS_CHILD | DS_CONTROL;
  child.x = 0;
  child.y = 0;
  // The static map keeps the copy for the life of the program, and its entries don't move when
  // others are added.
  made[childId] = child;
  lumdex::user::registerDialog(childId, made[childId]);
  return childId;
}

// Converts the template's dialog units to pixels: a horizontal unit is a quarter of the font's
// base width, a vertical one an eighth of its base height. With base units of 6 by 13, a 200 by
// 100 template gives 300 by 163, since MulDiv rounds 162.5 up. A missing template gives 0 by 0, so
// the minimum in PageSize applies.
SIZE dialogTemplateSize(UINT id) {
  const lumdex::user::DialogResource* resource = lumdex::user::findDialog(id);
  if (!resource)
    return {0, 0};
  const std::u16string face =
      (resource->style & DS_SETFONT) && resource->faceName ? resource->faceName : u"MS Shell Dlg";
  const int points =
      (resource->style & DS_SETFONT) && resource->pointSize > 0 ? resource->pointSize : 8;
  const SIZE base = lumdex::user::dialogBaseUnits(face, points);
  return {MulDiv(resource->cx, base.cx, 4), MulDiv(resource->cy, base.cy, 8)};
}

} // namespace lumdex::mfc

// Pages.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
  m_psp.dwSize = sizeof(PROPSHEETPAGEW);
  // A caption id takes precedence over the template's own caption, and only that case sets
  // PSP_USETITLE.
  if (captionId) {
    m_strCaption.LoadString(captionId);
    m_psp.dwFlags |= PSP_USETITLE;
  } else if (const auto* resource = lumdex::user::findDialog(templateId);
             resource && resource->caption) {
    m_strCaption = resource->caption;
  }
}

// The first activation only clears the flag; later ones refresh the controls from the page's
// members. An override that returns FALSE makes ActivatePage go back to the page before.
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive)
    m_bFirstSetActive = FALSE;
  else
    UpdateData(FALSE);
  return TRUE;
}

// Moves the controls' values into the members. A failed transfer returns FALSE, which stops a page
// change, OK or Apply.
BOOL CPropertyPage::OnKillActive() {
  return UpdateData(TRUE);
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

// Clears the page's modified mark but doesn't touch the Apply button; CPropertySheet::OnApplyNow
// updates that once, after all the pages.
BOOL CPropertyPage::OnApply() {
  OnOK();
  m_bModified = FALSE;
  return TRUE;
}

void CPropertyPage::OnReset() {
  OnCancel();
}

// Before AddPage has set m_pSheet, only the mark is stored; CreateButtons reads it when it calls
// UpdateApply.
void CPropertyPage::SetModified(BOOL changed) {
  m_bModified = changed;
  if (m_pSheet)
    m_pSheet->UpdateApply();
}

BOOL CPropertyPage::PreTranslateMessage(MSG* msg) {
  // Enter and Escape are the sheet's.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
    return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

// Can be called at each activation: a page that already has its window returns at once and keeps
// its state.
BOOL CPropertyPage::CreatePage(CPropertySheet* sheet) {
  m_pSheet = sheet;
  if (m_hWnd)
    return TRUE;
  if (m_strCaption.IsEmpty()) {
    if (const auto* resource = lumdex::user::findDialog(m_nIDTemplate);
        resource && resource->caption)
      m_strCaption = resource->caption;
  }
  // Create is given the id of the child copy, so the page's own id is put back afterwards.
  // PageSize and any later CreatePage look up the template by that id.
  const UINT templateId = m_nIDTemplate;
  const BOOL made = Create(lumdex::mfc::childDialogTemplate(templateId), sheet);
  m_nIDTemplate = templateId;
  return made;
}

// The sheet.
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_COMMAND(IDOK, &CPropertySheet::OnOK)
ON_COMMAND(IDCANCEL, &CPropertySheet::OnCancel)
ON_COMMAND(ID_APPLY_NOW, &CPropertySheet::OnApplyNow)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() {
  m_psh.dwSize = sizeof(PROPSHEETHEADERW);
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT startPage) : CPropertySheet() {
  Construct(captionId, parent, startPage);
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT startPage) : CPropertySheet() {
  Construct(caption, parent, startPage);
}

CPropertySheet::~CPropertySheet() {
  if (m_hWnd)
    DestroyWindow();
}

void CPropertySheet::Construct(UINT captionId, CWnd* parent, UINT startPage) {
  CString caption;
  caption.LoadString(captionId);
  Construct(caption.GetString(), parent, startPage);
}

void CPropertySheet::Construct(LPCTSTR caption, CWnd* parent, UINT startPage) {
  m_strCaption = caption ? caption : u"";
  m_pParentWnd = parent;
  m_psh.nStartPage = startPage;
}

// The sheet stores the pointer and never deletes the page, so a page must live as long as the
// sheet uses it. With the sheet open, only a tab is added here; the page's window waits for its
// first activation.
void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page)
    return;
  page->m_pSheet = this;
  m_pages.push_back(page);
  m_psh.nPages = static_cast<UINT>(m_pages.size());
  if (m_hWnd) {
    if (auto* tabs = dynamic_cast<QTabBar*>(lumdex::widgets::widgetOf(m_hTabs)))
      tabs->addTab(QString::fromUtf16(page->m_strCaption.GetString()));
  }
}

// The tab's rectangle is local to the bar and is mapped to screen coordinates. On FALSE the
// caller's rect is left unchanged.
BOOL CPropertySheet::GetTabScreenRect(int index, CRect& rect) const {
  auto* tabs = dynamic_cast<QTabBar*>(lumdex::widgets::widgetOf(m_hTabs));
  if (!tabs || !tabs->isVisible() || index < 0 || index >= tabs->count())
    return FALSE;
  const QRect area = tabs->tabRect(index);
  const QPoint topLeft = tabs->mapToGlobal(area.topLeft());
  rect = CRect(topLeft.x(), topLeft.y(), topLeft.x() + area.width(), topLeft.y() + area.height());
  return TRUE;
}

// Destroys the page's window without asking OnKillActive, so data not yet transferred is lost. The
// page object itself stays with its owner.
void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount())
    return;
  CPropertyPage* page = m_pages[static_cast<std::size_t>(index)];
  if (page->m_hWnd)
    page->DestroyWindow();
  m_pages.erase(m_pages.begin() + index);
  m_psh.nPages = static_cast<UINT>(m_pages.size());
  if (auto* tabs = dynamic_cast<QTabBar*>(lumdex::widgets::widgetOf(m_hTabs))) {
    // Removing the current tab makes Qt choose another and signal it, which would start a page
    // change while m_nActive still has its old value.
    const QSignalBlocker quiet(tabs);
    tabs->removeTab(index);
  }
  if (m_nActive == index) {
    // Set to -1 first, so that ActivatePage neither takes the new page at this index for the
    // active one nor asks an old page to close. Removing the last of three pages, index 2, opens
    // index 1.
    m_nActive = -1;
    if (m_hWnd && !m_pages.empty())
      ActivatePage(std::min(index, GetPageCount() - 1));
  } else if (m_nActive > index) {
    // The pages after the removed one move down: with page 3 active, removing page 1 makes it page
    // 2.
    --m_nActive;
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  const auto found = std::find(m_pages.begin(), m_pages.end(), page);
  return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

// Until a page has been activated, the start page is the answer, which lets callers ask before the
// window exists.
CPropertyPage* CPropertySheet::GetActivePage() const {
  if (m_nActive >= 0)
    return GetPage(m_nActive);
  return GetPage(static_cast<int>(m_psh.nStartPage));
}

void CPropertySheet::SetTitle(LPCTSTR title) {
  m_strCaption = title ? title : u"";
  if (m_hWnd)
    SetWindowText(m_strCaption);
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount())
    return FALSE;
  // Without a window the choice is only recorded as the start page for CreateSheet.
  if (!m_hWnd) {
    m_psh.nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  return ActivatePage(index);
}

// Closes the old page, creates the new one if needed, then asks it to accept. Any refusal leaves
// the old page active and calls OnActivePageChanged, because a click has already moved the Qt tab
// and it must be put back.
BOOL CPropertySheet::ActivatePage(int index) {
  if (index == m_nActive)
    return TRUE;
  CPropertyPage* old = GetPage(m_nActive);
  if (old && old->m_hWnd && !old->OnKillActive()) {
    OnActivePageChanged();
    return FALSE;
  }
  CPropertyPage* page = GetPage(index);
  if (!page || !page->CreatePage(this)) {
    OnActivePageChanged();
    return FALSE;
  }
  const int previous = m_nActive;
  // Set before OnSetActive, so that code in the page that asks the sheet for its active page gets
  // the new one. A refusal restores the previous index.
  m_nActive = index;
  ::SetWindowPos(page->m_hWnd, HWND_TOP, m_rectPage.left, m_rectPage.top, m_rectPage.Width(),
                 m_rectPage.Height(), SWP_NOACTIVATE);
  if (!page->OnSetActive()) {
    m_nActive = previous;
    OnActivePageChanged();
    return FALSE;
  }
  // The old page is hidden only after the new one has accepted, so a refusal leaves it on view.
  if (old && old->m_hWnd)
    old->ShowWindow(SW_HIDE);
  page->ShowWindow(SW_SHOW);
  OnActivePageChanged();
  Invalidate();
  return TRUE;
}

// Takes the largest width and the largest height separately, so pages of 300 by 100 and 180 by 250
// give 300 by 250. It is never below 200 by 120, even without pages.
CSize CPropertySheet::PageSize() const {
  CSize size(200, 120);
  for (CPropertyPage* page : m_pages) {
    const CSize pageSize = lumdex::mfc::dialogTemplateSize(page->m_nIDTemplate);
    size.cx = std::max(size.cx, pageSize.cx);
    size.cy = std::max(size.cy, pageSize.cy);
  }
  return size;
}

void CPropertySheet::CreateNavigation() {
  // The static initializer registers the window class once, however many sheets are opened.
  static const bool registered = [] {
    WNDCLASSW tabsClass{};
    tabsClass.lpfnWndProc = tabsProcedure;
    tabsClass.lpszClassName = u"#LumdexSheetTabs";
    return RegisterClassW(&tabsClass) != 0;
  }();
  (void)registered;
  m_hTabs = ::CreateWindowExW(
      0, u"#LumdexSheetTabs", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hWnd,
      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDC_TAB_CONTROL)), nullptr, nullptr);
  // Without the widget binding, the tab window stays empty. The other methods find no QTabBar then
  // and skip their tab work.
  if (!m_hTabs || !lumdex::widgets::bindingInstalled())
    return;
  auto* tabs = new QTabBar;
  tabs->setDrawBase(true);
  for (CPropertyPage* page : m_pages)
    tabs->addTab(QString::fromUtf16(page->m_strCaption.GetString()));
  HWND sheet = m_hWnd;
  // Connected only after the tabs are added, because Qt signals a current tab when the first one
  // goes in, and the page rectangle isn't set yet. The lambda holds the window handle and looks
  // the sheet up at each signal, so it never keeps a pointer to a sheet that has gone.
  QObject::connect(tabs, &QTabBar::currentChanged, tabs, [sheet](int index) {
    if (auto* self = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        self && index != self->m_nActive)
      self->SetActivePage(index);
  });
  lumdex::widgets::hostWidget(m_hTabs, tabs);
}

void CPropertySheet::OnActivePageChanged() {
  if (auto* tabs = dynamic_cast<QTabBar*>(lumdex::widgets::widgetOf(m_hTabs))) {
    // Without the blocker, setting the tab would come back as a request to change pages.
    const QSignalBlocker quiet(tabs);
    tabs->setCurrentIndex(m_nActive);
  }
}

// Sets the sheet's size, the tab strip and m_rectPage, which ActivatePage needs to place a page.
// For a 300 by 200 page and tabs 24 high, the sheet is 300 + 14 + 4 = 318 wide and 7 + 24 + 200 +
// 4 + 7 + 23 + 7 = 272 high, and the page area runs from (9, 33) to (309, 233).
void CPropertySheet::LayoutSheet() {
  const CSize page = PageSize();
  auto* tabs = dynamic_cast<QTabBar*>(lumdex::widgets::widgetOf(m_hTabs));
  const int tabHeight = tabs ? tabs->sizeHint().height() : 24;
  const int width = page.cx + 2 * kMargin + 4;
  const int height = kMargin + tabHeight + page.cy + 4 + kMargin + kButtonHeight + kMargin;
  CRect window;
  GetWindowRect(&window);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_hTabs)
    ::SetWindowPos(m_hTabs, nullptr, kMargin, kMargin, page.cx + 4, tabHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  m_rectPage = CRect(kMargin + 2, kMargin + tabHeight + 2, kMargin + 2 + page.cx,
                     kMargin + tabHeight + 2 + page.cy);
}

void CPropertySheet::CreateButtons() {
  CRect client;
  GetClientRect(&client);
  struct Button {
    int id;
    const char16_t* text;
  };
  std::vector<Button> buttons{{IDOK, u"确定"}, {IDCANCEL, u"取消"}};
  if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
    buttons.push_back({static_cast<int>(ID_APPLY_NOW), u"应用(&A)"});
  if (m_psh.dwFlags & PSH_HASHELP)
    buttons.push_back({IDHELP, u"帮助"});
  // Aligns the row to the right; the gap added at the end cancels the one after the last button.
  // With a client width of 318 and three buttons, x is 318 - 7 - 3 * 81 + 6 = 74, and the last
  // button ends at 311, one margin from the edge. The client size must be final, so LayoutSheet
  // runs first.
  int x = client.right - kMargin - static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) +
          kButtonGap;
  const int y = client.bottom - kMargin - kButtonHeight;
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  for (const Button& button : buttons) {
    HWND made = ::CreateWindowExW(
        0, u"Button", button.text,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (button.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
        x, y, kButtonWidth, kButtonHeight, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(button.id)), nullptr, nullptr);
    if (made)
      ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    x += kButtonWidth + kButtonGap;
  }
  // Apply starts disabled unless a page was marked as modified beforehand.
  UpdateApply();
}

// Apply is enabled while at least one page is modified. A sheet with PSH_NOAPPLYNOW has no such
// button, and nothing happens.
void CPropertySheet::UpdateApply() {
  if (HWND apply = ::GetDlgItem(m_hWnd, static_cast<int>(ID_APPLY_NOW)))
    ::EnableWindow(apply, std::any_of(m_pages.begin(), m_pages.end(),
                                      [](CPropertyPage* page) { return page->IsModified(); }));
}

// Builds the whole sheet hidden and shows it at the end if the style asks for it. It returns FALSE
// when the sheet already has a window.
BOOL CPropertySheet::CreateSheet(CWnd* parent, DWORD style) {
  if (m_hWnd)
    return FALSE;
  m_pParentWnd = parent ? parent : m_pParentWnd;
  HWND owner = m_pParentWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : nullptr;
  if (!CreateEx(WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME,
                AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                    ::GetSysColorBrush(COLOR_BTNFACE)),
                m_strCaption, style & ~WS_VISIBLE, 0, 0, 400, 300, owner, nullptr))
    return FALSE;
  CreateNavigation();
  LayoutSheet();
  CreateButtons();
  // Centres the sheet on its owner once the size is final: an owner from 100 to 900 and a sheet
  // 318 wide give a left edge of 100 + (800 - 318) / 2 = 341.
  if (owner) {
    CRect area;
    ::GetWindowRect(owner, &area);
    CRect mine;
    GetWindowRect(&mine);
    ::SetWindowPos(m_hWnd, nullptr, area.left + (area.Width() - mine.Width()) / 2,
                   area.top + (area.Height() - mine.Height()) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A start page past the end becomes the last one, so 5 with three pages gives 2. The inner max
  // keeps the upper bound at 0 when there are no pages.
  const int start =
      std::clamp(static_cast<int>(m_psh.nStartPage), 0, std::max(0, GetPageCount() - 1));
  if (GetPageCount() > 0 && !ActivatePage(start)) {
    DestroyWindow();
    return FALSE;
  }
  // Called after the first page is active and before the sheet is shown, so an override can
  // already reach the page, the tabs and the buttons.
  OnInitDialog();
  if (style & WS_VISIBLE)
    ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CPropertySheet::OnInitDialog() {
  return TRUE;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD) {
  if (style == static_cast<DWORD>(-1))
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  // Tells OnOK and OnCancel to destroy the window themselves, since no DoModal waits to do it.
  m_bModeless = TRUE;
  return CreateSheet(parent, style);
}

INT_PTR CPropertySheet::DoModal() {
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  HWND owner = parent ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : nullptr;
  const bool ownerEnabled = owner && ::IsWindowEnabled(owner);
  // The owner is enabled again only if it was enabled here, so a sheet opened over an owner that
  // was already disabled leaves it so.
  if (ownerEnabled)
    ::EnableWindow(owner, FALSE);
  m_bModeless = FALSE;
  if (!CreateSheet(parent, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) {
    if (ownerEnabled)
      ::EnableWindow(owner, TRUE);
    return -1;
  }
  ShowWindow(SW_SHOW);
  if (lumdex::user::responderActive()) {
    const auto answer = lumdex::user::takeAnswer(u"Dialog", m_strCaption.str(), u"");
    const int chosen = answer ? lumdex::user::messageBoxAnswer(*answer) : 0;
    // "WAIT" leaves the sheet open for the one who drives it.
    if (!answer || !lumdex::user::waitsForPerson(*answer))
      PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen ? chosen : IDOK), BN_CLICKED), 0);
  }
  const int result = RunModalLoop();
  // The owner must be enabled before the sheet's window is destroyed, or Windows would pass the
  // activation to some other window.
  if (ownerEnabled)
    ::EnableWindow(owner, TRUE);
  if (owner)
    ::SetActiveWindow(owner);
  DestroyWindow();
  return result;
}

// Only ends the loop, or stores the result when no loop runs, and hides the window. Destroying it
// is left to DoModal, or to OnOK and OnCancel for a modeless sheet.
void CPropertySheet::EndDialog(int result) {
  if (m_bModalLoop)
    EndModalLoop(result);
  else
    m_nModalResult = result;
  if (m_hWnd)
    ShowWindow(SW_HIDE);
}

// Sends the same command as a click, so a handler in a derived sheet's message map sees both. The
// call returns after the handler has run, when a modeless sheet's window may already be gone.
// Other button codes do nothing.
void CPropertySheet::PressButton(int button) {
  const int id = button == PSBTN_OK         ? IDOK
                 : button == PSBTN_CANCEL   ? IDCANCEL
                 : button == PSBTN_APPLYNOW ? static_cast<int>(ID_APPLY_NOW)
                                            : 0;
  if (id && m_hWnd)
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
}

void CPropertySheet::OnOK() {
  // The active page gives its data first; a refusal keeps the sheet open on it.
  if (CPropertyPage* active = GetPage(m_nActive);
      active && active->m_hWnd && !active->OnKillActive())
    return;
  // A page that was never opened has no window and is passed over, so its members keep the values
  // they had.
  for (CPropertyPage* page : m_pages) {
    if (page->m_hWnd)
      page->OnApply();
  }
  EndDialog(IDOK);
  if (m_bModeless)
    DestroyWindow();
}

// No page is asked to validate, so wrong input can't hold the sheet open. Each created page gets
// OnReset before the windows go.
void CPropertySheet::OnCancel() {
  for (CPropertyPage* page : m_pages) {
    if (page->m_hWnd)
      page->OnReset();
  }
  EndDialog(IDCANCEL);
  if (m_bModeless)
    DestroyWindow();
}

// Follows the same steps as OnOK but keeps the sheet open. UpdateApply comes last, when OnApply
// has cleared the modified marks, and so disables the button.
void CPropertySheet::OnApplyNow() {
  if (CPropertyPage* active = GetPage(m_nActive);
      active && active->m_hWnd && !active->OnKillActive())
    return;
  for (CPropertyPage* page : m_pages) {
    if (page->m_hWnd)
      page->OnApply();
  }
  UpdateApply();
}

void CPropertySheet::OnClose() {
  OnCancel();
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    // A button with the focus takes Enter itself.
    HWND focus = ::GetFocus();
    // Only a button whose parent is the sheet counts, such as Cancel or Apply. With the focus on a
    // button inside a page, Enter still presses OK.
    if (msg->wParam == VK_RETURN && focus && lumdex::user::className(focus) == u"Button" &&
        ::GetParent(focus) == m_hWnd)
      return FALSE;
    PressButton(msg->wParam == VK_RETURN ? PSBTN_OK : PSBTN_CANCEL);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}
