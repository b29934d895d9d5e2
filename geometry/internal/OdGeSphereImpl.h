#pragma once
// A sphere or spherical patch: latitude u (from -pi/2 at the south pole to pi/2 at the north
// pole) and longitude v about the north axis, measured from the reference axis. The signed radius
// is stored as given; its absolute value is the geometric radius.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSurfaceImpl.h"

#include <numbers>

class OdGeLinearEnt3dImpl;

class OdGeSphereImpl : public OdGeSurfaceImpl {
  ODGE_DECLARE_POOLED

public:
  // Radius 1 about the origin, north along y, reference along x, the whole sphere.
  OdGeSphereImpl();
  OdGeSphereImpl(double radius, const OdGePoint3d& center);
  OdGeSphereImpl(const OdGeSphereImpl&) = default;
  OdGeSphereImpl& operator=(const OdGeSphereImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // (latitude, longitude); the point at the centre reports 5.
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  // The longitude range spans a whole turn.
  bool isClosedInV(const OdGeTol& tol) const override;
  // The derivatives are emptied; the normal points outwards for an outer normal.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  using OdGeSurfaceImpl::evalPoint;

  // Negative when the normal is reversed.
  virtual double radius() const;
  virtual OdGePoint3d center() const;
  virtual void getAnglesInU(double& start, double& end) const;
  virtual void getAnglesInV(double& start, double& end) const;
  virtual OdGeVector3d northAxis() const;
  virtual OdGeVector3d refAxis() const;
  virtual OdGePoint3d northPole() const;
  virtual OdGePoint3d southPole() const;
  virtual bool isOuterNormal() const;
  virtual bool isClosed(const OdGeTol& tol) const;
  virtual OdGeSphereImpl& setRadius(double radius);
  virtual OdGeSphereImpl& setAnglesInU(double start, double end);
  virtual OdGeSphereImpl& setAnglesInV(double start, double end);
  // The axes are normalised (a zero axis reports 5).
  virtual OdGeSphereImpl& set(double radius, const OdGePoint3d& center,
                              const OdGeVector3d& northAxis, const OdGeVector3d& refAxis,
                              double startAngleU, double endAngleU, double startAngleV,
                              double endAngleV);
  virtual OdGeSphereImpl& set(double radius, const OdGePoint3d& center);
  // The supporting line's points (its bounds are not tested): count 2 with point1 along the
  // line's direction, 1 for a tangent within equalPoint of the squared-length discriminant.
  virtual bool intersectWith(const OdGeLinearEnt3dImpl& line, int& count, OdGePoint3d& point1,
                             OdGePoint3d& point2, const OdGeTol& tol) const;

private:
  double m_radius = 0.0;
  double m_startAngleU = -std::numbers::pi / 2.0;
  double m_endAngleU = std::numbers::pi / 2.0;
  double m_startAngleV = -std::numbers::pi;
  double m_endAngleV = std::numbers::pi;
  OdGePoint3d m_center;
  OdGeVector3d m_northAxis;
  OdGeVector3d m_refAxis;
};
