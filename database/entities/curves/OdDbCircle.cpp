// Circle and arc: accessors, curve operations, the planar transform, drawing and filing.

#include "database/entities/curves/OdDbCurves.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Absolute tolerance, used for angles as well as for distances, radii and elevations.
constexpr double kParamTol = 1e-10;

// Subclass markers that head each class's own DXF groups; the readers test for the same strings
// that the writers emit.
const OdChar kCircleMarker[] = u"AcDbCircle";
const OdChar kArcMarker[] = u"AcDbArc";

// The angle of (x, y) from the X axis, in [0, 2π).
double angleOf(double x, double y) {
  double angle = std::atan2(y, x);
  // atan2 returns values from -π to π, so the lower half plane is shifted up: -π/2 becomes 3π/2.
  if (angle < 0.0)
    angle += kTwoPi;
  // A tiny negative angle plus 2π can round to exactly 2π, which would break the half-open range.
  return angle >= kTwoPi ? 0.0 : angle;
}

// Brings an angle into a single turn. fmod keeps the sign of its input, hence the added turn for
// negatives: -450° leaves -90° and gives 270°. An angle already within [0, 2π) is returned
// unchanged, without rounding.
double reduceAngle(double angle) {
  if (angle < 0.0)
    return std::fmod(angle, kTwoPi) + kTwoPi;
  if (angle >= kTwoPi)
    return std::fmod(angle, kTwoPi);
  return angle;
}

// Turns in-plane components into a world vector, using the same plane axes that pointAtAngle
// measures its angles from.
OdGeVector3d planeVector(const OdGeVector3d& normal, double x, double y) {
  OdGeVector3d vector(x, y, 0.0);
  return vector.transformBy(OdGeMatrix3d::planeToWorld(normal));
}

// The parameter is not reduced by whole turns first. An arc from 350° to 10° covers 350° to 370°,
// so 365° is inside while 5° is not.
bool insideArc(const OdDbArcImpl* impl, double param) {
  return param >= impl->m_startAngle - kParamTol && param <= impl->endParam() + kParamTol;
}

