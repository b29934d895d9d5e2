// Drawings of the corpus with 3D solids, regions and bodies: every one loads with its solid-model
// data held as read, and saving to the file's own release gives back the same data, wireframe,
// silhouettes, reference list and change GUID, without the data ever being parsed.

#include "fileio/dwg/tests/DwgTestSupport.h"

#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "database/entities/solids/tests/ModelerTestSupport.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxInit.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dwg_test {
namespace {

// A creator that counts the streams it is asked to read: a real modeler parses only through it.
class CountingCreator : public modeler_test::CreatorStub {
  OD_RX_DECLARE_CLASS(CountingCreator);
};

OdRxObjectPtr newCountingCreator() {
  return OdRxObjectImpl<CountingCreator>::createObject();
}

} // namespace
} // namespace dwg_test

OD_RX_DEFINE_CLASS(dwg_test::CountingCreator, OdModelerGeometryCreator,
                   dwg_test::newCountingCreator)

namespace dwg_test {
namespace {

using modeler_test::Bytes;

// The creator service for the life of a test.
class CountingCreatorScope {
public:
  CountingCreatorScope() { modeler_test::putCreatorService<CountingCreator>(); }
  ~CountingCreatorScope() { modeler_test::removeCreatorService<CountingCreator>(); }
  CountingCreatorScope(const CountingCreatorScope&) = delete;
  CountingCreatorScope& operator=(const CountingCreatorScope&) = delete;
};

// The format word the data's own header gives: SAB by its signature and version field, SAT by
// the first number of its text.
AcisFormatWord headerFormat(const Bytes& bytes) {
  if (bytes.size() >= 19 && std::string(bytes.begin(), bytes.begin() + 15) == "ACIS BinaryFile")
    return kAcisSab | (OdUInt32(bytes[15]) | OdUInt32(bytes[16]) << 8 | OdUInt32(bytes[17]) << 16 |
                       OdUInt32(bytes[18]) << 24);
  return kAcisSat | OdUInt32(std::atoi(std::string(bytes.begin(), bytes.end()).c_str()));
}

// What a solid-model entity holds, for comparison after a save.
struct Held {
  std::string className;
  Bytes body;
  AcisFormatWord format = 0;
  OdInt32 isolines = 0;
  std::vector<std::string> wires;
  std::vector<std::string> silhouettes;
  std::vector<OdUInt32> references;
  bool hasGuid = false;
  OdDbModelerGeometryImpl::ChangeGuid guid;

  bool operator==(const Held&) const = default;
};

std::string wireText(const wrWire& wire) {
  std::string text = std::to_string(wire.m_type) + " " + std::to_string(wire.m_selectionMarker) +
                     " " + std::to_string(wire.m_color.color()) + " " +
                     std::to_string(wire.m_acisIndex);
  for (const OdGePoint3d& point : wire.m_points)
    text += " " + std::to_string(point.x) + "," + std::to_string(point.y) + "," +
            std::to_string(point.z);
  if (wire.m_transform)
    text += " t" + std::to_string(wire.m_transform->m_translation.x);
  return text;
}

// Every solid, region and body of the drawing by handle.
std::map<OdUInt64, Held> solidsOf(OdDbDatabase* database) {
  std::map<OdUInt64, Held> solids;
  modeler_test::forEachModelerEntity(
      database, [&](OdUInt64 handle, OdDbModelerEntity* entity, OdDbModelerGeometryImpl* impl) {
        Held held;
        held.className = OdAnsiString(entity->getRxClass()->name(), 0).chars();
        if (impl->hasBody()) {
          held.body = modeler_test::outOf(impl->m_pBody.get(), 0);
          held.format = modeler_test::heldFormat(impl->m_pBody.get());
        }
        held.isolines = impl->m_isolines.m_isolineCount;
        for (const wrWire& wire : impl->m_isolines.m_wires)
          held.wires.push_back(wireText(wire));
        for (const wrSilhouette& silhouette : impl->m_silhouetteCache.m_silhouettes) {
          std::string text = std::to_string(silhouette.m_viewportIndex);
          for (const wrWire& wire : silhouette.m_wires)
            text += "|" + wireText(wire);
          held.silhouettes.push_back(text);
        }
        for (const auto& reference : impl->m_references2007) {
          held.references.push_back(reference.m_first);
          held.references.push_back(reference.m_second);
        }
        held.hasGuid = impl->m_hasChangeGuid;
        held.guid = impl->m_changeGuid;
        solids[handle] = held;
      });
  return solids;
}

struct SolidFile {
  const char* name;
  OdDb::DwgVersion version;
  // The form every body holds, and its version where the drawing has only one.
  AcisFormatWord form;
  OdUInt32 acisVersion;
};

// clang-format off
const SolidFile kFiles[] = {
    {"libredwg/example_r13.dwg", OdDb::kAC1012, kAcisSat, 106},
    {"libredwg/example_r14.dwg", OdDb::kAC1014, kAcisSat, 106},
    {"libredwg/example_2000.dwg", OdDb::kAC1015, kAcisSat, 400},
    {"libredwg/example_2004.dwg", OdDb::kAC1018b, kAcisSab, 20800},
    {"libredwg/example_2007.dwg", OdDb::kAC1021, kAcisSab, 0},
    {"libredwg/example_2010.dwg", OdDb::kAC1024, kAcisSab, 0},
    {"libredwg/example_2013.dwg", OdDb::kAC1027, kAcisSab, 21800},
    {"libredwg/2000/TS1.dwg", OdDb::kAC1015, kAcisSat, 400},
    {"libredwg/2007/ATMOS-DC22S.dwg", OdDb::kAC1021, kAcisSab, 0},
    {"acadsharp/sample_AC1014.dwg", OdDb::kAC1014, kAcisSat, 106},
    {"acadsharp/sample_AC1015.dwg", OdDb::kAC1015, kAcisSat, 400},
    {"acadsharp/sample_AC1018.dwg", OdDb::kAC1018b, kAcisSab, 0},
    {"acadsharp/sample_AC1024.dwg", OdDb::kAC1024, kAcisSab, 0},
    {"acadsharp/sample_AC1027.dwg", OdDb::kAC1027, kAcisSab, 21800},
};
// clang-format on

// Every solid, region and body holds its data raw, in the form of its block and the version of
// the data's own header; saved to the file's release and read back, each holds the same.
TEST(DwgCorpusSolids, LoadHoldsRawDataAndSavesItBack) {
  CorpusScope scope;
  const CountingCreatorScope creator;
  std::map<std::string, std::size_t> counts;
  for (const SolidFile& file : kFiles) {
    SCOPED_TRACE(file.name);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file.name).get());
    const std::map<OdUInt64, Held> loaded = solidsOf(database.get());
    ASSERT_FALSE(loaded.empty());
    counts[file.name] = loaded.size();
    for (const auto& [handle, held] : loaded) {
      SCOPED_TRACE(handle);
      ASSERT_FALSE(held.body.empty());
      EXPECT_EQ(held.format & kAcisFormMask, file.form);
      EXPECT_EQ(held.format, headerFormat(held.body));
      if (file.acisVersion != 0) {
        EXPECT_EQ(held.format & kAcisVersionMask, file.acisVersion);
      }
    }
    // The data of 2013 files moved from the data storage into the entities.
    EXPECT_TRUE(OdDbDatabaseImpl::getImpl(database)->asmDataIsEmpty());

