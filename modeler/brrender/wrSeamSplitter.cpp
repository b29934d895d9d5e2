/*
 * Cuts face loops in the parameter plane along the seams of a closed surface and joins the pieces
 * into loops within its envelope. unwrapPeriodic first makes a single loop continuous by whole
 * periods. findCrossings then puts a pair of nodes on opposite sides at a jump and records both in
 * the side lists and in m_markers, addCorners completes sides the face covers to their ends, and
 * assembleLoops goes alternately along loop pieces and sides until it is back at its start.
 * Crossings name loops by index and m_markers runs parallel to the loop list, so its order must
 * hold from findCrossings to assembleLoops.
 */
#include "modeler/brrender/wrSeamSplitter.h"

#include "modeler/brrender/stGraph.h"
#include "modeler/brrender/wrFaceLoops.h"

#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kKeyTol = 1e-10;
// Bounds the walk in unwrapPeriodic, where one step can be examined many times before the walk
// moves on.
constexpr OdUInt32 kUnwrapLimit = 65000;

// Zero is refused as well: a shift by it would leave the step as it was and the walk on the spot.
bool periodUsable(double period) {
  return std::isfinite(period) && period > 0.0;
}

struct wrJump {
  bool u = false;
  bool v = false;
  bool any() const { return u || v; }
};

// A step longer than the jump limit in a closed direction is read as passing over the seam, not as
// a long edge. With a limit of 3, u from 6.2 to 0.1 is a jump and from 6.2 to 5.9 is not.
wrJump jumpOf(const wrSeamInfo& seam, const OdGePoint2d& p, const OdGePoint2d& q) {
  wrJump j;
  j.u = seam.closedU && std::fabs(p.x - q.x) > seam.jumpU;
  j.v = seam.closedV && std::fabs(p.y - q.y) > seam.jumpV;
  return j;
}

bool hasCollapsedU(const wrSeamInfo& seam) {
  return seam.collapsedULow || seam.collapsedUHigh;
}
bool hasCollapsedV(const wrSeamInfo& seam) {
  return seam.collapsedVLow || seam.collapsedVHigh;
}

} // namespace

// wrLoop::unwrapPeriodic

