#include "spatialindex/OdSiShapes.h"
#include "spatialindex/OdSiVolume.h"

#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

OdGeExtents3d box(double x0, double y0, double z0, double x1, double y1, double z1) {
  return OdGeExtents3d(OdGePoint3d(x0, y0, z0), OdGePoint3d(x1, y1, z1));
}

// The side is direction x up, as views make it. Eye at the origin looking along +z, 90 degrees both
// ways: the sides are |x| <= z, |y| <= z.
OdSi::Volume rightAngleVolume(bool frontEnabled, double front, bool backEnabled, double back) {
  return OdSi::Volume(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 2), OdGeVector3d(0, 3, 0),
                      OdGeVector3d(-4, 0, 0), kPi / 2, kPi / 2, false, false, frontEnabled, front,
                      backEnabled, back);
}

TEST(SiVolume, SidePlanesPassThroughTheApexAndFaceInwards) {
  const OdSi::Volume volume = rightAngleVolume(false, 0.0, false, 0.0);
  EXPECT_EQ(volume.planeCount(), 4u);
  for (int slot = 0; slot < 4; ++slot) {
    ASSERT_TRUE(volume.isPlaneEnabled(slot)) << slot;
    const OdSi::Volume::Plane& plane = volume.plane(slot);
    EXPECT_NEAR(plane.normal.length(), 1.0, 1e-12);
    EXPECT_NEAR(plane.d, 0.0, 1e-12) << "the apex lies on every side";
    // The axis point (0, 0, 5) is inside by 5 / sqrt(2).
    EXPECT_NEAR(plane.d + plane.normal.z * 5.0, 5.0 / std::sqrt(2.0), 1e-9) << slot;
  }
  const OdGeTol tol(1e-10);
  EXPECT_TRUE(volume.contains(box(-1, -1, 2, 1, 1, 3), false, tol));
  // Straddling the side x = z: met, not inside.
  EXPECT_TRUE(volume.intersects(box(1, -1, 2, 3, 1, 3), false, tol));
  EXPECT_FALSE(volume.contains(box(1, -1, 2, 3, 1, 3), false, tol));
  // Wholly beyond x = z and behind the eye.
  EXPECT_FALSE(volume.intersects(box(5, -1, 2, 6, 1, 3), false, tol));
  EXPECT_FALSE(volume.intersects(box(-1, -1, -3, 1, 1, -2), false, tol));
  // The tolerance is the vector value: a box 0.05 outside passes with t = 0.1.
  const OdGeExtents3d nearSide = box(2.05 + 0.05 * std::sqrt(2.0), 0, 2, 3, 0, 2);
  EXPECT_FALSE(volume.intersects(nearSide, false, tol));
  EXPECT_TRUE(volume.intersects(nearSide, false, OdGeTol(0.1, 1e-10)));
}

TEST(SiVolume, FrontAndBackLimitsFillTheirSlots) {
  struct Row {
    bool frontEnabled;
    double front;
    bool backEnabled;
    OdUInt32 planeCount;
    bool frontSlot;
    bool backSlot;
  };
  const Row rows[] = {
      {false, 0.0, false, 4u, false, false},
      {true, 2.0, false, 5u, true, false},
      {true, 2.0, true, 6u, true, true},
      {false, 2.0, true, 6u, false, true},
  };
  for (const Row& row : rows) {
    const OdSi::Volume volume = rightAngleVolume(row.frontEnabled, row.front, row.backEnabled, 10);
    EXPECT_EQ(volume.planeCount(), row.planeCount);
    EXPECT_EQ(volume.isPlaneEnabled(OdSi::Volume::kFrontSlot), row.frontSlot);
    EXPECT_EQ(volume.isPlaneEnabled(OdSi::Volume::kBackSlot), row.backSlot);
  }
  const OdSi::Volume limited = rightAngleVolume(true, 2.0, true, 10.0);
  const OdGeTol tol(1e-10);
  EXPECT_FALSE(limited.intersects(box(-0.5, -0.5, 0.5, 0.5, 0.5, 1.5), false, tol));
  EXPECT_FALSE(limited.intersects(box(-0.5, -0.5, 11, 0.5, 0.5, 12), false, tol));
  EXPECT_TRUE(limited.contains(box(-0.5, -0.5, 3, 0.5, 0.5, 9), false, tol));
  EXPECT_TRUE(limited.intersects(box(-0.5, -0.5, 9, 0.5, 0.5, 12), false, tol));
  EXPECT_FALSE(limited.contains(box(-0.5, -0.5, 9, 0.5, 0.5, 12), false, tol));
}

