// The drawing document: reading with the release line, failures, the DWF refusal, the font
// repair, save-as choices, writing and the background command.

#include "app/drawing/DwgDoc.h"
#include "app/resources/Resource.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/objects/OdAveModule.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "modules/dwfimport/OdDwfImport.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/EdCommandStack.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdRxVariant.h"

#include <LumdexTestPaths.h>

#include <QFile>
#include <QString>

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
  std::ofstream(folder / "junk.dwg") << "this is no drawing";
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(corpus("example_2000.dwg")));
  EXPECT_FALSE(doc.LoadDrawing(utf16((folder / "junk.dwg").string())));
  EXPECT_EQ(doc.database(), nullptr);
  EXPECT_NE(questions().find("图纸文件打开失败，请检查是否已被损坏！"), std::string::npos);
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
  EXPECT_EQ(doc.StatusNote(), CString(u"图纸已修复并打开，修复记录见命令窗口"));
  EXPECT_NE(questions().find("是否尝试修复并打开"), std::string::npos);

  // A plain read the next time: nothing is recovered or asked for a sound drawing.
  answer({});
  ASSERT_TRUE(doc.LoadDrawing(corpus("example_2004.dwg")));
  EXPECT_FALSE(doc.Recovered());
  EXPECT_EQ(doc.StatusNote(), CString());
  EXPECT_EQ(questions(), "");
}

// The refusals name the release or the damaged part in Chinese.
TEST_F(DrawingDocument, RefusalTextsSayWhy) {
  struct Case {
    OdResult code;
    const char16_t* cause;
    const char16_t* text;
  } cases[] = {
      {eInvalidFileVersion,
       u"Invalid file version: AC1032 (the newest release read is AC1027, 2013)",
       u"该图纸是 AutoCAD 2018 版本（AC1032）的文件，比本程序能读取的最新版本 AutoCAD 2013 "
       u"更新，无法打开。请在原软件中另存为 AutoCAD 2013 或更早的版本后再打开。\nInvalid file "
       u"version: AC1032 (the newest release read is AC1027, 2013)"},
      {eInvalidFileVersion, u"Invalid file version: XYZ (line 8)",
       u"无法识别该图纸的版本（?），无法打开。\nInvalid file version: XYZ (line 8)"},
      {eUnsupportedEarlyDwgFileVersion, u"AC2.10",
       u"该图纸的版本（AC2.10）过早，本程序无法读取。\nAC2.10"},
      {eDwgFileNeedsRecovery,
       u".dwg file needs recovery: the page map at file offset 0x2DCA0: the page lies past the end "
       u"of the file",
       u"图纸文件已损坏，损坏部位：页映射表（page map）。图纸未打开。\n.dwg file needs recovery: "
       u"the page map at file offset 0x2DCA0: the page lies past the end of the file"},
      {eDwgFileNeedsRecovery, u".dwg file needs recovery",
       u"图纸文件已损坏。图纸未打开。\n.dwg file needs recovery"},
      {eDwgFileNeedsRecovery, u"section \"AcDb:Unknown\", page 1: bad",
       u"图纸文件已损坏，损坏部位：AcDb:Unknown。图纸未打开。\nsection \"AcDb:Unknown\", page 1: "
       u"bad"},
      {eInvalidGroupCode, u"Invalid group code (line 1)",
       u"图纸文件打开失败，请检查是否已被损坏！\nInvalid group code (line 1)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDwgDoc::RefusalText(c.code, c.cause), CString(c.text)) << int(c.code);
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
  EXPECT_EQ(doc.StatusNote(), CString(u"图纸已打开，有 1 条警告，详见命令窗口"));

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
