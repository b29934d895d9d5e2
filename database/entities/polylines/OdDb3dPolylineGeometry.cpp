// 3D polyline geometry: curve queries over the chain of its curve vertices, plane, area,
// transformation, explode into lines, drawing and subentity markers.

#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGePlaneFit.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <vector>

namespace {

// One absolute tolerance serves both parameters and distances in the queries below.
constexpr double kTol = 1e-10;
// Just over 1, so a parameter that overshoots the end of a segment by rounding still belongs to
// that segment.
constexpr double kParamSlack = 1.0000000001;
constexpr OdGeTol kGeTol(1e-10, 1e-10);

// A copied position and flag byte, so the queries can work on the data after each vertex has been
// released.
struct VertexData {
  OdGePoint3d position;
  OdUInt8 flags = 0;
};

bool isControl(OdUInt8 flags) {
  return (flags & OdDb3dPolylineVertex::kControlVertex) != 0;
}

bool isFit(OdUInt8 flags) {
  // The control bit wins over the fit bit, the same order of precedence as in vertexType.
  return !isControl(flags) && (flags & OdDb3dPolylineVertex::kFitVertex) != 0;
}

// Every vertex of the list (erased ones skipped) in order; an entry of another class throws 63.
std::vector<VertexData> allVertices(const OdDb3dPolylineImpl* impl) {
  std::vector<VertexData> vertices;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
    if (object.isNull())
      continue;
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::castChecked(object.get());
    const OdDb3dPolylineVertexImpl* data = OdDb3dPolylineVertexImpl::getImpl(vertex.get());
    vertices.push_back({data->m_position, data->m_vertexFlags});
  }
  return vertices;
}

// The positions of the curve: the vertices that are not control points.
std::vector<OdGePoint3d> curvePoints(const OdDb3dPolylineImpl* impl) {
  std::vector<OdGePoint3d> points;
  for (const VertexData& vertex : allVertices(impl)) {
    // This one test serves both forms of polyline: an unsmoothed one gives all its plain vertices,
    // and a smoothed one its fit samples without the frame.
    if (!isControl(vertex.flags))
      points.push_back(vertex.position);
  }
  return points;
}

