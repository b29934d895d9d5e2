#pragma once
// The lineweight table dialog of the plot-style editor: edits the widths that the styles'
// lineweight field points into, shows them in millimetres or inches and sorts them; on OK the
// table gets them in ascending order and every style follows its width to its new position.

#include "platform/mfc/AfxDialog.h"
#include "platform/mfc/controls/AfxCmn.h"
#include "runtime/OdTypes.h"

#include <memory>
#include <vector>

class OdPsPlotStyleTable;

// One width: its position in the table when the dialog opened, its row after the last sort and
// its value in millimetres.
struct PsLineweightRow {
  OdInt32 startIndex = 0;
  OdInt32 currentRow = 0;
  double value = 0.0;
};

class CPsEditLineweightDlg : public CDialog {
  DECLARE_DYNAMIC(CPsEditLineweightDlg)
public:
  static constexpr UINT IDD = 381;
  enum : UINT {
    IDC_LINEWEIGHTS = 1250,
    IDC_EDIT_LINEWEIGHT = 1251,
    IDC_MILLIMETRES = 1252,
    IDC_INCHES = 1253,
    IDC_SORT = 1255
  };

  explicit CPsEditLineweightDlg(CWnd* parent = nullptr);
  ~CPsEditLineweightDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The row's text as typed: shown again "%.4f", stored in millimetres.
  void SetRowText(int row, const CString& text);
  // Sorts the rows by value, ascending, and records each record's row.
  void SortRows();
  // The dialog's result into the table: the order, the inch flag, the styles' positions.
  void ApplyToTable();
  CListCtrl& list() { return m_wndList; }
  BOOL inches() const;

  afx_msg void OnEditLineweight();
  afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg void OnUnits();
  afx_msg void OnSort() { SortRows(); }
  afx_msg void OnDestroy();

  OdPsPlotStyleTable* m_pTable = nullptr;
  CImageList m_images;
  OdInt32 m_nInitialRow = 0;

protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void FillList();
  CString TextOf(double millimetres) const;

  std::vector<std::unique_ptr<PsLineweightRow>> m_rows;
  CListCtrl m_wndList;
  CButton m_wndMillimetres;
  CButton m_wndInches;
  DECLARE_MESSAGE_MAP()
};
