#include "app/plotstyle/PsTableEditorDlg.h"

CPsTableEditorDlg::CPsTableEditorDlg(CWnd* parent) : CPropertySheet(u"打印样式表编辑", parent, 0) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_generalPage);
  AddPage(&m_formViewPage);
}

void CPsTableEditorDlg::SetFileName(const OdString& fileName) {
  const CString path(fileName.wideChars());
  m_generalPage.m_strFileName = path;
  m_formViewPage.m_strFileName = path;
}

bool CPsTableEditorDlg::SetPlotStyleTable(OdRxObject* table) {
  if (!table)
    return false;
  m_pGiven = table;
  const OdRxObjectPtr copy = table->cloneObject();
  // Another kind of object throws OdError_NotThatKindOfClass.
  m_pTable = copy.isNull() ? OdPsPlotStyleTablePtr() : OdPsPlotStyleTable::castChecked(copy.get());
  m_generalPage.m_pTable = m_pTable.get();
  m_formViewPage.m_pTable = m_pTable.get();
  return !m_pTable.isNull();
}

BOOL CPsTableEditorDlg::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  return TRUE;
}
