#pragma once
// Work of a multithreaded regeneration: counted work items that hand out one unit at a time (an
// entity node to update under an update state, or a state to resume), and the locked queues the
// threads take them from. Items may sit in several queues and be drawn from by several threads;
// node and state items can be split so that idle threads get a part.

#include "graphics/system/update/OdGsUpdateContext.h"
#include "runtime/objects/SmartPtr.h"

#include <atomic>
#include <mutex>
#include <vector>

class OdGsEntityNode;

// A count of references that starts at 1; the last release destroys the object.
class RefCountImp {
public:
  RefCountImp() = default;
  RefCountImp(const RefCountImp&) = delete;
  RefCountImp& operator=(const RefCountImp&) = delete;

  void addReference() noexcept { m_refCount.fetch_add(1); }
  void releaseReference() noexcept {
    if (m_refCount.fetch_sub(1) == 1)
      onLastRelease();
  }
  OdInt32 referenceCount() const noexcept { return m_refCount.load(); }

protected:
  virtual ~RefCountImp() = default;
  virtual void onLastRelease() noexcept { delete this; }

private:
  std::atomic<OdInt32> m_refCount{1};
};

class OdGsMtQueueItem;
using OdGsMtQueueItemPtr = OdSmartPtr<OdGsMtQueueItem>;
using OdGsMtQueueItemArray = std::vector<OdGsMtQueueItemPtr>;

// One unit of work as a thread receives it.
struct OdGsMtWorkUnit {
  OdGsUpdateStatePtr state;
  OdGsEntityNode* node = nullptr;
  bool stateOnly = false;
};

class OdGsMtQueueItem : public RefCountImp {
public:
  virtual bool isEmpty() const = 0;
  virtual bool holdsNodes() const = 0;
  // Moves up to `wanted` units into `out` (this item itself when it has no more than wanted) and
  // lowers wanted by what was taken; false when nothing was given.
  virtual bool split(OdUInt32& wanted, OdGsMtQueueItemPtr& out) = 0;
  virtual OdUInt32 count() const = 0;
  virtual void clear() = 0;
  // The next node and/or state; keepState hands out a new reference instead of moving the state
  // out at the end. True when the item is exhausted by this call.
  virtual bool next(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool keepState) = 0;

  bool isSplittable() const noexcept { return !m_notSplittable.load(); }
  void setNotSplittable() noexcept { m_notSplittable = true; }

protected:
  explicit OdGsMtQueueItem(bool notSplittable) : m_notSplittable(notSplittable) {}

private:
  std::atomic<bool> m_notSplittable;
};

class OdGsMtQueueNodesBase : public OdGsMtQueueItem {
public:
  bool isEmpty() const override { return count() == 0; }
  bool holdsNodes() const override { return true; }
  virtual bool isSingleThreaded() const { return false; }
  // Whether the item's nodes are updated under the state.
  virtual bool isOfState(const OdGsUpdateState* state) const;

protected:
  OdGsMtQueueNodesBase(OdGsUpdateState* state, OdGsEntityNode* first, bool notSplittable);

  OdGsEntityNode* m_pCurrent;
  OdGsUpdateStatePtr m_state;
};

// A run of list positions of an entity list; single-thread-only nodes are skipped.
class OdGsMtQueueNodes : public OdGsMtQueueNodesBase {
public:
  // A negative count walks the list to its end.
  static OdSmartPtr<OdGsMtQueueNodes> create(OdGsUpdateState* state, OdGsEntityNode* first,
                                             OdInt32 count, bool notSplittable);

  bool split(OdUInt32& wanted, OdGsMtQueueItemPtr& out) override;
  OdUInt32 count() const override;
  void clear() override;
  bool next(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool keepState) override;
  bool isOfState(const OdGsUpdateState* state) const override;

protected:
  OdGsMtQueueNodes(OdGsUpdateState* state, OdGsEntityNode* first, OdInt32 count,
                   bool notSplittable);
  // Under the lock: the next node, the state kept or moved out; true when exhausted.
  bool nextLocked(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool keepState);
  void skipSingleThreadOnly();
  // Under the lock: the node `positions` list positions after the current one.
  OdGsEntityNode* walk(OdUInt32 positions) const;

  mutable std::mutex m_lock;
  OdUInt32 m_remaining;
};

