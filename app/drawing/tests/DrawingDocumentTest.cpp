// The drawing document: reading with the release line, failures, the DWF refusal, the font
// repair, save-as choices, writing and the background command.

#include "app/drawing/DwgDoc.h"
#include "app/resources/Resource.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/objects/OdAveModule.h"
#include "fileio/dwg/tests/DwgDamageSupport.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "modules/dwfimport/OdDwfImport.h"
#include "platform/win32/module/WinModulePath.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/EdCommandStack.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdRxVariant.h"

#include <LumdexTestPaths.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

CString utf16(const std::string& text) {
  return CString(QString::fromStdString(text).toStdU16String());
}

CString corpus(const char* name) {
  return utf16((fs::path(LUMDEX_CORPUS_DIR) / "libredwg" / name).string());
}

class DrawingDocument : public ::testing::Test {
protected:
  void SetUp() override {
    app = &apptest::startedApp();
    frame = app->mainFrame();
    ASSERT_NE(frame, nullptr);
    frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
    folder = fs::path(apptest::tempFolder()) / "drawings.d";
    fs::create_directories(folder);
  }
  void answer(std::vector<std::u16string> lines) { script.answer(std::move(lines)); }
  std::string questions() const { return script.questions(); }
  CString outputText() {
    CString text;
    frame->m_wndOutput.m_wndOutput.GetWindowText(text);
    text.Remove(u'\r');
    return text;
  }
  CLumdexApp* app = nullptr;
  CMainFrame* frame = nullptr;
  fs::path folder;
  apptest::ScriptedAnswers script;
};

TEST_F(DrawingDocument, ReleaseTextsAndKinds) {
  struct Case {
    int version;
    const char16_t* text;
  } releases[] = {
      // Every release the program reads, by the name its users know.
      {0, u"当前打开的图纸是<AutoCAD R1.2/R1.4/R2.0>版本文件"},
      {10, u"当前打开的图纸是<AutoCAD R2.6>版本文件"},
      {11, u"当前打开的图纸是<AutoCAD R9>版本文件"},
      {13, u"当前打开的图纸是<AutoCAD R10>版本文件"},
      {16, u"当前打开的图纸是<AutoCAD R11/R12>版本文件"},
      {19, u"当前打开的图纸是<AutoCAD R13>版本文件"},
      {21, u"当前打开的图纸是<AutoCAD R14>版本文件"},
      {22, u"当前打开的图纸是<AutoCAD 2000>版本文件"},
      {23, u"当前打开的图纸是<AutoCAD 2000>版本文件"},
      {24, u"当前打开的图纸是<AutoCAD 2004>版本文件"},
      {25, u"当前打开的图纸是<AutoCAD 2004>版本文件"},
      {26, u"当前打开的图纸是<AutoCAD 2007>版本文件"},
      {27, u"当前打开的图纸是<AutoCAD 2007>版本文件"},
      {28, u"当前打开的图纸是<AutoCAD 2010>版本文件"},
      {29, u"当前打开的图纸是<AutoCAD 2010>版本文件"},
      {30, u"当前打开的图纸是<AutoCAD 2013>版本文件"},
      {31, u"当前打开的图纸是<AutoCAD 2013>版本文件"},
      {1, u""},
      {32766, u""},
  };
  for (const Case& c : releases)
    EXPECT_EQ(CDwgDoc::ReleaseText(c.version), CString(c.text)) << c.version;

  for (const char16_t* dwf : {u"a.dwf", u"A.DWFX", u"x/y.Dwf", u".dwf"})
    EXPECT_TRUE(CDwgDoc::IsDwfPath(dwf)) << CString(dwf).toNarrow(65001);
  for (const char16_t* other : {u"a.dwg", u"dwf", u"a.dwfz", u"a.dxf"})
    EXPECT_FALSE(CDwgDoc::IsDwfPath(other)) << CString(other).toNarrow(65001);

  EXPECT_EQ(CDwgDoc::PathWithoutExtension(u"/tmp/a.b/plan.dwg"), CString(u"/tmp/a.b/plan"));
  EXPECT_EQ(CDwgDoc::PathWithoutExtension(u"/tmp/a.b/plan"), CString(u"/tmp/a.b/plan"));
  EXPECT_EQ(CDwgDoc::PathWithoutExtension(u"C:\\a.b\\plan"), CString(u"C:\\a.b\\plan"));
}

TEST_F(DrawingDocument, LoadWritesTheReleaseLine) {
  struct Case {
    const char* file;
    const char16_t* line;
  } cases[] = {
      {"example_r14.dwg", u"当前打开的图纸是<AutoCAD R14>版本文件"},
      {"example_2000.dwg", u"当前打开的图纸是<AutoCAD 2000>版本文件"},
      {"example_2004.dwg", u"当前打开的图纸是<AutoCAD 2004>版本文件"},
      {"example_2013.dwg", u"当前打开的图纸是<AutoCAD 2013>版本文件"},
  };
  for (const Case& c : cases) {
    frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
    CDwgDoc doc;
    ASSERT_TRUE(doc.LoadDrawing(corpus(c.file))) << c.file;
    EXPECT_NE(doc.database(), nullptr);
    EXPECT_EQ(outputText(), CString(c.line) + u"\n") << c.file;
  }
  EXPECT_EQ(questions(), "");
}

