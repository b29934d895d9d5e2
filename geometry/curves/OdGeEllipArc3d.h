#pragma once
// A 3d ellipse or elliptical arc: centre + cos t·majorRadius·majorAxis + sin t·minorRadius·
// minorAxis for t from the start to the end parameter (the eccentric angle). After a general
// transformation the axes are conjugate, not principal; makeAxesPerpendicular restores them.

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/values/OdGeGbl.h"

class OdGeCircArc3d;
class OdGeLinearEnt3d;
class OdGePlanarEnt;

class OdGeEllipArc3d : public OdGeCurve3d {
public:
  // The unit circle in the xy plane.
  OdGeEllipArc3d();
  OdGeEllipArc3d(const OdGeEllipArc3d& source);
  // Through the same points at the same parameters as the arc.
  explicit OdGeEllipArc3d(const OdGeCircArc3d& arc);
  // The smaller angle starts (reversed angles are swapped); a span below 1e-6 becomes empty.
  OdGeEllipArc3d(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                 const OdGeVector3d& minorAxis, double majorRadius, double minorRadius,
                 double startAng = 0.0, double endAng = 6.283185307179586);

  // Copies the data in place when both are elliptical arcs.
  OdGeEllipArc3d& operator=(const OdGeEllipArc3d& arc);

  OdGePoint3d closestPointToPlane(const OdGePlanarEnt& plane, OdGePoint3d& pointOnPlane,
                                  const OdGeTol& tol = OdGeContext::tol) const;
  bool intersectWith(const OdGeLinearEnt3d& line, int& count, OdGePoint3d& point1,
                     OdGePoint3d& point2, const OdGeTol& tol = OdGeContext::tol) const;
  bool intersectWith(const OdGePlanarEnt& plane, int& count, OdGePoint3d& point1,
                     OdGePoint3d& point2, const OdGeTol& tol = OdGeContext::tol) const;
  bool projIntersectWith(const OdGeLinearEnt3d& line, const OdGeVector3d& projectDirection,
                         int& count, OdGePoint3d& pointOnArc1, OdGePoint3d& pointOnArc2,
                         OdGePoint3d& pointOnLine1, OdGePoint3d& pointOnLine2,
                         const OdGeTol& tol = OdGeContext::tol) const;
  void getPlane(OdGePlane& plane) const;
  bool isCircular(const OdGeTol& tol = OdGeContext::tol) const;
  // Inside the whole ellipse (its range is not consulted).
  bool isInside(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;

  OdGePoint3d center() const;
  double minorRadius() const;
  double majorRadius() const;
  OdGeVector3d minorAxis() const;
  OdGeVector3d majorAxis() const;
  // The unit majorAxis × minorAxis.
  OdGeVector3d normal() const;
  double startAng() const;
  double endAng() const;
  OdGePoint3d startPoint() const;
  OdGePoint3d endPoint() const;

  OdGeEllipArc3d& setCenter(const OdGePoint3d& center);
  OdGeEllipArc3d& setMinorRadius(double radius);
  OdGeEllipArc3d& setMajorRadius(double radius);
  // Both normalised; a zero axis reports 5.
  OdGeEllipArc3d& setAxes(const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis);
  // The end is raised by 2pi until it is not below the start.
  OdGeEllipArc3d& setAngles(double startAng, double endAng);
  OdGeEllipArc3d& set(const OdGeCircArc3d& arc);
  OdGeEllipArc3d& set(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                      const OdGeVector3d& minorAxis, double majorRadius, double minorRadius,
                      double startAng = 0.0, double endAng = 6.283185307179586);

  // Turns conjugate axes into principal ones, the longer first; status kGeStatusDegenerate
  // (nothing changed) for a flat ellipse.
  void makeAxesPerpendicular(const OdGeTol& tol, OdGeStatus& status);
  // As above; a flat ellipse reports 147.
  void makeAxesPerpendicular(const OdGeTol& tol = OdGeContext::tol);
};
