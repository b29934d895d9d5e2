// Cloning through the clone filers (their queues and flags, the translation of copies) and the
// cloning of object sets: deep clone within a drawing and wblock clone into another, with their
// notices, the pre-mapped standard objects, the records met in the destination, the draw order
// and the scale lists.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/contexts/OdDbScale.h"
#include "database/core/contexts/OdDbScaleListMerge.h"
#include "database/core/dbimpl/OdDbDatabaseClone.h"
#include "database/core/objects/OdDbCloneFilers.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSortentsTable.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"

#include "database/entities/testsupport/OdTestEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// Common ground for the tests below: drawings with undo recording, short helpers that build
// objects and return their ids, and a recorder of clone notices. The helpers let go of the objects
// they open before returning, so a test can open the same ids again in another mode.
class CloneFixture : public ::testing::Test {
protected:
  void SetUp() override { OdTestEntity::registerClass(); }
  // The reactor is taken off the event object while the scope is still alive, then released. A
  // test that never called recorder() has a null pointer here and skips the removal.
  void TearDown() override {
    if (m_pReactor)
      scope.event()->removeReactor(m_pReactor);
    m_pReactor.release();
    OdTestEntity::unregisterClass();
  }

  // A drawing with its standard objects, recording undo.
  OdDbDatabasePtr newDrawing() {
    OdDbDatabasePtr database = scope.host().createDatabase(true);
    database->suspendUndoRecording(false);
    return database;
  }
  static OdDbDictionaryPtr dictionary(const OdDbObjectId& id,
                                      OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbDictionary::cast(id.openObjectOrThrow(mode).get());
  }
  // A dictionary entry of the named-objects dictionary, owning (hard) what it holds.
  static OdDbObjectId container(OdDbDatabase* database, const OdChar* name) {
    const OdDbDictionaryPtr named =
        dictionary(database->getNamedObjectsDictionaryId(), OdDb::kForWrite);
    const OdDbDictionaryPtr created = OdDbDictionary::createObject();
    const OdDbObjectId id = named->setEntry(OdString(name), created);
    created->setTreatElementsAsHard(true);
    return id;
  }
  static OdDbObjectId entry(const OdDbObjectId& owner, const OdChar* name,
                            const OdDbObjectPtr& object) {
    return dictionary(owner, OdDb::kForWrite)->setEntry(OdString(name), object);
  }
  // A null layer leaves the entity on whatever setDatabaseDefaults gave it, and a null block means
  // model space. The returned id is the one the entity gets when it is appended.
  static OdDbObjectId entity(OdDbDatabase* database, const OdDbObjectId& layer = OdDbObjectId(),
                             const OdDbObjectId& block = OdDbObjectId()) {
    const OdTestEntityPtr created = OdTestEntity::createObject();
    created->setDatabaseDefaults(database);
    if (!layer.isNull())
      created->setLayerId(layer);
    const OdDbBlockTableRecordPtr owner = OdDbBlockTableRecord::cast(
        (block.isNull() ? database->getModelSpaceId() : block).openObjectOrThrow(OdDb::kForWrite));
    return owner->appendEntity(created);
  }
  static OdDbObjectId layer(OdDbDatabase* database, const OdChar* name, OdInt16 color) {
    const OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
    record->setName(OdString(name));
    record->setColorIndex(color);
    return oddbSymbolTableAdd(database->getLayerTableId(), record.get());
  }
  static OdDbObjectId layerOf(const OdDbObjectId& entityId) {
    return OdDbEntity::cast(entityId.openObjectOrThrow().get())->layerId();
  }
  // Null has two meanings here: the key is not in the mapping, or it is there without a copy.
  // Tests that must tell these apart call lookup on a pair themselves.
  static OdDbObjectId copyOf(OdDbIdMapping& mapping, const OdDbObjectId& key) {
    OdDbIdPair pair(key);
    return mapping.lookup(pair) ? pair.value() : OdDbObjectId();
  }
  static OdDbObjectIdArray ids(std::initializer_list<OdDbObjectId> list) {
    OdDbObjectIdArray array;
    for (const OdDbObjectId& id : list)
      array.append(id);
    return array;
  }

