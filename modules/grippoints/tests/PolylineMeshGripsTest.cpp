// Grips, stretch points, snaps and moves of lightweight, 2D and 3D polylines and of polygon
// meshes.

#include "modules/grippoints/OdDbGripPointsExtensions.h"
#include "modules/grippoints/OdGripPointsModule.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/curves/OdDbCurvePE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/planar/OdDbMline.h"
#include "database/entities/planar/OdDbMlineImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Starts the grip module for each test and stops it again, so no test sees extensions left by
// another. The scope is a member and therefore surrounds both steps.
class GripsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    module = OdGripPointsModule::createModule(OdGripPointsModule::kModuleName);
    module->initApp();
  }
  void TearDown() override {
    module->uninitApp();
    module->deleteModule();
  }

  OdTestEntityScope scope;
  OdRxModule* module = nullptr;
};

// Returns whatever was collected even when the status check fails, so the comparison in the test
// shows the points too.
std::vector<OdGePoint3d> gripsOf(const OdDbEntity* entity) {
  OdGePoint3dArray points;
  EXPECT_EQ(entity->getGripPoints(points), eOk);
  return std::vector<OdGePoint3d>(points.begin(), points.end());
}

std::vector<OdGePoint3d> stretchOf(const OdDbEntity* entity) {
  OdGePoint3dArray points;
  EXPECT_EQ(entity->getStretchPoints(points), eOk);
  return std::vector<OdGePoint3d>(points.begin(), points.end());
}

// The expected status is a parameter, so refused modes go through here as well. The pick point
// matters for the nearest snap and is the origin unless a test gives one.
std::vector<OdGePoint3d> snapsOf(const OdDbEntity* entity, OdDb::OsnapMode mode,
                                 OdResult expected = eOk, const OdGePoint3d& pick = OdGePoint3d()) {
  OdGePoint3dArray points;
  EXPECT_EQ(entity->getOsnapPoints(mode, 0, pick, OdGePoint3d(), OdGeMatrix3d::kIdentity, points,
                                   OdGeMatrix3d::kIdentity),
            expected);
  return std::vector<OdGePoint3d>(points.begin(), points.end());
}

// The tolerance can be tightened for moves that are undone and should bring back nearly the same
// numbers.
void expectPoints(const std::vector<OdGePoint3d>& actual, const std::vector<OdGePoint3d>& expected,
                  const char* what, double tolerance = 1e-9) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(actual[i].distanceTo(expected[i]) < tolerance)
        << what << " " << i << ": " << actual[i].x << ", " << actual[i].y << ", " << actual[i].z;
}

OdGeIntArray indicesOf(std::initializer_list<OdInt32> values) {
  OdGeIntArray indices;
  for (const OdInt32 value : values)
    indices.append(value);
  return indices;
}

// A curve extension that answers a fixed closest point and keeps what it was asked.
class ClosestPointPE : public OdDbCurvePE {
public:
  // The point is filled in even when m_answer is an error. A caller that ignored the status would
  // therefore offer (1, 2, 3), and the test would notice.
  OdResult getClosestPointTo(const OdDbCurve*, const OdGePoint3d& given, const OdGeVector3d& normal,
                             OdGePoint3d& point, bool extend) const override {
    m_given = given;
    m_direction = normal;
    // The snap must ask for points on the curve itself, never on its extension.
    EXPECT_FALSE(extend);
    point.set(1, 2, 3);
    return m_answer;
  }
  // Mutable because the query is const and still has to record its arguments.
  mutable OdGePoint3d m_given;
  mutable OdGeVector3d m_direction;
  OdResult m_answer = eOk;
};

// A closed triangle (0, 0), (4, 0), (4, 4) whose segment 1 is a half circle bulging to +x.
OdDbPolylinePtr triangle() {
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->addVertexAt(0, OdGePoint2d(0.0, 0.0));
  // The bulge belongs to the segment that starts at this vertex. A bulge is the tangent of a
  // quarter of the arc angle, so 1 means 180 degrees: centre (4, 2), radius 2 and the arc middle
  // at (6, 2).
  polyline->addVertexAt(1, OdGePoint2d(4.0, 0.0), 1.0);
  polyline->addVertexAt(2, OdGePoint2d(4.0, 4.0));
  polyline->setClosed(true);
  return polyline;
}

