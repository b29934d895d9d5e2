#pragma once
// OdDbBlockAlignmentParameter ("BLOCKALIGNMENTPARAMETER"): a two-point parameter with an
// alignment flag; OdDbBlockAlignmentGrip ("BLOCKALIGNMENTGRIP"): a grip with a direction. Both
// keep and file their data and otherwise behave as their bases.

#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

class OdDbBlockAlignmentParameter : public OdDbBlock2PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockAlignmentParameter)

public:
  // Read gate.
  bool alignmentFlag() const;

  // After the two-point fields: the flag.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockAlignmentParameter", then exactly one group looked at: 280 the flag; another goes
  // back to the filer and the flag keeps its value.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockAlignmentParameter(OdDbObjectImpl* impl) noexcept
      : OdDbBlock2PtParameter(impl) {}
};
using OdDbBlockAlignmentParameterPtr = OdSmartPtr<OdDbBlockAlignmentParameter>;

class OdDbBlockAlignmentGrip : public OdDbBlockGrip {
  OD_DB_DECLARE_CLASS(OdDbBlockAlignmentGrip)

public:
  // Read gate; nothing here sets it after a read.
  OdGeVector3d orientation() const;

  // After the grip's fields: the orientation's x, y and z.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockAlignmentGrip", 140, 141, 142.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockAlignmentGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockGrip(impl) {}
};
using OdDbBlockAlignmentGripPtr = OdSmartPtr<OdDbBlockAlignmentGrip>;
