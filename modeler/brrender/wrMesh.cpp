/*
 * Turns the loops of a face into triangles on a parameter grid. gridStrokes clips the lines of
 * both directions to the loops and notes the boundary edge at each stroke end. buildGrid then
 * crosses the two families so that they share nodes and hangs the ends on boundary nodes, and
 * collectCells walks the joined graph into cells and cuts them into triangles. The loops' graph
 * edges must exist before the strokes are collected. Dropped nodes and edges are only marked dead,
 * so lists that still hold them must test for it.
 */
#include "modeler/brrender/wrMesh.h"

#include "modeler/brrender/wrFaceLoops.h"
#include "modeler/brrender/wrSeamSplitter.h"
#include "modeler/brrender/wrSurface.h"

#include "geometry/hatch/OdGeTess2.h"
#include "geometry/values/OdGeContext.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

constexpr double kSame = 1e-10;

bool near(double a, double b, double tol) {
  return std::fabs(a - b) <= tol;
}

// The 2D cross product (b − a) × (c − a).
double cross(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside or on the counter-clockwise triangle (a, b, c).
bool inTriangle(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b,
                const OdGePoint2d& c) {
  // The corners must run counter-clockwise, otherwise interior points fail; chooseBoundaryNode
  // swaps two corners for that.
  return cross(a, b, p) >= 0.0 && cross(b, c, p) >= 0.0 && cross(c, a, p) >= 0.0;
}

// Re-points one end of e without touching seam links, keeping the far end's angle order.
void moveEnd(stEdge* e, stNode* from, stNode* to) {
  stNode* far = e->otherEnd(from);
  // Leaves the far end's list before the angle changes, as that list is ordered by angle. The new
  // end's list is not touched: the caller puts e there.
  const bool listed = far->removeEdge(e);
  if (e->a == from)
    e->a = to;
  else
    e->b = to;
  e->angle = wrDirectionAngle(e->a->uv, e->b->uv);
  if (listed)
    far->insertEdgeByAngle(e);
}

void drop(stEdge* e) {
  e->a->removeEdge(e);
  e->b->removeEdge(e);
  e->dead = true;
}

void dieIfBare(stNode* n) {
  if (n->edges.isEmpty())
    n->setDead();
}

// Moves f's seam links onto `into` and lets f die.
void mergeBare(stNode* f, stNode* into) {
  into->takeSeamLinks(f);
  f->edges.clear();
  f->setDead();
}

bool coincide(const stNode* a, const stNode* b, double tol) {
  return !stNode::isDistinct(*a, *b) || a->uv.isEqualTo(b->uv, OdGeTol(tol));
}

// The grid lines one direction needs over the width w; OdError when beyond the limit.
void checkLineCount(double w, double step) {
  // Written as a negated <= so that NaN fails too. A step of about 0 means no lines and passes.
  if (std::fabs(step) > kSame && !(std::fabs(w / step) <= wrGridLineLimit))
    throw OdError(eOutOfRange);
}

// The grid cells of u × v lines; OdError when beyond the limit.
void checkCellCount(double u, double v) {
  // Counts come in as doubles, so a product too large for 32 bits is caught before it can wrap.
  if (!(u * v <= wrGridCellLimit))
    throw OdError(eOutOfRange);
}

} // namespace

// wrStrokeRows

wrStrokeRows::wrStrokeRows(wrEdgePool& edgePool, wrNodePool& nodePool)
    : rows(0, -100), m_edgePool(&edgePool), m_nodePool(&nodePool) {}

stEdgeArray& wrStrokeRows::addRow() {
  rows.append(stEdgeArray(0, -100));
  return rows.last();
}

// Needs the order made by wrOrderStrokes: a row ends where the constant coordinate changes by more
// than 1e-10. Strokes at 0, 0, 1, 1, 1 give two rows, of two and three edges.
void wrStrokeRows::addStrokes(const OdGeLineSeg2dArray& strokes, int k) {
  if (strokes.isEmpty())
    return;
  m_nodePool->reserveChunk(2 * strokes.length());
  m_edgePool->reserveChunk(strokes.length());
  const OdUInt32 first = rows.length();
  OdUInt32 groups = 0;
  double value = 0.0;
  for (OdUInt32 i = 0; i < strokes.length(); ++i) {
    const OdGeLineSeg2d& s = strokes[i];
    const OdGePoint2d start = s.startPoint();
    const double x = k == 0 ? start.x : start.y;
    if (groups == 0 || std::fabs(x - value) > kSame) {
      ++groups;
      value = x;
      if (rows.length() - first < groups)
        addRow();
    }
    stNode* a = m_nodePool->take(start, -1);
    stNode* b = m_nodePool->take(s.endPoint(), -1);
    rows.last().append(m_edgePool->take(a, b, stEdge::kUnclassified));
  }
}

