// The Feature Pack's gallery for the end-to-end test (not the product): a main frame with a menu
// bar, a tool bar, a three-pane status bar, a left and a bottom pane and three document tabs, or
// with a ribbon and its status bar. $LUMDEX_GALLERY chooses what it does:
//   "classic" (default) or "ribbon": shows the frame and prints where its parts lie (in ribbon
//            mode the ribbon, its category tabs, quick access toolbar and status bar);
//   "alert": also opens a desktop alert at the screen's corner and prints where it lies;
//   "looks": saves the window in look 215 and then 216 to $LUMDEX_GALLERY_OUT/look215.png and
//            look216.png (switching through the look commands) and quits.
// Positions are printed in the window's coordinates ("name: x y w h"), the alert's on the screen.

#include "platform/mfc/AfxEntry.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "platform/mfc/featurepack/tests/FeaturePackResources.h"
#include "platform/user/WinResources.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QAction>
#include <QDockWidget>
#include <QMenuBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace fptest;

// Both pane ids are handed to CDockablePane::Create in OnCreate as the control ids of the left and
// bottom pane, so they must differ from each other.
constexpr UINT ID_FILES_PANE = 134;
constexpr UINT ID_OUTPUT_PANE = 149;
// Bounds of the look commands. The range handler in the message map and the ten-entry manager
// table in OnApplicationLook both depend on them, so widening the range means adding table entries
// as well.
constexpr UINT ID_LOOK_FIRST = 210;
constexpr UINT ID_LOOK_LAST = 219;
constexpr UINT ID_STATUS_ICON = 102;
constexpr UINT ID_STATUS_PROGRESS = 103;

// The document type's string holds newline-separated fields in the order MFC expects: window title
// (empty here), document name, new-file name, filter name, filter extension, registry type id and
// registry type name. Dropping an empty field would shift the later ones.
constexpr lumdex::user::StringResource kStrings[] = {
    {AFX_IDS_APP_TITLE, "Lumdex 功能包画廊"},
    {IDR_MAINFRAME, "Lumdex 功能包画廊"},
    {IDR_DOCTYPE, "\nDrawing\nDrawing\nDrawing Files (*.dwg)\n.dwg\nDrawing.Document\nDrawing"},
};

// The first number is the nesting depth: a popup at depth 0 owns the depth 1 items that follow it,
// up to the next popup. Reordering rows therefore moves commands between menus.
constexpr lumdex::user::MenuResourceItem kMainMenu[] = {
    {0, MF_POPUP, 0, u"文件(&F)"},
    {1, MF_STRING, ID_FILE_OPEN, u"打开(&O)..."},
    {1, MF_STRING, ID_APP_EXIT, u"退出(&X)"},
    {0, MF_POPUP, 0, u"编辑(&E)"},
    {1, MF_STRING, ID_CUT, u"剪切(&T)"},
    {1, MF_STRING, ID_COPY, u"复制(&C)"},
    {0, MF_POPUP, 0, u"视图(&V)"},
    {1, MF_STRING, 215, u"蓝色样式(&B)"},
    {1, MF_STRING, 216, u"黑色样式(&L)"},
    {0, MF_POPUP, 0, u"帮助(&H)"},
    {1, MF_STRING, ID_APP_ABOUT, u"关于(&A)..."},
};

// The array order gives the pane indexes used later: OnCreate styles panes 0 to 2 by position, and
// Report reads the text of pane 1, the separator pane.
constexpr UINT kIndicators[] = {ID_STATUS_ICON, ID_SEPARATOR, ID_STATUS_PROGRESS};

// An unset and an empty variable both give "classic". An unknown word is returned unchanged and
// behaves like classic too, since callers only compare with "ribbon", "alert" and "looks".
std::string mode() {
  const char* value = std::getenv("LUMDEX_GALLERY");
  return value && *value ? value : "classic";
}

void say(const char* name, const QRect& rect) {
  std::printf("%s: %d %d %d %d\n", name, rect.x(), rect.y(), rect.width(), rect.height());
  // Output to a pipe is normally buffered in blocks; flushing here lets a reading process see each
  // line while the gallery is still running.
  std::fflush(stdout);
}

