/*
 * Divides two doubles, substituting a signed 1e300 for a zero divisor or for binary exponents too
 * far apart.
 */
#include "geometry/values/OdGeGbl.h"

#include <cmath>

double odgeSafeQuotient(double a, double b) {
  if (a == 0.0)
    return 0.0;
  if (b != 0.0) {
    int exponentA = 0;
    int exponentB = 0;
    std::frexp(a, &exponentA);
    std::frexp(b, &exponentB);
    // A difference of at most 996 keeps the quotient's magnitude below 2^997, about 1.34e300.
    if (exponentA - exponentB < 997)
      return a / b;
  }
  return ((a < 0.0) != (b < 0.0)) ? -1e300 : 1e300;
}
