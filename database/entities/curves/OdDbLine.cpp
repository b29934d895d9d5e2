// Line: accessors, curve operations, transform, drawing, extents and filing.

#include "database/entities/curves/OdDbCurves.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps a line as two end points, a normal and a thickness in OdDbLineImpl and answers curve
// queries from them. The curve parameter is the distance from the start point, so it runs from 0
// to the length, and converting between parameter and distance changes nothing. Queries that need
// a direction take it from directionOf, which refuses a line without length. Filing comes in
// writer and reader pairs for DWG, DXF and R12 DXF, and the two halves of a pair must agree on
// order and encoding.
constexpr double kParamTol = 1e-10;
const OdChar kLineMarker[] = u"AcDbLine";

// The unit direction and the length of the line; false for a zero-length line.
bool directionOf(const OdDbLineImpl* impl, OdGeVector3d& unit, double& length) {
  unit = impl->m_endPoint - impl->m_startPoint;
  length = unit.length();
  // Guards the division below. On failure unit holds the undivided difference, so callers must
  // leave without using it.
  if (length < 1e-300)
    return false;
  unit /= length;
  return true;
}

} // namespace

OdDbLineImpl* OdDbLineImpl::getImpl(const OdDbLine* line) {
  // The cast is not checked at run time; it relies on the line having been created with an
  // OdDbLineImpl.
  return static_cast<OdDbLineImpl*>(OdDbObjectImpl::getImpl(line));
}

// ---------------------------------------------------------------------------------------------
// Accessors

OdGePoint3d OdDbLine::startPoint() const {
  requireOpenForRead();
  return OdDbLineImpl::getImpl(this)->m_startPoint;
}

void OdDbLine::setStartPoint(const OdGePoint3d& point) {
  requireOpenForWrite();
  OdDbLineImpl::getImpl(this)->m_startPoint = point;
}

OdGePoint3d OdDbLine::endPoint() const {
  requireOpenForRead();
  return OdDbLineImpl::getImpl(this)->m_endPoint;
}

void OdDbLine::setEndPoint(const OdGePoint3d& point) {
  requireOpenForWrite();
  OdDbLineImpl::getImpl(this)->m_endPoint = point;
}

double OdDbLine::thickness() const {
  requireOpenForRead();
  return OdDbLineImpl::getImpl(this)->thickness();
}

void OdDbLine::setThickness(double thickness) {
  requireOpenForWrite();
  OdDbLineImpl::getImpl(this)->setThickness(thickness);
}

OdGeVector3d OdDbLine::normal() const {
  requireOpenForRead();
  return OdDbLineImpl::getImpl(this)->m_normal;
}

void OdDbLine::setNormal(const OdGeVector3d& normal) {
  // Worked out before the line is opened for write, so a vector that is turned down leaves the
  // stored normal as it was.
  const OdGeVector3d unit = oddbUnitNormalOrThrow(normal);
  requireOpenForWrite();
  OdDbLineImpl::getImpl(this)->m_normal = unit;
}

bool OdDbLine::isPlanar() const {
  return true;
}

// The plane passes through the start point at right angles to the normal. It also contains the end
// point only when the normal is perpendicular to the line.
OdResult OdDbLine::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  plane.set(impl->m_startPoint, impl->m_normal);
  planarity = 2;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Curve operations

OdResult OdDbLine::getStartParam(double& startParam) const {
  startParam = 0.0;
  return eOk;
}

OdResult OdDbLine::getEndParam(double& endParam) const {
  requireOpenForRead();
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  // A line from (0, 0, 0) to (3, 4, 0) ends at parameter 5.
  endParam = impl->m_startPoint.distanceTo(impl->m_endPoint);
  return eOk;
}

OdResult OdDbLine::getStartPoint(OdGePoint3d& startPoint) const {
  requireOpenForRead();
  startPoint = OdDbLineImpl::getImpl(this)->m_startPoint;
  return eOk;
}

OdResult OdDbLine::getEndPoint(OdGePoint3d& endPoint) const {
  requireOpenForRead();
  endPoint = OdDbLineImpl::getImpl(this)->m_endPoint;
  return eOk;
}

// Steps param units from the start along the unit direction. The range test is exact, but the
// point is set even when it fails: on a line of length 10, a parameter of 12 gives the point 2
// units past the end together with eInvalidInput.
OdResult OdDbLine::getPointAtParam(double param, OdGePoint3d& point) const {
  requireOpenForRead();
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  OdGeVector3d unit;
  double length = 0.0;
  if (!directionOf(impl, unit, length))
    return eDegenerateGeometry;
  point = impl->m_startPoint + unit * param;
  return (param >= 0.0 && param <= length) ? eOk : eInvalidInput;
}

