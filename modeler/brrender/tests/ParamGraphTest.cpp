#include "modeler/brrender/stGraph.h"
#include "modeler/brrender/wrSurface.h"

#include "geometry/surfaces/OdGePlane.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// GraphPools

TEST(GraphPools, ChunksOfThirtyThenDoubling) {
  wrNodePool pool;
  EXPECT_EQ(pool.chunkCount(), 0u);
  std::vector<stNode*> taken;
  for (int i = 0; i < 31; ++i)
    taken.push_back(pool.take());
  EXPECT_EQ(pool.chunkCount(), 2u);
  EXPECT_EQ(pool.chunkSize(), 60u);
  // The objects of one chunk are consecutive; the second chunk holds 30 objects.
  EXPECT_EQ(taken[29], taken[0] + 29);
  for (int i = 31; i < 60; ++i)
    pool.take();
  EXPECT_EQ(pool.chunkCount(), 2u);
  pool.take();
  EXPECT_EQ(pool.chunkCount(), 3u);
  EXPECT_EQ(pool.chunkSize(), 120u);

  // A size hint raises the chunks still to be made and never lowers them.
  pool.reserveChunk(50);
  EXPECT_EQ(pool.chunkSize(), 120u);
  pool.reserveChunk(500);
  EXPECT_EQ(pool.chunkSize(), 500u);
}

TEST(GraphPools, RewindHandsOutResetObjects) {
  wrNodePool nodes;
  wrEdgePool edges;
  nodes.rewind(); // nothing to rewind yet
  stNode* a = nodes.take(OdGePoint2d(1.0, 2.0), 7);
  stNode* b = nodes.take(OdGePoint2d(3.0, 2.0), 8);
  EXPECT_EQ(a->uv, OdGePoint2d(1.0, 2.0));
  EXPECT_EQ(a->vertexIndex, 7);
  stEdge* e = edges.take(a, b, stEdge::kBoundary);
  a->setMarked(true);
  a->addSeamLink(e);
  e->addFace(4);
  e->setTraversed(a, b, true);

  nodes.rewind();
  edges.rewind();
  stNode* again = nodes.take();
  ASSERT_EQ(again, a);
  EXPECT_EQ(again->uv, OdGePoint2d(0.0, 0.0));
  EXPECT_EQ(again->vertexIndex, -1);
  EXPECT_TRUE(again->edges.isEmpty());
  EXPECT_TRUE(again->seamLinks.isEmpty());
  EXPECT_FALSE(again->isMarked());
  EXPECT_FALSE(again->dead);

  stEdge* edgeAgain = edges.take();
  ASSERT_EQ(edgeAgain, e);
  EXPECT_EQ(edgeAgain->a, nullptr);
  EXPECT_EQ(edgeAgain->b, nullptr);
  EXPECT_EQ(edgeAgain->tag, 0);
  EXPECT_EQ(edgeAgain->faces(), std::make_pair(-1, -1));
  EXPECT_EQ(edgeAgain->angle, stNoAngle);
  EXPECT_FALSE(edgeAgain->traversedAB || edgeAgain->traversedBA || edgeAgain->dead);

  // Walking on after a rewind reuses the first chunk, then the second, before making a third.
  for (int i = 1; i < 60; ++i)
    nodes.take();
  EXPECT_EQ(nodes.chunkCount(), 2u);
  nodes.take();
  EXPECT_EQ(nodes.chunkCount(), 3u);

  nodes.clear();
  EXPECT_EQ(nodes.chunkCount(), 0u);
  EXPECT_NE(nodes.take(), nullptr);
}

TEST(GraphPools, BeyondTheObjectLimitTheFaceFails) {
  wrEdgePool pool;
  EXPECT_EQ(pool.objectLimit(), 1u << 23);
  pool.setObjectLimit(100);
  pool.reserveChunk(80);
  for (int i = 0; i < 100; ++i)
    pool.take();
  // The second chunk holds only what the limit leaves.
  EXPECT_EQ(pool.chunkCount(), 2u);
  EXPECT_EQ(pool.capacity(), 100u);
  EXPECT_THROW(pool.take(), OdError);
  EXPECT_EQ(pool.capacity(), 100u);
  // The next face has the whole allowance again.
  pool.rewind();
  for (int i = 0; i < 100; ++i)
    EXPECT_NE(pool.take(), nullptr);
  EXPECT_EQ(pool.chunkCount(), 2u);
}

