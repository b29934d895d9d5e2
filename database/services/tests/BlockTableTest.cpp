// Block tables, block table records and the entity containers they hold, on a drawing whose
// tables a test builds by hand and with the test entity registered.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/services/OdDbIdMappingImpl.h"

#include "database/core/objects/OdDbObjectReactor.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestCloneFilers.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/testsupport/OdTestGsModel.h"

#include "database/entities/testsupport/OdTestEntity.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// Gives each test an empty drawing of its own: SetUp registers the test entity class, makes a
// database and lets a Drawing build the tables in it. The suites below are aliases of this one
// fixture, so they share its helpers. Those work with object ids and open the object anew at each
// call, and the temporary smart pointer lets go at the end of the statement. A test that keeps a
// record open for writing therefore releases it before it calls entities or erase.
class BlockFixture : public ::testing::Test {
protected:
  // The order matters: the entity class is known before the database exists, and the Drawing is
  // built on the raw database pointer. TearDown goes the other way, so that the Drawing is gone
  // before its database and the class is unregistered when no test entity is left in a drawing.
  void SetUp() override {
    OdTestEntity::registerClass();
    database = scope.newDatabase();
    drawing = std::make_unique<Drawing>(database.get());
  }
  void TearDown() override {
    drawing.reset();
    database.release();
    OdTestEntity::unregisterClass();
  }

  // Opens the table anew at each call and throws if that fails. Reading is the default; a test
  // that adds to the table or swaps spaces has to ask for kForWrite.
  OdDbBlockTablePtr blockTable(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbBlockTable::cast(database->getBlockTableId().openObjectOrThrow(mode));
  }
  // Opens for writing unless told otherwise, the opposite of blockTable, since most callers change
  // the record. Checks of state pass kForRead.
  OdDbBlockTableRecordPtr block(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbBlockTableRecord::cast(id.openObjectOrThrow(mode, true));
  }
  // The name asked for is not necessarily the name given. The table numbers star names, so
  // newBlock(u"*U") can come back as "*U2"; tests read the final name with nameOf.
  OdDbObjectId newBlock(const OdChar* name) {
    return drawing->record<OdDbBlockTableRecord>(database->getBlockTableId(), name);
  }
  // A test entity with the points, appended to the block.
  OdDbObjectId append(const OdDbObjectId& blockId, std::initializer_list<OdGePoint3d> points = {}) {
    // The points go in while the entity is still outside the database, so no open mode is
    // involved. The extents and drawing tests depend on them; the others append entities without
    // points and use nothing but the ids.
    const OdTestEntityPtr entity = OdTestEntity::createObject();
    for (const OdGePoint3d& point : points)
      entity->testImpl()->m_points.append(point);
    return block(blockId)->appendEntity(entity.get());
  }
  // One flag gives both the starting end and the step direction, so false walks from the last
  // entry to the first. With skipErased false the erased entries are listed too, which is how
  // tests see the raw order of the list.
  std::vector<OdDbObjectId> entities(const OdDbObjectId& blockId, bool skipErased = true,
                                     bool atBeginning = true) {
    std::vector<OdDbObjectId> ids;
    // The record stays open for reading through the whole walk. The ids are copied out, so a
    // caller may erase the entities or change the block while it goes through the result.
    const OdDbBlockTableRecordPtr record = block(blockId, OdDb::kForRead);
    for (OdDbObjectIteratorPtr it = record->newIterator(atBeginning, skipErased); !it->done();
         it->step(atBeginning, skipErased))
      ids.push_back(it->objectId());
    return ids;
  }
  // Returns void because ASSERT_EQ leaves the function with a plain return. A failure here ends
  // this helper but not the test that called it.
  void erase(const OdDbObjectId& id) {
    ASSERT_EQ(id.openObjectOrThrow(OdDb::kForWrite)->erase(true), eOk);
  }
  OdString nameOf(const OdDbObjectId& id) { return block(id, OdDb::kForRead)->getName(); }

  // Declared first and so destroyed last: the database and the Drawing need the engine this scope
  // sets up. TearDown has emptied both by then.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  std::unique_ptr<Drawing> drawing;
};

// --- block table ---

using BlockTable = BlockFixture;

// Model space and paper space have ids of their own in the table and are no entries of m_items.
// Walks, lookups and seeks must still treat them as records, which the steps below check one after
// the other.
TEST_F(BlockTable, SpacesAreKeptApartAndVisitedFirst) {
  const OdDbBlockTablePtr table = blockTable();
  EXPECT_EQ(table->getModelSpaceId(), drawing->modelSpaceId);
  EXPECT_EQ(table->getPaperSpaceId(), drawing->paperSpaceId);
  EXPECT_EQ(database->getModelSpaceId(), drawing->modelSpaceId);
  EXPECT_EQ(database->getPaperSpaceId(), drawing->paperSpaceId);
  // Checked before any block is added: both spaces exist by now, yet the item list is empty.
  EXPECT_TRUE(OdDbBlockTableImpl::getImpl(table.get())->m_items.isEmpty());

  const OdDbObjectId a = newBlock(u"A");
  const OdDbObjectId b = newBlock(u"B");
  const OdDbObjectId c = newBlock(u"C");
  // The expected order is model space, paper space, then the ordinary blocks as they were added.
  // The backward walk must give exactly the reverse, with the spaces last.
  const std::vector<OdDbObjectId> all{drawing->modelSpaceId, drawing->paperSpaceId, a, b, c};
  std::vector<OdDbObjectId> walked;
  for (OdDbSymbolTableIteratorPtr it = blockTable()->newIterator(); !it->done(); it->step())
    walked.push_back(it->getRecordId());
  EXPECT_EQ(walked, all);
  walked.clear();
  // The direction is given twice, to newIterator for the starting end and to step for the way on.
  // Both have to be false for a backward walk.
  for (OdDbSymbolTableIteratorPtr it = blockTable()->newIterator(false); !it->done();
       it->step(false))
    walked.push_back(it->getRecordId());
  EXPECT_EQ(walked, (std::vector<OdDbObjectId>(all.rbegin(), all.rend())));

  // Seeking works for an ordinary record and for a space. Stepping on from paper space must cross
  // from the separate ids into the item list and land on its first entry, a.
  OdDbSymbolTableIteratorPtr it = blockTable()->newIterator();
  EXPECT_TRUE(it->seek(b));
  EXPECT_EQ(it->getRecordId(), b);
  EXPECT_TRUE(it->seek(drawing->paperSpaceId));
  it->step();
  EXPECT_EQ(it->getRecordId(), a);
}

// Space names are matched without regard to case, by the lookup that returns an id and by the one
// that returns the opened record. A null id is held by no table.
TEST_F(BlockTable, LookupsOfTheSpaces) {
  const OdDbBlockTablePtr table = blockTable();
  EXPECT_EQ(table->getAt(OdString(u"*MODEL_SPACE")), drawing->modelSpaceId);
  EXPECT_EQ(table->getAt(OdString(u"*paper_space"), OdDb::kForRead)->objectId(),
            drawing->paperSpaceId);
  EXPECT_TRUE(table->has(drawing->modelSpaceId));
  EXPECT_FALSE(table->has(OdDbObjectId()));

  // The space names are always there, even in a table without spaces.
  const OdDbBlockTablePtr empty = OdDbBlockTable::createObject();
  // Makes the table resident without giving it any spaces. After that has() still says yes to a
  // space name while the id is null, so a yes for such a name does not promise a record to open.
  database->addObject(empty.get());
  EXPECT_TRUE(empty->has(OdString(u"*paper_space")));
  EXPECT_TRUE(empty->getModelSpaceId().isNull());
}

// The numbers follow the position in the item list. "*Paper_Space" is added first and becomes
// "*Paper_Space0", "Door" takes position 1, and "*U" at position 2 becomes "*U2". The plain name
// gets no number but still uses up a position.
TEST_F(BlockTable, FurtherSpaceNamesAndAnonymousBlocksAreNumbered) {
  const OdDbObjectId layoutBlock = newBlock(u"*Paper_Space");
  EXPECT_EQ(nameOf(layoutBlock), OdString(u"*Paper_Space0"));
  const OdDbObjectId plain = newBlock(u"Door");
  const OdDbObjectId anonymous = newBlock(u"*U");
  EXPECT_EQ(nameOf(anonymous), OdString(u"*U2"));
  // A number after the star name does not by itself make a block anonymous: "*U2" is,
  // "*Paper_Space0" is not.
  EXPECT_TRUE(block(anonymous, OdDb::kForRead)->isAnonymous());
  EXPECT_FALSE(block(layoutBlock, OdDb::kForRead)->isAnonymous());
  const OdDbBlockTablePtr table = blockTable();
  // A numbered block is found under its full name, again without regard to case.
  EXPECT_EQ(table->getAt(OdString(u"*u2")), anonymous);
  EXPECT_EQ(table->getAt(OdString(u"*Paper_Space0")), layoutBlock);
  EXPECT_EQ(table->getAt(OdString(u"door")), plain);
  EXPECT_EQ(odTestCodeOf([&] { blockTable(OdDb::kForWrite)->add(nullptr); }), eInvalidInput);
}

// The swap exchanges the roles, the names and the list position of two blocks. Before it, "A" is
// at position 0 and the layout block at position 1; afterwards the old paper space sits at
// position 1 and the layout block has left the list.
TEST_F(BlockTable, SwapMakesAnotherLayoutBlockThePaperSpace) {
  newBlock(u"A");
  const OdDbObjectId layoutBlock = newBlock(u"*Paper_Space");
  // The number is 1 because "A" took position 0. The checks after the swap count on this name and
  // this position.
  ASSERT_EQ(nameOf(layoutBlock), OdString(u"*Paper_Space1"));
  oddbSwapPaperSpaceBlock(blockTable(OdDb::kForWrite).get(), layoutBlock);
  const OdDbBlockTablePtr table = blockTable();
  EXPECT_EQ(table->getPaperSpaceId(), layoutBlock);
  EXPECT_EQ(nameOf(layoutBlock), OdString(u"*Paper_Space"));
  // The old paper space takes over the numbered name the layout block gave up, so neither name is
  // lost or used twice.
  EXPECT_EQ(nameOf(drawing->paperSpaceId), OdString(u"*Paper_Space1"));
  EXPECT_EQ(OdDbBlockTableImpl::getImpl(table.get())->m_items[1].m_id, drawing->paperSpaceId);
  EXPECT_EQ(OdDbBlockTableImpl::getImpl(table.get())->itemIndex(drawing->paperSpaceId), 1);
  // The current paper space has no position in the item list, hence -1. has() finds it all the
  // same, so itemIndex is no test of whether a record belongs to the table.
  EXPECT_EQ(OdDbBlockTableImpl::getImpl(table.get())->itemIndex(layoutBlock), -1);
  EXPECT_TRUE(table->has(drawing->paperSpaceId));
  EXPECT_TRUE(table->has(layoutBlock));
  EXPECT_EQ(table->getAt(OdString(u"*Paper_Space1")), drawing->paperSpaceId);
  // Model space cannot be made the paper space: the call throws instead of changing the table.
  EXPECT_EQ(odTestCodeOf([&] {
              oddbSwapPaperSpaceBlock(blockTable(OdDb::kForWrite).get(), drawing->modelSpaceId);
            }),
            eInvalidDrawing);
}

// The two spaces are written last, model space before paper space, as hard owners. A reader has to
// take them in that order, which the copy at the end confirms.
TEST_F(BlockTable, DwgFieldsCarryTheSpacesAsHardOwners) {
  newBlock(u"A");
  const OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
  blockTable()->writeDwgFields(filer.get());
  const auto& references = filer->references();
  // Guards the next lines: with fewer than two references, size() - 2 would wrap around in
  // unsigned arithmetic and index far outside the vector.
  ASSERT_GE(references.size(), 2u);
  EXPECT_EQ(references[references.size() - 2].id, drawing->modelSpaceId);
  EXPECT_EQ(references.back().id, drawing->paperSpaceId);
  EXPECT_EQ(references.back().type, OdDb::kHardOwnershipRef);

  // The copy belongs to no database, so its space ids can have come from nowhere but the filer.
  // Without the rewind it would start reading where the writing stopped.
  const OdDbBlockTablePtr copy = OdDbBlockTable::createObject();
  filer->rewind();
  EXPECT_EQ(copy->readDwgFields(filer.get()), eOk);
  EXPECT_EQ(copy->getModelSpaceId(), drawing->modelSpaceId);
  EXPECT_EQ(copy->getPaperSpaceId(), drawing->paperSpaceId);
}

