// Bulletins, the update download and the desktop alerts of the main frame.

#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "platform/winhttp/testsupport/LoopbackServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

using lumdex::winhttp::test::LoopbackServer;
using lumdex::winhttp::test::Reply;
using lumdex::winhttp::test::response;

namespace {

// The length is passed along with the pointer, so the text is converted up to its counted length
// and not up to a terminating zero.
QString qt(const CString& text) {
  return QString::fromUtf16(text.GetString(), text.GetLength());
}

// Missing parent folders are made first, and an older file at the path is truncated, so no bytes
// of an earlier case remain. The assertion ends this helper alone: after a failed open the calling
// test still runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// The frame as it stands before its first bulletin; alerts of earlier tests closed.
CMainFrame* freshFrame() {
  CMainFrame* frame = apptest::startedApp().mainFrame();
  // Alert windows are destroyed before their handles are dropped from the list, since nothing here
  // could reach them afterwards. An alert may already be gone, hence the IsWindow test.
  for (HWND alert : frame->m_alertWindows)
    if (::IsWindow(alert))
      ::DestroyWindow(alert);
  frame->m_alertWindows.clear();
  // Titles and links are two arrays that share one index, so they are emptied together.
  frame->m_arrBulletins.RemoveAll();
  frame->m_arrBulletinLinks.RemoveAll();
  // An index of -1 stands before the first bulletin: the next tick of timer 103 shows entry 0.
  frame->m_nBulletinIndex = -1;
  frame->m_bFirstBulletin = true;
  return frame;
}

// The titles and messages of the frame's open alerts.
std::vector<std::pair<CString, CString>> alertTexts(CMainFrame* frame) {
  std::vector<std::pair<CString, CString>> texts;
  for (HWND window : frame->m_alertWindows) {
    // FromHandlePermanent finds just the windows that already have a C++ object, and the cast
    // turns away other window classes. A handle without a live alert and dialog is skipped, so the
    // result can be shorter than the list. The order stays that of m_alertWindows, which the
    // checks by index need.
    auto* alert = dynamic_cast<CMFCDesktopAlertWnd*>(CWnd::FromHandlePermanent(window));
    if (!alert || !alert->GetDialog())
      continue;
    CString title;
    CString message;
    alert->GetDialog()->GetDlgItem(1025)->GetWindowText(title);
    alert->GetDialog()->GetDlgItem(1026)->GetWindowText(message);
    texts.emplace_back(title, message);
  }
  return texts;
}

// Puts the section line before the keys. Each key in the body must bring its own line end. The
// local bulletin file uses another section name, PlenvoPlus, so this helper does not fit it.
std::string updateFile(const std::string& body) {
  return "[LumdexPlus]\r\n" + body;
}

} // namespace

// Ticks and commands are sent, not posted: SendMessage returns after the handler has run, so each
// result can be checked at once without waiting for a real timer.
TEST(Announcements, LocalBulletinsRotateInTheNoticeBar) {
  CMainFrame* frame = freshFrame();
  EXPECT_EQ(frame->m_wndNoticeBar.GetDlgCtrlID(), 221);
  EXPECT_TRUE(frame->m_wndNoticeBar.IsMessageBarMode());
  EXPECT_EQ(frame->m_wndNoticeBar.GetText(), CString(u"这是公告栏，进行动态信息发布"));
  // Before the first rotation the button opens the web site.
  std::size_t before = apptest::shellRecord().size();
  frame->SendMessage(WM_COMMAND, 32817);
  ASSERT_EQ(apptest::shellRecord().size(), before + 1);
  EXPECT_NE(apptest::shellRecord().back().find("/default.asp?lang="), std::string::npos);

  const QString local = qt(CMainFrame::LocalBulletinPath());
  // The second bulletin has no ADVURL1 on purpose. It must still get an entry in the link array,
  // an empty one, or the two arrays would no longer match by index.
  writeFile(local, "[PlenvoPlus]\nCOUNTADVS=2\nADVMES0=第一条\nADVURL0=http://a.example/0\n"
                   "ADVMES1=第二条\n");
  frame->SendMessage(WM_TIMER, 100);
  // The rotation below works from the arrays, so the file can go at once. Left in place, it would
  // give its bulletins to later tests.
  QFile::remove(local);
  ASSERT_EQ(frame->m_arrBulletins.GetSize(), 2);
  EXPECT_EQ(frame->m_arrBulletinLinks[1], CString());
  // Starting from -1, the three ticks show entries 0, 1 and, after the wrap, 0 again. Bulletin 0
  // is therefore the current one when the button is pressed next.
  for (const char16_t* expected : {u"第一条", u"第二条", u"第一条"}) {
    frame->SendMessage(WM_TIMER, 103);
    EXPECT_EQ(frame->m_wndNoticeBar.GetText(), CString(expected));
  }
  // Bulletin 0's link opens; the local file is read once only.
  before = apptest::shellRecord().size();
  frame->SendMessage(WM_COMMAND, 32817);
  ASSERT_EQ(apptest::shellRecord().size(), before + 1);
  EXPECT_NE(apptest::shellRecord().back().find("http://a.example/0"), std::string::npos);
  frame->m_arrBulletins.RemoveAll();
  frame->SendMessage(WM_TIMER, 100);
  EXPECT_EQ(frame->m_arrBulletins.GetSize(), 0);
  // An empty link opens nothing.
  frame->m_arrBulletins.Add(u"x");
  frame->m_arrBulletinLinks.RemoveAll();
  frame->m_arrBulletinLinks.Add(u"");
  frame->m_nBulletinIndex = 0;
  before = apptest::shellRecord().size();
  frame->SendMessage(WM_COMMAND, 32817);
  EXPECT_EQ(apptest::shellRecord().size(), before);
}