TEST(GraphPools, EdgeWithNullEndFails) {
  wrNodePool nodes;
  wrEdgePool edges;
  stNode* a = nodes.take(OdGePoint2d(0.0, 0.0), -1);
  for (auto make : {+[](wrEdgePool&p, stNode*n) { return p.newEdge(n, nullptr, 1); },
                    +[](wrEdgePool&p, stNode*n) { return p.newEdge(nullptr, n, 1); },
                    +[](wrEdgePool&p, stNode*n) { return p.take(n, nullptr, 1); }}) {
    try {
      make(edges, a);
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eNullObjectPointer);
    }
  }
  EXPECT_TRUE(a->edges.isEmpty());
}

// ParamGraph

TEST(ParamGraph, DirectionAngles) {
  struct Case {
    OdGePoint2d p;
    OdGePoint2d q;
    double angle;
  };
  const Case cases[] = {
      {{1.0, 0.0}, {0.0, 0.0}, 0.0},         {{0.0, 1.0}, {0.0, 0.0}, kPi / 2.0},
      {{0.0, 0.0}, {1.0, 0.0}, kPi},         {{0.0, -1.0}, {0.0, 0.0}, 1.5 * kPi},
      {{1.0, -1.0}, {0.0, 0.0}, 1.75 * kPi}, {{2.0, 3.0}, {2.0, 3.0}, 0.0}, // zero vector
      {{1.0, -5e-11}, {0.0, 0.0}, 0.0},  // y just below 0 counts as 0
      {{-1.0, -5e-11}, {0.0, 0.0}, kPi}, //
      {{-1.0, -2e-10}, {0.0, 0.0}, kPi}, // turned: 2π − (π − tiny)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_NEAR(wrDirectionAngle(c.p, c.q), c.angle, 1e-9);
  }
  EXPECT_EQ(wrDirectionAngle({2.0, 3.0}, {2.0, 3.0}), 0.0);
}

struct Graph {
  wrNodePool nodes;
  wrEdgePool edges;
  stNode* node(double u, double v, OdInt32 index = -1) {
    return nodes.take(OdGePoint2d(u, v), index);
  }
};

TEST(ParamGraph, EdgeEndsAndAngles) {
  Graph g;
  stNode* a = g.node(0.0, 0.0);
  stNode* b = g.node(1.0, 0.0);
  stNode* other = g.node(5.0, 5.0);
  stEdge* e = g.edges.take(a, b, stEdge::kBoundary);
  EXPECT_DOUBLE_EQ(e->angle, kPi);
  EXPECT_DOUBLE_EQ(e->angleFrom(a), kPi);
  EXPECT_DOUBLE_EQ(e->angleFrom(b), 0.0);
  EXPECT_EQ(e->angleFrom(other), stNoAngle);
  EXPECT_EQ(e->ends(), std::make_pair(a, b));
  EXPECT_EQ(e->firstNode(), a);
  EXPECT_EQ(e->otherEnd(a), b);
  EXPECT_EQ(e->otherEnd(b), a);
  EXPECT_TRUE(e->hasEnd(b));
  EXPECT_FALSE(e->hasEnd(other));
  EXPECT_EQ(a->findEdgeTo(b), e);
  EXPECT_EQ(b->findEdgeTo(a), e);
  EXPECT_FALSE(a->hasEdgeTo(other));

  e->setTraversed(b, a, true);
  e->setTraversed(a, other, true); // not a direction of the edge
  EXPECT_TRUE(e->isTraversedFrom(b));
  EXPECT_FALSE(e->isTraversedFrom(a));
  EXPECT_FALSE(e->isTraversedFrom(other));

  e->addFace(3);
  e->addFace(8);
  EXPECT_EQ(e->faces(), std::make_pair(3, 8));

  EXPECT_EQ(a->edgeAt(0), e);
  EXPECT_THROW(a->edgeAt(1), OdError_InvalidIndex);
  EXPECT_THROW(a->seamLinkAt(0), OdError_InvalidIndex);
}

