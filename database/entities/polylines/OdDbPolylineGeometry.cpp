// Lightweight polyline geometry: curve queries over the bulged segments, plane, area, reversal,
// transformation, explode into lines and arcs and the subentity markers.

#include "database/entities/polylines/OdDbPolylines.h"

#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers curve questions for a planar polyline kept as 2D vertices with bulges and widths, one
// normal and one elevation. A parameter is a segment index plus a fraction of that segment, so
// vertex 2 sits at 2.0 and the middle of the next segment at 2.5. Lookups by parameter first check
// it against getEndParam, then handle the segment as a line or an arc by its type. World points
// pass through the plane frame of the normal. Reversal and transformation must keep the parallel
// arrays in step, because entries at one index describe the same vertex and the segment leaving
// it.
constexpr double kTol = 1e-10;

using SegType = OdDbPolyline::SegType;

// The tolerance of the point-on-curve tests: the global one, at least 1e-6.
double onCurveTolerance() {
  return std::max(OdGeContext::tol.equalPoint(), 1e-6);
}

// Whether the point lies on the 2D line segment within the tolerance; the fraction of the way
// from its start.
bool lineFraction(const OdGeLineSeg2d& line, const OdGePoint2d& point, double tol,
                  double& fraction) {
  const OdGePoint2d start = line.startPoint();
  const OdGeVector2d chord = line.endPoint() - start;
  const double length = chord.length();
  // The tests below divide by the length, so a segment of no length is turned away first.
  if (length <= 0.0)
    return false;
  double t = (point - start).dotProduct(chord) / (length * length);
  // Dividing by the length turns the distance tolerance into a fraction: with length 10 and tol
  // 1e-6, t may run from -1e-7 to 1 + 1e-7.
  if (t < -tol / length || t > 1.0 + tol / length)
    return false;
  // Clamping comes before the distance test, so a point slightly past an end is measured against
  // that end, and the returned fraction stays within 0 to 1.
  t = std::clamp(t, 0.0, 1.0);
  if ((start + chord * t).distanceTo(point) > tol)
    return false;
  fraction = t;
  return true;
}

// Whether the point lies on the 2D arc within the tolerance; the fraction of its sweep.
bool arcFraction(const OdGeCircArc2d& arc, const OdGePoint2d& point, double tol, double& fraction) {
  const OdGeVector2d radial = point - arc.center();
  if (std::fabs(radial.length() - arc.radius()) > tol)
    return false;
  const OdGeVector2d reference = arc.refVec();
  // The signed angle from the reference vector to the point, counterclockwise positive. For a
  // clockwise arc it is negated, so that it grows in the direction in which startAng and endAng
  // are counted.
  double angle =
      std::atan2(reference.x * radial.y - reference.y * radial.x, reference.dotProduct(radial));
  if (arc.isClockwise())
    angle = -angle;
  const double sweep = arc.endAng() - arc.startAng();
  const double slack = tol / arc.radius();
  angle -= arc.startAng();
  // atan2 yields at most half a turn either way, so larger sweeps need a full turn added. With
  // start 0 and sweep 3π/2, a point at -π/2 becomes 3π/2 and gives fraction 1. The slack keeps a
  // point just before the start from being sent round the circle; the clamp below then makes it 0.
  while (angle < -slack)
    angle += 2.0 * 3.14159265358979323846;
  if (sweep <= 0.0 || angle > sweep + slack)
    return false;
  fraction = std::clamp(angle / sweep, 0.0, 1.0);
  return true;
}

// Whether the 2D point lies on segment `index` (a line or an arc); its fraction along it.
bool segmentFraction(const OdDbPolyline* polyline, OdUInt32 index, const OdGePoint2d& point,
                     double tol, double& fraction) {
  switch (polyline->segmentType(index)) {
  case OdDbPolyline::kLine: {
    OdGeLineSeg2d line;
    polyline->getLineSegment2d(index, line);
    return lineFraction(line, point, tol, fraction);
  }
  case OdDbPolyline::kArc: {
    OdGeCircArc2d arc;
    polyline->getArcSegment2d(index, arc);
    return arcFraction(arc, point, tol, fraction);
  }
  // Other segment types never match, so a search over the segments passes on to the next one.
  default:
    return false;
  }
}

