#include "modeler/brrender/wrLoop.h"
#include "modeler/brrender/wrSurface.h"

#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Seam facts of a surface closed in u over [0, 2π] and bounded in v by [0, 2] (a cylinder).
wrSeamInfo cylinderSeam() {
  wrSeamInfo seam;
  seam.closedU = true;
  seam.jumpU = 0.75 * kTwoPi;
  seam.uLow = 0.0;
  seam.uHigh = kTwoPi;
  seam.periodU = kTwoPi;
  seam.vLow = 0.0;
  seam.vHigh = 2.0;
  seam.periodV = 2.0;
  return seam;
}

// Closed both ways over [0, 2π]² (a torus).
wrSeamInfo torusSeam() {
  wrSeamInfo seam = cylinderSeam();
  seam.closedV = true;
  seam.jumpV = 0.75 * kTwoPi;
  seam.vHigh = kTwoPi;
  seam.periodV = kTwoPi;
  return seam;
}

// Closed in u over [0, 2π], v over [−1, 1] with the upper side a pole (a sphere's cap).
wrSeamInfo poleSeam() {
  wrSeamInfo seam = cylinderSeam();
  seam.vLow = -1.0;
  seam.vHigh = 1.0;
  seam.collapsedVHigh = true;
  seam.anyCollapsed = true;
  return seam;
}

struct Fixture {
  wrNodePool pool;
  wrLoop loop;
  wrLoop& make(std::initializer_list<OdGePoint2d> points) {
    loop = wrLoop();
    OdInt32 index = 0;
    for (const OdGePoint2d& p : points)
      loop.nodes.append(pool.take(p, index++));
    return loop;
  }
  std::vector<OdGePoint2d> points() const {
    std::vector<OdGePoint2d> out;
    for (const stNode* n : loop.nodes)
      out.push_back(n->uv);
    return out;
  }
};

void expectPoints(const std::vector<OdGePoint2d>& actual,
                  std::initializer_list<OdGePoint2d> expected) {
  ASSERT_EQ(actual.size(), expected.size());
  OdUInt32 i = 0;
  for (const OdGePoint2d& e : expected) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(actual[i].x, e.x, 1e-12);
    EXPECT_NEAR(actual[i].y, e.y, 1e-12);
    ++i;
  }
}

TEST(LoopRepair, NormaliseRange) {
  struct Case {
    double u, v;
    double expectedU, expectedV;
  };
  const Case cases[] = {
      {-0.1, 1.0, kTwoPi - 0.1, 1.0}, // a whole period up
      {kTwoPi + 1e-7, 1.0, 0.0, 1.0}, // a period down, then snapped exactly onto uLow
      {kTwoPi - 1e-7, 1.0, kTwoPi, 1.0},
      {3.0 * kTwoPi + 1.0, 1.0, 1.0, 1.0},
      {1.0, -5.0, 1.0, 0.0}, // v is not closed: clamped
      {1.0, 2.0 + 1e-9, 1.0, 2.0},
  };
  const wrSeamInfo seam = cylinderSeam();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u << "," << c.v);
    Fixture f;
    f.make({{c.u, c.v}}).normaliseRange(seam, 1e-6);
    EXPECT_NEAR(f.loop.nodes[0]->uv.x, c.expectedU, 1e-12);
    EXPECT_EQ(f.loop.nodes[0]->uv.y, c.expectedV);
  }
  // Snapping is exact: the seam values themselves.
  Fixture f;
  f.make({{kTwoPi + 1e-7, 0.5}, {kTwoPi - 1e-7, 0.5}}).normaliseRange(seam, 1e-6);
  EXPECT_EQ(f.loop.nodes[0]->uv.x, 0.0);
  EXPECT_EQ(f.loop.nodes[1]->uv.x, kTwoPi);
}

TEST(LoopRepair, NormaliseRangeLeavesUnboundedAndInfiniteValues) {
  // An unbounded envelope: no period to step by; infinite values are no values to step.
  wrSeamInfo seam = cylinderSeam();
  seam.uLow = -kInf;
  seam.uHigh = kInf;
  seam.periodU = -1.0;
  Fixture f;
  f.make({{-5.0, 1.0}, {kInf, 1.0}, {-kInf, 1.0}}).normaliseRange(seam, 1e-6);
  EXPECT_EQ(f.loop.nodes[0]->uv.x, -5.0);
  EXPECT_EQ(f.loop.nodes[1]->uv.x, kInf);
  EXPECT_EQ(f.loop.nodes[2]->uv.x, -kInf);

  seam = cylinderSeam();
  f.make({{kInf, 1.0}, {-kInf, 1.0}}).normaliseRange(seam, 1e-6);
  EXPECT_EQ(f.loop.nodes[0]->uv.x, kInf);
  EXPECT_EQ(f.loop.nodes[1]->uv.x, -kInf);
}

