/*
 * Checks how parameter-space loops on periodic surfaces are cut at their seams and rejoined inside
 * one parameter rectangle. The smaller tests feed hand-made points and crossings to the ordering,
 * pairing, unwrapping and classifying helpers. The larger ones run the splitter on a cylinder, a
 * sphere and a torus: crossings are found, sides normalised, corners added, sides normalised
 * again, and loops assembled, with the loop array edited in place. Loops, seam sides and splitter
 * share nodes drawn from one pool, so a change made by one stage is seen by the next.
 */
#include "modeler/brrender/wrSeamSplitter.h"

#include "modeler/brrender/stGraph.h"
#include "modeler/brrender/wrLoop.h"
#include "modeler/brrender/wrSurface.h"

#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/surfaces/OdGeTorus.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kInf = std::numeric_limits<double>::infinity();
const OdGePoint3d kOrigin(0.0, 0.0, 0.0);
const OdGeVector3d kX(1.0, 0.0, 0.0);
const OdGeVector3d kZ(0.0, 0.0, 1.0);

// Closed in u over [0, 2π] and bounded in v by [0, 2].
wrSeamInfo closedUSeam() {
  wrSeamInfo seam;
  seam.closedU = true;
  // Three quarters of the period, about 4.71: a step in u longer than this counts as a jump over
  // the seam, while ordinary steps between samples must stay below it.
  seam.jumpU = 0.75 * kTwoPi;
  seam.uHigh = kTwoPi;
  seam.periodU = kTwoPi;
  seam.vHigh = 2.0;
  seam.periodV = 2.0;
  return seam;
}

// The loop holds only pointers to nodes handed out by the pool, so the pool has to outlive the
// loop.
wrLoop makeLoop(wrNodePool& pool, std::initializer_list<OdGePoint2d> points) {
  wrLoop loop;
  for (const OdGePoint2d& p : points)
    loop.nodes.append(pool.take(p, -1));
  return loop;
}

std::vector<OdGePoint2d> pointsOf(const wrLoop& loop) {
  std::vector<OdGePoint2d> out;
  for (const stNode* n : loop.nodes)
    out.push_back(n->uv);
  return out;
}

// A circle at height h of a cylinder whose angle v runs over [−π, π], as its edge samples lie:
// one step jumps across the seam.
wrLoop circle(wrNodePool& pool, double h, bool ascending) {
  wrLoop loop;
  for (int i = 0; i < 8; ++i) {
    // Eight samples run from −π + 0.3 to π − 0.3, so none lies on the seam. Neighbours are about
    // 0.81 apart, but the closing step from last to first spans 2π − 0.6, about 5.68, which
    // exceeds the 3π/2 jump limit and is the one seam crossing.
    const double v = -kPi + 0.3 + i * (2.0 * kPi - 0.6) / 7.0;
    loop.nodes.append(pool.take(OdGePoint2d(h, ascending ? v : -v), -1));
  }
  return loop;
}

// Allows 1e-6 of slack on every bound, so it catches nodes left a period away but not rounding;
// tests that need a node exactly on a seam compare for equality themselves.
void expectInsideRectangle(const wrLoop& loop, const wrSeamInfo& s) {
  for (const stNode* n : loop.nodes) {
    EXPECT_GE(n->uv.x, s.uLow - 1e-6);
    EXPECT_LE(n->uv.x, s.uHigh + 1e-6);
    EXPECT_GE(n->uv.y, s.vLow - 1e-6);
    EXPECT_LE(n->uv.y, s.vHigh + 1e-6);
  }
}

