// The file browser: the list's scan, tiles, texts, sort, keys and file commands, the address
// tool bar and the folder tree's road to the list.

#include "app/browser/FolderTree.h"
#include "app/browser/LumdexDoc.h"
#include "app/browser/LumdexView.h"
#include "app/browser/ShellFileOperation.h"
#include "app/resources/Resource.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "platform/mfc/controls/AfxCmn.h"
#include "platform/user/WinClipboard.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <LumdexTestPaths.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QString>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The path's narrow bytes are read as UTF-8, so a name beyond ASCII survives only where the
// platform's narrow paths are UTF-8. The separators stay as they are in the path, which is why
// results are compared with "/" and not with a backslash.
CString utf16(const fs::path& path) {
  return CString(QString::fromStdString(path.string()).toStdU16String());
}

// 65001 is the UTF-8 code page, so the result can be compared with the plain literals of this
// source, Chinese names included.
std::string narrow(const CString& text) {
  return text.toNarrow(65001);
}

// Whatever an earlier run left under this name is deleted first, so a listing holds just what the
// test itself writes. Two folders in use at the same time need different names, since asking for a
// name again empties the folder.
fs::path freshFolder(const std::string& name) {
  const fs::path folder = fs::path(apptest::tempFolder()) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

const fs::path kCorpus = fs::path(LUMDEX_CORPUS_DIR) / "libredwg";

// Gives each test the browser's view and frame inside the started application. The usual road of a
// test is to fill a fresh folder, choose it in the tree, read the list back by name and then call
// the view's command handlers directly. The pointers are borrowed and nothing is torn down, so
// application settings such as the thumbnail size outlive a test, and a test that changes one has
// to put it back.
class Browser : public ::testing::Test {
protected:
  void SetUp() override {
    app = &apptest::startedApp();
    frame = app->mainFrame();
    ASSERT_NE(frame, nullptr);
    // The command runs before the template is asked for its first document; the assertion below
    // stops the test if the template still has none.
    app->OnFileNew();
    POSITION position = app->m_pBrowserTemplate->GetFirstDocPosition();
    ASSERT_NE(position, nullptr);
    CDocument* doc = app->m_pBrowserTemplate->GetNextDoc(position);
    POSITION viewPosition = doc->GetFirstViewPosition();
    // The cast gives null when the document's first view is of another class, so the assertion
    // reports that instead of a later crash.
    view = dynamic_cast<CLumdexView*>(doc->GetNextView(viewPosition));
    ASSERT_NE(view, nullptr);
    seeFrame = dynamic_cast<CSeeFrame*>(view->GetParentFrame());
    ASSERT_NE(seeFrame, nullptr);
  }
  // Answers have to be queued before the command that asks, because the question comes up while
  // the command's handler is still running.
  void answer(std::vector<std::u16string> lines) { script.answer(std::move(lines)); }
  std::string questions() const { return script.questions(); }
  // Shows the folder through the folder tree, as a click on it does.
  void choose(const fs::path& folder) {
    seeFrame->SelectTreeFolder(utf16(folder));
    // A fatal assertion leaves only this helper, not the calling test. A tree that did not arrive
    // is reported here, and the test then goes on with whatever the list shows.
    ASSERT_EQ(seeFrame->GetTreeFolder(), utf16(folder));
  }
  // Column 0 of the rows, top to bottom, so a comparison with this also checks the sort order.
  // nameSet serves the checks in which the order does not matter.
  std::vector<std::string> names() {
    std::vector<std::string> result;
    for (int i = 0; i < view->m_wndList.GetItemCount(); ++i)
      result.push_back(narrow(view->m_wndList.GetItemText(i, 0)));
    return result;
  }
  std::set<std::string> nameSet() {
    const std::vector<std::string> list = names();
    return {list.begin(), list.end()};
  }
  // Gives the row of the first exact match, letter case included, or -1 when the name is not
  // listed. Rows change with each sort or scan, so the number should be used at once and not kept.
  int indexOf(const std::string& name) {
    const std::vector<std::string> list = names();
    const auto found = std::find(list.begin(), list.end(), name);
    return found == list.end() ? -1 : int(found - list.begin());
  }
  // Reads the picture number from the item and then takes that picture from the view's image list.
  // A name that is not listed gives a null image, whose size fails the size checks of the tests.
  QImage tileOf(const std::string& name) {
    const int index = indexOf(name);
    if (index < 0)
      return QImage();
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    view->m_wndList.GetItem(&item);
    return lumdex::mfc::imageListImage(view->m_images, item.iImage);
  }
  // The names have to be in the list, as indexOf's -1 would be passed on as a row number.
  void selectOnly(std::initializer_list<std::string> selected) {
    // State 0 with the mask LVIS_SELECTED clears the selection bit alone and leaves the focus and
    // other state bits of the row untouched.
    for (int i = 0; i < view->m_wndList.GetItemCount(); ++i)
      view->m_wndList.SetItemState(i, 0, LVIS_SELECTED);
    for (const std::string& name : selected)
      view->m_wndList.SetItemState(indexOf(name), LVIS_SELECTED, LVIS_SELECTED);
  }
  CString outputText() {
    CString text;
    frame->m_wndOutput.m_wndOutput.GetWindowText(text);
    return text;
  }
  CLumdexApp* app = nullptr;
  CMainFrame* frame = nullptr;
  CLumdexView* view = nullptr;
  CSeeFrame* seeFrame = nullptr;
  apptest::ScriptedAnswers script;
};

// Dark pixels (all channels below 100) in the rectangle.
int darkPixels(const QImage& image, QRect area) {
  int count = 0;
  // QRect's bottom and right are the last row and column inside the rectangle, hence the <=.
  // QRect(40, 50, 108, 20) covers x 40 to 147 and y 50 to 69.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      count += qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
    }
  return count;
}

