/*
 * Keeps sampled points and parameters of edges so that loops sharing an edge can reuse them, and
 * relates an edge's 3D curve to its parameter curve on a surface. In the cache, slot 0 is a
 * scratch entry and later slots hold shared edges until their last use; addEdge selects the slot
 * that currentPoints and currentParams then return. The free functions read edge ends, shift
 * parameter pairs by whole periods and compare the two curves by evaluating both at matching
 * parameters.
 */
#include "modeler/brrender/wrEdgeCache.h"

#include "modeler/brrender/wrSurface.h"

#include "modeler/acis/ABException.h"
#include "modeler/br/OdBrException.h"
#include "modeler/br/OdBrTraverser.h"

#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeTol.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Slack in parameter units: a value this close to a bound counts as inside, so rounding at a seam
// does not push the pair a whole period away.
constexpr double kSlack = 1e-7;

// A vertex's point; false when the vertex is missing or the model cannot give its point.
bool readVertex(const OdBrEdge& edge, bool first, OdGePoint3d& point) {
  // Both exception families become a plain false, so callers can fall back to the curve's
  // interval. The output point is written only on success.
  try {
    OdBrVertex vertex;
    if (!(first ? edge.getVertex1(vertex) : edge.getVertex2(vertex)))
      return false;
    point = vertex.getPoint();
    return true;
  } catch (const OdBrException&) {
    return false;
  } catch (const ACIS::ABException&) {
    return false;
  }
}

// Moves both values by whole steps d until `t` satisfies the test; only for a finite positive
// step and finite values.
bool canStep(double d, double t0, double t1) {
  // Without this guard the stepping loops might never end: a zero step changes nothing, a negative
  // one moves away from the goal, and an infinite value stays infinite.
  return std::isfinite(d) && d > 0.0 && std::isfinite(t0) && std::isfinite(t1);
}

template <class Curve>
void shiftIntoRange(const Curve& curve, double period, double& t0, double& t1) {
  // An open curve arrives with period 0 and keeps its values unchanged.
  if (!(std::isfinite(period) && period > 1e-10) || !std::isfinite(t0) || !std::isfinite(t1))
    return;
  OdGeInterval interval;
  curve.getInterval(interval);
  const double lo = interval.lowerBound();
  const double hi = interval.upperBound();
  if (interval.isBoundedBelow() && std::isfinite(lo)) {
    while (lo - t0 > kSlack) {
      t0 += period;
      t1 += period;
    }
    while (lo - t1 > kSlack) {
      t0 += period;
      t1 += period;
    }
  }
  // The upper bound is applied last and wins when the pair straddles a seam. With interval [0, 10]
  // and period 10, the pair (-1, 1) rises to (9, 11) and then falls back to (-1, 1). Callers that
  // need both ends inside must test the result.
  if (interval.isBoundedAbove() && std::isfinite(hi)) {
    while (t0 - hi > kSlack) {
      t0 -= period;
      t1 -= period;
    }
    while (t1 - hi > kSlack) {
      t0 -= period;
      t1 -= period;
    }
  }
}

// One try of the match: the pair moved into the pcurve's interval, the pcurve evaluated there and
// mapped onto the surface.
bool triesToMatch(double t0, double t1, double period, const OdGeCurve2d& pcurve,
                  const OdGeSurface& surface, const OdGePoint3d& start, const OdGePoint3d& end) {
  // The pair is passed by value, so this shift does not affect the caller's second try.
  wrShiftIntoRange(pcurve, period, t0, t1);
  OdGeInterval interval;
  pcurve.getInterval(interval);
  if (!(t0 >= interval.lowerBound() - kSlack && t1 <= interval.upperBound() + kSlack))
    return false;
  const OdGePoint2d uv0 = pcurve.evalPoint(t0);
  const OdGePoint2d uv1 = pcurve.evalPoint(t1);
  if (!wrSurfaceContains(surface, uv0) || !wrSurfaceContains(surface, uv1))
    return false;
  const OdGePoint3d p0 = surface.evalPoint(uv0);
  const OdGePoint3d p1 = surface.evalPoint(uv1);
  const double startNear = start.distanceTo(p0);
  const double endNear = end.distanceTo(p1);
  // Each end must lie closer to its own image than to the other one, which tests direction, and
  // within 0.5 of it, which tests position. For start (0, 0, 0) and end (1, 0, 0), a pcurve
  // running the other way gives startNear 1 against 0 and fails. The comparisons are strict, so
  // two coinciding images fail too.
  return startNear < start.distanceTo(p1) && endNear < end.distanceTo(p0) && startNear <= 0.5 &&
         endNear <= 0.5;
}

} // namespace

