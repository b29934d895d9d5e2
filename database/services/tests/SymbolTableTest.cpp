#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/classes/OdDbSymbolTableImpl.h"
#include "database/core/classes/OdDbSymbolTableIterator.h"
#include "database/core/classes/OdDbSymbolTableRecordImpl.h"
#include "database/core/classes/OdError_DuplicateRecordName.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

struct TableFixture {
  // With an undo step open, erased records stay in the database.
  TableFixture() : database(scope.newDatabase()), drawing(database) {
    database->startUndoRecord();
  }

  OdDbSymbolTablePtr layers(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(mode));
  }
  OdDbObjectId layer(const OdChar* name) {
    return drawing.record<OdDbLayerTableRecord>(database->getLayerTableId(), name);
  }
  OdDbSymbolTableImpl* layerImpl() const { return OdDbSymbolTableImpl::getImpl(layers()); }
  std::vector<std::string> iterated(bool atBeginning = true, bool skipErased = true) const {
    std::vector<std::string> names;
    const OdDbSymbolTablePtr table = layers();
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(atBeginning, skipErased); !it->done();
         it->step(atBeginning, skipErased))
      names.push_back(narrow(it->getRecord(OdDb::kForRead, true)->getName()));
    return names;
  }
  void erase(const OdDbObjectId& id, bool erasing = true) {
    ASSERT_EQ(id.openObjectOrThrow(OdDb::kForWrite, true)->erase(erasing), eOk);
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  Drawing drawing;
};

TEST(SymbolTable, LookupIgnoresCaseAndErasedRecords) {
  TableFixture f;
  const OdDbObjectId walls = f.layer(u"Walls");
  const OdDbObjectId doors = f.layer(u"doors");
  const OdDbSymbolTablePtr table = f.layers();
  EXPECT_EQ(table->getAt(OdString(u"WALLS")), walls);
  EXPECT_TRUE(table->has(OdString(u"DoOrS")));
  EXPECT_TRUE(table->has(doors));
  EXPECT_EQ(table->getAt(OdString(u"walls"), OdDb::kForRead)->objectId(), walls);
  EXPECT_TRUE(table->getAt(OdString(u"none")).isNull());

  f.erase(doors);
  EXPECT_TRUE(table->getAt(OdString(u"doors")).isNull());
  EXPECT_EQ(table->getAt(OdString(u"doors"), /*getErased=*/true), doors);
  EXPECT_TRUE(table->getAt(OdString(u"doors"), OdDb::kForRead).isNull());
  EXPECT_EQ(table->getAt(OdString(u"doors"), OdDb::kForRead, true)->objectId(), doors);

  // An erased and a live record of one name: the live one is found.
  const OdDbObjectId again = f.layer(u"DOORS");
  EXPECT_EQ(table->getAt(OdString(u"doors")), again);
  EXPECT_EQ(table->getAt(OdString(u"doors"), true), again);
}

TEST(SymbolTable, ThousandRecordsFoundInAnyCaseAndIteratedInAddingOrder) {
  TableFixture f;
  std::vector<std::string> added = {"0"};
  std::vector<OdDbObjectId> ids;
  for (int i = 0; i < 1000; ++i) {
    // Added in an order unlike name order.
    const int number = (i * 379) % 1000;
    OdString name;
    name.format(u"Layer%03d", number);
    ids.push_back(f.layer(name.wideChars()));
    added.push_back(narrow(name));
  }
  const OdDbSymbolTablePtr table = f.layers();
  for (int i = 0; i < 1000; ++i) {
    OdString upper;
    upper.format(u"LAYER%03d", (i * 379) % 1000);
    OdString lower = upper;
    lower.convertToLower();
    ASSERT_EQ(table->getAt(upper), ids[static_cast<std::size_t>(i)]) << narrow(upper);
    ASSERT_EQ(table->getAt(lower), ids[static_cast<std::size_t>(i)]) << narrow(lower);
  }
  EXPECT_EQ(f.iterated(), added);
}

TEST(SymbolTable, AddRefusesWrongRecordsAndTakenNames) {
  TableFixture f;
  const OdDbObjectId walls = f.layer(u"Walls");
  OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);

  OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
  linetype->setName(OdString(u"Dashed"));
  EXPECT_EQ(odTestCodeOf([&] { table->add(linetype); }), eNotThatKindOfClass);

  OdDbLayerTableRecordPtr unnamed = OdDbLayerTableRecord::createObject();
  EXPECT_EQ(odTestCodeOf([&] { table->add(unnamed); }), eEmptyRecordName);

  OdDbLayerTableRecordPtr duplicate = OdDbLayerTableRecord::createObject();
  duplicate->setName(OdString(u"WALLS"));
  try {
    table->add(duplicate);
    ADD_FAILURE() << "a taken name was added";
  } catch (const OdError_DuplicateRecordName& error) {
    EXPECT_EQ(error.code(), eDuplicateRecordName);
    EXPECT_EQ(error.objectId(), walls);
  }
  EXPECT_TRUE(duplicate->objectId().isNull());

  OdDbLayerTablePtr loose = OdDbLayerTable::createObject();
  EXPECT_EQ(odTestCodeOf([&] { loose->add(duplicate); }), eNoDatabase);
}

