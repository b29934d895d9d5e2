#include "runtime/system/ExThreadPoolModule.h"

#include "runtime/system/ExProgramModules.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

// A module object outside a module table: stopped and deleted at the end, as the linker does.
struct PoolDeleter {
  void operator()(ExThreadPoolModule* pool) const {
    pool->uninitApp();
    pool->deleteModule();
  }
};
using PoolPtr = std::unique_ptr<ExThreadPoolModule, PoolDeleter>;

PoolPtr newPool() {
  auto* pool = static_cast<ExThreadPoolModule*>(ExThreadPoolModule::createModule(u"ThreadPool"));
  pool->initApp();
  return PoolPtr(pool);
}

// Binds the calling thread to its first `count` usable cores for the life of the scope.
class AffinityScope {
public:
  explicit AffinityScope(int count) {
    sched_getaffinity(0, sizeof(m_saved), &m_saved);
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (CPU_ISSET(cpu, &m_saved)) {
        CPU_SET(cpu, &narrowed);
        ++taken;
      }
    }
    sched_setaffinity(0, sizeof(narrowed), &narrowed);
  }
  ~AffinityScope() { sched_setaffinity(0, sizeof(m_saved), &m_saved); }
  AffinityScope(const AffinityScope&) = delete;
  AffinityScope& operator=(const AffinityScope&) = delete;

private:
  cpu_set_t m_saved;
};

// Records each run: parameter and thread; holds every run until as many have started as asked
// (or the wait gives up), so that the runs are seen side by side.
class RecordingAtom : public OdApcAtom {
public:
  void addReference() override {}
  void releaseReference() override {}

  explicit RecordingAtom(int together = 1) : m_together(together) {}
  void apcEntryPoint(OdIntPtr parameter) override {
    std::unique_lock<std::mutex> lock(m_lock);
    m_parameters.push_back(parameter);
    m_threads.insert(gettid());
    ++m_started;
    m_allStarted.notify_all();
    m_allStarted.wait_for(lock, std::chrono::seconds(5),
                          [this] { return m_started >= m_together; });
    if (parameter < 0)
      throw std::runtime_error("an atom that fails");
  }

  std::mutex m_lock;
  std::condition_variable m_allStarted;
  std::vector<OdIntPtr> m_parameters;
  std::set<pid_t> m_threads;
  int m_started = 0;
  int m_together;
};

TEST(ExThreadPoolModule, ThreadCountsFollowTheCoresTheThreadMayUse) {
  const PoolPtr pool = newPool();
  const OdInt32 usable = ExThreadPoolModule::usableProcessorCount();
  ASSERT_GE(usable, 1);
  EXPECT_EQ(pool->processorCount(), std::min(usable, ExThreadPoolModule::kMaxThreads));
  struct Row {
    int cores;
    OdInt32 first;
    OdInt32 bounded;
  };
  for (const Row& row : {Row{1, 1, 1}, Row{2, 2, 1}, Row{3, 3, 2}}) {
    if (row.cores > usable)
      continue;
    SCOPED_TRACE(row.cores);
    const AffinityScope bound(row.cores);
    EXPECT_EQ(ExThreadPoolModule::usableProcessorCount(), row.cores);
    EXPECT_EQ(pool->processorCount(), row.first);
    EXPECT_EQ(pool->boundedThreadCount(), row.bounded);
  }
  if (usable > ExThreadPoolModule::kMaxThreads) {
    EXPECT_EQ(pool->processorCount(), ExThreadPoolModule::kMaxThreads);
    EXPECT_EQ(pool->boundedThreadCount(), ExThreadPoolModule::kMaxThreads / 2);
  }
}

TEST(ExThreadPoolModule, AQueueRunsEveryAtomOnceSideBySideAndWaitsForThemAll) {
  const PoolPtr pool = newPool();
  const OdInt32 threads = pool->processorCount();
  RecordingAtom atom(threads);
  {
    const OdApcQueuePtr queue = pool->createQueue();
    for (OdInt32 i = 0; i < threads; ++i)
      queue->post(&atom, i);
    queue->wait();
    std::lock_guard<std::mutex> lock(atom.m_lock);
    EXPECT_EQ(atom.m_started, threads);
    std::multiset<OdIntPtr> seen(atom.m_parameters.begin(), atom.m_parameters.end());
    for (OdInt32 i = 0; i < threads; ++i)
      EXPECT_EQ(seen.count(i), 1u) << i;
    // Each run waited for the others: every one had a thread of its own.
    EXPECT_EQ(atom.m_threads.size(), static_cast<std::size_t>(threads));
  }
  EXPECT_LE(pool->workerCount(), threads);
  // The workers stay for the next queue.
  const OdInt32 workers = pool->workerCount();
  RecordingAtom again;
  const OdApcQueuePtr queue = pool->createQueue();
  queue->post(&again, 7);
  queue->wait();
  EXPECT_EQ(again.m_parameters, std::vector<OdIntPtr>{7});
  EXPECT_EQ(pool->workerCount(), workers);
  pool->uninitApp();
  EXPECT_EQ(pool->workerCount(), 0);
}

// Each atom of the outer queue posts to a queue of its own and waits there.
class NestingAtom : public OdApcAtom {
public:
  void addReference() override {}
  void releaseReference() override {}

  NestingAtom(ExThreadPoolModule& pool, RecordingAtom& inner) : m_pool(pool), m_inner(inner) {}
  void apcEntryPoint(OdIntPtr parameter) override {
    const OdApcQueuePtr queue = m_pool.createQueue();
    for (int i = 0; i < 3; ++i)
      queue->post(&m_inner, parameter * 10 + i);
    queue->wait();
    std::lock_guard<std::mutex> lock(m_inner.m_lock);
    m_innerSeen += static_cast<int>(m_inner.m_parameters.size()) >= 3;
  }

