/*
 * Fills the alert dialogs with the application's alert texts and handles their link buttons. The
 * base class prepares the title, link and message. CMSNPopup then copies the link and opens it
 * only if IsWebLink accepts it, while CMSNDlg hands its click to the main frame. Both close the
 * alert through its parent window.
 */
#include "app/shell/AlertDlgs.h"

#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "platform/shell/WinShell.h"

namespace {
constexpr UINT kLinkButton = 1023;
constexpr UINT kTitleText = 1025;
constexpr UINT kMessageText = 1026;
} // namespace

bool IsWebLink(const CString& link) {
  return link.Left(7).CompareNoCase(u"http://") == 0 ||
         link.Left(8).CompareNoCase(u"https://") == 0;
}

BOOL CAlertDialogBase::OnInitDialog() {
  CMFCDesktopAlertDialog::OnInitDialog();
  if (CWnd* title = GetDlgItem(kTitleText)) {
    LOGFONTW font{};
    if (CFont* own = title->GetFont(); own && own->GetLogFont(&font)) {
      font.lfWeight = FW_BOLD;
      // The font is a member because SetFont does not copy it: it must live as long as the label.
      if (m_fontTitle.CreateFontIndirect(&font))
        title->SetFont(&m_fontTitle);
    }
  }
  if (::GetDlgItem(m_hWnd, kLinkButton))
    m_btnLink.SubclassDlgItem(kLinkButton, this);
  if (CLumdexApp* app = lumdexApp()) {
    SetDlgItemText(kTitleText, app->m_strAlertTitle);
    SetDlgItemText(kMessageText, app->m_strAlertText);
  }
  return TRUE;
}

void CAlertDialogBase::CloseAlert() {
  // Posted and not sent, so the click handler can finish before the window closes.
  if (CWnd* alert = GetParent())
    alert->PostMessage(WM_CLOSE);
}

IMPLEMENT_DYNCREATE(CMSNPopup, CMFCDesktopAlertDialog)

BEGIN_MESSAGE_MAP(CMSNPopup, CMFCDesktopAlertDialog)
ON_BN_CLICKED(kLinkButton, &CMSNPopup::OnLinkClicked)
END_MESSAGE_MAP()

BOOL CMSNPopup::OnInitDialog() {
  CAlertDialogBase::OnInitDialog();
  if (CLumdexApp* app = lumdexApp())
    m_strLink = app->m_strAlertLink;
  return TRUE;
}

void CMSNPopup::OnLinkClicked() {
  if (m_strLink.IsEmpty())
    return;
  // The link comes from the downloaded file: only web addresses are opened.
  if (IsWebLink(m_strLink))
    ShellExecuteW(nullptr, nullptr, m_strLink, nullptr, nullptr, 0);
  CloseAlert();
}

IMPLEMENT_DYNCREATE(CMSNDlg, CMFCDesktopAlertDialog)

BEGIN_MESSAGE_MAP(CMSNDlg, CMFCDesktopAlertDialog)
ON_BN_CLICKED(kLinkButton, &CMSNDlg::OnLinkClicked)
END_MESSAGE_MAP()

void CMSNDlg::OnLinkClicked() {
  if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
    frame->OnWebLink(ID_HELP_NEWVERSION);
  CloseAlert();
}
