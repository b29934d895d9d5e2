/*
 * Tests the ways a database object is copied: filing through an in-memory copy filer,
 * copyFromObject, deepClone and wblockClone, and appendToOwner, which enters a clone under a name
 * in a destination dictionary. The clone calls take destination, context and duplicate policy from
 * an id mapping, so a small map-backed mapping with settable members drives them. A clone is made
 * without an owner first and appended afterwards, with the same mapping passed to both steps.
 * Class registration lives in scope objects, which are built before the databases and so outlive
 * them.
 */
#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/tests/ObjectBaseTestSupport.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace objectbase_test;

// Adds the dictionary and block record classes for tests that create such objects. The base scope
// is constructed first and destroyed last, so its own registrations are in place for as long as
// these are.
class CloneScope : public ObjectBaseScope {
public:
  CloneScope() {
    OdDbDictionary::rxInit();
    OdDbDictionaryIterator::registerClass();
    OdDbSymbolTableRecord::registerClass();
    OdDbBlockTableRecord::rxInit();
  }
  // Undoes the registrations in reverse, so the block table record goes before the symbol table
  // record class it builds on.
  ~CloneScope() {
    OdDbBlockTableRecord::rxUninit();
    OdDbSymbolTableRecord::unregisterClass();
    OdDbDictionaryIterator::unregisterClass();
    OdDbDictionary::rxUninit();
  }
};

// A mapping over a plain map; its filers count the finish calls.
class TestMapping : public OdDbIdMapping {
public:
  // Both clone filers are this one class and differ only in the type they report.
  struct Filer : public OdDbDeepCloneFiler {
    Filer(TestMapping& map, OdDb::FilerType type)
        : OdDbDeepCloneFiler(map, nullptr), m_type(type) {}
    OdDb::FilerType filerType() const override { return m_type; }
    // The count is kept in the mapping because the filer is created inside the clone call, where a
    // test can't reach it. The cast holds because the constructor accepts nothing but a
    // TestMapping.
    void processQueue() override { ++static_cast<TestMapping&>(idMapping()).m_finished; }
    OdDb::FilerType m_type;
  };

  // The key of the pair is the input. Value and cloned flag are filled in on a hit; on a miss the
  // pair stays as the caller set it.
  bool lookup(OdDbIdPair& pair) const override {
    const auto found = m_map.find(pair.key());
    if (found == m_map.end())
      return false;
    pair.setValue(found->second.value());
    pair.setCloned(found->second.isCloned());
    return true;
  }
  // A second pair with the same key replaces the first, so the map holds the latest state of each
  // source id.
  void assign(const OdDbIdPair& pair) override { m_map[pair.key()] = pair; }
  OdDbDatabase* destinationDatabase() const override { return m_pDestination; }
  OdDbDatabase* sourceDatabase() const override { return nullptr; }
  OdInt32 cloneContext() const override { return m_context; }
  OdInt32 duplicateRecordPolicy() const override { return m_drc; }
  OdDbObjectId xrefBlockId() const override { return m_xrefBlock; }
  OdDbDeepCloneFilerPtr newDeepCloneFiler() override {
    return OdRxObjectImpl<Filer, OdDbDeepCloneFiler>::createObject(*this, OdDb::kDeepCloneFiler);
  }
  OdDbDeepCloneFilerPtr newWblockCloneFiler() override {
    return OdRxObjectImpl<Filer, OdDbDeepCloneFiler>::createObject(*this, OdDb::kWblockCloneFiler);
  }
  // Returning the class unchanged means a clone gets the class of its source.
  OdRxClass* destinationClass(OdRxClass* represented) override { return represented; }

  // Null until a test sets it, and both clone calls then fail with eNoDatabase.
  OdDbDatabase* m_pDestination = nullptr;
  OdInt32 m_context = 0;
  // The duplicate-name test starts with this default: an existing entry of the same name stays and
  // the new clone is not entered.
  OdInt32 m_drc = 1;
  // While this is null, an appended clone keeps the plain name of its source entry.
  OdDbObjectId m_xrefBlock;
  std::map<OdDbObjectId, OdDbIdPair> m_map;
  int m_finished = 0;
};