const OdDb3dPolylineImpl* implOf(const OdDb3dPolyline* polyline) {
  return OdDb3dPolylineImpl::getImpl(polyline);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Curve queries

OdResult OdDb3dPolyline::getStartParam(double& startParam) const {
  requireOpenForRead();
  startParam = 0.0;
  return eOk;
}

OdResult OdDb3dPolyline::getEndParam(double& endParam) const {
  requireOpenForRead();
  const OdDb3dPolylineImpl* impl = implOf(this);
  const std::size_t n = curvePoints(impl).size();
  // Each segment spans one unit of parameter. Four points give 3 when open and 4 when closed, for
  // the closing segment. The zero test keeps n - 1 from wrapping round in unsigned arithmetic.
  const std::size_t segments = impl->isClosedFlag() || n == 0 ? n : n - 1;
  endParam = double(segments);
  // The end parameter is set to 0 even when the result reports a degenerate curve.
  return segments == 0 ? eDegenerateGeometry : eOk;
}

OdResult OdDb3dPolyline::getStartPoint(OdGePoint3d& startPoint) const {
  requireOpenForRead();
  const OdDb3dPolylineImpl* impl = implOf(this);
  const std::vector<VertexData> vertices = allVertices(impl);
  // A closed spline does not pass through its first control point, so the first fit vertex has to
  // be found.
  if (impl->isClosedFlag() && impl->isSmoothed()) {
    for (const VertexData& vertex : vertices) {
      if (isFit(vertex.flags)) {
        startPoint = vertex.position;
        return eOk;
      }
    }
    return eDegenerateGeometry;
  }
  if (vertices.empty())
    return eDegenerateGeometry;
  // For an open smoothed polyline this is a control vertex, yet still the right point: splineFit
  // repeats the end knots, so the curve starts exactly there.
  startPoint = vertices.front().position;
  return eOk;
}

OdResult OdDb3dPolyline::getEndPoint(OdGePoint3d& endPoint) const {
  requireOpenForRead();
  const OdDb3dPolylineImpl* impl = implOf(this);
  // A closed curve ends where it starts.
  if (impl->isClosedFlag())
    return getStartPoint(endPoint);
  const std::vector<VertexData> vertices = allVertices(impl);
  if (impl->isSmoothed()) {
    // Control vertices follow the samples in the list, so the last fit vertex is searched for from
    // the back.
    for (auto it = vertices.rbegin(); it != vertices.rend(); ++it) {
      if (isFit(it->flags)) {
        endPoint = it->position;
        return eOk;
      }
    }
    return eDegenerateGeometry;
  }
  if (vertices.empty())
    return eDegenerateGeometry;
  endPoint = vertices.back().position;
  return eOk;
}

OdResult OdDb3dPolyline::getPointAtParam(double param, OdGePoint3d& point) const {
  requireOpenForRead();
  const OdDb3dPolylineImpl* impl = implOf(this);
  const std::vector<OdGePoint3d> points = curvePoints(impl);
  if (param < -kTol || points.empty())
    return eInvalidInput;
  const bool closed = impl->isClosedFlag();
  // The whole part picks the segment and the rest is the position along it. A value such as -1e-11
  // passes the check above, truncates to zero and gives the first point.
  const double whole = std::trunc(param);
  // Large values are turned away while still a double, because converting one that does not fit in
  // size_t is undefined.
  if (whole >= double(points.size()) + 1.0)
    return eInvalidInput;
  std::size_t n = std::size_t(whole);
  if (n >= points.size()) {
    if (!closed || n != points.size())
      return eInvalidInput;
    // On a closed curve, the parameter equal to the point count is the start again: with four
    // points, 4.0 gives points[0].
    n = 0;
  }
  const OdGePoint3d& start = points[n];
  const double fraction = param - whole;
  // At a vertex the point is returned as stored. This also lets the last vertex of an open curve
  // succeed, as no next point is needed.
  if (fraction <= kTol) {
    point = start;
    return eOk;
  }
  std::size_t next = n + 1;
  if (next >= points.size()) {
    if (!closed)
      return eInvalidInput;
    // The closing segment runs from the last point to the first: with four points, 3.5 lies
    // halfway between points[3] and points[0].
    next = 0;
  }
  point = start + (points[next] - start) * fraction;
  return eOk;
}

OdResult OdDb3dPolyline::getDistAtParam(double param, double& dist) const {
  requireOpenForRead();
  dist = 0.0;
  if (param < -kTol)
    return eInvalidInput;
  const OdDb3dPolylineImpl* impl = implOf(this);
  const std::vector<OdGePoint3d> points = curvePoints(impl);
  if (points.empty())
    return eDegenerateGeometry;
  const std::size_t n = points.size();
  // The empty case has returned already, so n - 1 cannot wrap. A single open point has no
  // segments, and only a parameter of about zero succeeds.
  const std::size_t segments = impl->isClosedFlag() ? n : n - 1;
  double remaining = param;
  for (std::size_t i = 0; i < segments; ++i) {
    const double length = points[i].distanceTo(points[(i + 1) % n]);
    // Whole segments are used up one at a time and the last is taken in proportion. With lengths 2
    // and 4, parameter 1.5 adds 2, leaves 0.5, then adds 4 * 0.5 for a distance of 4.
    if (remaining <= kParamSlack) {
      dist += length * remaining;
      return eOk;
    }
    dist += length;
    remaining -= 1.0;
  }
  // Anything left beyond the tolerance means that the parameter lay past the end; dist then holds
  // the full length of the curve.
  return std::fabs(remaining) > kTol ? eInvalidInput : eOk;
}

OdResult OdDb3dPolyline::getParamAtDist(double dist, double& param) const {
  requireOpenForRead();
  param = 0.0;
  if (dist < -kTol)
    return eInvalidInput;
  const OdDb3dPolylineImpl* impl = implOf(this);
  const std::vector<OdGePoint3d> points = curvePoints(impl);
  if (points.empty())
    return eDegenerateGeometry;
  const std::size_t n = points.size();
  const std::size_t segments = impl->isClosedFlag() ? n : n - 1;
  double remaining = dist;
  for (std::size_t i = 0; i < segments; ++i) {
    const double length = points[i].distanceTo(points[(i + 1) % n]);
    // The reverse of getDistAtParam: with lengths 2 and 4, distance 4 passes the first segment,
    // leaves 2 and gives 1 + 2/4 = 1.5.
    if (remaining <= length + kTol) {
      // A zero-length segment gives its start parameter.
      if (length > 0.0)
        param += remaining / length;
      return eOk;
    }
    param += 1.0;
    remaining -= length;
  }
  // Here param has reached the segment count, and a larger remainder means that the distance is
  // longer than the curve.
  return std::fabs(remaining) > kTol ? eInvalidInput : eOk;
}

OdResult OdDb3dPolyline::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  param = 0.0;
  const OdDb3dPolylineImpl* impl = implOf(this);
  const std::vector<OdGePoint3d> points = curvePoints(impl);
  if (points.empty())
    return eNullExtents;
  const std::size_t n = points.size();
  const std::size_t segments = impl->isClosedFlag() ? n : n - 1;
  // The first segment that holds the point wins, so where the curve crosses itself the lowest
  // parameter is returned. A shared vertex is normally found as the end of the earlier segment.
  for (std::size_t i = 0; i < segments; ++i) {
    const OdGePoint3d& start = points[i];
    const OdGePoint3d& end = points[(i + 1) % n];
    // Coincident ends define no direction for a line, so such a segment is compared as a point and
    // never reaches the line test.
    if (start.isEqualTo(end, kGeTol)) {
      if (point.isEqualTo(start, kGeTol)) {
        param = double(i);
        return eOk;
      }
      continue;
    }
    const OdGeLineSeg3d segment(start, end);
    double t = 0.0;
    if (!segment.isOn(point, t, kGeTol))
      continue;
    OdGeInterval interval(1e-12);
    segment.getInterval(interval);
    // The line's own parameter is scaled by its interval, so the result does not depend on how the
    // line is parameterised. On segment 2, a point a quarter of the way along gives 2.25.
    param =
        double(i) + (t - interval.lowerBound()) / (interval.upperBound() - interval.lowerBound());
    return eOk;
  }
  return eInvalidInput;
}

