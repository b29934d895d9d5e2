/*
 * Exercises the implementation pools through whole entities: NURBS curves, spheres and points on
 * curves. The tests note a pool's counters, create, copy or destroy entities in various orders and
 * check that nodes move between the in-use and free lists without being lost or handed out twice.
 * Curves are also evaluated after such moves, since damaged node contents would not show in the
 * counters. The last test turns from pools to how a point on a curve gets its position.
 */
#include "geometry/entities/OdGeImplPool.h"
#include "geometry/entities/OdGePointOnCurve3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeNurbCurve3dImpl.h"
#include "geometry/internal/OdGePointEnt3dImpl.h"
#include "geometry/internal/OdGeSphereImpl.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/testsupport/GeErrorRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// Returns a plain address, so that nodes can be compared and kept in sets even after their entity
// is gone.
const void* implOf(const OdGeEntity3d& entity) {
  return OdGeEntityPriv::impl(entity);
}

OdGeNurbCurve3d sampleCurve() {
  // Degree 1 with these knots and two points is a straight line from (0, 0, 0) to (2, 0, 0).
  // Parameter t gives x = 2t, so 0.5 must evaluate to (1, 0, 0) and 1.0 to (2, 0, 0).
  const double knots[] = {0, 0, 1, 1};
  OdGePoint3dArray points;
  points.append(OdGePoint3d(0, 0, 0));
  points.append(OdGePoint3d(2, 0, 0));
  return OdGeNurbCurve3d(1, OdGeKnotVector(4, knots), points);
}

TEST(GePools, CreatingAndDestroyingTwiceReusesOneNode) {
  OdGeImplPool& pool = OdGe_NurbCurve3dImpl::implPool();
  // Clears nodes left by earlier tests, so the free counts below can be compared with plain
  // numbers.
  odgeFreePooledMemory();
  const OdUInt32 live = pool.liveCount();
  ASSERT_EQ(pool.freeCount(), 0u);
  const void* first = nullptr;
  {
    OdGeNurbCurve3d curve;
    first = implOf(curve);
    EXPECT_EQ(pool.liveCount(), live + 1);
  }
  EXPECT_EQ(pool.freeCount(), 1u);
  {
    OdGeNurbCurve3d curve;
    EXPECT_EQ(implOf(curve), first);
    EXPECT_EQ(pool.freeCount(), 0u);
  }
  EXPECT_EQ(pool.liveCount(), live);
  EXPECT_EQ(pool.freeCount(), 1u);
}

TEST(GePools, RandomOrderDestructionKeepsBothListsConsistent) {
  OdGeImplPool& pool = OdGe_NurbCurve3dImpl::implPool();
  odgeFreePooledMemory();
  const OdUInt32 live = pool.liveCount();
  // A fixed seed keeps the shuffle order repeatable from run to run.
  std::mt19937 random(11);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<OdGeNurbCurve3d>> curves;
    std::set<const void*> nodes;
    for (int i = 0; i < 24; ++i) {
      curves.push_back(std::make_unique<OdGeNurbCurve3d>(sampleCurve()));
      nodes.insert(implOf(*curves.back()));
    }
    // Fewer distinct addresses would mean that a node was handed out while still in use.
    ASSERT_EQ(nodes.size(), 24u);
    EXPECT_EQ(pool.liveCount(), live + 24);
    std::shuffle(curves.begin(), curves.end(), random);
    // Drop every other one: nodes from the middle of the in-use list.
    for (std::size_t i = 0; i < curves.size(); i += 2)
      curves[i].reset();
    // Indices 0, 2, up to 22 were reset, which is 12 of the 24.
    EXPECT_EQ(pool.liveCount(), live + 12);
    // The survivors still evaluate (their nodes were not disturbed).
    for (const auto& curve : curves) {
      // Entries that were reset are null and have nothing to evaluate.
      if (curve) {
        EXPECT_TRUE(curve->evalPoint(0.5).isEqualTo(OdGePoint3d(1, 0, 0)));
      }
    }
    curves.clear();
    EXPECT_EQ(pool.liveCount(), live);
    const OdUInt32 freeNodes = pool.freeCount();
    // At least 24 and not exactly 24: the temporary from sampleCurve() can hold a node of its own
    // while the stored curve is built.
    EXPECT_GE(freeNodes, 24u);
    // Taking every free node back gives exactly the free-list's nodes, each once.
    std::vector<std::unique_ptr<OdGeNurbCurve3d>> again;
    std::set<const void*> reused;
    // The bound is the count read before the loop, because freeCount() falls with each curve made
    // here.
    for (OdUInt32 i = 0; i < freeNodes; ++i) {
      again.push_back(std::make_unique<OdGeNurbCurve3d>());
      reused.insert(implOf(*again.back()));
    }
    // A node linked twice into the free list would appear twice here and make the set smaller than
    // the count.
    EXPECT_EQ(reused.size(), freeNodes);
    EXPECT_EQ(pool.freeCount(), 0u);
    // The nodes used in this round must all be among those handed out again, so none was lost on
    // release.
    for (const void* node : nodes)
      EXPECT_EQ(reused.count(node), 1u);
  }
}

