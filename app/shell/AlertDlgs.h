#pragma once
// The dialogs the desktop alerts host: a bulletin that pops up once, and the invitation to update
// to a newer version. Each copies the application's alert texts when it initialises.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

class CAlertDialogBase : public CMFCDesktopAlertDialog {
public:
  BOOL OnInitDialog() override;

protected:
  // Closes the alert (the dialog's parent window).
  void CloseAlert();
  CFont m_fontTitle;
  CMFCLinkCtrl m_btnLink;
  CStatic m_wndIcon;
};

class CMSNPopup : public CAlertDialogBase {
  DECLARE_DYNCREATE(CMSNPopup)
public:
  BOOL OnInitDialog() override;
  afx_msg void OnLinkClicked();
  CString m_strLink;

protected:
  DECLARE_MESSAGE_MAP()
};

class CMSNDlg : public CAlertDialogBase {
  DECLARE_DYNCREATE(CMSNDlg)
public:
  afx_msg void OnLinkClicked();

protected:
  DECLARE_MESSAGE_MAP()
};

// Whether a link from outside may be opened: only http:// and https:// addresses are.
bool IsWebLink(const CString& link);
