/*
 * Checks ellipses and elliptical arcs: the conversion between angles and parameters, the checks
 * made by set, curve queries, transforms, file reading and writing, audit, and replacement when
 * saving for release 12. The public interface takes start and end as angles in some calls and as
 * parameters in others, and the two agree only on the axes unless the ratio is 1. Invalid ellipses
 * cannot be made through set, so tests that need one edit the implementation object directly.
 * Entities that have to be erased or replaced are first added to the fixture's model space.
 */
#include "database/entities/curves/OdDbCurves.h"

#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

class EllipseTest : public ::testing::Test {
protected:
  // Built before the drawing and destroyed after it, because members follow declaration order.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // The normal is Z and the major axis X, so the minor axis lies along Y. Start and end are
  // angles, not parameters, and the defaults give a closed ellipse.
  static OdDbEllipsePtr newEllipse(double major, double ratio, double start = 0.0,
                                   double end = 2 * kPi,
                                   const OdGePoint3d& center = OdGePoint3d::kOrigin) {
    OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
    ellipse->set(center, OdGeVector3d::kZAxis, OdGeVector3d(major, 0, 0), ratio, start, end);
    return ellipse;
  }

  // An ellipse of the given ratio in model space, closed; its id.
  OdDbObjectId addEllipse(double ratio) {
    // The ellipse starts out valid because set refuses ratios such as 0 or 1.5. The wanted ratio
    // is then forced by changing the minor radius, for example to 3.0 for ratio 1.5 with the major
    // radius of 2.
    const OdDbEllipsePtr ellipse = newEllipse(2.0, 0.5);
    const OdDbObjectId id = drawing.database->addObject(ellipse.get(), drawing.modelSpaceId);
    if (ratio != 0.5)
      static_cast<OdGeEllipArc3d*>(impl(ellipse))->setMinorRadius(2.0 * ratio);
    return id;
  }

  // Gives access to the live implementation object from a const entity. Changes made through it
  // skip the checks of the public setters.
  static OdDbEllipseImpl* impl(const OdDbEllipse* ellipse) {
    return OdDbEllipseImpl::getImpl(ellipse);
  }
};

