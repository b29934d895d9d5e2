// Ray and construction line: accessors, curve queries, transform, filing and drawing.
#include "database/entities/curves/OdDbCurves.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"

#include <cmath>

namespace {

// Implements a half-infinite ray and a line infinite both ways on one shared OdDbRayImpl, which
// holds a base point and a direction. A parameter is a signed multiple of the direction from the
// base point, so with a unit direction it is also a signed distance. The two entity classes open
// the object and forward to the shared code; they differ in which side of the base point they
// accept, in their DXF marker and in how they are drawn. On saving to the oldest versions,
// decomposeForSave acts in place of their DXF writers.
const OdChar kRayMarker[] = u"AcDbRay";
const OdChar kXlineMarker[] = u"AcDbXline";
constexpr double kTolerance = 1e-10;

} // namespace

// Takes the common entity base so that both classes can use it. The cast is unchecked and relies
// on the entity being a ray or a construction line.
OdDbRayImpl* OdDbRayImpl::getImpl(const OdDbEntity* rayOrXline) {
  return static_cast<OdDbRayImpl*>(OdDbObjectImpl::getImpl(rayOrXline));
}

// Divides one component of the offset by the same component of the direction, then tests whether
// the point really lies on the line. From base (0, 0, 0) with direction (0.6, 0.8, 0), the point
// (3, 4, 0) gives 3 / 0.6 = 5. The point (-3, -4, 0) gives -5, accepted with bothSides and refused
// without. The param output may already be set when eInvalidInput comes back.
OdResult OdDbRayImpl::paramAtPoint(const OdGePoint3d& point, double& param, bool bothSides) const {
  const OdGeVector3d v = point - m_basePoint;
  const OdGeVector3d& d = m_unitDir;
  // The first component clearly different from zero is used, which avoids dividing by almost
  // nothing. A unit vector has at least one component of 0.57 or more in size, so one of the
  // branches applies.
  if (std::fabs(d.x) > kTolerance)
    param = v.x / d.x;
  else if (std::fabs(d.y) > kTolerance)
    param = v.y / d.y;
  else if (std::fabs(d.z) > kTolerance)
    param = v.z / d.z;
  OdGeStatus status = kGeStatusOk;
  // Parallel accepts points on both sides of the base point, codirectional only those ahead of it.
  const bool passed = bothSides ? d.isParallelTo(v, OdGeContext::tol, status)
                                : d.isCodirectionalTo(v, OdGeContext::tol, status);
  if (passed)
    return eOk;
  // A zero offset has no direction, so the test above fails for the base point and reports the
  // zero argument through status instead.
  if (status == kGeStatusArgZero) {
    // The base point itself.
    param = 0.0;
    return eOk;
  }
  return eInvalidInput;
}

OdResult OdDbRayImpl::transformBy(const OdGeMatrix3d& transform) {
  m_basePoint.transformBy(transform);
  OdGeVector3d direction = m_unitDir;
  direction.transformBy(transform);
  OdGeStatus status = kGeStatusOk;
  // Normalising again takes the matrix's scale out of the direction, so that parameters still
  // measure distance after, say, a scaling by 2.
  direction.normalize(OdGeContext::tol, status);
  m_unitDir = direction;
  return eOk;
}

void OdDbRayImpl::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  // Using a perpendicular of the direction as the normal makes the plane contain the whole line.
  // Infinitely many planes do, so this is just one of them.
  plane.set(m_basePoint, m_unitDir.perpVector());
  planarity = 2;
}

// Base point first, then direction, without tags; readDwgFields depends on this order.
void OdDbRayImpl::writeDwgFields(OdDbDwgFiler* filer) const {
  filer->writePoint3d(m_basePoint);
  filer->writeVector3d(m_unitDir);
}

void OdDbRayImpl::readDwgFields(OdDbDwgFiler* filer) {
  const OdGePoint3d base = filer->readPoint3d();
  const OdGeVector3d direction = filer->readVector3d();
  m_basePoint = base;
  m_unitDir = direction;
}

