// The evaluation graph: node ids, edges with their counts and pairs, activation in waves, the
// order of the evaluation hooks, resident and transient graphs, DWG and DXF filing and the undo
// record that drops the graph copy of the holder a block reference has.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/graph/OdDbEvalContext.h"
#include "modules/dynblocks/graph/OdDbEvalGraphImpl.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using Log = std::vector<std::string>;
using Ids = std::vector<OdDbEvalNodeId>;

// Plain vectors let the expectations compare a whole list, order included, in one step.
Ids idsOf(const OdDbEvalNodeIdArray& array) {
  return Ids(array.begin(), array.end());
}

OdDbEvalNodeIdArray arrayOf(const Ids& ids) {
  OdDbEvalNodeIdArray array;
  for (const OdDbEvalNodeId id : ids)
    array.append(id);
  return array;
}

// Holds just the two ends, so comparing edges ignores flags and reference counts. An edge linked
// twice therefore still shows as one Edge.
struct Edge {
  OdDbEvalNodeId from;
  OdDbEvalNodeId to;
  bool operator==(const Edge&) const = default;
};

std::vector<Edge> edgesOf(const OdDbEvalEdgeInfoArray& array) {
  std::vector<Edge> edges;
  for (const OdDbEvalEdgeInfo& info : array)
    edges.push_back({info.from, info.to});
  return edges;
}

std::vector<Edge> inOf(const OdDbEvalGraph* graph, OdDbEvalNodeId id) {
  OdDbEvalEdgeInfoArray edges;
  graph->inEdges(id, edges);
  return edgesOf(edges);
}

std::vector<Edge> outOf(const OdDbEvalGraph* graph, OdDbEvalNodeId id) {
  OdDbEvalEdgeInfoArray edges;
  graph->outEdges(id, edges);
  return edgesOf(edges);
}

// The integers of the filer's values from `first` on (ids as 0).
std::vector<OdInt64> integersFrom(const OdTestDwgFiler& filer, std::size_t first) {
  std::vector<OdInt64> values;
  for (std::size_t i = first; i < filer.values().size(); ++i)
    values.push_back(filer.values()[i].integer);
  return values;
}

using EvalGraph = DynBlocksTest;

// Ids come from a counter that erasing doesn't lower: with node 1 erased and the graph empty, the
// next node gets 2.
TEST_F(EvalGraph, NodeIdsStartAtOneAndAreNeverReused) {
  const OdDbEvalGraphPtr graph = newGraph();
  const TestExprPtr first = TestExpr::createObject();
  EXPECT_EQ(graph->insertNode(first), 1u);
  // A node already holding the expression keeps its id.
  EXPECT_EQ(graph->insertNode(first), 1u);
  EXPECT_EQ(first->ownerId(), graph->objectId());
  EXPECT_EQ(first->nodeId(), 1u);

  EXPECT_FALSE(graph->eraseNode(7));
  EXPECT_TRUE(graph->eraseNode(1));
  // Erasing the node takes the expression out of the graph but leaves the object itself alive.
  EXPECT_FALSE(first->isErased());
  EXPECT_EQ(addTestNode(graph), 2u);
  OdDbEvalNodeIdArray ids;
  graph->listNodeIds(ids);
  EXPECT_EQ(idsOf(ids), (Ids{2}));
  // The repeated insertion and the failed erasure of node 7 leave no trace in the log, so hooks
  // run just for real changes.
  EXPECT_EQ(hookLog(), (Log{"added 1", "removed 1", "added 2"}));
}

