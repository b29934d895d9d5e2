/*
 * Checks how a plane derives its axes and normal from the different ways of setting it, and how it
 * then intersects, projects, mirrors and compares with other entities. A plane keeps an origin,
 * two axes that need be neither unit nor perpendicular, and a normal that can be reversed apart
 * from them, and much of what is tested follows from that split. Failures show up as a false
 * result with untouched outputs, as a thrown OdError, or as a code collected by a recorder, and
 * the tests pin down which one applies.
 */
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Holds what a plane reports about itself. The normal is kept beside the axes because it cannot be
// taken as their plain cross product: it may be shorter than unit length or reversed.
struct PlaneData {
  OdGePoint3d origin;
  OdGeVector3d uAxis;
  OdGeVector3d vAxis;
  OdGeVector3d normal;
};

// Reads the axes through get, which returns them as stored; getCoordSystem would give a unit first
// axis and a perpendicular second one instead.
PlaneData dataOf(const OdGePlanarEnt& plane) {
  PlaneData data;
  plane.get(data.origin, data.uAxis, data.vAxis);
  data.normal = plane.normal();
  return data;
}

TEST(GePlane, AxisRuleOfOriginAndNormal) {
  struct Row {
    const char* name;
    OdGeVector3d normal;
    OdGeVector3d uAxis;
    OdGeVector3d vAxis;
    OdGeVector3d storedNormal;
  };
  // The u axis is a unit perpendicular of the normal, taken from y × n close to the z axis and
  // from z × n elsewhere. For the tilted row 0.02 exceeds 1/64 = 0.015625, so u = z × n = (0,
  // 0.02, 0), which becomes (0, 1, 0), and v = n × u = (-1, 0, 0.02).
  const Row rows[] = {
      // v = n × u keeps the length of the given normal.
      {"z axis of length 2", {0, 0, 2}, {1, 0, 0}, {0, 2, 0}, {0, 0, 1}},
      {"x axis", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"negative z", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      // Just beyond the 1/64 limit the perpendicular comes from the z axis.
      {"slightly tilted",
       {0.02, 0, 1},
       {0, 1, 0},
       {-1, 0, 0.02},
       OdGeVector3d(0.02, 0, 1).normal()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGePlane plane(OdGePoint3d(1, 2, 3), row.normal);
    const PlaneData data = dataOf(plane);
    EXPECT_EQ(data.origin, OdGePoint3d(1, 2, 3));
    expectNear(data.uAxis, row.uAxis);
    expectNear(data.vAxis, row.vAxis);
    expectNear(data.normal, row.storedNormal);
    EXPECT_FALSE(plane.isNormalReversed());
  }
  // The normal of length 2 gives a v axis of length 2, so parameters are not distances: a point 2
  // units away along y has v = 1, and v = 1 evaluates back to y = 2 + 2 = 4.
  const OdGePlane plane(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 2));
  expectNear(plane.paramOf(OdGePoint3d(1, 4, 3)), OdGePoint2d(0, 1));
  expectNear(plane.evalPoint(OdGePoint2d(0.5, 1)), OdGePoint3d(1.5, 4, 3));
}

TEST(GePlane, AxesNeedNotBePerpendicular) {
  OdGePlane plane;
  plane.set(OdGePoint3d(0, 0, 1), OdGeVector3d(2, 0, 0), OdGeVector3d(1, 1, 0));
  const PlaneData data = dataOf(plane);
  EXPECT_EQ(data.uAxis, OdGeVector3d(2, 0, 0));
  EXPECT_EQ(data.vAxis, OdGeVector3d(1, 1, 0));
  // unit(u) × unit(v), itself not unit.
  expectNear(data.normal, OdGeVector3d(0, 0, std::sqrt(0.5)));
  // The second axis returned here is normal × unit(u), so it inherits the normal's length of
  // sqrt(0.5) instead of being unit.
  OdGePoint3d origin;
  OdGeVector3d axis1;
  OdGeVector3d axis2;
  plane.getCoordSystem(origin, axis1, axis2);
  EXPECT_EQ(origin, OdGePoint3d(0, 0, 1));
  expectNear(axis1, OdGeVector3d(1, 0, 0));
  expectNear(axis2, OdGeVector3d(0, std::sqrt(0.5), 0));
  // The signed distance uses the stored normal, so its length scales the tolerance.
  EXPECT_TRUE(plane.isOn(OdGePoint3d(5, 5, 1 + 1.3e-10)));
  // 1.5e-10 times 0.7071 is about 1.06e-10 and fails, while 1.3e-10 gives about 0.92e-10 and
  // passes; with a unit normal both heights would fall on the same side of 1e-10.
  EXPECT_FALSE(plane.isOn(OdGePoint3d(5, 5, 1 + 1.5e-10)));

  OdGePlane threePoints;
  // The middle point becomes the origin and the axes run from it to the first and third points:
  // (3, 0, 1) - (1, 0, 1) = (2, 0, 0) and (1, 2, 1) - (1, 0, 1) = (0, 2, 0). Swapping the outer
  // points would flip the normal.
  threePoints.set(OdGePoint3d(3, 0, 1), OdGePoint3d(1, 0, 1), OdGePoint3d(1, 2, 1));
  const PlaneData fromPoints = dataOf(threePoints);
  EXPECT_EQ(fromPoints.origin, OdGePoint3d(1, 0, 1));
  EXPECT_EQ(fromPoints.uAxis, OdGeVector3d(2, 0, 0));
  EXPECT_EQ(fromPoints.vAxis, OdGeVector3d(0, 2, 0));
  expectNear(fromPoints.normal, OdGeVector3d(0, 0, 1));
}

// The coefficients a plane is set from describe the plane it reports back.
TEST(GePlane, CoefficientsReadBackDescribeTheSamePlane) {
  struct Row {
    double a, b, c, d;
  };
  const Row rows[] = {{0, 0, 2, -4}, {1, 2, 2, 6}, {0, 1, 0, 0}, {3, 0, 4, -10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.a << " " << row.b << " " << row.c << " " << row.d);
    OdGePlane plane;
    plane.set(row.a, row.b, row.c, row.d);
    double a = 0, b = 0, c = 0, d = 0;
    plane.getCoefficients(a, b, c, d);
    // The plane reports coefficients divided by the length of (a, b, c), so they are scaled back
    // before comparing. For {3, 0, 4, -10} the length is 5 and the reported values are 0.6, 0, 0.8
    // and -2.
    const double scale = OdGeVector3d(row.a, row.b, row.c).length();
    EXPECT_NEAR(a * scale, row.a, 1e-12);
    EXPECT_NEAR(b * scale, row.b, 1e-12);
    EXPECT_NEAR(c * scale, row.c, 1e-12);
    EXPECT_NEAR(d * scale, row.d, 1e-12);
    const OdGePoint3d origin = plane.pointOnPlane();
    // The reported origin must satisfy the equation as it was given, which catches a wrong sign of
    // d that the scaled coefficients alone could hide.
    EXPECT_NEAR(row.a * origin.x + row.b * origin.y + row.c * origin.z + row.d, 0.0, 1e-12);
  }
  OdGePlane plane;
  // 2z - 4 = 0 puts the plane at z = 2.
  plane.set(0, 0, 2, -4);
  expectNear(plane.pointOnPlane(), OdGePoint3d(0, 0, 2));
}

TEST(GePlane, ZeroNormalReports5) {
  OdGePlane plane;
  try {
    // A throwing set is not rolled back: the plane afterwards has the new origin, so a caller that
    // catches the error cannot count on the old plane.
    plane.set(OdGePoint3d(1, 1, 1), OdGeVector3d(0, 0, 0));
    ADD_FAILURE() << "a zero normal must report";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  // The origin was stored before the normal failed.
  EXPECT_EQ(plane.pointOnPlane(), OdGePoint3d(1, 1, 1));
}

TEST(GePlane, PlanesIntersectInALine) {
  OdGeLine3d line;
  ASSERT_TRUE(OdGePlane::kXYPlane.intersectWith(OdGePlane::kYZPlane, line));
  // The direction matches the cross product of the two normals, z × x = y, so swapping the planes
  // would turn the line round.
  expectNear(line.pointOnLine(), OdGePoint3d(0, 0, 0));
  expectNear(line.direction(), OdGeVector3d(0, 1, 0));

  // This plane is x + z = 2, which meets z = 0 along x = 2 parallel to y. Only membership and
  // parallelism are checked, which leaves the choice of base point and direction sign free.
  const OdGePlane tilted(OdGePoint3d(0, 0, 2), OdGeVector3d(1, 0, 1));
  ASSERT_TRUE(OdGePlane::kXYPlane.intersectWith(tilted, line));
  EXPECT_TRUE(OdGePlane::kXYPlane.isOn(line.pointOnLine()));
  EXPECT_TRUE(tilted.isOn(line.pointOnLine()));
  EXPECT_TRUE(line.direction().isParallelTo(OdGeVector3d(0, 1, 0)));

  const OdGeLine3d untouched(OdGePoint3d(7, 8, 9), OdGeVector3d(1, 2, 3));
  // The line gets a known value first, so that both failing calls can be shown to leave it as it
  // was. A plane met with itself also gives false, as there is no single line to return.
  line = untouched;
  const OdGePlane parallel(OdGePoint3d(0, 0, 5), OdGeVector3d(0, 0, -3));
  EXPECT_FALSE(OdGePlane::kXYPlane.intersectWith(parallel, line));
  EXPECT_FALSE(OdGePlane::kXYPlane.intersectWith(OdGePlane::kXYPlane, line));
  EXPECT_TRUE(line.isEqualTo(untouched));
}

TEST(GePlane, LinearEntitiesCrossThePlane) {
  const OdGePlane plane(OdGePoint3d(0, 0, 1), OdGeVector3d(0, 0, 1));
  const OdGeLine3d crossing(OdGePoint3d(1, 1, -1), OdGeVector3d(1, 0, 2));
  // The segment climbs only from z = -1 to z = -0.5. Extended to four times its length it would
  // reach z = 1 at (1 + 4 · 0.25, 1, 1) = (2, 1, 1), the same crossing as the full line.
  const OdGeLineSeg3d shortSegment(OdGePoint3d(1, 1, -1), OdGePoint3d(1.25, 1, -0.5));
  const OdGeLineSeg3d reaching(OdGePoint3d(1, 1, -1), OdGePoint3d(2, 1, 1));
  // |direction·normal| = 1e-11 is within the point tolerance: parallel.
  const OdGeLine3d nearlyParallel(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 1e-11));
  // The result and the output are tracked apart because a segment that stops short returns false
  // yet still writes the crossing of its supporting line. Callers must therefore test the result
  // before using the point; only the parallel case leaves it untouched.
  struct Row {
    const char* name;
    const OdGeLinearEnt3d& line;
    bool crosses;
    bool written;
    OdGePoint3d point;
  };
  const Row rows[] = {
      {"line", crossing, true, true, {2, 1, 1}},
      {"segment ending short of the plane", shortSegment, false, true, {2, 1, 1}},
      {"segment reaching the plane", reaching, true, true, {2, 1, 1}},
      {"nearly parallel line", nearlyParallel, false, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGePoint3d untouched(-9, -9, -9);
    OdGePoint3d point = untouched;
    EXPECT_EQ(plane.intersectWith(row.line, point), row.crosses);
    expectNear(point, row.written ? row.point : untouched);
    OdGePoint3d fromLine = untouched;
    // Asked from the line's side, only the answer is compared, not the point.
    EXPECT_EQ(row.line.intersectWith(plane, fromLine), row.crosses);
  }
  OdGePoint3d result(-9, -9, -9);
  // From the origin along (0, 1, 2) the height 1 is reached at half the direction vector, giving
  // (0, 0.5, 1).
  EXPECT_TRUE(plane.intersectWith(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 2), result));
  expectNear(result, OdGePoint3d(0, 0.5, 1));
  result.set(-9, -9, -9);
  EXPECT_FALSE(plane.intersectWith(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), result));
  EXPECT_EQ(result, OdGePoint3d(-9, -9, -9));
}

