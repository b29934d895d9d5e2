/*
 * Implements a 2d segment as an origin and the vector to its end, with a parameter range fixed at
 * 0 to 1. The public object unwraps its implementation through segmentImpl and passes each query
 * or change on. The end and middle points are computed from the two stored values on request, so
 * there is no cached point to refresh after a change. Tests against the carrier line come from the
 * linear base class, and the segment adds its limits to them.
 */
#include "geometry/curves/OdGeLineSeg2d.h"

#include "geometry/curves/OdGeLine2d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"
#include "geometry/values/OdGeInterval.h"

ODGE_DEFINE_POOLED(OdGeLineSeg2dImpl)

namespace {

OdGeLineSeg2dImpl& segmentImpl(const OdGeLineSeg2d& segment) {
  return OdGeEntityPriv::implAs<OdGeLineSeg2dImpl>(segment, kLineSeg2d);
}

} // namespace

// OdGeLineSeg2dImpl

bool OdGeLineSeg2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kLineSeg2d || OdGeLinearEnt2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeLineSeg2dImpl::type() const {
  return kLineSeg2d;
}

OdGeEntity2dImpl* OdGeLineSeg2dImpl::copy() const {
  return new OdGeLineSeg2dImpl(*this);
}

// The base class checks the distance from the unbounded line; what follows restricts the answer to
// the stretch between the ends.
bool OdGeLineSeg2dImpl::isOn(const OdGePoint2d& point, const OdGeTol& tol) const {
  if (!OdGeLinearEnt2dImpl::isOn(point, tol))
    return false;
  const OdGePoint2d start = startPoint();
  const OdGePoint2d end = endPoint();
  // The ends are tested first because the product below is zero exactly at an end and positive for
  // a point just past it, though both count as on the segment within the tolerance.
  if (point.isEqualTo(start, tol) || point.isEqualTo(end, tol))
    return true;
  // Strictly between the end points.
  return (point - start).dotProduct(point - end) < 0.0;
}

void OdGeLineSeg2dImpl::getInterval(OdGeInterval& interval) const {
  interval.set(0.0, 1.0);
}

bool OdGeLineSeg2dImpl::isClosed(const OdGeTol&) const {
  return false;
}

// Together with hasEndPoint this lets the base class's isWithinBounds accept points that miss the
// parameter range by less than the tolerance.
bool OdGeLineSeg2dImpl::hasStartPoint(OdGePoint2d& point) const {
  point = startPoint();
  return true;
}

bool OdGeLineSeg2dImpl::hasEndPoint(OdGePoint2d& point) const {
  point = endPoint();
  return true;
}

double OdGeLineSeg2dImpl::length(const OdGeTol&) const {
  return m_direction.length();
}

// Scales the vector before measuring it, so the order of the parameters does not matter: on a
// segment of length 4, both 0.25 to 0.75 and 0.75 to 0.25 give 2.
double OdGeLineSeg2dImpl::length(double fromParam, double toParam, const OdGeTol&) const {
  return (m_direction * (toParam - fromParam)).length();
}

OdGeLineSeg2dImpl& OdGeLineSeg2dImpl::set(const OdGeCurve2dImpl&, const OdGeCurve2dImpl&, double&,
                                          double&, bool&) {
  notImplemented("OdGeLineSeg2dImpl::set");
  return *this;
}

OdGeLineSeg2dImpl& OdGeLineSeg2dImpl::set(const OdGeCurve2dImpl&, const OdGePoint2d&, double&,
                                          bool&) {
  notImplemented("OdGeLineSeg2dImpl::set");
  return *this;
}

OdGeLineSeg2dImpl& OdGeLineSeg2dImpl::set(const OdGePoint2d& startPoint,
                                          const OdGePoint2d& endPoint) {
  setOriginDirection(startPoint, endPoint - startPoint);
  return *this;
}

OdGeLineSeg2dImpl& OdGeLineSeg2dImpl::set(const OdGePoint2d& startPoint,
                                          const OdGeVector2d& vector) {
  setOriginDirection(startPoint, vector);
  return *this;
}

