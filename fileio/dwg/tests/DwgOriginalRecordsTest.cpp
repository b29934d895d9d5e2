// Object records of real R13 to 2000 drawings written again against the file's own bits: each
// object read from the file is written through the split stream of the file's release, laid out
// as the file lays it out, and must give the record the file holds, so that no value a reader
// drops and the writer replaces with a default goes unseen.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "graphics/vectorise/OdGiTextStyle.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dwg_test;

// ---------------------------------------------------------------------------------------------
// The file's own records

OdUInt32 littleLong(const std::vector<OdUInt8>& bytes, std::size_t at) {
  if (at + 4 > bytes.size())
    return 0;
  return OdUInt32(bytes[at]) | (OdUInt32(bytes[at + 1]) << 8) | (OdUInt32(bytes[at + 2]) << 16) |
         (OdUInt32(bytes[at + 3]) << 24);
}

// The object map of an R13 to 2000 file: the record offset of every handle. Pages of a
// big-endian size counting itself, pairs of an unsigned MC handle delta and a signed MC offset
// delta, a CRC; a page of size 2 ends the map.
std::map<OdUInt64, OdUInt64> objectOffsets(const std::vector<OdUInt8>& file) {
  std::map<OdUInt64, OdUInt64> offsets;
  const OdUInt32 count = littleLong(file, 21);
  std::size_t map = 0;
  for (OdUInt32 i = 0; i < count; ++i) {
    const std::size_t at = 25 + 9 * std::size_t(i);
    if (at + 9 <= file.size() && file[at] == 2)
      map = littleLong(file, at + 1);
  }
  std::size_t at = map;
  while (map != 0 && at + 2 <= file.size()) {
    const std::size_t pageStart = at;
    const std::size_t pageSize = (std::size_t(file[at]) << 8) | file[at + 1];
    at += 2;
    if (pageSize <= 2)
      break;
    OdUInt64 handle = 0;
    OdInt64 offset = 0;
    while (at < pageStart + pageSize && at < file.size()) {
      OdUInt64 delta = 0;
      for (int shift = 0; at < file.size(); shift += 7) {
        const OdUInt8 byte = file[at++];
        delta |= OdUInt64(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
          break;
      }
      OdInt64 offsetDelta = 0;
      for (int shift = 0; at < file.size(); shift += 7) {
        const OdUInt8 byte = file[at++];
        if ((byte & 0x80) == 0) {
          offsetDelta |= OdInt64(byte & 0x3F) << shift;
          if (byte & 0x40)
            offsetDelta = -offsetDelta;
          break;
        }
        offsetDelta |= OdInt64(byte & 0x7F) << shift;
      }
      handle += delta;
      offset += offsetDelta;
      offsets[handle] = OdUInt64(offset);
    }
    at = pageStart + pageSize + 2;
  }
  return offsets;
}

// The record at an offset: its MS size, then that many bytes.
OdBinaryData recordAt(const std::vector<OdUInt8>& file, OdUInt64 offset) {
  OdUInt64 size = 0;
  std::size_t at = std::size_t(offset);
  for (int word = 0; word < 2 && at + 2 <= file.size(); ++word) {
    const OdUInt16 value = OdUInt16(file[at] | (file[at + 1] << 8));
    at += 2;
    size |= OdUInt64(value & 0x7FFF) << (15 * word);
    if ((value & 0x8000) == 0)
      break;
  }
  OdBinaryData record;
  if (at + size <= file.size()) {
    record.resize(OdUInt32(size));
    std::copy(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + size),
              record.begin());
  }
  return record;
}

bool bitAt(const OdBinaryData& bytes, OdUInt32 bit) {
  return (bytes[bit / 8] >> (7 - bit % 8)) & 1;
}

// ---------------------------------------------------------------------------------------------
// Written against read

// A reference of a handle part: its code and the handle it resolves to.
struct Reference {
  unsigned code = 0;
  OdUInt64 handle = 0;
  bool operator==(const Reference&) const = default;
};

