/*
 * Brings the vectorisation layer up and down and offers two tests for 2D polygons. The first
 * acquisition loads the module and so runs initApp; the release that leaves no reference runs
 * uninitApp. Both walk a table of class steps, and g_pModule tells the acquire and release
 * functions which module is held. Between start and stop the threads-counter hook passes thread
 * changes on to the allocators and the text extents cache, so the hook must not outlive that
 * cache.
 */
#include "graphics/vectorise/OdGiModule.h"

#include "geometry/polygon/OdGePolygon.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiToneOperatorParameters.h"
#include "graphics/vectorise/clip/OdGiOrthoClipper.h"
#include "graphics/vectorise/clip/OdGiOrthoPrismIntersector.h"
#include "graphics/vectorise/clip/OdGiSpatialFilter.h"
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
#include "graphics/vectorise/linetype/OdGiLinetypeApplier.h"
#include "graphics/vectorise/linetype/OdGiLinetypeRedir.h"
#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"
#include "graphics/vectorise/metafile/OdGiMetafiler.h"
#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"
#include "graphics/vectorise/perspective/OdGiPerspectivePreprocessor.h"
#include "graphics/vectorise/plot/OdGiPlotGenerator.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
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
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "graphics/vectorise/xform/OdGiXform.h"
#include "spatialindex/OdSiModule.h"

#include "runtime/memory/MtAllocator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/OdRxGlobalState.h"
#include "runtime/system/RxDynamicLinker.h"

#include <algorithm>
#include <cmath>
#include <utility>

const OdChar* const OdGiModuleObject::kModuleName = u"TD_Gi.dll";