TEST(Announcements, DownloadedFileReplacesBulletinsAndOpensAlertsOnce) {
  CMainFrame* frame = freshFrame();
  CLumdexApp& app = apptest::startedApp();
  // The stored id 4 lies below the file's ADVPOPUPID of 5, which makes the pop-up count as new.
  app.WriteProfileInt(u"PopupMes", u"LastID", 4);
  // ADVPOPUP is an index into the bulletins: 1 picks the second one for the alert. VERSION=99.0
  // raises the upgrade alert as well, so one file gives two alerts.
  const std::string body = updateFile("COUNTADVS=2\r\nADVMES0=公告零\r\nADVURL0=file:///bin/sh\r\n"
                                      "ADVMES1=公告一\r\nADVURL1=https://b.example/1\r\n"
                                      "ADVPOPUP=1\r\nADVPOPUPID=5\r\nVERSION=99.0\r\n");
  LoopbackServer server({Reply{response(200, {"Content-Type: text/plain; charset=utf-8"}, body)}});
  // The server's port is known only once it runs, so the host is set after the server is built and
  // before the download reads it.
  setenv("LUMDEX_UPDATE_HOST", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
  // Called as a plain function on the test's own thread, so the file is complete when the call
  // returns.
  EXPECT_EQ(CMainFrame::DownloadUpdateThread(frame->m_hWnd), 0);
  ASSERT_EQ(server.requestLines().size(), 1u);
  EXPECT_EQ(server.requestLines()[0], "GET /update/LumdexUpdate.xml HTTP/1.1");
  QFile written(qt(CMainFrame::UpdateFilePath()));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(), body); // UTF-8 as decoded
  written.close();

  frame->SendMessage(WM_TIMER, 102);
  ASSERT_EQ(frame->m_arrBulletins.GetSize(), 2);
  EXPECT_EQ(frame->m_arrBulletins[0], CString(u"公告零"));
  const auto alerts = alertTexts(frame);
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].first, CString(u"信息提醒"));
  EXPECT_EQ(alerts[0].second, CString(u"公告一"));
  EXPECT_EQ(alerts[1].first, CString(u"升级提醒"));
  EXPECT_EQ(alerts[1].second, CString(u"Tuvexa软件发布了新的版本，请及时进行更新升级！"));
  EXPECT_EQ(app.m_strAlertLink, CString(u"https://b.example/1"));
  EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"PopupMes", u"LastID", -1)), 5);

  // A file: link from the file opens nothing; the https one opens.
  const std::size_t before = apptest::shellRecord().size();
  // The first tick goes from -1 to bulletin 0 with its file: link, the second to bulletin 1 with
  // the https one.
  frame->SendMessage(WM_TIMER, 103);
  frame->SendMessage(WM_COMMAND, 32817);
  EXPECT_EQ(apptest::shellRecord().size(), before);
  frame->SendMessage(WM_TIMER, 103);
  frame->SendMessage(WM_COMMAND, 32817);
  ASSERT_EQ(apptest::shellRecord().size(), before + 1);
  EXPECT_NE(apptest::shellRecord().back().find("https://b.example/1"), std::string::npos);

  // The same file again: the pop-up is not shown a second time.
  freshFrame();
  // Clearing the frame leaves the file and the stored LastID of 5 in place. An id of 5 is then no
  // longer new, while the upgrade alert depends on the version alone and comes again.
  frame->ParseUpdateFile();
  const auto again = alertTexts(frame);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].first, CString(u"升级提醒"));
  freshFrame();
  unsetenv("LUMDEX_UPDATE_HOST");
}

