/*
 * Builds an MDI application that tests can drive, with made-up menus, strings and pictures, a
 * document type, and a main frame whose handlers write down what reached them. A test calls
 * makeFrame, which registers the resources and the document template before the window loads them,
 * then openDocument for child windows, and destroyFrame at the end. The application object and its
 * template outlive the frames, so later tests reuse them. Commands append to the shared trail,
 * while tab changes and tool bar resets go into lists held by the frame itself.
 */
#include "platform/mfc/featurepack/tests/FeaturePackTestApp.h"

#include "platform/user/WinResources.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

namespace fptest {

// Entries outlive the frame that wrote them, so a test comparing the whole list has to clear it
// first.
std::vector<std::string> trail;

namespace {

// The IDR_DOCTYPE string is split at its newlines into the template's fields, by position: the
// fourth is the file filter, the fifth the extension ".fpt". Dropping a newline shifts all later
// fields.
constexpr lumdex::user::StringResource kStrings[] = {
    {AFX_IDS_APP_TITLE, "Lumdex 功能包测试"},
    {IDR_MAINFRAME, "Lumdex 功能包测试"},
    {IDR_DOCTYPE, "\nDrawing\nDrawing\nDrawing Files (*.fpt)\n.fpt\nDrawing.Document\nDrawing"},
    {ID_INDICATOR_COORDS, "0.0000, 0.0000"},
    {ID_INDICATOR_SPACE, "模型"},
};

// The leading number is the depth: a popup at 0 owns the entries at 1 that follow it, up to the
// next popup.
constexpr lumdex::user::MenuResourceItem kMainMenu[] = {
    {0, MF_POPUP, 0, u"文件(&F)"},
    {1, MF_STRING, ID_FILE_NEW, u"新建(&N)\tCtrl+N"},
    {1, MF_STRING, ID_FILE_OPEN, u"打开(&O)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_APP_EXIT, u"退出(&X)"},
    {0, MF_POPUP, 0, u"视图(&V)"},
    {1, MF_STRING, ID_VIEW_STATUS_BAR, u"状态栏(&S)"},
    {1, MF_STRING, ID_FULLSCREEN, u"全屏显示(&C)"},
};

constexpr lumdex::user::MenuResourceItem kDocumentMenu[] = {
    {0, MF_POPUP, 0, u"文件(&F)"},
    {1, MF_STRING, ID_FILE_NEW, u"新建(&N)\tCtrl+N"},
    {1, MF_STRING, ID_FILE_CLOSE, u"关闭(&C)"},
    {0, MF_POPUP, 0, u"编辑(&E)"},
    {1, MF_STRING, ID_CUT, u"剪切(&T)"},
    {1, MF_STRING, ID_COPY, u"复制(&C)"},
    {1, MF_STRING, ID_PASTE, u"粘贴(&P)"},
    {0, MF_POPUP, 0, u"窗口(&W)"},
    {1, MF_STRING, ID_WINDOW_NEW, u"新建窗口(&N)"},
};

constexpr lumdex::user::MenuResourceItem kContextMenu[] = {
    {0, MF_POPUP, 0, u"编辑"},
    {1, MF_STRING, ID_CUT, u"剪切(&T)"},
    {1, MF_STRING, ID_COPY, u"复制(&C)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_NOTICE, u"通知(&N)"},
};

constexpr lumdex::user::ImageResource kImages[] = {
    {lumdex::user::ImageKind::Bitmap,
     IDB_ANIMATION,
     ":/fptest/tests/resources/animation373.png",
     {0, 0}},
    {lumdex::user::ImageKind::Bitmap,
     IDB_CAPTION,
     ":/fptest/tests/resources/caption230.png",
     {0, 0}},
    {lumdex::user::ImageKind::Bitmap, IDB_PAGES, ":/fptest/tests/resources/pages367.png", {0, 0}},
    {lumdex::user::ImageKind::Bitmap, IDB_HEADER, ":/fptest/tests/resources/header361.png", {0, 0}},
};

// The last two panes take their initial text from the strings registered under the same IDs.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_COORDS, ID_INDICATOR_SPACE};

} // namespace

CFeatureTestApp::CFeatureTestApp() = default;

void CFeatureTestApp::StartForTest() {
  // Registration runs on each call; the guard below covers just the application's setup.
  lumdex::user::registerStrings(kStrings);
  lumdex::user::registerMenu(IDR_MAINFRAME, kMainMenu);
  lumdex::user::registerMenu(IDR_DOCTYPE, kDocumentMenu);
  lumdex::user::registerMenu(IDR_CONTEXT, kContextMenu);
  registerSharedResources();
  lumdex::user::registerImages(kImages);
  // A second template would make File New ask which document type to create.
  if (m_pTemplate)
    return;
  m_pszAppName.LoadString(AFX_IDS_APP_TITLE);
  SetRegistryKey(u"Quenrix");
  // AddDocTemplate hands ownership to the application; m_pTemplate stays as a plain pointer for
  // openDocument.
  m_pTemplate = new CMultiDocTemplate(IDR_DOCTYPE, RUNTIME_CLASS(CFeatureDoc),
                                      RUNTIME_CLASS(CFeatureChild), RUNTIME_CLASS(CFeatureView));
  AddDocTemplate(m_pTemplate);
}

CFeatureTestApp theApp;

CFeatureTestApp& testApp() {
  return theApp;
}

// The template creates document, view and child frame from their runtime classes, which needs
// DYNCREATE support in each.
IMPLEMENT_DYNCREATE(CFeatureDoc, CDocument)

IMPLEMENT_DYNCREATE(CFeatureView, CView)

void CFeatureView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(250, 250, 250));
}

IMPLEMENT_DYNCREATE(CFeatureChild, CMDIChildWndEx)

IMPLEMENT_DYNCREATE(CFeatureFrame, CMDIFrameWndEx)

BEGIN_MESSAGE_MAP(CFeatureFrame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_COMMAND(ID_CUT, &CFeatureFrame::OnCut)
ON_UPDATE_COMMAND_UI(ID_CUT, &CFeatureFrame::OnUpdateCut)
ON_COMMAND(ID_COPY, &CFeatureFrame::OnCopy)
ON_COMMAND(ID_NOTICE, &CFeatureFrame::OnNotice)
ON_COMMAND(ID_FULLSCREEN, &CFeatureFrame::OnFullScreen)
ON_COMMAND(ID_ZOOM, &CFeatureFrame::OnZoom)
ON_CBN_SELENDOK(ID_ZOOM, &CFeatureFrame::OnZoomChosen)
ON_REGISTERED_MESSAGE(AFX_WM_CHANGING_ACTIVE_TAB, &CFeatureFrame::OnChangingTab)
ON_REGISTERED_MESSAGE(AFX_WM_CHANGE_ACTIVE_TAB, &CFeatureFrame::OnChangedTab)
ON_REGISTERED_MESSAGE(AFX_WM_RESETTOOLBAR, &CFeatureFrame::OnResetToolBar)
END_MESSAGE_MAP()

int CFeatureFrame::OnCreate(LPCREATESTRUCTW createStruct) {
  // Returning -1 here or below cancels the window's creation, so LoadFrame fails and makeFrame
  // returns null.
  if (CMDIFrameWndEx::OnCreate(createStruct) == -1)
    return -1;
  CMDITabInfo tabs;
  tabs.m_style = CMFCTabCtrl::STYLE_3D_ONENOTE;
  // The close button sits on the active tab itself instead of at the end of the tab strip.
  tabs.m_bActiveTabCloseButton = TRUE;
  tabs.m_bTabCloseButton = FALSE;
  tabs.m_bAutoColor = TRUE;
  tabs.m_bDocumentMenu = TRUE;
  tabs.m_bEnableTabSwap = FALSE;
  EnableMDITabbedGroups(TRUE, tabs);
  if (!m_wndMenuBar.Create(this))
    return -1;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS) ||
      !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
    return -1;
  m_wndToolBar.SetWindowText(u"标准");
  // The count must match kIndicators; a larger one would read past the array.
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 3))
    return -1;
  // Docked at the left, the first pane uses its width of 200; docked at the bottom, the second
  // uses its height of 120.
  if (!m_wndFiles.Create(u"文件", this, CRect(0, 0, 200, 200), TRUE, ID_FILES_PANE,
                         WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_FLOAT_MULTI) ||
      !m_wndOutput.Create(u"输出", this, CRect(0, 0, 100, 120), TRUE, ID_OUTPUT_PANE,
                          WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_FLOAT_MULTI))
    return -1;
  // The frame must accept docking before panes are docked to it.
  EnableDocking(CBRS_ALIGN_ANY);
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  DockPane(&m_wndMenuBar);
  DockPane(&m_wndToolBar);
  m_wndFiles.EnableDocking(CBRS_ALIGN_ANY);
  m_wndOutput.EnableDocking(CBRS_ALIGN_ANY);
  DockPane(&m_wndFiles);
  DockPane(&m_wndOutput);
  EnableWindowsDialog(ID_WINDOWS, u"窗口(&W)...", TRUE);
  EnablePaneMenu(TRUE, ID_CUSTOMIZE, u"自定义...", ID_VIEW_TOOLBAR);
  // The same command ID reaches OnFullScreen, which does the switching; the main menu stays hidden
  // in that mode.
  EnableFullScreenMode(ID_FULLSCREEN);
  EnableFullScreenMainMenu(FALSE);
  return 0;
}