void wrLoop::unwrapPeriodic(const wrSeamInfo& seam, double tol, double t) {
  const OdUInt32 n = nodes.length();
  if (n < 2)
    return;
  cut = false;
  const auto next = [n](OdUInt32 i, bool forward) {
    return forward ? (i + 1) % n : (i + n - 1) % n;
  };

  // Walks forward from the first step without a jump, the anchor, and shifts a node that jumps by
  // whole periods until it is near the one before it. The anchor is never shifted, so a loop that
  // runs round the surface keeps its jump at the step that returns there. That jump, or a shifted
  // node of class 3, can send the walk backward from the same anchor.
  if (seam.closedU || seam.closedV) {
    OdInt64 anchor = -1;
    OdUInt32 at = 0;
    bool forward = true;
    OdUInt32 backwardArrivals = 0;
    OdUInt32 stepsWithoutAnchor = 0;
    for (OdUInt32 steps = 0; steps < kUnwrapLimit; ++steps) {
      stNode* e = nodes[at];
      const OdUInt32 ni = next(at, forward);
      stNode* m = nodes[ni];
      const wrJump jump = jumpOf(seam, e->uv, m->uv);
      if (anchor < 0 && !jump.any())
        anchor = at;
      const bool towardsAnchor = anchor >= 0 && OdInt64(ni) == anchor;
      if (towardsAnchor && forward) {
        // The closing step decides whether the loop is walked backwards as well.
        const bool again = (jump.u && hasCollapsedV(seam)) || (jump.v && hasCollapsedU(seam)) ||
                           (seam.closedU && seam.closedV && jump.any());
        if (!again)
          break;
        forward = false;
        at = OdUInt32(anchor);
        continue;
      }
      if (!jump.any() || anchor < 0 || towardsAnchor) {
        // A loop that jumps at every step has nothing to hold on to.
        if (anchor < 0 && ++stepsWithoutAnchor >= n)
          break;
        at = ni;
        // Backwards, the first arrival at the anchor is passed over and the second ends the walk.
        if (!forward && OdInt64(at) == anchor && ++backwardArrivals >= 2)
          break;
        continue;
      }
      bool moved = false;
      if (jump.u && periodUsable(seam.periodU) && std::isfinite(m->uv.x)) {
        // The shift goes towards e: with a period of 6.28, e at 6.2 and m at 0.1, m moves to 6.38
        // and the step shrinks from 6.1 to 0.18.
        m->uv.x += m->uv.x < e->uv.x ? seam.periodU : -seam.periodU;
        moved = true;
      }
      if (jump.v && periodUsable(seam.periodV) && std::isfinite(m->uv.y)) {
        m->uv.y += m->uv.y < e->uv.y ? seam.periodV : -seam.periodV;
        moved = true;
      }
      // Without a usable period another look at the step would change nothing, so the jump stays
      // and the walk goes on.
      if (!moved) {
        at = ni;
        continue;
      }
      // Shifting ends once a node lands in class 3: the forward walk hands over to the backward
      // one, and the backward one stops.
      if (seam.classify(m->uv, tol) == 3) {
        if (!forward)
          break;
        forward = false;
        at = OdUInt32(anchor);
      }
      // Otherwise the same step is examined again.
    }
  }

  if ((seam.closedU || seam.closedV) && !seam.simpleSurface) {
    for (OdUInt32 i = 0; i < n; ++i) {
      const OdGePoint2d& p = nodes[i]->uv;
      const OdGePoint2d& q = nodes[(i + 1) % n]->uv;
      const wrJump jump = jumpOf(seam, p, q);
      if (!jump.any())
        continue;
      // A jump left over means that the loop does not close in the parameter plane, so the
      // direction of the jump has to give its sense in place of the area. From u 0.1 up to 6.2
      // gives 5; the same jump in v gives 6.
      const bool positive = jump.u ? q.x - p.x > 0.0 : p.y - q.y > 0.0;
      flags = positive ? 5 : 6;
      return;
    }
  }
  const double area = wrLoopDoubleArea(*this);
  flags = area > 0.0 ? kPositive : kNegative;
  // Added to the sign, so that a degenerate loop keeps its sense.
  if (std::fabs(area) <= t)
    flags |= kDegenerate;
}

// wrSeamCrossing and wrSeamSide

bool wrSeamCrossingLess(const wrSeamCrossing& a, const wrSeamCrossing& b) {
  // Keys within the tolerance count as one place. There +1 goes before −1, so that the two bracket
  // an empty stretch and do not leave one open on either side.
  if (std::fabs(a.key - b.key) <= kKeyTol)
    return a.direction == 1 && b.direction == -1;
  return a.key < b.key;
}

OdInt32 wrSeamSide::addCrossing(double key, OdInt32 direction, OdInt32 loop, OdInt32 node,
                                stNode* nodePtr) {
  wrSeamCrossing c;
  c.key = key;
  c.direction = direction;
  c.loop = loop;
  c.node = node;
  // The id carries its side: with bases 1000 to 4000, id / 1000 − 1 is the side's index, which
  // walkSide relies on, so a side has room for 1000 ids. Unlike positions, ids survive the
  // sorting.
  c.id = idBase + count;
  c.nodePtr = nodePtr;
  crossings.append(c);
  ++count;
  return c.id;
}

// Finds the other end of the stretch of side that a crossing bounds. +1 opens a stretch and −1
// closes it: with keys 0.2 (+1), 0.9 (−1), 1.5 (+1), 2.0 (−1) the partner of 0.9 is 0.2. The
// crossings must be sorted. Null means that the id is unknown or that the directions do not
// alternate here.
wrSeamCrossing* wrSeamSide::partnerOf(OdInt32 id) {
  const OdUInt32 n = crossings.length();
  for (OdUInt32 i = 0; i < n; ++i) {
    wrSeamCrossing& c = crossings[i];
    if (c.id != id)
      continue;
    c.visited = true;
    if (c.direction == 1)
      return i + 1 < n && crossings[i + 1].direction == -1 ? &crossings[i + 1] : nullptr;
    if (c.direction == -1)
      return i > 0 && crossings[i - 1].direction == 1 ? &crossings[i - 1] : nullptr;
    return nullptr;
  }
  return nullptr;
}

