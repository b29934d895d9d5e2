#pragma once
// A 3d ellipse or elliptical arc: a centre, two unit axes with their radii, a start parameter and
// a sweep. The parameter is the eccentric angle. Transformations keep the axes as conjugate
// semi-diameters; makeAxesPerpendicular turns them back into principal axes.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve3dImpl.h"
#include "geometry/values/OdGeGbl.h"

#include <numbers>

class OdGeCircArc3dImpl;
class OdGeExtents3d;
class OdGeLinearEnt3dImpl;
class OdGePlanarEntImpl;

class OdGeEllipArc3dImpl : public OdGeCurve3dImpl {
  ODGE_DECLARE_POOLED

public:
  // The unit circle in the xy plane.
  OdGeEllipArc3dImpl() = default;
  OdGeEllipArc3dImpl(const OdGeEllipArc3dImpl&) = default;
  explicit OdGeEllipArc3dImpl(const OdGeCircArc3dImpl& arc);
  OdGeEllipArc3dImpl(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                     const OdGeVector3d& minorAxis, double majorRadius, double minorRadius);
  // The smaller angle starts; a span below 1e-6 becomes empty.
  OdGeEllipArc3dImpl(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                     const OdGeVector3d& minorAxis, double majorRadius, double minorRadius,
                     double startAng, double endAng);
  OdGeEllipArc3dImpl& operator=(const OdGeEllipArc3dImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // The axes become conjugate semi-diameters, the longer image first.
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeCurve3dImpl::isOn;

  void getInterval(OdGeInterval& interval, OdGePoint3d& startPoint,
                   OdGePoint3d& endPoint) const override;
  void getInterval(OdGeInterval& interval) const override;
  OdGeCurve3dImpl& reverseParam() override;
  bool setInterval(const OdGeInterval& interval) override;
  using OdGeCurve3dImpl::setInterval;
  OdGeBoundBlock3d orthoBoundBlock() const override;
  using OdGeCurve3dImpl::orthoBoundBlock;
  // A new elliptical arc, or a segment when the projection flattens it; null (error 148) when
  // the direction is parallel to the plane.
  OdGeEntity3d* project(const OdGePlaneImpl& plane, const OdGeVector3d& projectDirection,
                        const OdGeTol& tol) const override;
  OdGeEntity3d* orthoProject(const OdGePlaneImpl& plane, const OdGeTol& tol) const override;
  double paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  bool isClosed(const OdGeTol& tol) const override;
  bool isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const override;
  bool isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const override;
  // Between the arc and its chord; false for a span beyond 2pi.
  bool area(double startParam, double endParam, double& value, const OdGeTol& tol) const override;
  // The arc length between the parameters (in either order) by quadrature to within
  // tol.equalPoint().
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  using OdGeCurve3dImpl::length;
  // The inverse of length within the interval: forward past the end gives the end, backward past
  // the start reports 5 through the error function (beyond tol) and gives the start.
  double paramAtLength(double datumParam, double length, bool positiveParamDir,
                       const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(double param) const override;
  // Equal parameter steps for the relative deviation approxEps / majorRadius.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve3dImpl::appendSamplePoints;

  virtual OdGePoint3d closestPointToPlane(const OdGePlanarEntImpl& plane, OdGePoint3d& pointOnPlane,
                                          const OdGeTol& tol) const;
  virtual bool intersectWith(const OdGePlanarEntImpl& plane, int& count, OdGePoint3d& point1,
                             OdGePoint3d& point2, const OdGeTol& tol) const;
  virtual bool intersectWith(const OdGeLinearEnt3dImpl& line, int& count, OdGePoint3d& point1,
                             OdGePoint3d& point2, const OdGeTol& tol) const;
  virtual bool projIntersectWith(const OdGeLinearEnt3dImpl& line,
                                 const OdGeVector3d& projectDirection, int& count,
                                 OdGePoint3d& arcPoint1, OdGePoint3d& arcPoint2,
                                 OdGePoint3d& linePoint1, OdGePoint3d& linePoint2,
                                 const OdGeTol& tol) const;
  virtual OdGePlaneImpl& getPlane(OdGePlaneImpl& plane) const;
  virtual bool isCircular(const OdGeTol& tol) const;
  virtual bool isInside(const OdGePoint3d& point, const OdGeTol& tol) const;
  virtual OdGePoint3d center() const;
  virtual double minorRadius() const;
  virtual double majorRadius() const;
  virtual OdGeVector3d minorAxis() const;
  virtual OdGeVector3d majorAxis() const;
  virtual OdGeVector3d normal() const;
  virtual double startAng() const;
  virtual double endAng() const;
  virtual OdGePoint3d startPoint() const;
  virtual OdGePoint3d endPoint() const;
  virtual OdGeEllipArc3dImpl& setCenter(const OdGePoint3d& center);
  virtual OdGeEllipArc3dImpl& setMinorRadius(double radius);
  virtual OdGeEllipArc3dImpl& setMajorRadius(double radius);
  // Both normalised.
  virtual OdGeEllipArc3dImpl& setAxes(const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis);
  // The end is raised by 2pi until it is not below the start.
  virtual OdGeEllipArc3dImpl& setAngles(double startAng, double endAng);
  virtual OdGeEllipArc3dImpl& set(const OdGeCircArc3dImpl& arc);
  virtual OdGeEllipArc3dImpl& set(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                                  const OdGeVector3d& minorAxis, double majorRadius,
                                  double minorRadius, double startAng, double endAng);
  virtual OdGeEllipArc3dImpl& set(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                                  const OdGeVector3d& minorAxis, double majorRadius,
                                  double minorRadius);

  // Principal axes again, the longer first; status 13 (arc unchanged) for a degenerate ellipse.
  void makeAxesPerpendicular(const OdGeTol& tol, OdGeStatus& status);
  // As above; a degenerate ellipse reports 147.
  void makeAxesPerpendicular(const OdGeTol& tol);
  OdGeVector3d unitTangentAt(double param) const;
  // Adds the points of the arc's extreme parameters (and its ends).
  void getExtents(OdGeExtents3d& extents) const;
  // The parameters within the arc where the tangent is parallel to the direction.
  void appendTangentParams(const OdGeVector3d& direction, OdGeDoubleArray& params) const;
  // The parameters of the points extreme along the plane's normal.
  void appendExtremeParams(const OdGePlanarEntImpl& plane, OdGeDoubleArray& params) const;

private:
  OdGePoint3d m_center;
  OdGeVector3d m_majorAxis{1.0, 0.0, 0.0};
  OdGeVector3d m_minorAxis{0.0, 1.0, 0.0};
  double m_majorRadius = 1.0;
  double m_minorRadius = 1.0;
  double m_startAng = 0.0;
  double m_sweep = 2.0 * std::numbers::pi;
};
