/*
 * Checks the spatial NURBS curve, in large part against references that do not use its own
 * evaluator: a separate de Boor routine, closed forms for lines and circles, and hand-worked
 * knots. The random tests build the same definition twice, as std::vector for deBoor and as
 * library arrays for the curve, then compare points along the range. Later tests cover sampling,
 * splitting and fit data, where an edit to the fit points, tangents or knot rule is followed by
 * reading the rebuilt curve. Thrown errors go through codeOf, recorded ones through
 * GeErrorRecorder. The last two tests work on the implementation layer and its pool.
 */
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/internal/OdGeNurbCurve3dImpl.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

OdGeKnotVector knotsOf(std::initializer_list<double> values) {
  std::vector<double> list(values);
  return OdGeKnotVector(static_cast<OdInt32>(list.size()), list.data());
}

OdGePoint3dArray pointsOf(std::initializer_list<OdGePoint3d> values) {
  OdGePoint3dArray points;
  for (const OdGePoint3d& point : values)
    points.append(point);
  return points;
}

// A tol of 0.0 asks for equal coordinates; tests use it where two calls must arrive at the same
// parameter.
void expectPointNear(const OdGePoint3d& actual, const OdGePoint3d& expected, double tol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Turns a throwing call into a comparable code. Without a throw the result is eOk, and an
// exception of another type passes through and fails the test.
OdResult codeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Reference evaluation by de Boor's algorithm in homogeneous coordinates, independent of the
// library: the point at x of a clamped curve of degree p.
OdGePoint3d deBoor(int p, const std::vector<double>& U, const std::vector<OdGePoint3d>& P,
                   const std::vector<double>& W, double x) {
  const int n = static_cast<int>(P.size());
  // Finds the knot span: for x inside the range, k ends with U[k] <= x < U[k + 1] but stops at n -
  // 1, so x at the end uses the last span instead of running into the closing knots. With p = 3
  // and n = 4, k stays 3 for every x.
  int k = p;
  while (k < n - 1 && x >= U[k + 1])
    ++k;
  std::vector<std::array<double, 4>> d(p + 1);
  for (int j = 0; j <= p; ++j) {
    const OdGePoint3d& point = P[j + k - p];
    // Coordinates are multiplied by the weight up front, so the blending below stays linear;
    // without weights w is 1.0 and the final division has nothing to undo.
    const double w = W.empty() ? 1.0 : W[j + k - p];
    d[j] = {point.x * w, point.y * w, point.z * w, w};
  }
  for (int r = 1; r <= p; ++r) {
    // j runs downwards because d[j - 1] must still hold the value of the previous round. For
    // points (0,0) (1,1) (2,0), p = 2, knots 0 0 0 1 1 1 and x = 0.5, each alpha is 0.5: round one
    // gives (0.5,0.5) and (1.5,0.5), round two (1,0.5).
    for (int j = p; j >= r; --j) {
      // These two knots enclose the span k, so the difference is zero only when that span has no
      // length; alpha 0.0 then avoids a division by zero.
      const double denominator = U[j + 1 + k - r] - U[j + k - p];
      const double alpha = denominator == 0.0 ? 0.0 : (x - U[j + k - p]) / denominator;
      for (int c = 0; c < 4; ++c)
        d[j][c] = (1.0 - alpha) * d[j - 1][c] + alpha * d[j][c];
    }
  }
  return OdGePoint3d(d[p][0] / d[p][3], d[p][1] / d[p][3], d[p][2] / d[p][3]);
}

TEST(NurbCurve3d, EvaluationAgreesWithDeBoorOnRandomClampedCurves) {
  // A fixed seed repeats the same curves on each run of a build, so a trial number from the trace
  // can be looked at again.
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
  std::uniform_real_distribution<double> weight(0.3, 3.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 48; ++trial) {
    // The three choices cycle at different rates: trial 7 is rational, has dimension 2 since 7 / 2
    // % 2 is 1, and degree 1 + 7 % 5 = 3. The pattern repeats after 20 trials, so 48 meet each
    // combination at least twice.
    const bool rational = trial % 2 == 1;
    const int dimension = (trial / 2) % 2 == 0 ? 3 : 2;
    const int p = 1 + trial % 5;
    const int n = p + 1 + static_cast<int>(unit(random) * 6);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " degree " << p << " points " << n
                                    << " dimension " << dimension << " rational " << rational);
    // p + 1 zeros, n - p - 1 sorted inner knots and p + 1 fives add up to n + p + 1 knots. For p =
    // 2 and n = 5 that is 3 + 2 + 3 = 8.
    std::vector<double> U(p + 1, 0.0);
    std::vector<double> inner;
    for (int i = 0; i < n - p - 1; ++i)
      inner.push_back(unit(random) * 5.0);
    std::sort(inner.begin(), inner.end());
    U.insert(U.end(), inner.begin(), inner.end());
    U.insert(U.end(), p + 1, 5.0);
    std::vector<OdGePoint3d> P;
    std::vector<double> W;
    OdGePoint3dArray points;
    OdGeDoubleArray weights;
    for (int i = 0; i < n; ++i) {
      // The order in which the arguments draw their numbers is unspecified, so coordinates may
      // differ between compilers; both sides get the same point, so the comparison holds.
      OdGePoint3d point(coordinate(random), coordinate(random),
                        dimension == 3 ? coordinate(random) : 0.0);
      P.push_back(point);
      points.append(point);
      // When not rational, W and weights both stay empty, which deBoor reads as unit weights and
      // the curve as a non-rational definition.
      if (rational) {
        W.push_back(weight(random));
        weights.append(W.back());
      }
    }
    OdGe_NurbCurve3dImpl curve(dimension, p,
                               OdGeKnotVector(static_cast<OdInt32>(U.size()), U.data()), points,
                               weights, false);
    EXPECT_EQ(curve.isRational(), rational);
    EXPECT_EQ(curve.degree(), p);
    for (int s = 0; s <= 40; ++s) {
      const double x = 5.0 * s / 40.0;
      expectPointNear(curve.evalPoint(x), deBoor(p, U, P, W, x), 1e-12);
    }
  }
}

