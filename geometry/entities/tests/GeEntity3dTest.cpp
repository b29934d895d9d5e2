/*
 * Checks the behaviour shared by spatial entities through concrete ones: planes, lines, positions,
 * points on curves and bare surfaces. It covers the kind tree, the reversed normal flag, movements
 * expressed as transforms, tolerant comparison and copying. Operations that a class does not
 * implement are expected to report an error naming the answering class, the method and the entity
 * kind. That error is thrown by default; while a GeErrorRecorder is alive it is collected instead,
 * and the call returns a neutral value.
 */
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/entities/OdGePointOnCurve3d.h"
#include "geometry/entities/OdGePointOnSurface.h"
#include "geometry/entities/OdGePosition3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/internal/OdGeSurfaceImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A public handle on a bare surface or planar entity, which have no public class of their own.
class TestSurface : public OdGeSurface {
public:
  // Makes it possible to wrap any implementation object, here the surface and planar entity bases,
  // in a public surface handle.
  explicit TestSurface(OdGeEntity3dImpl* impl) : OdGeSurface(impl) {}
};

TEST(GeEntity3d, KindsFollowTheClassTree) {
  const OdGePlane plane;
  const TestSurface planar(new OdGePlanarEntImpl());
  const TestSurface surface(new OdGeSurfaceImpl());
  const OdGeLine3d line;
  const OdGeLineSeg3d segment;
  const OdGePosition3d position;
  const OdGePointOnCurve3d pointOnCurve;
  const OdGePolyline3d polyline;
  struct Row {
    const char* name;
    // Held by reference, so the entities are named locals declared before the rows and outlive
    // them.
    const OdGeEntity3d& entity;
    OdGeEntityKind type;
    std::vector<OdGeEntityKind> kinds;
    // Holds near misses such as siblings, derived kinds or other branches: a segment is a linear
    // entity but not a line, and a bare planar entity is not a plane.
    std::vector<OdGeEntityKind> notKinds;
  };
  const Row rows[] = {
      {"plane", plane, kPlane, {kPlane, kPlanarEnt, kSurface, kEntity3d}, {kCurve3d, kSphere}},
      {"planar entity", planar, kPlanarEnt, {kPlanarEnt, kSurface, kEntity3d}, {kPlane}},
      {"surface", surface, kSurface, {kSurface, kEntity3d}, {kCurve3d, kPlanarEnt}},
      {"line", line, kLine3d, {kLine3d, kLinearEnt3d, kCurve3d, kEntity3d}, {kSurface}},
      {"segment", segment, kLineSeg3d, {kLineSeg3d, kLinearEnt3d, kCurve3d}, {kLine3d}},
      {"position", position, kPosition3d, {kPosition3d, kPointEnt3d, kEntity3d}, {kCurve3d}},
      {"point on curve",
       pointOnCurve,
       kPointOnCurve3d,
       {kPointOnCurve3d, kPointEnt3d},
       {kPosition3d}},
      {"polyline", polyline, kPolyline3d, {kPolyline3d, kCurve3d, kEntity3d}, {kSplineEnt3d}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.entity.type(), row.type);
    for (OdGeEntityKind kind : row.kinds)
      EXPECT_TRUE(row.entity.isKindOf(kind)) << kind;
    for (OdGeEntityKind kind : row.notKinds)
      EXPECT_FALSE(row.entity.isKindOf(kind)) << kind;
  }
}

TEST(GeEntity3d, ReversedNormalIsToggledAndCopied) {
  TestSurface surface(new OdGeSurfaceImpl());
  EXPECT_FALSE(surface.isNormalReversed());
  surface.reverseNormal();
  EXPECT_TRUE(surface.isNormalReversed());
  // The call flips a flag rather than setting it, so a second call restores the original
  // direction.
  surface.reverseNormal();
  EXPECT_FALSE(surface.isNormalReversed());

  OdGePlane plane(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1));
  plane.reverseNormal();
  // The flag has to survive both ways of copying, the copy constructor here and the heap copy made
  // through the base interface below.
  const OdGePlane copied(plane);
  EXPECT_TRUE(copied.isNormalReversed());
  std::unique_ptr<OdGeEntity3d> heapCopy(plane.copy());
  EXPECT_TRUE(static_cast<OdGeSurface&>(*heapCopy).isNormalReversed());
}

