#include "platform/gpc/internal/GpcModule.h"

#include "platform/gpc/Gpc.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;
using ClipperLib::PolyTree;

// Scaled coordinates stay below 2^52 in magnitude: exact in a double, and their products fit
// in 128 bits.
constexpr int kMaxScaleExponent = 52;

bool isUsable(const gpc_vertex_list& contour) {
  if (contour.num_vertices < 3 || !contour.vertex)
    return false;
  for (int i = 0; i < contour.num_vertices; ++i)
    if (!std::isfinite(contour.vertex[i].x) || !std::isfinite(contour.vertex[i].y))
      return false;
  return true;
}

template <class Visit>
void forEachContour(const gpc_polygon* polygon, Visit visit) {
  if (!polygon || polygon->num_contours <= 0 || !polygon->contour)
    return;
  for (int c = 0; c < polygon->num_contours; ++c)
    if (isUsable(polygon->contour[c]))
      visit(polygon->contour[c]);
}

// The power of two that maps both operands onto the integer grid.
class Grid {
public:
  Grid(const gpc_polygon* subject, const gpc_polygon* clip) {
    double maxAbs = 0.0;
    auto take = [&maxAbs](const gpc_vertex_list& contour) {
      for (int i = 0; i < contour.num_vertices; ++i)
        maxAbs = std::max({maxAbs, std::fabs(contour.vertex[i].x), std::fabs(contour.vertex[i].y)});
    };
    forEachContour(subject, take);
    forEachContour(clip, take);
    int exponent = 0;
    std::frexp(maxAbs, &exponent); // maxAbs < 2^exponent
    m_exponent = std::min(kMaxScaleExponent, kMaxScaleExponent - exponent);
  }

  // The contours on the grid. Each input vertex is remembered by its grid point, the first one
  // of a grid point winning (the subject is converted before the clip).
  Paths paths(const gpc_polygon* polygon) {
    Paths result;
    forEachContour(polygon, [&](const gpc_vertex_list& contour) {
      Path path;
      path.reserve(std::size_t(contour.num_vertices));
      for (int i = 0; i < contour.num_vertices; ++i) {
        path.emplace_back(toGrid(contour.vertex[i].x), toGrid(contour.vertex[i].y));
        m_inputs.try_emplace(key(path.back()), contour.vertex[i]);
      }
      result.push_back(std::move(path));
    });
    return result;
  }

  // An input vertex's own doubles when the grid point is one; else the grid point scaled back.
  gpc_vertex vertex(const IntPoint& point) const {
    const auto input = m_inputs.find(key(point));
    if (input != m_inputs.end())
      return input->second;
    return {std::ldexp(double(point.X), -m_exponent), std::ldexp(double(point.Y), -m_exponent)};
  }

private:
  struct KeyHash {
    std::size_t operator()(const std::pair<cInt, cInt>& key) const {
      return std::hash<cInt>()(key.first) * 1000003u ^ std::hash<cInt>()(key.second);
    }
  };
  static std::pair<cInt, cInt> key(const IntPoint& point) { return {point.X, point.Y}; }
  cInt toGrid(double value) const { return cInt(std::llround(std::ldexp(value, m_exponent))); }

  int m_exponent = 0;
  std::unordered_map<std::pair<cInt, cInt>, gpc_vertex, KeyHash> m_inputs;
};

ClipperLib::ClipType clipType(gpc_op op) {
  switch (op) {
  case GPC_DIFF:
    return ClipperLib::ctDifference;
  case GPC_INT:
    return ClipperLib::ctIntersection;
  case GPC_UNION:
    return ClipperLib::ctUnion;
  case GPC_XOR:
  default:
    return ClipperLib::ctXor;
  }
}

bool execute(ClipperLib::ClipType type, const Paths& subject, const Paths& clip, PolyTree& tree) {
  ClipperLib::Clipper clipper;
  clipper.StrictlySimple(true);
  clipper.AddPaths(subject, ClipperLib::ptSubject, true);
  clipper.AddPaths(clip, ClipperLib::ptClip, true);
  return clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
}

template <class T>
T* allocate(std::size_t count) {
  if (count == 0)
    return nullptr;
  void* block = std::calloc(count, sizeof(T));
  if (!block)
    throw std::bad_alloc();
  return static_cast<T*>(block);
}

// --- ear clipping on the grid ---

using Wide = __int128;

Wide cross(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  return Wide(b.X - a.X) * Wide(c.Y - a.Y) - Wide(b.Y - a.Y) * Wide(c.X - a.X);
}

bool samePoint(const IntPoint& a, const IntPoint& b) {
  return a.X == b.X && a.Y == b.Y;
}

