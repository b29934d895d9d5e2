/*
 * Measures arc length along an ellipse, finds the angle at which a given length is reached, and
 * converts or chooses angles for code that walks an arc. Length comes from integrating the speed
 * over short steps, each halved until the estimates settle. The inverse search calls that
 * integration again for every new guess, and the parameter search wraps the inverse with an offset
 * and an interval. The speed object's three dot products are only read here, so calls can come in
 * any order.
 */
#include "geometry/curves/OdGeEllipseMath.h"

#include "geometry/values/OdGeContext.h"
#include "runtime/objects/OdResult.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kAngleSnap = 1e-10;

// Five-point Gauss-Legendre rule over [a, b].
template <class Speed>
double gauss5(const Speed& speed, double a, double b) {
  static constexpr double kNodes[] = {0.0, 0.5384693101056831, 0.9061798459386640};
  static constexpr double kWeights[] = {0.5688888888888889, 0.4786286704993665, 0.2369268850561891};
  const double middle = 0.5 * (a + b);
  const double half = 0.5 * (b - a);
  double sum = kWeights[0] * speed.at(middle);
  for (int i = 1; i < 3; ++i)
    sum +=
        kWeights[i] * (speed.at(middle - half * kNodes[i]) + speed.at(middle + half * kNodes[i]));
  return sum * half;
}

// The halves replace the whole until they agree with it within the tolerance.
template <class Speed>
double adaptive(const Speed& speed, double a, double b, double whole, double tolerance, int depth) {
  const double middle = 0.5 * (a + b);
  const double left = gauss5(speed, a, middle);
  const double right = gauss5(speed, middle, b);
  // Each half inherits half the tolerance, so the budgets of all accepted pieces add up to no more
  // than the caller's. The depth limit ends the recursion where rounding keeps the estimates
  // apart.
  if (depth >= 40 || std::fabs(left + right - whole) <= tolerance)
    return left + right;
  return adaptive(speed, a, middle, left, 0.5 * tolerance, depth + 1) +
         adaptive(speed, middle, b, right, 0.5 * tolerance, depth + 1);
}

// Quadrature steps span at most an eighth of a turn.
constexpr double kMaxStep = kPi / 4.0;

} // namespace

double OdGeEllipseSpeed::at(double angle) const {
  const double s = std::sin(angle);
  const double c = std::cos(angle);
  // This is the squared length of -sin a·A + cos a·B, multiplied out. Rounding can take it just
  // below zero where the speed vanishes, and the clamp keeps the root from giving NaN.
  return std::sqrt(std::max(s * s * m_aa - 2.0 * s * c * m_ab + c * c * m_bb, 0.0));
}

double OdGeEllipseSpeed::length(double from, double to, double tolerance) const {
  if (!(from != to) || !std::isfinite(from) || !std::isfinite(to))
    return 0.0;
  const double a = std::min(from, to);
  const double b = std::max(from, to);
  const double size = std::sqrt(std::max(m_aa, 0.0)) + std::sqrt(std::max(m_bb, 0.0));
  const double span = b - a;
  // A full turn gives 8 steps; the cap keeps the cast within the range of int.
  const int steps = static_cast<int>(std::min(std::ceil(span / kMaxStep), 1e6));
  const double floor = 1e-15 * size * span;
  const double stepTolerance = std::max(tolerance, floor) / steps;
  double total = 0.0;
  for (int i = 0; i < steps; ++i) {
    const double lower = a + span * i / steps;
    // The last step ends on b itself, so rounding leaves no gap or overlap at the end.
    const double upper = i + 1 == steps ? b : a + span * (i + 1) / steps;
    total += adaptive(*this, lower, upper, gauss5(*this, lower, upper), stepTolerance, 0);
  }
  return to < from ? -total : total;
}

double OdGeEllipseSpeed::angleAtLength(double from, double length, double limit,
                                       double tolerance) const {
  if (!(length > 0.0))
    return from;
  const double total = std::fabs(this->length(from, limit, tolerance));
  if (length >= total)
    return limit;
  // Safeguarded Newton steps on u, the distance in angle from `from` towards the limit; the
  // length grows with u, its derivative is the speed.
  const double direction = limit < from ? -1.0 : 1.0;
  // low and high bracket the answer and close in with each guess. The first guess assumes constant
  // speed: a quarter of the total length starts at a quarter of the angle.
  double low = 0.0;
  double high = std::fabs(limit - from);
  double u = high * length / total;
  double reached = std::fabs(this->length(from, from + direction * u, tolerance));
  for (int iteration = 0; iteration < 100; ++iteration) {
    const double error = reached - length;
    if (std::fabs(error) <= tolerance)
      break;
    if (error > 0.0)
      high = u;
    else
      low = u;
    const double speed = at(from + direction * u);
    double next = speed > 0.0 ? u - error / speed : 0.5 * (low + high);
    // A Newton step that leaves the bracket, as a very small speed can cause, gives way to
    // bisection.
    if (!(next > low && next < high))
      next = 0.5 * (low + high);
    if (next == u)
      break;
    // Only the stretch between the two guesses is integrated. The direction factor makes it count
    // as positive when u grows, even if the angle falls.
    reached += direction * this->length(from + direction * u, from + direction * next, tolerance);
    u = next;
  }
  return from + direction * u;
}

double odgeEllipseParamOfPolarAngle(double angle, double ratio) {
  if (std::fabs(angle) <= kAngleSnap)
    return 0.0;
  if (std::fabs(angle - kTwoPi) <= kAngleSnap)
    return kTwoPi;
  // For ratio 0.5 and an angle of 5pi/4 (3.927), atan2 gives -2.034; one whole turn is then added,
  // giving 4.249.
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
  // Must come before the acos below, whose argument would otherwise drop under -1 and yield NaN.
  if (1.0 - relativeDeviation <= -1.0)
    return kPi / 2.0;
  return std::min(2.0 * std::acos(1.0 - relativeDeviation), kPi / 4.0);
}

double odgeEllipseParamAtLength(const OdGeEllipseSpeed& speed, double offset, double lower,
                                double upper, double datum, double length, bool forward,
                                double tolerance) {
  if (length < 0.0) {
    length = -length;
    forward = !forward;
  } else if (!forward) {
    const double available = std::fabs(speed.length(offset + lower, offset + datum, tolerance));
    if (length > available + tolerance) {
      OdGeContext::errorFunc(eInvalidInput);
      return lower;
    }
  }
  const double limit = forward ? upper : lower;
  // The search runs in ellipse angles, so the offset is added to both ends and taken off the
  // result.
  return speed.angleAtLength(offset + datum, length, offset + limit, tolerance) - offset;
}
