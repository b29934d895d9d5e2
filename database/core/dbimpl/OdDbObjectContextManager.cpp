#include "database/core/dbimpl/OdDbObjectContextManager.h"

#include "runtime/RxClass.h"
#include "runtime/RxObjectImpl.h"

namespace {

OdRxObjectPtr newObjectContextManager() {
  return OdRxObjectImpl<OdDbObjectContextManager>::createObject();
}

} // namespace

ODRX_DEFINE_MEMBERS(OdDbObjectContextManager, OdRxObject, newObjectContextManager)
