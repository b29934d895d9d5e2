/*
 * Tests the composite curve, which strings member curves together and uses arc length as its
 * global parameter. Most cases build members from line segments, whose own parameter runs from 0
 * to 1, so each test can compare a global parameter with a member index and a local one. Two
 * fixtures recur: an open path of lengths 3 and 4, and a closed unit square of perimeter 4. The
 * tests cover the mapping at joints and ends, wrapping, reversal, sampling, nearest points,
 * ownership of members, equality and transforms.
 */
#include "geometry/curves/OdGeCompositeCurve3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Segments = std::vector<std::pair<OdGePoint3d, OdGePoint3d>>;

// Each pair becomes a new segment owned by its shared pointer. Neighbouring pairs are not checked
// for meeting, so a test may leave a gap on purpose.
OdGeCurve3dSharedPtrArray chain(const Segments& segments) {
  OdGeCurve3dSharedPtrArray curves;
  for (const auto& [start, end] : segments)
    curves.append(OdSharedPtr<OdGeCurve3d>(new OdGeLineSeg3d(start, end)));
  return curves;
}

// Lengths 3 and 4: from the origin along x, then up along y.
OdGeCompositeCurve3d threeFour() {
  return OdGeCompositeCurve3d(chain({{{0, 0, 0}, {3, 0, 0}}, {{3, 0, 0}, {3, 4, 0}}}));
}

// The unit square, closed.
OdGeCompositeCurve3d unitSquare() {
  return OdGeCompositeCurve3d(chain({{{0, 0, 0}, {1, 0, 0}},
                                     {{1, 0, 0}, {1, 1, 0}},
                                     {{1, 1, 0}, {0, 1, 0}},
                                     {{0, 1, 0}, {0, 0, 0}}}));
}

template <class Operation>
void expectOdError(OdResult code, Operation operation) {
  try {
    operation();
    ADD_FAILURE() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), code);
  }
}

TEST(CompositeCurve, ParameterIsArcLength) {
  const OdGeCompositeCurve3d curve = threeFour();
  EXPECT_EQ(curve.type(), kCompositeCrv3d);
  EXPECT_TRUE(curve.isKindOf(kCurve3d));
  OdGeInterval interval;
  curve.getInterval(interval);
  EXPECT_TRUE(interval.isBounded());
  EXPECT_DOUBLE_EQ(interval.lowerBound(), 0.0);
  EXPECT_DOUBLE_EQ(interval.upperBound(), 7.0);

  // 3 <= 3 selects the first member: its end.
  int segNum = -1;
  const double local = curve.globalToLocalParam(3.0, segNum);
  EXPECT_EQ(segNum, 0);
  EXPECT_NEAR(local, 1.0, 1e-12);
  expectNear(curve.evalPoint(3.0), OdGePoint3d(3, 0, 0));
  // 0.5 past the joint falls on the second member, at local parameter 0.5 / 4 = 0.125.
  expectNear(curve.evalPoint(3.5), OdGePoint3d(3, 0.5, 0));
  // As the parameter is arc length, a length is a difference of parameters (6 - 1) and
  // paramAtLength a sum or difference (6 - 2, 1 + 2).
  EXPECT_DOUBLE_EQ(curve.length(1.0, 6.0), 5.0);
  EXPECT_DOUBLE_EQ(curve.paramAtLength(6.0, 2.0, false), 4.0);
  EXPECT_DOUBLE_EQ(curve.paramAtLength(1.0, 2.0, true), 3.0);
  // The first member's length 3 plus half of the second's 4.
  EXPECT_NEAR(curve.localToGlobalParam(0.5, 1), 5.0, 1e-12);
  // The member's derivatives, with respect to its own parameter.
  OdGeVector3dArray derivatives;
  // Global 5 is local 0.5 on the second member. Its derivative is (0, 4, 0), the whole segment per
  // local unit, and not the unit vector that an arc length parameter would give.
  curve.evalPoint(5.0, 1, derivatives);
  ASSERT_EQ(derivatives.length(), 1u);
  expectNear(derivatives[0], OdGeVector3d(0, 4, 0));

  OdGePoint3d point;
  ASSERT_TRUE(curve.hasStartPoint(point));
  expectNear(point, OdGePoint3d(0, 0, 0));
  ASSERT_TRUE(curve.hasEndPoint(point));
  expectNear(point, OdGePoint3d(3, 4, 0));
}