// The parameter split into a segment and a fraction; the last vertex of an open polyline
// belongs to the segment before it.
void splitParam(const OdDbPolylineImpl* impl, double param, OdUInt32& segment, double& fraction) {
  // With 4 vertices, 2.25 gives segment 2 and fraction 0.25. If the polyline is open, 3.0 gives
  // segment 2 and fraction 1.0, because no segment leaves the last vertex. The test for segment >
  // 0 keeps the unsigned index from wrapping on a single vertex.
  const double whole = std::trunc(param);
  segment = whole <= 0.0 ? 0 : OdUInt32(whole);
  fraction = param - whole;
  const OdUInt32 count = impl->m_vertices.length();
  if (count > 0 && segment == count - 1 && !impl->m_closed && segment > 0) {
    segment -= 1;
    fraction = 1.0;
  }
}

// A segment's length: 2D chord of a line, radius times sweep of an arc, 0 otherwise.
double segmentLength(const OdDbPolyline* polyline, OdUInt32 index) {
  switch (polyline->segmentType(index)) {
  case OdDbPolyline::kLine: {
    OdGeLineSeg2d line;
    polyline->getLineSegment2d(index, line);
    return line.startPoint().distanceTo(line.endPoint());
  }
  case OdDbPolyline::kArc: {
    OdGeCircArc2d arc;
    polyline->getArcSegment2d(index, arc);
    // The sweep counts as positive in both directions, so a clockwise arc needs no sign change:
    // half a circle of radius 2 gives 2π.
    return (arc.endAng() - arc.startAng()) * arc.radius();
  }
  default:
    return 0.0;
  }
}

// The radial vector of a 2D arc segment at the fraction of its sweep.
OdGeVector2d arcRadial(const OdGeCircArc2d& arc, double fraction) {
  const OdGePoint2d point =
      arc.evalPoint(arc.startAng() + (arc.endAng() - arc.startAng()) * fraction);
  return point - arc.center();
}

// Turns a direction from plane to world coordinates. The elevation plays no part, since a vector
// has no position.
OdGeVector3d planeVectorToWorld(const OdGeVector2d& vector, const OdGeVector3d& normal) {
  OdGeVector3d world(vector.x, vector.y, 0.0);
  world.transformBy(OdGeMatrix3d::planeToWorld(normal));
  return world;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters, points and distances

OdResult OdDbPolyline::getStartParam(double& startParam) const {
  // Succeeds even for a polyline with fewer than two vertices, where getEndParam fails.
  startParam = 0.0;
  return eOk;
}

OdResult OdDbPolyline::getEndParam(double& endParam) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const OdUInt32 count = impl->m_vertices.length();
  if (count < 2)
    return eDegenerateGeometry;
  // A closed polyline has one more segment, from the last vertex back to the first: 4 vertices end
  // at 4 when closed and at 3 when open.
  endParam = impl->m_closed ? double(count) : double(count - 1);
  return eOk;
}

OdResult OdDbPolyline::getStartPoint(OdGePoint3d& startPoint) const {
  requireOpenForRead();
  if (OdDbPolylineImpl::getImpl(this)->m_vertices.isEmpty())
    return eDegenerateGeometry;
  getPointAt(0, startPoint);
  return eOk;
}

OdResult OdDbPolyline::getEndPoint(OdGePoint3d& endPoint) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const OdUInt32 count = impl->m_vertices.length();
  if (count == 0)
    return eDegenerateGeometry;
  // A closed curve ends where it starts, at vertex 0.
  endPoint = impl->toWorld(impl->m_vertices[impl->m_closed ? 0 : count - 1]);
  return eOk;
}

OdResult OdDbPolyline::getPointAtParam(double param, OdGePoint3d& point) const {
  double endParam = 0.0;
  const OdResult result = getEndParam(endParam);
  if (result != eOk)
    return result;
  if (param < -kTol || param > endParam + kTol)
    return eInvalidInput;
  // The end of a closed polyline would select segment `count`, one past the last vertex, so it is
  // wrapped round to the start, which is the same point.
  if (isClosed() && std::fabs(param - endParam) <= kTol)
    param = 0.0;
  const double whole = std::trunc(param);
  const OdUInt32 segment = whole <= 0.0 ? 0 : OdUInt32(whole);
  const double fraction = param - whole;
  switch (segmentType(segment)) {
  case kArc: {
    OdGeCircArc3d arc;
    getArcSegment3d(segment, arc);
    point = arc.evalPoint(arc.startAng() + (arc.endAng() - arc.startAng()) * fraction);
    break;
  }
  case kLine: {
    OdGeLineSeg3d line;
    getLineSegment3d(segment, line);
    point = line.startPoint() + (line.endPoint() - line.startPoint()) * fraction;
    break;
  }
  // A segment that is neither a line nor an arc yields its start vertex, whatever the fraction.
  default:
    getPointAt(segment, point);
    break;
  }
  return eOk;
}

