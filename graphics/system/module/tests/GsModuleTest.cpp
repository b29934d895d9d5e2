// The graphics-system module: its classes registered in their order, removed at the last release,
// the vectorisation module and the chunk allocators held while it runs.

#include "graphics/system/module/OdGsModuleObject.h"

#include "graphics/system/backgrounds/OdGsBackground.h"
#include "graphics/system/cache/OdGsExtAccum.h"
#include "graphics/system/culling/OdGsCullingVolume.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsBaseModule.h"
#include "graphics/system/nodes/OdGsBlockNode.h"
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/nodes/OdGsLightNode.h"
#include "graphics/system/nodes/OdGsMInsertBlockNode.h"
#include "graphics/system/nodes/OdGsMaterialNode.h"
#include "graphics/system/nodes/OdGsNode.h"
#include "graphics/system/view/OdGsViewImpl.h"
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
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Collects the keys of the runtime's class dictionary as a sorted set, so two snapshots can be
// compared whatever order the classes were registered in.
std::set<std::string> registeredClassNames() {
  std::set<std::string> names;
  OdSmartPtr<OdRxDictionary> dictionary = odrxGetClassDictionary();
  for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(0); !it->isDone(); it->advance())
    names.insert(odTestPrintable(it->key()));
  return names;
}

// One expected traits class: its own name, the name its parent descriptor must report, and its
// static functions. The descriptor function is called afresh at each check because its result is
// null while the class is unregistered.
struct Traits {
  const char16_t* name;
  const char16_t* parent;
  OdRxClass* (*descriptor)();
  void (*uninit)();
};

// An empty u"" literal placed beside the stringized name makes the joined literal a char16_t
// string, as the fields need.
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

// Runs the action and turns a thrown OdError into its code, or gives eOk when nothing is thrown.
// Other exceptions pass through and fail the test.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Acquires the module twice and releases it twice, in two rounds, so that counting, full cleanup
// and a restart after an unload are all covered. The class names and the allocator count taken
// before the first start are the baseline that each round must return to.
TEST(GsModule, RegistersItsClassesWhileItRuns) {
  OdTestStartedRuntime runtime;
  const std::set<std::string> before = registeredClassNames();
  const std::size_t allocatorsBefore = odgiLiveChunkAllocators();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    odgsAcquireModule();
    // This only adds a reference. Had the start run again, the allocator count below would have
    // grown by more than two, and registering the same classes again would have failed.
    odgsAcquireModule();
    EXPECT_FALSE(odrxGetDynamicLinker()->getModule(u"TD_Gi.dll").isNull());
    EXPECT_EQ(odgiLiveChunkAllocators(), allocatorsBefore + 2);
    for (const Traits& row : traits()) {
      SCOPED_TRACE(odTestPrintable(OdString(row.name)));
      OdRxClass* descriptor = row.descriptor();
      ASSERT_NE(descriptor, nullptr);
      EXPECT_EQ(descriptor->name(), OdString(row.name));
      EXPECT_EQ(descriptor->parentClass()->name(), OdString(row.parent));
      // A class entry alone is not enough: the descriptor must also build an object, whose sole
      // reference is the one held here.
      OdRxObjectPtr object = descriptor->createInstance();
      ASSERT_FALSE(object.isNull());
      EXPECT_EQ(object->getReferenceCount(), 1);
      // These traits objects refuse to be copied into, even from themselves, so the call must end
      // with eNotApplicable.
      EXPECT_EQ(codeOf([&] { object->copyFromObject(object.get()); }), eNotApplicable);
    }
    odgsReleaseModule();
    // One reference of the two is left, so the module is still running and its classes are still
    // registered.
    EXPECT_NE(OdGiViewportTraitsImpl::classDescriptor(), nullptr);
    odgsReleaseModule();
    EXPECT_EQ(registeredClassNames(), before);
    EXPECT_EQ(odgiLiveChunkAllocators(), allocatorsBefore);
    // With the last reference gone the linker must know neither this module nor the vectorisation
    // module, which was loaded only through it.
    EXPECT_TRUE(odrxGetDynamicLinker()->getModule(u"VO_Do.dll").isNull());
    EXPECT_TRUE(odrxGetDynamicLinker()->getModule(u"TD_Gi.dll").isNull());
  }
  // Both references of each round are given back by now, so one more release finds no module and
  // is reported as an error.
  EXPECT_EQ(codeOf([] { odgsReleaseModule(); }), eNotInitializedYet);
}

// The module's classes that exist, in table order.
struct Row {
  const char16_t* name;
  OdRxClass* (*descriptor)();
  void (*uninit)();
};

