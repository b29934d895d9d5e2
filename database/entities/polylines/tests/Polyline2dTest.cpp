/*
 * Checks the 2D polyline and its vertices: curve queries, explode, transforms, DWG and DXF filing,
 * audit, drawing and the vertex identifier record. Chains are built by newPolyline from points and
 * bulges, and verticesOf walks them again to inspect or change single vertices. The DXF sequence
 * cases need a loader attached to the filer, since the polyline reads its own groups and then asks
 * the controller for each following entity. Cases that involve owners, audit or object ids make
 * their own database, and the fixture itself holds only the entity scope. A call wrapped in
 * odTestCodeOf reports its failure by throwing, the others return a result code.
 */
#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The bulge belongs to the segment that leaves the vertex: it is the tangent of a quarter of the
// arc's angle, 0 for a straight line and 1 for a half circle. A positive value turns
// counter-clockwise.
struct VertexInput {
  OdGePoint2d point;
  double bulge = 0.0;
};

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

// Vertices get z = 0, because the height of the chain comes from the polyline's elevation. The
// polyline is not in a database yet, and cases that need one add it afterwards.
OdDb2dPolylinePtr newPolyline(std::initializer_list<VertexInput> vertices, bool closed = false) {
  OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
  for (const VertexInput& input : vertices) {
    OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPosition(OdGePoint3d(input.point.x, input.point.y, 0.0));
    vertex->setBulge(input.bulge);
    polyline->appendVertex(vertex);
  }
  if (closed)
    polyline->makeClosed();
  return polyline;
}

// Returns the vertices in list order, control points included. The mode matters for vertices that
// live in a database: they must be opened for writing before a setter is called. The returned
// pointers hold the vertices, so a case that reopens them later has to let the pointers go first.
std::vector<OdDb2dVertexPtr> verticesOf(const OdDb2dPolyline* polyline,
                                        OdDb::OpenMode mode = OdDb::kForRead) {
  std::vector<OdDb2dVertexPtr> vertices;
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step())
    vertices.push_back(OdDb2dVertex::cast(it->entity(mode).get()));
  return vertices;
}

// A loader that reads the next entity from the DXF filer: group 0 names it, the entity is added
// to the database and reads its groups.
class TestDxfLoader : public OdDbFilerController {
public:
  // Neither pointer is owned or checked. Both must be set before the first load, and m_pFiler has
  // to be the same filer that the polyline reads from.
  OdDbDxfFiler* m_pFiler = nullptr;
  OdDbDatabase* m_pDatabase = nullptr;

  // Returns a null object when the next group is not 0 or the name is unknown. The filer is left
  // behind the last group the entity has read, so repeated calls walk the sequence one entity at a
  // time.
  OdDbObjectPtr loadObject() override {
    if (m_pFiler->nextItem() != 0)
      return OdDbObjectPtr();
    OdString name;
    m_pFiler->readString(name);
    OdDbObjectPtr object;
    if (name == u"VERTEX")
      object = OdDb2dVertex::createObject();
    else if (name.compareIgnoringCase(u"SEQEND") == 0)
      object = OdDbSequenceEnd::createObject();
    else if (name == u"LINE")
      object = OdDbLine::createObject();
    if (object.isNull())
      return object;
    // The entity joins the database before its groups are read, so it already has an object id
    // during readDxf.
    m_pDatabase->addObject(object.get());
    object->readDxf(m_pFiler);
    return object;
  }
};

class Polyline2dTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
};

// ---------------------------------------------------------------------------------------------
// Polyline2dCurve

TEST_F(Polyline2dTest, Polyline2dCurveQueriesOverOpenClosedAndBulgedChains) {
  // Vertex i lies at parameter i, and the fraction runs along the segment that follows. Parameter
  // 1.5 is therefore halfway up the second side at (10, 5), with z from the elevation, and its
  // distance is 10 + 5 = 15.
  const OdDb2dPolylinePtr open = newPolyline({{{0, 0}}, {{10, 0}}, {{10, 10}}});
  open->setElevation(2.0);
  double value = 0.0;
  OdGePoint3d point;
  ASSERT_EQ(open->getEndParam(value), eOk);
  EXPECT_EQ(value, 2.0);
  ASSERT_EQ(open->getPointAtParam(1.5, point), eOk);
  expectPoint(point, OdGePoint3d(10, 5, 2));
  ASSERT_EQ(open->getDistAtParam(1.5, value), eOk);
  EXPECT_NEAR(value, 15.0, 1e-12);
  ASSERT_EQ(open->getParamAtDist(15.0, value), eOk);
  EXPECT_NEAR(value, 1.5, 1e-12);
  ASSERT_EQ(open->getParamAtPoint(OdGePoint3d(10, 5, 2), value), eOk);
  EXPECT_NEAR(value, 1.5, 1e-12);
  // An open chain is closed by its chord for the area: the triangle has 10 * 10 / 2 = 50.
  ASSERT_EQ(open->getArea(value), eOk);
  EXPECT_NEAR(value, 50.0, 1e-12);
  ASSERT_EQ(open->getEndPoint(point), eOk);
  expectPoint(point, OdGePoint3d(10, 10, 2));
  // Beyond the end and off the curve.
  EXPECT_EQ(open->getPointAtParam(2.5, point), eInvalidInput);
  // The chain is only 20 long.
  EXPECT_EQ(open->getParamAtDist(21.0, value), eInvalidInput);
  // This point lies on the line from the last vertex back to the first, which an open chain does
  // not contain.
  EXPECT_EQ(open->getParamAtPoint(OdGePoint3d(5, 5, 2), value), eInvalidInput);
  EXPECT_EQ(open->getPointAtParam(-0.5, point), eInvalidInput);

  const OdDb2dPolylinePtr closed = newPolyline({{{0, 0}}, {{10, 0}}, {{10, 10}}}, true);
  // Closing adds a third segment, so the end parameter is 3 although there are still three
  // vertices. The end point is then the start point, and the length grows by the diagonal, the
  // square root of 200.
  ASSERT_EQ(closed->getEndParam(value), eOk);
  EXPECT_EQ(value, 3.0);
  ASSERT_EQ(closed->getEndPoint(point), eOk);
  expectPoint(point, OdGePoint3d(0, 0, 0));
  ASSERT_EQ(closed->getDistAtParam(3.0, value), eOk);
  EXPECT_NEAR(value, 20.0 + std::sqrt(200.0), 1e-9);
  // Halfway along the closing segment from (10, 10) to (0, 0).
  ASSERT_EQ(closed->getPointAtParam(2.5, point), eOk);
  expectPoint(point, OdGePoint3d(5, 5, 0));

  // A half circle of radius 5, counter-clockwise below the chord.
  const OdDb2dPolylinePtr bulged = newPolyline({{{0, 0}, 1.0}, {{10, 0}}});
  ASSERT_EQ(bulged->getPointAtParam(0.5, point), eOk);
  expectPoint(point, OdGePoint3d(5, -5, 0));
  OdGeVector3d derivative;
  // Derivatives on an arc are taken by angle and not by the polyline's parameter. Their length is
  // the radius 5, where a derivative by parameter would be 5 * pi long. The second one points from
  // (5, -5) to the centre (5, 0).
  ASSERT_EQ(bulged->getFirstDeriv(0.5, derivative), eOk);
  expectVector(derivative, OdGeVector3d(5, 0, 0));
  ASSERT_EQ(bulged->getSecondDeriv(0.5, derivative), eOk);
  expectVector(derivative, OdGeVector3d(0, 5, 0));
  ASSERT_EQ(bulged->getDistAtParam(1.0, value), eOk);
  EXPECT_NEAR(value, 5.0 * kPi, 1e-9);
  ASSERT_EQ(bulged->getParamAtPoint(OdGePoint3d(5, -5, 0), value), eOk);
  EXPECT_NEAR(value, 0.5, 1e-9);
  // At the end parameter both derivatives come from the last segment's end.
  ASSERT_EQ(bulged->getFirstDeriv(1.0, derivative), eOk);
  expectVector(derivative, OdGeVector3d(0, 5, 0));
  ASSERT_EQ(bulged->getSecondDeriv(1.0, derivative), eOk);
  expectVector(derivative, OdGeVector3d(-5, 0, 0));
}

