/*
 * Exercises the editing operations of OdGeNurbCurve3d: transforming, reversing, changing knots,
 * points and weights, inserting and removing, raising the degree, joining, trimming and closing.
 * The helpers at the top build knot, point and weight arrays from literals, turn a thrown OdError
 * into a comparable code and list a curve's knots. The tests build small curves, edit them in
 * place and compare them with hand-worked values or with an untouched copy or source curve.
 * Failures surface in three ways here: a thrown OdError read through codeOf, a code collected by
 * GeErrorRecorder, or a false return, and the assertions depend on which one an operation uses.
 */
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace {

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

OdGeDoubleArray weightsOf(std::initializer_list<double> values) {
  OdGeDoubleArray weights;
  for (double value : values)
    weights.append(value);
  return weights;
}

// Returns eOk when the operation finishes without throwing. Only OdError is caught, so another
// kind of exception leaves this function and fails the test.
OdResult codeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

std::vector<double> knotValues(const OdGeNurbCurve3d& curve) {
  std::vector<double> values;
  for (int i = 0; i < curve.numKnots(); ++i)
    values.push_back(curve.knotAt(i));
  return values;
}

// Starts at 1 because each knot is compared with its predecessor; repeated knots pass, and an
// empty or single-entry list passes without a check.
void expectNonDecreasing(const std::vector<double>& knots) {
  for (std::size_t i = 1; i < knots.size(); ++i)
    EXPECT_LE(knots[i - 1], knots[i]) << "at knot " << i;
}

// A cubic over [0, 4] with two inner knots and weights.
OdGeNurbCurve3d rationalCubic() {
  // The counts must fit together: 6 control points + degree 3 + 1 = 10 knots. The unequal weights
  // make the curve truly rational, so an edit that mishandles them changes its shape.
  return OdGeNurbCurve3d(
      3, knotsOf({0, 0, 0, 0, 1, 3, 4, 4, 4, 4}),
      pointsOf({{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 3, 2}, {5, 1, 0}, {6, 0, 0}}),
      weightsOf({1.0, 0.5, 2.0, 1.5, 0.8, 1.0}));
}

// Multiplies the point by the full 4x4 matrix with a fourth coordinate of 1, then divides by the
// resulting fourth coordinate. It works from the raw entries so the expected values don't come
// from transformBy, which is under test. The fourth coordinate must not be zero for the points
// passed in.
OdGePoint3d project(const OdGeMatrix3d& M, const OdGePoint3d& p) {
  double out[4];
  for (int r = 0; r < 4; ++r)
    out[r] = M.entry[r][0] * p.x + M.entry[r][1] * p.y + M.entry[r][2] * p.z + M.entry[r][3];
  return OdGePoint3d(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

TEST(NurbCurveEdit, SimilarityMovesTheFitDataAndOtherMatricesTheControlPoints) {
  OdGeNurbCurve3d fitted;
  fitted.setFitData(pointsOf({{0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {4, 2, 0}}), OdGeVector3d(1, 0, 0),
                    OdGeVector3d(0, 1, 0));
  // Copied before the edit, because transformBy changes the curve in place and the old shape is
  // needed for comparison.
  const OdGeNurbCurve3d original(fitted);
  const OdGeVector3d shift(2, -1, 5);
  fitted.transformBy(OdGeMatrix3d::translation(shift));
  ASSERT_TRUE(fitted.hasFitData());
  OdGePoint3d fitPoint;
  ASSERT_TRUE(fitted.fitPointAt(2, fitPoint));
  // Fit point 2 was (3, 0, 0); adding the shift (2, -1, 5) gives (5, -1, 5).
  expectNear(fitPoint, OdGePoint3d(5, -1, 5));
  for (double t : {0.0, 0.7, 2.0, original.endParam()})
    expectNear(fitted.evalPoint(t), original.evalPoint(t) + shift, 1e-9);

  // A non-uniform scaling drops the fit data and scales the control points.
  OdGeNurbCurve3d scaled(original);
  scaled.transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2.0, 1.0, 1.0)));
  EXPECT_FALSE(scaled.hasFitData());
  for (int i = 0; i < scaled.numControlPoints(); ++i) {
    const OdGePoint3d before = original.controlPointAt(i);
    expectNear(scaled.controlPointAt(i), OdGePoint3d(2.0 * before.x, before.y, before.z), 1e-12);
  }
}

TEST(NurbCurveEdit, FitDataSurvivesOnlySimilaritiesWithoutPerspective) {
  // Changes a single bottom-row entry of a default matrix, so that this entry alone decides
  // whether the fit data is kept.
  auto withBottomRow = [](double value) {
    OdGeMatrix3d M;
    M.entry[3][1] = value;
    return M;
  };
  struct Row {
    const char* name;
    OdGeMatrix3d matrix;
    bool keepsFitData;
  };
  // The two bottom-row cases lie on either side of the 1e-10 limit, at 5e-11 and 1e-9. The mirror
  // counts as a similarity because it scales all lengths equally, although it flips orientation.
  const Row rows[] = {
      {"rotation, uniform scaling and translation",
       OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)) *
           OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 1, 0)) * OdGeMatrix3d::scaling(2.5),
       true},
      {"mirror", OdGeMatrix3d::scaling(OdGeScale3d(-1.0, 1.0, 1.0)), true},
      {"bottom row entry within 1e-10", withBottomRow(5e-11), true},
      {"bottom row entry beyond 1e-10", withBottomRow(1e-9), false},
      {"non-uniform scaling", OdGeMatrix3d::scaling(OdGeScale3d(1.0, 1.0, 3.0)), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeNurbCurve3d fitted;
    fitted.setFitData(pointsOf({{0, 0, 0}, {1, 1, 0}, {3, 0, 1}, {4, 2, 0}}), OdGeVector3d(1, 0, 0),
                      OdGeVector3d(0, 1, 0));
    fitted.transformBy(row.matrix);
    EXPECT_EQ(fitted.hasFitData(), row.keepsFitData);
  }
}

