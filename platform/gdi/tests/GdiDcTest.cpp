/*
 * Checks device contexts through the public GDI calls: the objects a new one holds, when objects
 * may be selected or deleted, how saved levels nest, and what objects and contexts report about
 * themselves. The remaining tests replace the bitmap with a PainterTarget, handed to createDC,
 * which supplies a QPainter to draw with and may answer capability queries. There the order of
 * teardown matters: the context is deleted before the page or the recorded picture is examined.
 * Tests that select an object generally put the previous one back before deleting it, since a
 * selected object cannot be deleted.
 */
#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/gdi/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace gditest {
namespace {

TEST(GdiDc, FreshMemoryDcHoldsTheDefaultObjects) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  BITMAP bitmap{};
  ASSERT_EQ(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bitmap, &bitmap),
            static_cast<int>(sizeof bitmap));
  EXPECT_EQ(bitmap.bmWidth, 1);
  EXPECT_EQ(bitmap.bmHeight, 1);
  EXPECT_EQ(bitmap.bmBitsPixel, 1);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
  EXPECT_NE(GetCurrentObject(dc, OBJ_FONT), nullptr);
  // An unknown object type gives null rather than some default object.
  EXPECT_EQ(GetCurrentObject(dc, 99), nullptr);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
  EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
  // A compatible bitmap of the default bitmap is monochrome.
  Object<HBITMAP> compatible(CreateCompatibleBitmap(dc, 8, 8));
  GetObjectW(compatible, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmBitsPixel, 1);
  // A compatible bitmap is not a DIB section, so no pixel pointer is given out.
  EXPECT_EQ(bitmap.bmBits, nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  // The first call ended the handle, so a second deletion must report failure.
  EXPECT_FALSE(DeleteDC(dc));
}

TEST(GdiDc, ADeletedDcIsGoneWhileACallStillHoldsItsRecord) {
  HDC dc = CreateCompatibleDC(nullptr);
  // SetBkMode returns the mode it replaces, OPAQUE in a new context. Having set TRANSPARENT, the 0
  // expected below can be told from either mode.
  ASSERT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  // As a drawing call of another thread holds it.
  const std::shared_ptr<lumdex::DeviceContext> held = lumdex::deviceContextOf(dc);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  // The record itself is still alive through `held`, so DeleteDC has to remove the handle from the
  // lookup at once and not wait for the last reference to go.
  EXPECT_EQ(lumdex::deviceContextOf(dc), nullptr);
  EXPECT_EQ(GetBkMode(dc), 0);
  EXPECT_FALSE(LineTo(dc, 4, 4));
}

TEST(GdiDc, BitmapGoesIntoOneDcAndSelectedObjectsStay) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
  const HGDIOBJ original = SelectObject(first, bitmap);
  EXPECT_NE(original, nullptr);
  // The failed selection must leave the bitmap with `first`; the calls below find it still
  // selected there.
  EXPECT_EQ(SelectObject(second, bitmap), nullptr) << "selected into another device context";
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(SelectObject(first, original), bitmap);
  EXPECT_NE(SelectObject(second, bitmap), nullptr);
  // The default bitmap is already back in `first` and goes into `second` as well, so it is exempt
  // from the rule of one context. Without this step the bitmap would stay selected and the
  // deletion below would fail.
  SelectObject(second, original);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(SelectObject(first, bitmap), nullptr) << "deleted";

  // A selected pen cannot be deleted; once deselected it can.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  const HGDIOBJ stockPen = SelectObject(first, pen);
  EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));
  // SelectObject returns what it replaces, which shows that the refused deletion left the pen
  // selected.
  EXPECT_EQ(SelectObject(first, stockPen), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  // Stock objects are never deleted.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  // With size 0 and no buffer this asks for the size of the description; a non-zero answer shows
  // that the stock brush survived the deletion reported as successful.
  EXPECT_NE(GetObjectW(GetStockObject(WHITE_BRUSH), 0, nullptr), 0);
  DeleteDC(first);
  DeleteDC(second);
}

