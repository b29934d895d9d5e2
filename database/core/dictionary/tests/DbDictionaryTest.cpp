/*
 * Exercises dictionary entries from creation through replacement, renaming, removal, iteration and
 * undo, checking both the public calls and the state kept behind them. Most tests build a
 * DictionaryFixture, open its dictionary for the access they need, make a change and then read the
 * result by name, by id or by walking the entries. Two structures recur: m_items holds the entries
 * in order of addition, with holes where entries were removed, and m_sortedItems holds item
 * numbers in name order while m_sorted is true. Inner scopes and temporaries matter, because a
 * dictionary or object closes when its last smart pointer goes, and closing is when notifications
 * and reactors take effect.
 */
#include "database/core/dictionary/OdDbDictionary.h"

#include "database/core/dictionary/OdDbDictionaryImpl.h"
#include "database/core/dictionary/tests/DbDictionaryTestSupport.h"
#include "database/core/objects/OdDbStub.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace dbdictionary_test;

TEST(DbDictionary, NewDictionaryState) {
  const DictionaryScope scope;
  OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
  OdDbDictionaryImpl* impl = OdDbDictionaryImpl::getImpl(dictionary);
  EXPECT_TRUE(impl->m_sorted);
  EXPECT_EQ(impl->m_mergeStyle, 1);
  EXPECT_EQ(impl->m_anonymousCounter, 0);
  EXPECT_EQ(impl->m_dictFlags, 0);
  EXPECT_FALSE(impl->hasFlag(OdDbObjectImpl::kDiffUndo));
  EXPECT_EQ(dictionary->numEntries(), 0u);
  EXPECT_EQ(dictionary->getDuplicateRecordCloning(), 1);
  EXPECT_STREQ(narrow(dictionary->getRxClass()->name()).c_str(), "AcDbDictionary");
}

// A second setEntry under an equal key replaces the object in the existing item, so the count
// stays 1 and the spelling stored first, "abc", outlives the later "ABC".
TEST(DbDictionary, NamesDifferingInCaseAreOneKey) {
  DictionaryFixture f;
  const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
  const OdDbObjectId first = dictionary->setEntry(u"abc", TestObject::create());
  const OdDbObjectId second = dictionary->setEntry(u"ABC", TestObject::create());

  EXPECT_NE(first, second);
  EXPECT_EQ(dictionary->numEntries(), 1u);
  EXPECT_EQ(dictionary->getEntryId(u"aBc"), second);
  EXPECT_EQ(dictionary->nameOfEntry(second), OdString(u"abc"));
  // The replaced object is erased; the dictionary no longer holds it.
  EXPECT_TRUE(first.isErased());
  EXPECT_FALSE(dictionary->hasEntryWithId(first));
  EXPECT_TRUE(dictionary->hasEntryWithId(second));

  // Setting the same object again changes nothing.
  OdDbObjectPtr same = second.openObjectOrThrow(OdDb::kForWrite);
  // Replacement erases the object it displaces, so the case where the new object is the one
  // already held has to be told apart, or the entry would end up erased.
  EXPECT_EQ(dictionary->setEntry(u"ABC", same), second);
  EXPECT_EQ(dictionary->numEntries(), 1u);
  EXPECT_FALSE(second.isErased());
}

TEST(DbDictionary, SetEntryOwnsAndWatchesTheObject) {
  DictionaryFixture f;
  const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
  TestObjectPtr object = TestObject::create();
  // The object was in no database before this call; setEntry adds it to the dictionary's own
  // database, which is where the id comes from.
  const OdDbObjectId id = dictionary->setEntry(u"Entry", object);

  EXPECT_FALSE(id.isNull());
  EXPECT_EQ(object->ownerId(), f.dictionaryId);
  EXPECT_TRUE(object->hasPersistentReactor(f.dictionaryId));
  EXPECT_EQ(id.database(), f.database.get());

  // A resident object moves to the dictionary as its owner.
  const OdDbObjectId residentId = f.database->addObject(TestObject::create());
  OdDbObjectPtr resident = residentId.openObjectOrThrow(OdDb::kForWrite);
  EXPECT_EQ(dictionary->setEntry(u"Resident", resident), residentId);
  EXPECT_EQ(resident->ownerId(), f.dictionaryId);
}