// Pixels that differ from the colour in the rectangle.
int otherPixels(const QImage& image, QRect area, QRgb colour) {
  // Both colours lose their top byte before they are compared, so a difference in alpha alone does
  // not count.
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += (image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF);
  return count;
}

TEST(BrowserList, TextsOfTheDetailsView) {
  // Exactly 1048576 bytes is still shown in K; the M form starts above it, as 1049600 bytes
  // (1025K) gives 1.0M. There is no larger unit: 5 GB reads 5120.0M. A file below half a K shows
  // 0K, the same as an empty one.
  struct Size {
    OdUInt64 bytes;
    const char16_t* text;
  } sizes[] = {
      {1048576, u"1024K"}, {1049600, u"1.0M"}, {500, u"0K"}, {0, u"0K"}, {5ull << 30, u"5120.0M"}};
  for (const Size& s : sizes)
    EXPECT_EQ(FormatFileSize(s.bytes), CString(s.text)) << s.bytes;
  SYSTEMTIME time{};
  time.wYear = 2012;
  time.wMonth = 3;
  time.wDay = 5;
  time.wHour = 9;
  time.wMinute = 7;
  // The month comes first and two spaces part the date from the time; month, day, hour and minute
  // are padded to two digits.
  EXPECT_EQ(FormatFileDate(time), CString(u"03/05/2012  09:07"));

  // The ending is matched without regard to letter case and as a whole, so dwfx is not taken for
  // dwf. Drawings give 0, pictures 1, PDF 2 and DWF 3; -1 means that the ending is not known,
  // which is also the answer for jpeg and for no ending.
  struct Type {
    const char16_t* type;
    int kind;
  } types[] = {{u"dwg", 0}, {u"DXF", 0}, {u"Dwf", 3},   {u"TIFF", 1},  {u"psd", 1},
               {u"gif", 1}, {u"PDF", 2}, {u"jpeg", -1}, {u"dwfx", -1}, {u"", -1}};
  for (const Type& t : types)
    EXPECT_EQ(FileTypeSwitch(t.type), t.kind) << narrow(t.type);

  // These are the sizes of the picture area. A tile is 6 wider and 20 higher: 182 x 100 sits in
  // 188 x 120, and 73 x 40 in 79 x 60.
  const int expected[5][2] = {{73, 40}, {110, 60}, {146, 80}, {182, 100}, {275, 150}};
  for (int type = 0; type < 5; ++type) {
    int w = 0, h = 0;
    ASSERT_TRUE(ThumbnailSizeOf(type, w, h));
    EXPECT_EQ(w, expected[type][0]);
    EXPECT_EQ(h, expected[type][1]);
  }
  int w = 0, h = 0;
  // The types run from 0 to 4; the numbers just outside on both sides are refused.
  EXPECT_FALSE(ThumbnailSizeOf(5, w, h));
  EXPECT_FALSE(ThumbnailSizeOf(-1, w, h));
}

