#pragma once
// The implementations of the linear parameter and of the linear grip.

#include "modules/dynblocks/elements/OdDbBlock2PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGripImpl.h"
#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include "runtime/objects/RxObjectImpl.h"

class OdDbBlockLinearParameterImpl : public OdDbBlock2PtParameterImpl {
public:
  static OdDbBlockLinearParameterImpl* getImpl(const OdDbBlockLinearParameter* parameter) {
    return static_cast<OdDbBlockLinearParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // The two-point placing, then the grips of slots 0 and 1 point along UpdatedBase − UpdatedEnd
  // and UpdatedEnd − UpdatedBase (OdError_NotThatKindOfClass for a grip of another kind).
  void updateGrips(OdDbBlockElement* element) override;
  // Each grip's displacement projected on the parameter's line moves its point, the distance
  // snapped by the value set; then the grips are placed.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
  // "UpdatedDistance" (a distance, listed with the value set's list when it has one), then the
  // hidden "Origin".
  void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const override;
  // "UpdatedDistance" scaled by the block transform (40), "Origin" the point as authored (11).
  OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const override;
  // "UpdatedDistance": a real above 1e-10 in size, divided by the transform's scale and snapped,
  // moves the end point (or, with the base location set, both about the midpoint). "Origin" is
  // accepted and changes nothing.
  bool setPropertyValue(const OdString& name, const OdResBuf* value,
                        const OdGeMatrix3d& blockXform) override;

  OdString m_distanceName;
  OdString m_distanceDescription;
  OdStaticRxObject<OdDbBlockParamValueSet> m_valueSet;
  double m_storedValue = 0.0; // filed, read by nothing here
};

class OdDbBlockLinearGripImpl : public OdDbBlockGripImpl {
public:
  static OdDbBlockLinearGripImpl* getImpl(const OdDbBlockLinearGrip* grip) {
    return static_cast<OdDbBlockLinearGripImpl*>(OdDbObjectImpl::getImpl(grip));
  }

  OdGeVector3d m_orientation;
};
