#include "database/core/OdDbBaseRootClasses.h"

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/OdDbBaseHostAppServices.h"
#include "database/core/OdDbBaseLayerPE.h"
#include "database/core/OdDbBaseLayoutPE.h"
#include "database/core/OdDbUndoController.h"

#include "runtime/objects/RxClass.h"

ODRX_DEFINE_MEMBERS(OdDbUndoControllerRecord, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdDbUndoController, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdDbBaseDatabasePE, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdDbBaseHostAppServices, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdDbBaseLayerPE, OdRxObject, nullptr)
ODRX_DEFINE_MEMBERS(OdDbBaseLayoutPE, OdRxObject, nullptr)

void odDbRegisterBaseRootClasses() {
  OdDbUndoControllerRecord::rxInit();
  OdDbUndoController::rxInit();
  OdDbBaseDatabasePE::rxInit();
  OdDbBaseHostAppServices::rxInit();
  OdDbBaseLayerPE::rxInit();
  OdDbBaseLayoutPE::rxInit();
}

void odDbUnregisterBaseRootClasses() {
  OdDbBaseHostAppServices::rxUninit();
  OdDbBaseDatabasePE::rxUninit();
  OdDbBaseLayerPE::rxUninit();
  OdDbBaseLayoutPE::rxUninit();
  OdDbUndoController::rxUninit();
  OdDbUndoControllerRecord::rxUninit();
}
