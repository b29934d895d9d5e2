/*
 * Checks the curve side of the lightweight polyline: parameters, distances, derivatives, area,
 * reversal, transforms, exploding and sub-entity paths. The tests build small shapes with
 * newPolyline or corner, whose answers can be worked out by hand. One parameter scheme runs
 * through them: the whole part picks a segment and the fraction is the position along it. A bulge
 * or a width pair is stored at the vertex where its segment starts, which explains the index
 * shifts after a reversal.
 */
#include "database/entities/polylines/OdDbPolylines.h"

#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

void expectVector(const OdGeVector3d& actual, const OdGeVector3d& expected, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

class LwPolylineCurveTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;

  // Each point goes in at index numVerts(), that is at the end, so the vertices keep the order of
  // the list. Bulges and widths are left for the test to set.
  static OdDbPolylinePtr newPolyline(std::initializer_list<OdGePoint2d> points,
                                     bool closed = false) {
    OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
    for (const OdGePoint2d& point : points)
      polyline->addVertexAt(polyline->numVerts(), point);
    polyline->setClosed(closed);
    return polyline;
  }
  // (0,0), (10,0), (10,10).
  static OdDbPolylinePtr corner(bool closed = false) {
    return newPolyline({OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10)}, closed);
  }
};

// ---------------------------------------------------------------------------------------------
// LwPolylineCurve

