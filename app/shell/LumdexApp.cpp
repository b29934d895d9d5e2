/*
 * Starts the program, does its idle work and takes it down again. InitInstance goes through
 * numbered steps in a fixed order: a start with one plain file argument may be passed to a copy
 * already running, else settings, engine, templates, main frame and command line follow, later
 * steps using what earlier ones set up. OnIdle writes out kept engine warnings and closes the
 * splash. ExitInstance goes by the flag and the token the start left behind, so it also serves a
 * start that stopped halfway. Status and output calls go to the main frame and do nothing while
 * there is none.
 */
#include "app/shell/LumdexApp.h"

#include "app/browser/LumdexDoc.h"
#include "app/browser/LumdexView.h"
#include "app/documents/ConvertDocs.h"
#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/resources/Resource.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/DwfThumbnail.h"
#include "app/shell/HandOver.h"
#include "app/shell/MainFrm.h"
#include "app/shell/StaticModules.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "display/bridge/module/OdGsBridgeModule.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/win32/module/WinModulePath.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/text/OdCaseFold.h"

#include <cstdlib>
#include <cstring>

OdString g_acadLocation;
// Ends in "/", which InitInstance adds, and is empty until that step has run.
OdString g_fontFolder;
CFont g_fontThin;
CFont g_fontBold;

namespace {

// Null means the application's own table. StartEngine reads it, so a test has to set it before
// InitInstance.
const OdRxStaticModuleEntry* s_testModuleTable = nullptr;

// The numeric value of a decimal text, as the C run-time reads it: 0 when it is no number.
int decimalOf(const CString& text) {
  // Leading digits count and the rest is dropped: "2x" gives 2.
  return std::atoi(text.toNarrow(65001).c_str());
}

} // namespace

// Null while the framework has no application object; callers in the main frame test for that.
CLumdexApp* lumdexApp() {
  return static_cast<CLumdexApp*>(AfxGetApp());
}

BEGIN_MESSAGE_MAP(CLumdexApp, CWinAppEx)
ON_COMMAND(ID_FILE_NEW, &CLumdexApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CLumdexApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup)
ON_COMMAND(ID_APP_ABOUT, &CLumdexApp::OnAppAbout)
END_MESSAGE_MAP()

CLumdexApp::CLumdexApp() : m_strDisplayDevice(u"WinGDI.txv"), m_strLanguage(u"CHS") {
  setMtMode(kExMtModeProgram);
}

CLumdexApp::~CLumdexApp() = default;

// Keeps the pointer, not a copy, so the table has to outlive the engine's start. Null goes back to
// the application's own.
void CLumdexApp::SetModuleTableForTest(const OdRxStaticModuleEntry* table) {
  s_testModuleTable = table;
}

