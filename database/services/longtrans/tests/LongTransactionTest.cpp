// Long transactions: check-out clones a block's entities into another block for an edit in
// place (sources hidden, the edited reference on a locked RefEdit layer), abort throws the edit
// away, and check-in writes the edits back under the sources' ids.

#include "database/services/longtrans/OdApLongTransactionManager.h"
#include "database/services/longtrans/OdDbLongTransaction.h"
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/text/OdDbText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbobject_test::DatabaseEngineScope;
using LT = OdDbLongTransaction;

// The block comes back open for write, which appendEntity needs. An id that does not open throws
// and so fails the test.
OdDbBlockTableRecordPtr openBlock(const OdDbObjectId& id) {
  return OdDbBlockTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
}

OdDbObjectId addLayer(OdDbDatabase* database, const OdString& name) {
  const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(name);
  return oddbSymbolTableAdd(database->getLayerTableId(), layer.get());
}

OdDbObjectId lookup(const OdDbObjectId& tableId, const OdString& name) {
  return OdDbSymbolTable::cast(tableId.openObjectOrThrow())->getAt(name);
}

// The second argument lets erased lines open as well. The id must be that of a line, since the
// result of the cast is used unchecked.
OdGePoint3d endOf(const OdDbObjectId& id) {
  return OdDbLine::cast(id.openObjectOrThrow(OdDb::kForRead, true))->endPoint();
}

// Erased objects are not asked for here, unlike in endOf, so a call on a source also shows that
// the source is still alive.
bool visible(const OdDbObjectId& id) {
  return OdDbEntity::cast(id.openObjectOrThrow())->visibility() == OdDb::kVisible;
}

// The live entities of a block.
std::vector<OdDbObjectId> entitiesOf(const OdDbObjectId& blockId) {
  std::vector<OdDbObjectId> ids;
  for (OdDbObjectIteratorPtr it = openBlock(blockId)->newIterator(); !it->done(); it->step())
    ids.push_back(it->objectId());
  return ids;
}

// Logs the reactor calls by name, so a test can compare both their order and their number with one
// expected list.
class Recorder : public OdApLongTransactionReactor {
public:
  std::vector<std::string> log;
  bool veto = false;
  void beforeCheckOut(OdDbLongTransaction&, OdArray<OdDbObjectId>&) override {
    log.push_back("beforeCheckOut");
    // Copied on each call, because the manager clears m_vetoed again while `veto` keeps what the
    // test asked for.
    m_vetoed = veto;
  }
  void afterCheckOut(OdDbLongTransaction&) override { log.push_back("afterCheckOut"); }
  void beforeCheckIn(OdDbLongTransaction&) override { log.push_back("beforeCheckIn"); }
  void afterCheckIn(OdDbLongTransaction&) override { log.push_back("afterCheckIn"); }
  void onAbort(OdDbLongTransaction&) override { log.push_back("onAbort"); }
};

