// Recover mode step by step, on damaged copies of libredwg/example_2000.dwg made here: the file
// structure found through its other places, the object map read or rebuilt, damaged objects
// kept, replaced or dropped, and the root tables and standard records restored.

#include "fileio/dwg/recover/OdDwgRecover.h"
#include "fileio/dwg/recover/tests/RecoverTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dwg/OdDwgR12Tables.h"

#include <array>
#include <cstdio>

namespace {

using namespace recover_test;

const char* const kDrawing = "libredwg/example_2000.dwg";

// Loaded, with errors and invalid, from the totals line.
std::array<int, 3> totals(const LogAuditInfo& log) {
  std::array<int, 3> counts{-1, -1, -1};
  for (const std::string& line : log.m_lines)
    std::sscanf(line.c_str(), "info: Loaded objects %d (with errors %d). Invalid objects %d.",
                &counts[0], &counts[1], &counts[2]);
  return counts;
}

std::string all(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

// The bits of the copy, most significant bit of each byte first.
OdUInt32 getBits(const std::vector<OdUInt8>& bytes, std::size_t bit, int count) {
  OdUInt32 value = 0;
  for (int i = 0; i < count; ++i, ++bit)
    value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
  return value;
}
void setBits(std::vector<OdUInt8>& bytes, std::size_t bit, int count, OdUInt32 value) {
  for (int i = count - 1; i >= 0; --i, ++bit) {
    const auto mask = static_cast<OdUInt8>(0x80u >> (bit % 8));
    if ((value >> i) & 1u)
      bytes[bit / 8] |= mask;
    else
      bytes[bit / 8] &= static_cast<OdUInt8>(~mask);
  }
}

class RecoverCopy : public ::testing::Test {
protected:
  RecoverCopy() : copy(readBytes(corpusPath(kDrawing))), offsets(objectOffsets(copy)) {}

  ObjectRecord record(OdUInt64 handle) const { return objectRecord(copy, offsets.at(handle)); }
  // The object map's first page no longer matches its CRC: the map is rebuilt from the objects,
  // from the first one the page names.
  void rebuildObjectMap() {
    const std::vector<MapPage> pages = mapPages(copy);
    copy[pages.front().offset + pages.front().size + 1] ^= 0x01;
  }
  // The record's type number becomes 0, which no class has.
  void makeUnreadable(OdUInt64 handle) { setRecordType(copy, record(handle), 0); }
  // The record shrinks to its first four bytes of data.
  void truncateRecord(OdUInt64 handle) {
    const std::size_t offset = offsets.at(handle);
    ASSERT_EQ(copy[offset + 1] & 0x80, 0);
    copy[offset] = 4;
    copy[offset + 1] = 0;
  }
  const Recovered& recover() {
    recoverInto(m_recovered, scope.host(), copy);
    EXPECT_EQ(m_recovered.error, eOk) << all(m_recovered.log.m_lines);
    return m_recovered;
  }
  OdDbObjectId idOf(OdUInt64 handle) const {
    return m_recovered.database->getObjectIdByHandle(OdDbHandle(handle));
  }

  CorpusScope scope;
  std::vector<OdUInt8> copy;
  std::map<OdUInt64, std::size_t> offsets;
  Recovered m_recovered;
};

using DwgRecoverStructure = RecoverCopy;
using DwgRecoverObjectMap = RecoverCopy;
using DwgRecoverObjects = RecoverCopy;
using DwgRecoverRoots = RecoverCopy;

// The file header's addresses of the header variables and the classes lost and the second header
// destroyed: both sections are found by their start sentinels.
TEST_F(DwgRecoverStructure, LostSectionAddressesAreFoundThroughTheirSentinels) {
  const OdDbDatabasePtr normal = scope.host().readDrawingStream(corpusStream(kDrawing));
  for (const OdUInt8 number : {0, 1})
    setLong(copy, locatorAt(copy, number) + 1, 0);
  destroySecondHeader(copy);
  const Recovered& recovered = recover();
  const std::vector<std::string> findings = recovered.log.findings();
  ASSERT_GE(findings.size(), 3u) << all(findings);
  EXPECT_EQ(std::vector<std::string>(findings.begin(), findings.begin() + 3),
            (std::vector<std::string>{
                ".dwg file | Header section-locator |  | Skip",
                ".dwg file | Classes section-locator |  | Skip",
                ".dwg file | CRC does not match in Sections |  | ",
            }));
  EXPECT_FALSE(recovered.log.found("Classes list"));
  EXPECT_FALSE(recovered.log.found("Database header has errors"));
  EXPECT_FALSE(recovered.log.found("ObjectMap"));
  const std::set<std::string> proxied = proxiedClasses(normal.get());
  EXPECT_EQ(countsWithout(classCounts(recovered.database.get(), true), proxied),
            countsWithout(classCounts(normal.get(), true), proxied));
}

// Without an object map address in either header the map is rebuilt by walking the records from
// the first one after the classes end sentinel, which lies a few bytes past it (not 528): every
// object of the file is found, and the drawing is the one a normal read gives.
TEST_F(DwgRecoverObjectMap, WithoutAnyMapAddressTheRebuildStartsAfterTheClasses) {
  const OdDbDatabasePtr normal = scope.host().readDrawingStream(corpusStream(kDrawing));
  setLong(copy, locatorAt(copy, 2) + 1, 0);
  destroySecondHeader(copy);
  const Recovered& recovered = recover();
  const std::vector<std::string> findings = recovered.log.findings();
  ASSERT_GE(findings.size(), 4u) << all(findings);
  EXPECT_EQ(findings[2], ".dwg file | Unable to recover address of section ObjectMap |  | Failed");
  EXPECT_EQ(findings[3], ".dwg file | ObjectMap has errors |  | Reconstruct");
  EXPECT_TRUE(recovered.log.has("info: Handle table (ObjectMap) was reconstructed from objects."));
  for (const auto& [handle, offset] : offsets)
    EXPECT_FALSE(idOf(handle).isNull()) << std::hex << handle;
  const std::set<std::string> proxied = proxiedClasses(normal.get());
  EXPECT_EQ(countsWithout(classCounts(recovered.database.get(), true), proxied),
            countsWithout(classCounts(normal.get(), true), proxied));
}

// A second header whose stored size is too small for its own fields is a failed attempt, not a
// length.
TEST_F(DwgRecoverStructure, ASecondHeaderTooSmallForItsFieldsIsAFailedAttempt) {
  const std::size_t at = findBytes(copy, kSecondHeaderSentinel);
  ASSERT_NE(at, 0u);
  setLong(copy, at + 16, 3);
  recover();
  EXPECT_TRUE(
      m_recovered.log.found(".dwg file | Start sentinel of SecondHeader not found |  | Skip"))
      << all(m_recovered.log.findings());
}

// Seven locator records take no CRC seed: the header's CRC check fails, and the recover goes on.
TEST_F(DwgRecoverStructure, SevenLocatorRecordsTakeNoSeed) {
  setLong(copy, 21, 7);
  recover();
  EXPECT_TRUE(m_recovered.log.found(".dwg file | CRC does not match in Sections |  | "));
}

// ObjFreeSpace read to another end than its locator says: a finding, and the end reached is
// where the second header is read.
TEST_F(DwgRecoverStructure, ObjFreeSpaceEndingOffItsSizeIsReported) {
  copy = readBytes(corpusPath("libredwg/example_r13.dwg"));
  const std::size_t freeSpace = locatorAt(copy, 3);
  setLong(copy, freeSpace + 5, getLong(copy, freeSpace + 5) + 4);
  recover();
  EXPECT_TRUE(m_recovered.log.found(
      ".dwg file | ObjFreeSpace data does not match section-locator ObjFreeSpace size |  | Skip"));
  EXPECT_FALSE(m_recovered.log.found("Second header after ObjFreeSpace data"))
      << all(m_recovered.log.findings());
}

// In the rebuild a second record of a handle gets an entry of its own that counts as invalid; a
// record of size 0 is passed over.
TEST_F(DwgRecoverObjectMap, RebuiltMapKeepsTheFirstRecordOfAHandle) {
  rebuildObjectMap();
  Recovered baseline;
  recoverInto(baseline, scope.host(), copy);
  const std::array<int, 3> before = totals(baseline.log);
  // Two lines of one block: the second takes the first's handle (a LINE's type is 10 bits, its
  // data size 32, then the handle).
  const ObjectRecord first = record(0x18B);
  const ObjectRecord second = record(0x18C);
  for (int i = 0; i < 3 * 8; ++i)
    setBits(copy, second.data * 8 + 42 + i, 1, getBits(copy, first.data * 8 + 42 + i, 1));
  // The changed record keeps a CRC that holds: the walk takes it as a record.
  const std::size_t sizeField = offsets.at(0x18C);
  const OdUInt16 crc =
      oddwgCrc16(0xC0C1, copy.data() + sizeField, second.data + second.size - sizeField);
  copy[second.data + second.size] = OdUInt8(crc);
  copy[second.data + second.size + 1] = OdUInt8(crc >> 8);
  recover();
  EXPECT_TRUE(m_recovered.log.has("info: Total objects in the handle table found 750."));
  EXPECT_EQ(totals(m_recovered.log), (std::array<int, 3>{before[0] - 1, before[1], before[2] + 1}))
      << all(m_recovered.log.m_lines);
  EXPECT_FALSE(OdDbLine::cast(idOf(0x18B).openObjectOrNull()).isNull());
}

TEST_F(DwgRecoverObjectMap, ARecordOfSizeZeroIsPassedOver) {
  rebuildObjectMap();
  const std::size_t at = offsets.at(0x894);
  copy[at] = 0;
  copy[at + 1] = 0;
  recover();
  char address[16];
  std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(at));
  EXPECT_TRUE(m_recovered.log.found(".dwg file | Object at address " + std::string(address) +
                                    " has invalid size 0 |  | Skip"))
      << all(m_recovered.log.findings());
  // The walk finds the next whole record and goes on: every other object is there.
  EXPECT_TRUE(m_recovered.log.has("info: Total objects in the handle table found 749."))
      << all(m_recovered.log.m_lines);
  EXPECT_FALSE(m_recovered.database->getModelSpaceId().openObjectOrNull().isNull());
}

// A reference to a handle that the rebuilt map lacks (its record cannot be read) gets an id,
// which is flagged erased at the end.
TEST_F(DwgRecoverObjectMap, ReferencesToLostObjectsOfARebuiltMapAreErased) {
  // The map repeats a handle where the layer's entry should be: the entries before it stay, so the
  // rebuild starts at the first object and the layer's handle has no id of the map.
  const std::size_t entry = objectOffsets(copy, true).at(0x75D);
  ASSERT_EQ(copy[entry], 1);
  copy[entry] = 0;
  makeUnreadable(0x75D);
  recover();
  EXPECT_TRUE(m_recovered.log.found(".dwg file | ObjectMap has errors |  | Reconstruct"));
  const OdDbObjectId layer = idOf(0x75D);
  ASSERT_FALSE(layer.isNull());
  EXPECT_TRUE(layer.stub()->hasFlag(OdDbStub::kErased));
  EXPECT_TRUE(layer.openObjectOrNull().isNull());
}

// Records that end too early: an xrecord is dropped, entities (an arc-length dimension and a line)
// are kept as far as they were read.
TEST_F(DwgRecoverObjects, DamagedObjectsAreReplacedDroppedOrKeptByClass) {
  truncateRecord(0x399);
  truncateRecord(0x2B6);
  truncateRecord(0x18B);
  recover();
  const LogAuditInfo& log = m_recovered.log;
  EXPECT_TRUE(log.found(".dwg file | Object AcDbArcDimension(399) has invalid data |  | Recover"))
      << all(log.findings());
  EXPECT_TRUE(log.found(".dwg file | Object AcDbXrecord(2B6) has invalid data |  | Removed"));
  EXPECT_TRUE(log.found(".dwg file | Object AcDbLine(18B) has invalid data |  | Recover"));
  // Of the three the two entities are loaded with errors, the xrecord is invalid.
  Recovered baseline;
  recoverInto(baseline, scope.host(), readBytes(corpusPath(kDrawing)));
  const std::array<int, 3> before = totals(baseline.log);
  EXPECT_EQ(totals(log)[1], before[1] + 2);
  EXPECT_EQ(totals(log)[2], before[2] + 1);

  EXPECT_FALSE(idOf(0x399).openObjectOrNull().isNull());
  EXPECT_TRUE(idOf(0x2B6).stub()->hasFlag(OdDbStub::kPermanentlyErased));
  EXPECT_FALSE(OdDbLine::cast(idOf(0x18B).openObjectOrNull()).isNull());
}

// A layer record whose object in the file is a linetype record is replaced by an empty layer of
// the same name, owned by the layer table.
TEST_F(DwgRecoverRoots, RecordsOfAnotherClassAreReplaced) {
  const OdDbDatabasePtr normal = scope.host().readDrawingStream(corpusStream(kDrawing));
  const std::string name = odTestPrintable(
      OdDbSymbolTableRecord::cast(normal->getObjectIdByHandle(OdDbHandle(0x89)).openObjectOrThrow())
          ->getName());
  const ObjectRecord layer = record(0x89);
  ASSERT_EQ(recordType(copy, layer), 51);
  setRecordType(copy, layer, 57);
  fixRecordCrc(copy, offsets.at(0x89));
  recover();
  EXPECT_TRUE(m_recovered.log.found(
      ".dwg file | Invalid class type of AcDbLinetypeTableRecord(89) | AcDbLayerTableRecord | "
      "AcDbLayerTableRecord"))
      << all(m_recovered.log.findings());
  const OdDbLayerTableRecordPtr replaced =
      OdDbLayerTableRecord::cast(idOf(0x89).openObjectOrNull());
  ASSERT_FALSE(replaced.isNull());
  EXPECT_EQ(odTestPrintable(replaced->getName()), name);
  EXPECT_EQ(replaced->ownerId(), m_recovered.database->getLayerTableId());
}

// Without the ByLayer and Continuous linetypes and layer "0" new ones are made: the database and
// the linetype table refer to the new ByLayer, Continuous is a "Solid line", and the new layer
// takes the "Normal" placeholder as its plot style.
TEST_F(DwgRecoverRoots, MissingStandardRecordsAreMade) {
  makeUnreadable(0x15);
  makeUnreadable(0x16);
  makeUnreadable(0x10);
  recover();
  const LogAuditInfo& log = m_recovered.log;
  for (const char* finding :
       {".dwg file | LineType ByLayer |  | Created", ".dwg file | LineType Continuous |  | Created",
        ".dwg file | Layer Zero |  | Created"})
    EXPECT_TRUE(log.found(finding)) << finding << "\n" << all(log.findings());
  OdDbDatabase* db = m_recovered.database.get();
  // The new record takes the id the database kept.
  const OdDbObjectId byLayer = db->getLinetypeByLayerId();
  EXPECT_EQ(byLayer, idOf(0x15));
  EXPECT_EQ(odTestPrintable(OdDbSymbolTableRecord::cast(byLayer.openObjectOrThrow())->getName()),
            "ByLayer");
  const OdDbSymbolTablePtr linetypes =
      OdDbSymbolTable::cast(db->getLinetypeTableId().openObjectOrThrow());
  EXPECT_EQ(
      static_cast<OdDbLinetypeTableImpl*>(OdDbSymbolTableImpl::getImpl(linetypes))->m_byLayerId,
      byLayer);
  const OdDbLinetypeTableRecordPtr continuous =
      OdDbLinetypeTableRecord::cast(db->getLinetypeContinuousId().openObjectOrThrow());
  EXPECT_EQ(odTestPrintable(continuous->comments()), "Solid line");
  const OdDbLayerTableRecordPtr zero =
      OdDbLayerTableRecord::cast(db->getLayerZeroId().openObjectOrThrow());
  EXPECT_NE(zero->objectId(), idOf(0x10));
  const OdDbDictionaryWithDefaultPtr plotStyles =
      OdDbDictionaryWithDefault::cast(db->getPlotStyleNameDictionaryId().openObjectOrThrow());
  EXPECT_EQ(OdDbLayerTableRecordImpl::getImpl(zero)->plotStyleNameId(), plotStyles->defaultId());
}

// A second paper-space block whose layout cannot be read gets a new one, named "Layout" and the
// first number from the count of layouts that is not taken.
TEST_F(DwgRecoverRoots, APaperSpaceBlockWithoutLayoutGetsOne) {
  makeUnreadable(0x51);
  recover();
  const OdDbObjectId blockId = idOf(0x50);
  const OdDbObjectId layoutId = oddbLayoutIdOfBlock(blockId);
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(m_recovered.database->getLayoutDictionaryId().openObjectOrThrow());
  EXPECT_EQ(odTestPrintable(layouts->nameOfEntry(layoutId)), "Layout3");
  EXPECT_EQ(oddbLayoutCast(layoutId.openObjectOrThrow().get())->getBlockTableRecordId(), blockId);
}

// A recover driven step by step: the VX table, checked only in a file without findings, replaces
// a record of another class; before the map is rebuilt no handle gets an id for being missing.
TEST_F(DwgRecoverRoots, VxRecordsOfAnotherClassAreReplaced) {
  const ObjectRecord vx = record(0x2D2);
  ASSERT_EQ(recordType(copy, vx), 71);
  setRecordType(copy, vx, 67);
  fixRecordCrc(copy, offsets.at(0x2D2));
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  const OdDwgRecoverPtr controller = OdDwgRecover::createObject();
  LogAuditInfo log;
  controller->setStream(memoryStream(copy));
  controller->setDwgVersion(OdDb::kAC1015, 0);
  controller->setAuditInfo(&log);
  controller->startDbLoading(database.get());
  controller->recoverFileStructure();
  EXPECT_TRUE(controller->missingReference(OdDbHandle(0x2D2)).isNull());
  controller->recoverRootTables(kR12BlockTable, kR12VxTable);
  controller->checkRecordClasses(kR12VxTable);
  EXPECT_TRUE(log.found(
      ".dwg file | Invalid class type of AcDbRegAppTableRecord(2D2) | AcDbVXTableRecord | "
      "AcDbVXTableRecord"))
      << all(log.findings());
  EXPECT_EQ(database->getObjectIdByHandle(OdDbHandle(0x2D2)).openObjectOrThrow()->getRxClass(),
            OdDbVXTableRecord::classDescriptor());
  database->finishLoading();
}

} // namespace
