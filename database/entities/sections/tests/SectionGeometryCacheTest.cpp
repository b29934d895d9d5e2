// Section geometry cache: keys by section, entity and block path, fills once through the
// accessor, remembers failures, and makes a value once when two threads ask for it.

#include "database/entities/sections/OdGiSectionGeometryMapImpl.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "runtime/system/OdMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Answers a new geometry per call (or none), recording the ids asked for. A held
// accessor waits in its fill until released.
class CountingAccessor : public OdGiIndirectEntityAccessor {
public:
  bool sectionGeometry(OdDbStub* sectionId, const OdGiDrawable* drawable, const OdGeMatrix3d&,
                       OdRxObjectPtr& geometry, bool* pending) override {
    if (pending)
      *pending = false;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_asked.push_back({sectionId, drawable ? drawable->id() : nullptr});
      m_entered = true;
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return !m_held; });
    }
    if (!m_succeeds)
      return false;
    geometry = OdRxObjectImpl<OdGiSectionGeometry>::createObject();
    return true;
  }

  void waitUntilEntered() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_entered; });
  }
  void release() {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_held = false;
    m_changed.notify_all();
  }
  std::size_t calls() {
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_asked.size();
  }

  bool m_succeeds = true;
  bool m_held = false;
  std::vector<std::pair<OdDbStub*, OdDbStub*>> m_asked; // section, drawable ids

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_entered = false;
};

class Node : public OdGiPathNode {
public:
  Node(OdDbStub* id, const Node* parent = nullptr) : m_id(id), m_parent(parent) {}
  const OdGiPathNode* parent() const override { return m_parent; }
  OdDbStub* persistentDrawableId() const override { return m_id; }
  const OdGiDrawable* transientDrawable() const override { return nullptr; }
  OdGsMarker selectionMarker() const override { return 0; }

private:
  OdDbStub* m_id;
  const Node* m_parent;
};

class SectionGeometryCache : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdStaticRxObject<CountingAccessor> accessor;
  OdSmartPtr<OdGiSectionGeometryMapImpl> map = OdGiSectionGeometryMapImpl::create(&accessor);
  OdDbStub* section = drawing.addEntity().stub();
  OdDbStub* entity = drawing.addEntity().stub();
  OdDbStub* reference = drawing.addEntity().stub();
  OdGeMatrix3d identity;

  ~SectionGeometryCache() override {
    map.release();
    drawing.database.release();
  }

  OdRxObjectPtr find(const Node& node, OdDbStub* sectionId = nullptr) {
    return map->findGeometry(sectionId ? sectionId : section, node, identity);
  }
};

TEST_F(SectionGeometryCache, EntitiesAndBlockPathsAreFilledOnceUnderTheirKeys) {
  const Node direct(entity);
  const OdRxObjectPtr made = find(direct);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(accessor.calls(), 1u);
  EXPECT_EQ(accessor.m_asked[0].first, section);
  // The accessor is given the entity the node names.
  EXPECT_EQ(accessor.m_asked[0].second, entity);
  EXPECT_EQ(find(direct).get(), made.get());
  EXPECT_EQ(accessor.calls(), 1u);

  // Through a block reference: the two-id path is a key of its own.
  const Node outer(reference);
  const Node nested(entity, &outer);
  const OdRxObjectPtr throughReference = find(nested);
  ASSERT_FALSE(throughReference.isNull());
  EXPECT_NE(throughReference.get(), made.get());
  EXPECT_EQ(find(nested).get(), throughReference.get());
  EXPECT_EQ(accessor.calls(), 2u);

  // A path cut at a node without an id leaves the entity alone: its own key.
  const Node anonymous(nullptr, &outer);
  const Node belowAnonymous(entity, &anonymous);
  EXPECT_EQ(find(belowAnonymous).get(), made.get());
  // A node without an id of its own answers nothing and asks nothing.
  EXPECT_TRUE(find(anonymous).isNull());
  EXPECT_EQ(accessor.calls(), 2u);

  // Another section is another entry; clear starts over.
  EXPECT_NE(find(direct, reference).get(), made.get());
  EXPECT_EQ(accessor.calls(), 3u);
  map->clear();
  EXPECT_NE(find(direct).get(), made.get());
  EXPECT_EQ(accessor.calls(), 4u);
}

TEST_F(SectionGeometryCache, AFailedFillIsRememberedWithoutASecondCall) {
  accessor.m_succeeds = false;
  const Node direct(entity);
  EXPECT_TRUE(find(direct).isNull());
  accessor.m_succeeds = true;
  EXPECT_TRUE(find(direct).isNull());
  EXPECT_EQ(accessor.calls(), 1u);
  // An id that opens no object cannot be filled either, and is not asked for.
  const Node erased(nullptr);
  EXPECT_TRUE(find(erased).isNull());
  EXPECT_EQ(accessor.calls(), 1u);
}

TEST_F(SectionGeometryCache, TwoThreadsAskingForANewKeyShareOneFill) {
  std::atomic<OdInt32>& threads = odThreadsCounter();
  const OdInt32 before = threads.load();
  threads.store(2);
  accessor.m_held = true;
  const Node direct(entity);
  OdRxObjectPtr first;
  OdRxObjectPtr second;
  std::thread filling([&] { first = find(direct); });
  accessor.waitUntilEntered();
  std::thread waiting([&] { second = find(direct); });
  // Gives the second request time to reach the slot the first one holds.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  accessor.release();
  filling.join();
  waiting.join();
  threads.store(before);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(second.get(), first.get());
  EXPECT_EQ(accessor.calls(), 1u);
}

} // namespace