  // Writes one word per notice, so a test can compare the whole sequence at once, including
  // notices that should not have come.
  struct Recorder : public OdRxEventReactor {
    void onWblockObjectsBegin(OdDbDatabase*, OdDbIdMapping&) override { log.push_back("wblock"); }
    void onDeepCloneBegin(OdDbDatabase*, OdDbIdMapping&) override { log.push_back("begin"); }
    void onDeepCloneTranslation(OdDbIdMapping&) override {
      log.push_back("translation");
      // Thrown after the notice is logged, so a failed run still shows "translation" ahead of
      // "abort".
      if (failTranslation)
        throw OdError(eInvalidInput);
    }
    void onDeepCloneAbort(OdDbIdMapping&) override { log.push_back("abort"); }
    void onDeepCloneEnd(OdDbIdMapping&) override { log.push_back("end"); }
    std::vector<std::string> log;
    bool failTranslation = false;
  };
  // The recorder is made and registered on the first call, so it hears only what happens after
  // that. Call it before the cloning that is to be observed. Later calls return the same object
  // with its log still filled.
  Recorder& recorder() {
    if (!m_pReactor) {
      m_pReactor = OdRxObjectImpl<Recorder>::createObject();
      scope.event()->addReactor(m_pReactor);
    }
    // The cast holds because this method alone fills m_pReactor, and with a Recorder.
    return static_cast<Recorder&>(*m_pReactor);
  }

  DatabaseEngineScope scope;
  OdRxEventReactorPtr m_pReactor;
};

// --- clone filers ---

using CloneFilers = CloneFixture;

// Builds the chain TOP, M, X, where each dictionary owns its entry hard. Cloning TOP alone must
// therefore bring copies of the other two, and the translation afterwards must turn the entries of
// the copied dictionaries from source ids into copy ids.
TEST_F(CloneFilers, DeepCloneQueuesWhatItOwnsAndTranslationLinksTheCopies) {
  const OdDbDatabasePtr db = newDrawing();
  const OdDbObjectId top = container(db, u"TOP");
  OdDbDictionaryPtr middleDictionary = OdDbDictionary::createObject();
  const OdDbObjectId middle = entry(top, u"M", middleDictionary);
  // Set while the dictionary is still open from its creation. The release after it closes the
  // dictionary, so that the helpers and the clone can open it by id.
  middleDictionary->setTreatElementsAsHard(true);
  middleDictionary.release();
  const OdDbObjectId leaf = entry(middle, u"X", OdDbXrecord::createObject());

  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(db, db);
  OdDbObjectPtr copy = top.openObjectOrThrow()->deepClone(*map);
  ASSERT_FALSE(copy.isNull());
  // This flag marks a copy whose references still await translation. It is what
  // setOnlyFlaggedObjects selects by, and it is cleared once the object has been translated.
  EXPECT_TRUE(copy->hasStateFlag2());
  const OdDbObjectId middleCopy = copyOf(*map, middle);
  const OdDbObjectId leafCopy = copyOf(*map, leaf);
  ASSERT_FALSE(middleCopy.isNull());
  ASSERT_FALSE(leafCopy.isNull());
  // Ownership is already right before translation: the copies name each other as owners. Only the
  // ids stored in their data lag behind, as the entry check further down shows.
  EXPECT_EQ(middleCopy.openObjectOrThrow()->ownerId(), copy->objectId());
  EXPECT_EQ(leafCopy.openObjectOrThrow()->ownerId(), middleCopy);
  OdDbIdPair pair(middle);
  ASSERT_TRUE(map->lookup(pair));
  EXPECT_TRUE(pair.isCloned());
  EXPECT_TRUE(pair.isOwnerXlated()) << "an owned copy's owner comes with it";
  // Until translated, the copies name the source objects.
  EXPECT_EQ(dictionary(copy->objectId())->getEntryId(u"M"), middle);

  OdStaticRxObject<OdDbXlateFilerImpl> filer;
  filer.setOnlyFlaggedObjects(true);
  // The test lets go of its own pointer first, because translateAll works through the mapped
  // copies itself.
  copy.release();
  filer.translateAll(*map);
  EXPECT_EQ(dictionary(copyOf(*map, top))->getEntryId(u"M"), middleCopy);
  EXPECT_EQ(dictionary(middleCopy)->getEntryId(u"X"), leafCopy);
  EXPECT_FALSE(middleCopy.openObjectOrThrow()->hasStateFlag2());
  EXPECT_EQ(dictionary(middle)->getEntryId(u"X"), leaf) << "the sources are untouched";
}

// A deep clone stays inside one drawing, so an entity's layer can be shared by source and copy.
// The layer must neither be cloned nor get a pair in the mapping.
TEST_F(CloneFilers, DeepCloneWritesPointersWithoutFollowingThem) {
  const OdDbDatabasePtr db = newDrawing();
  const OdDbObjectId red = layer(db, u"RED", 1);
  const OdDbObjectId source = entity(db, red);
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(db, db);
  OdDbObjectPtr copy = source.openObjectOrThrow()->deepClone(*map);
  OdDbIdPair pair(red);
  EXPECT_FALSE(map->lookup(pair)) << "a hard pointer is not followed";
  copy.release();
  OdStaticRxObject<OdDbXlateFilerImpl> filer;
  filer.translateAll(*map);
  // RED has no pair, and translation within one drawing leaves such an id as it is. Between two
  // drawings an id without a copy becomes null instead, as the xrecord in the next test shows.
  EXPECT_EQ(layerOf(copyOf(*map, source)), red);
}

