// Descriptors of the editor and selection interfaces. None creates instances.

#include "runtime/EdCommandContext.h"
#include "runtime/EdInputTracker.h"
#include "runtime/EdSelectionSet.h"
#include "runtime/EdUserIO.h"
#include "runtime/RxClass.h"

// The second argument names the parent class, so these lines spell out the inheritance tree: the
// other trackers descend from OdEdInputTracker, OdEdPointDefTracker by way of OdEdPointTracker.
// Parents defined here come before their children. An interface added here names its own parent
// and passes null as third argument too.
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