// FALSE ends the program without its message loop. The framework still calls ExitInstance, which
// looks at m_bEngineStarted and m_gdiplusToken to see what there is to undo.
BOOL CLumdexApp::InitInstance() {
  lumdex::app::registerResources();
  // 1. Common controls, the framework.
  INITCOMMONCONTROLSEX controls{8, 0xFF};
  // The first value is the structure's size, two fields of 4 bytes, by which the call knows its
  // version.
  InitCommonControlsEx(&controls);
  CWinAppEx::InitInstance();
  m_pszAppName.LoadString(IDS_APP_TITLE_TEXT);
  // 2. A running copy takes the file.
  if (HandOverToRunningCopy())
    return FALSE;
  // 3. OLE and controls.
  if (!AfxOleInit()) {
    AfxMessageBox(IDP_OLE_INIT_FAILED);
    return FALSE;
  }
  AfxEnableControlContainer();
  // 4. The profile.
  SetRegistryKey(u"Quenrix");
  // Keeps six recent files. SetRegistryKey has to come first: it moves the profile from an INI
  // file to the registry.
  LoadStdProfileSettings(6);
  // 5. Fonts.
  LOGFONTW font{};
  font.lfHeight = 14;
  // Copies 12 bytes: five letters and the closing zero, two bytes each.
  std::memcpy(font.lfFaceName, u"Arial", sizeof(u"Arial"));
  for (auto [target, weight] : {std::pair{&g_fontThin, 100}, std::pair{&g_fontBold, 700}}) {
    // CreateFontIndirect wants an empty object, so a font left from an earlier start in this
    // process is released first.
    target->DeleteObject();
    font.lfWeight = weight;
    target->CreateFontIndirect(&font);
  }
  // 6. Settings. (No locale: numbers keep "." whatever the user's locale.)
  LoadSettings();
  // 8. Folders.
  g_acadLocation = OdString(FindAcadLocation().GetString());
  g_fontFolder = OdString((GetDataDirectory(u"Fonts") + u"/").GetString());
  // 9. The engine; 10. the start-up modules, released at once.
  if (!StartEngine()) {
    AfxMessageBox(IDS_ENGINE_FAILED);
    return FALSE;
  }
  for (const OdChar* name : {u"GripPoints", u"TD_DynBlocks", u"ExDynamicBlocks",
                             u"PlotSettingsValidator", u"RecomputeDimBlock"})
    odrxGetDynamicLinker()->loadModule(name, true);
  // 11. GDI+, and the browser's pictures of DWF files that it decodes.
  Gdiplus::GdiplusStartupInput gdiplus;
  // The token stays 0 until here, which tells ExitInstance that GDI+ has nothing to shut down.
  GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr);
  lumdex::app::registerDwfThumbnailProvider();
  // 12. Keywords; 13. the Feature Pack's managers.
  BuildCommandTable();
  // The managers come before the main frame, since PreLoadState adds menus to the context menu
  // manager.
  InitContextMenuManager();
  InitKeyboardManager();
  InitTooltipManager();
  CMFCToolTipInfo tips;
  tips.m_bVislManagerTheme = TRUE;
  GetTooltipManager()->SetTooltipParams(AFX_TOOLTIP_TYPE_ALL, RUNTIME_CLASS(CMFCToolTipCtrl),
                                        &tips);
  InitShellManager();
  // 14. Templates; 15. the main frame.
  if (!RegisterTemplates() || !CreateMainFrame())
    return FALSE;
  // 16. The command line.
  CFullCommandLineInfo commandLine;
  ParseCommandLine(commandLine);
  if (!ProcessCommandLine(commandLine))
    return FALSE;
  // 17. Shown (unless the command line's drawing showed it: a second "normal" show would restore
  // the maximised window); 18. the plot-style folder.
  if (!m_pMainWnd->IsWindowVisible())
    m_pMainWnd->ShowWindow(m_nCmdShow);
  m_pMainWnd->UpdateWindow();
  SetPlotStylePathEnv();
  return TRUE;
}

// TRUE means the file was passed on and this process should end. "plan.dwg" alone is handed over;
// "plan.dwg -exit" has two arguments and starts a copy of its own. Where no block can be made or
// no window is found, the start goes on as usual.
BOOL CLumdexApp::HandOverToRunningCopy() {
  // One argument that is no switch; "-r" never hands over.
  if (m_arguments.size() != 1 || m_lpCmdLine == u"-r" || m_arguments[0].IsEmpty() ||
      m_arguments[0][0] == u'-')
    return FALSE;
  lumdex::app::HandOverBlock block;
  if (!lumdex::app::makeHandOverBlock(m_arguments[0], block))
    return FALSE;
  // CMainFrame::PreCreateWindow registers this class name, which is how one copy finds the other.
  HWND running = FindWindowW(lumdex::app::kFrameClassName, nullptr);
  if (!running)
    return FALSE;
  SetForegroundWindow(running);
  COPYDATASTRUCT data{1, sizeof(block), &block};
  // Sent, not posted: the block lives on this stack and has to last until the other copy has read
  // it. That copy takes the path and posts itself a message, so this call does not wait for the
  // drawing to load.
  SendMessageW(running, WM_COPYDATA, reinterpret_cast<WPARAM>(running),
               reinterpret_cast<LPARAM>(&data));
  return TRUE;
}

// The module table has to be in place before the engine starts. An exception leaves
// m_bEngineStarted false, so ExitInstance will not stop an engine that never came up.
BOOL CLumdexApp::StartEngine() {
  odrxSetStaticModuleTable(s_testModuleTable ? s_testModuleTable
                                             : lumdex::app::applicationModuleTable());
  try {
    oddbStartGraphicsEngine(static_cast<ExSystemServices*>(this));
  } catch (...) {
    return FALSE;
  }
  m_bEngineStarted = true;
  return TRUE;
}

