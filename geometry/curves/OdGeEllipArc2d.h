#pragma once
// A 2d ellipse or elliptical arc, as hatch boundaries keep their elliptical edges. The point at
// angle a is center + cos a · majorRadius · majorAxis + sin a · minorRadius · minorAxis; the
// parameter is measured from the start angle and runs over [0, sweep].

#include "geometry/curves/OdGeCurve2d.h"

class OdGeCircArc2d;
class OdGeExtents2d;
class OdGeLinearEnt2d;

class OdGeEllipArc2d : public OdGeCurve2d {
public:
  // The unit circle about the origin.
  OdGeEllipArc2d();
  OdGeEllipArc2d(const OdGeEllipArc2d& source);
  // The same points at the same parameters as the circular arc.
  explicit OdGeEllipArc2d(const OdGeCircArc2d& arc);
  // The full ellipse (angles 0 to 2pi).
  OdGeEllipArc2d(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                 const OdGeVector2d& minorAxis, double majorRadius, double minorRadius);
  OdGeEllipArc2d(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                 const OdGeVector2d& minorAxis, double majorRadius, double minorRadius,
                 double startAng, double endAng);

  OdGeEllipArc2d& operator=(const OdGeEllipArc2d& arc);

  // Up to two points of the line on the arc; false, with numInt untouched, for a degenerate
  // ellipse. Exact for an ellipse centred at the origin with its major axis along x.
  bool intersectWith(const OdGeLinearEnt2d& line, int& numInt, OdGePoint2d& p1, OdGePoint2d& p2,
                     const OdGeTol& tol = OdGeContext::tol) const;
  bool isCircular(const OdGeTol& tol = OdGeContext::tol) const;
  // Inside the full ellipse; the angles play no part.
  bool isInside(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const;

  OdGePoint2d center() const;
  double minorRadius() const;
  double majorRadius() const;
  OdGeVector2d minorAxis() const;
  OdGeVector2d majorAxis() const;
  // For a sweep of 0 the negated start angle within [0, 2pi).
  double startAng() const;
  double endAng() const;
  OdGePoint2d startPoint() const;
  OdGePoint2d endPoint() const;
  bool isClockwise() const;

  OdGeEllipArc2d& setCenter(const OdGePoint2d& center);
  OdGeEllipArc2d& setMinorRadius(double radius);
  OdGeEllipArc2d& setMajorRadius(double radius);
  // Both made unit (a zero axis reports 5).
  OdGeEllipArc2d& setAxes(const OdGeVector2d& majorAxis, const OdGeVector2d& minorAxis);
  // The end angle is raised by whole turns while it is below the start.
  OdGeEllipArc2d& setAngles(double startAng, double endAng);
  OdGeEllipArc2d& set(const OdGeCircArc2d& arc);
  OdGeEllipArc2d& set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                      const OdGeVector2d& minorAxis, double majorRadius, double minorRadius);
  // Axes normalised (a zero axis reports 5), then setAngles.
  OdGeEllipArc2d& set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                      const OdGeVector2d& minorAxis, double majorRadius, double minorRadius,
                      double startAng, double endAng);

  // Grows the extents by the arc: its end points and the extreme points it passes.
  void addExtents(OdGeExtents2d& extents) const;
  // Replaces the extents by the box around the arc.
  void getGeomExtents(OdGeExtents2d& extents) const;
};