TEST(NurbCurve3d, ClampingAgreesWithDeBoorOnRandomUnclampedCurves) {
  // Knots that are not clamped at either end: the curve is clamped to [U[p], U[n]] by knot
  // insertion, and must keep the shape the unclamped definition has there.
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
  std::uniform_real_distribution<double> weight(0.3, 3.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 48; ++trial) {
    const bool rational = trial % 2 == 1;
    const int dimension = (trial / 2) % 2 == 0 ? 3 : 2;
    const int p = 1 + trial % 5;
    const int n = p + 1 + static_cast<int>(unit(random) * 6);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " degree " << p << " points " << n
                                    << " dimension " << dimension << " rational " << rational);
    // n + p + 1 knots, every one free; a repeated knot now and then, never p + 1 of them.
    std::vector<double> U;
    double knot = unit(random);
    for (int i = 0; i < n + p + 1; ++i) {
      U.push_back(knot);
      // Outside the forced steps a knot repeats about one time in five, and a step is at least
      // 0.1, so distinct knots stay clearly apart.
      if (i % (p + 1) == p || unit(random) > 0.2)
        knot += 0.1 + unit(random);
    }
    std::vector<OdGePoint3d> P;
    std::vector<double> W;
    OdGePoint3dArray points;
    OdGeDoubleArray weights;
    for (int i = 0; i < n; ++i) {
      OdGePoint3d point(coordinate(random), coordinate(random),
                        dimension == 3 ? coordinate(random) : 0.0);
      P.push_back(point);
      points.append(point);
      if (rational) {
        W.push_back(weight(random));
        weights.append(W.back());
      }
    }
    const OdGe_NurbCurve3dImpl curve(dimension, p,
                                     OdGeKnotVector(static_cast<OdInt32>(U.size()), U.data()),
                                     points, weights, false);
    // From U[p] to U[n] the basis functions sum to one, so this is the range where the curve is
    // defined. With p = 2 and n = 4 the 7 knots give U[2] to U[4].
    const double start = U[p];
    const double end = U[n];
    EXPECT_NEAR(curve.startParam(), start, 1e-12);
    EXPECT_NEAR(curve.endParam(), end, 1e-12);
    for (int s = 0; s <= 40; ++s) {
      const double x = start + (end - start) * s / 40.0;
      // The limit is wider than the 1e-12 for clamped knots because knot insertion adds rounding
      // of its own.
      expectPointNear(curve.evalPoint(x), deBoor(p, U, P, W, x), 1e-9);
    }
  }
}

TEST(NurbCurve3d, KnotFormsOfTheDefinition) {
  const OdGePoint3dArray square = pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}});
  // Uniform unclamped knots: clamped to [3, 4] with the same shape there.
  OdGeNurbCurve3d uniform(3, knotsOf({0, 1, 2, 3, 4, 5, 6, 7}), square);
  EXPECT_DOUBLE_EQ(uniform.startParam(), 3.0);
  EXPECT_DOUBLE_EQ(uniform.endParam(), 4.0);
  const std::vector<double> U = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<OdGePoint3d> P(square.begin(), square.end());
  // The reference is held just short of 4.0 while the curve is asked for 4.0 itself; the gap of
  // 1e-13 disappears in the 1e-9 limit.
  for (double x : {3.0, 3.25, 3.5, 3.9, 4.0})
    expectPointNear(uniform.evalPoint(x), deBoor(3, U, P, {}, std::min(x, 3.9999999999999)), 1e-9);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(uniform.knotAt(i), 3.0);
    EXPECT_DOUBLE_EQ(uniform.knotAt(uniform.numKnots() - 1 - i), 4.0);
  }

  // As many knots as points: clamped at the given ends.
  OdGeNurbCurve3d sameCount(3, knotsOf({0, 1, 2, 3}), square);
  // With four knots for four points just the outer two count: each is repeated degree + 1 = 4
  // times, and the inner 1 and 2 are dropped.
  const double expected[] = {0, 0, 0, 0, 3, 3, 3, 3};
  ASSERT_EQ(sameCount.numKnots(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_DOUBLE_EQ(sameCount.knotAt(i), expected[i]);

  // Periodic: one knot per point plus the closing one.
  OdGeNurbCurve3d periodic(3, knotsOf({0, 1, 2, 3, 4, 5}),
                           pointsOf({{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 1, 0}}),
                           true);
  // A periodic definition uses the whole knot range, here 0 to 5 for five points, whereas the open
  // uniform one above loses three knots at each end.
  EXPECT_DOUBLE_EQ(periodic.startParam(), 0.0);
  EXPECT_DOUBLE_EQ(periodic.endParam(), 5.0);
  double period = 0.0;
  EXPECT_TRUE(periodic.isPeriodic(period));
  EXPECT_DOUBLE_EQ(period, 5.0);
  expectPointNear(periodic.startPoint(), periodic.endPoint(), 1e-10);
}

TEST(NurbCurve3d, DefinitionErrorsReport144AndLeaveTheCurve) {
  const OdGePoint3dArray square = pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}});
  struct Row {
    const char* name;
    OdGeKnotVector knots;
    int weights;
  };
  // Each row breaks one rule. Degree 3 with four points takes 4 + 3 + 1 = 8 knots, or 4 with one
  // per point, so seven fit neither form; weights must be as many as points; knots must not
  // decrease.
  const Row rows[] = {
      {"seven knots", knotsOf({0, 0, 0, 0, 1, 1, 1}), 0},
      {"three weights", knotsOf({0, 0, 0, 0, 1, 1, 1, 1}), 3},
      {"decreasing knots", knotsOf({0, 0, 1, 0, 1, 1, 1, 1}), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeNurbCurve3d curve(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}), square);
    OdGeDoubleArray weights;
    // A count of 0 leaves the array empty, so the knot rows define a non-rational curve and can
    // fail on their knots alone.
    weights.resize(row.weights, 1.0);
    EXPECT_EQ(codeOf([&] { curve.set(3, row.knots, square, weights); }), eGeneralModelingFailure);
    // A refused set must leave the old definition in place, so nothing may be overwritten before
    // the input has passed.
    EXPECT_EQ(curve.numControlPoints(), 4);
    EXPECT_DOUBLE_EQ(curve.endParam(), 1.0);
  }
  // Fewer weights than points in the plain-array form is an index error.
  const double weights[] = {1.0, 1.0};
  EXPECT_EQ(
      codeOf([&] {
        OdGeNurbCurve3d(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}), square.asArrayPtr(), 4, weights, 2);
      }),
      eInvalidIndex);
}

