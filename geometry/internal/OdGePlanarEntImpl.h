#pragma once
// Planar surfaces: an origin, two in-plane axes (neither forced unit nor perpendicular) and a
// normal. The planar entity holds the data and the plane geometry; the unbounded plane adds its
// setters, the plane-plane intersection and the signed distance.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSurfaceImpl.h"
#include "geometry/values/OdGeInterval.h"

class OdGeLine3dImpl;
class OdGeLineSeg3dImpl;
class OdGeLinearEnt3dImpl;

class OdGePlanarEntImpl : public OdGeSurfaceImpl {
public:
  // Origin and vectors zero, both ranges unbounded.
  constexpr OdGePlanarEntImpl() = default;
  constexpr OdGePlanarEntImpl(const OdGePoint3d& origin, const OdGeVector3d& uAxis,
                              const OdGeVector3d& vAxis, const OdGeVector3d& normal)
      : m_origin(origin), m_uAxis(uAxis), m_vAxis(vAxis), m_normal(normal) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Same kind, origins within equalPoint, the three vectors component-wise within equalVector;
  // the ranges are not compared.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // The normal is recomputed as the unit cross product of the transformed axes.
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  // The signed distance within equalPoint: a normal that is not unit scales the tolerance.
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeSurfaceImpl::isOn;
  // Coordinates along each axis divided by the axis's squared length; tol is not used.
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  // The stored normal differs from the unit cross product of the axes.
  bool isNormalReversed() const override;
  // Negates the normal; the axes stay.
  OdGeSurfaceImpl& reverseNormal() override;
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  // The unit normal, flipped back when reversed; the derivatives are emptied.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  using OdGeSurfaceImpl::evalPoint;
  // Along the stored normal, which is taken as unit.
  bool project(const OdGePoint3d& point, OdGePoint3d& projected) const override;

  // The crossing goes to `point` before the linear entity's own on-test (a segment rejects a
  // crossing beyond its ends). False when the line is parallel to the plane.
  virtual bool intersectWith(const OdGeLinearEnt3dImpl& line, OdGePoint3d& point,
                             const OdGeTol& tol) const;
  virtual OdGePoint3d closestPointToLinear(const OdGeLinearEnt3dImpl& line,
                                           OdGePoint3d& pointOnLine, const OdGeTol& tol) const;
  virtual OdGePoint3d closestPointToPlanar(const OdGePlanarEntImpl& plane,
                                           OdGePoint3d& pointOnOtherPlane,
                                           const OdGeTol& tol) const;
  virtual bool isParallelTo(const OdGeLinearEnt3dImpl& line, const OdGeTol& tol) const;
  virtual bool isParallelTo(const OdGePlanarEntImpl& plane, const OdGeTol& tol) const;
  virtual bool isPerpendicularTo(const OdGeLinearEnt3dImpl& line, const OdGeTol& tol) const;
  virtual bool isPerpendicularTo(const OdGePlanarEntImpl& plane, const OdGeTol& tol) const;
  virtual bool isCoplanarTo(const OdGePlanarEntImpl& plane, const OdGeTol& tol) const;
  // origin + uAxis, origin, origin + vAxis.
  virtual void get(OdGePoint3d& uPoint, OdGePoint3d& origin, OdGePoint3d& vPoint) const;
  // As stored.
  virtual void get(OdGePoint3d& origin, OdGeVector3d& uAxis, OdGeVector3d& vAxis) const;
  virtual OdGePoint3d pointOnPlane() const;
  // As stored.
  virtual OdGeVector3d normal() const;
  // a·x + b·y + c·z + d = 0 with (a, b, c) the stored normal.
  virtual void getCoefficients(double& a, double& b, double& c, double& d) const;
  // The unit u axis and normal × that axis.
  virtual void getCoordSystem(OdGePoint3d& origin, OdGeVector3d& axis1, OdGeVector3d& axis2) const;
  virtual OdGePlanarEntImpl& setEnvelope(const OdGeInterval& uRange, const OdGeInterval& vRange);

protected:
  OdGePoint3d m_origin;
  OdGeVector3d m_uAxis;
  OdGeVector3d m_vAxis;
  OdGeVector3d m_normal;
  OdGeInterval m_uRange{1e-12};
  OdGeInterval m_vRange{1e-12};
};

class OdGePlaneImpl : public OdGePlanarEntImpl {
  ODGE_DECLARE_POOLED

public:
  // The XY plane.
  OdGePlaneImpl();
  // The data as given, for the static planes.
  constexpr OdGePlaneImpl(const OdGePoint3d& origin, const OdGeVector3d& uAxis,
                          const OdGeVector3d& vAxis, const OdGeVector3d& normal)
      : OdGePlanarEntImpl(origin, uAxis, vAxis, normal) {}
  constexpr OdGePlaneImpl(const OdGePlaneImpl&) = default;
  OdGePlaneImpl& operator=(const OdGePlaneImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;

  // (point - origin)·normal.
  virtual double signedDistanceTo(const OdGePoint3d& point) const;
  using OdGePlanarEntImpl::intersectWith;
  // The line through the point along the direction; false (result untouched) when it is
  // parallel to the plane.
  virtual bool intersectWith(const OdGePoint3d& point, const OdGeVector3d& direction,
                             OdGePoint3d& result, const OdGeTol& tol) const;
  // With a bounded plane: not provided.
  virtual bool intersectWith(const OdGePlanarEntImpl& boundedPlane, OdGeLineSeg3dImpl& segment,
                             const OdGeTol& tol) const;
  // False (line unchanged) for parallel or coincident planes.
  virtual bool intersectWith(const OdGePlaneImpl& plane, OdGeLine3dImpl& line,
                             const OdGeTol& tol) const;
  // Stored unchanged; the normal is unit(uAxis) × unit(vAxis), not normalised itself.
  virtual OdGePlaneImpl& set(const OdGePoint3d& origin, const OdGeVector3d& uAxis,
                             const OdGeVector3d& vAxis);
  // The plane a·x + b·y + c·z + d = 0.
  virtual OdGePlaneImpl& set(double a, double b, double c, double d);
  virtual OdGePlaneImpl& set(const OdGePoint3d& uPoint, const OdGePoint3d& origin,
                             const OdGePoint3d& vPoint);
  // The axis rule: u is the normal's perpendicular vector, v = normal × u with the length of the
  // given normal.
  virtual OdGePlaneImpl& set(const OdGePoint3d& origin, const OdGeVector3d& normal);
};
