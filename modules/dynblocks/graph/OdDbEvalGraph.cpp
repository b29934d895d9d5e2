/*
 * Keeps a directed graph as an array of nodes and one of edges, which refer to each other by array
 * index while callers use node ids. Every node has a list of incoming and one of outgoing edges,
 * threaded through the edges; removals shift indexes, so they end with rebuildLinks(). activate()
 * follows outgoing edges breadth first and stores the order in which evaluate() runs the
 * expressions. A transient graph holds its expressions directly, a resident one by object id, and
 * expressionAt() hides the difference. Filing writes the indexes and links as they stand.
 */
#include "modules/dynblocks/graph/OdDbEvalGraph.h"

#include "modules/dynblocks/graph/OdDbEvalExprImpl.h"
#include "modules/dynblocks/graph/OdDbEvalGraphImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

const OdChar kGraphMarker[] = u"AcDbEvalGraph";
const OdChar kGraphNodeIdApp[] = u"AcadBPTGraphNodeId";
// The constant filed with every node.
constexpr OdInt32 kNodeWord = 32;

using IndexArray = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;

OdDbEvalGraphImpl* graphImpl(const OdDbEvalGraph* graph) {
  return OdDbEvalGraphImpl::getImpl(graph);
}

// Reads the next group and checks its code; false (the group consumed) when it differs.
bool expectGroup(OdDbDxfFiler* filer, int code) {
  return filer->nextItem() == code;
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbEvalGraph, OdDbObject, OdDbEvalGraphImpl)

// --- copy holders ---

OdDbEvalGraphCopyHolder::~OdDbEvalGraphCopyHolder() = default;

// --- implementation ---

OdDbEvalGraphImpl::~OdDbEvalGraphImpl() {
  // An expression can outlive the graph when someone else still holds it, so its uncounted pointer
  // back is cleared before the graph goes.
  for (const Node& node : m_nodes) {
    OdDbEvalExprImpl* expression =
        node.m_pExpression.isNull() ? nullptr : OdDbEvalExprImpl::getImpl(node.m_pExpression);
    if (expression && expression->m_pOwnerGraph)
      expression->m_pOwnerGraph = nullptr;
  }
}

// Ids stay with their nodes while indexes move: once id 2 of the ids 1, 2, 3 is erased, id 3 is
// found at index 1. An index must therefore not be kept across a removal. Gives -1 for an id that
// is no node.
OdInt32 OdDbEvalGraphImpl::nodeIndex(OdDbEvalNodeId nodeId) const {
  for (OdUInt32 i = 0; i < m_nodes.length(); ++i) {
    if (m_nodes[i].m_nodeId == nodeId)
      return OdInt32(i);
  }
  return -1;
}

// Direction counts: the edge from 0 to 1 is not found when asked for 1 to 0. Gives -1 when there
// is none.
OdInt32 OdDbEvalGraphImpl::edgeIndex(OdInt32 from, OdInt32 to) const {
  for (OdUInt32 i = 0; i < m_edges.length(); ++i) {
    if (m_edges[i].m_from == from && m_edges[i].m_to == to)
      return OdInt32(i);
  }
  return -1;
}

// The index must be in range. The mode applies just to an expression opened by its id; one held
// directly is returned as it is. The result is null when the node has neither, or when its object
// does not open as an expression, so callers test it.
OdDbEvalExprPtr OdDbEvalGraphImpl::expressionAt(OdInt32 index, OdDb::OpenMode mode) const {
  const Node& node = m_nodes[OdUInt32(index)];
  if (!node.m_pExpression.isNull())
    return node.m_pExpression;
  if (node.m_expressionId.isNull())
    return OdDbEvalExprPtr();
  return OdDbEvalExpr::cast(node.m_expressionId.openObjectOrNull(mode).get());
}

// Collects the edge indexes first, so a caller can change edge flags or append to other lists
// while going through the result.
IndexArray OdDbEvalGraphImpl::edgeList(OdInt32 nodeIndex, bool incoming) const {
  IndexArray list;
  const Node& node = m_nodes[OdUInt32(nodeIndex)];
  OdInt32 edge = incoming ? node.m_firstIn : node.m_firstOut;
  const OdInt32 count = OdInt32(m_edges.length());
  // The links may come straight from a file, so each is checked against the edge array, and the
  // length limit ends a list that runs in a circle: with 3 edges, a link back to itself stops
  // after 3 entries. A proper list names an edge once and never reaches beyond the limit.
  while (edge >= 0 && edge < count && list.length() < OdUInt32(count)) {
    list.append(edge);
    edge = incoming ? m_edges[OdUInt32(edge)].m_nextIn : m_edges[OdUInt32(edge)].m_nextOut;
  }
  return list;
}

void OdDbEvalGraphImpl::linkAtEnd(OdInt32 nodeIndex, OdInt32 edgeIndex, bool incoming) {
  // The members of one list: a node's first and last edge, an edge's previous and next.
  OdInt32 Node::*const first = incoming ? &Node::m_firstIn : &Node::m_firstOut;
  // Choosing the members once lets the same steps below serve both the incoming and the outgoing
  // list.
  OdInt32 Node::*const last = incoming ? &Node::m_lastIn : &Node::m_lastOut;
  OdInt32 Edge::*const previous = incoming ? &Edge::m_prevIn : &Edge::m_prevOut;
  OdInt32 Edge::*const next = incoming ? &Edge::m_nextIn : &Edge::m_nextOut;
  Node& node = m_nodes[OdUInt32(nodeIndex)];
  Edge& edge = m_edges[OdUInt32(edgeIndex)];
  // The old last edge is read before it is replaced. With edges 0 and 2 in the list, adding 4
  // gives it previous 2 and next -1, sets the next of 2 to 4 and makes 4 the last; the first stays
  // 0. In an empty list the new edge becomes first and last.
  edge.*previous = node.*last;
  edge.*next = -1;
  if (node.*last >= 0)
    m_edges[OdUInt32(node.*last)].*next = edgeIndex;
  else
    node.*first = edgeIndex;
  node.*last = edgeIndex;
}