// ---------------------------------------------------------------------------------------------
// Lightweight polylines

using PolylineGrips = GripsFixture;

TEST_F(PolylineGrips, VerticesAndSegmentMiddlesAlternate) {
  const OdDbPolylinePtr polyline = triangle();
  // Vertex 0, middle 0, vertex 1, middle 1 (on the arc), vertex 2, the closing middle.
  expectPoints(gripsOf(polyline.get()),
               {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 2, 0}, {4, 4, 0}, {2, 2, 0}}, "closed");
  // Opening the polyline removes its closing segment, and with it the last of the six grips.
  // Stretch points are the vertices alone.
  polyline->setClosed(false);
  EXPECT_EQ(gripsOf(polyline.get()).size(), 5u);
  expectPoints(stretchOf(polyline.get()), {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, "stretch");

  // A polyline without vertices answers an empty list with eOk.
  const OdDbPolylinePtr single = OdDbPolyline::createObject();
  EXPECT_TRUE(gripsOf(single.get()).empty());
  single->addVertexAt(0, OdGePoint2d(1.0, 2.0));
  expectPoints(gripsOf(single.get()), {{1, 2, 0}}, "one vertex");
  // Closed, its closing middle is a grip too, answered without an error.
  single->setClosed(true);
  const std::vector<OdGePoint3d> closedSingle = gripsOf(single.get());
  // The place of the second grip is left open. Only its existence and the success of the call are
  // fixed.
  ASSERT_EQ(closedSingle.size(), 2u);
  EXPECT_TRUE(closedSingle[0].isEqualTo(OdGePoint3d(1, 2, 0)));
}

TEST_F(PolylineGrips, MovedMiddleReBulgesOnlyArcSegmentsMovedAlone) {
  // One drag of the triangle and what it leaves behind: the bulge of the arc segment and the two
  // vertices at its ends.
  struct Case {
    const char* name;
    std::vector<OdInt32> indices;
    OdGeVector3d offset;
    double bulge1;
    OdGePoint2d vertex1;
    OdGePoint2d vertex2;
  };
  // Grip 2k is vertex k and grip 2k + 1 the middle of segment k, so 3 is the arc's middle. Its
  // chord from (4, 0) to (4, 4) has a half length of 2, and the bulge is the height over the chord
  // divided by that. Through (5, 2) the height is 1 and the bulge 0.5, through (3, 2) it is -0.5.
  // When both ends move along, the shape is kept.
  const Case cases[] = {
      // Through (5, 2): a flatter arc of the same sense.
      {"arc middle inwards", {3}, {-1, 0, 0}, 0.5, {4, 0}, {4, 4}},
      // Through (3, 2), across the chord: the sense turns clockwise.
      {"arc middle across", {3}, {-3, 0, 0}, -0.5, {4, 0}, {4, 4}},
      {"straight middle", {1}, {0, 3, 0}, 1.0, {4, 0}, {4, 4}},
      {"segment as a whole", {2, 3, 4}, {1, 1, 0}, 1.0, {5, 1}, {5, 5}},
  };
  for (const Case& row : cases) {
    // A new triangle for each row, as the expected values start from the original shape.
    const OdDbPolylinePtr polyline = triangle();
    OdGeIntArray indices;
    for (const OdInt32 index : row.indices)
      indices.append(index);
    EXPECT_EQ(polyline->moveGripPointsAt(indices, row.offset), eOk) << row.name;
    EXPECT_NEAR(polyline->getBulgeAt(1), row.bulge1, 1e-12) << row.name;
    // Dragging the middle of the straight segment must not turn it into an arc.
    EXPECT_EQ(polyline->getBulgeAt(0), 0.0) << row.name;
    OdGePoint2d vertex;
    polyline->getPointAt(1, vertex);
    EXPECT_TRUE(vertex.isEqualTo(row.vertex1)) << row.name;
    polyline->getPointAt(2, vertex);
    EXPECT_TRUE(vertex.isEqualTo(row.vertex2)) << row.name;
  }
}

