/*
 * Checks circles and arcs as database entities: angle storage, the mapping between parameters,
 * distances and points, transforms, file output and drawing. The fixture supplies an entity scope
 * and a drawing, and most arcs come from one helper that goes through the public setters. The file
 * tests write an entity to a recording filer, rewind it and read into a fresh entity, so writer
 * and reader are checked as a pair, in places also against the recorded values themselves. Many
 * cases use an arc from 3*pi/2 to pi/2, because it crosses angle zero.
 */
#include "database/entities/curves/OdDbCurves.h"

#include "database/entities/curves/OdDbCurvesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;
constexpr double kPi = std::numbers::pi;

class CircleArcTest : public ::testing::Test {
protected:
  // Members are built in declaration order and destroyed in reverse, so the drawing lives entirely
  // inside the scope. Keep this order.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // The angles go to the setters as given, with no ordering check. An end below the start is valid
  // input: 3*pi/2 to pi/2 describes the half turn that passes through angle zero.
  static OdDbArcPtr newArc(const OdGePoint3d& center, double radius, double start, double end,
                           const OdGeVector3d& normal = OdGeVector3d::kZAxis) {
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setNormal(normal);
    arc->setCenter(center);
    arc->setRadius(radius);
    arc->setStartAngle(start);
    arc->setEndAngle(end);
    return arc;
  }
};

// Stored angles are reduced by whole turns: -pi/2 becomes 3*pi/2, 2*pi becomes 0 and 7.0 becomes
// about 0.717. The last row pins an asymmetry. The remainder of -2*pi is a zero, to which a turn
// is added, so a negative full turn is stored as 2*pi and not as 0.
TEST_F(CircleArcTest, SetterAnglesReduceIntoOneTurn) {
  struct Row {
    double angle;
    double stored;
  };
  // clang-format off
  const Row rows[] = {
      {-kPi / 2, 3 * kPi / 2},
      {2 * kPi, 0.0},
      {7.0, 7.0 - 2 * kPi},
      {1.0, 1.0},
      {-2 * kPi, 2 * kPi + std::fmod(-2 * kPi, 2 * kPi)},
  };
  // clang-format on
  const OdDbArcPtr arc = OdDbArc::createObject();
  // One arc serves every row, so each pass also shows that a setter replaces what the previous row
  // stored.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    arc->setStartAngle(row.angle);
    arc->setEndAngle(row.angle);
    EXPECT_DOUBLE_EQ(arc->startAngle(), row.stored);
    EXPECT_DOUBLE_EQ(arc->endAngle(), row.stored);
  }
}

