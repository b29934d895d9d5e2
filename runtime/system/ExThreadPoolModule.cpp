#include "runtime/system/ExThreadPoolModule.h"

#include "platform/win32/time/WinThreadId.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

namespace {

class PoolQueue;

// A posted atom: which queue it belongs to, what runs and with what.
struct Task {
  PoolQueue* queue = nullptr;
  OdApcAtom* atom = nullptr;
  OdIntPtr parameter = 0;
};

} // namespace

// The worker threads and the tasks they take, oldest first.
class ExThreadPoolModule::Workers {
public:
  ~Workers() { stop(); }

  void post(const Task& task, OdInt32 limit);
  // Runs the queue's tasks no worker took, then waits until its other tasks have run.
  void wait(PoolQueue& queue);
  void stop();
  std::exception_ptr takeFailure(PoolQueue& queue);
  OdInt32 count() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<OdInt32>(m_threads.size());
  }

private:
  void workerLoop();
  // Runs the task; what it throws ends the atom, not the thread, and the first of its queue is
  // kept for the queue's wait.
  void runTask(const Task& task);
  void finished(const Task& task);
  bool takeTaskOf(const PoolQueue& queue, Task& task);

  mutable std::mutex m_lock;
  std::condition_variable m_work;
  std::condition_variable m_done;
  std::deque<Task> m_tasks;
  std::vector<std::thread> m_threads;
  OdInt32 m_idle = 0;
  bool m_stopping = false;
};

namespace {

class PoolQueue : public OdApcQueue {
public:
  void setWorkers(std::shared_ptr<ExThreadPoolModule::Workers> workers, OdInt32 limit) {
    m_workers = std::move(workers);
    m_limit = limit;
  }
  ~PoolQueue() override {
    // A failure nobody waited for goes with the queue.
    m_workers->wait(*this);
  }

  void post(OdApcAtom* atom, OdIntPtr parameter) override {
    if (!atom)
      return;
    m_workers->post(Task{this, atom, parameter}, m_limit);
  }
  // Once every atom has returned, throws again the first exception one of them threw.
  void wait() override {
    m_workers->wait(*this);
    if (std::exception_ptr failure = m_workers->takeFailure(*this))
      std::rethrow_exception(failure);
  }

  // Posted and not yet returned, and the first exception an atom threw; guarded by the workers'
  // lock.
  OdInt32 m_unfinished = 0;
  std::exception_ptr m_failure;

private:
  std::shared_ptr<ExThreadPoolModule::Workers> m_workers;
  OdInt32 m_limit = 1;
};

class PoolEvent : public OdRxPoolEvent {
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

class PoolThread : public OdRxPoolThread {
public:
  ~PoolThread() override { wait(); }

