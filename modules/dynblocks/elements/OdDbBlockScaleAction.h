#pragma once
// OdDbBlockScaleAction ("BLOCKSCALEACTION"): scales its selection uniformly about its computed
// base point by the real of one of its connections, "Scale", "XScale" or "YScale", as its scale
// kind (0, 1, 2) chooses.

#include "modules/dynblocks/elements/OdDbBlockActionWithBasePt.h"

class OdDbBlockScaleAction : public OdDbBlockActionWithBasePt {
  OD_DB_DECLARE_CLASS(OdDbBlockScaleAction)

public:
  // 0 "Scale", 1 "XScale", 2 "YScale"; not in DXF. Read and write gates.
  OdUInt8 scaleKind() const;
  void setScaleKind(OdUInt8 kind);

  // After the base point's fields: the three connections (node, name) and the scale kind.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockScaleAction", 94/303, 95/304 and 96/305 the connections.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockScaleAction(OdDbObjectImpl* impl) noexcept : OdDbBlockActionWithBasePt(impl) {}
};
using OdDbBlockScaleActionPtr = OdSmartPtr<OdDbBlockScaleAction>;
