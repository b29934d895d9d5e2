#include "graphics/vectorise/render/OdGiMaterialItems.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// A new implementation object counted once, as its interface.
template <class Impl, class Interface>
OdRxObjectPtr create() {
  return OdRxObjectPtr(static_cast<Interface*>(new OdRxObjectImpl<Impl, Impl>()), kOdRxObjAttach);
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiProceduralGeneratorPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiProceduralGenerator, OdRxObject,
                   (&create<OdGiProceduralGeneratorImpl, OdGiProceduralGenerator>))
OD_RX_DEFINE_CLASS(OdGiMaterialTextureData, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiDefaultMaterialTextureDataImpl, OdGiMaterialTextureData,
                   OdGiDefaultMaterialTextureDataImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGiMaterialTextureLoadPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiMaterialTextureLoaderExt, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiMaterialTextureManager, OdRxObject,
                   (&create<OdGiMaterialTextureManagerImpl, OdGiMaterialTextureManager>))
OD_RX_DEFINE_CLASS(OdGiMaterialTextureEntry, OdRxObject,
                   (&create<OdGiMaterialTextureEntryImpl, OdGiMaterialTextureEntry>))
OD_RX_DEFINE_CLASS(OdGiMaterialItem, OdRxObject, (&create<OdGiMaterialItemImpl, OdGiMaterialItem>))
OD_RX_DEFINE_CLASS(OdGiMaterialRenderItem, OdGiMaterialItem,
                   (&create<OdGiMaterialRenderItemImpl, OdGiMaterialRenderItem>))
OD_RX_DEFINE_CLASS(OdGiMapperItemEntry, OdRxObject,
                   (&create<OdGiMapperItemEntryImpl, OdGiMapperItemEntry>))
OD_RX_DEFINE_CLASS(OdGiMapperItem, OdRxObject, (&create<OdGiMapperItemImpl, OdGiMapperItem>))
OD_RX_DEFINE_CLASS(OdGiMapperRenderItem, OdGiMapperItem,
                   (&create<OdGiMapperRenderItemImpl, OdGiMapperRenderItem>))
OD_RX_DEFINE_CLASS(OdGiNoiseGenerator, OdRxObject,
                   (&create<OdGiNoiseGeneratorImpl, OdGiNoiseGenerator>))
OD_RX_DEFINE_CLASS(OdGiXYProjector, OdGiConveyorNode,
                   (&create<OdGiXYProjectorImpl, OdGiXYProjector>))
OD_RX_DEFINE_CLASS(OdGiPlaneProjector, OdGiConveyorNode,
                   (&create<OdGiPlaneProjectorImpl, OdGiPlaneProjector>))

OdRxObjectPtr OdGiDefaultMaterialTextureDataImpl::pseudoConstructor() {
  return create<OdGiDefaultMaterialTextureDataImpl, OdGiDefaultMaterialTextureDataImpl>();
}
