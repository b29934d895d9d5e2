/*
 * Implements the 2d ray as a thin public handle over a pooled implementation object that keeps the
 * origin and direction. The handle's constructors allocate the implementation, and its setters
 * fetch it with implAs and forward to it. The implementation narrows the infinite line to
 * parameters from 0 upwards, so it reports a start point but no end point and is not closed.
 */
#include "geometry/curves/OdGeRay2d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"
#include "geometry/values/OdGeInterval.h"

#include <cmath>

ODGE_DEFINE_POOLED(OdGeRay2dImpl)

// OdGeRay2dImpl

bool OdGeRay2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kRay2d || OdGeLinearEnt2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeRay2dImpl::type() const {
  return kRay2d;
}

OdGeEntity2dImpl* OdGeRay2dImpl::copy() const {
  return new OdGeRay2dImpl(*this);
}

void OdGeRay2dImpl::getInterval(OdGeInterval& interval) const {
  interval.set();
  interval.setLower(0.0);
}

bool OdGeRay2dImpl::isClosed(const OdGeTol&) const {
  return false;
}

bool OdGeRay2dImpl::hasStartPoint(OdGePoint2d& startPoint) const {
  startPoint = m_origin;
  return true;
}

bool OdGeRay2dImpl::hasEndPoint(OdGePoint2d&) const {
  return false;
}

// Solves p + t·u = q + s·w for t by crossing both sides with w, which removes s. With p (0, 0), u
// (1, 0), q (2, -1) and w (0, 1), cross is -1 and the numerator is -2, so t is 2 and the point is
// (2, 0).
bool OdGeRay2dImpl::intersectWith(const OdGeLinearEnt2dImpl& line, OdGePoint2d& point,
                                  const OdGeTol& tol) const {
  const OdGeVector2d& u = m_direction;
  const OdGeVector2d& w = line.storedDirection();
  const OdGePoint2d& p = m_origin;
  const OdGePoint2d& q = line.origin();
  // A zero direction on either side makes this 0, and the test below then returns before the
  // division.
  const double cross = u.y * w.x - u.x * w.y;
  // The ray's parallel test: the sine scaled by this direction only, not squared.
  if (u.lengthSquared() * tol.equalVector() >= std::fabs(cross))
    return false;
  const double t = ((q.y - p.y) * w.x - (q.x - p.x) * w.y) / cross;
  // Behind the origin: nothing is written.
  if (t < 0.0)
    return false;
  // Written before the bounds of both entities are checked, so the point means something only when
  // the result is true.
  point = p + u * t;
  return isWithinBounds(point, tol) && line.isWithinBounds(point, tol);
}

OdGeRay2dImpl& OdGeRay2dImpl::set(const OdGePoint2d& point1, const OdGePoint2d& point2) {
  setOriginDirection(point1, point2 - point1);
  return *this;
}

OdGeRay2dImpl& OdGeRay2dImpl::set(const OdGePoint2d& point, const OdGeVector2d& vector) {
  setOriginDirection(point, vector);
  return *this;
}

// OdGeRay2d

OdGeRay2d::OdGeRay2d() : OdGeLinearEnt2d(new OdGeRay2dImpl()) {}

OdGeRay2d::OdGeRay2d(const OdGeRay2d& source)
    : OdGeLinearEnt2d(new OdGeRay2dImpl(OdGeEntityPriv::implAs<OdGeRay2dImpl>(source, kRay2d))) {}

OdGeRay2d::OdGeRay2d(const OdGePoint2d& origin, const OdGeVector2d& direction)
    : OdGeLinearEnt2d(new OdGeRay2dImpl(origin, direction)) {}

OdGeRay2d& OdGeRay2d::operator=(const OdGeRay2d& ray) {
  OdGeEntity2d::operator=(ray);
  return *this;
}

OdGeRay2d& OdGeRay2d::set(const OdGePoint2d& point1, const OdGePoint2d& point2) {
  OdGeEntityPriv::implAs<OdGeRay2dImpl>(*this, kRay2d).set(point1, point2);
  return *this;
}

OdGeRay2d& OdGeRay2d::set(const OdGePoint2d& point, const OdGeVector2d& vector) {
  OdGeEntityPriv::implAs<OdGeRay2dImpl>(*this, kRay2d).set(point, vector);
  return *this;
}