TEST(LoopRepair, CollapseSideRuns) {
  const double top = 1.0;
  {
    // Five points along the pole become two, level with their neighbours.
    Fixture f;
    f.make({{0, 0}, {1, top}, {2, top}, {3, top}, {4, top}, {5, top}, {6, 0}});
    f.loop.collapseSide(top, 1, 0, f.pool);
    expectPoints(f.points(), {{0, 0}, {0, top}, {6, top}, {6, 0}});
  }
  {
    // A single point is doubled; both copies keep its vertex index.
    Fixture f;
    f.make({{0, 0}, {3, top}, {6, 0}});
    f.loop.collapseSide(top, 1, 0, f.pool);
    expectPoints(f.points(), {{0, 0}, {0, top}, {6, top}, {6, 0}});
    EXPECT_NE(f.loop.nodes[1], f.loop.nodes[2]);
    EXPECT_EQ(f.loop.nodes[1]->vertexIndex, 1);
    EXPECT_EQ(f.loop.nodes[2]->vertexIndex, 1);
  }
  {
    // A run wrapping past the end keeps its ends where they stood.
    Fixture f;
    f.make({{2, top}, {3, top}, {6, 0}, {0, 0}, {1, top}});
    f.loop.collapseSide(top, 1, 0, f.pool);
    expectPoints(f.points(), {{6, top}, {6, 0}, {0, 0}, {0, top}});
  }
  {
    // Too short, or all on the side: left alone.
    Fixture f;
    f.make({{1, top}, {2, 0}});
    f.loop.collapseSide(top, 1, 0, f.pool);
    expectPoints(f.points(), {{1, top}, {2, 0}});
    f.make({{1, top}, {2, top}, {3, top}});
    f.loop.collapseSide(top, 1, 0, f.pool);
    expectPoints(f.points(), {{1, top}, {2, top}, {3, top}});
  }
}

TEST(LoopRepair, PeriodicCorners) {
  const wrSeamInfo seam = poleSeam();
  // The corner (uLow, vHigh) followed along the pole: moves to uHigh only for a reversed face.
  for (bool reversed : {true, false}) {
    SCOPED_TRACE(reversed);
    Fixture f;
    f.make({{1.0, 0.0}, {0.0, 1.0}, {2.0, 1.0}});
    f.loop.resolvePeriodicCorners(seam, reversed, 1e-6);
    EXPECT_EQ(f.loop.nodes[1]->uv.x, reversed ? kTwoPi : 0.0);
  }

  // Closed both ways: a corner point goes to the corner nearest the point before it.
  const wrSeamInfo torus = torusSeam();
  Fixture f;
  f.make({{6.0, 0.5}, {0.0, 0.0}, {1.0, 1.0}});
  f.loop.resolvePeriodicCorners(torus, false, 1e-6);
  EXPECT_EQ(f.loop.nodes[1]->uv, OdGePoint2d(kTwoPi, 0.0));
  // The first entry takes its reference from the end of the loop, skipping corners.
  f.make({{0.0, kTwoPi}, {1.0, 1.0}, {2.0, 6.0}, {kTwoPi, kTwoPi}});
  f.loop.resolvePeriodicCorners(torus, false, 1e-6);
  EXPECT_EQ(f.loop.nodes[0]->uv, OdGePoint2d(0.0, kTwoPi));
  // All at corners: no reference at all.
  f.make({{0.0, 0.0}, {kTwoPi, 0.0}});
  EXPECT_THROW(f.loop.resolvePeriodicCorners(torus, false, 1e-6), OdError_InvalidIndex);
}

TEST(LoopRepair, SnapSeams) {
  const wrSeamInfo seam = cylinderSeam();
  {
    // A point on the seam far from its predecessor goes to the other seam line.
    Fixture f;
    f.make({{1.0, 0.5}, {kTwoPi, 0.6}, {1.0, 1.5}});
    f.loop.snapSeams(seam, 1e-4);
    EXPECT_EQ(f.loop.nodes[1]->uv.x, 0.0);
  }
  {
    // Loops around a closed direction: the far end of a jump wraps.
    Fixture f;
    f.make({{0.5, 0.5}, {kTwoPi - 1e-5, 0.5}});
    f.loop.flags = 5;
    f.loop.snapSeams(seam, 1e-4);
    EXPECT_EQ(f.loop.nodes[1]->uv.x, 0.0);
  }
  {
    // Two points on the u seam with distinct v: both go to uHigh unless the orientation bit and
    // the direction agree on uLow.
    for (OdInt32 flags : {1, 2}) {
      SCOPED_TRACE(flags);
      Fixture f;
      f.make({{0.0, 0.5}, {kTwoPi, 1.5}, {3.0, 1.0}});
      f.loop.flags = flags;
      f.loop.snapSeams(seam, 1e-4);
      const double expected = flags == 2 ? 0.0 : kTwoPi; // b.v > a.v with bit 1: uLow
      EXPECT_EQ(f.loop.nodes[0]->uv.x, expected);
      EXPECT_EQ(f.loop.nodes[1]->uv.x, expected);
    }
  }
}

