// Context data of annotative objects with the database module started: the common base, the
// context-data manager of an entity (its store below the extension dictionary, its in-memory
// form for copies and undo) and the object-context extension interface.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/OdDbProxy.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

// This one name serves as the key of the collection in the database, of the list in a context-data
// manager and of the dictionary the list is stored in.
const OdString kScales(kAnnotationScalesCollectionName);

// The extension of an annotative class in its least form: it makes annotation-scale context data
// for a context.
class ScaleDataPE : public OdDbObjectContextPE {
public:
  // The object is ignored, so the data made here depends on the context alone and carries nothing
  // of the text's own geometry.
  OdDbObjectContextDataPtr createContextData(const OdDbObject*,
                                             const OdDbObjectContext& context) const override {
    const OdDbObjectContextDataPtr data = OdDbAnnotScaleObjectContextData::createObject();
    data->setContext(&context);
    return data;
  }
};

// A new drawing with its default scales, an MText in model space whose class has the extension
// above.
struct AnnotativeDrawing {
  // The extension is attached before the text is created, and the text is appended to model space
  // before its id is read, because a new object gets its id only on joining a database. The text
  // is closed when the local pointer goes at the end, which lets the tests open it again by id.
  AnnotativeDrawing() : database(scope.host().createDatabase(true, 0)) {
    OdDbMText::classDescriptor()->attachExtension(OdDbObjectContextInterface::classDescriptor(),
                                                  &extension);
    const OdDbMTextPtr mtext = OdDbMText::createObject();
    mtext->setContents(OdString(u"A"));
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(mtext.get());
    mtextId = mtext->objectId();
  }
  // The class descriptor outlives the drawing and would keep the address of a destroyed member.
  // This body runs before the members are destroyed, so the class lets go of the extension while
  // it still exists.
  ~AnnotativeDrawing() {
    OdDbMText::classDescriptor()->attachExtension(OdDbObjectContextInterface::classDescriptor(),
                                                  nullptr);
  }
  // The result is the instance held by the database's collection, not a copy, so tests may compare
  // pointers from two calls with the same name.
  OdDbObjectContextPtr scale(const OdChar* name) const {
    return database->objectContextManager()->getContextCollection(kScales)->getContext(
        OdString(name));
  }
  static OdDbObjectContextDataPtr newData(const OdDbObjectContext* context, bool isDefault) {
    const OdDbObjectContextDataPtr data = OdDbAnnotScaleObjectContextData::createObject();
    data->setContext(context);
    data->setIsDefaultContext(isDefault);
    return data;
  }
  // The manager is handed out as its base type. The cast is unchecked, so this is only for objects
  // whose manager is of the entity kind.
  static OdDbObjectContextDataManager* managerOf(const OdDbObject* object) {
    return static_cast<OdDbObjectContextDataManager*>(
        OdDbObjectImpl::getImpl(object)->contextDataManager());
  }
  // The MText's annotation-scale list (made when missing), the MText open for write.
  OdDbContextDataSubManager* scalesOf(const OdDbMTextPtr& mtext) const {
    // The lookup comes first because a second list of the same name is refused with eDuplicateKey.
    // The new list is handed over to the manager, and the second lookup fetches it, as adding
    // returns only a status.
    OdDbContextDataManager* manager = managerOf(mtext.get());
    if (!manager->findSubManager(kScales))
      manager->addSubManager(new OdDbContextDataSubManager(kScales));
    return manager->findSubManager(kScales);
  }
  // Write is the default mode. Tests keep the pointer in a block of its own, since closing a
  // changed text is what saves its context data, and the stored tree is only worth reading after
  // that.
  OdDbMTextPtr open(OdDb::OpenMode mode = OdDb::kForWrite) const {
    return OdDbMText::cast(mtextId.openObjectOrThrow(mode).get());
  }
  // The live stored objects of the MText's annotation-scale dictionary.
  std::size_t storedCount() const {
    // The entries are counted one by one through the iterator. A tree that was never saved raises
    // an error in storedScales instead of counting as 0.
    std::size_t count = 0;
    for (OdDbDictionaryIteratorPtr it = storedScales()->newEntryIterator(); !it->atEnd();
         it->advance())
      ++count;
    return count;
  }
  // The MText's annotation-scale dictionary.
  OdDbDictionaryPtr storedScales() const {
    // The path has three steps: the text's extension dictionary, its "AcDbContextDataManager"
    // entry, and in that the entry named after the collection. Each step raises an error when its
    // dictionary is missing.
    const OdDbDictionaryPtr extension =
        OdDbDictionary::cast(open(OdDb::kForRead)->extensionDictionary().openObjectOrThrow());
    const OdDbDictionaryPtr manager = OdDbDictionary::cast(
        extension->getEntryId(OdString(u"AcDbContextDataManager")).openObjectOrThrow());
    return OdDbDictionary::cast(manager->getEntryId(kScales).openObjectOrThrow());
  }

