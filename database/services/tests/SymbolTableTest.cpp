/*
 * Drives the symbol tables of a drawing in memory through lookups, adding, renaming, iteration,
 * DWG and DXF transfer and audit. A table keeps its entries in m_items and a name index in
 * m_sortedItems, whose numbers point into m_items; much of the checking is that the two still
 * agree after a change. TableFixture starts with layer "0" as the first entry. States that the
 * public calls refuse are built with setNameRaw, appendLoadedId or direct writes to m_items. For
 * DXF, section() writes the groups and links the filer to a QueueLoader, from which readDxf then
 * receives the queued objects one by one.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// Shares one drawing between the helpers below. They open the layer table anew on each call, so no
// helper leaves it open for the next step of a test.
struct TableFixture {
  // With an undo step open, erased records stay in the database.
  TableFixture() : database(scope.newDatabase()), drawing(database) { database->startUndoRecord(); }

  OdDbSymbolTablePtr layers(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(mode));
  }
  OdDbObjectId layer(const OdChar* name) {
    return drawing.record<OdDbLayerTableRecord>(database->getLayerTableId(), name);
  }
  // The pointer outlives the smart pointer used to get it. It is good only as long as the database
  // keeps the table in memory, that is, within the life of the fixture.
  OdDbSymbolTableImpl* layerImpl() const { return OdDbSymbolTableImpl::getImpl(layers()); }
  // Collects the names in the order of iteration. The same two arguments go to newIterator and to
  // step, so a backward walk starts at the end and keeps going backward.
  std::vector<std::string> iterated(bool atBeginning = true, bool skipErased = true) const {
    std::vector<std::string> names;
    const OdDbSymbolTablePtr table = layers();
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(atBeginning, skipErased); !it->done();
         it->step(atBeginning, skipErased))
      names.push_back(narrow(it->getRecord(OdDb::kForRead, true)->getName()));
    return names;
  }
  // Opens erased records as well, so erase(id, false) can bring one back. The assertion returns
  // from this helper only: a failure is recorded, but the calling test runs on.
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
  // The pointer is kept over the erasing and adding below, so the lookups also show that an open
  // table sees later changes.
  const OdDbSymbolTablePtr table = f.layers();
  EXPECT_EQ(table->getAt(OdString(u"WALLS")), walls);
  EXPECT_TRUE(table->has(OdString(u"DoOrS")));
  EXPECT_TRUE(table->has(doors));
  EXPECT_EQ(table->getAt(OdString(u"walls"), OdDb::kForRead)->objectId(), walls);
  EXPECT_TRUE(table->getAt(OdString(u"none")).isNull());

  f.erase(doors);
  EXPECT_TRUE(table->getAt(OdString(u"doors")).isNull());
  EXPECT_EQ(table->getAt(OdString(u"doors"), /*getErased=*/true), doors);
  // The overload that opens the record gives a null pointer for an erased name and does not throw.
  // Its getErased is the third argument, after the open mode.
  EXPECT_TRUE(table->getAt(OdString(u"doors"), OdDb::kForRead).isNull());
  EXPECT_EQ(table->getAt(OdString(u"doors"), OdDb::kForRead, true)->objectId(), doors);

  // An erased and a live record of one name: the live one is found.
  const OdDbObjectId again = f.layer(u"DOORS");
  EXPECT_EQ(table->getAt(OdString(u"doors")), again);
  // A live record wins even when erased ones are asked for, so getErased widens the search without
  // changing what is found for a name in use.
  EXPECT_EQ(table->getAt(OdString(u"doors"), true), again);
}