// Block "B" holds a visible and an invisible line; model space holds a reference of it on
// layer "WALLS".
struct LongTransactionFixture {
  // The block must be in the table before addLine can open it, and the reference gets its block
  // and layer before it goes into model space. The lines end at (10,0,0) and (0,10,0), as cloneOf
  // tells them apart by end point.
  LongTransactionFixture() {
    database = services.createDatabase(true, 0);
    manager = oddbLongTransactionManager();
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(u"B"));
    blockId = oddbSymbolTableAdd(database->getBlockTableId(), block.get());
    first = addLine(OdGePoint3d(10, 0, 0), true);
    second = addLine(OdGePoint3d(0, 10, 0), false);
    walls = addLayer(database.get(), OdString(u"WALLS"));
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(database.get());
    reference->setBlockTableRecord(blockId);
    reference->setLayerId(walls);
    openBlock(database->getModelSpaceId())->appendEntity(reference.get());
    referenceId = reference->objectId();
    errors = OdDbIdMapping::createObject();
    recorder = OdRxObjectImpl<Recorder>::createObject();
    manager->attachReactor(recorder.get());
  }
  // The manager is shared by the process and not owned by the fixture, so the recorder is taken
  // off its list before the fixture lets go of it.
  ~LongTransactionFixture() { manager->detachReactor(recorder.get()); }

  // The start point is left at its default, so the end point is what identifies a line made here.
  OdDbObjectId addLine(const OdGePoint3d& end, bool isVisible) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(database.get());
    line->setEndPoint(end);
    line->setVisibility(isVisible ? OdDb::kVisible : OdDb::kInvisible);
    openBlock(blockId)->appendEntity(line.get());
    return line->objectId();
  }
  // A null id in the list reaches the manager as the separator between primary and secondary ids.
  // The new transaction's id lands in `transactionId`, where a later check-out of the same fixture
  // overwrites it.
  OdResult checkOut(const std::vector<OdDbObjectId>& list,
                    OdDbObjectId editedRef = OdDbObjectId()) {
    OdArray<OdDbObjectId> ids;
    for (const OdDbObjectId& id : list)
      ids.append(id);
    return manager->checkOutObjects(transactionId, ids, database->getModelSpaceId(), *errors,
                                    editedRef);
  }
  OdSmartPtr<LT> transaction() const { return LT::cast(transactionId.openObjectOrThrow()); }
  // Finds the clone by geometry: a work-set object in model space that ends where the source ends.
  // It has to be called before the test moves or erases the clone. With several matches the last
  // in id order wins; with none the id is null.
  OdDbObjectId cloneOf(const OdDbObjectId& source) const {
    OdDbObjectId clone;
    const OdSmartPtr<LT> opened = transaction();
    for (OdDbLongTransWorkSetIteratorPtr it = opened->newWorkSetIterator(); !it->isDone();
         it->next()) {
      const OdDbObjectPtr object = it->currentId().openObjectOrThrow();
      // The owner is compared first, so an object still in block "B" cannot match itself, and
      // endOf runs just for objects in model space.
      if (object->ownerId() == database->getModelSpaceId() &&
          endOf(it->currentId()) == endOf(source))
        clone = it->currentId();
    }
    return clone;
  }

  // Members are built in this order and destroyed in reverse, so the engine scope begins before
  // the services and the database exist and ends after they are gone.
  DatabaseEngineScope scope;
  OdStaticRxObject<ExHostAppServices> services;
  OdDbDatabasePtr database;
  OdApLongTransactionManager* manager = nullptr;
  OdDbObjectId blockId;
  OdDbObjectId first;
  OdDbObjectId second;
  OdDbObjectId walls;
  OdDbObjectId referenceId;
  OdDbObjectId transactionId;
  OdDbIdMappingPtr errors;
  OdSmartPtr<Recorder> recorder;
};

// Goes through check-out and abort without an edit in between: first the changes made by the
// check-out are checked, then that the abort takes them back.
TEST(LongTransaction, CheckOutHidesTheSourcesAndAbortBringsThemBack) {
  LongTransactionFixture f;
  ASSERT_NE(f.manager, nullptr);
  ASSERT_EQ(f.checkOut({f.first, f.second}, f.referenceId), eOk);
  EXPECT_EQ(f.recorder->log, (std::vector<std::string>{"beforeCheckOut", "afterCheckOut"}));
  EXPECT_EQ(f.manager->activeTransaction(f.database.get()), f.transactionId);
  // The long transaction is an object in the database, not an open database transaction, so the
  // count must be back at 0 once the check-out returns.
  EXPECT_EQ(f.database->numActiveTransactions(), 0);
  {
    // The braces let go of the transaction object before abortEdit has to erase it.
    const OdSmartPtr<LT> transaction = f.transaction();
    EXPECT_EQ(transaction->originBlock(), f.blockId);
    EXPECT_EQ(transaction->destinationBlock(), f.database->getModelSpaceId());
    EXPECT_EQ(transaction->type(), LT::kSameDb);
  }
  // The clones' ids are taken now, because the abort erases the transaction through which cloneOf
  // finds them.
  const OdDbObjectId firstClone = f.cloneOf(f.first);
  const OdDbObjectId secondClone = f.cloneOf(f.second);
  ASSERT_FALSE(firstClone.isNull());
  ASSERT_FALSE(secondClone.isNull());
  EXPECT_TRUE(f.transaction()->isInWorkSet(firstClone));
  // The visible source is hidden; the edited reference sits on a new locked layer.
  EXPECT_FALSE(visible(f.first));
  // A new drawing has no RefEdit layer yet, so the first number tried, 0, is free.
  const OdDbObjectId refEdit = lookup(f.database->getLayerTableId(), OdString(u"WALLS-RefEdit0"));
  ASSERT_FALSE(refEdit.isNull());
  EXPECT_TRUE(OdDbLayerTableRecord::cast(refEdit.openObjectOrThrow())->isLocked());
  EXPECT_EQ(OdDbEntity::cast(f.referenceId.openObjectOrThrow())->layerId(), refEdit);

  // `keepObjects` stays false, so the clones have to be erased together with the transaction.
  ASSERT_EQ(f.manager->abortEdit(f.transactionId), eOk);
  EXPECT_TRUE(visible(f.first));
  EXPECT_FALSE(visible(f.second)); // invisible before check-out, invisible after
  EXPECT_TRUE(firstClone.isErased());
  EXPECT_TRUE(secondClone.isErased());
  EXPECT_TRUE(refEdit.isErased());
  EXPECT_EQ(OdDbEntity::cast(f.referenceId.openObjectOrThrow())->layerId(), f.walls);
  EXPECT_TRUE(f.manager->activeTransaction(f.database.get()).isNull());
  EXPECT_TRUE(f.transactionId.isErased());
  EXPECT_EQ(f.recorder->log.back(), "onAbort");
}