  void start(OdRxPoolThreadFunction function, void* argument) override {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_thread.joinable() || !function)
      return;
    m_thread = std::thread([this, function, argument] {
      {
        std::lock_guard<std::mutex> idLock(m_lock);
        m_id = static_cast<OdUInt32>(GetCurrentThreadId());
        m_idKnown.notify_all();
      }
      try {
        function(argument);
      } catch (...) {
        // Nothing may leave a thread's function: the process would end.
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

} // namespace

void ExThreadPoolModule::Workers::post(const Task& task, OdInt32 limit) {
  std::lock_guard<std::mutex> lock(m_lock);
  ++task.queue->m_unfinished;
  m_tasks.push_back(task);
  // Without a worker the waiting thread runs the task itself.
  if (!m_stopping && m_idle < static_cast<OdInt32>(m_tasks.size()) &&
      static_cast<OdInt32>(m_threads.size()) < limit) {
    try {
      m_threads.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error&) {
      // No thread could be made: the ones there are, or the waiting thread, run it.
    }
  }
  m_work.notify_one();
  // A thread waiting for the queue may run it.
  m_done.notify_all();
}

bool ExThreadPoolModule::Workers::takeTaskOf(const PoolQueue& queue, Task& task) {
  const auto found = std::find_if(m_tasks.begin(), m_tasks.end(),
                                  [&](const Task& queued) { return queued.queue == &queue; });
  if (found == m_tasks.end())
    return false;
  task = *found;
  m_tasks.erase(found);
  return true;
}

void ExThreadPoolModule::Workers::runTask(const Task& task) {
  try {
    task.atom->apcEntryPoint(task.parameter);
  } catch (...) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!task.queue->m_failure)
      task.queue->m_failure = std::current_exception();
  }
}

std::exception_ptr ExThreadPoolModule::Workers::takeFailure(PoolQueue& queue) {
  std::lock_guard<std::mutex> lock(m_lock);
  return std::exchange(queue.m_failure, nullptr);
}

void ExThreadPoolModule::Workers::finished(const Task& task) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (--task.queue->m_unfinished == 0)
    m_done.notify_all();
}

void ExThreadPoolModule::Workers::wait(PoolQueue& queue) {
  for (;;) {
    Task task;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      if (!takeTaskOf(queue, task)) {
        m_done.wait(lock, [&] {
          return queue.m_unfinished == 0 ||
                 std::any_of(m_tasks.begin(), m_tasks.end(),
                             [&](const Task& queued) { return queued.queue == &queue; });
        });
        if (queue.m_unfinished == 0)
          return;
        continue;
      }
    }
    runTask(task);
    finished(task);
  }
}

void ExThreadPoolModule::Workers::workerLoop() {
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    ++m_idle;
    m_work.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
    --m_idle;
    if (m_tasks.empty())
      return;
    const Task task = m_tasks.front();
    m_tasks.pop_front();
    lock.unlock();
    runTask(task);
    lock.lock();
    if (--task.queue->m_unfinished == 0)
      m_done.notify_all();
  }
}

void ExThreadPoolModule::Workers::stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stopping = true;
    threads.swap(m_threads);
    m_work.notify_all();
  }
  // Workers run what is left before they end.
  for (std::thread& thread : threads)
    thread.join();
  std::lock_guard<std::mutex> lock(m_lock);
  m_stopping = false;
}

OdRxModule* ExThreadPoolModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<ExThreadPoolModule>::createModule(moduleName);
}

OdInt32 ExThreadPoolModule::usableProcessorCount() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof(mask), &mask) == 0)
    return std::max(1, CPU_COUNT(&mask));
  // A mask wider than the set (over 1024 cores): as many as the system has.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

ExThreadPoolModule::ExThreadPoolModule() : m_workers(std::make_shared<Workers>()) {}

ExThreadPoolModule::~ExThreadPoolModule() = default;

void ExThreadPoolModule::initApp() {}

void ExThreadPoolModule::uninitApp() {
  m_workers->stop();
}

OdInt32 ExThreadPoolModule::processorCount() {
  return std::min(usableProcessorCount(), kMaxThreads);
}

OdInt32 ExThreadPoolModule::boundedThreadCount() {
  return (processorCount() + 1) / 2;
}

OdApcQueuePtr ExThreadPoolModule::createQueue() {
  OdSmartPtr<OdRxObjectImpl<PoolQueue>> queue(new OdRxObjectImpl<PoolQueue>(), kOdRxObjAttach);
  queue->setWorkers(m_workers, processorCount());
  return OdApcQueuePtr(queue.get());
}

OdRxPoolEventPtr ExThreadPoolModule::newEvent() {
  return OdRxPoolEventPtr(new OdRxObjectImpl<PoolEvent>(), kOdRxObjAttach);
}

OdRxPoolThreadPtr ExThreadPoolModule::newThread() {
  return OdRxPoolThreadPtr(new OdRxObjectImpl<PoolThread>(), kOdRxObjAttach);
}

OdInt32 ExThreadPoolModule::workerCount() const {
  return m_workers->count();
}
