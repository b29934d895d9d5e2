/*
 * Exercises circular arcs in space through their public calls: construction and setting,
 * evaluation, parameter lookup, length, transformation, comparison, sampling and copying. An arc
 * is fixed by centre, normal, reference vector, radius and an angle range, and its parameter is
 * the angle itself, so most expectations can be worked out by hand. The tests share only constants
 * and each builds its own arcs. Failures surface in three ways: a status argument, a thrown
 * OdError, or codes gathered by a GeErrorRecorder in scope.
 */
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeCompositeCurve3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/internal/OdGeCircArc3dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Used as normal and reference vector, these put angle 0 on +x and make growing angles turn
// towards +y, so a unit arc at the origin has (0, 1, 0) at kPi / 2.
const OdGeVector3d kZ(0.0, 0.0, 1.0);
const OdGeVector3d kX(1.0, 0.0, 0.0);

TEST(GeCircArc3d, DefaultIsClosedUnitCircle) {
  const OdGeCircArc3d arc;
  EXPECT_EQ(arc.type(), kCircArc3d);
  expectNear(arc.center(), OdGePoint3d(0, 0, 0));
  expectNear(arc.normal(), kZ);
  expectNear(arc.refVec(), kX);
  EXPECT_EQ(arc.radius(), 1.0);
  EXPECT_EQ(arc.endAng(), kTwoPi);
  EXPECT_TRUE(arc.isClosed(OdGeTol(0.0, 0.0)));
  EXPECT_TRUE(arc.isKindOf(kCurve3d));
}

TEST(GeCircArc3d, SetAnglesAddsOneTurnOnce) {
  struct Row {
    double start;
    double end;
    double sweep;
  };
  // Equal angles stay an empty sweep and do not become a full circle. An end below the start gains
  // one turn: 3 to 1 gives 1 + 2 pi - 3. A sweep of 10 is kept although it exceeds one turn.
  const Row rows[] = {{1.0, 1.0, 0.0},
                      {3.0, 1.0, kTwoPi - 2.0},
                      {0.0, 10.0, 10.0},
                      {10.0, 0.0, kTwoPi - 10.0}}; // more than a turn below: negative sweep
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    OdGeCircArc3d arc;
    arc.setAngles(row.start, row.end);
    // The start must come back bit for bit, since only the end angle may be shifted.
    EXPECT_EQ(arc.startAng(), row.start);
    EXPECT_NEAR(arc.endAng() - arc.startAng(), row.sweep, 1e-15);
  }
}

TEST(GeCircArc3d, ThreePointsAndCollinearStatus) {
  OdGeCircArc3d arc;
  OdGeStatus status = kGeStatusOk;
  // The points run clockwise seen from +z, which is why the normal comes out as -z. Angles are
  // counted from the first point, so the range is 0 to pi and the middle point lies at pi / 2.
  arc.set(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 0, 0), status);
  EXPECT_EQ(status, kGeStatusOk);
  expectNear(arc.center(), OdGePoint3d(1, 0, 0));
  expectNear(arc.normal(), -kZ);
  EXPECT_NEAR(arc.radius(), 1.0, 1e-12);
  EXPECT_NEAR(arc.startAng(), 0.0, 1e-12);
  EXPECT_NEAR(arc.endAng(), kPi, 1e-12);
  expectNear(arc.startPoint(), OdGePoint3d(0, 0, 0));
  expectNear(arc.endPoint(), OdGePoint3d(2, 0, 0));
  expectNear(arc.evalPoint(kPi / 2.0), OdGePoint3d(1, 1, 0));

  OdGeCircArc3d line;
  line.set(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2), status);
  EXPECT_EQ(status, kGeStatusCollinear);
  expectNear(line.normal(), OdGeVector3d(0, 0, 0)); // the short cross product
  // A collinear set is not without effect: the normal has been overwritten, while the reference
  // vector and radius still hold their default values. Callers must look at the status before they
  // use the arc.
  expectNear(line.refVec(), kX);
  EXPECT_EQ(line.radius(), 1.0);

  // This constructor has no status argument, so collinear points can only be reported by throwing.
  EXPECT_THROW(OdGeCircArc3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)),
               OdError);
}

TEST(GeCircArc3d, ZeroNormalReportsInvalidInput) {
  // The recorder has to exist before the failing call: errors are then collected in codes() and
  // the call returns, which lets the radius be checked afterwards.
  const GeErrorRecorder recorder;
  OdGeCircArc3d arc;
  arc.set(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 0), 2.0);
  // The perpendicular vector of the zero normal may report again.
  ASSERT_FALSE(GeErrorRecorder::codes().empty());
  for (OdResult code : GeErrorRecorder::codes())
    EXPECT_EQ(code, eInvalidInput);
  // The radius is stored even though the normal was rejected.
  EXPECT_EQ(arc.radius(), 2.0);
}

