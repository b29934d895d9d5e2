// Start-up, command line, settings, the main frame and the open dispatcher.

#include "app/browser/LumdexDoc.h"
#include "app/drawing/DwgDoc.h"
#include "app/resources/Resource.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/base/OdDbGripPointsPE.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "modules/dynblocks/graph/OdDbEvalGraph.h"
#include "modules/dynblocks/grips/OdDbDynBlockReferenceGripPointsPE.h"
#include "modules/dynblocks/module/TD_DynBlocksModule.h"
#include "platform/user/WinResources.h"
#include "platform/win32/registry/WinRegistry.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxDynamicLinker.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <QImage>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

namespace {

// Widens byte by byte and decodes nothing, so it suits ASCII paths: a UTF-8 letter of two bytes
// would become two characters. The loop variable is unsigned because a signed char would turn byte
// 0xE9 into 0xFFE9 in place of 0x00E9.
std::u16string wide(const std::string& text) {
  std::u16string result;
  for (unsigned char c : text)
    result += static_cast<char16_t>(c);
  return result;
}

// GetNextDoc moves the position on through its reference parameter and sets it to null after the
// last document. Its return value is not needed, and a template without documents gives 0.
int documentCount(CDocTemplate* docTemplate) {
  int count = 0;
  for (POSITION position = docTemplate->GetFirstDocPosition(); position;
       docTemplate->GetNextDoc(position))
    ++count;
  return count;
}

// The application is started once and shared by the tests, so these checks describe its state
// after start-up and change nothing in it.
TEST(AppStartup, FrameTemplatesAndEnvironment) {
  CLumdexApp& app = apptest::startedApp();
  ASSERT_NE(app.mainFrame(), nullptr);
  char16_t className[64] = {};
  GetClassNameW(app.m_pMainWnd->m_hWnd, className, 64);
  EXPECT_EQ(CString(className), CString(u"LumdexViewerClass"));
  CString title;
  app.m_pMainWnd->GetWindowText(title);
  EXPECT_GE(title.Find(u"Tuvexa(Plenvo) 2013"), 0);
  EXPECT_EQ(app.m_pszAppName, CString(u"Plenvo Plus"));
  EXPECT_EQ(app.m_pszRegistryKey, CString(u"Quenrix"));
  // The six templates in their order.
  std::vector<CDocTemplate*> templates;
  // GetNextDocTemplate both returns the template and advances the position, which is why the loop
  // header has no step of its own.
  for (POSITION position = app.GetFirstDocTemplatePosition(); position;)
    templates.push_back(app.GetNextDocTemplate(position));
  const std::vector<CDocTemplate*> expected{app.m_pBrowserTemplate, app.m_pDrawingTemplate,
                                            app.m_pImageTemplate,   app.m_pPsdTemplate,
                                            app.m_pPdfTemplate,     app.m_pConvertTemplate};
  EXPECT_EQ(templates, expected);
  // The empty command line opened the browser.
  EXPECT_TRUE(app.m_bBrowserOpened);
  EXPECT_EQ(documentCount(app.m_pBrowserTemplate), 1);
  EXPECT_NE(app.mainFrame()->FindBrowserWindow(), nullptr);
  // Folders and the environment.
  EXPECT_TRUE(app.engineStarted());
  // The program's data lies in share/lumdex beside the programs' folder.
  const CString programs = CLumdexApp::GetExeDirectory();
  // Cutting at the last slash drops the programs' own folder: /x/bin gives /x and then
  // /x/share/lumdex. This needs a directory without a slash at its end, or the cut would remove
  // just that slash.
  const CString data = programs.Left(programs.ReverseFind(u'/')) + u"/share/lumdex";
  EXPECT_EQ(CString(g_fontFolder.wideChars()), data + u"/Fonts/");
  const char* plotStyles = std::getenv("DDPLOTSTYLEPATHS");
  ASSERT_NE(plotStyles, nullptr);
  EXPECT_EQ(std::string(plotStyles), (data + u"/Plot Styles").toNarrow(65001));
  EXPECT_EQ(CMainFrame::LocalBulletinPath(), data + u"/Resource/Adv.xml");
  // No locale of the user's: numbers keep ".".
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  CString measured;
  // Six decimals are the default of %f. Under a locale with a decimal comma the same call would
  // give 17,407500.
  measured.Format(u"%f", 17.4075);
  EXPECT_EQ(measured, CString(u"17.407500"));
  LOGFONTW thin{}, bold{};
  g_fontThin.GetLogFont(&thin);
  g_fontBold.GetLogFont(&bold);
  EXPECT_EQ(thin.lfWeight, 100);
  EXPECT_EQ(bold.lfWeight, 700);
  EXPECT_EQ(thin.lfHeight, 14);
}

// The DXF names of the dynamic-block classes.
std::vector<std::u16string> dynamicBlockDxfNames() {
  std::vector<std::u16string> names;
// The .def file holds one use of this macro per class. Defined this way, each row becomes a
// push_back, so the list follows the module's own table and needs no second copy here. A row with
// an empty DXF name adds nothing, and the #undef frees the name for another expansion.
#define ODDB_DYNBLOCKS_CLASS(row, name, Class, Parent, constructor, dwgVersion, maintenance,       \
                             proxyFlags, dxfName, application, customFlags)                        \
  if (*dxfName)                                                                                    \
    names.push_back(dxfName);
#include "modules/dynblocks/module/DynBlocksClasses.def"
#undef ODDB_DYNBLOCKS_CLASS
  return names;
}