// A run that its producer still appends to; never splittable as a whole.
class OdGsMtQueueNodesDyn : public OdGsMtQueueNodes {
public:
  static OdSmartPtr<OdGsMtQueueNodesDyn> create(OdGsUpdateState* state, OdGsEntityNode* first,
                                                OdInt32 count, bool producerActive);

  bool isEmpty() const override;
  void clear() override;
  // Waits (yielding) while drained and the producer is active.
  bool next(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool keepState) override;
  // The producer's next batch; totalCount counts the nodes listed since the last append. Final
  // ends production. Nothing happens once production ended.
  void append(OdGsEntityNode* first, OdUInt32 batchCount, OdUInt32 totalCount, bool final);
  // Keeps `keep` positions and cuts the rest into `parts` splittable items of at least `minimum`
  // positions; false (nothing changed) when there are too few.
  bool splitInto(OdUInt32 parts, OdUInt32 keep, OdUInt32 minimum, OdGsMtQueueItemArray& out);
  bool producerActive() const noexcept { return m_producerActive.load() != 0; }

private:
  OdGsMtQueueNodesDyn(OdGsUpdateState* state, OdGsEntityNode* first, OdInt32 count,
                      bool producerActive);

  std::atomic<OdInt32> m_producerActive;
  std::atomic<OdInt32> m_appended{0};
};

// The single-thread-only nodes of a list, for thread 0.
class OdGsStNodes : public OdGsMtQueueNodesBase {
public:
  // Starts at the first single-thread-only node of the list; null when it has none.
  static OdSmartPtr<OdGsStNodes> createFromFirst(OdGsUpdateState* state, OdGsEntityNode* head);

  bool isEmpty() const override { return m_pCurrent == nullptr; }
  bool isSingleThreaded() const override { return true; }
  bool split(OdUInt32&, OdGsMtQueueItemPtr&) override { return false; }
  OdUInt32 count() const override { return 0; }
  void clear() override;
  bool next(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool keepState) override;

private:
  OdGsStNodes(OdGsUpdateState* state, OdGsEntityNode* first);
};

// Update states to resume, handed out last first.
class OdGsMtQueueStates : public OdGsMtQueueItem {
public:
  using StateArray = std::vector<OdGsUpdateStatePtr>;
  static OdSmartPtr<OdGsMtQueueStates> create(StateArray states, bool notSplittable);

  bool isEmpty() const override { return count() == 0; }
  bool holdsNodes() const override { return false; }
  bool split(OdUInt32& wanted, OdGsMtQueueItemPtr& out) override;
  OdUInt32 count() const override;
  void clear() override {}
  bool next(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool keepState) override;

private:
  OdGsMtQueueStates(StateArray states, bool notSplittable);

  mutable std::mutex m_lock;
  StateArray m_states;
};

// A thread's queue or a shared one. Each operation holds the queue's lock for its duration; a
// queue's lock may be held while an item's is taken, never the reverse.
class OdGsMtQueue : public RefCountImp {
public:
  static OdSmartPtr<OdGsMtQueue> create();

  void insertItem(OdGsMtQueueItem* item, bool atFront);
  bool front(OdGsMtQueueItemPtr& item) const;
  bool takeNext(OdGsMtWorkUnit& unit);
  // The next node of the front item when it holds nodes of exactly this state.
  OdGsEntityNode* takeNodeOf(const OdGsUpdateState* state);
  // Removes (cleared) the front item when it holds nodes of this state; its count before.
  OdUInt32 dropFrontOf(const OdGsUpdateState* state);
  void removeAt(OdUInt32 index);
  void removeItem(const OdGsMtQueueItem* item);
  bool collectSplittable(OdGsMtQueueItemArray& out) const;
  // Copies references of the other queue's non-empty items here (the other's lock first).
  bool takeItemsFrom(OdGsMtQueue& other, bool atFront);
  // After the leading run of single-thread node items.
  void insertAfterSingleThread(OdGsMtQueueItem* item);
  // Drops every item and clears the changed flag.
  void clear();
  bool isChanged() const;
  OdUInt32 size() const;
  // Whether an item still has units to hand out (or a producer that may add some).
  bool hasWork() const;

private:
  OdGsMtQueue() = default;

  OdGsMtQueueItemArray m_items;
  mutable std::mutex m_lock;
  bool m_changed = false;
};
using OdGsMtQueuePtr = OdSmartPtr<OdGsMtQueue>;