TEST(LoopRepair, RemoveShortSegments) {
  Fixture f;
  f.make({{0, 0}, {1, 0}, {1, 1}, {1, 1 + 1e-9}, {0, 1e-12}});
  stNode* first = f.loop.nodes[0];
  stNode* repeated = f.loop.nodes[4];
  stNode* twin = f.pool.take(OdGePoint2d(5, 5), 9);
  wrEdgePool edges;
  stEdge* link = edges.newEdge(repeated, twin, 0);
  repeated->addSeamLink(link);
  stNode* third = f.loop.nodes[3];
  f.loop.removeShortSegments(1e-6, f.pool);
  expectPoints(f.points(), {{0, 0}, {1, 0}, {1, 1}});
  EXPECT_TRUE(repeated->dead);
  EXPECT_TRUE(third->dead);
  EXPECT_FALSE(first->dead);
  ASSERT_EQ(first->seamLinks.length(), 1u); // the merged node's seam link moved over
  EXPECT_TRUE(link->hasEnd(first));

  // Everything within s of one point: the loop empties.
  f.make({{0, 0}, {1e-8, 0}, {0, 1e-8}});
  f.loop.removeShortSegments(1e-6, f.pool);
  EXPECT_TRUE(f.loop.nodes.isEmpty());
}

TEST(LoopRepair, DomainCornersOnDiagonalJumps) {
  const wrSeamInfo torus = torusSeam();
  {
    // From corner to corner: two nodes at (uHigh, vLow) between the ends.
    Fixture f;
    f.make({{0, 0}, {kTwoPi, kTwoPi}, {3, 3}});
    f.loop.addDomainCorners(torus, f.pool, OdGeTol());
    expectPoints(f.points(), {{0, 0}, {kTwoPi, 0}, {kTwoPi, 0}, {kTwoPi, kTwoPi}, {3, 3}});
    EXPECT_EQ(f.loop.nodes[1]->vertexIndex, 0);
    EXPECT_EQ(f.loop.nodes[2]->vertexIndex, 0);
  }
  {
    // Only the start at a corner: two nodes at M, then the far corner.
    Fixture f;
    f.make({{0, 0}, {6, 5.5}, {3, 3}});
    f.loop.addDomainCorners(torus, f.pool, OdGeTol());
    expectPoints(f.points(),
                 {{0, 0}, {kTwoPi, 0}, {kTwoPi, 0}, {kTwoPi, kTwoPi}, {6, 5.5}, {3, 3}});
  }
  {
    // Only the end at a corner: the near corner first, with the end's vertex.
    Fixture f;
    f.make({{0.2, 0.3}, {kTwoPi, kTwoPi}, {3, 3}});
    f.loop.addDomainCorners(torus, f.pool, OdGeTol());
    expectPoints(f.points(),
                 {{0.2, 0.3}, {0, 0}, {kTwoPi, 0}, {kTwoPi, 0}, {kTwoPi, kTwoPi}, {3, 3}});
    EXPECT_EQ(f.loop.nodes[1]->vertexIndex, 1);
  }
  {
    // Neither end at a corner, or no diagonal jump: nothing.
    Fixture f;
    f.make({{0.2, 0.3}, {6, 6}, {3, 3}});
    f.loop.addDomainCorners(torus, f.pool, OdGeTol());
    EXPECT_EQ(f.loop.nodes.length(), 3u);
  }
}

