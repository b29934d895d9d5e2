// Annotation scales with the database module started: the object-context manager and its
// collections, scale objects and their contexts, the default scale list, cloning of scales into
// another scale list, and the registration of the classes.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/contexts/OdDbScaleList.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace dbobject_test;

// Checks annotation scales through three linked stores: the scale dictionary of a drawing, the two
// context collections reached through its object-context manager, and the scale objects that a
// context points to by id. Most tests start a drawing, fetch a collection or the dictionary with
// the helpers below, change one side and then read the other. Adding a context writes a scale
// object into the dictionary, while a sync goes the other way and fills the collections from it.
// The engine scope has to outlive the drawing and the objects opened from it, because the classes
// are registered just while it lives.
OdDbObjectContextCollection* collectionOf(OdDbDatabase* database, const OdChar* name) {
  return database->objectContextManager()->getContextCollection(OdString(name));
}

// The cast is unchecked: it relies on the annotation-scale name being registered with a collection
// of this class. A null lookup stays null through the cast.
OdDbAnnotationScaleCollection* scalesOf(OdDbDatabase* database) {
  return static_cast<OdDbAnnotationScaleCollection*>(
      collectionOf(database, kAnnotationScalesCollectionName));
}

// The dictionary stays open in the given mode for as long as the returned pointer lives, so
// callers that edit entries have to ask for kForWrite. An id that cannot be opened raises instead
// of giving null.
OdDbDictionaryPtr scaleList(OdDbDatabase* database, OdDb::OpenMode mode = OdDb::kForRead) {
  return OdDbDictionary::castChecked(
      database->getScaleListDictionaryId().openObjectOrThrow(mode).get());
}

// The scale belongs to no database yet and therefore has no object id. A test that needs one calls
// addObject or puts the scale into a dictionary first.
OdDbScalePtr newScale(const OdChar* name, double paper, double drawing) {
  const OdDbScalePtr scale = OdDbScale::createObject();
  scale->setScaleName(OdString(name));
  scale->setPaperUnits(paper);
  scale->setDrawingUnits(drawing);
  return scale;
}

// The codes of the setters are dropped here. A refused value such as 0.0 paper units would
// silently leave the default of 1.0, so pass positive units. The context has no scale id until a
// collection stores it or setScaleId is called.
OdDbAnnotationScalePtr newContext(const OdChar* name, double paper, double drawing) {
  const OdDbAnnotationScalePtr context = OdDbAnnotationScale::createObject();
  context->setName(OdString(name));
  context->setPaperUnits(paper);
  context->setDrawingUnits(drawing);
  return context;
}

// Names come back in the collection's own iteration order and are not sorted here, which lets the
// tests check that order directly.
std::vector<OdString> contextNames(const OdDbObjectContextCollection* collection) {
  std::vector<OdString> names;
  for (OdDbObjectContextCollectionIteratorPtr it = collection->newIterator(); !it->done();
       it->next())
    names.push_back(it->getContext()->getName());
  return names;
}

// A drawing of the host with its default objects (the 33 default scales among them).
struct NewDrawing {
  NewDrawing() : database(scope.host().createDatabase(true, 0)) {}
  // Declared before the database on purpose: members are built in this order and destroyed in
  // reverse, so the engine is running before the drawing is created and is still running when the
  // drawing is released.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST(ObjectContextManager, RegistrationKeepsTheFirstAndNamesAreCaseSensitive) {
  NewDrawing drawing;
  const OdDbObjectContextManagerPtr manager = drawing.database->objectContextManager();
  // This pointer is kept so that a later lookup can be compared by identity, which shows whether
  // the registration below replaced the collection.
  OdDbObjectContextCollection* scales =
      manager->getContextCollection(OdString(kAnnotationScalesCollectionName));
  ASSERT_NE(scales, nullptr);
  EXPECT_EQ(scales->name(), OdString(kAnnotationScalesCollectionName));
  EXPECT_EQ(collectionOf(drawing.database, kAnnotationScaleViewCollectionName)->name(),
            OdString(kAnnotationScaleViewCollectionName));