TEST(GePlane, ClosestPoints) {
  const OdGePlane plane(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1));
  // The closest-point calls return the point on this plane and write the partner on the other
  // entity here.
  OdGePoint3d onOther;
  // A line parallel to the plane: its point at parameter 0, projected.
  const OdGeLine3d parallel(OdGePoint3d(3, 4, 2), OdGeVector3d(1, 1, 0));
  expectNear(plane.closestPointToLinear(parallel, onOther), OdGePoint3d(3, 4, 0));
  expectNear(onOther, OdGePoint3d(3, 4, 2));
  // A segment above the plane: its nearer end.
  const OdGeLineSeg3d above(OdGePoint3d(1, 0, 3), OdGePoint3d(2, 0, 1));
  expectNear(plane.closestPointToLinear(above, onOther), OdGePoint3d(2, 0, 0));
  expectNear(onOther, OdGePoint3d(2, 0, 1));
  // A line crossing the plane: the crossing, on both.
  const OdGeLine3d crossing(OdGePoint3d(1, 1, 1), OdGeVector3d(0, 0, 1));
  expectNear(plane.closestPointToLinear(crossing, onOther), OdGePoint3d(1, 1, 0));
  expectNear(onOther, OdGePoint3d(1, 1, 0));

  // Crossing planes: a point of their intersection line.
  const OdGePlane other(OdGePoint3d(2, 0, 0), OdGeVector3d(1, 0, 0));
  // The planes z = 0 and x = 2 share a whole line, so the test asks only that both results are the
  // same point and lie on both planes, not which point it is.
  const OdGePoint3d onBoth = plane.closestPointToPlanar(other, onOther);
  EXPECT_EQ(onBoth, onOther);
  EXPECT_TRUE(plane.isOn(onBoth));
  EXPECT_TRUE(other.isOn(onBoth));
  // Parallel planes: this origin and its projection onto the other.
  const OdGePlane lifted(OdGePoint3d(5, 5, 3), OdGeVector3d(0, 0, 1));
  const OdGePoint3d onThis = plane.closestPointToPlanar(lifted, onOther);
  EXPECT_TRUE(plane.isOn(onThis));
  EXPECT_TRUE(lifted.isOn(onOther));
  // The gap between z = 0 and z = 3 fixes the distance, whichever pair of facing points is chosen.
  EXPECT_NEAR(onThis.distanceTo(onOther), 3.0, 1e-12);
}

