/*
 * Checks containment and intersection answers of a block shape for axis-aligned extents, first as
 * a plain box and then after a rotation has made it a parallelepiped. Each test asserts through
 * isBox which form it has before querying it, so a wrong form ends the test at once.
 */
#include "graphics/system/nodes/OdSiBBox.h"

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

OdGeExtents3d box(double x0, double y0, double z0, double x1, double y1, double z1) {
  return OdGeExtents3d(OdGePoint3d(x0, y0, z0), OdGePoint3d(x1, y1, z1));
}

TEST(SiBBox, BoxShapeContainsAndMeetsExtents) {
  const OdGeTol tol(1e-10);
  OdSi::BBox shape(OdGeBoundBlock3d(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 10)));
  ASSERT_TRUE(shape.isBox());
  struct Case {
    OdGeExtents3d extents;
    bool contains, intersects;
  };
  const Case cases[] = {
      {box(1, 1, 1, 9, 9, 9), true, true},
      {box(1, 1, 5, 9, 9, 5), true, true},     // flat in z
      {box(5, 5, 5, 15, 15, 15), false, true}, // overlapping
      {box(11, 0, 0, 12, 1, 1), false, false}, // apart
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shape.contains(c.extents, false, tol), c.contains);
    EXPECT_EQ(shape.intersects(c.extents, false, tol), c.intersects);
  }
  // The clone belongs to the caller, hence the unique_ptr.
  const std::unique_ptr<OdSiShape> copy(shape.clone());
  EXPECT_TRUE(copy->contains(box(1, 1, 1, 2, 2, 2), false, tol));
}

TEST(SiBBox, TurnedBlockTestsTheBlockOfTheExtents) {
  const OdGeTol tol(1e-10);
  // A unit cube turned 45 degrees about z: a parallelepiped.
  OdSi::BBox shape(OdGeBoundBlock3d(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0),
                                    OdGeVector3d(0, 1, 0), OdGeVector3d(0, 0, 1)));
  shape.transformBy(OdGeMatrix3d::rotation(0.7853981633974483, OdGeVector3d::kZAxis));
  ASSERT_FALSE(shape.isBox());
  EXPECT_TRUE(shape.intersects(box(-0.1, 0.5, 0.2, 0.1, 0.7, 0.4), false, tol));
  EXPECT_FALSE(shape.intersects(box(0.6, -0.4, 0.0, 0.7, -0.3, 1.0), false, tol)); // beside it
  // The turned cube spans about -0.707 to 0.707 in x and 0 to 1.414 in y, so this box fits within
  // its bounds, yet a corner such as (0.7, 0) lies outside the turned square.
  EXPECT_FALSE(shape.contains(box(-0.7, 0.0, 0.0, 0.7, 1.4, 1.0), false, tol));
}

} // namespace
