/*
 * Builds and runs the program's main window: ribbon or classic bars, docking panes, tabbed
 * document groups, splash and timers. OnCreate makes these in order, and ribbonMode() decides in
 * nearly all the status, progress and full screen code which set of bars is addressed. Navigation,
 * mirrored input and the window map work on the active view of the tab groups, found through
 * GetMDITabGroups, while the file to go to comes from the browser window, found by its caption.
 * Files from outside arrive by message: the path is stored, a message is posted, and the open runs
 * later from the message loop.
 */
#include "app/shell/MainFrm.h"

#include "app/browser/LumdexDoc.h"
#include "app/browser/LumdexView.h"
#include "app/documents/ConvertDocs.h"
#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/drawing/LayerManagerDlg.h"
#include "app/drawing/RibbonLayerList.h"
#include "app/plotstyle/PsTableEditorDlg.h"
#include "app/resources/Resource.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/HandOver.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/OptionsDlg.h"
#include "platform/shell/WinShell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The product web site (scheme and host) of the four web links.
const char16_t kWebSite[] = u"http://www.lumdex.com.cn";

// The order fixes the pane numbers used below: 0 icon, 1 text, 2 progress.
const UINT kClassicIndicators[] = {ID_STATUS_ICON, ID_SEPARATOR, ID_STATUS_PROGRESS};

// Registering the same string gives the same number throughout the session, so these equal the
// numbers other code gets for these names.
const UINT AFX_WM_ON_AFTER_SHELL_COMMAND_ID =
    RegisterWindowMessageW(u"AFX_WM_ON_AFTER_SHELL_COMMAND");
const UINT AFX_WM_ON_CHANGING_ACTIVE_TAB_ID =
    RegisterWindowMessageW(u"AFX_WM_ON_CHANGING_ACTIVE_TAB");
const UINT AFX_WM_ONCHANGE_ACTIVE_TAB_ID = RegisterWindowMessageW(u"AFX_WM_ONCHANGE_ACTIVE_TAB");

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The tick of the test hook's map.
constexpr UINT_PTR kUiMapTimer = 0x4C55;

// The active view of an MDI child.
CView* activeViewOf(CWnd* window) {
  // A null window or one that is no MDI child gives null, so callers can pass a tab's active
  // window unchecked.
  auto* child = dynamic_cast<CMDIChildWnd*>(window);
  return child ? child->GetActiveView() : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWndEx)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_COPYDATA()
ON_MESSAGE(ID_WM_OPEN_HANDED_OVER, &CMainFrame::OnOpenForwardedFile)
ON_MESSAGE(ID_WM_OPEN_HELD, &CMainFrame::OnOpenHeldFiles)
ON_COMMAND(ID_STATUS_TEXT, &CMainFrame::OnStatusTextCommand)
ON_COMMAND_RANGE(ID_APP_LOOK_FIRST, ID_APP_LOOK_LAST, &CMainFrame::OnApplicationLook)
ON_UPDATE_COMMAND_UI_RANGE(ID_APP_LOOK_FIRST, ID_APP_LOOK_LAST,
                           &CMainFrame::OnUpdateApplicationLook)
ON_COMMAND(ID_TOOLS_OPTIONS, &CMainFrame::OnOptions)
ON_COMMAND(ID_VIEW_NOTICEBAR, &CMainFrame::OnViewNoticeBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_NOTICEBAR, &CMainFrame::OnUpdateViewNoticeBar)
ON_COMMAND(ID_VIEW_COMMANDWND, &CMainFrame::OnViewCommandWindow)
ON_UPDATE_COMMAND_UI(ID_VIEW_COMMANDWND, &CMainFrame::OnUpdateViewCommandWindow)
ON_COMMAND(ID_VIEW_LOCALRES, &CMainFrame::OnViewLocalResources)
ON_UPDATE_COMMAND_UI(ID_VIEW_LOCALRES, &CMainFrame::OnUpdateViewLocalResources)
ON_COMMAND(ID_VIEW_PROPERTIESWND, &CMainFrame::OnViewProperties)
ON_UPDATE_COMMAND_UI(ID_VIEW_PROPERTIESWND, &CMainFrame::OnUpdateViewProperties)
ON_COMMAND(ID_VIEW_NETRES, &CMainFrame::OnViewNetResources)
ON_MESSAGE(WM_SETMESSAGESTRING, &CMainFrame::OnStatusPrompt)
ON_COMMAND(ID_FULL_SCREEN, &CMainFrame::OnViewFullScreen)
ON_UPDATE_COMMAND_UI(ID_FULL_SCREEN, &CMainFrame::OnUpdateViewFullScreen)
ON_COMMAND_RANGE(ID_HELP_WEBSITE, ID_HELP_NEWVERSION, &CMainFrame::OnWebLink)
ON_COMMAND(ID_SPLIT_HORIZONTAL, &CMainFrame::OnSplitHorizontal)
ON_COMMAND(ID_SPLIT_VERTICAL, &CMainFrame::OnSplitVertical)
ON_UPDATE_COMMAND_UI_RANGE(ID_SPLIT_HORIZONTAL, ID_SPLIT_VERTICAL, &CMainFrame::OnUpdateSplit)
ON_COMMAND(ID_SYNC_VIEWS, &CMainFrame::OnSyncViews)
ON_UPDATE_COMMAND_UI(ID_SYNC_VIEWS, &CMainFrame::OnUpdateSyncViews)
ON_COMMAND_RANGE(ID_FILE_FIRST, ID_FILE_LAST, &CMainFrame::OnNavigateFile)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_FIRST, ID_FILE_LAST, &CMainFrame::OnUpdateNavigateFile)
ON_COMMAND(ID_WINDOW_MANAGER, &CMainFrame::OnWindowManager)
ON_COMMAND(ID_RIBBON_MINIMIZE, &CMainFrame::OnRibbonMinimize)
ON_UPDATE_COMMAND_UI(ID_RIBBON_MINIMIZE, &CMainFrame::OnUpdateRibbonMinimize)
ON_COMMAND(ID_NOTICE_COMMAND, &CMainFrame::OnConvertOptions)
ON_COMMAND(ID_NOTICE_BUTTON, &CMainFrame::OnNoticeButton)
ON_COMMAND(CMFCRibbonLayerComboBox::kCommand, &CMainFrame::OnLayerList)
ON_UPDATE_COMMAND_UI(CMFCRibbonLayerComboBox::kCommand, &CMainFrame::OnUpdateLayerList)
ON_REGISTERED_MESSAGE(AFX_WM_ON_AFTER_SHELL_COMMAND_ID, &CMainFrame::OnAfterShellCommand)
ON_REGISTERED_MESSAGE(AFX_WM_ON_CHANGING_ACTIVE_TAB_ID, &CMainFrame::OnChangingActiveTab)
ON_REGISTERED_MESSAGE(AFX_WM_ONCHANGE_ACTIVE_TAB_ID, &CMainFrame::OnChangeActiveTab)
END_MESSAGE_MAP()

void CMainFrame::OnUpdateLayerList(CCmdUI* cmdUI) {
  // At idle the closed box already names the active drawing's current layer.
  if (m_pLayerList)
    m_pLayerList->FillLayers();
  cmdUI->Enable(TRUE);
}

CMainFrame::CMainFrame() {
  CLumdexApp* app = lumdexApp();
  // A copy taken once: a tool mode changed in the settings later does not reach this frame.
  m_nToolMode = app ? app->m_nToolMode : 1;
  if (app)
    app->m_nAppLook = app->GetInt(u"ApplicationLook", ID_APP_LOOK_DEFAULT);
}

// The classic bars are members, so these pointers stay null in that mode and deleting them does
// nothing. The layer list belongs to the ribbon panel it was added to and is not deleted here.
CMainFrame::~CMainFrame() {
  delete m_pRibbon;
  delete m_pAppButton;
  delete m_pRibbonStatus;
}

// Gives the frame a window class with a name of its own, copied from the framework's class with
// the program's icon. HandOverToRunningCopy searches for that name, so both places have to use
// kFrameClassName.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CMDIFrameWndEx::PreCreateWindow(cs))
    return FALSE;
  WNDCLASSW windowClass{};
  // The framework can call this more than once, and a class can be registered once per process, so
  // an existing one is reused.
  if (!GetClassInfoW(AfxGetInstanceHandle(), lumdex::app::kFrameClassName, &windowClass)) {
    if (!GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &windowClass))
      AfxThrowResourceException();
    windowClass.lpszClassName = lumdex::app::kFrameClassName;
    windowClass.hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    if (!AfxRegisterClass(&windowClass))
      AfxThrowResourceException();
  }
  cs.lpszClass = lumdex::app::kFrameClassName;
  // The window starts maximised, which a later plain "normal" show would undo.
  cs.style |= WS_MAXIMIZE;
  return TRUE;
}

