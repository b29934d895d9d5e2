#pragma once
// Resources the Feature Pack's tests and its gallery share: the command strings, the tool bar 128
// with its pictures (compiled in under ":/fptest") and the dialog a desktop alert hosts.

#include "platform/mfc/AfxWin.h"
#include "platform/user/WinResources.h"

namespace fptest {

inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDR_DOCTYPE = 129;
inline constexpr UINT IDD_ALERT = 423;
inline constexpr UINT ID_CUT = 32785;
inline constexpr UINT ID_COPY = 32786;
inline constexpr UINT ID_PASTE = 32787;
// The colours of the tool bar's images at their centres (resource 128).
inline constexpr COLORREF kImageColours[] = {RGB(200, 30, 30), RGB(30, 160, 30), RGB(30, 30, 200),
                                             RGB(230, 140, 20)};

inline constexpr lumdex::user::StringResource kCommandStrings[] = {
    {ID_CUT, "剪切选择集\n剪切"},
    {ID_COPY, "复制选择集\n复制"},
    {ID_PASTE, "粘贴\n粘贴"},
};

inline constexpr UINT kToolBar[] = {ID_FILE_OPEN, ID_CUT, 0, ID_COPY, ID_PASTE};

inline constexpr lumdex::user::ImageResource kToolBarImages[] = {
    {lumdex::user::ImageKind::Bitmap,
     IDR_MAINFRAME,
     ":/fptest/tests/resources/toolbar128.png",
     {0, 0}},
    {lumdex::user::ImageKind::Icon, IDR_MAINFRAME, ":/fptest/tests/resources/icon128.png", {0, 0}},
};

inline constexpr lumdex::user::DialogItemResource kAlertItems[] = {
    {1001, u"Static", u"图形已保存。", 7, 7, 150, 10, WS_VISIBLE},
    {1002, u"Button", u"打开文件夹", 7, 22, 60, 14, WS_VISIBLE | WS_TABSTOP}};
inline const lumdex::user::DialogResource kAlert{
    DS_SETFONT | WS_CHILD, 0, 0, 0, 170, 42, u"", 9, u"MS Shell Dlg", kAlertItems};

// Registers the shared resources.
inline void registerSharedResources() {
  lumdex::user::registerStrings(kCommandStrings);
  lumdex::user::registerToolBar(IDR_MAINFRAME, SIZE{16, 16}, kToolBar);
  lumdex::user::registerImages(kToolBarImages);
  lumdex::user::registerDialog(IDD_ALERT, kAlert);
}

} // namespace fptest
