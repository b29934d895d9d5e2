#pragma once
// OdDbBlock2PtParameter: the base of the parameters defined by two points (linear, polar, XY,
// rotation, flip, alignment, constraints). It keeps the points in three generations (as
// authored, current, updated), the normal of the plane angles are measured in, up to four grips
// and 29 named values. Grip slots: 0 base, 1 end, 2 the corner (base x, end y), 3 the corner
// (end x, base y).

#include "modules/dynblocks/elements/OdDbBlockParameter.h"

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdDbBlock2PtParameter : public OdDbBlockParameter {
  OD_DB_DECLARE_CLASS(OdDbBlock2PtParameter)

public:
  static constexpr OdInt32 kGripSlots = 4;

  // Accepts the evaluation: Base and End become the updated points, whatever the flag.
  void onEvaluationEnd(bool active) override;

  // No open check.
  OdGePoint3d basePoint() const;
  OdGePoint3d endPoint() const;
  OdGePoint3d updatedBasePoint() const;
  OdGePoint3d updatedEndPoint() const;
  OdGePoint3d definitionBasePoint() const;
  OdGePoint3d definitionEndPoint() const;
  OdGeVector3d normal() const;
  double distance() const;
  double angle() const;
  double updatedDistance() const;
  double updatedAngle() const;
  // Whether the action reads from this parameter a value that the grip of the slot changes
  // (through the action's connections); false for a slot outside 0 to 3.
  bool gripDrivesAction(OdInt32 slot, const OdDbBlockElement* action) const;

  // Write gate; the points as authored, which current and updated points take too.
  void setDefinitionPoints(const OdGePoint3d& basePoint, const OdGePoint3d& endPoint);
  // 0: the base point stays where it is when the distance changes; otherwise the parameter
  // changes symmetrically about its midpoint. The setter passes the write gate.
  OdInt16 baseLocation() const;
  void setBaseLocation(OdInt16 baseLocation);
  // The grip node of a slot (0: none); OdError_InvalidIndex outside 0 to 3. The setter passes the
  // write gate.
  OdDbEvalNodeId gripId(OdInt32 slot) const;
  void setGripId(OdInt32 slot, OdDbEvalNodeId gripNodeId);

  // After the parameter's fields: the two points as authored, the four grip connection lists,
  // the four grip ids, the 16-bit base location and, for filers other than file filers, the
  // updated and current points and the normal.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlock2PtParameter", 1010 and 1011 the points, 170 and 91 the grip ids, 171-174 the
  // lists (92-95 ids, 301-304 names), 177 the base location. A grip count of 0 throws
  // eBadDxfSequence.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlock2PtParameter(OdDbObjectImpl* impl) noexcept : OdDbBlockParameter(impl) {}
};
using OdDbBlock2PtParameterPtr = OdSmartPtr<OdDbBlock2PtParameter>;