void OdDbRayImpl::writeDxfFields(OdDbDxfFiler* filer, const OdChar* marker) const {
  filer->writeSubclassMarker(OdString(marker));
  filer->writePoint3d(10, m_basePoint);
  filer->writeVector3d(11, m_unitDir, 16);
}

// Fills the base point and direction from the section named by marker and leaves them alone if
// that section is missing or empty. The others flag decides whether remaining groups go to
// readDxfGroup: the ray passes false and the construction line true.
void OdDbRayImpl::readDxfFields(OdDbEntity* entity, OdDbDxfFiler* filer, const OdChar* marker,
                                bool others) {
  if (!filer->atSubclassData(OdString(marker)) || filer->atSubclassDataEnd())
    return;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
      filer->readPoint3d(m_basePoint);
      break;
    case 11:
      filer->readVector3d(m_unitDir);
      break;
    default:
      if (others)
        readDxfGroup(entity, filer, groupCode, graphics);
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Shared by both classes

namespace {

void setUnitDirOf(OdDbEntity* entity, const OdGeVector3d& direction) {
  // Normalises a copy, so the caller's vector is untouched and the stored direction is replaced in
  // a single step.
  OdGeVector3d unit = direction;
  unit.normalize();
  OdDbRayImpl::getImpl(entity)->m_unitDir = unit;
}

OdGePoint3d secondPointOf(const OdDbEntity* entity) {
  const OdDbRayImpl* impl = OdDbRayImpl::getImpl(entity);
  // One direction vector away from the base point; together the two points fix the line.
  return impl->m_basePoint + impl->m_unitDir;
}

void writeDxfOf(const OdDbEntity* entity, OdDbDxfFiler* filer, const OdChar* marker) {
  OdDbRayImpl::getImpl(entity)->writeDxfFields(filer, marker);
}

// Does no range check, so a negative parameter lands behind the base point. Callers that do not
// allow this must test first, as the ray does.
OdResult pointAtParam(const OdDbEntity* entity, double param, OdGePoint3d& point) {
  const OdDbRayImpl* impl = OdDbRayImpl::getImpl(entity);
  point = impl->m_basePoint + impl->m_unitDir * param;
  return eOk;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ray

OdGePoint3d OdDbRay::basePoint() const {
  requireOpenForRead();
  return OdDbRayImpl::getImpl(this)->m_basePoint;
}

void OdDbRay::setBasePoint(const OdGePoint3d& point) {
  requireOpenForWrite();
  OdDbRayImpl::getImpl(this)->m_basePoint = point;
}

OdGeVector3d OdDbRay::unitDir() const {
  requireOpenForRead();
  return OdDbRayImpl::getImpl(this)->m_unitDir;
}

void OdDbRay::setUnitDir(const OdGeVector3d& direction) {
  requireOpenForWrite();
  setUnitDirOf(this, direction);
}

OdGePoint3d OdDbRay::secondPoint() const {
  requireOpenForRead();
  return secondPointOf(this);
}

OdResult OdDbRay::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  OdDbRayImpl::getImpl(this)->getPlane(plane, planarity);
  return eOk;
}

bool OdDbRay::isClosed() const {
  return false;
}

bool OdDbRay::isPeriodic() const {
  return false;
}

OdResult OdDbRay::getStartParam(double& startParam) const {
  startParam = 0.0;
  return eOk;
}

OdResult OdDbRay::getEndParam(double&) const {
  // A ray has no far end, so the end parameter and end point are refused and the outputs stay as
  // they were.
  return eNotApplicable;
}

OdResult OdDbRay::getStartPoint(OdGePoint3d& startPoint) const {
  requireOpenForRead();
  startPoint = OdDbRayImpl::getImpl(this)->m_basePoint;
  return eOk;
}

OdResult OdDbRay::getEndPoint(OdGePoint3d&) const {
  return eNotApplicable;
}

OdResult OdDbRay::getPointAtParam(double param, OdGePoint3d& point) const {
  // A ray has nothing behind its base point. The small tolerance lets a parameter that is negative
  // through rounding pass, and the point then lies just behind the base by that amount.
  if (param < -kTolerance)
    return eInvalidInput;
  requireOpenForRead();
  return pointAtParam(this, param, point);
}

OdResult OdDbRay::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  // With false, points behind the base point are refused.
  return OdDbRayImpl::getImpl(this)->paramAtPoint(point, param, false);
}

OdResult OdDbRay::getDistAtParam(double param, double& dist) const {
  // The distance carries no sign, so the tiny negative parameters accepted by getPointAtParam also
  // give a positive value.
  dist = std::fabs(param);
  return eOk;
}

OdResult OdDbRay::getParamAtDist(double dist, double& param) const {
  param = dist;
  return eOk;
}

OdResult OdDbRay::getFirstDeriv(double, OdGeVector3d& firstDeriv) const {
  requireOpenForRead();
  firstDeriv = OdDbRayImpl::getImpl(this)->m_unitDir;
  return eOk;
}

OdResult OdDbRay::getSecondDeriv(double, OdGeVector3d& secondDeriv) const {
  secondDeriv = OdGeVector3d(0.0, 0.0, 0.0);
  return eOk;
}

OdResult OdDbRay::getArea(double& area) const {
  area = 0.0;
  return eOk;
}

void OdDbRay::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDwgFields(filer);
  OdDbRayImpl::getImpl(this)->writeDwgFields(filer);
}

