/*
 * Checks documents and their templates, the MDI frame with its tabs, the recent file list and the
 * stored profile against one application object shared by all tests. SetUp points that application
 * at a registry key, empties the recent list and fetches the main frame; TearDown closes whatever
 * documents a test left open. Tests write small files into a temporary folder, open them through
 * the application or the template, and then look at the result from several sides: document, frame
 * title, tab bar and menu. Profile values are read back through the application, and the identity
 * of the registry file on disk shows when it was written.
 */
#include "platform/mfc/tests/MfcTestApp.h"

#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QTabBar>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using lumdex::widgets::test::pump;
using mfctest::testApp;

class Documents : public ::testing::Test {
protected:
  // The registry key has to be set before the settings are loaded, because the profile lies under
  // it. Loading sets the list's limit to six and may bring in paths stored by an earlier test, so
  // the list is emptied afterwards.
  void SetUp() override {
    ASSERT_TRUE(testApp().StartForTest());
    testApp().SetRegistryKey(u"Quenrix");
    testApp().LoadStdProfileSettings(6);
    testApp().m_recentFiles.clear();
    // The cast gives null for a main window of another kind, and the ASSERT then stops the test
    // before frame is used.
    frame = dynamic_cast<CMDIFrameWnd*>(testApp().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
  }
  // Documents are closed while their files still exist, since the folder is removed only when the
  // fixture is destroyed. The next test relies on finding none open.
  void TearDown() override {
    testApp().CloseAllDocuments(FALSE);
    lumdex::user::setResponderForTesting(nullptr, {});
    pump(10);
  }
  // The stream is a temporary that is closed at the end of its statement, so the file is complete
  // on disk before its path is returned. The name is taken as UTF-8, which lets tests use Chinese
  // file names.
  CString file(const char* name, const char* firstLine) {
    const QString path = folder.filePath(QString::fromUtf8(name));
    std::ofstream(path.toStdString()) << firstLine << "\n";
    return CString(reinterpret_cast<const char16_t*>(path.utf16()));
  }
  QTemporaryDir folder;
  CMDIFrameWnd* frame = nullptr;
};

using DocTemplates = Documents;
using DocumentView = Documents;
using RecentFiles = Documents;
using Profile = Documents;

TEST_F(DocTemplates, TheDocumentStringHasSevenParts) {
  // Pairs each index with the part expected for it; the title part is empty, yet the parts behind
  // it must keep their positions.
  const struct {
    CDocTemplate::DocStringIndex index;
    const char16_t* text;
  } rows[] = {{CDocTemplate::windowTitle, u""},
              {CDocTemplate::docName, u"Test"},
              {CDocTemplate::fileNewName, u"Test"},
              {CDocTemplate::filterName, u"Test Files (*.tst)"},
              {CDocTemplate::filterExt, u".tst"},
              {CDocTemplate::regFileTypeId, u"Test.Document"},
              {CDocTemplate::regFileTypeName, u"Test.Document"}};
  for (const auto& row : rows) {
    CString text;
    testApp().m_pTemplate->GetDocString(text, row.index);
    EXPECT_EQ(text, CString(row.text)) << row.index;
  }
  // New documents are numbered; they are the template's.
  CDocument* first = testApp().m_pTemplate->OpenDocumentFile(nullptr);
  CDocument* second = testApp().m_pTemplate->OpenDocumentFile(nullptr);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->GetTitle().Left(4), CString(u"Test"));
  // The numbering runs on within the shared application, so the first number is read from the
  // title instead of assumed: after Test3 the next document has to be Test4.
  const int number = std::stoi(first->GetTitle().Mid(4).toNarrow(65001));
  CString next;
  next.Format(u"Test%d", number + 1);
  EXPECT_EQ(second->GetTitle(), next);
  EXPECT_EQ(first->GetDocTemplate(), testApp().m_pTemplate);
  int count = 0;
  // GetNextDoc moves the position on and leaves it null after the last document, which ends the
  // loop. The count of 2 holds only because earlier tests closed their documents.
  for (POSITION position = testApp().m_pTemplate->GetFirstDocPosition(); position; ++count)
    testApp().m_pTemplate->GetNextDoc(position);
  EXPECT_EQ(count, 2);
}

