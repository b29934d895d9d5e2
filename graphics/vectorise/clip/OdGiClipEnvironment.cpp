/*
 * Lines and polylines are cut here by narrowing a parameter interval: the z slab comes first, then
 * the rectangle by four more slab steps or the polygon by crossing parity. Environment::set must
 * run before the clipping calls, since it prepares the ring, its bounds and the tolerances they
 * read. The polygon routines share the scratch list m_crossings, so a later test replaces the
 * parameters an earlier one collected. clipPolyline walks the segments, carries an open piece from
 * one to the next and sends points and piece ends to a reactor, which turns them into polylineProc
 * calls.
 */
#include "graphics/vectorise/clip/OdGiClipEnvironment.h"

#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The bound is met at t = (c - a) / d; whether it trims t1 or t0 depends on whether the line is
// leaving or entering the kept side there. With a = 0, d = 10, c = 4 and [0, 1], t is 0.4: side 1
// gives [0, 0.4], side 0 gives [0.4, 1]. On false the interval may already hold cuts from earlier
// calls.
bool odgiClipParamBySlab(double a, double d, double c, double& t0, double& t1, int side, double e) {
  if (std::fabs(d) > 1e-10) {
    const double t = (c - a) / d;
    // The distance e becomes a parameter tolerance, so a slanted line gets the same slack in space
    // as a steep one.
    const double te = e / std::fabs(d);
    const bool leaves = (side == 1 && d > 0.0) || (side == 0 && d < 0.0);
    if (leaves) {
      if (t < t0 - te)
        return false;
      if (t < t1 - te)
        t1 = t;
    } else {
      if (t > t1 + te)
        return false;
      if (t > t0 + te)
        t0 = t;
    }
    return true;
  }
  // A line parallel to the plane never meets it, so its constant coordinate decides and the
  // interval stays as it is.
  if (side == 0)
    return !(a < c - e);
  return !(a > c + e);
}

// Solves P + t·D = V + s·e by cross products. For P (0,0), D (10,0) and the edge (4,-1) to (4,1),
// den is -20, t is 0.4 and s is 0.5. Neither parameter is limited to a range here; the caller
// tests them. Both stay untouched on false.
bool odgiIntersectLineWithEdge(const OdGePoint2d& linePoint, const OdGeVector2d& direction,
                               const OdGePoint2d& edgeStart, const OdGePoint2d& edgeEnd, double& t,
                               double& s) {
  const OdGeVector2d e = edgeEnd - edgeStart;
  const double den = e.x * direction.y - e.y * direction.x;
  if (std::fabs(den) <= 1e-10)
    return false;
  const double dx = edgeStart.x - linePoint.x;
  const double dy = edgeStart.y - linePoint.y;
  t = (e.x * dy - e.y * dx) / den;
  s = (dy * direction.x - dx * direction.y) / den;
  return true;
}