// Corners are passed over because they lie on no loop, and a trace has to start on one.
wrSeamCrossing* wrSeamSide::firstOpen() {
  for (wrSeamCrossing& c : crossings) {
    if (!c.visited && !c.isCorner())
      return &c;
  }
  return nullptr;
}

// Sorts first, since corners may have been added after the last look; an empty side answers false.
bool wrSeamSide::startsEntering() {
  std::stable_sort(crossings.begin(), crossings.end(), wrSeamCrossingLess);
  return !crossings.isEmpty() && crossings[0].direction == 1;
}

bool wrSeamSide::endsLeaving() {
  std::stable_sort(crossings.begin(), crossings.end(), wrSeamCrossingLess);
  return !crossings.isEmpty() && crossings.last().direction == -1;
}

void wrSeamSide::flipFrom(OdUInt32 i) {
  for (; i < crossings.length(); ++i)
    crossings[i].direction = -crossings[i].direction;
}

void wrSeamSide::sortAndPair() {
  std::stable_sort(crossings.begin(), crossings.end(), wrSeamCrossingLess);
  // Makes the directions alternate, beginning with +1. Keys 0 (+1), 1 (+1), 1 (−1), 2 (−1) leave
  // the sort in this order; at the first 1 a −1 is expected, so that pair is exchanged and the
  // list reads +1, −1, +1, −1. A mismatch without a mate at its key stays, and partnerOf can then
  // return null.
  OdInt32 expected = 1;
  const OdUInt32 n = crossings.length();
  for (OdUInt32 i = 0; i < n; ++i) {
    wrSeamCrossing& c = crossings[i];
    if (c.direction == expected) {
      expected = -expected;
    } else if (i + 1 < n && std::fabs(crossings[i + 1].key - c.key) <= kKeyTol) {
      // The pair at one key takes the expected order; it is complete, so skip its second half.
      c.direction = expected;
      crossings[i + 1].direction = -expected;
      ++i;
    }
  }
}

// wrSeamSplitter

wrSeamSplitter::wrSeamSplitter(wrSurface& surface, wrMeshVertices& vertices, wrEdgePool* edgePool,
                               wrNodePool& nodePool)
    : m_surface(surface), m_vertices(vertices), m_edgePool(edgePool), m_nodePool(nodePool) {
  const OdInt32 bases[4] = {1000, 2000, 3000, 4000};
  for (int i = 0; i < 4; ++i)
    m_sides[i].idBase = bases[i];
  initSides();
}

void wrSeamSplitter::initSides() {
  m_seam.initFrom(m_surface);
  OdGeInterval u(1e-12);
  OdGeInterval v(1e-12);
  m_surface.surface().getEnvelope(u, v);
  // A direction without bounds leaves its two sides inactive, and a jump across it gets no
  // crossing.
  if (u.isBounded()) {
    m_sides[kUHighSide].activate(u.upperBound());
    m_sides[kULowSide].activate(u.lowerBound());
  }
  if (v.isBounded()) {
    m_sides[kVHighSide].activate(v.upperBound());
    m_sides[kVLowSide].activate(v.lowerBound());
  }
}

wrSeamSide& wrSeamSplitter::side(OdUInt32 i) {
  if (i >= 4)
    throw OdError_InvalidIndex();
  return m_sides[i];
}

void wrSeamSplitter::findCrossings(OdArray<wrLoop>& loops) {
  // One row per loop and one entry per node: the id of the crossing at that node, or −1.
  m_markers.clear();
  for (const wrLoop& loop : loops) {
    OdArray<OdInt32> row;
    row.resize(loop.nodes.length(), -1);
    m_markers.append(row);
  }
  for (OdUInt32 i = 0; i < loops.length(); ++i)
    findLoopCrossings(OdInt32(i), loops[i]);
}

void wrSeamSplitter::seamLink(stNode* a, stNode* b) {
  if (!m_edgePool || a == b || a->hasSeamLinkTo(b))
    return;
  stEdge* link = m_edgePool->newEdge(a, b, 0);
  a->addSeamLink(link);
  b->addSeamLink(link);
}

