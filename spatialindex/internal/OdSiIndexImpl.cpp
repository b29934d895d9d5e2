/*
 * Keeps things in a binary tree that halves space along one axis per level, cycling through the
 * axes. At first insert only collects things and joins their boxes; the first query, remove,
 * extents or tolerance call makes that box cubic and builds the tree, and later inserts go
 * straight in, growing the root where needed. Nodes do not store their boxes: each walk derives
 * them from m_rootBox and m_rootAxis, so these two and m_root must change together. The public
 * calls that change or query the index take m_lock, and the helpers below them rely on it being
 * held.
 */
#include "spatialindex/internal/OdSiIndexImpl.h"

#include "geometry/values/OdGeContext.h"
#include "runtime/memory/MtAllocator.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace OdSi {

namespace {

constexpr double kFiniteLimit = 1e10;
constexpr OdUInt32 kPendingReserve = 1000;

// The node pool: lives for the whole process and serves several threads.
MtEnhAllocator& nodePool() {
  // Not deleted, so an index destroyed during program exit can still release its nodes.
  static MtEnhAllocator* pool = new MtEnhAllocator();
  return *pool;
}

double coordinate(const OdGePoint3d& point, int axis) {
  return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

void setCoordinate(OdGePoint3d& point, int axis, double value) {
  (axis == 0 ? point.x : axis == 1 ? point.y : point.z) = value;
}

double middle(const OdGeExtents3d& box, int axis) {
  return (coordinate(box.minPoint(), axis) + coordinate(box.maxPoint(), axis)) * 0.5;
}

OdGeExtents3d lowerBox(const OdGeExtents3d& box, int axis) {
  OdGePoint3d high = box.maxPoint();
  setCoordinate(high, axis, middle(box, axis));
  return OdGeExtents3d(box.minPoint(), high);
}

OdGeExtents3d upperBox(const OdGeExtents3d& box, int axis) {
  OdGePoint3d low = box.minPoint();
  setCoordinate(low, axis, middle(box, axis));
  return OdGeExtents3d(low, box.maxPoint());
}

// Removes the first match only; a thing inserted twice stays in once.
bool removeItem(EntityArray& items, OdSiEntity* entity) {
  for (OdUInt32 i = 0; i < items.length(); ++i) {
    if (items[i] == entity) {
      items.removeAt(i);
      return true;
    }
  }
  return false;
}

} // namespace

bool hasFiniteExtents(const OdSiEntity& entity, OdGeExtents3d& extents) {
  extents = OdGeExtents3d();
  // An entity answering an empty (or inverted) box has no extents, like one answering false.
  if (!entity.extents(extents) || !extents.isValidExtents())
    return false;
  const OdGePoint3d& low = extents.minPoint();
  const OdGePoint3d& high = extents.maxPoint();
  // Two limits per axis are enough because a valid box has low <= high. A coordinate of exactly
  // 1e10 already counts as infinite.
  return low.x > -kFiniteLimit && low.y > -kFiniteLimit && low.z > -kFiniteLimit &&
         high.x < kFiniteLimit && high.y < kFiniteLimit && high.z < kFiniteLimit;
}

// --- nodes ---

Node* Node::create() {
  void* block = nodePool().alloc(sizeof(Node));
  if (block == nullptr)
    throw std::bad_alloc();
  return new (block) Node();
}

void Node::destroy(Node* node) {
  // Counterpart of the placement new in create: the memory belongs to the pool, so a plain delete
  // must not be used on a node.
  node->~Node();
  nodePool().release(node);
}

void Node::destroyTree(Node* node) {
  if (node == nullptr)
    return;
  destroyTree(node->lower);
  destroyTree(node->upper);
  destroy(node);
}

// --- index ---

IndexImpl::IndexImpl(bool is2D, OdUInt32 reserve, int maxDepth, int maxNodeSize, double tolerance)
    : m_maxDepth(maxDepth), m_maxNodeSize(maxNodeSize), m_is2D(is2D),
      m_tolerance(tolerance, tolerance), m_root(Node::create()) {
  if (reserve != 0)
    m_pending.setCapacity(reserve);
}

IndexImpl::~IndexImpl() {
  // Frees the nodes only; the entities belong to the caller.
  Node::destroyTree(m_root);
}

int IndexImpl::nextAxis(int axis) const {
  const int next = axis + 1;
  // Gives 0, 1, 0 in two dimensions and 0, 1, 2, 0 in three.
  return next > (m_is2D ? 1 : 2) ? 0 : next;
}

IndexImpl::Side IndexImpl::classify(const OdGeExtents3d& extents, const OdGeExtents3d& box,
                                    int axis) const {
  const double mid = middle(box, axis);
  const double t = m_tolerance.equalPoint();
  if (coordinate(extents.minPoint(), axis) > mid + t)
    return Side::kUpper;
  if (coordinate(extents.maxPoint(), axis) < mid - t)
    return Side::kLower;
  return Side::kStraddling;
}

void IndexImpl::updateTolerance() {
  const double relative = m_tolerance.equalVector();
  if (!m_rootBox.isValidExtents()) {
    m_tolerance.setEqualPoint(relative);
    return;
  }
  const OdGePoint3d& low = m_rootBox.minPoint();
  const OdGePoint3d& high = m_rootBox.maxPoint();
  // The high side needs no fabs: when it is negative, the low side has the larger magnitude. A box
  // from -200 to 100 with relative 1e-6 gives 0.0002.
  const double largest =
      std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), high.x, high.y, high.z});
  m_tolerance.setEqualPoint(relative * largest);
}

