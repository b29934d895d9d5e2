/*
 * Passes notices about a watched object to the extension found on the watcher, with the watcher as
 * first argument; the watched object's own class is not consulted.
 */
#include "database/entities/base/OdDbEvalWatcherPE.h"

#include "database/core/objects/OdDbObject.h"
#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbEvalWatcherPE, OdRxObject, nullptr)

void OdDbEvalWatcherPE::openedForModify(OdDbObject*, const OdDbObject*) {}

void oddbNotifyWatcherModified(OdDbObject* watcher, const OdDbObject* watched) {
  if (const OdDbEvalWatcherPEPtr extension = OdDbEvalWatcherPE::cast(watcher))
    extension->modified(watcher, watched);
}

void oddbNotifyWatcherOpenedForModify(OdDbObject* watcher, const OdDbObject* watched) {
  // An extension that overrides only modified ends in the empty base body here.
  if (const OdDbEvalWatcherPEPtr extension = OdDbEvalWatcherPE::cast(watcher))
    extension->openedForModify(watcher, watched);
}
