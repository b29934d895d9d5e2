#include "geometry/curves/OdGePolyline2d.h"

#include "geometry/curves/OdGeLine2d.h"
#include "geometry/internal/OdGeCircArc2dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"
#include "geometry/internal/OdGePolyline2dImpl.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"

#include <cmath>
#include <numbers>
#include <optional>

ODGE_DEFINE_POOLED(OdGePolyline2dImpl)
ODGE_DEFINE_POOLED(OdGeSegmentChain2dImpl)

namespace {

// A bulge of at most this magnitude is a straight segment.
constexpr double kStraightBulge = 1e-10;
// Distances and parameters within this of each other count as equal when chains are cut.
constexpr double kCutTolerance = 1e-10;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool isCurved(double bulge, double threshold) {
  return std::fabs(bulge) > threshold;
}

// One segment of a chain: vertex k to the next vertex (the first after the last).
struct ChainSegment {
  OdGePoint2d start;
  OdGePoint2d end;
  // The ends are equal within the global tolerance: the segment has no length and no arc.
  bool degenerate = false;
  double length = 0.0;
  // The arc of a curved segment.
  std::optional<OdGeCircArc2dImpl> arc;

  bool curved() const { return arc.has_value(); }
  double radius() const { return arc->radius(); }
  // |sweep|.
  double sweep() const { return arc->endAng() - arc->startAng(); }
  // The point at the arc length from the start.
  OdGePoint2d pointAtLength(double distance) const {
    if (curved())
      return arc->evalPoint(distance / radius());
    return start + (end - start) * (distance / length);
  }
};

// The segments of a vertex and bulge array pair.
class SegmentChain {
public:
  SegmentChain(const OdGePoint2dArray& points, const OdGeDoubleArray& bulges)
      : m_points(points), m_bulges(bulges) {}

  OdUInt32 vertexCount() const { return m_points.length(); }
  const OdGePoint2d& vertex(OdUInt32 k) const { return m_points[k]; }
  // The segments between the vertices, and the closing one when asked for.
  OdUInt32 segmentCount(bool withClosing) const {
    const OdUInt32 count = vertexCount();
    if (count == 0)
      return 0;
    return withClosing ? count : count - 1;
  }
  double bulgeAt(OdUInt32 k) const { return k < m_bulges.length() ? m_bulges[k] : 0.0; }

  // Segment k; a bulge above `curvedThreshold` in magnitude makes an arc.
  ChainSegment segment(OdUInt32 k, double curvedThreshold = kStraightBulge) const {
    ChainSegment result;
    result.start = m_points[k];
    result.end = m_points[(k + 1) % vertexCount()];
    result.degenerate = result.start.isEqualTo(result.end, OdGeContext::tol);
    if (result.degenerate)
      return result;
    if (const double bulge = bulgeAt(k); isCurved(bulge, curvedThreshold)) {
      result.arc.emplace(result.start, result.end, bulge, /*isBulgeHeight=*/false);
      result.length = result.radius() * result.sweep();
    } else {
      result.length = result.start.distanceTo(result.end);
    }
    return result;
  }

