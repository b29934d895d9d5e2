/*
 * Tests two wrappers around a base curve: one that answers from cached samples and one that only
 * scales lengths. A test curve with a sample at every tenth of its parameter makes the cached
 * spans predictable, so expected values can be worked out by hand. The tests go from ordinary
 * answers through range limits and too few samples to copying and the operations that report
 * eNotImplementedYet. Errors are checked either as a thrown OdError or through the codes a
 * GeErrorRecorder collected.
 */
#include "geometry/curves/OdGeCachingCurve3d.h"
#include "geometry/curves/OdGeLengthScaledCurve3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/internal/OdGeCurve3dImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The segment from (0, 0, 0) to (10 · upper, 0, 0) over [0, upper], sampled at every tenth of a
// parameter unit whatever the tolerance.
class TenthsLineImpl : public OdGeCurve3dImpl {
public:
  explicit TenthsLineImpl(double upper) : m_upper(upper) {}

  OdGeEntity3dImpl* copy() const override { return new TenthsLineImpl(*this); }
  // Identity, not geometry: two separate curves of the same shape compare unequal, and so does a
  // copy. CopiesShareTheSamples uses this to tell two bases apart.
  bool isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol&) const override {
    return &other == this;
  }
  void getInterval(OdGeInterval& interval) const override { interval.set(0.0, m_upper); }
  using OdGeCurve3dImpl::getInterval;
  OdGePoint3d evalPoint(double param) const override { return OdGePoint3d(10 * param, 0, 0); }
  using OdGeCurve3dImpl::evalPoint;
  void appendSamplePoints(double fromParam, double toParam, double, OdGePoint3dArray& points,
                          OdGeDoubleArray* params) const override {
    // Rounding keeps an inexact product such as 9.999… from losing a step. An empty range gives 0
    // steps and therefore one sample, which is how the single-sample case below is made.
    const int steps = static_cast<int>(std::lround((toParam - fromParam) * 10));
    for (int k = 0; k <= steps; ++k) {
      // The last sample takes toParam itself, so the end of the range carries no rounding error.
      const double param = k == steps ? toParam : fromParam + k / 10.0;
      points.append(evalPoint(param));
      if (params)
        params->append(param);
    }
  }
  using OdGeCurve3dImpl::appendSamplePoints;

private:
  double m_upper;
};

class TenthsLine : public OdGeCurve3d {
public:
  explicit TenthsLine(double upper = 1.0) : OdGeCurve3d(new TenthsLineImpl(upper)) {}
};

// Expects an OdError with exactly this code. Finishing without a throw is a failure too, and an
// exception of another type is not caught here.
template <class Operation>
void expectOdError(OdResult code, Operation operation) {
  try {
    operation();
    ADD_FAILURE() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), code);
  }
}

TEST(CachingCurve, AnswersFromTheSamples) {
  const TenthsLine base;
  const OdGeCachingCurve3d cache(base, 0.01);
  EXPECT_EQ(cache.type(), kExternalCurve3d);
  EXPECT_TRUE(cache.isKindOf(kCurve3d));
  OdGeInterval interval;
  cache.getInterval(interval);
  EXPECT_TRUE(interval.isBounded());
  EXPECT_DOUBLE_EQ(interval.lowerBound(), 0.0);
  EXPECT_DOUBLE_EQ(interval.upperBound(), 1.0);

  expectNear(cache.evalPoint(0.25), OdGePoint3d(2.5, 0, 0));
  // The curve runs 10 units per parameter unit, so 0.9 of the parameter is 9 long. Swapping the
  // ends gives the same positive length, and 0.32 to 0.38 stays inside one span: 0.06 × 10 = 0.6.
  EXPECT_NEAR(cache.length(0.05, 0.95), 9.0, 1e-12);
  EXPECT_NEAR(cache.length(0.95, 0.05), 9.0, 1e-12);
  EXPECT_NEAR(cache.length(0.32, 0.38), 0.6, 1e-12);
  EXPECT_NEAR(cache.length(), 10.0, 1e-12);

  struct Row {
    const char* name;
    double datum;
    double length;
    bool forward;
    double expected;
  };
  // The expected parameter is datum ± length / 10, held within [0, 1]: 0.05 + 0.3 = 0.35, while
  // from 0.9 only 1 unit is left of the 5 asked for, so the answer is 1. In the last row 5e-11
  // would move the parameter by 5e-12, more than the 1e-12 allowed, so the row passes only if such
  // a length counts as none.
  const Row rows[] = {
      {"forward across spans", 0.05, 3.0, true, 0.35},
      {"backward across one span", 0.95, 1.0, false, 0.85},
      {"forward past the end", 0.9, 5.0, true, 1.0},
      {"backward past the start", 0.3, 7.0, false, 0.0},
      {"inside the datum's span", 0.31, 0.05, true, 0.315},
      {"no length", 0.42, 5e-11, true, 0.42},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(cache.paramAtLength(row.datum, row.length, row.forward), row.expected, 1e-12);
  }

  OdGePoint3d point;
  ASSERT_TRUE(cache.hasStartPoint(point));
  expectNear(point, OdGePoint3d(0, 0, 0));
  ASSERT_TRUE(cache.hasEndPoint(point));
  expectNear(point, OdGePoint3d(10, 0, 0));
}