// Maps the centre from the OCS to world coordinates once the normal is known.
void centerToWorld(OdDbCircleImpl* impl) {
  impl->m_center = oddbOcsToWorld(impl->m_center, impl->m_normal);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Implementations

OdDbCircleImpl* OdDbCircleImpl::getImpl(const OdDbCircle* circle) {
  return static_cast<OdDbCircleImpl*>(OdDbObjectImpl::getImpl(circle));
}

// The cast is unchecked, so the argument must really be an arc; code shared with circles tests the
// type first.
OdDbArcImpl* OdDbArcImpl::getImpl(const OdDbArc* arc) {
  return static_cast<OdDbArcImpl*>(OdDbObjectImpl::getImpl(arc));
}

// The centre is held in world coordinates, while the files store it in the coordinate system of
// the normal (OCS).
OdGePoint3d OdDbCircleImpl::ocsCenter() const {
  return oddbWorldToOcs(m_center, m_normal);
}

// Adds the offset in OCS and maps the sum back to world. With normal Z, centre (5,0,0) and radius
// 2, the angle π/2 gives (5,2,0). Angles may lie outside one turn, since only their sine and
// cosine are used.
OdGePoint3d OdDbCircleImpl::pointAtAngle(double angle) const {
  OdGePoint3d point = ocsCenter();
  point.x += m_radius * std::cos(angle);
  point.y += m_radius * std::sin(angle);
  return point.transformBy(OdGeMatrix3d::planeToWorld(m_normal));
}

// Finds out whether the circle stays a circle by transforming the two axes of its plane: they must
// keep equal lengths and stay perpendicular. With normal Z, a uniform scale by 3 gives lengths 3
// and 3 and triples the radius, while scaling only X by 2 gives the ratio 2 and is refused.
OdResult OdDbCircleImpl::transformBy(const OdGeMatrix3d& transform) {
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(m_normal);
  OdGeVector3d xAxis = toWorld.getXAxis();
  OdGeVector3d yAxis = toWorld.getYAxis();
  xAxis.transformBy(transform);
  yAxis.transformBy(transform);
  const double tol = OdGeContext::tol.equalVector();
  const double xLength = xAxis.length();
  const double yLength = yAxis.length();
  // Written as a negated comparison so that a NaN length is refused along with zero before the
  // division. The dot product is compared against both lengths, which makes the test one of angle
  // and independent of scale.
  if (!(yLength > 0.0) || std::fabs(xLength / yLength - 1.0) > tol ||
      std::fabs(xAxis.dotProduct(yAxis)) > tol * xLength * yLength)
    return eCannotTransformByNonUniformScalingMatrix;
  // Changes start only here, so a refused transform leaves the object as it was.
  baseTransformBy(transform);
  m_center.transformBy(transform);
  // The axis had unit length before the transform, so its new length is the scale factor.
  m_radius *= xLength;
  return eOk;
}

// Shifts the end angle by whole turns until it lies at or less than one turn above the start. For
// 350° to 10° the difference is -340°, the floor is -1, and the result is 370°. Range checks need
// this value, because the stored end can be smaller than the start.
double OdDbArcImpl::endParam() const {
  return m_endAngle - std::floor((m_endAngle - m_startAngle) / kTwoPi) * kTwoPi;
}

// Carries the end points through the transform and measures their angles afresh. They have to be
// taken before the circle part runs, because that changes the centre and radius they are computed
// from.
OdResult OdDbArcImpl::transformBy(const OdGeMatrix3d& transform) {
  OdGePoint3d start = pointAtAngle(m_startAngle);
  OdGePoint3d end = pointAtAngle(m_endAngle);
  const OdResult result = OdDbCircleImpl::transformBy(transform);
  if (result != eOk)
    return result;
  // Angles count from an X axis that follows from the normal, so the new angles are measured in
  // the plane of the normal as it stands after the transform.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(m_normal);
  start.transformBy(transform).transformBy(toPlane);
  end.transformBy(transform).transformBy(toPlane);
  const OdGePoint3d center = ocsCenter();
  m_startAngle = angleOf(start.x - center.x, start.y - center.y);
  m_endAngle = angleOf(end.x - center.x, end.y - center.y);
  // The triple product of the axes is negative when the transform reflects. Arcs run
  // counter-clockwise about their normal, and a reflection reverses that. With normal Z, mirroring
  // X sends the ends of a 0° to 90° arc to 180° and 90°; swapping them gives 90° to 180°, the
  // right quarter.
  const bool mirrored =
      transform.getXAxis().crossProduct(transform.getYAxis()).dotProduct(transform.getZAxis()) <
      0.0;
  if (mirrored)
    std::swap(m_startAngle, m_endAngle);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbCircle: accessors

OdGePoint3d OdDbCircle::center() const {
  requireOpenForRead();
  return OdDbCircleImpl::getImpl(this)->m_center;
}

void OdDbCircle::setCenter(const OdGePoint3d& center) {
  requireOpenForWrite();
  OdDbCircleImpl::getImpl(this)->m_center = center;
}

double OdDbCircle::radius() const {
  requireOpenForRead();
  return OdDbCircleImpl::getImpl(this)->m_radius;
}

void OdDbCircle::setRadius(double radius) {
  requireOpenForWrite();
  OdDbCircleImpl::getImpl(this)->m_radius = radius;
}

double OdDbCircle::thickness() const {
  requireOpenForRead();
  return OdDbCircleImpl::getImpl(this)->thickness();
}

void OdDbCircle::setThickness(double thickness) {
  requireOpenForWrite();
  OdDbCircleImpl::getImpl(this)->setThickness(thickness);
}

OdGeVector3d OdDbCircle::normal() const {
  requireOpenForRead();
  return OdDbCircleImpl::getImpl(this)->m_normal;
}

// An unusable normal throws before the object is touched. The centre is stored in world
// coordinates and stays in place, but an arc's angles count from the new normal's X axis
// afterwards.
void OdDbCircle::setNormal(const OdGeVector3d& normal) {
  const OdGeVector3d unit = oddbUnitNormalOrThrow(normal);
  requireOpenForWrite();
  OdDbCircleImpl::getImpl(this)->m_normal = unit;
}

bool OdDbCircle::isPlanar() const {
  return true;
}

OdResult OdDbCircle::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  const OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  plane.set(impl->m_center, impl->m_normal);
  planarity = 1;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbCircle: curve operations

bool OdDbCircle::isClosed() const {
  return true;
}

bool OdDbCircle::isPeriodic() const {
  return true;
}

OdResult OdDbCircle::getStartParam(double& startParam) const {
  requireOpenForRead();
  startParam = 0.0;
  return eOk;
}

OdResult OdDbCircle::getEndParam(double& endParam) const {
  requireOpenForRead();
  endParam = kTwoPi;
  return eOk;
}

OdResult OdDbCircle::getStartPoint(OdGePoint3d& startPoint) const {
  requireOpenForRead();
  startPoint = OdDbCircleImpl::getImpl(this)->pointAtAngle(0.0);
  return eOk;
}

OdResult OdDbCircle::getEndPoint(OdGePoint3d& endPoint) const {
  // Reuses the start point, so both ends are exactly equal instead of differing by the rounding of
  // sin(2π).
  return getStartPoint(endPoint);
}

// Accepts any parameter, as the curve is periodic; the arc's override limits it to the arc's
// range.
OdResult OdDbCircle::getPointAtParam(double param, OdGePoint3d& point) const {
  requireOpenForRead();
  point = OdDbCircleImpl::getImpl(this)->pointAtAngle(param);
  return eOk;
}

// Compares point and centre in plane coordinates and returns the angle between them. A point off
// the plane is refused, and so is the centre, which has no direction. The distance from the centre
// is not compared with the radius: for radius 2 about the origin, (10,0,0) gives 0.
OdResult OdDbCircle::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  const OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(impl->m_normal);
  OdGePoint3d ocsPoint = point;
  ocsPoint.transformBy(toPlane);
  OdGePoint3d center = impl->m_center;
  center.transformBy(toPlane);
  const double dx = ocsPoint.x - center.x;
  const double dy = ocsPoint.y - center.y;
  if (std::fabs(ocsPoint.z - center.z) > kParamTol ||
      (std::fabs(dx) <= kParamTol && std::fabs(dy) <= kParamTol))
    return eInvalidInput;
  param = angleOf(dx, dy);
  return eOk;
}

OdResult OdDbCircle::getDistAtParam(double param, double& dist) const {
  requireOpenForRead();
  // Arc length counted from parameter 0, so a negative parameter gives a negative distance.
  dist = OdDbCircleImpl::getImpl(this)->m_radius * param;
  return eOk;
}

// A circle of no radius has no parameter for a distance: 147 rather than inf or NaN.
OdResult OdDbCircle::getParamAtDist(double dist, double& param) const {
  requireOpenForRead();
  const double radius = OdDbCircleImpl::getImpl(this)->m_radius;
  if (std::fabs(radius) <= kParamTol)
    return eDegenerateGeometry;
  param = dist / radius;
  return eOk;
}

OdResult OdDbCircle::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const {
  requireOpenForRead();
  const OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  // The derivative of (cos t, sin t) is (-sin t, cos t), the same direction turned by a quarter.
  // At parameter 0 with radius 2 it is (0, 2) in the plane.
  const double angle = param + std::numbers::pi / 2.0;
  firstDeriv = planeVector(impl->m_normal, impl->m_radius * std::cos(angle),
                           impl->m_radius * std::sin(angle));
  return eOk;
}

OdResult OdDbCircle::getSecondDeriv(double param, OdGeVector3d& secondDeriv) const {
  requireOpenForRead();
  const OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  // The second derivative points from the curve back to the centre, half a turn from the radius
  // direction, with the radius as its length.
  const double angle = param + std::numbers::pi;
  secondDeriv = planeVector(impl->m_normal, impl->m_radius * std::cos(angle),
                            impl->m_radius * std::sin(angle));
  return eOk;
}

OdResult OdDbCircle::getArea(double& area) const {
  requireOpenForRead();
  const double radius = OdDbCircleImpl::getImpl(this)->m_radius;
  area = std::numbers::pi * radius * radius;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbCircle: entity operations

bool OdDbCircle::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  // Set before the geometry call, since traits apply to what is drawn after them; hidden or shaded
  // views then get a filled disc.
  if (worldDraw->regenType() == kOdGiRegenHideOrShade)
    worldDraw->subEntityTraits().setFillType(kOdGiFillAlways);
  worldDraw->geometry().circle(impl->m_center, impl->m_radius, impl->m_normal);
  return true;
}

OdResult OdDbCircle::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  const OdResult result = OdDbCircleImpl::getImpl(this)->transformBy(transform);
  // Extended data follows only when the geometry has moved, so the two stay in step.
  if (result == eOk)
    transformXDataBy(transform);
  return result;
}

