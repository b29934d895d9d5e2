/*
 * Registers the layer state manager and its reactor class, and keeps the manager's data in a
 * separately allocated implementation object that the accessors read directly, so the header needs
 * no array type.
 */
#include "database/core/dbimpl/OdDbLayerStateManager.h"

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

namespace {

OdRxObjectPtr newLayerStateManager() {
  return OdRxObjectImpl<OdDbLayerStateManager>::createObject();
}

} // namespace

// The null last argument leaves the reactor class without a factory; the manager's entry passes
// newLayerStateManager.
OD_RX_DEFINE_CLASS(OdDbLayerStateManagerReactor, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbLayerStateManager, OdRxObject, newLayerStateManager)

class OdDbLayerStateManagerImpl {
public:
  OdArray<OdRxObjectPtr> m_reactors;
  OdDbDatabase* m_pDatabase = nullptr;
  OdString m_name;
};

OdDbLayerStateManager::OdDbLayerStateManager() : m_pImpl(new OdDbLayerStateManagerImpl) {}

OdDbLayerStateManager::~OdDbLayerStateManager() {
  // Destroying the implementation destroys the reactor array and its smart pointers; m_pDatabase
  // is a plain pointer, so the database is left alone.
  delete m_pImpl;
}

OdDbDatabase* OdDbLayerStateManager::database() const {
  return m_pImpl->m_pDatabase;
}

void OdDbLayerStateManager::setDatabase(OdDbDatabase* database) {
  m_pImpl->m_pDatabase = database;
}

const OdString& OdDbLayerStateManager::name() const {
  return m_pImpl->m_name;
}

unsigned OdDbLayerStateManager::numReactors() const {
  return m_pImpl->m_reactors.length();
}
