// 2D polyline geometry: curve queries over the bulged chain, plane, area, transformation,
// explode into lines and arcs, subentity markers and drawing.

#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <vector>

namespace {

// Geometric tolerance in drawing units, and also the threshold below which a bulge, a parameter or
// a fraction counts as zero.
constexpr double kTol = 1e-10;
// One plus the tolerance: getDistAtParam lets a remaining parameter that rounding has pushed just
// above 1 still end on the current segment instead of spilling into the next one.
constexpr double kParamSlack = 1.0000000001;

// Bulges within the tolerance are handled as straight lines, because the radius of such a flat arc
// grows towards infinity.
bool isBulged(double bulge) {
  return std::fabs(bulge) > kTol;
}

// One vertex of the curve (spline control points left out): its OCS point and bulge.
struct CurveVertex {
  // x and y only; the z of the stored position is dropped, and the elevation is added when results
  // go back to world coordinates.
  OdGePoint2d point;
  // Shapes the segment that leaves this vertex, so the bulge of the last vertex matters only on a
  // closed chain.
  double bulge = 0.0;
};

// The vertices the curve is made of, in list order.
struct Chain {
  std::vector<CurveVertex> vertices;
  bool closed = false;

  std::size_t count() const { return vertices.size(); }
  // n − 1 for an open polyline, n for a closed one (0 without vertices).
  std::size_t segmentCount() const {
    const std::size_t n = count();
    return closed || n == 0 ? n : n - 1;
  }
  // Whether vertex i can start a walk: i < n, or i == n on a closed polyline (wrapping to V0).
  bool seekSegmentStart(std::size_t i) const {
    return i < count() || (closed && i == count() && i != 0);
  }
  // Wraps by modulo, so index n gives V0. The chain must not be empty, since the modulo would
  // divide by zero; callers check the count first or loop over segments.
  const CurveVertex& at(std::size_t i) const { return vertices[i % count()]; }
  // The vertex after the walk's vertex i; false past the last vertex of an open polyline.
  bool nextSegmentPoint(std::size_t i, OdGePoint2d& point) const {
    const std::size_t n = count();
    if (i + 1 < n) {
      point = vertices[i + 1].point;
      return true;
    }
    if (!closed || n == 0)
      return false;
    // With a single vertex on a closed chain this returns the vertex itself, giving one segment of
    // zero length.
    point = vertices[(i + 1) % n].point;
    return true;
  }
  // The last segment from the end of the list: the second-to-last and the last vertex, and the
  // bulge of the first of them; false with fewer than two vertices.
  bool lastSegmentPoints(OdGePoint2d& start, OdGePoint2d& end, double& bulge) const {
    const std::size_t n = count();
    if (n < 2)
      return false;
    start = vertices[n - 2].point;
    end = vertices[n - 1].point;
    bulge = vertices[n - 2].bulge;
    return true;
  }
};

// Takes a fresh snapshot of the vertex list on each call, which spares the queries from filtering
// vertices themselves. Results are plain copies, so no vertex object has to stay open after it
// returns.
Chain chainOf(const OdDb2dPolylineImpl* impl) {
  Chain chain;
  chain.closed = (impl->m_polyFlags & OdPolylineBaseImpl::kClosed) != 0;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
    const OdDb2dVertex* vertex = dynamic_cast<const OdDb2dVertex*>(object.get());
    if (!vertex)
      continue;
    const OdDb2dVertexImpl* data = OdDb2dVertexImpl::getImpl(vertex);
    // Control points belong to the spline frame and do not lie on the curve; keeping them would
    // shift the parameters and add false segments.
    if (data->m_vertexFlags & OdDb2dVertex::kSplineControlVertex)
      continue;
    chain.vertices.push_back({OdGePoint2d(data->m_position.x, data->m_position.y), data->m_bulge});
  }
  return chain;
}

// The 2D arc of a bulged segment; coincident ends make the geometry library throw 5.
OdGeCircArc2d arcOf(const OdGePoint2d& start, const OdGePoint2d& end, double bulge) {
  // With the last argument false the bulge is read as the tangent of a quarter of the sweep, the
  // same meaning bulgeSegmentArea relies on: bulge 1 is a half circle, and a positive sign runs
  // counterclockwise.
  return OdGeCircArc2d(start, end, bulge, false);
}