// wrEdgeCache

wrEdgeCache::wrEdgeCache(const OdBrBrep&) {
  m_entries.setCapacity(10);
  // Slot 0 must exist before the first addEdge, which writes to it without a check.
  m_entries.append(wrEdgeCacheEntry());
}

// Makes the edge current. An edge in one loop, or any edge when nurbs is false, uses slot 0, which
// is emptied each time. An edge in several loops gets its own slot and keeps its data between
// calls. References from currentPoints or currentParams should be fetched again afterwards, as
// slots may be removed or the array may grow.
void wrEdgeCache::addEdge(const OdBrEdge& edge, bool nurbs) {
  // A used-up slot is dropped only now because its data was still current after its last addEdge.
  // Removal shifts later slots down, but m_current is set anew on each path below.
  if (m_current != 0 && m_entries[OdUInt32(m_current)].usesLeft == 0)
    m_entries.removeAt(OdUInt32(m_current));
  const OdInt32 loops = nurbs ? wrCountEdgeLoops(edge) : 0;
  if (loops > 1) {
    // The search skips slot 0, whose edge is merely the latest unshared one.
    for (OdUInt32 i = 1; i < m_entries.length(); ++i) {
      if (m_entries[i].edge.isEqualTo(edge)) {
        m_current = OdInt32(i);
        --m_entries[i].usesLeft;
        return;
      }
    }
    wrEdgeCacheEntry candidate;
    candidate.edge = edge;
    // This call is the first use. With 2 loops the count starts at 1, the second call lowers it to
    // 0, and the call after that removes the slot.
    candidate.usesLeft = loops - 1;
    m_entries.append(candidate);
    m_current = OdInt32(m_entries.length()) - 1;
    return;
  }
  m_current = 0;
  wrEdgeCacheEntry& working = m_entries[0];
  working.edge = edge;
  working.usesLeft = 0;
  working.points.clear();
  working.params.clear();
}

// Edge queries

OdArray<OdGePoint3d>& wrEdgeCache::currentPoints() {
  if (m_current < 0 || OdUInt32(m_current) >= m_entries.length())
    throw OdError_InvalidIndex();
  return m_entries[OdUInt32(m_current)].points;
}

OdArray<double>& wrEdgeCache::currentParams() {
  if (m_current < 0 || OdUInt32(m_current) >= m_entries.length())
    throw OdError_InvalidIndex();
  return m_entries[OdUInt32(m_current)].params;
}

// Counts the loops that run through the edge. A failed traverser start gives 0, which addEdge
// treats like an unshared edge.
OdInt32 wrCountEdgeLoops(const OdBrEdge& edge) {
  OdBrEdgeLoopTraverser loops;
  if (loops.setEdge(edge) != eOk)
    return 0;
  OdInt32 count = 0;
  for (; !loops.done(); loops.next())
    ++count;
  return count;
}

// Both outputs are written together or not at all, in vertex order and without regard to the
// curve's direction.
bool wrEdgeEndPoints(const OdBrEdge& edge, OdGePoint3d& start, OdGePoint3d& end) {
  OdGePoint3d first;
  OdGePoint3d second;
  if (!readVertex(edge, true, first) || !readVertex(edge, false, second))
    return false;
  start = first;
  end = second;
  return true;
}

// The returned reference is the caller's own point, so it lives only as long as that argument.
const OdGePoint3d& wrEvalSurfacePoint(OdGePoint3d& point, const OdGeSurface& surface,
                                      const OdGePoint2d& uv) {
  point = surface.evalPoint(uv);
  return point;
}

bool wrSurfaceContains(const OdGeSurface& surface, const OdGePoint2d& uv) {
  OdGeInterval u(1e-12);
  OdGeInterval v(1e-12);
  surface.getEnvelope(u, v);
  const auto within = [](const OdGeInterval& range, double value) {
    return (!range.isBoundedBelow() || value >= range.lowerBound() - 1e-8) &&
           (!range.isBoundedAbove() || value <= range.upperBound() + 1e-8);
  };
  // A closed direction accepts any value because the parameter wraps around there. An open one
  // must lie within its bounds, with 1e-8 to spare, and a missing bound excludes nothing.
  return (surface.isClosedInU() || within(u, uv.x)) && (surface.isClosedInV() || within(v, uv.y));
}