// The parameter satisfies tan(param) = tan(angle) / ratio. At 45 degrees and ratio 0.5 that is
// atan(2), about 1.107. On the axes both values are equal, and the sign and the turn of the input
// are kept, so 2*pi does not fall back to 0.
TEST_F(EllipseTest, AnglesAndParameters) {
  struct Row {
    double angle;
    double ratio;
    double param;
  };
  // clang-format off
  const Row rows[] = {
      {kPi / 4, 0.5, std::atan(2.0)},
      {2 * kPi, 0.5, 2 * kPi},
      {0.0, 0.5, 0.0},
      {3 * kPi / 2, 0.5, 3 * kPi / 2},
      {kPi, 0.25, kPi},
      {-kPi / 4, 0.5, -std::atan(2.0)},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    EXPECT_NEAR(oddbEllipseAngleToParam(row.angle, row.ratio), row.param, 1e-12);
    EXPECT_NEAR(oddbEllipseParamToAngle(row.param, row.ratio), row.angle, 1e-12);
  }
  // An angle 5e-11 past the full turn snaps to exactly 2*pi, which is why this comparison has no
  // tolerance.
  EXPECT_EQ(oddbEllipseAngleToParam(2 * kPi + 5e-11, 0.5), 2 * kPi);

  // The first value is moved by whole turns until it is nearest the second. For 0 and 20.0, 20 /
  // (2*pi) is about 3.18, so three turns are added.
  EXPECT_EQ(oddbNearestTurn(1.0, 2.0), 1.0);
  EXPECT_NEAR(oddbNearestTurn(-kPi / 2, 3 * kPi / 2), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(oddbNearestTurn(0.0, 20.0), 3 * 2 * kPi, 1e-12);
  // A difference of exactly one and a half turns rounds up to two.
  EXPECT_NEAR(oddbNearestTurn(0.0, 3 * kPi), 4 * kPi, 1e-12);
  // The last argument is brought into the turn that begins at the first: 1 + 5*pi loses two turns
  // and becomes 1 + pi, while 1 - pi/2 gains one.
  EXPECT_NEAR(oddbParamIntoTurn(1.0, 1e-7, 1.0 + 5 * kPi), 1.0 + kPi, 1e-12);
  EXPECT_NEAR(oddbParamIntoTurn(1.0, 1e-7, 1.0 - kPi / 2), 1.0 + 3 * kPi / 2, 1e-12);
  // A value below the start by less than the tolerance stays where it is. Otherwise rounding noise
  // at the start would send it a whole turn ahead.
  EXPECT_NEAR(oddbParamIntoTurn(1.0, 1e-7, 1.0 - 5e-8), 1.0 - 5e-8, 1e-15);
}

TEST_F(EllipseTest, SetChecksAndFullEllipse) {
  // Start and end differ by only 5e-8, which counts as equal and is taken as a closed ellipse
  // running from 0 to 2*pi, not as a tiny arc starting at 1.0.
  const OdDbEllipsePtr ellipse = newEllipse(4.0, 0.5, 1.0, 1.0 + 5e-8);
  double start = -1.0;
  double end = -1.0;
  ellipse->getStartParam(start);
  ellipse->getEndParam(end);
  EXPECT_EQ(start, 0.0);
  EXPECT_NEAR(end, 2 * kPi, 1e-15);
  EXPECT_TRUE(ellipse->isClosed());
  EXPECT_TRUE(ellipse->isPeriodic());
  EXPECT_DOUBLE_EQ(ellipse->radiusRatio(), 0.5);
  // The minor axis is the normal crossed with the major axis, scaled by the ratio: 4 * 0.5 = 2
  // along Y.
  EXPECT_TRUE(ellipse->minorAxis().isEqualTo(OdGeVector3d(0, 2, 0)));

  // In order, the rows break one rule each: a zero ratio, a ratio above 1, a major axis that is
  // too short, a normal that is too short, and a normal not perpendicular to the major axis.
  struct Bad {
    OdGeVector3d normal;
    OdGeVector3d major;
    double ratio;
  };
  // clang-format off
  const Bad bad[] = {
      {OdGeVector3d::kZAxis, OdGeVector3d(1, 0, 0), 0.0},
      {OdGeVector3d::kZAxis, OdGeVector3d(1, 0, 0), 1.001},
      {OdGeVector3d::kZAxis, OdGeVector3d(1e-7, 0, 0), 0.5},
      {OdGeVector3d(0, 0, 1e-7), OdGeVector3d(1, 0, 0), 0.5},
      {OdGeVector3d(0, 0.01, 1).normal(), OdGeVector3d(0, 1, 0), 0.5},
  };
  // clang-format on
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.ratio);
    try {
      ellipse->set(OdGePoint3d(9, 9, 9), row.normal, row.major, row.ratio, 0.0, 1.0);
      // Reached only if set accepted the bad input; without it such a row would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
    // All input has to be checked before anything is stored: the refused centre (9,9,9) must not
    // show up.
    EXPECT_EQ(ellipse->center(), OdGePoint3d::kOrigin);
  }
  // A ratio just above 1 is still accepted.
  EXPECT_NO_THROW(ellipse->set(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d(1, 0, 0),
                               1.00000000005));
}

