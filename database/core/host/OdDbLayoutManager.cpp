#include "database/core/host/OdDbLayoutManager.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr newLayoutManager() {
  return OdRxObjectImpl<OdDbLayoutManager>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbLayoutManager, OdRxObject, newLayoutManager)
