/*
 * Builds dialog windows out of templates, handles their keys and runs modal ones in a nested
 * message loop. CreateDialogParamW stores a DialogState for the window as soon as it exists, and
 * DefDlgProcW, the window procedure of the dialog class, uses it to pass messages to the
 * application's procedure and removes it at WM_NCDESTROY. DialogBoxParamW pumps messages until
 * EndDialog marks that record or the record is gone. EndDialog itself doesn't destroy the window,
 * so the result can still be read from the record after the loop.
 */
#include "platform/user/WinDialog.h"

#include "platform/gdi/WinGdi.h"
#include "platform/user/WinControls.h"
#include "platform/user/WinCursor.h"
#include "platform/user/WinResponder.h"
#include "platform/user/WinUserHost.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// What a dialog needs beyond its window. The record owns `font`, which the controls use too, so it
// is deleted when the dialog goes and not before.
struct DialogState {
  DLGPROC procedure = nullptr;
  HFONT font = nullptr;
  SIZE baseUnits{8, 16};
  INT_PTR result = 0;
  bool ended = false;
  LONG_PTR messageResult = 0;
};

// Dialogs are used on their own thread; the lock keeps the map whole.
std::mutex dialogMutex;
// The map is allocated and not freed, so windows torn down during program exit still find it
// whole.
std::map<HWND, DialogState>& dialogs() {
  static auto* const map = new std::map<HWND, DialogState>;
  return *map;
}

// The pointer outlives the lock. Map nodes don't move when other dialogs come or go, but this
// dialog's WM_NCDESTROY frees its node, so look the state up again after a call that can destroy
// the window.
DialogState* stateOf(HWND dialog) {
  std::lock_guard lock(dialogMutex);
  const auto found = dialogs().find(dialog);
  return found == dialogs().end() ? nullptr : &found->second;
}

constexpr LPCWSTR kDialogClass = u"#32770";