TEST_F(EllipseTest, AnglesOfAnArc) {
  // The end, pi/4, is below the start, 3*pi/2, so it is moved up a turn, and the arc crosses angle
  // zero.
  const OdDbEllipsePtr ellipse = newEllipse(2.0, 0.5, 3 * kPi / 2, kPi / 4);
  EXPECT_NEAR(ellipse->startAngle(), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(ellipse->endAngle(), 2 * kPi + kPi / 4, 1e-12);
  double start = 0.0;
  double end = 0.0;
  ellipse->getStartParam(start);
  ellipse->getEndParam(end);
  EXPECT_NEAR(start, 3 * kPi / 2, 1e-12);
  // The end angle of 45 degrees gives the parameter atan(2) at ratio 0.5, plus the same added
  // turn.
  EXPECT_NEAR(end, 2 * kPi + std::atan(2.0), 1e-12);
  EXPECT_FALSE(ellipse->isClosed());
  OdGePoint3d point;
  ellipse->getEndPoint(point);
  // The end point lies on the ray at 45 degrees.
  EXPECT_NEAR(point.x, point.y, 1e-12);

  // An end within 5e-8 of the start would leave an arc of no length, so the call changes nothing
  // and the old end stays.
  ellipse->setEndParam(start + 5e-8);
  ellipse->getEndParam(end);
  EXPECT_NEAR(end, 2 * kPi + std::atan(2.0), 1e-12);
  // The end has to come after the start, about 4.712, so 1.0 is stored as 1.0 + 2*pi, about 7.283.
  ellipse->setEndParam(1.0);
  ellipse->getEndParam(end);
  EXPECT_NEAR(end, 1.0 + 2 * kPi, 1e-12);
  // Moving the start leaves the end where it was: from 2.0 to 7.283 is 5.283, or 2*pi - 1, still
  // less than a turn.
  ellipse->setStartParam(2.0);
  ellipse->getStartParam(start);
  EXPECT_NEAR(start, 2.0, 1e-12);
  ellipse->getEndParam(end);
  EXPECT_NEAR(end - start, 2 * kPi - 1.0, 1e-12);
}

TEST_F(EllipseTest, CurveQueries) {
  const OdDbEllipsePtr half = newEllipse(4.0, 0.5, 0.0, kPi);
  double area = 0.0;
  ASSERT_EQ(half->getArea(area), eOk);
  // Half of pi * 4 * 2. The chord passes through the centre, so sector and segment areas coincide
  // here.
  EXPECT_NEAR(area, 4 * kPi, 1e-12);
  const OdDbEllipsePtr full = newEllipse(4.0, 0.5);
  ASSERT_EQ(full->getArea(area), eOk);
  EXPECT_NEAR(area, 8 * kPi, 1e-12);

  double dist = 0.0;
  // Parameter 10 is past the end, pi, but is accepted, and the distance returned is that of the
  // whole arc.
  ASSERT_EQ(half->getDistAtParam(10.0, dist), eOk);
  const double halfLength = dist;
  // Half the perimeter of the ellipse of radii 4 and 2.
  EXPECT_NEAR(halfLength, 2 * 4.8442241102738, 1e-9);
  ASSERT_EQ(full->getDistAtParam(2 * kPi, dist), eOk);
  EXPECT_NEAR(dist, 2 * halfLength, 1e-9);
  double param = 0.0;
  // By symmetry, half the length of this half ellipse is reached at the top, parameter pi/2.
  ASSERT_EQ(half->getParamAtDist(halfLength / 2, param), eOk);
  EXPECT_NEAR(param, kPi / 2, 1e-9);
  // An ellipse has no closed formula from length to parameter, so an arbitrary distance is checked
  // by converting it there and back.
  ASSERT_EQ(half->getParamAtDist(1.5, param), eOk);
  ASSERT_EQ(half->getDistAtParam(param, dist), eOk);
  EXPECT_NEAR(dist, 1.5, 1e-9);

  OdGeVector3d first;
  OdGeVector3d second;
  // With radii 4 and 2 the point is (4 cos t, 2 sin t), so at 0 the first derivative is (0, 2) and
  // the second (-4, 0). Both are taken by parameter, not by angle.
  half->getFirstDeriv(0.0, first);
  half->getSecondDeriv(0.0, second);
  EXPECT_TRUE(first.isEqualTo(OdGeVector3d(0, 2, 0)));
  EXPECT_TRUE(second.isEqualTo(OdGeVector3d(-4, 0, 0)));

  OdGePlane plane;
  OdInt32 planarity = 0;
  ASSERT_EQ(half->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 1);
  EXPECT_TRUE(plane.normal().isEqualTo(OdGeVector3d::kZAxis));
}

TEST_F(EllipseTest, ParamAtPointOnAnArcAcrossZero) {
  const OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
  ellipse->set(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d(3, 0, 0), 0.5);
  // The start is set first. The end 6.5 is then already above it and less than a turn away, so it
  // is kept as given although it exceeds 2*pi.
  ellipse->setStartParam(5.5);
  ellipse->setEndParam(6.5);
  double start = 0.0;
  double end = 0.0;
  ellipse->getStartParam(start);
  ellipse->getEndParam(end);
  ASSERT_NEAR(start, 5.5, 1e-12);
  ASSERT_NEAR(end, 6.5, 1e-12);
  OdGePoint3d point;
  ellipse->getPointAtParam(6.5, point);
  double param = 0.0;
  // The position alone gives a parameter of about 0.217, which is 6.5 less a turn. It has to be
  // lifted by that turn to fall between 5.5 and 6.5.
  ASSERT_EQ(ellipse->getParamAtPoint(point, param), eOk);
  EXPECT_NEAR(param, 6.5, 1e-9);
  // Parameter 3.0 is on the full ellipse but outside this arc, so its point has no parameter here.
  ellipse->getPointAtParam(3.0, point);
  EXPECT_EQ(ellipse->getParamAtPoint(point, param), eInvalidInput);
  // One unit above the end of the major axis, so off the ellipse's plane.
  EXPECT_EQ(ellipse->getParamAtPoint(OdGePoint3d(3, 0, 1), param), eInvalidInput);
}

TEST_F(EllipseTest, TransformAnyMatrix) {
  // Ratio 1 makes this a circle held as an ellipse, so a scaling that a circle entity refuses
  // simply changes its radii to 2 and 1.
  const OdDbEllipsePtr circle = newEllipse(1.0, 1.0);
  ASSERT_EQ(circle->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1))), eOk);
  EXPECT_NEAR(circle->majorAxis().length(), 2.0, 1e-9);
  EXPECT_NEAR(circle->minorAxis().length(), 1.0, 1e-9);
  EXPECT_NEAR(circle->radiusRatio(), 0.5, 1e-9);

  // A shear turns conjugate axes into principal ones again.
  const OdDbEllipsePtr sheared = newEllipse(2.0, 0.5);
  OdGeMatrix3d shear;
  // Each point's Y is added to its X. The major axis stays (2,0) while the minor axis (0,1) goes
  // to (1,1). The two images are no longer perpendicular, so new principal axes must be found.
  shear(0, 1) = 1.0;
  ASSERT_EQ(sheared->transformBy(shear), eOk);
  EXPECT_NEAR(sheared->majorAxis().dotProduct(sheared->minorAxis()), 0.0, 1e-9);
  EXPECT_TRUE(sheared->isClosed());

  const OdDbEllipsePtr collapsed = newEllipse(2.0, 0.5, 0.0, 1.0);
  try {
    // Scaling by zero would leave no axes at all, so the call throws and the old major axis of
    // length 2 must survive.
    collapsed->transformBy(OdGeMatrix3d::scaling(0.0));
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  EXPECT_NEAR(collapsed->majorAxis().length(), 2.0, 1e-12);
}

