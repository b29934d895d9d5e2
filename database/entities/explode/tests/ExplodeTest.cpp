/*
 * Tests how an entity breaks into simpler database objects, both into an array of pieces and
 * straight into a block. The test entity draws from points held in its implementation object, so a
 * case sets points, explodes, and inspects the class, geometry and traits of what comes back. Real
 * arcs and polylines are exploded too, which contrasts curves kept whole with polylines cut at
 * their vertices. The fixture gives each test a drawing of its own.
 */
#include "database/entities/explode/OdGiDrawObjectForExplode.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/values/OdGePoint2d.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ExplodeTest : public ::testing::Test {
protected:
  // Members are built in order of declaration and destroyed in reverse, so the scope is in place
  // before the drawing exists and outlives it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
};

TEST_F(ExplodeTest, PrimitivesBecomeEntitiesWithTheTraits) {
  const OdDbObjectId walls = drawing.addLayer(u"WALLS");
  const OdTestEntityPtr entity = drawing.newEntity();
  entity->setDatabaseDefaults(drawing.database.get());
  entity->setLayerId(walls);
  entity->setColorIndex(3);

  struct Row {
    std::initializer_list<OdGePoint3d> points;
    OdRxClass* made;
  };
  // The points choose the class: two give a line, three at the same height z = 2 a 2d polyline,
  // and four whose z runs 0, 0, 1, 3 a 3d polyline.
  const Row rows[] = {
      {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)}, OdDbLine::classDescriptor()},
      {{OdGePoint3d(0, 0, 2), OdGePoint3d(1, 0, 2), OdGePoint3d(1, 1, 2)},
       OdDb2dPolyline::classDescriptor()},
      {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 1), OdGePoint3d(0, 2, 3)},
       OdDb3dPolyline::classDescriptor()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.points.size());
    // One entity serves all rows, so the points of the row before must go; otherwise the second
    // row would draw five points instead of three.
    entity->testImpl()->m_points.clear();
    for (const OdGePoint3d& point : row.points)
      entity->testImpl()->m_points.append(point);
    OdRxObjectPtrArray pieces;
    ASSERT_EQ(entity->explodeGeometry(pieces), eOk);
    ASSERT_EQ(pieces.length(), 1u);
    ASSERT_EQ(pieces[0]->getRxClass(), row.made);
    const OdDbEntityPtr piece = OdDbEntity::cast(pieces[0].get());
    EXPECT_EQ(piece->layerId(), walls);
    EXPECT_EQ(piece->colorIndex(), 3);
  }
}

