#pragma once
// Arc set-up shared by the nodes that carry or sample circular arcs given by centre.

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/values/OdGeVector3d.h"

// The arc turning by `sweep` about the normal from center + radius * unit(startVector), the
// start vector taken in the plane of the normal. A negative sweep turns clockwise: the arc of the
// opposite normal with the positive sweep (a circular arc keeps its sweep non-negative).
inline void odgiSetArcBySweep(OdGeCircArc3d& arc, const OdGePoint3d& center, double radius,
                              const OdGeVector3d& normal, const OdGeVector3d& startVector,
                              double sweep) {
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
