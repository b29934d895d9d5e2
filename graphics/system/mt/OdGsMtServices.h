#pragma once
// The graphics system's use of the host's thread-pool service: the process-wide service taken at
// module start, the two events shared by every multithreaded regeneration, and OdGsMtServices,
// through which a device hands the service and its thread count to its regeneration.

#include "runtime/objects/RxObject.h"
#include "runtime/system/OdRxThreadPoolService.h"

class OdGsMtServices : public OdRxObject {
public:
  OdInt32 threadCount() const { return m_threadCount; }
  OdRxThreadPoolService* threadPool() const { return m_pService.get(); }

protected:
  OdGsMtServices() = default;

private:
  friend void odgsCreateMtServices(OdSmartPtr<OdGsMtServices>& services, bool bounded);

  OdInt32 m_threadCount = 1;
  OdRxThreadPoolServicePtr m_pService;
};
using OdGsMtServicesPtr = OdSmartPtr<OdGsMtServices>;

// Loads "ThreadPool" silently and keeps its service (OdError eNotThatKindOfClass for a module of
// another kind); releases any service held before.
void odgsLoadThreadPoolService();
// Releases the all-done event, the call-done event and the service.
void odgsReleaseThreadPoolService();
// Null without a process-wide service; otherwise new services with the pool's first thread count
// (its second when bounded), making and resetting the two shared events on first use.
void odgsCreateMtServices(OdGsMtServicesPtr& services, bool bounded = false);

OdRxThreadPoolService* odgsThreadPoolService();
OdRxPoolEvent* odgsMtAllDoneEvent();
OdRxPoolEvent* odgsMtCallDoneEvent();

// The top-level entities of its container drawn so far by the multithreaded regeneration that the
// calling thread waits for; false when the thread waits for none.
bool odgsMtWaitedProgress(OdInt32& processed);