// An answer of -1 stops the creation: LoadFrame fails, and CreateMainFrame then disposes of the
// frame. The splash comes first so that it is on screen while the slower parts are built.
int CMainFrame::OnCreate(LPCREATESTRUCTW createStruct) {
  // 1. Timers of the announcements, the splash.
  SetTimer(100, 2000, nullptr);
  m_pSplash = new CSplashDlg;
  if (m_pSplash->Create(IDD_SPLASH, this)) {
    m_pSplash->ShowWindow(SW_SHOW);
    // Painted at once, because no message loop runs while the rest of OnCreate works.
    m_pSplash->UpdateWindow();
  }
  // Timer 100 ends the splash and loads the first bulletin, timer 101 starts the download thread.
  // Their ticks wait in the queue until messages are handled, so 2 and 5 seconds are the earliest
  // times.
  SetTimer(101, 5000, nullptr);
  // The test hook's map follows the window at idle passes; a click that only switches a tab
  // posts nothing, so a tick keeps the passes coming.
  if (const char* map = std::getenv("LUMDEX_UI_MAP"); map && *map)
    SetTimer(kUiMapTimer, 250, nullptr);
  // 2. The frame; 3. the look.
  if (CMDIFrameWndEx::OnCreate(createStruct) == -1)
    return -1;
  // The look is chosen before the bars exist, so m_pRibbon is still null inside this call.
  if (CLumdexApp* app = lumdexApp())
    OnApplicationLook(static_cast<UINT>(app->m_nAppLook));
  // 4. Tabbed groups.
  CMDITabInfo tabs;
  tabs.m_style = CMFCTabCtrl::STYLE_3D_ONENOTE;
  tabs.m_bActiveTabCloseButton = TRUE;
  tabs.m_bTabCloseButton = FALSE;
  tabs.m_bAutoColor = TRUE;
  tabs.m_bDocumentMenu = TRUE;
  tabs.m_bEnableTabSwap = FALSE;
  EnableMDITabbedGroups(TRUE, tabs);
  // 5, 6. Ribbon or classic bars.
  if (!(ribbonMode() ? CreateRibbon() : CreateClassicBars()))
    return -1;
  // 7. Docking.
  CDockingManager::SetDockingMode(DT_SMART);
  EnableAutoHidePanes(CBRS_ALIGN_ANY);
  // 8. The notice bar.
  if (!m_wndNoticeBar.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CBRS_TOP | CBRS_HIDE_INPLACE,
                             this, ID_VIEW_NOTICEBAR, -1, TRUE))
    return -1;
  m_wndNoticeBar.SetButton(loaded(IDS_NOTICE_BUTTON), ID_NOTICE_BUTTON, CMFCCaptionBar::ALIGN_LEFT,
                           FALSE);
  m_wndNoticeBar.SetButtonToolTip(loaded(IDS_NOTICE_BUTTON_TIP));
  m_wndNoticeBar.SetText(loaded(IDS_NOTICE_TEXT), CMFCCaptionBar::ALIGN_LEFT);
  m_wndNoticeBar.SetBitmap(IDB_NOTICE_BAR, RGB(255, 255, 255), FALSE, CMFCCaptionBar::ALIGN_LEFT);
  m_wndNoticeBar.SetImageToolTip(loaded(IDS_NOTICE_IMAGE_TIP),
                                 loaded(IDS_NOTICE_IMAGE_DESCRIPTION));
  // 10. The docking panes.
  if (!m_wndLocalRes.Create(loaded(IDS_FILE_VIEW), this, CRect(0, 0, 260, 400), TRUE,
                            ID_VIEW_FILEVIEW,
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_LEFT |
                                CBRS_FLOAT_MULTI) ||
      !m_wndProperties.Create(
          loaded(IDS_PROPERTIES_WND), this, CRect(0, 0, 200, 200), TRUE, ID_VIEW_PROPERTIESWND,
          WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_RIGHT | CBRS_FLOAT_MULTI) ||
      !m_wndOutput.Create(loaded(IDS_OUTPUT_WND), this, CRect(0, 0, 400, 80), TRUE,
                          ID_VIEW_OUTPUTWND,
                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_BOTTOM |
                              CBRS_FLOAT_MULTI))
    return -1;
  UpdateMDITabbedBarsIcons();
  // 11. Docked.
  EnableDocking(CBRS_ALIGN_ANY);
  // The output pane may dock at the bottom edge alone, the two side panes at all four.
  m_wndOutput.EnableDocking(CBRS_ALIGN_BOTTOM);
  // Docked before the side panes, the output pane gets the whole bottom edge and they share the
  // space above it.
  DockPane(&m_wndOutput);
  m_wndLocalRes.EnableDocking(CBRS_ALIGN_ANY);
  m_wndProperties.EnableDocking(CBRS_ALIGN_ANY);
  DockPane(&m_wndLocalRes);
  DockPane(&m_wndProperties);
  // The properties pane is docked but starts hidden; OnViewProperties shows it in that place.
  m_wndProperties.ShowPane(FALSE, FALSE, FALSE);
  // 12, 13. Windows dialog, full screen.
  EnableWindowsDialog(ID_WINDOW_MANAGER, loaded(IDS_WINDOWS_MENU), TRUE);
  EnableFullScreenMode(ID_FULL_SCREEN);
  EnableFullScreenMainMenu(FALSE);
  return 0;
}

// A failure at some bar makes OnCreate answer -1. The bars are members, so nothing has to be freed
// here.
BOOL CMainFrame::CreateClassicBars() {
  if (!m_wndMenuBar.Create(this))
    return FALSE;
  m_wndMenuBar.SetPaneStyle(m_wndMenuBar.GetPaneStyle() | CBRS_SIZE_DYNAMIC | CBRS_TOOLTIPS |
                            CBRS_FLYBY);
  const UINT toolbar = IDR_MAINFRAME;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                 CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                             CRect(1, 1, 1, 1), ID_TOOLBAR_STANDARD) ||
      !m_wndToolBar.LoadToolBar(toolbar))
    return FALSE;
  m_wndToolBar.SetWindowText(loaded(IDS_TOOLBAR_STANDARD));
  m_wndToolBar.EnableCustomizeButton(TRUE, ID_CUSTOMIZE, loaded(IDS_TOOLBAR_CUSTOMIZE));
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, ID_STATUS_BAR_CLASSIC) ||
      !m_wndStatusBar.SetIndicators(kClassicIndicators, 3))
    return FALSE;
  m_wndStatusBar.SetPaneInfo(0, ID_STATUS_ICON, SBPS_NOBORDERS, 0);
  // A double click on the text opens the report of the drawing's open.
  m_wndStatusBar.SetPaneInfo(1, ID_STATUS_TEXT, SBPS_STRETCH | SBPS_NOBORDERS, 0);
  // Pane 2 is 100 wide and stays empty until SetProgress puts a bar in it.
  m_wndStatusBar.SetPaneInfo(2, ID_STATUS_PROGRESS, 0, 100);
  m_wndStatusBar.SetPaneText(1, loaded(IDS_STATUS_READY));
  m_wndMenuBar.EnableDocking(CBRS_ALIGN_ANY);
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  // The menu bar is docked first, which puts it above the tool bar. Both bars and the frame have
  // to allow docking before this.
  DockPane(&m_wndMenuBar);
  DockPane(&m_wndToolBar);
  EnablePaneMenu(TRUE, ID_CUSTOMIZE, loaded(IDS_TOOLBAR_CUSTOMIZE), ID_VIEW_TOOLBAR);
  return TRUE;
}

namespace {

// One element of a ribbon panel: a button (small and large image, -1 none), a check box, or a
// button with a pop-up menu whose own press is a command.
struct RibbonItem {
  // `menu` matters for MenuButton alone; a Separator uses none of the other fields.
  enum Kind { Button, Check, MenuButton, Separator } kind;
  UINT id;
  // A part after "\n" is the key tip, so "粘贴\nV" shows the word and answers to V.
  const char16_t* text;
  int small;
  int large;
  UINT menu;
};

struct RibbonPanel {
  // The same "\n" rule as for an item's text applies.
  const char16_t* name;
  int icon;
  std::vector<RibbonItem> items;
};

// Turns the tables of CreateRibbon into ribbon elements. An element made with `new` belongs to the
// panel once it is added, so nothing here keeps or deletes it.
void addPanels(CMFCRibbonCategory* category, CImageList& panelImages,
               const std::vector<RibbonPanel>& panels) {
  for (const RibbonPanel& panel : panels) {
    CMFCRibbonPanel* made = category->AddPanel(panel.name, panelImages.ExtractIcon(panel.icon));
    for (const RibbonItem& item : panel.items) {
      switch (item.kind) {
      case RibbonItem::Check:
        made->Add(new CMFCRibbonCheckBox(item.id, item.text));
        break;
      case RibbonItem::Separator:
        made->AddSeparator();
        break;
      // Plain buttons and menu buttons share this branch; the menu is attached before the button
      // is added.
      default: {
        auto* button = new CMFCRibbonButton(item.id, item.text, item.small, item.large);
        if (item.kind == RibbonItem::MenuButton)
          button->SetMenu(item.menu, TRUE);
        made->Add(button);
        break;
      }
      }
    }
  }
}

} // namespace

