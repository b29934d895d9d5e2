#include "modeler/brrender/stGraph.h"
#include "modeler/brrender/wrFaceLoops.h"
#include "modeler/brrender/wrMesh.h"
#include "modeler/brrender/wrSurface.h"

#include "geometry/surfaces/OdGePlane.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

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

wrLoop& addLoop(wrFaceLoops& loops, const std::vector<OdGePoint2d>& points) {
  loops.startLoop();
  OdGePoint2dArray array;
  for (const OdGePoint2d& p : points)
    array.append(p);
  loops.appendEdgeSamples(array, false);
  return loops.lastLoop();
}

// The loops of a face on the stepped plane, joined into its graph and refined to the grid.
struct Face {
  Face(double step, const std::vector<std::vector<OdGePoint2d>>& rings, bool refine = true)
      : plane(step, step), loops(&plane, &pools.vertices, &pools.edges, &pools.nodes) {
    for (const auto& ring : rings)
      addLoop(loops, ring);
    loops.closeLoops();
    loops.buildGraph();
    loops.mergeCoincidentNodes();
    if (refine) {
      EXPECT_TRUE(loops.refineSegments(plane, true, nullptr, loops.workSegment(0)));
    }
  }
  // Strokes, grid nodes, cells and triangles.
  wrTriangleList mesh() {
    wrStrokeRows uRows(pools.edges, pools.nodes);
    wrStrokeRows vRows(pools.edges, pools.nodes);
    wrStrokeEnds ends(pools.edges, pools.nodes);
    plane.gridStrokes(loops, uRows, vRows, ends);
    rowCounts = {uRows.rows.length(), vRows.rows.length()};
    wrNodeMatrix matrix;
    buildGrid(matrix, uRows, vRows, ends, pools.edges, pools.nodes, loops);
    loops.markTraversalSides();
    wrTriangleList triangles;
    collectCells(matrix, loops, triangles, pools.edges);
    return triangles;
  }

  Pools pools;
  SteppedPlane plane;
  wrFaceLoops loops;
  std::pair<OdUInt32, OdUInt32> rowCounts;
};

double areaOf(const wrTriangleList& triangles) {
  double area = 0.0;
  for (const wrLoop& t : triangles)
    area += std::fabs(wrTriangleArea(t));
  return area;
}

// Every side of every triangle has a graph edge; inner sides record both triangles.
void checkNeighbours(const wrTriangleList& triangles, OdUInt32 expectedInner) {
  std::set<const stEdge*> inner;
  for (OdUInt32 t = 0; t < triangles.length(); ++t) {
    const stNodeArray& n = triangles[t].nodes;
    ASSERT_EQ(n.length(), 3u);
    for (OdUInt32 i = 0; i < 3; ++i) {
      const stEdge* e = n[i]->findEdgeTo(n[(i + 1) % 3]);
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->face0 == OdInt32(t) || e->face1 == OdInt32(t));
      if (e->face0 != -1 && e->face1 != -1)
        inner.insert(e);
    }
  }
  EXPECT_EQ(inner.size(), expectedInner);
}

TEST(FaceGridCells, CrossingRowsShareOneNode) {
  Pools pools;
  SteppedPlane plane(0.0, 0.0);
  wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
  wrStrokeRows uRows(pools.edges, pools.nodes);
  wrStrokeRows vRows(pools.edges, pools.nodes);
  OdGeLineSeg2dArray u;
  u.append(OdGeLineSeg2d(OdGePoint2d(0.5, 0.0), OdGePoint2d(0.5, 1.0)));
  OdGeLineSeg2dArray v;
  v.append(OdGeLineSeg2d(OdGePoint2d(0.0, 0.5), OdGePoint2d(1.0, 0.5)));
  uRows.addStrokes(u, 0);
  vRows.addStrokes(v, 1);
  wrStrokeEnds ends(pools.edges, pools.nodes);
  wrNodeMatrix matrix;
  buildGrid(matrix, uRows, vRows, ends, pools.edges, pools.nodes, loops);
  ASSERT_EQ(matrix.length(), 1u);
  ASSERT_EQ(matrix[0].length(), 1u);
  const stNode* shared = matrix[0][0];
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->uv.isEqualTo(OdGePoint2d(0.5, 0.5)));
  EXPECT_EQ(shared->edges.length(), 4u); // four pieces meet there
  // The rows keep the upper pieces.
  EXPECT_TRUE(uRows.rows[0][0]->hasEnd(shared));
  EXPECT_TRUE(vRows.rows[0][0]->hasEnd(shared));
}

