// The batch conversion window: its row texts, the list commands, the folder scan and the worker's
// runs with their pause, stop and overwrite question.
#include "app/browser/LumdexView.h"
#include "app/documents/ConvertView.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "fileio/dwg/tests/DwgDamageSupport.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/testsupport/TestThreadPool.h"

#include <LumdexTestPaths.h>
#include <QAbstractItemView>
#include <QColor>
#include <QImage>
#include <QPdfDocument>
#include <QRect>
#include <QString>
#include <QWidget>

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

// The limit follows the bounded count of the pool the program has loaded (the test pool's, or
// the program's own when the application loaded it first).
TEST(BatchConversion, WorkersSideBySideAreThePoolsBoundedCountAtMostFour) {
  const struct {
    OdInt32 bounded;
    int limit;
  } cases[] = {{1, 1}, {3, 3}, {4, 4}, {8, 4}, {0, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(CConvertView::WorkerLimitOfBoundedCount(c.bounded), c.limit) << c.bounded;
  const ThreadPoolModuleScope modules;
  OdTestStartedRuntime runtime;
  const TestThreadPoolCounts counts(16, 3);
  const OdRxModulePtr module =
      odrxGetDynamicLinker()->loadModule(OdString(kOdThreadPoolModuleName), true);
  const OdRxThreadPoolServicePtr pool = OdRxThreadPoolService::cast(module.get());
  ASSERT_FALSE(pool.isNull());
  EXPECT_EQ(CConvertView::DefaultWorkerLimit(),
            CConvertView::WorkerLimitOfBoundedCount(OdInt32(pool->boundedThreadCount())));
}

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
  EXPECT_EQ(odThreadsCounter().load(), 1 + view->m_nWorkers) << "raised before the workers run";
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
  // The file's name and the window's words for a release too new, without the engine's.
  EXPECT_EQ(
      cell(failed, CConvertView::kColError),
      "读取文件[example_2018.dwg]发生错误: 该图纸是 AutoCAD 2018 版本（AC1032）的文件，比本程序"
      "能读取的最新版本 AutoCAD 2013 更新，无法打开。请在原软件中另存为 AutoCAD 2013 或更早的"
      "版本后再打开。");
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

namespace {

// A corpus drawing copied with 16 bytes of example_2004.dwg's object map inverted: a plain read
// refuses it as damaged, a recover reads it whole.
void damagedCopy(const fs::path& copy) {
  std::ifstream in(kCorpus / "example_2004.dwg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t i = 0; i < 16; ++i)
    bytes[0x2C5B1 + i] = char(bytes[0x2C5B1 + i] ^ 0xFF);
  std::ofstream(copy, std::ios::binary) << bytes;
}

// What a written drawing holds, object by object: each handle with its class (files written twice
// differ in their time stamps).
std::vector<std::string> drawingObjects(CLumdexApp& app, const fs::path& path) {
  std::vector<std::string> objects;
  const OdDbDatabasePtr database = app.readDrawing(OdString(utf16(path).GetString()));
  if (database.isNull())
    return objects;
  const OdUInt64 seed = database->handseed();
  for (OdUInt64 handle = 1; handle < seed; ++handle) {
    const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle));
    const OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObjectOrNull();
    if (!object.isNull())
      objects.push_back(std::to_string(handle) + " " +
                        narrow(CString(object->getRxClass()->name().wideChars())));
  }
  return objects;
}

} // namespace

// The rows of refused sources say why in the window's words, with the file's name: a release too
// new, a damaged drawing the user declined to recover, a file that is no drawing, a target that
// cannot be written; the whole reason shows, a line a sentence, where the mouse rests on a row.
TEST_F(BatchConversionWindow, RefusedRowsSayWhyInTheWindowsWords) {
  const fs::path src = freshFolder("reasons");
  fs::copy_file(kCorpus / "example_2018.dwg", src / "example_2018.dwg");
  damagedCopy(src / "damaged_2004.dwg");
  std::ofstream(src / "not_a_drawing.dwg") << "not a drawing";
  fs::copy_file(kCorpus / "2000" / "Line.dwg", src / "Line.dwg");
  for (const char* name : {"example_2018.dwg", "damaged_2004.dwg", "not_a_drawing.dwg", "Line.dwg"})
    view->AddRow(utf16(src / name));
  // Line.dwg goes below a sub-folder of the target that is a file: it cannot be written.
  fs::create_directories(src / "sub");
  fs::rename(src / "Line.dwg", src / "sub" / "Line.dwg");
  list().SetItemText(rowOf("Line.dwg"), CConvertView::kColFolder, utf16(src / "sub") + u"/");
  view->m_strSourceRoot = utf16(src);
  const fs::path target = freshFolder("reasons-target");
  std::ofstream(target / "sub") << "a file";
  script.answer({utf16(target).GetString(), u"No"});
  view->OnStartConversion();
  runToEnd();
  const std::string questions = script.questions();
  // Asked once, by the damaged drawing: the file that is none is refused as such, unasked.
  const std::size_t asked = questions.find("已损坏，需要修复后才能转换。");
  EXPECT_NE(asked, std::string::npos) << questions;
  EXPECT_EQ(questions.find("已损坏，需要修复后才能转换。", asked + 1), std::string::npos)
      << questions;
  EXPECT_EQ(questions.find("图纸<not_a_drawing.dwg>"), std::string::npos) << questions;
  const struct {
    const char* name;
    const char* error;
  } rows[] = {
      {"example_2018.dwg",
       "读取文件[example_2018.dwg]发生错误: 该图纸是 AutoCAD 2018 版本（AC1032）"
       "的文件，比本程序能读取的最新版本 AutoCAD 2013 更新，无法打开。请在原软件"
       "中另存为 AutoCAD 2013 或更早的版本后再打开。"},
      {"damaged_2004.dwg",
       "读取文件[damaged_2004.dwg]发生错误: 图纸文件已损坏，损坏部位：对象索引表"
       "（AcDb:Handles）。图纸未打开。"},
      {"not_a_drawing.dwg",
       "读取文件[not_a_drawing.dwg]发生错误: 该文件不是 DWG/DXF 图纸文件，无法打开。"},
      {"Line.dwg", "写入文件[Line.dwg]发生错误: Can't open file: \"Line.dwg\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int index = rowOf(row.name);
    EXPECT_EQ(cell(index, CConvertView::kColState), "!!!失败!!!");
    const std::string error = cell(index, CConvertView::kColError);
    EXPECT_EQ(error.find(row.error), 0u) << error;
    EXPECT_EQ(error.find(narrow(utf16(src))), std::string::npos) << "no path";
    EXPECT_EQ(error.find(narrow(utf16(target))), std::string::npos) << "no path";
  }
  // The whole reason where the mouse rests on the row, from any of its cells.
  QWidget* widget = lumdex::widgets::widgetOf(view->m_hWnd);
  ASSERT_NE(widget, nullptr);
  auto* table = widget->findChild<QAbstractItemView*>();
  ASSERT_NE(table, nullptr);
  const int refused = rowOf("example_2018.dwg");
  for (int column : {int(CConvertView::kColName), int(CConvertView::kColState)})
    EXPECT_EQ(
        table->model()
            ->data(table->model()->index(refused, column), Qt::ToolTipRole)
            .toString()
            .toStdString(),
        "读取文件[example_2018.dwg]发生错误:\n该图纸是 AutoCAD 2018 版本（AC1032）的文件，比本"
        "程序能读取的最新版本 AutoCAD 2013 更新，无法打开。\n请在原软件中另存为 AutoCAD 2013 "
        "或更早的版本后再打开。");
  EXPECT_FALSE(
      table->model()->data(table->model()->index(rowOf("Line.dwg"), 0), Qt::ToolTipRole).isNull());
}

// The first damaged source of a run asks once for the whole run: yes recovers every damaged source
// (each row marked, with the recover's count) and converts it, no refuses them all with the damage.
TEST_F(BatchConversionWindow, DamagedSourcesAreRecoveredOnOneAnswerForTheRun) {
  const fs::path src = freshFolder("damaged");
  for (const char* name : {"a_2004.dwg", "b_2004.dwg", "c_2004.dwg"})
    damagedCopy(src / name);
  fs::copy_file(kCorpus / "2000" / "Line.dwg", src / "Line.dwg");
  for (const char* name : {"a_2004.dwg", "Line.dwg", "b_2004.dwg", "c_2004.dwg"})
    view->AddRow(utf16(src / name));
  const auto asked = [&] {
    const std::string questions = script.questions();
    std::size_t count = 0;
    for (std::size_t at = questions.find("需要修复后才能转换"); at != std::string::npos;
         at = questions.find("需要修复后才能转换", at + 1))
      ++count;
    return count;
  };
  const OdDbDatabasePtr original =
      app->readDrawing(OdString(utf16(kCorpus / "example_2004.dwg").GetString()));
  const fs::path target = freshFolder("damaged-target");
  script.answer({utf16(target).GetString(), u"Yes"});
  view->OnStartConversion();
  runToEnd();
  EXPECT_EQ(asked(), 1u) << script.questions();
  EXPECT_NE(script.questions().find("转换成功<4>个，转换失败<0>个"), std::string::npos);
  EXPECT_EQ(cell(rowOf("Line.dwg"), CConvertView::kColState), "成功");
  EXPECT_EQ(cell(rowOf("Line.dwg"), CConvertView::kColError), "");
  for (const char* name : {"a_2004.dwg", "b_2004.dwg", "c_2004.dwg"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cell(rowOf(name), CConvertView::kColState), "修复后成功");
    EXPECT_EQ(cell(rowOf(name), CConvertView::kColError).find("已修复：共发现 "), 0u)
        << cell(rowOf(name), CConvertView::kColError);
    const OdDbDatabasePtr back = app->readDrawing(OdString(utf16(target / name).GetString()));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->getModelSpaceId().isNull(), false);
  }

  script.answer({utf16(freshFolder("declined-target")).GetString(), u"No"});
  view->OnStartConversion();
  runToEnd();
  EXPECT_EQ(asked(), 1u) << "asked again for the new run only";
  EXPECT_NE(script.questions().find("转换成功<1>个，转换失败<3>个"), std::string::npos);
  for (const char* name : {"a_2004.dwg", "b_2004.dwg", "c_2004.dwg"}) {
    EXPECT_EQ(cell(rowOf(name), CConvertView::kColState), "!!!失败!!!");
    EXPECT_NE(cell(rowOf(name), CConvertView::kColError).find("图纸文件已损坏"), std::string::npos);
  }
}

// A recovered source that kept no entity is not written and its row fails with the reason (it
// was "修复后成功" with an all-black picture); a file that is no drawing is refused without the
// recover's question. The target folder's box opens in the folder the file browser shows.
TEST_F(BatchConversionWindow, ARecoverThatKeptNothingAndAFileThatIsNoDrawingFail) {
  const fs::path src = freshFolder("nothing");
  ASSERT_NO_FATAL_FAILURE(dwg_test::writeDamagedCopy(kCorpus / "2004" / "Line.dwg",
                                                     src / "nothing_2004.dwg",
                                                     dwg_test::damageEveryRecordPageOfLine2004));
  std::ofstream(src / "noise.dwg", std::ios::binary) << std::string(3000, '\x9C');
  for (const char* name : {"noise.dwg", "nothing_2004.dwg"})
    view->AddRow(utf16(src / name));
  const fs::path target = freshFolder("nothing-target");
  script.answer({utf16(target).GetString(), u"Yes"});
  view->OnStartConversion();
  runToEnd();
  const std::string asked = script.questions();
  CMDIChildWndEx* browser = app->mainFrame()->FindBrowserWindow();
  auto* files = browser ? dynamic_cast<CLumdexView*>(browser->GetActiveView()) : nullptr;
  ASSERT_NE(files, nullptr);
  ASSERT_FALSE(files->folder().IsEmpty());
  EXPECT_NE(asked.find("BrowseForFolder\t选择转换保存目录\t" + narrow(files->folder())),
            std::string::npos)
      << asked;
  EXPECT_EQ(asked.find("图纸<noise.dwg>已损坏"), std::string::npos) << asked;
  EXPECT_EQ(cell(rowOf("noise.dwg"), CConvertView::kColState), "!!!失败!!!");
  EXPECT_NE(cell(rowOf("noise.dwg"), CConvertView::kColError).find("不是 DWG/DXF 图纸文件"),
            std::string::npos)
      << cell(rowOf("noise.dwg"), CConvertView::kColError);
  EXPECT_EQ(cell(rowOf("nothing_2004.dwg"), CConvertView::kColState), "!!!失败!!!");
  EXPECT_NE(cell(rowOf("nothing_2004.dwg"), CConvertView::kColError)
                .find("修复后图纸中没有任何实体，未转换"),
            std::string::npos)
      << cell(rowOf("nothing_2004.dwg"), CConvertView::kColError);
  EXPECT_TRUE(fs::is_empty(target));
}

// A run converts a few files side by side, each with databases of its own: its rows and the files
// it writes are those of a run that converts one file at a time, in the list's order.
TEST_F(BatchConversionWindow, SideBySideGivesTheRowsAndFilesOfOneAtATime) {
  ConvertSettings saved(*app);
  const fs::path src = freshFolder("side");
  for (const char* name : {"2000/Line.dwg", "2000/Arc.dwg", "example_2018.dwg", "example_2000.dxf",
                           "example_2004.dwg", "2004/Ellipse.dwg", "sample_2000.dwg"})
    fs::copy_file(kCorpus / name, src / fs::path(name).filename());
  fs::copy_file(fs::path(LUMDEX_CORPUS_DIR) / "acadsharp" / "sample_AC1018.dwg",
                src / "sample_AC1018.dwg");
  damagedCopy(src / "damaged_2004.dwg");
  std::ofstream(src / "sheet.dwf") << "(DWF V06.00)";
  for (const char* copy : {"Line_b.dwg", "Line_c.dwg"})
    fs::copy_file(src / "Line.dwg", src / copy);
  // PDF files of fewer drawings, on A4: a page takes long under the sanitizers.
  app->m_nPdfCreateView = 1;
  app->m_nPdfPaperType = 4;
  const struct {
    int type;
    std::vector<const char*> names;
    std::size_t written;
  } kinds[] = {
      {0,
       {"Line.dwg", "Arc.dwg", "example_2018.dwg", "example_2000.dxf", "example_2004.dwg",
        "Ellipse.dwg", "sample_2000.dwg", "sample_AC1018.dwg", "damaged_2004.dwg", "sheet.dwf"},
       8},
      {3, {"Line.dwg", "Line_b.dwg", "example_2018.dwg", "Line_c.dwg"}, 3}};
  for (const auto& kind : kinds) {
    const int type = kind.type;
    SCOPED_TRACE(type);
    list().DeleteAllItems();
    for (const char* name : kind.names)
      view->AddRow(utf16(src / name));
    view->m_nConvertType = type;
    std::vector<std::vector<std::string>> rows[2];
    fs::path targets[2];
    for (int run = 0; run < 2; ++run) {
      view->m_nWorkerLimit = run == 0 ? 1 : 4;
      const auto started = std::chrono::steady_clock::now();
      targets[run] = freshFolder("side-" + std::to_string(type) + "-" + std::to_string(run));
      script.answer({utf16(targets[run]).GetString(), u"Yes"});
      view->OnStartConversion();
      EXPECT_EQ(view->m_nWorkers, run == 0 ? 1 : 4);
      EXPECT_EQ(odThreadsCounter().load(), 1 + view->m_nWorkers);
      runToEnd();
      std::printf(
          "%d worker(s): %.1f s\n", view->m_nWorkerLimit,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      for (int i = 0; i < list().GetItemCount(); ++i) {
        std::vector<std::string> cells;
        for (int column = 0; column < CConvertView::kColumnCount; ++column) {
          std::string text = cell(i, column);
          // The targets differ by their folder only.
          if (column == CConvertView::kColTarget && !text.empty())
            text = fs::path(text).filename().string();
          cells.push_back(text);
        }
        rows[run].push_back(cells);
      }
    }
    EXPECT_EQ(rows[0], rows[1]);
    std::size_t written = 0;
    for (const auto& entry : fs::directory_iterator(targets[0])) {
      const fs::path other = targets[1] / entry.path().filename();
      ASSERT_TRUE(fs::exists(other)) << other;
      ++written;
      if (type == 0) {
        const std::vector<std::string> objects = drawingObjects(*app, entry.path());
        EXPECT_GT(objects.size(), 50u) << other;
        EXPECT_EQ(objects, drawingObjects(*app, other)) << other;
        continue;
      }
      QPdfDocument one;
      QPdfDocument side;
      ASSERT_EQ(one.load(QString::fromStdString(entry.path().string())), QPdfDocument::Error::None);
      ASSERT_EQ(side.load(QString::fromStdString(other.string())), QPdfDocument::Error::None);
      ASSERT_EQ(one.pageCount(), side.pageCount()) << other;
      for (int page = 0; page < one.pageCount(); ++page)
        EXPECT_EQ(one.render(page, QSize(420, 297)), side.render(page, QSize(420, 297)))
            << other << " page " << page;
    }
    EXPECT_EQ(written, kind.written);
    EXPECT_EQ(
        std::size_t(std::distance(fs::directory_iterator(targets[1]), fs::directory_iterator())),
        kind.written);
  }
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

  // Paused at once, the two workers hold before their next files: at most the files in progress
  // end.
  view->m_nWorkerLimit = 2;
  script.answer({utf16(target).GetString()});
  view->OnStartConversion();
  view->OnPauseConversion();
  ASSERT_EQ(view->m_nWorkers, 2);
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
  EXPECT_LE(finishedRows(), 2);
  view->OnStartConversion();
  EXPECT_EQ(view->m_nState.load(), CConvertView::kRunning);
  runToEnd();
  EXPECT_EQ(finishedRows(), 4);

  // Stop: the workers end after the files in progress, without the summary.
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
  EXPECT_LE(started, 2);
  // What was written is whole.
  for (const auto& entry : fs::recursive_directory_iterator(target))
    EXPECT_FALSE(app->readDrawing(OdString(utf16(entry.path()).GetString())).isNull());
}

} // namespace

// Pictures in each format the window offers, at the chosen size on the chosen background with the
// drawing zoomed to its extents; PDF files with a page of the chosen paper for each layout that
// draws something; DWF rows fail with the reason. A drawing that cannot be read fails with the read
// error.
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

  // Line.dwg's two sheets draw nothing: every layout prints only model space, and the row says
  // which were left out.
  const OdDbDatabasePtr drawing = app->readDrawing(OdString(utf16(src / "Line.dwg").GetString()));
  ASSERT_EQ(OdDbDictionary::cast(drawing->getLayoutDictionaryId().openObjectOrThrow(OdDb::kForRead))
                ->numEntries(),
            3u);
  const struct {
    int paper, direction, allLayouts, pages;
    double width, height;
    const char* note;
  } pdfs[] = {{4, 1, 1, 1, 210, 297, "未输出 2 个没有内容的布局：Layout1、Layout2"},
              {3, 0, 0, 1, 420, 297, ""}};
  for (const auto& pdf : pdfs) {
    SCOPED_TRACE(pdf.paper);
    app->m_nPdfPaperType = pdf.paper;
    app->m_nPdfPaperDirect = pdf.direction;
    app->m_nPdfCreateView = pdf.allLayouts;
    const int line = run(3, fs::exists(target / "Line.pdf"));
    EXPECT_EQ(cell(line, CConvertView::kColState), "成功") << cell(line, CConvertView::kColError);
    EXPECT_EQ(cell(line, CConvertView::kColError), pdf.note);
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