TEST(CompositeCurve, EndToleranceIsOneTenthNano) {
  const OdGeCompositeCurve3d curve = threeFour();
  int segNum = -1;
  // 5e-11 past the total length of 7 still selects the last member and gives its end; 1e-9 past it
  // is an error.
  curve.globalToLocalParam(7.0 + 5e-11, segNum);
  EXPECT_EQ(segNum, 1);
  expectNear(curve.evalPoint(7.0 + 5e-11), OdGePoint3d(3, 4, 0), 1e-9);
  expectOdError(eInvalidInput, [&] { curve.evalPoint(7.0 + 1e-9); });
}

TEST(CompositeCurve, ReturningHookStillStopsWithInvalidInput) {
  // A hook that returns would leave no member to evaluate: the mapping stops with 5 itself.
  GeErrorRecorder recorder;
  const OdGeCompositeCurve3d curve = threeFour();
  int segNum = -1;
  expectOdError(eInvalidInput, [&] { curve.globalToLocalParam(8.0, segNum); });
  // The output index must be left untouched when the mapping fails.
  EXPECT_EQ(segNum, -1);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});

  // An empty composite has no member even for parameter 0, so it stops with the same code.
  const OdGeCompositeCurve3d empty;
  expectOdError(eInvalidInput, [&] { empty.evalPoint(0.0); });
}

TEST(CompositeCurve, ZeroLengthMembersAreSkipped) {
  {
    SCOPED_TRACE("in the middle");
    const OdGeCompositeCurve3d curve(
        chain({{{0, 0, 0}, {3, 0, 0}}, {{3, 0, 0}, {3, 0, 0}}, {{3, 0, 0}, {3, 4, 0}}}));
    int segNum = -1;
    // The joint still belongs to the first member. Beyond it the answer jumps from index 0 to 2,
    // because the empty member at index 1 covers no parameters.
    curve.globalToLocalParam(3.0, segNum);
    EXPECT_EQ(segNum, 0);
    curve.globalToLocalParam(3.5, segNum);
    EXPECT_EQ(segNum, 2);
    expectNear(curve.evalPoint(3.5), OdGePoint3d(3, 0.5, 0));
  }
  {
    SCOPED_TRACE("first");
    const OdGeCompositeCurve3d curve(chain({{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {3, 0, 0}}}));
    int segNum = -1;
    // The empty first member also ends at 0, so a plain comparison with its end would pick index
    // 0; the mapping must pass over it to 1.
    curve.globalToLocalParam(0.0, segNum);
    EXPECT_EQ(segNum, 1);
  }
}

