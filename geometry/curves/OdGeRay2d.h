#pragma once
// A 2d ray: origin + t × direction for t ≥ 0.

#include "geometry/curves/OdGeLinearEnt2d.h"

class OdGeRay2d : public OdGeLinearEnt2d {
public:
  // Origin and direction zero.
  OdGeRay2d();
  OdGeRay2d(const OdGeRay2d& source);
  OdGeRay2d(const OdGePoint2d& origin, const OdGeVector2d& direction);

  OdGeRay2d& operator=(const OdGeRay2d& ray);

  // Origin point1, direction point2 - point1.
  OdGeRay2d& set(const OdGePoint2d& point1, const OdGePoint2d& point2);
  OdGeRay2d& set(const OdGePoint2d& point, const OdGeVector2d& vector);
};