// Fraction 0 gives the start and 1 the end. The angle is interpolated linearly, so equal steps of
// the fraction cover equal lengths along the arc, which lets getDistAtParam multiply a length by a
// parameter.
OdGePoint2d arcPointAt(const OdGeCircArc2d& arc, double fraction) {
  return arc.evalPoint(arc.startAng() + fraction * (arc.endAng() - arc.startAng()));
}

// The exact length of an arc: its radius times its sweep.
double arcLength(const OdGeCircArc2d& arc) {
  return arc.radius() * std::fabs(arc.endAng() - arc.startAng());
}

double segmentLength(const OdGePoint2d& start, const OdGePoint2d& end, double bulge) {
  if (isBulged(bulge))
    return arcLength(arcOf(start, end, bulge));
  return start.distanceTo(end);
}

// The fraction of the arc's sweep at which the point lies on it; false when it is off the arc.
bool arcFractionOf(const OdGeCircArc2d& arc, const OdGePoint2d& point, double& fraction) {
  const OdGeVector2d radial = point - arc.center();
  // Compares the distance to the centre with the radius first, so the angle below is worked out
  // just for points on the full circle.
  if (std::fabs(radial.length() - arc.radius()) > kTol)
    return false;
  const OdGeVector2d reference = arc.refVec();
  // Signed angle from the reference vector to the point, from the cross and dot products, in the
  // range −π to π and positive counterclockwise.
  double angle =
      std::atan2(reference.x * radial.y - reference.y * radial.x, reference.dotProduct(radial));
  // Arc angles grow in the direction of travel, so the sign is flipped for a clockwise arc before
  // comparing with startAng and the sweep.
  if (arc.isClockwise())
    angle = -angle;
  const double sweep = arc.endAng() - arc.startAng();
  angle -= arc.startAng();
  // Brings the angle into the turn that begins at the arc's start. Values down to −kTol stay as
  // they are; otherwise a point a hair before the start would jump to almost a full turn and be
  // rejected.
  while (angle < -kTol)
    angle += 2.0 * 3.14159265358979323846;
  // Dividing the tolerance by the radius turns a distance into an angle, so the slack at the far
  // end is the same length on small and large arcs. The zero test also protects the division
  // below.
  if (sweep == 0.0 || angle > sweep + kTol / arc.radius())
    return false;
  // For a half circle from (0,0) to (2,0) with bulge 1, the centre is (1,0) and the sweep π; the
  // point (1,−1) lies π/2 along it, so the fraction is 0.5.
  fraction = angle / sweep;
  return true;
}

// Turns an OCS direction into a world one. The elevation is left out on purpose: a derivative is a
// direction, and shifting the plane does not change it.
OdGeVector3d toWorldVector(const OdDb2dPolylineImpl* impl, const OdGeVector2d& vector) {
  OdGeVector3d world(vector.x, vector.y, 0.0);
  world.transformBy(OdGeMatrix3d::planeToWorld(impl->m_normal));
  return world;
}

// Plane to world, then up by the elevation: OCS points at z 0 to world coordinates.
OdGeMatrix3d ocsToWorld(const OdDb2dPolylineImpl* impl) {
  OdGeMatrix3d matrix = OdGeMatrix3d::planeToWorld(impl->m_normal);
  // Multiplying on the right makes the translation act on a point first, while it is still in OCS,
  // so the lift runs along the polyline's normal and not along world Z.
  matrix.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, impl->m_elevation)));
  return matrix;
}

} // namespace

// Signed area between the chord and its arc, from r²/2 · (θ − sin θ), positive for a
// counterclockwise bulge. With bulge 1 and a chord of 2, θ is π, the radius 1 and the area π/2,
// about 1.571. It also holds for sweeps beyond a half circle, where sin θ turns negative and the
// area exceeds half the disc.
double bulgeSegmentArea(const OdGePoint2d& start, const OdGePoint2d& end, double bulge) {
  if (bulge == 0.0)
    return 0.0;
  const double angle = 4.0 * std::atan(std::fabs(bulge));
  const double halfSine = std::sin(angle / 2.0);
  // Guards the radius division for bulges so small that the sine underflows to zero.
  if (halfSine == 0.0)
    return 0.0;
  const double radius = start.distanceTo(end) / (2.0 * halfSine);
  const double area = radius * radius / 2.0 * (angle - std::sin(angle));
  return bulge > 0.0 ? area : -area;
}