// Shows the three ways a reference can fare between drawings: RED is hard-pointed and gets cloned,
// layer zero is mapped beforehand to its counterpart, and a soft-owned xrecord is only noted in
// the mapping and ends as null.
TEST_F(CloneFilers, WblockCloneFollowsHardPointersAndOnlyFlagsSoftOwners) {
  const OdDbDatabasePtr source = newDrawing();
  const OdDbDatabasePtr destination = newDrawing();
  const OdDbObjectId red = layer(source, u"RED", 1);
  const OdDbObjectId onRed = entity(source, red);
  const OdDbObjectId onZero = entity(source, source->getLayerZeroId());
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(destination, source);
  // Layer zero is paired by hand with the destination's own, as not cloned but with its owner
  // settled. It must be in place before onZero is cloned, or its hard pointer would find no pair
  // and be followed like the one to RED.
  map->assign(OdDbIdPair(source->getLayerZeroId(), destination->getLayerZeroId(), false, true));
  onRed.openObjectOrThrow()->wblockClone(*map);
  onZero.openObjectOrThrow()->wblockClone(*map);
  const OdDbObjectId redCopy = copyOf(*map, red);
  ASSERT_FALSE(redCopy.isNull()) << "the hard-pointed layer is cloned";
  EXPECT_EQ(redCopy.database(), destination.get());

  // A soft-owned object is flagged owner translated, with no copy.
  const OdDbObjectId softOwned = source->addObject(OdDbXrecord::createObject());
  OdDbXrecordPtr holder = OdDbXrecord::createObject();
  const OdDbObjectId holderId = source->addObject(holder);
  // In DXF, group code 350 holds a soft-owner id, so the holder refers to the other xrecord
  // without pulling it into the clone.
  holder->setFromResBufChain(OdResBuf::newRbObjectId(350, softOwned).get(), source);
  holder.release();
  holderId.openObjectOrThrow()->wblockClone(*map);
  OdDbIdPair softPair(softOwned);
  // The pair exists but has no value, so copyOf would return the same null as for an object that
  // was never met. Looking the pair up directly proves that the filer saw the reference.
  ASSERT_TRUE(map->lookup(softPair));
  EXPECT_TRUE(softPair.value().isNull());
  EXPECT_TRUE(softPair.isOwnerXlated());
  EXPECT_FALSE(softPair.isCloned());

  OdStaticRxObject<OdDbXlateFilerImpl> filer;
  filer.setOnlyFlaggedObjects(true);
  filer.translateAll(*map);
  EXPECT_EQ(layerOf(copyOf(*map, onRed)), redCopy);
  EXPECT_EQ(layerOf(copyOf(*map, onZero)), destination->getLayerZeroId());
  const OdResBufPtr held =
      OdDbXrecord::cast(copyOf(*map, holderId).openObjectOrThrow())->getResBufChain(destination);
  // The entry itself survives in the copied xrecord. Only the id within it is lost.
  ASSERT_FALSE(held.isNull());
  EXPECT_TRUE(held->getObjectId(destination).isNull()) << "no copy: the reference becomes null";
}

TEST_F(CloneFilers, TranslationKeepsTheModifiedStateAndSkipsUnflaggedObjects) {
  const OdDbDatabasePtr db = newDrawing();
  const OdDbObjectId red = layer(db, u"RED", 1);
  const OdDbObjectId other = layer(db, u"OTHER", 2);
  const OdDbObjectId source = entity(db, red);
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(db, db);
  // Deep cloning does not follow the layer, so this pair is added by hand to give the translation
  // something to change: RED becomes OTHER.
  map->assign(OdDbIdPair(red, other, false, true));
  OdDbObjectPtr copy = source.openObjectOrThrow()->deepClone(*map);
  // The fresh copy is marked as modified. Clearing that first makes the later check meaningful:
  // translation changes the layer and still must not leave the object marked.
  copy->setModifiedFlagIfWritable(false);
  OdStaticRxObject<OdDbXlateFilerImpl> filer;
  filer.setOnlyFlaggedObjects(true);
  // Unlike translateAll, translateObject is not handed a mapping, so the filer needs it
  // beforehand.
  filer.setIdMapping(map.get());
  filer.translateObject(copy.get());
  EXPECT_FALSE(copy->isModified());
  EXPECT_FALSE(copy->hasStateFlag2());
  EXPECT_EQ(OdDbEntity::cast(copy.get())->layerId(), other);
  // Not flagged any more: left alone.
  map->assign(OdDbIdPair(other, red, false, true));
  // The new pair would send the layer from OTHER back to RED if this second call did any work. The
  // first call cleared the flag, so the layer has to stay OTHER.
  filer.translateObject(copy.get());
  EXPECT_EQ(OdDbEntity::cast(copy.get())->layerId(), other);
}