OdResult OdDb3dPolyline::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const {
  requireOpenForRead();
  if (param < -kTol)
    return eInvalidInput;
  const OdDb3dPolylineImpl* impl = implOf(this);
  const std::vector<OdGePoint3d> points = curvePoints(impl);
  if (points.empty())
    return eNullExtents;
  const std::size_t n = points.size();
  const double whole = std::trunc(param);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (double(i) == whole) {
      // A segment spans one unit of parameter, so its derivative is the full chord, not a unit
      // vector. At a shared vertex the whole part selects the outgoing segment.
      firstDeriv = points[i + 1] - points[i];
      return eOk;
    }
  }
  if (impl->isClosedFlag()) {
    // The loop has dealt with the segments between stored points, so what remains up to n belongs
    // to the closing segment.
    if (param <= double(n) + kTol) {
      firstDeriv = points.front() - points.back();
      return eOk;
    }
    return eInvalidInput;
  }
  // The last vertex of an open curve has no outgoing segment, so the incoming one gives the
  // direction.
  if (n >= 2 && std::fabs(param - double(n - 1)) <= kTol) {
    firstDeriv = points[n - 1] - points[n - 2];
    return eOk;
  }
  return eInvalidInput;
}

OdResult OdDb3dPolyline::getSecondDeriv(double, OdGeVector3d& secondDeriv) const {
  requireOpenForRead();
  // Straight segments have no second derivative other than zero; the parameter is not looked at.
  secondDeriv = OdGeVector3d(0.0, 0.0, 0.0);
  return eOk;
}

