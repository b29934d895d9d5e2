// Exploding hatches: dashes into lines, fills and gradients into solids of three or four corners
// in face order with their normals, nothing for a hatch that draws nothing.

#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "geometry/polygon/OdGePolygon.h"

#include <gtest/gtest.h>

using namespace hatch_test;

namespace {

class HatchExplode : public ::testing::Test {
protected:
  // A 10 × 10 square with a 3 × 3 hole, as a solid fill or as a user-defined pattern. The area
  // left to fill is 100 - 9 = 91. The loops go straight into the impl after the pattern is set.
  static OdDbHatchPtr squareHatch(bool solid) {
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    if (solid)
      hatch->setPattern(1, OdString(u"SOLID"));
    else
      hatch->setPattern(0, OdString(u"_USER"));
    implOf(hatch)->m_loops.push_back(lineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1));
    implOf(hatch)->m_loops.push_back(lineLoop({{3, 3}, {6, 3}, {6, 6}, {3, 6}}, 0));
    return hatch;
  }
  HatchScope m_scope;
};

// The normal points opposite to the right-hand rule: corners that run counterclockwise seen from
// +z give -z. The last row shows the same off the xy plane, where the right-hand rule gives +x and
// the expected normal is -x.
TEST_F(HatchExplode, PolygonNormalsFollowTheFan) {
  struct Row {
    std::vector<OdGePoint3d> points;
    OdGeVector3d normal;
  };
  const Row rows[] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, -1}},
      {{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, 1}},
      {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {0, 0, -1}},
      // A concave corner still gives the polygon's side.
      {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}, {0, 0, -1}},
      {{{0, 0, 5}, {0, 1, 5}, {0, 1, 6}}, {-1, 0, 0}},
  };
  // For the concave row the cross products of the fan from the first corner are 16, -4 and 8. One
  // triangle is turned over, but the sum of 20 keeps the polygon's side.
  for (const Row& row : rows)
    EXPECT_TRUE(
        odgePolygonNormal(OdUInt32(row.points.size()), row.points.data()).isEqualTo(row.normal))
        << row.points.size();
}

TEST_F(HatchExplode, SolidsTakeTheFaceCornersInOrder) {
  const OdGePoint3d quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const OdDbSolidPtr four =
      OdDbSolid::cast(OdGiDrawObjectForExplodeHatch::makeSolid(4, quad, nullptr).get());
  ASSERT_FALSE(four.isNull());
  // A solid stores its corners in zigzag order, so the last two of a face running around its
  // border are swapped: quad[2] is found at point 3 and quad[3] at point 2.
  const int order[4] = {0, 1, 3, 2};
  for (int k = 0; k < 4; ++k) {
    OdGePoint3d corner;
    four->getPointAt(order[k], corner);
    EXPECT_TRUE(corner.isEqualTo(quad[k])) << k;
  }
  // Without a given normal the solid takes the polygon's, which is -z for this counterclockwise
  // face.
  EXPECT_TRUE(four->normal().isEqualTo(OdGeVector3d(0, 0, -1)));

  // A given normal of length 2 overrides the one from the corners and comes back as the unit
  // vector.
  const OdGeVector3d up(0, 0, 2);
  const OdDbSolidPtr three =
      OdDbSolid::cast(OdGiDrawObjectForExplodeHatch::makeSolid(3, quad, &up).get());
  ASSERT_FALSE(three.isNull());
  OdGePoint3d c2, c3;
  three->getPointAt(2, c2);
  three->getPointAt(3, c3);
  // A triangle fills the fourth corner of the solid with its third, so points 2 and 3 coincide.
  EXPECT_EQ(c2, quad[2]);
  EXPECT_EQ(c3, quad[2]);
  EXPECT_TRUE(three->normal().isEqualTo(OdGeVector3d::kZAxis));

  const OdGePoint3d five[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0.5, 0}};
  // Only three or four corners make a solid. Other counts give a null pointer, which the caller
  // has to expect.
  EXPECT_TRUE(OdGiDrawObjectForExplodeHatch::makeSolid(5, five, nullptr).isNull());
  EXPECT_TRUE(OdGiDrawObjectForExplodeHatch::makeSolid(2, five, nullptr).isNull());
}

TEST_F(HatchExplode, PatternsGiveLinesAndFillsGiveSolids) {
  // A pattern: one line per evaluated dash, no solids.
  const OdDbHatchPtr pattern = squareHatch(false);
  // Counting evaluates the hatch, and the explosion has to give exactly this many pieces.
  const OdUInt32 dashes = pattern->evaluatedSegmentCount();
  ASSERT_GT(dashes, 0u);
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(pattern->explode(pieces), eOk);
  EXPECT_EQ(pieces.length(), dashes);
  for (const OdRxObjectPtr& piece : pieces)
    EXPECT_FALSE(OdDbLine::cast(piece.get()).isNull());

  // Fills and gradients: one solid per triangle of the fill, inside the square, off the hole.
  for (const bool gradient : {false, true}) {
    SCOPED_TRACE(gradient);
    const OdDbHatchPtr fill = squareHatch(true);
    if (gradient) {
      // The object type makes the solid hatch a gradient. Its two colours sit at positions 0 and
      // 1.
      fill->setHatchObjectType(1);
      implOf(fill)->m_gradientName = OdString(u"SPHERICAL");
      OdCmColor colors[2];
      colors[0].setRGB(255, 0, 0);
      colors[1].setRGB(0, 0, 255);
      const double values[2] = {0.0, 1.0};
      fill->setGradientColors(2, colors, values);
    }
    OdRxObjectPtrArray solids;
    ASSERT_EQ(fill->explode(solids), eOk);
    ASSERT_EQ(implOf(fill)->evaluateHatch(100000), eOk);
    // The gradient drawn for the explosion as a plain fill, unrefined.
    const OdDbHatchPtr plain = squareHatch(true);
    ASSERT_EQ(implOf(plain)->evaluateHatch(100000), eOk);
    // Four face list entries make one triangle. The count comes from a plain hatch of the same
    // loops, as the shell evaluated for the gradient itself need not have the same triangles.
    EXPECT_EQ(solids.length(), implOf(plain)->m_cachedGeometry->faceList.length() / 4);
    double area = 0.0;
    for (const OdRxObjectPtr& piece : solids) {
      const OdDbSolidPtr solid = OdDbSolid::cast(piece.get());
      ASSERT_FALSE(solid.isNull());
      OdGePoint3d p[4];
      for (int k = 0; k < 4; ++k)
        solid->getPointAt(k, p[k]);
      EXPECT_EQ(p[2], p[3]);
      // Points 2 and 3 are equal here, so either serves as the triangle's third corner. The
      // absolute value makes the sum independent of the corner order.
      area += std::fabs((p[1] - p[0]).crossProduct(p[3] - p[0]).z) / 2.0;
    }
    EXPECT_NEAR(area, 100.0 - 9.0, 1e-9);
    // The gradient is treated as a plain fill only while it is exploded; the source hatch is still
    // a gradient afterwards.
    EXPECT_EQ(fill->isGradient(), gradient);
  }

  // Nothing to draw: 153, the array as it was.
  OdRxObjectPtrArray none;
  // One entry is put in beforehand, so that the length check below shows a failed explosion
  // neither clears nor extends the caller's array.
  none.append(OdRxObjectPtr());
  EXPECT_EQ(OdDbHatch::createObject()->explode(none), eCanNotExplodeEntity);
  EXPECT_EQ(none.length(), 1u);
}

} // namespace