OdResult OdDbRay::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // The base class data comes first in the stream, so if it fails the ray's own values are not
  // read.
  const OdResult result = OdDbCurve::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbRayImpl::getImpl(this)->readDwgFields(filer);
  return eOk;
}

void OdDbRay::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  // Returns before the base class writes, so nothing at all is output here for these versions;
  // decomposeForSave deals with them.
  if (filer->dwgVersion() <= OdDb::kAC1009)
    return;
  OdDbCurve::writeDxfFields(filer);
  writeDxfOf(this, filer, kRayMarker);
}

OdResult OdDbRay::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDxfFields(filer);
  if (result != eOk)
    return result;
  OdDbRayImpl::getImpl(this)->readDxfFields(this, filer, kRayMarker, false);
  return eOk;
}

bool OdDbRay::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const OdDbRayImpl* impl = OdDbRayImpl::getImpl(this);
  // The drawing call takes two points, not a point and a direction, hence the sum.
  worldDraw->geometry().ray(impl->m_basePoint, impl->m_basePoint + impl->m_unitDir);
  return true;
}

OdResult OdDbRay::subGetGeomExtents(OdGeExtents3d&) const {
  requireOpenForRead();
  // An infinite shape has no bounding box. The caller must check the result, since the extents
  // argument is not filled in.
  return eInvalidExtents;
}

OdResult OdDbRay::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbRayImpl::getImpl(this)->transformBy(transform);
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDbRay::subExplode(OdRxObjectPtrArray&) const {
  // A ray has no simpler parts to offer, and the array is left unchanged.
  return eNotApplicable;
}

// ---------------------------------------------------------------------------------------------
// Construction line

OdGePoint3d OdDbXline::basePoint() const {
  requireOpenForRead();
  return OdDbRayImpl::getImpl(this)->m_basePoint;
}

void OdDbXline::setBasePoint(const OdGePoint3d& point) {
  requireOpenForWrite();
  OdDbRayImpl::getImpl(this)->m_basePoint = point;
}

OdGeVector3d OdDbXline::unitDir() const {
  requireOpenForRead();
  return OdDbRayImpl::getImpl(this)->m_unitDir;
}

void OdDbXline::setUnitDir(const OdGeVector3d& direction) {
  requireOpenForWrite();
  setUnitDirOf(this, direction);
}

OdGePoint3d OdDbXline::secondPoint() const {
  requireOpenForRead();
  return secondPointOf(this);
}

OdResult OdDbXline::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  OdDbRayImpl::getImpl(this)->getPlane(plane, planarity);
  return eOk;
}