// True only where both seams meet. On a surface closed both ways with ranges [0, 2 pi], (0, 2 pi)
// is such a corner but (0, pi) is not.
bool wrIsSeamCorner(const OdGeSurface& surface, const OdGePoint2d& uv, double tol) {
  if (!surface.isClosedInV() || !surface.isClosedInU())
    return false;
  OdGeInterval u(1e-12);
  OdGeInterval v(1e-12);
  surface.getEnvelope(u, v);
  const auto atBound = [tol](const OdGeInterval& range, double value) {
    return std::fabs(value - range.lowerBound()) <= tol ||
           std::fabs(value - range.upperBound()) <= tol;
  };
  return atBound(v, uv.y) && atBound(u, uv.x);
}

void wrShiftIntoRange(const OdGeCurve2d& curve, double period, double& t0, double& t1) {
  shiftIntoRange(curve, period, t0, t1);
}

void wrShiftIntoRange(const OdGeCurve3d& curve, double period, double& t0, double& t1) {
  shiftIntoRange(curve, period, t0, t1);
}

// The result is what was taken off both values: positive after a shift down, negative after a
// shift up. On [0, 10] with period 10, the pair (12, 13) becomes (2, 3) and the result is 10.
double wrShiftAmount(const OdGeCurve2d& curve, double period, double& t0, double& t1) {
  const double old = t0;
  wrShiftIntoRange(curve, period, t0, t1);
  return old - t0;
}

double wrShiftAmount(const OdGeCurve3d& curve, double period, double& t0, double& t1) {
  const double old = t0;
  wrShiftIntoRange(curve, period, t0, t1);
  return old - t0;
}

// Parameter-curve checks

bool wrParamCurveMatches(const OdBrEdge& edge, const OdGeCurve3d* curve, OdGeCurve2d& pcurve,
                         const OdGeSurface& surface) {
  if (!curve)
    return false;
  double period = 0.0;
  const bool closed = wrCurvePeriod(*curve, &period);
  OdGePoint3d start;
  OdGePoint3d end;
  OdGePoint3d first;
  OdGePoint3d second;
  if (wrEdgeEndPoints(edge, first, second)) {
    // Vertices follow the edge, while the parameters below follow the curve, so the ends are
    // swapped when the two run opposite ways.
    const bool along = edge.getOrientToCurve();
    start = along ? first : second;
    end = along ? second : first;
  } else {
    OdGeInterval interval;
    curve->getInterval(interval);
    // Equal points send an edge without readable vertices through the closed-edge branch below.
    start = end = curve->evalPoint(interval.lowerBound());
  }
  const OdGeTol paramTol(0.001);
  double t0 = 0.0;
  double t1 = 0.0;
  if (start.isEqualTo(end)) {
    const double f = curve->paramOf(start, paramTol);
    // A closed edge has one point for both ends, which cannot show direction. Two points at 20%
    // and 80% of the period replace them: for f = 0 and period 10 these are 2 and 8.
    const double r = 0.2 * period;
    t0 = f + r;
    t1 = f + period - r;
    start = curve->evalPoint(t0);
    end = curve->evalPoint(t1);
  } else {
    t0 = curve->paramOf(start, paramTol);
    t1 = curve->paramOf(end, paramTol);
    // The end may lie past the seam. With period 10, t0 = 8 and t1 = 1 become -2 and 1, and the
    // later shift moves the pair as a whole.
    if (closed && canStep(period, t0, t1))
      while (t1 < t0)
        t0 -= period;
  }
  if (triesToMatch(t0, t1, period, pcurve, surface, start, end))
    return true;
  // The curve stays reversed after the second try, whether it matches or not, so callers get back
  // a changed pcurve.
  pcurve.reverseParam();
  return triesToMatch(t0, t1, period, pcurve, surface, start, end);
}