TEST_F(Browser, ScanListsTheSwitchedOnTypesWithTheirTiles) {
  const fs::path folder = freshFolder("browse.scan");
  fs::copy_file(kCorpus / "2000/Line.dwg", folder / "Line.dwg");
  fs::copy_file(kCorpus / "2000/PolyLine2D.dwg", folder / "PolyLine2D.dwg");
  fs::copy_file(kCorpus / "2000/PolyLine2D.dxf", folder / "PolyLine2D.dxf");
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(qRgb(255, 0, 0));
  // Pictures are read by their contents.
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "a.TIFF").string()), "PNG"));
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "b.tiff").string()), "PNG"));
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "c.jpeg").string()), "JPEG"));
  // The scan has to leave out this hidden file, the file named only "dwg" without a dot, the
  // folder with a drawing's ending and c.jpeg above. Of the ten entries six remain.
  std::ofstream(folder / ".hidden.dwg") << "x";
  std::ofstream(folder / "dwg") << "x";
  fs::create_directories(folder / "x.dwg");
  // The listing goes by the ending and not by the contents, so this file is listed too and gets a
  // text tile.
  std::ofstream(folder / "empty.pdf") << "not a pdf";

  // Emptied before the scan, so the summary found below can only come from this scan.
  frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
  choose(folder);
  EXPECT_EQ(view->folder(), utf16(folder));
  // The first listing is by name, letter case ignored; paths are joined with "/".
  EXPECT_EQ(names(), (std::vector<std::string>{"a.TIFF", "b.tiff", "empty.pdf", "Line.dwg",
                                               "PolyLine2D.dwg", "PolyLine2D.dxf"}));
  EXPECT_EQ(view->PathOf(indexOf("Line.dwg")), utf16(folder / "Line.dwg"));
  // The type column shows the ending as the file name spells it, without changing the letter case.
  EXPECT_EQ(narrow(view->m_wndList.GetItemText(indexOf("a.TIFF"), 2)), "TIFF");
  EXPECT_EQ(narrow(view->m_wndList.GetItemText(indexOf("b.tiff"), 2)), "tiff");
  EXPECT_EQ(narrow(view->m_wndList.GetItemText(indexOf("a.TIFF"), 3)), "0K");
  EXPECT_NE(outputText().Find(u"共搜索到<6>个图纸文件."), -1);
  EXPECT_EQ(view->m_nSelected, 0);

  // Tiles of the default size 182 x 100 in 188 x 120.
  ASSERT_EQ(app->m_nThumbnailType, 3);
  const QImage line = tileOf("Line.dwg");
  ASSERT_EQ(line.size(), QSize(188, 120));
  // Pixel (1, 1) lies inside the frame but outside the picture area, which starts at (3, 10), so
  // it gives the background colour. More than 100 pixels of another colour mean that the drawing's
  // preview was painted.
  EXPECT_GT(otherPixels(line, QRect(3, 10, 182, 100), line.pixel(1, 1)), 100);
  for (const char* text : {"PolyLine2D.dwg", "PolyLine2D.dxf", "empty.pdf"}) {
    const QImage tile = tileOf(text);
    // A tile without a preview carries dark text in its middle band, y 50 to 69, while the strip
    // at the top, y 2 to 31, has to stay free of dark pixels.
    EXPECT_GT(darkPixels(tile, QRect(40, 50, 108, 20)), 20) << text;
    EXPECT_EQ(darkPixels(tile, QRect(2, 2, 184, 30)), 0) << text;
  }
  // A picture keeps its size (never enlarged), centred; the rest of the tile stays black.
  const QImage tiff = tileOf("a.TIFF");
  EXPECT_EQ(qRed(tiff.pixel(94, 60)), 255);
  // The 20 x 10 picture starts at x (188 - 20) / 2 = 84 and y (120 - 10) / 2 = 55. So (84, 55) is
  // its first red pixel and column 83 is already outside.
  EXPECT_EQ(qRed(tiff.pixel(84, 55)), 255);
  EXPECT_EQ(tiff.pixel(83, 60) & 0xFFFFFF, 0u);
  EXPECT_EQ(tiff.pixel(10, 10) & 0xFFFFFF, 0u);

  // Turning the drawings off lists the pictures and the PDF; the last switch on is refused.
  view->OnShowFileType(ID_SHOW_DWG);
  EXPECT_EQ(nameSet(), (std::set<std::string>{"a.TIFF", "b.tiff", "empty.pdf"}));
  // The switch is written to the profile at once, not only when the program ends.
  EXPECT_EQ(app->GetProfileInt(u"Options", u"ListShowDwg", -1), 0);
  view->OnShowFileType(ID_SHOW_IMAGES);
  view->OnShowFileType(ID_SHOW_DWF);
  // Pictures and DWF go off without a question, because PDF is still on at this point.
  EXPECT_EQ(questions(), "");
  view->OnShowFileType(ID_SHOW_PDF);
  EXPECT_NE(questions().find("请至少选择显示一种类型文件！"), std::string::npos);
  // The refusal shows a message and leaves the last switch as it was, so at least one type stays
  // listed.
  EXPECT_EQ(view->m_bShowPdf, 1);
  // The same command toggles each switch back on. That brings back all six files and leaves the
  // stored settings as the next test expects them.
  for (UINT id : {ID_SHOW_DWG, ID_SHOW_IMAGES, ID_SHOW_DWF})
    view->OnShowFileType(id);
  EXPECT_EQ(names().size(), 6u);

  // A folder that cannot be listed gives an empty list and no summary.
  frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
  // Called on the view itself, since choose asserts that the tree reaches the folder and this one
  // does not exist.
  view->BrowseFolder(utf16(folder / "missing"));
  EXPECT_EQ(view->m_wndList.GetItemCount(), 0);
  EXPECT_EQ(outputText(), CString());
}

