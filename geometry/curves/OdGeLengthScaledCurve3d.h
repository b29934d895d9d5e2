#pragma once
// A base curve whose lengths read multiplied by a constant factor, so that a pattern can be
// stretched to fit a curve. It only measures: evaluation is not provided. The base curve is
// referred to, not owned.

#include "geometry/curves/OdGeCurve3d.h"

class OdGeLengthScaledCurve3d : public OdGeCurve3d {
public:
  OdGeLengthScaledCurve3d(const OdGeCurve3d& baseCurve, double lengthScale);
  OdGeLengthScaledCurve3d(const OdGeLengthScaledCurve3d& source) = default;

  OdGeLengthScaledCurve3d& operator=(const OdGeLengthScaledCurve3d& curve);
};
