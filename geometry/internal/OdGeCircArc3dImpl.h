#pragma once
// A 3d circle or circular arc: a centre, a normal, a reference vector (angle 0), a radius, a start
// angle and a sweep, counter-clockwise about the normal. The parameter is the angle.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve3dImpl.h"
#include "geometry/values/OdGeGbl.h"

#include <numbers>

class OdGeCurve3d;
class OdGeExtents3d;
class OdGeLinearEnt3dImpl;
class OdGePlanarEntImpl;

// Resizes derivatives to count (none for a count below 0) and fills them with the derivatives of
// xAxis·c + yAxis·s by the angle, where c and s are the angle's cosine and sine times whatever
// scale the caller keeps out of the axes; they repeat every fourth. Circles and ellipses share it.
void odgeArcDerivatives(const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, double c, double s,
                        int count, OdGeVector3dArray& derivatives);

class OdGeCircArc3dImpl : public OdGeCurve3dImpl {
  ODGE_DECLARE_POOLED

public:
  // The unit circle about the z axis, starting on the x axis.
  OdGeCircArc3dImpl() = default;
  OdGeCircArc3dImpl(const OdGeCircArc3dImpl&) = default;
  OdGeCircArc3dImpl(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
  OdGeCircArc3dImpl(const OdGePoint3d& center, const OdGeVector3d& normal,
                    const OdGeVector3d& refVec, double radius, double startAng, double endAng);
  // Through three points; points without a circle report 5.
  OdGeCircArc3dImpl(const OdGePoint3d& point1, const OdGePoint3d& point2,
                    const OdGePoint3d& point3);
  OdGeCircArc3dImpl& operator=(const OdGeCircArc3dImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  // A copy from the class's pool, so that an arc can be assigned to any curve and held by a
  // composite.
  OdGeEntity3dImpl* copy() const override;
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // The radius follows the most stretched axis; a mirroring keeps the points and the sweep.
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const override;

  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3dImpl::getInterval;
  OdGeCurve3dImpl& reverseParam() override;
  bool setInterval(const OdGeInterval& interval) override;
  using OdGeCurve3dImpl::setInterval;
  // Of the whole arc, through its extents.
  OdGeBoundBlock3d orthoBoundBlock() const override;
  using OdGeCurve3dImpl::orthoBoundBlock;
  // The parameter is found with the global tolerance and must lie in the interval; the point
  // is then compared within tol. `param` is written only when the point is on the arc.
  bool isOn(const OdGePoint3d& point, double& param, const OdGeTol& tol) const override;
  using OdGeCurve3dImpl::isOn;
  double paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  bool isClosed(const OdGeTol& tol) const override;
  bool isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const override;
  bool isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const override;
  // (to - from)·radius, signed.
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  using OdGeCurve3dImpl::length;
  double paramAtLength(double datumParam, double length, bool positiveParamDir,
                       const OdGeTol& tol) const override;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  // A negative count counts as 0.
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(double param) const override;
  // Equal angle steps, as the elliptical arc samples.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve3dImpl::appendSamplePoints;

  virtual OdGePoint3d closestPointToPlane(const OdGePlanarEntImpl& plane, OdGePoint3d& pointOnPlane,
                                          const OdGeTol& tol) const;
  virtual bool intersectWith(const OdGePlanarEntImpl& plane, int& count, OdGePoint3d& point1,
                             OdGePoint3d& point2, const OdGeTol& tol) const;
  virtual bool intersectWith(const OdGeCircArc3dImpl& arc, int& count, OdGePoint3d& point1,
                             OdGePoint3d& point2, const OdGeTol& tol) const;
  virtual bool intersectWith(const OdGeLinearEnt3dImpl& line, int& count, OdGePoint3d& point1,
                             OdGePoint3d& point2, const OdGeTol& tol) const;
  virtual bool projIntersectWith(const OdGeLinearEnt3dImpl& line,
                                 const OdGeVector3d& projectDirection, int& count,
                                 OdGePoint3d& arcPoint1, OdGePoint3d& arcPoint2,
                                 OdGePoint3d& linePoint1, OdGePoint3d& linePoint2,
                                 const OdGeTol& tol) const;
  virtual bool tangent(const OdGePoint3d& point, OdGeLine3dImpl& line, const OdGeTol& tol,
                       OdGeStatus& status) const;
  virtual bool tangent(const OdGePoint3d& point, OdGeLine3dImpl& line, const OdGeTol& tol) const;
  virtual OdGePlaneImpl& getPlane(OdGePlaneImpl& plane) const;
  virtual bool isInside(const OdGePoint3d& point, const OdGeTol& tol) const;
  virtual OdGePoint3d center() const;
  virtual OdGeVector3d normal() const;
  virtual OdGeVector3d refVec() const;
  virtual double radius() const;
  virtual double startAng() const;
  virtual double endAng() const;
  virtual OdGePoint3d startPoint() const;
  virtual OdGePoint3d endPoint() const;
  virtual OdGeCircArc3dImpl& setCenter(const OdGePoint3d& center);
  // Both stored unchanged.
  virtual OdGeCircArc3dImpl& setAxes(const OdGeVector3d& normal, const OdGeVector3d& refVec);
  virtual OdGeCircArc3dImpl& setRadius(double radius);
  // 2pi is added once when the end lies below the start.
  virtual OdGeCircArc3dImpl& setAngles(double startAng, double endAng);
  // Tangent to three curves: not provided; nothing is touched.
  virtual OdGeCircArc3dImpl& set(const OdGeCurve3d& curve1, const OdGeCurve3d& curve2,
                                 const OdGeCurve3d& curve3, double& param1, double& param2,
                                 double& param3, bool& success);
  // The fillet of the radius between two arcs or linear entities.
  virtual OdGeCircArc3dImpl& set(const OdGeCurve3d& curve1, const OdGeCurve3d& curve2,
                                 double radius, double& param1, double& param2, bool& success);
  virtual OdGeCircArc3dImpl& set(const OdGePoint3d& point1, const OdGePoint3d& point2,
                                 const OdGePoint3d& point3, OdGeStatus& status);
  virtual OdGeCircArc3dImpl& set(const OdGePoint3d& point1, const OdGePoint3d& point2,
                                 const OdGePoint3d& point3);
  virtual OdGeCircArc3dImpl& set(const OdGePoint3d& center, const OdGeVector3d& normal,
                                 const OdGeVector3d& refVec, double radius, double startAng,
                                 double endAng);
  virtual OdGeCircArc3dImpl& set(const OdGePoint3d& center, const OdGeVector3d& normal,
                                 double radius);

  // Adds the arc's extreme points (the centre alone for a zero radius).
  void getExtents(OdGeExtents3d& extents) const;

private:
  OdGePoint3d m_center;
  OdGeVector3d m_normal{0.0, 0.0, 1.0};
  OdGeVector3d m_refVec{1.0, 0.0, 0.0};
  double m_radius = 1.0;
  double m_startAng = 0.0;
  double m_sweep = 2.0 * std::numbers::pi;
};

// The real roots of a·x² + b·x + c = 0, compared with 0 exactly: -3 every x, -2 none (a = b = 0),
// -1 one root of the linear equation, 0 complex (real part, imaginary part), 1 a double root,
// 2 two roots (computed without cancellation).
int odgeSolveQuadratic(double roots[2], double a, double b, double c);
