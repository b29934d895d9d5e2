#pragma once
// OdDbHandleTree: the handle map of a database, the object stubs by handle. A hash finds a stub
// in one or two probes; the handle order lives in an array of the stubs sorted by handle, which
// a stub entered above every handle joins at its end and one entered below them joins at the
// next ordered walk (a radix sort of those alone and a merge), so that a file's handles enter in
// any order at constant cost. It makes and frees the stubs through its stub factory and keeps the
// handle seed, the next handle to hand out.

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

  // The stub with the handle, or null: one or two probes of the hash of the handles.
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
  // Brings the stubs entered below the ordered ones into the handle order. Walks on several
  // threads may start together: the first sorts, the others wait for it.
  void settle() const;
  // Sorts entries of distinct keys by key.
  static void sortByKey(std::vector<Entry>& entries);
  const std::vector<Entry>& ordered() const noexcept { return m_ordered; }

  // The hash: the stubs by their handles, open addressing with linear probing, a power of two
  // slots at most 5/8 full (null in the empty ones). A probe reads the stub's handle: the stub
  // found is the one the caller reads next.
  using Slot = OdDbStub*;
  static std::size_t slotOf(OdUInt64 key, int bits) noexcept;
  // Makes room for one stub more (the slots doubled and filled again when they would be more
  // than 5/8 full).
  void growSlots();
  // Enters a stub whose handle is not there yet; there is room.
  static void placeStub(std::vector<Slot>& slots, int bits, OdDbStub* stub) noexcept;

  OdDbHandle m_handleSeed = 1;
  OdInt32 m_nCount = 0;
  OdDbStubExtFactory* m_pFactory = nullptr;
  std::vector<OdDbStub*> m_retired;
  std::vector<Slot> m_slots;
  int m_slotBits = 0;
  // Every stub by ascending handle, but those in m_late: stubs entered below the largest
  // handle here, in the order they came (m_lateAscending while that is ascending too).
  mutable std::vector<Entry> m_ordered;
  mutable std::vector<Entry> m_late;
  mutable bool m_lateAscending = true;
  mutable std::atomic<bool> m_hasLate{false};
  mutable std::mutex m_settleLock;
};

// Ascending handle order over a handle map; done at once over an empty one. A stub entered
// during the walk is met when its handle is above all others, else by the next walk.
class OdDbHandleTreeIterator {
public:
  explicit OdDbHandleTreeIterator(const OdDbHandleTree& tree);

  bool done() const noexcept { return m_nIndex >= m_pTree->ordered().size(); }
  OdDbStub* stub() const noexcept {
    return done() ? nullptr : m_pTree->ordered()[m_nIndex].m_pStub;
  }
  void next() noexcept {
    if (!done())
      ++m_nIndex;
  }

private:
  const OdDbHandleTree* m_pTree;
  std::size_t m_nIndex = 0;
};

// The name the object model uses for the database's handle map.
using OdStubBTree = OdDbHandleTree;
