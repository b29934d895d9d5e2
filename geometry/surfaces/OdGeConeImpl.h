#pragma once
// A circular cone given by its base circle, the cosine and sine of its half angle (stored as
// given; the cosine's sign is part of the orientation), a height interval along the axis and an
// angle interval about it. With w(v) the reference axis turned by v about the axis:
// P(u, v) = baseCenter + r·w(v) + r·u·(sin·w(v) + cos·axis); the apex is u = -1/sin.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSurfaceImpl.h"
#include "geometry/values/OdGeInterval.h"

class OdGeLinearEnt3dImpl;

class OdGeConeImpl : public OdGeSurfaceImpl {
  ODGE_DECLARE_POOLED

public:
  // The nine-argument set.
  OdGeConeImpl(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
               double baseRadius, const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
               const OdGeInterval& height, double startAng, double endAng);
  OdGeConeImpl(const OdGeConeImpl&) = default;
  OdGeConeImpl& operator=(const OdGeConeImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Numbers and height bounds within equalPoint; axes and base centre under tol.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // v in (-pi, pi]; 0 at the apex.
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  // u: the height bounds over r·cos, ascending.
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  // The normal points away from the axis when isOuterNormal; at the apex it is the axis. The
  // derivatives are emptied.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  using OdGeSurfaceImpl::evalPoint;
  // Onto the ruling of the cone's own nappe at the point's angle; false beyond the apex.
  bool project(const OdGePoint3d& point, OdGePoint3d& projected) const override;

  virtual double baseRadius() const;
  virtual OdGePoint3d baseCenter() const;
  virtual void getAngles(double& start, double& end) const;
  // arcsin of the stored sine.
  virtual double halfAngle() const;
  virtual void getHalfAngle(double& cosineAngle, double& sineAngle) const;
  virtual void getHeight(OdGeInterval& height) const;
  // r·u·cos.
  virtual double heightAt(double u) const;
  virtual OdGeVector3d axisOfSymmetry() const;
  virtual OdGeVector3d refAxis() const;
  // baseCenter - (r·cos / sin)·axis.
  virtual OdGePoint3d apex() const;
  // The span reaches 2pi, without tolerance.
  virtual bool isClosed(const OdGeTol& tol) const;
  virtual bool isOuterNormal() const;
  // Stored as |r|.
  virtual OdGeConeImpl& setBaseRadius(double radius);
  // The smaller angle starts.
  virtual OdGeConeImpl& setAngles(double startAng, double endAng);
  // A default unbounded interval becomes apex to base; a bounded one is clipped at the apex and
  // ordered; one bounded on one side only leaves the height as it was.
  virtual OdGeConeImpl& setHeight(const OdGeInterval& height);
  // A sine of 0 or a zero reference axis reports 5 and changes nothing.
  virtual OdGeConeImpl& set(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                            double baseRadius, const OdGeVector3d& axisOfSymmetry,
                            const OdGeVector3d& refAxis, const OdGeInterval& height,
                            double startAng, double endAng);
  // Reference axis from the axis, height from the apex to the base, angles -pi to pi.
  virtual OdGeConeImpl& set(double cosineAngle, double sineAngle, const OdGePoint3d& baseCenter,
                            double baseRadius, const OdGeVector3d& axisOfSymmetry);
  // Not provided: reports not implemented and answers no points.
  virtual bool intersectWith(const OdGeLinearEnt3dImpl& line, int& numInt, OdGePoint3d& p1,
                             OdGePoint3d& p2, const OdGeTol& tol) const;

private:
  // The signed height of the apex above the base.
  double apexHeight() const;

  double m_sine = 0.0;
  double m_cosine = 0.0;
  double m_baseRadius = 0.0;
  double m_startAng = 0.0;
  double m_endAng = 0.0;
  OdGeInterval m_height;
  OdGeVector3d m_axis;
  OdGeVector3d m_refAxis;
  OdGePoint3d m_baseCenter;
};

// Height clipping shared by both cones: `apexHeight` is the signed height of the apex above the
// base.
void odgeSetConeHeight(OdGeInterval& stored, const OdGeInterval& height, double apexHeight);
