// Named paths: curve and point paths, their filing and their geometry.
#include "database/entities/objects/OdDbNamedPath.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbMotionPathImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <functional>

// There is no pseudo constructor here because getGeometry is pure virtual, so an object of this
// class alone cannot be made.
OD_RX_DEFINE_CLASS(OdDbNamedPath, OdDbObject, nullptr, .className = u"OdDbNamedPath")

void OdDbNamedPath::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_RX_DEFINE_CLASS(OdDbCurvePath, OdDbNamedPath, &OdDbCurvePath::pseudoConstructor,
                   .dwgVersion = 27, .maintVersion = 0, .proxyFlags = 0,
                   .dxfName = u"ACDBCURVEPATH", .appName = u"SCENEOE", .customFlags = 128,
                   .className = u"AcDbCurvePath")

void OdDbCurvePath::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbCurvePath, OdDbCurvePathImpl)

OD_RX_DEFINE_CLASS(OdDbPointPath, OdDbNamedPath, &OdDbPointPath::pseudoConstructor,
                   .dwgVersion = 27, .maintVersion = 0, .proxyFlags = 0,
                   .dxfName = u"ACDBPOINTPATH", .appName = u"SCENEOE", .customFlags = 128,
                   .className = u"AcDbPointPath")

void OdDbPointPath::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbPointPath, OdDbPointPathImpl)

