/*
 * Checks glyph outlines by reading the returned byte records back into polygons and measuring
 * those. outline asks for the size, fetches the records and hands them to parse, whose polygons
 * signedArea and topOf then judge for direction and height. Most tests select a font named Arial
 * into a device context and expect Liberation Sans behind it, at large sizes where rounding
 * matters little. The cubic test skips the device context and feeds a hand-made FreeType outline
 * straight to outlineRecords. The last test covers the step from characters to glyph indices.
 */
#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"
#include "platform/fonts/internal/OutlineRecords.h"

#include "platform/fonts/tests/FontTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace fonttest;

struct Point {
  double x, y;
};

// The points leave out where the curve begins: that is the last point of the curve before it, or
// the polygon's start.
struct Curve {
  WORD type;
  std::vector<Point> points;
};

// The contour is closed; a straight last side back to start need not appear among the curves.
struct Polygon {
  DWORD type;
  Point start;
  std::vector<Curve> curves;
};

Point pointOf(const POINTFX& point) {
  return {fixedValue(point.x), fixedValue(point.y)};
}

// Reads the records back; fails the test when they do not add up.
std::vector<Polygon> parse(const std::vector<unsigned char>& buffer) {
  std::vector<Polygon> polygons;
  std::size_t at = 0;
  // `at` stands on a polygon header at the top of each round, and cb leads from there to the next
  // header.
  while (at < buffer.size()) {
    TTPOLYGONHEADER header;
    if (buffer.size() - at < sizeof header) {
      ADD_FAILURE() << "truncated header";
      break;
    }
    // Copied out, because the bytes need not be aligned for the structure.
    std::memcpy(&header, buffer.data() + at, sizeof header);
    // cb counts the header and its curves. Asking for at least a header's size makes each round
    // advance, so the loop ends; comparing with the bytes left avoids a sum that could overflow.
    if (header.cb < sizeof header || header.cb > buffer.size() - at) {
      ADD_FAILURE() << "bad polygon size";
      break;
    }
    Polygon polygon{header.dwType, pointOf(header.pfxStart), {}};
    std::size_t curveAt = at + sizeof header;
    while (curveAt < at + header.cb) {
      // A curve record is two WORDs, type and point count, followed by 8 bytes for each point: 3
      // points take 4 + 24 = 28 bytes.
      WORD fields[2];
      std::memcpy(fields, buffer.data() + curveAt, sizeof fields);
      Curve curve{fields[0], {}};
      for (WORD i = 0; i < fields[1]; ++i) {
        POINTFX point;
        std::memcpy(&point, buffer.data() + curveAt + 4 + 8 * i, sizeof point);
        curve.points.push_back(pointOf(point));
      }
      curveAt += 4 + 8 * std::size_t(fields[1]);
      polygon.curves.push_back(curve);
    }
    // The curve records must fill cb to the byte, or the next header would be read from the wrong
    // place.
    EXPECT_EQ(curveAt, at + header.cb);
    polygons.push_back(polygon);
    at += header.cb;
  }
  return polygons;
}