// Parameters are angles that keep growing from the start. The end, pi/2, is below the start,
// 3*pi/2, so it gains a turn and becomes 5*pi/2. The sweep is then pi, which at radius 2 gives a
// length of 2*pi.
TEST_F(CircleArcTest, ArcParametersRunFromStartToEnd) {
  const OdDbArcPtr arc = newArc(OdGePoint3d(1, 1, 0), 2.0, 3 * kPi / 2, kPi / 2);
  double endParam = 0.0;
  ASSERT_EQ(arc->getEndParam(endParam), eOk);
  EXPECT_DOUBLE_EQ(endParam, 5 * kPi / 2);
  double length = 0.0;
  ASSERT_EQ(arc->getDistAtParam(endParam, length), eOk);
  EXPECT_NEAR(length, kPi * 2.0, 1e-12);
  OdGePoint3d point;
  // A parameter 0.001 past the end is refused, not clamped to the end.
  EXPECT_EQ(arc->getPointAtParam(endParam + 1e-3, point), eInvalidInput);
  // Parameter 2*pi is angle zero and lies inside the range 3*pi/2 to 5*pi/2, so the point is the
  // centre plus the radius along X: (1 + 2, 1).
  EXPECT_EQ(arc->getPointAtParam(2 * kPi, point), eOk);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(3, 1, 0)));
  double param = 0.0;
  // Distance over radius plus start: pi / 2 + 3*pi/2 = 2*pi.
  EXPECT_EQ(arc->getParamAtDist(kPi, param), eOk);
  EXPECT_NEAR(param, 2 * kPi, 1e-12);
  EXPECT_EQ(arc->getParamAtDist(10 * kPi, param), eInvalidInput);
  EXPECT_NEAR(param, 5 * kPi + 3 * kPi / 2, 1e-12); // written before the range test

  // A full turn read from a file: the end parameter falls back onto the start.
  OdDbArcImpl* impl = OdDbArcImpl::getImpl(arc.get());
  // Writing the fields directly bypasses the setters, which would have reduced 2*pi to 0 and lost
  // the full turn.
  impl->m_startAngle = 0.0;
  impl->m_endAngle = 2 * kPi;
  ASSERT_EQ(arc->getEndParam(endParam), eOk);
  EXPECT_DOUBLE_EQ(endParam, 0.0);
  OdTestGiRecorder recorder;
  recorder.draw(arc.get());
  // Drawing must not follow the collapsed end parameter: with start and end parameter both 0, the
  // primitive still sweeps a whole turn.
  ASSERT_EQ(recorder.arcs().size(), 1u);
  EXPECT_DOUBLE_EQ(recorder.arcs()[0].sweep, 2 * kPi);
}

TEST_F(CircleArcTest, ParamAtPoint) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(1, 1, 0));
  circle->setRadius(1.0);
  double param = 0.0;
  // Any point of the plane but the centre, whatever its distance.
  EXPECT_EQ(circle->getParamAtPoint(OdGePoint3d(1, 5, 0), param), eOk);
  // The point lies straight above the centre at distance 4 while the radius is 1. Only its
  // direction counts, hence pi/2.
  EXPECT_DOUBLE_EQ(param, kPi / 2);
  EXPECT_EQ(circle->getParamAtPoint(OdGePoint3d(0, 1, 0), param), eOk);
  EXPECT_DOUBLE_EQ(param, kPi);
  // At the centre there is no direction to take an angle from, and the next point is one unit off
  // the plane. Both are refused.
  EXPECT_EQ(circle->getParamAtPoint(OdGePoint3d(1, 1, 0), param), eInvalidInput);
  EXPECT_EQ(circle->getParamAtPoint(OdGePoint3d(2, 1, 1), param), eInvalidInput);

  const OdDbArcPtr arc = newArc(OdGePoint3d::kOrigin, 1.0, 3 * kPi / 2, kPi / 2);
  EXPECT_EQ(arc->getParamAtPoint(OdGePoint3d(1, 0, 0), param), eOk);
  // Angle zero is reported as 2*pi, because the result has to fall in the arc's own range, 3*pi/2
  // to 5*pi/2.
  EXPECT_DOUBLE_EQ(param, 2 * kPi);
  EXPECT_EQ(arc->getParamAtPoint(OdGePoint3d(0, -1, 0), param), eOk);
  EXPECT_NEAR(param, 3 * kPi / 2, 1e-12);
  EXPECT_EQ(arc->getParamAtPoint(OdGePoint3d(-1, 0, 0), param), eInvalidInput); // off the arc
  // Unlike the circle above, the arc wants the point on the curve. A radial error of 1e-9 passes
  // and one of 1e-7 does not, so the tolerance lies between the two.
  EXPECT_EQ(arc->getParamAtPoint(OdGePoint3d(1.0 + 1e-9, 0, 0), param), eOk);
  EXPECT_EQ(arc->getParamAtPoint(OdGePoint3d(1.0 + 1e-7, 0, 0), param), eInvalidInput);
  // Just inside the end, and just past it (the angle, not the distance, decides).
  EXPECT_EQ(arc->getParamAtPoint(OdGePoint3d(1e-9, 1, 0), param), eOk);
  EXPECT_EQ(arc->getParamAtPoint(OdGePoint3d(-1e-9, 1, 0), param), eInvalidInput);
}

