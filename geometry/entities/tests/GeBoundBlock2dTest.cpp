/*
 * Exercises a planar bounding block that is held in one of two forms: an axis-aligned box given by
 * two corners, or a parallelogram given by a base point and two sides. The helpers read the form
 * and the raw sides from the implementation object behind the public handle, while the extents are
 * read through the public interface. The block tests typically set a block, move or extend it, and
 * then check form and extents, since an operation may switch the form. Failing calls are checked
 * twice, first as thrown errors and then under a GeErrorRecorder, where the call returns and its
 * code is collected. The last two tests turn to the bare point entity and to plain point
 * arithmetic.
 */
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/entities/OdGeBoundBlock2d.h"
#include "geometry/entities/OdGePointEnt2d.h"
#include "geometry/internal/OdGeBoundBlock2dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePointEnt2dImpl.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

// The downcast is unchecked and relies on a 2d block handle holding an OdGeBoundBlock2dImpl.
const OdGeBoundBlock2dImpl& impl(const OdGeBoundBlock2d& block) {
  return static_cast<const OdGeBoundBlock2dImpl&>(*OdGeEntityPriv::impl(block));
}

void expectNear(const OdGePoint2d& actual, const OdGePoint2d& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
}

void expectNear(const OdGeVector2d& actual, const OdGeVector2d& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
}

// Compares the corners in the order the block returns them, without sorting, so a reversed box can
// be checked too.
void expectCorners(const OdGeBoundBlock2d& block, const OdGePoint2d& minPoint,
                   const OdGePoint2d& maxPoint) {
  OdGePoint2d low;
  OdGePoint2d high;
  block.getMinMaxPoints(low, high);
  expectNear(low, minPoint);
  expectNear(high, maxPoint);
}

void expectParallelogram(const OdGeBoundBlock2d& block, const OdGePoint2d& base,
                         const OdGeVector2d& side1, const OdGeVector2d& side2) {
  // The form has to be checked separately, because get() also answers for a box and would hand out
  // matching sides along the axes.
  EXPECT_FALSE(impl(block).isBox());
  OdGePoint2d actualBase;
  OdGeVector2d actualSide1;
  OdGeVector2d actualSide2;
  impl(block).get(actualBase, actualSide1, actualSide2);
  expectNear(actualBase, base);
  expectNear(actualSide1, side1);
  expectNear(actualSide2, side2);
}

class TestPointEnt2d : public OdGePointEnt2d {
public:
  // Hands a bare implementation to the base constructor, so the answers of the point entity base
  // itself can be reached without a concrete point class.
  TestPointEnt2d() : OdGePointEnt2d(new OdGePointEnt2dImpl()) {}
};

TEST(GeBoundBlock2d, NewBlockIsTheOriginAndBoxesGrowByPoints) {
  OdGeBoundBlock2d block;
  EXPECT_TRUE(impl(block).isBox());
  EXPECT_EQ(block.type(), kBoundBlock2d);
  // The origin counts as a real point of a new block, so extending by (3, 4) gives a box from (0,
  // 0) to (3, 4) and not a box of one point.
  expectCorners(block, {0, 0}, {0, 0});
  block.extend(OdGePoint2d(3, 4));
  expectCorners(block, {0, 0}, {3, 4});
  block.extend(OdGePoint2d(-1, 2));
  expectCorners(block, {-1, 0}, {3, 4});
}

TEST(GeBoundBlock2d, BoxCornersAreKeptUnsorted) {
  OdGeBoundBlock2d block;
  block.set(OdGePoint2d(5, 5), OdGePoint2d(1, 1));
  expectCorners(block, {5, 5}, {1, 1});
  // Unsorted corners are no valid box: extending starts over from the point.
  block.extend(OdGePoint2d(2, 3));
  expectCorners(block, {2, 3}, {2, 3});
}

TEST(GeBoundBlock2d, BoxGivesItsSidesAlongTheAxes) {
  OdGeBoundBlock2d block;
  block.set(OdGePoint2d(1, 2), OdGePoint2d(4, 6));
  OdGePoint2d base;
  OdGeVector2d side1;
  OdGeVector2d side2;
  // For a box the sides are the corner differences along the axes: (4 - 1, 0) = (3, 0) and (0, 6 -
  // 2) = (0, 4).
  impl(block).get(base, side1, side2);
  EXPECT_EQ(base, OdGePoint2d(1, 2));
  EXPECT_EQ(side1, OdGeVector2d(3, 0));
  EXPECT_EQ(side2, OdGeVector2d(0, 4));
}

