/*
 * Exercises the helpers that prepare face edges for drawing: a cache that lets two faces share the
 * samples of one edge, end point and parameter range lookups, and the tests that decide whether a
 * parameter-space curve really follows its edge on the surface. The curve tests build on each
 * other, from a single curve to one edge of a loop and then to a whole face. Several helpers
 * change their arguments: a matching curve may be reversed in place and parameters may be shifted
 * by whole periods. The failure cases therefore also check which outputs stay as they were.
 */
#include "modeler/brrender/wrEdgeCache.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrTraverser.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeTorus.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeTol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

using brtest::handleOn;

// A straight curve of degree 1 that is at start for t0 and at end for t1, with even speed between;
// for 0 to 1, t = 0.5 gives the midpoint. Two points and degree 1 need 2 + 1 + 1 = 4 knots.
OdGeNurbCurve2d line2d(const OdGePoint2d& start, const OdGePoint2d& end, double t0 = 0.0,
                       double t1 = 1.0) {
  const double knots[] = {t0, t0, t1, t1};
  OdGePoint2dArray points;
  points.append(start);
  points.append(end);
  return OdGeNurbCurve2d(1, OdGeKnotVector(4, knots), points);
}

// Entry 0 is a working entry that is reused for edges not worth keeping, and kept edges get
// entries after it. The edges here are plain box lines, so the flag passed to addEdge stands in
// for the curve kind.
TEST(EdgeCacheAndParamCurves, SharedNurbsEdgesAreSampledOnce) {
  brtest::Model model;
  model.addBox();
  const OdBrBrep brep = handleOn<OdBrBrep>(&model);
  const auto shared = handleOn<OdBrEdge>(model.m_edges[0]); // on two faces
  const auto line = handleOn<OdBrEdge>(model.m_edges[1]);
  EXPECT_EQ(wrCountEdgeLoops(shared), 2);

  wrEdgeCache cache(brep);
  ASSERT_EQ(cache.entries().length(), 1u);
  EXPECT_EQ(cache.current(), 0);

  cache.addEdge(shared, true);
  ASSERT_EQ(cache.current(), 1);
  // Two loops use the edge and this request is the first, so one use is left.
  EXPECT_EQ(cache.currentEntry().usesLeft, 1);
  // These coordinates are made up so that the later lookup can tell kept samples from fresh ones.
  cache.currentEntry().points.append(OdGePoint3d(1.0, 2.0, 3.0)); // the sampler's work

  // A line edge uses the working entry every time, emptied.
  for (int face = 0; face < 2; ++face) {
    // The second round matters: the first left a point in the working entry, and it must be gone
    // when the entry is handed out again.
    cache.addEdge(line, false);
    EXPECT_EQ(cache.current(), 0);
    EXPECT_TRUE(cache.currentEntry().edge.isEqualTo(line));
    EXPECT_TRUE(cache.currentEntry().points.isEmpty());
    cache.currentEntry().points.append(OdGePoint3d());
  }
  // A NURBS edge of one loop only is not kept either.
  cache.addEdge(shared, false);
  // The same edge with the flag off goes to the working entry, although a kept entry for it
  // exists. That entry survives, as the next request shows.
  EXPECT_EQ(cache.current(), 0);

  // The second face finds the samples of the first.
  cache.addEdge(shared, true);
  ASSERT_EQ(cache.current(), 1);
  // The count reaches 0 but the entry stays for now, because the caller still has to read the
  // points it asked for.
  EXPECT_EQ(cache.currentEntry().usesLeft, 0);
  ASSERT_EQ(cache.currentEntry().points.length(), 1u);
  EXPECT_EQ(cache.currentEntry().points[0], OdGePoint3d(1.0, 2.0, 3.0));
  // Its users are done: the next request drops it.
  cache.addEdge(line, false);
  EXPECT_EQ(cache.entries().length(), 1u);

  // A wire edge lies in no loop.
  const auto wire = model.addWireEdge(OdGePoint3d(0.0, 0.0, 5.0), OdGePoint3d(1.0, 0.0, 5.0));
  EXPECT_EQ(wrCountEdgeLoops(handleOn<OdBrEdge>(wire)), 0);
}