// A lookup by the table's id (the loads' path, which reads a table in memory in place) finds
// what the opened table's lookup finds: any letter case, erased records left out, the two spaces
// of the block table by their full names, the special linetypes.
TEST(SymbolTable, LookupByTheTablesIdFindsWhatTheOpenTableFinds) {
  TableFixture f;
  f.layer(u"Walls");
  // Erased at once: the entry stays in the table, and the lookup by the table's id has to pass
  // over it.
  f.erase(f.layer(u"doors"));
  f.drawing.record<OdDbBlockTableRecord>(f.database->getBlockTableId(), u"Frame");
  f.drawing.record<OdDbTextStyleTableRecord>(f.database->getTextStyleTableId(), u"Standard");
  f.drawing.record<OdDbDimStyleTableRecord>(f.database->getDimStyleTableId(), u"Standard");
  const struct {
    OdDbObjectId table;
    const OdChar* name;
    bool found;
  } rows[] = {
      {f.database->getLayerTableId(), u"WALLS", true},
      {f.database->getLayerTableId(), u"0", true},
      {f.database->getLayerTableId(), u"doors", false},
      {f.database->getLayerTableId(), u"none", false},
      {f.database->getBlockTableId(), u"*model_space", true},
      {f.database->getBlockTableId(), u"*PAPER_SPACE", true},
      {f.database->getBlockTableId(), u"frame", true},
      {f.database->getBlockTableId(), u"", false},
      {f.database->getLinetypeTableId(), u"BYLAYER", true},
      {f.database->getLinetypeTableId(), u"byblock", true},
      {f.database->getTextStyleTableId(), u"STANDARD", true},
      {f.database->getDimStyleTableId(), u"standard", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.name)));
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(row.table.openObjectOrThrow());
    const OdDbObjectId expected = table->getAt(OdString(row.name));
    // Checks the open table against a fixed answer first. Without this, two lookups that both
    // wrongly gave null would still compare equal below.
    EXPECT_EQ(expected.isNull(), !row.found);
    EXPECT_EQ(oddbSymbolTableGetAt(row.table, OdString(row.name)), expected);
  }
  // Ties the name to the id the database itself holds for model space, not only to the result of
  // another name lookup.
  EXPECT_EQ(oddbSymbolTableGetAt(f.database->getBlockTableId(), OdString(u"*Model_Space")),
            f.database->getModelSpaceId());
}

TEST(SymbolTable, ThousandRecordsFoundInAnyCaseAndIteratedInAddingOrder) {
  TableFixture f;
  // Layer "0" was there before the loop, so it heads the expected order.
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
    // The same formula as in the first loop, so the name made in round i belongs to ids[i].
    upper.format(u"LAYER%03d", (i * 379) % 1000);
    OdString lower = upper;
    lower.convertToLower();
    ASSERT_EQ(table->getAt(upper), ids[static_cast<std::size_t>(i)]) << narrow(upper);
    ASSERT_EQ(table->getAt(lower), ids[static_cast<std::size_t>(i)]) << narrow(lower);
  }
  // Iteration follows the order of adding. The name index, which needs the names sorted, must not
  // show through here.
  EXPECT_EQ(f.iterated(), added);
}

TEST(SymbolTable, AddRefusesWrongRecordsAndTakenNames) {
  TableFixture f;
  const OdDbObjectId walls = f.layer(u"Walls");
  OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);

  OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
  linetype->setName(OdString(u"Dashed"));
  // The class is checked even though the record has a valid and unused name.
  EXPECT_EQ(odTestCodeOf([&] { table->add(linetype); }), eNotThatKindOfClass);

  OdDbLayerTableRecordPtr unnamed = OdDbLayerTableRecord::createObject();
  EXPECT_EQ(odTestCodeOf([&] { table->add(unnamed); }), eEmptyRecordName);

  OdDbLayerTableRecordPtr duplicate = OdDbLayerTableRecord::createObject();
  duplicate->setName(OdString(u"WALLS"));
  // The exception is caught by its own type because it carries the id of the record that holds the
  // name, which a bare result code would not show. "WALLS" clashes with "Walls", as letter case
  // does not count.
  try {
    table->add(duplicate);
    ADD_FAILURE() << "a taken name was added";
  } catch (const OdError_DuplicateRecordName& error) {
    EXPECT_EQ(error.code(), eDuplicateRecordName);
    EXPECT_EQ(error.objectId(), walls);
  }
  // The refused record has been given no id, so it was not left behind in the database.
  EXPECT_TRUE(duplicate->objectId().isNull());

  OdDbLayerTablePtr loose = OdDbLayerTable::createObject();
  // A table outside a database cannot take records. The name is free in this empty table, so the
  // missing database is the reason for the refusal.
  EXPECT_EQ(odTestCodeOf([&] { loose->add(duplicate); }), eNoDatabase);
}