TEST_F(Polyline2dTest, Polyline2dCurveEmptyAndDegenerateChains) {
  const OdDb2dPolylinePtr empty = OdDb2dPolyline::createObject();
  double value = 0.0;
  OdGePoint3d point;
  OdGeVector3d vector;
  // With no vertices there are two different answers: asking for a point or a derivative at a
  // parameter gives eInvalidInput, as for a parameter out of range, while the other queries here
  // give eDegenerateGeometry.
  EXPECT_EQ(empty->getEndParam(value), eDegenerateGeometry);
  EXPECT_EQ(empty->getStartPoint(point), eDegenerateGeometry);
  EXPECT_EQ(empty->getEndPoint(point), eDegenerateGeometry);
  EXPECT_EQ(empty->getDistAtParam(0.0, value), eDegenerateGeometry);
  EXPECT_EQ(empty->getParamAtDist(0.0, value), eDegenerateGeometry);
  EXPECT_EQ(empty->getArea(value), eDegenerateGeometry);
  EXPECT_EQ(empty->getPointAtParam(0.0, point), eInvalidInput);
  EXPECT_EQ(empty->getFirstDeriv(0.0, vector), eInvalidInput);
  OdRxObjectPtrArray pieces;
  EXPECT_EQ(empty->explode(pieces), eDegenerateGeometry);

  // One vertex: area 0, a zero-length line when exploded.
  const OdDb2dPolylinePtr single = newPolyline({{{3, 4}}});
  // A single vertex has an area of 0 and still counts as success, unlike the empty chain above.
  ASSERT_EQ(single->getArea(value), eOk);
  EXPECT_EQ(value, 0.0);
  ASSERT_EQ(single->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  const OdDbLinePtr line = OdDbLine::cast(pieces[0].get());
  ASSERT_TRUE(line);
  expectPoint(line->startPoint(), OdGePoint3d(3, 4, 0));
  expectPoint(line->endPoint(), OdGePoint3d(3, 4, 0));

  // A bulged segment whose ends coincide: the geometry refuses it, explode draws a line.
  const OdDb2dPolylinePtr coincident = newPolyline({{{1, 1}, 0.5}, {{1, 1}}});
  // The result of the call is dropped inside the lambda, so the code seen here is that of a thrown
  // error. Explode takes the same chain without throwing.
  EXPECT_EQ(odTestCodeOf([&] { coincident->getPointAtParam(0.5, point); }), eInvalidInput);
  // Cleared so that the count below covers this explode alone.
  pieces.clear();
  ASSERT_EQ(coincident->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  EXPECT_TRUE(OdDbLine::cast(pieces[0].get()));
}

TEST_F(Polyline2dTest, Polyline2dCurveDistanceBeyondAClosedLap) {
  const OdDb2dPolylinePtr square = newPolyline({{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}, true);
  double param = 0.0;
  // Two and a half laps of 40.
  ASSERT_EQ(square->getParamAtDist(100.0, param), eOk);
  EXPECT_NEAR(param, 10.0, 1e-9);
  // The first 1e9 units are exactly 25 million laps and the remaining 5 are half of the first
  // side. The modulo removes the laps, and the wider tolerance allows for a parameter near 1e8,
  // where neighbouring doubles are about 1.5e-8 apart.
  ASSERT_EQ(square->getParamAtDist(1e9 + 5.0, param), eOk);
  EXPECT_NEAR(std::fmod(param, 4.0), 0.5, 1e-6);

  // A closed chain of length 0 never consumes a distance: it ends instead of walking for ever.
  const OdDb2dPolylinePtr collapsed = newPolyline({{{2, 2}}, {{2, 2}}}, true);
  EXPECT_EQ(collapsed->getParamAtDist(5.0, param), eInvalidInput);
  // Distance 0 is still valid on a chain without length, since nothing has to be consumed.
  ASSERT_EQ(collapsed->getParamAtDist(0.0, param), eOk);
  EXPECT_EQ(param, 0.0);
}

TEST_F(Polyline2dTest, Polyline2dCurveAreaAndControlVertices) {
  // A square whose closing edge bulges out by a half disc.
  const OdDb2dPolylinePtr square =
      newPolyline({{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}, 1.0}}, true);
  double area = 0.0;
  ASSERT_EQ(square->getArea(area), eOk);
  // The bulge of 1 sits on the last vertex and so shapes the closing side from (0, 10) to (0, 0).
  // The half disc has radius 5 and area 25 * pi / 2.
  EXPECT_NEAR(area, 100.0 + 12.5 * kPi, 1e-9);

  // Control points at the start of the list are not part of the curve.
  const OdDb2dPolylinePtr spline = newPolyline({{{-5, -5}}, {{0, 0}}, {{10, 0}}});
  // 0x10 marks a control point of the spline frame and 0x08 a point made by the spline fit. Once
  // the control point is skipped, two vertices remain, so the curve starts at (0, 0) and has one
  // segment.
  OdDb2dVertexImpl::getImpl(verticesOf(spline)[0].get())->m_vertexFlags = 0x10;
  OdDb2dVertexImpl::getImpl(verticesOf(spline)[1].get())->m_vertexFlags = 0x08;
  spline->setPolyType(OdDb::k2dCubicSplinePoly);
  OdGePoint3d start;
  ASSERT_EQ(spline->getStartPoint(start), eOk);
  expectPoint(start, OdGePoint3d(0, 0, 0));
  double end = 0.0;
  ASSERT_EQ(spline->getEndParam(end), eOk);
  EXPECT_EQ(end, 1.0);
}

TEST_F(Polyline2dTest, Polyline2dCurveExplodedPiecesRedrawTheSamePoints) {
  // The first segment turns counter-clockwise and the second clockwise, so both directions are
  // covered. Elevation and thickness are set so that the pieces have something to take over.
  const OdDb2dPolylinePtr polyline = newPolyline({{{0, 0}, 1.0}, {{10, 0}, -0.5}, {{20, 0}}});
  polyline->setElevation(3.0);
  polyline->setThickness(1.5);
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(polyline->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 2u);
  for (OdUInt32 index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    const OdDbArcPtr arc = OdDbArc::cast(pieces[index].get());
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->thickness(), 1.5);
    OdGePoint3d expected;
    OdGePoint3d actual;
    double from = 0.0;
    double to = 0.0;
    arc->getStartParam(from);
    arc->getEndParam(to);
    // The arc runs counter-clockwise: a clockwise segment is walked backwards.
    const bool clockwise = index == 1;
    // Parameters are compared by fraction, because the arc counts in angles and the polyline in
    // segments. For the second piece, fraction 0.25 is a quarter of the way back from the arc's
    // end angle.
    for (const double fraction : {0.0, 0.25, 0.5, 1.0}) {
      polyline->getPointAtParam(index + fraction, expected);
      arc->getPointAtParam(clockwise ? to - fraction * (to - from) : from + fraction * (to - from),
                           actual);
      expectPoint(actual, expected);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Polyline2d

TEST_F(Polyline2dTest, Polyline2dTypesFromFlagsAndSmoothType) {
  const OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
  OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(polyline.get());
  // The flags decide first: 0x02 gives a fit curve whatever the smooth type is. With 0x04 alone,
  // smooth type 5 is quadratic, and both 6 and 8 are cubic.
  struct Row {
    OdUInt16 flags;
    OdUInt16 smooth;
    OdDb::Poly2dType expected;
  };
  // clang-format off
  const Row rows[] = {
      {0x00, 0, OdDb::k2dSimplePoly},
      {0x02, 6, OdDb::k2dFitCurvePoly},
      {0x06, 5, OdDb::k2dFitCurvePoly}, // fit curve wins
      {0x04, 5, OdDb::k2dQuadSplinePoly},
      {0x04, 6, OdDb::k2dCubicSplinePoly},
      {0x04, 8, OdDb::k2dCubicSplinePoly},
  };
  // clang-format on
  for (const Row& row : rows) {
    impl->m_polyFlags = row.flags;
    impl->m_smoothType = row.smooth;
    EXPECT_EQ(polyline->polyType(), row.expected) << row.flags << " " << row.smooth;
  }
  // 0x81 is the closed bit 0x01 and the linetype generation bit 0x80. Changing the type may only
  // touch the curve bits: a quadratic spline adds 0x04 and gives 0x85, and going back to simple
  // removes it again.
  impl->m_polyFlags = 0x81;
  impl->m_smoothType = 6;
  polyline->setPolyType(OdDb::k2dQuadSplinePoly);
  EXPECT_EQ(impl->m_polyFlags, 0x85);
  EXPECT_EQ(impl->m_smoothType, 5);
  // A value outside the enumeration is ignored and leaves the flags as they were.
  polyline->setPolyType(OdDb::Poly2dType(7));
  EXPECT_EQ(impl->m_polyFlags, 0x85);
  polyline->setPolyType(OdDb::k2dSimplePoly);
  EXPECT_EQ(impl->m_polyFlags, 0x81);
  EXPECT_TRUE(polyline->isClosed());
  EXPECT_TRUE(polyline->isLinetypeGenerationOn());

  // A normal that is almost zero has no usable direction and is refused by throwing. Other lengths
  // are accepted and brought to unit length, so (0, 0, -4) is kept as (0, 0, -1).
  EXPECT_EQ(odTestCodeOf([&] { polyline->setNormal(OdGeVector3d(0, 0, 1e-12)); }), eInvalidInput);
  polyline->setNormal(OdGeVector3d(0, 0, -4));
  expectVector(polyline->normal(), OdGeVector3d(0, 0, -1));
}

TEST_F(Polyline2dTest, Polyline2dTransformScalesWidthsAndMirrorsBulges) {
  const OdDb2dPolylinePtr polyline = newPolyline({{{0, 0}, 0.5}, {{10, 0}}});
  polyline->setDefaultStartWidth(1.0);
  polyline->setDefaultEndWidth(2.0);
  polyline->setThickness(3.0);
  polyline->setElevation(4.0);
  // These pointers are kept through all the transforms below, so each check reads the same vertex
  // objects that the polyline has changed.
  std::vector<OdDb2dVertexPtr> vertices = verticesOf(polyline);
  vertices[0]->setStartWidth(0.5);
  vertices[0]->setEndWidth(0.25);

  // Widths and bulges cannot follow a scaling that differs by axis, so the call fails. The default
  // start width afterwards shows that the failure came before that value was changed.
  EXPECT_EQ(polyline->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2.0, 1.0, 1.0))),
            eCannotTransformByNonUniformScalingMatrix);
  EXPECT_EQ(polyline->defaultStartWidth(), 1.0);

  ASSERT_EQ(polyline->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(polyline->defaultStartWidth(), 2.0);
  EXPECT_EQ(polyline->defaultEndWidth(), 4.0);
  EXPECT_EQ(polyline->thickness(), 6.0);
  EXPECT_EQ(polyline->elevation(), 8.0);
  EXPECT_EQ(vertices[0]->startWidth(), 1.0);
  EXPECT_EQ(vertices[0]->endWidth(), 0.5);
  // The vertex keeps z = 0 after scaling, because the height of 8 is held as the polyline's
  // elevation.
  expectPoint(vertices[1]->position(), OdGePoint3d(20, 0, 0));

  // Mirrored in the YZ plane: the normal turns over, bulges change sign.
  ASSERT_EQ(polyline->transformBy(
                OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis))),
            eOk);
  EXPECT_EQ(vertices[0]->bulge(), -0.5);
  OdGePoint3d end;
  ASSERT_EQ(polyline->getEndPoint(end), eOk);
  // Start from x = 20 after the scaling: the mirroring gives -20, and the height of 8 stays in
  // world coordinates although the normal has turned over.
  expectPoint(end, OdGePoint3d(-20, 0, 8));
}

