/*
 * Checks clipping and cutting of segments and polygons against planes, lines and other polygons,
 * and the projection of a boundary onto a plane. A plane or line is given by a point and a normal,
 * and the expected results keep the side the normal points to. The clip and cut calls that return
 * a bool are expected to answer true when something was removed, also when nothing is left.
 * Expected corners are compared in order, so the tests fix the starting corner and the direction
 * of each result as well as its shape.
 */
#include "geometry/polygon/OdGeClipping.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The array is filled by appending, which lets a test write its corners as a braced list.
OdGePoint3dArray polygon3d(std::initializer_list<OdGePoint3d> points) {
  OdGePoint3dArray result;
  for (const OdGePoint3d& point : points)
    result.append(point);
  return result;
}

OdGePoint2dArray polygon2d(std::initializer_list<OdGePoint2d> points) {
  OdGePoint2dArray result;
  for (const OdGePoint2d& point : points)
    result.append(point);
  return result;
}

// Compares corner by corner, so the same outline started at another corner fails.
template <class Array, class Point>
void expectPoints(const Array& actual, const std::vector<Point>& expected) {
  // The assertion leaves this helper on a length mismatch, before the loop could index past the
  // shorter list. The calling test itself carries on.
  ASSERT_EQ(actual.length(), expected.size());
  for (OdUInt32 i = 0; i < actual.length(); ++i) {
    SCOPED_TRACE(i);
    expectNear(actual[i], expected[i], 1e-12);
  }
}

// The U opens upwards: arms x 0..1 and 2..3 reach y 3, the base lies below y 1.
const OdGePoint2dArray kU =
    polygon2d({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});