  const OdSmartPtr<OdDbAnnotationScaleCollection> other =
      OdDbAnnotationScaleCollection::createObject();
  // Registering a second collection under a held name reports eOk although it is ignored. The
  // result code alone therefore does not tell a caller that its collection is in use.
  EXPECT_EQ(
      manager->registerContextCollection(OdString(kAnnotationScalesCollectionName), other.get()),
      eOk);
  EXPECT_EQ(manager->getContextCollection(OdString(kAnnotationScalesCollectionName)), scales);
  // An empty name and a null collection are each refused, with the other argument valid so that
  // just one cause is tested at a time.
  EXPECT_EQ(manager->registerContextCollection(OdString(), other.get()), eInvalidInput);
  EXPECT_EQ(manager->registerContextCollection(OdString(u"X"), nullptr), eInvalidInput);
  // The lookup runs twice because a failed first call must not leave an entry behind that a second
  // call would then find. The name differs from the registered one in case alone.
  for (int call = 0; call < 2; ++call)
    EXPECT_EQ(manager->getContextCollection(OdString(u"acdb_annotationscales")), nullptr);
}

TEST(AnnotationScale, ContextDefaultsUnitsAndScale) {
  NewDrawing drawing;
  const OdDbAnnotationScalePtr context = OdDbAnnotationScale::createObject();
  EXPECT_TRUE(context->isTemporary());
  // Without a scale object the identifier is 0. Once a scale id is set, it becomes the address of
  // that id's stub, as checked further down.
  EXPECT_EQ(context->uniqueIdentifier(), OdIntPtr(0));
  EXPECT_DOUBLE_EQ(context->getPaperUnits(), 1.0);
  double value = -1.0;
  ASSERT_EQ(context->getScale(value), eOk);
  EXPECT_DOUBLE_EQ(value, 1.0);
  // Zero and negative units are refused and the former value stays, so the scale can still be
  // computed from 1.0 and 1.0 afterwards.
  EXPECT_EQ(context->setPaperUnits(0.0), eInvalidInput);
  EXPECT_EQ(context->setDrawingUnits(-2.0), eInvalidInput);
  EXPECT_DOUBLE_EQ(context->getPaperUnits(), 1.0);
  ASSERT_EQ(context->setDrawingUnits(4.0), eOk);
  ASSERT_EQ(context->getScale(value), eOk);
  // The scale is paper units divided by drawing units: 1.0 / 4.0 = 0.25.
  EXPECT_DOUBLE_EQ(value, 0.25);

  // With a scale object its values win, whatever the context's own.
  const OdDbScalePtr scale = newScale(u"1:8", 1.0, 8.0);
  // The scale has to be in the database before the next line, since objectId() would otherwise
  // give a null id and the context would keep using its own units.
  drawing.database->addObject(scale.get());
  context->setScaleId(scale->objectId());
  // The setter still reports eOk, but its 3.0 goes to the context's own field. Reading gives the
  // scale object's 1.0, and the scale is 1.0 / 8.0 = 0.125 rather than 3.0 / 4.0.
  ASSERT_EQ(context->setPaperUnits(3.0), eOk);
  EXPECT_DOUBLE_EQ(context->getPaperUnits(), 1.0);
  ASSERT_EQ(context->getScale(value), eOk);
  EXPECT_DOUBLE_EQ(value, 0.125);
  EXPECT_EQ(context->uniqueIdentifier(), reinterpret_cast<OdIntPtr>(scale->objectId().stub()));
  EXPECT_TRUE(context->matchScaleId(scale->objectId()));
  // An id of another class of object.
  context->setScaleId(drawing.database->getLayerZeroId());
  // Setting the id does not check the class of the object. The mismatch shows up at the first read
  // of the units, as a raised error and not as a returned code.
  EXPECT_EQ(odTestCodeOf([&] { context->getPaperUnits(); }), eNotThatKindOfClass);

  // Drawing units next to zero: 308 for a context, 0.0 for a scale object.
  const OdDbAnnotationScalePtr flat = OdDbAnnotationScale::createObject();
  flat->copyFromObject(newScale(u"0", 1.0, 1e-11).get());
  // A marker value: the failing call must leave the caller's variable alone, so 7.0 has to be
  // there afterwards.
  value = 7.0;
  EXPECT_EQ(flat->getScale(value), eAnArithmeticOverflow);
  EXPECT_DOUBLE_EQ(value, 7.0);
  // The same units of 1.0 and 1e-11 raise no error on the scale object. Callers that divide by its
  // result have to expect 0.0.
  EXPECT_DOUBLE_EQ(newScale(u"0", 1.0, 1e-11)->scale(), 0.0);
}