// --- block table records ---

using BlockTableRecord = BlockFixture;

// Renaming a resident record goes through the same numbering as adding one: the second block sits
// at position 1, so "*U" becomes "*U1". The table must find it under the new name at once.
TEST_F(BlockTableRecord, NamesOfAnonymousBlocks) {
  const OdDbObjectId first = newBlock(u"A");
  const OdDbObjectId anonymous = newBlock(u"B");
  block(anonymous)->setName(OdString(u"*U"));
  EXPECT_EQ(nameOf(anonymous), OdString(u"*U1"));
  EXPECT_TRUE(block(anonymous, OdDb::kForRead)->isAnonymous());
  EXPECT_EQ(blockTable()->getAt(OdString(u"*U1")), anonymous);
  // "*ABC" is no accepted form of star name, and an empty name has an error of its own. Both calls
  // throw, and the block can still be renamed properly afterwards.
  EXPECT_EQ(odTestCodeOf([&] { block(first)->setName(OdString(u"*ABC")); }), eInvalidBlockName);
  EXPECT_EQ(odTestCodeOf([&] { block(first)->setName(OdString()); }), eEmptyRecordName);
  block(first)->setName(OdString(u"Renamed"));
  EXPECT_EQ(blockTable()->getAt(OdString(u"renamed")), first);

  // Not resident: the name is stored; "*Model_Space" is no anonymous name.
  const OdDbBlockTableRecordPtr loose = OdDbBlockTableRecord::createObject();
  loose->setName(OdString(u"*Model_Space"));
  EXPECT_FALSE(loose->isAnonymous());
  // Outside a table there is no position to number by, so "*D" is taken as given, and it makes the
  // record anonymous.
  loose->setName(OdString(u"*D"));
  EXPECT_TRUE(loose->isAnonymous());
}

TEST_F(BlockTableRecord, SplitOfBlockNames) {
  // Here base is what the name argument holds after the call and full is the second output. The
  // result tells whether the name is acceptable for that version: "*U12" gives "*U" and "*U12"
  // with true, while a lone "*" is turned into "*U" but reported as false. "*ABC" is refused for
  // AC1027 and accepted for AC1009.
  struct Row {
    const OdChar* name;
    OdDb::DwgVersion version;
    const OdChar* base;
    const OdChar* full;
    bool result;
  };
  // clang-format off
  const Row rows[] = {
      {u"*U12", OdDb::kAC1027, u"*U", u"*U12", true},
      {u"*Paper_Space7", OdDb::kAC1027, u"*Paper_Space", u"*Paper_Space7", true},
      {u"$MODEL_SPACE", OdDb::kAC1009, u"$MODEL_SPACE", u"$MODEL_SPACE", true},
      {u"*", OdDb::kAC1027, u"*U", u"*U", false},
      {u"*ABC", OdDb::kAC1027, u"*ABC", u"*ABC", false},
      {u"*ABC", OdDb::kAC1009, u"*ABC", u"*ABC", true},
      {u"Door", OdDb::kAC1027, u"Door", u"Door", true},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.name)));
    // The function takes the name in and hands the base name back through the same variable, so
    // each row works on a fresh copy.
    OdString name(row.name);
    OdString full;
    EXPECT_EQ(oddbSplitBlockName(name, full, row.version), row.result);
    EXPECT_EQ(name, OdString(row.base));
    EXPECT_EQ(full, OdString(row.full));
  }
  // The spelling with a dollar sign counts for AC1009 and no longer for AC1015. Case is ignored in
  // both spellings.
  EXPECT_TRUE(oddbIsModelSpaceName(OdString(u"$model_space"), OdDb::kAC1009));
  EXPECT_FALSE(oddbIsModelSpaceName(OdString(u"$MODEL_SPACE"), OdDb::kAC1015));
  EXPECT_TRUE(oddbIsPaperSpaceName(OdString(u"*PAPER_SPACE"), OdDb::kAC1015));
}

// The flag is decided when the entity is appended. The paper space must therefore get its layout
// id before the attribute definition goes in; as a layout block it stays unflagged although it
// holds the same kind of entity.
TEST_F(BlockTableRecord, AppendingAnAttributeDefinitionFlagsOrdinaryBlocksOnly) {
  const OdDbObjectId blockId = newBlock(u"Tag");
  block(blockId)->appendEntity(OdDbAttributeDefinition::createObject().get());
  EXPECT_TRUE(block(blockId, OdDb::kForRead)->hasAttributeDefinitions());
  block(drawing->paperSpaceId)->setLayoutId(drawing->layerZeroId); // any layout id will do
  block(drawing->paperSpaceId)->appendEntity(OdDbAttributeDefinition::createObject().get());
  EXPECT_FALSE(block(drawing->paperSpaceId, OdDb::kForRead)->hasAttributeDefinitions());
}

// Each block is flagged by what it holds, whatever classes other blocks met before it.
TEST_F(BlockTableRecord, EachBlockIsFlaggedByItsOwnEntities) {
  // The lambdas capture nothing, so they convert to the plain function pointers in the rows. Each
  // call makes a new entity, because one that has joined a block cannot be appended to another.
  const auto text = [] { return OdDbEntityPtr(OdDbText::createObject()); };
  const auto polyline = [] { return OdDbEntityPtr(OdDbPolyline::createObject()); };
  const auto definition = [] { return OdDbEntityPtr(OdDbAttributeDefinition::createObject()); };
  struct Row {
    const OdChar* name;
    std::vector<OdDbEntityPtr (*)()> entities;
    bool flagged;
  };
  // The order of the rows matters. Text and polyline are met first in a block that stays
  // unflagged, then text shares a block with a definition, and "B4" has to come out unflagged
  // right after two flagged blocks. An answer carried over from an earlier block or class would
  // show up here.
  const Row rows[] = {
      {u"B1", {text, polyline}, false},
      {u"B2", {text, definition}, true},
      {u"B3", {definition}, true},
      {u"B4", {polyline, text}, false},
      {u"B5", {text, polyline, definition}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.name)));
    const OdDbObjectId blockId = newBlock(row.name);
    for (OdDbEntityPtr (*create)() : row.entities)
      block(blockId)->appendEntity(create().get());
    EXPECT_EQ(block(blockId, OdDb::kForRead)->hasAttributeDefinitions(), row.flagged);
  }
}

// Refused entities must leave no trace in the list, whether the reason is a null pointer, the
// class or an owner the entity already has.
TEST_F(BlockTableRecord, AppendRefusesWhatABlockCannotHold) {
  const OdDbObjectId blockId = newBlock(u"A");
  EXPECT_EQ(odTestCodeOf([&] { block(blockId)->appendEntity(nullptr); }), eNullObjectPointer);
  // Each class twice, taking turns, so that the second answers come from what was decided for
  // the class before.
  struct Row {
    OdDbEntityPtr (*create)();
    bool allowed;
  };
  // Four of the ten classes are allowed. The refused ones are parts that belong inside another
  // object, such as vertices, attributes and sequence ends, and the block's own begin and end.
  const Row rows[] = {
      {[] { return OdDbEntityPtr(OdDbSequenceEnd::createObject()); }, false},
      {[] { return OdDbEntityPtr(OdDbText::createObject()); }, true},
      {[] { return OdDbEntityPtr(OdDbAttribute::createObject()); }, false},
      {[] { return OdDbEntityPtr(OdDbBlockReference::createObject()); }, true},
      {[] { return OdDbEntityPtr(OdDbBlockBegin::createObject()); }, false},
      {[] { return OdDbEntityPtr(OdDbAttributeDefinition::createObject()); }, true},
      {[] { return OdDbEntityPtr(OdDbBlockEnd::createObject()); }, false},
      {[] { return OdDbEntityPtr(OdDb2dVertex::createObject()); }, false},
      {[] { return OdDbEntityPtr(OdDbFaceRecord::createObject()); }, false},
      {[] { return OdDbEntityPtr(OdDbPolyline::createObject()); }, true},
  };
  std::size_t appended = 0;
  for (int round = 0; round < 2; ++round) {
    for (const Row& row : rows) {
      // A new entity for each attempt: one accepted in the first round is resident by the second
      // and would be refused for that reason instead of for its class.
      const OdDbEntityPtr entity = row.create();
      SCOPED_TRACE(narrow(entity->getRxClass()->name()));
      EXPECT_EQ(odTestCodeOf([&] { block(blockId)->appendEntity(entity.get()); }),
                row.allowed ? eOk : eIllegalEntityType);
      appended += row.allowed ? 1 : 0;
    }
  }
  // Four allowed classes in two rounds make 8 entries. A refused entity that had slipped into the
  // list would raise the count.
  ASSERT_EQ(entities(blockId).size(), appended);
  // The loop runs over a copy of the ids, so erasing does not disturb it. The erased entries are
  // skipped by the last check of this test, which can then expect an empty block.
  for (const OdDbObjectId& id : entities(blockId))
    ASSERT_EQ(id.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
  // An entity owned by model space cannot join another block outside a load.
  const OdDbObjectId owned = append(drawing->modelSpaceId);
  EXPECT_EQ(odTestCodeOf([&] {
              block(blockId)->appendEntity(owned.openObjectOrThrow(OdDb::kForWrite).get());
            }),
            eAlreadyInDatabase);
  EXPECT_TRUE(entities(blockId).empty());
}

TEST_F(BlockTableRecord, ExtentsAreRelativeToTheBasePoint) {
  const OdDbObjectId blockId = newBlock(u"A");
  OdGeExtents3d extents;
  // A block without entities has no extents: the call reports an error and the output stays
  // invalid rather than becoming a point at the origin.
  EXPECT_EQ(block(blockId, OdDb::kForRead)->getGeomExtents(extents), eInvalidExtents);
  EXPECT_FALSE(extents.isValidExtents());
  // The base point is subtracted from what the entities report. The points (1,2,3) and (2,2,3)
  // less the origin (1,2,3) give (0,0,0) and (1,0,0).
  block(blockId)->setOrigin(OdGePoint3d(1, 2, 3));
  append(blockId, {OdGePoint3d(1, 2, 3), OdGePoint3d(2, 2, 3)});
  ASSERT_EQ(block(blockId, OdDb::kForRead)->getGeomExtents(extents), eOk);
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(1, 0, 0)));
}

// A node of a drawable path naming its drawable by id.
class IdPathNode : public OdGiPathNode {
public:
  // The outer node is kept as a bare pointer and not owned. Nodes must be declared from the
  // outermost inwards and must outlive the path that is searched.
  IdPathNode(const OdDbObjectId& id, const OdGiPathNode* outer) : m_id(id), m_pOuter(outer) {}
  const OdGiPathNode* parent() const override { return m_pOuter; }
  OdDbStub* persistentDrawableId() const override { return m_id.stub(); }
  // Null here leaves the persistent id as the one thing a search can compare.
  const OdGiDrawable* transientDrawable() const override { return nullptr; }
  OdGsMarker selectionMarker() const override { return 0; }

private:
  OdDbObjectId m_id;
  const OdGiPathNode* m_pOuter;
};

