#pragma once
// A 3d line segment: origin + t × direction over its interval, [0, 1] unless set otherwise.

#include "geometry/curves/OdGeLinearEnt3d.h"

class OdGeLineSeg3d : public OdGeLinearEnt3d {
public:
  // Start and end at the origin.
  OdGeLineSeg3d();
  // A segment between the other's end points with the interval [0, 1].
  OdGeLineSeg3d(const OdGeLineSeg3d& source);
  OdGeLineSeg3d(const OdGePoint3d& startPoint, const OdGePoint3d& endPoint);
  OdGeLineSeg3d(const OdGePoint3d& point, const OdGeVector3d& vector);

  OdGeLineSeg3d& operator=(const OdGeLineSeg3d& line);

  // The plane through the midpoint, perpendicular to the segment.
  OdGePlane& bisectorPlane(OdGePlane& plane) const;
  // origin + (endPoint - origin) × fraction.
  OdGePoint3d pointAtFraction(double fraction) const;
  OdGePoint3d startPoint() const;
  OdGePoint3d midPoint() const;
  OdGePoint3d endPoint() const;

  // Tangent segments to curves: not provided.
  OdGeLineSeg3d& set(const OdGeCurve3d& curve, const OdGePoint3d& point, double& param,
                     bool& success);
  OdGeLineSeg3d& set(const OdGeCurve3d& curve1, const OdGeCurve3d& curve2, double& param1,
                     double& param2, bool& success);
  OdGeLineSeg3d& set(const OdGePoint3d& startPoint, const OdGePoint3d& endPoint);
  // Start point and the vector to the end point, taken unchanged; the interval becomes [0, 1].
  OdGeLineSeg3d& set(const OdGePoint3d& point, const OdGeVector3d& vector);
};
