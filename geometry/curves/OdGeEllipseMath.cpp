#include "geometry/curves/OdGeEllipseMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kAngleSnap = 1e-10;

} // namespace

double odgeEllipseParamOfPolarAngle(double angle, double ratio) {
  if (std::fabs(angle) <= kAngleSnap)
    return 0.0;
  if (std::fabs(angle - kTwoPi) <= kAngleSnap)
    return kTwoPi;
  double param = std::atan2(std::sin(angle), ratio * std::cos(angle));
  if (!std::isfinite(param) || !std::isfinite(angle))
    return param;
  // atan2 answers in (-pi, pi]; whole turns bring it back next to the angle.
  const double turns = std::round((angle - param) / kTwoPi);
  param += turns * kTwoPi;
  if (param - angle > kPi)
    param -= kTwoPi;
  else if (angle - param > kPi)
    param += kTwoPi;
  return param;
}

double odgeChordStepAngle(double relativeDeviation) {
  if (relativeDeviation <= 0.0)
    return kPi / 16.0;
  if (relativeDeviation < 5e-6)
    return kTwoPi / 1000.0;
  if (1.0 - relativeDeviation <= -1.0)
    return kPi / 2.0;
  return std::min(2.0 * std::acos(1.0 - relativeDeviation), kPi / 4.0);
}
