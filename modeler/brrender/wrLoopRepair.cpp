/*
 * Repairs one boundary loop in the (u, v) plane of its surface and measures its orientation and
 * extents. The passes write new coordinates straight into the shared nodes, so a node standing in
 * several entries or loops moves in all of them. They take new nodes only from the pool, and a
 * merged node is detached and marked dead instead of being freed. Bounds, periods and jump widths
 * come from the seam record; snapSeams also reads the orientation and degenerate bits, so these
 * must be set before it runs.
 */
#include "modeler/brrender/wrLoop.h"

#include "modeler/brrender/wrSurface.h"

#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double& coord(stNode* n, int c) {
  return c == 0 ? n->uv.x : n->uv.y;
}

// Moving by whole periods only for a finite value and a finite positive period.
bool canStep(double value, double period) {
  // With an infinite value or a zero period the stepping loops in normalise would never end.
  return std::isfinite(value) && std::isfinite(period) && period > 0.0;
}

// In a closed direction, x steps by whole periods until it lies in the range, then snaps to a
// bound within tol. For 0 to 360 with period 360, 370 becomes 10, while 360 stays, because only
// values strictly beyond a bound are stepped. A value a hair below 0 steps to just under 360 and
// snaps to 360.
void normalise(double& x, bool closed, double low, double high, double period, double tol) {
  if (closed) {
    if (canStep(x, period)) {
      while (x < low)
        x += period;
      while (x > high)
        x -= period;
    }
    if (std::fabs(x - low) <= tol)
      x = low;
    if (std::fabs(x - high) <= tol)
      x = high;
  } else if (x < low + tol / 2.0) {
    // An open direction has no period to step by, so a value outside is clamped; one inside within
    // half of tol is pulled onto the bound too.
    x = low;
  } else if (x > high - tol / 2.0) {
    x = high;
  }
}

// `from` merges into `into`: seam links move over, graph edges go, `from` is dead.
void mergeNode(stNode* into, stNode* from) {
  // A closed loop can hold one node first and last; merging it into itself would kill a node still
  // in use.
  if (into == from)
    return;
  into->takeSeamLinks(from);
  wrNodeDetach(from);
}

stNode* copyNode(wrNodePool& pool, const stNode* n) {
  return pool.take(n->uv, n->vertexIndex);
}

// Whether the surface normal at the middle of the envelope runs with u × v; false when it
// cannot be told there.
bool normalRunsWithParams(const OdGeSurface& surface, bool& withParams) {
  OdGeInterval u(1e-12);
  OdGeInterval v(1e-12);
  surface.getEnvelope(u, v);
  if (!u.isBounded() || !v.isBounded())
    return false;
  const OdGePoint2d mid((u.lowerBound() + u.upperBound()) / 2.0,
                        (v.lowerBound() + v.upperBound()) / 2.0);
  // The step grows with the envelope but is at least 1e-6: a length of 1000 gives 1e-3.
  const double hu = 1e-6 * std::max(1.0, u.length());
  const double hv = 1e-6 * std::max(1.0, v.length());
  OdGeVector3d normal;
  OdGeVector3d cross;
  try {
    OdGeVector3dArray derivatives;
    const OdGePoint3d p = surface.evalPoint(mid, 0, derivatives, normal);
    const OdGeVector3d du = surface.evalPoint(OdGePoint2d(mid.x + hu, mid.y)) - p;
    const OdGeVector3d dv = surface.evalPoint(OdGePoint2d(mid.x, mid.y + hv)) - p;
    cross = du.crossProduct(dv);
  } catch (const OdError&) {
    return false;
  }
  const double dot = normal.dotProduct(cross);
  // The differences are tiny: their cross product is judged against its own length only.
  if (!std::isfinite(dot) || !(cross.length() > 0.0) || std::fabs(dot) <= 1e-12 * cross.length())
    return false;
  withParams = dot > 0.0;
  return true;
}

} // namespace

void toggleLoopMarks(wrLoop* first, wrLoop* last) {
  for (wrLoop* loop = first; loop != last; ++loop) {
    // Only the two orientation bits change: flags 5 become 6, flags 6 become 5, and a loop with
    // neither mark gets 1.
    const OdInt32 mark = (loop->flags & wrLoop::kPositive) ? wrLoop::kNegative : wrLoop::kPositive;
    loop->flags = (loop->flags & ~3) | mark;
  }
}

