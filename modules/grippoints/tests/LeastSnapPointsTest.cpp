/*
 * Checks which object snap points lines, arcs, polylines, circles and points report while the grip
 * points module runs. The fixture starts the module before each test and stops it afterwards, so
 * the entities under test find its extensions attached. Each geometry test builds an entity, asks
 * it for one snap mode through the snap helper and hands the answer to expectPoints, which
 * compares points in order. The last test stops the module itself and expects the same query to
 * report that it is not implemented.
 */
#include "modules/grippoints/OdGripPointsModule.h"

#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

class LeastSnapPoints : public ::testing::Test {
protected:
  void SetUp() override {
    module = OdGripPointsModule::createModule(OdGripPointsModule::kModuleName);
    module->initApp();
  }
  // Runs before the fixture's members are destroyed, so the module stops while the scope is still
  // alive. The null check lets a test stop the module itself.
  void TearDown() override {
    if (module) {
      module->uninitApp();
      module->deleteModule();
    }
  }

  struct Answer {
    OdResult result;
    std::vector<OdGePoint3d> points;
  };
  // Pick point and last point are both the origin and both matrices are identity, so a mode that
  // depends on the pick, such as nearest, is measured from (0, 0, 0).
  static Answer snap(const OdDbEntity* entity, OdDb::OsnapMode mode) {
    OdGePoint3dArray points;
    Answer answer;
    answer.result =
        entity->getOsnapPoints(mode, 0, OdGePoint3d(), OdGePoint3d(), OdGeMatrix3d::kIdentity,
                               points, OdGeMatrix3d::kIdentity);
    answer.points.assign(points.begin(), points.end());
    return answer;
  }
  // An empty expected list still demands eOk: a mode that yields nothing for an entity counts as
  // success.
  static void expectPoints(const Answer& answer, const std::vector<OdGePoint3d>& expected) {
    EXPECT_EQ(answer.result, eOk);
    // Ends this helper on a size mismatch, so the loop can't index past the shorter list; the
    // calling test carries on.
    ASSERT_EQ(answer.points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(answer.points[i].isEqualTo(expected[i]))
          << i << ": " << answer.points[i].x << ", " << answer.points[i].y << ", "
          << answer.points[i].z;
  }

  OdTestEntityScope scope;
  OdRxModule* module = nullptr;
};

TEST_F(LeastSnapPoints, TheModuleIsNamedGripPoints) {
  EXPECT_EQ(module->moduleName(), OdString(u"GripPoints"));
}

TEST_F(LeastSnapPoints, LineGivesItsEndsAndItsMiddle) {
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(1.0, 2.0, 0.0));
  line->setEndPoint(OdGePoint3d(5.0, 8.0, 2.0));
  expectPoints(snap(line.get(), OdDb::kOsnapEnd),
               {OdGePoint3d(1.0, 2.0, 0.0), OdGePoint3d(5.0, 8.0, 2.0)});
  expectPoints(snap(line.get(), OdDb::kOsnapMid), {OdGePoint3d(3.0, 5.0, 1.0)});
  expectPoints(snap(line.get(), OdDb::kOsnapCenter), {});
  // The pick point (0, 0, 0) lies before the start: the nearest point is the start.
  expectPoints(snap(line.get(), OdDb::kOsnapNear), {OdGePoint3d(1.0, 2.0, 0.0)});
}

TEST_F(LeastSnapPoints, ArcGivesItsEndsItsMiddleAndItsCentre) {
  const OdDbArcPtr arc = OdDbArc::createObject();
  arc->setCenter(OdGePoint3d(10.0, 0.0, 0.0));
  arc->setRadius(2.0);
  arc->setStartAngle(0.0);
  arc->setEndAngle(std::numbers::pi);
  expectPoints(snap(arc.get(), OdDb::kOsnapEnd),
               {OdGePoint3d(12.0, 0.0, 0.0), OdGePoint3d(8.0, 0.0, 0.0)});
  // Halfway through the sweep from 0 to pi is pi/2, which puts the point at (10, 0 + 2).
  expectPoints(snap(arc.get(), OdDb::kOsnapMid), {OdGePoint3d(10.0, 2.0, 0.0)});
  expectPoints(snap(arc.get(), OdDb::kOsnapCenter), {OdGePoint3d(10.0, 0.0, 0.0)});
}