// On FALSE the objects made so far stay in their members, and the destructor deletes them.
BOOL CMainFrame::CreateRibbon() {
  using I = RibbonItem;
  m_pRibbon = new CMFCRibbonBar;
  if (!m_pRibbon->Create(this))
    return FALSE;
  // The application button and the main category.
  m_pAppButton = new CMFCRibbonApplicationButton;
  m_pAppButton->SetImage(112);
  // No text, just the key tip "f".
  m_pAppButton->SetText(u"\nf");
  m_pAppButton->SetToolTipText(loaded(260));
  m_pRibbon->SetApplicationButton(m_pAppButton, CSize(45, 45));
  CMFCRibbonMainPanel* main = m_pRibbon->AddMainCategory(loaded(260), 115, 114);
  main->Add(new CMFCRibbonButton(ID_FILE_OPEN, u"打开(&O)...", 1, 1));
  main->Add(new CMFCRibbonButton(ID_FILE_SAVE_AS, u"另存为(&A)...", 3, 3));
  auto* print = new CMFCRibbonButton(ID_FILE_PRINT, u"打印", 6, 6);
  print->SetKeys(u"p", u"w");
  // The label and the two buttons after it are sub-items of the print button; pressing the button
  // itself still prints.
  print->AddSubItem(new CMFCRibbonLabel(u"预览并打印文档"));
  auto* quick = new CMFCRibbonButton(ID_FILE_PRINT_DIRECT, u"快速打印(&Q)", 7, 7, TRUE);
  print->AddSubItem(quick);
  print->AddSubItem(new CMFCRibbonButton(ID_FILE_PRINT_PREVIEW, u"打印预览(&V)", 8, 8, TRUE));
  main->Add(print);
  main->Add(new CMFCRibbonButton(ID_FILE_PAGE_SETUP, u"页面设置", 4, 4));
  main->AddSeparator();
  main->Add(new CMFCRibbonButton(ID_FILE_CLOSE, u"关闭(&C)", 9, 9));
  main->AddRecentFilesList(u"最近使用的文档", 300);
  main->AddToBottom(new CMFCRibbonMainPanelButton(ID_TOOLS_OPTIONS, u"选项(&P)...", 14));
  main->AddToBottom(new CMFCRibbonMainPanelButton(ID_APP_EXIT, u"退出(&X)", 15));

  CImageList panelImages;
  // Images 16 pixels wide, with magenta as the transparent colour. ExtractIcon hands out icons of
  // their own, so the list may go when this method returns.
  panelImages.Create(113, 16, 0, RGB(255, 0, 255));
  CMFCRibbonCategory* home = m_pRibbon->AddCategory(u"主页(&H)", 110, 111);
  addPanels(home, panelImages,
            {{u"文件",
              27,
              {{I::Button, ID_FILE_OPEN, u"打开", 36, 9, 0},
               {I::Button, ID_VIEW_BROWSE, u"浏览图形", 15, 24, 0}}},
             {u"视图",
              7,
              {{I::Button, ID_VIEW_LOCALRES, u"本地", 18, 19, 0},
               {I::Button, ID_VIEW_COMMANDWND, u"命令", -1, 13, 0},
               {I::Check, ID_VIEW_STATUS_BAR, u"状态栏", -1, -1, 0},
               {I::Check, ID_VIEW_NOTICEBAR, u"广告栏", -1, -1, 0},
               {I::Check, ID_VIEW_PROPERTIESWND, u"属性", -1, -1, 0}}},
             {u"操作\nD",
              27,
              {{I::Button, 32787, u"粘贴\nV", 0, 0, 0},
               {I::Button, 32785, u"剪切\nX", 1, 31, 0},
               {I::Button, 32786, u"复制\nC", 2, 32, 0},
               {I::Button, 32788, u"删除", 20, 33, 0}}},
             {u"窗口\nW",
              7,
              {{I::MenuButton, 32791, u"缩略图", 17, 16, 348},
               {I::Button, 32792, u"详细列表", 16, 14, 0},
               {I::MenuButton, ID_WINDOW_MANAGER, u"窗口\nI", -1, 8, 152}}},
             {u"软件",
              1,
              {{I::Button, ID_HELP_WEBSITE, u"软件网站", 11, 20, 0},
               {I::Button, ID_HELP_FEEDBACK, u"意见反馈", 12, 21, 0},
               {I::Button, ID_HELP_NEWVERSION, u"版本更新", 13, 22, 0},
               {I::Button, ID_HELP_ONLINE, u"在线帮助", 14, 23, 0}}}});
  CMFCRibbonCategory* browse = m_pRibbon->AddCategory(u"浏览(&V)", 110, 111);
  addPanels(browse, panelImages,
            {{u"工具",
              27,
              {{I::Button, ID_LAYER_MANAGER, u"图层管理", 27, 12, 0},
               {I::Button, 32803, u"设置图形背景颜色", 19, -1, 0},
               {I::Button, ID_SNAP_SETTINGS, u"设置对象捕捉开关", 46, -1, 0},
               {I::Button, ID_FULL_SCREEN, u"全屏", -1, 18, 0},
               {I::Button, ID_MEASURE_DIST, u"距离", 47, 36, 0},
               {I::Button, ID_MEASURE_AREA, u"面积", 48, 49, 0},
               {I::Button, 32875, u"实体属性", 7, 50, 0},
               {I::Separator, 0, nullptr, -1, -1, 0},
               {I::Button, ID_CONVERT_RELEASE, u"图纸版本转换", -1, -1, 0},
               {I::Button, ID_CONVERT_PICTURES, u"图纸转换为图片", -1, -1, 0},
               {I::Button, ID_CONVERT_DWF, u"图纸转换为DWF", -1, -1, 0},
               {I::Button, ID_CONVERT_PDF, u"图纸转换为PDF", -1, -1, 0}}},
             {u"切分",
              5,
              {{I::Button, ID_SPLIT_HORIZONTAL, u"水平切分", 24, 28, 0},
               {I::Button, ID_SPLIT_VERTICAL, u"垂直切分", 23, 27, 0},
               {I::Button, ID_SYNC_VIEWS, u"同步浏览", 25, 29, 0}}},
             {u"显示",
              3,
              {{I::Button, ID_ZOOM_WINDOW, u"开窗显示", 32, 3, 0},
               {I::Button, ID_ZOOM_IN, u"放大显示", 33, -1, 0},
               {I::Button, ID_ZOOM_OUT, u"缩小显示", 34, -1, 0},
               {I::Button, ID_PAN, u"平移显示", 30, -1, 0},
               {I::Button, ID_ZOOM_EXTENTS, u"全图显示", 31, 2, 0},
               {I::Separator, 0, nullptr, -1, -1, 0},
               {I::Button, ID_ZOOM_ORIGINAL, u"原始大小", 32, 25, 0},
               {I::Separator, 0, nullptr, -1, -1, 0},
               {I::Button, 32822, u"二维线框", 37, -1, 0},
               {I::Button, 32823, u"三维线框", 38, -1, 0},
               {I::Button, 32824, u"三维隐藏", 39, -1, 0},
               {I::Button, 32827, u"三维概念", 40, -1, 0},
               {I::Button, 32828, u"三维真实", 41, -1, 0},
               {I::Separator, 0, nullptr, -1, -1, 0},
               {I::Button, ID_FILE_FIRST, u"最前一个", 42, 35, 0},
               {I::Button, ID_FILE_PREV, u"上一个", 44, -1, 0},
               {I::Button, ID_FILE_NEXT, u"下一个", 43, -1, 0},
               {I::Button, ID_FILE_LAST, u"最后一个", 45, -1, 0}}}});
  // The layer list closes the tools panel.
  if (CMFCRibbonPanel* tools = browse->GetPanel(0)) {
    // The panel owns the box. m_pLayerList is a borrowed pointer and stays null in classic mode,
    // which is why OnUpdateLayerList tests it.
    m_pLayerList = new CMFCRibbonLayerComboBox;
    m_pLayerList->SetWidth(350);
    tools->Add(m_pLayerList);
  }
  // Beside the tabs: minimise, looks, About, options.
  m_pRibbon->AddToTabs(
      new CMFCRibbonButton(ID_RIBBON_MINIMIZE, u"\na", panelImages.ExtractIcon(28)));
  // Command 0: the button opens its menu and runs nothing itself.
  auto* looks = new CMFCRibbonButton(0, loaded(286), -1, -1);
  looks->SetMenu(IDR_LOOKS_MENU, FALSE, TRUE);
  looks->SetToolTipText(loaded(287));
  looks->SetDescription(loaded(288));
  m_pRibbon->AddToTabs(looks);
  m_pRibbon->AddToTabs(new CMFCRibbonButton(ID_APP_ABOUT, u"\na", panelImages.ExtractIcon(0)));
  m_pRibbon->AddToTabs(new CMFCRibbonButton(ID_TOOLS_OPTIONS, u"\no", panelImages.ExtractIcon(13)));
  CList<UINT, UINT> quickAccess;
  for (UINT id : {ID_FILE_OPEN, ID_FILE_SAVE_AS, ID_FILE_PRINT})
    quickAccess.AddTail(id);
  m_pRibbon->SetQuickAccessCommands(quickAccess);

  m_pRibbonStatus = new CMFCRibbonStatusBar;
  if (!m_pRibbonStatus->Create(this))
    return FALSE;
  // SetStatusText writes to this pane, SetStatusDetail to the second one added below.
  m_pRibbonStatus->AddElement(
      new CMFCRibbonStatusBarPane(ID_STATUSBAR_PANE1, loaded(IDS_STATUS_READY), TRUE), u"");
  m_pRibbonStatus->AddExtendedElement(new CMFCRibbonStatusBarPane(ID_STATUSBAR_PANE2, u"", TRUE),
                                      u"");
  return TRUE;
}

