#pragma once
// A 3d curve sampled once into a polyline within a deviation, answering evaluation, length and
// length-to-parameter queries from the samples alone by linear interpolation. Its parameters are
// those of the base curve, which it refers to without owning it. Nothing refreshes the samples
// when the base curve changes later.

#include "geometry/curves/OdGeCurve3d.h"

class OdGeCachingCurve3d : public OdGeCurve3d {
public:
  // Samples the base curve over its whole interval (nothing when it is unbounded).
  OdGeCachingCurve3d(const OdGeCurve3d& baseCurve, double deviation);
  // Shares the samples and the base curve.
  OdGeCachingCurve3d(const OdGeCachingCurve3d& source) = default;

  OdGeCachingCurve3d& operator=(const OdGeCachingCurve3d& curve);
};
