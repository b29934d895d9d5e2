#pragma once
// The implementation of the two-point parameter.

#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockParameterImpl.h"

class OdDbBlockParamValueSet;

class OdDbBlock2PtParameterImpl : public OdDbBlockParameterImpl {
public:
  static OdDbBlock2PtParameterImpl* getImpl(const OdDbBlock2PtParameter* parameter) {
    return static_cast<OdDbBlock2PtParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // The point of a grip slot from a base and an end point; the origin for another slot.
  static OdGePoint3d slotPoint(const OdGePoint3d& base, const OdGePoint3d& end, OdInt32 slot);

  // The 29 names in their order.
  void connectionNames(OdArray<OdString>& names) const override;
  // Points (group 10) and reals (group 40); names compare exactly.
  OdResBufPtr connectionValue(const OdString& name) const override;
  // UpdatedBase, then UpdatedEnd.
  void appendGripPoints(OdGePoint3dArray& points) const override;
  // Two indices move both points, else the first index chooses base (0) or end.
  void moveGripPoints(OdDbBlockElement* element, const OdGeIntArray& indices,
                      const OdGeVector3d& offset) override;
  bool hasInstanceState() const override { return true; }
  // After the header: UpdatedBase, UpdatedEnd and the normal negated, each of group 10.
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;
  // Every slot's grip (OdError_NotThatKindOfClass for a node of another kind) goes to the slot's
  // updated point plus its offset from the slot's point as authored.
  void updateGrips(OdDbBlockElement* element) override;
  // The updated points are transformed; a mirroring reverses the normal.
  OdResult transformBy(OdDbBlockElement* element, const OdGeMatrix3d& xform) override;
  // The slot holding the node; 4 when none does.
  OdInt32 gripIndex(OdDbEvalNodeId gripNodeId) const override;

  // The angle of the points as authored, from +X about the normal; 0 when they coincide.
  double definitionAngle() const;
  // A writable property the parameter publishes: named and described so, of group 40, shown as
  // the parameter says, restricted to the value set's list (which includes the value as
  // authored) when it has one.
  OdDbBlockPropertyDescriptor valueDescriptor(const OdString& name, const OdString& description,
                                              const OdChar* connection,
                                              OdDbBlockPropertyDescriptor::UnitsType unitsType,
                                              const OdDbBlockParamValueSet& valueSet,
                                              double definitionValue) const;
  // The hidden "Origin", a point (group 11).
  static OdDbBlockPropertyDescriptor originDescriptor();

  OdGePoint3d m_definitionBase;
  OdGePoint3d m_definitionEnd;
  OdDbEvalNodeId m_gripIds[OdDbBlock2PtParameter::kGripSlots] = {0, 0, 0, 0};
  OdDbBlockConnectionList m_gripLists[OdDbBlock2PtParameter::kGripSlots];
  OdInt16 m_baseLocation = 0; // nonzero: the distance changes about the midpoint
  OdGePoint3d m_base;
  OdGePoint3d m_end;
  OdGePoint3d m_updatedBase;
  OdGePoint3d m_updatedEnd;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
};