TEST(SeamSplitter, CrossingOrderAndPairing) {
  const auto crossing = [](double key, OdInt32 direction) {
    wrSeamCrossing c;
    c.key = key;
    c.direction = direction;
    return c;
  };
  struct Case {
    double aKey;
    OdInt32 aDir;
    double bKey;
    OdInt32 bDir;
    bool less;
  };
  // Keys 5e-11 apart count as equal, and then +1 sorts before −1 even if its key is slightly
  // larger, as the fourth case shows. The last case compares equal crossings and must give false,
  // as a strict ordering for sorting requires.
  for (const Case& c : {Case{0.0, -1, 1.0, 1, true}, Case{1.0, 1, 0.0, -1, false},
                        Case{1.0, 1, 1.0 + 5e-11, -1, true}, Case{1.0, -1, 1.0 + 5e-11, 1, false},
                        Case{1.0, 1, 1.0, 1, false}}) {
    EXPECT_EQ(wrSeamCrossingLess(crossing(c.aKey, c.aDir), crossing(c.bKey, c.bDir)), c.less)
        << c.aKey << ' ' << c.aDir << ' ' << c.bKey << ' ' << c.bDir;
  }

  // −1, +1 at one key are reordered to +1, −1; four at one key alternate pairwise.
  wrSeamSide side;
  side.idBase = 2000;
  side.addCrossing(0.5, -1, 0, 3, nullptr);
  side.addCrossing(0.5, 1, 1, 4, nullptr);
  side.sortAndPair();
  EXPECT_EQ(side.crossings[0].direction, 1);
  // Ids are idBase plus the order of adding and travel with the crossing: the second one added
  // keeps 2001 after it has moved to the front.
  EXPECT_EQ(side.crossings[0].id, 2001);
  EXPECT_EQ(side.crossings[1].direction, -1);

  wrSeamSide four;
  for (OdInt32 d : {-1, -1, 1, 1})
    four.addCrossing(0.25, d, 0, 0, nullptr);
  four.addCrossing(0.75, -1, 0, 0, nullptr);
  four.sortAndPair();
  std::vector<OdInt32> directions;
  for (const wrSeamCrossing& c : four.crossings)
    directions.push_back(c.direction);
  // Sorting by direction alone would give 1, 1, −1, −1 at key 0.25; pairing needs each +1 followed
  // directly by a −1. The lone −1 at 0.75 stays last.
  EXPECT_EQ(directions, (std::vector<OdInt32>{1, -1, 1, -1, -1}));

  // Partners: the next crossing for +1, the previous one for −1; each marks its crossing visited.
  wrSeamSide pairs;
  pairs.idBase = 1000;
  pairs.addCrossing(0.1, 1, 0, 0, nullptr);
  pairs.addCrossing(0.2, -1, 0, 1, nullptr);
  pairs.addCrossing(0.3, -1, -1, -1, nullptr);
  EXPECT_EQ(pairs.partnerOf(1000), &pairs.crossings[1]);
  EXPECT_TRUE(pairs.crossings[0].visited);
  EXPECT_EQ(pairs.partnerOf(1001), &pairs.crossings[0]);
  // The crossing before 1002 is also a −1, so there is nothing to pair it with; 999 lies below
  // idBase and names no crossing at all.
  EXPECT_EQ(pairs.partnerOf(1002), nullptr);
  EXPECT_EQ(pairs.partnerOf(999), nullptr);
  EXPECT_EQ(pairs.firstOpen(), nullptr);
  EXPECT_TRUE(pairs.startsEntering());
  EXPECT_TRUE(pairs.endsLeaving());
}

TEST(SeamSplitter, UnwrapPeriodic) {
  wrNodePool pool;
  const wrSeamInfo seam = closedUSeam();

  // Points thrown out by whole periods come back next to their neighbours; the loop is a plain
  // counter-clockwise rectangle then.
  wrLoop square =
      makeLoop(pool, {{1.0, 0.5}, {2.0, 0.5}, {2.0 + kTwoPi, 1.5}, {1.0 - kTwoPi, 1.5}});
  square.cut = true;
  square.unwrapPeriodic(seam, 1e-6, 1e-7);
  const std::vector<OdGePoint2d> expected{{1.0, 0.5}, {2.0, 0.5}, {2.0, 1.5}, {1.0, 1.5}};
  const std::vector<OdGePoint2d> got = pointsOf(square);
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(got[i].isEqualTo(expected[i], OdGeTol(1e-12))) << i;
  EXPECT_EQ(square.flags, 1);
  EXPECT_FALSE(square.cut);

  // A loop running once around the closed direction keeps its jump: 6 going up in u, 5 down.
  wrLoop up = makeLoop(pool, {{0.1, 1.0}, {2.0, 1.0}, {4.0, 1.0}, {6.2, 1.0}});
  up.unwrapPeriodic(seam, 1e-6, 1e-7);
  EXPECT_EQ(up.flags, 6);
  wrLoop down = makeLoop(pool, {{6.2, 1.0}, {4.0, 1.0}, {2.0, 1.0}, {0.1, 1.0}});
  down.unwrapPeriodic(seam, 1e-6, 1e-7);
  EXPECT_EQ(down.flags, 5);

  // An unusable period or a value that is not finite leaves the points as read.
  wrSeamInfo unbounded = seam;
  unbounded.periodU = -1.0;
  wrLoop asRead = makeLoop(pool, {{1.0, 0.5}, {2.0, 0.5}, {2.0 + kTwoPi, 1.5}, {kInf, 1.5}});
  asRead.unwrapPeriodic(unbounded, 1e-6, 1e-7);
  EXPECT_EQ(asRead.nodes[2]->uv.x, 2.0 + kTwoPi);
  EXPECT_EQ(asRead.nodes[3]->uv.x, kInf);
  wrLoop infinite = makeLoop(pool, {{1.0, 0.5}, {2.0, 0.5}, {kInf, 1.5}});
  infinite.unwrapPeriodic(seam, 1e-6, 1e-7);
  EXPECT_EQ(infinite.nodes[2]->uv.x, kInf);

  // A single entry is left alone.
  wrLoop single = makeLoop(pool, {{9.0, 0.5}});
  single.cut = true;
  single.unwrapPeriodic(seam, 1e-6, 1e-7);
  // The flag set beforehand survives, which shows that a loop of one node is left before the reset
  // that cleared it for the square above.
  EXPECT_TRUE(single.cut);
  EXPECT_EQ(single.nodes[0]->uv.x, 9.0);
}

