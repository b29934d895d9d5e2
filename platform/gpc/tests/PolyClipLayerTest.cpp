/*
 * Tests the polygon clipper through its C interface, comparing areas computed from the returned
 * vertices with areas worked out by hand or taken from the sister call. Polygon presents vectors
 * of rings as a gpc_polygon, and signedArea measures contours and triangles alike. The tristrip
 * area tests pass an empty subject with GPC_XOR, which leaves the even-odd interior of the other
 * operand. A result is freed before its record is reused, since a clip overwrites the record
 * without freeing it.
 */
#include "platform/gpc/Gpc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using Ring = std::vector<gpc_vertex>;

// A polygon over caller-owned rings.
struct Polygon {
  // The record points into the vectors, so the object must outlive its use, and a copy's record
  // would still point at the source's arrays.
  explicit Polygon(std::vector<Ring> rings, std::vector<int> holes = {})
      : rings(std::move(rings)), holes(std::move(holes)) {
    // The parameters share the members' names and are moved from by now, so this-> is needed to
    // reach the data. Missing hole flags become 0.
    this->holes.resize(this->rings.size(), 0);
    for (Ring& ring : this->rings)
      lists.push_back({int(ring.size()), ring.data()});
    record = {int(lists.size()), this->holes.data(), lists.data()};
  }
  std::vector<Ring> rings;
  std::vector<int> holes;
  std::vector<gpc_vertex_list> lists;
  gpc_polygon record{};
};

