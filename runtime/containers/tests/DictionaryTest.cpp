/*
 * Checks the object dictionary, which gives each key an id and finds entries by either. The tests
 * go through the OdRxDictionary interface and, for bulk fills, visits and hashed puts, through the
 * implementation class. The smaller ones use newBac, a case-sensitive dictionary of three entries,
 * and compare what walk collects from an iterator; the larger ones repeat each change on a
 * std::map and expect the same answers. Key-order walks are mixed with changes on purpose, since
 * the order has to be right again after each of them.
 */
#include "runtime/containers/RxDictionary.h"

#include "runtime/containers/RxDictionaryImpl.h"
#include "runtime/internal/RxInit.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class Value : public OdRxObject {};

OdRxObjectPtr newValue() {
  return OdRxObjectImpl<Value>::createObject();
}

using CaseSensitiveDictionary = OdRxDictionaryImpl<std::less<OdString>, OdMutexAux>;

// Holds one visited entry with its own copy of the key text, so results stay valid after the
// iterator is released or the dictionary changes.
struct Entry {
  std::u16string key;
  OdUInt32 id;
  bool operator==(const Entry&) const = default;
};

// The type has to be one of the three known orders: for any other, newIterator returns null and
// the loop would dereference it.
std::vector<Entry> walk(OdRxDictionary* dictionary, OdInt32 type) {
  std::vector<Entry> entries;
  for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(type); !it->isDone(); it->advance())
    entries.push_back({it->key().wideChars(), it->id()});
  return entries;
}

// A case-sensitive dictionary with the keys b, a and c inserted in that order (ids 0, 1, 2).
OdRxDictionaryPtr newBac() {
  OdRxDictionaryPtr dictionary =
      OdRxObjectImpl<CaseSensitiveDictionary, OdRxDictionary>::createObject();
  // The pointer returned by newValue lasts only to the end of the statement, so afterwards the
  // object lives on the count the dictionary holds.
  for (const OdChar* key : {u"b", u"a", u"c"})
    dictionary->putByKey(OdString(key), newValue().get());
  return dictionary;
}

// GoogleTest finds this by argument-dependent lookup and uses it to show entries in failure
// messages as key#id.
void PrintTo(const Entry& entry, std::ostream* os) {
  *os << odTestPrintable(OdString(entry.key.c_str())) << '#' << entry.id;
}

TEST(Dictionary, IdsFollowInsertionAndIteratorsFollowKeyOrIdOrder) {
  const OdRxDictionaryPtr dictionary = newBac();
  EXPECT_TRUE(dictionary->isCaseSensitive());
  EXPECT_EQ(dictionary->entryCount(), 3u);
  EXPECT_EQ(walk(dictionary.get(), kOdRxDictKeyOrder),
            (std::vector<Entry>{{u"a", 1}, {u"b", 0}, {u"c", 2}}));
  EXPECT_EQ(walk(dictionary.get(), kOdRxDictIdOrder),
            (std::vector<Entry>{{u"b", 0}, {u"a", 1}, {u"c", 2}}));
  EXPECT_EQ(walk(dictionary.get(), kOdRxDictIdOrderReversed),
            (std::vector<Entry>{{u"c", 2}, {u"a", 1}, {u"b", 0}}));
  // An unknown order, above or below the known values, gives a null iterator and no error.
  EXPECT_TRUE(dictionary->newIterator(3).isNull());
  EXPECT_TRUE(dictionary->newIterator(-1).isNull());
}

TEST(Dictionary, RemovedIdIsReusedAndKeepsItsKey) {
  const OdRxDictionaryPtr dictionary = newBac();
  const OdRxObjectPtr held = dictionary->getByKey(OdString(u"a"));
  // Entry 1 lies between two others, so its slot stays as a hole: hasId and getById treat it as
  // absent and the walks pass over it, yet keyOf still returns its old key.
  const OdRxObjectPtr removed = dictionary->removeByKey(OdString(u"a"));
  EXPECT_EQ(removed.get(), held.get());
  EXPECT_EQ(dictionary->entryCount(), 2u);
  EXPECT_FALSE(dictionary->hasId(1));
  EXPECT_TRUE(dictionary->getById(1).isNull());
  EXPECT_EQ(dictionary->keyOf(1), OdString(u"a"));
  EXPECT_FALSE(dictionary->hasKey(OdString(u"a")));
  EXPECT_EQ(walk(dictionary.get(), kOdRxDictIdOrder), (std::vector<Entry>{{u"b", 0}, {u"c", 2}}));
  EXPECT_EQ(walk(dictionary.get(), kOdRxDictIdOrderReversed),
            (std::vector<Entry>{{u"c", 2}, {u"b", 0}}));

  OdUInt32 id = 99;
  // The result is null because no object was stored under this key before; the id written back
  // shows that the hole was filled in preference to a new slot.
  EXPECT_TRUE(dictionary->putByKey(OdString(u"d"), newValue().get(), &id).isNull());
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(dictionary->entryCount(), 3u);
  EXPECT_EQ(walk(dictionary.get(), kOdRxDictKeyOrder),
            (std::vector<Entry>{{u"b", 0}, {u"c", 2}, {u"d", 1}}));
  // The free list is empty again: the next key is appended.
  dictionary->putByKey(OdString(u"e"), newValue().get(), &id);
  EXPECT_EQ(id, 3u);
}