TEST(ParamGraph, EdgesStayOrderedByAngle) {
  Graph g;
  stNode* c = g.node(0.0, 0.0);
  // Neighbours at 90°, 270°, 0°, 180°, 45°, inserted out of order, plus a second edge at 0°.
  const OdGePoint2d around[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {2, 0}};
  std::vector<stEdge*> made;
  for (const OdGePoint2d& p : around)
    made.push_back(g.edges.take(g.node(p.x, p.y), c, 1));
  ASSERT_EQ(c->edges.length(), 6u);
  // Seen from c, an edge's angle is the direction from its far end towards c.
  const stEdge* expected[] = {made[3], made[1], made[2], made[5], made[4], made[0]};
  for (OdUInt32 i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c->edges[i], expected[i]);
  }
  EXPECT_EQ(c->edgeBefore(made[3]), made[0]); // wraps to the last
  EXPECT_EQ(c->edgeBefore(made[0]), made[4]);

  stNode* far = g.node(9.0, 9.0);
  stEdge* loose = g.edges.newEdge(far, g.node(10.0, 9.0), 1); // in no list
  EXPECT_EQ(c->edgeBefore(loose), nullptr);
  EXPECT_TRUE(far->edges.isEmpty());

  // An edge parallel within 1e-10 to a present one is not inserted.
  stNode* nearly = g.node(3.0, 3.0 + 1e-12);
  stEdge* parallel = g.edges.newEdge(nearly, c, 1);
  EXPECT_EQ(c->insertEdgeUnlessParallel(parallel), made[4]);
  EXPECT_EQ(c->edges.length(), 6u);
  stEdge* fresh = g.edges.newEdge(g.node(1.0, -1.0), c, 1); // 135° from c
  EXPECT_EQ(c->insertEdgeUnlessParallel(fresh), nullptr);
  EXPECT_EQ(c->edges[2], fresh);

  EXPECT_TRUE(c->removeEdge(fresh));
  EXPECT_FALSE(c->removeEdge(fresh));
  EXPECT_TRUE(c->removeEdgeTouching(made[5]->otherEnd(c)));
  EXPECT_FALSE(c->removeEdgeTouching(far));
  EXPECT_EQ(c->edges.length(), 5u);
  EXPECT_EQ(c->edges[3], made[4]);
}

TEST(ParamGraph, SplitReusesPresentEdges) {
  enum Present { kNone, kToA, kToB, kBoth };
  for (Present present : {kNone, kToA, kToB, kBoth}) {
    SCOPED_TRACE(int(present));
    Graph g;
    stNode* a = g.node(0.0, 0.0);
    stNode* b = g.node(2.0, 0.0);
    stNode* n = g.node(1.0, 0.0);
    stNode* side = g.node(2.0, 1.0); // a second edge at b, so that b's list has an order
    stEdge* first = g.edges.take(b, side, 1);
    stEdge* ea = (present == kToA || present == kBoth) ? g.edges.take(n, a, 0) : nullptr;
    stEdge* eb = (present == kToB || present == kBoth) ? g.edges.take(n, b, 0) : nullptr;
    stEdge* e = g.edges.take(a, b, 3);
    const OdInt64 takenBefore = 2 + (ea ? 1 : 0) + (eb ? 1 : 0);

    e->splitAt(n, g.edges);

    // Whatever existed, a–n and n–b are joined once each with the edge's tag, and a–b no more.
    stEdge* an = a->findEdgeTo(n);
    stEdge* nb = b->findEdgeTo(n);
    ASSERT_NE(an, nullptr);
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(an->tag, 3);
    EXPECT_EQ(nb->tag, 3);
    EXPECT_EQ(n->findEdgeTo(a), an);
    EXPECT_EQ(n->findEdgeTo(b), nb);
    EXPECT_EQ(a->findEdgeTo(b), nullptr);
    EXPECT_EQ(a->edges.length(), 1u);
    EXPECT_EQ(b->edges.length(), 2u);
    EXPECT_EQ(n->edges.length(), 2u);
    EXPECT_DOUBLE_EQ(an->angleFrom(a), kPi);
    EXPECT_DOUBLE_EQ(nb->angleFrom(b), 0.0);
    if (ea) {
      EXPECT_EQ(an, ea);
    }
    if (eb) {
      EXPECT_EQ(nb, eb);
    }
    // The split edge lives on as a–n unless both pieces existed or only a–n did.
    EXPECT_EQ(e->dead, present == kBoth || present == kToA);
    if (!e->dead) {
      EXPECT_EQ(an, e);
    }
    // A new edge only where n–b was missing.
    const bool madeOne = present == kNone || present == kToA;
    EXPECT_EQ(g.edges.take() - first, takenBefore + (madeOne ? 1 : 0));
    // With neither piece present, the new n–b edge takes the split edge's place in b's list.
    if (present == kNone) {
      EXPECT_EQ(b->edges[0], nb);
    }
  }
}

