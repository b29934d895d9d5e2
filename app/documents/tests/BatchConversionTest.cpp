// The batch conversion window: its row texts, the list commands, the folder scan and the worker's
// runs with their pause, stop and overwrite question.
#include "app/documents/ConvertView.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/tests/AppTestSupport.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "runtime/system/OdMutex.h"

#include <LumdexTestPaths.h>
#include <QColor>
#include <QImage>
#include <QPdfDocument>
#include <QRect>
#include <QString>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace apptest {
bool readPixels(const std::string& path, std::string& type, unsigned& width, unsigned& height,
                std::vector<unsigned>& pixels);
} // namespace apptest

namespace {

namespace fs = std::filesystem;

CString utf16(const fs::path& path) {
  return CString(QString::fromStdString(path.string()).toStdU16String());
}

std::string narrow(const CString& text) {
  return text.toNarrow(65001);
}

fs::path freshFolder(const std::string& name) {
  const fs::path folder = fs::path(apptest::tempFolder()) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

const fs::path kCorpus = fs::path(LUMDEX_CORPUS_DIR) / "libredwg";

struct RecordedState : CCmdUI {
  int enabled = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
};

TEST(BatchConversion, RowTexts) {
  const struct {
    std::uint64_t length;
    const char* text;
  } sizes[] = {{0, "0Byte"},          {1024, "1024Byte"}, {1025, "1.0KB"},
               {1048576, "1024.0KB"}, {1048577, "1.00M"}, {3 * 1048576 + 524288, "3.50M"}};
  for (const auto& row : sizes)
    EXPECT_EQ(narrow(CConvertView::SizeText(row.length)), row.text) << row.length;

  // The filter is a substring test of the lower-cased extension.
  const struct {
    const char16_t* name;
    bool accepted;
  } names[] = {{u"A.DWG", true},          {u"b.dxf", true},       {u"c.dwf", true},
               {u"d.dw", true},           {u"e.txt", false},      {u"f.dwgx", false},
               {u"/x.dwg/readme", false}, {u"/x/h.tar.Dxf", true}};
  for (const auto& row : names)
    EXPECT_EQ(CConvertView::IsDrawingFile(row.name) != FALSE, row.accepted)
        << narrow(CString(row.name));

  const struct {
    const char16_t* name;
    int type, imageType;
    const char* target;
  } targets[] = {
      {u"a.b.dwg", 0, 0, "a.b.dwg"}, {u"a.dwg", 1, 0, "a.bmp"}, {u"a.dwg", 1, 1, "a.jpg"},
      {u"a.dwg", 1, 2, "a.png"},     {u"a.dwg", 1, 3, "a.tif"}, {u"a.dwg", 1, 4, "a"},
      {u"a.dwg", 2, 0, "a.dwf"},     {u"a.dwg", 3, 0, "a.pdf"}, {u"noext", 2, 0, "noext.dwf"},
      {u"p.DXF", 0, 0, "p.dwg"},     {u"p.dxf", 3, 0, "p.pdf"}, {u"p.dwf", 0, 0, "p.dwf"}};
  for (const auto& row : targets)
    EXPECT_EQ(narrow(CConvertView::TargetName(row.name, row.type, row.imageType)), row.target)
        << narrow(CString(row.name)) << " " << row.type << " " << row.imageType;

  const struct {
    const char16_t* folder;
    const char16_t* root;
    const char* relative;
  } folders[] = {{u"/A/B/C/", u"/A", "B/C/"}, {u"/A/B/C/", u"/A/", "B/C/"},
                 {u"/A/", u"/A", ""},         {u"/Z/Y/X/", u"/A", ""},
                 {u"/AB/C/", u"/A", ""},      {u"/x/y/", u"/", "x/y/"}};
  for (const auto& row : folders)
    EXPECT_EQ(narrow(CConvertView::RelativeFolder(row.folder, row.root)), row.relative)
        << narrow(CString(row.folder)) << " below " << narrow(CString(row.root));
}

class BatchConversionWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app = &apptest::startedApp();
    savedCadVer = app->m_nCADVer;
    app->m_nCADVer = 3;
    ASSERT_TRUE(app->StartConversion(0));
    POSITION position = app->m_pConvertTemplate->GetFirstDocPosition();
    CDocument* doc = nullptr;
    while (position)
      doc = app->m_pConvertTemplate->GetNextDoc(position);
    ASSERT_NE(doc, nullptr);
    document = doc;
    POSITION viewPosition = doc->GetFirstViewPosition();
    view = dynamic_cast<CConvertView*>(doc->GetNextView(viewPosition));
    ASSERT_NE(view, nullptr);
    // Drawings another test left selected in the browser came in as rows.
    view->GetListCtrl().DeleteAllItems();
  }
  void TearDown() override {
    if (document)
      document->OnCloseDocument();
    if (app)
      app->m_nCADVer = savedCadVer;
    EXPECT_EQ(odThreadsCounter().load(), 1);
  }
  CListCtrl& list() { return view->GetListCtrl(); }
  std::string cell(int row, int column) { return narrow(list().GetItemText(row, column)); }
  int rowOf(const std::string& name) {
    for (int i = 0; i < list().GetItemCount(); ++i)
      if (cell(i, CConvertView::kColName) == name)
        return i;
    return -1;
  }
  int enabled(UINT command) {
    RecordedState state;
    state.m_nID = command;
    state.DoUpdate(view, FALSE);
    return state.enabled;
  }
  // Serves the worker's sends and the window's messages until the worker is gone.
  void runToEnd() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (view->HasWorker() && std::chrono::steady_clock::now() < limit) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(view->HasWorker());
  }
  void addFolder(const fs::path& folder) {
    script.answer({utf16(folder).GetString()});
    view->OnAddFolder();
  }
  CLumdexApp* app = nullptr;
  int savedCadVer = 0;
  CDocument* document = nullptr;
  CConvertView* view = nullptr;
  apptest::ScriptedAnswers script;
};