BOOL CLumdexApp::RegisterTemplates() {
  struct Row {
    // The address of the application's member that receives the new template.
    CMultiDocTemplate** field;
    CRuntimeClass* document;
    CRuntimeClass* frame;
    CRuntimeClass* view;
  };
  const Row rows[] = {
      {&m_pBrowserTemplate, RUNTIME_CLASS(CLumdexDoc), RUNTIME_CLASS(CSeeFrame),
       RUNTIME_CLASS(CLumdexView)},
      {&m_pDrawingTemplate, RUNTIME_CLASS(CDwgDoc), RUNTIME_CLASS(CChildFrame),
       RUNTIME_CLASS(CDwgViewer)},
      {&m_pImageTemplate, RUNTIME_CLASS(CImageDoc), RUNTIME_CLASS(CChildFrame),
       RUNTIME_CLASS(CImageViewer)},
      {&m_pPsdTemplate, RUNTIME_CLASS(CImagePSDDoc), RUNTIME_CLASS(CChildFrame),
       RUNTIME_CLASS(CImagePSDViewer)},
      {&m_pPdfTemplate, RUNTIME_CLASS(CPDFDoc), RUNTIME_CLASS(CChildFrame),
       RUNTIME_CLASS(CPDFViewer)},
      {&m_pConvertTemplate, RUNTIME_CLASS(CConvertDoc), RUNTIME_CLASS(CChildFrame),
       RUNTIME_CLASS(CConvertView)},
  };
  for (const Row& row : rows) {
    *row.field = new CMultiDocTemplate(IDR_PlenvoTYPE, row.document, row.frame, row.view);
    if (!*row.field)
      return FALSE;
    // The document manager owns the template from here on; the member is a plain pointer to it.
    AddDocTemplate(*row.field);
  }
  return TRUE;
}

BOOL CLumdexApp::CreateMainFrame() {
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    // A frame that got a window deletes itself when the window is destroyed, so `delete` is left
    // for one that never had a window.
    if (frame->m_hWnd)
      frame->DestroyWindow();
    else
      delete frame;
    return FALSE;
  }
  // Set after LoadFrame has succeeded, so mainFrame() is still null while the frame's own OnCreate
  // runs.
  m_pMainWnd = frame;
  frame->DragAcceptFiles();
  return TRUE;
}

// The four explorer menus are entered under one shared name, the edit menu under its own.
void CLumdexApp::PreLoadState() {
  CString edit, explorer;
  edit.LoadString(IDS_EDIT_MENU);
  explorer.LoadString(IDS_EXPLORER);
  GetContextMenuManager()->AddMenu(edit, IDR_POPUP_EDIT);
  for (UINT menu : {IDR_POPUP_EXPLORER, IDR_POPUP_LIST, IDR_POPUP_LIST2, IDR_POPUP_TREE})
    GetContextMenuManager()->AddMenu(explorer, menu);
}

int CLumdexApp::ExitInstance() {
  // Only an engine that started is stopped.
  if (m_bEngineStarted) {
    // Documents hold databases: they go before the engine.
    CloseAllDocuments(TRUE);
    oddbStopGraphicsEngine();
    m_bEngineStarted = false;
  }
  if (m_gdiplusToken) {
    GdiplusShutdown(m_gdiplusToken);
    // With the token back at 0, a second call does not shut GDI+ down again.
    m_gdiplusToken = 0;
  }
  return CWinAppEx::ExitInstance();
}

BOOL CLumdexApp::OnIdle(LONG count) {
  const BOOL more = CWinAppEx::OnIdle(count);
  // Warnings given outside an open (a drawing drawn again, a thread) reach the command window.
  if (mainFrame())
    FlushWarnings();
  // The splash goes at the first idle pass that has the first drawing on screen (or no drawing
  // to wait for), at the latest on its timer.
  if (CMainFrame* frame = mainFrame();
      frame && frame->SplashShown() && !DrawingAwaitsFirstPicture())
    frame->CloseSplash();
  // The test hook's map follows the window at every idle pass.
  if (const char* map = std::getenv("LUMDEX_UI_MAP"); map && *map)
    if (CMainFrame* frame = mainFrame())
      frame->WriteUiMap(map);
  // The answer is the framework's own; the work above asks for no further pass. That is why the
  // main frame keeps a timer for the map.
  return more;
}

