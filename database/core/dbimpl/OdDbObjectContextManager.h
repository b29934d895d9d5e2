#pragma once
// OdDbObjectContextManager: a database's context collections by name (case-sensitive). A
// database makes one through its registered class, so the class must be registered before any
// database is built; the database then registers its two annotation-scale collections.

#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"

class OdDbObjectContextCollection;
class OdString;

class OdDbObjectContextManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbObjectContextManager);

public:
  OdDbObjectContextManager();
  ~OdDbObjectContextManager() override;
  OdDbObjectContextManager(const OdDbObjectContextManager&) = delete;
  OdDbObjectContextManager& operator=(const OdDbObjectContextManager&) = delete;

  // 5 for an empty name or a null collection; a name registered already keeps its collection
  // (0 all the same); else the collection is held under the name.
  OdResult registerContextCollection(const OdString& name, OdDbObjectContextCollection* collection);
  // The collection of that name (no reference added); null when none is registered.
  OdDbObjectContextCollection* getContextCollection(const OdString& name) const;

private:
  struct Collections;
  Collections* m_pCollections;
};

using OdDbObjectContextManagerPtr = OdSmartPtr<OdDbObjectContextManager>;
