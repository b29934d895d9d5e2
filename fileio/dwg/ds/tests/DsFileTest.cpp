// The data-storage file: its layout byte by byte where it is fixed (file header, segment headers,
// fillers, segment order and table), records inline and in pieces, real 2013 sections read and
// written back, and damaged sections that end in an error instead of a wild allocation.

#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "fileio/dwg/ds/OdDsFileController.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <cstring>

namespace {

using namespace dwg_test;
using dwg_writer_test::Bytes;
using dwg_writer_test::littleLong;

OdUInt64 littleLong64(const Bytes& bytes, std::size_t at) {
  return OdUInt64(littleLong(bytes, at)) | (OdUInt64(littleLong(bytes, at + 4)) << 32);
}

OdDbDataStorage& storageOf(OdDbDatabase* database) {
  return OdDbDatabaseImpl::getImpl(database)->dataStorage();
}

// The data storage of the database as the controller writes it.
Bytes writtenStorage(OdDbDatabase* database) {
  const OdStreamBufPtr stream = memoryStream({});
  const OdDs::FileControllerPtr controller = OdDs::FileController::createObject();
  controller->setDatabase(database);
  controller->setStream(stream);
  controller->write();
  return dwg_writer_test::streamBytes(stream.get());
}

// The file read into the database.
OdDs::FileControllerPtr readStorage(OdDbDatabase* database, Bytes& file) {
  const OdDs::FileControllerPtr controller = OdDs::FileController::createObject();
  controller->setDatabase(database);
  controller->setStream(OdFlatMemStream::createNew(file.data(), file.size()));
  controller->read();
  return controller;
}

struct Segment {
  std::string name;
  OdUInt64 offset = 0;
  OdUInt32 size = 0;
};

// The segments of a written file in segment-table order (entry 0 left out).
std::vector<Segment> segmentsOf(const Bytes& file) {
  std::vector<Segment> segments;
  const OdUInt32 table = littleLong(file, 24);
  const OdUInt32 count = littleLong(file, 32);
  for (OdUInt32 i = 1; i < count; ++i) {
    const std::size_t entry = table + 48 + 12 * std::size_t(i);
    Segment segment;
    segment.offset = littleLong64(file, entry);
    segment.size = littleLong(file, entry + 8);
    segment.name = std::string(file.begin() + std::ptrdiff_t(segment.offset + 2),
                               file.begin() + std::ptrdiff_t(segment.offset + 8));
    segments.push_back(segment);
  }
  return segments;
}

OdBinaryData bytesOfSize(std::size_t size, OdUInt8 seed) {
  OdBinaryData bytes;
  bytes.resize(OdUInt32(size));
  for (std::size_t i = 0; i < size; ++i)
    bytes[OdUInt32(i)] = OdUInt8(seed + i * 7 + (i >> 12));
  return bytes;
}

std::vector<std::pair<OdUInt64, OdBinaryData>> tableOf(OdDbDatabase* database) {
  const auto& table = storageOf(database).m_asmData;
  return {table.begin(), table.end()};
}

bool sameBytes(const OdBinaryData& a, const OdBinaryData& b) {
  return a.length() == b.length() && std::equal(a.begin(), a.end(), b.begin());
}

TEST(DataStorageFile, AnEmptyTableGivesTheFixedLayout) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  const Bytes file = writtenStorage(database.get());
  ASSERT_GE(file.size(), 128u);
  const OdUInt32 expectedWords[] = {0x6472616A, 128, 2, 2, 0, 1};
  for (std::size_t i = 0; i < std::size(expectedWords); ++i)
    EXPECT_EQ(littleLong(file, 4 * i), expectedWords[i]) << i;
  EXPECT_EQ(littleLong(file, 28), 0u);
  EXPECT_EQ(littleLong(file, 48), 0u);
  EXPECT_EQ(littleLong(file, 52), file.size());
  EXPECT_EQ(Bytes(file.begin() + 56, file.begin() + 128), Bytes(72, 0));