TEST(CompositeCurve, ClosedCompositeWraps) {
  const OdGeCompositeCurve3d square = unitSquare();
  ASSERT_TRUE(square.isClosed());
  // The period is the perimeter 4: -1 becomes 3, and 5.5 becomes 1.5, halfway up the second side.
  expectNear(square.evalPoint(-1.0), square.evalPoint(3.0));
  expectNear(square.evalPoint(5.5), OdGePoint3d(1, 0.5, 0));
  // -400.25 is 101 periods below 3.75, so the result is compared with a looser tolerance.
  expectNear(square.evalPoint(-400.25), square.evalPoint(3.75), 1e-9);
  // Of the point at the start, paramOf gives a parameter within the interval.
  const double param = square.paramOf(OdGePoint3d(0.5, 0, 0));
  EXPECT_NEAR(param, 0.5, 1e-12);

  // Closed means start and end within 1e-5.
  struct Row {
    const char* name;
    double gap;
    bool wraps;
  };
  const Row rows[] = {{"gap of 5e-6", 5e-6, true}, {"gap of 1e-4", 1e-4, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The last side stops at height gap, which makes the period 4 - gap. For the small gap, -0.5
    // maps to 3.5 - gap, at height 0.5 + gap, well within the 1e-4 allowed. With the larger gap
    // the curve is open and 5 is simply past its end.
    const OdGeCompositeCurve3d nearlyClosed(chain({{{0, 0, 0}, {1, 0, 0}},
                                                   {{1, 0, 0}, {1, 1, 0}},
                                                   {{1, 1, 0}, {0, 1, 0}},
                                                   {{0, 1, 0}, {0, row.gap, 0}}}));
    if (row.wraps)
      expectNear(nearlyClosed.evalPoint(-0.5), OdGePoint3d(0, 0.5, 0), 1e-4);
    else
      expectOdError(eInvalidInput, [&] { nearlyClosed.evalPoint(5.0); });
  }
  expectOdError(eInvalidInput, [] { threeFour().evalPoint(8.0); });
}

TEST(CompositeCurve, WrappingEndsForZeroPeriodAndInfiniteParameters) {
  // Closed with total length 0: nothing to wrap by.
  const OdGeCompositeCurve3d point(chain({{{1, 1, 0}, {1, 1, 0}}}));
  ASSERT_TRUE(point.isClosed());
  // Adding or subtracting a period of 0 would never bring 5 into range, so the call must end with
  // an error. Parameter 0 still finds the point although its only member has no length.
  expectOdError(eInvalidInput, [&] { point.evalPoint(5.0); });
  expectNear(point.evalPoint(0.0), OdGePoint3d(1, 1, 0));

  const OdGeCompositeCurve3d square = unitSquare();
  const double rows[] = {std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};
  for (double param : rows) {
    SCOPED_TRACE(param);
    // NaN compares false here, so it joins positive infinity in the branch that expects an error.
    if (param < 0.0) {
      // Below every member's end: the first member, walked backwards from its start.
      int segNum = -1;
      square.globalToLocalParam(param, segNum);
      EXPECT_EQ(segNum, 0);
    } else {
      expectOdError(eInvalidInput, [&] { square.evalPoint(param); });
    }
  }
}

TEST(CompositeCurve, ReverseParamReversesTheChain) {
  OdGeCompositeCurve3d curve = threeFour();
  curve.reverseParam();
  // Both the order of the members and their directions are turned round: the part of length 4 now
  // comes first, so the joint moves from parameter 3 to 4.
  expectNear(curve.evalPoint(0.0), OdGePoint3d(3, 4, 0));
  expectNear(curve.evalPoint(4.0), OdGePoint3d(3, 0, 0));
  expectNear(curve.evalPoint(7.0), OdGePoint3d(0, 0, 0));
  int segNum = -1;
  curve.globalToLocalParam(3.9, segNum);
  EXPECT_EQ(segNum, 0);
  curve.globalToLocalParam(4.1, segNum);
  EXPECT_EQ(segNum, 1);
}

TEST(CompositeCurve, SamplesRepeatTheJoint) {
  const OdGeCompositeCurve3d curve = threeFour();
  OdGePoint3dArray points;
  OdGeDoubleArray params;
  curve.appendSamplePoints(1.0, 5.0, 0.01, points, &params);
  // The range is split at the joint into 1 to 3 and 3 to 5, and each piece of a straight member
  // gives its two ends. The joint therefore appears twice, with the same point and parameter 3.
  ASSERT_EQ(points.length(), 4u);
  ASSERT_EQ(params.length(), 4u);
  const OdGePoint3d expectedPoints[] = {{1, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 2, 0}};
  const double expectedParams[] = {1.0, 3.0, 3.0, 5.0};
  for (OdUInt32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    expectNear(points[i], expectedPoints[i]);
    EXPECT_NEAR(params[i], expectedParams[i], 1e-12);
  }
  // Within one member, and a reversed range that gives nothing.
  points.clear();
  curve.appendSamplePoints(3.5, 4.5, 0.01, points);
  EXPECT_EQ(points.length(), 2u);
  points.clear();
  curve.appendSamplePoints(5.0, 1.0, 0.01, points);
  EXPECT_TRUE(points.isEmpty());
}

TEST(CompositeCurve, ParamOfPrefersTheEarlierMember) {
  const OdGeCompositeCurve3d curve = threeFour();
  // (2, 1) lies 1 from both members.
  EXPECT_NEAR(curve.paramOf(OdGePoint3d(2, 1, 0)), 2.0, 1e-12);
  // The nearest point is (3, 2, 0) on the second member, 2 beyond the joint: 3 + 2 = 5. The first
  // member's closest point, its end, is farther away.
  EXPECT_NEAR(curve.paramOf(OdGePoint3d(4, 2, 0)), 5.0, 1e-12);
  expectOdError(eInvalidIndex, [] { OdGeCompositeCurve3d().paramOf(OdGePoint3d(0, 0, 0)); });
  // Index 2 is one past the last member.
  expectOdError(eInvalidIndex, [&] { curve.localToGlobalParam(0.0, 2); });
  expectOdError(eInvalidIndex, [&] { curve.localToGlobalParam(0.0, -1); });
}

TEST(CompositeCurve, MembersAreClonedOrShared) {
  OdGeCurve3dSharedPtrArray curves = chain({{{0, 0, 0}, {3, 0, 0}}, {{3, 0, 0}, {3, 4, 0}}});
  const OdGeCompositeCurve3d shared(curves);
  const OdGeCompositeCurve3d cloned(shared);
  EXPECT_TRUE(cloned.isEqualTo(shared));

  // A member changed through the caller's array changes the composite that shares it.
  curves[1]->translateBy(OdGeVector3d(0, 0, 1));
  expectNear(shared.evalPoint(7.0), OdGePoint3d(3, 4, 1));
  expectNear(cloned.evalPoint(7.0), OdGePoint3d(3, 4, 0));
  OdGeCurve3dSharedPtrArray listed;
  shared.getCurveList(listed);
  ASSERT_EQ(listed.length(), 2u);
  EXPECT_EQ(listed[1].get(), curves[1].get());

  // The pointer form clones.
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 2));
  // The segment lives on the stack, so the composite must clone it: a shared pointer taking it
  // over would delete an object that was not allocated with new.
  const OdGeCurve3d* pointers[] = {&segment};
  OdGeCompositeCurve3d fromPointers;
  fromPointers.setCurveList(pointers, 1);
  // Reuses the list that held two curves; the length of 1 shows that the old entries are replaced,
  // not added to.
  fromPointers.getCurveList(listed);
  ASSERT_EQ(listed.length(), 1u);
  EXPECT_NE(listed[0].get(), &segment);
  EXPECT_NEAR(fromPointers.length(), 2.0, 1e-12);
  EXPECT_FALSE(fromPointers.isEqualTo(cloned));
}