// The edge must be in the array before it is linked, since the lists name it by index. An edge
// from a node to itself enters both lists of that node, which use separate links.
OdInt32 OdDbEvalGraphImpl::appendEdge(OdInt32 from, OdInt32 to) {
  const OdInt32 index = OdInt32(m_edges.length());
  Edge edge;
  edge.m_from = from;
  edge.m_to = to;
  m_edges.append(edge);
  linkAtEnd(from, index, false);
  linkAtEnd(to, index, true);
  return index;
}

// Derives the lists and pairs afresh from the edges' ends and flags. It has to follow each removal
// from the edge array, after which the stored links and pairs name shifted or vanished edges. The
// ends themselves must already be correct.
void OdDbEvalGraphImpl::rebuildLinks() {
  const OdUInt32 edgeCount = m_edges.length();
  for (Node& node : m_nodes)
    node.m_firstIn = node.m_lastIn = node.m_firstOut = node.m_lastOut = -1;
  // Each node's lists in edge-index order; an end that names no node is in no list.
  const auto isNode = [&](OdInt32 index) {
    return index >= 0 && OdUInt32(index) < m_nodes.length();
  };
  for (OdUInt32 i = 0; i < edgeCount; ++i) {
    // An edge with one bad end is still listed at its good end.
    if (isNode(m_edges[i].m_from))
      linkAtEnd(m_edges[i].m_from, OdInt32(i), false);
    if (isNode(m_edges[i].m_to))
      linkAtEnd(m_edges[i].m_to, OdInt32(i), true);
  }
  // A pair whose other half went no longer names an edge.
  for (OdUInt32 i = 0; i < edgeCount; ++i)
    m_edges[i].m_pair = -1;
  // Finds the other half of each two-way edge by looking among the target's outgoing edges for one
  // that leads back. With edges 0: 0 to 1, 1: 1 to 2 and 2: 1 to 0, where 0 and 2 are two-way,
  // node 1 offers edges 1 and 2; edge 2 returns to node 0, so 0 and 2 become a pair. This needs
  // the lists built above.
  for (OdUInt32 i = 0; i < edgeCount; ++i) {
    const Edge edge = m_edges[i];
    if (!(edge.m_flags & OdDbEvalGraph::kBidirectional) || !isNode(edge.m_to))
      continue;
    for (const OdInt32 back : edgeList(edge.m_to, false)) {
      if (m_edges[OdUInt32(back)].m_to == edge.m_from) {
        m_edges[i].m_pair = back;
        m_edges[OdUInt32(back)].m_pair = OdInt32(i);
        break;
      }
    }
  }
}

// Clears the edges' traversal marks along with the nodes' marks, because activate() leaves them
// set and would pass over those edges the next time.
void OdDbEvalGraphImpl::resetActivation() {
  m_activeNodes.clear();
  for (Node& node : m_nodes)
    node.m_active = false;
  for (Edge& edge : m_edges)
    edge.m_flags &= ~OdUInt32(OdDbEvalGraph::kTraversedReverse);
}

// Turns the edge's node indexes into the ids callers know. Both ends must name nodes.
OdDbEvalEdgeInfo OdDbEvalGraphImpl::edgeInfo(const Edge& edge) const {
  OdDbEvalEdgeInfo info;
  info.from = m_nodes[OdUInt32(edge.m_from)].m_nodeId;
  info.to = m_nodes[OdUInt32(edge.m_to)].m_nodeId;
  info.flags = edge.m_flags;
  info.refCount = edge.m_refCount;
  return info;
}

void OdDbEvalGraphImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                         OdDb::DwgVersion version) {
  // The graph is converted before its nodes' expressions. Those are opened for write because their
  // own conversion may erase or replace them.
  OdDbObjectImpl::decomposeForSave(object, format, version);
  for (OdUInt32 k = 0; k < m_nodes.length(); ++k) {
    const OdDbEvalExprPtr expression = expressionAt(OdInt32(k), OdDb::kForWrite);
    if (!expression.isNull())
      OdDbObjectImpl::getImpl(expression)->decomposeForSave(expression, format, version);
  }
}

void OdDbEvalGraphImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                       OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  const OdDbDatabaseImpl* database = databaseImpl();
  // While the database has a filer controller, just the graph's own step runs and the expressions
  // are not opened from here.
  if (database && !database->m_pFilerController.isNull())
    return;
  for (OdUInt32 k = 0; k < m_nodes.length(); ++k) {
    const OdDbEvalExprPtr expression = expressionAt(OdInt32(k), OdDb::kForWrite);
    if (!expression.isNull())
      OdDbObjectImpl::getImpl(expression)->composeForLoad(expression, format, version, auditInfo);
  }
}

namespace {

// Lets the transient nodes' expressions go, each forgetting the graph.
void releaseHeldExpressions(OdDbEvalGraph* graph, OdDbEvalGraphImpl* impl) {
  // The DWG and DXF readers call this before they clear the node array, while the expressions can
  // still be reached through it.
  for (OdDbEvalGraphImpl::Node& node : impl->m_nodes) {
    if (node.m_pExpression.isNull())
      continue;
    OdDbEvalExprImpl* expression = OdDbEvalExprImpl::getImpl(node.m_pExpression);
    // An expression that by now points to another graph keeps that pointer.
    if (expression->m_pOwnerGraph == graph)
      expression->m_pOwnerGraph = nullptr;
    node.m_pExpression.release();
  }
}

// The ids of a node's two ends hear of an edge change through `notify`.
template <class Notify>
void notifyEnds(const OdDbEvalGraphImpl* impl, OdInt32 first, OdInt32 second, Notify notify) {
  // Takes node indexes, not ids, and passes true for the first end and false for the second. An
  // edge from a node to itself is reported once, and an end without an expression is passed over.
  if (const OdDbEvalExprPtr expression = impl->expressionAt(first, OdDb::kForRead))
    notify(expression.get(), true);
  if (second == first)
    return;
  if (const OdDbEvalExprPtr expression = impl->expressionAt(second, OdDb::kForRead))
    notify(expression.get(), false);
}

} // namespace

