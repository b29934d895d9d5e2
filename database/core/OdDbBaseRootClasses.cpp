#include "database/core/OdDbBaseRootClasses.h"

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/OdDbBaseHostAppServices.h"
#include "database/core/OdDbBaseLayerPE.h"
#include "database/core/OdDbBaseLayoutPE.h"
#include "database/core/OdDbUndoController.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbUndoControllerRecord, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbUndoController, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbBaseDatabasePE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbBaseHostAppServices, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbBaseLayerPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbBaseLayoutPE, OdRxObject, nullptr)

OdDbBaseHostAppServices* OdDbBaseDatabasePE::appServices(OdRxObject* database) const {
  const auto* drawing = dynamic_cast<const OdDbDatabase*>(database);
  return drawing ? drawing->appServices() : nullptr;
}

OdString OdDbBaseDatabasePE::fileName(OdRxObject*) const {
  return OdString();
}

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