TEST(DbDictionary, SetEntryErrors) {
  DictionaryFixture f;
  const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
  EXPECT_EQ(codeOf([&] { dictionary->setEntry(u"x", nullptr); }), eNullEntityPointer);

  // A dictionary outside any database cannot take a new object.
  OdDbDictionaryPtr loose = OdDbDictionary::createObject();
  // The count checked after the throw shows that the refusal comes before any item is appended, so
  // a failed call leaves no half-made entry.
  EXPECT_EQ(codeOf([&] { loose->setEntry(u"x", TestObject::create()); }), eObjectNotInDatabase);
  EXPECT_EQ(loose->numEntries(), 0u);
}

// The name "y" is not in the dictionary, yet the calls throw instead of reporting a missing name,
// so the access check has to come ahead of the lookup.
TEST(DbDictionary, ChangingNeedsWriteAccess) {
  DictionaryFixture f;
  const OdDbDictionaryPtr reader = f.openDictionary(OdDb::kForRead);
  EXPECT_EQ(codeOf([&] { reader->setEntry(u"y", TestObject::create()); }), eNotOpenedForWrite);
  EXPECT_EQ(codeOf([&] { reader->removeEntryByName(u"y"); }), eNotOpenedForWrite);
  EXPECT_EQ(codeOf([&] { reader->renameEntry(u"y", u"z"); }), eNotOpenedForWrite);
}

TEST(DbDictionary, ReadingAClosedDictionaryThrows61) {
  DictionaryFixture f;
  // The pointer is taken straight from the stub, which opens nothing; going through
  // openObjectOrThrow would give read access and hide the check under test.
  OdDbDictionary* closed = static_cast<OdDbDictionary*>(f.dictionaryId.stub()->object());
  EXPECT_EQ(codeOf([&] { closed->numEntries(); }), eNotOpenedForRead);
  EXPECT_EQ(codeOf([&] { closed->getEntryId(u"a"); }), eNotOpenedForRead);
  EXPECT_EQ(codeOf([&] { closed->newEntryIterator(); }), eNotOpenedForRead);
}

TEST(DbDictionary, AnonymousNames) {
  DictionaryFixture f;
  const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
  struct Row {
    const OdChar* given;
    const char* stored;
  };
  // A name that is empty or starts with '*' is replaced by "*A" and the next counter value,
  // whatever followed the star: "*U7" becomes "*A1", "" becomes "*A2" and "*" becomes "*A3". In
  // "Plain*" the star is not first, so the name is stored as given and the counter stays at 3.
  const Row rows[] = {{u"*U7", "*A1"}, {u"", "*A2"}, {u"*", "*A3"}, {u"Plain*", "Plain*"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    const OdDbObjectId id = dictionary->setEntry(row.given, TestObject::create());
    EXPECT_EQ(narrow(dictionary->nameOfEntry(id)), row.stored);
  }
  EXPECT_EQ(OdDbDictionaryImpl::getImpl(dictionary)->m_anonymousCounter, 3);
}

// What a dictionary holds, in order of addition, holes included: each entry's name, its object's
// value and whether the object is owned and watched by the dictionary or erased.
std::vector<std::string> describeEntries(const OdDbObjectId& dictionaryId) {
  std::vector<std::string> entries;
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObjectOrThrow());
  // Reads m_items directly because an iterator would skip the holes, and two dictionaries that
  // differ just in their holes must not compare equal.
  for (const OdDbDictItem& item : OdDbDictionaryImpl::getImpl(dictionary)->m_items) {
    std::string text = narrow(item.m_key) + ":";
    // Erased objects are opened too, so that they show up as " erased". A hole has an empty key
    // and a null id, so nothing opens and its text is just ":".
    if (const OdDbObjectPtr object = item.m_val.openObjectOrNull(OdDb::kForRead, true)) {
      // The cast is unchecked, so every object in the described dictionary has to be a TestObject.
      text += std::to_string(static_cast<TestObject*>(object.get())->value());
      text += object->ownerId() == dictionaryId ? " owned" : " loose";
      text += object->hasPersistentReactor(dictionaryId) ? " watched" : "";
      text += object->isErased() ? " erased" : "";
    }
    entries.push_back(text);
  }
  return entries;
}

