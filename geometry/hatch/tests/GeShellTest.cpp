/*
 * Checks the point-in-outline test, the comparison of two outlines built on it, and the reference
 * counts of the nodes. Most cases draw on one shared point array and differ only in the indices
 * they pick from it, as the nesting tree does. Comparisons are run in both argument orders where
 * the result depends on the order.
 */
#include "geometry/hatch/ShellNode.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

OdGePoint2dArray pointsOf(std::initializer_list<OdGePoint2d> points) {
  OdGePoint2dArray result;
  for (const OdGePoint2d& point : points)
    result.append(point);
  return result;
}

OdGeIntArray indicesOf(std::initializer_list<OdInt32> indices) {
  OdGeIntArray result;
  for (OdInt32 index : indices)
    result.append(index);
  return result;
}

ShellNodePtr shellOf(std::initializer_list<OdInt32> indices) {
  ShellNodePtr node = ShellNode::createObject();
  node->vertexIndices = indicesOf(indices);
  return node;
}

// Points 0-3: the square (0, 0)-(4, 4); 4-7: (1, 1)-(2, 2) inside it; 8-11: (5, 0)-(6, 1) beside
// it; 12-13: two points on the big square's bottom side.
const OdGePoint2dArray& sharedPoints() {
  static const OdGePoint2dArray points = pointsOf({{0, 0},
                                                   {4, 0},
                                                   {4, 4},
                                                   {0, 4},
                                                   {1, 1},
                                                   {2, 1},
                                                   {2, 2},
                                                   {1, 2},
                                                   {5, 0},
                                                   {6, 0},
                                                   {6, 1},
                                                   {5, 1},
                                                   {1, 0},
                                                   {3, 0}});
  return points;
}

TEST(GeShell, PointInOutline) {
  const OdGeIntArray square = indicesOf({0, 1, 2, 3});
  struct Row {
    OdGePoint2d point;
    OdInt32 expected;
  };
  // The rows at 2e-10 above the top side and below the bottom side expect 0, so they hold only
  // while the default equalPoint is smaller than that. The row at 1e-3 above the bottom side must
  // already count as inside. (-1, 0) lies on the extension of the bottom side, not on the side
  // itself, and stays outside.
  const Row rows[] = {
      {{2, 2}, 1},
      {{5, 2}, 0},
      {{-1, 0}, 0},
      {{2, 0}, 2},
      {{4, 4}, 2},
      {{0, 2 + 5e-11}, 2},
      {{2, 4 + 2e-10}, 0},
      {{2, 1e-3}, 1},
      // A ray through a vertex counts one crossing.
      {{-1, 4}, 0},
      {{2, -2e-10}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.point.x << ',' << row.point.y);
    EXPECT_EQ(odgePointInOutline(row.point, square, sharedPoints()), row.expected);
  }
  // With no edges to cross, even a point in the middle of the square's area is outside.
  EXPECT_EQ(odgePointInOutline(OdGePoint2d(2, 2), OdGeIntArray(), sharedPoints()), 0);
  // A ray through the lower vertex of a diamond's side.
  const OdGePoint2dArray diamond = pointsOf({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
  // Along y = 0 the diamond is left through a corner where two edges meet. Counting both edges
  // would give an even number and the wrong answer 0.
  EXPECT_EQ(odgePointInOutline(OdGePoint2d(-0.5, 0), indicesOf({0, 1, 2, 3}), diamond), 1);
  // From (-2, 0) a ray to the right passes the corners (-1, 0) and (1, 0), one crossing each; two
  // crossings mean outside.
  EXPECT_EQ(odgePointInOutline(OdGePoint2d(-2, 0), indicesOf({0, 1, 2, 3}), diamond), 0);
}

TEST(GeShell, PointInOutlineChecksEveryIndex) {
  // The array has 14 points, so 14 is the first index past its end.
  EXPECT_THROW(odgePointInOutline(OdGePoint2d(2, 2), indicesOf({0, 1, 2, 14}), sharedPoints()),
               OdError_InvalidIndex);
  // (2, 0) lies on the edge from point 0 to point 1, which alone would settle the answer as 2; the
  // bad third index must still throw.
  EXPECT_THROW(odgePointInOutline(OdGePoint2d(2, 0), indicesOf({0, 1, -1}), sharedPoints()),
               OdError_InvalidIndex);
}

TEST(GeShell, CompareShells) {
  const ShellNodePtr big = shellOf({0, 1, 2, 3});
  const ShellNodePtr small = shellOf({4, 5, 6, 7});
  const ShellNodePtr beside = shellOf({8, 9, 10, 11});
  EXPECT_EQ(odgeCompareShells(small, big, sharedPoints()), 2);
  EXPECT_EQ(odgeCompareShells(big, small, sharedPoints()), 1);
  // Neither outline holds a vertex of the other, so both orders give 0.
  EXPECT_EQ(odgeCompareShells(big, beside, sharedPoints()), 0);
  EXPECT_EQ(odgeCompareShells(beside, big, sharedPoints()), 0);
  EXPECT_THROW(odgeCompareShells(big, ShellNodePtr(), sharedPoints()), OdError);
}

TEST(GeShell, VerticesOnTheOtherOutlineDecideNothing) {
  const ShellNodePtr big = shellOf({0, 1, 2, 3});
  // Every vertex on the big square's side: the first walk passes them all, the second finds the
  // big square's vertices outside this flat outline.
  const ShellNodePtr onSide = shellOf({12, 13});
  EXPECT_EQ(odgeCompareShells(onSide, big, sharedPoints()), 0);
  // A triangle with two vertices on the side and one inside.
  const ShellNodePtr touching = shellOf({12, 13, 6});
  // Points 12 and 13 lie on the bottom side and are passed over; point 6 at (2, 2) is inside and
  // decides.
  EXPECT_EQ(odgeCompareShells(touching, big, sharedPoints()), 2);
  // The corner (0, 0) of the big square is outside the triangle, so the second walk decides and
  // gives 1.
  EXPECT_EQ(odgeCompareShells(big, touching, sharedPoints()), 1);
}

TEST(GeShell, CompareChecksTheIndicesAndKeepsTheCounts) {
  const ShellNodePtr big = shellOf({0, 1, 2, 3});
  const ShellNodePtr broken = shellOf({99});
  EXPECT_THROW(odgeCompareShells(broken, big, sharedPoints()), OdError_InvalidIndex);
  // The nodes are passed by value, so each call holds extra references; they must be gone again
  // after the throw.
  EXPECT_EQ(big->getReferenceCount(), 1);
  EXPECT_EQ(broken->getReferenceCount(), 1);
}

TEST(GeShell, NodeReleasesItsChildren) {
  ShellNodePtr child = ShellNode::createObject();
  {
    ShellNodePtr parent = ShellNode::createObject();
    // The parent's array adds a second reference to the one held by child.
    parent->children.append(OdRxObjectPtr(child.get()));
    EXPECT_EQ(child->getReferenceCount(), 2);
  }
  // Destroying the parent gives back its reference only; the child lives on through the local
  // pointer.
  EXPECT_EQ(child->getReferenceCount(), 1);
}

} // namespace
