#pragma once
// An unbounded 2d line: origin + t × direction for every t.

#include "geometry/curves/OdGeLinearEnt2d.h"

class OdGeLine2d : public OdGeLinearEnt2d {
public:
  // Origin and direction zero.
  OdGeLine2d();
  OdGeLine2d(const OdGeLine2d& source);
  OdGeLine2d(const OdGePoint2d& point, const OdGeVector2d& vector);
  // Through point1 (parameter 0) and point2 (parameter 1).
  OdGeLine2d(const OdGePoint2d& point1, const OdGePoint2d& point2);

  OdGeLine2d& operator=(const OdGeLine2d& line);

  // The x and y axes, shared by the whole program.
  static const OdGeLine2d kXAxis;
  static const OdGeLine2d kYAxis;

  // Origin and direction taken unchanged; a zero vector is accepted.
  OdGeLine2d& set(const OdGePoint2d& point, const OdGeVector2d& vector);
  OdGeLine2d& set(const OdGePoint2d& point1, const OdGePoint2d& point2);

private:
  explicit constexpr OdGeLine2d(OdGeEntity2dImpl* impl) : OdGeLinearEnt2d(impl) {}
};