void CMainFrame::OnRibbonMinimize() {
  if (m_pRibbon)
    m_pRibbon->ToggleMimimizeState();
}

void CMainFrame::OnUpdateRibbonMinimize(CCmdUI* cmdUI) {
  cmdUI->Enable(ribbonMode());
}

// Status, progress and output.

BOOL CMainFrame::SetStatusText(LPCTSTR text) {
  // Null or empty text puts back the ready text, so a caller ends a message by passing nothing.
  const CString shown = (text && *text) ? CString(text) : loaded(IDS_STATUS_READY);
  if (!ribbonMode()) {
    if (m_wndStatusBar.m_hWnd)
      m_wndStatusBar.SetPaneText(1, shown);
    return TRUE;
  }
  if (m_pRibbonStatus && m_pRibbonStatus->m_hWnd) {
    if (auto* pane = m_pRibbonStatus->FindByID(ID_STATUSBAR_PANE1))
      pane->SetText(shown);
    m_pRibbonStatus->RecalcLayout();
    // Repainted at once, since a caller in a long operation may not return to the message loop for
    // a while.
    m_pRibbonStatus->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  // Lets the window answer during long work, which also means that other handlers can run inside
  // this call. The pump has taken WM_QUIT out of the queue, so it is posted again for the main
  // loop, and FALSE tells the caller to stop. Classic mode has returned before this and does not
  // pump.
  if (!PumpPendingMessages()) {
    if (m_hWnd)
      PostMessage(WM_QUIT);
    return FALSE;
  }
  return TRUE;
}

// The ribbon status bar has a second pane for this; the classic bar has one text pane, so here the
// detail replaces the status text. No messages are handled.
BOOL CMainFrame::SetStatusDetail(LPCTSTR text) {
  if (!ribbonMode()) {
    if (m_wndStatusBar.m_hWnd)
      m_wndStatusBar.SetPaneText(1, text);
    return TRUE;
  }
  if (m_pRibbonStatus && m_pRibbonStatus->m_hWnd) {
    if (auto* pane = m_pRibbonStatus->FindByID(ID_STATUSBAR_PANE2))
      pane->SetText(text);
    m_pRibbonStatus->RecalcLayout();
    m_pRibbonStatus->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  return TRUE;
}

LRESULT CMainFrame::OnStatusPrompt(WPARAM wParam, LPARAM lParam) {
  // A command's prompt while the mouse is on its button, else the ready text.
  CString text;
  // A string passed directly wins over a command id, and the idle id counts as no prompt.
  if (lParam)
    text = reinterpret_cast<LPCTSTR>(lParam);
  else if (wParam && wParam != AFX_IDS_IDLEMESSAGE)
    GetMessageString(static_cast<UINT>(wParam), text);
  if (text.IsEmpty())
    text = loaded(IDS_STATUS_READY);
  if (!ribbonMode()) {
    if (m_wndStatusBar.m_hWnd)
      m_wndStatusBar.SetPaneText(1, text);
  } else if (m_pRibbonStatus && m_pRibbonStatus->m_hWnd) {
    if (auto* pane = m_pRibbonStatus->FindByID(ID_STATUSBAR_PANE1))
      pane->SetText(text);
    m_pRibbonStatus->RecalcLayout();
    // Repainted when the queue gets to it: prompts change as the mouse moves, and no caller waits
    // for them.
    m_pRibbonStatus->Invalidate();
  }
  return 0;
}

// Sends the plain window message, so the thread that owns the status bar makes the change. A
// caller on another thread waits until that thread handles messages, so the owner must not be
// blocked waiting for the caller. In ribbon mode nothing is shown, and the answer is still TRUE.
BOOL CMainFrame::SetStatusTextFromWorker(LPCTSTR text) {
  const CString shown = (text && *text) ? CString(text) : loaded(IDS_STATUS_READY);
  if (!ribbonMode() && m_wndStatusBar.m_hWnd)
    ::SendMessageW(m_wndStatusBar.m_hWnd, SB_SETTEXT, 1,
                   reinterpret_cast<LPARAM>(shown.GetString()));
  return TRUE;
}

// In classic mode switching on starts an animation in the icon pane, and the bar itself appears
// with the first SetProgress. In ribbon mode the bar is an element added and removed here.
void CMainFrame::ShowProgress(BOOL on) {
  if (!ribbonMode()) {
    if (!m_wndStatusBar.m_hWnd)
      return;
    if (on) {
      CImageList frames;
      // Detach gives the image list to the status bar; otherwise it would be destroyed with
      // `frames` at the end of this block.
      if (frames.Create(IDB_ANIMATION, 11, 0, RGB(255, 0, 255)))
        m_wndStatusBar.SetPaneAnimation(0, frames.Detach(), 500);
    } else {
      // A range of -1 takes the progress bar out of the pane.
      m_wndStatusBar.EnablePaneProgressBar(2, -1);
      m_wndStatusBar.SetPaneAnimation(0, nullptr);
      m_wndStatusBar.RedrawWindow();
    }
    return;
  }
  if (!m_pRibbonStatus || !m_pRibbonStatus->m_hWnd)
    return;
  // Removed in both cases, so switching on twice does not leave two bars.
  m_pRibbonStatus->RemoveElement(ID_RIBBON_PROGRESS);
  if (on) {
    // The bar takes the free space up to 150: with 90 free it is 90 wide. Below 20 none is added,
    // and SetProgress then finds no bar and does nothing.
    const int width = std::min(m_pRibbonStatus->GetSpace(), 150);
    if (width < 20)
      return;
    auto* bar = new CMFCRibbonProgressBar(ID_RIBBON_PROGRESS, width, 22);
    bar->SetRange(0, 100);
    bar->SetPos(0);
    m_pRibbonStatus->AddElement(bar, u"");
  }
  m_pRibbonStatus->RecalcLayout();
  m_pRibbonStatus->RedrawWindow();
}

// Takes a percentage. The classic bar limits the value, so 130 shows as 100; the ribbon bar
// ignores values above 100 and keeps its last position.
void CMainFrame::SetProgress(int position) {
  if (!ribbonMode()) {
    if (!m_wndStatusBar.m_hWnd)
      return;
    // Also creates the bar on the first call, as ShowProgress does not do it in this mode.
    m_wndStatusBar.EnablePaneProgressBar(2, 100, FALSE);
    m_wndStatusBar.SetPaneProgress(2, std::clamp(position, 0, 100));
    return;
  }
  if (position > 100 || !m_pRibbonStatus || !m_pRibbonStatus->m_hWnd)
    return;
  if (auto* bar =
          dynamic_cast<CMFCRibbonProgressBar*>(m_pRibbonStatus->FindByID(ID_RIBBON_PROGRESS)))
    bar->SetPos(position);
}

void CMainFrame::OutputMessage(LPCTSTR text) {
  if (m_wndOutput.m_hWnd)
    m_wndOutput.AppendLine(text);
}

void CMainFrame::SetCommandPrompt(LPCTSTR text) {
  if (m_wndOutput.m_hWnd)
    m_wndOutput.EchoAndPrompt(text);
}

// Does nothing in classic mode, for a hidden category, or when the category is active already,
// which avoids a needless switch.
void CMainFrame::ActivateRibbonCategory(int index) {
  if (!ribbonMode() || !m_pRibbon || m_pRibbon->GetCategoryCount() == 0)
    return;
  CMFCRibbonCategory* category = m_pRibbon->GetCategory(index);
  if (category && category->IsVisible() && m_pRibbon->GetActiveCategory() != category)
    m_pRibbon->SetActiveCategory(category);
}

// Handles what is waiting in the queue and returns. FALSE means WM_QUIT was found and removed, so
// the caller has to post it again or the program would go on running.
BOOL CMainFrame::PumpPendingMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT)
      return FALSE;
    // Mouse moves and left and right clicks are thrown away, so a click made during long work does
    // not start something in the middle of it. Keys, timers, painting and posted messages still
    // get through.
    if (message.message >= WM_MOUSEMOVE && message.message <= WM_RBUTTONUP)
      continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return TRUE;
}

