#pragma once
// OdDbLayerStateManager: the layer-state service every database owns, made through its class
// when the database is built and released with it. It knows its database and a name and holds
// reactors (OdDbLayerStateManagerReactor), each released with the manager; it offers no operation
// of its own yet.

#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdDbLayerStateManagerImpl;
class OdString;

// The reactors of a layer state manager; a registered class that cannot be created by name.
class OdDbLayerStateManagerReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbLayerStateManagerReactor);

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
};

class OdDbLayerStateManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbLayerStateManager);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdDbLayerStateManager();
  ~OdDbLayerStateManager() override;
  OdDbLayerStateManager(const OdDbLayerStateManager&) = delete;
  OdDbLayerStateManager& operator=(const OdDbLayerStateManager&) = delete;

  // Not counted: the database owns the manager.
  OdDbDatabase* database() const;
  void setDatabase(OdDbDatabase* database);
  // Empty in a new manager.
  const OdString& name() const;
  // The reactors held (none is added in this program).
  unsigned numReactors() const;

private:
  OdDbLayerStateManagerImpl* m_pImpl;
};

using OdDbLayerStateManagerPtr = OdSmartPtr<OdDbLayerStateManager>;
