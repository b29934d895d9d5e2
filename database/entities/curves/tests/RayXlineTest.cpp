/*
 * Checks OdDbRay and OdDbXline side by side. Both are given by a base point and a unit direction
 * and use the distance from the base as parameter; they differ in that the ray begins at its base
 * while the xline runs both ways. The template make builds either one, and many checks ask both
 * the same question to pin down where the answers part. The filing tests write into a recording
 * filer, compare the end of what was recorded, then rewind and read it into a new object.
 */
#include "database/entities/curves/OdDbCurves.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

class RayXlineTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  template <class T>
  static OdSmartPtr<T> make(const OdGePoint3d& base, const OdGeVector3d& direction) {
    // The direction need not have length 1, because setUnitDir normalises it: (0, 3, 4) is stored
    // as (0, 0.6, 0.8). A zero vector must not be passed, since setUnitDir throws OdError for it.
    OdSmartPtr<T> curve = T::createObject();
    curve->setBasePoint(base);
    curve->setUnitDir(direction);
    return curve;
  }
};

TEST_F(RayXlineTest, ParameterOfAPoint) {
  // ray and xline are the results expected from each type, while param is expected from both, even
  // where the result is eInvalidInput.
  struct Row {
    OdGePoint3d point;
    OdResult ray;
    OdResult xline;
    double param;
  };
  // clang-format off
  const Row rows[] = {
      {OdGePoint3d(3, 0, 0),  eOk,           eOk, 3.0},
      // Behind the base point: the ray refuses but leaves the quotient written.
      {OdGePoint3d(-3, 0, 0), eInvalidInput, eOk, -3.0},
      // The base point itself.
      {OdGePoint3d(0, 0, 0),  eOk,           eOk, 0.0},
      // Off the line: the quotient of x is written all the same.
      {OdGePoint3d(2, 1, 0),  eInvalidInput, eInvalidInput, 2.0},
  };
  // clang-format on
  const OdDbRayPtr ray = make<OdDbRay>(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis);
  const OdDbXlinePtr xline = make<OdDbXline>(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis);
  for (const Row& row : rows) {
    // Gives 30, -30, 0 and 21 for the four rows, so each failure names its row.
    SCOPED_TRACE(row.point.x * 10 + row.point.y);
    // 99 is no row's answer, and it is set again before the xline's turn, so a call that wrote
    // nothing could not pass on a value left by the ray.
    double param = 99.0;
    EXPECT_EQ(ray->getParamAtPoint(row.point, param), row.ray);
    EXPECT_EQ(param, row.param);
    param = 99.0;
    EXPECT_EQ(xline->getParamAtPoint(row.point, param), row.xline);
    EXPECT_EQ(param, row.param);
  }

  // A direction along z takes the quotient of z.
  const OdDbXlinePtr vertical = make<OdDbXline>(OdGePoint3d(1, 1, 1), OdGeVector3d::kZAxis);
  double param = 0.0;
  // x and y of the direction are 0 and cannot serve as divisors; z gives (-4 - 1) / 1 = -5.
  EXPECT_EQ(vertical->getParamAtPoint(OdGePoint3d(1, 1, -4), param), eOk);
  EXPECT_EQ(param, -5.0);
}

