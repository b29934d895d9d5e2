/*
 * Represents a chain of straight 3d segments whose parameter is the arc length from the first
 * vertex. The public class holds no geometry of its own: its constructors allocate an
 * implementation object, and its vertex accessors forward to it. That object keeps three pieces of
 * state, the vertices, one length per segment and the interval from 0 to their sum. The
 * constructors that take data fill the vertices first and then derive the other two with
 * computeLengths. Parameter queries walk the stored lengths to find a segment, while planarity,
 * linearity and area work on the vertices.
 */
#include "geometry/curves/OdGePolyline3d.h"

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGePlanarEntImpl.h"
#include "geometry/internal/OdGePolyline3dImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

ODGE_DEFINE_POOLED(OdGePolyline3dImpl)

namespace {

// Every range query starts from an unbounded interval of this tolerance.
constexpr double kRangeTolerance = 1e-12;
// Segments this short are points: evaluation does not divide by their length.
constexpr double kNegligibleLength = 1e-10;

// Gives a mutable implementation even from a const polyline, so the const accessors and
// setFitPointAt share one lookup. Constness is therefore not enforced past this point.
OdGePolyline3dImpl& polylineImpl(const OdGePolyline3d& polyline) {
  return OdGeEntityPriv::implAs<OdGePolyline3dImpl>(polyline, kPolyline3d);
}

OdGeCurve3dImpl& curveImpl(const OdGeCurve3d& curve) {
  return OdGeEntityPriv::implAs<OdGeCurve3dImpl>(curve, kCurve3d);
}

} // namespace

// Adds up the cross products of consecutive edges and keeps the longest partial sum, not the final
// one. Turns in opposite directions cancel: a zigzag with turns of +1 and then -1 ends at zero,
// but the partial sum of length 1 still gives the normal. The result is not normalized, and it is
// the zero vector for fewer than three points or when nothing turns.
OdGeVector3d polygonNormal(const OdGePoint3dArray& points) {
  OdGeVector3d sum;
  OdGeVector3d longest;
  double longestSqrd = 0.0;
  for (OdUInt32 i = 1; i + 1 < points.length(); ++i) {
    sum += (points[i] - points[i - 1]).crossProduct(points[i + 1] - points[i]);
    if (sum.lengthSqrd() > longestSqrd) {
      longestSqrd = sum.lengthSqrd();
      longest = sum;
    }
  }
  return longest;
}

// Sums the triangles fanned out from the first point as vectors and halves the length of the
// total. For the unit square the two cross products are 1 each, so the area is 2 * 0.5 = 1. Adding
// vectors lets triangles of opposite orientation cancel, which concave outlines need. A repeated
// point adds nothing, so the outline may or may not repeat its first point at the end. One or two
// points give 0.
double polygonArea(const OdGePoint3dArray& points) {
  if (points.isEmpty())
    throw OdError_InvalidIndex();
  const OdGePoint3d& first = points[0];
  OdGeVector3d sum;
  for (OdUInt32 i = 1; i + 1 < points.length(); ++i)
    sum += (points[i] - first).crossProduct(points[i + 1] - first);
  return sum.length() * 0.5;
}

// OdGePolyline3dImpl

OdGePolyline3dImpl::OdGePolyline3dImpl(const OdGePoint3dArray& vertices) : m_vertices(vertices) {
  computeLengths();
}

OdGePolyline3dImpl::OdGePolyline3dImpl(OdInt32 count, const OdGePoint3d* vertices) {
  // A null pointer is accepted only together with a count of 0, which builds an empty polyline.
  // The check has to precede the cast below, where a negative count would become a huge unsigned
  // size.
  if (count < 0 || (count > 0 && !vertices))
    throw OdError(eInvalidInput);
  m_vertices.resize(static_cast<OdUInt32>(count));
  std::copy(vertices, vertices + count, m_vertices.asArrayPtr());
  computeLengths();
}

OdGePolyline3dImpl::OdGePolyline3dImpl(const OdGeCurve3dImpl& curve, double approxEps) {
  OdGeInterval range(kRangeTolerance);
  curve.getInterval(range);
  if (!range.isBounded()) {
    // If the error handler returns, the polyline stays without vertices, because an unbounded
    // range has no ends to sample between.
    OdGeContext::errorFunc(eInvalidInput);
    return;
  }
  // The curve's own parameters are not requested, since the polyline is parameterised afresh by
  // its chord lengths.
  curve.getSamplePoints(range.lowerBound(), range.upperBound(), approxEps, m_vertices, nullptr);
  computeLengths();
}