// Shoelace sum. The unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, and the
// reverse order gives -2.
double wrLoopDoubleArea(const wrLoop& loop) {
  const OdUInt32 n = loop.nodes.length();
  if (n == 0)
    throw OdError_InvalidIndex();
  double sum = 0.0;
  for (OdUInt32 i = 0; i + 1 < n; ++i) {
    const OdGePoint2d& a = loop.nodes[i]->uv;
    const OdGePoint2d& b = loop.nodes[i + 1]->uv;
    sum += a.x * b.y - b.x * a.y;
  }
  const OdGePoint2d& last = loop.nodes[n - 1]->uv;
  const OdGePoint2d& first = loop.nodes[0]->uv;
  if (!last.isEqualTo(first))
    sum += last.x * first.y - first.x * last.y;
  return sum;
}

wrExtents2d wrExtents2d::fromNodes(const stNodeArray& nodes) {
  wrExtents2d e;
  for (OdUInt32 i = 0; i < nodes.length(); ++i)
    e.add(nodes[i]->uv, i == 0);
  return e;
}

wrExtents2d wrExtents2d::fromLoops(const OdArray<wrLoop>& loops) {
  wrExtents2d e;
  bool first = true;
  for (const wrLoop& loop : loops) {
    for (const stNode* n : loop.nodes) {
      e.add(n->uv, first);
      first = false;
    }
  }
  return e;
}

void wrExtents2d::add(const OdGePoint2d& p, bool first) {
  if (first) {
    minU = maxU = p.x;
    minV = maxV = p.y;
    return;
  }
  if (p.x > maxU)
    maxU = p.x;
  else if (p.x < minU)
    minU = p.x;
  if (p.y > maxV)
    maxV = p.y;
  else if (p.y < minV)
    minV = p.y;
}

void wrLoop::addNodes(const OdGePoint2d* first, const OdGePoint2d* last, wrNodePool& pool,
                      const OdInt32* vertexIndices) {
  pool.reserveChunk(OdUInt32(last - first));
  for (const OdGePoint2d* p = first; p != last; ++p)
    nodes.append(pool.take(*p, vertexIndices ? vertexIndices[p - first] : -1));
}

bool wrSurfaceNeedsReversal(const wrSurface& surface) {
  const bool r = surface.m_reversed;
  const OdGeSurface& geSurface = surface.surface();
  // Whether the face normal runs against the surface's u × v direction, by kind.
  bool against = false;
  switch (geSurface.type()) {
  case kPlane:
    return false; // the outer-loop check decides for planes
  case kSphere:
    // With an unreversed face and an outer normal, `against` is true and the loops stay as they
    // are; turning either flag flips the answer.
    against = r != static_cast<const OdGeSphere&>(geSurface).isOuterNormal();
    break;
  case kCylinder:
    against = r != static_cast<const OdGeCylinder&>(geSurface).isOuterNormal();
    break;
  case kTorus:
    against = r != static_cast<const OdGeTorus&>(geSurface).isOuterNormal();
    break;
  case kEllipCone:
    against = r != static_cast<const OdGeEllipCone&>(geSurface).isOuterNormal();
    break;
  case kEllipCylinder:
    against = r != static_cast<const OdGeEllipCylinder&>(geSurface).isOuterNormal();
    break;
  case kExternalSurface:
  case kNurbSurface:
  case kExternalBoundedSurface: {
    // These carry their own normal, which may run against u × v.
    bool withParams = true;
    // Without a usable normal the reversed flag alone decides.
    if (!normalRunsWithParams(geSurface, withParams))
      return r;
    against = withParams == r;
    break;
  }
  default: // the circular cone among them
    against = !r;
    break;
  }
  // Outer loops of the brep run counter-clockwise about the face normal; the mesher and the seam
  // splitter take them clockwise in (u, v). They must be reversed when the normal runs with u × v.
  return !against;
}

stNode* wrLoop::nodeAt(OdUInt32 i) const {
  if (i >= nodes.length())
    throw OdError_InvalidIndex();
  return nodes[i];
}

