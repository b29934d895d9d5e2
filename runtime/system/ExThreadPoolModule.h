#pragma once
// ExThreadPoolModule: the module "ThreadPool" a host puts into its module table so that the
// engine's multi-threaded work (loads of 2004 and later DWG files, regenerations, the hidden-line
// remover) runs on several cores. Its queues hand posted atoms to worker threads the module keeps
// (made on first need, as many as the thread count); a thread waiting for its queue runs the
// atoms no worker has taken yet, so a wait inside an atom never starves the pool, and throws
// again, once all have returned, the first exception one of them threw. Its threads are
// threads of their own. Both thread counts follow the cores the calling thread may run on
// (its affinity mask), capped at kMaxThreads: a process bound to one core stays single-threaded.

#include "runtime/system/OdRxThreadPoolService.h"

#include <memory>

class ExThreadPoolModule : public OdRxThreadPoolService {
public:
  static constexpr const OdChar* kModuleName = kOdThreadPoolModuleName;
  // More threads gain little: the loads share the file's pages and the regenerations the
  // graphics cache, and each thread holds buffers of its own.
  static constexpr OdInt32 kMaxThreads = 8;

  // The module table's entry function for "ThreadPool".
  static OdRxModule* createModule(const OdString& moduleName);

  // The cores the calling thread may run on, from its affinity mask (at least 1).
  static OdInt32 usableProcessorCount();

  ExThreadPoolModule();
  ~ExThreadPoolModule() override;

  void initApp() override;
  // Ends the worker threads once they have run what was posted.
  void uninitApp() override;

  // The usable cores, at most kMaxThreads.
  OdInt32 processorCount() override;
  // Half of them (rounded up): what a caller that leaves cores to others may use.
  OdInt32 boundedThreadCount() override;
  OdApcQueuePtr createQueue() override;
  OdRxPoolEventPtr newEvent() override;
  OdRxPoolThreadPtr newThread() override;

  // The worker threads made so far.
  OdInt32 workerCount() const;

  class Workers;

private:
  std::shared_ptr<Workers> m_workers;
};