// Twice the signed area of the polygon through its points (control points included).
double signedArea(const Polygon& polygon) {
  // Sums the cross products of neighbouring points. The square (0,0), (1,0), (1,1), (0,1) gives 0
  // + 1 + 1 + 0 = 2: twice its area, and positive because it runs counter-clockwise with y
  // upwards.
  std::vector<Point> points{polygon.start};
  for (const Curve& curve : polygon.curves)
    points.insert(points.end(), curve.points.begin(), curve.points.end());
  double area = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    // The modulo joins the last point to the first and so supplies the implied closing side.
    const Point& b = points[(i + 1) % points.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

double topOf(const std::vector<Polygon>& polygons) {
  // Lies below any coordinate used here, and is what an empty list returns. Control points count
  // too, so the result is the curve's own top only where no control point rises above it.
  double top = -1e9;
  for (const Polygon& polygon : polygons) {
    top = std::max(top, polygon.start.y);
    for (const Curve& curve : polygon.curves)
      for (const Point& point : curve.points)
        top = std::max(top, point.y);
  }
  return top;
}

std::vector<unsigned char> outline(HDC dc, UINT character, UINT format, GLYPHMETRICS& metrics,
                                   const MAT2& matrix = identity()) {
  // A null buffer asks for the size. An error and a glyph without outline both come back as an
  // empty vector, so callers that need an outline must check for that.
  const DWORD size = GetGlyphOutlineW(dc, character, format, &metrics, 0, nullptr, &matrix);
  if (size == GDI_ERROR || size == 0)
    return {};
  std::vector<unsigned char> buffer(size);
  // The second call must report the size that the first one promised.
  EXPECT_EQ(GetGlyphOutlineW(dc, character, format, &metrics, size, buffer.data(), &matrix), size);
  return buffer;
}

TEST(GlyphOutline, ContoursOfOAndEight) {
  REQUIRE_FONT(liberationSans());
  const Font font(logFont(u"Arial", 1000));
  Dc dc;
  dc.select(font);
  struct Row {
    char16_t character;
    std::size_t polygons;
  };
  // O and A have one hole and 8 has two, each hole being a polygon beside the outer contour; l has
  // none.
  for (const Row row : {Row{u'O', 2}, Row{u'8', 3}, Row{u'A', 2}, Row{u'l', 1}}) {
    SCOPED_TRACE(static_cast<char>(row.character));
    GLYPHMETRICS metrics{};
    const std::vector<Polygon> polygons = parse(outline(dc, row.character, GGO_NATIVE, metrics));
    ASSERT_EQ(polygons.size(), row.polygons);
    for (const Polygon& polygon : polygons) {
      EXPECT_EQ(polygon.type, TT_POLYGON_TYPE);
      for (const Curve& curve : polygon.curves)
        EXPECT_TRUE(curve.type == TT_PRIM_LINE || curve.type == TT_PRIM_QSPLINE) << curve.type;
    }
    // The outer contour turns one way, the holes the other.
    std::vector<double> areas;
    for (const Polygon& polygon : polygons)
      areas.push_back(signedArea(polygon));
    // The largest area by amount is the outer contour, whatever its sign. With areas -8, 3 and 2
    // the products below are -24 and -16: negative, as opposite directions demand.
    std::sort(areas.begin(), areas.end(),
              [](double a, double b) { return std::abs(a) > std::abs(b); });
    for (std::size_t i = 1; i < areas.size(); ++i)
      EXPECT_LT(areas[0] * areas[i], 0);
    // The origin is the top left of the black box.
    EXPECT_EQ(metrics.gmptGlyphOrigin.y, static_cast<LONG>(std::ceil(topOf(polygons) - 1e-9)));
  }
}

TEST(GlyphOutline, SpaceHasAnAdvanceAndNoOutline) {
  REQUIRE_FONT(liberationSans());
  const FaceFile file(liberationSans());
  // A positive font height is the height of the cell, ascent plus descent, so the scale is 1000 /
  // cell. With a cell of 2000 units, an advance of 500 units would become 250 pixels.
  const double cell = file.os2().usWinAscent + file.os2().usWinDescent;
  const Font font(logFont(u"Arial", 1000));
  Dc dc;
  dc.select(font);
  const MAT2 matrix = identity();
  GLYPHMETRICS metrics{};
  // No outline is an answer of 0 and not GDI_ERROR, and the metrics are filled in all the same.
  EXPECT_EQ(GetGlyphOutlineW(dc, u' ', GGO_NATIVE, &metrics, 0, nullptr, &matrix), 0u);
  EXPECT_NEAR(metrics.gmCellIncX, file.advance(u' ') * 1000 / cell, 1);
  EXPECT_EQ(metrics.gmCellIncY, 0);
  GLYPHMETRICS bezier{};
  EXPECT_EQ(GetGlyphOutlineW(dc, u' ', GGO_BEZIER, &bezier, 0, nullptr, &matrix), 0u);
  EXPECT_EQ(bezier.gmCellIncX, metrics.gmCellIncX);
}

TEST(GlyphOutline, BufferRulesAndFormats) {
  REQUIRE_FONT(liberationSans());
  const Font font(logFont(u"Arial", 200));
  Dc dc;
  dc.select(font);
  const MAT2 matrix = identity();
  GLYPHMETRICS metrics{};
  const DWORD size = GetGlyphOutlineW(dc, u'S', GGO_NATIVE, &metrics, 0, nullptr, &matrix);
  ASSERT_NE(size, GDI_ERROR);
  ASSERT_GT(size, 0u);
  // One byte too few, filled with a pattern, so that the check below notices even a partial write.
  std::vector<unsigned char> small(size - 1, 0xAB);
  EXPECT_EQ(GetGlyphOutlineW(dc, u'S', GGO_NATIVE, &metrics, size - 1, small.data(), &matrix),
            GDI_ERROR);
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](unsigned char b) { return b == 0xAB; }));

  // The glyph index gives the same outline; the metrics alone answer 0.
  WORD index = 0;
  ASSERT_EQ(GetGlyphIndicesW(dc, u"S", 1, &index, 0), 1u);
  GLYPHMETRICS byIndex{};
  // This also refills `metrics` from the unhinted outline; the comparisons further down measure
  // against these values.
  EXPECT_EQ(outline(dc, index, GGO_NATIVE | GGO_GLYPH_INDEX, byIndex),
            outline(dc, u'S', GGO_NATIVE | GGO_UNHINTED, metrics));
  GLYPHMETRICS only{};
  EXPECT_EQ(GetGlyphOutlineW(dc, u'S', GGO_METRICS, &only, 0, nullptr, &matrix), 0u);
  // Both structures started zeroed, so the byte comparison sees only what the calls wrote.
  EXPECT_EQ(std::memcmp(&only, &metrics, sizeof only), 0);

  // Bezier: lines and cubic records only.
  GLYPHMETRICS cubic{};
  for (const Polygon& polygon : parse(outline(dc, u'S', GGO_BEZIER, cubic))) {
    for (const Curve& curve : polygon.curves) {
      EXPECT_TRUE(curve.type == TT_PRIM_LINE || curve.type == TT_PRIM_CSPLINE);
      if (curve.type == TT_PRIM_CSPLINE) {
        // Each cubic segment adds two control points and an end point, and one record may hold
        // several segments.
        EXPECT_EQ(curve.points.size() % 3, 0u);
      }
    }
  }
  EXPECT_EQ(std::memcmp(&cubic, &metrics, sizeof cubic), 0);

  // Requests that must fail rather than answer 0: a bitmap format, no matrix, a glyph index beyond
  // the font and no device context.
  EXPECT_EQ(GetGlyphOutlineW(dc, u'S', GGO_BITMAP, &metrics, 0, nullptr, &matrix), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(dc, u'S', GGO_NATIVE, &metrics, 0, nullptr, nullptr), GDI_ERROR);
  EXPECT_EQ(
      GetGlyphOutlineW(dc, 0xFFFFF, GGO_NATIVE | GGO_GLYPH_INDEX, &metrics, 0, nullptr, &matrix),
      GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(nullptr, u'S', GGO_NATIVE, &metrics, 0, nullptr, &matrix), GDI_ERROR);
}

