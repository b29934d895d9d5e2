/*
 * Draws units of work out of shared items. A queue's takeNext asks its front item for a node, a
 * state or both, and drops the item once it reports exhaustion or gives nothing. Several queues
 * may refer to one item, so draining it in one shows in the others, which drop it when they next
 * reach it. Node runs count list positions rather than usable nodes, so a skipped node still uses
 * up its position. Locks nest in one direction, queue before item, so item code must not call back
 * into a queue.
 */
#include "graphics/system/mt/OdGsMtQueue.h"

#include "graphics/system/nodes/OdGsEntityNode.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <thread>

namespace {

bool isSingleThreadOnly(const OdGsEntityNode* node) {
  return node->hasFlag(OdGsEntityNode::kSingleThreadOnly);
}

template <class Item, class... Args>
OdSmartPtr<Item> adopt(Item* item) {
  // A new object already counts one reference, so it is taken over here; adding another would keep
  // the object from ever being destroyed.
  return OdSmartPtr<Item>(item, kOdRxObjAttach);
}

} // namespace

// --- Node items ----------------------------------------------------------------------------------

OdGsMtQueueNodesBase::OdGsMtQueueNodesBase(OdGsUpdateState* state, OdGsEntityNode* first,
                                           bool notSplittable)
    : OdGsMtQueueItem(notSplittable), m_pCurrent(first), m_state(state) {}

// Reads the state without a lock; OdGsMtQueueNodes overrides this with a locked form because other
// threads may move its state out.
bool OdGsMtQueueNodesBase::isOfState(const OdGsUpdateState* state) const {
  return m_state.get() == state;
}

OdGsMtQueueNodes::OdGsMtQueueNodes(OdGsUpdateState* state, OdGsEntityNode* first, OdInt32 count,
                                   bool notSplittable)
    : OdGsMtQueueNodesBase(state, first, notSplittable), m_remaining(0) {
  if (count >= 0) {
    m_remaining = static_cast<OdUInt32>(count);
  } else {
    // Single-thread-only nodes are counted too, because the count stands for list positions and
    // skipSingleThreadOnly() pays for each one it passes.
    for (OdGsEntityNode* node = first; node; node = node->nextEntity())
      ++m_remaining;
  }
  if (m_remaining == 0)
    m_pCurrent = nullptr;
}

OdSmartPtr<OdGsMtQueueNodes> OdGsMtQueueNodes::create(OdGsUpdateState* state, OdGsEntityNode* first,
                                                      OdInt32 count, bool notSplittable) {
  return adopt(new OdGsMtQueueNodes(state, first, count, notSplittable));
}

OdUInt32 OdGsMtQueueNodes::count() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_remaining;
}

bool OdGsMtQueueNodes::isOfState(const OdGsUpdateState* state) const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_state.get() == state;
}

void OdGsMtQueueNodes::clear() {
  // Declared before the lock guard so that it is destroyed after it: if this was the last
  // reference, the state goes away with the item already unlocked.
  OdGsUpdateStatePtr released;
  std::lock_guard<std::mutex> lock(m_lock);
  released = std::move(m_state);
  m_remaining = 0;
  m_pCurrent = nullptr;
}

// Expects the lock to be held. It leaves m_pCurrent on a node that may be handed out, or null once
// the positions run out.
void OdGsMtQueueNodes::skipSingleThreadOnly() {
  // The link after the last position is not read: a producer may still be writing it.
  while (m_remaining > 0 && m_pCurrent && isSingleThreadOnly(m_pCurrent)) {
    if (--m_remaining == 0) {
      m_pCurrent = nullptr;
      break;
    }
    m_pCurrent = m_pCurrent->nextEntity();
  }
}

