#pragma once
// Scalar comparisons against a tolerance and the status codes that geometry operations return
// through out-parameters.

#include "runtime/OdTypes.h"

// Status codes of recoverable geometric outcomes; one numbering shared by every operation.
enum OdGeStatus : OdInt32 {
  kGeStatusOk = 0,
  kGeStatusThisZero = 1, // this object (or the first vector) is shorter than the tolerance
  kGeStatusArgZero = 2,  // the argument (or the second vector) is shorter than the tolerance
  kGeStatusCollinear = 8,
  kGeStatusPointOutside = 9,
  kGeStatusPointOn = 10,
  kGeStatusPointInside = 11,
  kGeStatusNonCoplanar = 12,
  kGeStatusDegenerate = 13,
  kGeStatusSingularPoint = 14,
};

// Each test is two one-sided comparisons, never an absolute value, so a NaN counts as zero
// (and as equal): both comparisons fail.
inline bool odgeIsZero(double value, double tol) {
  return !(value > tol) && !(value < -tol);
}

inline bool odgeIsNonZero(double value, double tol) {
  return value > tol || value < -tol;
}

inline bool odgeIsNegative(double value, double tol) {
  return value < -tol;
}

inline bool odgeIsEqual(double a, double b, double tol) {
  return odgeIsZero(a - b, tol);
}

inline bool odgeIsLessOrEqual(double a, double b, double tol) {
  return b + tol >= a;
}

// a / b, or ±1e300 (negative when exactly one of a and b is negative) when b is 0 or the binary
// exponent of a exceeds that of b by 997 or more; 0 whenever a is 0.
double odgeSafeQuotient(double a, double b);
