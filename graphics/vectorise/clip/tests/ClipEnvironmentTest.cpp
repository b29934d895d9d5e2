// The prism clip environment: the slab steps, the crossings of lines with the boundary, the
// inside tests, and polylines clipped into pieces.

#include "graphics/vectorise/clip/OdGiClipEnvironment.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"

#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using OdGiClip::Environment;
using OdGiClip::Point2dArray;
using Polyline = std::vector<OdGePoint3d>;

constexpr double kMax = std::numeric_limits<double>::max();

Point2dArray points2d(std::initializer_list<OdGePoint2d> points) {
  Point2dArray array;
  for (const OdGePoint2d& point : points)
    array.append(point);
  return array;
}

Point2dArray reversed(const Point2dArray& points) {
  Point2dArray result;
  for (OdUInt32 i = points.length(); i-- > 0;)
    result.append(points[i]);
  return result;
}

// A U open at the top: x 0..10, y 0..10, with the notch x 4..6 down to y 5.
Point2dArray notched() {
  return points2d({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}});
}

struct Clipped {
  int result = -1;
  std::vector<OdTestConveyorCall> pieces;
};

Clipped clip(Environment& environment, const Polyline& polyline, OdGsMarker marker = -1) {
  OdTestConveyorRecorder destination;
  OdGePoint3dArray scratch;
  OdGiClip::PolylineClipReactor reactor(destination, scratch, nullptr, nullptr, marker);
  Clipped clipped;
  clipped.result = environment.clipPolyline(OdInt32(polyline.size()), polyline.data(), reactor);
  clipped.pieces = destination.calls();
  return clipped;
}

