// Entities of real drawings read by their classes' readers: splines of every release the readers
// open, and a polygon mesh with its vertices, checked against the dumps of the writing program.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <cmath>

namespace {

using namespace dwg_test;

// The handle is resolved to an id first, then opened. The result can be null, so the tests assert
// on it before they cast or use it.
OdDbObjectPtr openByHandle(OdDbDatabase* database, OdUInt64 handle) {
  return database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
}

TEST(DwgCorpusEntities, SplinesReadTheirFitAndControlData) {
  FileIoEngineScope scope;
  for (const char* file : {"libredwg/2000/Spline.dwg", "libredwg/2004/Spline.dwg",
                           "libredwg/2007/Spline.dwg", "libredwg/2013/Spline.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const OdDbObjectPtr object = openByHandle(database.get(), 0x1BE);
    ASSERT_FALSE(object.isNull());
    // A proxy stands in for an object whose class did not read it. Testing for it before the cast
    // tells that case apart from an object of the wrong class.
    EXPECT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy());
    const OdDbSplinePtr spline = OdDbSpline::cast(object);
    ASSERT_FALSE(spline.isNull());
    // The dump: 3 fit points from (28.059, 8.80677), 5 control points, degree 3, planar,
    // area 20.1091, knots 0 0 0 0 12.2776 26.0835 ...
    EXPECT_EQ(spline->numFitPoints(), 3);
    EXPECT_EQ(spline->numControlPoints(), 5);
    EXPECT_EQ(spline->degree(), 3);
    EXPECT_TRUE(spline->isPlanar());
    OdGePoint3d start;
    ASSERT_EQ(spline->getStartPoint(start), eOk);
    EXPECT_NEAR(start.x, 28.059, 1e-3);
    EXPECT_NEAR(start.y, 8.80677, 1e-5);
    OdGePoint3d second;
    ASSERT_EQ(spline->controlPointAt(1, second), eOk);
    EXPECT_NEAR(second.x, 33.9643, 1e-4);
    EXPECT_NEAR(second.y, 7.72128, 1e-5);
    // The area is computed to 1e-4 of the control points' extent.
    double area = 0.0;
    ASSERT_EQ(spline->getArea(area), eOk);
    // The sign is dropped, so only the size of the area is compared with the dump.
    EXPECT_NEAR(std::fabs(area), 20.1091, 5e-3);
    double end = 0.0;
    ASSERT_EQ(spline->getEndParam(end), eOk);
    // The curve's last parameter is its last knot, the 26.0835 that ends the dump's knot list.
    EXPECT_NEAR(end, 26.0835, 1e-4);
    int degree = 0;
    // The flags start as true, so the two that are expected false pass only if getNurbsData has
    // written them.
    bool rational = true, closed = true, periodic = true;
    OdGePoint3dArray control;
    OdGeDoubleArray knots, weights;
    double controlTol = 0.0, knotTol = 0.0;
    spline->getNurbsData(degree, rational, closed, periodic, control, knots, weights, controlTol,
                         knotTol);
    EXPECT_FALSE(rational);
    EXPECT_FALSE(closed);
    // A spline has control points + degree + 1 knots, here 5 + 3 + 1 = 9. The assertion also
    // guards the index below: after four zeros, knots[4] is the single inner knot, followed by the
    // end knot four times.
    ASSERT_EQ(knots.length(), 9u);
    EXPECT_NEAR(knots[4], 12.2776, 1e-4);
  }
}

TEST(DwgCorpusEntities, PolygonMeshReadsItsGrid) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/TS1.dwg"));
  const OdDbObjectPtr object = openByHandle(database.get(), 0x20F);
  ASSERT_FALSE(object.isNull());
  const OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::cast(object);
  ASSERT_FALSE(mesh.isNull());
  // The dump: 3 × 4, open in both directions, first vertex (25.1299, 32.8528, 0).
  EXPECT_EQ(mesh->mSize(), 3);
  EXPECT_EQ(mesh->nSize(), 4);
  EXPECT_FALSE(mesh->isNClosed());
  int vertices = 0;
  OdGePoint3d first;
  for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step()) {
    const OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::cast(it->entity().get());
    ASSERT_FALSE(vertex.isNull());
    // The counter is tested before it goes up, so only the first vertex gives its position while
    // all of them are counted.
    if (vertices++ == 0)
      first = vertex->position();
  }
  // The grid is full: 3 rows of 4 vertices make 12.
  EXPECT_EQ(vertices, 12);
  EXPECT_NEAR(first.x, 25.1299, 1e-4);
  EXPECT_NEAR(first.y, 32.8528, 1e-4);
  OdRxObjectPtrArray faces;
  ASSERT_EQ(mesh->explode(faces), eOk);
  // An open grid of 3 × 4 vertices has (3 - 1) × (4 - 1) = 6 faces. Closed in the N direction it
  // would have 2 × 4 = 8, so the count also confirms that the mesh is open.
  EXPECT_EQ(faces.length(), 6u);
}

} // namespace
