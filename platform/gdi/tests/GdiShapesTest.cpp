// Pens, brushes, paths and clipping beyond the probe table's pixel rules.

#include "platform/gdi/WinGdi.h"

#include "platform/gdi/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace gditest {
namespace {

HPEN geometric(DWORD style, DWORD width, COLORREF color, DWORD count = 0,
               const DWORD* entries = nullptr) {
  const LOGBRUSH brush{BS_SOLID, color, 0};
  return ExtCreatePen(PS_GEOMETRIC | style, width, &brush, count, entries);
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

TEST(GdiPens, GeometricEndsCoverTheLastPointOnlyWithSquareOrRoundCaps) {
  // The line runs through pixel centres: a flat end stops at the last point's centre, which
  // lies on the right edge and so stays out.
  struct Row {
    const char* name;
    DWORD style;
    COLORREF atEnd;
  };
  const Row rows[] = {{"square", PS_SOLID | PS_ENDCAP_SQUARE, kRed},
                      {"flat", PS_SOLID | PS_ENDCAP_FLAT, kWhite},
                      {"round", PS_SOLID | PS_ENDCAP_ROUND, kRed}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Section section(16, 8, 24);
    Object<HPEN> pen(geometric(row.style, 1, kRed));
    Selection selection(section, pen);
    line(section, 2, 3, 8, 3);
    EXPECT_EQ(section.color(2, 3), kRed);
    EXPECT_EQ(section.color(1, 3), kWhite);
    EXPECT_EQ(section.color(5, 3), kRed);
    EXPECT_EQ(section.color(8, 3), row.atEnd) << "no extra LineTo needed";
    EXPECT_EQ(section.color(9, 3), kWhite);
    EXPECT_EQ(section.color(5, 4), kWhite);
  }
}

// PolylineTo with a pen a pixel wide draws what the same LineTo calls draw: the style goes on
// over the segments, a segment back to its own pixel adds nothing, the current position ends on
// the last point; a wide geometric pen joins its segments instead.
TEST(GdiPens, PolylineToDrawsAsItsLineToCalls) {
  const POINT points[] = {{9, 2}, {9, 2}, {14, 9}, {3, 12}, {3, 12}, {20, 13}, {21, 13}};
  const LOGBRUSH red{BS_SOLID, kRed, 0};
  struct Row {
    const char* name;
    HPEN pen;
    bool same;
  };
  const Row rows[] = {
      {"solid, width 0", CreatePen(PS_SOLID, 0, kRed), true},
      {"solid, width 1", CreatePen(PS_SOLID, 1, kRed), true},
      {"dotted", CreatePen(PS_DOT, 1, kRed), true},
      {"cosmetic alternate", ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &red, 0, nullptr), true},
      {"geometric, width 5", geometric(PS_SOLID | PS_JOIN_MITER, 5, kRed), false}};
  // Each pen in logical coordinates that are the device's, under a window origin and under a
  // world transform.
  const auto plain = [](HDC) {};
  const auto shifted = [](HDC dc) { SetWindowOrgEx(dc, -3, 1, nullptr); };
  const auto transformed = [](HDC dc) {
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM stretch{0.75f, 0.0f, 0.25f, 1.0f, 1.5f, -0.5f};
    SetWorldTransform(dc, &stretch);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Object<HPEN> pen(row.pen);
    for (void (*coordinates)(HDC) : {+plain, +shifted, +transformed}) {
      SCOPED_TRACE(coordinates == +plain     ? "plain"
                   : coordinates == +shifted ? "shifted"
                                             : "transformed");
      Section calls(24, 16, 24);
      Section once(24, 16, 24);
      coordinates(calls);
      coordinates(once);
      POINT endCalls{};
      POINT endOnce{};
      {
        Selection selection(calls, pen);
        MoveToEx(calls, 2, 2, nullptr);
        for (const POINT& point : points)
          LineTo(calls, point.x, point.y);
        MoveToEx(calls, 0, 0, &endCalls);
      }
      {
        Selection selection(once, pen);
        MoveToEx(once, 2, 2, nullptr);
        ASSERT_TRUE(PolylineTo(once, points, DWORD(std::size(points))));
        MoveToEx(once, 0, 0, &endOnce);
      }
      // The move and the lines in one call: from elsewhere, with the style part way through a
      // line off the surface.
      Section moved(24, 16, 24);
      coordinates(moved);
      POINT endMoved{};
      {
        Selection selection(moved, pen);
        MoveToEx(moved, 30, 30, nullptr);
        LineTo(moved, 41, 31);
        std::vector<POINT> from{{2, 2}};
        from.insert(from.end(), std::begin(points), std::end(points));
        ASSERT_TRUE(lumdex::gdi::moveAndDrawLines(moved, from.data(), int(from.size())));
        MoveToEx(moved, 0, 0, &endMoved);
      }
      EXPECT_EQ(endOnce.x, 21);
      EXPECT_EQ(endOnce.y, 13);
      EXPECT_EQ(endMoved.x, 21);
      EXPECT_EQ(endMoved.y, 13);
      int differing = 0;
      int painted = 0;
      int differingMoved = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
          differing += calls.color(x, y) != once.color(x, y);
          differingMoved += moved.color(x, y) != once.color(x, y);
          painted += once.color(x, y) == kRed;
        }
      EXPECT_GT(painted, 12);
      EXPECT_EQ(differingMoved, 0)
          << moved.savePng("polylineto-moved") << " " << once.savePng("polylineto-once");
      if (row.same)
        EXPECT_EQ(differing, 0) << calls.savePng("polylineto-calls") << " "
                                << once.savePng("polylineto-once");
      else
        EXPECT_GT(differing, 0) << "the joins";
    }
  }
  Section section(8, 8, 24);
  EXPECT_FALSE(PolylineTo(section, nullptr, 1));
  // No point to move to: nothing changes.
  MoveToEx(section, 3, 4, nullptr);
  const POINT one{5, 5};
  EXPECT_FALSE(lumdex::gdi::moveAndDrawLines(section, nullptr, 1));
  EXPECT_FALSE(lumdex::gdi::moveAndDrawLines(section, &one, 0));
  EXPECT_FALSE(lumdex::gdi::moveAndDrawLines(nullptr, &one, 1));
  POINT position{};
  MoveToEx(section, 0, 0, &position);
  EXPECT_EQ(position.x, 3);
  EXPECT_EQ(position.y, 4);
}