// Projects the point onto the line and accepts it only if the projection lies within the ends and
// coincides with the point. On (0, 0, 0) to (10, 0, 0), the point (4, 3, 0) projects to parameter
// 4 but lies 3 units off, so it is refused. The param output holds the raw projection in that
// case.
OdResult OdDbLine::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  OdGeVector3d unit;
  double length = 0.0;
  if (!directionOf(impl, unit, length))
    return eDegenerateGeometry;
  const double t = unit.dotProduct(point - impl->m_startPoint);
  param = t;
  if (t < -kParamTol || t > length + kParamTol)
    return eInvalidInput;
  // Being within range along the direction says nothing about sideways distance, so the projected
  // point is compared with the given one.
  if (!(impl->m_startPoint + unit * t).isEqualTo(point))
    return eInvalidInput;
  // The test above lets t stray past the ends by kParamTol. Clamping brings it back into the exact
  // range that getPointAtParam accepts.
  param = std::clamp(t, 0.0, length);
  return eOk;
}

// Parameters are already distances from the start, so the value passes through, without a range
// check.
OdResult OdDbLine::getDistAtParam(double param, double& dist) const {
  requireOpenForRead();
  dist = param;
  return eOk;
}

OdResult OdDbLine::getParamAtDist(double dist, double& param) const {
  requireOpenForRead();
  param = dist;
  return eOk;
}

OdResult OdDbLine::getFirstDeriv(double, OdGeVector3d& firstDeriv) const {
  requireOpenForRead();
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  firstDeriv = impl->m_endPoint - impl->m_startPoint;
  return eOk;
}

OdResult OdDbLine::getSecondDeriv(double, OdGeVector3d& secondDeriv) const {
  requireOpenForRead();
  // The direction never changes along a straight line, so this is zero at any parameter.
  secondDeriv = OdGeVector3d(0.0, 0.0, 0.0);
  return eOk;
}

OdResult OdDbLine::getArea(double& area) const {
  requireOpenForRead();
  area = 0.0;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Entity operations

bool OdDbLine::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  const OdGePoint3d points[2] = {impl->m_startPoint, impl->m_endPoint};
  // Drawn as a two-point polyline with the line's normal passed along; the thickness is not handed
  // over in this call.
  worldDraw->geometry().polyline(2, points, &impl->m_normal, -1);
  return true;
}

OdResult OdDbLine::subGetGeomExtents(OdGeExtents3d& extents) const {
  requireOpenForRead();
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  // Starts from a new box so that whatever the caller passed in does not widen the result.
  extents = OdGeExtents3d();
  extents.addPoint(impl->m_startPoint);
  extents.addPoint(impl->m_endPoint);
  // Thickness sweeps the line along its normal, so the two shifted ends belong to the box as well.
  // A line from (0, 0, 0) to (4, 0, 0) with normal (0, 0, 1) and thickness 3 reaches up to z = 3.
  // The absolute value lets a negative thickness count too.
  if (std::fabs(impl->m_thickness) > kParamTol) {
    const OdGeVector3d offset = impl->m_normal * impl->m_thickness;
    extents.addPoint(impl->m_startPoint + offset);
    extents.addPoint(impl->m_endPoint + offset);
  }
  return eOk;
}

OdResult OdDbLine::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  impl->m_startPoint.transformBy(transform);
  impl->m_endPoint.transformBy(transform);
  const OdResult result = impl->baseTransformBy(transform);
  // The extended data follows only when the base part of the transform has succeeded.
  if (result == eOk)
    transformXDataBy(transform);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbLine::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDwgFields(filer);
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  // File filers from kAC1500 on use the special point encoding of oddbWriteLinePoints; other
  // filers, and a failed cast, get two plain points. readDwgFields makes the same choice with the
  // same test, so change both together or the values after the points will be misread.
  const OdDwgStreamPtr stream =
      filer->filerType() == OdDb::kFileFiler && filer->dwgVersion() >= OdDb::kAC1500
          ? OdDwgStream::cast(filer)
          : OdDwgStreamPtr();
  if (stream) {
    oddbWriteLinePoints(stream.get(), impl->m_startPoint, impl->m_endPoint);
  } else {
    filer->writePoint3d(impl->m_startPoint);
    filer->writePoint3d(impl->m_endPoint);
  }
  oddbWriteThickness(filer, impl->m_thickness);
  oddbWriteExtrusion(filer, impl->m_normal);
}

