/*
 * Checks the life of an object's extension dictionary: creation on demand, ownership, erasing when
 * empty, and revival or replacement afterwards. Whether an erased dictionary comes back under its
 * old id depends on undo recording, which decides if the erased object stays in the database. The
 * tests work through the public calls of the object and look into its implementation where the
 * stored id differs from the reported one. Blocks in braces release the pointers of one step
 * before the next step opens the same objects.
 */
#include "database/core/objects/tests/ObjectDataTestSupport.h"

#include "database/core/objects/OdDbObjectImpl.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobjdata_test;

// Also opens an erased dictionary, which the revival test relies on. The result is null when the
// id names an object of another class, because the cast then fails.
OdSmartPtr<OdDbDictionary> openDictionary(const OdDbObjectId& id,
                                          OdDb::OpenMode mode = OdDb::kForRead) {
  OdDbObjectPtr object = id.openObjectOrThrow(mode, true);
  return OdSmartPtr<OdDbDictionary>(dynamic_cast<OdDbDictionary*>(object.get()));
}

TEST(DbExtensionDictionary, CreatedOwnedErasedWhenEmptyAndRevived) {
  ObjectDataFixture f;
  // With undo recording an erased object stays in the database and can come back.
  f.database->suspendUndoRecording(false);
  f.database->startUndoRecord();
  const OdDbObjectId id = f.addObject();
  OdDbObjectId dictionaryId;
  {
    OdDbObjectPtr object = f.open(id);
    EXPECT_TRUE(object->extensionDictionary().isNull());
    object->createExtensionDictionary();
    dictionaryId = object->extensionDictionary();
    ASSERT_FALSE(dictionaryId.isNull());
    // A live dictionary is left as it is.
    object->createExtensionDictionary();
    EXPECT_EQ(object->extensionDictionary(), dictionaryId);
  }
  {
    OdSmartPtr<OdDbDictionary> dictionary = openDictionary(dictionaryId, OdDb::kForWrite);
    // The new dictionary belongs to the object it was created for and treats its elements as hard
    // owned.
    EXPECT_EQ(dictionary->ownerId(), id);
    EXPECT_TRUE(dictionary->isTreatElementsAsHard());
    dictionary->setEntry(u"DATA", TestObject::create());
  }
  {
    OdDbObjectPtr object = f.open(id, OdDb::kForRead);
    // The DATA entry makes the dictionary non-empty, so the call refuses and leaves it alive.
    EXPECT_FALSE(object->eraseEmptyExtensionDictionary());
  }
  openDictionary(dictionaryId, OdDb::kForWrite)->removeEntryByName(u"DATA");
  {
    // Read access is enough to erase the empty dictionary.
    OdDbObjectPtr object = f.open(id, OdDb::kForRead);
    EXPECT_TRUE(object->eraseEmptyExtensionDictionary());
    EXPECT_TRUE(dictionaryId.isErased());
    // The erased dictionary counts as none, but its id stays with the object.
    EXPECT_TRUE(object->extensionDictionary().isNull());
    EXPECT_EQ(OdDbObjectImpl::getImpl(object)->extensionDictionary(), dictionaryId);
  }
  {
    // Reviving needs no write access: the same dictionary comes back, empty.
    openDictionary(dictionaryId, OdDb::kForWrite)->setEntry(u"STALE", TestObject::create());
    OdDbObjectPtr object = f.open(id, OdDb::kForRead);
    object->createExtensionDictionary();
    EXPECT_EQ(object->extensionDictionary(), dictionaryId);
  }
  EXPECT_FALSE(dictionaryId.isErased());
  // The entry put in while the dictionary was erased is gone, so revival does not bring old
  // content back.
  EXPECT_EQ(openDictionary(dictionaryId)->numEntries(), 0u);
}