// Inside or on the counter-clockwise triangle abc.
bool inTriangle(const IntPoint& p, const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

struct Triangle {
  IntPoint a, b, c;
};

// Cuts a simple polygon without holes into counter-clockwise triangles.
void clipEars(Path path, std::vector<Triangle>& out) {
  if (path.size() < 3)
    return;
  if (ClipperLib::Area(path) < 0)
    std::reverse(path.begin(), path.end());
  const std::size_t n = path.size();
  std::vector<std::size_t> prev(n), next(n);
  for (std::size_t i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  auto isEar = [&](std::size_t a, std::size_t b, std::size_t c) {
    const IntPoint &pa = path[a], &pb = path[b], &pc = path[c];
    for (std::size_t p = next[c]; p != a; p = next[p]) {
      const IntPoint& pp = path[p];
      if (samePoint(pp, pa) || samePoint(pp, pb) || samePoint(pp, pc))
        continue;
      // Only a vertex that is not strictly convex can stick into an ear of a simple polygon.
      if (cross(path[prev[p]], pp, path[next[p]]) > 0)
        continue;
      if (inTriangle(pp, pa, pb, pc))
        return false;
    }
    return true;
  };
  auto unlink = [&](std::size_t i) {
    next[prev[i]] = next[i];
    prev[next[i]] = prev[i];
  };

  std::size_t remaining = n;
  std::size_t i = 0;
  std::size_t misses = 0;
  while (remaining > 3) {
    const std::size_t a = prev[i], c = next[i];
    const Wide turn = cross(path[a], path[i], path[c]);
    const bool stuck = misses > remaining;
    if (turn == 0 || (turn > 0 && (stuck || isEar(a, i, c)))) {
      if (turn > 0)
        out.push_back({path[a], path[i], path[c]});
      unlink(i);
      --remaining;
      i = a;
      misses = 0;
      continue;
    }
    i = c;
    // A full turn without an ear only happens on rounding-damaged input; then the first convex
    // corner is cut regardless, and a ring without one is given up.
    if (++misses > 2 * remaining + 2)
      return;
  }
  const std::size_t a = prev[i], c = next[i];
  if (cross(path[a], path[i], path[c]) > 0)
    out.push_back({path[a], path[i], path[c]});
}

// Triangles of one outer contour and its holes. Vertical cuts through the middle of every hole
// open the holes into the outline of the slabs between the cuts, so every slab piece is a
// simple polygon for the ear clipper.
void triangulateNode(const PolyNode& outer, std::vector<Triangle>& out) {
  if (outer.Childs.empty()) {
    clipEars(outer.Contour, out);
    return;
  }
  Paths region{outer.Contour};
  std::vector<cInt> cuts;
  cInt minX = outer.Contour.front().X, maxX = minX, minY = outer.Contour.front().Y, maxY = minY;
  for (const IntPoint& p : outer.Contour) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  for (const PolyNode* hole : outer.Childs) {
    region.push_back(hole->Contour);
    cInt lo = hole->Contour.front().X, hi = lo;
    for (const IntPoint& p : hole->Contour) {
      lo = std::min(lo, p.X);
      hi = std::max(hi, p.X);
    }
    cuts.push_back(lo + (hi - lo) / 2);
  }
  cuts.push_back(minX);
  cuts.push_back(maxX);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const Path slab{{cuts[k], minY}, {cuts[k + 1], minY}, {cuts[k + 1], maxY}, {cuts[k], maxY}};
    PolyTree pieces;
    if (!execute(ClipperLib::ctIntersection, region, Paths{slab}, pieces))
      continue;
    // A hole narrower than two grid steps can survive its cut; it is below the grid's
    // resolution and its piece is filled whole.
    for (const PolyNode* node = pieces.GetFirst(); node; node = node->GetNext())
      if (!node->IsHole())
        clipEars(node->Contour, out);
  }
}

void clipPolygon(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip,
                 gpc_polygon* result) {
  if (!result)
    return;
  *result = {0, nullptr, nullptr};
  Grid grid(subject, clip);
  const Paths subjectPaths = grid.paths(subject);
  const Paths clipPaths = grid.paths(clip);
  PolyTree tree;
  if (!execute(clipType(op), subjectPaths, clipPaths, tree))
    return;
  std::vector<const PolyNode*> nodes;
  for (const PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
    if (node->Contour.size() >= 3)
      nodes.push_back(node);
  if (nodes.empty())
    return;
  int* hole = allocate<int>(nodes.size());
  gpc_vertex_list* contour = nullptr;
  try {
    contour = allocate<gpc_vertex_list>(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      hole[i] = nodes[i]->IsHole() ? 1 : 0;
      const Path& path = nodes[i]->Contour;
      contour[i].vertex = allocate<gpc_vertex>(path.size());
      contour[i].num_vertices = int(path.size());
      for (std::size_t k = 0; k < path.size(); ++k)
        contour[i].vertex[k] = grid.vertex(path[k]);
    }
  } catch (...) {
    gpc_polygon partial{int(nodes.size()), hole, contour};
    gpc_free_polygon(&partial);
    throw;
  }
  *result = {int(nodes.size()), hole, contour};
}

void clipTristrip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip,
                  gpc_tristrip* result) {
  if (!result)
    return;
  *result = {0, nullptr};
  Grid grid(subject, clip);
  const Paths subjectPaths = grid.paths(subject);
  const Paths clipPaths = grid.paths(clip);
  PolyTree tree;
  if (!execute(clipType(op), subjectPaths, clipPaths, tree))
    return;
  std::vector<Triangle> triangles;
  for (const PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
    if (!node->IsHole())
      triangulateNode(*node, triangles);
  if (triangles.empty())
    return;
  gpc_vertex_list* strip = allocate<gpc_vertex_list>(triangles.size());
  try {
    for (std::size_t i = 0; i < triangles.size(); ++i) {
      strip[i].vertex = allocate<gpc_vertex>(3);
      strip[i].num_vertices = 3;
      strip[i].vertex[0] = grid.vertex(triangles[i].a);
      strip[i].vertex[1] = grid.vertex(triangles[i].b);
      strip[i].vertex[2] = grid.vertex(triangles[i].c);
    }
  } catch (...) {
    gpc_tristrip partial{int(triangles.size()), strip};
    gpc_free_tristrip(&partial);
    throw;
  }
  *result = {int(triangles.size()), strip};
}

} // namespace

extern "C" __attribute__((visibility("default"))) const lumdex::GpcClipFunctions*
lumdex_gpc_clip_functions() {
  static const lumdex::GpcClipFunctions functions{&clipPolygon, &clipTristrip};
  return &functions;
}
