// The vectorisation module: the registration table (names, parents, what each descriptor
// creates), start and stop by reference count, the class dictionary left as it was, the
// threads-counter hook and a start that fails on an already registered class.

#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/clip/OdGiOrthoClipper.h"
#include "graphics/vectorise/contextual/OdGiContextualColors.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "graphics/vectorise/contextual/OdGiTransientManager.h"
#include "graphics/vectorise/conveyor/OdGiConveyorEmbranchment.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/conveyor/OdGiProjector.h"
#include "graphics/vectorise/extents/OdGiExtAccum.h"
#include "graphics/vectorise/hlr/OdGiHLRemover.h"
#include "graphics/vectorise/linetype/OdGiDgLinetyper.h"
#include "graphics/vectorise/linetype/OdGiDgLinetyperImpl.h"
#include "graphics/vectorise/linetype/OdGiLinetypeApplier.h"
#include "graphics/vectorise/linetype/OdGiLinetypeRedir.h"
#include "graphics/vectorise/linetype/OdGiLinetyperImpl.h"
#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"
#include "graphics/vectorise/metafile/OdGiMetafiler.h"
#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"
#include "graphics/vectorise/perspective/OdGiPerspectivePreprocessor.h"
#include "graphics/vectorise/plot/OdGiPlotGenerator.h"
#include "graphics/vectorise/render/OdGiRasterImageLoader.h"
#include "graphics/vectorise/section/OdGiModelSection.h"
#include "graphics/vectorise/select/OdGiRectIntersDetector.h"
#include "graphics/vectorise/select/OdGiSelectProc.h"
#include "graphics/vectorise/select/OdGiSelector.h"
#include "graphics/vectorise/text/OdGiTextExtentsCache.h"
#include "graphics/vectorise/textures/OdGiMapperItem.h"
#include "graphics/vectorise/textures/OdGiMapperItemEntry.h"
#include "graphics/vectorise/textures/OdGiMaterialItem.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"
#include "graphics/vectorise/textures/OdGiNoiseGenerator.h"
#include "graphics/vectorise/textures/OdGiProceduralGenerator.h"
#include "graphics/vectorise/xform/OdGiXformImpl.h"
#include "spatialindex/OdSiModule.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxGlobalState.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

// Takes a picture of the class dictionary as a set of names. Two such sets compare equal whatever
// the order of registration, so a test can tell whether a stop left anything behind or took too
// much.
std::set<std::string> registeredClassNames() {
  std::set<std::string> names;
  OdSmartPtr<OdRxDictionary> dictionary = odrxGetClassDictionary();
  for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(0); !it->isDone(); it->advance())
    names.insert(odTestPrintable(it->key()));
  return names;
}

// Turns a thrown OdError into its code, so that a failing call can be checked in one line. An
// action that returns normally gives eOk, and exceptions of other types pass through and fail the
// test.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// What the tests expect of one registered class. The macros below fill it from the class names, so
// the text looked up in the dictionary and the C++ type cannot drift apart.
struct Row {
  const char16_t* name;
  const char16_t* parent;
  // Whether the descriptor creates an object, and a check of its implementation.
  bool creates;
  // Left empty in the rows that create nothing. It may only be called for an object that was
  // created, as calling an empty std::function throws.
  std::function<bool(OdRxObject*)> isImplementation;
  // Takes the class out of the dictionary again. Only the test of the failed start uses it, where
  // no module stop does the work.
  void (*uninit)();
};

// Makes a check on the C++ type of an object instead of its descriptor, since an implementation
// reports the descriptor of its interface. A null object or one of another type gives false.
template <class T>
std::function<bool(OdRxObject*)> is() {
  return [](OdRxObject* object) { return dynamic_cast<T*>(object) != nullptr; };
}