  // Segments in write order: records, record index, schema data, schema index, search, and the
  // table last, which is entry 1.
  const std::vector<Segment> segments = segmentsOf(file);
  ASSERT_EQ(segments.size(), 6u);
  EXPECT_EQ(littleLong(file, 32), 7u);
  const char* kinds[] = {"segidx", "_data_", "datidx", "schdat", "schidx", "search"};
  for (std::size_t i = 0; i < segments.size(); ++i)
    EXPECT_EQ(segments[i].name, kinds[i]);
  EXPECT_EQ(segments[1].offset, 128u);
  for (std::size_t i = 2; i < segments.size(); ++i)
    EXPECT_EQ(segments[i].offset, segments[i - 1].offset + segments[i - 1].size) << i;
  EXPECT_EQ(segments[0].offset, segments.back().offset + segments.back().size);
  EXPECT_EQ(segments[0].offset + segments[0].size, file.size());
  // The table: 12 x 7 + 48 rounded up to 64; entry 0 is (0, 0).
  EXPECT_EQ(segments[0].size, 192u);
  const std::size_t table = segments[0].offset;
  EXPECT_EQ(littleLong64(file, table + 48), 0u);
  EXPECT_EQ(littleLong(file, table + 56), 0u);
  EXPECT_EQ(littleLong(file, 40), 3u);
  EXPECT_EQ(littleLong(file, 36), 5u);
  EXPECT_EQ(littleLong(file, 44), 6u);

  // Every segment header: AC D5, name, index, flag, size, 0, 1, 0, ..., "UUUUUUUU"; 'p' filler.
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::size_t at = segments[i].offset;
    EXPECT_EQ(file[at], 0xAC);
    EXPECT_EQ(file[at + 1], 0xD5);
    EXPECT_EQ(littleLong(file, at + 8), i + 1);
    EXPECT_EQ(littleLong(file, at + 12), 0u);
    EXPECT_EQ(littleLong(file, at + 16), segments[i].size);
    EXPECT_EQ(littleLong(file, at + 24), 1u);
    EXPECT_EQ(
        std::string(file.begin() + std::ptrdiff_t(at + 40), file.begin() + std::ptrdiff_t(at + 48)),
        "UUUUUUUU");
    EXPECT_EQ(segments[i].size % 64, 0u);
  }
  // The empty record segment: header and one run of 'b', data area at 64 / 16.
  EXPECT_EQ(segments[1].size, 64u);
  EXPECT_EQ(littleLong(file, 128 + 36), 4u);
  EXPECT_EQ(Bytes(file.begin() + 128 + 48, file.begin() + 128 + 64), Bytes(16, 'b'));
  // The record index: count 0.
  EXPECT_EQ(littleLong(file, segments[2].offset + 48), 0u);
  // The schema index: five schemas, the marker between its lists, four pairs, 's' before the
  // names.
  const std::size_t schemaIndex = segments[4].offset;
  EXPECT_EQ(littleLong(file, schemaIndex + 48), 5u);
  EXPECT_EQ(littleLong64(file, schemaIndex + 56 + 5 * 12), 717068u);
  EXPECT_EQ(littleLong(file, schemaIndex + 64 + 5 * 12), 4u);
  const std::size_t names = schemaIndex + 16 * std::size_t(littleLong(file, schemaIndex + 32));
  EXPECT_EQ(file[names - 1], 's');
  EXPECT_EQ(littleLong(file, names), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[names + 4])), "AcDb3DSolid_ASM_Data");

  // Read back: the built-in schemas and one search entry, no records.
  const OdDbDatabasePtr back = scope.host().createDatabase(false);
  Bytes copy = file;
  readStorage(back.get(), copy);
  const OdDbDataStorage& read = storageOf(back.get());
  EXPECT_TRUE(read.m_asmData.empty());
  ASSERT_EQ(read.m_schemas.length(), 5u);
  EXPECT_STREQ(OdDs::Schema::cast(read.m_schemas[4].get())->m_name.chars(),
               "AcDbDs::HandleAttributeSchema");
  ASSERT_EQ(read.m_schemaDataPairs.length(), 4u);
  EXPECT_EQ(read.m_schemaDataPairs[3], std::make_pair(8, 0));
  ASSERT_EQ(read.m_searchData.length(), 1u);
  EXPECT_TRUE(read.m_searchData[0].m_recordNumbers.isEmpty());
  ASSERT_EQ(read.m_searchData[0].m_indexTables.length(), 1u);
  EXPECT_TRUE(read.m_searchData[0].m_indexTables[0].isEmpty());
}