TEST(ParamGraph, SeamLinksMoveWithTheirNode) {
  Graph g;
  // Twins across u = 0 / u = 1.
  stNode* left0 = g.node(0.0, 0.0);
  stNode* left1 = g.node(0.0, 1.0);
  stNode* right0 = g.node(1.0, 0.0);
  stNode* right1 = g.node(1.0, 1.0);
  for (auto [p, q] : {std::make_pair(left0, right0), std::make_pair(left1, right1)}) {
    stEdge* link = g.edges.newEdge(p, q, 0);
    p->addSeamLink(link);
    q->addSeamLink(link);
  }
  stEdge* leftSide = g.edges.take(left0, left1, 1);
  stEdge* rightSide = g.edges.take(right0, right1, 1);
  EXPECT_TRUE(left0->hasSeamLinkTo(right0));
  EXPECT_FALSE(left0->hasSeamLinkTo(right1));

  stEdge* e0 = nullptr;
  stEdge* e1 = nullptr;
  ASSERT_TRUE(left0->findMirrorEdge(left1, e0, e1));
  EXPECT_EQ(e0, leftSide);
  EXPECT_EQ(e1, rightSide);
  EXPECT_FALSE(left0->findMirrorEdge(right1, e0, e1)); // no edge to it

  // Across the side edge, the neighbours are seam-linked only through a third edge.
  stNode* mid = g.node(0.5, 0.0);
  stEdge* bottom = g.edges.take(left0, mid, 1);
  stEdge* top = g.edges.take(left1, g.node(0.5, 1.0), 1);
  stNode* topMid = top->otherEnd(left1);
  stEdge* link = g.edges.newEdge(mid, topMid, 0);
  mid->addSeamLink(link);
  topMid->addSeamLink(link);
  stEdge* e2 = nullptr;
  stEdge* t = nullptr;
  stNode* f = nullptr;
  stNode* p = nullptr;
  ASSERT_TRUE(left0->hasLinkedNeighbours(leftSide, e2, t, f, p));
  EXPECT_EQ(e2, bottom);
  EXPECT_EQ(t, top);
  EXPECT_EQ(f, mid);
  EXPECT_EQ(p, topMid);
  EXPECT_FALSE(right0->hasLinkedNeighbours(rightSide, e2, t, f, p));

  // Merging left0 into a fresh node moves its link; a link back to the new node is dropped.
  stNode* merged = g.node(0.0, 0.0);
  leftSide->replaceNode(left0, merged);
  EXPECT_EQ(leftSide->a, merged);
  EXPECT_TRUE(left0->seamLinks.isEmpty());
  ASSERT_EQ(merged->seamLinks.length(), 1u);
  EXPECT_TRUE(merged->seamLinks[0]->hasEnd(right0));
  EXPECT_TRUE(right0->hasSeamLinkTo(merged));
  EXPECT_DOUBLE_EQ(leftSide->angle, 1.5 * kPi);

  // takeSeamLinks skips links to nodes already linked, and never takes from itself.
  stNode* other = g.node(0.0, 0.0);
  stEdge* again = g.edges.newEdge(other, right0, 0);
  other->addSeamLink(again);
  stEdge* toRight1 = g.edges.newEdge(other, right1, 0);
  other->addSeamLink(toRight1);
  merged->takeSeamLinks(other);
  EXPECT_TRUE(other->seamLinks.isEmpty());
  ASSERT_EQ(merged->seamLinks.length(), 2u);
  EXPECT_EQ(merged->seamLinks[1], toRight1);
  EXPECT_EQ(toRight1->otherEnd(right1), merged);
  merged->takeSeamLinks(merged);
  EXPECT_EQ(merged->seamLinks.length(), 2u);
}