// The batch gives what setEntry on each object in turn gives, for new names and for the names it
// hands to setEntry: a name present in another letter case, anonymous and empty names and an
// object in the database already.
TEST(DbDictionary, SetNewEntriesGivesWhatSetEntryInTurnGives) {
  DictionaryFixture f;
  const OdDbObjectId batchId = f.database->addObject(OdDbDictionary::createObject());
  // Index 0 is filled by single setEntry calls and index 1 by the batch; the variable way below
  // selects between them throughout.
  const OdDbObjectId dictionaryIds[] = {f.dictionaryId, batchId};
  std::vector<OdDbObjectId> replaced;
  std::vector<std::vector<OdDbObjectId>> given(2);
  for (const OdDbObjectId& dictionaryId : dictionaryIds) {
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
    TestObjectPtr kept = TestObject::create();
    kept->setValue(100);
    // Both dictionaries start with the same two entries: "Keep" is replaced later through "KEEP",
    // while "delta" is left alone to show that untouched entries survive. The values 100 and 101
    // cannot be confused with the new objects' values 0 to 6.
    replaced.push_back(dictionary->setEntry(u"Keep", kept));
    TestObjectPtr other = TestObject::create();
    other->setValue(101);
    dictionary->setEntry(u"delta", other);
  }
  const OdString names[] = {u"Bravo", u"alpha", u"*U2", u"", u"KEEP", u"Resident", u"Zulu"};
  constexpr OdUInt32 kCount = std::size(names);
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    std::vector<OdDbObjectPtr> objects;
    for (OdUInt32 i = 0; i < kCount; ++i) {
      TestObjectPtr object = TestObject::create();
      // The value is the index of the name, which lets the expected texts below show which object
      // ended up under which key.
      object->setValue(static_cast<int>(i));
      if (narrow(names[i]) == "Resident")
        f.database->addObject(object);
      objects.push_back(OdDbObjectPtr(object));
    }
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(dictionaryIds[way].openObjectOrThrow(OdDb::kForWrite));
    // The batch writes its ids through a plain pointer, so the vector must already have kCount
    // elements.
    given[way].resize(kCount);
    if (way == 0) {
      for (OdUInt32 i = 0; i < kCount; ++i) {
        given[way][i] = dictionary->setEntry(names[i], objects[i]);
        // setEntry leaves the caller's pointer holding the object open. Letting it go here closes
        // the object, matching the batch, which empties the caller's pointers itself; the
        // write-access check below depends on this.
        objects[i].release();
      }
    } else {
      dictionary->setNewEntries(names, objects.data(), kCount, given[way].data());
      for (const OdDbObjectPtr& object : objects)
        EXPECT_TRUE(object.isNull());
    }
    for (OdUInt32 i = 0; i < kCount; ++i) {
      // Anonymous and empty names are left out because they are stored under a generated name:
      // "*U2" is kept as "*A1", so looking up the given name would not find it.
      if (!names[i].isEmpty() && names[i].charAt(0) != u'*')
        EXPECT_EQ(dictionary->getEntryId(names[i]), given[way][i]) << narrow(names[i]);
      EXPECT_FALSE(given[way][i].openObjectOrThrow()->isWriteEnabled());
    }
  }
  EXPECT_EQ(describeEntries(batchId), describeEntries(f.dictionaryId));
  // "KEEP" is name 4, so its object lands in the first item under the old spelling: "Keep:4". The
  // other names are appended in the order given, with "*U2" (2) and "" (3) taking the counter
  // values 1 and 2.
  EXPECT_EQ(describeEntries(batchId),
            (std::vector<std::string>{"Keep:4 owned watched", "delta:101 owned watched",
                                      "Bravo:0 owned watched", "alpha:1 owned watched",
                                      "*A1:2 owned watched", "*A2:3 owned watched",
                                      "Resident:5 owned watched", "Zulu:6 owned watched"}));
  for (const OdDbObjectId& id : replaced)
    EXPECT_TRUE(id.isErased());
  // Equal items do not prove an equal name index, so the two dictionaries are also walked in name
  // order and in order of addition.
  for (const OdInt32 kind : {OdDbDictionary::kDictSorted, OdDbDictionary::kDictCollated}) {
    std::vector<std::string> walks[2];
    for (int way = 0; way < 2; ++way) {
      const OdDbDictionaryPtr dictionary =
          OdDbDictionary::cast(dictionaryIds[way].openObjectOrThrow());
      for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(kind); !it->atEnd();
           it->advance())
        walks[way].push_back(narrow(it->entryName()));
    }
    EXPECT_EQ(walks[1], walks[0]) << kind;
  }
}

