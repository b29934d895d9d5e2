/*
 * Cuts a chain of polygon contours into pieces without inward corners, as far as cuts can be
 * found, by relinking vertex rings in place. mergeHoles first joins the later contours to the
 * first through bridges, then splitConvex cuts along diagonals. Both shoot a probe from a corner,
 * let collect list the crossed edges in m_hits, and let visible turn the first crossing into a
 * vertex to connect to. Each collect overwrites m_hits. Probes look to the right of the direction
 * of travel, so outer rings must run clockwise and holes counter-clockwise.
 */
#pragma once
// The tessellation shared by OdGeTess2 and OdGeTess. Ops supplies the record handling of one
// front end:
//   static C* next(C*);                     the chain link
//   static C* newContourLike(C* like);      a cleared contour with like's points and 2d flag
//   static void insertAfter(C* at, C* c);   links c (adopting its reference) behind at
//   static void removeAfter(C* at);         unlinks and releases at's successor
//   static V* newVertex(C* owner);          a zeroed vertex record
//   static void releaseVertex(C* owner, V*);

#include "geometry/hatch/OdGeTess2.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

template <class C, class Ops>
class OdGeTessAlgorithm {
public:
  using V = OdGeTessVertex<C>;

  // Runs one tessellation on the chain from first; returns the first contour worked on (the
  // copy's, when copying).
  static C* run(C* first, OdUInt32 flags, double relativeTolerance) {
    // The tolerance, probe length and crossing list live in this object, so separate runs share no
    // working state.
    OdGeTessAlgorithm algorithm;
    return algorithm.tessellate(first, flags, relativeTolerance);
  }

private:
  // One crossed edge, named by the vertex it starts from, with t running from 0 at the probing
  // vertex to 1 at the target.
  struct Hit {
    V* edge;
    double t;
  };

  // The probe point stands in as a vertex whose index matches no real one.
  static constexpr OdInt32 kProbeIndex = std::numeric_limits<OdInt32>::min();

  double m_tol = 0.0;   // T, absolute
  double m_probe = 0.0; // L
  OdGePoint2d m_probePoint;
  std::vector<Hit> m_hits;
  std::size_t m_guard = 0; // bounds every search loop on damaged input

  // --- points and rings ---

  static OdGePoint2d pointOf(const V* v) {
    // The contour pointer only says which point array the index refers to; it need not be the
    // contour whose ring holds the vertex.
    const C* c = v->contour;
    if (c->flags & kOdGeTessPoints2d)
      return static_cast<const OdGePoint2d*>(c->points)[v->pointIndex];
    // The z coordinate is dropped, so 3d contours are tessellated as seen along the z axis.
    const OdGePoint3d& p = static_cast<const OdGePoint3d*>(c->points)[v->pointIndex];
    return {p.x, p.y};
  }

  // In a ring of one or two vertices the head's two neighbours are the same vertex, so no counting
  // is needed.
  static bool atMostTwo(const C* c) { return !c->head || c->head->next == c->head->prev; }
  static bool atMostThree(const C* c) {
    return atMostTwo(c) || c->head->next->next == c->head->prev;
  }
  static std::size_t ringSize(const C* c) {
    std::size_t n = 0;
    if (V* v = c->head)
      do {
        ++n;
        v = v->next;
      } while (v != c->head);
    return n;
  }

  static void unlink(C* c, V* v) {
    if (v->next == v) {
      c->head = nullptr;
    } else {
      v->prev->next = v->next;
      v->next->prev = v->prev;
      // The head must move before the vertex is released; a ring losing its last vertex gets a
      // null head instead.
      if (c->head == v)
        c->head = v->next;
    }
    Ops::releaseVertex(c, v);
  }

  // A new vertex with v's point and tag 0, linked in before v.
  static V* duplicateBefore(C* owner, V* v) {
    V* d = Ops::newVertex(owner);
    d->contour = v->contour;
    d->pointIndex = v->pointIndex;
    // An edge's tag is stored at its start vertex. The copy will start a bridge or diagonal, which
    // is no input edge, hence 0; the edge arriving from v's old predecessor keeps its tag.
    d->edgeTag = 0;
    d->prev = v->prev;
    d->next = v;
    v->prev->next = d;
    v->prev = d;
    return d;
  }