// The references of a record's handle part from bit `start`, relative codes resolved against the
// object's handle; the padding of the last bytes dropped. False for a code no reference has.
bool referencesOf(const OdBinaryData& record, OdUInt32 start, OdUInt64 own,
                  std::vector<Reference>& references) {
  const OdUInt32 end = record.length() * 8;
  auto bits = [&](OdUInt32& at, int count) {
    OdUInt64 value = 0;
    for (int i = 0; i < count; ++i, ++at)
      value = (value << 1) | ((record[at / 8] >> (7 - at % 8)) & 1);
    return value;
  };
  for (OdUInt32 at = start; at + 8 <= end;) {
    Reference reference;
    reference.code = unsigned(bits(at, 4));
    const unsigned count = unsigned(bits(at, 4));
    if (count > 8 || at + count * 8 > end)
      return false;
    const OdUInt64 value = bits(at, int(count * 8));
    switch (reference.code) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
      reference.handle = value;
      break;
    case 6:
      reference.handle = own + 1;
      break;
    case 8:
      reference.handle = own - 1;
      break;
    case 0xA:
      reference.handle = own + value;
      break;
    case 0xC:
      reference.handle = own - value;
      break;
    default:
      return false;
    }
    references.push_back(reference);
  }
  while (!references.empty() && references.back() == Reference())
    references.pop_back();
  return true;
}

std::string referenceText(const Reference& reference) {
  std::ostringstream text;
  text << std::hex << reference.code << "." << reference.handle;
  return text.str();
}

// Empty when both lists lead to the same handles in the same order, a reference by a relative
// code and one by an absolute code to the same handle counting as equal; with
// `newExtensionDictionary` the extension dictionaries (code 3) may be other ones.
std::string compareReferences(const std::vector<Reference>& before,
                              const std::vector<Reference>& after, unsigned& tolerated,
                              bool newExtensionDictionary = false) {
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    if (newExtensionDictionary && i < before.size() && i < after.size() && before[i].code == 3 &&
        after[i].code == 3 && before[i].handle != after[i].handle) {
      tolerated |= kNewExtensionDictionary;
      continue;
    }
    if (i >= before.size() || i >= after.size())
      return "reference " + std::to_string(i) + ": " +
             (i < before.size() ? referenceText(before[i]) : std::string("none")) + " written " +
             (i < after.size() ? referenceText(after[i]) : std::string("none"));
    if (before[i] == after[i])
      continue;
    const bool relative = before[i].code >= 6 || after[i].code >= 6;
    if (before[i].handle == after[i].handle && relative) {
      tolerated |= kReferenceForm;
      continue;
    }
    return "reference " + std::to_string(i) + ": " + referenceText(before[i]) + " written " +
           referenceText(after[i]);
  }
  return std::string();
}

// A BL at `at`: its value and its length in bits; false for code 3 or a record that ends first.
bool bitLongAt(const OdBinaryData& bytes, OdUInt32 at, OdUInt32 end, OdUInt32& value,
               OdUInt32& length) {
  auto bits = [&](OdUInt32 from, int count) {
    OdUInt32 result = 0;
    for (int i = 0; i < count; ++i)
      result = (result << 1) | (bitAt(bytes, from + OdUInt32(i)) ? 1u : 0u);
    return result;
  };
  if (at + 2 > end)
    return false;
  const OdUInt32 code = bits(at, 2);
  length = code == 0 ? 34 : code == 1 ? 10 : 2;
  if (code == 3 || at + length > end)
    return false;
  value = 0;
  for (OdUInt32 byte = 0; byte < (length - 2) / 8; ++byte)
    value |= bits(at + 2 + byte * 8, 8) << (8 * byte);
  return true;
}

// Reactors the file lists to handles of no object read as none and a save leaves them out: the
// written record has the reactor count lower by their number and lacks their references, and is
// otherwise the file's. `bit` is the first data bit that differs. Empty when it is so.
std::string compareWithoutStaleReactors(const OdDbObject* object, const OdBinaryData& original,
                                        OdUInt32 originalStart, const Record& written, OdUInt32 bit,
                                        unsigned& tolerated) {
  const OdUInt64 own = object->objectId().getHandle();
  std::vector<Reference> before;
  std::vector<Reference> after;
  if (!referencesOf(original, originalStart, own, before) ||
      !referencesOf(written.data, written.handleStart, own, after))
    return "references unreadable";
  OdDbDatabase* database = object->database();
  std::vector<Reference> kept;
  OdUInt32 stale = 0;
  for (const Reference& reference : before) {
    if (reference.code == 4 && reference.handle != 0 &&
        database->getObjectIdByHandle(OdDbHandle(reference.handle)).isNull()) {
      ++stale;
      continue;
    }
    kept.push_back(reference);
  }
  if (stale == 0)
    return "no stale reactors";
  // The count is the BL that holds the first differing bit.
  for (OdUInt32 at = bit + 1; at-- > 0 && at + 34 > bit;) {
    OdUInt32 count = 0;
    OdUInt32 countBits = 0;
    OdUInt32 writtenCount = 0;
    OdUInt32 writtenBits = 0;
    if (!bitLongAt(original, at, originalStart, count, countBits) ||
        !bitLongAt(written.data, at, written.handleStart, writtenCount, writtenBits) ||
        at + countBits <= bit || count != writtenCount + stale ||
        originalStart - countBits != written.handleStart - writtenBits)
      continue;
    OdUInt32 rest = 0;
    while (at + countBits + rest < originalStart &&
           bitAt(original, at + countBits + rest) == bitAt(written.data, at + writtenBits + rest))
      ++rest;
    if (at + countBits + rest < originalStart)
      continue;
    unsigned forms = 0;
    const std::string differs = compareReferences(kept, after, forms);
    if (!differs.empty())
      return differs;
    tolerated |= kStaleReactors | forms;
    return std::string();
  }
  return "no reactor count";
}