TEST_F(LwPolylineCurveTest, ParametersPointsAndDistancesOfAnOpenAndClosedCorner) {
  struct Row {
    bool closed;
    double param;
    OdGePoint3d point;
    double dist;
  };
  // The two sides are 10 long and the closing one 10 * sqrt(2). Parameter 1.5 is half way along
  // the second side, so the distance is 10 + 5 = 15. Parameter 2.5 is half way back from (10,10)
  // to (0,0), so it is 20 + 5 * sqrt(2) at (5,5).
  const Row rows[] = {
      {false, 0.0, {0, 0, 0}, 0.0},
      {false, 1.5, {10, 5, 0}, 15.0},
      {false, 2.0, {10, 10, 0}, 20.0},
      {true, 2.5, {5, 5, 0}, 20.0 + 5.0 * std::sqrt(2.0)},
      {true, 3.0, {0, 0, 0}, 20.0 + 10.0 * std::sqrt(2.0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.closed << " " << row.param);
    const OdDbPolylinePtr polyline = corner(row.closed);
    OdGePoint3d point;
    ASSERT_EQ(polyline->getPointAtParam(row.param, point), eOk);
    expectPoint(point, row.point);
    double dist = 0.0;
    ASSERT_EQ(polyline->getDistAtParam(row.param, dist), eOk);
    EXPECT_NEAR(dist, row.dist, 1e-9);
    double param = 0.0;
    ASSERT_EQ(polyline->getParamAtDist(row.dist, param), eOk);
    // At the full length of a closed polyline the answer has to be 3, not 0, although both name
    // the same point.
    EXPECT_NEAR(param, row.closed && row.param == 3.0 ? 3.0 : row.param, 1e-9);
    // The row with parameter 3 is left out: its point is also the start, so the point alone does
    // not tell 0 from 3.
    if (row.param < 3.0) {
      ASSERT_EQ(polyline->getParamAtPoint(row.point, param), eOk);
      EXPECT_NEAR(param, row.param, 1e-9);
    }
  }

  const OdDbPolylinePtr open = corner();
  double value = 0.0;
  ASSERT_EQ(open->getEndParam(value), eOk);
  // The end parameter is the number of segments: 2 for three open vertices, 3 once the closing
  // side counts.
  EXPECT_EQ(value, 2.0);
  // The open length is 20, so 25 lies past the end and -1 before the start. Both are refused, not
  // clamped to the nearer end.
  EXPECT_EQ(open->getParamAtDist(25.0, value), eInvalidInput);
  EXPECT_EQ(open->getParamAtDist(-1.0, value), eInvalidInput);
  OdGePoint3d point;
  EXPECT_EQ(open->getPointAtParam(2.5, point), eInvalidInput);
  EXPECT_EQ(open->getPointAtParam(-0.1, point), eInvalidInput);
  // (5,5) lies on the closing side, which the open corner does not have.
  EXPECT_EQ(open->getParamAtPoint(OdGePoint3d(5, 5, 0), value), eInvalidInput);
  ASSERT_EQ(corner(true)->getEndParam(value), eOk);
  EXPECT_EQ(value, 3.0);
  ASSERT_EQ(open->getEndPoint(point), eOk);
  expectPoint(point, OdGePoint3d(10, 10, 0));
  ASSERT_EQ(corner(true)->getEndPoint(point), eOk);
  expectPoint(point, OdGePoint3d(0, 0, 0));
  ASSERT_EQ(corner(true)->getArea(value), eOk);
  EXPECT_NEAR(value, 50.0, 1e-9);
}

TEST_F(LwPolylineCurveTest, BulgedSegments) {
  // A counter-clockwise square whose first side bulges outwards in a half circle.
  const OdDbPolylinePtr square = newPolyline(
      {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)}, true);
  // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees, with radius 5
  // over the side of 10. Running counter-clockwise along +X puts the arc below the side, and it
  // adds pi * 25 / 2 = 12.5 * pi to the area.
  square->setBulgeAt(0, 1.0);
  double area = 0.0;
  ASSERT_EQ(square->getArea(area), eOk);
  EXPECT_NEAR(area, 100.0 + 12.5 * kPi, 1e-9);

  // Half way along the half circle: its lowest point, tangent along +X, curvature up.
  OdGePoint3d point;
  ASSERT_EQ(square->getPointAtParam(0.5, point), eOk);
  expectPoint(point, OdGePoint3d(5, -5, 0));
  double dist = 0.0;
  ASSERT_EQ(square->getDistAtParam(1.0, dist), eOk);
  EXPECT_NEAR(dist, 5.0 * kPi, 1e-9);
  double param = 0.0;
  ASSERT_EQ(square->getParamAtDist(2.5 * kPi, param), eOk);
  EXPECT_NEAR(param, 0.5, 1e-9);
  ASSERT_EQ(square->getParamAtPoint(OdGePoint3d(5, -5, 0), param), eOk);
  EXPECT_NEAR(param, 0.5, 1e-9);
  OdGeVector3d derivative;
  // On the arc the expected length is the radius 5, so the derivative is by angle; by parameter it
  // would be 5 * pi. The second derivative points from (5,-5) to the centre (5,0). A straight side
  // gives its whole vector, (0,10), and a zero second derivative.
  ASSERT_EQ(square->getFirstDeriv(0.5, derivative), eOk);
  expectVector(derivative, OdGeVector3d(5, 0, 0));
  ASSERT_EQ(square->getSecondDeriv(0.5, derivative), eOk);
  expectVector(derivative, OdGeVector3d(0, 5, 0));
  ASSERT_EQ(square->getSecondDeriv(1.5, derivative), eOk);
  expectVector(derivative, OdGeVector3d(0, 0, 0));
  ASSERT_EQ(square->getFirstDeriv(1.5, derivative), eOk);
  expectVector(derivative, OdGeVector3d(0, 10, 0));
  EXPECT_TRUE(square->onSegmentAt(0, OdGePoint2d(5, -5), param));
  EXPECT_NEAR(param, 0.5, 1e-9);
  EXPECT_FALSE(square->onSegmentAt(1, OdGePoint2d(5, -5), param));
  EXPECT_FALSE(square->onSegmentAt(5, OdGePoint2d(0, 0), param));

  // Derivatives of a point segment do not apply.
  const OdDbPolylinePtr stub = newPolyline({OdGePoint2d(1, 1), OdGePoint2d(1, 1)});
  EXPECT_EQ(stub->getFirstDeriv(0.5, derivative), eNotApplicable);
}