// Turning a distance into a parameter divides by the radius, so a zero radius needs its own error.
// The output keeps its 42.0 here, in contrast to a distance beyond the arc's end, where the
// parameter is written before the call fails.
TEST_F(CircleArcTest, ZeroRadiusHasNoParameterForADistance) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  double param = 42.0;
  EXPECT_EQ(circle->getParamAtDist(1.0, param), eDegenerateGeometry);
  const OdDbArcPtr arc = newArc(OdGePoint3d::kOrigin, 0.0, 0.0, 1.0);
  EXPECT_EQ(arc->getParamAtDist(1.0, param), eDegenerateGeometry);
  EXPECT_EQ(param, 42.0);
}

// For radius 2 and a sweep of pi the area is 4 * pi / 2 = 2*pi. The chord of a half circle runs
// through the centre, so sector and segment have the same area and this case does not tell them
// apart.
TEST_F(CircleArcTest, AreasAndDerivatives) {
  const OdDbArcPtr arc = newArc(OdGePoint3d::kOrigin, 2.0, 0.0, kPi);
  double area = 0.0;
  ASSERT_EQ(arc->getArea(area), eOk);
  EXPECT_NEAR(area, 2 * kPi, 1e-12); // half the disc
  OdGeVector3d deriv;
  // With radius 2 the first derivative is (-2 sin t, 2 cos t), which is (-2, 0) at pi/2. The
  // second is (-2 cos t, -2 sin t), which is (-2, 0) at 0.
  ASSERT_EQ(arc->getFirstDeriv(kPi / 2, deriv), eOk);
  EXPECT_TRUE(deriv.isEqualTo(OdGeVector3d(-2, 0, 0)));
  ASSERT_EQ(arc->getSecondDeriv(0.0, deriv), eOk);
  EXPECT_TRUE(deriv.isEqualTo(OdGeVector3d(-2, 0, 0)));
  // 4.0 is past the end parameter pi, so derivatives are range checked as points are.
  EXPECT_EQ(arc->getFirstDeriv(4.0, deriv), eInvalidInput);
}

// Doubling only X would turn this circle into an ellipse, so the call fails and must leave the
// circle as it was. Centre and radius are therefore compared exactly.
TEST_F(CircleArcTest, NonUniformTransformIsRefused) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(1, 2, 3));
  circle->setRadius(1.5);
  EXPECT_EQ(circle->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1))),
            eCannotTransformByNonUniformScalingMatrix);
  EXPECT_EQ(circle->center(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(circle->radius(), 1.5);

  // Scaling along the normal only leaves the circle's plane uniform.
  circle->setThickness(1.0);
  // Each quantity takes its own factor: the centre (1,2,3) goes to (2,4,9), the radius takes the
  // in-plane factor 2 (1.5 to 3) and the thickness takes the factor along the normal, 3.
  EXPECT_EQ(circle->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2, 2, 3))), eOk);
  EXPECT_EQ(circle->center(), OdGePoint3d(2, 4, 9));
  EXPECT_DOUBLE_EQ(circle->radius(), 3.0);
  EXPECT_DOUBLE_EQ(circle->thickness(), 3.0);
}