// The object written as its record in the file; empty when the data bits agree and the
// references lead to the same handles in the same order, else where they part. `tolerated`
// gathers the encoding choices passed over.
std::string compareWithFile(const OdDbObject* object, const OdBinaryData& original,
                            OdDbFilerController* controller, unsigned& tolerated,
                            bool newExtensionDictionary = false) {
  const OdSmartPtr<OdDwgFileSplitStream> in = OdRxObjectImpl<OdDwgFileSplitStream>::createObject();
  in->setSplitHandles(true);
  in->openBuffer(&original, controller);
  const OdUInt16 type = in->readObjectType();
  const bool sizeField = controller->dwgVersion() > OdDb::kAC1014;
  if (sizeField)
    in->readObjectStreams();
  OdUInt32 originalStart = in->handleStart();
  // The handle start itself, compared last.
  const OdUInt32 sizeFieldEnd = in->bitPosition();
  in->releaseBuffer();
  FileFormStream::s_original = &original;
  FileFormStream::s_tolerated = 0;
  const Record written = writeRecord<FileFormStream>(object, controller, sizeField, type);
  FileFormStream::s_original = nullptr;
  tolerated |= FileFormStream::s_tolerated;
  if (!sizeField) {
    // Before AC1015 the data size lies behind the graphics, where the written one lies.
    originalStart = written.handleStart;
  }
  OdUInt32 bit = 0;
  const OdUInt32 dataEnd = std::min(originalStart, written.handleStart);
  while (bit < dataEnd && (bitAt(original, bit) == bitAt(written.data, bit) ||
                           (sizeField && bit < sizeFieldEnd && bit + 32 >= sizeFieldEnd)))
    ++bit;
  if ((bit < dataEnd || originalStart != written.handleStart) &&
      compareWithoutStaleReactors(object, original, originalStart, written, bit, tolerated).empty())
    return std::string();
  if (bit < dataEnd || originalStart != written.handleStart)
    return "data bit " + std::to_string(bit) + " " + hexOf(original, 0) + " W " +
           hexOf(written.data, 0) + " (references from " + std::to_string(originalStart) +
           ", written from " + std::to_string(written.handleStart) +
           "): " + hexOf(original, bit / 8) + "written " + hexOf(written.data, bit / 8);
  std::vector<Reference> before;
  std::vector<Reference> after;
  const OdUInt64 own = object->objectId().getHandle();
  if (!referencesOf(original, originalStart, own, before) ||
      !referencesOf(written.data, written.handleStart, own, after))
    return "references unreadable";
  return compareReferences(before, after, tolerated, newExtensionDictionary);
}

// The class of an object; a proxy's with the class it stands for, "AcDbSun".
std::string classOf(const OdDbObject* object) {
  std::string name = object->getRxClass()->name().ansiChars();
  if (OdDbObjectImpl::getImpl(object)->isProxy()) {
    if (const OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass())
      name += "(" + std::string(original->name().ansiChars()) + ")";
  }
  return name;
}

// Materials and visual styles give the file their round-trip records (and a visual style its
// "ACAD" marker) back through the save's conversion, which the comparison runs for them first.
bool comparedAfterTheSaveConversion(const std::string& className) {
  return className == "AcDbMaterial" || className == "AcDbVisualStyle";
}

