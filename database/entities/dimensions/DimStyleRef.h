#pragma once
// DimStyleRef: the dimension style id of an entity that follows a dimension style (dimensions,
// leaders, tolerance frames), with the audit of that link.

#include "database/core/OdDbObjectId.h"

class OdAuditInfo;
class OdDbEntity;

// Reports a style id, not null, that does not open as a dimension style ("DimensionStyle %ls" with
// the id's handle, "Invalid", the name of the table's first style); in fix mode that first style's
// id replaces it and counts as fixed. Then audits the entity's dimension-variable overrides.
void oddbAuditDimStyleId(OdDbEntity* entity, OdAuditInfo* auditInfo, OdDbObjectId& styleId);

template <class TBase>
class DimStyleRef : public TBase {
public:
  // The entity's audit, then the style link's.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override {
    TBase::audit(entity, auditInfo);
    oddbAuditDimStyleId(entity, auditInfo, m_dimStyleId);
  }

  OdDbObjectId m_dimStyleId;
};
