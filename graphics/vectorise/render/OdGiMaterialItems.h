#pragma once
// The two texture projectors that the vectorisation module registers (the other texture classes
// are in graphics/vectorise/textures/). Here they carry their names, parents and the
// implementations their descriptors create.

#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "runtime/objects/RxObject.h"

#define OD_GI_MATERIAL_INTERFACE(ClassName, ParentClass)                                           \
  class ClassName : public ParentClass {                                                           \
    OD_RX_DECLARE_CLASS(ClassName);                                                                \
  };                                                                                               \
  using ClassName##Ptr = OdSmartPtr<ClassName>;

OD_GI_MATERIAL_INTERFACE(OdGiXYProjector, OdGiConveyorNode)
OD_GI_MATERIAL_INTERFACE(OdGiPlaneProjector, OdGiConveyorNode)

#undef OD_GI_MATERIAL_INTERFACE

// The implementations the descriptors create.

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