TEST(GdiDc, SavedStateKeepsADeletedObjectAliveUntilRestored) {
  Section section(8, 8, 24);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  const HGDIOBJ stockPen = SelectObject(section, pen);
  EXPECT_EQ(SaveDC(section), 1);
  SelectObject(section, stockPen);
  EXPECT_TRUE(DeleteObject(pen)) << "no longer selected, only named by the saved state";
  // -1 names the latest saved state. The pen's handle was deleted meanwhile, so the saved state
  // must hold the pen itself and not look it up by handle.
  ASSERT_TRUE(RestoreDC(section, -1));
  // The restored pen still draws.
  MoveToEx(section, 0, 2, nullptr);
  LineTo(section, 5, 2);
  EXPECT_EQ(section.color(3, 2), RGB(255, 0, 0));
  SelectObject(section, stockPen);
}

TEST(GdiDc, SaveAndRestoreBringBackTheState) {
  Section section(8, 8, 24);
  // Levels count from 1. Level 1 holds the defaults, level 2 the colours, origin and clip set
  // next, and level 3 the later background and fill mode.
  ASSERT_EQ(SaveDC(section), 1);
  SetBkColor(section, RGB(1, 2, 3));
  SetTextColor(section, RGB(4, 5, 6));
  SetBkMode(section, TRANSPARENT);
  SetWindowOrgEx(section, 2, 3, nullptr);
  IntersectClipRect(section, 0, 0, 4, 4);
  ASSERT_EQ(SaveDC(section), 2);
  SetBkColor(section, RGB(7, 8, 9));
  SetPolyFillMode(section, WINDING);
  ASSERT_EQ(SaveDC(section), 3);
  SetTextAlign(section, TA_BASELINE);

  // Negative numbers count back from the newest: of three levels -2 is the second. Restoring it
  // removes it together with level 3, so level 1 alone remains.
  ASSERT_TRUE(RestoreDC(section, -2)) << "back to level 2, dropping 3";
  EXPECT_EQ(GetBkColor(section), RGB(1, 2, 3));
  EXPECT_EQ(GetPolyFillMode(section), ALTERNATE);
  EXPECT_EQ(GetTextAlign(section), TA_TOP | TA_LEFT);
  EXPECT_EQ(GetBkMode(section), TRANSPARENT);
  RECT box{};
  EXPECT_EQ(GetClipBox(section, &box), SIMPLEREGION);
  // The clip (0, 0)-(4, 4) at window origin (2, 3) keeps device (0, 0)-(2, 1) of the bitmap.
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(box.bottom, 4);
  EXPECT_FALSE(RestoreDC(section, 2)) << "level 2 is gone";
  EXPECT_FALSE(RestoreDC(section, 0));
  ASSERT_TRUE(RestoreDC(section, 1));
  EXPECT_EQ(GetBkColor(section), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(section), RGB(0, 0, 0));
  EXPECT_EQ(GetClipBox(section, &box), SIMPLEREGION);
  // The clip is gone and the box spans the whole width of 8 again.
  EXPECT_EQ(box.right, 8);
  POINT origin{};
  // Used to read the origin: the call hands back the one it replaces, which must be the restored
  // 0.
  SetWindowOrgEx(section, 0, 0, &origin);
  EXPECT_EQ(origin.x, 0);
  // Level 1 was used up above, so there is nothing left to restore.
  EXPECT_FALSE(RestoreDC(section, -1));
}