// Files the object through a copy filer and returns the raw bytes, so two objects can be compared
// by everything they file rather than member by member.
std::vector<OdUInt8> copyBytes(const OdDbObject* object) {
  const OdSmartPtr<OdDbDwgCopyFilerForClone> filer =
      OdDbDwgCopyFilerForClone::createObject(nullptr);
  object->dwgOut(filer.get());
  // The position after writing to a fresh filer is the length of the data. It has to be taken
  // before the rewind, which would bring it back to zero.
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(filer->tell()));
  filer->rewind();
  filer->readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

TEST(DbObjectClone, CopyFilerLayout) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addFiled(db, 1);
  const OdSmartPtr<OdDbDwgCopyFilerForClone> filer = OdDbDwgCopyFilerForClone::createObject(db);
  EXPECT_EQ(filer->filerType(), OdDb::kCopyFiler);
  EXPECT_EQ(filer->stream()->pageSize(), 1024u);
  struct Row {
    const char* what;
    std::function<void()> write;
    OdUInt64 size;
  };
  // The rows share one filer and the reads below follow their order, so a new row needs a read in
  // the same place. A string takes a 16-bit count and two bytes for each UTF-16 unit, so "abc" is
  // 2 + 3 * 2 = 8 bytes; points take 8 bytes for each coordinate.
  const Row rows[] = {
      {"string", [&] { filer->writeString(OdString(u"abc")); }, 2 + 3 * 2},
      {"int32", [&] { filer->writeInt32(5); }, 4},
      {"point2d", [&] { filer->writePoint2d(OdGePoint2d(1, 2)); }, 16},
      {"point3d", [&] { filer->writePoint3d(OdGePoint3d(1, 2, 3)); }, 24},
      {"id", [&] { filer->writeHardOwnershipId(id); }, sizeof(void*)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Sizes are taken as differences because the filer already holds what the earlier rows wrote.
    const OdUInt64 before = filer->tell();
    row.write();
    EXPECT_EQ(filer->tell() - before, row.size);
  }
  // A soft pointer between two ownership ids: it can only read back correctly if the ownership ids
  // use up their place in the stream although they come back null.
  filer->writeSoftPointerId(id);
  filer->writeSoftOwnershipId(id);
  filer->rewind();
  EXPECT_EQ(filer->readString(), OdString(u"abc"));
  EXPECT_EQ(filer->readInt32(), 5);
  EXPECT_EQ(filer->readPoint2d(), OdGePoint2d(1, 2));
  EXPECT_EQ(filer->readPoint3d(), OdGePoint3d(1, 2, 3));
  EXPECT_TRUE(filer->readHardOwnershipId().isNull()); // ownership comes back null
  EXPECT_EQ(filer->readSoftPointerId(), id);
  EXPECT_TRUE(filer->readSoftOwnershipId().isNull());
}

TEST(DbObjectClone, CopyFilerKeepsLongStrings) {
  const ObjectBaseScope scope;
  const OdSmartPtr<OdDbDwgCopyFilerForClone> filer =
      OdDbDwgCopyFilerForClone::createObject(nullptr);
  // 70000 units don't fit a 16-bit count, whose largest value is 65535, so this needs the long
  // form with a 32-bit count. At two bytes each they also run across more than a hundred pages of
  // the filer's stream.
  std::u16string units(70000, u'x');
  units[69999] = u'y';
  const OdString text(units.data(), static_cast<int>(units.size()));
  filer->writeString(text);
  // Read back as 7 only if the string reader stops exactly at the end of the text.
  filer->writeInt32(7);
  filer->rewind();
  EXPECT_EQ(filer->readString(), text);
  EXPECT_EQ(filer->readInt32(), 7);
}