// The pixels of the bitmap selected into the device context, as 32-bit colours.
std::vector<BYTE> selectedPixels(HDC dc) {
  const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  BITMAP about{};
  GetObjectW(bitmap, sizeof about, &about);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = about.bmWidth;
  info.bmiHeader.biHeight = about.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<BYTE> pixels(std::size_t(about.bmWidth) * std::size_t(about.bmHeight) * 4);
  EXPECT_EQ(GetDIBits(dc, bitmap, 0, UINT(about.bmHeight), pixels.data(), &info, DIB_RGB_COLORS),
            about.bmHeight);
  return pixels;
}

// What a line drawer keeps from call to call follows every change of what it was made of: each
// step changes both device contexts alike, then draws with the drawer on one and with
// moveAndDrawLines on the other, and plots pixels with the drawer and with SetPixel.
TEST(GdiPens, ALineDrawerDrawsAsMoveAndDrawLinesWhateverChangesBetweenCalls) {
  const POINT points[] = {{2, 2}, {9, 2}, {9, 2}, {14, 9}, {3, 12}, {-5, 14}, {30, 13}, {21, 3}};
  const int count = int(std::size(points));
  for (int depth : {24, 8}) {
    SCOPED_TRACE(depth);
    Section kept(24, 16, depth);
    Section each(24, 16, depth);
    // The device contexts' own objects, put back at the end; the others are the steps'.
    const HGDIOBJ keptPen = GetCurrentObject(kept, OBJ_PEN);
    const HGDIOBJ eachPen = GetCurrentObject(each, OBJ_PEN);
    const HGDIOBJ keptBitmap = GetCurrentObject(kept, OBJ_BITMAP);
    const HGDIOBJ eachBitmap = GetCurrentObject(each, OBJ_BITMAP);
    std::vector<HGDIOBJ> made;
    const auto select = [&made](HDC dc, HGDIOBJ object) {
      made.push_back(object);
      SelectObject(dc, object);
    };
    lumdex::gdi::LineDrawer drawer;
    drawer.setDC(kept);
    struct Step {
      const char* name;
      std::function<void(HDC)> change;
    };
    const Step steps[] = {
        {"the first call", [](HDC) {}},
        {"the same again", [](HDC) {}},
        {"another pen", [&](HDC dc) { select(dc, CreatePen(PS_SOLID, 0, kBlue)); }},
        {"a pen made where a deleted one lay",
         [&](HDC dc) {
           SelectObject(dc, GetStockObject(BLACK_PEN));
           DeleteObject(made.back());
           made.pop_back();
           select(dc, CreatePen(PS_SOLID, 1, kGreen));
         }},
        // Each clip with a pen of another colour: the pixels it leaves out hold the last colour.
        {"a clip rectangle",
         [&](HDC dc) {
           IntersectClipRect(dc, 4, 3, 17, 11);
           select(dc, CreatePen(PS_SOLID, 0, kCyan));
         }},
        {"a clip region that is no rectangle",
         [&](HDC dc) {
           select(dc, CreatePen(PS_SOLID, 0, kMagenta));
           const POINT corners[] = {{0, 0}, {23, 0}, {0, 15}};
           BeginPath(dc);
           Polygon(dc, corners, 3);
           EndPath(dc);
           SelectClipPath(dc, RGN_COPY);
         }},
        {"no clip region", [](HDC dc) { SelectClipRgn(dc, nullptr); }},
        {"a dotted pen on an opaque background",
         [&](HDC dc) {
           select(dc, CreatePen(PS_DOT, 1, kRed));
           SetBkMode(dc, OPAQUE);
           SetBkColor(dc, kYellow);
         }},
        {"another background colour", [](HDC dc) { SetBkColor(dc, kCyan); }},
        {"a transparent background", [](HDC dc) { SetBkMode(dc, TRANSPARENT); }},
        {"a window origin", [](HDC dc) { SetWindowOrgEx(dc, -3, 2, nullptr); }},
        {"the origin back", [](HDC dc) { SetWindowOrgEx(dc, 0, 0, nullptr); }},
        {"a wide pen", [&](HDC dc) { select(dc, CreatePen(PS_SOLID, 3, kMagenta)); }},
        {"another bitmap",
         [&](HDC dc) {
           const HBITMAP other = CreateCompatibleBitmap(dc, 20, 12);
           select(dc, other);
           const RECT all{0, 0, 20, 12};
           FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
           select(dc, CreatePen(PS_SOLID, 0, kRed));
         }},
        {"the first bitmap back",
         [&](HDC dc) { SelectObject(dc, dc == kept.dc() ? keptBitmap : eachBitmap); }},
        {"another colour table",
         [&](HDC dc) {
           // The entry the pen's red took is blue now (8 bits; 24 bits have no table).
           const Section& section = dc == kept.dc() ? kept : each;
           const RGBQUAD blue{255, 0, 0, 0};
           for (int x = 0; x < 24; ++x)
             if (section.color(x, 2) == kRed) {
               SetDIBColorTable(dc, UINT(section.raw(x, 2)), 1, &blue);
               break;
             }
         }},
        {"a path recorded", [](HDC dc) { BeginPath(dc); }},
        {"the path stroked",
         [](HDC dc) {
           EndPath(dc);
           StrokeAndFillPath(dc);
         }},
    };
    SelectObject(kept, GetStockObject(NULL_BRUSH));
    SelectObject(each, GetStockObject(NULL_BRUSH));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      // Each step's pixels alone.
      kept.fill(kWhite);
      each.fill(kWhite);
      step.change(kept);
      step.change(each);
      ASSERT_TRUE(drawer.draw(points, count));
      ASSERT_TRUE(lumdex::gdi::moveAndDrawLines(each, points, count));
      // The style goes on from where the call left it.
      LineTo(kept, 1, 15);
      LineTo(each, 1, 15);
      POINT keptAt{};
      POINT eachAt{};
      MoveToEx(kept, 0, 0, &keptAt);
      MoveToEx(each, 0, 0, &eachAt);
      EXPECT_EQ(keptAt.x, eachAt.x);
      EXPECT_EQ(keptAt.y, eachAt.y);
      // Pixels inside every clip and outside the clipped ones.
      for (const POINT pixel : {POINT{11, 6}, POINT{20, 13}})
        EXPECT_EQ(drawer.plot(pixel.x, pixel.y, kBlue),
                  SetPixel(each, pixel.x, pixel.y, kBlue) != COLORREF(-1));
      int differing = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
          differing += kept.raw(x, y) != each.raw(x, y);
      EXPECT_EQ(differing, 0) << kept.savePng("line-drawer-kept") << " "
                              << each.savePng("line-drawer-each");
      EXPECT_EQ(selectedPixels(kept), selectedPixels(each));
    }
    SelectObject(kept, keptPen);
    SelectObject(each, eachPen);
    SelectObject(kept, keptBitmap);
    SelectObject(each, eachBitmap);
    for (HGDIOBJ object : made)
      DeleteObject(object);
  }
}