// Goes round one loop and breaks a jump over a seam with two nodes, one on the side it leaves and
// one on the side it enters. From (6.2, 1.0) to (0.1, 1.2), between sides at u 0 and 6.28, the
// loop gets (6.28, 1.1) and (0, 1.1).
void wrSeamSplitter::findLoopCrossings(OdInt32 index, wrLoop& loop) {
  if (loop.nodes.length() <= 1)
    return;
  for (wrSeamSide& s : m_sides)
    s.markCount();
  OdArray<OdInt32>& markers = m_markers[OdUInt32(index)];
  OdUInt32 i = 0;
  while (i < loop.nodes.length()) {
    const OdUInt32 size = loop.nodes.length();
    const bool wraps = i + 1 == size;
    const OdUInt32 qi = wraps ? 0 : i + 1;
    stNode* p = loop.nodes[i];
    stNode* q = loop.nodes[qi];
    const wrJump jump = jumpOf(m_seam, p->uv, q->uv);
    if (!jump.any()) {
      ++i;
      continue;
    }
    if (m_seam.simpleSurface) {
      const auto collapsed = [this](const stNode* x) {
        const int c = m_seam.classify(x->uv, 1e-6);
        return c == 2 || c == 3;
      };
      // Along a collapsed side the parameter changes while the point stays, so a jump between two
      // such nodes is no crossing.
      if (collapsed(p) && collapsed(q)) {
        ++i;
        continue;
      }
    }
    // Set before the cases that record no crossing, so a loop that jumps in both directions at
    // once, or over an inactive side, counts as cut too and is dropped at the end of
    // assembleLoops.
    loop.cut = true;
    if (jump.u && jump.v) {
      ++i;
      continue;
    }
    // c is the coordinate across the seam line, o the one along it.
    const unsigned c = jump.u ? 0 : 1;
    const unsigned o = 1 - c;
    int exitSide = 0;
    int entrySide = 0;
    OdInt32 direction = 0;
    if (jump.u) {
      const bool down = q->uv.x < p->uv.x;
      exitSide = down ? kUHighSide : kULowSide;
      entrySide = down ? kULowSide : kUHighSide;
      direction = down ? -1 : 1;
    } else {
      const bool down = q->uv.y < p->uv.y;
      exitSide = down ? kVHighSide : kVLowSide;
      entrySide = down ? kVLowSide : kVHighSide;
      direction = down ? 1 : -1;
    }
    wrSeamSide& exitS = m_sides[exitSide];
    wrSeamSide& entryS = m_sides[entrySide];
    if (!exitS.isActive() || !entryS.isActive()) {
      ++i;
      continue;
    }
    const bool pOnExit = std::fabs(p->uv[c] - exitS.value) <= kKeyTol;
    const bool qOnEntry = std::fabs(q->uv[c] - entryS.value) <= kKeyTol;
    const double mean = 0.5 * (p->uv[o] + q->uv[o]);
    // When just one of the two nodes already lies on its side, its coordinate also goes to the new
    // twin; with neither there, both take the mean.
    const double exitOther = qOnEntry ? q->uv[o] : pOnExit ? p->uv[o] : mean;
    const double entryOther = pOnExit ? p->uv[o] : qOnEntry ? q->uv[o] : mean;
    const auto onLine = [c](double line, double other) {
      return c == 0 ? OdGePoint2d(line, other) : OdGePoint2d(other, line);
    };

    OdUInt32 exitAt = i;
    // p itself serves as the exit node when it lies on the side, unless it already carries a
    // marker: a node has room for one.
    if (!(pOnExit && markers[i] == -1)) {
      exitAt = i + 1;
      loop.nodes.insertAt(exitAt, m_nodePool.take(onLine(exitS.value, exitOther), -1));
      markers.insertAt(exitAt, -1);
    }
    OdUInt32 qAt = wraps ? 0 : exitAt + 1;
    OdUInt32 entryAt = qAt;
    if (!(qOnEntry && markers[qAt] == -1)) {
      // Before q; before entry 0 is the end of the loop.
      entryAt = wraps ? loop.nodes.length() : qAt;
      loop.nodes.insertAt(entryAt, m_nodePool.take(onLine(entryS.value, entryOther), -1));
      markers.insertAt(entryAt, -1);
    }
    stNode* exitNode = loop.nodes[exitAt];
    stNode* entryNode = loop.nodes[entryAt];
    // ~exitAt is negative for index 0 too, which a minus sign would not give. The sign sends
    // traceLoopPiece backward from an exit and forward from an entry. Later insertions come behind
    // these nodes, so the stored positions hold.
    markers[exitAt] = exitS.addCrossing(exitOther, direction, index, ~OdInt32(exitAt), exitNode);
    markers[entryAt] =
        entryS.addCrossing(entryOther, direction, index, OdInt32(entryAt), entryNode);
    // Both nodes lie on their seam lines: twins of one 3D point.
    seamLink(exitNode, entryNode);
    if (wraps || entryAt < exitAt)
      break;
    i = entryAt + 1;
  }
}

