/*
 * Pins down the numeric behaviour of the 3D and 2D matrices: products, inverses, rotations,
 * coordinate systems and mirrorings, each with the tolerance at which the result switches. Cases
 * build a matrix, apply it to points or multiply it with its inverse, and compare either exactly
 * or within a small tolerance. Failing operations go through a shared error hook that throws by
 * default. While a GeErrorRecorder is in scope the hook returns instead, so the fallback value can
 * be inspected and the code read from the recorder's static list. The cases rely on a
 * default-constructed matrix being the identity and set just the entries that matter.
 */
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// Compares component by component, so the distance between the points may exceed tol slightly. A
// tol of 0.0 demands equal values, though -0.0 still matches 0.0.
void expectNear(const OdGePoint3d& actual, const OdGePoint3d& expected, double tol = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

void expectNear(const OdGeVector3d& actual, const OdGeVector3d& expected, double tol = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Exact comparison on purpose: callers use it where the result must be the very same numbers, such
// as a fallback identity, and rounding noise would count as a failure.
void expectSameEntries(const OdGeMatrix3d& actual, const OdGeMatrix3d& expected) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(actual.entry[i][j], expected.entry[i][j]) << "entry " << i << ',' << j;
}

// Gives a matrix without symmetry and with a filled bottom row, so swapped indices or a skipped
// row 3 change the result. With seed 1.0, entry[0][1] is 0.5 and entry[1][0] is 2.25. For the
// seeds used here the entries are multiples of 0.25, so products come out exact and can be
// compared with EXPECT_EQ.
OdGeMatrix3d sampleMatrix(double seed) {
  OdGeMatrix3d m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      m.entry[i][j] = seed + i * 1.25 - j * 0.5 + (i == j ? 3.0 : 0.0);
  return m;
}

TEST(GeMatrix, ProductMayUseAnOperandAsTarget) {
  const OdGeMatrix3d a = sampleMatrix(1.0);
  const OdGeMatrix3d b = sampleMatrix(-2.0);
  OdGeMatrix3d expected;
  // The reference product goes into a third matrix, so no operand is overwritten while it is
  // computed.
  expected.setToProduct(a, b);

  // Target and left operand are the same object. Writing entries straight into the target would
  // let later sums read values already replaced; the next two cases repeat this for the right
  // operand and for both at once.
  OdGeMatrix3d left = a;
  left.setToProduct(left, b);
  expectSameEntries(left, expected);
  OdGeMatrix3d right = b;
  right.setToProduct(a, right);
  expectSameEntries(right, expected);
  OdGeMatrix3d square = a;
  square.setToProduct(square, square);
  expectSameEntries(square, a * a);
}

TEST(GeMatrix, PreMultiplicationAppliesAfter) {
  // The quarter turn takes (1,0,0) to (0,1,0), and the translation, multiplied on the left, then
  // moves it to (1,1,0).
  OdGeMatrix3d m = OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis);
  m.preMultBy(OdGeMatrix3d::translation({1.0, 0.0, 0.0}));
  expectNear(m * OdGePoint3d(1.0, 0.0, 0.0), {1.0, 1.0, 0.0});

  OdGeMatrix3d n = OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis);
  // Multiplied on the right, the translation acts first: (1,0,0) becomes (2,0,0), which the
  // quarter turn takes to (0,2,0).
  n.postMultBy(OdGeMatrix3d::translation({1.0, 0.0, 0.0}));
  expectNear(n * OdGePoint3d(1.0, 0.0, 0.0), {0.0, 2.0, 0.0});
}

// The other diagonal entries stay 1, so the determinant equals d0 and a case can place it just
// below or above the inversion threshold.
OdGeMatrix3d diagonal(double d0) {
  OdGeMatrix3d m;
  m.entry[0][0] = d0;
  return m;
}