TEST(SiVolume, AFrontBelowOneKeepsTheRectangleAtOneButThePlaneWhereGiven) {
  for (double front : {0.5, 0.0, -2.0}) {
    // Width and height 1 at distance 1 from aspect 1 and tan(b/2) = 1/2.
    const double b = 2.0 * std::atan(0.5);
    const OdSi::Volume volume(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0),
                              OdGeVector3d(-1, 0, 0), 1.0, b, true, false, true, front, false, 0);
    const OdSi::Volume::Plane& frontPlane = volume.plane(OdSi::Volume::kFrontSlot);
    EXPECT_NEAR(frontPlane.point.z, front, 1e-12);
    EXPECT_NEAR(frontPlane.d, -front, 1e-12);
    // The side through x = -z / 2: a point at (-0.5, 0, 1) lies on it.
    const OdSi::Volume::Plane& side = volume.plane(1);
    EXPECT_NEAR(side.d - side.normal.x * 0.5 + side.normal.z * 1.0, 0.0, 1e-12) << front;
  }
}

TEST(SiVolume, ADegenerateSideLeavesTheVolumeOpenThere) {
  // Zero width: corners 0 and 1 coincide, as do 2 and 3.
  const OdSi::Volume volume(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0),
                            OdGeVector3d(-1, 0, 0), 0.0, kPi / 2, false, false, false, 0, false, 0);
  EXPECT_FALSE(volume.isPlaneEnabled(0));
  EXPECT_FALSE(volume.isPlaneEnabled(2));
  EXPECT_TRUE(volume.isPlaneEnabled(1));
  EXPECT_TRUE(volume.isPlaneEnabled(3));
  const OdGeTol tol(1e-10);
  // Open in y, closed at x = 0 from both sides.
  EXPECT_TRUE(volume.intersects(box(-1, 100, 1, 1, 101, 2), false, tol));
  EXPECT_FALSE(volume.intersects(box(1, 0, 1, 2, 0, 2), false, tol));
}

TEST(SiVolume, NoEnabledPlaneContainsEverything) {
  // Zero width and height put every corner on the centre: no side is built.
  const OdSi::Volume volume(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0),
                            OdGeVector3d(-1, 0, 0), 0.0, 0.0, false, false, false, 0, false, 0);
  for (int slot = 0; slot < 4; ++slot)
    EXPECT_FALSE(volume.isPlaneEnabled(slot));
  EXPECT_TRUE(volume.contains(box(-1e6, -1e6, -1e6, 1e6, 1e6, 1e6), false, OdGeTol()));
  EXPECT_TRUE(volume.intersects(box(5, 5, -5, 6, 6, -4), false, OdGeTol()));
}

TEST(SiVolume, CloneCopiesAndTransformMovesThePlanes) {
  const OdSi::Volume volume = rightAngleVolume(true, 2.0, true, 10.0);
  std::unique_ptr<OdSiShape> copy(volume.clone());
  ASSERT_TRUE(copy);
  const OdGeExtents3d inside = box(-0.5, -0.5, 3, 0.5, 0.5, 9);
  const OdGeTol tol(1e-10);
  EXPECT_TRUE(copy->contains(inside, false, tol));
  copy->transformBy(OdGeMatrix3d::translation(OdGeVector3d(100, 0, 0)));
  EXPECT_FALSE(copy->intersects(inside, false, tol));
  EXPECT_TRUE(copy->contains(box(99.5, -0.5, 3, 100.5, 0.5, 9), false, tol));
  EXPECT_TRUE(volume.contains(inside, false, tol)) << "the original stays";
  // A rotation about x by 90 degrees turns the view direction to -y.
  copy.reset(volume.clone());
  copy->transformBy(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d(1, 0, 0)));
  EXPECT_TRUE(copy->contains(box(-0.5, -9, -0.5, 0.5, -3, 0.5), false, tol));
  EXPECT_FALSE(copy->intersects(inside, false, tol));
}

} // namespace