TEST_F(PolylineGrips, VertexMovesStayInTheTiltedPlane) {
  // A plane tilted by 45 degrees keeps the plane's axes apart from the world's, so a mix-up of the
  // two would show.
  const OdGeVector3d normal = OdGeVector3d(0.0, 1.0, 1.0).normal();
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->addVertexAt(0, OdGePoint2d(1.0, 2.0));
  polyline->addVertexAt(1, OdGePoint2d(5.0, 2.0));
  polyline->setNormal(normal);
  polyline->setElevation(3.0);
  OdGePoint3d before;
  polyline->getPointAt(0, before);
  // The offset runs along the normal only. A vertex is stored as a 2D point, so this part is
  // dropped and the shared elevation stays as it is.
  EXPECT_EQ(polyline->moveGripPointsAt(indicesOf({0}), normal * 7.0), eOk);
  OdGePoint3d after;
  polyline->getPointAt(0, after);
  EXPECT_TRUE(after.isEqualTo(before));

  // The in-plane part of an offset moves the vertex, for grips and stretch points alike.
  const OdGeVector3d inPlane = normal.perpVector().normal() * 2.0;
  // The two calls number differently: grip 2 is vertex 1, because the middles are counted, while
  // stretch point 0 is vertex 0.
  EXPECT_EQ(polyline->moveGripPointsAt(indicesOf({2}), inPlane + normal), eOk);
  EXPECT_EQ(polyline->moveStretchPointsAt(indicesOf({0}), inPlane), eOk);
  polyline->getPointAt(0, after);
  EXPECT_TRUE(after.isEqualTo(before + inPlane));
  polyline->getPointAt(1, after);
  // The expected point is built from the plane's own coordinates: (5, 2) at elevation 3 taken to
  // world space, plus the in-plane offset. The normal part added to the drag must not show up.
  EXPECT_TRUE(after.isEqualTo(
      OdGePoint3d(OdGeMatrix3d::planeToWorld(normal) * OdGePoint3d(5.0, 2.0, 3.0)) + inPlane));
}

TEST_F(PolylineGrips, MissingVerticesAndOtherClassesAreErrors) {
  const OdDbPolylinePtr polyline = triangle();
  // A closed triangle has grips 0 to 5, so 6 would be vertex 3, which doesn't exist. For stretch
  // points the first index past the end is 3 already. Both are thrown as errors.
  EXPECT_EQ(odTestCodeOf([&] {
              polyline->moveGripPointsAt(indicesOf({6}), {1, 0, 0});
            }),
            eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] {
              polyline->moveStretchPointsAt(indicesOf({3}), {1, 0, 0});
            }),
            eInvalidIndex);
  // With no index there is nothing to look up, so the call succeeds.
  EXPECT_EQ(polyline->moveGripPointsAt(OdGeIntArray(), {1, 0, 0}), eOk);

  const OdDbLinePtr line = OdDbLine::createObject();
  const OdStaticRxObject<OdDbPolylineGripPointsPE> extension;
  OdGePoint3dArray points;
  EXPECT_EQ(odTestCodeOf([&] { extension.getGripPoints(line.get(), points); }),
            eNotThatKindOfClass);
}

