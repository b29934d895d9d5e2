/*
 * Implements an unbounded 2d line as a thin public object over a pooled implementation that holds
 * an origin and a direction. The constructors allocate that implementation and the setters change
 * it in place through lineImpl. The direction keeps its given length, so parameter 1 lies one
 * direction vector away from the origin. The axis lines point at static storage instead, which is
 * ready before any dynamic initialisation runs.
 */
#include "geometry/curves/OdGeLine2d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt2dImpl.h"
#include "geometry/values/OdGeInterval.h"

ODGE_DEFINE_POOLED(OdGeLine2dImpl)

namespace {

OdGeLine2dImpl& lineImpl(const OdGeLine2d& line) {
  return OdGeEntityPriv::implAs<OdGeLine2dImpl>(line, kLine2d);
}

// Storage of an axis line's implementation that is never destroyed by the language: the public
// object destroys it at exit through its deleting destructor, which leaves the storage alone.
union StaticLine2dImpl {
  constexpr explicit StaticLine2dImpl(const OdGeVector2d& direction)
      : impl(OdGeLine2dImpl(OdGePoint2d::kOrigin, direction)) {}
  // The empty body leaves the implementation alive, because a union does not destroy its members
  // by itself.
  ~StaticLine2dImpl() {}

  OdGeStaticImpl<OdGeLine2dImpl> impl;
};

constinit StaticLine2dImpl xAxisImpl(OdGeVector2d::kXAxis);
constinit StaticLine2dImpl yAxisImpl(OdGeVector2d::kYAxis);

} // namespace

// The axis lines are constant-initialised, so static objects of any library may use them.
constinit const OdGeLine2d OdGeLine2d::kXAxis(&xAxisImpl.impl);
constinit const OdGeLine2d OdGeLine2d::kYAxis(&yAxisImpl.impl);

// OdGeLine2dImpl

bool OdGeLine2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kLine2d || OdGeLinearEnt2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeLine2dImpl::type() const {
  return kLine2d;
}

OdGeEntity2dImpl* OdGeLine2dImpl::copy() const {
  return new OdGeLine2dImpl(*this);
}

void OdGeLine2dImpl::getInterval(OdGeInterval& interval) const {
  interval.set();
}

// Finds the foot of the perpendicular with paramOf and measures to it. For origin (0, 0),
// direction (2, 0) and point (3, 4) the parameter is 6 / 4 = 1.5, the foot (3, 0) and the distance
// 4. The direction must not be zero, since paramOf divides by its squared length.
double OdGeLine2dImpl::distanceTo(const OdGePoint2d& point, const OdGeTol& tol) const {
  return (point - evalPoint(paramOf(point, tol))).length();
}

bool OdGeLine2dImpl::isClosed(const OdGeTol&) const {
  return false;
}

bool OdGeLine2dImpl::hasStartPoint(OdGePoint2d&) const {
  return false;
}

bool OdGeLine2dImpl::hasEndPoint(OdGePoint2d&) const {
  return false;
}

// Replaces the parameter test of the base class, so that intersectWith accepts a crossing anywhere
// along a line.
bool OdGeLine2dImpl::isWithinBounds(const OdGePoint2d&, const OdGeTol&) const {
  return true;
}

OdGeLine2dImpl& OdGeLine2dImpl::set(const OdGePoint2d& point1, const OdGePoint2d& point2) {
  setOriginDirection(point1, point2 - point1);
  return *this;
}

OdGeLine2dImpl& OdGeLine2dImpl::set(const OdGePoint2d& point, const OdGeVector2d& vector) {
  setOriginDirection(point, vector);
  return *this;
}

// OdGeLine2d

OdGeLine2d::OdGeLine2d() : OdGeLinearEnt2d(new OdGeLine2dImpl()) {}

OdGeLine2d::OdGeLine2d(const OdGeLine2d& source)
    : OdGeLinearEnt2d(new OdGeLine2dImpl(lineImpl(source))) {}

OdGeLine2d::OdGeLine2d(const OdGePoint2d& point, const OdGeVector2d& vector)
    : OdGeLinearEnt2d(new OdGeLine2dImpl(point, vector)) {}

OdGeLine2d::OdGeLine2d(const OdGePoint2d& point1, const OdGePoint2d& point2)
    : OdGeLinearEnt2d(new OdGeLine2dImpl(point1, point2)) {}

OdGeLine2d& OdGeLine2d::operator=(const OdGeLine2d& line) {
  OdGeEntity2d::operator=(line);
  return *this;
}

OdGeLine2d& OdGeLine2d::set(const OdGePoint2d& point, const OdGeVector2d& vector) {
  lineImpl(*this).set(point, vector);
  return *this;
}

OdGeLine2d& OdGeLine2d::set(const OdGePoint2d& point1, const OdGePoint2d& point2) {
  lineImpl(*this).set(point1, point2);
  return *this;
}