TEST(GePlane, DirectionTests) {
  const OdGePlane xy(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1));
  // The normals differ in sign and length on purpose, since neither may affect these tests. Lying
  // at z = 4 makes this plane parallel to xy but not coplanar with it.
  const OdGePlane liftedXy(OdGePoint3d(0, 0, 4), OdGeVector3d(0, 0, -2));
  const OdGePlane sameXy(OdGePoint3d(9, -3, 0), OdGeVector3d(0, 0, 5));
  const OdGePlane yz(OdGePoint3d(1, 1, 1), OdGeVector3d(1, 0, 0));
  // Against a line the comparison with the normal is inverted: a line parallel to the plane has a
  // direction perpendicular to its normal. That is why alongX is parallel and alongZ, which runs
  // along the normal, is not.
  const OdGeLine3d alongX(OdGePoint3d(0, 0, 7), OdGeVector3d(3, 0, 0));
  const OdGeLine3d alongZ(OdGePoint3d(0, 0, 7), OdGeVector3d(0, 0, -3));
  EXPECT_TRUE(xy.isParallelTo(liftedXy));
  EXPECT_FALSE(xy.isCoplanarTo(liftedXy));
  EXPECT_TRUE(xy.isCoplanarTo(sameXy));
  EXPECT_TRUE(xy.isPerpendicularTo(yz));
  EXPECT_FALSE(xy.isParallelTo(yz));
  EXPECT_TRUE(xy.isParallelTo(alongX));
  EXPECT_FALSE(xy.isParallelTo(alongZ));
  EXPECT_TRUE(xy.isPerpendicularTo(alongZ));
  EXPECT_FALSE(xy.isPerpendicularTo(alongX));
}