// wrStrokeEnds

wrStrokeEnds::wrStrokeEnds(wrEdgePool& edgePool, wrNodePool& nodePool)
    : ends(0, -100), boundaryEdges(0, -100), m_edgePool(&edgePool), m_nodePool(&nodePool) {}

// Pairs are taken in step with the strokes, so `rows` must hold just the strokes the pairs were
// made for, in the same order. Each stroke adds two entries to both lists, which keeps ends[i] and
// boundaryEdges[i] together; too few pairs throw.
void wrStrokeEnds::collect(const wrFaceLoops& loops, const wrStrokeRows& rows,
                           const OdGeHatchStrokePairArray& pairs) {
  OdUInt32 j = 0;
  for (const stEdgeArray& row : rows.rows) {
    for (stEdge* e : row) {
      if (j >= pairs.length())
        throw OdError_InvalidIndex();
      const OdGeHatchStrokePair& pair = pairs[j++];
      ends.append(e->a);
      ends.append(e->b);
      boundaryEdges.append(loops.boundaryEdgeAt(OdUInt32(pair.lower)));
      boundaryEdges.append(loops.boundaryEdgeAt(OdUInt32(pair.upper)));
    }
  }
}

// wrLoopNodeBands

wrLoopNodeBands::wrLoopNodeBands(const wrFaceLoops& loops) {
  for (const wrLoop& loop : loops.loops) {
    if (loop.nodes.length() <= 2)
      continue;
    // closeLoops makes a loop end with its first node, so starting at 1 lists that node once.
    for (OdUInt32 i = 1; i < loop.nodes.length(); ++i) {
      const stNode* n = loop.nodes[i];
      m_all.push_back(n);
      // A NaN key has no place in a sorted order, so one such node turns the bands off and every
      // query scans all nodes.
      if (!std::isfinite(n->uv.x) || !std::isfinite(n->uv.y))
        m_scanAll = true;
    }
  }
  if (m_scanAll)
    return;
  m_byU.reserve(m_all.size());
  m_byV.reserve(m_all.size());
  for (const stNode* n : m_all) {
    m_byU.push_back({n->uv.x, n});
    m_byV.push_back({n->uv.y, n});
  }
  const auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  std::sort(m_byU.begin(), m_byU.end(), byKey);
  std::sort(m_byV.begin(), m_byV.end(), byKey);
}

std::pair<const wrLoopNodeBands::Entry*, const wrLoopNodeBands::Entry*>
wrLoopNodeBands::range(int k, double lo, double hi) const {
  const std::vector<Entry>& band = k == 0 ? m_byU : m_byV;
  const Entry* first = band.data();
  const Entry* last = first + band.size();
  const Entry* from =
      std::lower_bound(first, last, lo, [](const Entry& e, double x) { return e.key < x; });
  const Entry* to =
      std::upper_bound(from, last, hi, [](double x, const Entry& e) { return x < e.key; });
  return {from, to};
}

