// The GDI geometry on a memory device context: colours and fading, pen and brush fields, lines,
// points, wireframes, polygons, shell faces with holes, wide lines, the highlight overlay, clips
// and glyph paths, checked by the pixels they paint.

#include "display/devices/base/GsDIBSection.h"
#include "display/devices/gdi/ExGiGDIGeometry.h"
#include "graphics/vectorise/OdGiSelfGdiDrawable.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "platform/gdi/WinGdi.h"
#include "platform/win32/WinHandleTable.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdDToStr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A 64 x 64 white 32-bit image with the geometry attached; palette entry 0 (the background) blue.
class GdiGeometry : public ::testing::Test {
protected:
  GdiGeometry() {
    m_image.create(64, 64, 32);
    const RECT all{0, 0, 64, 64};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(m_image.memoryDC(), &all, white);
    DeleteObject(white);
    m_palette = {kBlue, kRed, RGB(0, 255, 0)};
    m_geometry.setPalette(m_palette.data(), static_cast<OdUInt16>(m_palette.size()));
    m_originalPen = GetCurrentObject(m_image.memoryDC(), OBJ_PEN);
    m_originalBrush = GetCurrentObject(m_image.memoryDC(), OBJ_BRUSH);
    m_geometry.attachDC(m_image.memoryDC());
    m_geometry.setColor(kRed);
  }
  ~GdiGeometry() override { m_geometry.detachDC(); }

  // The colour of a pixel (rows of the section are bottom-up).
  COLORREF pixel(int x, int y) const {
    const OdUInt8* p = m_image.bits() + (63 - y) * m_image.scanLineSize() + x * 4;
    return RGB(p[2], p[1], p[0]);
  }
  int count(COLORREF color) const {
    int found = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        found += pixel(x, y) == color ? 1 : 0;
    return found;
  }
  void line(const std::vector<OdGePoint3d>& points) {
    m_geometry.selectPenAndBrush(false);
    m_geometry.polylineOut(static_cast<OdInt32>(points.size()), points.data());
  }

  GsDIBSection m_image;
  ExGiGDIGeometry m_geometry;
  std::vector<OdUInt32> m_palette;
  HGDIOBJ m_originalPen = nullptr;
  HGDIOBJ m_originalBrush = nullptr;
};

TEST_F(GdiGeometry, FadingBlendsTowardTheFadeColour) {
  m_geometry.setFading(true, 0, kWhite);
  m_geometry.setColor(kBlue);
  EXPECT_EQ(m_geometry.color(), kWhite);
  m_geometry.setFading(true, 255, kWhite);
  m_geometry.setColor(RGB(0, 0, 0));
  EXPECT_EQ(m_geometry.color(), RGB(1, 1, 1));
  // A negative product shifts arithmetically: 0 - ((0 - 255) x 128 >> 8) = 128.
  m_geometry.setFading(true, 128, RGB(0, 0, 0));
  m_geometry.setColor(RGB(255, 0, 0));
  EXPECT_EQ(m_geometry.color(), RGB(128, 0, 0));
  m_geometry.setFading(false, 0, 0);
  m_geometry.setColor(kRed);
  EXPECT_EQ(m_geometry.color(), kRed);
}

TEST_F(GdiGeometry, EntityColoursComeFromThePaletteOrTheirBytes) {
  OdCmPackedColor color;
  color.setColorIndex(2);
  m_geometry.setEntityColor(color);
  EXPECT_EQ(m_geometry.color(), RGB(0, 255, 0));
  color.setColorIndex(200); // beyond the palette
  m_geometry.setEntityColor(color);
  EXPECT_EQ(m_geometry.color(), RGB(0, 255, 0));
  color.setRGB(10, 20, 30);
  m_geometry.setEntityColor(color);
  EXPECT_EQ(m_geometry.color(), RGB(10, 20, 30));
}

