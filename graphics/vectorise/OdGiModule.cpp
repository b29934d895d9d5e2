#include "graphics/vectorise/OdGiModule.h"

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
#include "graphics/vectorise/extents/OdGiExtAccum.h"
#include "graphics/vectorise/linetype/OdGiDgLinetyper.h"
#include "graphics/vectorise/linetype/OdGiLinetypeApplier.h"
#include "graphics/vectorise/linetype/OdGiLinetypeRedir.h"
#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"
#include "graphics/vectorise/metafile/OdGiMetafiler.h"
#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"
#include "graphics/vectorise/perspective/OdGiPerspectivePreprocessor.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/section/OdGiModelSection.h"
#include "graphics/vectorise/select/OdGiRectIntersDetector.h"
#include "graphics/vectorise/select/OdGiSelectProc.h"
#include "graphics/vectorise/select/OdGiSelector.h"
#include "graphics/vectorise/text/OdGiTextExtentsCache.h"
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "graphics/vectorise/xform/OdGiXform.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxDynamicLinker.h"

#include <utility>

const OdChar* const OdGiModule::kModuleName = u"TD_Gi.dll";

namespace {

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

void setDataClassConstructors(bool loaded) {
  for (const auto& [descriptor, constructor] : kDataClasses)
    if (OdRxClass* found = descriptor())
      found->setPseudoConstructor(loaded ? constructor : nullptr);
}

} // namespace

// The text extents cache, the conveyor classes in the order of the module's registration table,
// then the constructors of the data classes. The drawing interfaces themselves are registered by
// the run time.
void OdGiModule::initApp() {
  odgiTextExtentsCacheCreate();
  OdGiConveyorNode::rxInit();
  OdGiLinetypeApplier::rxInit();
  OdGiConveyorEmbranchment::rxInit();
  OdGiExtAccum::rxInit();
  OdGiLinetyper::rxInit();
  OdGiModelToViewProc::rxInit();
  OdGiModelSection::rxInit();
  OdGiSectionGeometryMap::rxInit();
  OdGiOrthoClipper::rxInit();
  OdGiOrthoPrismIntersector::rxInit();
  OdGiPerspectivePreprocessor::rxInit();
  OdGiRectIntersDetector::rxInit();
  OdGiSelector::rxInit();
  OdGiSpatialFilter::rxInit();
  OdGiXform::rxInit();
  OdGiPolyline::rxInit();
  OdGiSelectProc::rxInit();
  OdGiMetafiler::rxInit();
  OdGiGeometryMetafile::rxInit();
  OdGiXformOptimizer::rxInit();
  OdGiTranslationXform::rxInit();
  OdGiDgLinetypeTraits::rxInit();
  OdGiDgLinetyper::rxInit();
  OdGiLinetypeRedir::rxInit();
  OdGiIndirectEntityAccessor::rxInit();
  OdGiContextualColors::rxInit();
  OdGiContextualColorsImpl::rxInit();
  OdGiContextualColorsRedir::rxInit();
  OdGiTransientManager::rxInit();
  OdGiTransientManagerPE::rxInit();
  odgiCreateEmptyDashArray();
  setDataClassConstructors(true);
}

// Not the reverse of the start: the module's own stop order.
void OdGiModule::uninitApp() {
  setDataClassConstructors(false);
  OdGiTransientManagerPE::rxUninit();
  OdGiTransientManager::rxUninit();
  OdGiContextualColorsRedir::rxUninit();
  OdGiContextualColorsImpl::rxUninit();
  OdGiContextualColors::rxUninit();
  OdGiIndirectEntityAccessor::rxUninit();
  odgiReleaseEmptyDashArray();
  OdGiLinetypeRedir::rxUninit();
  OdGiDgLinetyper::rxUninit();
  OdGiDgLinetypeTraits::rxUninit();
  OdGiTranslationXform::rxUninit();
  OdGiXformOptimizer::rxUninit();
  OdGiLinetypeApplier::rxUninit();
  OdGiConveyorEmbranchment::rxUninit();
  OdGiExtAccum::rxUninit();
  OdGiSectionGeometryMap::rxUninit();
  OdGiModelSection::rxUninit();
  OdGiLinetyper::rxUninit();
  OdGiModelToViewProc::rxUninit();
  OdGiOrthoClipper::rxUninit();
  OdGiOrthoPrismIntersector::rxUninit();
  OdGiPerspectivePreprocessor::rxUninit();
  OdGiRectIntersDetector::rxUninit();
  OdGiSelector::rxUninit();
  OdGiSpatialFilter::rxUninit();
  OdGiXform::rxUninit();
  OdGiConveyorNode::rxUninit();
  OdGiPolyline::rxUninit();
  OdGiSelectProc::rxUninit();
  OdGiMetafiler::rxUninit();
  OdGiGeometryMetafile::rxUninit();
  odgiTextExtentsCacheDestroy();
}

OdRxModule* OdGiModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdGiModule>::createModule(moduleName);
}

void odgiReferenceModule() {
  OdRxModule* module =
      odrxLoadStaticModule(OdString(OdGiModule::kModuleName), &OdGiModule::createModule);
  if (!module)
    throw OdError(eNotInitializedYet);
  module->addReference();
}

void odgiReleaseModule() {
  const OdString name(OdGiModule::kModuleName);
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  OdRxModule* module = nullptr;
  {
    const OdRxModulePtr found = linker->getModule(name);
    if (found.isNull())
      throw OdError(eNotInitializedYet);
    module = found.get();
  }
  module->releaseReference();
  if (module->getReferenceCount() == 0)
    linker->unloadModule(name);
}