  static void updateOrientation(C* c) {
    double s = 0.0;
    if (V* v = c->head)
      do {
        const OdGePoint2d p = pointOf(v->prev), q = pointOf(v);
        // Sums twice the area with the clockwise sense positive: (0,0), (0,1), (1,1), (1,0) gives
        // 2. Empty and zero-area rings therefore count as clockwise.
        s += p.y * q.x - q.y * p.x;
        v = v->next;
      } while (v != c->head);
    if (0.5 * s >= 0.0)
      c->flags |= kOdGeTessClockwise;
    else
      c->flags &= ~OdUInt32(kOdGeTessClockwise);
  }

  // Runs the ring the other way; every tag stays with its edge.
  static void reverse(C* c) {
    if (V* head = c->head) {
      // The edge v -> v.next becomes v.next -> v, so v.next takes v's tag.
      OdInt32 carried = head->prev->edgeTag;
      V* v = head;
      do {
        const OdInt32 own = v->edgeTag;
        v->edgeTag = carried;
        carried = own;
        std::swap(v->next, v->prev);
        v = v->prev; // the old next
      } while (v != head);
    }
    // The flag is toggled, not recomputed, so it has to be up to date before the call.
    c->flags ^= kOdGeTessClockwise;
  }

  void removeDuplicates(C* c) const {
    if (!c->head || c->head->next == c->head)
      return;
    V* v = c->head;
    for (;;) {
      V* n = v->next;
      if (n == v)
        break;
      // The kept vertex v is compared with its new successor after each removal, so a cluster
      // shrinks onto its first vertex. At the end of the round v is dropped instead of the head,
      // and coinciding points leave a single vertex.
      if (pointOf(v).distanceTo(pointOf(n)) <= m_tol) {
        if (n == c->head) {
          unlink(c, v);
          break;
        }
        unlink(c, n);
        continue;
      }
      v = n;
      if (v == c->head)
        break;
    }
  }

  // --- probes and crossings ---

  bool probe(const V* v, OdGePoint2d& target) const {
    const OdGePoint2d p = pointOf(v->prev), o = pointOf(v), n = pointOf(v->next);
    const OdGeVector2d a = o - p, b = o - n;
    const double t2 = m_tol * m_tol;
    if (a.lengthSquared() <= t2 || b.lengthSquared() <= t2)
      return false;
    // The sine of the turn at o, positive for a right turn. The corner (0,0), (0,1), (1,1) of a
    // clockwise square gives 1 and is skipped. Right turns below about 5.7 degrees still pass: a
    // regular 100-gon turns 3.6 degrees per corner, sine 0.063, so its corners are probed too.
    const double s = (b.y * a.x - b.x * a.y) / (a.length() * b.length());
    if (s > 0.1)
      return false; // clearly convex
    if (s > 0.0 && a.dotProduct(b) > 0.0)
      return false; // a spike folding back
    if (s < -0.2) {
      // Both vectors point from a neighbour to o, so their sum leads on into the area at an inward
      // corner. Near a straight angle they almost cancel and the direction would be unreliable,
      // which is why the perpendicular below takes over.
      const OdGeVector2d bisector = a + b;
      const double length = bisector.length();
      if (length > m_tol) {
        target = o + bisector * (m_probe / length);
        return true;
      }
    }
    // The incoming edge turned right by 90 degrees, towards the area on a clockwise ring: (0,1)
    // becomes (1,0).
    target = o + OdGeVector2d(a.y, -a.x) * (m_probe / a.length());
    return true;
  }

  // Accepts a range shifted back by tol: with length 10 and tol 0.01, from -0.01 to just below
  // 9.99. A crossing at a vertex thus goes to the edge starting there and not also to the one
  // ending there. q is the squared length, which turns the parameter into a distance.
  static bool inRange(double t, double q, double tol) {
    if (t < 0.0)
      return q * t * t <= tol * tol;
    return t < 1.0 && q * (1.0 - t) * (1.0 - t) > tol * tol;
  }