// A dependency of the associative framework: only its class name matters to the check-out.
class AssocDependency : public OdDbObject {
  OD_RX_DECLARE_CLASS(AssocDependency);

public:
  // A plain OdDbObjectImpl is enough, as the class has no data of its own.
  AssocDependency() : OdDbObject(new OdDbObjectImpl) {}
};

OD_RX_DEFINE_CLASS(AssocDependency, OdDbObject, nullptr, .className = u"AcDbAssocDependency")

// A dimension with a dependency reactor is left out silently when its block holds an
// associative network, and checked out like any entity otherwise.
TEST(LongTransaction, AssociativeDimensionsOfANetworkStayBehind) {
  // Registers the class for one pass of the loop. The scope object is declared after the fixture,
  // so the class is registered once the engine runs and unregistered before the fixture is torn
  // down.
  struct ClassScope {
    ClassScope() { AssocDependency::rxInit(); }
    ~ClassScope() { AssocDependency::rxUninit(); }
  };
  for (const bool network : {true, false}) {
    SCOPED_TRACE(network ? "network" : "no network");
    // A new fixture on each pass keeps the network dictionary of the first pass out of the second.
    LongTransactionFixture f;
    const ClassScope dependencyClass;
    const OdSmartPtr<AssocDependency> dependency(new AssocDependency, kOdRxObjAttach);
    const OdDbObjectId dependencyId = f.database->addObject(dependency.get());
    // The lambda lets go of the dimension when it returns, so the check-out does not meet an
    // object still held open for write.
    const OdDbObjectId dimensionId = [&] {
      const OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::createObject();
      dimension->setDatabaseDefaults(f.database.get());
      dimension->setSecondExtensionOrigin(OdGePoint3d(5, 0, 0));
      openBlock(f.blockId)->appendEntity(dimension.get());
      // Both passes attach the dependency, so the network dictionary is the one thing that differs
      // between them.
      dimension->addPersistentReactor(dependencyId);
      return dimension->objectId();
    }();
    if (network) {
      const OdDbBlockTableRecordPtr block = openBlock(f.blockId);
      // The extension dictionary has to exist before its id can be opened. The dictionary entered
      // under ACAD_ASSOCNETWORK is empty, so its presence alone must make the difference.
      block->createExtensionDictionary();
      const OdDbDictionaryPtr extension =
          OdDbDictionary::cast(block->extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
      extension->setEntry(OdString(u"ACAD_ASSOCNETWORK"), OdDbDictionary::createObject().get());
    }
    ASSERT_EQ(f.checkOut({f.first, dimensionId}), eOk);
    std::size_t dimensionClones = 0;
    std::size_t clones = 0;
    for (OdDbLongTransWorkSetIteratorPtr it = f.transaction()->newWorkSetIterator(); !it->isDone();
         it->next()) {
      ++clones;
      if (!OdDbDimension::cast(it->currentId().openObjectOrThrow().get()).isNull())
        ++dimensionClones;
    }
    // With the network just the line is cloned, giving 1 clone and 0 dimensions; without it both
    // objects are, giving 2 clones and 1 dimension.
    EXPECT_EQ(dimensionClones, network ? 0u : 1u);
    EXPECT_EQ(clones, network ? 1u : 2u);
    // Left out silently: no entry in the error map.
    OdDbIdPair pair(dimensionId);
    if (network)
      EXPECT_FALSE(f.errors->lookup(pair));
    ASSERT_EQ(f.manager->abortEdit(f.transactionId), eOk);
  }
}

// The cases share one fixture, so a refusal must also leave the drawing fit for the next attempt.
TEST(LongTransaction, RefusalsLeaveNoTransaction) {
  LongTransactionFixture f;
  // This line lies in model space, so a list that joins it with `f.first` from block "B" has two
  // owners.
  const OdDbObjectId elsewhere = [&] {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(f.database.get());
    openBlock(f.database->getModelSpaceId())->appendEntity(line.get());
    return line->objectId();
  }();
  struct Case {
    const char* what;
    std::vector<OdDbObjectId> ids;
    OdResult result;
  };
  const std::vector<Case> cases = {
      {"no ids", {}, eInvalidInput},
      {"two owners", {f.first, elsewhere}, eInvalidOwnerObject},
      // Only secondary ids: nothing to carry the draw order of.
      {"separator first", {OdDbObjectId(), f.first}, eInvalidIndex},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    EXPECT_EQ(f.checkOut(entry.ids), entry.result);
    EXPECT_TRUE(f.manager->activeTransaction(f.database.get()).isNull());
    // A refusal that comes after work has begun must have ended the database's own transaction
    // too, not just left the current long transaction null.
    EXPECT_EQ(f.database->numActiveTransactions(), 0);
    EXPECT_TRUE(visible(f.first));
  }
  OdArray<OdDbObjectId> ids;
  ids.append(f.first);
  // The manager is called directly, because the fixture's checkOut passes model space and cannot
  // give a null destination.
  EXPECT_EQ(
      f.manager->checkOutObjects(f.transactionId, ids, OdDbObjectId(), *f.errors, OdDbObjectId()),
      eInvalidInput);

  // An excluded class: 198 with the id in the error map, unmapped.
  EXPECT_EQ(f.manager->excludeClass(nullptr), eNullObjectPointer);
  // An exclusion covers derived classes, so excluding the entity class would shut out all
  // entities; the manager refuses it.
  EXPECT_EQ(f.manager->excludeClass(OdDbEntity::classDescriptor()), eWrongObjectType);
  // This comes last in the test: from here on the manager refuses lines, and its interface has no
  // call that lifts an exclusion.
  EXPECT_EQ(f.manager->excludeClass(OdDbLine::classDescriptor()), eOk);
  EXPECT_TRUE(f.manager->isClassExcluded(OdDbLine::classDescriptor()));
  EXPECT_EQ(f.checkOut({f.first}), eEntityIsExcludedFromLongTransaction);
  // An entry with a null value marks an object refused for its class, while a dimension left out
  // silently gets no entry at all.
  OdDbIdPair pair(f.first);
  ASSERT_TRUE(f.errors->lookup(pair));
  EXPECT_TRUE(pair.value().isNull());
}

TEST(LongTransaction, AVetoLeavesNoTransactionObject) {
  LongTransactionFixture f;
  f.recorder->veto = true;
  EXPECT_EQ(f.checkOut({f.first}, f.referenceId), eVetoed);
  // The manager has to reset the flag; otherwise a reactor that sets it once and does not clear it
  // would go on refusing check-outs.
  EXPECT_FALSE(f.recorder->m_vetoed);
  // The reactors hear onAbort in place of afterCheckOut, so whatever a listener began in
  // beforeCheckOut still gets a closing call.
  EXPECT_EQ(f.recorder->log, (std::vector<std::string>{"beforeCheckOut", "onAbort"}));
  EXPECT_TRUE(f.manager->activeTransaction(f.database.get()).isNull());
  EXPECT_EQ(f.database->numActiveTransactions(), 0);
  EXPECT_TRUE(visible(f.first));
  // The one entity is the fixture's block reference, so no clone is left in model space.
  EXPECT_EQ(entitiesOf(f.database->getModelSpaceId()).size(), 1u);
}

// With the numbers 0 and 1 taken, the search fails at n = 0 and n = 1 and settles on 2.
TEST(LongTransaction, TheRefEditLayerTakesTheFirstFreeNumber) {
  LongTransactionFixture f;
  addLayer(f.database.get(), OdString(u"WALLS-RefEdit0"));
  addLayer(f.database.get(), OdString(u"WALLS-RefEdit1"));
  ASSERT_EQ(f.checkOut({f.first}, f.referenceId), eOk);
  const OdDbObjectId layer = OdDbEntity::cast(f.referenceId.openObjectOrThrow())->layerId();
  EXPECT_EQ(OdDbLayerTableRecord::cast(layer.openObjectOrThrow())->getName(),
            OdString(u"WALLS-RefEdit2"));
  // Abort erases the RefEdit layer; without an edited reference no layer is made at all.
  ASSERT_EQ(f.manager->abortEdit(f.transactionId), eOk);
  EXPECT_TRUE(layer.isErased());
  // The false passed to newIterator and step makes the walk include erased records, so even a
  // layer made and erased again would raise the count.
  const auto layerRecords = [&] {
    std::size_t count = 0;
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(f.database->getLayerTableId().openObjectOrThrow());
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(true, false); !it->done();
         it->step(true, false))
      ++count;
    return count;
  };
  // Taken after the abort, so the erased RefEdit2 record is already part of the number.
  const std::size_t before = layerRecords();
  // No edited reference is passed, so lockEditedReference gets a null id: it makes no layer and
  // just hides the sources.
  ASSERT_EQ(f.checkOut({f.first}), eOk);
  EXPECT_EQ(layerRecords(), before);
  EXPECT_EQ(OdDbEntity::cast(f.referenceId.openObjectOrThrow())->layerId(), f.walls);
}

