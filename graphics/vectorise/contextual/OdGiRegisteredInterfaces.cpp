// The descriptors of the interfaces the vectorisation module registers for other subsystems.

#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "graphics/vectorise/contextual/OdGiTransientManager.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdGiTransientManager, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiTransientManagerPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiIndirectEntityAccessor, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiSectionGeometryMap, OdRxObject, nullptr)

OdGiSectionGeometryMapPtr OdGiIndirectEntityAccessor::newSectionGeometryMap() {
  return OdGiSectionGeometryMapPtr();
}
