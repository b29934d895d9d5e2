// Rays, construction lines, solids and shapes of real drawings: they read as their own classes,
// with the values the writing program's own dump shows.

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <algorithm>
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
  void warning(const char*, OdResult code, const OdDbObjectId& id) override {
    if (code == eObjectImproperlyRead)
      m_improper.push_back(id);
  }
  std::vector<OdDbObjectId> m_improper;
};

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
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    if (block.isNull())
      continue;
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbEntityPtr entity = OdDbEntity::cast(entities->objectId().openObjectOrNull());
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
      host.m_improper.clear();
      const OdDbDatabasePtr database = host.readDrawingStream(corpusStream(base + ".dwg"));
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
        ADD_FAILURE() << "neither ray nor construction line";
      }
      EXPECT_TRUE(basePoint.isEqualTo(dumpedBase, OdGeTol(1e-4)));
      EXPECT_TRUE(direction.isEqualTo(dumpedDirection, OdGeTol(1e-4)));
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
    bool scripted = false;
    for (const OdDbEntityPtr& entity : found.at("AcDbSolid")) {
      OdGePoint3d corners[4];
      const OdDbSolidPtr solid = OdDbSolid::cast(entity);
      for (OdUInt16 k = 0; k < 4; ++k)
        solid->getPointAt(k, corners[k]);
      if (corners[0].isEqualTo(OdGePoint3d(7, 1, 2))) {
        scripted = true;
        EXPECT_TRUE(corners[1].isEqualTo(OdGePoint3d(8, 2, 2)));
        EXPECT_TRUE(corners[2].isEqualTo(OdGePoint3d(7, 3, 2)));
        EXPECT_TRUE(corners[3].isEqualTo(OdGePoint3d(8, 4, 2)));
        // Its outline 1, 2, 4, 3 is convex: one face.
        OdTestGiRecorder recorder(database.get());
        recorder.draw(solid.get());
        ASSERT_EQ(recorder.shells().size(), 1u);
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
    EXPECT_TRUE(first.asVector().isEqualTo(
        (OdGePoint3d(1, 5, 2).asVector() * 2.0 - second.asVector()), OdGeTol(1e-9)));

    ASSERT_EQ(found.at("AcDbShape").size(), 1u);
    const OdDbShapePtr shape = OdDbShape::cast(found.at("AcDbShape")[0]);
    ASSERT_FALSE(shape.isNull());
    EXPECT_FALSE(OdDbObjectImpl::getImpl(shape)->isProxy());
    EXPECT_TRUE(shape->position().isEqualTo(OdGePoint3d(6, 6, shape->position().z)));
    EXPECT_NE(shape->shapeNumber(), 0);
    const OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(shape->styleId().openObjectOrNull());
    ASSERT_FALSE(style.isNull());
    EXPECT_TRUE(style->isShapeFile());
  }
}

} // namespace
