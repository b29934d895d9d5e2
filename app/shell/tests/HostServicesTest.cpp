// The host services: file search, the AutoCAD registry reads and the progress meter.

#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "platform/win32/registry/WinRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Each byte becomes one UTF-16 unit, so this is right for ASCII only; a UTF-8 character of several
// bytes would fall apart into several units.
std::u16string wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// The assertion leaves only this helper when it fails; the calling test goes on.
void setProfileValue(const char16_t* name, const std::string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                            u"SOFTWARE\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:804\\Profiles\\"
                            u"<<未命名配置>>\\General",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string text = wide(value);
  // The registry takes the size in bytes with the closing zero included: "ab" needs (2 + 1) * 2 =
  // 6.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(key);
}

// A key that cannot be opened has nothing to delete, so this returns quietly and may be called
// after tests that never set the value.
void deleteProfileValue(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER,
                    u"SOFTWARE\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:804\\Profiles\\"
                    u"<<未命名配置>>\\General",
                    0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return;
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

// Creates the key with its missing parents, or opens it when it is there, so calls may come in any
// order and repeat.
void setKeyValue(const char16_t* path, const char16_t* name, const std::u16string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * 2));
  RegCloseKey(key);
}

// Existing folders are no error and an existing file is overwritten, so tests may share folders.
std::string makeFile(const std::string& folder, const std::string& name) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  std::ofstream(path) << "data";
  return path;
}

// The profile keys are written once for the suite, while the ACAD search path is removed after
// each test. The other profile values a test sets, such as PrinterConfigDir, are not removed here.
class AppHostServices : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    CLumdexApp& app = apptest::startedApp();
    (void)app;
    // A current AutoCAD profile under HKEY_CURRENT_USER: "CurVer" twice, then the profile name.
    setKeyValue(u"SOFTWARE\\Autodesk\\AutoCAD", u"CurVer", u"R18.0");
    // Each value names the next key: R18.0 leads here, and ACAD-8001:804 leads to the Profiles key
    // below it. These names must match the path built into setProfileValue, or the tests would
    // write to a profile the application does not read.
    setKeyValue(u"SOFTWARE\\Autodesk\\AutoCAD\\R18.0", u"CurVer", u"ACAD-8001:804");
    setKeyValue(u"SOFTWARE\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:804\\Profiles", u"",
                u"<<未命名配置>>");
  }
  // The search path names folders of made-up fonts: later tests search without it.
  void TearDown() override { deleteProfileValue(u"ACAD"); }

  // The application object is shared, so whatever a test changes in it or in globals stays for the
  // next test unless it is put back.
  CLumdexApp& app = apptest::startedApp();
  std::string root = apptest::tempFolder() + "/acad";
};

// The current profile from the suite's setup is not enough to give a location.
TEST_F(AppHostServices, NoInstalledAutoCadGivesEmptyLocation) {
  EXPECT_EQ(app.FindAcadLocation(), CString());
}

TEST_F(AppHostServices, SearchPathOfTwoFoldersFindsTheSecond) {
  // The first folder holds only a different font, so the search has to go past it to succeed.
  makeFile(root + "/one", "other.shx");
  makeFile(root + "/two", "hztxt.shx");
  setProfileValue(u"ACAD", root + "/one;" + root + "/two");
  EXPECT_EQ(
      app.FindAcadProfileKey(),
      CString(u"SOFTWARE\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:804\\Profiles\\<<未命名配置>>"));
  // A font name without extension gets ".shx"; a name ending in ".SHX" keeps its name.
  EXPECT_EQ(CString(app.findFile(u"hztxt", nullptr, 1).wideChars()),
            CString(wide(root + "/two/hztxt.shx")));
  // (The file system matches names ignoring case.)
  EXPECT_EQ(CString(app.findFile(u"HZTXT.SHX", nullptr, 2).wideChars()),
            CString(wide(root + "/two/HZTXT.SHX")));
  // A failed search gives an empty string, not the name that was asked for.
  EXPECT_EQ(CString(app.findFile(u"missing", nullptr, 1).wideChars()), CString());
  // Kind 0 searches nothing more than the base.
  EXPECT_EQ(CString(app.findFile(u"hztxt.shx", nullptr, 0).wideChars()), CString());
}