namespace {

// The running module; set by the acquisition and at the beginning of the start, cleared at the
// end of the stop.
OdRxModule* g_pModule = nullptr;

using ClassStep = void (*)();

// The registration table, in start order.
// clang-format off
constexpr ClassStep kRegistrations[] = {
    &OdGiHlrResults::rxInit,
    &OdGiConveyorNode::rxInit,
    &OdGiLinetypeApplier::rxInit,
    &OdGiConveyorEmbranchment::rxInit,
    &OdGiExtAccum::rxInit,
    &OdGiHLRemover::rxInit,
    &OdGiLinetyper::rxInit,
    &OdGiModelToViewProc::rxInit,
    &OdGiModelSection::rxInit,
    &OdGiSectionGeometryMap::rxInit,
    &OdGiOrthoClipper::rxInit,
    &OdGiOrthoPrismIntersector::rxInit,
    &OdGiPerspectivePreprocessor::rxInit,
    &OdGiRectIntersDetector::rxInit,
    &OdGiSelector::rxInit,
    &OdGiSpatialFilter::rxInit,
    &OdGiXform::rxInit,
    &OdGiMetafiler::rxInit,
    &OdGiGeometryMetafile::rxInit,
    &OdGiPolyline::rxInit,
    &OdGiSelectProc::rxInit,
    &OdGiPlotGenerator::rxInit,
    &OdGiProceduralGeneratorPE::rxInit,
    &OdGiProceduralGenerator::rxInit,
    &OdGiMaterialTextureData::rxInit,
    &OdGiDefaultMaterialTextureDataImpl::rxInit,
    &OdGiMaterialTextureLoadPE::rxInit,
    &OdGiMaterialTextureLoaderExt::rxInit,
    &OdGiMaterialTextureManager::rxInit,
    &OdGiMaterialTextureEntry::rxInit,
    &OdGiMaterialItem::rxInit,
    &OdGiMaterialRenderItem::rxInit,
    &OdGiMapperItemEntry::rxInit,
    &OdGiMapperItem::rxInit,
    &OdGiMapperRenderItem::rxInit,
    &OdGiNoiseGenerator::rxInit,
    &OdGiRasterImageLoaderPE::rxInit,
    &OdGiRasterImageLoader::rxInit,
    &OdGiXYProjector::rxInit,
    &OdGiPlaneProjector::rxInit,
    &OdGiXformOptimizer::rxInit,
    &OdGiTranslationXform::rxInit,
    &OdGiIndirectEntityAccessor::rxInit,
    &OdGiDgLinetypeTraits::rxInit,
    &OdGiDgLinetyper::rxInit,
    &OdGiLinetypeRedir::rxInit,
    &OdGiContextualColors::rxInit,
    &OdGiContextualColorsImpl::rxInit,
    &OdGiContextualColorsRedir::rxInit,
    &OdGiTransientManager::rxInit,
    &OdGiTransientManagerPE::rxInit,
};

// The removals, in the stop's own order (not the reverse of the start).
constexpr ClassStep kRemovals[] = {
    &OdGiPlotGenerator::rxUninit,
    &OdGiTransientManagerPE::rxUninit,
    &OdGiTransientManager::rxUninit,
    &OdGiContextualColorsRedir::rxUninit,
    &OdGiContextualColorsImpl::rxUninit,
    &OdGiContextualColors::rxUninit,
    &OdGiLinetypeRedir::rxUninit,
    &OdGiDgLinetyper::rxUninit,
    &OdGiDgLinetypeTraits::rxUninit,
    &OdGiHlrResults::rxUninit,
    &OdGiIndirectEntityAccessor::rxUninit,
    &OdGiTranslationXform::rxUninit,
    &OdGiXformOptimizer::rxUninit,
    &OdGiPlaneProjector::rxUninit,
    &OdGiXYProjector::rxUninit,
    &OdGiRasterImageLoader::rxUninit,
    &OdGiRasterImageLoaderPE::rxUninit,
    &OdGiNoiseGenerator::rxUninit,
    &OdGiMapperRenderItem::rxUninit,
    &OdGiMapperItem::rxUninit,
    &OdGiMapperItemEntry::rxUninit,
    &OdGiMaterialRenderItem::rxUninit,
    &OdGiMaterialItem::rxUninit,
    &OdGiMaterialTextureEntry::rxUninit,
    &OdGiMaterialTextureManager::rxUninit,
    &OdGiMaterialTextureLoaderExt::rxUninit,
    &OdGiMaterialTextureLoadPE::rxUninit,
    &OdGiDefaultMaterialTextureDataImpl::rxUninit,
    &OdGiMaterialTextureData::rxUninit,
    &OdGiProceduralGenerator::rxUninit,
    &OdGiProceduralGeneratorPE::rxUninit,
    &OdGiLinetypeApplier::rxUninit,
    &OdGiConveyorEmbranchment::rxUninit,
    &OdGiExtAccum::rxUninit,
    &OdGiHLRemover::rxUninit,
    &OdGiLinetyper::rxUninit,
    &OdGiSectionGeometryMap::rxUninit,
    &OdGiModelSection::rxUninit,
    &OdGiModelToViewProc::rxUninit,
    &OdGiOrthoClipper::rxUninit,
    &OdGiOrthoPrismIntersector::rxUninit,
    &OdGiPerspectivePreprocessor::rxUninit,
    &OdGiRectIntersDetector::rxUninit,
    &OdGiSelector::rxUninit,
    &OdGiSpatialFilter::rxUninit,
    &OdGiXform::rxUninit,
    &OdGiConveyorNode::rxUninit,
    &OdGiMetafiler::rxUninit,
    &OdGiGeometryMetafile::rxUninit,
    &OdGiPolyline::rxUninit,
    &OdGiSelectProc::rxUninit,
};
// clang-format on

static_assert(std::size(kRegistrations) == std::size(kRemovals), "every class is removed");

// The data classes whose descriptors the run time registers without a constructor: creatable
// while the module is loaded.
const std::pair<OdRxClass* (*)(), OdPseudoConstructorType> kDataClasses[] = {
    {&OdGiImageFileTexture::classDescriptor, &OdGiImageFileTexture::pseudoConstructor},
    {&OdGiWoodTexture::classDescriptor, &OdGiWoodTexture::pseudoConstructor},
    {&OdGiMarbleTexture::classDescriptor, &OdGiMarbleTexture::pseudoConstructor},
    {&OdGiVariant::classDescriptor, &OdGiVariant::pseudoConstructor},
    {&OdGiGenericTexture::classDescriptor, &OdGiGenericTexture::pseudoConstructor},
    {&OdGiToneOperatorParameters::classDescriptor, &OdGiToneOperatorParameters::pseudoConstructor},
};

// Called with true at the end of the registrations and with false in the stop. Clearing the
// constructors matters because the descriptors belong to the run time and outlast the module's
// stop, while creation is meant to work only as long as the module is loaded.
void setDataClassConstructors(bool loaded) {
  // Each entry holds the accessor of a descriptor, not the descriptor itself, so the lookup
  // happens at the call; a class whose descriptor is null is passed over.
  for (const auto& [descriptor, constructor] : kDataClasses)
    if (OdRxClass* found = descriptor())
      found->setPseudoConstructor(loaded ? constructor : nullptr);
}

} // namespace

void OdGiModuleObject::initApp() {
  // Set before any other step, so that code run during the start that acquires this module finds
  // it held instead of loading it a second time.
  g_pModule = this;
  try {
    // The spatial-index module is acquired before the first class is registered and released after
    // the last one is removed.
    odsiAcquireModule();
    for (ClassStep registration : kRegistrations)
      registration();
  } catch (...) {
    // The linker destroys a module whose start failed: nothing may keep pointing at it.
    g_pModule = nullptr;
    // Rethrown so that the caller still learns that the start failed.
    throw;
  }
  odgiBuildPlotStyleLinetypes();
  odgiCreateEmptyDashArray();
  // Comes after the registration loop, so the data classes become creatable only once every class
  // of the table is registered.
  setDataClassConstructors(true);
  // From here on thread changes reach odgiThreadsCounterChanged; the stop takes the hook out as
  // its first step.
  odrxGetGlobalState().threadsCounterHook = &odgiThreadsCounterChanged;
  odgiTextExtentsCacheCreate();
  // The result may be null when the program has no such module; the start goes on without it. The
  // member is assigned only when the pointer differs from the one already kept.
  OdRxModulePtr rasterProcessor = odrxGetDynamicLinker()->loadApp(u"RasterProcessor", true);
  if (rasterProcessor.get() != m_pRasterProcessor.get())
    m_pRasterProcessor = rasterProcessor;
}