// --- nodes ---

OdDbEvalNodeId OdDbEvalGraph::insertNode(OdDbEvalExpr* expression) {
  requireOpenForWrite();
  if (!expression)
    throw OdError(eNullObjectPointer);
  OdDbEvalGraphImpl* impl = graphImpl(this);
  OdDbEvalExprImpl* expressionImpl = OdDbEvalExprImpl::getImpl(expression);
  // Inserting the same expression twice gives its existing id and calls no hook. The test for a
  // null id matters: an expression outside a database has a null object id too and would otherwise
  // match any node without one.
  for (const OdDbEvalGraphImpl::Node& node : impl->m_nodes) {
    if (node.m_pExpression.get() == expression ||
        (!node.m_expressionId.isNull() && node.m_expressionId == expressionImpl->objectId()))
      return node.m_nodeId;
  }
  OdDbEvalGraphImpl::Node node;
  // The counter moves on and is not lowered by an erase: with ids 1 to 3 given and 3 erased, the
  // next node gets 4.
  node.m_nodeId = ++impl->m_lastNodeId;
  // In a resident graph the expression ends up in the database with the graph as its owner, and
  // the node keeps just its id.
  if (impl->isResident()) {
    if (expressionImpl->isResident())
      expression->setOwnerId(impl->objectId());
    else
      impl->database()->addObject(expression, impl->objectId());
    node.m_expressionId = expressionImpl->objectId();
  } else {
    // The node's pointer is counted and the expression's pointer back is not, so the two do not
    // keep each other alive.
    node.m_pExpression = expression;
    expression->setOwnerGraph(this);
    // Tells addToDatabase() that there are held expressions to move into the database.
    impl->m_nodesResident = false;
  }
  impl->m_nodes.append(node);
  // The id is set and the node is in the array before the hook runs, so the hook can already look
  // itself up in the graph.
  expression->setNodeId(node.m_nodeId);
  expression->onAddedToGraph(this);
  return node.m_nodeId;
}

bool OdDbEvalGraph::eraseNodeOf(OdDbEvalExpr* expression) {
  if (!expression)
    return false;
  const OdDbEvalGraphImpl* impl = graphImpl(this);
  const OdDbEvalExprImpl* expressionImpl = OdDbEvalExprImpl::getImpl(expression);
  // Node ids repeat between graphs, so the expression must be shown to belong to this one before
  // its id is used. The test for a null graph id keeps an expression without owner from matching a
  // graph that is not in a database.
  const bool owned =
      expressionImpl->isResident()
          ? !impl->objectId().isNull() && expressionImpl->ownerId() == impl->objectId()
          : expressionImpl->m_pOwnerGraph == this;
  return owned && eraseNode(expressionImpl->m_nodeId);
}

bool OdDbEvalGraph::eraseNode(OdDbEvalNodeId nodeId) {
  requireOpenForWrite();
  OdDbEvalGraphImpl* impl = graphImpl(this);
  const OdInt32 removed = impl->nodeIndex(nodeId);
  if (removed < 0)
    return false;
  // Goes from the last edge down, so that a removal moves just the edges already looked at.
  for (OdInt32 i = OdInt32(impl->m_edges.length()) - 1; i >= 0; --i) {
    // A copy, because the element itself is removed below.
    const OdDbEvalGraphImpl::Edge edge = impl->m_edges[OdUInt32(i)];
    if (edge.m_from != removed && edge.m_to != removed)
      continue;
    // The hook runs once per edge, so a neighbour joined by both halves of a two-way edge hears of
    // the removal twice.
    const OdInt32 neighbour = edge.m_from == removed ? edge.m_to : edge.m_from;
    if (const OdDbEvalExprPtr expression = impl->expressionAt(neighbour, OdDb::kForRead))
      expression->onNeighbourRemoved(nodeId);
    impl->m_edges.removeAt(OdUInt32(i));
  }
  // The node is still in the array at this point, so its expression can be reached; its edges are
  // already gone.
  if (const OdDbEvalExprPtr expression = impl->expressionAt(removed, OdDb::kForRead))
    expression->onRemovedFromGraph(this);
  impl->m_nodes.removeAt(OdUInt32(removed));
  // Nodes behind the removed one moved down by one. With node 1 removed, an edge from 3 to 2
  // becomes 2 to 1. No remaining edge names the removed node itself.
  for (OdDbEvalGraphImpl::Edge& edge : impl->m_edges) {
    if (edge.m_from > removed)
      --edge.m_from;
    if (edge.m_to > removed)
      --edge.m_to;
  }
  // The activation keeps its order without the node.
  IndexArray active;
  // The active list holds indexes too: 0, 1, 3 without node 1 becomes 0, 2.
  for (const OdInt32 index : impl->m_activeNodes) {
    if (index != removed)
      active.append(index > removed ? index - 1 : index);
  }
  impl->m_activeNodes = active;
  // Comes last, as it relies on the corrected ends of the edges.
  impl->rebuildLinks();
  return true;
}

void OdDbEvalGraph::listNodeIds(OdDbEvalNodeIdArray& nodeIds) const {
  requireOpenForRead();
  // Appends to whatever the array already holds, in node order.
  for (const OdDbEvalGraphImpl::Node& node : graphImpl(this)->m_nodes)
    nodeIds.append(node.m_nodeId);
}

OdDbEvalExprPtr OdDbEvalGraph::openNode(OdDbEvalNodeId nodeId, OdDb::OpenMode mode) const {
  requireOpenForRead();
  const OdDbEvalGraphImpl* impl = graphImpl(this);
  const OdInt32 index = impl->nodeIndex(nodeId);
  // An id that is no node gives null, as does a node whose expression cannot be opened.
  return index < 0 ? OdDbEvalExprPtr() : impl->expressionAt(index, mode);
}