TEST_F(Polyline2dTest, Polyline2dDwgFieldsRoundTrip) {
  OdTestEntityDatabase db;
  const OdDb2dPolylinePtr polyline = newPolyline({{{1, 2}, 0.25}, {{3, 4}}}, true);
  polyline->setDefaultStartWidth(0.5);
  polyline->setDefaultEndWidth(0.75);
  polyline->setElevation(6.0);
  // A thickness of 0 and the default normal select the short form that the kinds are checked for
  // at the end.
  polyline->setThickness(0.0);
  polyline->setLinetypeGenerationOn();
  OdDb2dPolylineImpl::getImpl(polyline.get())->m_smoothType = 6;

  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1015, db.database.get());
  polyline->writeDwgFields(filer);
  filer->rewind();
  const OdDb2dPolylinePtr copy = OdDb2dPolyline::createObject();
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  EXPECT_TRUE(copy->isClosed());
  EXPECT_TRUE(copy->isLinetypeGenerationOn());
  EXPECT_EQ(OdDb2dPolylineImpl::getImpl(copy.get())->m_smoothType, 6);
  EXPECT_EQ(copy->defaultStartWidth(), 0.5);
  EXPECT_EQ(copy->defaultEndWidth(), 0.75);
  EXPECT_EQ(copy->elevation(), 6.0);
  // Reading must use up exactly what was written. A field skipped or read twice would leave the
  // position off the end of the values.
  EXPECT_EQ(filer->readPosition(), filer->values().size());

  // From AC1500 on a zero thickness and the +Z normal are one bit each.
  const std::vector<OdTestFilerValueKind> kinds = filer->kinds();
  using Kind = OdTestFilerValueKind;
  // The run is flags, smooth type, the two default widths, the thickness bit, the elevation and
  // the normal bit. It is searched for inside the whole list because the entity's base fields come
  // first.
  const std::vector<Kind> fields = {Kind::Int16, Kind::Int16,  Kind::Double, Kind::Double,
                                    Kind::Bool,  Kind::Double, Kind::Bool};
  EXPECT_NE(std::search(kinds.begin(), kinds.end(), fields.begin(), fields.end()), kinds.end());
}

