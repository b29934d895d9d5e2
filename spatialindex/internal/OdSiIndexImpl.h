#pragma once
// The spatial index as a loose k-d tree: every node box splits at its middle on one axis (x, y,
// z in turn; x, y in 2D), things that straddle a split stay in the node that split, and the root
// box doubles toward new things and halves after removals. Things inserted before the first
// query are gathered and inserted top-down into one cubic box. Things without finite extents are
// kept apart and reported to every query.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "spatialindex/OdSiShapes.h"
#include "spatialindex/OdSiSpatialIndex.h"

namespace OdSi {

using EntityArray = OdArray<OdSiEntity*, OdMemoryAllocator<OdSiEntity*>>;

// A tree node: a leaf has no children; a split node has both.
struct Node {
  Node* lower = nullptr;
  Node* upper = nullptr;
  EntityArray items{0, -200};

  bool isLeaf() const { return lower == nullptr; }
  // Nodes come from the process-wide pool.
  static Node* create();
  static void destroy(Node* node);
  static void destroyTree(Node* node);
};

class IndexImpl : public OdRxObjectImpl<OdSiSpatialIndex> {
public:
  IndexImpl(bool is2D, OdUInt32 reserve, int maxDepth, int maxNodeSize, double tolerance);
  ~IndexImpl() override;

  void insert(OdSiEntity* entity) override;
  // True whenever the thing was removed, found by the guided descent or by the whole walk.
  bool remove(OdSiEntity* entity) override;
  void query(const OdSiShape& shape, OdSiVisitor& visitor) const override;
  void clear() override;
  void setMaxDepth(OdUInt8 maxDepth) override { m_maxDepth = maxDepth; }
  void setMaxNodeSize(OdUInt8 maxNodeSize) override { m_maxNodeSize = maxNodeSize; }
  bool extents(OdGeExtents3d& extents) const override;
  int maxDepth() const override { return m_maxDepth; }
  int maxNodeSize() const override { return m_maxNodeSize; }
  const OdGeTol& tolerance() const override;

  // For tests: the number of nodes and the depth of the deepest one.
  void treeStatistics(int& nodes, int& depth) const;

private:
  enum class Side { kLower, kUpper, kStraddling };

  int nextAxis(int axis) const;
  Side classify(const OdGeExtents3d& extents, const OdGeExtents3d& box, int axis) const;
  void updateTolerance();
  void makeRootCubic();
  void growRoot(const OdGeExtents3d& extents);
  void insertInto(Node* node, OdSiEntity* entity, const OdGeExtents3d& extents,
                  const OdGeExtents3d& box, int axis, int depth);
  void split(Node* node, const OdGeExtents3d& box, int axis, int depth);
  bool removeGuided(Node* node, OdSiEntity* entity, const OdGeExtents3d& box, int axis);
  static bool removeEverywhere(Node* node, OdSiEntity* entity);
  static void collapse(Node* node);
  bool shrinkRoot(int side);
  // Turns the gathered things into the tree (first query-like operation).
  void buildPending() const;
  void queryNode(const Node* node, const OdGeExtents3d& box, int axis, const OdSiShape& shape,
                 OdSiVisitor& visitor) const;
  static void visitAll(const Node* node, OdSiVisitor& visitor);

  int m_maxDepth;
  int m_maxNodeSize;
  bool m_is2D;
  OdGeTol m_tolerance;
  OdGeExtents3d m_rootBox;
  Node* m_root;
  EntityArray m_unbounded{0, -200};
  int m_rootAxis = 0;
  EntityArray m_pending{0, -100};
  bool m_pendingMode = true;
  mutable OdMutexAux m_lock;
};

// Whether the thing reports extents that lie strictly within +-1e10 on every axis.
bool hasFiniteExtents(const OdSiEntity& entity, OdGeExtents3d& extents);

} // namespace OdSi
