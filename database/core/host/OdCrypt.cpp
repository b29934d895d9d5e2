#include "database/core/host/OdCrypt.h"

#include "runtime/objects/RxClass.h"

ODRX_DEFINE_MEMBERS(OdCrypt, OdRxObject, nullptr)