TEST(GePools, TrimmingFreesTheFreeListOnly) {
  // The shutdown trim under both of its names, over every registered pool.
  const struct {
    const char* name;
    void (*trim)();
  } rows[] = {{"odgeTrimImplPools", odgeTrimImplPools},
              {"odgeFreePooledMemory", odgeFreePooledMemory}};
  OdGeImplPool& curves = OdGe_NurbCurve3dImpl::implPool();
  OdGeImplPool& spheres = OdGeSphereImpl::implPool();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeNurbCurve3d kept = sampleCurve();
    { OdGeNurbCurve3d dropped; }
    { OdGeSphere dropped; }
    // The two dropped entities guarantee a free node in each pool, so the zero counts after the
    // trim prove something.
    ASSERT_GE(curves.freeCount(), 1u);
    ASSERT_GE(spheres.freeCount(), 1u);
    const OdUInt32 live = curves.liveCount();
    const OdUInt32 liveSpheres = spheres.liveCount();
    row.trim();
    EXPECT_EQ(curves.freeCount(), 0u);
    EXPECT_EQ(spheres.freeCount(), 0u);
    EXPECT_EQ(curves.liveCount(), live);
    EXPECT_EQ(spheres.liveCount(), liveSpheres);
    // Evaluating the end of the kept curve shows that the trim left its node and data intact.
    EXPECT_TRUE(kept.evalPoint(1.0).isEqualTo(OdGePoint3d(2, 0, 0)));
    // The next construction takes a fresh node from the heap.
    OdGeNurbCurve3d fresh;
    EXPECT_EQ(curves.freeCount(), 0u);
    EXPECT_EQ(curves.liveCount(), live + 1);
  }
}

TEST(GePools, CopiesComeFromTheSamePool) {
  OdGeImplPool& pool = OdGe_NurbCurve3dImpl::implPool();
  OdGeNurbCurve3d curve = sampleCurve();
  const OdUInt32 live = pool.liveCount();
  std::unique_ptr<OdGeEntity3d> copy(curve.copy());
  EXPECT_EQ(pool.liveCount(), live + 1);
  EXPECT_EQ(copy->type(), kNurbCurve3d);
}

TEST(GePools, SphereAndPointOnCurveArePooled) {
  OdGeImplPool& spheres = OdGeSphereImpl::implPool();
  const OdUInt32 liveSpheres = spheres.liveCount();
  {
    OdGeSphere sphere;
    EXPECT_EQ(sphere.type(), kSphere);
    EXPECT_EQ(spheres.liveCount(), liveSpheres + 1);
  }
  EXPECT_EQ(spheres.liveCount(), liveSpheres);

  OdGeImplPool& points = OdGePointOnCurve3dImpl::implPool();
  const OdUInt32 livePoints = points.liveCount();
  OdGePointOnCurve3d point;
  EXPECT_EQ(points.liveCount(), livePoints + 1);
  EXPECT_EQ(point.type(), kPointOnCurve3d);
  EXPECT_TRUE(point.isKindOf(kPointEnt3d));
  // A default point has no curve and parameter 0, the state in which the next test asks for its
  // position.
  EXPECT_EQ(point.curve(), nullptr);
  EXPECT_EQ(point.parameter(), 0.0);
}

TEST(GePools, PointOnCurveReadsItsCurve) {
  OdGePointOnCurve3d point;
  {
    // The recorder lives in this block alone, so the calls after it run under the usual error
    // hook.
    GeErrorRecorder recorder;
    // Without a curve there is nothing to evaluate: the call reports one error and answers with
    // the origin.
    EXPECT_EQ(point.point(), OdGePoint3d::kOrigin);
    ASSERT_EQ(recorder.codes().size(), 1u);
    EXPECT_EQ(recorder.codes()[0], eNotInitializedYet);
  }
  const OdGeNurbCurve3d curve = sampleCurve();
  point.setCurve(curve).setParameter(0.25);
  EXPECT_EQ(point.parameter(), 0.25);
  // On the sample line, parameter 0.25 gives (0.5, 0, 0).
  EXPECT_TRUE(point.point().isEqualTo(curve.evalPoint(0.25)));
}

} // namespace
