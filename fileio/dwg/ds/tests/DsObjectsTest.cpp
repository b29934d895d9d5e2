// Schemas, records and data items of the data storage: the built-in set odDsPrepareForSave makes,
// their DXF groups and binary bodies written and read back, which records reach the database's
// solid-model data, and the errors of damaged input.

#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "fileio/dwg/ds/OdDsObjects.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"
#include "runtime/streams/OdFlatMemStream.h"

namespace {

using namespace dwg_test;
using dwg_writer_test::Bytes;

OdDbDataStorage& storageOf(OdDbDatabase* database) {
  return OdDbDatabaseImpl::getImpl(database)->dataStorage();
}

OdDs::SchemaPtr schemaAt(OdDbDatabase* database, OdUInt32 index) {
  return OdDs::Schema::cast(storageOf(database).m_schemas[index].get());
}

OdBinaryData bytesOf(std::initializer_list<OdUInt8> values) {
  OdBinaryData bytes;
  for (OdUInt8 value : values)
    bytes.append(value);
  return bytes;
}

// The groups of a DXF write as "code:value" texts.
std::vector<std::string> groupsOf(const OdTestDxfFiler& filer) {
  std::vector<std::string> groups;
  for (const OdTestFilerValue& item : filer.items()) {
    std::string value;
    switch (item.kind) {
    case OdTestFilerValueKind::String:
      value = item.text.ansiChars();
      break;
    case OdTestFilerValueKind::Handle:
      value = item.handle.toHexString().ansiChars();
      break;
    case OdTestFilerValueKind::BinaryChunk:
      value = std::to_string(item.bytes.size()) + " bytes";
      break;
    default:
      value = std::to_string(item.integer);
    }
    groups.push_back(std::to_string(item.groupCode) + ":" + value);
  }
  return groups;
}

TEST(DataStorageSchemas, PreparationBuildsTheBuiltInSet) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // Whatever was there is replaced.
  storageOf(database).m_schemaDataPairs.append(std::make_pair(1, 2));
  odDsPrepareForSave(database);
  const OdDbDataStorage& storage = storageOf(database);
  ASSERT_EQ(storage.m_schemas.length(), 5u);
  const char* names[] = {"AcDb3DSolid_ASM_Data", "AcDbDs::TreatedAsObjectDataSchema",
                         "AcDbDs::LegacySchema", "AcDbDs::IndexedPropertySchema",
                         "AcDbDs::HandleAttributeSchema"};
  for (OdUInt32 i = 0; i < 5; ++i) {
    EXPECT_STREQ(schemaAt(database, i)->m_name.chars(), names[i]);
    EXPECT_EQ(schemaAt(database, i)->m_index, OdInt32(i));
  }
  const std::vector<std::pair<OdInt32, OdInt32>> pairs(storage.m_schemaDataPairs.begin(),
                                                       storage.m_schemaDataPairs.end());
  EXPECT_EQ(pairs, (std::vector<std::pair<OdInt32, OdInt32>>{{8, 1}, {8, 1}, {8, 1}, {8, 0}}));
  // Empty table: one search entry without record numbers and one empty index table.
  ASSERT_EQ(storage.m_searchData.length(), 1u);
  EXPECT_TRUE(storage.m_searchData[0].m_recordNumbers.isEmpty());
  ASSERT_EQ(storage.m_searchData[0].m_indexTables.length(), 1u);
  EXPECT_TRUE(storage.m_searchData[0].m_indexTables[0].isEmpty());

  // Entries in unsigned handle order, a later entry of one handle after the earlier one.
  impl->asmDataInsert(OdDbHandle(0x8000000000000001ull), bytesOf({1}));
  impl->asmDataInsert(OdDbHandle(0x30), bytesOf({2}));
  impl->asmDataInsert(OdDbHandle(0x30), bytesOf({3}));
  odDsPrepareForSave(database);
  const OdDs::SearchEntry& search = storageOf(database).m_searchData[0];
  EXPECT_EQ(std::vector<OdInt64>(search.m_recordNumbers.begin(), search.m_recordNumbers.end()),
            (std::vector<OdInt64>{0, 1, 2}));
  const OdArray<OdDs::SearchIndexItem>& table = search.m_indexTables[0];
  ASSERT_EQ(table.length(), 3u);
  EXPECT_EQ(table[0].m_key, 0x30u);
  EXPECT_EQ(table[1].m_key, 0x30u);
  EXPECT_EQ(table[2].m_key, 0x8000000000000001ull);
  EXPECT_EQ(table[2].m_recordNumbers[0], 2);
  OdArray<OdBinaryData> found;
  impl->asmDataFind(OdDbHandle(0x30), found);
  ASSERT_EQ(found.length(), 2u);
  EXPECT_EQ(found[0][0], 2);
  EXPECT_EQ(found[1][0], 3);
  EXPECT_EQ(storageOf(database).m_asmData.size(), 3u);
}

