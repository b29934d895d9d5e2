#include "modeler/brrender/stGraph.h"
#include "modeler/brrender/wrEdgeTable.h"
#include "modeler/brrender/wrFaceLoops.h"
#include "modeler/brrender/wrFaceTable.h"
#include "modeler/brrender/wrRenderParams.h"
#include "modeler/brrender/wrSeamSplitter.h"
#include "modeler/brrender/wrSurface.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "runtime/objects/OdError.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <vector>

namespace {

using brtest::handleOn;
constexpr double kPi = std::numbers::pi;

// A plane whose grid steps are fixed.
class SteppedPlane : public wrPlane {
public:
  SteppedPlane(double uStep, double vStep)
      : wrPlane(new OdGePlane()), m_uStep(uStep), m_vStep(vStep) {}
  void computeSteps(double& uStep, double& vStep) override {
    uStep = m_uStep;
    vStep = m_vStep;
  }

private:
  double m_uStep;
  double m_vStep;
};

struct Pools {
  wrNodePool nodes;
  wrEdgePool edges;
  wrMeshVertices vertices;
};

// A loop of the points, as one edge without vertices.
wrLoop& addLoop(wrFaceLoops& loops, const std::vector<OdGePoint2d>& points) {
  loops.startLoop();
  OdGePoint2dArray array;
  for (const OdGePoint2d& p : points)
    array.append(p);
  loops.appendEdgeSamples(array, false);
  return loops.lastLoop();
}

std::vector<OdGePoint2d> pointsOf(const wrLoop& loop) {
  std::vector<OdGePoint2d> points;
  for (const stNode* n : loop.nodes)
    points.push_back(n->uv);
  return points;
}

OdGePoint2dArray arrayOf(const std::vector<OdGePoint2d>& points) {
  OdGePoint2dArray array;
  for (const OdGePoint2d& p : points)
    array.append(p);
  return array;
}

TEST(FaceLoopBuilder, EdgeJointsAndClosing) {
  // The second edge's first sample at the first edge's end: skipped, whatever the NURBS flags.
  // Otherwise the NURBS flags decide which end survives.
  struct Case {
    bool lastNurbs;
    bool nurbs;
    OdGePoint2d start; // of the second edge
    OdUInt32 nodes;    // after the second edge
    OdGePoint2d joint; // the node where the edges meet
  };
  const OdGePoint2d end(1.0, 0.0);
  const OdGePoint2d off(1.0, 1e-6);
  const Case cases[] = {
      {false, false, end, 4, end}, {true, true, end, 4, end},
      {true, false, off, 4, off},  // the NURBS end gives way
      {false, true, off, 4, end},  // the NURBS start gives way
      {false, false, off, 4, end}, // another 3D point: the new node is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lastNurbs << c.nurbs << " " << c.start.y);
    Pools pools;
    wrPlane plane(new OdGePlane());
    wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
    // The first edge's samples are vertices 0 and 1.
    pools.vertices.add(OdGePoint3d(0.0, 0.0, 0.0));
    pools.vertices.add(OdGePoint3d(1.0, 0.0, 0.0));
    loops.startLoop();
    OdArray<OdInt32> firstIndices;
    firstIndices.append(0);
    firstIndices.append(1);
    loops.appendEdgeSamples(arrayOf({{0.0, 0.0}, end}), c.lastNurbs, &firstIndices);
    loops.appendEdgeSamples(arrayOf({c.start, {1.0, 1.0}, {0.0, 1.0}}), c.nurbs);
    const wrLoop& loop = loops.lastLoop();
    ASSERT_EQ(loop.nodes.length(), c.nodes);
    EXPECT_EQ(loop.nodes[1]->uv, c.joint);
    // A node re-initialised to the next edge's start takes that sample's vertex (none here).
    EXPECT_EQ(loop.nodes[1]->vertexIndex, c.joint == end ? 1 : -1);
    EXPECT_EQ(loop.nodes[0]->vertexIndex, 0);
  }

  // Closing: the NURBS end gives way; ends still apart make the last entry the first node;
  // ends at one point are left to closeLoops.
  enum Ends { kAsBuilt, kFirstNode, kLastNode };
  struct Close {
    bool firstNurbs;
    bool lastNurbs;
    OdGePoint2d lastPoint;
    Ends ends;
  };
  const Close closes[] = {
      {false, false, {0.0, 0.0}, kAsBuilt},
      {false, true, {0.0, 1e-6}, kFirstNode},
      {true, false, {0.0, 1e-6}, kLastNode},
      {false, false, {0.0, 1e-6}, kFirstNode},
  };
  for (const Close& c : closes) {
    SCOPED_TRACE(testing::Message() << c.firstNurbs << c.lastNurbs);
    Pools pools;
    wrPlane plane(new OdGePlane());
    wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
    loops.startLoop();
    loops.appendEdgeSamples(arrayOf({{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}}), c.firstNurbs);
    loops.appendEdgeSamples(arrayOf({{1.0, 1.0}, c.lastPoint}), c.lastNurbs);
    const wrLoop& before = loops.lastLoop();
    stNode* first = before.nodes[0];
    stNode* last = before.nodes.last();
    loops.closeLastLoop();
    const wrLoop& loop = loops.lastLoop();
    ASSERT_EQ(loop.nodes.length(), 4u);
    EXPECT_EQ(loop.nodes[0], c.ends == kLastNode ? last : first);
    EXPECT_EQ(loop.nodes[3], c.ends == kAsBuilt ? last : loop.nodes[0]);
  }

  Pools pools;
  wrPlane plane(new OdGePlane());
  wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
  EXPECT_THROW(loops.lastLoop(), OdError);
  EXPECT_THROW(loops.closeLastLoop(), OdError);
  loops.startLoop();
  OdArray<OdInt32> oneIndex;
  oneIndex.append(3);
  EXPECT_THROW(loops.appendEdgeSamples(arrayOf({{0.0, 0.0}, {1.0, 0.0}}), false, &oneIndex),
               OdError);
  loops.appendEdgeSamples(OdGePoint2dArray(), false); // nothing
  EXPECT_TRUE(loops.lastLoop().nodes.isEmpty());
}

TEST(FaceLoopBuilder, PrepareCloseAndRemoveDegenerate) {
  Pools pools;
  wrPlane plane(new OdGePlane());
  wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
  addLoop(loops, {{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}});
  addLoop(loops, {{1.0, 1.0}, {2.0, 1.0}});                     // too short: removed
  addLoop(loops, {{1.0, 1.0}, {2.0, 1.0}, {3.0, 1.0 + 1e-12}}); // no area
  wrLoop& closedOnEntry = addLoop(loops, {{1.0, 2.0}, {1.0, 3.0}, {2.0, 3.0}});
  closedOnEntry.nodes.append(closedOnEntry.nodes[0]);
  loops.prepareLoops(wrSurfaceNeedsReversal(plane));
  ASSERT_EQ(loops.loops.length(), 3u);
  // An unbounded envelope leaves the points as read.
  EXPECT_EQ(pointsOf(loops.loops[0]),
            (std::vector<OdGePoint2d>{{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}));
  EXPECT_EQ(loops.loops[0].flags, wrLoop::kPositive);
  EXPECT_EQ(loops.loops[2].nodes.length(), 4u);
  EXPECT_EQ(loops.loops[2].nodes[0], loops.loops[2].nodes[3]);
  EXPECT_EQ(loops.loops[2].flags, wrLoop::kNegative);

  loops.closeLoops();
  for (const wrLoop& loop : loops.loops)
    EXPECT_EQ(loop.nodes[0], loop.nodes.last());
  EXPECT_EQ(loops.loops[0].nodes.length(), 5u);
  EXPECT_EQ(loops.loops[2].nodes.length(), 4u); // already closed

  EXPECT_FALSE(loops.removeDegenerateLoops());
  ASSERT_EQ(loops.loops.length(), 2u);
  EXPECT_NEAR(wrLoopDoubleArea(loops.loops[0]), 32.0, 1e-12);
  EXPECT_NEAR(wrLoopDoubleArea(loops.loops[1]), -1.0, 1e-12);

  loops.reverseLoops();
  EXPECT_EQ(loops.loops[0].flags, wrLoop::kNegative);
  EXPECT_EQ(loops.loops[1].flags, wrLoop::kPositive);

  EXPECT_THROW(loops.removeLoopAt(2), OdError);
  loops.removeLoopAt(0);
  loops.removeLoopAt(0);
  EXPECT_TRUE(loops.removeDegenerateLoops());
}

TEST(FaceLoopBuilder, GraphMergeAndTraversalSides) {
  const std::vector<OdGePoint2d> square{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
  for (int reversed = 0; reversed < 2; ++reversed) {
    Pools pools;
    wrPlane plane(new OdGePlane());
    wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
    std::vector<OdGePoint2d> points = square;
    if (reversed)
      points.assign(square.rbegin(), square.rend());
    // A repeated point and a point within 1e-10 of its neighbour.
    points.insert(points.begin() + 2, points[1]);
    points.insert(points.begin() + 4, OdGePoint2d(points[3].x + 1e-11, points[3].y));
    wrLoop& loop = addLoop(loops, points);
    loops.closeLoops();
    stNode* twin = loop.nodes[2];
    stNode* near = loop.nodes[4];
    loops.buildGraph();
    EXPECT_FALSE(loop.nodes[1]->hasEdgeTo(twin)); // no edge between coincident points
    const OdUInt32 edgesBefore = loop.nodes[3]->edges.length();
    EXPECT_EQ(edgesBefore, 1u);
    loops.mergeCoincidentNodes();
    EXPECT_TRUE(near->dead);
    EXPECT_TRUE(near->edges.isEmpty());
    // Four distinct nodes remain, each with two edges; the closing repeat is gone.
    ASSERT_EQ(loop.nodes.length(), 4u);
    std::set<const stNode*> distinct(loop.nodes.begin(), loop.nodes.end());
    EXPECT_EQ(distinct.size(), 4u);
    for (const stNode* n : loop.nodes) {
      EXPECT_FALSE(n->dead);
      EXPECT_EQ(n->edges.length(), 2u);
    }
    EXPECT_FALSE(loops.removeDegenerateLoops());

    // A loop without branching nodes marks each side, the closing one too, along the loop.
    loops.markTraversalSides();
    for (OdUInt32 i = 0; i < 4; ++i) {
      const stNode* a = loop.nodes[i];
      const stNode* b = loop.nodes[(i + 1) % 4];
      const stEdge* e = a->findEdgeTo(b);
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->isTraversedFrom(a));
      EXPECT_FALSE(e->isTraversedFrom(b));
    }
  }

  // Loops of bit 3 give tag 0; an edge present already takes the loop's tag.
  Pools pools;
  wrPlane plane(new OdGePlane());
  wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
  addLoop(loops, square);
  loops.closeLoops();
  wrLoop& other = loops.addLoop();
  const wrLoop& solid = loops.loops[0];
  other.nodes = solid.nodes;
  other.flags = wrLoop::kNegative | wrLoop::kNoSolidEdges;
  loops.buildGraph();
  EXPECT_EQ(solid.nodes[0]->findEdgeTo(solid.nodes[1])->tag, 0);
  EXPECT_EQ(solid.nodes[0]->edges.length(), 2u);

  wrFaceLoops noPool(&plane, &pools.vertices, nullptr, &pools.nodes);
  addLoop(noPool, square);
  EXPECT_THROW(noPool.buildGraph(), OdError);
}

TEST(FaceLoopBuilder, RefineSegmentsAgainstTheGrid) {
  // Extents 4 × 1 with steps 1: u has four steps.
  Pools pools;
  SteppedPlane plane(1.0, 1.0);
  wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
  wrLoop& loop = addLoop(loops, {{0.0, 0.0}, {4.0, 0.0}, {4.0, 1.0}, {0.5, 1.0}});
  loops.closeLoops();
  loops.buildGraph();
  stEdge* longSide = loop.nodes[2]->findEdgeTo(loop.nodes[3]);
  ASSERT_TRUE(loops.refineSegments(plane, true, nullptr, loops.workSegment(0)));
  // 4 steps: 5 points; 3.5 steps: ceil(4.5) = 5 points; the others fit.
  const std::vector<OdGePoint2d> expected{{0.0, 0.0},   {1.0, 0.0}, {2.0, 0.0},   {3.0, 0.0},
                                          {4.0, 0.0},   {4.0, 1.0}, {3.125, 1.0}, {2.25, 1.0},
                                          {1.375, 1.0}, {0.5, 1.0}, {0.0, 0.0}};
  const std::vector<OdGePoint2d> got = pointsOf(loop);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
  }
  // The graph edges are split alike: consecutive nodes joined, the long edge shortened.
  for (OdUInt32 i = 0; i + 1 < loop.nodes.length(); ++i) {
    const stNode* a = loop.nodes[i];
    EXPECT_NE(a->findEdgeTo(loop.nodes[i + 1]), nullptr) << i;
    EXPECT_EQ(a->edges.length(), 2u) << i;
    EXPECT_EQ(a->vertexIndex, -1);
  }
  EXPECT_FALSE(longSide->dead);
  EXPECT_LT(std::fabs(longSide->a->uv.x - longSide->b->uv.x), 1.0);

  // A step so small that a segment would need more than 100000 points fails the face.
  SteppedPlane fine(1e-6, 1e-6);
  wrFaceLoops tiny(&fine, &pools.vertices, &pools.edges, &pools.nodes);
  addLoop(tiny, {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}});
  EXPECT_FALSE(tiny.refineSegments(fine, false, nullptr, tiny.workSegment(1)));
  // Without grid steps the extents make one step: nothing is split.
  wrRenderParams params;
  wrPlane open(new OdGePlane());
  open.m_pRenderParams = &params;
  wrFaceLoops unsplit(&open, &pools.vertices, &pools.edges, &pools.nodes);
  addLoop(unsplit, {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}});
  EXPECT_TRUE(unsplit.refineSegments(open, false, nullptr, unsplit.workSegment(0)));
  EXPECT_EQ(unsplit.loops[0].nodes.length(), 3u);
}

