/*
 * Shows the modal options sheet and puts its choices into effect. Each settings page copies the
 * running values into its own members when constructed, dialog data exchange moves them to and
 * from the controls, and only OK carries them further, so a cancelled sheet changes nothing.
 * During OK the general page switches the look and the conversion page writes its values to the
 * application object. After the sheet has closed, CMainFrame::ApplyOptions reads the tool mode and
 * display device from the general page, saves everything to the profile, refreshes the open
 * drawing views and restarts the program if the tool mode changed.
 */
#include "app/shell/OptionsDlg.h"

#include "app/drawing/DwgViewer.h"
#include "app/resources/Resource.h"
#include "app/shell/AppUtil.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "platform/shell/WinShell.h"
#include "platform/win32/text/WinText.h"

#include <algorithm>

namespace {

constexpr UINT kBanner = 1059;

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Call this before the base OnInitDialog: the data exchange there selects entries by index, which
// needs a filled list. The order of the items is part of the stored settings, since the index
// itself is kept.
void fillCombo(CWnd* page, UINT id, std::initializer_list<const char16_t*> items) {
  auto* combo = static_cast<CComboBox*>(page->GetDlgItem(id));
  if (!combo)
    return;
  // Entries already in the control would shift the indexes, so the list starts empty.
  combo->ResetContent();
  for (const char16_t* item : items)
    combo->AddString(item);
}

} // namespace

// The title strip.

