/*
 * Finds real roots by reducing each degree to a lower one. The entry point divides by the leading
 * coefficient and picks a solver by array length; a quartic is shifted to lose its cubic term, a
 * cubic then supplies a number that splits it into two quadratics. The solvers keep no state and
 * write into the caller's buffer.
 */
#include "geometry/surfaces/OdGePolynomialRoots.h"

#include <cmath>
#include <numbers>

namespace {

// 2pi/3, the spacing of the three trigonometric cubic roots.
constexpr double kThirdTurn = 2.0943951023931953;
// Below this (strictly) a quadratic discriminant counts as 0.
constexpr double kDiscriminantZero = 1e-10;
// Cube-root terms closer than this (strictly) are taken as a double root.
constexpr double kDoubleRootBand = 0.1;

} // namespace

int odgeSolveQuadratic(double a, double b, double* out) {
  // For x² - 3x + 2, disc is 9 - 8 = 1 and the roots are (1 + 3)/2 = 2, then (3 - 1)/2 = 1.
  const double disc = a * a - 4.0 * b;
  if (std::fabs(disc) < kDiscriminantZero) {
    out[0] = -a / 2.0;
    return 1;
  }
  if (disc < 0.0)
    return 0;
  const double root = std::sqrt(disc);
  out[0] = (root - a) / 2.0;
  out[1] = (-a - root) / 2.0;
  return 2;
}

int odgeSolveCubic(double a, double b, double c, double* out) {
  const double Q = (a * a - 3.0 * b) / 9.0;
  const double R = (2.0 * a * a * a - 9.0 * a * b + 27.0 * c) / 54.0;
  const double Q3 = Q * Q * Q;
  const double R2 = R * R;
  const double shift = a / 3.0;
  // Three distinct real roots. Q is positive here because Q3 exceeds a square, so the square roots
  // are valid. For x³ - 6x² + 11x - 6, Q = 1/3, R = 0 and theta = pi/2, giving 1, 3, 2 in that
  // order.
  if (Q3 > R2) {
    const double x = R / (Q * std::sqrt(Q));
    double theta = 0.0;
    if (x <= -1.0)
      theta = std::numbers::pi;
    else if (x < 1.0)
      theta = std::acos(x);
    const double s = -2.0 * std::sqrt(Q);
    out[0] = s * std::cos(theta / 3.0) - shift;
    out[1] = s * std::cos(theta / 3.0 + kThirdTurn) - shift;
    out[2] = s * std::cos(theta / 3.0 - kThirdTurn) - shift;
    return 3;
  }
  // R = 0 takes the positive sign; either sign gives the real root.
  const double sign = R < 0.0 ? -1.0 : 1.0;
  const double m = sign * std::pow(std::fabs(R) + std::sqrt(R2 - Q3), 1.0 / 3.0);
  const double A = -m;
  // A is near 0 when Q and R both are, the triple root; B = 0 avoids the division, and -a/3 is
  // then reported twice.
  const double B = std::fabs(A) > 1e-10 ? Q / A : 0.0;
  out[0] = A + B - shift;
  if (std::fabs(A - B) < kDoubleRootBand) {
    out[1] = -(A + B) / 2.0 - shift;
    return 2;
  }
  return 1;
}

int odgeSolveDepressedQuartic(double p, double q, double r, double* out) {
  // Without the linear term this is a quadratic in y². The exact test also keeps q / h below from
  // starting with q = 0.
  if (q == 0.0) {
    double z[2];
    const int zCount = odgeSolveQuadratic(p, r, z);
    int count = 0;
    for (int i = 0; i < zCount; ++i) {
      if (z[i] < 0.0)
        continue;
      const double root = std::sqrt(z[i]);
      out[count++] = root;
      out[count++] = -root;
    }
    return count;
  }
  // The product of this cubic's roots is q², which is positive, so a positive root g exists. With
  // h = √g the quartic factors into y² + hy + (e - q/h)/2 and y² - hy + (e + q/h)/2.
  double z[4];
  const int zCount = odgeSolveCubic(2.0 * p, p * p - 4.0 * r, -q * q, z);
  // The largest root; with fewer than three reported, the first (the simple real root).
  double g = z[0];
  if (zCount == 3)
    g = std::fmax(g, std::fmax(z[1], z[2]));
  if (g < 0.0)
    return 0;
  const double h = std::sqrt(g);
  const double e = p + g;
  int count = odgeSolveQuadratic(h, (e - q / h) / 2.0, out);
  count += odgeSolveQuadratic(-h, (e + q / h) / 2.0, out + count);
  return count;
}

int odgeSolveQuartic(double a, double b, double c, double d, double* out) {
  if (a == 0.0)
    return odgeSolveDepressedQuartic(b, c, d, out);
  if (d == 0.0) {
    out[0] = 0.0;
    return odgeSolveCubic(a, b, c, out + 1) + 1;
  }
  // Substituting x = y - a/4 removes the cubic term; the loop below shifts the roots back.
  const double f = a / 4.0;
  const double f2 = f * f;
  const double p = b - 6.0 * f2;
  const double q = c + 8.0 * f2 * f - 2.0 * b * f;
  const double r = d + b * f2 - 3.0 * f2 * f2 - c * f;
  const int count = odgeSolveDepressedQuartic(p, q, r, out);
  for (int i = 0; i < count; ++i)
    out[i] -= f;
  return count;
}

void odgeSolvePolynomial(const OdGeDoubleArray& coefficients, OdGeDoubleArray& roots) {
  // The solvers may write four values, so the room must exist before the pointer is taken; the
  // array is cut to the real count at the end.
  roots.resize(4);
  double* out = roots.asArrayPtr();
  const double* c = coefficients.asArrayPtr();
  int count = 0;
  switch (coefficients.length()) {
  case 2:
    out[0] = -c[0] / c[1];
    count = 1;
    break;
  case 3:
    count = odgeSolveQuadratic(c[1] / c[2], c[0] / c[2], out);
    break;
  case 4:
    count = odgeSolveCubic(c[2] / c[3], c[1] / c[3], c[0] / c[3], out);
    break;
  case 5:
    count = odgeSolveQuartic(c[3] / c[4], c[2] / c[4], c[1] / c[4], c[0] / c[4], out);
    break;
  default:
    break;
  }
  roots.resize(count);
}
