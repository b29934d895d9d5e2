#pragma once
// Arc-aligned text ("AcDbArcAlignedText", DXF "ARCALIGNEDTEXT"): characters set one by one along
// a circular arc, each upright on its own chord of a circle concentric with the arc. The entity
// keeps its own copy of the arc's geometry and, optionally, the id of the arc it follows.

#include "database/entities/base/OdDbEntity.h"

class OdDbArcAlignedText : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbArcAlignedText)

public:
  // 312 when registered already, 254 when not registered.
  static void registerClass();
  static void unregisterClass();

  // The entity's data, then the 28 fields (sizes, spacing and offsets as text).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // Empties the character layouts of a modified text.
  void handleClose() override;
  // The attached arc erased: the text detaches from it.
  void onErased(const OdDbObject* object, bool erasing = true) override;
  // The attached arc changed: its geometry is copied again and the layouts emptied.
  void onModifiedGraphics(const OdDbObject* object) override;

protected:
  explicit OdDbArcAlignedText(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // The characters in the text style along the arc; always true.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // 137 for a matrix that is not uniform and orthogonal.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // A text entity per character and a line per underline; 153 on failure.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbArcAlignedTextPtr = OdSmartPtr<OdDbArcAlignedText>;
