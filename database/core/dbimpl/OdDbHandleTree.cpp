/*
 * Finds object stubs by handle in two stores: pages indexed by the handle below pagedLimit(), a
 * hash with a sorted array above it. addStub picks the store and may first extend the pages, which
 * moves the sparse stubs they then cover. Sparse stubs that come out of order wait in m_late until
 * settle merges them, so code that needs handle order calls settle first. The iterator runs
 * through the pages and then the sorted array.
 */
#include "database/core/dbimpl/OdDbHandleTree.h"

#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <utility>

namespace {

OdUInt64 keyOf(const OdDbStub* stub) noexcept {
  return static_cast<OdUInt64>(stub->handle());
}

// The smallest hash has 2^6 = 64 slots and takes 40 stubs before it doubles.
constexpr int kFirstSlotBits = 6;

} // namespace

// Keeps the top `bits` bits of the product, so `bits` must be at least 1: a shift by 64 is
// undefined. The callers therefore never come here with an empty table.
std::size_t OdDbHandleTree::slotOf(OdUInt64 key, int bits) noexcept {
  // Fibonacci hashing: handles are mostly consecutive numbers, which it spreads evenly.
  return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

void OdDbHandleTree::placeStub(std::vector<Slot>& slots, int bits, OdDbStub* stub) noexcept {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = slotOf(keyOf(stub), bits);
  // Ends only because the load limit leaves empty slots. Equal keys are not noticed here; addStub
  // has ruled them out before.
  while (slots[at])
    at = (at + 1) & mask;
  slots[at] = stub;
}

void OdDbHandleTree::growSlots() {
  // Asks for room for one more stub at 5/8 full. An empty table fails the test as well (8 > 0), so
  // the first stub makes the table.
  if ((m_nSparse + 1) * 8 <= m_slots.size() * 5)
    return;
  const int bits = m_slots.empty() ? kFirstSlotBits : m_slotBits + 1;
  // Filled aside and swapped in at the end, so a failed allocation leaves the old table in use.
  std::vector<Slot> grown(std::size_t(1) << bits);
  for (OdDbStub* stub : m_slots) {
    if (stub)
      placeStub(grown, bits, stub);
  }
  m_slots.swap(grown);
  m_slotBits = bits;
}

OdDbHandleTree::OdDbHandleTree(OdDbStubExtFactory* factory) : m_pFactory(factory) {
  if (m_pFactory)
    m_pFactory->addRef();
}

OdDbHandleTree::~OdDbHandleTree() {
  for (Slot* page : m_pages) {
    if (!page)
      continue;
    if (m_pFactory) {
      for (OdUInt64 at = 0; at < kPageSlots; ++at)
        m_pFactory->freeStub(page[at]);
    }
    delete[] page;
  }
  // A sparse stub is in m_ordered or in m_late, never in both. The hash only repeats those
  // pointers, so it is not walked, or stubs would be freed twice. The factory goes last because it
  // frees the stubs.
  if (m_pFactory) {
    for (const Entry& entry : m_ordered)
      m_pFactory->freeStub(entry.m_pStub);
    for (const Entry& entry : m_late)
      m_pFactory->freeStub(entry.m_pStub);
    for (OdDbStub* stub : m_retired)
      m_pFactory->freeStub(stub);
    m_pFactory->release();
  }
}

OdDbStub* OdDbHandleTree::find(const OdDbHandle& handle) const {
  const OdUInt64 key = handle;
  if (key < pagedLimit())
    return findPaged(key);
  // The count test also keeps findSparse away from an unmade table, where the mask would wrap.
  return m_nSparse ? findSparse(key) : nullptr;
}

OdDbStub* OdDbHandleTree::findSparse(OdUInt64 key) const noexcept {
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t at = slotOf(key, m_slotBits);; at = (at + 1) & mask) {
    OdDbStub* stub = m_slots[at];
    // An empty slot proves the key absent: stubs never leave the table one by one, it is rebuilt
    // instead, so no probe chain has a gap.
    if (!stub || keyOf(stub) == key)
      return stub;
  }
}

