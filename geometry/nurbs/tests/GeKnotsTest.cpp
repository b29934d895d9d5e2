/*
 * Pins the edge behaviour of intervals and knot vectors: what a missing bound reads as, how far
 * each tolerance reaches, and what happens to empty or out-of-range input. Each test builds its
 * own small values and compares exact results, so the tests share no state and can run in any
 * order. Knot cases go from a literal list through knotsOf into a vector, and come back through
 * valuesOf or toVector as a std::vector that gtest can compare and print.
 */
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// The default tolerance of 1e-9 sets the scale for the cases below: an offset of 0.6e-9 falls
// inside it, 1.2e-9 outside.
OdGeKnotVector knotsOf(std::initializer_list<double> values, double tol = 1e-9) {
  const std::vector<double> copy(values);
  return OdGeKnotVector(static_cast<OdInt32>(copy.size()), copy.data(), tol);
}

std::vector<double> valuesOf(const OdGeKnotVector& knots) {
  std::vector<double> values;
  for (OdInt32 i = 0; i < knots.length(); ++i)
    values.push_back(knots[i]);
  return values;
}

template <class Array>
auto toVector(const Array& array) {
  std::vector<typename Array::value_type> values;
  for (OdUInt32 i = 0; i < array.length(); ++i)
    values.push_back(array[i]);
  return values;
}

TEST(GeKnots, UnboundedInterval) {
  const OdGeInterval open(1e-12);
  EXPECT_FALSE(open.isBounded());
  EXPECT_TRUE(open.isUnbounded());
  // A length of -1.0 marks an interval with a bound missing, so a caller must not add it up as a
  // real length.
  EXPECT_EQ(open.length(), -1.0);
  EXPECT_TRUE(open.contains(-1e300));
  EXPECT_TRUE(open.contains(1e300));
  EXPECT_EQ(open.tolerance(), 1e-12);

  OdGeInterval half;
  half.setLower(2.0);
  EXPECT_TRUE(half.isBoundedBelow());
  EXPECT_FALSE(half.isBoundedAbove());
  EXPECT_TRUE(half.isUnbounded());
  EXPECT_EQ(half.length(), -1.0);
  EXPECT_FALSE(half.contains(1.0));
  EXPECT_TRUE(half.contains(1e300));
}

TEST(GeKnots, IntervalContainmentWidensByItsTolerance) {
  OdGeInterval range(0.0, 1.0, 1e-6);
  // The tolerance reaches past both ends: 1.0 + 1e-6 is still inside, 1.0 + 2e-6 is not.
  EXPECT_TRUE(range.contains(1.0 + 1e-6));
  EXPECT_FALSE(range.contains(1.0 + 2e-6));
  EXPECT_TRUE(range.contains(-1e-6));
  EXPECT_EQ(range.length(), 1.0);

  range.set(); // unbounded again, the tolerance stays
  EXPECT_FALSE(range.isBoundedAbove());
  EXPECT_EQ(range.tolerance(), 1e-6);
  // The bound reads 0.0 once it is gone, so ask isBoundedAbove before using the number.
  EXPECT_EQ(range.upperBound(), 0.0);
}

TEST(GeKnots, IntervalEqualityUsesAFixedBound) {
  // Equality ignores both stored tolerances. A lower bound off by 1e-10 passes although one side
  // has 1e-12, and one off by 3e-10 fails although both sides have 0.5.
  EXPECT_TRUE(OdGeInterval(0.0, 1.0, 0.5) == OdGeInterval(1e-10, 1.0, 1e-12));
  EXPECT_FALSE(OdGeInterval(0.0, 1.0, 0.5) == OdGeInterval(3e-10, 1.0, 0.5));
  OdGeInterval lowerOnly;
  lowerOnly.setLower(0.0);
  EXPECT_TRUE(lowerOnly != OdGeInterval(0.0, 0.0));
  OdGeInterval other;
  other.setLower(5e-11);
  EXPECT_TRUE(lowerOnly == other);
}

