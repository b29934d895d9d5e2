/*
 * Provides the application, document, view and frames that the framework tests drive, with the
 * strings, menus and keys they load. Message maps lead from the command ids to small handlers that
 * append a name to the shared trail or keep their arguments in fields for a test to read.
 * StartForTest has to come first: it registers the resources before the document template and main
 * frame that use them are made. One global application object serves the tests, so its template
 * and main frame carry over from one to the next.
 */
#include "platform/mfc/tests/MfcTestApp.h"

#include "platform/user/WinResources.h"

#include <stdexcept>

namespace mfctest {

std::vector<std::string> trail;

namespace {

// The document type's entry is one text split at line breaks; its first part, the window title, is
// empty.
constexpr lumdex::user::StringResource kStrings[] = {
    {AFX_IDS_APP_TITLE, "Lumdex 测试"},
    {128, "Lumdex 测试"},
    {IDR_TESTTYPE, "\nTest\nTest\nTest Files (*.tst)\n.tst\nTest.Document\nTest.Document"},
};

// The first number is the nesting depth: entries at 1 belong to the popup at 0 above them.
constexpr lumdex::user::MenuResourceItem kMainMenu[] = {
    {0, MF_POPUP, 0, u"文件(&F)"},
    {1, MF_STRING, ID_FILE_NEW, u"新建(&N)\tCtrl+N"},
    {1, MF_STRING, ID_FILE_OPEN, u"打开(&O)...\tCtrl+O"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, u"最近的文件"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_APP_EXIT, u"退出(&X)"},
};

// Tests reach the second popup by position 1 and its items by their exact labels, so moving or
// renaming them breaks those tests.
constexpr lumdex::user::MenuResourceItem kDocumentMenu[] = {
    {0, MF_POPUP, 0, u"文件(&F)"},
    {1, MF_STRING, ID_FILE_NEW, u"新建(&N)\tCtrl+N"},
    {1, MF_STRING, ID_FILE_CLOSE, u"关闭(&C)"},
    {1, MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, u"最近的文件"},
    {0, MF_POPUP, 0, u"测试(&T)"},
    {1, MF_STRING, ID_TEST_APP, u"应用"},
    {1, MF_STRING, ID_TEST_DISABLED, u"禁用"},
    {1, MF_STRING, ID_TEST_UNHANDLED, u"无处理"},
};

// FVIRTKEY makes 'N' a virtual key code, so Ctrl+N works whatever the letter's case.
constexpr ACCEL kKeys[] = {{FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(ID_FILE_NEW)}};

} // namespace

// The range takes in ten ids, 32910 to 32919, and stops just short of ID_TEST_DISABLED at 32920.
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_TEST_APP, &CTestApp::OnTestApp)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND_RANGE(ID_TEST_RANGE, ID_TEST_RANGE + 9, &CTestApp::OnTestRange)
ON_COMMAND(ID_TEST_DISABLED, &CTestApp::OnTestDisabled)
ON_UPDATE_COMMAND_UI(ID_TEST_DISABLED, &CTestApp::OnUpdateTestDisabled)
END_MESSAGE_MAP()

CTestApp::CTestApp() = default;

void CTestApp::OnTestApp() {
  // The handler sees the whole object: its other bases are where they belong.
  seenServicesMarker = servicesMarker;
  seenHostMarker = hostMarker;
  trail.push_back("app");
}

void CTestApp::OnTestRange(UINT id) {
  lastRangeId = id;
  trail.push_back("range");
}

// Records only that it ran; tests expect this entry to be absent while the update handler disables
// the command.
void CTestApp::OnTestDisabled() {
  trail.push_back("disabled ran");
}

void CTestApp::OnUpdateTestDisabled(CCmdUI* cmdUI) {
  cmdUI->Enable(disabledEnabled);
}