  bool hitTest(const OdGePoint2d& p, const OdGePoint2d& q, double len2, const OdGePoint2d& a,
               const OdGePoint2d& b, double& t) const {
    const double tol = m_tol;
    const OdGeVector2d d = q - p, w = a - p, e = b - a;
    const double c1 = d.x * w.y - d.y * w.x;
    // The edge's start lies on the probe's line, so the crossing is that vertex itself and t is
    // its projection.
    if (c1 * c1 <= tol * tol) {
      t = d.dotProduct(w) / len2;
      return inRange(t, len2, tol);
    }
    const double c2 = d.y * e.x - d.x * e.y;
    if (c2 * c2 <= tol * tol)
      return false;
    // c1 / c2 is the position along the edge. For the probe (0,0) to (4,0) and the edge (1,-1) to
    // (1,1), c1 = -4 and c2 = -8 give 0.5, and t below becomes -2 / -8 = 0.25, the point (1,0).
    if (!inRange(c1 / c2, e.lengthSquared(), tol))
      return false;
    t = (e.x * w.y - w.x * e.y) / c2;
    return inRange(t, len2, tol);
  }

  // Crossings of the segment from v to the target with the edges of `from` and, when chain, of
  // every contour after it. Sorted by the parameter along the segment.
  bool collect(const V* v, const OdGePoint2d& target, OdInt32 targetIndex, C* from, bool chain) {
    m_hits.clear();
    const OdGePoint2d p = pointOf(v);
    const double len2 = (target - p).lengthSquared();
    const double minX = std::min(p.x, target.x) - m_tol, maxX = std::max(p.x, target.x) + m_tol;
    const double minY = std::min(p.y, target.y) - m_tol, maxY = std::max(p.y, target.y) + m_tol;
    for (C* c = from; c; c = chain ? Ops::next(c) : nullptr) {
      V* e = c->head;
      if (!e)
        continue;
      do {
        V* f = e->next;
        // Edges meeting at either end of the segment would always count as crossings. Comparing
        // point indices instead of vertices also skips the copies made by bridges and diagonals,
        // and requires the contours searched together to index the same point array.
        const bool touches = e->pointIndex == v->pointIndex || f->pointIndex == v->pointIndex ||
                             e->pointIndex == targetIndex || f->pointIndex == targetIndex;
        if (!touches) {
          const OdGePoint2d a = pointOf(e), b = pointOf(f);
          const bool outside = (a.x < minX && b.x < minX) || (a.x > maxX && b.x > maxX) ||
                               (a.y < minY && b.y < minY) || (a.y > maxY && b.y > maxY);
          double t = 0.0;
          // hitTest divides by len2, so a segment without length has no crossings.
          if (!outside && len2 > 0.0 && hitTest(p, target, len2, a, b, t))
            m_hits.push_back({e, t});
        }
        e = f;
      } while (e != c->head);
    }
    if (m_hits.empty())
      return false;
    // Edges crossed at the same t stay in ring order, so the result does not depend on the sort.
    std::stable_sort(m_hits.begin(), m_hits.end(),
                     [](const Hit& l, const Hit& r) { return l.t < r.t; });
    return true;
  }

  // Whether the direction from x towards y lies inside the corner of x's ring at x.
  static bool inCone(const V* x, const V* y) {
    const OdGePoint2d px = pointOf(x);
    const OdGeVector2d u = px - pointOf(x->prev), w = px - pointOf(x->next), r = px - pointOf(y);
    // Positive for a convex corner of a clockwise ring, where the direction must lie strictly
    // between both edges. At an inward corner the test is that it lies outside the remaining
    // wedge; a direction along an edge is refused in both cases.
    const double c0 = u.x * w.y - u.y * w.x;
    if (c0 < 0.0)
      return !(u.y * r.x - u.x * r.y >= 0.0 && w.x * r.y - w.y * r.x >= 0.0);
    return u.x * r.y - u.y * r.x > 0.0 && w.y * r.x - w.x * r.y > 0.0;
  }