// An object held elsewhere stays open; the dictionary watches it all the same, and its close
// then notifies the dictionary as after setEntry.
TEST(DbDictionary, SetNewEntriesWatchesAnObjectHeldOpenElsewhere) {
  DictionaryFixture f;
  TestObjectPtr held = TestObject::create();
  // The first element shares its object with held, so when the batch empties the array one
  // reference remains and the object stays open for writing.
  OdDbObjectPtr objects[] = {OdDbObjectPtr(held), OdDbObjectPtr(TestObject::create())};
  const OdString names[] = {u"held", u"closed"};
  OdDbObjectId ids[2];
  // The dictionary is opened as a temporary and closes at the end of this statement, so the checks
  // below see it after its close.
  f.openDictionary(OdDb::kForWrite)->setNewEntries(names, objects, 2, ids);
  // The objects' class is the database's once they are in.
  EXPECT_TRUE(OdDbDatabaseImpl::getImpl(f.database)
                  ->m_pClassesDictionary->hasKey(TestObject::classDescriptor()->name()));
  EXPECT_TRUE(held->isWriteEnabled());
  EXPECT_TRUE(held->hasPersistentReactor(f.dictionaryId));
  EXPECT_EQ(held->ownerId(), f.dictionaryId);
  EXPECT_EQ(ids[0], held->objectId());
  // Drops the last reference, which closes the object before describeEntries opens it for reading.
  held.release();
  EXPECT_EQ(describeEntries(f.dictionaryId),
            (std::vector<std::string>{"held:0 owned watched", "closed:0 owned watched"}));
}

// The batch records what the adds one by one record: its undo takes the entries and objects off
// again, however often it is undone and redone.
TEST(DbDictionary, UndoOfSetNewEntries) {
  DictionaryFixture f;
  f.startUndo();
  f.addEntry(u"b");
  // Starts a new record after "b" is added, so that one undo takes back the batch and leaves "b"
  // in place.
  f.database->startUndoRecord();
  const std::vector<std::string> before = describeEntries(f.dictionaryId);
  // "c" and "a" are new, while "B" replaces the object under "b". The step to undo thus mixes two
  // adds, given out of name order, with one replacement.
  const OdString names[] = {u"c", u"a", u"B"};
  OdDbObjectPtr objects[] = {OdDbObjectPtr(TestObject::create()),
                             OdDbObjectPtr(TestObject::create()),
                             OdDbObjectPtr(TestObject::create())};
  OdDbObjectId ids[3];
  f.openDictionary(OdDb::kForWrite)->setNewEntries(names, objects, 3, ids);
  const std::vector<std::string> after = describeEntries(f.dictionaryId);
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted), (std::vector<std::string>{"a", "b", "c"}));
  // The second round shows that redo itself records enough to be undone again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    f.database->undo();
    EXPECT_EQ(describeEntries(f.dictionaryId), before);
    EXPECT_TRUE(ids[0].isErased());
    EXPECT_TRUE(ids[1].isErased());
    EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted), (std::vector<std::string>{"b"}));
    f.database->redo();
    EXPECT_EQ(describeEntries(f.dictionaryId), after);
    EXPECT_FALSE(ids[0].isErased());
  }
}