OdResult OdDb3dPolyline::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  OdGePoint3dArray points;
  // Control points are included, so a smoothed polyline counts as planar only if its frame lies in
  // the plane too.
  for (const VertexData& vertex : allVertices(implOf(this)))
    points.append(vertex.position);
  switch (odgeFitPlaneToPoints(points, plane)) {
  case kGeStatusOk:
    planarity = 1;
    return eOk;
  case kGeStatusNonCoplanar:
    planarity = 0;
    return eNonCoplanarGeometry;
  default:
    // Any other fitting status means that no single plane was determined, reported as 2 along with
    // an error.
    planarity = 2;
    return eDegenerateGeometry;
  }
}

bool OdDb3dPolyline::isPlanar() const {
  OdGePlane plane;
  OdInt32 planarity = 0;
  getPlane(plane, planarity);
  // The result code of getPlane is ignored because planarity is set on each of its paths. A
  // degenerate set of points, value 2, fits in some plane and so counts as planar.
  return planarity == 1 || planarity == 2;
}

OdResult OdDb3dPolyline::getArea(double& area) const {
  requireOpenForRead();
  const std::vector<OdGePoint3d> points = curvePoints(implOf(this));
  if (points.empty())
    return eNotApplicable;
  const OdGePolyline3d polyline(OdInt32(points.size()), points.data());
  OdGeInterval interval(1e-12);
  // The area is taken over the whole parameter range of a chain built from the curve points,
  // without the control frame.
  polyline.getInterval(interval);
  if (!polyline.area(interval.lowerBound(), interval.upperBound(), area, kGeTol))
    return eNotApplicable;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Transformation and explode

OdResult OdDb3dPolyline::subTransformBy(const OdGeMatrix3d& transform) {
  const OdDb3dPolylineImpl* impl = implOf(this);
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(OdDb::kForWrite, false);
    // The raw pointer stays valid because object holds the vertex until the end of the loop body.
    // Entries that are not entities are skipped.
    OdDbEntity* vertex = OdDbEntity::cast(object.get()).get();
    if (!vertex)
      continue;
    vertex->transformBy(transform);
    // A vertex in a database was opened for writing just for this step and goes back to read
    // access; one outside a database has no such state to give back.
    if (!vertex->objectId().isNull())
      vertex->downgradeToRead();
  }
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDb3dPolyline::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  const OdDb3dPolylineImpl* impl = implOf(this);
  const std::vector<OdGePoint3d> points = curvePoints(impl);
  if (points.empty())
    return eDegenerateGeometry;
  // The closing end: the first point again for a closed polyline or a single point.
  std::vector<OdGePoint3d> chain = points;
  if (impl->isClosedFlag() || points.size() == 1)
    chain.push_back(points.front());
  // One line per neighbouring pair: four points give three lines when open and four when closed. A
  // single point gives one line of zero length, not an empty result.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setPropertiesFrom(this);
    line->setStartPoint(chain[i]);
    line->setEndPoint(chain[i + 1]);
    // The array entry holds its own reference, so the line outlives the local pointer.
    entities.append(OdRxObjectPtr(line.get()));
  }
  return eOk;
}

