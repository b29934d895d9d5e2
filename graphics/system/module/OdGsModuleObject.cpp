/*
 * Starts and stops the graphics-system module and keeps the process-wide pointer through which it
 * is acquired and released. The start takes the vectorisation module and the chunk allocators,
 * registers the classes of the table, then brings up the thread pool service and the transient
 * manager; the stop undoes these steps in the opposite order. Acquire and release pass the shared
 * pointer to the held-module helpers, which run the start and stop as references come and go.
 */
#include "graphics/system/module/OdGsModuleObject.h"

#include "graphics/system/backgrounds/OdGsBackground.h"
#include "graphics/system/cache/OdGsExtAccum.h"
#include "graphics/system/culling/OdGsCullingVolume.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsBaseModule.h"
#include "graphics/system/mt/OdGsMtServices.h"
#include "graphics/system/nodes/OdGsBlockNode.h"
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/nodes/OdGsLightNode.h"
#include "graphics/system/nodes/OdGsMInsertBlockNode.h"
#include "graphics/system/nodes/OdGsMaterialNode.h"
#include "graphics/system/nodes/OdGsNode.h"
#include "graphics/system/transients/OdGsTransientManagerImpl.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"

#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

#include <iterator>

const OdChar* const OdGsModuleObject::kModuleName = u"VO_Do.dll";

namespace {

// The running module, or null. It is set when the start begins and cleared by the stop or by a
// failed start.
OdRxModule* g_pModule = nullptr;

// One row of the class table.
struct ClassRow {
  const OdChar* name;
  void (*registration)();
  void (*removal)();
};

// The class list is expanded with two row forms: a pending class keeps its name and its position
// but has null functions, so the start and stop loops must test them before calling.
constexpr ClassRow kClassRows[] = {
#define OD_GS_MODULE_CLASS(ClassName) {u"" #ClassName, &ClassName::rxInit, &ClassName::rxUninit},
#define OD_GS_MODULE_PENDING(ClassName) {u"" #ClassName, nullptr, nullptr},
#include "graphics/system/module/GsModuleClasses.def"
};

} // namespace

void OdGsModuleObject::initApp() {
  g_pModule = this;
  try {
    odgiAcquireModule();
    odgiReferenceChunkAllocator(0, true);
    odgiReferenceChunkAllocator(1, true);
    for (const ClassRow& row : kClassRows)
      if (row.registration)
        row.registration();
    odgsLoadThreadPoolService();
    odgsAttachTransientManagerPE();
  } catch (...) {
    // The linker destroys a module whose start failed: nothing may keep pointing at it.
    odgsReleaseThreadPoolService();
    g_pModule = nullptr;
    throw;
  }
}

void OdGsModuleObject::uninitApp() {
  odgsDetachTransientManagerPE();
  odgsReleaseThreadPoolService();
  // Walking backwards removes a class before those registered ahead of it; OdGsNode, the first
  // row, therefore goes last.
  for (auto row = std::rbegin(kClassRows); row != std::rend(kClassRows); ++row)
    if (row->removal)
      row->removal();
  odgiReferenceChunkAllocator(1, false);
  odgiReferenceChunkAllocator(0, false);
  odgiReleaseModule();
  g_pModule = nullptr;
}

OdRxModule* odgsCreateModuleObject(const OdString& moduleName) {
  return OdRxStaticModule<OdGsModuleObject>::createModule(moduleName);
}

void odgsAcquireModule() {
  odrxAcquireHeldModule(g_pModule, OdString(OdGsModuleObject::kModuleName),
                        &odgsCreateModuleObject);
}

void odgsReleaseModule() {
  odrxReleaseHeldModule(g_pModule);
}

const OdChar* odgsModuleClassName(OdUInt32 index) {
  // Valid indices end one below the row count: with 46 rows, 45 gives the last name and 46 gives
  // null.
  return index < std::size(kClassRows) ? kClassRows[index].name : nullptr;
}