TEST(FaceLoopBuilder, RefineOnACollapsedSideAndAcrossASeam) {
  Pools pools;
  wrRenderParams params; // 15° cells
  wrSphere sphere(new OdGeSphere(1.0, OdGePoint3d(0.0, 0.0, 0.0)));
  sphere.m_pRenderParams = &params;
  wrSeamInfo seam;
  seam.initFrom(sphere);
  ASSERT_TRUE(seam.collapsedULow);
  const double u0 = seam.uLow;
  wrFaceLoops loops(&sphere, &pools.vertices, &pools.edges, &pools.nodes);
  wrLoop& loop = addLoop(loops, {{u0, 0.0}, {u0, 2.0}, {u0 + 0.1, 1.0}});
  loop.nodes[0]->vertexIndex = 7;
  ASSERT_TRUE(loops.refineSegments(sphere, false, nullptr, loops.workSegment(0)));
  ASSERT_GT(loop.nodes.length(), 4u);
  // The new nodes on the pole line all stand for the pole's vertex.
  OdUInt32 onPole = 0;
  for (const stNode* n : loop.nodes) {
    if (n->uv.x == u0 && n != loop.nodes[0] && n->uv.y < 2.0) {
      EXPECT_EQ(n->vertexIndex, 7);
      ++onPole;
    }
  }
  EXPECT_GE(onPole, 1u);
  EXPECT_TRUE(pools.vertices.isEmpty());

  // A segment on one seam line and its twin on the other, seam-linked at their ends: both are
  // split at the same points, the twins share new vertices and are seam-linked.
  Pools seamPools;
  wrFaceLoops twins(&sphere, &seamPools.vertices, &seamPools.edges, &seamPools.nodes);
  const double v0 = seam.vLow;
  const double v1 = seam.vHigh;
  addLoop(twins, {{-1.0, v0}, {-1.0, v0 + 0.5}, {1.0, v0 + 0.5}, {1.0, v0}});
  addLoop(twins, {{-1.0, v1}, {1.0, v1}, {1.0, v1 - 0.5}, {-1.0, v1 - 0.5}});
  wrLoop& strip = twins.loops[0];
  twins.closeLoops();
  twins.buildGraph();
  const auto link = [&](stNode* a, stNode* b) {
    stEdge* s = seamPools.edges.newEdge(a, b, 0);
    a->addSeamLink(s);
    b->addSeamLink(s);
  };
  wrLoop& mirror = twins.loops[1];
  link(strip.nodes[3], mirror.nodes[1]); // (1, v0) and (1, v1)
  link(strip.nodes[0], mirror.nodes[0]); // (-1, v0) and (-1, v1)
  stNode* a = strip.nodes[3];
  stNode* b = strip.nodes[0];
  ASSERT_TRUE(twins.refineSegments(sphere, true, nullptr, twins.workSegment(0)));
  // Every segment of both loops now fits the steps, and the seam-line pieces are twins.
  const double su = sphere.stepU(false, nullptr);
  OdUInt32 linked = 0;
  for (const wrLoop& l : twins.loops) {
    for (OdUInt32 i = 0; i < l.nodes.length(); ++i) {
      const stNode* p = l.nodes[i];
      const stNode* q = l.nodes[(i + 1) % l.nodes.length()];
      EXPECT_LE(std::fabs(p->uv.x - q->uv.x), su + 1e-6);
      EXPECT_TRUE(p == q || p->hasEdgeTo(q));
    }
  }
  for (const stNode* n : strip.nodes) {
    if (n->uv.y != v0 || n == a || n == b)
      continue;
    ASSERT_EQ(n->seamLinks.length(), 1u);
    const stNode* t = n->seamLinks[0]->otherEnd(n);
    EXPECT_EQ(t->uv.x, n->uv.x);
    EXPECT_EQ(t->uv.y, v1);
    EXPECT_EQ(t->vertexIndex, n->vertexIndex);
    EXPECT_GE(n->vertexIndex, 0);
    ++linked;
  }
  EXPECT_GT(linked, 0u);
  EXPECT_EQ(seamPools.vertices.length(), linked);
  // The twin loop holds its new nodes too, in order along its side.
  std::vector<double> along;
  for (const stNode* n : mirror.nodes) {
    if (n->uv.y == v1)
      along.push_back(n->uv.x);
  }
  ASSERT_EQ(along.size(), linked + 3u); // with its ends and the closing repeat
  for (std::size_t i = 1; i + 1 < along.size(); ++i)
    EXPECT_LT(along[i - 1], along[i]);
}

