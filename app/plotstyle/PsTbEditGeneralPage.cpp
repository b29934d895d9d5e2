/*
 * Shows the table's description, file, style count and kind, and writes changes of the description
 * and the global scale straight into the table. OnInitDialog fills the controls once from m_pTable
 * and m_strFileName, which must be set before the window is created. The edit handlers skip their
 * work while m_bUpdating is set, so that the page's own text does not flow back into the table.
 */
#include "app/plotstyle/PsTbEditGeneralPage.h"

#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "platform/shell/WinShell.h"
#include "runtime/text/OdDToStr.h"

#include <string>

namespace {

constexpr int kPathWidth = 630;
constexpr int kPathLimit = 261;

CString textOf(CWnd* control) {
  CString text;
  if (control)
    control->GetWindowText(text);
  return text;
}

} // namespace

// Shortens each folder name of more than 8 characters to its first six in capitals plus "~1"; the
// part after the last slash stays whole. "/home/engineering/mono.ctb" becomes
// "/home/ENGINE~1/mono.ctb". The number is fixed, so folders that begin alike look the same: the
// result is for display, not for opening a file.
CString ShortenedStylePath(const CString& path) {
  CString result;
  int start = 0;
  while (true) {
    const int slash = path.Find(u'/', start);
    if (slash < 0) {
      result += path.Mid(start);
      return result;
    }
    CString part = path.Mid(start, slash - start);
    if (part.GetLength() > 8) {
      part = part.Left(6);
      part.MakeUpper();
      part += u"~1";
    }
    result += part + u"/";
    start = slash + 1;
  }
}

IMPLEMENT_DYNAMIC(CPsTbEditGeneralPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CPsTbEditGeneralPage, CPropertyPage)
ON_EN_CHANGE(CPsTbEditGeneralPage::IDC_DESCRIPTION, &CPsTbEditGeneralPage::OnDescriptionChanged)
ON_BN_CLICKED(CPsTbEditGeneralPage::IDC_APPLY_SCALE, &CPsTbEditGeneralPage::OnApplyScaleClicked)
ON_EN_CHANGE(CPsTbEditGeneralPage::IDC_SCALE, &CPsTbEditGeneralPage::OnScaleChanged)
END_MESSAGE_MAP()

CPsTbEditGeneralPage::CPsTbEditGeneralPage() : CPropertyPage(IDD) {}

CPsTbEditGeneralPage::~CPsTbEditGeneralPage() = default;

BOOL CPsTbEditGeneralPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_pTable)
    return FALSE;
  // The page's own filling is no edit of the user's.
  m_bUpdating = true;
  SetDlgItemText(IDC_DESCRIPTION, CString(m_pTable->description().wideChars()));
  const bool apply = m_pTable->isApplyScaleFactor();
  CheckDlgButton(IDC_APPLY_SCALE, apply ? BST_CHECKED : BST_UNCHECKED);
  if (CWnd* scale = GetDlgItem(IDC_SCALE))
    scale->EnableWindow(apply);
  CString factor;
  // The text is rounded to one decimal, so 1.26 shows as 1.3. Without m_bUpdating, merely opening
  // the page would store the rounded factor.
  factor.Format(u"%.1f", m_pTable->scaleFactor());
  SetDlgItemText(IDC_SCALE, factor);
  m_bUpdating = false;

  if (CWnd* pathControl = GetDlgItem(IDC_PATH)) {
    std::u16string shown(ShortenedStylePath(m_strFileName.Left(kPathLimit)).GetString());
    // PathCompactPathW edits the text in place and expects a full-size path buffer, so the string
    // is padded with nulls to 262 characters. kPathWidth is in pixels, measured with the font of
    // the DC.
    shown.resize(std::max<std::size_t>(shown.size(), kPathLimit) + 1, u'\0');
    CClientDC dc(pathControl);
    PathCompactPathW(dc.GetSafeHdc(), shown.data(), kPathWidth);
    pathControl->SetWindowText(shown.c_str());
  }
  // Without a slash ReverseFind gives -1, and Mid(0) then shows the whole name.
  SetDlgItemText(IDC_FILE_NAME, m_strFileName.Mid(m_strFileName.ReverseFind(u'/') + 1));
  CString count;
  count.Format(u"样式数量: %u", unsigned(m_pTable->plotStyleCount()));
  SetDlgItemText(IDC_STYLE_COUNT, count);
  const bool colorDependent = m_pTable->isColorDependent();
  if (colorDependent)
    SetDlgItemText(IDC_LEGACY, u"Legacy (can be used to import old DWGs)");
  // The kind's bitmap fills the picture: the control is made again naming that bitmap.
  if (CWnd* picture = GetDlgItem(IDC_KIND_PICTURE)) {
    // The rectangle has to be read before the old control is destroyed, and changed from screen to
    // page coordinates, because Create places a child relative to its parent.
    CRect rect;
    picture->GetWindowRect(&rect);
    ScreenToClient(&rect);
    picture->DestroyWindow();
    m_wndKind.Create(colorDependent ? u"#383" : u"#384", WS_CHILD | WS_VISIBLE | SS_BITMAP, rect,
                     this, IDC_KIND_PICTURE);
  }
  return TRUE;
}

void CPsTbEditGeneralPage::OnDescriptionChanged() {
  if (m_pTable && !m_bUpdating)
    m_pTable->setDescription(OdString(textOf(GetDlgItem(IDC_DESCRIPTION)).GetString()));
}

// No m_bUpdating check is needed: CheckDlgButton in OnInitDialog sends no BN_CLICKED, so this runs
// on clicks.
void CPsTbEditGeneralPage::OnApplyScaleClicked() {
  const bool apply = IsDlgButtonChecked(IDC_APPLY_SCALE) == BST_CHECKED;
  if (m_pTable)
    m_pTable->setApplyScaleFactor(apply);
  if (CWnd* scale = GetDlgItem(IDC_SCALE))
    scale->EnableWindow(apply);
}

void CPsTbEditGeneralPage::OnScaleChanged() {
  if (!m_pTable || m_bUpdating)
    return;
  const CString text = textOf(GetDlgItem(IDC_SCALE));
  const OdChar* start = text.GetString();
  const OdChar* end = start;
  double factor = odrxWcsToD(start, &end);
  // Text that is no number (yet) leaves the factor as it is.
  if (end == start)
    return;
  // Factors above 0 and up to 10 are accepted; 0, -1 or 12 becomes 0.01 in both the edit and the
  // table. The negated test also catches a NaN, which fails every comparison.
  if (!(factor > 0 && factor <= 10)) {
    factor = 0.01;
    m_bUpdating = true;
    SetDlgItemText(IDC_SCALE, u"0.01");
    m_bUpdating = false;
  }
  m_pTable->setScaleFactor(factor);
}