TEST_F(BlockTableRecord, DrawablePathIsSearchedFromTheContainingDrawableOut) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectId otherId = newBlock(u"B");
  const OdDbObjectId entityId = append(blockId);
  // A path is passed as its innermost node and read outwards through parent(). So
  // entityInOtherInBlock stands for the entity inside "B" inside "A", and entityInOther for the
  // entity inside "B" with no "A" around it.
  const IdPathNode blockOutermost(blockId, nullptr);
  const IdPathNode otherInBlock(otherId, &blockOutermost);
  const IdPathNode otherOutermost(otherId, nullptr);
  const IdPathNode entityInBlock(entityId, &blockOutermost);
  const IdPathNode entityInOtherInBlock(entityId, &otherInBlock);
  const IdPathNode entityInOther(entityId, &otherOutermost);
  struct Row {
    const char* what;
    const OdGiPathNode* path;
    bool found;
  };
  // clang-format off
  const Row rows[] = {
      {"no path",                       nullptr,               false},
      {"the block is the one drawn",    &blockOutermost,       false},
      {"directly inside the block",     &entityInBlock,        true},
      {"two levels inside the block",   &entityInOtherInBlock, true},
      {"inside another block only",     &entityInOther,        false},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The innermost node is the thing being drawn and does not count as its own container. That is
    // why the path made of the block alone gives false, while the block one or two levels further
    // out gives true.
    EXPECT_EQ(oddbIsBlockInDrawablePath(row.path, blockId.stub()), row.found);
  }
}

// A block that contains itself would be drawn without end. With threading mode 1 the guard is the
// drawable path, so a block already found among its own containers draws nothing; with mode 0 the
// path is not consulted and the same path draws normally.
TEST_F(BlockTableRecord, PerObjectThreadingGuardsRecursionByTheDrawablePath) {
  const OdDbObjectId blockId = newBlock(u"A");
  append(blockId, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)});
  const OdDbObjectId otherId = newBlock(u"B");
  const IdPathNode blockNode(blockId, nullptr);
  const IdPathNode drawnInBlock(blockId, &blockNode);
  const IdPathNode otherNode(otherId, nullptr);
  const IdPathNode drawnInOther(blockId, &otherNode);
  struct Row {
    const char* what;
    OdInt32 threadingMode;
    const OdGiPathNode* path;
    bool drawn;
  };
  // clang-format off
  const Row rows[] = {
      {"single thread: the state flag decides", 0, &drawnInBlock, true},
      {"per object: inside itself",             1, &drawnInBlock, false},
      {"per object: inside another block",      1, &drawnInOther, true},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    database->setThreadingMode(row.threadingMode);
    // A new recorder for each row starts with no primitives, so an empty list afterwards means
    // that this draw produced nothing.
    OdTestGiRecorder recorder(database.get());
    recorder.m_drawablePath = row.path;
    recorder.draw(block(blockId, OdDb::kForRead).get());
    // The answer is true even when the guard stops the drawing: a skipped block is not reported as
    // a failure.
    EXPECT_TRUE(recorder.m_drawAnswer);
    EXPECT_EQ(!recorder.primitives().empty(), row.drawn);
  }
  database->setThreadingMode(0);
}

// A new block has no block begin or end; opening one creates it, owned by the block. A later open
// must return the same object, as the equal ids show, not make a second one.
TEST_F(BlockTableRecord, BlockBeginAndEndAppearWhenOpened) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectPtr begin = block(blockId)->openBlockBegin(OdDb::kForRead);
  ASSERT_FALSE(begin.isNull());
  EXPECT_FALSE(OdDbBlockBegin::cast(begin.get()).isNull());
  EXPECT_EQ(begin->ownerId(), blockId);
  EXPECT_EQ(block(blockId)->openBlockBegin(OdDb::kForRead)->objectId(), begin->objectId());
  EXPECT_FALSE(OdDbBlockEnd::cast(block(blockId)->openBlockEnd().get()).isNull());
  // Neither is an entry of the list.
  EXPECT_TRUE(entities(blockId).empty());
  // A record outside a database gets a null pointer instead, since its block begin could not be
  // made resident.
  const OdDbBlockTableRecordPtr loose = OdDbBlockTableRecord::createObject();
  EXPECT_TRUE(loose->openBlockBegin().isNull());
}

// Starts with the defaults of a record that was never filed or added, then changes each setting.
// The block record filing tests expect these same defaults after reading a version that does not
// carry the settings.
TEST_F(BlockTableRecord, SettingsAndInitialState) {
  const OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject();
  EXPECT_TRUE(record->explodable());
  EXPECT_EQ(record->blockScaling(), 0);
  EXPECT_EQ(OdDbBlockTableRecordImpl::getImpl(record.get())->m_stateFlags, 8);
  record->setBlockScaling(1);
  record->setExplodable(false);
  record->setBlockInsertUnits(4);
  record->setComments(OdString(u"note"));
  EXPECT_EQ(record->blockScaling(), 1);
  EXPECT_FALSE(record->explodable());
  EXPECT_EQ(record->blockInsertUnits(), 4);
  EXPECT_EQ(record->comments(), OdString(u"note"));
  // Any id that is not null turns the record into a layout block; here the layer stands in for a
  // layout.
  record->setLayoutId(drawing->layerZeroId);
  EXPECT_TRUE(record->isLayout());
}

TEST_F(BlockTableRecord, AnnotativeDataIsTheFifthItem) {
  const OdDbObjectId blockId = newBlock(u"Tag");
  // The application name has to be in the registered application table before extended data can
  // use it.
  drawing->record<OdDbRegAppTableRecord>(database->getRegAppTableId(), u"AcadAnnotative");
  const OdDbBlockTableRecordPtr record = block(blockId);
  EXPECT_FALSE(OdDbObjectImpl::getImpl(record.get())->isAnnotative());
  // In extended data 1001 names the application, 1000 is a string, 1002 a brace and 1070 a 16-bit
  // integer. Counting the application as the first item, the chain is name, "AnnotativeData", "{",
  // 1 and 1, so the fifth item is the second integer.
  const OdResBufPtr chain = OdResBuf::newRb(1001);
  chain->setString(OdString(u"AcadAnnotative"));
  const OdResBufPtr text = OdResBuf::newRb(1000);
  text->setString(OdString(u"AnnotativeData"));
  const OdResBufPtr open = OdResBuf::newRb(1002);
  open->setString(OdString(u"{"));
  // setNext returns the item just linked, so each call continues from the new end of the chain.
  chain->setNext(text.get())
      ->setNext(open.get())
      ->setNext(OdResBuf::newRbInt16(1070, 1).get())
      ->setNext(OdResBuf::newRbInt16(1070, 1).get());
  record->setXData(chain.get());
  EXPECT_TRUE(OdDbObjectImpl::getImpl(record.get())->isAnnotative());
  EXPECT_TRUE(OdDbBlockTableRecordImpl::getImpl(record.get())->isAnnotative());
  EXPECT_FALSE(oddbGetDecompositionXData(record.get()));
  // The block has neither references nor decomposition data, and this query answers true for it
  // all the same.
  EXPECT_TRUE(OdDbBlockTableRecordImpl::getImpl(record.get())->firstReferenceHasDecomposition());
}

// --- entity containers ---

using EntityContainer = BlockFixture;

// Records the sub-object notices and whether the owner was notifying meanwhile.
class SubObjectLog : public OdDbObjectReactor {
public:
  // Bare pointers are enough, since the tests compare them for identity while both objects are
  // still open.
  struct Call {
    const OdDbObject* owner;
    const OdDbObject* subObject;
    bool notifying;
  };
  std::vector<Call> calls;
  void subObjectModified(const OdDbObject* owner, const OdDbObject* subObject) override {
    // The notifying state is read inside the callback because it holds just for the length of the
    // notice; the test finds it off again afterwards.
    calls.push_back({owner, subObject, OdDbObjectImpl::getImpl(owner)->isNotifying()});
  }
};

// The notice function is called directly, so the entity need not be in the owner's list. Its class
// alone decides: a block can hold a test entity but refuses an attribute.
TEST_F(EntityContainer, ModifiedSubObjectsReachTheOwnersReactors) {
  const OdDbObjectId entityId = append(newBlock(u"Unused"));
  const OdDbObjectPtr entity = entityId.openObjectOrThrow(OdDb::kForRead);
  const OdDbObjectPtr attribute = OdDbAttribute::createObject();
  struct Row {
    const char* what;
    const OdChar* blockName;
    bool ownerModified;
    const OdDbObject* subObject;
    bool told;
  };
  // clang-format off
  const Row rows[] = {
      {"held class",             u"Held",     false, entity.get(),    true},
      {"owner modified already", u"Modified", true,  entity.get(),    false},
      {"class a block refuses",  u"Refusing", false, attribute.get(), false},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row needs a block of its own, because the modified state left by one row would silence
    // the notice in the next.
    const OdDbBlockTableRecordPtr owner = block(newBlock(row.blockName));
    const OdSmartPtr<SubObjectLog> log = OdRxObjectImpl<SubObjectLog>::createObject();
    owner->addReactor(log.get());
    if (row.ownerModified)
      owner->setComments(OdString(u"changed"));
    // Attaching the reactor must not mark the block as modified, or the first row could not tell
    // the two cases apart.
    EXPECT_EQ(owner->isAnyModified(), row.ownerModified);
    // The first change marks the owner as modified and tells its reactors once. An owner that is
    // modified already stays silent, so a series of changes does not repeat the notice.
    oddbOnSubObjectModified(owner.get(), row.subObject);
    ASSERT_EQ(log->calls.size(), row.told ? 1u : 0u);
    if (row.told) {
      EXPECT_EQ(log->calls[0].owner, owner.get());
      EXPECT_EQ(log->calls[0].subObject, row.subObject);
      EXPECT_TRUE(log->calls[0].notifying);
      EXPECT_TRUE(owner->isAnyModified());
      EXPECT_FALSE(OdDbObjectImpl::getImpl(owner.get())->isNotifying());
    }
    // The log ends with this round of the loop while the block lives on, so the log has to be
    // detached first.
    owner->removeReactor(log.get());
  }
}

// Changes go through real objects here. A block reference hears of a change to its attribute,
// while a block is not told of changes to the entities in its list.
TEST_F(EntityContainer, EntitiesHoldingEntitiesHearOfTheirChangesBlocksDoNot) {
  const OdDbObjectId blockId = newBlock(u"Door");
  OdDbObjectId referenceId;
  OdDbObjectId attributeId;
  {
    // The braces close the reference before the rows open it for writing again. It is appended to
    // model space first, so that the attribute joins a reference that is already resident.
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(blockId);
    referenceId = block(drawing->modelSpaceId)->appendEntity(reference.get());
    attributeId = reference->appendAttribute(OdDbAttribute::createObject().get());
  }
  const OdDbObjectId entityId = append(blockId);
  struct Row {
    const char* what;
    OdDbObjectId owner;
    OdDbObjectId subObject;
    bool told;
  };
  const Row rows[] = {{"block reference and its attribute", referenceId, attributeId, true},
                      {"block and its entity", blockId, entityId, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdSmartPtr<SubObjectLog> log = OdRxObjectImpl<SubObjectLog>::createObject();
    row.owner.openObjectOrThrow(OdDb::kForWrite)->addReactor(log.get());
    // The opened entity is closed at the end of this statement. Any notice to the owner has been
    // sent by then, so the log can be read on the next line.
    OdDbEntity::cast(row.subObject.openObjectOrThrow(OdDb::kForWrite))->setColorIndex(3);
    EXPECT_EQ(log->calls.size(), row.told ? 1u : 0u);
    row.owner.openObjectOrThrow(OdDb::kForWrite)->removeReactor(log.get());
  }
}

// Sixteen entries fill one page and the seventeenth opens a second, so 17 entities need 2 pages.
// Crossing the page border must not change the order of the walk.
TEST_F(EntityContainer, PagesOfSixteenForBlocks) {
  const OdDbObjectId blockId = newBlock(u"A");
  std::vector<OdDbObjectId> appended;
  for (int index = 0; index < 17; ++index)
    appended.push_back(append(blockId));
  const OdDbBlockTableRecordPtr record = block(blockId, OdDb::kForRead);
  const OdEntityContainer* container = OdDbBlockTableRecordImpl::getImpl(record.get());
  EXPECT_EQ(container->pageCount(), 2u);
  EXPECT_EQ(entities(blockId), appended);
  EXPECT_EQ(appended.front().openObjectOrThrow()->ownerId(), blockId);
}

// A block has two ways of holding its entities: by pointer while it is outside a database, and by
// id once it is resident. Adding the record to the table converts the one into the other and makes
// the entities resident too.
TEST_F(EntityContainer, ABlockOutsideTheDatabaseHoldsPointersUntilAdded) {
  const OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject();
  record->setName(OdString(u"Loose"));
  const OdTestEntityPtr first = OdTestEntity::createObject();
  const OdTestEntityPtr second = OdTestEntity::createObject();
  // The null id means that the entity has no id yet, not that the append failed; the iterator
  // below finds it.
  EXPECT_TRUE(record->appendEntity(first.get()).isNull());
  EXPECT_TRUE(record->appendEntity(second.get()).isNull());
  OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record.get());
  EXPECT_FALSE(impl->holdsIds());
  // The pointer list yields the entities but no ids.
  OdDbObjectIteratorPtr it = record->newIterator();
  EXPECT_EQ(it->entity().get(), first.get());
  // Such an entry can give its entity but has no id to give, so asking for one throws instead of
  // returning null.
  EXPECT_EQ(odTestCodeOf([&] { it->objectId(); }), eNotApplicable);
  // A resident entity cannot join a block that is not resident.
  const OdDbObjectId resident = append(drawing->modelSpaceId);
  EXPECT_EQ(odTestCodeOf(
                [&] { record->appendEntity(resident.openObjectOrThrow(OdDb::kForWrite).get()); }),
            eOwnerNotInDatabase);

  // The record and its impl are the same objects before and after this call. The pointers first
  // and impl can therefore be used to see what adding did to the list and to its entities.
  const OdDbObjectId blockId = blockTable(OdDb::kForWrite)->add(record.get());
  EXPECT_TRUE(impl->holdsIds());
  EXPECT_FALSE(first->objectId().isNull());
  EXPECT_EQ(first->ownerId(), blockId);
  EXPECT_FALSE(first->isNewObject());
  EXPECT_EQ(impl->firstEntityId(), first->objectId());
  EXPECT_EQ(impl->size(), 2u);
}

