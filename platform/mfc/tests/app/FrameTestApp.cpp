// A small application of the framework for the end-to-end test (not the product): an MDI frame
// with a Chinese menu, one document template, a view filled with a colour from the profile, the
// single-instance hand-over of the program's start and a check of the number locale. It writes
// what the test looks for to its standard output.

#include "platform/mfc/AfxEntry.h"
#include "platform/mfc/AfxFile.h"
#include "platform/mfc/AfxWin.h"
#include "platform/user/WinResources.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/win32/profile/WinProfile.h"
#include "platform/win32/text/WinText.h"

#include <QTabBar>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDR_DOCTYPE = 129;
constexpr LPCWSTR kFrameClass = u"LumdexFrameTestAppClass";

// The document string is split at newlines into seven fields; the leading newline leaves the
// first, the window title, empty.
constexpr lumdex::user::StringResource kStrings[] = {
    {AFX_IDS_APP_TITLE, "Lumdex 框架测试"},
    {IDR_MAINFRAME, "Lumdex 框架测试"},
    {IDR_DOCTYPE, "\nDrawing\nDrawing\nDrawing Files (*.dwg)\n.dwg\nDrawing.Document\nDrawing"},
};

// The grayed entry holds the place where the framework lists recent files.
constexpr lumdex::user::MenuResourceItem kMainMenu[] = {
    {0, MF_POPUP, 0, u"文件(&F)"},
    {1, MF_STRING, ID_FILE_NEW, u"新建(&N)\tCtrl+N"},
    {1, MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, u"最近的文件"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_APP_EXIT, u"退出(&X)"},
};

// The menu's "Ctrl+N" is only label text; this entry makes the key work.
constexpr ACCEL kKeys[] = {{FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(ID_FILE_NEW)}};

// Writes UTF-8 and flushes at once, because output to a pipe is otherwise held back and a waiting
// reader would not see the line.
void say(const CString& line) {
  std::printf("%s\n", line.toNarrow(65001).c_str());
  std::fflush(stdout);
}

class CDrawingDoc : public CDocument {
  DECLARE_DYNCREATE(CDrawingDoc)
public:
  // Reports the path without reading the file or calling the base class, so opening succeeds
  // whatever the path holds.
  BOOL OnOpenDocument(LPCTSTR path) override {
    say(u"open: " + CString(path));
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(CDrawingDoc, CDocument)

class CColourView : public CView {
  DECLARE_DYNCREATE(CColourView)
public:
  void OnDraw(CDC* dc) override {
    // Read again on each paint, so a changed profile value shows at the next repaint. A missing
    // value gives 0, which is black.
    const COLORREF colour = AfxGetApp()->GetProfileInt(u"Format", u"Background colour", 0);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, colour);
  }
};
IMPLEMENT_DYNCREATE(CColourView, CView)

class CChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CChildFrame)
public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override {
    // Has to be set before the base call so that the child window is created visible and
    // maximized.
    cs.style |= WS_VISIBLE | WS_MAXIMIZE;
    return CMDIChildWnd::PreCreateWindow(cs);
  }
};
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override {
    // A class with a fixed name is registered because a second start finds this window through
    // FindWindowW with kFrameClass. Registration must come before the window is created.
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kFrameClass;
    if (!AfxRegisterClass(&windowClass))
      AfxThrowResourceException();
    cs.lpszClass = kFrameClass;
    return CMDIFrameWnd::PreCreateWindow(cs);
  }
  // The sender's block is valid only during this call, so the path is copied into m_forwarded.
  // Opening is posted rather than done here, which lets the sender's SendMessage return without
  // waiting for the document. Blocks of another size or kind are ignored, yet still answered with
  // TRUE.
  afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT* data) {
    // The hand-over block: a 32-bit kind, then the path in the ANSI code page.
    if (data && data->lpData && data->cbData == 2052) {
      const char* bytes = static_cast<const char*>(data->lpData);
      std::int32_t kind = 0;
      std::memcpy(&kind, bytes, 4);
      // The length is bounded by the 2048 bytes after the kind, so a path without a terminator is
      // not read past the block.
      const std::string path(bytes + 4, strnlen(bytes + 4, 2048));
      if (kind == 1) {
        m_forwarded = CString(path.c_str());
        say(u"handover: " + m_forwarded);
        PostMessage(WM_USER + 100);
      }
    }
    return TRUE;
  }
  afx_msg LRESULT OnForwarded(WPARAM, LPARAM) {
    AfxGetApp()->OpenDocumentFile(m_forwarded);
    return 0;
  }
  afx_msg void OnFileNew() {
    // The frame's handler takes the command before the application sees it, so it has to call the
    // application's version itself. Tabs are reported afterwards to include the new one.
    AfxGetApp()->OnFileNew();
    reportTabs();
  }
  // Where the tabs of the MDI client lie on the screen.
  void reportTabs() {
    QWidget* client = lumdex::widgets::widgetOf(m_hWndMDIClient);
    auto* tabs = client ? client->findChild<QTabBar*>() : nullptr;
    if (!tabs)
      return;
    for (int i = 0; i < tabs->count(); ++i) {
      const QRect rect = tabs->tabRect(i);
      // Positions are relative to the top-level window; each line gives index, x, y, width and
      // height.
      const QPoint origin = tabs->mapTo(tabs->window(), rect.topLeft());
      std::printf("tab %d: %d %d %d %d\n", i, origin.x(), origin.y(), rect.width(), rect.height());
    }
    std::fflush(stdout);
  }
  CString m_forwarded;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_COPYDATA()
