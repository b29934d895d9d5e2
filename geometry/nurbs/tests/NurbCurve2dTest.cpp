/*
 * Checks the planar NURBS curve through its public calls, with expected numbers worked out by hand
 * from a few small curves. Every test uses parabola(), whose closed form gives points, derivatives
 * and line crossings without a second evaluator. Each test makes its own curves, so an edit in one
 * cannot reach another. Failures are checked in two ways: expectGeNotImplemented looks for a
 * reported operation name and entity kind, and GeErrorRecorder collects the codes of calls that
 * fail and return.
 */
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

OdGeKnotVector knotsOf(std::initializer_list<double> values) {
  std::vector<double> list(values);
  return OdGeKnotVector(static_cast<OdInt32>(list.size()), list.data());
}

OdGePoint2dArray pointsOf(std::initializer_list<OdGePoint2d> values) {
  OdGePoint2dArray points;
  for (const OdGePoint2d& point : values)
    points.append(point);
  return points;
}

// The parabola (0,0) (1,1) (2,0): y = 2t(1 - t), x = 2t.
OdGeNurbCurve2d parabola() {
  // Degree 2 with three points needs 3 + 2 + 1 = 6 knots, and the triple end knots make the curve
  // start and end on its outer points.
  return OdGeNurbCurve2d(2, knotsOf({0, 0, 0, 1, 1, 1}), pointsOf({{0, 0}, {1, 1}, {2, 0}}));
}

TEST(NurbCurve2d, EvaluatesThroughTheInnerCurve) {
  const OdGeNurbCurve2d curve = parabola();
  EXPECT_EQ(curve.type(), kNurbCurve2d);
  EXPECT_TRUE(curve.isKindOf(kSplineEnt2d));
  EXPECT_EQ(curve.degree(), 2);
  EXPECT_EQ(curve.numKnots(), 6);
  expectNear(curve.evalPoint(0.5), OdGePoint2d(1, 0.5));
  OdGeVector2dArray derivatives;
  // At t = 0.25 the formula gives x = 0.5 and y = 2 * 0.25 * 0.75 = 0.375. The array leaves out
  // the point itself: entry 0 is the first derivative (2, 2 - 4t) = (2, 1), entry 1 the second.
  expectNear(curve.evalPoint(0.25, 2, derivatives), OdGePoint2d(0.5, 0.375));
  ASSERT_EQ(derivatives.length(), 2u);
  expectNear(derivatives[0], OdGeVector2d(2, 1));
  expectNear(derivatives[1], OdGeVector2d(0, -4));
  expectNear(curve.controlPointAt(1), OdGePoint2d(1, 1));
  EXPECT_NEAR(curve.paramOf(OdGePoint2d(1.5, 0.375)), 0.75, 1e-9);
  EXPECT_FALSE(curve.isEqualTo(parabola()));

  // Points set with a z read back in the plane.
  OdGeNurbCurve2d copy(curve);
  // The outputs start with values the curve does not have, so a getter that wrote nothing would
  // fail the checks.
  int degree = 0;
  bool rational = true;
  bool periodic = true;
  OdGeKnotVector knots;
  OdGePoint2dArray points;
  OdGeDoubleArray weights;
  copy.getDefinitionData(degree, rational, periodic, knots, points, weights);
  EXPECT_EQ(degree, 2);
  EXPECT_FALSE(rational);
  EXPECT_FALSE(periodic);
  ASSERT_EQ(points.length(), 3u);
  expectNear(points[2], OdGePoint2d(2, 0));
}

TEST(NurbCurve2d, IntersectWithLine) {
  const OdGeNurbCurve2d curve = parabola();
  struct Row {
    double y;
    int count;
  };
  // 2t(1 - t) peaks at 0.5 for t = 0.5: a line below the peak cuts twice, one at the peak touches
  // once, one above it misses.
  const Row rows[] = {{0.25, 2}, {0.5, 1}, {2.0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "y = " << row.y);
    OdGePoint2dArray points;
    OdGeDoubleArray params;
    const OdGeLine2d line(OdGePoint2d(-5, row.y), OdGeVector2d(1, 0));
    EXPECT_EQ(curve.intersectWithLine(line, points, OdGeContext::tol, &params), row.count > 0);
    ASSERT_EQ(static_cast<int>(points.length()), row.count);
    ASSERT_EQ(static_cast<int>(params.length()), row.count);
    for (int i = 0; i < row.count; ++i) {
      EXPECT_NEAR(points[i].y, row.y, 1e-9);
      expectNear(points[i], curve.evalPoint(params[i]), 1e-12);
    }
  }
  // A segment is taken as its carrier line.
  OdGePoint2dArray points;
  const OdGeLineSeg2d segment(OdGePoint2d(10, 0.25), OdGePoint2d(11, 0.25));
  EXPECT_TRUE(curve.intersectWithLine(segment, points));
  EXPECT_EQ(points.length(), 2u);
  // An empty curve also clears the two points left by the call before.
  EXPECT_FALSE(OdGeNurbCurve2d().intersectWithLine(segment, points));
  EXPECT_TRUE(points.isEmpty());
}