// A widget's rectangle in its window's coordinates.
QRect inWindow(const QWidget* widget) {
  return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

class CGalleryDoc : public CDocument {
  DECLARE_DYNCREATE(CGalleryDoc)
};
IMPLEMENT_DYNCREATE(CGalleryDoc, CDocument)

class CGalleryView : public CView {
  DECLARE_DYNCREATE(CGalleryView)
public:
  // Fills the client area with one near-white colour and does not touch the document, so the view
  // looks the same for all three tabs.
  void OnDraw(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(250, 250, 250));
  }
};
IMPLEMENT_DYNCREATE(CGalleryView, CView)

class CGalleryChild : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CGalleryChild)
};
IMPLEMENT_DYNCREATE(CGalleryChild, CMDIChildWndEx)

class CGalleryFrame : public CMDIFrameWndEx {
  DECLARE_DYNCREATE(CGalleryFrame)
public:
  // Returning -1 makes window creation fail, which InitInstance sees as a failed LoadFrame. The
  // base class runs first because the bars and panes below need the frame's window to exist.
  afx_msg int OnCreate(LPCREATESTRUCTW createStruct) {
    if (CMDIFrameWndEx::OnCreate(createStruct) == -1)
      return -1;
    // Applies the look stored by the last run, or 216 when none is stored. The handler is called
    // directly here, so it also checks the value's range and writes it back.
    OnApplicationLook(static_cast<UINT>(AfxGetAppEx()->GetInt(u"ApplicationLook", 216)));
    CMDITabInfo tabs;
    tabs.m_style = CMFCTabCtrl::STYLE_3D_ONENOTE;
    tabs.m_bActiveTabCloseButton = TRUE;
    tabs.m_bTabCloseButton = FALSE;
    tabs.m_bAutoColor = TRUE;
    tabs.m_bDocumentMenu = TRUE;
    tabs.m_bEnableTabSwap = FALSE;
    EnableMDITabbedGroups(TRUE, tabs);
    // Ribbon mode ends here: the menu bar, tool bar, classic status bar and panes stay uncreated,
    // and Report likewise leaves after its ribbon part.
    if (mode() == "ribbon")
      return CreateRibbon() ? 0 : -1;
    if (!m_wndMenuBar.Create(this))
      return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
      return -1;
    m_wndToolBar.SetWindowText(u"标准");
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 3))
      return -1;
    // Panes 0 and 2 keep their own widths, while the stretching pane 1 takes what is left; pane 2
    // is given a width of 100.
    m_wndStatusBar.SetPaneInfo(0, ID_STATUS_ICON, SBPS_NOBORDERS, 0);
    m_wndStatusBar.SetPaneInfo(1, ID_SEPARATOR, SBPS_STRETCH | SBPS_NOBORDERS, 0);
    m_wndStatusBar.SetPaneInfo(2, ID_STATUS_PROGRESS, SBPS_NORMAL, 100);
    if (!m_wndFiles.Create(u"本机图纸资源", this, CRect(0, 0, 260, 400), TRUE, ID_FILES_PANE,
                           WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_FLOAT_MULTI) ||
        !m_wndOutput.Create(u"命令窗口", this, CRect(0, 0, 400, 80), TRUE, ID_OUTPUT_PANE,
                            WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_FLOAT_MULTI))
      return -1;
    // The frame and each bar must allow docking before DockPane is called for them. The menu bar
    // is docked before the tool bar, and that order decides which of them comes first at the top
    // edge.
    EnableDocking(CBRS_ALIGN_ANY);
    m_wndMenuBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    DockPane(&m_wndMenuBar);
    DockPane(&m_wndToolBar);
    m_wndFiles.EnableDocking(CBRS_ALIGN_ANY);
    m_wndOutput.EnableDocking(CBRS_ALIGN_BOTTOM);
    DockPane(&m_wndFiles);
    DockPane(&m_wndOutput);
    return 0;
  }
  // The ribbon mode: two categories, the quick access toolbar and the ribbon status bar.
  bool CreateRibbon() {
    // A false result here or at the status bar below becomes -1 in OnCreate, so a ribbon that
    // cannot be built stops the frame from opening.
    if (!m_wndRibbonBar.Create(this))
      return false;
    // In ribbon texts the part after the newline is the key tip, not the label. This button
    // therefore has no visible label and the key f; the paste button further down shows its label
    // and answers to V.
    m_wndApplicationButton.SetText(u"\nf");
    m_wndApplicationButton.SetToolTipText(u"文件");
    m_wndRibbonBar.SetApplicationButton(&m_wndApplicationButton, CSize(45, 45));
    CMFCRibbonMainPanel* main = m_wndRibbonBar.AddMainCategory(u"文件", IDR_MAINFRAME, 0);
    // Elements are created with new and handed to their panel, which owns and deletes them; they
    // must not be deleted here or added to a second panel.
    main->Add(new CMFCRibbonButton(ID_FILE_OPEN, u"打开(&O)...", 0, 0));
    main->AddRecentFilesList(u"最近使用的文档");
    CMFCRibbonCategory* home = m_wndRibbonBar.AddCategory(u"主页(&H)", IDR_MAINFRAME, 0);
    CMFCRibbonPanel* files = home->AddPanel(u"文件");
    files->Add(new CMFCRibbonButton(ID_FILE_OPEN, u"打开", 0, 0));
    CMFCRibbonPanel* edit = home->AddPanel(u"操作\nD");
    edit->Add(new CMFCRibbonButton(ID_PASTE, u"粘贴\nV", 3, 3));
    edit->Add(new CMFCRibbonButton(ID_CUT, u"剪切\nX", 1));
    edit->Add(new CMFCRibbonButton(ID_COPY, u"复制\nC", 2));
    CMFCRibbonCategory* browse = m_wndRibbonBar.AddCategory(u"浏览(&V)", IDR_MAINFRAME, 0);
    CMFCRibbonPanel* looks = browse->AddPanel(u"界面");
    looks->Add(new CMFCRibbonButton(215, u"蓝色样式", 2));
    looks->Add(new CMFCRibbonButton(216, u"黑色样式", 3));
    // The order of this list is the order of the commands in the quick access toolbar.
    CList<UINT, UINT> quick;
    quick.AddTail(ID_FILE_OPEN);
    quick.AddTail(ID_CUT);
    quick.AddTail(ID_COPY);
    m_wndRibbonBar.SetQuickAccessCommands(quick);
    if (!m_wndRibbonStatusBar.Create(this))
      return false;
    CString ready;
    ready.LoadString(AFX_IDS_IDLEMESSAGE);
    m_wndRibbonStatusBar.AddElement(new CMFCRibbonStatusBarPane(120, ready, TRUE), ready);
    m_wndRibbonStatusBar.AddExtendedElement(new CMFCRibbonStatusBarPane(121, u"", TRUE), u"");
    return true;
  }
  // Reached from OnCreate and from the menu or ribbon through the command range. For example, 217
  // selects styles[2], Silver, and managers[7], the Office 2007 manager, and then stores 217.
  afx_msg void OnApplicationLook(UINT id) {
    static CRuntimeClass* const managers[] = {
        RUNTIME_CLASS(CMFCVisualManager),           RUNTIME_CLASS(CMFCVisualManagerOfficeXP),
        RUNTIME_CLASS(CMFCVisualManagerWindows),    RUNTIME_CLASS(CMFCVisualManagerOffice2003),
        RUNTIME_CLASS(CMFCVisualManagerVS2005),     RUNTIME_CLASS(CMFCVisualManagerOffice2007),
        RUNTIME_CLASS(CMFCVisualManagerOffice2007), RUNTIME_CLASS(CMFCVisualManagerOffice2007),
        RUNTIME_CLASS(CMFCVisualManagerOffice2007), RUNTIME_CLASS(CMFCVisualManagerWindows7)};
    // Listed in the order of the commands 215 to 218. The enum declares Aqua before Silver, so
    // casting id - 215 to Style would swap looks 217 and 218.
    static const CMFCVisualManagerOffice2007::Style styles[] = {
        CMFCVisualManagerOffice2007::Office2007_LunaBlue,
        CMFCVisualManagerOffice2007::Office2007_ObsidianBlack,
        CMFCVisualManagerOffice2007::Office2007_Silver,
        CMFCVisualManagerOffice2007::Office2007_Aqua};
    // The stored setting can hold any number, and without this fallback it would index outside the
    // tables below.
    if (id < ID_LOOK_FIRST || id > ID_LOOK_LAST)
      id = 216;
    // The style is set before the manager is made, because the new manager reads it as soon as it
    // is applied.
    if (id >= 215 && id <= 218)
      CMFCVisualManagerOffice2007::SetStyle(styles[id - 215]);
    CMFCVisualManager::SetDefaultManager(managers[id - ID_LOOK_FIRST]);
    AfxGetAppEx()->WriteInt(u"ApplicationLook", static_cast<int>(id));
  }
  // Opens no file: the printed word only shows that the command arrived, whether from the menu,
  // the tool bar or the ribbon.
  afx_msg void OnFileOpen() { std::puts("open"); }
  // Where the parts lie, for the test's probes.
  void Report() {
    QWidget* window = lumdex::widgets::widgetOf(m_hWnd);
    if (!window)
      return;
    // The widget bound to the frame's handle may sit inside another one; going to its top-level
    // window makes the reported size match the coordinates inWindow uses.
    window = window->window();
    say("window", QRect(QPoint(0, 0), window->size()));
    if (QWidget* ribbon = m_wndRibbonBar.GetPresenter()) {
      say("ribbon", inWindow(ribbon));
      std::printf("categories: %d\n", m_wndRibbonBar.GetCategoryCount());
      // Tab rectangles are relative to the tab bar, so the bar's own origin is added: a tab at 60,
      // 0 in a bar at 45, 30 is printed at 105, 30.
      if (auto* tabs = ribbon->findChild<QTabBar*>(QStringLiteral("ribbon-tabs"))) {
        for (int i = 0; i < tabs->count(); ++i)
          say(("category " + std::to_string(i)).c_str(),
              tabs->tabRect(i).translated(inWindow(tabs).topLeft()));
      }
      if (auto* quick = ribbon->findChild<QWidget*>(QStringLiteral("ribbon-quick-access")))
        say("quick access", inWindow(quick));
      if (QWidget* status = m_wndRibbonStatusBar.GetPresenter())
        say("ribbon status", inWindow(status));
      std::fflush(stdout);
      return;
    }
    if (QMenuBar* menu = lumdex::widgets::menuBarOf(m_hWnd)) {
      const QList<QAction*> actions = menu->actions();
      for (int i = 0; i < actions.size(); ++i) {
        const QRect item = menu->actionGeometry(actions[i]).translated(inWindow(menu).topLeft());
        say(("menu " + std::to_string(i)).c_str(), item);
      }
      say("menubar", inWindow(menu));
    }
    if (auto* bar = qobject_cast<QToolBar*>(m_wndToolBar.GetPresenter())) {
      // value(0) yields null for a tool bar without actions, where plain indexing would be
      // invalid; no button line is printed then.
      if (QWidget* button = bar->widgetForAction(bar->actions().value(0)))
        say("button 0", inWindow(button));
    }
    if (QWidget* status = m_wndStatusBar.GetPresenter()) {
      say("statusbar", inWindow(status));
      // 65001 is the UTF-8 code page, so the Chinese texts survive the narrow printf.
      std::printf("status text: %s\n", m_wndStatusBar.GetPaneText(1).toNarrow(65001).c_str());
    }
    if (auto* dock = qobject_cast<QDockWidget*>(m_wndFiles.GetPresenter()))
      say("pane left", inWindow(dock));
    if (auto* dock = qobject_cast<QDockWidget*>(m_wndOutput.GetPresenter()))
      say("pane bottom", inWindow(dock));
    std::printf("tabs: %d\n", GetMDITabs().GetTabsNum());
    std::fflush(stdout);
  }
  // Both sets of bars are members and are constructed with the frame, but windows are created only
  // for the set the mode asks for.
  CMFCRibbonBar m_wndRibbonBar;
  CMFCRibbonApplicationButton m_wndApplicationButton;
  CMFCRibbonStatusBar m_wndRibbonStatusBar;
  CMFCMenuBar m_wndMenuBar;
  CMFCToolBar m_wndToolBar;
  CMFCStatusBar m_wndStatusBar;
  CDockablePane m_wndFiles;
  CDockablePane m_wndOutput;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CGalleryFrame, CMDIFrameWndEx)