// Linking the same nodes again raises the count of the existing edge. Each unlinking lowers it by
// one: 2, then 1, then the edge is gone, and a third attempt returns false.
TEST_F(EvalGraph, EdgeAddedTwiceIsCountedAndBothEndsHearEachRemoval) {
  const OdDbEvalGraphPtr graph = newGraph();
  addTestNode(graph);
  addTestNode(graph);
  EXPECT_FALSE(graph->linkNodes(1, 9));
  ASSERT_TRUE(graph->linkNodes(1, 2));
  ASSERT_TRUE(graph->linkNodes(1, 2));
  OdDbEvalEdgeInfo edge;
  ASSERT_TRUE(graph->findEdge(1, 2, edge));
  EXPECT_EQ(edge.refCount, 2);
  EXPECT_EQ(edge.flags, 0u);
  EXPECT_EQ(outOf(graph, 1), (std::vector<Edge>{{1, 2}}));

  hookLog().clear();
  ASSERT_TRUE(graph->unlinkNodes(1, 2));
  ASSERT_TRUE(graph->findEdge(1, 2, edge));
  EXPECT_EQ(edge.refCount, 1);
  // The last number in an entry is the node that is told, and the one before it is the other end.
  // Both ends hear of this removal although the edge still exists with a count of 1.
  EXPECT_EQ(hookLog(), (Log{"edge-2 1", "edge-1 2"}));
  ASSERT_TRUE(graph->unlinkNodes(1, 2));
  EXPECT_FALSE(graph->findEdge(1, 2, edge));
  EXPECT_FALSE(graph->unlinkNodes(1, 2));
  EXPECT_TRUE(outOf(graph, 1).empty());
  EXPECT_TRUE(inOf(graph, 2).empty());
}