TEST(FaceLoopBuilder, SharedLoopQueries) {
  Pools pools;
  wrSphere sphere(new OdGeSphere(1.0, OdGePoint3d(0.0, 0.0, 0.0)));
  wrSeamInfo seam;
  seam.initFrom(sphere);
  wrFaceLoops loops(&sphere, &pools.vertices, &pools.edges, &pools.nodes);
  EXPECT_THROW(loops.onCollapsedSide(0, 1, 1e-8), OdError);
  EXPECT_EQ(loops.extents().minU, -wrNoExtent);
  const double u0 = seam.uLow;
  addLoop(loops, {{u0, 0.0}, {u0, 1.0}, {0.0, 1.0}, {u0, 1.0}});
  // The joint test: two points of the collapsed side; equal points or another side are not.
  EXPECT_TRUE(loops.onCollapsedSide(0, 1, 1e-8));
  EXPECT_FALSE(loops.onCollapsedSide(1, 3, 1e-8));
  EXPECT_FALSE(loops.onCollapsedSide(1, 2, 1e-8));
  EXPECT_THROW(loops.onCollapsedSide(0, 4, 1e-8), OdError);
  wrPlane plane(new OdGePlane());
  wrFaceLoops flat(&plane, &pools.vertices, &pools.edges, &pools.nodes);
  addLoop(flat, {{0.0, 0.0}, {0.0, 1.0}});
  EXPECT_FALSE(flat.onCollapsedSide(0, 1, 1e-8));

  // Extents are kept once computed.
  const wrExtents2d e = loops.extents();
  EXPECT_EQ(e.minU, u0);
  EXPECT_EQ(e.maxV, 1.0);
  loops.loops[0].nodes[2]->uv.x = 1.0;
  EXPECT_EQ(loops.extents().maxU, 0.0);

  addLoop(loops, {{0.5, 0.5}, {0.6, 0.5}, {0.6, 0.6}});
  EXPECT_EQ(loops.nodeCount(), 7u);
  OdUInt32 nodes = 0;
  OdUInt32 faceList = 0;
  loops.addLoop(); // empty: no count entry
  loops.shellSizes(nodes, faceList);
  EXPECT_EQ(nodes, 7u);
  EXPECT_EQ(faceList, 9u);
  EXPECT_TRUE(loops.allLoopsOriginal());
  loops.loops[1].flags = wrLoop::kNegative;
  EXPECT_FALSE(loops.allLoopsOriginal());
  loops.loops[1].flags = wrLoop::kPositive;
  loops.loops[0].cut = true;
  EXPECT_FALSE(loops.allLoopsOriginal());

  // Boundary edges by node number over all loops; the last node of a loop pairs with its first.
  loops.buildGraph();
  const wrLoop& first = loops.loops[0];
  const wrLoop& second = loops.loops[1];
  EXPECT_EQ(loops.boundaryEdgeAt(0), first.nodes[0]->findEdgeTo(first.nodes[1]));
  EXPECT_EQ(loops.boundaryEdgeAt(3), nullptr); // open loops: no edge from the last to the first
  EXPECT_EQ(loops.boundaryEdgeAt(5), second.nodes[1]->findEdgeTo(second.nodes[2]));
  EXPECT_NE(loops.boundaryEdgeAt(5), nullptr);
  EXPECT_EQ(loops.boundaryEdgeAt(6), nullptr);
  EXPECT_THROW(loops.boundaryEdgeAt(7), OdError);
}