TEST_F(CloneFilers, FilersComeFromTheMappingAndAreRegistered) {
  const OdDbDatabasePtr db = newDrawing();
  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(db, db);
  // The filer takes its drawing from the mapping, which is why both are checked against the same
  // database.
  const OdDbDeepCloneFilerPtr deep = OdDbDeepCloneFiler::createObject(*map);
  EXPECT_EQ(deep->filerType(), OdDb::kDeepCloneFiler);
  EXPECT_EQ(deep->database(), db.get());
  EXPECT_EQ(deep->stream()->pageSize(), 256u);
  EXPECT_EQ(OdDbWblockCloneFiler::createObject(*map)->filerType(), OdDb::kWblockCloneFiler);
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  for (const char16_t* name :
       {u"OdDbDeepCloneFiler", u"OdDbWblockCloneFiler", u"OdDbXlateFilerImpl"})
    EXPECT_FALSE(classes->getByKey(OdString(name)).isNull()) << std::string(name, name + 3);
  // The classes are already in the dictionary by now, so registering them once more must fail and
  // not replace them.
  EXPECT_EQ(odTestCodeOf(&oddbRegisterCloneFilerClasses), eExtendedError);
}

// --- deep clone of object sets ---

using DeepCloneObjects = CloneFixture;

// Only O is named in the call. A and B have to arrive through hard ownership, one level at a time,
// and the finished copies must be linked to each other and not to the sources.
TEST_F(DeepCloneObjects, OwnedObjectsFollowTheirOwnersCopies) {
  const OdDbDatabasePtr db = newDrawing();
  const OdDbObjectId from = container(db, u"FROM");
  const OdDbObjectId to = container(db, u"TO");
  OdDbDictionaryPtr ownerDictionary = OdDbDictionary::createObject();
  const OdDbObjectId owner = entry(from, u"O", ownerDictionary);
  ownerDictionary->setTreatElementsAsHard(true);
  ownerDictionary.release();
  OdDbDictionaryPtr ownedDictionary = OdDbDictionary::createObject();
  const OdDbObjectId owned = entry(owner, u"A", ownedDictionary);
  ownedDictionary->setTreatElementsAsHard(true);
  ownedDictionary.release();
  const OdDbObjectId third = entry(owned, u"B", OdDbXrecord::createObject());

  Recorder& events = recorder();
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  db->deepCloneObjects(ids({owner}), to, *map);
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "translation", "end"}));
  // The call works inside a transaction of its own, so none may be left open when it returns.
  EXPECT_EQ(db->numActiveTransactions(), 0);
  // The copy is entered in the new owner under the source's key, here O in TO. The original keeps
  // that key in FROM without a clash, as the two dictionaries are separate.
  const OdDbObjectId ownerCopy = dictionary(to)->getEntryId(u"O");
  ASSERT_FALSE(ownerCopy.isNull());
  EXPECT_EQ(ownerCopy, copyOf(*map, owner));
  const OdDbObjectId ownedCopy = dictionary(ownerCopy)->getEntryId(u"A");
  const OdDbObjectId thirdCopy = dictionary(ownedCopy)->getEntryId(u"B");
  EXPECT_EQ(ownedCopy, copyOf(*map, owned));
  EXPECT_EQ(thirdCopy, copyOf(*map, third));
  EXPECT_EQ(ownedCopy.openObjectOrThrow()->ownerId(), ownerCopy);
  EXPECT_EQ(thirdCopy.openObjectOrThrow()->ownerId(), ownedCopy);
  EXPECT_FALSE(thirdCopy.openObjectOrThrow()->hasStateFlag2());
}

TEST_F(DeepCloneObjects, EntitiesIntoModelSpaceKeepTheirReferences) {
  const OdDbDatabasePtr db = newDrawing();
  const OdDbObjectId red = layer(db, u"RED", 1);
  const OdDbObjectId source = entity(db, red);
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  db->deepCloneObjects(ids({source}), db->getModelSpaceId(), *map);
  const OdDbObjectId copy = copyOf(*map, source);
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy.openObjectOrThrow()->ownerId(), db->getModelSpaceId());
  EXPECT_EQ(layerOf(copy), red);
  std::vector<OdDbObjectId> listed;
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(db->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
    listed.push_back(it->objectId());
  // The copy is appended behind its source, and nothing else may have slipped into model space.
  EXPECT_EQ(listed, (std::vector<OdDbObjectId>{source, copy}));
}

