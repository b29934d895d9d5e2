#pragma once
// The classes of legacy rendering and texture mapping that the vectorisation module registers:
// procedural generators, material texture data, loaders and their manager, material and mapper
// items, the noise generator and the two texture projectors. Their operations come with the
// legacy-render subsystem; here they carry their names, parents and the implementations their
// descriptors create.

#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "runtime/objects/RxObject.h"

#define OD_GI_MATERIAL_INTERFACE(ClassName, ParentClass)                                           \
  class ClassName : public ParentClass {                                                           \
    OD_RX_DECLARE_CLASS(ClassName);                                                                \
  };                                                                                               \
  using ClassName##Ptr = OdSmartPtr<ClassName>;

OD_GI_MATERIAL_INTERFACE(OdGiProceduralGeneratorPE, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiProceduralGenerator, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiMaterialTextureData, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiMaterialTextureLoadPE, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiMaterialTextureLoaderExt, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiMaterialTextureManager, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiMaterialTextureEntry, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiMaterialItem, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiMaterialRenderItem, OdGiMaterialItem)
OD_GI_MATERIAL_INTERFACE(OdGiMapperItemEntry, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiMapperItem, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiMapperRenderItem, OdGiMapperItem)
OD_GI_MATERIAL_INTERFACE(OdGiNoiseGenerator, OdRxObject)
OD_GI_MATERIAL_INTERFACE(OdGiXYProjector, OdGiConveyorNode)
OD_GI_MATERIAL_INTERFACE(OdGiPlaneProjector, OdGiConveyorNode)

#undef OD_GI_MATERIAL_INTERFACE

// The texture data a material texture loader fills; a class of its own, created by its descriptor.
class OdGiDefaultMaterialTextureDataImpl : public OdGiMaterialTextureData {
  OD_RX_DECLARE_CLASS(OdGiDefaultMaterialTextureDataImpl);

public:
  static OdRxObjectPtr pseudoConstructor();
};

// The implementations the descriptors create.
class OdGiProceduralGeneratorImpl : public OdGiProceduralGenerator {};
class OdGiMaterialTextureManagerImpl : public OdGiMaterialTextureManager {};
class OdGiMaterialTextureEntryImpl : public OdGiMaterialTextureEntry {};
class OdGiMaterialItemImpl : public OdGiMaterialItem {};
class OdGiMaterialRenderItemImpl : public OdGiMaterialRenderItem {};
class OdGiMapperItemEntryImpl : public OdGiMapperItemEntry {};
class OdGiMapperItemImpl : public OdGiMapperItem {};
class OdGiMapperRenderItemImpl : public OdGiMapperRenderItem {};
class OdGiNoiseGeneratorImpl : public OdGiNoiseGenerator {};

// The projectors map texture coordinates of the geometry passing them; until the legacy-render
// subsystem gives them their mapping they take themselves out of the conveyor: their sources
// draw straight into their destination.
template <class TNode, class TInterface>
class OdGiTransparentProjectorImpl : public OdGiConveyorNodeImpl<TNode, TInterface> {
public:
  OdGiConveyorGeometry& inputGeometry() { return this->destGeometry(); }
};
class OdGiXYProjectorImpl
    : public OdGiTransparentProjectorImpl<OdGiXYProjectorImpl, OdGiXYProjector> {};
class OdGiPlaneProjectorImpl
    : public OdGiTransparentProjectorImpl<OdGiPlaneProjectorImpl, OdGiPlaneProjector> {};