// The surface redeclares isEqualTo and transformBy only to forward them: they report under the
// entity's names, for the surface's own kind.
TEST(GeEntity3d, BareSurfaceReportsEachMissingOperation) {
  TestSurface surface(new OdGeSurfaceImpl());
  OdGeVector3dArray derivatives;
  OdGeVector3d normal;
  OdGeInterval uRange;
  OdGeInterval vRange;
  OdGePoint2d param;
  OdGePoint3d projected;
  // Declared outside the row that uses it, so its state can still be examined once all the
  // operations have reported.
  OdGePointOnSurface pointOnSurface;
  struct Row {
    const char16_t* method;
    // The operations capture the surface and the output variables by reference and run later in
    // the loop, so those locals must stay alive until then.
    std::function<void()> operation;
  };
  const Row rows[] = {
      {u"OdGeEntity3dImpl::isEqualTo", [&] { surface.isEqualTo(surface); }},
      {u"OdGeEntity3dImpl::transformBy", [&] { surface.translateBy(OdGeVector3d(1, 0, 0)); }},
      {u"OdGeEntity3dImpl::transformBy", [&] { surface.mirror(OdGePlane::kXYPlane); }},
      {u"OdGeEntity3dImpl::isOn", [&] { surface.isOn(OdGePoint3d::kOrigin); }},
      {u"OdGeSurfaceImpl::copy", [&] { surface.copy(); }},
      {u"OdGeSurfaceImpl::paramOf", [&] { surface.paramOf(OdGePoint3d::kOrigin); }},
      {u"OdGeSurfaceImpl::isOn", [&] { surface.isOn(OdGePoint3d::kOrigin, param); }},
      {u"OdGeSurfaceImpl::closestPointTo", [&] { surface.closestPointTo(OdGePoint3d::kOrigin); }},
      {u"OdGeSurfaceImpl::distanceTo", [&] { surface.distanceTo(OdGePoint3d::kOrigin); }},
      {u"OdGeSurfaceImpl::getClosestPointTo",
       [&] { surface.getClosestPointTo(OdGePoint3d::kOrigin, pointOnSurface); }},
      {u"OdGeSurfaceImpl::getEnvelope", [&] { surface.getEnvelope(uRange, vRange); }},
      {u"OdGeSurfaceImpl::isClosedInU", [&] { surface.isClosedInU(); }},
      {u"OdGeSurfaceImpl::isClosedInV", [&] { surface.isClosedInV(); }},
      {u"OdGeSurfaceImpl::evalPoint", [&] { surface.evalPoint(param); }},
      {u"OdGeSurfaceImpl::evalPoint", [&] { surface.evalPoint(param, 1, derivatives); }},
      {u"OdGeSurfaceImpl::evalPoint", [&] { surface.evalPoint(param, 1, derivatives, normal); }},
      {u"OdGeSurfaceImpl::project", [&] { surface.project(OdGePoint3d::kOrigin, projected); }},
  };
  for (const Row& row : rows) {
    // The row index identifies a failure, because several rows expect the same method name: a
    // translation and a mirroring both end in transformBy, and three overloads share evalPoint.
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    expectGeNotImplemented(row.operation, row.method, u"kSurface");
  }
  // The point on the surface was bound to the surface before the report.
  EXPECT_EQ(pointOnSurface.surface(), &surface);
}