// Tells whether a loop node other than a, b and c lies in the triangle, with the same test as a
// scan of all nodes. The sorted bands only shorten the list of candidates, so each shortcut must
// keep every node that could pass.
bool wrLoopNodeBands::blocked(const OdGePoint2d& p0, const OdGePoint2d& p1, const OdGePoint2d& p2,
                              const stNode* a, const stNode* b, const stNode* c) const {
  const auto hit = [&](const stNode* n) {
    return n != a && n != b && n != c && inTriangle(n->uv, p0, p1, p2);
  };
  const auto scanAll = [&] { return std::any_of(m_all.begin(), m_all.end(), hit); };
  const OdGePoint2d* corners[3] = {&p0, &p1, &p2};
  double minX = p0.x, maxX = p0.x, minY = p0.y, maxY = p0.y, size = 0.0;
  for (const OdGePoint2d* p : corners) {
    if (!std::isfinite(p->x) || !std::isfinite(p->y))
      return scanAll();
    minX = std::min(minX, p->x);
    maxX = std::max(maxX, p->x);
    minY = std::min(minY, p->y);
    maxY = std::max(maxY, p->y);
    size = std::max({size, std::fabs(p->x), std::fabs(p->y)});
  }
  if (m_scanAll || m_all.empty())
    return scanAll();
  // The longest side (from, to) and the corner opposite it.
  int longest = 0;
  double length = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double l = corners[i]->distanceTo(*corners[(i + 1) % 3]);
    if (l > length) {
      length = l;
      longest = i;
    }
  }
  // Rounding lets the test pass a little outside the triangle: a margin well above it.
  const double pad = 1e-5 * (std::max(maxX - minX, maxY - minY) + size);
  const auto scanBand = [&](int k, double lo, double hi, double lo2, double hi2) {
    const auto [from, to] = range(k, lo, hi);
    for (const Entry* e = from; e != to; ++e) {
      const double other = k == 0 ? e->node->uv.y : e->node->uv.x;
      if (other >= lo2 && other <= hi2 && hit(e->node))
        return true;
    }
    return false;
  };
  const double area = std::fabs(cross(p0, p1, p2));
  // `area` is the doubled area, so dividing it by length gives the height over the longest side. A
  // triangle higher than 1e-7 of that side counts as a real one and is searched by its padded box.
  if (area > 1e-7 * length * length) {
    const double lu = minX - pad, hu = maxX + pad, lv = minY - pad, hv = maxY + pad;
    const auto [u0, u1] = range(0, lu, hu);
    const auto [v0, v1] = range(1, lv, hv);
    return u1 - u0 <= v1 - v0 ? scanBand(0, lu, hu, lv, hv) : scanBand(1, lv, hv, lu, hu);
  }
  // (Nearly) collinear corners: the test passes along the line through them, however far.
  if (!(length > 0.0))
    return scanAll();
  const OdGePoint2d& from = *corners[longest];
  const OdGePoint2d& to = *corners[(longest + 1) % 3];
  const OdGePoint2d& apex = *corners[(longest + 2) % 3];
  const double dx = (to.x - from.x) / length;
  const double dy = (to.y - from.y) / length;
  const double half = std::fabs((apex.x - from.x) * dy - (apex.y - from.y) * dx) + pad;
  const double inf = std::numeric_limits<double>::infinity();
  // The strip about the line, cut by the extents of the nodes across the other coordinate.
  const int k = std::fabs(dx) <= std::fabs(dy) ? 0 : 1;
  // The strip is searched in the coordinate that changes less along the line, so the slope is at
  // most 1 and the width at most about 1.42 × half.
  const std::vector<Entry>& other = k == 0 ? m_byV : m_byU;
  const double along = k == 0 ? dx / dy : dy / dx;
  const double width = half / std::fabs(k == 0 ? dy : dx);
  const double start = k == 0 ? from.x : from.y;
  const double base = k == 0 ? from.y : from.x;
  // Where the line meets the lowest and highest node: through (0,0) with direction (0.6, 0.8) the
  // slope is 0.75, so nodes with v from -4 to 8 need u from -3 to 6, widened by `width`.
  const double e0 = start + (other.front().key - base) * along;
  const double e1 = start + (other.back().key - base) * along;
  return scanBand(k, std::min(e0, e1) - width, std::max(e0, e1) + width, -inf, inf);
}

// Picks the end of boundary edge e that stroke end c can move to, trying the nearer end first.
// Moving c to w sweeps the triangle of c, w and the stroke's other end; a loop node inside it
// would end up on the other side of the stroke, so that end is refused. Null when both are
// refused.
stNode* wrStrokeEnds::chooseBoundaryNode(stNode* c, const stEdge* e, const wrFaceLoops& loops,
                                         const wrLoopNodeBands* bands) {
  if (!e || c->edges.isEmpty())
    return nullptr;
  stNode* candidates[2] = {e->a, e->b};
  if (c->uv.distanceTo(e->b->uv) < c->uv.distanceTo(e->a->uv))
    std::swap(candidates[0], candidates[1]);
  stNode* o = c->edges[0]->otherEnd(c);
  for (stNode* w : candidates) {
    OdGePoint2d p0 = c->uv;
    OdGePoint2d p1 = o->uv;
    const OdGePoint2d p2 = w->uv;
    if (cross(p0, p1, p2) < 0.0)
      std::swap(p0, p1);
    bool blocked = false;
    if (bands) {
      blocked = bands->blocked(p0, p1, p2, w, c, o);
    } else {
      for (const wrLoop& loop : loops.loops) {
        if (loop.nodes.length() <= 2)
          continue;
        for (OdUInt32 i = 1; i < loop.nodes.length() && !blocked; ++i) {
          const stNode* n = loop.nodes[i];
          if (n != w && n != c && n != o && inTriangle(n->uv, p0, p1, p2))
            blocked = true;
        }
        if (blocked)
          break;
      }
    }
    if (!blocked)
      return w;
  }
  return nullptr;
}