// What the circle or arc cannot take, its transformed copy takes as an ellipse.
TEST_F(CircleArcTest, NonUniformCopiesAreEllipses) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(1, 2, 3));
  circle->setRadius(1.5);
  circle->setColorIndex(3);
  const OdDbArcPtr arc = newArc(OdGePoint3d::kOrigin, 2.0, 0.0, kPi / 2);
  // The source is a plain pointer borrowed from the smart pointers above, which outlive the table.
  struct Row {
    const char* name;
    OdDbCircle* source;
    OdGeScale3d scale;
    double ratio;
    double majorRadius;
    OdGePoint3d start;
    OdGePoint3d end;
  };
  // The circle's centre moves to (2,2,3) and its radii become 3 and 1.5, so the ellipse starts and
  // ends at (2 + 3, 2, 3). The arc's radii become 2 and 6. Its major axis now lies along Y, yet
  // the copy must still run from (2,0,0) to (0,6,0), the images of the old ends.
  const Row rows[] = {
      {"circle (2,1,1)", circle.get(), {2, 1, 1}, 0.5, 3.0, {5, 2, 3}, {5, 2, 3}},
      {"arc (1,3,1)", arc.get(), {1, 3, 1}, 1.0 / 3.0, 6.0, {2, 0, 0}, {0, 6, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdDbEntityPtr copy;
    ASSERT_EQ(row.source->getTransformedCopy(OdGeMatrix3d::scaling(row.scale), copy), eOk);
    // The cast gives null for an entity of another class, so this also proves that the copy is no
    // longer a circle or arc.
    const OdDbEllipsePtr ellipse = OdDbEllipse::cast(copy);
    ASSERT_FALSE(ellipse.isNull());
    EXPECT_NEAR(ellipse->radiusRatio(), row.ratio, 1e-9);
    EXPECT_NEAR(ellipse->majorAxis().length(), row.majorRadius, 1e-9);
    OdGePoint3d point;
    ASSERT_EQ(ellipse->getStartPoint(point), eOk);
    EXPECT_TRUE(point.isEqualTo(row.start)) << point.x << " " << point.y << " " << point.z;
    ASSERT_EQ(ellipse->getEndPoint(point), eOk);
    EXPECT_TRUE(point.isEqualTo(row.end)) << point.x << " " << point.y << " " << point.z;
    // The copy is a new entity of another class, so its properties have to be carried over; the
    // circle's colour 3 shows that they are.
    EXPECT_EQ(ellipse->colorIndex(), row.source->colorIndex());
  }
  // A uniform transform still copies the circle itself.
  OdDbEntityPtr copy;
  ASSERT_EQ(circle->getTransformedCopy(OdGeMatrix3d::scaling(2.0), copy), eOk);
  EXPECT_FALSE(OdDbCircle::cast(copy).isNull());
}

// A mirror reverses the direction of travel. The old start maps to (-1,0) and the old end to
// (0,1), so the ends must change places for the arc to keep running counter-clockwise.
TEST_F(CircleArcTest, MirrorSwapsTheArcEnds) {
  const OdDbArcPtr arc = newArc(OdGePoint3d::kOrigin, 1.0, 0.0, kPi / 2);
  // Mirror in the plane x = 0: (1,0) goes to (-1,0), (0,1) stays.
  ASSERT_EQ(arc->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(-1, 1, 1))), eOk);
  OdGePoint3d start;
  OdGePoint3d end;
  arc->getStartPoint(start);
  arc->getEndPoint(end);
  EXPECT_TRUE(start.isEqualTo(OdGePoint3d(0, 1, 0)));
  EXPECT_TRUE(end.isEqualTo(OdGePoint3d(-1, 0, 0)));
  // It still runs counter-clockwise about its normal through the image of its midpoint.
  OdGePoint3d middle;
  double startParam = 0.0;
  double endParam = 0.0;
  arc->getStartParam(startParam);
  arc->getEndParam(endParam);
  arc->getPointAtParam((startParam + endParam) / 2, middle);
  const double half = std::sqrt(0.5);
  // With a normal of z = 1 the arc runs from 90 to 180 degrees, so its middle is at 135 degrees,
  // (-0.707, 0.707). Had the ends not been swapped, the arc would cover the other three quarters
  // of the circle.
  EXPECT_TRUE(middle.isEqualTo(OdGePoint3d(-half * arc->normal().z, half, 0)));
}

