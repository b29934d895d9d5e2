// Dialog templates and pictures of the desktop alerts, the layer manager, the properties pane
// and the options sheet.

#include "app/resources/Resource.h"
#include "platform/mfc/controls/AfxCmn.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "platform/user/WinResources.h"

namespace lumdex::app {

namespace {

constexpr user::DialogItemResource kBulletinAlertItems[] = {
    {1024, u"Static", u"", 4, 4, 20, 20, WS_VISIBLE | SS_ICON},
    {1025, u"Static", u"", 28, 8, 89, 10, WS_VISIBLE | SS_LEFT},
    {1026, u"Static", u"", 6, 28, 109, 44, WS_VISIBLE | SS_LEFT},
    {1023, u"Button", u">>点击查看", 6, 78, 60, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
const user::DialogResource kBulletinAlert{
    DS_SETFONT | WS_CHILD, 0, 0, 0, 121, 94, u"", 9, u"MS Shell Dlg", kBulletinAlertItems};

constexpr user::DialogItemResource kVersionAlertItems[] = {
    {1024, u"Static", u"", 4, 4, 20, 20, WS_VISIBLE | SS_ICON},
    {1025, u"Static", u"", 28, 8, 93, 10, WS_VISIBLE | SS_LEFT},
    {1026, u"Static", u"", 6, 28, 113, 28, WS_VISIBLE | SS_LEFT},
    {1023, u"Button", u">>立即升级", 6, 58, 60, 12, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
const user::DialogResource kVersionAlert{
    DS_SETFONT | WS_CHILD, 0, 0, 0, 125, 74, u"", 9, u"MS Shell Dlg", kVersionAlertItems};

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

constexpr user::ImageResource kImages[] = {
    {user::ImageKind::Bitmap, IDB_LAYER_FILTERS, ":/app/art/filters369.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_LAYER_CELLS, ":/app/art/cells370.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_LAYER_BULBS, ":/app/art/bulbs355.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_LAYER_SWATCHES, ":/app/art/swatches360.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_NOTICE_BAR, ":/app/art/notice230.png", {0, 0}},
    {user::ImageKind::Icon, IDI_ALERT, ":/app/art/icon128.png", {0, 0}},
    {user::ImageKind::Bitmap, IDR_PROPERTIES_TOOLBAR, ":/app/art/properties433.png", {0, 0}},
    {user::ImageKind::Bitmap, IDB_PROPERTIES_HC, ":/app/art/properties433.png", {0, 0}},
};

constexpr UINT kPropertiesToolBar[] = {ID_PROPERTIES_CATEGORIZED};

} // namespace

void registerPaneDialogResources() {
  user::registerDialog(IDD_BULLETIN_ALERT, kBulletinAlert);
  user::registerDialog(IDD_VERSION_ALERT, kVersionAlert);
  user::registerDialog(IDD_LAYER_MANAGER, kLayerManager);
  user::registerImages(kImages);
  user::registerToolBar(IDR_PROPERTIES_TOOLBAR, SIZE{16, 16}, kPropertiesToolBar);
}

} // namespace lumdex::app