  double totalLength(bool withClosing, double curvedThreshold = kStraightBulge) const {
    double total = 0.0;
    for (OdUInt32 k = 0; k < segmentCount(withClosing); ++k)
      total += segment(k, curvedThreshold).length;
    return total;
  }

private:
  const OdGePoint2dArray& m_points;
  const OdGeDoubleArray& m_bulges;
};

// The area between the arc of a bulged segment and its chord; negative for a clockwise arc, so
// arcs bulging out of a counter-clockwise outline add to it.
double signedArcArea(const ChainSegment& segment) {
  if (!segment.curved())
    return 0.0;
  const double sweep = segment.sweep();
  const double area = segment.radius() * segment.radius() * (sweep - std::sin(sweep)) / 2.0;
  return segment.arc->isClockwise() ? -area : area;
}

// The area of the closed outline of the vertices and bulges: a fan of triangles from the first
// vertex plus the signed areas of the bulged segments.
double outlineArea(const OdGePoint2dArray& points, const OdGeDoubleArray& bulges) {
  const SegmentChain chain(points, bulges);
  const OdUInt32 count = chain.vertexCount();
  if (count < 2)
    return 0.0;
  const OdGePoint2d& first = points[0];
  double sum = signedArcArea(chain.segment(0));
  for (OdUInt32 k = 1; k < count; ++k) {
    const ChainSegment segment = chain.segment(k);
    if (segment.degenerate)
      continue;
    sum += signedArcArea(segment);
    const OdGePoint2d& p = segment.start;
    const OdGePoint2d& q = segment.end;
    sum += ((p.x - first.x) * (q.y - first.y) - (q.x - first.x) * (p.y - first.y)) / 2.0;
  }
  return std::fabs(sum);
}

// A chain cut at one parameter: the point there and the bulge of the part of its segment on the
// wanted side.
struct CutPoint {
  OdGePoint2d point;
  double bulge = 0.0;
};

// Cuts segment k at the parameter p; cumulative[k] is the arc length from the first vertex to
// vertex k + 1. `keepAfter` asks for the bulge of the part after the point, else before it.
CutPoint cutSegment(const SegmentChain& chain, const OdGeDoubleArray& cumulative, OdUInt32 k,
                    double p, bool keepAfter) {
  const OdUInt32 count = chain.vertexCount();
  if (k + 1 >= count)
    return {chain.vertex(count - 1), 0.0};
  const ChainSegment segment = chain.segment(k);
  const double segmentStart = k == 0 ? 0.0 : cumulative[k - 1];
  const double length = cumulative[k] - segmentStart;
  if (std::fabs(length) <= kCutTolerance)
    return {segment.start, 0.0};
  if (!segment.curved())
    return {segment.start + (segment.end - segment.start) * ((p - segmentStart) / length), 0.0};
  const double sweep = segment.sweep();
  const double g = sweep * (p - segmentStart) / length;
  double bulge = keepAfter ? std::tan((sweep - g) / 4.0) : std::tan(g / 4.0);
  if (segment.arc->isClockwise())
    bulge = -bulge;
  return {segment.arc->evalPoint(g), bulge};
}

// The sub-chain between the parameters a and b (open: no closing segment), or false when it
// cannot be cut.
bool cutSubChain(const OdGePoint2dArray& points, const OdGeDoubleArray& bulges, double a, double b,
                 OdGePoint2dArray& subPoints, OdGeDoubleArray& subBulges) {
  const SegmentChain chain(points, bulges);
  const OdUInt32 count = chain.vertexCount();
  if (a < 0.0 || a > b || count < 2)
    return false;

  OdGeDoubleArray cumulative;
  double sum = 0.0;
  for (OdUInt32 k = 0; k + 1 < count; ++k) {
    sum += chain.segment(k).length;
    cumulative.append(sum);
  }
  const double total = cumulative.last();
  if (a >= total - kCutTolerance)
    return false;
  if (b > total + kCutTolerance)
    b = total;

  // The first segment whose end lies at or beyond the parameter; past the last one for none.
  auto segmentOf = [&cumulative](double param) {
    OdUInt32 low = 0;
    OdUInt32 high = cumulative.length();
    while (low < high) {
      const OdUInt32 middle = (low + high) / 2;
      if (cumulative[middle] >= param)
        high = middle;
      else
        low = middle + 1;
    }
    return low;
  };
  const OdUInt32 i = segmentOf(a);
  const OdUInt32 j = segmentOf(b);
  const CutPoint from = cutSegment(chain, cumulative, i, a, /*keepAfter=*/true);
  const CutPoint to = cutSegment(chain, cumulative, j, b, /*keepAfter=*/false);

  subPoints.clear();
  subBulges.clear();
  if (i == j) {
    subPoints.append(from.point);
    subPoints.append(to.point);
    const ChainSegment segment = chain.segment(i);
    if (segment.curved()) {
      // The part of the arc between the two parameters, measured on the segment's own length.
      const double sweep = (b - a) / segment.length * segment.sweep();
      const double bulge = std::tan(sweep / 4.0);
      subBulges.append(segment.arc->isClockwise() ? -bulge : bulge);
      subBulges.append(0.0);
    }
    return true;
  }

  subPoints.append(from.point);
  for (OdUInt32 k = i + 1; k <= j; ++k)
    subPoints.append(points[k]);
  subPoints.append(to.point);

  bool anyBulge = isCurved(from.bulge, kStraightBulge) || isCurved(to.bulge, kStraightBulge);
  for (OdUInt32 k = i; k <= j && !anyBulge; ++k)
    anyBulge = isCurved(chain.bulgeAt(k), kStraightBulge);
  if (!anyBulge)
    return true;
  subBulges.resize(j - i + 2, 0.0);
  subBulges[0] = from.bulge;
  for (OdUInt32 k = i + 1; k < j; ++k)
    subBulges[k - i] = chain.bulgeAt(k);
  subBulges[j - i] = to.bulge;
  return true;
}

OdGePolyline2dImpl& polylineImpl(const OdGePolyline2d& polyline) {
  return OdGeEntityPriv::implAs<OdGePolyline2dImpl>(polyline, kPolyline2d);
}

} // namespace