TEST(SymbolTable, RenamesGoThroughTheTable) {
  TableFixture f;
  const OdDbObjectId walls = f.layer(u"Walls");
  const OdDbObjectId doors = f.layer(u"Doors");
  {
    OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(walls.openObjectOrThrow(OdDb::kForWrite));
    // The name found for "WALLS" belongs to the record being renamed, so this is no duplicate and
    // a change of letter case goes through.
    record->setName(OdString(u"WALLS"));
    EXPECT_EQ(narrow(record->getName()), "WALLS");
    try {
      record->setName(OdString(u"doors"));
      ADD_FAILURE() << "renamed to a taken name";
    } catch (const OdError_DuplicateRecordName& error) {
      EXPECT_EQ(error.objectId(), doors);
    }
    // A refused rename leaves the old name in place.
    EXPECT_EQ(narrow(record->getName()), "WALLS");
    EXPECT_EQ(odTestCodeOf([&] { record->setName(OdString()); }), eEmptyRecordName);
    // The last rename succeeds, and the lookups after the block check that the index took the new
    // name in and let the old one go.
    record->setName(OdString(u"Partitions"));
  }
  const OdDbSymbolTablePtr table = f.layers();
  EXPECT_EQ(table->getAt(OdString(u"partitions")), walls);
  EXPECT_TRUE(table->getAt(OdString(u"walls")).isNull());

  // Un-erasing a record whose name was taken meanwhile is refused.
  f.erase(doors);
  // Erasing "Doors" freed the name, so a new layer can take it. That leaves two records of one
  // name, one of them erased.
  f.layer(u"DOORS");
  // The refusal comes back as a result code, where a rename to a taken name throws, and the record
  // stays erased.
  EXPECT_EQ(doors.openObjectOrThrow(OdDb::kForWrite, true)->erase(false), eDuplicateRecordName);
  EXPECT_TRUE(doors.isErased());
}

// What the table's search finds for the name (the first live record of the name in the index; the
// first of the name with `getErased`).
OdDbObjectId searched(const OdDbSymbolTable* table, const OdString& name, bool getErased) {
  const OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(table);
  // Filled in by findEntry when it returns true; it is not used otherwise.
  OdUInt32 position = 0;
  if (!impl->findEntry(name, position, getErased))
    return OdDbObjectId();
  // Goes through two levels: `position` is a place in the name order, and the number stored there
  // is the place in m_items. For entries "0", "B", "A" the index holds 0, 2, 1, so position 1
  // leads to entry 2, which is "A".
  return impl->m_items[impl->m_sortedItems[position]].m_id;
}