TEST_F(GdiGeometry, SettersChangeThePenBitsAndInvalidateOnlyOnChange) {
  m_geometry.selectPenAndBrush(false);
  EXPECT_TRUE(m_geometry.penValid());
  m_geometry.setLinetype(0);
  m_geometry.setLineweight(1);
  m_geometry.setColor(kRed);
  EXPECT_TRUE(m_geometry.penValid());

  struct Row {
    OdUInt32 linetype;
    OdUInt32 endStyle;
    OdUInt32 joinStyle;
    OdUInt32 style;
  };
  const Row rows[] = {{5, 2, 2, 0x10007}, {32, 2, 2, PS_DOT},  {0, 2, 2, 0x10000},
                      {0, 0, 2, 0x10200}, {0, 1, 1, 0x11100},  {0, 2, 0, 0x12000},
                      {0, 9, 9, 0x10000}, {12, 0, 0, 0x12207}, {32, 0, 0, 0x2202}};
  for (const Row& row : rows) {
    m_geometry.setLinetype(row.linetype);
    m_geometry.setLineEndStyle(row.endStyle);
    m_geometry.setLineJoinStyle(row.joinStyle);
    EXPECT_EQ(m_geometry.penStyle(), row.style)
        << row.linetype << " " << row.endStyle << " " << row.joinStyle;
  }
  EXPECT_FALSE(m_geometry.penValid());

  // In TrueType fill mode hatches become solid; no fill and the highlight pattern stay.
  m_geometry.setTtfFillMode(true);
  m_geometry.setFillStyle(66);
  EXPECT_EQ(m_geometry.fillStyle(), 64u);
  m_geometry.setFillStyle(74);
  EXPECT_EQ(m_geometry.fillStyle(), 74u);
  m_geometry.setTtfFillMode(false);
}