TEST(NurbCurveEdit, PerspectiveTransformation) {
  OdGeMatrix3d M;
  // Nonzero entries in the bottom row make the denominator vary from point to point: 0.1 * x +
  // 0.05 * z + 1. For (3, 2, 1) it is 1.35.
  M.entry[3][0] = 0.1;
  M.entry[3][2] = 0.05;

  // Non-rational: each control point divided by its own denominator.
  OdGeNurbCurve3d plain(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}),
                        pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}}));
  const OdGeNurbCurve3d plainBefore(plain);
  plain.transformBy(M);
  EXPECT_FALSE(plain.isRational());
  // Only control points are compared here. Without weights to carry the denominators, the
  // transformed curve is in general not the exact projective image between them.
  for (int i = 0; i < 4; ++i)
    expectNear(plain.controlPointAt(i), project(M, plainBefore.controlPointAt(i)), 1e-12);

  // Rational: the weights take the denominators, and the curve is the exact projective image.
  OdGeNurbCurve3d rational = rationalCubic();
  const OdGeNurbCurve3d before(rational);
  rational.transformBy(M);
  ASSERT_TRUE(rational.isRational());
  for (int i = 0; i < rational.numControlPoints(); ++i) {
    const OdGePoint3d p = before.controlPointAt(i);
    // For control point 3, (4, 3, 2), the denominator is 0.4 + 0.1 + 1 = 1.5, so its weight goes
    // from 1.5 to 2.25.
    const double denominator = 0.1 * p.x + 0.05 * p.z + 1.0;
    EXPECT_NEAR(rational.weightAtIndex(i), before.weightAtIndex(i) * denominator, 1e-12);
  }
  for (double t : {0.0, 0.5, 1.7, 3.2, 4.0})
    expectNear(rational.evalPoint(t), project(M, before.evalPoint(t)), 1e-10);
}

