// The evaluation of hatches: the tolerance record, the flattening of loops (loops left out of
// solid fills, joins, closing, the polyline offset), the fill triangles, the pattern dashes in
// the loops with the density limit, the count of evaluated dashes and the subentities built on
// it.

#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/entities/curves/OdDbCurves.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeTol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace hatch_test;

namespace {

constexpr double kPi = std::numbers::pi;
using Loop = OdDbHatchImpl::Loop;

// gtest builds a new fixture for each test. Hatches are assembled by writing the impl's fields
// directly, so a test decides loops, pattern and style itself and then calls evaluateHatch or the
// count.
class HatchEvaluation : public ::testing::Test {
protected:
  // A hatch of the loops: a solid fill, or the pattern lines (in pattern units, placed at the
  // origin with scale 1).
  static OdDbHatchPtr makeHatch(std::vector<Loop> loops, bool solid,
                                OdHatchPattern pattern = OdHatchPattern()) {
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    // A pattern of its own lines, which no pattern file holds.
    if (solid)
      hatch->setPattern(1, OdString(u"SOLID"));
    else
      implOf(hatch)->m_patternName = OdString(u"TEST");
    // Written for both branches: the pattern branch has set only the name so far, and without this
    // line its type would stay at whatever a new hatch starts with.
    implOf(hatch)->m_patternType = 1;
    OdDbHatchImpl* impl = implOf(hatch);
    // The loops are moved, not copied, so a caller builds its vector, passes it with std::move and
    // must not read it afterwards.
    for (Loop& loop : loops)
      impl->m_loops.push_back(std::move(loop));
    // The pattern is a by-value parameter that is placed in place and then stored. Tests that edit
    // m_patternLines[0] later therefore change placed values, not pattern units. The default
    // pattern is empty, which is what solid fills get.
    oddbPlacePatternLines(pattern, OdGePoint2d::kOrigin, 1.0, 0.0);
    impl->m_patternLines = pattern;
    // A pixel size as if the hatch had been drawn. The test of a hatch that was never drawn
    // replaces it with 1e10.
    impl->m_cachedPixelSize = 0.01;
    return hatch;
  }
  // Builds a pattern of one line family. The offset is (0, spacing) in the line's own frame, so
  // spacing is the distance across the lines at any angle once they are placed. No dashes means
  // continuous lines; a positive dash is drawn and a negative one is a gap.
  static OdHatchPattern lines(double degrees, double spacing, std::vector<double> dashes = {}) {
    OdHatchPatternLine line;
    line.angle = degrees * kPi / 180.0;
    line.patternOffset.set(0.0, spacing);
    for (const double dash : dashes)
      line.dashes.append(dash);
    OdHatchPattern pattern;
    pattern.append(line);
    return pattern;
  }
  // Corners run counterclockwise from the lower left one. The loop flattens to four segments, the
  // number the flattening tests count on.
  static Loop square(double x, double y, double size, OdInt32 type = 0) {
    return lineLoop({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, type);
  }
  // The area of the fill shell's triangles.
  static double fillArea(const OdDbHatchImpl* impl) {
    // The shell is dereferenced without a check, so a test must know that the evaluation produced
    // one; a fill that comes out empty leaves the pointer null.
    const OdDbHatchImpl::FillShell& shell = *impl->m_cachedGeometry;
    double area = 0.0;
    // A face is stored as its corner count followed by the corner indices, so a triangle takes
    // four entries: 3, a, b, c. The stride of 4 holds only for triangles, which the check below
    // confirms for each face, and the bound f + 3 keeps a cut-off last face from being read.
    for (OdUInt32 f = 0; f + 3 < shell.faceList.length(); f += 4) {
      EXPECT_EQ(shell.faceList[f], 3);
      const OdGePoint3d& a = shell.vertices[OdUInt32(shell.faceList[f + 1])];
      const OdGePoint3d& b = shell.vertices[OdUInt32(shell.faceList[f + 2])];
      const OdGePoint3d& c = shell.vertices[OdUInt32(shell.faceList[f + 3])];
      // Half the absolute cross product in the plane, so the turning direction of a triangle does
      // not matter. Overlapping triangles would be counted twice and push the sum above the true
      // area.
      area += 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return area;
  }
  // Runs only the flattening step, without evaluating fill or dashes, and drops the loop indices
  // and types. It therefore works for a pattern hatch that has no pattern lines.
  static OdUInt32 flattenedCount(const OdDbHatchImpl* impl) {
    OdArray<OdGeLineSeg2d> segments;
    OdGeIntArray segmentLoops;
    OdGeIntArray loopTypes;
    impl->flattenLoops(segments, segmentLoops, loopTypes);
    return segments.length();
  }

  // As a fixture member it is set up before the test body and torn down after it, so it outlives
  // the hatches held in the body's local pointers.
  HatchScope m_scope;
};

} // namespace

// The vector tolerance is a third of the base value whatever the segments are. The point tolerance
// is the base times the width plus height of the box around the start points, with a factor of at
// least 1. Starts (-10, 0) and (30, 5) give 40 + 5 = 45; starts (0, 0) and (0.2, 0.1) give 0.3,
// which is raised to 1, as for no segments.
TEST_F(HatchEvaluation, TheToleranceRecordFollowsTheBoxOfTheSegmentStarts) {
  const struct {
    std::vector<OdGeLineSeg2d> segments;
    double pointTolerance;
  } cases[] = {
      {{}, 2e-11},
      {{OdGeLineSeg2d({0, 0}, {0.2, 0.1}), OdGeLineSeg2d({0.2, 0.1}, {0, 0})}, 2e-11},
      {{OdGeLineSeg2d({-10, 0}, {30, 5}), OdGeLineSeg2d({30, 5}, {-10, 0})}, 45 * 2e-11},
  };
  for (const auto& c : cases) {
    OdArray<OdGeLineSeg2d> segments;
    for (const OdGeLineSeg2d& segment : c.segments)
      segments.append(segment);
    OdGeTol tolerance;
    OdGeExtents2d extents;
    oddbHatchTolerances(tolerance, 2e-11, segments, extents);
    EXPECT_DOUBLE_EQ(tolerance.equalVector(), 2e-11 / 3.0);
    EXPECT_DOUBLE_EQ(tolerance.equalPoint(), c.pointTolerance);
  }
}

// Having nothing to draw is a success, not an error: the result is eOk, the cache counts as valid
// and the number of dashes is 0. The limit of 100000 is far above what the hatches here produce,
// so it plays no part.
TEST_F(HatchEvaluation, HatchesWithoutGeometryEvaluateToNothing) {
  const OdDbHatchPtr empty = makeHatch({}, false, lines(0, 1));
  EXPECT_EQ(implOf(empty)->evaluateHatch(100000), eOk);
  EXPECT_TRUE(implOf(empty)->m_cacheValid);
  EXPECT_EQ(empty->evaluatedSegmentCount(), 0u);
  // A solid fill of fewer than three segments has no fill.
  std::vector<Loop> loops;
  loops.push_back(lineLoop({{0, 0}, {4, 0}}));
  const OdDbHatchPtr thin = makeHatch(std::move(loops), true);
  EXPECT_EQ(implOf(thin)->evaluateHatch(100000), eOk);
  // The shell is null in this case rather than present and empty, so code that uses the fill has
  // to test the pointer first.
  EXPECT_TRUE(implOf(thin)->m_cachedGeometry.isNull());
  EXPECT_EQ(thin->evaluatedSegmentCount(), 0u);
}

// The 2 × 2 inner loop is a hole in the 10 × 10 outer one, so the triangles must add up to 100 - 4
// = 96.
TEST_F(HatchEvaluation, SolidFillTrianglesCoverTheAreaInsideTheLoops) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 10, OdDbHatchImpl::kExternalLoop));
  loops.push_back(square(4, 4, 2));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), true);
  OdDbHatchImpl* impl = implOf(hatch);
  EXPECT_EQ(impl->evaluateHatch(100000), eOk);
  ASSERT_FALSE(impl->m_cachedGeometry.isNull());
  EXPECT_NEAR(fillArea(impl), 96.0, 1e-9);
  const OdDbHatchImpl::FillShell& shell = *impl->m_cachedGeometry;
  // Each triangle has four face list entries and three edge flags, hence the cross-multiplied
  // comparison. Eight triangles, for instance, would have 32 entries and 24 flags: 24 * 4 = 32 *
  // 3.
  EXPECT_EQ(shell.edgeVisibility.length() * 4, shell.faceList.length() * 3);
  EXPECT_TRUE(shell.vertexColors.isEmpty());
  // The area alone would not show triangles lying outside the loops, so each vertex is also
  // checked against the square and against the plane z = 0.
  for (const OdGePoint3d& vertex : shell.vertices) {
    EXPECT_EQ(vertex.z, 0.0);
    EXPECT_TRUE(vertex.x >= 0 && vertex.x <= 10 && vertex.y >= 0 && vertex.y <= 10);
  }
  // The ignore style fills the external loop whole; no dashes for a solid fill.
  impl->m_hatchStyle = 2;
  // The style was written straight into its field, yet the fill changes: evaluateHatch computes
  // anew on each of these calls instead of returning the earlier result.
  EXPECT_EQ(impl->evaluateHatch(100000), eOk);
  EXPECT_NEAR(fillArea(impl), 100.0, 1e-9);
  EXPECT_TRUE(impl->m_segmentStartPoints.isEmpty());
}