TEST(CompositeCurve, EqualityNeedsTheSameMembers) {
  const OdGeCompositeCurve3d two = threeFour();
  const OdGeCompositeCurve3d one(chain({{{0, 0, 0}, {3, 0, 0}}}));
  // The same path with one more member, of length zero, at its end.
  const OdGeCompositeCurve3d padded(
      chain({{{0, 0, 0}, {3, 0, 0}}, {{3, 0, 0}, {3, 4, 0}}, {{3, 4, 0}, {3, 4, 0}}}));
  // Each pair is compared in both orders, because a member-by-member comparison led by the longer
  // list could run past the end of the shorter one.
  const struct {
    const char* name;
    const OdGeCompositeCurve3d& first;
    const OdGeCompositeCurve3d& second;
  } rows[] = {{"two against one", two, one},
              {"one against two", one, two},
              {"two against the padded three", two, padded},
              {"the padded three against two", padded, two}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts as true, so a call that throws also fails the check below and cannot pass on a
    // leftover value.
    bool equal = true;
    EXPECT_NO_THROW(equal = row.first.isEqualTo(row.second));
    EXPECT_FALSE(equal);
  }
}

TEST(CompositeCurve, TransformAndIntervals) {
  OdGeCompositeCurve3d curve = threeFour();
  curve.transformBy(OdGeMatrix3d::scaling(2.0));
  OdGeInterval interval;
  curve.getInterval(interval);
  // Scaling doubles the lengths to 6 and 8, and the total follows to 14. Parameter 7 now lies 1
  // past the joint at 6, hence (6, 1, 0).
  EXPECT_NEAR(interval.upperBound(), 14.0, 1e-12);
  expectNear(curve.evalPoint(7.0), OdGePoint3d(6, 1, 0));

  // A bounded interval replaces the own one without changing the mapping.
  EXPECT_FALSE(curve.setInterval(OdGeInterval()));
  EXPECT_TRUE(curve.setInterval(OdGeInterval(1.0, 2.0)));
  curve.getInterval(interval);
  EXPECT_DOUBLE_EQ(interval.upperBound(), 2.0);
  // 7 lies outside the new interval [1, 2] and still evaluates as before.
  expectNear(curve.evalPoint(7.0), OdGePoint3d(6, 1, 0));
}

TEST(CompositeCurve, UnboundedMemberReportsInvalidInput) {
  OdGeCurve3dSharedPtrArray curves;
  curves.append(
      OdSharedPtr<OdGeCurve3d>(new OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0))));
  // The error comes from the constructor itself: an infinite line has no finite length to add to
  // the arc length parameter.
  expectOdError(eInvalidInput, [&] { OdGeCompositeCurve3d curve(curves); });
}

} // namespace