OdResult OdDbPolyline::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const OdUInt32 count = impl->m_vertices.length();
  // The check for zero comes before the subtraction, which would wrap an unsigned count. A single
  // open vertex leaves no segments and is refused below.
  const OdUInt32 segments = impl->m_closed || count == 0 ? count : count - 1;
  if (segments == 0)
    return eInvalidInput;
  const double tolerance = onCurveTolerance();
  OdGePoint3d local = point;
  local.transformBy(OdGeMatrix3d::worldToPlane(impl->m_normal));
  // In plane coordinates all the vertices share one z, the elevation, so this rejects points off
  // the plane before the 2D search starts.
  if (std::fabs(local.z - impl->m_elevation) > tolerance)
    return eInvalidInput;
  const OdGePoint2d target(local.x, local.y);
  for (OdUInt32 index = 0; index < segments; ++index) {
    double fraction = 0.0;
    // The first match wins. A vertex shared by line segments 0 and 1 is found at the end of
    // segment 0 and gives 0 + 1.0 = 1.0; where the curve crosses itself, the lower parameter is
    // returned.
    if (segmentFraction(this, index, target, tolerance, fraction)) {
      param = double(index) + fraction;
      return eOk;
    }
  }
  return eInvalidInput;
}

OdResult OdDbPolyline::getDistAtParam(double param, double& dist) const {
  dist = 0.0;
  double endParam = 0.0;
  const OdResult result = getEndParam(endParam);
  if (result != eOk)
    return result;
  if (param < -kTol || param > endParam + kTol)
    return eInvalidInput;
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  OdUInt32 segment = 0;
  double fraction = 0.0;
  splitParam(impl, param, segment, fraction);
  double sum = 0.0;
  // Whole segments are summed, then a share of the last one. The share is proportional because the
  // fraction runs evenly along a chord or a sweep: with lengths 3 and 4, parameter 1.5 gives 3 +
  // 0.5 * 4 = 5.
  for (OdUInt32 index = 0; index < segment; ++index)
    sum += segmentLength(this, index);
  dist = sum + fraction * segmentLength(this, segment);
  return eOk;
}