TEST_F(EntityContainer, RemovingAndInsertingKeepTheOrder) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectId a = append(blockId);
  const OdDbObjectId b = append(blockId);
  OdDbBlockTableRecordPtr record = block(blockId);
  OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record.get());
  const OdTestEntityPtr inserted = OdTestEntity::createObject();
  // The first argument is the entry to insert after. The list goes from a, b to a, inserted, b,
  // and removing b then leaves a, inserted.
  impl->insertEntity(a.openObjectOrThrow().get(), inserted.get());
  EXPECT_EQ(impl->removeEntity(b), b);
  // Removing an entry hands back its id; a second removal finds nothing and throws.
  EXPECT_EQ(odTestCodeOf([&] { impl->removeEntity(b); }), eInvalidIndex);
  record.release();
  EXPECT_EQ(entities(blockId), (std::vector<OdDbObjectId>{a, inserted->objectId()}));
}

TEST_F(EntityContainer, NextEntityIdWalksAndSkipsErased) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectId a = append(blockId);
  const OdDbObjectId b = append(blockId);
  const OdDbObjectId c = append(blockId);
  erase(b);
  OdDbBlockTableRecordPtr record = block(blockId);
  OdEntityContainer* container = OdDbBlockTableRecordImpl::getImpl(record.get());
  // A null id asks for the first entry and a null result means the end. With b erased, a is
  // followed directly by c.
  EXPECT_EQ(container->nextEntityId(OdDbObjectId()), a);
  EXPECT_EQ(container->nextEntityId(a), c);
  EXPECT_TRUE(container->nextEntityId(c).isNull());
}

// Random appends, inserts, removals and erasures on a block's list agree with a vector: walked
// forwards and backwards, with and without erased entries, and from a sought entry; pages freed
// by removals are filled again.
TEST_F(EntityContainer, RandomWalkAgreesWithAVector) {
  // Mirrors one entry of the block's list. Erasing sets the flag but keeps the entry, and only the
  // removals take it out, just as in the container.
  struct Entry {
    OdDbObjectId id;
    bool erased;
  };
  const OdDbObjectId blockId = newBlock(u"A");
  std::vector<Entry> model;
  // The erased entries are filtered out first and the rest reversed afterwards, so all four
  // combinations come from the same model.
  const auto expected = [&](bool skipErased, bool forward) {
    std::vector<OdDbObjectId> ids;
    for (const Entry& entry : model) {
      if (!skipErased || !entry.erased)
        ids.push_back(entry.id);
    }
    if (!forward)
      std::reverse(ids.begin(), ids.end());
    return ids;
  };
  // The fixed seed makes each run perform the same operations, so a failing step can be
  // reproduced.
  std::mt19937 random(20261215);
  for (int step = 0; step < 1500; ++step) {
    // The list grows, then mostly shrinks (freeing pages), then grows into them again.
    unsigned operation = random() % 12;
    // Operations 0 to 5 add an entry, 6 to 8 remove one and 9 to 11 erase one. Normally that is a
    // gain of about one entry in four steps, near 175 by step 700. Adding 6 turns every addition
    // into a removal or an erasure until step 1100, a loss of about one entry in two steps.
    if (step >= 700 && step < 1100 && operation < 6)
      operation += 6;
    OdDbBlockTableRecordPtr record = block(blockId);
    OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record.get());
    // An empty model forces an append, because the branches below take a remainder by its size and
    // read its last entry.
    if (operation < 4 || model.empty()) {
      model.push_back({append(blockId), false});
    } else if (operation < 6) {
      // After a random entry that can still be opened, or at the front.
      std::size_t index = random() % (model.size() + 1);
      if (index != 0 && model[index - 1].erased)
        index = 0;
      const OdTestEntityPtr entity = OdTestEntity::createObject();
      // A null pointer asks insertEntity to put the new entity at the front.
      const OdDbObjectPtr after = index == 0
                                      ? OdDbObjectPtr()
                                      : model[index - 1].id.openObjectOrThrow(OdDb::kForRead, true);
      const OdDbObjectId id = impl->insertEntity(after.get(), entity.get());
      model.insert(model.begin() + std::ptrdiff_t(index), {id, false});
    } else if (operation < 8) {
      const std::size_t index = random() % model.size();
      // The entry may be erased or not: removal works on the list by id and does not need to open
      // the entity.
      ASSERT_EQ(impl->removeEntity(model[index].id), model[index].id);
      model.erase(model.begin() + std::ptrdiff_t(index));
    } else if (operation < 9) {
      // Takes off the last entry even if it is erased, so the model drops its last entry without
      // looking at the flag.
      ASSERT_EQ(impl->removeLastEntity(), model.back().id);
      model.pop_back();
    } else {
      // Without undo an erased entity is gone for good: it stays erased.
      Entry& entry = model[random() % model.size()];
      if (!entry.erased) {
        // The record is let go while the entity is erased, then opened again, and impl is fetched
        // anew to match it.
        record.release();
        erase(entry.id);
        entry.erased = true;
        record = block(blockId);
        impl = OdDbBlockTableRecordImpl::getImpl(record.get());
      }
    }
    // size() counts erased entries as well, so it equals the whole model and not the length of a
    // normal walk.
    ASSERT_EQ(impl->size(), model.size());
    // The full comparison runs at every fiftieth step, which makes 30 rounds in 1500 steps; the
    // size is compared at each step.
    if (step % 50 != 0)
      continue;
    record.release();
    for (const bool skipErased : {true, false}) {
      for (const bool forward : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << "step " << step << " skip " << skipErased << " forward " << forward);
        ASSERT_EQ(entities(blockId, skipErased, forward), expected(skipErased, forward));
      }
    }
    // From a sought entry the next entry that is not erased, each way.
    if (model.empty())
      continue;
    const std::size_t index = random() % model.size();
    for (const bool forward : {true, false}) {
      // The sought entry may itself be erased, since seek finds those too. The step after it is
      // what has to skip them.
      const OdDbObjectIteratorPtr it = block(blockId, OdDb::kForRead)->newIterator();
      ASSERT_TRUE(it->seek(model[index].id));
      it->step(forward, true);
      OdDbObjectId next;
      // Signed arithmetic lets the position reach -1 on the way back, which ends the loop. When no
      // entry is left that is not erased, next stays null, matching an iterator that is done.
      for (std::ptrdiff_t at = std::ptrdiff_t(index) + (forward ? 1 : -1);
           at >= 0 && at < std::ptrdiff_t(model.size()); at += forward ? 1 : -1) {
        if (!model[std::size_t(at)].erased) {
          next = model[std::size_t(at)].id;
          break;
        }
      }
      EXPECT_EQ(it->done() ? OdDbObjectId() : it->objectId(), next);
    }
  }
}

// --- object iterators ---

using ObjectIterator = BlockFixture;

TEST_F(ObjectIterator, SkipsErasedEntriesInBothDirections) {
  const OdDbObjectId blockId = newBlock(u"A");
  std::vector<OdDbObjectId> ids;
  for (int index = 0; index < 6; ++index)
    ids.push_back(append(blockId));
  // Both ends and two neighbours in the middle are erased. The walk must skip at the start, across
  // a gap of two and at the end, leaving ids[1] and ids[4].
  for (int erased : {0, 2, 3, 5})
    erase(ids[std::size_t(erased)]);
  EXPECT_EQ(entities(blockId), (std::vector<OdDbObjectId>{ids[1], ids[4]}));
  EXPECT_EQ(entities(blockId, true, false), (std::vector<OdDbObjectId>{ids[4], ids[1]}));
  EXPECT_EQ(entities(blockId, false), ids);

  const OdDbBlockTableRecordPtr record = block(blockId, OdDb::kForRead);
  OdDbObjectIteratorPtr it = record->newIterator();
  EXPECT_TRUE(it->seek(ids[2])); // erased entries are found
  // A failed seek does not leave the iterator where it was: it moves to the end, so done() is true
  // and both the id and the entity are null.
  EXPECT_FALSE(it->seek(drawing->layerZeroId));
  EXPECT_TRUE(it->done());
  EXPECT_TRUE(it->objectId().isNull());
  EXPECT_TRUE(it->entity().isNull());
  // Stepping at the end does nothing, so a loop that steps once too often still finds done().
  it->step();
  EXPECT_TRUE(it->done());
  EXPECT_EQ(odTestCodeOf([&] { it->copyFromObject(it.get()); }), eNotApplicable);
  EXPECT_EQ(it->getRxClass(), OdDbObjectIterator::classDescriptor());
}

TEST_F(ObjectIterator, AnEmptyBlockIsDoneAtOnce) {
  const OdDbObjectId blockId = newBlock(u"A");
  // Both starting ends must give an iterator that is already done, so a loop over an empty block
  // never runs its body.
  for (const bool atBeginning : {true, false}) {
    const OdDbObjectIteratorPtr it = block(blockId, OdDb::kForRead)->newIterator(atBeginning);
    EXPECT_TRUE(it->done());
  }
  // An iterator cannot exist without a container; a null one is refused when the iterator is
  // created.
  EXPECT_EQ(odTestCodeOf([] { OdDbObjectIteratorImpl::createObject(nullptr); }),
            eNullObjectPointer);
}

// --- container filing ---

using ContainerFiling = BlockFixture;