void IndexImpl::makeRootCubic() {
  const OdGePoint3d& low = m_rootBox.minPoint();
  OdGePoint3d high = m_rootBox.maxPoint();
  // A single point has no edge to make a cube from; insert and buildPending treat it separately.
  if (low.isEqualTo(high))
    return;
  double edge = std::max(high.x - low.x, high.y - low.y);
  if (!m_is2D)
    edge = std::max(edge, high.z - low.z);
  // The low corner stays fixed: 0 to 4 by 0 to 2 becomes 0 to 4 on both axes. In two dimensions z
  // keeps its range.
  high.x = low.x + edge;
  high.y = low.y + edge;
  if (!m_is2D)
    high.z = low.z + edge;
  m_rootBox.set(low, high);
}

void IndexImpl::growRoot(const OdGeExtents3d& extents) {
  // The axis before m_rootAxis in the cycle, the reverse of nextAxis, so the old root, now one
  // level down, is still halved along its own axis.
  const int axis = m_rootAxis == 0 ? (m_is2D ? 1 : 2) : m_rootAxis - 1;
  Node* root = Node::create();
  OdGePoint3d low = m_rootBox.minPoint();
  OdGePoint3d high = m_rootBox.maxPoint();
  const double size = coordinate(high, axis) - coordinate(low, axis);
  // Doubles the box towards the thing. With x from 0 to 8 and a thing reaching 10, the box becomes
  // 0 to 16 and the old root its lower half, whose derived box is again 0 to 8.
  if (coordinate(high, axis) < coordinate(extents.maxPoint(), axis)) {
    root->lower = m_root;
    root->upper = Node::create();
    setCoordinate(high, axis, coordinate(high, axis) + size);
  } else {
    root->upper = m_root;
    root->lower = Node::create();
    setCoordinate(low, axis, coordinate(low, axis) - size);
  }
  m_root = root;
  m_rootBox.set(low, high);
  m_rootAxis = axis;
  updateTolerance();
}

void IndexImpl::insertInto(Node* node, OdSiEntity* entity, const OdGeExtents3d& extents,
                           const OdGeExtents3d& box, int axis, int depth) {
  // A leaf takes things until it holds m_maxNodeSize, and a node at the depth limit takes any
  // number. Past that, only straddling things stay here, so a node can hold more than
  // m_maxNodeSize.
  if ((node->isLeaf() && static_cast<int>(node->items.length()) < m_maxNodeSize) ||
      depth >= m_maxDepth) {
    node->items.append(entity);
    return;
  }
  const Side side = classify(extents, box, axis);
  if (side == Side::kStraddling) {
    node->items.append(entity);
    return;
  }
  if (node->isLeaf()) {
    split(node, box, axis, depth);
    // When all the old items straddled, split made no children, yet the new thing needs one.
    if (node->isLeaf()) {
      node->lower = Node::create();
      node->upper = Node::create();
    }
  }
  if (side == Side::kLower)
    insertInto(node->lower, entity, extents, lowerBox(box, axis), nextAxis(axis), depth + 1);
  else
    insertInto(node->upper, entity, extents, upperBox(box, axis), nextAxis(axis), depth + 1);
}

