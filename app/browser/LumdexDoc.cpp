#include "app/browser/LumdexDoc.h"

#include "app/resources/Resource.h"

IMPLEMENT_DYNCREATE(CLumdexDoc, CDocument)

BOOL CLumdexDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument())
    return FALSE;
  CString title;
  title.LoadString(IDS_BROWSER_TITLE);
  SetTitle(title);
  return TRUE;
}

IMPLEMENT_DYNCREATE(CSeeFrame, CMDIChildWndEx)

BOOL CSeeFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style |= WS_VISIBLE | WS_MAXIMIZE;
  return CMDIChildWndEx::PreCreateWindow(cs);
}

IMPLEMENT_DYNCREATE(CLumdexView, CView)

void CLumdexView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(255, 255, 255));
}