TEST(GdiDc, ObjectsDescribeThemselves) {
  HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
  LOGPEN logPen{};
  // A null buffer asks for the size needed, as callers do before allocating.
  EXPECT_EQ(GetObjectW(pen, 0, nullptr), static_cast<int>(sizeof logPen));
  EXPECT_EQ(GetObjectW(pen, sizeof logPen, &logPen), static_cast<int>(sizeof logPen));
  EXPECT_EQ(logPen.lopnStyle, PS_DOT);
  EXPECT_EQ(logPen.lopnColor, RGB(1, 2, 3));
  DeleteObject(pen);

  const LOGBRUSH solid{BS_SOLID, RGB(9, 8, 7), 0};
  const DWORD dashes[] = {6, 2, 0, 2};
  HPEN extended = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 3, &solid, 4, dashes);
  ASSERT_NE(extended, nullptr);
  const int size = GetObjectW(extended, 0, nullptr);
  // EXTLOGPEN declares one style entry, so its sizeof does not fit a pen of four; the size is
  // counted from the start of the array.
  EXPECT_EQ(size, static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + 4 * sizeof(DWORD)));
  std::vector<unsigned char> buffer(static_cast<std::size_t>(size));
  // A buffer too short for the variable-length description yields 0 and not a partial copy.
  EXPECT_EQ(GetObjectW(extended, 4, buffer.data()), 0) << "too small";
  ASSERT_EQ(GetObjectW(extended, size, buffer.data()), size);
  const auto* description = reinterpret_cast<const EXTLOGPEN*>(buffer.data());
  EXPECT_EQ(description->elpWidth, 3u);
  EXPECT_EQ(description->elpColor, RGB(9, 8, 7));
  EXPECT_EQ(description->elpNumEntries, 4u);
  EXPECT_EQ(description->elpStyleEntry[0], 6u);
  DeleteObject(extended);

  const LOGBRUSH hatched{BS_HATCHED, RGB(5, 5, 5), HS_CROSS};
  HBRUSH hatch = CreateBrushIndirect(&hatched);
  LOGBRUSH logBrush{};
  EXPECT_EQ(GetObjectW(hatch, sizeof logBrush, &logBrush), static_cast<int>(sizeof logBrush));
  EXPECT_EQ(logBrush.lbStyle, BS_HATCHED);
  EXPECT_EQ(logBrush.lbHatch, static_cast<std::uintptr_t>(HS_CROSS));
  DeleteObject(hatch);

  Section section(3, 2, 24);
  DIBSECTION dib{};
  EXPECT_EQ(GetObjectW(section.bitmap(), sizeof dib, &dib), static_cast<int>(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, 3);
  // Three pixels of 24 bits take 9 bytes, padded to 12.
  EXPECT_EQ(dib.dsBm.bmWidthBytes, 12);
  EXPECT_EQ(dib.dsBm.bmBits, section.bits());
  EXPECT_EQ(dib.dsBmih.biBitCount, 24);
  EXPECT_EQ(dib.dsBmih.biHeight, 2);
  BITMAP plain{};
  // The size passed selects the description: the same section answers as a DIBSECTION above and as
  // a plain BITMAP here.
  EXPECT_EQ(GetObjectW(section.bitmap(), sizeof plain, &plain), static_cast<int>(sizeof plain));
  EXPECT_EQ(GetObjectW(nullptr, sizeof plain, &plain), 0);
}

TEST(GdiDc, CapabilitiesOfTheDisplayAndTheTestHook) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
  EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);
  // Overrides one capability of one context. LOGPIXELSX keeps its 96 although LOGPIXELSY changes,
  // and a context made afterwards is not affected.
  lumdex::gdi::setDeviceCaps(dc, LOGPIXELSY, 120);
  lumdex::gdi::setDeviceCaps(dc, TECHNOLOGY, DT_METAFILE);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 120);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_METAFILE);
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(other, LOGPIXELSY), 96) << "per device context";
  DeleteDC(other);
  DeleteDC(dc);
  EXPECT_EQ(GetDeviceCaps(nullptr, TECHNOLOGY), 0);
}

// A printer's stand-in: a page image painted by QPainter at 600 dots per inch.
class PageTarget : public lumdex::gdi::PainterTarget {
public:
  // Painting on the image begins here and lasts as long as the target, so the page must outlive
  // it.
  explicit PageTarget(QImage& page) : m_painter(&page) {}
  QPainter* painter() override { return &m_painter; }
  bool deviceCaps(int index, int& value) const override {
    switch (index) {
    case TECHNOLOGY:
      value = DT_RASPRINTER;
      return true;
    case LOGPIXELSX:
    case LOGPIXELSY:
      value = 600;
      return true;
    case HORZRES:
      value = 200;
      return true;
    default:
      // False leaves `value` alone and lets GetDeviceCaps give its own answer, such as 32 for
      // BITSPIXEL.
      return false;
    }
  }

private:
  QPainter m_painter;
};