// Replaces stroke ends by nodes of the boundary, so that strokes and loops become one graph. Each
// edge at the end is moved to the chosen node g, unless it would shrink to a point, repeat an
// existing edge or cover one. Ends that find no node lose their stroke piece.
void wrStrokeEnds::attachToBoundary(const wrFaceLoops& loops, double tol) {
  if (ends.isEmpty())
    return;
  const wrLoopNodeBands bands(loops);
  for (OdUInt32 i = 0; i < ends.length(); ++i) {
    stNode* c = ends[i];
    if (c->dead)
      continue;
    stNode* g =
        c->edges.isEmpty() ? nullptr : chooseBoundaryNode(c, boundaryEdges[i], loops, &bands);
    if (!g) {
      if (!c->edges.isEmpty()) {
        stEdge* l = c->edges[0];
        stNode* far = l->otherEnd(c);
        drop(l);
        dieIfBare(far);
      }
      dieIfBare(c);
      continue;
    }
    while (!c->edges.isEmpty()) {
      stEdge* l = c->edges[0];
      stNode* f = l->otherEnd(c);
      if (f == g) {
        drop(l);
        continue;
      }
      // f lies on g: the piece has no length left, and f is absorbed when nothing else hangs on
      // it.
      if (coincide(f, g, tol)) {
        drop(l);
        if (f->edges.isEmpty())
          mergeBare(f, g);
        continue;
      }
      // Taken off c's list by hand, since moveEnd updates only the far end's list.
      c->removeEdge(l);
      moveEnd(l, c, g);
      // g and f are already joined; a second edge between them would give a cell without area.
      if (g->findEdgeTo(f)) {
        f->removeEdge(l);
        l->dead = true;
        dieIfBare(f);
        continue;
      }
      // Offered to g; an edge of the same direction there lets l slide along it.
      stNode* at = g;
      stEdge* previous = nullptr;
      for (int guard = 0; guard < 100000; ++guard) {
        // Null means l found a free direction and was inserted. Otherwise m runs the same way and
        // l gives up the stretch they share: with `at` (0,0), m to (1,0) and f at (3,0), l becomes
        // (1,0) to (3,0) and is offered to the next node.
        stEdge* m = at->insertEdgeUnlessParallel(l);
        if (!m)
          break;
        stNode* d = m->otherEnd(at);
        if (m == previous || d == f) {
          f->removeEdge(l);
          l->dead = true;
          dieIfBare(f);
          break;
        }
        if (coincide(f, d, tol)) {
          f->removeEdge(l);
          l->dead = true;
          if (f->edges.isEmpty())
            mergeBare(f, d);
          break;
        }
        moveEnd(l, at, d);
        at = d;
        previous = m;
        if (at->findEdgeTo(f)) {
          f->removeEdge(l);
          l->dead = true;
          dieIfBare(f);
          break;
        }
      }
    }
    c->edges.clear();
    c->setDead();
  }
}

// Grid

