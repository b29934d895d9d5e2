/*
 * Holds one thread-pool service and two events for the whole process. Loading has to come before
 * odgsCreateMtServices, which otherwise yields null. Each OdGsMtServices keeps its own reference
 * to the service, while the accessors return pointers that the caller does not own.
 */
#include "graphics/system/mt/OdGsMtServices.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"

#include <mutex>

namespace {

OdRxThreadPoolServicePtr g_pService;
OdRxPoolEventPtr g_pAllDone;
OdRxPoolEventPtr g_pCallDone;

} // namespace

void odgsLoadThreadPoolService() {
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  OdRxModulePtr module =
      linker ? linker->loadModule(OdString(kOdThreadPoolModuleName), true) : OdRxModulePtr();
  g_pService.release();
  if (module.isNull())
    return;
  OdRxThreadPoolService* service = OdRxThreadPoolService::cast(module.get()).get();
  // The previous service is already released here, so after the throw none is held.
  if (!service)
    throw OdError(eNotThatKindOfClass);
  g_pService = service;
}

void odgsReleaseThreadPoolService() {
  g_pAllDone.release();
  g_pCallDone.release();
  g_pService.release();
}

void odgsCreateMtServices(OdGsMtServicesPtr& services, bool bounded) {
  services.release();
  if (g_pService.isNull())
    return;
  services = OdRxObjectImpl<OdGsMtServices>::createObject();
  services->m_pService = g_pService;
  services->m_threadCount =
      bounded ? g_pService->boundedThreadCount() : g_pService->processorCount();
  // Devices of two threads may ask at once.
  static std::mutex eventsLock;
  const std::lock_guard<std::mutex> lock(eventsLock);
  for (OdRxPoolEventPtr* event : {&g_pAllDone, &g_pCallDone}) {
    // Existing events are left as they are, because a regeneration of another device may be using
    // them; only a new one is reset.
    if (event->isNull()) {
      *event = g_pService->newEvent();
      (*event)->reset();
    }
  }
}

OdRxThreadPoolService* odgsThreadPoolService() {
  return g_pService.get();
}

OdRxPoolEvent* odgsMtAllDoneEvent() {
  return g_pAllDone.get();
}

OdRxPoolEvent* odgsMtCallDoneEvent() {
  return g_pCallDone.get();
}