// OdGePolyline2dImpl

OdGePolyline2dImpl::OdGePolyline2dImpl(const OdGeCurve2dImpl& curve, double approxEps) {
  OdGeInterval range;
  curve.getInterval(range);
  if (!range.isBounded()) {
    OdGeContext::errorFunc(eInvalidInput);
    return;
  }
  curve.getSamplePoints(range.lowerBound(), range.upperBound(), approxEps, m_points, nullptr);
}

bool OdGePolyline2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kPolyline2d || OdGeSplineEnt2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGePolyline2dImpl::type() const {
  return kPolyline2d;
}

OdGeEntity2dImpl* OdGePolyline2dImpl::copy() const {
  return new OdGePolyline2dImpl(*this);
}

bool OdGePolyline2dImpl::isEqualTo(const OdGeEntity2dImpl& other, const OdGeTol& tol) const {
  if (other.type() != type())
    return false;
  const auto& polyline = static_cast<const OdGePolyline2dImpl&>(other);
  if (m_bulges.length() != polyline.m_bulges.length() ||
      m_points.length() != polyline.m_points.length())
    return false;
  for (OdUInt32 k = 0; k < m_bulges.length(); ++k)
    if (!(std::fabs(m_bulges[k] - polyline.m_bulges[k]) <= tol.equalPoint()))
      return false;
  for (OdUInt32 k = 0; k < m_points.length(); ++k)
    if (!m_points[k].isEqualTo(polyline.m_points[k], tol))
      return false;
  return true;
}

OdGeEntity2dImpl& OdGePolyline2dImpl::transformBy(const OdGeMatrix2d& matrix) {
  for (OdGePoint2d& point : m_points)
    point.transformBy(matrix);
  // A mirroring turns every arc the other way: the images of the x and y axes swap orientation.
  const double orientation = matrix(0, 0) * matrix(1, 1) - matrix(1, 0) * matrix(0, 1);
  if (orientation < 0.0)
    for (double& bulge : m_bulges)
      bulge = -bulge;
  return *this;
}

void OdGePolyline2dImpl::getInterval(OdGeInterval& interval) const {
  const SegmentChain chain(m_points, m_bulges);
  const bool closed = isClosed(OdGeContext::tol);
  interval.set(0.0, chain.totalLength(closed, OdGeContext::tol.equalVector()));
}

double OdGePolyline2dImpl::paramOf(const OdGePoint2d& point, const OdGeTol& tol) const {
  const SegmentChain chain(m_points, m_bulges);
  if (chain.vertexCount() == 0) {
    OdGeContext::errorFunc(eInvalidInput);
    return 0.0;
  }
  const bool closed = isClosed(OdGeContext::tol);
  double sum = 0.0;
  for (OdUInt32 k = 0; k < chain.segmentCount(closed); ++k) {
    const ChainSegment segment = chain.segment(k);
    if (segment.degenerate)
      continue;
    if (segment.curved()) {
      if (segment.arc->isOn(point, tol)) {
        // On the arc within the tolerance, the angle may fall just before the start and read
        // as nearly a whole turn: take the nearer end then.
        double angle = segment.arc->paramOf(point, tol);
        const double sweep = segment.sweep();
        if (angle > sweep)
          angle = angle - sweep < kTwoPi - angle ? sweep : 0.0;
        return sum + angle * segment.radius();
      }
    } else {
      const OdGeLineSeg2dImpl line(segment.start, segment.end);
      if (line.isOn(point, tol))
        return sum + line.paramOf(point, tol) * segment.length;
    }
    sum += segment.length;
  }
  if (!point.isEqualTo(m_points.last(), OdGeContext::tol))
    OdGeContext::errorFunc(eInvalidInput);
  return sum;
}