TEST_F(Polyline2dTest, Polyline2dDxfGroupsAndR12Thresholds) {
  const OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
  polyline->setElevation(2.0);
  polyline->setDefaultStartWidth(1.0);

  // A file filer leaves out defaults; a bag filer writes every group.
  const OdTestDxfFilerPtr file = OdTestDxfFiler::create(OdDb::kFileFiler);
  polyline->writeDxfFields(file);
  const std::vector<int> fileCodes = file->groupCodes();
  const std::vector<int> fileTail(fileCodes.end() - 4, fileCodes.end());
  // Flags and end width still have their defaults, so 70 and 41 are missing here, and 40 is the
  // only optional group left.
  EXPECT_EQ(fileTail, (std::vector<int>{100, 66, 10, 40}));
  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler);
  bag->setIncludesDefaultValues(true);
  polyline->writeDxfFields(bag);
  const std::vector<int> bagCodes = bag->groupCodes();
  const std::vector<int> bagTail(bagCodes.end() - 13, bagCodes.end());
  EXPECT_EQ(bagTail, (std::vector<int>{100, 66, 10, 39, 70, 40, 41, 71, 72, 73, 74, 210, 75}));
  // Group 210 is the last but one in the tail above, hence the index.
  EXPECT_EQ(bag->items()[bagCodes.size() - 2].precision, 16);

  struct Row {
    OdInt32 version;
    bool has10;
    bool has39;
    bool has210;
  };
  // Thickness and normal are moved off their defaults first, so that a missing 39 or 210 below can
  // only be due to the version and not to a default being left out.
  polyline->setThickness(1.0);
  polyline->setNormal(OdGeVector3d(0, 1, 0));
  // The groups come in by steps: version 11 writes none of the three, 13 adds 10 and 210, and 16
  // also writes 39.
  for (const Row& row :
       {Row{11, false, false, false}, Row{13, true, false, true}, Row{16, true, true, true}}) {
    SCOPED_TRACE(row.version);
    const OdTestDxfFilerPtr r12 =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::DwgVersion(row.version));
    polyline->writeDxfFieldsR12(r12);
    const std::vector<int> codes = r12->groupCodes();
    auto has = [&](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    EXPECT_TRUE(has(66));
    EXPECT_EQ(has(10), row.has10);
    EXPECT_EQ(has(39), row.has39);
    EXPECT_EQ(has(210), row.has210);
  }

  // R12 reading: 38 gives the elevation only when no 30 came, in either order.
  struct ElevationRow {
    std::vector<std::pair<int, double>> groups;
    double expected;
  };
  // The pair of groups appears in both orders, because a reader that simply kept the last value
  // would pass one of the rows and fail the other.
  const ElevationRow elevations[] = {
      {{{38, 5.0}}, 5.0}, {{{38, 5.0}, {30, 2.0}}, 2.0}, {{{30, 2.0}, {38, 5.0}}, 2.0}};
  for (const ElevationRow& row : elevations) {
    const OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009);
    for (const auto& [code, value] : row.groups)
      r12->writeDouble(code, value);
    r12->rewind();
    const OdDb2dPolylinePtr read = OdDb2dPolyline::createObject();
    ASSERT_EQ(read->readDxfFieldsR12(r12), eOk);
    EXPECT_EQ(read->elevation(), row.expected);
  }
}