// Windows and tab groups.

int CMainFrame::tabGroupCount() const {
  return static_cast<int>(GetMDITabGroups().GetCount());
}

// Takes a snapshot of the window handles, which goes stale when a window opens or closes. The
// update handlers for full screen and splitting count its entries.
void CMainFrame::RefreshDocumentWindowList() {
  m_documentWindows.clear();
  m_browserWindow = nullptr;
  const CString browserTitle = loaded(IDS_BROWSER_TITLE);
  for (HWND child = ::GetWindow(m_hWndMDIClient, GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    // The client window has other children, such as the tab controls. The permanent lookup finds
    // windows with a framework object of their own and creates no temporary ones.
    if (!dynamic_cast<CMDIChildWndEx*>(CWnd::FromHandlePermanent(child)))
      continue;
    CString caption;
    CWnd::FromHandle(child)->GetWindowText(caption);
    // The caption is what marks the browser, so its title has to stay equal to this resource
    // string.
    if (caption == browserTitle)
      m_browserWindow = child;
    else
      m_documentWindows.push_back(child);
  }
}

// Searches the windows afresh instead of using m_browserWindow, so the answer holds even when the
// snapshot is out of date. Null when no window has the browser's title.
CMDIChildWndEx* CMainFrame::FindBrowserWindow() {
  const CString browserTitle = loaded(IDS_BROWSER_TITLE);
  for (HWND child = ::GetWindow(m_hWndMDIClient, GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    auto* window = dynamic_cast<CMDIChildWndEx*>(CWnd::FromHandlePermanent(child));
    if (!window)
      continue;
    CString caption;
    window->GetWindowText(caption);
    if (caption == browserTitle)
      return window;
  }
  return nullptr;
}

// With a split, this is the active view of the last group that has one; without a split, it is
// simply the active tab's view. OnNavigateFile loads files into it and WriteUiMap describes it.
CView* CMainFrame::GetLastGroupActiveView() {
  CView* found = nullptr;
  const CObList& groups = GetMDITabGroups();
  for (POSITION position = groups.GetHeadPosition(); position;) {
    auto* tabs = dynamic_cast<CMFCTabCtrl*>(groups.GetNext(position));
    if (!tabs)
      continue;
    if (CView* view = activeViewOf(tabs->GetActiveWnd()))
      found = view;
  }
  return found;
}

// Reaches the active tab of each group; drawings on tabs behind it keep their tool.
void CMainFrame::CancelViewTools() {
  const CObList& groups = GetMDITabGroups();
  for (POSITION position = groups.GetHeadPosition(); position;) {
    auto* tabs = dynamic_cast<CMFCTabCtrl*>(groups.GetNext(position));
    if (!tabs)
      continue;
    if (auto* view = dynamic_cast<CDwgViewer*>(activeViewOf(tabs->GetActiveWnd())))
      view->ResetTool();
  }
}

// Repeats mouse input from one view in the active views of the other groups while synchronised
// browsing is on. It takes two groups at least. The coordinates are passed on unchanged, as
// measured in the source view.
void CMainFrame::BroadcastViewInput(CWnd* source, UINT message, UINT flags, int x, int y, int delta,
                                    int) {
  CLumdexApp* app = lumdexApp();
  if (!app || !app->m_bSyncViews || tabGroupCount() < 2)
    return;
  const CObList& groups = GetMDITabGroups();
  for (POSITION position = groups.GetHeadPosition(); position;) {
    auto* tabs = dynamic_cast<CMFCTabCtrl*>(groups.GetNext(position));
    if (!tabs)
      continue;
    CView* active = activeViewOf(tabs->GetActiveWnd());
    // The source has handled the input itself and must not get it twice.
    if (!active || active == source)
      continue;
    if (auto* drawing = dynamic_cast<CDwgViewer*>(active))
      drawing->ReplayInput(message, flags, CPoint(x, y), delta);
    else if (auto* picture = dynamic_cast<CImageViewer*>(active))
      picture->HandleMirroredInput(message, flags, x, y, delta);
  }
}

void CMainFrame::ShowLocalResources() {
  // The resource pane is shown and activated, the notice bar shown without taking the focus.
  if (m_wndLocalRes.m_hWnd)
    ShowPane(&m_wndLocalRes, TRUE, FALSE, TRUE);
  if (m_wndNoticeBar.m_hWnd)
    ShowPane(&m_wndNoticeBar, TRUE, FALSE, FALSE);
}

// Writes one line per visible part of the window: name, left, top, right and bottom in screen
// pixels, separated by tabs. Parts that are missing, hidden or empty are left out, so a reader
// takes an absent name as "not on screen". OnIdle calls it for the file named by LUMDEX_UI_MAP.
void CMainFrame::WriteUiMap(const char* path) {
  std::string text;
  auto write = [&text](const std::string& name, CRect rect) {
    if (rect.Width() > 0 && rect.Height() > 0) {
      // Long enough: four numbers of up to 11 characters, four tabs, the line end and the closing
      // zero make 50.
      char line[64];
      std::snprintf(line, sizeof line, "\t%d\t%d\t%d\t%d\n", int(rect.left), int(rect.top),
                    int(rect.right), int(rect.bottom));
      text += name + line;
    }
  };
  // A window not yet created gives an empty rectangle, which `write` then drops.
  auto windowRect = [](const CWnd& window) {
    CRect rect;
    if (window.m_hWnd)
      window.GetWindowRect(&rect);
    return rect;
  };
  // The bars are shown by the frame's main window: the menu bar along its top, the status bar
  // along its bottom (text pane before the progress pane; the icon pane is empty while idle).
  CRect frame = windowRect(*this);
  if (!ribbonMode()) {
    write("menu", CRect(frame.left, frame.top, frame.right, frame.top + 22));
    // For a frame from 0,0 to 1000,700 the status text gets 0,678 to 890,700 and the progress pane
    // 890,678 to 1000,700.
    write("status", CRect(frame.left, frame.bottom - 22, frame.right - 110, frame.bottom));
    write("progress", CRect(frame.right - 110, frame.bottom - 22, frame.right, frame.bottom));
  }
  // A docking pane's caption is the strip above its window.
  for (auto [name, pane] : {std::pair{"caption.local", static_cast<CWnd*>(&m_wndLocalRes)},
                            std::pair{"caption.output", static_cast<CWnd*>(&m_wndOutput)}}) {
    CRect rect = windowRect(*pane);
    if (!rect.IsRectEmpty())
      write(name, CRect(rect.left, rect.top - 20, rect.right, rect.top));
  }
  write("prompt", windowRect(m_wndOutput.m_wndPrompt));
  // The command window's lines.
  write("output", windowRect(m_wndOutput.m_wndOutput));
  write("notice", windowRect(m_wndNoticeBar));
  // The splash while it shows: it closes once the first drawing is on screen, at the latest on
  // its timer.
  if (m_pSplash && m_pSplash->m_hWnd && m_pSplash->IsWindowVisible())
    write("splash", windowRect(*m_pSplash));
  CMFCTabCtrl& tabs = GetMDITabs();
  CRect tabRect = windowRect(tabs);
  if (!tabRect.IsRectEmpty()) {
    write("tabs", CRect(tabRect.left, tabRect.top, tabRect.right, tabRect.top + 26));
    // The document tabs by their labels ("tab.<label>").
    for (int i = 0; i < tabs.GetTabsNum(); ++i) {
      CString label;
      CRect rect;
      if (tabs.GetTabLabel(i, label) && tabs.GetTabRect(i, rect)) {
        // Tab rectangles are relative to the tab control, so they are moved to screen positions
        // before they are written.
        tabs.ClientToScreen(&rect);
        write("tab." + label.toNarrow(65001), rect);
      }
    }
  }
  if (auto* view = dynamic_cast<CDwgViewer*>(GetLastGroupActiveView())) {
    // The drawing above the layout tabs, and the tabs by their labels.
    CRect client;
    view->GetClientRect(&client);
    view->ClientToScreen(&client);
    CRect strip = client;
    // The maximum keeps the strip inside a view lower than the tab bar; the drawing's part is then
    // empty and is not written.
    strip.top = std::max(client.top, client.bottom - CDwgViewer::kTabBarHeight);
    client.bottom = strip.top;
    write("view", client);
    write("layouttabs", strip);
    CMFCTabCtrl& tabs = view->layoutTabs();
    for (int i = 0; tabs.m_hWnd && i < tabs.GetTabsNum(); ++i) {
      CString label;
      CRect rect;
      if (tabs.GetTabLabel(i, label) && tabs.GetTabRect(i, rect)) {
        tabs.ClientToScreen(&rect);
        write("layouttab." + label.toNarrow(65001), rect);
        // The active layout tab is written a second time under a fixed name, so a reader need not
        // know its label.
        if (i == tabs.GetActiveTab())
          write("layouttabs.active", rect);
      }
    }
  }
  // A picture view (above its page strip, whose tabs are named by their labels) or a PDF view.
  if (auto* picture = dynamic_cast<CPictureView*>(GetLastGroupActiveView())) {
    CRect client;
    picture->GetClientRect(&client);
    picture->ClientToScreen(&client);
    CMFCTabCtrl& pages = picture->pageStrip();
    // The strip is taken off the view's height when it exists; a picture without one uses the
    // whole area.
    if (pages.m_hWnd)
      client.bottom = std::max(client.top, client.bottom - CPictureView::kStripHeight);
    write("view", client);
    for (int i = 0; pages.m_hWnd && i < pages.GetTabsNum(); ++i) {
      CString label;
      CRect rect;
      if (pages.GetTabLabel(i, label) && pages.GetTabRect(i, rect)) {
        pages.ClientToScreen(&rect);
        write("pagetab." + label.toNarrow(65001), rect);
      }
    }
  } else if (auto* pdf = dynamic_cast<CPDFViewer*>(GetLastGroupActiveView())) {
    CRect client;
    pdf->GetClientRect(&client);
    pdf->ClientToScreen(&client);
    write("view", client);
  }
  // A conversion window's list, its rows shown whole by row index, and their cells shown whole
  // by row and column ("convert.cell.<row>.<column>").
  if (auto* convert = dynamic_cast<CConvertView*>(GetLastGroupActiveView())) {
    CListCtrl& list = convert->GetListCtrl();
    CRect client;
    list.GetClientRect(&client);
    CRect screen = client;
    list.ClientToScreen(&screen);
    write("convert.list", screen);
    for (int i = 0; i < list.GetItemCount(); ++i) {
      CRect item;
      // A row cut off at the top or bottom is passed over, since a click on its middle might miss
      // the list. The test uses client positions, so it comes before the change to screen
      // positions.
      if (!list.GetItemRect(i, &item, LVIR_BOUNDS) || item.top < client.top ||
          item.bottom > client.bottom)
        continue;
      list.ClientToScreen(&item);
      write("convert.row." + std::to_string(i), item);
      for (int column = 0; column < CConvertView::kColumnCount; ++column) {
        CRect cell;
        if (!list.GetSubItemRect(i, column, LVIR_LABEL, cell) || cell.left < client.left ||
            cell.right > client.right || cell.Width() <= 0)
          continue;
        list.ClientToScreen(&cell);
        write("convert.cell." + std::to_string(i) + "." + std::to_string(column), cell);
      }
    }
  }
  // The plot-style editor: its tabs by label, the style list and every control by id.
  if (CPsTableEditorDlg* sheet = CPsTableEditorDlg::Shown(); sheet && sheet->IsWindowVisible()) {
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
      CRect rect;
      if (sheet->GetTabScreenRect(i, rect))
        write("pstable.tab." + sheet->GetPage(i)->m_strCaption.toNarrow(65001), rect);
    }
    CListCtrl& styles = sheet->formViewPage().styles();
    if (styles.m_hWnd && styles.IsWindowVisible())
      write("pstable.list", windowRect(styles));
    // Controls sit both on the sheet itself and on its active page, so the direct children of both
    // are listed.
    std::vector<CWnd*> parents{sheet};
    if (CPropertyPage* page = sheet->GetActivePage())
      parents.push_back(page);
    for (CWnd* parent : parents)
      for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (const int id = child->GetDlgCtrlID();
            id > 0 && id != 0xFFFF && child->IsWindowVisible())
          write("pstable.control." + std::to_string(id), windowRect(*child));
  }
  // The layer manager's on/off cells by layer name ("layer.<name>.on").
  if (CLayerManagerDlg* layers = CLayerManagerDlg::Shown(); layers && layers->IsWindowVisible())
    for (const auto& [name, cell] : layers->OnOffCells())
      write("layer." + name.toNarrow(65001) + ".on", cell);
  // The classic tool bar's buttons by command.
  if (m_wndToolBar.m_hWnd && m_wndToolBar.IsWindowVisible())
    for (int i = 0; i < m_wndToolBar.GetCount(); ++i)
      if (const UINT id = m_wndToolBar.GetItemID(i)) {
        // Separators have id 0 and do not get here.
        CRect rect;
        m_wndToolBar.GetItemRect(i, &rect);
        m_wndToolBar.ClientToScreen(&rect);
        write("button." + std::to_string(id), rect);
      }
  // The ribbon's full screen button, which the end-to-end tests press, and its layer box.
  if (m_pRibbon && m_pRibbon->IsWindowVisible())
    for (const UINT id : {UINT(ID_FULL_SCREEN), CMFCRibbonLayerComboBox::kCommand})
      if (CMFCRibbonBaseElement* element = m_pRibbon->FindByID(id)) {
        CRect rect = element->GetRect();
        m_pRibbon->ClientToScreen(&rect);
        // An element folded away has an empty rectangle of its own and is not written.
        if (!element->GetRect().IsRectEmpty())
          write("ribbon." + std::to_string(id), rect);
      }
  // The browser's address box and the tiles it shows whole, by file name.
  if (CMDIChildWndEx* browser = FindBrowserWindow(); browser && browser->IsWindowVisible()) {
    if (CMFCToolBarComboBoxButton* combo = CSeeFrame::FindAddressCombo();
        combo && combo->GetComboBox())
      write("address", windowRect(*combo->GetComboBox()));
    if (auto* list = dynamic_cast<CLumdexView*>(browser->GetActiveView());
        list && list->m_wndList.m_hWnd && list->m_wndList.IsWindowVisible()) {
      CRect client;
      list->m_wndList.GetClientRect(&client);
      // Icon view: the tiles; details view: the rows and the header above the first row.
      const bool details = (list->m_wndList.GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
      // Starts at the bottom and moves up to the top of the highest row shown whole. In details
      // view the header is the strip above it: a first row at 20 gives a header from 0 to 20.
      int firstRow = client.bottom;
      for (int i = 0; i < list->m_wndList.GetItemCount(); ++i) {
        CRect item;
        if (!list->m_wndList.GetItemRect(i, &item, details ? LVIR_BOUNDS : LVIR_ICON) ||
            item.left < client.left || item.top < client.top || item.right > client.right ||
            item.bottom > client.bottom)
          continue;
        firstRow = std::min(firstRow, int(item.top));
        list->m_wndList.ClientToScreen(&item);
        // Column 0 holds the file name, so a file is found as "row.<name>" or "tile.<name>"
        // depending on the view.
        write((details ? "row." : "tile.") + list->m_wndList.GetItemText(i, 0).toNarrow(65001),
              item);
      }
      if (details) {
        CRect header(client.left, client.top, client.right, firstRow);
        list->m_wndList.ClientToScreen(&header);
        write("header", header);
      }
    }
  }
  // The folder tree's shown items by folder ("tree.<path>").
  if (CFloderTree& tree = m_wndLocalRes.m_wndTree; tree.m_hWnd && tree.IsWindowVisible()) {
    CRect client;
    tree.GetClientRect(&client);
    // A stack of items still to visit, begun with the root and its siblings. The last one added is
    // taken first, so the lines do not follow the order on screen.
    std::vector<HTREEITEM> items{tree.GetRootItem()};
    for (HTREEITEM root = items.front(); root && (root = tree.GetNextSiblingItem(root));)
      items.push_back(root);
    while (!items.empty()) {
      const HTREEITEM item = items.back();
      items.pop_back();
      if (!item)
        continue;
      CRect rect;
      CString folder;
      if (tree.GetItemRect(item, &rect, TRUE) && rect.top >= client.top &&
          rect.bottom <= client.bottom && tree.GetItemPath(folder, item)) {
        tree.ClientToScreen(&rect);
        write("tree." + folder.toNarrow(65001), rect);
      }
      // Children of a closed folder are not on screen, so they are not walked.
      if (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)
        for (HTREEITEM child = tree.GetChildItem(item); child;
             child = tree.GetNextSiblingItem(child))
          items.push_back(child);
    }
  }
  // Idle passes come often; the file is touched only when something moved.
  if (text == m_strUiMap)
    return;
  // Written whole under another name, then renamed: a reader never sees half a map.
  const std::string temporary = std::string(path) + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file)
    return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  // Remembered only after the rename worked, so a failed write is tried again at the next pass.
  if (std::rename(temporary.c_str(), path) == 0)
    m_strUiMap = text;
}

// Commands.

void CMainFrame::OnApplicationLook(UINT id) {
  // Looks 210 to 214 and 219 each select a visual manager. The default branch takes 215 to 218,
  // four colour styles of one manager, and an id outside these gets that manager with the style it
  // had.
  CWaitCursor wait;
  CLumdexApp* app = lumdexApp();
  // Set at once, because OnUpdateApplicationLook marks the menu entry by this value.
  if (app)
    app->m_nAppLook = static_cast<int>(id);
  switch (id) {
  case 210:
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
    break;
  case 211:
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOfficeXP));
    break;
  case 212:
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    break;
  case 213:
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2003));
    break;
  case 214:
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerVS2005));
    break;
  case 219:
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows7));
    if (m_pRibbon)
      m_pRibbon->SetWindows7Look(TRUE);
    break;
  default:
    if (id == 215)
      CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_LunaBlue);
    else if (id == 216)
      CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_ObsidianBlack);
    else if (id == 217)
      CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_Silver);
    else if (id == 218)
      CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_Aqua);
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
    break;
  }
  // OnCreate calls this before the bars exist and the look menu calls it later; then the redraw
  // reaches the child windows too.
  if (m_hWnd)
    RedrawWindow(nullptr, nullptr,
                 RDW_ALLCHILDREN | RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ERASE);
  // The constructor reads this name at the next start.
  if (app)
    app->WriteInt(u"ApplicationLook", static_cast<int>(id));
}