// Name lookups go through a hash of the names once a table is looked up often: after every kind
// of change each name, in any letter case, finds what the search finds. The table is looked up
// more often than it has records before each check, so that the hash is in use.
TEST(SymbolTable, NameLookupsAfterEachChangeFindWhatTheSearchFinds) {
  TableFixture f;
  const OdDbObjectId walls = f.layer(u"Walls");
  const OdDbObjectId doors = f.layer(u"doors");
  const OdDbObjectId stairs = f.layer(u"Stairs");
  std::vector<OdDbObjectId> numbered;
  // With layer "0" and the three named layers this makes 44 entries, and "L7" has neighbours in
  // the name order for the rename in place further down.
  for (int number = 0; number < 40; ++number)
    numbered.push_back(f.layer(OdString().format(u"L%d", number).wideChars()));
  const OdDbObjectId tableId = f.database->getLayerTableId();

  // Holds the names before and after each rename in several letter cases, one name that no record
  // gets and the empty one, so a stale entry left in the hash shows up at the next check.
  const std::vector<OdString> probes{
      u"0",          u"walls", u"WALLS", u"Doors", u"DOORS", u"stairs", u"steps",   u"Partitions",
      u"PARTITIONS", u"l7",    u"L7X",   u"L39",   u"Twin",  u"TWIN",   u"missing", u""};
  // Compares the lookup of the open table and the one by the table's id with the plain search. It
  // proves only that they agree, so the fixed expectations after each call are needed to show that
  // the answer is right.
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    const OdDbSymbolTablePtr table = f.layers();
    // The table grows to 47 entries by the end of the test, erased ones included, and 50 lookups
    // stay above that. Adding more layers to this test calls for more rounds.
    for (int round = 0; round < 50; ++round)
      table->getAt(OdString(u"walls"));
    for (const OdString& name : probes) {
      SCOPED_TRACE(narrow(name));
      for (const bool getErased : {false, true}) {
        EXPECT_EQ(table->getAt(name, getErased), searched(table, name, getErased));
        // The lookup by id takes no getErased, so it is compared with the search for live records
        // in both rounds.
        EXPECT_EQ(oddbSymbolTableGetAt(tableId, name), searched(table, name, false));
      }
    }
  };
  // The pointer to the record is a temporary and is released at the end of the statement, before
  // the next check reads the names.
  const auto rename = [&](const OdDbObjectId& id, const OdChar* name) {
    OdDbSymbolTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite))->setName(OdString(name));
  };
  const auto found = [&](const OdChar* name) { return f.layers()->getAt(OdString(name)); };

  check("added");
  EXPECT_EQ(found(u"WALLS"), walls);

  rename(walls, u"Partitions");
  check("renamed");
  EXPECT_TRUE(found(u"walls").isNull());
  EXPECT_EQ(found(u"partitions"), walls);

  // The name stays the same in a comparison without letter case, so the old and the new name share
  // one key and the record must not drop out of the hash.
  rename(walls, u"PARTITIONS");
  check("renamed in another letter case");
  EXPECT_EQ(found(u"Partitions"), walls);

  // Renamed in place without the table's knowledge, as a clone's name is settled (the order of
  // the index holds).
  {
    const OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(numbered[7].openObjectOrThrow(OdDb::kForWrite));
    // setNameRaw does not tell the table. "L7x" still sorts between "L7" and "L8", so the index
    // stays in order and the search remains a valid measure; a name that sorted elsewhere would
    // break it.
    OdDbSymbolTableRecordImpl::getImpl(record)->setNameRaw(OdString(u"L7x"));
  }
  check("renamed in place");
  EXPECT_TRUE(found(u"l7").isNull());
  EXPECT_EQ(found(u"L7X"), numbered[7]);

  f.erase(doors);
  check("erased");
  EXPECT_TRUE(found(u"doors").isNull());
  // The erased record must stay within reach of a lookup that asks for erased ones.
  EXPECT_EQ(f.layers()->getAt(OdString(u"doors"), /*getErased=*/true), doors);

  const OdDbObjectId again = f.layer(u"DOORS");
  check("added under an erased record's name");
  EXPECT_EQ(found(u"Doors"), again);

  // Starts an undo record of its own, so that the undo below takes back the rename alone and not
  // the layers added before.
  f.database->startUndoRecord();
  rename(stairs, u"Steps");
  check("renamed before an undo");
  EXPECT_EQ(found(u"STEPS"), stairs);
  f.database->undo();
  check("rename undone");
  EXPECT_EQ(found(u"stairs"), stairs);
  EXPECT_TRUE(found(u"steps").isNull());

  f.database->startUndoRecord();
  f.erase(again);
  // Brings the record back without a call to erase(false), so the lookup has to follow a change
  // made by the undo as well.
  f.database->undo();
  check("erase undone");
  EXPECT_EQ(found(u"doors"), again);

  // Two records of names equal but for letter case, as a damaged file holds them: the live one
  // of the search's order, whichever is erased.
  const OdDbObjectId twin = f.layer(u"Twin");
  OdDbObjectId otherTwin;
  {
    const OdDbLayerTableRecordPtr other = OdDbLayerTableRecord::createObject();
    other->setName(OdString(u"TWIN"));
    // Added to the database with the table as its owner but not through the table's add, which
    // would refuse a second "twin".
    otherTwin = f.database->addObject(other, tableId);
  }
  // Enters the id the way a loaded one is, without the check for a taken name.
  OdDbSymbolTableImpl::getImpl(f.layers(OdDb::kForWrite))->appendLoadedId(otherTwin);
  check("two records of one name");
  // Either twin is a right answer while both are live; the check above has already compared it
  // with the search.
  EXPECT_FALSE(found(u"twin").isNull());
  f.erase(twin);
  check("the first twin erased");
  EXPECT_EQ(found(u"twin"), otherTwin);
  f.erase(otherTwin);
  // The order matters: the other twin has to be erased first, because un-erasing a record while a
  // live one holds its name is refused.
  f.erase(twin, false);
  check("the other twin erased");
  EXPECT_EQ(found(u"twin"), twin);
}

TEST(SymbolTable, IterationBothWaysAndOutside) {
  TableFixture f;
  f.layer(u"A");
  const OdDbObjectId b = f.layer(u"B");
  f.layer(u"C");
  f.erase(b);
  EXPECT_EQ(f.iterated(), (std::vector<std::string>{"0", "A", "C"}));
  EXPECT_EQ(f.iterated(/*atBeginning=*/false), (std::vector<std::string>{"C", "A", "0"}));
  // The erased "B" comes back in its own place between "A" and "C", so erasing does not move or
  // drop an entry.
  EXPECT_EQ(f.iterated(true, /*skipErased=*/false), (std::vector<std::string>{"0", "A", "B", "C"}));

  const OdDbSymbolTablePtr table = f.layers();
  OdDbSymbolTableIteratorPtr it = table->newIterator();
  // Starts on the first entry, so one step backward leaves the list: step returns false and the
  // iterator is done.
  EXPECT_FALSE(it->step(false));
  EXPECT_TRUE(it->done());
  // Away from the entries nothing changes; towards them the first entry met is taken.
  EXPECT_FALSE(it->step(false));
  EXPECT_TRUE(it->step(true));
  EXPECT_EQ(it->getRecordId(), f.drawing.layerZeroId);
  // seek finds an entry by id even if its record is erased, although this iterator skips erased
  // records when stepping.
  EXPECT_TRUE(it->seek(b));
  EXPECT_EQ(it->getRecordId(), b);
  it->start(false);
  // start(false) stands on the last entry, so a step forward runs off the end. Asking for the
  // record id there throws instead of giving a null id.
  EXPECT_FALSE(it->step(true));
  EXPECT_EQ(odTestCodeOf([&] { it->getRecordId(); }), eInvalidIndex);
}