// Reverses what opens and what closes a stretch. Crossings at equal keys then need sorting again,
// which sortAndPair, startsEntering and endsLeaving do.
void wrSeamSplitter::flipSides() {
  for (wrSeamSide& s : m_sides) {
    if (s.isActive())
      s.flipFrom(0);
  }
}

void wrSeamSplitter::normaliseSides() {
  for (const int i : {kUHighSide, kULowSide, kVHighSide, kVLowSide})
    m_sides[i].sortAndPair();
}

// With both directions wrapped, opposite sides need only begin and end alike. With one, addCorners
// adds no corners, so each of its sides must already open with +1 and close with −1. Empty sides
// pass.
bool wrSeamSplitter::sidesAgree(bool wrapU, bool wrapV) {
  const auto bracketed = [](wrSeamSide& s) {
    return s.isEmpty() || (s.startsEntering() && s.endsLeaving());
  };
  const auto matching = [](wrSeamSide& a, wrSeamSide& b) {
    if (a.isEmpty() || b.isEmpty())
      return true;
    return a.startsEntering() == b.startsEntering() && a.endsLeaving() == b.endsLeaving();
  };
  if (wrapU && wrapV)
    return matching(m_sides[kUHighSide], m_sides[kULowSide]) &&
           matching(m_sides[kVHighSide], m_sides[kVLowSide]);
  if (wrapU)
    return bracketed(m_sides[kUHighSide]) && bracketed(m_sides[kULowSide]);
  if (wrapV)
    return bracketed(m_sides[kVHighSide]) && bracketed(m_sides[kVLowSide]);
  return true;
}

