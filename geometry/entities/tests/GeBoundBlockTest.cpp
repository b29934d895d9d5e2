/*
 * Exercises a spatial bounding block that is either an axis-aligned box or a parallelepiped
 * spanned by three sides from a base point. The tests build blocks in both forms, run them through
 * extending, swelling, moving, containment, disjointness and comparison, and check the resulting
 * form together with the extents. The form matters because rotateBy and transformBy treat it
 * differently and because a box never equals a parallelepiped. Sides that are parallel or coplanar
 * are refused with a thrown error even while a GeErrorRecorder is active, whereas isOn, which has
 * no implementation for blocks, follows the recorder and returns false.
 */
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/entities/OdGeNotImplemented.h"
#include "geometry/internal/OdGeBoundBlock3dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected, double tol = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// A tolerance of 0.0 demands exact equality and is passed where the expected values should come
// out without rounding.
void expectExtents(const OdGeBoundBlock3d& block, const OdGePoint3d& min, const OdGePoint3d& max,
                   double tol = 1e-12) {
  OdGePoint3d actualMin, actualMax;
  block.getMinMaxPoints(actualMin, actualMax);
  expectPoint(actualMin, min, tol);
  expectPoint(actualMax, max, tol);
}

// The unit cube around the origin as a parallelepiped.
OdGeBoundBlock3d unitCube() {
  // Giving a base and three sides selects the parallelepiped form even though the sides lie along
  // the axes. Tests depend on this when they compare it with a box over the same region.
  return OdGeBoundBlock3d({-0.5, -0.5, -0.5}, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                          OdGeVector3d::kZAxis);
}