OdResult OdDbLine::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbCurve::readDwgFields(filer);
  OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  const OdDwgStreamPtr stream =
      filer->filerType() == OdDb::kFileFiler && filer->dwgVersion() >= OdDb::kAC1500
          ? OdDwgStream::cast(filer)
          : OdDwgStreamPtr();
  // Read into locals first, because the end points precede the thickness and normal in the stream
  // but are stored only after the normal has been validated.
  OdGePoint3d start;
  OdGePoint3d end;
  if (stream) {
    oddbReadLinePoints(stream.get(), start, end);
  } else {
    start = filer->readPoint3d();
    end = filer->readPoint3d();
  }
  impl->setThickness(oddbReadThickness(filer));
  OdGeVector3d normal;
  oddbReadExtrusion(filer, normal);
  // The normal from the file is not stored directly; it is checked first, with the audit info and
  // this line's id at hand.
  impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
  impl->m_startPoint = start;
  impl->m_endPoint = end;
  return eOk;
}

void OdDbLine::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDxfFields(filer);
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kLineMarker));
  filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  filer->writePoint3d(10, impl->m_startPoint);
  filer->writePoint3d(11, impl->m_endPoint);
  oddbWriteDxfExtrusion(filer, impl->m_normal);
}

OdResult OdDbLine::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the line's own section there is nothing to read here, and the members keep their
  // values.
  if (!filer->atSubclassData(OdLiteralString(kLineMarker)))
    return eOk;
  OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  OdGePoint3d start;
  OdGePoint3d end;
  OdBinaryData graphics;
  // Groups may come in any order. Thickness and normal go straight to the members and keep their
  // old values when absent, while both end points are overwritten after the loop in either case.
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
      filer->readPoint3d(start);
      break;
    case 11:
      filer->readPoint3d(end);
      break;
    case 39:
      impl->setThickness(filer->readDouble());
      break;
    case 210:
      impl->m_normal = oddbReadDxfExtrusion(filer, objectId());
      break;
    default:
      // Codes that are not the line's own are offered to the shared reader instead of being
      // dropped.
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  impl->m_startPoint = start;
  impl->m_endPoint = end;
  return eOk;
}

void OdDbLine::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  OdDbCurve::writeDxfFieldsR12(filer);
  const OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  // Below version 12 only x and y are written, and the early return leaves out the normal as well.
  if (filer->dwgVersion() < 12) {
    filer->writePoint2d(10, OdGePoint2d(impl->m_startPoint.x, impl->m_startPoint.y));
    filer->writePoint2d(11, OdGePoint2d(impl->m_endPoint.x, impl->m_endPoint.y));
    return;
  }
  filer->writePoint3d(10, impl->m_startPoint);
  filer->writePoint3d(11, impl->m_endPoint);
  filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
}

OdResult OdDbLine::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbLineImpl* impl = OdDbLineImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdGePoint3d start;
  OdGePoint3d end;
  OdDbR12ExtrusionReader extrusion;
  bool hasZ = false;
  double elevation = 0.0;
  OdBinaryData dropped;
  // Stops in front of extended data, so those groups are not taken for line groups.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    // Each helper returns true once it has taken the group, and the short circuit then keeps the
    // others from seeing it. Both points share hasZ, so a z on either one sets it.
    if (oddbReadR12PointGroup(filer, groupCode, 10, bag, start, hasZ) ||
        oddbReadR12PointGroup(filer, groupCode, 11, bag, end, hasZ) ||
        extrusion.readGroup(filer, groupCode, bag))
      continue;
    if (groupCode == 38)
      elevation = filer->readDouble();
    else
      impl->readDxfGroup(this, filer, groupCode, dropped);
  }
  // Applied after the loop, when the parts of the extrusion have been collected in whatever order
  // they came.
  extrusion.applyTo(impl->m_normal, filer, objectId());
  // The elevation stands in for z only when neither point carried one: group 38 with 5 and the
  // points (1, 2) and (3, 4) give (1, 2, 5) and (3, 4, 5). Waiting until after the loop makes the
  // position of group 38 irrelevant.
  if (std::fabs(elevation) > kParamTol && !hasZ)
    start.z = end.z = elevation;
  impl->m_startPoint = start;
  impl->m_endPoint = end;
  return eOk;
}