  // The order of these members matters: they are destroyed from last to first, so the database
  // goes before the engine scope it was created in.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdStaticRxObject<ScaleDataPE> extension;
  OdDbObjectId mtextId;
};

TEST(ObjectContextData, BindsToItsScaleAndReportsTheFactor) {
  AnnotativeDrawing drawing;
  const OdDbObjectContextPtr half = drawing.scale(u"1:2");
  const OdDbAnnotScaleObjectContextDataPtr data = OdDbAnnotScaleObjectContextData::createObject();
  EXPECT_FALSE(data->isDefaultContext());
  // The factor starts at a value no scale here has, which shows that a failing getScale leaves the
  // caller's variable alone.
  double factor = 9.0;
  EXPECT_EQ(data->getScale(factor), eNullObjectPointer);
  EXPECT_DOUBLE_EQ(factor, 9.0);
  // Data that is bound to nothing matches no context, and asking is not an error.
  EXPECT_FALSE(data->matchesContext(*half));
  drawing.database->addObject(data.get());
  const OdDbObjectId dataId = data->objectId();
  // The object is still open for write from its creation, and has to come down to read before it
  // can be opened for read by id.
  data->downgradeToRead();

  // No write access needed to bind it.
  const OdDbAnnotScaleObjectContextDataPtr readOnly =
      OdDbAnnotScaleObjectContextData::cast(dataId.openObjectOrThrow(OdDb::kForRead).get());
  readOnly->setContext(half.get());
  // The unique identifier of a scale is the stub behind its object id, carried as an integer, so
  // it turns back into an id by a cast.
  EXPECT_EQ(readOnly->annotationScaleId(),
            OdDbObjectId(reinterpret_cast<OdDbStub*>(half->uniqueIdentifier())));
  ASSERT_EQ(readOnly->getScale(factor), eOk);
  EXPECT_DOUBLE_EQ(factor, 0.5);
  // Identifiers compare, not instances.
  const OdDbAnnotationScalePtr other = OdDbAnnotationScale::createObject();
  // The copy is a different instance with the same identifier as 1:2, so a comparison of pointers
  // would fail here.
  other->copyFromObject(half.get());
  EXPECT_TRUE(readOnly->matchesContext(*other));
  // With the cached pointer gone, context() has to find the scale again through the stored id, and
  // arrives at the same instance of the collection.
  readOnly->releaseCachedContext();
  EXPECT_EQ(readOnly->context().get(), half.get());
  EXPECT_FALSE(readOnly->matchesContext(*drawing.scale(u"1:1")));

  // An id of another class of object.
  readOnly->upgradeToWrite();
  readOnly->setAnnotationScaleId(drawing.database->getLayerZeroId());
  // A missing scale came back as a status above, but an id of the wrong class is raised as an
  // error. The id itself is accepted when set, and the trouble shows only when it is resolved.
  EXPECT_EQ(odTestCodeOf([&] { readOnly->getScale(factor); }), eNotThatKindOfClass);
  EXPECT_EQ(odTestCodeOf([&] { readOnly->context(); }), eNotThatKindOfClass);
}

TEST(ObjectContextData, OnlyInMemoryFilersCarryTheTransientFlag) {
  AnnotativeDrawing drawing;
  const OdDbObjectContextDataPtr data = AnnotativeDrawing::newData(drawing.scale(u"1:4"), true);
  // Each call writes the same data to a fresh stream, so the two lengths differ only by what the
  // filer type makes the data write.
  const auto written = [&](OdDb::FilerType type) {
    const auto filer = OdTestStreamDwgFiler::create(type, OdDb::kAC1024, drawing.database.get());
    data->writeContextDwgFields(filer.get());
    return filer->dataLength();
  };
  EXPECT_GT(written(OdDb::kCopyFiler), written(OdDb::kFileFiler));

  // A copy takes every field.
  const OdDbObjectContextDataPtr copy = OdDbAnnotScaleObjectContextData::createObject();
  copy->copyFromObject(data.get());
  EXPECT_TRUE(copy->isDefaultContext());
  EXPECT_EQ(copy->context().get(), drawing.scale(u"1:4").get());
}

