// Damaged copies of corpus drawings whose plain read must ask for the recover, and recovers that
// must keep what the file held: object maps that name records of other handles, refusals of
// damaged sections, the header variables read before a damage.

#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/r18/OdDwgR18Compressor.h"
#include "fileio/dwg/tests/DwgDamageSupport.h"
#include "fileio/dwg/tests/DwgRecoverSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dwg/tools/OdDwgSaveCheck.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "runtime/testsupport/TestThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace dwg_test;

// Three bytes of the object map of 2000/circle.dwg changed, the page's CRC written again: its
// entries name records of other handles. The plain read asks for the recover naming the object
// map (it read the drawing with objects of other classes in their places, whose save crashed);
// the recover keeps every object of the undamaged drawing with its class and saves it.
TEST(DwgDamagedReads, AnObjectMapNamingRecordsOfOtherHandlesAsksForTheRecover) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2000/circle.dwg"));
  std::vector<OdUInt8> copy = original;
  ASSERT_EQ(copy.at(0x2B1ED), 0x0B);
  ASSERT_EQ(copy.at(0x2B329), 0x8A);
  ASSERT_EQ(copy.at(0x2B339), 0xFE);
  patchR15ObjectMap(copy, {{0x2B1ED, 0x75}, {0x2B329, 0x5E}, {0x2B339, 0xA7}});
  ASSERT_EQ(copy.at(0x2B422), 0xE5);
  ASSERT_EQ(copy.at(0x2B423), 0x62);

  const auto [plain, description] = plainReadError(scope, copy);
  EXPECT_EQ(plain, eDwgFileNeedsRecovery);
  EXPECT_NE(description.find("File section \"ObjectMap\" has invalid data"), std::string::npos)
      << description;

  const std::map<OdUInt64, std::string> before =
      objectsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_EQ(objectsOf(database.get()), before);
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1027}) {
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, version)) << int(version);
  }
}

// The handles the object map of the file lists.
std::set<OdUInt64> mapHandles(const std::vector<OdUInt8>& file) {
  OdStaticRxObject<ExHostAppServices> host;
  const OdDbDatabasePtr database = host.createDatabase(false);
  const OdDbFilerControllerPtr controller = oddbCreateLoader(memoryStream(file), false);
  controller->setPartialLoading(true);
  controller->startDbLoading(database.get(), nullptr);
  std::set<OdUInt64> handles;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next())
    handles.insert(OdUInt64(it.stub()->handle()));
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  return handles;
}

// The classes of the objects of the drawing that the undamaged file holds, by handle: what the
// read makes (default styles and scales) is left out.
std::map<OdUInt64, std::string> fileObjectsOf(OdDbDatabase* database,
                                              const std::vector<OdUInt8>& original) {
  const std::set<OdUInt64> held = mapHandles(original);
  std::map<OdUInt64, std::string> objects = objectsOf(database);
  std::erase_if(objects, [&](const auto& object) { return !held.count(object.first); });
  return objects;
}

// The drawing saved as DWG of the release and read back passes the save check.
void expectSavedAndReadBack(EngineScope& scope, OdDbDatabase* database, OdDb::DwgVersion release) {
  SCOPED_TRACE(int(release));
  const OdDwgSaveCheck check(database, release, false);
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, release));
  const OdDbDatabasePtr written =
      scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false);
  const OdDwgSaveCheck::Result result = check.compare(database, written.get());
  EXPECT_TRUE(result.passes()) << (result.notReadBack.empty() ? std::string()
                                                              : result.notReadBack.front());
}

