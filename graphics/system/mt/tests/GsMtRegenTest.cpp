#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/system/mt/OdGsMtBatching.h"
#include "graphics/system/mt/OdGsMtContext.h"
#include "graphics/system/mt/OdGsMtServices.h"
#include "graphics/system/mt/tests/GsMtFixture.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsGridBlock.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxGlobalState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// What the threads-counter hook saw, chained to the hook installed before.
struct HookLog {
  struct Call {
    bool increase;
    OdUInt32 count;
    std::vector<OdUInt32> ids;
  };
  static inline std::vector<Call> calls;
  static inline OdRxThreadsCounterHook previous = nullptr;
  static void record(bool increase, OdUInt32 count, const OdUInt32* ids) {
    calls.push_back(Call{increase, count, std::vector<OdUInt32>(ids, ids + count)});
    if (previous)
      previous(increase, count, ids);
  }
};

class HookScope {
public:
  HookScope() {
    HookLog::calls.clear();
    HookLog::previous = odrxGetGlobalState().threadsCounterHook.exchange(&HookLog::record);
  }
  ~HookScope() { odrxGetGlobalState().threadsCounterHook = HookLog::previous; }
};

// A 200 × 200 device showing world (0, 0)-(100, 100), a model with the test accessor, and a block
// of `count` entities in a 40-column grid; entities draw on any thread unless single-thread-only.
class GsMtRegenScene : public OdTestGsGridBlock {
public:
  explicit GsMtRegenScene(OdTestGsDevice& device, OdGsViewImplPtr view)
      : m_device(device), m_view(std::move(view)) {
    m_model.setEntityAccessor(&m_accessor);
    m_device.setUserGiContext(&m_context);
  }
  ~GsMtRegenScene() {
    m_view->eraseAll();
    m_model.deleteAllNodes();
    odTestGsOpenable().clear();
    m_device.setUserGiContext(nullptr);
  }

  // Persistent entities have the ids odTestGsStub(1000 + i), opened through the model.
  void makeBlock(int count, std::set<int> singleThread = {}, bool persistent = false) {
    m_drawnBy.assign(std::size_t(count), 0);
    m_model.setOpenDrawableFn(&odTestGsOpen);
    makeGridBlock(
        count,
        [&](int i) {
          OdTestGsDrawablePtr entity =
              odTestNewGsDrawable(persistent ? odTestGsStub(1000 + std::uintptr_t(i)) : nullptr);
          if (persistent)
            odTestGsOpenable()[entity->id()] = entity.get();
          entity->m_regenFlags = singleThread.count(i) ? 0 : 1;
          return entity;
        },
        [this](int i) {
          m_drawnBy[std::size_t(i)] = static_cast<OdUInt32>(gettid());
          if (m_probe)
            m_probe(i);
        });
    m_view->add(m_block.get(), &m_model);
  }

  OdGsEntityNode* node(int index) const {
    return dynamic_cast<OdGsEntityNode*>(m_entities[std::size_t(index)]->gsNode());
  }
  OdTestRasterizer paint() const {
    OdTestRasterizer grid(200, 200);
    m_device.paint(grid);
    return grid;
  }

  OdTestGsDevice& m_device;
  OdGsViewImplPtr m_view;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdTestGsAccessor> m_accessor;
  OdStaticRxObject<OdGsBaseModel> m_model;
  std::vector<OdUInt32> m_drawnBy; // the thread that last drew each entity
  std::function<void(int)> m_probe;
};

