/*
 * Registers the filed object classes with the run time and adds filled-in instances to a database,
 * linking an owned object back to its new owner.
 */
#include "database/core/objects/tests/ObjectBaseTestSupport.h"

namespace objectbase_test {

OD_RX_DEFINE_CLASS(FiledObject, OdDbObject, &FiledObject::pseudoConstructor)
OD_RX_DEFINE_CLASS(OtherFiledObject, FiledObject, &OtherFiledObject::pseudoConstructor)

OdRxObjectPtr FiledObject::pseudoConstructor() {
  return OdRxObjectPtr(new FiledObject, kOdRxObjAttach);
}

OdRxObjectPtr OtherFiledObject::pseudoConstructor() {
  return OdRxObjectPtr(new OtherFiledObject, kOdRxObjAttach);
}

OdDbObjectId addFiled(OdDbDatabase* database, OdInt32 value, const OdDbObjectId& owned,
                      const OdDbObjectId& pointer) {
  FiledObjectPtr object(new FiledObject, kOdRxObjAttach);
  object->setValue(value);
  object->setOwned(owned);
  object->setPointer(pointer);
  const OdDbObjectId id = database->addObject(object);
  // The new owner has an id only after addObject, so the back link waits until here; setOwned
  // stored just the forward link.
  if (!owned.isNull())
    owned.stub()->setOwner(id);
  return id;
}

} // namespace objectbase_test