// One tessellation pass over a model, running each face in the renderer's order.
struct FaceOutcome {
  bool built = false;
  struct Node {
    OdGePoint2d uv;
    OdInt32 vertex;
  };
  std::vector<std::vector<Node>> loops;
  std::vector<double> areas;
  std::vector<OdInt32> flags;
};

struct Pass {
  wrRenderParams params;
  wrFaceTable faces;
  wrMeshVertices vertices;
  wrEdgeTable table{&vertices};
  wrNodePool nodePool;
  wrEdgePool edgePool;

  bool build(const OdBrBrep& brep) {
    faces.build(brep, &params);
    return table.build(brep, &faces, &params, nullptr);
  }

  // Loops, repair, seams, graph and refinement of one face; false when the face fails.
  bool runFace(const wrFaceEntry& entry, FaceOutcome& out) {
    wrSurface& surface = *entry.surface;
    wrFaceLoops loops(&surface, &vertices, &edgePool, &nodePool);
    const bool reversed = wrSurfaceNeedsReversal(surface);
    const bool plane = surface.surface().type() == kPlane;
    if (!loops.buildLoops(entry.face, table))
      return false;
    loops.prepareLoops(reversed);
    loops.closeLoops();
    const OdGeSurface& ge = surface.surface();
    if (!ge.isClosedInU() && !ge.isClosedInV()) {
      if (loops.removeDegenerateLoops())
        return false;
      if (!plane && reversed)
        loops.reverseLoops();
      loops.buildGraph();
      loops.mergeCoincidentNodes();
    } else {
      wrSeamSplitter splitter(surface, vertices, &edgePool, nodePool);
      splitter.findCrossings(loops.loops);
      if (!plane && reversed) {
        splitter.flipSides();
        loops.reverseLoops();
      }
      splitter.normaliseSides();
      if (!splitter.addCorners(loops.loops))
        return false;
      splitter.normaliseSides();
      loops.buildGraph();
      if (!splitter.assembleLoops(loops.loops, true))
        return false;
      loops.mergeCoincidentNodes();
    }
    if (loops.removeDegenerateLoops())
      return false;
    if (!loops.refineSegments(surface, true, nullptr, loops.workSegment(0)))
      return false;
    loops.markTraversalSides();
    for (const wrLoop& loop : loops.loops) {
      out.loops.emplace_back();
      for (const stNode* n : loop.nodes)
        out.loops.back().push_back({n->uv, n->vertexIndex});
      out.areas.push_back(wrLoopDoubleArea(loop));
      out.flags.push_back(loop.flags);
    }
    out.built = true;
    return true;
  }