// The extension chooses the folder: .pc3 files come from PrinterConfigDir and .ctb files from
// PrinterStyleSheetDir. This holds even for kind 0, which finds no font.
TEST_F(AppHostServices, PlotterFilesOnlyInTheirProfileFolder) {
  makeFile(root + "/plotters", "DWF6 ePlot.pc3");
  makeFile(root + "/search", "inpath.pc3");
  makeFile(root + "/styles", "monochrome.ctb");
  setProfileValue(u"PrinterConfigDir", root + "/plotters");
  setProfileValue(u"PrinterStyleSheetDir", root + "/styles");
  setProfileValue(u"ACAD", root + "/search");
  EXPECT_EQ(CString(app.findFile(u"DWF6 ePlot.pc3", nullptr, 1).wideChars()),
            CString(wide(root + "/plotters/DWF6 ePlot.pc3")));
  // The file does exist in the ACAD search path, so an empty result shows that plotter files are
  // not looked up there.
  EXPECT_EQ(CString(app.findFile(u"inpath.pc3", nullptr, 1).wideChars()), CString());
  EXPECT_EQ(CString(app.findFile(u"monochrome.ctb", nullptr, 0).wideChars()),
            CString(wide(root + "/styles/monochrome.ctb")));
}

// Plot-style tables missing from the profile's folder are looked up in the DDPLOTSTYLEPATHS
// folders, in order; plotter files are not.
TEST_F(AppHostServices, PlotStyleTablesAlsoInThePlotStyleFolders) {
  makeFile(root + "/first", "first.stb");
  // The same name lies in both folders, so the result below shows which folder is asked first.
  makeFile(root + "/second", "first.stb");
  makeFile(root + "/second", "second.ctb");
  makeFile(root + "/second", "second.pc3");
  const char* saved = std::getenv("DDPLOTSTYLEPATHS");
  // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards the
  // old pointer serves only to tell whether the variable was set.
  const std::string kept = saved ? saved : "";
  // The list holds a folder that does not exist and an empty entry between two semicolons; neither
  // may end the search before the second folder.
  setenv("DDPLOTSTYLEPATHS", (root + "/missing;" + root + "/first;;" + root + "/second").c_str(),
         1);
  EXPECT_EQ(CString(app.findFile(u"second.ctb", nullptr, 0).wideChars()),
            CString(wide(root + "/second/second.ctb")));
  EXPECT_EQ(CString(app.findFile(u"FIRST.STB", nullptr, 0).wideChars()),
            CString(wide(root + "/first/FIRST.STB")));
  // This file lies beside second.ctb, so only its extension keeps it from being found.
  EXPECT_EQ(CString(app.findFile(u"second.pc3", nullptr, 0).wideChars()), CString());
  EXPECT_EQ(CString(app.findFile(u"none.ctb", nullptr, 0).wideChars()), CString());
  if (saved)
    setenv("DDPLOTSTYLEPATHS", kept.c_str(), 1);
  else
    unsetenv("DDPLOTSTYLEPATHS");
}

// For kind 10 the folders in the given name are dropped, with either slash, and c.jpg alone is
// looked up in the AVEMAPS folder.
TEST_F(AppHostServices, TextureMapsBySearchingTheBareName) {
  makeFile(root + "/maps", "c.jpg");
  setProfileValue(u"AVEMAPS", root + "/maps");
  EXPECT_EQ(CString(app.findFile(u"a/b/c.jpg", nullptr, 10).wideChars()),
            CString(wide(root + "/maps/c.jpg")));
  EXPECT_EQ(CString(app.findFile(u"a\\b\\c.jpg", nullptr, 10).wideChars()),
            CString(wide(root + "/maps/c.jpg")));
}

TEST_F(AppHostServices, SupportFilesOfTheFontFolder) {
  EXPECT_TRUE(app.FindSupportFile(u"acad.pat"));
  EXPECT_TRUE(app.FindSupportFile(u"simsun.TTC"));
  EXPECT_FALSE(app.FindSupportFile(u"nosuchfont"));
  // The font folder is a global that later tests use too. The checks up to the restore are EXPECT,
  // not ASSERT, so a failed one cannot skip it.
  const OdString saved = g_fontFolder;
  g_fontFolder = OdString(wide(root + "/fonts/").c_str());
  makeFile(root + "/fonts", "gbcbig.shx");
  EXPECT_TRUE(app.FindSupportFile(u"gbcbig"));
  EXPECT_TRUE(app.FindSupportFile(u"gbcbig.shx"));
  // Kind 2 reaches the font folder as well, and the path returned carries the added extension.
  EXPECT_EQ(CString(app.findFile(u"gbcbig", nullptr, 2).wideChars()),
            CString(wide(root + "/fonts/gbcbig.shx")));
  g_fontFolder = saved;
}

