/*
 * Checks what the general 2d curve works out by itself from a few operations that a concrete curve
 * supplies. TestCurve2d wraps one of three small implementations, and a public call on it reaches
 * the base implementation, which calls back for interval, end points, evaluation and samples. From
 * these come length, parameter at length, closedness, the point test and sampling by count. The
 * bare implementation supplies almost nothing and so shows which operation is reported first when
 * one is absent. Such errors are thrown, or recorded while a GeErrorRecorder is in scope.
 */
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/entities/OdGeBoundBlock2d.h"
#include "geometry/internal/OdGeCurve2dImpl.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// (t, 0) for t in [lower, upper], sampled at every whole parameter between the ends.
class StraightCurveImpl : public OdGeCurve2dImpl {
public:
  StraightCurveImpl(double lower, double upper) : m_lower(lower), m_upper(upper) {}

  void getInterval(OdGeInterval& interval) const override { interval.set(m_lower, m_upper); }
  using OdGeCurve2dImpl::getInterval;
  bool hasStartPoint(OdGePoint2d& point) const override {
    point.set(m_lower, 0);
    return true;
  }
  bool hasEndPoint(OdGePoint2d& point) const override {
    point.set(m_upper, 0);
    return true;
  }
  // Counts its calls, so that a test can tell whether a point was settled by the end points before
  // the range was asked for.
  bool isOn(double param, const OdGeTol&) const override {
    ++paramTests;
    return param >= m_lower && param <= m_upper;
  }
  using OdGeCurve2dImpl::isOn;
  // The y coordinate is ignored, so (5, 1) also yields 5; rejecting such a point is left to the
  // caller's distance check.
  double paramOf(const OdGePoint2d& point, const OdGeTol&) const override { return point.x; }
  OdGePoint2d evalPoint(double param, int, OdGeVector2dArray&) const override {
    return OdGePoint2d(param, 0);
  }
  using OdGeCurve2dImpl::evalPoint;
  void appendSamplePoints(double fromParam, double toParam, double, OdGePoint2dArray& points,
                          OdGeDoubleArray* params) const override {
    // Points and parameters are appended in pairs to keep both arrays in step; the parameter array
    // may be null.
    auto add = [&](double param) {
      points.append(evalPoint(param));
      if (params)
        params->append(param);
    };
    add(fromParam);
    // Starting at floor + 1 and stopping below the end keeps whole-numbered ends from appearing
    // twice: 2.5 to 5 gives 2.5, 3, 4, 5. Equal bounds still give two points, a chord of zero
    // length.
    for (double param = std::floor(fromParam) + 1.0; param < toParam; param += 1.0)
      add(param);
    add(toParam);
  }

  // Mutable because the counting happens in a const method.
  mutable int paramTests = 0;

private:
  double m_lower;
  double m_upper;
};

// The unit circle counter-clockwise from (1, 0) over [0, sweep], sampled every quarter turn.
class ArcCurveImpl : public OdGeCurve2dImpl {
public:
  explicit ArcCurveImpl(double sweep) : m_sweep(sweep) {}

  void getInterval(OdGeInterval& interval) const override { interval.set(0.0, m_sweep); }
  using OdGeCurve2dImpl::getInterval;
  bool hasStartPoint(OdGePoint2d& point) const override {
    point = evalPoint(0.0);
    return true;
  }
  bool hasEndPoint(OdGePoint2d& point) const override {
    // At a full turn the computed sine is not exactly zero, so start and end agree only within a
    // tolerance.
    point = evalPoint(m_sweep);
    return true;
  }
  bool isOn(double param, const OdGeTol&) const override {
    return param >= 0.0 && param <= m_sweep;
  }
  using OdGeCurve2dImpl::isOn;
  double paramOf(const OdGePoint2d& point, const OdGeTol&) const override {
    // atan2 answers between -pi and pi, while the curve's range starts at 0, so negative angles
    // move up one turn: (0, -1) becomes 3 pi / 2.
    const double angle = std::atan2(point.y, point.x);
    return angle < 0.0 ? angle + 2.0 * kPi : angle;
  }
  OdGePoint2d evalPoint(double param, int, OdGeVector2dArray&) const override {
    return OdGePoint2d(std::cos(param), std::sin(param));
  }
  using OdGeCurve2dImpl::evalPoint;
  void appendSamplePoints(double fromParam, double toParam, double, OdGePoint2dArray& points,
                          OdGeDoubleArray* params) const override {
    // The margin stops a rounded step from landing just short of the end and nearly doubling it. A
    // full turn gives 0, pi / 2, pi and 3 pi / 2 here, and the end is added after the loop.
    for (double param = fromParam; param < toParam - 1e-12; param += kPi / 2.0) {
      points.append(evalPoint(param));
      if (params)
        params->append(param);
    }
    points.append(evalPoint(toParam));
    if (params)
      params->append(toParam);
  }

private:
  double m_sweep;
};