TEST(Dictionary, RemovingTheLastEntryShrinksTheArray) {
  const OdRxDictionaryPtr dictionary = newBac();
  // Removing the entry with the highest id drops its slot altogether, so keyOf throws here, where
  // it would still answer for a hole. The next new key gets id 2 by being appended.
  EXPECT_FALSE(dictionary->removeById(2).isNull());
  EXPECT_EQ(dictionary->entryCount(), 2u);
  EXPECT_THROW(dictionary->keyOf(2), OdError_InvalidIndex);
  OdUInt32 id = 0;
  dictionary->putByKey(OdString(u"z"), newValue().get(), &id);
  EXPECT_EQ(id, 2u);
  // An id beyond the entries or an unknown key gives null on removal, not an error.
  EXPECT_TRUE(dictionary->removeById(7).isNull());
  EXPECT_TRUE(dictionary->removeByKey(OdString(u"absent")).isNull());
}

TEST(Dictionary, PutReplacesByKeyOrId) {
  const OdRxDictionaryPtr dictionary = newBac();
  const OdRxObjectPtr replacement = newValue();
  const OdRxObjectPtr old = dictionary->getByKey(OdString(u"b"));
  OdUInt32 id = 99;
  // A put under an existing key keeps the id, reports it through the last argument and returns the
  // object it displaced; putById does the same for an id.
  EXPECT_EQ(dictionary->putByKey(OdString(u"b"), replacement.get(), &id).get(), old.get());
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(dictionary->getById(0).get(), replacement.get());
  EXPECT_EQ(dictionary->putById(0, old.get()).get(), replacement.get());
  EXPECT_EQ(dictionary->getByKey(OdString(u"b")).get(), old.get());
  EXPECT_EQ(dictionary->entryCount(), 3u);
}

TEST(Dictionary, AbsentKeysAndBadIds) {
  const OdRxDictionaryPtr dictionary = newBac();
  // A key that is not found gives the largest 32-bit value, which is the named constant kNoId. The
  // upper-case A below misses because this dictionary tells case apart.
  EXPECT_EQ(dictionary->idOf(OdString(u"x")), 0xFFFFFFFFu);
  EXPECT_EQ(dictionary->idOf(OdString(u"A")), OdRxDictionary::kNoId);
  EXPECT_EQ(dictionary->idOf(OdString(u"c")), 2u);
  EXPECT_TRUE(dictionary->getById(3).isNull());
  EXPECT_TRUE(dictionary->getByKey(OdString(u"B")).isNull());
  EXPECT_FALSE(dictionary->renameById(3, OdString(u"q")));
  // Ids beyond the entries are answered in different ways: getById returns null and renameById
  // false, putById throws a plain error with eKeyNotFound, and keyOf throws OdError_InvalidIndex.
  try {
    dictionary->putById(3, newValue().get());
    FAIL() << "put beyond the entries";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eKeyNotFound);
  }
  try {
    dictionary->keyOf(3);
    FAIL() << "key beyond the entries";
  } catch (const OdError_InvalidIndex& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
}

TEST(Dictionary, IteratorOutsideTheEntriesThrowsInvalidIndex) {
  const OdRxDictionaryPtr dictionary = newBac();
  const OdRxDictionaryIteratorPtr it = dictionary->newIterator(kOdRxDictKeyOrder);
  // Runs past the last entry: advance returns false on the step that leaves the entries and again
  // on each call after that, while reading the current entry then throws.
  while (it->advance()) {
  }
  EXPECT_TRUE(it->isDone());
  EXPECT_FALSE(it->advance());
  EXPECT_THROW(it->object(), OdError_InvalidIndex);
  EXPECT_THROW(it->key(), OdError_InvalidIndex);
  EXPECT_THROW(it->id(), OdError_InvalidIndex);

  const OdRxDictionaryPtr empty =
      OdRxObjectImpl<CaseSensitiveDictionary, OdRxDictionary>::createObject();
  for (OdInt32 type : {kOdRxDictKeyOrder, kOdRxDictIdOrder, kOdRxDictIdOrderReversed}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(empty->newIterator(type)->isDone());
  }
}

