#include "database/core/dbimpl/OdDbObjectContextManager.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr newObjectContextManager() {
  return OdRxObjectImpl<OdDbObjectContextManager>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbObjectContextManager, OdRxObject, newObjectContextManager)