// A transform the circle cannot take (non-uniform scaling, shear) makes an ellipse of it: the
// circle or arc as an elliptical arc of ratio 1 with the same properties, then transformed.
OdResult OdDbCircle::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                           OdSmartPtr<OdDbEntity>& copy) const {
  if (OdDbCurve::subGetTransformedCopy(transform, copy) == eOk && !copy.isNull())
    return eOk;
  // Drops whatever the failed attempt left behind, so a failure further down returns a null copy.
  copy = OdDbEntityPtr();
  const OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  double start = 0.0;
  double end = kTwoPi;
  // Arcs come through here as well and hand over their own angles; a plain circle keeps the full
  // turn.
  if (const OdDbArc* arc = dynamic_cast<const OdDbArc*>(this)) {
    start = arc->startAngle();
    end = arc->endAngle();
  }
  const OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
  ellipse->setPropertiesFrom(this, false);
  const OdGeVector3d normal = impl->m_normal.normal();
  // With ratio 1 and the major axis along the plane's X axis, ellipse parameters equal circle
  // angles, so start and end need no conversion.
  ellipse->set(impl->m_center, normal, planeVector(normal, impl->m_radius, 0.0), 1.0, start, end);
  const OdResult result = ellipse->transformBy(transform);
  if (result != eOk)
    return result;
  copy = ellipse;
  return eOk;
}