// The loop type is a set of bits. A textbox bit or a text island bit alone keeps the loop in a
// solid fill, and only the two together leave it out. A pattern hatch keeps the loop in all six
// cases.
TEST_F(HatchEvaluation, SolidFillsLeaveOutOpenDuplicateAndTextIslandLoops) {
  const struct {
    OdInt32 type;
    bool keptInSolidFill;
  } cases[] = {
      {0, true},
      {OdDbHatchImpl::kNotClosedLoop, false},
      {OdDbHatchImpl::kDuplicateLoop, false},
      {OdDbHatchImpl::kTextIslandLoop | OdDbHatchImpl::kTextboxLoop, false},
      {OdDbHatchImpl::kTextboxLoop, true},
      {OdDbHatchImpl::kTextIslandLoop, true},
  };
  for (const auto& c : cases) {
    for (const bool solid : {true, false}) {
      std::vector<Loop> loops;
      loops.push_back(square(0, 0, 1, c.type));
      const OdDbHatchPtr hatch = makeHatch(std::move(loops), solid);
      // A kept square gives its four segments and a loop left out gives none, so 4 or 0 tells the
      // two outcomes apart.
      EXPECT_EQ(flattenedCount(implOf(hatch)), (!solid || c.keptInSolidFill) ? 4u : 0u)
          << c.type << (solid ? " solid" : " pattern");
    }
  }
}

