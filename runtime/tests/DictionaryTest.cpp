/*
 * Pins down how the runtime's dictionary gives out ids, orders its iterators and treats duplicate,
 * absent and removed entries. An entry is reached by key or by id; the id is a slot number that,
 * in the plain dictionary, is reused after a removal. The fixture fills a case-sensitive
 * dictionary with three keys, and a helper flattens an iterator into key and id pairs for
 * comparison. Further tests cover the case-insensitive dictionary, the class list, which keeps its
 * ids for good, and creation through the class registry.
 */
#include "runtime/RxDictionary.h"

#include "runtime/OdError.h"
#include "runtime/OdString.h"
#include "runtime/RxDictionaryImpl.h"
#include "runtime/RxObjectImpl.h"
#include "runtime/internal/RxInit.h"

#include "runtime/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Carries no data: the tests tell values apart by their addresses.
class Value : public OdRxObject {};

OdRxObjectPtr newValue() { return OdRxObjectImpl<Value>::createObject(); }

using CaseSensitiveDictionary = OdRxDictionaryImpl<std::less<OdString>, OdMutexAux>;

struct Entry {
  std::u16string key;
  OdUInt32 id;
  bool operator==(const Entry&) const = default;
};

// Copies each key out of the iterator, so the result stays valid after the iterator is gone and
// the dictionary changes. The type must be a known one, since an unknown type gives a null
// iterator.
std::vector<Entry> walk(OdRxDictionary* dictionary, OdInt32 type) {
  std::vector<Entry> entries;
  for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(type); !it->isDone(); it->advance())
    entries.push_back({it->key().wideChars(), it->id()});
  return entries;
}

class Dictionary : public ::testing::Test {
protected:
  // The keys go in as b, a, c and get the ids 0, 1, 2, so key order and id order differ. The
  // dictionary has to take its own reference to each value, because the temporary pointer ends
  // with the statement.
  void SetUp() override {
    m_dictionary = OdRxObjectImpl<CaseSensitiveDictionary, OdRxDictionary>::createObject();
    for (const OdChar* key : {u"b", u"a", u"c"})
      m_dictionary->putByKey(OdString(key), newValue().get());
  }

  OdRxDictionaryPtr m_dictionary;
};

// GoogleTest finds this by the type of its argument and prints a failed entry as, for example,
// a#1.
void PrintTo(const Entry& entry, std::ostream* os) {
  *os << odTestPrintable(OdString(entry.key.c_str())) << '#' << entry.id;
}

TEST_F(Dictionary, IdsFollowInsertionAndIteratorsFollowKeyOrIdOrder) {
  EXPECT_TRUE(m_dictionary->isCaseSensitive());
  EXPECT_EQ(m_dictionary->entryCount(), 3u);
  EXPECT_EQ(walk(m_dictionary.get(), kOdRxDictKeyOrder),
            (std::vector<Entry>{{u"a", 1}, {u"b", 0}, {u"c", 2}}));
  EXPECT_EQ(walk(m_dictionary.get(), kOdRxDictIdOrder),
            (std::vector<Entry>{{u"b", 0}, {u"a", 1}, {u"c", 2}}));
  EXPECT_EQ(walk(m_dictionary.get(), kOdRxDictIdOrderReversed),
            (std::vector<Entry>{{u"c", 2}, {u"a", 1}, {u"b", 0}}));
  // A type outside the three orders gives a null iterator and no exception.
  EXPECT_TRUE(m_dictionary->newIterator(3).isNull());
  EXPECT_TRUE(m_dictionary->newIterator(-1).isNull());
}

TEST_F(Dictionary, RemovedIdIsReusedAndKeepsItsKey) {
  const OdRxObjectPtr held = m_dictionary->getByKey(OdString(u"a"));
  const OdRxObjectPtr removed = m_dictionary->removeByKey(OdString(u"a"));
  EXPECT_EQ(removed.get(), held.get());
  EXPECT_EQ(m_dictionary->entryCount(), 2u);
  EXPECT_FALSE(m_dictionary->hasId(1));
  EXPECT_TRUE(m_dictionary->getById(1).isNull());
  // The slot in the middle stays as a hole that still knows its old key, although lookup by that
  // key, hasId and the iterators pass over it.
  EXPECT_EQ(m_dictionary->keyOf(1), OdString(u"a"));
  EXPECT_FALSE(m_dictionary->hasKey(OdString(u"a")));
  EXPECT_EQ(walk(m_dictionary.get(), kOdRxDictIdOrder),
            (std::vector<Entry>{{u"b", 0}, {u"c", 2}}));
  EXPECT_EQ(walk(m_dictionary.get(), kOdRxDictIdOrderReversed),
            (std::vector<Entry>{{u"c", 2}, {u"b", 0}}));

  // Starts at a value no entry has, so the check shows that the call wrote it. The freed id 1 goes
  // to "d", which then comes last in key order but keeps the low id.
  OdUInt32 id = 99;
  EXPECT_TRUE(m_dictionary->putByKey(OdString(u"d"), newValue().get(), &id).isNull());
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(m_dictionary->entryCount(), 3u);
  EXPECT_EQ(walk(m_dictionary.get(), kOdRxDictKeyOrder),
            (std::vector<Entry>{{u"b", 0}, {u"c", 2}, {u"d", 1}}));
  // The free list is empty again: the next key is appended.
  m_dictionary->putByKey(OdString(u"e"), newValue().get(), &id);
  EXPECT_EQ(id, 3u);
}

