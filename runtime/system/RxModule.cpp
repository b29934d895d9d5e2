/*
 * Keeps the module whose initialisation runs in one atomic, uncounted pointer, and defines the
 * classes of the module base and of the thread-pool service, the latter through a slot.
 */
#include "runtime/system/RxModule.h"

#include "runtime/internal/RxInit.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/system/OdRxThreadPoolService.h"

#include <atomic>

OD_RX_DEFINE_CLASS(OdRxModule, OdRxObject, nullptr)

namespace {

constinit std::atomic<OdRxModule*> g_currentModule{nullptr};

} // namespace

OdRxModule* odrxCurrentModule() {
  return g_currentModule.load();
}

void odrxSetCurrentModule(OdRxModule* module) {
  g_currentModule.store(module);
}

OD_RX_DEFINE_SLOT_CLASS(OdRxThreadPoolService, OdRxModule, odrxRxThreadPoolServiceClass)
