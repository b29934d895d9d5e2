#pragma once
// A 3d circle or circular arc, counter-clockwise about its normal from the start angle measured
// from the reference vector. The parameter is the angle; the end angle is start + sweep.

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/values/OdGeGbl.h"

class OdGeLine3d;
class OdGeLinearEnt3d;
class OdGePlanarEnt;

class OdGeCircArc3d : public OdGeCurve3d {
public:
  // The unit circle about the z axis.
  OdGeCircArc3d();
  OdGeCircArc3d(const OdGeCircArc3d& source);
  // A full circle; the reference vector is the normal's perpendicular vector.
  OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
  OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                double radius, double startAng, double endAng);
  // From point1 through point2 to point3; collinear points report 5.
  OdGeCircArc3d(const OdGePoint3d& point1, const OdGePoint3d& point2, const OdGePoint3d& point3);

  // Copies the data in place when both are circular arcs.
  OdGeCircArc3d& operator=(const OdGeCircArc3d& arc);

  // The point of the arc nearest to the plane, and its projection onto the plane.
  OdGePoint3d closestPointToPlane(const OdGePlanarEnt& plane, OdGePoint3d& pointOnPlane,
                                  const OdGeTol& tol = OdGeContext::tol) const;
  // The first accepted point goes to point1, the second to point2; true when there is one.
  bool intersectWith(const OdGeLinearEnt3d& line, int& count, OdGePoint3d& point1,
                     OdGePoint3d& point2, const OdGeTol& tol = OdGeContext::tol) const;
  bool intersectWith(const OdGeCircArc3d& arc, int& count, OdGePoint3d& point1, OdGePoint3d& point2,
                     const OdGeTol& tol = OdGeContext::tol) const;
  // A plane through the centre reports 5.
  bool intersectWith(const OdGePlanarEnt& plane, int& count, OdGePoint3d& point1,
                     OdGePoint3d& point2, const OdGeTol& tol = OdGeContext::tol) const;
  // The intersections as seen along the direction: points of the arc and of the line.
  bool projIntersectWith(const OdGeLinearEnt3d& line, const OdGeVector3d& projectDirection,
                         int& count, OdGePoint3d& pointOnArc1, OdGePoint3d& pointOnArc2,
                         OdGePoint3d& pointOnLine1, OdGePoint3d& pointOnLine2,
                         const OdGeTol& tol = OdGeContext::tol) const;
  // The tangent line at a point of the circle; status 9 outside, 10 on, 11 inside.
  bool tangent(const OdGePoint3d& point, OdGeLine3d& line, const OdGeTol& tol,
               OdGeStatus& status) const;
  bool tangent(const OdGePoint3d& point, OdGeLine3d& line,
               const OdGeTol& tol = OdGeContext::tol) const;
  void getPlane(OdGePlane& plane) const;
  // In the circle's plane and within radius + equalPoint of the centre (the whole circle).
  bool isInside(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;

  OdGePoint3d center() const;
  OdGeVector3d normal() const;
  OdGeVector3d refVec() const;
  double radius() const;
  double startAng() const;
  double endAng() const;
  OdGePoint3d startPoint() const;
  OdGePoint3d endPoint() const;

  OdGeCircArc3d& setCenter(const OdGePoint3d& center);
  // Stored unchanged: neither normalised nor made perpendicular.
  OdGeCircArc3d& setAxes(const OdGeVector3d& normal, const OdGeVector3d& refVec);
  OdGeCircArc3d& setRadius(double radius);
  // 2pi is added once when endAng < startAng; equal angles give an empty arc.
  OdGeCircArc3d& setAngles(double startAng, double endAng);
  OdGeCircArc3d& set(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
  OdGeCircArc3d& set(const OdGePoint3d& center, const OdGeVector3d& normal,
                     const OdGeVector3d& refVec, double radius, double startAng, double endAng);
  // Status kGeStatusCollinear when the points lie on a line (only the normal then changes).
  OdGeCircArc3d& set(const OdGePoint3d& point1, const OdGePoint3d& point2,
                     const OdGePoint3d& point3, OdGeStatus& status);
  OdGeCircArc3d& set(const OdGePoint3d& point1, const OdGePoint3d& point2,
                     const OdGePoint3d& point3);
  // Tangent to three curves: not provided (nothing is changed).
  OdGeCircArc3d& set(const OdGeCurve3d& curve1, const OdGeCurve3d& curve2,
                     const OdGeCurve3d& curve3, double& param1, double& param2, double& param3,
                     bool& success);
  // The fillet of the radius between two circular arcs or linear entities; param1 and param2
  // are hints on entry and the parameters of the fillet's points on success.
  OdGeCircArc3d& set(const OdGeCurve3d& curve1, const OdGeCurve3d& curve2, double radius,
                     double& param1, double& param2, bool& success);
};