OdGePolyline3dImpl& OdGePolyline3dImpl::operator=(const OdGePolyline3dImpl& other) {
  if (&other == this)
    return *this;
  OdGeSplineEnt3dImpl::operator=(other);
  m_vertices = other.m_vertices;
  m_lengths = other.m_lengths;
  m_interval = other.m_interval;
  return *this;
}

bool OdGePolyline3dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kPolyline3d || OdGeCurve3dImpl::isKindOf(kind);
}

OdGeEntityKind OdGePolyline3dImpl::type() const {
  return kPolyline3d;
}

OdGeEntity3dImpl* OdGePolyline3dImpl::copy() const {
  return new OdGePolyline3dImpl(*this);
}

bool OdGePolyline3dImpl::isEqualTo(const OdGeEntity3dImpl& other, const OdGeTol& tol) const {
  // Requires the exact type, not just a compatible kind; the cast below relies on it.
  if (other.type() != kPolyline3d)
    return false;
  const auto& polyline = static_cast<const OdGePolyline3dImpl&>(other);
  if (m_lengths.length() != polyline.m_lengths.length() ||
      m_vertices.length() != polyline.m_vertices.length())
    return false;
  for (OdUInt32 i = 0; i < m_vertices.length(); ++i) {
    if (!m_vertices[i].isEqualTo(polyline.m_vertices[i], tol))
      return false;
  }
  for (OdUInt32 i = 0; i < m_lengths.length(); ++i) {
    if (std::fabs(m_lengths[i] - polyline.m_lengths[i]) > tol.equalPoint())
      return false;
  }
  return true;
}

void OdGePolyline3dImpl::getInterval(OdGeInterval& interval) const {
  interval = m_interval;
}

OdGeBoundBlock3d OdGePolyline3dImpl::orthoBoundBlock() const {
  const OdGePoint3dArray& vertices = m_vertices;
  if (vertices.isEmpty())
    throw OdError_InvalidIndex();
  // Starts as a block of zero size at the first vertex, so the result covers nothing but the
  // vertices. The straight segments between them cannot leave it.
  OdGeBoundBlock3d block(vertices[0], vertices[0]);
  for (OdUInt32 i = 1; i < vertices.length(); ++i)
    block.extend(vertices[i]);
  return block;
}

// Projects the point onto each segment, keeps the nearest hit and converts it to arc length: the
// lengths of the segments before it plus the distance from that segment's start. With vertices
// (0,0,0), (3,0,0), (3,4,0) and the point (5,2,0), the squared distances are 8 and 4, so the
// second segment wins at (3,2,0) and the result is 3 + 2 = 5. A point away from the polyline is
// not reported as an error.
double OdGePolyline3dImpl::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  const OdGePoint3dArray& vertices = m_vertices;
  if (vertices.length() < 2)
    throw OdError_InvalidIndex();
  double bestDistanceSqrd = std::numeric_limits<double>::max();
  OdUInt32 bestSegment = 0;
  OdGePoint3d bestPoint = vertices[0];
  for (OdUInt32 i = 0; i + 1 < vertices.length(); ++i) {
    const OdGeLineSeg3dImpl segment(vertices[i], vertices[i + 1]);
    const OdGePoint3d candidate = segment.closestPointTo(point, tol);
    const double distanceSqrd = (candidate - point).lengthSqrd();
    // Strict: of equally near segments the first wins.
    if (distanceSqrd < bestDistanceSqrd) {
      bestDistanceSqrd = distanceSqrd;
      bestSegment = i;
      bestPoint = candidate;
    }
  }
  double param = 0.0;
  for (OdUInt32 i = 0; i < bestSegment; ++i)
    param += m_lengths[i];
  return param + vertices[bestSegment].distanceTo(bestPoint);
}