TEST(GlyphOutline, MatrixTransformsOutlineAndAdvance) {
  REQUIRE_FONT(liberationSans());
  const Font font(logFont(u"Arial", 100));
  Dc dc;
  dc.select(font);
  GLYPHMETRICS plain{}, turned{};
  const std::vector<Polygon> upright = parse(outline(dc, u'L', GGO_NATIVE, plain));
  MAT2 quarter{}; // a quarter turn counter-clockwise: (x, y) to (-y, x)
  // Only the whole part of each fixed number is set; the rest stays 0 from the braces. eM21
  // carries y into x and eM12 carries x into y, so (3, 5) becomes (-5, 3).
  quarter.eM12.value = 1;
  quarter.eM21.value = -1;
  const std::vector<Polygon> rotated = parse(outline(dc, u'L', GGO_NATIVE, turned, quarter));
  ASSERT_EQ(upright.size(), rotated.size());
  EXPECT_NEAR(rotated[0].start.x, -upright[0].start.y, 1e-4);
  EXPECT_NEAR(rotated[0].start.y, upright[0].start.x, 1e-4);
  // The advance turns with the outline: what was horizontal is now wholly vertical, and the box's
  // width is the upright height.
  EXPECT_EQ(turned.gmCellIncX, 0);
  EXPECT_EQ(turned.gmCellIncY, plain.gmCellIncX);
  EXPECT_EQ(turned.gmBlackBoxX, plain.gmBlackBoxY);
}

// The face search of the TrueType engine: the first face of the name and set, scaled so that its
// capital A is 1000 units tall.
struct Search {
  // Travels through the enumeration as its LPARAM. `found` means something only once `accepted` is
  // true.
  LOGFONTW found{};
  bool accepted = false;
};