// --- edges ---

namespace {

// Adds the edge or counts it once more; its index, or -1 when either id is no node.
OdInt32 addEdge(OdDbEvalGraphImpl* impl, OdDbEvalNodeId fromId, OdDbEvalNodeId toId) {
  const OdInt32 from = impl->nodeIndex(fromId);
  const OdInt32 to = impl->nodeIndex(toId);
  if (from < 0 || to < 0)
    return -1;
  // Two nodes share at most one edge per direction; linking them again raises its count, and
  // unlinkNodes() has to be called as often before the edge goes.
  const OdInt32 existing = impl->edgeIndex(from, to);
  if (existing >= 0) {
    ++impl->m_edges[OdUInt32(existing)].m_refCount;
    return existing;
  }
  return impl->appendEdge(from, to);
}

} // namespace

bool OdDbEvalGraph::linkNodes(OdDbEvalNodeId fromId, OdDbEvalNodeId toId, bool bidirectional) {
  requireOpenForWrite();
  OdDbEvalGraphImpl* impl = graphImpl(this);
  // Both ids are checked here, so the second call below cannot fail for want of a node.
  const OdInt32 forward = addEdge(impl, fromId, toId);
  if (forward < 0)
    return false;
  const OdInt32 from = impl->m_edges[OdUInt32(forward)].m_from;
  const OdInt32 to = impl->m_edges[OdUInt32(forward)].m_to;
  notifyEnds(impl, from, to, [&](OdDbEvalExpr* expression, bool) {
    expression->onEdgeAdded(fromId, toId, bidirectional);
  });
  if (!bidirectional)
    return true;
  // The edge back may exist already from an earlier link; then it is counted once more and made a
  // half of the pair. Adding it appends at the end, so the index in `forward` stays valid.
  const OdInt32 backward = addEdge(impl, toId, fromId);
  notifyEnds(impl, from, to,
             [&](OdDbEvalExpr* expression, bool) { expression->onEdgeAdded(toId, fromId, true); });
  // These references are taken after both edges are in place, since an append may move the array.
  OdDbEvalGraphImpl::Edge& first = impl->m_edges[OdUInt32(forward)];
  first.m_flags |= kBidirectional;
  first.m_pair = backward;
  OdDbEvalGraphImpl::Edge& second = impl->m_edges[OdUInt32(backward)];
  second.m_flags |= kBidirectional;
  second.m_pair = forward;
  return true;
}

bool OdDbEvalGraph::linkNodes(OdDbEvalNodeId fromId, OdDbEvalNodeId toId) {
  return linkNodes(fromId, toId, false);
}

bool OdDbEvalGraph::unlinkNodes(OdDbEvalNodeId fromId, OdDbEvalNodeId toId) {
  requireOpenForWrite();
  OdDbEvalGraphImpl* impl = graphImpl(this);
  const OdInt32 from = impl->nodeIndex(fromId);
  const OdInt32 to = impl->nodeIndex(toId);
  const OdInt32 index = from < 0 || to < 0 ? -1 : impl->edgeIndex(from, to);
  if (index < 0)
    return false;
  OdDbEvalGraphImpl::Edge& edge = impl->m_edges[OdUInt32(index)];
  // The stored pair may come from a file, so it is used only when it lies in the array and names
  // another edge; otherwise the edge is treated as one-way.
  const OdInt32 pair = (edge.m_flags & kBidirectional) && edge.m_pair >= 0 &&
                               OdUInt32(edge.m_pair) < impl->m_edges.length() &&
                               edge.m_pair != index
                           ? edge.m_pair
                           : -1;
  // Both halves of a two-way edge are counted down together, as linkNodes() counted them up.
  --edge.m_refCount;
  if (pair >= 0)
    --impl->m_edges[OdUInt32(pair)].m_refCount;
  if (impl->m_edges[OdUInt32(index)].m_refCount <= 0) {
    // The higher index first, so that the lower one still names its edge.
    const OdInt32 higher = pair > index ? pair : index;
    const OdInt32 lower = pair > index ? index : pair;
    // With index 2 and pair 5, edge 5 goes first and 2 still names the right edge. Without a pair,
    // `higher` is the index and `lower` is -1, so one edge goes.
    impl->m_edges.removeAt(OdUInt32(higher));
    if (lower >= 0)
      impl->m_edges.removeAt(OdUInt32(lower));
    impl->rebuildLinks();
  }
  // Removing edges moves no nodes, so the indexes still name the two ends. The hook runs on each
  // successful call, even when the count keeps the edge. The source hears the target's id and the
  // target the source's.
  notifyEnds(impl, from, to, [&](OdDbEvalExpr* expression, bool isSource) {
    expression->onEdgeRemoved(isSource ? toId : fromId);
  });
  return true;
}

void OdDbEvalGraph::inEdges(OdDbEvalNodeId nodeId, OdDbEvalEdgeInfoArray& edges) const {
  requireOpenForRead();
  const OdDbEvalGraphImpl* impl = graphImpl(this);
  const OdInt32 index = impl->nodeIndex(nodeId);
  if (index < 0)
    return;
  // The entries are appended in list order. An id that is no node leaves the array as it was, just
  // like a node without edges.
  for (const OdInt32 edge : impl->edgeList(index, true))
    edges.append(impl->edgeInfo(impl->m_edges[OdUInt32(edge)]));
}

void OdDbEvalGraph::outEdges(OdDbEvalNodeId nodeId, OdDbEvalEdgeInfoArray& edges) const {
  requireOpenForRead();
  const OdDbEvalGraphImpl* impl = graphImpl(this);
  const OdInt32 index = impl->nodeIndex(nodeId);
  if (index < 0)
    return;
  for (const OdInt32 edge : impl->edgeList(index, false))
    edges.append(impl->edgeInfo(impl->m_edges[OdUInt32(edge)]));
}