TEST_F(GdiGeometry, TheStateSerialMovesWithEveryChangeOfWhatTheSettersSetAndOnlyThen) {
  m_geometry.selectPenAndBrush(false);
  const OdUInt32 palette[] = {kBlue, kRed};
  const struct {
    const char* name;
    std::function<void(ExGiGDIGeometry&)> change;
    bool sameAgainChanges;
  } rows[] = {
      {"colour", [](ExGiGDIGeometry& g) { g.setColor(kBlue); }, false},
      {"lineweight", [](ExGiGDIGeometry& g) { g.setLineweight(3); }, false},
      {"linetype", [](ExGiGDIGeometry& g) { g.setLinetype(5); }, false},
      {"end style", [](ExGiGDIGeometry& g) { g.setLineEndStyle(0); }, false},
      {"join style", [](ExGiGDIGeometry& g) { g.setLineJoinStyle(1); }, false},
      {"fill style", [](ExGiGDIGeometry& g) { g.setFillStyle(ExGiGDIGeometry::kFillNone); }, false},
      {"background mode", [](ExGiGDIGeometry& g) { g.setBkMode(OPAQUE); }, false},
      {"fading", [](ExGiGDIGeometry& g) { g.setFading(true, 128, kWhite); }, false},
      {"fade factor", [](ExGiGDIGeometry& g) { g.setFading(true, 64, kWhite); }, false},
      {"TrueType fill", [](ExGiGDIGeometry& g) { g.setTtfFillMode(true); }, false},
      {"pen and brush selected", [](ExGiGDIGeometry& g) { g.selectPenAndBrush(false); }, false},
      {"palette", [&palette](ExGiGDIGeometry& g) { g.setPalette(palette, 2); }, true},
      {"clip popped",
       [](ExGiGDIGeometry& g) {
         g.pushClipRect({0, 0}, {32, 32});
         g.popClip();
       },
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const OdUInt64 before = m_geometry.stateSerial();
    row.change(m_geometry);
    EXPECT_NE(m_geometry.stateSerial(), before);
    const OdUInt64 changed = m_geometry.stateSerial();
    row.change(m_geometry);
    EXPECT_EQ(m_geometry.stateSerial() != changed, row.sameAgainChanges);
  }
  m_geometry.setTtfFillMode(false);
}

TEST_F(GdiGeometry, EachGeometrysStateSerialsAreItsOwn) {
  // Geometries made one after another (each freed before the next, as a device makes its
  // geometry anew), in their first state and after the same change: no serial comes twice.
  std::set<OdUInt64> seen{m_geometry.stateSerial()};
  for (int i = 0; i < 4; ++i) {
    ExGiGDIGeometry geometry;
    EXPECT_TRUE(seen.insert(geometry.stateSerial()).second);
    geometry.setTtfFillMode(true);
    EXPECT_TRUE(seen.insert(geometry.stateSerial()).second);
  }
}

TEST_F(GdiGeometry, CosmeticLinesPaintTheirLastPixelUnlessStyled) {
  line({{10, 10, 0}, {20, 10, 0}});
  EXPECT_EQ(pixel(10, 10), kRed);
  EXPECT_EQ(pixel(20, 10), kRed);
  EXPECT_EQ(pixel(21, 10), kWhite);

  // A user-styled pen gets no extra step to (last x + 1): its round end reaches half a pixel.
  m_geometry.setLinetype(1); // dash 16, gap 9
  line({{10, 20, 0}, {20, 20, 0}});
  EXPECT_EQ(pixel(19, 20), kRed);
  EXPECT_EQ(pixel(21, 20), kWhite);

  m_geometry.setLinetype(0);
  m_geometry.setLineweight(3);
  m_geometry.setLineEndStyle(0); // flat ends
  line({{10, 30, 0}, {20, 30, 0}});
  EXPECT_EQ(pixel(19, 30), kRed);
  EXPECT_EQ(pixel(20, 30), kWhite);
}

// A thin solid polyline is its points rounded as the runtime rounds (halves away from zero,
// saturated, NaN as 0) and drawn as its LineTo calls and the end pixel's, whatever points round
// to the pixel before.
TEST_F(GdiGeometry, ThinPolylinesAreTheirRoundedPointsLineToCalls) {
  const double nan = std::nan("");
  const struct {
    const char* name;
    std::vector<OdGePoint3d> points;
  } rows[] = {
      {"halves", {{10.5, 10.5, 0}, {20.5, 10.499999999999998, 0}, {-0.5, 30.5, 0}}},
      {"below halves", {{3.4999999999999996, 40.49999999999999, 0}, {12.5, 45.5, 0}}},
      {"negative halves", {{-3.5, 5.5, 0}, {12.4999, -2.5, 0}, {-0.49, 20, 0}}},
      {"points on the pixel before",
       {{30.2, 30.2, 0}, {30.4, 30.1, 0}, {29.6, 29.6, 0}, {31.49, 30.49, 0}, {31.4, 30.4, 0}}},
      {"one pixel", {{40.1, 40.1, 0}, {40.2, 39.9, 0}}},
      {"beyond the 32-bit range", {{1e12, 5, 0}, {5, 5, 0}, {-1e12, 50, 0}, {50, -1e12, 0}}},
      {"not a number", {{nan, 20, 0}, {40, 40, 0}, {50, nan, 0}}},
      {"at the last column", {{3e9, 12, 0}, {3e9, 12.2, 0}}},
  };
  GsDIBSection reference;
  reference.create(64, 64, 32);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const RECT all{0, 0, 64, 64};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(m_image.memoryDC(), &all, white);
    FillRect(reference.memoryDC(), &all, white);
    DeleteObject(white);
    line(row.points);
    const HDC dc = reference.memoryDC();
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ previous = SelectObject(dc, pen);
    std::vector<POINT> rounded;
    for (const OdGePoint3d& point : row.points)
      rounded.push_back({odrxRoundToIntSaturated(point.x), odrxRoundToIntSaturated(point.y)});
    MoveToEx(dc, rounded[0].x, rounded[0].y, nullptr);
    for (const POINT& point : rounded)
      LineTo(dc, point.x, point.y);
    const POINT& last = rounded.back();
    LineTo(dc, last.x == INT32_MAX ? last.x : last.x + 1, last.y);
    SelectObject(dc, previous);
    DeleteObject(pen);
    int differing = 0;
    int painted = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const OdUInt8* p = reference.bits() + (63 - y) * reference.scanLineSize() + x * 4;
        differing += pixel(x, y) != RGB(p[2], p[1], p[0]);
        painted += pixel(x, y) == kRed;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(painted > 0, std::string(row.name) != "at the last column") << painted;
  }
}

