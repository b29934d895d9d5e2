#pragma once
// OdDbBlockRotateAction ("BLOCKROTATEACTION", DXF marker "AcDbBlockRotationAction"): turns its
// selection about its computed base point, about the normal of the rotation parameter its
// "DeltaRotation" connection names, by the angle that connection reads.

#include "modules/dynblocks/elements/OdDbBlockActionWithBasePt.h"

class OdDbBlockRotateAction : public OdDbBlockActionWithBasePt {
  OD_DB_DECLARE_CLASS(OdDbBlockRotateAction)

public:
  // After the base point's fields: the "DeltaRotation" connection (node, name).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockRotationAction", 94 and 303 the connection.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockRotateAction(OdDbObjectImpl* impl) noexcept : OdDbBlockActionWithBasePt(impl) {}
};
using OdDbBlockRotateActionPtr = OdSmartPtr<OdDbBlockRotateAction>;