TEST(GeBoundBlock2d, TransformKeepsPerpendicularSidesAsParallelogram) {
  OdGeBoundBlock2d block;
  block.set(OdGePoint2d(0, 0), OdGePoint2d(2, 1));
  // The quarter turn sends side (2, 0) to (0, 2) and side (0, 1) to (-1, 0). They stay
  // perpendicular, so the parallelogram is kept, and its extents run from (-1, 0) to (0, 2).
  block.transformBy(OdGeMatrix2d::rotation(std::numbers::pi / 2));
  expectParallelogram(block, {0, 0}, {0, 2}, {-1, 0});
  expectCorners(block, {-1, 0}, {0, 2});

  // Even the identity turns a box into a parallelogram, which no longer equals the box.
  OdGeBoundBlock2d box;
  box.set(OdGePoint2d(1, 1), OdGePoint2d(3, 2));
  OdGeBoundBlock2d transformed(box);
  transformed.transformBy(OdGeMatrix2d::kIdentity);
  expectParallelogram(transformed, {1, 1}, {2, 0}, {0, 1});
  expectCorners(transformed, {1, 1}, {3, 2});
  EXPECT_FALSE(transformed.isEqualTo(box));
  // A plain copy still equals the box, so the inequality before it comes from the transform and
  // not from copying.
  EXPECT_TRUE(OdGeBoundBlock2d(box).isEqualTo(box));
}

