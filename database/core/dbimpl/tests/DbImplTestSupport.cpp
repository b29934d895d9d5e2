/*
 * Files and restores the two values of the test object, and registers the classes a test needs.
 * Reading follows the order of writing: base fields, number, text. Teardown unregisters in the
 * reverse order of registration.
 */
#include "database/core/dbimpl/tests/DbImplTestSupport.h"

#include "runtime/objects/RxClass.h"

namespace dbimpl_test {

OD_RX_DEFINE_CLASS(StateObject, OdDbObject, &StateObject::pseudoConstructor)

void StateObject::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(data()->m_value);
  filer->writeString(data()->m_text);
}

OdResult StateObject::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  // Fails after the base fields are read but before either value is assigned, so both values stay
  // as they were.
  if (failRestore)
    return eObjectImproperlyRead;
  data()->m_value = filer->readInt32();
  data()->m_text = filer->readString();
  return eOk;
}

DbImplScope::DbImplScope() {
  OdDbObject::registerClass();
  OdDbDatabaseReactor::rxInit();
  OdDbTransactionReactor::rxInit();
  OdDbDatabase::registerPartClasses();
  OdDbDatabase::rxInit();
  StateObject::rxInit();
}

// The runtime member is destroyed only after this body, so it still exists while the classes are
// unregistered.
DbImplScope::~DbImplScope() {
  StateObject::rxUninit();
  OdDbDatabase::rxUninit();
  OdDbDatabase::unregisterPartClasses();
  OdDbTransactionReactor::rxUninit();
  OdDbDatabaseReactor::rxUninit();
  OdDbObject::unregisterClass();
}

OdDbObjectId addStateObject(OdDbDatabase* database, OdInt32 value) {
  StateObjectPtr object = StateObject::create();
  object->setValue(value);
  return database->addObject(object);
}

} // namespace dbimpl_test