TEST(AnnotationScale, CopiesFromContextsAndExactlyFromScales) {
  NewDrawing drawing;
  const OdDbScalePtr scale = newScale(u"1:3", 1.0, 3.0);
  // Set to a value that a 1:3 ratio would not suggest, so the check below proves that the flag is
  // copied and not worked out from the units.
  scale->setIsUnitScale(true);
  drawing.database->addObject(scale.get());
  const OdDbAnnotationScalePtr context = OdDbAnnotationScale::createObject();
  context->copyFromObject(scale.get());
  EXPECT_EQ(context->getName(), OdString(u"1:3"));
  // A context starts out temporary, as the defaults test shows. Copying takes this flag over from
  // the scale as well, and so it turns false.
  EXPECT_FALSE(context->isTemporary());
  EXPECT_TRUE(context->isUnitScale());
  // Copying takes the values but does not bind the context to the scale, even though the scale has
  // an id by now. Later changes to the scale would not reach this context.
  EXPECT_EQ(context->uniqueIdentifier(), OdIntPtr(0));

  const OdDbAnnotationScalePtr view = OdDbAnnotationScaleView::createObject();
  // A view context accepts a plain annotation context as its source and still reports its own
  // collection name, so the copy does not move it to the source's collection.
  view->copyFromObject(context.get());
  EXPECT_EQ(view->getName(), OdString(u"1:3"));
  EXPECT_EQ(view->collectionName(), OdString(kAnnotationScaleViewCollectionName));
  // Anything else copies nothing and raises nothing.
  view->copyFromObject(drawing.database.get());
  EXPECT_EQ(view->getName(), OdString(u"1:3"));
}

TEST(AnnotationScale, AddContextStoresAScaleUnderTheNextKey) {
  NewDrawing drawing;
  OdDbAnnotationScaleCollection* scales = scalesOf(drawing.database);
  const OdDbAnnotationScalePtr added = newContext(u"1:7", 1.0, 7.0);
  ASSERT_EQ(scales->addContext(added.get()), eOk);
  const OdDbDictionaryPtr list = scaleList(drawing.database);
  // The next key comes from the entry count. With 33 default scales, 33 / 10 = 3 gives the letter
  // D and 33 % 10 = 3 gives the digit, hence "D3".
  const OdDbObjectId storedId = list->getEntryId(OdString(u"D3"));
  ASSERT_FALSE(storedId.isNull());
  // Adding also changes the context that was passed in: it now carries the id of the stored scale.
  // The collection keeps that very object and not a copy, which the next check confirms by
  // address.
  EXPECT_EQ(added->uniqueIdentifier(), reinterpret_cast<OdIntPtr>(storedId.stub()));
  EXPECT_EQ(scales->getContext(OdString(u"1:7")).get(), added.get());
  const OdDbScalePtr stored = OdDbScale::cast(storedId.openObjectOrThrow().get());
  EXPECT_EQ(stored->scaleName(), OdString(u"1:7"));
  EXPECT_DOUBLE_EQ(stored->drawingUnits(), 7.0);
  // The caller's context was temporary by default, but the scale written to the dictionary is not.
  EXPECT_FALSE(stored->isTemporary());
  EXPECT_FALSE(stored->isUnitScale());

  // A name held already: nothing changes.
  EXPECT_EQ(scales->addContext(newContext(u"1:7", 1.0, 9.0).get()), eOk);
  // 33 defaults and the one "1:7" added above. The second "1:7" with 9 drawing units was answered
  // with eOk and dropped, so eOk does not prove that the units passed in were stored.
  EXPECT_EQ(list->numEntries(), 34u);
  // Refusals.
  EXPECT_EQ(scales->addContext(nullptr), eInvalidInput);
  EXPECT_EQ(scales->addContext(newContext(u"", 1.0, 2.0).get()), eInvalidInput);
  EXPECT_EQ(scales->addContext(OdDbAnnotationScaleView::createObject().get()), eInvalidInput);
  auto* views = static_cast<OdDbAnnotationScaleCollection*>(
      collectionOf(drawing.database, kAnnotationScaleViewCollectionName));
  // The named plain context is refused because of its class: the view collection takes view
  // contexts, and the view of the same name below is accepted.
  EXPECT_EQ(views->addContext(newContext(u"1:9", 1.0, 9.0).get()), eInvalidInput);
  const OdDbAnnotationScalePtr view = OdDbAnnotationScaleView::createObject();
  view->setName(OdString(u"1:9"));
  EXPECT_EQ(views->addContext(view.get()), eOk);
  // Unbound collections cannot reach a scale list.
  const OdSmartPtr<OdDbAnnotationScaleCollection> loose =
      OdDbAnnotationScaleCollection::createObject();
  // The name is valid and new here, so the call gets as far as looking for the scale dictionary
  // and fails there for want of a database.
  EXPECT_EQ(loose->addContext(newContext(u"1:6", 1.0, 6.0).get()), eNoDatabase);
  EXPECT_TRUE(loose->locked());
  EXPECT_EQ(loose->lockContext(added.get()), eNotImplementedYet);
  EXPECT_EQ(loose->unlockContext(), eNotImplementedYet);
}

