#pragma once
// Window objects, least form: classes and windows as records with a backing image of their client
// size that device contexts draw on. No widget, no messages yet: a window is shown and takes
// input once the widget binding completes these objects.

#include "platform/fonts/WinGdiRecords.h"
#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/module/WinModule.h"

#include <memory>

struct HWND__;
using HWND = HWND__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HMENU__;
using HMENU = HMENU__*;
using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_NOCLOSE = 0x0200;

inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;

inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct WNDCLASSEXW {
  UINT cbSize; // sizeof(WNDCLASSEXW)
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

// Class names are compared ignoring case. 0 with ERROR_CLASS_ALREADY_EXISTS for a name taken,
// with ERROR_INVALID_PARAMETER for a missing name or procedure, negative extra bytes or (Ex) a
// structure size other than sizeof(WNDCLASSEXW).
ATOM RegisterClassW(const WNDCLASSW* windowClass);
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
// FALSE with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while windows of it live.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// A window of the class with its extra bytes zeroed and a 32-bit backing image of the size. Null
// with ERROR_CANNOT_FIND_WND_CLASS for an unknown class, ERROR_INVALID_PARAMETER for a negative
// size, ERROR_NOT_ENOUGH_MEMORY for an image too large.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* parameter);
// Frees the window and the device contexts it handed out.
BOOL DestroyWindow(HWND window);
// Answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The screen: a window of the display's size.
HWND GetDesktopWindow();

// A device context over the window's image (the screen's for a null window); ReleaseDC frees it
// and answers 1, or 0 for a device context the window did not hand out.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC hdc);
HWND WindowFromDC(HDC hdc);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
// Moves (unless SWP_NOMOVE) and sizes (unless SWP_NOSIZE) the window; the backing image takes the
// new client size.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

namespace lumdex {

// The window's backing image; null for a handle that is no window.
std::shared_ptr<BitmapObject> windowImage(HWND window);

} // namespace lumdex
