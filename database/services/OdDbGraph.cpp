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
  if (found != list.rend())
    list.erase(std::next(found).base());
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

void OdDbGraphNode::linkTo(OdDbGraphNode* other) {
  if (!m_pOwner)
    throw OdError(eInvalidOwnerObject);
  m_pOwner->insertEdge(this, other);
}

void OdDbGraphNode::unlinkAll() {
  if (!m_pOwner)
    throw OdError(eInvalidOwnerObject);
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
  while (m_first < m_nodes.size() && !m_nodes[m_first])
    ++m_first;
  return m_first < m_nodes.size() ? m_nodes[m_first] : nullptr;
}

OdDbGraphNode* OdDbGraph::node(std::size_t index) const {
  if (index >= m_count)
    throw OdError(eInvalidIndex);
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
  if (node->m_pOwner)
    throw OdError(eInvalidOwnerObject);
  node->m_pOwner = this;
  node->m_index = m_nodes.size();
  m_nodes.push_back(node);
  node->addReference();
  ++m_count;
}

void OdDbGraph::insertEdge(OdDbGraphNode* from, OdDbGraphNode* to) {
  if (!from || !to)
    throw OdError(eNullObjectPointer);
  if (from->m_pOwner != this || to->m_pOwner != this)
    throw OdError(eInvalidOwnerObject);
  if (std::find(from->m_outRefs.begin(), from->m_outRefs.end(), to) != from->m_outRefs.end())
    return;
  from->m_outRefs.push_back(to);
  if (from == root())
    to->markAs(OdDbGraphNode::kRootChild);
  to->m_inRefs.push_back(from);
}

void OdDbGraph::eraseNode(OdDbGraphNode* node) {
  if (!node)
    throw OdError(eNullObjectPointer);
  if (node->m_pOwner != this || node->m_index >= m_nodes.size() || m_nodes[node->m_index] != node)
    throw OdError(eInvalidOwnerObject);
  m_nodes[node->m_index] = nullptr;
  --m_count;
  node->unlinkAll();
  node->releaseReference();
  // Erased places are dropped once they outnumber the nodes left.
  if (m_nodes.size() > 2 * m_count + 16)
    compact();
}

void OdDbGraph::releaseAllNodes() {
  std::vector<OdDbGraphNode*> nodes;
  nodes.swap(m_nodes);
  m_first = 0;
  m_count = 0;
  for (OdDbGraphNode* node : nodes) {
    if (node)
      node->releaseReference();
  }
}

void OdDbGraph::compact() const {
  std::size_t kept = 0;
  for (OdDbGraphNode* node : m_nodes) {
    if (!node)
      continue;
    node->m_index = kept;
    m_nodes[kept++] = node;
  }
  m_nodes.resize(kept);
  m_first = 0;
}