void buildGrid(wrNodeMatrix& matrix, wrStrokeRows& uRows, wrStrokeRows& vRows,
               wrStrokeEnds& strokeEnds, wrEdgePool& edgePool, wrNodePool& nodePool,
               const wrFaceLoops& loops) {
  const OdUInt32 U = uRows.rows.length();
  const OdUInt32 V = vRows.rows.length();
  // Must come before the products below, which are 32-bit.
  checkCellCount(double(U), double(V));
  nodePool.reserveChunk(U * V);
  OdUInt32 edges = 0;
  // The tests keep U - 1 and V - 1 from wrapping at 0. Three u lines and two v lines reserve 3 × 2
  // + 4 × 1 = 10 edges.
  if (U != 0)
    edges += (V + 1) * (U - 1);
  if (V != 0)
    edges += (U + 1) * (V - 1);
  edgePool.reserveChunk(edges);

  matrix = wrNodeMatrix(U, -100);
  // matrix[i][j] is the node where u row i crosses v row j, null where no crossing is found.
  for (OdUInt32 i = 0; i < U; ++i) {
    stNodeArray row(V, -100);
    row.resize(V, nullptr);
    matrix.append(row);
  }
  // The value of a row: coordinate k of its first stroke's first node.
  const auto rowValue = [](const stEdgeArray& row, int k) {
    const OdGePoint2d& p = row[0]->a->uv;
    return k == 0 ? p.x : p.y;
  };
  // Crosses every stroke of `rows` (coordinate k constant) with the lines of `others`.
  const auto cross = [&](wrStrokeRows& rows, const wrStrokeRows& others, int k, bool rowIsU) {
    const int o = 1 - k;
    // Each stroke is walked from its low end through the other family's lines, split at the
    // crossings inside it and continued on the rest. From 0 to 10 with lines at 3 and 6 it becomes
    // 0 to 3, 3 to 6 and 6 to 10; this needs the rows in ascending order.
    for (OdUInt32 i = 0; i < rows.rows.length(); ++i) {
      stEdgeArray& row = rows.rows[i];
      for (OdUInt32 p = 0; p < row.length(); ++p) {
        stEdge* s = row[p];
        const double x = k == 0 ? s->a->uv.x : s->a->uv.y;
        stNode* a = s->a;
        stNode* b = s->b;
        const auto along = [o](const stNode* n) { return o == 0 ? n->uv.x : n->uv.y; };
        if (along(a) > along(b))
          std::swap(a, b);
        for (OdUInt32 j = 0; j < others.rows.length(); ++j) {
          if (others.rows[j].isEmpty())
            continue;
          const double y = rowValue(others.rows[j], o);
          stNode*& entry = rowIsU ? matrix[i][j] : matrix[j][i];
          const double ya = along(a);
          const double yb = along(b);
          if (std::fabs(y - ya) <= kSame) {
            entry = a;
          } else if (ya < y && y < yb && std::fabs(yb - y) > kSame) {
            if (!entry)
              entry = nodePool.take(k == 0 ? OdGePoint2d(x, y) : OdGePoint2d(y, x), -1);
            stNode* n = entry;
            s->splitAt(n, edgePool);
            if (stEdge* rest = n->findEdgeTo(b)) {
              row[p] = rest;
              s = rest;
              a = n;
            }
          }
        }
      }
    }
  };
  cross(uRows, vRows, 0, true);
  // The second pass finds the nodes of the first in the matrix and splits its strokes at them,
  // which joins both families.
  cross(vRows, uRows, 1, false);
  // Ends move only now: crossing relies on one constant coordinate per stroke, and a moved end
  // tilts its piece.
  strokeEnds.attachToBoundary(loops, 1e-8);
}

// Walks the sides at start not yet taken: on reaching a node it goes on with the edge before the
// arriving one in angle order, until it is back at start. Each edge has two sides, marked as they
// are used, so a side belongs to one cell at most.
void walkCell(stNode* start, OdArray<wrLoop>& cells) {
  if (start->isMarked())
    return;
  // A copy: the walk does not change the node's list, but cells are appended as it goes.
  const stEdgeArray edges = start->edges;
  for (stEdge* first : edges) {
    if (first->isTraversedFrom(start))
      continue;
    wrLoop cell;
    stEdge* e = first;
    stNode* cur = start;
    bool broken = false;
    for (OdUInt32 guard = 0;; ++guard) {
      stNode* next = e->otherEnd(cur);
      if (e->isTraversedFrom(cur) || !next || guard > 10000000u) {
        broken = true;
        break;
      }
      e->setTraversed(cur, next, true);
      stEdge* before = next->edgeBefore(e);
      cell.nodes.append(next);
      cur = next;
      e = before;
      if (next == start)
        break;
      if (!e) {
        broken = true;
        break;
      }
    }
    if (broken) {
      // Free the sides this walk marked.
      stNode* from = start;
      for (stNode* to : cell.nodes) {
        if (stEdge* side = from->findEdgeTo(to))
          side->setTraversed(from, to, false);
        from = to;
      }
      continue;
    }
    if (!cell.nodes.isEmpty())
      cells.append(cell);
  }
  start->setMarked(true);
}