TEST_F(Dictionary, RemovingTheLastEntryShrinksTheArray) {
  EXPECT_FALSE(m_dictionary->removeById(2).isNull());
  EXPECT_EQ(m_dictionary->entryCount(), 2u);
  // Unlike a hole in the middle, a removed last slot is gone, so asking for its key throws. The
  // next put appends and gets id 2 again.
  EXPECT_THROW(m_dictionary->keyOf(2), OdError_InvalidIndex);
  OdUInt32 id = 0;
  m_dictionary->putByKey(OdString(u"z"), newValue().get(), &id);
  EXPECT_EQ(id, 2u);
  // Removing an id or a key that isn't there gives null and no error.
  EXPECT_TRUE(m_dictionary->removeById(7).isNull());
  EXPECT_TRUE(m_dictionary->removeByKey(OdString(u"absent")).isNull());
}

TEST_F(Dictionary, PutReplacesByKeyOrId) {
  const OdRxObjectPtr replacement = newValue();
  // Holding the old value keeps it alive after the replacement, so that it can be compared and put
  // back by id.
  const OdRxObjectPtr old = m_dictionary->getByKey(OdString(u"b"));
  OdUInt32 id = 99;
  EXPECT_EQ(m_dictionary->putByKey(OdString(u"b"), replacement.get(), &id).get(), old.get());
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(m_dictionary->getById(0).get(), replacement.get());
  EXPECT_EQ(m_dictionary->putById(0, old.get()).get(), replacement.get());
  EXPECT_EQ(m_dictionary->getByKey(OdString(u"b")).get(), old.get());
  // Neither replacement added an entry.
  EXPECT_EQ(m_dictionary->entryCount(), 3u);
}

TEST_F(Dictionary, AbsentKeysAndBadIds) {
  EXPECT_EQ(m_dictionary->idOf(OdString(u"x")), 0xFFFFFFFFu);
  // Keys differ by case here, so "A" is absent although "a" exists, and the result is the same
  // all-ones id as above.
  EXPECT_EQ(m_dictionary->idOf(OdString(u"A")), OdRxDictionary::kNoId);
  EXPECT_EQ(m_dictionary->idOf(OdString(u"c")), 2u);
  // Id 3 is one past the last entry. Reading gives null and renaming gives false, while putting
  // throws eKeyNotFound and asking for the key throws eInvalidIndex.
  EXPECT_TRUE(m_dictionary->getById(3).isNull());
  EXPECT_TRUE(m_dictionary->getByKey(OdString(u"B")).isNull());
  EXPECT_FALSE(m_dictionary->renameById(3, OdString(u"q")));
  try {
    m_dictionary->putById(3, newValue().get());
    FAIL() << "put beyond the entries";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eKeyNotFound);
  }
  try {
    m_dictionary->keyOf(3);
    FAIL() << "key beyond the entries";
  } catch (const OdError_InvalidIndex& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
}

TEST_F(Dictionary, IteratorOutsideTheEntriesThrowsInvalidIndex) {
  const OdRxDictionaryIteratorPtr it = m_dictionary->newIterator(kOdRxDictKeyOrder);
  // advance returns false once it steps past the last entry, which ends this loop. Calling it
  // again is allowed and stays false, but reading the entry throws.
  while (it->advance()) {
  }
  EXPECT_TRUE(it->isDone());
  EXPECT_FALSE(it->advance());
  EXPECT_THROW(it->object(), OdError_InvalidIndex);
  EXPECT_THROW(it->key(), OdError_InvalidIndex);
  EXPECT_THROW(it->id(), OdError_InvalidIndex);

  const OdRxDictionaryPtr empty = OdRxObjectImpl<CaseSensitiveDictionary, OdRxDictionary>::createObject();
  for (OdInt32 type : {kOdRxDictKeyOrder, kOdRxDictIdOrder, kOdRxDictIdOrderReversed}) {
    SCOPED_TRACE(type);
    // With no entries an iterator is finished from the start, in each of the three orders.
    EXPECT_TRUE(empty->newIterator(type)->isDone());
  }
}

TEST_F(Dictionary, RemovingDuringIterationEndsCleanly) {
  std::vector<std::u16string> visited;
  for (OdRxDictionaryIteratorPtr it = m_dictionary->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance()) {
    // The key has to be read before the removal. Ids 0 and 1 become holes, and removing id 2, the
    // last, shrinks the array under the iterator, after which advance must still find the end.
    visited.push_back(it->key().wideChars());
    EXPECT_FALSE(m_dictionary->removeById(it->id()).isNull());
  }
  // Removing entries other than the last leaves holes, so the walk reaches every entry.
  EXPECT_EQ(visited, (std::vector<std::u16string>{u"b", u"a", u"c"}));
  EXPECT_EQ(m_dictionary->entryCount(), 0u);
}

