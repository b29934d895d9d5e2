#pragma once
// OdRxDictionaryImpl: the dictionary over a key comparison (std::less<OdString> or
// lessnocase<OdString>) and a lock policy (OdMutex: every operation locks; OdMutexAux: locks only
// while the engine's thread count is above 1).
//
// Entries live in an array indexed by id; removing an entry other than the last leaves a hole whose
// id goes on a free list for the next insertion, so ids stay small and stable. A second array, the
// sorted index, holds the live ids in key order; it is re-sorted lazily after a rename.

#include "runtime/containers/OdArray.h"
#include "runtime/containers/OdBaseDictionaryImpl.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

struct OdRxDictionaryItemImpl {
  OdRxDictionaryItemImpl() = default;
  OdRxDictionaryItemImpl(const OdString& key, OdRxObject* object) : m_key(key), m_val(object) {}

  const OdString& getKey() const noexcept { return m_key; }
  const OdRxObjectPtr& getVal() const noexcept { return m_val; }

  OdString m_key;
  // Null for an erased entry.
  OdRxObjectPtr m_val;
  // -1 while the entry is live; in an erased entry, the next id of the free list.
  OdInt32 m_nextId = -1;
};

// The ids of a case-insensitive dictionary by a hash of their keys that ignores case: a look-up
// folds its key once, to hash it, and compares texts only where the hashes match, instead of
// comparing folded texts at every step of a search in key order. Open addressing; erased slots
// stay as markers until the table grows.
class OdRxKeyHashIndex {
public:
  static OdUInt32 hashOf(const OdChar* key, std::size_t length) {
    return odrxHashNoCase(key, length);
  }
  static OdUInt32 hashOf(const OdString& key) {
    return odrxHashNoCase(key.wideChars(), std::size_t(key.length()));
  }

  // Calls `matches(id)` for each id stored under the hash until it answers true; that id, or -1.
  template <class Matches>
  OdInt64 find(OdUInt32 hash, Matches matches) const {
    if (m_slots.empty())
      return -1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = m_slots[at];
      if (slot.id == kEmpty)
        return -1;
      if (slot.id != kErased && slot.hash == hash && matches(slot.id))
        return slot.id;
    }
  }

  // Room for `count` live ids without growing.
  void reserve(std::size_t count) {
    std::size_t slots = m_slots.empty() ? 64 : m_slots.size();
    while (count * 4 > slots * 3)
      slots *= 2;
    if (slots != m_slots.size())
      rehash(slots);
  }

  void insert(OdUInt32 hash, OdUInt32 id) {
    if ((m_used + 1) * 4 > m_slots.size() * 3)
      grow();
    place(hash, id);
    ++m_used;
  }

  void erase(OdUInt32 hash, OdUInt32 id) {
    if (m_slots.empty())
      return;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = m_slots[at];
      if (slot.id == kEmpty)
        return;
      if (slot.id == id && slot.hash == hash) {
        slot.id = kErased;
        return;
      }
    }
  }

private:
  static constexpr OdUInt32 kEmpty = 0xFFFFFFFFu;
  static constexpr OdUInt32 kErased = 0xFFFFFFFEu;
  struct Slot {
    OdUInt32 hash = 0;
    OdUInt32 id = kEmpty;
  };

  void place(OdUInt32 hash, OdUInt32 id) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_slots[at].id != kEmpty && m_slots[at].id != kErased)
      at = (at + 1) & mask;
    m_slots[at] = Slot{hash, id};
  }

  // Doubles the table (markers of erased slots are dropped); `m_used` counts them too.
  void grow() { rehash(m_slots.empty() ? 64 : m_slots.size() * 2); }

  void rehash(std::size_t slots) {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(slots, Slot());
    m_used = 0;
    for (const Slot& slot : old) {
      if (slot.id != kEmpty && slot.id != kErased) {
        place(slot.hash, slot.id);
        ++m_used;
      }
    }
  }

  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