namespace {

// Inside the polygon of the loop's nodes (even-odd).
bool insideCell(const OdGePoint2d& p, const wrLoop& cell) {
  bool in = false;
  const stNodeArray& n = cell.nodes;
  for (OdUInt32 i = 0, j = n.length() - 1; i < n.length(); j = i++) {
    const OdGePoint2d& a = n[i]->uv;
    const OdGePoint2d& b = n[j]->uv;
    // Sides that do not cross the height of p drop out first, level ones among them, so the
    // divisor is never zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

// The cell with its holes cut into triangles appended to the list; each side's graph edge, made
// when missing, records the triangles on its sides.
void triangulateCell(const wrLoop& cell, const std::vector<const wrLoop*>& holes,
                     OdArray<wrLoop>& triangles, wrEdgePool& edgePool) {
  OdUInt32 n = cell.nodes.length();
  if (n < 3)
    return;
  for (const wrLoop* hole : holes)
    n += hole->nodes.length();
  // points and nodes grow in step, so a point index of the tessellator also names the graph node.
  OdGePoint2dArray points(n, -100);
  stNodeArray nodes(n, -100);
  const auto add = [&](const wrLoop& loop, OdGeTess2::Contour* contour) {
    for (stNode* node : loop.nodes) {
      contour->addVertex(OdInt32(points.length()));
      points.append(node->uv);
      nodes.append(node);
    }
  };
  const OdUInt32 firstNew = triangles.length();
  const OdGeTol& tol = OdGeContext::tol;
  const auto keep = [&](OdUInt32 h, OdUInt32 a, OdUInt32 b) {
    if (!wrTriangleIsProper(points[h], points[a], points[b], tol))
      return;
    wrLoop triangle;
    triangle.nodes = stNodeArray(3, -100);
    triangle.nodes.append(nodes[h]);
    triangle.nodes.append(nodes[a]);
    triangle.nodes.append(nodes[b]);
    triangles.append(triangle);
  };
  if (n == 3) {
    for (stNode* node : cell.nodes) {
      points.append(node->uv);
      nodes.append(node);
    }
    keep(0, 1, 2);
  } else {
    OdGeTess2::OptimizedHolder holder(3 * n, 2 * n);
    // The point array grows while contours are added: they are given its final buffer after.
    std::vector<OdGeTess2::Contour*> contours;
    OdGeTess2::Contour* first = OdGeTess2::newContour(nullptr, true, &holder);
    add(cell, first);
    contours.push_back(first);
    OdGeTess2::Contour* last = first;
    for (const wrLoop* hole : holes) {
      OdGeTess2::Contour* contour = OdGeTess2::newContour(nullptr, true, &holder);
      add(*hole, contour);
      last->next = contour;
      last = contour;
      contours.push_back(contour);
    }
    for (OdGeTess2::Contour* contour : contours)
      contour->points = points.asArrayPtr();
    for (OdGeTess2::Contour* piece = first->tessellate(0, -1.0); piece; piece = piece->next) {
      const OdGeTess2::Vertex* head = piece->head;
      if (!head)
        continue;
      // Fans each piece from its head: corners 0, 1, 2, 3 give 0-1-2 and 0-2-3.
      for (const OdGeTess2::Vertex* v = head->next; v != head && v->next != head; v = v->next)
        keep(OdUInt32(head->pointIndex), OdUInt32(v->pointIndex), OdUInt32(v->next->pointIndex));
    }
  }
  edgePool.reserveChunk(3 * (triangles.length() - firstNew));
  for (OdUInt32 t = firstNew; t < triangles.length(); ++t) {
    const stNodeArray& corners = triangles[t].nodes;
    for (OdUInt32 i = 0; i < 3; ++i) {
      stNode* a = corners[i == 0 ? 2 : i - 1];
      stNode* b = corners[i];
      stEdge* side = a->findEdgeTo(b);
      if (!side) {
        side = edgePool.take(a, b, stEdge::kUnclassified);
        // A new diagonal lies inside the cell; both its sides count as walked, so walkCell does
        // not start a cell there.
        side->setTraversed(a, b, true);
        side->setTraversed(b, a, true);
      }
      // t is a position in the whole list, so removing or reordering triangles later breaks these
      // records.
      side->addFace(OdInt32(t));
    }
  }
}

} // namespace

void collectCells(const wrNodeMatrix& matrix, const wrFaceLoops& loops, wrTriangleList& triangles,
                  wrEdgePool& edgePool) {
  OdArray<wrLoop> cells(0, -100);
  for (const stNodeArray& row : matrix) {
    for (stNode* n : row) {
      if (n && !n->dead)
        walkCell(n, cells);
    }
  }
  // A face no grid line crosses has no grid nodes; its cells are found from the loops alone.
  for (const wrLoop& loop : loops.loops) {
    for (stNode* n : loop.nodes)
      walkCell(n, cells);
  }
  // Walks keep the face on their left: a cell that turns clockwise is the outside of a loop no
  // grid line reaches (a hole inside one cell). It becomes a hole of the smallest cell around it.
  std::vector<double> areas(cells.length());
  // Cells with fewer than three nodes get area 0, so they are neither holes nor hold any.
  for (OdUInt32 c = 0; c < cells.length(); ++c)
    areas[c] = cells[c].nodes.length() < 3 ? 0.0 : wrLoopDoubleArea(cells[c]);
  // These pointers into `cells` hold because the array no longer grows.
  std::vector<std::vector<const wrLoop*>> holes(cells.length());
  std::vector<bool> isHole(cells.length(), false);
  for (OdUInt32 h = 0; h < cells.length(); ++h) {
    if (!(areas[h] < 0.0))
      continue;
    const OdGePoint2d probe = cells[h].nodes[0]->uv;
    OdInt32 around = -1;
    for (OdUInt32 c = 0; c < cells.length(); ++c) {
      // Of the cells larger than the hole that contain its first node the smallest wins: a hole of
      // -2 inside cells of 50 and 10 goes to the 10.
      if (areas[c] > -areas[h] && (around < 0 || areas[c] < areas[OdUInt32(around)]) &&
          insideCell(probe, cells[c]))
        around = OdInt32(c);
    }
    if (around >= 0) {
      holes[OdUInt32(around)].push_back(&cells[h]);
      isHole[h] = true;
    }
  }
  for (OdUInt32 c = 0; c < cells.length(); ++c) {
    if (isHole[c])
      continue;
    // A cell its holes fill but for a sliver (a grid line a hair beside a hole) gives nothing.
    double left = areas[c];
    // Hole areas are negative: a cell of 4 with a hole of -3.9999999 leaves 1e-7, below 4e-6, and
    // is skipped.
    for (const wrLoop* hole : holes[c])
      left += wrLoopDoubleArea(*hole);
    if (!holes[c].empty() && left <= 1e-6 * areas[c])
      continue;
    triangulateCell(cells[c], holes[c], triangles, edgePool);
  }
}

void wrLoop::triangulate(OdArray<wrLoop>& triangles, wrEdgePool& edgePool) const {
  triangulateCell(*this, {}, triangles, edgePool);
}

// Strokes

void wrOrderStrokes(OdGeLineSeg2dArray& strokes, OdGeHatchStrokePairArray& pairs, int k) {
  const OdUInt32 n = strokes.length();
  std::vector<OdUInt32> order(n);
  std::iota(order.begin(), order.end(), 0u);
  const int o = 1 - k;
  const auto coord = [](const OdGePoint2d& p, int c) { return c == 0 ? p.x : p.y; };
  // The lower (left) end: the start unless the end lies strictly lower.
  const auto low = [&](const OdGeLineSeg2d& s) {
    const double a = coord(s.startPoint(), o);
    const double b = coord(s.endPoint(), o);
    return b > a ? a : b;
  };
  // Not a strict weak order (ties within 1e-10): stable_sort only.
  std::stable_sort(order.begin(), order.end(), [&](OdUInt32 i, OdUInt32 j) {
    const double xi = coord(strokes[i].startPoint(), k);
    const double xj = coord(strokes[j].startPoint(), k);
    if (xj - xi > kSame)
      return true;
    if (std::fabs(xi - xj) <= kSame)
      return low(strokes[i]) < low(strokes[j]);
    return false;
  });
  OdGeLineSeg2dArray sorted(n, -100);
  OdGeHatchStrokePairArray sortedPairs(n, -100);
  const OdGeTol repeat(1e-6, 1e-6);
  // Pairs are filtered along with the strokes only when they match one to one; otherwise they stay
  // as given.
  const bool withPairs = pairs.length() == n;
  for (const OdUInt32 i : order) {
    const OdGeLineSeg2d& s = strokes[i];
    if (!(std::fabs(s.length()) > 1e-6))
      continue;
    if (!sorted.isEmpty() && sorted.last().isEqualTo(s, repeat))
      continue;
    sorted.append(s);
    if (withPairs)
      sortedPairs.append(pairs[i]);
  }
  strokes = sorted;
  if (withPairs)
    pairs = sortedPairs;
}

// Emits one segment per node, the last one closing onto entry 0, so a segment index can serve
// boundaryEdgeAt as a node index; this holds while no loop has just one node. In a loop that ends
// with its first node the closing segment has no length, but it keeps the count in step.
void wrLoopSegments(const wrFaceLoops& loops, OdGeLineSeg2dArray& segments,
                    OdGeIntArray& segmentLoops, OdGeIntArray& loopFlags) {
  OdUInt32 count = 0;
  for (const wrLoop& loop : loops.loops)
    if (loop.nodes.length() >= 2)
      count += loop.nodes.length();
  segments = OdGeLineSeg2dArray(count, -100);
  segmentLoops = OdGeIntArray(count, -100);
  loopFlags = OdGeIntArray(loops.loops.length(), -100);
  for (OdUInt32 l = 0; l < loops.loops.length(); ++l) {
    const stNodeArray& nodes = loops.loops[l].nodes;
    loopFlags.append(1);
    const OdUInt32 n = nodes.length();
    if (n < 2)
      continue;
    for (OdUInt32 i = 0; i < n; ++i) {
      segments.append(OdGeLineSeg2d(nodes[i]->uv, nodes[i + 1 < n ? i + 1 : 0]->uv));
      segmentLoops.append(OdInt32(l));
    }
  }
}

// Each direction is generated, ordered, turned into rows and matched with its pairs, in that
// sequence: addStrokes groups only neighbouring strokes, and collect reads the pairs in the sorted
// order. The rows must come in empty, since collect counts pairs from the first row.
void wrSurface::gridStrokes(wrFaceLoops& loops, wrStrokeRows& uRows, wrStrokeRows& vRows,
                            wrStrokeEnds& ends) {
  OdGeLineSeg2dArray segments;
  OdGeIntArray segmentLoops;
  OdGeIntArray loopFlags;
  wrLoopSegments(loops, segments, segmentLoops, loopFlags);
  wrParamGrid grid;
  const wrExtents2d& e = loops.extents();
  if (gridFromSteps(nullptr, grid, nullptr)) {
    const wrParamExtents box{e.minU, e.minV, e.maxU, e.maxV};
    gridFromSteps(&box, grid, nullptr);
  }
  const OdGeTol tol(1e-10, 1e-10);
  const auto lines = [&](int k) {
    const double step = k == 0 ? grid.uStep : grid.vStep;
    const double width = k == 0 ? e.maxU - e.minU : e.maxV - e.minV;
    return step > kSame && std::isfinite(step) ? std::fabs(width / step) : 0.0;
  };
  checkCellCount(lines(0), lines(1));
  for (int k = 0; k < 2; ++k) {
    const double step = k == 0 ? grid.uStep : grid.vStep;
    // No lines for a step of 0; nor for one that is negative or not finite (no valid grid).
    if (!(std::fabs(step) > kSame) || !(step > 0.0) || !std::isfinite(step))
      continue;
    checkLineCount(k == 0 ? e.maxU - e.minU : e.maxV - e.minV, step);
    OdGeEqualStepHatchStrokes generator(k == 0 ? grid.uOrigin : grid.vOrigin, step);
    OdGeLineSeg2dArray strokes;
    OdGeHatchStrokePairArray pairs;
    odgeComputeHatchStrokes(segments, segmentLoops, loopFlags, generator, 0, false, strokes, tol,
                            &pairs, nullptr, k);
    wrOrderStrokes(strokes, pairs, k);
    wrStrokeRows& rows = k == 0 ? uRows : vRows;
    rows.addStrokes(strokes, k);
    ends.collect(loops, rows, pairs);
  }
}

// Triangle classes

double wrTriangleArea(const wrLoop& triangle) {
  if (triangle.nodes.length() == 3)
    return cross(triangle.nodes[0]->uv, triangle.nodes[1]->uv, triangle.nodes[2]->uv) / 2.0;
  return wrLoopDoubleArea(triangle);
}

// Gives 1 for counter-clockwise, 2 for clockwise or exactly zero, plus 4 when the area is within
// tolerance. Area 0.5 gives 1 with tolerance 0.1 and 5 with tolerance 0.5.
OdInt32 wrTriangleClass(const wrLoop& triangle, double tolerance) {
  const double s = wrTriangleArea(triangle);
  return (s > 0.0 ? 1 : 2) | (std::fabs(s) <= tolerance ? 4 : 0);
}
