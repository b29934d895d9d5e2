#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdGiModelToViewProc, OdRxObject, OdGiModelToViewProcImpl::pseudoConstructor)

OdGiModelToViewProcImpl::OdGiModelToViewProcImpl() : m_deviations(5, 1), m_modelStack(4, 4) {
  m_deviations.resize(5, 0.0);
}

OdGiModelToViewProcImpl::~OdGiModelToViewProcImpl() = default;

OdRxObjectPtr OdGiModelToViewProcImpl::pseudoConstructor() {
  return OdRxObjectPtr(static_cast<OdGiModelToViewProc*>(
                           new OdRxObjectImpl<OdGiModelToViewProcImpl, OdGiModelToViewProcImpl>()),
                       kOdRxObjAttach);
}

void OdGiModelToViewProcImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  m_pDrawCtx = drawContext;
  m_modelXform.setDrawContext(drawContext);
  m_eyeXform.setDrawContext(drawContext);
}

void OdGiModelToViewProcImpl::setEyeToOutputTransform(const OdGeMatrix3d& transform) {
  m_eyeToOutput = transform;
  updateTransforms();
}

void OdGiModelToViewProcImpl::updateTransforms() {
  m_modelXform.setTransform(m_eyeToOutput * modelToWorldTransform());
  m_eyeXform.setTransform(m_eyeToOutput);
}

void OdGiModelToViewProcImpl::pushModelTransform(const OdGeMatrix3d& transform) {
  // The top is taken before the array grows: growing may move the elements.
  const OdGeMatrix3d top = m_modelStack.isEmpty() ? transform : m_modelStack.last() * transform;
  m_modelStack.append(top);
  m_worldToModelValid = false;
  updateTransforms();
}

void OdGiModelToViewProcImpl::popModelTransform() {
  if (m_modelStack.isEmpty())
    throw OdError(eInvalidIndex);
  m_modelStack.removeAt(m_modelStack.length() - 1);
  m_worldToModelValid = false;
  updateTransforms();
}

const OdGeMatrix3d& OdGiModelToViewProcImpl::modelToWorldTransform() const {
  return m_modelStack.isEmpty() ? OdGeMatrix3d::kIdentity : m_modelStack.last();
}

const OdGeMatrix3d& OdGiModelToViewProcImpl::worldToModelTransform() const {
  if (!m_worldToModelValid) {
    m_worldToModel =
        m_modelStack.isEmpty() ? OdGeMatrix3d::kIdentity : m_modelStack.last().inverse();
    m_worldToModelValid = true;
  }
  return m_worldToModel;
}

void OdGiModelToViewProcImpl::pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) {
  ++m_clipDepth;
}

void OdGiModelToViewProcImpl::pushClipBoundary(OdGiClipBoundary*) {
  ++m_clipDepth;
}

void OdGiModelToViewProcImpl::popClipBoundary() {
  if (m_clipDepth == 0)
    throw OdError(eNotApplicable);
  --m_clipDepth;
}

void OdGiModelToViewProcImpl::setDeviation(const OdGeDoubleArray& deviations) {
  m_deviations = deviations;
  m_pSource = nullptr;
}

void OdGiModelToViewProcImpl::setDeviation(const OdGiDeviation* deviation) {
  m_pSource = deviation;
}

double OdGiModelToViewProcImpl::deviation(OdInt32, const OdGePoint3d&) const {
  return 0.0;
}

double OdGiModelToViewProcImpl::valueOf(OdInt32 deviationKind) const {
  if (deviationKind < 0 || OdUInt32(deviationKind) >= m_deviations.length())
    throw OdError(eInvalidIndex);
  return m_deviations[OdUInt32(deviationKind)];
}

double OdGiModelToViewProcImpl::ModelDeviation::deviation(OdInt32 deviationKind,
                                                          const OdGePoint3d& point) const {
  const bool transformed = !m_owner.m_modelStack.isEmpty();
  const OdGeMatrix3d& top = m_owner.modelToWorldTransform();
  if (m_owner.m_pSource) {
    if (!transformed)
      return m_owner.m_pSource->deviation(deviationKind, point);
    return m_owner.m_pSource->deviation(deviationKind, top * point) * top.scale();
  }
  const double value = m_owner.valueOf(deviationKind);
  return transformed ? value * top.scale() : value;
}

double OdGiModelToViewProcImpl::EyeDeviation::deviation(OdInt32 deviationKind,
                                                        const OdGePoint3d& point) const {
  if (m_owner.m_pSource)
    return m_owner.m_pSource->deviation(deviationKind, point);
  return m_owner.valueOf(deviationKind);
}

void OdGiModelToViewProcImpl::setDestGeometry(OdGiConveyorGeometry& destGeometry) {
  m_pDestGeom = &destGeometry;
  m_modelXform.setDestGeometry(destGeometry);
  m_eyeXform.setDestGeometry(destGeometry);
}
