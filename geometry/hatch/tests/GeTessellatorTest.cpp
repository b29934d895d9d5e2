/*
 * Runs two polygon tessellators over one shared set of outlines and checks the convex pieces they
 * return. The fixtures hold points, loops and the area of the region. Two runner functions link
 * the loops into a chain of contours, outer boundary first, and copy the result into plain lists
 * of corners, so one check can judge both tessellators without knowing their contour types. Edge
 * tags tie input to output: they go in with the vertices and must come back on the pieces. The
 * other tests look at single properties, such as piece counts, dropped holes, untouched input and
 * the release of long chains.
 */
#include "geometry/hatch/OdGeTess.h"
#include "geometry/hatch/OdGeTess2.h"

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// One corner of a loop or of a returned piece. The index points into the fixture's points. The tag
// belongs to the edge that runs from this corner to the next one, so it is meaningful only while
// the order of the corners is kept.
struct Corner {
  OdInt32 index;
  OdInt32 tag;
};
using Piece = std::vector<Corner>;
using Loop = std::vector<OdInt32>;

struct Fixture {
  // Some tests look a fixture up by this name and dereference the hit without a check, so a
  // renamed fixture needs the same change in those tests.
  std::string name;
  std::vector<OdGePoint2d> points;
  std::vector<Loop> loops; // the first is the outer boundary
  // A value of 0.0 asks fixtures() to work the area out from the points.
  double area;             // of the region
};

// Edge tags: the edge leaving the k-th vertex of loop l is tagged 100 * (l + 1) + k + 1.
OdInt32 tagOf(std::size_t loop, std::size_t k) {
  // The third vertex of the second loop (loop 1, k = 2) gives 203. A tag is never 0, which is kept
  // for edges the tessellator adds, and tags stay distinct as long as a loop has at most 100
  // vertices.
  return OdInt32(100 * (loop + 1) + k + 1);
}

// Reads a contour's ring of vertices once around. The ring is circular, so the loop tests for the
// head after each step, not before the first. A contour without a head gives an empty piece. Being
// a template, it serves the contours of both tessellators.
template <class Contour>
Piece piece(const Contour* c) {
  Piece result;
  if (auto* v = c->head)
    do {
      result.push_back({v->pointIndex, v->edgeTag});
      v = v->next;
    } while (v != c->head);
  return result;
}

// Returns plain copies because the holder that the contours are created with is local and ends
// with this function.
std::vector<Piece> runTess2(const Fixture& f, OdUInt32 flags = 0) {
  const OdUInt32 n = OdUInt32(f.points.size());
  // These are block sizes, not limits: the copy test passes 1 and 1 and still adds six vertices.
  OdGeTess2::OptimizedHolder holder(3 * n, 2 * n);
  OdGeTess2::Contour* first = nullptr;
  OdGeTess2::Contour* last = nullptr;
  for (std::size_t l = 0; l < f.loops.size(); ++l) {
    // The flag tells the layout of the point data: true goes with 2d points here, false with the
    // 3d points in runTess().
    OdGeTess2::Contour* c = OdGeTess2::newContour(f.points.data(), true, &holder);
    for (std::size_t k = 0; k < f.loops[l].size(); ++k)
      c->addVertex(f.loops[l][k], tagOf(l, k));
    (last ? last->next : first) = c;
    last = c;
  }
  std::vector<Piece> pieces;
  // Contours without vertices are skipped, so the piece counts in the tests cover filled contours
  // only.
  for (OdGeTess2::Contour* c = first->tessellate(flags, -1.0); c; c = c->next)
    if (c->head)
      pieces.push_back(piece(c));
  return pieces;
}

