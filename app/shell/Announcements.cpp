// The main frame's announcements: bulletins from the installed file and from the update file a
// worker thread downloads, rotating in the notice bar; the bulletin pop-up and the version alert.

#include "app/resources/Resource.h"
#include "app/shell/AlertDlgs.h"
#include "app/shell/AppUtil.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "app/shell/WinHttpClient.h"
#include "platform/shell/WinShell.h"
#include "platform/win32/profile/WinProfile.h"
#include "platform/win32/text/WinText.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The update file is outside input: at most this many bulletins are read from a file.
constexpr UINT kMaxBulletins = 100;
constexpr char16_t kUpdateFileName[] = u"LumdexUpdate.xml";
constexpr char16_t kDefaultUpdateHost[] = u"www.lumdex.com.cn";

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// A profile value read into 260 characters (longer values are cut).
CString profileText(LPCTSTR section, LPCTSTR key, LPCTSTR defaultValue, const CString& path) {
  char16_t buffer[260] = {};
  GetPrivateProfileStringW(section, key, defaultValue, buffer, 260, path);
  return CString(buffer);
}

// A decimal number with an optional sign after blanks; 0 for text without one.
int decimalOf(const CString& text) {
  const std::u16string& units = text.str();
  std::size_t at = units.find_first_not_of(u" \t");
  if (at == std::u16string::npos)
    return 0;
  bool negative = false;
  if (units[at] == u'+' || units[at] == u'-')
    negative = units[at++] == u'-';
  long long value = 0;
  for (; at < units.size() && units[at] >= u'0' && units[at] <= u'9'; ++at)
    value = std::min(value * 10 + (units[at] - u'0'), 0x80000000LL);
  value = negative ? -value : value;
  return static_cast<int>(std::clamp(value, -0x80000000LL, 0x7FFFFFFFLL));
}

// Reads COUNTADVS bulletins of `section` into the lists (emptied first); their number, 0 when the
// file names none (the lists are then left alone).
UINT readBulletins(const CString& path, LPCTSTR section, CStringArray& messages,
                   CStringArray& links) {
  const UINT count = std::min(GetPrivateProfileIntW(section, u"COUNTADVS", 0, path), kMaxBulletins);
  if (count == 0)
    return 0;
  messages.RemoveAll();
  links.RemoveAll();
  for (UINT i = 0; i < count; ++i) {
    CString key;
    key.Format(u"ADVMES%d", int(i));
    messages.Add(profileText(section, key, u"", path));
    key.Format(u"ADVURL%d", int(i));
    links.Add(profileText(section, key, u"", path));
  }
  return count;
}

// Writes the text as UTF-8 to `path` through a temporary file beside it and a rename, so that no
// reader sees half a file and no link at the path is followed.
bool writeFileWhole(const CString& path, const CString& text) {
  const std::string target = path.toNarrow(CP_UTF8);
  std::string temporary = target + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0)
    return false;
  const std::string bytes = text.toNarrow(CP_UTF8);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (step <= 0)
      break;
    written += static_cast<std::size_t>(step);
  }
  const bool complete = ::close(descriptor) == 0 && written == bytes.size();
  if (!complete || std::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

} // namespace

CString CMainFrame::UpdateUrl() {
  CString host = kDefaultUpdateHost;
  if (const char* given = std::getenv("LUMDEX_UPDATE_HOST"); given && *given)
    host = CString(std::u16string(given, given + std::char_traits<char>::length(given)));
  return u"http://" + host + u"/update/LumdexUpdate.xml";
}

CString CMainFrame::UpdateFilePath() {
  char16_t folder[1024] = {};
  const DWORD length = GetTempPathW(1024, folder);
  if (length == 0 || length >= 1024)
    return CString();
  return CString(folder) + kUpdateFileName;
}

CString CMainFrame::LocalBulletinPath() {
  return CLumdexApp::GetDataDirectory(u"Resource") + u"/Adv.xml";
}

BOOL CMainFrame::LoadLocalBulletin() {
  return readBulletins(LocalBulletinPath(), u"PlenvoPlus", m_arrBulletins, m_arrBulletinLinks) > 0;
}