TEST(GeEntity3d, ReturningHookGivesNeutralResults) {
  // Created before the calls, which would otherwise leave the test with an exception at the first
  // unimplemented operation.
  GeErrorRecorder recorder;
  TestSurface surface(new OdGeSurfaceImpl());
  // Starts away from the origin, so an output left untouched can be told from one that was reset
  // to a neutral value.
  OdGePoint3d projected(7, 7, 7);
  EXPECT_EQ(surface.paramOf(OdGePoint3d(1, 2, 3)), OdGePoint2d::kOrigin);
  EXPECT_EQ(surface.evalPoint(OdGePoint2d(1, 1)), OdGePoint3d::kOrigin);
  EXPECT_FALSE(surface.project(OdGePoint3d(1, 2, 3), projected));
  EXPECT_EQ(projected, OdGePoint3d(7, 7, 7));
  EXPECT_EQ(surface.distanceTo(OdGePoint3d(1, 2, 3)), 0.0);
  EXPECT_EQ(surface.copy(), nullptr);
  // One report each for paramOf, evalPoint, project, distanceTo and copy makes five codes. Calls
  // that do not report, such as the constructor, add nothing.
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>(5, eNotImplementedYet));
}

TEST(GeEntity3d, MovementsGoThroughTransformBy) {
  // The plane is placed so that the movements really change it. The translation has a part along
  // the normal, since (0, 1, 1) times (4, -2, 1) is -1, and the scaling centre (0, 5, 1) lies off
  // the plane, since (5 - 2) + (1 - 3) = 1.
  const OdGePlane original(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 1));
  struct Row {
    const char* name;
    // Takes the entity base, so the movements are called through the common interface and not
    // through the plane.
    std::function<void(OdGeEntity3d&)> move;
    // The matrix that should have the same effect as the movement; rotation and scaling are built
    // with the same axis, angle, factor and centre.
    OdGeMatrix3d matrix;
  };
  const OdGeVector3d axis(1, 1, 0);
  const OdGePoint3d centre(0, 5, 1);
  const Row rows[] = {
      {"translate", [](OdGeEntity3d& e) { e.translateBy(OdGeVector3d(4, -2, 1)); },
       OdGeMatrix3d::translation(OdGeVector3d(4, -2, 1))},
      {"rotate", [&](OdGeEntity3d& e) { e.rotateBy(0.7, axis, centre); },
       OdGeMatrix3d::rotation(0.7, axis, centre)},
      {"scale", [&](OdGeEntity3d& e) { e.scaleBy(2.5, centre); },
       OdGeMatrix3d::scaling(2.5, centre)},
      {"mirror", [](OdGeEntity3d& e) { e.mirror(OdGePlane::kZXPlane); },
       OdGeMatrix3d::mirroring(OdGePlane::kZXPlane)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from fresh copies, so the movements do not add up from row to row.
    OdGePlane moved(original);
    row.move(moved);
    OdGePlane transformed(original);
    transformed.transformBy(row.matrix);
    EXPECT_TRUE(moved.isEqualTo(transformed));
  }
}

TEST(GeEntity3d, CompareWithTolerance) {
  struct Row {
    double a;
    double b;
    double tol;
    int expected;
  };
  const Row rows[] = {
      {1.0, 0.5, 0.1, 1},   {0.5, 1.0, 0.1, -1}, {1.0, 1.05, 0.1, 0},
      {1.0, 1.25, 0.25, 0}, {1.0, 1.0, 0.0, 0},  {-2.0, 2.0, 0.0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.a << " vs " << row.b);
    // The result is the sign of a - b, or 0 within the tolerance. The bound is inclusive: 1.0 and
    // 1.25 differ by exactly 0.25, representable in binary, and count as equal with a tolerance of
    // 0.25. With a tolerance of 0 identical values still give 0.
    EXPECT_EQ(odgeCompare(row.a, row.b, row.tol), row.expected);
  }
}