TEST(SeamSplitter, CylinderBetweenTwoCirclesBecomesOneLoop) {
  wrCylinder surface(new OdGeCylinder(1.0, kOrigin, kZ, kX, OdGeInterval(0.0, 2.0), -kPi, kPi));
  wrNodePool nodes;
  wrEdgePool edges;
  wrMeshVertices vertices;
  OdArray<wrLoop> loops;
  // The circles run in opposite directions, as the two borders of one face do, so each seam side
  // gets one crossing of each direction.
  loops.append(circle(nodes, 0.0, true));
  loops.append(circle(nodes, 2.0, false));

  wrSeamSplitter splitter(surface, vertices, &edges, nodes);
  const wrSeamInfo& seam = splitter.seam();
  ASSERT_TRUE(seam.closedV);
  splitter.findCrossings(loops);
  EXPECT_TRUE(loops[0].cut);
  EXPECT_TRUE(loops[1].cut);
  // One crossing per circle on each v side, with twin nodes joined by a seam link.
  ASSERT_EQ(splitter.side(wrSeamSplitter::kVHighSide).crossings.length(), 2u);
  ASSERT_EQ(splitter.side(wrSeamSplitter::kVLowSide).crossings.length(), 2u);
  EXPECT_TRUE(splitter.side(wrSeamSplitter::kUHighSide).isEmpty());
  const wrSeamCrossing& exit = splitter.side(wrSeamSplitter::kVHighSide).crossings[0];
  EXPECT_LT(exit.node, 0);
  EXPECT_EQ(exit.nodePtr->uv.y, kPi);
  EXPECT_EQ(exit.nodePtr->seamLinks.length(), 1u);

  // The order matters: corners are added to sides that are already sorted and paired, and the
  // sides are normalised again before the walk that assembles the loops.
  splitter.normaliseSides();
  ASSERT_TRUE(splitter.addCorners(loops));
  splitter.normaliseSides();
  ASSERT_TRUE(splitter.assembleLoops(loops, true));

  // The circles are gone; one loop runs along both seam lines between them.
  ASSERT_EQ(loops.length(), 1u);
  const wrLoop& loop = loops[0];
  EXPECT_EQ(loop.flags, 2);
  EXPECT_FALSE(loop.cut);
  expectInsideRectangle(loop, seam);
  bool onLow = false;
  bool onHigh = false;
  for (const stNode* n : loop.nodes) {
    onLow = onLow || n->uv.y == -kPi;
    onHigh = onHigh || n->uv.y == kPi;
  }
  EXPECT_TRUE(onLow && onHigh);
  // The full rectangle is 2 by 2π, so its area is far above this bound, while a loop folded back
  // on itself would come out near zero. Only the magnitude is tested, not the orientation.
  EXPECT_GT(std::fabs(wrLoopDoubleArea(loop)), 1.0);
  // Consecutive nodes are joined by graph edges.
  for (OdUInt32 i = 0; i < loop.nodes.length(); ++i)
    EXPECT_TRUE(loop.nodes[i]->hasEdgeTo(loop.nodes[(i + 1) % loop.nodes.length()])) << i;
}

TEST(SeamSplitter, SphereWithoutBoundaryGetsTheCornerRectangle) {
  wrSphere surface(new OdGeSphere(1.0, kOrigin));
  wrNodePool nodes;
  wrEdgePool edges;
  wrMeshVertices vertices;
  OdArray<wrLoop> loops;
  wrSeamSplitter splitter(surface, vertices, &edges, nodes);
  splitter.findCrossings(loops);
  splitter.normaliseSides();
  // With no boundary loop there are no crossings, so the rectangle can come only from the four
  // corners of the parameter range.
  ASSERT_TRUE(splitter.addCorners(loops));
  splitter.normaliseSides();
  ASSERT_TRUE(splitter.assembleLoops(loops, true));

  ASSERT_EQ(loops.length(), 1u);
  const wrLoop& rectangle = loops[0];
  EXPECT_EQ(rectangle.flags, 10);
  ASSERT_EQ(rectangle.nodes.length(), 5u);
  // The first node is repeated as the last, so five entries stand for four corners.
  EXPECT_EQ(rectangle.nodes[0], rectangle.nodes[4]);
  expectInsideRectangle(rectangle, splitter.seam());
  // The corners of one pole share one vertex; the two poles are two points.
  EXPECT_EQ(vertices.length(), 2u);
  EXPECT_EQ(rectangle.nodes[1]->vertexIndex, rectangle.nodes[2]->vertexIndex);
  EXPECT_EQ(rectangle.nodes[0]->vertexIndex, rectangle.nodes[3]->vertexIndex);
  EXPECT_NE(rectangle.nodes[0]->vertexIndex, rectangle.nodes[1]->vertexIndex);
}