TEST(DbDictionary, LookupsAndMissingNames) {
  DictionaryFixture f;
  const OdDbObjectId id = f.addEntry(u"Layer");
  const OdDbDictionaryPtr dictionary = f.openDictionary();

  // Starts from a value that neither lookup gives, so the eOk check proves that a successful
  // lookup writes the status too.
  OdResult status = eNotImplementedYet;
  EXPECT_EQ(dictionary->getEntryId(u"LAYER", &status), id);
  EXPECT_EQ(status, eOk);
  EXPECT_TRUE(dictionary->getEntryId(u"Missing", &status).isNull());
  EXPECT_EQ(status, eKeyNotFound);
  EXPECT_TRUE(dictionary->hasEntryNamed(u"layer"));
  EXPECT_FALSE(dictionary->hasEntryNamed(u"Missing"));
  EXPECT_TRUE(dictionary->openEntryByName(u"Missing").isNull());
  OdDbObjectPtr entry = dictionary->openEntryByName(u"layer", OdDb::kForRead);
  ASSERT_FALSE(entry.isNull());
  EXPECT_EQ(entry->objectId(), id);
  // The dictionary's own id is a valid id that is not an entry here; the answer is an empty name,
  // not an exception.
  EXPECT_TRUE(dictionary->nameOfEntry(f.dictionaryId).isEmpty());
}

TEST(DbDictionary, RenameRefusalsLeaveTheDictionaryUnchanged) {
  DictionaryFixture f;
  f.addEntry(u"Alpha");
  f.addEntry(u"Beta");
  struct Row {
    const char* name;
    const OdChar* oldName;
    const OdChar* newName;
  };
  // In the first row "BETA" matches the other entry "Beta" without regard to case. The refusals
  // are reported by a false result, not by an exception.
  const Row rows[] = {
      {"existing name", u"Alpha", u"BETA"},
      {"empty name", u"Alpha", u""},
      {"absent old name", u"Gamma", u"Delta"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    EXPECT_FALSE(dictionary->renameEntry(row.oldName, row.newName));
    EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted),
              (std::vector<std::string>{"Alpha", "Beta"}));
  }
}

TEST(DbDictionary, RenameMovesTheEntryInNameOrder) {
  DictionaryFixture f;
  const OdDbObjectId alpha = f.addEntry(u"Alpha");
  f.addEntry(u"Beta");
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    EXPECT_TRUE(dictionary->renameEntry(u"ALPHA", u"Zulu"));
    // The new name matches an existing key, but that key belongs to the entry being renamed, so
    // this is no collision, unlike renaming "Alpha" to "BETA".
    EXPECT_TRUE(dictionary->renameEntry(u"beta", u"BETA")); // letter case only
    EXPECT_EQ(dictionary->getEntryId(u"zulu"), alpha);
  }
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted),
            (std::vector<std::string>{"BETA", "Zulu"}));
  // Renaming moves an entry in the name index but not in m_items: the former "Alpha" is still item
  // 0, so "Zulu" comes first in order of addition.
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictCollated),
            (std::vector<std::string>{"Zulu", "BETA"}));
}