// Three bytes of an object map of R13 to 2000 changed, the page's CRC written again: its entries
// give offsets past the objects, or records of other handles, so that objects of other classes
// stood where tables, dictionaries and blocks were (the recover ended with "can't be cast",
// "Not opened for write" or "Invalid index"). The plain read asks for the recover; the recover
// rebuilds the map from the records, keeps every object of the drawing with its class, and its
// saves read back.
TEST(DwgDamagedReads, TheRecoverRebuildsAnObjectMapNamingOtherRecords) {
  EngineScope scope;
  using Change = std::tuple<std::size_t, OdUInt8, OdUInt8>;
  struct Case {
    const char* sample;
    std::vector<Change> changes;
  };
  const Case cases[] = {
      {"libredwg/2000/Helix.dwg",
       {{0x2BD5E, 0x59, 0x4E}, {0x2BE20, 0x01, 0x4D}, {0x2BD81, 0x01, 0x2B}}},
      {"libredwg/2000/Leader.dwg",
       {{0x31453, 0x23, 0x82}, {0x3132B, 0x04, 0x89}, {0x31458, 0x01, 0x41}}},
      {"libredwg/2000/circle.dwg",
       {{0x2B25C, 0xE2, 0xC2}, {0x2B2F9, 0x99, 0xE6}, {0x2B263, 0xE1, 0xF3}}},
      {"libredwg/2000/entities-3d.dwg",
       {{0x5C50, 0xB1, 0x8D}, {0x5C3F, 0x15, 0x23}, {0x5C0B, 0x14, 0x77}}},
      {"libredwg/r14/Constraints.dwg",
       {{0x250BB, 0x77, 0x54}, {0x250D8, 0x0D, 0xB7}, {0x25364, 0xAD, 0x73}}},
      {"libredwg/r14/Constraints.dwg",
       {{0x25196, 0x45, 0xB7}, {0x25046, 0xCB, 0xFE}, {0x25141, 0x35, 0xC9}}},
      {"libredwg/sample_2000.dwg",
       {{0x5522, 0x81, 0xB9}, {0x54CD, 0x8C, 0xA4}, {0x550D, 0x01, 0x05}}},
      {"libredwg/sample_2000.dwg",
       {{0x553A, 0x40, 0x4E}, {0x5538, 0x01, 0x1D}, {0x54E0, 0x22, 0x6A}}},
      {"libredwg/example_r14.dwg",
       {{0x6AD87, 0x03, 0x48}, {0x6B357, 0x04, 0x2D}, {0x6ADE5, 0x01, 0x10}}},
      {"libredwg/example_r13.dwg",
       {{0x7C347, 0x01, 0xFE}, {0x7BF34, 0x01, 0x39}, {0x7C11D, 0x01, 0x83}}},
      {"acadsharp/sample_AC1015.dwg",
       {{0x13C8DA, 0xB2, 0x51}, {0x13C999, 0xCB, 0x1B}, {0x13C6E2, 0x96, 0x82}}},
  };
  for (const Case& damage : cases) {
    SCOPED_TRACE(damage.sample);
    const std::vector<OdUInt8> original = readBytes(corpusPath(damage.sample));
    std::vector<OdUInt8> copy = original;
    std::vector<std::pair<std::size_t, OdUInt8>> bytes;
    for (const auto& [at, was, value] : damage.changes) {
      ASSERT_EQ(copy.at(at), was) << std::hex << at;
      bytes.emplace_back(at, value);
    }
    patchR15ObjectMap(copy, bytes);

    EXPECT_EQ(plainReadError(scope, copy).first, eDwgFileNeedsRecovery);

    FindingsAuditInfo intact;
    const OdDbDatabasePtr whole = recovered(scope, original, intact);
    ASSERT_FALSE(whole.isNull());
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("ObjectMap has errors"));
    EXPECT_EQ(fileObjectsOf(database.get(), original), fileObjectsOf(whole.get(), original));
    for (const OdDb::DwgVersion release : {database->originalFileVersion(), OdDb::kAC1027})
      expectSavedAndReadBack(scope, database.get(), release);
  }
}

// The recover of an undamaged R11 drawing: the audit gives the aligned dimension whose text style
// id is null the standard text style and keeps it (its audit failed and removed it), and every
// polyline keeps its sequence end through the saves of the recovered drawing.
TEST(DwgDamagedReads, TheRecoverOfAnR11DrawingKeepsItsDimensionAndSequenceEnds) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/r11/entities-2d.dwg"));
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, original, audit);
  ASSERT_FALSE(database.isNull());
  for (const std::string& finding : audit.m_allFindings)
    EXPECT_EQ(finding.find("Audit Failed"), std::string::npos) << finding;
  const OdDbDimensionPtr dimension =
      OdDbDimension::cast(database->getObjectIdByHandle(OdDbHandle(0x4A)).openObjectOrNull());
  ASSERT_FALSE(dimension.isNull());
  for (const OdDb::DwgVersion release : {OdDb::kAC1015, OdDb::kAC1027})
    expectSavedAndReadBack(scope, database.get(), release);
}

