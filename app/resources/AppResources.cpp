// The application's resources as data: menus, accelerators, the tool bar, dialog templates and
// pictures; the strings come from AppStrings.tsv.

#include "app/resources/Resource.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "platform/user/WinResources.h"

void lumdex_app_register_strings();

namespace lumdex::app {

namespace {

using user::MenuResourceItem;

constexpr MenuResourceItem kFrameMenu[] = {
    {0, MF_POPUP, 0, u"文件(&F)"},
    {1, MF_STRING, ID_FILE_OPEN, u"打开(&O)...\tCtrl+O"},
    {1, MF_STRING, ID_FILE_CLOSE, u"关闭(&C)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_FILE_PRINT_SETUP, u"打印设置(&R)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, u"最近的文件"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_APP_EXIT, u"退出(&X)"},
    {0, MF_POPUP, 0, u"视图(&V)"},
    {1, MF_STRING, ID_VIEW_NOTICEBAR, u"公告栏(&C)"},
    {1, MF_STRING, ID_VIEW_COMMANDWND, u"命令输出(&W)"},
    {1, MF_STRING, ID_VIEW_LOCALRES, u"本地资源(&O)"},
    {1, MF_STRING, ID_VIEW_NETRES, u"网络资源(&N)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_POPUP, 0, u"界面风格(&A)"},
    {2, MF_STRING, 215, u"蓝色样式(&B)"},
    {2, MF_STRING, 216, u"黑色样式(&L)"},
    {2, MF_STRING, 217, u"银色样式(&S)"},
    {2, MF_STRING, 218, u"水绿色样式(&A)"},
    {0, MF_POPUP, 0, u"帮助(&H)"},
    {1, MF_STRING, ID_HELP_WEBSITE, u"软件网站(&H)..."},
    {1, MF_STRING, ID_HELP_ONLINE, u"在线帮助(&O)..."},
    {1, MF_STRING, ID_HELP_FEEDBACK, u"意见反馈(&H)..."},
    {1, MF_STRING, ID_HELP_NEWVERSION, u"检查新版本(&U)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_APP_ABOUT, u"关于Tuvexa(&A)..."},
};

constexpr MenuResourceItem kOutputMenu[] = {
    {0, MF_POPUP, 0, u"输出"},
    {1, MF_STRING, ID_EDIT_COPY, u"复制(&C)"},
    {1, MF_STRING, ID_EDIT_CLEAR, u"清除(&C)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_VIEW_OUTPUTWND, u"隐藏(&H)"},
};

constexpr MenuResourceItem kEditMenu[] = {
    {0, MF_POPUP, 0, u"编辑"},
    {1, MF_STRING, ID_EDIT_CUT, u"剪切(&T)"},
    {1, MF_STRING, ID_EDIT_COPY, u"复制(&C)"},
    {1, MF_STRING, ID_EDIT_PASTE, u"粘贴(&P)"},
};

constexpr MenuResourceItem kExplorerMenu[] = {
    {0, MF_POPUP, 0, u"资源管理器"},
    {1, MF_STRING, ID_VIEW_BROWSE, u"浏览(&V)..."},
};

constexpr MenuResourceItem kLooksMenu[] = {
    {0, MF_POPUP, 0, u"界面皮肤"},
    {1, MF_STRING, 215, u"Office 2007 (蓝色样式)(&B)"},
    {1, MF_STRING, 216, u"Office 2007 (黑色样式)(&L)"},
    {1, MF_STRING, 217, u"Office 2007 (银色样式)(&S)"},
    {1, MF_STRING, 218, u"Office 2007 (水绿色样式)(&A)"},
    {1, MF_STRING, 219, u"Windows 7(&D)"},
};

constexpr MenuResourceItem kThumbnailMenu[] = {
    {0, MF_POPUP, 0, u"缩略图"},
    {1, MF_STRING, 32793, u"73*40"},
    {1, MF_STRING, 32794, u"110*60"},
    {1, MF_STRING, 32795, u"146*80"},
    {1, MF_STRING, 32796, u"182*100"},
    {1, MF_STRING, 32797, u"275*150"},
    {1, MF_STRING, 32818, u"缩略图背景颜色(&C)..."},
};

constexpr MenuResourceItem kWindowMenu[] = {
    {0, MF_POPUP, 0, u"窗口"},
    {1, MF_STRING, ID_WINDOW_NEW, u"新建窗口(&N)"},
};

constexpr ACCEL kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY, VK_F6, ID_NEXT_PANE},
    {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},
    {FVIRTKEY, VK_F3, ID_SNAP_SETTINGS},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', 32870},
};

// The classic tool bar, in order (0 a separator).
constexpr UINT kToolBar[] = {
    ID_FILE_OPEN,
    ID_FILE_SAVE_AS,
    ID_FILE_PRINT_PREVIEW,
    ID_FILE_PRINT,
    0,
    32785,
    32786,
    32787,
    32788,
    0,
    32792,
    32791,
    0,
    ID_PAN,
    ID_ZOOM_EXTENTS,
    ID_ZOOM_WINDOW,
    ID_ZOOM_IN,
    ID_ZOOM_OUT,
    ID_ZOOM_ORIGINAL,
    32875,
    0,
    ID_SNAP_SETTINGS,
    ID_MEASURE_DIST,
    ID_MEASURE_AREA,
    0,
    32822,
    32823,
    32824,
    32827,
    32828,
    0,
    ID_FILE_FIRST,
    ID_FILE_PREV,
    ID_FILE_NEXT,
    ID_FILE_LAST,
    0,
    ID_FULL_SCREEN,
    ID_SPLIT_HORIZONTAL,
    ID_SPLIT_VERTICAL,
    ID_SYNC_VIEWS,
    32803,
    ID_TOOLS_OPTIONS,
    ID_LAYER_MANAGER,
    0,
    ID_HELP_WEBSITE,
    ID_HELP_FEEDBACK,
    ID_HELP_NEWVERSION,
    ID_APP_ABOUT,
};

constexpr user::DialogItemResource kSplashItems[] = {
    {1001, u"Static", u"", 0, 0, 400, 245, WS_VISIBLE | SS_BITMAP},
    {1002, u"Static", u"V3.2 Build 130105", 73, 35, 150, 9, SS_CENTER},
};
const user::DialogResource kSplash{DS_SETFONT | WS_POPUP, 0,           0, 0, 400, 245, u"", 8,
                                   u"MS Shell Dlg",       kSplashItems};

constexpr user::DialogItemResource kAboutItems[] = {
    {1001, u"Static", u"", 0, 0, 343, 227, WS_VISIBLE | SS_BITMAP},
    {IDOK, u"Button", u"确定(&O)", 297, 158, 39, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {1002, u"Static", u"V3.2 Build 130113", 112, 33, 88, 8, WS_VISIBLE | SS_CENTER},
};
const user::DialogResource kAbout{DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  0,
                                  0,
                                  0,
                                  343,
                                  228,
                                  u"关于",
                                  9,
                                  u"MS Shell Dlg",
                                  kAboutItems};

constexpr user::ImageResource kImages[] = {
    {user::ImageKind::Bitmap, IDR_MAINFRAME, ":/app/art/toolbar128.png", {0, 0}},
    {user::ImageKind::Bitmap, IDR_MAINFRAME_256, ":/app/art/toolbar128.png", {0, 0}},
    {user::ImageKind::Icon, IDR_MAINFRAME, ":/app/art/icon128.png", {0, 0}},
    {user::ImageKind::Icon, IDR_PlenvoTYPE, ":/app/art/icon128.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_SPLASH, ":/app/art/splash371.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_ANIMATION, ":/app/art/animation373.png", {0, 0}},
    {user::ImageKind::Bitmap, 374, ":/app/art/status374.png", {0, 0}},
    {user::ImageKind::Bitmap, 110, ":/app/art/ribbon110.png", {0, 0}},
    {user::ImageKind::Bitmap, 111, ":/app/art/ribbon111.png", {0, 0}},
    {user::ImageKind::Bitmap, 112, ":/app/art/appbutton112.png", {0, 0}},
    {user::ImageKind::Bitmap, 113, ":/app/art/panels113.png", {0, 0}},
    {user::ImageKind::Bitmap, 114, ":/app/art/main114.png", {0, 0}},
    {user::ImageKind::Bitmap, 115, ":/app/art/main115.png", {0, 0}},
};

} // namespace

void registerResources() {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  lumdex_app_register_strings();
  user::registerMenu(IDR_MAINFRAME, kFrameMenu);
  user::registerMenu(IDR_PlenvoTYPE, kFrameMenu);
  user::registerMenu(IDR_OUTPUT_POPUP, kOutputMenu);
  user::registerMenu(IDR_POPUP_EDIT, kEditMenu);
  for (UINT id : {IDR_POPUP_EXPLORER, IDR_POPUP_LIST, IDR_POPUP_LIST2, IDR_POPUP_TREE})
    user::registerMenu(id, kExplorerMenu);
  user::registerMenu(IDR_LOOKS_MENU, kLooksMenu);
  user::registerMenu(348, kThumbnailMenu);
  user::registerMenu(152, kWindowMenu);
  user::registerAccelerators(IDR_MAINFRAME, kAccelerators);
  user::registerToolBar(IDR_MAINFRAME, SIZE{16, 16}, kToolBar);
  user::registerToolBar(IDR_MAINFRAME_256, SIZE{16, 16}, kToolBar);
  user::registerDialog(IDD_SPLASH, kSplash);
  user::registerDialog(IDD_ABOUTBOX, kAbout);
  user::registerImages(kImages);
  registerPaneDialogResources();
}

} // namespace lumdex::app