bool OdDbEvalGraph::findEdge(OdDbEvalNodeId fromId, OdDbEvalNodeId toId,
                             OdDbEvalEdgeInfo& edge) const {
  requireOpenForRead();
  const OdDbEvalGraphImpl* impl = graphImpl(this);
  const OdInt32 from = impl->nodeIndex(fromId);
  const OdInt32 to = impl->nodeIndex(toId);
  const OdInt32 index = from < 0 || to < 0 ? -1 : impl->edgeIndex(from, to);
  if (index < 0)
    return false;
  // The caller's structure is written on success alone.
  edge = impl->edgeInfo(impl->m_edges[OdUInt32(index)]);
  return true;
}

void OdDbEvalGraph::reservedSlotA() {
  throw OdError(eNotImplementedYet);
}

void OdDbEvalGraph::reservedSlotB() {
  throw OdError(eNotImplementedYet);
}

void OdDbEvalGraph::reservedSlotC() {
  throw OdError(eNotImplementedYet);
}

// --- activation and evaluation ---

bool OdDbEvalGraph::activate(const OdDbEvalNodeIdArray& nodeIds, OdDbEvalNodeIdArray* activeIds,
                             OdRxObject* /*unused*/) {
  requireOpenForRead();
  OdDbEvalGraphImpl* impl = graphImpl(this);
  // Each activation starts afresh and replaces the one before.
  impl->resetActivation();
  for (const OdDbEvalNodeId nodeId : nodeIds) {
    const OdInt32 index = impl->nodeIndex(nodeId);
    if (index < 0) {
      // One unknown id drops the nodes already entered, so a failed call leaves no partial
      // activation for evaluate() to run.
      impl->resetActivation();
      return false;
    }
    impl->m_activeNodes.append(index);
    impl->m_nodes[OdUInt32(index)].m_active = true;
  }
  // Breadth first: the list grows behind the entry being visited, so the nodes of one wave are
  // visited before those they reach. A node reached over one half of a pair does not lead back
  // over the other half.
  for (OdUInt32 visited = 0; visited < impl->m_activeNodes.length(); ++visited) {
    // With edges 1 to 2, 1 to 3, 2 to 4 and 3 to 4 and start node 1, the order is 1, 2, 3, 4: node
    // 2 enters 4, and node 3 then finds it active. The active mark lets each reached node in once
    // and so ends the walk on a cycle.
    const OdInt32 node = impl->m_activeNodes[visited];
    for (const OdInt32 index : impl->edgeList(node, false)) {
      const OdDbEvalGraphImpl::Edge edge = impl->m_edges[OdUInt32(index)];
      OdDbEvalGraphImpl::Node& target = impl->m_nodes[OdUInt32(edge.m_to)];
      if (target.m_active || (edge.m_flags & kTraversedReverse))
        continue;
      // The pair index is checked before use, as it may have been read from a file.
      if ((edge.m_flags & kBidirectional) && edge.m_pair >= 0 &&
          OdUInt32(edge.m_pair) < impl->m_edges.length())
        impl->m_edges[OdUInt32(edge.m_pair)].m_flags |= kTraversedReverse;
      target.m_active = true;
      impl->m_activeNodes.append(edge.m_to);
    }
  }
  if (activeIds) {
    // The start nodes come first, followed by the others in the order they were reached, which is
    // also the order of evaluation.
    for (const OdInt32 index : impl->m_activeNodes)
      activeIds->append(impl->m_nodes[OdUInt32(index)].m_nodeId);
  }
  return true;
}

bool OdDbEvalGraph::activate(const OdDbEvalNodeIdArray& nodeIds, OdDbEvalNodeIdArray* activeIds) {
  return activate(nodeIds, activeIds, nullptr);
}

bool OdDbEvalGraph::activate(const OdDbEvalNodeIdArray& nodeIds) {
  return activate(nodeIds, nullptr, nullptr);
}

bool OdDbEvalGraph::nodeActiveFlag(OdDbEvalNodeId nodeId, bool& active) const {
  requireOpenForRead();
  const OdDbEvalGraphImpl* impl = graphImpl(this);
  const OdInt32 index = impl->nodeIndex(nodeId);
  if (index < 0)
    return false;
  // The caller's flag is written just for an id that is a node.
  active = impl->m_nodes[OdUInt32(index)].m_active;
  return true;
}

bool OdDbEvalGraph::evaluate(const OdDbEvalContext* context) {
  requireOpenForRead();
  const OdDbEvalGraphImpl* impl = graphImpl(this);
  // Each pass takes the nodes as they are when it starts.
  const auto eachNode = [&](auto hook) {
    // Nodes a hook adds are not visited in the same pass, and the second bound ends the pass early
    // if a hook removes some.
    const OdUInt32 count = impl->m_nodes.length();
    for (OdUInt32 k = 0; k < count && k < impl->m_nodes.length(); ++k) {
      if (const OdDbEvalExprPtr expression = impl->expressionAt(OdInt32(k), OdDb::kForRead))
        hook(expression.get(), impl->m_nodes[k].m_active);
    }
  };
  // This pass reaches inactive nodes as well; the argument tells them apart.
  eachNode([](OdDbEvalExpr* expression, bool active) { expression->onEvaluationStart(active); });
  // Works on a copy, so an expression that changes the activation while it runs does not disturb
  // this loop.
  const IndexArray order = impl->m_activeNodes;
  for (const OdInt32 index : order) {
    const OdDbEvalExprPtr expression = impl->expressionAt(index, OdDb::kForWrite);
    // A node whose expression does not open is skipped and does not fail the evaluation.
    if (expression.isNull() || expression->evaluate(context))
      continue;
    // The first failure stops the loop. The abort pass then takes the place of the end pass and
    // reaches all nodes, including those not evaluated yet.
    eachNode([](OdDbEvalExpr* node, bool active) { node->onEvaluationAbort(active); });
    return false;
  }
  eachNode([](OdDbEvalExpr* expression, bool active) { expression->onEvaluationEnd(active); });
  return true;
}