TEST_F(DrawingDocument, FailedLoadsTellTheUserAndHoldNoDatabase) {
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(corpus("example_2000.dwg")));
  // A file that is no drawing at all (text, random bytes, nothing) is told at once: no recover is
  // offered and no parser's words follow.
  std::ofstream(folder / "junk.dwg") << "this is no drawing";
  std::string noise(5000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i)
    noise[i] = char((i * 2654435761u) >> 13);
  std::ofstream(folder / "noise.dwg", std::ios::binary) << noise;
  std::ofstream(folder / "empty.dwg");
  for (const char* name : {"junk.dwg", "noise.dwg", "empty.dwg"}) {
    answer({});
    EXPECT_FALSE(doc.LoadDrawing(utf16((folder / name).string()))) << name;
    EXPECT_EQ(doc.database(), nullptr);
    EXPECT_EQ(questions(), "MessageBox\tPlenvo Plus\t该文件不是 DWG/DXF 图纸文件，无法打开。\n")
        << name;
  }
  // A file that is not there: it is not found, nothing to recover; through the framework's open
  // (a file named on the command line) alike.
  const CString missing = utf16((folder / "missing.dwg").string());
  for (const bool framework : {false, true}) {
    answer({});
    EXPECT_FALSE(framework ? doc.OnOpenDocument(missing) : doc.LoadDrawing(missing));
    EXPECT_NE(questions().find("找不到图纸文件<" + missing.toNarrow(65001) + ">"),
              std::string::npos)
        << questions();
    EXPECT_EQ(questions().find("修复"), std::string::npos) << questions();
    EXPECT_EQ(questions().find("打开文档失败"), std::string::npos) << questions();
  }
  // A release newer than the reader's is named as such, never as damage; the engine's text
  // follows.
  for (const char* newer : {"example_2018.dwg", "sample_2018.dxf"}) {
    answer({});
    EXPECT_FALSE(doc.LoadDrawing(corpus(newer)));
    const std::string refused = questions();
    EXPECT_NE(refused.find("该图纸是 AutoCAD 2018 版本（AC1032）的文件，比本程序能读取的最新版本 "
                           "AutoCAD 2013 更新，无法打开。"),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("\\nInvalid file version: AC1032"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("损坏"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("修复"), std::string::npos) << refused;
  }
  // With no database the background command is disabled and does nothing.
  doc.OnBackgroundColour();
  struct Probe : CCmdUI {
    void Enable(BOOL on) override { enabled = on; }
    BOOL enabled = TRUE;
  } probe;
  doc.OnUpdateNeedsDatabase(&probe);
  EXPECT_FALSE(probe.enabled);

  // DWF packages, by their ending in any case, go to the import module; a package of a header
  // alone fails with the import's own message, which says why in Chinese, and no window.
  answer({});
  std::ofstream(folder / "plan.DWFX") << "(DWF V06.00)";
  EXPECT_FALSE(doc.LoadDrawing(utf16((folder / "plan.DWFX").string())));
  const std::string asked = questions();
  EXPECT_NE(asked.find("DWF 文件已损坏、不完整或需要密码，无法导入。"), std::string::npos) << asked;
  EXPECT_EQ(asked.find("图纸文件打开失败"), std::string::npos);
  // The import module the load brought in goes, so that later tests can stand in their own.
  odrxGetDynamicLinker()->unloadModule(OdDwfImportModule::kModuleName);
}

// A copy of a corpus file with bytes changed: `edit` gets the file's bytes.
template <class Edit>
CString damagedCopy(const fs::path& folder, const char* name, const char* copy, Edit edit) {
  std::ifstream in(fs::path(LUMDEX_CORPUS_DIR) / "libredwg" / name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  edit(bytes);
  std::ofstream(folder / copy, std::ios::binary) << bytes;
  return utf16((folder / copy).string());
}

// The entities of every layout block.
int layoutEntities(OdDbDatabase* database) {
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow());
  int count = 0;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrThrow());
    if (block.isNull() || !block->isLayout())
      continue;
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done(); entities->step())
      ++count;
  }
  return count;
}

int modelSpaceEntities(OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  int count = 0;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    ++count;
  return count;
}

// example_2004 with 16 bytes of its object map changed: the plain read refuses it; the user is
// asked, and only a yes recovers it.
TEST_F(DrawingDocument, ADamagedDrawingIsRecoveredOnlyWhenTheUserSaysYes) {
  const CString path = damagedCopy(folder, "example_2004.dwg", "damaged_2004.dwg", [](auto& bytes) {
    for (std::size_t i = 0; i < 16; ++i)
      bytes[0x2C5B1 + i] = char(bytes[0x2C5B1 + i] ^ 0xFF);
  });
  const std::string damage = "图纸文件已损坏，损坏部位：对象索引表（AcDb:Handles）。";
  CDwgDoc doc;
  answer({u"No"});
  EXPECT_FALSE(doc.LoadDrawing(path));
  EXPECT_EQ(doc.database(), nullptr);
  std::string asked = questions();
  EXPECT_NE(asked.find(damage + "\\n是否尝试修复并打开？"), std::string::npos) << asked;
  // Declined: the box says in Chinese what is damaged, the engine's words after it.
  EXPECT_NE(
      asked.find(damage + "图纸未打开。\\n.dwg file needs recovery: section \"AcDb:Handles\""),
      std::string::npos)
      << asked;
  EXPECT_EQ(outputText().Find(u"修复"), -1);

  answer({u"Yes"});
  ASSERT_TRUE(doc.LoadDrawing(path));
  ASSERT_NE(doc.database(), nullptr);
  EXPECT_TRUE(doc.Recovered());
  // Every entity of the drawing is back.
  const OdDbDatabasePtr original = app->readDrawing(corpus("example_2004.dwg").GetString());
  EXPECT_EQ(modelSpaceEntities(doc.database()), modelSpaceEntities(original.get()));
  EXPECT_GT(modelSpaceEntities(doc.database()), 60);
  // The recover's findings and its summary in the command window, then the release line.
  const CString output = outputText();
  EXPECT_GE(output.Find(u"修复：.dwg file | File section \"AcDb:Handles\" has invalid data"), 0)
      << output.toNarrow(65001);
  EXPECT_GE(output.Find(u"修复完成：共发现"), 0) << output.toNarrow(65001);
  EXPECT_GE(output.Find(u"当前打开的图纸是<AutoCAD 2004>版本文件"), 0) << output.toNarrow(65001);
  EXPECT_EQ(doc.StatusNote(), CString(u"图纸已修复并打开，双击此处查看修复报告"));
  // The report leads with the sum of what the recover rebuilt, in Chinese, from the engine's
  // report; the findings follow.
  const std::vector<CString> report = doc.ReportLines();
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report[0], CString(u"修复结果：对象索引表（AcDb:Handles）已从对象重建"));
  EXPECT_EQ(report[1], CString(u"详细记录："));
  EXPECT_TRUE(std::any_of(report.begin() + 2, report.end(), [](const CString& line) {
    return line.Find(u"修复：.dwg file | File section \"AcDb:Handles\" has invalid data") == 0;
  }));
  EXPECT_GE(output.Find(u"\n修复结果：对象索引表（AcDb:Handles）已从对象重建\n"), 0)
      << output.toNarrow(65001);
  EXPECT_NE(questions().find("是否尝试修复并打开"), std::string::npos);

  // A plain read the next time: nothing is recovered or asked for a sound drawing.
  answer({});
  ASSERT_TRUE(doc.LoadDrawing(corpus("example_2004.dwg")));
  EXPECT_FALSE(doc.Recovered());
  EXPECT_EQ(doc.StatusNote(), CString());
  EXPECT_EQ(questions(), "");
}