TEST(SymbolTable, MoveToFront) {
  TableFixture f;
  f.layer(u"A");
  const OdDbObjectId last = f.layer(u"B");
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    // The entry changes places with the first one and the rest stay where they are: "0", "A", "B"
    // becomes "B", "A", "0", not "B", "0", "A".
    OdDbSymbolTableImpl::getImpl(table)->moveToFront(last);
  }
  EXPECT_EQ(f.iterated(), (std::vector<std::string>{"B", "A", "0"}));
  const OdDbSymbolTablePtr table = f.layers();
  // The name index holds numbers of entries, so it has to follow the exchange; otherwise "b" and
  // "0" would each find the other.
  EXPECT_EQ(table->getAt(OdString(u"b")), last);
  EXPECT_EQ(table->getAt(OdString(u"0")), f.drawing.layerZeroId);
  EXPECT_EQ(f.layerImpl()->indexOfId(last), 0);
}

// Lookups by id follow the entries as records are added, moved to the front and replaced by the
// entries of a table's fields read over them.
TEST(SymbolTable, IdLookupsFollowTheEntries) {
  TableFixture f;
  // Layer "0" is put first so that the position in `ids` is also the number of the entry in the
  // table.
  std::vector<OdDbObjectId> ids{f.drawing.layerZeroId};
  for (int number = 1; number < 300; ++number)
    ids.push_back(f.layer(OdString().format(u"L%d", number).wideChars()));
  {
    const OdDbSymbolTablePtr table = f.layers();
    const OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(table);
    for (std::size_t entry = 0; entry < ids.size(); ++entry) {
      SCOPED_TRACE(entry);
      EXPECT_TRUE(table->has(ids[entry]));
      EXPECT_EQ(impl->indexOfId(ids[entry]), OdInt32(entry));
    }
    // A valid id of an object that is no layer, and a null id, are both simply not found;
    // indexOfId says so with -1.
    EXPECT_FALSE(table->has(f.database->getLinetypeTableId()));
    EXPECT_FALSE(table->has(OdDbObjectId()));
    EXPECT_EQ(impl->indexOfId(f.database->getLinetypeTableId()), -1);
  }
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    OdDbSymbolTableImpl::getImpl(table)->moveToFront(ids[150]);
  }
  // Entries 0 and 150 have changed places, and entry 1 shows that nothing between them was
  // shifted.
  EXPECT_EQ(f.layerImpl()->indexOfId(ids[150]), 0);
  EXPECT_EQ(f.layerImpl()->indexOfId(ids[0]), 150);
  EXPECT_EQ(f.layerImpl()->indexOfId(ids[1]), 1);

  // A table that held other ids in as many entries takes in the fields of the layer table.
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
  f.layers()->writeDwgFields(filer);
  const OdDbLayerTablePtr copy = OdDbLayerTable::createObject();
  f.database->addObject(copy);
  OdDbSymbolTableImpl* copyImpl = OdDbSymbolTableImpl::getImpl(copy);
  // Fills the copy with ids[1] to ids[299] in their plain order, so the ids it shares with the
  // layer table mostly stand at other numbers than they will after the read.
  for (std::size_t entry = 1; entry < ids.size(); ++entry)
    copyImpl->appendLoadedId(ids[entry]);
  // Brings the copy to 300 entries, the same count as the layer table. A lookup by id that noticed
  // changes by the number of entries alone would then go on with the old ones.
  copyImpl->appendLoadedId(f.database->getLinetypeTableId());
  EXPECT_FALSE(copy->has(ids[0]));
  EXPECT_TRUE(copy->has(f.database->getLinetypeTableId()));
  filer->rewind();
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  EXPECT_TRUE(copy->has(ids[0]));
  // The fields were written after the move to the front, so ids[0] and ids[150] come back in their
  // exchanged places.
  EXPECT_EQ(copyImpl->indexOfId(ids[0]), 150);
  EXPECT_EQ(copyImpl->indexOfId(ids[150]), 0);
  EXPECT_FALSE(copy->has(f.database->getLinetypeTableId()));
}

