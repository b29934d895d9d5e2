/*
 * Compares points and vectors one coordinate at a time, so with the default bound of 1e-12 two
 * values may differ by that much in each coordinate at once.
 */
#pragma once
// Test support: component-wise comparison of geometric values within an absolute bound.

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

#include <gtest/gtest.h>

// A NaN coordinate fails the check. Failures are reported at these lines, so callers in loops add
// a trace to show which case it was.
inline void expectNear(const OdGePoint3d& actual, const OdGePoint3d& expected,
                       double bound = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, bound);
  EXPECT_NEAR(actual.y, expected.y, bound);
  EXPECT_NEAR(actual.z, expected.z, bound);
}

inline void expectNear(const OdGeVector3d& actual, const OdGeVector3d& expected,
                       double bound = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, bound);
  EXPECT_NEAR(actual.y, expected.y, bound);
  EXPECT_NEAR(actual.z, expected.z, bound);
}

// Surface parameters are compared as plain numbers: angles of -pi and pi count as different.
inline void expectNear(const OdGePoint2d& actual, const OdGePoint2d& expected,
                       double bound = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, bound);
  EXPECT_NEAR(actual.y, expected.y, bound);
}

inline void expectNear(const OdGeVector2d& actual, const OdGeVector2d& expected,
                       double bound = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, bound);
  EXPECT_NEAR(actual.y, expected.y, bound);
}
