#pragma once
// A 2d line segment: origin + t × direction for t in [0, 1].

#include "geometry/curves/OdGeLinearEnt2d.h"

class OdGeLineSeg2d : public OdGeLinearEnt2d {
public:
  // Start and end at the origin.
  OdGeLineSeg2d();
  OdGeLineSeg2d(const OdGeLineSeg2d& source);
  // The origin and direction of any linear entity.
  explicit OdGeLineSeg2d(const OdGeLinearEnt2d& source);
  OdGeLineSeg2d(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint);

  // Copies the data in place when both are segments.
  OdGeLineSeg2d& operator=(const OdGeLineSeg2d& line);

  // Tangent segments to curves: not provided.
  OdGeLineSeg2d& set(const OdGeCurve2d& curve1, const OdGeCurve2d& curve2, double& param1,
                     double& param2, bool& success);
  OdGeLineSeg2d& set(const OdGeCurve2d& curve, const OdGePoint2d& point, double& param,
                     bool& success);
  OdGeLineSeg2d& set(const OdGePoint2d& startPoint, const OdGePoint2d& endPoint);
  // Start point and the vector to the end point, taken unchanged.
  OdGeLineSeg2d& set(const OdGePoint2d& startPoint, const OdGeVector2d& vector);

  // The line through the middle point along the unit direction turned counter-clockwise by a
  // right angle.
  void perpendicularBisector(OdGeLine2d& line) const;
  // origin + coefficient × direction.
  OdGePoint2d blendPoint(double coefficient) const;
  OdGePoint2d startPoint() const;
  OdGePoint2d middlePoint() const;
  OdGePoint2d endPoint() const;
};