// One clone is changed and the other erased, so a single check-in has to carry back both kinds of
// edit.
TEST(LongTransactionCheckIn, EditsComeBackUnderTheSourcesIds) {
  LongTransactionFixture f;
  ASSERT_EQ(f.checkOut({f.first, f.second}, f.referenceId), eOk);
  // Both clones are looked up before the edit, as cloneOf compares end points and the first
  // clone's is about to change.
  const OdDbObjectId firstClone = f.cloneOf(f.first);
  const OdDbObjectId secondClone = f.cloneOf(f.second);
  OdDbLine::cast(firstClone.openObjectOrThrow(OdDb::kForWrite))->setEndPoint(OdGePoint3d(5, 5, 0));
  // A clone erased in the edit erases its source.
  secondClone.openObjectOrThrow(OdDb::kForWrite)->erase();

  ASSERT_EQ(f.manager->checkInObjects(f.transactionId), eOk);
  // A check-in is no abort: the reactors hear no onAbort.
  EXPECT_EQ(f.recorder->log, (std::vector<std::string>{"beforeCheckOut", "afterCheckOut",
                                                       "beforeCheckIn", "afterCheckIn"}));
  EXPECT_FALSE(f.first.isErased());
  // The source's id now leads to the edited geometry: the end point went from (10,0,0) to (5,5,0),
  // while the id and the owning block stayed the same.
  EXPECT_EQ(endOf(f.first), OdGePoint3d(5, 5, 0));
  EXPECT_EQ(f.first.openObjectOrThrow()->ownerId(), f.blockId);
  // The source was hidden during the edit, so the object now under its id must not keep that
  // state.
  EXPECT_TRUE(visible(f.first));
  EXPECT_TRUE(f.second.isErased());
  EXPECT_EQ(entitiesOf(f.blockId), std::vector<OdDbObjectId>{f.first});
  // Nothing of the edit is left in model space; the reference is back on its layer.
  EXPECT_EQ(entitiesOf(f.database->getModelSpaceId()), std::vector<OdDbObjectId>{f.referenceId});
  EXPECT_EQ(OdDbEntity::cast(f.referenceId.openObjectOrThrow())->layerId(), f.walls);
  EXPECT_TRUE(f.manager->activeTransaction(f.database.get()).isNull());
  EXPECT_TRUE(f.transactionId.isErased());
}