  std::vector<FaceOutcome> runAll() {
    std::vector<FaceOutcome> outcomes(faces.entries().length());
    for (OdUInt32 f = 0; f < faces.entries().length(); ++f) {
      runFace(faces.entries()[f], outcomes[f]);
      nodePool.rewind();
      edgePool.rewind();
    }
    return outcomes;
  }
};

// Every face has loops of non-zero area inside its parameter rectangle, and the samples of an
// edge shared by two faces stand in both faces' loops by the same vertex indices.
void checkFaces(Pass& pass, const std::vector<FaceOutcome>& outcomes) {
  const auto& entries = pass.faces.entries();
  for (OdUInt32 f = 0; f < entries.length(); ++f) {
    SCOPED_TRACE(testing::Message() << "face " << f);
    const FaceOutcome& out = outcomes[f];
    ASSERT_TRUE(out.built);
    ASSERT_FALSE(out.loops.empty());
    wrSeamInfo seam;
    seam.initFrom(*entries[f].surface);
    // Curved faces carry an outer mark (planes get theirs from the renderer's outer-loop check).
    if (entries[f].surface->surface().type() != kPlane) {
      bool outer = false;
      for (const OdInt32 flags : out.flags)
        outer = outer || (flags & wrLoop::kNegative) != 0;
      EXPECT_TRUE(outer);
    }
    for (std::size_t l = 0; l < out.loops.size(); ++l) {
      EXPECT_GE(out.loops[l].size(), 3u);
      EXPECT_GT(std::fabs(out.areas[l]), 1e-7);
      for (const FaceOutcome::Node& n : out.loops[l]) {
        EXPECT_GE(n.uv.x, seam.uLow - 1e-6);
        EXPECT_LE(n.uv.x, seam.uHigh + 1e-6);
        EXPECT_GE(n.uv.y, seam.vLow - 1e-6);
        EXPECT_LE(n.uv.y, seam.vHigh + 1e-6);
        if (n.vertex >= 0) {
          const OdGePoint3d p = pass.vertices[OdUInt32(n.vertex)];
          // Relative to the size of the coordinates: a seam twin evaluates the other end of
          // the period, which a surface far from the origin meets within rounding.
          const double tol = 1e-6 * std::max(1.0, p.asVector().length());
          EXPECT_TRUE(entries[f].surface->surface().evalPoint(n.uv).isEqualTo(p, OdGeTol(tol)));
        }
      }
    }
  }
  // By face: the vertex indices of its loop nodes.
  std::map<const wrFaceEntry*, std::set<OdInt32>> used;
  for (OdUInt32 f = 0; f < entries.length(); ++f) {
    for (const auto& loop : outcomes[f].loops) {
      for (const FaceOutcome::Node& n : loop)
        used[&entries[f]].insert(n.vertex);
    }
  }
  for (const wrEdgeEntry& edge : pass.table.entries()) {
    const OdUInt32 n = edge.vertexIndices.length();
    for (const wrEdgeUse& use : edge.uses) {
      const std::set<OdInt32>& indices = used[use.face];
      for (OdUInt32 j = 0; j < n; ++j) {
        const OdInt32 index = edge.vertexIndices[j];
        // Samples inside the edge are nodes of every face that uses it.
        const bool inside = j > 0 && j + 1 < n;
        if (inside && indices.count(index) != 0)
          continue;
        // At a corner one of the edges meeting there gives the node, and of the two samples of a
        // seam crossing one may merge into the other: a vertex of the same point stands there.
        wrSeamInfo seam;
        seam.initFrom(*use.face->surface);
        // An inner sample repeated by its neighbour (an edge ending on a seam) merges too.
        const bool repeated =
            inside && (pass.vertices[OdUInt32(index)].isEqualTo(
                           pass.vertices[OdUInt32(edge.vertexIndices[j + 1])], OdGeTol(1e-9)) ||
                       pass.vertices[OdUInt32(index)].isEqualTo(
                           pass.vertices[OdUInt32(edge.vertexIndices[j - 1])], OdGeTol(1e-9)));
        EXPECT_TRUE(!inside || repeated || seam.onUSeam(use.uv[j], 1e-9) ||
                    seam.onVSeam(use.uv[j], 1e-9))
            << "sample " << j;
        bool met = false;
        for (const OdInt32 i : indices) {
          met = met || (i >= 0 && pass.vertices[OdUInt32(i)].isEqualTo(
                                      pass.vertices[OdUInt32(index)], OdGeTol(1e-9)));
        }
        EXPECT_TRUE(met) << "sample " << j;
      }
    }
  }
}