// Walks the whole class dictionary in id order and compares DXF names, since the search is not by
// the dictionary's key. Entries that are not classes fail the cast and are passed over. Null means
// that no registered class has the name.
OdRxClass* classOfDxfName(const std::u16string& dxfName) {
  for (OdRxDictionaryIteratorPtr it = odrxGetClassDictionary()->newIterator(kOdRxDictIdOrder);
       !it->isDone(); it->advance()) {
    auto* objectClass = dynamic_cast<OdRxClass*>(it->object().get());
    if (objectClass && objectClass->dxfClassName() == dxfName.c_str())
      return objectClass;
  }
  return nullptr;
}

TEST(AppStartup, DynamicBlockModulesAreLoadedAndDrawingsKeepTheirGraphs) {
  apptest::startedApp();
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  EXPECT_FALSE(linker->getModule(u"TD_DynBlocks.tx").isNull());
  EXPECT_FALSE(linker->getModule(u"ExDynamicBlocks.tx").isNull());
  const std::vector<std::u16string> dxfNames = dynamicBlockDxfNames();
  // The count keeps the loop below honest: with an empty table it would pass without looking up a
  // single class.
  EXPECT_EQ(dxfNames.size(), 40u);
  for (const std::u16string& name : dxfNames)
    EXPECT_NE(classOfDxfName(name), nullptr) << CString(name).toNarrow(65001);
  // The classes a second time: "Extended error".
  OdRxModule* again = TD_DynBlocksModule::createModule(u"TD_DynBlocks");
  try {
    again->initApp();
    // Reached only if initApp returns without throwing, which would mean the duplicate
    // registration was accepted.
    ADD_FAILURE() << "registered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
  // The module is held by a raw pointer, so it has to be released by hand, after the expected
  // exception as well.
  again->deleteModule();

  // Exactly the dynamic-block grips on block references; none once the module goes.
  const auto extension = [] {
    // Asked anew at each call, because unloading and loading the module changes the answer. A
    // pointer kept from the first call would still hold the old extension object and hide the
    // change.
    return OdDbBlockReference::classDescriptor()->extensionFor(OdDbGripPointsPE::classDescriptor());
  };
  EXPECT_NE(dynamic_cast<OdDbDynBlockReferenceGripPointsPE*>(extension().get()), nullptr);
  ASSERT_TRUE(linker->unloadModule(u"ExDynamicBlocks"));
  EXPECT_TRUE(extension().isNull());
  // The application is shared, so the module is loaded back. Without it, later tests would find
  // block references without their grip extension.
  ASSERT_FALSE(linker->loadModule(u"ExDynamicBlocks", false).isNull());

  // A drawing keeps its dynamic block's graph with every node as itself.
  CDwgDoc doc;
  ASSERT_TRUE(doc.LoadDrawing(
      CString(wide(std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1015.dwg"))));
  const OdDbBlockTablePtr blocks =
      OdDbBlockTable::cast(doc.database()->getBlockTableId().openObjectOrThrow().get());
  // A block missing from the drawing ends the test here with an exception, before the graph is
  // looked for.
  const OdDbObjectPtr block = blocks->getAt(u"my-dynamic-block").openObjectOrThrow();
  const OdDbEvalGraphPtr graph = OdDbEvalGraph::graphOf(block, u"ACAD_ENHANCEDBLOCK");
  ASSERT_FALSE(graph.isNull());
  OdDbEvalNodeIdArray nodes;
  graph->listNodeIds(nodes);
  // An empty graph would let the loop below succeed with no node opened.
  EXPECT_FALSE(nodes.isEmpty());
  for (const OdDbEvalNodeId node : nodes) {
    const OdDbEvalExprPtr expression = graph->openNode(node);
    ASSERT_FALSE(expression.isNull()) << node;
  }
  // The load's progress leaves the status bar idle again for the tests after this one.
  apptest::startedApp().mainFrame()->SetStatusText(u"");
}

TEST(CommandLine, SaveAndExitSwitches) {
  // One row gives the arguments as the program receives them, then the file, the save path and the
  // exit flag expected from them.
  struct Case {
    std::vector<std::u16string> arguments;
    std::u16string file;
    std::u16string save;
    int exit;
  };
  // The save path is joined to its switch: -s/d/b.dwg gives /d/b.dwg. Switches match in either
  // letter case and may stand before the file. A bare -s leaves the save path empty, and -r is not
  // mistaken for a file name.
  const Case cases[] = {
      {{u"/d/a.dwg"}, u"/d/a.dwg", u"", 0},
      {{u"/d/a.dwg", u"-s/d/b.dwg", u"-exit"}, u"/d/a.dwg", u"/d/b.dwg", 1},
      {{u"-S/d/c.dwg", u"/d/a.dwg"}, u"/d/a.dwg", u"/d/c.dwg", 0},
      {{u"-EXIT"}, u"", u"", 1},
      {{u"-s"}, u"", u"", 0},
      {{u"-r"}, u"", u"", 0},
  };
  CLumdexApp& app = apptest::startedApp();
  // ParseCommandLine reads the application's own argument list, so the real one is kept here and
  // put back after the loop.
  const std::vector<CString> saved = app.m_arguments;
  for (const Case& c : cases) {
    // A new object for each row, so that a save path or exit flag from the row before cannot pass
    // for a result of this one.
    CFullCommandLineInfo info;
    app.m_arguments.assign(c.arguments.begin(), c.arguments.end());
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_strFileName, CString(c.file));
    EXPECT_EQ(info.m_strSavePath, CString(c.save));
    EXPECT_EQ(info.m_bExitAfter, c.exit);
  }
  app.m_arguments = saved;
}

TEST(AppSettings, DefaultsAndSectionsIgnoringCase) {
  CLumdexApp& app = apptest::startedApp();
  // The fresh profile gave every default.
  EXPECT_EQ(app.m_nThumbnailType, 3);
  EXPECT_EQ(app.m_nToolMode, 1);
  EXPECT_EQ(app.m_crBackground, 0u);
  EXPECT_EQ(app.m_crPaperBackground, 0xFFFFFFu);
  EXPECT_EQ(app.m_crThumbnailBackground, 0xFFFFFFu);
  EXPECT_EQ(app.m_strDisplayDevice, OdString(u"WinGDI.txv"));
  EXPECT_EQ(app.m_nCADVer, 0);
  EXPECT_EQ(app.m_nImageWidth, 1189);
  EXPECT_EQ(app.m_nImageHeight, 841);
  EXPECT_EQ(app.m_nDwfCreateView, 1);
  EXPECT_EQ(app.m_nPdfCreateView, 1);
  EXPECT_EQ(app.m_nPdfPaperType, 3);
  EXPECT_EQ(app.m_nPdfPaperDirect, 0);
  EXPECT_EQ(app.m_strLanguage, CString(u"CHS"));
  // "options" and "Options" are one section; text that is no number gives the ribbon.
  app.WriteProfileString(u"options", u"ApplicationToolMode", u"abc");
  app.WriteProfileInt(u"FORMAT", u"Background colour", 0x00FF00);
  app.LoadSettings();
  EXPECT_EQ(app.m_nToolMode, 0);
  EXPECT_EQ(app.m_crBackground, 0x00FF00u);
  // The defaults return to the profile before the conversion part. The tool mode is written as
  // text, and the last check finds it read back as 1.
  app.WriteProfileString(u"Options", u"ApplicationToolMode", u"1");
  app.WriteProfileInt(u"Format", u"Background colour", 0);
  // The conversion settings go back as integers.
  app.m_nCADVer = 2;
  app.m_nImageWidth = 640;
  app.SaveConvertSettings();
  // The default of -1 would come back as a huge unsigned number if the key were missing, so it
  // cannot be confused with a stored value. The two reads also spell the section differently.
  EXPECT_EQ(app.GetProfileInt(u"convert", u"CADVer", -1), 2u);
  EXPECT_EQ(app.GetProfileInt(u"Convert", u"ImageWidth", -1), 640u);
  app.m_nCADVer = 0;
  app.m_nImageWidth = 1189;
  // The defaults must be saved before the reload, or LoadSettings would bring back the 2 and the
  // 640 written above.
  app.SaveConvertSettings();
  app.LoadSettings();
  EXPECT_EQ(app.m_nToolMode, 1);
}

// Checks the frame in the tool-bar mode that the default settings give, with its panes as they
// stand after start-up.
TEST(MainFrame, PanesBarsAndClassification) {
  CLumdexApp& app = apptest::startedApp();
  CMainFrame* frame = app.mainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->ribbonMode());
  EXPECT_EQ(frame->m_wndLocalRes.GetDlgCtrlID(), 134);
  EXPECT_EQ(frame->m_wndProperties.GetDlgCtrlID(), 32873);
  EXPECT_EQ(frame->m_wndOutput.GetDlgCtrlID(), 149);
  EXPECT_EQ(frame->m_wndLocalRes.GetCaption(), CString(u"本机图纸资源"));
  EXPECT_EQ(frame->m_wndOutput.GetCaption(), CString(u"命令窗口"));
  EXPECT_EQ(frame->m_wndProperties.GetCaption(), CString(u"属性"));
  EXPECT_TRUE(frame->m_wndOutput.IsVisible());
  EXPECT_FALSE(frame->m_wndProperties.IsVisible());
  EXPECT_EQ(frame->m_wndStatusBar.GetCount(), 3);
  // Idle, the message pane reads "ready" (tests before this one may have loaded drawings).
  frame->SetStatusText(u"");
  EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1), CString(u"就绪"));
  EXPECT_GT(frame->m_wndToolBar.GetCount(), 40);
  // The look of the workspace, default 216, written back on a change.
  EXPECT_EQ(app.m_nAppLook, 216);
  frame->SendMessage(WM_COMMAND, 215);
  // The default of 0 shows that the new look was really stored and not just applied.
  EXPECT_EQ(app.GetInt(u"ApplicationLook", 0), 215);
  // The look goes back to 216 for the tests that share this frame.
  frame->SendMessage(WM_COMMAND, 216);
  struct Case {
    const char16_t* path;
    int kind;
  };
  // An unfinished extension counts as the one it begins: .dw as .dwg, .jp as .jpg, and a lone dot
  // as a drawing. One that runs on past a known extension, such as .dwfx, gives -1. Letter case is
  // ignored, and a dot in a folder's name is no extension.
  const Case cases[] = {{u"/a/b.DWG", 0}, {u"/a/b.dw", 0},  {u"/a/b.", 0},    {u"/a/b.jpg", 1},
                        {u"/a/b.jp", 1},  {u"/a/b.psd", 2}, {u"/a/b.pdf", 3}, {u"/a/b.dwfx", -1},
                        {u"/a.b/c", -1},  {u"/a/b.txt", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(CMainFrame::ClassifyFileType(c.path), c.kind) << CString(c.path).toNarrow(65001);
}

// Every button of the tool bar tells what it does: a Chinese tip (the text after the string's
// line break) and a picture of its own in the strip.
TEST(MainFrame, EveryToolBarButtonHasATipAndAPictureOfItsOwn) {
  apptest::startedApp();
  SIZE size{};
  std::span<const UINT> items;
  ASSERT_TRUE(lumdex::user::findToolBar(IDR_MAINFRAME, size, items));
  const QImage strip(QStringLiteral(":/app/art/toolbar128.png"));
  ASSERT_FALSE(strip.isNull());
  std::vector<QImage> pictures;
  // A zero in the list is no button and has no picture, so it must not move the place in the strip
  // on: for the items A, 0, B, the picture of B is the second.
  for (UINT id : items) {
    if (id == 0)
      continue;
    CString text;
    text.LoadString(id);
    const int newline = text.Find(u'\n');
    // A string without a line break gives an empty tip, which the next check reports together with
    // the button's id.
    const CString tip = newline < 0 ? CString() : text.Mid(newline + 1);
    EXPECT_FALSE(tip.IsEmpty()) << id;
    // 0x4E00 is where the CJK ideographs begin in Unicode. The length is tested first so that an
    // empty tip yields 0 and its first character is not read.
    EXPECT_GE(tip.GetLength() > 0 ? tip[0] : 0, 0x4E00) << id;
    // The pictures taken so far give the offset: with three taken, the fourth begins at 3 *
    // size.cx.
    const QImage picture = strip.copy(int(pictures.size()) * size.cx, 0, size.cx, size.cy);
    for (const QImage& other : pictures)
      EXPECT_NE(picture, other) << id;
    pictures.push_back(picture);
  }
  // The strip must end exactly after the last button's picture. A picture without a button, or a
  // button without one, makes the widths differ.
  EXPECT_EQ(int(pictures.size()) * size.cx, strip.width());
}

TEST(MainFrame, WebLinksGoThroughTheShell) {
  CLumdexApp& app = apptest::startedApp();
  const std::size_t before = apptest::shellRecord().size();
  app.mainFrame()->SendMessage(WM_COMMAND, 32783);
  const auto record = apptest::shellRecord();
  ASSERT_EQ(record.size(), before + 1);
  // Only the end of the address is compared, so the test does not depend on the host.
  EXPECT_NE(record.back().find("/feedback.asp?soft=LumdexPlus&lang=CHS"), std::string::npos);
}

// With no program to open a link (no opener on the path, nothing recorded), 检查新版本 says so in
// a box that shows the link.
TEST(MainFrame, ALinkThatCannotBeOpenedIsShownInABox) {
  CLumdexApp& app = apptest::startedApp();
  // Both values are copied into strings, since the pointers from getenv need not stay valid once
  // the environment is changed.
  const std::string record = std::getenv("LUMDEX_SHELL_RECORD");
  const std::string path = std::getenv("PATH");
  // An existing but empty folder as the whole PATH makes every search for a program fail.
  const std::string empty = apptest::tempFolder() + "/no-opener";
  std::filesystem::create_directories(empty);
  ::unsetenv("LUMDEX_SHELL_RECORD");
  ::setenv("PATH", empty.c_str(), 1);
  // The answer has to be ready before the command is sent: the box opens inside SendMessage and
  // waits there for its OK.
  apptest::ScriptedAnswers script({u"OK"});
  app.mainFrame()->SendMessage(WM_COMMAND, ID_HELP_NEWVERSION);
  ::setenv("PATH", path.c_str(), 1);
  ::setenv("LUMDEX_SHELL_RECORD", record.c_str(), 1);
  const std::string asked = script.questions();
  EXPECT_NE(asked.find("无法打开链接，请复制以下地址到浏览器中打开："), std::string::npos) << asked;
  EXPECT_NE(asked.find("/CheckNewVer.asp?lang=CHS"), std::string::npos) << asked;
}

TEST(OpenDispatcher, ExtensionsPickTheirRoad) {
  CLumdexApp& app = apptest::startedApp();
  const std::size_t before = apptest::shellRecord().size();
  // The folder's name has a dot of its own. For a.folder/file a search for the last dot of the
  // whole path would find an extension that the file does not have.
  const std::string folder = apptest::tempFolder() + "/a.folder";
  std::filesystem::create_directories(folder);
  // Each temporary stream closes at the end of its statement, so the file is complete before it is
  // opened below.
  std::ofstream(folder + "/plan.dwfx") << "x";
  std::ofstream(folder + "/file") << "x";
  // Null here means that there is no document, not that the open failed: the two files went to the
  // shell, as the record's growth by two shows.
  EXPECT_EQ(app.OpenFileByType(wide(folder + "/plan.dwfx").c_str()), nullptr);
  EXPECT_EQ(app.OpenFileByType(wide(folder + "/file").c_str()), nullptr);
  EXPECT_EQ(apptest::shellRecord().size(), before + 2);
  // A drawing that is not there opens nothing, and the box says it is not found.
  const int drawings = documentCount(app.m_pDrawingTemplate);
  // The extension .dw is treated as a drawing's, so this path reaches the drawing road and its
  // message and is not handed to the shell.
  EXPECT_EQ(app.OpenFileByType(wide(folder + "/nonexistent.dw").c_str()), nullptr);
  EXPECT_EQ(documentCount(app.m_pDrawingTemplate), drawings);
  EXPECT_EQ(apptest::shellRecord().size(), before + 2);
  std::ifstream log(apptest::tempFolder() + "/responder.log");
  // Stream buffer iterators take the log as it is, with spaces and line ends, so the message can
  // be found whole.
  const std::string logged((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(logged.find("找不到图纸文件<" + folder + "/nonexistent.dw>"), std::string::npos)
      << logged;
  // Pictures give no document until their readers exist.
  EXPECT_EQ(app.OpenFileByType(wide(folder + "/x.png").c_str()), nullptr);
}

TEST(OpenDispatcher, SamePathActivatesAndCaseMakesTwoFiles) {
  CLumdexApp& app = apptest::startedApp();
  const std::string folder = apptest::tempFolder() + "/open";
  std::filesystem::create_directories(folder);
  const std::string sample = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018.dwg";
  // The two copies differ only in the case of one letter, which needs a file system that tells
  // them apart. copy_file throws when the target exists, so the folder must not hold them yet.
  std::filesystem::copy_file(sample, folder + "/Plan.dwg");
  std::filesystem::copy_file(sample, folder + "/plan.dwg");
  const int drawings = documentCount(app.m_pDrawingTemplate);
  CDocument* first = app.OpenFileByType(wide(folder + "/Plan.dwg").c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(static_cast<CDwgDoc*>(first)->database(), nullptr);
  // The same file by another spelling is activated, not opened again.
  EXPECT_EQ(app.OpenFileByType(wide(folder + "/./Plan.dwg").c_str()), nullptr);
  EXPECT_EQ(documentCount(app.m_pDrawingTemplate), drawings + 1);
  CDocument* second = app.OpenFileByType(wide(folder + "/plan.dwg").c_str());
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(documentCount(app.m_pDrawingTemplate), drawings + 2);
  // The output pane logged the opens.
  CString output;
  app.mainFrame()->m_wndOutput.m_wndOutput.GetWindowText(output);
  // The pane may already hold lines of other tests, so the message is searched for anywhere in the
  // text.
  EXPECT_GE(output.Find(CString(u"打开文件<") + wide(folder + "/Plan.dwg").c_str() + u">"), 0);
  // Closed last, because the document counts above need both still open.
  first->OnCloseDocument();
  second->OnCloseDocument();
}

TEST(OpenDispatcher, FileNewOnceAndConversion) {
  CLumdexApp& app = apptest::startedApp();
  const int browsers = documentCount(app.m_pBrowserTemplate);
  // A browser is already open from start-up, so a new file adds no second one.
  app.OnFileNew();
  EXPECT_EQ(documentCount(app.m_pBrowserTemplate), browsers);
  CString error;
  const std::string notDrawing = apptest::tempFolder() + "/not.dwg";
  std::ofstream(notDrawing) << "not a drawing";
  EXPECT_FALSE(app.ConvertDrawingVersion(wide(notDrawing).c_str(),
                                         wide(notDrawing + ".out").c_str(), error));
  // The message has to begin with this text, hence position 0 and not just any match.
  EXPECT_EQ(error.Find(u"读取文件["), 0);
  // A drawing converted to the 2000 release reads back as one.
  const std::string sample = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018.dwg";
  const std::string converted = apptest::tempFolder() + "/converted.dwg";
  // The same string still holds the failure message from above. It is emptied so that the check
  // after the conversion sees only what this call wrote.
  error.Empty();
  ASSERT_TRUE(app.ConvertDrawingVersion(wide(sample).c_str(), wide(converted).c_str(), error))
      << error.toNarrow(65001);
  EXPECT_TRUE(error.IsEmpty());
  OdDbDatabasePtr back = app.readDrawing(OdString(wide(converted).c_str()));
  ASSERT_FALSE(back.isNull());
  // The source is an AC1018 file, so a plain copy of it would not read back with this version.
  EXPECT_EQ(back->originalFileVersion(), OdDb::DwgVersion(23));
  // DWF is not written, and says so.
  error.Empty();
  // The sample was converted successfully just above, so a failure here comes from the target
  // format and not from reading the drawing.
  EXPECT_FALSE(app.ConvertDrawingToDwf(wide(sample).c_str(), u"/a.dwf", error));
  EXPECT_EQ(error, CString(u"不支持转换为DWF：本程序不能写出DWF文件"));
}

} // namespace