std::vector<Piece> runTess(const Fixture& f) {
  // 3d points with a z the tessellator must ignore.
  std::vector<OdGePoint3d> points3d;
  for (const OdGePoint2d& p : f.points)
    points3d.emplace_back(p.x, p.y, 5.0 * p.x);
  OdGeTess::ContourPtr first;
  // A plain pointer is enough to track the end of the chain, because each contour is held by the
  // link before it and the first one by the counted pointer.
  OdGeTess::Contour* last = nullptr;
  for (std::size_t l = 0; l < f.loops.size(); ++l) {
    OdGeTess::ContourPtr c = OdGeTess::createContour(points3d.data(), false);
    for (std::size_t k = 0; k < f.loops[l].size(); ++k)
      c->addVertex(f.loops[l][k], tagOf(l, k));
    if (last)
      last->next = c;
    else
      first = c;
    last = c.get();
  }
  std::vector<Piece> pieces;
  // The counted pointer has to stay in scope while the loop walks the pieces through plain
  // pointers.
  const OdGeTess::ContourPtr result = first->tessellate(0, -1.0);
  for (const OdGeTess::Contour* c = result.get(); c; c = c->next.get())
    if (c->head)
      pieces.push_back(piece(c));
  return pieces;
}

// Shoelace formula, positive for counter-clockwise corners. The triangle (0, 0), (4, 0), (0, 3)
// sums to 12 and gives 6; walked the other way it gives -6.
double signedArea(const Fixture& f, const Piece& p) {
  double sum = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const OdGePoint2d& a = f.points[std::size_t(p[i].index)];
    const OdGePoint2d& b = f.points[std::size_t(p[(i + 1) % p.size()].index)];
    sum += a.x * b.y - b.x * a.y;
  }
  return 0.5 * sum;
}