bool OdGePolyline3dImpl::isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const {
  const OdGePoint3dArray& vertices = m_vertices;
  if (vertices.isEmpty())
    return false;
  OdGeVector3d normal = polygonNormal(vertices);
  OdGeStatus status = kGeStatusOk;
  normal.normalize(tol, status);
  if (status == kGeStatusOk) {
    plane.set(vertices[0], normal);
    for (OdUInt32 i = 1; i + 1 < vertices.length(); ++i) {
      if (!plane.isOn(vertices[i], tol))
        return false;
    }
    return true;
  }
  // No turn to take a normal from: the points lie on a line or coincide.
  for (OdUInt32 i = 1; i < vertices.length(); ++i) {
    if (!vertices[i].isEqualTo(vertices[0], tol)) {
      // Any plane containing the line will do, so a vector perpendicular to its direction serves
      // as the normal.
      plane.set(vertices[0], (vertices[i] - vertices[0]).perpVector());
      return true;
    }
  }
  // Reached when the vertices coincide, a single vertex included. The Z axis is an arbitrary
  // choice of normal here.
  plane.set(vertices[0], OdGeVector3d::kZAxis);
  return true;
}

bool OdGePolyline3dImpl::isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const {
  const OdGePoint3dArray& vertices = m_vertices;
  if (vertices.isEmpty())
    throw OdError_InvalidIndex();
  // The line of an open chain is drawn through its two end vertices, so only those in between need
  // testing. The output line is set before the tests and stays changed when the answer is false.
  OdUInt32 lastTested = vertices.length() - 1;
  line.set(vertices[0], vertices.last());
  // A closed chain gives no direction from its ends: the line runs to the first vertex apart
  // from the start, and every other vertex is tested. Vertices that all coincide keep the
  // line of zero direction at that point, as one vertex does.
  if (vertices.last().isEqualTo(vertices[0], tol)) {
    OdUInt32 apart = 1;
    while (apart < vertices.length() && vertices[apart].isEqualTo(vertices[0], tol))
      ++apart;
    if (apart == vertices.length())
      return true;
    line.set(vertices[0], vertices[apart]);
    lastTested = vertices.length();
  }
  for (OdUInt32 i = 1; i < lastTested; ++i) {
    if (!line.isOn(vertices[i], tol))
      return false;
  }
  return true;
}

double OdGePolyline3dImpl::length(double fromParam, double toParam, const OdGeTol& tol) const {
  // A reversed range is reported, but the difference is still returned and is then negative.
  // Neither parameter is clamped to the interval.
  if (fromParam > toParam + tol.equalPoint())
    OdGeContext::errorFunc(eInvalidInput);
  return toParam - fromParam;
}

double OdGePolyline3dImpl::paramAtLength(double datumParam, double length, bool positiveParamDir,
                                         const OdGeTol&) const {
  return positiveParamDir ? datumParam + length : datumParam - length;
}

// Equal parameters, or the exact full interval, mean the whole polygon. Otherwise the outline is
// the start point, the vertices between the two segments and the end point, closed by the chord.
// On the vertices (0,0), (2,0), (2,2), (0,2) of a plane, parameters 1 and 5 give the outline
// (1,0), (2,0), (2,2), (1,2) with area 2.
bool OdGePolyline3dImpl::area(double startParam, double endParam, double& value,
                              const OdGeTol& tol) const {
  OdGePlaneImpl plane;
  if (!isPlanar(plane, tol))
    return false;
  if (startParam == endParam || (startParam == 0.0 && endParam == m_interval.upperBound())) {
    value = polygonArea(m_vertices);
    return true;
  }
  int startSegment = 0;
  int endSegment = 0;
  const OdGePoint3d startPoint = segmentPointAt(startParam, startSegment);
  const OdGePoint3d endPoint = segmentPointAt(endParam, endSegment);
  const OdGePoint3dArray& vertices = m_vertices;
  OdGePoint3dArray outline;
  outline.append(startPoint);
  // When a parameter falls on a vertex, that vertex can enter the outline twice; the copy adds a
  // triangle of zero area.
  for (int i = startSegment + 1; i <= endSegment; ++i)
    outline.append(vertices[static_cast<OdUInt32>(i)]);
  outline.append(endPoint);
  value = polygonArea(outline);
  return true;
}

bool OdGePolyline3dImpl::hasStartPoint(OdGePoint3d& startPoint) const {
  const OdGePoint3dArray& vertices = m_vertices;
  if (vertices.isEmpty())
    return false;
  startPoint = vertices[0];
  return true;
}

