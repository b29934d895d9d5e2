// Planar polygons cut by the prism in their own plane.

#include "graphics/vectorise/clip/tests/PrismTestSupport.h"

namespace {

using Contours = OdGiOrthoPrismIntersectorImpl::Contours;

class GiPrismPolygonClip : public OdTestPrismFixture {
protected:
  Contours clip(const std::vector<OdGePoint3d>& polygon, OdGePoint3dArray* shell = nullptr,
                OdGiOrthoPrismIntersectorImpl::IndexArray* faces = nullptr) {
    Contours contours;
    impl().clipPolygon(OdUInt32(polygon.size()), polygon.data(), contours, shell, faces);
    return contours;
  }
  static std::vector<OdGePoint3d> pointsOf(const OdGePoint3dArray& contour) {
    return std::vector<OdGePoint3d>(contour.begin(), contour.end());
  }
};

TEST_F(GiPrismPolygonClip, AHorizontalSquareKeepsItsPartInsideWithItsWinding) {
  setPrism(odTestPoints2d({{0, 0}, {10, 10}}));
  const std::vector<OdGePoint3d> square = {{5, 5, 2}, {15, 5, 2}, {15, 15, 2}, {5, 15, 2}};
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    std::vector<OdGePoint3d> input = square;
    if (reversed)
      std::reverse(input.begin(), input.end());
    const Contours contours = clip(input);
    ASSERT_EQ(contours.length(), 1u);
    const std::vector<OdGePoint3d> piece = pointsOf(contours[0]);
    ASSERT_EQ(piece.size(), 4u);
    EXPECT_NEAR(std::fabs(odTestTwiceArea(piece)) / 2, 25.0, 1e-9);
    EXPECT_EQ(odTestTwiceArea(piece) > 0, odTestTwiceArea(input) > 0) << "winding kept";
    for (const OdGePoint3d& point : piece) {
      EXPECT_GE(point.x, 5 - 1e-9);
      EXPECT_LE(point.x, 10 + 1e-9);
      EXPECT_DOUBLE_EQ(point.z, 2.0);
    }
    EXPECT_TRUE(impl().wasPolygonCut());
  }
}

