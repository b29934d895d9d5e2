// Ellipse: angles and parameters, construction checks, curve operations, transform, drawing,
// filing and audit.

#include "database/entities/curves/OdDbCurves.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kParamTol = 1e-10;
constexpr double kSameAngleTol = 1e-7;
// Ratios below this count as collapsed. The upper limit is a hair above 1 so that a circle whose
// ratio came out of a division slightly over 1 still passes.
constexpr double kMinRatio = 1e-6;
constexpr double kMaxRatio = 1.0000000001;
// Compared with squared lengths, so vectors shorter than 1e-6 are refused.
constexpr double kMinSquaredLength = 1e-12;
constexpr double kPerpendicularTol = 1e-6;

const OdChar kEllipseMarker[] = u"AcDbEllipse";

// False for a value that is not a number too.
bool ratioInRange(double ratio) {
  return ratio >= kMinRatio && ratio <= kMaxRatio;
}

// Null for an object that is in no database. Callers either test for it or pass it on to the
// message formatter.
OdDbHostAppServices* hostOf(const OdDbObject* object) {
  OdDbDatabase* database = object->database();
  return database ? database->appServices() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Angles and parameters

double oddbNearestTurn(double x, double reference) {
  // Shifts x by whole turns until it lies within half a turn of the reference; adding 0.5 before
  // the floor rounds to the nearest turn. With x = -3.0 and reference 3.5 the difference is 6.5,
  // floor(1.03 + 0.5) = 1, and the result is 3.283.
  const double difference = reference - x;
  if (std::fabs(difference) < kPi)
    return x;
  return x + std::floor(difference / kTwoPi + 0.5) * kTwoPi;
}

// Note the argument order: the value to move comes last. The result is x shifted by whole turns
// into the turn that starts at the reference; a value below the reference by no more than the
// tolerance stays where it is.
double oddbParamIntoTurn(double reference, double tolerance, double x) {
  // fmod keeps the sign of its first argument, so an x below the reference gives a value below it
  // and needs one turn added. With reference 1 and x = -1 the value is -1, which becomes 5.283.
  double value = reference + std::fmod(x - reference, kTwoPi);
  if (value < reference - tolerance)
    value += kTwoPi;
  if (value > reference + kTwoPi + tolerance)
    value -= kTwoPi;
  return value;
}

// A point at parameter t is (a·cos t, b·sin t) in the ellipse's axes, so its angle seen from the
// centre is atan2(ratio·sin t, cos t). With ratio 0.5, t = π/4 gives 0.4636. Values within 1e-10
// of 0 or 2π snap to exactly that, which keeps a full ellipse at exactly one turn.
double oddbEllipseParamToAngle(double param, double radiusRatio) {
  if (std::fabs(param) <= kParamTol)
    return 0.0;
  if (std::fabs(param - kTwoPi) <= kParamTol)
    return kTwoPi;
  // atan2 answers between -π and π only, so the angle is moved back to the turn of the parameter.
  // With ratio 0.5, parameter 3.927 (5π/4) first gives -2.678 and then 3.605.
  return oddbNearestTurn(std::atan2(radiusRatio * std::sin(param), std::cos(param)), param);
}

// The inverse of oddbEllipseParamToAngle, with the same snapping at 0 and 2π: the ratio moves to
// the cosine, so with ratio 0.5 the angle 0.4636 leads back to π/4.
double oddbEllipseAngleToParam(double angle, double radiusRatio) {
  if (std::fabs(angle) <= kParamTol)
    return 0.0;
  if (std::fabs(angle - kTwoPi) <= kParamTol)
    return kTwoPi;
  return oddbNearestTurn(std::atan2(std::sin(angle), radiusRatio * std::cos(angle)), angle);
}

// ---------------------------------------------------------------------------------------------
// Implementation

OdDbEllipseImpl* OdDbEllipseImpl::getImpl(const OdDbEllipse* ellipse) {
  // The cast is unchecked, so the implementation object must really be an OdDbEllipseImpl. It also
  // drops the constness of the ellipse: const callers hold the result as a pointer to const
  // themselves.
  return static_cast<OdDbEllipseImpl*>(OdDbObjectImpl::getImpl(ellipse));
}

double OdDbEllipseImpl::radiusRatio() const {
  const double major = majorRadius();
  // A zero major radius gives 0 instead of a division by zero, and 0 fails the range check like
  // any other bad ratio.
  return major == 0.0 ? 0.0 : minorRadius() / major;
}

// The ratio is not checked here. Both readers refuse a bad one before the call when there is no
// audit info; with one it is let through, so that audit() can report and repair it.
void OdDbEllipseImpl::setFromFileData(OdDbEllipse* ellipse, const OdGePoint3d& center,
                                      const OdGeVector3d& majorAxis, const OdGeVector3d& normal,
                                      double ratio, double startParam, double endParam,
                                      OdAuditInfo* auditInfo) {
  const double length = majorAxis.length();
  // Written as a negated comparison so that a length that is not a number is refused too. The
  // throw comes before the arc or the filed values are touched.
  if (!(length > 0.0))
    throw OdError(eInvalidInput);
  const OdGeVector3d unitMajor = majorAxis / length;
  // The file's major axis vector carries the major radius as its length. The minor direction is a
  // cross product, so it is perpendicular to the major axis even when the normal read is tilted.
  OdGeEllipArc3d::set(center, unitMajor, normal.crossProduct(unitMajor), length, length * ratio,
                      startParam, endParam);
  // Keeps the values as read side by side with what the arc made of them; filedAxes() compares the
  // second group to tell whether the arc has changed since.
  m_filed = FiledAxes{
      majorAxis,     normal,       ratio, OdGeEllipArc3d::majorAxis(), OdGeEllipArc3d::minorAxis(),
      majorRadius(), minorRadius()};
  // A normal off the perpendicular is not kept: the arc's own, adjusted one is written instead.
  m_hasFiledAxes = normal.isEqualTo(OdGeEllipArc3d::normal());
  // The arc above was already built from perpendicular axes, so the error counts as found and
  // fixed at once, whatever the fix mode. Without an audit info the adjustment happens silently.
  if (auditInfo && !normal.isPerpendicularTo(unitMajor)) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    OdDbHostAppServices* host = hostOf(ellipse);
    auditInfo->printError(ellipse,
                          oddbFormatMessage(host, eNormalDirection, normal.x, normal.y, normal.z),
                          oddbFormatMessage(host, eMustBePerpendicularToMajorAxis),
                          oddbFormatMessage(host, eAdjusted));
  }
}