  // A vertex visible from v, starting from the current crossing list.
  V* visible(V* v, C* from, bool acrossContours) {
    // Squared distance of the last candidate. A later candidate may not be farther away, so the
    // search closes in on v.
    double best = 1e300;
    const OdGePoint2d pv = pointOf(v);
    while (!m_hits.empty() && m_guard-- > 0) {
      V* h0 = m_hits.front().edge;
      V* h1 = h0->next;
      // The probe met v's own ring first, so nothing beyond it can be a bridge partner.
      if (acrossContours && h0->contour == v->contour)
        return nullptr;
      // An end of the crossed edge qualifies when the connection leaves both corners through the
      // area; v's direct neighbours are excluded.
      const bool q0 = v != h0->prev && inCone(h0, v) && inCone(v, h0);
      const bool q1 = v != h1->next && inCone(h1, v) && inCone(v, h1);
      if (!q0 && !q1) {
        if (m_hits.size() >= 2) {
          const V* e0 = m_hits[0].edge;
          const V* e1 = m_hits[1].edge;
          // Two edges over the same points in opposite directions are the two sides of a bridge or
          // diagonal. The side facing away from v fails the corner tests, so the other one gets
          // its turn.
          if (e0->pointIndex == e1->next->pointIndex && e0->next->pointIndex == e1->pointIndex) {
            m_hits.erase(m_hits.begin());
            continue;
          }
        }
        return nullptr;
      }
      const double d0 = (pointOf(h0) - pv).lengthSquared();
      const double d1 = (pointOf(h1) - pv).lengthSquared();
      V* candidate = q0 && q1 ? (d0 < d1 ? h0 : h1) : (q0 ? h0 : h1);
      const double distance = candidate == h0 ? d0 : d1;
      if (distance > best || (distance >= -m_tol && distance <= m_tol))
        return nullptr;
      // The line to the candidate is tested in turn. Without crossings the candidate is visible;
      // otherwise m_hits now holds the blocking edges and the nearest one supplies the next
      // candidate.
      if (!collect(v, pointOf(candidate), candidate->pointIndex, from, acrossContours))
        return candidate;
      best = distance;
    }
    return nullptr;
  }

  // --- the hole merge ---

  // Moves B's ring into A's through the bridge a <-> b; B is left empty.
  static void bridge(C* a, V* va, C* b, V* vb) {
    // The ring becomes ... ca, vb, ..., cb, va, ...: into B at vb, once around it and back to va.
    // Two rings of 4 vertices give one of 10, as both bridge ends exist twice.
    V* ca = duplicateBefore(a, va);
    V* cb = duplicateBefore(b, vb);
    ca->next = vb;
    vb->prev = ca;
    cb->next = va;
    va->prev = cb;
    V* v = vb;
    do {
      // The moved vertices now read their points through A, so both contours must use the same
      // point array.
      v->contour = a;
      v = v->next;
    } while (v != va);
    b->head = nullptr;
  }

  static void dropAfter(C* at) { Ops::removeAfter(at); }