TEST_F(LwPolylineCurveTest, DegeneratePolylines) {
  const OdDbPolylinePtr empty = OdDbPolyline::createInstance();
  double value = 0.0;
  OdGePoint3d point;
  EXPECT_EQ(empty->getStartParam(value), eOk);
  EXPECT_EQ(empty->getEndParam(value), eDegenerateGeometry);
  EXPECT_EQ(empty->getStartPoint(point), eDegenerateGeometry);
  ASSERT_EQ(empty->getArea(value), eOk);
  EXPECT_EQ(value, 0.0);
  OdRxObjectPtrArray pieces;
  EXPECT_EQ(empty->explode(pieces), eDegenerateGeometry);

  const OdDbPolylinePtr one = newPolyline({OdGePoint2d(3, 4)});
  EXPECT_EQ(one->getEndParam(value), eDegenerateGeometry);
  ASSERT_EQ(one->getStartPoint(point), eOk);
  expectPoint(point, OdGePoint3d(3, 4, 0));
  // The array was also passed to the failed call above, so a length of 1 shows that nothing was
  // left over from it. The single vertex gives a line of no length.
  ASSERT_EQ(one->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  const OdDbLinePtr line = OdDbLine::cast(pieces[0]);
  ASSERT_FALSE(line.isNull());
  EXPECT_EQ(line->startPoint(), line->endPoint());
}

TEST_F(LwPolylineCurveTest, ReverseKeepsTheShape) {
  const OdDbPolylinePtr polyline = corner();
  // Segment 0 runs from (0,0) to (10,0). Reversed, it starts at (10,0), which is vertex 1, so its
  // bulge moves to index 1 with the sign turned, and its widths 1 and 2 become 2 and 1.
  // Identifiers stay with their vertices: 7 goes from index 2 to index 0.
  polyline->setBulgeAt(0, 1.0);
  polyline->setWidthsAt(0, 1.0, 2.0);
  polyline->setVertexIdentifierAt(2, 7);
  polyline->reverseCurve();
  const OdGePoint2d expected[] = {OdGePoint2d(10, 10), OdGePoint2d(10, 0), OdGePoint2d(0, 0)};
  for (OdUInt32 i = 0; i < 3; ++i) {
    OdGePoint2d point;
    polyline->getPointAt(i, point);
    EXPECT_EQ(point, expected[i]);
  }
  EXPECT_EQ(polyline->getBulgeAt(0), 0.0);
  EXPECT_EQ(polyline->getBulgeAt(1), -1.0);
  EXPECT_EQ(polyline->getBulgeAt(2), 0.0);
  double start = 0.0;
  double end = 0.0;
  polyline->getWidthsAt(1, start, end);
  EXPECT_EQ(start, 2.0);
  EXPECT_EQ(end, 1.0);
  EXPECT_EQ(polyline->getVertexIdentifierAt(0), 7);
  // The half circle still bulges below the X axis: the same point half way along it.
  OdGePoint3d point;
  ASSERT_EQ(polyline->getPointAtParam(1.5, point), eOk);
  expectPoint(point, OdGePoint3d(5, -5, 0));

  // Closed: the closing segment becomes the last one.
  const OdDbPolylinePtr closed = corner(true);
  // The closing side starts at the last vertex before and after the reversal, first at (10,10) and
  // then at (0,0), so its bulge stays at index 2 and just changes sign.
  closed->setBulgeAt(2, 0.5);
  closed->reverseCurve();
  EXPECT_EQ(closed->getBulgeAt(2), -0.5);
  EXPECT_EQ(closed->getBulgeAt(0), 0.0);
}

TEST_F(LwPolylineCurveTest, TransformMirrorsBulgesAndScalesWidths) {
  const OdDbPolylinePtr polyline = corner();
  polyline->setBulgeAt(0, 1.0);
  polyline->setConstantWidth(1.0);
  polyline->setElevation(2.0);
  OdGePoint3d before;
  ASSERT_EQ(polyline->getPointAtParam(0.5, before), eOk);

  // A mirror in X: the arc stays on the same side of its chord in the mirrored drawing.
  const OdGeMatrix3d mirror =
      OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis));
  ASSERT_EQ(polyline->transformBy(mirror), eOk);
  // Two results describe the same mirrored arc: the normal kept and the bulge negated, or the
  // normal turned and the bulge kept. Either is accepted; the point check below settles the shape.
  EXPECT_EQ(polyline->getBulgeAt(0), polyline->normal().z > 0.0 ? -1.0 : 1.0);
  OdGePoint3d after;
  ASSERT_EQ(polyline->getPointAtParam(0.5, after), eOk);
  before.transformBy(mirror);
  expectPoint(after, before);

  const OdGeMatrix3d scale = OdGeMatrix3d::scaling(3.0);
  ASSERT_EQ(polyline->transformBy(scale), eOk);
  EXPECT_EQ(polyline->getConstantWidth(), 3.0);
  OdGePoint3d vertex;
  polyline->getPointAt(2, vertex);
  // Vertex 2 at (10,10) with elevation 2 goes to (-10,10,2) by the mirror and then to (-30,30,6)
  // by the scale.
  expectPoint(vertex, OdGePoint3d(-30, 30, 6));

  OdGeMatrix3d stretch;
  // Stretching Y alone would turn a circular arc into an elliptical one, which a bulge cannot
  // describe.
  stretch.setToScaling(OdGeScale3d(1, 2, 1));
  EXPECT_EQ(polyline->transformBy(stretch), eCannotTransformByNonUniformScalingMatrix);

  // The plane holds every vertex whatever the normal.
  const OdDbPolylinePtr tilted = corner();
  tilted->setNormal(OdGeVector3d(0, -1, 0));
  tilted->setElevation(5.0);
  OdGePlane plane;
  OdInt32 planarity = 0;
  ASSERT_EQ(tilted->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 1);
  for (OdUInt32 i = 0; i < 3; ++i) {
    tilted->getPointAt(i, vertex);
    EXPECT_TRUE(plane.isOn(vertex));
  }
}