TEST(CachingCurve, RangeIsCheckedWithinOneTenthNano) {
  const TenthsLine base;
  const OdGeCachingCurve3d cache(base, 0.01);
  // An overshoot of 5e-11 is accepted and gives the end point; 1e-9 is refused. For length, one
  // end outside the range is enough to throw.
  EXPECT_TRUE(cache.evalPoint(1.0 + 5e-11).isEqualTo(OdGePoint3d(10, 0, 0)));
  EXPECT_TRUE(cache.evalPoint(-5e-11).isEqualTo(OdGePoint3d(0, 0, 0)));
  expectOdError(eDegenerateGeometry, [&] { cache.evalPoint(1.0 + 1e-9); });
  expectOdError(eDegenerateGeometry, [&] { cache.evalPoint(-1e-9); });
  expectOdError(eDegenerateGeometry, [&] { cache.length(0.5, 1.5); });
}

TEST(CachingCurve, DerivativeIsTheSegmentDirection) {
  const TenthsLine base;
  const OdGeCachingCurve3d cache(base, 0.01);
  OdGeVector3dArray derivatives;
  // 0.43 lies between the samples (4, 0, 0) at 0.4 and (5, 0, 0) at 0.5, so the first derivative
  // is 1 / 0.1 = 10 along x. The second must be exactly zero, hence the tolerance of 0.
  expectNear(cache.evalPoint(0.43, 2, derivatives), OdGePoint3d(4.3, 0, 0));
  ASSERT_EQ(derivatives.length(), 2u);
  expectNear(derivatives[0], OdGeVector3d(10, 0, 0), 1e-9);
  expectNear(derivatives[1], OdGeVector3d(0, 0, 0), 0.0);
  // No derivatives asked for: none come back, as from every curve.
  OdGeVector3dArray none;
  // Filled beforehand to show that the call empties the array and does not just leave it alone.
  none.append(OdGeVector3d(1, 2, 3));
  cache.evalPoint(0.5, 0, none);
  EXPECT_TRUE(none.isEmpty());
}

TEST(CachingCurve, TwoSamplesExtrapolate) {
  // A segment samples into its two end points.
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  const OdGeCachingCurve3d cache(segment, 0.01);
  // With only two samples the range check of the eleven-sample curve does not apply: parameter 2
  // continues the segment to 20, and -0.5 goes back to -5.
  expectNear(cache.evalPoint(2.0), OdGePoint3d(20, 0, 0));
  expectNear(cache.evalPoint(-0.5), OdGePoint3d(-5, 0, 0));
  EXPECT_NEAR(cache.length(0.0, 1.0), 10.0, 1e-12);
}