TEST_F(BatchConversionWindow, ListCommandsAndFolderScan) {
  EXPECT_EQ(narrow(document->GetTitle()), "批量转换[ 版本转换 ]");
  // An empty list: start, remove and clear are disabled; adding is not.
  EXPECT_EQ(enabled(ID_CONVERT_START), 0);
  EXPECT_EQ(enabled(ID_CONVERT_REMOVE), 0);
  EXPECT_EQ(enabled(ID_CONVERT_CLEAR), 0);
  EXPECT_EQ(enabled(ID_CONVERT_ADD_FILES), 1);

  const fs::path root = freshFolder("scan");
  fs::create_directories(root / "B" / "C");
  for (const char* name : {"A.DWG", "b.dxf", "c.dwf", "d.dw", "e.txt", "B/C/f.dwg"})
    std::ofstream(root / name) << std::string(2000, 'x');
  // A link back to the scanned folder: the scan enters each folder once.
  fs::create_directory_symlink(root, root / "B" / "loop");
  addFolder(root);
  EXPECT_EQ(list().GetItemCount(), 5);
  const int a = rowOf("A.DWG");
  ASSERT_GE(a, 0);
  EXPECT_EQ(cell(a, CConvertView::kColSize), "2.0KB");
  EXPECT_EQ(cell(a, CConvertView::kColFolder), narrow(utf16(root)) + "/");
  EXPECT_EQ(cell(a, CConvertView::kColPath), narrow(utf16(root / "A.DWG")));
  EXPECT_EQ(rowOf("e.txt"), -1);
  EXPECT_GE(rowOf("f.dwg"), 0);
  EXPECT_NE(script.questions().find("BrowseForFolder"), std::string::npos);

  // Adding the same folder or file again adds nothing.
  addFolder(root);
  EXPECT_EQ(list().GetItemCount(), 5);
  script.answer({u"OK\t" + std::u16string(utf16(root / "A.DWG").GetString()) + u"\t" +
                 std::u16string(utf16(root / "e.txt").GetString())});
  view->OnAddFiles();
  EXPECT_EQ(list().GetItemCount(), 6) << "add-files does not test the extension";

  // Remove with nothing selected asks for a selection; with one selected removes it.
  script.answer({});
  view->OnRemoveFiles();
  EXPECT_NE(script.questions().find("请首先选中文件再执行移除操作"), std::string::npos);
  EXPECT_EQ(list().GetItemCount(), 6);
  list().SetItemState(rowOf("e.txt"), LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(enabled(ID_CONVERT_OPEN_SOURCE), 1);
  view->OnRemoveFiles();
  EXPECT_EQ(rowOf("e.txt"), -1);

  // Clear asks first: No keeps the rows, Yes clears them.
  script.answer({u"No"});
  view->OnClearList();
  EXPECT_EQ(list().GetItemCount(), 5);
  script.answer({u"Yes"});
  view->OnClearList();
  EXPECT_EQ(list().GetItemCount(), 0);
}

TEST_F(BatchConversionWindow, RunsConvertSkipAndFailRowByRow) {
  const fs::path src = freshFolder("src");
  fs::create_directories(src / "a" / "sub");
  fs::copy_file(kCorpus / "2000" / "Line.dwg", src / "a" / "Line.dwg");
  fs::copy_file(kCorpus / "2000" / "Arc.dwg", src / "a" / "sub" / "Arc.DWG");
  fs::copy_file(kCorpus / "example_2018.dwg", src / "a" / "example_2018.dwg");
  fs::copy_file(kCorpus / "example_2000.dxf", src / "a" / "example_2000.dxf");
  std::ofstream(src / "a" / "sheet.dwf") << "(DWF V06.00)";
  addFolder(src);
  ASSERT_EQ(list().GetItemCount(), 5);
  const fs::path target = freshFolder("target");

  script.answer({utf16(target).GetString()});
  view->OnStartConversion();
  EXPECT_EQ(odThreadsCounter().load(), 2) << "raised before the worker runs";
  EXPECT_EQ(enabled(ID_CONVERT_ADD_FILES), 0);
  runToEnd();
  EXPECT_EQ(view->m_nState.load(), CConvertView::kIdle);
  EXPECT_EQ(odThreadsCounter().load(), 1);
  const std::string questions = script.questions();
  EXPECT_NE(questions.find("文件转换完成！其中转换成功<3>个，转换失败<1>个！"), std::string::npos)
      << questions;

  const int line = rowOf("Line.dwg");
  EXPECT_EQ(cell(line, CConvertView::kColState), "成功");
  EXPECT_EQ(cell(line, CConvertView::kColTarget), narrow(utf16(target / "a" / "Line.dwg")));
  const int arc = rowOf("Arc.DWG");
  EXPECT_EQ(cell(arc, CConvertView::kColState), "成功");
  const int failed = rowOf("example_2018.dwg");
  EXPECT_EQ(cell(failed, CConvertView::kColState), "!!!失败!!!");
  EXPECT_EQ(cell(failed, CConvertView::kColError)
                .find("读取文件[" + narrow(utf16(src)) + "/a/example_2018.dwg]发生错误: "),
            0u)
      << cell(failed, CConvertView::kColError);
  // A DXF drawing becomes a DWG file; a DWF package is skipped with the reason.
  const int dxf = rowOf("example_2000.dxf");
  EXPECT_EQ(cell(dxf, CConvertView::kColState), "成功");
  EXPECT_EQ(cell(dxf, CConvertView::kColTarget), narrow(utf16(target / "a" / "example_2000.dwg")));
  const int dwf = rowOf("sheet.dwf");
  EXPECT_EQ(cell(dwf, CConvertView::kColState), "跳过");
  EXPECT_EQ(cell(dwf, CConvertView::kColError), "未转换：批量转换只转换 DWG 和 DXF 图纸");
  EXPECT_EQ(cell(dwf, CConvertView::kColTarget), "") << "a skipped source gets no target";

  // The targets keep their sub-folders and read back in the chosen release.
  for (const fs::path& converted : {target / "a" / "Line.dwg", target / "a" / "sub" / "Arc.DWG",
                                    target / "a" / "example_2000.dwg"}) {
    OdDbDatabasePtr back = app->readDrawing(OdString(utf16(converted).GetString()));
    ASSERT_FALSE(back.isNull()) << converted;
    EXPECT_EQ(back->originalFileVersion(), OdDb::DwgVersion(29)) << converted;
  }
  EXPECT_FALSE(fs::exists(target / "a" / "example_2000.dxf"));

  // A second run into the same folder asks once; No skips every existing target.
  script.answer({utf16(target).GetString(), u"No"});
  view->OnStartConversion();
  runToEnd();
  const std::string again = script.questions();
  std::size_t asked = 0;
  for (std::size_t at = again.find("目标目录下已经存在"); at != std::string::npos;
       at = again.find("目标目录下已经存在", at + 1))
    ++asked;
  EXPECT_EQ(asked, 1u) << again;
  EXPECT_EQ(cell(line, CConvertView::kColState), "跳过");
  EXPECT_EQ(cell(line, CConvertView::kColError), "目标文件已经存在跳过转换");
  EXPECT_EQ(cell(arc, CConvertView::kColState), "跳过");
  EXPECT_NE(again.find("转换成功<0>个，转换失败<1>个！"), std::string::npos) << again;
  EXPECT_EQ(view->m_bOverwriteAsked.load(), 0) << "the answer lives for one run";
}

TEST_F(BatchConversionWindow, PauseHoldsAndStopEndsBetweenFiles) {
  const fs::path src = freshFolder("copies");
  std::vector<CString> paths;
  for (int i = 0; i < 4; ++i) {
    const fs::path copy = src / ("Line" + std::to_string(i) + ".dwg");
    fs::copy_file(kCorpus / "2000" / "Line.dwg", copy);
    paths.push_back(utf16(copy));
  }
  for (const CString& path : paths)
    view->AddRow(path);
  const fs::path target = freshFolder("copies-target");
  auto finishedRows = [&] {
    int count = 0;
    for (int i = 0; i < list().GetItemCount(); ++i)
      count += cell(i, CConvertView::kColState) == "成功";
    return count;
  };

  // Paused at once, the worker holds before its next file: at most the file in progress ends.
  script.answer({utf16(target).GetString()});
  view->OnStartConversion();
  view->OnPauseConversion();
  EXPECT_EQ(view->m_nState.load(), CConvertView::kPaused);
  EXPECT_EQ(enabled(ID_CONVERT_START), 1);
  EXPECT_EQ(enabled(ID_CONVERT_PAUSE), 0);
  for (int i = 0; i < 40; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(view->HasWorker());
  EXPECT_LE(finishedRows(), 1);
  view->OnStartConversion();
  EXPECT_EQ(view->m_nState.load(), CConvertView::kRunning);
  runToEnd();
  EXPECT_EQ(finishedRows(), 4);

  // Stop: the worker ends after the file in progress, without the summary.
  fs::remove_all(target);
  fs::create_directories(target);
  script.answer({utf16(target).GetString(), u"Yes"});
  view->OnStartConversion();
  view->OnStopConversion();
  EXPECT_FALSE(view->HasWorker());
  EXPECT_EQ(view->m_nState.load(), CConvertView::kIdle);
  EXPECT_EQ(odThreadsCounter().load(), 1);
  EXPECT_EQ(script.questions().find("文件转换完成"), std::string::npos);
  int started = 0;
  for (int i = 0; i < list().GetItemCount(); ++i)
    started += !cell(i, CConvertView::kColState).empty();
  EXPECT_LE(started, 1);
  // What was written is whole.
  for (const auto& entry : fs::recursive_directory_iterator(target))
    EXPECT_FALSE(app->readDrawing(OdString(utf16(entry.path()).GetString())).isNull());
}

} // namespace

namespace {

// The conversion settings of the application, put back at the end.
struct ConvertSettings {
  explicit ConvertSettings(CLumdexApp& app)
      : app(app), imageType(app.m_nImageType), width(app.m_nImageWidth), height(app.m_nImageHeight),
        background(app.m_crImageBg), paper(app.m_nPdfPaperType), direction(app.m_nPdfPaperDirect),
        layouts(app.m_nPdfCreateView) {}
  ~ConvertSettings() {
    app.m_nImageType = imageType;
    app.m_nImageWidth = width;
    app.m_nImageHeight = height;
    app.m_crImageBg = background;
    app.m_nPdfPaperType = paper;
    app.m_nPdfPaperDirect = direction;
    app.m_nPdfCreateView = layouts;
  }
  CLumdexApp& app;
  int imageType, width, height;
  COLORREF background;
  int paper, direction, layouts;
};

} // namespace

// Pictures in each format the window offers, at the chosen size on the chosen background with the
// drawing zoomed to its extents; PDF files with a page of the chosen paper for each layout; DWF
// rows fail with the reason. A drawing that cannot be read fails with the read error.
TEST_F(BatchConversionWindow, PicturesAndPdfFilesAreWrittenDwfIsRefused) {
  ConvertSettings saved(*app);
  const fs::path src = freshFolder("kinds");
  fs::copy_file(kCorpus / "2000" / "Line.dwg", src / "Line.dwg");
  fs::copy_file(kCorpus / "example_2018.dwg", src / "example_2018.dwg");
  view->AddRow(utf16(src / "Line.dwg"));
  view->AddRow(utf16(src / "example_2018.dwg"));
  const fs::path target = freshFolder("kinds-target");
  // With `overwrite` an existing target is asked about and overwritten.
  auto run = [&](int type, bool overwrite = false) {
    view->m_nConvertType = type;
    script.answer({utf16(target).GetString()});
    if (overwrite)
      script.answer({utf16(target).GetString(), u"Yes"});
    view->OnStartConversion();
    runToEnd();
    const int refused = rowOf("example_2018.dwg");
    EXPECT_EQ(cell(refused, CConvertView::kColState), "!!!失败!!!");
    if (type != 2)
      EXPECT_EQ(cell(refused, CConvertView::kColError).find("读取文件["), 0u)
          << cell(refused, CConvertView::kColError);
    return rowOf("Line.dwg");
  };

  app->m_nImageWidth = 320;
  app->m_nImageHeight = 200;
  const struct {
    int type;
    const char* file;
    const char* format;
    COLORREF background;
  } pictures[] = {{0, "Line.bmp", "BMP", RGB(255, 255, 255)},
                  {1, "Line.jpg", "JPEG", RGB(0, 0, 0)},
                  {2, "Line.png", "PNG", RGB(0, 0, 128)},
                  {3, "Line.tif", "TIFF", RGB(255, 255, 255)}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.file);
    app->m_nImageType = picture.type;
    app->m_crImageBg = picture.background;
    const int line = run(1);
    EXPECT_EQ(cell(line, CConvertView::kColState), "成功") << cell(line, CConvertView::kColError);
    EXPECT_EQ(cell(line, CConvertView::kColTarget), narrow(utf16(target / picture.file)));
    std::string format;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned> pixels;
    ASSERT_TRUE(
        apptest::readPixels((target / picture.file).string(), format, width, height, pixels));
    EXPECT_EQ(format, picture.format);
    ASSERT_EQ(width, 320u);
    ASSERT_EQ(height, 200u);
    // The background at the corners; the line's ink reaching across most of the picture.
    const QColor background(GetRValue(picture.background), GetGValue(picture.background),
                            GetBValue(picture.background));
    auto isBackground = [&](unsigned rgb) {
      const QColor colour(QRgb(rgb | 0xFF000000u));
      return std::abs(colour.red() - background.red()) +
                 std::abs(colour.green() - background.green()) +
                 std::abs(colour.blue() - background.blue()) <
             48;
    };
    EXPECT_TRUE(isBackground(pixels.front()));
    EXPECT_TRUE(isBackground(pixels.back()));
    QRect ink;
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x)
        if (!isBackground(pixels[y * width + x]))
          ink |= QRect(int(x), int(y), 1, 1);
    EXPECT_GT(std::max(ink.width() / 320.0, ink.height() / 200.0), 0.9) << "zoomed to extents";
  }

  const OdDbDatabasePtr drawing = app->readDrawing(OdString(utf16(src / "Line.dwg").GetString()));
  const int layouts =
      int(OdDbDictionary::cast(drawing->getLayoutDictionaryId().openObjectOrThrow(OdDb::kForRead))
              ->numEntries());
  const struct {
    int paper, direction, allLayouts, pages;
    double width, height;
  } pdfs[] = {{4, 1, 1, layouts, 210, 297}, {3, 0, 0, 1, 420, 297}};
  for (const auto& pdf : pdfs) {
    SCOPED_TRACE(pdf.paper);
    app->m_nPdfPaperType = pdf.paper;
    app->m_nPdfPaperDirect = pdf.direction;
    app->m_nPdfCreateView = pdf.allLayouts;
    const int line = run(3, fs::exists(target / "Line.pdf"));
    EXPECT_EQ(cell(line, CConvertView::kColState), "成功") << cell(line, CConvertView::kColError);
    QPdfDocument document;
    ASSERT_EQ(document.load(QString::fromStdString((target / "Line.pdf").string())),
              QPdfDocument::Error::None);
    EXPECT_EQ(document.pageCount(), pdf.pages);
    for (int i = 0; i < document.pageCount(); ++i) {
      EXPECT_NEAR(document.pagePointSize(i).width(), pdf.width / 25.4 * 72, 1.0);
      EXPECT_NEAR(document.pagePointSize(i).height(), pdf.height / 25.4 * 72, 1.0);
    }
    // Model space, the first page, holds the line (transparent paper where nothing is drawn).
    const QImage page = document.render(0, document.pagePointSize(0).toSize());
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        ink += qAlpha(page.pixel(x, y)) > 128 && qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(ink, 100);
  }

  const int line = run(2);
  EXPECT_EQ(cell(line, CConvertView::kColState), "!!!失败!!!");
  EXPECT_EQ(cell(line, CConvertView::kColError), "不支持转换为DWF：本程序不能写出DWF文件");
  EXPECT_FALSE(fs::exists(target / "Line.dwf"));
}
