/*
 * Checks fitting a plane to points, finding the plane shared by a chain of curves, and classifying
 * whether a surface closes or collapses along its parameter directions. The functions under test
 * return a status or a bool and write results through output arguments, so several tests preload
 * those outputs to show what a failing call leaves alone. Small shapes on known planes make the
 * expected normals and flags easy to derive by hand.
 */
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGePlaneFit.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/values/OdGeInterval.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(GePlaneFit, FitsSquareWithTiedSpreads) {
  // The spreads about the centroid (0.5, 0.5, 5) are 1 in x, 1 in y and 0 in z, so no in-plane
  // direction dominates. The points run counterclockwise seen from +z, yet the expected normal is
  // -z: the sign of a fitted normal must not be read as the winding of the input.
  const OdGePoint3d points[] = {OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5), OdGePoint3d(1, 1, 5),
                                OdGePoint3d(0, 1, 5)};
  OdGePlane plane;
  EXPECT_EQ(odgeFitPlaneToPoints(points, 4, plane), kGeStatusOk);
  expectNear(plane.pointOnPlane(), OdGePoint3d(0.5, 0.5, 5));
  expectNear(plane.normal(), OdGeVector3d(0, 0, -1));
  OdGeVector3d normal;
  EXPECT_EQ(odgeComputePlaneNormal(points, 4, &normal), kGeStatusOk);
  expectNear(normal, OdGeVector3d(0, 0, -1));
  // The other orientation snaps to exactly the z axis.
  const OdGePoint3d other[] = {points[0], points[2], points[3]};
  EXPECT_EQ(odgeComputePlaneNormal(other, 3, &normal), kGeStatusOk);
  // Exact comparison is deliberate: an expectNear here would also accept a normal that is only
  // close to the axis.
  EXPECT_EQ(normal.x, 0.0);
  EXPECT_EQ(normal.y, 0.0);
  EXPECT_EQ(normal.z, 1.0);
}

TEST(GePlaneFit, Statuses) {
  struct Row {
    const char* name;
    std::vector<OdGePoint3d> points;
    OdGeStatus status;
  };
  // Collinear and coincident points get different statuses. The last two rows have four points
  // each: in the first a lift of 1e-6 at one corner is already too much, in the second the points
  // satisfy z = x / 2 exactly.
  const Row rows[] = {
      {"empty", {}, kGeStatusDegenerate},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, kGeStatusDegenerate},
      {"equal", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, kGeStatusSingularPoint},
      {"off the plane", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1e-6}}, kGeStatusNonCoplanar},
      {"plane", {{0, 0, 0}, {2, 0, 1}, {0, 1, 0}, {2, 1, 1}}, kGeStatusOk}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGePlane plane;
    EXPECT_EQ(odgeFitPlaneToPoints(row.points.data(), static_cast<int>(row.points.size()), plane),
              row.status);
  }
  // A recognisable value goes in, so a call that fails but still writes its output would show up.
  OdGeVector3d untouched(7, 7, 7);
  EXPECT_EQ(odgeComputePlaneNormal(nullptr, 0, &untouched), kGeStatusDegenerate);
  expectNear(untouched, OdGeVector3d(7, 7, 7));
}

TEST(GePlaneFit, ChainOrientation) {
  const OdGePoint3d square[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                OdGePoint3d(0, 1, 0)};
  for (bool clockwise : {true, false}) {
    SCOPED_TRACE(clockwise);
    std::vector<OdGeLineSeg3d> segments;
    for (int i = 0; i < 4; ++i) {
      // Clockwise visits the corners 0, 3, 2, 1 and back to 0; for i = 1 that is from = 3, to = 2.
      // Otherwise the order is 0, 1, 2, 3 and back to 0. Either way each segment starts where the
      // previous one ended.
      const int from = clockwise ? (4 - i) % 4 : i;
      const int to = clockwise ? (3 - i + 4) % 4 : (i + 1) % 4;
      segments.emplace_back(square[from], square[to]);
    }
    // The addresses are taken only after the last emplace_back, since a growing vector moves its
    // elements and would leave earlier pointers dangling.
    const OdGeCurve3d* curves[] = {&segments[0], &segments[1], &segments[2], &segments[3]};
    OdGePlane plane;
    EXPECT_EQ(odgeGetPlaneOfCurves(curves, 4, plane), kGeStatusOk);
    // Unlike the fit to bare points, the normal here follows the direction of travel by the
    // right-hand rule.
    expectNear(plane.normal(), OdGeVector3d(0, 0, clockwise ? -1.0 : 1.0), 1e-12);
  }
  OdGePlane plane;
  EXPECT_EQ(odgeCommonPlaneOfCurves(nullptr, 0, plane), kGeStatusDegenerate);
}

TEST(GePlaneFit, ChainStartingWithArc) {
  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 2), OdGeVector3d(0, 0, 1), 1.0);
  const OdGeLineSeg3d inPlane(OdGePoint3d(0, 0, 2), OdGePoint3d(3, 0, 2));
  // This segment starts on the arc's plane z = 2 but ends at z = 3, so a check of start points
  // alone would miss it.
  const OdGeLineSeg3d leaving(OdGePoint3d(0, 0, 2), OdGePoint3d(3, 0, 3));
  OdGePlane plane;
  const OdGeCurve3d* good[] = {&arc, &inPlane};
  EXPECT_EQ(odgeGetPlaneOfCurves(good, 2, plane), kGeStatusOk);
  expectNear(plane.normal(), OdGeVector3d(0, 0, 1));
  const OdGeCurve3d* bad[] = {&arc, &inPlane, &leaving};
  EXPECT_EQ(odgeCommonPlaneOfCurves(bad, 3, plane), kGeStatusNonCoplanar);
}

