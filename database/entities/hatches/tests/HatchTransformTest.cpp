// Transforming hatches: the new plane and elevation, loops, seed points, pattern angle, scale and
// lines, the cached dashes and fill, mirrors, and what solid fills keep.

#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace hatch_test;

namespace {

constexpr double kPi = std::numbers::pi;

class HatchTransform : public ::testing::Test {
protected:
  // A user-defined pattern over the square from (1, 1) to (3, 3) with a seed point, a dashed
  // line family and an evaluated cache.
  static OdDbHatchPtr patternHatch() {
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setPattern(0, OdString(u"_USER"));
    OdDbHatchImpl* impl = implOf(hatch);
    impl->m_loops.push_back(lineLoop({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 1));
    impl->m_patternLines[0].dashes.append(0.5);
    impl->m_patternLines[0].dashes.append(-0.25);
    impl->m_seedPoints.append(OdGePoint2d(2, 2));
    impl->m_cachedPixelSize = 0.1;
    impl->evaluateHatch(100000);
    return hatch;
  }
  // A point of the plane in the world.
  static OdGePoint3d world(const OdDbHatchImpl* impl, const OdGePoint2d& p) {
    return OdGeMatrix3d::planeToWorld(impl->m_normal) * OdGePoint3d(p.x, p.y, impl->m_elevation);
  }
  static OdGePoint2d startOf(const OdDbHatchImpl* impl, std::size_t edge) {
    return static_cast<const OdGeLineSeg2d&>(*impl->m_loops[0].edges[edge]).startPoint();
  }
  HatchScope m_scope;
};

TEST_F(HatchTransform, EverythingFollowsTheMatrixInWorldSpace) {
  struct Row {
    const char* what;
    OdGeMatrix3d matrix;
    double angleTurn;
    double scale;
  };
  const Row rows[] = {
      {"move", OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)), 0.0, 1.0},
      {"lift", OdGeMatrix3d::translation(OdGeVector3d(0, 0, 3)), 0.0, 1.0},
      {"turn about z", OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis), kPi / 2, 1.0},
      {"scale 2", OdGeMatrix3d::scaling(2.0), 0.0, 2.0},
      {"turn about x", OdGeMatrix3d::rotation(kPi, OdGeVector3d::kXAxis), -1.0, 1.0},
      {"tilt", OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 2, 3).normal(), OdGePoint3d(1, 2, 3)),
       -1.0, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdDbHatchPtr hatch = patternHatch();
    OdDbHatchImpl* impl = implOf(hatch);
    // The same hatch left as it is.
    const OdDbHatchPtr original = patternHatch();
    const OdDbHatchImpl* before = implOf(original);
    const OdUInt32 dashes = impl->m_segmentStartPoints.length();
    ASSERT_GT(dashes, 0u);
    ASSERT_EQ(hatch->transformBy(row.matrix), eOk);

    // Every loop corner, seed point, dash end and pattern base point lands on the world point
    // the matrix takes the old one to.
    const auto follows = [&](const OdGePoint2d& oldPoint, const OdGePoint2d& newPoint) {
      return (row.matrix * world(before, oldPoint)).isEqualTo(world(impl, newPoint), OdGeTol(1e-9));
    };
    for (std::size_t e = 0; e < 4; ++e)
      EXPECT_TRUE(follows(startOf(before, e), startOf(impl, e))) << e;
    EXPECT_TRUE(follows(before->m_seedPoints[0], impl->m_seedPoints[0]));
    EXPECT_TRUE(follows(before->m_patternLines[0].basePoint, impl->m_patternLines[0].basePoint));
    ASSERT_EQ(impl->m_segmentStartPoints.length(), dashes);
    for (OdUInt32 i = 0; i < dashes; ++i) {
      EXPECT_TRUE(follows(before->m_segmentStartPoints[i], impl->m_segmentStartPoints[i]));
      EXPECT_TRUE(follows(before->m_segmentEndPoints[i], impl->m_segmentEndPoints[i]));
    }
    EXPECT_TRUE((row.matrix * (OdGeMatrix3d::planeToWorld(before->m_normal) * OdGeVector3d::kZAxis))
                    .normal()
                    .isEqualTo(impl->m_normal));

    EXPECT_NEAR(impl->m_patternScale, row.scale, 1e-12);
    EXPECT_NEAR(impl->m_patternLines[0].dashes[0], 0.5 * row.scale, 1e-12);
    EXPECT_NEAR(impl->m_patternLines[0].patternOffset.length(), row.scale, 1e-12);
    if (row.angleTurn >= 0.0)
      EXPECT_NEAR(impl->m_angle, row.angleTurn, 1e-12);
    // The pattern direction stays the direction of the first line family.
    EXPECT_NEAR(std::remainder(impl->m_angle - impl->m_patternLines[0].angle, 2 * kPi), 0.0, 1e-12);
  }
}

TEST_F(HatchTransform, PlaneAndElevation) {
  const OdDbHatchPtr hatch = patternHatch();
  OdDbHatchImpl* impl = implOf(hatch);
  ASSERT_EQ(hatch->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 3))), eOk);
  EXPECT_EQ(impl->m_normal, OdGeVector3d::kZAxis);
  EXPECT_NEAR(impl->m_elevation, 3.0, 1e-12);
  EXPECT_TRUE(startOf(impl, 0).isEqualTo(OdGePoint2d(1, 1)));
  ASSERT_EQ(hatch->transformBy(OdGeMatrix3d::rotation(kPi, OdGeVector3d::kXAxis)), eOk);
  EXPECT_TRUE(impl->m_normal.isEqualTo(OdGeVector3d(0, 0, -1)));
  EXPECT_EQ(hatch->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1))),
            eCannotTransformByNonUniformScalingMatrix);
}

TEST_F(HatchTransform, MirrorsAndSolidFills) {
  // A mirror about the y axis turns the pattern to the mirrored direction with a positive scale.
  const OdDbHatchPtr pattern = patternHatch();
  implOf(pattern)->m_angle = kPi / 6;
  OdGeMatrix3d mirror;
  mirror.setToMirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis));
  ASSERT_EQ(pattern->transformBy(mirror), eOk);
  EXPECT_NEAR(std::cos(implOf(pattern)->m_angle), -std::cos(kPi / 6), 1e-12);
  EXPECT_NEAR(implOf(pattern)->m_patternScale, 1.0, 1e-12);

  // A solid fill keeps its angle and scale; its fill shell moves along.
  const OdDbHatchPtr solid = OdDbHatch::createObject();
  solid->setPattern(1, OdString(u"SOLID"));
  OdDbHatchImpl* impl = implOf(solid);
  impl->m_loops.push_back(lineLoop({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1));
  impl->m_angle = 0.5;
  impl->m_patternScale = 3.0;
  impl->m_cachedPixelSize = 0.1;
  ASSERT_EQ(impl->evaluateHatch(100000), eOk);
  const OdGePoint3dArray vertices = impl->m_cachedGeometry->vertices;
  const OdGeMatrix3d turn =
      OdGeMatrix3d::rotation(1.0, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0);
  ASSERT_EQ(solid->transformBy(turn), eOk);
  EXPECT_EQ(impl->m_angle, 0.5);
  EXPECT_EQ(impl->m_patternScale, 3.0);
  for (OdUInt32 v = 0; v < vertices.length(); ++v)
    EXPECT_TRUE((turn * vertices[v]).isEqualTo(impl->m_cachedGeometry->vertices[v]));
}

} // namespace