TEST(ParamGraph, DetachedNodeLeavesTheGraph) {
  Graph g;
  stNode* c = g.node(0.0, 0.0);
  stNode* a = g.node(1.0, 0.0);
  stNode* b = g.node(0.0, 1.0);
  stEdge* ca = g.edges.take(c, a, 1);
  stEdge* cb = g.edges.take(c, b, 1);
  stEdge* ab = g.edges.take(a, b, 1);
  wrNodeDetach(c);
  EXPECT_TRUE(c->dead);
  EXPECT_TRUE(c->edges.isEmpty());
  EXPECT_TRUE(ca->dead && cb->dead);
  EXPECT_FALSE(ab->dead);
  ASSERT_EQ(a->edges.length(), 1u);
  EXPECT_EQ(a->edges[0], ab);
  EXPECT_EQ(b->edges.length(), 1u);
  wrNodeSet(c, OdGePoint2d(4.0, 5.0), 12);
  EXPECT_EQ(c->uv, OdGePoint2d(4.0, 5.0));
  EXPECT_EQ(c->vertexIndex, 12);
}

TEST(ParamGraph, ClassifyFromTriangleNormals) {
  OdArray<OdGeVector3d> normals;
  normals.append(OdGeVector3d(0.0, 0.0, 1.0));
  normals.append(OdGeVector3d(0.0, 0.0, 2.0));
  normals.append(OdGeVector3d(1.0, 0.0, 0.0));
  normals.append(OdGeVector3d(0.0, 0.0, 0.0));
  normals.append(OdGeVector3d(1e-3, 0.0, 1.0));
  struct Case {
    OdInt32 face0, face1, tag;
  };
  const Case cases[] = {
      {-1, -1, 1}, {0, -1, 1}, {-1, 1, 1}, // fewer than two triangles: boundary
      {0, 1, 2},                           // parallel: smooth
      {0, 2, 3},                           // perpendicular: crease
      {0, 3, 3},                           // a zero normal is no evidence of smoothness
      {0, 4, 3},                           // a slight kink still creases
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.face0 << "," << c.face1);
    stEdge e;
    e.setFaces(c.face0, c.face1);
    e.classify(normals);
    EXPECT_EQ(e.tag, c.tag);
  }
  stEdge bad;
  bad.setFaces(0, 5);
  EXPECT_THROW(bad.classify(normals), OdError_InvalidIndex);
}

TEST(ParamGraph, NodePointsAndDistinctness) {
  wrPlane plane(new OdGePlane(OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d(0.0, 0.0, 1.0)));
  wrMeshVertices vertices;
  Graph g;
  stNode* a = g.node(1.0, 2.0);
  stNode* b = g.node(1.0, 2.0 + 1e-12);
  stNode* c = g.node(4.0, 2.0);

  // Equal uv points answer without evaluating.
  EXPECT_TRUE(a->samePoint(*b, plane, vertices, OdGeTol()));
  EXPECT_TRUE(vertices.isEmpty());
  EXPECT_FALSE(a->samePoint(*c, plane, vertices, OdGeTol()));
  ASSERT_EQ(vertices.length(), 2u);
  EXPECT_EQ(a->vertexIndex, 0);
  EXPECT_EQ(c->vertexIndex, 1);
  EXPECT_TRUE(a->vertexPoint(plane, vertices).isEqualTo(plane.surface().evalPoint(a->uv)));
  EXPECT_EQ(vertices.length(), 2u); // known vertices are not added again

  // Different parameters of one 3D point (a seam's twins) are the same point.
  const OdGePoint3d first = vertices[0];
  stNode* twin = g.node(9.0, 9.0, vertices.add(first));
  EXPECT_TRUE(a->samePoint(*twin, plane, vertices, OdGeTol()));

  stNode* broken = g.node(0.0, 0.0, 17);
  EXPECT_THROW(broken->vertexPoint(plane, vertices), OdError_InvalidIndex);

  EXPECT_FALSE(stNode::isDistinct(*a, *b));
  EXPECT_TRUE(stNode::isDistinct(*a, *c));
}

} // namespace