// The lines run from (2, 0) to (3, 0) and back, a spur on the circle that encloses no area. A
// solid fill drops the whole loop because of it, while a pattern hatch still uses the loop.
TEST_F(HatchEvaluation, ACircleWithTwoLinesIsLeftOutOfSolidFillsOnly) {
  // A lambda rather than one shared loop, because each hatch takes its loop by move.
  const auto loop = [] {
    Loop circleAndLines;
    circleAndLines.edges.push_back(std::make_unique<OdGeCircArc2d>(OdGePoint2d(0, 0), 2.0));
    circleAndLines.edges.push_back(
        std::make_unique<OdGeLineSeg2d>(OdGePoint2d(2, 0), OdGePoint2d(3, 0)));
    circleAndLines.edges.push_back(
        std::make_unique<OdGeLineSeg2d>(OdGePoint2d(3, 0), OdGePoint2d(2, 0)));
    return circleAndLines;
  };
  std::vector<Loop> solidLoops;
  solidLoops.push_back(loop());
  // Has to run before the loops are moved into the hatch on the next line.
  EXPECT_TRUE(OdDbHatchImpl::isCurveWithTwoLinesLoop(solidLoops.front().edges, 0.01));
  const OdDbHatchPtr solid = makeHatch(std::move(solidLoops), true);
  EXPECT_EQ(implOf(solid)->evaluateHatch(100000), eOk);
  // The loop left out was the only one, so no fill remains.
  EXPECT_TRUE(implOf(solid)->m_cachedGeometry.isNull());

  std::vector<Loop> patternLoops;
  patternLoops.push_back(loop());
  const OdDbHatchPtr pattern = makeHatch(std::move(patternLoops), false, lines(0, 0.5));
  EXPECT_EQ(implOf(pattern)->evaluateHatch(100000), eOk);
  // Only the presence of dashes is checked, since their number depends on how the circle is
  // sampled and cut.
  EXPECT_GT(pattern->evaluatedSegmentCount(), 0u);
}