TEST_F(Polyline2dTest, Polyline2dDxfSequenceRoundTrip) {
  OdTestEntityDatabase db;
  // Written: a polyline with two vertices; widths equal to the defaults are left out.
  const OdDb2dPolylinePtr source = newPolyline({{{0, 0}, 0.5}, {{10, 0}}});
  source->setDefaultStartWidth(1.0);
  source->setDefaultEndWidth(2.0);
  // Vertex 0 matches both default widths and writes neither 40 nor 41. Vertex 1 has start width 0
  // against a default of 1, so it writes 40, and its end width 2 matches and is left out.
  const std::vector<OdDb2dVertexPtr> sourceVertices = verticesOf(source);
  sourceVertices[0]->setStartWidth(1.0);
  sourceVertices[0]->setEndWidth(2.0);
  sourceVertices[1]->setStartWidth(0.0);
  sourceVertices[1]->setEndWidth(2.0);
  const OdDbObjectId sourceId = db.database->addObject(source.get(), db.modelSpaceId);
  // Ending the write access also gives the polyline its SEQEND, which the written stream needs as
  // its fourth entity.
  source->downgradeToRead();
  const OdTestDxfFilerPtr written =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, db.database.get());
  {
    const OdDbObjectPtr reopened = sourceId.openObjectOrThrow(OdDb::kForRead);
    reopened->writeDxf(written);
  }
  std::vector<int> codes = written->groupCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 4);  // POLYLINE, 2 x VERTEX, SEQEND
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 40), 2); // the polyline's and vertex 1's
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 41), 1); // the polyline's

  // Read back through a loader: the list, its SEQEND and the default widths.
  OdStaticRxObject<TestDxfLoader> loader;
  // The loader reads from the very filer that the polyline reads from, so both move one shared
  // position through the stream.
  loader.m_pFiler = written.get();
  loader.m_pDatabase = db.database.get();
  written->setController(&loader);
  written->rewind();
  // Moves past the polyline's own group 0. readDxf starts with the groups after it, and group 0 of
  // the first vertex is left for the loader.
  written->nextItem(); // "0 POLYLINE"
  const OdDb2dPolylinePtr read = OdDb2dPolyline::createObject();
  // The polyline needs its object id before it reads the sequence, since the loaded vertices take
  // it as their owner.
  db.database->addObject(read.get(), db.modelSpaceId);
  ASSERT_EQ(read->readDxf(written), eOk);
  EXPECT_EQ(read->defaultStartWidth(), 1.0);
  const std::vector<OdDb2dVertexPtr> vertices = verticesOf(read);
  ASSERT_EQ(vertices.size(), 2u);
  // Vertex 0 had no width groups in the stream, so 1 and 2 come from the polyline's defaults. For
  // vertex 1 the written 0 must win over the default start width.
  EXPECT_EQ(vertices[0]->startWidth(), 1.0);
  EXPECT_EQ(vertices[0]->endWidth(), 2.0);
  EXPECT_EQ(vertices[0]->bulge(), 0.5);
  EXPECT_EQ(vertices[1]->startWidth(), 0.0);
  EXPECT_EQ(vertices[1]->endWidth(), 2.0);
  EXPECT_EQ(vertices[1]->ownerId(), read->objectId());
  EXPECT_FALSE(OdDb2dPolylineImpl::getImpl(read.get())->sequenceEndId().isNull());

  // Written again it gives the same groups.
  const OdDbObjectId readId = read->objectId();
  read->downgradeToRead();
  const OdTestDxfFilerPtr again =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, db.database.get());
  readId.openObjectOrThrow(OdDb::kForRead)->writeDxf(again);
  // The loop below indexes both item lists with the same number, so the group codes have to agree
  // before the values are compared.
  ASSERT_EQ(again->groupCodes(), codes);
  for (std::size_t index = 0; index < codes.size(); ++index) {
    const int code = codes[index];
    if (code == 5 || code == 330)
      continue; // handles differ
    EXPECT_EQ(again->items()[index].text, written->items()[index].text) << index;
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_EQ(again->items()[index].reals[axis], written->items()[index].reals[axis]) << index;
  }
}