// The line gets a unit direction, so its parameter is the distance from the middle point. A
// segment from (0, 0) to (4, 0) gives a line through (2, 0) along (0, 1).
void OdGeLineSeg2dImpl::perpendicularBisector(OdGeLine2dImpl& line) const {
  line.set(middlePoint(), direction().perpVector());
}

// The coefficient is not clamped: 0 gives the start, 1 the end, and 1.5 a point half a length past
// the end.
OdGePoint2d OdGeLineSeg2dImpl::blendPoint(double coefficient) const {
  return m_origin + m_direction * coefficient;
}

OdGePoint2d OdGeLineSeg2dImpl::startPoint() const {
  return m_origin;
}

OdGePoint2d OdGeLineSeg2dImpl::middlePoint() const {
  return m_origin + m_direction * 0.5;
}

OdGePoint2d OdGeLineSeg2dImpl::endPoint() const {
  return m_origin + m_direction;
}

// OdGeLineSeg2d

OdGeLineSeg2d::OdGeLineSeg2d() : OdGeLinearEnt2d(new OdGeLineSeg2dImpl()) {}

OdGeLineSeg2d::OdGeLineSeg2d(const OdGeLineSeg2d& source)
    : OdGeLinearEnt2d(new OdGeLineSeg2dImpl(segmentImpl(source))) {}

// Accepts a line as well as a segment; an unbounded line is cut down to the piece between its
// parameters 0 and 1.
OdGeLineSeg2d::OdGeLineSeg2d(const OdGeLinearEnt2d& source)
    : OdGeLinearEnt2d(new OdGeLineSeg2dImpl(
          OdGeEntityPriv::implAs<OdGeLinearEnt2dImpl>(source, kLinearEnt2d))) {}

OdGeLineSeg2d::OdGeLineSeg2d(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint)
    : OdGeLinearEnt2d(new OdGeLineSeg2dImpl(startPoint, endPoint)) {}

OdGeLineSeg2d& OdGeLineSeg2d::operator=(const OdGeLineSeg2d& line) {
  assignTyped(line, kLineSeg2d, [&] { segmentImpl(*this) = segmentImpl(line); });
  return *this;
}

OdGeLineSeg2d& OdGeLineSeg2d::set(const OdGeCurve2d& curve1, const OdGeCurve2d& curve2,
                                  double& param1, double& param2, bool& success) {
  segmentImpl(*this).set(OdGeEntityPriv::implAs<OdGeCurve2dImpl>(curve1, kCurve2d),
                         OdGeEntityPriv::implAs<OdGeCurve2dImpl>(curve2, kCurve2d), param1, param2,
                         success);
  return *this;
}

OdGeLineSeg2d& OdGeLineSeg2d::set(const OdGeCurve2d& curve, const OdGePoint2d& point, double& param,
                                  bool& success) {
  segmentImpl(*this).set(OdGeEntityPriv::implAs<OdGeCurve2dImpl>(curve, kCurve2d), point, param,
                         success);
  return *this;
}

OdGeLineSeg2d& OdGeLineSeg2d::set(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint) {
  segmentImpl(*this).set(startPoint, endPoint);
  return *this;
}

OdGeLineSeg2d& OdGeLineSeg2d::set(const OdGePoint2d& startPoint, const OdGeVector2d& vector) {
  segmentImpl(*this).set(startPoint, vector);
  return *this;
}

// The result overwrites the implementation that the given line already holds, so the caller
// supplies an existing line.
void OdGeLineSeg2d::perpendicularBisector(OdGeLine2d& line) const {
  segmentImpl(*this).perpendicularBisector(OdGeEntityPriv::implAs<OdGeLine2dImpl>(line, kLine2d));
}

OdGePoint2d OdGeLineSeg2d::blendPoint(double coefficient) const {
  return segmentImpl(*this).blendPoint(coefficient);
}

OdGePoint2d OdGeLineSeg2d::startPoint() const {
  return segmentImpl(*this).startPoint();
}

OdGePoint2d OdGeLineSeg2d::middlePoint() const {
  return segmentImpl(*this).middlePoint();
}

OdGePoint2d OdGeLineSeg2d::endPoint() const {
  return segmentImpl(*this).endPoint();
}