// Two different repairs are covered. A gap between neighbouring edges gets a segment of its own,
// and an open end is closed either by moving the last end point, as for the line loop, or by
// adding a segment, as for the single spline.
TEST_F(HatchEvaluation, SolidFillsJoinGapsAndCloseTheirLoops) {
  // Three sides of a square with a gap of 1 before the last one, which stops 1.0 short of the
  // start.
  const auto gapped = [] {
    // Made anew for each hatch, as the loop is moved into it. The four edges are kept with their
    // gaps; nothing is joined until the hatch is flattened.
    Loop loop;
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(0, 0), OdGePoint2d(10, 0)));
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(10, 1), OdGePoint2d(10, 10)));
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(10, 10), OdGePoint2d(0, 10)));
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(0, 10), OdGePoint2d(0, 1)));
    return loop;
  };
  std::vector<Loop> solidLoops;
  solidLoops.push_back(gapped());
  const OdDbHatchPtr solid = makeHatch(std::move(solidLoops), true);
  OdArray<OdGeLineSeg2d> segments;
  OdGeIntArray segmentLoops;
  OdGeIntArray loopTypes;
  // Four edges become five segments: edge 0, the join from (10, 0) to (10, 1), then edges 1 to 3
  // at indices 2 to 4. The loop is closed without a sixth segment, as index 4 now ends at (0, 0)
  // instead of (0, 1).
  implOf(solid)->flattenLoops(segments, segmentLoops, loopTypes);
  // One joining segment; the last end moved onto the first start.
  ASSERT_EQ(segments.length(), 5u);
  EXPECT_EQ(segments[1].startPoint(), OdGePoint2d(10, 0));
  EXPECT_EQ(segments[1].endPoint(), OdGePoint2d(10, 1));
  EXPECT_EQ(segments[4].endPoint(), OdGePoint2d(0, 0));
  EXPECT_EQ(implOf(solid)->evaluateHatch(100000), eOk);
  // Joined and closed, the outline is the full 10 × 10 square, so the gaps cost no area.
  EXPECT_NEAR(fillArea(implOf(solid)), 100.0, 1e-9);
  // A pattern hatch takes the edges as they are.
  std::vector<Loop> patternLoops;
  patternLoops.push_back(gapped());
  EXPECT_EQ(flattenedCount(implOf(makeHatch(std::move(patternLoops), false))), 4u);

  // A loop of one spline that ends 1.0 from its start gets a closing segment.
  OdGeKnotVector knots;
  // Six knots are the three control points plus degree 2 plus 1. The triple end knots make the
  // curve start at its first control point and end at its last, (10, 1), which is what leaves the
  // loop open.
  const double values[] = {0, 0, 0, 1, 1, 1};
  knots.set(6, values);
  OdGePoint2dArray points;
  for (const OdGePoint2d& point : {OdGePoint2d(0, 0), OdGePoint2d(5, 10), OdGePoint2d(10, 1)})
    points.append(point);
  Loop spline;
  spline.edges.push_back(std::make_unique<OdGeNurbCurve2d>(2, knots, points));
  std::vector<Loop> splineLoops;
  splineLoops.push_back(std::move(spline));
  const OdDbHatchPtr splineHatch = makeHatch(std::move(splineLoops), true);
  // The three arrays still hold the first hatch's results and are emptied so that the count and
  // the last segment below belong to the spline alone.
  segments.clear();
  segmentLoops.clear();
  loopTypes.clear();
  implOf(splineHatch)->flattenLoops(segments, segmentLoops, loopTypes);
  // The number of samples on the spline is not fixed here. More than three segments means several
  // samples plus the closing one, and the assertion also guards the call of last().
  ASSERT_GT(segments.length(), 3u);
  // The sampled end of the curve is compared within tolerance, while the closing segment must end
  // exactly on the loop's first start point.
  EXPECT_TRUE(segments.last().startPoint().isEqualTo(OdGePoint2d(10, 1)));
  EXPECT_EQ(segments.last().endPoint(), OdGePoint2d(0, 0));
}

