#pragma once
// OdDbBlockMoveAction ("BLOCKMOVEACTION"): translates its selection by the displacement its
// "DeltaX" and "DeltaY" connections give, restricted by its XY kind (1 X only, 2 Y only),
// multiplied by its distance multiplier and turned by its current angle offset about Z.

#include "modules/dynblocks/elements/OdDbBlockAction.h"

class OdDbBlockMoveAction : public OdDbBlockAction {
  OD_DB_DECLARE_CLASS(OdDbBlockMoveAction)

public:
  // 0 X and Y, 1 X only, 2 Y only. Read and write gates.
  OdUInt8 xyKind() const;
  void setXYKind(OdUInt8 kind);
  double distanceMultiplier() const;
  void setDistanceMultiplier(double multiplier);
  // The angle offset as authored; setting it sets the current one too.
  double angleOffset() const;
  void setAngleOffset(double angle);
  // The angle offset of this reference (reversed by mirroring).
  double currentAngleOffset() const;

  // After the action's fields: the "DeltaX" and "DeltaY" connections (node, name), then the
  // multiplier, the angle offsets and the XY kind.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockMoveAction", 92/301 and 93/302 the connections, 140 multiplier, 141 angle offset,
  // 280 XY kind.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockMoveAction(OdDbObjectImpl* impl) noexcept : OdDbBlockAction(impl) {}
};
using OdDbBlockMoveActionPtr = OdSmartPtr<OdDbBlockMoveAction>;