TEST_F(ContainerFiling, OldFilesLinkTheEntitiesNewFilesCountThem) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectId a = append(blockId);
  const OdDbObjectId b = append(blockId);
  const OdDbObjectId c = append(blockId);
  erase(b);
  const OdDbBlockTableRecordPtr record = block(blockId, OdDb::kForRead);
  const OdEntityContainer* container = OdDbBlockTableRecordImpl::getImpl(record.get());

  // For AC1015 the list itself is not written: the filer gets the first and the last id, and each
  // entity carries links to its neighbours. The erased b is left out, so the ends are a and c.
  const OdSmartPtr<OdTestDwgFiler> old = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  container->dwgOutFields(old.get());
  ASSERT_EQ(old->values().size(), 2u);
  EXPECT_EQ(old->values()[0].id, a);
  EXPECT_EQ(old->values()[1].id, c);
  OdDbObjectId previous;
  OdDbObjectId next;
  // Writing the list has also set the links. They pass over the erased entity, so a points
  // straight to c and c back to a, with null at both ends.
  ASSERT_TRUE(oddbGetEntityLinks(a.openObjectOrThrow().get(), previous, next));
  EXPECT_TRUE(previous.isNull());
  EXPECT_EQ(next, c);
  ASSERT_TRUE(oddbGetEntityLinks(c.openObjectOrThrow().get(), previous, next));
  EXPECT_EQ(previous, a);
  EXPECT_TRUE(next.isNull());

  // For AC1018 the ids are written one by one, followed by their count: a, c and 2, three values
  // in all. The erased entity is in neither the ids nor the count.
  const OdSmartPtr<OdTestDwgFiler> later = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018);
  container->dwgOutFields(later.get());
  ASSERT_EQ(later->values().size(), 3u);
  EXPECT_EQ(later->values()[0].id, a);
  EXPECT_EQ(later->values()[1].id, c);
  EXPECT_EQ(later->values()[2].integer, 2);

  // An empty list: two null soft pointers, or no ids and a count of 0.
  const OdDbObjectId emptyId = newBlock(u"Empty");
  const OdDbBlockTableRecordPtr empty = block(emptyId, OdDb::kForRead);
  const OdSmartPtr<OdTestDwgFiler> emptyOld =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  OdDbBlockTableRecordImpl::getImpl(empty.get())->dwgOutFields(emptyOld.get());
  ASSERT_EQ(emptyOld->values().size(), 2u);
  EXPECT_TRUE(emptyOld->values()[0].id.isNull());
}

// Before a chain is used it has to become a list. That walk must end on damaged links, and it must
// keep the entities that can be reached from either end.
TEST_F(ContainerFiling, ChainsBecomeListsAndCyclesEnd) {
  const OdDbObjectId blockId = newBlock(u"A");
  std::vector<OdDbObjectId> ids;
  for (int index = 0; index < 3; ++index)
    ids.push_back(append(drawing->modelSpaceId));
  // Sets both links of one entity and closes it again. The entities belong to model space
  // throughout, since this test is concerned with the links and not with ownership.
  const auto link = [&](std::size_t index, const OdDbObjectId& previous, const OdDbObjectId& next) {
    const OdDbObjectPtr entity = ids[index].openObjectOrThrow(OdDb::kForWrite);
    OdDbObjectImpl::getImpl(entity.get())->setEntityLinks(previous, next);
  };
  // A damaged chain: the third entity links back to the first.
  link(0, OdDbObjectId(), ids[1]);
  link(1, ids[0], ids[2]);
  link(2, ids[1], ids[0]);
  const OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  // The stored form of a chain is just its two ends, first and last.
  filer->writeSoftPointerId(ids[0]);
  filer->writeSoftPointerId(ids[2]);
  filer->rewind();
  OdDbBlockTableRecordPtr record = block(blockId);
  OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record.get());
  // A block record reads no entity with its chain: it reports both ends to the loader as owned
  // (an unreadable entity may break the chain) and keeps the chain until the load completes.
  const OdSmartPtr<OdTestFilerController> loader = OdTestFilerController::create();
  // The controller is attached for this one read, so the loader holds exactly the two references
  // the read reported. It is taken off again before the filer is reused.
  filer->setController(loader.get());
  impl->readChainEnds(filer.get());
  filer->setController(nullptr);
  EXPECT_TRUE(impl->hasPendingChain());
  ASSERT_EQ(loader->references().size(), 2u);
  EXPECT_EQ(loader->references()[0].id, ids[0]);
  EXPECT_EQ(loader->references()[1].id, ids[2]);
  for (const auto& reference : loader->references())
    EXPECT_EQ(reference.type, OdDb::kSoftOwnershipRef);
  // The walk goes 0, 1, 2 and is sent back to 0. Meeting a listed entity ends it, so the list has
  // 3 entries.
  impl->convertChainToList();
  EXPECT_FALSE(impl->hasPendingChain());
  EXPECT_EQ(impl->size(), 3u);

  // A chain whose next links stop early (a damaged entity broke it): the tail is rebuilt
  // backwards from the recorded last entity, with a finding when audited.
  for (const bool audited : {false, true}) {
    SCOPED_TRACE(audited);
    // Going forward from the first entity gives 0 and 1 and stops there. The recorded last entity,
    // 2, has not been met; its previous link leads to 1, where the two parts join as 0, 1, 2.
    link(0, OdDbObjectId(), ids[1]);
    link(1, ids[0], OdDbObjectId());
    link(2, ids[1], OdDbObjectId());
    // The list left by the previous conversion has to go, and the filer has to be rewound, before
    // the same two ends are read again.
    impl->removeAll();
    OdTestAuditInfo audit;
    filer->rewind();
    impl->readChainEnds(filer.get());
    if (audited)
      impl->convertChainToListAudited(&audit);
    else
      impl->convertChainToList();
    std::vector<OdDbObjectId> listed;
    // The qualified call takes the container's own iterator instead of the one the record class
    // provides. Erased entries are included, so this is the raw list.
    for (OdDbObjectIteratorPtr it = impl->OdEntityContainer::newIterator(true, false); !it->done();
         it->step())
      listed.push_back(it->objectId());
    EXPECT_EQ(listed, ids);
    EXPECT_EQ(audit.errorsFound(), audited ? 1 : 0);
    EXPECT_EQ(audit.errorsFixed(), audited ? 1 : 0);
  }
}

TEST_F(ContainerFiling, ChainsOutOfHandleOrderEndWhereTheyComeBack) {
  const OdDbObjectId blockId = newBlock(u"A");
  std::vector<OdDbObjectId> ids;
  for (int index = 0; index < 4; ++index)
    ids.push_back(append(drawing->modelSpaceId));
  OdDbBlockTableRecordPtr record = block(blockId);
  OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record.get());
  // The numbers are indexes into ids, which were appended in order and so have rising handles.
  // "falling" means that a next link leads to an entity with a lower handle than the one before.
  struct Case {
    const char* what;
    std::vector<std::size_t> chain; // the entities by their next links; the last links on
    std::size_t backTo;             // to this one, or past the end for none
    std::vector<std::size_t> listed;
  };
  // With four entities, backTo 4 means that the last next link is null; a smaller value closes a
  // loop. The chain 1, 2, 0 leading back to 1 must be listed as 1, 2, 0: a step down to a lower
  // handle does not end the walk, coming back to a listed entity does.
  const Case cases[] = {
      {"falling, then back to one met before the fall", {1, 2, 0}, 1, {1, 2, 0}},
      {"falling, then back to the one after the fall", {2, 0, 1}, 0, {2, 0, 1}},
      {"rising, falling and rising again", {0, 2, 1, 3}, 4, {0, 2, 1, 3}},
      {"rising, then back to the first", {0, 1, 2, 3}, 0, {0, 1, 2, 3}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    for (std::size_t at = 0; at < test.chain.size(); ++at) {
      // The previous link is null for the first of the chain. The last one links to ids[backTo],
      // or to nothing if that is past the end.
      const OdDbObjectId previous = at ? ids[test.chain[at - 1]] : OdDbObjectId();
      const OdDbObjectId next = at + 1 < test.chain.size() ? ids[test.chain[at + 1]]
                                : test.backTo < ids.size() ? ids[test.backTo]
                                                           : OdDbObjectId();
      const OdDbObjectPtr entity = ids[test.chain[at]].openObjectOrThrow(OdDb::kForWrite);
      OdDbObjectImpl::getImpl(entity.get())->setEntityLinks(previous, next);
    }
    const OdSmartPtr<OdTestDwgFiler> filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
    filer->writeSoftPointerId(ids[test.chain.front()]);
    filer->writeSoftPointerId(ids[test.chain.back()]);
    filer->rewind();
    // The same block serves all cases, so the list of the previous case is cleared before the next
    // chain is read.
    impl->removeAll();
    impl->readChainEnds(filer.get());
    impl->convertChainToList();
    std::vector<OdDbObjectId> listed;
    for (OdDbObjectIteratorPtr it = impl->OdEntityContainer::newIterator(true, false); !it->done();
         it->step())
      listed.push_back(it->objectId());
    std::vector<OdDbObjectId> expected;
    for (const std::size_t index : test.listed)
      expected.push_back(ids[index]);
    EXPECT_EQ(listed, expected);
  }
}

// The kind of filer decides what reading does to the list. A copy filer's ids are read past and
// the list stays, while a bag filer's count and ids replace it.
TEST_F(ContainerFiling, CopyFilerReadsAndDropsOtherFilersResize) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectId a = append(blockId);
  const OdDbObjectId b = append(blockId);
  OdDbBlockTableRecordPtr record = block(blockId);
  OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record.get());

  const OdSmartPtr<OdTestDwgFiler> copy = OdTestDwgFiler::create(OdDb::kCopyFiler);
  copy->writeInt32(1);
  // The layer's id would stand out as a foreign entry if the copy filer's data reached the list.
  // The size stays 2, so it was read and dropped.
  copy->writeHardOwnershipId(drawing->layerZeroId);
  copy->rewind();
  impl->dwgInFields(copy.get());
  EXPECT_EQ(impl->size(), 2u);

  const OdSmartPtr<OdTestDwgFiler> bag = OdTestDwgFiler::create(OdDb::kBagFiler);
  impl->dwgOutFields(bag.get());
  // Emptied after writing, so that the two entities found later can only come from the filer.
  impl->removeAll();
  bag->rewind();
  impl->dwgInFields(bag.get());
  record.release();
  EXPECT_EQ(entities(blockId), (std::vector<OdDbObjectId>{a, b}));

  // A negative count is refused before anything is sized.
  const OdSmartPtr<OdTestDwgFiler> damaged = OdTestDwgFiler::create(OdDb::kBagFiler);
  damaged->writeInt32(-5);
  damaged->rewind();
  record = block(blockId);
  EXPECT_EQ(odTestCodeOf([&] {
              OdDbBlockTableRecordImpl::getImpl(record.get())->dwgInFields(damaged.get());
            }),
            eObjectImproperlyRead);
}

TEST_F(ContainerFiling, AuditReportsRepeatedEntries) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectId a = append(blockId);
  OdDbBlockTableRecordPtr record = block(blockId);
  OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record.get());
  // Puts the id in directly, without the checks of appendEntity, which would refuse an entity the
  // database already holds.
  impl->insertAt(impl->end(), a);
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  // The qualified call audits just the entity list. The record's own audit would also report the
  // block begin and end this block does not have.
  impl->OdEntityContainer::audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 1);
  EXPECT_EQ(audit.errorsFixed(), 1);
  ASSERT_EQ(audit.m_errors.size(), 1u);
  // The repeated entry is set to null and keeps its place, so the size is still 2. Moving one
  // position on from the start reaches that null.
  EXPECT_EQ(impl->size(), 2u);
  OdEntityContainer::Position second = impl->begin();
  impl->moveForward(second);
  EXPECT_TRUE(OdEntityContainer::at(second).isNull());
}

// --- block reference lists and moving entities ---

using BlockReferenceList = BlockFixture;