// Opening() covers a load still under way; the loop then looks for an opened drawing not yet
// painted once. GetNextDoc moves `position` on, so the loop has no step of its own.
bool CLumdexApp::DrawingAwaitsFirstPicture() const {
  if (CDwgDoc::Opening())
    return true;
  if (!m_pDrawingTemplate)
    return false;
  for (POSITION position = m_pDrawingTemplate->GetFirstDocPosition(); position;)
    if (auto* drawing = dynamic_cast<CDwgDoc*>(m_pDrawingTemplate->GetNextDoc(position));
        drawing && drawing->m_bFirstDrawPending)
      return true;
  return false;
}

// The framework comes here for recent and dropped files too, so they get the same choice by file
// type as the open command.
CDocument* CLumdexApp::OpenDocumentFile(LPCTSTR path) {
  if (!path)
    return CWinAppEx::OpenDocumentFile(path);
  return OpenFileByType(path);
}

// The framework strips the switch sign first, so "-sout.dwg" arrives as "sout.dwg" and gives the
// path "out.dwg". Whatever flag starts with "s" is taken as the save switch. The base class sees
// the last argument even when it is one of ours, because that call turns a file name found earlier
// into the FileOpen command: without it "plan.dwg -exit" would not open the plan.
void CFullCommandLineInfo::ParseParam(const char16_t* param, BOOL flag, BOOL last) {
  if (flag && (param[0] == u's' || param[0] == u'S')) {
    m_strSavePath = param + 1;
    if (last)
      CCommandLineInfo::ParseParam(param, flag, last);
    return;
  }
  if (flag && odrxCompareNoCase(param, u"exit") == 0) {
    m_bExitAfter = 1;
    if (last)
      CCommandLineInfo::ParseParam(param, flag, last);
    return;
  }
  CCommandLineInfo::ParseParam(param, flag, last);
}

// "plan.dwg -sout.dwg -exit" opens the browser, loads the plan, saves it as out.dwg and posts the
// quit message, which takes effect once the message loop runs. FALSE makes InitInstance fail.
BOOL CLumdexApp::ProcessCommandLine(CFullCommandLineInfo& info) {
  CDocument* document = nullptr;
  if (info.m_nShellCommand == CCommandLineInfo::FileOpen && !info.m_strFileName.IsEmpty()) {
    OnFileNew();
    // The window is up before the drawing loads, so that a refusal shows over it.
    m_pMainWnd->ShowWindow(m_nCmdShow);
    m_pMainWnd->UpdateWindow();
    document = OpenFileByType(info.m_strFileName);
    // A drawing that cannot be opened leaves the browser open; only a save of it fails the start.
    if (!document && !info.m_strSavePath.IsEmpty())
      return FALSE;
  } else if (!ProcessShellCommand(info)) {
    return FALSE;
  }
  BOOL result = TRUE;
  // A save switch without an opened document is ignored.
  if (!info.m_strSavePath.IsEmpty() && document && !document->OnSaveDocument(info.m_strSavePath))
    result = FALSE;
  if (info.m_bExitAfter)
    PostQuitMessage(0);
  return result;
}

