/*
 * Hosts the general and form-view pages in one property sheet and gives both a plain pointer to a
 * single clone of the caller's table, which the sheet's smart pointer keeps alive. SetFileName and
 * SetPlotStyleTable have to run before the sheet is shown, because the pages fill their controls
 * from these values when their windows are created. While the window exists s_pShown names it, and
 * with LUMDEX_UI_MAP set a timer keeps writing the screen map.
 */
#include "app/plotstyle/PsTableEditorDlg.h"

#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"

#include <cstdlib>

namespace {

CPsTableEditorDlg* s_pShown = nullptr;
constexpr UINT_PTR kMapTimer = 0x5053;

// The test hook's screen map ("LUMDEX_UI_MAP") follows the sheet while it is shown.
void writeUiMap() {
  if (const char* map = std::getenv("LUMDEX_UI_MAP"); map && *map)
    if (CLumdexApp* app = lumdexApp())
      if (CMainFrame* frame = app->mainFrame())
        frame->WriteUiMap(map);
}

} // namespace

BEGIN_MESSAGE_MAP(CPsTableEditorDlg, CPropertySheet)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPsTableEditorDlg* CPsTableEditorDlg::Shown() {
  return s_pShown;
}

CPsTableEditorDlg::~CPsTableEditorDlg() {
  // Another editor may have been shown since, so the pointer is cleared only while it still names
  // this one.
  if (s_pShown == this)
    s_pShown = nullptr;
}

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
  // A clone that comes back null reaches the pages as nullptr, and their OnInitDialog then stops
  // before filling anything.
  m_generalPage.m_pTable = m_pTable.get();
  m_formViewPage.m_pTable = m_pTable.get();
  return !m_pTable.isNull();
}

BOOL CPsTableEditorDlg::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  s_pShown = this;
  if (const char* map = std::getenv("LUMDEX_UI_MAP"); map && *map)
    SetTimer(kMapTimer, 300, nullptr);
  return TRUE;
}

void CPsTableEditorDlg::OnTimer(UINT_PTR id) {
  if (id == kMapTimer)
    writeUiMap();
}

void CPsTableEditorDlg::OnDestroy() {
  KillTimer(kMapTimer);
  if (s_pShown == this)
    s_pShown = nullptr;
  CPropertySheet::OnDestroy();
}