TEST_F(EllipseTest, DrawsOneEllipticalArc) {
  const OdDbEllipsePtr ellipse = newEllipse(2.0, 0.5, 0.0, kPi);
  OdTestGiRecorder recorder;
  recorder.draw(ellipse.get());
  // The ellipse goes out as one native primitive and is not broken into chords.
  EXPECT_EQ(recorder.primitives(), std::vector<std::string>{"ellipArc"});
  ASSERT_EQ(recorder.ellipArcs().size(), 1u);
  EXPECT_DOUBLE_EQ(recorder.ellipArcs()[0].majorRadius(), 2.0);
  EXPECT_NEAR(recorder.ellipArcs()[0].endAng(), kPi, 1e-12);
  EXPECT_TRUE(recorder.m_drawAnswer);
}

TEST_F(EllipseTest, DxfGroupsAndRoundTrip) {
  const OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
  // The normal is along Y and the major axis along Z, so a reader that assumed the XY plane would
  // fail the round trip.
  ellipse->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0), OdGeVector3d(0, 0, 4), 0.25, 0.5, 2.5);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  ellipse->writeDxfFields(filer.get());
  std::vector<int> own;
  std::vector<int> precisions;
  bool inEllipse = false;
  for (const OdTestFilerValue& item : filer->items()) {
    if (item.groupCode == 100)
      inEllipse = item.text == OdString(u"AcDbEllipse");
    if (inEllipse) {
      own.push_back(item.groupCode);
      precisions.push_back(item.precision);
    }
  }
  EXPECT_EQ(own, (std::vector<int>{100, 10, 11, 210, 40, 41, 42}));
  const int dflt = OdDbDxfFiler::kDfltPrec;
  // The entries line up with the group codes above: the major axis, the normal and the two end
  // values ask for 16 digits, while the centre and the ratio use the default precision.
  EXPECT_EQ(precisions, (std::vector<int>{dflt, dflt, 16, 16, dflt, 16, 16}));

  filer->rewind();
  const OdDbEllipsePtr copy = OdDbEllipse::createObject();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  EXPECT_TRUE(copy->center().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(copy->majorAxis().isEqualTo(OdGeVector3d(0, 0, 4)));
  EXPECT_TRUE(copy->normal().isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_NEAR(copy->radiusRatio(), 0.25, 1e-12);
  EXPECT_NEAR(copy->startAngle(), 0.5, 1e-12);
  EXPECT_NEAR(copy->endAngle(), 2.5, 1e-12);

  // R12 DXF carries no ellipse data.
  const OdTestDxfFilerPtr r12 =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  // Writing to this version is not an error; the ellipse section is just left out.
  ellipse->writeDxfFields(r12.get());
  for (const OdTestFilerValue& item : r12->items())
    EXPECT_NE(item.text, OdString(u"AcDbEllipse"));
}

TEST_F(EllipseTest, DxfRatioZeroIsRefusedUnlessRecovering) {
  const OdDbEllipsePtr ellipse = newEllipse(2.0, 0.5);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  ellipse->writeDxfFields(filer.get());
  // Replays the recorded good ellipse into a new filer, replacing only the ratio and the normal.
  // All other values stay valid, so a failure can only come from these two.
  auto writeWithRatio = [&](double ratio, const OdGeVector3d& normal) {
    const OdTestDxfFilerPtr edited =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
    for (const OdTestFilerValue& item : filer->items()) {
      // Group codes are tested before value kinds. Otherwise the normal would be copied as an
      // ordinary vector and a subclass marker as an ordinary string.
      if (item.groupCode == 40)
        edited->writeDouble(40, ratio);
      else if (item.groupCode == 210)
        edited->writeVector3d(210, normal);
      else if (item.groupCode == 100)
        edited->writeSubclassMarker(item.text);
      else if (item.kind == OdTestFilerValueKind::Point3d)
        edited->writePoint3d(item.groupCode,
                             OdGePoint3d(item.reals[0], item.reals[1], item.reals[2]));
      else if (item.kind == OdTestFilerValueKind::Vector3d)
        edited->writeVector3d(item.groupCode,
                              OdGeVector3d(item.reals[0], item.reals[1], item.reals[2]));
      else if (item.kind == OdTestFilerValueKind::Double)
        edited->writeDouble(item.groupCode, item.reals[0]);
      else if (item.kind == OdTestFilerValueKind::String)
        edited->writeString(item.groupCode, item.text);
      else if (item.kind == OdTestFilerValueKind::ObjectId)
        edited->writeObjectId(item.groupCode, item.id);
      else
        edited->writeInt32(item.groupCode, OdInt32(item.integer));
    }
    // The filer is returned ready for reading from its first group.
    edited->rewind();
    return edited;
  };
  const OdDbEllipsePtr copy = OdDbEllipse::createObject();
  // Every comparison with NaN is false, so a test written only as below the minimum or above 1
  // would let it through. The row makes sure it is refused too.
  for (const double ratio : {0.0, 1.5, std::nan("")}) {
    SCOPED_TRACE(ratio);
    try {
      copy->readDxfFields(writeWithRatio(ratio, OdGeVector3d::kZAxis).get());
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }

  // Under recovery the ratio stays for the audit, and a slanted normal is reported adjusted.
  OdTestAuditInfo audit;
  // A controller with audit info attached puts the reader into recovery, where problems are
  // reported to the audit and reading goes on.
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  // This normal leans 45 degrees towards the major axis along X, so it breaks the perpendicular
  // rule as well as the ratio rule.
  const OdTestDxfFilerPtr recovering = writeWithRatio(0.0, OdGeVector3d(1, 0, 1).normal());
  recovering->setController(controller.get());
  ASSERT_EQ(copy->readDxfFields(recovering.get()), eOk);
  EXPECT_EQ(copy->radiusRatio(), 0.0);
  // The single message is about the normal. The zero ratio is accepted silently at this point.
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value.leftPart(18), OdString(u"Normal direction ("));
  EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Must be perpendicular to Major Axis"));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Adjusted"));
  EXPECT_EQ(audit.errorsFound(), 1);
  EXPECT_EQ(audit.errorsFixed(), 1);
}