// A removed reference leaves a null in its slot instead of closing the gap, so undo can put the id
// back at the same index. Readers of the raw array must expect nulls.
TEST_F(BlockReferenceList, RemovedReferencesLeaveANullThatUndoFills) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectId first = append(drawing->modelSpaceId);
  const OdDbObjectId second = append(drawing->modelSpaceId);
  // A null id is refused, because null marks a slot whose reference has been removed.
  EXPECT_FALSE(block(blockId)->addBlockReferenceId(OdDbObjectId()));
  EXPECT_TRUE(block(blockId)->addBlockReferenceId(first));
  EXPECT_TRUE(block(blockId)->addBlockReferenceId(second));
  EXPECT_TRUE(block(blockId)->addBlockReferenceId(second)); // duplicates are kept

  // Started after the three ids were added, so undo takes back the removal and leaves the
  // additions.
  database->startUndoRecord();
  EXPECT_TRUE(block(blockId)->removeBlockReferenceId(first));
  EXPECT_FALSE(block(blockId)->removeBlockReferenceId(drawing->layerZeroId));
  OdArray<OdDbObjectId> ids;
  block(blockId)->getBlockReferenceIds(ids);
  // The array still has three slots, one of them null. The public list leaves the null out and
  // gives two ids, which are the same reference twice.
  EXPECT_EQ(ids.length(), 2u);
  const OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(block(blockId).get());
  ASSERT_EQ(impl->m_blockReferenceIds.length(), 3u);
  EXPECT_TRUE(impl->m_blockReferenceIds[0].isNull());
  EXPECT_TRUE(block(blockId, OdDb::kForRead)->hasBlockReferences());

  database->undo();
  const OdDbBlockTableRecordPtr restored = block(blockId, OdDb::kForRead);
  const OdArray<OdDbObjectId>& after =
      OdDbBlockTableRecordImpl::getImpl(restored.get())->m_blockReferenceIds;
  ASSERT_EQ(after.length(), 3u);
  // The id is back in slot 0 and was not added at the end, which would have made a fourth slot.
  EXPECT_EQ(after[0], first);
}

// Asking for references completes the load under three conditions: a loader is still attached, the
// file is not being read at the moment, and it is an R14 file. The second and third row each break
// one of them.
TEST_F(BlockReferenceList, ADeferredLoadOfAnR14FileIsCompletedFirst) {
  const OdDbObjectId blockId = newBlock(u"A");
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database.get());
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  struct Row {
    const char* what;
    bool loading;
    OdInt32 fileVersion;
    bool completed;
  };
  // clang-format off
  const Row rows[] = {
      {"deferred load of an R14 file",  false, OdDb::kAC1014, true},
      {"deferred load of a 2000 file",  false, OdDb::kAC1015, false},
      {"while the file is being read",  true,  OdDb::kAC1014, false},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Set again for each row, because a completed load clears the member.
    databaseImpl->m_pFilerController = controller;
    databaseImpl->setLoading(row.loading);
    databaseImpl->m_loadedFileVersion = row.fileVersion;
    // The question itself sets off the completion. The answer is false in all rows, since the
    // block has no references.
    EXPECT_FALSE(block(blockId, OdDb::kForRead)->hasBlockReferences());
    // Completing the load lets the loader go.
    EXPECT_EQ(databaseImpl->m_pFilerController.isNull(), row.completed);
  }
  // Puts the database back into its normal state before TearDown lets it go.
  databaseImpl->m_pFilerController = nullptr;
  databaseImpl->setLoading(false);
}

TEST_F(BlockReferenceList, UndoOfAnAppendRemovesTheLastEntity) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectId kept = append(blockId);
  // The first entity was appended before the undo record started and must survive; just the
  // attribute definition is taken back.
  database->startUndoRecord();
  block(blockId)->appendEntity(OdDbAttributeDefinition::createObject().get());
  EXPECT_TRUE(block(blockId, OdDb::kForRead)->hasAttributeDefinitions());
  database->undo();
  EXPECT_EQ(entities(blockId), (std::vector<OdDbObjectId>{kept}));
  // The flag was set by the append, so undo has to restore it together with the list.
  EXPECT_FALSE(block(blockId, OdDb::kForRead)->hasAttributeDefinitions());
}

// The move is all or nothing. A viewport cannot join an ordinary block, so its id spoils the whole
// call, although the entity listed before it would have been accepted.
TEST_F(BlockReferenceList, AssumeOwnershipChecksEveryIdFirst) {
  const OdDbObjectId blockId = newBlock(u"A");
  const OdDbObjectId moved = append(drawing->modelSpaceId);
  const OdDbObjectId viewport =
      block(drawing->modelSpaceId)->appendEntity(OdDbViewport::createObject().get());
  OdArray<OdDbObjectId> ids;
  ids.append(moved);
  ids.append(viewport);
  EXPECT_EQ(block(blockId)->assumeOwnershipOf(ids), eIllegalEntityType);
  // The entity checked first has not been moved: its owner and the target's list are as they were.
  EXPECT_EQ(moved.openObjectOrThrow()->ownerId(), drawing->modelSpaceId);
  EXPECT_TRUE(entities(blockId).empty());

  ids.removeAt(1);
  // A successful move changes three things together: the owner of the entity, the list it joins
  // and the list it leaves.
  EXPECT_EQ(block(blockId)->assumeOwnershipOf(ids), eOk);
  EXPECT_EQ(moved.openObjectOrThrow()->ownerId(), blockId);
  EXPECT_EQ(entities(blockId), (std::vector<OdDbObjectId>{moved}));
  EXPECT_EQ(entities(drawing->modelSpaceId), (std::vector<OdDbObjectId>{viewport}));

  const OdDbBlockTableRecordPtr loose = OdDbBlockTableRecord::createObject();
  // This failure comes back as a return value and is not thrown, as are the other results of
  // assumeOwnershipOf here.
  EXPECT_EQ(loose->assumeOwnershipOf(ids), eTheInvokedBlockTableRecordIsNotDatabaseResid);
}

// A graphics model writing "<notice> <drawable> <parent>" lines, and a node of it.
class RecordingModel : public OdTestGsModelBase {
public:
  using OdTestGsModelBase::onAdded;
  using OdTestGsModelBase::onErased;
  using OdTestGsModelBase::onModified;
  struct Notice {
    std::string what;
    OdGiDrawable* drawable;
    OdDbStub* parentId;
    // Compares the text and the pointers member by member, which lets the tests compare whole
    // vectors of notices in order.
    bool operator==(const Notice&) const = default;
  };
  std::vector<Notice> notices;
  void onAdded(OdGiDrawable* added, OdDbStub* parentId) override {
    notices.push_back({"added", added, parentId});
  }
  void onModified(OdGiDrawable* modified, OdDbStub* parentId) override {
    notices.push_back({"modified", modified, parentId});
  }
  void onErased(OdGiDrawable* erased, OdDbStub* parentId) override {
    notices.push_back({"erased", erased, parentId});
  }
};

class ModelNode : public OdGsCache {
public:
  // The model is not owned and has to outlive the node. In this test model() is the part that
  // matters, since it leads from a node to the model that receives the notices.
  explicit ModelNode(OdGsModel* model) : m_pModel(model) {}
  OdSmartPtr<OdGiDrawable> underlyingDrawable() const override { return nullptr; }
  void setDrawableNull() override {}
  OdGsModel* model() const override { return m_pModel; }

private:
  OdGsModel* m_pModel;
};

// An entity with a node of its own has its model told twice, erased under the old block and then
// added under the new one. An entity without a node is announced as added to the model of the
// target block, if that block is shown. When both are shown, the entity's model alone hears of the
// move.
TEST_F(BlockReferenceList, MovedEntitiesAreReportedToTheirGraphicsModels) {
  struct Row {
    const OdChar* from;
    const OdChar* to;
    bool blockShown;  // the target block has a node of the block model
    bool entityShown; // the entity has a node of the entity model
  };
  // clang-format off
  const Row rows[] = {
      {u"From1", u"To1", false, false},
      {u"From2", u"To2", true,  false},
      {u"From3", u"To3", false, true},
      {u"From4", u"To4", true,  true},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.from)));
    // New models for each row keep the notices apart. They are declared before the nodes that
    // point to them, so the nodes are destroyed first.
    OdStaticRxObject<RecordingModel> blockModel;
    OdStaticRxObject<RecordingModel> entityModel;
    const OdSmartPtr<ModelNode> blockNode = OdRxObjectImpl<ModelNode>::createObject(&blockModel);
    const OdSmartPtr<ModelNode> entityNode = OdRxObjectImpl<ModelNode>::createObject(&entityModel);
    const OdDbObjectId fromId = newBlock(row.from);
    const OdDbObjectId toId = newBlock(row.to);
    const OdDbObjectId entityId = append(fromId);
    // Kept as a bare pointer after the object is closed again; it serves to recognise the drawable
    // in the notices.
    OdGiDrawable* entity = entityId.openObjectOrThrow().get();
    if (row.blockShown)
      block(toId)->setGsNode(blockNode.get());
    if (row.entityShown)
      entityId.openObjectOrThrow(OdDb::kForWrite)->setGsNode(entityNode.get());

    OdArray<OdDbObjectId> ids;
    ids.append(entityId);
    ASSERT_EQ(block(toId)->assumeOwnershipOf(ids), eOk);
    EXPECT_EQ(entities(toId), (std::vector<OdDbObjectId>{entityId}));

    std::vector<RecordingModel::Notice> expected;
    if (row.entityShown) {
      // The order counts: the model must drop the drawable under its old parent before it gets it
      // under the new one.
      expected.push_back({"erased", entity, fromId.stub()});
      expected.push_back({"added", entity, toId.stub()});
    }
    EXPECT_EQ(entityModel.notices, expected);
    expected.clear();
    if (row.blockShown && !row.entityShown)
      expected.push_back({"added", entity, toId.stub()});
    EXPECT_EQ(blockModel.notices, expected);

    // The block and the entity live on in the drawing, so their nodes are detached before the
    // nodes and models of this row go out of scope.
    block(toId)->setGsNode(nullptr);
    entityId.openObjectOrThrow(OdDb::kForWrite)->setGsNode(nullptr);
  }
}

// --- external references ---

using XrefBlock = BlockFixture;

// Several conditions can hold at once, and the first that applies decides the status. The steps
// below add one after the other and give 0, 3, 5, 4, 1 and 2; the later states win over the flags
// that are already set.
TEST_F(XrefBlock, StatusIsTestedInOrder) {
  const OdDbObjectId blockId = newBlock(u"XR");
  EXPECT_EQ(block(blockId, OdDb::kForRead)->xrefStatus(), 0);
  OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(block(blockId).get());
  impl->m_flags |= OdDbBlockTableRecordImpl::kXref;
  EXPECT_EQ(block(blockId, OdDb::kForRead)->xrefStatus(), 3); // unreferenced
  impl->m_flags |= OdDbBlockTableRecordImpl::kReferenced;
  EXPECT_EQ(block(blockId, OdDb::kForRead)->xrefStatus(), 5); // unresolved
  // Without a path, loading on demand ends as "not found" and is not tried again.
  EXPECT_EQ(block(blockId)->resolveXrefOnDemand(), eFileNotFound);
  EXPECT_EQ(block(blockId)->resolveXrefOnDemand(), eOk);
  EXPECT_EQ(block(blockId, OdDb::kForRead)->xrefStatus(), 4);
  const OdDbDatabasePtr other = scope.newDatabase();
  // Attaching a database gives status 1 even though the earlier attempt to load ended as not
  // found.
  block(blockId)->setXrefDatabase(other.get());
  EXPECT_EQ(block(blockId, OdDb::kForRead)->xrefStatus(), 1);
  // Unloaded takes precedence over the attached database, so the status becomes 2 while the
  // database is still set.
  block(blockId)->setIsUnloaded(true);
  EXPECT_EQ(block(blockId, OdDb::kForRead)->xrefStatus(), 2);
  block(blockId)->setIsUnloaded(false);
  block(blockId)->setXrefDatabase(nullptr);
  EXPECT_FALSE(impl->isResolved());
}

