#pragma once
// OdDbHandleTree: the handle map of a database, the object stubs by handle. The handles of a
// drawing are mostly dense: those below a bound lie in pages of slots indexed by the handle
// itself, so that a look-up is two loads and neighbouring handles share a memory page; the bound
// follows the stub count (pages cover at most eight handles a stub), and handles above it (a
// damaged file's, or those of a sparse drawing) lie in a hash beside an array sorted by handle.
// A walk goes through the pages, then the sorted array. It makes and frees the stubs through its
// stub factory and keeps the handle seed, the next handle to hand out.

#include "database/core/dbimpl/OdDbHandle.h"
#include "runtime/OdTypes.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

class OdDbDatabase;
class OdDbStub;
class OdDbStubExtFactory;

class OdDbHandleTree {
public:
  // Empty, seed 1; takes a share of the factory.
  explicit OdDbHandleTree(OdDbStubExtFactory* factory);
  // Frees every stub through the factory (retired ones too), then lets go of the factory.
  ~OdDbHandleTree();
  OdDbHandleTree(const OdDbHandleTree&) = delete;
  OdDbHandleTree& operator=(const OdDbHandleTree&) = delete;

  // The stub with the handle, or null: a page slot, or a probe or two of the sparse hash.
  OdDbStub* find(const OdDbHandle& handle) const;
  // Makes a stub for the handle and enters it. OdError 15 ("Handle already exists") when the
  // handle is there already; the map, count and seed stay as they were. The seed becomes the
  // handle + 1 when the handle is not below it; the all-ones handle leaves the seed alone, so
  // that no new object ever gets the null handle.
  OdDbStub* addStub(OdDbDatabase* database, const OdDbHandle& handle);

  // Takes the stubs of the handles from `seed` on out of the map and makes `seed` the seed again.
  // The stubs taken out stay allocated, with their objects, until the map goes, so an id that
  // still names one stays valid; a new object at one of their handles gets a stub of its own.
  // Nothing changes when no stub lies at or above `seed`; on a failure to allocate the map stays
  // as it was.
  void retireFrom(const OdDbHandle& seed);

  OdDbHandle handleSeed() const noexcept { return m_handleSeed; }
  OdInt32 count() const noexcept { return m_nCount; }
  OdDbStubExtFactory* stubFactory() const noexcept { return m_pFactory; }

private:
  friend class OdDbHandleTreeIterator;

  struct Entry {
    OdUInt64 m_key;
    OdDbStub* m_pStub;
  };
  using Slot = OdDbStub*;
  // A page of slots: 2^kPageBits handles, null in the empty ones.
  static constexpr int kPageBits = 9;
  static constexpr OdUInt64 kPageSlots = OdUInt64(1) << kPageBits;

  // The first handle the pages do not cover.
  OdUInt64 pagedLimit() const noexcept { return OdUInt64(m_pages.size()) << kPageBits; }
  OdDbStub* findPaged(OdUInt64 key) const noexcept {
    const Slot* page = m_pages[std::size_t(key >> kPageBits)];
    return page ? page[key & (kPageSlots - 1)] : nullptr;
  }
  OdDbStub* findSparse(OdUInt64 key) const noexcept;
  // Extends the pages over `key` when the stub count allows; false leaves them as they are.
  // The sparse stubs the pages then cover move into them.
  bool coverByPages(OdUInt64 key);
  // The slot of a paged key, its page made when missing.
  Slot& pagedSlot(OdUInt64 key);
  // The first paged stub at or above `key`, or null.
  OdDbStub* firstFrom(OdUInt64 key) const;

  // Brings the sparse stubs entered below the ordered ones into the handle order. Walks on
  // several threads may start together: the first sorts, the others wait for it.
  void settle() const;
  // Sorts entries of distinct keys by key.
  static void sortByKey(std::vector<Entry>& entries);

  // The sparse hash: open addressing with linear probing, a power of two slots at most 5/8 full.
  static std::size_t slotOf(OdUInt64 key, int bits) noexcept;
  void growSlots();
  static void placeStub(std::vector<Slot>& slots, int bits, OdDbStub* stub) noexcept;

  OdDbHandle m_handleSeed = 1;
  OdInt32 m_nCount = 0;
  OdDbStubExtFactory* m_pFactory = nullptr;
  std::vector<OdDbStub*> m_retired;
  // The pages by handle >> kPageBits (null where no stub lies).
  std::vector<Slot*> m_pages;
  // The sparse stubs, every handle at or above pagedLimit().
  std::size_t m_nSparse = 0;
  std::vector<Slot> m_slots;
  int m_slotBits = 0;
  // The sparse stubs by ascending handle, but those in m_late: stubs entered below the largest
  // sparse handle, in the order they came (m_lateAscending while that is ascending too).
  mutable std::vector<Entry> m_ordered;
  mutable std::vector<Entry> m_late;
  mutable bool m_lateAscending = true;
  mutable std::atomic<bool> m_hasLate{false};
  mutable std::mutex m_settleLock;
};

// Ascending handle order over a handle map; done at once over an empty one. A stub entered
// during the walk is met when its handle is above the walk's position, else by the next walk.
class OdDbHandleTreeIterator {
public:
  explicit OdDbHandleTreeIterator(const OdDbHandleTree& tree);

  bool done() const noexcept { return m_pStub == nullptr; }
  OdDbStub* stub() const noexcept { return m_pStub; }
  void next();

private:
  // Moves to the first stub at or above the handle, or to the end.
  void seek(OdUInt64 from);

  const OdDbHandleTree* m_pTree;
  OdDbStub* m_pStub = nullptr;
  // The handle of m_pStub; where the next step starts looking.
  OdUInt64 m_key = 0;
  // Where m_pStub lies in the tree's sorted sparse stubs, while it is one of them.
  std::size_t m_nSparseAt = 0;
};

// The name the object model uses for the database's handle map.
using OdStubBTree = OdDbHandleTree;
