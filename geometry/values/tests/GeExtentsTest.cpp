/*
 * Checks the 3d and 2d bounding boxes: growing them, transforming them, testing containment and
 * separation, and clipping one against another. Most 3d cases start from a shared constant unit
 * cube and copy it before changing it, so the tests stay independent. Corners are compared exactly
 * unless a rotation brings in rounding. The 3d tests probe both sides of the tolerance, while the
 * 2d test confirms that a deviation of 1e-12 already counts.
 */
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// With the default tolerance of 0 the corners must match exactly; callers pass a small one when
// sines and cosines are involved.
void expectCorners(const OdGeExtents3d& extents, const OdGePoint3d& min, const OdGePoint3d& max,
                   double tol = 0.0) {
  EXPECT_NEAR(extents.minPoint().x, min.x, tol);
  EXPECT_NEAR(extents.minPoint().y, min.y, tol);
  EXPECT_NEAR(extents.minPoint().z, min.z, tol);
  EXPECT_NEAR(extents.maxPoint().x, max.x, tol);
  EXPECT_NEAR(extents.maxPoint().y, max.y, tol);
  EXPECT_NEAR(extents.maxPoint().z, max.z, tol);
}

const OdGeExtents3d kUnitCube({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});

TEST(GeExtents, EmptyExtentsAreReplacedByTheFirstAddition) {
  OdGeExtents3d extents;
  EXPECT_FALSE(extents.isValidExtents());
  // The empty state is an inverted box, minimum at 1e20 and maximum at -1e20, which is why
  // isValidExtents is false.
  expectCorners(extents, {1e20, 1e20, 1e20}, {-1e20, -1e20, -1e20});
  extents.addPoint({1.0, 2.0, 3.0});
  EXPECT_TRUE(extents.isValidExtents());
  expectCorners(extents, {1.0, 2.0, 3.0}, {1.0, 2.0, 3.0});
  extents.addPoint({-1.0, 5.0, 3.0});
  expectCorners(extents, {-1.0, 2.0, 3.0}, {1.0, 5.0, 3.0});

  // Adding empty extents to a valid box must not drag its corners out to 1e20.
  OdGeExtents3d unchanged = kUnitCube;
  unchanged.addExt(OdGeExtents3d());
  expectCorners(unchanged, {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});

  // An invalid target takes the argument as it is, valid or not.
  OdGeExtents3d copied;
  const OdGeExtents3d inverted({2.0, 2.0, 2.0}, {1.0, 1.0, 1.0});
  copied.addExt(inverted);
  expectCorners(copied, {2.0, 2.0, 2.0}, {1.0, 1.0, 1.0});

  OdGeExtents3d grown = kUnitCube;
  // The union is taken per axis: x reaches down to the argument's -1 but keeps the cube's 1, and z
  // rises to 4.
  grown.addExt(OdGeExtents3d({-1.0, 0.5, 0.5}, {0.5, 0.5, 4.0}));
  expectCorners(grown, {-1.0, 0.0, 0.0}, {1.0, 1.0, 4.0});

  // The result covers the box and its copy moved by the vector: x runs from 0 to 1 + 2 = 3, y from
  // 0 - 1 = -1 to 1.
  OdGeExtents3d swept = kUnitCube;
  swept.expandBy({2.0, -1.0, 0.0});
  expectCorners(swept, {0.0, -1.0, 0.0}, {3.0, 1.0, 1.0});
}