// An R2000 drawing with 16 bytes of its object map inverted: the question names the map (it named
// no part), and the recover opens it.
TEST_F(DrawingDocument, ADamagedR2000ObjectMapIsNamedInTheQuestion) {
  ASSERT_NO_FATAL_FAILURE(
      dwg_test::writeDamagedCopy(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/example_2000.dwg",
                                 folder / "map_2000.dwg", [](std::vector<OdUInt8>& bytes) {
                                   const std::size_t map = dwg_test::r15ObjectMapOffset(bytes);
                                   ASSERT_NE(map, 0u);
                                   for (std::size_t i = 0; i < 16; ++i)
                                     bytes.at(map + 40 + i) ^= 0xFF;
                                 }));
  answer({u"Yes"});
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(utf16((folder / "map_2000.dwg").string())));
  EXPECT_TRUE(doc.Recovered());
  EXPECT_NE(questions().find(
                "图纸文件已损坏，损坏部位：对象索引表（AcDb:Handles）。\\n是否尝试修复并打开？"),
            std::string::npos)
      << questions();
}

// Drawings whose plain read refuses them with codes other than "needs recovery" are offered the
// recover, which opens them: an R11 drawing cut at a quarter ("Bad .dwg file") and a DXF cut
// short ("Unexpected end of file"). A 2013 drawing whose AcDsPrototype_1b page is damaged with
// its checksums right opens without a question, the sum naming the part it passed over.
TEST_F(DrawingDocument, RefusalsOfDamagedFilesOfferTheRecover) {
  const auto cut = [&](const char* relative, const char* copy, int percent) {
    std::ifstream in(fs::path(LUMDEX_CORPUS_DIR) / relative, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() * std::size_t(percent) / 100);
    std::ofstream(folder / copy, std::ios::binary) << bytes;
    return utf16((folder / copy).string());
  };
  std::ifstream original(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/2013/Polyline.dwg",
                         std::ios::binary);
  std::vector<OdUInt8> polyline((std::istreambuf_iterator<char>(original)),
                                std::istreambuf_iterator<char>());
  constexpr OdUInt64 kPage = 0x11A0;
  constexpr std::size_t kData = kPage + OdDwgR18DataPageHeader::kSize;
  for (const auto [at, value] : {std::pair{0x1663, 0x7A}, {0x1584, 0x8D}, {0x13FE, 0x45}})
    dwg_test::patchR18Page(polyline, kPage, std::size_t(at) - kData, {OdUInt8(value)});
  std::ofstream(folder / "prototype_2013.dwg", std::ios::binary)
      .write(reinterpret_cast<const char*>(polyline.data()), std::streamsize(polyline.size()));
  struct Row {
    const char* what;
    CString path;
  } rows[] = {
      {"R11 cut at a quarter", cut("libredwg/r11/ACEB10.dwg", "aceb10_cut.dwg", 25)},
      {"DXF cut short", cut("libredwg/sample_2004.dxf", "sample_cut.dxf", 60)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CDwgDoc doc;
    answer({u"No"});
    EXPECT_FALSE(doc.LoadDrawing(row.path));
    EXPECT_NE(questions().find("是否尝试修复并打开？"), std::string::npos) << questions();
    answer({u"Yes"});
    const bool opened = doc.LoadDrawing(row.path);
    EXPECT_TRUE(opened) << questions();
    if (!opened)
      continue;
    EXPECT_TRUE(doc.Recovered());
    EXPECT_GT(layoutEntities(doc.database()), 0);
  }
  answer({});
  CDwgDoc prototype;
  ASSERT_TRUE(prototype.LoadDrawing(utf16((folder / "prototype_2013.dwg").string())));
  EXPECT_EQ(questions(), "");
  EXPECT_FALSE(prototype.Recovered());
  EXPECT_GE(outputText().Find(u"\n读取结果：数据存储（AcDb:AcDsPrototype_1b）已损坏，未能读取\n"),
            0)
      << outputText().toNarrow(65001);
}

// The first bytes that make a drawing: a DWG file's "AC", the binary DXF sentinel, a DXF file's
// first group code on a line of its own.
TEST(DrawingSignature, DwgAndDxfFilesAreKnownByTheirFirstBytes) {
  struct Case {
    const char* head;
    bool drawing;
  } cases[] = {
      {"AC1018\0\0", true},
      {"AC1040", true},
      {"AutoCAD Binary DXF\r\n\x1a", true},
      {"  0\r\nSECTION\r\n", true},
      {"0\nSECTION\n", true},
      {"\xEF\xBB\xBF"
       "999\r\ncomment",
       true},
      {"\r\n  -1  \n", true},
      {"", false},
      {"this is no drawing", false},
      {"1234567\n", false},
      {"  0 SECTION", false},
      {"12", false},
      {"PK\x03\x04", false},
      {"\x89PNG\r\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        CDwgDoc::HasDrawingSignature(reinterpret_cast<const OdUInt8*>(c.head), std::strlen(c.head)),
        c.drawing)
        << c.head;
}

// A recover that keeps no entity says so: 2004/Line.dwg with all five of its objects pages
// damaged keeps none, and the status bar and the command window say it (it said "图纸已修复并打开"
// as for a drawing recovered whole).
TEST_F(DrawingDocument, ARecoverThatKeepsNoEntitySaysSo) {
  ASSERT_NO_FATAL_FAILURE(dwg_test::writeDamagedCopy(
      fs::path(LUMDEX_CORPUS_DIR) / "libredwg/2004/Line.dwg", folder / "nothing_2004.dwg",
      dwg_test::damageEveryRecordPageOfLine2004));
  answer({u"Yes"});
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(utf16((folder / "nothing_2004.dwg").string())));
  ASSERT_TRUE(doc.Recovered());
  EXPECT_EQ(layoutEntities(doc.database()), 0);
  EXPECT_TRUE(CDwgDoc::KeptNothing(doc.database()));
  EXPECT_EQ(doc.StatusNote().Find(u"图纸已修复并打开，但没有保留任何实体（丢失 "), 0)
      << doc.StatusNote().toNarrow(65001);
  const std::vector<CString> report = doc.ReportLines();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], CString(u"修复结果：没有保留任何实体"));
  EXPECT_GE(outputText().Find(u"\n修复结果：没有保留任何实体\n"), 0)
      << outputText().toNarrow(65001);
}

