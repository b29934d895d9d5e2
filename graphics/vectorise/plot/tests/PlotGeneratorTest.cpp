// The plot generator: plot-style linetypes, wide lines with caps and joins, dots, fill patterns,
// the device's own wide polylines, pass-through primitives and wiring; pixel facts of a wide L
// and a barred square.

#include "graphics/vectorise/plot/OdGiPlotGenerator.h"

#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/linetype/tests/LinetypeTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestConveyorChecks.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"

#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<OdGePoint3d>;

double distanceXY(const OdGePoint3d& a, const OdGePoint3d& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance of a point from the segment in XY.
double distanceToSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

class GiPlotGenerator : public OdTestLinetypeFixture {
protected:
  void SetUp() override {
    m_generator = OdGiPlotGenerator::createObject();
    m_impl = static_cast<OdGiPlotGeneratorImpl*>(m_generator.get());
    m_generator->setDrawContext(&m_drawContext);
    m_generator->setDeviation(m_deviations);
    m_generator->output().setDestGeometry(m_dest);
    m_generator->input().addSourceNode(m_source);
    m_generator->setDotPerInch(100.0);
  }
  void TearDown() override { m_generator->input().removeSourceNode(m_source); }

  OdGiConveyorGeometry& in() { return m_source.destGeometry(); }
  // A plot style at 100 dpi whose lineweight is `width` device units.
  void plotStyle(double width, OdInt16 endStyle, OdInt16 joinStyle, OdInt16 linetype = 31,
                 OdInt16 fillStyle = 73) {
    OdPsPlotStyleValues values;
    values.m_lineweight = width * 25.4 / 100.0;
    values.m_endStyle = endStyle;
    values.m_joinStyle = joinStyle;
    values.m_linetype = linetype;
    values.m_fillStyle = fillStyle;
    m_generator->setPlotStyle(values);
  }
  void polyline(const Points& points) {
    in().polylineProc(OdInt32(points.size()), points.data(), nullptr, nullptr, -1);
  }
  std::vector<Points> polygons() const {
    std::vector<Points> result;
    for (const auto& call : m_dest.callsNamed("polygonProc"))
      result.push_back(call.points);
    return result;
  }

  OdGiPlotGeneratorPtr m_generator;
  OdGiPlotGeneratorImpl* m_impl = nullptr;
};

TEST_F(GiPlotGenerator, TheModuleBuildsTheLinetypeTableAndRegistersTheNode) {
  const OdArray<OdGiLinetype>& table = odgiPlotStyleLinetypes();
  ASSERT_EQ(table.length(), 31u);
  EXPECT_NE(table[0].m_flags & OdGiLinetype::kPatternLengthValid, 0u);
  EXPECT_TRUE(table[0].m_dashes.isEmpty());
  const auto lengths = [&](OdUInt32 index) {
    std::vector<double> result;
    for (const OdGiLinetypeDashEntry& dash : table[index].m_dashes)
      result.push_back(dash.m_length);
    return result;
  };
  EXPECT_EQ(lengths(1), (std::vector<double>{16, -9}));
  EXPECT_EQ(lengths(3), (std::vector<double>{7, -6, 0, -6, 7}));
  EXPECT_EQ(lengths(30), (std::vector<double>{7, -2, 7, -2, 0, -2, 0, -2, 0, -2}));
  // Index 29 keeps the dashes of index 28.
  EXPECT_EQ(lengths(29), lengths(28));
  for (OdUInt32 index = 1; index < 31; ++index) {
    EXPECT_EQ(table[index].m_flags & OdGiLinetype::kPatternLengthValid, 0u) << index;
    EXPECT_EQ(table[index].m_patternLength, 0.0) << index;
  }
  // Defaults of a new node.
  const OdGiPlotGeneratorPtr fresh = OdGiPlotGenerator::createObject();
  EXPECT_TRUE(fresh->enabled());
  EXPECT_EQ(fresh->dotPerInch(), 48.0);
  EXPECT_EQ(fresh->externalPolylineOut(), nullptr);
  const auto* impl = static_cast<const OdGiPlotGeneratorImpl*>(fresh.get());
  EXPECT_EQ(impl->plotStyle().m_linetype, 31);
  EXPECT_EQ(impl->plotStyle().m_fillStyle, 73);
  EXPECT_EQ(impl->deviceLineweight(), 0.0);
  // Fill patterns at 48 dpi: u = 0.48.
  EXPECT_DOUBLE_EQ(impl->fillPattern(68)[0].patternOffset.y, 4.8);
  EXPECT_EQ(impl->fillPattern(65).length(), 4u);
  EXPECT_THROW(impl->fillPattern(73), OdError);
}

TEST_F(GiPlotGenerator, LineweightsUpToOnePointTwoFiveAreThin) {
  struct Case {
    double dotsPerInch;
    bool wide;
  };
  // 25.4 mm is one inch: the device lineweight is the resolution.
  for (const Case& c : {Case{1.25, false}, Case{1.2500001, true}}) {
    m_dest.clear();
    m_generator->setDotPerInch(c.dotsPerInch);
    OdPsPlotStyleValues values;
    values.m_lineweight = 25.4;
    values.m_endStyle = 0;
    m_generator->setPlotStyle(values);
    EXPECT_DOUBLE_EQ(m_impl->deviceLineweight(), c.dotsPerInch);
    polyline({{0, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(m_dest.callsNamed("polylineProc").size(), c.wide ? 0u : 1u) << c.dotsPerInch;
    EXPECT_EQ(m_dest.callsNamed("polygonProc").size(), c.wide ? 1u : 0u) << c.dotsPerInch;
  }
  // A view's lineweight scale takes precedence: s x lw x 100.
  m_view.m_lineweightToDcScale = 0.5;
  OdPsPlotStyleValues values;
  values.m_lineweight = 0.2;
  m_generator->setPlotStyle(values);
  EXPECT_DOUBLE_EQ(m_impl->deviceLineweight(), 10.0);
  // The default lineweight is negative and draws thin.
  m_view.m_lineweightToDcScale = 0.0;
  m_generator->setPlotStyle(OdPsPlotStyleValues());
  EXPECT_LT(m_impl->deviceLineweight(), 0.0);
}

TEST_F(GiPlotGenerator, EndStylesOfATwoPointPolyline) {
  const OdGePoint3d a(0, 0, 0), b(100, 0, 0);
  // Butt: one 10-wide quad.
  plotStyle(10.0, 0, 0);
  polyline({a, b});
  std::vector<Points> shapes = polygons();
  ASSERT_EQ(shapes.size(), 1u) << m_dest.describe();
  const Points quad = {{0, -5, 0}, {100, -5, 0}, {100, 5, 0}, {0, 5, 0}};
  ASSERT_EQ(shapes[0].size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(shapes[0][i].isEqualTo(quad[i], OdGeTol(1e-9))) << i;

  struct Case {
    OdInt16 endStyle;
    std::size_t capPoints; // 0: a sampled curve
    double reach;          // how far the cap reaches beyond its end
  };
  for (const Case& c : {Case{1, 4, 5.0}, Case{2, 0, 5.0}, Case{3, 3, 5.0}, Case{4, 0, 5.0}}) {
    m_dest.clear();
    plotStyle(10.0, c.endStyle, 0);
    polyline({a, b});
    shapes = polygons();
    ASSERT_EQ(shapes.size(), 3u) << c.endStyle;
    const Points& startCap = shapes[0];
    const Points& endCap = shapes[2];
    if (c.capPoints)
      EXPECT_EQ(startCap.size(), c.capPoints) << c.endStyle;
    else
      EXPECT_GT(startCap.size(), 8u) << c.endStyle;
    double minX = 0, maxX = 0;
    for (const OdGePoint3d& p : startCap)
      minX = std::min(minX, p.x);
    for (const OdGePoint3d& p : endCap)
      maxX = std::max(maxX, p.x);
    // Sampled caps reach within the deviation (0.01) of their extreme point.
    const double tolerance = c.capPoints ? 1e-9 : 0.011;
    EXPECT_NEAR(minX, -c.reach, tolerance) << c.endStyle;
    EXPECT_NEAR(maxX, 100 + c.reach, tolerance) << c.endStyle;
    if (c.endStyle == 2) {
      // Half circles bulging outwards: every point 5 from its end, none inside the line.
      for (const OdGePoint3d& p : startCap) {
        EXPECT_NEAR(distanceXY(p, a), 5.0, 1e-9);
        EXPECT_LE(p.x, 1e-9);
      }
      for (const OdGePoint3d& p : endCap) {
        EXPECT_NEAR(distanceXY(p, b), 5.0, 1e-9);
        EXPECT_GE(p.x, 100 - 1e-9);
      }
    }
  }
}

TEST_F(GiPlotGenerator, JoinsAtARightAngleAndTheMitreLimit) {
  const OdGePoint3d vertex(100, 0, 0);
  const Points corner = {{0, 0, 0}, vertex, {100, 100, 0}};
  const double h = 5.0;
  // Mitre: the tip at h sqrt 2 on the outer side (right of a left turn).
  plotStyle(10.0, 0, 0);
  polyline(corner);
  std::vector<Points> shapes = polygons();
  ASSERT_EQ(shapes.size(), 3u) << m_dest.describe();
  Points join = shapes[2];
  ASSERT_EQ(join.size(), 4u);
  EXPECT_TRUE(join[0].isEqualTo(vertex));
  EXPECT_TRUE(join[2].isEqualTo(OdGePoint3d(105, -5, 0), OdGeTol(1e-9))) << join[2].x;
  EXPECT_NEAR(distanceXY(join[2], vertex), h * std::sqrt(2.0), 1e-9);

  // Bevel: a triangle.
  m_dest.clear();
  plotStyle(10.0, 0, 1);
  polyline(corner);
  shapes = polygons();
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[2].size(), 3u);

  // Round: a quarter-circle fan on the outer side that ends at the vertex.
  m_dest.clear();
  plotStyle(10.0, 0, 2);
  polyline(corner);
  shapes = polygons();
  ASSERT_EQ(shapes.size(), 3u);
  join = shapes[2];
  ASSERT_GT(join.size(), 3u);
  EXPECT_TRUE(join.back().isEqualTo(vertex));
  for (std::size_t i = 0; i + 1 < join.size(); ++i) {
    EXPECT_NEAR(distanceXY(join[i], vertex), h, 1e-9);
    EXPECT_GE(join[i].x, 100 - 1e-9);
    EXPECT_LE(join[i].y, 1e-9);
  }

  // A nearly reversing corner: the mitre would reach hundreds of widths; a bevel instead.
  m_dest.clear();
  plotStyle(10.0, 0, 0);
  polyline({{0, 0, 0}, vertex, {0, 1, 0}});
  shapes = polygons();
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[2].size(), 3u);
  for (const OdGePoint3d& p : shapes[2])
    EXPECT_LE(distanceXY(p, vertex), 10 * h);

  // A join is left out when a segment is shorter than half the width.
  m_dest.clear();
  polyline({{0, 0, 0}, vertex, {100, 4.9, 0}});
  EXPECT_EQ(polygons().size(), 2u);
  // A segment whose points coincide in XY is skipped; a collinear vertex has no join.
  m_dest.clear();
  polyline({{0, 0, 0}, {50, 0, 3}, {50, 0, 7}, vertex});
  EXPECT_EQ(polygons().size(), 2u);
  // All points coincide: the dot of the end style (AZeroLengthWidePolylineIsTheDotOfItsEndStyle).
  m_dest.clear();
  plotStyle(10.0, 2, 2);
  polyline({vertex, vertex, vertex});
  EXPECT_EQ(polygons().size(), 1u) << m_dest.describe();
}

TEST_F(GiPlotGenerator, PolygonOutlinesAndFills) {
  const Points square = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
  // Filled traits: the polygon passes on filled.
  plotStyle(10.0, 0, 0);
  m_drawContext.m_record.m_fillType = kOdGiFillAlways;
  in().polygonProc(4, square.data(), nullptr, nullptr);
  ASSERT_EQ(m_dest.calls().size(), 1u) << m_dest.describe();
  EXPECT_EQ(m_dest.calls()[0].name, "polygonProc");
  EXPECT_EQ(m_dest.calls()[0].points.size(), 4u);

  // Unfilled: a wide outline with round joins whatever the style asks, none at the first
  // vertex and no caps.
  m_dest.clear();
  m_drawContext.m_record.m_fillType = kOdGiFillNever;
  in().polygonProc(4, square.data(), nullptr, nullptr);
  const std::vector<Points> shapes = polygons();
  ASSERT_EQ(shapes.size(), 7u) << m_dest.describe();
  std::vector<OdGePoint3d> joinVertices;
  for (const Points& shape : shapes)
    if (shape.size() > 4)
      joinVertices.push_back(shape.back());
  ASSERT_EQ(joinVertices.size(), 3u);
  EXPECT_TRUE(joinVertices[0].isEqualTo(square[1]));
  EXPECT_TRUE(joinVertices[1].isEqualTo(square[2]));
  EXPECT_TRUE(joinVertices[2].isEqualTo(square[3]));
}

TEST_F(GiPlotGenerator, FilledShellsWithDrawnEdgesAreTessellatedWhenWideOrPatterned) {
  // Render mode 2 with fill type 1: faces filled and edges drawn.
  m_view.m_mode = 2;
  m_generator->setDrawContext(&m_drawContext);
  m_drawContext.m_record.m_fillType = kOdGiFillAlways;
  const OdGePoint3d corners[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
  const OdInt32 faces[5] = {4, 0, 1, 2, 3};
  const auto shell = [&](const OdGiVertexData* vertexData) {
    m_dest.clear();
    in().shellProc(4, corners, 5, faces, nullptr, nullptr, vertexData);
    return m_dest.callsNamed("shellProc").size();
  };
  plotStyle(10.0, 0, 0);
  EXPECT_EQ(shell(nullptr), 0u);
  EXPECT_FALSE(m_dest.callsNamed("polygonProc").empty());
  // Per-vertex colours, a thin solid line or a fill pattern: passed on.
  const OdCmPackedColor colours[4] = {OdCmPackedColor(0xC2FF0000u), OdCmPackedColor(0xC200FF00u),
                                      OdCmPackedColor(0xC20000FFu), OdCmPackedColor(0xC2FFFFFFu)};
  OdGiVertexData vertexData;
  vertexData.setTrueColors(colours);
  EXPECT_EQ(shell(&vertexData), 1u);
  plotStyle(1.0, 0, 0);
  EXPECT_EQ(shell(nullptr), 1u);
  plotStyle(10.0, 0, 0, 31, 68);
  EXPECT_EQ(shell(nullptr), 1u);
  // A thin patterned line is tessellated too.
  plotStyle(1.0, 0, 0, 1);
  EXPECT_EQ(shell(nullptr), 0u);
}

TEST_F(GiPlotGenerator, HorizontalBarsFillASquareWithStrokesEveryTenUnits) {
  const Points square = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
  plotStyle(10.0, 0, 0, 31, 68);
  in().polygonProc(5, square.data(), nullptr, nullptr);
  EXPECT_TRUE(m_dest.callsNamed("polygonProc").empty());
  const auto strokes = m_dest.callsNamed("polylineProc");
  ASSERT_GE(strokes.size(), 9u) << m_dest.describe();
  ASSERT_LE(strokes.size(), 11u);
  for (const auto& stroke : strokes) {
    ASSERT_EQ(stroke.points.size(), 2u);
    const double y = stroke.points[0].y;
    EXPECT_NEAR(stroke.points[1].y, y, 1e-9);
    EXPECT_NEAR(y / 10.0, std::round(y / 10.0), 1e-9) << y;
    EXPECT_NEAR(std::min(stroke.points[0].x, stroke.points[1].x), 0.0, 1e-9);
    EXPECT_NEAR(std::max(stroke.points[0].x, stroke.points[1].x), 100.0, 1e-9);
    ASSERT_TRUE(stroke.normal);
    EXPECT_EQ(*stroke.normal, OdGeVector3d::kZAxis);
    EXPECT_EQ(stroke.marker, -1);
  }
  // Every other fill style draws strokes too, and never the outline.
  for (OdInt16 fill = 65; fill <= 72; ++fill) {
    m_dest.clear();
    plotStyle(10.0, 0, 0, 31, fill);
    in().polygonProc(4, square.data(), nullptr, nullptr);
    EXPECT_TRUE(m_dest.callsNamed("polygonProc").empty()) << fill;
    EXPECT_FALSE(m_dest.callsNamed("polylineProc").empty()) << fill;
  }
}

// The table is laid out on first use while the module lives: empty once released, whole again on
// the first use after the next build, the same table for threads that ask at once.
TEST_F(GiPlotGenerator, PlotStyleLinetypesAreLaidOutOnFirstUseWhileTheModuleLives) {
  const auto dashCount = [](const OdArray<OdGiLinetype>& table) {
    OdUInt32 count = 0;
    for (const OdGiLinetype& linetype : table)
      count += linetype.m_dashes.length();
    return count;
  };
  const OdUInt32 dashes = dashCount(odgiPlotStyleLinetypes());
  ASSERT_GT(dashes, 0u);
  odgiReleasePlotStyleLinetypes();
  EXPECT_TRUE(odgiPlotStyleLinetypes().isEmpty());
  odgiBuildPlotStyleLinetypes();
  std::vector<std::pair<const OdArray<OdGiLinetype>*, OdUInt32>> seen(4);
  std::vector<std::thread> threads;
  for (auto& entry : seen)
    threads.emplace_back([&entry, &dashCount] {
      const OdArray<OdGiLinetype>& table = odgiPlotStyleLinetypes();
      entry = {&table, dashCount(table)};
    });
  for (std::thread& thread : threads)
    thread.join();
  for (const auto& [table, count] : seen) {
    EXPECT_EQ(table, &odgiPlotStyleLinetypes());
    EXPECT_EQ(count, dashes);
  }
  EXPECT_EQ(odgiPlotStyleLinetypes().length(), 31u);
}

TEST_F(GiPlotGenerator, PlotStyleLinetypesAreLaidInHundredthsOfAnInch) {
  // "Dashed" at 100 dpi: dashes of 16 and gaps of 9 device units; 250 units take ten whole
  // repetitions, so fitting changes nothing.
  plotStyle(1.0, 0, 0, 1);
  polyline({{0, 0, 0}, {250, 0, 0}});
  const auto dashes = m_dest.callsNamed("polylineProc");
  ASSERT_EQ(dashes.size(), 10u) << m_dest.describe();
  for (std::size_t k = 0; k < dashes.size(); ++k) {
    ASSERT_EQ(dashes[k].points.size(), 2u);
    EXPECT_NEAR(dashes[k].points[0].x, 25.0 * double(k), 1e-9) << k;
    EXPECT_NEAR(dashes[k].points[1].x, 25.0 * double(k) + 16.0, 1e-9) << k;
    ASSERT_TRUE(dashes[k].normal);
    EXPECT_EQ(dashes[k].marker, -1);
  }
  const double firstStart = 0.0;
  const double lastEnd = 241.0;

  // Index 29 draws the same as index 28.
  const auto draw = [&](OdInt16 linetype) {
    m_dest.clear();
    plotStyle(1.0, 0, 0, linetype);
    polyline({{0, 0, 0}, {300, 0, 0}});
    return m_dest.describe();
  };
  EXPECT_EQ(draw(29), draw(28));

  // Wide dashes: quads, the first and last dash with the end style's caps.
  m_dest.clear();
  plotStyle(4.0, 1, 0, 1);
  polyline({{0, 0, 0}, {250, 0, 0}});
  const std::vector<Points> shapes = polygons();
  ASSERT_FALSE(shapes.empty());
  double minX = 1e300, maxX = -1e300;
  for (const Points& shape : shapes)
    for (const OdGePoint3d& p : shape) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      EXPECT_LE(std::fabs(p.y), 2.0 + 1e-9);
    }
  // Square caps reach half the width beyond the first and the last dash.
  EXPECT_NEAR(minX, firstStart - 2.0, 1e-9);
  EXPECT_NEAR(maxX, lastEnd + 2.0, 1e-9);
}

TEST_F(GiPlotGenerator, AnIndexOutsideTheTableChangesNothing) {
  plotStyle(10.0, 2, 2, 1);
  for (OdInt16 bad : {OdInt16(31 + 1), OdInt16(-3), OdInt16(200)}) {
    OdPsPlotStyleValues values;
    values.m_linetype = bad;
    values.m_lineweight = 1.0;
    try {
      m_generator->setPlotStyle(values);
      FAIL() << bad;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
    EXPECT_EQ(m_impl->plotStyle().m_linetype, 1);
    EXPECT_EQ(m_impl->plotStyle().m_endStyle, 2);
    EXPECT_NEAR(m_impl->deviceLineweight(), 10.0, 1e-9);
  }
}

TEST_F(GiPlotGenerator, DotsAreBarsSquaresOrDiscsAlignedWithTheDevice) {
  struct Case {
    OdInt16 linetype;
    OdInt16 joinStyle;
    std::size_t points;
    double halfX;
  };
  // A one-point polyline is a dot with cap 1: a square when a linetype applies, else a disc.
  const OdGePoint3d p(50, 50, 0);
  for (const Case& c : {Case{1, 0, 4, 5.0}, Case{31, 0, 0, 5.0}, Case{1, 3, 0, 5.0}}) {
    m_dest.clear();
    plotStyle(10.0, 0, c.joinStyle, c.linetype);
    polyline({p});
    const std::vector<Points> shapes = polygons();
    ASSERT_EQ(shapes.size(), 1u) << c.linetype;
    if (c.points) {
      ASSERT_EQ(shapes[0].size(), c.points);
      for (const OdGePoint3d& q : shapes[0]) {
        EXPECT_NEAR(std::fabs(q.x - p.x), c.halfX, 1e-9);
        EXPECT_NEAR(std::fabs(q.y - p.y), 5.0, 1e-9);
      }
    } else {
      for (const OdGePoint3d& q : shapes[0])
        EXPECT_NEAR(distanceXY(q, p), 5.0, 1e-9);
    }
  }
  // A bar: one device unit across X, the lineweight along Y.
  m_dest.clear();
  m_impl->drawDot(p, 0, 0);
  const std::vector<Points> shapes = polygons();
  ASSERT_EQ(shapes.size(), 1u);
  for (const OdGePoint3d& q : shapes[0]) {
    EXPECT_NEAR(std::fabs(q.x - p.x), 0.5, 1e-9);
    EXPECT_NEAR(std::fabs(q.y - p.y), 5.0, 1e-9);
  }
}

TEST_F(GiPlotGenerator, AZeroLengthWidePolylineIsTheDotOfItsEndStyle) {
  // Squares for butt, square and diamond ends; discs for round ends and the object's style.
  const OdGePoint3d p(50, 50, 0);
  for (const OdInt16 endStyle : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(endStyle);
    m_dest.clear();
    plotStyle(10.0, endStyle, 0);
    polyline({p, p, p});
    const std::vector<Points> shapes = polygons();
    ASSERT_EQ(shapes.size(), 1u) << m_dest.describe();
    const bool disc = endStyle == 2 || endStyle == 4;
    if (disc) {
      EXPECT_GT(shapes[0].size(), 8u);
      for (const OdGePoint3d& q : shapes[0])
        EXPECT_NEAR(distanceXY(q, p), 5.0, 1e-9);
    } else {
      ASSERT_EQ(shapes[0].size(), 4u);
      for (const OdGePoint3d& q : shapes[0]) {
        EXPECT_NEAR(std::fabs(q.x - p.x), 5.0, 1e-9);
        EXPECT_NEAR(std::fabs(q.y - p.y), 5.0, 1e-9);
      }
    }
  }
}

class RecordingPolylineOut : public OdGiPlotGenerator::PolylineOut {
public:
  bool polylineOut(const OdGePoint3d*, OdInt32 numPoints, OdInt32 capStyle, OdInt32 joinStyle,
                   double lineweight) override {
    m_calls.push_back({numPoints, capStyle, joinStyle, lineweight});
    return m_answer;
  }
  struct Call {
    OdInt32 numPoints, cap, join;
    double lineweight;
  };
  std::vector<Call> m_calls;
  bool m_answer = true;
};

TEST_F(GiPlotGenerator, TheDevicesPolylineOutTakesSolidWidePolylinesFirst) {
  RecordingPolylineOut device;
  m_generator->setExternalPolylineOut(&device);
  EXPECT_EQ(m_generator->externalPolylineOut(), &device);
  const Points corner = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
  plotStyle(10.0, 2, 1);
  polyline(corner);
  ASSERT_EQ(device.m_calls.size(), 1u);
  EXPECT_EQ(device.m_calls[0].numPoints, 3);
  EXPECT_EQ(device.m_calls[0].cap, 2);
  EXPECT_EQ(device.m_calls[0].join, 1);
  EXPECT_NEAR(device.m_calls[0].lineweight, 10.0, 1e-9);
  EXPECT_TRUE(m_dest.calls().empty());
  // Declined: the node draws it.
  device.m_answer = false;
  polyline(corner);
  EXPECT_EQ(polygons().size(), 5u);
  // Diamond ends or joins, and thin lines, never reach the device.
  device.m_calls.clear();
  plotStyle(10.0, 3, 1);
  polyline(corner);
  plotStyle(1.0, 2, 1);
  polyline(corner);
  EXPECT_TRUE(device.m_calls.empty());
  m_generator->setExternalPolylineOut(nullptr);
}

TEST_F(GiPlotGenerator, PassThroughDroppedPrimitivesAndWiring) {
  plotStyle(10.0, 2, 2, 1);
  // Text without the SHX flag passes unchanged, even wide and patterned.
  OdGiTextStyle style;
  ASSERT_FALSE(style.isShxFont());
  const OdChar text[] = u"AB";
  in().textProc(OdGePoint3d(1, 2, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, text, 2, false,
                &style, nullptr);
  ASSERT_EQ(m_dest.calls().size(), 1u);
  EXPECT_EQ(m_dest.calls()[0].name, "textProc");
  EXPECT_EQ(m_impl->plotStyle().m_linetype, 1);
  // Extents pass; xlines and rays draw nothing.
  const OdGePoint3d box[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)};
  in().setExtentsProc(box, false);
  in().xlineProc(box[0], box[1]);
  in().rayDirProc(box[0], OdGeVector3d::kXAxis);
  ASSERT_EQ(m_dest.calls().size(), 2u);
  EXPECT_EQ(m_dest.calls()[1].name, "setExtentsProc");

  // Disabled: the sources draw into the destination; enabled again: into the node.
  EXPECT_TRUE(odTestSourcesPointAtInput(*m_impl));
  EXPECT_EQ(&m_source.destGeometry(), static_cast<OdGiConveyorGeometry*>(m_impl));
  m_generator->enable(false);
  EXPECT_FALSE(m_generator->enabled());
  EXPECT_EQ(&m_source.destGeometry(), &m_dest);
  m_dest.clear();
  polyline({{0, 0, 0}, {100, 0, 0}});
  ASSERT_EQ(m_dest.calls().size(), 1u);
  EXPECT_EQ(m_dest.calls()[0].name, "polylineProc");
  m_generator->enable(true);
  EXPECT_EQ(&m_source.destGeometry(), static_cast<OdGiConveyorGeometry*>(m_impl));
  // A new destination relinks; replacing it does not.
  OdTestConveyorRecorder other;
  m_generator->replaceDestGeometry(other);
  EXPECT_EQ(&m_impl->destGeometry(), &other);
  m_generator->enable(false);
  EXPECT_EQ(&m_source.destGeometry(), &other);
  m_generator->output().setDestGeometry(m_dest);
  EXPECT_EQ(&m_source.destGeometry(), &m_dest);
  m_generator->enable(true);
}

TEST_F(GiPlotGenerator, AWideMitredLFillsItsBandOnTheBitmap) {
  // Pixel coordinates: one device unit per pixel.
  const OdGePoint3d a(20, 20, 0), vertex(100, 20, 0), c(100, 100, 0);
  plotStyle(10.0, 0, 0);
  polyline({a, vertex, c});
  OdTestRasterizer raster(130, 130);
  for (const auto& call : m_dest.callsNamed("polygonProc"))
    raster.fillPolygon(call.points, 0xFFFFFF);
  int litInside = 0;
  for (int y = 0; y < raster.height(); ++y)
    for (int x = 0; x < raster.width(); ++x) {
      const OdGePoint3d centre(x + 0.5, y + 0.5, 0);
      const double d =
          std::min(distanceToSegment(centre, a, vertex), distanceToSegment(centre, vertex, c));
      // Butt ends: the band stops at the end points.
      const bool beyondEnds = centre.x < a.x || centre.y > c.y;
      // The mitre's corner: outside both bands, up to the tip at (105, 15).
      const bool mitreCorner =
          centre.x >= 100 && centre.x <= 105 && centre.y >= 15 && centre.y <= 20;
      if (d <= 4.5 && !beyondEnds) {
        EXPECT_TRUE(raster.isLit(x, y)) << x << "," << y;
        ++litInside;
      } else if (d > 5.5 && !mitreCorner) {
        EXPECT_FALSE(raster.isLit(x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(litInside, 1000);
  // The mitre corner is filled up to its tip.
  EXPECT_TRUE(raster.isLit(104, 15));
}

TEST_F(GiPlotGenerator, HorizontalBarsSetPixelsOnlyOnTheirRows) {
  const Points square = {{10, 10, 0}, {110, 10, 0}, {110, 110, 0}, {10, 110, 0}};
  plotStyle(10.0, 0, 0, 31, 68);
  in().polygonProc(4, square.data(), nullptr, nullptr);
  OdTestRasterizer raster(120, 120);
  OdGeMatrix3d toPixel;
  toPixel.setTranslation(OdGeVector3d(0.5, 0.5, 0));
  raster.setTransform(toPixel);
  for (const auto& call : m_dest.callsNamed("polylineProc"))
    raster.drawPolyline(call.points, 0xFFFFFF);
  std::vector<int> rows;
  for (const auto& [x, y] : raster.litPixels()) {
    EXPECT_EQ(y % 10, 0) << x << "," << y;
    EXPECT_GE(x, 10);
    EXPECT_LE(x, 110);
    if (std::find(rows.begin(), rows.end(), y) == rows.end())
      rows.push_back(y);
  }
  EXPECT_GE(rows.size(), 9u);
  // Each stroke row is set across the square.
  for (int y : rows)
    for (int x = 11; x < 110; ++x)
      EXPECT_TRUE(raster.isLit(x, y)) << x << "," << y;
}

TEST_F(GiPlotGenerator, RegistrationErrorsAreReported) {
  try {
    OdGiPlotGenerator::rxInit();
    FAIL();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
}

} // namespace