// Schema 0 in its DXF form, and every built-in schema written and read back.
TEST(DataStorageSchemas, DxfFormsWriteAndReadBack) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  odDsPrepareForSave(database);
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  schemaAt(database, 0)->writeDxf(filer);
  const std::vector<std::string> expected = {
      "90:0", "1:AcDb3DSolid_ASM_Data", "2:AcDbDs::ID", "280:10", "91:0", "2:ASM_Data", "280:15",
      "91:0",
      // Attributes: by property index, then by property name.
      "101:ACDSRECORD", "95:0", "90:1", "2:AcDbDs::TreatedAsObjectData", "280:1", "291:1",
      "101:ACDSRECORD", "95:0", "90:2", "2:AcDbDs::Legacy", "280:1", "291:1", "101:ACDSRECORD",
      "1:AcDbDs::ID", "90:3", "2:AcDs:Indexable", "280:1", "291:1", "101:ACDSRECORD",
      "1:AcDbDs::ID", "90:4", "2:AcDbDs::HandleAttribute", "280:7", "282:1"};
  EXPECT_EQ(groupsOf(*filer), expected);

  for (OdUInt32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const OdTestDxfFilerPtr written = OdTestDxfFiler::create();
    const OdDs::SchemaPtr source = schemaAt(database, i);
    source->writeDxf(written);
    written->rewind();
    const OdDs::SchemaPtr back = OdDs::Schema::createObject();
    back->readDxf(written);
    EXPECT_EQ(back->m_index, source->m_index);
    EXPECT_STREQ(back->m_name.chars(), source->m_name.chars());
    ASSERT_EQ(back->m_properties.length(), source->m_properties.length());
    ASSERT_EQ(back->m_attributes.length(), source->m_attributes.length());
    for (OdUInt32 a = 0; a < back->m_attributes.length(); ++a) {
      EXPECT_EQ(back->m_attributes[a].m_propertyIndex, source->m_attributes[a].m_propertyIndex);
      EXPECT_EQ(back->m_attributes[a].m_propertyName, source->m_attributes[a].m_propertyName);
      EXPECT_EQ(back->m_attributes[a].m_item.m_name, source->m_attributes[a].m_item.m_name);
      EXPECT_TRUE(back->m_attributes[a].m_item.m_value->isEqualTo(
          source->m_attributes[a].m_item.m_value.get()));
    }
  }

  // Groups other than 2 and 101 after the name are passed over.
  const OdTestDxfFilerPtr other = OdTestDxfFiler::create();
  other->writeInt32(90, 7);
  other->writeString(1, OdString(u"S"));
  other->writeInt16(70, 3);
  other->writeString(2, OdString(u"P"));
  other->writeInt8(280, 5);
  other->writeInt32(91, 0);
  other->writeInt16(284, 1);
  other->rewind();
  const OdDs::SchemaPtr read = OdDs::Schema::createObject();
  read->readDxf(other);
  ASSERT_EQ(read->m_properties.length(), 1u);
  EXPECT_EQ(read->m_properties[0].m_type, 5);
}

// The solid-model record in its DXF form, and which records reach the solid-model data table.
TEST(DataStorageSchemas, RecordsGiveTheirDataToTheDatabase) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  OdBinaryData data;
  data.resize(300, OdUInt8(0x5A));
  const OdDs::RecordPtr record = OdDs::newAsmDataRecord(0x2F1, data);
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  record->writeDxf(filer);
  EXPECT_EQ(groupsOf(*filer),
            (std::vector<std::string>{"90:0", "2:AcDbDs::ID", "280:10", "320:2F1", "2:ASM_Data",
                                      "280:15", "94:300", "310:300 bytes"}));

  struct Case {
    const char* what;
    std::function<void(OdDs::Record&)> change;
    bool applied;
  };
  const std::vector<Case> cases = {
      {"as written", [](OdDs::Record&) {}, true},
      {"name in another case", [](OdDs::Record& r) { r.m_items[1].m_name = u"asm_data"; }, false},
      {"three items", [](OdDs::Record& r) { r.m_items.append(r.m_items[0]); }, false},
      {"no database", [](OdDs::Record& r) { r.setDatabase(nullptr); }, false},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    storageOf(database).m_asmData.clear();
    filer->rewind();
    const OdDs::RecordPtr back = OdDs::Record::createObject();
    back->setDatabase(database);
    back->readDxf(filer);
    entry.change(*back);
    back->applyToDatabase();
    const auto& table = storageOf(database).m_asmData;
    ASSERT_EQ(table.size(), entry.applied ? 1u : 0u);
    if (entry.applied) {
      EXPECT_EQ(table.begin()->first, 0x2F1u);
      EXPECT_EQ(table.begin()->second.length(), 300u);
      EXPECT_EQ(table.begin()->second[299], 0x5A);
    }
  }

  // A byte array whose length is followed by the end of the entity: no chunk, OdError 68.
  const OdTestDxfFilerPtr cut = OdTestDxfFiler::create();
  cut->writeString(2, OdString(u"ASM_Data"));
  cut->writeInt8(280, 15);
  cut->writeInt32(94, 12);
  cut->rewind();
  OdDs::DataItem item;
  EXPECT_EQ(errorCodeOf([&] { item.readDxf(cut); }), eInvalidResBuf);

  // An empty array needs no chunk (binary files have none); the group after an array is the
  // next item's, left for it.
  const OdTestDxfFilerPtr empty = OdTestDxfFiler::create();
  empty->writeString(2, OdString(u"ASM_Data"));
  empty->writeInt8(280, 15);
  empty->writeInt32(94, 0);
  empty->writeString(2, OdString(u"Next"));
  empty->rewind();
  OdDs::DataItem emptyItem;
  EXPECT_EQ(errorCodeOf([&] { emptyItem.readDxf(empty); }), eOk);
  ASSERT_FALSE(emptyItem.m_value.isNull());
  EXPECT_EQ(emptyItem.m_value->groupCode(), 310);
  EXPECT_TRUE(emptyItem.m_value->getBinaryChunk().isEmpty());
  EXPECT_EQ(empty->nextItem(), 2);
}