namespace {

// Exact on purpose: a comparison with a tolerance would treat a tiny edit as no change, and the
// old file values would be written over it.
bool sameVector(const OdGeVector3d& a, const OdGeVector3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

void OdDbEllipseImpl::filedAxes(OdGeVector3d& majorAxis, OdGeVector3d& normal,
                                double& ratio) const {
  // No setter has to clear the filed values: a change to an axis or a radius makes this test fail
  // by itself. Changes to the centre or the parameters do not matter here, as those are written
  // from the arc directly.
  if (m_hasFiledAxes && sameVector(m_filed.majorAxis, OdGeEllipArc3d::majorAxis()) &&
      sameVector(m_filed.minorAxis, OdGeEllipArc3d::minorAxis()) &&
      m_filed.majorRadius == majorRadius() && m_filed.minorRadius == minorRadius()) {
    majorAxis = m_filed.majorAxisVector;
    normal = m_filed.normal;
    ratio = m_filed.ratio;
    return;
  }
  // Unit axis times radius, the form setFromFileData() splits again on reading.
  majorAxis = OdGeEllipArc3d::majorAxis() * majorRadius();
  normal = OdGeEllipArc3d::normal();
  ratio = radiusRatio();
}

// Needs an audit info, which is used without a test. Errors are counted as found in either mode,
// but the entity changes only in fix mode.
void OdDbEllipseImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbCurveImpl::audit(entity, auditInfo);
  OdDbHostAppServices* host = m_pDatabase ? m_pDatabase->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  const OdString removed = oddbFormatMessage(host, eRemoved);

  // Must come before the ratio check: radiusRatio() returns 0 for a zero major radius, so the same
  // fault would be reported twice. The return ends the audit for an entity that may just have been
  // erased.
  if (majorRadius() == 0.0) {
    auditInfo->addErrorsFound(1);
    auditInfo->printError(entity, OdString(u"Zero radius is invalid"),
                          oddbFormatMessage(host, eNot0), removed);
    if (fix) {
      entity->erase(true);
      auditInfo->addErrorsFixed(1);
    }
    return;
  }

  const double ratio = radiusRatio();
  if (!ratioInRange(ratio)) {
    auditInfo->addErrorsFound(1);
    auditInfo->printError(entity, oddbFormatMessage(host, eRatio, ratio),
                          oddbFormatMessage(host, eNot_493, double(float(kMinRatio)), 1.0),
                          removed);
    if (fix) {
      // Turns the ellipse into a circle of the major radius: radii 4 and 8 (ratio 2) become 4 and
      // 4. The changed minor radius also makes filedAxes() drop the bad ratio read from the file.
      setMinorRadius(majorRadius());
      auditInfo->addErrorsFixed(1);
    }
  }

  // A full ellipse does not trip this, since its parameters differ by 2π and not by 0.
  if (std::fabs(endAng() - startAng()) < 1e-6) {
    auditInfo->addErrorsFound(1);
    auditInfo->printError(
        entity, oddbFormatMessage(host, eStartAngleAndEndAngleAreEqualDegenerateGeome, startAng()),
        oddbFormatMessage(host, eInvalid), removed);
    if (fix) {
      entity->erase(true);
      auditInfo->addErrorsFixed(1);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// OdDbEllipse: data

OdGePoint3d OdDbEllipse::center() const {
  requireOpenForRead();
  return OdDbEllipseImpl::getImpl(this)->OdGeEllipArc3d::center();
}

OdGeVector3d OdDbEllipse::majorAxis() const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // The arc stores a unit direction and a radius; callers get the two multiplied, so the vector's
  // length is the major radius.
  return impl->OdGeEllipArc3d::majorAxis() * impl->majorRadius();
}

OdGeVector3d OdDbEllipse::minorAxis() const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  return impl->OdGeEllipArc3d::minorAxis() * impl->minorRadius();
}

OdGeVector3d OdDbEllipse::normal() const {
  requireOpenForRead();
  return OdDbEllipseImpl::getImpl(this)->OdGeEllipArc3d::normal();
}

double OdDbEllipse::radiusRatio() const {
  requireOpenForRead();
  return OdDbEllipseImpl::getImpl(this)->radiusRatio();
}

// The angle seen from the centre, not the stored parameter. Negative angles are raised by whole
// turns to 0 or more; an angle above 2π is left as it is.
double OdDbEllipse::startAngle() const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  double angle = oddbEllipseParamToAngle(impl->startAng(), impl->radiusRatio());
  while (angle < 0.0)
    angle += kTwoPi;
  return angle;
}

double OdDbEllipse::endAngle() const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // The end is raised until it is not below the start angle, which startAngle() may itself have
  // raised. For a circular arc with parameters -π/2 to π/2 the start becomes 4.712 and the end
  // goes from 1.571 to 7.854.
  const double start = startAngle();
  double angle = oddbEllipseParamToAngle(impl->endAng(), impl->radiusRatio());
  while (angle < start)
    angle += kTwoPi;
  return angle;
}

