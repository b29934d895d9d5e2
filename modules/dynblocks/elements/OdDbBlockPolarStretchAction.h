#pragma once
// OdDbBlockPolarStretchAction ("BLOCKPOLARSTRETCHACTION"): reacts to a two-point parameter whose
// end point moved. It turns its rotate-only entities, its stretch entities and its stretch
// elements by the change of the parameter's angle about the parameter's base point, then moves
// the listed stretch points and grip points by the change of the parameter's length along the new
// direction, multiplied by its distance multiplier and turned by its current angle offset.

#include "modules/dynblocks/elements/OdDbBlockStretchAction.h"

class OdDbBlockPolarStretchAction : public OdDbBlockAction {
  OD_DB_DECLARE_CLASS(OdDbBlockPolarStretchAction)

public:
  // Read and write gates.
  double distanceMultiplier() const;
  void setDistanceMultiplier(double multiplier);
  // The angle offset as authored; setting it sets the current one too.
  double angleOffset() const;
  void setAngleOffset(double angle);
  double currentAngleOffset() const;
  // Filed, not used: the XY kind and the one or two values it is followed by.
  OdInt32 xyKind() const;
  void setXYKind(OdInt32 kind, OdInt32 first = 0, OdInt32 second = 0);
  OdDbObjectIdArray rotateOnlyEntities() const;
  void setRotateOnlyEntities(const OdDbObjectIdArray& entities);
  OdDbBlockStretchEntityArray stretchEntities() const;
  void setStretchEntities(const OdDbBlockStretchEntityArray& entities);
  OdDbBlockStretchElementArray stretchNodes() const;
  void setStretchNodes(const OdDbBlockStretchElementArray& nodes);
  OdArray<OdGePoint2d> stretchFrame() const;
  void setStretchFrame(const OdArray<OdGePoint2d>& frame);

  // After the action's fields: the six connections ("DeltaX", "DeltaY", "Base", "End",
  // "UpdatedBase", "UpdatedEnd"), the frame, the rotate-only entities, the stretch entities, the
  // stretch nodes, then the multiplier, the angle offsets and the XY kind with its values.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockPolarStretchAction", 92-97/301-306 the connections, 73 and 1011 the frame, 72 and
  // 331 the rotate-only entities, 74 and per entry 332, 75 and 76; 78 and per node 98, 79 and 76;
  // 141 multiplier, 140 angle offset, 77 XY kind, 91 its values.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockPolarStretchAction(OdDbObjectImpl* impl) noexcept : OdDbBlockAction(impl) {}
};
using OdDbBlockPolarStretchActionPtr = OdSmartPtr<OdDbBlockPolarStretchAction>;