void IndexImpl::split(Node* node, const OdGeExtents3d& box, int axis, int depth) {
  // The list is taken out first because straddling items are appended back to the node during the
  // loop.
  EntityArray items = node->items;
  node->items = EntityArray(0, -200);
  for (OdUInt32 i = 0; i < items.length(); ++i) {
    OdSiEntity* entity = items[i];
    OdGeExtents3d extents;
    entity->extents(extents);
    const Side side = classify(extents, box, axis);
    if (side == Side::kStraddling) {
      node->items.append(entity);
      continue;
    }
    // Children are made, as a pair, only once some item really leaves the node.
    if (node->isLeaf()) {
      node->lower = Node::create();
      node->upper = Node::create();
    }
    if (side == Side::kLower)
      insertInto(node->lower, entity, extents, lowerBox(box, axis), nextAxis(axis), depth + 1);
    else
      insertInto(node->upper, entity, extents, upperBox(box, axis), nextAxis(axis), depth + 1);
  }
}

void IndexImpl::insert(OdSiEntity* entity) {
  if (!entity)
    return;
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  OdGeExtents3d extents;
  if (!hasFiniteExtents(*entity, extents)) {
    m_unbounded.append(entity);
    return;
  }
  if (m_pendingMode) {
    // The constructor was given no reserve, so room is made on the first insert.
    if (m_pending.physicalLength() == 0)
      m_pending.setCapacity(kPendingReserve);
    m_pending.append(entity);
    // The tree is not touched yet; buildPending relies on this box covering all pending things.
    m_rootBox.addExt(extents);
    return;
  }
  if (!m_rootBox.isValidExtents()) {
    // The tree was built and holds nothing finite, so the first such thing defines the space.
    m_rootBox = extents;
    makeRootCubic();
    updateTolerance();
  } else if (m_rootBox.minPoint().isEqualTo(m_rootBox.maxPoint(), m_tolerance)) {
    // The root box is still practically a point. Doubling a size of zero in growRoot would leave
    // it zero, so the box is widened directly.
    m_rootBox.addExt(extents);
    makeRootCubic();
    updateTolerance();
  } else {
    while (!Extent3d(m_rootBox).contains(extents, m_is2D, m_tolerance))
      growRoot(extents);
  }
  insertInto(m_root, entity, extents, m_rootBox, m_rootAxis, 0);
}

// Turns a node whose two children are empty leaves back into a leaf, so that removals do not leave
// dead branches behind.
void IndexImpl::collapse(Node* node) {
  if (node->isLeaf() || !node->lower->isLeaf() || !node->upper->isLeaf() ||
      !node->lower->items.isEmpty() || !node->upper->items.isEmpty())
    return;
  Node::destroy(node->lower);
  Node::destroy(node->upper);
  node->lower = nullptr;
  node->upper = nullptr;
}

bool IndexImpl::removeEverywhere(Node* node, OdSiEntity* entity) {
  if (removeItem(node->items, entity))
    return true;
  if (node->isLeaf())
    return false;
  if (removeEverywhere(node->lower, entity) || removeEverywhere(node->upper, entity)) {
    // Runs on the way back up, so an emptied branch folds level by level.
    collapse(node);
    return true;
  }
  return false;
}