TEST(GeKnots, IntervalIntersection) {
  // The 0.25 shows that the result keeps its own tolerance; the intersection writes just the
  // bounds and their flags.
  OdGeInterval result(0.25);
  EXPECT_TRUE(OdGeInterval(0.0, 1.0).intersectWith(OdGeInterval(1.0, 2.0), result));
  EXPECT_TRUE(result.isBounded());
  EXPECT_EQ(result.lowerBound(), 1.0);
  EXPECT_EQ(result.upperBound(), 1.0);
  EXPECT_EQ(result.tolerance(), 0.25);

  OdGeInterval untouched(7.0, 8.0);
  // When the ranges do not meet, the output keeps its old bounds.
  EXPECT_FALSE(OdGeInterval(0.0, 1.0).intersectWith(OdGeInterval(1.0000001, 2.0), untouched));
  EXPECT_EQ(untouched.lowerBound(), 7.0);

  OdGeInterval below;
  below.setUpper(5.0);
  OdGeInterval above;
  above.setLower(-2.0);
  EXPECT_TRUE(above.intersectWith(below, result));
  EXPECT_EQ(result.lowerBound(), -2.0);
  EXPECT_EQ(result.upperBound(), 5.0);
  EXPECT_TRUE(result.isBounded());

  EXPECT_TRUE(OdGeInterval().intersectWith(OdGeInterval(), result));
  EXPECT_FALSE(result.isBoundedAbove());
  EXPECT_FALSE(result.isBoundedBelow());

  // The result may be an operand.
  OdGeInterval self(0.0, 10.0);
  EXPECT_TRUE(self.intersectWith(OdGeInterval(2.0, 20.0), self));
  EXPECT_EQ(self.lowerBound(), 2.0);
  EXPECT_EQ(self.upperBound(), 10.0);
}