void wrLoop::normaliseRange(const wrSeamInfo& seam, double tol) {
  for (stNode* n : nodes) {
    normalise(n->uv.x, seam.closedU, seam.uLow, seam.uHigh, seam.periodU, tol);
    normalise(n->uv.y, seam.closedV, seam.vLow, seam.vHigh, seam.periodV, tol);
    // In an open direction normalise pulls in only half of tol; a collapsed side catches points
    // over the whole of tol. collapseSide accepts only points within 1e-10 of the side.
    if (seam.collapsedULow && std::fabs(n->uv.x - seam.uLow) <= tol)
      n->uv.x = seam.uLow;
    if (seam.collapsedUHigh && std::fabs(n->uv.x - seam.uHigh) <= tol)
      n->uv.x = seam.uHigh;
    if (seam.collapsedVLow && std::fabs(n->uv.y - seam.vLow) <= tol)
      n->uv.y = seam.vLow;
    if (seam.collapsedVHigh && std::fabs(n->uv.y - seam.vHigh) <= tol)
      n->uv.y = seam.vHigh;
  }
}

// Walks the loop cyclically and replaces each run on the side by its first and last node, dropping
// those between. With w = 1 on v, the run (0.4,1), (0.5,1), (0.6,1) between points at u = 0.3 and
// u = 0.7 becomes (0.3,1), (0.7,1). Loops with fewer than three entries, or lying wholly on the
// side, stay unchanged.
void wrLoop::collapseSide(double w, int k, int o, wrNodePool& pool) {
  const OdUInt32 n = nodes.length();
  if (n < 3)
    return;
  const auto onSide = [&](stNode* node) { return std::fabs(coord(node, k) - w) <= 1e-10; };
  // Starting at the first entry off the side keeps a run that passes the array's end in one piece.
  OdUInt32 b = 0;
  while (b < n && onSide(nodes[b]))
    ++b;
  if (b == n)
    return;
  // Walked from b; each kept entry remembers whether it stands at the front of the array.
  struct Kept {
    stNode* node;
    bool front;
  };
  std::vector<Kept> kept;
  kept.reserve(n + 1);
  OdUInt32 s = 0;
  while (s < n) {
    const OdUInt32 index = (b + s) % n;
    if (!onSide(nodes[index])) {
      kept.push_back({nodes[index], index < b});
      ++s;
      continue;
    }
    OdUInt32 end = s;
    while (end < n && onSide(nodes[(b + end) % n]))
      ++end;
    const OdUInt32 firstIndex = index;
    const OdUInt32 lastIndex = (b + end - 1) % n;
    stNode* first = nodes[firstIndex];
    stNode* last = nodes[lastIndex];
    // Both ends get their own o coordinate, so a run of one entry, or one that starts and ends
    // with the same node, needs a second node.
    if (end - s == 1 || last == first)
      last = copyNode(pool, first);
    const stNode* before = kept.back().node; // entry b is never on the side
    const stNode* after = nodes[(b + end) % n];
    coord(first, o) = o == 0 ? before->uv.x : before->uv.y;
    coord(last, o) = o == 0 ? after->uv.x : after->uv.y;
    coord(first, k) = w;
    coord(last, k) = w;
    kept.push_back({first, firstIndex < b});
    kept.push_back({last, lastIndex < b});
    s = end;
  }
  // Entries that stood before b keep their place at the front.
  stNodeArray result(OdUInt32(kept.size()), -100);
  for (const Kept& entry : kept) {
    if (entry.front)
      result.append(entry.node);
  }
  for (const Kept& entry : kept) {
    if (!entry.front)
      result.append(entry.node);
  }
  nodes = result;
}