TEST(NurbCurveEdit, ReverseParamMirrorsTheParameter) {
  OdGeNurbCurve3d curve = rationalCubic();
  const OdGeNurbCurve3d before(curve);
  curve.reverseParam();
  EXPECT_DOUBLE_EQ(curve.startParam(), -4.0);
  EXPECT_DOUBLE_EQ(curve.endParam(), 0.0);
  // The range [0, 4] becomes [-4, 0], and the point once found at t is now at -t; for example, the
  // old point at 1 is read at -1.
  for (double t : {0.0, 0.3, 1.0, 2.5, 4.0})
    expectNear(curve.evalPoint(-t), before.evalPoint(t), 1e-12);
  const int n = curve.numControlPoints();
  for (int i = 0; i < n; ++i)
    EXPECT_DOUBLE_EQ(curve.weightAtIndex(i), before.weightAtIndex(n - 1 - i));

  // A bounded interval is mirrored as well.
  OdGeNurbCurve3d trimmed = rationalCubic();
  // Narrows the range to [1, 2] inside the knots' [0, 4]. Negating and swapping the bounds gives
  // [-2, -1].
  ASSERT_TRUE(trimmed.setInterval(OdGeInterval(1.0, 2.0)));
  trimmed.reverseParam();
  EXPECT_DOUBLE_EQ(trimmed.startParam(), -2.0);
  EXPECT_DOUBLE_EQ(trimmed.endParam(), -1.0);

  // The fit points stay, reversed; the tangents go.
  OdGeNurbCurve3d fitted;
  fitted.setFitData(pointsOf({{0, 0, 0}, {1, 1, 0}, {3, 0, 0}}), OdGeVector3d(1, 0, 0),
                    OdGeVector3d(1, 0, 0));
  fitted.reverseParam();
  ASSERT_EQ(fitted.fitPointCount(), 3);
  OdGePoint3d first;
  fitted.fitPointAt(0, first);
  expectNear(first, OdGePoint3d(3, 0, 0));
  OdGeVector3d start;
  OdGeVector3d end;
  EXPECT_FALSE(fitted.fitTangents(start, end));
}

TEST(NurbCurveEdit, KnotPointAndWeightEdits) {
  // Must exist before the rejected setKnotAt below, whose failure is read from the recorder and
  // not caught as an exception.
  GeErrorRecorder recorder;
  OdGeNurbCurve3d curve(
      3, knotsOf({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}),
      pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 0}}));
  // A knot above its successor: 144 and nothing changes.
  curve.setKnotAt(4, 2.5);
  EXPECT_EQ(recorder.codes(), std::vector<OdResult>({eGeneralModelingFailure}));
  EXPECT_DOUBLE_EQ(curve.knotAt(4), 1.0);
  curve.setKnotAt(4, 1.5);
  EXPECT_DOUBLE_EQ(curve.knotAt(4), 1.5);

  curve.setControlPointAt(2, OdGePoint3d(2, 5, 1));
  expectNear(curve.controlPointAt(2), OdGePoint3d(2, 5, 1));
  // Six points give valid indices 0 to 5, so 6 is the first one past the end.
  EXPECT_EQ(codeOf([&] { curve.setControlPointAt(6, OdGePoint3d()); }), eInvalidIndex);
  // The curve has no weights yet, so even index 0 is invalid. This check has to come before
  // changeWeight, which creates them.
  EXPECT_EQ(codeOf([&] { curve.weightAtIndex(0); }), eInvalidIndex);

  // changeWeight makes a non-rational curve rational with every other weight 1.
  curve.changeWeight(3, 2.5);
  ASSERT_EQ(curve.weightCount(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_DOUBLE_EQ(curve.weightAtIndex(i), i == 3 ? 2.5 : 1.0);
  EXPECT_EQ(codeOf([&] { curve.changeWeight(-1, 1.0); }), eInvalidIndex);

  curve.assignUniformWeights(3.0);
  for (int i = 0; i < 6; ++i)
    EXPECT_DOUBLE_EQ(curve.weightAtIndex(i), 3.0);
}

TEST(NurbCurveEdit, AddControlPointChoosesTheIndexByThirds) {
  struct Row {
    double t;
    int index; // where the new point lands
  };
  // The knots give the spans [0, 1], [1, 2] and [2, 3]. The first third of the first span ends at
  // about 0.333, and the last third of the last span begins at about 2.667, so the values of t
  // fall on both sides of each limit.
  const Row rows[] = {
      {0.2, 1}, // first span, within its first third
      {0.5, 2}, // first span, beyond its first third
      {1.5, 2}, // inner span
      {2.5, 3}, // last span, more than a third from its end
      {2.9, 4}, // last span, within a third of its end
  };
  const OdGePoint3d added(9, 9, 9);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "t " << row.t);
    OdGeNurbCurve3d curve(
        3, knotsOf({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}),
        pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 0}}));
    // One more point needs one more knot to keep knots = points + degree + 1, hence 7 and 11
    // below, up from 6 and 10.
    ASSERT_TRUE(curve.addControlPointAt(row.t, added, 1.0));
    EXPECT_EQ(curve.numControlPoints(), 7);
    EXPECT_EQ(curve.numKnots(), 11);
    expectNear(curve.controlPointAt(row.index), added);
    expectNonDecreasing(knotValues(curve));
  }
  OdGeNurbCurve3d curve(
      3, knotsOf({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}),
      pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 0}}));
  // Both ends of the parameter range are refused, as is a curve without a definition, and the
  // refusal is a false return.
  EXPECT_FALSE(curve.addControlPointAt(0.0, added));
  EXPECT_FALSE(curve.addControlPointAt(3.0, added));
  EXPECT_FALSE(OdGeNurbCurve3d().addControlPointAt(0.5, added));
}