// Skipping happens before and after the node is taken, so exhaustion is reported together with the
// last usable node and not one call later. With positions A, S, S, where S is single-thread-only,
// the first call returns A, skips both S and returns true. A run holding nothing but S nodes
// returns true with a null node, yet still hands out its state.
bool OdGsMtQueueNodes::nextLocked(OdGsUpdateStatePtr& state, OdGsEntityNode*& node,
                                  bool keepState) {
  node = nullptr;
  if (m_remaining > 0) {
    skipSingleThreadOnly();
    if (m_pCurrent && m_remaining > 0) {
      node = m_pCurrent;
      --m_remaining;
      // The link is followed only while positions remain, for the same reason as in
      // skipSingleThreadOnly().
      m_pCurrent = m_remaining > 0 ? m_pCurrent->nextEntity() : nullptr;
      skipSingleThreadOnly();
    }
    if (m_remaining > 0 || keepState) {
      state = m_state;
      return m_remaining == 0;
    }
    // The last user gets the item's own reference, so an exhausted item that still sits in other
    // queues does not keep the state alive.
    state = std::move(m_state);
    m_pCurrent = nullptr;
    return true;
  }
  if (keepState)
    state = m_state;
  else
    state = std::move(m_state);
  return true;
}

bool OdGsMtQueueNodes::next(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool keepState) {
  std::lock_guard<std::mutex> lock(m_lock);
  return nextLocked(state, node, keepState);
}

OdGsEntityNode* OdGsMtQueueNodes::walk(OdUInt32 positions) const {
  OdGsEntityNode* node = m_pCurrent;
  for (OdUInt32 i = 0; i < positions && node; ++i)
    node = node->nextEntity();
  return node;
}

// Gives away the tail and keeps the front, so m_pCurrent stays valid for threads already drawing
// from this run. With 10 positions left and 3 wanted, 7 are kept, the new run starts 7 links
// further on, and wanted drops to 0. With 12 wanted, the item itself is shared and wanted drops to
// 2.
bool OdGsMtQueueNodes::split(OdUInt32& wanted, OdGsMtQueueItemPtr& out) {
  if (!isSplittable())
    return false;
  std::lock_guard<std::mutex> lock(m_lock);
  const OdUInt32 take = std::min(wanted, m_remaining);
  if (take == 0)
    return false;
  if (wanted < m_remaining) {
    const OdUInt32 keep = m_remaining - take;
    // The tail gets an exact count instead of a negative one, so it ends where this run ended even
    // if the list goes on.
    out = create(m_state.get(), walk(keep), static_cast<OdInt32>(take), false);
    m_remaining = keep;
  } else {
    out = this;
  }
  wanted -= take;
  return true;
}

// --- Dynamic runs --------------------------------------------------------------------------------

OdGsMtQueueNodesDyn::OdGsMtQueueNodesDyn(OdGsUpdateState* state, OdGsEntityNode* first,
                                         OdInt32 count, bool producerActive)
    : OdGsMtQueueNodes(state, first, count, true), m_producerActive(producerActive ? 1 : 0) {}

OdSmartPtr<OdGsMtQueueNodesDyn> OdGsMtQueueNodesDyn::create(OdGsUpdateState* state,
                                                            OdGsEntityNode* first, OdInt32 count,
                                                            bool producerActive) {
  return adopt(new OdGsMtQueueNodesDyn(state, first, count, producerActive));
}

bool OdGsMtQueueNodesDyn::isEmpty() const {
  // The flag is read before the count. Once production has ended the count can only fall, so a
  // zero seen afterwards is final; in the other order a last batch could slip in between.
  return !producerActive() && count() == 0;
}

void OdGsMtQueueNodesDyn::clear() {
  {
    // The lock is given up before the base clear() takes it again, since std::mutex is not
    // recursive. Setting m_appended releases a thread that is waiting in next().
    std::lock_guard<std::mutex> lock(m_lock);
    m_producerActive = 0;
    m_appended = 1;
  }
  OdGsMtQueueNodes::clear();
}

