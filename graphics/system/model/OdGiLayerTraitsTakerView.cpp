/*
 * Answers the viewport questions a layer may ask while it draws, taking the answers straight from
 * the bound view. Almost every method is a single forward to m_view, so nothing is cached and a
 * result follows the view's state at the moment of the call. The regeneration abort, the isoline
 * count and the context come from the view's user context, which may be absent, so each of those
 * has a fallback.
 */
#include "graphics/system/model/OdGiLayerTraitsTakerView.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiContext.h"

#include <cstdint>

// The cast to OdGiViewport selects that base's part of the object, since the class has two bases.
// The const_cast is needed because the query is const while the returned pointer is not. Counting
// is a no-op on this class, so the result does not extend the object's life.
OdRxObjectPtr OdGiLayerTraitsTakerView::queryProtocol(const OdRxClass* protocolClass) const {
  if (protocolClass == OdGiViewport::classDescriptor())
    return OdRxObjectPtr(const_cast<OdGiViewport*>(static_cast<const OdGiViewport*>(this)));
  return OdGiLayerTraitsTaker::queryProtocol(protocolClass);
}

OdGiRegenType OdGiLayerTraitsTakerView::regenType() const {
  return OdGiRegenType(m_view.regenerationKind());
}

// Without a user context there is nobody to request an abort, so the answer is false.
bool OdGiLayerTraitsTakerView::regenAbort() const {
  const OdGiContext* context = m_view.userGiContext();
  return context && context->regenAbort();
}

// Passes true as the last argument, as ViewPropsRecord::set does, so both ask the view for the
// same kind of deviation.
double OdGiLayerTraitsTakerView::deviation(OdInt32 deviationKind, const OdGePoint3d& point) const {
  return m_view.deviation(deviationKind, point, true);
}

// Falls back to 4 isolines when the view has no user context.
OdUInt32 OdGiLayerTraitsTakerView::numberOfIsolines() const {
  const OdGiContext* context = m_view.userGiContext();
  return context ? context->numberOfIsolines() : 4u;
}

OdGiContext* OdGiLayerTraitsTakerView::context() const {
  OdGiContext* context = m_view.userGiContext();
  return context ? context : OdGiLayerTraitsTaker::context();
}

OdDbStub* OdGiLayerTraitsTakerView::viewportObjectId() const {
  return m_view.clientInfo().viewportObjectId;
}

// The pointer is never dereferenced: its value is taken as a view id, so a pointer value of 7 asks
// the device about view 7. A view without a device makes no id valid.
bool OdGiLayerTraitsTakerView::isValidId(OdDbStub* id) const {
  const OdGsBaseVectorizeDevice* device = m_view.baseDevice();
  return device &&
         device->isLiveViewId(static_cast<OdUInt32>(reinterpret_cast<std::uintptr_t>(id)));
}

OdGeMatrix3d OdGiLayerTraitsTakerView::getWorldToEyeTransform() const {
  return m_view.worldToEyeMatrix();
}

OdGeMatrix3d OdGiLayerTraitsTakerView::getEyeToWorldTransform() const {
  return m_view.eyeToWorldMatrix();
}

bool OdGiLayerTraitsTakerView::isPerspective() const {
  return m_view.isPerspective();
}

bool OdGiLayerTraitsTakerView::doPerspective(OdGePoint3d& point) const {
  return m_view.doPerspective(point);
}

bool OdGiLayerTraitsTakerView::doInversePerspective(OdGePoint3d& point) const {
  return m_view.doInversePerspective(point);
}

void OdGiLayerTraitsTakerView::getPixelDensity(const OdGePoint3d& point,
                                               OdGePoint2d& density) const {
  m_view.getPixelDensity(point, density);
}

OdGePoint3d OdGiLayerTraitsTakerView::getCameraLocation() const {
  return m_view.position();
}

OdGePoint3d OdGiLayerTraitsTakerView::getCameraTarget() const {
  return m_view.target();
}

OdGeVector3d OdGiLayerTraitsTakerView::getCameraUpVector() const {
  return m_view.upVector();
}

OdUInt32 OdGiLayerTraitsTakerView::viewportId() const {
  return m_view.viewId();
}

OdInt32 OdGiLayerTraitsTakerView::acadWindowId() const {
  return m_view.clientInfo().acadWindowId;
}

void OdGiLayerTraitsTakerView::getViewportDcCorners(OdGePoint2d& lowerLeft,
                                                    OdGePoint2d& upperRight) const {
  m_view.viewportEyeCorners(lowerLeft, upperRight);
}

// Both distances are written even when their plane is off, so a caller must look at the flags
// before using them. With only the front plane on, the result is true, clipFront is true and
// clipBack is false.
bool OdGiLayerTraitsTakerView::getFrontAndBackClipValues(bool& clipFront, bool& clipBack,
                                                         double& front, double& back) const {
  clipFront = m_view.isFrontClipped();
  clipBack = m_view.isBackClipped();
  front = m_view.frontClip();
  back = m_view.backClip();
  return clipFront || clipBack;
}

double OdGiLayerTraitsTakerView::linetypeScaleMultiplier() const {
  return m_view.linetypeScaleMultiplier();
}

double OdGiLayerTraitsTakerView::linetypeGenerationCriteria() const {
  return m_view.linetypeGenerationCriteria();
}

bool OdGiLayerTraitsTakerView::layerVisible(OdDbStub* layerId) const {
  return m_view.isLayerVisible(layerId);
}