// The 'b' bytes between the record headers and the data area: 16 - 4n mod 16.
TEST(DataStorageFile, RecordHeadersLeaveTheirFiller) {
  CorpusScope scope;
  for (int records = 1; records <= 4; ++records) {
    SCOPED_TRACE(records);
    const OdDbDatabasePtr database = scope.host().createDatabase(false);
    for (int i = 0; i < records; ++i)
      OdDbDatabaseImpl::getImpl(database)->asmDataInsert(OdDbHandle(0x40 + i), bytesOfSize(3, 1));
    const Bytes file = writtenStorage(database.get());
    const std::size_t body = 128 + 48;
    const std::size_t dataArea = 128 + 16 * std::size_t(littleLong(file, 128 + 36));
    const std::size_t headers = 20 * std::size_t(records);
    EXPECT_EQ(dataArea - body - headers, std::size_t(16 - (4 * records) % 16));
    EXPECT_EQ(Bytes(file.begin() + std::ptrdiff_t(body + headers),
                    file.begin() + std::ptrdiff_t(dataArea)),
              Bytes(dataArea - body - headers, 'b'));
    // The first record header: 20, 1, key, offset 0; its data: size and bytes.
    EXPECT_EQ(littleLong(file, body), 20u);
    EXPECT_EQ(littleLong(file, body + 4), 1u);
    EXPECT_EQ(littleLong64(file, body + 8), 0x40u);
    EXPECT_EQ(littleLong(file, body + 16), 0u);
    EXPECT_EQ(littleLong(file, dataArea), 3u);
  }
}

// Records up to 262,144 bytes stay inline; larger ones are split into pieces of 1,048,496 bytes,
// the last taking the rest (never more than twice a piece), and read back whole.
TEST(DataStorageFile, LargeRecordsGoToPieces) {
  CorpusScope scope;
  struct Case {
    std::size_t size;
    std::vector<OdUInt32> pieces;
  };
  const Case cases[] = {
      {0, {}},
      {262144, {}},
      {262145, {262145}},
      {2096991, {2096991}},
      {2096992, {1048496, 1048496}},
      {3000000, {1048496, 1951504}},
  };
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  OdUInt64 handle = 0x100;
  for (const Case& entry : cases)
    impl->asmDataInsert(OdDbHandle(handle++), bytesOfSize(entry.size, OdUInt8(entry.size)));
  const Bytes file = writtenStorage(database.get());

  // The pieces come first, in handle order, each a "blob01" segment with 48 in its header and
  // its real size in the table; a full piece fills exactly 1,048,576 bytes.
  const std::vector<Segment> segments = segmentsOf(file);
  std::vector<OdUInt32> pieces;
  for (const Segment& segment : segments) {
    if (segment.name != "blob01")
      continue;
    EXPECT_EQ(littleLong(file, segment.offset + 12), 1u);
    EXPECT_EQ(littleLong(file, segment.offset + 16), 48u);
    const OdUInt64 pieceSize = littleLong64(file, segment.offset + 72);
    pieces.push_back(OdUInt32(pieceSize));
    EXPECT_EQ(segment.size, (48 + 32 + pieceSize + 63) / 64 * 64);
    if (pieceSize == 1048496)
      EXPECT_EQ(segment.size, 1048576u);
  }
  std::vector<OdUInt32> expected;
  for (const Case& entry : cases)
    expected.insert(expected.end(), entry.pieces.begin(), entry.pieces.end());
  EXPECT_EQ(pieces, expected);
  ASSERT_GE(segments.size(), 6u);
  EXPECT_EQ(segments[expected.size() + 1].name, "_data_");

  // The blob reference of the 3,000,000-byte record: tag, total, count, 32 + 8n, sizes.
  const Segment& records = segments[expected.size() + 1];
  const std::size_t dataArea =
      records.offset + 16 * std::size_t(littleLong(file, records.offset + 36));
  const std::size_t lastHeader = records.offset + 48 + 20 * 5;
  const std::size_t blob = dataArea + littleLong(file, lastHeader + 16);
  EXPECT_EQ(littleLong(file, blob), 0xBB106BB1u);
  EXPECT_EQ(littleLong64(file, blob + 4), 3000000u);
  EXPECT_EQ(littleLong(file, blob + 12), 2u);
  EXPECT_EQ(littleLong(file, blob + 16), 48u);
  EXPECT_EQ(littleLong(file, blob + 20), 1048496u);
  EXPECT_EQ(littleLong(file, blob + 24), 1951504u);

  const OdDbDatabasePtr back = scope.host().createDatabase(false);
  Bytes copy = file;
  readStorage(back.get(), copy);
  const auto before = tableOf(database.get());
  const auto after = tableOf(back.get());
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].first, before[i].first);
    EXPECT_TRUE(sameBytes(after[i].second, before[i].second)) << i;
  }
  // The search entry numbers the records in handle order.
  const OdDs::SearchEntry& search = storageOf(back.get()).m_searchData[0];
  ASSERT_EQ(search.m_indexTables[0].length(), before.size());
  EXPECT_EQ(search.m_indexTables[0][5].m_key, 0x105u);
  EXPECT_EQ(search.m_indexTables[0][5].m_recordNumbers[0], 5);
}