TEST(ObjectContextData, SavesUpToR14EraseOrKeepTheData) {
  AnnotativeDrawing drawing;
  for (const bool roundTrip : {false, true}) {
    SCOPED_TRACE(roundTrip);
    drawing.database->appServices()->setSAVEROUNDTRIP(roundTrip);
    for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015}) {
      // New data is made for every pass, because a pass may erase its object.
      const OdDbObjectContextDataPtr data =
          AnnotativeDrawing::newData(drawing.scale(u"1:1"), false);
      const OdDbObjectId id = drawing.database->addObject(data.get());
      OdDbObjectImpl::getImpl(data.get())->decomposeForSave(data.get(), OdDb::kDwg, version);
      // Of the four combinations only one erases: round trip off and saving to R14. With round
      // trip on, or from the next release up, the data stays.
      EXPECT_EQ(id.isErased(), !roundTrip && version == OdDb::kAC1014);
    }
  }
}

TEST(ContextDataManager, SubManagerRules) {
  AnnotativeDrawing drawing;
  // This manager belongs to no entity, so the rules are checked on lists in memory with nothing
  // stored.
  OdDbObjectContextDataManager manager;
  EXPECT_EQ(manager.addSubManager(new OdDbContextDataSubManager(kScales)), eOk);
  EXPECT_EQ(manager.addSubManager(new OdDbContextDataSubManager(kScales)), eDuplicateKey);
  OdDbContextDataSubManager& list = *manager.findSubManager(kScales);
  const OdDbObjectContextPtr one = drawing.scale(u"1:1");
  const OdDbObjectContextPtr two = drawing.scale(u"1:2");
  const OdDbObjectContextPtr four = drawing.scale(u"1:4");
  // A missing context is reported as eKeyNotFound, even on a list that is still empty.
  EXPECT_EQ(list.removeContextData(one.get()), eKeyNotFound);
  EXPECT_EQ(list.setDefaultContext(one.get()), eKeyNotFound);
  // Only the 1:1 entry starts out as the default, since the flag is the result of the comparison
  // with it.
  for (const OdDbObjectContextPtr& context : {one, two, four})
    list.addContextData(AnnotativeDrawing::newData(context.get(), context == one).get());
  // The default goes to the first entry left.
  ASSERT_EQ(list.removeContextData(one.get()), eOk);
  // What is left is 1:2 and 1:4 in that order, so the default passes to 1:2 at index 0.
  EXPECT_EQ(list.getDefaultContextData().get(), list.dataAt(0).get());
  EXPECT_TRUE(list.hasContext(two.get()));
  // Making 1:4 the default must also clear the flag of 1:2, as a list keeps a single default when
  // changed through this call.
  ASSERT_EQ(list.setDefaultContext(four.get()), eOk);
  EXPECT_FALSE(list.dataAt(0)->isDefaultContext());
  // Not all: the (last) default entry stays, moved to the front.
  list.dataAt(0)->setIsDefaultContext(true);
  list.removeAllContextData(false);
  ASSERT_EQ(list.contextCount(), 1u);
  EXPECT_TRUE(list.hasContext(four.get()));
  // Without any default entry there is nothing to keep, so the same call now empties the list.
  list.dataAt(0)->setIsDefaultContext(false);
  list.removeAllContextData(false);
  EXPECT_EQ(list.contextCount(), 0u);
}

