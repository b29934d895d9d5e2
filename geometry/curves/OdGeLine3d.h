#pragma once
// An unbounded 3d line: origin + t × direction for every t.

#include "geometry/curves/OdGeLinearEnt3d.h"

class OdGeLine3d : public OdGeLinearEnt3d {
public:
  // Origin and direction zero.
  OdGeLine3d();
  OdGeLine3d(const OdGeLine3d& source);
  OdGeLine3d(const OdGePoint3d& point, const OdGeVector3d& vector);
  // Through point1 (parameter 0) and point2 (parameter 1).
  OdGeLine3d(const OdGePoint3d& point1, const OdGePoint3d& point2);

  // Copies the data in place when both are lines.
  OdGeLine3d& operator=(const OdGeLine3d& line);

  // The coordinate axes, shared by the whole program.
  static const OdGeLine3d kXAxis;
  static const OdGeLine3d kYAxis;
  static const OdGeLine3d kZAxis;

  // Origin and direction taken unchanged; a zero vector is accepted.
  OdGeLine3d& set(const OdGePoint3d& point, const OdGeVector3d& vector);
  OdGeLine3d& set(const OdGePoint3d& point1, const OdGePoint3d& point2);

private:
  explicit constexpr OdGeLine3d(OdGeEntity3dImpl* impl) : OdGeLinearEnt3d(impl) {}
};
