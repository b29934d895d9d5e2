// Descriptors of the editor and selection interfaces. None creates instances.

#include "runtime/objects/RxClass.h"
#include "runtime/system/EdCommandContext.h"
#include "runtime/system/EdInputTracker.h"
#include "runtime/system/EdSelectionSet.h"
#include "runtime/system/EdUserIO.h"

// Defines the run-time class descriptors for interfaces whose headers only declare them. Each line
// names a class, its parent and a null creator, so the parents given here must match the C++ base
// classes. Trackers and selection methods form small hierarchies, with each parent defined before
// its children; the others derive directly from OdRxObject.
OD_RX_DEFINE_CLASS(OdEdUserIO, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdEdCommandContext, OdRxObject, nullptr)

OD_RX_DEFINE_CLASS(OdEdInputTracker, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdEdPointTracker, OdEdInputTracker, nullptr)
OD_RX_DEFINE_CLASS(OdEdPointDefTracker, OdEdPointTracker, nullptr)
OD_RX_DEFINE_CLASS(OdEdColorTracker, OdEdInputTracker, nullptr)
OD_RX_DEFINE_CLASS(OdEdIntegerTracker, OdEdInputTracker, nullptr)
OD_RX_DEFINE_CLASS(OdEdRealTracker, OdEdInputTracker, nullptr)
OD_RX_DEFINE_CLASS(OdEdStringTracker, OdEdInputTracker, nullptr)

OD_RX_DEFINE_CLASS(OdSelectionSetIterator, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdSelectionSet, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbSelectionMethod, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbVisualSelection, OdDbSelectionMethod, nullptr)