// Shoelace formula, positive for counter-clockwise rings with y up: the unit square sums to 2 and
// gives 1. A self-crossing ring can cancel out: the bow-tie below gives 0, though its lobes cover
// 2.
double signedArea(const gpc_vertex* v, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const gpc_vertex& a = v[i];
    const gpc_vertex& b = v[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return 0.5 * sum;
}

Ring square(double x0, double y0, double side) {
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

Ring reversed(Ring ring) {
  return Ring(ring.rbegin(), ring.rend());
}

TEST(PolyClipLayer, TristripCoversTheEvenOddInterior) {
  struct Row {
    const char* name;
    std::vector<Ring> rings;
    double area;
  };
  // Areas follow the even-odd rule: a 4x4 hole leaves 100 - 16 = 84, the island inside a hole
  // counts again, and two 2x2 squares sharing 2 leave 4 + 4 - 2 * 2 = 4.
  const Row rows[] = {
      {"bow-tie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, 2.0},
      {"square with hole", {square(0, 0, 10), square(3, 3, 4)}, 84.0},
      {"hole given clockwise", {square(0, 0, 10), reversed(square(3, 3, 4))}, 84.0},
      {"two holes and an island",
       {square(0, 0, 10), square(1, 1, 3), square(6, 1, 3), square(6.5, 1.5, 1)},
       100.0 - 9.0 - 9.0 + 1.0},
      {"far from the origin", {square(1e6, -2e6, 1), square(1e6 + 0.25, -2e6 + 0.25, 0.5)}, 0.75},
      {"overlapping squares cancel", {square(0, 0, 2), square(1, 0, 2)}, 4.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Polygon empty({});
    Polygon boundary(row.rings);
    gpc_tristrip strips{};
    gpc_tristrip_clip(GPC_XOR, &empty.record, &boundary.record, &strips);
    double area = 0.0;
    for (int s = 0; s < strips.num_strips; ++s) {
      ASSERT_EQ(3, strips.strip[s].num_vertices);
      const double piece = signedArea(strips.strip[s].vertex, 3);
      // Checked for each triangle, because a clockwise or flat one could be hidden in the sum.
      EXPECT_GT(piece, 0.0) << "strip " << s;
      area += piece;
    }
    EXPECT_NEAR(row.area, area, 1e-9 * row.area);
    gpc_free_tristrip(&strips);
    EXPECT_EQ(0, strips.num_strips);
    EXPECT_EQ(nullptr, strips.strip);
  }
}

TEST(PolyClipLayer, TristripAreaMatchesTheClippedPolygon) {
  // Random self-crossing outlines: the triangles cover exactly the contours of the even-odd
  // interior (outer contours minus holes).
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    Ring ring;
    // Rings have 5 to 24 vertices, each size twice in the 40 rounds.
    for (int k = 0; k < 5 + round % 20; ++k)
      ring.push_back({coordinate(random), coordinate(random)});
    Polygon empty({});
    Polygon boundary({ring});
    gpc_polygon contours{};
    gpc_polygon_clip(GPC_XOR, &empty.record, &boundary.record, &contours);
    double expected = 0.0;
    for (int c = 0; c < contours.num_contours; ++c) {
      const double a =
          std::fabs(signedArea(contours.contour[c].vertex, contours.contour[c].num_vertices));
      // The hole flag alone decides the sign; fabs has removed the contour's orientation.
      expected += contours.hole[c] ? -a : a;
    }
    gpc_free_polygon(&contours);
    gpc_tristrip strips{};
    gpc_tristrip_clip(GPC_XOR, &empty.record, &boundary.record, &strips);
    double area = 0.0;
    for (int s = 0; s < strips.num_strips; ++s) {
      const double piece = signedArea(strips.strip[s].vertex, 3);
      EXPECT_GT(piece, 0.0);
      area += piece;
    }
    gpc_free_tristrip(&strips);
    EXPECT_NEAR(expected, area, 1e-9 * expected);
  }
}

TEST(PolyClipLayer, BowTieTrianglesStayInItsLobes) {
  Polygon empty({});
  Polygon bowTie({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
  gpc_tristrip strips{};
  gpc_tristrip_clip(GPC_XOR, &empty.record, &bowTie.record, &strips);
  ASSERT_GT(strips.num_strips, 0);
  for (int s = 0; s < strips.num_strips; ++s) {
    const gpc_vertex* v = strips.strip[s].vertex;
    // The centroid stands for the triangle. The right lobe (1,1), (2,2), (2,0) has it at (5/3, 1),
    // and 0 < 2/3 holds; a triangle in the top wedge, (1,1), (2,2), (0,2), has it at (1, 5/3) and
    // fails.
    const double cx = (v[0].x + v[1].x + v[2].x) / 3, cy = (v[0].y + v[1].y + v[2].y) / 3;
    // The lobes are the left and right triangles; the top and bottom wedges are outside.
    EXPECT_LT(std::fabs(cy - 1.0), std::fabs(cx - 1.0)) << cx << "," << cy;
  }
  gpc_free_tristrip(&strips);
}

TEST(PolyClipLayer, PolygonClipKeepsOuterContoursAndHoles) {
  struct Row {
    const char* name;
    gpc_op op;
    double area;
    int outers; // -1: not checked
    int holes;
  };
  // Subject: 10x10 square with a 4x4 hole at (3,3). Clip: the square (5,-5)-(15,5).
  const Row rows[] = {
      {"intersection", GPC_INT, 25.0 - 4.0, 1, 0},
      {"union", GPC_UNION, 84.0 + 100.0 - 21.0, 1, 1},
      // The clip square opens the hole's corner: a notch, no hole.
      {"difference", GPC_DIFF, 84.0 - 21.0, 1, 0},
      {"exclusive or", GPC_XOR, 84.0 + 100.0 - 2 * 21.0, -1, -1},
  };
  // The subject covers 100 - 16 = 84. The clip overlaps its outer square in 25 and its hole in 4,
  // so 21 is shared: the union is 163, the difference 63, the exclusive or 142.
  Polygon subject({square(0, 0, 10), square(3, 3, 4)}, {0, 1});
  Polygon clip({square(5, -5, 10)});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gpc_polygon result{};
    gpc_polygon_clip(row.op, &subject.record, &clip.record, &result);
    double area = 0.0;
    int outers = 0, holes = 0;
    for (int c = 0; c < result.num_contours; ++c) {
      const double a =
          std::fabs(signedArea(result.contour[c].vertex, result.contour[c].num_vertices));
      (result.hole[c] ? holes : outers) += 1;
      area += result.hole[c] ? -a : a;
    }
    EXPECT_NEAR(row.area, area, 1e-9);
    // The exclusive or has pieces that touch only at a corner, such as (10,5), so its area is
    // compared but not how it splits into contours.
    if (row.outers >= 0) {
      EXPECT_EQ(row.outers, outers);
      EXPECT_EQ(row.holes, holes);
    }
    gpc_free_polygon(&result);
    EXPECT_EQ(0, result.num_contours);
  }
}

TEST(PolyClipLayer, MalformedOperandsCountAsEmpty) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Polygon withNan({{{0, 0}, {nan, 0}, {1, 1}}, square(0, 0, 1)});
  // One contour has a negative count, the other a count without an array; both are rejected before
  // a vertex is read.
  gpc_vertex_list broken[] = {{-4, nullptr}, {5, nullptr}};
  gpc_polygon malformed{2, nullptr, broken};
  gpc_polygon negative{-1, nullptr, nullptr};

  gpc_polygon result{};
  gpc_polygon_clip(GPC_UNION, &withNan.record, nullptr, &result);
  ASSERT_EQ(1, result.num_contours); // only the finite square
  EXPECT_NEAR(1.0, std::fabs(signedArea(result.contour[0].vertex, result.contour[0].num_vertices)),
              1e-12);
  gpc_free_polygon(&result);

  gpc_polygon_clip(GPC_UNION, &malformed, &negative, &result);
  EXPECT_EQ(0, result.num_contours);
  gpc_tristrip strips{};
  gpc_tristrip_clip(GPC_XOR, &malformed, nullptr, &strips);
  EXPECT_EQ(0, strips.num_strips);
  gpc_free_polygon(&result);
  gpc_free_tristrip(&strips);
  gpc_free_polygon(nullptr);
  gpc_free_tristrip(nullptr);
  gpc_polygon_clip(GPC_INT, &malformed, &malformed, nullptr);
}

} // namespace

namespace {

// An output vertex on the grid point of an input vertex is that vertex, bit for bit, however far
// from the origin (the grid alone loses more than 1e-10 past about 5e5).
TEST(PolyClipLayer, InputVerticesComeBackBitForBit) {
  // The second side has a last bit that a 2^-32 grid drops.
  for (const double side : {0.123456789, 0.1234567891}) {
    SCOPED_TRACE(side);
    Polygon small({square(1e6, 1e6, side)});
    // This square holds the small one entirely, so the intersection is the small square. The
    // largest coordinate, 1000002, is below 2^20, which makes the grid step 2^(20-52) = 2^-32,
    // while doubles here are 2^-33 apart. Rounding to the grid can thus lose a bit that only the
    // remembered input vertex restores.
    Polygon large({square(1e6 - 1.0, 1e6 - 1.0, 3.0)});
    gpc_polygon result{};
    gpc_polygon_clip(GPC_INT, &small.record, &large.record, &result);
    ASSERT_EQ(result.num_contours, 1);
    ASSERT_EQ(result.contour[0].num_vertices, 4);
    for (const gpc_vertex& corner : small.rings[0]) {
      bool found = false;
      for (int k = 0; k < 4; ++k) {
        const gpc_vertex& v = result.contour[0].vertex[k];
        found = found || (std::memcmp(&v.x, &corner.x, sizeof(double)) == 0 &&
                          std::memcmp(&v.y, &corner.y, sizeof(double)) == 0);
      }
      EXPECT_TRUE(found) << corner.x << ", " << corner.y;
    }
    gpc_free_polygon(&result);
  }
  const double side = 0.1234567891;
  Polygon small({square(1e6, 1e6, side)});
  gpc_polygon result{};

  // Half covered: the two corners inside the clip come back exact as well.
  Polygon crossing({square(1e6 + 0.05, 1e6 - 1.0, 3.0)});
  gpc_polygon_clip(GPC_INT, &small.record, &crossing.record, &result);
  ASSERT_EQ(result.num_contours, 1);
  // The clip's left edge at 1e6 + 0.05 cuts the small square, so its two right corners survive and
  // the two left vertices of the result are new crossings that match no corner.
  int exact = 0;
  for (int k = 0; k < result.contour[0].num_vertices; ++k)
    for (const gpc_vertex& corner : small.rings[0])
      exact +=
          result.contour[0].vertex[k].x == corner.x && result.contour[0].vertex[k].y == corner.y;
  EXPECT_EQ(exact, 2);
  gpc_free_polygon(&result);
}

} // namespace