TEST_F(EllipseTest, DwgRoundTripAndLostEllipse) {
  const OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
  ellipse->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, -1), OdGeVector3d(3, 0, 0), 0.5, 1.0, 4.0);
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  ellipse->writeDwgFields(filer.get());
  filer->rewind();
  const OdDbEllipsePtr copy = OdDbEllipse::createObject();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  EXPECT_TRUE(copy->center().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(copy->normal().isEqualTo(OdGeVector3d(0, 0, -1)));
  // The normal points down, so the minor axis is (0,0,-1) x (3,0,0) * 0.5 = (0, -1.5, 0). A lost
  // normal sign would flip it.
  EXPECT_TRUE(copy->minorAxis().isEqualTo(OdGeVector3d(0, -1.5, 0)));
  EXPECT_NEAR(copy->startAngle(), 1.0, 1e-12);
  EXPECT_NEAR(copy->endAngle(), 4.0, 1e-12);

  // A ratio of 0 read from a file loses the ellipse with a warning.
  const OdDbObjectId id = addEllipse(0.0);
  // The entity is opened for writing because it is read into below and is erased when that fails.
  const OdDbEllipsePtr stored = OdDbEllipse::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
  const OdTestDwgFilerPtr bad =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  // Writing does not check the ratio, so the entity can produce its own bad input.
  stored->writeDwgFields(bad.get());
  bad->rewind();
  const std::size_t warningsBefore = drawing.host.m_warnings.size();
  // Here the failure comes back as a result code with the entity erased, whereas the DXF reader
  // above throws for the same ratio.
  EXPECT_EQ(stored->readDwgFields(bad.get()), eObjectImproperlyRead);
  EXPECT_TRUE(id.isErased());
  ASSERT_EQ(drawing.host.m_warnings.size(), warningsBefore + 1);
  EXPECT_NE(std::u16string_view(drawing.host.m_warnings.back().wideChars())
                .find(u"Object improperly read"),
            std::u16string_view::npos);
}