// A line drawer's device context, deleted, is drawn on no more; what it kept on a thread that
// has ended draws on another.
TEST(GdiPens, ALineDrawerFollowsItsDeviceContextAndThread) {
  const POINT points[] = {{1, 1}, {6, 1}, {6, 5}};
  Section section(8, 8, 24);
  lumdex::gdi::LineDrawer drawer;
  drawer.setDC(section);
  // A wide pen's outline fills rows through buffers of the thread.
  const Object<HPEN> wide(CreatePen(PS_SOLID, 3, kBlue));
  std::thread([&] {
    {
      Selection selection(section, wide);
      EXPECT_TRUE(drawer.draw(points, 3));
    }
    EXPECT_TRUE(drawer.draw(points, 3));
  }).join();
  EXPECT_EQ(section.color(7, 3), kBlue);
  EXPECT_EQ(section.color(6, 3), kBlack);
  section.fill(kWhite);
  {
    Selection selection(section, wide);
    EXPECT_TRUE(drawer.draw(points, 3));
  }
  EXPECT_EQ(section.color(6, 3), kBlue);
  EXPECT_FALSE(drawer.draw(points, 0));
  EXPECT_FALSE(drawer.draw(nullptr, 3));

  const HDC dc = CreateCompatibleDC(nullptr);
  drawer.setDC(dc);
  EXPECT_TRUE(drawer.draw(points, 3));
  DeleteDC(dc);
  EXPECT_FALSE(drawer.draw(points, 3));
  drawer.setDC(nullptr);
  EXPECT_FALSE(drawer.draw(points, 3));
}

// A line of one step or none moves the style on by its steps whatever the pen, as a dotted
// one does: the dotted line after it goes on at the same phase.
TEST(GdiPens, ShortLinesMoveTheStyleOnByTheirSteps) {
  const struct {
    const char* name;
    POINT to;
  } rows[] = {{"one step across", {3, 2}},
              {"one step down", {2, 3}},
              {"one step aslant", {3, 3}},
              {"no step", {2, 2}}};
  const Object<HPEN> solid(CreatePen(PS_SOLID, 0, kRed));
  const Object<HPEN> dotted(CreatePen(PS_DOT, 0, kRed));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Section plain(24, 8, 24);
    Section styled(24, 8, 24);
    for (Section* section : {&plain, &styled}) {
      MoveToEx(*section, 2, 2, nullptr);
      {
        Selection selection(*section, section == &plain ? HGDIOBJ(solid) : HGDIOBJ(dotted));
        LineTo(*section, row.to.x, row.to.y);
      }
      Selection selection(*section, dotted);
      LineTo(*section, 22, row.to.y);
    }
    int differing = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 24; ++x)
        differing += plain.color(x, y) != styled.color(x, y);
    EXPECT_EQ(differing, 0) << plain.savePng("short-line-plain") << " "
                            << styled.savePng("short-line-styled");
  }
}

