// Lightweight polylines of real drawings: they read as polylines, not proxies, and measure as
// the writing program measured them. (DwgCorpusR15 checks that no bits are left over.)

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "geometry/values/OdGePoint2d.h"

#include <cmath>
#include <map>
#include <string>

namespace {

using namespace dwg_test;

// The lightweight polylines of every block of the drawing, and the proxies standing for one.
void collectPolylines(OdDbDatabase* database, std::vector<OdDbPolylinePtr>& polylines,
                      int& proxies) {
  // Adds to the vector and the counter without clearing them, so the caller passes in an empty
  // vector and a zero.
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    if (block.isNull())
      continue;
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbObjectPtr entity = entities->objectId().openObjectOrNull();
      if (entity.isNull())
        continue;
      const OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(entity);
      // A proxy does not cast to a polyline, so it would go unnoticed below. The class it stands
      // for shows what it should have been read as.
      if (impl->isProxy() && impl->proxyOriginalClass() == OdDbPolyline::classDescriptor())
        ++proxies;
      if (const OdDbPolylinePtr polyline = OdDbPolyline::cast(entity))
        polylines.push_back(polyline);
    }
  }
}

TEST(DwgCorpusLwPolyline, DumpedPolylinesMeasureAsTheWritingProgramSaid) {
  FileIoEngineScope scope;
  // Expected values for one drawing: the polyline's handle in hexadecimal, whether it is closed,
  // its first two vertices, its area and its length.
  struct Case {
    const char* file;
    const char* handle;
    bool closed;
    OdGePoint2d first;
    OdGePoint2d second;
    double area;
    double length;
  };
  // From the dumps beside the drawings (rounded there to six digits).
  const Case cases[] = {
      {"Polyline.dwg", "1BD", false, {9.00535, 12.2913}, {17.1819, 14.7267}, 54.3027, 32.2673},
      {"Polygon.dwg", "1BE", true, {28.9217, 8.88171}, {30.6459, 5.29844}, 121.668, 39.7655},
      {"Donut.dwg", "1C2", true, {23.3461, 3.11167}, {28.3461, 3.11167}, 19.635, 15.708},
  };
  // The same drawings saved as 2000, 2004 and 2007 files.
  for (const Case& c : cases) {
    // The expected values are shared by the three folders, so a difference between releases shows
    // as a failure in one of them.
    for (const char* folder : {"libredwg/2000/", "libredwg/2004/", "libredwg/2007/"}) {
      const std::string file = std::string(folder) + c.file;
      SCOPED_TRACE(file);
      const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
      // The handle text is read in base 16, so "1BD" becomes 445.
      const OdDbHandle handle(std::stoull(c.handle, nullptr, 16));
      const OdDbObjectPtr object = database->getObjectIdByHandle(handle).openObjectOrNull();
      ASSERT_FALSE(object.isNull());
      ASSERT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy());
      const OdDbPolylinePtr polyline = OdDbPolyline::cast(object);
      ASSERT_FALSE(polyline.isNull());
      EXPECT_EQ(polyline->isClosed(), c.closed);
      OdGePoint2d point;
      polyline->getPointAt(0, point);
      EXPECT_NEAR(point.x, c.first.x, 1e-4);
      EXPECT_NEAR(point.y, c.first.y, 1e-4);
      polyline->getPointAt(1, point);
      EXPECT_NEAR(point.x, c.second.x, 1e-4);
      EXPECT_NEAR(point.y, c.second.y, 1e-4);
      double area = 0.0;
      ASSERT_EQ(polyline->getArea(area), eOk);
      // The donut shows how the numbers hang together. Its two vertices lie 5 apart on a circle of
      // radius 2.5, so the area is π × 2.5² = 19.635 and the length π × 5 = 15.708, which only
      // comes out if the arcs are read as arcs.
      EXPECT_NEAR(area, c.area, 1e-3);
      double endParam = 0.0;
      double length = 0.0;
      ASSERT_EQ(polyline->getEndParam(endParam), eOk);
      // The length is the distance at the end parameter, so that parameter has to be fetched
      // first. On a closed polyline it takes in the segment back to the first vertex.
      ASSERT_EQ(polyline->getDistAtParam(endParam, length), eOk);
      EXPECT_NEAR(length, c.length, 1e-3);
    }
  }
}