// The values have the form set() takes: the major axis carries its radius as length, and the ends
// are angles, not parameters.
void OdDbEllipse::get(OdGePoint3d& center, OdGeVector3d& unitNormal, OdGeVector3d& majorAxis,
                      double& radiusRatio, double& startAngle, double& endAngle) const {
  center = this->center();
  unitNormal = normal();
  majorAxis = this->majorAxis();
  radiusRatio = this->radiusRatio();
  startAngle = this->startAngle();
  endAngle = this->endAngle();
}

void OdDbEllipse::set(const OdGePoint3d& center, const OdGeVector3d& unitNormal,
                      const OdGeVector3d& majorAxis, double radiusRatio, double startAngle,
                      double endAngle) {
  // All checks run before the object is opened for write, so refused input leaves the ellipse
  // unchanged.
  if (!ratioInRange(radiusRatio) || unitNormal.lengthSqrd() < kMinSquaredLength ||
      majorAxis.lengthSqrd() < kMinSquaredLength ||
      !unitNormal.isPerpendicularTo(majorAxis, OdGeTol(kPerpendicularTol, kPerpendicularTol)))
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  // Equal angles mean the full ellipse and not an empty arc: 1.0 and 1.0 become 0 and 2π.
  if (std::fabs(startAngle - endAngle) < kSameAngleTol) {
    startAngle = 0.0;
    endAngle = kTwoPi;
  }
  const double length = majorAxis.length();
  // The arc works in parameters, so the angles are converted with the new ratio, not with the one
  // the ellipse had before.
  const double startParam = oddbEllipseAngleToParam(startAngle, radiusRatio);
  const double endParam = oddbEllipseAngleToParam(endAngle, radiusRatio);
  // Normal × major axis puts the minor axis a quarter turn counterclockwise from the major one,
  // seen against the normal. A major axis of length 4 with ratio 0.5 gives radii 4 and 2.
  const OdGeVector3d minor = unitNormal.crossProduct(majorAxis).normal(OdGeContext::tol);
  OdDbEllipseImpl::getImpl(this)->OdGeEllipArc3d::set(center, majorAxis / length, minor, length,
                                                      length * radiusRatio, startParam, endParam);
}

