#pragma once
// An elliptical cone: at height u above the base origin the section is the ellipse about
// baseOrigin + u·axis with major radius R(u) = R + u·sin/|cos| along the major axis and minor
// radius R(u)·q/R along axis × majorAxis; P(u, v) is its point at angle v. The sine, cosine and
// radii are stored as given; the cosine's sign is part of the orientation only.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSurfaceImpl.h"
#include "geometry/values/OdGeInterval.h"

class OdGeEllipConeImpl : public OdGeSurfaceImpl {
  ODGE_DECLARE_POOLED

public:
  // The set.
  OdGeEllipConeImpl(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin,
                    double minorRadius, double majorRadius, const OdGeVector3d& axisOfSymmetry,
                    const OdGeVector3d& majorAxis, const OdGeInterval& height, double startAng,
                    double endAng);
  OdGeEllipConeImpl(const OdGeEllipConeImpl&) = default;
  OdGeEllipConeImpl& operator=(const OdGeEllipConeImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // u the height above the base plane, v the base ellipse's parameter in [-pi, pi].
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  // u: the height as stored.
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  // The unit surface normal, away from the axis when isOuterNormal; the axis at the apex. The
  // derivatives are emptied.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  using OdGeSurfaceImpl::evalPoint;
  // Onto the ruling in the point's direction about the axis; false on the axis.
  bool project(const OdGePoint3d& point, OdGePoint3d& projected) const override;

  // A sine of 0 or a zero major axis reports 5 and changes nothing.
  void set(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin, double minorRadius,
           double majorRadius, const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
           const OdGeInterval& height, double startAng, double endAng);
  // As the circular cone's.
  void setHeight(const OdGeInterval& height);
  // baseOrigin - (R·|cos| / sin)·axis.
  OdGePoint3d apex() const;
  double halfAngle() const;
  void getHalfAngle(double& cosineAngle, double& sineAngle) const;
  // minor / major.
  double radiusRatio() const;
  bool isOuterNormal() const;
  // The span reaches 2pi, without tolerance.
  bool isClosed(const OdGeTol& tol) const;

  double minorRadius() const { return m_minorRadius; }
  double majorRadius() const { return m_majorRadius; }
  void getAngles(double& start, double& end) const {
    start = m_startAng;
    end = m_endAng;
  }
  const OdGeInterval& height() const { return m_height; }
  const OdGeVector3d& axisOfSymmetry() const { return m_axis; }
  const OdGeVector3d& majorAxis() const { return m_majorAxis; }
  const OdGePoint3d& baseOrigin() const { return m_baseOrigin; }

private:
  // axis × major axis.
  OdGeVector3d minorAxis() const { return m_axis.crossProduct(m_majorAxis); }
  double apexHeight() const;

  double m_sine = 0.0;
  double m_cosine = 0.0;
  double m_minorRadius = 0.0;
  double m_majorRadius = 0.0;
  double m_startAng = 0.0;
  double m_endAng = 0.0;
  OdGeInterval m_height;
  OdGeVector3d m_axis;
  OdGeVector3d m_majorAxis;
  OdGePoint3d m_baseOrigin;
};
