#include "graphics/vectorise/render/OdGiMaterialItems.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// The pseudo-constructor of an implementation: a new object counted once, as its interface.
template <class Impl, class Interface>
OdRxObjectPtr odgiCreateCounted() {
  return OdRxObjectImpl<Impl, Interface>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiXYProjector, OdGiConveyorNode,
                   (&odgiCreateCounted<OdGiXYProjectorImpl, OdGiXYProjector>))
OD_RX_DEFINE_CLASS(OdGiPlaneProjector, OdGiConveyorNode,
                   (&odgiCreateCounted<OdGiPlaneProjectorImpl, OdGiPlaneProjector>))