bool OdGePolyline3dImpl::hasEndPoint(OdGePoint3d& endPoint) const {
  const OdGePoint3dArray& vertices = m_vertices;
  if (vertices.isEmpty())
    return false;
  endPoint = vertices.last();
  return true;
}

OdGePoint3d OdGePolyline3dImpl::evalPoint(double param, int derivativeCount,
                                          OdGeVector3dArray& derivatives) const {
  if (param < 0.0) {
    OdGeContext::errorFunc(eInvalidInput);
    return OdGePoint3d::kOrigin;
  }
  // No derivatives for a count below 0, as for every curve.
  derivatives.resize(static_cast<OdUInt32>(std::max(derivativeCount, 0)));
  for (int i = 1; i < derivativeCount; ++i)
    derivatives[static_cast<OdUInt32>(i)] = OdGeVector3d();
  const OdGePoint3dArray& vertices = m_vertices;
  const OdGeDoubleArray& lengths = m_lengths;
  // The last segment that is not a point takes a parameter just beyond its end.
  OdInt64 lastSegment = -1;
  for (OdUInt32 i = 0; i < lengths.length(); ++i) {
    if (std::fabs(lengths[i]) > kNegligibleLength)
      lastSegment = i;
  }
  double start = 0.0;
  for (OdUInt32 i = 0; i < lengths.length(); ++i) {
    const double segmentLength = lengths[i];
    const double end = start + segmentLength;
    if (std::fabs(segmentLength) <= kNegligibleLength) {
      start = end;
      continue;
    }
    // The strict comparison gives a parameter at an inner vertex to the segment that follows, and
    // with it that segment's tangent. With lengths 3 and 4, parameter 3 takes its derivative from
    // the second segment.
    if (end > param || (i == lastSegment && std::fabs(end - param) <= kNegligibleLength)) {
      const OdGeVector3d side = vertices[i + 1] - vertices[i];
      if (derivativeCount >= 1)
        derivatives[0] = side / segmentLength;
      return vertices[i] + side * ((param - start) / segmentLength);
    }
    start = end;
  }
  OdGeContext::errorFunc(eInvalidInput);
  return OdGePoint3d::kOrigin;
}

OdGePoint3d OdGePolyline3dImpl::evalPoint(double param) const {
  int segment = 0;
  return segmentPointAt(param, segment);
}

// Straight segments need no refinement, so the approximation tolerance is ignored and the samples
// are the range ends plus the vertices between them. With lengths 3 and 4, the range 1 to 5 yields
// the parameters 1, 3 and 5.
void OdGePolyline3dImpl::appendSamplePoints(double fromParam, double toParam, double,
                                            OdGePoint3dArray& points,
                                            OdGeDoubleArray* params) const {
  const OdGePoint3dArray& vertices = m_vertices;
  const OdGeDoubleArray& lengths = m_lengths;
  if (vertices.isEmpty())
    return;
  auto add = [&](const OdGePoint3d& point, double param) {
    points.append(point);
    if (params)
      params->append(param);
  };
  double start = 0.0;
  for (OdUInt32 i = 0; i < lengths.length(); ++i) {
    const double end = start + lengths[i];
    if (start <= fromParam && fromParam <= end)
      add(evalPoint(fromParam), fromParam);
    else if (fromParam <= start && start <= toParam)
      add(vertices[i], start);
    // Strict on both sides because an end parameter at a vertex is covered elsewhere: by the next
    // segment's start or, at the end of the chain, by the last vertex added after the loop.
    if (start < toParam && toParam < end)
      add(evalPoint(toParam), toParam);
    start = end;
  }
  if (start <= toParam)
    add(vertices.last(), start);
}

int OdGePolyline3dImpl::numFitPoints() const {
  return static_cast<int>(m_vertices.length());
}

OdGePoint3d OdGePolyline3dImpl::fitPointAt(int index) const {
  const OdGePoint3dArray& vertices = m_vertices;
  if (index < 0 || static_cast<OdUInt32>(index) >= vertices.length())
    throw OdError_InvalidIndex();
  return vertices[static_cast<OdUInt32>(index)];
}

OdGeSplineEnt3dImpl& OdGePolyline3dImpl::setFitPointAt(int index, const OdGePoint3d& point) {
  if (index < 0 || static_cast<OdUInt32>(index) >= m_vertices.length()) {
    // An index out of range is both reported and thrown, so the call fails even if the handler
    // returns. No vertex has changed by then.
    OdGeContext::errorFunc(eInvalidInput);
    throw OdError_InvalidIndex();
  }
  m_vertices[static_cast<OdUInt32>(index)] = point;
  return *this;
}