template <class Less>
using OdRxDictionaryStorage =
    OdBaseDictionaryImpl<OdString, OdRxObjectPtr, Less, OdRxDictionaryItemImpl>;

template <class Dictionary>
class OdRxDictionaryIteratorImpl;

template <class Less = std::less<OdString>, class Mutex = OdMutexAux>
class OdRxDictionaryImpl : public OdRxDictionaryStorage<Less>, public OdRxDictionary {

public:
  using Iterator = OdRxDictionaryIteratorImpl<OdRxDictionaryImpl>;

  // Room for `entryCount` entries: the arrays and the hash index grow once instead of step by step.
  void reserveHint(OdUInt32 entryCount) override {
    OdMutexAutoLock lock(m_mutex);
    if (entryCount > this->m_items.physicalLength())
      this->m_items.setCapacity(entryCount);
    if (entryCount > this->m_sortedItems.physicalLength())
      this->m_sortedItems.setCapacity(entryCount);
    if constexpr (kHashed)
      m_keyHash.reserve(entryCount);
  }

  OdRxObjectPtr getById(OdUInt32 id) const override {
    OdMutexAutoLock lock(m_mutex);
    return id < this->m_items.length() ? this->m_items[id].m_val : OdRxObjectPtr();
  }

  OdRxObjectPtr getByKey(const OdString& key) const override {
    OdMutexAutoLock lock(m_mutex);
    if constexpr (kHashed) {
      const OdInt64 id = hashedId(key, OdRxKeyHashIndex::hashOf(key));
      return id < 0 ? OdRxObjectPtr() : this->m_items[OdUInt32(id)].m_val;
    }
    OdUInt32 position = 0;
    if (!this->find(key, position))
      return OdRxObjectPtr();
    return this->m_items[this->m_sortedItems[position]].m_val;
  }

  OdRxObjectPtr putById(OdUInt32 id, OdRxObject* object) override {
    OdMutexAutoLock lock(m_mutex);
    if (id >= this->m_items.length())
      throw OdError(eKeyNotFound);
    OdRxDictionaryItemImpl& item = this->m_items[id];
    OdRxObjectPtr previous = item.m_val;
    item.m_val = object;
    return previous;
  }

  OdRxObjectPtr putByKey(const OdString& key, OdRxObject* object, OdUInt32* id = nullptr) override {
    OdMutexAutoLock lock(m_mutex);
    return putLocked(key, object, id);
  }

  // putByKey for a key whose OdRxKeyHashIndex::hashOf is known (case-insensitive dictionaries).
  OdRxObjectPtr putByKeyHashed(const OdString& key, OdUInt32 hash, OdRxObject* object) {
    static_assert(kHashed);
    OdMutexAutoLock lock(m_mutex);
    return putHashedLocked(key, hash, object, nullptr);
  }

  // Fills an empty case-insensitive dictionary with `count` entries in one pass, without a look-up
  // or a comparison: `fill(i, item)` sets the i-th entry's key and object in `item` and returns
  // the key's OdRxKeyHashIndex::hashOf. The keys are distinct ignoring case and come in key
  // order; the entries get the ids 0 to count - 1. OdError eNotApplicable when the dictionary
  // has entries.
  template <class Fill>
  void fillEmpty(OdUInt32 count, Fill fill) {
    static_assert(kHashed);
    OdMutexAutoLock lock(m_mutex);
    if (!this->m_items.isEmpty() || !this->m_sortedItems.isEmpty())
      throw OdError(eNotApplicable);
    m_keyHash.reserve(count);
    this->m_items.resize(count);
    this->m_sortedItems.resize(count);
    OdRxDictionaryItemImpl* items = this->m_items.asArrayPtr();
    OdUInt32* sorted = this->m_sortedItems.asArrayPtr();
    for (OdUInt32 i = 0; i < count; ++i) {
      m_keyHash.insert(fill(i, items[i]), i);
      sorted[i] = i;
    }
    this->m_sorted = true;
    m_firstFreeId = -2;
    m_numFreeIds = 0;
  }