// Returns a node, or true with no node once production has ended and the run is drained. While the
// producer is active the last node is not reported as exhausting the run, because more may follow.
bool OdGsMtQueueNodesDyn::next(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool keepState) {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // The state is kept whatever the caller asked for, since nodes appended later need it; it is
      // released below when the run is really over.
      bool exhausted = nextLocked(state, node, true);
      if (node) {
        if (exhausted && producerActive())
          exhausted = false;
        else if (exhausted && !keepState)
          m_state.release();
        return exhausted;
      }
      if (!producerActive()) {
        if (!keepState)
          m_state.release();
        return true;
      }
      // The waiting thread gives back the state reference it was just handed, so it holds none
      // while it waits.
      state.release();
      // Reset under the same lock that append() takes. A batch added after the unlock sets the
      // flag again, so the wait below cannot miss it.
      m_appended = 0;
    }
    // Waits without the item's lock, which append() needs to deliver the batch or to end
    // production.
    while (producerActive() && m_appended.load() == 0)
      std::this_thread::yield();
  }
}

// A run that still has positions reaches the new nodes through the list links, so only its count
// grows, by totalCount. A drained run has lost its place and restarts at first with batchCount.
void OdGsMtQueueNodesDyn::append(OdGsEntityNode* first, OdUInt32 batchCount, OdUInt32 totalCount,
                                 bool final) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!producerActive())
    return;
  if (m_remaining > 0) {
    m_remaining += totalCount;
  } else {
    m_pCurrent = first;
    m_remaining = batchCount;
  }
  if (final)
    m_producerActive = 0;
  m_appended = 1;
}

bool OdGsMtQueueNodesDyn::splitInto(OdUInt32 parts, OdUInt32 keep, OdUInt32 minimum,
                                    OdGsMtQueueItemArray& out) {
  std::lock_guard<std::mutex> lock(m_lock);
  // The sum is made in 64 bits so that large arguments cannot wrap. Equality is refused as well,
  // so there must be more than keep + parts * minimum positions.
  if (parts == 0 || OdUInt64(keep) + OdUInt64(parts) * minimum >= m_remaining)
    return false;
  const OdUInt32 rest = m_remaining - keep;
  OdGsEntityNode* node = walk(keep);
  m_remaining = keep;
  for (OdUInt32 part = 0; part < parts; ++part) {
    // The remainder goes to the first parts, one position each. With 100 positions, keep 10 and 4
    // parts, the 90 others are cut into 23, 23, 22 and 22.
    const OdUInt32 size = rest / parts + (part < rest % parts ? 1 : 0);
    out.push_back(OdGsMtQueueNodes::create(m_state.get(), node, static_cast<OdInt32>(size), false));
    for (OdUInt32 i = 0; i < size && node; ++i)
      node = node->nextEntity();
  }
  return true;
}

// --- Single-thread-only nodes --------------------------------------------------------------------

OdGsStNodes::OdGsStNodes(OdGsUpdateState* state, OdGsEntityNode* first)
    : OdGsMtQueueNodesBase(state, first, true) {}

OdSmartPtr<OdGsStNodes> OdGsStNodes::createFromFirst(OdGsUpdateState* state, OdGsEntityNode* head) {
  for (OdGsEntityNode* node = head; node; node = node->nextEntity())
    if (isSingleThreadOnly(node))
      return adopt(new OdGsStNodes(state, node));
  return OdSmartPtr<OdGsStNodes>();
}

void OdGsStNodes::clear() {
  m_state.release();
  m_pCurrent = nullptr;
}

// Looks ahead to the next single-thread-only node, so the last one is returned together with true.
// The item has no lock of its own, so its calls must not overlap.
bool OdGsStNodes::next(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool keepState) {
  auto nextSingle = [](OdGsEntityNode* from) {
    while (from && !isSingleThreadOnly(from))
      from = from->nextEntity();
    return from;
  };
  node = nullptr;
  m_pCurrent = nextSingle(m_pCurrent);
  if (m_pCurrent) {
    node = m_pCurrent;
    m_pCurrent = nextSingle(m_pCurrent->nextEntity());
    if (m_pCurrent) {
      state = m_state;
      return false;
    }
  }
  if (keepState)
    state = m_state;
  else
    state = std::move(m_state);
  return true;
}

// --- State items ---------------------------------------------------------------------------------

OdGsMtQueueStates::OdGsMtQueueStates(StateArray states, bool notSplittable)
    : OdGsMtQueueItem(notSplittable), m_states(std::move(states)) {}