TEST_F(Polyline2dTest, PolylineBaseDxfSequenceErrors) {
  OdTestEntityDatabase db;
  // Builds a stream that starts directly at the first VERTEX, without any groups of the polyline.
  // The LINE stands between two vertices, so finding the second vertex later proves that dropping
  // the LINE does not end the sequence.
  auto sequence = [&](OdDb::FilerType type, bool withSeqend, bool withLine) {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(type, OdDb::kAC1015, db.database.get());
    filer->writeString(0, u"VERTEX");
    filer->writeString(100, u"AcDbEntity");
    filer->writeString(100, u"AcDbVertex");
    filer->writeString(100, u"AcDb2dVertex");
    filer->writePoint3d(10, OdGePoint3d(1, 1, 0));
    if (withLine) {
      filer->writeString(0, u"LINE");
      filer->writeString(100, u"AcDbEntity");
      filer->writeString(0, u"VERTEX");
      filer->writeString(100, u"AcDbEntity");
      filer->writeString(100, u"AcDbVertex");
      filer->writeString(100, u"AcDb2dVertex");
      filer->writePoint3d(10, OdGePoint3d(2, 2, 0));
    }
    if (withSeqend)
      filer->writeString(0, u"seqend");
    filer->rewind();
    return filer;
  };
  // Calls the sequence reader directly and returns the polyline with the result, so that a case
  // can look at the vertices as well as the code. A thrown error passes through to the caller.
  auto readInto = [&](const OdTestDxfFilerPtr& filer, OdDbFilerController* controller) {
    const OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    db.database->addObject(polyline.get(), db.modelSpaceId);
    filer->setController(controller);
    return std::make_pair(polyline, OdDb2dPolylineImpl::getImpl(polyline.get())
                                        ->readVertexSequence(polyline.get(), filer.get()));
  };

  // A LINE inside the sequence is dropped and reported under audit; "seqend" ends it.
  OdStaticRxObject<TestDxfLoader> loader;
  OdTestAuditInfo audit;
  // The audit object hangs on the controller, which is how the sequence reader finds somewhere to
  // report the dropped entity.
  loader.setAuditInfo(&audit);
  loader.m_pDatabase = db.database.get();
  const OdTestDxfFilerPtr withLine = sequence(OdDb::kFileFiler, true, true);
  loader.m_pFiler = withLine.get();
  const auto [polyline, result] = readInto(withLine, &loader);
  EXPECT_EQ(result, eOk);
  const std::vector<OdDb2dVertexPtr> vertices = verticesOf(polyline);
  ASSERT_EQ(vertices.size(), 2u);
  expectPoint(vertices[1]->position(), OdGePoint3d(2, 2, 0));
  ASSERT_EQ(audit.m_errors.size(), 1u);
  // Position 0 means that the reported text begins with these words.
  EXPECT_TRUE(audit.m_errors[0].value.findSubstring(u"Invalid subentity type") == 0);
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Removed"));
  // The entity is removed while loading, so the error counts as found and as fixed, although no
  // fix mode was set on this audit object.
  EXPECT_EQ(audit.errorsFound(), 1);
  EXPECT_EQ(audit.errorsFixed(), 1);
  EXPECT_FALSE(OdDb2dPolylineImpl::getImpl(polyline.get())->sequenceEndId().isNull());

  // A result-buffer filer may end after the polyline's groups; a file stream may not.
  OdStaticRxObject<TestDxfLoader> quiet;
  quiet.m_pDatabase = db.database.get();
  const OdTestDxfFilerPtr emptyBag = OdTestDxfFiler::create(OdDb::kBagFiler);
  quiet.m_pFiler = emptyBag.get();
  // An empty bag filer ends the sequence normally. The empty file stream below makes the same call
  // throw, because a file has to close its sequence with SEQEND.
  EXPECT_EQ(readInto(emptyBag, &quiet).second, eOk);
  const OdTestDxfFilerPtr emptyFile = OdTestDxfFiler::create(OdDb::kFileFiler);
  quiet.m_pFiler = emptyFile.get();
  EXPECT_EQ(odTestCodeOf([&] { readInto(emptyFile, &quiet); }), eBadDxfSequence);

  // Without a loader the entities cannot be read: the sequence fails instead of spinning.
  EXPECT_EQ(readInto(sequence(OdDb::kFileFiler, true, false), nullptr).second, eBadDxfSequence);
}

TEST_F(Polyline2dTest, PolylineBaseAuditsVerticesAgainstTheirOwner) {
  OdTestEntityDatabase db;
  const OdDbObjectId layer = db.addLayer(u"Walls");
  const OdDb2dPolylinePtr polyline = newPolyline({{{3, 4}}});
  polyline->setLayerId(layer);
  const OdDbObjectId id = db.database->addObject(polyline.get(), db.modelSpaceId);
  // The vertex on layer "0" with another colour and linetype.
  {
    // The vertex gets its own layer, colour and linetype, each of which should match the polyline
    // that owns it. The block ends the write access before the audit opens the objects again.
    const OdDb2dVertexPtr vertex = verticesOf(polyline, OdDb::kForWrite)[0];
    vertex->setLayerId(db.layerZeroId, false);
    vertex->setColorIndex(3, false);
    vertex->setLinetypeId(db.continuousId, false);
  }
  // 7 is a smooth type that the audit does not accept. It is written straight to the field, and
  // fixing sets it to 0.
  OdDb2dPolylineImpl::getImpl(polyline.get())->m_smoothType = 7;
  polyline->downgradeToRead();

  OdTestAuditInfo check;
  id.openObjectOrThrow(OdDb::kForRead)->audit(&check);
  // Layer, linetype and colour of the vertex, the smooth type, one vertex only.
  ASSERT_EQ(check.m_errors.size(), 5u);
  EXPECT_EQ(check.errorsFound(), 5);
  // Without fix mode the errors are reported and nothing is changed, so the second audit below
  // finds the same five again.
  EXPECT_EQ(check.errorsFixed(), 0);
  EXPECT_EQ(check.m_errors[3].value, OdString(u"Curves and smooth surface type (7)"));
  EXPECT_EQ(check.m_errors[4].value, OdString(u"Has only 1 vertices"));
  EXPECT_EQ(check.m_errors[4].validation, OdString(u"Not >= 2"));
  EXPECT_EQ(check.m_errors[4].defaultValue, OdString(u"1 vertices added"));

  OdTestAuditInfo fix;
  fix.setFixMode(true);
  // The polyline is opened only for reading here too, so the audit has to get write access by
  // itself before it repairs anything.
  id.openObjectOrThrow(OdDb::kForRead)->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 5);
  const OdDb2dPolylinePtr fixed = OdDb2dPolyline::cast(id.openObjectOrThrow(OdDb::kForRead).get());
  EXPECT_EQ(OdDb2dPolylineImpl::getImpl(fixed.get())->m_smoothType, 0);
  const std::vector<OdDb2dVertexPtr> vertices = verticesOf(fixed);
  // One vertex is too few, so the audit adds one at the position of the existing vertex, (3, 4).
  // The chain then has the required two, but its only segment has no length.
  ASSERT_EQ(vertices.size(), 2u);
  expectPoint(vertices[1]->position(), OdGePoint3d(3, 4, 0));
  EXPECT_EQ(vertices[0]->layerId(), layer);
  EXPECT_EQ(vertices[0]->colorIndex(), fixed->colorIndex());
}

TEST_F(Polyline2dTest, PolylineBaseMakesItsSeqendOnClose) {
  OdTestEntityDatabase db;
  const OdDb2dPolylinePtr polyline = newPolyline({{{0, 0}}, {{1, 1}}});
  const OdDbObjectId id = db.database->addObject(polyline.get(), db.modelSpaceId);
  // The SEQEND is made when the write access ends. Asking for its id before this step would be too
  // early.
  polyline->downgradeToRead();
  const OdDbObjectId seqend = OdDb2dPolylineImpl::getImpl(polyline.get())->sequenceEndId();
  ASSERT_FALSE(seqend.isNull());
  EXPECT_EQ(seqend.openObjectOrThrow()->ownerId(), id);
  // Only vertices join the list.
  const OdDbLinePtr line = OdDbLine::createObject();
  // Write access is needed again after the downgrade. Without it the append could fail because of
  // the open mode and would prove nothing about the type of the entity.
  polyline->upgradeToWrite();
  EXPECT_NE(odTestCodeOf([&] { OdDb2dPolylineImpl::getImpl(polyline.get())->appendEntity(line); }),
            eOk);
}