// A drawing and the classes of its objects that are not compared: their objects hold values in
// another form in memory than in the file (extended data, extension dictionaries and dictionary
// entries of a later release taken in on load, which the save's decomposition writes back, such as
// the shade plot settings these drawings' layouts and viewports carry in their extension
// dictionaries and the view R14 viewports carry in their extended data; names
// of R14 blocks in their current form), or are written by rules of their own (trailing null
// entries of a table's record list dropped, the dimension style table's second list of styles
// written empty, a normal along the Z axis read as exactly (0, 0, 1), a draw-order table's pairs
// in ascending entity handle). A sun is owned by its viewport record in memory, by the record's
// extension dictionary in the file, and its saved-by-version marker is dropped on load. Table
// contents hold the cell values of the general kind that these releases file as texts, which they
// write back as texts.
struct CorpusCase {
  const char* file;
  std::set<std::string> notCompared;
  // Classes the drawing has objects of that must be compared.
  std::set<std::string> mustCompare = {};
  // Whether only the classes of `mustCompare` are compared: the drawing of another writer,
  // whose other records take other encoding choices than ours.
  bool onlyThese = false;
};

// The multileader styles of these files keep their newer values in a round-trip xrecord, the
// only entry of their extension dictionary: loading applies it and erases both, so the record
// written again has no extension dictionary.
const char* const kLeaderStyle = "AcDbMLeaderStyle";
// Multileaders of R14 to 2007 files keep what those releases cannot hold in a round-trip
// xrecord, likewise applied and erased with its dictionary on load (a save writes it again).
const char* const kLeader = "AcDbMLeader";
// A table style's cell styles without fill get the background colour None when the drawing
// loads (the conversion of an old record's margins and fills), so the colour written again is
// None where the file had another.
const char* const kTableStyle = "AcDbTableStyle";

// A dimension style's round-trip xrecord, the only entry of its extension dictionary, is
// applied and erased with the dictionary on load (a save writes it again); release-14 angular
// dimensions take DIMADEC and DIMAZIN overrides from DIMDEC and DIMZIN on load, which the
// release-14 save drops again (the records here are written without the save's conversion).
const char* const kDimStyle = "AcDbDimStyleTableRecord";
const char* const kTwoLineAngular = "AcDb2LineAngularDimension";

// Solids and regions keep the change GUID of a later release as extended data
// ("ACAD_OBJECT_CHANGE_GUID"), and a solid its history link in a round-trip xrecord, the only
// entry of its extension dictionary: loading takes both into the entity and removes them (a
// save's conversion writes them again).
const char* const kSolid = "AcDb3dSolid";
const char* const kRegion = "AcDbRegion";

// The tables of these drawings read and write their records field for field (DwgTableData), but
// their cells carry override bits above 17, which a writer of AC1018 and older releases drops
// (it keeps 0x3FFFF of a cell's flags): the flag words go out shorter than the file's.
const char* const kTable = "AcDbTable";

// Lights keep their photometric data in a round-trip xrecord, the only entry of their extension
// dictionary, and carry the saved-by-version marker as extended data: loading takes both into the
// light and removes them with the dictionary (a save's conversion writes them again).
const char* const kLight = "AcDbLight";

// The materials of this R14 drawing hold other names than the keys their dictionary holds them
// under ("GOLDEN_SAND" under "Golden Sand"); a material is filed under its key.
const char* const kMaterial = "AcDbMaterial";

// clang-format off
const CorpusCase kCases[] = {
    {"libredwg/example_2000.dwg",
     {"AcDbDictionary", "AcDbDimStyleTable", "AcDbEllipse", "AcDbLayerTableRecord", "AcDbLayout",
      "AcDbMText", "AcDbPolyline", "AcDbTableContent", "AcDbViewportTable", "AcDbXrecord",
      "AcDbSun", kLeaderStyle, kLeader, kTableStyle, kTable, kSolid, kRegion,
      kLight},
     {"AcDbMaterial", "AcDbVisualStyle"}},
    {"acadsharp/sample_AC1015.dwg", {}, {"AcDbMaterial", "AcDbVisualStyle"}, true},
    {"libredwg/2000/TS1.dwg",
     {"AcDbAttribute", "AcDbAttributeDefinition", "AcDbDictionary", "AcDbDimStyleTable",
      "AcDbLayerTableRecord", "AcDbLayout", "AcDbMText", "AcDbSortentsTable",
      "AcDbViewportTable", kTableStyle, kTable, kSolid}},
    {"libredwg/example_r14.dwg",
     {"AcDbArc", "AcDbBlockBegin", "AcDbBlockTableRecord", "AcDbDictionary", "AcDbDimStyleTable",
      "AcDbEllipse", "AcDbLayerTableRecord", "AcDbLayout", "AcDbLine", "AcDbLinetypeTable",
      "AcDbLinetypeTableRecord", "AcDbMText", "AcDbPolyline", "AcDbRegAppTableRecord",
      "AcDbTableContent", "AcDbTextStyleTableRecord", "AcDbViewTable", "AcDbViewport",
      "AcDbViewportTable", "AcDbViewportTableRecord", "AcDbXrecord", "AcDbSun",
      kLeaderStyle, kLeader, kTableStyle, kTable, kDimStyle, kTwoLineAngular, kSolid, kRegion,
      kMaterial, kLight}},
};
// clang-format on