bool OdDbEvalGraph::evaluate() {
  return evaluate(nullptr);
}

bool OdDbEvalGraph::evaluateFrom(const OdDbEvalContext* context,
                                 const OdDbEvalNodeIdArray* nodeIds) {
  requireOpenForRead();
  graphImpl(this)->resetActivation();
  // Null clears the activation and succeeds without running a hook. An empty list is different: it
  // activates nothing, but evaluate() still makes its start and end passes.
  if (!nodeIds)
    return true;
  return activate(*nodeIds) && evaluate(context);
}

// --- residency ---

OdResult OdDbEvalGraph::addToDatabase(OdDbDatabase* database) {
  OdDbEvalGraphImpl* impl = graphImpl(this);
  if (impl->isResident())
    return eAlreadyInDatabase;
  if (!database)
    return eNoDatabase;
  // The graph goes in first, because the expressions below need its object id as their owner.
  database->addObject(this);
  if (impl->m_nodesResident)
    return eOk;
  for (OdDbEvalGraphImpl::Node& node : impl->m_nodes) {
    // This second pointer keeps the expression alive after the node lets go of it at the end of
    // the loop.
    const OdDbEvalExprPtr expression = node.m_pExpression;
    if (expression.isNull())
      continue;
    OdDbEvalExprImpl* expressionImpl = OdDbEvalExprImpl::getImpl(expression);
    // An expression may already be resident; then it just gets the graph as owner. Its own
    // addToDatabase() sets no owner, so that step follows for both cases.
    if (!expressionImpl->isResident())
      expression->addToDatabase(database);
    node.m_expressionId = expressionImpl->objectId();
    expression->setOwnerId(impl->objectId());
    // Needed for an expression that was already resident, since addToDatabase() was not called on
    // it here.
    expressionImpl->m_pOwnerGraph = nullptr;
    // expressionAt() prefers a held expression to an id, so the node must let go for later opens
    // to go through the id and respect the mode.
    node.m_pExpression.release();
  }
  impl->m_nodesResident = true;
  return eOk;
}

bool OdDbEvalGraph::nodesResident() const {
  return graphImpl(this)->m_nodesResident;
}

// Goes from the object to its extension dictionary and from there to the entry under the key. Any
// missing step gives null, and so does an entry that is no graph. The mode applies to the graph;
// the dictionary is opened for read.
OdDbEvalGraphPtr OdDbEvalGraph::graphOf(const OdDbObject* object, const OdString& key,
                                        OdDb::OpenMode mode) {
  if (!object)
    return OdDbEvalGraphPtr();
  const OdDbObjectId dictionaryId = object->extensionDictionary();
  if (dictionaryId.isNull())
    return OdDbEvalGraphPtr();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForRead).get());
  if (dictionary.isNull())
    return OdDbEvalGraphPtr();
  const OdDbObjectId graphId = dictionary->getEntryId(key);
  if (graphId.isNull())
    return OdDbEvalGraphPtr();
  return OdDbEvalGraph::cast(graphId.openObjectOrNull(mode).get());
}

// --- copying ---

void OdDbEvalGraph::copyFromObject(const OdRxObject* source) {
  OdDbObject::copyFromObject(source);
  const OdDbEvalGraphPtr sourceGraph = OdDbEvalGraph::cast(source);
  if (sourceGraph.isNull())
    return;
  // A transient source's nodes file no ids: its expressions are cloned as a resident one's are.
  OdDbEvalGraphImpl* impl = graphImpl(this);
  const OdDbEvalGraphImpl* sourceImpl = graphImpl(sourceGraph);
  // A transient source with this flag set holds no expressions directly, so there is nothing to
  // clone from it.
  if (!sourceImpl->isResident() && sourceImpl->m_nodesResident)
    return;
  impl->m_nodesResident = false;
  for (OdDbEvalGraphImpl::Node& node : impl->m_nodes) {
    // A copied id would name the source's expression, and the two graphs would then share it.
    node.m_expressionId.setNull();
    // Matches the nodes by id, not by position in the array.
    const OdInt32 index = sourceImpl->nodeIndex(node.m_nodeId);
    const OdDbEvalExprPtr original =
        index < 0 ? OdDbEvalExprPtr() : sourceImpl->expressionAt(index, OdDb::kForRead);
    // The node stays in the copy with its edges but without an expression, so opening it gives
    // null.
    if (original.isNull())
      continue;
    const OdDbEvalExprPtr clone = OdDbEvalExpr::cast(original->cloneObject().get());
    if (clone.isNull())
      continue;
    clone->onCopiedIntoGraph(this);
    node.m_pExpression = clone;
  }
}

// --- filing ---

OdResult OdDbEvalGraph::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbEvalGraphImpl* impl = graphImpl(this);
  // Must come before the nodes are cleared, or an expression held elsewhere would keep a pointer
  // to this graph.
  releaseHeldExpressions(this, impl);
  impl->m_nodes.clear();
  impl->m_edges.clear();
  impl->m_activeNodes.clear();
  impl->m_nodesResident = true;
  impl->m_lastNodeId = filer->readUInt32();
  // The counter is filed twice; the second copy is read just to move past it.
  filer->readUInt32();
  // A node files seven integers and a reference, an edge ten integers.
  const OdUInt32 nodeCount = filer->checkedCount(filer->readInt32(), 14);
  for (OdUInt32 i = 0; i < nodeCount; ++i) {
    OdDbEvalGraphImpl::Node node;
    // The filed index and the constant word are dropped: a node's place in the array is its index.
    filer->readInt32();
    filer->readInt32();
    node.m_nodeId = filer->readUInt32();
    node.m_expressionId = filer->readHardOwnershipId();
    // The links are kept as filed and not rebuilt, which is why edgeList() checks each one.
    node.m_firstIn = filer->readInt32();
    node.m_lastIn = filer->readInt32();
    node.m_firstOut = filer->readInt32();
    node.m_lastOut = filer->readInt32();
    impl->m_nodes.append(node);
  }
  const OdUInt32 edgeCount = filer->checkedCount(filer->readInt32(), 20);
  for (OdUInt32 i = 0; i < edgeCount; ++i) {
    OdDbEvalGraphImpl::Edge edge;
    // The edge's filed index is skipped too. The ten values must be read in the order
    // writeDwgFields() uses.
    filer->readInt32();
    edge.m_flags = filer->readUInt32();
    edge.m_refCount = filer->readInt32();
    edge.m_from = filer->readInt32();
    edge.m_to = filer->readInt32();
    edge.m_prevIn = filer->readInt32();
    edge.m_nextIn = filer->readInt32();
    edge.m_prevOut = filer->readInt32();
    edge.m_nextOut = filer->readInt32();
    edge.m_pair = filer->readInt32();
    impl->m_edges.append(edge);
  }
  return eOk;
}

