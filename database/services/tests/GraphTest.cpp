// The database engine's directed graph: nodes with both edge directions, the cycle search that
// keeps the edges inside the cyclic part, and nodes that left their graph.

#include "database/services/OdDbGraph.h"
#include "database/services/tests/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbobject_test::DatabaseEngineScope;

OdDbGraphNodePtr newNode() {
  return OdDbGraphNode::createObject();
}

// One graph and its expected search result. Edges are pairs of node indexes, from and to, and
// onCycle needs one value for each node because the test indexes it by node.
struct GraphCase {
  const char* name;
  int nodes;
  std::vector<std::pair<int, int>> edges;
  bool hasCycle;
  OdInt32 acyclicCount;
  std::vector<bool> onCycle;
};

TEST(Graph, DetectCyclesFindsTheNodesOnCycles) {
  DatabaseEngineScope scope;
  // What counts is the part left after nodes without an incoming or outgoing edge are peeled away
  // again and again. In the tail case node 2 has no way out and is peeled, which gives the count
  // 1. In the last case node 2 lies on no cycle itself, but it has an edge from 1 and one to 3, so
  // it stays and is reported as on a cycle.
  const std::vector<GraphCase> cases{
      {"empty", 0, {}, false, 0, {}},
      {"self-loop", 1, {{0, 0}}, true, 0, {true}},
      {"chain", 3, {{0, 1}, {1, 2}}, false, 3, {false, false, false}},
      {"two-cycle with a tail", 3, {{0, 1}, {1, 0}, {1, 2}}, true, 1, {true, true, false}},
      {"path between cycles",
       5,
       {{0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 3}},
       true,
       0,
       {true, true, true, true, true}},
  };
  for (const GraphCase& c : cases) {
    SCOPED_TRACE(c.name);
    OdDbGraph graph;
    std::vector<OdDbGraphNodePtr> nodes;
    for (int i = 0; i < c.nodes; ++i) {
      nodes.push_back(newNode());
      graph.insertNode(nodes.back().get());
    }
    // Edges come after all insertions, since linkTo refuses two nodes that do not share a graph.
    for (const auto& [from, to] : c.edges)
      nodes[from]->linkTo(nodes[to].get());
    EXPECT_EQ(graph.detectCycles(), c.hasCycle);
    EXPECT_EQ(graph.acyclicCount(), c.acyclicCount);
    EXPECT_FALSE(graph.areCyclesStale());
    for (int i = 0; i < c.nodes; ++i) {
      EXPECT_EQ(nodes[i]->isOnCycle(), c.onCycle[i]) << i;
      // The queue mark is working state of the search and must not survive it, or the next search
      // would begin with nodes that look queued.
      EXPECT_FALSE(nodes[i]->isMarkedAs(OdDbGraphNode::kQueued));
    }
    // A start node changes the order only.
    if (c.nodes > 0) {
      // Marking the graph stale asks for a fresh search, this time beginning at the last node.
      graph.setCyclesStale();
      EXPECT_EQ(graph.detectCycles(nodes.back().get()), c.hasCycle);
      EXPECT_EQ(graph.acyclicCount(), c.acyclicCount);
    }
  }
}

TEST(Graph, EdgesAreKeptOnceAndRootChildrenMarked) {
  DatabaseEngineScope scope;
  OdDbGraph graph;
  EXPECT_EQ(graph.root(), nullptr);
  const OdDbGraphNodePtr a = newNode();
  const OdDbGraphNodePtr b = newNode();
  graph.insertNode(a.get());
  graph.insertNode(b.get());
  graph.insertEdge(a.get(), b.get());
  graph.insertEdge(a.get(), b.get());
  EXPECT_EQ(a->numOut(), 1u);
  EXPECT_EQ(b->numIn(), 1u);
  // The first node inserted is the root, so the edge from a marks b as its child; a has no edge
  // from the root and stays unmarked.
  EXPECT_TRUE(b->isMarkedAs(OdDbGraphNode::kRootChild));
  EXPECT_FALSE(a->isMarkedAs(OdDbGraphNode::kRootChild));
  EXPECT_EQ(graph.root(), a.get());
  // A self-loop's cycle arrays hold the node itself.
  b->linkTo(b.get());
  EXPECT_TRUE(graph.detectCycles());
  // Only the edge from b to itself lies in the cyclic part. The edge from a is left out, so a does
  // not show up in b's cycle arrays although it still is an ordinary incoming edge.
  ASSERT_EQ(b->numCycleOut(), 1u);
  EXPECT_EQ(b->cycleOut(0), b.get());
  EXPECT_EQ(b->cycleIn(0), b.get());
}