TEST(ContextDataManager, SavesTheTreeStoresEachEntryOnceAndLoadsItBack) {
  AnnotativeDrawing drawing;
  {
    // Empty lists: the dictionaries, no data.
    const OdDbMTextPtr mtext = drawing.open();
    // Called for its side effect: it makes the empty list that the save then turns into an empty
    // dictionary.
    drawing.scalesOf(mtext);
    ASSERT_EQ(AnnotativeDrawing::managerOf(mtext.get())->saveToExtensionDictionary(mtext.get()),
              eOk);
  }
  EXPECT_EQ(drawing.storedCount(), 0u);
  {
    const OdDbMTextPtr mtext = drawing.open();
    drawing.scalesOf(mtext)->addContextData(
        AnnotativeDrawing::newData(drawing.scale(u"1:2"), true).get());
    OdDbObjectContextDataManager* manager = AnnotativeDrawing::managerOf(mtext.get());
    // The second save must recognise the object stored by the first and update it. If it did not,
    // the count after the block would be 2.
    ASSERT_EQ(manager->saveToExtensionDictionary(mtext.get()), eOk);
    ASSERT_EQ(manager->saveToExtensionDictionary(mtext.get()), eOk);
  }
  EXPECT_EQ(drawing.storedCount(), 1u);
  // An erased stored object gets a new clone at the next save, made on close.
  {
    const OdDbMTextPtr mtext = drawing.open();
    const OdDbObjectId stored = drawing.scalesOf(mtext)->idAt(0);
    // Only the stored object is erased, while the entry in memory stays. The change of height
    // marks the text as modified, so closing it at the end of this block runs the save that stores
    // the entry anew.
    stored.openObjectOrThrow(OdDb::kForWrite)->erase();
    mtext->setTextHeight(5.0);
  }
  const OdDbDictionaryPtr stored = drawing.storedScales();
  ASSERT_EQ(drawing.storedCount(), 1u);
  // There is exactly one entry, so the first one the iterator gives is the new clone.
  const OdDbObjectId storedId = stored->newEntryIterator()->entryId();
  const OdDbAnnotScaleObjectContextDataPtr storedData =
      OdDbAnnotScaleObjectContextData::cast(storedId.openObjectOrThrow().get());
  EXPECT_TRUE(storedData->isDefaultContext());
  EXPECT_EQ(storedData->context().get(), drawing.scale(u"1:2").get());

  // A stored object of another class is dropped by loading; a proxy (data of a class not read
  // yet) stays for the next save.
  OdDbObjectId foreign;
  OdDbObjectId proxy;
  {
    // The dictionary is reached as the owner of the stored object and opened for write. The block
    // closes it again before loading, which has to remove an entry from it.
    const OdDbDictionaryPtr storedList = OdDbDictionary::cast(
        storedId.openObjectOrThrow()->ownerId().openObjectOrThrow(OdDb::kForWrite).get());
    // The name "*" is given twice in this block, yet both entries exist side by side, so the
    // dictionary makes a name of its own for each.
    foreign = storedList->setEntry(OdString(u"*"), OdDbXrecord::createObject().get());
    const OdDbObjectPtr leaderData = OdDbProxyObject::createObject();
    // The original class recorded in the proxy is what marks it as context data and sets it apart
    // from the plain record above.
    OdDbObjectImpl::getImpl(leaderData.get())
        ->setProxyOriginalClass(OdDbLeaderObjectContextData::classDescriptor());
    proxy = storedList->setEntry(OdString(u"*"), leaderData.get());
  }
  OdDbObjectContextDataManager loaded;
  // Loading also tidies the stored tree: three entries go in, the foreign one is removed, and two
  // remain, though only one of them becomes an entry of the list.
  loaded.loadFromExtensionDictionary(drawing.open(OdDb::kForRead).get());
  const OdDbContextDataSubManager* list = loaded.findSubManager(kScales);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->contextCount(), 1u);
  // The loaded entry remembers the id of its stored object, which lets a later save find that
  // object again.
  EXPECT_EQ(list->idAt(0), storedId);
  EXPECT_NE(list->dataAt(0).get(), storedData.get()); // an in-memory clone
  EXPECT_TRUE(list->dataAt(0)->isDefaultContext());
  EXPECT_TRUE(list->hasContext(drawing.scale(u"1:2").get()));
  EXPECT_EQ(drawing.storedCount(), 2u);
  EXPECT_FALSE(drawing.storedScales()->hasEntryWithId(foreign));
  EXPECT_TRUE(drawing.storedScales()->hasEntryWithId(proxy));
}

