// Descriptors of the editor and selection interfaces. None creates instances.

#include "runtime/objects/RxClass.h"
#include "runtime/system/EdCommandContext.h"
#include "runtime/system/EdInputTracker.h"
#include "runtime/system/EdSelectionSet.h"
#include "runtime/system/EdUserIO.h"

ODRX_DEFINE_MEMBERS(OdEdUserIO, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdEdCommandContext, OdRxObject, nullptr)

ODRX_DEFINE_MEMBERS(OdEdInputTracker, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdEdPointTracker, OdEdInputTracker, nullptr)
ODRX_DEFINE_MEMBERS(OdEdPointDefTracker, OdEdPointTracker, nullptr)
ODRX_DEFINE_MEMBERS(OdEdColorTracker, OdEdInputTracker, nullptr)
ODRX_DEFINE_MEMBERS(OdEdIntegerTracker, OdEdInputTracker, nullptr)
ODRX_DEFINE_MEMBERS(OdEdRealTracker, OdEdInputTracker, nullptr)
ODRX_DEFINE_MEMBERS(OdEdStringTracker, OdEdInputTracker, nullptr)

ODRX_DEFINE_MEMBERS(OdSelectionSetIterator, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdSelectionSet, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdDbSelectionMethod, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdDbVisualSelection, OdDbSelectionMethod, nullptr)