// Can be called before each test: the resources are registered every time, while the template and
// a live main frame are kept.
BOOL CTestApp::StartForTest() {
  lumdex::user::registerStrings(kStrings);
  lumdex::user::registerMenu(128, kMainMenu);
  lumdex::user::registerMenu(IDR_TESTTYPE, kDocumentMenu);
  lumdex::user::registerAccelerators(128, kKeys);
  m_pszAppName.LoadString(AFX_IDS_APP_TITLE);
  // The application keeps templates it is given, so a second call must not add another one for the
  // same document type.
  if (!m_pTemplate) {
    m_pTemplate = new CMultiDocTemplate(IDR_TESTTYPE, RUNTIME_CLASS(CTestDoc),
                                        RUNTIME_CLASS(CTestChildFrame), RUNTIME_CLASS(CTestView));
    AddDocTemplate(m_pTemplate);
  }
  // The window handle is checked as well as the pointer, so a frame object without a window is
  // replaced.
  if (m_pMainWnd && m_pMainWnd->m_hWnd)
    return TRUE;
  auto* frame = new CTestMainFrame;
  if (!frame->LoadFrame(128)) {
    delete frame;
    return FALSE;
  }
  m_pMainWnd = frame;
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  return TRUE;
}

// A CWinApp registers itself as the current application when constructed, so it is a global that
// exists before any test runs.
CTestApp theApp;

CTestApp& testApp() {
  return theApp;
}

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_TEST_DOC, &CTestDoc::OnTestDoc)
ON_COMMAND(ID_TEST_VIEW, &CTestDoc::OnTestView)
END_MESSAGE_MAP()

void CTestDoc::Serialize(CArchive& archive) {
  // Reading and writing both treat the document as a single line of text, so they have to change
  // together.
  if (archive.IsLoading())
    archive.ReadString(m_firstLine);
  else
    archive.WriteString(m_firstLine);
}

void CTestDoc::OnTestDoc() {
  trail.push_back("doc");
}

void CTestDoc::OnTestView() {
  // A text of its own tells this apart from the view's handling of the same command.
  trail.push_back("doc for view");
}

IMPLEMENT_DYNCREATE(CTestView, CView)

bool CTestView::handleViewCommand = true;

// The system assigns the number at run time, so the map entry refers to this variable instead of a
// constant.
static UINT registeredMessage = RegisterWindowMessageW(u"LUMDEX_TEST_REGISTERED");

// ID_TEST_VIEW uses the EX form because its handler returns whether it took the command; a plain
// ON_COMMAND handler always counts as having handled it.
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND_EX(ID_TEST_VIEW, &CTestView::OnTestViewEx)
ON_WM_TIMER()
ON_WM_SIZE()
ON_MESSAGE(WM_USER + 100, &CTestView::OnPrivate)
ON_REGISTERED_MESSAGE(registeredMessage, &CTestView::OnRegistered)
ON_COMMAND(ID_TEST_VIEW + 50, &CTestView::OnThrowing)
END_MESSAGE_MAP()

void CTestView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(10, 120, 200));
}

void CTestView::OnTestView() {
  trail.push_back("view");
}

BOOL CTestView::OnTestViewEx(UINT) {
  // FALSE means not handled, and the command continues to the document.
  if (!handleViewCommand)
    return FALSE;
  OnTestView();
  return TRUE;
}

void CTestView::OnTimer(UINT_PTR id) {
  lastTimer = static_cast<UINT>(id);
}

void CTestView::OnSize(UINT type, int cx, int cy) {
  // The base class handles the size first; the recorded value is the client size passed in.
  CView::OnSize(type, cx, cy);
  lastSize = CSize(cx, cy);
}

LRESULT CTestView::OnPrivate(WPARAM wParam, LPARAM lParam) {
  return static_cast<LRESULT>(wParam + static_cast<WPARAM>(lParam));
}

LRESULT CTestView::OnRegistered(WPARAM wParam, LPARAM) {
  return static_cast<LRESULT>(wParam * 2);
}

void CTestView::OnThrowing() {
  // A standard exception, not a CException, so the dispatch has to catch both kinds.
  throw std::runtime_error("a handler's engine error");
}

IMPLEMENT_DYNCREATE(CTestChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CTestChildFrame, CMDIChildWnd)
ON_COMMAND(ID_TEST_CHILD, &CTestChildFrame::OnTestChild)
END_MESSAGE_MAP()

void CTestChildFrame::OnTestChild() {
  trail.push_back("child");
}

IMPLEMENT_DYNCREATE(CTestMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CTestMainFrame, CMDIFrameWnd)
ON_COMMAND(ID_TEST_FRAME, &CTestMainFrame::OnTestFrame)
END_MESSAGE_MAP()

void CTestMainFrame::OnTestFrame() {
  trail.push_back("frame");
}

} // namespace mfctest