TEST(ContextDataManager, CopiesAndUndoCarryTheData) {
  AnnotativeDrawing drawing;
  {
    const OdDbMTextPtr mtext = drawing.open();
    drawing.scalesOf(mtext)->addContextData(
        AnnotativeDrawing::newData(drawing.scale(u"1:2"), true).get());
    // A collection the database does not have is left out of the in-memory form: it cannot be
    // read back, and written as a record of the annotation scales it would empty their list.
    AnnotativeDrawing::managerOf(mtext.get())
        ->addSubManager(new OdDbContextDataSubManager(OdString(u"Z_UNKNOWN_COLLECTION")));
  }
  // A copy: the data, without ids.
  const OdDbMTextPtr copy = OdDbMText::cast(drawing.open(OdDb::kForRead)->cloneObject().get());
  const OdDbContextDataSubManager* copied =
      AnnotativeDrawing::managerOf(copy.get())->findSubManager(kScales);
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->contextCount(), 1u);
  EXPECT_TRUE(copied->idAt(0).isNull());
  EXPECT_TRUE(copied->dataAt(0)->isDefaultContext());
  EXPECT_TRUE(copied->hasContext(drawing.scale(u"1:2").get()));
  EXPECT_EQ(
      AnnotativeDrawing::managerOf(copy.get())->findSubManager(OdString(u"Z_UNKNOWN_COLLECTION")),
      nullptr);

  // Undo gives back the list of before the change.
  const double height = drawing.open(OdDb::kForRead)->textHeight();
  // Closing the text in the first block has already created this dictionary, so undo must leave
  // the same id in place.
  const OdDbObjectId extension = drawing.open(OdDb::kForRead)->extensionDictionary();
  drawing.database->startUndoRecord();
  {
    // The block closes the text inside the undo record, so the change of the list and the save
    // made on close are both part of what undo reverts.
    const OdDbMTextPtr mtext = drawing.open();
    mtext->setTextHeight(4.0);
    ASSERT_EQ(drawing.scalesOf(mtext)->removeContextData(drawing.scale(u"1:2").get()), eOk);
  }
  // The text is opened and closed within this one statement, so it is free again when undo runs.
  EXPECT_EQ(drawing.scalesOf(drawing.open())->contextCount(), 0u);
  drawing.database->undo();
  const OdDbMTextPtr undone = drawing.open(OdDb::kForRead);
  const OdDbContextDataSubManager* restored =
      AnnotativeDrawing::managerOf(undone.get())->findSubManager(kScales);
  ASSERT_EQ(restored->contextCount(), 1u);
  EXPECT_TRUE(restored->hasContext(drawing.scale(u"1:2").get()));
  EXPECT_TRUE(restored->dataAt(0)->isDefaultContext());
  EXPECT_EQ(undone->textHeight(), height);
  EXPECT_EQ(undone->extensionDictionary(), extension);

  // Redo gives back the emptied list and the tree its close stored.
  drawing.database->redo();
  const OdDbMTextPtr redone = drawing.open(OdDb::kForRead);
  EXPECT_EQ(redone->textHeight(), 4.0);
  EXPECT_EQ(AnnotativeDrawing::managerOf(redone.get())->findSubManager(kScales)->contextCount(),
            0u);
  // The emptied dictionary is still in place, as a missing one would raise an error here and not
  // count as 0.
  EXPECT_EQ(drawing.storedCount(), 0u);
}

TEST(ObjectContextInterface, DefaultAndInheritedExtensions) {
  AnnotativeDrawing drawing;
  // No extension is attached for lines in this test, so the answer comes from a default that
  // refuses everything. Adding and removing return eNotApplicable and raise no error.
  const OdDbLinePtr line = OdDbLine::createObject();
  const OdDbObjectContextInterfacePtr answer = OdDbObjectContextInterface::cast(
      line->queryProtocol(OdDbObjectContextInterface::classDescriptor()).get());
  ASSERT_FALSE(answer.isNull());
  EXPECT_FALSE(answer->supportsCollection(line.get(), kScales));
  EXPECT_FALSE(answer->hasContext(line.get(), *drawing.scale(u"1:1")));
  EXPECT_EQ(answer->addContext(line.get(), *drawing.scale(u"1:1")), eNotApplicable);
  EXPECT_EQ(answer->removeContext(line.get(), *drawing.scale(u"1:1")), eNotApplicable);
  // The helper gives null for that default, so a caller can tell a class with real context support
  // from one without.
  EXPECT_TRUE(oddbObjectContextPE(line.get()).isNull());

  // An attribute is a text: without an extension of its own it answers with the text's.
  OdRxClass* interfaceClass = OdDbObjectContextInterface::classDescriptor();
  // The extensions in place are kept first, because class descriptors are shared by the whole
  // process and the later tests need them back.
  const OdRxObjectPtr attributeOwn = OdDbAttribute::classDescriptor()->extensionFor(interfaceClass);
  const OdRxObjectPtr textOwn = OdDbText::classDescriptor()->extensionFor(interfaceClass);
  // The attribute's own extension has to go, or the lookup would stop there and never reach the
  // text class.
  OdDbAttribute::classDescriptor()->detachExtension(interfaceClass);
  OdStaticRxObject<ScaleDataPE> textExtension;
  OdDbText::classDescriptor()->attachExtension(interfaceClass, &textExtension);
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  EXPECT_EQ(oddbObjectContextPE(attribute.get()).get(), &textExtension);
  // Both classes are restored before the local extension goes out of scope, so the text class is
  // not left with its address.
  OdDbText::classDescriptor()->attachExtension(interfaceClass, textOwn.get());
  OdDbAttribute::classDescriptor()->attachExtension(interfaceClass, attributeOwn.get());
}

} // namespace