    const OdStreamBufPtr saved = memoryStream({});
    ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(saved.get(), OdDb::kDwg, file.version); }),
              eOk);
    EXPECT_TRUE(OdDbDatabaseImpl::getImpl(database)->asmDataIsEmpty());
    saved->rewind();
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(saved.get()); }), eOk);
    EXPECT_TRUE(solidsOf(back.get()) == loaded);
  }
  EXPECT_EQ(modeler_test::CreatorStub::s_reads, 0);
  EXPECT_EQ(counts["libredwg/2007/ATMOS-DC22S.dwg"], 58u);
  EXPECT_EQ(counts["libredwg/example_2013.dwg"], 3u);
}

// Without a modeler a SAT body cannot become the SAB of a 2013 file's data storage: the save
// stores its SAT there, and the drawing reads back the same data.
TEST(DwgCorpusSolids, SatKeptThroughA2013Save) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg").get());
  const std::map<OdUInt64, Held> loaded = solidsOf(database.get());
  ASSERT_FALSE(loaded.empty());
  const OdStreamBufPtr saved = memoryStream({});
  ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1027); }),
            eOk);
  saved->rewind();
  OdDbDatabasePtr back;
  ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(saved.get()); }), eOk);
  const std::map<OdUInt64, Held> read = solidsOf(back.get());
  ASSERT_EQ(read.size(), loaded.size());
  for (const auto& [handle, held] : loaded) {
    SCOPED_TRACE(handle);
    ASSERT_EQ(read.count(handle), 1u);
    EXPECT_EQ(read.at(handle).body, held.body);
    EXPECT_EQ(read.at(handle).format, kAcisSat | 400);
  }
}

// A 2013 save of a drawing of any release puts each body's data (a solid's, a region's, a
// surface's) into the file's data storage and sets the object's own flag for it, which other
// readers go by (without it they read the body as empty). Read back without opening an object,
// the storage holds a record for every body that had data, and each body's flag as the file gives
// it says whether the storage has its record.
TEST(DwgCorpusSolids, A2013SaveFlagsEveryBodyItsDataStorageHolds) {
  CorpusScope scope;
  for (const char* name :
       {"libredwg/example_r13.dwg", "libredwg/example_r14.dwg", "libredwg/example_2000.dwg",
        "libredwg/example_2004.dwg", "acadsharp/sample_AC1018.dwg", "libredwg/example_2007.dwg",
        "libredwg/example_2010.dwg", "libredwg/example_2013.dwg", "libredwg/2004/Surface.dwg"}) {
    SCOPED_TRACE(name);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(name).get());
    std::set<OdUInt64> bodies;
    modeler_test::forEachModelerEntity(
        database, [&](OdUInt64 handle, OdDbModelerEntity*, OdDbModelerGeometryImpl* impl) {
          if (impl->hasBody())
            bodies.insert(handle);
        });
    ASSERT_FALSE(bodies.empty());
    const OdStreamBufPtr saved = memoryStream({});
    ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1027); }),
              eOk);
    saved->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(saved.get(), false, true);
    std::set<OdUInt64> stored;
    if (const OdDbDataStorage* storage = OdDbDatabaseImpl::getImpl(back)->dataStorageIfAny()) {
      for (const auto& [handle, bytes] : storage->m_asmData)
        stored.insert(handle);
    }
    EXPECT_TRUE(std::includes(stored.begin(), stored.end(), bodies.begin(), bodies.end()));
    std::size_t flagged = 0;
    modeler_test::forEachModelerEntity(
        back, [&](OdUInt64 handle, OdDbModelerEntity* entity, OdDbModelerGeometryImpl*) {
          const bool flag = OdDbObjectImpl::getImpl(entity)->hasFlag(OdDbObjectImpl::kHasDsData);
          EXPECT_EQ(flag, stored.count(handle) != 0) << std::hex << handle;
          flagged += flag;
        });
    EXPECT_EQ(flagged, stored.size());
  }
}

} // namespace
} // namespace dwg_test