OdDbHandleTree::Slot& OdDbHandleTree::pagedSlot(OdUInt64 key) {
  Slot*& page = m_pages[std::size_t(key >> kPageBits)];
  // The empty parentheses zero the page; without them unused slots would hold garbage instead of
  // null.
  if (!page)
    page = new Slot[kPageSlots]();
  return page[key & (kPageSlots - 1)];
}

bool OdDbHandleTree::coverByPages(OdUInt64 key) {
  // Pages cover at most eight handles a stub, the one to enter counted (64 pages at least): a
  // page costs one pointer of every slot, so the map stays within 64 bytes a stub however
  // sparse its handles.
  constexpr OdUInt64 kLeastPages = 64;
  // With few stubs this is 64 pages, or handles below 32768. With 9999 stubs entered it is (80000
  // + 511) / 512 = 157 pages.
  const OdUInt64 allowed =
      std::max(kLeastPages, ((OdUInt64(m_nCount) + 1) * 8 + kPageSlots - 1) >> kPageBits);
  const OdUInt64 page = key >> kPageBits;
  if (page >= allowed)
    return false;
  // Doubling within the allowance keeps extensions rare. The first key 5 makes one page; key 1000
  // then makes two.
  const OdUInt64 size = std::min(allowed, std::max(page + 1, OdUInt64(m_pages.size()) * 2));
  const OdUInt64 limit = size << kPageBits;
  // Late stubs must be in m_ordered first, so that the ones to move are exactly its front part.
  settle();
  const auto moved =
      std::lower_bound(m_ordered.begin(), m_ordered.end(), limit,
                       [](const Entry& entry, OdUInt64 bound) { return entry.m_key < bound; });
  // Everything that may fail comes first, on copies: the map stays as it was then.
  std::vector<Slot*> pages(m_pages);
  pages.resize(std::size_t(size));
  std::vector<Slot*> made;
  std::vector<Slot> slots;
  int bits = m_slotBits;
  try {
    // Room for one page a stub, the most there can be, so that push_back cannot fail and leak the
    // page just made.
    made.reserve(std::size_t(moved - m_ordered.begin()));
    for (auto it = m_ordered.begin(); it != moved; ++it) {
      Slot*& target = pages[std::size_t(it->m_key >> kPageBits)];
      if (!target) {
        target = new Slot[kPageSlots]();
        made.push_back(target);
      }
    }
    if (moved != m_ordered.begin()) {
      const std::size_t kept = std::size_t(m_ordered.end() - moved);
      bits = kFirstSlotBits;
      // The smallest table at most 5/8 full: 100 kept stubs need 256 slots, as 128 * 5 = 640 is
      // below 800.
      while ((std::size_t(1) << bits) * 5 < kept * 8)
        ++bits;
      slots.resize(std::size_t(1) << bits);
      for (auto it = moved; it != m_ordered.end(); ++it)
        placeStub(slots, bits, it->m_pStub);
    }
  } catch (...) {
    // Only the pages made here go; the others in the copy still belong to m_pages.
    for (Slot* page : made)
      delete[] page;
    throw;
  }
  for (auto it = m_ordered.begin(); it != moved; ++it)
    pages[std::size_t(it->m_key >> kPageBits)][it->m_key & (kPageSlots - 1)] = it->m_pStub;
  // The stubs only change stores, so m_nSparse drops while m_nCount stays.
  if (moved != m_ordered.begin()) {
    m_nSparse -= std::size_t(moved - m_ordered.begin());
    m_ordered.erase(m_ordered.begin(), moved);
    m_slots.swap(slots);
    m_slotBits = bits;
  }
  m_pages.swap(pages);
  return true;
}