// The rotation is about the world origin, not the arc's centre. The centre therefore moves from
// (1,0) to (0,1), and both angles grow by pi/2.
TEST_F(CircleArcTest, RotationMovesTheAngles) {
  const OdDbArcPtr arc = newArc(OdGePoint3d(1, 0, 0), 1.0, 0.0, kPi / 2);
  ASSERT_EQ(arc->transformBy(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis)), eOk);
  EXPECT_TRUE(arc->center().isEqualTo(OdGePoint3d(0, 1, 0)));
  EXPECT_NEAR(arc->startAngle(), kPi / 2, 1e-12);
  EXPECT_NEAR(arc->endAngle(), kPi, 1e-12);
}

TEST_F(CircleArcTest, DwgRoundTripKeepsTheWorldCentre) {
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015}) {
    SCOPED_TRACE(int(version));
    const OdDbArcPtr arc = newArc(OdGePoint3d(1, 2, 3), 4.0, 0.5, 2.5, OdGeVector3d(0, 1, 0));
    arc->setThickness(0.25);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
    filer->setBitStream(true);
    arc->writeDwgFields(filer.get());
    // Counting back from the end finds the centre, the first of the arc's own values, however many
    // common entity values come before it. The arc writes 6 values for R14 and 8 for the later
    // version.
    const std::size_t common = filer->values().size() - (version > OdDb::kAC1014 ? 8 : 6);
    // The centre goes out in the OCS of the normal.
    OdGePoint3d ocs(1, 2, 3);
    // The third OCS ordinate is the height along the normal, 2 here, while the world point has 3
    // there. A centre written without conversion would fail this check.
    ocs.transformBy(OdGeMatrix3d::worldToPlane(OdGeVector3d(0, 1, 0)));
    const OdTestFilerValue& center = filer->values()[common];
    ASSERT_EQ(center.kind, Kind::Point3d);
    EXPECT_TRUE(OdGePoint3d(center.reals[0], center.reals[1], center.reals[2]).isEqualTo(ocs));

    filer->rewind();
    const OdDbArcPtr copy = OdDbArc::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // The reader has to undo the OCS conversion, which it can finish only once the normal is
    // known.
    EXPECT_TRUE(copy->center().isEqualTo(OdGePoint3d(1, 2, 3)));
    EXPECT_TRUE(copy->normal().isEqualTo(OdGeVector3d(0, 1, 0)));
    EXPECT_DOUBLE_EQ(copy->radius(), 4.0);
    EXPECT_DOUBLE_EQ(copy->thickness(), 0.25);
    EXPECT_DOUBLE_EQ(copy->startAngle(), 0.5);
    EXPECT_DOUBLE_EQ(copy->endAngle(), 2.5);
  }
}

// A radius of -3 set on the source comes back from the file as exactly 0, and not as 3.
TEST_F(CircleArcTest, DwgNegativeRadiusReadsAsZero) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setRadius(-3.0);
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  circle->writeDwgFields(filer.get());
  filer->rewind();
  const OdDbCirclePtr copy = OdDbCircle::createObject();
  copy->readDwgFields(filer.get());
  EXPECT_EQ(copy->radius(), 0.0);
}