namespace {

// This marker and the next are each written by writeDxfFields and looked for by startDxfData; the
// two uses must stay the same text.
const OdChar kCurvePathMarker[] = u"AcDbCurvePath";
const OdChar kPointPathMarker[] = u"AcDbPointPath";
// One version number serves both path classes, in DWG and in DXF, so raising it changes the
// records of both.
constexpr OdInt32 kFormatVersion = 1;

// The start of a named path's DXF data: eOk to read on, or the answer (eOk with nothing read
// away from the marker).
OdResult startDxfData(OdDbDxfFiler* filer, const OdChar* marker, bool& readOn) {
  // The flag is needed beside the result because eOk has two meanings: marker absent, nothing to
  // read, or marker and version found, groups follow. It turns true only in the second case, with
  // the filer just past the version.
  readOn = false;
  if (!filer->atSubclassData(OdString(marker)))
    return eOk;
  if (filer->atSubclassDataEnd() || filer->nextItem() != 90)
    return eInvalidGroupCode;
  if (filer->readInt32() != kFormatVersion)
    return eMakeMeProxy;
  readOn = true;
  return eOk;
}

// The vertex positions of a polyline that `keep` accepts, in order.
template <class Vertex>
OdGePoint3dArray vertexPositions(const OdDbObjectIteratorPtr& vertices,
                                 const std::function<bool(const Vertex&)>& keep) {
  // Entities that are not of the wanted vertex class are skipped, and so are those the filter
  // turns down, so the result may be empty even when the polyline has vertices.
  OdGePoint3dArray points;
  for (; !vertices->done(); vertices->step()) {
    const OdSmartPtr<Vertex> vertex = Vertex::cast(vertices->entity().get());
    if (!vertex.isNull() && keep(*vertex))
      points.append(vertex->position());
  }
  return points;
}

// A polyline through the points, closed by its first point again; null without points.
OdGeCurve3d* polylineThrough(OdGePoint3dArray points, bool closed) {
  if (points.isEmpty())
    return nullptr;
  // The first point is copied before it is appended, so that growing the array cannot invalidate
  // the argument. Three points A, B, C of a closed polyline become A, B, C, A.
  if (closed)
    points.append(OdGePoint3d(points[0]));
  return new OdGePolyline3d(points);
}

// Tries one entity kind after the other and returns a new curve that the caller owns, or null for
// another kind or a polyline without usable points. The raw pointers outlive the smart pointers
// they are taken from because getGeometry keeps the object open for the whole call.
OdGeCurve3d* geometryOf(const OdDbObject* object) {
  if (const OdDbArc* arc = OdDbArc::cast(object).get()) {
    // The curve is first made as a full circle and then cut to the arc by its two angles.
    auto* curve = new OdGeCircArc3d(arc->center(), arc->normal(), arc->radius());
    curve->setAngles(arc->startAngle(), arc->endAngle());
    return curve;
  }
  if (const OdDbCircle* circle = OdDbCircle::cast(object).get())
    return new OdGeCircArc3d(circle->center(), circle->normal(), circle->radius());
  if (const OdDbLine* line = OdDbLine::cast(object).get())
    return new OdGeLineSeg3d(line->startPoint(), line->endPoint());
  if (const OdDbEllipse* ellipse = OdDbEllipse::cast(object).get()) {
    // The geometry class wants unit directions and radii apart, so each axis vector is split. A
    // major axis of (4, 0, 0) and a minor one of (0, 2, 0) give the directions (1, 0, 0) and (0,
    // 1, 0) with the radii 4 and 2.
    const OdGeVector3d major = ellipse->majorAxis();
    const OdGeVector3d minor = ellipse->minorAxis();
    return new OdGeEllipArc3d(ellipse->center(), major.normal(), minor.normal(), major.length(),
                              minor.length(), ellipse->startAngle(), ellipse->endAngle());
  }
  if (const OdDbPolyline* polyline = OdDbPolyline::cast(object).get()) {
    OdGePoint3dArray points;
    for (OdUInt32 i = 0; i < polyline->numVerts(); ++i) {
      OdGePoint3d point;
      polyline->getPointAt(i, point);
      points.append(point);
    }
    return polylineThrough(points, polyline->isClosed());
  }
  // The polyline's type picks one kind of vertex and the others are dropped; mixing them would run
  // the curve through frame points as well as fitted ones. The test relies on the order of the
  // type values, with the spline types from k2dQuadSplinePoly upwards.
  if (const OdDb2dPolyline* polyline = OdDb2dPolyline::cast(object).get()) {
    // Simple and fit-curve polylines run through their plain vertices, splines through their
    // fitted ones.
    const OdDb::Vertex2dType wanted =
        polyline->polyType() < OdDb::k2dQuadSplinePoly ? OdDb::k2dVertex : OdDb::k2dSplineFitVertex;
    return polylineThrough(vertexPositions<OdDb2dVertex>(polyline->vertexIterator(),
                                                         [wanted](const OdDb2dVertex& vertex) {
                                                           return vertex.vertexType() == wanted;
                                                         }),
                           polyline->isClosed());
  }
  if (const OdDb3dPolyline* polyline = OdDb3dPolyline::cast(object).get()) {
    // Vertices of type 0 are taken in both cases; a simple polyline takes type 1 as well, and the
    // other polyline types take type 2 instead.
    const OdInt32 alsoWanted = polyline->polyType() == OdDb::k3dSimplePoly ? 1 : 2;
    return polylineThrough(
        vertexPositions<OdDb3dPolylineVertex>(polyline->vertexIterator(),
                                              [alsoWanted](const OdDb3dPolylineVertex& vertex) {
                                                return vertex.vertexType() == 0 ||
                                                       vertex.vertexType() == alsoWanted;
                                              }),
        polyline->isClosed());
  }
  if (const OdDbSpline* spline = OdDbSpline::cast(object).get()) {
    int degree = 0;
    bool rational = false;
    bool closed = false;
    bool periodic = false;
    OdGePoint3dArray controlPoints;
    OdGeKnotVector knots(1e-9);
    OdGeDoubleArray weights;
    double controlPointTolerance = 0.0;
    // The call fills every variable declared above. Degree, knots, control points, weights and the
    // periodic flag go into the new curve; the others are received only because the call returns
    // them.
    spline->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights,
                         controlPointTolerance);
    return new OdGeNurbCurve3d(degree, knots, controlPoints, weights, periodic);
  }
  return nullptr;
}

} // namespace

// --- OdDbCurvePath ---