// ---------------------------------------------------------------------------------------------
// Curve queries

OdResult OdDb2dPolyline::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  // The plane passes through the OCS origin raised by the elevation, not through the world origin
  // or the first vertex.
  plane.set(impl->toWorld(OdGePoint2d(0.0, 0.0)), impl->m_normal);
  planarity = 1;
  return eOk;
}

OdResult OdDb2dPolyline::getStartParam(double& startParam) const {
  requireOpenForRead();
  startParam = 0.0;
  return eOk;
}

// The parameter advances by 1 per segment, so the end equals the segment count: 3 for an open
// polyline of four vertices, 4 for a closed one. A lone vertex on an open polyline has no segment
// and fails here, although getStartPoint accepts it.
OdResult OdDb2dPolyline::getEndParam(double& endParam) const {
  requireOpenForRead();
  const Chain chain = chainOf(OdDb2dPolylineImpl::getImpl(this));
  if (chain.segmentCount() == 0)
    return eDegenerateGeometry;
  endParam = double(chain.segmentCount());
  return eOk;
}

OdResult OdDb2dPolyline::getStartPoint(OdGePoint3d& startPoint) const {
  requireOpenForRead();
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const Chain chain = chainOf(impl);
  if (chain.count() == 0)
    return eDegenerateGeometry;
  startPoint = impl->toWorld(chain.vertices.front().point);
  return eOk;
}

// A closed polyline ends where it starts, so V0 is returned; an open one ends at its last vertex.
OdResult OdDb2dPolyline::getEndPoint(OdGePoint3d& endPoint) const {
  requireOpenForRead();
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const Chain chain = chainOf(impl);
  if (chain.count() == 0)
    return eDegenerateGeometry;
  endPoint =
      impl->toWorld(chain.closed ? chain.vertices.front().point : chain.vertices.back().point);
  return eOk;
}

OdResult OdDb2dPolyline::getPointAtParam(double param, OdGePoint3d& point) const {
  requireOpenForRead();
  if (param < -kTol)
    return eInvalidInput;
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const Chain chain = chainOf(impl);
  // The whole part of the parameter picks the vertex and the rest is the position within its
  // segment: 2.25 is a quarter of the way from vertex 2 to vertex 3. A tiny negative value from
  // rounding is clamped so that the unsigned conversion sees 0.
  const double whole = std::floor(param < 0.0 ? 0.0 : param);
  const std::size_t index = std::size_t(whole);
  const double fraction = param - whole;
  if (chain.count() == 0 || !chain.seekSegmentStart(index))
    return eInvalidInput;
  OdGePoint2d result = chain.at(index).point;
  // A fraction within the tolerance returns the vertex itself. This is what makes the end
  // parameter of an open polyline work, since its last vertex has no successor to ask for.
  if (fraction > kTol) {
    const double bulge = chain.at(index).bulge;
    OdGePoint2d end;
    // The modulo maps index n of a closed chain back to V0 before its successor is looked up.
    if (!chain.nextSegmentPoint(index % chain.count(), end))
      return eInvalidInput;
    if (isBulged(bulge))
      result = arcPointAt(arcOf(result, end, bulge), fraction);
    else
      result = result + (end - result) * fraction;
  }
  point = impl->toWorld(result);
  return eOk;
}