TEST(PolygonClipping, SegmentByHalfSpace) {
  const OdGePoint3d origin(0, 0, 0);
  const OdGeVector3d normal(0, 0, 1);
  struct Row {
    const char* name;
    OdGePoint3d a, b;
    bool answer;
    OdGePoint3d expectedA, expectedB;
  };
  // The normal is +z, so z >= 0 is kept. From (0, 0, 1) to (0, 0, -3) the segment meets the plane
  // at the origin, which replaces the removed end. A segment that is removed as a whole is
  // reported by the answer alone, since its ends stay as they were.
  const Row rows[] = {
      {"wholly kept", {0, 0, 1}, {1, 0, 2}, false, {0, 0, 1}, {1, 0, 2}},
      {"touching the plane is kept", {0, 0, 0}, {1, 0, 2}, false, {0, 0, 0}, {1, 0, 2}},
      {"wholly removed, ends unchanged", {0, 0, -1}, {1, 0, -2}, true, {0, 0, -1}, {1, 0, -2}},
      {"end removed", {0, 0, 1}, {0, 0, -3}, true, {0, 0, 1}, {0, 0, 0}},
      {"start removed", {2, 0, -1}, {2, 0, 1}, true, {2, 0, 0}, {2, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The call changes both ends in place, so it works on copies of the constant row.
    OdGePoint3d a = row.a;
    OdGePoint3d b = row.b;
    EXPECT_EQ(row.answer, odgeClipSegmentByHalfSpace(a, b, origin, normal));
    expectNear(a, row.expectedA);
    expectNear(b, row.expectedB);
  }
  // Within t of the plane on the removed side still counts as kept.
  OdGePoint3d a(0, 0, -1e-4);
  OdGePoint3d b(0, 0, 5);
  // The start lies 1e-4 below the plane, inside the point tolerance of 1e-3, so nothing counts as
  // removed.
  EXPECT_FALSE(odgeClipSegmentByHalfSpace(a, b, origin, normal, OdGeTol(1e-3, 1e-10)));

  // With t below 1e-10, a start within 1e-10 on the removed side still keeps the start and
  // moves the end onto the plane.
  struct BandRow {
    const char* name;
    double startZ;
    OdGePoint3d expectedA, expectedB;
  };
  // Both starts lie further out than the tolerance of 1e-12 passed below, and the fixed band of
  // 1e-10 decides between them: at -5e-11 the start survives and the end drops to z 0, at -2e-10
  // the start moves to z 0 and the end stays.
  const BandRow bandRows[] = {
      {"start inside the band", -5e-11, {0, 0, -5e-11}, {0, 0, 0}},
      {"start beyond the band", -2e-10, {0, 0, 0}, {0, 0, 1}},
  };
  for (const BandRow& row : bandRows) {
    SCOPED_TRACE(row.name);
    OdGePoint3d start(0, 0, row.startZ);
    OdGePoint3d end(0, 0, 1);
    EXPECT_TRUE(odgeClipSegmentByHalfSpace(start, end, origin, normal, OdGeTol(1e-12, 1e-12)));
    // A bound of 1e-15 is needed to tell a start left at -5e-11 from one moved to 0.
    EXPECT_NEAR(start.z, row.expectedA.z, 1e-15);
    EXPECT_NEAR(end.z, row.expectedB.z, 1e-15);
  }
}

TEST(PolygonClipping, PolygonByHalfSpace) {
  const OdGePoint3dArray square = polygon3d({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  OdGePoint3dArray result;
  // The normal -x keeps x <= 1, so the corners at x 2 give way to the crossings (1, 0) and (1, 2).
  odgeClipPolygonByHalfSpace(square, result, OdGePoint3d(1, 0, 0), OdGeVector3d(-1, 0, 0));
  expectPoints(result, std::vector<OdGePoint3d>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}});

  // The same result array is passed again without clearing; exactly four corners are expected, so
  // the call must replace what the array held.
  odgeClipPolygonByHalfSpace(square, result, OdGePoint3d(-1, 0, 0), OdGeVector3d(1, 0, 0));
  expectPoints(result, std::vector<OdGePoint3d>{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});

  odgeClipPolygonByHalfSpace(square, result, OdGePoint3d(5, 0, 0), OdGeVector3d(1, 0, 0));
  EXPECT_TRUE(result.isEmpty());
}

TEST(PolygonClipping, PolygonByHalfPlaneKeepsVertexOnLineOnce) {
  // The apex (1, 2) lies on the line y = 2; the kept side is below it.
  const std::vector<OdGePoint2d> triangle{{0, 0}, {2, 0}, {1, 2}};
  OdGePoint2dArray result;
  odgeClipPolygonByHalfPlane(triangle.data(), 3, result, OdGePoint2d(0, 2), OdGeVector2d(0, -1));
  expectPoints(result, std::vector<OdGePoint2d>{{0, 0}, {2, 0}, {1, 2}});

  // Cut at y = 1, keeping the top: the tip and the two crossings.
  odgeClipPolygonByHalfPlane(triangle.data(), 3, result, OdGePoint2d(0, 1), OdGeVector2d(0, 1));
  // Both slanted edges are cut halfway: (2, 0) to (1, 2) at (1.5, 1), and (1, 2) to (0, 0) at
  // (0.5, 1). The two base corners are dropped, so the first crossing leads the result.
  expectPoints(result, std::vector<OdGePoint2d>{{1.5, 1}, {1, 2}, {0.5, 1}});

  odgeClipPolygonByHalfPlane(triangle.data(), 3, result, OdGePoint2d(0, 3), OdGeVector2d(0, 1));
  EXPECT_TRUE(result.isEmpty());

  // Null points with a count of 3 must throw and not pass as an empty polygon.
  EXPECT_THROW(
      odgeClipPolygonByHalfPlane(nullptr, 3, result, OdGePoint2d(0, 3), OdGeVector2d(0, 1)),
      OdError);
}

TEST(PolygonClipping, CutSquareThroughMiddle) {
  const OdGePoint3dArray square = polygon3d({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  OdGePoint3dArrayArray pieces;
  EXPECT_TRUE(odgeCutPolygonByPlane(square, pieces, OdGePoint3d(1, 0, 0), OdGeVector3d(1, 0, 0)));
  // Only the half with x >= 1 is delivered; the half cut off is not added as a second piece.
  ASSERT_EQ(pieces.length(), 1u);
  expectPoints(pieces[0], std::vector<OdGePoint3d>{{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}});
}

TEST(PolygonClipping, CutKeptAndRemovedPolygons) {
  const OdGePoint3dArray triangle = polygon3d({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
  // The list starts with one polygon so that appending can be told from replacing.
  const OdGePoint3dArray earlier = polygon3d({{9, 9, 9}});
  OdGePoint3dArrayArray pieces;
  pieces.append(earlier);
  // Wholly kept: appended unchanged after what the list held.
  EXPECT_FALSE(odgeCutPolygonByPlane(triangle, pieces, OdGePoint3d::kOrigin, OdGeVector3d::kZAxis));
  ASSERT_EQ(pieces.length(), 2u);
  expectPoints(pieces[1], std::vector<OdGePoint3d>{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
  // Wholly removed: nothing, answer true.
  EXPECT_TRUE(odgeCutPolygonByPlane(triangle, pieces, OdGePoint3d(0, 0, 2), OdGeVector3d::kZAxis));
  EXPECT_EQ(pieces.length(), 2u);
  // Empty: nothing, answer false.
  EXPECT_FALSE(odgeCutPolygonByPlane(OdGePoint3dArray(), pieces, OdGePoint3d::kOrigin,
                                     OdGeVector3d::kZAxis));
  EXPECT_EQ(pieces.length(), 2u);
}

TEST(PolygonClipping, CutUShapeAcrossBothArms) {
  // Keeping the tops of the arms gives two pieces.
  OdGePoint2dArrayArray pieces;
  // The cut at y 2 leaves the rectangles above it, the right arm first because the outline of the
  // U reaches it first.
  EXPECT_TRUE(odgeCutPolygonByLine(kU, pieces, OdGePoint2d(0, 2), OdGeVector2d(0, 1)));
  ASSERT_EQ(pieces.length(), 2u);
  expectPoints(pieces[0], std::vector<OdGePoint2d>{{3, 2}, {3, 3}, {2, 3}, {2, 2}});
  expectPoints(pieces[1], std::vector<OdGePoint2d>{{1, 2}, {1, 3}, {0, 3}, {0, 2}});

  // Keeping the base: the two runs along the cut are joined into one polygon.
  pieces.clear();
  // Below y 2 the base still connects the arms, so one outline of eight corners is left. The cut
  // runs along it from (1, 2) to (0, 2) and again on the closing edge from (3, 2) to (2, 2).
  EXPECT_TRUE(odgeCutPolygonByLine(kU, pieces, OdGePoint2d(0, 2), OdGeVector2d(0, -1)));
  ASSERT_EQ(pieces.length(), 1u);
  expectPoints(pieces[0], std::vector<OdGePoint2d>{
                              {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {3, 0}, {3, 2}});
}

TEST(PolygonClipping, CutListOfPolygons) {
  OdGePoint2dArrayArray polygons;
  polygons.append(polygon2d({{0, 0}, {1, 0}, {1, 2}, {0, 2}}));
  // This rectangle runs clockwise while the first runs counter-clockwise, so both directions pass
  // through the cut.
  polygons.append(polygon2d({{5, 0}, {5, 2}, {6, 2}, {6, 0}}));
  OdGePoint2dArrayArray pieces;
  EXPECT_TRUE(odgeCutPolygonsByLine(polygons, pieces, OdGePoint2d(0, 1), OdGeVector2d(0, 1)));
  ASSERT_EQ(pieces.length(), 2u);
  EXPECT_EQ(pieces[0].length(), 4u);
  EXPECT_EQ(pieces[1].length(), 4u);

  OdGePoint2dArrayArray none;
  // The line y = -1 lies below both rectangles: nothing is removed and the answer is false, yet
  // both are still handed on to the output.
  EXPECT_FALSE(odgeCutPolygonsByLine(polygons, none, OdGePoint2d(0, -1), OdGeVector2d(0, 1)));
  EXPECT_EQ(none.length(), 2u);
}

TEST(PolygonClipping, ProjectTwoCornerBoundary) {
  const std::vector<OdGePoint2d> corners{{1, 2}, {4, 6}};
  OdGePoint2dArray result;
  // Two points stand for opposite corners of a rectangle, so (1, 2) and (4, 6) are completed by
  // (1, 6) and (4, 2).
  odgeProjectBoundaryToPlane(corners.data(), 2, result, OdGePlane::kXYPlane,
                             OdGeMatrix3d::kIdentity);
  expectPoints(result, std::vector<OdGePoint2d>{{1, 2}, {1, 6}, {4, 6}, {4, 2}});

  // On the plane z = x each corner rises to z = x; the identity view keeps x and y.
  const OdGePlane tilted(OdGePoint3d::kOrigin, OdGeVector3d(-1, 0, 1));
  result.clear();
  odgeProjectBoundaryToPlane(corners.data(), 2, result, tilted, OdGeMatrix3d::kIdentity);
  expectPoints(result, std::vector<OdGePoint2d>{{1, 2}, {1, 6}, {4, 6}, {4, 2}});
}

TEST(PolygonClipping, ProjectWithZLimits) {
  const std::vector<OdGePoint2d> corners{{0, 0}, {4, 4}};
  OdGePoint2dArray result;
  // A level plane at z 1: inside [0, 2], outside [2, 3] and [-1, 0].
  odgeProjectBoundaryWithZLimits(corners.data(), 2, result,
                                 OdGePlane(OdGePoint3d(0, 0, 1), OdGeVector3d::kZAxis),
                                 OdGeMatrix3d::kIdentity, true, 0.0, true, 2.0);
  EXPECT_EQ(result.length(), 4u);
  // Each limit is passed as a flag and a value. With the upper one switched off, the lower limit
  // of 2 alone must reject the plane at z 1, and the four corners from the call before must not
  // remain.
  odgeProjectBoundaryWithZLimits(corners.data(), 2, result,
                                 OdGePlane(OdGePoint3d(0, 0, 1), OdGeVector3d::kZAxis),
                                 OdGeMatrix3d::kIdentity, true, 2.0, false, 0.0);
  EXPECT_TRUE(result.isEmpty());
  odgeProjectBoundaryWithZLimits(corners.data(), 2, result,
                                 OdGePlane(OdGePoint3d(0, 0, 1), OdGeVector3d::kZAxis),
                                 OdGeMatrix3d::kIdentity, false, 0.0, true, 0.0);
  EXPECT_TRUE(result.isEmpty());

  // The plane z = x seen in a view whose x is the world z (rotation about y): the limits
  // 1 <= z <= 3 keep the strip 1 <= x' <= 3 of the projected square.
  const OdGePlane tilted(OdGePoint3d::kOrigin, OdGeVector3d(-1, 0, 1));
  OdGeMatrix3d toView;
  toView.setCoordSystem(OdGePoint3d::kOrigin, OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0),
                        OdGeVector3d(-1, 0, 0));
  // The axes set above describe the view in world terms, so the matrix leads from view to world
  // and has to be inverted for the projection. Uninverted, it would give x' = -z instead of x' =
  // z.
  toView.invert();
  odgeProjectBoundaryWithZLimits(corners.data(), 2, result, tilted, toView, true, 1.0, true, 3.0);
  ASSERT_EQ(result.length(), 4u);
  // On this view x' equals the world z, so the range of x shows directly that both limits were
  // applied; 1e-9 leaves room for rounding.
  for (const OdGePoint2d& point : result) {
    EXPECT_GE(point.x, 1.0 - 1e-9);
    EXPECT_LE(point.x, 3.0 + 1e-9);
  }
}

TEST(PolygonClipping, SegmentByPolygon) {
  const std::vector<OdGePoint2d> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const std::vector<OdGePoint2d> diamond{{2, 0}, {4, 2}, {2, 4}, {0, 2}};
  struct Row {
    const char* name;
    // A reference, so the square and the diamond must outlive the rows.
    const std::vector<OdGePoint2d>& boundary;
    OdGePoint2d a, b;
    bool answer;
    std::vector<OdGePoint2d> pieces; // start and end of each piece
  };
  // At y 2 the segment passes through (0, 2) and (4, 2), each shared by two edges of the diamond,
  // and must still give one piece. At y 4 it only touches (2, 4), which leaves no piece and counts
  // as wholly removed.
  const Row rows[] = {
      {"wholly inside", square, {1, 1}, {3, 2}, false, {{1, 1}, {3, 2}}},
      {"wholly outside", square, {5, 5}, {6, 7}, true, {}},
      {"across twice", square, {-1, 2}, {5, 2}, true, {{0, 2}, {4, 2}}},
      {"from inside out", square, {2, 2}, {6, 2}, true, {{2, 2}, {4, 2}}},
      {"through two vertices", diamond, {-1, 2}, {5, 2}, true, {{0, 2}, {4, 2}}},
      {"touching a vertex from outside", diamond, {-1, 4}, {5, 4}, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeLineSeg2dArray result;
    EXPECT_EQ(row.answer, odgeClipSegmentByPolygon(OdGeLineSeg2d(row.a, row.b), row.boundary.data(),
                                                   OdUInt32(row.boundary.size()), result));
    // The expected points come in pairs, start then end, so piece i is found at 2i and 2i + 1.
    ASSERT_EQ(result.length() * 2, row.pieces.size());
    for (OdUInt32 i = 0; i < result.length(); ++i) {
      expectNear(result[i].startPoint(), row.pieces[2 * i], 1e-9);
      expectNear(result[i].endPoint(), row.pieces[2 * i + 1], 1e-9);
    }
  }
}

TEST(PolygonClipping, SegmentByConcavePolygonGivesTwoPieces) {
  OdGeLineSeg2dArray result;
  EXPECT_TRUE(odgeClipSegmentByPolygon(OdGeLineSeg2d(OdGePoint2d(-1, 2), OdGePoint2d(4, 2)),
                                       kU.asArrayPtr(), kU.length(), result));
  // At y 2 the segment runs through the left arm from x 0 to 1 and the right arm from x 2 to 3.
  // The gap between them splits it, and the pieces are expected in the order they lie along the
  // segment.
  ASSERT_EQ(result.length(), 2u);
  expectNear(result[0].startPoint(), OdGePoint2d(0, 2), 1e-9);
  expectNear(result[0].endPoint(), OdGePoint2d(1, 2), 1e-9);
  expectNear(result[1].startPoint(), OdGePoint2d(2, 2), 1e-9);
  expectNear(result[1].endPoint(), OdGePoint2d(3, 2), 1e-9);
}

} // namespace