// A caller can clone in several calls and translate once at the end, provided that each call gets
// the same mapping. The first call leaves its work open, and the last one, made without deferring,
// closes it.
TEST_F(DeepCloneObjects, DeferredTranslationWaitsForTheLastCall) {
  const OdDbDatabasePtr db = newDrawing();
  const OdDbObjectId from = container(db, u"FROM");
  const OdDbObjectId to = container(db, u"TO");
  OdDbDictionaryPtr ownerDictionary = OdDbDictionary::createObject();
  const OdDbObjectId first = entry(from, u"F", ownerDictionary);
  ownerDictionary->setTreatElementsAsHard(true);
  ownerDictionary.release();
  const OdDbObjectId owned = entry(first, u"A", OdDbXrecord::createObject());
  const OdDbObjectId second = entry(from, u"S", OdDbXrecord::createObject());

  Recorder& events = recorder();
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  db->deepCloneObjects(ids({first}), to, *map, /*deferXlation=*/true);
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin"}));
  // The transaction of the deferred call stays open until a later call ends it, so a caller that
  // defers must always make a closing call.
  EXPECT_EQ(db->numActiveTransactions(), 1);
  EXPECT_EQ(dictionary(copyOf(*map, first))->getEntryId(u"A"), owned) << "not translated yet";

  // With the mapping already begun there is no second "begin". The translation covers the copies
  // of both calls, so F's entry A now leads to the copy.
  db->deepCloneObjects(ids({second}), to, *map);
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "translation", "end"}));
  EXPECT_EQ(db->numActiveTransactions(), 0);
  EXPECT_EQ(dictionary(copyOf(*map, first))->getEntryId(u"A"), copyOf(*map, owned));
  EXPECT_EQ(dictionary(to)->getEntryId(u"S"), copyOf(*map, second));
}

TEST_F(DeepCloneObjects, ErrorsAndTheAbortNotice) {
  const OdDbDatabasePtr db = newDrawing();
  const OdDbDatabasePtr other = newDrawing();
  const OdDbObjectId source = entity(db);
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  // Three refusals, from the plainest on: no owner at all, an owner in another drawing, and a
  // mapping that already names a different source drawing.
  EXPECT_EQ(odTestCodeOf([&] { db->deepCloneObjects(ids({source}), OdDbObjectId(), *map); }),
            eOwnerNotSet);
  EXPECT_EQ(
      odTestCodeOf([&] { db->deepCloneObjects(ids({source}), other->getModelSpaceId(), *map); }),
      eWrongDatabase);
  map->setSourceDatabase(other);
  EXPECT_EQ(odTestCodeOf([&] { db->deepCloneObjects(ids({source}), db->getModelSpaceId(), *map); }),
            eWrongDatabase);

  // Asked for only now, so the log holds nothing from the refused calls above.
  Recorder& events = recorder();
  events.failTranslation = true;
  const OdDbIdMappingPtr failing = OdDbIdMapping::createObject();
  EXPECT_EQ(
      odTestCodeOf([&] { db->deepCloneObjects(ids({source}), db->getModelSpaceId(), *failing); }),
      eInvalidInput);
  // A failure during translation replaces "end" with "abort", and the transaction is closed all
  // the same. The error still reaches the caller with its own code.
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "translation", "abort"}));
  EXPECT_EQ(db->numActiveTransactions(), 0);
}

// --- wblock clone of object sets ---

using WblockCloneObjects = CloneFixture;

// RED exists only in the source and is cloned along with its entity. BLUE exists in both drawings,
// with colour 5 in the source and 3 in the destination. Under kDrcIgnore the destination's record
// is used and keeps its own data.
TEST_F(WblockCloneObjects, MissingLayersComeAlongAndExistingOnesAreUsed) {
  const OdDbDatabasePtr source = newDrawing();
  const OdDbDatabasePtr destination = newDrawing();
  const OdDbObjectId red = layer(source, u"RED", 1);
  const OdDbObjectId blue = layer(source, u"BLUE", 5);
  const OdDbObjectId existingBlue = layer(destination, u"BLUE", 3);
  const OdDbObjectId onRed = entity(source, red);
  const OdDbObjectId onBlue = entity(source, blue);

  Recorder& events = recorder();
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  source->wblockCloneObjects(ids({onRed, onBlue}), destination->getModelSpaceId(), *map,
                             OdDb::kDrcIgnore);
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "wblock", "translation", "end"}));
  EXPECT_EQ(map->cloneContext(), OdDb::kDcWblkObjects);
  const OdDbObjectId redCopy = layerOf(copyOf(*map, onRed));
  EXPECT_EQ(redCopy.database(), destination.get());
  const OdDbSymbolTablePtr layers =
      OdDbSymbolTable::cast(destination->getLayerTableId().openObjectOrThrow());
  EXPECT_EQ(layers->getAt(u"RED"), redCopy);
  EXPECT_EQ(layerOf(copyOf(*map, onBlue)), existingBlue);
  // The source layer is mapped to the existing record, and that pair is what leads the copied
  // entity to it during translation.
  EXPECT_EQ(copyOf(*map, blue), existingBlue);
  // Still 3: the source's colour 5 must not leak into a record that was merely reused.
  EXPECT_EQ(OdDbLayerTableRecord::cast(existingBlue.openObjectOrThrow())->colorIndex(), 3);
  for (const OdDbObjectId& copy : {copyOf(*map, onRed), copyOf(*map, onBlue)})
    EXPECT_EQ(copy.openObjectOrThrow()->ownerId(), destination->getModelSpaceId());
}