TEST(NurbCurve3d, EmptyCurveGivesNeutralResults) {
  OdGeNurbCurve3d curve(3, knotsOf({}), OdGePoint3dArray());
  EXPECT_EQ(curve.degree(), 0);
  EXPECT_EQ(curve.numKnots(), 0);
  EXPECT_EQ(curve.numControlPoints(), 0);
  EXPECT_DOUBLE_EQ(curve.startParam(), 0.0);
  EXPECT_EQ(curve.evalPoint(1.0), OdGePoint3d::kOrigin);
  EXPECT_FALSE(curve.isClosed());
  EXPECT_FALSE(curve.isRational());
  int degree = 7;
  bool rational = true;
  bool periodic = true;
  OdGeKnotVector knots = knotsOf({1, 2});
  OdGePoint3dArray points = pointsOf({{1, 1, 1}});
  OdGeDoubleArray weights;
  weights.append(2.0);
  curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
  EXPECT_EQ(degree, 0);
  EXPECT_FALSE(rational);
  EXPECT_FALSE(periodic);
  EXPECT_EQ(knots.length(), 0);
  EXPECT_TRUE(points.isEmpty());
  EXPECT_TRUE(weights.isEmpty());
  // The box is the exception: without points there is nothing to bound, and it throws instead of
  // returning a neutral value.
  EXPECT_EQ(codeOf([&] { curve.orthoBoundBlock(); }), eInvalidIndex);
}

TEST(NurbCurve3d, TwoDimensionalCurveDropsZ) {
  OdGe_NurbCurve3dImpl curve(2, 2, knotsOf({0, 0, 0, 1, 1, 1}),
                             pointsOf({{0, 0, 5}, {1, 1, 6}, {2, 0, 7}}), false);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(curve.controlPointAt(i).z, 0.0);
  EXPECT_EQ(curve.evalPoint(0.5).z, 0.0);
  expectPointNear(curve.evalPoint(0.5), OdGePoint3d(1.0, 0.5, 0.0), 1e-12);
}