TEST(SymbolTable, RenamesGoThroughTheTable) {
  TableFixture f;
  const OdDbObjectId walls = f.layer(u"Walls");
  const OdDbObjectId doors = f.layer(u"Doors");
  {
    OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(walls.openObjectOrThrow(OdDb::kForWrite));
    record->setName(OdString(u"WALLS"));
    EXPECT_EQ(narrow(record->getName()), "WALLS");
    try {
      record->setName(OdString(u"doors"));
      ADD_FAILURE() << "renamed to a taken name";
    } catch (const OdError_DuplicateRecordName& error) {
      EXPECT_EQ(error.objectId(), doors);
    }
    EXPECT_EQ(narrow(record->getName()), "WALLS");
    EXPECT_EQ(odTestCodeOf([&] { record->setName(OdString()); }), eEmptyRecordName);
    record->setName(OdString(u"Partitions"));
  }
  const OdDbSymbolTablePtr table = f.layers();
  EXPECT_EQ(table->getAt(OdString(u"partitions")), walls);
  EXPECT_TRUE(table->getAt(OdString(u"walls")).isNull());

  // Un-erasing a record whose name was taken meanwhile is refused.
  f.erase(doors);
  f.layer(u"DOORS");
  EXPECT_EQ(doors.openObjectOrThrow(OdDb::kForWrite, true)->erase(false), eDuplicateRecordName);
  EXPECT_TRUE(doors.isErased());
}

TEST(SymbolTable, IterationBothWaysAndOutside) {
  TableFixture f;
  f.layer(u"A");
  const OdDbObjectId b = f.layer(u"B");
  f.layer(u"C");
  f.erase(b);
  EXPECT_EQ(f.iterated(), (std::vector<std::string>{"0", "A", "C"}));
  EXPECT_EQ(f.iterated(/*atBeginning=*/false), (std::vector<std::string>{"C", "A", "0"}));
  EXPECT_EQ(f.iterated(true, /*skipErased=*/false),
            (std::vector<std::string>{"0", "A", "B", "C"}));

  const OdDbSymbolTablePtr table = f.layers();
  OdDbSymbolTableIteratorPtr it = table->newIterator();
  EXPECT_FALSE(it->step(false));
  EXPECT_TRUE(it->done());
  // Away from the entries nothing changes; towards them the first entry met is taken.
  EXPECT_FALSE(it->step(false));
  EXPECT_TRUE(it->step(true));
  EXPECT_EQ(it->getRecordId(), f.drawing.layerZeroId);
  EXPECT_TRUE(it->seek(b));
  EXPECT_EQ(it->getRecordId(), b);
  it->start(false);
  EXPECT_FALSE(it->step(true));
  EXPECT_EQ(odTestCodeOf([&] { it->getRecordId(); }), eInvalidIndex);
}

TEST(SymbolTable, MoveToFront) {
  TableFixture f;
  f.layer(u"A");
  const OdDbObjectId last = f.layer(u"B");
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    OdDbSymbolTableImpl::getImpl(table)->moveToFront(last);
  }
  EXPECT_EQ(f.iterated(), (std::vector<std::string>{"B", "A", "0"}));
  const OdDbSymbolTablePtr table = f.layers();
  EXPECT_EQ(table->getAt(OdString(u"b")), last);
  EXPECT_EQ(table->getAt(OdString(u"0")), f.drawing.layerZeroId);
  EXPECT_EQ(f.layerImpl()->indexOfId(last), 0);
}

TEST(SymbolTable, DwgListKeepsNullIdsInTheMiddle) {
  TableFixture f;
  const OdDbObjectId a = f.layer(u"A");
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(table);
    impl->m_items.insertAt(1, OdSymbolTableItem{});
    impl->m_items.append(OdSymbolTableItem{});
    impl->m_items.append(OdSymbolTableItem{});
  }
  OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
  f.layers()->dwgOut(filer);
  filer->rewind();
  OdDbLayerTablePtr copy = OdDbLayerTable::createObject();
  f.database->addObject(copy);
  ASSERT_EQ(copy->dwgIn(filer), eOk);
  const OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(copy);
  ASSERT_EQ(impl->m_items.length(), 3u);
  EXPECT_EQ(impl->m_items[0].m_id, f.drawing.layerZeroId);
  EXPECT_TRUE(impl->m_items[1].m_id.isNull());
  EXPECT_EQ(impl->m_items[2].m_id, a);
  EXPECT_EQ(copy->getAt(OdString(u"a")), a);

  // A damaged count is refused before anything is reserved.
  OdTestDwgFilerPtr damaged =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
  f.layers()->OdDbObject::writeDwgFields(damaged);
  damaged->writeInt32(-5);
  damaged->rewind();
  EXPECT_EQ(odTestCodeOf([&] { copy->readDwgFields(damaged); }), eObjectImproperlyRead);
}