TEST_F(WblockCloneObjects, PolicyIsCheckedBeforeAnythingIsCloned) {
  const OdDbDatabasePtr source = newDrawing();
  const OdDbDatabasePtr destination = newDrawing();
  const OdDbObjectId onZero = entity(source);
  Recorder& events = recorder();
  // None of these values is accepted as a policy. Each round takes a fresh mapping, so one refusal
  // cannot hide the effects of the next.
  for (const OdInt32 policy : {0, 3, 6}) {
    SCOPED_TRACE(policy);
    const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
    EXPECT_EQ(odTestCodeOf([&] {
                source->wblockCloneObjects(ids({onZero}), destination->getModelSpaceId(), *map,
                                           policy);
              }),
              eInvalidInput);
    EXPECT_TRUE(copyOf(*map, onZero).isNull());
    // The mapping must come back untouched, so the policy has to be checked before the source
    // drawing is written into it.
    EXPECT_EQ(map->sourceDatabase(), nullptr);
  }
  // No notice went out either, so listeners never hear of a clone that was refused.
  EXPECT_TRUE(events.log.empty());
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  EXPECT_EQ(odTestCodeOf([&] {
              source->wblockCloneObjects(ids({onZero}), OdDbObjectId(), *map, OdDb::kDrcIgnore);
            }),
            eOwnerNotSet);
  // The mapping now claims the source as its destination, while the owner passed below lies in the
  // other drawing.
  map->setDestinationDatabase(source);
  EXPECT_EQ(odTestCodeOf([&] {
              source->wblockCloneObjects(ids({onZero}), destination->getModelSpaceId(), *map,
                                         OdDb::kDrcIgnore);
            }),
            eWrongDatabase);
}

TEST_F(WblockCloneObjects, SecondCallKeepsTheMappingAndSendsNoBeginning) {
  const OdDbDatabasePtr source = newDrawing();
  const OdDbDatabasePtr destination = newDrawing();
  const OdDbObjectId first = entity(source);
  const OdDbObjectId second = entity(source);
  Recorder& events = recorder();
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  // This call sets everything the mapping keeps: the drawings, the context and the numbered
  // policy.
  source->wblockCloneObjects(ids({first}), destination->getModelSpaceId(), *map, OdDb::kDrcNumbered,
                             /*deferXlation=*/true);
  OdDbIdPair paperSpace(source->getPaperSpaceId());
  EXPECT_FALSE(map->lookup(paperSpace)) << "context 11 leaves paper space alone";
  OdDbIdPair modelSpace(source->getModelSpaceId());
  ASSERT_TRUE(map->lookup(modelSpace));
  // Model space is paired with its counterpart before any translation, so references to it lead to
  // the destination's block and not to a copy of it.
  EXPECT_EQ(modelSpace.value(), destination->getModelSpaceId());
  source->wblockCloneObjects(ids({second}), destination->getModelSpaceId(), *map, OdDb::kDrcIgnore);
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "wblock", "translation", "end"}));
  EXPECT_EQ(map->cloneContext(), OdDb::kDcWblkObjects);
  // The second call passed kDrcIgnore, yet the policy of the first one stands. A mapping cannot
  // change its policy halfway.
  EXPECT_EQ(map->duplicateRecordPolicy(), OdDb::kDrcNumbered);
  EXPECT_EQ(map->sourceDatabase(), source.get());
  EXPECT_FALSE(copyOf(*map, second).isNull());
}