TEST_F(Browser, DwfFilesShowThePictureTheirPackageCarries) {
  const fs::path folder = freshFolder("browse.dwf");
  fs::copy_file(fs::path(LUMDEX_CORPUS_DIR) / "ezdxf/examples/entities/underlay.dwf",
                folder / "underlay.dwf");
  std::ofstream(folder / "broken.dwf") << "not a package";
  choose(folder);
  ASSERT_EQ(names(), (std::vector<std::string>{"broken.dwf", "underlay.dwf"}));
  const QImage text = tileOf("broken.dwf");
  const QImage picture = tileOf("underlay.dwf");
  ASSERT_EQ(picture.size(), QSize(188, 120));
  // A file that is no package keeps the text tile.
  EXPECT_GT(darkPixels(text, QRect(40, 50, 108, 20)), 20);
  // The package's 219 x 170 picture, scaled into the tile: another picture than the text tile's,
  // with the red strokes of the sheet's drawing.
  int differing = 0, red = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y);
      differing += (p & 0xFFFFFF) != (text.pixel(x, y) & 0xFFFFFF);
      // Counts a pixel only when red exceeds both green and blue by more than 40, so black, white
      // and grey are left out: (200, 120, 120) counts, (120, 120, 120) does not.
      red += qRed(p) - qGreen(p) > 40 && qRed(p) - qBlue(p) > 40;
    }
  EXPECT_GT(differing, 200);
  EXPECT_GT(red, 20);
  // This is the band in which the text tile has more than 20 dark pixels, so a low count here
  // means that no text was put over the picture.
  EXPECT_LT(darkPixels(picture, QRect(40, 50, 108, 20)), 20);
}

TEST_F(Browser, DetailsSortNavigationAndKeys) {
  const fs::path folder = freshFolder("browse.sort");
  // The sizes 3000, 10 and 50000 give the files a clear order by size: A.dwg, b.dwg, c.dxf.
  std::ofstream(folder / "b.dwg") << std::string(3000, 'x');
  std::ofstream(folder / "A.dwg") << std::string(10, 'x');
  std::ofstream(folder / "c.dxf") << std::string(50000, 'x');
  choose(folder);
  ASSERT_EQ(view->m_wndList.GetItemCount(), 3);

  view->OnViewDetails();
  // The view mode shares the style word with other flags, so it is masked out before the
  // comparison.
  EXPECT_EQ(view->m_wndList.GetStyle() & LVS_TYPEMASK, LVS_REPORT);
  LVCOLUMN column{};
  char16_t title[32];
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  // GetColumn writes each heading into this one buffer, so the title has to be compared before the
  // next column is read.
  column.pszText = title;
  column.cchTextMax = 32;
  const std::pair<const char16_t*, int> columns[] = {
      {u"名称", 250}, {u"修改日期", 120}, {u"类型", 100}, {u"大小", 100}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(view->m_wndList.GetColumn(i, &column));
    EXPECT_EQ(CString(title), CString(columns[i].first));
    EXPECT_EQ(column.cx, columns[i].second);
  }
  view->m_wndList.Sort(3, TRUE);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.dwg", "b.dwg", "c.dxf"}));
  view->m_wndList.Sort(3, FALSE);
  EXPECT_EQ(names().front(), "c.dxf");
  view->m_wndList.Sort(0, TRUE);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.dwg", "b.dwg", "c.dxf"}));
  view->m_wndList.Sort(2, FALSE);
  // Only the first row is checked: the two dwg files are equal in this column, and their order
  // among themselves is left open.
  EXPECT_EQ(names().front(), "c.dxf");
  // The file steps below follow the order of the rows, so the list is put back to ascending names
  // first.
  view->m_wndList.Sort(0, TRUE);
  view->OnViewIcons();

  const CString base = utf16(folder) + u"/";
  // Each call moves the view's position and returns the path there. The ends do not wrap: the file
  // before A.dwg is A.dwg again, the file after c.dxf is c.dxf, and one step back from there is
  // b.dwg.
  EXPECT_EQ(view->GetFirstFile(), base + u"A.dwg");
  EXPECT_EQ(view->GetPrevFile(), base + u"A.dwg");
  EXPECT_EQ(view->GetLastFile(), base + u"c.dxf");
  EXPECT_EQ(view->GetNextFile(), base + u"c.dxf");
  EXPECT_EQ(view->GetPrevFile(), base + u"b.dwg");

  // Hands the handler the notification a list control sends for a key, so the test depends neither
  // on the keyboard focus nor on the event queue.
  auto press = [&](WORD key) {
    NMLVKEYDOWN down{};
    down.hdr.code = UINT(LVN_KEYDOWN);
    down.wVKey = key;
    LRESULT result = 0;
    view->OnListKeyDown(&down.hdr, &result);
  };
  view->m_nSelected = 0;
  press(VK_LEFT);
  EXPECT_EQ(view->m_nSelected, 0);
  press(VK_RIGHT);
  press(VK_RIGHT);
  press(VK_RIGHT);
  // Three presses from row 0 in a list of three go 1, 2, 2: the last one stays on the last row.
  // m_nBrowse follows the selection, so stepping through files would go on from here.
  EXPECT_EQ(view->m_nSelected, 2);
  EXPECT_EQ(view->m_nBrowse, 2);
  press(VK_LEFT);
  EXPECT_EQ(view->m_nSelected, 1);
}

