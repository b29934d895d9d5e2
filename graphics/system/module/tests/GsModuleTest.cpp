// The graphics-system module: the traits classes registered in their order, removed at the last
// release, the vectorisation module and the chunk allocators held while it runs.

#include "graphics/system/module/OdGsModuleObject.h"

#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<std::string> registeredClassNames() {
  std::set<std::string> names;
  OdSmartPtr<OdRxDictionary> dictionary = odrxGetClassDictionary();
  for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(0); !it->isDone(); it->advance())
    names.insert(odTestPrintable(it->key()));
  return names;
}

struct Traits {
  const char16_t* name;
  const char16_t* parent;
  OdRxClass* (*descriptor)();
  void (*uninit)();
};

#define TRAITS(Class, Parent)                                                                      \
  { u"" #Class, u"" #Parent, &Class::classDescriptor, &Class::rxUninit }

// In start order.
const std::vector<Traits>& traits() {
  static const std::vector<Traits> rows = {
      TRAITS(OdGiPointLightTraitsImpl, OdGiPointLightTraits),
      TRAITS(OdGiSpotLightTraitsImpl, OdGiSpotLightTraits),
      TRAITS(OdGiDistantLightTraitsImpl, OdGiDistantLightTraits),
      TRAITS(OdGiPointLightTraits2Impl, OdGiPointLightTraits2),
      TRAITS(OdGiSpotLightTraits2Impl, OdGiSpotLightTraits2),
      TRAITS(OdGiDistantLightTraits2Impl, OdGiDistantLightTraits2),
      TRAITS(OdGiWebLightTraitsImpl, OdGiWebLightTraits),
      TRAITS(OdGiSolidBackgroundTraitsImpl, OdGiSolidBackgroundTraits),
      TRAITS(OdGiGradientBackgroundTraitsImpl, OdGiGradientBackgroundTraits),
      TRAITS(OdGiImageBackgroundTraitsImpl, OdGiImageBackgroundTraits),
      TRAITS(OdGiGroundPlaneBackgroundTraitsImpl, OdGiGroundPlaneBackgroundTraits),
      TRAITS(OdGiSkyBackgroundTraitsImpl, OdGiSkyBackgroundTraits),
      TRAITS(OdGiViewportTraitsImpl, OdGiViewportTraits),
      TRAITS(OdGiVisualStyleTraitsImpl, OdGiVisualStyleTraits),
      TRAITS(OdGiRenderEnvironmentTraitsImpl, OdGiRenderEnvironmentTraits),
      TRAITS(OdGiRenderSettingsTraitsImpl, OdGiRenderSettingsTraits),
      TRAITS(OdGiMentalRayRenderSettingsTraitsImpl, OdGiMentalRayRenderSettingsTraits),
  };
  return rows;
}

OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

TEST(GsModule, RegistersTheSeventeenTraitsClassesWhileItRuns) {
  OdTestStartedRuntime runtime;
  const std::set<std::string> before = registeredClassNames();
  const std::size_t allocatorsBefore = odgiLiveChunkAllocators();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    odgsAcquireModule();
    odgsAcquireModule();
    EXPECT_FALSE(odrxGetDynamicLinker()->getModule(u"TD_Gi.dll").isNull());
    EXPECT_EQ(odgiLiveChunkAllocators(), allocatorsBefore + 2);
    for (const Traits& row : traits()) {
      SCOPED_TRACE(odTestPrintable(OdString(row.name)));
      OdRxClass* descriptor = row.descriptor();
      ASSERT_NE(descriptor, nullptr);
      EXPECT_EQ(descriptor->name(), OdString(row.name));
      EXPECT_EQ(descriptor->parentClass()->name(), OdString(row.parent));
      OdRxObjectPtr object = descriptor->createInstance();
      ASSERT_FALSE(object.isNull());
      EXPECT_EQ(object->getReferenceCount(), 1);
      EXPECT_EQ(codeOf([&] { object->copyFromObject(object.get()); }), eNotApplicable);
    }
    odgsReleaseModule();
    EXPECT_NE(OdGiViewportTraitsImpl::classDescriptor(), nullptr);
    odgsReleaseModule();
    EXPECT_EQ(registeredClassNames(), before);
    EXPECT_EQ(odgiLiveChunkAllocators(), allocatorsBefore);
    EXPECT_TRUE(odrxGetDynamicLinker()->getModule(u"VO_Do.dll").isNull());
    EXPECT_TRUE(odrxGetDynamicLinker()->getModule(u"TD_Gi.dll").isNull());
  }
  EXPECT_EQ(codeOf([] { odgsReleaseModule(); }), eNotInitializedYet);
}

TEST(GsModule, TheTraitsAreRegisteredInTheirOrder) {
  OdTestStartedRuntime runtime;
  // A class registered before the start stops it there: what came before stays.
  OdGiViewportTraitsImpl::rxInit();
  EXPECT_EQ(codeOf([] { odgsAcquireModule(); }), eExtendedError);
  bool reached = false;
  for (const Traits& row : traits()) {
    const bool registered = row.descriptor() != nullptr;
    if (std::u16string_view(row.name) == u"OdGiViewportTraitsImpl") {
      reached = true;
      continue;
    }
    EXPECT_EQ(registered, !reached) << odTestPrintable(OdString(row.name));
    if (registered)
      row.uninit();
  }
  OdGiViewportTraitsImpl::rxUninit();
  // The vectorisation module and the allocators taken before the failure.
  odgiReferenceChunkAllocator(1, false);
  odgiReferenceChunkAllocator(0, false);
  odgiReleaseModule();
  odgsAcquireModule();
  odgsReleaseModule();
}

} // namespace