TEST_F(LeastSnapPoints, ClosedPolylineGivesEveryVertexAndTheMiddlesOfItsOpenSegments) {
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->addVertexAt(0, OdGePoint2d(0.0, 0.0));
  polyline->addVertexAt(1, OdGePoint2d(4.0, 0.0));
  polyline->addVertexAt(2, OdGePoint2d(4.0, 2.0));
  polyline->addVertexAt(3, OdGePoint2d(0.0, 2.0));
  polyline->setClosed(true);
  expectPoints(snap(polyline.get(), OdDb::kOsnapEnd),
               {OdGePoint3d(0.0, 0.0, 0.0), OdGePoint3d(4.0, 0.0, 0.0), OdGePoint3d(4.0, 2.0, 0.0),
                OdGePoint3d(0.0, 2.0, 0.0)});
  // The closing segment offers no midpoint snap.
  expectPoints(
      snap(polyline.get(), OdDb::kOsnapMid),
      {OdGePoint3d(2.0, 0.0, 0.0), OdGePoint3d(4.0, 1.0, 0.0), OdGePoint3d(2.0, 2.0, 0.0)});
  expectPoints(snap(polyline.get(), OdDb::kOsnapCenter), {});
  // Four vertices leave three open segments, so the count is the same as for the closed outline.
  polyline->setClosed(false);
  EXPECT_EQ(snap(polyline.get(), OdDb::kOsnapMid).points.size(), 3u);
}

TEST_F(LeastSnapPoints, PolylineArcSegmentGivesItsMiddleOnTheArcButNoCentre) {
  // A half circle from (0, 0) to (4, 0), bulge 1 (counter-clockwise, below the chord).
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  // The bulge belongs to the segment that starts at this vertex. It is the tangent of a quarter of
  // the sweep: 4 * atan(1) = pi, so the radius is 2 about (2, 0) and the middle lies at (2, -2).
  polyline->addVertexAt(0, OdGePoint2d(0.0, 0.0), 1.0);
  polyline->addVertexAt(1, OdGePoint2d(4.0, 0.0));
  expectPoints(snap(polyline.get(), OdDb::kOsnapMid), {OdGePoint3d(2.0, -2.0, 0.0)});
  expectPoints(snap(polyline.get(), OdDb::kOsnapCenter), {});
}

TEST_F(LeastSnapPoints, OtherEntitiesFallBackToTheEntityExtension) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(3.0, 4.0, 0.0));
  circle->setRadius(1.0);
  expectPoints(snap(circle.get(), OdDb::kOsnapEnd), {});
  expectPoints(snap(circle.get(), OdDb::kOsnapCenter), {OdGePoint3d(3.0, 4.0, 0.0)});
  const OdDbPointPtr point = OdDbPoint::createObject();
  point->setPosition(OdGePoint3d(7.0, 8.0, 9.0));
  expectPoints(snap(point.get(), OdDb::kOsnapNode), {OdGePoint3d(7.0, 8.0, 9.0)});
  expectPoints(snap(point.get(), OdDb::kOsnapCenter), {});
}

TEST_F(LeastSnapPoints, StoppedModuleLeavesEntitiesWithoutSnapPoints) {
  module->uninitApp();
  module->deleteModule();
  // Keeps TearDown from stopping and deleting the module a second time.
  module = nullptr;
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setEndPoint(OdGePoint3d(1.0, 0.0, 0.0));
  const Answer answer = snap(line.get(), OdDb::kOsnapEnd);
  // Distinct from an empty answer with eOk, which is why expectPoints can't be used here.
  EXPECT_EQ(answer.result, eNotImplementedYet);
  EXPECT_TRUE(answer.points.empty());
}

} // namespace
