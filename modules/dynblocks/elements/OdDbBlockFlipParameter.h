#pragma once
// OdDbBlockFlipParameter ("BLOCKFLIPPARAMETER"): the two-point parameter whose points define a
// reflection line. It holds the state "Flip" and the state "UpdatedFlip" of the running
// evaluation, published as the property "UpdatedFlip" (0 or 1). Its grip, OdDbBlockFlipGrip
// ("BLOCKFLIPGRIP", slot 0), toggles the state when clicked and carries an arrow across the line.
// OdDbBlockFlipAction ("BLOCKFLIPACTION") mirrors its selection about the line when the state of
// the parameter its "Flip" connection names changes.

#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockAction.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

class OdDbBlockFlipParameter : public OdDbBlock2PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockFlipParameter)

public:
  // The two-point acceptance, then Flip takes UpdatedFlip.
  void onEvaluationEnd(bool active) override;

  // Read gates.
  bool flipState() const;
  bool updatedFlipState() const;
  // The label and description of the flip property. Read and write gates.
  OdString flipName() const;
  void setFlipName(const OdString& name);
  OdString flipDescription() const;
  void setFlipDescription(const OdString& description);

  // After the two-point fields: the name, the description, two state texts, a stored point, the
  // "Flip" connection (node, name) and, for filers other than file filers, UpdatedFlip and Flip.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockFlipParameter", 305 name, 306 description, 307 and 308 the state texts, 1012 the
  // stored point, 309 and 96 the connection.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockFlipParameter(OdDbObjectImpl* impl) noexcept : OdDbBlock2PtParameter(impl) {}
};
using OdDbBlockFlipParameterPtr = OdSmartPtr<OdDbBlockFlipParameter>;

class OdDbBlockFlipGrip : public OdDbBlockGrip {
  OD_DB_DECLARE_CLASS(OdDbBlockFlipGrip)

public:
  // The state takes the updated state.
  void onEvaluationEnd(bool active) override;

  // Read and write gates. A click sets the updated state; the parameter takes it on evaluation.
  OdInt32 state() const;
  void setState(OdInt32 state);
  OdInt32 updatedState() const;
  void setUpdatedState(OdInt32 state);
  OdGeVector3d orientation() const;
  void setOrientation(const OdGeVector3d& orientation);

  // After the grip's fields: a stored 32-bit value, the orientation and, for filers other than
  // file filers, the updated state and the state (16-bit each).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockFlipGrip", 140, 141, 142 the orientation, 93 the stored value.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockFlipGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockGrip(impl) {}
};
using OdDbBlockFlipGripPtr = OdSmartPtr<OdDbBlockFlipGrip>;

class OdDbBlockFlipAction : public OdDbBlockAction {
  OD_DB_DECLARE_CLASS(OdDbBlockFlipAction)

public:
  // After the action's fields: the connections "Flip", "UpdatedFlip", "Base" and "End" (node,
  // name each).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockFlipAction", 92-95 the node ids, 301-304 the names.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockFlipAction(OdDbObjectImpl* impl) noexcept : OdDbBlockAction(impl) {}
};
using OdDbBlockFlipActionPtr = OdSmartPtr<OdDbBlockFlipAction>;
