#pragma once
// OdDbBlockStretchAction ("BLOCKSTRETCHACTION"): moves the listed stretch points of listed
// entities and the listed grip points of listed block elements by the displacement its "DeltaX"
// and "DeltaY" connections give, multiplied by its distance multiplier and turned by its current
// angle offset about Z. Its XY kind is filed but not applied. The stretch frame the author drew is
// filed and kept, never used.

#include "modules/dynblocks/elements/OdDbBlockAction.h"

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint2d.h"

// The stretch points of one entity of the block that move (indices into its own list).
struct OdDbBlockStretchEntity {
  OdDbObjectId entityId;
  OdGeIntArray indices;
};
using OdDbBlockStretchEntityArray = OdArray<OdDbBlockStretchEntity>;

// The grip points of one element of the block's graph that move.
struct OdDbBlockStretchElement {
  OdDbEvalNodeId nodeId = 0;
  OdGeIntArray indices;
};
using OdDbBlockStretchElementArray = OdArray<OdDbBlockStretchElement>;

class OdDbBlockStretchAction : public OdDbBlockAction {
  OD_DB_DECLARE_CLASS(OdDbBlockStretchAction)

public:
  // Read and write gates.
  OdUInt8 xyKind() const;
  void setXYKind(OdUInt8 kind);
  double distanceMultiplier() const;
  void setDistanceMultiplier(double multiplier);
  // The angle offset as authored; setting it sets the current one too.
  double angleOffset() const;
  void setAngleOffset(double angle);
  double currentAngleOffset() const;
  OdDbBlockStretchEntityArray stretchedEntities() const;
  void setStretchedEntities(const OdDbBlockStretchEntityArray& entities);
  OdDbBlockStretchElementArray stretchedElements() const;
  void setStretchedElements(const OdDbBlockStretchElementArray& elements);
  OdArray<OdGePoint2d> stretchFrame() const;
  void setStretchFrame(const OdArray<OdGePoint2d>& frame);

  // After the action's fields: the "DeltaX" and "DeltaY" connections, the frame, the entities,
  // the elements, then the multiplier, the angle offsets and the XY kind.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockStretchAction", 92/301 and 93/302 the connections, 72 and 1011 the frame, 73 and
  // per entity 331, 74 and 94; 75 and per element 95, 76 and 94; 140, 141, 280.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockStretchAction(OdDbObjectImpl* impl) noexcept : OdDbBlockAction(impl) {}
};
using OdDbBlockStretchActionPtr = OdSmartPtr<OdDbBlockStretchAction>;
