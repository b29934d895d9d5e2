#pragma once
// A 2d ellipse or elliptical arc, as hatch boundaries keep their elliptical edges. The parameter
// is the eccentric angle: the point at t is center + cos t · majorRadius · majorAxis +
// sin t · minorRadius · minorAxis.

#include "geometry/OdGeCurve2d.h"

class OdGeCircArc2d;
class OdGeExtents2d;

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

  // Axes normalised (a zero axis reports 5); the end angle is raised by whole turns while it is
  // below the start.
  OdGeEllipArc2d& set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                      const OdGeVector2d& minorAxis, double majorRadius, double minorRadius,
                      double startAng, double endAng);
  OdGePoint2d center() const;
  // Replaces the extents by the box around the arc.
  void getGeomExtents(OdGeExtents2d& extents) const;
};