// The polyline loop gives segments 0 to 3 and the line loop segments 4 to 7. With the offset (10,
// 20) the polyline's corner (0, 0) moves to (10, 20), while the corner (5, 5) of the line loop
// stays.
TEST_F(HatchEvaluation, OnlyPolylineSamplesMoveByTheOffsetVector) {
  std::vector<Loop> loops;
  loops.push_back(polylineLoop({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
  loops.push_back(square(5, 5, 1));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), true);
  OdDbHatchImpl* impl = implOf(hatch);
  impl->m_offsetVector.set(10, 20);
  OdArray<OdGeLineSeg2d> segments;
  OdGeIntArray segmentLoops;
  OdGeIntArray loopTypes;
  impl->flattenLoops(segments, segmentLoops, loopTypes);
  ASSERT_EQ(segments.length(), 8u);
  EXPECT_EQ(segments[0].startPoint(), OdGePoint2d(10, 20));
  EXPECT_EQ(segments[4].startPoint(), OdGePoint2d(5, 5));
  // segmentLoops runs parallel to the segments and holds the loop index of each, so it changes
  // from 0 to 1 at segment 4. loopTypes has one entry per loop instead.
  EXPECT_EQ(segmentLoops[3], 0);
  EXPECT_EQ(segmentLoops[4], 1);
  EXPECT_EQ(loopTypes.length(), 2u);
}

TEST_F(HatchEvaluation, PatternDashesLieInsideTheLoopsAlongTheirLines) {
  // Lines at 45 degrees 0.5 apart over a 10 × 10 square far from the origin, with a 2 × 2 hole.
  const OdGePoint2d corner(1e6, -2e6);
  std::vector<Loop> loops;
  loops.push_back(square(corner.x, corner.y, 10));
  loops.push_back(square(corner.x + 4, corner.y + 4, 2));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), false, lines(45, 0.5));
  OdDbHatchImpl* impl = implOf(hatch);
  EXPECT_EQ(impl->evaluateHatch(100000), eOk);
  const OdUInt32 count = hatch->evaluatedSegmentCount();
  ASSERT_GT(count, 10u);
  // Dash i runs from start point i to end point i, so both arrays must have the same length.
  EXPECT_EQ(impl->m_segmentEndPoints.length(), count);
  double length = 0.0;
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdGePoint2d& start = impl->m_segmentStartPoints[i];
    const OdGePoint2d& end = impl->m_segmentEndPoints[i];
    for (const OdGePoint2d& p : {start, end}) {
      // Coordinates relative to the corner, so the bounds read as 0 to 10 for the square and 4 to
      // 6 for the hole.
      const double x = p.x - corner.x;
      const double y = p.y - corner.y;
      EXPECT_TRUE(x > -1e-6 && x < 10 + 1e-6 && y > -1e-6 && y < 10 + 1e-6) << x << ", " << y;
      // Ends on the edge of the hole are expected, as the dashes are cut there. Only a point more
      // than 1e-6 inside the hole fails.
      EXPECT_FALSE(x > 4 + 1e-6 && x < 6 - 1e-6 && y > 4 + 1e-6 && y < 6 - 1e-6) << x << ", " << y;
    }
    const OdGeVector2d along = end - start;
    // A dash at 45 degrees covers the same distance in x and y. The absolute values accept either
    // direction along the line.
    EXPECT_NEAR(std::fabs(along.x), std::fabs(along.y), 1e-6);
    length += along.length();
  }
  // Solid lines fill the area at the spacing: 96 / 0.5, within a line's length.
  EXPECT_NEAR(length, 96.0 / 0.5, 15.0);
}

