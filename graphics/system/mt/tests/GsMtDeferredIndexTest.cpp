// The deferred index of a multithreaded regeneration: the operations the threads sent, in any
// order, reach the container's index in the order of its list, each entity's in the order they
// came, those of entities the list does not hold last in the order they came.

#include "graphics/system/mt/OdGsMtDeferredIndex.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::pair<const OdSiEntity*, bool>>;

class LoggingIndex : public OdStaticRxObject<OdSiSpatialIndex> {
public:
  void insert(OdSiEntity* entity) override { m_log.emplace_back(entity, true); }
  bool remove(OdSiEntity* entity) override {
    m_log.emplace_back(entity, false);
    return true;
  }
  void query(const OdSiShape&, OdSiVisitor&) const override {}
  void clear() override { ++m_clears; }
  void setMaxDepth(OdUInt8) override {}
  void setMaxNodeSize(OdUInt8) override {}
  bool extents(OdGeExtents3d&) const override { return false; }
  int maxDepth() const override { return 0; }
  int maxNodeSize() const override { return 0; }
  const OdGeTol& tolerance() const override { return m_tolerance; }

  Log m_log;
  int m_clears = 0;
  OdGeTol m_tolerance;
};

class GsMtDeferredIndex : public testing::Test {
protected:
  // Nodes at ascending addresses.
  void makeNodes(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      m_nodes.emplace_back(&m_model, nullptr);
  }
  // Links the nodes of the indices into a list; its first node.
  OdGsEntityNode* link(const std::vector<std::size_t>& order) {
    for (std::size_t i = 0; i < order.size(); ++i)
      m_nodes[order[i]].setNextEntity(i + 1 < order.size() ? &m_nodes[order[i + 1]] : nullptr);
    return order.empty() ? nullptr : &m_nodes[order[0]];
  }
  const OdSiEntity* at(std::size_t index) { return &m_nodes[index]; }
  void send(std::size_t index, bool insert) {
    if (insert)
      m_deferred.insert(&m_nodes[index]);
    else
      m_deferred.remove(&m_nodes[index]);
  }

  OdTestGsSystemScope m_system;
  OdStaticRxObject<OdGsBaseModel> m_model;
  std::deque<OdGsEntityNode> m_nodes;
  LoggingIndex m_target;
  OdGsMtDeferredIndex m_deferred{m_target};
};

TEST_F(GsMtDeferredIndex, OperationsReachTheIndexInListOrderThenTheUnlistedInArrivalOrder) {
  makeNodes(6);
  // List order differs from address order; nodes 5 and 2 are not listed, 5 arrives first.
  OdGsEntityNode* first = link({3, 0, 4, 1});
  send(4, true);
  send(5, true);
  send(1, false);
  send(3, true);
  send(2, false);
  send(1, true);
  send(0, true);
  send(4, false);
  EXPECT_TRUE(m_target.m_log.empty());
  m_deferred.replay(first);
  EXPECT_EQ(m_target.m_log, (Log{{at(3), true},
                                 {at(0), true},
                                 {at(4), true},
                                 {at(4), false},
                                 {at(1), false},
                                 {at(1), true},
                                 {at(5), true},
                                 {at(2), false}}));
  // Nothing is kept for a second replay; a clear drops what came since and clears the index.
  m_target.m_log.clear();
  m_deferred.replay(first);
  EXPECT_TRUE(m_target.m_log.empty());
  send(0, true);
  m_deferred.clear();
  m_deferred.replay(first);
  EXPECT_TRUE(m_target.m_log.empty());
  EXPECT_EQ(m_target.m_clears, 1);
}

// Many operations, each entity's several and interleaved, as threads send them: the log equals
// the one-thread order whatever the arrival order.
TEST_F(GsMtDeferredIndex, ManyInterleavedOperationsKeepEachEntitysOrder) {
  constexpr std::size_t kCount = 300;
  makeNodes(kCount + 20);
  std::vector<std::size_t> order;
  for (std::size_t i = kCount; i-- > 0;)
    order.push_back((i * 7) % kCount);
  OdGsEntityNode* first = link(order);
  // Three rounds (insert, remove, insert) in a scrambled order per round, then the unlisted.
  std::vector<std::size_t> arrival(kCount);
  for (std::size_t i = 0; i < kCount; ++i)
    arrival[i] = (i * 113 + 17) % kCount;
  for (const bool insert : {true, false, true})
    for (const std::size_t index : arrival)
      send(index, insert);
  for (std::size_t i = kCount + 20; i-- > kCount;)
    send(i, (i & 1) != 0);

  m_deferred.replay(first);
  Log expected;
  for (const std::size_t index : order)
    for (const bool insert : {true, false, true})
      expected.emplace_back(at(index), insert);
  for (std::size_t i = kCount + 20; i-- > kCount;)
    expected.emplace_back(at(i), (i & 1) != 0);
  EXPECT_EQ(m_target.m_log, expected);
}

// A long replay calls its serving function every 4096 listed entities, between entities.
TEST_F(GsMtDeferredIndex, ALongReplayServesEverySoManyEntities) {
  constexpr std::size_t kCount = 10000;
  makeNodes(kCount);
  std::vector<std::size_t> order(kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    order[i] = i;
    send(i, true);
  }
  struct Served {
    const LoggingIndex* target;
    std::vector<std::size_t> logged;
  } served{&m_target, {}};
  m_deferred.replay(
      link(order),
      [](void* argument) {
        auto& served = *static_cast<Served*>(argument);
        served.logged.push_back(served.target->m_log.size());
      },
      &served);
  EXPECT_EQ(served.logged, (std::vector<std::size_t>{4095, 8191}));
  EXPECT_EQ(m_target.m_log.size(), kCount);
}

} // namespace
