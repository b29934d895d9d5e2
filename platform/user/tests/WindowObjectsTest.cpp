/*
 * Tests the window calls from outside, through the Win32 functions and lumdex::windowImage. One
 * test follows a hidden popup through creation, resizing, drawing and destruction and looks at the
 * pixels behind it; another checks class registration, lookup by name and atom, and child
 * placement; the last compares the desktop window with the screen's device context. The first two
 * unregister the classes they register, because a class name left behind would make a later
 * registration of it fail.
 */
#include "platform/user/WinUser.h"

#include "platform/gdi/WinGdi.h"

#include <gtest/gtest.h>

namespace {

constexpr LPCWSTR kRenderClass = u"Reroru DirectXRender Window";

WNDCLASSEXW renderClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_NOCLOSE;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.cbWndExtra = 4;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kRenderClass;
  return windowClass;
}

TEST(WindowObjectsLeast, HiddenPopupHasAnImageOfItsClientSizeAndResizes) {
  const WNDCLASSEXW windowClass = renderClass();
  ASSERT_NE(RegisterClassExW(&windowClass), 0);
  HWND window =
      CreateWindowExW(0, u"reroru directxrender WINDOW", kRenderClass, WS_POPUP, 0, 0, 120, 80,
                      GetDesktopWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr) << "class names compare ignoring case";
  auto image = lumdex::windowImage(window);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 120);
  EXPECT_EQ(image->height, 80);
  EXPECT_EQ(image->bitsPerPixel, 32);

  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.right - rect.left, 120);
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 300, 200,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER));
  ASSERT_TRUE(GetClientRect(window, &rect));
  EXPECT_EQ(rect.right, 300);
  EXPECT_EQ(rect.bottom, 200);
  // The image was fetched before the resize and is not fetched again: the same object must take
  // the new size.
  EXPECT_EQ(image->width, 300);
  EXPECT_EQ(image->height, 200);

  // The window's device context draws on its image, top row first.
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), window);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(SetPixel(dc, 3, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
  // Four bytes a pixel, so pixel 3 of the top row starts at byte 12. Red is the third byte in the
  // order blue, green, red, and the fourth byte stays 0 after SetPixel.
  const BYTE* pixel = image->pixels.data() + 3 * 4;
  EXPECT_EQ(pixel[2], 255);
  EXPECT_EQ(pixel[3], 0);
  // Bitmaps compatible with a window are 32-bit.
  HBITMAP compatible = CreateCompatibleBitmap(dc, 10, 10);
  BITMAP description{};
  GetObjectW(compatible, sizeof description, &description);
  EXPECT_EQ(description.bmBitsPixel, 32);
  DeleteObject(compatible);

  EXPECT_EQ(ReleaseDC(window, dc), 1);
  // The first release ended the tie between context and window, so a second one answers 0 and
  // WindowFromDC finds nothing.
  EXPECT_EQ(ReleaseDC(window, dc), 0);
  EXPECT_EQ(WindowFromDC(dc), nullptr);

  // The order shows the rule: a class cannot go while a window of it exists, and the window and
  // the class can each be removed just once.
  EXPECT_FALSE(UnregisterClassW(kRenderClass, GetModuleHandleW(nullptr)));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_TRUE(UnregisterClassW(kRenderClass, GetModuleHandleW(nullptr)));
  EXPECT_FALSE(UnregisterClassW(kRenderClass, GetModuleHandleW(nullptr)));
}

TEST(WindowObjectsLeast, ClassesAreCheckedAndUnique) {
  WNDCLASSEXW windowClass = renderClass();
  windowClass.lpszClassName = u"LumdexTestClass";
  windowClass.cbSize = 48;
  EXPECT_EQ(RegisterClassExW(&windowClass), 0) << "a structure size of a 32-bit build";
  windowClass.cbSize = sizeof windowClass;
  const ATOM atom = RegisterClassExW(&windowClass);
  // Atoms for names lie from 0xC000 upwards; lower values are integer atoms.
  EXPECT_GE(atom, 0xC000);
  EXPECT_EQ(RegisterClassExW(&windowClass), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  // Windows of a class found by its atom; a child's rectangle counts from its parent.
  HWND parent = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(std::uintptr_t{atom}), nullptr,
                                WS_POPUP, 100, 50, 40, 30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND child = CreateWindowExW(0, u"LumdexTestClass", nullptr, WS_CHILD, 5, 6, 10, 10, parent,
                               nullptr, nullptr, nullptr);
  RECT rect{};
  GetWindowRect(child, &rect);
  // The parent is a popup at 100, 50 without a border, so the child at 5, 6 stands at 105, 56 on
  // the screen.
  EXPECT_EQ(rect.left, 105);
  EXPECT_EQ(rect.top, 56);
  EXPECT_EQ(DefWindowProcW(child, WM_USER, 0, 0), 0);
  DestroyWindow(child);
  DestroyWindow(parent);
  EXPECT_TRUE(UnregisterClassW(u"lumdextestclass", nullptr));
}

TEST(WindowObjectsLeast, DesktopAnswersTheDisplay) {
  HWND desktop = GetDesktopWindow();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(GetDesktopWindow(), desktop);
  RECT rect{};
  GetWindowRect(desktop, &rect);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(rect.right, GetDeviceCaps(screen, HORZRES));
  EXPECT_EQ(rect.bottom, GetDeviceCaps(screen, VERTRES));
  EXPECT_EQ(WindowFromDC(screen), desktop);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

} // namespace