// Provides nothing but sampling over a range, which every curve must.
class BareCurveImpl : public OdGeCurve2dImpl {
public:
  void appendSamplePoints(double, double, double, OdGePoint2dArray&,
                          OdGeDoubleArray*) const override {}
};

class TestCurve2d : public OdGeCurve2d {
public:
  explicit TestCurve2d(OdGeCurve2dImpl* impl) : OdGeCurve2d(impl) {}
  // The cast is unchecked, so this may be called only on a curve that was built with a
  // StraightCurveImpl.
  const StraightCurveImpl& straight() const {
    return *static_cast<const StraightCurveImpl*>(m_pImpl);
  }
};

void expectPoints(const OdGePoint2dArray& points, const std::vector<OdGePoint2d>& expected) {
  // A fatal check, since the loop indexes both lists by the same number. It leaves only this
  // helper, and the calling test goes on.
  ASSERT_EQ(points.length(), expected.size());
  for (OdUInt32 i = 0; i < points.length(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(points[i].x, expected[i].x, 1e-12);
    EXPECT_NEAR(points[i].y, expected[i].y, 1e-12);
  }
}

TEST(GeCurve2d, SamplingByCount) {
  const TestCurve2d halfCircle(new ArcCurveImpl(kPi));
  const TestCurve2d circle(new ArcCurveImpl(2.0 * kPi));
  const OdGeLine2d unbounded(OdGePoint2d(0, 0), OdGeVector2d(1, 0));
  struct Row {
    const char* name;
    // A reference, so the curves have to outlive the table.
    const OdGeCurve2d& curve;
    int count;
    std::vector<OdGePoint2d> expected;
  };
  // A count of n means n - 1 equal steps. On the closed circle 5 gives quarter turns, and the
  // fifth point is dropped because it would repeat the first, leaving 4. Counts below 2 and an
  // unbounded curve add nothing.
  const Row rows[] = {
      {"open, 2", halfCircle, 2, {{1, 0}, {-1, 0}}},
      {"open, 3", halfCircle, 3, {{1, 0}, {0, 1}, {-1, 0}}},
      {"closed, 2: start only", circle, 2, {{1, 0}}},
      {"closed, 5: end left out", circle, 5, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}},
      {"one", halfCircle, 1, {}},
      {"zero", halfCircle, 0, {}},
      {"negative", halfCircle, -3, {}},
      {"unbounded", unbounded, 5, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGePoint2dArray points;
    // A marker point placed beforehand tells the two calls apart: appending has to keep it in
    // front, whereas getSamplePoints below has to discard it.
    points.append(OdGePoint2d(7, 7));
    row.curve.appendSamplePoints(row.count, points);
    ASSERT_GE(points.length(), 1u);
    EXPECT_EQ(points[0], OdGePoint2d(7, 7));
    points.removeAt(0);
    expectPoints(points, row.expected);

    points.append(OdGePoint2d(7, 7));
    row.curve.getSamplePoints(row.count, points);
    expectPoints(points, row.expected);
  }
}

TEST(GeCurve2d, LengthOfUnboundedCurveIsNotImplemented) {
  const OdGeLine2d line(OdGePoint2d(0, 0), OdGeVector2d(1, 0));
  expectGeNotImplemented([&] { line.length(); }, u"OdGeCurve2dImpl::length", u"kLine2d");
  // With a recorder in scope the same call returns 0.0 and leaves exactly one code behind.
  GeErrorRecorder recorder;
  EXPECT_EQ(line.length(), 0.0);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eNotImplementedYet});
}

