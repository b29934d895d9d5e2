/*
 * Checks how closed loops are sorted by nesting and written out as one flat face list. Most cases
 * go through faces, which builds the list from whole loops; the last one inserts nodes into a
 * level by hand and looks at the resulting tree. Loops are four-cornered squares, so corner k of
 * loop n has the index 4 * n + k.
 */
#include "geometry/hatch/OdGeNestedShell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Corners run counterclockwise from the lower left one, so for a positive side index 0 of a loop
// is (x0, y0).
OdGePoint2dArray squareLoop(double x0, double y0, double side) {
  OdGePoint2dArray loop;
  loop.append(OdGePoint2d(x0, y0));
  loop.append(OdGePoint2d(x0 + side, y0));
  loop.append(OdGePoint2d(x0 + side, y0 + side));
  loop.append(OdGePoint2d(x0, y0 + side));
  return loop;
}

std::vector<OdInt32> faces(const std::vector<OdGePoint2dArray>& loops, OdInt16 mode,
                           OdGePoint2dArray* pointsOut = nullptr) {
  OdGePoint2dArrayArray input;
  for (const OdGePoint2dArray& loop : loops)
    input.append(loop);
  OdGePoint2dArray points;
  points.append(OdGePoint2d(99, 99)); // emptied by the build
  OdGeIntArray faceList;
  // A leftover entry: the expected lists do not contain this 7, so the build has to clear the face
  // list too.
  faceList.append(7);
  EXPECT_EQ(0, odgeBuildNestedShell(input, mode, points, faceList));
  if (pointsOut)
    *pointsOut = points;
  return std::vector<OdInt32>(faceList.begin(), faceList.end());
}

TEST(NestedShell, FaceListsByNestingAndMode) {
  const OdGePoint2dArray outer = squareLoop(0, 0, 10), middle = squareLoop(2, 2, 6),
                         inner = squareLoop(4, 4, 2), beside = squareLoop(20, 0, 1);
  struct Row {
    const char* name;
    std::vector<OdGePoint2dArray> loops;
    OdInt16 mode;
    std::vector<OdInt32> expected;
  };
  // Each face is a corner count followed by that many point indices; a negative count marks a hole
  // in the outer loop before it. So 4, 0, 1, 2, 3, -4, 4, 5, 6, 7 is a square on points 0 to 3
  // with a hole on points 4 to 7. Input order sets the indices and nesting sets the order of the
  // faces: with the inner square given first, the outer one has points 4 to 7 and still leads the
  // list.
  const Row rows[] = {
      {"two disjoint squares", {outer, beside}, 0, {4, 0, 1, 2, 3, 4, 4, 5, 6, 7}},
      {"hole after its outer", {outer, middle}, 0, {4, 0, 1, 2, 3, -4, 4, 5, 6, 7}},
      {"hole given first", {middle, outer}, 0, {4, 4, 5, 6, 7, -4, 0, 1, 2, 3}},
      {"three levels", {outer, middle, inner}, 0, {4, 0, 1, 2, 3, -4, 4, 5, 6, 7, 4, 8, 9, 10, 11}},
      {"three levels, inner first",
       {inner, outer, middle},
       0,
       {4, 4, 5, 6, 7, -4, 8, 9, 10, 11, 4, 0, 1, 2, 3}},
      {"mode 1 drops islands", {outer, middle, inner}, 1, {4, 0, 1, 2, 3, -4, 4, 5, 6, 7}},
      {"mode 2 drops holes", {outer, middle, inner}, 2, {4, 0, 1, 2, 3}},
      // Breadth first: both outer loops, then the island of the first.
      {"islands follow all outer loops",
       {outer, middle, inner, beside},
       0,
       {4, 0, 1, 2, 3, -4, 4, 5, 6, 7, 4, 12, 13, 14, 15, 4, 8, 9, 10, 11}},
      {"no loops", {}, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, faces(row.loops, row.mode));
  }
}

TEST(NestedShell, BoundaryPointsDecideNothing) {
  // The inner square shares the outer's corner (0, 0) and its lower edge; its corner (1, 1)
  // decides.
  OdGePoint2dArray points;
  EXPECT_EQ((std::vector<OdInt32>{4, 0, 1, 2, 3, -4, 4, 5, 6, 7}),
            faces({squareLoop(0, 0, 4), squareLoop(0, 0, 1)}, 0, &points));
  // Both loops keep their own four points although they share the corner (0, 0). Index 5 is
  // therefore the second corner of the small square, (1, 0).
  ASSERT_EQ(8u, points.length());
  EXPECT_TRUE(points[5].isEqualTo(OdGePoint2d(1, 0)));
  // Two squares touching along an edge stay side by side.
  EXPECT_EQ((std::vector<OdInt32>{4, 0, 1, 2, 3, 4, 4, 5, 6, 7}),
            faces({squareLoop(0, 0, 1), squareLoop(1, 0, 1)}, 0));
}

TEST(NestedShell, InsertionCollectsContainedElements) {
  OdGePoint2dArray points;
  for (const OdGePoint2dArray& loop :
       {squareLoop(1, 1, 1), squareLoop(5, 5, 1), squareLoop(0, 0, 10)})
    points.append(loop);
  OdRxObjectPtrArray level;
  std::vector<ShellNodePtr> nodes;
  // The two small squares go in first and stand side by side in the level. The large one comes
  // last and has to take both over as children, which leaves a single node in the level.
  for (OdInt32 n = 0; n < 3; ++n) {
    ShellNodePtr node = ShellNode::createObject();
    for (OdInt32 k = 0; k < 4; ++k)
      node->vertexIndices.append(4 * n + k);
    nodes.push_back(node);
    odgeInsertShellNode(points, level, node);
  }
  ASSERT_EQ(1u, level.length());
  EXPECT_EQ(nodes[2].get(), level[0].get());
  // Collected from the level's end towards its start.
  ASSERT_EQ(2u, nodes[2]->children.length());
  EXPECT_EQ(nodes[1].get(), nodes[2]->children[0].get());
  EXPECT_EQ(nodes[0].get(), nodes[2]->children[1].get());
}

} // namespace