OdResult OdDbCurvePath::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  auto* impl = static_cast<OdDbCurvePathImpl*>(m_pImpl);
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  // The version is checked before the id is stored, so a record of another version leaves the
  // path's curve unchanged.
  if (filer->readInt32() != kFormatVersion)
    return eMakeMeProxy;
  impl->m_curveId = filer->readHardPointerId();
  return eOk;
}

void OdDbCurvePath::writeDwgFields(OdDbDwgFiler* filer) const {
  const auto* impl = static_cast<const OdDbCurvePathImpl*>(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(kFormatVersion);
  filer->writeSoftPointerId(impl->m_curveId);
}

OdResult OdDbCurvePath::readDxfFields(OdDbDxfFiler* filer) {
  auto* impl = static_cast<OdDbCurvePathImpl*>(m_pImpl);
  OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  bool readOn = false;
  result = startDxfData(filer, kCurvePathMarker, readOn);
  // The loop is skipped unless startDxfData found marker and version, and its answer is then
  // returned as it is. Other groups are ignored, and a repeated 340 overwrites the one before.
  while (readOn && !filer->atSubclassDataEnd())
    if (filer->nextItem() == 340)
      impl->m_curveId = filer->readObjectId();
  return result;
}

void OdDbCurvePath::writeDxfFields(OdDbDxfFiler* filer) const {
  const auto* impl = static_cast<const OdDbCurvePathImpl*>(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kCurvePathMarker));
  filer->writeInt32(90, kFormatVersion);
  filer->writeObjectId(340, impl->m_curveId);
}

// The geometry is built anew from the referenced entity on each call, so it follows later edits of
// that entity and nothing is cached in the path.
OdResult OdDbCurvePath::getGeometry(OdGeCurve3d*& curve) const {
  const auto* impl = static_cast<const OdDbCurvePathImpl*>(requireOpenForRead());
  // The output is cleared first, so a caller finds null and not an old pointer when the call
  // fails.
  curve = nullptr;
  const OdDbObjectPtr object = impl->m_curveId.openObjectOrNull();
  if (object.isNull())
    return eNotApplicable;
  curve = geometryOf(object.get());
  return curve ? eOk : eNotApplicable;
}

// --- OdDbPointPath ---

OdResult OdDbPointPath::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  auto* impl = static_cast<OdDbPointPathImpl*>(m_pImpl);
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  if (filer->readInt32() != kFormatVersion)
    return eMakeMeProxy;
  // The point is read as one value after the version, matching writeDwgFields; a record of another
  // version never gets this far.
  impl->m_point = filer->readPoint3d();
  return eOk;
}

void OdDbPointPath::writeDwgFields(OdDbDwgFiler* filer) const {
  const auto* impl = static_cast<const OdDbPointPathImpl*>(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(kFormatVersion);
  filer->writePoint3d(impl->m_point);
}

OdResult OdDbPointPath::readDxfFields(OdDbDxfFiler* filer) {
  auto* impl = static_cast<OdDbPointPathImpl*>(m_pImpl);
  OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  bool readOn = false;
  result = startDxfData(filer, kPointPathMarker, readOn);
  // Works as in the curve path, with group 10 for the point. Without such a group the point keeps
  // its value and the result is still eOk.
  while (readOn && !filer->atSubclassDataEnd())
    if (filer->nextItem() == 10)
      filer->readPoint3d(impl->m_point);
  return result;
}

void OdDbPointPath::writeDxfFields(OdDbDxfFiler* filer) const {
  const auto* impl = static_cast<const OdDbPointPathImpl*>(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kPointPathMarker));
  filer->writeInt32(90, kFormatVersion);
  filer->writePoint3d(10, impl->m_point);
}

OdResult OdDbPointPath::getGeometry(OdGeCurve3d*& curve) const {
  const auto* impl = static_cast<const OdDbPointPathImpl*>(requireOpenForRead());
  // Both ends are the same point, so the segment has length zero; callers must not derive a
  // direction from it. This path needs no other object, so the call does not answer
  // eNotApplicable.
  curve = new OdGeLineSeg3d(impl->m_point, impl->m_point);
  return eOk;
}