// Counter-clockwise from the lower left corner.
std::vector<OdGePoint2d> squarePoints(double x0, double y0, double side) {
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

// Turns the order of the indices around and leaves the points in place, so an index names the same
// point in both versions and their pieces can be compared. The area is kept as well.
Fixture reversedLoops(Fixture f) {
  f.name += ", reversed";
  for (Loop& loop : f.loops)
    std::reverse(loop.begin(), loop.end());
  return f;
}

// clang-format off
std::vector<Fixture> fixtures() {
  std::vector<Fixture> result;
  result.push_back({"triangle", {{0, 0}, {4, 0}, {0, 3}}, {{0, 1, 2}}, 6.0});
  result.push_back({"convex pentagon", {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}}, {{0, 1, 2, 3, 4}},
                    0.0});
  result.push_back({"L shape", {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}},
                    {{0, 1, 2, 3, 4, 5}}, 20.0});
  result.push_back({"comb", {{0, 0}, {9, 0}, {9, 5}, {8, 5}, {7, 1}, {6, 5}, {5, 5}, {4, 1}, {3, 5},
                             {2, 5}, {1, 1}, {0, 5}},
                    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, 0.0});
  result.push_back({"collinear points", {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}},
                    {{0, 1, 2, 3, 4, 5, 6, 7}}, 16.0});
  {
    Fixture hole{"square with a hole", squarePoints(0, 0, 10), {{0, 1, 2, 3}}, 84.0};
    for (const OdGePoint2d& p : squarePoints(3, 3, 4))
      hole.points.push_back(p);
    hole.loops.push_back({4, 5, 6, 7});
    result.push_back(hole);
    Fixture same = hole;
    same.name = "hole oriented like the outer boundary";
    same.loops[1] = {7, 6, 5, 4};
    result.push_back(same);
  }
  {
    Fixture two{"two holes", squarePoints(0, 0, 10), {{0, 1, 2, 3}}, 100.0 - 4.0 - 9.0};
    for (const OdGePoint2d& p : squarePoints(1, 1, 2))
      two.points.push_back(p);
    for (const OdGePoint2d& p : squarePoints(5, 5, 3))
      two.points.push_back(p);
    two.loops.push_back({4, 5, 6, 7});
    two.loops.push_back({8, 9, 10, 11});
    result.push_back(two);
  }
  {
    // The area comes from the shoelace pass below: 70 for the outline less 6 for the triangle, so
    // 64.
    Fixture concaveHole{"concave outline with a triangular hole",
                        {{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}, {2, 1}, {8, 1}, {5, 3}},
                        {{0, 1, 2, 3, 4}, {5, 6, 7}},
                        0.0};
    result.push_back(concaveHole);
  }
  // Vertices 2 and 6 have the same place but different indices. The region is two 2 x 2 squares
  // that meet only there.
  result.push_back({"touching itself at a vertex",
                    {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}},
                    {{0, 1, 2, 3, 4, 5, 6, 7}},
                    8.0});
  // Vertex 3 lies in the middle of the edge 0-1: two triangles hanging from that edge.
  result.push_back({"touching an edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, {{0, 1, 2, 3, 4}}, 8.0});
  // Star-shaped outlines around the origin with random radii, a square hole in the middle.
  std::mt19937 random(11);
  // The fixed seed repeats the same stars on each run with a given standard library. The lower
  // bound of 2 also keeps the outline clear of the hole.
  std::uniform_real_distribution<double> radius(2.0, 10.0);
  for (int star = 0; star < 20; ++star) {
    Fixture f{"random star " + std::to_string(star), {}, {{}}, 0.0};
    const int corners = 5 + star;
    for (int k = 0; k < corners; ++k) {
      const double angle = -2.0 * M_PI * k / corners; // clockwise
      const double r = radius(random);
      f.points.push_back({r * std::cos(angle), r * std::sin(angle)});
      f.loops[0].push_back(k);
    }
    // Stars with a hole have at least 6 corners. With radii of 2 or more their outline stays at
    // least 2 cos 30 = 1.73 away from the origin, while the corners of the hole are only 0.71
    // away.
    if (star % 2) {
      for (const OdGePoint2d& p : squarePoints(-0.5, -0.5, 1.0))
        f.points.push_back(p);
      f.loops.push_back({corners, corners + 1, corners + 2, corners + 3});
    }
    result.push_back(f);
  }
  // Areas not given above come from the shoelace formula.
  for (Fixture& f : result)
    if (f.area == 0.0) {
      double area = 0.0;
      for (std::size_t l = 0; l < f.loops.size(); ++l) {
        Piece loop;
        for (OdInt32 index : f.loops[l])
          loop.push_back({index, 0});
        // The absolute value makes the orientation of a loop irrelevant: the first loop counts as
        // area and later ones are taken off.
        area += (l == 0 ? 1 : -1) * std::fabs(signedArea(f, loop));
      }
      f.area = area;
    }
  // The size is fixed before the loop because the loop appends to the same vector. Areas are
  // already filled in at this point, so the reversed copies inherit them.
  const std::size_t base = result.size();
  for (std::size_t i = 0; i < base; ++i)
    result.push_back(reversedLoops(result[i]));
  return result;
}
// clang-format on

// Every piece convex and clockwise, the areas adding up, no new point. Every input edge comes
// back with its tag, whole or in pieces along it; the added edges carry 0.
void checkPieces(const Fixture& f, const std::vector<Piece>& pieces) {
  struct InputEdge {
    OdGePoint2d a, b;
    // Total length of the piece edges that came back with this edge's tag.
    double covered;
  };
  std::map<OdInt32, InputEdge> inputEdges; // by tag
  std::set<OdInt32> inputIndices;
  for (std::size_t l = 0; l < f.loops.size(); ++l)
    for (std::size_t k = 0; k < f.loops[l].size(); ++k) {
      const OdInt32 a = f.loops[l][k], b = f.loops[l][(k + 1) % f.loops[l].size()];
      inputEdges[tagOf(l, k)] = {f.points[std::size_t(a)], f.points[std::size_t(b)], 0.0};
      inputIndices.insert(a);
    }
  double total = 0.0;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    SCOPED_TRACE("piece " + std::to_string(p));
    const Piece& piece = pieces[p];
    ASSERT_GE(piece.size(), 3u);
    const double area = signedArea(f, piece);
    EXPECT_LT(area, 0.0) << "clockwise";
    // Clockwise pieces have negative areas, so subtracting them adds up the covered area.
    total -= area;
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const Corner& c = piece[i];
      EXPECT_TRUE(inputIndices.count(c.index)) << c.index;
      const OdGePoint2d& prev =
          f.points[std::size_t(piece[(i + piece.size() - 1) % piece.size()].index)];
      const OdGePoint2d& cur = f.points[std::size_t(c.index)];
      const OdGePoint2d& next = f.points[std::size_t(piece[(i + 1) % piece.size()].index)];
      // Negative for a right turn and zero for a straight corner. A clockwise convex piece turns
      // right or goes straight at each corner, and the small margin absorbs rounding.
      const double turn = (cur - prev).crossProduct(next - cur);
      EXPECT_LE(turn, 1e-12) << "convex at " << c.index;
      if (c.tag == 0)
        continue;
      const auto edge = inputEdges.find(c.tag);
      ASSERT_NE(inputEdges.end(), edge) << c.tag;
      // Both ends of the piece edge must lie on the line of the input edge it is tagged with; the
      // cross product is zero there.
      const OdGeVector2d along = edge->second.b - edge->second.a;
      for (const OdGePoint2d& end : {cur, next})
        EXPECT_NEAR(0.0, along.crossProduct(end - edge->second.a), 1e-9) << "off edge " << c.tag;
      // An input edge may return in parts. In "touching an edge" the bottom edge of length 4 is
      // divided at (2, 0), and the two parts of length 2 must add up to 4 again.
      edge->second.covered += cur.distanceTo(next);
    }
  }
  for (const auto& [tag, edge] : inputEdges)
    EXPECT_NEAR(edge.a.distanceTo(edge.b), edge.covered, 1e-9) << "edge " << tag;
  EXPECT_NEAR(f.area, total, 1e-9 * f.area);
}

