#include "app/drawing/DwgViewer.h"

#include "app/drawing/DwgDoc.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"

IMPLEMENT_DYNCREATE(CDwgViewer, CView)

BEGIN_MESSAGE_MAP(CDwgViewer, CView)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDwgViewer::CDwgViewer() = default;

CDwgViewer::~CDwgViewer() = default;

CDwgDoc* CDwgViewer::GetDocument() const {
  return dynamic_cast<CDwgDoc*>(m_pDocument);
}

void CDwgViewer::OnInitialUpdate() {
  CView::OnInitialUpdate();
  SetupView();
}

void CDwgViewer::SetupView() {
  // This view shows model space only.
  if (CDwgDoc* doc = GetDocument())
    doc->m_bModelBackground = 1;
  ApplyBackground();
  if (CLumdexApp* app = lumdexApp())
    if (CMainFrame* frame = app->mainFrame())
      frame->RefreshDocumentWindowList();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDwgViewer::ApplyBackground() {
  if (CLumdexApp* app = lumdexApp())
    m_crBackground = app->m_crBackground;
  if (m_hWnd)
    Invalidate();
}

BOOL CDwgViewer::OnEraseBkgnd(CDC*) {
  return TRUE;
}

void CDwgViewer::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, m_crBackground);
}

void CDwgViewer::ResetTool() {
  m_nMode = 0;
}

void CDwgViewer::ReplayInput(UINT, UINT, CPoint, int) {}
