#pragma once
// Moving a parameter of a periodic curve or surface by whole periods, in constant time: the
// periods are counted, never stepped one by one, so a parameter far from the range costs no more
// than one next to it.

#include <cmath>

// x raised by whole periods to the first value not below `lower`; x itself when it is not below
// or when x, lower or the period is not finite (or the period not positive). Where a period is
// lost in the rounding of x, the result is `lower`.
inline double odgeRaiseByPeriods(double x, double lower, double period) {
  if (!(x < lower) || !std::isfinite(x) || !std::isfinite(lower) || !std::isfinite(period) ||
      !(period > 0.0))
    return x;
  x += std::ceil((lower - x) / period) * period;
  // The quotient may round either way: at most one period to mend.
  if (x < lower)
    x += period;
  else if (x - period >= lower)
    x -= period;
  // Still out where a period is lost in the rounding: no whole number of them lands nearer.
  if (x < lower || x - period >= lower)
    return lower;
  return x;
}

// x lowered by whole periods to the first value not above `upper`; as odgeRaiseByPeriods
// otherwise.
inline double odgeLowerByPeriods(double x, double upper, double period) {
  return -odgeRaiseByPeriods(-x, -upper, period);
}