TEST(NurbCurveEdit, RemoveControlPointRemovesTheMatchingKnot) {
  struct Row {
    int index;
    std::vector<double> knots;
  };
  // Removing point 0 or 1 takes out the knot of value 1, at index 4; removing point 2 or 6 takes
  // out the knot of value 3, at index 6. With 11 knots and degree 3 the cap is 11 - 3 - 2 = 6, the
  // last inner knot, so the four end knots of value 4 stay.
  const Row rows[] = {
      {0, {0, 0, 0, 0, 2, 3, 4, 4, 4, 4}},
      {1, {0, 0, 0, 0, 2, 3, 4, 4, 4, 4}},
      {2, {0, 0, 0, 0, 1, 2, 4, 4, 4, 4}},
      {6, {0, 0, 0, 0, 1, 2, 4, 4, 4, 4}}, // capped at m - d - 2
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "index " << row.index);
    OdGeNurbCurve3d curve(
        3, knotsOf({0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}),
        pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 0}, {6, 1, 0}}));
    ASSERT_TRUE(curve.removeControlPoint(row.index));
    EXPECT_EQ(curve.numControlPoints(), 6);
    EXPECT_EQ(knotValues(curve), row.knots);
  }
  OdGeNurbCurve3d curve(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}),
                        pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}));
  // Four points allow indices 0 to 3; an index on either side of that range returns false.
  EXPECT_FALSE(curve.removeControlPoint(4));
  EXPECT_FALSE(curve.removeControlPoint(-1));
}

TEST(NurbCurveEdit, KnotInsertionAndDegreeRaisingKeepTheShape) {
  OdGeNurbCurve3d curve = rationalCubic();
  const OdGeNurbCurve3d before(curve);
  curve.insertKnotIfNew(1.0); // present already
  EXPECT_EQ(curve.numKnots(), 10);
  // A new inner knot brings a control point with it: 10 knots and 6 points become 11 and 7.
  curve.insertKnotIfNew(2.0);
  EXPECT_EQ(curve.numKnots(), 11);
  EXPECT_EQ(curve.numControlPoints(), 7);
  // The argument is the number of degrees to add, not the target: 3 + 2 = 5.
  curve.raiseDegree(2);
  EXPECT_EQ(curve.degree(), 5);
  for (double t : {0.0, 0.4, 1.5, 2.0, 3.3, 4.0})
    expectNear(curve.evalPoint(t), before.evalPoint(t), 1e-10);

  // The fit data stays beside the refined definition.
  OdGeNurbCurve3d fitted;
  fitted.setFitData(pointsOf({{0, 0, 0}, {1, 1, 0}, {3, 0, 0}}), OdGeVector3d(1, 0, 0),
                    OdGeVector3d(1, 0, 0));
  // The midpoint of the range is used so the parameter is valid whatever range the fit produced.
  fitted.insertKnotValue(0.5 * (fitted.startParam() + fitted.endParam()));
  EXPECT_TRUE(fitted.hasFitData());

  // Created only now, so the expected list holds just the code from the out-of-range insertion
  // that follows.
  GeErrorRecorder recorder;
  fitted.insertKnotValue(fitted.endParam() + 10.0);
  EXPECT_EQ(recorder.codes(), std::vector<OdResult>({eInvalidInput}));
}