// The static initialiser registers the class once per process. Its result isn't checked here;
// without the class, CreateWindowExW fails in CreateDialogParamW.
void registerDialogClass() {
  static const bool registered = [] {
    WNDCLASSW dialogClass{};
    dialogClass.style = CS_DBLCLKS | CS_SAVEBITS;
    dialogClass.lpfnWndProc = &DefDlgProcW;
    dialogClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class brush may be a system colour number plus one; the one keeps colour 0 apart from a
    // null brush.
    dialogClass.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t{COLOR_BTNFACE + 1});
    dialogClass.lpszClassName = kDialogClass;
    return RegisterClassW(&dialogClass) != 0;
  }();
  (void)registered;
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With base units 8 by 16, x 7 and cx 50 give left 14 and right 114. Position and size are
// rounded separately, so controls of equal size in the template stay equal in pixels wherever they
// stand.
RECT pixelsOf(const SIZE& base, int x, int y, int cx, int cy) {
  const int left = MulDiv(x, base.cx, 4);
  const int top = MulDiv(y, base.cy, 8);
  return {left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
}

DWORD styleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

// Reads the control's own WS_VISIBLE bit and not whether it can be seen on screen, so it also
// works while the dialog is still hidden during creation.
bool tabStop(HWND control) {
  const DWORD style = styleOf(control);
  return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's default button: DM_GETDEFID's, else the first BS_DEFPUSHBUTTON, else IDOK.
int defaultId(HWND dialog) {
  const LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  // The mark in the high word tells a real answer from the plain 0 of a window that doesn't handle
  // the message.
  if (HIWORD(answer) == DC_HASDEFID)
    return LOWORD(answer);
  // The button type is a number in the low style bits, so it is masked and compared; testing the
  // bit of BS_DEFPUSHBUTTON would also match other types such as BS_AUTOCHECKBOX.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (lumdex::user::className(child) == u"Button" &&
        (styleOf(child) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return GetDlgCtrlID(child);
  }
  return IDOK;
}

} // namespace

namespace lumdex::user {

// The caller owns the font. A negative height asks for the character height without internal
// leading: 9 points give -12, and 8 points give -11 after rounding. The face is cut to 31
// characters so that the zeroed structure keeps its terminator.
HFONT dialogFont(const std::u16string& face, int pointSize) {
  LOGFONTW font{};
  font.lfHeight = -MulDiv(pointSize, 96, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  std::copy_n(face.data(), std::min<std::size_t>(face.size(), 31), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

SIZE dialogBaseUnits(const std::u16string& face, int pointSize) {
  HFONT font = dialogFont(face, pointSize);
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, font);
  static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32W(hdc, kAlphabet, 52, &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(hdc, &metrics);
  // The font has to leave the device context before it is deleted, as GDI doesn't delete a
  // selected object properly.
  SelectObject(hdc, old);
  DeleteDC(hdc);
  DeleteObject(font);
  // The 52 letters' width divided by 26 is twice the average, and adding 1 before halving rounds
  // it: a width of 338 gives 13, then 14 / 2 = 7.
  return {(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

} // namespace lumdex::user

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure,
                        LPARAM param) {
  const lumdex::user::DialogResource* resource =
      lumdex::user::findDialog(lumdex::user::resourceId(templateName));
  if (!resource) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  registerDialogClass();
  const std::u16string face =
      (resource->style & DS_SETFONT) && resource->faceName ? resource->faceName : u"MS Shell Dlg";
  const int points =
      (resource->style & DS_SETFONT) && resource->pointSize > 0 ? resource->pointSize : 8;
  DialogState state;
  state.procedure = procedure;
  state.font = lumdex::user::dialogFont(face, points);
  state.baseUnits = lumdex::user::dialogBaseUnits(face, points);
  RECT area = pixelsOf(state.baseUnits, resource->x, resource->y, resource->cx, resource->cy);
  const bool child = (resource->style & WS_CHILD) != 0;
  if (!child && parent) {
    // Placed from the owner's client area, or centred on the owner.
    RECT owner{};
    GetWindowRect(parent, &owner);
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    // Example of centring: an owner from 100 to 900 and a dialog 300 wide give 100 + (800 - 300) /
    // 2 = 350. A dialog wider than its owner sticks out equally on both sides.
    if (resource->style & DS_CENTER)
      area = {owner.left + (owner.right - owner.left - width) / 2,
              owner.top + (owner.bottom - owner.top - height) / 2, 0, 0};
    else
      area = {owner.left + area.left, owner.top + area.top, 0, 0};
    area.right = area.left + width;
    area.bottom = area.top + height;
  }
  // Visibility is held back until the controls exist and WM_INITDIALOG has run, so the dialog
  // doesn't appear half built.
  const DWORD visible = resource->style & WS_VISIBLE;
  HWND dialog = CreateWindowExW(
      resource->exStyle | WS_EX_CONTROLPARENT, kDialogClass,
      resource->caption ? resource->caption : u"", resource->style & ~WS_VISIBLE, area.left,
      area.top, area.right - area.left, area.bottom - area.top, parent, nullptr, instance, nullptr);
  if (!dialog)
    return nullptr;
  {
    // Messages sent while CreateWindowExW runs find no record and get default handling. The
    // application's procedure sees messages from here on, including those the controls send while
    // they are made.
    std::lock_guard lock(dialogMutex);
    dialogs()[dialog] = state;
  }
  HWND firstStop = nullptr;
  for (const lumdex::user::DialogItemResource& item : resource->items) {
    const RECT place = pixelsOf(state.baseUnits, item.x, item.y, item.cx, item.cy);
    HWND control = CreateWindowExW(
        item.exStyle, item.className, item.text ? item.text : u"", item.style | WS_CHILD,
        place.left, place.top, place.right - place.left, place.bottom - place.top, dialog,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
    if (!control) {
      // Destroying the dialog takes the controls made so far with it, and its WM_NCDESTROY frees
      // the record and font. The error is set afterwards because the destruction may overwrite it.
      DestroyWindow(dialog);
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    if (!firstStop && tabStop(control))
      firstStop = control;
  }
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), param) &&
      firstStop && IsWindow(firstStop))
    SetFocus(firstStop);
  // The procedure may have destroyed the dialog in WM_INITDIALOG, hence the checks here and in the
  // return.
  if (visible && IsWindow(dialog))
    ShowWindow(dialog, SW_SHOW);
  return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure,
                        LPARAM param) {
  // The top-level window is disabled, since disabling just a child would leave the rest of its
  // window usable.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  // An owner that was already disabled, say by an outer modal dialog, must stay so afterwards; it
  // is enabled again only if this call disabled it.
  const bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (ownerEnabled)
    EnableWindow(owner, FALSE);
  HWND dialog = CreateDialogParamW(instance, templateName, owner, procedure, param);
  if (!dialog) {
    if (ownerEnabled)
      EnableWindow(owner, TRUE);
    return -1;
  }
  ShowWindow(dialog, SW_SHOW);
  if (lumdex::user::responderActive()) {
    // The answer script closes the dialog: "OK"/"Cancel" (or a button id), else its default.
    char16_t caption[256];
    GetWindowTextW(dialog, caption, 256);
    const auto answer = lumdex::user::takeAnswer(u"Dialog", caption, u"");
    const int chosen = answer ? lumdex::user::messageBoxAnswer(*answer) : 0;
    // Posted, so the command arrives inside the loop below as a click would.
    PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(chosen ? chosen : defaultId(dialog)), 0);
  }
  MSG msg;
  // Looked up on each turn, because a dispatched message may destroy the dialog. The check also
  // comes before the first wait, so EndDialog called from WM_INITDIALOG ends the loop at once.
  while (DialogState* state = stateOf(dialog)) {
    if (state->ended)
      break;
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      // WM_QUIT is meant for the program's main loop too, so it is posted again with its exit
      // code. The record then still holds its initial result 0.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  const DialogState* state = stateOf(dialog);
  const INT_PTR result = state ? state->result : IDCANCEL;
  // Before DestroyWindow: a disabled owner can't be activated, and the activation would go to some
  // other window.
  if (ownerEnabled)
    EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  if (owner)
    SetActiveWindow(owner);
  return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = stateOf(dialog);
  if (!state)
    return FALSE;
  state->result = result;
  state->ended = true;
  ShowWindow(dialog, SW_HIDE);
  // Wakes GetMessageW, which could otherwise wait for the next input before the loop sees `ended`.
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}

BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
  if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
    return FALSE;
  if (msg->message == WM_KEYDOWN) {
    // The control that has the key decides first: a multi-line edit, for example, can claim Enter
    // for a new line. Claimed keys leave the switch and are dispatched normally.
    const LRESULT code = msg->hwnd ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam,
                                                  reinterpret_cast<LPARAM>(msg))
                                   : 0;
    switch (msg->wParam) {
    case VK_RETURN: {
      if (code & DLGC_WANTALLKEYS)
        break;
      const int id = defaultId(dialog);
      HWND button = GetDlgItem(dialog, id);
      // A disabled default button swallows Enter. Without a control of that id the command is
      // still sent, with a null lParam.
      if (button && !IsWindowEnabled(button))
        return TRUE;
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
      return TRUE;
    }
    case VK_ESCAPE:
      if (code & DLGC_WANTALLKEYS)
        break;
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return TRUE;
    case VK_TAB:
      if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
        break;
      // A negative GetKeyState, seen as bit 0x8000, means Shift is down and reverses the
      // direction. Tab counts as handled even when there is nowhere to go.
      if (HWND next = GetNextDlgTabItem(dialog, GetFocus(),
                                        (GetKeyState(VK_SHIFT) & 0x8000) ? TRUE : FALSE))
        SetFocus(next);
      return TRUE;
    default:
      break;
    }
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

// Converts the four edges independently, so the result can differ by a pixel from a control placed
// by pixelsOf. With a base width of 6, left 1 and right 2 give 2 and 3, whereas x 1 with cx 1
// gives 2 and 4.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  const DialogState* state = stateOf(dialog);
  if (!state || !rect)
    return FALSE;
  *rect = {MulDiv(rect->left, state->baseUnits.cx, 4), MulDiv(rect->top, state->baseUnits.cy, 8),
           MulDiv(rect->right, state->baseUnits.cx, 4),
           MulDiv(rect->bottom, state->baseUnits.cy, 8)};
  return TRUE;
}

LONG GetDialogBaseUnits() {
  static const SIZE base = lumdex::user::dialogBaseUnits(u"MS Shell Dlg", 8);
  return MAKELONG(static_cast<WORD>(base.cx), static_cast<WORD>(base.cy));
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (tabStop(child))
      stops.push_back(child);
  }
  if (stops.empty())
    return nullptr;
  const auto found = std::find(stops.begin(), stops.end(), control);
  // Also the way in when nothing has the focus, or when it is on something that isn't a tab stop
  // of this dialog.
  if (found == stops.end())
    return previous ? stops.back() : stops.front();
  const auto index = found - stops.begin();
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  // Going back adds count - 1 in place of subtracting 1, which keeps the sum positive: from index
  // 0 of 3 stops, (0 + 2) % 3 = 2, the last one.
  return stops[static_cast<std::size_t>((index + (previous ? count - 1 : 1)) % count)];
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The application's procedure goes first, and a nonzero answer skips the handling below. It must
  // therefore return 0 for WM_NCDESTROY, or the record and font stay behind. `state` isn't used
  // after the call, as the procedure may have destroyed the dialog.
  if (DialogState* state = stateOf(dialog); state && state->procedure) {
    if (state->procedure(dialog, message, wParam, lParam))
      return message == WM_INITDIALOG ? TRUE : stateOf(dialog) ? stateOf(dialog)->messageResult : 0;
  }
  switch (message) {
  case WM_INITDIALOG:
    return TRUE;
  case WM_CLOSE:
    // Closing becomes a cancel command, so the title bar button and Escape take the same path and
    // the procedure decides whether the dialog ends.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    return 0;
  case WM_GETFONT: {
    const DialogState* state = stateOf(dialog);
    return state ? reinterpret_cast<LRESULT>(state->font) : 0;
  }
  case WM_NCDESTROY: {
    // The font is taken out of the record before the record is erased, and deleted once the lock
    // is released.
    HFONT font = nullptr;
    {
      std::lock_guard lock(dialogMutex);
      const auto found = dialogs().find(dialog);
      if (found != dialogs().end()) {
        font = found->second.font;
        dialogs().erase(found);
      }
    }
    if (font)
      DeleteObject(font);
    return DefWindowProcW(dialog, message, wParam, lParam);
  }
  default:
    return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  return SetWindowTextW(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int capacity) {
  return static_cast<UINT>(GetWindowTextW(GetDlgItem(dialog, id), text, capacity));
}