OdResult OdDbPolyline::getParamAtDist(double dist, double& param) const {
  requireOpenForRead();
  if (dist < -kTol)
    return eInvalidInput;
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const OdUInt32 count = impl->m_vertices.length();
  const OdUInt32 segments = impl->m_closed || count == 0 ? count : count - 1;
  double result = 0.0;
  for (OdUInt32 index = 0; index < segments; ++index) {
    const double length = segmentLength(this, index);
    // Inverse of getDistAtParam: with lengths 3 and 4, distance 5 leaves 2 after the first segment
    // and gives 1 + 2 / 4 = 1.5. A distance that ends on a vertex moves on to the next segment,
    // and segments of zero length are stepped over without a division.
    if (length > dist + kTol) {
      param = result + dist / length;
      return eOk;
    }
    dist -= length;
    result += 1.0;
  }
  // All segments are used up here. Only a distance equal to the total length leaves nothing over
  // and gives the end parameter; a longer one is refused. Without segments, distance 0 gives
  // parameter 0.
  if (std::fabs(dist) > kTol)
    return eInvalidInput;
  param = result;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Derivatives

OdResult OdDbPolyline::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const {
  double endParam = 0.0;
  const OdResult result = getEndParam(endParam);
  if (result != eOk)
    return result;
  if (param < -kTol || param > endParam + kTol)
    return eInvalidInput;
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  OdUInt32 segment = 0;
  double fraction = 0.0;
  splitParam(impl, param, segment, fraction);
  switch (segmentType(segment)) {
  case kLine: {
    OdGeLineSeg3d line;
    getLineSegment3d(segment, line);
    // The fraction covers the segment in one unit of the parameter, so the derivative is the whole
    // chord and not a unit vector.
    firstDeriv = line.endPoint() - line.startPoint();
    return eOk;
  }
  case kArc: {
    OdGeCircArc2d arc;
    getArcSegment2d(segment, arc);
    const OdGeVector2d radial = arcRadial(arc, fraction);
    // The radial vector turned a quarter, right for a clockwise arc and left otherwise, so it
    // points the way the arc is travelled. A radial of (1, 0) gives (0, 1) counterclockwise and
    // (0, -1) clockwise. Its length is the radius.
    const OdGeVector2d tangent =
        arc.isClockwise() ? OdGeVector2d(radial.y, -radial.x) : OdGeVector2d(-radial.y, radial.x);
    firstDeriv = planeVectorToWorld(tangent, impl->m_normal);
    return eOk;
  }
  default:
    return eNotApplicable;
  }
}

OdResult OdDbPolyline::getSecondDeriv(double param, OdGeVector3d& secondDeriv) const {
  double endParam = 0.0;
  const OdResult result = getEndParam(endParam);
  if (result != eOk)
    return result;
  if (param < -kTol || param > endParam + kTol)
    return eInvalidInput;
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  OdUInt32 segment = 0;
  double fraction = 0.0;
  splitParam(impl, param, segment, fraction);
  switch (segmentType(segment)) {
  case kLine:
    secondDeriv = OdGeVector3d(0.0, 0.0, 0.0);
    return eOk;
  case kArc: {
    OdGeCircArc2d arc;
    getArcSegment2d(segment, arc);
    // Points from the curve to the arc's center, with the radius as its length, for either
    // direction of travel.
    secondDeriv = planeVectorToWorld(-arcRadial(arc, fraction), impl->m_normal);
    return eOk;
  }
  default:
    return eNotApplicable;
  }
}

// ---------------------------------------------------------------------------------------------
// Area, plane and reversal

OdResult OdDbPolyline::getArea(double& area) const {
  requireOpenForRead();
  area = 0.0;
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const OdUInt32 count = impl->m_vertices.length();
  if (count < 2)
    return eOk;
  // The triangles summed below stop at the chords, so what lies between an arc and its chord is
  // added separately.
  const auto arcArea = [&](OdUInt32 index) {
    const OdUInt32 end = impl->segmentEnd(index);
    return bulgeSegmentArea(impl->m_vertices[index], impl->m_vertices[end], impl->bulgeAt(index));
  };
  // The fan of triangles starts at the first vertex whose segment has an extent. If there is none,
  // the area stays 0 and the call still succeeds.
  OdUInt32 pivot = 0;
  while (pivot < count && segmentType(pivot) == kCoincident)
    ++pivot;
  if (pivot >= count)
    return eOk;
  double sum = 0.0;
  // The pivot's own segment starts at the fan's origin and spans no triangle, so only its arc part
  // can count.
  if (segmentType(pivot) == kArc)
    sum += arcArea(pivot);
  const OdGePoint2d& origin = impl->m_vertices[pivot];
  for (OdUInt32 current = pivot + 1; current < count; ++current) {
    const OdUInt32 next = current + 1 < count ? current + 1 : 0;
    const SegType type = segmentType(current);
    if (type == kArc)
      sum += arcArea(current);
    if (type == kLine || type == kArc) {
      const OdGeVector2d toCurrent = impl->m_vertices[current] - origin;
      const OdGeVector2d toNext = impl->m_vertices[next] - origin;
      // Signed triangle from the pivot to both ends of the segment. For the square (0,0), (2,0),
      // (2,2), (0,2) the terms are 2, 2 and 0, giving 4. An open polyline is measured as if a
      // straight chord closed it, since a closing line to the pivot would add nothing.
      sum += 0.5 * (toCurrent.x * toNext.y - toCurrent.y * toNext.x);
    }
  }
  // The sum is negative for a clockwise outline, so the sign is dropped only at the end, after the
  // partial areas have offset each other.
  area = std::fabs(sum);
  return eOk;
}

OdResult OdDbPolyline::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  planarity = 1;
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  if (impl->m_vertices.isEmpty())
    return eDegenerateGeometry;
  // The plane's origin is the first vertex in world coordinates, so it already includes the
  // elevation.
  plane.set(impl->toWorld(impl->m_vertices[0]), impl->m_normal);
  return eOk;
}

