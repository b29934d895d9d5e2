#pragma once
// DimStyleRef: the dimension style id of an entity that follows a dimension style (dimensions,
// leaders, tolerance frames), with the audit of that link and the repair of damaged overrides
// after a load.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbConstants.h"

class OdAuditInfo;
class OdDbEntity;
class OdDbObject;

// Reports a style id, not null, that does not open as a dimension style ("DimensionStyle %ls" with
// the id's handle, "Invalid", the name of the table's first style); in fix mode that first style's
// id replaces it and counts as fixed. Then audits the entity's dimension-variable overrides.
void oddbAuditDimStyleId(OdDbEntity* entity, OdAuditInfo* auditInfo, OdDbObjectId& styleId);
// After a load: the entity's dimension-variable overrides that are damage take their defaults,
// reported (oddbRepairDimVarOverridesOnLoad).
void oddbRepairDimStyleOverridesOnLoad(OdDbObject* object, OdAuditInfo* auditInfo);

template <class TBase>
class DimStyleRef : public TBase {
public:
  // The entity's audit, then the style link's.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override {
    TBase::audit(entity, auditInfo);
    oddbAuditDimStyleId(entity, auditInfo, m_dimStyleId);
  }
  // The base's conversion, then the overrides' repair.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override {
    TBase::composeForLoad(object, format, version, auditInfo);
    oddbRepairDimStyleOverridesOnLoad(object, auditInfo);
  }

  OdDbObjectId m_dimStyleId;
};