TEST(DbDictionary, RemovalLeavesHolesThatAreNeverCompacted) {
  DictionaryFixture f;
  const OdDbObjectId a = f.addEntry(u"a");
  const OdDbObjectId b = f.addEntry(u"b");
  const OdDbObjectId c = f.addEntry(u"c");
  const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
  EXPECT_EQ(dictionary->removeEntryByName(u"B"), b);
  // Once the entry is gone a second removal by name gives a null id instead of throwing, and
  // removal by id is just as quiet.
  EXPECT_TRUE(dictionary->removeEntryByName(u"B").isNull());
  dictionary->removeEntryById(a);
  dictionary->removeEntryById(a); // nothing left to remove

  const OdDbDictionaryImpl* impl = OdDbDictionaryImpl::getImpl(dictionary);
  EXPECT_EQ(dictionary->numEntries(), 1u);
  // Items 0 and 1 are now holes with an empty key and a null id, and "c" keeps item number 2.
  // Stable numbers matter because the name index refers to items by number.
  ASSERT_EQ(impl->m_items.length(), 3u);
  EXPECT_TRUE(impl->m_items[0].m_key.isEmpty());
  EXPECT_TRUE(impl->m_items[1].m_val.isNull());
  EXPECT_EQ(impl->m_items[2].m_val, c);
  // The removed objects are neither erased nor disowned.
  EXPECT_FALSE(b.isErased());
  // Removal differs from replacement here: setEntry erases the object it displaces, while removing
  // an entry leaves the object alive and still naming the dictionary as its owner.
  EXPECT_EQ(b.openObjectOrThrow()->ownerId(), f.dictionaryId);
  EXPECT_TRUE(dictionary->nameOfEntry(b).isEmpty());
}

TEST(DbDictionary, IteratorsWalkNameOrAdditionOrderSkippingDeadEntries) {
  DictionaryFixture f;
  f.addEntry(u"delta");
  const OdDbObjectId bravo = f.addEntry(u"Bravo");
  const OdDbObjectId charlie = f.addEntry(u"charlie");
  f.addEntry(u"alpha");
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    dictionary->removeEntryByName(u"delta"); // a hole
  }
  // The temporary pointer closes the object at the end of the statement, so the dictionary has
  // dropped "Bravo" before the walks below. Of delta, Bravo, charlie and alpha, the last two
  // remain.
  bravo.openObjectOrThrow(OdDb::kForWrite)->erase(); // removed through the erase notification

  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted),
            (std::vector<std::string>{"alpha", "charlie"}));
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictCollated),
            (std::vector<std::string>{"charlie", "alpha"}));

  const OdDbDictionaryPtr dictionary = f.openDictionary();
  EXPECT_EQ(dictionary->numEntries(), 2u);
  OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(OdDbDictionary::kDictCollated);
  EXPECT_EQ(it->entryId(), charlie);
  // A failed seek must leave the iterator where it was, which the next line checks.
  EXPECT_FALSE(it->seekToId(bravo)); // no longer held anywhere
  EXPECT_EQ(it->entryId(), charlie);
  EXPECT_TRUE(it->advance());
  EXPECT_EQ(narrow(it->entryName()), "alpha");
  EXPECT_FALSE(it->advance());
  EXPECT_TRUE(it->atEnd());
  EXPECT_TRUE(it->isDone());
  EXPECT_TRUE(it->entryId().isNull());
  // Seeking searches the whole walk and not just what lies ahead: it brings an iterator back from
  // the end to an earlier entry.
  EXPECT_TRUE(it->seekToId(charlie));
  EXPECT_FALSE(it->atEnd());
  OdDbObjectPtr opened = it->openedObject();
  ASSERT_FALSE(opened.isNull());
  EXPECT_EQ(opened->objectId(), charlie);
}

TEST(DbDictionary, ErasingAnEntryDropsItButUneraseDoesNotBringItBack) {
  DictionaryFixture f;
  const OdDbObjectId id = f.addEntry(u"Gone");
  f.startUndo(); // erased objects stay in the database
  {
    OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
    EXPECT_EQ(object->erase(), eOk);
  }
  EXPECT_FALSE(f.openDictionary()->hasEntryNamed(u"Gone"));
  // The expected code is eOk, meaning that nothing was thrown: unerasing an object whose entry is
  // gone is no error, it just restores no entry.
  EXPECT_EQ(codeOf([&] {
              OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite, true);
              EXPECT_EQ(object->erase(false), eOk);
            }),
            eOk);
  EXPECT_FALSE(f.openDictionary()->hasEntryNamed(u"Gone"));
}

