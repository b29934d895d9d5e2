#pragma once
// A (u, v) parameter bound to a public surface (not owned); the surface evaluates the point.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGePointEnt3dImpl.h"
#include "geometry/values/OdGePoint2d.h"

class OdGeSurface;

class OdGePointOnSurfaceImpl : public OdGePointEnt3dImpl {
  ODGE_DECLARE_POOLED

public:
  // No surface, parameter (0, 0).
  OdGePointOnSurfaceImpl() = default;
  OdGePointOnSurfaceImpl(const OdGeSurface* surface, const OdGePoint2d& param)
      : m_surface(surface), m_parameter(param) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  // Same kind, parameters within equalPoint and equal surfaces of the same kind (global
  // tolerance); false when either has no surface.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  OdGePoint3d point3d() const override;

  virtual const OdGeSurface* surface() const;
  virtual OdGePoint2d parameter() const;
  // The first two store what they are given. Without a surface OdGeContext::errorFunc gets 254
  // and the answer is the origin.
  virtual OdGePoint3d point(const OdGeSurface& surface, const OdGePoint2d& param);
  virtual OdGePoint3d point(const OdGePoint2d& param);
  virtual OdGePoint3d point() const;
  // The derivatives are not provided: each stores its arguments, then reports not implemented.
  virtual OdGeVector3d normal(const OdGeSurface& surface, const OdGePoint2d& param);
  virtual OdGeVector3d normal(const OdGePoint2d& param);
  virtual OdGeVector3d normal() const;
  virtual OdGeVector3d uDeriv(int order, const OdGeSurface& surface, const OdGePoint2d& param);
  virtual OdGeVector3d uDeriv(int order, const OdGePoint2d& param);
  virtual OdGeVector3d uDeriv(int order) const;
  virtual OdGeVector3d vDeriv(int order, const OdGeSurface& surface, const OdGePoint2d& param);
  virtual OdGeVector3d vDeriv(int order, const OdGePoint2d& param);
  virtual OdGeVector3d vDeriv(int order) const;
  virtual OdGeVector3d mixedPartial(const OdGeSurface& surface, const OdGePoint2d& param);
  virtual OdGeVector3d mixedPartial(const OdGePoint2d& param);
  virtual OdGeVector3d mixedPartial() const;
  virtual OdGeVector3d tangentVector(const OdGeVector2d& vector, const OdGeSurface& surface,
                                     const OdGePoint2d& param);
  virtual OdGeVector3d tangentVector(const OdGeVector2d& vector, const OdGePoint2d& param);
  virtual OdGeVector3d tangentVector(const OdGeVector2d& vector) const;
  virtual OdGeVector2d inverseTangentVector(const OdGeVector3d& vector, const OdGeSurface& surface,
                                            const OdGePoint2d& param);
  virtual OdGeVector2d inverseTangentVector(const OdGeVector3d& vector, const OdGePoint2d& param);
  virtual OdGeVector2d inverseTangentVector(const OdGeVector3d& vector) const;
  virtual OdGePointOnSurfaceImpl& setSurface(const OdGeSurface& surface);
  virtual OdGePointOnSurfaceImpl& setParameter(const OdGePoint2d& param);

private:
  const OdGeSurface* m_surface = nullptr;
  OdGePoint2d m_parameter;
};