void CMainFrame::OnUpdateApplicationLook(CCmdUI* cmdUI) {
  CLumdexApp* app = lumdexApp();
  cmdUI->SetRadio(app && app->m_nAppLook == static_cast<int>(cmdUI->m_nID));
}

// The layout is worked out again, since hiding or showing the bar changes the room left for the
// documents.
void CMainFrame::OnViewNoticeBar() {
  ShowPane(&m_wndNoticeBar, !m_wndNoticeBar.IsVisible(), FALSE, FALSE);
  RecalcLayout();
}

void CMainFrame::OnUpdateViewNoticeBar(CCmdUI* cmdUI) {
  cmdUI->SetCheck(m_wndNoticeBar.m_hWnd && m_wndNoticeBar.IsVisible());
}

void CMainFrame::OnViewCommandWindow() {
  ShowPane(&m_wndOutput, !m_wndOutput.IsVisible(), FALSE, FALSE);
  RecalcLayout();
}

void CMainFrame::OnUpdateViewCommandWindow(CCmdUI* cmdUI) {
  if (m_wndOutput.m_hWnd)
    cmdUI->SetCheck(m_wndOutput.IsVisible());
}

void CMainFrame::OnViewLocalResources() {
  ShowPane(&m_wndLocalRes, !m_wndLocalRes.IsVisible(), FALSE, FALSE);
}

