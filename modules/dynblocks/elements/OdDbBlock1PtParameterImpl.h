#pragma once
// The implementations of the one-point parameter and of the point parameter.

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockParameterImpl.h"

class OdDbBlock1PtParameterImpl : public OdDbBlockParameterImpl {
public:
  static OdDbBlock1PtParameterImpl* getImpl(const OdDbBlock1PtParameter* parameter) {
    return static_cast<OdDbBlock1PtParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  void connectionNames(OdArray<OdString>& names) const override;
  // Reals of group 40; names compare exactly.
  OdResBufPtr connectionValue(const OdString& name) const override;
  // The updated point.
  void appendGripPoints(OdGePoint3dArray& points) const override;
  // A translation by the offset, whatever the indices.
  void moveGripPoints(OdDbBlockElement* element, const OdGeIntArray& indices,
                      const OdGeVector3d& offset) override;
  // After the header, one point (group 10) for current and updated.
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;
  // The grip (OdError_NotThatKindOfClass for a node of another kind) goes to the updated point
  // plus its offset from the location.
  void updateGrips(OdDbBlockElement* element) override;
  // The updated point is transformed, then the grip placed.
  OdResult transformBy(OdDbBlockElement* element, const OdGeMatrix3d& xform) override;
  // 0 for the grip's node, else 4.
  OdInt32 gripIndex(OdDbEvalNodeId gripNodeId) const override;

  OdGePoint3d m_location;
  OdDbEvalNodeId m_gripNodeId = 0;
  OdDbBlockConnectionList m_listA; // filed, read by nothing here
  OdDbBlockConnectionList m_listB;
  OdGePoint3d m_current;
  OdGePoint3d m_updated;
};

class OdDbBlockPointParameterImpl : public OdDbBlock1PtParameterImpl {
public:
  static OdDbBlockPointParameterImpl* getImpl(const OdDbBlockPointParameter* parameter) {
    return static_cast<OdDbBlockPointParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  bool hasInstanceState() const override { return true; }
  // Takes the grip's displacement into the updated point.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
  // "<positionName> X" and " Y" for "UpdatedX" and "UpdatedY", distances.
  void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const override;
  OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const override;
  // Only values of group 40; a transform without scale sets nothing.
  bool setPropertyValue(const OdString& name, const OdResBuf* value,
                        const OdGeMatrix3d& blockXform) override;

  OdString m_positionName;
  OdString m_positionDescription;
  OdGePoint3d m_auxiliaryPoint; // filed, read by nothing here
};
