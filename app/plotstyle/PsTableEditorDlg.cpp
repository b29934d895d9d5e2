#include "app/plotstyle/PsTableEditorDlg.h"

CPsTableEditorDlg::CPsTableEditorDlg(CWnd* parent) : CPropertySheet(u"", parent) {}

void CPsTableEditorDlg::SetFileName(const OdString& fileName) {
  m_fileName = fileName;
  m_strCaption = CString(fileName.wideChars());
}

void CPsTableEditorDlg::SetPsTable(OdPsPlotStyleTable* table) {
  m_pTable = table;
}