TEST_F(GdiGeometry, PointsArePixelsOrRoundDots) {
  const OdGePoint3d point{30, 30, 0};
  line({point});
  EXPECT_EQ(count(kRed), 1);
  EXPECT_EQ(pixel(30, 30), kRed);

  // With point lineweight the point is a step of the wide pen to itself: a round dot as wide as
  // the pen (its centre and the four pixels 2 away along the axes, not the corners 2 away).
  m_geometry.setLineweight(5);
  line({{10, 10, 0}});
  for (const auto& [x, y] : {std::pair{10, 10}, {12, 10}, {8, 10}, {10, 12}, {10, 8}})
    EXPECT_EQ(pixel(x, y), kRed) << x << ", " << y;
  for (const auto& [x, y] : {std::pair{12, 12}, {8, 8}, {13, 10}, {10, 13}})
    EXPECT_EQ(pixel(x, y), kWhite) << x << ", " << y;

  m_geometry.setPointLineweight(false);
  line({{50, 50, 0}});
  EXPECT_EQ(pixel(50, 50), kRed);
  EXPECT_EQ(pixel(51, 50), kWhite);
}

TEST_F(GdiGeometry, ExtrusionsAboveHalfAPixelDrawWireframes) {
  const OdGePoint3d points[] = {{10, 10, 0}, {30, 10, 0}};
  const OdGeVector3d flat{0.5, 0, 0};
  m_geometry.selectPenAndBrush(false);
  m_geometry.polylineProc(2, points, nullptr, &flat, -1);
  EXPECT_EQ(pixel(20, 10), kRed);
  EXPECT_EQ(count(kRed), 21);

  const OdGeVector3d up{0, 10, 0};
  m_geometry.polylineProc(2, points, nullptr, &up, -1);
  EXPECT_EQ(pixel(10, 15), kRed); // first point to its extrusion
  EXPECT_EQ(pixel(30, 15), kRed); // last point to its extrusion
  EXPECT_EQ(pixel(20, 20), kRed); // the extruded copy
  EXPECT_EQ(pixel(20, 15), kWhite);
}

TEST_F(GdiGeometry, TinyCirclesPaintThePixelsOfTheirSampledOutline) {
  // Each circle is drawn as the geometry draws it (left half) and, 32 pixels to the right, through
  // the sampled outline alone: the pixels agree. Centres within a pixel, on and near the halves
  // between pixels, off the surface and radii up to a pixel.
  struct Row {
    double x, y, radius;
    int pixels; // painted on the left
  };
  const Row rows[] = {{10.2, 2.3, 0.1, 1},       {12.0, 5.0, 0.49, 1}, {14.49, 8.0, 0.02, 2},
                      {16.5, 11.5, 0.3, 4},      {18.0, 14.0, 0.5, 3}, {20.3, 17.0, 0.2, 2},
                      {22.7, 20.7, 0.9, 0},      {-0.3, 23.0, 0.1, 1}, {5.0, -0.45, 0.1, 1},
                      {8.0, 26.4999, 0.0001, 2}, {3.1, 29.1, 0.35, 1}};
  const OdGeVector3d normal = OdGeVector3d::kZAxis;
  m_geometry.selectPenAndBrush(false);
  for (const Row& row : rows) {
    m_geometry.circleProc(OdGePoint3d(row.x, row.y, 0), row.radius, normal, nullptr);
    m_geometry.OdGiGeometrySimplifier::circleProc(OdGePoint3d(row.x + 32, row.y, 0), row.radius,
                                                  normal, nullptr);
  }
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(pixel(x, y), pixel(x + 32, y)) << x << ", " << y;
  for (const Row& row : rows) {
    if (row.pixels == 0)
      continue;
    int painted = 0;
    const int top = static_cast<int>(std::floor(row.y));
    for (int y = std::max(0, top - 1); y <= top + 2; ++y)
      for (int x = 0; x < 32; ++x)
        painted += pixel(x, y) == kRed && std::abs(x - row.x) < 2 ? 1 : 0;
    EXPECT_EQ(painted, row.pixels) << row.x << ", " << row.y;
  }
}