// A failed lookup answers false instead of letting an exception through, so callers can test the
// result without a handler of their own.
TEST(EdgeCacheAndParamCurves, EdgeEndPointsCatchTheModelsExceptions) {
  brtest::Model model;
  model.addBox();
  const auto edge = handleOn<OdBrEdge>(model.m_edges[0]);
  OdGePoint3d start(9.0, 9.0, 9.0);
  OdGePoint3d end;
  ASSERT_TRUE(wrEdgeEndPoints(edge, start, end));
  EXPECT_EQ(start, OdGePoint3d(0.0, 0.0, 0.0));
  EXPECT_EQ(end, OdGePoint3d(0.0, 1.0, 0.0));
  // A vertex without point, an uninitialised edge, a missing vertex: false, outputs kept.
  model.m_vertices[3]->m_point.reset();
  start = OdGePoint3d(9.0, 9.0, 9.0);
  EXPECT_FALSE(wrEdgeEndPoints(edge, start, end));
  EXPECT_EQ(start, OdGePoint3d(9.0, 9.0, 9.0));
  EXPECT_FALSE(wrEdgeEndPoints(OdBrEdge(), start, end));
  model.m_edges[1]->m_v1 = nullptr;
  EXPECT_FALSE(wrEdgeEndPoints(handleOn<OdBrEdge>(model.m_edges[1]), start, end));
}

TEST(EdgeCacheAndParamCurves, SurfaceRangesSeamCornersAndPeriodShifts) {
  // The first parameter runs along the axis from 0 to 2 and the second is the angle, so this
  // surface is closed in one direction only.
  const OdGeCylinder cylinder(1.0, OdGePoint3d(), OdGeVector3d(0.0, 0.0, 1.0),
                              OdGeVector3d(1.0, 0.0, 0.0), OdGeInterval(0.0, 2.0), -kPi, kPi);
  EXPECT_TRUE(wrSurfaceContains(cylinder, OdGePoint2d(1.0, 100.0))); // closed around
  // A parameter 5e-9 past the end is within the allowed slack, while 0.1 past it is not.
  EXPECT_TRUE(wrSurfaceContains(cylinder, OdGePoint2d(2.0 + 5e-9, 0.0)));
  EXPECT_FALSE(wrSurfaceContains(cylinder, OdGePoint2d(2.1, 0.0)));
  const OdGeTorus torus(3.0, 1.0, OdGePoint3d(), OdGeVector3d(0.0, 0.0, 1.0));
  // A seam corner needs both parameters at an end of their range on a surface closed in both
  // directions; with u = 0 just one of them is on a seam.
  EXPECT_TRUE(wrIsSeamCorner(torus, OdGePoint2d(-kPi, kPi), 1e-9));
  EXPECT_FALSE(wrIsSeamCorner(torus, OdGePoint2d(0.0, kPi), 1e-9));
  EXPECT_FALSE(wrIsSeamCorner(cylinder, OdGePoint2d(0.0, kPi), 1e-9)); // not closed in u

  const OdGeCircArc3d circle(OdGePoint3d(), OdGeVector3d(0.0, 0.0, 1.0), 1.0);
  double t0 = -2.0 * kPi + 1.0;
  double t1 = -2.0 * kPi + 2.0;
  // The values go up by one period while the result is minus one period. The result is what leads
  // back to the original: 1 + (-2 pi) is the t0 passed in.
  EXPECT_DOUBLE_EQ(wrShiftAmount(circle, 2.0 * kPi, t0, t1), -2.0 * kPi);
  EXPECT_NEAR(t0, 1.0, 1e-12);
  EXPECT_NEAR(t1, 2.0, 1e-12);
  t0 = 8.0;
  t1 = 9.0;
  wrShiftIntoRange(circle, 2.0 * kPi, t0, t1);
  // Shifting also works downwards: 8 is above 2 pi, about 6.283, and ends near 1.717.
  EXPECT_NEAR(t0, 8.0 - 2.0 * kPi, 1e-12);
  // Periods and values that cannot step leave the values as read.
  const double inf = std::numeric_limits<double>::infinity();
  // Stepping by such a period would never arrive, would go the wrong way or would give values that
  // are not finite, so these cases must return without stepping.
  for (const double period : {0.0, 1e-11, -1.0, inf, std::nan("")}) {
    t0 = -50.0;
    t1 = -49.0;
    wrShiftIntoRange(circle, period, t0, t1);
    EXPECT_EQ(t0, -50.0);
  }
  // No number of steps brings an infinite end into range, so the finite one is not moved either.
  t0 = -inf;
  t1 = 1.0;
  wrShiftIntoRange(circle, 2.0 * kPi, t0, t1);
  EXPECT_EQ(t1, 1.0);

  EXPECT_TRUE(wrSamePoint2d(OdGePoint2d(0.0, 0.0), OdGePoint2d(0.0, 1e-5), OdGeTol(1e-4)));
  EXPECT_FALSE(wrSamePoint2d(OdGePoint2d(0.0, 0.0), OdGePoint2d(0.0, 1e-3), OdGeTol(1e-4)));
}

