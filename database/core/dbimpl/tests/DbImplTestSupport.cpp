#include "database/core/dbimpl/tests/DbImplTestSupport.h"

#include "runtime/RxClass.h"

namespace dbimpl_test {

ODRX_DEFINE_MEMBERS(StateObject, OdDbObject, nullptr)

void StateObject::writeState(const OdDbObject* object, OdDbDwgFiler* filer) {
  const auto* state = static_cast<const StateObject*>(object);
  filer->writeInt32(state->data()->m_value);
  filer->writeString(state->data()->m_text);
}

void StateObject::readState(OdDbObject* object, OdDbDwgFiler* filer) {
  auto* state = static_cast<StateObject*>(object);
  state->data()->m_value = filer->readInt32();
  state->data()->m_text = filer->readString();
}

DbImplScope::DbImplScope() {
  OdDbObject::registerClass();
  OdDbDatabaseReactor::rxInit();
  OdDbTransactionReactor::rxInit();
  OdDbObjectContextManager::rxInit();
  OdDbDatabase::rxInit();
  StateObject::rxInit();
  m_previousFiling = OdDbUndoFiler::setStateFiling({&StateObject::writeState, &StateObject::readState});
}

DbImplScope::~DbImplScope() {
  OdDbUndoFiler::setStateFiling(m_previousFiling);
  StateObject::rxUninit();
  OdDbDatabase::rxUninit();
  OdDbObjectContextManager::rxUninit();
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