TEST(GeExtents, TransformByHoldsTheImageOfEveryCorner) {
  OdGeExtents3d rotated = kUnitCube;
  // At 45 degrees (1,0) goes to (half, half), (0,1) to (-half, half) and (1,1) to (0, 2 * half),
  // which gives the expected corners.
  rotated.transformBy(OdGeMatrix3d::rotation(std::numbers::pi / 4.0, OdGeVector3d::kZAxis));
  const double half = std::sqrt(2.0) / 2.0;
  expectCorners(rotated, {-half, 0.0, 0.0}, {half, 2.0 * half, 1.0}, 1e-15);

  // An oblique rotation with an added shear term, so the image of the box is not lined up with the
  // axes and no corner pair can be guessed.
  OdGeMatrix3d skew = OdGeMatrix3d::rotation(0.4, {1.0, -2.0, 0.7}, {3.0, 1.0, 2.0});
  skew.entry[0][2] += 0.5;
  OdGeExtents3d box({-1.0, 2.0, 0.5}, {3.0, 2.5, 4.0});
  OdGeExtents3d expected;
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of corner picks the low or high bound of one axis: corner 5, binary 101, is (3.0,
    // 2.0, 4.0). The eight transformed corners give the reference box.
    const OdGePoint3d p(corner & 1 ? 3.0 : -1.0, corner & 2 ? 2.5 : 2.0, corner & 4 ? 4.0 : 0.5);
    expected.addPoint(skew * p);
  }
  box.transformBy(skew);
  expectCorners(box, expected.minPoint(), expected.maxPoint(), 1e-12);

  // A flat box stays flat under a rotation about its own normal.
  OdGeExtents3d flat({0.0, 0.0, 2.0}, {1.0, 1.0, 2.0});
  // A quarter turn maps (x, y) to (-y, x), so x spans -1 to 0 while z keeps its zero thickness at
  // 2.
  flat.transformBy(OdGeMatrix3d::rotation(std::numbers::pi / 2.0, OdGeVector3d::kZAxis));
  expectCorners(flat, {-1.0, 0.0, 2.0}, {0.0, 1.0, 2.0}, 1e-15);
}

TEST(GeExtents, ContainmentAndDisjointnessWidenByTheTolerance) {
  // The default point tolerance is 1e-10: an overshoot of that size is accepted, twice as much is
  // not.
  EXPECT_TRUE(kUnitCube.contains(OdGePoint3d(1.0 + 1e-10, 0.0, 0.0)));
  EXPECT_FALSE(kUnitCube.contains(OdGePoint3d(1.0 + 2e-10, 0.0, 0.0)));
  EXPECT_TRUE(kUnitCube.contains(OdGePoint3d(0.5, -1e-10, 0.5)));
  // The second value of the pair is the point tolerance, and it alone lets a point 0.5 outside the
  // face pass.
  EXPECT_TRUE(kUnitCube.contains(OdGePoint3d(1.5, 0.0, 0.0), OdGeTol(1e-10, 0.5)));

  EXPECT_TRUE(kUnitCube.contains(OdGeExtents3d({0.0, 0.0, -1e-10}, {1.0, 1.0, 1.0})));
  EXPECT_FALSE(kUnitCube.contains(OdGeExtents3d({0.0, 0.0, 0.0}, {1.0, 1.0, 1.5})));

  // Boxes sharing a face are not disjoint, nor are boxes 1e-10 apart; a gap of 3e-10 separates
  // them.
  EXPECT_FALSE(kUnitCube.isDisjoint(OdGeExtents3d({1.0, 0.0, 0.0}, {2.0, 1.0, 1.0})));
  EXPECT_FALSE(kUnitCube.isDisjoint(OdGeExtents3d({-2.0, 0.0, 0.0}, {-1e-10, 1.0, 1.0})));
  EXPECT_TRUE(kUnitCube.isDisjoint(OdGeExtents3d({-2.0, 0.0, 0.0}, {-3e-10, 1.0, 1.0})));
  EXPECT_TRUE(kUnitCube.isDisjoint(OdGeExtents3d({0.0, 0.0, 1.5}, {1.0, 1.0, 2.0})));
}