// An objects page of example_2004 damaged (its checksums right): the records it held are dropped
// with their classes unknown, and those whose ids a block record owned are counted as the
// entities lost, as many as the drawing has fewer (they read as objects of no known kind, and the
// status said nothing was lost).
TEST_F(DrawingDocument, RecordsOfUnknownClassABlockOwnedAreCountedAsEntities) {
  ASSERT_NO_FATAL_FAILURE(dwg_test::writeDamagedCopy(
      fs::path(LUMDEX_CORPUS_DIR) / "libredwg/example_2004.dwg", folder / "page_2004.dwg",
      [](std::vector<OdUInt8>& bytes) { dwg_test::invertR18PageBytes(bytes, 0xC0C0, 0x40); }));
  answer({u"Yes"});
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(utf16((folder / "page_2004.dwg").string())));
  ASSERT_TRUE(doc.Recovered());
  const OdDbDatabasePtr original = app->readDrawing(corpus("example_2004.dwg").GetString());
  const int lost = layoutEntities(original.get()) - layoutEntities(doc.database());
  ASSERT_GT(lost, 0);
  CString status;
  status.Format(u"图纸已修复并打开，丢失 %d 个实体，双击此处查看修复报告", lost);
  EXPECT_EQ(doc.StatusNote(), status);
  CString line;
  line.Format(u"修复结果：丢失 %d 个实体（类型不明 %d）", lost, lost);
  const std::vector<CString> report = doc.ReportLines();
  EXPECT_NE(std::find(report.begin(), report.end(), line), report.end());
}

// The recover of an R11 drawing cut at a fifth: the summary counts the recover's own errors (it
// gave the audit's 0), and the sum names the entity records skipped and the cut.
TEST_F(DrawingDocument, AnR11RecoverCountsItsErrorsAndTheEntitiesItSkipped) {
  std::ifstream in(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/r11/ACEB10.dwg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(bytes.size() / 5);
  std::ofstream(folder / "aceb10_fifth.dwg", std::ios::binary) << bytes;
  answer({u"Yes"});
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(utf16((folder / "aceb10_fifth.dwg").string())));
  ASSERT_TRUE(doc.Recovered());
  const CString output = outputText();
  const CString totalLine(u"修复：Total errors found during recover: ");
  const int total = output.Find(totalLine);
  ASSERT_GE(total, 0) << output.toNarrow(65001);
  const int errors = std::atoi(output.Mid(total + totalLine.GetLength()).toNarrow(65001).c_str());
  EXPECT_GT(errors, 0);
  CString summary;
  summary.Format(u"修复完成：共发现 %d 处错误，已修复 0 处", errors);
  EXPECT_GE(output.Find(summary), 0) << output.toNarrow(65001);
  const std::vector<CString> report = doc.ReportLines();
  EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const CString& line) {
    return line.Find(u"修复结果：丢失 ") == 0 && line.Find(u"个实体（") > 0;
  }));
  EXPECT_NE(std::find(report.begin(), report.end(),
                      CString(u"修复结果：实体段在文件末尾被截断，其后的实体未能读取")),
            report.end());
  EXPECT_EQ(doc.StatusNote().Find(u"图纸已修复并打开，丢失 "), 0)
      << doc.StatusNote().toNarrow(65001);
}