TEST(FaceGridCells, ASquareWithTwoInnerLinesEachWayGivesNineCells) {
  Face face(1.0, {{{0, 0}, {0, 3}, {3, 3}, {3, 0}}});
  const wrTriangleList triangles = face.mesh();
  EXPECT_EQ(face.rowCounts, (std::pair<OdUInt32, OdUInt32>(2, 2)));
  // Nine unit squares, two triangles each.
  EXPECT_EQ(triangles.length(), 18u);
  EXPECT_NEAR(areaOf(triangles), 9.0, 1e-9);
  // 12 grid sides inside and 9 diagonals.
  checkNeighbours(triangles, 21);
}

TEST(FaceGridCells, HolesStayEmpty) {
  // A 4 × 4 square on a grid of step 1 with a hole crossed by grid lines, one whose sides lie a
  // hair beside grid lines, and one inside a single cell: no stroke reaches the last two.
  struct Case {
    double low;
    double high;
  };
  for (const Case& c : {Case{1.5, 2.5}, Case{1.0, 3.0}, Case{1.2, 1.8}}) {
    SCOPED_TRACE(c.low);
    Face face(1.0, {{{0, 0}, {0, 4}, {4, 4}, {4, 0}},
                    {{c.low, c.low}, {c.high, c.low}, {c.high, c.high}, {c.low, c.high}}});
    const wrTriangleList triangles = face.mesh();
    const double side = c.high - c.low;
    EXPECT_NEAR(areaOf(triangles), 16.0 - side * side, 1e-6); // less a sliver of 4e-9
    for (const wrLoop& t : triangles) {
      const OdGePoint2d m((t.nodes[0]->uv.x + t.nodes[1]->uv.x + t.nodes[2]->uv.x) / 3,
                          (t.nodes[0]->uv.y + t.nodes[1]->uv.y + t.nodes[2]->uv.y) / 3);
      EXPECT_FALSE(m.x > c.low && m.x < c.high && m.y > c.low && m.y < c.high);
    }
  }
}

TEST(FaceGridCells, LoopMarksAndClasses) {
  wrLoop loops[2];
  loops[0].flags = 9;
  loops[1].flags = 10;
  toggleLoopMarks(loops, loops + 2);
  EXPECT_EQ(loops[0].flags, 10);
  EXPECT_EQ(loops[1].flags, 9);

  Pools pools;
  wrLoop triangle;
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(0, 1)})
    triangle.nodes.append(pools.nodes.take(p, -1));
  EXPECT_EQ(wrTriangleClass(triangle, 0.0), 1);
  EXPECT_EQ(wrTriangleClass(triangle, 0.5), 1 | 4);
  std::swap(triangle.nodes[0], triangle.nodes[2]);
  EXPECT_EQ(wrTriangleClass(triangle, 0.1), 2);
}