TEST(GeCurve2d, LengthIsTheSumOfChords) {
  const TestCurve2d straight(new StraightCurveImpl(0, 10));
  EXPECT_DOUBLE_EQ(straight.length(), 10.0);
  // The samples 2.5, 3, 4 and 5 give chords of 0.5 + 1 + 1.
  EXPECT_DOUBLE_EQ(straight.length(2.5, 5.0), 2.5);
  EXPECT_EQ(straight.length(3.0, 3.0), 0.0);
  // Four quarter-turn chords, not the circumference.
  const TestCurve2d circle(new ArcCurveImpl(2.0 * kPi));
  // Each chord is sqrt(2) long, about 5.657 in total against a circumference of about 6.283.
  EXPECT_NEAR(circle.length(), 4.0 * std::sqrt(2.0), 1e-12);
}

TEST(GeCurve2d, OnCurveTestTriesTheEndPointsFirst) {
  struct Row {
    const char* name;
    OdGePoint2d point;
    bool on;
    double param;
    int paramTests;
  };
  // The end row lies slightly past 10 and would fail the range test, so it passes only because the
  // end points are compared first; its parameter is not pulled back to 10. For (5, 1) the range
  // test succeeds, and the distance of 1 to the evaluated point decides.
  const Row rows[] = {
      {"start point", {2, 0}, true, 2, 0},
      {"end point within tol", {10 + 1e-11, 0}, true, 10 + 1e-11, 0},
      {"inside", {5, 0}, true, 5, 1},
      {"off the curve", {5, 1}, false, 5, 1},
      {"beyond the range", {11, 0}, false, 11, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh curve for each row, so the counter starts at zero.
    const TestCurve2d curve(new StraightCurveImpl(2, 10));
    double param = -1.0;
    EXPECT_EQ(curve.isOn(row.point, param), row.on);
    // The parameter is written even when the point is not on the curve, so -1 never survives.
    EXPECT_EQ(param, row.param);
    EXPECT_EQ(curve.straight().paramTests, row.paramTests);
    // This second call raises the counter again and therefore has to come after the check on
    // paramTests.
    EXPECT_EQ(curve.isOn(row.point), row.on);
  }
}

TEST(GeCurve2d, ClosedWhenBothEndsMeet) {
  // The full turn brings the end back to (1, 0) within the tolerance, while the half turn ends at
  // (-1, 0).
  EXPECT_TRUE(TestCurve2d(new ArcCurveImpl(2.0 * kPi)).isClosed());
  EXPECT_FALSE(TestCurve2d(new ArcCurveImpl(kPi)).isClosed());
  // No end points at all: not closed, whatever the tolerance.
  EXPECT_FALSE(OdGeLine2d::kXAxis.isClosed(OdGeTol(1e300)));
}

TEST(GeCurve2d, ParamAtLengthWalksTheChords) {
  const TestCurve2d curve(new StraightCurveImpl(0, 10));
  struct Row {
    const char* name;
    double datum;
    double length;
    bool forward;
    double expected;
  };
  // Whole chords are used up first and the rest is interpolated: from 2 with 3.5, three chords
  // lead to 5 and the remaining 0.5 to 5.5. From 2.5 the first chord is only 0.5 long. Going
  // forward past the end stops at 10.
  const Row rows[] = {
      {"forward inside a chord", 2, 3.5, true, 5.5},
      {"forward zero length", 2, 0, true, 2},
      {"forward from a fraction", 2.5, 1, true, 3.5},
      {"forward to a sample", 0, 3, true, 3},
      {"forward exactly to the end", 0, 10, true, 10},
      {"forward beyond the end", 2, 100, true, 10},
      {"backward inside a chord", 8, 3.5, false, 4.5},
      {"backward zero length", 8, 0, false, 8},
      {"backward exactly to the start", 2, 2, false, 0},
  };
  // While it is in scope an error would not stop the loop, so the check after the loop is what
  // proves that no row reported one, including the one beyond the end.
  GeErrorRecorder recorder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(curve.paramAtLength(row.datum, row.length, row.forward), row.expected);
  }
  EXPECT_TRUE(GeErrorRecorder::codes().empty());
}

