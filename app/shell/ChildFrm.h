#pragma once
// The child frame of document windows, the splash window and the About box.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

class CChildFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CChildFrame)
public:
  // Document windows open maximised and visible.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  afx_msg void OnUpdateFilePrintPreview(CCmdUI* cmdUI);

protected:
  DECLARE_MESSAGE_MAP()
};

class CSplashDlg : public CDialog {};

class CAboutDlg : public CDialog {
public:
  CAboutDlg();
};