// On a collapsed side both ends of the closed direction are the same point in space, so a corner
// may move to the other end; neighbours and direction decide. On a rectangle closed both ways, a
// corner takes the whole-period position nearest a reference entry.
void wrLoop::resolvePeriodicCorners(const wrSeamInfo& seam, bool f, double tol) {
  const OdUInt32 n = nodes.length();
  if (n == 0)
    return;
  struct Row {
    bool condition;
    double cu, cv;
    int line; // the coordinate the corner's line fixes
    double target;
    bool qRule, pRule;
  };
  // Each row names a corner, the coordinate its side fixes, and the end the corner may move to.
  // qRule and pRule are the values f must have when the next or the previous neighbour decides.
  const Row rows[] = {
      {seam.collapsedVHigh && seam.closedU, seam.uLow, seam.vHigh, 1, seam.uHigh, true, false},
      {seam.collapsedVHigh && seam.closedU, seam.uHigh, seam.vHigh, 1, seam.uLow, false, true},
      {seam.collapsedVLow && seam.closedU, seam.uLow, seam.vLow, 1, seam.uHigh, false, true},
      {seam.collapsedVLow && seam.closedU, seam.uHigh, seam.vLow, 1, seam.uLow, true, false},
      {seam.collapsedULow && seam.closedV, seam.uLow, seam.vHigh, 0, seam.vLow, false, true},
      {seam.collapsedULow && seam.closedV, seam.uLow, seam.vLow, 0, seam.vHigh, true, false},
      {seam.collapsedUHigh && seam.closedV, seam.uHigh, seam.vHigh, 0, seam.vLow, false, true},
      {seam.collapsedUHigh && seam.closedV, seam.uHigh, seam.vLow, 0, seam.vHigh, false, true},
  };
  const OdGeTol cornerTol(tol);
  for (const Row& row : rows) {
    if (!row.condition)
      continue;
    const OdGePoint2d corner(row.cu, row.cv);
    const int m = 1 - row.line;
    const double lineValue = row.line == 0 ? row.cu : row.cv;
    for (OdUInt32 j = 0; j < n; ++j) {
      stNode* node = nodes[j];
      if (!node->uv.isEqualTo(corner, cornerTol))
        continue;
      stNode* p = nodes[j == 0 ? n - 1 : j - 1];
      stNode* q = nodes[j + 1 == n ? 0 : j + 1];
      const bool pOn = std::fabs(coord(p, row.line) - lineValue) <= tol;
      const bool pAtO = std::fabs(coord(p, m) - row.target) <= tol;
      const bool qOn = std::fabs(coord(q, row.line) - lineValue) <= tol;
      const bool qAtO = std::fabs(coord(q, m) - row.target) <= tol;
      bool move = false;
      // The next entry decides when the previous one is off the side or already at the target.
      // First row with u from 0 to 360: corner (0, vHigh), previous entry below the side, next at
      // (180, vHigh), f true: the corner moves to u = 360.
      if (!pOn || pAtO)
        move = qOn && !qAtO && f == row.qRule;
      else
        move = f == row.pRule;
      if (move)
        coord(node, m) = row.target;
    }
  }
  if (!(seam.closedU && seam.closedV))
    return;
  if (!canStep(0.0, seam.periodU) || !canStep(0.0, seam.periodV))
    return;
  const OdGePoint2d corners[] = {{seam.uLow, seam.vLow},
                                 {seam.uLow, seam.vHigh},
                                 {seam.uHigh, seam.vHigh},
                                 {seam.uHigh, seam.vLow}};
  const auto atCorner = [&](const stNode* node) {
    for (const OdGePoint2d& c : corners) {
      if (node->uv.isEqualTo(c, cornerTol))
        return true;
    }
    return false;
  };
  for (OdUInt32 j = 0; j < n; ++j) {
    stNode* node = nodes[j];
    if (!atCorner(node))
      continue;
    const stNode* r = nullptr;
    if (j > 0) {
      r = nodes[j - 1];
    } else {
      // Entry 0 has no settled predecessor, so the search runs back from the end to the last entry
      // that is no corner. Later entries use the one just before, already settled, so a run of
      // corners follows its start.
      for (OdUInt32 back = n - 1; back > 0 && !r; --back) {
        if (!atCorner(nodes[back]))
          r = nodes[back];
      }
      if (!r)
        throw OdError_InvalidIndex(); // every entry at a corner: no reference
    }
    const double ru = r->uv.x;
    const double rv = r->uv.y;
    // Rounds to the nearest whole period: with uLow 0 and period 360, a reference at 350 gives
    // floor(0.97 + 0.5) = 1 and so 360, one at 10 gives 0.
    node->uv.x = seam.uLow + std::floor((ru - seam.uLow) / seam.periodU + 0.5) * seam.periodU;
    node->uv.y = seam.vLow + std::floor((rv - seam.vLow) / seam.periodV + 0.5) * seam.periodV;
  }
}