TEST(GeEntity3d, PositionHoldsItsPoint) {
  OdGePosition3d position;
  EXPECT_EQ(position.point3d(), OdGePoint3d::kOrigin);
  position.set(1, 2, 3);
  EXPECT_EQ(position.point3d(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(static_cast<OdGePoint3d>(position), OdGePoint3d(1, 2, 3));
  // The default tolerance lies between the two offsets: 1e-11 is accepted and 1e-9 is not.
  EXPECT_TRUE(position.isEqualTo(OdGePosition3d(1, 2, 3 + 1e-11)));
  EXPECT_FALSE(position.isEqualTo(OdGePosition3d(1, 2, 3 + 1e-9)));
  // The copy is a separate heap object that the caller has to delete, hence the unique_ptr.
  std::unique_ptr<OdGeEntity3d> copied(position.copy());
  EXPECT_TRUE(copied->isEqualTo(position));
  // Point entities cannot be transformed.
  expectGeNotImplemented([&] { position.translateBy(OdGeVector3d(1, 0, 0)); },
                         u"OdGeEntity3dImpl::transformBy", u"kPosition3d");
}

TEST(GeEntity3d, PointOnCurveEvaluatesItsCurve) {
  OdGePointOnCurve3d point;
  // A new point is bound to no curve. Its parameter can still be read, but evaluating it is an
  // error.
  EXPECT_EQ(point.curve(), nullptr);
  EXPECT_EQ(point.parameter(), 0.0);
  try {
    point.point();
    ADD_FAILURE() << "a point without a curve must report";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
  {
    // The inner scope confines the recorder to this check, where the failed evaluation yields the
    // origin.
    GeErrorRecorder recorder;
    EXPECT_EQ(point.point(), OdGePoint3d::kOrigin);
    EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eNotInitializedYet});
  }
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  // setCurve returns the point itself, so the calls can be chained. The segment is parametrised
  // from 0 to 1 over its length of 2, so 0.25 evaluates to x = 0.5.
  point.setCurve(segment).setParameter(0.25);
  expectNear(point.point(), OdGePoint3d(0.5, 0, 0));
  expectNear(point.point3d(), OdGePoint3d(0.5, 0, 0));
  // Evaluating at a given parameter also stores it, replacing 0.25 by 0.5, so later evaluations
  // without an argument use the new value.
  expectNear(point.point(0.5), OdGePoint3d(1, 0, 0));
  EXPECT_EQ(point.parameter(), 0.5);
  // The point refers to the caller's segment itself and not to a copy, so the curve must live at
  // least as long as the point is used.
  EXPECT_EQ(point.curve(), &segment);
}

TEST(GeEntity3d, PointsOnCurvesCompareParameterAndCurve) {
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  // A separate object with the same end points: comparison must look at the geometry of the curves
  // and not at their addresses.
  const OdGeLineSeg3d equalSegment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  const OdGeLineSeg3d otherSegment(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0));
  const OdGePointOnCurve3d point(segment, 0.1);
  struct Row {
    const char* name;
    OdGePointOnCurve3d other;
    bool equal;
  };
  const Row rows[] = {
      {"parameter 5e-11 apart", OdGePointOnCurve3d(equalSegment, 0.1 + 5e-11), true},
      {"parameter 1e-9 apart", OdGePointOnCurve3d(equalSegment, 0.1 + 1e-9), false},
      {"another curve", OdGePointOnCurve3d(otherSegment, 0.1), false},
      {"no curve", OdGePointOnCurve3d(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An offset of 5e-11 in the parameter is tolerated and 1e-9 is not. The equal parameter 0.1
    // does not help when the segments differ in length, and a point without a curve compares
    // unequal instead of raising an error.
    EXPECT_EQ(point.isEqualTo(row.other), row.equal);
  }
}

TEST(GeEntity3d, PointOnCurveLeavesOutDerivatives) {
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  // Starts at 0.5 so that the 0.25 handed to curvature can be recognised afterwards as the stored
  // parameter.
  OdGePointOnCurve3d point(segment, 0.5);
  double curvature = 0.0;
  expectGeNotImplemented([&] { point.deriv(1); }, u"OdGePointOnCurve3dImpl::deriv",
                         u"kPointOnCurve3d");
  expectGeNotImplemented([&] { point.isSingular(); }, u"OdGePointOnCurve3dImpl::isSingular",
                         u"kPointOnCurve3d");
  expectGeNotImplemented([&] { point.curvature(0.25, curvature); },
                         u"OdGePointOnCurve3dImpl::curvature", u"kPointOnCurve3d");
  // The storing forms keep what they were given before reporting.
  EXPECT_EQ(point.parameter(), 0.25);
}

} // namespace