TEST_F(CircleArcTest, DxfGroupsAndRoundTrip) {
  const OdDbArcPtr arc = newArc(OdGePoint3d(1, 2, 3), 4.0, 0.5, 2.5, OdGeVector3d(0, 1, 0));
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  arc->writeDxfFields(filer.get());
  std::vector<OdString> markers;
  std::vector<int> own;
  bool inCircle = false;
  for (const OdTestFilerValue& item : filer->items()) {
    if (item.groupCode == 100) {
      markers.push_back(item.text);
      // The flag is set again at each subclass marker, so only groups of the circle and arc
      // sections are collected and those of the common entity sections are skipped.
      inCircle = item.text == OdString(u"AcDbCircle") || item.text == OdString(u"AcDbArc");
    }
    if (inCircle)
      own.push_back(item.groupCode);
    if (item.groupCode == 40) {
      EXPECT_EQ(item.precision, 16);
    }
  }
  EXPECT_EQ(markers.back(), OdString(u"AcDbArc"));
  // The circle section comes first with centre, radius and normal, followed by the arc section
  // with its two angles. No thickness was set, and no thickness group is written.
  EXPECT_EQ(own, (std::vector<int>{100, 10, 40, 210, 100, 50, 51}));

  filer->rewind();
  const OdDbArcPtr copy = OdDbArc::createObject();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  EXPECT_TRUE(copy->center().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(copy->normal().isEqualTo(OdGeVector3d(0, 1, 0)));
  // DXF holds these angles in degrees, so the radians pass through two conversions and are
  // compared with a tolerance.
  EXPECT_NEAR(copy->startAngle(), 0.5, 1e-12);
  EXPECT_NEAR(copy->endAngle(), 2.5, 1e-12);
}

TEST_F(CircleArcTest, R12ElevationReplacesOnlyAMissingZ) {
  struct Row {
    bool withZ;
    double expectedZ;
  };
  // Without group 30 the centre takes its Z from the elevation in group 38, 5.0. With group 30
  // present its 1.0 stays, although the elevation is read later.
  for (const Row row : {Row{false, 5.0}, Row{true, 1.0}}) {
    SCOPED_TRACE(row.withZ);
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
    // The ordinates are written as separate doubles so that the Z group can be left out.
    filer->writeDouble(10, 2.0);
    filer->writeDouble(20, 3.0);
    if (row.withZ)
      filer->writeDouble(30, 1.0);
    filer->writeDouble(38, 5.0);
    filer->writeDouble(40, 1.5);
    filer->rewind();
    const OdDbCirclePtr circle = OdDbCircle::createObject();
    ASSERT_EQ(circle->readDxfFieldsR12(filer.get()), eOk);
    EXPECT_EQ(circle->center(), OdGePoint3d(2, 3, row.expectedZ));
    EXPECT_EQ(circle->radius(), 1.5);
  }
}

TEST_F(CircleArcTest, DrawsOnePrimitive) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(1, 1, 0));
  circle->setRadius(2.0);
  OdTestGiRecorder recorder;
  // The regeneration type has to be set before drawing, since the fill expected below is tested
  // for this hide or shade pass.
  recorder.m_regenType = kOdGiRegenHideOrShade;
  recorder.draw(circle.get());
  EXPECT_EQ(recorder.primitives(), std::vector<std::string>{"circle"});
  EXPECT_EQ(recorder.traits().m_fillType, kOdGiFillAlways);
  EXPECT_TRUE(recorder.m_drawAnswer);

  const OdDbArcPtr arc = newArc(OdGePoint3d::kOrigin, 1.0, 3 * kPi / 2, kPi / 2);
  OdTestGiRecorder arcRecorder;
  arcRecorder.draw(arc.get());
  ASSERT_EQ(arcRecorder.arcs().size(), 1u);
  // Subtracting the stored angles would give -pi, so the sweep needs the extra turn. The start
  // vector is the direction at 3*pi/2, (0,-1,0).
  EXPECT_DOUBLE_EQ(arcRecorder.arcs()[0].sweep, kPi);
  EXPECT_TRUE(arcRecorder.arcs()[0].startVector.isEqualTo(OdGeVector3d(0, -1, 0)));
}

TEST_F(CircleArcTest, PlaneAndExplode) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(1, 2, 3));
  OdGePlane plane;
  OdInt32 planarity = 0;
  EXPECT_EQ(circle->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 1);
  OdRxObjectPtrArray pieces;
  // A circle has no simpler pieces, so exploding it reports an error and must leave the output
  // array empty.
  EXPECT_EQ(circle->explode(pieces), eNotApplicable);
  EXPECT_TRUE(pieces.isEmpty());
}

} // namespace
