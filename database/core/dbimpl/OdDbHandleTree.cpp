#include "database/core/dbimpl/OdDbHandleTree.h"

#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <utility>

namespace {

OdUInt64 keyOf(const OdDbStub* stub) noexcept {
  return static_cast<OdUInt64>(stub->handle());
}

constexpr int kFirstSlotBits = 6;

} // namespace

std::size_t OdDbHandleTree::slotOf(OdUInt64 key, int bits) noexcept {
  // Fibonacci hashing: handles are mostly consecutive numbers, which it spreads evenly.
  return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

void OdDbHandleTree::placeStub(std::vector<Slot>& slots, int bits, OdDbStub* stub) noexcept {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = slotOf(keyOf(stub), bits);
  while (slots[at])
    at = (at + 1) & mask;
  slots[at] = stub;
}

void OdDbHandleTree::growSlots() {
  if ((std::size_t(m_nCount) + 1) * 8 <= m_slots.size() * 5)
    return;
  const int bits = m_slots.empty() ? kFirstSlotBits : m_slotBits + 1;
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
  if (m_slots.empty())
    return nullptr;
  const OdUInt64 key = handle;
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t at = slotOf(key, m_slotBits);; at = (at + 1) & mask) {
    OdDbStub* stub = m_slots[at];
    if (!stub || keyOf(stub) == key)
      return stub;
  }
}

OdDbStub* OdDbHandleTree::addStub(OdDbDatabase* database, const OdDbHandle& handle) {
  const OdUInt64 key = handle;
  OdDbStub* stub = m_pFactory->newStub(handle, database);
  try {
    if (find(handle))
      throw OdError(eHandleAlreadyExists);
    // The slots and the order grow before either takes the stub: a failure leaves both as they
    // were.
    growSlots();
    if (m_ordered.empty() || m_ordered.back().m_key < key) {
      m_ordered.push_back({key, stub});
    } else {
      if (!m_late.empty() && m_late.back().m_key > key)
        m_lateAscending = false;
      m_late.push_back({key, stub});
      m_hasLate.store(true, std::memory_order_release);
    }
  } catch (...) {
    m_pFactory->freeStub(stub);
    throw;
  }
  placeStub(m_slots, m_slotBits, stub);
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
  for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += kDigitBits) {
    std::fill(starts.begin(), starts.end(), 0);
    for (const Entry& entry : entries)
      ++starts[(entry.m_key >> shift) & (kDigits - 1)];
    std::size_t start = 0;
    for (std::size_t& digitStart : starts)
      start += std::exchange(digitStart, start);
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
  if (first == m_ordered.end())
    return;
  const std::size_t kept = std::size_t(first - m_ordered.begin());
  m_retired.reserve(m_retired.size() + (m_ordered.size() - kept));
  int bits = kFirstSlotBits;
  while ((std::size_t(1) << bits) * 5 < kept * 8)
    ++bits;
  std::vector<Slot> slots(std::size_t(1) << bits);
  for (auto it = m_ordered.begin(); it != first; ++it)
    placeStub(slots, bits, it->m_pStub);
  for (auto it = first; it != m_ordered.end(); ++it)
    m_retired.push_back(it->m_pStub);
  m_ordered.erase(first, m_ordered.end());
  m_slots.swap(slots);
  m_slotBits = bits;
  m_nCount = OdInt32(kept);
  m_handleSeed = seed;
}

OdDbHandleTreeIterator::OdDbHandleTreeIterator(const OdDbHandleTree& tree) : m_pTree(&tree) {
  tree.settle();
}
