#pragma once
// The plot-style table editor: a property sheet (general page, form-view page) over a copy of a
// table made by the table's clone operation, handed back after OK. The copy shares its style
// objects with the table given, so style values edited reach both at once.

#include "app/plotstyle/PsTbEditFormViewPage.h"
#include "app/plotstyle/PsTbEditGeneralPage.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "platform/mfc/dialogs/AfxDlgs.h"

class CPsTableEditorDlg : public CPropertySheet {
public:
  explicit CPsTableEditorDlg(CWnd* parent = nullptr);

  // The table's file: shown by the general page, offered by the form-view page's Save As.
  void SetFileName(const OdString& fileName);
  // Edits a copy of the table; false for none. OdError_NotThatKindOfClass for an object that is
  // no plot-style table.
  bool SetPlotStyleTable(OdRxObject* table);
  // The edited copy.
  OdPsPlotStyleTablePtr GetPlotStyleTable() const { return m_pTable; }
  BOOL OnInitDialog() override;
  // The editor being shown, if any (the test hook's screen map names its places).
  static CPsTableEditorDlg* Shown();
  ~CPsTableEditorDlg() override;

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();

  CPsTbEditGeneralPage& generalPage() { return m_generalPage; }
  CPsTbEditFormViewPage& formViewPage() { return m_formViewPage; }

private:
  OdRxObject* m_pGiven = nullptr;
  OdPsPlotStyleTablePtr m_pTable;
  CPsTbEditGeneralPage m_generalPage;
  CPsTbEditFormViewPage m_formViewPage;
  DECLARE_MESSAGE_MAP()
};