// Has to run before the main frame is made, whose constructor copies m_nToolMode.
void CLumdexApp::LoadSettings() {
  m_nThumbnailType = GetProfileInt(u"Options", u"ThumbnailType", 3);
  // This value is stored as text. Text that is no number gives 0, not the default 1.
  m_nToolMode = decimalOf(GetProfileString(u"Options", u"ApplicationToolMode", u"1"));
  m_crBackground = GetProfileInt(u"Format", u"Background colour", 0);
  m_crPaperBackground = GetProfileInt(u"Format", u"Background Paper Colour", 0xFFFFFF);
  m_crThumbnailBackground = GetProfileInt(u"Format", u"Background Huma Colour", 0xFFFFFF);
  m_strDisplayDevice =
      OdString(GetProfileString(u"Options", u"DisplayDevice", u"WinGDI.txv").GetString());
  m_nCADVer = GetProfileInt(u"Convert", u"CADVer", 0);
  m_nImageType = GetProfileInt(u"Convert", u"ImageType", 0);
  m_crImageBg = GetProfileInt(u"Convert", u"ImageBgColor", 0);
  m_nImageWidth = GetProfileInt(u"Convert", u"ImageWidth", 1189);
  m_nImageHeight = GetProfileInt(u"Convert", u"ImageHeight", 841);
  m_nDwfCreateView = GetProfileInt(u"Convert", u"DwfCreateView", 1);
  m_nPdfCreateView = GetProfileInt(u"Convert", u"PdfCreateView", 1);
  m_nPdfPaperType = GetProfileInt(u"Convert", u"PdfPaperType", 3);
  m_nPdfPaperDirect = GetProfileInt(u"Convert", u"PdfPaperDirect", 0);
}

// The "Convert" names have to match those LoadSettings reads, or a saved choice is lost at the
// next start.
void CLumdexApp::SaveConvertSettings() {
  WriteProfileInt(u"Convert", u"CADVer", m_nCADVer);
  WriteProfileInt(u"Convert", u"ImageType", m_nImageType);
  WriteProfileInt(u"Convert", u"ImageBgColor", static_cast<int>(m_crImageBg));
  WriteProfileInt(u"Convert", u"ImageWidth", m_nImageWidth);
  WriteProfileInt(u"Convert", u"ImageHeight", m_nImageHeight);
  WriteProfileInt(u"Convert", u"DwfCreateView", m_nDwfCreateView);
  WriteProfileInt(u"Convert", u"PdfCreateView", m_nPdfCreateView);
  WriteProfileInt(u"Convert", u"PdfPaperType", m_nPdfPaperType);
  WriteProfileInt(u"Convert", u"PdfPaperDirect", m_nPdfPaperDirect);
}

CString CLumdexApp::GetExeDirectory() {
  char16_t path[4096] = {};
  GetModuleFileNameW(nullptr, path, 4096);
  CString text(path);
  // ReverseFind gives -1 for a sign not found, so the larger value is the last separator of either
  // kind: "/opt/app/run" gives "/opt/app".
  const int slash = std::max(text.ReverseFind(u'/'), text.ReverseFind(u'\\'));
  return slash < 0 ? CString() : text.Left(slash);
}

CString CLumdexApp::GetDataDirectory(LPCTSTR name) {
  return CString(lumdex::programDataFolder(name).c_str());
}

void CLumdexApp::SetPlotStylePathEnv() {
  // The 1 below replaces a value inherited from the environment.
  const CString folder = GetDataDirectory(u"Plot Styles");
  ::setenv("DDPLOTSTYLEPATHS", folder.toNarrow(65001).c_str(), 1);
}

// The handle is tested as well, since the frame object can outlive its window.
CMainFrame* CLumdexApp::mainFrame() const {
  return m_pMainWnd && m_pMainWnd->m_hWnd ? static_cast<CMainFrame*>(m_pMainWnd) : nullptr;
}

// In ribbon mode the frame also handles waiting messages, so other handlers may run before this
// returns. FALSE means there is no frame or the program is quitting.
BOOL CLumdexApp::ShowStatusText(LPCTSTR text) {
  CMainFrame* frame = mainFrame();
  return frame ? frame->SetStatusText(text) : FALSE;
}

BOOL CLumdexApp::ShowStatusText2(LPCTSTR text) {
  CMainFrame* frame = mainFrame();
  return frame ? frame->SetStatusDetail(text) : FALSE;
}

BOOL CLumdexApp::ShowStatusTextById(UINT id) {
  CString text;
  text.LoadString(id);
  return ShowStatusText(text);
}

void CLumdexApp::WriteOutputLine(LPCTSTR text) {
  if (CMainFrame* frame = mainFrame())
    frame->OutputMessage(text);
}

BOOL CLumdexApp::IsOutputPaneVisible() {
  CMainFrame* frame = mainFrame();
  return frame && frame->m_wndOutput.m_hWnd && frame->m_wndOutput.IsVisible();
}

void CLumdexApp::OnAppAbout() {
  CAboutDlg dialog;
  dialog.DoModal();
}