TEST(AnnotationScale, KeysFollowTheEntryCountAndSkipKeysInUse) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  const OdDbDictionaryPtr list = scaleList(database, OdDb::kForWrite);
  // Ten entries in all: the next key is "B0".
  const OdDbObjectIdArray ids = [&] {
    // The ids are gathered before any removal, so that the dictionary is not changed while its
    // iterator is walking over it.
    OdDbObjectIdArray all;
    for (OdDbDictionaryIteratorPtr it = list->newEntryIterator(); !it->atEnd(); it->advance())
      all.append(it->entryId());
    return all;
  }();
  // Removing the entries from index 10 on leaves the keys "A0" to "A9". A count of 10 then gives
  // 10 / 10 = 1 for the letter B and 10 % 10 = 0 for the digit.
  for (OdUInt32 index = 10; index < ids.length(); ++index)
    list->removeEntryById(ids[index]);
  EXPECT_EQ(oddbNextScaleListKey(list.get()), OdString(u"B0"));
  // After a removal the counted key "A9" is in use: the next free one is taken.
  list->removeEntryById(ids[3]);
  EXPECT_EQ(oddbNextScaleListKey(list.get()), OdString(u"B0"));
  // These 250 additions fill "B0" to "Z9". Because of the gap at "A3" the counted key is in use
  // each time and the following one is taken, so the loop tests the skip as well.
  for (int index = 10; index < 260; ++index) {
    list->setEntry(oddbNextScaleListKey(list.get()), newScale(u"x", 1.0, double(index + 1)).get());
  }
  ASSERT_EQ(list->numEntries(), 259u);
  // Filling the gap brings the count to 260. The letter is then 'A' + 26, which is '[', the
  // character after 'Z': the letters do not wrap around or grow to two places.
  list->setEntry(OdString(u"A3"), newScale(u"y", 1.0, 3.0).get());
  ASSERT_EQ(list->numEntries(), 260u);
  EXPECT_EQ(oddbNextScaleListKey(list.get()), OdString(u"[0"));
}