TEST(NurbCurveEdit, AppendTrimAndTheirErrors) {
  OdGeNurbCurve3d first(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}),
                        pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}));
  const OdGeNurbCurve3d second(2, knotsOf({0, 0, 0, 1, 1, 1}),
                               pointsOf({{3, 0, 0}, {4, -1, 0}, {5, 0, 0}}));
  // The second curve starts where the first ends, at (3, 0, 0), but has degree 2 against 3, so
  // joining must also cope with unequal degrees.
  OdGeNurbCurve3d joined(first);
  joined.appendCurve(second);
  expectNear(joined.startPoint(), OdGePoint3d(0, 0, 0), 1e-12);
  expectNear(joined.endPoint(), OdGePoint3d(5, 0, 0), 1e-12);
  // The tolerance is much looser than for the end points, since the arc length of such curves is
  // generally found by numerical approximation.
  EXPECT_NEAR(joined.length(), first.length() + second.length(), 1e-4);

  const OdGeNurbCurve3d apart(2, knotsOf({0, 0, 0, 1, 1, 1}),
                              pointsOf({{7, 0, 0}, {8, -1, 0}, {9, 0, 0}}));
  OdGeNurbCurve3d failed(first);
  // This curve starts at (7, 0, 0), four units from the end of the first one, and the gap is
  // reported by a thrown error.
  EXPECT_EQ(codeOf([&] { failed.appendCurve(apart); }), eInvalidInput);

  OdGeNurbCurve3d trimmed(first);
  // The start -0.5 lies before the curve's range [0, 1]; a partly overlapping range is rejected,
  // not clamped.
  EXPECT_EQ(codeOf([&] { trimmed.trimToRange(-0.5, 0.5); }), eInvalidInput);
  trimmed.trimToRange(0.25, 0.75);
  expectNear(trimmed.startPoint(), first.evalPoint(0.25), 1e-12);
  // The curve now covers [0.25, 0.75], so 0.5 is inside it, but a range of zero length leaves an
  // empty curve, not an error.
  trimmed.trimToRange(0.5, 0.5);
  EXPECT_EQ(trimmed.numControlPoints(), 0);
}