// Follows the same classify decisions as insertion, which visits one path instead of the whole
// tree. It can miss when the extents or the tolerance have changed since then; remove then falls
// back to the full walk.
bool IndexImpl::removeGuided(Node* node, OdSiEntity* entity, const OdGeExtents3d& box, int axis) {
  OdGeExtents3d extents;
  entity->extents(extents);
  if (node->isLeaf())
    return removeEverywhere(node, entity);
  const Side side = classify(extents, box, axis);
  if (side == Side::kStraddling)
    return removeEverywhere(node, entity);
  const bool found = side == Side::kLower
                         ? removeGuided(node->lower, entity, lowerBox(box, axis), nextAxis(axis))
                         : removeGuided(node->upper, entity, upperBox(box, axis), nextAxis(axis));
  collapse(node);
  return found;
}

// Reverses growRoot: side 0 drops an empty lower half, side 1 an empty upper half. It needs a root
// without items of its own and a kept half that is not an empty leaf. With 0 to 16 and nothing in
// the upper half, side 1 leaves 0 to 8.
bool IndexImpl::shrinkRoot(int side) {
  Node* root = m_root;
  if (root->isLeaf() || !root->items.isEmpty())
    return false;
  Node* empty = side == 0 ? root->lower : root->upper;
  Node* kept = side == 0 ? root->upper : root->lower;
  if (!empty->isLeaf() || !empty->items.isEmpty() || (kept->items.isEmpty() && kept->isLeaf()))
    return false;
  OdGePoint3d low = m_rootBox.minPoint();
  OdGePoint3d high = m_rootBox.maxPoint();
  const double mid = middle(m_rootBox, m_rootAxis);
  if (side == 1)
    setCoordinate(high, m_rootAxis, mid);
  else
    setCoordinate(low, m_rootAxis, mid);
  m_rootBox.set(low, high);
  m_root = kept;
  Node::destroy(empty);
  Node::destroy(root);
  // Moved on only after the box was cut along the old axis; the kept child is halved along the
  // next one.
  m_rootAxis = nextAxis(m_rootAxis);
  updateTolerance();
  return true;
}

bool IndexImpl::remove(OdSiEntity* entity) {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  // Afterwards the thing can only be in the tree or in m_unbounded, so the pending list need not
  // be searched.
  buildPending();
  OdGeExtents3d extents;
  if (!hasFiniteExtents(*entity, extents))
    return removeItem(m_unbounded, entity);
  if (m_rootBox.isValidExtents() && removeGuided(m_root, entity, m_rootBox, m_rootAxis)) {
    // One removal can free several levels, so both sides are tried until neither can go.
    while (shrinkRoot(0) || shrinkRoot(1)) {
    }
    if (m_root->isLeaf() && m_root->items.isEmpty()) {
      // With no box left, the next finite insert starts a new space around its own extents.
      m_rootBox = OdGeExtents3d();
      updateTolerance();
    }
    return true;
  }
  // A thing whose extents changed since it went in: the whole walk finds it.
  return removeEverywhere(m_root, entity);
}

// Builds the tree once per fill; clear switches pending mode on again. It casts const away because
// const calls such as query trigger it.
void IndexImpl::buildPending() const {
  auto* self = const_cast<IndexImpl*>(this);
  if (!self->m_pendingMode)
    return;
  self->makeRootCubic();
  self->m_pendingMode = false;
  // Must follow the final cubic box and precede the flatness test below, which uses the absolute
  // tolerance.
  self->updateTolerance();
  if (self->m_rootBox.isValidExtents()) {
    const OdGePoint3d low = self->m_rootBox.minPoint();
    const OdGePoint3d high = self->m_rootBox.maxPoint();
    const double half = low.distanceTo(high) * 0.5;
    OdGePoint3d newLow = low;
    OdGePoint3d newHigh = high;
    for (int axis = 0; axis < (m_is2D ? 2 : 3); ++axis) {
      // On an axis no longer than the tolerance, classify would call everything straddling, so it
      // is widened by half the diagonal at both ends. A single point has a zero diagonal and stays
      // a point.
      if (coordinate(high, axis) - coordinate(low, axis) > self->m_tolerance.equalPoint())
        continue;
      setCoordinate(newLow, axis, coordinate(newLow, axis) - half);
      setCoordinate(newHigh, axis, coordinate(newHigh, axis) + half);
    }
    self->m_rootBox.set(newLow, newHigh);
  }
  EntityArray pending = self->m_pending;
  self->m_pending = EntityArray(0, -100);
  for (OdUInt32 i = 0; i < pending.length(); ++i) {
    OdGeExtents3d extents;
    pending[i]->extents(extents);
    // No growRoot is needed: the root box already covers the extents joined in by insert.
    self->insertInto(self->m_root, pending[i], extents, self->m_rootBox, self->m_rootAxis, 0);
  }
}