TEST_F(PolylineGrips, SnapsAreVerticesOpenSegmentMiddlesAndTheNearestPoint) {
  const OdDbPolylinePtr polyline = triangle();
  expectPoints(snapsOf(polyline.get(), OdDb::kOsnapEnd), {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, "end");
  // n − 1 middles: the closing segment offers none.
  expectPoints(snapsOf(polyline.get(), OdDb::kOsnapMid), {{2, 0, 0}, {6, 2, 0}}, "middle");
  // Nearest: the curve's closest point along the view direction, when the curve answers one.
  EXPECT_TRUE(snapsOf(polyline.get(), OdDb::kOsnapNear).empty());
  // A local object attached to the class by address. It has to be detached before the test ends,
  // or the class would keep a pointer to a dead object.
  OdStaticRxObject<ClosestPointPE> closest;
  OdDbPolyline::classDescriptor()->attachExtension(OdDbCurvePE::classDescriptor(), &closest);
  expectPoints(snapsOf(polyline.get(), OdDb::kOsnapNear, eOk, OdGePoint3d(1.0, -1.0, 0.0)),
               {{1, 2, 3}}, "nearest");
  // The pick point has to reach the curve unchanged.
  EXPECT_EQ(closest.m_given, OdGePoint3d(1.0, -1.0, 0.0));
  EXPECT_EQ(closest.m_direction, OdGeVector3d::kZAxis);
  // A curve that can't answer leaves the snap list empty, though the snap itself still reports
  // success.
  closest.m_answer = eInvalidInput;
  EXPECT_TRUE(snapsOf(polyline.get(), OdDb::kOsnapNear).empty());
  OdDbPolyline::classDescriptor()->detachExtension(OdDbCurvePE::classDescriptor());
  // The arc segment offers no centre snap, and the mode is answered with eOk and an empty list.
  EXPECT_TRUE(snapsOf(polyline.get(), OdDb::kOsnapCenter).empty());
}

// ---------------------------------------------------------------------------------------------
// 2D and 3D polylines

TEST_F(PolylineGrips, TwoDimensionalPolylineStretchesItsSimpleVerticesOnly) {
  const OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
  // Only the vertices at 0, 2 and 5 are without flags. They become stretch points 0, 1 and 2,
  // while the curve and control vertices between them are skipped.
  const OdUInt8 flags[] = {0,
                           OdDb2dVertex::kSplineControlVertex,
                           0,
                           OdDb2dVertex::kSplineFitVertex,
                           OdDb2dVertex::kCurveFitVertex,
                           0};
  for (int i = 0; i < 6; ++i) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    // The x coordinate equals the vertex number, so the expected lists show directly which
    // vertices were picked.
    vertex->setPosition(OdGePoint3d(i, 0.0, 0.0));
    OdDb2dVertexImpl::getImpl(vertex.get())->m_vertexFlags = flags[i];
    polyline->appendVertex(vertex);
  }
  expectPoints(stretchOf(polyline.get()), {{0, 0, 0}, {2, 0, 0}, {5, 0, 0}}, "stretch");
  OdGePoint3dArray points;
  EXPECT_EQ(polyline->getGripPoints(points), eNotImplementedYet);
  // The returned points are of no interest. The status is checked inside the helper.
  snapsOf(polyline.get(), OdDb::kOsnapEnd, eNotImplementedYet);

  // Simple vertex 1 named twice moves once; the control vertex between stays.
  EXPECT_EQ(polyline->moveStretchPointsAt(indicesOf({1, 1, 2}), {0, 1, 0}), eOk);
  std::vector<OdGePoint3d> positions;
  // Walks over the flagged vertices too, to show that they kept their places. Stretch indices 1
  // and 2 raised the vertices at x = 2 and x = 5.
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step())
    positions.push_back(OdDb2dVertex::cast(it->entity().get())->position());
  expectPoints(positions, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}},
               "moved");
}

// The vertices are appended in the order given, which is also the order of the grips.
OdDb3dPolylinePtr polyline3d(std::initializer_list<OdGePoint3d> points) {
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  for (const OdGePoint3d& point : points) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(point);
    polyline->appendVertex(vertex);
  }
  return polyline;
}