TEST(GdiPens, ACosmeticLineTakesThePixelsOfGdisWalk) {
  // Step i of a line of `span` = max(|dx|, |dy|) steps lies at the start plus i * d / span
  // rounded half up on each axis, the end pixel left out; lines from far off the surface
  // reach it at the same pixels.
  struct Line {
    int x0, y0, x1, y1;
  };
  const Line lines[] = {{1, 1, 30, 12},
                        {30, 12, 1, 1},
                        {2, 29, 9, 3},
                        {9, 3, 2, 29},
                        {0, 15, 31, 16},
                        {31, 16, 0, 15},
                        {5, 5, 26, 26},
                        {26, 5, 5, 26},
                        {3, 20, 28, 17},
                        {-70001, -30000, 40, 17},
                        {40, 17, -70001, -30000},
                        {12, -99999, 20, 40},
                        {95001, 31, -5, 2},
                        // One step: the start pixel.
                        {4, 4, 5, 5},
                        {20, 9, 19, 10},
                        {0, 31, 1, 31},
                        {31, 0, 31, -1},
                        // Beyond 2^30 pixels, along an axis: pulled in, on the same line.
                        {-2000000000, 16, 40, 16},
                        {16, 2000000000, 16, -5}};
  for (const Line& line : lines) {
    SCOPED_TRACE(testing::Message()
                 << line.x0 << "," << line.y0 << " to " << line.x1 << "," << line.y1);
    Section drawn(32, 32, 24);
    Section expected(32, 32, 24);
    MoveToEx(drawn, line.x0, line.y0, nullptr);
    LineTo(drawn, line.x1, line.y1);
    // PolylineTo walks whole coordinates without the transform's doubles.
    Section polyline(32, 32, 24);
    const POINT end{line.x1, line.y1};
    MoveToEx(polyline, line.x0, line.y0, nullptr);
    PolylineTo(polyline, &end, 1);
    const std::int64_t dx = line.x1 - line.x0;
    const std::int64_t dy = line.y1 - line.y0;
    const std::int64_t span = std::max(std::abs(dx), std::abs(dy));
    auto offset = [span](std::int64_t i, std::int64_t delta) {
      const std::int64_t twice = 2 * i * delta + span;
      const std::int64_t quotient = twice / (2 * span);
      return twice % (2 * span) < 0 ? quotient - 1 : quotient;
    };
    for (std::int64_t i = 0; i < span; ++i) {
      const std::int64_t x = line.x0 + offset(i, dx);
      const std::int64_t y = line.y0 + offset(i, dy);
      if (x >= 0 && y >= 0 && x < 32 && y < 32)
        SetPixel(expected, int(x), int(y), kBlack);
    }
    int differing = 0;
    int painted = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        differing += drawn.color(x, y) != expected.color(x, y);
        differing += polyline.color(x, y) != expected.color(x, y);
        painted += drawn.color(x, y) == kBlack;
      }
    EXPECT_GT(painted, std::min<std::int64_t>(5, span - 1));
    EXPECT_EQ(differing, 0) << drawn.savePng("walk-drawn") << " "
                            << expected.savePng("walk-expected");
  }
}

TEST(GdiPens, AWideLineToItsOwnStartIsThePensEndCaps) {
  // Round: a dot as wide as the pen; square: a square; flat: nothing. Thin pens keep their one
  // pixel.
  struct Row {
    const char* name;
    HPEN pen;
    int painted;
    COLORREF corner;
  };
  const Row rows[] = {{"round", geometric(PS_SOLID | PS_ENDCAP_ROUND, 5, kRed), 21, kWhite},
                      {"CreatePen", CreatePen(PS_SOLID, 5, kRed), 21, kWhite},
                      {"square", geometric(PS_SOLID | PS_ENDCAP_SQUARE, 5, kRed), 25, kRed},
                      {"flat", geometric(PS_SOLID | PS_ENDCAP_FLAT, 5, kRed), 0, kWhite}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Section section(16, 16, 24);
    Object<HPEN> pen(row.pen);
    Selection selection(section, pen);
    line(section, 8, 8, 8, 8);
    int painted = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        painted += section.color(x, y) == kRed;
    EXPECT_EQ(painted, row.painted);
    EXPECT_EQ(section.color(10, 10), row.corner);
    EXPECT_EQ(section.color(11, 8), kWhite);
  }
}

TEST(GdiPens, WidePenOfCreatePenIsRoundAndSolid) {
  Section section(40, 24, 24);
  Object<HPEN> pen(CreatePen(PS_DOT, 5, kRed));
  Selection selection(section, pen);
  line(section, 10, 10, 30, 10);
  for (int y = 8; y <= 12; ++y)
    EXPECT_EQ(section.color(20, y), kRed) << y;
  EXPECT_EQ(section.color(20, 13), kWhite);
  EXPECT_EQ(section.color(21, 10), kRed) << "a wide dotted pen of CreatePen draws solid";
  // Round ends reach two pixels beyond the end points.
  EXPECT_EQ(section.color(8, 10), kRed);
  EXPECT_EQ(section.color(7, 10), kWhite);
  EXPECT_EQ(section.color(32, 10), kRed);
  EXPECT_EQ(section.color(33, 10), kWhite);
}

TEST(GdiPens, UserStyleEntriesArePixelsAndZeroDrawsADot) {
  Section section(48, 16, 24);
  const DWORD dashes[] = {6, 4};
  Object<HPEN> dashed(geometric(PS_USERSTYLE | PS_ENDCAP_FLAT, 3, kRed, 2, dashes));
  ASSERT_NE(static_cast<HPEN>(dashed), nullptr);
  {
    Selection selection(section, dashed);
    SetBkMode(section, TRANSPARENT);
    line(section, 0, 4, 40, 4);
  }
  EXPECT_EQ(section.color(0, 4), kRed);
  EXPECT_EQ(section.color(5, 4), kRed);
  EXPECT_EQ(section.color(6, 4), kWhite);
  EXPECT_EQ(section.color(9, 4), kWhite);
  EXPECT_EQ(section.color(10, 4), kRed);
  EXPECT_EQ(section.color(2, 3), kRed) << "three pixels wide";
  EXPECT_EQ(section.color(2, 6), kWhite);

  const DWORD dots[] = {0, 8};
  Object<HPEN> dotted(geometric(PS_USERSTYLE | PS_ENDCAP_ROUND, 4, kBlue, 2, dots));
  {
    Selection selection(section, dotted);
    line(section, 0, 12, 40, 12);
  }
  EXPECT_EQ(section.color(8, 12), kBlue);
  EXPECT_EQ(section.color(16, 12), kBlue);
  EXPECT_EQ(section.color(12, 12), kWhite);

  // Gaps take the background colour when opaque.
  Section opaque(48, 8, 24);
  Selection selection(opaque, dashed);
  SetBkMode(opaque, OPAQUE);
  SetBkColor(opaque, kBlue);
  line(opaque, 0, 4, 40, 4);
  EXPECT_EQ(opaque.color(2, 4), kRed);
  EXPECT_EQ(opaque.color(7, 4), kBlue);
}