// Moves the start and keeps the end. A parameter equal to the end would leave an empty arc and is
// ignored without an error.
void OdDbEllipse::setStartParam(double param) {
  requireOpenForWrite();
  OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  const double start = impl->startAng();
  const double end = impl->endAng();
  if (std::fabs(param - end) <= kSameAngleTol)
    return;
  double t = oddbParamIntoTurn(start, kSameAngleTol, param);
  // The start has to stay below the end, so a value at or past it goes one turn down. On an arc
  // from 0 to 3.142, parameter 4 becomes -2.283.
  if (!(t < end - kSameAngleTol))
    t -= kTwoPi;
  impl->setAngles(t, end);
}

void OdDbEllipse::setEndParam(double param) {
  requireOpenForWrite();
  OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  const double start = impl->startAng();
  if (std::fabs(param - start) <= kSameAngleTol)
    return;
  double t = oddbParamIntoTurn(start, kSameAngleTol, param);
  // The end has to stay above the start. With start 0, parameter 2π is first reduced to 0 and gets
  // its turn back here, which makes a full ellipse possible.
  if (!(start < t - kSameAngleTol))
    t += kTwoPi;
  impl->setAngles(start, t);
}

bool OdDbEllipse::isPlanar() const {
  return true;
}

OdResult OdDbEllipse::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // The plane's origin is the centre, and its axes are the unit directions of the arc, without the
  // radii.
  plane.set(impl->OdGeEllipArc3d::center(), impl->OdGeEllipArc3d::majorAxis(),
            impl->OdGeEllipArc3d::minorAxis());
  planarity = 1;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbEllipse: curve operations

bool OdDbEllipse::isClosed() const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // Closed means that the end lies one full turn after the start, so this looks at the parameters
  // and not at the end points.
  return std::fabs(impl->endAng() - impl->startAng() - kTwoPi) <= kParamTol;
}

bool OdDbEllipse::isPeriodic() const {
  // True for a partial arc as well: it describes the underlying ellipse, not the span drawn.
  return true;
}

OdResult OdDbEllipse::getStartParam(double& startParam) const {
  requireOpenForRead();
  startParam = OdDbEllipseImpl::getImpl(this)->startAng();
  return eOk;
}

OdResult OdDbEllipse::getEndParam(double& endParam) const {
  requireOpenForRead();
  endParam = OdDbEllipseImpl::getImpl(this)->endAng();
  return eOk;
}

OdResult OdDbEllipse::getStartPoint(OdGePoint3d& startPoint) const {
  requireOpenForRead();
  startPoint = OdDbEllipseImpl::getImpl(this)->startPoint();
  return eOk;
}

OdResult OdDbEllipse::getEndPoint(OdGePoint3d& endPoint) const {
  requireOpenForRead();
  endPoint = OdDbEllipseImpl::getImpl(this)->endPoint();
  return eOk;
}

OdResult OdDbEllipse::getPointAtParam(double param, OdGePoint3d& point) const {
  requireOpenForRead();
  // The parameter is not checked against the arc's range here.
  point = OdDbEllipseImpl::getImpl(this)->evalPoint(param);
  return eOk;
}