TEST(Tessellator, PiecesAreConvexClockwiseAndCoverTheRegion) {
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(f.name);
    {
      SCOPED_TRACE("OdGeTess2");
      checkPieces(f, runTess2(f));
    }
    {
      SCOPED_TRACE("OdGeTess");
      checkPieces(f, runTess(f));
    }
  }
}

TEST(Tessellator, SimpleShapesStayWhole) {
  // Kept in a variable because the loop below holds a reference into it.
  const std::vector<Fixture> all = fixtures();
  for (const char* name : {"triangle", "convex pentagon", "triangle, reversed"}) {
    SCOPED_TRACE(name);
    const Fixture& f =
        *std::find_if(all.begin(), all.end(), [&](const Fixture& x) { return x.name == name; });
    const std::vector<Piece> pieces = runTess2(f);
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ(f.loops[0].size(), pieces[0].size());
  }
}

TEST(Tessellator, OrientationOfTheInputDoesNotMatter) {
  const std::vector<Fixture> all = fixtures();
  const auto find = [&](const std::string& name) {
    return *std::find_if(all.begin(), all.end(), [&](const Fixture& x) { return x.name == name; });
  };
  for (const std::string name : {"L shape", "square with a hole"}) {
    SCOPED_TRACE(name);
    // Makes two results comparable whatever the order of the pieces or their first corners: the
    // ring 5, 2, 3 becomes 2, 3, 5, and then the rings are sorted. The direction of a ring is
    // kept, so a piece that came back counter-clockwise would still show up.
    auto normalise = [](std::vector<Piece> pieces) {
      std::vector<std::vector<OdInt32>> rings;
      for (const Piece& p : pieces) {
        std::vector<OdInt32> ring;
        for (const Corner& c : p)
          ring.push_back(c.index);
        std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
        rings.push_back(ring);
      }
      std::sort(rings.begin(), rings.end());
      return rings;
    };
    EXPECT_EQ(normalise(runTess2(find(name))), normalise(runTess2(find(name + ", reversed"))));
  }
}

TEST(Tessellator, DegenerateHolesAreDropped) {
  std::vector<OdGePoint2d> points = squarePoints(0, 0, 10);
  points.push_back({2, 2});
  points.push_back({5, 5});
  points.push_back({5, 5 + 1e-12}); // equal to the previous within the tolerance
  points.push_back({5 - 1e-12, 5});
  // Indices 4 and 5 name two distinct points, which enclose nothing. The second fixture uses
  // indices 5 to 7, three points within the tolerance of each other. In both cases the outer
  // square must come back alone, with its four corners.
  const Fixture twoVertices{"hole of two vertices", points, {{0, 1, 2, 3}, {4, 5}}, 100.0};
  const Fixture allEqual{"hole of equal points", points, {{0, 1, 2, 3}, {5, 6, 7}}, 100.0};
  for (const Fixture& f : {twoVertices, allEqual}) {
    SCOPED_TRACE(f.name);
    const std::vector<Piece> pieces = runTess2(f);
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ(4u, pieces[0].size());
    EXPECT_NEAR(-100.0, signedArea(f, pieces[0]), 1e-9);
    EXPECT_EQ(1u, runTess(f).size());
  }
}