  void mergeHoles(C* outer) {
    for (C* c = outer; c; c = Ops::next(c)) {
      removeDuplicates(c);
      updateOrientation(c);
    }
    // With the outer ring clockwise and the holes counter-clockwise the area lies to the right of
    // every edge, which probe and inCone rely on.
    if (!(outer->flags & kOdGeTessClockwise))
      reverse(outer);
    for (C* c = Ops::next(outer); c; c = Ops::next(c))
      if (c->flags & kOdGeTessClockwise)
        reverse(c);

    // Each round takes the contour right behind the outer one and ends with it bridged or dropped,
    // so the outer contour is finally alone.
    while (C* hole = Ops::next(outer)) {
      if (atMostTwo(hole)) {
        dropAfter(outer);
        continue;
      }
      bool reversed = false;
      bool done = false;
      while (!done) {
        bool restart = false;
        V* v = hole->head;
        do {
          OdGePoint2d target;
          if (probe(v, target) && collect(v, target, kProbeIndex, outer, true) &&
              m_hits.front().edge->contour != hole) {
            if (V* w = visible(v, outer, true)) {
              C* other = w->contour;
              if (other == outer) {
                bridge(outer, w, hole, v);
                dropAfter(outer);
                done = true;
              } else {
                // The nearest ring is another hole. It is absorbed into this one, and the search
                // starts again because the ring has changed.
                bridge(hole, v, other, w);
                C* before = outer;
                while (Ops::next(before) != other)
                  before = Ops::next(before);
                dropAfter(before);
                restart = true;
              }
              break;
            }
          }
          v = v->next;
        } while (v != hole->head && m_guard > 0);
        if (done || (restart && m_guard > 0))
          continue;
        std::size_t onHole = 0;
        for (std::size_t k = 1; k < m_hits.size(); ++k)
          if (m_hits[k].edge->contour == hole)
            ++onHole;
        // Counts the crossings of the last collected list that lie on the hole, taking the first
        // as one of them. An odd number means the probe started inside the hole, so the ring runs
        // the wrong way; it is reversed once and retried before being dropped.
        if ((1 + onHole) % 2 == 1 && !reversed && m_guard > 0) {
          reverse(hole);
          reversed = true;
          continue;
        }
        dropAfter(outer);
        done = true;
      }
    }
  }

  // --- the convex split ---

  void splitDiagonal(C* c, V* v, V* w) {
    // c keeps v, ..., cw and the new piece gets w, ..., cv, so a ring of 6 cut into halves gives
    // two of 4. The head moves to v because the old one may now belong to the piece.
    V* cv = duplicateBefore(c, v);
    V* cw = duplicateBefore(c, w);
    cw->next = v;
    v->prev = cw;
    cv->next = w;
    w->prev = cv;
    c->head = v;
    C* piece = Ops::newContourLike(c);
    piece->head = w;
    // Placed directly behind c, the piece is reached by splitConvex's walk later.
    Ops::insertAfter(c, piece);
  }

  static bool onSegment(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b,
                        double& t) {
    const OdGeVector2d e = b - a;
    const double len2 = e.lengthSquared();
    t = len2 > 0.0 ? (p - a).dotProduct(e) / len2 : 0.0;
    const double clamped = std::clamp(t, 0.0, 1.0);
    // Uses the global point tolerance, not the run's own. t is returned unclamped, and an edge
    // without length is treated as its start point.
    return p.distanceTo(a + e * clamped) <= OdGeContext::tol.equalPoint();
  }

  bool splitAtTouchingVertex(C* c) {
    V* r = c->head;
    do {
      // The edges next to r touch it by definition, so the test runs from the second edge after r
      // to the one ending at its predecessor.
      V* last = r->prev->prev; // the last edge tested ends at r's predecessor
      for (V* a = r->next->next; a != r && a != r->prev; a = a->next) {
        V* b = a->next;
        double t = 0.0;
        if (!onSegment(pointOf(r), pointOf(a), pointOf(b), t)) {
          if (a == last)
            break;
          continue;
        }
        c->flags &= ~OdUInt32(kOdGeTessPending);
        V* e = b;
        // When r lies on b, b itself serves as the second corner; otherwise the touching point
        // needs a vertex of its own on the edge.
        if (std::fabs(t - 1.0) > 1e-10) {
          // The new corner cuts the edge a -> b; its second part keeps that edge's tag.
          e = Ops::newVertex(c);
          e->contour = r->contour;
          e->pointIndex = r->pointIndex;
          e->edgeTag = a->edgeTag;
          e->prev = a;
          e->next = b;
          a->next = e;
          b->prev = e;
        }
        // The ring is pinched at the touching point: r, ..., a closes as the new piece and e, ...,
        // rp stays in c. No diagonal arises, so the edges keep their tags.
        V* rp = r->prev;
        a->next = r;
        r->prev = a;
        rp->next = e;
        e->prev = rp;
        c->head = e;
        C* piece = Ops::newContourLike(c);
        piece->head = r;
        Ops::insertAfter(c, piece);
        return true;
      }
      r = r->next;
    } while (r != c->head);
    return false;
  }