// The sum of a read's losses comes from the engine's read report: entities and other objects
// counted by kind (a class by its nearest known parent), records of no known class, and the
// parts of the file rebuilt or passed over.
TEST_F(DrawingDocument, TheLossSumCountsByKindFromTheEnginesReport) {
  const OdDbDatabasePtr database = app->createDatabase(true, 0);
  OdDbReadReport& report = oddbReadReport(database.get());
  const auto classOf = [](const char16_t* name) {
    return static_cast<const OdRxClass*>(odrxGetClassDictionary()->getByKey(name).get());
  };
  OdUInt64 handle = 0x1A0;
  for (const char16_t* name :
       {u"AcDbLine", u"AcDbCircle", u"AcDbLine", u"AcDbHatch", u"AcDbRotatedDimension",
        u"AcDbDictionary", u"AcDbZombieClassOfNoName"}) {
    const OdRxClass* objectClass = classOf(name);
    if (CString(name) != u"AcDbZombieClassOfNoName") {
      ASSERT_NE(objectClass, nullptr) << CString(name).toNarrow(65001);
    }
    report.noteDropped(database->getObjectIdByHandle(OdDbHandle(++handle), true), objectClass);
  }
  // A handle noted again counts once.
  report.noteDropped(database->getObjectIdByHandle(OdDbHandle(0x1A1), true), classOf(u"AcDbLine"));
  report.notePart(OdString(u"AcDb:Handles"), eReconstruct);
  report.notePart(OdString(u"AcDb:Classes"), eReconstruct);
  report.notePart(OdString(u"AcDb:Classes"), eReconstruct, 11);
  report.notePart(OdString(u"AcDb:SummaryInfo"), eRemoved);
  report.notePart(OdString(u"AcDb:AcDbObjects"), eRecover);
  int lost = 0;
  const std::vector<CString> lines = CDwgDoc::LossSummary(database.get(), lost);
  EXPECT_EQ(lost, 5);
  const std::vector<CString> expected = {
      u"丢失 5 个实体（直线 2、圆 1、填充 1、标注 1）",
      u"丢失 1 个其他对象（字典 1）",
      u"丢失 1 个对象，其记录已损坏，类型不明",
      u"对象索引表（AcDb:Handles）已从对象重建",
      u"重建 11 个类定义",
      u"摘要信息（AcDb:SummaryInfo）已损坏，未能读取",
      u"对象数据（AcDb:AcDbObjects）中损坏的数据页已跳过",
  };
  EXPECT_EQ(lines, expected);
}

// The refusals name the release or the damaged part in Chinese, from what the engine's error
// names beside its text (never from its text).
TEST_F(DrawingDocument, RefusalTextsSayWhy) {
  struct Case {
    OdResult code;
    const char16_t* detail;
    const char16_t* part;
    const char16_t* version;
    const char16_t* text;
  } cases[] = {
      {eInvalidFileVersion, u"AC1032 (the newest release read is AC1027, 2013)", u"", u"AC1032",
       u"该图纸是 AutoCAD 2018 版本（AC1032）的文件，比本程序能读取的最新版本 AutoCAD 2013 "
       u"更新，无法打开。请在原软件中另存为 AutoCAD 2013 或更早的版本后再打开。\nInvalid file "
       u"version: AC1032 (the newest release read is AC1027, 2013)"},
      {eInvalidFileVersion, u"AC1040", u"", u"AC1040",
       u"该图纸是 AutoCAD 2018 以后的版本（AC1040）的文件，比本程序能读取的最新版本 AutoCAD 2013 "
       u"更新，无法打开。请在原软件中另存为 AutoCAD 2013 或更早的版本后再打开。\nInvalid file "
       u"version: AC1040"},
      {eInvalidFileVersion, u"XYZ (line 8)", u"", u"",
       u"无法识别该图纸的版本（?），无法打开。\nInvalid file version: XYZ (line 8)"},
      {eUnsupportedEarlyDwgFileVersion, u"", u"", u"AC2.10",
       u"该图纸的版本（AC2.10）过早，本程序无法读取。\nUnsupported early .dwg file version"},
      {eDwgFileNeedsRecovery,
       u"the page map at file offset 0x2DCA0: the page lies past the end of the file", u"page map",
       u"",
       u"图纸文件已损坏，损坏部位：页映射表（page map）。图纸未打开。\n.dwg file needs recovery: "
       u"the page map at file offset 0x2DCA0: the page lies past the end of the file"},
      {eDwgFileNeedsRecovery, u"", u"", u"",
       u"图纸文件已损坏。图纸未打开。\n.dwg file needs recovery"},
      {eDwgFileNeedsRecovery, u"section \"AcDb:Unknown\", page 1: bad", u"AcDb:Unknown", u"",
       u"图纸文件已损坏，损坏部位：AcDb:Unknown。图纸未打开。\n.dwg file needs recovery: section "
       u"\"AcDb:Unknown\", page 1: bad"},
      {eDwgFileNeedsRecovery, u"section \"AcDb:AcDsPrototype_1b\"", u"AcDb:AcDsPrototype_1b", u"",
       u"图纸文件已损坏，损坏部位：数据存储（AcDb:AcDsPrototype_1b）。图纸未打开。\n.dwg file "
       u"needs recovery: section \"AcDb:AcDsPrototype_1b\""},
      // A part only the text names is not taken from it.
      {eDwgFileNeedsRecovery, u"section \"AcDb:Handles\", page 0", u"", u"",
       u"图纸文件已损坏。图纸未打开。\n.dwg file needs recovery: section \"AcDb:Handles\", page 0"},
      {eNotThatKindOfClass, u"", u"", u"", u"图纸文件已损坏。图纸未打开。\nNot that kind of class"},
      {eFileNotFound, u"", u"", u"", u"图纸文件打开失败，请检查是否已被损坏！\nFile not found"},
  };
  for (const Case& c : cases) {
    const OdError failure(OdRxObjectImpl<OdFileReadErrorContext, OdErrorContext>::createObject(
        c.code, OdString(c.detail), OdString(c.part), OdString(c.version)));
    EXPECT_EQ(CDwgDoc::RefusalText(failure), CString(c.text)) << int(c.code);
  }
}

