// The application's resources as data: menus, accelerators, the tool bar, dialog templates and
// pictures; the strings come from AppStrings.tsv.

#include "app/resources/Resource.h"
#include "platform/mfc/controls/AfxCmn.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "platform/user/WinResources.h"

#include <iterator>
#include <string_view>
#include <vector>

// Holds the program's menus, keys, tool bars, dialog layouts and picture list as constant tables
// and hands them to the user-interface layer under their resource ids. registerResources is the
// one way out: it runs once, registers the strings, then passes on each table, and ends with the
// pane dialogs. One menu is not a plain table, as DrawingMenu splices the drawing menus into the
// frame's rows at run time. Command ids tie the tables together, so the same number in a menu, a
// key and a tool bar leads to the same command.
void lumdex_app_register_strings();

namespace lumdex::app {

namespace {

using user::MenuResourceItem;

// Each row is nesting level, flags, command id and caption, and the tree is written depth first: a
// popup owns the deeper rows after it until a row of its own level or less. So 215 to 218, at
// level 2, belong to the level 1 popup just above them. Separators have a null caption. Text after
// a tab is only shown; the key itself works through kAccelerators. The grayed recent-files row is
// the place where MFC's recent file list puts its entries.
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

// The drawing view's menus, which the drawing window's menu puts before the help menu; every
// document window shares that menu, so its tools menu also carries the browser's conversions.
constexpr MenuResourceItem kDrawingViewMenus[] = {
    {0, MF_POPUP, 0, u"显示(&S)"},
    {1, MF_STRING, ID_ZOOM_WINDOW, u"开窗显示(&W)"},
    {1, MF_STRING, ID_PAN, u"平移视图(&P)"},
    {1, MF_STRING, ID_ZOOM_IN, u"放大显示(&I)"},
    {1, MF_STRING, ID_ZOOM_OUT, u"缩小显示(&O)"},
    {1, MF_STRING, ID_ZOOM_EXTENTS, u"全图显示(&E)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_VIEW_2DWIREFRAME, u"二维线框(&F)"},
    {1, MF_STRING, ID_VIEW_3DWIREFRAME, u"三维线框(&M)"},
    {1, MF_STRING, ID_VIEW_HIDDEN, u"三维隐藏(&H)"},
    {1, MF_STRING, ID_VIEW_CONCEPTUAL, u"三维概念(&G)"},
    {1, MF_STRING, ID_VIEW_REALISTIC, u"三维真实(&Z)"},
    {0, MF_POPUP, 0, u"工具(&T)"},
    {1, MF_STRING, ID_MEASURE_DIST, u"量测距离(&J)"},
    {1, MF_STRING, ID_MEASURE_AREA, u"测量面积(&A)"},
    {1, MF_STRING, ID_PROPERTIES_PICK, u"属性查看(&P)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_SNAP_SETTINGS, u"捕捉设置(&S)...\tF3"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_CONVERT_RELEASE, u"图纸版本转换(&V)..."},
    {1, MF_STRING, ID_CONVERT_PICTURES, u"图纸转换为图片(&I)..."},
    {1, MF_STRING, ID_CONVERT_DWF, u"图纸转换为DWF(&D)..."},
    {1, MF_STRING, ID_CONVERT_PDF, u"图纸转换为PDF(&P)..."},
    {0, MF_POPUP, 0, u"批注(&M)"},
    {1, MF_STRING, ID_MARKUP_PEN, u"批注笔(&M)"},
    {1, MF_STRING, ID_MARKUP_LINE, u"直线批注(&L)"},
    {1, MF_STRING, ID_MARKUP_RECTANGLE, u"矩形批注(&R)"},
    {1, MF_STRING, ID_MARKUP_TEXT, u"文字批注(&T)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_MARKUP_DELETE, u"删除批注(&D)"},
};

// The frame's menu with the drawing view's menus before its help menu.
std::vector<MenuResourceItem> DrawingMenu() {
  // With the present tables the result has 57 rows: 20 from the file and view menus, the 30
  // drawing rows, then the 7 help rows. The rows are copied but their captions still point at
  // string literals, so they outlive the vector.
  std::vector<MenuResourceItem> items;
  for (const MenuResourceItem& item : kFrameMenu) {
    // The help menu is found by its exact caption, mnemonic included. If the caption in kFrameMenu
    // changes and this one does not, nothing matches and the drawing window gets the plain frame
    // menu without any error. The null test has to come before the string view is built, because
    // separators have no text and a view of a null pointer is undefined.
    if (item.level == 0 && item.text && std::u16string_view(item.text) == u"帮助(&H)")
      items.insert(items.end(), std::begin(kDrawingViewMenus), std::end(kDrawingViewMenus));
    // The insertion comes before this push, so the help popup lands behind the drawing menus.
    // Pushing first would put the drawing popups between the help popup and its own rows, and
    // those rows would then hang under the last drawing popup.
    items.push_back(item);
  }
  // Level 0 rows in kDrawingViewMenus keep their level when spliced in, so they become menus of
  // the bar itself, side by side with file, view and help.
  return items;
}

// The drawing view's context menu.
constexpr MenuResourceItem kDrawingViewMenu[] = {
    {0, MF_POPUP, 0, u"视图"},
    {1, MF_STRING, ID_ZOOM_WINDOW, u"开窗显示(&W)"},
    {1, MF_STRING, ID_PAN, u"平移视图(&P)"},
    {1, MF_STRING, ID_FULL_SCREEN, u"全屏显示(&F)"},
    {1, MF_STRING, ID_ZOOM_IN, u"放大显示(&I)"},
    {1, MF_STRING, ID_ZOOM_OUT, u"缩小显示(&O)"},
    {1, MF_STRING, ID_ZOOM_EXTENTS, u"全图显示(&E)"},
};

// A context menu's rows hang under a single level 0 popup, since a popup and not a menu bar is
// what gets shown at the pointer. The commands therefore start at level 1, here as in the other
// context menus.
constexpr MenuResourceItem kOutputMenu[] = {
    {0, MF_POPUP, 0, u"输出"},
    {1, MF_STRING, ID_EDIT_COPY, u"复制(&C)"},
    {1, MF_STRING, ID_EDIT_CLEAR, u"清除(&C)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_VIEW_OUTPUTWND, u"隐藏(&H)"},
};

// Uses the same ids as the cut, copy and paste rows of kAccelerators, so menu and keyboard reach
// the same handlers. The browser list has its own ID_LIST_ commands for these actions, and a
// handler for one set does not serve the other.
constexpr MenuResourceItem kEditMenu[] = {
    {0, MF_POPUP, 0, u"编辑"},
    {1, MF_STRING, ID_EDIT_CUT, u"剪切(&T)"},
    {1, MF_STRING, ID_EDIT_COPY, u"复制(&C)"},
    {1, MF_STRING, ID_EDIT_PASTE, u"粘贴(&P)"},
};

// Shares ID_VIEW_BROWSE with the first command of kBrowserListMenu, where it has another caption.
// A handler for that id has to suit both menus.
constexpr MenuResourceItem kExplorerMenu[] = {
    {0, MF_POPUP, 0, u"资源管理器"},
    {1, MF_STRING, ID_VIEW_BROWSE, u"浏览(&V)..."},
};

// The picture views' context menu.
constexpr MenuResourceItem kPictureMenu[] = {
    {0, MF_POPUP, 0, u"图片"},
    {1, MF_STRING, ID_PAN, u"平移显示(&P)"},
    {1, MF_STRING, ID_ZOOM_IN, u"放大显示(&I)"},
    {1, MF_STRING, ID_ZOOM_OUT, u"缩小显示(&O)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_FULL_SCREEN, u"全屏显示(&F)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_ZOOM_ORIGINAL, u"原图大小(&R)"},
    {1, MF_STRING, ID_ZOOM_EXTENTS, u"全图显示(&A)"},
};

// The conversion list's context menu.
constexpr MenuResourceItem kConvertMenu[] = {
    {0, MF_POPUP, 0, u"批量转换"},
    {1, MF_STRING, ID_CONVERT_OPEN_SOURCE, u"打开源文件(&S)..."},
    {1, MF_STRING, ID_CONVERT_SOURCE_FOLDER, u"定位源目录(&F)..."},
    {1, MF_STRING, ID_CONVERT_OPEN_TARGET, u"打开目标文件(&D)..."},
    {1, MF_STRING, ID_CONVERT_TARGET_FOLDER, u"定位目标目录(&R)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_CONVERT_ADD_FILES, u"添加文件(&F)..."},
    {1, MF_STRING, ID_CONVERT_ADD_FOLDER, u"添加目录(&L)..."},
    {1, MF_STRING, ID_CONVERT_REMOVE, u"去除文件(&E)"},
    {1, MF_STRING, ID_CONVERT_CLEAR, u"清空列表(&C)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_CONVERT_START, u"开始转换(&S)"},
    {1, MF_STRING, ID_CONVERT_PAUSE, u"暂停转换(&A)"},
    {1, MF_STRING, ID_CONVERT_STOP, u"停止转换(&T)"},
};

// 215 to 218 are also in the style submenu of kFrameMenu, with shorter captions, so a choice in
// either menu sends the same command. 219 appears in this menu alone. When a style is added or
// renumbered, look at both tables.
constexpr MenuResourceItem kLooksMenu[] = {
    {0, MF_POPUP, 0, u"界面皮肤"},
    {1, MF_STRING, 215, u"Office 2007 (蓝色样式)(&B)"},
    {1, MF_STRING, 216, u"Office 2007 (黑色样式)(&L)"},
    {1, MF_STRING, 217, u"Office 2007 (银色样式)(&S)"},
    {1, MF_STRING, 218, u"Office 2007 (水绿色样式)(&A)"},
    {1, MF_STRING, 219, u"Windows 7(&D)"},
};

// The five size commands, 32793 to 32797, are repeated in the size submenu of kBrowserListMenu
// with the same captions. The sizes are mere caption text here, so changing "110*60" alters what
// the user reads and not what command 32794 does; keep both tables alike.
constexpr MenuResourceItem kThumbnailMenu[] = {
    {0, MF_POPUP, 0, u"缩略图"},
    {1, MF_STRING, 32793, u"73*40"},
    {1, MF_STRING, 32794, u"110*60"},
    {1, MF_STRING, 32795, u"146*80"},
    {1, MF_STRING, 32796, u"182*100"},
    {1, MF_STRING, 32797, u"275*150"},
    {1, MF_STRING, 32818, u"缩略图背景颜色(&C)..."},
};

// The browser list's context menu.
constexpr MenuResourceItem kBrowserListMenu[] = {
    {0, MF_POPUP, 0, u"DUMMY"},
    {1, MF_STRING, ID_VIEW_BROWSE, u"打开(&O)..."},
    {1, MF_STRING, ID_SHELL_OPEN, u"关联打开(N)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_LIST_CUT, u"剪切(&U)\tCrtl+X"},
    {1, MF_STRING, ID_LIST_COPY, u"拷贝(&C)\tCtrl+C"},
    {1, MF_STRING, ID_LIST_PASTE, u"粘贴(&P)\tCrtl+V"},
    {1, MF_STRING, ID_LIST_DELETE, u"删除(&D)\tDel"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_VIEW_ICONS, u"以缩略图查看(&H)"},
    {1, MF_STRING, ID_VIEW_DETAILS, u"以详细列表查看(&L)"},
    {1, MF_STRING, ID_THUMBNAIL_BACKGROUND, u"缩略图背景颜色(&R)..."},
    {1, MF_POPUP, 0, u"缩略图大小设置"},
    {2, MF_STRING, 32793, u"73*40"},
    {2, MF_STRING, 32794, u"110*60"},
    {2, MF_STRING, 32795, u"146*80"},
    {2, MF_STRING, 32796, u"182*100"},
    {2, MF_STRING, 32797, u"275*150"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_SHOW_DWG, u"显示DWG文件(&D)"},
    {1, MF_STRING, ID_SHOW_DWF, u"显示DWF文件(&D)"},
    {1, MF_STRING, ID_SHOW_IMAGES, u"显示图片文件(&I)"},
    {1, MF_STRING, ID_SHOW_PDF, u"显示PDF文件(&P)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_CONVERT_RELEASE, u"图纸版本转换(&V)..."},
    {1, MF_STRING, ID_CONVERT_PICTURES, u"图纸转换为图片(&I)..."},
    {1, MF_STRING, ID_CONVERT_DWF, u"图纸转换为DWF(&D)..."},
    {1, MF_STRING, ID_CONVERT_PDF, u"图纸转换为PDF(&P)..."},
};

// The browser frame's address tool bar (label, address box, refresh, the four type switches).
constexpr UINT kAddressToolBar[] = {
    ID_ADDRESS_LABEL, ID_ADDRESS_COMBO, ID_ADDRESS_GO,  0,
    ID_SHOW_DWG,      ID_SHOW_DWF,      ID_SHOW_IMAGES, ID_SHOW_PDF,
};

// ID_WINDOW_NEW is a standard MFC command, which an MDI frame answers by opening another window on
// the active document.
constexpr MenuResourceItem kWindowMenu[] = {
    {0, MF_POPUP, 0, u"窗口"},
    {1, MF_STRING, ID_WINDOW_NEW, u"新建窗口(&N)"},
};

// With FVIRTKEY the second value is a virtual-key code, and for letters that is the capital's
// character code. Write 'C', not 'c': a small c is 0x63, which is the code of the numeric keypad's
// 3. Modifiers have to match exactly, so Ctrl+S and Ctrl+Shift+S can carry different commands.
// Cut, copy, paste and undo each have two keys, the letter and the older Insert, Delete or
// Backspace form. Menu captions that name a key, such as F3 for the snap settings, must be kept in
// step by hand.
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

// Each row is control id, window class, text, left, top, width, height and style. For a static
// control with SS_BITMAP the text "#371" is not shown but names the bitmap by its number. The
// version line has no WS_VISIBLE, so it starts hidden and appears only if code shows it.
constexpr user::DialogItemResource kSplashItems[] = {
    {1001, u"Static", u"#371", 0, 0, 400, 245, WS_VISIBLE | SS_BITMAP},
    {1002, u"Static", u"V3.2 Build 130105", 73, 35, 150, 9, SS_CENTER},
};
// The values are style, extended style, position, size, caption, font size, font name and
// controls. Positions and sizes are in dialog units, a quarter of the font's average character
// width and an eighth of its height. With characters 6 by 13 pixels, 400 by 245 units would be
// about 600 by 398 pixels, so a new font or size rescales the whole layout. DS_SETFONT is what
// makes the font entries count. WS_POPUP without a caption or border style gives a bare window
// that the picture fills.
const user::DialogResource kSplash{DS_SETFONT | WS_POPUP, 0,           0, 0, 400, 245, u"", 8,
                                   u"MS Shell Dlg",       kSplashItems};

// Reuses bitmap 371 and the control ids of the splash, but here the version line is visible.
// BS_DEFPUSHBUTTON lets Enter press the button, and IDOK is the id that MFC's dialog class closes
// on by default.
constexpr user::DialogItemResource kAboutItems[] = {
    {1001, u"Static", u"#371", 0, 0, 343, 227, WS_VISIBLE | SS_BITMAP},
    {IDOK, u"Button", u"确定(&O)", 297, 158, 39, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {1002, u"Static", u"V3.2 Build 130113", 112, 33, 88, 8, WS_VISIBLE | SS_CENTER},
};
// WS_SYSMENU gives the close box, and it needs WS_CAPTION for a title bar to sit in.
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

// The report of a drawing's open: its lines in a list that scrolls.
constexpr user::DialogItemResource kOpenReportItems[] = {
    {1201, u"ListBox", u"", 7, 7, 406, 200,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY},
    {IDOK, u"Button", u"确定(&O)", 363, 214, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
// The template has an empty caption, so a title shows only if code sets one. The list ends at 413
// of 420 units, which leaves the same margin of 7 as on the left. WS_HSCROLL alone brings no
// horizontal bar: a Windows list box does not measure its lines, and the code that fills it has to
// set the horizontal extent.
const user::DialogResource kOpenReport{DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                           WS_SYSMENU,
                                       0,
                                       0,
                                       0,
                                       420,
                                       235,
                                       u"",
                                       9,
                                       u"MS Shell Dlg",
                                       kOpenReportItems};

// The user can pick from the list but not type. For such a box the height in a row is that of the
// opened list, not of the closed box, so heights of 100 or 120 that seem to cover the rows below
// are intended; cutting them down to the visible height would leave no room for the list.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// An automatic check box flips its own tick when clicked, so a handler reads the new state and
// must not toggle it again.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// Scrolling sideways lets the text grow longer than the box. The border is left out here, and each
// row that wants one adds WS_BORDER.
constexpr DWORD kField = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
// Plain left-aligned text, as that is the static control's default style. Fixed labels have id -1
// because no code has to find them; labels whose text changes, such as 1146 and 1147 in the page
// set-up, need a real id.
constexpr DWORD kLabel = WS_VISIBLE;
// A group box only draws a frame and a title. The controls inside it are not its children but
// neighbours placed by coordinates, so moving the frame means moving their rows too. The offset
// frame in the page set-up, for example, spans 86 to 136 downwards, and its last check box ends
// exactly at 136.
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
// The page set-up: printer and paper on the left, scale, offsets, orientation and options on the
// right; the hidden fields mirror the layout.
constexpr user::DialogItemResource kPageSetupItems[] = {
    {-1, u"Button", u"打印机/绘图仪", 7, 7, 250, 44, kGroup},
    {-1, u"Static", u"名称:", 14, 21, 30, 8, kLabel},
    {1143, u"ComboBox", u"", 48, 19, 202, 120, kList},
    {1017, u"Button", u"获取上一次打印设置", 48, 34, 90, 13, WS_VISIBLE | WS_TABSTOP},
    {-1, u"Static", u"图纸尺寸:", 7, 58, 60, 8, kLabel},
    {1135, u"ComboBox", u"", 7, 68, 250, 120, kList},
    {-1, u"Button", u"打印区域", 7, 86, 120, 50, kGroup},
    {1148, u"ComboBox", u"", 14, 98, 70, 100, kList},
    {1149, u"ComboBox", u"", 14, 116, 100, 100, kList},
    {1257, u"Button", u"开窗<", 88, 98, 32, 13, WS_VISIBLE | WS_TABSTOP},
    {-1, u"Button", u"打印偏移", 133, 86, 124, 50, kGroup},
    {-1, u"Static", u"X:", 140, 99, 10, 8, kLabel},
    {1137, u"Edit", u"", 152, 97, 50, 12, kField | WS_BORDER},
    {1146, u"Static", u"", 206, 99, 40, 8, kLabel},
    {-1, u"Static", u"Y:", 140, 117, 10, 8, kLabel},
    {1138, u"Edit", u"", 152, 115, 50, 12, kField | WS_BORDER},
    {1147, u"Static", u"", 206, 117, 40, 8, kLabel},
    {1258, u"Button", u"居中打印", 140, 126, 60, 10, kCheck},
    {-1, u"Button", u"打印比例", 7, 140, 250, 66, kGroup},
    {1259, u"Button", u"布满图纸", 14, 152, 60, 10, kCheck},
    {1136, u"ComboBox", u"", 80, 150, 80, 150, kList},
    {1139, u"Edit", u"", 14, 168, 50, 12, kField | WS_BORDER},
    {1282, u"ComboBox", u"", 68, 168, 50, 60, kList},
    {-1, u"Static", u"=", 122, 170, 8, 8, kLabel},
    {1140, u"Edit", u"", 132, 168, 50, 12, kField | WS_BORDER},
    {1145, u"Static", u"", 186, 170, 30, 8, kLabel},
    {1260, u"Button", u"缩放线宽", 14, 188, 60, 10, kCheck},
    {-1, u"Button", u"打印样式表", 264, 7, 150, 44, kGroup},
    {1268, u"ComboBox", u"", 271, 19, 110, 120, kList},
    {1269, u"Button", u"...", 385, 18, 22, 13, WS_VISIBLE | WS_TABSTOP},
    {1276, u"Button", u"显示打印样式表", 271, 36, 90, 10, kCheck},
    {-1, u"Button", u"着色视口选项", 264, 56, 150, 60, kGroup},
    {-1, u"Static", u"着色打印:", 271, 70, 40, 8, kLabel},
    {1150, u"ComboBox", u"", 315, 68, 90, 80, kList},
    {-1, u"Static", u"质量:", 271, 86, 40, 8, kLabel},
    {1275, u"ComboBox", u"", 315, 84, 90, 100, kList},
    {-1, u"Static", u"DPI:", 271, 102, 40, 8, kLabel},
    {1152, u"Edit", u"", 315, 100, 50, 12, kField | WS_BORDER},
    {-1, u"Button", u"打印选项", 264, 120, 150, 62, kGroup},
    {1262, u"Button", u"打印对象线宽", 271, 132, 100, 10, kCheck},
    {1264, u"Button", u"按样式打印", 271, 144, 100, 10, kCheck},
    {1265, u"Button", u"最后打印图纸空间", 271, 156, 100, 10, kCheck},
    {1263, u"Button", u"隐藏图纸空间对象", 271, 168, 100, 10, kCheck},
    {-1, u"Button", u"图形方向", 264, 186, 150, 44, kGroup},
    {1141, u"Button", u"纵向", 271, 198, 50, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {1142, u"Button", u"横向", 271, 210, 50, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {1261, u"Button", u"反向打印", 330, 198, 60, 10, kCheck},
    {1274, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1267, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1266, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1270, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1271, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1272, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1273, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1277, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1278, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1279, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1280, u"Edit", u"", 0, 0, 1, 1, WS_DISABLED},
    {1003, u"Button", u"预览(&P)...", 7, 236, 60, 14, WS_VISIBLE | WS_TABSTOP},
    {IDOK, u"Button", u"确定", 300, 236, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, u"Button", u"取消", 356, 236, 50, 14, WS_VISIBLE | WS_TABSTOP},
};
// The plot-style editor's general page.
constexpr user::DialogItemResource kStyleGeneralItems[] = {
    {-1, u"Button", u"文件信息", 7, 7, 290, 70, kGroup},
    {1249, u"Static", u"", 14, 20, 24, 24, WS_VISIBLE | SS_BITMAP},
    {-1, u"Static", u"打印样式文件名:", 44, 20, 70, 9, kLabel},
    {1193, u"Static", u"", 116, 20, 175, 9, kLabel},
    {1201, u"Static", u"样式数量: 0", 44, 32, 120, 9, kLabel},
    {-1, u"Static", u"路径:", 44, 44, 30, 9, kLabel},
    {1243, u"Static", u"", 76, 44, 215, 9, kLabel},
    {1203, u"Static", u"版本: 1.0", 44, 56, 60, 9, kLabel},
    {1204, u"Static", u"传统", 110, 56, 181, 9, kLabel},
    {-1, u"Static", u"说明：", 7, 84, 60, 9, kLabel},
    {1194, u"Edit", u"", 7, 95, 290, 50,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
    {1196, u"Button", u"向非ISO线型应用全局比例因子", 7, 155, 180, 10, kCheck},
    {-1, u"Static", u"比例因子", 20, 170, 40, 9, kLabel},
    {1197, u"Edit", u"", 64, 168, 50, 12, kField | WS_BORDER | WS_DISABLED},
};
// A child page to be placed inside another window: WS_CHILD drops the frame, and DS_CONTROL lets
// Tab and the mnemonics of the parent dialog reach the controls within. The count and version
// texts are starting values. The scale factor field 1197 starts disabled, so it takes input only
// after code enables it, with check box 1196 above it as the switch to follow.
const user::DialogResource kStyleGeneral{DS_SETFONT | DS_CONTROL | WS_CHILD,
                                         0,
                                         0,
                                         0,
                                         304,
                                         190,
                                         u"基本",
                                         9,
                                         u"MS Shell Dlg",
                                         kStyleGeneralItems};

// The plot-style editor's form-view page.
constexpr DWORD kSpin = WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
// The spin buttons have UDS_SETBUDDYINT but not UDS_AUTOBUDDY, so each writes its number only once
// code has given it its edit field: 1238 goes with 1242, 1239 with 1019 and 1241 with 1240. The
// colour box is drawn by its owner, so the page must answer the measure and draw messages, while
// CBS_HASSTRINGS keeps the item texts in the box. The add and delete buttons start disabled.
constexpr user::DialogItemResource kStyleFormItems[] = {
    {-1, u"Static", u"打印样式:", 7, 7, 60, 9, kLabel},
    {1207, u"SysListView32", u"", 7, 18, 110, 150,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {1226, u"Button", u"添加样式", 7, 172, 52, 14, WS_VISIBLE | WS_TABSTOP | WS_DISABLED},
    {1225, u"Button", u"删除样式", 65, 172, 52, 14, WS_VISIBLE | WS_TABSTOP | WS_DISABLED},
    {-1, u"Static", u"描述:", 125, 7, 60, 9, kLabel},
    {1210, u"Edit", u"", 125, 18, 180, 12, kField | WS_BORDER},
    {-1, u"Static", u"颜色:", 125, 36, 60, 9, kLabel},
    {1223, u"ComboBox", u"", 195, 34, 110, 120, kList | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS},
    {-1, u"Static", u"抖动:", 125, 52, 60, 9, kLabel},
    {1228, u"ComboBox", u"", 195, 50, 110, 60, kList},
    {-1, u"Static", u"转换为灰度:", 125, 68, 60, 9, kLabel},
    {1229, u"ComboBox", u"", 195, 66, 110, 60, kList},
    {-1, u"Static", u"使用指定的笔号:", 125, 84, 66, 9, kLabel},
    {1242, u"Edit", u"", 195, 82, 100, 12, kField | WS_BORDER},
    {1238, u"msctls_updown32", u"", 295, 82, 10, 12, kSpin},
    {-1, u"Static", u"虚拟笔号:", 125, 100, 60, 9, kLabel},
    {1019, u"Edit", u"", 195, 98, 100, 12, kField | WS_BORDER},
    {1239, u"msctls_updown32", u"", 295, 98, 10, 12, kSpin},
    {-1, u"Static", u"淡显:", 125, 116, 60, 9, kLabel},
    {1240, u"Edit", u"", 195, 114, 100, 12, kField | WS_BORDER},
    {1241, u"msctls_updown32", u"", 295, 114, 10, 12, kSpin},
    {-1, u"Static", u"线型:", 125, 132, 60, 9, kLabel},
    {1233, u"ComboBox", u"", 195, 130, 110, 120, kList},
    {-1, u"Static", u"自适应调整:", 125, 148, 60, 9, kLabel},
    {1230, u"ComboBox", u"", 195, 146, 110, 60, kList},
    {-1, u"Static", u"线宽:", 125, 164, 60, 9, kLabel},
    {1234, u"ComboBox", u"", 195, 162, 110, 120, kList},
    {-1, u"Static", u"线条端点样式:", 125, 180, 66, 9, kLabel},
    {1235, u"ComboBox", u"", 195, 178, 110, 80, kList},
    {-1, u"Static", u"线条连接点样式:", 125, 196, 66, 9, kLabel},
    {1236, u"ComboBox", u"", 195, 194, 110, 80, kList},
    {-1, u"Static", u"填充样式:", 125, 212, 60, 9, kLabel},
    {1237, u"ComboBox", u"", 195, 210, 110, 120, kList},
    {1224, u"Button", u"编辑线宽度...", 125, 230, 80, 14, WS_VISIBLE | WS_TABSTOP},
    {1227, u"Button", u"另存为...", 225, 230, 80, 14, WS_VISIBLE | WS_TABSTOP},
};
// A child page like kStyleGeneral, but larger: 312 by 250 units against 304 by 190. A window that
// shows both in one place has to leave room for this one.
const user::DialogResource kStyleForm{DS_SETFONT | DS_CONTROL | WS_CHILD,
                                      0,
                                      0,
                                      0,
                                      312,
                                      250,
                                      u"格式视图",
                                      9,
                                      u"MS Shell Dlg",
                                      kStyleFormItems};

// The plot-style editor's new-style name.
constexpr user::DialogItemResource kAddStyleItems[] = {
    {-1, u"Static", u"打印样式名称:", 7, 7, 120, 9, kLabel},
    {1245, u"Edit", u"", 7, 18, 180, 12, kField | WS_BORDER},
    {1246, u"Static", u"", 7, 36, 180, 9, 0},
    {1247, u"Static", u"请输入样式名称.", 7, 48, 180, 9, 0},
    {IDOK, u"Button", u"确定", 80, 64, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, u"Button", u"取消", 137, 64, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// Controls 1246 and 1247 have style 0, so they start hidden even though 1247 already has its text.
// They are message lines below the name field, and code has to show them when they apply. Enter
// presses the default button and Escape sends IDCANCEL.
const user::DialogResource kAddStyle{DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                         WS_SYSMENU,
                                     0,
                                     0,
                                     0,
                                     194,
                                     85,
                                     u"新增打印样式",
                                     9,
                                     u"MS Shell Dlg",
                                     kAddStyleItems};

// The plot-style editor's lineweight table.
constexpr user::DialogItemResource kLineweightItems[] = {
    {-1, u"Static", u"宽度:", 7, 7, 60, 9, kLabel},
    {1250, u"SysListView32", u"", 7, 18, 160, 150,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {-1, u"Button", u"单位", 175, 18, 80, 40, kGroup},
    {1252, u"Button", u"米 (mm)", 181, 30, 70, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {1253, u"Button", u"英寸 (in)", 181, 43, 70, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {1251, u"Button", u"编辑线宽度", 175, 66, 80, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {1255, u"Button", u"线宽度排序", 175, 84, 80, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {IDOK, u"Button", u"确定", 175, 136, 80, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, u"Button", u"取消", 175, 154, 80, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// A list in LVS_REPORT style shows no rows until columns have been added. WS_GROUP on radio button
// 1252 opens the group that 1253 joins, so choosing one unit clears the other without a handler; a
// WS_GROUP on 1253 would split the pair and let both be set.
const user::DialogResource kLineweights{DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                            WS_SYSMENU,
                                        0,
                                        0,
                                        0,
                                        262,
                                        175,
                                        u"编辑线宽度",
                                        9,
                                        u"MS Shell Dlg",
                                        kLineweightItems};

// The 1 by 1 fields at the end of the item table lack WS_VISIBLE and are disabled, so the user can
// neither see nor reach them, yet they exist as windows that code can find by id and use for text.
// The right-hand frames end at 414 and the buttons at 250, which gives the margins of 7 in a
// dialog of 421 by 257.
const user::DialogResource kPageSetup{DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                          WS_SYSMENU,
                                      0,
                                      0,
                                      0,
                                      421,
                                      257,
                                      u"打印页面设置",
                                      9,
                                      u"MS Shell Dlg",
                                      kPageSetupItems};

// The nine snap modes have consecutive ids from 1152 to 1160 and stand 11 units apart, so the row
// of an id is at 34 + 11 * (id - 1152): 1157 is at 89 and 1160 at 122. Keep the run unbroken when
// adding a mode. Ids have to be unique only within one dialog, which is why 1152 can also be the
// DPI field of the page set-up. Tab follows the order of the rows, so OK comes first although it
// stands on the right.
constexpr user::DialogItemResource kSnapSettingsItems[] = {
    {IDOK, u"Button", u"确定", 134, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, u"Button", u"取消", 134, 24, 50, 14, WS_VISIBLE | WS_TABSTOP},
    {1151, u"Button", u"允许对象捕捉(F3)", 7, 7, 110, 10, kCheck},
    {-1, u"Button", u"捕捉模式", 7, 22, 120, 114, kGroup},
    {1152, u"Button", u"端点捕捉", 14, 34, 100, 10, kCheck},
    {1153, u"Button", u"中点捕捉", 14, 45, 100, 10, kCheck},
    {1154, u"Button", u"捕捉到中心", 14, 56, 100, 10, kCheck},
    {1155, u"Button", u"捕捉到节点", 14, 67, 100, 10, kCheck},
    {1156, u"Button", u"向限点", 14, 78, 100, 10, kCheck},
    {1157, u"Button", u"交点捕捉", 14, 89, 100, 10, kCheck},
    {1158, u"Button", u"捕捉到垂足", 14, 100, 100, 10, kCheck},
    {1159, u"Button", u"捕捉到切点", 14, 111, 100, 10, kCheck},
    {1160, u"Button", u"捕捉到最近点", 14, 122, 100, 10, kCheck},
};
// The size follows from the items plus a margin of 7: the buttons end at 184 and the frame at 136,
// giving 191 by 143. One more snap mode needs 11 units more in both the frame and this height.
const user::DialogResource kSnapSettings{DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                             WS_SYSMENU,
                                         0,
                                         0,
                                         0,
                                         191,
                                         143,
                                         u"捕捉设置",
                                         9,
                                         u"MS Shell Dlg",
                                         kSnapSettingsItems};

// Each row is kind, id, picture path and hot spot. Kind and id together name a picture, so
// IDR_MAINFRAME can be both a bitmap and an icon. The hot spot is the pixel that counts as the
// pointer's position, measured from the top left, and matters for cursors alone; the other kinds
// pass zeros. The pencil's {1, 30} lies near the left edge and far down, at its tip. If a cursor
// picture is redrawn, its hot spot must move along, or clicks land beside the point the user aims
// at.
constexpr user::ImageResource kImages[] = {
    {user::ImageKind::Bitmap, IDR_MAINFRAME, ":/app/art/toolbar128.png", {0, 0}},
    {user::ImageKind::Bitmap, IDR_MAINFRAME_256, ":/app/art/toolbar128.png", {0, 0}},
    {user::ImageKind::Icon, IDR_MAINFRAME, ":/app/art/icon128.png", {0, 0}},
    {user::ImageKind::Icon, IDR_PlenvoTYPE, ":/app/art/icon128.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_SPLASH, ":/app/art/splash371.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_ANIMATION, ":/app/art/animation373.png", {0, 0}},
    {user::ImageKind::Bitmap, 374, ":/app/art/status374.png", {0, 0}},
    // The template of the plot-style editor's colour swatches.
    {user::ImageKind::Bitmap, 386, ":/app/art/swatch386.png", {0, 0}},
    // The lineweight table's "In Use" marks: none, a tick.
    {user::ImageKind::Bitmap, 385, ":/app/art/unused385.png", {0, 0}},
    {user::ImageKind::Bitmap, 382, ":/app/art/used382.png", {0, 0}},
    // The plot-style table kinds: colour-dependent, named.
    {user::ImageKind::Bitmap, 383, ":/app/art/ctb383.png", {0, 0}},
    {user::ImageKind::Bitmap, 384, ":/app/art/stb384.png", {0, 0}},
    {user::ImageKind::Bitmap, 110, ":/app/art/ribbon110.png", {0, 0}},
    {user::ImageKind::Bitmap, 111, ":/app/art/ribbon111.png", {0, 0}},
    {user::ImageKind::Bitmap, 112, ":/app/art/appbutton112.png", {0, 0}},
    {user::ImageKind::Bitmap, 113, ":/app/art/panels113.png", {0, 0}},
    {user::ImageKind::Bitmap, 114, ":/app/art/main114.png", {0, 0}},
    {user::ImageKind::Bitmap, 115, ":/app/art/main115.png", {0, 0}},
    {user::ImageKind::Bitmap, IDR_ADDRESS_TOOLBAR, ":/app/art/address32811.png", {0, 0}},
    // The drawing view's cursors with their hot spots: hand, magnifier, cross-hair, pencil tip,
    // leader tip.
    {user::ImageKind::Cursor, IDC_PAN, ":/app/art/cursor351.png", {15, 15}},
    {user::ImageKind::Cursor, IDC_ZOOM_WINDOW, ":/app/art/cursor353.png", {12, 12}},
    {user::ImageKind::Cursor, IDC_CROSSHAIR, ":/app/art/cursor421.png", {15, 15}},
    {user::ImageKind::Cursor, IDC_PEN, ":/app/art/cursor436.png", {1, 30}},
    {user::ImageKind::Cursor, IDC_MARK_TEXT, ":/app/art/cursor437.png", {1, 1}},
};

} // namespace

// Call this before anything loads a menu, dialog or picture by id. Further calls do nothing, so
// several start-up paths may each call it.
void registerResources() {
  // The flag is a plain bool tested without a lock, so the first call belongs on one thread,
  // before others might call it too.
  static bool registered = false;
  if (registered)
    return;
  // Set before the work begins, so a call that comes back here from one of the registrations
  // returns at once. It also means that a run broken off by an exception is not repeated by a
  // later call.
  registered = true;
  lumdex_app_register_strings();
  // The same id is used below for the accelerators, the tool bar, the bitmap and the icon. MFC
  // loads a frame window's menu, keys and icon by one shared id, so these must not drift apart.
  user::registerMenu(IDR_MAINFRAME, kFrameMenu);
  // This menu is built on the spot, and the vector lives only until the end of the statement,
  // whereas the other tables last as long as the program.
  user::registerMenu(IDR_PlenvoTYPE, DrawingMenu());
  user::registerMenu(IDR_OUTPUT_POPUP, kOutputMenu);
  user::registerMenu(IDR_POPUP_EDIT, kEditMenu);
  // The browser's file list has its menu under this id; IDR_POPUP_LIST2, in spite of its name,
  // holds the drawing view's context menu.
  user::registerMenu(IDR_POPUP_LIST, kBrowserListMenu);
  user::registerMenu(IDR_POPUP_EXPLORER, kExplorerMenu);
  user::registerMenu(IDR_POPUP_CONVERT, kConvertMenu);
  user::registerMenu(IDR_POPUP_PICTURE, kPictureMenu);
  // Registers kDrawingViewMenu, the context menu, not kDrawingViewMenus, whose rows are already
  // part of DrawingMenu. The two names differ by one letter and both tables convert to the same
  // argument, so a mix-up would compile.
  user::registerMenu(IDR_POPUP_LIST2, kDrawingViewMenu);
  user::registerMenu(IDR_LOOKS_MENU, kLooksMenu);
  // This menu and the next are registered under bare numbers, so code that loads them must use 348
  // and 152.
  user::registerMenu(348, kThumbnailMenu);
  user::registerMenu(152, kWindowMenu);
  user::registerAccelerators(IDR_MAINFRAME, kAccelerators);
  // Buttons are 16 by 16 pixels. By MFC's convention they take their pictures from the strip in
  // order, and separators use none: ten buttons stand before ID_PAN, so its picture starts at
  // pixel 160. A button added in the middle therefore needs its picture at the same place in the
  // strip, or each later button shows its neighbour's.
  user::registerToolBar(IDR_MAINFRAME, SIZE{16, 16}, kToolBar);
  // Both tool bar ids get the same buttons, and kImages gives both the same picture, so loading
  // either one yields the same bar.
  user::registerToolBar(IDR_MAINFRAME_256, SIZE{16, 16}, kToolBar);
  // The pictures for this bar come from the kImages row with the same id. The label and the
  // address box are entries in the table like the real buttons, so code can find their places by
  // id and put the controls there.
  user::registerToolBar(IDR_ADDRESS_TOOLBAR, SIZE{16, 16}, kAddressToolBar);
  user::registerDialog(IDD_SPLASH, kSplash);
  user::registerDialog(IDD_ABOUTBOX, kAbout);
  // The page set-up, like the other dialogs here, is registered as a layout only; its lists are
  // empty until the dialog's code fills them.
  user::registerDialog(IDD_PAGE_SETUP, kPageSetup);
  user::registerDialog(IDD_PS_LINEWEIGHTS, kLineweights);
  user::registerDialog(IDD_PS_GENERAL, kStyleGeneral);
  user::registerDialog(IDD_PS_FORM_VIEW, kStyleForm);
  user::registerDialog(IDD_PS_ADD_STYLE, kAddStyle);
  user::registerDialog(IDD_SNAP_SETTINGS, kSnapSettings);
  user::registerDialog(IDD_OPEN_REPORT, kOpenReport);
  // One call is enough for all pictures, because each row carries its own kind and id.
  user::registerImages(kImages);
  // The dialogs of the panes are defined outside these tables. Calling their registration here
  // puts it under the same run-once guard.
  registerPaneDialogResources();
}

} // namespace lumdex::app