TEST(GePlane, ReversedNormal) {
  OdGePlane plane(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1));
  // Only the stored normal turns; the axes stay, so from here on normal() and u × v disagree until
  // the normal is recomputed.
  plane.reverseNormal();
  EXPECT_TRUE(plane.isNormalReversed());
  expectNear(plane.normal(), OdGeVector3d(0, 0, -1));
  // The evaluated normal follows the axes, flipped back.
  OdGeVector3dArray derivatives;
  // A leftover entry is planted to show that evalPoint empties the array even though two
  // derivatives are requested.
  derivatives.append(OdGeVector3d(1, 1, 1));
  OdGeVector3d normal;
  plane.evalPoint(OdGePoint2d(1, 1), 2, derivatives, normal);
  expectNear(normal, OdGeVector3d(0, 0, 1));
  EXPECT_TRUE(derivatives.isEmpty());
  // A transformation recomputes the normal from the axes.
  plane.transformBy(OdGeMatrix3d::kIdentity);
  EXPECT_FALSE(plane.isNormalReversed());
  expectNear(plane.normal(), OdGeVector3d(0, 0, 1));
}

TEST(GePlane, ProjectionOfPointsAndVectors) {
  EXPECT_EQ(OdGePoint3d(1, 2, 3).orthoProject(OdGePlane::kXYPlane), OdGePoint3d(1, 2, 0));
  // Moving (1, 2, 3) by -3 along (0, 1, 1) brings z to 0 and y to -1.
  expectNear(OdGePoint3d(1, 2, 3).project(OdGePlane::kXYPlane, OdGeVector3d(0, 1, 1)),
             OdGePoint3d(1, -1, 0));
  try {
    OdGePoint3d(1, 2, 3).project(OdGePlane::kXYPlane, OdGeVector3d(1, 0, 0));
    ADD_FAILURE() << "a direction along the plane must report";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidAxis);
  }
  {
    // While the recorder is alive the same call returns the origin and logs the code instead of
    // throwing. The braces end its life before the checks that follow.
    GeErrorRecorder recorder;
    EXPECT_EQ(OdGePoint3d(1, 2, 3).project(OdGePlane::kXYPlane, OdGeVector3d(1, 0, 0)),
              OdGePoint3d::kOrigin);
    EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidAxis});
  }

  // Coordinates along the plane's unit u axis and normal × u.
  const OdGePlane plane(OdGePoint3d(5, 5, 5), OdGeVector3d(0, 2, 0), OdGeVector3d(0, 0, 3));
  const OdGeVector2d converted = OdGeVector3d(7, 2, -1).convert2d(plane);
  expectNear(converted, OdGeVector2d(2, -1));
  // Angles are measured from the u axis, here world y, towards normal × u, here world z; the
  // opposite of u gives +π.
  EXPECT_NEAR(OdGeVector3d(0, 0, 1).angleOnPlane(plane), kPi / 2, 1e-12);
  EXPECT_NEAR(OdGeVector3d(0, -1, 0).angleOnPlane(plane), kPi, 1e-12);
}