BEGIN_MESSAGE_MAP(CGalleryFrame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_COMMAND(ID_FILE_OPEN, &CGalleryFrame::OnFileOpen)
ON_COMMAND_RANGE(ID_LOOK_FIRST, ID_LOOK_LAST, &CGalleryFrame::OnApplicationLook)
END_MESSAGE_MAP()

void saveWindow(CWnd* frame, const char* name) {
  // Does nothing without an output folder or a widget. The image is rendered from the widget
  // itself, not copied from the screen, and the folder must already exist because saving does not
  // create it.
  const char* folder = std::getenv("LUMDEX_GALLERY_OUT");
  QWidget* window = lumdex::widgets::widgetOf(frame->m_hWnd);
  if (folder && window)
    window->window()->grab().save(QString::fromUtf8(folder) + '/' + name, "PNG");
}

class CGalleryApp : public CWinAppEx {
public:
  BOOL InitInstance() override {
    // Strings and menus must be registered before the title is loaded and before LoadFrame asks
    // for IDR_MAINFRAME.
    lumdex::user::registerStrings(kStrings);
    lumdex::user::registerMenu(IDR_MAINFRAME, kMainMenu);
    lumdex::user::registerMenu(IDR_DOCTYPE, kMainMenu);
    fptest::registerSharedResources();
    m_pszAppName.LoadString(AFX_IDS_APP_TITLE);
    // Must come before LoadFrame, since the frame's OnCreate already reads and writes the stored
    // look.
    SetRegistryKey(u"Quenrix");
    InitContextMenuManager();
    InitKeyboardManager();
    InitTooltipManager();
    auto* documents =
        new CMultiDocTemplate(IDR_DOCTYPE, RUNTIME_CLASS(CGalleryDoc), RUNTIME_CLASS(CGalleryChild),
                              RUNTIME_CLASS(CGalleryView));
    AddDocTemplate(documents);
    auto* frame = new CGalleryFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
      delete frame;
      return FALSE;
    }
    // Set before the documents are opened: MFC creates MDI child frames inside the application's
    // main window.
    m_pMainWnd = frame;
    // A null path asks the template for a new, empty document. Each one brings its own child frame
    // and view, which gives the three tabs.
    for (const char16_t* title : {u"平面图", u"立面图", u"剖面图"}) {
      if (CDocument* document = documents->OpenDocumentFile(nullptr))
        document->SetTitle(title);
    }
    // A fixed size of 1000 by 700 keeps the printed positions comparable between runs.
    // SWP_NOZORDER makes the null insert-after argument irrelevant.
    frame->SetWindowPos(nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    const std::string what = mode();
    // The timer fires only once the message loop runs, after InitInstance has returned, so layout
    // has time to settle. The mode is captured by value because the local variable is gone by
    // then.
    QTimer::singleShot(300, [frame, what] {
      frame->Report();
      if (what == "alert") {
        // A second later, so that the test sees the corner before.
        QTimer::singleShot(1000, [frame] {
          auto* alert = new CMFCDesktopAlertWnd;
          alert->SetAnimationType(CMFCPopupMenu::FADE);
          alert->SetAnimationSpeed(30);
          alert->SetTransparency(255);
          // Counted in milliseconds: the alert opens about 1 second after the report and closes by
          // itself around 10 seconds later, well before the 16-second quit below.
          alert->SetAutoCloseTime(10000);
          // The point -1, -1 asks for the default place at the screen's corner instead of a given
          // position.
          if (alert->Create(frame, IDD_ALERT, nullptr, CPoint(-1, -1))) {
            CRect rect;
            alert->GetWindowRect(&rect);
            say("alert", QRect(rect.left, rect.top, rect.Width(), rect.Height()));
          }
        });
        // The alert's time and then some; the test ends the program itself as well.
        QTimer::singleShot(16000, [] { ::PostQuitMessage(0); });
      } else if (what == "looks") {
        // SendMessage returns after the look has been applied, but repainting may still be queued;
        // the 300 ms pause lets it finish before the picture is taken.
        frame->SendMessage(WM_COMMAND, 215);
        QTimer::singleShot(300, [frame] {
          saveWindow(frame, "look215.png");
          frame->SendMessage(WM_COMMAND, 216);
          QTimer::singleShot(300, [frame] {
            saveWindow(frame, "look216.png");
            ::PostQuitMessage(0);
          });
        });
      }
    });
    return TRUE;
  }
};

// Must be a global object: its constructor makes it known to the framework before main starts.
CGalleryApp theApp;

} // namespace

int main(int argc, char** argv) {
  return lumdex::mfc::applicationMain(argc, argv);
}
