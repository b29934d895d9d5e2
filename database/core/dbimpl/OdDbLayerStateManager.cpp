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

OD_RX_DEFINE_CLASS(OdDbLayerStateManager, OdRxObject, newLayerStateManager)

struct OdDbLayerStateManager::Data {
  OdArray<OdRxObjectPtr> m_reactors;
  OdDbDatabase* m_pDatabase = nullptr;
  OdString m_name;
};

OdDbLayerStateManager::OdDbLayerStateManager() : m_pData(new Data) {}

OdDbLayerStateManager::~OdDbLayerStateManager() {
  delete m_pData;
}

OdDbDatabase* OdDbLayerStateManager::database() const {
  return m_pData->m_pDatabase;
}

void OdDbLayerStateManager::setDatabase(OdDbDatabase* database) {
  m_pData->m_pDatabase = database;
}