TEST(GeCircArc3d, EvalPointWithDerivatives) {
  const OdGeCircArc3d arc(OdGePoint3d(1, 2, 3), kZ, kX, 2.0, 0.0, kPi);
  OdGeVector3dArray derivatives;
  // At pi / 2 the point is the centre plus 2 along y. Entry 0 holds the first derivative, and each
  // further one is turned by a quarter, so the fifth equals the first.
  const OdGePoint3d point = arc.evalPoint(kPi / 2.0, 5, derivatives);
  expectNear(point, OdGePoint3d(1, 4, 3));
  ASSERT_EQ(derivatives.length(), 5u);
  expectNear(derivatives[0], OdGeVector3d(-2, 0, 0));
  expectNear(derivatives[1], OdGeVector3d(0, -2, 0));
  expectNear(derivatives[2], OdGeVector3d(2, 0, 0));
  expectNear(derivatives[3], OdGeVector3d(0, 2, 0));
  expectNear(derivatives[4], OdGeVector3d(-2, 0, 0));
  // A negative count gives no derivatives instead of a negative array size.
  arc.evalPoint(0.0, -3, derivatives);
  // The array still held five entries from the call before, so it must be emptied and not merely
  // left alone.
  EXPECT_EQ(derivatives.length(), 0u);
}

TEST(GeCircArc3d, ParamOfAndIsOn) {
  // The range 6 to 7 runs across the full turn at about 6.283, so a point at angle 0.5 has to be
  // reported one turn later, at about 6.783.
  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 6.0, 7.0);
  const OdGePoint3d atHalf(std::cos(0.5), std::sin(0.5), 0.0);
  EXPECT_NEAR(arc.paramOf(atHalf), 0.5 + kTwoPi, 1e-12);
  // The centre has no angle; the answer is a plain 0.0, even though that lies outside the range 6
  // to 7.
  EXPECT_EQ(arc.paramOf(OdGePoint3d(0, 0, 0)), 0.0);
  double param = -1.0;
  EXPECT_TRUE(arc.isOn(atHalf, param));
  EXPECT_NEAR(param, 0.5 + kTwoPi, 1e-12);
  param = -1.0;
  // This point is on the full circle, but its angles pi and 3 pi (about 9.42) both miss the range.
  EXPECT_FALSE(arc.isOn(OdGePoint3d(-1, 0, 0), param));
  EXPECT_EQ(param, -1.0); // written only when on
  EXPECT_FALSE(arc.isOn(OdGePoint3d(std::cos(0.5), std::sin(0.5), 1e-6)));
}

TEST(GeCircArc3d, ParamOfFarAnglesCountsTurns) {
  // The start lies about 159155 turns out. Neighbouring doubles near 1e6 are about 1e-10 apart,
  // hence the looser tolerance of 1e-8.
  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 1e6, 1e6 + 1.0);
  EXPECT_NEAR(arc.paramOf(arc.evalPoint(1e6 + 0.5)), 1e6 + 0.5, 1e-8);
  // Too far out for a turn to count, or not finite at all: an answer all the same.
  const double infinity = std::numeric_limits<double>::infinity();
  // Adding 1.0 or a single turn to 1e300 does not change it, so a search that steps turn by turn
  // would never end. No value is expected below; the call only has to return.
  for (const double start : {1e300, -1e300, infinity, -infinity}) {
    SCOPED_TRACE(start);
    const OdGeCircArc3d far(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, start, start + 1.0);
    far.paramOf(OdGePoint3d(0, 1, 0));
  }
}

TEST(GeCircArc3d, LengthAndParamAtLength) {
  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), kZ, 2.0);
  // Length is radius times parameter difference and keeps its sign: from 1 to 0 on radius 2 gives
  // -2. Going the other way, a length of 2 moves the parameter by 2 / 2 = 1 from the datum 1, to 2
  // or to 0.
  EXPECT_DOUBLE_EQ(arc.length(0.0, kPi), 2.0 * kPi);
  EXPECT_DOUBLE_EQ(arc.length(1.0, 0.0), -2.0);
  EXPECT_DOUBLE_EQ(arc.paramAtLength(1.0, 2.0, true), 2.0);
  EXPECT_DOUBLE_EQ(arc.paramAtLength(1.0, 2.0, false), 0.0);
}