void OdGePolyline3dImpl::computeLengths() {
  const OdGePoint3dArray& vertices = m_vertices;
  double total = 0.0;
  // Handled apart because the length is unsigned: subtracting 1 from 0 would wrap round to a huge
  // size. A single vertex takes the other branch and gets no lengths and the interval from 0 to 0.
  if (vertices.isEmpty()) {
    m_lengths.clear();
  } else {
    m_lengths.resize(vertices.length() - 1);
    double* lengths = m_lengths.asArrayPtr();
    for (OdUInt32 i = 0; i + 1 < vertices.length(); ++i) {
      lengths[i] = vertices[i].distanceTo(vertices[i + 1]);
      total += lengths[i];
    }
  }
  m_interval.set(0.0, total);
}

// Also tells the caller which segment holds the point, which area needs to collect the vertices in
// between. When it reports an error, `segment` is left untouched, so callers initialise it.
OdGePoint3d OdGePolyline3dImpl::segmentPointAt(double param, int& segment) const {
  if (param < 0.0) {
    OdGeContext::errorFunc(eInvalidInput);
    return OdGePoint3d::kOrigin;
  }
  const OdGePoint3dArray& vertices = m_vertices;
  const OdGeDoubleArray& lengths = m_lengths;
  double start = 0.0;
  for (OdUInt32 i = 0; i < lengths.length(); ++i) {
    const double segmentLength = lengths[i];
    // A parameter at an inner vertex belongs to the segment that ends there, unlike in the
    // evalPoint with derivatives. The point is the same either way; only the segment index
    // differs.
    if (param <= start + segmentLength) {
      segment = static_cast<int>(i);
      if (std::fabs(segmentLength) <= kNegligibleLength)
        return vertices[i];
      return vertices[i] + (vertices[i + 1] - vertices[i]) * ((param - start) / segmentLength);
    }
    start += segmentLength;
  }
  // Just beyond the end (within equalPoint) is the last vertex.
  if (!vertices.isEmpty() && param <= start + OdGeContext::tol.equalPoint()) {
    // The last segment starts at the vertex before the last, so three vertices give index 1. The
    // lower bound of 0 covers a polyline of one vertex, which has no segment.
    segment = std::max(static_cast<int>(vertices.length()) - 2, 0);
    return vertices.last();
  }
  OdGeContext::errorFunc(eInvalidInput);
  return OdGePoint3d::kOrigin;
}

// OdGePolyline3d

OdGePolyline3d::OdGePolyline3d() : OdGeSplineEnt3d(new OdGePolyline3dImpl()) {}

// Copies the implementation into a new object, so each polyline owns its own.
OdGePolyline3d::OdGePolyline3d(const OdGePolyline3d& source)
    : OdGeSplineEnt3d(new OdGePolyline3dImpl(polylineImpl(source))) {}

OdGePolyline3d::OdGePolyline3d(const OdGePoint3dArray& vertices)
    : OdGeSplineEnt3d(new OdGePolyline3dImpl(vertices)) {}

OdGePolyline3d::OdGePolyline3d(OdInt32 count, const OdGePoint3d* vertices)
    : OdGeSplineEnt3d(new OdGePolyline3dImpl(count, vertices)) {}

OdGePolyline3d::OdGePolyline3d(const OdGeCurve3d& curve, double approxEps)
    : OdGeSplineEnt3d(new OdGePolyline3dImpl(curveImpl(curve), approxEps)) {}

OdGePolyline3d& OdGePolyline3d::operator=(const OdGePolyline3d& polyline) {
  OdGeEntity3d::operator=(polyline);
  return *this;
}

int OdGePolyline3d::numFitPoints() const {
  return polylineImpl(*this).numFitPoints();
}

OdGePoint3d OdGePolyline3d::fitPointAt(int index) const {
  return polylineImpl(*this).fitPointAt(index);
}

OdGeSplineEnt3d& OdGePolyline3d::setFitPointAt(int index, const OdGePoint3d& point) {
  polylineImpl(*this).setFitPointAt(index, point);
  return *this;
}