TEST(NurbCurveEdit, CloseCurveAppendsThreePoints) {
  struct Row {
    const char* name;
    OdGePoint3d p1;
    OdGePoint3d p2;
    double sigma;
  };
  // Lines from the ends meeting in front of the curve, and behind it.
  const Row rows[] = {
      {"converging", {-1, 1, 0}, {4, 1, 0}, 0.32},
      {"diverging", {1, -1, 0}, {2, -1, 0}, 4.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGePoint3d p0(0, 0, 0);
    const OdGePoint3d p3(3, 0, 0);
    OdGeNurbCurve3d curve(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}), pointsOf({p0, row.p1, row.p2, p3}));
    // End derivatives of a cubic Bezier piece over [0, 1]: the degree, 3, times the difference of
    // the two control points at that end.
    const OdGeVector3d d0 = (row.p1 - p0) * 3.0;
    const OdGeVector3d d1 = (p3 - row.p2) * 3.0;
    curve.closeCurve();
    ASSERT_EQ(curve.numControlPoints(), 7);
    // The new points lie on the end tangents, which keeps the direction at both joints. In the
    // converging row d1 is (-3, -3, 0), so point 4 is (3, 0, 0) + 0.32 * d1 = (2.04, -0.96, 0),
    // and point 5 mirrors it at (0.96, -0.96, 0).
    expectNear(curve.controlPointAt(4), p3 + d1 * row.sigma, 1e-12);
    expectNear(curve.controlPointAt(5), p0 - d0 * row.sigma, 1e-12);
    expectNear(curve.controlPointAt(6), p0);
    // The triple knot at 1 makes the curve pass through p3 there and keeps the original piece on
    // [0, 1]; the closing piece spans [1, 4]. The total of 11 knots matches 7 points + degree 3 +
    // 1.
    EXPECT_EQ(knotValues(curve), std::vector<double>({0, 0, 0, 0, 1, 1, 1, 4, 4, 4, 4}));
    double period = 0.0;
    EXPECT_TRUE(curve.isPeriodic(period));
    expectNear(curve.startPoint(), curve.endPoint(), 1e-10);
  }
}

TEST(NurbCurveEdit, CloseCurveOfEveryDegree) {
  // Degree 2 is raised to 3 first; degrees 4 and 5 keep their degree and a knot vector that fits.
  for (int degree = 2; degree <= 5; ++degree) {
    SCOPED_TRACE(testing::Message() << "degree " << degree);
    OdGePoint3dArray points;
    // Builds degree + 1 zeros, one inner knot at 0.5 and degree + 1 ones: 2 * degree + 3 knots,
    // which matches degree + 2 points. Degree 2 gives {0, 0, 0, 0.5, 1, 1, 1} with 4 points.
    std::vector<double> knots(degree + 1, 0.0);
    const int n = degree + 2;
    for (int i = 0; i < n; ++i)
      points.append(OdGePoint3d(i, (i % 2) ? 1.0 : -0.5, 0.1 * i));
    knots.push_back(0.5);
    knots.insert(knots.end(), degree + 1, 1.0);
    OdGeNurbCurve3d curve(degree, OdGeKnotVector(static_cast<OdInt32>(knots.size()), knots.data()),
                          points);
    curve.closeCurve();
    EXPECT_EQ(curve.degree(), std::max(degree, 3));
    expectNear(curve.startPoint(), curve.endPoint(), 1e-10);
    EXPECT_TRUE(curve.isClosed(OdGeTol(1e-10, 1e-10)));
    expectNonDecreasing(knotValues(curve));
    // Checked through the curve's own degree, because the degree 2 case ends up with degree 3.
    EXPECT_EQ(curve.numKnots(), curve.numControlPoints() + curve.degree() + 1);
  }
}

TEST(NurbCurveEdit, CloseCurveLeavesClosedCurvesAndClosesFitData) {
  OdGeNurbCurve3d closed(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}),
                         pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {0, 0, 0}}));
  closed.closeCurve();
  // The first and last points already coincide, so the three closing points are not added.
  EXPECT_EQ(closed.numControlPoints(), 4);

  OdGeNurbCurve3d fitted;
  // The four fit points are corners of an open square path, so the curve must gain a closing part
  // before it can be periodic.
  fitted.setFitData(3, pointsOf({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}));
  fitted.makePeriodic();
  EXPECT_FALSE(fitted.hasFitData());
  double period = 0.0;
  EXPECT_TRUE(fitted.isPeriodic(period));
  expectNear(fitted.startPoint(), fitted.endPoint(), 1e-10);
  // The equal end tangents join smoothly.
  OdGeVector3dArray atStart;
  OdGeVector3dArray atEnd;
  fitted.evalPoint(fitted.startParam(), 1, atStart);
  fitted.evalPoint(fitted.endParam(), 1, atEnd);
  // Compares direction only; the derivatives at the two ends may differ in length.
  EXPECT_TRUE(atStart[0].isCodirectionalTo(atEnd[0], OdGeTol(1e-8)));
}

} // namespace