class GsMtRegen : public GsMtFixture {
protected:
  explicit GsMtRegen(bool withPool = true) : GsMtFixture(withPool) {
    m_device->onSize(OdGsDeviceRect{0, 200, 200, 0});
    OdGsViewImplPtr view = OdGsViewImpl::cast(m_device->createView().get());
    m_device->addView(view.get());
    view->setViewport(OdGsDeviceRect{0, 200, 200, 0});
    view->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100, 100);
    m_scene = std::make_unique<GsMtRegenScene>(*m_device, view);
  }
  ~GsMtRegen() override { m_scene.reset(); }

  struct Result {
    std::vector<OdTestGsDrawn> frame;
    std::vector<OdGeExtents3d> nodeExtents;
    OdGeExtents3d containerExtents;
    OdTestRasterizer raster{200, 200};
  };
  // Every entity regenerated; the entity list is built anew unless kept.
  Result regenerate(bool multithreaded, bool keepList = false) {
    m_device->setOptions(OdGsBaseVectorizeDevice::kMtRegen, multithreaded);
    if (keepList) {
      for (std::size_t i = 0; i < m_scene->m_entities.size(); ++i)
        m_scene->node(int(i))->invalidate(m_scene->container(), nullptr, 0);
      m_scene->container()->setViewportValid(false);
    } else
      m_scene->m_model.invalidate(OdGsModel::kInvalidateAll);
    m_device->invalidate();
    m_device->update();
    Result result;
    result.frame = m_device->frame();
    for (std::size_t i = 0; i < m_scene->m_entities.size(); ++i) {
      OdGeExtents3d extents;
      m_scene->node(int(i))->extents(extents);
      result.nodeExtents.push_back(extents);
    }
    m_scene->container()->extents(result.containerExtents);
    result.raster = m_scene->paint();
    return result;
  }

  std::unique_ptr<GsMtRegenScene> m_scene;
};

class GsMtRegenWithoutPool : public GsMtRegen {
protected:
  GsMtRegenWithoutPool() : GsMtRegen(false) {}
};

bool sameExtents(const OdGeExtents3d& a, const OdGeExtents3d& b) {
  return a.minPoint().isEqualTo(b.minPoint()) && a.maxPoint().isEqualTo(b.maxPoint());
}

TEST_F(GsMtRegen, AThousandEntitiesOnFourThreadsGiveTheSingleThreadResult) {
  TestThreadPoolCounts counts(4, 2);
  HookScope hooks;
  m_scene->makeBlock(1000, {7, 300, 999});
  const Result single = regenerate(false);
  EXPECT_TRUE(HookLog::calls.empty());
  ASSERT_EQ(single.frame.size(), 1000u);

  // A probe finds the count raised and the cache locks entered on a pool thread.
  std::atomic<int> countSeen{0};
  std::atomic<bool> locksEntered{false};
  m_scene->m_probe = [&](int index) {
    if (index != 500)
      return;
    countSeen = odThreadsCounter().load();
    OdMutexAux& lock = m_scene->m_model.support().nodesLock();
    locksEntered = lock.enter();
    if (locksEntered)
      lock.leave();
  };
  m_scene->m_accessor.m_log.clear();
  const Result multi = regenerate(true);
  EXPECT_EQ(m_device->threadCount(0), 4);
  EXPECT_EQ(countSeen.load(), 2);
  EXPECT_TRUE(locksEntered.load());
  EXPECT_EQ(odThreadsCounter().load(), 1);
  EXPECT_EQ(m_scene->m_model.support().mutexPool().usedBucketCount(), 0u);
  ASSERT_EQ(HookLog::calls.size(), 2u);
  EXPECT_TRUE(HookLog::calls[0].increase);
  EXPECT_EQ(HookLog::calls[0].count, 4u);
  EXPECT_FALSE(HookLog::calls[1].increase);
  EXPECT_EQ(HookLog::calls[1].ids, HookLog::calls[0].ids);
  const std::vector<OdUInt32>& ids = HookLog::calls[0].ids;
  EXPECT_EQ(std::set<OdUInt32>(ids.begin(), ids.end()).size(), 4u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), static_cast<OdUInt32>(gettid())), 0);
  // Every entity was drawn on a pool thread; the single-thread-only ones on thread 0's.
  for (std::size_t i = 0; i < m_scene->m_drawnBy.size(); ++i)
    ASSERT_NE(std::find(ids.begin(), ids.end(), m_scene->m_drawnBy[i]), ids.end()) << i;
  for (const int index : {7, 300, 999})
    EXPECT_EQ(m_scene->m_drawnBy[std::size_t(index)], ids[0]);
  // The databases went into multithreaded mode and out; each thread began and ended.
  const std::vector<std::string>& log = m_scene->m_accessor.m_log;
  EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), 4);
  EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 4);
  EXPECT_TRUE(m_device->m_errors.empty());

  // A run over the built list shares it out at once, with the same result.
  const int drawsBefore = m_scene->m_entities[0]->m_worldDraws;
  const Result shared = regenerate(true, true);
  EXPECT_TRUE(m_scene->container()->hasFlag(OdGsContainerNode::kListBuilt));
  EXPECT_EQ(m_scene->m_entities[0]->m_worldDraws, drawsBefore + 1);
  ASSERT_EQ(HookLog::calls.size(), 4u);
  for (const int index : {7, 300, 999})
    EXPECT_EQ(m_scene->m_drawnBy[std::size_t(index)], HookLog::calls[2].ids[0]);
  EXPECT_EQ(shared.raster.litPixels(), single.raster.litPixels());

  // The same primitives (in the order the spatial index gives), extents and pixels as the
  // single-thread run.
  auto pointsOf = [](const std::vector<OdTestGsDrawn>& frame) {
    std::vector<std::vector<double>> all;
    for (const OdTestGsDrawn& drawn : frame) {
      std::vector<double> coordinates;
      for (const OdGePoint3d& point : drawn.primitive.points)
        coordinates.insert(coordinates.end(), {point.x, point.y, point.z});
      all.push_back(coordinates);
    }
    std::sort(all.begin(), all.end());
    return all;
  };
  EXPECT_EQ(pointsOf(multi.frame), pointsOf(single.frame));
  for (std::size_t i = 0; i < single.nodeExtents.size(); ++i)
    EXPECT_TRUE(sameExtents(multi.nodeExtents[i], single.nodeExtents[i]))
        << i << " " << multi.nodeExtents[i].minPoint().x << "," << multi.nodeExtents[i].minPoint().y
        << " " << multi.nodeExtents[i].maxPoint().x << "," << multi.nodeExtents[i].maxPoint().y
        << " vs " << single.nodeExtents[i].minPoint().x << "," << single.nodeExtents[i].minPoint().y
        << " " << single.nodeExtents[i].maxPoint().x << "," << single.nodeExtents[i].maxPoint().y;
  ASSERT_TRUE(single.containerExtents.isValidExtents());
  EXPECT_TRUE(sameExtents(multi.containerExtents, single.containerExtents));
  EXPECT_EQ(multi.raster.litPixels(), single.raster.litPixels());
}