void OdDbEvalGraph::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbEvalGraphImpl* impl = graphImpl(this);
  filer->writeUInt32(impl->m_lastNodeId);
  filer->writeUInt32(impl->m_lastNodeId);
  filer->writeInt32(OdInt32(impl->m_nodes.length()));
  for (OdUInt32 i = 0; i < impl->m_nodes.length(); ++i) {
    const OdDbEvalGraphImpl::Node& node = impl->m_nodes[i];
    filer->writeInt32(OdInt32(i));
    filer->writeInt32(kNodeWord);
    filer->writeUInt32(node.m_nodeId);
    // A held expression has no id stored in the node, so its own object id is asked for, which is
    // null while it is in no database.
    filer->writeHardOwnershipId(node.m_pExpression.isNull()
                                    ? node.m_expressionId
                                    : OdDbObjectImpl::getImpl(node.m_pExpression)->objectId());
    filer->writeInt32(node.m_firstIn);
    filer->writeInt32(node.m_lastIn);
    filer->writeInt32(node.m_firstOut);
    filer->writeInt32(node.m_lastOut);
  }
  filer->writeInt32(OdInt32(impl->m_edges.length()));
  for (OdUInt32 i = 0; i < impl->m_edges.length(); ++i) {
    const OdDbEvalGraphImpl::Edge& edge = impl->m_edges[i];
    filer->writeInt32(OdInt32(i));
    filer->writeUInt32(edge.m_flags);
    filer->writeInt32(edge.m_refCount);
    filer->writeInt32(edge.m_from);
    filer->writeInt32(edge.m_to);
    filer->writeInt32(edge.m_prevIn);
    filer->writeInt32(edge.m_nextIn);
    filer->writeInt32(edge.m_prevOut);
    filer->writeInt32(edge.m_nextOut);
    filer->writeInt32(edge.m_pair);
  }
}

OdResult OdDbEvalGraph::readDxf(OdDbDxfFiler* filer) {
  OdDbEvalGraphImpl* impl = graphImpl(this);
  // Drops anything left from an earlier read, so that just data met by this one is applied.
  impl->m_pPendingXData.release();
  const OdResult result = OdDbObject::readDxf(filer);
  // Taken into a local so that the member is emptied whether or not the read succeeded.
  const OdResBufPtr pending = impl->m_pPendingXData;
  impl->m_pPendingXData.release();
  if (result == eOk && !pending.isNull())
    impl->setXData(pending, 16384, false);
  return result;
}

OdResult OdDbEvalGraph::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(OdDbObject::readDxfFields(filer),
                                                                  filer, kGraphMarker))
    return result;
  OdDbEvalGraphImpl* impl = graphImpl(this);
  // The two counters are required, and the old nodes and edges stay in place until both groups
  // have been met.
  if (!expectGroup(filer, 96))
    return eBadDxfSequence;
  impl->m_lastNodeId = filer->readUInt32();
  if (!expectGroup(filer, 97))
    return eBadDxfSequence;
  filer->readUInt32();
  releaseHeldExpressions(this, impl);
  impl->m_nodes.clear();
  impl->m_edges.clear();
  impl->m_activeNodes.clear();
  impl->m_nodesResident = true;

  while (!filer->atEndOfObject()) {
    // Each node starts with 91. Any other group ends the nodes and is put back for the edge loop.
    if (filer->nextItem() != 91) {
      filer->pushBackItem();
      break;
    }
    OdDbEvalGraphImpl::Node node;
    if (!expectGroup(filer, 93))
      return eBadDxfSequence;
    if (!expectGroup(filer, 95))
      return eBadDxfSequence;
    node.m_nodeId = filer->readUInt32();
    if (!expectGroup(filer, 360))
      return eBadDxfSequence;
    node.m_expressionId = filer->readObjectId();
    // The four links share group 92, so their order alone tells them apart.
    OdInt32* links[] = {&node.m_firstIn, &node.m_lastIn, &node.m_firstOut, &node.m_lastOut};
    for (OdInt32* link : links) {
      if (!expectGroup(filer, 92))
        return eBadDxfSequence;
      *link = filer->readInt32();
    }
    impl->m_nodes.append(node);
  }

  while (!filer->atEndOfObject()) {
    // A node takes exactly four groups of 92, so a further 92 here starts an edge.
    if (filer->nextItem() != 92) {
      filer->pushBackItem();
      break;
    }
    // The writer numbers the edges in order; an index out of that order would place the edge
    // outside the array.
    if (filer->readInt32() != OdInt32(impl->m_edges.length()))
      return eBadDxfSequence;
    impl->m_edges.append(OdDbEvalGraphImpl::Edge());
    OdDbEvalGraphImpl::Edge& edge = impl->m_edges.last();
    // The codes repeat, and a value's meaning comes from its place: flags, count, the two ends,
    // then five links ending with the pair. The first field is null because the flags are unsigned
    // and are read separately below.
    const int codes[] = {93, 94, 91, 91, 92, 92, 92, 92, 92};
    OdInt32* fields[] = {nullptr,         &edge.m_refCount, &edge.m_from,
                         &edge.m_to,      &edge.m_prevIn,   &edge.m_nextIn,
                         &edge.m_prevOut, &edge.m_nextOut,  &edge.m_pair};
    for (int i = 0; i < 9; ++i) {
      // An edge cut short keeps what it read and ends the reading.
      if (filer->nextItem() != codes[i]) {
        // The group that did not fit is put back for whoever reads on; nothing after the edges is
        // looked at in this case.
        filer->pushBackItem();
        return eOk;
      }
      if (fields[i])
        *fields[i] = filer->readInt32();
      else
        edge.m_flags = filer->readUInt32();
    }
  }

  if (filer->atEndOfObject())
    return eOk;
  // A 1001 group with the graph's own application name may follow the edges. Anything else is put
  // back and left to the caller.
  if (filer->nextItem() != 1001) {
    filer->pushBackItem();
    return eOk;
  }
  const OdString application = filer->readStringValue();
  if (application != kGraphNodeIdApp) {
    filer->pushBackItem();
    return eOk;
  }
  // This is the short form writeDxfFields() produces: the name followed at once by one integer.
  if (filer->nextItem() == 1071) {
    impl->m_graphNodeIdValue = filer->readInt32();
    return eOk;
  }
  // The application's extended data: its items up to the next application or the end, kept for
  // the object's extended data once the base has read the rest.
  filer->pushBackItem();
  OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, application);
  // Points to the end of the chain, so each item is attached without walking the chain from its
  // start.
  OdResBufPtr last = chain;
  while (!filer->atEndOfObject()) {
    // Looks at the next code and puts the item back, so that readResBuf() can take it whole and
    // another application's 1001 stays unread.
    const int code = filer->nextItem();
    filer->pushBackItem();
    if (code == 1001)
      break;
    const OdResBufPtr item = filer->readResBuf();
    if (item.isNull())
      break;
    last->setNext(item);
    last = item;
  }
  // readDxf() picks this up once the base has finished.
  impl->m_pPendingXData = chain;
  return eOk;
}