BEGIN_MESSAGE_MAP(CDlgBanner, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CDlgBanner::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The visual manager paints the strip's background here and returns the text colour that goes
  // with it, so this comes before the caption is drawn.
  const COLORREF text = CMFCVisualManager::GetInstance()->OnDrawMenuLabel(&dc, client);
  CString caption;
  GetWindowText(caption);
  CFont* old = dc.SelectObject(&afxGlobalData.fontBold);
  dc.SetTextColor(text);
  dc.SetBkMode(TRANSPARENT);
  CRect place = client;
  place.DeflateRect(5, 0);
  dc.DrawText(caption, place, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  dc.SelectObject(old);
}

BEGIN_MESSAGE_MAP(COptionsPageBase, CPropertyPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL COptionsPageBase::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // A page without the strip leaves m_wndBanner unattached, which OnSize checks for.
  if (::GetDlgItem(m_hWnd, kBanner))
    m_wndBanner.SubclassDlgItem(kBanner, this);
  return TRUE;
}

void COptionsPageBase::OnSize(UINT type, int cx, int cy) {
  CPropertyPage::OnSize(type, cx, cy);
  CPropertySheet* sheet = GetSheet();
  // WM_SIZE can arrive while the dialog is still being created, before OnInitDialog has attached
  // the strip.
  if (!m_wndBanner.m_hWnd || !sheet || !sheet->m_hWnd)
    return;
  // From its left edge to 10 pixels before the sheet's right edge; position and height kept.
  CRect strip;
  m_wndBanner.GetWindowRect(&strip);
  CRect sheetRect;
  sheet->GetWindowRect(&sheetRect);
  // Both edges are screen coordinates, so their difference is a width without conversion: a sheet
  // ending at 800 and a strip starting at 250 give 540. A strip that starts beyond the limit gets
  // width 0, not a negative one.
  const int width = std::max<int>(0, sheetRect.right - 10 - strip.left);
  m_wndBanner.SetWindowPos(nullptr, 0, 0, width, strip.Height(),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The general page.

COptionsPage::COptionsPage(int runningToolMode)
    : COptionsPageBase(IDD_OPTIONS_GENERAL), m_nToolMode(runningToolMode),
      m_nRunningToolMode(runningToolMode) {
  if (CLumdexApp* app = lumdexApp()) {
    // Looks 215 to 219 become list indexes 0 to 4; OnOK adds the 215 back.
    m_nTheme = app->m_nAppLook - 215;
    // Compared exactly, letter case included.
    m_nDisplay = app->m_strDisplayDevice == OdString(u"WinGDI.txv") ? 0 : 1;
  }
}

BOOL COptionsPage::OnInitDialog() {
  fillCombo(this, 1060, {u"蓝色主题", u"黑色经典", u"灰色主题", u"银色主题", u"Windows 7"});
  fillCombo(this, 1062, {u"二维显示驱动", u"三维显示驱动"});
  fillCombo(this, 1132,
            {u"在屏幕提示中显示功能说明", u"不在屏幕提示中显示功能说明", u"不显示屏幕提示"});
  fillCombo(this, 1061, {u"英文版本", u"简体中文"});
  COptionsPageBase::OnInitDialog();
  if (auto* tips = static_cast<CComboBox*>(GetDlgItem(1132)))
    tips->SetCurSel(0);
  if (auto* language = static_cast<CComboBox*>(GetDlgItem(1061)))
    language->SetCurSel(1);
  CheckDlgButton(1138, BST_CHECKED);
  CheckDlgButton(1139, BST_CHECKED);
  return TRUE;
}

void COptionsPage::DoDataExchange(CDataExchange* exchange) {
  COptionsPageBase::DoDataExchange(exchange);
  DDX_CBIndex(exchange, 1060, m_nTheme);
  DDX_Radio(exchange, 1001, m_nToolMode);
  DDX_CBIndex(exchange, 1062, m_nDisplay);
}

// The members already hold the controls' values here, because the property page exchanges its data
// before OK reaches it. Only the look is applied at this point; the tool mode and the device wait
// for CMainFrame::ApplyOptions.
void COptionsPage::OnOK() {
  CLumdexApp* app = lumdexApp();
  // A look outside the list (no entry chosen) stays as it is.
  if (app && m_nTheme >= 0 && 215 + m_nTheme != app->m_nAppLook) {
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
      frame->OnApplicationLook(static_cast<UINT>(215 + m_nTheme));
  }
  // This only tells the user; the restart itself follows in ApplyOptions once the sheet has
  // closed.
  if (m_nToolMode != m_nRunningToolMode)
    AfxMessageBox(IDS_TOOLMODE_RESTART, MB_OK);
  COptionsPageBase::OnOK();
}

// The conversion page.

CConvertPage::CConvertPage() : COptionsPageBase(IDD_OPTIONS_CONVERT) {
  // Working on copies keeps the application's values intact on Cancel. If the page is never
  // opened, its OnOK does not run and those values stay too.
  if (CLumdexApp* app = lumdexApp()) {
    m_nCADVer = app->m_nCADVer;
    m_nImageType = app->m_nImageType;
    m_crImageBg = app->m_crImageBg;
    m_nImageWidth = app->m_nImageWidth;
    m_nImageHeight = app->m_nImageHeight;
    m_nDwfCreateView = app->m_nDwfCreateView;
    m_nPdfCreateView = app->m_nPdfCreateView;
    m_nPdfPaperType = app->m_nPdfPaperType;
    m_nPdfPaperDirect = app->m_nPdfPaperDirect;
  }
}

BOOL CConvertPage::OnInitDialog() {
  // CLumdexApp::ConvertDrawingVersion turns this index into the file version: 0 gives 23, 1 gives
  // 25, 2 gives 27 and 3 gives 29. Reordering the list would change what a stored index means.
  fillCombo(
      this, 1004,
      {u"AutoCAD 2000-2002", u"AutoCAD 2004-2006", u"AutoCAD 2007-2009", u"AutoCAD 2010-2012"});
  fillCombo(this, 1005, {u"bmp格式图片", u"jpg格式图片", u"png格式图片", u"tif格式图片"});
  fillCombo(this, 1008, {u"A0", u"A1", u"A2", u"A3", u"A4"});
  COptionsPageBase::OnInitDialog();
  // The button is attached by DDX_Control in the base call above. Its automatic entry carries the
  // colour the page was opened with, so choosing it undoes another choice.
  m_btnImageBg.EnableAutomaticButton(u"Automatic", m_crImageBg);
  m_btnImageBg.EnableOtherButton(u"Other");
  m_btnImageBg.SetColumnsNumber(10);
  m_btnImageBg.SetColor(m_crImageBg);
  return TRUE;
}

void CConvertPage::DoDataExchange(CDataExchange* exchange) {
  COptionsPageBase::DoDataExchange(exchange);
  DDX_Control(exchange, 1016, m_btnImageBg);
  DDX_CBIndex(exchange, 1004, m_nCADVer);
  DDX_CBIndex(exchange, 1005, m_nImageType);
  DDX_Text(exchange, 1006, m_nImageWidth);
  // Each range check must directly follow the exchange of its own field, because a failed check
  // returns the focus to the control exchanged last. A width of 49 or 3001 is refused and keeps
  // the page active.
  DDV_MinMaxInt(exchange, m_nImageWidth, 50, 3000);
  DDX_Text(exchange, 1007, m_nImageHeight);
  DDV_MinMaxInt(exchange, m_nImageHeight, 50, 3000);
  // Each radio exchange names the first button of its group, and the member holds the zero-based
  // position of the checked one.
  DDX_Radio(exchange, 1010, m_nDwfCreateView);
  DDX_Radio(exchange, 1012, m_nPdfCreateView);
  DDX_CBIndex(exchange, 1008, m_nPdfPaperType);
  DDX_Radio(exchange, 1014, m_nPdfPaperDirect);
}

void CConvertPage::OnOK() {
  // The automatic entry stands for the stored colour.
  const COLORREF chosen = m_btnImageBg.m_hWnd ? m_btnImageBg.GetColor() : m_crImageBg;
  // The button reports the automatic entry as -1, which is no colour, so the real one is fetched
  // before it reaches the application as the picture background.
  m_crImageBg = chosen == static_cast<COLORREF>(-1) ? m_btnImageBg.GetAutomaticColor() : chosen;
  if (CLumdexApp* app = lumdexApp()) {
    app->m_nCADVer = m_nCADVer;
    app->m_nImageType = m_nImageType;
    app->m_crImageBg = m_crImageBg;
    app->m_nImageWidth = m_nImageWidth;
    app->m_nImageHeight = m_nImageHeight;
    app->m_nDwfCreateView = m_nDwfCreateView;
    app->m_nPdfCreateView = m_nPdfCreateView;
    app->m_nPdfPaperType = m_nPdfPaperType;
    app->m_nPdfPaperDirect = m_nPdfPaperDirect;
  }
  COptionsPageBase::OnOK();
}

// The sheet.

COptionsPropSheet::COptionsPropSheet(CMainFrame* frame, UINT startPage)
    : CMFCPropertySheet(IDS_OPTIONS_CAPTION, frame, startPage),
      m_pageGeneral(frame ? frame->m_nToolMode : 1) {
  // The header is three text lines high but at least 60 pixels: a text height of 16 gives 60, one
  // of 24 gives 72.
  EnablePageHeader(std::max(60, 3 * afxGlobalData.GetTextHeight()));
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  SetLook(PropSheetLook_List, 124);
  SetIconsList(IDB_OPTIONS_PAGES, 32);
  const UINT headers[5] = {IDB_OPTIONS_HEADER1, IDB_OPTIONS_HEADER2, IDB_OPTIONS_HEADER3,
                           IDB_OPTIONS_HEADER4, IDB_OPTIONS_HEADER1};
  for (int i = 0; i < 5; ++i)
    m_headers[i].Create(
        CMFCControlRendererInfo(headers[i], CRect(0, 0, 350, 60), CRect(83, 58, 266, 1)));
  // The order of adding fixes the page numbers: 0 general, 1 conversion, 2 ribbon.
  // ShowOptionsDialog's start page and the titles in OnDrawPageHeader rely on it.
  AddPage(&m_pageGeneral);
  AddPage(&m_pageConvert);
  // The customize page works on a live ribbon, so it exists only in ribbon mode. The sheet owns
  // it, which keeps it alive while the sheet runs.
  if (frame && frame->ribbonMode() && frame->m_pRibbon) {
    m_pRibbonPage = std::make_unique<CMFCRibbonCustomizePropertyPage>(frame->m_pRibbon);
    CList<UINT, UINT> popular;
    for (UINT id : {57601u, 57604u, 57609u, 57608u})
      popular.AddTail(id);
    m_pRibbonPage->AddCustomCategory(u"Popular Commands", popular);
    CList<UINT, UINT> hidden;
    frame->m_pRibbon->GetItemIDsList(hidden, TRUE);
    m_pRibbonPage->AddCustomCategory(u"Commands not in the Ribbon", hidden);
    CList<UINT, UINT> all;
    frame->m_pRibbon->GetItemIDsList(all, FALSE);
    m_pRibbonPage->AddCustomCategory(u"All Commands", all);
    AddPage(m_pRibbonPage.get());
  }
}

COptionsPropSheet::~COptionsPropSheet() = default;

void COptionsPropSheet::OnDrawPageHeader(CDC* dc, int page, CRect rect) {
  CLumdexApp* app = lumdexApp();
  const int look = app ? app->m_nAppLook : 0;
  // 215 bitmap 362, 216 363, 217 361, 218 364, 219 361 (renderers 1, 2, 0, 3, 4).
  const int renderer = look == 215   ? 1
                       : look == 216 ? 2
                       : look == 217 ? 0
                       : look == 218 ? 3
                       : look == 219 ? 4
                                     : -1;
  // An unknown look, or a header image that did not load, falls back to a plain gradient.
  if (renderer >= 0 && m_headers[renderer].IsValid())
    m_headers[renderer].Draw(dc, rect);
  else
    CDrawingManager(*dc).FillGradient(rect, afxGlobalData.clrBarFace, afxGlobalData.clrBarHilite,
                                      TRUE);
  const int iconSide = rect.Height() - 10;
  const CPoint icon(rect.left + 20, rect.top + (rect.Height() - 32) / 2);
  m_icons.Draw(dc, page, icon, ILD_TRANSPARENT);
  static const UINT titles[] = {IDS_OPTIONS_GENERAL, IDS_OPTIONS_CONVERT, IDS_OPTIONS_CUSTOMIZE};
  // The background and icon are already drawn; a page without a title stops here instead of
  // reading past the table.
  if (page < 0 || page > 2)
    return;
  const CString title = loaded(titles[page]);
  CFont* old = dc->SelectObject(&afxGlobalData.fontBold);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(afxGlobalData.clrBarText);
  // With a header 60 high, the icon takes 32 pixels and the text starts 57 from the left edge (20
  // + 32 + 5).
  CRect text(icon.x + std::min(iconSide, 32) + 5, rect.top, rect.right - 20, rect.bottom - 10);
  if (dc->GetTextExtent(title).cx <= text.Width()) {
    dc->DrawText(title, text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  } else {
    // Too long for one line: from the top of the reduced rectangle (the platform's DrawText
    // breaks lines only at line ends).
    text.DeflateRect(0, 10);
    dc->DrawText(title, text, DT_LEFT);
  }
  dc->SelectObject(old);
}

// The frame's part.

void CMainFrame::ShowOptionsDialog(int startPage) {
  COptionsPropSheet sheet(this, static_cast<UINT>(startPage));
  if (sheet.DoModal() != IDOK)
    return;
  // The page object outlives its window, so its members can still be read. If it was never opened,
  // they hold the constructor's values and cause no restart.
  ApplyOptions(sheet.m_pageGeneral);
}

void CMainFrame::ApplyOptions(const COptionsPage& general) {
  CLumdexApp* app = lumdexApp();
  if (!app)
    return;
  CString mode;
  mode.Format(u"%d", general.m_nToolMode);
  app->WriteProfileString(u"Options", u"ApplicationToolMode", mode);
  // Kept before the overwrite, since the comparison below decides whether the open views need
  // refreshing.
  const OdString previousDevice = app->m_strDisplayDevice;
  app->m_strDisplayDevice = general.m_nDisplay == 1 ? u"WinDirectX.txv" : u"WinGDI.txv";
  app->WriteProfileString(u"Options", u"DisplayDevice", app->m_strDisplayDevice.wideChars());
  // The conversion page's OnOK ran inside DoModal, so the application already holds the new
  // values.
  app->SaveConvertSettings();
  // The open drawings are shown on the chosen device at once.
  if (app->m_strDisplayDevice != previousDevice && app->m_pDrawingTemplate)
    for (POSITION documents = app->m_pDrawingTemplate->GetFirstDocPosition(); documents;) {
      CDocument* document = app->m_pDrawingTemplate->GetNextDoc(documents);
      for (POSITION views = document ? document->GetFirstViewPosition() : nullptr; views;)
        if (auto* view = dynamic_cast<CDwgViewer*>(document->GetNextView(views)))
          view->ApplyDisplayDevice();
    }
  // This comes last so that the profile is written before the new instance starts. The frame's own
  // m_nToolMode is left unchanged, as the bars on screen still belong to it.
  if (general.m_nToolMode != m_nToolMode)
    RestartProgram();
}

void CMainFrame::RestartProgram() {
  // The program's own path and "-r" start a new instance directly (no command shell).
  const CString command = GetModulePath() + u" -r";
  WinExec(command.toNarrow(CP_ACP).c_str(), SW_SHOWNORMAL);
  // Posted, not sent, so that ShowOptionsDialog can return and destroy its sheet before the frame
  // handles the close.
  PostMessage(WM_CLOSE);
}