TEST(GeCircArc3d, TransformByScalesAndMirrors) {
  OdGeCircArc3d circle;
  // An uneven scale still yields a circle, not an ellipse. Here x is both the reference direction
  // and the largest factor, so the test does not tell which of the two sets the radius.
  circle.transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2.0, 1.0, 1.0)));
  EXPECT_DOUBLE_EQ(circle.radius(), 2.0);
  EXPECT_DOUBLE_EQ(circle.endAng() - circle.startAng(), kTwoPi);

  OdGeCircArc3d quarter(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 0.0, kPi / 2.0);
  // Mirroring negates y, which reverses the turning sense. The normal flips to -z to make up for
  // it, so the sweep stays positive and the start point stays the start.
  quarter.transformBy(OdGeMatrix3d::mirroring(OdGePlane::kZXPlane));
  expectNear(quarter.normal(), -kZ);
  expectNear(quarter.startPoint(), OdGePoint3d(1, 0, 0));
  expectNear(quarter.endPoint(), OdGePoint3d(0, -1, 0));
  EXPECT_NEAR(quarter.endAng() - quarter.startAng(), kPi / 2.0, 1e-12);

  // A start angle other than zero shows that the offset from the reference vector survives the
  // rotation, not just the plane.
  OdGeCircArc3d moved(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 0.5, 2.0);
  moved.transformBy(OdGeMatrix3d::rotation(kPi / 2.0, kX));
  expectNear(moved.normal(), OdGeVector3d(0, -1, 0));
  expectNear(moved.startPoint(), OdGePoint3d(std::cos(0.5), 0, std::sin(0.5)));
}

TEST(GeCircArc3d, ReverseParamKeepsPoints) {
  OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 0.0, kPi / 2.0);
  // Flipping both normal and reference vector turns an angle a into pi - a. The old range 0 to pi
  // / 2 therefore becomes pi / 2 to pi, with the same points met in opposite order.
  arc.reverseParam();
  expectNear(arc.normal(), -kZ);
  expectNear(arc.refVec(), -kX);
  EXPECT_NEAR(arc.startAng(), kPi / 2.0, 1e-15);
  EXPECT_NEAR(arc.endAng() - arc.startAng(), kPi / 2.0, 1e-15);
  expectNear(arc.startPoint(), OdGePoint3d(0, 1, 0));
  expectNear(arc.endPoint(), OdGePoint3d(1, 0, 0));
}

TEST(GeCircArc3d, EqualityTolerances) {
  const OdGeCircArc3d a(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 0.0, 1.0);
  // The default tolerance lies between these two rows: an end angle off by 1e-11 still counts as
  // equal, one off by 1e-9 does not.
  EXPECT_TRUE(a.isEqualTo(OdGeCircArc3d(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 0.0, 1.0 + 1e-11)));
  EXPECT_FALSE(a.isEqualTo(OdGeCircArc3d(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 0.0, 1.0 + 1e-9)));
  EXPECT_FALSE(a.isEqualTo(OdGeCircArc3d(OdGePoint3d(0, 0, 0), kZ, kX, 2.0, 0.0, 1.0)));
  EXPECT_FALSE(a.isEqualTo(OdGePlane()));
}

TEST(GeCircArc3d, ExtentsAndSampling) {
  const OdGeCircArc3d quarter(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 0.0, kPi / 2.0);
  // The box follows the angle range; for the full circle it would begin at -1 in x and y.
  const OdGeBoundBlock3d box = quarter.orthoBoundBlock();
  expectNear(box.minPoint(), OdGePoint3d(0, 0, 0));
  expectNear(box.maxPoint(), OdGePoint3d(1, 1, 0));

  const OdGeCircArc3d circle;
  OdGePoint3dArray points;
  OdGeDoubleArray params;
  // With 0.0 as the third argument the sampling still stays finite: 32 steps of 11.25 degrees give
  // 33 points with both ends included, so index 8 lies at 90 degrees.
  circle.appendSamplePoints(0.0, kTwoPi, 0.0, points, &params);
  EXPECT_EQ(points.length(), 33u);
  EXPECT_NEAR(params[32], kTwoPi, 1e-12);
  expectNear(points[8], OdGePoint3d(0, 1, 0), 1e-12);
}

TEST(GeCircArc3d, NotImplementedOperations) {
  const OdGeCircArc3d arc;
  // The expected text pairs the base class method with the arc's own type, so these checks must
  // change once the arc answers such a call itself.
  expectGeNotImplemented([&] { arc.boundBlock(); }, u"OdGeCurve3dImpl::boundBlock", u"kCircArc3d");
  OdGeInterval interval;
  OdGePoint3d start;
  OdGePoint3d end;
  expectGeNotImplemented([&] { arc.getInterval(interval, start, end); },
                         u"OdGeCurve3dImpl::getInterval", u"kCircArc3d");
  double period = 0.0;
  expectGeNotImplemented([&] { arc.isPeriodic(period); }, u"OdGeCurve3dImpl::isPeriodic",
                         u"kCircArc3d");
}