bool OdGePolyline2dImpl::isClosed(const OdGeTol& tol) const {
  if (m_points.isEmpty())
    return true;
  return m_points[0].isEqualTo(m_points.last(), tol);
}

bool OdGePolyline2dImpl::isLinear(OdGeLine2d& line, const OdGeTol& tol) const {
  if (hasBulges() || m_points.isEmpty())
    return false;
  const OdGePoint2d& first = m_points[0];
  OdGePoint2d other = m_points.last();
  if (first.isEqualTo(other, tol)) {
    OdUInt32 k = 1;
    while (k < m_points.length() && first.isEqualTo(m_points[k], tol))
      ++k;
    // All vertices at one place: no line to give.
    if (k == m_points.length())
      return false;
    other = m_points[k];
  }
  const OdGeLine2dImpl carrier(first, other);
  for (const OdGePoint2d& point : m_points)
    if (!(carrier.distanceTo(point, tol) <= tol.equalPoint()))
      return false;
  line.set(first, other);
  return true;
}

bool OdGePolyline2dImpl::area(double startParam, double endParam, double& value,
                              const OdGeTol&) const {
  OdGeInterval range;
  getInterval(range);
  if (endParam == startParam || (startParam == 0.0 && endParam == range.upperBound())) {
    value = outlineArea(m_points, m_bulges);
    return true;
  }
  OdGePoint2dArray subPoints;
  OdGeDoubleArray subBulges;
  if (!cutSubChain(m_points, m_bulges, startParam, endParam, subPoints, subBulges))
    return false;
  value = outlineArea(subPoints, subBulges);
  return true;
}

bool OdGePolyline2dImpl::hasStartPoint(OdGePoint2d& point) const {
  if (m_points.isEmpty())
    return false;
  point = m_points[0];
  return true;
}

bool OdGePolyline2dImpl::hasEndPoint(OdGePoint2d& point) const {
  if (m_points.isEmpty())
    return false;
  point = m_points.last();
  return true;
}

OdGePoint2d OdGePolyline2dImpl::evalPoint(double param) const {
  if (m_points.isEmpty())
    throw OdError_InvalidIndex();
  if (param < 0.0) {
    OdGeContext::errorFunc(eInvalidInput);
    return m_points[0];
  }
  const SegmentChain chain(m_points, m_bulges);
  const bool closed = isClosed(OdGeContext::tol);
  const OdUInt32 segmentCount = chain.segmentCount(closed);

  double remaining = param;
  // A closed chain wraps: after a first pass the rest of the parameter is reduced by whole turns
  // (rather than walked turn by turn) and walked once more.
  for (int pass = 0; pass < 2; ++pass) {
    const double before = remaining;
    double total = 0.0;
    for (OdUInt32 k = 0; k < segmentCount; ++k) {
      const ChainSegment segment = chain.segment(k);
      if (segment.degenerate)
        continue;
      if (remaining <= segment.length)
        return segment.pointAtLength(remaining);
      remaining -= segment.length;
      total += segment.length;
    }
    if (!closed || !(remaining < before) || total <= 0.0)
      break;
    remaining = std::fmod(remaining, total);
  }
  if (std::fabs(remaining) > kStraightBulge)
    OdGeContext::errorFunc(eInvalidInput);
  return m_points.last();
}

void OdGePolyline2dImpl::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                            OdGePoint2dArray& points,
                                            OdGeDoubleArray* params) const {
  if (toParam == fromParam) {
    OdGeInterval range;
    getInterval(range);
    fromParam = range.lowerBound();
    toParam = range.upperBound();
  }
  if (toParam < fromParam)
    return;

  const SegmentChain chain(m_points, m_bulges);
  const bool closed = isClosed(OdGeContext::tol);
  const double curvedThreshold = OdGeContext::tol.equalVector();
  double segmentStart = 0.0;
  double position = fromParam;
  bool started = false;
  for (OdUInt32 k = 0; k < chain.segmentCount(closed); ++k) {
    const ChainSegment segment = chain.segment(k, curvedThreshold);
    if (segment.degenerate)
      continue;
    const double segmentEnd = segmentStart + segment.length;
    if (!started && !(fromParam >= segmentStart && fromParam < segmentEnd)) {
      segmentStart = segmentEnd;
      continue;
    }
    started = true;
    const double end = segmentEnd < toParam ? segmentEnd : toParam;
    if (segment.curved()) {
      const double radius = segment.radius();
      OdGeDoubleArray angles;
      segment.arc->appendSamplePoints((position - segmentStart) / radius,
                                      (end - segmentStart) / radius, approxEps, points,
                                      params ? &angles : nullptr);
      if (params)
        for (double angle : angles)
          params->append(segmentStart + angle * radius);
    } else {
      for (double distance : {position - segmentStart, end - segmentStart}) {
        points.append(segment.pointAtLength(distance));
        if (params)
          params->append(segmentStart + distance);
      }
    }
    if (segmentEnd >= toParam)
      break;
    position = end;
    segmentStart = segmentEnd;
  }
}

