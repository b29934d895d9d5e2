#pragma once
// Root of the surface implementations. Its own operations report not implemented, except the
// normal-reversed flag, which every surface keeps.

#include "geometry/internal/OdGeEntity3dImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3dArray.h"

class OdGeInterval;
class OdGePointOnSurfaceImpl;

class OdGeSurfaceImpl : public OdGeEntity3dImpl {
public:
  constexpr OdGeSurfaceImpl() = default;
  constexpr OdGeSurfaceImpl(const OdGeSurfaceImpl&) = default;
  OdGeSurfaceImpl& operator=(const OdGeSurfaceImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Both report under the entity's names.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  using OdGeEntity3dImpl::isOn;

  // Each of these reports not implemented and answers its neutral result; out-parameters stay.
  virtual OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const;
  virtual bool isOn(const OdGePoint3d& point, OdGePoint2d& param, const OdGeTol& tol) const;
  virtual OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const;
  virtual void getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurfaceImpl& result,
                                 const OdGeTol& tol) const;
  virtual double distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const;
  // The stored flag.
  virtual bool isNormalReversed() const;
  // Toggles the stored flag.
  virtual OdGeSurfaceImpl& reverseNormal();
  virtual void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const;
  virtual bool isClosedInU(const OdGeTol& tol) const;
  virtual bool isClosedInV(const OdGeTol& tol) const;
  virtual OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                                OdGeVector3dArray& derivatives, OdGeVector3d& normal) const;
  virtual OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                                OdGeVector3dArray& derivatives) const;
  virtual OdGePoint3d evalPoint(const OdGePoint2d& param) const;
  virtual bool project(const OdGePoint3d& point, OdGePoint3d& projected) const;

protected:
  bool m_normalReversed = false;
};
