/*
 * Checks lengths, normalisation, direction tests, angles and transforms of 2D and 3D vectors and
 * points, mostly at the values where a result switches. The 2D and 3D types differ in places, for
 * instance in how equality is measured and how zero vectors are treated, and the expectations
 * record those differences. Errors go to a GeErrorRecorder where a report is expected or its
 * absence is counted; elsewhere an unexpected report would throw and fail the case. One case
 * replaces the global perpendicular-vector hook and restores it before checking.
 */
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

void expectNear(const OdGeVector3d& actual, const OdGeVector3d& expected, double tol = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(GeVector, LengthNeitherOverflowsNorUnderflows) {
  // The plain sum of squares would fail here: (3e200)^2 is beyond the range of a double, and
  // (3e-200)^2 underflows to 0. The zero vector must still give 0, with no division by a zero
  // scale.
  EXPECT_DOUBLE_EQ(OdGeVector3d(3e200, 4e200, 0.0).length(), 5e200);
  EXPECT_DOUBLE_EQ(OdGeVector3d(3e-200, 4e-200, 0.0).length(), 5e-200);
  EXPECT_EQ(OdGeVector3d(0.0, 0.0, 0.0).length(), 0.0);
  EXPECT_DOUBLE_EQ(OdGeVector2d(-3e200, 4e200).length(), 5e200);
  EXPECT_DOUBLE_EQ(OdGeVector2d(3e-200, -4e-200).length(), 5e-200);
}

TEST(GeVector, NormalizeNeedsALengthAboveTheTolerance) {
  GeErrorRecorder recorder;
  // A length equal to the tolerance is refused: the vector keeps its value and one code is
  // recorded.
  OdGeVector3d atTolerance(1e-10, 0.0, 0.0);
  atTolerance.normalize();
  EXPECT_EQ(atTolerance.x, 1e-10);
  ASSERT_EQ(GeErrorRecorder::codes().size(), 1u);
  EXPECT_EQ(GeErrorRecorder::codes()[0], eInvalidInput);

  OdGeVector3d justAbove(1.0000001e-10, 0.0, 0.0);
  justAbove.normalize();
  EXPECT_EQ(justAbove.x, 1.0);
  EXPECT_EQ(GeErrorRecorder::codes().size(), 1u);

  // The status form never reports.
  OdGeStatus status = kGeStatusOk;
  // The temporary is thrown away because only the status counts. The last of these calls also
  // shows that success overwrites an earlier error status with kGeStatusOk.
  OdGeVector3d(1e-10, 0.0, 0.0).normalize(OdGeContext::tol, status);
  EXPECT_EQ(status, kGeStatusThisZero);
  OdGeVector2d(0.0, 1e-10).normalize(OdGeContext::tol, status);
  EXPECT_EQ(status, kGeStatusThisZero);
  OdGeVector2d(0.0, 2.0).normalize(OdGeContext::tol, status);
  EXPECT_EQ(status, kGeStatusOk);
  EXPECT_EQ(GeErrorRecorder::codes().size(), 1u);

  // The 2D form without a status has the same bound and also reports, which adds the second code.
  OdGeVector2d flat(1e-10, 0.0);
  flat.normalize();
  EXPECT_EQ(flat.x, 1e-10);
  EXPECT_EQ(GeErrorRecorder::codes().size(), 2u);
}

TEST(GeVector, NormalizeGetLengthReturnsZeroAtTheThreshold) {
  OdGeVector3d v(0.0, 3.0, 4.0);
  // The length 5 equals the threshold, so 0 is returned and the vector stays unchanged. On success
  // the result is the old length, so a caller can tell the two outcomes apart by comparing with 0.
  EXPECT_EQ(v.normalizeGetLength(5.0), 0.0);
  expectNear(v, {0.0, 3.0, 4.0}, 0.0);
  EXPECT_EQ(v.normalizeGetLength(1e-300), 5.0);
  expectNear(v, {0.0, 0.6, 0.8});

  OdGeVector2d w(3.0, 4.0);
  EXPECT_EQ(w.normalizeGetLength(1.0), 5.0);
  EXPECT_DOUBLE_EQ(w.x, 0.6);
}

TEST(GeVector, PerpVectorFollowsTheArbitraryAxisRule) {
  struct Row {
    OdGeVector3d source;
    OdGeVector3d expected;
  };
  // The rule looks at the normalised source, and 1/64 is 0.015625. Crossing that bound swaps the
  // helper axis, so the nearly equal sources in the last two rows get results about 90 degrees
  // apart: the perpendicular is not continuous.
  const Row rows[] = {
      {{0.0, 0.0, 5.0}, {1.0, 0.0, 0.0}}, // kYAxis × n
      {{0.0, 0.0, -1.0}, {-1.0, 0.0, 0.0}},
      {{0.02, 0.0, 1.0}, {0.0, 1.0, 0.0}}, // |x| above 1/64: kZAxis × n
      {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}},
      {{0.0156, 0.0, 1.0}, OdGeVector3d(1.0, 0.0, -0.0156).normal()}, // just below 1/64
      {{0.0157, 0.0, 1.0}, {0.0, 1.0, 0.0}},                          // just above
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.source.x << ',' << row.source.y << ',' << row.source.z);
    const OdGeVector3d perp = row.source.perpVector();
    expectNear(perp, row.expected);
    // The same rule chooses the x axis of the plane system.
    expectNear(OdGeMatrix3d::planeToWorld(row.source).getXAxis(), perp);
  }
}