// Built from the same class list as the module's own table, so a class added there is checked here
// without further edits. Contrast this with the handwritten names in the next test, which are
// meant to notice such a change.
const std::vector<Row>& moduleRows() {
  static const std::vector<Row> rows = {
#define OD_GS_MODULE_CLASS(ClassName)                                                              \
  {u"" #ClassName, &ClassName::classDescriptor, &ClassName::rxUninit},
#include "graphics/system/module/GsModuleClasses.def"
  };
  return rows;
}

// Pins the table's names and their order, which is also the registration order. Adding, removing
// or moving a row has to be matched here. No runtime is started, since the names come from a
// constant table.
TEST(GsModule, TheClassTableHoldsTheFortySixNamesInStartOrder) {
  const char16_t* const expected[] = {u"OdGsNode",
                                      u"OdGsContainerNode",
                                      u"OdGsEntityNode",
                                      u"OdGsBlockReferenceNode",
                                      u"OdGsMInsertBlockNode",
                                      u"OdGsBlockNode",
                                      u"OdGsLayerNode",
                                      u"OdGsLightNode",
                                      u"OdGsMaterialNode",
                                      u"OdGsMaterialCache",
                                      u"OdGsProperties",
                                      u"OdGsBackgroundProperties",
                                      u"OdGsVisualStyleProperties",
                                      u"OdGsViewportProperties",
                                      u"OdGsBaseModule",
                                      u"OdGsBaseVectorizeDevice",
                                      u"OdGsViewImpl",
                                      u"OdGsExtAccum",
                                      u"OdGiPointLightTraitsImpl",
                                      u"OdGiSpotLightTraitsImpl",
                                      u"OdGiDistantLightTraitsImpl",
                                      u"OdGiPointLightTraits2Impl",
                                      u"OdGiSpotLightTraits2Impl",
                                      u"OdGiDistantLightTraits2Impl",
                                      u"OdGiWebLightTraitsImpl",
                                      u"OdGiSolidBackgroundTraitsImpl",
                                      u"OdGiGradientBackgroundTraitsImpl",
                                      u"OdGiImageBackgroundTraitsImpl",
                                      u"OdGiGroundPlaneBackgroundTraitsImpl",
                                      u"OdGiSkyBackgroundTraitsImpl",
                                      u"OdGiViewportTraitsImpl",
                                      u"OdGiVisualStyleTraitsImpl",
                                      u"OdGsBackground",
                                      u"OdGsSolidBackgroundImpl",
                                      u"OdGsGradientBackgroundImpl",
                                      u"OdGsImageBackgroundImpl",
                                      u"OdGsGroundPlaneBackgroundImpl",
                                      u"OdGsSkyBackgroundImpl",
                                      u"OdGsCullingVolume",
                                      u"OdGsOrthoCullingVolume",
                                      u"OdGsFrustumCullingVolume",
                                      u"OdGiRenderEnvironmentTraitsImpl",
                                      u"OdGiRenderSettingsTraitsImpl",
                                      u"OdGiMentalRayRenderSettingsTraitsImpl",
                                      u"OdGsRenderEnvironmentProperties",
                                      u"OdGsRenderSettingsProperties"};
  for (OdUInt32 i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(OdString(odgsModuleClassName(i)), OdString(expected[i])) << i;
  // The 46 names occupy indices 0 to 45, so 46 is the first index past the end.
  EXPECT_EQ(odgsModuleClassName(46), nullptr);
}

// Checks each registrable class while the module runs and every name of the table after it stops.
// The second round would fail at its start if the first had left a class registered.
TEST(GsModule, StartedTwiceAndStoppedLeavesNoClassName) {
  OdTestStartedRuntime runtime;
  for (int round = 0; round < 2; ++round) {
    odgsAcquireModule();
    for (const Row& row : moduleRows())
      EXPECT_NE(row.descriptor(), nullptr) << odTestPrintable(OdString(row.name));
    odgsReleaseModule();
    const std::set<std::string> names = registeredClassNames();
    // The null name past the last row ends the loop. Pending rows are included: their names must
    // be absent too.
    for (OdUInt32 i = 0; odgsModuleClassName(i); ++i)
      EXPECT_EQ(names.count(odTestPrintable(OdString(odgsModuleClassName(i)))), 0u);
  }
}

// Uses a deliberately failing start to observe the registration order. The viewport traits class,
// at index 30 of the table, is registered beforehand, so the start stops at that row: rows 0 to 29
// must be registered and rows from 31 on must not.
TEST(GsModule, TheTraitsAreRegisteredInTheirOrder) {
  OdTestStartedRuntime runtime;
  // A class registered before the start stops it there: what came before stays.
  OdGiViewportTraitsImpl::rxInit();
  EXPECT_EQ(codeOf([] { odgsAcquireModule(); }), eExtendedError);
  bool reached = false;
  for (const Row& row : moduleRows()) {
    const bool registered = row.descriptor() != nullptr;
    // The string view compares the characters; comparing the two pointers would depend on where
    // the literals are stored. This row is skipped because the test registered it itself, so it
    // says nothing about the start.
    if (std::u16string_view(row.name) == u"OdGiViewportTraitsImpl") {
      reached = true;
      continue;
    }
    // Before the blocking row the expectation is "registered", after it "not registered".
    // OdGiSkyBackgroundTraitsImpl, for instance, must be present and OdGiVisualStyleTraitsImpl
    // absent.
    EXPECT_EQ(registered, !reached) << odTestPrintable(OdString(row.name));
    // Classes from the stopped start are taken out by hand; any one left would stop the next start
    // at its row.
    if (registered)
      row.uninit();
  }
  // Undoes the registration made by the test itself, which the loop above stepped over.
  OdGiViewportTraitsImpl::rxUninit();
  // The vectorisation module and the allocators taken before the failure.
  odgiReferenceChunkAllocator(1, false);
  odgiReferenceChunkAllocator(0, false);
  odgiReleaseModule();
  // A complete start and stop proves that the cleanup left nothing behind: an error thrown here
  // would fail the test.
  odgsAcquireModule();
  odgsReleaseModule();
}

} // namespace