// Every object of the drawings, proxies among them, is written through the split stream of the
// file's release and gives the file's record: the same data bits, and
// references to the same handles in the same order.
TEST(DwgOriginalRecords, ObjectsWriteTheFileRecordsAgain) {
  CorpusScope scope;
  scope.host().setSAVEROUNDTRIP(true);
  for (const CorpusCase& entry : kCases) {
    SCOPED_TRACE(entry.file);
    const std::vector<OdUInt8> bytes = readBytes(corpusPath(entry.file));
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(entry.file));
    const AttachedController controller(database.get());
    controller->setDwgVersion(database->originalFileVersion(), 0);
    std::set<std::string> compared;
    unsigned tolerated = 0;
    for (const auto& [handle, offset] : objectOffsets(bytes)) {
      const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle));
      const OdDbObjectPtr object = id.openObjectOrNull();
      if (object.isNull())
        continue;
      const std::string name = classOf(object.get());
      // Every object is written, as a save writes them all: a block's entity list gives its
      // entities their neighbours when written.
      std::string differs;
      try {
        const bool converted = comparedAfterTheSaveConversion(name);
        if (converted) {
          // The load's marks would have the conversion pass the object over.
          id.stub()->clearFlags(OdDbStub::kWritten);
          object->upgradeToWrite();
          OdDbObjectImpl::getImpl(object)->decomposeForSave(object, OdDb::kDwg,
                                                            database->originalFileVersion());
          object->downgradeToRead();
        }
        differs = compareWithFile(object.get(), recordAt(bytes, offset), controller.get(),
                                  tolerated, converted);
      } catch (const OdError& error) {
        differs = "OdError " + std::to_string(int(error.code()));
      }
      if (entry.notCompared.count(name) || (entry.onlyThese && !entry.mustCompare.count(name)))
        continue;
      compared.insert(name);
      EXPECT_EQ(differs, "") << name << " " << id.getHandle().toHexString().ansiChars();
    }
    for (const std::string& name : entry.mustCompare)
      EXPECT_EQ(compared.count(name), 1u) << name;
    if (entry.onlyThese)
      continue;
    EXPECT_GE(compared.size(), 25u);
    // The drawings' texts end in a zero byte, which the reader drops.
    EXPECT_TRUE(tolerated & kTextWithTerminator);
  }
}

// Objects of drawings whose other records are kept out of the comparison above: R14 viewports a
// viewport table record loads while the block table is still being read, which belong to the
// paper space all the same and read as viewports, and an R2000 image definition whose reactors
// include handles of no object in the file. Every object is written so that blocks give
// their entities neighbours.
TEST(DwgOriginalRecords, ProxiesWriteTheirRecordsAgain) {
  struct Case {
    const char* file;
    std::vector<OdUInt64> handles;
    unsigned tolerated;
    const char* className;
  };
  // clang-format off
  const Case cases[] = {
      {"acadsharp/sample_AC1014.dwg", {0x267, 0x26B}, 0, "AcDbViewport"},
      {"libredwg/2000/Leader.dwg", {0x80F}, kStaleReactors, "AcDbRasterImageDef"},
  };
  // clang-format on
  CorpusScope scope;
  scope.host().setSAVEROUNDTRIP(false);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.file);
    const std::vector<OdUInt8> bytes = readBytes(corpusPath(entry.file));
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(entry.file));
    const AttachedController controller(database.get());
    controller->setDwgVersion(database->originalFileVersion(), 0);
    unsigned tolerated = 0;
    std::size_t checked = 0;
    for (const auto& [handle, offset] : objectOffsets(bytes)) {
      const OdDbObjectPtr object =
          database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
      if (object.isNull())
        continue;
      unsigned objectTolerated = 0;
      std::string differs;
      try {
        // A viewport took its view out of its extended data on loading; the save's conversion
        // (without round-trip records) puts it back.
        if (std::string(entry.className) == "AcDbViewport" &&
            std::find(entry.handles.begin(), entry.handles.end(), handle) != entry.handles.end()) {
          object->upgradeToWrite();
          OdDbObjectImpl::getImpl(object)->decomposeForSave(object, OdDb::kDwg,
                                                            database->originalFileVersion());
          object->downgradeToRead();
        }
        differs = compareWithFile(object.get(), recordAt(bytes, offset), controller.get(),
                                  objectTolerated);
      } catch (const OdError& error) {
        differs = "OdError " + std::to_string(int(error.code()));
      }
      if (std::find(entry.handles.begin(), entry.handles.end(), handle) == entry.handles.end())
        continue;
      ++checked;
      EXPECT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy()) << classOf(object.get());
      EXPECT_EQ(classOf(object.get()), entry.className);
      EXPECT_EQ(differs, "") << classOf(object.get()) << " " << std::hex << handle;
      tolerated |= objectTolerated & ~kTextWithTerminator;
      if (const OdDbEntity* entity = OdDbEntity::cast(object).get()) {
        EXPECT_EQ(entity->ownerId(), database->getPaperSpaceId());
      }
    }
    EXPECT_EQ(checked, entry.handles.size());
    EXPECT_EQ(tolerated & ~kReferenceForm, entry.tolerated);
  }
}