TEST(SymbolTable, DwgListKeepsNullIdsInTheMiddleOnly) {
  TableFixture f;
  const OdDbObjectId a = f.layer(u"A");
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(table);
    // Turns "0", "A" into "0", null, "A", null, null: one gap in the middle and two at the end,
    // five entries in all.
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
  // The two null ids at the end are gone, and the one in the middle keeps "A" at entry 2.
  ASSERT_EQ(impl->m_items.length(), 3u);
  EXPECT_EQ(impl->m_items[0].m_id, f.drawing.layerZeroId);
  EXPECT_TRUE(impl->m_items[1].m_id.isNull());
  EXPECT_EQ(impl->m_items[2].m_id, a);
  EXPECT_EQ(copy->getAt(OdString(u"a")), a);

  // Null ids and erased records at the end are not written to a file, whose reader would drop
  // them: the count written is the count read, so a second save writes the same record. Other
  // filers keep every place.
  f.erase(a);
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    OdTestDwgFilerPtr base = OdTestDwgFiler::create(type, OdDb::kCurrentVersion, f.database);
    // The qualified call writes just the part of the base object. Its number of values tells where
    // the table's own data begins in the full output.
    f.layers()->OdDbObject::writeDwgFields(base);
    OdTestDwgFilerPtr full = OdTestDwgFiler::create(type, OdDb::kCurrentVersion, f.database);
    f.layers()->writeDwgFields(full);
    // Guards the indexing on the next line: the value right after the base part is the count.
    ASSERT_GT(full->values().size(), base->values().size());
    const OdInt64 count = full->values()[base->values().size()].integer;
    // With "A" erased, nothing after "0" is live, so a file gets a count of 1. The copy filer
    // keeps the five places: "0", null, "A", null, null.
    EXPECT_EQ(count, type == OdDb::kFileFiler ? 1 : 5);
    // After the count come exactly as many values as it says and nothing else.
    EXPECT_EQ(full->values().size(), base->values().size() + 1 + std::size_t(count));
  }

  // A damaged count is refused before anything is reserved.
  OdTestDwgFilerPtr damaged =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
  // A correct base part comes first, so that the read gets as far as the count of -5 and fails
  // there.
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
  // The table has three entries, "0", "A" and the erased "B", and the number in group 70 takes in
  // the erased one.
  EXPECT_EQ(filer->items()[4].integer, 3);

  OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, f.database);
  // The R12 form has no handle, owner or subclass marker, only the table name and the number.
  f.layers()->writeDxfFieldsR12(r12);
  EXPECT_EQ(r12->groupCodes(), (std::vector<int>{2, 70}));
}

// A DXF loader over prepared objects: each load passes over one object's groups in the filer and
// hands out the next object.
class QueueLoader : public OdDbFilerController {
public:
  // Does not own the filer. section() sets it, and the caller has to hold the returned filer for
  // as long as the table reads.
  OdDbDxfFiler* m_pFiler = nullptr;
  std::vector<OdDbObjectPtr> m_objects;
  OdAuditInfo* m_pAudit = nullptr;
  // Reads only the group 0 of each object, as a damaged object leaves the rest behind.
  bool m_bHeadOnly = false;

  OdAuditInfo* getAuditInfo() const override { return m_pAudit; }
  // Uses up one object's groups, so that the table finds the next group 0 afterwards, and then
  // takes the first prepared object. The queue must hold at least one object for each record of
  // the section, because front() on an empty vector is undefined.
  OdDbObjectPtr loadObject() override {
    m_pFiler->nextItem();
    // Runs on to the last group of this object. With m_bHeadOnly set the loop is skipped and the
    // filer stays at the start of the object's data.
    while (!m_bHeadOnly && !m_pFiler->atEndOfObject())
      m_pFiler->nextItem();
    OdDbObjectPtr next = m_objects.front();
    m_objects.erase(m_objects.begin());
    return next;
  }
};

struct DxfReadFixture : TableFixture {
  // A resident layer record outside any table, as the loader makes it.
  OdDbObjectPtr loaded(const OdChar* name) {
    OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
    // The raw setter allows empty and repeated names, which the tests need in order to offer them
    // to the table.
    OdDbSymbolTableRecordImpl::getImpl(record)->setNameRaw(OdString(name));
    database->addObject(record);
    return record;
  }
  // The groups of a table section holding `count` records, each "0 LAYER" and its name.
  OdTestDxfFilerPtr section(int count, OdDb::DwgVersion version = OdDb::kCurrentVersion) {
    OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, version, database);
    filer->writeString(100, OdString(u"AcDbSymbolTable"));
    filer->writeInt16(70, static_cast<OdInt16>(count));
    for (int i = 0; i < count; ++i) {
      filer->writeString(0, OdString(u"LAYER"));
      // The text plays no part: the loader passes over it, and the name that counts is the one on
      // the prepared object.
      filer->writeString(2, OdString(u"ignored"));
    }
    filer->writeString(0, OdString(u"ENDTAB"));
    filer->rewind();
    // The loader and the filer are linked both ways: the loader steps this filer, and the table
    // asks the filer's controller for objects. Each call to section() points the shared loader at
    // the new filer, so only the latest one can be read.
    loader->m_pFiler = filer;
    filer->setController(loader);
    return filer;
  }
  // The table starts without entries, even without layer "0", so the lengths checked later count
  // nothing but loaded records. It is added to the database because the records live there too.
  OdDbLayerTablePtr freshTable() {
    OdDbLayerTablePtr table = OdDbLayerTable::createObject();
    database->addObject(table);
    return table;
  }

  OdSmartPtr<QueueLoader> loader = OdRxObjectImpl<QueueLoader>::createObject();
};