TEST_F(GsMtRegen, EntitiesRegeneratedOnPoolThreadsAreMarkedOnTheirStubs) {
  TestThreadPoolCounts counts(3, 3);
  OdTestGsStubQueries stubs;
  for (std::uintptr_t i = 0; i < 30; ++i)
    stubs.m_records[odTestGsStub(1000 + i)] = OdTestGsStubQueries::Record();
  m_scene->makeBlock(30, {}, true);
  regenerate(false);
  for (std::uintptr_t i = 0; i < 30; ++i)
    EXPECT_EQ(stubs.m_records[odTestGsStub(1000 + i)].flags, 0u) << i;
  regenerate(true);
  for (std::uintptr_t i = 0; i < 30; ++i)
    EXPECT_EQ(stubs.m_records[odTestGsStub(1000 + i)].flags, OdUInt32(OdGsStubQueries::kNoLock))
        << i;
  EXPECT_EQ(m_device->frame().size(), 30u);
}

TEST_F(GsMtRegen, AnErrorLeavingAThreadIsReportedAndTheRunStillEnds) {
  TestThreadPoolCounts counts(4, 4);
  HookScope hooks;
  m_scene->makeBlock(200);
  m_scene->m_accessor.m_beginThreadFailures = 1;
  m_scene->m_accessor.m_log.clear();
  regenerate(true);
  // Every thread began, also those that found no work; the refused one ends nothing, and its
  // share is drawn all the same.
  const std::vector<std::string>& log = m_scene->m_accessor.m_log;
  EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), 4);
  EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 3);
  EXPECT_EQ(m_device->frame().size(), 200u);
  int escaped = 0;
  for (const OdTestGsDevice::Error& error : m_device->m_errors)
    if (error.code == eInvalidInput) {
      ++escaped;
      EXPECT_EQ(error.drawableId, nullptr);
    }
  EXPECT_EQ(escaped, 1);
  EXPECT_EQ(odThreadsCounter().load(), 1);
  ASSERT_EQ(HookLog::calls.size(), 2u);
  EXPECT_FALSE(HookLog::calls[1].increase);
  // The next update runs without errors.
  m_device->m_errors.clear();
  regenerate(true);
  EXPECT_TRUE(m_device->m_errors.empty());
  EXPECT_EQ(m_device->frame().size(), 200u);
}