TEST(AnnotationScale, CurrentRemoveAndIteration) {
  NewDrawing drawing;
  OdDbAnnotationScaleCollection* scales = scalesOf(drawing.database);
  EXPECT_EQ(scales->currentContext(drawing.database.get())->getName(), OdString(u"1:1"));
  // Three different refusals: no context, a context without a name, and a context whose name the
  // collection does not hold. Setting the current scale does not add an unknown one.
  EXPECT_EQ(scales->setCurrentContext(nullptr), eInvalidInput);
  EXPECT_EQ(scales->setCurrentContext(newContext(u"", 1.0, 1.0).get()), eInvalidInput);
  EXPECT_EQ(scales->setCurrentContext(newContext(u"2:3", 2.0, 3.0).get()), eKeyNotFound);
  // A foreign context of a known name: the collection's own becomes current.
  ASSERT_EQ(scales->setCurrentContext(newContext(u"1:2", 1.0, 2.0).get()), eOk);
  const OdDbObjectContextPtr half = scales->getContext(OdString(u"1:2"));
  // A null database asks just for what the collection remembers. The comparison by address shows
  // that it is its own "1:2" and not the foreign object passed in.
  EXPECT_EQ(scales->currentContext(nullptr).get(), half.get());

  // The identifier is turned back into an object id, because the scale object has to be checked
  // after its context has left the collection.
  const OdDbObjectId halfId(reinterpret_cast<OdDbStub*>(half->uniqueIdentifier()));
  ASSERT_EQ(scales->removeContext(OdString(u"1:2")), eOk);
  // Removing the current context also clears the remembered one, so no stale context is handed
  // out.
  EXPECT_TRUE(scales->currentContext(nullptr).isNull());
  EXPECT_FALSE(scales->hasContext(OdString(u"1:2")));
  EXPECT_EQ(scales->removeContext(OdString(u"1:2")), eKeyNotFound);
  const OdDbDictionaryPtr list = scaleList(drawing.database);
  // The dictionary entry goes together with the context, 33 - 1 = 32, while the scale object
  // itself is not erased.
  EXPECT_EQ(list->numEntries(), 32u);
  EXPECT_FALSE(halfId.isErased()); // the scale object stays
  // The next current context is the database's.
  EXPECT_EQ(scales->currentContext(drawing.database.get())->getName(), OdString(u"1:1"));

  const OdDbObjectContextCollectionIteratorPtr it = scales->newIterator();
  std::size_t count = 0;
  for (; !it->done(); it->next())
    ++count;
  EXPECT_EQ(count, 32u);
  // Stepping on at the end returns false, and reading there gives a null context instead of
  // raising. start() then puts the same iterator back at the first context.
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->getContext().isNull());
  EXPECT_EQ(it->start(), eOk);
  EXPECT_FALSE(it->done());
  // Map order: code units compared.
  const std::vector<OdString> names = contextNames(scales);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const OdString& a, const OdString& b) {
    return a.compare(b) < 0;
  }));
}

// Names are ordered and found by their UTF-16 code units: case apart, a prefix first, a surrogate
// pair below the units that follow the surrogates.
TEST(AnnotationScale, NamesOrderedByCodeUnits) {
  NewDrawing drawing;
  OdDbAnnotationScaleCollection* scales = scalesOf(drawing.database);
  // The expected order. The fifth name is stored as the units D83D DE00, so it comes before FF01
  // although its code point is the higher one.
  const std::vector<OdString> ordered = {OdString(u"B"),          OdString(u"b"),
                                         OdString(u"b0"),         OdString(u"\u00e9"),
                                         OdString(u"\U0001F600"), OdString(u"\uFF01")};
  // The names are added out of order, so a collection that merely kept the order of insertion
  // would fail. The drawing units i + 2 give each scale its own ratio, from 1:2 to 1:7.
  for (std::size_t i : {4u, 1u, 5u, 2u, 0u, 3u})
    ASSERT_EQ(scales->addContext(newContext(ordered[i].wideChars(), 1.0, double(i + 2)).get()),
              eOk);
  std::vector<OdString> added;
  for (const OdString& name : contextNames(scales))
    if (name.charAt(0) > u'9')
      added.push_back(name);
  EXPECT_EQ(added, ordered);
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const OdDbObjectContextPtr found = scales->getContext(ordered[i]);
    ASSERT_FALSE(found.isNull()) << i;
    EXPECT_EQ(found->getName(), ordered[i]);
  }
  // Near misses: "b1" differs from the held "b0" in its last unit, and U+1F601 shares the first
  // surrogate D83D with the held name and differs in the second.
  EXPECT_FALSE(scales->hasContext(OdString(u"b1")));
  EXPECT_FALSE(scales->hasContext(OdString(u"\U0001F601")));
}

