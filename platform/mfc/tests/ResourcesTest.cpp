/*
 * Checks string and picture resources by loading them through Win32-style calls and comparing
 * text, sizes, pixels and hot spots with known values. Pictures come from one table that has to be
 * registered before anything is loaded, and loaded bitmaps are judged by reading their memory
 * directly. An icon is drawn onto a white canvas so that its transparent parts can be told apart,
 * while a cursor is judged by what the Qt widget under the pointer ends up showing.
 */
#include "platform/mfc/AfxWin.h"

#include "platform/mfc/tests/MfcTestApp.h"
#include "platform/user/WinResources.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/WinImages.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Id 436 appears under two kinds, so a lookup needs both kind and id. The last pair is the hot
// spot, checked for the cursor at the end.
constexpr lumdex::user::ImageResource kImages[] = {
    {lumdex::user::ImageKind::Bitmap, 371, ":/test/tests/resources/bitmap371.png", {0, 0}},
    {lumdex::user::ImageKind::Cursor, 436, ":/test/tests/resources/cursor436.png", {4, 11}},
    {lumdex::user::ImageKind::Icon, 436, ":/test/tests/resources/cursor436.png", {0, 0}},
};

// Needs a bitmap whose bits are in memory at 32 bits per pixel, stored blue, green, red. For x = 3
// it reads bytes 14, 13 and 12 of row y. Coordinates are not range-checked.
COLORREF pixelOf(HBITMAP bitmap, int x, int y) {
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, bitmap);
  BITMAP description{};
  GetObjectW(bitmap, sizeof description, &description);
  const auto* row = static_cast<const BYTE*>(description.bmBits) +
                    static_cast<std::size_t>(y) * description.bmWidthBytes;
  const COLORREF colour = RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  return colour;
}

TEST(Resources, TheFrameworksStringsComeFromItsTable) {
  char16_t text[64];
  EXPECT_EQ(LoadStringW(nullptr, AFX_IDP_FAILED_TO_OPEN_DOC, text, 64), 7);
  EXPECT_EQ(std::u16string(text), u"打开文档失败。");
  // The capacity counts the terminator, so 3 leaves room for two characters.
  EXPECT_EQ(LoadStringW(nullptr, AFX_IDS_SAVEFILE, text, 3), 2);
  EXPECT_EQ(std::u16string(text), u"另存") << "cut to the buffer";
  const char16_t* readOnly = nullptr;
  const int length =
      LoadStringW(nullptr, AFX_IDP_PARSE_INT_RANGE, reinterpret_cast<LPWSTR>(&readOnly), 0);
  ASSERT_NE(readOnly, nullptr) << "a capacity of 0 answers the read-only text";
  // The length is passed explicitly because read-only resource text need not end in a null.
  EXPECT_EQ(std::u16string(readOnly, static_cast<std::size_t>(length)),
            u"请输入一个介于 %s 和 %s 之间的整数。");
  EXPECT_EQ(LoadStringW(nullptr, 4711, text, 64), 0);
  EXPECT_EQ(text[0], u'\0');
}

TEST(Resources, BitmapsIconsAndCursorsArePicturesCompiledIn) {
  lumdex::user::registerImages(kImages);
  HINSTANCE module = AfxGetResourceHandle();
  HBITMAP plain = LoadBitmapW(module, MAKEINTRESOURCEW(371));
  ASSERT_NE(plain, nullptr);
  BITMAP description{};
  GetObjectW(plain, sizeof description, &description);
  EXPECT_EQ(description.bmWidth, 8);
  EXPECT_EQ(description.bmHeight, 6);
  EXPECT_EQ(pixelOf(plain, 0, 0), RGB(255, 0, 255));
  EXPECT_EQ(pixelOf(plain, 3, 2), RGB(192, 192, 192));
  DeleteObject(plain);
  // The transparent colour and the greys of buttons take the system's colours; sizes scale.
  auto* mapped = static_cast<HBITMAP>(
      static_cast<void*>(LoadImageW(module, MAKEINTRESOURCEW(371), IMAGE_BITMAP, 16, 12,
                                    LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS)));
  ASSERT_NE(mapped, nullptr);
  GetObjectW(mapped, sizeof description, &description);
  EXPECT_EQ(description.bmWidth, 16);
  EXPECT_EQ(pixelOf(mapped, 0, 0), GetSysColor(COLOR_WINDOW));
  // The picture is doubled from 8 by 6, so (7, 5) falls on source pixel (3, 2), the grey checked
  // above.
  EXPECT_EQ(pixelOf(mapped, 7, 5), GetSysColor(COLOR_BTNFACE));
  DeleteObject(mapped);
  EXPECT_EQ(LoadImageW(module, MAKEINTRESOURCEW(999), IMAGE_BITMAP, 0, 0, 0), nullptr);
  CBitmap bitmap;
  EXPECT_TRUE(bitmap.LoadBitmap(371));
  EXPECT_EQ(bitmap.GetBitmapDimension(), CSize(8, 6));

  // An icon draws its opaque pixels only.
  HICON icon = LoadIconW(module, MAKEINTRESOURCEW(436));
  ASSERT_NE(icon, nullptr);
  BITMAPINFO info{};
  // The negative height makes row 0 the top one, which is the order pixelOf assumes.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(canvas, nullptr);
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, canvas);
  const RECT all{0, 0, 32, 32};
  FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(DrawIconEx(hdc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL));
  // The canvas must leave this DC first, since pixelOf selects it into another and a bitmap fits
  // in one DC at a time.
  SelectObject(hdc, old);
  DeleteDC(hdc);
  EXPECT_EQ(pixelOf(canvas, 16, 16), RGB(200, 20, 20));
  EXPECT_EQ(pixelOf(canvas, 2, 2), RGB(255, 255, 255)) << "transparent pixels stay";
  DeleteObject(canvas);

  // A cursor shows its picture with its hot spot.
  HCURSOR pencil = LoadCursorW(module, MAKEINTRESOURCEW(436));
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE,
                              CRect(0, 0, 50, 50), nullptr, 0));
  QWidget* widget = lumdex::widgets::widgetOf(window.m_hWnd);
  ASSERT_NE(widget, nullptr);
  // SetCursor names no window, so the pointer is first put over the widget that is examined.
  QTest::mouseMove(widget, QPoint(5, 5));
  SetCursor(pencil);
  EXPECT_EQ(widget->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(widget->cursor().hotSpot(), QPoint(4, 11));
  window.DestroyWindow();
}

} // namespace