bool wrSeamSplitter::addCorners(OdArray<wrLoop>& loops) {
  const wrSeamInfo& s = m_seam;
  // On a simple surface only a seam wraps a direction; otherwise a collapsed side does so too.
  // Corners come into play only when both directions wrap.
  const bool wrapU = s.simpleSurface ? s.closedU : s.closedU || hasCollapsedU(s);
  const bool wrapV = s.simpleSurface ? s.closedV : s.closedV || hasCollapsedV(s);
  if (!(wrapU && wrapV))
    return sidesAgree(wrapU, wrapV);
  if (!m_sides[kUHighSide].isActive() || !m_sides[kVHighSide].isActive())
    return false;

  // Corners 0 (uHigh, vHigh), 1 (uLow, vHigh), 2 (uLow, vLow), 3 (uHigh, vLow).
  const double uOf[4] = {s.uHigh, s.uLow, s.uLow, s.uHigh};
  const double vOf[4] = {s.vHigh, s.vHigh, s.vLow, s.vLow};
  // Two corners are one point in space when a closed direction or a collapsed side joins them. On
  // a surface closed in u with both v ends collapsed, 0 and 1 coincide and so do 2 and 3, but 0
  // and 3 do not.
  const auto sameCorner3d = [&](int a, int b) {
    const bool sameU = uOf[a] == uOf[b];
    const bool sameV = vOf[a] == vOf[b];
    return (s.closedU && sameV) || (s.closedV && sameU) ||
           (sameU &&
            ((s.collapsedULow && uOf[a] == s.uLow) || (s.collapsedUHigh && uOf[a] == s.uHigh))) ||
           (sameV &&
            ((s.collapsedVLow && vOf[a] == s.vLow) || (s.collapsedVHigh && vOf[a] == s.vHigh)));
  };
  const auto makeCorner = [&](int k) {
    // The cases below can ask for a corner twice; its crossings must be added once.
    if (m_corners[k])
      return;
    stNode* node = m_nodePool.take(OdGePoint2d(uOf[k], vOf[k]), -1);
    m_corners[k] = node;
    for (int j = 0; j < 4; ++j) {
      if (j == k || !m_corners[j] || !sameCorner3d(j, k))
        continue;
      // Coinciding corners share one mesh vertex, so the triangles on both sides of the seam meet
      // there.
      node->vertexIndex = m_corners[j]->vertexIndex;
      // Across a closed direction the two corners are twins.
      if ((s.closedU && vOf[j] == vOf[k]) || (s.closedV && uOf[j] == uOf[k]))
        seamLink(node, m_corners[j]);
    }
    if (node->vertexIndex == -1)
      node->vertexPoint(m_surface, m_vertices);
    // A crossing on each of the two sides the corner ends: +1 at a side's lower end, −1 at its
    // upper end.
    const int vSide = vOf[k] == s.vHigh ? kVHighSide : kVLowSide;
    const int uSide = uOf[k] == s.uHigh ? kUHighSide : kULowSide;
    // Corner 1 (uLow, vHigh), for instance, goes on the v high side at uLow with +1 and on the u
    // low side at vHigh with −1.
    m_sides[vSide].addCrossing(uOf[k], uOf[k] == s.uLow ? 1 : -1, -1, -1, node);
    m_sides[uSide].addCrossing(vOf[k], vOf[k] == s.vLow ? 1 : -1, -1, -1, node);
  };

  wrSeamSide& uHighSide = m_sides[kUHighSide];
  wrSeamSide& vHighSide = m_sides[kVHighSide];
  // An empty side shows that the face reaches its corners only when the face can reach the side
  // without crossing it: on a seam, whose two ends at its high end meet across the closed
  // direction, or on a collapsed side, whose own two ends are the point reached. An open side of
  // a direction wrapped by its other, collapsed side (a cone's base rim) is left to the crossings
  // of the other sides.
  if (!uHighSide.isEmpty() && !uHighSide.startsEntering()) {
    // The first crossing closes a stretch that nothing has opened, so the face covers the side
    // down to its lower end: corner 3, and corner 2 opposite it.
    makeCorner(2);
    makeCorner(3);
  }
  if (!uHighSide.isEmpty() ? !uHighSide.endsLeaving() : s.closedU) {
    makeCorner(0);
    makeCorner(1);
  } else if (uHighSide.isEmpty() && s.collapsedUHigh) {
    makeCorner(0);
    makeCorner(3);
  }
  // Looks at the side with the corners added above. If 0 and 1 were made, it already has +1 at
  // uLow and −1 at uHigh and needs nothing more, so the u side has to be handled first.
  if (!vHighSide.isEmpty() && !vHighSide.startsEntering()) {
    makeCorner(1);
    makeCorner(2);
  }
  if (!vHighSide.isEmpty() ? !vHighSide.endsLeaving() : s.closedV) {
    makeCorner(0);
    makeCorner(3);
  } else if (vHighSide.isEmpty() && s.collapsedVHigh) {
    makeCorner(0);
    makeCorner(1);
  }

  if (wrFaceLoops::allLoopsOriginal(loops)) {
    // The envelope itself becomes a loop of five nodes, corner 0 at both ends. Its row of −1 keeps
    // m_markers parallel to the loops.
    wrLoop rectangle;
    for (int k = 0; k < 4; ++k) {
      makeCorner(k);
      rectangle.nodes.append(m_corners[k]);
    }
    rectangle.nodes.append(m_corners[0]);
    rectangle.flags = wrLoop::kNegative | wrLoop::kNoSolidEdges;
    loops.append(rectangle);
    OdArray<OdInt32> row;
    row.resize(rectangle.nodes.length(), -1);
    m_markers.append(row);
  }
  return sidesAgree(wrapU, wrapV);
}