// Moves the point into OCS, then walks the segments and returns the first match. A vertex shared
// by two segments is found as the end of the earlier one, which gives the same parameter, and the
// start of a closed polyline yields 0 rather than n.
OdResult OdDb2dPolyline::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  OdGePoint3d local = point;
  local.transformBy(OdGeMatrix3d::worldToPlane(impl->m_normal));
  // The matrix only rotates, so the local z can be compared with the elevation directly; points
  // off the plane are refused and not projected.
  if (std::fabs(local.z - impl->m_elevation) > kTol)
    return eInvalidInput;
  const OdGePoint2d target(local.x, local.y);
  const Chain chain = chainOf(impl);
  const OdGeTol tolerance(kTol, kTol);
  for (std::size_t k = 0; k < chain.segmentCount(); ++k) {
    const OdGePoint2d start = chain.at(k).point;
    OdGePoint2d end;
    chain.nextSegmentPoint(k, end);
    const double bulge = chain.at(k).bulge;
    // Coincident ends would make arcOf throw, so such a segment goes on to the zero-length test
    // below.
    if (isBulged(bulge) && !start.isEqualTo(end)) {
      double fraction = 0.0;
      if (arcFractionOf(arcOf(start, end, bulge), target, fraction)) {
        param = double(k) + fraction;
        return eOk;
      }
      continue;
    }
    const OdGeVector2d chord = end - start;
    const double lengthSquared = chord.lengthSquared();
    // A zero-length segment has no direction to project on, and dividing by its squared length
    // would fail; it matches just a point at its start.
    if (lengthSquared <= kTol * kTol) {
      if (target.isEqualTo(start, tolerance)) {
        param = double(k);
        return eOk;
      }
      continue;
    }
    // Position of the point's projection along the chord, 0 at the start and 1 at the end; the
    // distance test that follows rejects points beside the segment.
    const double t = (target - start).dotProduct(chord) / lengthSquared;
    if (t < -kTol || t > 1.0 + kTol)
      continue;
    if ((start + chord * t).distanceTo(target) <= kTol) {
      param = double(k) + t;
      return eOk;
    }
  }
  return eInvalidInput;
}

// Adds up whole segments and takes one off the parameter for each, then a share of the segment
// where it runs out. With lengths 3 and 4, parameter 1.5 gives 3 + 0.5 · 4 = 5.
OdResult OdDb2dPolyline::getDistAtParam(double param, double& dist) const {
  requireOpenForRead();
  dist = 0.0;
  if (param < -kTol)
    return eInvalidInput;
  const Chain chain = chainOf(OdDb2dPolylineImpl::getImpl(this));
  if (chain.count() == 0)
    return eDegenerateGeometry;
  const std::size_t segments = chain.segmentCount();
  for (std::size_t k = 0; k < segments; ++k) {
    // Past the closing segment the loop stops with more than 1 left in param, which the final
    // check turns into eInvalidInput.
    const bool closing = chain.closed && k + 1 == segments;
    if (closing && param > kParamSlack)
      break;
    OdGePoint2d end;
    chain.nextSegmentPoint(k, end);
    const double length = segmentLength(chain.at(k).point, end, chain.at(k).bulge);
    if (param <= kParamSlack) {
      dist += length * param;
      return eOk;
    }
    dist += length;
    param -= 1.0;
  }
  // Reached with a remainder of zero by a lone vertex at parameter 0, which has no segments and
  // distance 0.
  return std::fabs(param) > kTol ? eInvalidInput : eOk;
}

// Inverse of getDistAtParam for open polylines: with lengths 3 and 4, distance 5 leaves 2 on the
// second segment and gives 1 + 2/4 = 1.5. Closed polylines also accept distances beyond one lap.
OdResult OdDb2dPolyline::getParamAtDist(double dist, double& param) const {
  requireOpenForRead();
  if (dist < -kTol)
    return eInvalidInput;
  const Chain chain = chainOf(OdDb2dPolylineImpl::getImpl(this));
  if (chain.count() == 0)
    return eDegenerateGeometry;
  // The walk's segment lengths: arcs only where the ends differ.
  const std::size_t segments = chain.segmentCount();
  std::vector<double> lengths(segments);
  double total = 0.0;
  for (std::size_t k = 0; k < segments; ++k) {
    const OdGePoint2d start = chain.at(k).point;
    OdGePoint2d end;
    chain.nextSegmentPoint(k, end);
    const double bulge = chain.at(k).bulge;
    lengths[k] = isBulged(bulge) && !start.isEqualTo(end) ? arcLength(arcOf(start, end, bulge))
                                                          : start.distanceTo(end);
    total += lengths[k];
  }
  double result = 0.0;
  if (chain.closed && dist > total + kTol) {
    // A lap that consumes nothing never ends; whole laps are counted at once.
    if (total <= kTol)
      return eInvalidInput;
    // On a closed square of side 1, distance 9.5 is 2 laps of 4 with 1.5 left over; result starts
    // at 8 and the walk below brings it to 9.5.
    const double laps = std::floor(dist / total);
    dist -= laps * total;
    // Rounding in the subtraction can leave a value just below zero, which would give a parameter
    // before the start of the lap.
    if (dist < 0.0)
      dist = 0.0;
    result = laps * double(segments);
  }
  for (std::size_t k = 0; k < segments; ++k) {
    const double length = lengths[k];
    if (dist <= length + kTol) {
      // On a zero-length segment the result stays at its starting vertex, as there is no length to
      // divide by.
      if (std::fabs(length) > kTol)
        result += dist / length;
      param = result;
      return eOk;
    }
    result += 1.0;
    dist -= length;
  }
  // An open polyline of one vertex has no segments, so the loop did not run; distance 0 is still
  // its start.
  if (chain.count() == 1 && dist <= kTol) {
    param = 0.0;
    return eOk;
  }
  return eInvalidInput;
}