  // Puts `count` entries, `entryAt(i)` giving the i-th as a pair of a key (an OdString) and an
  // object, exactly as putByKey one after another would, under one lock and with the arrays and
  // the hash index grown once: a table's entries in key order build the index already sorted.
  // Objects an entry replaces are released under the lock.
  template <class EntryAt>
  void putEntries(OdUInt32 count, EntryAt entryAt) {
    OdMutexAutoLock lock(m_mutex);
    const OdUInt32 room = this->m_items.length() + count;
    if (room > this->m_items.physicalLength())
      this->m_items.setCapacity(room);
    if (this->m_sortedItems.length() + count > this->m_sortedItems.physicalLength())
      this->m_sortedItems.setCapacity(this->m_sortedItems.length() + count);
    if constexpr (kHashed)
      m_keyHash.reserve(this->m_sortedItems.length() + count);
    for (OdUInt32 i = 0; i < count; ++i) {
      const auto& [key, object] = entryAt(i);
      putLocked(key, object, nullptr);
    }
  }

  // putEntries for a case-insensitive dictionary with each key's OdRxKeyHashIndex::hashOf:
  // `entryAt(i)` gives a tuple of the key, the object and the hash.
  template <class EntryAt>
  void putHashedEntries(OdUInt32 count, EntryAt entryAt) {
    static_assert(kHashed);
    OdMutexAutoLock lock(m_mutex);
    const OdUInt32 room = this->m_items.length() + count;
    if (room > this->m_items.physicalLength())
      this->m_items.setCapacity(room);
    if (this->m_sortedItems.length() + count > this->m_sortedItems.physicalLength())
      this->m_sortedItems.setCapacity(this->m_sortedItems.length() + count);
    m_keyHash.reserve(this->m_sortedItems.length() + count);
    for (OdUInt32 i = 0; i < count; ++i) {
      const auto& [key, object, hash] = entryAt(i);
      putHashedLocked(key, hash, object, nullptr);
    }
  }

  bool renameById(OdUInt32 id, const OdString& newKey) override {
    OdMutexAutoLock lock(m_mutex);
    if (id >= this->m_items.length())
      return false;
    if constexpr (kHashed) {
      if (liveId(id)) {
        m_keyHash.erase(OdRxKeyHashIndex::hashOf(this->m_items[id].m_key), id);
        m_keyHash.insert(OdRxKeyHashIndex::hashOf(newKey), id);
      }
    }
    this->m_items[id].m_key = newKey;
    this->m_sorted = false;
    this->m_knownSortedRun = 0;
    return true;
  }

  OdRxObjectPtr removeById(OdUInt32 id) override {
    OdMutexAutoLock lock(m_mutex);
    if (!liveId(id))
      return OdRxObjectPtr();
    if constexpr (kHashed) {
      const OdUInt32 position = sortedPositionOf(id);
      return position < this->m_sortedItems.length() ? removeAt(position) : OdRxObjectPtr();
    }
    // Among entries that share the key (after a rename), the one with this id goes.
    OdUInt32 position = 0;
    if (!this->find(this->m_items[id].m_key, position))
      return OdRxObjectPtr();
    const Less less;
    const OdString& key = this->m_items[id].m_key;
    for (; position < this->m_sortedItems.length(); ++position) {
      const OdUInt32 candidate = this->m_sortedItems[position];
      if (candidate == id)
        return removeAt(position);
      if (less(key, this->m_items[candidate].m_key))
        break;
    }
    return OdRxObjectPtr();
  }

  OdRxObjectPtr removeByKey(const OdString& key) override {
    OdMutexAutoLock lock(m_mutex);
    if constexpr (kHashed) {
      const OdInt64 id = hashedId(key, OdRxKeyHashIndex::hashOf(key));
      const OdUInt32 position =
          id < 0 ? this->m_sortedItems.length() : sortedPositionOf(OdUInt32(id));
      return position < this->m_sortedItems.length() ? removeAt(position) : OdRxObjectPtr();
    }
    OdUInt32 position = 0;
    if (!this->find(key, position))
      return OdRxObjectPtr();
    return removeAt(position);
  }