TEST(NurbCurve3d, LineSegmentAndArcs) {
  OdGeNurbCurve3d line(OdGeLineSeg3d(OdGePoint3d(1, 1, 0), OdGePoint3d(4, 5, 0)));
  EXPECT_EQ(line.degree(), 1);
  ASSERT_EQ(line.numKnots(), 4);
  // The segment runs over 0 to 1, not over its length of 5, so t = 0.5 is the midpoint (2.5, 3).
  const double lineKnots[] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(line.knotAt(i), lineKnots[i]);
  expectPointNear(line.evalPoint(0.5), OdGePoint3d(2.5, 3, 0), 1e-12);

  struct Row {
    double sweep;
    int minSpans;
    int points;
  };
  // Points are 2 * spans + 1, with one span per quarter turn: a half circle has 2 spans and 5
  // points, a full one 4 and 9. In the last row the minimum of 6 spans overrides the single one
  // needed, giving 13.
  const Row rows[] = {
      {kPi / 2, 0, 3}, {kPi, 0, 5}, {3 * kPi / 2, 0, 7}, {2 * kPi, 0, 9}, {kPi / 2, 6, 13}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.sweep << " " << row.minSpans);
    const OdGeEllipArc3d arc(OdGePoint3d(1, 2, 3), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2.0,
                             2.0, 0.0, row.sweep);
    OdGeNurbCurve3d curve(arc, row.minSpans);
    EXPECT_EQ(curve.numControlPoints(), row.points);
    EXPECT_TRUE(curve.isRational());
    expectPointNear(curve.endPoint(),
                    OdGePoint3d(1 + 2 * std::cos(row.sweep), 2 + 2 * std::sin(row.sweep), 3),
                    1e-12);
    for (int s = 0; s <= 16; ++s) {
      const double t = row.sweep * s / 16;
      // On the circle (the rational parameter follows the angle only at the knots).
      EXPECT_NEAR(curve.evalPoint(t).distanceTo(OdGePoint3d(1, 2, 3)), 2.0, 1e-12);
    }
  }
  const OdGeEllipArc3d quarter(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                               1.0, 1.0, 0.0, kPi / 2);
  OdGeNurbCurve3d curve(quarter);
  EXPECT_DOUBLE_EQ(curve.weightAtIndex(0), 1.0);
  // The middle weight of a circular span is the cosine of half its angle: cos(pi / 4) = sqrt(0.5).
  EXPECT_NEAR(curve.weightAtIndex(1), std::sqrt(0.5), 1e-15);
  EXPECT_DOUBLE_EQ(curve.weightAtIndex(2), 1.0);
  const double arcKnots[] = {0, 0, 0, kPi / 2, kPi / 2, kPi / 2};
  for (int i = 0; i < 6; ++i)
    EXPECT_DOUBLE_EQ(curve.knotAt(i), arcKnots[i]);
}

// Seven points and degree 3 give 11 knots, with range [0, 4] and inner knots at 1, 2 and 3. All
// points have z = 0, which the planarity test relies on.
OdGeNurbCurve3d openCubic() {
  return OdGeNurbCurve3d(
      3, knotsOf({0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}),
      pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 1, 0}, {7, 2, 0}, {8, 4, 0}, {10, 0, 0}}));
}

TEST(NurbCurve3d, EvaluationClampsOpenAndWrapsClosed) {
  OdGeNurbCurve3d open = openCubic();
  expectPointNear(open.evalPoint(7.0), open.evalPoint(4.0), 0.0);
  expectPointNear(open.evalPoint(-2.0), open.evalPoint(0.0), 0.0);

  OdGeNurbCurve3d closed(3, knotsOf({0, 1, 2, 3, 4}),
                         pointsOf({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}), true);
  EXPECT_DOUBLE_EQ(closed.endParam(), 4.0);
  // The period is 4: 5.0 wraps to 1.0 and -1.0 to 3.0.
  expectPointNear(closed.evalPoint(5.0), closed.evalPoint(1.0), 1e-12);
  expectPointNear(closed.evalPoint(-1.0), closed.evalPoint(3.0), 1e-12);

  OdGeVector3dArray derivatives;
  const OdGePoint3d point = open.evalPoint(1.5, 2, derivatives);
  expectPointNear(point, open.evalPoint(1.5), 0.0);
  ASSERT_EQ(derivatives.length(), 2u);
  const double h = 1e-6;
  const OdGeVector3d numeric = (open.evalPoint(1.5 + h) - open.evalPoint(1.5 - h)) / (2 * h);
  EXPECT_NEAR(derivatives[0].x, numeric.x, 1e-6);
  EXPECT_NEAR(derivatives[0].y, numeric.y, 1e-6);
}

TEST(NurbCurve3d, SamplingAClosedCurveFromFarAwayParameters) {
  const OdGeNurbCurve3d closed(3, knotsOf({0, 1, 2, 3, 4}),
                               pointsOf({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}), true);
  const double infinity = std::numeric_limits<double>::infinity();
  // No number of whole periods brings such a parameter into range, so the call must refuse it
  // before any wrapping and leave samples empty.
  const struct {
    double from, to;
  } endless[] = {{infinity, 1.0}, {0.0, -infinity}, {std::nan(""), 1.0}};
  for (const auto& range : endless) {
    SCOPED_TRACE(testing::Message() << range.from << " to " << range.to);
    const GeErrorRecorder recorder;
    OdGePoint3dArray samples;
    closed.appendSamplePoints(range.from, range.to, 0.01, samples);
    EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
    EXPECT_TRUE(samples.isEmpty());
  }

  // A start a trillion periods on: the end follows it in one step, and the samples run from the
  // point at 1 to the point at 2.
  OdGePoint3dArray samples;
  OdGeDoubleArray params;
  // The start is 1e12 periods of 4 past 1.0, and the end 2.0 is raised by the same amount to 4e12
  // + 2. Both are whole numbers a double holds exactly, so the checks can be strict.
  closed.appendSamplePoints(4e12 + 1.0, 2.0, 0.01, samples, &params);
  ASSERT_GE(samples.length(), 2u);
  EXPECT_DOUBLE_EQ(params[0], 4e12 + 1.0);
  EXPECT_DOUBLE_EQ(params.last(), 4e12 + 2.0);
  expectPointNear(samples[0], closed.evalPoint(1.0), 1e-9);
  expectPointNear(samples.last(), closed.evalPoint(2.0), 1e-9);

  // So far out that a period is lost in the rounding: the end meets the start.
  samples.clear();
  params.clear();
  // Adding 4 to 1e300 changes nothing in a double, so a loop that steps by periods would not end.
  closed.appendSamplePoints(1e300, 2.0, 0.01, samples, &params);
  ASSERT_FALSE(params.isEmpty());
  EXPECT_EQ(params.last(), 1e300);
}