TEST(DwgCorpusLwPolyline, NoPolylineOfTheCorpusLoadsAsAProxy) {
  FileIoEngineScope scope;
  int total = 0;
  for (const char* file :
       {"libredwg/example_2000.dwg", "libredwg/sample_2000.dwg", "acadsharp/sample_AC1014.dwg",
        "acadsharp/sample_AC1015.dwg", "libredwg/2000/entities-2d.dwg", "libredwg/2000/TS1.dwg",
        "libredwg/2004/Surface.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    std::vector<OdDbPolylinePtr> polylines;
    // Starts at zero for each file, so that a proxy is reported under the file it came from.
    int proxies = 0;
    collectPolylines(database.get(), polylines, proxies);
    EXPECT_EQ(proxies, 0);
    for (const OdDbPolylinePtr& polyline : polylines) {
      // What a file read leaves: at least two vertices, no array longer than the vertices.
      EXPECT_GE(polyline->numVerts(), 2u);
      double area = 0.0;
      EXPECT_EQ(polyline->getArea(area), eOk);
      // A damaged coordinate or bulge could give an infinite or undefined area while the call
      // still returns eOk.
      EXPECT_TRUE(std::isfinite(area));
    }
    total += int(polylines.size());
  }
  // A drawing may have no polylines at all, but if none of them had any, the checks above would
  // have tested nothing.
  EXPECT_GT(total, 0);
}

// Before 2000 with PLINETYPE 2 (the default) a simple or fit-curve 2D polyline loads as a
// lightweight polyline under its own handle; with PLINETYPE 0 it stays as it was written.
TEST(DwgCorpusLwPolyline, OldPolylinesBecomeLightweightUnderTheirHandles) {
  FileIoEngineScope scope;
  const char* const file = "libredwg/example_r13.dwg";
  // Holds plain values and no object pointers, because the database they come from is gone by the
  // time they are compared.
  struct Written {
    OdDbHandle handle;
    OdDb::Poly2dType type;
    unsigned vertices;
    OdGePoint3d first;
  };
  std::vector<Written> written;
  {
    // The setting has to be in place before the drawing is read, as the conversion is part of
    // loading. It is put back to 2 before the second read.
    scope.host().setPLINETYPE(0);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    for (const OdDbObjectId& id : allIds(database.get())) {
      const OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(id.openObjectOrNull());
      if (polyline.isNull())
        continue;
      Written entry{id.getHandle(), polyline->polyType(), 0, OdGePoint3d()};
      for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
        const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity());
        // Counts every vertex and keeps the position of the first, the two things the converted
        // polyline is compared by.
        if (entry.vertices++ == 0)
          entry.first = vertex->position();
      }
      written.push_back(entry);
    }
    scope.host().setPLINETYPE(2);
  }
  // Also shows that the first read converted nothing: a polyline already made lightweight would
  // not cast to OdDb2dPolyline and would be missing from the count.
  ASSERT_EQ(written.size(), 11u);

  const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
  int converted = 0;
  for (const Written& entry : written) {
    SCOPED_TRACE(entry.handle.toHexString().ansiChars());
    // Ids belong to their own database, so the handle is what links a polyline of the first read
    // to its counterpart in the second.
    const OdDbObjectId id = database->getObjectIdByHandle(entry.handle);
    const OdDbObjectPtr object = id.openObjectOrNull();
    ASSERT_FALSE(object.isNull());
    // Curves fitted as splines are not converted. They must still open as the old class under the
    // same handle.
    if (entry.type != OdDb::k2dSimplePoly && entry.type != OdDb::k2dFitCurvePoly) {
      EXPECT_FALSE(OdDb2dPolyline::cast(object).isNull());
      continue;
    }
    const OdDbPolylinePtr polyline = OdDbPolyline::cast(object);
    ASSERT_FALSE(polyline.isNull());
    ++converted;
    // No vertex may be lost or added on the way, including those that a fit curve had put in.
    EXPECT_EQ(polyline->numVerts(), entry.vertices);
    OdGePoint3d first;
    polyline->getPointAt(0, first);
    EXPECT_TRUE(first.isEqualTo(entry.first));
    // The block still holds the polyline; its old vertices are gone.
    const OdDbBlockTableRecordPtr owner =
        OdDbBlockTableRecord::cast(polyline->ownerId().openObjectOrNull());
    ASSERT_FALSE(owner.isNull());
    bool listed = false;
    // The owner found from the polyline is searched for the polyline's id, so the link is checked
    // in both directions.
    for (OdDbObjectIteratorPtr it = owner->newIterator(); !it->done(); it->step())
      listed = listed || it->objectId() == id;
    EXPECT_TRUE(listed);
  }
  // Makes sure that at least one polyline took the conversion path and not the early continue.
  EXPECT_GT(converted, 0);
  std::map<std::string, int> classes;
  for (const OdDbObjectId& id : allIds(database.get())) {
    if (const OdDbObjectPtr object = id.openObjectOrNull())
      ++classes[object->getRxClass()->name().ansiChars()];
  }
  // Looking up a class that was never counted adds it with 0, so a drawing without any old
  // vertices passes. The count runs over the whole database, so a vertex left behind without an
  // owner would be found too.
  EXPECT_EQ(classes["AcDb2dVertex"], 0);
}

} // namespace