TEST(SeamSplitter, DiagonalJumpIsCutWithoutCrossing) {
  wrTorus surface(new OdGeTorus(3.0, 1.0, kOrigin, kZ));
  wrNodePool nodes;
  wrMeshVertices vertices;
  OdArray<wrLoop> loops;
  wrSeamSplitter splitter(surface, vertices, nullptr, nodes);
  const wrSeamInfo& s = splitter.seam();
  ASSERT_TRUE(s.closedU && s.closedV);
  const double u0 = s.uLow + 0.1;
  const double v0 = s.vLow + 0.1;
  const double u1 = s.uHigh - 0.1;
  const double v1 = s.vHigh - 0.1;
  // The step from the second point to the third spans about 5.58 in u and 5.88 in v, both above
  // 3π/2, and the closing step jumps in both directions too. Such a step has no single seam side
  // to be recorded on, so the loop is marked cut while all four sides stay empty.
  loops.append(makeLoop(nodes, {{u0, v0}, {u0 + 0.5, v0 + 0.2}, {u1, v1}}));
  splitter.findCrossings(loops);
  EXPECT_TRUE(loops[0].cut);
  for (OdUInt32 i = 0; i < 4; ++i)
    EXPECT_TRUE(splitter.side(i).isEmpty()) << i;
  EXPECT_TRUE(splitter.assembleLoops(loops, false));
  // The cut loop is removed, and with no crossings nothing replaces it; this still counts as
  // success.
  EXPECT_EQ(loops.length(), 0u);
  EXPECT_THROW(splitter.side(4), OdError);
}

TEST(SeamSplitter, SeamClassesAndProperTriangles) {
  wrSeamInfo torus = closedUSeam();
  torus.closedV = true;
  torus.jumpV = 1.5;
  torus.collapsedVHigh = true;
  torus.anyCollapsed = true;
  struct Case {
    OdGePoint2d p;
    int expected;
  };
  // The answer is 1 on the u seam, 2 on the collapsed high v side, 3 where both meet, and 4
  // elsewhere. The point (1, 0) gives 4 although it lies on the v seam, because the u seam takes
  // precedence.
  for (const Case& c : {Case{{0.0, 2.0}, 3}, Case{{kTwoPi, 1.0}, 1}, Case{{1.0, 2.0}, 2},
                        Case{{1.0, 0.0}, 4}, Case{{1.0, 1.0}, 4}})
    EXPECT_EQ(torus.classify(c.p, 1e-6), c.expected) << c.p.x << ' ' << c.p.y;
  // On the v seam only: no seam while the surface is closed in u.
  EXPECT_FALSE(torus.onSeam(OdGePoint2d(1.0, 0.0), 1e-6));

  const OdGeTol tol(1e-3);
  EXPECT_FALSE(wrTriangleIsProper({0.0, 0.0}, {1.0, 1.0}, {2.0, 2.0}, tol));
  EXPECT_TRUE(wrTriangleIsProper({0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, tol));
  // The shape is the same as the triangle accepted above, but its legs are no longer than the
  // tolerance, so it counts as degenerate.
  EXPECT_FALSE(wrTriangleIsProper({0.0, 0.0}, {1e-3, 0.0}, {0.0, 1e-3}, tol));
}

TEST(SeamSplitter, InconsistentCrossingsEndTheAssembly) {
  // Crossing data that cannot be walked into closed loops answers false instead of cycling.
  wrCylinder surface(new OdGeCylinder(1.0, kOrigin, kZ, kX, OdGeInterval(0.0, 2.0), -kPi, kPi));
  wrNodePool nodes;
  wrEdgePool edges;
  wrMeshVertices vertices;
  OdArray<wrLoop> loops;
  loops.append(circle(nodes, 0.0, true));
  loops.append(circle(nodes, 2.0, false));
  wrSeamSplitter splitter(surface, vertices, &edges, nodes);
  splitter.findCrossings(loops);
  splitter.normaliseSides();
  // Flipping the directions on the high side alone breaks its match with the low side, so a walk
  // leaving through one side no longer finds a fitting entry on the other.
  splitter.side(wrSeamSplitter::kVHighSide).flipFrom(0);
  EXPECT_FALSE(splitter.sidesAgree(false, true));
  EXPECT_FALSE(splitter.assembleLoops(loops, true));
}

} // namespace