ON_MESSAGE(WM_USER + 100, &CMainFrame::OnForwarded)
ON_COMMAND(ID_FILE_NEW, &CMainFrame::OnFileNew)
END_MESSAGE_MAP()

// The number locale after the entry built the QApplication, with the user's locale set.
bool numbersReadAsC() {
  // Under a locale with a decimal comma, strtod would stop at the point and return 1.
  const bool parsed = std::strtod("1.5", nullptr) == 1.5;
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", 1.5);
  const bool printed = std::strcmp(text, "1.50") == 0;
  // Without this variable the profile check stays false, and so does the whole result.
  const char* folder = std::getenv("LUMDEX_TEST_FOLDER");
  bool profile = false;
  if (folder) {
    const CString ini = CString(std::string(folder).append("/check.ini").c_str());
    char written[32];
    // Seventeen significant digits restore a double exactly: 0.1 + 0.2 is written as
    // 0.30000000000000004, so the comparison after reading back can be exact.
    std::snprintf(written, sizeof written, "%.17g", 0.1 + 0.2);
    WritePrivateProfileStringW(u"Numbers", u"Real", CString(written), ini);
    char16_t back[64] = {};
    GetPrivateProfileStringW(u"Numbers", u"Real", u"", back, 64, ini);
    profile = std::strtod(CString(back).toNarrow(65001).c_str(), nullptr) == 0.1 + 0.2;
  }
  return parsed && printed && profile;
}

class CFrameTestApp : public CWinApp {
public:
  BOOL InitInstance() override {
    // Registration comes first because the title, the frame's menu and its keys are all looked up
    // by id below.
    lumdex::user::registerStrings(kStrings);
    lumdex::user::registerMenu(IDR_MAINFRAME, kMainMenu);
    lumdex::user::registerMenu(IDR_DOCTYPE, kMainMenu);
    lumdex::user::registerAccelerators(IDR_MAINFRAME, kKeys);
    m_pszAppName.LoadString(AFX_IDS_APP_TITLE);
    if (std::getenv("LUMDEX_TEST_LOCALE_CHECK")) {
      say(numbersReadAsC() ? u"locale: C numbers" : u"locale: wrong numbers");
      // FALSE ends the program here, before any window exists.
      return FALSE;
    }
    // The hand-over to a running copy, as the product's start makes it.
    const CString line = m_lpCmdLine;
    // "-r" skips the search for a running copy. Otherwise only a quoted path is handed over; with
    // no running window or an unquoted line, this copy starts normally.
    if (line != u"-r") {
      HWND running = ::FindWindowW(kFrameClass, nullptr);
      if (running && line.GetLength() > 3 && line[0] == u'"' &&
          line[line.GetLength() - 1] == u'"') {
        ::SetForegroundWindow(running);
        // Strips the quotes: a line of 7 characters, "a.dwg" with its quotes, gives the 5 from
        // index 1.
        const std::string path = line.Mid(1, line.GetLength() - 2).toNarrow(CP_ACP);
        char block[2052] = {};
        const std::int32_t kind = 1;
        std::memcpy(block, &kind, 4);
        // At most 2047 bytes are copied into the zeroed block, so its last byte remains a
        // terminator.
        std::memcpy(block + 4, path.data(), std::min<std::size_t>(path.size(), 2047));
        // The size must equal the 2052 that OnCopyData tests for. The block lives on the stack,
        // which is why the message is sent and not posted.
        COPYDATASTRUCT copy{1, sizeof block, block};
        ::SendMessageW(running, WM_COPYDATA, reinterpret_cast<WPARAM>(running),
                       reinterpret_cast<LPARAM>(&copy));
        say(u"handed over");
        return FALSE;
      }
    }
    // Selects the registry as profile store, so it precedes the loading of the recent files and
    // the view's colour lookup.
    SetRegistryKey(u"Quenrix");
    LoadStdProfileSettings(6);
    // Must be added before ProcessShellCommand, which creates or opens documents through the
    // templates.
    AddDocTemplate(new CMultiDocTemplate(IDR_DOCTYPE, RUNTIME_CLASS(CDrawingDoc),
                                         RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CColourView)));
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
      delete frame;
      return FALSE;
    }
    m_pMainWnd = frame;
    frame->DragAcceptFiles();
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info))
      return FALSE;
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->UpdateWindow();
    // Comes after showing and updating, when the tabs have their place in the maximized frame.
    // "ready" follows, so a reader that waits for it already has the tab lines.
    frame->reportTabs();
    say(u"ready");
    return TRUE;
  }
};

// Constructing this global registers it as the application object, which is how applicationMain
// can reach it without being passed it.
CFrameTestApp theApp;

} // namespace

int main(int argc, char** argv) {
  return lumdex::mfc::applicationMain(argc, argv);
}
