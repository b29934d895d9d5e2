#pragma once
// Closed-form real roots of polynomials of degree one to four. Fixed absolute thresholds decide
// how double roots are reported (once or twice); there is no iterative refinement.

#include "geometry/values/OdGeDoubleArray.h"

// The real roots of the polynomial whose coefficients start with the constant term (element i
// multiplies x to the power i); the length gives the degree: 2 linear, 3 quadratic, 4 cubic,
// 5 quartic, anything else has no roots. The leading coefficient must not be 0. The roots are
// returned in the solvers' order below.
void odgeSolvePolynomial(const OdGeDoubleArray& coefficients, OdGeDoubleArray& roots);

// Each solver writes its roots into out (room for four values) and returns their number.
// x² + a x + b: (√disc − a)/2 then (−a − √disc)/2; one root −a/2 when |disc| < 1e-10.
int odgeSolveQuadratic(double a, double b, double* out);
// x³ + a x² + b x + c: three roots in the order of the trigonometric formula, or the real root
// followed by the double root when the two cube-root terms lie within 0.1 of each other.
int odgeSolveCubic(double a, double b, double c, double* out);
// y⁴ + p y² + q y + r.
int odgeSolveDepressedQuartic(double p, double q, double r, double* out);
// x⁴ + a x³ + b x² + c x + d; with d = 0 the root 0 comes first.
int odgeSolveQuartic(double a, double b, double c, double d, double* out);