// Plain reads of damaged files that ended with errors of other codes (the cast of an object of
// another class, a file cut short read as a bad file) ask for the recover, which opens them.
TEST(DwgDamagedReads, RefusalsOfDamagedFilesAskForTheRecover) {
  EngineScope scope;
  {
    SCOPED_TRACE("sample_AC1015 object map");
    const std::vector<OdUInt8> original = readBytes(corpusPath("acadsharp/sample_AC1015.dwg"));
    std::vector<OdUInt8> copy = original;
    ASSERT_EQ(copy.at(0x13C42C), 0x01);
    ASSERT_EQ(copy.at(0x13C4D1), 0x01);
    patchR15ObjectMap(copy, {{0x13C42C, 0x32}, {0x13C4D1, 0x84}});
    ASSERT_EQ(copy.at(0x13C6A6), 0x89);
    ASSERT_EQ(copy.at(0x13C6A7), 0x70);
    EXPECT_EQ(plainReadError(scope, copy).first, eDwgFileNeedsRecovery);
    FindingsAuditInfo intact;
    const OdDbDatabasePtr whole = recovered(scope, original, intact);
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_EQ(fileObjectsOf(database.get(), original), fileObjectsOf(whole.get(), original));
  }
  {
    SCOPED_TRACE("ACEB10 cut short");
    const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/r11/ACEB10.dwg"));
    const std::size_t objects =
        objectsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get())
            .size();
    const std::vector<OdUInt8> cut(original.begin(),
                                   original.begin() + std::ptrdiff_t(original.size() / 4));
    const auto [plain, description] = plainReadError(scope, cut);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery) << description;
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, cut, audit);
    ASSERT_FALSE(database.isNull());
    const std::size_t kept = objectsOf(database.get()).size();
    EXPECT_GT(kept, objects / 10);
    EXPECT_LT(kept, objects);
  }
}

// A page of the data storage of a 2013 drawing that no longer decompresses (stored bytes
// changed, its checksums written again): a drawing that holds no solid-model entity is read with a
// warning naming the section, one that holds them asks for the recover naming it.
TEST(DwgDamagedReads, ADamagedDataStoragePageStopsOnlyADrawingWithSolids) {
  const std::vector<OdUInt8> polyline = readBytes(corpusPath("libredwg/2013/Polyline.dwg"));
  const std::vector<OdUInt8> solids = readBytes(corpusPath("acadsharp/sample_AC1027.dwg"));
  std::map<OdUInt64, std::string> singleThreaded;
  // A load by loading threads gives what a load by one gives.
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads);
    std::optional<ThreadPoolModuleScope> modules;
    if (threads)
      modules.emplace();
    EngineScope scope;
    scope.host().setMtMode(threads ? 1 : 0);
    {
      SCOPED_TRACE("Polyline.dwg");
      ASSERT_EQ(sectionPage(scope, polyline, u"AcDb:AcDsPrototype_1b").first, 0x11A0u);
      std::vector<OdUInt8> copy = polyline;
      constexpr std::size_t kData = 0x11A0 + OdDwgR18DataPageHeader::kSize;
      for (const auto& [at, was, value] :
           {std::tuple<std::size_t, OdUInt8, OdUInt8>{0x1663, 0xAC, 0x7A},
            {0x1584, 0x18, 0x8D},
            {0x13FE, 0xCC, 0x45}}) {
        ASSERT_EQ(copy.at(at), was);
        patchR18Page(copy, 0x11A0, at - kData, {value});
      }
      scope.host().m_texts.clear();
      OdDbDatabasePtr database;
      ASSERT_NO_THROW(database = scope.host().readDrawingStream(memoryStream(copy), false, false));
      EXPECT_TRUE(scope.host().said("File section \"AcDb:AcDsPrototype_1b\" has invalid data"));
      const std::map<OdUInt64, std::string> read = objectsOf(database.get());
      EXPECT_EQ(
          read,
          objectsOf(scope.host().readDrawingStream(memoryStream(polyline), false, false).get()));
      if (!threads)
        singleThreaded = read;
      EXPECT_EQ(read, singleThreaded);
    }
    {
      SCOPED_TRACE("sample_AC1027.dwg");
      const auto [page, stored] = sectionPage(scope, solids, u"AcDb:AcDsPrototype_1b");
      ASSERT_NE(page, 0u);
      std::vector<OdUInt8> copy = solids;
      invertR18PageBytes(copy, page, 32);
      const auto [plain, description] = plainReadError(scope, copy);
      EXPECT_EQ(plain, eDwgFileNeedsRecovery);
      EXPECT_NE(description.find("\"AcDb:AcDsPrototype_1b\""), std::string::npos) << description;
    }
  }
}

