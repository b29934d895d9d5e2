#pragma once
// The thread-pool service a module named "ThreadPool" may supply: thread counts, queues that run
// work items on pool threads, events and threads (ExThreadPoolModule is one, for a host's module
// table). Without one every load and every regeneration runs on the calling thread.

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
  // Returns when every atom posted so far has returned; a queue may then throw again the first
  // exception an atom threw (ExThreadPoolModule's do).
  virtual void wait() = 0;
};
using OdApcQueuePtr = OdSmartPtr<OdApcQueue>;

// A manual-reset event: set releases every waiter until reset.
class OdRxPoolEvent : public OdRxObject {
public:
  virtual void set() = 0;
  virtual void reset() = 0;
  // Returns once the event is set.
  virtual void wait() = 0;
  // Returns true once the event is set, false when `milliseconds` passed first. A service that
  // cannot time its waits waits for the event.
  virtual bool waitFor(OdUInt32 milliseconds) {
    (void)milliseconds;
    wait();
    return true;
  }
};
using OdRxPoolEventPtr = OdSmartPtr<OdRxPoolEvent>;

// The function a pool thread runs, with the argument it was started with.
using OdRxPoolThreadFunction = OdUInt32 (*)(void* argument);

// One pool thread, started once.
class OdRxPoolThread : public OdRxObject {
public:
  // Runs function(argument) on another thread.
  virtual void start(OdRxPoolThreadFunction function, void* argument) = 0;
  // Returns once the function has returned (at once when the thread was never started).
  virtual void wait() = 0;
  // The 32-bit id of the running thread; valid after start.
  virtual OdUInt32 threadId() const = 0;
};
using OdRxPoolThreadPtr = OdSmartPtr<OdRxPoolThread>;

class OdRxThreadPoolService : public OdRxModule {
  OD_RX_DECLARE_CLASS(OdRxThreadPoolService);

public:
  // The number of threads work may run on at once (the first thread count).
  virtual OdInt32 processorCount() = 0;
  // The second thread count: what a caller that bounds its threads may use.
  virtual OdInt32 boundedThreadCount() = 0;
  virtual OdApcQueuePtr createQueue() = 0;
  // A new event, not set.
  virtual OdRxPoolEventPtr newEvent() = 0;
  // A new thread, not started.
  virtual OdRxPoolThreadPtr newThread() = 0;
};
using OdRxThreadPoolServicePtr = OdSmartPtr<OdRxThreadPoolService>;

// The name the service module is loaded under.
inline constexpr const OdChar* kOdThreadPoolModuleName = u"ThreadPool";