TEST_F(RayXlineTest, EndsParametersAndDistances) {
  const OdDbRayPtr ray = make<OdDbRay>(OdGePoint3d(1, 2, 3), OdGeVector3d::kYAxis);
  const OdDbXlinePtr xline = make<OdDbXline>(OdGePoint3d(1, 2, 3), OdGeVector3d::kYAxis);
  OdGePoint3d point;
  double value = 7.0;

  EXPECT_EQ(ray->getStartParam(value), eOk);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(ray->getStartPoint(point), eOk);
  EXPECT_EQ(point, OdGePoint3d(1, 2, 3));
  // The ray has a start but no end, and the xline has neither. These queries answer eNotApplicable
  // and not eInvalidInput, because the question itself does not fit the curve.
  EXPECT_EQ(ray->getEndParam(value), eNotApplicable);
  EXPECT_EQ(ray->getEndPoint(point), eNotApplicable);
  EXPECT_EQ(xline->getStartParam(value), eNotApplicable);
  EXPECT_EQ(xline->getStartPoint(point), eNotApplicable);
  EXPECT_EQ(xline->getEndParam(value), eNotApplicable);
  EXPECT_EQ(xline->getEndPoint(point), eNotApplicable);

  // A ray refuses a point behind its base, but a parameter of -1e-11 is within tolerance of 0 and
  // passes. The xline accepts -1 and steps back from (1, 2, 3) to (1, 1, 3).
  EXPECT_EQ(ray->getPointAtParam(-1.0, point), eInvalidInput);
  EXPECT_EQ(ray->getPointAtParam(-1e-11, point), eOk);
  EXPECT_EQ(xline->getPointAtParam(-1.0, point), eOk);
  EXPECT_EQ(point, OdGePoint3d(1, 1, 3));

  // The ray reports the distance without its sign and accepts the negative parameter that
  // getPointAtParam refuses. The xline keeps the sign when it turns a distance into a parameter.
  EXPECT_EQ(ray->getDistAtParam(-2.0, value), eOk);
  EXPECT_EQ(value, 2.0);
  EXPECT_EQ(xline->getParamAtDist(-4.0, value), eOk);
  EXPECT_EQ(value, -4.0);
  OdGeVector3d deriv;
  EXPECT_EQ(ray->getFirstDeriv(100.0, deriv), eOk);
  EXPECT_EQ(deriv, OdGeVector3d::kYAxis);
  EXPECT_EQ(xline->getSecondDeriv(1.0, deriv), eOk);
  EXPECT_TRUE(deriv.isZeroLength());
  EXPECT_FALSE(ray->isClosed());
  EXPECT_FALSE(xline->isPeriodic());
  // The area is answered with 0 and eOk, unlike the queries about a missing end.
  EXPECT_EQ(ray->getArea(value), eOk);
  EXPECT_EQ(value, 0.0);

  OdGeExtents3d extents;
  // A curve that runs to infinity has no box, so callers must be ready for getGeomExtents to fail
  // on these two.
  EXPECT_EQ(ray->getGeomExtents(extents), eInvalidExtents);
  EXPECT_EQ(xline->getGeomExtents(extents), eInvalidExtents);
  OdRxObjectPtrArray pieces;
  EXPECT_EQ(ray->explode(pieces), eNotApplicable);
  EXPECT_EQ(xline->explode(pieces), eNotApplicable);
}

TEST_F(RayXlineTest, DirectionStaysUnitAndPlaneIsLinear) {
  // The vector has length 5, and dividing by it gives (0, 0.6, 0.8).
  const OdDbXlinePtr xline = make<OdDbXline>(OdGePoint3d(1, 0, 0), OdGeVector3d(0, 3, 4));
  EXPECT_TRUE(xline->unitDir().isEqualTo(OdGeVector3d(0, 0.6, 0.8)));
  // The second point is the base point plus the unit direction, so it is always 1 away from the
  // base.
  EXPECT_TRUE(xline->secondPoint().isEqualTo(OdGePoint3d(1, 0.6, 0.8)));
  EXPECT_THROW(xline->setUnitDir(OdGeVector3d(0, 0, 0)), OdError);

  // Scaling by 2 moves the base point from x = 1 to x = 2 but must not leave a direction of length
  // 2.
  ASSERT_EQ(xline->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_TRUE(xline->basePoint().isEqualTo(OdGePoint3d(2, 0, 0)));
  EXPECT_NEAR(xline->unitDir().length(), 1.0, 1e-12);
  // A non-uniform scale turns the direction and keeps it a unit vector.
  const OdDbRayPtr ray = make<OdDbRay>(OdGePoint3d::kOrigin, OdGeVector3d(1, 1, 0));
  ASSERT_EQ(ray->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(3, 1, 1))), eOk);
  // The x part of the direction is tripled, so (1, 1, 0) turns towards (3, 1, 0) before it is
  // normalised again.
  EXPECT_TRUE(ray->unitDir().isEqualTo(OdGeVector3d(3, 1, 0).normal()));

  OdGePlane plane;
  OdInt32 planarity = 0;
  // Many planes contain a ray. The test fixes only what must hold for whichever is chosen: its
  // normal is at right angles to the ray.
  ASSERT_EQ(ray->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 2);
  EXPECT_TRUE(plane.normal().isPerpendicularTo(ray->unitDir()));
}