OdResult OdDb2dPolyline::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const {
  requireOpenForRead();
  if (param < -kTol)
    return eInvalidInput;
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const Chain chain = chainOf(impl);
  if (chain.count() == 0)
    return eInvalidInput;
  const double whole = std::floor(param < 0.0 ? 0.0 : param);
  std::size_t index = std::size_t(whole);
  double fraction = param - whole;
  const double segments = double(chain.segmentCount());
  if (index > 0) {
    if (param > segments + kTol)
      return eInvalidInput;
    // The end parameter has no segment of its own, so the last segment is used at its far end. The
    // range check above has already refused the case of zero segments, so the subtraction cannot
    // wrap around.
    if (std::fabs(double(index) - segments) <= kTol) {
      index = chain.segmentCount() - 1;
      fraction = 1.0;
    }
  }
  if (!chain.seekSegmentStart(index))
    return eInvalidInput;
  OdGePoint2d start = chain.at(index).point;
  double bulge = chain.at(index).bulge;
  OdGePoint2d end;
  if (!chain.nextSegmentPoint(index % chain.count(), end)) {
    if (!chain.lastSegmentPoints(start, end, bulge))
      return eInvalidInput;
    fraction = 1.0;
  }
  // On a straight segment the derivative is the whole chord, since the parameter covers it in one
  // unit.
  OdGeVector2d derivative = end - start;
  if (isBulged(bulge)) {
    const OdGeCircArc2d arc = arcOf(start, end, bulge);
    const OdGeVector2d radial = arcPointAt(arc, fraction) - arc.center();
    // The radial vector turned a quarter in the direction of travel, so its length is the radius.
    // For bulge 1 from (0,0) to (2,0), the radial at the start is (−1,0) and the tangent (0,−1),
    // heading down into the lower half circle.
    derivative =
        arc.isClockwise() ? OdGeVector2d(radial.y, -radial.x) : OdGeVector2d(-radial.y, radial.x);
  }
  firstDeriv = toWorldVector(impl, derivative);
  return eOk;
}

OdResult OdDb2dPolyline::getSecondDeriv(double param, OdGeVector3d& secondDeriv) const {
  requireOpenForRead();
  if (param < -kTol)
    return eInvalidInput;
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const Chain chain = chainOf(impl);
  if (chain.count() == 0)
    return eInvalidInput;
  const double whole = std::floor(param < 0.0 ? 0.0 : param);
  const std::size_t index = std::size_t(whole);
  if (!chain.seekSegmentStart(index))
    return eInvalidInput;
  OdGePoint2d start = chain.at(index).point;
  double bulge = chain.at(index).bulge;
  OdGePoint2d end;
  double fraction = param - whole;
  // At the last vertex of an open polyline the final segment is used at its end instead; a closed
  // one wraps to V0 and continues with the first segment.
  if (!chain.nextSegmentPoint(index % chain.count(), end)) {
    if (!chain.lastSegmentPoints(start, end, bulge))
      return eInvalidInput;
    fraction = 1.0;
  }
  // Stays zero on straight segments. On an arc it becomes the vector from the curve point to the
  // centre, with the radius as its length.
  OdGeVector2d derivative(0.0, 0.0);
  if (isBulged(bulge)) {
    const OdGeCircArc2d arc = arcOf(start, end, bulge);
    derivative = arc.center() - arcPointAt(arc, fraction);
  }
  secondDeriv = toWorldVector(impl, derivative);
  return eOk;
}