TEST(Dictionary, RemovingDuringIterationEndsCleanly) {
  const OdRxDictionaryPtr dictionary = newBac();
  std::vector<std::u16string> visited;
  for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance()) {
    visited.push_back(it->key().wideChars());
    // The id is read before the entry goes, and the iterator then advances from a position that
    // has become a hole. At id 2 the removed entry is the last one, so there the array shrinks and
    // the walk has to end.
    EXPECT_FALSE(dictionary->removeById(it->id()).isNull());
  }
  // Removing entries other than the last leaves holes, so the walk reaches every entry.
  EXPECT_EQ(visited, (std::vector<std::u16string>{u"b", u"a", u"c"}));
  EXPECT_EQ(dictionary->entryCount(), 0u);
}

TEST(Dictionary, RenameToAKeyInUseKeepsBothEntries) {
  const OdRxDictionaryPtr dictionary = newBac();
  // Renaming does not look for another holder of the key, so ids 1 and 2 both have the key a, and
  // a lookup may give either of them.
  EXPECT_TRUE(dictionary->renameById(2, OdString(u"a")));
  EXPECT_EQ(dictionary->entryCount(), 3u);
  const OdUInt32 found = dictionary->idOf(OdString(u"a"));
  EXPECT_TRUE(found == 1 || found == 2);
  EXPECT_EQ(walk(dictionary.get(), kOdRxDictKeyOrder).size(), 3u);
  // Removing by id removes that entry, not the other one with the same key.
  const OdRxObjectPtr second = dictionary->getById(2);
  EXPECT_EQ(dictionary->removeById(2).get(), second.get());
  EXPECT_TRUE(dictionary->hasId(1));
  // With entry 2 gone, only the one that had the key from the start can be found.
  EXPECT_EQ(dictionary->idOf(OdString(u"a")), 1u);
}

TEST(Dictionary, CaseInsensitiveKeepsTheFirstKey) {
  const OdRxDictionaryPtr dictionary = odrxCreateSyncDictionary();
  EXPECT_FALSE(dictionary->isCaseSensitive());
  const OdRxObjectPtr first = newValue();
  const OdRxObjectPtr second = newValue();
  EXPECT_TRUE(dictionary->putByKey(OdString(u"abc"), first.get()).isNull());
  // The second spelling matches the first entry: its object is replaced and returned, while the
  // stored text stays abc, as keyOf shows.
  EXPECT_EQ(dictionary->putByKey(OdString(u"ABC"), second.get()).get(), first.get());
  EXPECT_EQ(dictionary->entryCount(), 1u);
  EXPECT_EQ(dictionary->keyOf(0), OdString(u"abc"));
  EXPECT_EQ(dictionary->getByKey(OdString(u"AbC")).get(), second.get());
  EXPECT_TRUE(dictionary->hasKey(OdString(u"aBc")));
  EXPECT_EQ(dictionary->removeByKey(OdString(u"ABC")).get(), second.get());
  EXPECT_EQ(dictionary->entryCount(), 0u);
}