TEST(MeshAssembly, TrianglesRecordTheirNeighbours) {
  Pools pools;
  stNode* a = pools.nodes.take(OdGePoint2d(0, 0), -1);
  stNode* b = pools.nodes.take(OdGePoint2d(1, 0), -1);
  stNode* c = pools.nodes.take(OdGePoint2d(1, 1), -1);
  stNode* d = pools.nodes.take(OdGePoint2d(0, 1), -1);
  wrLoop square;
  for (stNode* n : {a, b, c, d})
    square.nodes.append(n);
  wrTriangleList triangles;
  square.triangulate(triangles, pools.edges);
  ASSERT_EQ(triangles.length(), 2u);
  checkNeighbours(triangles, 1);
  EXPECT_NEAR(areaOf(triangles), 1.0, 1e-12);

  // Collinear points: no triangle and no edge.
  stNode* p = pools.nodes.take(OdGePoint2d(5, 5), -1);
  stNode* q = pools.nodes.take(OdGePoint2d(6, 6), -1);
  stNode* r = pools.nodes.take(OdGePoint2d(7, 7), -1);
  wrLoop line;
  for (stNode* n : {p, q, r})
    line.nodes.append(n);
  line.triangulate(triangles, pools.edges);
  EXPECT_EQ(triangles.length(), 2u);
  EXPECT_TRUE(p->edges.isEmpty() && q->edges.isEmpty() && r->edges.isEmpty());
}

TEST(MeshAssembly, StrokeRowsGroupByTheirLine) {
  Pools pools;
  wrStrokeRows rows(pools.edges, pools.nodes);
  OdGeLineSeg2dArray strokes;
  strokes.append(OdGeLineSeg2d(OdGePoint2d(1, 0), OdGePoint2d(1, 1)));
  strokes.append(OdGeLineSeg2d(OdGePoint2d(1 + 1e-11, 2), OdGePoint2d(1, 3)));
  strokes.append(OdGeLineSeg2d(OdGePoint2d(2, 0), OdGePoint2d(2, 1)));
  rows.addStrokes(strokes, 0);
  ASSERT_EQ(rows.rows.length(), 2u);
  EXPECT_EQ(rows.rows[0].length(), 2u);
  EXPECT_EQ(rows.rows[1].length(), 1u);
  EXPECT_EQ(rows.rows[0][1]->tag, stEdge::kUnclassified);
}

TEST(GridStrokes, WholeNumbersOfSteps) {
  struct Case {
    double width;
    double step;
    double expected;
  };
  const Case cases[] = {
      {1.0, 0.3, 0.2500000005},       // k = 3, widened by one step
      {1.0, 0.25, 1.000000002 / 4.0}, // an exact multiple stays
      {1.0, 0.0, 1.000000002},        // no step: the whole width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    SteppedPlane plane(c.step, c.step);
    wrParamGrid grid;
    EXPECT_TRUE(plane.gridFromSteps(nullptr, grid, nullptr));
    const wrParamExtents extents{2.0, 3.0, 2.0 + c.width, 3.0 + c.width};
    EXPECT_FALSE(plane.gridFromSteps(&extents, grid, nullptr));
    EXPECT_NEAR(grid.uStep, c.expected, 1e-15);
    EXPECT_NEAR(grid.vStep, c.expected, 1e-15);
    EXPECT_DOUBLE_EQ(grid.uOrigin, 2.0 - 1e-9);
    EXPECT_DOUBLE_EQ(grid.vOrigin, 3.0 - 1e-9);
  }
}

TEST(GridStrokes, NoStepNoStrokes) {
  Face face(0.0, {{{0, 0}, {0, 3}, {3, 3}, {3, 0}}});
  wrStrokeRows uRows(face.pools.edges, face.pools.nodes);
  wrStrokeRows vRows(face.pools.edges, face.pools.nodes);
  wrStrokeEnds ends(face.pools.edges, face.pools.nodes);
  face.plane.gridStrokes(face.loops, uRows, vRows, ends);
  EXPECT_TRUE(uRows.rows.isEmpty());
  EXPECT_TRUE(vRows.rows.isEmpty());
  EXPECT_TRUE(ends.ends.isEmpty());
}