TEST(GeCurve2d, ParamAtLengthBeforeTheStartIsInvalidInput) {
  const TestCurve2d curve(new StraightCurveImpl(0, 10));
  try {
    // Going back 5 from 2 would end at -3, before the start at 0. Unlike running past the end in
    // the forward direction, this is an error and is not cut off.
    curve.paramAtLength(2, 5, false);
    FAIL() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  GeErrorRecorder recorder;
  EXPECT_EQ(curve.paramAtLength(2, 5, false), 0.0);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
  // A shortfall within the tolerance is no error.
  GeErrorRecorder::codes().clear();
  // The codes were cleared just before, so the emptiness check below sees this call alone. The
  // result is the start parameter itself, not -1e-11.
  EXPECT_EQ(curve.paramAtLength(2, 2 + 1e-11, false), 0.0);
  EXPECT_TRUE(GeErrorRecorder::codes().empty());
}

TEST(GeCurve2d, BaseReportsEveryMissingOperation) {
  TestCurve2d curve(new BareCurveImpl());
  const TestCurve2d other(new BareCurveImpl());
  OdGeInterval interval;
  OdGePoint2d point;
  double value = 0.0;
  OdGeCurve2dPtrArray curves;
  OdGeIntArray flags;
  OdGeVector2dArray derivatives;
  OdGeLine2d line;
  OdGeEntityKind kind = kEntity2d;
  OdGeEntity2d* entity = nullptr;
  OdGeCurve2d* piece1 = nullptr;
  OdGeCurve2d* piece2 = nullptr;
  OdGePoint2dArray samples;
  struct Row {
    const char* method;
    // Wrapping each call in a function without arguments lets operations with quite different
    // signatures share one table.
    std::function<void()> operation;
  };
  // Each row names the operation that is reported, which need not be the one called: isClosed
  // stops at the start point, and length, area, isLinear and sampling by count stop at the
  // interval. Changing the order in which the base asks for things changes these names.
  const Row rows[] = {
      {"OdGeCurve2dImpl::copy", [&] { curve.copy(); }},
      {"OdGeEntity2dImpl::transformBy", [&] { curve.transformBy(OdGeMatrix2d()); }},
      {"OdGeEntity2dImpl::transformBy", [&] { curve.rotateBy(1.0); }},
      {"OdGeCurve2dImpl::getInterval", [&] { curve.getInterval(interval); }},
      {"OdGeCurve2dImpl::getInterval", [&] { curve.getInterval(interval, point, point); }},
      {"OdGeCurve2dImpl::reverseParam", [&] { curve.reverseParam(); }},
      {"OdGeCurve2dImpl::setInterval", [&] { curve.setInterval(); }},
      {"OdGeCurve2dImpl::setInterval", [&] { curve.setInterval(interval); }},
      {"OdGeCurve2dImpl::distanceTo", [&] { curve.distanceTo(point); }},
      {"OdGeCurve2dImpl::distanceTo", [&] { curve.distanceTo(other); }},
      {"OdGeCurve2dImpl::getClosestPointTo", [&] { curve.closestPointTo(point); }},
      {"OdGeCurve2dImpl::getClosestPointTo", [&] { curve.closestPointTo(other, point); }},
      {"OdGeCurve2dImpl::isOn", [&] { curve.isOn(0.5); }},
      // The generic point test asks for the parameter first.
      {"OdGeCurve2dImpl::paramOf", [&] { curve.isOn(point); }},
      {"OdGeCurve2dImpl::paramOf", [&] { curve.paramOf(point); }},
      {"OdGeCurve2dImpl::getTrimmedOffset", [&] { curve.getTrimmedOffset(1.0, curves, 0); }},
      {"OdGeCurve2dImpl::hasStartPoint", [&] { curve.isClosed(); }},
      {"OdGeCurve2dImpl::isPeriodic", [&] { curve.isPeriodic(value); }},
      {"OdGeCurve2dImpl::getInterval", [&] { curve.isLinear(line); }},
      {"OdGeCurve2dImpl::getInterval", [&] { curve.length(); }},
      {"OdGeCurve2dImpl::getInterval", [&] { curve.area(0.0, 1.0, value); }},
      {"OdGeCurve2dImpl::isDegenerate", [&] { curve.isDegenerate(kind); }},
      {"OdGeCurve2dImpl::isDegenerate", [&] { curve.isDegenerate(entity); }},
      {"OdGeCurve2dImpl::getSplitCurves", [&] { curve.getSplitCurves(0.5, piece1, piece2); }},
      {"OdGeCurve2dImpl::explode", [&] { curve.explode(curves, flags); }},
      {"OdGeCurve2dImpl::boundBlock", [&] { curve.boundBlock(); }},
      {"OdGeCurve2dImpl::boundBlock", [&] { curve.boundBlock(interval); }},
      {"OdGeCurve2dImpl::orthoBoundBlock", [&] { curve.orthoBoundBlock(); }},
      {"OdGeCurve2dImpl::orthoBoundBlock", [&] { curve.orthoBoundBlock(interval); }},
      {"OdGeCurve2dImpl::hasStartPoint", [&] { curve.hasStartPoint(point); }},
      {"OdGeCurve2dImpl::hasEndPoint", [&] { curve.hasEndPoint(point); }},
      {"OdGeCurve2dImpl::evalPoint", [&] { curve.evalPoint(0.5); }},
      {"OdGeCurve2dImpl::evalPoint", [&] { curve.evalPoint(0.5, 1, derivatives); }},
      {"OdGeCurve2dImpl::getInterval", [&] { curve.appendSamplePoints(3, samples); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method);
    const std::string method(row.method);
    // The name is widened character by character, which is correct only because the method names
    // are plain ASCII.
    expectGeNotImplemented(row.operation, std::u16string(method.begin(), method.end()),
                           u"kCurve2d");
  }
}

TEST(GeCurve2d, BaseAnswersNeutrallyWhenTheHookReturns) {
  // Has to be in scope from the start, so that the calls below return their fallback values
  // instead of throwing.
  GeErrorRecorder recorder;
  TestCurve2d curve(new BareCurveImpl());
  OdGePoint2d point(3, 4);
  OdGeInterval interval;
  EXPECT_EQ(curve.copy(), nullptr);
  EXPECT_EQ(curve.evalPoint(2.0), OdGePoint2d(0, 0));
  EXPECT_FALSE(curve.hasStartPoint(point));
  // Without a start point the caller's variable keeps its old value, so the returned flag must be
  // checked before the point is used.
  EXPECT_EQ(point, OdGePoint2d(3, 4));
  EXPECT_FALSE(curve.setInterval(interval));
  EXPECT_EQ(curve.distanceTo(point), 0.0);
  EXPECT_FALSE(curve.isClosed());
  EXPECT_EQ(curve.length(), 0.0);
  // Starting from (1, 1) proves that the zeros expected below were really written by the call.
  OdGePoint2d minPoint(1, 1);
  OdGePoint2d maxPoint(1, 1);
  curve.boundBlock().getMinMaxPoints(minPoint, maxPoint);
  EXPECT_EQ(minPoint, OdGePoint2d(0, 0));
  EXPECT_EQ(maxPoint, OdGePoint2d(0, 0));
  for (OdResult code : GeErrorRecorder::codes())
    EXPECT_EQ(code, eNotImplementedYet);
  // Needed besides the loop, which would also pass if nothing had been recorded.
  EXPECT_FALSE(GeErrorRecorder::codes().empty());
}

} // namespace
