#pragma once
// The plot-style table editor: a property sheet over a copy of a table, handing the edited table
// back after OK. Its pages come with the editor itself; until then OK returns the table as given.

#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "platform/mfc/dialogs/AfxDlgs.h"

class CPsTableEditorDlg : public CPropertySheet {
public:
  explicit CPsTableEditorDlg(CWnd* parent = nullptr);

  // The table's file name (shown in the caption) and the table to edit.
  void SetFileName(const OdString& fileName);
  void SetPsTable(OdPsPlotStyleTable* table);
  // The edited table.
  OdPsPlotStyleTablePtr GetPsTable() const { return m_pTable; }

private:
  OdString m_fileName;
  OdPsPlotStyleTablePtr m_pTable;
};