TEST(Tessellator, DuplicatePointsLeaveNoZeroEdge) {
  // Points 0 and 1 are identical, and points 3 and 4 differ by 1e-12. Either pair would leave an
  // edge far shorter than the limit of 1e-6.
  const Fixture f{"duplicates",
                  {{0, 0}, {0, 0}, {4, 0}, {4, 4 - 1e-12}, {4, 4}, {0, 4}},
                  {{0, 1, 2, 3, 4, 5}},
                  16.0};
  for (const Piece& p : runTess2(f))
    for (std::size_t i = 0; i < p.size(); ++i)
      EXPECT_GT(f.points[std::size_t(p[i].index)].distanceTo(
                    f.points[std::size_t(p[(i + 1) % p.size()].index)]),
                1e-6);
}

TEST(Tessellator, StraightCornerGetsADiagonal) {
  // Vertex 3 lies on the line from 2 to 0: two triangles sharing the diagonal 1-3.
  const Fixture f{
      "quad with a straight corner", {{0, 0}, {4, 0}, {4, 4}, {2, 2}}, {{3, 2, 1, 0}}, 8.0};
  const std::vector<Piece> pieces = runTess2(f);
  ASSERT_EQ(2u, pieces.size());
  for (const Piece& p : pieces) {
    ASSERT_EQ(3u, p.size());
    std::set<OdInt32> corners{p[0].index, p[1].index, p[2].index};
    EXPECT_TRUE(corners.count(1) && corners.count(3));
  }
}

TEST(Tessellator, CopyLeavesTheInputAlone) {
  // Picks the fixture by position, so it depends on the order in which fixtures() adds them.
  const Fixture f = fixtures()[2];         // L shape
  OdGeTess2::OptimizedHolder holder(1, 1); // tiny blocks: many block allocations
  OdGeTess2::Contour* input = OdGeTess2::newContour(f.points.data(), true, &holder);
  for (std::size_t k = 0; k < f.loops[0].size(); ++k)
    input->addVertex(f.loops[0][k], OdInt32(k));
  const Piece before = piece(input);
  OdGeTess2::Contour* result = input->tessellate(kOdGeTessCopyInput, -1.0);
  ASSERT_NE(input, result);
  const Piece after = piece(input);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(before[i].index, after[i].index);
  // The pieces must not be hung behind the input contour either.
  EXPECT_EQ(nullptr, input->next);
  int count = 0;
  for (OdGeTess2::Contour* c = result; c; c = c->next)
    ++count;
  // Counts contours without looking at their heads, so an empty contour left in the list would
  // fail here.
  EXPECT_EQ(2, count);

  OdGeTess::ContourPtr counted = OdGeTess::createContour(f.points.data(), true);
  for (std::size_t k = 0; k < f.loops[0].size(); ++k)
    counted->addVertex(f.loops[0][k], OdInt32(k));
  OdGeTess::ContourPtr copy = counted->tessellate(kOdGeTessCopyInput, -1.0);
  EXPECT_NE(counted.get(), copy.get());
  EXPECT_EQ(f.loops[0].size(), piece(counted.get()).size());
}

TEST(Tessellator, LongCountedChainsReleaseWithoutRecursion) {
  const std::vector<OdGePoint2d> points = squarePoints(0, 0, 1);
  OdGeTess::ContourPtr first = OdGeTess::createContour(points.data(), true);
  // Only the first contour is held from outside; each later one is held by its predecessor alone.
  // Clearing that one pointer therefore releases the whole chain at once.
  OdGeTess::Contour* last = first.get();
  for (int i = 0; i < 200000; ++i) {
    OdGeTess::ContourPtr c = OdGeTess::createContour(points.data(), true);
    c->addVertex(i % 4, 0);
    last->next = c;
    last = c.get();
  }
  first = nullptr; // would overflow the stack if released recursively
}

} // namespace
