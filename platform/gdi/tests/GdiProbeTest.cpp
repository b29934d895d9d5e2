// The pixel rules callers rely on, one row each: a set-up drawn on a white DIB section of each
// depth the rule applies to, and pixels that must then hold given colours. A failing row names
// itself and writes its picture into the test output folder.

#include "platform/gdi/WinGdi.h"

#include "platform/gdi/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gditest {
namespace {

// One pixel to read back. The colour is given in full RGB and reduced to what the depth can hold
// only when it is compared.
struct Probe {
  int x;
  int y;
  COLORREF expected;
};

// The name, with the depth appended, labels the trace and the saved picture, so it has to be
// unique in the table. The set-up runs once per depth, each time on a new 16 x 16 section, so
// probes must stay within 0 to 15.
struct ProbeRow {
  const char* name;
  std::vector<int> depths;
  std::function<void(HDC)> setup;
  std::vector<Probe> probes;
};

const std::vector<int> kAllDepths{32, 24, 16, 8};
// For rows that combine or invert channels: an 8-bit pixel is a palette index, and bit operations
// on indices do not give the combined colour.
const std::vector<int> kTrueColour{32, 24, 16};

void fillRect(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  const RECT rect{left, top, right, bottom};
  Object<HBRUSH> brush(CreateSolidBrush(color));
  FillRect(dc, &rect, brush);
}

// A 24-bit section holding the colours of `row`, one pixel each, for blits.
void blitFrom(HDC dc, const std::vector<COLORREF>& row, int x, int y, int width, DWORD rop) {
  // The source stays at 24 bits whatever the target's depth, so the blit itself has to convert the
  // colours.
  Section source(static_cast<int>(row.size()), 1, 24);
  for (std::size_t i = 0; i < row.size(); ++i)
    SetPixel(source, static_cast<int>(i), 0, row[i]);
  // The width decides what is tested: above the number of colours it enlarges, below it shrinks,
  // and a negative one mirrors.
  StretchBlt(dc, x, y, width, 1, source, 0, 0, static_cast<int>(row.size()), 1, rop);
}

void fill(HDC dc, RECT rect, HBRUSH brush) {
  FillRect(dc, &rect, brush);
}

HBRUSH hatched(int style, COLORREF color) {
  // The last field of LOGBRUSH depends on the style: an HS_ value here, a bitmap handle for
  // BS_PATTERN.
  const LOGBRUSH brush{BS_HATCHED, color, static_cast<std::uintptr_t>(style)};
  return CreateBrushIndirect(&brush);
}

// Runs the drawing calls while the pen is selected; the callback takes no arguments and so must
// capture the device context itself.
void strokeWith(HDC dc, HPEN pen, const std::function<void()>& draw) {
  Selection selection(dc, pen);
  draw();
  DeleteObject(pen);
}

std::vector<ProbeRow> rows() {
  return {
      {"LineToLeavesOutItsEndPixelAndContinuesFromIt",
       kAllDepths,
       [](HDC dc) {
         // The first line paints x 1 to 4. The second starts at the current position (5, 1), which
         // fills the corner, and stops before (5, 4).
         MoveToEx(dc, 1, 1, nullptr);
         LineTo(dc, 5, 1);
         LineTo(dc, 5, 4);
       },
       {{1, 1, kBlack},
        {4, 1, kBlack},
        {5, 1, kBlack},
        {5, 3, kBlack},
        {5, 4, kWhite},
        {0, 1, kWhite},
        {6, 1, kWhite}}},
      {"ExtraLineToPaintsTheLastPixel",
       kAllDepths,
       [](HDC dc) {
         MoveToEx(dc, 2, 2, nullptr);
         LineTo(dc, 6, 2);
         // Paints only (6, 2), the end pixel the first line left out.
         LineTo(dc, 7, 2);
       },
       {{2, 2, kBlack}, {6, 2, kBlack}, {7, 2, kWhite}}},
      {"RectangleOutlinesTheOuterRingAndFillsInside",
       kAllDepths,
       [](HDC dc) {
         Object<HBRUSH> brush(CreateSolidBrush(kRed));
         Selection selection(dc, brush);
         // Right and bottom are exclusive: the black ring lies on rows and columns 0 and 3, the
         // red inside on 1 and 2.
         Rectangle(dc, 0, 0, 4, 4);
       },
       {{0, 0, kBlack},
        {3, 0, kBlack},
        {0, 3, kBlack},
        {3, 3, kBlack},
        {1, 0, kBlack},
        {1, 1, kRed},
        {2, 2, kRed},
        {4, 0, kWhite},
        {0, 4, kWhite},
        {4, 4, kWhite}}},
      {"RectangleNormalisesSwappedCorners",
       kAllDepths,
       [](HDC dc) {
         Object<HBRUSH> brush(CreateSolidBrush(kRed));
         Selection selection(dc, brush);
         Rectangle(dc, 0, 4, 4, 0);
       },
       {{0, 0, kBlack}, {3, 3, kBlack}, {2, 1, kRed}, {4, 2, kWhite}, {2, 4, kWhite}}},
      {"FillRectLeavesOutRightAndBottomEdges",
       kAllDepths,
       [](HDC dc) { fillRect(dc, 1, 1, 4, 3, kBlue); },
       {{1, 1, kBlue}, {3, 2, kBlue}, {4, 1, kWhite}, {1, 3, kWhite}, {0, 0, kWhite}}},
      {"PatBltPatCopyPaintsTheBrush",
       kAllDepths,
       [](HDC dc) {
         Object<HBRUSH> brush(CreateSolidBrush(kGreen));
         Selection selection(dc, brush);
         // PatBlt takes a width and a height where FillRect takes edges: x 2 to 4, y 2 to 3.
         PatBlt(dc, 2, 2, 3, 2, PATCOPY);
       },
       {{2, 2, kGreen}, {4, 3, kGreen}, {5, 2, kWhite}, {2, 4, kWhite}}},
      {"DstInvertInvertsEachChannel",
       kTrueColour,
       [](HDC dc) {
         fillRect(dc, 0, 0, 4, 4, kYellow);
         // Yellow 0xFF, 0xFF, 0 inverts to 0, 0, 0xFF, which is blue. InvertRect below must agree
         // with DSTINVERT.
         PatBlt(dc, 0, 0, 2, 2, DSTINVERT);
         const RECT rect{2, 2, 4, 4};
         InvertRect(dc, &rect);
       },
       {{0, 0, kBlue}, {1, 1, kBlue}, {3, 3, kBlue}, {2, 0, kYellow}, {4, 4, kWhite}}},
      {"DstInvertTwiceRestoresThePixels",
       kAllDepths,
       [](HDC dc) {
         fillRect(dc, 0, 0, 6, 6, kRed);
         SetPixel(dc, 1, 1, kCyan);
         for (int pass = 0; pass < 2; ++pass) {
           // The strips share no pixel, and the PatBlt lies inside them, so each touched pixel is
           // inverted exactly twice. That gives back the stored value on a palette target too,
           // hence all depths.
           const RECT frame[] = {{0, 0, 6, 1}, {0, 5, 6, 6}, {0, 1, 1, 5}, {5, 1, 6, 5}};
           for (const RECT& strip : frame)
             InvertRect(dc, &strip);
           PatBlt(dc, 1, 1, 2, 2, DSTINVERT);
         }
       },
       {{0, 0, kRed}, {5, 5, kRed}, {0, 3, kRed}, {1, 1, kCyan}, {2, 2, kRed}}},
      {"PolygonCoversPixelsWhoseCentresLieInside",
       kAllDepths,
       [](HDC dc) {
         Object<HBRUSH> brush(CreateSolidBrush(kBlack));
         // Without the null pen the outline would cover the very edge pixels that are probed.
         Selection pen(dc, GetStockObject(NULL_PEN));
         Selection selection(dc, brush);
         const POINT square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
         Polygon(dc, square, 4);
         // A hypotenuse through pixel centres: on the right it is out, on the left in.
         const POINT right[] = {{6, 0}, {12, 0}, {6, 6}};
         // The hypotenuse is x + y = 12. Pixel (8, 3) has its centre at 8.5 + 3.5 = 12, on the
         // edge, and stays white; (8, 2) sums to 11 and is filled.
         Polygon(dc, right, 3);
         const POINT left[] = {{6, 8}, {12, 8}, {12, 14}};
         // Here the hypotenuse is y - x = 2. Pixel (8, 10) has its centre on it, 10.5 - 8.5 = 2,
         // and is filled; (7, 10) gives 3 and is out.
         Polygon(dc, left, 3);
       },
       {{0, 0, kBlack},
        {3, 3, kBlack},
        {4, 0, kWhite},
        {0, 4, kWhite},
        {8, 2, kBlack},
        {8, 3, kWhite},
        {10, 0, kBlack},
        {11, 0, kWhite},
        {8, 10, kBlack},
        {7, 10, kWhite},
        {11, 13, kBlack}}},
      {"PolygonIsOutlinedByThePen",
       kAllDepths,
       [](HDC dc) {
         Object<HBRUSH> brush(CreateSolidBrush(kRed));
         Selection selection(dc, brush);
         const POINT square[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
         // The pen runs through the vertices themselves, so column 6 and row 6 are black, unlike
         // Rectangle, which stops one pixel short.
         Polygon(dc, square, 4);
       },
       {{1, 1, kBlack},
        {6, 1, kBlack},
        {6, 6, kBlack},
        {3, 1, kBlack},
        {1, 4, kBlack},
        {3, 3, kRed},
        {5, 5, kRed},
        {7, 3, kWhite}}},
      {"PolyPolygonAlternateLeavesTheHole",
       kAllDepths,
       [](HDC dc) {
         Object<HBRUSH> brush(CreateSolidBrush(kBlack));
         Selection pen(dc, GetStockObject(NULL_PEN));
         Selection selection(dc, brush);
         const POINT points[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {6, 2}, {2, 6}};
         // The first four points are the square, the last three the triangle inside it.
         const INT counts[] = {4, 3};
         // From (3, 3) a ray crosses two edges, an even number, so the pixel counts as outside.
         SetPolyFillMode(dc, ALTERNATE);
         PolyPolygon(dc, points, counts, 2);
       },
       {{1, 1, kBlack}, {3, 3, kWhite}, {7, 7, kBlack}}},
      {"PolyPolygonWindingFillsTheHoleOfTheSameOrientation",
       kAllDepths,
       [](HDC dc) {
         Object<HBRUSH> brush(CreateSolidBrush(kBlack));
         Selection pen(dc, GetStockObject(NULL_PEN));
         Selection selection(dc, brush);
         const POINT points[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {6, 2}, {2, 6}};
         const INT counts[] = {4, 3};
         // Both figures turn the same way, so the winding number at (3, 3) is 2; not being zero,
         // it is filled.
         SetPolyFillMode(dc, WINDING);
         PolyPolygon(dc, points, counts, 2);
       },
       {{1, 1, kBlack}, {3, 3, kBlack}, {7, 7, kBlack}}},
      {"DottedPenDrawsThreeOnThreeOff",
       kAllDepths,
       [](HDC dc) {
         SetBkMode(dc, TRANSPARENT);
         strokeWith(dc, CreatePen(PS_DOT, 1, kBlack), [dc] {
           MoveToEx(dc, 0, 1, nullptr);
           // Pixels 0 to 12 are drawn: on at 0 to 2, 6 to 8 and 12, off at 3 to 5 and 9 to 11.
           LineTo(dc, 13, 1);
         });
       },
       {{0, 1, kBlack},
        {2, 1, kBlack},
        {3, 1, kWhite},
        {5, 1, kWhite},
        {6, 1, kBlack},
        {8, 1, kBlack},
        {9, 1, kWhite},
        {12, 1, kBlack}}},
      {"DottedPenGapsTakeTheBackgroundWhenOpaque",
       kAllDepths,
       [](HDC dc) {
         SetBkMode(dc, OPAQUE);
         SetBkColor(dc, kRed);
         strokeWith(dc, CreatePen(PS_DOT, 1, kBlack), [dc] {
           MoveToEx(dc, 0, 1, nullptr);
           // The line ends in a gap, pixels 9 to 11, and its end pixel 12 gets no background
           // colour either.
           LineTo(dc, 12, 1);
         });
       },
       {{0, 1, kBlack}, {3, 1, kRed}, {5, 1, kRed}, {6, 1, kBlack}, {12, 1, kWhite}}},
      {"DotPhaseContinuesAcrossVerticesAndRestartsAtMoveTo",
       kAllDepths,
       [](HDC dc) {
         SetBkMode(dc, TRANSPARENT);
         strokeWith(dc, CreatePen(PS_DOT, 1, kBlack), [dc] {
           const POINT bend[] = {{0, 3}, {4, 3}, {4, 8}};
           // The corner (4, 3) is step 4 of the dot pattern, in the gap of steps 3 to 5. Step 6,
           // at (4, 5), is on again; a restart at the corner would have made (4, 3) black.
           Polyline(dc, bend, 3);
           MoveToEx(dc, 0, 10, nullptr);
           LineTo(dc, 2, 10);
           // The phase carries over from the previous LineTo: x = 2 is the third dot, x = 3 the
           // first gap.
           LineTo(dc, 4, 10);
           // Had the phase run on, (6, 10) would be step 4 and stay white.
           MoveToEx(dc, 6, 10, nullptr);
           LineTo(dc, 9, 10);
         });
       },
       {{2, 3, kBlack},
        {3, 3, kWhite},
        {4, 3, kWhite},
        {4, 4, kWhite},
        {4, 5, kBlack},
        {4, 7, kBlack},
        {2, 10, kBlack},
        {3, 10, kWhite},
        {6, 10, kBlack},
        {8, 10, kBlack}}},
      {"NullPenDrawsNothing",
       kAllDepths,
       [](HDC dc) {
         Selection selection(dc, GetStockObject(NULL_PEN));
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 8, 8);
         const POINT line[] = {{0, 4}, {8, 4}};
         Polyline(dc, line, 2);
       },
       {{0, 0, kWhite}, {3, 3, kWhite}, {2, 4, kWhite}}},
      {"PatternBrushPaintsZeroBitsInTextAndOnesInBackgroundColour",
       kAllDepths,
       [](HDC dc) {
         // Each WORD is one row, its low byte holding the eight pixels: 0xF0 sets the left four,
         // 0x0F the right four.
         const WORD rows[8] = {0x00F0, 0x00F0, 0x00F0, 0x00F0, 0x000F, 0x000F, 0x000F, 0x000F};
         Object<HBITMAP> bitmap(CreateBitmap(8, 8, 1, 1, rows));
         const LOGBRUSH pattern{BS_PATTERN, 0,
                                reinterpret_cast<std::uintptr_t>(static_cast<HBITMAP>(bitmap))};
         Object<HBRUSH> brush(CreateBrushIndirect(&pattern));
         SetTextColor(dc, kRed);
         SetBkColor(dc, kBlue);
         // Has no effect on a pattern brush: one bits are still painted in the background colour.
         SetBkMode(dc, TRANSPARENT);
         // The pattern starts at the device origin, not at the rectangle: pixel (3, 3) takes bit 3
         // of row 3, a one, and is blue; (4, 3) takes a zero and is red.
         fill(dc, RECT{3, 3, 16, 16}, brush);
       },
       {{3, 3, kBlue},
        {4, 3, kRed},
        {8, 3, kBlue},
        {11, 3, kBlue},
        {12, 3, kRed},
        {4, 4, kBlue},
        {3, 4, kRed},
        {2, 3, kWhite}}},
      {"PatternBrushKeepsItsBitmapAfterTheBitmapIsDeleted",
       kAllDepths,
       [](HDC dc) {
         const WORD rows[8] = {0x00AA, 0x0055, 0x00AA, 0x0055, 0x00AA, 0x0055, 0x00AA, 0x0055};
         HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
         const LOGBRUSH pattern{BS_PATTERN, 0, reinterpret_cast<std::uintptr_t>(bitmap)};
         Object<HBRUSH> brush(CreateBrushIndirect(&pattern));
         // Deleted before the first fill, so the brush can only paint from a copy of its own.
         DeleteObject(bitmap);
         SetTextColor(dc, kBlack);
         fill(dc, RECT{0, 0, 8, 8}, brush);
       },
       {{0, 0, kWhite}, {1, 0, kBlack}, {0, 1, kBlack}, {1, 1, kWhite}}},
      {"HatchesAreAlignedToTheDeviceOriginAndTransparentGapsStay",
       kAllDepths,
       [](HDC dc) {
         Object<HBRUSH> horizontal(hatched(HS_HORIZONTAL, kRed));
         Object<HBRUSH> vertical(hatched(HS_VERTICAL, kBlue));
         SetBkMode(dc, TRANSPARENT);
         SetBkColor(dc, kGreen);
         // The rectangle starts at row 3, yet the line falls on row 8, a multiple of 8 from the
         // device origin. The vertical hatch likewise falls on column 8, not on 7.
         fill(dc, RECT{3, 3, 8, 12}, horizontal);
         fill(dc, RECT{7, 12, 16, 16}, vertical);
       },
       {{3, 8, kRed},
        {7, 8, kRed},
        {3, 4, kWhite},
        {3, 9, kWhite},
        {8, 13, kBlue},
        {8, 15, kBlue},
        {9, 13, kWhite},
        {7, 13, kWhite},
        {8, 8, kWhite}}},
      {"HatchGapsTakeTheBackgroundWhenOpaque",
       kAllDepths,
       [](HDC dc) {
         Object<HBRUSH> vertical(hatched(HS_VERTICAL, kBlue));
         SetBkMode(dc, OPAQUE);
         SetBkColor(dc, kGreen);
         // Only column 8 of 4 to 11 carries the hatch; the rest turns green.
         fill(dc, RECT{4, 0, 12, 4}, vertical);
       },
       {{8, 0, kBlue}, {8, 3, kBlue}, {9, 1, kGreen}, {4, 2, kGreen}, {12, 2, kWhite}}},
      {"SrcAndCombinesEachChannel",
       kTrueColour,
       [](HDC dc) {
         fillRect(dc, 0, 0, 4, 1, kYellow);
         // Yellow AND cyan leaves green, white keeps yellow, black clears, and magenta leaves red.
         blitFrom(dc, {kCyan, kWhite, kBlack, kMagenta}, 0, 0, 4, SRCAND);
       },
       {{0, 0, kGreen}, {1, 0, kYellow}, {2, 0, kBlack}, {3, 0, kRed}}},
      {"SrcPaintCombinesEachChannel",
       kTrueColour,
       [](HDC dc) {
         fillRect(dc, 0, 0, 4, 1, kRed);
         // Red OR blue gives magenta, black keeps red, green gives yellow, and white covers all.
         blitFrom(dc, {kBlue, kBlack, kGreen, kWhite}, 0, 0, 4, SRCPAINT);
       },
       {{0, 0, kMagenta}, {1, 0, kRed}, {2, 0, kYellow}, {3, 0, kWhite}}},
      {"SrcInvertCombinesEachChannel",
       kTrueColour,
       [](HDC dc) {
         fillRect(dc, 0, 0, 4, 1, kYellow);
         // Yellow XOR cyan gives magenta, equal colours cancel to black, black keeps yellow, and
         // white inverts it to blue.
         blitFrom(dc, {kCyan, kYellow, kBlack, kWhite}, 0, 0, 4, SRCINVERT);
       },
       {{0, 0, kMagenta}, {1, 0, kBlack}, {2, 0, kYellow}, {3, 0, kBlue}}},
      {"StretchBltRepeatsPixelsWhenEnlarging",
       kAllDepths,
       [](HDC dc) {
         // Two pixels over six: each is repeated three times.
         blitFrom(dc, {kBlack, kRed}, 0, 0, 6, SRCCOPY);
       },
       {{0, 0, kBlack}, {2, 0, kBlack}, {3, 0, kRed}, {5, 0, kRed}, {6, 0, kWhite}}},
      {"StretchBltCombinesPixelsWithAndWhenShrinking",
       kAllDepths,
       [](HDC dc) {
         // No stretch mode is set, so the default applies, which ANDs the pixels that fall
         // together. The pairs are white and black, two whites, and red and white: black, white,
         // red.
         blitFrom(dc, {kWhite, kBlack, kWhite, kWhite, kRed, kWhite}, 0, 0, 3, SRCCOPY);
       },
       {{0, 0, kBlack}, {1, 0, kWhite}, {2, 0, kRed}}},
      {"NegativeExtentMirrors",
       kAllDepths,
       [](HDC dc) {
         // From x = 3 the picture runs leftwards over 2, 1, 0, so the first colour lands on 2 and
         // column 3 itself stays untouched.
         blitFrom(dc, {kRed, kGreen, kBlue}, 3, 0, -3, SRCCOPY);
       },
       {{0, 0, kBlue}, {1, 0, kGreen}, {2, 0, kRed}, {3, 0, kWhite}}},
  };
}

TEST(GdiProbes, PixelRulesHoldOnEveryDepth) {
  for (const ProbeRow& row : rows()) {
    for (int depth : row.depths) {
      const std::string name = std::string(row.name) + "-" + std::to_string(depth);
      SCOPED_TRACE(name);
      // A new section for each depth keeps the modes and colours one set-up leaves behind away
      // from the next.
      Section section(16, 16, depth);
      row.setup(section);
      bool failed = false;
      for (const Probe& probe : row.probes) {
        const COLORREF found = section.color(probe.x, probe.y);
        // Reduced to the section's depth first, so one table serves all depths.
        const COLORREF expected = gditest::stored(probe.expected, depth);
        if (found != expected) {
          failed = true;
          // ADD_FAILURE does not end the test, so one run reports all wrong pixels of all rows.
          ADD_FAILURE() << "pixel (" << probe.x << ", " << probe.y << ") is 0x" << std::hex << found
                        << ", expected 0x" << expected << std::dec;
        }
        // GDI drawing leaves the unused byte of a 32-bit pixel at zero; a value there would count
        // as alpha for code that reads it.
        if (depth == 32 && section.alpha(probe.x, probe.y) != 0) {
          failed = true;
          ADD_FAILURE() << "pixel (" << probe.x << ", " << probe.y << ") has a fourth byte";
        }
      }
      // After the probe loop, so that a row with several wrong pixels saves its picture once.
      if (failed)
        ADD_FAILURE() << "picture: " << section.savePng(name);
    }
  }
}

} // namespace
} // namespace gditest