  void splitConvex(C* first) {
    for (C* c = first; c; c = Ops::next(c)) {
      // Pieces start out cleared, so the run's tolerance is handed on to each of them here.
      c->tolerance = first->tolerance;
      while (!atMostThree(c) && m_guard > 0) {
        bool split = false;
        V* v = c->head;
        do {
          OdGePoint2d target;
          if (probe(v, target)) {
            // Marks a corner that still needs a cut. A successful split clears it; if it remains,
            // the touching-vertex split is tried, and a contour that cannot be cut either way
            // keeps the flag.
            c->flags |= kOdGeTessPending;
            if (collect(v, target, kProbeIndex, c, false)) {
              if (V* w = visible(v, c, false)) {
                c->flags &= ~OdUInt32(kOdGeTessPending);
                splitDiagonal(c, v, w);
                split = true;
                break;
              }
            }
          }
          v = v->next;
        } while (v != c->head);
        --m_guard;
        if (split)
          continue;
        if ((c->flags & kOdGeTessPending) && splitAtTouchingVertex(c))
          continue;
        break;
      }
    }
  }

  // --- the run ---

  static C* copyChain(C* first) {
    C* copyFirst = nullptr;
    C* last = nullptr;
    for (C* source = first; source; source = Ops::next(source)) {
      // Every copy takes the first contour's point array, so all source contours must index that
      // one; only the orientation flag comes from each source.
      C* copy = Ops::newContourLike(first);
      copy->flags =
          (copy->flags & ~OdUInt32(kOdGeTessClockwise)) | (source->flags & kOdGeTessClockwise);
      if (V* v = source->head)
        do {
          V* n = Ops::newVertex(copy);
          n->contour = copy;
          n->pointIndex = v->pointIndex;
          n->edgeTag = v->edgeTag;
          if (!copy->head) {
            copy->head = n->next = n->prev = n;
          } else {
            n->next = copy->head;
            n->prev = copy->head->prev;
            n->prev->next = n;
            copy->head->prev = n;
          }
          v = v->next;
        } while (v != source->head);
      if (last)
        Ops::insertAfter(last, copy);
      else
        copyFirst = copy;
      last = copy;
    }
    return copyFirst;
  }

  C* tessellate(C* first, OdUInt32 flags, double relativeTolerance) {
    if (!first)
      return nullptr;
    C* chain = (flags & kOdGeTessCopyInput) ? copyChain(first) : first;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::size_t vertices = 0;
    // Only the first contour is measured, so the later ones are expected to lie within its box.
    if (V* v = chain->head) {
      const OdGePoint2d p = pointOf(v);
      minX = maxX = p.x;
      minY = maxY = p.y;
      do {
        const OdGePoint2d q = pointOf(v);
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
        v = v->next;
      } while (v != chain->head);
    }
    for (C* c = chain; c; c = Ops::next(c))
      vertices += ringSize(c);
    const double diagonal = std::hypot(maxX - minX, maxY - minY);
    m_hits.reserve(30);
    m_tol = (relativeTolerance > 0.0 ? relativeTolerance : 1e-9) * diagonal;
    // Longer than any distance inside the box, so a probe from a point in it ends outside. A 3 by
    // 4 box has diagonal 5, probe length 5.5 and default tolerance 5e-9.
    m_probe = 1.1 * diagonal;
    chain->tolerance = m_tol;
    // Every split and bridge removes a reflex corner or a hole; the bound only stops loops on
    // input the geometry cannot resolve.
    m_guard = 64 * (vertices + 4) * (vertices + 4);
    // Duplicate removal and orientation happen only inside the merge. Without it each contour is
    // split alone, exactly as its ring runs.
    if (!(flags & kOdGeTessNoHoleMerge))
      mergeHoles(chain);
    splitConvex(chain);
    // Pieces were created without an orientation flag, so it is computed for the whole chain at
    // the end. New contours are only inserted behind existing ones, so chain is still the first.
    for (C* c = chain; c; c = Ops::next(c))
      updateOrientation(c);
    return chain;
  }
};