OdResult OdDbCircle::subExplode(OdRxObjectPtrArray&) const {
  return eNotApplicable;
}

// ---------------------------------------------------------------------------------------------
// OdDbCircle: filing

void OdDbCircle::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDwgFields(filer);
  const OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  // DWG fields carry no tags, so readDwgFields must take them in this same order: centre, radius,
  // thickness, extrusion.
  filer->writePoint3d(impl->ocsCenter());
  filer->writeDouble(impl->m_radius);
  oddbWriteThickness(filer, impl->m_thickness);
  oddbWriteExtrusion(filer, impl->m_normal);
}

OdResult OdDbCircle::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbCurve::readDwgFields(filer);
  OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  impl->m_center = filer->readPoint3d();
  const double radius = filer->readDouble();
  // A negative radius from the file becomes 0.
  impl->m_radius = radius < 0.0 ? 0.0 : radius;
  impl->setThickness(oddbReadThickness(filer));
  OdGeVector3d normal;
  oddbReadExtrusion(filer, normal);
  // The normal must be in its final, validated form before the centre is converted with it.
  impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
  centerToWorld(impl);
  return eOk;
}

void OdDbCircle::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDxfFields(filer);
  const OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kCircleMarker));
  filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  filer->writePoint3d(10, impl->ocsCenter());
  filer->writeDouble(40, impl->m_radius, 16);
  oddbWriteDxfExtrusion(filer, impl->m_normal);
}