// Every refusal of a damaged file offers the recover; those of the release, of an encrypted
// drawing, of a file that cannot be reached and of a stopped read do not.
TEST_F(DrawingDocument, EveryDamageButReleasePasswordAndAccessOffersTheRecover) {
  for (const OdResult damage :
       {eDwgFileNeedsRecovery, eCRCDoesNotMatch, eInvalidIndex, eInvalidInput, eNotThatKindOfClass,
        eBadDwgFile, eNullObjectId, eIllegalEntityType, eFileInternalError, eInvalidRegApp,
        eUnexpectedEndOfFile, eDxfFilePartiallyRead, eInvalidGroupCode, eWrongObjectType})
    EXPECT_TRUE(CDwgDoc::NeedsRecovery(damage)) << int(damage);
  for (const OdResult refusal :
       {eInvalidFileVersion, eUnsupportedEarlyDwgFileVersion, eDwgFileIsEncrypted,
        eThePasswordIsIncorrect, eTheCryptographyServiceProviderUsedToProtectT, eFileNotFound,
        eCantOpenFile, eFileAccessError, eFileSharingViolation, eUserBreak, eOutOfMemory})
    EXPECT_FALSE(CDwgDoc::NeedsRecovery(refusal)) << int(refusal);
}

// What a read drops reaches the command window, a line each, and the status bar says so.
TEST_F(DrawingDocument, TheReadsWarningsReachTheCommandWindow) {
  // sample_2004.dxf with its TEXT's height "5.0" split over two lines: the TEXT is lost.
  const CString path = damagedCopy(folder, "sample_2004.dxf", "split_2004.dxf", [](auto& bytes) {
    const std::size_t at = bytes.find(" 40\r\n5.0\r\n  1\r\nJen teksto");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 10, " 40\r\n5.\r\n0\r\n");
  });
  answer({});
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(path));
  EXPECT_EQ(questions(), "");
  const CString output = outputText();
  EXPECT_GE(output.Find(u"警告：Object AcDbText(8E) has invalid data (line 1831)"), 0)
      << output.toNarrow(65001);
  // The sum comes last, where the command window's two lines show it; the status names the
  // entity lost.
  EXPECT_EQ(output.Right(20), CString(u"读取结果：丢失 1 个实体（文字 1）\n"))
      << output.toNarrow(65001);
  EXPECT_EQ(doc.StatusNote(), CString(u"图纸已打开，丢失 1 个实体，有 1 条警告，双击此处查看报告"));

  // Opened again, the drawing's warnings are written again.
  for (int again = 0; again < 2; ++again) {
    frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
    CDwgDoc second;
    ASSERT_TRUE(second.LoadDrawing(path));
    EXPECT_GE(outputText().Find(u"警告：Object AcDbText(8E) has invalid data (line 1831)"), 0)
        << again << outputText().toNarrow(65001);
    EXPECT_EQ(second.StatusNote(), doc.StatusNote()) << again;
  }

  // The same text given many times is one line with its count; once written it is not written
  // again until the next drawing is read.
  frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
  for (int i = 0; i < 3; ++i)
    app->warning(OdString(u"faces of a damaged solid are not drawn"));
  app->warning(OdString(u"another"));
  EXPECT_EQ(app->FlushWarnings(), 2);
  app->warning(OdString(u"another"));
  EXPECT_EQ(app->FlushWarnings(), 0);
  EXPECT_EQ(outputText(),
            CString(u"警告：faces of a damaged solid are not drawn（共 3 次）\n警告：another\n"));
  app->ForgetWarnings();
}

// One warning, one line: an engine text with a line break before the record it names is one
// line; a font substitution and its path are one line, and the path of the program's own fonts
// is not shown at all.
TEST_F(DrawingDocument, EachWarningIsOneLine) {
  app->ForgetWarnings();
  OdDbHostAppServices& host = *app;
  const CString programFonts(lumdex::programDataFolder(u"Fonts").c_str());
  app->warning(OdString(u"Undefined LineType\n(4F2)"));
  app->warning(OdString(u"Invalid Layer\r\nAcDbLayerTableRecord(10)"));
  app->warning("FNTSUBST", host.formatMessage(eSubstitutingFontByFont, OdString(u"simplex.shx"),
                                              OdString(u"txt.shx")));
  app->warning("FNTSUBST",
               host.formatMessage(eFontPath, OdString((programFonts + u"/txt.shx").GetString())));
  app->warning("FNTSUBST", host.formatMessage(eSubstitutingFontByFont, OdString(u"romans.shx"),
                                              OdString(u"mine.shx")));
  app->warning("FNTSUBST", host.formatMessage(eFontPath, OdString(u"/home/user/fonts/mine.shx")));
  EXPECT_EQ(app->FlushWarnings(), 4);
  EXPECT_EQ(outputText(),
            CString(u"警告：Undefined LineType (4F2)\n"
                    u"警告：Invalid Layer AcDbLayerTableRecord(10)\n"
                    u"警告：Substituting font \"simplex.shx\" by font \"txt.shx\"\n"
                    u"警告：Substituting font \"romans.shx\" by font \"mine.shx\" (font path: "
                    u"\"/home/user/fonts/mine.shx\")\n"));
  EXPECT_EQ(outputText().Find(programFonts), -1);
  app->ForgetWarnings();
}

