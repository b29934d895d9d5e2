/*
 * Checks point classification, self-intersection, crossing insertion and triangulation on small
 * outlines whose answers can be worked out by hand. A square and a bow-tie are shared as
 * constants, and a test that needs another point type copies them into an array of its own. Tables
 * of named rows run under SCOPED_TRACE, so a failure reports the row that caused it. Outlines
 * leave out the closing point except where a repeated one is the case under test.
 */
#include "geometry/polygon/OdGePolygon.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const std::vector<OdGePoint2d> kSquare{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
// Edges 0 and 2 cross at (1, 1), which leaves one lobe to the left and one to the right of that
// point, each of area 1.
const std::vector<OdGePoint2d> kBowTie{{0, 0}, {2, 2}, {2, 0}, {0, 2}};

TEST(PolygonTests, PointInPolygonClassifies) {
  struct Row {
    const char* name;
    OdGePoint2d point;
    OdInt32 expected;
  };
  // The point (-1, 0) is level with two corners. The height tested is raised by the point
  // tolerance, so both sides span it, but they stand at x 0 and 4, not at a smaller x, and nothing
  // is counted.
  const Row rows[] = {
      {"inside", {1, 1}, 1},
      {"outside left", {-1, 2}, 0},
      {"outside right", {5, 2}, 0},
      {"on a vertex", {4, 4}, 2},
      {"on an edge", {2, 0}, 2},
      {"within the point tolerance", {2, 4 + 5e-11}, 2},
      {"level with a vertex", {2, 4 - 1e-12}, 2},
      {"level with the bottom, outside", {-1, 0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected,
              odgePointInPolygon(row.point, kSquare.data(), OdUInt32(kSquare.size())));
  }
  // A concave outline: the ray towards smaller x crosses the notch twice.
  const std::vector<OdGePoint2d> notch{{0, 0}, {6, 0}, {6, 6}, {4, 6},
                                       {4, 2}, {2, 2}, {2, 6}, {0, 6}};
  // At height 4 the upright edges stand at x 0, 2, 4 and 6. Three of them are left of (5, 4), two
  // left of (3, 4) and one left of (1, 4), so only the middle point is outside.
  EXPECT_EQ(1, odgePointInPolygon({5, 4}, notch.data(), OdUInt32(notch.size())));
  EXPECT_EQ(0, odgePointInPolygon({3, 4}, notch.data(), OdUInt32(notch.size())));
  EXPECT_EQ(1, odgePointInPolygon({1, 4}, notch.data(), OdUInt32(notch.size())));
  // Coinciding ends make no edge and no crossing.
  const std::vector<OdGePoint2d> repeated{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_EQ(1, odgePointInPolygon({1, 1}, repeated.data(), OdUInt32(repeated.size())));
  // Null is accepted while the count is 0; without edges there is no crossing.
  EXPECT_EQ(0, odgePointInPolygon({1, 1}, nullptr, 0));
  EXPECT_THROW(odgePointInPolygon({1, 1}, nullptr, 3), OdError);
}

TEST(PolygonTests, PointInIndexedPolygonClassifies) {
  // The square's corners, shuffled among other points; the indices walk them in order.
  OdGePoint2dArray points;
  for (const OdGePoint2d& point : {OdGePoint2d(9, 9), OdGePoint2d(4, 4), OdGePoint2d(0, 0),
                                   OdGePoint2d(0, 4), OdGePoint2d(4, 0)})
    points.append(point);
  // Indices 2, 4, 1, 3 pick (0, 0), (4, 0), (4, 4), (0, 4); the point (9, 9) at index 0 stays
  // unused.
  OdGeIntArray square;
  for (const OdInt32 index : {2, 4, 1, 3})
    square.append(index);
  struct Row {
    const char* name;
    OdGePoint2d point;
    OdInt32 expected;
  };
  const Row rows[] = {
      {"inside", {1, 1}, 1},
      {"outside left", {-1, 2}, 0},
      {"outside right", {5, 2}, 0},
      {"on a vertex", {4, 4}, 2},
      {"on an edge", {2, 0}, 2},
      {"within the point tolerance", {2, 4 + 5e-11}, 2},
      // Near the line of the top edge but past its end: no boundary, and outside.
      {"on the line beyond an end", {6, 4}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(odgePointInIndexedPolygon(row.point, square, points), row.expected);
  }
  EXPECT_EQ(odgePointInIndexedPolygon({1, 1}, OdGeIntArray(), points), 0);
  OdGeIntArray pastTheEnd = square;
  pastTheEnd.append(5);
  // Index 5 is one past the five points. (4, 4) is a corner met on the second edge, before that
  // index would be read, so the throw depends on checking the indices up front.
  EXPECT_THROW(odgePointInIndexedPolygon({4, 4}, pastTheEnd, points), OdError_InvalidIndex);
  OdGeIntArray negative = square;
  negative[3] = -1;
  EXPECT_THROW(odgePointInIndexedPolygon({1, 1}, negative, points), OdError_InvalidIndex);
}

TEST(PolygonTests, SelfIntersection) {
  const std::vector<OdGePoint2d> triangle{{0, 0}, {1, 0}, {0, 1}};
  const std::vector<OdGePoint2d> closedSquare{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  const std::vector<OdGePoint2d> folded{{0, 0}, {4, 0}, {2, 0}, {2, 3}}; // collinear overlap
  const std::vector<OdGePoint2d> touching{{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}};
  EXPECT_FALSE(odgeIsSelfIntersecting2d(triangle.data(), 3));
  EXPECT_FALSE(odgeIsSelfIntersecting2d(kSquare.data(), 4));
  EXPECT_TRUE(odgeIsSelfIntersecting2d(kBowTie.data(), 4));
  // A repeated closing point makes the first edge and the edge into it non-neighbours.
  EXPECT_TRUE(odgeIsSelfIntersecting2d(closedSquare.data(), 5));
  // Edges 0 and 1 overlap but are neighbours and are not compared; the answer comes from edge 2,
  // which starts at (2, 0) on edge 0.
  EXPECT_TRUE(odgeIsSelfIntersecting2d(folded.data(), 4));
  EXPECT_TRUE(odgeIsSelfIntersecting2d(touching.data(), 5));

  std::vector<OdGePoint3d> bowTie3d;
  for (const OdGePoint2d& p : kBowTie)
    bowTie3d.emplace_back(p.x, p.y, 7.0);
  EXPECT_TRUE(odgeIsSelfIntersecting3d(bowTie3d.data(), 4));
  EXPECT_FALSE(odgeIsSelfIntersecting3d(bowTie3d.data(), 3));
}

TEST(PolygonTests, CrossingInsertion) {
  OdGePoint3dArray points;
  points.append(OdGePoint3d(9, 9, 9)); // not part of the polygon
  for (const OdGePoint2d& p : kBowTie)
    points.append(OdGePoint3d(p.x, p.y, 1.0));
  // The crossing (1, 1) goes in first after the third corner and then after the first, so the
  // earlier insertion does not shift the later position. Its z is 0 although the corners have z 1.
  EXPECT_EQ(6u, odgeInsertSelfCrossings(points, 1, 4));
  ASSERT_EQ(7u, points.length());
  const OdGePoint3d expected[] = {{9, 9, 9}, {0, 0, 1}, {1, 1, 0}, {2, 2, 1},
                                  {2, 0, 1}, {1, 1, 0}, {0, 2, 1}};
  for (OdUInt32 i = 0; i < 7; ++i)
    EXPECT_TRUE(points[i].isEqualTo(expected[i])) << i;
  OdGePoint3dArray simple;
  for (const OdGePoint2d& p : kSquare)
    simple.append(OdGePoint3d(p.x, p.y, 0));
  EXPECT_EQ(4u, odgeInsertSelfCrossings(simple, 0, 4));
  EXPECT_EQ(3u, odgeInsertSelfCrossings(simple, 0, 3));
  EXPECT_THROW(odgeInsertSelfCrossings(simple, 2, 4), OdError_InvalidIndex);

  // The crossing on the closing edge becomes the new first point.
  OdGePoint3dArray closing;
  for (const OdGePoint2d& p : std::vector<OdGePoint2d>{{0, 0}, {2, 0}, {0, 2}, {2, 2}})
    closing.append(OdGePoint3d(p.x, p.y, 0));
  // Edge 1 from (2, 0) to (0, 2) meets closing edge 3 at (1, 1). One copy goes in at index 2 and
  // then one at the front, which moves the former to index 3.
  EXPECT_EQ(6u, odgeInsertSelfCrossings(closing, 0, 4));
  EXPECT_TRUE(closing[0].isEqualTo(OdGePoint3d(1, 1, 0)));
  EXPECT_TRUE(closing[3].isEqualTo(OdGePoint3d(1, 1, 0)));
}

TEST(PolygonTests, TriangulationCoversTheEvenOddInterior) {
  struct Row {
    const char* name;
    std::vector<OdGePoint2d> outline;
    double area;
  };
  const Row rows[] = {
      {"square", kSquare, 16.0},
      {"bow-tie", kBowTie, 2.0},
      {"concave", {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}, 28.0},
      {"too few points", {{0, 0}, {1, 1}}, 0.0},
  };
  OdGeMatrix3d shift;
  shift.setToTranslation(OdGeVector3d(10, 0, 5));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeIntArray faces;
    OdGePoint3dArray corners;
    const OdUInt32 n = odgeTriangulateByStrips(row.outline.data(), OdUInt32(row.outline.size()),
                                               faces, corners, shift);
    ASSERT_EQ(4 * n, faces.length());
    double area = 0.0;
    for (OdUInt32 t = 0; t < n; ++t) {
      ASSERT_EQ(3, faces[4 * t]);
      const OdGePoint3d& a = corners[OdUInt32(faces[4 * t + 1])];
      const OdGePoint3d& b = corners[OdUInt32(faces[4 * t + 2])];
      const OdGePoint3d& c = corners[OdUInt32(faces[4 * t + 3])];
      EXPECT_EQ(5.0, a.z);
      // Signed area: positive means counter-clockwise, so a strip step that kept the wrong turn
      // would fail here instead of cancelling out in the sum.
      const double piece = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
      EXPECT_GT(piece, 0.0);
      area += piece;
      if (row.outline == kBowTie) {
        // Lobes left and right of x = 11; nothing above or below the crossing.
        const double cx = (a.x + b.x + c.x) / 3 - 10, cy = (a.y + b.y + c.y) / 3;
        // The whole right lobe, for example, has its centroid at (5/3, 1), which gives 0 < 2/3.
        EXPECT_LT(std::fabs(cy - 1), std::fabs(cx - 1));
      }
    }
    // The floor of 1.0 keeps the tolerance above zero for the row whose area is 0.
    EXPECT_NEAR(row.area, area, 1e-9 * std::max(1.0, row.area));
  }
}

} // namespace
