#include "app/documents/ConvertDocs.h"

#include "app/shell/LumdexApp.h"

IMPLEMENT_DYNCREATE(CImageDoc, CDocument)
IMPLEMENT_DYNCREATE(CImageViewer, CView)
IMPLEMENT_DYNCREATE(CImagePSDDoc, CDocument)
IMPLEMENT_DYNCREATE(CImagePSDViewer, CView)
IMPLEMENT_DYNCREATE(CPDFDoc, CDocument)
IMPLEMENT_DYNCREATE(CPDFViewer, CView)
IMPLEMENT_DYNCREATE(CConvertDoc, CDocument)
IMPLEMENT_DYNCREATE(CConvertView, CView)

void CConvertView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  if (CLumdexApp* app = lumdexApp())
    m_nConvertType = app->m_nConvertType;
}