// A bidirectional link is stored as two edges that refer to each other. Unlinking either direction
// has to take out both, wherever the two lie in the edge array.
TEST_F(EvalGraph, BidirectionalHalfGoesWithItsPair) {
  struct Case {
    const char* name;
    bool edgeBefore; // an edge 3 -> 1 added first, so the pair lies at indices 1 and 2
    Edge unlinked;
  };
  const Case cases[] = {{"reverse half, pair at index 0", false, {2, 1}},
                        {"forward half, pair after it", true, {1, 2}},
                        {"reverse half, pair before it", true, {2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbEvalGraphPtr graph = newGraph();
    for (int i = 0; i < 3; ++i)
      addTestNode(graph);
    if (c.edgeBefore)
      graph->linkNodes(3, 1);
    ASSERT_TRUE(graph->linkNodes(1, 2, true));
    OdDbEvalEdgeInfo forward;
    ASSERT_TRUE(graph->findEdge(1, 2, forward));
    EXPECT_EQ(forward.flags, OdUInt32(OdDbEvalGraph::kBidirectional));
    ASSERT_TRUE(graph->unlinkNodes(c.unlinked.from, c.unlinked.to));
    OdDbEvalEdgeInfo gone;
    EXPECT_FALSE(graph->findEdge(1, 2, gone));
    EXPECT_FALSE(graph->findEdge(2, 1, gone));
    // The edge 3 -> 1 shares node 1 with the removed pair. It must still be found from both its
    // ends, which shows that the lists of nodes 1 and 3 were put right after the removal.
    const std::vector<Edge> kept = c.edgeBefore ? std::vector<Edge>{{3, 1}} : std::vector<Edge>{};
    EXPECT_EQ(inOf(graph, 1), kept);
    EXPECT_EQ(outOf(graph, 3), kept);
    EXPECT_TRUE(outOf(graph, 1).empty());
    EXPECT_TRUE(outOf(graph, 2).empty());
  }
}

TEST_F(EvalGraph, ErasingANodeTellsItsNeighboursAndRethreadsTheRest) {
  const OdDbEvalGraphPtr graph = newGraph();
  for (int i = 0; i < 4; ++i)
    addTestNode(graph);
  graph->linkNodes(1, 2);
  graph->linkNodes(2, 3);
  graph->linkNodes(3, 1);
  graph->linkNodes(4, 1);
  // Drops the entries written while the nodes were added and linked, so the log below holds the
  // erasure alone.
  hookLog().clear();
  ASSERT_TRUE(graph->eraseNode(2));
  // Node 3, the target of the outgoing edge, is told first, then node 1, the source of the
  // incoming one, and the erased node comes last. Node 4 has no edge to node 2 and hears nothing.
  EXPECT_EQ(hookLog(), (Log{"neighbour-2 3", "neighbour-2 1", "removed 2"}));
  // Two of the four edges are gone. The remaining ones into node 1 keep the order in which they
  // were linked.
  EXPECT_EQ(inOf(graph, 1), (std::vector<Edge>{{3, 1}, {4, 1}}));
  EXPECT_EQ(outOf(graph, 3), (std::vector<Edge>{{3, 1}}));
  EXPECT_EQ(outOf(graph, 4), (std::vector<Edge>{{4, 1}}));
}

// Activation spreads breadth first. From node 1 the waves are 2, then 3 and 4, then 5, and the
// active ids are listed in that order.
TEST_F(EvalGraph, ActivationGoesWaveByWaveAndNotBackOverAPair) {
  // grip 1 -> parameter 2 <-> action 3; the parameter also leads to 4, which leads to 5.
  const OdDbEvalGraphPtr graph = newGraph();
  for (int i = 0; i < 5; ++i)
    addTestNode(graph);
  graph->linkNodes(1, 2);
  graph->linkNodes(2, 3, true);
  graph->linkNodes(2, 4);
  graph->linkNodes(4, 5);
  // This edge closes a cycle. Activation has to end all the same, so a node that is already active
  // isn't listed or followed again.
  graph->linkNodes(5, 1);

  OdDbEvalNodeIdArray active;
  ASSERT_TRUE(graph->activate(arrayOf({1}), &active));
  EXPECT_EQ(idsOf(active), (Ids{1, 2, 3, 4, 5}));

  active.clear();
  ASSERT_TRUE(graph->activate(arrayOf({3}), &active));
  // From node 3 the first step is the reverse half to node 2. From there it goes on to 4, 5 and 1,
  // and not back over the pair to 3.
  EXPECT_EQ(idsOf(active), (Ids{3, 2, 4, 5, 1}));
  // The action reached the parameter over the reverse half: the forward half is marked.
  OdDbEvalEdgeInfo edge;
  // The walked half is 3 -> 2, yet the mark sits on its partner 2 -> 3. Code that looks at the
  // forward half can thus tell that the link was used against its direction.
  ASSERT_TRUE(graph->findEdge(2, 3, edge));
  EXPECT_EQ(edge.flags, OdUInt32(OdDbEvalGraph::kBidirectional | OdDbEvalGraph::kTraversedReverse));
  ASSERT_TRUE(graph->findEdge(3, 2, edge));
  EXPECT_EQ(edge.flags, OdUInt32(OdDbEvalGraph::kBidirectional));

  // An unknown id activates nothing; the marks of the last activation are gone too.
  active.clear();
  // One unknown id makes the whole call fail, so the valid node 2 isn't activated either.
  EXPECT_FALSE(graph->activate(arrayOf({2, 99}), &active));
  EXPECT_TRUE(active.isEmpty());
  for (const OdDbEvalNodeId id : {1u, 2u, 3u}) {
    // Starts as true so that the false expected below must have been written by the call.
    bool isActive = true;
    ASSERT_TRUE(graph->nodeActiveFlag(id, isActive));
    EXPECT_FALSE(isActive);
  }
  bool unknown = false;
  EXPECT_FALSE(graph->nodeActiveFlag(99, unknown));
  ASSERT_TRUE(graph->findEdge(2, 3, edge));
  EXPECT_EQ(edge.flags, OdUInt32(OdDbEvalGraph::kBidirectional));
}

// An asterisk in the log stands for an active node. The start hook runs for every node, active or
// not, eval runs for active ones in activation order, and a closing hook then runs for every node
// again.
TEST_F(EvalGraph, EvaluationCallsTheHooksInTheirOrder) {
  struct Case {
    const char* name;
    Ids activated;
    Ids failing;
    bool result;
    Log log;
  };
  // When a node fails, abort takes the place of end for the whole graph, including node 3, which
  // was never evaluated. The failing node still logs its eval, since the hook was entered before
  // the failure.
  const Case cases[] = {
      {"nothing active",
       {},
       {},
       true,
       {"start 1", "start 2", "start 3", "end 1", "end 2", "end 3"}},
      {"from node 1",
       {1},
       {},
       true,
       {"start* 1", "start* 2", "start 3", "eval 1", "eval 2", "end* 1", "end* 2", "end 3"}},
      {"node 2 fails",
       {1},
       {2},
       false,
       {"start* 1", "start* 2", "start 3", "eval 1", "eval 2", "abort* 1", "abort* 2", "abort 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbEvalGraphPtr graph = newGraph();
    for (int i = 0; i < 3; ++i)
      addTestNode(graph);
    graph->linkNodes(1, 2);
    // The set of failing nodes is shared with the test expressions and outlives a case, so it is
    // set anew each time and emptied after the loop.
    failingNodes() = std::set<OdDbEvalNodeId>(c.failing.begin(), c.failing.end());
    ASSERT_TRUE(graph->activate(arrayOf(c.activated)));
    // Cleared after activation so that the log holds what evaluate() does and nothing from
    // building the graph.
    hookLog().clear();
    EXPECT_EQ(graph->evaluate(), c.result);
    EXPECT_EQ(hookLog(), c.log);
  }

  // evaluateFrom activates first; without ids it evaluates nothing.
  const OdDbEvalGraphPtr graph = newGraph();
  addTestNode(graph);
  addTestNode(graph);
  failingNodes().clear();
  hookLog().clear();
  const OdDbEvalContextPtr context = OdRxObjectImpl<OdDbEvalContext>::createObject();
  // Null ids succeed without calling a single hook. That differs from evaluate() with nothing
  // active, which still runs start and end on every node.
  EXPECT_TRUE(graph->evaluateFrom(context, nullptr));
  EXPECT_TRUE(hookLog().empty());
  const OdDbEvalNodeIdArray second = arrayOf({2});
  EXPECT_TRUE(graph->evaluateFrom(context, &second));
  // The two nodes aren't linked, so activating 2 leaves 1 inactive: it gets start and end without
  // an asterisk and no eval.
  EXPECT_EQ(hookLog(), (Log{"start 1", "start* 2", "eval 2", "end 1", "end* 2"}));
  const OdDbEvalNodeIdArray unknown = arrayOf({5});
  // The failure of the activation is passed on as the result.
  EXPECT_FALSE(graph->evaluateFrom(context, &unknown));
}

// The reserved operations report by throwing; errorOf turns the exception into its code for the
// comparison.
TEST_F(EvalGraph, ReservedOperationsAreNotImplemented) {
  const OdDbEvalGraphPtr graph = newGraph();
  EXPECT_EQ(errorOf([&] { graph->reservedSlotA(); }), eNotImplementedYet);
  EXPECT_EQ(errorOf([&] { graph->reservedSlotB(); }), eNotImplementedYet);
  EXPECT_EQ(errorOf([&] { graph->reservedSlotC(); }), eNotImplementedYet);
}

// Outside a database the graph holds its expressions by pointer; once it joins one, they become
// database objects owned by it. Node ids and the way from an expression to its graph work the same
// before and after.
TEST_F(EvalGraph, TransientGraphJoinsTheDatabaseWithItsExpressions) {
  const OdDbEvalGraphPtr graph = OdDbEvalGraph::createObject();
  const TestExprPtr expression = TestExpr::createObject();
  ASSERT_EQ(graph->insertNode(expression), 1u);
  addTestNode(graph);
  graph->linkNodes(1, 2);
  EXPECT_FALSE(graph->nodesResident());
  // While the graph is transient, opening a node hands out the inserted object itself.
  EXPECT_EQ(graph->openNode(1).get(), expression.get());
  EXPECT_EQ(expression->owningGraph().get(), graph.get());

  ASSERT_EQ(graph->addToDatabase(database), eOk);
  EXPECT_TRUE(graph->nodesResident());
  // The expression was never added by the test: adding the graph brings its expressions along and
  // makes the graph their owner.
  EXPECT_TRUE(expression->isInDatabase());
  EXPECT_EQ(expression->ownerId(), graph->objectId());
  EXPECT_EQ(expression->owningGraph().get(), graph.get());
  EXPECT_EQ(graph->openNode(1)->objectId(), expression->objectId());
  EXPECT_EQ(graph->addToDatabase(database), eAlreadyInDatabase);
  // Having joined with its graph, the expression refuses to be added on its own, just as the graph
  // refuses a second time.
  EXPECT_EQ(expression->addToDatabase(database), eAlreadyInDatabase);
}

// Copies a resident graph and then the copy itself, so cloning is covered from resident and from
// transient nodes. Node ids, edges and pairs carry over while the expressions are new objects.
TEST_F(EvalGraph, CopyOfAGraphHoldsClonesOfItsExpressions) {
  const OdDbEvalGraphPtr graph = newGraph();
  addTestNode(graph);
  addTestNode(graph);
  graph->linkNodes(1, 2, true);

  // Declared outside the scope so that the cloned expression outlives the copied graph, which the
  // last check depends on.
  OdDbEvalExprPtr clone;
  {
    const OdDbEvalGraphPtr copy = OdDbEvalGraph::cast(graph->cloneObject().get());
    ASSERT_FALSE(copy.isNull());
    EXPECT_FALSE(copy->isInDatabase());
    EXPECT_FALSE(copy->nodesResident());
    clone = copy->openNode(2);
    ASSERT_FALSE(clone.isNull());
    EXPECT_FALSE(clone->isInDatabase());
    EXPECT_NE(clone.get(), graph->openNode(2).get());
    EXPECT_EQ(clone->owningGraph().get(), copy.get());
    EXPECT_EQ(clone->nodeId(), 2u);
    OdDbEvalEdgeInfo edge;
    // Finding the reverse half shows that the copy took over both edges of the pair.
    EXPECT_TRUE(copy->findEdge(2, 1, edge));
    OdDbEvalNodeIdArray active;
    ASSERT_TRUE(copy->activate(arrayOf({1}), &active));
    EXPECT_EQ(idsOf(active), (Ids{1, 2}));
    // A copy of the copy clones again.
    const OdDbEvalGraphPtr second = OdDbEvalGraph::cast(copy->cloneObject().get());
    ASSERT_FALSE(second->openNode(1).isNull());
    EXPECT_NE(second->openNode(1).get(), copy->openNode(1).get());
  }
  // The copy is gone: its expression no longer names it.
  EXPECT_TRUE(clone->owningGraph().isNull());
}

// Checks the filed numbers one by one, then reads them into a second graph and files that again,
// expecting the same sequence.
TEST_F(EvalGraph, DwgFieldsAreFiledInTheirOrder) {
  const OdDbEvalGraphPtr graph = newGraph();
  addTestNode(graph);
  addTestNode(graph);
  graph->linkNodes(1, 2, true);
  const OdTestDwgFilerPtr filer = dwgOf(graph);
  // Edges name their ends by node index, not by id, so 1 -> 2 is filed as 0, 1. Node 1 has edge 1
  // as first and last incoming and edge 0 as first and last outgoing. An end of a list is -1, and
  // the final number of an edge is the index of its partner.
  const OdDbObjectId first = graph->openNode(1)->objectId();
  const OdDbObjectId second = graph->openNode(2)->objectId();

  // lastNodeId twice; per node index, 32, id, expression, firstIn, lastIn, firstOut, lastOut;
  // per edge index, flags, count, from, to, prevIn, nextIn, prevOut, nextOut, pair.
  const std::vector<OdInt64> expected = {
      2, 2,  2,                           // last node id twice, node count
      0, 32, 1, 0, 1, 1,  0,  0,          // node 1 (its expression at position 6)
      1, 32, 2, 0, 0, 0,  1,  1,          // node 2 (position 14)
      2,                                  // edge count
      0, 4,  1, 0, 1, -1, -1, -1, -1, 1,  // 1 -> 2
      1, 4,  1, 1, 0, -1, -1, -1, -1, 0}; // 2 -> 1
  // The graph's own fields come last, so their start is found by counting back the 40 expected
  // numbers from the end.
  const std::size_t start = filer->values().size() - expected.size();
  EXPECT_EQ(integersFrom(*filer, start), expected);
  // integersFrom gives 0 for ids, so the two expression references are checked separately here.
  // The positions follow from the layout: 3 leading numbers plus 3 into the first node give 6, and
  // 8 more give 14.
  EXPECT_EQ(filer->values()[start + 6].kind, OdTestFilerValueKind::HardOwnershipId);
  EXPECT_EQ(filer->values()[start + 6].id, first);
  EXPECT_EQ(filer->values()[start + 14].id, second);

  const OdDbEvalGraphPtr read = OdDbEvalGraph::createObject();
  ASSERT_EQ(read->readDwgFields(filer), eOk);
  EXPECT_EQ(integersFrom(*dwgOf(read), start), expected);
}

// The DXF groups run in the order of the DWG fields, but without the node and edge counts. A
// reader has to tell a node from an edge by the group that opens it, 91 or 92.
TEST_F(EvalGraph, DxfGroupsAndTheGraphNodeIdApplication) {
  const OdDbEvalGraphPtr graph = newGraph();
  addTestNode(graph);
  addTestNode(graph);
  graph->linkNodes(1, 2);
  // Index, 32, node id, expression, then the four ends of the incoming and outgoing lists.
  const std::vector<int> node = {91, 93, 95, 360, 92, 92, 92, 92};
  // Index, flags, count, the two node indices, then the four list links and the partner.
  const std::vector<int> edge = {92, 93, 94, 91, 91, 92, 92, 92, 92, 92};
  std::vector<int> expected = {100, 96, 97};
  expected.insert(expected.end(), node.begin(), node.end());
  expected.insert(expected.end(), node.begin(), node.end());
  expected.insert(expected.end(), edge.begin(), edge.end());
  const OdTestDxfFilerPtr written = dxfOf(graph);
  EXPECT_EQ(ownGroupCodes(*written), expected);
  EXPECT_EQ(groupTexts(*written, 100), (std::vector<std::string>{"AcDbEvalGraph"}));

  // A graph without edges carries its value through the "AcadBPTGraphNodeId" pair.
  const OdTestDxfFilerPtr input = OdTestDxfFiler::create();
  input->writeSubclassMarker(OdString(u"AcDbEvalGraph"));
  input->writeInt32(96, 3);
  input->writeInt32(97, 3);
  input->writeString(1001, OdString(u"AcadBPTGraphNodeId"));
  input->writeInt32(1071, 42);
  input->rewind();
  const OdDbEvalGraphPtr read = OdDbEvalGraph::createObject();
  ASSERT_EQ(read->readDxfFields(input), eOk);
  const OdTestDxfFilerPtr pair = dxfOf(read);
  EXPECT_EQ(ownGroupCodes(*pair), (std::vector<int>{100, 96, 97, 1001, 1071}));
  // The number read from group 1071 was kept by the graph and is written again unchanged, behind
  // the same application name.
  EXPECT_EQ(groupIntegers(*pair, 1071), (std::vector<OdInt64>{42}));
  EXPECT_EQ(groupIntegers(*pair, 96), (std::vector<OdInt64>{3}));
  // With an edge the pair is left out.
  EXPECT_TRUE(groupTexts(*written, 1001).empty());
}

// Out-of-order groups give eBadDxfSequence and leave no edges, while an edge that breaks off at a
// foreign group is accepted as far as it goes. No case supplies a valid node, so reading edges
// doesn't require their nodes to exist.
TEST_F(EvalGraph, MalformedDxfEndsTheReading) {
  using Group = std::pair<int, OdInt64>;
  struct Case {
    const char* name;
    bool marker;
    std::vector<Group> groups;
    OdResult result;
    std::size_t edges;
    // Compared just for the cases that end in eOk.
    int nextCode; // the group the filer gives next
  };
  const std::vector<Group> head = {{96, 2}, {97, 2}};
  const auto with = [&](std::vector<Group> tail) {
    std::vector<Group> groups = head;
    groups.insert(groups.end(), tail.begin(), tail.end());
    return groups;
  };
  // The groups of an edge after its index. The index is left out so that the same body can follow
  // 92 with 0 and then 92 with 1.
  const std::vector<Group> edgeBody = {{93, 0},  {94, 3},  {91, 0},  {91, 0}, {92, -1},
                                       {92, -1}, {92, -1}, {92, -1}, {92, -1}};
  std::vector<Group> twoEdges = {{92, 0}};
  twoEdges.insert(twoEdges.end(), edgeBody.begin(), edgeBody.end());
  twoEdges.push_back({92, 1});
  twoEdges.insert(twoEdges.end(), edgeBody.begin(), edgeBody.end());
  // An edge index has to fit the number of edges read so far: 0 and then 1 are accepted, while -1,
  // or 4 with no edge yet, is refused. In the edge cut short, group 70 isn't consumed and stays
  // for whoever reads next.
  const Case cases[] = {
      {"no marker", false, head, eBadDxfSequence, 0, 96},
      {"97 before 96", true, {{97, 2}, {96, 2}}, eBadDxfSequence, 0, 96},
      {"node groups out of order", true, with({{91, 0}, {95, 1}, {93, 32}}), eBadDxfSequence, 0,
       93},
      {"negative edge index", true, with({{92, -1}, {93, 0}}), eBadDxfSequence, 0, 93},
      {"edge index ahead of the count", true, with({{92, 4}, {93, 0}}), eBadDxfSequence, 0, 93},
      {"two edges in order", true, with(twoEdges), eOk, 2, OdTestDxfFiler::kEndOfItems},
      {"edge cut short", true, with({{92, 0}, {93, 0}, {94, 3}, {70, 1}}), eOk, 1, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdTestDxfFilerPtr input = OdTestDxfFiler::create();
    if (c.marker)
      input->writeSubclassMarker(OdString(u"AcDbEvalGraph"));
    for (const Group& group : c.groups)
      input->writeInt32(group.first, OdInt32(group.second));
    input->rewind();
    const OdDbEvalGraphPtr graph = OdDbEvalGraph::createObject();
    EXPECT_EQ(graph->readDxfFields(input), c.result);
    const OdDbEvalGraphImpl* impl = OdDbEvalGraphImpl::getImpl(graph);
    EXPECT_EQ(impl->m_edges.length(), c.edges);
    if (c.result == eOk) {
      EXPECT_EQ(input->nextItem(), c.nextCode);
    }
    // The count of 3 came from group 94, ahead of the break, so what was read before it is kept.
    if (c.edges == 1) {
      EXPECT_EQ(impl->m_edges[0].m_refCount, 3);
    }
  }
}

// Group 1001 can open the graph's own pair or ordinary extended data, and the reader knows which
// only from the name and the group after it. If it isn't the pair, the groups must be left for the
// extended data, even when the name matches.
TEST_F(EvalGraph, ExtendedDataAfterTheEdgesIsKept) {
  // Extended data belongs to a registered application, so both names are registered before
  // reading.
  database->newRegApp(OdString(u"OTHER"));
  database->newRegApp(OdString(u"AcadBPTGraphNodeId"));
  struct Case {
    const char* name;
    bool withPairName;
  };
  for (const Case& c : {Case{"another application", false}, Case{"the pair without 1071", true}}) {
    SCOPED_TRACE(c.name);
    const OdTestDxfFilerPtr input =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, database);
    input->writeSubclassMarker(OdString(u"AcDbEvalGraph"));
    input->writeInt32(96, 0);
    input->writeInt32(97, 0);
    input->writeString(1001, OdString(c.withPairName ? u"AcadBPTGraphNodeId" : u"OTHER"));
    input->writeString(1000, OdString(u"kept"));
    input->rewind();
    const OdDbEvalGraphPtr graph = OdDbEvalGraph::createObject();
    graph->addToDatabase(database);
    // The whole object is read here, not just the class fields as in the other tests, because
    // extended data comes after them.
    ASSERT_EQ(graph->readDxf(input), eOk);
    const OdResBufPtr xdata =
        graph->getXData(OdString(c.withPairName ? u"AcadBPTGraphNodeId" : u"OTHER"));
    ASSERT_FALSE(xdata.isNull());
    // The chain starts with the application name, so the text is the second item.
    ASSERT_FALSE(xdata->next().isNull());
    EXPECT_EQ(xdata->next()->groupCode(), 1000);
    EXPECT_EQ(narrow(xdata->next()->getString()), "kept");
  }
}

// Stands in for the object a block reference keeps its graph copy in, and counts how often it is
// told to drop that copy.
class Holder : public OdRxObject, public OdDbEvalGraphCopyHolder {
public:
  void releaseGraphCopy() override { ++released; }
  int released = 0;
};
using HolderPtr = OdSmartPtr<Holder>;

// The undo record has to find the holder through the reference at the time of the undo. One that
// remembered the holder itself would address an object that has since been replaced and released.
TEST_F(EvalGraph, UndoRecordReachesTheHolderTheReferenceHasThen) {
  OdDbObjectId graphId;
  {
    const OdDbEvalGraphPtr graph = newGraph();
    graphId = graph->objectId();
  }
  OdDbObjectId referenceId;
  {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(database->getModelSpaceId());
    referenceId = OdDbBlockTableRecord::cast(
                      database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
                      ->appendEntity(reference);
  }
  // Puts the holder straight into the reference's implementation object; null empties the slot.
  const auto holderSlot = [&](Holder* holder) {
    const OdDbBlockReferencePtr reference =
        OdDbBlockReference::cast(referenceId.openObjectOrThrow().get());
    OdDbBlockReferenceImpl::getImpl(reference)->setRepresentationContext(holder);
  };
  // Starts a new undo record each time, so the next undo() takes back this one release and nothing
  // before it.
  const auto record = [&] {
    database->startUndoRecord();
    OdDbEvalGraph::cast(graphId.openObjectOrThrow(OdDb::kForWrite).get())
        ->recordGraphCopyRelease(referenceId);
  };

  // The holder of the record's time is gone: the one the reference holds at the undo drops its
  // copy.
  HolderPtr replaced = OdRxObjectImpl<Holder>::createObject();
  holderSlot(replaced);
  record();
  const HolderPtr current = OdRxObjectImpl<Holder>::createObject();
  // The swap comes after the recording, so the holder at the undo differs from the one at the time
  // of the record.
  holderSlot(current);
  replaced.release();
  database->undo();
  EXPECT_EQ(current->released, 1);

  // An erased reference, and one without holder, are passed over.
  record();
  // Emptied after the recording, so the undo finds the reference but nothing to notify.
  holderSlot(nullptr);
  EXPECT_EQ(errorOf([&] { database->undo(); }), eOk);
  holderSlot(current);
  // The erasure comes before record() opens its own undo record, so the undo below doesn't bring
  // the reference back and has to cope with an erased one.
  OdDbEntity::cast(referenceId.openObjectOrThrow(OdDb::kForWrite).get())->erase();
  record();
  EXPECT_EQ(errorOf([&] { database->undo(); }), eOk);
  // Still 1 from the first undo: neither of the two later ones reached the holder.
  EXPECT_EQ(current->released, 1);
}

// The lookup goes through the block's extension dictionary and gives null at every point where it
// can't go on: no dictionary, no entry under the key, or an entry that isn't a graph.
TEST_F(EvalGraph, GraphOfFindsTheGraphUnderItsKey) {
  const OdDbObjectPtr block = database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite);
  const OdString key(u"ACAD_ENHANCEDBLOCK");
  EXPECT_TRUE(OdDbEvalGraph::graphOf(block, key).isNull());
  block->createExtensionDictionary();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(block->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbEvalGraphPtr graph = OdDbEvalGraph::createObject();
  dictionary->setEntry(key, graph);
  // An entry of another class under its own key, to show that finding something isn't enough.
  dictionary->setEntry(OdString(u"OTHER"), OdDbXrecord::createObject());
  EXPECT_EQ(OdDbEvalGraph::graphOf(block, key)->objectId(), graph->objectId());
  EXPECT_TRUE(OdDbEvalGraph::graphOf(block, OdString(u"OTHER")).isNull());
  EXPECT_TRUE(OdDbEvalGraph::graphOf(block, OdString(u"MISSING")).isNull());
}

} // namespace
} // namespace dynblocks_test
