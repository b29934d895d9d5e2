/*
 * Checks the viewer's static measuring functions: the texts for distance and area, the test that
 * keeps a clicked outline from crossing itself, and the outline's normal. No drawing or window is
 * involved; points go in and text, a flag or a vector comes out. The two text tests start the
 * application first, the geometric ones do not.
 */
#include "app/drawing/DwgViewer.h"
#include "app/tests/AppTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the points in the order written, which matters because the order is the outline's winding.
OdArray<OdGePoint3d> outline(const std::vector<OdGePoint3d>& points) {
  OdArray<OdGePoint3d> result;
  for (const OdGePoint3d& point : points)
    result.append(point);
  return result;
}

TEST(Measuring, DistanceIsMeasuredInTheXyPlaneWithSixDecimals) {
  apptest::startedApp();
  // The tests run under a locale that writes decimal commas: the result keeps its point.
  EXPECT_EQ(CDwgViewer::DistanceText(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 7)),
            CString(u"两点之间的距离为：0.000000"));
  // The steps are 3 in x and 4 in y, giving 5; counting the 2 in z would give about 5.39.
  EXPECT_EQ(CDwgViewer::DistanceText(OdGePoint3d(1, 1, 0), OdGePoint3d(4, 5, 2)),
            CString(u"两点之间的距离为：5.000000"));
}

TEST(Measuring, AreaAndPerimeterOfTheClosedOutline) {
  apptest::startedApp();
  // The side from the last point back to the first counts: 3 + 4 + 3 + 4 = 14 around an area of 3
  // × 4 = 12.
  EXPECT_EQ(CDwgViewer::AreaText(outline({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 4, 0}})),
            CString(u"所选区域面积为：12.000000；周长为：14.000000"));
  // Clicked clockwise, and with z dropped: the same.
  EXPECT_EQ(CDwgViewer::AreaText(outline({{0, 4, 1}, {3, 4, 2}, {3, 0, 3}, {0, 0, 4}})),
            CString(u"所选区域面积为：12.000000；周长为：14.000000"));
  // Two points enclose nothing, so the text is empty and not a zero area.
  EXPECT_TRUE(CDwgViewer::AreaText(outline({{0, 0, 0}, {3, 0, 0}})).IsEmpty());
}

TEST(Measuring, AnOutlinePointThatWouldCrossAnEarlierEdgeIsRefused) {
  // The candidate follows the last point and adds two edges, one from that point and one back to
  // the first. Candidate (2, -2) fails by the former, which cuts y = 0 at x of about 2.67; (6, 2)
  // fails by the latter, which cuts x = 4 at y of about 1.33.
  const OdArray<OdGePoint3d> square = outline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
  struct Case {
    const char* what;
    OdArray<OdGePoint3d> points;
    OdGePoint3d candidate;
    bool accepted;
  };
  const Case cases[] = {
      {"closes the square", square, {0, 4, 0}, true},
      {"new edge crosses the first edge", square, {2, -2, 0}, false},
      {"closing edge crosses the second edge", square, {6, 2, 0}, false},
      {"a bow tie", outline({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}), {4, 4, 0}, false},
      {"fewer than three points", outline({{0, 0, 0}, {4, 0, 0}}), {2, 0, 0}, true},
      {"points on one line skip the test",
       outline({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}),
       {1, 0, 0},
       true},
      {"a tilted plane", outline({{0, 0, 0}, {4, 0, 4}, {4, 4, 4}}), {2, -2, 2}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDwgViewer::IsSimplePolygonWith(c.points, c.candidate), c.accepted) << c.what;
}

TEST(Measuring, OutlineNormalFollowsTheWindingAndIsZeroOnALine) {
  // Both triangles of the square give -1 in z, yet -1 is expected and not -2: the result has unit
  // length.
  const OdGePoint3d counterClockwise[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // (P[i+1] - P0) x (Pi - P0): a counter-clockwise outline gives -z.
  EXPECT_TRUE(
      CDwgViewer::ComputeOutlineNormal(4, counterClockwise).isEqualTo(OdGeVector3d(0, 0, -1)));
  const OdGePoint3d line[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_TRUE(CDwgViewer::ComputeOutlineNormal(3, line).isZeroLength());
  // A concave outline: the dent's opposite turn goes to the second accumulator.
  const OdGePoint3d dented[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}};
  // The cross products from the first point are -16, +4 and -8 in z; the single opposite turn must
  // not flip the result.
  EXPECT_TRUE(CDwgViewer::ComputeOutlineNormal(5, dented).isEqualTo(OdGeVector3d(0, 0, -1)));
}

} // namespace
