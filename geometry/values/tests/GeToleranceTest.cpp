/*
 * Fixes the exact bounds of the scalar tolerance comparisons, the global defaults, the status
 * numbers and the saturating division. It also shows both ways an error can go: the default hook
 * throws an OdError, while a GeErrorRecorder in scope lets the failing call return. Context and
 * hook are shared by the whole process, so a case that changes them has to put them back for the
 * checks of the defaults to hold.
 */
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeGbl.h"
#include "geometry/values/OdGeTol.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// In each row zero and nonZero are opposites, NaN included, so NaN passes as zero and needs its
// own check where that matters.
TEST(GeTolerance, ScalarTestsAreInclusiveOneSidedComparisons) {
  struct Row {
    double value;
    bool zero;
    bool nonZero;
    bool negative;
  };
  const Row rows[] = {
      {1e-10, true, false, false},  // on the upper bound
      {-1e-10, true, false, false}, // on the lower bound: not negative (strict)
      {2e-10, false, true, false},  {-2e-10, false, true, true},
      {0.0, true, false, false},    {kNaN, true, false, false}, // both one-sided comparisons fail
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(odgeIsZero(row.value, 1e-10), row.zero);
    EXPECT_EQ(odgeIsNonZero(row.value, 1e-10), row.nonZero);
    EXPECT_EQ(odgeIsNegative(row.value, 1e-10), row.negative);
  }
}

TEST(GeTolerance, EqualityAndOrderingBounds) {
  // 0.5, 0.75 and 0.25 are exact in binary, so the difference sits precisely on the bound;
  // nextafter below moves it out by the smallest possible step.
  EXPECT_TRUE(odgeIsEqual(0.5, 0.75, 0.25));
  EXPECT_TRUE(odgeIsEqual(0.75, 0.5, 0.25));
  EXPECT_FALSE(odgeIsEqual(0.5, std::nextafter(0.75, 1.0), 0.25));
  EXPECT_TRUE(odgeIsEqual(kNaN, 1.0, 1e-10));

  const double b = 1.0;
  const double tol = 1e-10;
  // The bound must be formed as b + tol. Computed as a difference, (1 + 1e-10) - 1 rounds to about
  // 1.00000008e-10, which is above tol and would fail.
  EXPECT_TRUE(odgeIsLessOrEqual(b + tol, b, tol));
  EXPECT_FALSE(odgeIsLessOrEqual(std::nextafter(b + tol, 2.0), b, tol));
  EXPECT_TRUE(odgeIsLessOrEqual(-5.0, b, tol));
}

TEST(GeTolerance, ContextStartsWithFixedDefaults) {
  EXPECT_EQ(OdGeContext::tol.equalVector(), 1e-10);
  EXPECT_EQ(OdGeContext::tol.equalPoint(), 1e-10);
  EXPECT_EQ(OdGeContext::zeroTol.equalVector(), 0.0);
  EXPECT_EQ(OdGeContext::zeroTol.equalPoint(), 0.0);
  EXPECT_EQ(OdGeContext::perpVectorFunc, &odgePerpendicularVector);

  const OdGeTol defaults;
  EXPECT_EQ(defaults.equalVector(), 1e-10);
  EXPECT_EQ(defaults.equalPoint(), 1e-10);
  // The vector tolerance comes first and the point tolerance second; two different values expose a
  // swap.
  const OdGeTol pair(1e-6, 1e-3);
  EXPECT_EQ(pair.equalVector(), 1e-6);
  EXPECT_EQ(pair.equalPoint(), 1e-3);
}

// The numbers are spelled out, so inserting or reordering a code fails here.
TEST(GeTolerance, StatusCodesKeepTheirNumbers) {
  EXPECT_EQ(kGeStatusOk, 0);
  EXPECT_EQ(kGeStatusThisZero, 1);
  EXPECT_EQ(kGeStatusArgZero, 2);
  EXPECT_EQ(kGeStatusNonCoplanar, 12);
  EXPECT_EQ(kGeStatusDegenerate, 13);
  EXPECT_EQ(kGeStatusSingularPoint, 14);
}

TEST(GeTolerance, DefaultHookThrowsOdErrorWithTheCode) {
  OdGeVector3d zero(0.0, 0.0, 0.0);
  try {
    zero.normalize();
    FAIL() << "normalising the zero vector must report";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
    EXPECT_EQ(std::u16string(odResultMessage(error.code())), u"Invalid input");
  }
}

TEST(GeTolerance, ReturningHookLetsTheCallerGoOn) {
  {
    GeErrorRecorder recorder;
    OdGeVector3d zero(0.0, 0.0, 0.0);
    zero.normalize();
    // After the report the vector is left as it was, with no division by its zero length.
    EXPECT_EQ(zero.x, 0.0);
    ASSERT_EQ(GeErrorRecorder::codes().size(), 1u);
    EXPECT_EQ(GeErrorRecorder::codes()[0], eInvalidInput);
  }
  // The recorder restored the throwing default.
  OdGeVector3d zero(0.0, 0.0, 0.0);
  EXPECT_THROW(zero.normalize(), OdError);
}

} // namespace

TEST(GeTolerance, SafeQuotientSaturatesInsteadOfOverflowing) {
  struct Row {
    double a;
    double b;
    double expected;
  };
  // A zero numerator gives 0 even over a zero denominator. Otherwise a zero denominator yields
  // 1e300 with the numerator's sign, and so does a quotient that is too large, such as 1e300 /
  // 1e-300.
  const Row rows[] = {
      {0.0, 0.0, 0.0},          {0.0, -3.0, 0.0},         {6.0, 3.0, 2.0},
      {5.0, 0.0, 1e300},        {-5.0, 0.0, -1e300},      {5.0, -0.0, 1e300}, // -0 is not negative
      {1e300, 1e-300, 1e300},   {-1e300, 1e-300, -1e300}, {1e300, -1e-300, -1e300},
      {-1e300, -1e-300, 1e300}, {1e-300, 1e300, 0.0}, // underflows, no saturation
  };
  for (const Row& row : rows)
    EXPECT_EQ(odgeSafeQuotient(row.a, row.b), row.expected) << row.a << " / " << row.b;
  // Exponent difference 996 still divides; 997 saturates.
  const double below = std::ldexp(1.0, 995);
  // 2^996 is about 6.7e299 and still below the cap of 1e300. The next power, 2^997, would fit in a
  // double at about 1.34e300 but exceeds the cap, so the following line expects 1e300.
  EXPECT_EQ(odgeSafeQuotient(below, std::ldexp(1.0, -1)), std::ldexp(1.0, 996));
  EXPECT_EQ(odgeSafeQuotient(std::ldexp(1.0, 996), std::ldexp(1.0, -1)), 1e300);
}