TEST(DefaultScaleList, NewDrawingHasTheThirtyThreeScales) {
  NewDrawing drawing;
  const OdDbDictionaryPtr list = scaleList(drawing.database);
  ASSERT_EQ(list->numEntries(), 33u);
  struct Row {
    const OdChar* key;
    const OdChar* name;
    double paper;
    double drawing;
  };
  // Samples from the list, its first and last keys included. The fractions are held as decimals,
  // 1/128 = 0.0078125, and one foot counts as 12 drawing units, so both sides are in inches.
  const Row rows[] = {{u"A0", u"1:1", 1, 1},
                      {u"B0", u"1:50", 1, 50},
                      {u"B6", u"100:1", 100, 1},
                      {u"B7", u"1/128\" = 1'-0\"", 0.0078125, 12},
                      {u"C9", u"1-1/2\" = 1'-0\"", 1.5, 12},
                      {u"D2", u"1'-0\" = 1'-0\"", 12, 12}};
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.key)));
    const OdDbScalePtr scale =
        OdDbScale::cast(list->getEntryId(OdString(row.key)).openObjectOrThrow().get());
    ASSERT_FALSE(scale.isNull());
    EXPECT_EQ(scale->scaleName(), OdString(row.name));
    EXPECT_DOUBLE_EQ(scale->paperUnits(), row.paper);
    EXPECT_DOUBLE_EQ(scale->drawingUnits(), row.drawing);
    // The flag is stored and not derived from the ratio: "D2" with 12 to 12 also has a scale of 1,
    // yet of these rows just "A0" is marked.
    EXPECT_EQ(scale->isUnitScale(), OdString(row.key) == OdString(u"A0"));
    EXPECT_FALSE(scale->isTemporary());
  }
  for (const OdChar* name : {kAnnotationScalesCollectionName, kAnnotationScaleViewCollectionName})
    EXPECT_EQ(contextNames(collectionOf(drawing.database, name)).size(), 33u);
  // The view collection holds contexts of the view class and does not share the plain ones, even
  // though both are filled from the same dictionary.
  EXPECT_TRUE(collectionOf(drawing.database, kAnnotationScaleViewCollectionName)
                  ->getContext(OdString(u"1:4"))
                  ->getRxClass()
                  ->isDerivedFrom(OdDbAnnotationScaleView::classDescriptor()));
  EXPECT_EQ(drawing.database->getCANNOSCALE()->getName(), OdString(u"1:1"));
}

TEST(DefaultScaleList, SyncTakesTheListOnceAndConvertsNothingElse) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  Drawing hand(database);
  // A list of three scales and an entry that is no scale.
  const OdDbDictionaryPtr list = OdDbDictionary::createObject();
  // The dictionary is attached by hand under the named objects, so the test decides what it
  // contains. The id returned here is what the sync is given.
  const OdDbObjectId listId =
      hand.namedObjects(OdDb::kForWrite)->setEntry(OdString(u"ACAD_SCALELIST"), list);
  list->setEntry(OdString(u"A0"), newScale(u"1:1", 1, 1).get());
  list->setEntry(OdString(u"A1"), newScale(u"1:3", 1, 3).get());
  list->setEntry(OdString(u"A2"), newScale(u"5:1", 5, 1).get());
  // A dictionary among the scales: the sync has to pass over it without raising, which gives three
  // contexts from four entries.
  list->setEntry(OdString(u"A3"), OdDbDictionary::createObject().get());
  list->downgradeToRead();
  odDbSyncScaleCollections(listId);
  EXPECT_EQ(contextNames(scalesOf(database)), (std::vector<OdString>{u"1:1", u"1:3", u"5:1"}));
  EXPECT_EQ(contextNames(collectionOf(database, kAnnotationScaleViewCollectionName)).size(), 3u);
  // The sync reads the dictionary and leaves it as it was: the entry that is no scale is neither
  // removed nor converted.
  EXPECT_EQ(list->numEntries(), 4u);

  // The collection holds contexts: a scale added later is not taken by a sync...
  list->upgradeToWrite();
  const OdDbObjectId extraId = list->setEntry(OdString(u"A4"), newScale(u"1:9", 1, 9).get());
  list->downgradeToRead();
  odDbSyncScaleCollections(listId);
  EXPECT_FALSE(scalesOf(database)->hasContext(OdString(u"1:9")));
  // ...only by its id.
  odDbAddScaleById(scalesOf(database), extraId);
  EXPECT_TRUE(scalesOf(database)->hasContext(OdString(u"1:9")));
  // Asked for by id, an object that is no scale raises, whereas the sync above skipped such an
  // entry quietly.
  EXPECT_EQ(odTestCodeOf([&] { odDbAddScaleById(scalesOf(database), listId); }),
            eNotThatKindOfClass);
}