TEST(GeMatrix, SingularInverseReports147AndGivesTheIdentity) {
  {
    // The inner block limits the recorder's lifetime: the try block further down needs the
    // throwing hook back.
    GeErrorRecorder recorder;
    OdGeMatrix3d m = diagonal(1e-301);
    // A translation is set so that the check sees the whole matrix replaced by the identity, not
    // just its linear part.
    m.setTranslation({1.0, 2.0, 3.0});
    expectSameEntries(m.inverse(), OdGeMatrix3d::kIdentity);
    m.invert();
    expectSameEntries(m, OdGeMatrix3d::kIdentity);
    // One code from inverse() and one from invert(). ASSERT stops here if the list is short,
    // because the next line indexes it.
    ASSERT_EQ(GeErrorRecorder::codes().size(), 2u);
    EXPECT_EQ(GeErrorRecorder::codes()[0], eDegenerateGeometry);

    // The threshold is absolute: a tiny but larger determinant inverts.
    const OdGeMatrix3d inverse = diagonal(1e-299).inverse();
    EXPECT_DOUBLE_EQ(inverse.entry[0][0], 1e299);
    EXPECT_EQ(GeErrorRecorder::codes().size(), 2u);
  }
  try {
    // With no recorder in scope the same determinant raises an exception, so FAIL is reached only
    // if nothing was reported.
    diagonal(1e-301).inverse();
    FAIL() << "a singular inverse must report";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eDegenerateGeometry);
    EXPECT_EQ(std::u16string(odResultMessage(error.code())), u"Degenerate geometry");
  }
}

TEST(GeMatrix, InverseTreatsRowThreeAsAffine) {
  OdGeMatrix3d m = OdGeMatrix3d::translation({1.0, 2.0, 3.0});
  // Row 3 gets values that a full 4x4 inverse would have to take into account. The expected result
  // is still the plain opposite translation with a bottom row of 0, 0, 0, 1, so inverse() neither
  // reads row 3 nor carries it over.
  m.entry[3][0] = 5.0;
  m.entry[3][1] = 6.0;
  m.entry[3][2] = 7.0;
  m.entry[3][3] = 8.0;
  expectSameEntries(m.inverse(), OdGeMatrix3d::translation({-1.0, -2.0, -3.0}));

  // Rotation about an off-origin centre, scaling and shear together fill the linear part and the
  // translation, so a transpose could not pass for the inverse.
  OdGeMatrix3d general = OdGeMatrix3d::rotation(0.7, {1.0, 2.0, 3.0}, {4.0, -5.0, 6.0});
  general.preMultBy(OdGeMatrix3d::scaling(2.5, {1.0, 1.0, 1.0}));
  general.entry[0][1] += 0.3; // a shear as well
  EXPECT_TRUE((general * general.inverse()).isEqualTo(OdGeMatrix3d::kIdentity, 1e-12));
  EXPECT_TRUE((general.inverse() * general).isEqualTo(OdGeMatrix3d::kIdentity, 1e-12));
}

TEST(GeMatrix, ProjectiveInverseReadsRowThree) {
  // A perspective divide in row 3 and a first pivot of zero (rows must be exchanged).
  OdGeMatrix3d perspective;
  perspective.entry[0][0] = 0.0;
  perspective.entry[0][1] = 2.0;
  perspective.entry[1][0] = 3.0;
  perspective.entry[1][1] = 0.0;
  // With entry[3][2] this couples z and w: the lower right block is (1, 4; -0.25, 1) with
  // determinant 2, the upper left one has -6, so the matrix is invertible with determinant -12.
  perspective.entry[2][3] = 4.0;
  perspective.entry[3][2] = -0.25;
  OdGeMatrix3d inverse;
  ASSERT_TRUE(odgeProjectiveInverse(perspective, inverse));
  EXPECT_TRUE((perspective * inverse).isEqualTo(OdGeMatrix3d::kIdentity, 1e-12));
  EXPECT_TRUE((inverse * perspective).isEqualTo(OdGeMatrix3d::kIdentity, 1e-12));

  // Singular: false, the result untouched.
  OdGeMatrix3d singular;
  // This clears the one non-zero entry of the bottom row, which makes the matrix singular.
  singular.entry[3][3] = 0.0;
  // The output starts with recognisable values, so even a partly written result would show.
  OdGeMatrix3d untouched = sampleMatrix(1.0);
  EXPECT_FALSE(odgeProjectiveInverse(singular, untouched));
  expectSameEntries(untouched, sampleMatrix(1.0));
}