// The recover of an undamaged R14, 2000, 2004 or 2010 drawing: the upright-text dash of its
// GAS_LINE linetype (flag 8, which programs write in every release) passes the audit and keeps its
// text "GAS" and its length, through a save too (before 2010 the audit replaced the dash).
TEST(DwgDamagedReads, TheRecoverKeepsTheUprightTextOfALinetype) {
  EngineScope scope;
  // The texts, lengths and flags of the linetype's dashes.
  const auto dashes = [](OdDbDatabase* database) {
    std::vector<std::string> found;
    const OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::cast(
        database->getObjectIdByHandle(OdDbHandle(0x6B2)).openObjectOrNull());
    if (!linetype.isNull()) {
      for (int i = 0; i < linetype->numDashes(); ++i)
        found.push_back(std::string(linetype->textAt(i).ansiChars()) + " " +
                        std::to_string(linetype->dashLengthAt(i)) + " " +
                        std::to_string(linetype->shapeStyleAt(i).isNull() ? 0 : 1));
    }
    return found;
  };
  for (const char* sample : {"acadsharp/sample_AC1014.dwg", "acadsharp/sample_AC1015.dwg",
                             "acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1024.dwg"}) {
    SCOPED_TRACE(sample);
    const std::vector<OdUInt8> original = readBytes(corpusPath(sample));
    const std::vector<std::string> expected =
        dashes(scope.host().readDrawingStream(memoryStream(original), false, false).get());
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const std::string& dash) {
      return dash.rfind("GAS -0.2", 0) == 0;
    })) << expected.size();
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, original, audit);
    ASSERT_FALSE(database.isNull());
    for (const std::string& finding : audit.m_allFindings)
      EXPECT_EQ(finding.find("Bad complex LineType"), std::string::npos) << finding;
    EXPECT_EQ(dashes(database.get()), expected);
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1015));
    EXPECT_EQ(dashes(scope.host()
                         .readDrawingStream(memoryStream(streamBytes(saved.get())), false, false)
                         .get()),
              expected);
  }
}

// One byte of the classes page of 2004/Text.dwg changed, its checksums written again: the name of
// the variables' class is damaged and the section fails its CRC, so the recover does not keep the
// entry and gives its number the class the records bear out (the variables' dictionary files
// them). The name of the variables' class changed in an R2000 classes section whose CRC is written
// again reads as another application's class, and the variables are kept as proxies: the save of
// the recovered drawing writes the header's variables in their place, naming the proxies it
// replaces (it ended with "AcDbProxyObject can't be cast to AcDbDictionaryVar").
TEST(DwgDamagedReads, TheSaveOfARecoverWritesVariablesInPlaceOfProxies) {
  EngineScope scope;
  std::vector<OdUInt8> copy = readBytes(corpusPath("libredwg/2004/Text.dwg"));
  ASSERT_EQ(sectionPage(scope, copy, u"AcDb:Classes").first, 0xE620u);
  ASSERT_EQ(copy.at(0xE731), 0x44);
  patchR18Page(copy, 0xE620, 0xE731 - 0xE620 - OdDwgR18DataPageHeader::kSize, {0x27});
  std::vector<OdUInt8> r2000 = readBytes(corpusPath("acadsharp/sample_AC1015.dwg"));
  editR15ClassRecords(
      r2000,
      [](std::vector<R15ClassRecord>& records) {
        const auto record = r15ClassNamed(records, "AcDbDictionaryVar");
        ASSERT_NE(record, records.end());
        record->names[1] = std::string("AcDbDictionaryVaz") + std::string(1, '\0');
      },
      true);
  for (const OdDb::DwgVersion release : {OdDb::kAC1018, OdDb::kAC1027}) {
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("entries whose names no class has not kept: "));
    EXPECT_TRUE(audit.found("AcDbDictionaryVar ("));
    scope.host().m_texts.clear();
    expectSavedAndReadBack(scope, database.get(), release);
    EXPECT_FALSE(
        scope.host().said("objects not saved: a variable of their name takes their place"));
  }
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, r2000, audit);
  ASSERT_FALSE(database.isNull());
  scope.host().m_texts.clear();
  expectSavedAndReadBack(scope, database.get(), OdDb::kAC1018);
  EXPECT_TRUE(scope.host().said("objects not saved: a variable of their name takes their place"));
}