// In each of the three cases wblockClone returns null, so the outcome is read from the id mapping:
// which id now stands for the source, and whether it counts as cloned.
TEST_F(XrefBlock, WriteBlockClonesLeaveOverlaysBehindAndReuseKnownXrefs) {
  const OdDbDatabasePtr destination = scope.newDatabase();
  Drawing target(destination.get());
  const OdDbObjectId firstOverlay = newBlock(u"Over1");
  const OdDbObjectId secondOverlay = newBlock(u"Over2");
  const OdDbObjectId site = newBlock(u"Site");
  for (const OdDbObjectId& overlay : {firstOverlay, secondOverlay})
    OdDbBlockTableRecordImpl::getImpl(block(overlay).get())->m_flags |=
        OdDbBlockTableRecordImpl::kXref | OdDbBlockTableRecordImpl::kOverlay;
  OdDbBlockTableRecordImpl::getImpl(block(site).get())->m_flags |= OdDbBlockTableRecordImpl::kXref;
  // The destination has a block of the same name before cloning starts. It must be found by name
  // and used, not copied again.
  const OdDbObjectId known =
      target.record<OdDbBlockTableRecord>(destination->getBlockTableId(), u"Site");
  const OdDbIdMappingImplPtr map =
      OdDbIdMappingImpl::createObject(destination.get(), database.get(), 0);
  map->setXrefBlockId(site);

  EXPECT_TRUE(block(firstOverlay, OdDb::kForRead)->wblockClone(*map).isNull());
  EXPECT_TRUE(block(secondOverlay, OdDb::kForRead)->wblockClone(*map).isNull());
  // A pair starts with just its key; lookup fills in the value and the state.
  OdDbIdPair first(firstOverlay);
  OdDbIdPair second(secondOverlay);
  ASSERT_TRUE(map->lookup(first));
  ASSERT_TRUE(map->lookup(second));
  EXPECT_TRUE(first.isCloned());
  EXPECT_TRUE(first.isPrimary());
  EXPECT_TRUE(second.isPrimary());
  EXPECT_EQ(first.value(), second.value());
  EXPECT_EQ(first.value().database(), destination.get());
  EXPECT_TRUE(block(first.value(), OdDb::kForRead)->isAnonymous());

  // An xref block the destination holds already is used as it is.
  EXPECT_TRUE(block(site, OdDb::kForRead)->wblockClone(*map).isNull());
  OdDbIdPair reused(site);
  ASSERT_TRUE(map->lookup(reused));
  EXPECT_EQ(reused.value(), known);
  // The pair is primary but neither cloned nor with a translated owner, which sets a block that
  // was there before apart from the overlays above.
  EXPECT_FALSE(reused.isCloned());
  EXPECT_TRUE(reused.isPrimary());
  EXPECT_FALSE(reused.isOwnerXlated());
}

TEST_F(XrefBlock, NamesOfBoundBlocks) {
  using Impl = OdDbBlockTableRecordImpl;
  // The number passed is 2 and the prefix is "X". Binding joins them as "X$2$Door", resolving as
  // "X|Door"; a star name gets "|REF" behind it when resolved and stays as it is when bound. An
  // xref keeps its name, and an overlay is renamed in modes 4 and 1 but not in mode 2.
  struct Row {
    const char* what;
    OdUInt8 flags;
    const OdChar* name;
    OdInt32 context;
    OdInt32 mode;
    bool renamed;
    const OdChar* result;
  };
  // clang-format off
  const Row rows[] = {
      {"xref keeps its name",           Impl::kXref,                 u"Site",  3, 4, false, u"Site"},
      {"overlay in mode 4",             Impl::kXref | Impl::kOverlay, u"Over", 3, 4, true,  u"X$2$Over"},
      {"overlay in mode 1 numbers too", Impl::kXref | Impl::kOverlay, u"Over", 3, 1, true,  u"X$2$Over"},
      {"overlay in mode 2 keeps it",    Impl::kXref | Impl::kOverlay, u"Over", 3, 2, false, u"Over"},
      {"star name resolved by prefix",  0,                           u"*D",    4, 3, true,  u"*D|REF"},
      {"star name bound",               0,                           u"*D",    3, 4, true,  u"*D"},
      {"plain block bound",             0,                           u"Door",  3, 4, true,  u"X$2$Door"},
      {"plain block resolved",          0,                           u"Door",  4, 3, true,  u"X|Door"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject();
    Impl* impl = Impl::getImpl(record.get());
    // Sets the name without the checks and numbering of setName, so that "*D" reaches the renaming
    // exactly as the row gives it.
    impl->setNameRaw(OdString(row.name));
    impl->m_flags |= row.flags;
    EXPECT_EQ(impl->renameForBind(row.context, row.mode, OdString(row.name), 2, OdString(u"X")),
              row.renamed);
    EXPECT_EQ(record->getName(), OdString(row.result));
    // After this renaming the base name and the full name are the same, even for a star name such
    // as "*D|REF".
    EXPECT_EQ(impl->baseName(), OdString(row.result));
  }
}

// The state remembers that loading failed for one path. Setting the same path again gives no
// reason for a new attempt and keeps it; a different path clears it.
TEST_F(XrefBlock, ANewPathClearsTheNotFoundState) {
  const OdDbObjectId blockId = newBlock(u"XR");
  OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(block(blockId).get());
  block(blockId)->setPathName(OdString(u"a.dwg"));
  impl->m_stateFlags |= OdDbBlockTableRecordImpl::kXrefNotFound;
  block(blockId)->setPathName(OdString(u"a.dwg"));
  EXPECT_TRUE(impl->m_stateFlags & OdDbBlockTableRecordImpl::kXrefNotFound);
  block(blockId)->setPathName(OdString(u"b.dwg"));
  EXPECT_FALSE(impl->m_stateFlags & OdDbBlockTableRecordImpl::kXrefNotFound);
  EXPECT_EQ(block(blockId, OdDb::kForRead)->pathName(), OdString(u"b.dwg"));
  EXPECT_TRUE(impl->m_xrefPath.isRegistered());

  block(blockId)->appendNestedXrefId(drawing->paperSpaceId);
  // The first removal finds the nested id; the second returns false because it is gone.
  EXPECT_TRUE(block(blockId)->removeNestedXrefId(drawing->paperSpaceId));
  EXPECT_FALSE(block(blockId)->removeNestedXrefId(drawing->paperSpaceId));
}

// --- block record filing ---

using BlockRecordFiling = BlockFixture;

// What a version does not carry must come back as the default of a new record and not as the
// source's value, so each expectation depends on the version of the row.
TEST_F(BlockRecordFiling, RecordsReadBackEqual) {
  const OdDbObjectId blockId = newBlock(u"Door");
  const OdDbObjectId reference = append(drawing->modelSpaceId);
  {
    const OdDbBlockTableRecordPtr record = block(blockId);
    record->setOrigin(OdGePoint3d(1, 2, 3));
    record->setComments(OdString(u"a door"));
    record->setBlockScaling(1);
    record->setExplodable(false);
    record->setBlockInsertUnits(4);
    OdBinaryData preview;
    preview.append(7);
    record->setPreviewIcon(preview);
    record->setPathName(OdString(u"door.dwg"));
    record->addBlockReferenceId(reference);
  }
  struct Row {
    OdDb::FilerType kind;
    OdDb::DwgVersion version;
  };
  // The first file write makes the block begin and end, which the copy then carries too.
  const Row rows[] = {{OdDb::kFileFiler, OdDb::kAC1014},
                      {OdDb::kFileFiler, OdDb::kAC1015},
                      {OdDb::kFileFiler, OdDb::kAC1018b},
                      {OdDb::kFileFiler, OdDb::kAC1021},
                      {OdDb::kCopyFiler, OdDb::kCurrentVersion}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version));
    SCOPED_TRACE(int(row.kind));
    const OdSmartPtr<OdTestDwgFiler> filer =
        OdTestDwgFiler::create(row.kind, row.version, database.get());
    // Opened for writing although it is being filed, because the first file write adds the block
    // begin and end to the record.
    block(blockId)->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbBlockTableRecordPtr copy = OdDbBlockTableRecord::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    const OdDbBlockTableRecordPtr source = block(blockId, OdDb::kForRead);
    EXPECT_EQ(copy->getName(), source->getName());
    EXPECT_TRUE(copy->origin().isEqualTo(source->origin()));
    EXPECT_EQ(copy->pathName(), source->pathName());
    // Comments and the reference list are carried by versions after AC1014; reading that one gives
    // an empty comment and no references.
    const bool withList = row.version > OdDb::kAC1014;
    EXPECT_EQ(copy->comments(), withList ? source->comments() : OdString());
    EXPECT_EQ(copy->hasBlockReferences(), withList);
    // Scaling, explodability and insert units need a version after AC1018b. Without them the copy
    // shows 0, true and 0, where the source has 1, false and 4.
    const bool withSettings = row.version > OdDb::kAC1018b;
    EXPECT_EQ(copy->blockScaling(), withSettings ? 1 : 0);
    EXPECT_EQ(copy->explodable(), !withSettings);
    EXPECT_EQ(copy->blockInsertUnits(), withSettings ? 4 : 0);
    const OdDbBlockTableRecordImpl* copied = OdDbBlockTableRecordImpl::getImpl(copy.get());
    const OdDbBlockTableRecordImpl* original = OdDbBlockTableRecordImpl::getImpl(source.get());
    EXPECT_EQ(copied->m_blockBeginId, original->m_blockBeginId);
    EXPECT_EQ(copied->m_blockEndId, original->m_blockEndId);
    // Rules out the case in which both ids were null and the comparison above passed for nothing.
    EXPECT_FALSE(copied->m_blockBeginId.isNull());
  }
}

