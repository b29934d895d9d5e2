/*
 * Opens document windows visible and maximised, keeps the check mark of the print preview command
 * in step with the frame, and ties the About box to its dialog resource.
 */
#include "app/shell/ChildFrm.h"

#include "app/resources/Resource.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWndEx)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWndEx)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, &CChildFrame::OnUpdateFilePrintPreview)
END_MESSAGE_MAP()

BOOL CChildFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style |= WS_VISIBLE | WS_MAXIMIZE;
  return CMDIChildWndEx::PreCreateWindow(cs);
}

void CChildFrame::OnUpdateFilePrintPreview(CCmdUI* cmdUI) {
  cmdUI->SetCheck(IsPrintPreview());
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