// Used once a node's whole box lies in the shape: everything below is reported as inside without
// asking for its extents.
void IndexImpl::visitAll(const Node* node, OdSiVisitor& visitor) {
  for (OdUInt32 i = 0; i < node->items.length(); ++i)
    visitor.visit(node->items[i], true);
  if (!node->isLeaf()) {
    visitAll(node->lower, visitor);
    visitAll(node->upper, visitor);
  }
}

void IndexImpl::queryNode(const Node* node, const OdGeExtents3d& box, int axis,
                          const OdSiShape& shape, OdSiVisitor& visitor) const {
  // A box apart from the shape cuts off the whole branch; a contained one goes to visitAll. Only
  // boxes in between have their items tested one by one.
  if (!shape.intersects(box, m_is2D, m_tolerance))
    return;
  if (shape.contains(box, m_is2D, m_tolerance)) {
    visitAll(node, visitor);
    return;
  }
  for (OdUInt32 i = 0; i < node->items.length(); ++i) {
    OdSiEntity* entity = node->items[i];
    OdGeExtents3d extents;
    // A thing that no longer answers valid extents is reported rather than silently dropped. The
    // flag is decided by the node's box, so false here means only that the thing was not shown to
    // be inside.
    if (!entity->extents(extents) || !extents.isValidExtents() ||
        shape.intersects(extents, m_is2D, m_tolerance))
      visitor.visit(entity, false);
  }
  if (!node->isLeaf()) {
    queryNode(node->lower, lowerBox(box, axis), nextAxis(axis), shape, visitor);
    queryNode(node->upper, upperBox(box, axis), nextAxis(axis), shape, visitor);
  }
}

void IndexImpl::query(const OdSiShape& shape, OdSiVisitor& visitor) const {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  // Runs under the lock, which is then held through all the visits.
  buildPending();
  if (m_rootBox.isValidExtents())
    queryNode(m_root, m_rootBox, m_rootAxis, shape, visitor);
  for (OdUInt32 i = 0; i < m_unbounded.length(); ++i)
    visitor.visit(m_unbounded[i], false);
}

void IndexImpl::clear() {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  Node::destroyTree(m_root);
  // An empty root is needed at once, as the rest of the code expects m_root to be non-null.
  m_root = Node::create();
  m_rootAxis = 0;
  m_rootBox = OdGeExtents3d();
  m_unbounded.clear();
  m_pending.clear();
  m_pendingMode = true;
  // Follows the reset of the box, so the point tolerance falls back to the relative value.
  updateTolerance();
}

bool IndexImpl::extents(OdGeExtents3d& extents) const {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  buildPending();
  if (!m_rootBox.isValidExtents())
    return false;
  // This is the tree's root box, made cubic and perhaps grown, so it can be larger than the tight
  // box around the things.
  extents = m_rootBox;
  return true;
}

const OdGeTol& IndexImpl::tolerance() const {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  // The absolute tolerance depends on the root box, which is settled only once the tree is built.
  buildPending();
  return m_tolerance;
}

// Counts empty nodes too and takes the root as depth 0, so one split gives 3 nodes and depth 1. It
// does not build the tree: while things are pending it sees just the root.
void IndexImpl::treeStatistics(int& nodes, int& depth) const {
  nodes = 0;
  depth = 0;
  struct Walk {
    static void run(const Node* node, int level, int& nodes, int& depth) {
      ++nodes;
      depth = std::max(depth, level);
      if (!node->isLeaf()) {
        run(node->lower, level + 1, nodes, depth);
        run(node->upper, level + 1, nodes, depth);
      }
    }
  };
  Walk::run(m_root, 0, nodes, depth);
}

} // namespace OdSi