TEST(Announcements, UpdateFileCasesAndVersions) {
  CMainFrame* frame = freshFrame();
  CLumdexApp& app = apptest::startedApp();
  const QString path = qt(CMainFrame::UpdateFilePath());
  // One row is one update file with the LastID stored before it and the state expected after it.
  // An id of 3 against a stored 5 shows no alert yet is stored, while ADVPOPUP=2 with two
  // bulletins, indexes 0 and 1, leaves 5 in place. " 7x" is read as 7, and a count of 2000000000
  // gives 100 bulletins.
  struct Case {
    const char* name;
    std::string keys;
    int lastIdBefore;
    int bulletins;
    std::vector<CString> titles;
    int lastIdAfter;
  } cases[] = {
      {"no COUNTADVS: ignored whole", "VERSION=9.0\r\nADVPOPUP=0\r\n", 4, 0, {}, 4},
      {"same version, shorter", "COUNTADVS=1\r\nVERSION=3.2\r\n", 4, 1, {}, 4},
      {"malformed version", "COUNTADVS=1\r\nVERSION=3.2b\r\n", 4, 1, {}, 4},
      {"five parts", "COUNTADVS=1\r\nVERSION=1.2.3.4.5\r\n", 4, 1, {}, 4},
      {"newer build", "COUNTADVS=1\r\nVERSION=3.2.0.1\r\n", 4, 1, {u"升级提醒"}, 4},
      {"older id pops nothing, stored",
       "COUNTADVS=2\r\nADVPOPUP=0\r\nADVPOPUPID=3\r\n",
       5,
       2,
       {},
       3},
      {"index past the list", "COUNTADVS=2\r\nADVPOPUP=2\r\nADVPOPUPID=9\r\n", 5, 2, {}, 5},
      {"signed text id",
       "COUNTADVS=1\r\nADVPOPUP=+0\r\nADVPOPUPID= 7x\r\n",
       5,
       1,
       {u"信息提醒"},
       7},
      {"huge count is capped", "COUNTADVS=2000000000\r\n", 5, 100, {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshFrame();
    // Written anew for each row, because a row can change it: the one with id 3 leaves 3 behind,
    // and the next expects to start from 5.
    app.WriteProfileInt(u"PopupMes", u"LastID", c.lastIdBefore);
    writeFile(path, QByteArray::fromStdString(updateFile(c.keys)));
    frame->SendMessage(WM_TIMER, 102);
    EXPECT_EQ(frame->m_arrBulletins.GetSize(), c.bulletins);
    std::vector<CString> titles;
    for (const auto& text : alertTexts(frame))
      titles.push_back(text.first);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"PopupMes", u"LastID", -1)), c.lastIdAfter);
  }
  freshFrame();
  QFile::remove(path);
}

TEST(Announcements, DownloadFailuresWriteNothing) {
  CMainFrame* frame = freshFrame();
  const QString path = qt(CMainFrame::UpdateFilePath());
  EXPECT_EQ(CMainFrame::DownloadUpdateThread(nullptr), -1);
  // Nothing listens.
  setenv("LUMDEX_UPDATE_HOST",
         ("127.0.0.1:" + std::to_string(lumdex::winhttp::test::closedPort())).c_str(), 1);
  // An earlier test may have left a file here, and then its absence after the failed download
  // would prove nothing.
  QFile::remove(path);
  EXPECT_EQ(CMainFrame::DownloadUpdateThread(frame->m_hWnd), -1);
  EXPECT_FALSE(QFile::exists(path));
  {
    // An empty body writes nothing.
    LoopbackServer server({Reply{response(200, {}, "")}});
    setenv("LUMDEX_UPDATE_HOST", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
    // An empty reply is no failure for the caller: the result is 0, not the -1 of a refused
    // connection, though no file is made.
    EXPECT_EQ(CMainFrame::DownloadUpdateThread(frame->m_hWnd), 0);
    EXPECT_FALSE(QFile::exists(path));
  }
  {
    // A link at the file's place is replaced, never followed.
    const QString victim = QString::fromStdString(apptest::tempFolder()) + "/victim.txt";
    writeFile(victim, "keep");
    // Creating the link needs a free name at the path, which holds because the two downloads
    // before wrote nothing.
    ASSERT_TRUE(QFile::link(victim, path));
    LoopbackServer server({Reply{response(200, {}, updateFile("COUNTADVS=0\r\n"))}});
    setenv("LUMDEX_UPDATE_HOST", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
    EXPECT_EQ(CMainFrame::DownloadUpdateThread(frame->m_hWnd), 0);
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Had the download written through the link, these bytes would now be the update text.
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // Timer 102 makes the frame parse the update file. It is stopped so that no tick does this
    // during a later test.
    frame->KillTimer(102);
  }
  unsetenv("LUMDEX_UPDATE_HOST");
  QFile::remove(path);
}