int CMainFrame::DownloadUpdateThread(HWND frame) {
  if (!frame)
    return -1;
  const CString path = UpdateFilePath();
  WinHttpClient client(UpdateUrl());
  if (!client.SendHttpRequest(u"GET"))
    return -1;
  const CString content = client.GetResponseContent();
  if (content.IsEmpty())
    return 0;
  // The text goes out as UTF-8, converted here: the process's locale is never changed.
  if (path.IsEmpty() || !writeFileWhole(path, content))
    return 0;
  ::SetTimer(frame, 102, 5000, nullptr);
  return 0;
}

void CMainFrame::ParseUpdateFile() {
  const CString path = UpdateFilePath();
  if (path.IsEmpty())
    return;
  const char16_t* section = u"LumdexPlus";
  const UINT count = readBulletins(path, section, m_arrBulletins, m_arrBulletinLinks);
  if (count == 0)
    return;
  CLumdexApp* app = lumdexApp();
  const int popup = decimalOf(profileText(section, u"ADVPOPUP", u"-1", path));
  if (popup >= 0 && static_cast<UINT>(popup) < count) {
    const int id = decimalOf(profileText(section, u"ADVPOPUPID", u"0", path));
    const int last = app ? static_cast<int>(app->GetProfileInt(u"PopupMes", u"LastID", -1)) : -1;
    if (id > last)
      ShowBulletinAlert(loaded(IDS_BULLETIN_ALERT_TITLE), m_arrBulletins[popup],
                        m_arrBulletinLinks[popup]);
    if (app)
      app->WriteProfileInt(u"PopupMes", u"LastID", id);
  }
  const CString version = profileText(section, u"VERSION", u"", path);
  if (version.IsEmpty())
    return;
  const CString own = GetFileVersionString(GetModulePath());
  if (!own.IsEmpty() && CompareVersionStrings(version, own) > 0)
    ShowVersionAlert(loaded(IDS_VERSION_ALERT_TITLE), loaded(IDS_VERSION_ALERT_TEXT));
}

void CMainFrame::RotateBulletin() {
  const int count = static_cast<int>(m_arrBulletins.GetSize());
  if (count == 0)
    return;
  if (++m_nBulletinIndex >= count)
    m_nBulletinIndex = 0;
  if (!m_wndNoticeBar.m_hWnd)
    return;
  m_wndNoticeBar.SetText(m_arrBulletins[m_nBulletinIndex], CMFCCaptionBar::ALIGN_LEFT);
  m_wndNoticeBar.Invalidate(TRUE);
}

void CMainFrame::OnNoticeButton() {
  if (m_nBulletinIndex == -1) {
    OnWebLink(ID_HELP_WEBSITE);
    return;
  }
  if (m_nBulletinIndex >= static_cast<int>(m_arrBulletinLinks.GetSize()))
    return;
  const CString& link = m_arrBulletinLinks[m_nBulletinIndex];
  // Links come from the update file: only web addresses are opened.
  if (IsWebLink(link))
    ShellExecuteW(nullptr, nullptr, link, nullptr, nullptr, 0);
}

namespace {

CMFCDesktopAlertWnd* openAlert(CMainFrame* frame, UINT dialog, CRuntimeClass* dialogClass,
                               const CString& title) {
  auto* alert = new CMFCDesktopAlertWnd;
  alert->SetAnimationType(CMFCPopupMenu::FADE);
  alert->SetAnimationSpeed(30);
  alert->SetTransparency(255);
  alert->SetSmallCaption(TRUE);
  alert->SetAutoCloseTime(10000);
  // A failed alert whose window was made has deleted itself with it.
  if (!alert->Create(frame, dialog, nullptr, CPoint(-1, -1), dialogClass))
    return nullptr;
  alert->SetIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME), FALSE);
  alert->SetWindowText(title);
  frame->m_alertWindows.push_back(alert->m_hWnd);
  return alert;
}

} // namespace

void CMainFrame::ShowBulletinAlert(const CString& title, const CString& message,
                                   const CString& link) {
  if (CLumdexApp* app = lumdexApp()) {
    app->m_strAlertTitle = title;
    app->m_strAlertText = message;
    app->m_strAlertLink = link;
  }
  openAlert(this, IDD_BULLETIN_ALERT, RUNTIME_CLASS(CMSNPopup), title);
}

void CMainFrame::ShowVersionAlert(const CString& title, const CString& text) {
  if (CLumdexApp* app = lumdexApp()) {
    app->m_strAlertTitle = title;
    app->m_strAlertText = text;
  }
  openAlert(this, IDD_VERSION_ALERT, RUNTIME_CLASS(CMSNDlg), title);
}