OdResult OdDb2dPolyline::getArea(double& area) const {
  requireOpenForRead();
  const Chain chain = chainOf(OdDb2dPolylineImpl::getImpl(this));
  const std::size_t n = chain.count();
  if (n == 0)
    return eDegenerateGeometry;
  const OdGePoint2d origin = chain.vertices[0].point;
  double sum = 0.0;
  // Sums signed triangles fanned out from V0, counterclockwise ones positive, so concave outlines
  // cancel correctly. Fewer than three vertices add nothing. An open polyline is measured as if a
  // straight line joined its ends.
  for (std::size_t k = 2; k < n; ++k) {
    const OdGePoint2d& current = chain.vertices[k].point;
    const OdGePoint2d& previous = chain.vertices[k - 1].point;
    sum += ((current.y - origin.y) * (previous.x - origin.x) -
            (current.x - origin.x) * (previous.y - origin.y)) /
           2.0;
  }
  for (std::size_t k = 0; k < chain.segmentCount(); ++k) {
    const double bulge = chain.at(k).bulge;
    if (!isBulged(bulge))
      continue;
    OdGePoint2d end;
    chain.nextSegmentPoint(k, end);
    const OdGePoint2d start = chain.at(k).point;
    arcOf(start, end, bulge); // coincident ends throw as for the other queries
    // The signs match the triangles: an arc bulging outwards adds and one bulging inwards
    // subtracts, whichever way the outline runs. A counterclockwise 2 by 2 square with bulge 1 on
    // one side gives 4 + π/2, about 5.571.
    sum += bulgeSegmentArea(start, end, bulge);
  }
  // The sign only tells the direction of the outline, so it is dropped at the very end; taking
  // absolute values earlier would spoil the cancelling.
  area = std::fabs(sum);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Transformation, explode and subentities

OdResult OdDb2dPolyline::subTransformBy(const OdGeMatrix3d& transform) {
  // Arcs would become ellipses under other matrices, which a bulge cannot express. The test comes
  // before the object is opened for writing, so a refused call changes nothing.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const double scale = transform.scale();
  impl->m_defaultStartWidth *= scale;
  impl->m_defaultEndWidth *= scale;
  // Must be read before baseTransformBy, because the map below needs the old plane on its right
  // and the plane of the updated normal on its left.
  const OdGeMatrix3d oldPlane = OdGeMatrix3d::planeToWorld(impl->m_normal);
  impl->baseTransformBy(transform);
  OdGeMatrix3d map = OdGeMatrix3d::worldToPlane(impl->m_normal);
  map.postMultBy(transform);
  // Read from right to left: old OCS to world, the transformation, then world to new OCS. Vertices
  // are stored in OCS, so they need this map and not the plain transformation.
  map.postMultBy(oldPlane);
  OdGePoint3d elevationPoint(0.0, 0.0, impl->m_elevation);
  elevationPoint.transformBy(map);
  // With a normal of +Z before and after, elevation 2 and a move by (0,0,5), the mapped point has
  // z 7, which becomes the new elevation.
  impl->m_elevation = elevationPoint.z;
  const bool mirror = transform.determinant() < 0.0;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(OdDb::kForWrite, false);
    OdDb2dVertex* vertex = dynamic_cast<OdDb2dVertex*>(object.get());
    if (!vertex)
      continue;
    // Spline control vertices are not filtered out here, so the frame moves along with the curve.
    OdDb2dVertexImpl::getImpl(vertex)->transformData(map, scale, mirror);
    // Extended data takes the world transformation, unlike the OCS vertex data above.
    vertex->transformXDataBy(transform);
    if (!vertex->objectId().isNull())
      vertex->downgradeToRead();
  }
  transformXDataBy(transform);
  return eOk;
}