// Past the hash index's growth, with removals, re-adds and renames, a case-insensitive dictionary
// answers as a map keyed by the lower-case text, and walks its keys in that order.
TEST(Dictionary, CaseInsensitiveAnswersAsAMapOfFoldedKeys) {
  const OdRxDictionaryPtr dictionary = odrxCreateSyncDictionary();
  std::map<std::u16string, OdUInt32> model;
  const auto keyOf = [](int n, bool upper) {
    std::u16string key = u"Class";
    // Writes the digits of n * 7919 % 1000, lowest first, as letters from a to j. 7919 shares no
    // factor with 1000, so the 300 keys differ and arrive out of order. For n = 1 the number is
    // 919 and the key Classjbj; the size test gives n = 0 its one letter, Classa.
    for (int v = n * 7919 % 1000; v > 0 || key.size() == 5; v /= 10)
      key += char16_t((upper ? u'A' : u'a') + v % 10);
    return key;
  };
  const auto lower = [](std::u16string key) {
    for (char16_t& unit : key)
      unit = (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 0x20) : unit;
    return key;
  };
  for (int n = 0; n < 300; ++n) {
    OdUInt32 id = 0;
    // The case of the suffix alternates with n, while the model keeps the lower-case text as its
    // key.
    dictionary->putByKey(OdString(keyOf(n, n % 2 == 0).c_str()), newValue().get(), &id);
    model[lower(keyOf(n, false))] = id;
  }
  for (int n = 0; n < 300; n += 3) {
    // The case is the opposite of the one used for the put, so each removal also tests the
    // folding.
    ASSERT_FALSE(dictionary->removeByKey(OdString(keyOf(n, n % 2 != 0).c_str())).isNull()) << n;
    model.erase(lower(keyOf(n, false)));
  }
  // Puts back every second one of the removed keys: 300 - 100 + 50 leaves 250 entries, and the
  // rename below does not alter that number.
  for (int n = 0; n < 300; n += 6) {
    OdUInt32 id = 0;
    dictionary->putByKey(OdString(keyOf(n, true).c_str()), newValue().get(), &id);
    model[lower(keyOf(n, false))] = id;
  }
  // Key 1 is present because 1 is not a multiple of 3, so the removals above left it alone.
  const OdUInt32 renamed = model.at(lower(keyOf(1, false)));
  ASSERT_TRUE(dictionary->renameById(renamed, OdString(u"zzRenamed")));
  model.erase(lower(keyOf(1, false)));
  model[u"zzrenamed"] = renamed;

  EXPECT_EQ(dictionary->entryCount(), model.size());
  for (int n = 0; n < 300; ++n) {
    const auto found = model.find(lower(keyOf(n, false)));
    const OdString key(keyOf(n, n % 3 == 1).c_str());
    EXPECT_EQ(dictionary->hasKey(key), found != model.end()) << n;
    // Removed keys that were not put back must give kNoId; the others must give the id last noted
    // for them.
    EXPECT_EQ(dictionary->idOf(key), found != model.end() ? found->second : OdRxDictionary::kNoId);
  }
  EXPECT_EQ(dictionary->idOf(OdString(u"ZZRENAMED")), renamed);
  std::vector<Entry> expected;
  for (const auto& [key, id] : model)
    expected.push_back({lower(dictionary->keyOf(id).wideChars()), id});
  std::vector<Entry> walked = walk(dictionary.get(), kOdRxDictKeyOrder);
  // Stored keys keep the case they were added with, so both sides are folded before the
  // comparison; what is tested is the order and the ids.
  for (Entry& entry : walked)
    entry.key = lower(entry.key);
  EXPECT_EQ(walked, expected);
}

// Keys that arrive in order and then out of it, with key-order walks between the batches: each
// walk gives the keys in order, whatever room the dictionary reserved first and whether a batch
// came key by key or in one putEntries, and every key is found afterwards with its last object; a
// key again in another case keeps the first one's text.
TEST(Dictionary, KeyOrderWalksAfterOrderedAndAppendedKeys) {
  using SyncDictionary = OdRxDictionaryImpl<lessnocase<OdString>, OdMutex>;
  const std::vector<std::vector<std::u16string>> batches = {{u"b", u"D", u"f", u"H", u"j"},
                                                            {u"a", u"G", u"c"},
                                                            {u"E", u"i", u"0", u"k"},
                                                            {u"Ca", u"ba", u"B", u"l", u"m"}};
  for (const bool bulk : {false, true}) {
    // No reservation, one smaller than the first batch, and one larger than the 16 distinct keys.
    for (const OdUInt32 reserve : {0u, 3u, 1000u}) {
      SCOPED_TRACE(::testing::Message() << "reserve " << reserve << (bulk ? " in bulk" : ""));
      const OdRxDictionaryPtr held = OdRxObjectImpl<SyncDictionary, OdRxDictionary>::createObject();
      // The interface pointer owns the object; the cast only gives access to the calls made on the
      // implementation class and holds no count.
      auto* dictionary = static_cast<SyncDictionary*>(held.get());
      dictionary->reserveHint(reserve);
      std::map<std::u16string, std::pair<std::u16string, OdRxObjectPtr>> model; // by lower case
      for (const std::vector<std::u16string>& batch : batches) {
        std::vector<OdRxObjectPtr> values;
        for (const std::u16string& key : batch) {
          values.push_back(newValue());
          std::u16string folded = key;
          for (char16_t& unit : folded)
            unit = (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 0x20) : unit;
          // try_emplace leaves an existing entry as it is, so the first spelling stays, and the
          // assignment after it always stores the newest object. The B in the last batch thus
          // keeps the text b but gets a new object.
          model.try_emplace(folded, key, nullptr).first->second.second = values.back();
          if (!bulk)
            dictionary->putByKey(OdString(key.c_str()), values.back().get());
        }
        if (bulk) {
          // The callback hands over a bare object pointer for each index; the values vector holds
          // the counts while putEntries runs.
          dictionary->putEntries(OdUInt32(batch.size()), [&](OdUInt32 i) {
            return std::pair<OdString, OdRxObject*>(OdString(batch[i].c_str()), values[i].get());
          });
        }
        // Each batch is followed by a walk, so the next one starts from an index that has already
        // been read in order.
        std::vector<std::u16string> walked;
        for (const Entry& entry : walk(dictionary, kOdRxDictKeyOrder))
          walked.push_back(entry.key);
        std::vector<std::u16string> expected;
        for (const auto& [folded, entry] : model)
          expected.push_back(entry.first);
        EXPECT_EQ(walked, expected);
      }
      // Looks up every key in upper case, most of which were stored in another case, after all the
      // walks are done.
      for (const auto& [folded, entry] : model) {
        std::u16string upper = folded;
        for (char16_t& unit : upper)
          unit = (unit >= u'a' && unit <= u'z') ? char16_t(unit - 0x20) : unit;
        EXPECT_EQ(dictionary->getByKey(OdString(upper.c_str())).get(), entry.second.get());
      }
      EXPECT_EQ(dictionary->entryCount(), model.size());
    }
  }
}