// A count read out of step with what was written is refused before anything is allocated.
TEST(DbObjectClone, CopyFilerRefusesCountsBeyondItsData) {
  const ObjectBaseScope scope;
  const OdSmartPtr<OdDbDwgCopyFilerForClone> filer =
      OdDbDwgCopyFilerForClone::createObject(nullptr);
  filer->writeInt32(-1); // read back as a binary chunk size of 0xFFFFFFFF
  filer->writeInt16(-1); // read back as the long-string mark, then a 32-bit count
  // The filer now holds 4 + 2 + 4 = 10 bytes, far fewer than either count asks for.
  filer->writeInt32(0x7FFFFFFF);
  filer->rewind();
  OdBinaryData chunk;
  try {
    filer->readBinaryChunk(chunk);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eUnexpectedEndOfFile);
  }
  // Offset 4 is where the 16-bit mark begins, just behind the first 32-bit value. Seeking there
  // makes the second case independent of where the failed read stopped.
  filer->seek(4, OdDb::kSeekFromStart);
  try {
    filer->readString();
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eUnexpectedEndOfFile);
  }
}

TEST(DbObjectClone, CopyFromObjectCopiesDataButNotOwnership) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId owned = addFiled(db, 1);
  const OdDbObjectId pointed = addFiled(db, 2);
  const OdDbObjectId sourceId = addFiled(db, 42, owned, pointed);
  // Created outside any database, so the database it reports later can only come from the copy.
  FiledObjectPtr target(new FiledObject, kOdRxObjAttach);
  target->copyFromObject(openFiled(sourceId));
  EXPECT_EQ(target->value(), 42);
  EXPECT_EQ(target->pointer(), pointed);
  // Had the owned id been copied, two objects would claim it. The last check shows that the
  // original ownership still stands.
  EXPECT_TRUE(target->owned().isNull());
  EXPECT_EQ(target->database(), db.get()); // taken from the source
  // Knowing a database is not the same as residing in it: the copy has the first without the
  // second.
  EXPECT_FALSE(target->isInDatabase());
  EXPECT_EQ(owned.stub()->owner(), sourceId);
}

TEST(DbObjectClone, CopyFromObjectErrors) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  OdDbDatabasePtr otherDb = DbObjectsScope::newDatabase();
  const OdDbObjectId sourceId = addFiled(db, 42);
  const OdDbObjectId foreignId = addFiled(otherDb, 43);
  FiledObjectPtr target = openFiled(addFiled(db, 1), OdDb::kForWrite);
  OtherFiledObjectPtr other(OtherFiledObject::cast(OtherFiledObject::pseudoConstructor()));
  EXPECT_EQ(codeOf([&] { target->copyFromObject(nullptr); }), eNullObjectPointer);
  EXPECT_EQ(codeOf([&] { target->copyFromObject(other); }), eWrongObjectType);
  EXPECT_EQ(codeOf([&] { target->copyFromObject(openFiled(foreignId)); }), eWrongDatabase);
  // A filer is a runtime object but no database object, which gives a different error from a
  // database object of the wrong class.
  const OdSmartPtr<OdDbDwgCopyFilerForClone> notAnObject =
      OdDbDwgCopyFilerForClone::createObject(nullptr);
  EXPECT_EQ(codeOf([&] { target->copyFromObject(notAnObject); }), eNotThatKindOfClass);
  // Still its own value and not 43, so the refusals came before any data reached the target.
  EXPECT_EQ(target->value(), 1);
  (void)sourceId;
}