TEST(DbExtensionDictionary, PermanentlyErasedDictionaryIsReplaced) {
  ObjectDataFixture f;
  OdDbObjectPtr object = f.open(f.addObject());
  object->createExtensionDictionary();
  const OdDbObjectId first = object->extensionDictionary();
  // Without undo recording the erased dictionary leaves the database.
  EXPECT_TRUE(object->eraseEmptyExtensionDictionary());
  object->createExtensionDictionary();
  EXPECT_FALSE(object->extensionDictionary().isNull());
  // The first dictionary cannot be revived, so the second call has to make one with a new id.
  EXPECT_NE(object->extensionDictionary(), first);
}

// An id that names an object of another class (a damaged file's) gets a new dictionary; the
// object stays as it is.
TEST(DbExtensionDictionary, AnIdOfAnotherClassGetsANewDictionary) {
  ObjectDataFixture f;
  const OdDbObjectId stranger = f.addObject();
  OdDbObjectPtr object = f.open(f.addObject());
  // The id is set directly in the implementation, since the public call would make a real
  // dictionary.
  OdDbObjectImpl::getImpl(object)->setExtensionDictionary(stranger);
  object->createExtensionDictionary();
  const OdDbObjectId made = object->extensionDictionary();
  ASSERT_NE(made, stranger);
  // The helper returns null for an object that is no dictionary, so this also proves the class of
  // the new one.
  ASSERT_FALSE(openDictionary(made).isNull());
  EXPECT_EQ(openDictionary(made)->ownerId(), object->objectId());
  EXPECT_FALSE(stranger.isErased());
}

TEST(DbExtensionDictionary, ErrorsAndObjectsWithoutDictionary) {
  ObjectDataFixture f;
  const OdDbObjectId id = f.addObject();
  {
    OdDbObjectPtr object = f.open(id, OdDb::kForRead);
    // The result tells whether the object is left without a dictionary, so it is true even when
    // there was none to erase.
    EXPECT_TRUE(object->eraseEmptyExtensionDictionary());
    // Unlike reviving, making a first dictionary changes the object and so needs write access.
    EXPECT_EQ(codeOf([&] { object->createExtensionDictionary(); }), eNotOpenedForWrite);
    EXPECT_TRUE(object->extensionDictionary().isNull());
  }
  TestObjectPtr loose = TestObject::create();
  // An object outside any database has no place to put a dictionary; asking for one or erasing one
  // still works and finds none.
  EXPECT_EQ(codeOf([&] { loose->createExtensionDictionary(); }), eNoDatabase);
  EXPECT_TRUE(loose->extensionDictionary().isNull());
  EXPECT_TRUE(loose->eraseEmptyExtensionDictionary());
}

TEST(DbExtensionDictionary, CreatingKeepsTheGraphicsFlag) {
  ObjectDataFixture f;
  OdDbObjectPtr object = f.open(f.addObject());
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  // Cleared first, so that a flag found set at the end can only come from creating the dictionary.
  impl->clearFlags(OdDbObjectImpl::kModifiedGraphics);
  object->createExtensionDictionary();
  EXPECT_FALSE(impl->hasFlag(OdDbObjectImpl::kModifiedGraphics));
}

TEST(DbExtensionDictionary, OpenOrCreateXrecordReturnsTheSameXrecord) {
  ObjectDataFixture f;
  OdDbObjectPtr object = f.open(f.addObject());
  OdDbObjectId first;
  {
    // This call has to make both the dictionary and the xrecord. The 3 is not applied to a new
    // xrecord, which the check for 1 below shows.
    OdDbXrecordPtr xrecord = object->openOrCreateExtensionXrecord(u"MYDATA", 3);
    first = xrecord->objectId();
    // A new xrecord keeps its default merge style.
    EXPECT_EQ(xrecord->mergeStyle(), 1);
    EXPECT_TRUE(xrecord->isWriteEnabled());
  }
  // The name differs only in case and must find the existing xrecord. This time the given style,
  // 4, is applied.
  OdDbXrecordPtr again = object->openOrCreateExtensionXrecord(u"mydata", 4);
  EXPECT_EQ(again->objectId(), first);
  EXPECT_EQ(again->mergeStyle(), 4);
  EXPECT_EQ(again->ownerId(), object->extensionDictionary());
}

} // namespace