// The major axis vector, normal and ratio read are written again as read: the arc keeps unit
// axes and radii, and the normal is taken from the axes, so its own values may differ in the
// last bit. A changed arc writes its own.
TEST_F(EllipseTest, DwgAxesAreWrittenAsRead) {
  // Flattens every real the ellipse writes into one list, so two outputs can be compared as a
  // whole. The filer itself is handed out through the optional pointer when it is to be read
  // again.
  const auto written = [&](const OdDbEllipse* ellipse, OdTestDwgFilerPtr* kept = nullptr) {
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
    filer->setBitStream(true);
    ellipse->writeDwgFields(filer.get());
    std::vector<double> reals;
    for (const OdTestFilerValue& value : filer->values())
      reals.insert(reals.end(), std::begin(value.reals), std::end(value.reals));
    if (kept)
      *kept = filer;
    return reals;
  };
  // A normal lined up with no axis makes it likely that recomputed axes differ from the stored
  // ones in the last bit, which simple values would hide.
  const OdGeVector3d normal = OdGeVector3d(0.1234567, -0.4567891, 0.7891234).normal();
  const OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
  ellipse->set(OdGePoint3d(1, 2, 3), normal, normal.perpVector() * 4.25, 0.3, 0.3, 2.5);
  drawing.database->addObject(ellipse.get(), drawing.modelSpaceId);
  OdTestDwgFilerPtr filer;
  const std::vector<double> first = written(ellipse.get(), &filer);
  filer->rewind();
  const OdDbEllipsePtr copy = OdDbEllipse::createObject();
  drawing.database->addObject(copy.get(), drawing.modelSpaceId);
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  // The comparison is exact on purpose: a tolerance would hide the last-bit drift this test looks
  // for.
  EXPECT_EQ(written(copy.get()), first);

  // The transform makes the values kept from reading out of date, so the new major axis must
  // appear in the output.
  copy->transformBy(OdGeMatrix3d::scaling(2.0));
  const std::vector<double> changed = written(copy.get());
  const OdGeVector3d majorAxis = copy->majorAxis();
  const double axis[3] = {majorAxis.x, majorAxis.y, majorAxis.z};
  // Looks for the three components next to each other, wherever in the list they are, so the check
  // does not depend on the layout of the common fields.
  EXPECT_NE(std::search(changed.begin(), changed.end(), std::begin(axis), std::end(axis)),
            changed.end());

  // A file normal off the perpendicular is not written back: the arc's own, adjusted one is.
  const OdTestDwgFilerPtr slanted =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  slanted->setBitStream(true);
  // The qualified call writes only the part shared by all curves, so the ellipse's own fields can
  // follow by hand in file order: centre, major axis, normal, ratio, start and end.
  ellipse->OdDbCurve::writeDwgFields(slanted.get());
  slanted->writePoint3d(OdGePoint3d(1, 2, 3));
  slanted->writeVector3d(OdGeVector3d(4, 0, 0));
  // The X component of 0.3 makes this normal lean towards the major axis (4,0,0), so the reader
  // has to adjust it.
  oddbWriteNormal(slanted.get(), OdGeVector3d(0.3, 0.6, 0.8).normal());
  for (const double value : {0.5, 0.0, 1.0})
    slanted->writeDouble(value);
  slanted->rewind();
  const OdDbEllipsePtr adjusted = OdDbEllipse::createObject();
  drawing.database->addObject(adjusted.get(), drawing.modelSpaceId);
  ASSERT_EQ(adjusted->readDwgFields(slanted.get()), eOk);
  const std::vector<double> rewritten = written(adjusted.get());
  const OdGeVector3d own = adjusted->normal();
  // Confirms that the adjustment took place; the search below then expects this normal, and not
  // the one from the file.
  EXPECT_TRUE(own.isPerpendicularTo(OdGeVector3d::kXAxis));
  const double ownNormal[3] = {own.x, own.y, own.z};
  EXPECT_NE(
      std::search(rewritten.begin(), rewritten.end(), std::begin(ownNormal), std::end(ownNormal)),
      rewritten.end());
}