TEST(GeExtents, IntersectWithClassifiesAndClips) {
  // Two statuses are kept per row because passing a result box changes the answer: contained and
  // containing boxes then report overlap, and separate ones report empty instead of disjoint.
  struct Row {
    const char* name;
    OdGeExtents3d other;
    OdGeExtents3d::IntersectionStatus withoutResult;
    OdGeExtents3d::IntersectionStatus withResult;
    OdGeExtents3d clipped;
  };
  // clang-format off
  const Row rows[] = {
      {"touching", {{1.0, 0.0, 0.0}, {2.0, 1.0, 1.0}}, OdGeExtents3d::kExtIntersectOverlap,
       OdGeExtents3d::kExtIntersectOverlap, {{1.0, 0.0, 0.0}, {1.0, 1.0, 1.0}}},
      {"apart", {{2.0, 0.0, 0.0}, {3.0, 1.0, 1.0}}, OdGeExtents3d::kExtIntersectDisjoint,
       OdGeExtents3d::kExtIntersectEmpty, {{2.0, 0.0, 0.0}, {1.0, 1.0, 1.0}}},
      {"inner", {{0.25, 0.25, 0.25}, {0.5, 0.5, 0.5}}, OdGeExtents3d::kExtIntersectContains,
       OdGeExtents3d::kExtIntersectOverlap, {{0.25, 0.25, 0.25}, {0.5, 0.5, 0.5}}},
      {"outer", {{-1.0, -1.0, -1.0}, {2.0, 2.0, 2.0}}, OdGeExtents3d::kExtIntersectInside,
       OdGeExtents3d::kExtIntersectOverlap, {{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}}},
      {"crossing", {{0.5, -1.0, 0.5}, {2.0, 0.5, 3.0}}, OdGeExtents3d::kExtIntersectOverlap,
       OdGeExtents3d::kExtIntersectOverlap, {{0.5, 0.0, 0.5}, {1.0, 0.5, 1.0}}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kUnitCube.intersectWith(row.other), row.withoutResult);
    OdGeExtents3d result;
    // The clipped box takes the larger minimum and the smaller maximum on each axis. For the row
    // "apart" that is x from 2 to 1, so the box written is inverted.
    EXPECT_EQ(kUnitCube.intersectWith(row.other, &result), row.withResult);
    expectCorners(result, row.clipped.minPoint(), row.clipped.maxPoint());
  }

  // The result may be one of the operands.
  OdGeExtents3d self = kUnitCube;
  EXPECT_EQ(self.intersectWith(OdGeExtents3d({0.5, 0.5, 0.5}, {4.0, 4.0, 4.0}), &self),
            OdGeExtents3d::kExtIntersectOverlap);
  expectCorners(self, {0.5, 0.5, 0.5}, {1.0, 1.0, 1.0});
}

TEST(GeExtents, Extents2dUseNoTolerance) {
  OdGeExtents2d box;
  EXPECT_FALSE(box.isValidExtents());
  box.expandBy({1.0, 1.0}); // an invalid box is left alone
  EXPECT_EQ(box.minPoint().x, 1e20);
  box.addPoint({0.0, 0.0}).addPoint({2.0, 1.0});
  // The box is (0,0) to (2,1) by now, and the sweep by (-1, 0.5) moves just the left and the top
  // side.
  box.expandBy({-1.0, 0.5});
  EXPECT_EQ(box.minPoint().x, -1.0);
  EXPECT_EQ(box.minPoint().y, 0.0);
  EXPECT_EQ(box.maxPoint().x, 2.0);
  EXPECT_EQ(box.maxPoint().y, 1.5);

  const OdGeExtents2d unit({0.0, 0.0}, {1.0, 1.0});
  // An excess of 1e-12 would pass the 3d test at its default tolerance; here it is refused.
  EXPECT_FALSE(unit.contains(OdGeExtents2d({0.0, 0.0}, {1.0 + 1e-12, 1.0})));
  EXPECT_TRUE(unit.contains(unit));
  EXPECT_EQ(unit.intersectWith(OdGeExtents2d({1.0 + 1e-12, 0.0}, {2.0, 1.0})),
            OdGeExtents2d::kExtIntersectDisjoint);
  EXPECT_EQ(unit.intersectWith(OdGeExtents2d({1.0, 0.0}, {2.0, 1.0})),
            OdGeExtents2d::kExtIntersectOverlap);
  // Contains means the box called on holds the argument; swapping the two below turns the answer
  // into inside.
  EXPECT_EQ(unit.intersectWith(OdGeExtents2d({0.5, 0.5}, {0.6, 0.6})),
            OdGeExtents2d::kExtIntersectContains);
  EXPECT_EQ(OdGeExtents2d({0.5, 0.5}, {0.6, 0.6}).intersectWith(unit),
            OdGeExtents2d::kExtIntersectInside);

  OdGeExtents2d clipped;
  EXPECT_EQ(unit.intersectWith(OdGeExtents2d({0.5, -1.0}, {3.0, 0.25}), &clipped),
            OdGeExtents2d::kExtIntersectOverlap);
  EXPECT_EQ(clipped.minPoint().x, 0.5);
  EXPECT_EQ(clipped.maxPoint().y, 0.25);
  // The argument starts at y = 2, above the unit box, and a result box is passed, so the status is
  // empty, not disjoint.
  EXPECT_EQ(unit.intersectWith(OdGeExtents2d({0.5, 2.0}, {3.0, 3.0}), &clipped),
            OdGeExtents2d::kExtIntersectEmpty);
}

} // namespace