TEST(DbDictionary, HardOwnershipAndMergeStyle) {
  DictionaryFixture f;
  const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
  EXPECT_FALSE(dictionary->isTreatElementsAsHard());
  dictionary->setHardOwnership(true);
  EXPECT_TRUE(dictionary->isTreatElementsAsHard());
  // Both setters work on one setting: the value set through setHardOwnership is cleared through
  // setTreatElementsAsHard.
  dictionary->setTreatElementsAsHard(false);
  EXPECT_FALSE(dictionary->isTreatElementsAsHard());
  dictionary->setDuplicateRecordCloning(3);
  EXPECT_EQ(dictionary->getDuplicateRecordCloning(), 3);
}

TEST(DbDictionary, NewDictionaryWatchesItsEntriesWhenFirstClosed) {
  DictionaryFixture f;
  const OdDbObjectId kept = f.database->addObject(TestObject::create());
  const OdDbObjectId gone = f.database->addObject(TestObject::create());
  OdDbObjectId dictionaryId;
  {
    // Entries set before the dictionary has an id get no reactor yet.
    OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
    // This dictionary is in no database yet, but the object already is, so setEntry accepts it; a
    // new object would be refused with eObjectNotInDatabase.
    dictionary->setEntry(u"Kept", kept.openObjectOrThrow(OdDb::kForWrite));
    dictionary->setEntry(u"Gone", gone.openObjectOrThrow(OdDb::kForWrite));
    dictionaryId = f.database->addObject(dictionary);
    EXPECT_FALSE(kept.openObjectOrThrow()->hasPersistentReactor(dictionaryId));
    // Sets the flag on the stub directly, so no erase notification reaches the dictionary. The
    // entry can then go away just through the work done when the dictionary is first closed, at
    // the end of this scope.
    gone.stub()->setFlags(OdDbStub::kErased);
  }
  EXPECT_TRUE(kept.openObjectOrThrow()->hasPersistentReactor(dictionaryId));
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(dictionary->numEntries(), 1u);
  EXPECT_FALSE(dictionary->hasEntryNamed(u"Gone"));
}

// Partial undo.

TEST(DbDictionary, UndoOfRemovalRestoresTheIndexPosition) {
  DictionaryFixture f;
  // Entries added while undo records, so that no change went unrecorded.
  f.startUndo();
  f.addEntry(u"a");
  const OdDbObjectId b = f.addEntry(u"b");
  f.addEntry(u"c");
  f.database->startUndoRecord();
  f.openDictionary(OdDb::kForWrite)->removeEntryByName(u"b");
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted), (std::vector<std::string>{"a", "c"}));

  f.database->undo();
  const OdDbDictionaryPtr dictionary = f.openDictionary();
  const OdDbDictionaryImpl* impl = OdDbDictionaryImpl::getImpl(dictionary);
  EXPECT_TRUE(impl->m_sorted);
  // The items a, b and c have numbers 0, 1 and 2. Removal left the index as 0, 2; undo puts 1 back
  // between them, so the index is in order without a new sort and m_sorted stays true.
  EXPECT_EQ(impl->m_sortedItems[1], 1u); // back at index position 1, item 1
  EXPECT_EQ(dictionary->getEntryId(u"B"), b);
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DbDictionary, UndoAfterAnUnrecordedChangeAppendsAndSortsLater) {
  DictionaryFixture f;
  f.addEntry(u"a");
  f.addEntry(u"b");
  f.addEntry(u"c");
  f.startUndo();
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    dictionary->removeEntryByName(u"a");
    // A change that left no undo record.
    OdDbDictionaryImpl::getImpl(dictionary)->m_dictFlags |= OdDbDictionaryImpl::kUnrecordedChange;
  }
  f.database->undo();
  const OdDbDictionaryPtr dictionary = f.openDictionary();
  OdDbDictionaryImpl* impl = OdDbDictionaryImpl::getImpl(dictionary);
  EXPECT_FALSE(impl->m_sorted);
  EXPECT_EQ(impl->m_sortedItems.last(), 0u);
  // A search that relied on name order would miss "a" at the end of the index, so the lookup has
  // to sort first; m_sorted is true again afterwards.
  EXPECT_TRUE(dictionary->hasEntryNamed(u"A")); // the lookup sorts
  EXPECT_TRUE(impl->m_sorted);
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted), (std::vector<std::string>{"a", "b", "c"}));
}