OdSmartPtr<OdGsMtQueueStates> OdGsMtQueueStates::create(StateArray states, bool notSplittable) {
  return adopt(new OdGsMtQueueStates(std::move(states), notSplittable));
}

OdUInt32 OdGsMtQueueStates::count() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return static_cast<OdUInt32>(m_states.size());
}

// Takes from the back, which moves no other element. The state is always moved out, whatever
// keepState says; an empty item returns true and leaves state untouched.
bool OdGsMtQueueStates::next(OdGsUpdateStatePtr& state, OdGsEntityNode*& node, bool) {
  node = nullptr;
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_states.empty())
    return true;
  state = std::move(m_states.back());
  m_states.pop_back();
  return m_states.empty();
}

// Moves out the states at the back, those that next() would have handed out first. With 5 states
// and 2 wanted, the last two go to the new item and three stay.
bool OdGsMtQueueStates::split(OdUInt32& wanted, OdGsMtQueueItemPtr& out) {
  if (!isSplittable())
    return false;
  std::lock_guard<std::mutex> lock(m_lock);
  const OdUInt32 length = static_cast<OdUInt32>(m_states.size());
  const OdUInt32 take = std::min(wanted, length);
  if (take == 0)
    return false;
  if (wanted < length) {
    StateArray moved(std::make_move_iterator(m_states.end() - take),
                     std::make_move_iterator(m_states.end()));
    // Cuts off the slots whose states were just moved; otherwise next() would hand out empty ones.
    m_states.resize(length - take);
    out = create(std::move(moved), false);
  } else {
    out = this;
  }
  wanted -= take;
  return true;
}

// --- Queue ---------------------------------------------------------------------------------------

OdSmartPtr<OdGsMtQueue> OdGsMtQueue::create() {
  return adopt(new OdGsMtQueue());
}

void OdGsMtQueue::insertItem(OdGsMtQueueItem* item, bool atFront) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_items.insert(atFront ? m_items.begin() : m_items.end(), OdGsMtQueueItemPtr(item));
  m_changed = true;
}

bool OdGsMtQueue::front(OdGsMtQueueItemPtr& item) const {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_items.empty())
    return false;
  item = m_items.front();
  return true;
}

// A unit may carry a state with no node and stateOnly false: that is a node run whose positions
// were used up or skipped. The queue's lock is held during next(), which may wait on a dynamic
// run, so a producer must be able to append without this queue's lock.
bool OdGsMtQueue::takeNext(OdGsMtWorkUnit& unit) {
  std::lock_guard<std::mutex> lock(m_lock);
  while (!m_items.empty()) {
    // This reference keeps the item alive when its entry is erased below.
    const OdGsMtQueueItemPtr item = m_items.front();
    OdGsUpdateStatePtr state;
    OdGsEntityNode* node = nullptr;
    const bool exhausted = item->next(state, node, false);
    // Nothing came out, typically because another thread drained the shared item. It is dropped if
    // it is empty; otherwise it stays in front and the call reports no work.
    if (!node && state.isNull()) {
      if (!item->isEmpty())
        return false;
      item->clear(); // copies in other queues hold no state either
      m_items.erase(m_items.begin());
      continue;
    }
    unit.stateOnly = !node && !item->holdsNodes();
    unit.node = node;
    unit.state = std::move(state);
    if (exhausted) {
      auto at = std::find(m_items.begin(), m_items.end(), item);
      if (at != m_items.end())
        m_items.erase(at);
    }
    return true;
  }
  return false;
}

// Lets a thread go on with the state it already has. The item keeps its state, so its last node
// does not remove it; the next call finds no node and does.
OdGsEntityNode* OdGsMtQueue::takeNodeOf(const OdGsUpdateState* state) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_items.empty() || !m_items.front()->holdsNodes())
    return nullptr;
  // The cast relies on holdsNodes() being true only for items derived from OdGsMtQueueNodesBase.
  auto* item = static_cast<OdGsMtQueueNodesBase*>(m_items.front().get());
  if (!item->isOfState(state))
    return nullptr;
  OdGsUpdateStatePtr kept;
  OdGsEntityNode* node = nullptr;
  if (item->next(kept, node, true) && !node) {
    // An item drained here lets its state go: copies of it may stay in shared queues.
    item->clear();
    m_items.erase(m_items.begin());
  }
  return node;
}