TEST_F(RayXlineTest, DrawsItsPrimitiveThroughTwoPoints) {
  const OdDbRayPtr ray = make<OdDbRay>(OdGePoint3d(1, 1, 0), OdGeVector3d::kXAxis);
  const OdDbXlinePtr xline = make<OdDbXline>(OdGePoint3d(1, 1, 0), OdGeVector3d::kYAxis);
  OdTestGiRecorder recorder;
  recorder.draw(ray.get());
  recorder.draw(xline.get());
  EXPECT_EQ(recorder.primitives(), (std::vector<std::string>{"ray", "xline"}));
  ASSERT_EQ(recorder.infiniteLines().size(), 2u);
  // The recorder keeps the lines in drawing order, ray first. The second point handed over is the
  // base plus the unit direction, here (1, 1, 0) + (1, 0, 0).
  EXPECT_EQ(recorder.infiniteLines()[0].second, OdGePoint3d(2, 1, 0));
  EXPECT_EQ(recorder.infiniteLines()[1].second, OdGePoint3d(1, 2, 0));
}

TEST_F(RayXlineTest, DwgRoundTrips) {
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1027}) {
      SCOPED_TRACE(int(type) * 100 + int(version));
      const OdDbXlinePtr xline = make<OdDbXline>(OdGePoint3d(1, 2, 3), OdGeVector3d(1, 1, 1));
      const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, drawing.database);
      filer->setBitStream(true);
      xline->writeDwgFields(filer.get());
      const std::vector<Kind> kinds = filer->kinds();
      // The tail is the same for both filer types and both releases, even with the bit stream
      // switched on. Unlike the line, the xline has no compact form for its point.
      EXPECT_EQ(std::vector<Kind>(kinds.end() - 2, kinds.end()),
                (std::vector<Kind>{Kind::Point3d, Kind::Vector3d}));
      filer->rewind();
      // The new object has its own base point and direction, so the values compared below must
      // have come from the filer.
      const OdDbXlinePtr copy = OdDbXline::createObject();
      ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
      EXPECT_EQ(copy->basePoint(), xline->basePoint());
      EXPECT_EQ(copy->unitDir(), xline->unitDir());
    }
  }
}

TEST_F(RayXlineTest, DxfGroups) {
  const OdDbRayPtr ray = make<OdDbRay>(OdGePoint3d(1, 2, 3), OdGeVector3d(0, -1, 0));
  // Nothing at all up to AC1009.
  const OdTestDxfFilerPtr r12 =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  // Not even the common entity groups may appear, which is why the whole list is checked here and
  // not just its end.
  ray->writeDxfFields(r12.get());
  make<OdDbXline>(OdGePoint3d(), OdGeVector3d::kXAxis)->writeDxfFields(r12.get());
  EXPECT_TRUE(r12->groupCodes().empty());

  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  ray->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{100, 10, 11}));
  // The last group is 11, the direction. It is written with 16 digits, so that a unit vector
  // survives the trip through text.
  EXPECT_EQ(dxf->items().back().precision, 16);
  dxf->rewind();
  const OdDbRayPtr copy = OdDbRay::createObject();
  ASSERT_EQ(copy->readDxfFields(dxf.get()), eOk);
  EXPECT_EQ(copy->basePoint(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(copy->unitDir(), OdGeVector3d(0, -1, 0));

  // Other groups in the subclass data: the xline hands them to the common groups, the ray skips
  // them.
  for (const bool isXline : {true, false}) {
    SCOPED_TRACE(isXline);
    const OdTestDxfFilerPtr in =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
    // The marker has to name the class that reads it, so it changes together with the object
    // created below.
    in->writeSubclassMarker(OdString(isXline ? u"AcDbXline" : u"AcDbRay"));
    // Group 48 is the linetype scale. 2.5 differs from the default 1.0, so the value read back
    // shows whether the group was used or skipped.
    in->writeDouble(48, 2.5);
    in->writePoint3d(10, OdGePoint3d(4, 5, 6));
    in->rewind();
    // Both branches are wrapped in OdDbEntityPtr because the conditional operator needs one common
    // type.
    OdDbEntityPtr entity =
        isXline ? OdDbEntityPtr(OdDbXline::createObject()) : OdDbEntityPtr(OdDbRay::createObject());
    // Skipping the group is no error for the ray: it too returns eOk.
    ASSERT_EQ(entity->readDxfFields(in.get()), eOk);
    EXPECT_EQ(entity->linetypeScale(), isXline ? 2.5 : 1.0);
  }
}

} // namespace