TEST_F(Browser, MainFrameStepsThroughTheListedFiles) {
  const fs::path folder = freshFolder("browse.steps");
  for (const char* name : {"a.dwg", "b.dwg"})
    fs::copy_file(kCorpus / "example_2000.dwg", folder / name);
  choose(folder);
  // Collects the paths of the open drawings. Backslashes become "/" so that they match the text of
  // an fs::path. GetNextDoc moves the position on and leaves it null after the last document,
  // which ends the loop.
  auto openPaths = [&] {
    std::set<std::string> paths;
    for (POSITION p = app->m_pDrawingTemplate->GetFirstDocPosition(); p;) {
      CString path = app->m_pDrawingTemplate->GetNextDoc(p)->GetPathName();
      path.Replace(u'\\', u'/');
      paths.insert(narrow(path));
    }
    return paths;
  };
  // The listing's order is the file system's; by name a.dwg comes first.
  view->m_wndList.Sort(0, TRUE);
  ASSERT_NE(app->OpenFileByType(utf16(folder / "a.dwg")), nullptr);
  // b.dwg must not be open yet, or its presence after the step would prove nothing.
  EXPECT_EQ(openPaths().count((folder / "b.dwg").string()), 0u);
  const std::size_t open = openPaths().size();
  // The first file is open already: it is only activated.
  frame->OnNavigateFile(ID_FILE_FIRST);
  EXPECT_EQ(openPaths().size(), open);
  frame->OnNavigateFile(ID_FILE_NEXT);
  // The step opens the file in row 1 and moves m_nBrowse there. Another step forward stays at 1,
  // the last of the two rows, and the step back returns to 0.
  EXPECT_EQ(openPaths().count((folder / "b.dwg").string()), 1u);
  EXPECT_EQ(view->m_nBrowse, 1);
  frame->OnNavigateFile(ID_FILE_NEXT);
  EXPECT_EQ(view->m_nBrowse, 1);
  frame->OnNavigateFile(ID_FILE_PREV);
  EXPECT_EQ(view->m_nBrowse, 0);
  // The windows opened here close again.
  std::vector<CDocument*> opened;
  // The documents are gathered first and closed afterwards, because closing one takes it out of
  // the list that the position walks through. The folder name in the path picks this test's own
  // documents, so others stay open.
  for (POSITION p = app->m_pDrawingTemplate->GetFirstDocPosition(); p;)
    if (CDocument* doc = app->m_pDrawingTemplate->GetNextDoc(p);
        narrow(doc->GetPathName()).find("browse.steps") != std::string::npos)
      opened.push_back(doc);
  for (CDocument* doc : opened)
    doc->OnCloseDocument();
}

TEST_F(Browser, FoldersAskedDuringAScanAreShownAfterIt) {
  const fs::path first = freshFolder("browse.first"), second = freshFolder("browse.second");
  std::ofstream(first / "one.dwg") << "x";
  std::ofstream(second / "two.dwg") << "x";
  view->BrowseFolder(utf16(first));
  ASSERT_EQ(names(), std::vector<std::string>{"one.dwg"});
  // While a scan runs a folder is only recorded; the running one ends first.
  view->m_bBusy = true;
  // The flag was set by hand to stand for a running scan. The call returns with the folder and the
  // rows unchanged and leaves the second folder recorded.
  view->BrowseFolder(utf16(second));
  EXPECT_EQ(view->folder(), utf16(first));
  EXPECT_EQ(names(), std::vector<std::string>{"one.dwg"});
  view->m_bBusy = false;
  view->BrowseFolder(utf16(first));
  // The call named the first folder, yet the view ends on the second: the recorded request is
  // served after the one just asked for.
  EXPECT_EQ(view->folder(), utf16(second));
  EXPECT_EQ(names(), std::vector<std::string>{"two.dwg"});
}