TEST_F(Polyline2dTest, Polyline2dDrawsThroughALightweightPolylineAndItsFrame) {
  OdTestEntityDatabase db;
  const OdDb2dPolylinePtr polyline =
      newPolyline({{{0, 0}}, {{5, 5}}, {{10, 0}, 0.5}, {{15, 5}}, {{20, 0}}});
  // The second and fourth vertices, (5, 5) and (15, 5), become control points. The curve keeps (0,
  // 0), (10, 0) and (20, 0), and the frame is a separate polyline through the two control points.
  std::vector<OdDb2dVertexPtr> vertices = verticesOf(polyline);
  for (const std::size_t control : {1u, 3u})
    OdDb2dVertexImpl::getImpl(vertices[control].get())->m_vertexFlags = 0x10;
  polyline->setPolyType(OdDb::k2dQuadSplinePoly);
  polyline->setElevation(1.0);
  db.database->addObject(polyline.get(), db.modelSpaceId);

  struct Row {
    bool frame;
    std::vector<std::string> primitives;
  };
  for (const Row& row : {Row{false, {"pline(0,0)"}}, Row{true, {"pline(0,0)", "polyline(2)"}}}) {
    SCOPED_TRACE(row.frame);
    db.database->setSPLFRAME(row.frame ? 1 : 0);
    OdTestGiRecorder recorder(db.database.get());
    recorder.draw(polyline);
    EXPECT_TRUE(recorder.m_drawAnswer);
    EXPECT_EQ(recorder.primitives(), row.primitives);
    // The curve holds the three vertices that are not control points.
    EXPECT_EQ(recorder.lastPlineVertexCount(), 3u);
    if (row.frame) {
      // The frame's last point is the control vertex (15, 5), raised to the elevation of 1. The
      // frame is drawn with the continuous linetype.
      expectPoint(recorder.lastPolyline()[1], OdGePoint3d(15, 5, 1));
      EXPECT_EQ(recorder.traits().m_linetype, db.continuousId.stub());
    }
  }

  // Subentity markers count the curve's vertices from 1.
  OdDbSubentityPathArray paths;
  EXPECT_EQ(
      polyline->subentityQuery17(OdDb::kVertexSubentType, 3, OdGePoint3d(), OdGeMatrix3d(), paths),
      eOk);
  ASSERT_EQ(paths.length(), 1u);
  EXPECT_EQ(paths[0].index(), 3);
  // Three curve vertices in an open chain make two edges, so edge 4 does not exist. Counting all
  // five stored vertices would have given four edges and accepted it.
  EXPECT_EQ(
      polyline->subentityQuery17(OdDb::kEdgeSubentType, 4, OdGePoint3d(), OdGeMatrix3d(), paths),
      eInvalidInput);
  OdGsMarkerArray markers;
  // The path found for vertex 3 must lead back to marker 3, so the two queries undo each other.
  EXPECT_EQ(polyline->getGsMarkersAtSubentPath(paths[0], markers), eOk);
  ASSERT_EQ(markers.length(), 1u);
  EXPECT_EQ(markers[0], 3);
}

// ---------------------------------------------------------------------------------------------
// Vertex2d

TEST_F(Polyline2dTest, Vertex2dKindsFromFlags) {
  const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
  // Several bits may be set together and the spline bits are decided first: 0x18 is a control
  // vertex despite 0x08, and 0x09 is a spline fit vertex despite 0x01. Only 0x03, without a spline
  // bit, is a curve fit vertex.
  struct Row {
    OdUInt8 flags;
    OdDb::Vertex2dType expected;
  };
  for (const Row& row : {Row{0x00, OdDb::k2dVertex}, Row{0x18, OdDb::k2dSplineCtlVertex},
                         Row{0x09, OdDb::k2dSplineFitVertex}, Row{0x03, OdDb::k2dCurveFitVertex}}) {
    OdDb2dVertexImpl::getImpl(vertex.get())->m_vertexFlags = row.flags;
    EXPECT_EQ(vertex->vertexType(), row.expected) << int(row.flags);
  }
}

TEST_F(Polyline2dTest, Vertex2dDwgWidthsAndIdentifier) {
  // Two equal positive widths go to a file as one negative number, so 2 and 2 become -2. Zero
  // cannot carry that sign and is written twice. A negative start width is stored as its
  // magnitude, since -3 would otherwise read back as the short form. A copy filer writes both
  // values in all cases.
  struct Row {
    OdDb::FilerType filer;
    double start;
    double end;
    std::vector<double> stored;
    double readStart;
    double readEnd;
  };
  // clang-format off
  const Row rows[] = {
      {OdDb::kFileFiler, 2.0, 2.0, {-2.0}, 2.0, 2.0},
      {OdDb::kFileFiler, 0.0, 0.0, {0.0, 0.0}, 0.0, 0.0},
      {OdDb::kFileFiler, -3.0, 5.0, {3.0, 5.0}, 3.0, 5.0},
      {OdDb::kCopyFiler, 2.0, 2.0, {2.0, 2.0}, 2.0, 2.0},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setStartWidth(row.start);
    vertex->setEndWidth(row.end);
    vertex->setBulge(0.25);
    vertex->setTangent(1.5);
    vertex->setVertexIdentifier(17);
    for (const OdDb::DwgVersion version : {OdDb::kAC1021, OdDb::kAC1024}) {
      const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(row.filer, version);
      filer->setBitStream(false);
      // 0x01 serves as a landmark: the search below looks for a byte with this value to find where
      // the vertex's own fields begin. It is set again before each write.
      OdDb2dVertexImpl::getImpl(vertex.get())->m_vertexFlags = 0x01;
      // Only the vertex's own fields: skip what the entity base wrote.
      vertex->writeDwgFields(filer);
      const std::vector<OdTestFilerValue>& values = filer->values();
      // Starting at the size means not found. The loop keeps the last match, because the base
      // fields may contain an equal byte earlier.
      std::size_t first = values.size();
      for (std::size_t index = 0; index < values.size(); ++index) {
        if (values[index].kind == OdTestFilerValueKind::UInt8 && values[index].integer == 0x01)
          first = index;
      }
      ASSERT_LT(first, values.size());
      std::vector<double> widths;
      // The position follows the flag byte, so the widths start two places after it. Row 1 takes
      // one value from there and the others take two.
      for (std::size_t index = first + 2; index < first + 2 + row.stored.size(); ++index)
        widths.push_back(values[index].reals[0]);
      EXPECT_EQ(widths, row.stored);
      // The tangent is the last value. Before it stands the identifier if the version has one, and
      // otherwise the bulge, which is a double.
      const bool hasIdentifier = values[values.size() - 2].kind == OdTestFilerValueKind::Int32;
      EXPECT_EQ(hasIdentifier, version > OdDb::kAC1021);

      filer->rewind();
      const OdDb2dVertexPtr read = OdDb2dVertex::createObject();
      ASSERT_EQ(read->readDwgFields(filer), eOk);
      EXPECT_EQ(read->startWidth(), row.readStart);
      EXPECT_EQ(read->endWidth(), row.readEnd);
      EXPECT_EQ(read->bulge(), 0.25);
      EXPECT_EQ(read->tangent(), 1.5);
      // Versions without the field read back the 0 of a new vertex and not the 17 that was set.
      EXPECT_EQ(read->vertexIdentifier(), version > OdDb::kAC1021 ? 17 : 0);
    }
  }
}