TEST_F(Dictionary, RenameToAKeyInUseKeepsBothEntries) {
  // Renames "c" to a key that entry 1 already has. Two entries now share it, and a lookup may give
  // either of them.
  EXPECT_TRUE(m_dictionary->renameById(2, OdString(u"a")));
  EXPECT_EQ(m_dictionary->entryCount(), 3u);
  const OdUInt32 found = m_dictionary->idOf(OdString(u"a"));
  EXPECT_TRUE(found == 1 || found == 2);
  EXPECT_EQ(walk(m_dictionary.get(), kOdRxDictKeyOrder).size(), 3u);
  // Removing by id removes that entry, not the other one with the same key.
  const OdRxObjectPtr second = m_dictionary->getById(2);
  EXPECT_EQ(m_dictionary->removeById(2).get(), second.get());
  EXPECT_TRUE(m_dictionary->hasId(1));
  // With entry 2 gone, the lookup has only entry 1 left to find.
  EXPECT_EQ(m_dictionary->idOf(OdString(u"a")), 1u);
}

TEST(Dictionary, CaseInsensitiveKeepsTheFirstKey) {
  const OdRxDictionaryPtr dictionary = odrxCreateSyncDictionary();
  EXPECT_FALSE(dictionary->isCaseSensitive());
  const OdRxObjectPtr first = newValue();
  const OdRxObjectPtr second = newValue();
  EXPECT_TRUE(dictionary->putByKey(OdString(u"abc"), first.get()).isNull());
  // "ABC" counts as the same key, so the value is replaced and the first one returned, but the
  // stored spelling stays "abc".
  EXPECT_EQ(dictionary->putByKey(OdString(u"ABC"), second.get()).get(), first.get());
  EXPECT_EQ(dictionary->entryCount(), 1u);
  EXPECT_EQ(dictionary->keyOf(0), OdString(u"abc"));
  EXPECT_EQ(dictionary->getByKey(OdString(u"AbC")).get(), second.get());
  EXPECT_TRUE(dictionary->hasKey(OdString(u"aBc")));
  EXPECT_EQ(dictionary->removeByKey(OdString(u"ABC")).get(), second.get());
  EXPECT_EQ(dictionary->entryCount(), 0u);
}

TEST(Dictionary, ClassListNeverReusesIds) {
  OdStaticRxObject<OdRxClassesDictionaryImpl> classes;
  EXPECT_TRUE(classes.isCaseSensitive());
  for (const OdChar* key : {u"AcDbLine", u"AcDbArc", u"AcDbCircle"})
    classes.putByKey(OdString(key), newValue().get());
  EXPECT_FALSE(classes.removeByKey(OdString(u"AcDbArc")).isNull());
  // The ids are 0, 1 and 2, and the count still includes the hole left by id 1. The same name put
  // again gets id 3 and not its old one, which makes the count 4.
  EXPECT_EQ(classes.entryCount(), 3u);
  OdUInt32 id = 0;
  classes.putByKey(OdString(u"AcDbArc"), newValue().get(), &id);
  EXPECT_EQ(id, 3u);
  EXPECT_EQ(classes.entryCount(), 4u);
  // Removing the last entry keeps its id too.
  EXPECT_FALSE(classes.removeById(3).isNull());
  classes.putByKey(OdString(u"AcDbArc"), newValue().get(), &id);
  EXPECT_EQ(id, 4u);
  // Id 1 was removed before, so this gives null. Id 5 was never given out, and here that throws,
  // where the plain dictionary gives null.
  EXPECT_TRUE(classes.removeById(1).isNull());
  EXPECT_THROW(classes.removeById(5), OdError_InvalidIndex);
}

TEST(Dictionary, CreatedThroughItsClass) {
  try {
    // Relies on the dictionary class not being registered when the test starts; creation must then
    // fail with an error code.
    OdRxDictionary::createObject();
    FAIL() << "created before registration";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
  // Registers the classes that creation needs. It is declared before the dictionary, so the
  // dictionary and its iterator are released before the classes are taken down.
  const OdTestRuntimeScope runtime;
  const OdRxDictionaryPtr dictionary = OdRxDictionary::createObject();
  ASSERT_FALSE(dictionary.isNull());
  EXPECT_TRUE(dictionary->isCaseSensitive());
  // Exactly one reference, the one held by the returned pointer; one more would keep the object
  // alive after the test.
  EXPECT_EQ(dictionary->getReferenceCount(), 1);
  EXPECT_EQ(dictionary->getRxClass(), OdRxDictionary::classDescriptor());
  const OdRxDictionaryIteratorPtr it = dictionary->newIterator(kOdRxDictIdOrder);
  EXPECT_EQ(it->getRxClass(), OdRxDictionaryIterator::classDescriptor());
  EXPECT_TRUE(it->supportsProtocol(OdRxIterator::classDescriptor()));
}

} // namespace