// On loading an old format the block begin may have the wrong owner and a fuller name than the
// record. Completion gives it back to its block and takes over its name if that starts with a
// star: "*D3" becomes the full name and "*D" the base name.
TEST_F(BlockRecordFiling, OldFormatLoadTakesOverTheBlockBeginsOwnerAndStarName) {
  struct Row {
    const char* what;
    const OdChar* recordName;
    const OdChar* beginName;
    const OdChar* name;
    const OdChar* baseName;
  };
  // clang-format off
  const Row rows[] = {
      {"plain record takes a star name",    u"Plain",  u"*D3",   u"*D3",    u"*D"},
      {"star record takes the full name",   u"*U",     u"*U7",   u"*U7",    u"*U"},
      {"no name on the block begin",        u"Empty",  u"",      u"Empty",  u"Empty"},
      {"a name without a star is ignored",  u"Other",  u"Named", u"Other",  u"Other"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdDbObjectId blockId = newBlock(row.recordName);
    OdDbObjectId beginId;
    {
      const OdDbObjectPtr begin = block(blockId)->openBlockBegin(OdDb::kForWrite);
      // Written straight into the block begin, so that its name can differ from that of the
      // record, as the rows require.
      static_cast<OdDbBlockBeginImpl*>(OdDbObjectImpl::getImpl(begin.get()))->m_name =
          row.beginName;
      beginId = begin->objectId();
    }
    // Gives the block begin a false owner through its stub; completion has to set it back to the
    // block.
    beginId.stub()->setOwner(drawing->modelSpaceId);
    block(blockId)->completeOldFormatLoad(OdDb::kDwg, OdDb::kAC1015);
    EXPECT_EQ(beginId.stub()->owner(), blockId);
    EXPECT_EQ(nameOf(blockId), OdString(row.name));
    EXPECT_EQ(OdDbBlockTableRecordImpl::getImpl(block(blockId).get())->baseName(),
              OdString(row.baseName));
  }
  const OdDbObjectId misplaced = newBlock(u"Misplaced");
  // A test entity takes the place of the block begin. Completion recognises the wrong class and
  // throws instead of using it.
  OdDbBlockTableRecordImpl::getImpl(block(misplaced).get())->m_blockBeginId = append(misplaced);
  EXPECT_EQ(
      odTestCodeOf([&] { block(misplaced)->completeOldFormatLoad(OdDb::kDwg, OdDb::kAC1015); }),
      eNotThatKindOfClass);
}

// Both blocks hold two entities. The layout block writes them when the context is a clone of
// selected objects and writes a count of 0 in the other context; the plain block writes its two in
// either event tested here.
TEST_F(BlockRecordFiling, LayoutBlocksGoToWriteBlockClonesOnlyForSelectedObjects) {
  const OdDbObjectId sheetId = newBlock(u"Sheet");
  const OdDbObjectId plainId = newBlock(u"Plain");
  for (const OdDbObjectId& blockId : {sheetId, plainId}) {
    append(blockId);
    append(blockId);
  }
  // Any object stands for the layout here.
  block(sheetId)->setLayoutId(drawing->layerZeroId);
  struct Row {
    const char* what;
    OdDbObjectId blockId;
    OdInt32 context;
    OdInt32 count;
  };
  const Row rows[] = {{"layout block, selected objects", sheetId, OdDb::kDcWblkObjects, 2},
                      {"layout block, other context", sheetId, OdDb::kDcWriteBlock, 0},
                      {"other block, other context", plainId, OdDb::kDcWriteBlock, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OdStaticRxObject<OdTestContextMapping> mapping(row.context);
    const OdDbBlockTableRecordPtr record = block(row.blockId, OdDb::kForRead);
    OdStaticRxObject<OdTestWblockFiler> base(mapping, database.get());
    // The base class part is written to a filer of its own to find out how long it is. That length
    // is the offset at which the block record's own data starts in the full output.
    record->OdDbSymbolTableRecord::writeDwgFields(&base);
    OdStaticRxObject<OdTestWblockFiler> full(mapping, database.get());
    record->writeDwgFields(&full);
    full.seek(static_cast<OdInt64>(base.tell()), OdDb::kSeekFromStart);
    // Five flags come before the block begin id, and the entity count follows directly after it.
    // They are read past just to reach those two.
    for (int flag = 0; flag < 5; ++flag)
      full.readBool();
    EXPECT_EQ(full.readHardOwnershipId(),
              OdDbBlockTableRecordImpl::getImpl(record.get())->m_blockBeginId);
    EXPECT_EQ(full.readInt32(), row.count);
  }
}

// The record keeps "*U" as its base name and "*U0" as its full name. Reading "*U0" from a file
// must split it into the same two parts.
TEST_F(BlockRecordFiling, AnonymousNamesSplitOnRead) {
  const OdDbObjectId blockId = newBlock(u"*U");
  ASSERT_EQ(nameOf(blockId), OdString(u"*U0"));
  // A file stores the full name as the record name.
  OdDbSymbolTableRecordImpl::getImpl(block(blockId).get())->m_name = u"*U0";
  const OdSmartPtr<OdTestDwgFiler> filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, database.get());
  block(blockId)->writeDwgFields(filer.get());
  filer->rewind();
  const OdDbBlockTableRecordPtr copy = OdDbBlockTableRecord::createObject();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  EXPECT_EQ(copy->getName(), OdString(u"*U0"));
  EXPECT_EQ(OdDbBlockTableRecordImpl::getImpl(copy.get())->baseName(), OdString(u"*U"));
}

// The keys lead from the outer dictionary to the record inside it, starting at the object's
// extension dictionary.
OdArray<OdString> editDataKeys() {
  OdArray<OdString> keys;
  keys.append(OdString(u"AcDbBlockTableRecordData"));
  keys.append(OdString(u"Edit"));
  return keys;
}

// AC1018b has no place for these settings, so saving puts them into extra data on the record and
// loading takes them back. The test saves, resets the fields and loads again.
TEST_F(BlockRecordFiling, SettingsRoundTripThroughOlderReleases) {
  const OdDbObjectId blockId = newBlock(u"Door");
  const OdDbObjectId plainId = newBlock(u"Plain");
  {
    const OdDbBlockTableRecordPtr record = block(blockId);
    record->setExplodable(false);
    record->setBlockScaling(1);
    record->setBlockInsertUnits(6);
    OdDbBlockTableRecordImpl::getImpl(record.get())
        ->decomposeForSave(record.get(), OdDb::kDwg, OdDb::kAC1018b);
    const OdDbBlockTableRecordPtr plain = block(plainId);
    OdDbBlockTableRecordImpl::getImpl(plain.get())
        ->decomposeForSave(plain.get(), OdDb::kDwg, OdDb::kAC1018b);
  }
  // The default settings need no round-trip data.
  EXPECT_TRUE(block(plainId, OdDb::kForRead)->extensionDictionary().isNull());
  const OdDbBlockTableRecordPtr record = block(blockId);
  OdDbXrecordPtr xrecord = oddbOpenXrecordByPath(record.get(), editDataKeys(), false);
  ASSERT_FALSE(xrecord.isNull());
  std::vector<OdInt16> values;
  for (OdResBufPtr item = xrecord->getResBufChain(); !item.isNull(); item = item->next())
    values.push_back(item->getInt16());
  // The insert units, 6, are not among these three numbers, yet they are restored below. They
  // travel by another way than this xrecord.
  EXPECT_EQ(values, (std::vector<OdInt16>{0, 1, 0}));
  xrecord.release();

  OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record.get());
  // Back to the defaults, so that the values checked after the load must come from the saved data.
  impl->m_explodable = true;
  impl->m_blockScaling = 0;
  impl->m_insertUnits = 0;
  impl->composeForLoad(record.get(), OdDb::kDwg, OdDb::kAC1018b, nullptr);
  EXPECT_FALSE(impl->m_explodable);
  EXPECT_EQ(impl->m_blockScaling, 1);
  EXPECT_EQ(impl->m_insertUnits, 6);
  // Loading uses up the data: the xrecord is gone once its values are back in the fields.
  EXPECT_TRUE(oddbOpenXrecordByPath(record.get(), editDataKeys(), false).isNull());
}

// The "AcDbDynamicBlockTrueName" data: the application, then the true name when given.
void setTrueName(OdDbObject* record, const OdChar* trueName) {
  const OdResBufPtr chain = OdResBuf::newRb(1001);
  chain->setString(OdString(u"AcDbDynamicBlockTrueName"));
  if (trueName) {
    const OdResBufPtr name = OdResBuf::newRb(1000);
    name->setString(OdString(trueName));
    chain->setNext(name.get());
  }
  record->setXData(chain.get());
}

// Gives an empty string both when there is no such data and when the chain ends after the
// application name, so the two cases look alike to the caller.
OdString trueNameOf(const OdDbObject* record) {
  const OdResBufPtr chain = record->getXData(OdString(u"AcDbDynamicBlockTrueName"));
  return chain.isNull() || chain->next().isNull() ? OdString() : chain->next()->getString();
}

TEST_F(BlockRecordFiling, DynamicBlocksKeepTheirTrueNameThroughOlderReleases) {
  drawing->record<OdDbRegAppTableRecord>(database->getRegAppTableId(), u"AcDbDynamicBlockTrueName");
  // Holds a name that one of the load cases below wants for itself.
  newBlock(u"Taken");
  struct SaveCase {
    const OdChar* name;
    const OdChar* trueName; // null: the data has no second item
    OdDb::DwgVersion version;
    bool becomesAnonymous;
    const OdChar* storedTrueName;
  };
  // clang-format off
  const SaveCase saves[] = {
      {u"Door",   u"Door",  OdDb::kAC1021, true,  u"Door"},
      {u"Window", u"Stale", OdDb::kAC1021, true,  u"Window"},
      {u"Gate",   nullptr,  OdDb::kAC1021, false, u""},
      {u"Fence",  u"Fence", OdDb::kAC1024, false, u"Fence"},
  };
  // clang-format on
  for (const SaveCase& c : saves) {
    SCOPED_TRACE(narrow(OdString(c.name)));
    const OdDbBlockTableRecordPtr record = block(newBlock(c.name));
    setTrueName(record.get(), c.trueName);
    OdDbBlockTableRecordImpl::getImpl(record.get())
        ->decomposeForSave(record.get(), OdDb::kDwg, c.version);
    EXPECT_EQ(record->isAnonymous(), c.becomesAnonymous);
    EXPECT_EQ(record->getName().charAt(0) == u'*', c.becomesAnonymous);
    EXPECT_EQ(trueNameOf(record.get()), OdString(c.storedTrueName));
  }

  struct LoadCase {
    const OdChar* trueName;
    const OdChar* expectedName; // null: the record stays anonymous
  };
  // clang-format off
  const LoadCase loads[] = {
      {u"Stair",  u"Stair"},
      {u"Taken",  nullptr},  // another record holds the name
      {u"*Other", nullptr},
      {u"",       nullptr},
  };
  // clang-format on
  for (const LoadCase& c : loads) {
    SCOPED_TRACE(narrow(OdString(c.trueName)));
    const OdDbBlockTableRecordPtr record = block(newBlock(u"*U"));
    setTrueName(record.get(), c.trueName);
    OdDbBlockTableRecordImpl::getImpl(record.get())
        ->composeForLoad(record.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
    EXPECT_EQ(record->isAnonymous(), c.expectedName == nullptr);
    if (c.expectedName) {
      EXPECT_EQ(record->getName(), OdString(c.expectedName));
    }
  }
}

// --- record positions ---

using TableRecordIndex = BlockFixture;

// The first layer of the drawing has index 0 and each added one the next. Index and id must lead
// to each other: "Walls" gives 1, and 1 gives "Walls".
TEST_F(TableRecordIndex, PositionsAreTheOrderOfAdding) {
  const OdDbObjectId walls =
      drawing->record<OdDbLayerTableRecord>(database->getLayerTableId(), u"Walls");
  EXPECT_EQ(oddbLayerIndex(drawing->layerZeroId, database.get()), 0);
  EXPECT_EQ(oddbLayerIndex(walls, database.get()), 1);
  EXPECT_EQ(oddbLayerIdAtIndex(1, database.get(), OdDbObjectId()), walls);
  // The number of entries is beyond them: the default id.
  EXPECT_EQ(oddbLayerIdAtIndex(2, database.get(), drawing->layerZeroId), drawing->layerZeroId);
  // ByBlock and ByLayer are kept apart from the linetype table's entries.
  EXPECT_EQ(oddbLinetypeIndex(drawing->continuousId, database.get()), 0);
  // A linetype is no entry of the layer table. Asking for its layer index throws instead of
  // returning some number.
  EXPECT_EQ(odTestCodeOf([&] { oddbLayerIndex(drawing->continuousId, database.get()); }),
            eInvalidKey);
  // This lookup takes no default id, so where there is no entry it answers null.
  EXPECT_TRUE(oddbPlotStyleNameIdAtIndex(0, database.get()).isNull());
}

// --- block record audit ---

using BlockRecordAudit = BlockFixture;

// A new block has neither a block begin nor an end. The audit in fix mode finds both missing and
// creates them, and a second audit with a fresh record of errors must find nothing left to fix.
TEST_F(BlockRecordAudit, MissingBlockBeginIsRecreated) {
  const OdDbObjectId blockId = newBlock(u"A");
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  block(blockId)->audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 2); // begin and end
  EXPECT_EQ(audit.errorsFixed(), 2);
  const OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(block(blockId).get());
  EXPECT_FALSE(impl->m_blockBeginId.isNull());
  EXPECT_FALSE(impl->m_blockEndId.isNull());
  OdTestAuditInfo again;
  again.setFixMode(true);
  block(blockId)->audit(&again);
  EXPECT_EQ(again.errorsFound(), 0);
}

TEST_F(BlockRecordAudit, AnonymousFlagFollowsTheName) {
  const OdDbObjectId numbered = newBlock(u"*U");
  const OdDbObjectId layoutBlock = newBlock(u"*Paper_Space");
  // Makes both objects beforehand. Otherwise the audit would count two errors for each block and
  // hide the one that matters here.
  for (const OdDbObjectId& id : {numbered, layoutBlock}) {
    block(id)->openBlockBegin();
    block(id)->openBlockEnd();
  }
  // The complement is computed as an int, so it is cast back to the width of the flags. Just the
  // anonymous bit is cleared, and the name stays "*U0".
  OdDbBlockTableRecordImpl::getImpl(block(numbered).get())->m_flags &=
      OdUInt8(~OdDbBlockTableRecordImpl::kAnonymous);
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  block(numbered)->audit(&audit);
  block(layoutBlock)->audit(&audit);
  // One audit covers both blocks and finds a single error. The flag is restored for "*U0", and the
  // numbered paper space name is accepted as not anonymous.
  EXPECT_EQ(audit.errorsFound(), 1);
  EXPECT_TRUE(block(numbered, OdDb::kForRead)->isAnonymous());
  EXPECT_FALSE(block(layoutBlock, OdDb::kForRead)->isAnonymous());
}

} // namespace