TEST(NurbCurve2d, TransformSampleAndSplit) {
  OdGeNurbCurve2d curve(1, knotsOf({0, 0, 1, 1}), pointsOf({{1, 0}, {3, 0}}));
  curve.transformBy(OdGeMatrix2d::rotation(kPi / 2.0));
  expectNear(curve.controlPointAt(0), OdGePoint2d(0, 1), 1e-12);
  expectNear(curve.controlPointAt(1), OdGePoint2d(0, 3), 1e-12);
  OdGeLine2d line;
  ASSERT_TRUE(curve.isLinear(line));
  EXPECT_TRUE(line.isOn(OdGePoint2d(0, 7)));

  const OdGeNurbCurve2d bow = parabola();
  OdGePoint2dArray samples;
  // The point already in the array must survive. params starts empty, so params[i] belongs to
  // samples[i + 1].
  samples.append(OdGePoint2d(-7, -7));
  OdGeDoubleArray params;
  bow.appendSamplePoints(0.0, 1.0, 0.01, samples, &params);
  ASSERT_GT(samples.length(), 3u);
  expectNear(samples[0], OdGePoint2d(-7, -7));
  EXPECT_EQ(params.length(), samples.length() - 1);
  expectNear(samples[1], OdGePoint2d(0, 0), 1e-12);
  expectNear(samples[samples.length() - 1], OdGePoint2d(2, 0), 1e-12);

  OdGeCurve2d* first = nullptr;
  OdGeCurve2d* second = nullptr;
  bow.getSplitCurves(0.25, first, second);
  // The caller owns both pieces; the holders take them before the ASSERT, which may leave the test
  // early.
  std::unique_ptr<OdGeCurve2d> firstHolder(first);
  std::unique_ptr<OdGeCurve2d> secondHolder(second);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->type(), kNurbCurve2d);
  // Both pieces keep the parameters of the whole curve, so no rescaling is needed here.
  expectNear(first->evalPoint(0.1), bow.evalPoint(0.1), 1e-12);
  expectNear(second->evalPoint(0.6), bow.evalPoint(0.6), 1e-12);

  OdGeNurbCurve2d reversed = parabola();
  reversed.reverseParam();
  // Reversal maps t to -t, which turns the range [0, 1] into [-1, 0].
  expectNear(reversed.evalPoint(-0.2), bow.evalPoint(0.2), 1e-12);
}

TEST(NurbCurve2d, FitDataForwarding) {
  OdGeNurbCurve2d curve = parabola();
  curve.set(2, knotsOf({0, 0, 0, 1, 1, 1}), pointsOf({{0, 0}, {1, 1}, {2, 0}}), OdGeDoubleArray(),
            false, pointsOf({{0, 0}, {1, 0.5}, {2, 0}}), OdGeVector2d(1, 2), OdGeVector2d(3, -4));
  EXPECT_EQ(curve.fitPointCount(), 3);
  OdGeVector2d start;
  OdGeVector2d end;
  EXPECT_FALSE(curve.fitTangents(start, end)); // both flags stay cleared
  expectNear(start, OdGeVector2d(1, 2));
  expectNear(end, OdGeVector2d(3, -4));

  OdGeNurbCurve2d fitted;
  fitted.setFitData(pointsOf({{0, 0}, {1, 1}, {3, 0}}), OdGeVector2d(1, 0), OdGeVector2d(1, 0));
  expectNear(fitted.startPoint(), OdGePoint2d(0, 0), 1e-12);
  // Knots 0 to 3 are the clamped start, so knot 4 is the parameter of fit point 1. It is read
  // again after the replacement, which may move it.
  expectNear(fitted.evalPoint(fitted.knotAt(4)), OdGePoint2d(1, 1), 1e-9);
  ASSERT_TRUE(fitted.replaceFitPoint(1, OdGePoint2d(1, 2)));
  expectNear(fitted.evalPoint(fitted.knotAt(4)), OdGePoint2d(1, 2), 1e-9);
  fitted.dropFitData();
  EXPECT_FALSE(fitted.hasFitData());

  expectGeNotImplemented(
      [&] {
        OdGePoint2dArray points;
        OdGeTol tol;
        bool exist = false;
        curve.getFitData(points, tol, exist, start, end);
      },
      u"OdGe_NurbCurve2dImpl::getFitData", u"kNurbCurve2d");
  expectGeNotImplemented([&] { curve.makeOpen(); }, u"OdGe_NurbCurve2dImpl::makeOpen",
                         u"kNurbCurve2d");
}

TEST(NurbCurve2d, EditsForwardToTheInnerCurve) {
  OdGeNurbCurve2d curve(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}),
                        pointsOf({{0, 0}, {-1, 1}, {4, 1}, {3, 0}}));
  curve.closeCurve();
  // Closing adds a cubic piece, three more control points after the shared end: 4 + 3 = 7.
  EXPECT_EQ(curve.numControlPoints(), 7);
  expectNear(curve.startPoint(), curve.endPoint(), 1e-10);

  OdGeNurbCurve2d joined = parabola();
  joined.appendCurve(OdGeNurbCurve2d(1, knotsOf({0, 0, 1, 1}), pointsOf({{2, 0}, {4, 0}})));
  expectNear(joined.endPoint(), OdGePoint2d(4, 0), 1e-12);

  OdGeNurbCurve2d weighted = parabola();
  weighted.changeWeight(1, 0.5);
  // One changed weight gives every control point a weight.
  EXPECT_EQ(weighted.weightCount(), 3);
  EXPECT_TRUE(weighted.isRational());
  weighted.insertKnotIfNew(0.5);
  EXPECT_EQ(weighted.numKnots(), 7);
  weighted.raiseDegree(1);
  EXPECT_EQ(weighted.degree(), 3);
  weighted.trimToRange(0.25, 0.75);
  EXPECT_DOUBLE_EQ(weighted.startParam(), 0.25);

  GeErrorRecorder recorder;
  OdGeNurbCurve2d apart = parabola();
  apart.appendCurve(OdGeNurbCurve2d(1, knotsOf({0, 0, 1, 1}), pointsOf({{5, 0}, {6, 0}})));
  // The line starts at (5, 0), 3 away from the curve's end at (2, 0), so the two cannot be joined.
  EXPECT_EQ(recorder.codes(), std::vector<OdResult>({eInvalidInput}));
}

} // namespace