// Creates one arc or line per segment, in chain order, with the polyline's properties and
// thickness. Vertex widths are not read. Coincident ends become a zero-length line even when
// bulged, which avoids the throw in arcOf.
OdResult OdDb2dPolyline::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const Chain chain = chainOf(impl);
  const std::size_t n = chain.count();
  if (n == 0)
    return eDegenerateGeometry;
  const OdGeMatrix3d toWorld = ocsToWorld(impl);
  // A lone vertex still yields one piece, a line from the point to itself.
  const std::size_t segments = chain.closed || n == 1 ? n : n - 1;
  for (std::size_t k = 0; k < segments; ++k) {
    const OdGePoint2d start = chain.vertices[k].point;
    const OdGePoint2d end = chain.vertices[(k + 1) % n].point;
    const double bulge = chain.vertices[k].bulge;
    OdDbEntityPtr piece;
    if (isBulged(bulge) && !start.isEqualTo(end)) {
      const OdGeCircArc2d arc = arcOf(start, end, bulge);
      const OdGeVector2d reference = arc.refVec();
      const double angle = std::atan2(reference.y, reference.x);
      const double sweep = arc.endAng() - arc.startAng();
      OdGePoint3d center(arc.center().x, arc.center().y, 0.0);
      center.transformBy(toWorld);
      const OdDbArcPtr arcEntity = OdDbArc::createObject();
      arcEntity->setPropertiesFrom(this);
      arcEntity->setNormal(impl->m_normal);
      arcEntity->setCenter(center);
      arcEntity->setRadius(arc.radius());
      if (arc.isClockwise()) {
        // Arc entities run counterclockwise, so a clockwise segment is stored from its end to its
        // start. With bulge −1 from (0,0) to (2,0) and the reference vector pointing at the start,
        // angle and sweep are both π, giving 0 to π, the upper half circle.
        arcEntity->setStartAngle(angle - sweep);
        arcEntity->setEndAngle(angle);
      } else {
        arcEntity->setStartAngle(angle);
        arcEntity->setEndAngle(angle + sweep);
      }
      arcEntity->setThickness(impl->m_thickness);
      piece = arcEntity;
    } else {
      OdGePoint3d from(start.x, start.y, 0.0);
      OdGePoint3d to(end.x, end.y, 0.0);
      from.transformBy(toWorld);
      to.transformBy(toWorld);
      const OdDbLinePtr line = OdDbLine::createObject();
      line->setPropertiesFrom(this);
      line->setStartPoint(from);
      line->setEndPoint(to);
      line->setThickness(impl->m_thickness);
      line->setNormal(impl->m_normal);
      piece = line;
    }
    entities.append(OdRxObjectPtr(piece.get()));
  }
  return eOk;
}

OdResult OdDb2dPolyline::explodeGeometry(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdGiDrawObjectForExplodePolylineGeometry drawer;
  return drawer.explode(this, entities);
}

OdResult OdDb2dPolyline::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                             const OdGePoint3d&, const OdGeMatrix3d&,
                                             OdDbSubentityPathArray& paths,
                                             const OdDbObjectIdArray*) const {
  requireOpenForRead();
  const std::size_t count = chainOf(OdDb2dPolylineImpl::getImpl(this)).count();
  // Markers are 1-based and used directly as subentity indices, for edges and vertices alike, with
  // the vertex count as the upper limit. Values below 1 are refused before the unsigned cast is
  // evaluated.
  if ((type != OdDb::kEdgeSubentType && type != OdDb::kVertexSubentType) || selectionMarker < 1 ||
      OdUInt64(selectionMarker) > count)
    return eInvalidInput;
  OdDbObjectIdArray ids;
  ids.append(objectId());
  paths.append(OdDbSubentityPath(ids, type, OdInt32(selectionMarker)));
  return eOk;
}