// The undo of adds takes their items off again: the dictionary's entries, holes included, are
// as before the step, however often it is undone and redone.
TEST(DbDictionary, UndoOfAddsLeavesNoHoles) {
  DictionaryFixture f;
  f.startUndo();
  f.addEntry(u"a");
  f.addEntry(u"b");
  f.database->startUndoRecord();
  // Counts items and not entries, since numEntries would stay the same if undo left holes behind.
  // The length goes from 2 to 4 with the adds, back to 2 on undo and to 4 again on redo.
  const std::size_t before = OdDbDictionaryImpl::getImpl(f.openDictionary())->m_items.length();
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    dictionary->setEntry(u"c", TestObject::create());
    dictionary->setEntry(u"d", TestObject::create());
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    f.database->undo();
    EXPECT_EQ(OdDbDictionaryImpl::getImpl(f.openDictionary())->m_items.length(), before);
    EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted), (std::vector<std::string>{"a", "b"}));
    f.database->redo();
    EXPECT_EQ(OdDbDictionaryImpl::getImpl(f.openDictionary())->m_items.length(), before + 2);
    EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted),
              (std::vector<std::string>{"a", "b", "c", "d"}));
  }
}

TEST(DbDictionary, UndoOfAddRenameAndReplace) {
  DictionaryFixture f;
  const OdDbObjectId original = f.addEntry(u"Kept");
  f.addEntry(u"Old");
  // Recording starts after "Kept" and "Old" are in, so the single undo below reverts the add, the
  // rename and the replacement together but leaves these two entries.
  f.startUndo();
  OdDbObjectId added;
  OdDbObjectId replacement;
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    added = dictionary->setEntry(u"Added", TestObject::create());
    EXPECT_TRUE(dictionary->renameEntry(u"Old", u"New"));
    replacement = dictionary->setEntry(u"KEPT", TestObject::create());
  }
  EXPECT_TRUE(original.isErased());

  f.database->undo();
  const OdDbDictionaryPtr dictionary = f.openDictionary();
  EXPECT_FALSE(dictionary->hasEntryNamed(u"Added"));
  EXPECT_TRUE(dictionary->hasEntryNamed(u"Old"));
  EXPECT_FALSE(dictionary->hasEntryNamed(u"New"));
  EXPECT_EQ(dictionary->getEntryId(u"Kept"), original);
  // Undoing a replacement has two halves: the entry points to the original object again, and that
  // object, erased when it was displaced, is unerased.
  EXPECT_FALSE(original.isErased());
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted), (std::vector<std::string>{"Kept", "Old"}));
}

TEST(DbDictionary, IteratorClassRegistration) {
  const DictionaryScope scope;
  EXPECT_NE(OdDbDictionaryIterator::classDescriptor(), nullptr);
  // The class is already registered at this point, and a second registration throws; unregistering
  // twice throws as well, with a different code.
  EXPECT_EQ(codeOf([] { OdDbDictionaryIterator::registerClass(); }), eExtendedError);
  OdDbDictionaryIterator::unregisterClass();
  EXPECT_EQ(codeOf([] { OdDbDictionaryIterator::unregisterClass(); }), eNotInitializedYet);
  // Registers the class again, so that the test leaves it in the state in which it found it.
  OdDbDictionaryIterator::registerClass();
}

} // namespace