TEST_F(ExplodeTest, CurvesExplodeIntoCopiesOfThemselves) {
  const OdDbArcPtr arc = OdDbArc::createObject();
  arc->setCenter(OdGePoint3d(1, 2, 0));
  arc->setRadius(3.0);
  arc->setStartAngle(0.5);
  arc->setEndAngle(2.0);
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(arc->explodeGeometry(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  const OdDbArcPtr piece = OdDbArc::cast(pieces[0].get());
  ASSERT_FALSE(piece.isNull());
  EXPECT_EQ(piece->center(), OdGePoint3d(1, 2, 0));
  EXPECT_NEAR(piece->startAngle(), 0.5, 1e-12);
  EXPECT_NEAR(piece->endAngle(), 2.0, 1e-12);

  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->addVertexAt(0, OdGePoint2d(0, 0), 0.5);
  polyline->addVertexAt(1, OdGePoint2d(4, 0));
  // Emptied so that the length checked below counts the polyline's piece alone.
  pieces.clear();
  // The plain geometry drawer keeps a polyline whole.
  OdGiDrawObjectForExplodeGeometry drawer;
  ASSERT_EQ(drawer.explode(polyline.get(), pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  const OdDbPolylinePtr copy = OdDbPolyline::cast(pieces[0].get());
  ASSERT_FALSE(copy.isNull());
  // The piece is a new object, not the source handed back: the pointers differ while the vertex
  // count and the bulge agree.
  EXPECT_NE(copy.get(), polyline.get());
  EXPECT_EQ(copy->numVerts(), 2u);
  EXPECT_EQ(copy->getBulgeAt(0), 0.5);
}

TEST_F(ExplodeTest, NothingDrawnCannotExplode) {
  const OdTestEntityPtr entity = drawing.newEntity();
  OdRxObjectPtrArray pieces;
  // A piece already in the array shows that a failed explode neither clears the array nor adds to
  // it.
  pieces.append(OdDbLine::createObject());
  EXPECT_EQ(entity->explodeGeometry(pieces), eCanNotExplodeEntity);
  EXPECT_EQ(pieces.length(), 1u);
}

TEST_F(ExplodeTest, FailedExplodeAppendsNothingToTheBlock) {
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
  ASSERT_FALSE(block.isNull());
  const OdTestEntityPtr entity = drawing.newEntity();
  OdDbObjectIdArray ids;
  // The two calls report different codes for the same empty entity, and the id array stays empty
  // after both.
  EXPECT_EQ(entity->explodeToBlock(block.get(), &ids), eNotApplicable);
  EXPECT_EQ(entity->explodeGeometryToBlock(block.get(), &ids), eCanNotExplodeEntity);
  EXPECT_TRUE(ids.isEmpty());
}

TEST_F(ExplodeTest, PolylinesExplodeIntoTheirSegments) {
  const double pi = 3.14159265358979323846;
  struct Row {
    double bulge;
    double startAngle;
    double endAngle;
  };
  // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle: the chord from
  // (0,0) to (2,0) gives centre (1,0) and radius 1. Positive runs counterclockwise from angle pi
  // to 0; negative runs clockwise, and since an arc is stored counterclockwise its ends swap to 0
  // and pi.
  for (const Row& row : {Row{1.0, pi, 0.0}, Row{-1.0, 0.0, pi}}) {
    SCOPED_TRACE(row.bulge);
    const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0), row.bulge);
    polyline->addVertexAt(1, OdGePoint2d(2, 0));
    polyline->addVertexAt(2, OdGePoint2d(2, 2));
    polyline->setElevation(1.0);
    OdRxObjectPtrArray pieces;
    ASSERT_EQ(polyline->explodeGeometry(pieces), eOk);
    ASSERT_EQ(pieces.length(), 2u);
    const OdDbArcPtr arc = OdDbArc::cast(pieces[0].get());
    ASSERT_FALSE(arc.isNull());
    EXPECT_TRUE(arc->center().isEqualTo(OdGePoint3d(1, 0, 1)));
    EXPECT_NEAR(arc->radius(), 1.0, 1e-12);
    // The remainder folds the difference into -pi to pi, so an angle returned as 2 * pi matches an
    // expected 0.
    EXPECT_NEAR(std::remainder(arc->startAngle() - row.startAngle, 2 * pi), 0.0, 1e-9);
    EXPECT_NEAR(std::remainder(arc->endAngle() - row.endAngle, 2 * pi), 0.0, 1e-9);
    const OdDbLinePtr line = OdDbLine::cast(pieces[1].get());
    ASSERT_FALSE(line.isNull());
    EXPECT_EQ(line->startPoint(), OdGePoint3d(2, 0, 1));
    EXPECT_EQ(line->endPoint(), OdGePoint3d(2, 2, 1));
  }
}

TEST_F(ExplodeTest, PiecesGoIntoTheBlockInOrder) {
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
  const OdTestEntityPtr entity = drawing.newEntity();
  // With this flag the entity draws its points as separate segments, so four points make three
  // lines.
  entity->testImpl()->m_drawSegments = true;
  for (const OdGePoint3d& point :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 1), OdGePoint3d(0, 1, 1)})
    entity->testImpl()->m_points.append(point);
  OdDbObjectIdArray ids;
  ASSERT_EQ(entity->explodeGeometryToBlock(block.get(), &ids), eOk);
  ASSERT_EQ(ids.length(), 3u);
  const OdDbLinePtr last = OdDbLine::cast(ids[2].openObjectOrThrow().get());
  ASSERT_FALSE(last.isNull());
  EXPECT_EQ(last->endPoint(), OdGePoint3d(0, 1, 1));
  EXPECT_EQ(last->ownerId(), drawing.modelSpaceId);
  // The id array is optional: the same call must succeed without one.
  ASSERT_EQ(entity->explodeGeometryToBlock(block.get()), eOk);
}

} // namespace
