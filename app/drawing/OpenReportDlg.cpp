/*
 * Fills a list box with the lines it was given and selects the first one.
 */
#include "app/drawing/OpenReportDlg.h"

#include <utility>

COpenReportDlg::COpenReportDlg(const CString& title, std::vector<CString> lines, CWnd* parent)
    : CDialog(IDD, parent), m_strTitle(title), m_lines(std::move(lines)) {}

BOOL COpenReportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strTitle);
  if (m_wndList.SubclassDlgItem(kListId, this)) {
    for (const CString& line : m_lines)
      m_wndList.AddString(line);
    m_wndList.SetCurSel(0);
    m_wndList.SetFocus();
    // FALSE keeps the focus just set on the list.
    return FALSE;
  }
  return TRUE;
}