TEST(GridStrokes, TooManyLinesFailTheFace) {
  Face face(1e-6, {{{0, 0}, {0, 0.01}, {1.0, 0.01}, {1.0, 0}}}, false);
  wrStrokeRows uRows(face.pools.edges, face.pools.nodes);
  wrStrokeRows vRows(face.pools.edges, face.pools.nodes);
  wrStrokeEnds ends(face.pools.edges, face.pools.nodes);
  EXPECT_THROW(face.plane.gridStrokes(face.loops, uRows, vRows, ends), OdError);
}

TEST(GridStrokes, TooManyCellsFailTheFace) {
  // 1500 lines each way: within the limit of lines per direction, beyond the cells of a face.
  Face face(1.0 / 1500.0, {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, false);
  wrStrokeRows uRows(face.pools.edges, face.pools.nodes);
  wrStrokeRows vRows(face.pools.edges, face.pools.nodes);
  wrStrokeEnds ends(face.pools.edges, face.pools.nodes);
  EXPECT_THROW(face.plane.gridStrokes(face.loops, uRows, vRows, ends), OdError);
  EXPECT_TRUE(uRows.rows.isEmpty());

  // Rows made elsewhere: the grid refuses them before it takes a node.
  Pools pools;
  SteppedPlane plane(0.0, 0.0);
  wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
  wrStrokeRows u(pools.edges, pools.nodes);
  wrStrokeRows v(pools.edges, pools.nodes);
  OdGeLineSeg2dArray across;
  OdGeLineSeg2dArray along;
  for (int i = 0; i < 1500; ++i) {
    across.append(OdGeLineSeg2d(OdGePoint2d(i, -1.0), OdGePoint2d(i, 1500.0)));
    along.append(OdGeLineSeg2d(OdGePoint2d(-1.0, i), OdGePoint2d(1500.0, i)));
  }
  u.addStrokes(across, 0);
  v.addStrokes(along, 1);
  wrStrokeEnds none(pools.edges, pools.nodes);
  wrNodeMatrix matrix;
  const OdUInt32 capacity = pools.nodes.capacity();
  EXPECT_THROW(buildGrid(matrix, u, v, none, pools.edges, pools.nodes, loops), OdError);
  EXPECT_EQ(pools.nodes.capacity(), capacity);
}

// The band search answers as the scan of every loop node, for triangles of every shape: lattice
// points give corners on loop nodes, collinear corners (the test then passes all along their
// line) and nodes on the sides; points a hair off the lattice give near misses.
TEST(MeshAssembly, BoundaryNodeChoiceWithBandsAnswersAsTheFullScan) {
  Pools pools;
  SteppedPlane plane(0.0, 0.0);
  wrFaceLoops loops(&plane, &pools.vertices, &pools.edges, &pools.nodes);
  std::mt19937 random(172);
  std::uniform_int_distribution<int> lattice(-48, 48);
  const auto point = [&] { return OdGePoint2d(lattice(random) / 8.0, lattice(random) / 8.0); };
  // A wobbly ring of lattice points, a loop of random ones, and a loop of two entries that no
  // triangle may see.
  std::vector<OdGePoint2d> ring;
  for (int i = 0; i < 360; ++i) {
    const double a = i * 3.141592653589793 / 180.0;
    const double r = 4.0 + 0.5 * std::sin(7.0 * a);
    ring.push_back(OdGePoint2d(std::round(8.0 * r * std::cos(a)) / 8.0,
                               std::round(8.0 * r * std::sin(a)) / 8.0));
  }
  addLoop(loops, ring);
  std::vector<OdGePoint2d> scattered;
  for (int i = 0; i < 120; ++i)
    scattered.push_back(point());
  addLoop(loops, scattered);
  addLoop(loops, {{0.25, 0.25}, {0.5, 0.25}});
  const wrLoopNodeBands bands(loops);
  EXPECT_EQ(bands.size(), 359u + 119u);
  std::vector<stNode*> nodes;
  for (const wrLoop& loop : loops.loops)
    for (stNode* n : loop.nodes)
      nodes.push_back(n);
  std::uniform_int_distribution<std::size_t> pick(0, nodes.size() - 1);
  int found = 0;
  int none = 0;
  for (int q = 0; q < 4000; ++q) {
    OdGePoint2d cp = q % 3 == 0 ? nodes[pick(random)]->uv : point();
    OdGePoint2d op = point();
    if (q % 4 == 0)
      op.x = cp.x; // a stroke along v
    else if (q % 4 == 1)
      op.y = cp.y; // a stroke along u
    if (q % 7 == 0)
      op.x += 1e-13;
    if (q % 11 == 0)
      cp.y -= 3e-14;
    stNode* c = pools.nodes.take(cp, -1);
    stNode* o = pools.nodes.take(op, -1);
    pools.edges.take(c, o, stEdge::kUnclassified);
    stNode* a = nodes[pick(random)];
    // Some boundary edges end on the line of the stroke.
    stNode* b = q % 5 == 0 ? pools.nodes.take(OdGePoint2d(cp.x, cp.y - 0.125 * (q % 3)), -1)
                           : nodes[pick(random)];
    const stEdge* e = pools.edges.newEdge(a, b, stEdge::kBoundary);
    const stNode* scanned = wrStrokeEnds::chooseBoundaryNode(c, e, loops);
    ASSERT_EQ(wrStrokeEnds::chooseBoundaryNode(c, e, loops, &bands), scanned)
        << "query " << q << " c " << cp.x << "," << cp.y << " o " << op.x << "," << op.y;
    ++(scanned ? found : none);
  }
  EXPECT_GT(found, 200);
  EXPECT_GT(none, 400);
}

TEST(GridStrokes, OrderedAndCleaned) {
  OdGeLineSeg2dArray strokes;
  OdGeHatchStrokePairArray pairs;
  const auto add = [&](OdGePoint2d a, OdGePoint2d b, OdInt32 tag) {
    strokes.append(OdGeLineSeg2d(a, b));
    pairs.append(OdGeHatchStrokePair{tag, tag});
  };
  add({2, 5}, {2, 6}, 0);
  add({1, 3}, {1, 4}, 1);
  add({1 + 1e-11, 1}, {1, 2}, 2); // the same line: by its lower end
  add({1, 3}, {1, 4}, 3);         // a repeat
  add({3, 0}, {3, 5e-7}, 4);      // too short
  add({1, 8}, {1, 7}, 5);         // lower end at its end point
  wrOrderStrokes(strokes, pairs, 0);
  std::vector<OdInt32> order;
  for (const OdGeHatchStrokePair& p : pairs)
    order.push_back(p.lower);
  EXPECT_EQ(order, (std::vector<OdInt32>{2, 1, 5, 0}));
  EXPECT_EQ(strokes.length(), pairs.length());

  // Along v the same with the roles exchanged.
  OdGeLineSeg2dArray rows;
  OdGeHatchStrokePairArray rowPairs;
  rows.append(OdGeLineSeg2d(OdGePoint2d(4, 1), OdGePoint2d(5, 1)));
  rowPairs.append(OdGeHatchStrokePair{0, 0});
  rows.append(OdGeLineSeg2d(OdGePoint2d(1, 1), OdGePoint2d(2, 1)));
  rowPairs.append(OdGeHatchStrokePair{1, 1});
  rows.append(OdGeLineSeg2d(OdGePoint2d(0, 0.5), OdGePoint2d(9, 0.5)));
  rowPairs.append(OdGeHatchStrokePair{2, 2});
  wrOrderStrokes(rows, rowPairs, 1);
  EXPECT_EQ(rowPairs[0].lower, 2);
  EXPECT_EQ(rowPairs[1].lower, 1);
  EXPECT_EQ(rowPairs[2].lower, 0);
}

} // namespace