TEST_F(GsMtRegenWithoutPool, WithoutAPoolEverythingStaysOnTheCallingThread) {
  HookScope hooks;
  m_scene->makeBlock(50);
  std::atomic<int> highest{0};
  m_scene->m_probe = [&](int) { highest = std::max(highest.load(), odThreadsCounter().load()); };
  regenerate(true);
  EXPECT_EQ(highest.load(), 1);
  EXPECT_TRUE(HookLog::calls.empty());
  EXPECT_EQ(m_device->threadCount(0), 1);
  for (const OdUInt32 id : m_scene->m_drawnBy)
    EXPECT_EQ(id, static_cast<OdUInt32>(gettid()));
  EXPECT_EQ(m_device->frame().size(), 50u);
}

TEST_F(GsMtRegen, OnePoolThreadStaysSingleThreaded) {
  HookScope hooks;
  TestThreadPoolCounts counts(1, 1);
  m_scene->makeBlock(20);
  regenerate(true);
  EXPECT_TRUE(HookLog::calls.empty());
  EXPECT_EQ(m_scene->m_drawnBy[0], static_cast<OdUInt32>(gettid()));
  EXPECT_EQ(m_device->frame().size(), 20u);
}

TEST_F(GsMtRegen, ABuiltButEmptyListNeverGoesMultithreaded) {
  HookScope hooks;
  TestThreadPoolCounts counts(4, 4);
  m_scene->makeBlock(0);
  regenerate(true); // the first pool thread lists nothing
  ASSERT_NE(m_scene->container(), nullptr);
  EXPECT_TRUE(m_scene->container()->hasFlag(OdGsContainerNode::kListBuilt));
  EXPECT_EQ(HookLog::calls.size(), 2u);
  HookLog::calls.clear();
  regenerate(true, true);
  EXPECT_TRUE(m_scene->container()->hasFlag(OdGsContainerNode::kListBuilt));
  EXPECT_TRUE(HookLog::calls.empty());
  EXPECT_EQ(m_device->threadCount(0), 1);
}

TEST_F(GsMtRegen, MarshalledCallsRunOnTheWaitingThreadOneAtATime) {
  TestThreadPoolCounts counts(4, 4);
  m_scene->makeBlock(40);
  const OdUInt32 mainThread = static_cast<OdUInt32>(gettid());
  struct Call {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> elsewhere{0};
    std::atomic<int> made{0};
    OdUInt32 mainThread = 0;
  } calls;
  calls.mainThread = mainThread;
  m_scene->m_probe = [&](int index) {
    if (index % 10 != 0)
      return;
    OdRxExecuteOnMainThreadHook hook = odrxGetGlobalState().executeOnMainThreadHook.load();
    ASSERT_NE(hook, nullptr);
    hook(
        [](void* argument) {
          auto& call = *static_cast<Call*>(argument);
          if (call.inside.fetch_add(1) != 0)
            ++call.overlaps;
          if (static_cast<OdUInt32>(gettid()) != call.mainThread)
            ++call.elsewhere;
          std::this_thread::yield();
          call.inside.fetch_sub(1);
          ++call.made;
        },
        &calls);
  };
  regenerate(true);
  EXPECT_EQ(calls.made.load(), 4);
  EXPECT_EQ(calls.overlaps.load(), 0);
  EXPECT_EQ(calls.elsewhere.load(), 0);
  EXPECT_EQ(odrxGetGlobalState().executeOnMainThreadHook.load(), nullptr);
}