// The empty u"" in front joins with the quoted name and makes it a char16_t literal.
// ROW(OdGiXform, OdGiConveyorNode, OdGiXformImpl) thus expects the class u"OdGiXform" under
// u"OdGiConveyorNode", creating an OdGiXformImpl.
#define ROW(Class, Parent, Impl)                                                                   \
  { u"" #Class, u"" #Parent, true, is<Impl>(), &Class::rxUninit }
// For classes whose descriptor creates no object: the flag is false and there is no implementation
// to check.
#define INTERFACE_ROW(Class, Parent)                                                               \
  { u"" #Class, u"" #Parent, false, {}, &Class::rxUninit }

// The rows of the registration table, in start order.
const std::vector<Row>& table() {
  // Built once, on the first call. The order carries meaning: a parent with a row of its own
  // stands before its children, and the test of the failed start relies on the rows up to
  // OdGiSelector being the ones already registered. A new class has to be entered at its place in
  // the start.
  static const std::vector<Row> rows = {
      // Its pseudo-constructor answers null.
      INTERFACE_ROW(OdGiHlrResults, OdRxObject),
      INTERFACE_ROW(OdGiConveyorNode, OdRxObject),
      ROW(OdGiLinetypeApplier, OdRxObject, OdGiLinetypeApplierImpl),
      ROW(OdGiConveyorEmbranchment, OdGiConveyorNode, OdGiConveyorEmbranchmentImpl),
      ROW(OdGiExtAccum, OdGiConveyorNode, OdGiExtAccumImpl),
      ROW(OdGiHLRemover, OdGiConveyorNode, OdGiHLRemoverImpl),
      ROW(OdGiLinetyper, OdGiConveyorNode, OdGiLinetyperImpl),
      ROW(OdGiModelToViewProc, OdRxObject, OdGiModelToViewProcImpl),
      ROW(OdGiModelSection, OdGiConveyorNode, OdGiModelSectionImpl),
      INTERFACE_ROW(OdGiSectionGeometryMap, OdRxObject),
      ROW(OdGiOrthoClipper, OdGiConveyorNode, OdGiOrthoClipperImpl),
      ROW(OdGiOrthoPrismIntersector, OdGiConveyorNode, OdGiOrthoPrismIntersectorImpl),
      ROW(OdGiPerspectivePreprocessor, OdGiConveyorNode, OdGiPerspectivePreprocessorImpl),
      ROW(OdGiRectIntersDetector, OdGiConveyorNode, OdGiRectIntersDetectorImpl),
      ROW(OdGiSelector, OdGiConveyorNode, OdGiSelectorImpl),
      ROW(OdGiSpatialFilter, OdRxObject, OdGiSpatialFilterImpl),
      ROW(OdGiXform, OdGiConveyorNode, OdGiXformImpl),
      ROW(OdGiMetafiler, OdGiConveyorNode, OdGiMetafilerImpl),
      ROW(OdGiGeometryMetafile, OdRxObject, OdGiGeometryMetafile),
      INTERFACE_ROW(OdGiPolyline, OdRxObject),
      ROW(OdGiSelectProc, OdGiConveyorNode, OdGiSelectProcImpl),
      ROW(OdGiPlotGenerator, OdGiConveyorNode, OdGiPlotGeneratorImpl),
      INTERFACE_ROW(OdGiProceduralGeneratorPE, OdRxObject),
      ROW(OdGiProceduralGenerator, OdRxObject, OdGiProceduralGeneratorImpl),
      INTERFACE_ROW(OdGiMaterialTextureData, OdRxObject),
      ROW(OdGiDefaultMaterialTextureDataImpl, OdGiMaterialTextureData,
          OdGiDefaultMaterialTextureDataImpl),
      INTERFACE_ROW(OdGiMaterialTextureLoadPE, OdRxObject),
      INTERFACE_ROW(OdGiMaterialTextureLoaderExt, OdRxObject),
      ROW(OdGiMaterialTextureManager, OdRxObject, OdGiMaterialTextureManagerImpl),
      ROW(OdGiMaterialTextureEntry, OdRxObject, OdGiMaterialTextureEntryImpl),
      ROW(OdGiMaterialItem, OdRxObject, OdGiMaterialItemImpl),
      ROW(OdGiMaterialRenderItem, OdGiMaterialItem, OdGiMaterialRenderItemImpl),
      ROW(OdGiMapperItemEntry, OdRxObject, OdGiMapperItemEntryImpl),
      ROW(OdGiMapperItem, OdRxObject, OdGiMapperItemImpl),
      ROW(OdGiMapperRenderItem, OdGiMapperItem, OdGiMapperRenderItemImpl),
      ROW(OdGiNoiseGenerator, OdRxObject, OdGiNoiseGeneratorImpl),
      INTERFACE_ROW(OdGiRasterImageLoaderPE, OdRxObject),
      ROW(OdGiRasterImageLoader, OdRxObject, OdGiRasterImageLoader),
      ROW(OdGiXYProjector, OdGiConveyorNode, OdGiXYProjectorImpl),
      ROW(OdGiPlaneProjector, OdGiConveyorNode, OdGiPlaneProjectorImpl),
      INTERFACE_ROW(OdGiXformOptimizer, OdGiConveyorNode),
      ROW(OdGiTranslationXform, OdGiXformOptimizer, OdGiTranslationXform),
      INTERFACE_ROW(OdGiIndirectEntityAccessor, OdRxObject),
      INTERFACE_ROW(OdGiDgLinetypeTraits, OdGiDrawableTraits),
      ROW(OdGiDgLinetyper, OdGiLinetyper, OdGiDgLinetyperImpl),
      ROW(OdGiLinetypeRedir, OdGiDgLinetyper, OdGiLinetypeRedirImpl),
      INTERFACE_ROW(OdGiContextualColors, OdRxObject),
      ROW(OdGiContextualColorsImpl, OdGiContextualColors, OdGiContextualColorsImplImpl),
      ROW(OdGiContextualColorsRedir, OdGiContextualColors, OdGiContextualColorsRedirImpl),
      INTERFACE_ROW(OdGiTransientManager, OdRxObject),
      INTERFACE_ROW(OdGiTransientManagerPE, OdRxObject),
  };
  return rows;
}

// Starts the runtime only. Each test that needs the module acquires and releases it itself, since
// start and stop are what is being tested.
class GiModule : public ::testing::Test {
protected:
  OdTestStartedRuntime m_runtime;
};

TEST_F(GiModule, TheStartRegistersTheTableAndTheStopLeavesTheDictionaryAsItWas) {
  // Taken before the first acquire, so it holds the classes of the runtime alone.
  const std::set<std::string> before = registeredClassNames();
  // The second round shows that a stop leaves things fit for a full new start.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    odgiAcquireModule();
    OdSmartPtr<OdRxDictionary> dictionary = odrxGetClassDictionary();
    // Guards the table itself: a row lost from it would otherwise just go unchecked. The number
    // has to change together with the rows.
    EXPECT_EQ(table().size(), 51u);
    for (const Row& row : table()) {
      const std::string name = odTestPrintable(OdString(row.name));
      SCOPED_TRACE(name);
      OdSmartPtr<OdRxClass> descriptor = OdRxClass::cast(dictionary->getByKey(OdString(row.name)));
      // An assertion that ends the test, because the lines after it use the descriptor. The same
      // goes for the parent on the next line.
      ASSERT_FALSE(descriptor.isNull());
      ASSERT_NE(descriptor->parentClass(), nullptr);
      EXPECT_EQ(descriptor->parentClass()->name(), OdString(row.parent));
      OdRxObjectPtr object = descriptor->createInstance();
      // Checks both directions: an implementation row must give an object and an interface row
      // must give null.
      EXPECT_EQ(!object.isNull(), row.creates);
      if (!object.isNull()) {
        // The smart pointer here is the only holder of the new object. A higher count would mean
        // an object that is never freed.
        EXPECT_EQ(object->getReferenceCount(), 1);
        EXPECT_TRUE(row.isImplementation(object.get())) << typeid(*object).name();
        // The object must name the descriptor it was made from, which is that of the registered
        // class, even where the C++ type is an implementation class without a row.
        EXPECT_EQ(object->getRxClass(), descriptor.get());
      }
    }
    // From here on come the things a start sets up besides the classes: the hook, the text extents
    // cache, the spatial index module and the empty dash array.
    EXPECT_EQ(odrxGetGlobalState().threadsCounterHook.load(), &odgiThreadsCounterChanged);
    EXPECT_TRUE(odgiTextExtentsCacheExists());
    EXPECT_FALSE(odrxGetDynamicLinker()->getModule(u"TD_SpatialIndex.dll").isNull());
    ASSERT_NE(odgiEmptyDashArray(), nullptr);
    EXPECT_EQ(odgiEmptyDashArray()->length(), 1u);

    odgiReleaseModule();
    // The release was the only one outstanding, so the module stops here, and each thing checked
    // above must be gone again.
    EXPECT_EQ(registeredClassNames(), before);
    EXPECT_EQ(odrxGetGlobalState().threadsCounterHook.load(), nullptr);
    EXPECT_FALSE(odgiTextExtentsCacheExists());
    EXPECT_EQ(odgiEmptyDashArray(), nullptr);
    EXPECT_TRUE(odrxGetDynamicLinker()->getModule(u"TD_Gi.dll").isNull());
    EXPECT_TRUE(odrxGetDynamicLinker()->getModule(u"TD_SpatialIndex.dll").isNull());
  }
}

TEST_F(GiModule, OnlyTheLastReleaseStopsTheModule) {
  // Without an acquire there is nothing to release, and the call reports that instead of taking
  // the count below zero.
  EXPECT_EQ(codeOf([] { odgiReleaseModule(); }), eNotInitializedYet);
  odgiAcquireModule();
  odgiAcquireModule();
  odgiReleaseModule();
  // One of two references is left, so the classes must still be registered. This one class stands
  // for them all.
  EXPECT_FALSE(OdGiSelectProc::classDescriptor() == nullptr);
  odgiReleaseModule();
  EXPECT_EQ(OdGiSelectProc::classDescriptor(), nullptr);
  // The count is back at zero and the refusal is the same as before the first start.
  EXPECT_EQ(codeOf([] { odgiReleaseModule(); }), eNotInitializedYet);
}

TEST_F(GiModule, AClassAlreadyRegisteredEndsTheStartThere) {
  const std::set<std::string> before = registeredClassNames();
  // Registers one class from the middle of the table by hand, so that the start runs into it at
  // that row.
  OdGiSelector::rxInit();
  EXPECT_EQ(codeOf([] { odgiAcquireModule(); }), eExtendedError);
  // The classes before the selector stay registered, the later ones and steps never came.
  EXPECT_NE(OdGiRectIntersDetector::classDescriptor(), nullptr);
  EXPECT_EQ(OdGiSpatialFilter::classDescriptor(), nullptr);
  EXPECT_EQ(odrxGetGlobalState().threadsCounterHook.load(), nullptr);
  EXPECT_FALSE(odgiTextExtentsCacheExists());
  EXPECT_TRUE(odrxGetDynamicLinker()->getModule(u"TD_Gi.dll").isNull());
  // The failed start took no reference, so a release cannot be used to clean up after it.
  EXPECT_EQ(codeOf([] { odgiReleaseModule(); }), eNotInitializedYet);

  // Clean up by hand what the failed start left: the rows up to the selector.
  for (const Row& row : table()) {
    // Comes before the test on the name, so that the selector registered by hand in this test is
    // taken out as well before the loop ends.
    row.uninit();
    if (std::u16string_view(row.name) == u"OdGiSelector")
      break;
  }
  // The spatial index module is still held after the failed start and has to be given back
  // separately, as its classes are not in the table. Without this the dictionary would not match
  // the earlier picture.
  odsiReleaseModule();
  EXPECT_EQ(registeredClassNames(), before);
  // After the clean-up a normal start and stop must go through. A class left behind would make
  // this acquire throw.
  odgiAcquireModule();
  odgiReleaseModule();
}

TEST_F(GiModule, TheThreadsCounterHookGivesThreadsTextCachesAndTakesThemBack) {
  odgiAcquireModule();
  // Made-up thread ids. No threads are started; the hook is called directly with the numbers.
  const OdUInt32 ids[] = {101, 102};
  // The state after the start serves as the base line, so the test does not depend on how many
  // threads or spare caches are there already.
  const OdArray<OdUInt32> idsBefore = odgiTextExtentsCacheThreadIds();
  const OdUInt32 sparesBefore = odgiTextExtentsCacheSpareCount();
  OdRxThreadsCounterHook hook = odrxGetGlobalState().threadsCounterHook;
  ASSERT_NE(hook, nullptr);
  // A call without ids names no threads, so the list must keep its length.
  hook(true, 2, nullptr);
  EXPECT_EQ(odgiTextExtentsCacheThreadIds().length(), idsBefore.length());

  // The counter is moved before each call of the hook, up by 2 here and down by 2 further on, so
  // the hook runs with the new number of threads.
  odThreadsCounter() += 2;
  hook(true, 2, ids);
  EXPECT_NE(odgiTextExtentsCacheOfThread(101), nullptr);
  EXPECT_NE(odgiTextExtentsCacheOfThread(102), nullptr);
  odThreadsCounter() -= 2;
  hook(false, 2, ids);
  // The cache is no longer tied to its thread once the hook has reported the end of that thread.
  EXPECT_EQ(odgiTextExtentsCacheOfThread(101), nullptr);
  EXPECT_EQ(odgiTextExtentsCacheThreadIds().length(), idsBefore.length());
  // Caches taken back may be kept as spares. The test only asks that there are no fewer than
  // before and leaves the exact number open.
  EXPECT_GE(odgiTextExtentsCacheSpareCount(), sparesBefore);
  odgiReleaseModule();
}

TEST_F(GiModule, ClipBoundariesAreValidWhenSimpleWithMoreThanTwoPoints) {
  using Points = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;
  // Builds the library's array type from a braced list, so that the cases below can be written as
  // plain points.
  auto points = [](std::initializer_list<OdGePoint2d> list) {
    Points result;
    for (const OdGePoint2d& p : list)
      result.append(p);
    return result;
  };
  // One boundary with the answers of both functions. Being valid asks for more than being proper,
  // so the rows that differ are those with a sound outline but no area or no finite size.
  struct Case {
    const char* name;
    Points boundary;
    bool valid;
    bool proper; // a proper polygon: finiteness and area are not asked
  };
  // A last point equal to the first only closes the outline and is not counted: the closed
  // triangle keeps three corners, while the two points closed have three entries but only two
  // corners. In the bow tie the edges from (0, 0) to (4, 4) and from (4, 0) to (0, 4) cross at (2,
  // 2), so it is not even proper. Three points on a line are proper but have no area.
  const Case cases[] = {
      {"empty", Points(), false, false},
      {"two points", points({{0, 0}, {1, 1}}), false, false},
      {"triangle", points({{0, 0}, {4, 0}, {2, 3}}), true, true},
      {"triangle closed by its first point", points({{0, 0}, {4, 0}, {2, 3}, {0, 0}}), true, true},
      {"two points closed", points({{0, 0}, {4, 0}, {0, 0}}), false, false},
      {"bow tie", points({{0, 0}, {4, 4}, {4, 0}, {0, 4}}), false, false},
      {"square", points({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), true, true},
      {"three points on a line", points({{0, 0}, {2, 0}, {4, 0}}), false, true},
      {"four points on a line, back and forth", points({{0, 0}, {4, 4}, {2, 2}, {1, 1}}), false,
       false},
      {"one point repeated", points({{1, 1}, {1, 1}, {1, 1}}), false, false},
      {"a corner at infinity", points({{0, 0}, {HUGE_VAL, 0}, {0, 4}}), false, true},
      {"a corner not a number", points({{0, 0}, {4, 0}, {std::nan(""), 4}}), false, true},
  };
  // Both functions see each case, and the name in the message tells which row failed, as the loop
  // goes on after a failure.
  for (const Case& c : cases) {
    EXPECT_EQ(odgiIsValidClipBoundary(c.boundary), c.valid) << c.name;
    EXPECT_EQ(odgiIsProperPolygon(c.boundary), c.proper) << c.name;
  }
}

} // namespace