// The patch is 2 units wide and its parameters run from 0 to 1, so u = 1 corresponds to x = 2. A
// curve is judged by where it lands in space, not by its parameters.
TEST(EdgeCacheAndParamCurves, ParamCurvesMatchReverseOrFail) {
  brtest::Model model;
  model.addNurbsPatch(2.0);
  const auto edge = handleOn<OdBrEdge>(model.m_edges[0]); // (0, 0) to (2, 0): v = 0
  // getCurve gives the caller a curve to own, hence the unique_ptr.
  const std::unique_ptr<OdGeCurve3d> curve(edge.getCurve());
  const OdGeSurface& surface = *model.m_faces[0]->m_surface;

  OdGeNurbCurve2d along = line2d(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 0.0));
  EXPECT_TRUE(wrParamCurveMatches(edge, curve.get(), along, surface));
  EXPECT_TRUE(along.startPoint().isEqualTo(OdGePoint2d(0.0, 0.0)));

  // Running against the edge: reversed in place, and accepted.
  OdGeNurbCurve2d against = line2d(OdGePoint2d(1.0, 0.0), OdGePoint2d(0.0, 0.0));
  EXPECT_TRUE(wrParamCurveMatches(edge, curve.get(), against, surface));
  OdGeInterval interval;
  against.getInterval(interval);
  // The match succeeded by changing the argument: the curve started at (1, 0) and now starts at
  // (0, 0), as the edge does. Callers must go on with the changed curve.
  EXPECT_TRUE(against.evalPoint(interval.lowerBound()).isEqualTo(OdGePoint2d(0.0, 0.0)));

  // On the opposite side (2 units away): no match either way; no curve: no match.
  OdGeNurbCurve2d far = line2d(OdGePoint2d(0.0, 1.0), OdGePoint2d(1.0, 1.0));
  EXPECT_FALSE(wrParamCurveMatches(edge, curve.get(), far, surface));
  // The curve itself matched above, so the missing edge curve is the sole cause of this failure.
  EXPECT_FALSE(wrParamCurveMatches(edge, nullptr, along, surface));
}

TEST(EdgeCacheAndParamCurves, ClosedEdgesAreTestedInsideTheirPeriod) {
  // A circle edge at the foot of a cylinder, its pcurve along v at u = 0 (or 1: one unit up).
  brtest::Model model;
  // One vertex serves as both ends, so comparing end points cannot tell the two directions apart;
  // points inside the period have to decide.
  brtest::Vertex* vertex = model.makeVertex(OdGePoint3d(1.0, 0.0, 0.0));
  brtest::Edge* circle =
      model.makeEdge(vertex, vertex,
                     new OdGeCircArc3d(OdGePoint3d(), OdGeVector3d(0.0, 0.0, 1.0),
                                       OdGeVector3d(1.0, 0.0, 0.0), 1.0, 0.0, 2.0 * kPi),
                     17);
  const OdGeCylinder cylinder(1.0, OdGePoint3d(), OdGeVector3d(0.0, 0.0, 1.0),
                              OdGeVector3d(1.0, 0.0, 0.0), OdGeInterval(0.0, 2.0), -kPi, kPi);
  const auto edge = handleOn<OdBrEdge>(circle);
  const std::unique_ptr<OdGeCurve3d> curve(edge.getCurve());
  // The knots run from 0 to 2 pi like the circle's angle, so equal parameters mean equal points.
  // Angles above pi lie outside the cylinder's own range, which is no obstacle because it is
  // closed around.
  OdGeNurbCurve2d foot = line2d(OdGePoint2d(0.0, 0.0), OdGePoint2d(0.0, 2.0 * kPi), 0.0, 2.0 * kPi);
  EXPECT_TRUE(wrParamCurveMatches(edge, curve.get(), foot, cylinder));
  OdGeNurbCurve2d raised =
      line2d(OdGePoint2d(1.0, 0.0), OdGePoint2d(1.0, 2.0 * kPi), 0.0, 2.0 * kPi);
  // The raised curve has the right angles and closes just as well, but lies one unit up the axis,
  // so every point misses the edge.
  EXPECT_FALSE(wrParamCurveMatches(edge, curve.get(), raised, cylinder));
}