OdResult OdDbEllipse::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  const double start = impl->startAng();
  const double end = impl->endAng();
  double t = impl->paramOf(point, OdGeContext::tol);
  // The parameter found may be a turn away from the arc's own range. On an arc from 5 to 7, 0.5
  // becomes 6.783 and is accepted.
  if (t < start - kParamTol)
    t += kTwoPi;
  if (t > end + kParamTol)
    t -= kTwoPi;
  if (t < start - kParamTol || t > end + kParamTol)
    return eInvalidInput;
  // A point off the curve can still yield a parameter in range, so the point is evaluated again
  // and compared. On failure `param` keeps its old value.
  if (!impl->evalPoint(t).isEqualTo(point, OdGeContext::tol))
    return eInvalidInput;
  param = t;
  return eOk;
}

OdResult OdDbEllipse::getDistAtParam(double param, double& dist) const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  const double start = impl->startAng();
  // Parameters outside the arc are no error: one before the start measures as the start, one past
  // the end gives the whole length. std::clamp requires that the start is not above the end.
  const double t = std::clamp(param, start, impl->endAng());
  dist = impl->length(start, t, OdGeContext::tol);
  return eOk;
}

OdResult OdDbEllipse::getParamAtDist(double dist, double& param) const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // The geometry library reports failure by throwing; callers of this method get a result code
  // instead, and `param` stays unchanged.
  try {
    param = impl->paramAtLength(impl->startAng(), dist, true, OdGeContext::tol);
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

OdResult OdDbEllipse::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // For C + M·cos t + N·sin t the derivative is -M·sin t + N·cos t, which is the point a quarter
  // turn further on, less the centre. With radii 4 and 2 at t = 0 it is 2 along the minor axis.
  firstDeriv = impl->evalPoint(param + kPi / 2.0) - impl->OdGeEllipArc3d::center();
  return eOk;
}

OdResult OdDbEllipse::getSecondDeriv(double param, OdGeVector3d& secondDeriv) const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // Differentiating twice negates the vector from the centre, which is the point half a turn on:
  // with major radius 4 at t = 0, 4 against the major axis.
  secondDeriv = impl->evalPoint(param + kPi) - impl->OdGeEllipArc3d::center();
  return eOk;
}

OdResult OdDbEllipse::getArea(double& area) const {
  requireOpenForRead();
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // The closed ellipse uses π·a·b, 25.13 for radii 4 and 2; an open arc is left to the geometry
  // library, whose refusal becomes eNotApplicable.
  if (isClosed()) {
    area = kPi * impl->majorRadius() * impl->minorRadius();
    return eOk;
  }
  return impl->area(impl->startAng(), impl->endAng(), area) ? eOk : eNotApplicable;
}

// ---------------------------------------------------------------------------------------------
// OdDbEllipse: entity operations

bool OdDbEllipse::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // The implementation derives from the geometry library's arc, so it is passed as it is.
  worldDraw->geometry().ellipArc(*impl, nullptr, kOdGiArcSimple);
  return true;
}

OdResult OdDbEllipse::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  // The axes are transformed as copies first, so that a matrix which collapses both to zero is
  // refused before the arc changes. One collapsed axis alone does not stop the transform.
  OdGeVector3d major = impl->OdGeEllipArc3d::majorAxis() * impl->majorRadius();
  OdGeVector3d minor = impl->OdGeEllipArc3d::minorAxis() * impl->minorRadius();
  major.transformBy(transform);
  minor.transformBy(transform);
  if (major.length() == 0.0 && minor.length() == 0.0)
    throw OdError(eInvalidInput);
  impl->OdGeEllipArc3d::transformBy(transform);
  OdGeStatus status = kGeStatusOk;
  // A shear or an uneven scale can leave the images of the axes at a slant: adding y to x turns
  // (1, 0) and (0, 1) into (1, 0) and (1, 1). The arc needs perpendicular axes, so they are found
  // anew.
  impl->makeAxesPerpendicular(OdGeTol(kPerpendicularTol, kPerpendicularTol), status);
  transformXDataBy(transform);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbEllipse: filing