TEST_F(Browser, ThumbnailSizeCommandsRebuildTheTiles) {
  const fs::path folder = freshFolder("browse.sizes");
  std::ofstream(folder / "x.dxf") << "x";
  choose(folder);
  // The command number less 32793 gives the size type of the two commands used here: 32793 is type
  // 0 and 32796 is type 3.
  view->OnThumbnailSize(32793);
  EXPECT_EQ(app->m_nThumbnailType, 0);
  EXPECT_EQ(view->m_nTileWidth, 79);
  EXPECT_EQ(view->m_nTileHeight, 60);
  // The tiles have their new size without another choice of the folder, so the command itself
  // rebuilds them.
  EXPECT_EQ(tileOf("x.dxf").size(), QSize(79, 60));
  EXPECT_EQ(app->GetProfileInt(u"Options", u"ThumbnailType", -1), 0);
  // Back to type 3, which the scan test asserts before it looks at fixed pixel positions.
  view->OnThumbnailSize(32796);
  EXPECT_EQ(tileOf("x.dxf").size(), QSize(188, 120));
  EXPECT_EQ(app->m_nThumbnailType, 3);
}

TEST_F(Browser, CutCopyPasteAndDeleteGoThroughTheShell) {
  const fs::path from = freshFolder("browse.from"), to = freshFolder("browse.to"),
                 later = freshFolder("browse.later");
  // Each file holds its own name as its text, so a copy or a truncated original can be told by
  // reading it.
  for (const char* name : {"a.DWG", "b.dxf", "c.dwg"})
    std::ofstream(from / name) << name;
  std::ofstream(from / "c.pdf") << "pdf";
  choose(from);
  // A list of a.DWG, b.dxf and c.pdf pastes only the drawings.
  CStringArray list;
  for (const char* name : {"a.DWG", "b.dxf", "c.pdf"})
    list.Add(utf16(from / name));
  ASSERT_TRUE(CopyFilesToClipboard(TRUE, list));
  choose(to);
  EXPECT_EQ(names().size(), 0u);
  // The paste filters by type and then re-reads the list itself: a.DWG and b.dxf arrive, while
  // c.pdf stays behind although it is on the clipboard.
  view->OnEditPaste();
  EXPECT_EQ(nameSet(), (std::set<std::string>{"a.DWG", "b.dxf"}));
  EXPECT_FALSE(fs::exists(to / "c.pdf"));
  EXPECT_TRUE(fs::exists(from / "a.DWG"));

  // Pasting copies into their own folder never truncates them: the copy takes a free name.
  choose(from);
  // The clipboard still holds the list from above, so source and destination are now the same
  // folder.
  view->OnEditPaste();
  EXPECT_EQ(nameSet(), (std::set<std::string>{"a.DWG", "b.dxf", "c.dwg", "c.pdf", "a - 副本.DWG",
                                              "b - 副本.dxf"}));
  std::ifstream kept(from / "a.DWG");
  // The original has to hold its full text after the paste; an empty string would mean that it was
  // opened for writing while it was also the source.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "a.DWG");
  for (const char* copy : {"a - 副本.DWG", "b - 副本.dxf"})
    fs::remove(from / fs::u8path(copy));

  // Ctrl+X in the browser, then a paste elsewhere, moves the files.
  choose(from);
  selectOnly({"a.DWG", "c.dwg"});
  // Takes the rows selected at this moment, so the selection has to be made before the cut and
  // before another folder replaces the list.
  view->OnEditCut();
  choose(later);
  view->OnEditPaste();
  EXPECT_EQ(nameSet(), (std::set<std::string>{"a.DWG", "c.dwg"}));
  EXPECT_FALSE(fs::exists(from / "a.DWG"));
  EXPECT_FALSE(fs::exists(from / "c.dwg"));

  // A copy made by another program as a plain file list pastes as a copy.
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString((from / "b.dxf").string()))});
  // The clipboard takes ownership of the data, so it is not deleted here. It holds only file
  // addresses and no "Preferred DropEffect"; without that mark the paste must leave the source in
  // place.
  QApplication::clipboard()->setMimeData(data);
  choose(later);
  view->OnEditPaste();
  EXPECT_TRUE(fs::exists(later / "b.dxf"));
  EXPECT_TRUE(fs::exists(from / "b.dxf"));

  // Del with the confirmation answered Yes moves the files to the trash and re-reads the list.
  const fs::path data_home = freshFolder("browse.data");
  // The desktop trash lies in the folder "Trash" below XDG_DATA_HOME. The variable points into the
  // test's own folder while the delete runs, so the user's trash is not touched and the files can
  // be found below.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_home.string()));
  choose(later);
  selectOnly({"a.DWG", "c.dwg"});
  answer({u"Yes"});
  view->OnEditDelete();
  qunsetenv("XDG_DATA_HOME");
  // b.dxf was pasted earlier and not selected, so it has to survive the delete.
  EXPECT_EQ(nameSet(), (std::set<std::string>{"b.dxf"}));
  EXPECT_TRUE(fs::exists(data_home / "Trash/files/a.DWG"));
  EXPECT_TRUE(fs::exists(data_home / "Trash/files/c.dwg"));
}