bool wrCheckEdgeParamCurve(const OdBrLoopEdgeTraverser& loopEdges, const OdBrEdge& edge,
                           const OdGeCurve3d* curve, const OdGeSurface& surface,
                           OdGeNurbCurve2d& pcurve, OdResult& status) {
  // Holds a curve fetched here until the function returns; a curve passed in stays with the
  // caller.
  std::unique_ptr<OdGeCurve3d> own;
  if (!curve) {
    own.reset(edge.getCurve());
    curve = own.get();
  }
  // This exit leaves status untouched, whereas a curve that was read but does not match sets it
  // below.
  if (loopEdges.getParamCurveAsNurb(pcurve) != eOk)
    return false;
  if (wrParamCurveMatches(edge, curve, pcurve, surface)) {
    status = eOk;
    return true;
  }
  status = brErrNothingToTraverse;
  return false;
}

// Stops at the first edge that fails. The pcurve argument is working storage, overwritten for each
// edge and possibly left reversed.
bool wrFaceParamCurvesMatch(const OdBrFace& face, const OdGeSurface& surface,
                            OdGeNurbCurve2d& pcurve) {
  OdBrFaceLoopTraverser loops;
  if (loops.setFace(face) != eOk)
    return true; // no loop: no edge to fail
  for (; !loops.done(); loops.next()) {
    OdBrLoopEdgeTraverser loopEdges;
    if (loopEdges.setLoop(loops.getLoop()) != eOk)
      return false;
    for (; !loopEdges.done(); loopEdges.next()) {
      if (loopEdges.getParamCurveAsNurb(pcurve) != eOk)
        return false;
      const OdBrEdge edge = loopEdges.getEdge();
      const std::unique_ptr<OdGeCurve3d> curve(edge.getCurve());
      if (!wrParamCurveMatches(edge, curve.get(), pcurve, surface))
        return false;
    }
  }
  return true;
}

// Gives the edge's range in the direction of the curve and returns true on each path. For the
// periodic cases, t1 is raised above t0 first, so coinciding ends span a full period.
bool wrEdgeParamRange(const OdBrEdge& edge, const OdGeCurve3d& curve, double& t0, double& t1) {
  OdGeInterval interval;
  curve.getInterval(interval);
  const bool along = edge.getOrientToCurve();
  OdGePoint3d startPoint;
  OdGePoint3d endPoint;
  const bool hasStart = readVertex(edge, along, startPoint);
  const bool hasEnd = readVertex(edge, !along, endPoint);
  if (!hasStart && !hasEnd) {
    t0 = interval.lowerBound();
    t1 = interval.upperBound();
    return true;
  }
  // With one end only, the other is the interval's bound on its side.
  const OdGeTol tol(1e-8, 1e-8);
  t0 = hasStart ? curve.paramOf(startPoint, tol) : interval.lowerBound();
  t1 = hasEnd ? curve.paramOf(endPoint, tol) : interval.upperBound();
  switch (edge.getCurveType()) {
  case 17:
    if (!canStep(kTwoPi, t0, t1))
      break;
    while (t1 <= t0)
      t1 += kTwoPi;
    while (t0 < 0.0) {
      t0 += kTwoPi;
      t1 += kTwoPi;
    }
    // Lowering comes last, so t0 may end below zero. For t0 = 5 and t1 = 1, t1 first rises to
    // about 7.28, then both drop to about -1.28 and 1.
    while (t1 > kTwoPi) {
      t0 -= kTwoPi;
      t1 -= kTwoPi;
    }
    break;
  case 44: {
    // The curve type number comes from the edge, so the curve's own type is checked before the
    // static_cast.
    if (curve.type() != kNurbCurve3d)
      break;
    const auto& nurbs = static_cast<const OdGeNurbCurve3d&>(curve);
    const double d = nurbs.endParam() - nurbs.startParam();
    if (!canStep(d, t0, t1))
      break;
    while (t1 <= t0)
      t1 += d;
    while (t0 < 0.0) {
      t0 += d;
      t1 += d;
    }
    while (t1 > d) {
      t0 -= d;
      t1 -= d;
    }
    break;
  }
  case 56: {
    // Here the period is the length of the curve's own interval, and the pair is moved against its
    // real bounds instead of zero.
    const double d = interval.length();
    if (!canStep(d, t0, t1))
      break;
    while (t1 <= t0)
      t1 += d;
    while (t0 < interval.lowerBound()) {
      t0 += d;
      t1 += d;
    }
    while (t1 > interval.upperBound()) {
      t0 -= d;
      t1 -= d;
    }
    break;
  }
  default:
    break;
  }
  return true;
}

bool wrSamePoint2d(const OdGePoint2d& a, const OdGePoint2d& b, const OdGeTol& tol) {
  return a.distanceTo(b) <= tol.equalPoint();
}
