#pragma once
// OdBaseDictionaryImpl: the sorted-name storage shared by the run time's dictionaries, the database
// dictionary and the symbol tables. Items live in an array in the order their owner gives them;
// a second array, the sorted index, holds item positions in key order while the sorted flag is
// set. Owners clear the flag after changes that may break the order (rename, unsorted append) and
// keep their own rules for holes, free positions and item removal.
//
// TItem provides getKey() (a key, or a value convertible to TKey for the comparison); TLess
// orders keys.

#include "runtime/containers/OdArray.h"

#include <algorithm>

template <class TKey, class TVal, class TLess, class TItem>
class OdBaseDictionaryImpl {
public:
  using ItemArray = OdArray<TItem>;
  using SortedItemsArr = OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>>;

  OdBaseDictionaryImpl() = default;
  virtual ~OdBaseDictionaryImpl() = default;
  OdBaseDictionaryImpl(const OdBaseDictionaryImpl&) = delete;
  OdBaseDictionaryImpl& operator=(const OdBaseDictionaryImpl&) = delete;

  // Puts the sorted index in key order when the sorted flag is clear, then sets the flag (the
  // order of equal keys is not fixed).
  virtual void sort() const {
    if (m_sorted)
      return;
    if (!m_sortedItems.isEmpty()) {
      const ItemArray& items = m_items;
      OdUInt32* first = m_sortedItems.begin(); // unshares the index
      OdUInt32* last = first + m_sortedItems.length();
      const auto less = [&items](OdUInt32 a, OdUInt32 b) {
        return TLess()(items[a].getKey(), items[b].getKey());
      };
      // Entries appended after a sorted run (the usual case) are sorted alone and merged in; a run
      // its owner knows is not walked again.
      const OdUInt32 known = std::min(m_knownSortedRun, m_sortedItems.length());
      OdUInt32* run = known ? first + known : std::is_sorted_until(first, last, less);
      if (run != last) {
        std::sort(run, last, less);
        std::inplace_merge(first, run, last, less);
      }
    }
    m_sorted = true;
    m_knownSortedRun = 0;
  }

  // Sorts, then finds the first index position whose key is not less than `key`; true when the
  // item there has the key.
  bool find(const TKey& key, OdUInt32& indexPosition) const {
    sort();
    const ItemArray& items = m_items;
    const SortedItemsArr& index = m_sortedItems;
    const OdUInt32* first = index.begin();
    const OdUInt32* last = index.end();
    const OdUInt32* found =
        std::lower_bound(first, last, key, [&items](OdUInt32 item, const TKey& value) {
          return TLess()(items[item].getKey(), value);
        });
    indexPosition = static_cast<OdUInt32>(found - first);
    return found != last && !TLess()(key, items[*found].getKey());
  }

  // True while the sorted index is in key order.
  mutable bool m_sorted = true;
  // While the flag is clear: the length of a leading part of the index its owner knows to be in
  // key order (0 when unknown). Owners that set it keep it true through their changes.
  mutable OdUInt32 m_knownSortedRun = 0;
  ItemArray m_items;
  mutable SortedItemsArr m_sortedItems;
};