void OdGiModuleObject::uninitApp() {
  // The hook goes first because it calls into the text extents cache, which the next line
  // destroys; a thread change arriving in between would otherwise reach a cache that is gone.
  odrxGetGlobalState().threadsCounterHook = nullptr;
  odgiTextExtentsCacheDestroy();
  odgiReleaseEmptyDashArray();
  odgiReleasePlotStyleLinetypes();
  // Done before the removals, so no data class can be created through its descriptor while the
  // layer's classes are disappearing.
  setDataClassConstructors(false);
  // Follows the order of kRemovals, which differs from the start: OdGiPlotGenerator leaves first,
  // for example, though it is registered in the middle. A new class needs an entry in both tables,
  // or the size check above fails to compile.
  for (ClassStep removal : kRemovals)
    removal();
  odsiReleaseModule();
  // Cleared only after the removals, so code they run still sees the module as held.
  g_pModule = nullptr;
  m_pRasterProcessor.release();
}

// Serves as the factory that odgiAcquireModule passes on, which makes the module from code linked
// into the program instead of a library file.
OdRxModule* odgiCreateModuleObject(const OdString& moduleName) {
  return OdRxStaticModule<OdGiModuleObject>::createModule(moduleName);
}

void odgiAcquireModule() {
  // Takes g_pModule itself along with the name and the factory: the pointer decides whether a load
  // is needed.
  odrxAcquireHeldModule(g_pModule, OdString(OdGiModuleObject::kModuleName),
                        &odgiCreateModuleObject);
}

void odgiReleaseModule() {
  odrxReleaseHeldModule(g_pModule);
}

void odgiThreadsCounterChanged(bool increase, OdUInt32 count, const OdUInt32* threadIds) {
  // Without ids there is no thread to bind or unbind, whatever the count says.
  if (!threadIds)
    return;
  // The two branches mirror each other: threads get their allocators before the cache takes them,
  // and the cache lets them go while their allocators are still bound.
  if (increase) {
    odrxAllocatorsBindThreads(count, threadIds);
    odgiTextExtentsCacheAttachThreads(count, threadIds);
  } else {
    odgiTextExtentsCacheDetachThreads(count, threadIds);
    odrxAllocatorsUnbindThreads(count, threadIds);
  }
}

// Tells whether the points form a simple polygon: at least three points after a repeated closing
// point is dropped, and no self-intersection. It does not test the area or look for non-finite
// coordinates, as odgiIsValidClipBoundary does.
bool odgiIsProperPolygon(const OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>& points) {
  OdUInt32 count = points.length();
  // A closed list repeats its first point: (0,0), (1,0), (1,1), (0,0) counts as 3 points. Only one
  // such point is dropped, and the array itself stays unchanged.
  if (count > 1 && points[count - 1].isEqualTo(points[0]))
    --count;
  return count > 2 && !odgeIsSelfIntersecting2d(points.asArrayPtr(), count);
}

// Runs the cheap rejections first (empty, non-finite, too few points, no area) and leaves the
// self-intersection test, which needs usable points, to the end.
bool odgiIsValidClipBoundary(const OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>& points) {
  if (points.isEmpty())
    return false;
  // Checked before any arithmetic, since one NaN or infinite coordinate would spoil the
  // comparisons and sums below.
  for (const OdGePoint2d& point : points)
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
      return false;
  OdUInt32 count = points.length();
  if (count > 1 && points[count - 1].isEqualTo(points[0]))
    --count;
  if (count <= 2)
    return false;
  // A boundary without area (its points on one line) encloses nothing.
  double twiceArea = 0.0;
  // The largest distance of a point from points[0]; it gives the area test its scale.
  double reach = 0.0;
  // Adds up the cross products of neighbouring points, the modulo closing the ring. Coordinates
  // are taken relative to points[0], which limits rounding loss for boundaries far from the
  // origin. For (0,0), (4,0), (0,3) the terms are 0, 12 and 0, so twiceArea is 12, and reach is 4.
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdGePoint2d& a = points[i];
    const OdGePoint2d& b = points[(i + 1) % count];
    twiceArea +=
        (a.x - points[0].x) * (b.y - points[0].y) - (b.x - points[0].x) * (a.y - points[0].y);
    reach = std::max(reach, a.distanceTo(points[0]));
  }
  // The limit grows with the square of the size, so the test behaves alike for tiny and huge
  // boundaries: the triangle above compares 12 with 1.6e-9. The comparison is negated so that a
  // NaN sum is rejected too, and coinciding points fail because 0 is not greater than 0. The sum
  // is signed, so the direction of the points does not matter, but lobes of opposite direction can
  // cancel out.
  if (!(std::fabs(twiceArea) > 1e-10 * reach * reach))
    return false;
  return !odgeIsSelfIntersecting2d(points.asArrayPtr(), count);
}
