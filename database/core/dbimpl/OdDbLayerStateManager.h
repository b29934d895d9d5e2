#pragma once
// OdDbLayerStateManager: the layer-state service every database owns, made through its class
// when the database is built and released with it. It knows its database and a name and holds
// reactors; it offers no operation of its own yet.

#include "runtime/objects/RxObject.h"

class OdDbDatabase;

class OdDbLayerStateManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbLayerStateManager);

public:
  OdDbLayerStateManager();
  ~OdDbLayerStateManager() override;
  OdDbLayerStateManager(const OdDbLayerStateManager&) = delete;
  OdDbLayerStateManager& operator=(const OdDbLayerStateManager&) = delete;

  // Not counted: the database owns the manager.
  OdDbDatabase* database() const;
  void setDatabase(OdDbDatabase* database);

private:
  struct Data;
  Data* m_pData;
};

using OdDbLayerStateManagerPtr = OdSmartPtr<OdDbLayerStateManager>;
