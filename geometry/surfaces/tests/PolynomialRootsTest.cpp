#include "geometry/surfaces/OdGePolynomialRoots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <vector>

namespace {

OdGeDoubleArray arrayOf(std::initializer_list<double> values) {
  OdGeDoubleArray result;
  for (const double value : values)
    result.append(value);
  return result;
}

std::vector<double> solve(const OdGeDoubleArray& coefficients) {
  OdGeDoubleArray roots;
  roots.append(99.0);
  odgeSolvePolynomial(coefficients, roots);
  return std::vector<double>(roots.begin(), roots.end());
}

// The coefficients (constant first) of lead·(x - r0)(x - r1)... .
OdGeDoubleArray fromRoots(const std::vector<double>& roots, double lead) {
  std::vector<double> c{lead};
  for (const double root : roots) {
    std::vector<double> next(c.size() + 1, 0.0);
    for (std::size_t i = 0; i < c.size(); ++i) {
      next[i + 1] += c[i];
      next[i] -= root * c[i];
    }
    c = next;
  }
  OdGeDoubleArray result;
  for (const double value : c)
    result.append(value);
  return result;
}

TEST(PolynomialRoots, ExamplesInOrder) {
  struct Row {
    const char* name;
    OdGeDoubleArray coefficients;
    std::vector<double> roots;
  };
  const Row rows[] = {
      {"2x - 4", arrayOf({-4, 2}), {2}},
      {"x^2 - 2x + 1", arrayOf({1, -2, 1}), {1}},
      {"x^2 + 1", arrayOf({1, 0, 1}), {}},
      {"x^2 - 1", arrayOf({-1, 0, 1}), {1, -1}},
      {"2x^2 - 6x + 4", arrayOf({4, -6, 2}), {2, 1}},
      {"x^2 + 2x + 1 + 1e-11", arrayOf({1 + 1e-11, 2, 1}), {-1}},
      {"x^3 - 6x^2 + 11x - 6", arrayOf({-6, 11, -6, 1}), {1, 3, 2}},
      {"x^3 - 3x + 2", arrayOf({2, -3, 0, 1}), {-2, 1}},
      {"x^3 + x", arrayOf({0, 1, 0, 1}), {0}},
      {"x^4 - 5x^2 + 4", arrayOf({4, 0, -5, 0, 1}), {2, -2, 1, -1}},
      {"x^4 - 2x^2 + 1", arrayOf({1, 0, -2, 0, 1}), {1, -1}},
      {"x^4 + 1", arrayOf({1, 0, 0, 0, 1}), {}},
      {"x(x-1)(x-2)(x-3)", arrayOf({0, -6, 11, -6, 1}), {0, 1, 3, 2}},
      {"empty", arrayOf({}), {}},
      {"constant", arrayOf({3}), {}},
      {"degree five", arrayOf({1, 2, 3, 4, 5, 6}), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<double> roots = solve(row.coefficients);
    ASSERT_EQ(roots.size(), row.roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i)
      EXPECT_NEAR(roots[i], row.roots[i], 1e-12) << "root " << i;
  }
}

TEST(PolynomialRoots, SolverThresholds) {
  double out[4];
  // |disc| below 1e-10 strictly: one root; at 1e-10 two.
  EXPECT_EQ(odgeSolveQuadratic(0.0, -0.2499e-10, out), 1);
  EXPECT_EQ(odgeSolveQuadratic(0.0, -0.25e-10, out), 2);
  EXPECT_EQ(odgeSolveQuadratic(0.0, 1e-11, out), 1);
  EXPECT_EQ(out[0], 0.0);
  // Two near roots of a cubic whose cube-root terms differ by less than 0.1 come as a double root:
  // x³ - 3x + 2.0001 has one real root near -2 and a complex pair near 1.
  EXPECT_EQ(odgeSolveCubic(0.0, -3.0, 2.0001, out), 2);
  EXPECT_NEAR(out[0], -2.0, 1e-4);
  EXPECT_NEAR(out[1], 1.0, 1e-4);
  // x³ - 1: one root, the terms far apart.
  EXPECT_EQ(odgeSolveCubic(0.0, 0.0, -1.0, out), 1);
  EXPECT_NEAR(out[0], 1.0, 1e-15);
  // Biquadratic with a negative z root: only the non-negative one gives roots.
  EXPECT_EQ(odgeSolveDepressedQuartic(-3.0, 0.0, -4.0, out), 2);
  EXPECT_NEAR(out[0], 2.0, 1e-15);
  EXPECT_NEAR(out[1], -2.0, 1e-15);
  // d = 0 puts the root 0 first, then the cubic's roots: x(x + 1)(x² + 1).
  ASSERT_EQ(odgeSolveQuartic(1.0, 1.0, 1.0, 0.0, out), 2);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_NEAR(out[1], -1.0, 1e-12);
}

TEST(PolynomialRoots, RandomQuarticsWithKnownRealRoots) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> rootOf(-6.0, 6.0);
  std::uniform_real_distribution<double> leadOf(0.5, 3.0);
  std::uniform_real_distribution<double> imaginaryOf(0.5, 3.0);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::vector<double> real;
    while (real.size() < 4) {
      const double root = rootOf(random);
      if (std::all_of(real.begin(), real.end(),
                      [&](double other) { return std::fabs(other - root) > 0.3; }))
        real.push_back(root);
    }
    const double lead = round % 3 == 0 ? -leadOf(random) : leadOf(random);
    OdGeDoubleArray coefficients;
    if (round % 2 == 0) {
      coefficients = fromRoots(real, lead);
    } else {
      // Two real roots and the pair re ± i·im: times x² - 2re·x + re² + im².
      real.resize(2);
      const double re = rootOf(random);
      const double im = imaginaryOf(random);
      const OdGeDoubleArray pair = fromRoots(real, lead);
      const double q[3] = {re * re + im * im, -2.0 * re, 1.0};
      coefficients.resize(5, 0.0);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          coefficients[i + j] += pair[i] * q[j];
    }
    std::vector<double> roots = solve(coefficients);
    ASSERT_EQ(roots.size(), real.size());
    std::sort(roots.begin(), roots.end());
    std::sort(real.begin(), real.end());
    for (std::size_t i = 0; i < roots.size(); ++i)
      EXPECT_NEAR(roots[i], real[i], 1e-8);
  }
}

} // namespace