TEST_F(EllipseTest, Audit) {
  struct Row {
    double ratio;
    bool fix;
    std::size_t messages;
    double ratioAfter;
  };
  // clang-format off
  const Row rows[] = {
      {1.5, false, 1, 1.5},
      {1.5, true, 1, 1.0},
      {1e-7, true, 1, 1.0},
      {0.5, true, 0, 0.5},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ratio);
    // Each row gets a new ellipse, since a fixing audit changes the one it is given.
    const OdDbObjectId id = addEllipse(row.ratio);
    const OdDbEllipsePtr ellipse = OdDbEllipse::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
    OdTestAuditInfo audit;
    audit.setFixMode(row.fix);
    ellipse->audit(&audit);
    ASSERT_EQ(audit.m_errors.size(), row.messages);
    if (row.messages) {
      EXPECT_EQ(audit.m_errors[0].value.leftPart(6), OdString(u"Ratio "));
      EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Not 1e-006..1"));
      EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Removed"));
      // The message reads the same in both modes; only the count of fixed errors tells them apart.
      EXPECT_EQ(audit.errorsFixed(), row.fix ? 1 : 0);
    }
    EXPECT_DOUBLE_EQ(ellipse->radiusRatio(), row.ratioAfter);
  }
  EXPECT_EQ(oddbFormatMessage(nullptr, eRatio, 1.5), OdString(u"Ratio 1.500000"));

  // A zero major radius is removed in fix mode; nothing else is checked.
  const OdDbObjectId zero = addEllipse(0.5);
  {
    const OdDbEllipsePtr ellipse = OdDbEllipse::cast(zero.openObjectOrThrow(OdDb::kForWrite).get());
    // Done on the implementation object, because set refuses a major axis this short.
    impl(ellipse)->setMajorRadius(0.0);
    OdTestAuditInfo audit;
    audit.setFixMode(true);
    ellipse->audit(&audit);
    ASSERT_EQ(audit.m_errors.size(), 1u);
    EXPECT_EQ(audit.m_errors[0].value, OdString(u"Zero radius is invalid"));
    EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Not >0"));
    EXPECT_TRUE(zero.isErased());
  }

  // Equal start and end parameters: degenerate, removed.
  const OdDbObjectId degenerate = addEllipse(0.5);
  const OdDbEllipsePtr ellipse =
      OdDbEllipse::cast(degenerate.openObjectOrThrow(OdDb::kForWrite).get());
  // Equal angles given to set would be taken as a closed ellipse, so the degenerate state has to
  // be forced here.
  impl(ellipse)->setAngles(1.0, 1.0);
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  ellipse->audit(&audit);
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value,
            OdString(u"Start angle (1.000000) and end angle are equal (degenerate geometry)"));
  EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Invalid"));
  EXPECT_TRUE(degenerate.isErased());
}

} // namespace

