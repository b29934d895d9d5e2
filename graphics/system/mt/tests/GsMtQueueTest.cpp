/*
 * Exercises the work items that hand out list nodes or update states one unit at a time, and the
 * queue that holds such items. The fixture links entity nodes into a list and makes states over
 * one view; a test wraps a state and a stretch of that list in an item, then empties it by
 * repeated calls of next, directly or through a queue. Splitting moves part of an item's work to
 * another item, and dynamic items also let a producer append while a consumer waits. Items refer
 * to the nodes of the latest list, so they must be used up before another list is made.
 */
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/mt/OdGsMtQueue.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// A linked entity list of the model's nodes and update states over one view.
class GsMtQueue : public OdTestGsFixture {
protected:
  GsMtQueue() : m_view(addView(OdGsDeviceRect{0, 10, 10, 0})) {
    m_model.addView(m_view.get());
    m_root = std::make_unique<OdGsEntityNode>(&m_model, nullptr);
    m_shared = std::make_unique<OdGsSharedUpdateData>(*m_root, *m_view);
  }
  // The shared data was built over the root node and the view, so it goes first; the nodes go
  // while the model still has its view.
  ~GsMtQueue() override {
    m_shared.reset();
    m_nodes.clear();
    m_root.reset();
    m_model.removeView(m_view.get());
  }

  // A list of `count` nodes; those at the positions in singleThread are single-thread-only.
  OdGsEntityNode* list(int count, std::set<int> singleThread = {}) {
    // Deletes the nodes of the previous list, so node pointers and unfinished items from an
    // earlier call must not be used after this.
    m_nodes.clear();
    for (int i = 0; i < count; ++i) {
      m_nodes.push_back(std::make_unique<OdGsEntityNode>(&m_model, nullptr));
      if (singleThread.count(i))
        m_nodes.back()->setFlags(OdGsEntityNode::kSingleThreadOnly);
      if (i > 0)
        m_nodes[i - 1]->setNextEntity(m_nodes[i].get());
    }
    return m_nodes.empty() ? nullptr : m_nodes.front().get();
  }
  int position(const OdGsEntityNode* node) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
      if (m_nodes[i].get() == node)
        return static_cast<int>(i);
    return -1;
  }
  OdGsUpdateStatePtr newState() {
    // Attaching takes over the reference the new object starts with, which is why a state held by
    // one pointer and one item counts 2.
    return OdGsUpdateStatePtr(new OdGsUpdateState(*m_shared, nullptr), kOdRxObjAttach);
  }
  // Positions of every node the item hands out until it is exhausted.
  std::vector<int> drain(OdGsMtQueueItem& item) {
    std::vector<int> handed;
    // The bound keeps an item that never reports its end from looping forever; lists drained here
    // must stay below 100 nodes.
    for (int guard = 0; guard < 100; ++guard) {
      OdGsUpdateStatePtr state;
      OdGsEntityNode* node = nullptr;
      const bool exhausted = item.next(state, node, false);
      // The last node may arrive together with the exhausted result, so it is recorded before the
      // loop is left.
      if (node)
        handed.push_back(position(node));
      if (exhausted)
        break;
    }
    return handed;
  }

  OdStaticRxObject<OdGsBaseModel> m_model;
  OdGsViewImplPtr m_view;
  std::unique_ptr<OdGsEntityNode> m_root;
  std::unique_ptr<OdGsSharedUpdateData> m_shared;
  std::vector<std::unique_ptr<OdGsEntityNode>> m_nodes;
};