// Two devices regenerated at once, each on threads of its own from a driving thread of its own:
// a call a thread hands over runs on its own run's driving thread, and both runs end.
TEST_F(GsMtRegen, TwoRunsAtOnceServeTheCallsOfTheirOwnThreads) {
  TestThreadPoolCounts counts(3, 3);
  OdTestGsDevicePtr otherDevice(dynamic_cast<OdTestGsDevice*>(m_module->createDevice().get()));
  otherDevice->onSize(OdGsDeviceRect{0, 200, 200, 0});
  OdGsViewImplPtr otherView = OdGsViewImpl::cast(otherDevice->createView().get());
  otherDevice->addView(otherView.get());
  otherView->setViewport(OdGsDeviceRect{0, 200, 200, 0});
  otherView->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100,
                     100);
  auto other = std::make_unique<GsMtRegenScene>(*otherDevice, otherView);

  struct Calls {
    std::atomic<OdUInt32> driver{0};
    std::atomic<int> made{0};
    std::atomic<int> elsewhere{0};
  };
  Calls calls[2];
  // Each run's threads wait (up to a few seconds) until the other run's have begun, so that both
  // hand calls over while both run.
  std::atomic<int> begun{0};
  const auto probeOf = [&](int run) {
    return [&, run](int index) {
      if (index % 10 != 0)
        return;
      if (index == 0) {
        begun.fetch_add(1);
        for (int wait = 0; wait < 5000 && begun.load() < 2; ++wait)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      OdRxExecuteOnMainThreadHook hook = odrxGetGlobalState().executeOnMainThreadHook.load();
      ASSERT_NE(hook, nullptr);
      hook(
          [](void* argument) {
            auto& own = *static_cast<Calls*>(argument);
            if (static_cast<OdUInt32>(gettid()) != own.driver.load())
              ++own.elsewhere;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++own.made;
          },
          &calls[run]);
    };
  };
  m_scene->makeBlock(40);
  m_scene->m_probe = probeOf(0);
  other->makeBlock(40);
  other->m_probe = probeOf(1);
  calls[0].driver = static_cast<OdUInt32>(gettid());
  otherDevice->setOptions(OdGsBaseVectorizeDevice::kMtRegen, true);
  std::thread driver([&] {
    calls[1].driver = static_cast<OdUInt32>(gettid());
    otherDevice->invalidate();
    otherDevice->update();
  });
  regenerate(true);
  driver.join();
  EXPECT_EQ(begun.load(), 2);
  for (const Calls& run : calls) {
    EXPECT_EQ(run.made.load(), 4);
    EXPECT_EQ(run.elsewhere.load(), 0);
  }
  EXPECT_EQ(otherDevice->frame().size(), 40u);
  EXPECT_EQ(odThreadsCounter().load(), 1);
  EXPECT_EQ(odrxGetGlobalState().executeOnMainThreadHook.load(), nullptr);
  other.reset();
  otherDevice.release();
}

// A stopped run reports the entities it did not process and leaves the container out of date:
// the next update draws them.
TEST_F(GsMtRegen, AnAbortReportsTheEntitiesNotProcessedAndTheNextUpdateDrawsThem) {
  TestThreadPoolCounts counts(2, 2);
  m_scene->makeBlock(200);
  // The fourth entity drawn, on whichever thread: no thread can finish the others first.
  std::atomic<int> drawn{0};
  m_scene->m_probe = [&](int) {
    if (drawn.fetch_add(1) == 3)
      m_scene->m_context.m_regenAbort = true;
  };
  m_device->setOptions(OdGsBaseVectorizeDevice::kMtRegen, true);
  m_device->update();
  m_scene->m_context.m_regenAbort = false;
  ASSERT_FALSE(m_device->m_errors.empty());
  const OdTestGsDevice::Error& report = m_device->m_errors.back();
  EXPECT_EQ(report.drawableId, nullptr);
  const std::string text = std::string(report.text.ansiChars());
  const std::string prefix = "priority={0} Incomplete MT update: ";
  ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
  int missing = 0, total = 0, processed = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + prefix.size(),
                        "%d entities are not processed. Top level nodes: %d, processed: %d. ",
                        &missing, &total, &processed),
            3)
      << text;
  EXPECT_EQ(total, 200);
  EXPECT_EQ(missing, total - processed);
  EXPECT_LT(processed, 200);
  EXPECT_EQ(text.substr(text.size() - 3), ". \n");
  EXPECT_EQ(std::string(odgsIncompleteMtUpdateText(200, 7).ansiChars()),
            "priority={0} Incomplete MT update: 193 entities are not processed. Top level "
            "nodes: 200, processed: 7. \n");
  const OdUInt32 id = m_scene->m_view->localViewId(&m_scene->m_model);
  EXPECT_NE(m_scene->container()->viewportState(id) & OdGsContainerNode::kViewportInvalid, 0u);
  // Those drawn before the stop are not drawn again.
  drawn = 0;
  m_scene->m_probe = [&](int) { drawn.fetch_add(1); };
  m_device->update();
  EXPECT_GT(drawn.load(), 0);
  EXPECT_LT(drawn.load(), 200);
  EXPECT_EQ(m_device->frame().size(), 200u);
  EXPECT_EQ(m_scene->container()->viewportState(id) & OdGsContainerNode::kViewportInvalid, 0u);
  for (int i = 0; i < 200; ++i) {
    OdGeExtents3d extents;
    EXPECT_TRUE(m_scene->node(i)->extents(extents)) << i;
  }
}