TEST(DbObjectClone, DeepCloneIntoAnotherDatabase) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  OdDbDatabasePtr destination = DbObjectsScope::newDatabase();
  const OdDbObjectId owner = addFiled(db, 9);
  const OdDbObjectId owned = addFiled(db, 1);
  const OdDbObjectId reactor = addFiled(db, 2);
  const OdDbObjectId sourceId = addFiled(db, 42, owned, reactor);
  {
    // Opened in a scope of its own, so that the write access ends before the source is opened
    // again for cloning.
    FiledObjectPtr source = openFiled(sourceId, OdDb::kForWrite);
    source->setOwnerId(owner);
    source->addPersistentReactor(reactor);
    source->data()->xDataBlockForWrite();
  }
  OdStaticRxObject<TestMapping> map;
  map.m_pDestination = destination;
  const FiledObjectPtr source = openFiled(sourceId);
  const FiledObjectPtr clone = FiledObject::cast(source->deepClone(map));
  ASSERT_FALSE(clone.isNull());
  EXPECT_EQ(clone->database(), destination.get());
  EXPECT_TRUE(clone->isInDatabase());
  EXPECT_TRUE(clone->ownerId().isNull());
  EXPECT_TRUE(clone->hasStateFlag2()); // clone pending
  EXPECT_EQ(clone->value(), 42);
  // The source has an owner and the clone has none, yet the bytes agree, because a copy filer
  // leaves the owner out.
  EXPECT_EQ(copyBytes(clone), copyBytes(source));
  EXPECT_EQ(map.m_finished, 1);
  // Only the key is given here; the lookup fills in the rest from what the clone call assigned.
  OdDbIdPair pair(sourceId);
  ASSERT_TRUE(map.lookup(pair));
  EXPECT_EQ(pair.value(), clone->objectId());
  EXPECT_TRUE(pair.isCloned());

  // Cloned already: nothing more.
  EXPECT_TRUE(source->deepClone(map).isNull());
  // The mapping's entry stops both kinds of clone, whichever kind made it, and no further filer
  // finishes its queue.
  EXPECT_TRUE(source->wblockClone(map).isNull());
  EXPECT_EQ(map.m_finished, 1);
}

TEST(DbObjectClone, CloneNeedsADestination) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  // The destination stays null. The source has a database, but it is not used in its place.
  OdStaticRxObject<TestMapping> map;
  const FiledObjectPtr source = openFiled(addFiled(db, 1));
  EXPECT_EQ(codeOf([&] { source->deepClone(map); }), eNoDatabase);
  EXPECT_EQ(codeOf([&] { source->wblockClone(map); }), eNoDatabase);
}

TEST(DbObjectClone, WriteBlockCloneMakesANewObjectOrHandsOverItself) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  OdDbDatabasePtr destination = DbObjectsScope::newDatabase();
  const OdDbObjectId sourceId = addFiled(db, 5);
  {
    OdStaticRxObject<TestMapping> map;
    map.m_pDestination = destination;
    const FiledObjectPtr source = openFiled(sourceId);
    const OdDbObjectPtr clone = source->wblockClone(map);
    ASSERT_FALSE(clone.isNull());
    EXPECT_NE(clone.get(), source.get());
    EXPECT_EQ(clone->database(), destination.get());
    EXPECT_EQ(FiledObject::cast(clone)->value(), 5);
  }
  // Here the destination is the source's own database and the context is kDcMove. The object
  // itself is then handed over, with its id kept and the same pending flag as a new clone.
  OdStaticRxObject<TestMapping> self;
  self.m_pDestination = db;
  self.m_context = OdDb::kDcMove;
  const FiledObjectPtr source = openFiled(sourceId);
  const OdDbObjectPtr clone = source->wblockClone(self);
  EXPECT_EQ(clone.get(), source.get());
  EXPECT_TRUE(clone->isWriteEnabled());
  EXPECT_EQ(clone->objectId(), sourceId);
  EXPECT_TRUE(clone->hasStateFlag2());
}