TEST_F(GdiGeometry, PolygonsFillByTheFillStyle) {
  const OdGePoint3d square[] = {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}};
  m_geometry.setFillStyle(73); // outline only
  m_geometry.selectPenAndBrush(false);
  m_geometry.polygonOut(4, square);
  EXPECT_EQ(pixel(10, 20), kRed);
  EXPECT_EQ(pixel(20, 20), kWhite);

  m_geometry.setFillStyle(64);
  m_geometry.selectPenAndBrush(false);
  m_geometry.polygonOut(4, square);
  EXPECT_EQ(pixel(20, 20), kRed);
  EXPECT_EQ(pixel(31, 20), kWhite);

  // The highlight pattern leaves every other pixel of its rows unpainted.
  const OdGePoint3d other[] = {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}};
  m_geometry.setFillStyle(74);
  m_geometry.selectPenAndBrush(false);
  m_geometry.polygonOut(4, other);
  // Its 0 bits in the colour, its 1 bits in the background colour (palette entry 0).
  int colour = 0;
  int background = 0;
  for (int x = 44; x < 52; ++x) {
    colour += pixel(x, 50) == kRed ? 1 : 0;
    background += pixel(x, 50) == kBlue ? 1 : 0;
  }
  EXPECT_EQ(colour + background, 8);
  EXPECT_GT(colour, 0);
  EXPECT_GT(background, 0);
}

TEST_F(GdiGeometry, ShellFacesFillAroundTheirHoles) {
  const OdGePoint3d vertices[] = {{10, 10, 0}, {50, 10, 0}, {50, 50, 0}, {10, 50, 0},
                                  {20, 20, 0}, {40, 20, 0}, {30, 40, 0}};
  const OdInt32 face[] = {4, 0, 1, 2, 3, -3, 4, 5, 6};
  m_geometry.setVertexData(7, vertices);
  m_geometry.selectPenAndBrush(false);
  m_geometry.shellFaceOut(9, face, nullptr);
  EXPECT_EQ(pixel(15, 30), kRed);
  EXPECT_EQ(pixel(30, 25), kWhite); // inside the hole
  EXPECT_EQ(pixel(55, 30), kWhite);

  // A face naming a vertex outside the shell is skipped.
  const OdInt32 bad[] = {3, 0, 1, 7};
  m_geometry.setColor(kBlue);
  m_geometry.selectPenAndBrush(false);
  m_geometry.shellFaceOut(4, bad, nullptr);
  const OdInt32 runsOver[] = {5, 0, 1, 2};
  m_geometry.shellFaceOut(4, runsOver, nullptr);
  EXPECT_EQ(count(kBlue), 0);
}

TEST_F(GdiGeometry, WideLinesWithDiamondEndsGoThroughTheLineweightGenerator) {
  m_geometry.setLineweight(8);
  m_geometry.setExtendedLineStyles(3, 0);
  line({{16, 32, 0}, {48, 32, 0}});
  EXPECT_EQ(pixel(32, 29), kRed);
  EXPECT_EQ(pixel(50, 32), kRed);   // the diamond's tip beyond the end
  EXPECT_EQ(pixel(50, 29), kWhite); // but not a square end
  EXPECT_EQ(pixel(13, 32), kRed);

  // Square ends through the cached wide pen.
  m_geometry.setExtendedLineStyles(1, 0);
  line({{16, 50, 0}, {48, 50, 0}});
  EXPECT_EQ(pixel(51, 47), kRed);
}

TEST_F(GdiGeometry, HighlightedWideLinesShowBackgroundDots) {
  // The simple pen of the highlight is a wide solid line; the overlay dots its centre.
  m_geometry.setLineweight(5);
  m_geometry.setLinetype(ExGiGDIGeometry::kHighlightLinetype);
  m_geometry.selectPenAndBrush(true);
  const OdGePoint3d points[] = {{8, 32, 0}, {56, 32, 0}};
  m_geometry.polylineOut(2, points);
  EXPECT_EQ(pixel(30, 30), kRed);
  int background = 0;
  int lineColour = 0;
  for (int x = 10; x < 54; ++x) {
    background += pixel(x, 32) == kBlue ? 1 : 0;
    lineColour += pixel(x, 32) == kRed ? 1 : 0;
  }
  EXPECT_GT(background, 5);
  EXPECT_GT(lineColour, 5);
}

