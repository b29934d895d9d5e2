// Dialog templates and pictures of the desktop alerts, the layer manager, the properties pane
// and the options sheet.

#include "app/resources/Resource.h"
#include "platform/mfc/controls/AfxCmn.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "platform/user/WinResources.h"

namespace lumdex::app {

namespace {

// Items 1023, 1025 and 1026 are found by number in AlertDlgs.cpp, which turns the button into a
// link control and fills the two labels at initialisation; that is why the labels have no text
// here. Keep the numbers in step with the constants there.
constexpr user::DialogItemResource kBulletinAlertItems[] = {
    {1024, u"Static", u"", 4, 4, 20, 20, WS_VISIBLE | SS_ICON},
    {1025, u"Static", u"", 28, 8, 89, 10, WS_VISIBLE | SS_LEFT},
    {1026, u"Static", u"", 6, 28, 109, 44, WS_VISIBLE | SS_LEFT},
    {1023, u"Button", u">>点击查看", 6, 78, 60, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// A child template without a caption, since the dialog lives inside the alert's window, which
// CloseAlert reaches as its parent. The button ends at 78 + 12 = 90, which leaves 4 of the 94
// units below it.
const user::DialogResource kBulletinAlert{
    DS_SETFONT | WS_CHILD, 0, 0, 0, 121, 94, u"", 9, u"MS Shell Dlg", kBulletinAlertItems};

// These items use the same numbers as the bulletin's, so CAlertDialogBase can prepare either
// template with one routine. The message label is 28 units high instead of 44, so the button moves
// up from 78 to 58.
constexpr user::DialogItemResource kVersionAlertItems[] = {
    {1024, u"Static", u"", 4, 4, 20, 20, WS_VISIBLE | SS_ICON},
    {1025, u"Static", u"", 28, 8, 93, 10, WS_VISIBLE | SS_LEFT},
    {1026, u"Static", u"", 6, 28, 113, 28, WS_VISIBLE | SS_LEFT},
    {1023, u"Button", u">>立即升级", 6, 58, 60, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
const user::DialogResource kVersionAlert{
    DS_SETFONT | WS_CHILD, 0, 0, 0, 125, 74, u"", 9, u"MS Shell Dlg", kVersionAlertItems};

// TVS_SHOWSELALWAYS keeps the tree's selection visible while the list has the focus. With
// LVS_OWNERDRAWFIXED the list does not paint its own rows: the owner has to draw each one. The
// tree ends at 7 + 105 = 112 and the list begins at 115.
constexpr user::DialogItemResource kLayerManagerItems[] = {
    {1053, u"Button", u"设置为当前层(&C)", 114, 6, 66, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {1050, u"Static", u"", 188, 6, 261, 13, WS_VISIBLE | SS_LEFT},
    {1128, u"SysTreeView32", u"", 7, 23, 105, 178,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
         TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP},
    {321, u"SysListView32", u"", 115, 23, 334, 178,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDRAWFIXED},
    {1051, u"Static", u"", 7, 207, 442, 12, WS_VISIBLE | SS_LEFT},
    {IDOK, u"Button", u"确定(&O)", 343, 222, 50, 13, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, u"Button", u"取消(&C)", 399, 222, 50, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// WS_THICKFRAME lets the user resize the dialog, but Windows does not move dialog items along with
// the frame. The positions above fit only the opening size of 456 x 242 units.
const user::DialogResource kLayerManager{DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU |
                                             WS_THICKFRAME,
                                         0,
                                         0,
                                         0,
                                         456,
                                         242,
                                         u"图层管理",
                                         9,
                                         u"MS Shell Dlg",
                                         kLayerManagerItems};

// For a drop-down list the height in the template includes the opened list. So the boxes below can
// be 100 units high in rows about 20 apart: closed, each takes only its one line.
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;

// WS_GROUP on 1001 starts the radio group and WS_GROUP on combo box 1062 ends it, so checking 1001
// clears 1002 and nothing further down. Items with WS_DISABLED stay grey until code enables them.
// Labels numbered -1 are not meant to be looked up; the heading has the number 1059.
constexpr user::DialogItemResource kGeneralItems[] = {
    {1059, u"Static", u"基本设置信息", 0, 0, 300, 14, kLabel},
    {-1, u"Static", u"界面主题：", 10, 26, 60, 10, kLabel},
    {1060, u"ComboBox", u"", 75, 24, 150, 100, kDropList},
    {-1, u"Static", u"工具模式：", 10, 46, 60, 10, kLabel},
    {1001, u"Button", u"Office功能区模式", 75, 46, 100, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {1002, u"Button", u"传统工具条菜单模式", 180, 46, 110, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {-1, u"Static", u"显示驱动：", 10, 66, 60, 10, kLabel},
    {1062, u"ComboBox", u"", 75, 64, 150, 100, kDropList | WS_GROUP},
    {-1, u"Static", u"注意：如果选择三维显示驱动，本机必须安装微软DirectX 9.0以上版本", 10, 82, 285,
     18, kLabel},
    {-1, u"Static", u"提示风格：", 10, 106, 60, 10, kLabel},
    {1132, u"ComboBox", u"", 75, 104, 215, 100, kDropList | WS_DISABLED},
    {-1, u"Static", u"界面语言：", 10, 126, 60, 10, kLabel},
    {1061, u"ComboBox", u"", 75, 124, 150, 100, kDropList | WS_DISABLED},
    {1138, u"Button", u"在选择中显示小工具条", 10, 146, 150, 10,
     WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX},
    {1139, u"Button", u"显示快捷键", 10, 160, 150, 10, WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX},
};
// DS_CONTROL makes the page behave as part of the window that holds it, so the Tab key passes
// through the page's controls together with those outside it.
const user::DialogResource kGeneralPage{DS_SETFONT | DS_CONTROL | WS_CHILD,
                                        0,
                                        0,
                                        0,
                                        300,
                                        180,
                                        u"基本设置",
                                        9,
                                        u"MS Shell Dlg",
                                        kGeneralItems};

// The three radio pairs 1010/1011, 1012/1013 and 1014/1015 each start with WS_GROUP; without it a
// choice in one pair would clear another. The BS_GROUPBOX items only draw a frame and do not
// separate the buttons. ES_NUMBER refuses typed characters other than digits, yet the field can
// still be empty when it is read.
constexpr user::DialogItemResource kConvertItems[] = {
    {1059, u"Static", u"图纸转换设置信息", 0, 0, 300, 14, kLabel},
    {-1, u"Static", u"版本默认转换为：", 10, 24, 80, 10, kLabel},
    {1004, u"ComboBox", u"", 95, 22, 120, 100, kDropList},
    {-1, u"Static", u"转换为图片格式：", 10, 42, 80, 10, kLabel},
    {1005, u"ComboBox", u"", 95, 40, 120, 100, kDropList},
    {-1, u"Static", u"生成图片背景颜色：", 10, 60, 80, 10, kLabel},
    {1016, u"Button", u"", 95, 58, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {-1, u"Static", u"图片大小：  宽", 10, 80, 80, 10, kLabel},
    {1006, u"Edit", u"", 95, 78, 50, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER},
    {-1, u"Static", u"高：", 155, 80, 20, 10, kLabel},
    {1007, u"Edit", u"", 175, 78, 50, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER},
    {-1, u"Button", u"转换DWF选项", 10, 96, 135, 40, WS_VISIBLE | BS_GROUPBOX},
    {1010, u"Button", u"生成当前布局图形", 16, 108, 120, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {1011, u"Button", u"生成所有布局的图形", 16, 122, 120, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {-1, u"Button", u"转换PDF选项", 155, 96, 135, 40, WS_VISIBLE | BS_GROUPBOX},
    {1012, u"Button", u"生成当前布局图形", 161, 108, 120, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {1013, u"Button", u"生成所有布局的图形", 161, 122, 120, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {-1, u"Static", u"默认转换纸张大小：", 10, 146, 80, 10, kLabel},
    {1008, u"ComboBox", u"", 95, 144, 60, 100, kDropList | WS_GROUP},
    {-1, u"Static", u"纸张方向：", 10, 164, 80, 10, kLabel},
    {1014, u"Button", u"横向", 95, 164, 50, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {1015, u"Button", u"竖向", 150, 164, 50, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
};
// The page has the same 300 x 180 units as the general page, and its heading 1059 has the same
// place and size, so the layout does not jump when the user changes pages.
const user::DialogResource kConvertPage{DS_SETFONT | DS_CONTROL | WS_CHILD,
                                        0,
                                        0,
                                        0,
                                        300,
                                        180,
                                        u"转换设置",
                                        9,
                                        u"MS Shell Dlg",
                                        kConvertItems};

// Each row ties a number to a picture in the Qt resource system, which the ":/" prefix denotes.
// IDR_PROPERTIES_TOOLBAR and IDB_PROPERTIES_HC name the same file, so replacing that file changes
// both.
constexpr user::ImageResource kImages[] = {
    {user::ImageKind::Bitmap, IDB_LAYER_FILTERS, ":/app/art/filters369.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_LAYER_CELLS, ":/app/art/cells370.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_OPTIONS_HEADER1, ":/app/art/header361.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_OPTIONS_HEADER2, ":/app/art/header362.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_OPTIONS_HEADER3, ":/app/art/header363.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_OPTIONS_HEADER4, ":/app/art/header364.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_OPTIONS_PAGES, ":/app/art/pages367.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_LAYER_BULBS, ":/app/art/bulbs355.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_LAYER_SWATCHES, ":/app/art/swatches360.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_NOTICE_BAR, ":/app/art/notice230.png", {0, 0}},
    {user::ImageKind::Icon, IDI_ALERT, ":/app/art/icon128.png", {0, 0}},
    {user::ImageKind::Bitmap, IDR_PROPERTIES_TOOLBAR, ":/app/art/properties433.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_PROPERTIES_HC, ":/app/art/properties433.png", {0, 0}},
};

// The tool bar's commands in button order. Its single entry makes a bar with one button; a further
// button needs its command here and its image in the tool bar's picture.
constexpr UINT kPropertiesToolBar[] = {ID_PROPERTIES_CATEGORIZED};

} // namespace

// Connects the tables above with the numbers in Resource.h. It has to run before a dialog, picture
// or tool bar is requested by one of these numbers. A new template needs its own call here, while
// a new picture needs only a row in kImages.
void registerPaneDialogResources() {
  user::registerDialog(IDD_BULLETIN_ALERT, kBulletinAlert);
  user::registerDialog(IDD_VERSION_ALERT, kVersionAlert);
  user::registerDialog(IDD_LAYER_MANAGER, kLayerManager);
  user::registerDialog(IDD_OPTIONS_GENERAL, kGeneralPage);
  user::registerDialog(IDD_OPTIONS_CONVERT, kConvertPage);
  user::registerImages(kImages);
  // The tool bar is registered under the same number as its bitmap in kImages. SIZE{16, 16} is the
  // size of one button image in pixels, not of the whole strip.
  user::registerToolBar(IDR_PROPERTIES_TOOLBAR, SIZE{16, 16}, kPropertiesToolBar);
}

} // namespace lumdex::app