  bool hasId(OdUInt32 id) const override {
    OdMutexAutoLock lock(m_mutex);
    return liveId(id);
  }

  bool hasKey(const OdString& key) const override {
    OdMutexAutoLock lock(m_mutex);
    if constexpr (kHashed)
      return hashedId(key, OdRxKeyHashIndex::hashOf(key)) >= 0;
    OdUInt32 position = 0;
    return this->find(key, position);
  }

  OdUInt32 idOf(const OdString& key) const override {
    OdMutexAutoLock lock(m_mutex);
    if constexpr (kHashed) {
      const OdInt64 id = hashedId(key, OdRxKeyHashIndex::hashOf(key));
      return id < 0 ? kNoId : OdUInt32(id);
    }
    OdUInt32 position = 0;
    if (!this->find(key, position))
      return kNoId;
    return this->m_sortedItems[position];
  }

  OdString keyOf(OdUInt32 id) const override {
    OdMutexAutoLock lock(m_mutex);
    if (id >= this->m_items.length())
      throw OdError_InvalidIndex();
    return this->m_items[id].m_key;
  }

  OdUInt32 entryCount() const override {
    OdMutexAutoLock lock(m_mutex);
    return this->m_items.length() - m_numFreeIds;
  }

  OdRxDictionaryIteratorPtr newIterator(OdInt32 type) override {
    switch (type) {
    case kOdRxDictKeyOrder: {
      OdRxDictionaryIteratorPtr iterator =
          OdRxObjectImpl<Iterator, OdRxDictionaryIterator>::createObject(this, true, false);
      this->sort();
      return iterator;
    }
    case kOdRxDictIdOrder:
      return OdRxObjectImpl<Iterator, OdRxDictionaryIterator>::createObject(this, false, false);
    case kOdRxDictIdOrderReversed:
      return OdRxObjectImpl<Iterator, OdRxDictionaryIterator>::createObject(this, false, true);
    default:
      return OdRxDictionaryIteratorPtr();
    }
  }

  bool isCaseSensitive() const override { return Less()(OdString(u"A"), OdString(u"a")); }

  // Calls `visit(key, object)` for each live entry in key order under the lock, without an
  // iterator or a copy of a key: the entries of a walk's start that are still there when their
  // turn comes.
  template <class Visit>
  void visitInKeyOrder(Visit visit) {
    OdMutexAutoLock lock(m_mutex);
    this->sort();
    // The index as it stands: a change during the walk writes a copy of its own.
    const OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>> order = this->m_sortedItems;
    const OdUInt32 count = order.length();
    for (OdUInt32 i = 0; i < count; ++i) {
      const OdUInt32 id = order.constAt(i);
      if (id >= this->m_items.length())
        continue;
      const OdRxDictionaryItemImpl& item = this->m_items.constAt(id);
      if (!item.m_val.isNull())
        visit(item.m_key, item.m_val.get());
    }
  }

protected:
  template <class>
  friend class OdRxDictionaryIteratorImpl;

  // Case-insensitive dictionaries find keys through a hash index of their live entries.
  static constexpr bool kHashed = std::is_same_v<Less, lessnocase<OdString>>;

  // putByKey with the lock held.
  OdRxObjectPtr putLocked(const OdString& key, OdRxObject* object, OdUInt32* id) {
    if constexpr (kHashed)
      return putHashedLocked(key, OdRxKeyHashIndex::hashOf(key), object, id);
    OdUInt32 position = 0;
    if (this->find(key, position)) {
      const OdUInt32 foundId = this->m_sortedItems[position];
      OdRxDictionaryItemImpl& item = this->m_items[foundId];
      OdRxObjectPtr previous = item.m_val;
      item.m_val = object;
      if (id)
        *id = foundId;
      return previous;
    }
    const OdUInt32 newId = addEntry(key, object, position);
    if (id)
      *id = newId;
    return OdRxObjectPtr();
  }