// The header variables of the drawing that have a value of text, number or point, as text, by
// name.
template <class T>
std::string textOfValue(const T& value) {
  if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
    return std::to_string(double(value));
  else if constexpr (std::is_same_v<T, OdString>)
    return value.ansiChars();
  else if constexpr (std::is_same_v<T, OdGePoint3d>)
    return std::to_string(value.x) + "," + std::to_string(value.y) + "," + std::to_string(value.z);
  else
    return std::string();
}

std::map<std::string, std::string> headerValues(OdDbDatabase* database) {
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  std::map<std::string, std::string> values;
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  if (const std::string text = textOfValue(impl->m_header.m_##name); !text.empty())                \
    values[#name] = text;
#include "database/core/dbimpl/OdDbHeaderVars.def"
#undef ODDB_HEADER_VAR
  return values;
}

// One stored byte of the header variables' page of 2004/Point.dwg changed, with its checksums
// written again and as it is: the header's CRC fails and its read goes wrong at the block table's
// id. The recover keeps the variables read before it and, where the rest of the header reads
// through after the two ids the byte took, those after it: the drawing's units among them (it
// gave INSUNITS its default, and with the page's checksums wrong every variable).
TEST(DwgDamagedReads, ADamagedHeaderKeepsTheVariablesBeforeAndAfterTheDamage) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2004/Point.dwg"));
  const std::map<std::string, std::string> intact =
      headerValues(scope.host().readDrawingStream(memoryStream(original), false, false).get());
  ASSERT_EQ(intact.at("INSUNITS"), "1.000000");
  for (const bool checksumsRight : {true, false}) {
    SCOPED_TRACE(checksumsRight);
    std::vector<OdUInt8> copy = original;
    ASSERT_EQ(copy.at(0xE987), 0x26);
    if (checksumsRight)
      patchR18Page(copy, 0xE800, 0xE987 - 0xE800 - OdDwgR18DataPageHeader::kSize, {0xCB});
    else
      copy[0xE987] = 0xCB;

    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("File section \"AcDb:Header\" has invalid data | CRC does not match; "
                            "read up to Root object AcDbBlockTable: AcDbViewTable(6); the "
                            "variables read before the damage kept, and those after it"));
    EXPECT_EQ(audit.found("the page's checksum does not match its data"), !checksumsRight);
    const auto line =
        std::find_if(audit.m_infos.begin(), audit.m_infos.end(),
                     [](const auto& info) { return info.rfind("AcDb:Header: ", 0) == 0; });
    EXPECT_EQ(line, audit.m_infos.end()) << *line;
    const std::map<std::string, std::string> kept = headerValues(database.get());
    EXPECT_EQ(database->getINSUNITS(), 1);
    for (const auto& [name, value] : kept) {
      // The save times are the recover's.
      if (name.rfind("TDU", 0) != 0 && name != "TDINDWG" && name != "TDUSRTIMER")
        EXPECT_EQ(value, intact.at(name)) << name;
    }
    EXPECT_EQ(database->getBlockTableId().getHandle(), OdDbHandle(1));
    EXPECT_EQ(database->getLayerTableId().getHandle(), OdDbHandle(2));
  }
}

} // namespace

namespace {

// The classes of model space's entities, in order.
std::vector<std::string> spaceEntityClasses(OdDbDatabase* database) {
  std::vector<std::string> classes;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    classes.push_back(it->objectId().openObjectOrNull()->getRxClass()->name().ansiChars());
  return classes;
}

// r9/entities.dwg with one byte of its file header zeroed: the extra entities section, which the
// model space's list jumps into and out of again, is given no size. The plain read and the
// recover read its records all the same and name the section (they lost the 4 entities after the
// jump without a word).
TEST(DwgDamagedReads, AnR9SectionTheFileHeaderEndsBeforeItsRecordsIsReadToThem) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/r9/entities.dwg"));
  const std::vector<std::string> intact = spaceEntityClasses(
      scope.host().readDrawingStream(memoryStream(original), false, false).get());
  ASSERT_EQ(intact.size(), 16u);
  std::vector<OdUInt8> copy = original;
  ASSERT_EQ(copy.at(0x28), 0x11);
  copy[0x28] = 0x00;
  const std::string finding = "File section \"ExtraEntities\" has invalid data";
  const std::string detail = "the file header ends it at 0xD83, before its records; read to 0xD94";

