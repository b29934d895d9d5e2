#include "graphics/vectorise/OdGiModule.h"

#include "graphics/vectorise/OdGiToneOperatorParameters.h"
#include "graphics/vectorise/clip/OdGiOrthoClipper.h"
#include "graphics/vectorise/clip/OdGiOrthoPrismIntersector.h"
#include "graphics/vectorise/clip/OdGiSpatialFilter.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/extents/OdGiExtAccum.h"
#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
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
  OdGiExtAccum::rxInit();
  OdGiModelToViewProc::rxInit();
  OdGiOrthoClipper::rxInit();
  OdGiOrthoPrismIntersector::rxInit();
  OdGiSpatialFilter::rxInit();
  OdGiXform::rxInit();
  OdGiXformOptimizer::rxInit();
  OdGiTranslationXform::rxInit();
  setDataClassConstructors(true);
}

// Not the reverse of the start: the module's own stop order.
void OdGiModule::uninitApp() {
  setDataClassConstructors(false);
  OdGiTranslationXform::rxUninit();
  OdGiXformOptimizer::rxUninit();
  OdGiExtAccum::rxUninit();
  OdGiModelToViewProc::rxUninit();
  OdGiOrthoClipper::rxUninit();
  OdGiOrthoPrismIntersector::rxUninit();
  OdGiSpatialFilter::rxUninit();
  OdGiXform::rxUninit();
  OdGiConveyorNode::rxUninit();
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
