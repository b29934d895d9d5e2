#pragma once
// The data of underlay definitions; each kind loads its own module.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/underlays/OdDbUnderlayDefinition.h"

class OdDbUnderlayDefinitionImpl : public OdDbObjectImpl {
public:
  static OdDbUnderlayDefinitionImpl* getImpl(const OdDbUnderlayDefinition* definition) {
    return static_cast<OdDbUnderlayDefinitionImpl*>(OdDbObjectImpl::getImpl(definition));
  }

  // True only on the first call of the process for the kind, which asks for its module.
  virtual bool loadUnderlayModule() = 0;

  OdString m_sourceFileName;
  OdString m_itemName;
  bool m_loadPending = true;
  bool m_loaded = false;
  OdString m_activeFileName;
  OdDbUnderlayItemPtr m_item;
};

class OdDbDwfDefinitionImpl : public OdDbUnderlayDefinitionImpl {
public:
  bool loadUnderlayModule() override;
};

class OdDbDgnDefinitionImpl : public OdDbUnderlayDefinitionImpl {
public:
  bool loadUnderlayModule() override;
};

class OdDbPdfDefinitionImpl : public OdDbUnderlayDefinitionImpl {
public:
  bool loadUnderlayModule() override;
};