TEST(LoopRepair, SharedLoopOperations) {
  Fixture f;
  // The unit square counter-clockwise, with or without the closing repeat: area 2 doubled.
  f.make({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  EXPECT_DOUBLE_EQ(wrLoopDoubleArea(f.loop), 2.0);
  f.loop.nodes.append(f.loop.nodes[0]);
  EXPECT_DOUBLE_EQ(wrLoopDoubleArea(f.loop), 2.0);
  f.make({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_DOUBLE_EQ(wrLoopDoubleArea(f.loop), -2.0);
  EXPECT_THROW(wrLoopDoubleArea(wrLoop()), OdError_InvalidIndex);

  const wrExtents2d e = wrExtents2d::fromNodes(f.loop.nodes);
  EXPECT_EQ(e.minU, 0.0);
  EXPECT_EQ(e.minV, 0.0);
  EXPECT_EQ(e.maxU, 1.0);
  EXPECT_EQ(e.maxV, 1.0);
  OdArray<wrLoop> loops;
  EXPECT_EQ(wrExtents2d::fromLoops(loops).minU, -kInf); // not computed
  loops.append(f.loop);
  f.make({{-2, 3}, {0.5, 4}});
  loops.append(f.loop);
  const wrExtents2d all = wrExtents2d::fromLoops(loops);
  EXPECT_EQ(all.minU, -2.0);
  EXPECT_EQ(all.maxV, 4.0);

  // Marks: 1 and 3 become 2, 0 and 2 become 1; higher bits stay.
  OdArray<wrLoop> marked;
  for (OdInt32 flags : {0, 1, 2, 3, 9, 10}) {
    wrLoop loop;
    loop.flags = flags;
    marked.append(loop);
  }
  toggleLoopMarks(marked.begin(), marked.end());
  const OdInt32 expected[] = {1, 2, 1, 2, 10, 9};
  for (OdUInt32 i = 0; i < marked.length(); ++i)
    EXPECT_EQ(marked[i].flags, expected[i]);

  // New nodes for points, without vertices yet; the pool's chunks grow to the batch.
  const OdGePoint2d points[] = {{1, 2}, {3, 4}, {5, 6}};
  wrLoop added;
  wrNodePool pool;
  pool.reserveChunk(100);
  added.addNodes(points, points + 3, pool);
  ASSERT_EQ(added.nodes.length(), 3u);
  EXPECT_EQ(added.nodes[2]->uv, OdGePoint2d(5, 6));
  EXPECT_EQ(added.nodes[2]->vertexIndex, -1);
  EXPECT_EQ(pool.chunkSize(), 100u);
  EXPECT_EQ(added.nodeAt(1), added.nodes[1]);
  EXPECT_THROW(added.nodeAt(3), OdError_InvalidIndex);
}

TEST(LoopRepair, SurfaceNeedsReversal) {
  const OdGePoint3d o(0.0, 0.0, 0.0);
  const OdGeVector3d z(0.0, 0.0, 1.0);
  const OdGeVector3d x(1.0, 0.0, 0.0);
  auto inward = new OdGeCylinder(1.0, o, z, x, OdGeInterval(0.0, 1.0), -kTwoPi / 2, kTwoPi / 2);
  inward->setIsOuterNormal(false);
  struct Case {
    std::unique_ptr<wrSurface> surface;
    bool whenForward;  // the face along its surface
    bool whenReversed; // against it
  };
  Case cases[] = {
      {std::make_unique<wrPlane>(new OdGePlane(o, z)), false, false},
      // u × v points into the sphere: reversed when the face normal points in.
      {std::make_unique<wrSphere>(new OdGeSphere(1.0, o)), false, true},
      {std::make_unique<wrCylinder>(inward), true, false},
      {std::make_unique<wrCone>(new OdGeCone(0.5, std::sqrt(0.75), o, 1.0, z, x,
                                             OdGeInterval(-1.0, 0.0), -kTwoPi / 2, kTwoPi / 2)),
       false, true}, // the circular cone: always the reversed flag
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.surface->surface().type());
    c.surface->m_reversed = false;
    EXPECT_EQ(wrSurfaceNeedsReversal(*c.surface), c.whenForward);
    c.surface->m_reversed = true;
    EXPECT_EQ(wrSurfaceNeedsReversal(*c.surface), c.whenReversed);
    if (c.surface->surface().type() == kPlane)
      continue;
    // What the answers rest on: u × v of these surfaces points towards the axis or centre, so a
    // face with an outward normal runs against it.
    const OdGeSurface& ge = c.surface->surface();
    const OdGePoint2d at(-0.5, 0.3);
    const double h = 1e-6;
    const OdGePoint3d p = ge.evalPoint(at);
    const OdGeVector3d du = ge.evalPoint(OdGePoint2d(at.x + h, at.y)) - p;
    const OdGeVector3d dv = ge.evalPoint(OdGePoint2d(at.x, at.y + h)) - p;
    const OdGeVector3d outward =
        ge.type() == kSphere ? p - o : OdGeVector3d(p.x, p.y, 0.0); // the axis is z through o
    EXPECT_LT(outward.dotProduct(du.crossProduct(dv)), 0.0);
  }
}

} // namespace
