#pragma once
// OdDbHandleTree: the handle map of a database, a B-tree of object stubs ordered by handle
// (nodes of at most 22 stubs and 23 children). It makes and frees the stubs through its stub
// factory and keeps the handle seed, the next handle to hand out.

#include "database/core/dbimpl/OdDbHandle.h"
#include "runtime/OdTypes.h"

#include <deque>
#include <vector>

class OdDbDatabase;
class OdDbStub;
class OdDbStubExtFactory;

class OdDbHandleTree {
public:
  static constexpr int kMaxStubs = 22;
  static constexpr int kMinStubs = 11;

  // A node keeps its stubs' handles beside them, so that a search compares without touching
  // the stubs.
  struct Node {
    OdInt32 m_nCount = 0;
    OdUInt64 m_keys[kMaxStubs] = {};
    OdDbStub* m_stubs[kMaxStubs] = {};
    Node* m_children[kMaxStubs + 1] = {};
  };

  // Empty, seed 1; takes a share of the factory.
  explicit OdDbHandleTree(OdDbStubExtFactory* factory);
  // Frees every stub through the factory (retired ones too) and every node, then lets go of the
  // factory.
  ~OdDbHandleTree();
  OdDbHandleTree(const OdDbHandleTree&) = delete;
  OdDbHandleTree& operator=(const OdDbHandleTree&) = delete;

  // The stub with the handle, or null: one or two probes of the hash of the handles.
  OdDbStub* find(const OdDbHandle& handle) const;
  // Makes a stub for the handle and enters it. OdError 15 ("Handle already exists") when the
  // handle is there already; the tree, count and seed stay as they were. The seed becomes the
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
  const Node* root() const noexcept { return m_pRoot; }
  OdDbStubExtFactory* stubFactory() const noexcept { return m_pFactory; }

private:
  struct Split {
    OdDbStub* m_pMedian = nullptr;
    OdUInt64 m_medianKey = 0;
    Node* m_pRight = nullptr;
  };
  enum class Insert { kDone, kDuplicate, kSplit };
  static int position(const Node* node, OdUInt64 key) noexcept;
  Insert insert(Node* node, OdDbStub* stub, OdUInt64 key, Split& split);
  // Enters the stub under its handle; false when the handle is there already.
  bool enter(OdDbStub* stub);
  static void freeNodes(Node* root, OdDbStubExtFactory* factory) noexcept;

  // The hash beside the tree: the stubs by their handles, open addressing with linear probing, a
  // power of two slots at most 5/8 full (null in the empty ones). A probe reads the stub's handle:
  // the stub found is the one the caller reads next. The tree keeps the handle order.
  using Slot = OdDbStub*;
  static std::size_t slotOf(OdUInt64 key, int bits) noexcept;
  // Makes room for one stub more (the slots doubled and filled again when they would be more
  // than 5/8 full).
  void growSlots();
  // Enters a stub whose handle is not there yet; there is room.
  static void placeStub(std::vector<Slot>& slots, int bits, OdDbStub* stub) noexcept;

  Node* m_pRoot = nullptr;
  OdDbHandle m_handleSeed = 1;
  OdInt32 m_nCount = 0;
  OdDbStubExtFactory* m_pFactory = nullptr;
  std::vector<OdDbStub*> m_retired;
  std::vector<Slot> m_slots;
  int m_slotBits = 0;
};

// Ascending handle order over a handle tree; done at once over an empty tree.
class OdDbHandleTreeIterator {
public:
  explicit OdDbHandleTreeIterator(const OdDbHandleTree& tree);

  bool done() const noexcept { return !m_pNode || m_nIndex >= m_pNode->m_nCount; }
  OdDbStub* stub() const noexcept { return done() ? nullptr : m_pNode->m_stubs[m_nIndex]; }
  void next();

private:
  struct Step {
    const OdDbHandleTree::Node* m_pNode;
    OdInt32 m_nIndex;
  };
  void descendFirst(const OdDbHandleTree::Node* node);

  const OdDbHandleTree::Node* m_pNode = nullptr;
  OdInt32 m_nIndex = 0;
  std::deque<Step> m_stack;
};

// The name the object model uses for the database's handle map.
using OdStubBTree = OdDbHandleTree;