double OdGePolyline2dImpl::startParam() const {
  if (m_points.isEmpty())
    return 0.0;
  return paramOf(m_points[0], OdGeContext::tol);
}

double OdGePolyline2dImpl::endParam() const {
  if (m_points.isEmpty())
    return 0.0;
  return paramOf(m_points.last(), OdGeContext::tol);
}

OdGePoint2d OdGePolyline2dImpl::startPoint() const {
  if (m_points.isEmpty())
    throw OdError_InvalidIndex();
  return m_points[0];
}

OdGePoint2d OdGePolyline2dImpl::endPoint() const {
  return m_points.last();
}

int OdGePolyline2dImpl::numFitPoints() const {
  return int(m_points.length());
}

OdGePoint2d OdGePolyline2dImpl::fitPointAt(int index) const {
  if (index < 0)
    throw OdError_InvalidIndex();
  return m_points[OdUInt32(index)];
}

OdGeSplineEnt2dImpl& OdGePolyline2dImpl::setFitPointAt(int index, const OdGePoint2d& point) {
  if (index < 0 || OdUInt32(index) >= m_points.length()) {
    OdGeContext::errorFunc(eInvalidInput);
    return *this;
  }
  m_points[OdUInt32(index)] = point;
  return *this;
}

bool OdGePolyline2dImpl::hasBulges() const {
  for (double bulge : m_bulges)
    if (isCurved(bulge, kStraightBulge))
      return true;
  return false;
}

// OdGeSegmentChain2dImpl

bool OdGeSegmentChain2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kSegmentChain2dKind || OdGePolyline2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeSegmentChain2dImpl::type() const {
  return kSegmentChain2dKind;
}

OdGeEntity2dImpl* OdGeSegmentChain2dImpl::copy() const {
  return new OdGeSegmentChain2dImpl(*this);
}

bool OdGeSegmentChain2dImpl::isEqualTo(const OdGeEntity2dImpl& other, const OdGeTol& tol) const {
  if (other.type() != type())
    return false;
  if (m_closed != static_cast<const OdGeSegmentChain2dImpl&>(other).m_closed)
    return false;
  return OdGePolyline2dImpl::isEqualTo(other, tol);
}

bool OdGeSegmentChain2dImpl::isClosed(const OdGeTol&) const {
  return m_closed;
}

// OdGePolyline2d

OdGePolyline2d::OdGePolyline2d() : OdGeSplineEnt2d(new OdGePolyline2dImpl()) {}

OdGePolyline2d::OdGePolyline2d(const OdGePolyline2d& source)
    : OdGeSplineEnt2d(new OdGePolyline2dImpl(polylineImpl(source))) {}

OdGePolyline2d::OdGePolyline2d(const OdGeCurve2d& curve, double approxEps)
    : OdGeSplineEnt2d(new OdGePolyline2dImpl(
          OdGeEntityPriv::implAs<OdGeCurve2dImpl>(curve, kCurve2d), approxEps)) {}

OdGePolyline2d& OdGePolyline2d::operator=(const OdGePolyline2d& polyline) {
  OdGeEntity2d::operator=(polyline);
  return *this;
}

int OdGePolyline2d::numFitPoints() const {
  return polylineImpl(*this).numFitPoints();
}

OdGePoint2d OdGePolyline2d::fitPointAt(int index) const {
  return polylineImpl(*this).fitPointAt(index);
}

OdGeSplineEnt2d& OdGePolyline2d::setFitPointAt(int index, const OdGePoint2d& point) {
  polylineImpl(*this).setFitPointAt(index, point);
  return *this;
}