  scope.host().m_texts.clear();
  const OdDbDatabasePtr plain = scope.host().readDrawingStream(memoryStream(copy), false, false);
  EXPECT_EQ(spaceEntityClasses(plain.get()), intact);
  EXPECT_TRUE(scope.host().said(finding + ": " + detail));

  // The recover keeps the polylines as they are.
  FindingsAuditInfo whole;
  const OdDbDatabasePtr undamaged = recovered(scope, original, whole);
  ASSERT_FALSE(undamaged.isNull());
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_EQ(spaceEntityClasses(database.get()), spaceEntityClasses(undamaged.get()));
  EXPECT_EQ(audit.m_fileFindings, std::vector<std::string>{finding + " | " + detail + " | Resize"});
}

// r2.6/entities.dwg with the type byte of an entity record made the end mark 0xFF: the list ends
// there, 0x211 bytes before the end of the entities section, and the read says so (it lost the
// entities after it without a word).
TEST(DwgDamagedReads, AnR12EndMarkBeforeTheEndOfItsSectionIsNamed) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/r2.6/entities.dwg"));
  const std::size_t intact =
      spaceEntityClasses(scope.host().readDrawingStream(memoryStream(original), false, false).get())
          .size();
  std::vector<OdUInt8> copy = original;
  copy.at(0x5B7) = 0xFF;
  const std::string finding = "File section \"EntityList\" has invalid data: an end of the list at "
                              "0x5B7, 0x211 bytes before the end of its section";
  scope.host().m_texts.clear();
  const OdDbDatabasePtr plain = scope.host().readDrawingStream(memoryStream(copy), false, false);
  EXPECT_LT(spaceEntityClasses(plain.get()).size(), intact);
  EXPECT_TRUE(scope.host().said(finding));
  scope.host().m_texts.clear();
  FindingsAuditInfo audit;
  ASSERT_FALSE(recovered(scope, copy, audit).isNull());
  EXPECT_TRUE(scope.host().said(finding));
  // The undamaged file's lists end at the ends of their sections.
  scope.host().m_texts.clear();
  scope.host().readDrawingStream(memoryStream(original), false, false);
  EXPECT_FALSE(scope.host().said("an end of the list"));
}

// r10/tmp_line.dwg with the option word of an INSERT record changed (0x0F to 0xB6, and a byte
// of its point): the flags make it an array of fields its bytes do not hold. The plain read names
// the record by its place and type; the undamaged file reads every body to its end.
TEST(DwgDamagedReads, AnR12RecordWhoseBodyIsNotReadToItsEndIsNamed) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/r10/tmp_line.dwg"));
  std::vector<OdUInt8> copy = original;
  ASSERT_EQ(copy.at(0x540), 0x0F);
  copy.at(0x540) = 0xB6;
  copy.at(0x543) = 0x90;
  const std::string finding = "File section \"EntityList\" has invalid data: entity record at "
                              "0x53A (type 14): 46 of its 50 body bytes read";
  scope.host().m_texts.clear();
  ASSERT_FALSE(scope.host().readDrawingStream(memoryStream(copy), false, false).isNull());
  EXPECT_TRUE(scope.host().said(finding));
  scope.host().m_texts.clear();
  scope.host().readDrawingStream(memoryStream(original), false, false);
  EXPECT_FALSE(scope.host().said("body bytes read"));
}

// r10/tmp_line.dwg with the length of its first entity record (an erased line) changed from 0x28
// to 0x6A: the record runs past the end of the entities section and covers the INSERT after it.
// The plain read names the record and the section's end (it lost the INSERT without a word); the
// undamaged file's records end within their sections.
TEST(DwgDamagedReads, AnR12RecordThatRunsPastTheEndOfItsSectionIsNamed) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/r10/tmp_line.dwg"));
  std::vector<OdUInt8> copy = original;
  ASSERT_EQ(copy.at(0x514), 0x28);
  copy.at(0x514) = 0x6A;
  const std::string finding = "File section \"EntityList\" has invalid data: entity record at "
                              "0x512 (type 1) of 0x6A bytes runs 0x8 bytes past the end of its "
                              "section at 0x574";
  scope.host().m_texts.clear();
  ASSERT_FALSE(scope.host().readDrawingStream(memoryStream(copy), false, false).isNull());
  EXPECT_TRUE(scope.host().said(finding));
  scope.host().m_texts.clear();
  scope.host().readDrawingStream(memoryStream(original), false, false);
  EXPECT_FALSE(scope.host().said("past the end of its section"));
}

} // namespace