// An importer that records what it was given and answers a chosen result.
struct FakeImport : OdDwfImport {
  OdRxDictionaryPtr m_properties = OdRxDictionary::createObject();
  ImportResult m_result = success;
  std::vector<std::string> m_layoutsSeen;
  OdRxDictionaryPtr properties() override { return m_properties; }
  ImportResult import() override {
    auto* database = dynamic_cast<OdDbDatabase*>(m_properties->getByKey(u"Database").get());
    OdDbDictionaryPtr layouts =
        OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrThrow());
    for (auto it = layouts->newEntryIterator(); !it->atEnd(); it->advance())
      m_layoutsSeen.push_back(CString(it->entryName().wideChars()).toNarrow(65001));
    if (m_result == success) {
      OdRxVariantPtr background = OdRxVariant::createValue();
      background->setInt32(0x123456);
      m_properties->putByKey(u"Background", background.get());
    }
    return m_result;
  }
};

struct FakeDwfModule : OdDwfImportModule {
  void initApp() override {}
  void uninitApp() override {}
  OdDwfImportPtr create() override { return importer; }
  OdSmartPtr<FakeImport> importer = OdRxObjectImpl<FakeImport>::createObject();
};

TEST_F(DrawingDocument, DwfPackagesGoThroughTheImportModule) {
  auto* module = static_cast<OdRxStaticModule<FakeDwfModule>*>(
      OdRxStaticModule<FakeDwfModule>::createModule(OdDwfImportModule::kModuleName));
  ASSERT_NE(odrxGetDynamicLinker()->addModule(module), nullptr);
  OdSmartPtr<FakeImport> importer = module->importer;
  const COLORREF model = app->m_crBackground;
  std::ofstream(folder / "plan.dwf") << "(DWF V06.00)";
  const CString path = utf16((folder / "plan.dwf").string());
  {
    CDwgDoc doc;
    ASSERT_TRUE(doc.LoadDrawing(path));
    // A fresh database whose sheets but "Model" were erased; the path as a string value.
    EXPECT_EQ(importer->m_layoutsSeen, std::vector<std::string>{"Model"});
    auto* given = dynamic_cast<OdRxVariant*>(importer->m_properties->getByKey(u"DwfPath").get());
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(CString(given->getString().wideChars()), path);
    EXPECT_EQ(importer->m_properties->getByKey(u"Database").get(),
              static_cast<OdRxObject*>(doc.database()));
    EXPECT_EQ(app->m_crBackground, COLORREF(0x123456));
    EXPECT_EQ(questions(), "");
  }
  struct Case {
    OdDwfImport::ImportResult result;
    const char* message;
  } failures[] = {
      {OdDwfImport::bad_password, "DWF 文件已加密，密码不正确，无法导入。"},
      {OdDwfImport::fail, "DWF 文件已损坏、不完整或需要密码，无法导入。原因见命令窗口。"},
      {OdDwfImport::bad_input, "该文件无法读取，或不是可以导入的 DWF 文件。"},
      {OdDwfImport::encrypted, "DWF 文件的图形已加密，无法导入。"}};
  for (const Case& c : failures) {
    answer({});
    importer->m_result = c.result;
    CDwgDoc doc;
    EXPECT_FALSE(doc.LoadDrawing(path));
    EXPECT_NE(questions().find(c.message), std::string::npos) << c.message;
    EXPECT_EQ(questions().find("版本文件"), std::string::npos);
  }
  importer.release();
  EXPECT_TRUE(odrxGetDynamicLinker()->unloadModule(OdDwfImportModule::kModuleName));
  app->m_crBackground = model;
}

// The legacy render module of the application's table loads by name with its classes and
// commands, unloads and loads again; a name outside the table does not load.
TEST_F(DrawingDocument, LegacyRenderModuleLoadsFromTheApplicationTable) {
  const OdRxDynamicLinkerPtr linker = odrxGetDynamicLinker();
  auto loaded = [] {
    const bool light = !odrxGetClassDictionary()->getByKey(u"OdAveLight").isNull();
    const bool global = !odrxGetClassDictionary()->getByKey(u"OdAveGlobalMaterial").isNull();
    const bool command = !odedRegCmds()->lookupCmd(u"CONVERTOLDMATERIALS").isNull();
    EXPECT_EQ(light, global);
    EXPECT_EQ(light, command);
    return light;
  };
  for (int round = 0; round < 2; ++round) {
    OdRxModulePtr module = linker->loadModule(u"RO_Ziz");
    ASSERT_FALSE(module.isNull()) << round;
    EXPECT_FALSE(OdAveModule::cast(module.get()).isNull());
    EXPECT_TRUE(loaded());
    module.release();
    EXPECT_TRUE(linker->unloadModule(u"RO_Ziz")) << round;
    EXPECT_FALSE(loaded());
  }
  EXPECT_TRUE(linker->loadModule(u"RO_Zaz").isNull());
}

