#pragma once
// A circular cylinder bounded by a height interval along its axis and an angle interval about
// it. P(u, v) = origin + R·(u·axis + cos v·refAxis + sin v·(axis × refAxis)), R = |radius|, so u
// is the height divided by R. A negative stored radius turns the normal towards the axis.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSurfaceImpl.h"
#include "geometry/values/OdGeInterval.h"

class OdGeLinearEnt3dImpl;

class OdGeCylinderImpl : public OdGeSurfaceImpl {
  ODGE_DECLARE_POOLED

public:
  // The seven-argument set on a zero radius, so the radius comes out positive.
  OdGeCylinderImpl(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry,
                   const OdGeVector3d& refAxis, const OdGeInterval& height, double startAng,
                   double endAng);
  OdGeCylinderImpl(const OdGeCylinderImpl&) = default;
  OdGeCylinderImpl& operator=(const OdGeCylinderImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Radius, angles and height bounds within equalPoint; axes and origin under the global
  // tolerance.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // v in (-pi, pi]; the tolerance is not used.
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  // u: the height over |radius| when bounded at both ends, else unbounded.
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  // The derivative array is left as it is.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  using OdGeSurfaceImpl::evalPoint;
  // Radially onto the cylinder, ignoring the angles; false outside the height or on the axis.
  bool project(const OdGePoint3d& point, OdGePoint3d& projected) const override;

  // |radius|.
  virtual double radius() const;
  virtual OdGePoint3d origin() const;
  virtual void getAngles(double& start, double& end) const;
  virtual void getHeight(OdGeInterval& height) const;
  virtual double heightAt(double u) const;
  virtual OdGeVector3d axisOfSymmetry() const;
  virtual OdGeVector3d refAxis() const;
  virtual bool isOuterNormal() const;
  // The span reaches 2pi within 1e-10; the tolerance is not used.
  virtual bool isClosed(const OdGeTol& tol) const;
  // |radius| with the stored sign, so the orientation stays.
  virtual OdGeCylinderImpl& setRadius(double radius);
  // The smaller angle starts.
  virtual OdGeCylinderImpl& setAngles(double startAng, double endAng);
  // Bounds in ascending order.
  virtual OdGeCylinderImpl& setHeight(const OdGeInterval& height);
  // A zero reference axis reports 5 and changes nothing.
  virtual OdGeCylinderImpl& set(double radius, const OdGePoint3d& origin,
                                const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                                const OdGeInterval& height, double startAng, double endAng);
  // Reference axis from the axis, unbounded height, angles -pi to pi.
  virtual OdGeCylinderImpl& set(double radius, const OdGePoint3d& origin,
                                const OdGeVector3d& axisOfSymmetry);
  // Up to two points within the height and angle ranges and on the line.
  virtual bool intersectWith(const OdGeLinearEnt3dImpl& line, int& numInt, OdGePoint3d& p1,
                             OdGePoint3d& p2, const OdGeTol& tol) const;

  // |radius| outwards when true, -|radius| otherwise; the reversed flag is not consulted.
  void setIsOuterNormal(bool isOuterNormal);

private:
  double m_radius = 0.0;
  double m_startAng = 0.0;
  double m_endAng = 0.0;
  OdGeInterval m_height;
  OdGeVector3d m_axis;
  OdGeVector3d m_refAxis;
  OdGePoint3d m_origin;
};