TEST(AnnotationScale, CloneNamesAvoidClashesAndMapEquivalentScales) {
  NewDrawing drawing;
  const OdDbDictionaryPtr list = scaleList(drawing.database);
  const OdDbScalePtr half = newScale(u"1:2", 1.0, 2.0);
  OdString name;
  OdDbObjectId equivalent;
  // Equal units: the list's "1:2" is the equivalent scale.
  EXPECT_TRUE(
      OdDbScale::makeUniqueName(OdString(u"1:2"), list.get(), half.get(), name, equivalent));
  EXPECT_EQ(name, OdString(u"1:2(2)"));
  EXPECT_EQ(equivalent, list->getEntryId(OdString(u"A1")));
  // Other units, "1:2(2)" present as well: the third name.
  const OdDbDictionaryPtr writable = scaleList(drawing.database, OdDb::kForWrite);
  writable->setEntry(OdString(u"D3"), newScale(u"1:2(2)", 1.0, 5.0).get());
  // Units of 1 to 3 match neither the listed "1:2" nor "1:2(2)" with 1 to 5, so the numbering goes
  // on to 3 and no equivalent is given.
  const OdDbScalePtr other = newScale(u"1:2", 1.0, 3.0);
  EXPECT_TRUE(
      OdDbScale::makeUniqueName(OdString(u"1:2"), writable.get(), other.get(), name, equivalent));
  EXPECT_EQ(name, OdString(u"1:2(3)"));
  // The id still held the match of the first call, so this shows that the method resets it.
  EXPECT_TRUE(equivalent.isNull());
  // A free name comes back unchanged with the answer false.
  EXPECT_FALSE(
      OdDbScale::makeUniqueName(OdString(u"7:3"), writable.get(), other.get(), name, equivalent));
  EXPECT_EQ(name, OdString(u"7:3"));
}

// An id mapping of the test's values, mapping nothing.
class PlainMapping : public OdDbIdMapping {
public:
  bool lookup(OdDbIdPair&) const override { return false; }
  void assign(const OdDbIdPair&) override {}
  OdDbDatabase* destinationDatabase() const override { return m_database; }
  OdDbDatabase* sourceDatabase() const override { return m_database; }
  OdInt32 cloneContext() const override { return m_context; }
  OdInt32 duplicateRecordPolicy() const override { return m_duplicates; }
  OdDbObjectId xrefBlockId() const override { return m_held; }
  OdSmartPtr<OdDbDeepCloneFiler> newDeepCloneFiler() override { return {}; }
  OdSmartPtr<OdDbDeepCloneFiler> newWblockCloneFiler() override { return {}; }
  OdRxClass* destinationClass(OdRxClass* represented) override { return represented; }

  // The tests set these fields directly to steer the naming of a clone: m_context is read for its
  // bit 0x2, and m_held is handed out as the xref block id.
  OdDbDatabase* m_database = nullptr;
  OdInt32 m_context = 0;
  OdInt32 m_duplicates = 1;
  OdDbObjectId m_held;
};

TEST(AnnotationScale, ClonesJoinTheListUnderNamesOfTheirOwn) {
  NewDrawing drawing;
  OdStaticRxObject<PlainMapping> mapping;
  mapping.m_database = drawing.database.get();
  const OdDbDictionaryPtr list = scaleList(drawing.database, OdDb::kForWrite);
  const auto attach = [&](const OdChar* name, double drawingUnits) {
    const OdDbScalePtr clone = newScale(name, 1.0, drawingUnits);
    // The clone needs an id for the pair, so it joins the database before appendToOwner. Its owner
    // is the database at this point.
    drawing.database->addObject(clone.get());
    OdDbIdPair pair(clone->objectId(), clone->objectId(), true);
    clone->appendToOwner(pair, list.get(), mapping);
    // The pair is copied after appendToOwner has run, so the caller sees a value that the call may
    // have redirected to another scale.
    return std::pair{clone, pair};
  };
  // No clash: the name gains "_XREF".
  {
    const auto [clone, pair] = attach(u"7:3", 3.0);
    EXPECT_EQ(clone->scaleName(), OdString(u"7:3_XREF"));
    EXPECT_EQ(clone->ownerId(), list->objectId());
  }
  // A clash with an equivalent scale maps the pair onto it; the clone joins no list.
  {
    const OdDbObjectId existing = list->getEntryId(OdString(u"A1"));
    const auto [clone, pair] = attach(u"1:2", 2.0);
    EXPECT_EQ(pair.value(), existing);
    // The owner is still the one that addObject gave it, which shows that the clone was not put
    // into the scale dictionary.
    EXPECT_EQ(clone->ownerId(), OdDbObjectImpl::getImpl(drawing.database.get())->m_id);
  }
  // A clash with other units and a held id: the "_XREF" name is sought.
  mapping.m_held = drawing.database->getLayerZeroId();
  {
    // The 9 drawing units differ from the 2 of the listed "1:2", so there is no equivalent to map
    // to and the clone needs a name of its own.
    const auto [clone, pair] = attach(u"1:2", 9.0);
    EXPECT_EQ(clone->scaleName(), OdString(u"1:2_XREF"));
  }
  // Clone-context bit 0x2 set: the numbered name stays.
  mapping.m_context = 2;
  {
    // The previous clone became "1:2_XREF" and not a numbered name, so "1:2(2)" is still free
    // here. The held id is still set, which shows that the context bit decides.
    const auto [clone, pair] = attach(u"1:2", 9.5);
    EXPECT_EQ(clone->scaleName(), OdString(u"1:2(2)"));
  }
  const OdDbScalePtr loose = newScale(u"1:5", 1.0, 5.0);
  drawing.database->addObject(loose.get());
  OdDbIdPair pair(loose->objectId());
  // The owner has to be a dictionary. A layer record, even one open for write, is refused by a
  // raised error.
  EXPECT_EQ(odTestCodeOf([&] {
              loose->appendToOwner(
                  pair, drawing.database->getLayerZeroId().openObjectOrThrow(OdDb::kForWrite).get(),
                  mapping);
            }),
            eInvalidOwnerObject);
}