TEST_F(GiPrismPolygonClip, WithABoundaryEveryPolygonGoesThroughTheClipper) {
  setPrism(odTestPoints2d({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  const std::vector<OdGePoint3d> inside = {{1, 1, 0}, {4, 1, 0}, {4, 3, 0}, {1, 3, 0}};
  // Wholly inside: still cut, and with shell outputs a tessellated shell of the same area.
  OdGePoint3dArray shell;
  OdGiOrthoPrismIntersectorImpl::IndexArray faces;
  EXPECT_TRUE(clip(inside, &shell, &faces).isEmpty());
  EXPECT_TRUE(impl().wasPolygonCut());
  ASSERT_FALSE(faces.isEmpty());
  double area = 0.0;
  for (OdUInt32 at = 0; at < faces.length(); at += 4) {
    ASSERT_EQ(faces[at], 3);
    const std::vector<OdGePoint3d> triangle = {shell[faces[at + 1]], shell[faces[at + 2]],
                                               shell[faces[at + 3]]};
    area += std::fabs(odTestTwiceArea(triangle)) / 2;
  }
  EXPECT_NEAR(area, 6.0, 1e-9);

  // Three collinear points and one point fit no plane: nothing, and no cut.
  const std::vector<OdGePoint3d> line = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
  Contours none = clip(line);
  EXPECT_TRUE(none.isEmpty());

  // A polygon whose outline runs into a hole and back gives the hole as a contour of its own.
  const std::vector<OdGePoint3d> ring = {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0},
                                         {1, 5, 0}, {3, 5, 0}, {3, 7, 0}, {7, 7, 0},
                                         {7, 3, 0}, {3, 3, 0}, {3, 5, 0}, {1, 5, 0}};
  const Contours pieces = clip(ring);
  ASSERT_EQ(pieces.length(), 2u);
  double twiceAreas[2] = {std::fabs(odTestTwiceArea(pointsOf(pieces[0]))),
                          std::fabs(odTestTwiceArea(pointsOf(pieces[1])))};
  std::sort(twiceAreas, twiceAreas + 2);
  EXPECT_NEAR(twiceAreas[0], 2 * 16.0, 1e-9);
  EXPECT_NEAR(twiceAreas[1], 2 * 64.0, 1e-9);
}

TEST_F(GiPrismPolygonClip, ZPlanesAloneCutOnlyWhatCrossesThem) {
  setPrism(OdGiClip::Point2dArray(), true, 0.0, true, 10.0);
  const std::vector<OdGePoint3d> between = {{0, 0, 1}, {5, 0, 2}, {5, 5, 3}};
  const Contours same = clip(between);
  ASSERT_EQ(same.length(), 1u);
  EXPECT_EQ(pointsOf(same[0]), between);
  EXPECT_FALSE(impl().wasPolygonCut());

  // A vertical square from z -5 to 15 is cut to z 0..10.
  const std::vector<OdGePoint3d> wall = {{0, 0, -5}, {10, 0, -5}, {10, 0, 15}, {0, 0, 15}};
  const Contours cut = clip(wall);
  ASSERT_EQ(cut.length(), 1u);
  for (const OdGePoint3d& point : cut[0]) {
    EXPECT_GE(point.z, -1e-9);
    EXPECT_LE(point.z, 10 + 1e-9);
  }
  EXPECT_TRUE(impl().wasPolygonCut());
}

TEST_F(GiPrismPolygonClip, AVerticalPolygonIsCutWhereItsTraceCrossesTheBoundary) {
  // A U-shaped boundary; the wall stands on the line y = 7, which crosses the boundary's two
  // arms: two pieces, each between the planes x = 0, 4 and x = 6, 10.
  setPrism(odTestPoints2d({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}}),
           false, 0.0, true, 3.0);
  const std::vector<OdGePoint3d> wall = {{-5, 7, 0}, {15, 7, 0}, {15, 7, 5}, {-5, 7, 5}};
  const Contours pieces = clip(wall);
  ASSERT_EQ(pieces.length(), 2u);
  double width = 0.0;
  for (const OdGePoint3dArray& piece : pieces) {
    double low = 1e9, high = -1e9, top = -1e9;
    for (const OdGePoint3d& point : piece) {
      low = std::min(low, point.x);
      high = std::max(high, point.x);
      top = std::max(top, point.z);
      EXPECT_NEAR(point.y, 7.0, 1e-9);
    }
    width += high - low;
    EXPECT_NEAR(top, 3.0, 1e-9);
  }
  EXPECT_NEAR(width, 8.0, 1e-9);
  EXPECT_TRUE(impl().wasPolygonCut());
}

TEST_F(GiPrismPolygonClip, WithFlag0x400AOneContourResultStartsAtAnInputVertex) {
  setPrism(odTestPoints2d({{0, 0}, {10, 10}}));
  // The first input vertex lies outside; the piece keeps the other three.
  const std::vector<OdGePoint3d> input = {{-5, 5, 0}, {5, 2, 0}, {8, 5, 0}, {5, 8, 0}};
  m_drawContext.m_drawContextFlags = 0x400;
  Contours contours = clip(input);
  ASSERT_EQ(contours.length(), 1u);
  const OdGePoint3d start = contours[0][0];
  EXPECT_TRUE(start == input[1] || start == input[2] || start == input[3])
      << start.x << ", " << start.y;
  // Without the flag the clipper's own start stands.
  m_drawContext.m_drawContextFlags = 0;
  contours = clip(input);
  ASSERT_EQ(contours.length(), 1u);
  EXPECT_EQ(contours[0].length(), 5u);
}

} // namespace