Bytes binaryOf(const OdDs::Schema& schema) {
  const OdStreamBufPtr stream = memoryStream({});
  schema.writeBinary(OdFlatFiler::createObject(stream).get());
  return dwg_writer_test::streamBytes(stream.get());
}

OdResult readBinaryOf(OdDs::Schema& schema, Bytes& bytes) {
  return errorCodeOf([&] {
    schema.readBinary(
        OdFlatFiler::createObject(OdFlatMemStream::createNew(bytes.data(), bytes.size())).get());
  });
}

// The binary bodies: schema 4 byte for byte, properties without a stored type and with empty
// values, and counts that are negative or beyond the stream.
TEST(DataStorageSchemas, BinaryBodiesWriteAndReadBack) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  odDsPrepareForSave(database);
  // No index list, one property: flags 8, name index 5, type 7, extra B 1, one value 0.
  EXPECT_EQ(binaryOf(*schemaAt(database, 4)),
            (Bytes{0, 0, 1, 0, 8, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}));
  for (OdUInt32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const OdDs::SchemaPtr source = schemaAt(database, i);
    Bytes bytes = binaryOf(*source);
    const OdDs::SchemaPtr back = OdDs::Schema::createObject();
    ASSERT_EQ(readBinaryOf(*back, bytes), eOk);
    EXPECT_EQ(binaryOf(*back), bytes);
  }

  // Flags 4: no type; the count is read and gives empty values. Type 1 values are empty.
  OdStaticRxObject<OdDs::Schema> schema;
  OdDs::SchemaProperty noType;
  noType.m_flags = 4;
  noType.m_values.resize(3);
  OdDs::SchemaProperty flags;
  flags.m_type = OdDs::kBool;
  flags.m_values.resize(2);
  schema.m_properties.append(noType);
  schema.m_properties.append(flags);
  Bytes bytes = binaryOf(schema);
  EXPECT_EQ(bytes, (Bytes{0, 0, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 3, 0,
                          0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0}));
  OdStaticRxObject<OdDs::Schema> back;
  ASSERT_EQ(readBinaryOf(back, bytes), eOk);
  ASSERT_EQ(back.m_properties.length(), 2u);
  EXPECT_EQ(back.m_properties[0].m_type, 0);
  EXPECT_EQ(back.m_properties[0].m_values.length(), 3u);
  EXPECT_EQ(back.m_properties[1].m_values.length(), 2u);
  EXPECT_TRUE(back.m_properties[1].m_values[1].isEmpty());

  Bytes negative = {0xFF, 0xFF};
  EXPECT_EQ(readBinaryOf(back, negative), eObjectImproperlyRead);
  // 30000 index entries in a body of a few bytes, and a type-14 property of 1 GB values.
  Bytes tooMany = {0x30, 0x75, 1, 2, 3};
  EXPECT_EQ(readBinaryOf(back, tooMany), eInvalidInput);
  Bytes tooLarge = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0x40, 2, 0};
  EXPECT_EQ(readBinaryOf(back, tooLarge), eInvalidInput);
}

TEST(DataStorageSchemas, ClassesAreRegisteredOnce) {
  CorpusScope scope;
  EXPECT_EQ(errorCodeOf([] { OdDs::Schema::rxInit(); }), eExtendedError);
  const OdRxObjectPtr made = odrxCreateObjectByClassName(u"OdDs::Record");
  EXPECT_FALSE(OdDs::Record::cast(made.get()).isNull());
  EXPECT_TRUE(odrxCreateObjectByClassName(u"OdDs::Object").isNull());
}

} // namespace