TEST_F(GdiGeometry, ClipsNestAndPopRestoresPenAndBrush) {
  m_geometry.popClip(); // nothing on an empty stack
  const OdGePoint3d all[] = {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}};
  m_geometry.pushClipRect({10, 10}, {20, 20});
  const RECT rectangles[] = {{15, 15, 40, 40}};
  m_geometry.pushClipRectangles(rectangles, 1);
  EXPECT_EQ(m_geometry.clipDepth(), 2u);
  m_geometry.selectPenAndBrush(false);
  m_geometry.polygonOut(4, all);
  EXPECT_EQ(pixel(17, 17), kRed);
  EXPECT_EQ(pixel(12, 12), kWhite);
  EXPECT_EQ(pixel(30, 30), kWhite);
  m_geometry.popClip();
  EXPECT_FALSE(m_geometry.penValid());
  EXPECT_FALSE(m_geometry.brushValid());
  m_geometry.popClip();
  EXPECT_EQ(m_geometry.clipDepth(), 0u);
  m_geometry.setColor(kBlue);
  m_geometry.selectPenAndBrush(false);
  m_geometry.polygonOut(4, all);
  EXPECT_EQ(pixel(60, 60), kBlue);
}

TEST_F(GdiGeometry, GlyphPathsAreFilled) {
  const OdGePoint3d outline[] = {{10, 10, 0}, {40, 10, 0}, {40, 40, 0}, {10, 40, 0}};
  const OdUInt8 types[] = {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
  m_geometry.selectPenAndBrush(false);
  m_geometry.ttfPolyDrawProc(4, outline, 0, nullptr, types, nullptr);
  EXPECT_EQ(pixel(25, 25), kRed);
  EXPECT_EQ(pixel(45, 25), kWhite);
}

TEST_F(GdiGeometry, DetachPutsTheOwnPenAndBrushBack) {
  m_geometry.setFillStyle(65);
  m_geometry.setLineweight(4);
  m_geometry.selectPenAndBrush(false);
  line({{1, 1, 0}, {5, 5, 0}});
  m_geometry.detachDC();
  EXPECT_EQ(m_geometry.dc(), nullptr);
  EXPECT_EQ(GetCurrentObject(m_image.memoryDC(), OBJ_PEN), m_originalPen);
  EXPECT_EQ(GetCurrentObject(m_image.memoryDC(), OBJ_BRUSH), m_originalBrush);
  m_geometry.attachDC(m_image.memoryDC());
}

// Pens and brushes are kept while attached: each row's traits come back in the second pass, and
// what is reused must still be the pen and brush of those traits.
TEST_F(GdiGeometry, KeptPensAndBrushesMatchTheTraitsThatComeBack) {
  constexpr COLORREF kGreen = RGB(0, 255, 0);
  struct Row {
    COLORREF color;
    OdUInt32 width;
    OdUInt32 linetype;
    OdUInt32 fillStyle; // 64 solid, 66 cross hatch, 73 none (hatched rows have thin pens)
    bool simplePen;
  };
  const Row rows[] = {{kRed, 1, 0, 64, false},  {kBlue, 3, 0, 64, false}, {kRed, 3, 0, 73, false},
                      {kBlue, 1, 0, 66, false}, {kRed, 1, 1, 66, false},  {kGreen, 1, 0, 64, true}};
  const RECT all{0, 0, 64, 64};
  HBRUSH white = CreateSolidBrush(kWhite);
  size_t pensAfterFirstPass = 0;
  for (int pass = 0; pass < 2; ++pass) {
    FillRect(m_image.memoryDC(), &all, white);
    int y = 4;
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", row at y " << y);
      m_geometry.setColor(row.color);
      m_geometry.setLineweight(row.width);
      m_geometry.setLinetype(row.linetype);
      m_geometry.setFillStyle(row.fillStyle);
      m_geometry.selectPenAndBrush(row.simplePen);
      const OdGePoint3d points[] = {{2, static_cast<double>(y), 0},
                                    {30, static_cast<double>(y), 0}};
      m_geometry.polylineOut(2, points);
      EXPECT_EQ(pixel(4, y), row.color);
      EXPECT_EQ(pixel(4, y + 1), row.width >= 3 ? row.color : kWhite);

      const double top = y - 2;
      const double bottom = y + 2;
      const OdGePoint3d square[] = {{36, top, 0}, {60, top, 0}, {60, bottom, 0}, {36, bottom, 0}};
      m_geometry.polygonOut(4, square);
      int painted = 0;
      int unpainted = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int x = 40; x < 56; ++x) {
          painted += pixel(x, y + dy) == row.color ? 1 : 0;
          unpainted += pixel(x, y + dy) == kWhite ? 1 : 0;
        }
      }
      if (row.fillStyle == 64) {
        EXPECT_EQ(pixel(48, y), row.color);
      } else if (row.fillStyle == 66) {
        EXPECT_GT(painted, 0);
        EXPECT_GT(unpainted, 0);
        EXPECT_EQ(painted + unpainted, 48);
      } else {
        EXPECT_EQ(pixel(48, y), kWhite);
      }
      y += 8;
    }
    EXPECT_LE(m_geometry.cachedPenCount(), ExGiGDIGeometry::kCachedObjects);
    if (pass == 0)
      pensAfterFirstPass = m_geometry.cachedPenCount();
    else
      EXPECT_EQ(m_geometry.cachedPenCount(), pensAfterFirstPass); // all reused
  }

  // In TrueType fill mode glyphs of wide pens are outlined with a thin pen of the pen colour,
  // also when the wide pen is a kept one.
  FillRect(m_image.memoryDC(), &all, white);
  DeleteObject(white);
  m_geometry.setLinetype(0);
  m_geometry.setFillStyle(64);
  m_geometry.setTtfFillMode(true);
  m_geometry.setLineweight(3);
  const OdUInt8 types[] = {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
  const COLORREF glyphColours[] = {kRed, kBlue, kRed};
  for (int glyph = 0; glyph < 3; ++glyph) {
    const double left = 4 + glyph * 20;
    const OdGePoint3d outline[] = {
        {left, 10, 0}, {left + 14, 10, 0}, {left + 14, 30, 0}, {left, 30, 0}};
    m_geometry.setColor(glyphColours[glyph]);
    m_geometry.selectPenAndBrush(false);
    m_geometry.ttfPolyDrawProc(4, outline, 0, nullptr, types, nullptr);
    int other = 0;
    for (int x = static_cast<int>(left); x <= static_cast<int>(left) + 14; ++x)
      for (int y = 10; y <= 30; ++y)
        other += pixel(x, y) == glyphColours[glyph] ? 0 : 1;
    EXPECT_EQ(other, 0) << "glyph " << glyph;
  }
}

