#pragma once
// A 3d ray: origin + t × direction for t >= 0.

#include "geometry/curves/OdGeLinearEnt3d.h"

class OdGeRay3d : public OdGeLinearEnt3d {
public:
  // Origin and direction zero.
  OdGeRay3d();
  OdGeRay3d(const OdGeRay3d& source);
  OdGeRay3d(const OdGePoint3d& origin, const OdGeVector3d& direction);

  OdGeRay3d& operator=(const OdGeRay3d& ray);

  OdGeRay3d& set(const OdGePoint3d& origin, const OdGeVector3d& direction);
};
