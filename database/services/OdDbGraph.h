#pragma once
// A small directed graph of the database engine: nodes are counted run-time objects that carry an
// untyped data pointer and keep both directions of every edge; the graph holds one reference to
// each of its nodes, in the order they were inserted (the first is the root). Edges are raw
// pointers and exist at most once. The graph finds the nodes that lie on cycles (detectCycles).
// Derived graphs (the block-reference graph of the audit, the xref graph) use the free flag bits
// and the data.

#include "runtime/objects/RxObject.h"

#include <cstddef>
#include <vector>

class OdDbGraph;

class OdDbGraphNode : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbGraphNode);

public:
  // Flag bits of the graph; the others are free for derived graphs.
  enum Flags : OdUInt8 {
    kQueued = 0x04,    // on the work stack of a cycle search
    kRootChild = 0x10, // the root node has an edge to this node
  };

  OdDbGraphNode() = default;
  ~OdDbGraphNode() override;
  OdDbGraphNode(const OdDbGraphNode&) = delete;
  OdDbGraphNode& operator=(const OdDbGraphNode&) = delete;

  void* data() const { return m_pData; }
  void setData(void* data) { m_pData = data; }

  OdUInt8 flags() const { return m_flags; }
  bool isMarkedAs(OdUInt8 flags) const { return (m_flags & flags) != 0; }
  void markAs(OdUInt8 flags) { m_flags = static_cast<OdUInt8>(m_flags | flags); }
  void markAsNot(OdUInt8 flags) { m_flags = static_cast<OdUInt8>(m_flags & ~flags); }

  // The nodes this node refers to, and those that refer to it, in the order the edges were made.
  std::size_t numOut() const { return m_outRefs.size(); }
  OdDbGraphNode* out(std::size_t index) const;
  std::size_t numIn() const { return m_inRefs.size(); }
  OdDbGraphNode* in(std::size_t index) const;
  // The graph the node is in; null before it is inserted and after it left its graph.
  OdDbGraph* owner() const { return m_pOwner; }
  // Whether the node left a graph (erased or released); it is never inserted again.
  bool isDetached() const { return m_detached; }

  // After a cycle search: the edges of the node that stay inside the cyclic part (empty for a
  // node on no cycle).
  std::size_t numCycleOut() const { return m_cycleOut.size(); }
  OdDbGraphNode* cycleOut(std::size_t index) const;
  std::size_t numCycleIn() const { return m_cycleIn.size(); }
  OdDbGraphNode* cycleIn(std::size_t index) const;
  bool isOnCycle() const { return !m_cycleOut.empty() || !m_cycleIn.empty(); }

  // An edge from this node to the other through the owner's insertEdge, the owner's cycles made
  // stale; OdError 187 without an owner (also for a node that left its graph).
  void linkTo(OdDbGraphNode* other);
  // Removes every edge to and from this node (a node on a cycle makes the cycles stale); OdError
  // 187 without an owner.
  void unlinkAll();

private:
  friend class OdDbGraph;

  void* m_pData = nullptr;
  OdUInt8 m_flags = 0;
  std::vector<OdDbGraphNode*> m_outRefs;
  std::vector<OdDbGraphNode*> m_inRefs;
  std::vector<OdDbGraphNode*> m_cycleOut;
  std::vector<OdDbGraphNode*> m_cycleIn;
  OdDbGraph* m_pOwner = nullptr;
  bool m_detached = false;
  // The node's place in the owner's node list while it is inserted.
  std::size_t m_index = 0;
};
using OdDbGraphNodePtr = OdSmartPtr<OdDbGraphNode>;

class OdDbGraph {
public:
  OdDbGraph() = default;
  // Releases every node (releaseAllNodes).
  virtual ~OdDbGraph();
  OdDbGraph(const OdDbGraph&) = delete;
  OdDbGraph& operator=(const OdDbGraph&) = delete;

  // The first node still in the graph; null when it is empty.
  OdDbGraphNode* root() const;
  std::size_t numNodes() const { return m_count; }
  // The nodes in insertion order; OdError 28 beyond them.
  OdDbGraphNode* node(std::size_t index) const;
  // The first node whose data is `data` (a walk over the nodes); null when none.
  OdDbGraphNode* findNode(const void* data) const;

  // The node joins the graph, which keeps a reference to it; OdError 20 for null, 187 when it
  // belongs to a graph (or did).
  void insertNode(OdDbGraphNode* node);
  // An edge from `from` to `to` unless it exists; OdError 20 for null, 187 for a node of another
  // graph. `to` becomes a root child when `from` is the root.
  void insertEdge(OdDbGraphNode* from, OdDbGraphNode* to);
  // Takes the node out with its edges and releases the graph's reference; OdError 20 for null,
  // 187 for a node that is not in the graph.
  void eraseNode(OdDbGraphNode* node);
  // Releases every node; the edges inside the nodes stay, and the nodes count as having left.
  void releaseAllNodes();

  // Recomputes the nodes on cycles when they are stale (a start node, which must be in the
  // graph, OdError 187, only changes the search order); true when the graph has a cycle.
  virtual bool detectCycles(OdDbGraphNode* start = nullptr);
  bool areCyclesStale() const { return m_cyclesStale; }
  void setCyclesStale() { m_cyclesStale = true; }
  // The number of nodes known to lie on no cycle.
  OdInt32 acyclicCount() const { return m_acyclicCount; }

private:
  // Drops the places of erased nodes, keeping the order.
  void compact() const;

  // Insertion order; erased nodes leave a null place until the next compaction.
  mutable std::vector<OdDbGraphNode*> m_nodes;
  mutable std::size_t m_first = 0;
  std::size_t m_count = 0;
  bool m_cyclesStale = false;
  OdInt32 m_acyclicCount = 0;
};
