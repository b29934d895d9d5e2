#include "runtime/RxOverrule.h"

#include "runtime/RxClass.h"

ODRX_DEFINE_MEMBERS(OdRxOverrule, OdRxObject, nullptr)

namespace {

// Nothing in the engine switches overruling on.
constinit bool g_overrulingEnabled = false;

} // namespace

bool OdRxOverrule::isOverruling() {
  return g_overrulingEnabled;
}