TEST(GdiPens, WideJoinsAreMiteredBevelledOrRounded) {
  // A right angle with a pen 8 wide: the outer corner's square is filled by a miter only; a
  // pixel 3.6 pixels out lies inside the round join but beyond the bevel's chord.
  struct Row {
    const char* name;
    DWORD join;
    COLORREF corner;
    COLORREF nearCorner;
  };
  const Row rows[] = {{"miter", PS_JOIN_MITER, kRed, kRed},
                      {"bevel", PS_JOIN_BEVEL, kWhite, kWhite},
                      {"round", PS_JOIN_ROUND, kWhite, kRed}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Section section(48, 48, 24);
    Object<HPEN> pen(geometric(PS_SOLID | PS_ENDCAP_FLAT | row.join, 8, kRed));
    Selection selection(section, pen);
    const POINT corner[] = {{10, 30}, {30, 30}, {30, 10}};
    Polyline(section, corner, 3);
    EXPECT_EQ(section.color(20, 33), kRed) << "along the first leg";
    EXPECT_EQ(section.color(20, 35), kWhite);
    EXPECT_EQ(section.color(33, 20), kRed) << "along the second leg";
    EXPECT_EQ(section.color(27, 27), kRed) << "inside the bend";
    EXPECT_EQ(section.color(33, 33), row.corner);
    EXPECT_EQ(section.color(33, 32), row.nearCorner);
    EXPECT_EQ(section.color(30, 6), kWhite) << "flat end";
  }
}

TEST(GdiPens, ADashedLineFarBeyondTheSurfaceKeepsItsPhaseOnIt) {
  // The dashes off the surface are not made one by one; those on it stand where the pattern
  // from the far start puts them (2e9 is a whole number of 10-pixel periods).
  Section section(32, 8, 24);
  const DWORD dashes[] = {6, 4};
  Object<HPEN> pen(geometric(PS_USERSTYLE | PS_ENDCAP_FLAT, 3, kRed, 2, dashes));
  Selection selection(section, pen);
  SetBkMode(section, TRANSPARENT);
  line(section, -2000000000, 4, 2000000000, 4);
  for (int x = 0; x < 32; ++x)
    EXPECT_EQ(section.color(x, 4), x % 10 < 6 ? kRed : kWhite) << x;
  EXPECT_EQ(section.color(2, 6), kWhite);
}

TEST(GdiPens, APatternTooFineForItsVisibleStretchIsDrawnSolid) {
  // A pen 40001 wide reaches 200007 pixels past the surface (miter limit 10), so the visible
  // stretch holds more than 100000 periods of one pixel on, one off: it is drawn solid rather
  // than dash by dash. A narrow pen of the same pattern keeps its dashes.
  Section section(32, 8, 24);
  const DWORD dashes[] = {1, 1};
  Object<HPEN> wide(geometric(PS_USERSTYLE | PS_ENDCAP_FLAT, 40001, kRed, 2, dashes));
  {
    Selection selection(section, wide);
    SetBkMode(section, TRANSPARENT);
    line(section, -2000000000, 4, 2000000000, 4);
  }
  for (int x = 0; x < 32; ++x)
    EXPECT_EQ(section.color(x, 4), kRed) << x;
  EXPECT_EQ(section.color(7, 0), kRed);

  Section narrow(32, 8, 24);
  Object<HPEN> thin(geometric(PS_USERSTYLE | PS_ENDCAP_FLAT, 3, kRed, 2, dashes));
  Selection selection(narrow, thin);
  SetBkMode(narrow, TRANSPARENT);
  line(narrow, -2000000000, 4, 2000000000, 4);
  EXPECT_EQ(narrow.color(0, 4), kRed);
  EXPECT_EQ(narrow.color(1, 4), kWhite);
}

TEST(GdiPens, ExtCreatePenRefusesWhatGdiRefuses) {
  const LOGBRUSH brush{BS_SOLID, kRed, 0};
  const DWORD entries[] = {1, 2};
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 2, &brush, 0, nullptr), nullptr)
      << "a cosmetic pen is one pixel wide";
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 2, &brush, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 2, &brush, 2, entries), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 2, nullptr, 0, nullptr), nullptr);
  Object<HPEN> cosmetic(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &brush, 2, entries));
  EXPECT_NE(static_cast<HPEN>(cosmetic), nullptr);
  // A cosmetic user style: one pixel on, two off.
  Section section(12, 4, 24);
  Selection selection(section, cosmetic);
  SetBkMode(section, TRANSPARENT);
  line(section, 0, 1, 9, 1);
  EXPECT_EQ(section.color(0, 1), kRed);
  EXPECT_EQ(section.color(1, 1), kWhite);
  EXPECT_EQ(section.color(2, 1), kWhite);
  EXPECT_EQ(section.color(3, 1), kRed);
}

