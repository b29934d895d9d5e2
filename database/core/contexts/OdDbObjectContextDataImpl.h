#pragma once
// Implementations of the two context-data bases: the common DWG fields and the round trip to
// old releases, which every class of the family shares.

#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/objects/OdDbObjectImpl.h"

class OdDbObjectContextDataImpl : public OdDbObjectImpl {
public:
  // Class version (BS), default flag (B) and, for filers other than files, the in-memory flag (B).
  virtual OdResult readDwgFields(OdDbDwgFiler* filer);
  virtual void writeDwgFields(OdDbDwgFiler* filer) const;

  // Saves up to R14 (21): SAVEROUNDTRIP off erases the object; on, a DWG save keeps it as it is
  // and so, until proxies can be made from objects, does a DXF save.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  OdInt16 m_classVersion = 3;
  bool m_bTransient = true;
  bool m_bDefault = false;
};

class OdDbAnnotScaleObjectContextDataImpl : public OdDbObjectContextDataImpl {
public:
  // The common fields, then the scale id (hard pointer).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // After the extension dictionary's conversion the context is resolved anew from the scale id
  // when that opens (OdError_NotThatKindOfClass for an object that is no scale).
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  // The scale object's context in the database's annotation-scale collection (null when the
  // collection has none); `found` tells whether the id opened a scale.
  OdDbObjectContextPtr resolveContext(bool& found) const;

  mutable OdDbObjectContextPtr m_pCachedContext;
  OdDbObjectId m_scaleId;
};
