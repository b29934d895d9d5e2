// The clip outline of a viewport: chains of polylines become closed loops, wide polylines their
// centre lines, curves their tessellation.

#include "display/bridge/layout/ClippingBoundaryBuilder.h"
#include "display/bridge/tests/OdTestBridgeEngine.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace {

// Feeds database entities and raw point chains into the clipping builder and checks the loops that
// come out. Entities are appended to model space first, because build takes an object id, and the
// builder receives its drawing context before build is called. The points of all loops lie in one
// flat array that the loop sizes cut into runs, and a closed loop repeats its first point at its
// end.
class ClipBoundaryBuilder : public OdTestBridgeEngine {
protected:
  OdDbObjectId append(OdDbEntity* entity) {
    entity->setDatabaseDefaults(m_database.get());
    return OdDbBlockTableRecord::cast(
               m_database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(entity);
  }
  OdDbObjectId square(double width, bool closed = true) {
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    polyline->addVertexAt(1, OdGePoint2d(4, 0));
    polyline->addVertexAt(2, OdGePoint2d(4, 4));
    polyline->addVertexAt(3, OdGePoint2d(0, 4));
    polyline->setClosed(closed);
    polyline->setConstantWidth(width);
    return append(polyline.get());
  }
};

TEST_F(ClipBoundaryBuilder, AClosedPolylineGivesOneClosedLoop) {
  for (const double width : {0.0, 0.5}) {
    SCOPED_TRACE(width);
    ClippingBoundaryBuilder builder;
    builder.setContext(m_context.get());
    ASSERT_TRUE(builder.build(square(width)));
    ASSERT_EQ(builder.loopCount(), 1);
    ASSERT_EQ(builder.loopSizes().length(), 1u);
    // Four corners plus the first one again: 4 + 1 = 5, for either width.
    EXPECT_EQ(builder.loopSizes()[0], 5);
    EXPECT_EQ(builder.points()[0], builder.points().last());
    // The centre line of a wide polyline, not its outline.
    EXPECT_EQ(builder.points()[2], OdGePoint3d(4, 4, 0));
  }
}

// A wide arc segment is sampled along its centre line, on the side its bulge says.
TEST_F(ClipBoundaryBuilder, AWideArcGivesItsCentreLine) {
  OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  // A bulge of 1 is the tangent of a quarter of the arc's angle, so this is a half circle.
  // Positive means counter-clockwise, so from (0, 0) to (4, 0) it dips below the x axis around (2,
  // 0) with radius 2.
  polyline->addVertexAt(0, OdGePoint2d(0, 0), 1.0);
  polyline->addVertexAt(1, OdGePoint2d(4, 0));
  polyline->setClosed(true);
  polyline->setConstantWidth(0.5);
  ClippingBoundaryBuilder builder;
  builder.setContext(m_context.get());
  ASSERT_TRUE(builder.build(append(polyline.get())));
  ASSERT_EQ(builder.loopCount(), 1);
  EXPECT_GE(builder.loopSizes()[0], 5);
  bool bottom = false;
  for (const OdGePoint3d& point : builder.points()) {
    EXPECT_LE(point.y, 1e-9);
    // The straight closing segment lies on y = 0 and may hold points nearer the centre, so only
    // points below the axis are measured against the radius.
    if (point.y < -1e-9)
      EXPECT_NEAR(point.distanceTo(OdGePoint3d(2, 0, 0)), 2.0, 1e-6);
    bottom = bottom || point.isEqualTo(OdGePoint3d(2, -2, 0), OdGeTol(0.1));
  }
  EXPECT_TRUE(bottom);
}

TEST_F(ClipBoundaryBuilder, ChainsJoinUnlessTheyCloseThemselves) {
  ClippingBoundaryBuilder::Loops loops;
  const OdGePoint3d first[] = {{0, 0, 0}, {1, 0, 0}};
  const OdGePoint3d second[] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  const OdGePoint3d closed[] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  const OdGePoint3d single[] = {{5, 5, 0}};
  // This chain ends where the second starts, and the shared point is stored once: 2 + 3 - 1 = 4.
  loops.polylineOut(2, first);
  loops.polylineOut(3, second);
  EXPECT_EQ(loops.m_loopCount, 1);
  EXPECT_EQ(loops.m_loopSizes[0], 4);
  // It starts where the previous loop ended, yet must not be joined to it, because its own ends
  // meet.
  loops.polylineOut(3, closed);
  // A single point adds neither a loop nor a point, so the total stays 4 + 3 = 7.
  loops.polylineOut(1, single);
  EXPECT_EQ(loops.m_loopCount, 2);
  EXPECT_EQ(loops.m_loopSizes[1], 3);
  EXPECT_EQ(loops.m_points.length(), 7u);
}

TEST_F(ClipBoundaryBuilder, ACircleIsTessellatedIntoOneLoop) {
  OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(10, 10, 0));
  circle->setRadius(3.0);
  ClippingBoundaryBuilder builder;
  builder.setContext(m_context.get());
  // Without a view of the graphics system the builder's own deviation is 0.
  EXPECT_FALSE(builder.setDeviationSource(nullptr, false));
  EXPECT_EQ(builder.deviation(0, OdGePoint3d::kOrigin), 0.0);
  ASSERT_TRUE(builder.build(append(circle.get())));
  ASSERT_EQ(builder.loopCount(), 1);
  EXPECT_GE(builder.loopSizes()[0], 8);
  for (const OdGePoint3d& point : builder.points())
    EXPECT_NEAR(point.distanceTo(OdGePoint3d(10, 10, 0)), 3.0, 0.05);
}

TEST_F(ClipBoundaryBuilder, NothingToBuildFromGivesNoLoops) {
  ClippingBoundaryBuilder builder;
  builder.setContext(m_context.get());
  // A null id is reported by the return value, while an object of the wrong class throws.
  EXPECT_FALSE(builder.build(OdDbObjectId()));
  EXPECT_EQ(builder.loopCount(), 0);
  EXPECT_THROW(builder.build(m_database->getModelSpaceId()), OdError_NotThatKindOfClass);
}

} // namespace
