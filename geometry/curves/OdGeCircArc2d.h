#pragma once
// A 2d circle or circular arc. It starts at its start angle and turns counter-clockwise, or
// clockwise; the parameter is the angle turned from the start point.

#include "geometry/curves/OdGeCurve2d.h"

class OdGeExtents2d;
class OdGeLinearEnt2d;

class OdGeCircArc2d : public OdGeCurve2d {
public:
  // The unit circle about the origin.
  OdGeCircArc2d();
  OdGeCircArc2d(const OdGeCircArc2d& source);
  // A full counter-clockwise circle.
  OdGeCircArc2d(const OdGePoint2d& center, double radius);
  // As set (center, radius, startAng, endAng, refVec, isClockwise).
  OdGeCircArc2d(const OdGePoint2d& center, double radius, double startAng, double endAng,
                const OdGeVector2d& refVec = OdGeVector2d::kXAxis, bool isClockwise = false);
  // The arc of the bulge from the start to the end point (as set with a bulge).
  OdGeCircArc2d(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint, double value,
                bool isBulgeHeight = false);

  OdGeCircArc2d& operator=(const OdGeCircArc2d& arc);

  // The points common to both arcs (count 0 to 2); false for none and for two equal circles.
  bool intersectWith(const OdGeCircArc2d& arc, int& count, OdGePoint2d& point1, OdGePoint2d& point2,
                     const OdGeTol& tol = OdGeContext::tol) const;
  // A line or ray counts as its whole carrier line; a segment keeps its ends.
  bool intersectWith(const OdGeLinearEnt2d& line, int& count, OdGePoint2d& point1,
                     OdGePoint2d& point2, const OdGeTol& tol = OdGeContext::tol) const;
  // The tangent line at a point of the circle. Status kGeStatusPointOn, or kGeStatusPointInside
  // or kGeStatusPointOutside with the answer false.
  bool tangent(const OdGePoint2d& point, OdGeLine2d& line, const OdGeTol& tol,
               OdGeStatus& status) const;
  bool tangent(const OdGePoint2d& point, OdGeLine2d& line,
               const OdGeTol& tol = OdGeContext::tol) const;
  // Points on the circle count as inside.
  bool isInside(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const;

  OdGePoint2d center() const;
  double radius() const;
  // The angles from the reference vector, read clockwise for a clockwise arc.
  double startAng() const;
  double endAng() const;
  bool isClockwise() const;
  OdGeVector2d refVec() const;
  OdGePoint2d startPoint() const;
  OdGePoint2d endPoint() const;
  // The start and end angles measured from the x axis, in the arc's sense.
  double xAxisStartAng() const;
  double xAxisEndAng() const;
  // Grows the extents by the arc.
  void addToExtents(OdGeExtents2d& extents) const;

  OdGeCircArc2d& setCenter(const OdGePoint2d& center);
  OdGeCircArc2d& setRadius(double radius);
  // Taken as given: the sweep is endAng - startAng.
  OdGeCircArc2d& setAngles(double startAng, double endAng);
  // The rest of the circle, from the same start in the other sense.
  OdGeCircArc2d& complement();
  // A zero vector reports 5.
  OdGeCircArc2d& setRefVec(const OdGeVector2d& vector);

  // Tangent to three curves: not provided.
  OdGeCircArc2d& set(const OdGeCurve2d& curve1, const OdGeCurve2d& curve2,
                     const OdGeCurve2d& curve3, double& param1, double& param2, double& param3,
                     bool& success);
  // The arc of the radius tangent to two arcs or lines near the given parameters, which become
  // the parameters of the tangent points. Unchanged, and success false, when there is none.
  OdGeCircArc2d& set(const OdGeCurve2d& curve1, const OdGeCurve2d& curve2, double radius,
                     double& param1, double& param2, bool& success);
  // The bulge (or with isBulgeHeight the height of the arc over its chord) from the start to the
  // end point: counter-clockwise for a positive one. Equal points or a zero bulge report 5.
  OdGeCircArc2d& set(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint, double value,
                     bool isBulgeHeight);
  // From point1 through point2 to point3; status kGeStatusCollinear (arc unchanged) when no
  // circle passes through them.
  OdGeCircArc2d& set(const OdGePoint2d& point1, const OdGePoint2d& point2,
                     const OdGePoint2d& point3, OdGeStatus& status);
  // As above; no circle reports 5.
  OdGeCircArc2d& set(const OdGePoint2d& point1, const OdGePoint2d& point2,
                     const OdGePoint2d& point3);
  OdGeCircArc2d& set(const OdGePoint2d& center, double radius, double startAng, double endAng,
                     const OdGeVector2d& refVec = OdGeVector2d::kXAxis, bool isClockwise = false);
  // The angles and the reference vector stay.
  OdGeCircArc2d& set(const OdGePoint2d& center, double radius);
};