// The patch is added first and owns face 0; the box faces start at index 1. The working curve is
// passed from check to check and holds no result to rely on.
TEST(EdgeCacheAndParamCurves, LoopAndFaceChecks) {
  brtest::Model model;
  model.addNurbsPatch(2.0);
  model.addBox(OdGePoint3d(5.0, 0.0, 0.0));
  const OdGeSurface& patch = *model.m_faces[0]->m_surface;
  OdGeNurbCurve2d work;
  EXPECT_TRUE(wrFaceParamCurvesMatch(handleOn<OdBrFace>(model.m_faces[0]), patch, work));
  // Box faces carry no pcurves.
  EXPECT_FALSE(wrFaceParamCurvesMatch(handleOn<OdBrFace>(model.m_faces[1]),
                                      *model.m_faces[1]->m_surface, work));

  OdBrLoopEdgeTraverser loopEdges;
  ASSERT_EQ(loopEdges.setLoop(handleOn<OdBrLoop>(model.m_faces[0]->m_first)), eOk);
  // The status starts as an error that none of the outcomes below writes, so a change to it, or
  // the lack of one, can be seen.
  OdResult status = eInvalidInput;
  EXPECT_TRUE(wrCheckEdgeParamCurve(loopEdges, loopEdges.getEdge(), nullptr, patch, work, status));
  EXPECT_EQ(status, eOk);
  // A pcurve that exists but lies elsewhere: 3013.
  model.m_faces[0]->m_first->m_first->m_pcurve =
      std::make_unique<OdGeNurbCurve2d>(line2d(OdGePoint2d(0.0, 1.0), OdGePoint2d(1.0, 1.0)));
  EXPECT_FALSE(wrCheckEdgeParamCurve(loopEdges, loopEdges.getEdge(), nullptr, patch, work, status));
  EXPECT_EQ(status, brErrNothingToTraverse);
  // Only the first of the loop's curves was replaced, and one bad curve is enough to reject the
  // whole face.
  EXPECT_FALSE(wrFaceParamCurvesMatch(handleOn<OdBrFace>(model.m_faces[0]), patch, work));
  // No pcurve at all: false, the status untouched.
  ASSERT_EQ(loopEdges.setLoop(handleOn<OdBrLoop>(model.m_faces[1]->m_first)), eOk);
  status = eInvalidInput;
  EXPECT_FALSE(wrCheckEdgeParamCurve(loopEdges, loopEdges.getEdge(), nullptr, patch, work, status));
  EXPECT_EQ(status, eInvalidInput);
}

// The range comes from the edge's vertices where they can be read, and from the curve's own
// interval otherwise.
TEST(EdgeCacheAndParamCurves, EdgeParamRanges) {
  brtest::Model model;
  model.addBox();
  model.addCylinder(OdGePoint3d(5.0, 0.0, 0.0), 1.0, 2.0);
  double t0 = 0.0;
  double t1 = 0.0;
  const auto line = handleOn<OdBrEdge>(model.m_edges[0]);
  const std::unique_ptr<OdGeCurve3d> lineCurve(line.getCurve());
  EXPECT_TRUE(wrEdgeParamRange(line, *lineCurve, t0, t1));
  EXPECT_NEAR(t0, 0.0, 1e-9);
  EXPECT_NEAR(t1, 1.0, 1e-9);
  // A closed circle: its two ends one period apart.
  const auto circle = handleOn<OdBrEdge>(model.m_edges[12]);
  const std::unique_ptr<OdGeCurve3d> circleCurve(circle.getCurve());
  EXPECT_TRUE(wrEdgeParamRange(circle, *circleCurve, t0, t1));
  EXPECT_NEAR(t1 - t0, 2.0 * kPi, 1e-9);
  // Both ends of the circle are the same point, so a naive lookup would give an empty range. The
  // check asks for a full turn that does not start below 0.
  EXPECT_GE(t0, 0.0);
  // Without readable vertices: the curve's interval.
  model.m_edges[0]->m_v1 = nullptr;
  model.m_edges[0]->m_v2 = nullptr;
  EXPECT_TRUE(wrEdgeParamRange(line, *lineCurve, t0, t1));
  OdGeInterval interval;
  lineCurve->getInterval(interval);
  // Compared exactly, because the fallback takes the bounds over as they are, without computing
  // them from points.
  EXPECT_EQ(t0, interval.lowerBound());
  EXPECT_EQ(t1, interval.upperBound());
}

} // namespace
