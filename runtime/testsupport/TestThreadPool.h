#pragma once
// The test "ThreadPool" module: a thread-pool service whose queues run each posted atom on a
// thread of its own, with a processor count the test sets. The application has no such module.

#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class TestApcQueue : public OdApcQueue {
public:
  ~TestApcQueue() override { wait(); }
  void post(OdApcAtom* atom, OdIntPtr parameter) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_threads.emplace_back([atom, parameter] { atom->apcEntryPoint(parameter); });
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

class TestThreadPoolService : public OdRxThreadPoolService {
public:
  static inline std::atomic<OdInt32> s_processorCount{4};

  void initApp() override {}
  void uninitApp() override {}
  OdInt32 processorCount() override { return s_processorCount.load(); }
  OdApcQueuePtr createQueue() override {
    return OdApcQueuePtr(new OdRxObjectImpl<TestApcQueue>(), kOdRxObjAttach);
  }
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