void wrLoop::snapSeams(const wrSeamInfo& seam, double tol) {
  const OdUInt32 n = nodes.length();
  if (n == 0)
    return;
  // An entry off the seams has no second position to choose from, which makes it a firm start for
  // settling the others in turn. Entry 0 serves when all lie on seams.
  OdUInt32 start = 0;
  while (start < n && seam.onSeam(nodes[start]->uv, tol))
    ++start;
  if (start == n)
    start = 0;

  if (flags & kDegenerate) {
    const double tu = seam.closedU ? std::min(tol, seam.jumpU / 50.0) : 0.0;
    const double tv = seam.closedV ? std::min(tol, seam.jumpV / 50.0) : 0.0;
    // b moves before a, since a was settled by the pair before. With bounds 0 and 360, a at 350
    // and b at 0, a gap of 350 that reaches the jump sends b to 360 and leaves a gap of 10.
    const auto fix = [](stNode* a, stNode* b, int c, double low, double high, double jump,
                        double t) {
      double& av = coord(a, c);
      double& bv = coord(b, c);
      while (std::fabs(av - bv) >= jump) {
        if (std::fabs(bv - high) <= t)
          bv = low;
        else if (std::fabs(bv - low) <= t)
          bv = high;
        else if (std::fabs(av - high) <= t)
          av = low;
        else if (std::fabs(av - low) <= t)
          av = high;
        else
          break;
      }
    };
    for (OdUInt32 step = 0; step < n; ++step) {
      stNode* a = nodes[(start + step) % n];
      stNode* b = nodes[(start + step + 1) % n];
      if (seam.closedU)
        fix(a, b, 0, seam.uLow, seam.uHigh, seam.jumpU, tu);
      if (seam.closedV)
        fix(a, b, 1, seam.vLow, seam.vHigh, seam.jumpV, tv);
    }
    return;
  }

  OdUInt32 ia = start;
  for (OdUInt32 step = 1; step <= n; ++step) {
    stNode* a = nodes[ia];
    const OdUInt32 ib = (start + step) % n;
    stNode* b = nodes[ib];
    // A pair this close has no direction to judge by; a waits for the next entry that is apart
    // from it.
    if (std::fabs(a->uv.x - b->uv.x) <= tol && std::fabs(a->uv.y - b->uv.y) <= tol)
      continue; // b advances, a stays
    const bool aU = seam.onUSeam(a->uv, tol);
    const bool bU = seam.onUSeam(b->uv, tol);
    const bool aV = seam.onVSeam(a->uv, tol);
    const bool bV = seam.onVSeam(b->uv, tol);
    // Only b lies on the seam and is far from a, so it belongs on the opposite bound, the same
    // line in space.
    if (!aU && bU && std::fabs(a->uv.x - b->uv.x) >= seam.jumpU)
      b->uv.x = std::fabs(b->uv.x - seam.uLow) <= tol ? seam.uHigh : seam.uLow;
    if (!aV && bV && std::fabs(a->uv.y - b->uv.y) >= seam.jumpV)
      b->uv.y = std::fabs(b->uv.y - seam.vLow) <= tol ? seam.vHigh : seam.vLow;
    // Both on a seam of one direction: onto the seam line the orientation and direction pick.
    const auto alongSeam = [&](int c, double jump, double whenBit, double otherwise) {
      const int o = 1 - c;
      const double d = std::fabs(coord(a, o) - coord(b, o));
      if (d < jump && d > tol) {
        // A clockwise loop runs up the low-u side and to the right along the high-v side; a
        // counter-clockwise loop does the reverse. So a negative loop with v rising between a and
        // b goes onto uLow.
        const bool bit = ((flags & kNegative) && coord(b, o) > coord(a, o)) ||
                         ((flags & kPositive) && coord(b, o) < coord(a, o));
        coord(a, c) = coord(b, c) = bit ? whenBit : otherwise;
      } else {
        coord(b, c) = coord(a, c);
      }
    };
    if (aV && bV && !aU && !bU)
      alongSeam(1, seam.jumpU, seam.vHigh, seam.vLow);
    if (aU && bU && !aV && !bV)
      alongSeam(0, seam.jumpV, seam.uLow, seam.uHigh);
    ia = ib;
  }

  if (!(seam.closedU && seam.closedV))
    return;
  for (OdUInt32 j = 0; j < n; ++j) {
    stNode* node = nodes[j];
    const auto isCorner = [&](const stNode* x) {
      return seam.onUSeam(x->uv, tol) && seam.onVSeam(x->uv, tol);
    };
    if (!isCorner(node))
      continue;
    // The nearest neighbour in one direction that is no corner itself.
    const bool forward = j + 1 < n;
    // The last entry looks backwards, the others forwards past further corners; the guard ends the
    // search when every entry is a corner.
    OdUInt32 at = forward ? j + 1 : j - (j > 0 ? 1 : 0);
    for (OdUInt32 guard = 0; guard < n && isCorner(nodes[at]); ++guard)
      at = forward ? (at + 1) % n : (at + n - 1) % n;
    const stNode* near = nodes[at];
    if (near == node)
      continue;
    if (std::fabs(node->uv.x - near->uv.x) > seam.jumpU && canStep(node->uv.x, seam.periodU))
      node->uv.x += near->uv.x < node->uv.x ? -seam.periodU : seam.periodU;
    if (std::fabs(node->uv.y - near->uv.y) > seam.jumpV && canStep(node->uv.y, seam.periodV))
      node->uv.y += near->uv.y < node->uv.y ? -seam.periodV : seam.periodV;
  }
}