void wrSeamSplitter::unlink(stNode* a, stNode* b) {
  stEdge* e = a->findEdgeTo(b);
  if (!e)
    return;
  a->removeEdge(e);
  b->removeEdge(e);
  e->dead = true;
}

// Hands the edges of `from` over to `to`; one that would join `to` to itself or double an existing
// edge dies instead. The far node gives up the edge before its end changes and takes it back
// afterwards, because edges are inserted by angle and the angle may differ.
void wrSeamSplitter::mergeInto(stNode* from, stNode* to) {
  const stEdgeArray edges = from->edges;
  from->edges.clear();
  for (stEdge* e : edges) {
    stNode* other = e->otherEnd(from);
    other->removeEdge(e);
    if (other == to || to->hasEdgeTo(other)) {
      e->dead = true;
      continue;
    }
    e->replaceNode(from, to);
    to->insertEdgeByAngle(e);
    other->insertEdgeByAngle(e);
  }
  to->takeSeamLinks(from);
  from->setDead();
}

// With `link` the graph follows the loop: consecutive nodes get an edge, and a node not distinct
// from the last is merged into it instead of appended. Without it, only an immediate repeat of the
// same node is left out.
void wrSeamSplitter::appendNode(wrLoop& out, stNode* node, bool link) {
  if (out.nodes.isEmpty()) {
    out.nodes.append(node);
    return;
  }
  stNode* last = out.nodes.last();
  if (node == last)
    return;
  if (!link) {
    out.nodes.append(node);
  } else if (stNode::isDistinct(*last, *node)) {
    if (!last->hasEdgeTo(node))
      m_edgePool->take(last, node, 0);
    out.nodes.append(node);
  } else {
    mergeInto(node, last);
  }
}

// Copies the stretch of a loop from the crossing to the next marked node and returns the id found
// there, or −1. With an entry at node 2 and the next exit at node 5, a start at the entry gives 2,
// 3, 4, 5 and one at the exit 5, 4, 3, 2; both walks lead away from the seam.
OdInt32 wrSeamSplitter::traceLoopPiece(const wrSeamCrossing& c, wrLoop& out, bool link,
                                       OdArray<wrLoop>& loops) {
  if (c.loop < 0 || OdUInt32(c.loop) >= loops.length())
    return -1;
  const stNodeArray nodes = loops[OdUInt32(c.loop)].nodes;
  const OdArray<OdInt32>& markers = m_markers[OdUInt32(c.loop)];
  const OdUInt32 n = nodes.length();
  const bool backward = c.node < 0;
  const OdUInt32 k = OdUInt32(backward ? ~c.node : c.node);
  if (k >= n)
    return -1;
  const auto step = [n, backward](OdUInt32 i) { return backward ? (i + n - 1) % n : (i + 1) % n; };
  const auto before = [n, backward](OdUInt32 i) {
    return backward ? (i + 1) % n : (i + n - 1) % n;
  };
  // The edge behind the start leads over the seam and must leave the graph, or the new loop would
  // stay tied to the other side.
  if (link)
    unlink(nodes[k], nodes[before(k)]);
  OdUInt32 at = k;
  // One step more than there are nodes, so that the walk can come round to its own marker when it
  // meets no other.
  for (OdUInt32 walked = 0; walked <= n; ++walked, at = step(at)) {
    stNode* node = nodes[at];
    appendNode(out, node, link);
    if (walked == 0 || markers[at] == -1)
      continue;
    // The same for the edge beyond the end. A node that appendNode has merged is dead and has
    // already handed its edges on.
    if (link && !node->dead)
      unlink(node, nodes[step(at)]);
    return markers[at];
  }
  return -1;
}