TEST(GdiDc, PrinterTargetTakesBlitsAndAnswersItsCapabilities) {
  QImage page(200, 100, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The context takes ownership of the target and with it of the painter on the page.
    HDC printer = lumdex::gdi::createDC(std::make_unique<PageTarget>(page));
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 200);
    EXPECT_EQ(GetDeviceCaps(printer, BITSPIXEL), 32) << "not answered by the target";

    // A 2 x 2 bottom-up DIB: red, green on the top row; blue, black below.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Each row is 6 bytes of pixels and 2 of padding, bottom row first, in the order blue, green,
    // red.
    const BYTE bits[] = {255, 0, 0, 0, 0, 0, 0, 0, /**/ 0, 0, 255, 0, 255, 0, 0, 0};
    EXPECT_EQ(
        StretchDIBits(printer, 10, 10, 40, 40, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY),
        2);

    // A memory bitmap blitted onto the page.
    Section source(4, 4, 24);
    source.fill(RGB(0, 128, 0));
    EXPECT_TRUE(BitBlt(printer, 100, 20, 4, 4, source, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(source, 0, 0, 4, 4, printer, 0, 0, SRCCOPY)) << "a page cannot be read";
    // Deleted before the page is read, so that the painter has finished with the image.
    DeleteDC(printer);
  }
  // Each DIB pixel covers 20 x 20 of the page: columns 10 to 29 and 30 to 49. 15 and 45 therefore
  // fall in different pixels, and 55 lies past the image.
  EXPECT_EQ(page.pixelColor(15, 15), QColor(255, 0, 0));
  EXPECT_EQ(page.pixelColor(45, 15), QColor(0, 255, 0));
  EXPECT_EQ(page.pixelColor(15, 45), QColor(0, 0, 255));
  EXPECT_EQ(page.pixelColor(45, 45), QColor(0, 0, 0));
  EXPECT_EQ(page.pixelColor(55, 45), QColor(255, 255, 255));
  EXPECT_EQ(page.pixelColor(101, 21), QColor(0, 128, 0));
  EXPECT_EQ(page.pixelColor(105, 21), QColor(255, 255, 255));
}

// A print preview's page: recorded in the printer's pixels (the device's origin moved to the
// printable area, as a printer's painter is), later shown at `scale` of them.
class PreviewPageTarget : public lumdex::gdi::PainterTarget {
public:
  // Holds the painter by reference, so the caller's painter must outlive the context, and deleting
  // the context does not end it.
  PreviewPageTarget(QPainter& painter, double scale) : m_painter(painter), m_scale(scale) {}
  QPainter* painter() override { return &m_painter; }
  // Tells the drawing code how small the recorded page will be shown, which the painter's own
  // transform does not reveal while recording.
  double shownScale() const override { return m_scale; }
  bool deviceCaps(int index, int& value) const override {
    // `value` is written for any index; the result says whether it counts.
    value = index == TECHNOLOGY ? DT_RASPRINTER : 600;
    return index == TECHNOLOGY || index == LOGPIXELSX || index == LOGPIXELSY;
  }

private:
  QPainter& m_painter;
  double m_scale;
};

