#pragma once
// Dialogs made from the application's dialog templates (platform/user/WinResources.h): controls
// placed from dialog units with Windows' base-unit rule on the template's font, WM_INITDIALOG,
// the dialog keys (Enter for the default button, Escape for cancel, Tab between controls) and
// the modal loop.

#include "platform/user/WinResources.h"
#include "platform/user/WinUser.h"

using DLGPROC = std::intptr_t (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
using INT_PTR = std::intptr_t;

inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Makes the dialog of the template (hidden unless the template says WS_VISIBLE) with its
// controls, sends WM_SETFONT to each and WM_INITDIALOG (lParam `param`) to the dialog, and gives
// the focus to the first control with WS_TABSTOP when the dialog answers TRUE. Null when the
// template or a control's class is missing (ERROR_RESOURCE_NAME_NOT_FOUND,
// ERROR_CANNOT_FIND_WND_CLASS).
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure,
                        LPARAM param);
// Runs the dialog modally with its owner disabled; what EndDialog gave, -1 when it could not be
// made.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure,
                        LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
// The dialog keys for a message of the dialog or its controls; TRUE when it was handled (other
// messages of the dialog are translated and dispatched here).
BOOL IsDialogMessageW(HWND dialog, MSG* msg);
// Dialog units to pixels with the dialog's base units.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The base units of the system font: width | height << 16.
LONG GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int capacity);

namespace lumdex::user {

// The base units of a font face at a point size: x = (the width of "A…Za…z" ÷ 26 + 1) ÷ 2 in
// integers, y = the font's tmHeight.
SIZE dialogBaseUnits(const std::u16string& face, int pointSize);
// The font a template asks for (-MulDiv(points, 96, 72) pixels high).
HFONT dialogFont(const std::u16string& face, int pointSize);

} // namespace lumdex::user