TEST(NurbCurve3d, IntervalAndParameterQueries) {
  OdGeNurbCurve3d curve = openCubic();
  EXPECT_FALSE(curve.isOn(0.0));
  EXPECT_FALSE(curve.isOn(1e-10));
  EXPECT_TRUE(curve.isOn(2.0));

  EXPECT_TRUE(curve.setInterval(OdGeInterval(1.0, 2.0)));
  EXPECT_DOUBLE_EQ(curve.startParam(), 1.0);
  EXPECT_DOUBLE_EQ(curve.endParam(), 2.0);
  expectPointNear(curve.startPoint(), curve.evalPoint(1.0), 0.0);
  // [-1, 2] reaches below the range, and a half-open interval has no end to set; both are refused.
  EXPECT_FALSE(curve.setInterval(OdGeInterval(-1.0, 2.0)));
  OdGeInterval halfOpen;
  halfOpen.setLower(1.0);
  EXPECT_FALSE(curve.setInterval(halfOpen));

  // The first curve is now limited to [1, 2]; 2.7 needs one with the full range.
  OdGeNurbCurve3d fresh = openCubic();
  const OdGePoint3d onCurve = fresh.evalPoint(2.7);
  EXPECT_NEAR(fresh.paramOf(onCurve), 2.7, 1e-8);
}

TEST(NurbCurve3d, SplitSnapsToTheEndsAndRejectsOutside) {
  OdGeNurbCurve3d curve = openCubic();
  OdGeCurve3d* first = nullptr;
  OdGeCurve3d* second = nullptr;
  curve.getSplitCurves(1.5, first, second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->type(), kNurbCurve3d);
  expectPointNear(first->evalPoint(1.0), curve.evalPoint(1.0), 1e-12);
  expectPointNear(second->evalPoint(3.0), curve.evalPoint(3.0), 1e-12);
  delete first;
  delete second;

  // A split this close to the start may give no first piece, or one that begins there; the second
  // must still begin at the curve's start.
  curve.getSplitCurves(1e-10, first, second);
  EXPECT_TRUE(first == nullptr || first->evalPoint(0.0).isEqualTo(curve.startPoint()));
  ASSERT_NE(second, nullptr);
  expectPointNear(second->evalPoint(0.0), curve.startPoint(), 1e-12);
  delete first;
  delete second;

  EXPECT_EQ(codeOf([&] { curve.getSplitCurves(4.5, first, second); }), eInvalidInput);
}

TEST(NurbCurve3d, LengthBoxPlanarityLinearityDegeneracy) {
  OdGeNurbCurve3d line(OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 4, 0)));
  EXPECT_NEAR(line.length(0.0, 1.0, 0.0), 5.0, 1e-6);
  // Unlike evalPoint, length refuses a parameter outside the range instead of clamping it.
  EXPECT_EQ(codeOf([&] { line.length(-1.0, 1.0); }), eInvalidInput);
  OdGeLine3d axis;
  EXPECT_TRUE(line.isLinear(axis));

  OdGeNurbCurve3d curve = openCubic();
  EXPECT_FALSE(curve.isLinear(axis));
  OdGePlane plane;
  EXPECT_TRUE(curve.isPlanar(plane));
  const OdGeBoundBlock3d box = curve.orthoBoundBlock();
  OdGePoint3d low;
  OdGePoint3d high;
  box.getMinMaxPoints(low, high);
  EXPECT_NEAR(low.x, 0.0, 1e-12);
  EXPECT_NEAR(high.x, 10.0, 1e-12);

  OdGeNurbCurve3d point(2, knotsOf({0, 0, 0, 1, 1, 1}),
                        pointsOf({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}));
  OdGeEntity3d* entity = nullptr;
  // This overload allocates the entity it finds, and the caller deletes it; the other just names
  // the kind.
  ASSERT_TRUE(point.isDegenerate(entity));
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->type(), kPosition3d);
  delete entity;
  OdGeEntityKind kind = kEntity3d;
  EXPECT_TRUE(point.isDegenerate(kind));
  EXPECT_EQ(kind, kPosition3d);
  EXPECT_FALSE(curve.isDegenerate(kind));

  // Coincident control points sample as exactly their two ends.
  OdGePoint3dArray samples;
  point.appendSamplePoints(0.0, 1.0, 0.0, samples);
  EXPECT_EQ(samples.length(), 2u);
}

TEST(NurbCurve3d, KindAndNotImplementedReports) {
  OdGeNurbCurve3d curve = openCubic();
  EXPECT_EQ(curve.type(), kNurbCurve3d);
  EXPECT_TRUE(curve.isKindOf(kSplineEnt3d));
  EXPECT_TRUE(curve.isKindOf(kCurve3d));
  expectGeNotImplemented([&] { curve.evalMode(); }, u"OdGe_NurbCurve3dImpl::evalMode",
                         u"kNurbCurve3d");
  expectGeNotImplemented([&] { curve.makeOpen(); }, u"OdGe_NurbCurve3dImpl::makeOpen",
                         u"kNurbCurve3d");
  // continuityAtKnot is reported under the base class name because the NURBS class does not supply
  // its own, while the kind still comes from the actual object.
  expectGeNotImplemented([&] { curve.continuityAtKnot(1); },
                         u"OdGeSplineEnt3dImpl::continuityAtKnot", u"kNurbCurve3d");
}