// The limit is inclusive: eleven dashes pass a limit of 11 and are refused at 10. A refused hatch
// keeps no dashes at all, not the ones found before the limit was reached.
TEST_F(HatchEvaluation, TheDensityLimitRefusesFamiliesAndDashesOverIt) {
  // Eleven horizontal lines of one dash each cross the square: y = 0.5, 1.5, ... 10.5 within
  // [0, 11].
  const auto hatch = [](OdUInt32 limit, OdResult expected, OdUInt32 dashes) {
    std::vector<Loop> loops;
    loops.push_back(square(0, 0, 11));
    const OdDbHatchPtr made = makeHatch(std::move(loops), false, lines(0, 1));
    OdDbHatchImpl* impl = implOf(made);
    // Half a unit up from the origin keeps the lines off the square's edges at y = 0 and y = 11,
    // so the count of eleven does not hang on how lines along an edge are treated.
    impl->m_patternLines[0].basePoint.set(0, 0.5);
    EXPECT_EQ(impl->evaluateHatch(limit), expected) << limit;
    // The cache is valid after a refusal too, so the empty result stands as the hatch's evaluated
    // state.
    EXPECT_TRUE(impl->m_cacheValid);
    EXPECT_EQ(impl->m_segmentStartPoints.length(), dashes) << limit;
    EXPECT_EQ(impl->m_segmentEndPoints.length(), dashes) << limit;
  };
  hatch(11, eOk, 11);
  hatch(100, eOk, 11);
  // Eleven lines need more than ten: refused by the family test or the dash count.
  hatch(10, eHatchIsTooDenseIgnoring, 0);
  hatch(2, eHatchIsTooDenseIgnoring, 0);

  // Dashes of 0.5 with gaps of 0.5: 11 per line; 121 dashes pass a limit of 121, not 120.
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 11));
  const OdDbHatchPtr dashed = makeHatch(std::move(loops), false, lines(0, 1, {0.5, -0.5}));
  OdDbHatchImpl* impl = implOf(dashed);
  // With the base at x = 0.25 the dashes run 0.25 to 0.75, 1.25 to 1.75 and so on up to 10.25 to
  // 10.75. All eleven lie whole inside the square, and eleven lines of them make 121.
  impl->m_patternLines[0].basePoint.set(0.25, 0.5);
  EXPECT_EQ(impl->evaluateHatch(121), eOk);
  EXPECT_EQ(impl->m_segmentStartPoints.length(), 121u);
  // The same hatch still holds 121 dashes from the call above, so this also checks that a refusal
  // clears earlier results.
  EXPECT_EQ(impl->evaluateHatch(120), eHatchIsTooDenseIgnoring);
  EXPECT_TRUE(impl->m_segmentStartPoints.isEmpty());
}

// An offset of (1, 0) shifts each line along itself, so neighbouring lines are 0 apart and no
// number of them would cross the square. The evaluation skips such a family and still succeeds.
TEST_F(HatchEvaluation, AFamilyWithoutSpacingAcrossItsLinesGivesNothing) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 4));
  OdHatchPattern pattern = lines(0, 1);
  // Made without lines first. The changed family is then stored directly and does not pass through
  // the placing step.
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), false);
  OdHatchPatternLine& line = pattern[0];
  line.patternOffset.set(1, 0);
  implOf(hatch)->m_patternLines = pattern;
  EXPECT_EQ(implOf(hatch)->evaluateHatch(100000), eOk);
  EXPECT_EQ(hatch->evaluatedSegmentCount(), 0u);
}

// Asking for the count evaluates the hatch when no valid result is held. The square of side 3 is
// crossed at y = 0.5, 1.5 and 2.5, which gives 3.
TEST_F(HatchEvaluation, TheSegmentCountEvaluatesAHatchNeverDrawnAtPixelSizeZero) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 3));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), false, lines(0, 1));
  OdDbHatchImpl* impl = implOf(hatch);
  impl->m_patternLines[0].basePoint.set(0, 0.5);
  impl->m_cachedPixelSize = 1e10;
  EXPECT_EQ(hatch->evaluatedSegmentCount(), 3u);
  // Counting leaves the stored pixel size alone, so the hatch still reads as never drawn although
  // its cache is now valid.
  EXPECT_EQ(impl->m_cachedPixelSize, 1e10);
  EXPECT_TRUE(impl->m_cacheValid);
  // A changed hatch counts again: lines at y = 0.5, 1, ... 2.5 (those on the edges give none).
  impl->m_patternLines[0].patternOffset.set(0, 0.5);
  // The spacing was changed by a plain field write, which cannot mark the result as stale. The
  // call of the setter is what makes the hatch evaluate again on the next count.
  hatch->setHatchStyle(0);
  EXPECT_EQ(hatch->evaluatedSegmentCount(), 5u);
}