void OdDbPolyline::reverseCurve() {
  requireOpenForWrite();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const OdUInt32 count = impl->m_vertices.length();
  if (count == 0)
    return;
  const OdGePoint2d constant(impl->m_constantWidth, impl->m_constantWidth);
  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  OdGePoint2dArray widths;
  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> identifiers;
  vertices.resize(count);
  bulges.resize(count, 0.0);
  widths.resize(count, constant);
  identifiers.resize(count, 0);
  for (OdUInt32 j = 0; j < count; ++j) {
    const OdUInt32 old = count - 1 - j;
    vertices[j] = impl->m_vertices[old];
    identifiers[j] = old < impl->m_vertexIds.length() ? impl->m_vertexIds[old] : 0;
    OdUInt32 segment = 0;
    // Segment data shifts by one against the vertices, because an entry belongs to the segment
    // leaving its vertex. With 4 vertices, new segment 0 runs from old vertex 3 to 2, which was
    // old segment 2. The closing segment keeps index 3 when the polyline is closed.
    if (j + 1 < count)
      segment = count - 2 - j;
    else if (impl->m_closed)
      segment = count - 1;
    else
      continue; // the new last vertex of an open polyline: bulge 0, the constant width
    // An arc travelled backwards bends to the other side, so its bulge changes sign.
    bulges[j] = -impl->bulgeAt(segment);
    const OdGePoint2d pair = segment < impl->m_widths.length() ? impl->m_widths[segment] : constant;
    // The start width and end width trade places along with the ends of the segment.
    widths[j] = OdGePoint2d(pair.y, pair.x);
  }
  impl->m_vertices = vertices;
  // An empty array stays empty, so a polyline without its own bulges, widths or identifiers does
  // not gain arrays of default values.
  if (!impl->m_bulges.isEmpty())
    impl->m_bulges = bulges;
  if (!impl->m_widths.isEmpty())
    impl->m_widths = widths;
  if (!impl->m_vertexIds.isEmpty())
    impl->m_vertexIds = identifiers;
}

bool OdDbPolyline::onSegmentAt(OdUInt32 index, const OdGePoint2d& point, double& param) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const OdUInt32 bound = impl->m_vertices.length() + (impl->m_closed ? 1 : 0);
  if (index >= bound)
    return false;
  param = 0.0;
  double fraction = 0.0;
  // The point is in plane coordinates, and the global tolerance applies here without the 1e-6
  // floor that getParamAtPoint uses. On success the parameter counts along the whole polyline, not
  // just this segment.
  if (!segmentFraction(this, index, point, OdGeContext::tol.equalPoint(), fraction))
    return false;
  param = double(index) + fraction;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Transformation, explode and subentities

