#pragma once
// Base of the public surfaces (planes, spheres and the surfaces built on them). Every operation
// forwards to the surface implementation; the ones a class does not provide report not
// implemented (OdError_GeNotImplemted).

#include "geometry/entities/OdGeEntity3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3dArray.h"

class OdGeInterval;
class OdGePointOnSurface;

class OdGeSurface : public OdGeEntity3d {
public:
  OdGeSurface(const OdGeSurface& source) = default;
  // Replaces the implementation by a copy of the other's.
  OdGeSurface& operator=(const OdGeSurface& surface);

  // The (u, v) parameter of the point.
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;
  using OdGeEntity3d::isOn;
  bool isOn(const OdGePoint3d& point, OdGePoint2d& param,
            const OdGeTol& tol = OdGeContext::tol) const;
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;
  // The result is bound to this surface first.
  void getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurface& result,
                         const OdGeTol& tol = OdGeContext::tol) const;
  double distanceTo(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;

  bool isNormalReversed() const;
  OdGeSurface& reverseNormal();

  // The parameter ranges in u and v.
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const;
  bool isClosedInU(const OdGeTol& tol = OdGeContext::tol) const;
  bool isClosedInV(const OdGeTol& tol = OdGeContext::tol) const;

  OdGePoint3d evalPoint(const OdGePoint2d& param) const;
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const;
  // Also the unit normal at the point.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const;
  // The point's projection onto the surface; false when there is none.
  bool project(const OdGePoint3d& point, OdGePoint3d& projected) const;

protected:
  explicit constexpr OdGeSurface(OdGeEntity3dImpl* impl) : OdGeEntity3d(impl) {}
};