// The sources are passed in the order they were appended, so copies that lost the draw order would
// come out as a, b, c.
TEST_F(WblockCloneObjects, DrawOrderComesAlong) {
  const OdDbDatabasePtr source = newDrawing();
  const OdDbDatabasePtr destination = newDrawing();
  const OdDbObjectId a = entity(source);
  const OdDbObjectId b = entity(source);
  const OdDbObjectId c = entity(source);
  OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(source->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  // Only the places held by the listed entities are dealt out anew. With a, b, c drawn in that
  // order, c and a share the first and third places, so c takes the first, a the third, and b
  // stays in the middle: c, b, a.
  modelSpace->getSortentsTable(OdDb::kForWrite, true)->reorderEntities(ids({c, a}));
  // Closes the block, which was open for writing, before the clone reads from it.
  modelSpace.release();
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  source->wblockCloneObjects(ids({a, b, c}), destination->getModelSpaceId(), *map,
                             OdDb::kDrcIgnore);
  const OdDbBlockTableRecordPtr target =
      OdDbBlockTableRecord::cast(destination->getModelSpaceId().openObjectOrThrow());
  std::vector<OdDbObjectId> drawn;
  for (OdDbObjectIteratorPtr it = target->newIterator(true, true, true); !it->done(); it->step())
    drawn.push_back(it->objectId());
  EXPECT_EQ(drawn, (std::vector<OdDbObjectId>{copyOf(*map, c), copyOf(*map, b), copyOf(*map, a)}));
}

// --- scale lists ---

class ScaleListMerge : public CloneFixture {
protected:
  static OdDbObjectId addScale(OdDbDatabase* database, const OdChar* key, const OdChar* name,
                               double paper, double drawing) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(name));
    scale->setPaperUnits(paper);
    scale->setDrawingUnits(drawing);
    return dictionary(database->getScaleListDictionaryId(false), OdDb::kForWrite)
        ->setEntry(OdString(key), scale);
  }
  // The scale names of the list, sorted.
  static std::vector<std::string> names(OdDbDatabase* database) {
    std::vector<std::string> result;
    const OdDbDictionaryPtr list = dictionary(database->getScaleListDictionaryId(false));
    for (OdDbDictionaryIteratorPtr it = list->newEntryIterator(); !it->atEnd(); it->advance()) {
      const OdDbScalePtr scale = OdDbScale::cast(it->openObjectInMode(OdDb::kForRead).get());
      if (!scale.isNull())
        result.push_back(narrow(scale->scaleName()));
    }
    std::sort(result.begin(), result.end());
    return result;
  }
  // Clears out the scales a new drawing may bring, so that names() shows just what a test has put
  // in.
  static void emptyScaleList(OdDbDatabase* database) {
    const OdDbDictionaryPtr list =
        dictionary(database->getScaleListDictionaryId(true), OdDb::kForWrite);
    // The keys are gathered first, because removing entries during the walk would change the
    // dictionary under its iterator.
    std::vector<OdString> keys;
    for (OdDbDictionaryIteratorPtr it = list->newEntryIterator(); !it->atEnd(); it->advance())
      keys.push_back(it->entryName());
    for (const OdString& key : keys)
      list->removeEntryByName(key);
  }
  // Each call uses a mapping of its own, so successive clones know of each other only through what
  // the destination's list holds. A null xref block means that nothing is being bound.
  OdDbIdMappingPtr cloneScale(OdDbDatabase* source, OdDbDatabase* destination,
                              const OdDbObjectId& scale, OdInt32 policy = OdDb::kDrcIgnore,
                              const OdDbObjectId& xrefBlock = OdDbObjectId()) {
    const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
    map->setXrefBlockId(xrefBlock);
    source->wblockCloneObjects(ids({scale}), destination->getScaleListDictionaryId(false), *map,
                               policy);
    return map;
  }
};

TEST_F(ScaleListMerge, NamesAreMangledAndParsed) {
  struct Row {
    const char16_t* base;
    bool bound;
    OdInt32 counter;
    const char16_t* name;
  };
  // The counter numbers the candidates for a name. Unbound, the first is the base itself and later
  // ones carry the counter less one, so 5 gives _4. When binding, the first already has a suffix,
  // _XREF, and later ones show the counter itself, so 2 gives _XREF(2).
  const Row rows[] = {{u"1:1", false, 1, u"1:1"},        {u"1:1", false, 2, u"1:1_1"},
                      {u"1:1", false, 5, u"1:1_4"},      {u"1:1", true, 1, u"1:1_XREF"},
                      {u"1:1", true, 2, u"1:1_XREF(2)"}, {u"1:1", true, 12, u"1:1_XREF(12)"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.name)));
    EXPECT_EQ(oddbMangleScaleName(OdString(row.base), row.bound, row.counter), OdString(row.name));
    // Every candidate that is not the base is its own first candidate again.
    OdString base;
    OdInt32 counter = 0;
    const bool parsed = oddbParseScaleName(OdString(row.name), row.bound, base, counter);
    // Only the bare unbound name has no suffix to find. For 1:1_4 the base is 1:1 and the counter
    // has to come back as 5, or the name built from them below would differ.
    EXPECT_EQ(parsed, row.bound || row.counter > 1);
    EXPECT_EQ(base, OdString(row.base));
    EXPECT_EQ(oddbMangleScaleName(base, row.bound, counter), OdString(row.name));
  }
  OdString base;
  OdInt32 counter = 0;
  // Each of these just misses the pattern: no suffix, nothing in front of it, no number in the
  // brackets, no underscore, and a letter for the number. The whole text then counts as the base,
  // with counter 1.
  for (const char16_t* plain : {u"1:2", u"_XREF", u"1:2_XREF()", u"1:2XREF(3)", u"1:2_XREF(a)"}) {
    SCOPED_TRACE(narrow(OdString(plain)));
    EXPECT_FALSE(oddbParseScaleName(OdString(plain), true, base, counter));
    EXPECT_EQ(base, OdString(plain));
    EXPECT_EQ(counter, 1);
  }
  // The same rule without binding: a suffix needs a base in front of it.
  EXPECT_FALSE(oddbParseScaleName(OdString(u"_3"), false, base, counter));
}