// Returning 1 goes on to the next face and 0 ends the enumeration, so the first face that passes
// is kept.
int CALLBACK acceptFace(const LOGFONTW* logFont, const TEXTMETRICW* metrics, DWORD, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  if (logFont->lfCharSet != ANSI_CHARSET || logFont->lfWeight > FW_NORMAL || logFont->lfItalic)
    return 1;
  LOGFONTW candidate = *logFont;
  // A width of 0 leaves the face its natural proportions. A fixed width would distort it once the
  // height changes below.
  candidate.lfWidth = 0;
  HFONT font = CreateFontIndirectW(&candidate);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW textMetrics;
  GetTextMetricsW(dc, &textMetrics);
  // Falls back to the default character when the font's range does not take in A, which is
  // character 65.
  const WCHAR probe =
      metrics->tmFirstChar <= u'A' && metrics->tmLastChar > 64 ? u'A' : metrics->tmDefaultChar;
  const MAT2 matrix = identity();
  GLYPHMETRICS glyph{};
  const DWORD size = GetGlyphOutlineW(dc, probe, GGO_NATIVE, &glyph, 0, nullptr, &matrix);
  // The font must leave the device context before it is deleted, hence the old object goes back
  // first.
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  if (size == GDI_ERROR || size == 0)
    return 1;
  // For an A standing on the baseline, the top of the black box is the capital height.
  const double capHeight = glyph.gmptGlyphOrigin.y;
  // Letter height grows in proportion to font height: a height of 100 with an A of 50 gives 100 /
  // 50 * 1000 = 2000, at which the A is 1000 tall. The double keeps the fraction until the final
  // cast.
  candidate.lfHeight = static_cast<LONG>(logFont->lfHeight / capHeight * 1000);
  search->found = candidate;
  search->accepted = true;
  return 0;
}

TEST(GlyphOutline, TrueTypeFaceSearchScalesArialToCapitalA) {
  REQUIRE_FONT(liberationSans());
  LOGFONTW request = logFont(u"Arial", 0, FW_DONTCARE, false, GB2312_CHARSET);
  Search search;
  const Dc enumDc;
  // The first search must leave `search` untouched, which lets the second one use it again.
  EnumFontFamiliesExW(enumDc, &request, acceptFace, reinterpret_cast<LPARAM>(&search), 0);
  EXPECT_FALSE(search.accepted) << "no GB2312 face named Arial";
  request.lfCharSet = ANSI_CHARSET;
  EnumFontFamiliesExW(enumDc, &request, acceptFace, reinterpret_cast<LPARAM>(&search), 0);
  ASSERT_TRUE(search.accepted);

  const Font font(search.found);
  Dc dc;
  dc.select(font);
  EXPECT_TRUE(selectedFileIs(dc, liberationSans()));
  GLYPHMETRICS metrics{};
  const std::vector<Polygon> a = parse(outline(dc, u'A', GGO_NATIVE, metrics));
  ASSERT_FALSE(a.empty());
  // The search measured in whole pixels and cut the height to a whole number, so an exact 1000
  // cannot be expected.
  EXPECT_NEAR(topOf(a), 1000, 2);
}

TEST(GlyphOutline, ThreadsReadOutlinesOfOneFaceAtOnce) {
  REQUIRE_FONT(liberationSans());
  // The batch converter draws text beside the user interface: fonts of one face, two threads.
  std::vector<unsigned char> expected;
  {
    // The block ends this font and device context before the threads start.
    const Font font(logFont(u"Arial", 300));
    Dc dc;
    dc.select(font);
    GLYPHMETRICS metrics{};
    expected = outline(dc, u'g', GGO_NATIVE, metrics);
  }
  ASSERT_FALSE(expected.empty());
  auto work = [&] {
    // Each round makes its own font and device context, so the threads share no handle of the
    // test's; `expected` is only read.
    for (int round = 0; round < 20; ++round) {
      const Font font(logFont(u"Arial", 300));
      Dc dc;
      dc.select(font);
      GLYPHMETRICS metrics{};
      EXPECT_EQ(outline(dc, u'g', GGO_NATIVE, metrics), expected);
      WORD indices[3];
      EXPECT_EQ(GetGlyphIndicesW(dc, u"abc", 3, indices, 0), 3u);
    }
  };
  std::thread other(work);
  work();
  // The thread must end before `expected` goes, because the lambda holds it by reference.
  other.join();
}

// Builds a one-contour outline in 16.16 pixels from points and FreeType tags.
struct OutlineData {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  short end;
  // The result points into this object's vectors and at `end`, so the object must outlive it and
  // the vectors must not change meanwhile.
  FT_Outline outline() {
    // FreeType marks a contour by the index of its last point: 5 for six points.
    end = static_cast<short>(points.size() - 1);
    FT_Outline result{};
    result.n_contours = 1;
    result.n_points = static_cast<short>(points.size());
    result.points = points.data();
    result.tags = tags.data();
    result.contours = &end;
    return result;
  }
};

