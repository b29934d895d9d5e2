#include "database/core/contexts/OdDbContextDataSubManager.h"

#include <algorithm>

OdInt32 OdDbContextDataSubManager::indexOfContext(OdIntPtr uniqueIdentifier) const {
  for (std::size_t index = 0; index < m_items.size(); ++index) {
    if (!m_items[index].data.isNull() && m_items[index].contextId == uniqueIdentifier)
      return OdInt32(index);
  }
  return -1;
}

bool OdDbContextDataSubManager::hasContext(const OdDbObjectContext* context) const {
  return context && indexOfContext(context->uniqueIdentifier()) >= 0;
}

OdDbObjectPtr OdDbContextDataSubManager::getContextData(const OdDbObjectContext* context) const {
  if (!context)
    return OdDbObjectPtr();
  const OdInt32 index = indexOfContext(context->uniqueIdentifier());
  return index < 0 ? OdDbObjectPtr() : m_items[std::size_t(index)].data;
}

OdDbObjectPtr OdDbContextDataSubManager::dataAt(OdUInt32 index) const {
  return index < m_items.size() ? m_items[index].data : OdDbObjectPtr();
}

OdIntPtr OdDbContextDataSubManager::contextIdAt(OdUInt32 index) const {
  return index < m_items.size() ? m_items[index].contextId : 0;
}

void OdDbContextDataSubManager::addContextData(const OdDbObjectContext* context, OdDbObject* data) {
  if (context)
    addContextData(context->uniqueIdentifier(), data);
}

void OdDbContextDataSubManager::addContextData(OdIntPtr id, OdDbObject* data) {
  for (Item& item : m_items) {
    if (item.contextId == id) {
      item.data = data;
      return;
    }
  }
  m_items.push_back({id, OdDbObjectPtr(data)});
}

bool OdDbContextDataSubManager::removeContextData(const OdDbObjectContext* context) {
  if (!context)
    return false;
  const OdIntPtr id = context->uniqueIdentifier();
  const auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [id](const Item& item) { return item.contextId == id; });
  if (found == m_items.end())
    return false;
  m_items.erase(found);
  return true;
}

OdResult OdDbContextDataManager::addSubManager(OdDbContextDataSubManager* subManager) {
  delete subManager;
  return eNotImplementedYet;
}

OdResult OdDbObjectContextDataManager::objectChanged(OdDbObject*) {
  return eOk;
}

OdDbContextDataSubManager*
OdDbObjectContextDataManager::findSubManager(const OdString& collectionName) {
  for (const auto& subManager : m_subManagers) {
    if (subManager->collectionName() == collectionName)
      return subManager.get();
  }
  return nullptr;
}

OdResult OdDbObjectContextDataManager::addSubManager(OdDbContextDataSubManager* subManager) {
  if (!subManager || findSubManager(subManager->collectionName())) {
    delete subManager;
    return eInvalidInput;
  }
  m_subManagers.emplace_back(subManager);
  return eOk;
}
