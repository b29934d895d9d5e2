// Rays, construction lines, solids, shapes and multilines of real drawings: they read as their own
// classes, with the values the writing program's own dump shows.

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/planar/OdDbMlineImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dwg_test;

// Host services that keep the ids of the objects read improperly.
class ImproperReadHost : public ExHostAppServices {
public:
  using ExHostAppServices::warning;
  // Keeps an id only for the code eObjectImproperlyRead; any other warning with an object id is
  // dropped here. The using declaration above keeps the base's other overloads of warning visible,
  // which this override would otherwise hide by name.
  void warning(const char*, OdResult code, const OdDbObjectId& id) override {
    if (code == eObjectImproperlyRead)
      m_improper.push_back(id);
  }
  // Ids pile up over every drawing this host reads, so a test that reuses the host clears the list
  // before each file.
  std::vector<OdDbObjectId> m_improper;
};

// Reads a dump's triple such as "(1.5 2 0)" into x 1.5, y 2 and z 0. The scan stops at the first
// character that does not fit the pattern and leaves the coordinates after it as they were
// constructed.
OdGeVector3d tripleOf(const std::string& text) {
  OdGeVector3d value;
  std::sscanf(text.c_str(), "(%lf %lf %lf)", &value.x, &value.y, &value.z);
  return value;
}

// The entities of every block of the drawing, by class name (proxies under their own class).
std::map<std::string, std::vector<OdDbEntityPtr>> entitiesByClass(OdDbDatabase* database) {
  std::map<std::string, std::vector<OdDbEntityPtr>> found;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  // Walks the block table rather than model space alone, so entities inside block definitions and
  // paper space are found too, in table order and then in each block's own order.
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    if (block.isNull())
      continue;
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbEntityPtr entity = OdDbEntity::cast(entities->objectId().openObjectOrNull());
      // The index operator makes an empty list the first time a class is met, so a class with no
      // entity has no key at all. Callers test for the key or use at(), which throws when it is
      // missing.
      if (!entity.isNull())
        found[entity->getRxClass()->name().ansiChars()].push_back(entity);
    }
  }
  return found;
}

TEST(DwgCorpusPlanar, RaysAndConstructionLinesHaveTheDumpsValues) {
  FileIoEngineScope scope;
  OdStaticRxObject<ImproperReadHost> host;
  for (const char* release : {"2000", "2004", "2007", "2010", "2013"}) {
    for (const char* name : {"RAY", "ConstructionLine"}) {
      const std::string base = std::string("libredwg/") + release + "/" + name;
      SCOPED_TRACE(base);
      const std::map<std::string, std::string> dump = parseDump(corpusPath(base + ".txt"));
      // Drops the ids of the drawing read before, so that the count at the end of the loop body
      // concerns this reading alone.
      host.m_improper.clear();
      const OdDbDatabasePtr database = host.readDrawingStream(corpusStream(base + ".dwg"));
      // The dump prints the handle as quoted hexadecimal digits, hence the unquoting and base 16:
      // the text 1C1 becomes 449.
      const OdDbHandle handle(std::stoull(unquoted(dump.at("Handle")), nullptr, 16));
      const OdDbObjectPtr object = database->getObjectIdByHandle(handle).openObjectOrNull();
      ASSERT_FALSE(object.isNull());
      EXPECT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy());
      EXPECT_EQ(object->getRxClass()->name().ansiChars(), unquoted(dump.at("ObjectName")));
      const OdGePoint3d dumpedBase = OdGePoint3d::kOrigin + tripleOf(dump.at("BasePoint"));
      const OdGeVector3d dumpedDirection = tripleOf(dump.at("DirectionVector"));
      OdGePoint3d basePoint;
      OdGeVector3d direction;
      if (const OdDbRayPtr ray = OdDbRay::cast(object)) {
        basePoint = ray->basePoint();
        direction = ray->unitDir();
      } else if (const OdDbXlinePtr xline = OdDbXline::cast(object)) {
        basePoint = xline->basePoint();
        direction = xline->unitDir();
      } else {
        // Records the failure without leaving the test, so the two comparisons below still run, on
        // a point and a vector nothing has filled.
        ADD_FAILURE() << "neither ray nor construction line";
      }
      EXPECT_TRUE(basePoint.isEqualTo(dumpedBase, OdGeTol(1e-4)));
      EXPECT_TRUE(direction.isEqualTo(dumpedDirection, OdGeTol(1e-4)));
      // Looks for the tested entity's id alone; a warning about another object of the drawing does
      // not fail this test.
      EXPECT_EQ(std::count(host.m_improper.begin(), host.m_improper.end(), object->objectId()), 0);
    }
  }
}

