/*
 * Checks that geometry wrappers take their implementation objects from a separate pool for each
 * class, by comparing implementation addresses and pool counters. A shared helper builds a
 * wrapper, lets it die and builds it again, expecting the same address back. The other tests keep
 * wrappers of different classes alive together, or make a constructor throw, and then look at
 * where the next object lands. The address checks need nothing else to take from the same pool
 * between a release and the next construction.
 */
#include "geometry/curves/OdGeCachingCurve3d.h"
#include "geometry/curves/OdGeCompositeCurve3d.h"
#include "geometry/curves/OdGeLengthScaledCurve3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGeOffsetCurve3d.h"
#include "geometry/curves/OdGeRay2d.h"
#include "geometry/entities/OdGeNotImplemented.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/surfaces/OdGeExternalBoundedSurface.h"
#include "geometry/surfaces/OdGeExternalSurfaceImpl.h"

#include <gtest/gtest.h>

namespace {

// The address is only compared, never dereferenced, so it may outlive the wrapper it was read
// from.
const void* implOf(const OdGeEntity3d& entity) {
  return OdGeEntityPriv::impl(entity);
}

const void* implOf(const OdGeEntity2d& entity) {
  return OdGeEntityPriv::impl(entity);
}

// A node given back to a pool is never freed while the program runs, so an implementation at
// the same address is that node handed out again.
template <class Make>
void expectNodeReused(Make make) {
  const void* node = nullptr;
  {
    // The scope ends this wrapper before the next is built; two wrappers alive together would need
    // two nodes.
    const auto first = make();
    node = implOf(first);
  }
  {
    const auto again = make();
    EXPECT_EQ(implOf(again), node);
  }
  const auto third = make();
  EXPECT_EQ(implOf(third), node);
}

const OdGeLineSeg3d kBase(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0));

OdGeCompositeCurve3d compositeOf(OdGeCurve3d* member) {
  OdGeCurve3dSharedPtrArray members;
  // The shared pointer takes over the raw pointer, so callers must pass a freshly allocated curve
  // that nothing else deletes.
  members.append(OdSharedPtr<OdGeCurve3d>(member));
  return OdGeCompositeCurve3d(members);
}

TEST(PooledWrappers, ConstructionReusesTheFreedNode) {
  {
    SCOPED_TRACE("caching curve");
    expectNodeReused([] { return OdGeCachingCurve3d(kBase, 0.01); });
  }
  {
    SCOPED_TRACE("offset curve");
    expectNodeReused([] { return OdGeOffsetCurve3d(kBase, OdGeVector3d::kZAxis, 1.0); });
  }
  {
    SCOPED_TRACE("2d ray");
    expectNodeReused([] { return OdGeRay2d(OdGePoint2d(1, 2), OdGeVector2d(0, 1)); });
  }
  {
    SCOPED_TRACE("composite curve");
    expectNodeReused([] { return compositeOf(new OdGeLineSeg3d(kBase)); });
  }
  {
    SCOPED_TRACE("length-scaled curve");
    expectNodeReused([] { return OdGeLengthScaledCurve3d(kBase, 2.0); });
  }
  {
    SCOPED_TRACE("bounded external surface");
    expectNodeReused(
        [] { return OdGeExternalBoundedSurface(nullptr, kExternalSurfaceUndefined, false); });
  }
}

TEST(PooledWrappers, ClassesKeepTheirOwnPools) {
  // The temporary dies at the end of its statement, so its node is already free when the next
  // wrappers are built.
  const void* cachingNode = nullptr;
  { cachingNode = implOf(OdGeCachingCurve3d(kBase, 0.01)); }
  // The caching curve's free node is not handed to another class.
  const OdGeLengthScaledCurve3d stretched(kBase, 3.0);
  const OdGeOffsetCurve3d offset(kBase, OdGeVector3d::kZAxis, 1.0);
  EXPECT_NE(implOf(stretched), cachingNode);
  EXPECT_NE(implOf(offset), cachingNode);
  const OdGeCachingCurve3d cached(kBase, 0.01);
  EXPECT_EQ(implOf(cached), cachingNode);
}

TEST(PooledWrappers, FailingConstructionReturnsTheNode) {
  OdGeImplPool& pool = OdGeExternalBoundedSurfaceImpl::implPool();
  // Taken before the attempt, so nodes that other objects hold do not disturb the comparison.
  const OdUInt32 live = pool.liveCount();
  // Owning a native surface is refused by the bounded wrapper.
  OdGeLineSeg3d notASurface;
  EXPECT_THROW(OdGeExternalBoundedSurface(&notASurface, kExternalNativeSurface, true),
               OdError_GeNotImplemted);
  EXPECT_EQ(pool.liveCount(), live);
  EXPECT_GE(pool.freeCount(), 1u);

  // A member with an unbounded interval is refused; its node is the next composite's.
  const void* node = nullptr;
  { node = implOf(compositeOf(new OdGeLineSeg3d(kBase))); }
  EXPECT_THROW(compositeOf(new OdGeLine3d(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis)), OdError);
  // Had the refused composite kept the node it took, this one would get a different address.
  const OdGeCompositeCurve3d composite = compositeOf(new OdGeLineSeg3d(kBase));
  EXPECT_EQ(implOf(composite), node);
}

} // namespace