TEST_F(ScaleListMerge, EqualScalesAreResolvedAndOthersRenamed) {
  const OdDbDatabasePtr source = newDrawing();
  const OdDbDatabasePtr destination = newDrawing();
  emptyScaleList(source);
  emptyScaleList(destination);
  const OdDbObjectId existing = addScale(destination, u"A0", u"1:1", 1, 1);
  // Off by 1e-12 from the existing scale, which is within the tolerance for equal scales. It is
  // therefore mapped to the existing one and adds no name.
  const OdDbObjectId equal = addScale(source, u"A0", u"1:1", 1, 1 + 1e-12);
  const OdDbObjectId different = addScale(source, u"A1", u"1:1", 1, 2);

  const OdDbIdMappingPtr resolved = cloneScale(source, destination, equal);
  EXPECT_EQ(copyOf(*resolved, equal), existing);
  EXPECT_EQ(names(destination), (std::vector<std::string>{"1:1"}));

  // Same name but 1:2 in value, so it may not be merged. It takes the second candidate, 1:1_1.
  cloneScale(source, destination, different);
  EXPECT_EQ(names(destination), (std::vector<std::string>{"1:1", "1:1_1"}));
}

TEST_F(ScaleListMerge, WhileBindingTheSuffixIsXref) {
  const OdDbDatabasePtr source = newDrawing();
  const OdDbDatabasePtr destination = newDrawing();
  emptyScaleList(source);
  emptyScaleList(destination);
  addScale(destination, u"A0", u"1:1", 1, 1);
  const OdDbObjectId different = addScale(source, u"A0", u"1:1", 1, 2);
  const OdDbObjectId block = destination->getModelSpaceId();
  // The xref block id in the mapping is what turns the suffix from _1 into _XREF. Both lists also
  // use the key A0, and since two scales remain afterwards, the incoming one must have been filed
  // under another key.
  cloneScale(source, destination, different, OdDb::kDrcIgnore, block);
  EXPECT_EQ(names(destination), (std::vector<std::string>{"1:1", "1:1_XREF"}));
  const OdDbObjectId third = addScale(source, u"A1", u"1:1", 1, 3);
  // With the value 1:3 it equals neither 1:1 nor the 1:2 stored as 1:1_XREF, so it moves on to the
  // next candidate.
  cloneScale(source, destination, third, OdDb::kDrcIgnore, block);
  EXPECT_EQ(names(destination), (std::vector<std::string>{"1:1", "1:1_XREF", "1:1_XREF(2)"}));
}

// The keys differ on purpose, K against Z, to show that the match is made by scale and that the
// destination's key and object id outlive the replacement.
TEST_F(ScaleListMerge, ReplacingKeepsTheKeyWithTheIncomingData) {
  const OdDbDatabasePtr source = newDrawing();
  const OdDbDatabasePtr destination = newDrawing();
  emptyScaleList(source);
  emptyScaleList(destination);
  const OdDbObjectId existing = addScale(destination, u"K", u"1:1", 1, 1);
  const OdDbObjectId incoming = addScale(source, u"Z", u"1:1", 1, 1 + 1e-12);
  cloneScale(source, destination, incoming, OdDb::kDrcReplace);
  const OdDbDictionaryPtr list = dictionary(destination->getScaleListDictionaryId(false));
  EXPECT_EQ(list->getEntryId(u"K"), existing);
  // One entry means that Z was not added beside K.
  EXPECT_EQ(list->numEntries(), 1u);
  // The difference of 1e-12 is small enough for the scales to match, yet it is a different double
  // from 1. The exact comparison therefore tells whose data the entry holds.
  EXPECT_EQ(OdDbScale::cast(existing.openObjectOrThrow())->drawingUnits(), 1 + 1e-12)
      << "the key holds the incoming data";
}

} // namespace