TEST(DwgCorpusPlanar, SolidsReadAsSolids) {
  FileIoEngineScope scope;
  struct Case {
    const char* file;
    std::size_t solids;
  };
  const Case cases[] = {{"libredwg/2000/entities-2d.dwg", 3},
                        {"libredwg/example_2000.dwg", 15},
                        {"libredwg/example_2004.dwg", 15},
                        {"libredwg/example_2007.dwg", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(c.file));
    const auto found = entitiesByClass(database.get());
    // Stops the test before at() below, which would throw for a class without entities.
    ASSERT_TRUE(found.count("AcDbSolid"));
    const std::vector<OdDbEntityPtr>& solids = found.at("AcDbSolid");
    EXPECT_EQ(solids.size(), c.solids);
    for (const OdDbEntityPtr& entity : solids) {
      EXPECT_FALSE(OdDbObjectImpl::getImpl(entity)->isProxy());
      const OdDbSolidPtr solid = OdDbSolid::cast(entity);
      ASSERT_FALSE(solid.isNull());
      // The four corners lie in the plane of the normal.
      OdGePoint3d first;
      solid->getOcsPointAt(0, first);
      // Corner 0 is the reference, so the loop starts at 1. In the entity's own coordinate system
      // the normal is the z axis, so corners in one plane share a single z value, whatever way the
      // solid is turned in space.
      for (OdUInt16 k = 1; k < 4; ++k) {
        OdGePoint3d corner;
        solid->getOcsPointAt(k, corner);
        EXPECT_NEAR(corner.z, first.z, 1e-9);
      }
    }
  }
}