TEST(NurbCurve3d, CopiesAreDeep) {
  OdGeNurbCurve3d curve = openCubic();
  OdGeNurbCurve3d copy(curve);
  curve.set(1, knotsOf({0, 0, 1, 1}), pointsOf({{0, 0, 0}, {1, 0, 0}}), OdGeDoubleArray());
  EXPECT_EQ(copy.numControlPoints(), 7);
  EXPECT_EQ(curve.numControlPoints(), 2);
  copy = curve;
  EXPECT_EQ(copy.numControlPoints(), 2);
}

TEST(NurbCurve3d, TwoFitPointsGiveAStraightCubic) {
  OdGeNurbCurve3d curve;
  curve.setFitData(3, pointsOf({{0, 0, 0}, {3, 4, 0}}), OdGeTol());
  EXPECT_EQ(curve.numControlPoints(), 4);
  // The chord from (0, 0) to (3, 4) is 5 long and becomes the knot range, so the curve runs at
  // unit speed: t = 2.5 gives (1.5, 2).
  const double knots[] = {0, 0, 0, 0, 5, 5, 5, 5};
  for (int i = 0; i < 8; ++i)
    EXPECT_DOUBLE_EQ(curve.knotAt(i), knots[i]);
  for (double t : {0.0, 1.0, 2.5, 5.0})
    expectPointNear(curve.evalPoint(t), OdGePoint3d(0.6 * t, 0.8 * t, 0), 1e-12);
  EXPECT_TRUE(curve.hasFitData());
}

TEST(NurbCurve3d, ThreeFitPointsInterpolatedWithNaturalEnds) {
  OdGe_NurbCurve3dImpl curve(3);
  curve.setFitData(3, pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), OdGeTol());
  // Three fit points give 3 + 2 = 5 control points. After the clamped start, knot i + 3 is the
  // parameter of fit point i.
  ASSERT_EQ(curve.numControlPoints(), 5);
  const OdGeKnotVector knots = curve.knots();
  expectPointNear(curve.evalPoint(knots[3]), OdGePoint3d(0, 0, 0), 1e-12);
  expectPointNear(curve.evalPoint(knots[4]), OdGePoint3d(1, 1, 0), 1e-12);
  expectPointNear(curve.evalPoint(knots[5]), OdGePoint3d(2, 0, 0), 1e-12);
  OdGeVector3dArray derivatives;
  curve.evalPoint(curve.startParam(), 2, derivatives);
  EXPECT_NEAR(derivatives[1].length(), 0.0, 1e-9);
  curve.evalPoint(curve.endParam(), 2, derivatives);
  EXPECT_NEAR(derivatives[1].length(), 0.0, 1e-9);
}

TEST(NurbCurve3d, StartTangentSetsTheFirstControlStep) {
  OdGeNurbCurve3d curve;
  curve.setFitData(pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}), OdGeVector3d(1, 0, 0),
                   OdGeVector3d(), OdGeTol());
  curve.changeFitTangents(OdGeVector3d(1, 0, 0), OdGeVector3d(), true, false);
  // At a clamped cubic end the derivative is 3 * (P1 - P0) / (knot 4 - knot 3), so a unit tangent
  // puts the second control point a third of that span away.
  const double step = (curve.knotAt(4) - curve.knotAt(3)) / 3.0;
  const OdGeVector3d first = curve.controlPointAt(1) - curve.controlPointAt(0);
  EXPECT_NEAR(first.x, step, 1e-12);
  EXPECT_NEAR(first.y, 0.0, 1e-12);
}

TEST(NurbCurve3d, FitDataEdgeCases) {
  OdGeNurbCurve3d curve;
  const OdGePoint3dArray fit = pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 3, 0}});
  curve.setFitData(3, fit, OdGeTol());

  // Rule 16 never interpolates.
  EXPECT_TRUE(curve.changeFitKnotRule(OdGeNurbCurve3d::kFitNoKnots));
  EXPECT_EQ(curve.numControlPoints(), 0);
  EXPECT_DOUBLE_EQ(curve.startParam(), 0.0);
  // The fit points outlive the lost definition, so going back to chords rebuilds it: 4 + 2 = 6
  // control points.
  EXPECT_TRUE(curve.changeFitKnotRule(OdGeNurbCurve3d::kFitChord));
  EXPECT_EQ(curve.numControlPoints(), 6);

  // Inserting the point already at the index changes nothing.
  EXPECT_TRUE(curve.insertFitPoint(1, OdGePoint3d(1, 2, 0)));
  EXPECT_EQ(curve.fitPointCount(), 4);
  EXPECT_FALSE(curve.insertFitPoint(9, OdGePoint3d(1, 2, 0)));
  EXPECT_FALSE(curve.replaceFitPoint(4, OdGePoint3d()));

  // Custom knots of the wrong count.
  EXPECT_EQ(codeOf([&] {
              curve.setFitData(knotsOf({0, 0, 0, 0, 1, 1, 1}), fit, OdGeVector3d(), OdGeVector3d(),
                               OdGeTol(), false);
            }),
            eInvalidInput);
}