TEST(SymbolTable, DxfRecordsWithTakenOrEmptyNamesAreLeftOut) {
  DxfReadFixture f;
  OdTestAuditInfo audit;
  f.loader->m_pAudit = &audit;
  // The first record is taken in, the second has the same name in another letter case, and the
  // third has no name.
  f.loader->m_objects = {f.loaded(u"A"), f.loaded(u"a"), f.loaded(u"")};
  OdTestDxfFilerPtr filer = f.section(3);
  OdDbLayerTablePtr table = f.freshTable();
  ASSERT_EQ(table->readDxf(filer), eOk);
  EXPECT_EQ(OdDbSymbolTableImpl::getImpl(table)->m_items.length(), 1u);
  std::vector<std::string> values;
  for (const OdTestAuditInfo::Error& error : audit.m_errors) {
    values.push_back(narrow(error.value));
    EXPECT_EQ(narrow(error.validation), "Invalid");
    EXPECT_EQ(narrow(error.defaultValue), "Ignored");
  }
  EXPECT_EQ(values,
            (std::vector<std::string>{"Duplicate record name \"a\"", "Record name is empty"}));
  // Two of the three records are reported and left out while the read as a whole still returns
  // eOk.
  EXPECT_EQ(audit.errorsFound(), 2);

  // In R12 files the repeated record's data goes to the first and the repeat is erased.
  OdDbObjectPtr repeat = f.loaded(u"b");
  f.loader->m_objects = {f.loaded(u"B"), repeat};
  OdDbLayerTablePtr old = f.freshTable();
  ASSERT_EQ(old->readDxf(f.section(2, OdDb::kAC1009)), eOk);
  EXPECT_EQ(OdDbSymbolTableImpl::getImpl(old)->m_items.length(), 1u);
  EXPECT_TRUE(repeat->isErased());
}

TEST(SymbolTable, DxfSectionErrors) {
  DxfReadFixture f;
  OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
  filer->writeString(100, OdString(u"AcDbSymbolTable"));
  filer->writeString(2, OdString(u"stray"));
  filer->writeString(0, OdString(u"ENDTAB"));
  filer->rewind();
  OdDbLayerTablePtr table = f.freshTable();
  // The stray group belongs to the table's subclass data: passed over.
  EXPECT_EQ(table->readDxf(filer), eOk);

  // A dictionary is handed out where a layer is expected. This is not passed over like a bad name:
  // the whole read throws.
  f.loader->m_objects = {f.drawing.namedObjects()};
  EXPECT_EQ(odTestCodeOf([&] { f.freshTable()->readDxf(f.section(1)); }), eNotThatKindOfClass);

  // A group other than 0 where the next record should start.
  f.loader->m_bHeadOnly = true;
  f.loader->m_objects = {f.loaded(u"C")};
  // The loader has taken just the group 0, so the table meets the group 2 of the same record where
  // a new record or the end should start.
  EXPECT_EQ(odTestCodeOf([&] { f.freshTable()->readDxf(f.section(1)); }), eBadDxfSequence);
  // Set back, or the next section would fail in the same way before VISRETAIN comes into play.
  f.loader->m_bHeadOnly = false;

  // A dependent record is dropped while VISRETAIN is off.
  OdDbDatabaseImpl::getImpl(f.database)->m_header.m_VISRETAIN = 0;
  OdDbObjectPtr dependent = f.loaded(u"XR|Walls");
  // The flag byte alone marks the record as dependent here; no xref block id is set.
  OdDbSymbolTableRecordImpl::getImpl(OdDbSymbolTableRecord::cast(dependent))
      ->setFlags(OdUInt8(0x10));
  f.loader->m_objects = {dependent};
  OdDbLayerTablePtr hidden = f.freshTable();
  ASSERT_EQ(hidden->readDxf(f.section(1)), eOk);
  // The dropped record gets no entry in the table and is erased from the database, and the read
  // still succeeds.
  EXPECT_TRUE(OdDbSymbolTableImpl::getImpl(hidden)->m_items.isEmpty());
  EXPECT_TRUE(dependent->isErased());
}