TEST(GePlane, MirroringRecognisesTheStaticPlanes) {
  struct Row {
    const char* name;
    // Held by reference so that mirroring receives the static plane object itself; a copy would be
    // a different object with the same values.
    const OdGePlane& plane;
    int flipped;
    // Has the same geometry as the static plane but is a separate object.
    OdGePlane equal;
  };
  const Row rows[] = {
      {"XY", OdGePlane::kXYPlane, 2,
       OdGePlane(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0))},
      {"YZ", OdGePlane::kYZPlane, 0,
       OdGePlane(OdGePoint3d(), OdGeVector3d(0, 1, 0), OdGeVector3d(0, 0, 1))},
      {"ZX", OdGePlane::kZXPlane, 1,
       OdGePlane(OdGePoint3d(), OdGeVector3d(0, 0, 1), OdGeVector3d(1, 0, 0))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGeMatrix3d expected;
    expected(row.flipped, row.flipped) = -1.0;
    // The static planes must give an exact matrix with a single -1 on the diagonal, at z for XY, x
    // for YZ and y for ZX. The equal planes are compared only within 1e-14, as their result may
    // carry rounding.
    const OdGeMatrix3d identityPath = OdGeMatrix3d::mirroring(row.plane);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        EXPECT_EQ(identityPath(i, j), expected(i, j)) << i << "," << j;
    ASSERT_TRUE(row.equal.isEqualTo(row.plane));
    EXPECT_TRUE(OdGeMatrix3d::mirroring(row.equal).isEqualTo(expected, OdGeTol(1e-14)));
  }
  // Any other plane: planeToWorld · diag(1, 1, -1) · worldToPlane.
  const OdGePlane tilted(OdGePoint3d(0, 0, 1), OdGeVector3d(0, 1, 1));
  const OdGeMatrix3d mirror = OdGeMatrix3d::mirroring(tilted);
  expectNear(mirror * OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 1));
  expectNear(mirror * OdGePoint3d(4, 0, 1), OdGePoint3d(4, 0, 1));
}

