/*
 * Keeps a directed graph in which each edge stands in the lists of both its end nodes, and finds
 * the cyclic part by peeling off the nodes that cannot be on a cycle. Erasing a node leaves a null
 * place in the node list, so the other nodes' recorded places stay right until a compaction
 * renumbers them. Cycle results are kept until an edge change marks them stale, and detectCycles
 * computes them again only then. The graph's reference to a node lasts from insertNode to
 * eraseNode or releaseAllNodes.
 */
#include "database/services/OdDbGraph.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>

namespace {

OdRxObjectPtr newGraphNode() {
  return OdRxObjectImpl<OdDbGraphNode>::createObject();
}

// Removes the one occurrence of the node from the list, looked for from the end: edges are
// mostly removed in the reverse order of their making.
void removeEdge(std::vector<OdDbGraphNode*>& list, const OdDbGraphNode* node) {
  const auto found = std::find(list.rbegin(), list.rend(), node);
  // The base of a reverse iterator lies one past its element, hence the step first. For a match in
  // the last of three places, found.base() is the end and next(found).base() is index 2.
  if (found != list.rend())
    list.erase(std::next(found).base());
}

// Removes the first occurrence of the node from the list.
void removeFirst(std::vector<OdDbGraphNode*>& list, const OdDbGraphNode* node) {
  const auto found = std::find(list.begin(), list.end(), node);
  if (found != list.end())
    list.erase(found);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbGraphNode, OdRxObject, newGraphNode)

OdDbGraphNode::~OdDbGraphNode() = default;

OdDbGraphNode* OdDbGraphNode::out(std::size_t index) const {
  if (index >= m_outRefs.size())
    throw OdError(eInvalidIndex);
  return m_outRefs[index];
}

OdDbGraphNode* OdDbGraphNode::in(std::size_t index) const {
  if (index >= m_inRefs.size())
    throw OdError(eInvalidIndex);
  return m_inRefs[index];
}

OdDbGraphNode* OdDbGraphNode::cycleOut(std::size_t index) const {
  if (index >= m_cycleOut.size())
    throw OdError(eInvalidIndex);
  return m_cycleOut[index];
}

OdDbGraphNode* OdDbGraphNode::cycleIn(std::size_t index) const {
  if (index >= m_cycleIn.size())
    throw OdError(eInvalidIndex);
  return m_cycleIn[index];
}

void OdDbGraphNode::linkTo(OdDbGraphNode* other) {
  if (!m_pOwner)
    throw OdError(eInvalidOwnerObject);
  // Checks both nodes before anything changes, so a failed link leaves the cycle state alone.
  m_pOwner->insertEdge(this, other);
  m_pOwner->setCyclesStale();
}

void OdDbGraphNode::unlinkAll() {
  if (!m_pOwner)
    throw OdError(eInvalidOwnerObject);
  // Asked before the edges go, and only while the cycle lists are current. A node off every cycle
  // can lose its edges without changing the cyclic part, so the results stay valid.
  if (!m_pOwner->areCyclesStale() && isOnCycle())
    m_pOwner->setCyclesStale();
  // An edge from the node to itself stands in both of its own lists; this loop removes both ends,
  // and the next one no longer meets it.
  while (!m_inRefs.empty()) {
    removeEdge(m_inRefs.back()->m_outRefs, this);
    m_inRefs.pop_back();
  }
  while (!m_outRefs.empty()) {
    removeEdge(m_outRefs.back()->m_inRefs, this);
    m_outRefs.pop_back();
  }
}

OdDbGraph::~OdDbGraph() {
  releaseAllNodes();
}

OdDbGraphNode* OdDbGraph::root() const {
  // The first place only moves forward over erased nodes, so repeated calls do not walk them
  // again. When the root is erased, the next node in insertion order takes its part.
  while (m_first < m_nodes.size() && !m_nodes[m_first])
    ++m_first;
  return m_first < m_nodes.size() ? m_nodes[m_first] : nullptr;
}

OdDbGraphNode* OdDbGraph::node(std::size_t index) const {
  if (index >= m_count)
    throw OdError(eInvalidIndex);
  // The index counts the nodes left, not the places. With places A, null, C, index 1 means C,
  // which is right only after the gap is closed.
  if (m_count != m_nodes.size())
    compact();
  return m_nodes[index];
}

OdDbGraphNode* OdDbGraph::findNode(const void* data) const {
  for (OdDbGraphNode* candidate : m_nodes) {
    if (candidate && candidate->m_pData == data)
      return candidate;
  }
  return nullptr;
}

void OdDbGraph::insertNode(OdDbGraphNode* node) {
  if (!node)
    throw OdError(eNullObjectPointer);
  if (node->m_pOwner || node->m_detached)
    throw OdError(eInvalidOwnerObject);
  node->m_pOwner = this;
  // Lets eraseNode go straight to the place without a search.
  node->m_index = m_nodes.size();
  m_nodes.push_back(node);
  node->addReference();
  ++m_count;
  ++m_acyclicCount; // a node without edges lies on no cycle
}

void OdDbGraph::insertEdge(OdDbGraphNode* from, OdDbGraphNode* to) {
  if (!from || !to)
    throw OdError(eNullObjectPointer);
  if (from->m_pOwner != this || to->m_pOwner != this)
    throw OdError(eInvalidOwnerObject);
  // Keeps edges unique, which the removal helpers count on: they take out a single occurrence.
  if (std::find(from->m_outRefs.begin(), from->m_outRefs.end(), to) != from->m_outRefs.end())
    return;
  from->m_outRefs.push_back(to);
  if (from == root())
    to->markAs(OdDbGraphNode::kRootChild);
  to->m_inRefs.push_back(from);
  m_cyclesStale = true;
}

void OdDbGraph::eraseNode(OdDbGraphNode* node) {
  if (!node)
    throw OdError(eNullObjectPointer);
  // The recorded place must hold this very node, or another node's place would be cleared.
  if (node->m_pOwner != this || node->m_index >= m_nodes.size() || m_nodes[node->m_index] != node)
    throw OdError(eInvalidOwnerObject);
  m_nodes[node->m_index] = nullptr;
  --m_count;
  // Needs the owner still set, as unlinkAll throws without one.
  node->unlinkAll();
  // Left for good: linking or unlinking it later finds no graph.
  node->m_pOwner = nullptr;
  node->m_detached = true;
  // Results still current here mean that the node was on no cycle, since unlinkAll would have made
  // them stale otherwise; it was therefore counted as acyclic.
  if (!m_cyclesStale)
    --m_acyclicCount;
  // May destroy the node, so nothing touches it afterwards. With 10 nodes left, the compaction
  // below starts at 37 places.
  node->releaseReference();
  // Erased places are dropped once they outnumber the nodes left.
  if (m_nodes.size() > 2 * m_count + 16)
    compact();
}

void OdDbGraph::releaseAllNodes() {
  std::vector<OdDbGraphNode*> nodes;
  // The graph is already empty and consistent when the first release runs, whatever a node's
  // destruction sets off.
  nodes.swap(m_nodes);
  m_first = 0;
  m_count = 0;
  m_acyclicCount = 0;
  m_cyclesStale = false;
  for (OdDbGraphNode* node : nodes) {
    if (!node)
      continue;
    node->m_pOwner = nullptr;
    node->m_detached = true;
    node->releaseReference();
  }
}

bool OdDbGraph::detectCycles(OdDbGraphNode* start) {
  if (start && start->m_pOwner != this)
    throw OdError(eInvalidOwnerObject);
  if (m_cyclesStale) {
    if (m_count != m_nodes.size())
      compact();
    std::vector<OdDbGraphNode*> stack;
    stack.reserve(m_nodes.size());
    m_acyclicCount = 0;
    const auto queue = [&stack](OdDbGraphNode* node) {
      // The mark keeps a node from standing on the stack twice, for instance when the start node
      // is seeded a second time by the loop over all nodes.
      if (!node->isMarkedAs(OdDbGraphNode::kQueued) &&
          (node->m_cycleIn.empty() || node->m_cycleOut.empty())) {
        stack.push_back(node);
        node->markAs(OdDbGraphNode::kQueued);
      }
    };
    const auto seed = [&queue](OdDbGraphNode* node) {
      // The search eats up copies; the real edges stay as they are.
      node->m_cycleOut = node->m_outRefs;
      node->m_cycleIn = node->m_inRefs;
      queue(node);
    };
    for (OdDbGraphNode* node : m_nodes) {
      node->m_cycleOut.clear();
      node->m_cycleIn.clear();
    }
    if (start)
      seed(start);
    for (OdDbGraphNode* node : m_nodes)
      seed(node);
    // Nodes without an in-edge or an out-edge left lie on no cycle: they are taken out with
    // their edges until only the cyclic part remains.
    while (!stack.empty()) {
      // With A to B, B to C and C to B, only A lacks an in-edge. Taking it out leaves B and C one
      // edge each way, so the count stops at 1 of 3 and the graph has a cycle. A node on a path
      // from one cycle to another keeps edges on both sides and stays as well.
      ++m_acyclicCount;
      OdDbGraphNode* node = stack.back();
      stack.pop_back();
      node->markAsNot(OdDbGraphNode::kQueued);
      while (!node->m_cycleIn.empty()) {
        OdDbGraphNode* source = node->m_cycleIn.back();
        removeFirst(source->m_cycleOut, node);
        // Follows the removal, because losing this edge may have emptied the neighbour's list.
        queue(source);
        node->m_cycleIn.pop_back();
      }
      while (!node->m_cycleOut.empty()) {
        OdDbGraphNode* target = node->m_cycleOut.back();
        removeFirst(target->m_cycleIn, node);
        queue(target);
        node->m_cycleOut.pop_back();
      }
    }
    m_cyclesStale = false;
  }
  return m_acyclicCount < static_cast<OdInt32>(m_count);
}

void OdDbGraph::compact() const {
  std::size_t kept = 0;
  for (OdDbGraphNode* node : m_nodes) {
    if (!node)
      continue;
    node->m_index = kept;
    // The write place never passes the read place, so no node is overwritten before it has been
    // visited.
    m_nodes[kept++] = node;
  }
  m_nodes.resize(kept);
  m_first = 0;
}