void wrLoop::removeShortSegments(double s, wrNodePool& pool) {
  (void)pool; // nodes are never handed back singly; a dropped node is marked dead
  const OdGeTol tol(s, s);
  const auto same = [&](const stNode* a, const stNode* b) {
    return a->uv.isEqualTo(b->uv, tol) || !stNode::isDistinct(*a, *b);
  };
  while (!nodes.isEmpty() && same(nodes.last(), nodes[0])) {
    mergeNode(nodes[0], nodes.last());
    nodes.removeAt(nodes.length() - 1);
  }
  for (OdUInt32 i = 1; i < nodes.length();) {
    // After a removal i stays, so the next point is measured against the surviving one: with s =
    // 0.5 and points at 0, 0.4 and 0.8, only 0.4 goes.
    if (same(nodes[i], nodes[i - 1])) {
      mergeNode(nodes[i - 1], nodes[i]);
      nodes.removeAt(i);
    } else {
      ++i;
    }
  }
  if (nodes.length() == 1) {
    nodes[0]->setDead();
    nodes.clear();
  }
}

// Replaces a jump wide in both directions by a path along the rectangle's sides. With both ranges
// 0 to 360, (0,0) to (360,360) gets two nodes at m = (360,0) between them. If only one end stands
// at a corner, the other end's nearest corner is inserted as well; if neither does, the jump
// stays.
void wrLoop::addDomainCorners(const wrSeamInfo& seam, wrNodePool& pool, const OdGeTol&) {
  if (!(seam.closedU && seam.closedV))
    return;
  const auto nearest = [&](const OdGePoint2d& p) {
    return OdGePoint2d(
        std::fabs(p.x - seam.uLow) < std::fabs(p.x - seam.uHigh) ? seam.uLow : seam.uHigh,
        std::fabs(p.y - seam.vLow) < std::fabs(p.y - seam.vHigh) ? seam.vLow : seam.vHigh);
  };
  for (OdUInt32 i = 0; i < nodes.length(); ++i) {
    const stNode* p = nodes[i == 0 ? nodes.length() - 1 : i - 1];
    const stNode* at = nodes[i];
    if (!(std::fabs(p->uv.x - at->uv.x) > seam.jumpU && std::fabs(p->uv.y - at->uv.y) > seam.jumpV))
      continue;
    const OdGePoint2d cp = nearest(p->uv);
    const OdGePoint2d ci = nearest(at->uv);
    const OdGePoint2d m(ci.x, cp.y);
    const bool pAt = p->uv.isEqualTo(cp);
    const bool iAt = at->uv.isEqualTo(ci);
    std::vector<OdGePoint2d> inserted;
    OdInt32 index = p->vertexIndex;
    if (pAt && iAt) {
      inserted = {m, m};
    } else if (pAt) {
      inserted = {m, m, ci};
    } else if (iAt) {
      inserted = {cp, m, m};
      index = at->vertexIndex;
    } else {
      continue;
    }
    for (OdUInt32 k = 0; k < inserted.size(); ++k)
      nodes.insertAt(i + k, pool.take(inserted[k], index));
    // Position i now holds the first inserted node; its pair with p is no longer diagonal.
  }
}