TEST(SymbolTable, AuditRepairsRepeatedEntriesAndNames) {
  TableFixture f;
  const OdDbObjectId first = f.layer(u"Abc");
  const OdDbObjectId second = f.layer(u"Xyz");
  f.layer(u"*Anon");
  const OdDbObjectId anonymousB = f.layer(u"*Other");
  // Bypasses the table, so a record can take a name that another one holds. setName would throw
  // here.
  const auto rename = [](const OdDbObjectId& id, const OdChar* name) {
    OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
    OdDbSymbolTableRecordImpl::getImpl(record)->setNameRaw(OdString(name));
  };
  rename(second, u"ABC");
  // Makes two records named "*Anon". The expected reports below do not mention them, so a repeated
  // name of this kind is left alone by the audit.
  rename(anonymousB, u"*Anon");
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(table);
    // Lists the same id a second time, with a number of its own in the name index, as if the table
    // held one record twice.
    impl->m_items.append(OdSymbolTableItem{first});
    impl->m_sortedItems.append(impl->m_items.length() - 1);
    // An object of another class among the entries.
    impl->m_items.append(OdSymbolTableItem{f.database->getNamedObjectsDictionaryId()});
    impl->m_sortedItems.append(impl->m_items.length() - 1);
    // The numbers were appended without regard to the names, so the index is marked unsorted. Left
    // marked as sorted, it would mislead a search that relies on the order.
    impl->m_sorted = false;
  }
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  f.layers(OdDb::kForWrite)->audit(&audit);
  std::vector<std::string> values;
  for (const OdTestAuditInfo::Error& error : audit.m_errors)
    values.push_back(narrow(error.value));
  const std::string dictionary = narrow(oddbFormatObject(f.drawing.namedObjects()));
  // The wrong entries are reported before the repeated name. The duplicate is "ABC", the later
  // record; the first holder "Abc" keeps its name.
  EXPECT_EQ(values, (std::vector<std::string>{
                        "Multiple entries of reference " + narrow(oddbFormatObjectId(first)),
                        "Entry object " + dictionary, "Duplicate record name \"ABC\""}));
  EXPECT_EQ(narrow(audit.m_errors[2].defaultValue), narrow(oddbAuditGeneratedNameForId(second)));
  EXPECT_EQ(audit.errorsFixed(), 3);

  const OdDbSymbolTableImpl* impl = f.layerImpl();
  // The wrong entries are set to null and not taken out, so the numbers of the entries before
  // them, which the name index refers to, stay valid.
  EXPECT_TRUE(impl->m_items[impl->m_items.length() - 1].m_id.isNull());
  EXPECT_TRUE(impl->m_items[impl->m_items.length() - 2].m_id.isNull());
  const OdDbSymbolTablePtr table = f.layers();
  EXPECT_EQ(table->getAt(OdString(u"abc")), first);
  // The renamed record has to be found under its new name, so the index was brought up to date
  // after the repair.
  EXPECT_EQ(table->getAt(oddbAuditGeneratedNameForId(second)), second);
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
    // Gives the second viewport the name of the erased one in another letter case. In the layer
    // table this state would make the un-erase fail with eDuplicateRecordName.
    OdDbSymbolTableRecordImpl::getImpl(record)->setNameRaw(OdString(u"vp"));
  }
  // No uniqueness: the un-erase is allowed and the audit reports no duplicate.
  f.erase(first, false);
  OdTestAuditInfo audit;
  OdDbSymbolTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite))->audit(&audit);
  EXPECT_TRUE(audit.m_errors.empty());

  OdDbTextStyleTableRecordPtr shapes = OdDbTextStyleTableRecord::createObject();
  // With flag 0x01 set the style may stay without a name; add takes it, where an unnamed layer is
  // refused with eEmptyRecordName.
  OdDbSymbolTableRecordImpl::getImpl(shapes)->setFlags(OdUInt8(0x01));
  OdDbTextStyleTablePtr styles = OdDbTextStyleTable::cast(
      f.database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbObjectId shapeId = styles->add(shapes);
  EXPECT_FALSE(shapeId.isNull());
  // The style has a valid id, yet has() does not find it, so a caller must not take has() as proof
  // that a shape file style is missing.
  EXPECT_FALSE(styles->has(shapeId));
  EXPECT_EQ(OdDbSymbolTableImpl::getImpl(styles)->m_items.length(), 1u);
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(OdString(u"L"));
  // The looser treatment of names does not extend to the class: a layer is still refused.
  EXPECT_EQ(odTestCodeOf([&] { styles->add(layer); }), eNotThatKindOfClass);
}

} // namespace
