#pragma once
// A parameter (u, v) on a surface, which is not owned: the surface must outlive the object.

#include "geometry/entities/OdGePointEnt3d.h"
#include "geometry/values/OdGePoint2d.h"

class OdGeSurface;

class OdGePointOnSurface : public OdGePointEnt3d {
public:
  // No surface, parameter (0, 0).
  OdGePointOnSurface();
  OdGePointOnSurface(const OdGeSurface& surface, const OdGePoint2d& param);
  OdGePointOnSurface(const OdGePointOnSurface& source);

  OdGePointOnSurface& operator=(const OdGePointOnSurface& source);

  const OdGeSurface* surface() const;
  OdGePoint2d parameter() const;
  // The surface's point at the parameter; without a surface 254 is reported.
  OdGePoint3d point() const;
  OdGePoint3d point(const OdGePoint2d& param);
  OdGePoint3d point(const OdGeSurface& surface, const OdGePoint2d& param);
  // Not provided (not implemented).
  OdGeVector3d normal() const;
  OdGeVector3d uDeriv(int order) const;
  OdGeVector3d vDeriv(int order) const;
  OdGeVector3d mixedPartial() const;
  OdGeVector3d tangentVector(const OdGeVector2d& vector) const;
  OdGeVector2d inverseTangentVector(const OdGeVector3d& vector) const;

  OdGePointOnSurface& setSurface(const OdGeSurface& surface);
  OdGePointOnSurface& setParameter(const OdGePoint2d& param);
};
