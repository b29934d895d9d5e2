#include "database/services/OdDbModuleExtensions.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbProxyExt, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbMatchProperties, OdRxObject, nullptr)

namespace {

OdStaticRxObject<OdDbDatabasePE> g_databasePE;

OdDbDatabase* drawingOf(OdRxObject* database) {
  auto* drawing = dynamic_cast<OdDbDatabase*>(database);
  if (!drawing)
    throw OdError_NotThatKindOfClass(database ? database->getRxClass() : nullptr,
                                     OdDbDatabase::classDescriptor());
  return drawing;
}

} // namespace

OdDbBaseHostAppServices* OdDbDatabasePE::appServices(OdRxObject* database) const {
  return drawingOf(database)->appServices();
}

OdString OdDbDatabasePE::fileName(OdRxObject* database) const {
  return drawingOf(database)->getFilename();
}

void oddbAttachDatabasePE() {
  OdDbDatabase::classDescriptor()->attachExtension(OdDbBaseDatabasePE::classDescriptor(),
                                                   &g_databasePE);
}

void oddbDetachDatabasePE() {
  if (OdRxClass* databaseClass = OdDbDatabase::classDescriptor())
    databaseClass->detachExtension(OdDbBaseDatabasePE::classDescriptor());
}