void OdDbEllipse::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDwgFields(filer);
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  OdGeVector3d majorAxis;
  OdGeVector3d normal;
  double ratio = 1.0;
  // An ellipse unchanged since it was read is written with the very values of its file, without
  // rounding drift. The fields below carry no tags, so their order must match readDwgFields().
  impl->filedAxes(majorAxis, normal, ratio);
  filer->writePoint3d(impl->OdGeEllipArc3d::center());
  filer->writeVector3d(majorAxis);
  oddbWriteNormal(filer, normal);
  filer->writeDouble(ratio);
  filer->writeDouble(impl->startAng());
  filer->writeDouble(impl->endAng());
}

OdResult OdDbEllipse::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbCurve::readDwgFields(filer);
  const OdGePoint3d center = filer->readPoint3d();
  const OdGeVector3d major = filer->readVector3d();
  OdGeVector3d normal;
  oddbReadNormal(filer, normal);
  const double ratio = filer->readDouble();
  const double startParam = filer->readDouble();
  const double endParam = filer->readDouble();
  OdAuditInfo* auditInfo = filer->getAuditInfo();
  // Checked only after all fields are read. Without an audit info a bad ratio erases the entity
  // and returns an error; under an audit it goes on, so that audit() can repair it.
  if (!auditInfo && !ratioInRange(ratio)) {
    if (OdDbHostAppServices* host = hostOf(this))
      host->warning(eObjectImproperlyRead, objectId());
    erase(true);
    return eObjectImproperlyRead;
  }
  OdDbEllipseImpl::getImpl(this)->setFromFileData(this, center, major, normal, ratio, startParam,
                                                  endParam, auditInfo);
  return eOk;
}

void OdDbEllipse::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDxfFields(filer);
  // Releases up to 12 have no ellipse entity, so only the common data is written;
  // decomposeForSave() puts exploded geometry in its place.
  if (filer->dwgVersion() <= OdDb::kAC1009)
    return;
  const OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kEllipseMarker));
  OdGeVector3d majorAxis;
  OdGeVector3d normal;
  double ratio = 1.0;
  impl->filedAxes(majorAxis, normal, ratio);
  filer->writePoint3d(10, impl->OdGeEllipArc3d::center());
  filer->writeVector3d(11, majorAxis, 16);
  filer->writeVector3d(210, normal, 16);
  filer->writeDouble(40, ratio);
  filer->writeDouble(41, impl->startAng(), 16);
  filer->writeDouble(42, impl->endAng(), 16);
}

OdResult OdDbEllipse::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the ellipse's own section the data stays as it was, and this is not an error.
  if (!filer->atSubclassData(OdString(kEllipseMarker)))
    return eOk;
  OdDbEllipseImpl* impl = OdDbEllipseImpl::getImpl(this);
  OdAuditInfo* auditInfo = filer->getAuditInfo();
  OdGePoint3d center;
  OdGeVector3d major;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  // Out of range on purpose or not, 0 remains when group 40 is absent, so such an ellipse is
  // refused below unless an audit is running.
  double ratio = 0.0;
  double startParam = 0.0;
  double endParam = 0.0;
  OdBinaryData graphics;
  // The groups may come in any order, so they are collected in locals and the arc is set once at
  // the end.
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
      filer->readPoint3d(center);
      break;
    case 11:
      filer->readVector3d(major);
      break;
    case 40:
      ratio = filer->readDouble();
      break;
    case 41:
      startParam = filer->readDouble();
      break;
    case 42:
      endParam = filer->readDouble();
      break;
    case 210: {
      OdGeVector3d read;
      filer->readVector3d(read);
      normal = oddbValidateNormal(read, auditInfo, objectId());
      break;
    }
    default:
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  // Unlike the DWG reader, which erases the entity and returns a code, this one throws.
  if (!auditInfo && !ratioInRange(ratio))
    throw OdError(eInvalidInput);
  impl->setFromFileData(this, center, major, normal, ratio, startParam, endParam, auditInfo);
  return eOk;
}

void OdDbEllipseImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                       OdDb::DwgVersion version) {
  OdDbCurveImpl::decomposeForSave(object, format, version);
  // Later formats store the ellipse itself. An object with a null id is in no database, so there
  // is nothing to replace.
  if (version > OdDb::kAC1009 || object->objectId().isNull())
    return;
  oddbExplodeIntoAnonymousBlock(OdDbEntity::castChecked(object).get(), version, true);
}