// The square has three dashes, at y = 0.5, 1.5 and 2.5. Subentity indices count from 1, so 1 to 3
// are valid while 0 and 4 are errors.
TEST_F(HatchEvaluation, EdgeSubentitiesAreTheEvaluatedDashes) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 3));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), false, lines(0, 1));
  OdDbHatchImpl* impl = implOf(hatch);
  impl->m_patternLines[0].basePoint.set(0, 0.5);
  hatch->setNormal(OdGeVector3d(0, 0, -1));
  impl->m_elevation = 2.0;
  // The list of object ids is empty, so the path names a subentity of the hatch itself.
  const auto path = [](OdDb::SubentType type, OdInt32 index) {
    return OdDbSubentityPath(OdDbObjectIdArray(), type, index);
  };
  const struct {
    OdDbSubentityPath path;
    OdResult result;
  } cases[] = {
      {path(OdDb::kEdgeSubentType, 1), eOk},
      {path(OdDb::kEdgeSubentType, 3), eOk},
      {path(OdDb::kEdgeSubentType, 0), eInvalidIndex},
      {path(OdDb::kEdgeSubentType, 4), eInvalidIndex},
      {path(OdDb::kFaceSubentType, 2), eWrongSubentityType},
  };
  for (const auto& c : cases) {
    OdGsMarkerArray markers;
    // The marker of a dash equals its subentity index. A failed call must give a null copy as
    // well.
    EXPECT_EQ(hatch->getGsMarkersAtSubentPath(c.path, markers), c.result) << c.path.index();
    if (c.result == eOk) {
      ASSERT_EQ(markers.length(), 1u);
      EXPECT_EQ(markers[0], c.path.index());
    }
    const OdDbEntityPtr copy = hatch->subentityAsEntity(c.path);
    EXPECT_EQ(copy.isNull(), c.result != eOk);
    // The hatch's own operations answer as the entity's.
    OdGsMarkerArray own;
    EXPECT_EQ(hatch->gsMarkersOfSubentity(c.path, own), c.result);
    EXPECT_EQ(own.length(), markers.length());
    EXPECT_EQ(hatch->subentityCopy(c.path).isNull(), copy.isNull());
  }
  // The dash as a line in the world: the plane of normal −z at elevation 2.
  const OdDbLinePtr line = OdDbLine::cast(hatch->subentityAsEntity(path(OdDb::kEdgeSubentType, 1)));
  ASSERT_FALSE(line.isNull());
  // The right-hand matrix acts first: the dash is raised by 2 in its own plane and then turned
  // into the world. As the normal points down, elevation 2 becomes z = -2, which is checked below.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(OdGeVector3d(0, 0, -1)) *
                               OdGeMatrix3d::translation(OdGeVector3d(0, 0, 2));
  // Index 0 here belongs to subentity index 1.
  const OdGePoint2d& start = impl->m_segmentStartPoints[0];
  const OdGePoint2d& end = impl->m_segmentEndPoints[0];
  EXPECT_TRUE(line->startPoint().isEqualTo(OdGePoint3d(start.x, start.y, 0).transformBy(toWorld)));
  EXPECT_TRUE(line->endPoint().isEqualTo(OdGePoint3d(end.x, end.y, 0).transformBy(toWorld)));
  EXPECT_EQ(line->startPoint().z, -2.0);

  // A solid fill has no edge subentities.
  std::vector<Loop> solidLoops;
  solidLoops.push_back(square(0, 0, 3));
  const OdDbHatchPtr solid = makeHatch(std::move(solidLoops), true);
  OdGsMarkerArray markers;
  // The type of the path is right and the index would fit a pattern hatch, so the refusal comes
  // from the hatch being solid. It is eInvalidInput, not the eInvalidIndex of an index out of
  // range.
  EXPECT_EQ(solid->getGsMarkersAtSubentPath(path(OdDb::kEdgeSubentType, 1), markers),
            eInvalidInput);
  EXPECT_TRUE(solid->subentityAsEntity(path(OdDb::kEdgeSubentType, 1)).isNull());
}
