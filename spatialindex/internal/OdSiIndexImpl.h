#pragma once
// The spatial index as a flat list: every query tests every thing. Things with finite extents
// and things without are kept in two lists; the box of the first list is kept as things come and
// rebuilt when one goes.

#include "geometry/values/OdGeExtents3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "spatialindex/OdSiSpatialIndex.h"

namespace OdSi {

class IndexImpl : public OdRxObjectImpl<OdSiSpatialIndex> {
public:
  IndexImpl(bool is2D, OdUInt32 reserve, int maxDepth, int maxNodeSize, double tolerance);

  void insert(OdSiEntity* entity) override;
  bool remove(OdSiEntity* entity) override;
  void query(const OdSiShape& shape, OdSiVisitor& visitor) const override;
  void clear() override;
  void setMaxDepth(OdUInt8 maxDepth) override { m_maxDepth = maxDepth; }
  void setMaxNodeSize(OdUInt8 maxNodeSize) override { m_maxNodeSize = maxNodeSize; }
  bool extents(OdGeExtents3d& extents) const override;
  int maxDepth() const override { return m_maxDepth; }
  int maxNodeSize() const override { return m_maxNodeSize; }
  const OdGeTol& tolerance() const override;

private:
  using EntityArray = OdArray<OdSiEntity*, OdMemoryAllocator<OdSiEntity*>>;

  // The relative tolerance times the largest coordinate of the box, or the relative tolerance
  // while the box is empty.
  void updateTolerance();

  int m_maxDepth;
  int m_maxNodeSize;
  bool m_is2D;
  OdGeTol m_tolerance;
  OdGeExtents3d m_extents;
  EntityArray m_bounded;
  EntityArray m_unbounded;
  mutable OdMutexAux m_lock;
};

// Whether the thing reports extents that lie strictly within +-1e10 on every axis.
bool hasFiniteExtents(const OdSiEntity& entity, OdGeExtents3d& extents);

} // namespace OdSi
