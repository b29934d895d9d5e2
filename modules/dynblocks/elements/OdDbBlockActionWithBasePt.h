#pragma once
// OdDbBlockActionWithBasePt: the base of the actions that rotate or scale about a point. The
// point is fixed in the definition (independent) or follows two real values of other nodes, its
// "BaseX" and "BaseY" connections, plus an offset (dependent); each evaluation computes it anew.

#include "modules/dynblocks/elements/OdDbBlockAction.h"

#include "geometry/values/OdGeVector3d.h"

class OdDbBlockActionWithBasePt : public OdDbBlockAction {
  OD_DB_DECLARE_CLASS(OdDbBlockActionWithBasePt)

public:
  // The fixed point, whether it is the one used (else the connections give it), the offset added
  // to the connected point, and the point the action works about. Read and write gates.
  OdGePoint3d basePoint() const;
  void setBasePoint(const OdGePoint3d& basePoint);
  bool isIndependent() const;
  void setIndependent(bool independent);
  OdGeVector3d offset() const;
  void setOffset(const OdGeVector3d& offset);
  OdGePoint3d computedBasePoint() const;
  // The nodes and value names of the "BaseX" and "BaseY" connections (write gate).
  void setBaseConnections(OdDbEvalNodeId xNodeId, const OdString& xName, OdDbEvalNodeId yNodeId,
                          const OdString& yName);

  // After the action's fields: the base point, the two connections (node, name), the dependent
  // flag, the offset and, for filers other than file filers, the computed point. A file read
  // makes an independent point the computed one.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockActionWithBasePt", 92/301 and 93/302 the connections, 1011 base point, 280
  // dependent, 1012 offset.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockActionWithBasePt(OdDbObjectImpl* impl) noexcept : OdDbBlockAction(impl) {}
};
using OdDbBlockActionWithBasePtPtr = OdSmartPtr<OdDbBlockActionWithBasePt>;