TEST(GdiPens, ShapesReachingFarOffTheSurfaceCrossIt) {
  Section section(16, 16, 24);
  line(section, -2000000000, 5, 2000000000, 5);
  EXPECT_EQ(section.color(3, 5), kBlack);
  EXPECT_EQ(section.color(3, 6), kWhite);
  Object<HPEN> wide(CreatePen(PS_SOLID, 3, kRed));
  {
    Selection selection(section, wide);
    line(section, 8, -2000000000, 8, 2000000000);
  }
  EXPECT_EQ(section.color(7, 12), kRed);
  EXPECT_EQ(section.color(10, 12), kWhite);
  Object<HBRUSH> blue(CreateSolidBrush(kBlue));
  Selection brush(section, blue);
  Selection pen(section, GetStockObject(NULL_PEN));
  const POINT huge[] = {{-2147483647, -2147483647}, {2147483647, -2147483647}, {0, 14}};
  Polygon(section, huge, 3);
  EXPECT_EQ(section.color(1, 0), kBlue);
  EXPECT_EQ(section.color(1, 15), kWhite);
}

// Each call's polygons alone are filled and outlined, whatever earlier calls drew: more loops,
// more points, the outline of a cosmetic pen and of a wide one.
TEST(GdiPens, EachPolygonCallDrawsItsOwnPolygonsOnly) {
  Object<HBRUSH> blue(CreateSolidBrush(kBlue));
  Object<HPEN> wide(CreatePen(PS_SOLID, 3, kRed));
  for (const bool widePen : {false, true}) {
    SCOPED_TRACE(widePen ? "wide pen" : "cosmetic pen");
    Section section(64, 32, 24);
    Selection brush(section, blue);
    Object<HPEN> thin(CreatePen(PS_SOLID, 0, kRed));
    Selection pen(section, widePen ? static_cast<HPEN>(wide) : static_cast<HPEN>(thin));
    // Two loops, then a ring of many points, then one small square.
    const POINT loops[] = {{2, 2},  {12, 2}, {12, 12}, {2, 12},
                           {20, 2}, {30, 2}, {30, 12}, {20, 12}};
    const INT counts[] = {4, 4};
    ASSERT_TRUE(PolyPolygon(section, loops, counts, 2));
    std::vector<POINT> ring;
    for (int i = 0; i < 6000; ++i)
      ring.push_back({40 + (i % 2), 20 + (i / 3000)});
    ASSERT_TRUE(Polygon(section, ring.data(), int(ring.size())));
    const RECT all{0, 0, 64, 32};
    Object<HBRUSH> white(CreateSolidBrush(kWhite));
    FillRect(section, &all, white);
    const POINT square[] = {{4, 20}, {10, 20}, {10, 26}, {4, 26}};
    ASSERT_TRUE(Polygon(section, square, 4));
    EXPECT_EQ(section.color(7, 23), kBlue);
    EXPECT_EQ(section.color(4, 20), kRed);
    for (const auto& [x, y] : {std::pair{7, 7}, {25, 7}, {2, 2}, {30, 12}, {40, 20}, {41, 21}})
      EXPECT_EQ(section.color(x, y), kWhite) << x << ", " << y;
  }
}

TEST(GdiBrushes, StockAndSystemBrushes) {
  HBRUSH window = GetSysColorBrush(COLOR_WINDOW);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
  EXPECT_TRUE(DeleteObject(window));
  Section section(6, 6, 24);
  section.fill(kRed);
  const RECT all{0, 0, 6, 6};
  FillRect(section, &all, window);
  EXPECT_EQ(section.color(3, 3), kWhite) << "still there after DeleteObject";

  // A hollow brush leaves the inside of a rectangle alone.
  section.fill(kRed);
  Selection selection(section, GetStockObject(NULL_BRUSH));
  Rectangle(section, 0, 0, 6, 6);
  EXPECT_EQ(section.color(0, 0), kBlack);
  EXPECT_EQ(section.color(3, 3), kRed);
}

TEST(GdiBrushes, BadBrushesAreRefused) {
  const LOGBRUSH badHatch{BS_HATCHED, kRed, 9};
  EXPECT_EQ(CreateBrushIndirect(&badHatch), nullptr);
  Object<HBITMAP> colour(CreateBitmap(8, 8, 1, 24, nullptr));
  const LOGBRUSH colourPattern{BS_PATTERN, 0,
                               reinterpret_cast<std::uintptr_t>(static_cast<HBITMAP>(colour))};
  EXPECT_EQ(CreateBrushIndirect(&colourPattern), nullptr) << "patterns are monochrome";
  const LOGBRUSH noBitmap{BS_PATTERN, 0, 0};
  EXPECT_EQ(CreateBrushIndirect(&noBitmap), nullptr);
  const LOGBRUSH unknown{77, 0, 0};
  EXPECT_EQ(CreateBrushIndirect(&unknown), nullptr);
}