TEST_F(Polyline2dTest, Vertex2dTransformAndDxfOwnerRules) {
  const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
  vertex->setBulge(0.5);
  vertex->setStartWidth(1.0);
  vertex->setEndWidth(3.0);
  // A mirroring reverses the sense of turning, so the bulge changes sign. Its size stays, as a
  // bulge depends only on the arc's angle, and the scaling below therefore concerns the widths.
  ASSERT_EQ(vertex->transformBy(
                OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis))),
            eOk);
  EXPECT_EQ(vertex->bulge(), -0.5);
  ASSERT_EQ(vertex->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(vertex->startWidth(), 2.0);
  EXPECT_EQ(vertex->endWidth(), 6.0);
  EXPECT_EQ(vertex->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2.0, 1.0, 1.0))),
            eCannotTransformByNonUniformScalingMatrix);

  // The tangent turns only while it is in use.
  const OdGeMatrix3d quarter = OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis);
  // While the tangent is not in use, the quarter turn leaves the stored 0 alone. After useTangent
  // the same turn adds pi / 2.
  vertex->setTangent(0.0);
  ASSERT_EQ(vertex->transformBy(quarter), eOk);
  EXPECT_EQ(vertex->tangent(), 0.0);
  vertex->useTangent();
  ASSERT_EQ(vertex->transformBy(quarter), eOk);
  EXPECT_NEAR(vertex->tangent(), kPi / 2.0, 1e-12);

  // DXF needs a 2D polyline owner; the owner's elevation replaces the vertex's z.
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler);
  // The vertex has no owner at this point, so there is no elevation or default width to write
  // against, and the call throws.
  EXPECT_EQ(odTestCodeOf([&] { vertex->writeDxfFields(filer); }), eOwnerNotInDatabase);
  OdTestEntityDatabase db;
  const OdDb2dPolylinePtr owner = OdDb2dPolyline::createObject();
  owner->setElevation(2.0);
  // Equals the vertex's start width after the scaling, 1 * 2 = 2. The end width is 6 and the
  // owner's default end width is still 0, so group 41 is written.
  owner->setDefaultStartWidth(2.0);
  vertex->setPosition(OdGePoint3d(1, 1, 7));
  owner->appendVertex(vertex);
  db.database->addObject(owner.get(), db.modelSpaceId);
  const OdTestDxfFilerPtr written = OdTestDxfFiler::create(OdDb::kFileFiler);
  vertex->writeDxfFields(written);
  const std::vector<int> codes = written->groupCodes();
  // The groups of the base classes come first, so the place of group 10 is searched for and not
  // assumed.
  const auto at10 = std::find(codes.begin(), codes.end(), 10) - codes.begin();
  expectPoint(OdGePoint3d(written->items()[at10].reals[0], written->items()[at10].reals[1],
                          written->items()[at10].reals[2]),
              OdGePoint3d(1, 1, 2));
  // 40 equals the owner's default start width and is left out.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 40), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 41), 1);
}

TEST_F(Polyline2dTest, Vertex2dIdentifierRoundTripRecord) {
  OdTestEntityDatabase db;
  const OdDb2dPolylinePtr polyline = newPolyline({{{0, 0}}, {{1, 0}}});
  db.database->addObject(polyline.get(), db.modelSpaceId);
  // Opened for writing, since the identifier is changed here and again before the load step.
  const OdDb2dVertexPtr vertex = verticesOf(polyline, OdDb::kForWrite)[1];
  vertex->setVertexIdentifier(17);
  OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(polyline.get());
  // A release that cannot hold the identifier in the vertex's fields gets it in a record under the
  // vertex's extension dictionary, so a dictionary must exist afterwards.
  impl->decomposeForSave(polyline.get(), OdDb::kDwg, OdDb::kAC1018);
  EXPECT_FALSE(vertex->extensionDictionary().isNull());

  vertex->upgradeToWrite();
  // Clears the identifier, so that the 17 expected below can only come from the record. Loading
  // also removes the record together with its dictionary, which leaves the vertex as it was before
  // saving.
  vertex->setVertexIdentifier(0);
  impl->composeForLoad(polyline.get(), OdDb::kDxf, OdDb::kAC1018, nullptr);
  EXPECT_EQ(vertex->vertexIdentifier(), 17);
  EXPECT_TRUE(vertex->extensionDictionary().isNull());

  // Nothing is kept for releases that carry the identifier or know none.
  for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1009}) {
    // The vertex still has the identifier 17 here, so a missing dictionary is due to the version
    // and not to there being nothing to store.
    impl->decomposeForSave(polyline.get(), OdDb::kDwg, version);
    EXPECT_TRUE(vertex->extensionDictionary().isNull());
  }
}

} // namespace