// A page blitted in tiles onto a preview shown smaller than the printer's pixels: the tiles meet
// without a gap, so a hairline stays whole in every shown row and column, also one on a tile's
// last row or first column; also where a tile's edge falls exactly on a shown pixel's edge.
TEST(GdiDc, TilesOfAPreviewShownSmallerMeetWithoutAGap) {
  const struct {
    double scale;
    int origin;
    int tile;
  } cases[] = {{0.266103, 50, 500},
               {0.1383, 50, 500},
               {0.31, 13, 500},
               {0.09, 50, 500},
               // Tile edges on shown pixels: 1000 x 0.25 = 250, 500 x 0.2 = 100,
               // (500 + 5) x 0.2 = 101, (500 + 4) x 0.25 = 126.
               {0.25, 0, 1000},
               {0.2, 0, 500},
               {0.2, 5, 500},
               {0.25, 4, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "scale " << c.scale << ", origin " << c.origin << ", tile " << c.tile);
    // The page of two tiles across, 1.6 down; its places given for tiles of 500.
    const int k = c.tile / 500;
    // With tiles of 1000, k is 2 and the page 2000 x 1600, so the same layout is tested at twice
    // the size.
    const int width = 1000 * k, height = 800 * k;
    Section page(width, height, 24);
    page.fill(RGB(255, 255, 255));
    MoveToEx(page, 60 * k, 20 * k, nullptr);
    LineTo(page, 950 * k, 780 * k);
    // On the last row of the first row of tiles and the first column of the second column.
    MoveToEx(page, 20 * k, c.tile - 1, nullptr);
    LineTo(page, 980 * k, c.tile - 1);
    MoveToEx(page, c.tile, 540 * k, nullptr);
    LineTo(page, c.tile, 790 * k);
    QPicture picture;
    {
      QPainter painter(&picture);
      // Recorded into the picture, so the origin is later scaled along with the page. That is why
      // the mapping below adds it before scaling.
      painter.translate(c.origin, c.origin);
      HDC preview = lumdex::gdi::createDC(std::make_unique<PreviewPageTarget>(painter, c.scale));
      ASSERT_NE(preview, nullptr);
      // The second row of tiles reaches past the page, as 500 + 500 exceeds 800; BitBlt must
      // succeed there too.
      for (int x = 0; x < width; x += c.tile)
        for (int y = 0; y < height; y += c.tile)
          ASSERT_TRUE(BitBlt(preview, x, y, c.tile, c.tile, page, x, y, SRCCOPY));
      // The context goes before the painter it draws with leaves its scope.
      DeleteDC(preview);
    }
    // Shown as the preview shows its pages: scaled, with the picture's own render hints.
    const auto shown = [&](double at) {
      // Maps a page coordinate to its shown pixel. In the first case row 499 gives (499 + 50) *
      // 0.266103 = 146.09, so 146.
      return static_cast<int>(std::floor((at + c.origin) * c.scale));
    };
    // `shown` adds the origin itself, so adding it here as well leaves a margin beyond the page's
    // edge.
    QImage screen(shown(width + c.origin) + 1, shown(height + c.origin) + 1, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
      QPainter painter(&screen);
      painter.scale(c.scale, c.scale);
      painter.drawPicture(0, 0, picture);
    }
    const auto dark = [&](int x, int y) {
      // The bounds are checked because the search around the diagonal may step outside the image.
      return x >= 0 && y >= 0 && x < screen.width() && y < screen.height() &&
             qGray(screen.pixel(x, y)) < 128;
    };
    // The diagonal near where it runs, in each shown row and column it crosses.
    const auto darkNear = [&](int x, int y, bool acrossRow) {
      // Three pixels either way allow for rounding of the line and of the scaling. A row or column
      // lost between tiles still fails, because the search stays within it.
      for (int d = -3; d <= 3; ++d)
        if (acrossRow ? dark(x + d, y) : dark(x, y + d))
          return true;
      return false;
    };
    std::vector<int> emptyRows, emptyColumns;
    for (int y = shown(20 * k) + 1; y < shown(780 * k); ++y) {
      // The inverse of `shown`: from a screen row back to a page coordinate.
      const double pageY = y / c.scale - c.origin;
      // The diagonal solved for x: it runs 890 across for 760 down from (60, 20), so y = 780 gives
      // 60 + 890 = 950. The end rows are left out of the loop, as the line may cover them just in
      // part.
      if (!darkNear(shown((60 + (pageY / k - 20) * 890 / 760) * k), y, true))
        emptyRows.push_back(y);
    }
    for (int x = shown(60 * k) + 1; x < shown(950 * k); ++x) {
      const double pageX = x / c.scale - c.origin;
      if (!darkNear(x, shown((20 + (pageX / k - 60) * 760 / 890) * k), false))
        emptyColumns.push_back(x);
    }
    // Comparing lists rather than counts makes a failure print which rows were lost.
    EXPECT_EQ(emptyRows, std::vector<int>());
    EXPECT_EQ(emptyColumns, std::vector<int>());
    int across = 0, down = 0;
    for (int x = shown(20 * k) + 1; x < shown(980 * k); ++x)
      across += dark(x, shown(c.tile - 1)) ? 1 : 0;
    for (int y = shown(540 * k) + 1; y < shown(790 * k); ++y)
      down += dark(shown(c.tile), y) ? 1 : 0;
    // One dark pixel is needed for each column strictly between the two ends, hence the - 1. In
    // the first case that is 274 - 18 - 1 = 255.
    EXPECT_EQ(across, shown(980 * k) - shown(20 * k) - 1);
    EXPECT_EQ(down, shown(790 * k) - shown(540 * k) - 1);
  }
}

} // namespace
} // namespace gditest