// Goes along a side from the crossing a trace has reached to its partner, where the boundary
// returns to a loop. When the partner is a corner, the walk turns onto the adjoining side and goes
// on from there.
const wrSeamCrossing* wrSeamSplitter::walkSide(OdInt32 id, wrLoop& out, bool link, OdUInt32 limit) {
  OdInt32 s = id / 1000 - 1;
  for (OdUInt32 turns = 0; turns <= limit; ++turns) {
    if (s < 0 || s > 3)
      return nullptr;
    wrSeamCrossing* p = m_sides[s].partnerOf(id);
    if (!p)
      return nullptr;
    p->visited = true;
    if (!p->isCorner())
      return p;
    const bool vSide = s == kVHighSide || s == kVLowSide;
    const OdGePoint2d corner =
        vSide ? OdGePoint2d(p->key, m_sides[s].value) : OdGePoint2d(m_sides[s].value, p->key);
    if (out.nodes.isEmpty() || !out.nodes.last()->uv.isEqualTo(corner, OdGeTol(1e-8)))
      appendNode(out, p->nodePtr, link);
    // Round the corner onto the side that meets there.
    static const int kTurn[4][2] = {{kUHighSide, kULowSide},
                                    {kVHighSide, kVLowSide},
                                    {kUHighSide, kULowSide},
                                    {kVHighSide, kVLowSide}};
    const bool atUpperEnd = s == kVHighSide || s == kUHighSide;
    // On the v high side a −1 corner lies at uHigh, so the walk turns onto the u high side and,
    // being at its upper end, takes its last crossing. If that belongs to a loop it is the answer;
    // if it is a corner, its partner is sought next.
    const int next = kTurn[s][p->direction == -1 ? 0 : 1];
    wrSeamCrossing* q = atUpperEnd ? m_sides[next].last() : m_sides[next].first();
    if (!q)
      return nullptr;
    q->visited = true;
    if (!q->isCorner())
      return q;
    s = next;
    id = q->id;
  }
  return nullptr;
}

// Joins loop pieces and stretches of side into closed loops. On false, the loops joined so far
// stay in the list and the graph keeps its changes.
bool wrSeamSplitter::assembleLoops(OdArray<wrLoop>& loops, bool link) {
  link = link && m_edgePool;
  // Every alternation uses at least one crossing, corners included.
  OdUInt32 limit = 0;
  for (const wrSeamSide& s : m_sides)
    limit += s.crossings.length();
  for (wrSeamSide& side : m_sides) {
    while (wrSeamCrossing* start = side.firstOpen()) {
      start->visited = true;
      // The id of this copy marks the end: the loop is closed when a trace or a walk along a side
      // comes back to it.
      const wrSeamCrossing from = *start;
      wrLoop out;
      out.flags = wrLoop::kNegative;
      const wrSeamCrossing* at = &from;
      bool closed = false;
      for (OdUInt32 round = 0; round <= limit && !closed; ++round) {
        const OdInt32 reached = traceLoopPiece(*at, out, link, loops);
        if (reached == -1)
          return false;
        if (reached == from.id) {
          closed = true;
          break;
        }
        at = walkSide(reached, out, link, limit);
        if (!at)
          return false;
        closed = at->id == from.id;
      }
      if (!closed)
        return false;
      if (link && out.nodes.length() >= 2) {
        stNode* first = out.nodes[0];
        stNode* last = out.nodes.last();
        // Closes the ring in the graph with an edge from last to first or, when the two are not
        // distinct, by making them one node.
        if (stNode::isDistinct(*first, *last)) {
          if (!last->hasEdgeTo(first))
            m_edgePool->take(last, first, 0);
        } else if (first != last) {
          mergeInto(last, first);
          out.nodes.removeAt(out.nodes.length() - 1);
        }
      }
      loops.append(out);
      OdArray<OdInt32> row;
      row.resize(out.nodes.length(), -1);
      m_markers.append(row);
    }
  }
  // Cut loops go only now, because crossings name them by index, and from the back, so that the
  // positions still to be visited hold. Each takes its marker row with it.
  for (OdUInt32 i = loops.length(); i-- > 0;) {
    if (loops[i].cut) {
      loops.removeAt(i);
      m_markers.removeAt(i);
    }
  }
  return true;
}

// The area, whatever the sense of the corners, must exceed the square of the point tolerance. At
// 0.001, the corners (0, 0), (1, 0), (0, 0.00001) have an area of 0.000005 against 0.000001 and
// pass.
bool wrTriangleIsProper(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c,
                        const OdGeTol& tol) {
  const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  const double point = tol.equalPoint();
  return std::fabs(0.5 * cross) > point * point;
}