void CFeatureFrame::OnCut() {
  trail.push_back("cut");
}

void CFeatureFrame::OnUpdateCut(CCmdUI* cmdUI) {
  // OnCut does not test this flag itself; it acts through the command's enabled state.
  cmdUI->Enable(cutEnabled);
}

void CFeatureFrame::OnCopy() {
  trail.push_back("copy");
}

void CFeatureFrame::OnNotice() {
  trail.push_back("notice");
}

void CFeatureFrame::OnFullScreen() {
  ShowFullScreen();
}

void CFeatureFrame::OnZoom() {
  trail.push_back("zoom");
}

void CFeatureFrame::OnZoomChosen() {
  // Reached by the combo box's CBN_SELENDOK notification, whereas OnZoom takes the plain command
  // with the same ID, so the trail tells them apart.
  trail.push_back("zoom chosen");
}

LRESULT CFeatureFrame::OnChangingTab(WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<CWnd*>(lParam);
  // Recorded before the decision, so refused attempts are listed too. The tab control pointer is
  // borrowed and is good only while that group exists.
  changing.emplace_back(static_cast<int>(wParam), control);
  const CObList& groups = GetMDITabGroups();
  // GetHead needs a non-empty list, hence the check before it. With refuseFirstGroup at 1 and two
  // groups, a change in the first returns 1 and is refused; one in the second returns 0 and goes
  // ahead.
  if (refuseFirstGroup && !groups.IsEmpty() && groups.GetHead() == control)
    return refuseFirstGroup;
  return 0;
}