TEST_F(PolylineGrips, ThreeDimensionalPolylineOffersItsFrameAndRefitsIt) {
  const OdDb3dPolylinePtr simple = polyline3d({{0, 0, 0}, {1, 2, 3}, {4, 0, 1}});
  expectPoints(gripsOf(simple.get()), {{0, 0, 0}, {1, 2, 3}, {4, 0, 1}}, "simple grips");
  // An index named twice moves its vertex once: z goes from 3 to 4, not to 5.
  EXPECT_EQ(simple->moveGripPointsAt(indicesOf({1, 1}), {0, 0, 1}), eOk);
  expectPoints(snapsOf(simple.get(), OdDb::kOsnapEnd), {{0, 0, 0}, {1, 2, 4}, {4, 0, 1}},
               "moved once");

  const OdDb3dPolylinePtr fitted = polyline3d({{0, 0, 0}, {2, 4, 0}, {6, 4, 1}, {8, 0, 0}});
  // The conversion adds the vertices of the fitted curve. The four given points stay as its frame,
  // and the grips are those of the frame, while the end snaps follow the curve.
  fitted->convertToPolyType(OdDb::k3dCubicSplinePoly);
  const std::vector<OdGePoint3d> frame = gripsOf(fitted.get());
  expectPoints(frame, {{0, 0, 0}, {2, 4, 0}, {6, 4, 1}, {8, 0, 0}}, "frame");
  const std::vector<OdGePoint3d> curve = snapsOf(fitted.get(), OdDb::kOsnapEnd);
  // Makes sure a curve was really generated. Without it the refit checks below would compare the
  // frame with itself.
  ASSERT_GT(curve.size(), frame.size());

  // A moved control vertex refits the curve; moving it back restores it.
  const OdGeVector3d offset(0.5, -1.0, 2.0);
  EXPECT_EQ(fitted->moveGripPointsAt(indicesOf({2}), offset), eOk);
  EXPECT_TRUE(gripsOf(fitted.get())[2].isEqualTo(OdGePoint3d(6, 4, 1) + offset));
  const std::vector<OdGePoint3d> refitted = snapsOf(fitted.get(), OdDb::kOsnapEnd);
  // The refit has to give the same number of points, as one index is used for both lists.
  ASSERT_EQ(refitted.size(), curve.size());
  // A point halfway along is compared, since the curve's ends can stay where they are when an
  // inner control vertex moves.
  EXPECT_FALSE(refitted[curve.size() / 2].isEqualTo(curve[curve.size() / 2]));
  EXPECT_EQ(fitted->moveGripPointsAt(indicesOf({2}), -offset), eOk);
  // The tight tolerance shows that the refit starts from the frame and doesn't build up error from
  // one move to the next.
  expectPoints(snapsOf(fitted.get(), OdDb::kOsnapEnd), curve, "restored", 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Polygon meshes

using MeshGrips = GripsFixture;

// An m × n mesh with vertex (i, j) at (i, j, i × j).
OdDbPolygonMeshPtr mesh(OdInt16 m, OdInt16 n, int count = -1) {
  const OdDbPolygonMeshPtr result = OdDbPolygonMesh::createObject();
  result->setMSize(m);
  result->setNSize(n);
  // A negative count fills the mesh completely. A smaller count leaves it with fewer vertices than
  // its sizes ask for.
  const int vertices = count < 0 ? m * n : count;
  for (int k = 0; k < vertices; ++k) {
    const OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::createObject();
    // Vertices run along N first: for n = 3, number 5 is row 1, column 2, and lies at (1, 2, 2).
    // The product as height keeps the mesh from being flat.
    vertex->setPosition(OdGePoint3d(k / n, k % n, (k / n) * (k % n)));
    OdDbObjectId id;
    result->appendVertex(id, vertex);
  }
  return result;
}

TEST_F(MeshGrips, GripsAreTheVerticesRowByRow) {
  const OdDbPolygonMeshPtr grid = mesh(3, 3);
  const std::vector<OdGePoint3d> grips = gripsOf(grid.get());
  ASSERT_EQ(grips.size(), 9u);
  EXPECT_TRUE(grips[5].isEqualTo(OdGePoint3d(1, 2, 2)));
  expectPoints(stretchOf(grid.get()), grips, "stretch");

  // Index 99 is passed over while 5 still moves. Named alone, it changes nothing and succeeds as
  // well.
  EXPECT_EQ(grid->moveGripPointsAt(indicesOf({5, 99}), {0, 0, 1}), eOk);
  std::vector<OdGePoint3d> expected = grips;
  expected[5].z += 1.0;
  expectPoints(gripsOf(grid.get()), expected, "moved");
  EXPECT_EQ(grid->moveGripPointsAt(indicesOf({99}), {0, 0, 1}), eOk);
  expectPoints(gripsOf(grid.get()), expected, "grip 99");
}

TEST_F(MeshGrips, SnapsComeFromEveryEdgeAsALine) {
  struct Case {
    bool closedM;
    bool closedN;
    std::size_t edges;
  };
  // An open 2 by 2 mesh has two edges along each direction, four in all. Closing M adds one edge
  // for each of the two columns, closing N one for each of the two rows, giving 6 and 8.
  for (const Case& row : {Case{false, false, 4}, Case{true, false, 6}, Case{true, true, 8}}) {
    const OdDbPolygonMeshPtr grid = mesh(2, 2);
    // A reference into the mesh's own data, so the closing flags set below take effect at once.
    OdUInt16& flags = OdDbPolygonMeshImpl::getImpl(grid.get())->m_polyFlags;
    if (row.closedM)
      flags |= OdDbPolygonMeshImpl::kMClosed;
    if (row.closedN)
      flags |= OdDbPolygonMeshImpl::kNClosed;
    // Each edge gives both of its ends, so a corner shared by edges is reported more than once and
    // nothing is merged.
    EXPECT_EQ(snapsOf(grid.get(), OdDb::kOsnapEnd).size(), 2 * row.edges);
    EXPECT_EQ(snapsOf(grid.get(), OdDb::kOsnapMid).size(), row.edges);
  }
  // Open: the edges of vertex (0, 0) come first, along N and then along M.
  expectPoints(snapsOf(mesh(2, 2).get(), OdDb::kOsnapMid),
               {{0, 0.5, 0}, {0.5, 0, 0}, {0.5, 1, 0.5}, {1, 0.5, 0.5}}, "middles");
}

TEST_F(MeshGrips, WrongInputIsRefused) {
  // Fewer vertices than the counts promise.
  const OdDbPolygonMeshPtr short_ = mesh(2, 2, 3);
  // Three vertices where the sizes ask for four: the snap throws when it reaches an edge to the
  // absent one, so the status check inside snapsOf is not reached.
  EXPECT_EQ(odTestCodeOf([&] { snapsOf(short_.get(), OdDb::kOsnapEnd); }), eInvalidIndex);

  const OdDbPolygonMeshPtr grid = mesh(2, 2);
  OdDbGripDataPtrArray grips;
  EXPECT_EQ(grid->getGripPointsWithInfo(grips, 1.0, 1, OdGeVector3d::kZAxis, 0),
            eNotImplementedYet);
  const OdStaticRxObject<OdDbPolygonMeshGripPointsPE> extension;
  // The subentity calls go to the extension itself and answer with a status of their own,
  // eNotApplicable, instead of throwing.
  EXPECT_EQ(extension.getSubentGripPoints(grid.get(), OdDbSubentityPath(), grips, 1.0, 1,
                                          OdGeVector3d::kZAxis, 0),
            eNotApplicable);
  EXPECT_EQ(extension.moveSubentGripPoints(grid.get(), OdDbSubentityPathArray(), OdDbVoidPtrArray(),
                                           OdGeVector3d::kXAxis, 0),
            eNotApplicable);
  // Another class reaching the mesh extension directly is refused, not misread.
  const OdDbLinePtr line = OdDbLine::createObject();
  OdGePoint3dArray points;
  EXPECT_EQ(odTestCodeOf([&] { extension.getGripPoints(line.get(), points); }),
            eNotThatKindOfClass);
  EXPECT_EQ(odTestCodeOf([&] { extension.moveGripPointsAt(line.get(), indicesOf({0}), {}); }),
            eNotThatKindOfClass);
}

// ---------------------------------------------------------------------------------------------
// Multilines

class MlineMleaderGrips : public GripsFixture {
protected:
  // A multiline of two lines 0.5 either side of (0, 0), (4, 0), (4, 4).
  OdDbMlinePtr mline() {
    // The style has to exist in the drawing first, because the multiline refers to it by id.
    const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
    style->setName(u"TWO");
    OdCmColor color;
    color.setColorIndex(1);
    style->addElement(0.5, color, drawing.continuousId);
    style->addElement(-0.5, color, drawing.continuousId);
    const OdDbDictionaryPtr styles = OdDbDictionary::cast(
        drawing.database->getMLineStyleDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
    // The id returned by the dictionary is what links the multiline to its style further down.
    const OdDbObjectId styleId = styles->setEntry(u"TWO", style.get());
    const OdDbMlinePtr result = OdDbMline::createObject();
    OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(result);
    impl->m_styleId = styleId;
    impl->m_justification = 1;
    for (const OdGePoint3d& point :
         {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0)}) {
      OdDbMlineVertex vertex;
      vertex.position = point;
      impl->m_vertices.append(vertex);
    }
    // Needs the style id set above. The geometry is computed last, from the vertices and the
    // style's two elements, and has to be computed again when fields are written directly like
    // this.
    impl->takeElementCountFromStyle();
    impl->recomputeGeometry();
    return result;
  }

  // Declared in the derived fixture, so it is built after the scope of the base and destroyed
  // before it.
  OdTestEntityDatabase drawing;
};

TEST_F(MlineMleaderGrips, MultilineGripsAreItsVerticesAndItsSnapsItsPieces) {
  const OdDbMlinePtr multiline = mline();
  expectPoints(gripsOf(multiline.get()), {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, "grips");

  // The end snaps are those of the exploded lines, in the order of the explode.
  OdRxObjectPtrArray pieces;
  // The explode supplies the expected values, so the test holds no coordinates of the offset
  // lines. It stops here on failure, as there would be nothing to compare.
  ASSERT_EQ(multiline->explode(pieces), eOk);
  std::vector<OdGePoint3d> ends;
  for (const OdRxObjectPtr& piece : pieces)
    for (const OdGePoint3d& point : snapsOf(OdDbEntity::cast(piece.get()).get(), OdDb::kOsnapEnd))
      ends.push_back(point);
  // Without this check two empty lists would count as equal.
  ASSERT_FALSE(ends.empty());
  expectPoints(snapsOf(multiline.get(), OdDb::kOsnapEnd), ends, "end snaps");

  // Grip 1 moves vertex 1; an index out of range stores nothing.
  EXPECT_EQ(multiline->moveGripPointsAt(indicesOf({1, 7}), {1, 0, 0}), eOk);
  expectPoints(gripsOf(multiline.get()), {{0, 0, 0}, {5, 0, 0}, {4, 4, 0}}, "moved");
  EXPECT_EQ(multiline->moveGripPointsAt(indicesOf({1}), {-1, 0, 0}), eOk);
  // The pieces are back in place after the opposite move, which shows that moving a vertex
  // recomputes the offset lines.
  expectPoints(snapsOf(multiline.get(), OdDb::kOsnapEnd), ends, "moved back", 1e-12);
}

TEST_F(MlineMleaderGrips, AnotherClassHandedToTheExtensionsIsRefused) {
  const OdDbLinePtr line = OdDbLine::createObject();
  const OdStaticRxObject<OdDbMlineGripPointsPE> multiline;
  const OdStaticRxObject<OdDbMleaderGripPointsPE> multileader;
  OdGePoint3dArray points;
  EXPECT_EQ(odTestCodeOf([&] { multiline.getGripPoints(line.get(), points); }),
            eNotThatKindOfClass);
  EXPECT_EQ(odTestCodeOf([&] { multiline.moveGripPointsAt(line.get(), indicesOf({0}), {}); }),
            eNotThatKindOfClass);
  // The casts give both extensions the common base type that the braced list needs.
  for (const OdDbGripPointsPE* extension : {static_cast<const OdDbGripPointsPE*>(&multiline),
                                            static_cast<const OdDbGripPointsPE*>(&multileader)})
    EXPECT_EQ(odTestCodeOf([&] {
                extension->getOsnapPoints(line.get(), OdDb::kOsnapEnd, 0, OdGePoint3d(),
                                          OdGePoint3d(), OdGeMatrix3d::kIdentity, points,
                                          OdGeMatrix3d::kIdentity);
              }),
              eNotThatKindOfClass);
  // None of the refused calls may leave a point behind in the shared array.
  EXPECT_TRUE(points.isEmpty());
}

} // namespace
