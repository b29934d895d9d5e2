#include "database/core/host/OdDbLayoutManager.h"

#include "runtime/RxClass.h"
#include "runtime/RxObjectImpl.h"

namespace {

OdRxObjectPtr newLayoutManager() {
  return OdRxObjectImpl<OdDbLayoutManager>::createObject();
}

} // namespace

ODRX_DEFINE_MEMBERS(OdDbLayoutManager, OdRxObject, newLayoutManager)
