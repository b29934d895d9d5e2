/*
 * Keeps a database's context collections in a map behind a struct that the header only declares,
 * so users of the header need neither the map nor the full collection type. The class is
 * registered with a factory function, through which a manager can be created from its class alone.
 */
#include "database/core/dbimpl/OdDbObjectContextManager.h"

#include "database/core/contexts/OdDbObjectContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

#include <map>

namespace {

OdRxObjectPtr newObjectContextManager() {
  return OdRxObjectImpl<OdDbObjectContextManager>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbObjectContextManager, OdRxObject, newObjectContextManager)

struct OdDbObjectContextManager::Collections {
  std::map<OdString, OdDbObjectContextCollectionPtr> m_byName;
};

OdDbObjectContextManager::OdDbObjectContextManager() : m_pCollections(new Collections) {}

OdDbObjectContextManager::~OdDbObjectContextManager() {
  delete m_pCollections;
}

OdResult
OdDbObjectContextManager::registerContextCollection(const OdString& name,
                                                    OdDbObjectContextCollection* collection) {
  if (name.isEmpty() || !collection)
    return eInvalidInput;
  // try_emplace leaves an existing entry as it is, so a pointer handed out earlier for this name
  // goes on matching what the map holds.
  m_pCollections->m_byName.try_emplace(name, collection);
  return eOk;
}

OdDbObjectContextCollection*
OdDbObjectContextManager::getContextCollection(const OdString& name) const {
  const auto found = m_pCollections->m_byName.find(name);
  return found == m_pCollections->m_byName.end() ? nullptr : found->second.get();
}