TEST(GiClipEnvironment, SetBuildsAClockwiseRingAndTheTolerances) {
  Environment environment;
  EXPECT_EQ(environment.lower(), -1.7976931348623157e308);
  EXPECT_EQ(environment.upper(), 1.7976931348623157e308);
  EXPECT_FALSE(environment.lowerEnabled());
  EXPECT_EQ(environment.width(), 1.0);
  EXPECT_EQ(environment.height(), 1.0);

  // Two corners become four, clockwise, starting at the first.
  environment.set(points2d({{1, 2}, {5, 7}}), -kMax, 4.0, 1e-9);
  const Point2dArray& ring = environment.ring();
  ASSERT_EQ(ring.length(), 4u);
  EXPECT_EQ(ring[0], OdGePoint2d(1, 2));
  EXPECT_EQ(ring[1], OdGePoint2d(1, 7));
  EXPECT_EQ(ring[2], OdGePoint2d(5, 7));
  EXPECT_EQ(ring[3], OdGePoint2d(5, 2));
  EXPECT_EQ(environment.boundary().length(), 2u);
  EXPECT_DOUBLE_EQ(environment.xyTolerance(), 7e-9);
  EXPECT_DOUBLE_EQ(environment.zTolerance(), 4e-9);
  EXPECT_TRUE(environment.upperEnabled());
  EXPECT_FALSE(environment.lowerEnabled());

  // A counter-clockwise polygon is reversed; a clockwise one kept.
  const Point2dArray counterClockwise = points2d({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  environment.set(counterClockwise, -kMax, kMax, 1e-9);
  EXPECT_EQ(environment.ring()[0], OdGePoint2d(0, 10));
  EXPECT_EQ(environment.ring()[3], OdGePoint2d(0, 0));
  EXPECT_DOUBLE_EQ(environment.zTolerance(), 1e-9) << "no plane: the relative tolerance";
  environment.set(reversed(counterClockwise), -kMax, kMax, 1e-9);
  EXPECT_EQ(environment.ring()[0], OdGePoint2d(0, 10));

  // One point is refused before anything changes.
  try {
    environment.setPoints(1, &counterClockwise[0], 0.0, 1.0, 1e-9);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  EXPECT_EQ(environment.boundary().length(), 4u);
  EXPECT_FALSE(environment.lowerEnabled());
}

TEST(GiClipEnvironment, SlabStepsNarrowTheInterval) {
  struct Row {
    const char* name;
    double a, d, c;
    int side;
    bool kept;
    double t0, t1;
  };
  const Row rows[] = {
      {"enters side 0", -1, 2, 0, 0, true, 0.5, 1},
      {"leaves side 0", 1, -2, 0, 0, true, 0, 0.5},
      {"leaves side 1", -1, 2, 0, 1, true, 0, 0.5},
      {"wholly below side 0", -3, 1, 0, 0, false, 0, 1},
      {"parallel outside side 1", 2, 0, 1, 1, false, 0, 1},
      {"parallel on the plane", 1, 0, 1, 0, true, 0, 1},
      {"leaves within the tolerance of the start", 0, -1, -1e-12, 0, true, 0, 1e-12},
      {"starts beyond the tolerance", 0, -1, 1e-6, 0, false, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double t0 = 0.0;
    double t1 = 1.0;
    EXPECT_EQ(odgiClipParamBySlab(row.a, row.d, row.c, t0, t1, row.side, 1e-9), row.kept);
    if (row.kept) {
      EXPECT_DOUBLE_EQ(t0, row.t0);
      EXPECT_DOUBLE_EQ(t1, row.t1);
    }
  }
}

TEST(GiClipEnvironment, PointsAndLinesAgainstThePrism) {
  Environment environment;
  environment.set(points2d({{0, 0}, {10, 10}}), 0.0, 5.0, 1e-9);
  // Strict tests: the boundary and the planes are outside.
  EXPECT_TRUE(environment.isXYInside({5, 5, 0}));
  EXPECT_FALSE(environment.isXYInside({10, 5, 0}));
  EXPECT_TRUE(environment.isZInside(2.5));
  EXPECT_FALSE(environment.isZInside(0.0));

  double t0 = 0.0;
  double t1 = 1.0;
  EXPECT_EQ(environment.clipLine({-5, 5, 1}, {20, 0, 0}, t0, t1), -2);
  EXPECT_DOUBLE_EQ(t0, 0.25);
  EXPECT_DOUBLE_EQ(t1, 0.75);
  t0 = 0.0;
  t1 = 1.0;
  EXPECT_EQ(environment.clipLine({-5, 5, 6}, {20, 0, 0}, t0, t1), -1) << "above the slab";

  // The notched polygon: a horizontal line at y 7 crosses it four times.
  environment.set(notched(), -kMax, kMax, 1e-9);
  EXPECT_TRUE(environment.isXYInside({2, 7, 0}));
  EXPECT_FALSE(environment.isXYInside({5, 7, 0}));
  t0 = -kMax;
  t1 = kMax;
  EXPECT_EQ(environment.clipLine({-1, 7, 0}, {1, 0, 0}, t0, t1), 4);
  const OdArray<double>& crossings = environment.crossings();
  ASSERT_EQ(crossings.length(), 4u);
  EXPECT_DOUBLE_EQ(crossings[0], 1.0);
  EXPECT_DOUBLE_EQ(crossings[1], 5.0);
  EXPECT_DOUBLE_EQ(crossings[2], 7.0);
  EXPECT_DOUBLE_EQ(crossings[3], 11.0);
  // Along the notch's floor the boundary touches the line and turns back: no crossing there.
  t0 = -kMax;
  t1 = kMax;
  EXPECT_EQ(environment.clipLine({-1, 5, 0}, {1, 0, 0}, t0, t1), 2);
}

TEST(GiClipEnvironment, PolylinesAreCutIntoInsidePieces) {
  Environment rectangle;
  rectangle.set(points2d({{0, 0}, {10, 10}}), -kMax, kMax, 1e-9);
  struct Row {
    const char* name;
    Polyline polyline;
    int result;
    std::vector<Polyline> pieces;
  };
  const Row rows[] = {
      {"wholly inside", {{1, 1, 0}, {5, 1, 0}, {5, 5, 0}}, 1, {{{1, 1, 0}, {5, 1, 0}, {5, 5, 0}}}},
      {"wholly outside", {{11, 1, 0}, {15, 1, 0}}, 2, {}},
      {"crossing", {{5, 5, 0}, {15, 5, 0}}, 0, {{{5, 5, 0}, {10, 5, 0}}}},
      {"in and out twice",
       {{-5, 5, 0}, {15, 5, 0}, {15, 7, 0}, {-5, 7, 0}},
       0,
       {{{0, 5, 0}, {10, 5, 0}}, {{10, 7, 0}, {0, 7, 0}}}},
      {"lying on an edge", {{0, 2, 0}, {0, 8, 0}}, 1, {{{0, 2, 0}, {0, 8, 0}}}},
      {"ending on an edge, then leaving",
       {{5, 5, 0}, {10, 5, 0}, {15, 5, 0}},
       0,
       {{{5, 5, 0}, {10, 5, 0}}}},
      {"lone point inside", {{5, 5, 0}}, 1, {{{5, 5, 0}}}},
      {"lone point on an edge", {{10, 5, 0}}, 2, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Clipped clipped = clip(rectangle, row.polyline);
    EXPECT_EQ(clipped.result, row.result);
    ASSERT_EQ(clipped.pieces.size(), row.pieces.size());
    for (std::size_t i = 0; i < row.pieces.size(); ++i)
      EXPECT_EQ(clipped.pieces[i].points, row.pieces[i]) << clipped.pieces[i];
  }
}

TEST(GiClipEnvironment, PolygonVerticesOnTheLineBreakOnlyWhenTheBoundaryCrosses) {
  Environment environment;
  for (const Point2dArray& boundary : {notched(), reversed(notched())}) {
    environment.set(boundary, -kMax, kMax, 1e-9);
    // Along y 5 the line runs over the notch's floor: the boundary touches from below and
    // turns back at (4, 5) and (6, 5), so the line stays inside from x 0 to x 10.
    Clipped floor = clip(environment, {{-2, 5, 0}, {12, 5, 0}});
    EXPECT_EQ(floor.result, 0);
    ASSERT_EQ(floor.pieces.size(), 1u);
    EXPECT_EQ(floor.pieces[0].points, (Polyline{{0, 5, 0}, {10, 5, 0}}));
    // Through the corner (4, 10) from above into the polygon: the piece starts at the corner.
    Clipped corner = clip(environment, {{6, 12, 0}, {2, 8, 0}});
    EXPECT_EQ(corner.result, 0);
    ASSERT_EQ(corner.pieces.size(), 1u);
    EXPECT_EQ(corner.pieces[0].points, (Polyline{{4, 10, 0}, {2, 8, 0}}));
    // A polyline at y 7 gives two pieces whatever the winding.
    Clipped across = clip(environment, {{-1, 7, 0}, {11, 7, 0}});
    ASSERT_EQ(across.pieces.size(), 2u);
    EXPECT_EQ(across.pieces[0].points, (Polyline{{0, 7, 0}, {4, 7, 0}}));
    EXPECT_EQ(across.pieces[1].points, (Polyline{{6, 7, 0}, {10, 7, 0}}));
  }
}

TEST(GiClipEnvironment, AnOutlineLyingOnAPolygonBoundaryIsKeptWhole) {
  // A clip boundary picked from a block's outline: the outline itself stays, in one piece.
  struct Row {
    const char* name;
    Point2dArray boundary;
  };
  const Row rows[] = {
      {"four points", points2d({{0, 0}, {10, 0}, {10, 10}, {0, 10}})},
      {"diamond", points2d({{5, 0}, {10, 5}, {5, 10}, {0, 5}})},
      {"concave", notched()},
  };
  for (const Row& row : rows) {
    for (const Point2dArray& boundary : {row.boundary, reversed(row.boundary)}) {
      SCOPED_TRACE(row.name);
      Environment environment;
      environment.set(boundary, -kMax, kMax, 1e-9);
      Polyline outline;
      for (const OdGePoint2d& point : boundary)
        outline.emplace_back(point.x, point.y, 0.0);
      outline.push_back(outline.front());
      const Clipped clipped = clip(environment, outline);
      EXPECT_EQ(clipped.result, 1);
      ASSERT_EQ(clipped.pieces.size(), 1u);
      EXPECT_EQ(clipped.pieces[0].points, outline) << clipped.pieces[0];
      // One edge alone is kept too.
      const Clipped edge = clip(environment, {outline[1], outline[2]});
      EXPECT_EQ(edge.result, 1);
      ASSERT_EQ(edge.pieces.size(), 1u);
    }
  }
  // Along the bottom edge of the square and on beyond it: the part on the edge stays.
  Environment square;
  square.set(points2d({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), -kMax, kMax, 1e-9);
  const Clipped beyond = clip(square, {{2, 0, 0}, {15, 0, 0}});
  EXPECT_EQ(beyond.result, 0);
  ASSERT_EQ(beyond.pieces.size(), 1u);
  EXPECT_EQ(beyond.pieces[0].points, (Polyline{{2, 0, 0}, {10, 0, 0}}));
}

TEST(GiClipEnvironment, PiecesCarryTheMarkerOfTheirFirstSegment) {
  Environment environment;
  environment.set(points2d({{0, 0}, {10, 10}}), -kMax, kMax, 1e-9);
  // Segments 0-2 outside, segment 3 enters.
  const Polyline polyline = {{-9, 5, 0}, {-8, 5, 0}, {-7, 5, 0}, {-6, 5, 0}, {5, 5, 0}};
  const Clipped clipped = clip(environment, polyline, 5);
  ASSERT_EQ(clipped.pieces.size(), 1u);
  EXPECT_EQ(clipped.pieces[0].marker, 8);
  EXPECT_EQ(clip(environment, {{5, 5, 0}}, 5).pieces.at(0).marker, 5);
  EXPECT_EQ(clip(environment, {{1, 1, 0}, {2, 2, 0}}, -1).pieces.at(0).marker, -1);
}

TEST(GiClipEnvironment, ZPlanesCutAndAPieceEndsWhereTheSlabEnds) {
  Environment slab;
  slab.set(Point2dArray(), 0.0, 5.0, 1e-9);
  const Clipped through = clip(slab, {{0, 0, -5}, {0, 0, 15}});
  EXPECT_EQ(through.result, 0);
  ASSERT_EQ(through.pieces.size(), 1u);
  EXPECT_EQ(through.pieces[0].points, (Polyline{{0, 0, 0}, {0, 0, 5}}));

  // Down to the lower plane, below it, and back up: two pieces, not one across the gap.
  const Clipped gap = clip(slab, {{0, 0, 2}, {1, 0, 0}, {2, 0, -3}, {3, 0, -3}, {4, 0, 2}});
  EXPECT_EQ(gap.result, 0);
  ASSERT_EQ(gap.pieces.size(), 2u);
  EXPECT_EQ(gap.pieces[0].points, (Polyline{{0, 0, 2}, {1, 0, 0}}));
  EXPECT_EQ(gap.pieces[1].points.front(), OdGePoint3d(3.6, 0, 0));

  Environment open;
  EXPECT_EQ(clip(open, {{1, 2, 3}, {4, 5, 6}}).result, 1) << "no boundary, no planes";
}

} // namespace