TEST(DbObjectClone, BindingAnExternalReferenceLeavesPaperSpaceBehind) {
  const CloneScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  OdDbDatabasePtr destination = DbObjectsScope::newDatabase();
  const OdRxObjectPtr table = OdDbBlockTable::pseudoConstructor();
  // The table is in the database but not yet set as its block table, which the first clone below
  // depends on.
  const OdDbObjectId tableId = db->addObject(static_cast<OdDbObject*>(table.get()));
  const auto addBlock = [&](const OdString& name) {
    const OdRxObjectPtr created = OdDbBlockTableRecord::pseudoConstructor();
    auto* block = static_cast<OdDbSymbolTableRecord*>(created.get());
    block->setName(name);
    return oddbSymbolTableAdd(tableId, block);
  };
  const OdDbObjectId paperSpace = addBlock(u"*Paper_Space");
  const OdDbObjectId modelSpace = addBlock(u"*Model_Space");
  // Makes an object that differs from its siblings only in its owner, the property that decides
  // whether it lies on paper space.
  const auto ownedBy = [&](const OdDbObjectId& owner) {
    const OdDbObjectId id = addFiled(db, 7);
    openFiled(id, OdDb::kForWrite)->setOwnerId(owner);
    return id;
  };
  const OdDbObjectId onPaper = ownedBy(paperSpace);
  const OdDbObjectId onModel = ownedBy(modelSpace);

  // Without a block table nothing is paper space.
  OdStaticRxObject<TestMapping> early;
  early.m_pDestination = destination;
  early.m_context = OdDb::kDcWriteBlock;
  EXPECT_FALSE(openFiled(onPaper)->wblockClone(early).isNull());

  // From here on the database knows its block table. That is the one difference between the clone
  // just made and the first row below, which is refused.
  OdDbDatabaseImpl::getImpl(db)->m_blockTableId = tableId;
  // A clone is withheld only if the owner is paper space and the context is kDcWriteBlock. Each of
  // the other two rows changes one of these conditions and gets its clone.
  const struct {
    const char* name;
    OdInt32 context;
    OdDbObjectId source;
    bool cloned;
  } rows[] = {{"paper space, binding", OdDb::kDcWriteBlock, onPaper, false},
              {"model space, binding", OdDb::kDcWriteBlock, onModel, true},
              {"paper space, other context", 1, onPaper, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new mapping for each row, because one that already holds the source also returns null,
    // which would look like a refusal.
    OdStaticRxObject<TestMapping> map;
    map.m_pDestination = destination;
    map.m_context = row.context;
    EXPECT_EQ(!openFiled(row.source)->wblockClone(map).isNull(), row.cloned);
  }
}

// Two databases with a dictionary each, and a block record named "B" in the destination for tests
// that act as if cloning from an external reference. Call cloneEntry before append: append uses
// the key that the latest cloneEntry stored.
struct AppendFixture {
  AppendFixture()
      : source(DbObjectsScope::newDatabase()), destination(DbObjectsScope::newDatabase()) {
    sourceDict = source->addObject(OdDbDictionary::createObject());
    destinationDict = destination->addObject(OdDbDictionary::createObject());
    OdDbObjectPtr block = OdDbBlockTableRecord::pseudoConstructor();
    OdDbSymbolTableRecord::cast(block)->setName(OdString(u"B"));
    xrefBlock = destination->addObject(block);
    map.m_pDestination = destination;
  }
  // Adds a source object under the name and clones it; the clone is returned open for write.
  FiledObjectPtr cloneEntry(const OdString& name) {
    FiledObjectPtr object(new FiledObject, kOdRxObjAttach);
    // The entry has to exist before the clone is made. It gives the object the id that serves as
    // key, and it is where the source name is held, since appendToOwner is passed none.
    OdDbDictionary::cast(sourceDict.openObjectOrThrow(OdDb::kForWrite))->setEntry(name, object);
    key = object->objectId();
    return FiledObject::cast(object->deepClone(map));
  }
  // Returns the name the clone got in the destination dictionary, or an empty string if it was not
  // entered. The pair is kept in lastPair because appendToOwner may change its value and cloned
  // flag.
  OdString append(FiledObject* clone) {
    OdDbIdPair pair(key, clone->objectId(), true);
    const OdDbDictionaryPtr owner =
        OdDbDictionary::cast(destinationDict.openObjectOrThrow(OdDb::kForWrite));
    clone->appendToOwner(pair, owner, map);
    lastPair = pair;
    return owner->nameOfEntry(clone->objectId());
  }

  // Declared first so that the classes are registered before the databases are created and removed
  // after they are gone.
  CloneScope scope;
  OdDbDatabasePtr source, destination;
  OdDbObjectId sourceDict, destinationDict, xrefBlock, key;
  OdDbIdPair lastPair;
  OdStaticRxObject<TestMapping> map;
};

TEST(DbObjectClone, AppendToOwnerNames) {
  struct Row {
    const char* what;
    const char16_t* sourceName;
    OdInt32 context;
    bool xref;
    const char16_t* expected;
  };
  // With an external reference the context decides the form: B$0$X when binding, the plain X on
  // insert, and B|X otherwise. The number between the dollar signs starts at 0 and rises when the
  // name is taken.
  const Row rows[] = {
      {"plain name", u"X", 0, false, u"X"},
      {"xref bind", u"X", OdDb::kDcWriteBlock, true, u"B$0$X"},
      {"xref other context", u"X", 0, true, u"B|X"},
      {"xref insert", u"X", OdDb::kDcXrefInsert, true, u"X"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new fixture for each row, since two rows end up as "X" and would otherwise collide in the
    // destination dictionary.
    AppendFixture f;
    f.map.m_context = row.context;
    if (row.xref)
      f.map.m_xrefBlock = f.xrefBlock;
    FiledObjectPtr clone = f.cloneEntry(OdString(row.sourceName));
    EXPECT_EQ(f.append(clone), OdString(row.expected));
    EXPECT_EQ(clone->ownerId(), f.destinationDict);
  }
}

TEST(DbObjectClone, AppendToOwnerAnonymousAndCountedNames) {
  AppendFixture f;
  FiledObjectPtr anonymous = f.cloneEntry(OdString(u"*A7"));
  const OdString name = f.append(anonymous);
  // Only the leading asterisk of an anonymous name survives; the rest is new, so the test can't
  // name the exact result.
  EXPECT_EQ(name.wideChars()[0], u'*');
  EXPECT_NE(name, OdString(u"*A7"));

  f.map.m_context = OdDb::kDcWriteBlock;
  f.map.m_xrefBlock = f.xrefBlock;
  FiledObjectPtr first = f.cloneEntry(OdString(u"X"));
  EXPECT_EQ(f.append(first), OdString(u"B$0$X"));
  // An entry "X" of another source dictionary meets the first one's name and counts on.
  f.sourceDict = f.source->addObject(OdDbDictionary::createObject());
  // The source name is again "X", but B$0$X is taken in the destination by another object, so the
  // number goes from 0 to 1.
  FiledObjectPtr second = f.cloneEntry(OdString(u"X"));
  EXPECT_EQ(f.append(second), OdString(u"B$1$X"));
}

TEST(DbObjectClone, AppendToOwnerDuplicateNames) {
  AppendFixture f;
  FiledObjectPtr first = f.cloneEntry(OdString(u"X"));
  f.append(first);
  const OdDbObjectId existing = first->objectId();
  // Closes the first clone, whose id is taken over further down.
  first.release();

  // Keep the existing record: the clone is left to the database.
  OdDbObjectId key;
  {
    // Each call makes a new source object with its own key, so the mapping doesn't treat it as
    // cloned already although the name repeats.
    FiledObjectPtr kept = f.cloneEntry(OdString(u"X"));
    EXPECT_TRUE(f.append(kept).isEmpty());
    // The pair now leads to the existing record with the cloned flag off, so a source id looked up
    // through it ends at the record that was kept.
    EXPECT_EQ(f.lastPair.value(), existing);
    EXPECT_FALSE(f.lastPair.isCloned());
    EXPECT_EQ(kept->ownerId(), OdDbObjectImpl::getImpl(f.destination)->objectId());
  }
  // Replace: the clone takes over the existing entry's id.
  f.map.m_drc = OdDb::kDrcReplace;
  FiledObjectPtr replacing = f.cloneEntry(OdString(u"X"));
  replacing->setValue(77);
  f.append(replacing);
  // The clone had an id of its own when it was made. After the append it answers to the existing
  // one, so references to the old entry reach the clone.
  EXPECT_EQ(replacing->objectId(), existing);
  EXPECT_TRUE(replacing->hasPersistentReactor(f.destinationDict));
  EXPECT_EQ(f.lastPair.value(), existing);
}

TEST(DbObjectClone, AppendToOwnerRefusesOtherOwners) {
  AppendFixture f;
  FiledObjectPtr clone = f.cloneEntry(OdString(u"X"));
  OdDbIdPair pair(f.key, clone->objectId(), true);
  // It lives in the destination and is open for write, so its class is the reason for the refusal.
  FiledObjectPtr notADictionary = openFiled(addFiled(f.destination, 1), OdDb::kForWrite);
  EXPECT_EQ(codeOf([&] { clone->appendToOwner(pair, notADictionary, f.map); }),
            eInvalidOwnerObject);
}

} // namespace