OdUInt32 OdGsMtQueue::dropFrontOf(const OdGsUpdateState* state) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_items.empty() || !m_items.front()->holdsNodes())
    return 0;
  auto* item = static_cast<OdGsMtQueueNodesBase*>(m_items.front().get());
  if (!item->isOfState(state))
    return 0;
  // Read before clear() zeroes it. Single-thread items count as 0, so a result of 0 does not mean
  // that nothing was removed.
  const OdUInt32 count = item->count();
  item->clear();
  m_items.erase(m_items.begin());
  return count;
}

void OdGsMtQueue::removeAt(OdUInt32 index) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (index >= m_items.size())
    throw OdError(eInvalidIndex);
  // Clearing empties a node item for every queue that shares it. State items ignore clear() and
  // stay usable elsewhere.
  m_items[index]->clear();
  m_items.erase(m_items.begin() + index);
}

void OdGsMtQueue::removeItem(const OdGsMtQueueItem* item) {
  std::lock_guard<std::mutex> lock(m_lock);
  auto at = std::find_if(m_items.begin(), m_items.end(),
                         [item](const OdGsMtQueueItemPtr& held) { return held.get() == item; });
  if (at == m_items.end())
    return;
  (*at)->clear();
  m_items.erase(at);
}

// Adds to out without removing anything. Other threads may drain an item before the caller splits
// it, and split() then returns false.
bool OdGsMtQueue::collectSplittable(OdGsMtQueueItemArray& out) const {
  std::lock_guard<std::mutex> lock(m_lock);
  bool any = false;
  for (const OdGsMtQueueItemPtr& item : m_items) {
    if (item->isSplittable() && !item->isEmpty()) {
      out.push_back(item);
      any = true;
    }
  }
  return any;
}

bool OdGsMtQueue::takeItemsFrom(OdGsMtQueue& other, bool atFront) {
  // Locking the same std::mutex twice in one thread is undefined, so a queue never takes from
  // itself.
  if (&other == this)
    return false;
  std::lock_guard<std::mutex> otherLock(other.m_lock);
  OdGsMtQueueItemArray copied;
  for (const OdGsMtQueueItemPtr& item : other.m_items)
    if (!item->isEmpty())
      copied.push_back(item);
  if (copied.empty())
    return false;
  // Both locks are now held, so two queues must not take from each other at the same time.
  std::lock_guard<std::mutex> lock(m_lock);
  m_items.insert(atFront ? m_items.begin() : m_items.end(), copied.begin(), copied.end());
  m_changed = true;
  return true;
}

// Node items flagged as single-threaded stay ahead of the new one: with two of them in front, it
// goes in at index 2.
void OdGsMtQueue::insertAfterSingleThread(OdGsMtQueueItem* item) {
  std::lock_guard<std::mutex> lock(m_lock);
  auto at = m_items.begin();
  while (at != m_items.end() && (*at)->holdsNodes() &&
         static_cast<OdGsMtQueueNodesBase*>(at->get())->isSingleThreaded())
    ++at;
  m_items.insert(at, OdGsMtQueueItemPtr(item));
  m_changed = true;
}

void OdGsMtQueue::clear() {
  // Outlives the lock guard, so the items are released after the queue is unlocked. They are not
  // cleared, and other queues can go on drawing from them.
  OdGsMtQueueItemArray dropped;
  std::lock_guard<std::mutex> lock(m_lock);
  dropped.swap(m_items);
  m_changed = false;
}

// Insertions set the flag; removals leave it alone, and only clear() resets it.
bool OdGsMtQueue::isChanged() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_changed;
}

OdUInt32 OdGsMtQueue::size() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return static_cast<OdUInt32>(m_items.size());
}

bool OdGsMtQueue::hasWork() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return std::any_of(m_items.begin(), m_items.end(),
                     [](const OdGsMtQueueItemPtr& item) { return !item->isEmpty(); });
}
