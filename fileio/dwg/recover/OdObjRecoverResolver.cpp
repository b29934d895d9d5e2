/*
 * Defers loading: a resolver holds only a database and an entry number, and the first request for
 * a database object class makes the controller read the record, while the stream turns unresolved
 * handles into ids through the recover.
 */
#include "fileio/dwg/recover/OdObjRecoverResolver.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdDbFilerController.h"
#include "fileio/dwg/recover/OdDwgRecover.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OdRxObjectPtr OdObjRecoverResolver::queryProtocol(const OdRxClass* protocolClass) const {
  OdRxClass* objectClass = OdDbObject::classDescriptor();
  // A null class or one outside the OdDbObject branch goes to the base, so such a query never
  // starts a load.
  if (!protocolClass || !objectClass || !protocolClass->isDerivedFrom(objectClass))
    return OdRxObject::queryProtocol(protocolClass);
  const OdDbFilerControllerPtr controller =
      m_pDatabase ? OdDbFilerController::cast(
                        OdDbDatabaseImpl::getImpl(m_pDatabase)->m_pFilerController.get())
                  : OdDbFilerControllerPtr();
  if (controller.isNull())
    return OdRxObjectPtr();
  // The stub lets go of this resolver when the object is bound in its place.
  const OdRxObjectPtr self(const_cast<OdObjRecoverResolver*>(this));
  OdDbObjectPtr object;
  // The result starts out null and is returned as the load leaves it.
  controller->loadObjectAt(object, m_entry);
  return object;
}

OdRxObjectPtr oddbCreateObjRecoverResolver(OdDbDatabase* database, OdUInt32 entry) {
  return OdRxObjectImpl<OdObjRecoverResolver>::createObject(database, entry);
}

void OdObjectDwgRecoverStream::lookUpHandle(OdDbObjectId& id, const OdDbHandle& handle) {
  OdDwgFileSplitStream::lookUpHandle(id, handle);
  // Only a non-null handle without an id goes on; handle 0 stops here with the id as the base
  // lookup left it.
  if (!id.isNull() || handle.isNull())
    return;
  if (auto* recover = dynamic_cast<OdDwgRecover*>(controller()))
    id = recover->missingReference(handle);
}
