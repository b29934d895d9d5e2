#pragma once
// Arc set-up shared by the nodes that carry or sample circular arcs given by centre, and the
// exact boxes the extents calculators measure curves by.

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeVector3d.h"

// The arc turning by `sweep` about the normal from center + radius * unit(startVector), the
// start vector taken in the plane of the normal. A negative sweep turns clockwise: the arc of the
// opposite normal with the positive sweep (a circular arc keeps its sweep non-negative). A sweep
// beyond one turn is one turn (samples would go round again); one that is not a number is none.
inline void odgiSetArcBySweep(OdGeCircArc3d& arc, const OdGePoint3d& center, double radius,
                              const OdGeVector3d& normal, const OdGeVector3d& startVector,
                              double sweep) {
  constexpr double kFullTurn = 6.283185307179586;
  if (sweep != sweep)
    sweep = 0.0;
  else if (sweep > kFullTurn)
    sweep = kFullTurn;
  else if (sweep < -kFullTurn)
    sweep = -kFullTurn;
  OdGeVector3d reference = startVector;
  const double normalSquared = normal.lengthSqrd();
  if (normalSquared > 0.0)
    reference -= normal * (startVector.dotProduct(normal) / normalSquared);
  if (reference.lengthSqrd() <= 0.0)
    reference = normal.perpVector();
  if (sweep < 0.0)
    arc.set(center, -normal, reference, radius, 0.0, -sweep);
  else
    arc.set(center, normal, reference, radius, 0.0, sweep);
}

// The exact box of a circular or elliptical arc.
inline OdGeExtents3d odgiCurveExtents(const OdGeCurve3d& curve) {
  const OdGeBoundBlock3d block = curve.orthoBoundBlock();
  return OdGeExtents3d(block.minPoint(), block.maxPoint());
}

// The box of the arc given by centre and sweep (see odgiSetArcBySweep), with its centre when
// it is a sector.
inline OdGeExtents3d odgiSweptArcExtents(const OdGePoint3d& center, double radius,
                                         const OdGeVector3d& normal,
                                         const OdGeVector3d& startVector, double sweep,
                                         bool sector) {
  OdGeCircArc3d arc;
  odgiSetArcBySweep(arc, center, radius, normal, startVector, sweep);
  OdGeExtents3d box = odgiCurveExtents(arc);
  if (sector)
    box.addPoint(center);
  return box;
}

// The box of the full circle through three points, or of the points when they define none.
inline OdGeExtents3d odgiCircleExtents(const OdGePoint3d& first, const OdGePoint3d& second,
                                       const OdGePoint3d& third, OdGeVector3d* normal = nullptr) {
  OdGeCircArc3d circle;
  OdGeStatus status = kGeStatusOk;
  circle.set(first, second, third, status);
  OdGeExtents3d box;
  if (status != kGeStatusOk) {
    box.addPoint(first).addPoint(second).addPoint(third);
    return box;
  }
  circle.setAngles(0.0, 6.283185307179586);
  if (normal)
    *normal = circle.normal();
  return odgiCurveExtents(circle);
}