// Ignores its input and returns a vector that is neither unit length nor perpendicular, so a match
// proves that the hook was called.
void fixedPerpendicular(const OdGeVector3d&, OdGeVector3d& result) {
  result.set(7.0, 8.0, 9.0);
}

TEST(GeVector, PerpVectorGoesThroughTheContextHook) {
  const OdGePerpVectorFunc saved = OdGeContext::perpVectorFunc;
  OdGeContext::perpVectorFunc = &fixedPerpendicular;
  const OdGeVector3d perp = OdGeVector3d::kXAxis.perpVector();
  // The hook is global, so it is put back before the check and later cases see the default again.
  OdGeContext::perpVectorFunc = saved;
  // Exact match: perpVector() hands on the hook's result without normalising it.
  expectNear(perp, {7.0, 8.0, 9.0}, 0.0);
}

TEST(GeVector, DirectionTestsOfZeroAndOppositeVectors) {
  struct Row {
    OdGeVector3d a;
    OdGeVector3d b;
    bool parallel;
    bool codirectional;
    bool perpendicular;
    OdGeStatus status; // of the parallel test
    OdGeStatus perpStatus;
  };
  const OdGeVector3d zero(0.0, 0.0, 0.0);
  // A zero vector is perpendicular to everything here, but parallel and codirectional only to
  // another zero vector. When both are zero, the status names the first operand. The last row is
  // off by 2e-10, twice the tolerance, and so is not parallel.
  const Row rows[] = {
      {zero, zero, true, true, true, kGeStatusThisZero, kGeStatusThisZero},
      {zero, {1.0, 0.0, 0.0}, false, false, true, kGeStatusThisZero, kGeStatusThisZero},
      {{1.0, 0.0, 0.0}, zero, false, false, true, kGeStatusArgZero, kGeStatusArgZero},
      {{1.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}, true, false, false, kGeStatusOk, kGeStatusOk},
      {{1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, true, true, false, kGeStatusOk, kGeStatusOk},
      {{1.0, 0.0, 0.0}, {0.0, 3.0, 0.0}, false, false, true, kGeStatusOk, kGeStatusOk},
      {{1.0, 0.0, 0.0}, {1.0, 2e-10, 0.0}, false, false, false, kGeStatusOk, kGeStatusOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.a.x << ',' << row.a.y << " / " << row.b.x << ',' << row.b.y);
    // Starts from a code that no row expects, so a call that left the status unset would be
    // noticed.
    OdGeStatus status = kGeStatusDegenerate;
    EXPECT_EQ(row.a.isParallelTo(row.b, OdGeContext::tol, status), row.parallel);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(row.a.isCodirectionalTo(row.b), row.codirectional);
    EXPECT_EQ(row.a.isPerpendicularTo(row.b, OdGeContext::tol, status), row.perpendicular);
    EXPECT_EQ(status, row.perpStatus);
  }
}

TEST(GeVector, AngleToAboutAReference) {
  const OdGeVector3d x = OdGeVector3d::kXAxis;
  const OdGeVector3d y = OdGeVector3d::kYAxis;
  // The reference vector picks the side. The cross product of x and y is +z, which opposes
  // (0,0,-1), so the angle becomes 2 pi - pi/2 = 3 pi / 2.
  EXPECT_DOUBLE_EQ(x.angleTo(y, {0.0, 0.0, -1.0}), 3.0 * kPi / 2.0);
  EXPECT_DOUBLE_EQ(x.angleTo(y, {0.0, 0.0, 1.0}), kPi / 2.0);
  EXPECT_DOUBLE_EQ(x.angleTo(y, {1.0, 1.0, 0.0}), kPi / 2.0); // triple product 0
  // Exactly 0 is required; a cosine rounded slightly above 1 would turn acos into NaN.
  EXPECT_EQ(OdGeVector3d(1.0, 2.0, 3.0).angleTo({1.0, 2.0, 3.0}), 0.0);
  EXPECT_EQ(x.angleTo(-x), kPi);
  // A zero vector gives the angle 0 without a report.
  EXPECT_EQ(x.angleTo({0.0, 0.0, 0.0}), 0.0);
}

TEST(GeVector, PolarAngleOf2dVectors) {
  struct Row {
    OdGeVector2d v;
    double angle;
  };
  // When x is within 1e-10 of zero, only y decides between a quarter and three quarters of a turn.
  // So (1e-11, 0) yields 3 pi / 2 although it points along +x, and callers should not rely on the
  // angle of tiny vectors. For (1,-1), atan2 gives -pi/4, and adding 2 pi makes it 7 pi / 4.
  const Row rows[] = {
      {{0.0, 0.0}, 3.0 * kPi / 2.0}, // the zero vector
      {{-1.0, 0.0}, kPi},
      {{0.0, -1e-12}, 3.0 * kPi / 2.0}, // atan2's negative branch
      {{1e-11, 0.0}, 3.0 * kPi / 2.0},  // x within 1e-10 of zero, y not above it
      {{1.0, 0.0}, 0.0},
      {{0.0, 1.0}, kPi / 2.0},
      {{1.0, -1.0}, 7.0 * kPi / 4.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.v.x << ',' << row.v.y);
    EXPECT_DOUBLE_EQ(row.v.angle(), row.angle);
  }
}

TEST(GeVector, AngleTo2dReportsOnlyExactlyZeroVectors) {
  GeErrorRecorder recorder;
  // Lengths of 1e-20 are far below the usual 1e-10 tolerance and are still measured without a
  // report.
  EXPECT_DOUBLE_EQ(OdGeVector2d(1e-20, 0.0).angleTo({0.0, 1e-20}), kPi / 2.0);
  EXPECT_TRUE(GeErrorRecorder::codes().empty());
  // Only the report matters, so the returned angle is ignored.
  OdGeVector2d(0.0, 0.0).angleTo({1.0, 0.0});
  EXPECT_EQ(GeErrorRecorder::codes().size(), 1u);

  // signedAngleTo() is positive counter-clockwise and negative clockwise, while angleTo() gives
  // the unsigned angle.
  EXPECT_DOUBLE_EQ(OdGeVector2d(1.0, 0.0).signedAngleTo({0.0, 2.0}), kPi / 2.0);
  EXPECT_DOUBLE_EQ(OdGeVector2d(1.0, 0.0).signedAngleTo({0.0, -2.0}), -kPi / 2.0);
  EXPECT_EQ(OdGeVector2d(1.0, 0.0).angleTo({-3.0, 0.0}), kPi);
}

TEST(GeVector, EqualityIsADistanceIn2dAndPerComponentIn3d) {
  // The distance is 7e-11 * sqrt(2), about 9.9e-11 and within 1e-10; with 8e-11 it is about
  // 1.13e-10 and outside.
  EXPECT_TRUE(OdGeVector2d(0.0, 0.0).isEqualTo({7e-11, 7e-11}));
  EXPECT_FALSE(OdGeVector2d(0.0, 0.0).isEqualTo({8e-11, 8e-11}));
  EXPECT_TRUE(OdGeVector2d(0.0, 0.0) != OdGeVector2d(8e-11, 8e-11));
  // All three components are within 1e-10, so the vectors are equal although they lie about
  // 1.39e-10 apart.
  EXPECT_TRUE(OdGeVector3d(0.0, 0.0, 0.0).isEqualTo({8e-11, 8e-11, 8e-11}));
  EXPECT_FALSE(OdGeVector3d(0.0, 0.0, 0.0).isEqualTo({0.0, 0.0, 2e-10}));

  EXPECT_TRUE(OdGePoint2d(0.0, 0.0).isEqualTo({7e-11, 7e-11}));
  EXPECT_FALSE(OdGePoint2d(0.0, 0.0).isEqualTo({8e-11, 8e-11}));
  // 3D points, unlike 3D vectors, are compared by distance: 1.13e-10 is too far, while (6e-11,
  // 8e-11, 0) is 1e-10 away and still equal.
  EXPECT_FALSE(OdGePoint3d(0.0, 0.0, 0.0).isEqualTo({8e-11, 8e-11, 0.0}));
  EXPECT_TRUE(OdGePoint3d(0.0, 0.0, 0.0).isEqualTo({6e-11, 8e-11, 0.0}));
  EXPECT_TRUE(OdGePoint3d(1.0, 1.0, 1.0) == OdGePoint3d(1.0, 1.0, 1.0 + 5e-11));
}

TEST(GeVector, ParallelTestsIn2d) {
  GeErrorRecorder recorder;
  OdGeStatus status = kGeStatusOk;
  EXPECT_TRUE(OdGeVector2d(0.0, 0.0).isParallelTo({0.0, 0.0}));
  // In 2D the two overloads disagree on two zero vectors: without a status they are parallel, with
  // one the answer is false. The 3D overload with a status returns true for the same input.
  EXPECT_FALSE(OdGeVector2d(0.0, 0.0).isParallelTo({0.0, 0.0}, OdGeContext::tol, status));
  EXPECT_EQ(status, kGeStatusThisZero);
  EXPECT_FALSE(OdGeVector2d(1.0, 0.0).isParallelTo({0.0, 0.0}, OdGeContext::tol, status));
  EXPECT_EQ(status, kGeStatusArgZero);
  EXPECT_TRUE(OdGeVector2d(1.0, 1.0).isParallelTo({-2.0, -2.0}, OdGeContext::tol, status));
  EXPECT_EQ(status, kGeStatusOk);
  EXPECT_FALSE(OdGeVector2d(1.0, 1.0).isCodirectionalTo({-2.0, -2.0}));
  EXPECT_TRUE(OdGeVector2d(1.0, 1.0).isCodirectionalTo({2.0, 2.0}));
  // Raw dot product: long vectors need a tighter angle.
  EXPECT_TRUE(OdGeVector2d(1.0, 0.0).isPerpendicularTo({1e-10, 1.0}));
  // The dot product is 1e3 * 1e-10 = 1e-7, above the tolerance, though the angle is the same as in
  // the line before.
  EXPECT_FALSE(OdGeVector2d(1e3, 0.0).isPerpendicularTo({1e-10, 1.0}));
  EXPECT_TRUE(GeErrorRecorder::codes().empty());
}

TEST(GeVector, TransformsOfVectorsIgnoreTranslation) {
  OdGeMatrix3d m = OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis);
  m.setTranslation({10.0, 20.0, 30.0});
  m.entry[3][0] = 5.0; // row 3 is not read either
  OdGeVector3d v(1.0, 0.0, 2.0);
  v.transformBy(m);
  expectNear(v, {0.0, 1.0, 2.0});
  expectNear(m * OdGeVector3d(0.0, 1.0, 0.0), {-1.0, 0.0, 0.0});

  OdGeVector3d rotated(0.0, 1.0, 0.0);
  rotated.rotateBy(kPi / 2.0, OdGeVector3d::kXAxis);
  expectNear(rotated, {0.0, 0.0, 1.0});

  // Removes the component along the given normal; its length of 2 must not influence the result.
  expectNear(OdGeVector3d(1.0, 2.0, 3.0).orthoProject({0.0, 0.0, 2.0}), {1.0, 2.0, 0.0});

  OdGeVector2d w(1.0, 0.0);
  w.rotateBy(kPi / 2.0);
  EXPECT_NEAR(w.x, 0.0, 1e-15);
  EXPECT_NEAR(w.y, 1.0, 1e-15);
  // The centre (5,5) puts a translation into the matrix, which a vector must not pick up.
  const OdGeVector2d turned =
      OdGeMatrix2d::rotation(kPi / 2.0, {5.0, 5.0}) * OdGeVector2d(2.0, 0.0);
  EXPECT_NEAR(turned.x, 0.0, 1e-15);
  EXPECT_NEAR(turned.y, 2.0, 1e-15);
  // The 2D perpendicular is the counter-clockwise quarter turn, (3,4) to (-4,3).
  EXPECT_EQ(OdGeVector2d(3.0, 4.0).perpVector().x, -4.0);
}