void OdDbEvalGraph::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbEvalGraphImpl* impl = graphImpl(this);
  filer->writeSubclassMarker(OdString(kGraphMarker));
  filer->writeUInt32(96, impl->m_lastNodeId);
  filer->writeUInt32(97, impl->m_lastNodeId);
  // The order of groups must stay as it is, since the reader accepts nodes and edges just in this
  // sequence.
  for (OdUInt32 i = 0; i < impl->m_nodes.length(); ++i) {
    const OdDbEvalGraphImpl::Node& node = impl->m_nodes[i];
    filer->writeInt32(91, OdInt32(i));
    filer->writeInt32(93, kNodeWord);
    filer->writeUInt32(95, node.m_nodeId);
    filer->writeObjectId(360, node.m_pExpression.isNull()
                                  ? node.m_expressionId
                                  : OdDbObjectImpl::getImpl(node.m_pExpression)->objectId());
    filer->writeInt32(92, node.m_firstIn);
    filer->writeInt32(92, node.m_lastIn);
    filer->writeInt32(92, node.m_firstOut);
    filer->writeInt32(92, node.m_lastOut);
  }
  for (OdUInt32 i = 0; i < impl->m_edges.length(); ++i) {
    const OdDbEvalGraphImpl::Edge& edge = impl->m_edges[i];
    filer->writeInt32(92, OdInt32(i));
    filer->writeUInt32(93, edge.m_flags);
    filer->writeInt32(94, edge.m_refCount);
    filer->writeInt32(91, edge.m_from);
    filer->writeInt32(91, edge.m_to);
    filer->writeInt32(92, edge.m_prevIn);
    filer->writeInt32(92, edge.m_nextIn);
    filer->writeInt32(92, edge.m_prevOut);
    filer->writeInt32(92, edge.m_nextOut);
    filer->writeInt32(92, edge.m_pair);
  }
  // The application value is written just for a graph without edges and when it is not zero; the
  // reader takes it from the same place, behind the last node.
  if (impl->m_edges.isEmpty() && impl->m_graphNodeIdValue != 0) {
    filer->writeString(1001, OdString(kGraphNodeIdApp));
    filer->writeInt32(1071, impl->m_graphNodeIdValue);
  }
}

// --- undo ---

void OdDbEvalGraph::recordGraphCopyRelease(const OdDbObjectId& referenceId) {
  // No full copy of the graph is recorded for undo, as the short record below is enough; the graph
  // is still marked modified.
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  if (auto* filer = static_cast<OdDbUndoFiler*>(undoFiler())) {
    // The class comes first because applyPartialUndo() is chosen by it. The operation code and the
    // reference follow in the order that function reads them.
    filer->writeClass(classDescriptor());
    filer->writeInt16(kUndoReleaseGraphCopy);
    filer->writeSoftPointerId(referenceId);
  }
}

void OdDbEvalGraph::applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) {
  // A record of another class belongs to a base, which reads its own layout.
  if (classObj != classDescriptor()) {
    OdDbObject::applyPartialUndo(undoFiler, classObj);
    return;
  }
  if (undoFiler->readInt16() != kUndoReleaseGraphCopy)
    return;
  const OdDbObjectId referenceId = undoFiler->readSoftPointerId();
  // The redo record names the same reference.
  recordGraphCopyRelease(referenceId);
  // Whatever holder the reference has now; a reference erased or gone has none to reach.
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(referenceId.openObjectOrNull(OdDb::kForRead).get());
  if (reference.isNull())
    return;
  const OdRxObjectPtr& holder = OdDbBlockReferenceImpl::getImpl(reference)->representationContext();
  // The reference may hold nothing or a context of another kind by now; the cast then gives null
  // and nothing is released.
  if (auto* copyHolder = dynamic_cast<OdDbEvalGraphCopyHolder*>(holder.get()))
    copyHolder->releaseGraphCopy();
}