// The entries a save to 2013 puts into the table: the data of every solid, region and body,
// which a load took out of it.
void putSolidsForSave(OdDbDatabase* database) {
  oddbClearIdMarks(database);
  const OdUInt64 end = OdUInt64(OdDbDatabaseImpl::getImpl(database)->nextHandle());
  for (OdUInt64 handle = 1; handle < end; ++handle) {
    const OdDbObjectPtr object =
        database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull(OdDb::kForWrite);
    if (dynamic_cast<OdDbModelerEntity*>(object.get()))
      OdDbObjectImpl::getImpl(object.get())
          ->decomposeForSave(object.get(), OdDb::kDwg, OdDb::kAC1027);
  }
  oddbClearIdMarks(database);
}

// The solid-model data of 2013 drawings: example_2013's 3DSOLID and two REGIONs carry "ACIS
// BinaryFile" data (its thumbnail record is no solid-model data). The entities take the entries
// when the drawing loads, and a save puts them back; written, the segments read to the same
// entries, schemas and search data.
TEST(DataStorageFile, CorpusSectionsReadAndWriteBack) {
  CorpusScope scope;
  for (const char* name :
       {"libredwg/example_2013.dwg", "libredwg/2013/Line.dwg", "acadsharp/sample_AC1027.dwg"}) {
    SCOPED_TRACE(name);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(name));
    EXPECT_TRUE(tableOf(database.get()).empty());
    putSolidsForSave(database.get());
    const auto entries = tableOf(database.get());
    if (std::string(name) == "libredwg/example_2013.dwg") {
      ASSERT_EQ(entries.size(), 3u);
      const OdUInt64 handles[] = {0x176, 0x2E1, 0x37D};
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].first, handles[i]);
        EXPECT_EQ(std::string(entries[i].second.begin(), entries[i].second.begin() + 15),
                  "ACIS BinaryFile");
      }
    } else if (std::string(name) == "libredwg/2013/Line.dwg") {
      EXPECT_TRUE(entries.empty());
    } else {
      EXPECT_EQ(entries.size(), 3u);
    }
    const OdDbDataStorage& read = storageOf(database.get());
    const auto schemaNames = [](const OdDbDataStorage& storage) {
      std::vector<std::string> names;
      for (const OdRxObjectPtr& schema : storage.m_schemas)
        names.push_back(OdDs::Schema::cast(schema.get())->m_name.chars());
      return names;
    };
    const std::vector<std::string> namesRead = schemaNames(read);
    EXPECT_FALSE(namesRead.empty());

    const OdDbDatabasePtr copy = scope.host().createDatabase(false);
    for (const auto& [handle, bytes] : entries)
      OdDbDatabaseImpl::getImpl(copy)->asmDataInsert(OdDbHandle(handle), bytes);
    Bytes file = writtenStorage(copy.get());
    const OdDbDatabasePtr back = scope.host().createDatabase(false);
    readStorage(back.get(), file);
    const auto after = tableOf(back.get());
    ASSERT_EQ(after.size(), entries.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].first, entries[i].first);
      EXPECT_TRUE(sameBytes(after[i].second, entries[i].second));
    }
    // What was written is what the preparation built: the same schemas and search data.
    const OdDbDataStorage& written = storageOf(copy.get());
    const OdDbDataStorage& reread = storageOf(back.get());
    EXPECT_EQ(schemaNames(reread), schemaNames(written));
    ASSERT_EQ(reread.m_schemas.length(), written.m_schemas.length());
    for (OdUInt32 i = 0; i < written.m_schemas.length(); ++i) {
      const OdDs::SchemaPtr a = OdDs::Schema::cast(written.m_schemas[i].get());
      const OdDs::SchemaPtr b = OdDs::Schema::cast(reread.m_schemas[i].get());
      ASSERT_EQ(a->m_properties.length(), b->m_properties.length());
      for (OdUInt32 p = 0; p < a->m_properties.length(); ++p) {
        EXPECT_EQ(a->m_properties[p].m_name, b->m_properties[p].m_name);
        EXPECT_EQ(a->m_properties[p].m_type, b->m_properties[p].m_type);
        EXPECT_EQ(a->m_properties[p].m_flags, b->m_properties[p].m_flags);
        EXPECT_EQ(a->m_properties[p].m_extraB, b->m_properties[p].m_extraB);
        EXPECT_EQ(a->m_properties[p].m_values.length(), b->m_properties[p].m_values.length());
      }
      EXPECT_EQ(a->m_propertyIndexList.length(), b->m_propertyIndexList.length());
    }
    ASSERT_EQ(reread.m_searchData.length(), 1u);
    EXPECT_EQ(reread.m_searchData[0].m_recordNumbers.length(), entries.size());
  }
}