TEST(GdiPaths, PathsFillWithTheBrushAndOnlyStrokeAndFillOutlinesWithThePen) {
  Section section(20, 20, 24);
  Object<HBRUSH> brush(CreateSolidBrush(kBlue));
  Selection selection(section, brush);
  EXPECT_FALSE(EndPath(section)) << "no path begun";
  EXPECT_FALSE(StrokeAndFillPath(section));
  ASSERT_TRUE(BeginPath(section));
  const POINT square[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  Polygon(section, square, 4);
  EXPECT_EQ(section.color(7, 7), kWhite) << "nothing is drawn while the path is recorded";
  ASSERT_TRUE(EndPath(section));
  ASSERT_TRUE(StrokeAndFillPath(section));
  EXPECT_EQ(section.color(7, 7), kBlue);
  EXPECT_EQ(section.color(2, 7), kBlack);
  EXPECT_EQ(section.color(12, 7), kBlack);
  EXPECT_EQ(section.color(13, 7), kWhite);
  EXPECT_FALSE(StrokeAndFillPath(section)) << "the path is used up";

  // FillPath: the brush alone, no outline.
  Section filled(20, 20, 24);
  Selection brushOfFilled(filled, brush);
  ASSERT_TRUE(BeginPath(filled));
  Polygon(filled, square, 4);
  ASSERT_TRUE(EndPath(filled));
  ASSERT_TRUE(FillPath(filled));
  EXPECT_EQ(filled.color(7, 7), kBlue);
  EXPECT_NE(filled.color(12, 7), kBlack);
  EXPECT_NE(filled.color(2, 7), kBlack);
  EXPECT_FALSE(FillPath(filled)) << "the path is used up";
}

TEST(GdiPaths, PolyDrawFollowsLinesAndCurves) {
  Section section(40, 40, 24);
  MoveToEx(section, 2, 30, nullptr);
  // A curve from (2, 30) bowing up to y = 9 at its middle, then a line back, closed.
  const POINT points[] = {{2, 2}, {36, 2}, {36, 30}, {20, 36}};
  const BYTE types[] = {PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_LINETO | PT_CLOSEFIGURE};
  ASSERT_TRUE(PolyDraw(section, points, types, 4));
  // The curve's middle: 0.125 p0 + 0.375 p1 + 0.375 p2 + 0.125 p3 = (19, 9).
  bool near = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      near = near || section.color(19 + dx, 9 + dy) == kBlack;
  EXPECT_TRUE(near);
  EXPECT_EQ(section.color(19, 20), kWhite) << "drawn, not filled";
  // The closing line from (20, 36) back to the figure's start (2, 30).
  EXPECT_EQ(section.color(11, 33), kBlack);
  POINT current{};
  MoveToEx(section, 0, 0, &current);
  EXPECT_EQ(current.x, 2);
  EXPECT_EQ(current.y, 30);
  const BYTE bad[] = {PT_BEZIERTO, PT_LINETO, PT_LINETO, PT_LINETO};
  EXPECT_FALSE(PolyDraw(section, points, bad, 4)) << "a curve needs three points";
}

TEST(GdiClip, PathAndRectangleClipIntersectAndRestoreDcBringsTheAreaBack) {
  Section section(20, 20, 24);
  const int level = SaveDC(section);
  BeginPath(section);
  const POINT triangle[] = {{0, 0}, {20, 0}, {0, 20}};
  Polygon(section, triangle, 3);
  EndPath(section);
  ASSERT_TRUE(SelectClipPath(section, RGN_AND));
  EXPECT_EQ(IntersectClipRect(section, 5, 0, 20, 20), COMPLEXREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(section, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 19) << "the triangle's first row ends before pixel 19";
  Object<HBRUSH> brush(CreateSolidBrush(kRed));
  const RECT all{0, 0, 20, 20};
  FillRect(section, &all, brush);
  EXPECT_EQ(section.color(6, 2), kRed);
  EXPECT_EQ(section.color(3, 2), kWhite) << "left of the rectangle";
  EXPECT_EQ(section.color(12, 12), kWhite) << "outside the triangle";
  EXPECT_EQ(section.color(9, 9), kRed);

  Object<HRGN> region(CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(GetClipRgn(section, region), 1);
  RECT regionBox{};
  EXPECT_EQ(GetRgnBox(region, &regionBox), SIMPLEREGION);
  EXPECT_EQ(regionBox.left, 5);

  ASSERT_TRUE(RestoreDC(section, level));
  EXPECT_EQ(GetClipRgn(section, region), 0) << "no clip region any more";
  FillRect(section, &all, brush);
  EXPECT_EQ(section.color(3, 2), kRed);
  EXPECT_EQ(section.color(19, 19), kRed);
}

TEST(GdiClip, ClipRectangleFollowsTheWindowOriginAndCanBeRemoved) {
  Section section(20, 20, 24);
  SetWindowOrgEx(section, 10, 10, nullptr);
  IntersectClipRect(section, 10, 10, 15, 15); // device (0, 0)-(5, 5)
  Object<HBRUSH> brush(CreateSolidBrush(kBlue));
  const RECT all{0, 0, 40, 40};
  FillRect(section, &all, brush);
  EXPECT_EQ(section.color(4, 4), kBlue);
  EXPECT_EQ(section.color(5, 5), kWhite);
  EXPECT_EQ(SelectClipRgn(section, nullptr), SIMPLEREGION);
  FillRect(section, &all, brush);
  EXPECT_EQ(section.color(15, 15), kBlue);
  // A rectangle clip region replaces the clip.
  Object<HRGN> region(CreateRectRgn(1, 1, 3, 3));
  section.fill(kWhite);
  SetWindowOrgEx(section, 0, 0, nullptr);
  EXPECT_EQ(SelectClipRgn(section, region), SIMPLEREGION);
  FillRect(section, &all, brush);
  EXPECT_EQ(section.color(2, 2), kBlue);
  EXPECT_EQ(section.color(3, 3), kWhite);
  EXPECT_EQ(IntersectClipRect(section, 5, 5, 6, 6), NULLREGION);
}

TEST(GdiClip, CosmeticLinesKeepToEachClipRegionInTurn) {
  // One device context through clips of every kind, changed between the lines: each line's
  // pixels are its unclipped walk's where a fill under the same clip paints.
  struct Clip {
    const char* name;
    void (*apply)(HDC);
  };
  const Clip clips[] = {
      {"none", [](HDC dc) { SelectClipRgn(dc, nullptr); }},
      {"rectangle", [](HDC dc) { IntersectClipRect(dc, 8, 8, 24, 24); }},
      {"another rectangle",
       [](HDC dc) {
         SelectClipRgn(dc, nullptr);
         IntersectClipRect(dc, 0, 3, 12, 32);
       }},
      {"saved and restored",
       [](HDC dc) {
         const int level = SaveDC(dc);
         IntersectClipRect(dc, 20, 20, 22, 22);
         RestoreDC(dc, level);
       }},
      {"triangle",
       [](HDC dc) {
         SelectClipRgn(dc, nullptr);
         const POINT corners[] = {{2, 2}, {30, 6}, {10, 30}};
         BeginPath(dc);
         Polygon(dc, corners, 3);
         EndPath(dc);
         SelectClipPath(dc, RGN_COPY);
       }},
      {"rectangle beyond the surface",
       [](HDC dc) {
         SelectClipRgn(dc, nullptr);
         IntersectClipRect(dc, -10, 16, 50, 70);
       }},
      {"empty", [](HDC dc) { IntersectClipRect(dc, 40, 40, 50, 50); }},
  };
  struct Line {
    int x0, y0, x1, y1;
  };
  const Line lines[] = {{16, 16, 31, 0},
                        {16, 16, 0, 31},
                        {16, 16, 40, 20},
                        {-9, 12, 16, 16},
                        {10, 10, 12, 11},
                        {21, 21, 20, 23},
                        {3, 28, 29, 27},
                        {9, 9, 23, 9},
                        {15, 2, 15, 30},
                        {1, 1, 2, 2},
                        // One step each: the start pixel alone, inside, on the clip's edges,
                        // beyond them, off the surface.
                        {12, 12, 13, 13},
                        {8, 8, 7, 8},
                        {7, 7, 8, 8},
                        {23, 23, 24, 24},
                        {24, 24, 23, 23},
                        {11, 20, 12, 19},
                        {-1, 5, 0, 6},
                        {31, 30, 32, 31},
                        {5, 30, 4, 31}};
  Section drawn(32, 32, 24);
  Section mask(32, 32, 24);
  Object<HBRUSH> black(CreateSolidBrush(kBlack));
  const RECT all{0, 0, 32, 32};
  for (const Clip& clip : clips) {
    SCOPED_TRACE(clip.name);
    Section free(32, 32, 24);
    drawn.fill(kWhite);
    mask.fill(kWhite);
    clip.apply(drawn);
    clip.apply(mask);
    FillRect(mask, &all, black);
    for (HDC dc : {drawn.dc(), free.dc()}) {
      for (const Line& l : lines)
        line(dc, l.x0, l.y0, l.x1, l.y1);
      const POINT run[] = {{4, 12}, {5, 12}, {27, 14}, {27, 15}};
      MoveToEx(dc, 4, 11, nullptr);
      PolylineTo(dc, run, 4);
    }
    int differing = 0;
    int painted = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const COLORREF expected = mask.color(x, y) == kBlack ? free.color(x, y) : kWhite;
        differing += drawn.color(x, y) != expected;
        painted += expected == kBlack;
      }
    EXPECT_EQ(differing, 0) << drawn.savePng("clipped-lines") << " "
                            << mask.savePng("clipped-lines-mask");
    if (clip.name != std::string("empty"))
      EXPECT_GT(painted, 8);
  }
}

TEST(GdiClip, RectangleRegionsCombineAndAreSelectedAsCopies) {
  HRGN first = CreateRectRgn(0, 0, 10, 10);
  const RECT secondBox{5, 5, 20, 20};
  HRGN second = CreateRectRgnIndirect(&secondBox);
  HRGN far = CreateRectRgn(30, 30, 20, 20); // corners in either order
  HRGN result = CreateRectRgn(0, 0, 0, 0);
  const struct {
    HRGN first, second;
    int mode, kind;
    RECT box;
  } rows[] = {
      {first, second, RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},
      {first, far, RGN_AND, NULLREGION, {0, 0, 0, 0}},
      {second, nullptr, RGN_COPY, SIMPLEREGION, {5, 5, 20, 20}},
      {far, nullptr, RGN_COPY, SIMPLEREGION, {20, 20, 30, 30}},
      {first, second, 2, ERROR, {20, 20, 30, 30}}, // no union of rectangles: left as it was
      {first, nullptr, RGN_AND, ERROR, {20, 20, 30, 30}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode * 10 + row.kind);
    EXPECT_EQ(CombineRgn(result, row.first, row.second, row.mode), row.kind);
    RECT box{};
    GetRgnBox(result, &box);
    EXPECT_EQ(box.left, row.box.left);
    EXPECT_EQ(box.top, row.box.top);
    EXPECT_EQ(box.right, row.box.right);
    EXPECT_EQ(box.bottom, row.box.bottom);
  }
  EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);

  // The device context keeps its own copy: the caller deletes its region at once.
  Section section(20, 20, 24);
  ASSERT_EQ(CombineRgn(result, first, second, RGN_AND), SIMPLEREGION);
  EXPECT_EQ(SelectClipRgn(section, result), SIMPLEREGION);
  EXPECT_TRUE(DeleteObject(result));
  EXPECT_FALSE(DeleteObject(result));
  Object<HBRUSH> brush(CreateSolidBrush(kBlue));
  const RECT all{0, 0, 20, 20};
  FillRect(section, &all, brush);
  EXPECT_EQ(section.color(5, 5), kBlue);
  EXPECT_EQ(section.color(9, 9), kBlue);
  EXPECT_EQ(section.color(10, 10), kWhite);
  EXPECT_EQ(section.color(4, 4), kWhite);
  EXPECT_EQ(GetClipRgn(section, far), 1);
  RECT box{};
  EXPECT_EQ(GetRgnBox(far, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  for (HRGN region : {first, second, far})
    EXPECT_TRUE(DeleteObject(region));
}

} // namespace
} // namespace gditest