TEST(GeKnots, DistinctKnotsCompareWithTheFirstKnotOfTheirRun) {
  OdGeDoubleArray distinct;
  OdGeIntArray multiplicities;
  knotsOf({0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0}).getDistinctKnots(distinct, &multiplicities);
  EXPECT_EQ(toVector(distinct), (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_EQ(toVector(multiplicities), (std::vector<OdInt32>{3, 1, 3}));

  // 1.2e-9 is within the tolerance of its neighbour but not of the run's first knot.
  knotsOf({0.0, 0.6e-9, 1.2e-9, 1.5e-9}).getDistinctKnots(distinct, &multiplicities);
  // 0.6e-9 joins the run of 0.0; 1.2e-9 opens a new run, and 1.5e-9 is 0.3e-9 from that one, hence
  // two and two.
  EXPECT_EQ(toVector(distinct), (std::vector<double>{0.0, 1.2e-9}));
  EXPECT_EQ(toVector(multiplicities), (std::vector<OdInt32>{2, 2}));

  knotsOf({4.0}).getDistinctKnots(distinct);
  EXPECT_EQ(toVector(distinct), (std::vector<double>{4.0}));

  OdGeKnotVector().getDistinctKnots(distinct, &multiplicities); // empty: nothing written
  EXPECT_EQ(distinct.length(), 1u);
}

TEST(GeKnots, ReverseAndSetRange) {
  // Reversal negates the knots and turns their order round, so a parameter t becomes -t and the
  // list still ascends.
  EXPECT_EQ(valuesOf(knotsOf({0.0, 0.0, 1.0, 3.0, 3.0}).reverse()),
            (std::vector<double>{-3.0, -3.0, -1.0, 0.0, 0.0}));
  EXPECT_EQ(valuesOf(knotsOf({0.0, 1.0, 3.0, 7.0}).reverse()),
            (std::vector<double>{-7.0, -3.0, -1.0, 0.0}));
  // The map is linear: 1.0 lies halfway from 0.0 to 2.0 and lands on 15.0, and repeated end knots
  // stay repeated.
  EXPECT_EQ(valuesOf(knotsOf({0.0, 0.0, 1.0, 2.0, 2.0}).setRange(10.0, 20.0)),
            (std::vector<double>{10.0, 10.0, 15.0, 20.0, 20.0}));
  EXPECT_EQ(valuesOf(knotsOf({0.0, 1.0, 2.0}).setRange(5.0, 5.0)),
            (std::vector<double>{0.0, 1.0, 2.0}));
  // Equal end knots have no range to map: left unchanged instead of dividing by zero.
  EXPECT_EQ(valuesOf(knotsOf({3.0, 3.0, 3.0}).setRange(0.0, 1.0)),
            (std::vector<double>{3.0, 3.0, 3.0}));
  EXPECT_EQ(OdGeKnotVector().setRange(0.0, 1.0).length(), 0);
}

TEST(GeKnots, InsertNeverGoesToTheFront) {
  struct Row {
    std::vector<double> knots;
    double inserted;
    std::vector<double> expected;
  };
  // A value below the first knot goes in at index 1: -1.0 into {0, 1, 2} gives {0, -1, 1, 2}.
  const Row rows[] = {
      {{0.0, 1.0, 2.0}, 1.5, {0.0, 1.0, 1.5, 2.0}},
      {{0.0, 1.0, 2.0}, -1.0, {0.0, -1.0, 1.0, 2.0}},
      {{0.0, 1.0, 2.0}, 1.0, {0.0, 1.0, 1.0, 2.0}},
      {{0.0, 1.0, 2.0}, 5.0, {0.0, 1.0, 2.0, 5.0}},
      {{3.0}, -1.0, {3.0, -1.0}}, // fewer than two knots: appended
      {{}, 4.0, {4.0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.inserted);
    OdGeKnotVector knots(static_cast<OdInt32>(row.knots.size()), row.knots.data());
    knots.insert(row.inserted);
    EXPECT_EQ(valuesOf(knots), row.expected);
  }
}

TEST(GeKnots, IsOnUsesSignedDifferences) {
  const OdGeKnotVector knots = knotsOf({0.0, 1.0, 2.0});
  EXPECT_TRUE(knots.isOn(1.0 + 5e-10));
  EXPECT_TRUE(knots.isOn(1.0 - 5e-10));
  EXPECT_FALSE(knots.isOn(1.5));
  // -5.0 minus the first knot is negative, and a signed difference below the tolerance counts as
  // on.
  EXPECT_TRUE(knots.isOn(-5.0)); // below the first knot
  EXPECT_FALSE(knots.isOn(5.0));
  EXPECT_FALSE(OdGeKnotVector().isOn(0.0));
}

TEST(GeKnots, IndexErrorsAndCopyOnWrite) {
  OdGeKnotVector knots = knotsOf({0.0, 1.0, 2.0});
  EXPECT_THROW(knots[3], OdError_InvalidIndex);
  EXPECT_THROW(knots[-1], OdError_InvalidIndex);
  const OdGeKnotVector& constKnots = knots;
  EXPECT_THROW(constKnots[3], OdError_InvalidIndex);

  const OdGeKnotVector empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_THROW(empty.startParam(), OdError_InvalidIndex);
  EXPECT_THROW(empty.endParam(), OdError_InvalidIndex);
  EXPECT_EQ(knots.startParam(), 0.0);
  EXPECT_EQ(knots.endParam(), 2.0);

  // Unlike the index operator, removeAt ignores an index outside the range.
  knots.removeAt(7);
  knots.removeAt(-1);
  EXPECT_EQ(knots.length(), 3);
  knots.removeAt(0);
  EXPECT_EQ(valuesOf(knots), (std::vector<double>{1.0, 2.0}));
  // append returns the new length, not the index of the added knot.
  EXPECT_EQ(knots.append(9.0), 3);

  OdGeKnotVector copy = knots;
  // Writing through the non-const index must detach the buffer first, or knots would change too.
  copy[0] = -4.0;
  EXPECT_EQ(knots[0], 1.0);
  EXPECT_EQ(copy[0], -4.0);
  EXPECT_EQ(copy.tolerance(), 1e-9);

  OdGeDoubleArray shared;
  shared.append(1.0);
  OdGeKnotVector sharing(shared, 0.5);
  sharing[0] = 2.0;
  EXPECT_EQ(shared[0], 1.0);
  EXPECT_EQ(sharing.tolerance(), 0.5);

  try {
    knots.set(-1, nullptr);
    FAIL() << "a negative count must be refused";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

} // namespace