TEST(DwgOriginalRecords, ReferencesCompareByTheHandlesTheyLead) {
  // Handle 0x100's references: code 6 (0x101), code 4 with 0x101, code 0xA + 2, code 3 null, and
  // the padding of the last byte.
  OdBinaryData record;
  for (const OdUInt8 byte : {0x60, 0x42, 0x01, 0x01, 0xA1, 0x02, 0x30, 0x00})
    record.append(byte);
  std::vector<Reference> references;
  ASSERT_TRUE(referencesOf(record, 0, 0x100, references));
  ASSERT_EQ(references.size(), 4u);
  EXPECT_EQ(references[0], (Reference{6, 0x101}));
  EXPECT_EQ(references[1], (Reference{4, 0x101}));
  EXPECT_EQ(references[2], (Reference{0xA, 0x102}));
  EXPECT_EQ(references[3], (Reference{3, 0}));
  // A code no reference has.
  OdBinaryData bad;
  bad.append(OdUInt8(0x70));
  std::vector<Reference> none;
  EXPECT_FALSE(referencesOf(bad, 0, 0x100, none));

  struct Case {
    std::vector<Reference> before;
    std::vector<Reference> after;
    bool equal;
    unsigned tolerated;
  };
  // clang-format off
  const Case cases[] = {
      {{{4, 0x101}}, {{4, 0x101}}, true, 0},
      {{{6, 0x101}}, {{4, 0x101}}, true, kReferenceForm},   // relative against absolute
      {{{4, 0x101}}, {{0xC, 0x101}}, true, kReferenceForm},
      {{{3, 0x101}}, {{4, 0x101}}, false, 0},               // another kind of reference
      {{{6, 0x101}}, {{4, 0x102}}, false, 0},               // another handle
      {{{4, 0x101}}, {{4, 0x101}, {5, 0}}, false, 0},       // one more
  };
  // clang-format on
  for (const Case& entry : cases) {
    unsigned tolerated = 0;
    EXPECT_EQ(compareReferences(entry.before, entry.after, tolerated).empty(), entry.equal);
    EXPECT_EQ(tolerated, entry.tolerated);
  }
}

// A text style whose font file is not at hand draws with the file found for its face, and keeps
// naming its own file: written again it gives the file's record.
TEST(DwgOriginalRecords, TextStyleKeepsItsFontFile) {
  CorpusScope scope;
  const char* const file = "acadsharp/sample_AC1015.dwg";
  const std::vector<OdUInt8> bytes = readBytes(corpusPath(file));
  const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
  const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(0x11));
  OdGiTextStyle style;
  oddbGetGiTextStyle(id, style);
  EXPECT_EQ(style.fontFileName(), OdString(u"arial.ttf"));
  EXPECT_NE(style.font(), nullptr);
  const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::cast(id.openObjectOrNull());
  ASSERT_FALSE(record.isNull());
  EXPECT_EQ(record->fileName(), OdString(u"arial.ttf"));
  const AttachedController controller(database.get());
  controller->setDwgVersion(database->originalFileVersion(), 0);
  unsigned tolerated = 0;
  EXPECT_EQ(compareWithFile(record.get(), recordAt(bytes, objectOffsets(bytes)[0x11]),
                            controller.get(), tolerated),
            "");
}

} // namespace