bool OdDbXline::isClosed() const {
  return false;
}

bool OdDbXline::isPeriodic() const {
  return false;
}

OdResult OdDbXline::getStartParam(double&) const {
  // A line that is infinite both ways has neither a start nor an end, so all four start and end
  // queries are refused.
  return eNotApplicable;
}

OdResult OdDbXline::getEndParam(double&) const {
  return eNotApplicable;
}

OdResult OdDbXline::getStartPoint(OdGePoint3d&) const {
  return eNotApplicable;
}

OdResult OdDbXline::getEndPoint(OdGePoint3d&) const {
  return eNotApplicable;
}

OdResult OdDbXline::getPointAtParam(double param, OdGePoint3d& point) const {
  requireOpenForRead();
  // Parameters of either sign are valid here, so no test comes first.
  return pointAtParam(this, param, point);
}

OdResult OdDbXline::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  // With true, points on both sides of the base point are accepted and may give a negative
  // parameter.
  return OdDbRayImpl::getImpl(this)->paramAtPoint(point, param, true);
}

OdResult OdDbXline::getDistAtParam(double param, double& dist) const {
  // Points at parameters 5 and -5 are equally far from the base point, so both give 5. The side is
  // lost, and getParamAtDist answers with the positive one.
  dist = std::fabs(param);
  return eOk;
}

OdResult OdDbXline::getParamAtDist(double dist, double& param) const {
  param = dist;
  return eOk;
}

OdResult OdDbXline::getFirstDeriv(double, OdGeVector3d& firstDeriv) const {
  requireOpenForRead();
  firstDeriv = OdDbRayImpl::getImpl(this)->m_unitDir;
  return eOk;
}

OdResult OdDbXline::getSecondDeriv(double, OdGeVector3d& secondDeriv) const {
  secondDeriv = OdGeVector3d(0.0, 0.0, 0.0);
  return eOk;
}

OdResult OdDbXline::getArea(double& area) const {
  area = 0.0;
  return eOk;
}

void OdDbXline::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDwgFields(filer);
  OdDbRayImpl::getImpl(this)->writeDwgFields(filer);
}

OdResult OdDbXline::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbRayImpl::getImpl(this)->readDwgFields(filer);
  return eOk;
}

void OdDbXline::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  // As for the ray, these versions get no output from this method, not even the base class groups.
  if (filer->dwgVersion() <= OdDb::kAC1009)
    return;
  OdDbCurve::writeDxfFields(filer);
  writeDxfOf(this, filer, kXlineMarker);
}

OdResult OdDbXline::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Passing true sends groups other than 10 and 11 to the shared reader, which the ray does not
  // do.
  OdDbRayImpl::getImpl(this)->readDxfFields(this, filer, kXlineMarker, true);
  return eOk;
}

bool OdDbXline::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const OdDbRayImpl* impl = OdDbRayImpl::getImpl(this);
  // Unlike the ray, the two points only fix the direction here; the line runs past both of them.
  worldDraw->geometry().xline(impl->m_basePoint, impl->m_basePoint + impl->m_unitDir);
  return true;
}

OdResult OdDbXline::subGetGeomExtents(OdGeExtents3d&) const {
  requireOpenForRead();
  return eInvalidExtents;
}

OdResult OdDbXline::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbRayImpl::getImpl(this)->transformBy(transform);
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDbXline::subExplode(OdRxObjectPtrArray&) const {
  return eNotApplicable;
}

void OdDbRayImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                   OdDb::DwgVersion version) {
  OdDbCurveImpl::decomposeForSave(object, format, version);
  // Newer versions store both entities natively and need no replacement. An entity without an id
  // is not in a database, so it is skipped.
  if (version > OdDb::kAC1009 || object->objectId().isNull())
    return;
  // The save format is not tested, so DWG and DXF saves to these versions both take this path.
  oddbExplodeIntoAnonymousBlock(OdDbEntity::castChecked(object).get(), version, true);
}