// Erasing the single clone leaves no geometry to write back, yet the deletion must still reach the
// source.
TEST(LongTransactionCheckIn, EverythingDeletedErasesTheSources) {
  LongTransactionFixture f;
  ASSERT_EQ(f.checkOut({f.first}), eOk);
  f.cloneOf(f.first).openObjectOrThrow(OdDb::kForWrite)->erase();
  ASSERT_EQ(f.manager->checkInObjects(f.transactionId), eOk);
  EXPECT_TRUE(f.first.isErased());
  // The second line was not checked out and must survive. It is invisible, but entitiesOf does not
  // look at visibility and lists it.
  EXPECT_FALSE(f.second.isErased());
  EXPECT_EQ(entitiesOf(f.blockId), std::vector<OdDbObjectId>{f.second});
}

// An attribute belongs to its reference, not to the block, so it is cloned along without being
// requested. The test follows such an owned object through the swap of identities.
TEST(LongTransactionCheckIn, AttributesOfAReferenceSwapWithTheirSources) {
  LongTransactionFixture f;
  // Block "B" also holds a reference of block "INNER" with one attribute.
  const OdDbBlockTableRecordPtr inner = OdDbBlockTableRecord::createObject();
  inner->setName(OdString(u"INNER"));
  const OdDbObjectId innerId = oddbSymbolTableAdd(f.database->getBlockTableId(), inner.get());
  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setDatabaseDefaults(f.database.get());
  reference->setBlockTableRecord(innerId);
  openBlock(f.blockId)->appendEntity(reference.get());
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  attribute->setDatabaseDefaults(f.database.get());
  attribute->setTag(OdString(u"TAG"));
  attribute->setTextString(OdString(u"old"));
  const OdDbObjectId attributeId = reference->appendAttribute(attribute.get());
  // The id is read before release() empties the pointer; the release lets go of the reference,
  // which the check-out has to open itself.
  const OdDbObjectId referenceId = reference->objectId();
  reference.release();

  ASSERT_EQ(f.checkOut({referenceId}), eOk);
  OdDbObjectId cloneAttribute;
  // The attribute's clone is not flagged primary, as the attribute was not in the list, so the
  // second argument, `includeUnflagged`, is needed to reach it.
  for (OdDbLongTransWorkSetIteratorPtr it = f.transaction()->newWorkSetIterator(false, true);
       !it->isDone(); it->next()) {
    if (!OdDbAttribute::cast(it->currentId().openObjectOrThrow()).isNull())
      cloneAttribute = it->currentId();
  }
  ASSERT_FALSE(cloneAttribute.isNull());
  // Were this the source attribute, the edit below would change it directly and the checks after
  // the check-in would prove nothing.
  ASSERT_NE(cloneAttribute, attributeId);
  OdDbAttribute::cast(cloneAttribute.openObjectOrThrow(OdDb::kForWrite))
      ->setTextString(OdString(u"new"));

  ASSERT_EQ(f.manager->checkInObjects(f.transactionId), eOk);
  // The source attribute's id carries the edit and still belongs to the source reference.
  ASSERT_FALSE(attributeId.isErased());
  const OdDbAttributePtr edited = OdDbAttribute::cast(attributeId.openObjectOrThrow());
  EXPECT_EQ(edited->textString(), OdString(u"new"));
  EXPECT_EQ(edited->ownerId(), referenceId);
  // Ownership is checked from the other side as well: the reference's own attribute list must lead
  // to the same id.
  OdDbObjectIteratorPtr attributes =
      OdDbBlockReference::cast(referenceId.openObjectOrThrow())->attributeIterator();
  ASSERT_FALSE(attributes->done());
  EXPECT_EQ(attributes->objectId(), attributeId);
}

TEST(LongTransaction, UndoOfACheckOutLeavesTheDrawingAsBefore) {
  LongTransactionFixture f;
  // Marks the point undo() goes back to, so the fixture's own set-up stays in place.
  f.database->startUndoRecord();
  ASSERT_EQ(f.checkOut({f.first}, f.referenceId), eOk);
  // The two entities are the fixture's reference and the clone of the first line.
  ASSERT_EQ(entitiesOf(f.database->getModelSpaceId()).size(), 2u);
  // Origin and destination share one database, so this single undo() has to take back the clone,
  // the hiding and the layer change together.
  f.database->undo();
  EXPECT_TRUE(visible(f.first));
  EXPECT_EQ(entitiesOf(f.database->getModelSpaceId()), std::vector<OdDbObjectId>{f.referenceId});
  EXPECT_EQ(OdDbEntity::cast(f.referenceId.openObjectOrThrow())->layerId(), f.walls);
  EXPECT_TRUE(f.manager->activeTransaction(f.database.get()).isNull());
}

} // namespace