TEST(GlyphOutline, CubicSegmentsBecomeQuadraticRecords) {
  constexpr long kOne = 65536;
  // A square with one cubic side (a CFF face's outline).
  OutlineData data{{{0, 0},
                    {100 * kOne, 0},
                    {130 * kOne, 30 * kOne},
                    {130 * kOne, 70 * kOne},
                    {100 * kOne, 100 * kOne},
                    {0, 100 * kOne}},
                   {FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_CUBIC,
                    FT_CURVE_TAG_ON, FT_CURVE_TAG_ON},
                   0};
  std::vector<unsigned char> records;
  FT_Outline shape = data.outline();
  ASSERT_TRUE(lumdex::fonts::outlineRecords(shape, /*bezier=*/false, records));
  const std::vector<Polygon> native = parse(records);
  ASSERT_EQ(native.size(), 1u);
  std::size_t quadratics = 0;
  for (const Curve& curve : native[0].curves) {
    EXPECT_NE(curve.type, TT_PRIM_CSPLINE);
    if (curve.type == TT_PRIM_QSPLINE) {
      ++quadratics;
      // Each piece ends on the cubic, inside its hull.
      EXPECT_GE(curve.points.back().x, 100 - 1e-3);
      EXPECT_LE(curve.points.back().x, 130 + 1e-3);
    }
  }
  EXPECT_GT(quadratics, 1u) << "split to stay within 1/64 pixel";
  // The last line back to the start is implied.
  EXPECT_EQ(native[0].curves.back().type, TT_PRIM_LINE);
  EXPECT_NEAR(native[0].curves.back().points.back().x, 0, 1e-9);
  EXPECT_NEAR(native[0].curves.back().points.back().y, 100, 1e-9);

  // Uses the same vector again; finding a single polygon shows that the earlier records were
  // replaced and not added to.
  ASSERT_TRUE(lumdex::fonts::outlineRecords(shape, /*bezier=*/true, records));
  const std::vector<Polygon> bezier = parse(records);
  ASSERT_EQ(bezier.size(), 1u);
  ASSERT_EQ(bezier[0].curves.size(), 3u); // line, cubic, line
  EXPECT_EQ(bezier[0].curves[1].type, TT_PRIM_CSPLINE);
  EXPECT_EQ(bezier[0].curves[1].points.size(), 3u);
  EXPECT_NEAR(bezier[0].curves[1].points[0].x, 130, 1e-9);
}

TEST(GlyphIndices, MissingGlyphsAreMarked) {
  REQUIRE_FONT(liberationSans());
  const Font font(logFont(u"Arial", 20));
  Dc dc;
  dc.select(font);
  const FaceFile file(liberationSans());
  // Asked of FreeType directly, as a reference that does not pass through the function under test.
  const auto indexOfA = static_cast<WORD>(FT_Get_Char_Index(file.face(), u'A'));
  ASSERT_NE(indexOfA, 0);
  WORD indices[4] = {};
  // The flag decides how a missing glyph looks: 0xFFFF with it, and 0 without it in the next call.
  EXPECT_EQ(GetGlyphIndicesW(dc, u"A宋", 2, indices, GGI_MARK_NONEXISTING_GLYPHS), 2u);
  EXPECT_EQ(indices[0], indexOfA);
  EXPECT_EQ(indices[1], 0xFFFF);
  EXPECT_EQ(GetGlyphIndicesW(dc, u"A宋", 2, indices, 0), 2u);
  EXPECT_EQ(indices[1], 0);
  // Each surrogate unit on its own is missing.
  EXPECT_EQ(GetGlyphIndicesW(dc, u"\U00020000A", 3, indices, GGI_MARK_NONEXISTING_GLYPHS), 3u);
  EXPECT_EQ(indices[0], 0xFFFF);
  EXPECT_EQ(indices[1], 0xFFFF);
  EXPECT_EQ(indices[2], indexOfA);
  EXPECT_EQ(GetGlyphIndicesW(dc, u"A", -1, indices, 0), GDI_ERROR);
  EXPECT_EQ(GetGlyphIndicesW(nullptr, u"A", 1, indices, 0), GDI_ERROR);
}

} // namespace