TEST_F(LwPolylineCurveTest, ExplodeIntoLinesAndArcs) {
  OdTestEntityDatabase db;
  const OdDbPolylinePtr polyline = corner(true);
  polyline->setBulgeAt(0, -1.0); // clockwise half circle above the first side
  polyline->setThickness(2.0);
  polyline->setElevation(1.0);
  polyline->setColorIndex(3);
  polyline->setConstantWidth(0.5);
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(polyline->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 3u);
  const OdDbArcPtr arc = OdDbArc::cast(pieces[0]);
  ASSERT_FALSE(arc.isNull());
  expectPoint(arc->center(), OdGePoint3d(5, 0, 1));
  EXPECT_NEAR(arc->radius(), 5.0, 1e-9);
  OdGePoint3d middle;
  // The point at the middle angle is the same whichever end the arc starts from, so the check also
  // suits a clockwise segment.
  ASSERT_EQ(arc->getPointAtParam((arc->startAngle() + arc->endAngle()) / 2.0, middle), eOk);
  expectPoint(middle, OdGePoint3d(5, 5, 1));
  EXPECT_EQ(arc->thickness(), 2.0);
  EXPECT_EQ(arc->colorIndex(), 3);
  const OdDbLinePtr closing = OdDbLine::cast(pieces[2]);
  ASSERT_FALSE(closing.isNull());
  expectPoint(closing->startPoint(), OdGePoint3d(10, 10, 1));
  expectPoint(closing->endPoint(), OdGePoint3d(0, 0, 1));
}

TEST_F(LwPolylineCurveTest, SubentityPathsByVertexIndex) {
  OdTestEntityDatabase db;
  const OdDbPolylinePtr polyline = corner();
  const OdDbObjectId id = db.database->addObject(polyline.get(), db.modelSpaceId);
  struct Row {
    OdDb::SubentType type;
    OdGsMarker marker;
    OdResult expected;
  };
  // Markers count from 1. The open corner has two edges and three vertices, so edge 0 and vertex 4
  // are out of range; a face is refused although its marker is 1.
  const Row rows[] = {{OdDb::kEdgeSubentType, 1, eOk},
                      {OdDb::kVertexSubentType, 3, eOk},
                      {OdDb::kEdgeSubentType, 0, eInvalidInput},
                      {OdDb::kVertexSubentType, 4, eInvalidInput},
                      {OdDb::kFaceSubentType, 1, eInvalidInput}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << " " << row.marker);
    OdDbSubentityPathArray paths;
    EXPECT_EQ(
        polyline->subentityQuery17(row.type, row.marker, OdGePoint3d(), OdGeMatrix3d(), paths),
        row.expected);
    OdGsMarkerArray markers;
    OdDbObjectIdArray ids;
    ids.append(id);
    // The query in the other direction has to accept and refuse the same cases, and the path built
    // from a marker has to give that marker back.
    EXPECT_EQ(polyline->getGsMarkersAtSubentPath(
                  OdDbSubentityPath(ids, row.type, OdInt32(row.marker)), markers),
              row.expected);
    if (row.expected == eOk) {
      ASSERT_EQ(paths.length(), 1u);
      EXPECT_EQ(paths[0].index(), row.marker);
      ASSERT_EQ(markers.length(), 1u);
      EXPECT_EQ(markers[0], row.marker);
    }
  }
}

} // namespace