TEST_F(DocumentView, OpeningReadsTheFileAndShowsItAsATabOfTheClient) {
  const CString path = file("平面图.tst", "first line");
  auto* document = dynamic_cast<mfctest::CTestDoc*>(testApp().OpenDocumentFile(path));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->m_firstLine, CString(u"first line"));
  EXPECT_EQ(document->GetTitle(), CString(u"平面图.tst"));
  EXPECT_EQ(document->GetPathName(), path);
  pump(10);
  CString title;
  frame->GetWindowText(title);
  EXPECT_EQ(title, CString(u"Lumdex 测试 - 平面图.tst"));
  // The same path again (another letter case) brings the open document forward.
  CString upper = path;
  upper.MakeUpper();
  // Comparing pointers shows that no second document was made for the path.
  EXPECT_EQ(testApp().OpenDocumentFile(upper), document);
  // A second document is a second tab; the active child follows.
  CDocument* other = testApp().OpenDocumentFile(file("b.tst", "other"));
  ASSERT_NE(other, nullptr);
  pump(10);
  auto* tabs = lumdex::widgets::widgetOf(frame->m_hWndMDIClient)
                   ? lumdex::widgets::widgetOf(frame->m_hWndMDIClient)->findChild<QTabBar*>()
                   : nullptr;
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("b.tst"));
  CMDIChildWnd* active = frame->MDIGetActive();
  ASSERT_NE(active, nullptr);
  // The frame's own answer and the client window's answer to WM_MDIGETACTIVE must name the same
  // child, since callers may use either.
  EXPECT_EQ(active->GetActiveDocument(), other);
  EXPECT_EQ(::SendMessageW(frame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0),
            reinterpret_cast<LRESULT>(active->m_hWnd));
  // Clicking the first tab activates its frame.
  tabs->setCurrentIndex(0);
  EXPECT_EQ(frame->MDIGetActive()->GetActiveDocument(), document);
  // Closing a document's frame closes the document.
  frame->MDIGetActive()->SendMessage(WM_CLOSE);
  pump(10);
  // From here on document must not be used: its only frame has gone and the document was closed
  // with it.
  EXPECT_EQ(frame->MDIGetActive()->GetActiveDocument(), other);
  EXPECT_EQ(tabs->count(), 1);
}

TEST_F(DocumentView, AFileThatCannotBeOpenedIsReportedAndOpensNothing) {
  const std::string log = (folder.path() + "/answers.log").toStdString();
  const std::vector<std::u16string> answers;
  lumdex::user::setResponderForTesting(&answers, log);
  // The empty answer list keeps the error box from waiting for a user, and the log's first line is
  // then compared as a whole: kind, title and text separated by tabs.
  EXPECT_EQ(testApp().OpenDocumentFile(u"/no/such/file.tst"), nullptr);
  std::ifstream text(log);
  std::string line;
  std::getline(text, line);
  EXPECT_EQ(line, "MessageBox\tLumdex 测试\t打开文档失败。");
  EXPECT_EQ(frame->MDIGetActive(), nullptr) << "the window made for it went again";
  EXPECT_EQ(testApp().GetOpenDocumentCount(), 0);
}

TEST_F(RecentFiles, SixNewestFirstAndAFileThatNoLongerOpensLeaves) {
  std::vector<CString> paths;
  // Opens r0 to r7 in turn. With room for six, r0 and r1 drop out, which leaves r7 in front and r2
  // at the back.
  for (int i = 0; i < 8; ++i) {
    const std::string name = "r" + std::to_string(i) + ".tst";
    paths.push_back(file(name.c_str(), "x"));
    ASSERT_NE(testApp().OpenDocumentFile(paths.back()), nullptr);
  }
  ASSERT_EQ(testApp().m_recentFiles.size(), 6u);
  EXPECT_EQ(testApp().m_recentFiles.front(), paths[7]);
  EXPECT_EQ(testApp().m_recentFiles.back(), paths[2]);
  // Opening one already listed moves it to the front, once.
  testApp().AddToRecentFileList(paths[4]);
  // The order is now r4, r7, r6, r5, r3, r2.
  EXPECT_EQ(testApp().m_recentFiles[0], paths[4]);
  EXPECT_EQ(std::count(testApp().m_recentFiles.begin(), testApp().m_recentFiles.end(), paths[4]),
            1);
  // The list replaces its placeholder in the menu when the menu shows.
  HMENU fileMenu = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
  // Sent by hand, as showing the menu would, because the entries are only filled in at that
  // moment.
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(fileMenu), 0);
  for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE6; ++id)
    EXPECT_NE(::GetMenuState(fileMenu, id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
  char16_t text[300];
  ::GetMenuStringW(fileMenu, ID_FILE_MRU_FILE1, text, 300, MF_BYCOMMAND);
  EXPECT_EQ(CString(text), u"&1 " + paths[4]);
  // A listed file that is gone leaves the list when chosen.
  testApp().CloseAllDocuments(FALSE);
  // The documents had to be closed first: an open one would be brought forward by its path, and
  // the missing file would go unnoticed.
  std::remove(QString::fromUtf16(paths[7]).toStdString().c_str());
  const std::vector<std::u16string> answers;
  lumdex::user::setResponderForTesting(&answers, {});
  // The menu ids follow the list order, so the index is added to the first id; here r7 is at index
  // 1 and the second entry is chosen.
  const auto position =
      std::find(testApp().m_recentFiles.begin(), testApp().m_recentFiles.end(), paths[7]) -
      testApp().m_recentFiles.begin();
  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + static_cast<UINT>(position), 0);
  EXPECT_EQ(std::count(testApp().m_recentFiles.begin(), testApp().m_recentFiles.end(), paths[7]),
            0);
  // At exit the section holds exactly the list.
  testApp().SaveStdProfileSettings();
  EXPECT_EQ(testApp().GetProfileString(u"recent file list", u"FILE1"), paths[4]);
  // One entry was dropped, so five are left and the sixth name must have no stored value; the
  // default comes back. Loading the list again therefore gives five.
  EXPECT_EQ(testApp().GetProfileString(u"Recent File List", u"File6", u"none"), CString(u"none"));
  testApp().m_recentFiles.clear();
  testApp().LoadStdProfileSettings(6);
  EXPECT_EQ(testApp().m_recentFiles.size(), 5u);
}

