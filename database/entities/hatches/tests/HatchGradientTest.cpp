// The gradient parameter of hatch points and the arc point of two-line angular dimensions read
// from R12 files.

#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Width and height differ, so a formula that mixes up the two axes gives a wrong value.
struct Box {
  OdGePoint2d lower{0.0, 0.0};
  OdGePoint2d upper{4.0, 2.0};
};

double parameter(const OdDbHatchImpl& hatch, const OdGePoint2d& point, int kind,
                 bool inverted = false, const Box& box = Box()) {
  return oddbHatchGradientParameter(&hatch, box.lower, box.upper, point, kind, inverted);
}

TEST(HatchGradient, NamesGiveTheShape) {
  struct Row {
    const OdChar* name;
    int kind;
    bool inverted;
  };
  // clang-format off
  const Row rows[] = {
      {u"SPHERICAL", 1, false}, {u"INVSPHERICAL", 1, true}, {u"HEMISPHERICAL", 2, false},
      {u"CURVED", 3, false}, {u"INVCURVED", 3, true}, {u"LINEAR", 4, false},
      {u"CYLINDER", 5, false}, {u"INVCYLINDER", 5, true}, {u"SOLID", 0, false},
      {u"INV", 0, true}, {u"", 0, false},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    // Starts as the opposite of the expected flag, so the function has to write it in both cases.
    // The flag is set even when no shape is recognised: "INV" gives kind 0 and true.
    bool inverted = !row.inverted;
    EXPECT_EQ(oddbHatchGradientKind(OdString(row.name), inverted), row.kind);
    EXPECT_EQ(inverted, row.inverted);
  }
}

TEST(HatchGradient, ShapesAcrossTheBox) {
  OdDbHatchImpl hatch;
  // Kind 4 is x / 4, held within 0 and 1, so x = -3 gives 0 and x = 9 gives 1. Kind 1 peaks at the
  // centre: (3,1) is halfway to the edge at (4,1), hence the sine of an eighth turn. Kind 5 has
  // the same profile across x, with its peak at x = 2. The last row of kind 2 is the sine of a
  // third of a quarter turn, 0.5.
  struct Row {
    int kind;
    double x;
    double y;
    double expected;
  };
  // Box 4 × 2, angle 0, shift 0.
  // clang-format off
  const Row rows[] = {
      {4, 0.0, 1.0, 0.0}, {4, 2.0, 1.0, 0.5}, {4, 4.0, 1.0, 1.0},
      {4, -3.0, 1.0, 0.0}, {4, 9.0, 1.0, 1.0},
      {1, 2.0, 1.0, 1.0}, {1, 4.0, 1.0, 0.0}, {1, 3.0, 1.0, std::sin(kPi / 4)},
      {3, 1.0, 0.0, 1.0}, {3, 1.0, 2.0, 0.0}, {3, 3.0, 1.0, 0.5},
      {5, 2.0, 0.5, 1.0}, {5, 0.0, 0.5, 0.0}, {5, 4.0, 0.5, 0.0}, {5, 1.0, 0.5, std::sin(kPi / 4)},
      {2, 2.0, 0.0, 1.0}, {2, 2.0, 2.0, std::sin((3.0 - 2.0) / 3.0 * kPi / 2)},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.kind << " at " << row.x << ", " << row.y);
    const OdGePoint2d point(row.x, row.y);
    EXPECT_NEAR(parameter(hatch, point, row.kind), row.expected, 1e-12);
    // Inversion mirrors the result about 0.5, so a point at 0.25 must give 0.75.
    EXPECT_NEAR(parameter(hatch, point, row.kind, true), 1.0 - row.expected, 1e-12);
  }
}

