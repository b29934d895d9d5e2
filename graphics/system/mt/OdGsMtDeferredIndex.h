#pragma once
// OdGsMtDeferredIndex: the container's index while the threads of a multithreaded regeneration
// run. What they enter into it and take out of it is kept, and done on the index afterwards in
// the order of the container's list, the order a regeneration on one thread does it in, so that
// the index (and a display that walks it) is the same. Queries and the other reads go to the
// index itself.

#include "runtime/objects/RxObjectImpl.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <mutex>
#include <vector>

class OdGsEntityNode;

class OdGsMtDeferredIndex : public OdStaticRxObject<OdSiSpatialIndex> {
public:
  explicit OdGsMtDeferredIndex(OdSiSpatialIndex& target) : m_target(target) {}

  OdSiSpatialIndex& target() const { return m_target; }

  void insert(OdSiEntity* entity) override;
  bool remove(OdSiEntity* entity) override;
  void query(const OdSiShape& shape, OdSiVisitor& visitor) const override {
    m_target.query(shape, visitor);
  }
  void clear() override;
  void setMaxDepth(OdUInt8 maxDepth) override { m_target.setMaxDepth(maxDepth); }
  void setMaxNodeSize(OdUInt8 maxNodeSize) override { m_target.setMaxNodeSize(maxNodeSize); }
  bool extents(OdGeExtents3d& extents) const override { return m_target.extents(extents); }
  int maxDepth() const override { return m_target.maxDepth(); }
  int maxNodeSize() const override { return m_target.maxNodeSize(); }
  const OdGeTol& tolerance() const override { return m_target.tolerance(); }

  // Each entity's operations in the order they came, the entities in the order of the list from
  // `first` (those the list does not hold last, in the order they came); none are kept after.
  // `serve` (when given) is called with `argument` every so many entities of the list.
  void replay(OdGsEntityNode* first, void (*serve)(void*) = nullptr, void* argument = nullptr);

private:
  struct Operation {
    OdSiEntity* entity;
    bool insert;
    bool replayed = false;
    OdUInt32 order = 0; // of arrival
  };

  OdSiSpatialIndex& m_target;
  mutable std::mutex m_lock;
  std::vector<Operation> m_operations;
};