// Text styles whose font files are missing keep their names: they draw with the program's fonts
// (txt.shx, hztxt.shx) that the font services stand in for them, and a save writes the styles as
// they were read.
TEST_F(DrawingDocument, MissingStyleFontsDrawWithTheProgramsFontsAndAreSavedAsRead) {
  CDwgDoc source;
  ASSERT_TRUE(source.OnNewDocument());
  ASSERT_NE(source.database(), nullptr);
  struct Style {
    const char16_t *name, *font, *bigFont;
  } made[] = {{u"BOTH", u"nowhere_font.shx", u"nowhere_big.shx"},
              {u"NOBIG", u"nowhere_font.shx", u""},
              {u"EMPTY", u"", u""}};
  {
    OdDbTextStyleTablePtr styles = OdDbTextStyleTable::cast(
        source.database()->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite));
    for (const Style& s : made) {
      OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
      style->setName(OdString(s.name));
      style->setFileName(OdString(s.font));
      style->setBigFontFileName(OdString(s.bigFont));
      styles->add(style);
    }
  }
  source.m_saveVersion = 23;
  const CString saved = utf16((folder / "styles.dwg").string());
  ASSERT_TRUE(source.OnSaveDocument(saved));

  const auto expectAsMade = [&](OdDbDatabase* database) {
    OdDbSymbolTablePtr styles =
        OdDbSymbolTable::cast(database->getTextStyleTableId().openObjectOrThrow());
    for (const Style& s : made) {
      OdDbTextStyleTableRecordPtr style =
          OdDbTextStyleTableRecord::cast(styles->getAt(OdString(s.name)).openObjectOrThrow());
      EXPECT_EQ(CString(style->fileName().wideChars()), CString(s.font));
      EXPECT_EQ(CString(style->bigFontFileName().wideChars()), CString(s.bigFont));
    }
  };
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(saved));
  expectAsMade(doc.database());
  const auto fileOf = [](const OdString& path) {
    return CString(path.midPart(path.findLastChar(u'/') + 1).wideChars());
  };
  OdDbSymbolTablePtr styles =
      OdDbSymbolTable::cast(doc.database()->getTextStyleTableId().openObjectOrThrow());
  OdGiTextStyle both;
  oddbGetGiTextStyle(styles->getAt(u"BOTH"), both);
  EXPECT_EQ(fileOf(both.cachedFontPath()), CString(u"txt.shx"));
  EXPECT_EQ(fileOf(both.bigFontPath()), CString(u"hztxt.shx"));
  OdGiTextStyle noBig;
  oddbGetGiTextStyle(styles->getAt(u"NOBIG"), noBig);
  EXPECT_EQ(fileOf(noBig.cachedFontPath()), CString(u"txt.shx"));
  EXPECT_EQ(noBig.bigFont(), nullptr);
  // What txt.shx lacks comes from hztxt.shx.
  ASSERT_NE(noBig.fallbackFont(), nullptr);
  EXPECT_EQ(noBig.fallbackFont()->getFileName(), OdString(u"hztxt.shx"));

  doc.m_saveVersion = 23;
  const CString again = utf16((folder / "styles-again.dwg").string());
  ASSERT_TRUE(doc.OnSaveDocument(again));
  CDwgDoc reread;
  ASSERT_TRUE(reread.LoadDrawing(again));
  expectAsMade(reread.database());
}

TEST_F(DrawingDocument, SaveAsChoosesTheRelease) {
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(corpus("example_2004.dwg")));
  EXPECT_EQ(doc.m_saveVersion, 31);
  const std::string out = (folder / "out").string();
  struct Case {
    std::u16string answer;
    const char* path;
    bool ok;
    int version;
    std::string result;
  } cases[] = {
      // The drawing's release is pre-selected; a name without extension takes ".dwg".
      {u"OK\t" + utf16(out).str(), "plan.dwg", true, 25, out + ".dwg"},
      {u"OK\t" + utf16(out + "14.dwg").str() + u"\tfilter=5", "plan.dwg", true, 21, out + "14.dwg"},
      // A DXF file opens on the first filter.
      {u"OK\t" + utf16(out + "x.dwg").str(), "plan.DXF", true, 29, out + "x.dwg"},
      {u"Cancel", "plan.dwg", false, 25, "plan.dwg"},
  };
  for (const Case& c : cases) {
    answer({c.answer});
    CString path = utf16((folder / c.path).string());
    doc.m_saveType = 7;
    EXPECT_EQ(doc.ChooseSaveFormat(AFX_IDS_SAVEFILE, path, &doc), BOOL(c.ok)) << c.path;
    EXPECT_EQ(doc.m_saveVersion, c.version) << c.path;
    EXPECT_EQ(doc.m_saveType, 0);
    if (c.ok)
      EXPECT_EQ(path, utf16(c.result));
    EXPECT_NE(questions().find("AutoCAD 2010 file format (*.dwg)"), std::string::npos);
  }

  // A given path writes the file's own release without a dialog.
  answer({});
  const CString same = utf16((folder / "same.dwg").string());
  ASSERT_TRUE(doc.DoSave(same, FALSE));
  EXPECT_EQ(doc.m_saveVersion, 25);
  EXPECT_EQ(questions(), "");
  CDwgDoc reread;
  ASSERT_TRUE(reread.LoadDrawing(same));
  EXPECT_EQ(int(reread.database()->originalFileVersion()), 25);
}

TEST_F(DrawingDocument, BackgroundCommandStoresTheColour) {
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(corpus("example_2000.dwg")));
  const COLORREF model = app->m_crBackground, paper = app->m_crPaperBackground;
  doc.m_bModelBackground = 1;
  answer({u"OK\t#FF0000"});
  doc.OnBackgroundColour();
  EXPECT_EQ(app->m_crBackground, COLORREF(0x0000FF));
  EXPECT_EQ(app->GetProfileInt(u"Format", u"Background colour", -1), 0x0000FF);
  doc.m_bModelBackground = 0;
  answer({u"OK\t#00FF00"});
  doc.OnBackgroundColour();
  EXPECT_EQ(app->m_crPaperBackground, COLORREF(0x00FF00));
  EXPECT_EQ(app->GetProfileInt(u"Format", u"Background Paper Colour", -1), 0x00FF00);
  answer({u"Cancel"});
  doc.OnBackgroundColour();
  EXPECT_EQ(app->m_crPaperBackground, COLORREF(0x00FF00));
  app->m_crBackground = model;
  app->m_crPaperBackground = paper;
}

} // namespace