// Writes a little-endian 32-bit value into a file image.
void putLong(Bytes& file, std::size_t at, OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    file[at + std::size_t(i)] = OdUInt8(value >> (8 * i));
}

// Damaged files: counts, sizes and indices the file gives end in OdError 5 or 28 (a record
// whose size word lies is passed over), and two records of one handle are both kept.
TEST(DataStorageFile, DamagedFilesEndInAnError) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  OdDbDatabaseImpl::getImpl(database)->asmDataInsert(OdDbHandle(0x2A), bytesOfSize(10, 3));
  OdDbDatabaseImpl::getImpl(database)->asmDataInsert(OdDbHandle(0x2A), bytesOfSize(5, 9));
  const Bytes file = writtenStorage(database.get());
  const std::vector<Segment> segments = segmentsOf(file);
  const std::size_t records = segments[1].offset;
  const std::size_t dataArea = records + 16 * std::size_t(littleLong(file, records + 36));
  const std::size_t search = segments[5].offset;
  const std::size_t schemaIndex = segments[4].offset;
  const std::size_t names = schemaIndex + 16 * std::size_t(littleLong(file, schemaIndex + 32));

  {
    const OdDbDatabasePtr back = scope.host().createDatabase(false);
    Bytes copy = file;
    readStorage(back.get(), copy);
    const auto entries = tableOf(back.get());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second.length(), 10u);
    EXPECT_EQ(entries[1].second.length(), 5u);
  }

  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    OdResult expected;
  };
  const std::vector<Damage> damages = {
      // A size near 4 GiB: in 32-bit arithmetic it would pass the bound of the bytes available.
      {"record size 0xFFFFFFFD", [&](Bytes& f) { putLong(f, dataArea, 0xFFFFFFFDu); }, eOk},
      {"segment count", [&](Bytes& f) { putLong(f, 32, 0x7FFFFFFFu); }, eInvalidInput},
      {"record index segment", [&](Bytes& f) { putLong(f, 40, 99); }, eInvalidIndex},
      {"record index count", [&](Bytes& f) { putLong(f, segments[2].offset + 48, 0x10000000u); },
       eInvalidInput},
      {"search entries", [&](Bytes& f) { putLong(f, search + 48, 0x7FFFFFFFu); }, eInvalidInput},
      {"record numbers",
       [&](Bytes& f) {
         putLong(f, search + 56, 0xFFFFFFF0u);
         putLong(f, search + 60, 0x0FFFFFFFu);
       },
       eInvalidInput},
      {"schema names", [&](Bytes& f) { putLong(f, names, 0x7FFFFFFFu); }, eInvalidInput},
      {"schema name index", [&](Bytes& f) { putLong(f, schemaIndex + 56, 40); }, eInvalidIndex},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    Bytes copy = file;
    damage.apply(copy);
    const OdDbDatabasePtr back = scope.host().createDatabase(false);
    EXPECT_EQ(errorCodeOf([&] { readStorage(back.get(), copy); }), damage.expected);
  }

  // A name without a zero within 256 bytes.
  Bytes name(300, 'x');
  name[256] = 0;
  EXPECT_EQ(errorCodeOf([&] {
              OdDs::odDsReadString(
                  OdFlatFiler::createObject(OdFlatMemStream::createNew(name.data(), name.size())));
            }),
            eInvalidInput);
  name[255] = 0;
  EXPECT_EQ(OdDs::odDsReadString(
                OdFlatFiler::createObject(OdFlatMemStream::createNew(name.data(), name.size())))
                .length(),
            255);
}

} // namespace