TEST(GeBoundBlock2d, ShearTurnsTheBlockBackIntoABox) {
  OdGeBoundBlock2d block;
  block.set(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  OdGeMatrix2d shear;
  // This makes x' = x + y. Side (0, 1) becomes (1, 1), no longer perpendicular to (1, 0), so the
  // block falls back to the box around the sheared square, whose far corner (1, 1) lands on (2,
  // 1).
  shear(0, 1) = 1.0;
  block.transformBy(shear);
  EXPECT_TRUE(impl(block).isBox());
  expectCorners(block, {0, 0}, {2, 1});
}

TEST(GeBoundBlock2d, MovesGoThroughTheTransform) {
  OdGeBoundBlock2d block;
  block.set(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  block.scaleBy(2.0);
  expectParallelogram(block, {0, 0}, {2, 0}, {0, 2});
  block.mirror(OdGeLine2d::kYAxis);
  expectCorners(block, {-2, 0}, {0, 2});
}

TEST(GeBoundBlock2d, TranslationKeepsTheForm) {
  OdGeBoundBlock2d box;
  box.set(OdGePoint2d(0, 0), OdGePoint2d(2, 1));
  // Unlike transformBy, which turns a box into a parallelogram even for the identity, a
  // translation moves the block without touching its form.
  box.translateBy(OdGeVector2d(1, 1));
  EXPECT_TRUE(impl(box).isBox());
  expectCorners(box, {1, 1}, {3, 2});

  OdGeBoundBlock2d parallelogram;
  parallelogram.set(OdGePoint2d(0, 0), OdGeVector2d(1, 1), OdGeVector2d(-1, 1));
  parallelogram.translateBy(OdGeVector2d(2, 0));
  expectParallelogram(parallelogram, {2, 0}, {1, 1}, {-1, 1});
}

TEST(GeBoundBlock2d, ParallelogramGrowsAlongItsSides) {
  OdGeBoundBlock2d block;
  block.set(OdGePoint2d(0, 0), OdGeVector2d(1, 1), OdGeVector2d(-1, 1));
  // Measured in the sides, (2, 0) is 1 * (1, 1) - 1 * (-1, 1). The first factor is within 0 to 1;
  // the second is below 0, so the base moves by -1 * (-1, 1) to (1, -1) and the second side
  // doubles to (-2, 2).
  block.extend(OdGePoint2d(2, 0));
  expectParallelogram(block, {1, -1}, {1, 1}, {-2, 2});
  // A point inside changes nothing.
  block.extend(OdGePoint2d(0, 1));
  expectParallelogram(block, {1, -1}, {1, 1}, {-2, 2});
}

TEST(GeBoundBlock2d, SlantedParallelogramGrowsIntoABox) {
  OdGeBoundBlock2d block;
  block.set(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(1, 1));
  // The growth happens along the slanted sides before the box is taken: side (1, 0) becomes (3,
  // 0), and the far corner is (3, 0) + (1, 1) = (4, 1). Merely adding the point to the old extents
  // would stop at x = 3.
  block.extend(OdGePoint2d(3, 0));
  EXPECT_TRUE(impl(block).isBox());
  expectCorners(block, {0, 0}, {4, 1});
}

TEST(GeBoundBlock2d, ParallelogramWithParallelSidesCannotGrow) {
  OdGeBoundBlock2d block;
  block.set(OdGePoint2d(1, 1), OdGeVector2d(1, 0), OdGeVector2d(2, 0));
  try {
    // Parallel sides span no area, so the point has no coordinates along them and the extension is
    // refused.
    block.extend(OdGePoint2d(5, 5));
    FAIL() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  // Created after the throwing check, because while the recorder lives the same call returns
  // normally. The block must then be left as it was.
  GeErrorRecorder recorder;
  block.extend(OdGePoint2d(5, 5));
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
  expectParallelogram(block, {1, 1}, {1, 0}, {2, 0});
}

TEST(GeBoundBlock2d, EqualityComparesFormCornersAndSides) {
  OdGeBoundBlock2d box;
  box.set(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  OdGeBoundBlock2d wasParallelogram;
  wasParallelogram.set(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1));
  EXPECT_FALSE(wasParallelogram.isEqualTo(box));
  wasParallelogram.set(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  // The same box, but with the sides left from the parallelogram.
  EXPECT_FALSE(wasParallelogram.isEqualTo(box));
  // Gives this box the same history, so the leftover sides now match; the corner offset of 1e-11
  // is within the default tolerance.
  box.set(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1));
  box.set(OdGePoint2d(0, 0), OdGePoint2d(1, 1 + 1e-11));
  EXPECT_TRUE(wasParallelogram.isEqualTo(box));
  EXPECT_FALSE(box.isEqualTo(OdGeLine2d::kXAxis));
}

TEST(GeBoundBlock2d, IsOnIsNotImplemented) {
  const OdGeBoundBlock2d block;
  expectGeNotImplemented([&] { block.isOn(OdGePoint2d(0, 0)); }, u"OdGeEntity2dImpl::isOn",
                         u"kBoundBlock2d");
  GeErrorRecorder recorder;
  EXPECT_FALSE(block.isOn(OdGePoint2d(0, 0)));
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eNotImplementedYet});
}

TEST(GeBoundBlock2d, PointEntityBaseProvidesNoPoint) {
  TestPointEnt2d point;
  EXPECT_EQ(point.type(), kPointEnt2d);
  EXPECT_TRUE(point.isKindOf(kEntity2d));
  expectGeNotImplemented([&] { point.point2d(); }, u"OdGePointEnt2dImpl::point2d", u"kPointEnt2d");
  expectGeNotImplemented([&] { point.copy(); }, u"OdGePointEnt2dImpl::copy", u"kPointEnt2d");
  // A translation is carried out as a transform, so the report names transformBy.
  expectGeNotImplemented([&] { point.translateBy(OdGeVector2d(1, 0)); },
                         u"OdGeEntity2dImpl::transformBy", u"kPointEnt2d");
  expectGeNotImplemented([&] { point.isOn(OdGePoint2d(0, 0)); }, u"OdGeEntity2dImpl::isOn",
                         u"kPointEnt2d");

  GeErrorRecorder recorder;
  EXPECT_EQ(point.point2d(), OdGePoint2d(0, 0));
  EXPECT_EQ(point.copy(), nullptr);
  EXPECT_FALSE(point.isOn(OdGePoint2d(0, 0)));
}

TEST(GeBoundBlock2d, PointOperations) {
  struct Row {
    const char* name;
    OdGePoint2d other;
    bool equal;
  };
  // A distance, not per coordinate.
  const Row rows[] = {
      {"distance 1.13e-10", {8e-11, 8e-11}, false},
      {"distance 9.9e-11", {7e-11, 7e-11}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both coordinates of the first row are below 1e-10, yet the distance sqrt(2) * 8e-11 =
    // 1.13e-10 is too large. The second row gives 9.9e-11 and passes; operator!= follows the same
    // tolerance.
    EXPECT_EQ(OdGePoint2d(0, 0).isEqualTo(row.other), row.equal);
    EXPECT_EQ(OdGePoint2d(0, 0) != row.other, !row.equal);
  }

  OdGePoint2d rotated(2, 1);
  // Relative to the centre the point is (1, 0), which turns to (0, 1) and lands on (1, 2).
  rotated.rotateBy(std::numbers::pi / 2, OdGePoint2d(1, 1));
  expectNear(rotated, OdGePoint2d(1, 2));

  // Affine only: the bottom row is not read.
  OdGeMatrix2d matrix = OdGeMatrix2d::translation(OdGeVector2d(1, 2));
  // With this bottom row a projective evaluation would divide by 5 * 1 + 3 = 8; the expected (2,
  // 3) is the plain translated point.
  matrix(2, 0) = 5.0;
  matrix(2, 2) = 3.0;
  OdGePoint2d moved(1, 1);
  moved.transformBy(matrix);
  EXPECT_EQ(moved, OdGePoint2d(2, 3));
  EXPECT_EQ(matrix * OdGePoint2d(1, 1), OdGePoint2d(2, 3));
}

} // namespace