TEST(GePlaneFit, SurfaceClosure) {
  OdInt32 uFlags = -1;
  OdInt32 vFlags = -1;
  // A whole sphere closes in longitude and collapses at both poles across u.
  const OdGeSphere sphere;
  EXPECT_TRUE(odgeClassifySurfaceClosure(sphere, uFlags, vFlags));
  EXPECT_EQ(uFlags, kGeSurfOpen | kGeSurfDegenerateAtBoth);
  EXPECT_EQ(vFlags, kGeSurfClosed | kGeSurfNoDegenerateEdge);
  // A cap from the equator to the north pole collapses only at its end.
  OdGeSphere cap;
  // The latitude u now starts at the equator, so its start edge is a real arc. The longitude v
  // covers only half a turn below, which makes that direction open.
  cap.setAnglesInU(0.0, kPi / 2.0);
  cap.setAnglesInV(0.0, kPi);
  EXPECT_TRUE(odgeClassifySurfaceClosure(cap, uFlags, vFlags));
  EXPECT_EQ(uFlags, kGeSurfOpen | kGeSurfDegenerateAtEnd);
  EXPECT_EQ(vFlags, kGeSurfOpen | kGeSurfNoDegenerateEdge);
  // A plane is unbounded: false and the flags stay.
  uFlags = vFlags = -1;
  EXPECT_FALSE(odgeClassifySurfaceClosure(OdGePlane(), uFlags, vFlags));
  EXPECT_EQ(uFlags, -1);
  EXPECT_EQ(vFlags, -1);
}

TEST(GePlaneFit, ChainChecksNurbsControlPoints) {
  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 2), OdGeVector3d(0, 0, 1), 1.0);
  // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots. The triple end knots make the
  // curve start and end at the outer control points, both at height 2, so only the middle point
  // can leave the plane.
  const double knots[] = {0, 0, 0, 1, 1, 1};
  const auto nurbsThrough = [&](double middleHeight) {
    OdGePoint3dArray points;
    points.append(OdGePoint3d(1, 0, 2));
    points.append(OdGePoint3d(2, 1, middleHeight));
    points.append(OdGePoint3d(3, 0, 2));
    return OdGeNurbCurve3d(2, OdGeKnotVector(6, knots), points);
  };
  // The arc gives the plane; the NURBS curve is tested by its control points alone.
  const OdGeNurbCurve3d flat = nurbsThrough(2.0);
  const OdGeNurbCurve3d lifted = nurbsThrough(2.5);
  OdGePlane plane;
  const OdGeCurve3d* good[] = {&arc, &flat};
  EXPECT_EQ(odgeGetPlaneOfCurves(good, 2, plane), kGeStatusOk);
  const OdGeCurve3d* bad[] = {&arc, &lifted};
  EXPECT_EQ(odgeGetPlaneOfCurves(bad, 2, plane), kGeStatusNonCoplanar);
}

TEST(GePlaneFit, SurfaceClosureOfVaryingWeights) {
  // A flat bilinear patch, open both ways with no collapsing edge; weight (i, j) at i * 2 + j.
  OdGePoint3dArray points;
  for (const OdGePoint3d& point :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)})
    points.append(point);
  const double knots[] = {0, 0, 1, 1};
  // With j running fastest, {1, 2, 1, 2} changes between neighbours in v only and {1, 1, 3, 3} in
  // u only. The last row differs by 1e-11, which must still count as even.
  const struct {
    const char* name;
    double weights[4];
    OdInt32 uVarying;
    OdInt32 vVarying;
  } rows[] = {{"even", {2, 2, 2, 2}, 0, 0},
              {"along v", {1, 2, 1, 2}, 0, kGeSurfVaryingWeights},
              {"along u", {1, 1, 3, 3}, kGeSurfVaryingWeights, 0},
              {"both", {1, 2, 3, 1}, kGeSurfVaryingWeights, kGeSurfVaryingWeights},
              {"within 1e-10", {1, 1 + 1e-11, 1, 1}, 0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeDoubleArray weights;
    for (const double weight : row.weights)
      weights.append(weight);
    const OdGeNurbSurface patch(1, 1, 0, 0, 2, 2, points, weights, OdGeKnotVector(4, knots),
                                OdGeKnotVector(4, knots));
    // Reset for each row, so flags left over from the previous patch cannot satisfy the checks.
    OdInt32 uFlags = -1;
    OdInt32 vFlags = -1;
    ASSERT_TRUE(odgeClassifySurfaceClosure(patch, uFlags, vFlags));
    EXPECT_EQ(uFlags, row.uVarying | kGeSurfOpen | kGeSurfNoDegenerateEdge);
    EXPECT_EQ(vFlags, row.vVarying | kGeSurfOpen | kGeSurfNoDegenerateEdge);
  }
}

} // namespace