  // putLocked of a case-insensitive dictionary with the key's hash.
  OdRxObjectPtr putHashedLocked(const OdString& key, OdUInt32 hash, OdRxObject* object,
                                OdUInt32* id) {
    const OdInt64 found = hashedId(key, hash);
    if (found >= 0) {
      OdRxDictionaryItemImpl& item = this->m_items[OdUInt32(found)];
      OdRxObjectPtr previous = item.m_val;
      item.m_val = object;
      if (id)
        *id = OdUInt32(found);
      return previous;
    }
    // Appended to the sorted index, which is put in key order when an ordered walk needs it.
    const bool inOrder =
        this->m_sorted && (this->m_sortedItems.isEmpty() ||
                           Less()(this->m_items[this->m_sortedItems.last()].m_key, key));
    const OdUInt32 indexLength = this->m_sortedItems.length();
    const OdUInt32 newId = addEntry(key, object, indexLength);
    // The first entry out of order ends the run a later sort need not check.
    if (this->m_sorted && !inOrder)
      this->m_knownSortedRun = indexLength;
    this->m_sorted = inOrder;
    m_keyHash.insert(hash, newId);
    if (id)
      *id = newId;
    return OdRxObjectPtr();
  }

  bool liveId(OdUInt32 id) const {
    return id < this->m_items.length() && !this->m_items[id].m_val.isNull();
  }

  // The id of a live entry whose key equals `key` ignoring case, or -1.
  OdInt64 hashedId(const OdString& key, OdUInt32 hash) const {
    return m_keyHash.find(hash, [&](OdUInt32 id) {
      return odrxCompareNoCase(this->m_items[id].m_key.wideChars(), key.wideChars()) == 0;
    });
  }

  // The position of a live id in the sorted index (which need not be in key order).
  OdUInt32 sortedPositionOf(OdUInt32 id) const {
    const OdUInt32* first = this->m_sortedItems.begin();
    return static_cast<OdUInt32>(std::find(first, first + this->m_sortedItems.length(), id) -
                                 first);
  }

  // Removes the entry at the position of the sorted index and returns its object. The last entry of
  // the array goes; any other leaves an erased entry (keeping its key) on the free list.
  virtual OdRxObjectPtr removeAt(OdUInt32 position) {
    const OdUInt32 id = this->m_sortedItems[position];
    if constexpr (kHashed)
      m_keyHash.erase(OdRxKeyHashIndex::hashOf(this->m_items[id].m_key), id);
    OdRxObjectPtr removed = this->m_items[id].m_val;
    if (id + 1 == this->m_items.length()) {
      this->m_items.removeAt(id);
    } else {
      OdRxDictionaryItemImpl& item = this->m_items[id];
      item.m_val.release();
      item.m_nextId = m_firstFreeId;
      ++m_numFreeIds;
      m_firstFreeId = static_cast<OdInt32>(id);
    }
    this->m_sortedItems.removeAt(position);
    // A removal keeps the rest of a known run in order.
    if (position < this->m_knownSortedRun)
      --this->m_knownSortedRun;
    return removed;
  }

  // Adds an entry (reusing a free id first) and inserts its id at `position` of the sorted index.
  OdUInt32 addEntry(const OdString& key, OdRxObject* object, OdUInt32 position) {
    const bool reuse = m_numFreeIds != 0;
    const OdUInt32 id = reuse ? static_cast<OdUInt32>(m_firstFreeId) : this->m_items.length();
    // Appends construct the new item and index value in place, without a temporary.
    const OdUInt32 indexLength = this->m_sortedItems.length();
    if (position == indexLength) {
      this->m_sortedItems.emplaceLast(id);
    } else {
      this->m_sortedItems.insertAt(position, id);
    }
    try {
      if (reuse) {
        OdRxDictionaryItemImpl& item = this->m_items[id];
        item.m_key = key;
        item.m_val = object;
        m_firstFreeId = item.m_nextId;
        item.m_nextId = -1;
        --m_numFreeIds;
      } else {
        this->m_items.emplaceLast(key, object);
      }
    } catch (...) {
      this->m_sortedItems.removeAt(position);
      throw;
    }
    return id;
  }