TEST(DwgCorpusPlanar, ScriptedEntitiesHaveTheScriptsValues) {
  // entities-2d.scr: "solid 7,1,2 8,2 7,3 8,4", "trace 0.2 1,5,2 2,6", "shape DIODE 6,6  30".
  FileIoEngineScope scope;
  for (const char* file : {"libredwg/2000/entities-2d.dwg", "libredwg/2000/entities-3d.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const auto found = entitiesByClass(database.get());
    // The drawing may hold several solids, and the script's one is known by its first corner.
    // Without this flag the test would pass silently if no solid matched and the checks inside the
    // branch never ran.
    bool scripted = false;
    for (const OdDbEntityPtr& entity : found.at("AcDbSolid")) {
      OdGePoint3d corners[4];
      const OdDbSolidPtr solid = OdDbSolid::cast(entity);
      for (OdUInt16 k = 0; k < 4; ++k)
        solid->getPointAt(k, corners[k]);
      if (corners[0].isEqualTo(OdGePoint3d(7, 1, 2))) {
        scripted = true;
        // The script gives a z value for the first corner only; the other three take it over, so
        // "8,2" is expected at (8, 2, 2).
        EXPECT_TRUE(corners[1].isEqualTo(OdGePoint3d(8, 2, 2)));
        EXPECT_TRUE(corners[2].isEqualTo(OdGePoint3d(7, 3, 2)));
        EXPECT_TRUE(corners[3].isEqualTo(OdGePoint3d(8, 4, 2)));
        // Its outline 1, 2, 4, 3 is convex: one face.
        OdTestGiRecorder recorder(database.get());
        recorder.draw(solid.get());
        ASSERT_EQ(recorder.shells().size(), 1u);
        // A face list holds the number of a face's corners followed by their indices: 4 and then
        // four indices make 5 entries. Two triangles would give 8.
        EXPECT_EQ(recorder.shells()[0].faceList.size(), 5u);
      }
    }
    EXPECT_TRUE(scripted);

    ASSERT_EQ(found.at("AcDbTrace").size(), 1u);
    const OdDbTracePtr trace = OdDbTrace::cast(found.at("AcDbTrace")[0]);
    ASSERT_FALSE(trace.isNull());
    OdGePoint3d first;
    OdGePoint3d second;
    trace->getPointAt(0, first);
    trace->getPointAt(1, second);
    // A trace of width 0.2 from (1, 5): its first two corners lie 0.2 apart around that point.
    EXPECT_NEAR(first.distanceTo(second), 0.2, 1e-9);
    // The start point is the middle of the first two corners, (first + second) / 2 = (1, 5, 2),
    // solved here for the first. The trace runs towards (2, 6), so a second corner near (1.07,
    // 4.93, 2) asks for a first one near (0.93, 5.07, 2).
    EXPECT_TRUE(first.asVector().isEqualTo(
        (OdGePoint3d(1, 5, 2).asVector() * 2.0 - second.asVector()), OdGeTol(1e-9)));

    ASSERT_EQ(found.at("AcDbShape").size(), 1u);
    const OdDbShapePtr shape = OdDbShape::cast(found.at("AcDbShape")[0]);
    ASSERT_FALSE(shape.isNull());
    EXPECT_FALSE(OdDbObjectImpl::getImpl(shape)->isProxy());
    // The shape's own z is put into the expected point, so this compares x and y only.
    EXPECT_TRUE(shape->position().isEqualTo(OdGePoint3d(6, 6, shape->position().z)));
    EXPECT_NE(shape->shapeNumber(), 0);
    const OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(shape->styleId().openObjectOrNull());
    ASSERT_FALSE(style.isNull());
    EXPECT_TRUE(style->isShapeFile());
  }
}

} // namespace

