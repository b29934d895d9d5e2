// The file and version utilities and the hand-over block.

#include "app/shell/AppUtil.h"
#include "app/resources/Resource.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/HandOver.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Parts compare as numbers, not text, so 3.10 is above 3.9, and missing parts count as zero, so
// 3.2 equals 3.2.0.0. Empty parts between dots are skipped, which makes 1..2 equal to 1.2. Text
// that is no version gives -21 when it is the first argument and -22 when it is the second. Five
// parts, a letter, or dots alone count as such, so callers must not read every negative result as
// "older".
TEST(VersionText, CompareVersionStringsTable) {
  struct Case {
    const char16_t* first;
    const char16_t* second;
    int expected;
  };
  const Case cases[] = {
      {u"3.2", u"3.2.0.0", 0},     {u"3.10", u"3.9", 1},      {u"3.9", u"3.10", -1},
      {u"1..2", u"1.2", 0},        {u"1.2.3.4.5", u"1", -21}, {u"", u"1", -21},
      {u"1", u"3.2b", -22},        {u"...", u"1", -21},       {u"2.0.0.1", u"2", 1},
      {u"1.2.3.4", u"1.2.3.4", 0}, {u"1", u"1.2.3.4.5", -22},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareVersionStrings(c.first, c.second), c.expected)
        << CString(c.first).toNarrow(65001) << " vs " << CString(c.second).toNarrow(65001);
}

TEST(VersionText, OwnFileVersionAndOtherFiles) {
  // The test program carries the application's version 3.2.0.0: its low half is 0.
  EXPECT_EQ(GetFileVersionString(GetModulePath()), CString(u"3.2"));
  // The path is widened byte by byte below, which is right only while the temporary folder has an
  // ASCII name.
  const std::string other = apptest::tempFolder() + "/plain.txt";
  std::ofstream(other) << "x";
  EXPECT_EQ(GetFileVersionString(CString(std::u16string(other.begin(), other.end()))), CString());
}

TEST(VersionText, DigitsAndLengths) {
  EXPECT_TRUE(IsAllDigits(u""));
  EXPECT_TRUE(IsAllDigits(u"0123456789"));
  EXPECT_FALSE(IsAllDigits(u"12a"));
  // A sign is not a digit, so negative numbers fail the check.
  EXPECT_FALSE(IsAllDigits(u"-1"));
  const std::string file = apptest::tempFolder() + "/length.bin";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before its length is read.
  std::ofstream(file) << std::string(1234, 'a');
  EXPECT_EQ(GetFileLength(CString(std::u16string(file.begin(), file.end()))), 1234u);
  // A missing file gives zero, so the length alone cannot tell it from an empty one.
  EXPECT_EQ(GetFileLength(u"/nonexistent/file"), 0u);
}

// Under both of its names.
TEST(VersionText, CreateFolderPathMakesTheFoldersBeforeTheLastSeparator) {
  for (void (*create)(LPCTSTR) : {&CreateFolderPath, &CreateDirectoryPath}) {
    // Each function gets its own base folder, dirs1 or dirs2; with a shared one the second run
    // would pass on folders the first had made.
    const std::string base =
        apptest::tempFolder() + "/dirs" + std::to_string(create == &CreateFolderPath ? 1 : 2);
    // The closing slash is the last separator, so c counts as a folder too.
    const std::u16string withSlash = std::u16string(base.begin(), base.end()) + u"/a/b/c/";
    create(withSlash.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(base + "/a/b/c")) << base;
    // Both slash kinds separate folders. Here z follows the last separator and is taken as a file
    // name, so only x and y are made.
    const std::u16string noSlash = std::u16string(base.begin(), base.end()) + u"/x\\y/z";
    create(noSlash.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(base + "/x/y")) << base;
    EXPECT_FALSE(std::filesystem::exists(base + "/x/y/z")) << base;
  }
}

TEST(SingleInstance, HandOverBlockRoundTrip) {
  lumdex::app::HandOverBlock block;
  ASSERT_TRUE(lumdex::app::makeHandOverBlock(u"/tmp/图纸 1.dwg", block));
  std::int32_t kind = 0;
  // Reading the raw first four bytes pins the layout: kind must stay at offset 0, whatever else
  // changes in the struct.
  std::memcpy(&kind, &block, 4);
  EXPECT_EQ(kind, 1);
  EXPECT_STREQ(block.path, "/tmp/图纸 1.dwg");
  COPYDATASTRUCT data{1, sizeof(block), &block};
  CString path;
  ASSERT_TRUE(lumdex::app::readHandOverBlock(&data, path));
  EXPECT_EQ(path, CString(u"/tmp/图纸 1.dwg"));
}