void CMainFrame::OnUpdateViewLocalResources(CCmdUI* cmdUI) {
  cmdUI->SetCheck(m_wndLocalRes.m_hWnd && m_wndLocalRes.IsVisible());
}

void CMainFrame::OnViewProperties() {
  ShowPane(&m_wndProperties, !m_wndProperties.IsVisible(), FALSE, FALSE);
}

void CMainFrame::OnUpdateViewProperties(CCmdUI* cmdUI) {
  cmdUI->SetCheck(m_wndProperties.m_hWnd && m_wndProperties.IsVisible());
}

void CMainFrame::OnViewFullScreen() {
  if (!ribbonMode()) {
    ShowFullScreen();
    return;
  }
  // Read before ShowFullScreen below, which switches the state; the later steps still need to know
  // the direction.
  const BOOL entering = !IsFullScreen();
  // The flag is set while the ribbon is minimised, so the ribbon is opened out before the switch.
  if (entering && m_pRibbon && (m_pRibbon->GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS))
    m_pRibbon->ToggleMimimizeState();
  // No tabs while full screen: a drawing opened meanwhile is on them again afterwards.
  const CMDITabInfo creation = m_tabInfo;
  // Off on the way in, on with the same tab settings on the way out.
  EnableMDITabbedGroups(!entering, creation);
  if (entering)
    if (CMDIChildWnd* active = MDIGetActive())
      active->MDIMaximize();
  ShowFullScreen();
  if (!entering)
    RecalcLayout();
}

// Goes by the snapshot of RefreshDocumentWindowList, in which the browser does not count: with the
// browser alone the command is grey.
void CMainFrame::OnUpdateViewFullScreen(CCmdUI* cmdUI) {
  cmdUI->Enable(!m_documentWindows.empty());
}

void CMainFrame::OnWebLink(UINT id) {
  // The last page also serves the remaining ids of the command range. "%s" takes the language
  // code, so "CHS" gives "lang=CHS".
  const char16_t* page = id == ID_HELP_WEBSITE    ? u"/default.asp?lang=%s"
                         : id == ID_HELP_FEEDBACK ? u"/feedback.asp?soft=LumdexPlus&lang=%s"
                         : id == ID_HELP_ONLINE   ? u"/help.asp?soft=LumdexPlus&lang=%s"
                                                  : u"/CheckNewVer.asp?lang=%s";
  CString link;
  link.Format((CString(kWebSite) + page).GetString(),
              lumdexApp() ? lumdexApp()->m_strLanguage : CString(u"CHS"));
  // Without a program to open it (no browser), a box says so and shows the link.
  if (reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, link, nullptr, nullptr, 0)) <= 32) {
    // ShellExecuteW answers a value above 32 on success; lower ones are error codes.
    CString text;
    text.Format(IDS_LINK_NOT_OPENED, link.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
}

// Joins the groups when there are two or more, and otherwise moves the last tab into a new group.
// `orientation` matters for the second case alone.
void CMainFrame::ToggleTabGroupSplit(int orientation) {
  const CObList& groups = GetMDITabGroups();
  if (groups.GetCount() >= 2) {
    // Every later group's active window back into the first group.
    std::vector<CWnd*> moving;
    // The windows are collected before the first move, because each move changes the list of
    // groups. The first group is stepped over, as it is the target.
    POSITION position = groups.GetHeadPosition();
    groups.GetNext(position);
    while (position)
      if (auto* tabs = dynamic_cast<CMFCTabCtrl*>(groups.GetNext(position)))
        moving.push_back(tabs->GetActiveWnd());
    for (CWnd* window : moving)
      if (auto* child = dynamic_cast<CMDIChildWnd*>(window)) {
        MDIActivate(child);
        // Moves the window back one group at a time until its group is the first or is the only
        // one left: from the third group that takes two moves. FALSE means towards the previous
        // group.
        while (GetMDITabGroups().GetCount() >= 2 &&
               dynamic_cast<CMFCTabCtrl*>(GetMDITabGroups().GetHead()) != &GetMDITabs())
          MDITabMoveToNextGroup(FALSE);
      }
    return;
  }
  CMFCTabCtrl& tabs = GetMDITabs();
  // With three tabs at least, two stay behind when the last one moves out.
  if (tabs.GetTabsNum() < 3)
    return;
  // The new group is made from the active tab, so the last tab is activated first.
  tabs.SetActiveTab(tabs.GetTabsNum() - 1);
  MDITabNewGroup(orientation == 1);
}

// Without a split, this makes one. With a horizontal split, it joins the groups again. With a
// vertical split (orientation 0), the first call joins them and the second splits them the other
// way.
void CMainFrame::OnSplitHorizontal() {
  if (tabGroupCount() >= 2 && m_nSplitOrientation != 1)
    ToggleTabGroupSplit(m_nSplitOrientation);
  m_nSplitOrientation = 1;
  ToggleTabGroupSplit(1);
}

// The same steps with the values exchanged: 0 stands for vertical, 1 for horizontal.
void CMainFrame::OnSplitVertical() {
  if (tabGroupCount() >= 2 && m_nSplitOrientation != 0)
    ToggleTabGroupSplit(m_nSplitOrientation);
  m_nSplitOrientation = 0;
  ToggleTabGroupSplit(0);
}

// The mark shows a split in this direction that exists now; m_nSplitOrientation alone would not
// do, as it keeps its value after the groups are joined.
void CMainFrame::OnUpdateSplit(CCmdUI* cmdUI) {
  const int orientation = cmdUI->m_nID == ID_SPLIT_HORIZONTAL ? 1 : 0;
  cmdUI->SetCheck(m_nSplitOrientation == orientation && tabGroupCount() >= 2);
  cmdUI->Enable(m_documentWindows.size() >= 2);
}

void CMainFrame::OnSyncViews() {
  // BroadcastViewInput reads this flag at each call, so the change takes effect with the next
  // mouse input.
  if (CLumdexApp* app = lumdexApp())
    app->m_bSyncViews = !app->m_bSyncViews;
}

void CMainFrame::OnUpdateSyncViews(CCmdUI* cmdUI) {
  CLumdexApp* app = lumdexApp();
  cmdUI->SetCheck(app && app->m_bSyncViews);
  cmdUI->Enable(tabGroupCount() >= 2);
}

// Steps through the files in the order of the browser's list and shows the result in the view
// GetLastGroupActiveView finds. Nothing happens without a browser window, without a file in that
// direction or without a view.
void CMainFrame::OnNavigateFile(UINT id) {
  CMDIChildWndEx* browser = FindBrowserWindow();
  auto* list = browser ? dynamic_cast<CLumdexView*>(browser->GetActiveView()) : nullptr;
  if (!list)
    return;
  const CString path = id == ID_FILE_FIRST  ? list->GetFirstFile()
                       : id == ID_FILE_NEXT ? list->GetNextFile()
                       : id == ID_FILE_PREV ? list->GetPrevFile()
                                            : list->GetLastFile();
  if (path.IsEmpty())
    return;
  CView* target = GetLastGroupActiveView();
  if (!target)
    return;
  // A view loads a file of its own kind in place; other files go through the open dispatcher,
  // which activates a file already open.
  if (auto* drawing = dynamic_cast<CDwgViewer*>(target); drawing && ClassifyFileType(path) == 0) {
    drawing->LoadOtherFile(path);
    return;
  }
  if (auto* picture = dynamic_cast<CImageViewer*>(target); picture && ClassifyFileType(path) == 1) {
    picture->LoadOtherFile(path);
    return;
  }
  if (auto* psd = dynamic_cast<CImagePSDViewer*>(target); psd && ClassifyFileType(path) == 2) {
    psd->LoadOtherFile(path);
    return;
  }
  if (auto* pdf = dynamic_cast<CPDFViewer*>(target); pdf && ClassifyFileType(path) == 3) {
    pdf->LoadOtherFile(path);
    return;
  }
  // Here the kinds differ: with a drawing in view and a picture next in the list, the picture gets
  // a window of its own. Views of other sorts, such as the browser or a conversion list, are left
  // alone.
  if (dynamic_cast<CDwgViewer*>(target) || dynamic_cast<CImageViewer*>(target) ||
      dynamic_cast<CImagePSDViewer*>(target) || dynamic_cast<CPDFViewer*>(target))
    if (CLumdexApp* app = lumdexApp())
      app->OpenFileByType(path);
}

void CMainFrame::OnUpdateNavigateFile(CCmdUI* cmdUI) {
  CMDIChildWnd* active = MDIGetActive();
  // Without an active window the state is left as the framework set it.
  if (active)
    cmdUI->Enable(dynamic_cast<CChildFrame*>(active) != nullptr);
}

void CMainFrame::OnWindowManager() {
  ShowWindowsDialog();
}

// Brings the browser to the front and passes the message on to it. Without a browser window it is
// dropped.
LRESULT CMainFrame::OnAfterShellCommand(WPARAM, LPARAM) {
  if (CMDIChildWndEx* browser = FindBrowserWindow()) {
    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(browser->m_hWnd), 0);
    browser->SendMessage(AFX_WM_ON_AFTER_SHELL_COMMAND_ID, 0, 0);
  }
  return 0;
}