// Past the cap a new pen or brush replaces a kept one, never the selected one; detaching deletes
// every pen and brush that was selected (none is left alive).
TEST_F(GdiGeometry, KeptPensAndBrushesAreCappedAndAllDeletedOnDetach) {
  HDC dc = m_image.memoryDC();
  m_geometry.detachDC();
  const std::uint64_t pensBefore = lumdex::handleRemovals(lumdex::HandleKind::Pen);
  const std::uint64_t brushesBefore = lumdex::handleRemovals(lumdex::HandleKind::Brush);
  m_geometry.attachDC(dc);
  std::set<HGDIOBJ> pens{GetCurrentObject(dc, OBJ_PEN)};
  std::set<HGDIOBJ> brushes{GetCurrentObject(dc, OBJ_BRUSH)};
  // 15 new colours fill the cache behind the attach pen (red); red again selects the oldest kept
  // pen, which the next new colour must not replace; then earlier colours come back.
  std::vector<COLORREF> colours;
  for (int shade = 1; shade <= 15; ++shade)
    colours.push_back(RGB(shade * 8, 100, 200));
  colours.push_back(kRed);
  for (int shade = 16; shade <= 30; ++shade)
    colours.push_back(RGB(shade * 8, 100, 200));
  for (int shade = 1; shade <= 8; ++shade)
    colours.push_back(RGB(shade * 8, 100, 200));
  for (int step = 0; step < static_cast<int>(colours.size()); ++step) {
    const COLORREF colour = colours[static_cast<size_t>(step)];
    m_geometry.setColor(colour);
    m_geometry.setFillStyle(step % 8 == 5 ? 65 : 64); // now and then a pattern brush
    m_geometry.selectPenAndBrush(false);
    const double y = step + 4;
    line({{2, y, 0}, {60, y, 0}});
    EXPECT_EQ(pixel(30, static_cast<int>(y)), colour) << step;
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
    EXPECT_GT(GetObjectW(pen, 0, nullptr), 0) << step;
    EXPECT_GT(GetObjectW(brush, 0, nullptr), 0) << step;
    pens.insert(pen);
    brushes.insert(brush);
    EXPECT_LE(m_geometry.cachedPenCount(), ExGiGDIGeometry::kCachedObjects);
    EXPECT_LE(m_geometry.cachedBrushCount(), ExGiGDIGeometry::kCachedObjects);
  }
  EXPECT_GT(pens.size(), ExGiGDIGeometry::kCachedObjects);
  m_geometry.detachDC();
  EXPECT_EQ(m_geometry.cachedPenCount(), 0u);
  EXPECT_EQ(m_geometry.cachedBrushCount(), 0u);
  // Besides the selected ones, the null and thin pens and the hollow brush made on attach.
  EXPECT_EQ(lumdex::handleRemovals(lumdex::HandleKind::Pen) - pensBefore, pens.size() + 2);
  EXPECT_EQ(lumdex::handleRemovals(lumdex::HandleKind::Brush) - brushesBefore, brushes.size() + 1);
  m_geometry.attachDC(dc);
}

