#pragma once
// The report of a drawing's open (dialog 441): the Chinese sum of what the read or the recover
// lost first, then the recover's findings and the read's warnings, a line each in a list that
// scrolls; the title says whether the drawing was recovered.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

#include <vector>

class COpenReportDlg : public CDialog {
public:
  static constexpr UINT IDD = 441;
  static constexpr UINT kListId = 1201;

  COpenReportDlg(const CString& title, std::vector<CString> lines, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  CListBox m_wndList;

private:
  CString m_strTitle;
  std::vector<CString> m_lines;
};