TEST(GePlane, PlaneSystemsAndProjectionMatrices) {
  // The u axis of length 2 enters the matrix unscaled, so plane coordinates are parameters: (3, 2,
  // 4) is (2, 0, 1) from the origin and maps to (1, 1, 0).
  const OdGePlane plane(OdGePoint3d(1, 2, 3), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 0, 1));
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(plane);
  EXPECT_EQ(toWorld.getXAxis(), OdGeVector3d(2, 0, 0));
  EXPECT_EQ(toWorld.getYAxis(), OdGeVector3d(0, 0, 1));
  expectNear(toWorld.getZAxis(), OdGeVector3d(0, -1, 0));
  EXPECT_EQ(toWorld.getTranslation(), OdGeVector3d(1, 2, 3));
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(plane);
  expectNear(toPlane * OdGePoint3d(3, 2, 4), OdGePoint3d(1, 1, 0));

  const OdGeMatrix3d straightDown =
      OdGeMatrix3d::projection(OdGePlane::kXYPlane, OdGeVector3d(0, 0, 1));
  expectNear(straightDown * OdGePoint3d(1, 2, 3), OdGePoint3d(1, 2, 0));
  const OdGePlane lifted(OdGePoint3d(0, 0, 1), OdGeVector3d(0, 0, 1));
  // From (1, 2, 3) the plane z = 1 is reached by going back 2 along (1, 0, 1), which also shifts x
  // from 1 to -1.
  const OdGeMatrix3d oblique = OdGeMatrix3d::projection(lifted, OdGeVector3d(1, 0, 1));
  expectNear(oblique * OdGePoint3d(1, 2, 3), OdGePoint3d(-1, 2, 1));
}

TEST(GePlane, BoundBlockMirrors) {
  OdGeBoundBlock3d block(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 3));
  // The z range 0 to 3 turns into 0 to -3, so the bounds have to trade places for the minimum to
  // stay below the maximum.
  block.mirror(OdGePlane::kXYPlane);
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  block.getMinMaxPoints(minPoint, maxPoint);
  expectNear(minPoint, OdGePoint3d(0, 0, -3));
  expectNear(maxPoint, OdGePoint3d(1, 2, 0));
}

TEST(GePlane, StaticPlanesAndAssignment) {
  const PlaneData yz = dataOf(OdGePlane::kYZPlane);
  EXPECT_EQ(yz.uAxis, OdGeVector3d(0, 1, 0));
  EXPECT_EQ(yz.vAxis, OdGeVector3d(0, 0, 1));
  EXPECT_EQ(yz.normal, OdGeVector3d(1, 0, 0));
  EXPECT_EQ(dataOf(OdGePlane::kZXPlane).normal, OdGeVector3d(0, 1, 0));
  EXPECT_TRUE(OdGePlane().isEqualTo(OdGePlane::kXYPlane));

  // Plane to plane copies in place.
  OdGePlane plane(OdGePoint3d(1, 1, 1), OdGeVector3d(1, 1, 1));
  // The internal pointer is remembered to prove that assignment between planes reuses the object
  // on the left instead of replacing it.
  const OdGeEntity3dImpl* before = OdGeEntityPriv::impl(plane);
  plane = OdGePlane::kYZPlane;
  EXPECT_EQ(OdGeEntityPriv::impl(plane), before);
  EXPECT_TRUE(plane.isEqualTo(OdGePlane::kYZPlane));
  // A copy of a static plane is an ordinary pooled plane.
  OdGePlane copied(OdGePlane::kZXPlane);
  EXPECT_NE(OdGeEntityPriv::impl(copied), OdGeEntityPriv::impl(OdGePlane::kZXPlane));
  EXPECT_TRUE(
      OdGeMatrix3d::mirroring(copied).isEqualTo(OdGeMatrix3d::mirroring(OdGePlane::kZXPlane)));
}

TEST(GePlane, PlaneOperationsItLeavesOut) {
  const OdGePlane plane;
  const OdGePlane other;
  OdGeLineSeg3d segment;
  // These calls are expected to report themselves as not implemented, naming the method that gave
  // up and the entity type. Some names belong to the surface base, so implementing a call for
  // planes means changing its expectation here.
  expectGeNotImplemented([&] { plane.intersectWith(other, segment); },
                         u"OdGePlaneImpl::intersectWith", u"kPlane");
  expectGeNotImplemented([&] { plane.distanceTo(OdGePoint3d(0, 0, 1)); },
                         u"OdGeSurfaceImpl::distanceTo", u"kPlane");
  expectGeNotImplemented([&] { plane.closestPointTo(OdGePoint3d(0, 0, 1)); },
                         u"OdGeSurfaceImpl::closestPointTo", u"kPlane");
}

} // namespace