OdResult OdDbCircle::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the circle marker the fields keep their present values and the read still succeeds.
  if (!filer->atSubclassData(OdString(kCircleMarker)))
    return eOk;
  OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
      filer->readPoint3d(impl->m_center);
      break;
    case 39:
      impl->setThickness(filer->readDouble());
      break;
    case 40:
      impl->m_radius = filer->readDouble();
      break;
    case 210:
      impl->m_normal = oddbReadDxfExtrusion(filer, objectId());
      break;
    case 38:
      // Only a bag filer may give the elevation as group 38; for other filers the group goes to
      // the common handler below.
      if (bag) {
        impl->m_center.z = filer->readDouble();
        break;
      }
      [[fallthrough]];
    default:
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  // Done after the loop because group 210 may follow group 10. A file centre (1,2,3) with normal
  // (0,0,-1) becomes (-1,2,-3) in world coordinates.
  centerToWorld(impl);
  return eOk;
}

// The R12 form has no subclass markers to separate the classes, so this one writer also emits the
// arc's angles, between the radius and the extrusion.
void OdDbCircle::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  OdDbCurve::writeDxfFieldsR12(filer);
  const OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  const OdGePoint3d center = impl->ocsCenter();
  // Older targets get the centre without its z and no extrusion.
  const bool modern = filer->dwgVersion() >= 13; // AC1006
  if (modern)
    filer->writePoint3d(10, center);
  else
    filer->writePoint2d(10, OdGePoint2d(center.x, center.y));
  filer->writeDouble(40, impl->m_radius, 16);
  // The smart pointer from the cast ends with the condition, but the raw pointer stays valid
  // because it refers to this object.
  if (const OdDbArc* arc = OdDbArc::cast(this).get()) {
    const OdDbArcImpl* arcImpl = OdDbArcImpl::getImpl(arc);
    filer->writeAngle(50, arcImpl->m_startAngle);
    filer->writeAngle(51, arcImpl->m_endAngle);
  }
  if (modern)
    filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
}