OdDbStub* OdDbHandleTree::addStub(OdDbDatabase* database, const OdDbHandle& handle) {
  const OdUInt64 key = handle;
  OdDbStub* stub = m_pFactory->newStub(handle, database);
  try {
    // Sees late stubs too, since they enter the hash at once and only their order waits. The catch
    // below frees the new stub.
    if (find(handle))
      throw OdError(eHandleAlreadyExists);
    if (key < pagedLimit() || coverByPages(key)) {
      pagedSlot(key) = stub;
    } else {
      // The slots and the order grow before either takes the stub: a failure leaves both as
      // they were.
      growSlots();
      if (m_ordered.empty() || m_ordered.back().m_key < key) {
        m_ordered.push_back({key, stub});
      } else {
        // After 900000, the handles 500000 and 600000 come late but ascending; 550000 then clears
        // the flag and makes settle sort.
        if (!m_late.empty() && m_late.back().m_key > key)
          m_lateAscending = false;
        m_late.push_back({key, stub});
        m_hasLate.store(true, std::memory_order_release);
      }
      placeStub(m_slots, m_slotBits, stub);
      ++m_nSparse;
    }
  } catch (...) {
    m_pFactory->freeStub(stub);
    throw;
  }
  ++m_nCount;
  // A damaged file may carry the all-ones handle; wrapping the seed to 0 would hand out the
  // null handle next.
  if (key >= static_cast<OdUInt64>(m_handleSeed) && key != ~OdUInt64(0))
    m_handleSeed = key + 1;
  return stub;
}

void OdDbHandleTree::settle() const {
  if (!m_hasLate.load(std::memory_order_acquire))
    return;
  const std::lock_guard<std::mutex> lock(m_settleLock);
  // Another thread may have merged while this one waited; the lock already orders the memory, so a
  // relaxed load is enough.
  if (!m_hasLate.load(std::memory_order_relaxed))
    return;
  // The only steps that may fail come first: the late stubs stay where they are then.
  m_ordered.reserve(m_ordered.size() + m_late.size());
  if (!m_lateAscending)
    sortByKey(m_late);
  const auto late = m_ordered.insert(m_ordered.end(), m_late.begin(), m_late.end());
  // Without memory for a buffer the merge works in place, more slowly; it does not fail.
  std::inplace_merge(m_ordered.begin(), late, m_ordered.end(),
                     [](const Entry& a, const Entry& b) { return a.m_key < b.m_key; });
  std::vector<Entry>().swap(m_late);
  m_lateAscending = true;
  // Stored last with release, so a thread that reads false also sees the merged order.
  m_hasLate.store(false, std::memory_order_release);
}

void OdDbHandleTree::sortByKey(std::vector<Entry>& entries) {
  // Least significant digit first, 11 bits a pass, as many passes as the largest key needs:
  // linear in the stubs, whatever order they came in.
  constexpr int kDigitBits = 11;
  constexpr std::size_t kDigits = std::size_t(1) << kDigitBits;
  OdUInt64 largest = 0;
  for (const Entry& entry : entries)
    largest = std::max(largest, entry.m_key);
  std::vector<Entry> buffer(entries.size());
  std::vector<std::size_t> starts(kDigits);
  // A largest key of 23 bits takes three passes, a full 64-bit key six. The bound of 64 is tested
  // first because a longer shift is undefined.
  for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += kDigitBits) {
    std::fill(starts.begin(), starts.end(), 0);
    for (const Entry& entry : entries)
      ++starts[(entry.m_key >> shift) & (kDigits - 1)];
    std::size_t start = 0;
    // Turns counts into start positions: 2, 0, 3 become 0, 2, 2.
    for (std::size_t& digitStart : starts)
      start += std::exchange(digitStart, start);
    // Going in the present order keeps entries with equal digits as the earlier passes left them,
    // which the method depends on.
    for (const Entry& entry : entries)
      buffer[starts[(entry.m_key >> shift) & (kDigits - 1)]++] = entry;
    entries.swap(buffer);
  }
}