// The visit gives each live entry's key and object as the key-order iterator does; what the visit
// itself adds is not visited, and what it removes before its turn is skipped.
TEST(Dictionary, VisitInKeyOrderGivesTheIteratorsEntries) {
  using SyncDictionary = OdRxDictionaryImpl<lessnocase<OdString>, OdMutex>;
  const OdRxDictionaryPtr held = OdRxObjectImpl<SyncDictionary, OdRxDictionary>::createObject();
  auto* dictionary = static_cast<SyncDictionary*>(held.get());
  std::vector<OdRxObjectPtr> values;
  for (const char16_t* key : {u"m", u"B", u"x", u"a", u"Q", u"c"}) {
    values.push_back(newValue());
    dictionary->putByKey(OdString(key), values.back().get());
  }
  dictionary->removeByKey(OdString(u"x")); // a hole in the ids
  std::vector<std::pair<std::u16string, OdRxObject*>> iterated;
  for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(kOdRxDictKeyOrder); !it->isDone();
       it->advance())
    iterated.emplace_back(it->key().wideChars(), it->object().get());
  // The iterator walk above has already read the keys in order, so D arrives after m and Q and has
  // to be sorted in again before the visit.
  dictionary->putByKey(OdString(u"D"), newValue().get()); // appended out of order
  iterated.emplace_back(u"D", dictionary->getByKey(OdString(u"D")).get());
  // The expected list is ordered by the same case-ignoring comparison; plain code-unit order would
  // put B, D and Q ahead of a.
  std::sort(iterated.begin(), iterated.end(), [](const auto& a, const auto& b) {
    return OdString(a.first.c_str()).compareIgnoringCase(b.first.c_str()) < 0;
  });

  std::vector<std::pair<std::u16string, OdRxObject*>> visited;
  dictionary->visitInKeyOrder([&](const OdString& key, OdRxObject* object) {
    visited.emplace_back(key.wideChars(), object);
  });
  EXPECT_EQ(visited, iterated);

  visited.clear();
  dictionary->visitInKeyOrder([&](const OdString& key, OdRxObject* object) {
    visited.emplace_back(key.wideChars(), object);
    // Both changes hit keys that would come later: b2 sorts right after B, and m has not had its
    // turn. The visit then goes on with c and shows neither of them, though b2 is in the
    // dictionary afterwards.
    if (key == u"B") {
      dictionary->putByKey(OdString(u"b2"), newValue().get());
      dictionary->removeByKey(OdString(u"m"));
    }
  });
  std::vector<std::u16string> keys;
  for (const auto& entry : visited)
    keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"a", u"B", u"c", u"D", u"Q"}));
  EXPECT_TRUE(dictionary->hasKey(OdString(u"B2")));
}