// Answers whether to stop as the test context does; the questions asked on the thread that drives
// the run stop it from the `stopAfter`th on, and note the run's progress as that thread sees it.
class DriverAskedContext : public OdTestGiContext {
public:
  bool regenAbort() const override {
    if (static_cast<OdUInt32>(gettid()) == m_driver) {
      OdInt32 processed = -1;
      if (odgsMtWaitedProgress(processed))
        m_seenProcessed = std::max(m_seenProcessed.load(), processed);
      if (++m_asked >= m_stopAfter)
        const_cast<DriverAskedContext*>(this)->m_regenAbort = true;
    }
    return OdTestGiContext::regenAbort();
  }
  OdUInt32 m_driver = static_cast<OdUInt32>(gettid());
  int m_stopAfter = 1 << 30;
  mutable std::atomic<int> m_asked{0};
  mutable std::atomic<OdInt32> m_seenProcessed{-1};
};

// While the pool's threads draw, the thread that waits for them asks its context now and then
// (a host serves its window from that question), sees how many entities are drawn, and its
// answer stops the threads.
TEST_F(GsMtRegen, TheWaitingThreadAsksItsContextAndItsAnswerStopsTheThreads) {
  TestThreadPoolCounts counts(2, 2);
  m_scene->makeBlock(200);
  OdStaticRxObject<DriverAskedContext> context;
  m_device->setUserGiContext(&context);
  struct Restore {
    GsMtRegenScene& scene;
    ~Restore() { scene.m_device.setUserGiContext(&scene.m_context); }
  } restore{*m_scene};
  // Each entity waits (2 s at most in all) until the waiting thread has asked that often.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::atomic<int> drawn{0};
  m_scene->m_probe = [&](int) {
    const int questions = drawn.fetch_add(1) < 10 ? 2 : 4;
    while (context.m_asked.load() < questions && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  context.m_stopAfter = 4;
  m_device->setOptions(OdGsBaseVectorizeDevice::kMtRegen, true);
  m_device->update();
  EXPECT_GE(context.m_asked.load(), 4);
  EXPECT_GE(context.m_seenProcessed.load(), 1);
  EXPECT_LT(drawn.load(), 200);
  OdInt32 processed = 0;
  EXPECT_FALSE(odgsMtWaitedProgress(processed));
  // Stopped: the run reports what it left.
  ASSERT_FALSE(m_device->m_errors.empty());
  EXPECT_NE(std::string(m_device->m_errors.back().text.ansiChars()).find("Incomplete MT update"),
            std::string::npos);
}

// Initial shares, seen in the slots' queues before a run.
// A run prepared (not started) over a container of the entities, its list built or not: the
// queues of the slots can be read before any thread works.
class GsMtDistribution : public GsMtRegen {
protected:
  using Body = std::function<void(OdGsMtContextImpl*, OdGsContainerNode&, OdGsBaseVectorizer&)>;
  void prepared(OdInt32 poolThreads, int entities, std::set<int> singleThread, bool built,
                const Body& body) {
    TestThreadPoolCounts counts(poolThreads, poolThreads);
    m_device->setOptions(OdGsBaseVectorizeDevice::kMtRegen, true);
    m_device->update(); // makes the device's pool services
    std::vector<OdTestGsDrawablePtr> drawables;
    for (int i = 0; i < entities; ++i) {
      drawables.push_back(odTestNewGsDrawable());
      drawables.back()->m_regenFlags = singleThread.count(i) ? 0 : 1;
      drawables.back()->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
    }
    OdTestGsDrawablePtr block = odTestNewGsDrawable();
    block->m_worldDraw = [this, &drawables](OdGiWorldDraw* draw) {
      for (std::size_t i = 0; i < drawables.size(); ++i) {
        draw->geometry().draw(drawables[i].get());
        if (m_afterListed)
          m_afterListed(int(i));
      }
      return true;
    };
    OdGsContainerNode container(&m_scene->m_model, block.get());
    if (built) {
      for (const OdTestGsDrawablePtr& entity : drawables)
        container.addEntity(entity.get(), false);
      container.setFlags(OdGsContainerNode::kListBuilt);
    }
    auto& view = dynamic_cast<OdGsBaseVectorizeView&>(*m_scene->m_view);
    OdGsBaseVectorizer& vectorizer = *view.getVectorizer(true);
    m_scene->m_model.addView(m_scene->m_view.get());
    {
      OdGsSharedUpdateData shared(container, *m_scene->m_view);
      OdGsUpdateContext context(vectorizer, shared);
      OdSmartPtr<OdGsMtContextImpl> run = OdGsMtContextImpl::create(context, container);
      body(run.get(), container, vectorizer);
    }
    view.releaseVectorizer(&vectorizer);
    container.clearEntities();
    m_scene->m_model.deleteAllNodes();
    m_scene->m_model.removeView(m_scene->m_view.get());
    EXPECT_EQ(odThreadsCounter().load(), 1);
  }
  // The positions of the splittable items in each slot's queue, and the count of other items.
  static std::vector<OdUInt32> splittableShares(OdGsMtContextImpl& run, OdUInt32& others) {
    std::vector<OdUInt32> result;
    others = 0;
    for (OdUInt32 i = 0; i < run.threadCount(); ++i) {
      OdGsMtQueue& queue = *run.scheduler().slot(i).queue;
      OdUInt32 nodes = 0;
      OdGsMtQueueItemArray items;
      queue.collectSplittable(items);
      for (const OdGsMtQueueItemPtr& item : items)
        nodes += item->count();
      others += queue.size() - static_cast<OdUInt32>(items.size());
      result.push_back(nodes);
    }
    return result;
  }
  std::function<void(int)> m_afterListed; // after the block listed entity i

  std::vector<OdUInt32> shares(OdInt32 poolThreads, int entities, std::set<int> singleThread,
                               bool& madeContext, OdUInt32& singleThreadItems) {
    std::vector<OdUInt32> result;
    singleThreadItems = 0;
    prepared(poolThreads, entities, std::move(singleThread), true,
             [&](OdGsMtContextImpl* run, OdGsContainerNode&, OdGsBaseVectorizer&) {
               madeContext = run != nullptr;
               if (run)
                 result = splittableShares(*run, singleThreadItems);
             });
    return result;
  }
};

TEST_F(GsMtDistribution, SharesAreEvenWithTheFirstOnesOneLarger) {
  struct Case {
    OdInt32 threads;
    int entities;
    std::set<int> singleThread;
    std::vector<OdUInt32> shares;
    OdUInt32 singleThreadItems;
  };
  const Case cases[] = {
      {2, 5, {}, {3, 2}, 0},     {4, 10, {}, {3, 3, 2, 2}, 0},
      {2, 8, {0}, {4, 4}, 1},    // one single-thread node: below half a share
      {2, 8, {0, 5}, {0, 8}, 1}, // two: thread 0 gets no share
      {3, 4, {}, {2, 1, 1}, 0},
  };
  for (const Case& row : cases) {
    bool made = false;
    OdUInt32 singleThreadItems = 0;
    EXPECT_EQ(shares(row.threads, row.entities, row.singleThread, made, singleThreadItems),
              row.shares)
        << row.threads << " " << row.entities;
    EXPECT_TRUE(made);
    EXPECT_EQ(singleThreadItems, row.singleThreadItems) << row.entities;
  }
  bool made = true;
  OdUInt32 singleThreadItems = 0;
  EXPECT_TRUE(shares(1, 5, {}, made, singleThreadItems).empty());
  EXPECT_FALSE(made);
  EXPECT_TRUE(shares(4, 0, {}, made, singleThreadItems).empty());
  EXPECT_FALSE(made);
}

} // namespace

namespace {

using GsMtBatching = GsMtDistribution;

TEST_F(GsMtBatching, TheListBuilderHandsOverBatchesOfTheThreadCountToOneRunningItem) {
  prepared(4, 100, {}, false,
           [this](OdGsMtContextImpl* run, OdGsContainerNode& container, OdGsBaseVectorizer&) {
             ASSERT_NE(run, nullptr);
             OdGsMtScheduler& scheduler = run->scheduler();
             WorldDrawContListMT builder(scheduler, container,
                                         &scheduler.startContext()->sharedData().rootState());
             std::vector<const OdGsMtQueueNodesDyn*> running;
             std::vector<OdUInt32> counts;
             m_afterListed = [&](int) {
               running.push_back(builder.runningQueue());
               counts.push_back(running.back() ? running.back()->count() : 0u);
             };
             container.buildEntityList(*scheduler.slot(0).vectorizer, &builder);
             ASSERT_EQ(running.size(), 100u);
             EXPECT_EQ(running[2], nullptr);
             ASSERT_NE(running[3], nullptr); // the 4th node starts the first hand-over
             EXPECT_EQ(counts[3], 4u);
             EXPECT_EQ(running[7], running[3]); // later batches extend it
             EXPECT_EQ(counts[7], 8u);
             EXPECT_EQ(builder.runningQueue()->count(), 100u);
             EXPECT_TRUE(builder.runningQueue()->producerActive());

             builder.handOver(true);
             EXPECT_FALSE(builder.runningQueue()->producerActive());
             // 6 positions stay; 94 are cut into 24, 24, 23 and 23 for threads 1, 2, 3 and 0.
             EXPECT_EQ(builder.runningQueue()->count(), 6u);
             OdUInt32 others = 0;
             EXPECT_EQ(GsMtDistribution::splittableShares(*run, others),
                       (std::vector<OdUInt32>{23, 24, 24, 23}));
             EXPECT_EQ(others, 3u); // the running item, offered to the three idle threads
           });
}

TEST_F(GsMtBatching, SingleThreadOnlyEntitiesMakeNoBatchAndGoToThreadZero) {
  prepared(4, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false,
           [](OdGsMtContextImpl* run, OdGsContainerNode& container, OdGsBaseVectorizer&) {
             ASSERT_NE(run, nullptr);
             OdGsMtScheduler& scheduler = run->scheduler();
             {
               WorldDrawContListMT builder(scheduler, container,
                                           &scheduler.startContext()->sharedData().rootState());
               container.buildEntityList(*scheduler.slot(0).vectorizer, &builder);
               EXPECT_EQ(builder.runningQueue(), nullptr);
             } // the final hand-over
             EXPECT_EQ(container.entityCount(), 10u);
             OdUInt32 others = 0;
             EXPECT_EQ(GsMtDistribution::splittableShares(*run, others),
                       (std::vector<OdUInt32>{0, 0, 0, 0}));
             EXPECT_EQ(others, 1u);
             OdGsMtQueueItemPtr front;
             ASSERT_TRUE(scheduler.slot(0).queue->front(front));
             ASSERT_TRUE(front->holdsNodes());
             EXPECT_TRUE(static_cast<OdGsMtQueueNodesBase*>(front.get())->isSingleThreaded());
           });
}

// Threads woken with work in their queues have left their first wait but not yet taken the lock
// again when the last busy thread runs out of work, or ends: the run goes on until they took it.
TEST_F(GsMtBatching, WorkQueuedForWokenThreadsKeepsTheRunGoing) {
  for (const bool byExit : {false, true}) {
    prepared(4, 1, {}, true,
             [byExit](OdGsMtContextImpl* run, OdGsContainerNode&, OdGsBaseVectorizer&) {
               ASSERT_NE(run, nullptr);
               OdGsMtScheduler& scheduler = run->scheduler();
               scheduler.setRunningThreads(4);
               // Thread 0's share went to an idle thread (as the running item of a list does).
               OdGsMtQueueItemPtr share;
               ASSERT_TRUE(scheduler.slot(0).queue->front(share));
               scheduler.slot(0).queue->clear();
               scheduler.slot(1).queue->insertItem(share.get(), false);
               for (OdUInt32 i = 1; i < 4; ++i) {
                 ASSERT_TRUE(scheduler.slot(i).idle);
                 scheduler.slot(i).firstRun = false;
               }
               if (byExit) {
                 scheduler.onThreadExit(0);
               } else {
                 scheduler.slot(0).event->set(); // its own wait returns at once
                 EXPECT_TRUE(scheduler.waitForWork(0));
               }
               EXPECT_FALSE(scheduler.isFinished()) << byExit;
               EXPECT_EQ(share->count(), 1u);
             });
  }
}

} // namespace