TEST(ReadRegistryString, FallsBackToTheFirstSubkey) {
  apptest::startedApp();
  // Beta is made before Alpha, so the result shows that "first" means the order of names, not of
  // creation.
  setKeyValue(u"Software\\LumdexTest\\Keys\\Beta", u"x", u"1");
  setKeyValue(u"Software\\LumdexTest\\Keys\\Alpha", u"x", u"1");
  char16_t out[32] = {u'?'};
  EXPECT_TRUE(
      ReadRegistryString(HKEY_CURRENT_USER, u"Software\\LumdexTest\\Keys", u"CurVer", out, 32));
  EXPECT_EQ(CString(out), CString(u"Alpha"));
  // A failed read must leave the caller's buffer alone; the question mark would show a write.
  char16_t untouched[4] = {u'?', 0};
  EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, u"Software\\NoSuchKey", u"v", untouched, 4));
  EXPECT_EQ(untouched[0], u'?');
  // The output is cut to its capacity.
  char16_t small[3] = {};
  // The capacity counts the closing zero: three units hold "Al" and the zero.
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, u"Software\\LumdexTest\\Keys", u"", small, 3));
  EXPECT_EQ(CString(small), CString(u"Al"));
}

// The percentage runs one step behind the count: (steps - 1) * 100 / limit. A limit of 0 is raised
// to 1, which keeps the division valid, so the first three steps give 0, 100 and 200.
TEST(ProgressMeter, LimitZeroShowsZeroThenHundred) {
  CLumdexApp& app = apptest::startedApp();
  CMainFrame* frame = app.mainFrame();
  ASSERT_NE(frame, nullptr);
  app.startMeter(u"读取");
  // Starting sets a percentage that no step produces, so a meter that has not moved differs from
  // one at 0%.
  EXPECT_EQ(app.m_nMeterPercent, -1);
  app.setMeterLimit(0);
  EXPECT_EQ(app.m_nMeterLimit, 1);
  app.stepMeter();
  EXPECT_EQ(app.m_nMeterPercent, 0);
  EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), CString(u"处理文档已完成<0%>"));
  app.stepMeter();
  EXPECT_EQ(app.m_nMeterPercent, 100);
  EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), CString(u"处理文档已完成<100%>"));
  // Above 100 the shown value is less 100.
  app.stepMeter();
  EXPECT_EQ(app.m_nMeterPercent, 200);
  EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), CString(u"处理文档已完成<100%>"));
  // The limit is set before the start this time and survives it, while the count begins again: the
  // second step gives 1 * 100 / 3 = 33.
  app.setMeterLimit(3);
  app.startMeter(u"");
  app.stepMeter();
  app.stepMeter();
  EXPECT_EQ(app.m_nMeterPercent, 33);
  app.stopMeter();
  // Stopping moves the count to one past the limit, 3 + 1 = 4, which by the same rule is 100%.
  EXPECT_EQ(app.m_nMeterCount, 4);
  EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), CString(u"处理文档已完成<100%>"));
}

TEST(ProgressMeter, NothingReachesTheScreenWhileConverting) {
  CLumdexApp& app = apptest::startedApp();
  CMainFrame* frame = app.mainFrame();
  ASSERT_NE(frame, nullptr);
  // The pane still shows the last percentage of an earlier meter unless it is reset first.
  frame->SetStatusText(u"");
  app.m_bConverting = 1;
  app.setMeterLimit(4);
  app.startMeter(u"");
  app.stepMeter();
  app.stepMeter();
  // The meter goes on counting while converting, 1 * 100 / 4 = 25; only the display is held back.
  EXPECT_EQ(app.m_nMeterPercent, 25);
  EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), CString(u"就绪"));
  // The flag belongs to the shared application and would silence the meter in later tests.
  app.m_bConverting = 0;
}

} // namespace