void OdDbHandleTree::retireFrom(const OdDbHandle& seed) {
  settle();
  const OdUInt64 from = seed;
  const auto first =
      std::lower_bound(m_ordered.begin(), m_ordered.end(), from,
                       [](const Entry& entry, OdUInt64 key) { return entry.m_key < key; });
  // The paged stubs at or above the seed, then the sparse ones.
  std::vector<OdDbStub*> retired;
  // Only the first page may start in its middle: seed 1000 begins at slot 488 of page 1, and the
  // next key is 1024.
  for (OdUInt64 key = from; key < pagedLimit(); key = ((key >> kPageBits) + 1) << kPageBits) {
    const Slot* page = m_pages[std::size_t(key >> kPageBits)];
    if (!page)
      continue;
    for (OdUInt64 at = key & (kPageSlots - 1); at < kPageSlots; ++at) {
      if (page[at])
        retired.push_back(page[at]);
    }
  }
  if (retired.empty() && first == m_ordered.end())
    return;
  const std::size_t keptSparse = std::size_t(first - m_ordered.begin());
  // Reserved here, and the new hash built below, before the map changes; the push_backs that
  // follow cannot fail then.
  m_retired.reserve(m_retired.size() + retired.size() + (m_ordered.size() - keptSparse));
  int bits = kFirstSlotBits;
  while ((std::size_t(1) << bits) * 5 < keptSparse * 8)
    ++bits;
  std::vector<Slot> slots(std::size_t(1) << bits);
  for (auto it = m_ordered.begin(); it != first; ++it)
    placeStub(slots, bits, it->m_pStub);
  for (OdDbStub* stub : retired) {
    const OdUInt64 key = keyOf(stub);
    m_pages[std::size_t(key >> kPageBits)][key & (kPageSlots - 1)] = nullptr;
    m_retired.push_back(stub);
  }
  for (auto it = first; it != m_ordered.end(); ++it)
    m_retired.push_back(it->m_pStub);
  m_ordered.erase(first, m_ordered.end());
  m_slots.swap(slots);
  m_slotBits = bits;
  // After settle, m_nSparse equals the size m_ordered had, so the difference is the number of
  // sparse stubs taken out.
  m_nCount -= OdInt32(retired.size() + (m_nSparse - keptSparse));
  m_nSparse = keptSparse;
  m_handleSeed = seed;
}

OdDbStub* OdDbHandleTree::firstFrom(OdUInt64 key) const {
  for (const OdUInt64 limit = pagedLimit(); key < limit;
       key = ((key >> kPageBits) + 1) << kPageBits) {
    const Slot* page = m_pages[std::size_t(key >> kPageBits)];
    if (!page)
      continue;
    for (OdUInt64 at = key & (kPageSlots - 1); at < kPageSlots; ++at) {
      if (page[at])
        return page[at];
    }
  }
  return nullptr;
}

OdDbHandleTreeIterator::OdDbHandleTreeIterator(const OdDbHandleTree& tree) : m_pTree(&tree) {
  tree.settle();
  seek(0);
}

void OdDbHandleTreeIterator::next() {
  if (!m_pStub)
    return;
  // One more would wrap to 0 and start the walk again.
  if (m_key == ~OdUInt64(0)) {
    m_pStub = nullptr;
    return;
  }
  // A stub entered below the largest sparse handle during the walk joins the order first.
  m_pTree->settle();
  seek(m_key + 1);
}

void OdDbHandleTreeIterator::seek(OdUInt64 from) {
  const OdDbHandleTree& tree = *m_pTree;
  if (from < tree.pagedLimit()) {
    if (OdDbStub* stub = tree.firstFrom(from)) {
      m_pStub = stub;
      m_key = keyOf(stub);
      return;
    }
    // No paged stub is left, so the search goes on at the first handle the sparse store may hold.
    from = tree.pagedLimit();
  }
  const auto& ordered = tree.m_ordered;
  std::size_t at = m_nSparseAt;
  // Where the last step ended, unless the order changed since.
  if (!(at < ordered.size() && ordered[at].m_key >= from &&
        (at == 0 || ordered[at - 1].m_key < from))) {
    at = std::size_t(std::lower_bound(ordered.begin(), ordered.end(), from,
                                      [](const OdDbHandleTree::Entry& entry, OdUInt64 key) {
                                        return entry.m_key < key;
                                      }) -
                     ordered.begin());
  }
  if (at >= ordered.size()) {
    m_pStub = nullptr;
    return;
  }
  m_pStub = ordered[at].m_pStub;
  m_key = ordered[at].m_key;
  // One past the current stub, where the next step's test succeeds without a search as long as the
  // order stays.
  m_nSparseAt = at + 1;
}