// The reverse of subSubentityQuery17, with the same types and the same range, so a marker turned
// into a path comes back unchanged.
OdResult OdDb2dPolyline::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                     OdGsMarkerArray& markers) const {
  requireOpenForRead();
  const std::size_t count = chainOf(OdDb2dPolylineImpl::getImpl(this)).count();
  const OdInt32 index = path.index();
  if ((path.type() != OdDb::kEdgeSubentType && path.type() != OdDb::kVertexSubentType) ||
      index < 1 || std::size_t(index) > count)
    return eInvalidInput;
  markers.append(OdGsMarker(index));
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool OdDb2dPolyline::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  // A lightweight polyline with the same vertices draws the widths, bulges and linetype
  // generation.
  const OdDbPolylinePtr drawn = OdDbPolyline::createObject();
  // Counts the vertices handed to the temporary polyline in both branches; zero means there is no
  // curve to draw.
  OdUInt32 index = 0;
  if (impl->m_pVertexCache) {
    oddbFillPolylineFromCache(drawn, this);
    index = drawn->numVerts();
  } else {
    drawn->setPropertiesFrom(this, false);
    drawn->setClosed((impl->m_polyFlags & OdPolylineBaseImpl::kClosed) != 0);
    drawn->setPlinegen((impl->m_polyFlags & OdPolylineBaseImpl::kPlinegen) != 0);
    drawn->setElevation(impl->m_elevation);
    drawn->setThickness(impl->m_thickness);
    drawn->setNormal(impl->m_normal);
    for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
         it->step(true, true)) {
      const OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
      const OdDb2dVertex* vertex = dynamic_cast<const OdDb2dVertex*>(object.get());
      if (!vertex)
        continue;
      const OdDb2dVertexImpl* data = OdDb2dVertexImpl::getImpl(vertex);
      if (data->m_vertexFlags & OdDb2dVertex::kSplineControlVertex)
        continue;
      // Vertices go in at consecutive positions of their own counter, so skipped control points
      // leave no gaps.
      drawn->addVertexAt(index++, OdGePoint2d(data->m_position.x, data->m_position.y),
                         data->m_bulge, data->m_startWidth, data->m_endWidth, data->m_vertexId);
    }
  }
  if (index > 0)
    drawn->worldDraw(worldDraw);

  // The spline frame through the control points.
  const OdUInt16 fitBits =
      impl->m_polyFlags & (OdPolylineBaseImpl::kCurveFit | OdPolylineBaseImpl::kSplineFit);
  // Both bits are masked but only the spline bit may be set, so a curve-fit polyline gets no
  // frame.
  if (fitBits != OdPolylineBaseImpl::kSplineFit)
    return true;
  OdDbDatabase* database = impl->database();
  // A polyline outside a database takes the one being drawn from the context, since the frame
  // setting and the continuous linetype are looked up there.
  if (!database && worldDraw->context())
    database = OdDbDatabase::cast(worldDraw->context()->database()).get();
  if (!database || !database->getSPLFRAME())
    return true;
  const OdGeMatrix3d toWorld = ocsToWorld(impl);
  OdGePoint3dArray frame;
  if (const OdDb2dPolylineCache* cache = impl->m_pVertexCache.get()) {
    for (OdUInt32 k = 0; k < cache->m_flags.length(); ++k) {
      // The opposite filter to the one for the curve: here just the control points are kept. Flags
      // and points are read by the same index.
      if ((cache->m_flags[k] & OdDb2dVertex::kSplineControlVertex) == 0)
        continue;
      OdGePoint3d point(cache->m_points[k].x, cache->m_points[k].y, 0.0);
      point.transformBy(toWorld);
      frame.append(point);
    }
  }
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true);
       !impl->m_pVertexCache && !it->done(); it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
    const OdDb2dVertex* vertex = dynamic_cast<const OdDb2dVertex*>(object.get());
    if (!vertex)
      continue;
    const OdDb2dVertexImpl* data = OdDb2dVertexImpl::getImpl(vertex);
    if ((data->m_vertexFlags & OdDb2dVertex::kSplineControlVertex) == 0)
      continue;
    OdGePoint3d point(data->m_position.x, data->m_position.y, 0.0);
    point.transformBy(toWorld);
    frame.append(point);
  }
  if (frame.isEmpty())
    return true;
  if ((impl->m_polyFlags & OdPolylineBaseImpl::kClosed) != 0)
    frame.append(frame[0]);
  // Set after the curve has been drawn, so the continuous linetype applies to the frame and not to
  // the polyline itself.
  worldDraw->subEntityTraits().setLineType(database->getLinetypeContinuousId().stub());
  worldDraw->geometry().polyline(OdInt32(frame.length()), frame.asArrayPtr(), &impl->m_normal);
  return true;
}