TEST(GeMatrix, RotationThresholdsAndCentre) {
  // An angle of 5e-11 counts as no rotation. The match is exact, although the sine would leave
  // entries near 5e-11 and the centre a small translation. No recorder is active, so a report
  // would throw and fail the case.
  expectSameEntries(OdGeMatrix3d::rotation(5e-11, {1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}),
                    OdGeMatrix3d::kIdentity);
  {
    GeErrorRecorder recorder;
    // An angle as large as 2e10 is refused with eInvalidInput, and the identity is returned in
    // place of a rotation.
    expectSameEntries(OdGeMatrix3d::rotation(2e10, OdGeVector3d::kZAxis), OdGeMatrix3d::kIdentity);
    ASSERT_EQ(GeErrorRecorder::codes().size(), 1u);
    EXPECT_EQ(GeErrorRecorder::codes()[0], eInvalidInput);
  }

  struct Row {
    OdGeVector3d axis;
    OdGePoint3d centre;
    OdGePoint3d from;
    OdGePoint3d to;
  };
  // Each row is a right-handed quarter turn. In the first, (2,0,0) lies at offset (1,0,0) from the
  // centre, which turns to (0,1,0) and lands on (1,1,0). The reversed axis turns the other way,
  // and the axis of length 3 must not scale the result.
  const Row rows[] = {
      {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {1.0, 1.0, 0.0}},
      {{0.0, 0.0, -1.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}},
      {{0.0, 0.0, 3.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}, // not kZAxis
      {{1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
      {{0.0, 1.0, 0.0}, {0.0, 0.0, 5.0}, {0.0, 0.0, 6.0}, {1.0, 0.0, 5.0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.axis.x << ',' << row.axis.y << ',' << row.axis.z);
    expectNear(OdGeMatrix3d::rotation(kPi / 2.0, row.axis, row.centre) * row.from, row.to);
  }
}

TEST(GeMatrix, PlaneSystemOfANormal) {
  struct Row {
    OdGeVector3d normal;
    OdGeVector3d xAxis;
    OdGeVector3d yAxis;
    OdGeVector3d zAxis;
  };
  // The axes form a right-handed unit frame whose z axis is the normalised normal, so the normal
  // of length 4 gives the same frame as the one of length 1. For the normal (0,0,-1) the x axis
  // flips while y stays.
  const Row rows[] = {
      {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
      {{0.0, 0.0, -1.0}, {-1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, -1.0}},
      {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}},
      {{0.0, 0.0, 4.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.normal.x << ',' << row.normal.y << ',' << row.normal.z);
    const OdGeMatrix3d m = OdGeMatrix3d::planeToWorld(row.normal);
    // Tolerance 0.0: for normals along a coordinate axis the frame must come out without rounding
    // noise.
    expectNear(m.getXAxis(), row.xAxis, 0.0);
    expectNear(m.getYAxis(), row.yAxis, 0.0);
    expectNear(m.getZAxis(), row.zAxis, 0.0);
    expectNear(m.getTranslation(), {0.0, 0.0, 0.0}, 0.0);
  }
  // A normal off the coordinate axes brings in rounding, so the round trip is held to 1e-14 and
  // not to exact equality.
  const OdGeVector3d tilted(1.0, -2.0, 0.5);
  EXPECT_TRUE((OdGeMatrix3d::worldToPlane(tilted) * OdGeMatrix3d::planeToWorld(tilted))
                  .isEqualTo(OdGeMatrix3d::kIdentity, 1e-14));
  EXPECT_TRUE(OdGeMatrix3d::planeToWorld(tilted).isUniformOrthogonal());
}

TEST(GeMatrix, StructuralTests) {
  OdGeMatrix3d stretched;
  // The axes are perpendicular with lengths 2, 3 and 1: scaled orthogonal but not uniform. scale()
  // gives the longest length, 3, and the determinant is 2 * 3 * 1 = 6.
  stretched.setCoordSystem({1.0, 2.0, 3.0}, {2.0, 0.0, 0.0}, {0.0, 3.0, 0.0}, {0.0, 0.0, 1.0});
  EXPECT_FALSE(stretched.isUniformOrthogonal());
  EXPECT_TRUE(stretched.isScaledOrthogonal());
  EXPECT_FALSE(stretched.isSingular());
  EXPECT_EQ(stretched.scale(), 3.0);
  EXPECT_EQ(stretched.determinant(), 6.0);

  // A negative factor mirrors the space, with determinant -8, and still counts as uniform.
  EXPECT_TRUE(OdGeMatrix3d::scaling(-2.0, {1.0, 1.0, 1.0}).isUniformOrthogonal());

  OdGeMatrix3d sheared;
  // The y axis becomes (1,1,0), no longer perpendicular to x, while the determinant stays 1.
  sheared.entry[0][1] = 1.0;
  EXPECT_FALSE(sheared.isScaledOrthogonal());
  EXPECT_FALSE(sheared.isSingular());

  OdGeMatrix3d flattened;
  // The z axis is -3 times the x axis, so the three axes span only a plane.
  flattened.setCoordSystem({0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {-3.0, 0.0, 0.0});
  EXPECT_TRUE(flattened.isSingular());
  OdGeMatrix3d collapsed;
  // isSingular() is much stricter than inverse(): a determinant of 1e-11 is singular here, while
  // inverse() still accepted 1e-299 above. One cannot stand in for the other.
  collapsed.entry[2][2] = 1e-11;
  EXPECT_TRUE(collapsed.isSingular());

  OdGeMatrix3d perspective;
  // The bound of 1e-10 itself does not count as perspective; beyond it, the magnitude decides and
  // the sign is irrelevant.
  perspective.entry[3][1] = 1e-10;
  EXPECT_FALSE(perspective.hasPerspective());
  perspective.entry[3][1] = -2e-10;
  EXPECT_TRUE(perspective.hasPerspective());

  OdGeMatrix3d noisy = OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis);
  // The cosine of the double nearest to a right angle is about 6e-17, so there is real noise for
  // snapToZero() to remove.
  EXPECT_NE(noisy.entry[0][0], 0.0);
  noisy.snapToZero();
  EXPECT_EQ(noisy.entry[0][0], 0.0);
  EXPECT_EQ(noisy.entry[1][0], 1.0);

  // The operators compare with a tolerance of 1e-10, bound included, so == does not mean identical
  // entries.
  EXPECT_TRUE(OdGeMatrix3d::kIdentity == OdGeMatrix3d::translation({0.0, 1e-10, 0.0}));
  EXPECT_TRUE(OdGeMatrix3d::kIdentity != OdGeMatrix3d::translation({0.0, 2e-10, 0.0}));

  const OdGeMatrix3d t = sampleMatrix(0.5).transpose();
  // The two mirrored entries differ, 3.75 against 0.25, so an unchanged copy would fail.
  EXPECT_EQ(t.entry[1][3], sampleMatrix(0.5).entry[3][1]);
}

TEST(GeMatrix, AlignCoordSysMapsOneFrameOntoTheOther) {
  // The first four arguments are the source frame, the last four the target. A point keeps its
  // coordinates relative to the frame: (1,1,1) is one step along source y and one along z, which
  // become -x and z from (0,0,5), giving (-1,0,6).
  const OdGeMatrix3d m = OdGeMatrix3d::alignCoordSys(
      {1.0, 0.0, 0.0}, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis,
      {0.0, 0.0, 5.0}, OdGeVector3d::kYAxis, -OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
  expectNear(m * OdGePoint3d(1.0, 0.0, 0.0), {0.0, 0.0, 5.0});
  expectNear(m * OdGePoint3d(2.0, 0.0, 0.0), {0.0, 1.0, 5.0});
  expectNear(m * OdGePoint3d(1.0, 1.0, 1.0), {-1.0, 0.0, 6.0});
}

TEST(GeMatrix, Inverse2dThresholdIsExclusive) {
  GeErrorRecorder recorder;
  OdGeMatrix2d singular;
  // The determinant is exactly 1e-100 and is still refused. Unlike the 3D inverse, the 2D one
  // reports eInvalidInput, not eDegenerateGeometry.
  singular.entry[0][0] = 1e-100;
  singular.entry[0][2] = 4.0;
  const OdGeMatrix2d fallback = singular.inverse();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(fallback.entry[i][j], OdGeMatrix2d::kIdentity.entry[i][j]);
  ASSERT_EQ(GeErrorRecorder::codes().size(), 1u);
  EXPECT_EQ(GeErrorRecorder::codes()[0], eInvalidInput);

  // Twice the threshold inverts: 1 / 2e-100 is 5e99, and the number of recorded codes stays at
  // one.
  singular.entry[0][0] = 2e-100;
  EXPECT_DOUBLE_EQ(singular.inverse().entry[0][0], 5e99);
  EXPECT_EQ(GeErrorRecorder::codes().size(), 1u);
}

TEST(GeMatrix, Transforms2d) {
  OdGeMatrix2d m = OdGeMatrix2d::rotation(0.3, {2.0, -1.0});
  // The target is the left operand here and the right one in the next line, so the 2D product has
  // to cope with aliasing too. The combined map scales first, then rotates, then translates.
  m.setToProduct(m, OdGeMatrix2d::scaling(1.5, {1.0, 1.0}));
  m.setToProduct(OdGeMatrix2d::translation({4.0, 5.0}), m);
  const OdGeMatrix2d product = m * m.inverse();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(product.entry[i][j], OdGeMatrix2d::kIdentity.entry[i][j], 1e-14);

  const OdGePoint2d turned = OdGeMatrix2d::rotation(kPi / 2.0, {1.0, 1.0}) * OdGePoint2d(2.0, 1.0);
  EXPECT_NEAR(turned.x, 1.0, 1e-15);
  EXPECT_NEAR(turned.y, 2.0, 1e-15);
  // The offset from the centre is (1,-1); tripled and added back to (1,1) it gives (4,-2) exactly.
  const OdGePoint2d scaled = OdGeMatrix2d::scaling(3.0, {1.0, 1.0}) * OdGePoint2d(2.0, 0.0);
  EXPECT_EQ(scaled.x, 4.0);
  EXPECT_EQ(scaled.y, -2.0);

  OdGeMatrix2d frame;
  // Both axes have length 3 and are perpendicular, which makes the frame uniform with scale 3.
  frame.setCoordSystem({1.0, 2.0}, {0.0, 3.0}, {-3.0, 0.0});
  EXPECT_EQ(frame.scale(), 3.0);
  EXPECT_TRUE(frame.isUniformOrthogonal());
  OdGePoint2d origin;
  OdGeVector2d xAxis, yAxis;
  frame.getCoordSystem(origin, xAxis, yAxis);
  EXPECT_EQ(origin.y, 2.0);
  EXPECT_EQ(xAxis.y, 3.0);
  EXPECT_EQ(yAxis.x, -3.0);

  frame.setCoordSystem({0.0, 0.0}, {1.0, 0.0}, {0.0, 2.0});
  EXPECT_FALSE(frame.isUniformOrthogonal());
  // A zero y axis has a zero dot product with x, but its length does not match, so the frame is
  // still rejected.
  frame.setCoordSystem({0.0, 0.0}, {1.0, 0.0}, {0.0, 0.0});
  EXPECT_FALSE(frame.isUniformOrthogonal());
}

TEST(GeMatrix, Mirroring2dInALine) {
  struct Row {
    const char* name;
    OdGePoint2d point;
    OdGeVector2d direction;
    OdGePoint2d from;
    OdGePoint2d to;
  };
  // Directions are neither unit length nor of one sign, since only the line itself may matter. In
  // the first row the mirror line is y = 1, so y = 5 goes to 2 * 1 - 5 = -3; in the third it is x
  // + y = 2, which takes the origin to (2,2).
  const Row rows[] = {
      {"parallel to x", {7.0, 1.0}, {-2.0, 0.0}, {3.0, 5.0}, {3.0, -3.0}},
      {"diagonal", {1.0, 1.0}, {1.0, 1.0}, {2.0, 0.0}, {0.0, 2.0}},
      {"falling diagonal", {0.0, 2.0}, {3.0, -3.0}, {0.0, 0.0}, {2.0, 2.0}},
      {"vertical", {1.0, 9.0}, {0.0, 0.5}, {3.0, 4.0}, {-1.0, 4.0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGeMatrix2d m = OdGeMatrix2d::mirroring(OdGeLine2d(row.point, row.direction));
    const OdGePoint2d image = m * row.from;
    EXPECT_NEAR(image.x, row.to.x, 1e-14);
    EXPECT_NEAR(image.y, row.to.y, 1e-14);
    // Points on the mirror line must stay put, which checks the translation part for lines that
    // miss the origin.
    const OdGePoint2d onLine = m * row.point;
    EXPECT_NEAR(onLine.x, row.point.x, 1e-14);
    EXPECT_NEAR(onLine.y, row.point.y, 1e-14);
  }
}

} // namespace