TEST(GeVector, PointTransformIsProjective) {
  OdGeMatrix3d m;
  m.entry[3][2] = 1.0;
  m.entry[3][3] = 0.0; // bottom row (0, 0, 1, 0): divides by z
  // The divisor is z = 2, so (2,4,2) becomes (1,2,1).
  OdGePoint3d p(2.0, 4.0, 2.0);
  p.transformBy(m);
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.y, 2.0);
  EXPECT_EQ(p.z, 1.0);

  OdGePoint3d q(2.0, 0.0, 0.0);
  q.rotateBy(kPi / 2.0, OdGeVector3d::kZAxis, {1.0, 0.0, 0.0});
  EXPECT_NEAR(q.x, 1.0, 1e-15);
  EXPECT_NEAR(q.y, 1.0, 1e-15);

  EXPECT_EQ(OdGePoint3d(1.0, 2.0, 3.0).distanceTo({4.0, 6.0, 3.0}), 5.0);
}

TEST(GeVector, PointTransformIn2dIsAffine) {
  OdGeMatrix2d m = OdGeMatrix2d::translation({1.0, 2.0});
  // With row 2 applied, the divisor for (1,1) would be 7 + 3 = 10; the expected (2,3) is the bare
  // translation.
  m.entry[2][0] = 7.0; // row 2 is not read
  m.entry[2][2] = 3.0;
  OdGePoint2d p(1.0, 1.0);
  p.transformBy(m);
  EXPECT_EQ(p.x, 2.0);
  EXPECT_EQ(p.y, 3.0);

  OdGePoint2d q(2.0, 1.0);
  q.rotateBy(kPi / 2.0, {1.0, 1.0});
  EXPECT_NEAR(q.x, 1.0, 1e-15);
  EXPECT_NEAR(q.y, 2.0, 1e-15);
}

} // namespace
