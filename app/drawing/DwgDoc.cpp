#include "app/drawing/DwgDoc.h"

#include "app/drawing/LayerManagerDlg.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "runtime/objects/OdError.h"

IMPLEMENT_DYNCREATE(CDwgDoc, CDocument)

BEGIN_MESSAGE_MAP(CDwgDoc, CDocument)
ON_COMMAND(ID_LAYER_MANAGER, &CDwgDoc::OnLayerManager)
END_MESSAGE_MAP()

CDwgDoc::CDwgDoc() = default;

CDwgDoc::~CDwgDoc() = default;

BOOL CDwgDoc::OnOpenDocument(LPCTSTR path) {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return LoadDrawing(path);
}

BOOL CDwgDoc::LoadDrawing(LPCTSTR path) {
  CLumdexApp* app = lumdexApp();
  if (!app)
    return FALSE;
  try {
    m_database = app->readDrawing(OdString(path), true, false, 0x40, OdString());
  } catch (const OdError&) {
    m_database = nullptr;
    AfxMessageBox(IDS_OPEN_FAILED, MB_OK | MB_ICONERROR);
    return FALSE;
  }
  return !m_database.isNull();
}

BOOL CDwgDoc::OnSaveDocument(LPCTSTR path) {
  CLumdexApp* app = lumdexApp();
  if (!app || m_database.isNull())
    return FALSE;
  try {
    OdStreamBufPtr stream = app->createFile(OdString(path), 0x40000000, 0x10, 2);
    m_database->writeDrawing(stream.get(), OdDb::kDwg, m_database->originalFileVersion(), true, 16);
  } catch (const OdError& failure) {
    CString text;
    text.Format(IDS_READ_ERROR, CString(path),
                CString(app->messageOfCode(failure.code()).wideChars()));
    app->WriteOutputLine(text);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDwgDoc::DeleteContents() {
  m_database = nullptr;
  CDocument::DeleteContents();
}

void CDwgDoc::OnLayerManager() {
  if (m_database.isNull())
    return;
  CLayerManagerDlg dialog(m_database.get(), AfxGetMainWnd());
  if (dialog.DoModal() == IDOK)
    UpdateAllViews(nullptr);
}
