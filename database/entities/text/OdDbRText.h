#pragma once
// Reactive text ("RText", DXF "RTEXT"): multi-line text whose contents are the current text of a
// file or the value of a DIESEL expression, laid out at an insertion point with a rotation and
// height in a plane, with a text style.

#include "database/entities/base/OdDbEntity.h"

class RText : public OdDbEntity {
  OD_DB_DECLARE_CLASS(RText)

public:
  // 312 when registered already, 254 when not registered.
  static void registerClass();
  static void unregisterClass();

  // Empties the layout of a modified text.
  void handleClose() override;
  // Point, normal, rotation, height, flags, contents and the text style (the standard one when
  // none is set); reading empties the layout.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // 100 "RText", 10, 210, 50, 40, 7, 70, then 1 (or pieces of 250 characters in 3 groups and
  // the rest in 1).
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit RText(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // Lays the text out once into its cache; extents from the measured box. Always true.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // Moves the point and plane and scales the height; the rotation stays.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // 137 for a matrix that is not uniform and orthogonal.
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;
};
using RTextPtr = OdSmartPtr<RText>;