namespace {

// Adds nothing to the fixture; it only gives the conversion test a suite name of its own while
// reusing the ellipse helpers and the drawing.
class R12CurveConversion : public EllipseTest {};

} // namespace

// Saved for release 12 (DWG or DXF alike) an ellipse, ray or xline gives its place, id and
// properties to what it explodes into; from release 13 on each keeps its form.
TEST_F(R12CurveConversion, ReplacedForRelease12KeptAfter) {
  // The two release 12 rows show that the file format makes no difference. The R13 row is the
  // boundary, the first version that keeps the ellipse.
  struct Case {
    const char* name;
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    bool replaced;
  } const cases[] = {
      {"R12 DWG", OdDb::kDwg, OdDb::kAC1009, true},
      {"R12 DXF", OdDb::kDxf, OdDb::kAC1009, true},
      {"R13 DWG", OdDb::kDwg, OdDb::kAC1012, false},
      {"2000 DXF", OdDb::kDxf, OdDb::kAC1015, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A replaced ellipse has left the drawing, so every case needs a new one.
    const OdDbEllipsePtr ellipse = newEllipse(2.0, 0.5);
    const OdDbObjectId id = drawing.database->addObject(ellipse.get(), drawing.modelSpaceId);
    ellipse->setColorIndex(3);
    impl(ellipse.get())->decomposeForSave(ellipse.get(), c.format, c.version);
    // Opens by id and not through the old pointer, because after a replacement the same id leads
    // to another object.
    const OdDbEntityPtr now = OdDbEntity::cast(id.openObjectOrThrow());
    ASSERT_FALSE(now.isNull());
    EXPECT_EQ(OdDbEllipse::cast(now).isNull(), c.replaced);
    EXPECT_EQ(now->colorIndex(), 3);
    EXPECT_EQ(now->ownerId(), drawing.modelSpaceId);
    // A replaced ellipse has given up its id and survives only through the local smart pointer.
    EXPECT_EQ(ellipse->objectId().isNull(), c.replaced);
  }
}