TEST(SymbolTable, DxfGroupsOfTheTable) {
  TableFixture f;
  f.layer(u"A");
  const OdDbObjectId erased = f.layer(u"B");
  f.erase(erased);
  OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
  f.layers()->writeDxfFields(filer);
  EXPECT_EQ(filer->groupCodes(), (std::vector<int>{2, 5, 330, 100, 70}));
  EXPECT_EQ(narrow(filer->items()[0].text), "LAYER");
  EXPECT_EQ(filer->items()[4].integer, 3);

  OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, f.database);
  f.layers()->writeDxfFieldsR12(r12);
  EXPECT_EQ(r12->groupCodes(), (std::vector<int>{2, 70}));
}

TEST(SymbolTable, AuditRepairsRepeatedEntriesAndNames) {
  TableFixture f;
  const OdDbObjectId first = f.layer(u"Abc");
  const OdDbObjectId second = f.layer(u"Xyz");
  f.layer(u"*Anon");
  const OdDbObjectId anonymousB = f.layer(u"*Other");
  const auto rename = [](const OdDbObjectId& id, const OdChar* name) {
    OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
    OdDbSymbolTableRecordImpl::getImpl(record)->setNameRaw(OdString(name));
  };
  rename(second, u"ABC");
  rename(anonymousB, u"*Anon");
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(table);
    impl->m_items.append(OdSymbolTableItem{first});
    impl->m_sortedItems.append(impl->m_items.length() - 1);
    impl->m_sorted = false;
  }
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  f.layers(OdDb::kForWrite)->audit(&audit);
  std::vector<std::string> values;
  for (const OdTestAuditInfo::Error& error : audit.m_errors)
    values.push_back(narrow(error.value));
  EXPECT_EQ(values, (std::vector<std::string>{"Multiple entries of reference " +
                                                  narrow(oddbObjectIdToStr(first)),
                                              "Duplicate record name \"ABC\""}));
  EXPECT_EQ(narrow(audit.m_errors[1].defaultValue), narrow(oddbAuditGeneratedName(second)));
  EXPECT_EQ(audit.errorsFixed(), 2);

  const OdDbSymbolTableImpl* impl = f.layerImpl();
  EXPECT_TRUE(impl->m_items[impl->m_items.length() - 1].m_id.isNull());
  const OdDbSymbolTablePtr table = f.layers();
  EXPECT_EQ(table->getAt(OdString(u"abc")), first);
  EXPECT_EQ(table->getAt(oddbAuditGeneratedName(second)), second);
}

TEST(SymbolTable, ViewportsShareNamesAndShapeFileStylesStayOutOfTheIndex) {
  TableFixture f;
  const OdDbObjectId tableId = f.database->getViewportTableId();
  const OdDbObjectId first = f.drawing.record<OdDbViewportTableRecord>(tableId, u"VP");
  const OdDbObjectId second = f.drawing.record<OdDbViewportTableRecord>(tableId, u"Other");
  f.erase(first);
  {
    OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(second.openObjectOrThrow(OdDb::kForWrite));
    OdDbSymbolTableRecordImpl::getImpl(record)->setNameRaw(OdString(u"vp"));
  }
  // No uniqueness: the un-erase is allowed and the audit reports no duplicate.
  f.erase(first, false);
  OdTestAuditInfo audit;
  OdDbSymbolTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite))->audit(&audit);
  EXPECT_TRUE(audit.m_errors.empty());

  OdDbTextStyleTableRecordPtr shapes = OdDbTextStyleTableRecord::createObject();
  OdDbSymbolTableRecordImpl::getImpl(shapes)->setFlags(OdUInt8(0x01));
  OdDbTextStyleTablePtr styles = OdDbTextStyleTable::cast(
      f.database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbObjectId shapeId = styles->add(shapes);
  EXPECT_FALSE(shapeId.isNull());
  EXPECT_FALSE(styles->has(shapeId));
  EXPECT_EQ(OdDbSymbolTableImpl::getImpl(styles)->m_items.length(), 1u);
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(OdString(u"L"));
  EXPECT_EQ(odTestCodeOf([&] { styles->add(layer); }), eNotThatKindOfClass);
}

} // namespace
