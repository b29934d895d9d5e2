#pragma once
// A 2d circle or circular arc: a centre, a unit reference vector (angle 0), a radius, the start
// angle counter-clockwise from the reference vector and a signed sweep (negative clockwise). The
// parameter runs from 0 at the start point to |sweep| at the end point.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeCurve2dImpl.h"

#include <numbers>

class OdGeExtents2d;
class OdGeLine2dImpl;
class OdGeLinearEnt2dImpl;

class OdGeCircArc2dImpl : public OdGeCurve2dImpl {
  ODGE_DECLARE_POOLED

public:
  // The unit circle about the origin.
  OdGeCircArc2dImpl() = default;
  // A full counter-clockwise circle; the reference vector is the x axis.
  OdGeCircArc2dImpl(const OdGePoint2d& center, double radius);
  // The bulge construction of set (startPoint, endPoint, value, isBulgeHeight).
  OdGeCircArc2dImpl(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint, double value,
                    bool isBulgeHeight);

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;
  // Same kind; angles within equalPoint, centres within the tolerance, reference vectors and
  // radii within equalVector.
  bool isEqualTo(const OdGeEntity2dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // The radius scales by the larger axis scale; a mirroring matrix reverses the sense.
  OdGeEntity2dImpl& transformBy(const OdGeMatrix2d& matrix) override;
  bool isOn(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const override;
  using OdGeCurve2dImpl::isOn;

  // [0, |sweep|].
  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve2dImpl::getInterval;
  OdGeCurve2dImpl& reverseParam() override;
  // The angle from the start in the arc's sense, in [0, 2pi); not clamped to the sweep.
  double paramOf(const OdGePoint2d& point, const OdGeTol& tol) const override;
  bool isClosed(const OdGeTol& tol) const override;
  // The area between the arc and its chord; always true.
  bool area(double startParam, double endParam, double& value, const OdGeTol& tol) const override;
  // A parallelogram around the arc; the box of the whole circle for a closed arc.
  OdGeBoundBlock2d boundBlock() const override;
  using OdGeCurve2dImpl::boundBlock;
  bool hasStartPoint(OdGePoint2d& point) const override;
  bool hasEndPoint(OdGePoint2d& point) const override;
  OdGePoint2d evalPoint(double param) const override;
  using OdGeCurve2dImpl::evalPoint;
  // Evenly turned points; both parameters 0 sample the whole arc.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint2dArray& points, OdGeDoubleArray* params) const override;
  using OdGeCurve2dImpl::appendSamplePoints;

  virtual bool intersectWith(const OdGeCircArc2dImpl& arc, int& count, OdGePoint2d& point1,
                             OdGePoint2d& point2, const OdGeTol& tol) const;
  virtual bool intersectWith(const OdGeLinearEnt2dImpl& line, int& count, OdGePoint2d& point1,
                             OdGePoint2d& point2, const OdGeTol& tol) const;
  virtual bool tangent(const OdGePoint2d& point, OdGeLine2dImpl& line, const OdGeTol& tol,
                       OdGeStatus& status) const;
  virtual bool tangent(const OdGePoint2d& point, OdGeLine2dImpl& line, const OdGeTol& tol) const;
  // Within radius + equalPoint of the centre (points on the circle count).
  virtual bool isInside(const OdGePoint2d& point, const OdGeTol& tol) const;
  virtual OdGePoint2d center() const;
  virtual double radius() const;
  virtual double startAng() const;
  virtual double endAng() const;
  virtual bool isClockwise() const;
  virtual OdGeVector2d refVec() const;
  virtual OdGePoint2d startPoint() const;
  virtual OdGePoint2d endPoint() const;
  virtual OdGeCircArc2dImpl& setCenter(const OdGePoint2d& center);
  virtual OdGeCircArc2dImpl& setRadius(double radius);
  // Stored as given: sweep = endAng - startAng.
  virtual OdGeCircArc2dImpl& setAngles(double startAng, double endAng);
  virtual OdGeCircArc2dImpl& complement();
  virtual OdGeCircArc2dImpl& setRefVec(const OdGeVector2d& vector);
  // Tangent to three curves: not provided.
  virtual OdGeCircArc2dImpl& set(const OdGeCurve2dImpl& curve1, const OdGeCurve2dImpl& curve2,
                                 const OdGeCurve2dImpl& curve3, double& param1, double& param2,
                                 double& param3, bool& success);
  virtual OdGeCircArc2dImpl& set(const OdGeCurve2dImpl& curve1, const OdGeCurve2dImpl& curve2,
                                 double radius, double& param1, double& param2, bool& success);
  virtual OdGeCircArc2dImpl& set(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint,
                                 double value, bool isBulgeHeight);
  virtual OdGeCircArc2dImpl& set(const OdGePoint2d& point1, const OdGePoint2d& point2,
                                 const OdGePoint2d& point3, OdGeStatus& status);
  virtual OdGeCircArc2dImpl& set(const OdGePoint2d& point1, const OdGePoint2d& point2,
                                 const OdGePoint2d& point3);
  virtual OdGeCircArc2dImpl& set(const OdGePoint2d& center, double radius, double startAng,
                                 double endAng, const OdGeVector2d& refVec, bool isClockwise);
  // The angles and the reference vector stay.
  virtual OdGeCircArc2dImpl& set(const OdGePoint2d& center, double radius);

  // The absolute angle of the start point from the x axis (clockwise for a clockwise arc), in
  // [0, 2pi), and that plus |sweep|.
  double xAxisStartAng() const;
  double xAxisEndAng() const;
  // Grows the extents by the arc's end points and the extreme points it passes.
  void addToExtents(OdGeExtents2d& extents) const;

private:
  // The tangent arc to two arcs, to an arc and a line, or to two lines.
  bool setTangentToArcs(const OdGeCircArc2dImpl& arc1, const OdGeCircArc2dImpl& arc2, double radius,
                        double& param1, double& param2);
  bool setTangentToArcAndLine(const OdGeCircArc2dImpl& arc, const OdGeLinearEnt2dImpl& line,
                              double radius, double& arcParam, double& lineParam);
  bool setTangentToLines(const OdGeLinearEnt2dImpl& line1, const OdGeLinearEnt2dImpl& line2,
                         double radius, double& param1, double& param2);

  OdGePoint2d m_center;
  OdGeVector2d m_refVec{1.0, 0.0};
  double m_radius = 1.0;
  double m_startAngle = 0.0;
  double m_sweep = 2.0 * std::numbers::pi;
};