// An owner-drawn object that paints its whole device context green and keeps its rectangle.
class GreenOwnerDrawn : public OdGiSelfGdiDrawable {
public:
  void draw(OdRxObject* /*object*/, HDC__* dc, const OdGsDeviceRect& rect) const override {
    ++calls;
    lastRect = rect;
    const RECT all{0, 0, 64, 64};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);
    DeleteObject(green);
  }
  mutable int calls = 0;
  mutable OdGsDeviceRect lastRect;
};

TEST_F(GdiGeometry, OwnerDrawnObjectsDrawClippedToTheirBox) {
  OdStaticRxObject<GreenOwnerDrawn> drawable;
  m_geometry.drawOwnerDrawDc({10, 20, 0}, {20, 0, 0}, {0, 10, 0}, &drawable, true);
  ASSERT_EQ(drawable.calls, 1);
  EXPECT_EQ(drawable.lastRect, (OdGsDeviceRect{10, 20, 30, 30}));
  EXPECT_EQ(pixel(15, 25), RGB(0, 255, 0));
  EXPECT_EQ(pixel(5, 25), kWhite);
  EXPECT_EQ(pixel(15, 35), kWhite);
  EXPECT_EQ(m_geometry.clipDepth(), 0u);

  // Turned against the device axes: drawn only when not asked to be aligned.
  m_geometry.drawOwnerDrawDc({40, 40, 0}, {5, 5, 0}, {-5, 5, 0}, &drawable, true);
  EXPECT_EQ(drawable.calls, 1);
  m_geometry.drawOwnerDrawDc({40, 40, 0}, {5, 5, 0}, {-5, 5, 0}, &drawable, false);
  EXPECT_EQ(drawable.calls, 2);
  EXPECT_EQ(drawable.lastRect, (OdGsDeviceRect{35, 40, 45, 50}));

  // A box beyond the 32-bit range draws nothing.
  m_geometry.drawOwnerDrawDc({0, 0, 0}, {1e12, 0, 0}, {0, 10, 0}, &drawable, true);
  EXPECT_EQ(drawable.calls, 2);
}

} // namespace