TEST(FaceLoopBuilder, FixtureSolidsGiveClosedLoopsThatMeetAtTheirEdges) {
  const std::vector<std::pair<const char*, std::function<void(brtest::Model&)>>> solids{
      {"box", [](brtest::Model& m) { m.addBox(); }},
      {"box with hole", [](brtest::Model& m) { m.addBoxWithHole(); }},
      {"cylinder", [](brtest::Model& m) { m.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0); }},
      {"sphere", [](brtest::Model& m) { m.addSphere(OdGePoint3d(0.0, 0.0, 0.0), 1.0); }},
      {"cone", [](brtest::Model& m) { m.addCone(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0); }},
      {"torus", [](brtest::Model& m) { m.addTorus(OdGePoint3d(0.0, 0.0, 0.0), 2.0, 0.5); }},
  };
  for (const auto& [name, add] : solids) {
    SCOPED_TRACE(name);
    brtest::Model model;
    add(model);
    Pass pass;
    ASSERT_TRUE(pass.build(handleOn<OdBrBrep>(&model)));
    const std::vector<FaceOutcome> outcomes = pass.runAll();
    checkFaces(pass, outcomes);
    if (std::string(name) == "box with hole") {
      // Bottom and top: an outer loop and a hole of opposite signed area.
      for (int f = 0; f < 2; ++f) {
        ASSERT_EQ(outcomes[f].areas.size(), 2u);
        EXPECT_LT(outcomes[f].areas[0] * outcomes[f].areas[1], 0.0);
      }
    }
  }
}

