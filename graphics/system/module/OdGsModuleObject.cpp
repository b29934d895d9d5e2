#include "graphics/system/module/OdGsModuleObject.h"

#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"

#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

const OdChar* const OdGsModuleObject::kModuleName = u"VO_Do.dll";

namespace {

OdRxModule* g_pModule = nullptr;

using ClassStep = void (*)();

// clang-format off
// The traits registered before the graphics-system classes.
constexpr ClassStep kFirstTraits[] = {
    &OdGiPointLightTraitsImpl::rxInit,
    &OdGiSpotLightTraitsImpl::rxInit,
    &OdGiDistantLightTraitsImpl::rxInit,
    &OdGiPointLightTraits2Impl::rxInit,
    &OdGiSpotLightTraits2Impl::rxInit,
    &OdGiDistantLightTraits2Impl::rxInit,
    &OdGiWebLightTraitsImpl::rxInit,
    &OdGiSolidBackgroundTraitsImpl::rxInit,
    &OdGiGradientBackgroundTraitsImpl::rxInit,
    &OdGiImageBackgroundTraitsImpl::rxInit,
    &OdGiGroundPlaneBackgroundTraitsImpl::rxInit,
    &OdGiSkyBackgroundTraitsImpl::rxInit,
    &OdGiViewportTraitsImpl::rxInit,
    &OdGiVisualStyleTraitsImpl::rxInit,
};
// The traits registered after them.
constexpr ClassStep kLaterTraits[] = {
    &OdGiRenderEnvironmentTraitsImpl::rxInit,
    &OdGiRenderSettingsTraitsImpl::rxInit,
    &OdGiMentalRayRenderSettingsTraitsImpl::rxInit,
};
// The stop: the later traits first, then (after the graphics-system classes) the first ones in
// their start order.
constexpr ClassStep kLaterTraitsRemovals[] = {
    &OdGiMentalRayRenderSettingsTraitsImpl::rxUninit,
    &OdGiRenderSettingsTraitsImpl::rxUninit,
    &OdGiRenderEnvironmentTraitsImpl::rxUninit,
};
constexpr ClassStep kFirstTraitsRemovals[] = {
    &OdGiPointLightTraitsImpl::rxUninit,
    &OdGiSpotLightTraitsImpl::rxUninit,
    &OdGiDistantLightTraitsImpl::rxUninit,
    &OdGiPointLightTraits2Impl::rxUninit,
    &OdGiSpotLightTraits2Impl::rxUninit,
    &OdGiDistantLightTraits2Impl::rxUninit,
    &OdGiWebLightTraitsImpl::rxUninit,
    &OdGiSolidBackgroundTraitsImpl::rxUninit,
    &OdGiGradientBackgroundTraitsImpl::rxUninit,
    &OdGiImageBackgroundTraitsImpl::rxUninit,
    &OdGiGroundPlaneBackgroundTraitsImpl::rxUninit,
    &OdGiSkyBackgroundTraitsImpl::rxUninit,
    &OdGiViewportTraitsImpl::rxUninit,
    &OdGiVisualStyleTraitsImpl::rxUninit,
};
// clang-format on

} // namespace

void OdGsModuleObject::initApp() {
  g_pModule = this;
  try {
    odgiAcquireModule();
    odgiReferenceChunkAllocator(0, true);
    odgiReferenceChunkAllocator(1, true);
    for (ClassStep registration : kFirstTraits)
      registration();
    for (ClassStep registration : kLaterTraits)
      registration();
  } catch (...) {
    // The linker destroys a module whose start failed: nothing may keep pointing at it.
    g_pModule = nullptr;
    throw;
  }
}

void OdGsModuleObject::uninitApp() {
  for (ClassStep removal : kLaterTraitsRemovals)
    removal();
  for (ClassStep removal : kFirstTraitsRemovals)
    removal();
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