TEST_F(GsMtQueue, ANodeRunSkipsSingleThreadNodesAndGivesUpItsStateAtTheEnd) {
  OdGsUpdateStatePtr state = newState();
  // With a count of -1 the run reaches to the end of the list. Nodes 1, 4 and 5 are in the count
  // of 6 but are skipped when handed out, leaving 0, 2 and 3.
  auto item = OdGsMtQueueNodes::create(state.get(), list(6, {1, 4, 5}), -1, false);
  EXPECT_EQ(item->count(), 6u);
  EXPECT_EQ(state->referenceCount(), 2);
  EXPECT_EQ(drain(*item), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(state->referenceCount(), 1); // moved out and released
  EXPECT_TRUE(item->isEmpty());

  // A run of single-thread-only nodes hands out no node and its state at once.
  auto only = OdGsMtQueueNodes::create(state.get(), list(3, {0, 1, 2}), 3, false);
  OdGsUpdateStatePtr given;
  OdGsEntityNode* node = nullptr;
  EXPECT_TRUE(only->next(given, node, false));
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(given.get(), state.get());
  EXPECT_TRUE(only->isEmpty());
}

TEST_F(GsMtQueue, SplittingHandsOverTheLastPositionsOrTheWholeItem) {
  OdGsUpdateStatePtr state = newState();
  auto item = OdGsMtQueueNodes::create(state.get(), list(10), 10, false);
  // The part gets the tail, nodes 6 to 9, and the wanted number falls by the four handed over,
  // from 4 to 0.
  OdUInt32 wanted = 4;
  OdGsMtQueueItemPtr part;
  ASSERT_TRUE(item->split(wanted, part));
  EXPECT_EQ(wanted, 0u);
  EXPECT_EQ(item->count(), 6u);
  ASSERT_NE(part.get(), item.get());
  EXPECT_EQ(drain(*part), (std::vector<int>{6, 7, 8, 9}));

  // More is wanted than the six nodes left, so the item itself is returned, not a copy, and 12 - 6
  // = 6 stay wanted for the caller to find elsewhere.
  wanted = 12;
  ASSERT_TRUE(item->split(wanted, part));
  EXPECT_EQ(part.get(), item.get());
  EXPECT_EQ(wanted, 6u);
  EXPECT_EQ(drain(*item), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  wanted = 3;
  EXPECT_FALSE(item->split(wanted, part)); // empty

  // The last argument makes the run fixed: a split is refused and its ten nodes stay together.
  auto fixed = OdGsMtQueueNodes::create(state.get(), list(10), 10, true);
  EXPECT_FALSE(fixed->split(wanted, part));
  EXPECT_EQ(fixed->count(), 10u);
}

TEST_F(GsMtQueue, ADrainedDynamicRunWaitsUntilItsProducerAppendsOrFinishes) {
  OdGsUpdateStatePtr state = newState();
  OdGsEntityNode* head = list(5);
  auto item = OdGsMtQueueNodesDyn::create(state.get(), head, 1, true);
  EXPECT_FALSE(item->isSplittable());
  OdGsUpdateStatePtr given;
  OdGsEntityNode* node = nullptr;
  EXPECT_FALSE(item->next(given, node, false)); // the producer is still active
  EXPECT_EQ(position(node), 0);
  // No node is left at this point, but the item does not count as empty while its producer may
  // still append.
  EXPECT_FALSE(item->isEmpty());

  // A consumer of the drained run gets what the producer appends next.
  std::atomic<int> taken{-2};
  std::thread consumer([&] {
    OdGsUpdateStatePtr consumerState;
    OdGsEntityNode* consumed = nullptr;
    item->next(consumerState, consumed, false);
    taken = consumed ? position(consumed) : -1;
  });
  // The append may come before or after the consumer starts waiting; node 1 is handed over in both
  // cases, and node 2 stays for later.
  item->append(m_nodes[1].get(), 2, 2, false);
  consumer.join();
  EXPECT_EQ(taken.load(), 1);

  item->append(m_nodes[3].get(), 2, 2, true); // nodes 2 to 4 remain; production ends
  // Production has ended, so this append is ignored and the count stays at 3 instead of growing to
  // 8.
  item->append(m_nodes[0].get(), 5, 5, false);
  EXPECT_EQ(item->count(), 3u);
  EXPECT_EQ(drain(*item), (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(item->isEmpty());
  EXPECT_EQ(state->referenceCount(), 2); // `given` still holds one

  // A producer that finishes without appending ends a waiting consumer's item.
  auto waiting = OdGsMtQueueNodesDyn::create(state.get(), nullptr, 0, true);
  std::atomic<bool> ended{false};
  std::thread late([&] {
    OdGsUpdateStatePtr lateState;
    OdGsEntityNode* lateNode = nullptr;
    ended = waiting->next(lateState, lateNode, false) && !lateNode;
  });
  waiting->append(nullptr, 0, 0, true);
  late.join();
  EXPECT_TRUE(ended.load());
}

TEST_F(GsMtQueue, ADynamicRunIsCutIntoPartsOnlyWhenEachGetsItsMinimum) {
  OdGsUpdateStatePtr state = newState();
  auto item = OdGsMtQueueNodesDyn::create(state.get(), list(20), 20, true);
  OdGsMtQueueItemArray parts;
  EXPECT_FALSE(item->splitInto(3, 4, 6, parts)); // 4 + 18 is not below 20
  EXPECT_TRUE(parts.empty());
  // Now 4 + 3 × 5 = 19 is below 20. The item keeps its first 4 nodes and the other 16 are shared
  // out as 6, 5 and 5, the odd one going to the first part.
  ASSERT_TRUE(item->splitInto(3, 4, 5, parts));
  EXPECT_EQ(item->count(), 4u);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(drain(*parts[0]), (std::vector<int>{4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(drain(*parts[1]), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_EQ(drain(*parts[2]), (std::vector<int>{15, 16, 17, 18, 19}));
  EXPECT_TRUE(parts[2]->isSplittable());
  // Production must end before the item is drained, or the call after its last node would wait for
  // more. The parts needed no such end.
  item->append(nullptr, 0, 0, true);
  EXPECT_EQ(drain(*item), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(GsMtQueue, SingleThreadAndStateItems) {
  OdGsUpdateStatePtr state = newState();
  // A list without single-thread-only nodes gives no item at all.
  EXPECT_TRUE(OdGsStNodes::createFromFirst(state.get(), list(4)).isNull());
  auto single = OdGsStNodes::createFromFirst(state.get(), list(6, {1, 3, 4}));
  ASSERT_FALSE(single.isNull());
  EXPECT_TRUE(single->isSingleThreaded());
  EXPECT_EQ(drain(*single), (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(single->isEmpty());

  OdGsMtQueueStates::StateArray states = {newState(), newState(), newState(), newState()};
  // Plain pointers record the original order for comparison with what the item hands out.
  const std::vector<OdGsUpdateState*> order = {states[0].get(), states[1].get(), states[2].get(),
                                               states[3].get()};
  auto item = OdGsMtQueueStates::create(states, false);
  OdUInt32 wanted = 1;
  OdGsMtQueueItemPtr part;
  // The split takes the last state, and the item then hands out the rest from the back: 2, 1, 0.
  ASSERT_TRUE(item->split(wanted, part));
  EXPECT_EQ(part->count(), 1u);
  EXPECT_EQ(item->count(), 3u);
  std::vector<OdGsUpdateState*> handed;
  for (;;) {
    OdGsUpdateStatePtr given;
    OdGsEntityNode* node = nullptr;
    const bool exhausted = item->next(given, node, false);
    handed.push_back(given.get());
    if (exhausted)
      break;
  }
  EXPECT_EQ(handed, (std::vector<OdGsUpdateState*>{order[2], order[1], order[0]}));
}

TEST_F(GsMtQueue, AQueueHandsOutUnitsAndDropsExhaustedItems) {
  OdGsUpdateStatePtr state = newState();
  OdGsMtQueuePtr queue = OdGsMtQueue::create();
  EXPECT_FALSE(queue->isChanged());
  OdGsMtWorkUnit unit;
  EXPECT_FALSE(queue->takeNext(unit));

  OdGsEntityNode* head = list(3);
  // The count of 2 ends the run before the list's third node. Inserting with false puts an item
  // behind those already queued, so nodes come before the state.
  queue->insertItem(OdGsMtQueueNodes::create(state.get(), head, 2, false).get(), false);
  queue->insertItem(OdGsMtQueueStates::create({newState()}, false).get(), false);
  EXPECT_TRUE(queue->isChanged());
  ASSERT_TRUE(queue->takeNext(unit));
  EXPECT_EQ(position(unit.node), 0);
  EXPECT_FALSE(unit.stateOnly);
  ASSERT_TRUE(queue->takeNext(unit));
  EXPECT_EQ(position(unit.node), 1);
  EXPECT_EQ(queue->size(), 1u); // the node item went with its last node
  ASSERT_TRUE(queue->takeNext(unit));
  EXPECT_EQ(unit.node, nullptr);
  EXPECT_TRUE(unit.stateOnly);
  EXPECT_EQ(queue->size(), 0u);

  // Own-state runs: nodes of another state are not taken; dropping clears the item.
  queue->insertItem(OdGsMtQueueNodes::create(state.get(), head, 3, false).get(), true);
  OdGsUpdateStatePtr other = newState();
  EXPECT_EQ(queue->takeNodeOf(other.get()), nullptr);
  EXPECT_EQ(position(queue->takeNodeOf(state.get())), 0);
  EXPECT_EQ(queue->dropFrontOf(other.get()), 0u);
  // One of the three nodes was taken above, so two are dropped, and the emptied item leaves the
  // queue.
  EXPECT_EQ(queue->dropFrontOf(state.get()), 2u);
  EXPECT_EQ(queue->size(), 0u);

  try {
    queue->removeAt(0);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  // Clearing also resets the changed mark that the insertions set.
  queue->clear();
  EXPECT_FALSE(queue->isChanged());
}

TEST_F(GsMtQueue, ItemsAreSharedBetweenQueuesByReference) {
  OdGsUpdateStatePtr state = newState();
  OdGsEntityNode* head = list(12, {11});
  OdGsMtQueuePtr from = OdGsMtQueue::create();
  OdGsMtQueuePtr to = OdGsMtQueue::create();
  auto a = OdGsMtQueueNodes::create(state.get(), head, 4, false);
  auto empty = OdGsMtQueueNodes::create(state.get(), nullptr, 0, false);
  auto b = OdGsMtQueueNodes::create(state.get(), head, 4, true);
  from->insertItem(a.get(), false);
  from->insertItem(empty.get(), false);
  from->insertItem(b.get(), false);
  auto own = OdGsMtQueueStates::create({newState()}, false);
  to->insertItem(own.get(), false);

  EXPECT_FALSE(from->takeItemsFrom(*from, true));
  ASSERT_TRUE(to->takeItemsFrom(*from, true));
  // The items are now in both queues, so a node taken through one is gone for the other as well.
  EXPECT_EQ(from->size(), 3u); // the other queue keeps its items
  OdGsMtQueueItemPtr first;
  ASSERT_TRUE(to->front(first));
  EXPECT_EQ(first.get(), a.get());
  // The taken items go ahead of the queue's own one, and the empty item is left behind.
  EXPECT_EQ(to->size(), 3u); // a, b, own

  OdGsMtQueueItemArray splittable;
  EXPECT_TRUE(from->collectSplittable(splittable));
  // Only the first run qualifies: the second has no nodes and the third was created as fixed.
  ASSERT_EQ(splittable.size(), 1u);
  EXPECT_EQ(splittable[0].get(), a.get());

  // A single-thread item goes after the single-thread items at the front.
  auto single1 = OdGsStNodes::createFromFirst(state.get(), head);
  auto single2 = OdGsStNodes::createFromFirst(state.get(), head);
  to->insertItem(single1.get(), true);
  to->insertAfterSingleThread(single2.get());
  to->insertAfterSingleThread(OdGsMtQueueNodes::create(state.get(), head, 1, false).get());
  OdGsMtWorkUnit unit;
  ASSERT_TRUE(to->takeNext(unit));
  EXPECT_EQ(position(unit.node), 11);
  ASSERT_TRUE(to->takeNext(unit));
  EXPECT_EQ(position(unit.node), 11);
  ASSERT_TRUE(to->takeNext(unit));
  EXPECT_EQ(position(unit.node), 0);
}

} // namespace