namespace {

// The one multiline of a drawing's model space.
OdDbMlinePtr onlyMline(OdDbDatabase* database) {
  // Held in a local because the iterator below points into it.
  const std::map<std::string, std::vector<OdDbEntityPtr>> found = entitiesByClass(database);
  const auto it = found.find("AcDbMline");
  // None and more than one both give a null pointer, which the callers assert on, so the tests
  // cannot pick an arbitrary multiline.
  if (it == found.end() || it->second.size() != 1)
    return OdDbMlinePtr();
  return OdDbMline::cast(it->second[0].get());
}

TEST(DwgCorpusPlanar, MultilinesReadAsTheirClassAndSurviveASave) {
  FileIoEngineScope scope;
  for (const char* release : {"2000", "2004", "2007", "2010", "2013"}) {
    const std::string file = std::string("libredwg/") + release + "/Multiline.dwg";
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const OdDbMlinePtr mline = onlyMline(database);
    ASSERT_FALSE(mline.isNull());
    EXPECT_FALSE(OdDbObjectImpl::getImpl(mline)->isProxy());
    ASSERT_GE(mline->vertexCount(), 2u);
    // The dump's six significant digits.
    const auto expectDumped = [](const OdGePoint3d& got, double x, double y) {
      // The tolerance grows with the value, as the rounding of a number printed with a fixed count
      // of digits does: about 4.6e-4 for 9.15538 and 9.4e-4 for 18.7947.
      EXPECT_NEAR(got.x, x, 5e-4 * std::fabs(x) / 10.0) << got.x;
      EXPECT_NEAR(got.y, y, 5e-4 * std::fabs(y) / 10.0) << got.y;
      EXPECT_EQ(got.z, 0.0);
    };
    expectDumped(mline->vertexPosition(0), 9.15538, 14.989);
    expectDumped(mline->vertexPosition(1), 18.7947, 10.0057);
    const OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(mline);
    EXPECT_EQ(impl->m_justification, 0);
    EXPECT_EQ(impl->m_scale, 1.0);
    const OdDbMlineStylePtr style = OdDbMlineStyle::cast(impl->m_styleId.openObjectOrNull());
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(style->name(), OdString(u"STANDARD"));
    // The stored derived data is what the geometry computes from the positions.
    {
      // A second multiline that gets the inputs of the geometry and none of its results. The style
      // id and element count go with the positions because the elements' offsets depend on them.
      const OdDbMlinePtr copy = OdDbMline::createObject();
      OdDbMlineImpl* fresh = OdDbMlineImpl::getImpl(copy);
      fresh->m_styleId = impl->m_styleId;
      fresh->m_flags = impl->m_flags;
      fresh->m_justification = impl->m_justification;
      fresh->m_scale = impl->m_scale;
      fresh->m_normal = impl->m_normal;
      fresh->m_elementCount = impl->m_elementCount;
      // Only the position is carried over. Direction, miter and element parameters stay unset, so
      // whatever is compared below can have come from recomputeGeometry alone and not from the
      // file.
      for (const OdDbMlineVertex& vertex : impl->m_vertices) {
        OdDbMlineVertex bare;
        bare.position = vertex.position;
        fresh->m_vertices.append(bare);
      }
      fresh->recomputeGeometry();
      for (OdUInt32 v = 0; v < impl->m_vertices.length(); ++v) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(
            fresh->m_vertices[v].direction.isEqualTo(impl->m_vertices[v].direction, OdGeTol(1e-9)));
        EXPECT_TRUE(fresh->m_vertices[v].miter.isEqualTo(impl->m_vertices[v].miter, OdGeTol(1e-9)));
        // Equal lengths are asserted first, since the loop indexes both arrays with the file's
        // count.
        ASSERT_EQ(fresh->m_vertices[v].elements.length(), impl->m_vertices[v].elements.length());
        for (OdUInt32 e = 0; e < impl->m_vertices[v].elements.length(); ++e)
          EXPECT_NEAR(fresh->m_vertices[v].elements[e].elementParams[0],
                      impl->m_vertices[v].elements[e].elementParams[0], 1e-9);
      }
    }

    // A save at the file's own release reads back with the same vertex data.
    const OdStreamBufPtr stream = memoryStream({});
    database->writeDrawing(stream, OdDb::kDwg, database->originalFileVersion());
    // Writing leaves the stream's position behind the last byte; reading has to begin at the
    // first.
    stream->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
    const OdDbMlinePtr again = onlyMline(back);
    ASSERT_FALSE(again.isNull());
    const OdDbMlineImpl* read = OdDbMlineImpl::getImpl(again);
    ASSERT_EQ(read->m_vertices.length(), impl->m_vertices.length());
    for (OdUInt32 v = 0; v < impl->m_vertices.length(); ++v) {
      SCOPED_TRACE(v);
      // Exact equality, unlike the tolerance above: a save is to pass the stored doubles on
      // unchanged, not compute them again.
      EXPECT_EQ(read->m_vertices[v].position, impl->m_vertices[v].position);
      EXPECT_EQ(read->m_vertices[v].direction, impl->m_vertices[v].direction);
      EXPECT_EQ(read->m_vertices[v].miter, impl->m_vertices[v].miter);
      ASSERT_EQ(read->m_vertices[v].elements.length(), impl->m_vertices[v].elements.length());
      for (OdUInt32 e = 0; e < impl->m_vertices[v].elements.length(); ++e) {
        const OdArray<double>& a = read->m_vertices[v].elements[e].elementParams;
        const OdArray<double>& b = impl->m_vertices[v].elements[e].elementParams;
        // Copied into standard vectors so that one comparison covers length and values, and a
        // failure prints both lists.
        EXPECT_EQ(std::vector<double>(a.begin(), a.end()), std::vector<double>(b.begin(), b.end()));
      }
    }
  }
}

} // namespace