TEST(CachingCurve, FewerThanTwoSamplesAreDegenerate) {
  {
    SCOPED_TRACE("one sample");
    // An upper bound of 0 gives the single sample. Evaluation and measuring then fail even at
    // parameter 0, which is inside the range, but the start point is still known.
    const TenthsLine point(0.0);
    const OdGeCachingCurve3d cache(point, 0.01);
    expectOdError(eDegenerateGeometry, [&] { cache.evalPoint(0.0); });
    expectOdError(eDegenerateGeometry, [&] { cache.length(0.0, 0.0); });
    expectOdError(eDegenerateGeometry, [&] { cache.paramAtLength(0.0, 1.0); });
    OdGePoint3d start;
    EXPECT_TRUE(cache.hasStartPoint(start));
  }
  {
    SCOPED_TRACE("no samples");
    // The line is unbounded, so nothing is sampled. Asking for the interval then gives
    // eInvalidIndex, unlike evaluation, and the end point queries answer false without throwing.
    const OdGeLine3d line(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
    const OdGeCachingCurve3d cache(line, 0.01);
    OdGeInterval interval;
    expectOdError(eInvalidIndex, [&] { cache.getInterval(interval); });
    expectOdError(eDegenerateGeometry, [&] { cache.evalPoint(0.0); });
    OdGePoint3d start;
    EXPECT_FALSE(cache.hasStartPoint(start));
    EXPECT_FALSE(cache.hasEndPoint(start));
  }
}

TEST(CachingCurve, CopiesShareTheSamples) {
  const TenthsLine base;
  const OdGeCachingCurve3d cache(base, 0.01);
  const OdGeCachingCurve3d copy(cache);
  EXPECT_TRUE(copy.isEqualTo(cache));
  expectNear(copy.evalPoint(0.77), OdGePoint3d(7.7, 0, 0));
  // Same shape as base but another object, so a cache built on it must not equal the first.
  const TenthsLine other;
  EXPECT_FALSE(OdGeCachingCurve3d(other, 0.01).isEqualTo(cache));
}

TEST(CachingCurve, NotImplementedOperations) {
  const TenthsLine base;
  OdGeCachingCurve3d cache(base, 0.01);
  OdGePoint3dArray points;
  expectOdError(eNotImplementedYet, [&] { cache.transformBy(OdGeMatrix3d::kIdentity); });
  expectOdError(eNotImplementedYet, [&] { cache.translateBy(OdGeVector3d(1, 0, 0)); });
  expectOdError(eNotImplementedYet, [&] { cache.reverseParam(); });
  expectOdError(eNotImplementedYet, [&] { cache.paramOf(OdGePoint3d(0, 0, 0)); });
  expectOdError(eNotImplementedYet, [&] { cache.getSamplePoints(0.0, 1.0, 0.1, points, nullptr); });
  expectOdError(eNotImplementedYet, [&] { cache.setInterval(OdGeInterval(0.0, 1.0)); });

  GeErrorRecorder recorder;
  OdGePlane plane;
  // Unlike the calls above, project is checked with a recorder alive: it returns null and leaves
  // exactly one code.
  EXPECT_EQ(cache.project(plane, OdGeVector3d(0, 0, 1)), nullptr);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eNotImplementedYet});
}

// With scale 2 the 10-unit segment measures 20, and a wanted length is halved before the segment
// is asked: 4 back from the end is 2 of 10, giving 0.8. The parameter interval stays [0, 1].
// Equality needs the same scale as well as the same kind of curve, and evaluating points is not
// implemented.
TEST(CachingCurve, LengthScaledCurveMeasuresOnly) {
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  const OdGeLengthScaledCurve3d scaled(segment, 2.0);
  EXPECT_EQ(scaled.type(), kCurve3d);
  EXPECT_NEAR(scaled.length(), 20.0, 1e-12);
  EXPECT_NEAR(scaled.length(0.25, 0.5), 5.0, 1e-12);
  EXPECT_NEAR(scaled.paramAtLength(0.0, 10.0), segment.paramAtLength(0.0, 5.0), 1e-15);
  EXPECT_NEAR(scaled.paramAtLength(1.0, 4.0, false), 0.8, 1e-12);
  OdGeInterval interval;
  scaled.getInterval(interval);
  EXPECT_DOUBLE_EQ(interval.upperBound(), 1.0);

  EXPECT_TRUE(OdGeLengthScaledCurve3d(scaled).isEqualTo(scaled));
  EXPECT_FALSE(OdGeLengthScaledCurve3d(segment, 3.0).isEqualTo(scaled));
  EXPECT_FALSE(scaled.isEqualTo(segment));

  OdGePoint3d point;
  expectOdError(eNotImplementedYet, [&] { scaled.evalPoint(0.5); });
  expectOdError(eNotImplementedYet, [&] { scaled.hasStartPoint(point); });
  GeErrorRecorder recorder;
  OdGePlane plane;
  EXPECT_EQ(scaled.project(plane, OdGeVector3d(0, 0, 1)), nullptr);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eNotImplementedYet});
}

} // namespace