TEST(ObjectContextInterface, ClassesRegisterOncePerStart) {
  // The second pass shows that the shutdown of the first removed the classes completely, since a
  // leftover registration would make the next start fail.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    {
      // Lives in an inner block so that the engine has stopped before the descriptors are checked
      // for null after the block.
      DatabaseEngineScope scope;
      const OdRxDictionaryPtr classes = odrxGetClassDictionary();
      for (const OdChar* name :
           {u"AcDbScale", u"OdDbAnnotationScale", u"OdDbAnnotationScaleView",
            u"OdDbAnnotationScaleCollection", u"OdDbAnnotationScaleViewCollection",
            u"OdDbAnnotationScaleCollectionIterator", u"OdDbAnnotationScaleViewCollectionIterator",
            u"OdDbObjectContextData", u"AcDbAnnotScaleObjectContextData",
            u"AcDbRadialDimensionLargeObjectContextData", u"AcDbHatchViewContextData",
            u"AcDbMTextAttributeObjectContextData", u"OdDbObjectContextInterface",
            u"OdDbObjectContextDefaultPE", u"OdDbObjectContextPE", u"OdDbObjectContextDimPE"}) {
        SCOPED_TRACE(narrow(OdString(name)));
        EXPECT_TRUE(classes->hasKey(OdString(name)));
      }
      const OdRxClass* radial = OdDbRadialDimensionLargeObjectContextData::classDescriptor();
      EXPECT_EQ(radial->dxfClassName(), OdString(u"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS"));
      EXPECT_EQ(radial->parentClass(), OdDbRadialDimensionObjectContextData::classDescriptor());
      EXPECT_EQ(radial->proxyFlags(), 1153u);
      EXPECT_EQ(radial->customFlags(), 128u);
      EXPECT_EQ(radial->applicationName(), OdString(u"ObjectDBX Classes"));
      // Preset to -1, so the 0 expected below must have been written by classVersion.
      OdInt32 maintenance = -1;
      EXPECT_EQ(radial->classVersion(&maintenance), 27);
      EXPECT_EQ(maintenance, 0);
      EXPECT_EQ(OdDbAlignedDimensionObjectContextData::classDescriptor()->dxfClassName(),
                OdString(u"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS"));
      // The base class is registered but cannot be instantiated by itself: its descriptor gives
      // null instead of an object.
      EXPECT_TRUE(OdDbObjectContextData::classDescriptor()->createInstance().isNull());
      EXPECT_EQ(OdDbScale::classDescriptor()->dxfClassName(), OdString(u"SCALE"));
      // A class that is registered already must not be initialised again; the repeated call
      // raises.
      EXPECT_EQ(odTestCodeOf([] { OdDbAnnotScaleObjectContextData::rxInit(); }), eExtendedError);
    }
    EXPECT_EQ(OdDbAnnotScaleObjectContextData::classDescriptor(), nullptr);
    EXPECT_EQ(OdDbObjectContextDefaultPE::classDescriptor(), nullptr);
    EXPECT_EQ(OdDbAnnotationScaleView::classDescriptor(), nullptr);
  }
}

} // namespace
