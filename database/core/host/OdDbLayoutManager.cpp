#include "database/core/host/OdDbLayoutManager.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr newLayoutManager() {
  return OdRxObjectImpl<OdDbLayoutManager>::createObject();
}

} // namespace

ODRX_DEFINE_MEMBERS(OdDbLayoutManager, OdRxObject, newLayoutManager)