TEST(HatchGradient, AngleAndShift) {
  OdDbHatchImpl hatch;
  // A linear gradient turned by a quarter turn runs from bottom to top.
  hatch.m_angle = kPi / 2;
  // The centre of the box stays at 0.5 whatever the angle.
  EXPECT_NEAR(parameter(hatch, OdGePoint2d(2, 1), 4), 0.5, 1e-12);
  // A square has the same extent in both directions, so the quarter turn still reaches exactly 0
  // and 1 at its sides.
  const Box square{OdGePoint2d(0, 0), OdGePoint2d(2, 2)};
  EXPECT_NEAR(parameter(hatch, OdGePoint2d(1, 0), 4, false, square), 0.0, 1e-12);
  EXPECT_NEAR(parameter(hatch, OdGePoint2d(1, 2), 4, false, square), 1.0, 1e-12);

  // The shift moves the linear gradient by a quarter of the width per unit.
  hatch.m_angle = 0.0;
  // Unshifted, x = 1 in a width of 4 gives 0.25. A shift of 1 adds another 0.25, hence 0.5.
  hatch.m_gradientShift = 1.0;
  EXPECT_NEAR(parameter(hatch, OdGePoint2d(1, 1), 4), 0.5, 1e-12);
  // The curved gradient ignores the shift.
  EXPECT_NEAR(parameter(hatch, OdGePoint2d(1, 0), 3), 1.0, 1e-12);
  // The hemispherical gradient gives one result for every non-zero shift.
  const double first = parameter(hatch, OdGePoint2d(1, 1.5), 2);
  hatch.m_gradientShift = 0.3;
  EXPECT_NEAR(parameter(hatch, OdGePoint2d(1, 1.5), 2), first, 1e-12);
}

TEST(HatchGradient, BadKindsAndEmptyBoxes) {
  OdDbHatchImpl hatch;
  // Kinds 1 to 5 are valid. The values tried are both neighbours of that range and a negative
  // number, and 0 is also what an unknown name yields.
  for (const int kind : {0, 6, -1}) {
    try {
      parameter(hatch, OdGePoint2d(1, 1), kind);
      // Reached when the call returns normally, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no error for " << kind;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }
  // One box has no height and the other no width, which leaves nothing to divide by in that
  // direction.
  const Box flat{OdGePoint2d(0, 1), OdGePoint2d(4, 1)};
  const Box thin{OdGePoint2d(1, 0), OdGePoint2d(1, 2)};
  for (int kind = 1; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(parameter(hatch, OdGePoint2d(1, 1), kind, false, flat), 0.0);
    // The empty box takes precedence over inversion: the result is 0, not 1 - 0.
    EXPECT_EQ(parameter(hatch, OdGePoint2d(1, 1), kind, true, thin), 0.0);
  }
  // A cylinder shift of 2 leaves no width on one side.
  hatch.m_gradientShift = 2.0;
  // No exact value is demanded, just one within the range. A NaN from a division by zero would
  // fail both comparisons.
  const double value = parameter(hatch, OdGePoint2d(0, 1), 5);
  EXPECT_TRUE(value >= 0.0 && value <= 1.0);
}

TEST(R12ArcPoint, MovedIntoWorldUnlessTheNormalIsZ) {
  // The expected points follow the DXF arbitrary axis rule. For the normal (1,0,0) the local axes
  // are world Y, Z and X, so (1,2,3) becomes (3,1,2). For (0,0,-1) the local X and Z point
  // backwards, giving (-1,2,-3). A normal within 1e-12 of Z leaves the point alone.
  struct Row {
    OdGeVector3d normal;
    OdGePoint3d expected;
  };
  // clang-format off
  const Row rows[] = {
      {OdGeVector3d(0, 0, 1), OdGePoint3d(1, 2, 3)},
      {OdGeVector3d(0, 0, 1 + 1e-12), OdGePoint3d(1, 2, 3)},
      {OdGeVector3d(0, 0, -1), OdGePoint3d(-1, 2, -3)},
      {OdGeVector3d(1, 0, 0), OdGePoint3d(3, 1, 2)},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.normal.x << " " << row.normal.z);
    OdDb2LineAngularDimensionImpl dimension;
    // The normal has to be in place before the conversion, which takes it from the dimension and
    // replaces the arc point there.
    dimension.setNormal(row.normal);
    dimension.setArcPoint(OdGePoint3d(1, 2, 3));
    oddbR12ArcPointToWorld(&dimension);
    EXPECT_TRUE(dimension.arcPoint().isEqualTo(row.expected))
        << dimension.arcPoint().x << " " << dimension.arcPoint().y << " " << dimension.arcPoint().z;
  }
}

} // namespace