TEST(Graph, ErasingAndOwnersFollowTheRules) {
  DatabaseEngineScope scope;
  OdDbGraph graph;
  OdDbGraph other;
  const OdDbGraphNodePtr a = newNode();
  const OdDbGraphNodePtr b = newNode();
  const OdDbGraphNodePtr c = newNode();
  const OdDbGraphNodePtr stranger = newNode();
  for (const OdDbGraphNodePtr& node : {a, b, c})
    graph.insertNode(node.get());
  other.insertNode(stranger.get());
  // A node has one owner, so inserting it a second time is refused even by the graph that holds it
  // already.
  EXPECT_EQ(odTestCodeOf([&] { graph.insertNode(a.get()); }), eInvalidOwnerObject);
  EXPECT_EQ(odTestCodeOf([&] { a->linkTo(stranger.get()); }), eInvalidOwnerObject);
  EXPECT_EQ(odTestCodeOf([&] { graph.insertEdge(a.get(), nullptr); }), eNullObjectPointer);
  EXPECT_EQ(odTestCodeOf([&] { graph.eraseNode(stranger.get()); }), eInvalidOwnerObject);
  EXPECT_EQ(odTestCodeOf([&] { graph.detectCycles(stranger.get()); }), eInvalidOwnerObject);

  // A clean acyclic graph counts an erased node off without a new search.
  a->linkTo(b.get());
  EXPECT_FALSE(graph.detectCycles());
  EXPECT_EQ(graph.acyclicCount(), 3);
  graph.eraseNode(c.get());
  EXPECT_FALSE(graph.areCyclesStale());
  // Node c has no edges, so taking it from the 3 acyclic nodes leaves 2 and cannot change what is
  // cyclic.
  EXPECT_EQ(graph.acyclicCount(), 2);

  // Erasing a node on a cycle makes the graph stale.
  b->linkTo(a.get());
  EXPECT_TRUE(graph.detectCycles());
  graph.eraseNode(b.get());
  EXPECT_TRUE(graph.areCyclesStale());
  EXPECT_FALSE(graph.detectCycles());
  // Erasing b also removed the edge from a to b, which is why the search above finds no cycle.
  EXPECT_EQ(a->numOut(), 0u);

  // A node that left its graph, erased or released, is never linked or inserted again, even
  // after the graph is gone.
  for (OdDbGraphNode* left : {b.get(), c.get()}) {
    // The smart pointers a, b and c above keep the nodes alive after the graph let go of them, so
    // the raw pointers here remain valid.
    EXPECT_TRUE(left->isDetached());
    EXPECT_EQ(left->owner(), nullptr);
    EXPECT_EQ(odTestCodeOf([&] { left->linkTo(a.get()); }), eInvalidOwnerObject);
    EXPECT_EQ(odTestCodeOf([&] { left->unlinkAll(); }), eInvalidOwnerObject);
    EXPECT_EQ(odTestCodeOf([&] { other.insertNode(left); }), eInvalidOwnerObject);
  }
  {
    OdDbGraph shortLived;
    // Declared after its graph, the pointer holds a reference of its own, and the node can still
    // be asked after releaseAllNodes.
    const OdDbGraphNodePtr survivor = newNode();
    shortLived.insertNode(survivor.get());
    shortLived.releaseAllNodes();
    EXPECT_EQ(odTestCodeOf([&] { survivor->unlinkAll(); }), eInvalidOwnerObject);
  }
}

} // namespace
