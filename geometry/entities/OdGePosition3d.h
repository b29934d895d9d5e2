#pragma once
// A 3d point entity given by its coordinates.

#include "geometry/entities/OdGePointEnt3d.h"

class OdGePosition3d : public OdGePointEnt3d {
public:
  // At the origin.
  OdGePosition3d();
  explicit OdGePosition3d(const OdGePoint3d& point);
  OdGePosition3d(double x, double y, double z);
  OdGePosition3d(const OdGePosition3d& source);

  OdGePosition3d& operator=(const OdGePosition3d& position);

  OdGePosition3d& set(const OdGePoint3d& point);
  OdGePosition3d& set(double x, double y, double z);
};