// The corpus drawing's extruded, revolved, swept, lofted and plane surfaces (cone, tori, sphere,
// spline and planar faces): every body's faces give closed loops that meet at their edges.
TEST(FaceLoopBuilder, SurfaceDrawingFaces) {
  const std::vector<std::string> bodies =
      acistest::satBodiesFromDxf(LUMDEX_CORPUS_DIR "/libredwg/2004/Surface.dxf");
  ASSERT_EQ(bodies.size(), 5u);
  std::size_t checked = 0;
  for (std::size_t b = 0; b < bodies.size(); ++b) {
    SCOPED_TRACE(testing::Message() << "body " << b);
    ACIS::File file;
    ASSERT_TRUE(acistest::readModel(file, bodies[b]));
    Pass pass;
    ASSERT_TRUE(pass.build(handleOn<OdBrBrep>(&file)));
    bool wrapped = true;
    for (const wrFaceEntry& entry : pass.faces.entries())
      wrapped = wrapped && entry.surface;
    if (!wrapped)
      continue;
    checkFaces(pass, pass.runAll());
    ++checked;
  }
  EXPECT_EQ(checked, 5u);
}

TEST(FaceLoopBuilder, VertexLoopsAndEdgesLeftOut) {
  // The cone apex loop comes from the vertex-loop record, with its vertex.
  brtest::Model model;
  model.addCone(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
  Pass pass;
  ASSERT_TRUE(pass.build(handleOn<OdBrBrep>(&model)));
  ASSERT_EQ(pass.table.vertexLoops().length(), 1u);
  const wrVertexLoop& apex = pass.table.vertexLoops()[0];
  const wrFaceEntry& side = pass.faces.entries()[1];
  {
    wrFaceLoops loops(side.surface, &pass.vertices, &pass.edgePool, &pass.nodePool);
    ASSERT_TRUE(loops.buildLoops(side.face, pass.table));
    ASSERT_EQ(loops.loops.length(), 2u);
    ASSERT_EQ(loops.loops[1].nodes.length(), apex.faces[0].uv.length());
    EXPECT_EQ(loops.loops[1].nodes[0]->uv, apex.faces[0].uv[0]);
    EXPECT_EQ(loops.loops[1].nodes[0]->vertexIndex, apex.vertexIndices[0]);
  }

  // An edge whose parameters on the face are missing a sample is left out; the face still
  // builds. An edge the table does not hold fails the face.
  brtest::Model box;
  box.addBox();
  Pass boxPass;
  ASSERT_TRUE(boxPass.build(handleOn<OdBrBrep>(&box)));
  auto& entries = const_cast<OdArray<wrEdgeEntry>&>(boxPass.table.entries());
  const wrFaceEntry* face = entries[0].uses[0].face;
  entries[0].uses[0].uv.removeAt(0);
  wrFaceLoops loops(face->surface, &boxPass.vertices, &boxPass.edgePool, &boxPass.nodePool);
  ASSERT_TRUE(loops.buildLoops(face->face, boxPass.table));
  ASSERT_EQ(loops.loops.length(), 1u);
  EXPECT_EQ(loops.loops[0].nodes.length(), 4u); // three edges of two samples, joined and closed

  brtest::Model other;
  other.addBox();
  Pass otherPass;
  ASSERT_TRUE(otherPass.build(handleOn<OdBrBrep>(&other)));
  wrFaceLoops foreign(face->surface, &boxPass.vertices, &boxPass.edgePool, &boxPass.nodePool);
  EXPECT_FALSE(foreign.buildLoops(otherPass.faces.entries()[0].face, boxPass.table));
}

} // namespace