  ExThreadPoolModule& m_pool;
  RecordingAtom& m_inner;
  std::atomic<int> m_innerSeen{0};
};

// Nested waits, failing atoms and a process on one core: every atom runs; the first failure
// reaches the queue's wait once all have returned, and the queue is sound after it.
TEST(ExThreadPoolModule, WaitsInsideAtomsAndFailingAtomsNeverStallTheQueue) {
  for (const int cores : {1, 0}) {
    SCOPED_TRACE(cores);
    std::unique_ptr<AffinityScope> bound;
    if (cores > 0)
      bound = std::make_unique<AffinityScope>(cores);
    const PoolPtr pool = newPool();
    RecordingAtom inner;
    NestingAtom outer(*pool, inner);
    {
      const OdApcQueuePtr queue = pool->createQueue();
      for (int i = 1; i <= 4; ++i)
        queue->post(&outer, i);
      queue->wait();
    }
    EXPECT_EQ(inner.m_parameters.size(), 12u);
    EXPECT_EQ(outer.m_innerSeen.load(), 4);
    if (cores == 1) {
      EXPECT_LE(pool->workerCount(), 1);
    }

    RecordingAtom failing;
    const OdApcQueuePtr queue = pool->createQueue();
    queue->post(&failing, -1);
    queue->post(&failing, 2);
    queue->post(&failing, -3);
    EXPECT_THROW(queue->wait(), std::runtime_error);
    EXPECT_EQ(failing.m_parameters.size(), 3u);
    // Handed back once: the queue runs and waits as before.
    queue->post(&failing, 4);
    EXPECT_NO_THROW(queue->wait());
    EXPECT_EQ(failing.m_parameters.size(), 4u);
    // A failure nobody waited for goes with its queue.
    pool->createQueue()->post(&failing, -5);
    pool->uninitApp();
  }
}

struct ThreadProbe {
  OdUInt32 seenId = 0;
  OdRxPoolEvent* release = nullptr;
};

OdUInt32 recordIdAndWait(void* argument) {
  auto* probe = static_cast<ThreadProbe*>(argument);
  probe->seenId = static_cast<OdUInt32>(gettid());
  probe->release->wait();
  throw std::runtime_error("left the thread");
}

TEST(ExThreadPoolModule, ThreadsRunElsewhereKnowTheirIdsAndKeepTheirExceptions) {
  const PoolPtr pool = newPool();
  const OdRxPoolEventPtr release = pool->newEvent();
  ThreadProbe probe;
  probe.release = release.get();
  const OdRxPoolThreadPtr thread = pool->newThread();
  thread->start(&recordIdAndWait, &probe);
  const OdUInt32 id = thread->threadId();
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, static_cast<OdUInt32>(gettid()));
  // A second start of a started thread does nothing.
  thread->start(&recordIdAndWait, &probe);
  release->set();
  thread->wait();
  EXPECT_EQ(probe.seenId, id);
  // A set event lets every wait through until it is reset.
  release->wait();
  release->reset();
  std::atomic<bool> passed{false};
  std::thread waiter([&] {
    release->wait();
    passed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(passed.load());
  release->set();
  waiter.join();
  EXPECT_TRUE(passed.load());
  // A thread never started waits for nothing.
  pool->newThread()->wait();
}

const OdRxStaticModuleEntry kPoolModules[] = {
    {ExThreadPoolModule::kModuleName, &ExThreadPoolModule::createModule}, {nullptr, nullptr}};

TEST(ExThreadPoolModule, TheModuleTableOffersItAsTheThreadPoolService) {
  odrxSetStaticModuleTable(kPoolModules);
  {
    OdTestStartedRuntime runtime;
    const OdRxThreadPoolServicePtr service = OdRxThreadPoolService::cast(
        odrxGetDynamicLinker()->loadModule(OdString(kOdThreadPoolModuleName), true));
    ASSERT_FALSE(service.isNull());
    EXPECT_EQ(service->processorCount(), std::min(ExThreadPoolModule::usableProcessorCount(),
                                                  ExThreadPoolModule::kMaxThreads));
    RecordingAtom atom;
    const OdApcQueuePtr queue = service->createQueue();
    queue->post(&atom, 1);
    queue->wait();
    EXPECT_EQ(atom.m_parameters.size(), 1u);
  }
  odrxSetStaticModuleTable(nullptr);
}

OdRxModule* createOwnModule(const OdString&) {
  return nullptr;
}

TEST(ExThreadPoolModule, EveryProgramTableHoldsItAfterTheProgramsOwnModules) {
  static constexpr auto kBare = exProgramModuleTable();
  static constexpr auto kOwn =
      exProgramModuleTable(OdRxStaticModuleEntry{u"Own", &createOwnModule},
                           OdRxStaticModuleEntry{u"Other", &createOwnModule});
  ASSERT_EQ(kOwn.size(), 4u);
  EXPECT_EQ(OdString(kOwn[0].name), OdString(u"Own"));
  EXPECT_EQ(OdString(kOwn[1].name), OdString(u"Other"));
  EXPECT_EQ(kOwn[3].name, nullptr);
  for (const OdRxStaticModuleEntry* table : {kBare.data(), kOwn.data()}) {
    odrxSetStaticModuleTable(table);
    const OdRxStaticModuleEntry* found = odrxFindStaticModule(OdString(kOdThreadPoolModuleName));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->entryPoint, &ExThreadPoolModule::createModule);
  }
  odrxSetStaticModuleTable(nullptr);
}

} // namespace