TEST_F(Browser, FrameAddressToolBar) {
  EXPECT_EQ(seeFrame->m_wndAddressBar.GetDlgCtrlID(), int(ID_ADDRESS_TOOLBAR));
  CString name;
  seeFrame->m_wndAddressBar.GetWindowText(name);
  EXPECT_EQ(name, CString(u"AddressToolBar"));
  // The 0 is the separator between the three address items and the four type switches; it counts
  // as an item, which makes eight.
  const UINT order[] = {ID_ADDRESS_LABEL, ID_ADDRESS_COMBO, ID_ADDRESS_GO,  0,
                        ID_SHOW_DWG,      ID_SHOW_DWF,      ID_SHOW_IMAGES, ID_SHOW_PDF};
  ASSERT_EQ(seeFrame->m_wndAddressBar.GetCount(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(seeFrame->m_wndAddressBar.GetItemID(i), order[i]) << i;
  auto* label = dynamic_cast<CToolbarLabel*>(seeFrame->m_wndAddressBar.GetButton(0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->m_strText, CString(u"目录路径："));
  CMFCToolBarComboBoxButton* combo = CSeeFrame::FindAddressCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetWidth(), 600);
  // The lowest two bits hold the kind of combo box. CBS_DROPDOWN is the kind with an edit field,
  // which typing an address needs.
  EXPECT_EQ(combo->GetComboStyle() & 0x3, DWORD(CBS_DROPDOWN));

  // The address list: typing a folder that is the prefix of an entry adds nothing.
  const fs::path root = freshFolder("browse.address");
  for (const char* sub : {"Drawings/Old", "One", "Two", "Three", "Four"}) {
    fs::create_directories(root / sub);
    std::ofstream(root / sub / "x.dwg") << "x";
  }
  std::ofstream(root / "Drawings/y.dwg") << "x";
  // The list may hold folders from earlier use; it is emptied so that the counts and positions
  // below are fixed.
  combo->RemoveAllItems();
  for (const char* sub : {"One", "Two", "Drawings/Old", "Three"})
    combo->AddItem(utf16(root / sub));
  combo->SetText(utf16(root / "Drawings"));
  seeFrame->OnAddressEnter();
  // ".../Drawings" is the beginning of the entry ".../Drawings/Old", so the count stays at 4. The
  // folder is shown all the same.
  EXPECT_EQ(combo->GetCount(), 4);
  EXPECT_EQ(view->folder(), utf16(root / "Drawings"));
  // A new folder goes to the top (typed and entered with Return); a missing one is refused.
  auto* box = dynamic_cast<QComboBox*>(lumdex::widgets::widgetOf(combo->GetComboBox()->m_hWnd));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->lineEdit(), nullptr);
  box->lineEdit()->setText(QString::fromStdString((root / "Four").string()));
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  // The Return key takes effect through the event queue, so events are processed until the folder
  // changes, at most 20 rounds. If it never changes, the checks below fail instead of the test
  // hanging.
  for (int i = 0; i < 20 && view->folder() != utf16(root / "Four"); ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(combo->GetCount(), 5);
  EXPECT_EQ(CString(combo->GetItem(0)), utf16(root / "Four"));
  EXPECT_EQ(view->folder(), utf16(root / "Four"));
  combo->SetText(utf16(root / "nowhere"));
  seeFrame->OnAddressEnter();
  EXPECT_NE(questions().find("目录地址不存在！"), std::string::npos);
  // The refused folder leaves the list alone, so it still holds Four, One, Two, Drawings/Old and
  // Three.
  EXPECT_EQ(combo->GetCount(), 5);
  // Choosing entry 3 moves it to the top, the others keep their order.
  combo->SelectItem(3, FALSE);
  // Entry 3, counted from 0, is Drawings/Old. It moves to the front, and Four, One and Two each go
  // down one place.
  seeFrame->OnAddressSelEndOk();
  std::vector<CString> entries;
  for (int i = 0; i < combo->GetCount(); ++i)
    entries.push_back(combo->GetItem(i));
  EXPECT_EQ(entries, (std::vector<CString>{utf16(root / "Drawings/Old"), utf16(root / "Four"),
                                           utf16(root / "One"), utf16(root / "Two"),
                                           utf16(root / "Three")}));
  EXPECT_EQ(view->folder(), utf16(root / "Drawings/Old"));

  // Saving writes the count and the entries; stale entries of a longer list stay.
  app->WriteProfileString(u"Folders", u"RecentPath7", u"stale");
  seeFrame->SaveRecentPaths();
  EXPECT_EQ(app->GetProfileInt(u"Folders", u"PathCount", -1), 5);
  EXPECT_EQ(app->GetProfileString(u"Folders", u"RecentPath0", u""), utf16(root / "Drawings/Old"));
  // Five entries end at RecentPath4, so a value under a higher number is left over, and PathCount
  // tells how many are valid.
  EXPECT_EQ(app->GetProfileString(u"Folders", u"RecentPath7", u""), CString(u"stale"));

  EXPECT_TRUE(CSeeFrame::FolderExists(utf16(root)));
  EXPECT_FALSE(CSeeFrame::FolderExists(utf16(root / "nowhere")));
  // An empty folder still lists "." and "..".
  fs::create_directories(root / "empty");
  EXPECT_TRUE(CSeeFrame::FolderExists(utf16(root / "empty")));

  // The browser window cannot be closed, nor saved.
  struct Probe : CCmdUI {
    void Enable(BOOL on) override { enabled = on; }
    // Starts as TRUE, so the FALSE checked below can only have been set by the update handler.
    BOOL enabled = TRUE;
  } probe;
  seeFrame->OnUpdateUnavailable(&probe);
  EXPECT_FALSE(probe.enabled);
  EXPECT_EQ(frame->FindBrowserWindow(), seeFrame);
}

TEST_F(Browser, FolderTreeShowsEachChosenFolder) {
  const fs::path root = freshFolder("browse.tree");
  for (const char* sub : {"a", "b", "c"}) {
    fs::create_directories(root / sub);
    std::ofstream(root / sub / (std::string(sub) + ".dwg")) << "x";
  }
  // The first folder comes again at the end, so going back to a folder shown before is covered as
  // well.
  for (const char* sub : {"a", "b", "c", "a"}) {
    choose(root / sub);
    EXPECT_EQ(view->folder(), utf16(root / sub));
    EXPECT_EQ(names(), std::vector<std::string>{std::string(sub) + ".dwg"});
    EXPECT_EQ(seeFrame->GetTreeFolder(), utf16(root / sub));
    EXPECT_EQ(CString(CSeeFrame::FindAddressCombo()->GetText()), utf16(root / sub));
  }

  // Shell command 27 re-reads the selected folder's children, 18 its parent's.
  CFloderTree& tree = frame->m_wndLocalRes.m_wndTree;
  choose(root);
  const HTREEITEM item = tree.GetSelectedItem();
  tree.Expand(item, TVE_EXPAND);
  // Walks one level only, from the first child along its siblings until there is none; folders
  // further down are not looked at.
  auto children = [&](HTREEITEM parent) {
    std::set<std::string> result;
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
      result.insert(narrow(tree.GetItemText(child)));
    return result;
  };
  EXPECT_EQ(children(item), (std::set<std::string>{"a", "b", "c"}));
  fs::create_directories(root / "d");
  frame->m_wndLocalRes.SendMessage(AFX_WM_ON_AFTER_SHELL_COMMAND, 27, 0);
  // The selected item is asked for again instead of using the handle from before, since re-reading
  // the folder may replace its items.
  EXPECT_EQ(children(tree.GetSelectedItem()), (std::set<std::string>{"a", "b", "c", "d"}));
  fs::create_directories(root / "e");
  frame->m_wndLocalRes.SendMessage(AFX_WM_ON_AFTER_SHELL_COMMAND, 5, 0);
  // Folder e is on the disk, but command 5 is not one that re-reads, so the tree still shows four
  // children.
  EXPECT_EQ(children(tree.GetSelectedItem()), (std::set<std::string>{"a", "b", "c", "d"}));
  choose(root / "a");
  // With "a" selected, its parent is the root folder. That is the one re-read, and e appears
  // there.
  frame->m_wndLocalRes.SendMessage(AFX_WM_ON_AFTER_SHELL_COMMAND, 18, 0);
  choose(root);
  EXPECT_EQ(children(tree.GetSelectedItem()), (std::set<std::string>{"a", "b", "c", "d", "e"}));
}

} // namespace