// After keys appended out of order, removals and renames before the next key-order walk: the walk
// gives the live keys in order whichever part of the index each change touched.
TEST(Dictionary, KeyOrderWalksAfterChangesToAnUnsortedIndex) {
  using SyncDictionary = OdRxDictionaryImpl<lessnocase<OdString>, OdMutex>;
  // One change to make after the keys are in; an empty string skips the removal or the rename. The
  // keys are lower-case letters and digits, so the map's plain order agrees with the dictionary's
  // case-ignoring one.
  struct Change {
    const char* what;
    std::u16string removed;
    std::u16string renamed;
    std::u16string newKey;
  };
  const std::vector<Change> changes = {
      {"nothing", u"", u"", u""},
      {"remove from the ordered run", u"b", u"", u""},
      {"remove from the appended keys", u"c", u"", u""},
      {"rename in the run", u"", u"d", u"z"},
      {"remove and rename in the run", u"b", u"f", u"a0"},
      {"rename an appended key", u"", u"a", u"y"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const OdRxDictionaryPtr held = OdRxObjectImpl<SyncDictionary, OdRxDictionary>::createObject();
    auto* dictionary = static_cast<SyncDictionary*>(held.get());
    std::vector<OdRxObjectPtr> values;
    std::map<std::u16string, OdRxObject*> model;
    // The first five keys arrive in order and form the run; c, a and e then come out of order, and
    // no walk takes place before the change is made.
    for (const char16_t* key : {u"b", u"d", u"f", u"h", u"j", u"c", u"a", u"e"}) {
      values.push_back(newValue());
      dictionary->putByKey(OdString(key), values.back().get());
      model[key] = values.back().get();
    }
    if (!change.removed.empty()) {
      dictionary->removeByKey(OdString(change.removed.c_str()));
      model.erase(change.removed);
    }
    if (!change.renamed.empty()) {
      // The entry is renamed by id and keeps its object, so the model moves the object to the new
      // key. In the row that removes b and renames f to a0, the walk must give a, a0, c, d, e, h,
      // j.
      dictionary->renameById(dictionary->idOf(OdString(change.renamed.c_str())),
                             OdString(change.newKey.c_str()));
      model[change.newKey] = model[change.renamed];
      model.erase(change.renamed);
    }
    std::vector<std::u16string> walked;
    for (const Entry& entry : walk(dictionary, kOdRxDictKeyOrder))
      walked.push_back(entry.key);
    std::vector<std::u16string> expected;
    for (const auto& [key, value] : model) {
      expected.push_back(key);
      EXPECT_EQ(dictionary->getByKey(OdString(key.c_str())).get(), value);
    }
    EXPECT_EQ(walked, expected);
  }
}

// Texts that compare equal ignoring case hash alike, whichever path each takes: four ASCII units
// at a time, unit by unit after a non-ASCII unit or for the rest, and up to the first zero unit
// (as the comparison ends there); compile-time hashes of ASCII text equal the run-time ones.
TEST(Dictionary, KeysEqualIgnoringCaseHashAlike) {
  struct Case {
    std::u16string stored;
    std::u16string looked;
  };
  // The lengths place a difference within four units, at four or eight, and beyond. The signs @ [
  // ` { lie just outside the letter ranges and are the same on both sides. In the last three rows
  // the text ends at the zero unit, so ab, zero, cd counts as equal to AB.
  const Case cases[] = {
      {u"A", u"a"},
      {u"AZaz", u"azAZ"},
      {u"ZYXWVUTS", u"zyxwvuts"},
      {u"AcDbLine@[`{", u"acdbLINE@[`{"},
      {u"abcd\u00C9", u"ABCD\u00E9"},
      {u"\u00C9abcdefgh", u"\u00E9ABCDEFGH"},
      {u"abcdefgh\u0391\u0392x", u"ABCDEFGH\u03B1\u03B2X"},
      {std::u16string(u"ab\0cd", 5), u"AB"},
      {std::u16string(u"abcd\0efg", 8), u"ABCD"},
      {std::u16string(u"abcdefg\0h", 9), u"ABCDEFG"},
  };
  using SyncDictionary = OdRxDictionaryImpl<lessnocase<OdString>, OdMutex>;
  for (const Case& c : cases) {
    // The length is passed so that the units after an embedded zero are part of the stored string;
    // the looked-up key is built from a plain zero-terminated text.
    const OdString stored(c.stored.data(), int(c.stored.size()));
    const OdString looked(c.looked.c_str());
    SCOPED_TRACE(odTestPrintable(looked));
    EXPECT_EQ(OdRxKeyHashIndex::hashOf(stored), OdRxKeyHashIndex::hashOf(looked));
    const OdRxDictionaryPtr dictionary = odrxCreateSyncDictionary();
    const OdRxObjectPtr value = newValue();
    dictionary->putByKey(stored, value.get());
    EXPECT_EQ(dictionary->getByKey(looked).get(), value.get());
    OdUInt32 hash = 0;
    // The ASCII hash refuses text with other units, so the rows with accented or Greek letters
    // skip this part.
    if (odrxAsciiHashNoCase(looked.wideChars(), hash)) {
      EXPECT_EQ(hash, OdRxKeyHashIndex::hashOf(looked));
      const OdRxDictionaryPtr hashed =
          OdRxObjectImpl<SyncDictionary, OdRxDictionary>::createObject();
      // The roles are swapped here: the looked-up spelling is stored under its precomputed hash
      // and then found by the other spelling, which only works if both hash functions agree.
      static_cast<SyncDictionary*>(hashed.get())->putByKeyHashed(looked, hash, value.get());
      EXPECT_EQ(hashed->getByKey(stored).get(), value.get());
    }
  }
  OdUInt32 hash = 0;
  EXPECT_FALSE(odrxAsciiHashNoCase(u"Ab\u00C9", hash));
}

// A dictionary filled in one pass answers as one built key by key: ids in order, look-ups in any
// case, key-order walks; afterwards puts replace or append, and removals and renames work as on
// any other. A dictionary with entries refuses the fill.
TEST(Dictionary, FilledInOnePassAnswersAsOneBuiltKeyByKey) {
  using SyncDictionary = OdRxDictionaryImpl<lessnocase<OdString>, OdMutex>;
  const std::vector<std::u16string> keys = {u"ANGBASE", u"angdir", u"CLAYER",
                                            u"DimAdec", u"DIMASZ", u"Ltscale"};
  std::vector<OdRxObjectPtr> values;
  for (std::size_t i = 0; i < keys.size(); ++i)
    values.push_back(newValue());
  const OdRxDictionaryPtr held = OdRxObjectImpl<SyncDictionary, OdRxDictionary>::createObject();
  auto* dictionary = static_cast<SyncDictionary*>(held.get());
  // The callback fills in each item's key and object and returns the hash of the key; the hash has
  // to come from hashOf, or later look-ups would search under a different one.
  dictionary->fillEmpty(OdUInt32(keys.size()), [&](OdUInt32 i, OdRxDictionaryItemImpl& item) {
    item.m_key = OdString(keys[i].c_str());
    item.m_val = values[i];
    return OdRxKeyHashIndex::hashOf(item.m_key);
  });
  EXPECT_EQ(dictionary->entryCount(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::u16string upper = keys[i];
    for (char16_t& unit : upper)
      unit = (unit >= u'a' && unit <= u'z') ? char16_t(unit - 0x20) : unit;
    // Ids follow the position in the list, and the upper-case look-up finds them whatever case was
    // stored.
    EXPECT_EQ(dictionary->idOf(OdString(upper.c_str())), i);
    EXPECT_EQ(dictionary->getByKey(OdString(upper.c_str())).get(), values[i].get());
  }
  const OdRxObjectPtr replacement = newValue();
  // DIMASZ has id 4, so its object from the fill comes back; the key keeps its upper-case text in
  // the walk below.
  EXPECT_EQ(dictionary->putByKey(OdString(u"dimasz"), replacement.get()).get(), values[4].get());
  OdUInt32 id = 0;
  dictionary->putByKey(OdString(u"Cmleaderstyle"), newValue().get(), &id);
  // The six filled entries hold ids 0 to 5 and there is no hole yet, so the new key is appended
  // with id 6.
  EXPECT_EQ(id, keys.size());
  EXPECT_FALSE(dictionary->removeByKey(OdString(u"ANGDIR")).isNull());
  EXPECT_TRUE(dictionary->renameById(0, OdString(u"ZZ")));
  std::vector<std::u16string> walked;
  for (const Entry& entry : walk(dictionary, kOdRxDictKeyOrder))
    walked.push_back(entry.key);
  // Cmleaderstyle comes after CLAYER because l sorts before m. The renamed first entry has moved
  // to the end, and angdir is gone.
  EXPECT_EQ(walked, (std::vector<std::u16string>{u"CLAYER", u"Cmleaderstyle", u"DimAdec", u"DIMASZ",
                                                 u"Ltscale", u"ZZ"}));
  EXPECT_EQ(dictionary->getByKey(OdString(u"DIMASZ")).get(), replacement.get());
  EXPECT_FALSE(dictionary->hasKey(OdString(u"angbase")));
  EXPECT_TRUE(dictionary->hasKey(OdString(u"zz")));
  // The refusal depends on the entries already there and not on the number asked for: even a fill
  // of nothing throws.
  EXPECT_THROW(dictionary->fillEmpty(0, [](OdUInt32, OdRxDictionaryItemImpl&) { return 0u; }),
               OdError);
}

TEST(Dictionary, ClassListNeverReusesIds) {
  OdStaticRxObject<OdRxClassesDictionaryImpl> classes;
  EXPECT_TRUE(classes.isCaseSensitive());
  for (const OdChar* key : {u"AcDbLine", u"AcDbArc", u"AcDbCircle"})
    classes.putByKey(OdString(key), newValue().get());
  EXPECT_FALSE(classes.removeByKey(OdString(u"AcDbArc")).isNull());
  // Here the count includes removed entries: the slot of AcDbArc stays, and as ids are not reused,
  // adding the same key again gives id 3 and raises the count to 4.
  EXPECT_EQ(classes.entryCount(), 3u);
  OdUInt32 id = 0;
  classes.putByKey(OdString(u"AcDbArc"), newValue().get(), &id);
  EXPECT_EQ(id, 3u);
  EXPECT_EQ(classes.entryCount(), 4u);
  // Removing the last entry keeps its id too.
  EXPECT_FALSE(classes.removeById(3).isNull());
  classes.putByKey(OdString(u"AcDbArc"), newValue().get(), &id);
  EXPECT_EQ(id, 4u);
  // An id whose entry was removed gives null, but 5 lies beyond the slots 0 to 4 and throws, where
  // the ordinary dictionary above returned null for such an id.
  EXPECT_TRUE(classes.removeById(1).isNull());
  EXPECT_THROW(classes.removeById(5), OdError_InvalidIndex);
}

TEST(Dictionary, CreatedThroughItsClass) {
  try {
    // Needs the runtime to be down at this point: a scope left open by an earlier test would let
    // the creation succeed and fail this one.
    OdRxDictionary::createObject();
    FAIL() << "created before registration";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
  // Declared before the dictionary and the iterator so that it is destroyed after them, while
  // their classes are still registered.
  const OdTestRuntimeScope runtime;
  const OdRxDictionaryPtr dictionary = OdRxDictionary::createObject();
  ASSERT_FALSE(dictionary.isNull());
  EXPECT_TRUE(dictionary->isCaseSensitive());
  // The pointer returned is the only holder; creation leaves no extra count behind that would keep
  // the object alive.
  EXPECT_EQ(dictionary->getReferenceCount(), 1);
  EXPECT_EQ(dictionary->getRxClass(), OdRxDictionary::classDescriptor());
  const OdRxDictionaryIteratorPtr it = dictionary->newIterator(kOdRxDictIdOrder);
  EXPECT_EQ(it->getRxClass(), OdRxDictionaryIterator::classDescriptor());
  EXPECT_TRUE(it->supportsProtocol(OdRxIterator::classDescriptor()));
}

// With several threads running, dictionaries of both lock policies lock; an iterator keeps the
// lock (the owning thread may still write) and leaves it when released.
TEST(Dictionary, IteratorLockIsBalancedWhileThreadsRun) {
  // Raises the thread count by hand so that the dictionaries really lock. The subtraction at the
  // end has to match it, or later tests would run with the raised count.
  odThreadsCounter().fetch_add(1);
  const OdRxDictionaryPtr dictionaries[] = {newBac(), odrxCreateSyncDictionary()};
  for (const OdRxDictionaryPtr& dictionary : dictionaries) {
    SCOPED_TRACE(dictionary->isCaseSensitive());
    {
      const OdRxDictionaryIteratorPtr it = dictionary->newIterator(kOdRxDictKeyOrder);
      // Writes on the thread that already holds the lock through the iterator, so the lock must
      // allow its owner to enter again.
      dictionary->putByKey(OdString(u"owner"), newValue().get());
    }
    // The iterator went out of scope with the block above. Had it kept even one level of the lock,
    // this thread would wait for ever and the test would hang in join instead of reporting a
    // failure.
    std::thread other([&] { dictionary->putByKey(OdString(u"other"), newValue().get()); });
    other.join();
    EXPECT_TRUE(dictionary->hasKey(OdString(u"other")));
  }
  odThreadsCounter().fetch_sub(1);
}

} // namespace