OdResult OdDbCircle::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(this);
  // Null for a plain circle, which decides below whether groups 50 and 51 are angles or go to the
  // common handler.
  OdDbArcImpl* arcImpl = OdDbArc::cast(this).isNull() ? nullptr : static_cast<OdDbArcImpl*>(impl);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdGePoint3d center;
  OdDbR12ExtrusionReader extrusion;
  bool hasZ = false;
  double elevation = 0.0;
  OdBinaryData dropped;
  // Stops at extended data as well, leaving it unread in the filer.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    // The point and extrusion helpers take the groups that belong to them; the switch sees just
    // what both have declined.
    if (oddbReadR12PointGroup(filer, groupCode, 10, bag, center, hasZ) ||
        extrusion.readGroup(filer, groupCode, bag))
      continue;
    switch (groupCode) {
    case 38:
      elevation = filer->readDouble();
      break;
    case 40:
      impl->m_radius = filer->readDouble();
      break;
    case 50:
    case 51:
      if (arcImpl) {
        (groupCode == 50 ? arcImpl->m_startAngle : arcImpl->m_endAngle) = filer->readAngle();
        break;
      }
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  // Normal, elevation and centre are settled in this order after the loop, since their groups can
  // come in any order and the conversion to world needs all three.
  extrusion.applyTo(impl->m_normal, filer, objectId());
  // The separate elevation counts only if the centre came without a z. A centre (1,2) with group
  // 38 of 5 becomes (1,2,5), while an explicit z wins.
  if (std::fabs(elevation) > kParamTol && !hasZ)
    center.z = elevation;
  impl->m_center = center;
  centerToWorld(impl);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbArc

double OdDbArc::startAngle() const {
  requireOpenForRead();
  return OdDbArcImpl::getImpl(this)->m_startAngle;
}

double OdDbArc::endAngle() const {
  requireOpenForRead();
  return OdDbArcImpl::getImpl(this)->m_endAngle;
}

// The setters reduce by whole turns, so 370° is stored as 10°. The stored start can therefore
// exceed the stored end; endParam() resolves that.
void OdDbArc::setStartAngle(double angle) {
  requireOpenForWrite();
  OdDbArcImpl::getImpl(this)->m_startAngle = reduceAngle(angle);
}

void OdDbArc::setEndAngle(double angle) {
  requireOpenForWrite();
  OdDbArcImpl::getImpl(this)->m_endAngle = reduceAngle(angle);
}

bool OdDbArc::isClosed() const {
  return false;
}

bool OdDbArc::isPeriodic() const {
  return false;
}

OdResult OdDbArc::getStartParam(double& startParam) const {
  requireOpenForRead();
  startParam = OdDbArcImpl::getImpl(this)->m_startAngle;
  return eOk;
}

OdResult OdDbArc::getEndParam(double& endParam) const {
  requireOpenForRead();
  // May exceed 2π and differ from endAngle(): an arc from 350° to 10° reports 370° here and 10°
  // there.
  endParam = OdDbArcImpl::getImpl(this)->endParam();
  return eOk;
}

OdResult OdDbArc::getStartPoint(OdGePoint3d& startPoint) const {
  requireOpenForRead();
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  startPoint = impl->pointAtAngle(impl->m_startAngle);
  return eOk;
}

OdResult OdDbArc::getEndPoint(OdGePoint3d& endPoint) const {
  requireOpenForRead();
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  // The stored angle is enough here, as whole turns do not move the point.
  endPoint = impl->pointAtAngle(impl->m_endAngle);
  return eOk;
}

OdResult OdDbArc::getPointAtParam(double param, OdGePoint3d& point) const {
  requireOpenForRead();
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  if (!insideArc(impl, param))
    return eInvalidInput;
  point = impl->pointAtAngle(param);
  return eOk;
}

// Turns the point's direction into an angle, moves that into the arc's parameter range, then
// rebuilds the point from it and compares. The parameter is written only on success.
OdResult OdDbArc::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  const double start = impl->m_startAngle;
  const double end = impl->endParam();
  const OdGeVector3d offset = point - impl->m_center;
  if (offset.isZeroLength())
    return eInvalidInput;
  // These axes must agree with the ones pointAtAngle uses, or the comparison at the end would
  // refuse points that lie on the arc.
  const OdGeVector3d xAxis = impl->m_normal.perpVector();
  const OdGeVector3d yAxis = impl->m_normal.crossProduct(xAxis);
  double t = std::atan2(offset.dotProduct(yAxis), offset.dotProduct(xAxis));
  // atan2 stays within one turn around zero while the range can lie above it. For an arc from 350°
  // to 370°, a point at 5° remains 5° after fmod and becomes 365° with the added turn.
  if (t < start - kParamTol) {
    t = std::fmod(t - start, kTwoPi) + start;
    if (t < start - kParamTol)
      t += kTwoPi;
  }
  // The same from the other side. For an arc from 0° to 10°, a direction of 100° drops to -260°,
  // below the start, so the range test that follows refuses it.
  if (t > end + kParamTol) {
    t = std::fmod(t - end, kTwoPi) + end;
    if (t > end + kParamTol)
      t -= kTwoPi;
  }
  if (t < start - kParamTol || t > end + kParamTol)
    return eInvalidInput;
  // Removes the slack allowed by the tolerance, so the returned parameter lies within the arc.
  // endParam() keeps end from falling below start, as clamp requires.
  t = std::clamp(t, start, end);
  // The tolerances have a floor of 1.5e-8, so a tighter global setting does not refuse points over
  // rounding.
  const OdGeTol pointTol(std::max(OdGeContext::tol.equalVector(), 1.5e-8),
                         std::max(OdGeContext::tol.equalPoint(), 1.5e-8));
  // The angle alone says nothing about height above the plane or distance from the centre; this
  // catches both.
  if (!impl->pointAtAngle(t).isEqualTo(point, pointTol))
    return eInvalidInput;
  param = t;
  return eOk;
}

OdResult OdDbArc::getDistAtParam(double param, double& dist) const {
  requireOpenForRead();
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  if (!insideArc(impl, param))
    return eInvalidInput;
  // Length from the arc's start and not from angle 0: with radius 2, a start of 350° and a
  // parameter of 360°, it is 2 times 10° in radians, about 0.349.
  dist = (param - impl->m_startAngle) * impl->m_radius;
  return eOk;
}

