#pragma once
// The test "ThreadPool" module: a thread-pool service whose queues run each posted atom on a
// thread of its own, with manual-reset events and std::thread threads, and thread counts the test
// sets. The application has no such module.

#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

class TestApcQueue : public OdApcQueue {
public:
  // The atoms of all test queues running now.
  static inline std::atomic<OdInt32> s_running{0};

  // The atoms posted to any queue of the process.
  static inline std::atomic<OdInt32> s_posted{0};

  ~TestApcQueue() override { wait(); }
  void post(OdApcAtom* atom, OdIntPtr parameter) override {
    ++s_posted;
    std::lock_guard<std::mutex> lock(m_lock);
    ++s_running;
    m_threads.emplace_back([atom, parameter] {
      atom->apcEntryPoint(parameter);
      --s_running;
    });
  }
  void wait() override {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
      thread.join();
  }

private:
  std::mutex m_lock;
  std::vector<std::thread> m_threads;
};

class TestPoolEvent : public OdRxPoolEvent {
public:
  void set() override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_set = true;
    m_changed.notify_all();
  }
  void reset() override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_set = false;
  }
  void wait() override {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_set; });
  }
  bool waitFor(OdUInt32 milliseconds) override {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return m_set; });
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_set = false;
};

// Whatever leaves the function is caught (an escaping exception would end the process).
class TestPoolThread : public OdRxPoolThread {
public:
  static inline std::atomic<OdInt32> s_started{0};
  static inline std::atomic<OdInt32> s_escaped{0};

  ~TestPoolThread() override { wait(); }
  void start(OdRxPoolThreadFunction function, void* argument) override {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_thread.joinable())
      return;
    ++s_started;
    m_thread = std::thread([this, function, argument] {
      {
        std::lock_guard<std::mutex> idLock(m_lock);
        m_id = static_cast<OdUInt32>(gettid());
        m_idKnown.notify_all();
      }
      try {
        function(argument);
      } catch (...) {
        ++s_escaped;
      }
    });
    m_idKnown.wait(lock, [this] { return m_id != 0; });
  }
  void wait() override {
    std::lock_guard<std::mutex> joinLock(m_joinLock);
    if (m_thread.joinable())
      m_thread.join();
  }
  OdUInt32 threadId() const override {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_id;
  }

private:
  mutable std::mutex m_lock;
  std::mutex m_joinLock;
  std::condition_variable m_idKnown;
  std::thread m_thread;
  OdUInt32 m_id = 0;
};

class TestThreadPoolService : public OdRxThreadPoolService {
public:
  static inline std::atomic<OdInt32> s_processorCount{4};
  static inline std::atomic<OdInt32> s_boundedThreadCount{2};

  void initApp() override {}
  void uninitApp() override {}
  OdInt32 processorCount() override { return s_processorCount.load(); }
  OdInt32 boundedThreadCount() override { return s_boundedThreadCount.load(); }
  OdApcQueuePtr createQueue() override {
    return OdApcQueuePtr(new OdRxObjectImpl<TestApcQueue>(), kOdRxObjAttach);
  }
  OdRxPoolEventPtr newEvent() override {
    return OdRxPoolEventPtr(new OdRxObjectImpl<TestPoolEvent>(), kOdRxObjAttach);
  }
  OdRxPoolThreadPtr newThread() override {
    return OdRxPoolThreadPtr(new OdRxObjectImpl<TestPoolThread>(), kOdRxObjAttach);
  }
};

// Sets the test pool's two thread counts for the life of a scope.
class TestThreadPoolCounts {
public:
  TestThreadPoolCounts(OdInt32 first, OdInt32 bounded)
      : m_first(TestThreadPoolService::s_processorCount.exchange(first)),
        m_bounded(TestThreadPoolService::s_boundedThreadCount.exchange(bounded)) {}
  ~TestThreadPoolCounts() {
    TestThreadPoolService::s_processorCount = m_first;
    TestThreadPoolService::s_boundedThreadCount = m_bounded;
  }
  TestThreadPoolCounts(const TestThreadPoolCounts&) = delete;
  TestThreadPoolCounts& operator=(const TestThreadPoolCounts&) = delete;

private:
  OdInt32 m_first;
  OdInt32 m_bounded;
};

inline OdRxModule* createTestThreadPool(const OdString& name) {
  return OdRxStaticModule<TestThreadPoolService>::createModule(name);
}

// The test module table: "ThreadPool" only.
inline const OdRxStaticModuleEntry kTestThreadPoolModules[] = {
    {u"ThreadPool", &createTestThreadPool}, {nullptr, nullptr}};

// Offers the test module table for the life of a scope.
class ThreadPoolModuleScope {
public:
  ThreadPoolModuleScope() : m_previous(odrxStaticModuleTable()) {
    odrxSetStaticModuleTable(kTestThreadPoolModules);
  }
  ~ThreadPoolModuleScope() { odrxSetStaticModuleTable(m_previous); }
  ThreadPoolModuleScope(const ThreadPoolModuleScope&) = delete;
  ThreadPoolModuleScope& operator=(const ThreadPoolModuleScope&) = delete;

private:
  const OdRxStaticModuleEntry* m_previous;
};