namespace {

// The bit offset of the text's 8-bit characters in the bytes; npos when they are not there.
std::size_t bitOffsetOf(const std::vector<OdUInt8>& bytes, const std::string& text) {
  const auto bitAt = [&](std::size_t bit) { return (bytes[bit >> 3] >> (7 - (bit & 7))) & 1; };
  for (std::size_t start = 0; start + 8 * text.size() <= 8 * bytes.size(); ++start) {
    bool found = true;
    for (std::size_t i = 0; i < text.size() && found; ++i) {
      unsigned value = 0;
      for (std::size_t b = 0; b < 8; ++b)
        value = (value << 1) | unsigned(bitAt(start + 8 * i + b));
      found = value == OdUInt8(text[i]);
    }
    if (found)
      return start;
  }
  return std::string::npos;
}

// A 2004 drawing saved with a menu name, then one character of it made a control character in
// the header's data (the page's data and checksums written again, the header's CRC left wrong):
// the damage first shows in a text. The recover keeps the variables read before it, gives the
// menu name and those read after it their defaults and names them, never keeping the damaged text.
TEST(DwgDamagedReads, AHeaderDamageThatFirstShowsInATextDefaultsTheText) {
  EngineScope scope;
  const OdDbDatabasePtr source = scope.host().readDrawingStream(
      memoryStream(readBytes(corpusPath("libredwg/2004/Point.dwg"))), false, false);
  source->setMENUNAME(OdString(u"HEADERMARKER"));
  source->setLTSCALE(2.5);
  source->setELEVATION(3.5);
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  source->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1018);
  const std::vector<OdUInt8> original = streamBytes(saved.get());
  const std::pair<OdUInt64, OdUInt64> page = sectionPage(scope, original, u"AcDb:Header");
  ASSERT_NE(page.first, 0u);

  // The header's data, the text's fifth character made 0x01, coded again in the page's place.
  OdDwgR18Compressor compressor;
  std::vector<OdUInt8> data(OdDwgR18PagedStream::kDefaultPageSize);
  const std::size_t stored = std::size_t(page.first) + OdDwgR18DataPageHeader::kSize;
  data.resize(compressor.decompress(original.data() + stored, OdUInt32(page.second), data.data(),
                                    OdUInt32(data.size())));
  const std::size_t bit = bitOffsetOf(data, "HEADERMARKER");
  ASSERT_NE(bit, std::string::npos);
  for (std::size_t b = 0; b < 8; ++b) {
    const std::size_t at = bit + 8 * 4 + b;
    const OdUInt8 mask = OdUInt8(0x80 >> (at & 7));
    data[at >> 3] = OdUInt8(b == 7 ? data[at >> 3] | mask : data[at >> 3] & ~mask);
  }
  OdBinaryData coded;
  compressor.compress(data.data(), OdUInt32(data.size()), coded);
  ASSERT_LE(coded.length(), page.second);
  std::vector<OdUInt8> bytes(coded.asArrayPtr(), coded.asArrayPtr() + coded.length());
  bytes.resize(std::size_t(page.second), 0);
  std::vector<OdUInt8> copy = original;
  patchR18Page(copy, page.first, 0, bytes);

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("File section \"AcDb:Header\" has invalid data | CRC does not match"));
  EXPECT_EQ(database->getMENUNAME(), scope.host().createDatabase(false)->getMENUNAME());
  EXPECT_EQ(database->getLTSCALE(), 2.5);
  EXPECT_EQ(database->getELEVATION(), 0.0);
  EXPECT_TRUE(std::any_of(audit.m_infos.begin(), audit.m_infos.end(), [](const std::string& info) {
    return info.rfind("AcDb:Header: ", 0) == 0 && info.find("MENUNAME") != std::string::npos &&
           info.find("LTSCALE") == std::string::npos;
  }));
}

} // namespace
