#pragma once
// The thread-pool service a module named "ThreadPool" may supply: a processor count and queues
// that run work items on pool threads. The engine ships no such module; without one every load
// runs on the calling thread.

#include "runtime/objects/RxObject.h"
#include "runtime/system/RxModule.h"

// A work item: its entry point runs on a pool thread with the parameter it was posted with.
class OdApcAtom : public OdRxObject {
public:
  virtual void apcEntryPoint(OdIntPtr parameter) = 0;
};

// Runs posted atoms on the pool's threads.
class OdApcQueue : public OdRxObject {
public:
  // Runs atom->apcEntryPoint(parameter) on a pool thread; the atom must live until wait returns.
  virtual void post(OdApcAtom* atom, OdIntPtr parameter) = 0;
  // Returns when every atom posted so far has returned.
  virtual void wait() = 0;
};
using OdApcQueuePtr = OdSmartPtr<OdApcQueue>;

class OdRxThreadPoolService : public OdRxModule {
  OD_RX_DECLARE_CLASS(OdRxThreadPoolService);

public:
  // The number of threads work may run on at once.
  virtual OdInt32 processorCount() = 0;
  virtual OdApcQueuePtr createQueue() = 0;
};
using OdRxThreadPoolServicePtr = OdSmartPtr<OdRxThreadPoolService>;

// The name the service module is loaded under.
inline constexpr const OdChar* kOdThreadPoolModuleName = u"ThreadPool";