TEST(NurbCurve3d, CustomKnotsThatNoLongerMatchFallBackToChords) {
  const OdGePoint3dArray fit = pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 3, 0}});
  OdGeNurbCurve3d curve;
  // Four fit points mean 6 control points and 6 + 3 + 1 = 10 knots. A fifth point would need 11,
  // so these knots stop matching after the insertion below.
  curve.setFitData(knotsOf({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}), fit, OdGeVector3d(), OdGeVector3d(),
                   OdGeTol(), false);
  curve.changeFitTangents(OdGeVector3d(), OdGeVector3d(), false, false);
  EXPECT_DOUBLE_EQ(curve.endParam(), 3.0);
  OdGeNurbCurve3d copy(curve);
  ASSERT_TRUE(copy.insertFitPoint(2, OdGePoint3d(2, 2, 0)));
  // Five fit points against ten custom knots: the chord rule stands in.
  ASSERT_EQ(copy.numControlPoints(), 7);
  double chords = 0.0;
  OdGePoint3d previous;
  for (int i = 0; i < copy.fitPointCount(); ++i) {
    OdGePoint3d point;
    copy.fitPointAt(i, point);
    if (i > 0)
      chords += point.distanceTo(previous);
    previous = point;
  }
  // The chords 2.236 + 1 + 1.414 + 2.236 come to about 6.886, clearly not the custom end of 3.0.
  EXPECT_NEAR(copy.endParam(), chords, 1e-12);
}

TEST(NurbCurve3d, SmoothingMovesInnerPointsWithinTheFitTolerance) {
  OdGePoint3dArray fit;
  for (int i = 0; i <= 8; ++i)
    fit.append(OdGePoint3d(i, i % 2 == 0 ? 0.0 : 1.0, 0));
  OdGeNurbCurve3d exact;
  exact.setFitData(3, fit, OdGeTol());
  OdGeNurbCurve3d smooth;
  smooth.setFitData(3, fit, OdGeTol(0.5, 0.5));
  for (int i = 0; i < static_cast<int>(fit.length()); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(exact.closestPointTo(fit[i]).distanceTo(fit[i]), 1e-6);
  }
  expectPointNear(smooth.startPoint(), fit[0], 1e-12);
  expectPointNear(smooth.endPoint(), fit[fit.length() - 1], 1e-12);
  // The lower limit on this value shows that smoothing took place at all; with an exact fit it
  // would be near zero. The ends are left out because they stay fixed.
  double largest = 0.0;
  for (int i = 1; i + 1 < static_cast<int>(fit.length()); ++i) {
    const double deviation = smooth.closestPointTo(fit[i]).distanceTo(fit[i]);
    largest = std::max(largest, deviation);
  }
  EXPECT_LE(largest, 0.5 + 1e-3);
  EXPECT_GT(largest, 0.1);
}

TEST(NurbCurve3d, PeriodicInterpolationClosesTheSquare) {
  OdGeNurbCurve3d curve;
  // The tolerance and tangents are set so that the checks below can show the periodic fit
  // discarding them.
  curve.setFitData(3, pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), OdGeTol(0.1));
  curve.changeFitTangents(OdGeVector3d(1, 0, 0), OdGeVector3d(1, 0, 0));
  curve.interpolatePeriodicFitData();
  // The first point is repeated at the end to close the curve, 4 + 1 = 5.
  EXPECT_EQ(curve.fitPointCount(), 5);
  bool startDefined = true;
  bool endDefined = true;
  OdGeVector3d start;
  OdGeVector3d end;
  EXPECT_FALSE(curve.fitTangents(start, end, startDefined, endDefined));
  OdGeTol tol;
  curve.fitTolerance(tol);
  EXPECT_EQ(tol.equalPoint(), 0.0);
  double period = 0.0;
  EXPECT_TRUE(curve.isPeriodic(period));
  EXPECT_TRUE(curve.isClosed());
  for (int i = 0; i < 4; ++i) {
    OdGePoint3d corner;
    curve.fitPointAt(i, corner);
    EXPECT_NEAR(curve.closestPointTo(corner).distanceTo(corner), 0.0, 1e-6);
  }
  OdGeVector3dArray d0;
  OdGeVector3dArray d1;
  curve.evalPoint(curve.startParam(), 1, d0);
  curve.evalPoint(curve.endParam(), 1, d1);
  EXPECT_NEAR((d0[0] - d1[0]).length(), 0.0, 1e-9);
}

TEST(NurbCurve3d, BuildFitDataFromACubic) {
  OdGeNurbCurve3d curve = openCubic();
  ASSERT_TRUE(curve.buildFitData(OdGeNurbCurve3d::kFitChord));
  EXPECT_EQ(curve.fitPointCount(), 5);
  OdGePoint3d first;
  curve.fitPointAt(0, first);
  expectPointNear(first, OdGePoint3d(0, 0, 0), 0.0);

  OdGeNurbCurve3d quintic(
      5, knotsOf({0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}),
      pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}}));
  expectGeNotImplemented([&] { quintic.buildFitData(OdGeNurbCurve3d::kFitChord); },
                         u"OdGe_NurbCurve3dImpl::buildFitData", u"kNurbCurve3d");

  OdGeNurbCurve3d quadratic(2, knotsOf({0, 0, 0, 1, 1, 1}),
                            pointsOf({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}));
  ASSERT_TRUE(quadratic.buildFitData(OdGeNurbCurve3d::kFitChord));
  // The fit is cubic, so the quadratic comes out one degree higher.
  EXPECT_EQ(quadratic.degree(), 3);
}