// A thread object whose exit writes the profile, noting the registry file's identity after each
// write.
class ExitWriter : public CWinThread {
public:
  // Holds inode numbers: a file that is replaced gets another one, while an untouched file keeps
  // its own.
  std::vector<ino_t> files;
  // Run calls this once the quit message arrives and passes its result on, which is how the test
  // gets 7.
  int ExitInstance() override {
    for (int i = 0; i < 30; ++i) {
      testApp().WriteProfileInt(u"Exit", CString(u"Value") + CString(std::to_string(i).c_str()), i);
      // Zeroed, so a failed stat records 0 and not a leftover number that might match by chance.
      struct stat info {};
      ::stat(std::getenv("LUMDEX_REGISTRY_FILE"), &info);
      files.push_back(info.st_ino);
    }
    return 7;
  }
};

TEST_F(Profile, WritesAtExitGoToTheFileInOneWrite) {
  // Makes sure that the registry file exists, so there is an inode to compare with.
  ASSERT_TRUE(testApp().WriteProfileInt(u"Exit", u"Before", 1));
  struct stat before {};
  ASSERT_EQ(::stat(std::getenv("LUMDEX_REGISTRY_FILE"), &before), 0);
  // No second thread is started: Run is called directly on the test's thread, and the quit message
  // posted to that same thread makes it go straight to ExitInstance.
  ExitWriter thread;
  ::PostQuitMessage(0);
  EXPECT_EQ(thread.Run(), 7);
  // Each write replaces the file; within the exit nothing was written until its end.
  ASSERT_EQ(thread.files.size(), 30u);
  for (const ino_t file : thread.files)
    EXPECT_EQ(file, before.st_ino);
  struct stat after {};
  ASSERT_EQ(::stat(std::getenv("LUMDEX_REGISTRY_FILE"), &after), 0);
  // The thirty values reached the disk when the exit finished, and Value29, the last of them, can
  // be read back. The section is then removed so that later tests do not find it.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(testApp().GetProfileInt(u"Exit", u"Value29", -1), 29u);
  EXPECT_TRUE(testApp().WriteProfileString(u"Exit", nullptr, nullptr));
}

TEST_F(Profile, ValuesAndSectionsIgnoreLetterCase) {
  EXPECT_TRUE(testApp().WriteProfileInt(u"Options", u"ThumbnailType", 3));
  // The defaults differ from the stored values, here 9 against 3, so a lookup that missed could
  // not pass.
  EXPECT_EQ(testApp().GetProfileInt(u"options", u"thumbnailtype", 9), 3u);
  // The function returns an unsigned number, so a default of -1 comes back as the largest UINT.
  EXPECT_EQ(testApp().GetProfileInt(u"Options", u"Missing", -1), static_cast<UINT>(-1));
  EXPECT_TRUE(testApp().WriteProfileString(u"Options", u"DisplayDevice", u"WinGDI.txv"));
  EXPECT_EQ(testApp().GetProfileString(u"OPTIONS", u"displaydevice"), CString(u"WinGDI.txv"));
  EXPECT_EQ(testApp().GetProfileInt(u"Options", u"DisplayDevice", 5), 5u)
      << "a string is no number";
  const BYTE blob[3] = {1, 2, 3};
  EXPECT_TRUE(testApp().WriteProfileBinary(u"Workspace2", u"State", blob, 3));
  // The call allocates the buffer and the caller owns it, hence the delete[] once the bytes are
  // checked.
  BYTE* data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(testApp().GetProfileBinary(u"workspace2", u"state", &data, &bytes));
  EXPECT_EQ(bytes, 3u);
  EXPECT_EQ(data[2], 3);
  delete[] data;
  // A null value removes the value, a null entry the section.
  EXPECT_TRUE(testApp().WriteProfileString(u"Options", u"DisplayDevice", nullptr));
  EXPECT_EQ(testApp().GetProfileString(u"Options", u"DisplayDevice", u"gone"), CString(u"gone"));
  EXPECT_TRUE(testApp().WriteProfileString(u"options", nullptr, nullptr));
  EXPECT_EQ(testApp().GetProfileInt(u"Options", u"ThumbnailType", 9), 9u);
  // The profile lies under the registry key and the application's title.
  HKEY key = nullptr;
  // Reads the same section through the plain registry functions, which proves the path made up of
  // the key from SetUp, the application's title and the section name.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quenrix\\Lumdex 测试\\Workspace2", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

} // namespace