  mutable Mutex m_mutex;
  // The live ids by their keys (case-insensitive dictionaries only).
  OdRxKeyHashIndex m_keyHash;
  // Head of the free-id list; -2 while it has never held an id.
  OdInt32 m_firstFreeId = -2;
  OdUInt32 m_numFreeIds = 0;
};

// The dictionary behind each database's class list: ids of removed entries are never given again
// (the entries stay, erased, and entryCount keeps counting them).
class OdRxClassesDictionaryImpl : public OdRxDictionaryImpl<std::less<OdString>, OdMutex> {
public:
  // OdError_InvalidIndex for an id beyond the entries.
  OdRxObjectPtr removeById(OdUInt32 id) override;

  // Filing numbers classes by the position of their items. These work on the arrays directly,
  // without the lock.
  OdUInt32 itemCount() const { return m_items.length(); }
  // Appends an item with the key and the value of the key's item and points the key's index entry
  // at it; the old item stays where it was. False for an absent key.
  bool moveToEnd(const OdString& key);
  // Appends a copy of the first item (its key and value); OdError_InvalidIndex when there is none.
  void appendCopyOfFirst();
  // Appends an item without key or value: its id stands for no entry (an erased one).
  void appendEmpty();

protected:
  OdRxObjectPtr removeAt(OdUInt32 position) override;
};

// Walks a dictionary in key order (over the sorted index) or in id order, forward or backward,
// skipping erased entries. Holds the dictionary's lock for its whole life; the owning thread may
// still change the dictionary, and `advance` repairs a position that removals left outside.
template <class Dictionary>
class OdRxDictionaryIteratorImpl : public OdRxDictionaryIterator {
public:
  OdRxDictionaryIteratorImpl(Dictionary* dictionary, bool keyOrder, bool backward)
      : m_dictionary(dictionary), m_lock(dictionary->m_mutex), m_keyOrder(keyOrder),
        m_step(backward ? -1 : 1) {
    m_position = backward ? walkLength() - 1 : 0;
    skipErased();
  }

  bool isDone() const override { return m_position >= walkLength(); }

  bool advance() override {
    const OdUInt32 length = walkLength();
    if (length != 0) {
      if (m_step > 0 && m_position > length) {
        m_position = 0;
        skipErased();
      } else if (m_step < 0 && m_position == length) {
        m_position = length - 1;
        skipErased();
      }
    }
    if (m_position >= length)
      return false;
    m_position += static_cast<OdUInt32>(m_step);
    skipErased();
    return m_position < length;
  }

  OdRxObjectPtr object() const override { return current().m_val; }
  OdString key() const override { return current().m_key; }
  OdUInt32 id() const override {
    if (m_position >= walkLength())
      throw OdError_InvalidIndex();
    return m_keyOrder ? m_dictionary->m_sortedItems[m_position] : m_position;
  }

private:
  OdUInt32 walkLength() const {
    return m_keyOrder ? m_dictionary->m_sortedItems.length() : m_dictionary->m_items.length();
  }
  const OdRxDictionaryItemImpl& entryAt(OdUInt32 position) const {
    const OdUInt32 id = m_keyOrder ? m_dictionary->m_sortedItems[position] : position;
    return m_dictionary->m_items[id];
  }
  const OdRxDictionaryItemImpl& current() const {
    if (m_position >= walkLength())
      throw OdError_InvalidIndex();
    return entryAt(m_position);
  }
  // Positions wrap past 0 to the all-ones value when walking backward, which ends the walk.
  void skipErased() {
    while (m_position < walkLength() && entryAt(m_position).m_val.isNull())
      m_position += static_cast<OdUInt32>(m_step);
  }

  OdSmartPtr<Dictionary> m_dictionary;
  OdMutexAutoLock<decltype(Dictionary::m_mutex)> m_lock;
  bool m_keyOrder;
  OdInt32 m_step;
  OdUInt32 m_position = 0;
};
