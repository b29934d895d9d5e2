#pragma once
// The data of an evaluation expression, and its conversion for saves to older releases.

#include "modules/dynblocks/graph/OdDbEvalExpr.h"

#include "database/core/objects/OdDbObjectImpl.h"

class OdDbEvalExprImpl : public OdDbObjectImpl {
public:
  static OdDbEvalExprImpl* getImpl(const OdDbEvalExpr* expression) {
    return static_cast<OdDbEvalExprImpl*>(OdDbObjectImpl::getImpl(expression));
  }

  // The start of a class's DXF subclass data: the base's result when it is not eOk, else
  // eBadDxfSequence unless the marker comes next (and is stepped over), else eOk.
  static OdResult readSubclassStart(OdResult baseResult, OdDbDxfFiler* filer, const OdChar* marker);

  // The owner of a resident expression opened for read (OdError_NotThatKindOfClass when it is
  // no graph, null without owner); the owning graph of one that is not resident.
  OdSmartPtr<OdDbEvalGraph> owningGraph() const;
  // The node of the owning graph opened in the mode; null without graph or node.
  OdSmartPtr<OdDbEvalExpr> openGraphNode(OdDbEvalNodeId nodeId, OdDb::OpenMode mode) const;

  // Up to R12 the expression is erased; up to R14 it becomes a proxy with SAVEROUNDTRIP on and
  // is erased with it off; later releases keep it and skip the object base's conversion.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  OdInt32 m_reservedId = -1; // DWG only; nothing reads it
  OdDbEvalNodeId m_nodeId = 0;
  OdInt32 m_versionCode = 31;
  OdInt32 m_maintenanceCode = 1;
  OdResBufPtr m_pValue;
  // The owning graph of a node of a transient graph; not counted.
  OdDbEvalGraph* m_pOwnerGraph = nullptr;
};