OdResult OdDb3dPolyline::explodeGeometry(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdGiDrawObjectForExplodePolylineGeometry drawer;
  return drawer.explode(this, entities);
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool OdDb3dPolyline::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDb3dPolylineImpl* impl = implOf(this);
  OdDbDatabase* database = impl->database();
  // A polyline outside a database borrows the one in the drawing context, so that SPLFRAME and the
  // linetype can still be found.
  if (!database && worldDraw->context())
    database = OdDbDatabase::cast(worldDraw->context()->database()).get();
  OdGePoint3dArray curve;
  OdGePoint3dArray frame;
  if (const OdDb3dPolylineCache* cache = impl->m_pCache.get()) {
    // From the cache, without opening a vertex.
    for (OdUInt32 i = 0; i < cache->m_positions.length(); ++i) {
      // The flag array may be shorter than the positions; a position without a flag is treated as
      // part of the curve.
      const bool control = i < cache->m_vertexFlags.length() && isControl(cache->m_vertexFlags[i]);
      (control ? frame : curve).append(cache->m_positions[i]);
    }
  } else {
    for (const VertexData& vertex : allVertices(impl)) {
      if (isControl(vertex.flags))
        frame.append(vertex.position);
      else
        curve.append(vertex.position);
    }
  }
  if (curve.isEmpty() && frame.isEmpty())
    return true;
  bool showFrame = false;
  if (database) {
    worldDraw->subEntityTraits().setLineType(database->getLinetypeContinuousId().stub());
    showFrame = database->getSPLFRAME() != 0;
  }
  // The drawing call takes an open run of points, so a closed polyline repeats the first point at
  // the end of both the curve and the frame.
  if (impl->isClosedFlag()) {
    if (!curve.isEmpty())
      curve.append(OdGePoint3d(curve[0]));
    if (!frame.isEmpty())
      frame.append(OdGePoint3d(frame[0]));
  }
  if (!curve.isEmpty())
    worldDraw->geometry().polyline(OdInt32(curve.length()), curve.asArrayPtr(), nullptr, 1);
  // The frame is drawn when SPLFRAME asks for it, or when there is no curve to show instead. The
  // last argument is -1 here and 1 for the curve, so the two are told apart.
  if (!frame.isEmpty() && (showFrame || curve.isEmpty()))
    worldDraw->geometry().polyline(OdInt32(frame.length()), frame.asArrayPtr(), nullptr, -1);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Subentities

namespace {

// How many vertices the subentity index counts: the fit vertices of a smoothed polyline with
// SPLFRAME off, else those that are not fit vertices. 4 for a smoothed polyline without a
// database.
OdResult countedVertices(const OdDb3dPolyline* polyline, std::size_t& count) {
  const OdDb3dPolylineImpl* impl = implOf(polyline);
  bool countFit = false;
  if (impl->isSmoothed()) {
    OdDbDatabase* database = impl->database();
    if (!database)
      return eNotApplicable;
    // With SPLFRAME off the samples are counted, otherwise the frame. A spline of five control and
    // 17 fit vertices gives 17 or 5.
    countFit = database->getSPLFRAME() == 0;
  }
  count = 0;
  for (const VertexData& vertex : allVertices(impl)) {
    // Comparing the two booleans picks one set or the other. For an unsmoothed polyline countFit
    // is false, so everything but fit vertices counts.
    if (isFit(vertex.flags) == countFit)
      ++count;
  }
  return eOk;
}

bool isPolylineSubentType(OdDb::SubentType type) {
  return type == OdDb::kEdgeSubentType || type == OdDb::kVertexSubentType;
}

} // namespace

OdResult OdDb3dPolyline::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                     OdGsMarkerArray& markers) const {
  requireOpenForRead();
  // Indexes start at 1. Checking this first also keeps a negative index from turning into a huge
  // number in the unsigned comparison below.
  if (!isPolylineSubentType(path.type()) || path.index() < 1)
    return eInvalidInput;
  std::size_t count = 0;
  const OdResult result = countedVertices(this, count);
  if (result != eOk)
    return result;
  if (std::size_t(path.index()) > count)
    return eInvalidInput;
  // Marker and index are the same number, which subSubentityQuery17 relies on to go the other way.
  markers.append(OdGsMarker(path.index()));
  return eOk;
}

OdResult OdDb3dPolyline::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                             const OdGePoint3d&, const OdGeMatrix3d&,
                                             OdDbSubentityPathArray& paths,
                                             const OdDbObjectIdArray*) const {
  requireOpenForRead();
  // The lower bound is checked before the cast to unsigned, for the same reason as the index
  // above.
  if (!isPolylineSubentType(type) || selectionMarker < 1)
    return eInvalidInput;
  std::size_t count = 0;
  const OdResult result = countedVertices(this, count);
  if (result != eOk)
    return result;
  if (OdUInt64(selectionMarker) > count)
    return eInvalidInput;
  OdDbObjectIdArray ids;
  // The path holds just this polyline's id; the marker becomes the index of the edge or vertex
  // within it.
  ids.append(objectId());
  paths.append(OdDbSubentityPath(ids, type, OdInt32(selectionMarker)));
  return eOk;
}
