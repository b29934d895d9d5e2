#pragma once
// An elliptical cylinder bounded by a height interval and an angle interval: P(u, v) = origin +
// u·axis + the point at angle v of the base ellipse (major axis, minor axis = axis × major axis,
// radii |major| and minor), so u is the height itself. The sign of the stored major radius and
// the reversed-normal flag together give the orientation.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSurfaceImpl.h"
#include "geometry/values/OdGeInterval.h"

class OdGeEllipCylinderImpl : public OdGeSurfaceImpl {
  ODGE_DECLARE_POOLED

public:
  // The set on zero radii.
  OdGeEllipCylinderImpl(double minorRadius, double majorRadius, const OdGePoint3d& origin,
                        const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                        const OdGeInterval& height, double startAng, double endAng);
  OdGeEllipCylinderImpl(const OdGeEllipCylinderImpl&) = default;
  OdGeEllipCylinderImpl& operator=(const OdGeEllipCylinderImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // u the height above the base plane, v the base ellipse's parameter in (-pi, pi].
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  // u: the height as stored.
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  // The unit surface normal, away from the axis when isOuterNormal; the derivatives are emptied.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  using OdGeSurfaceImpl::evalPoint;
  // The point of the point's own parameters; false outside the height.
  bool project(const OdGePoint3d& point, OdGePoint3d& projected) const override;

  // A zero major axis reports 5 and changes nothing. The major radius keeps the sign it had
  // (0 counting as positive); setIsOuterNormal decides it.
  void set(double minorRadius, double majorRadius, const OdGePoint3d& origin,
           const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
           const OdGeInterval& height, double startAng, double endAng);
  // Bounds in ascending order.
  void setHeight(const OdGeInterval& height);
  // |major| outwards when true, -|major| otherwise; the reversed flag is not consulted.
  void setIsOuterNormal(bool isOuterNormal);
  bool isOuterNormal() const;
  // The span reaches 2pi within 1e-10; the tolerance is not used.
  bool isClosed(const OdGeTol& tol) const;
  // minor / |major|.
  double radiusRatio() const;

  double minorRadius() const { return m_minorRadius; }
  double majorRadius() const { return m_majorRadius; }
  void getAngles(double& start, double& end) const {
    start = m_startAng;
    end = m_endAng;
  }
  const OdGeInterval& height() const { return m_height; }
  const OdGeVector3d& axisOfSymmetry() const { return m_axis; }
  const OdGeVector3d& majorAxis() const { return m_majorAxis; }
  const OdGePoint3d& origin() const { return m_origin; }

private:
  // axis × major axis.
  OdGeVector3d minorAxis() const { return m_axis.crossProduct(m_majorAxis); }

  double m_minorRadius = 0.0;
  double m_majorRadius = 0.0;
  double m_startAng = 0.0;
  double m_endAng = 0.0;
  OdGeInterval m_height;
  OdGeVector3d m_axis;
  OdGeVector3d m_majorAxis;
  OdGePoint3d m_origin;
};