TEST(GeCircArc3d, TangentStatuses) {
  const OdGeCircArc3d circle;
  struct Row {
    OdGePoint3d point;
    bool result;
    OdGeStatus status;
  };
  // The three points lie in the circle's plane at distances 1, 0.5 and 2 from the centre of a unit
  // circle. Only the first gives a line, so the line is examined only in that case.
  const Row rows[] = {{OdGePoint3d(1, 0, 0), true, kGeStatusPointOn},
                      {OdGePoint3d(0.5, 0, 0), false, kGeStatusPointInside},
                      {OdGePoint3d(2, 0, 0), false, kGeStatusPointOutside}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.point.x);
    OdGeLine3d line;
    OdGeStatus status = kGeStatusOk;
    EXPECT_EQ(circle.tangent(row.point, line, OdGeContext::tol, status), row.result);
    EXPECT_EQ(status, row.status);
    if (row.result) {
      expectNear(line.pointOnLine(), row.point);
      expectNear(line.direction(), OdGeVector3d(0, 1, 0));
    }
  }
}

TEST(GeCircArc3d, IsInsideIgnoresRange) {
  const OdGeCircArc3d quarter(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 0.0, kPi / 2.0);
  // The point is outside the quarter's sector yet inside the full disc. The next one fails because
  // it is 1 off the plane, and the last two bracket the tolerance at the rim.
  EXPECT_TRUE(quarter.isInside(OdGePoint3d(-0.5, 0, 0)));
  EXPECT_FALSE(quarter.isInside(OdGePoint3d(0.5, 0, 1)));
  EXPECT_TRUE(quarter.isInside(OdGePoint3d(1 + 5e-11, 0, 0)));
  EXPECT_FALSE(quarter.isInside(OdGePoint3d(1 + 1e-9, 0, 0)));
}

TEST(GeCircArc3d, CopiesThroughTheCurveInterface) {
  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), kZ, kX, 1.0, 0.0, kPi / 2.0);
  const std::unique_ptr<OdGeEntity3d> copied(arc.copy());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->type(), kCircArc3d);
  // Different implementation objects show that the copy does not share its state with the source.
  EXPECT_NE(OdGeEntityPriv::impl(*copied), OdGeEntityPriv::impl(arc));
  EXPECT_TRUE(copied->isEqualTo(arc));

  // The general curve starts out holding a segment, so the assignment must replace its kind as
  // well as its values; evaluation then follows the arc.
  OdGeCurve3d curve = OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  curve = arc;
  EXPECT_EQ(curve.type(), kCircArc3d);
  expectNear(curve.evalPoint(kPi / 2.0), OdGePoint3d(0, 1, 0));

  // A segment into the arc, as polylines build them; copying the chain copies the arc again.
  const OdGeLineSeg3d segment(OdGePoint3d(2, 0, 0), OdGePoint3d(1, 0, 0));
  const OdGeCurve3d* members[] = {&segment, &arc};
  OdGeCompositeCurve3d composite;
  // The segment ends at (1, 0, 0), where the arc begins. The chain's parameter runs through the
  // segment for 1 and then the arc for pi / 2, so 1 + pi / 4 is the middle of the arc.
  composite.setCurveList(members, 2);
  const OdGeCompositeCurve3d chainCopy(composite);
  const OdGeCompositeCurve3d* chains[] = {&composite, &chainCopy};
  for (const OdGeCompositeCurve3d* chain : chains) {
    OdGeInterval range;
    chain->getInterval(range);
    EXPECT_NEAR(range.upperBound(), 1.0 + kPi / 2.0, 1e-12);
    expectNear(chain->evalPoint(1.0 + kPi / 4.0),
               OdGePoint3d(std::cos(kPi / 4.0), std::sin(kPi / 4.0), 0), 1e-12);
  }
  OdGeCurve3dSharedPtrArray original;
  OdGeCurve3dSharedPtrArray copiedMembers;
  composite.getCurveList(original);
  chainCopy.getCurveList(copiedMembers);
  ASSERT_EQ(copiedMembers.length(), 2u);
  // Equal geometry in distinct objects: the copied chain has its own arc.
  EXPECT_NE(copiedMembers[1].get(), original[1].get());
  EXPECT_TRUE(copiedMembers[1]->isEqualTo(arc));
}

TEST(GeCircArc3d, AssignmentAndCopyConstruction) {
  const OdGeCircArc3d source(OdGePoint3d(1, 2, 3), kZ, 4.0);
  OdGeCircArc3d target;
  target = source;
  EXPECT_TRUE(target.isEqualTo(source));
  const OdGeCircArc3d copy(source);
  EXPECT_TRUE(copy.isEqualTo(source));
}

} // namespace