LRESULT CFeatureFrame::OnChangedTab(WPARAM wParam, LPARAM) {
  changed.push_back(static_cast<int>(wParam));
  return 0;
}

LRESULT CFeatureFrame::OnResetToolBar(WPARAM wParam, LPARAM) {
  // The message carries the tool bar's resource ID in wParam.
  resets.push_back(static_cast<UINT>(wParam));
  return 0;
}

CFeatureFrame* makeFrame() {
  // Must come first: LoadFrame looks up the menu and strings registered here.
  theApp.StartForTest();
  // The workspace state loads for the application's first main frame.
  theApp.m_pMainWnd = nullptr;
  auto* frame = new CFeatureFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME)) {
    delete frame;
    return nullptr;
  }
  // Document windows opened later need this, as MDI children are created inside the main window.
  theApp.m_pMainWnd = frame;
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  lumdex::widgets::test::pump(5);
  return frame;
}

void destroyFrame(CFeatureFrame*& frame) {
  if (!frame)
    return;
  // Not the main window any more: its end does not end the program.
  if (theApp.m_pMainWnd == frame)
    theApp.m_pMainWnd = nullptr;
  // Destroying a frame window also deletes its C++ object, so the pointer must not be used
  // afterwards. Clearing the caller's variable makes a second call harmless.
  if (frame->m_hWnd)
    frame->DestroyWindow();
  frame = nullptr;
  lumdex::widgets::test::pump(5);
}

CFeatureChild* openDocument(const char16_t* title) {
  // Needs an earlier makeFrame, which sets the template. A null path asks for a new, untitled
  // document with its own child frame and view.
  CDocument* document = theApp.m_pTemplate->OpenDocumentFile(nullptr);
  if (!document)
    return nullptr;
  // Set after opening, because creating a new document gives it a default title.
  document->SetTitle(title);
  POSITION position = document->GetFirstViewPosition();
  CView* view = document->GetNextView(position);
  // Null also when the view's parent frame is of another class.
  return view ? dynamic_cast<CFeatureChild*>(view->GetParentFrame()) : nullptr;
}

} // namespace fptest