TEST(GeBoundBlock, NewBlockIsTheEmptyBox) {
  const OdGeBoundBlock3d block;
  EXPECT_TRUE(block.isBox());
  EXPECT_EQ(block.type(), kBoundBlock3d);
  // The number is pinned as well as the name, so renumbering the enumeration is noticed here.
  EXPECT_EQ(block.type(), 64);
  EXPECT_TRUE(block.isKindOf(kBoundBlock3d));
  EXPECT_TRUE(block.isKindOf(kEntity3d));
  EXPECT_FALSE(block.isKindOf(kCurve3d));
  // Emptiness is expressed by a minimum far above the maximum. An ordinary first point lies below
  // 1e20 and above -1e20, so it becomes both corners at once.
  expectExtents(block, {1e20, 1e20, 1e20}, {-1e20, -1e20, -1e20}, 0.0);

  OdGeBoundBlock3d grown;
  grown.extend({1.0, 2.0, 3.0});
  expectExtents(grown, {1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, 0.0);
  grown.extend({0.0, 5.0, 3.0});
  expectExtents(grown, {0.0, 2.0, 3.0}, {1.0, 5.0, 3.0}, 0.0);

  // Corners are kept as given.
  const OdGeBoundBlock3d reversed({2.0, 2.0, 2.0}, {1.0, 1.0, 1.0});
  expectExtents(reversed, {2.0, 2.0, 2.0}, {1.0, 1.0, 1.0}, 0.0);
  // The centre is the midpoint (2 + 1) / 2 = 1.5, which does not depend on the order of the
  // corners.
  expectPoint(reversed.center(), {1.5, 1.5, 1.5}, 0.0);
}

TEST(GeBoundBlock, SidesOfZeroLengthAreCompletedToAFrame) {
  // A block spanned by fewer than three sides gets the missing directions from the given ones;
  // extending it off its span then grows it along them.
  struct Row {
    const char* name;
    OdGeVector3d side1, side2, side3;
    OdGePoint3d extendTo;
    OdGePoint3d min, max;
  };
  const OdGeVector3d zero(0.0, 0.0, 0.0);
  // clang-format off
  const Row rows[] = {
      {"along z", {0.0, 0.0, 2.0}, zero, zero, {3.0, 4.0, 1.0}, {0.0, 0.0, 0.0}, {3.0, 4.0, 2.0}},
      // Both smallest components zero: an axis not parallel to x is taken.
      {"along x", {2.0, 0.0, 0.0}, zero, zero, {1.0, 3.0, 4.0}, {0.0, 0.0, 0.0}, {2.0, 3.0, 4.0}},
      {"along y", zero, {0.0, 2.0, 0.0}, zero, {3.0, 1.0, -4.0}, {0.0, 0.0, -4.0}, {3.0, 2.0, 0.0}},
      {"along z as third", zero, zero, {0.0, 0.0, 2.0}, {-3.0, 4.0, 1.0}, {-3.0, 0.0, 0.0},
       {0.0, 4.0, 2.0}},
      {"flat", zero, {2.0, 0.0, 0.0}, {0.0, 2.0, 0.0}, {1.0, 1.0, 5.0}, {0.0, 0.0, 0.0},
       {2.0, 2.0, 5.0}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeBoundBlock3d block({0.0, 0.0, 0.0}, row.side1, row.side2, row.side3);
    // Completing the missing directions keeps the parallelepiped form; only a block whose three
    // sides are all zero becomes a box.
    EXPECT_FALSE(block.isBox());
    // In the flat row the given sides span x and y, and z is completed with no thickness.
    // Extending to (1, 1, 5) leaves x and y at 0 to 2 and grows z to 0 to 5. In the row along y
    // the point has z = -4, so the block grows downwards and its minimum moves.
    block.extend(row.extendTo);
    EXPECT_TRUE(block.contains(row.extendTo));
    expectExtents(block, row.min, row.max);
  }

  // All sides zero: a box of one point.
  const OdGeBoundBlock3d point({1.0, 2.0, 3.0}, zero, zero, {0.0, 5e-11, 0.0});
  // The third side of 5e-11 is short enough to count as zero, and it is dropped entirely: the
  // extents equal the base point exactly.
  EXPECT_TRUE(point.isBox());
  expectExtents(point, {1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}, 0.0);
}

TEST(GeBoundBlock, ParallelOrCoplanarSidesAreRefused) {
  struct Row {
    const char* name;
    OdGeVector3d side1, side2, side3;
  };
  // A zero side by itself would be completed, but it does not excuse the other two from being
  // parallel. The coplanar row has no parallel pair, since (1, 1, 0) is the sum of the other two
  // sides, so comparing sides pairwise is not enough to refuse it.
  const OdGeVector3d zero(0.0, 0.0, 0.0);
  // clang-format off
  const Row rows[] = {
      {"parallel first two", {1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {0.0, 0.0, 1.0}},
      {"opposite", {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, -3.0, 0.0}},
      {"coplanar", {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {1.0, 1.0, 0.0}},
      {"zero and parallel", zero, {1.0, 0.0, 0.0}, {-3.0, 0.0, 0.0}},
      {"two parallel of one zero", {0.0, 0.0, 1.0}, {0.0, 0.0, 2.0}, zero},
  };
  // clang-format on
  GeErrorRecorder recorder; // thrown directly, whatever the hook
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts from a known box, so that a partial write by the refused call would show in the form
    // or in the corners.
    OdGeBoundBlock3d block({0.0, 0.0, 0.0}, {1.0, 2.0, 3.0});
    try {
      block.set({5.0, 5.0, 5.0}, row.side1, row.side2, row.side3);
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "parallel sides must be refused";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
    // Refused before anything was written.
    EXPECT_TRUE(block.isBox());
    expectExtents(block, {0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}, 0.0);
  }

  // A constructor that throws leaves no finished block behind to clean up later, so any
  // implementation object it took from the pool must already be back. Equal live counts before and
  // after show that nothing leaked.
  const OdUInt32 live = OdGeBoundBlock3dImpl::implPool().liveCount();
  EXPECT_THROW(OdGeBoundBlock3d({0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {0.0, 0.0, 1.0}),
               OdError);
  EXPECT_EQ(OdGeBoundBlock3dImpl::implPool().liveCount(), live);
}

TEST(GeBoundBlock, GetGivesBaseAndSides) {
  OdGePoint3d base;
  OdGeVector3d side1, side2, side3;
  // The box sides are the corner differences 4 - 1 = 3, 6 - 2 = 4 and 3.5 - 3 = 0.5, all exact in
  // binary.
  OdGeBoundBlock3d({1.0, 2.0, 3.0}, {4.0, 6.0, 3.5}).get(base, side1, side2, side3);
  expectPoint(base, {1.0, 2.0, 3.0}, 0.0);
  EXPECT_EQ(side1.x, 3.0);
  EXPECT_EQ(side2.y, 4.0);
  EXPECT_EQ(side3.z, 0.5);

  const OdGeVector3d skew1(1.0, 1.0, 0.0), skew2(-1.0, 1.0, 0.0), skew3(0.0, 1.0, 2.0);
  OdGeBoundBlock3d({1.0, 2.0, 3.0}, skew1, skew2, skew3).get(base, side1, side2, side3);
  expectPoint(base, {1.0, 2.0, 3.0});
  // Adding the vectors to the origin turns them into points, so the point helper can compare them.
  // The third side is not perpendicular to the first two and still comes back as given.
  expectPoint(OdGePoint3d::kOrigin + side1, OdGePoint3d::kOrigin + skew1);
  expectPoint(OdGePoint3d::kOrigin + side3, OdGePoint3d::kOrigin + skew3);
}

TEST(GeBoundBlock, RotationKeepsAParallelepipedTransformReturnsToABox) {
  const OdGeBoundBlock3d box({0.0, 0.0, 0.0}, {2.0, 1.0, 1.0});
  const OdGeMatrix3d quarterTurn = OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis);

  OdGeBoundBlock3d rotated = box;
  // rotateBy leaves a parallelepiped even for a quarter turn. Since x' = -y and y' = x, the ranges
  // 0 to 2 and 0 to 1 become y from 0 to 2 and x from -1 to 0.
  rotated.rotateBy(kPi / 2.0, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin);
  EXPECT_FALSE(rotated.isBox());
  expectExtents(rotated, {-1.0, 0.0, 0.0}, {0.0, 2.0, 1.0});

  OdGeBoundBlock3d transformed = box;
  transformed.transformBy(quarterTurn);
  // The same turn given as a matrix ends as a box again, because the turned sides lie along the
  // axes and the box around them is just as tight.
  EXPECT_TRUE(transformed.isBox());
  expectExtents(transformed, {-1.0, 0.0, 0.0}, {0.0, 2.0, 1.0});

  // An oblique turn keeps the tight parallelepiped; its box is the one around it.
  OdGeBoundBlock3d oblique = box;
  oblique.transformBy(OdGeMatrix3d::rotation(kPi / 4.0, OdGeVector3d::kZAxis));
  EXPECT_FALSE(oblique.isBox());
  // The sides (2, 0) and (0, 1) turn to (2h, 2h) and (-h, h), so x runs from -h to 2h and y from 0
  // to 3h.
  const double h = std::sqrt(0.5);
  expectExtents(oblique, {-h, 0.0, 0.0}, {2.0 * h, 3.0 * h, 1.0});
  // Turned back by 45 degrees, (0.3, 1.0) has the coordinates 1.3h = 0.92 and 0.7h = 0.49, inside
  // 0 to 2 and 0 to 1. For (-0.6, 2.0) the second coordinate is 2.6h = 1.84, beyond the side of
  // length 1.
  EXPECT_TRUE(oblique.contains({0.3, 1.0, 0.5}));
  EXPECT_FALSE(oblique.contains({-0.6, 2.0, 0.5})); // inside the box, outside the block

  OdGeBoundBlock3d moved = box;
  moved.translateBy({1.0, 1.0, 1.0});
  EXPECT_TRUE(moved.isBox());
  expectExtents(moved, {1.0, 1.0, 1.0}, {3.0, 2.0, 2.0}, 0.0);

  // A scaling along the axes keeps the box tight.
  OdGeMatrix3d stretch;
  // The remaining diagonal keeps its identity values, so x is unchanged. The factor -1 sends z
  // from 0 to 1 into -1 to 0, and the corners must come out ordered again.
  stretch.entry[1][1] = 3.0;
  stretch.entry[2][2] = -1.0;
  OdGeBoundBlock3d stretched = box;
  stretched.transformBy(stretch);
  EXPECT_TRUE(stretched.isBox());
  expectExtents(stretched, {0.0, 0.0, -1.0}, {2.0, 3.0, 0.0});
}

TEST(GeBoundBlock, TransformCollapsingADirectionLeavesNoUndefinedValue) {
  OdGeMatrix3d flatten;
  // The zero z axis sends every point to z = 4, so one side of the block loses its length.
  // Dividing by that length without a guard would give NaN, which is why the extents are first
  // checked to be finite.
  flatten.setCoordSystem({0.0, 0.0, 4.0}, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                         {0.0, 0.0, 0.0});
  OdGeBoundBlock3d block = unitCube();
  block.rotateBy(kPi / 4.0, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin);
  block.transformBy(flatten);
  OdGePoint3d min, max;
  block.getMinMaxPoints(min, max);
  for (const double value : {min.x, min.y, min.z, max.x, max.y, max.z})
    EXPECT_TRUE(std::isfinite(value));
  const double h = std::sqrt(0.5);
  expectExtents(block, {-h, -h, 4.0}, {h, h, 4.0});
  EXPECT_TRUE(block.contains({0.0, 0.0, 4.0}));
  // The flattened block keeps no thickness beyond the tolerance, so a point 0.1 above its plane is
  // outside.
  EXPECT_FALSE(block.contains({0.0, 0.0, 4.1}));
}

TEST(GeBoundBlock, ExtendSwellAndScale) {
  OdGeBoundBlock3d block({-1.0, -1.0, -1.0}, {2.0, 0.0, 0.0}, {0.0, 2.0, 0.0}, {0.0, 0.0, 2.0});
  block.extend({-3.0, 0.0, 0.0});
  // The x range grows from -1 to 1 into -3 to 1, which moves the centre to -1; the opposite face
  // stays in place.
  expectPoint(block.center(), {-1.0, 0.0, 0.0}, 0.0);
  expectExtents(block, {-3.0, -1.0, -1.0}, {1.0, 1.0, 1.0}, 0.0);
  block.extend({0.0, 0.5, 0.0}); // already inside
  expectExtents(block, {-3.0, -1.0, -1.0}, {1.0, 1.0, 1.0}, 0.0);

  block.swell(0.5);
  EXPECT_FALSE(block.isBox());
  expectExtents(block, {-3.5, -1.5, -1.5}, {1.5, 1.5, 1.5}, 0.0);

  // About (1, 0, 0) the factor -2 maps x to 3 - 2x, so -3.5 goes to 10 and 1.5 goes to 0: the two
  // ends change places.
  block.scaleBy(-2.0, {1.0, 0.0, 0.0});
  expectExtents(block, {-0.0, -3.0, -3.0}, {10.0, 3.0, 3.0});

  OdGeBoundBlock3d box({0.0, 0.0, 0.0}, {1.0, 2.0, 3.0});
  box.swell(1.0);
  expectExtents(box, {-1.0, -1.0, -1.0}, {2.0, 3.0, 4.0}, 0.0);
  // About (1, 1, 1) the factor 2 maps each coordinate c to 2c - 1, so the minimum -1 becomes -3
  // and the maxima 2, 3, 4 become 3, 5, 7.
  box.scaleBy(2.0, {1.0, 1.0, 1.0});
  expectExtents(box, {-3.0, -3.0, -3.0}, {3.0, 5.0, 7.0}, 0.0);
  // A negative factor keeps the minimum below the maximum, and an empty box empty.
  box.scaleBy(-1.0, OdGePoint3d::kOrigin);
  EXPECT_TRUE(box.isBox());
  expectExtents(box, {-3.0, -5.0, -7.0}, {3.0, 3.0, 3.0}, 0.0);
  // Negating the corners of an empty box and then ordering them would give a huge box from -1e20
  // to 1e20 that contains nearly everything. The minimum must therefore stay above the maximum.
  OdGeBoundBlock3d empty;
  empty.scaleBy(-1.0, OdGePoint3d::kOrigin);
  EXPECT_GT(empty.minPoint().x, empty.maxPoint().x);
}

TEST(GeBoundBlock, ContainmentWidensByTheTolerance) {
  const OdGeBoundBlock3d box({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});
  EXPECT_TRUE(box.contains({1.0 + 1e-10, 0.5, 0.5}));
  EXPECT_FALSE(box.contains({1.0 + 2e-10, 0.5, 0.5}));

  OdGeBoundBlock3d cube = unitCube();
  EXPECT_TRUE(cube.contains({0.5 + 0.5e-10, 0.0, 0.0}));
  EXPECT_FALSE(cube.contains({0.5 + 3e-10, 0.0, 0.0}));
  // The face lies at 0.5 and the point at 0.75, so it is the second tolerance value, 0.25, that
  // lets the point in; the first is far too small to reach it.
  EXPECT_TRUE(cube.contains({0.75, 0.0, 0.0}, OdGeTol(1e-10, 0.25)));
}

TEST(GeBoundBlock, DisjointnessBySeparatingAxes) {
  struct Row {
    double distance;
    bool disjoint;
  };
  // The cubes turned by 45 degrees reach h = 0.707 to either side along x, so two of them separate
  // once their centres are more than 1.414 apart: 1.5 is beyond that and 1.4 just short of it.
  const Row rows[] = {{1.5, true}, {1.4, false}, {-1.5, true}, {0.0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.distance);
    OdGeBoundBlock3d a = unitCube();
    a.rotateBy(kPi / 4.0, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin);
    OdGeBoundBlock3d b = a;
    b.translateBy({row.distance, 0.0, 0.0});
    EXPECT_EQ(a.isDisjoint(b), row.disjoint);
    EXPECT_EQ(b.isDisjoint(a), row.disjoint);
  }

  // A box against a turned block: the same answer both ways.
  const OdGeBoundBlock3d box({0.8, -0.5, -0.5}, {1.8, 0.5, 0.5});
  // The turned cube has an edge at x = 0.707. The box starting at 0.8 misses it, while the one
  // starting at 0.6 contains part of it.
  OdGeBoundBlock3d diamond = unitCube();
  diamond.rotateBy(kPi / 4.0, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin);
  EXPECT_TRUE(box.isDisjoint(diamond));
  EXPECT_TRUE(diamond.isDisjoint(box));
  const OdGeBoundBlock3d nearBox({0.6, -0.5, -0.5}, {1.6, 0.5, 0.5});
  EXPECT_FALSE(nearBox.isDisjoint(diamond));
  EXPECT_FALSE(diamond.isDisjoint(nearBox));

  // Two boxes: their extents with the global tolerance, whatever tolerance is passed.
  const OdGeBoundBlock3d left({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});
  // A gap of 5e-11 still counts as touching. In the check after it, a gap of 0.5 separates the
  // boxes although a tolerance of 1.0 is passed, which would have closed it.
  const OdGeBoundBlock3d right({1.0 + 5e-11, 0.0, 0.0}, {2.0, 1.0, 1.0});
  EXPECT_FALSE(left.isDisjoint(right));
  EXPECT_TRUE(
      left.isDisjoint(OdGeBoundBlock3d({1.5, 0.0, 0.0}, {2.0, 1.0, 1.0}), OdGeTol(1e-10, 1.0)));
}

TEST(GeBoundBlock, CopyAssignAndCompare) {
  OdGeBoundBlock3d target({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});
  // Remembers the implementation object to show that assignment fills it instead of replacing it,
  // even though the target changes from a box to a parallelepiped.
  const OdGeEntity3dImpl* held = OdGeEntityPriv::impl(target);
  OdGeBoundBlock3d source = unitCube();
  source.rotateBy(0.3, OdGeVector3d::kXAxis, OdGePoint3d::kOrigin);
  target = source;
  EXPECT_EQ(OdGeEntityPriv::impl(target), held); // copied in place
  EXPECT_TRUE(target.isEqualTo(source));
  EXPECT_FALSE(target.isBox());

  // A box never equals a parallelepiped, even over the same region.
  const OdGeBoundBlock3d box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
  EXPECT_FALSE(box.isEqualTo(unitCube()));
  OdGeBoundBlock3d cube = unitCube();
  // Switching to a box and back loses nothing here, because the sides of the cube already lie
  // along the axes.
  cube.setToBox(true);
  EXPECT_TRUE(box.isEqualTo(cube));
  cube.setToBox(false);
  EXPECT_TRUE(cube.isEqualTo(unitCube()));

  std::unique_ptr<OdGeEntity3d> copied(source.copy());
  EXPECT_EQ(copied->type(), kBoundBlock3d);
  EXPECT_TRUE(copied->isEqualTo(source));
}

TEST(GeBoundBlock, IsOnIsNotProvided) {
  const OdGeBoundBlock3d block({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0});
  try {
    block.isOn({0.5, 0.5, 0.5});
    FAIL() << "isOn must report";
  } catch (const OdError_GeNotImplemted& error) {
    EXPECT_EQ(error.code(), eNotImplementedYet);
    EXPECT_EQ(std::u16string(error.description().wideChars()),
              u"Not implemented yet method OdGeEntity3dImpl::isOn for Ge type kBoundBlock3d");
  }
  GeErrorRecorder recorder;
  // The point is inside the box, so false is the neutral result of a reported call and not a
  // geometric answer.
  EXPECT_FALSE(block.isOn({0.5, 0.5, 0.5}));
  EXPECT_EQ(GeErrorRecorder::codes().size(), 1u);
}

} // namespace
