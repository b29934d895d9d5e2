#pragma once
// The first page of the plot-style table editor: the table's file, kind and description, and its
// scale factor for non-ISO linetypes. Every edit goes into the edited table at once.

#include "platform/mfc/dialogs/AfxDlgs.h"

class OdPsPlotStyleTable;

// The path as the page shows it before compacting: every folder longer than 8 characters becomes
// its first 6 in upper case and "~1"; the file name stays.
CString ShortenedStylePath(const CString& path);

class CPsTbEditGeneralPage : public CPropertyPage {
  DECLARE_DYNAMIC(CPsTbEditGeneralPage)
public:
  static constexpr UINT IDD = 380;
  enum : UINT {
    IDC_FILE_NAME = 1193,
    IDC_STYLE_COUNT = 1201,
    IDC_DESCRIPTION = 1194,
    IDC_APPLY_SCALE = 1196,
    IDC_SCALE = 1197,
    IDC_LEGACY = 1204,
    IDC_PATH = 1243,
    IDC_KIND_PICTURE = 1249
  };

  CPsTbEditGeneralPage();
  ~CPsTbEditGeneralPage() override;
  BOOL OnInitDialog() override;

  afx_msg void OnDescriptionChanged();
  afx_msg void OnApplyScaleClicked();
  afx_msg void OnScaleChanged();

  OdPsPlotStyleTable* m_pTable = nullptr;
  CString m_strFileName;

protected:
  // Set while the page writes into its own edits: their change handlers then do nothing.
  bool m_bUpdating = false;
  CStatic m_wndKind;
  DECLARE_MESSAGE_MAP()
};