TEST(NurbCurve3d, CustomRuleCapturesTheKnotsOfTheCurrentRule) {
  const OdGePoint3dArray fit = pointsOf({{0, 0, 0}, {3, 4, 0}, {3, 0, 0}, {6, 0, 0}});
  // The chords are 5, 4 and 3 long, which puts the inner knots at 5 and 9 and the end at 12.
  const double chordKnots[] = {0, 0, 0, 0, 5, 9, 12, 12, 12, 12};
  const double uniformKnots[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  struct Row {
    const char* name;
    OdGeNurbCurve3d::FitKnotRule previous;
    const double* captured;
  };
  const Row rows[] = {{"chord", OdGeNurbCurve3d::kFitChord, chordKnots},
                      {"uniform", OdGeNurbCurve3d::kFitUniform, uniformKnots}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rule form of setFitData drops the definition, so the custom rule finds none and has
    // to interpolate with the previous rule before it can take the knots.
    OdGeNurbCurve3d curve;
    curve.setFitData(fit, OdGeVector3d(), OdGeVector3d(), row.previous, OdGeTol());
    curve.changeFitTangents(OdGeVector3d(), OdGeVector3d(), false, false);
    ASSERT_TRUE(curve.changeFitKnotRule(OdGeNurbCurve3d::kFitCustom));
    OdGeNurbCurve3d::FitKnotRule rule = OdGeNurbCurve3d::kFitChord;
    ASSERT_TRUE(curve.getFitKnotParameterization(rule));
    EXPECT_EQ(rule, OdGeNurbCurve3d::kFitCustom);
    // Moving a fit point interpolates again with the captured knots, not with new chords.
    ASSERT_TRUE(curve.replaceFitPoint(1, OdGePoint3d(0, 8, 0)));
    // New chords would be 8, about 8.54 and 3 long and end near 19.54, so a refit by chord could
    // not pass here.
    const OdGeKnotVector& knots = curve.knots();
    ASSERT_EQ(knots.length(), 10);
    for (int i = 0; i < 10; ++i)
      EXPECT_DOUBLE_EQ(knots[i], row.captured[i]) << i;
    expectPointNear(curve.evalPoint(row.captured[4]), OdGePoint3d(0, 8, 0), 1e-9);
  }
}

TEST(NurbCurve3d, KnotsAreTheCurvesOwnBuffer) {
  OdGeNurbCurve3d curve;
  curve.setFitData(3, pointsOf({{0, 0, 0}, {3, 4, 0}}), OdGeTol());
  // Read before anything built the definition: the interpolation runs first.
  const OdGeKnotVector& knots = curve.knots();
  ASSERT_EQ(knots.length(), 8);
  EXPECT_DOUBLE_EQ(knots[7], 5.0);
  EXPECT_DOUBLE_EQ(knots.tolerance(), 1e-9);
  // Callers get a reference to one buffer inside the curve, so a later edit can change what they
  // hold.
  EXPECT_EQ(&curve.knots(), &knots);
  // Without a definition the buffer is emptied.
  curve.changeFitKnotRule(OdGeNurbCurve3d::kFitNoKnots);
  EXPECT_TRUE(curve.knots().isEmpty());
}

// A spline implementation that provides none of the spline operations.
class BareSplineImpl : public OdGeSplineEnt3dImpl {};

TEST(SplineEnt3d, BaseReportsCopyAndKnotsUnderItsOwnName) {
  const BareSplineImpl spline;
  expectGeNotImplemented([&] { spline.copy(); }, u"OdGeSplineEnt3dImpl::copy", u"kSplineEnt3d");
  expectGeNotImplemented([&] { spline.knots(); }, u"OdGeSplineEnt3dImpl::knots", u"kSplineEnt3d");
  // With a recorder alive the calls return null and an empty vector, and their codes are collected
  // in order.
  GeErrorRecorder recorder;
  EXPECT_EQ(spline.copy(), nullptr);
  EXPECT_TRUE(spline.knots().isEmpty());
  EXPECT_EQ(recorder.codes(), std::vector<OdResult>({eNotImplementedYet, eNotImplementedYet}));
}

TEST(SplineEnt3d, WrapImplementationHandsTheObjectToANewEntity) {
  EXPECT_EQ(OdGeSplineEnt3dImpl::wrapImplementation(nullptr), nullptr);

  OdGeImplPool& pool = OdGe_NurbCurve3dImpl::implPool();
  // Counted relative to the start, since other curves may hold nodes of the same pool.
  const OdUInt32 live = pool.liveCount();
  auto* impl = new OdGe_NurbCurve3dImpl(3, 1, knotsOf({0, 0, 2, 2}),
                                        pointsOf({{0, 0, 0}, {2, 2, 0}}), false);
  std::unique_ptr<OdGeEntity3d> entity(OdGeSplineEnt3dImpl::wrapImplementation(impl));
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->type(), kNurbCurve3d);
  EXPECT_TRUE(entity->isOn(OdGePoint3d(1, 1, 0)));
  // One more node, not two: wrapping takes over the object without copying it.
  EXPECT_EQ(pool.liveCount(), live + 1);
  // The entity owns the implementation: deleting it gives the node back.
  entity.reset();
  EXPECT_EQ(pool.liveCount(), live);
}

} // namespace