OdResult OdDbPolyline::subTransformBy(const OdGeMatrix3d& transform) {
  // Scaling that differs by direction would turn an arc into an ellipse, which a bulge cannot
  // describe. The test comes before anything is changed.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  // Must be taken before baseTransformBy: the map needs the frame of the old normal on this side
  // and the frame of the normal held after that call on the other.
  const OdGeMatrix3d oldPlane = OdGeMatrix3d::planeToWorld(impl->m_normal);
  impl->baseTransformBy(transform);
  // The product applies from right to left: old plane to world, then the transform, then world to
  // new plane. It takes stored vertices straight to their new 2D values.
  OdGeMatrix3d map = OdGeMatrix3d::worldToPlane(impl->m_normal);
  map.postMultBy(transform);
  map.postMultBy(oldPlane);
  double elevation = 0.0;
  for (OdGePoint2d& vertex : impl->m_vertices) {
    // Each vertex is lifted to the old elevation, so m_elevation may be overwritten only after the
    // loop. The mapped vertices share one z, so the last one supplies the new value.
    OdGePoint3d point(vertex.x, vertex.y, impl->m_elevation);
    point.transformBy(map);
    vertex.set(point.x, point.y);
    elevation = point.z;
  }
  impl->m_elevation = elevation;
  // Widths are lengths and follow the scale, while bulges are ratios and keep their size.
  const double scale = transform.scale();
  impl->m_constantWidth *= scale;
  for (OdGePoint2d& pair : impl->m_widths)
    pair.set(pair.x * scale, pair.y * scale);
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  OdGeVector3d yAxis = OdGeVector3d::kYAxis;
  xAxis.transformBy(map);
  yAxis.transformBy(map);
  // A negative z means the map mirrors the plane's own axes, so left and right turns swap.
  // Mirroring x while the normal stays +Z sends the axes to (-1,0,0) and (0,1,0), whose cross
  // product has z = -1, and the bulges flip.
  if (xAxis.crossProduct(yAxis).z < 0.0) {
    for (double& bulge : impl->m_bulges)
      bulge = -bulge;
  }
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDbPolyline::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const OdUInt32 count = impl->m_vertices.length();
  if (count == 0)
    return eDegenerateGeometry;
  // The translation is applied first, then the rotation to the world, so the pieces can be built
  // from points with z = 0.
  OdGeMatrix3d placement = OdGeMatrix3d::planeToWorld(impl->m_normal);
  placement.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, impl->m_elevation)));
  // A lone vertex counts as one segment; the modulo below brings it back to itself, and it becomes
  // a line of zero length.
  const OdUInt32 segments = impl->m_closed || count == 1 ? count : count - 1;
  for (OdUInt32 index = 0; index < segments; ++index) {
    const OdGePoint2d& start = impl->m_vertices[index];
    const OdGePoint2d& end = impl->m_vertices[(index + 1) % count];
    const double bulge = impl->bulgeAt(index);
    OdDbEntityPtr piece;
    // Both tests are needed: a flat bulge has no finite radius, and coincident ends leave no chord
    // to build an arc on. Such segments become lines, so there is one piece per segment.
    if (std::fabs(bulge) > kTol && start.distanceTo(end) > OdGeContext::tol.equalPoint()) {
      const OdGeCircArc2d arc(start, end, bulge, false);
      const double reference = std::atan2(arc.refVec().y, arc.refVec().x);
      OdGePoint3d center(arc.center().x, arc.center().y, 0.0);
      center.transformBy(placement);
      const OdDbArcPtr arcEntity = OdDbArc::createObject();
      arcEntity->setPropertiesFrom(this);
      arcEntity->setNormal(impl->m_normal);
      arcEntity->setCenter(center);
      arcEntity->setRadius(arc.radius());
      // The arc entity runs counterclockwise, so a clockwise segment has its angles subtracted
      // from the reference and its ends swapped. With the reference at 90 degrees and angles 0 to
      // 90, it becomes an arc from 0 to 90 degrees.
      if (arc.isClockwise()) {
        arcEntity->setStartAngle(reference - arc.endAng());
        arcEntity->setEndAngle(reference - arc.startAng());
      } else {
        arcEntity->setStartAngle(reference + arc.startAng());
        arcEntity->setEndAngle(reference + arc.endAng());
      }
      arcEntity->setThickness(impl->m_thickness);
      piece = arcEntity;
    } else {
      OdGePoint3d from(start.x, start.y, 0.0);
      OdGePoint3d to(end.x, end.y, 0.0);
      from.transformBy(placement);
      to.transformBy(placement);
      const OdDbLinePtr line = OdDbLine::createObject();
      line->setPropertiesFrom(this);
      line->setStartPoint(from);
      line->setEndPoint(to);
      line->setThickness(impl->m_thickness);
      line->setNormal(impl->m_normal);
      piece = line;
    }
    // Pieces are added in segment order after whatever the array already holds.
    entities.append(OdRxObjectPtr(piece.get()));
  }
  return eOk;
}

OdResult OdDbPolyline::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                           const OdGePoint3d&, const OdGeMatrix3d&,
                                           OdDbSubentityPathArray& paths,
                                           const OdDbObjectIdArray*) const {
  requireOpenForRead();
  const OdUInt32 count = OdDbPolylineImpl::getImpl(this)->m_vertices.length();
  // Markers count from 1 up to the number of vertices. The test for less than 1 runs first, so a
  // negative marker never reaches the unsigned cast, where it would turn into a huge number.
  if ((type != OdDb::kEdgeSubentType && type != OdDb::kVertexSubentType) || selectionMarker < 1 ||
      OdUInt64(selectionMarker) > count)
    return eInvalidInput;
  OdDbObjectIdArray ids;
  ids.append(objectId());
  // The marker is used unchanged as the subentity index, so marker 3 gives edge 3 or vertex 3
  // according to the type. The path holds only the polyline's own id.
  paths.append(OdDbSubentityPath(ids, type, OdInt32(selectionMarker)));
  return eOk;
}

OdResult OdDbPolyline::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                   OdGsMarkerArray& markers) const {
  requireOpenForRead();
  const OdUInt32 count = OdDbPolylineImpl::getImpl(this)->m_vertices.length();
  const OdInt32 index = path.index();
  if ((path.type() != OdDb::kEdgeSubentType && path.type() != OdDb::kVertexSubentType) ||
      index < 1 || OdUInt32(index) > count)
    return eInvalidInput;
  // Inverse of subSubentityQuery17: the index is the marker. An edge and a vertex with the same
  // index share one marker, so the type cannot be told from the marker alone.
  markers.append(OdGsMarker(index));
  return eOk;
}
