#pragma once
// The curve parallel to a base curve at a constant signed distance, sideways in the plane of a
// normal: the point at t is base(t) + distance · (normal × unit tangent of the base at t).
// Evaluated on demand from the base curve, which it refers to without owning it: the caller keeps
// the base curve alive while the offset curve is used.

#include "geometry/curves/OdGeCurve3d.h"

class OdGeMatrix3d;

class OdGeOffsetCurve3d : public OdGeCurve3d {
public:
  // The normal is made unit (a zero normal reports 5); the interval is the base curve's.
  OdGeOffsetCurve3d(const OdGeCurve3d& baseCurve, const OdGeVector3d& planeNormal,
                    double offsetDistance);
  // Refers to the same base curve.
  OdGeOffsetCurve3d(const OdGeOffsetCurve3d& source) = default;

  OdGeOffsetCurve3d& operator=(const OdGeOffsetCurve3d& curve);

  const OdGeCurve3d* curve() const;
  OdGeVector3d normal() const;
  double offsetDistance() const;
  // Not provided: report not implemented.
  bool paramDirection() const;
  OdGeMatrix3d transformation() const;

  // The interval stays as it was.
  OdGeOffsetCurve3d& setCurve(const OdGeCurve3d& baseCurve);
  // Stored as given, not normalised: its length scales the offset.
  OdGeOffsetCurve3d& setNormal(const OdGeVector3d& planeNormal);
  OdGeOffsetCurve3d& setOffsetDistance(double offsetDistance);
};