// A nonzero answer refuses the change of tab. The tab control arrives in `lParam`; the first
// group's tabs are held while full screen is on, other groups may change.
LRESULT CMainFrame::OnChangingActiveTab(WPARAM, LPARAM lParam) {
  const CObList& groups = GetMDITabGroups();
  if (groups.IsEmpty())
    return 0;
  return reinterpret_cast<CWnd*>(lParam) == groups.GetHead() ? IsFullScreen() : 0;
}

// Hand-over and life.

BOOL CMainFrame::OnCopyData(CWnd* window, COPYDATASTRUCT* data) {
  const BOOL result = CMDIFrameWndEx::OnCopyData(window, data);
  CString path;
  // Only a well-formed block of kind 1 is taken.
  if (lumdex::app::readHandOverBlock(data, path)) {
    // The path is copied and the open posted, because the sending process waits until this returns
    // and its block is not valid afterwards. The kind 1 marks a path as waiting until
    // OnOpenForwardedFile takes it.
    m_nForwardKind = 1;
    m_strForwardPath = path;
    PostMessage(ID_WM_OPEN_HANDED_OVER);
  }
  return result;
}

// Runs from the message loop, after the open that held these files has returned.
LRESULT CMainFrame::OnOpenHeldFiles(WPARAM, LPARAM) {
  if (CLumdexApp* app = lumdexApp())
    app->OpenHeldFiles();
  return 0;
}

// Answers when the active document is a drawing with a report; other documents ignore it.
void CMainFrame::OnStatusTextCommand() {
  CMDIChildWnd* child = MDIGetActive();
  auto* document = child ? dynamic_cast<CDwgDoc*>(child->GetActiveDocument()) : nullptr;
  if (document && document->HasReport())
    document->ShowReport();
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // While a drawing just opened is drawn for the first time, its window answers but commands
  // wait: the menus offer them, and one chosen is held until the drawing has ended and runs then
  // if it is still available; a close or the exit stops the open at once. None runs meanwhile.
  if (CDwgViewer::FirstDrawRunning() && id != ID_APP_EXIT) {
    // TRUE ends the routing here, so no view or document handler sees the command or greys its
    // entry. Exit is let through to the usual handling.
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      static_cast<CCmdUI*>(extra)->Enable(TRUE);
      return TRUE;
    }
    if (code == CN_COMMAND)
      return TRUE;
  }
  return CMDIFrameWndEx::OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT CMainFrame::OnOpenForwardedFile(WPARAM, LPARAM) {
  if (m_nForwardKind == 1) {
    // Cleared before the open, which may handle messages while it loads; a second posted message
    // then finds nothing to do.
    m_nForwardKind = 0;
    if (CLumdexApp* app = lumdexApp())
      app->OpenFileByType(m_strForwardPath);
  }
  return 0;
}

// May be called more than once: the idle pass calls it when the first drawing is on screen, timer
// 100 at the latest, and whichever comes second finds no splash.
void CMainFrame::CloseSplash() {
  if (!m_pSplash)
    return;
  if (m_pSplash->m_hWnd)
    m_pSplash->DestroyWindow();
  delete m_pSplash;
  m_pSplash = nullptr;
  // The splash may have been the active window, so the frame takes over the keyboard.
  SetActiveWindow();
}

void CMainFrame::OnTimer(UINT_PTR id) {
  switch (id) {
  // Needs no work here: handling the tick makes the message loop go idle again, and OnIdle writes
  // the map.
  case kUiMapTimer:
    break;
  case 100:
    // Windows timers repeat, so those meant to fire once are stopped first.
    KillTimer(100);
    CloseSplash();
    if (m_bFirstBulletin) {
      m_bFirstBulletin = false;
      // The rotation starts only if there was a bulletin to load.
      if (LoadLocalBulletin())
        SetTimer(103, 5000, nullptr);
    }
    break;
  case 101:
    KillTimer(101);
    if (!m_bDownloadStarted) {
      m_bDownloadStarted = true;
      // The thread gets the window handle, not the frame object, because framework window objects
      // belong to the thread that made them.
      AfxBeginThread(
          [](void* frame) -> UINT {
            return static_cast<UINT>(DownloadUpdateThread(static_cast<HWND>(frame)));
          },
          m_hWnd);
    }
    break;
  case 102:
    KillTimer(102);
    // Takes in the downloaded file. Setting timer 103 again when it already runs just restarts its
    // 5 seconds.
    ParseUpdateFile();
    if (!m_arrBulletins.IsEmpty())
      SetTimer(103, 5000, nullptr);
    break;
  case 103:
    // This timer is left running, so the bulletin changes every 5 seconds.
    RotateBulletin();
    break;
  default:
    break;
  }
  // The base class gets the ticks as well, for timers of its own.
  CMDIFrameWndEx::OnTimer(id);
}

void CMainFrame::OnClose() {
  // The ribbon is opened out before the base class closes the frame.
  if (ribbonMode() && m_pRibbon && (m_pRibbon->GetHideFlags() & AFX_RIBBONBAR_HIDE_ELEMENTS))
    m_pRibbon->ToggleMimimizeState();
  CMDIFrameWndEx::OnClose();
}

void CMainFrame::OnDestroy() {
  // An alert the user has closed may still be in the list, so each handle is tested first.
  for (HWND alert : m_alertWindows)
    if (::IsWindow(alert))
      ::DestroyWindow(alert);
  m_alertWindows.clear();
  // CloseSplash is not used here, since it would activate the frame that is being destroyed. The
  // object is deleted before the base class goes on.
  if (m_pSplash) {
    if (m_pSplash->m_hWnd)
      m_pSplash->DestroyWindow();
    delete m_pSplash;
    m_pSplash = nullptr;
  }
  CMDIFrameWndEx::OnDestroy();
}
