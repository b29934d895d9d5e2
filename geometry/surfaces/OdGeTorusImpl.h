#pragma once
// A torus patch: a tube circle of the minor radius swept along the major circle. u is the angle
// around the tube, v the angle around the axis of symmetry. The major circle carries the centre,
// the axis (its normal), the reference axis, the major radius and the v range; the sign of the
// stored minor radius and the reversed-normal flag together give the orientation.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCircArc3dImpl.h"
#include "geometry/internal/OdGeSurfaceImpl.h"

#include <numbers>

class OdGeLinearEnt3dImpl;

class OdGeTorusImpl : public OdGeSurfaceImpl {
  ODGE_DECLARE_POOLED

public:
  // Major radius 1 about the z axis, minor radius 0.5, both ranges -pi to pi.
  OdGeTorusImpl();
  // The four-argument set on the default circle.
  OdGeTorusImpl(double majorRadius, double minorRadius, const OdGePoint3d& center,
                const OdGeVector3d& axisOfSymmetry);
  OdGeTorusImpl(const OdGeTorusImpl&) = default;
  OdGeTorusImpl& operator=(const OdGeTorusImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Circles equal under tol; minor radii and u bounds within equalPoint, bounds included.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // v from the major circle, u from the tube circle through the point's section.
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  // The span exceeds 2pi minus equalVector.
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  // The derivatives are emptied and the order ignored; the normal points away from the tube's
  // centre circle when isOuterNormal.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  // A major-circle point at the centre reports 5.
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  using OdGeSurfaceImpl::evalPoint;

  virtual double majorRadius() const;
  // The stored minor radius, negated when the normal is reversed.
  virtual double minorRadius() const;
  virtual void getAnglesInU(double& start, double& end) const;
  virtual void getAnglesInV(double& start, double& end) const;
  virtual OdGePoint3d center() const;
  virtual OdGeVector3d axisOfSymmetry() const;
  virtual OdGeVector3d refAxis() const;
  virtual bool isOuterNormal() const;
  virtual OdGeTorusImpl& setMajorRadius(double radius);
  virtual OdGeTorusImpl& setMinorRadius(double radius);
  // Stored unchanged.
  virtual OdGeTorusImpl& setAnglesInU(double start, double end);
  // The circle's rule: the sweep is end - start, plus 2pi when start exceeds end.
  virtual OdGeTorusImpl& setAnglesInV(double start, double end);
  virtual OdGeTorusImpl& set(double majorRadius, double minorRadius, const OdGePoint3d& center,
                             const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                             double startAngleU, double endAngleU, double startAngleV,
                             double endAngleV);
  // The circle picks its reference axis; both ranges become -pi to pi.
  virtual OdGeTorusImpl& set(double majorRadius, double minorRadius, const OdGePoint3d& center,
                             const OdGeVector3d& axisOfSymmetry);
  // Up to four points within both ranges (also shifted by 2pi) and on the line, in the order of
  // the quartic's roots; a fifth reports 145.
  virtual bool intersectWith(const OdGeLinearEnt3dImpl& line, int& numInt, OdGePoint3d& p1,
                             OdGePoint3d& p2, OdGePoint3d& p3, OdGePoint3d& p4,
                             const OdGeTol& tol) const;
  virtual bool isSpindleInnerPart() const;
  virtual bool isSpindleOuterPart() const;
  virtual bool isHornTorus() const;
  virtual bool isRingTorus() const;
  virtual bool isDegenerateShape() const;
  virtual bool isRingShaped() const;

private:
  // The tube's radial direction at v (from the centre to the major circle, turned round for the
  // inner part of a spindle torus), not normalised.
  OdGeVector3d radialAt(const OdGePoint3d& circlePoint) const;

  OdGeCircArc3dImpl m_circle;
  double m_minorRadius = 0.5;
  double m_startAngleU = -std::numbers::pi;
  double m_endAngleU = std::numbers::pi;
};