TEST(SingleInstance, MalformedBlocksOpenNothing) {
  lumdex::app::HandOverBlock block;
  ASSERT_TRUE(lumdex::app::makeHandOverBlock(u"/tmp/a.dwg", block));
  CString path;
  COPYDATASTRUCT wrongData{2, sizeof(block), &block};
  EXPECT_FALSE(lumdex::app::readHandOverBlock(&wrongData, path));
  // The size given with the data is checked before the block is used: 100 bytes cannot hold it,
  // though the pointer itself is good.
  COPYDATASTRUCT shortBlock{1, 100, &block};
  EXPECT_FALSE(lumdex::app::readHandOverBlock(&shortBlock, path));
  COPYDATASTRUCT noData{1, sizeof(block), nullptr};
  EXPECT_FALSE(lumdex::app::readHandOverBlock(&noData, path));
  block.kind = 2;
  // This points at the block itself, not at a copy, so the later changes to kind and path are seen
  // through it.
  COPYDATASTRUCT kindTwo{1, sizeof(block), &block};
  EXPECT_FALSE(lumdex::app::readHandOverBlock(&kindTwo, path));
  // A path field without a zero is cut at 2048 bytes.
  block.kind = 1;
  std::memset(block.path, 'a', sizeof(block.path));
  ASSERT_TRUE(lumdex::app::readHandOverBlock(&kindTwo, path));
  EXPECT_EQ(path.GetLength(), 2048);
}

TEST(SingleInstance, LongPathsAreNotHandedOver) {
  lumdex::app::HandOverBlock block;
  // One slash and 2046 letters make 2047 bytes, and the closing zero fills the 2048-byte field
  // exactly. One letter more leaves no room for the zero and is refused.
  const std::u16string fits = u"/" + std::u16string(2046, u'a');
  EXPECT_TRUE(lumdex::app::makeHandOverBlock(fits.c_str(), block));
  const std::u16string tooLong = u"/" + std::u16string(2047, u'a');
  EXPECT_FALSE(lumdex::app::makeHandOverBlock(tooLong.c_str(), block));
  // Three bytes a character in UTF-8.
  const std::u16string wide = u"/" + std::u16string(700, u'图');
  // The limit counts bytes, not characters: 1 + 700 * 3 = 2101 bytes, from only 701 characters.
  EXPECT_FALSE(lumdex::app::makeHandOverBlock(wide.c_str(), block));
}

} // namespace

// The splash and the About box show bitmap 371 in their picture control (1001): the widget's
// picture is the art's, scaled to the control.
TEST(Dialogs, SplashAndAboutShowTheirPicture) {
  CLumdexApp& app = apptest::startedApp();
  const QImage art(QStringLiteral(":/app/art/splash371.png"));
  ASSERT_FALSE(art.isNull());
  CSplashDlg splash;
  ASSERT_TRUE(splash.Create(IDD_SPLASH, app.mainFrame()));
  CAboutDlg about;
  ASSERT_TRUE(about.Create(IDD_ABOUTBOX, app.mainFrame()));
  for (CDialog* dialog : {static_cast<CDialog*>(&splash), static_cast<CDialog*>(&about)}) {
    CWnd* picture = dialog->GetDlgItem(1001);
    ASSERT_NE(picture, nullptr);
    QWidget* widget = lumdex::widgets::widgetOf(picture->m_hWnd);
    ASSERT_NE(widget, nullptr);
    CRect rect;
    picture->GetClientRect(&rect);
    ASSERT_GT(rect.Width(), 100);
    // Scaling the grab back to the art's size lets both images be compared at the same
    // coordinates.
    const QImage shown = widget->grab().toImage().scaled(art.size());
    // Most of the shown picture has the art's colours.
    int same = 0, all = 0;
    for (int y = 0; y < art.height(); y += 7)
      for (int x = 0; x < art.width(); x += 7, ++all) {
        const QColor a = art.pixelColor(x, y), b = shown.pixelColor(x, y);
        // Scaling blurs edges, so a sample counts as equal while its three channel differences add
        // up to less than 60.
        same += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) <
                60;
      }
    // Integer form of "more than 80 percent": 81 of 100 passes with 810 > 800, 80 of 100 does not.
    EXPECT_GT(same * 10, all * 8) << same << " of " << all;
    dialog->DestroyWindow();
  }
}