namespace OdGiClip {

void Reactor::addPoint2d(double x, double y) {
  addPoint(OdGePoint3d(x, y, 0.0), -1);
}

void Reactor::notify(OdInt32) {}

// --- the prism ---

void Environment::setPoints(OdUInt32 count, const OdGePoint2d* points, double lower, double upper,
                            double relativeTolerance) {
  // A null pointer is accepted with a count of zero, which means no boundary.
  if (count == 1 || (count && !points))
    throw OdError(eInvalidInput);
  Point2dArray boundary;
  boundary.resize(count);
  std::copy(points, points + count, boundary.asArrayPtr());
  set(boundary, lower, upper, relativeTolerance);
}

void Environment::set(const Point2dArray& boundary, double lower, double upper,
                      double relativeTolerance) {
  if (boundary.length() == 1)
    throw OdError(eInvalidInput);
  m_boundary = boundary;
  m_lower = lower;
  m_upper = upper;
  m_ring.clear();
  if (boundary.length() == 2) {
    const OdGePoint2d& p0 = boundary[0];
    const OdGePoint2d& p1 = boundary[1];
    // The two missing corners are placed so that the ring goes round the rectangle: (0,0) and
    // (4,2) give (0,0), (0,2), (4,2), (4,0).
    m_cornerA.set(p0.x, p1.y);
    m_cornerB.set(p1.x, p0.y);
    m_ring.append(p0);
    m_ring.append(m_cornerA);
    m_ring.append(p1);
    m_ring.append(m_cornerB);
  } else {
    m_ring = boundary;
  }
  // S is minus twice the signed area: positive for a clockwise ring.
  const OdUInt32 n = m_ring.length();
  double sum = 0.0;
  for (OdUInt32 i = 0; i < n; ++i) {
    const OdGePoint2d& a = m_ring[i];
    const OdGePoint2d& b = m_ring[(i + 1) % n];
    sum += a.y * b.x - b.y * a.x;
  }
  // For the ring (0,0), (0,2), (4,2), (4,0) the sum is 16, so it stays; opposite corners given as
  // (0,2) and (4,0) give -16 and are turned round.
  if (!(sum > 0.0))
    std::reverse(m_ring.begin(), m_ring.end());
  if (n) {
    m_xmin = m_xmax = m_ring[0].x;
    m_ymin = m_ymax = m_ring[0].y;
    for (const OdGePoint2d& point : m_ring) {
      m_xmin = std::min(m_xmin, point.x);
      m_xmax = std::max(m_xmax, point.x);
      m_ymin = std::min(m_ymin, point.y);
      m_ymax = std::max(m_ymax, point.y);
    }
    m_width = m_xmax - m_xmin;
    m_height = m_ymax - m_ymin;
  }
  m_relativeTolerance = relativeTolerance;
  // The tolerance grows with the largest coordinate: 1e-10 relative and coordinates up to 1000
  // give 1e-7.
  m_xyTolerance = relativeTolerance * std::max({std::fabs(m_xmin), std::fabs(m_ymin),
                                                std::fabs(m_xmax), std::fabs(m_ymax)});
  // A disabled plane is left out, as its huge stored value would make the tolerance useless. With
  // no enabled plane, or planes at z = 0 alone, the scale is zero and the relative tolerance
  // itself is used.
  double zScale = 0.0;
  if (lowerEnabled())
    zScale = std::fabs(m_lower);
  if (upperEnabled())
    zScale = std::max(zScale, std::fabs(m_upper));
  m_zTolerance = relativeTolerance * zScale;
  if (std::fabs(m_zTolerance) <= 1e-100)
    m_zTolerance = relativeTolerance;
}

bool Environment::clipZ(const OdGePoint3d& point, const OdGeVector3d& direction, double& t0,
                        double& t1) const {
  if (lowerEnabled() &&
      !odgiClipParamBySlab(point.z, direction.z, m_lower, t0, t1, 0, m_zTolerance))
    return false;
  if (upperEnabled() &&
      !odgiClipParamBySlab(point.z, direction.z, m_upper, t0, t1, 1, m_zTolerance))
    return false;
  return true;
}

// Unlike clipZ this test has no tolerance, so a point exactly on an enabled plane is outside.
bool Environment::isZInside(double z) const {
  return (!lowerEnabled() || m_lower < z) && (!upperEnabled() || z < m_upper);
}

bool Environment::isXYInside(const OdGePoint3d& point) const {
  if (!hasBoundary())
    return true;
  if (isRectangle())
    return m_xmin < point.x && point.x < m_xmax && m_ymin < point.y && point.y < m_ymax;
  // The polygon test collects into m_crossings, hence the cast: even this const call replaces the
  // stored crossings.
  return const_cast<Environment*>(this)->isInsidePolygon(point);
}

// The upper limit 0 keeps the crossings behind the point on the diagonal of the bounds. In the
// square from (0,0) to (4,4), the point (2,2) has crossings at t = -0.5 and 0.5; one is below 0,
// so it is inside.
bool Environment::isInsidePolygon(const OdGePoint3d& point) {
  m_crossings.clear();
  findCrossings(OdGePoint2d(point.x, point.y), OdGeVector2d(m_width, m_height), kDisabledLower, 0.0,
                *this);
  return (m_crossings.length() % 2) == 1;
}

void Environment::add(double t, double, const OdGePoint2d&) {
  // Equal parameters are kept side by side, because dropping one would change the parity.
  const auto at = std::lower_bound(m_crossings.begin(), m_crossings.end(), t);
  m_crossings.insertAt(OdUInt32(at - m_crossings.begin()), t);
}

// Vertices within the tolerance of the line are handled as runs, apart from ordinary edge
// crossings, so that a line through a corner is counted once and not once for both edges that meet
// there.
void Environment::findCrossings(const OdGePoint2d& point, const OdGeVector2d& direction, double lo,
                                double hi, Intersections& sink) const {
  const OdUInt32 n = m_ring.length();
  const double length = direction.length();
  if (n == 0 || !(length > 0.0))
    return;
  const OdGeVector2d normal(-direction.y / length, direction.x / length);
  const double tolerance = m_xyTolerance;
  auto offLine = [&](const OdGePoint2d& vertex) {
    return std::fabs(normal.dotProduct(vertex - point)) > tolerance;
  };
  // The sign tells to which side of the line an edge heads; near zero means it runs along the
  // line.
  auto across = [&](const OdGePoint2d& from, const OdGePoint2d& to) {
    return direction.x * (to.y - from.y) - direction.y * (to.x - from.x);
  };
  // The walk starts at a vertex off the line so that no run is split between its beginning and its
  // end. A ring lying wholly on the line yields no crossings.
  OdUInt32 start = 0;
  OdUInt32 skipped = 0;
  while (skipped < n && !offLine(m_ring[start])) {
    start = (start + 1) % n;
    ++skipped;
  }
  if (skipped == n)
    return;
  OdUInt32 v = start;
  OdUInt32 visited = 0;
  while (visited < n) {
    const OdUInt32 w = (v + 1) % n;
    if (offLine(m_ring[w])) {
      double t = 0.0;
      double s = 0.0;
      // With both ends off the line, s lies strictly between 0 and 1 exactly when they are on
      // opposite sides.
      if (odgiIntersectLineWithEdge(point, direction, m_ring[v], m_ring[w], t, s) && lo <= t &&
          t < hi && s > 0.0 && s < 1.0)
        sink.add(t, double(visited) + s, m_ring[v]);
      v = w;
      ++visited;
      continue;
    }
    // A run of vertices on the line: W, then while the next edge runs along the line.
    const OdUInt32 edgeCount = visited;
    OdUInt32 u = w;
    OdUInt32 count = visited + 1;
    while (count < n && std::fabs(across(m_ring[u], m_ring[(u + 1) % n])) <= 1e-10) {
      u = (u + 1) % n;
      ++count;
    }
    const double arriving = across(m_ring[v], m_ring[w]);
    const double leaving = across(m_ring[u], m_ring[(u + 1) % n]);
    // Arriving and leaving in the same direction means the boundary passes through the line: one
    // crossing, at the last vertex of the run. With opposite directions, such as 16 and -16, the
    // ring merely touches the line and nothing is added.
    if ((arriving > 0.0 && leaving > 0.0) || (arriving <= 0.0 && leaving <= 0.0)) {
      const double t = direction.dotProduct(m_ring[u] - point) / direction.lengthSquared();
      if (lo <= t && t < hi)
        sink.add(t, double(edgeCount), m_ring[u]);
    }
    // The edge leaving U counts as visited and is not examined again.
    visited = count + 1;
    v = (u + 1) % n;
  }
}

// There is no lower limit, because parity needs the crossings before the interval too. A segment
// along z has no usable xy direction; the diagonal below 0 then gives the parity of its single xy
// point.
void Environment::collectCrossings(const OdGePoint3d& point, const OdGeVector3d& direction,
                                   double hi) {
  m_crossings.clear();
  const OdGePoint2d origin(point.x, point.y);
  const OdGeVector2d planar(direction.x, direction.y);
  if (planar.isZeroLength(OdGeContext::tol))
    findCrossings(origin, OdGeVector2d(m_width, m_height), kDisabledLower, 0.0, *this);
  else
    findCrossings(origin, planar, kDisabledLower, hi, *this);
}

bool Environment::clipRectangle(const OdGePoint3d& point, const OdGeVector3d& direction, double& t0,
                                double& t1) const {
  return odgiClipParamBySlab(point.x, direction.x, m_xmin, t0, t1, 0, m_xyTolerance) &&
         odgiClipParamBySlab(point.x, direction.x, m_xmax, t0, t1, 1, m_xyTolerance) &&
         odgiClipParamBySlab(point.y, direction.y, m_ymin, t0, t1, 0, m_xyTolerance) &&
         odgiClipParamBySlab(point.y, direction.y, m_ymax, t0, t1, 1, m_xyTolerance);
}

// The z slab narrows t1 before crossings are collected up to it. The count includes crossings
// before t0, so zero means that the line is outside the polygon all the way up to t1.
int Environment::clipLine(const OdGePoint3d& point, const OdGeVector3d& direction, double& t0,
                          double& t1) {
  if (!clipZ(point, direction, t0, t1))
    return -1;
  if (!hasBoundary())
    return -2;
  if (isRectangle())
    return clipRectangle(point, direction, t0, t1) ? -2 : -1;
  collectCrossings(point, direction, t1);
  return int(m_crossings.length());
}

void Environment::insideIntervals(const OdGePoint3d& point, const OdGeVector3d& direction,
                                  double t0, double t1,
                                  std::vector<std::pair<double, double>>& out) {
  out.clear();
  collectCrossings(point, direction, t1);
  // By parity: the crossings of the whole line before t0 tell whether t0 lies inside.
  std::size_t next = 0;
  // Crossings at or before t0 set the starting state. With [0, 1], crossings -0.3 and 0.6 start
  // inside and give [0, 0.6], while 0.2 and 0.6 start outside and give [0.2, 0.6].
  while (next < m_crossings.length() && m_crossings[next] <= t0)
    ++next;
  bool in = (next % 2) == 1;
  double from = t0;
  for (; next < m_crossings.length() && m_crossings[next] < t1; ++next) {
    if (in)
      out.emplace_back(from, m_crossings[next]);
    from = m_crossings[next];
    in = !in;
  }
  if (in)
    out.emplace_back(from, t1);
  // Where the segment runs along an edge of the ring it lies on the boundary: inside as well.
  const OdGeVector2d planar(direction.x, direction.y);
  const double length2 = planar.lengthSquared();
  const OdUInt32 n = m_ring.length();
  if (length2 > 0.0 && n > 1) {
    const double length = std::sqrt(length2);
    const OdGeVector2d normal(-planar.y / length, planar.x / length);
    const OdGePoint2d origin(point.x, point.y);
    const double tolerance = m_xyTolerance;
    const auto onLine = [&](const OdGePoint2d& vertex) {
      return std::fabs(normal.dotProduct(vertex - origin)) <= tolerance;
    };
    for (OdUInt32 i = 0; i < n; ++i) {
      const OdGePoint2d& a = m_ring[i];
      const OdGePoint2d& b = m_ring[(i + 1) % n];
      if (!onLine(a) || !onLine(b))
        continue;
      // The edge's ends are projected onto the segment as parameters and trimmed to [t0, t1]; a
      // mere touch leaves no length and is dropped.
      const double ta = planar.dotProduct(a - origin) / length2;
      const double tb = planar.dotProduct(b - origin) / length2;
      const double lo = std::max(std::min(ta, tb), t0);
      const double hi = std::min(std::max(ta, tb), t1);
      if (hi > lo)
        out.emplace_back(lo, hi);
    }
  }
  if (out.size() < 2)
    return;
  // Sorted and merged where they meet within the tolerance along the segment.
  std::sort(out.begin(), out.end());
  // The distance tolerance is divided by the segment's xy length to compare with parameters; a
  // segment along z has no such length and gets 0.
  const double joint = length2 > 0.0 ? m_xyTolerance / std::sqrt(length2) : 0.0;
  std::size_t kept = 0;
  for (std::size_t i = 1; i < out.size(); ++i) {
    if (out[i].first <= out[kept].second + joint)
      out[kept].second = std::max(out[kept].second, out[i].second);
    else
      out[++kept] = out[i];
  }
  out.resize(kept + 1);
}

// A piece that reaches a segment's end stays open, and its last vertex is sent as the start of the
// next segment. With the rectangle (0,0) to (4,4), the polyline (2,2), (6,2), (6,6) gives one
// piece (2,2), (4,2) and returns 0.
int Environment::clipPolyline(OdInt32 numPoints, const OdGePoint3d* points, Reactor& reactor) {
  const bool polygonMode = m_boundary.length() != 2;
  if (numPoints < 2 || !points) {
    if (numPoints == 1 && points && isZInside(points[0].z) && isXYInside(points[0])) {
      reactor.addLonePoint(points[0], 0);
      return 1;
    }
    return 2;
  }
  // `inside`: a piece is open at the end of the segment before.
  bool inside = false;
  bool cut = false;
  bool pending = false;
  double t1 = 1.0;
  std::vector<std::pair<double, double>> intervals;
  for (OdInt32 i = 0; i + 1 < numPoints; ++i) {
    const OdGePoint3d& p = points[i];
    const OdGeVector3d d = points[i + 1] - p;
    double t0 = 0.0;
    t1 = 1.0;
    // An interval that only touches an end of the segment has no length to draw and counts as a
    // miss.
    if (!clipZ(p, d, t0, t1) || t0 >= 1.0 || t1 <= 0.0) {
      // The segment leaves the slab right at its start: a piece still open ends there.
      if (inside) {
        reactor.addPoint(p, i - 1);
        reactor.endPiece();
        cut = true;
        inside = false;
        pending = false;
      }
      continue;
    }
    if (hasBoundary() && polygonMode) {
      insideIntervals(p, d, t0, t1, intervals);
      for (const auto& [a, b] : intervals) {
        // An open piece goes on only if the inside part begins right at the shared vertex;
        // otherwise it has to be ended there before a new one starts.
        const bool continues = inside && !(a > 0.0);
        if (inside && !continues) {
          // The open piece ends at the segment's start.
          reactor.addPoint(p, i - 1);
          reactor.endPiece();
          inside = false;
          cut = true;
        }
        // A piece that starts anywhere but at the first point of the polyline proves that
        // something was cut off.
        if (!continues && (i > 0 || a > 0.0))
          cut = true;
        reactor.addPoint(a > 0.0 ? p + d * a : p, i);
        if (b < 1.0) {
          reactor.addPoint(p + d * b, i);
          reactor.endPiece();
          cut = true;
          inside = false;
        } else {
          inside = true;
        }
      }
      // No part of this segment is inside, so the open piece ends at the vertex it shares with the
      // segment before.
      if (intervals.empty() && inside) {
        reactor.addPoint(p, i - 1);
        reactor.endPiece();
        cut = true;
        inside = false;
      }
      continue;
    }
    inside = false;
    bool close = false;
    if (!hasBoundary()) {
      inside = true;
    } else if (clipRectangle(p, d, t0, t1) && t0 < 1.0 && t1 > 0.0) {
      inside = true;
    } else {
      close = true;
    }
    if (close) {
      if (pending) {
        reactor.addPoint(p + d * t0, i - 1);
        reactor.endPiece();
        // A piece that ends before the polyline does means the polyline was cut.
        cut = true;
        pending = false;
      }
      continue;
    }
    // Enter.
    if (t0 <= 0.0) {
      reactor.addPoint(p, i);
    } else {
      reactor.addPoint(p + d * t0, i);
      cut = true;
    }
    if (t1 < 1.0) {
      reactor.addPoint(p + d * t1, i);
      reactor.endPiece();
      cut = true;
      inside = false;
      pending = false;
    } else {
      // The end vertex is not sent yet: the next segment or the code after the loop supplies it,
      // which avoids sending it twice.
      pending = true;
    }
  }
  // Closes the piece that is still open after the last segment, with the last vertex that no
  // following segment can supply.
  if (inside && t1 == 1.0) {
    reactor.addPoint(points[numPoints - 1], numPoints);
    reactor.endPiece();
  }
  if (cut)
    return 0;
  return inside ? 1 : 2;
}

// --- reactors ---

void PolylineClipReactor::append(const OdGePoint3d& point, OdInt32 index) {
  // An empty array marks the start of a piece, so the shared point array has to be empty before
  // the first one.
  if (m_baseMarker >= 0 && m_points.isEmpty())
    m_firstIndex = index;
  m_points.append(point);
}

void PolylineClipReactor::addPoint(const OdGePoint3d& point, OdInt32 index) {
  append(point, index);
}

// With a base marker of 100 and a piece starting on segment 3 the marker is 103; a negative base
// marker is passed on unchanged. The array is cleared after the call, ready for the next piece.
void PolylineClipReactor::endPiece() {
  const OdGsMarker marker = m_baseMarker >= 0 ? m_baseMarker + m_firstIndex : m_baseMarker;
  m_destination.polylineProc(OdInt32(m_points.length()), m_points.asArrayPtr(), m_pNormal,
                             m_pExtrusion, marker);
  m_points.clear();
  m_firstIndex = -1;
}

// Goes straight to the destination without touching the collected points, so no endPiece follows.
void PolylineClipReactor::addLonePoint(const OdGePoint3d& point, OdInt32 index) {
  const OdGsMarker marker = m_baseMarker >= 0 ? m_baseMarker + index : m_baseMarker;
  m_destination.polylineProc(1, &point, m_pNormal, m_pExtrusion, marker);
}

// Clipping has already used the original z; just the point that is sent on is flattened.
void PolylineClipReactorMoveZ::addPoint(const OdGePoint3d& point, OdInt32 index) {
  append(OdGePoint3d(point.x, point.y, m_z), index);
}

} // namespace OdGiClip