// The parameter is written before the range test; a radius within 1e-10 gives 147.
OdResult OdDbArc::getParamAtDist(double dist, double& param) const {
  requireOpenForRead();
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  if (dist < -kParamTol)
    return eInvalidInput;
  if (std::fabs(impl->m_radius) <= kParamTol)
    return eDegenerateGeometry;
  param = dist / impl->m_radius + impl->m_startAngle;
  return param > impl->endParam() + kParamTol ? eInvalidInput : eOk;
}

OdResult OdDbArc::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const {
  requireOpenForRead();
  // Only the range test is the arc's own; the formula is the circle's.
  if (!insideArc(OdDbArcImpl::getImpl(this), param))
    return eInvalidInput;
  return OdDbCircle::getFirstDeriv(param, firstDeriv);
}

OdResult OdDbArc::getSecondDeriv(double param, OdGeVector3d& secondDeriv) const {
  requireOpenForRead();
  if (!insideArc(OdDbArcImpl::getImpl(this), param))
    return eInvalidInput;
  return OdDbCircle::getSecondDeriv(param, secondDeriv);
}

// Area between the arc and its chord, not the pie slice to the centre. A half circle of radius 2
// has an included angle of π and gives 4 · (π - 0) / 2 = 2π.
OdResult OdDbArc::getArea(double& area) const {
  requireOpenForRead();
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  const double radius = impl->m_radius;
  if (std::fabs(radius) <= kParamTol) {
    area = 0.0;
    return eOk;
  }
  double included = std::fmod(impl->m_endAngle - impl->m_startAngle, kTwoPi);
  if (included < 0.0)
    included += kTwoPi;
  area = radius * radius * (included - std::sin(included)) / 2.0;
  return eOk;
}

bool OdDbArc::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  // Unit direction from the centre to the arc's start, in world coordinates; the sweep is measured
  // from it.
  const OdGeVector3d startVector =
      planeVector(impl->m_normal, std::cos(impl->m_startAngle), std::sin(impl->m_startAngle));
  // An arc crossing angle 0 has a stored end below its start: 350° to 10° gives -340°, and one
  // added turn makes it 20°.
  double sweep = impl->m_endAngle - impl->m_startAngle;
  if (sweep < 0.0)
    sweep += kTwoPi;
  else if (sweep > kTwoPi)
    sweep = kTwoPi;
  worldDraw->geometry().circularArc(impl->m_center, impl->m_radius, impl->m_normal, startVector,
                                    sweep, kOdGiArcSimple);
  return true;
}

void OdDbArc::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbCircle::writeDwgFields(filer);
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  // The angles follow the circle's fields, and readDwgFields takes them back in the same order.
  filer->writeDouble(impl->m_startAngle);
  filer->writeDouble(impl->m_endAngle);
}

OdResult OdDbArc::readDwgFields(OdDbDwgFiler* filer) {
  OdDbCircle::readDwgFields(filer);
  OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  // Angles from a file are stored as read, without the reduction the setters apply.
  impl->m_startAngle = filer->readDouble();
  impl->m_endAngle = filer->readDouble();
  return eOk;
}

void OdDbArc::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbCircle::writeDxfFields(filer);
  const OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  // A second marker puts the angles in a section of their own, so the circle's reader stops before
  // them.
  filer->writeSubclassMarker(OdString(kArcMarker));
  filer->writeAngle(50, impl->m_startAngle);
  filer->writeAngle(51, impl->m_endAngle);
}

OdResult OdDbArc::readDxfFields(OdDbDxfFiler* filer) {
  // The circle's section comes first in the file, so it has to be consumed before the arc marker
  // can be tested.
  const OdResult result = OdDbCircle::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the arc marker the angles keep their present values and the read succeeds.
  if (!filer->atSubclassData(OdString(kArcMarker)))
    return eOk;
  OdDbArcImpl* impl = OdDbArcImpl::getImpl(this);
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    if (groupCode == 50)
      impl->m_startAngle = filer->readAngle();
    else if (groupCode == 51)
      impl->m_endAngle = filer->readAngle();
    else
      impl->readDxfGroup(this, filer, groupCode, graphics);
  }
  return eOk;
}
