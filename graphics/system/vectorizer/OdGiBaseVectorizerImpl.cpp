#include "graphics/system/vectorizer/OdGiBaseVectorizerImpl.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr OdUInt32 kStateModelTfExamined = 0x40000;
constexpr OdUInt32 kStateClearedBySetView = 0x40001;
constexpr OdUInt32 kStateLinetypeScaleMultiplier = 0x1000000;
constexpr OdUInt32 kStatePlotStyles = 0x1000;
constexpr OdUInt32 kTraitsContinuousLinetype = 0x100;
constexpr OdUInt32 kTraitsCachedDeviation = 0x200;
constexpr OdUInt32 kDrawFlag2 = 0x2;
constexpr OdUInt32 kMethodAciIndex = 0xC4;
constexpr OdUInt32 kMethodForeground = 0xC5;
constexpr OdUInt32 kLinetypeAlternateScale = 0x40000;

} // namespace

OdGiBaseVectorizerImpl::OdGiBaseVectorizerImpl()
    : m_linetyper(OdGiLinetypeRedir::createObject()),
      m_embranchment(OdGiConveyorEmbranchment::createObject()) {
  setModelStage(m_linetyper.get());
  m_embranchment->input().addSourceNode(OdGiBaseVectorizer::output());
}

OdGiBaseVectorizerImpl::~OdGiBaseVectorizerImpl() {
  m_embranchment->input().removeSourceNode(OdGiBaseVectorizer::output());
  setModelStage(nullptr);
}

OdRxObjectPtr OdGiBaseVectorizerImpl::queryProtocol(const OdRxClass* protocolClass) const {
  if (protocolClass && protocolClass == OdGiViewport::classDescriptor())
    return OdRxObjectPtr(static_cast<OdGiViewport*>(const_cast<OdGiBaseVectorizerImpl*>(this)));
  return OdGiBaseVectorizer::queryProtocol(protocolClass);
}

OdRxClass* OdGiBaseVectorizerImpl::getRxClass() const {
  return OdGiBaseVectorizer::getRxClass();
}

bool OdGiBaseVectorizerImpl::lacksDrawFlag2() const {
  return (m_entityTraitsData.m_drawFlags & kDrawFlag2) == 0;
}

// --- Viewport -----------------------------------------------------------------------------------

OdGeMatrix3d OdGiBaseVectorizerImpl::getModelToEyeTransform() const {
  addAware(kVpWorldToEye | (lacksDrawFlag2() ? kVpModelTf : 0));
  return modelToViewProc().modelToEyeTransform();
}

OdGeMatrix3d OdGiBaseVectorizerImpl::getEyeToModelTransform() const {
  addAware(kVpWorldToEye | (lacksDrawFlag2() ? kVpModelTf : 0));
  return modelToViewProc().eyeToModelTransform();
}

OdGeMatrix3d OdGiBaseVectorizerImpl::getWorldToEyeTransform() const {
  addAware(kVpWorldToEye);
  return modelToViewProc().worldToEyeTransform();
}

OdGeMatrix3d OdGiBaseVectorizerImpl::getEyeToWorldTransform() const {
  addAware(kVpWorldToEye);
  return modelToViewProc().eyeToWorldTransform();
}

bool OdGiBaseVectorizerImpl::isPerspective() const {
  return m_pView && m_pView->isPerspective();
}

bool OdGiBaseVectorizerImpl::doPerspective(OdGePoint3d& point) const {
  if (!isPerspective())
    return false;
  addAware(kVpPerspective);
  return m_pView->doPerspective(point);
}

bool OdGiBaseVectorizerImpl::doInversePerspective(OdGePoint3d& point) const {
  if (!isPerspective())
    return false;
  addAware(kVpPerspective);
  return m_pView->doInversePerspective(point);
}

void OdGiBaseVectorizerImpl::getPixelDensity(const OdGePoint3d& point, OdGePoint2d& density) const {
  addAware(kVpRenderMode | (isPerspective() ? kVpWorldToEye : 0));
  m_pView->getPixelDensity(point, density, false);
}

OdGePoint3d OdGiBaseVectorizerImpl::getCameraLocation() const {
  addAware(kVpCamLocation);
  return m_pView->position();
}

OdGePoint3d OdGiBaseVectorizerImpl::getCameraTarget() const {
  addAware(kVpCamTarget);
  return m_pView->target();
}

OdGeVector3d OdGiBaseVectorizerImpl::getCameraUpVector() const {
  addAware(kVpCamUpVector);
  return m_pView->upVector();
}

OdGeVector3d OdGiBaseVectorizerImpl::viewDir() const {
  addAware(kVpCamViewDir);
  return m_pView->eyeVector();
}

OdUInt32 OdGiBaseVectorizerImpl::viewportId() const {
  return m_pView ? m_pView->viewId() : 0;
}

OdInt32 OdGiBaseVectorizerImpl::acadWindowId() const {
  return m_pView ? (m_pView->clientInfo().acadWindowId & 0xFFFF) : 0;
}

void OdGiBaseVectorizerImpl::getViewportDcCorners(OdGePoint2d& lowerLeft,
                                                  OdGePoint2d& upperRight) const {
  addAware(kVpViewport);
  m_pView->viewportEyeCorners(lowerLeft, upperRight);
}

bool OdGiBaseVectorizerImpl::getFrontAndBackClipValues(bool& clipFront, bool& clipBack,
                                                       double& front, double& back) const {
  addAware(kVpFrontBack);
  clipFront = m_pView->isFrontClipped();
  clipBack = m_pView->isBackClipped();
  front = m_pView->frontClip();
  back = m_pView->backClip();
  return clipFront || clipBack;
}

double OdGiBaseVectorizerImpl::linetypeScaleMultiplier() const {
  return m_pView ? m_pView->linetypeScaleMultiplier() : 1.0;
}

double OdGiBaseVectorizerImpl::linetypeGenerationCriteria() const {
  addAware(kVpRenderMode);
  return m_pView->linetypeGenerationCriteria();
}

bool OdGiBaseVectorizerImpl::layerVisible(OdDbStub* layerId) const {
  const bool visible = !m_pView || m_pView->isLayerVisible(layerId);
  if (visible)
    m_awareFlags &= ~OdUInt32(kVpFrozenLayers);
  else
    m_awareFlags |= kVpFrozenLayers;
  return visible;
}

OdRxObject* OdGiBaseVectorizerImpl::contextualColors() const {
  return m_pView ? m_pView->clientInfo().contextualColors.get() : nullptr;
}

// --- Draws --------------------------------------------------------------------------------------

OdGiRegenType OdGiBaseVectorizerImpl::regenType() const {
  addAware(kVpRegenType);
  return m_pView ? static_cast<OdGiRegenType>(m_pView->regenerationKind())
                 : kOdGiRegenStandardDisplay;
}

double OdGiBaseVectorizerImpl::deviation(OdInt32 deviationKind, const OdGePoint3d& point) const {
  if (!m_pView)
    return 0.0;
  if (deviationKind >= 0 && deviationKind < 5)
    addAware(kVpMaxDevForCircle << deviationKind);
  return m_pView->deviation(deviationKind, point, (m_traitsFlags & kTraitsCachedDeviation) == 0);
}

OdDbStub* OdGiBaseVectorizerImpl::viewportObjectId() const {
  addAware(kVpID);
  return m_pView ? m_pView->clientInfo().viewportObjectId : nullptr;
}

bool OdGiBaseVectorizerImpl::isValidId(OdDbStub* viewportId) const {
  if (!m_pView || !m_pView->baseDevice())
    return false;
  const auto id = static_cast<OdUInt32>(reinterpret_cast<std::uintptr_t>(viewportId));
  return m_pView->baseDevice()->isLiveViewId(id);
}

const OdGsView* OdGiBaseVectorizerImpl::gsView() const {
  return m_pView;
}

void OdGiBaseVectorizerImpl::getModelToWorldTransform(OdGeMatrix3d& transform) const {
  if (lacksDrawFlag2())
    addAware(kVpModelTf);
  OdGiBaseVectorizer::getModelToWorldTransform(transform);
}

void OdGiBaseVectorizerImpl::getWorldToModelTransform(OdGeMatrix3d& transform) const {
  if (lacksDrawFlag2())
    addAware(kVpModelTf);
  OdGiBaseVectorizer::getWorldToModelTransform(transform);
}

void OdGiBaseVectorizerImpl::pushModelTransform(const OdGeVector3d& normal) {
  OdGiBaseVectorizer::pushModelTransform(normal);
  m_stateFlags &= ~kStateModelTfExamined;
}

void OdGiBaseVectorizerImpl::pushModelTransform(const OdGeMatrix3d& transform) {
  OdGiBaseVectorizer::pushModelTransform(transform);
  m_stateFlags &= ~kStateModelTfExamined;
}

void OdGiBaseVectorizerImpl::popModelTransform() {
  OdGiBaseVectorizer::popModelTransform();
  m_stateFlags &= ~kStateModelTfExamined;
}

void OdGiBaseVectorizerImpl::setFillType(OdGiFillType fillType) {
  addAware(kVpRenderMode);
  OdGiBaseVectorizer::setFillType(fillType);
}

// --- Binding and passes -------------------------------------------------------------------------

void OdGiBaseVectorizerImpl::setView(OdGsViewImpl* view) {
  m_pView = view;
  m_stateFlags &= ~kStateClearedBySetView;
  m_awareFlags = 0;
  m_lastPlotStyleIndex = -1;
  m_pLastPlotStyleId = nullptr;
}

void OdGiBaseVectorizerImpl::setupViewTransforms() {
  OdGiModelToViewProc& modelToView = modelToViewProc();
  modelToView.setEyeCoordinateSystem(m_pView->target(), m_pView->xVector(), m_pView->upVector(),
                                     m_pView->eyeVector());
  setEyeToOutputTransform(m_pView->eyeToScreenMatrix());
  m_stateFlags &= ~kStateModelTfExamined;
}

void OdGiBaseVectorizerImpl::beginVectorization() {
  setContext(m_pView ? m_pView->userGiContext() : nullptr);
  OdGiBaseVectorizer::beginVectorization();
  if (!m_pView)
    return;
  setupViewTransforms();
  m_linetyper->setDrawContext(this);
  m_embranchment->setDrawContext(this);
  m_traitsFlags |= kTraitsContinuousLinetype;
  m_linetyper->setLinetype(nullptr, 0.0, 0.0);
  if (m_pView->cachedDrawablesCount() != 0) {
    m_pView->updateDeviations();
    modelToViewProc().setDeviation(static_cast<const OdGiDeviation*>(this));
    m_linetyper->setDeviation(static_cast<const OdGiDeviation*>(this));
  } else if (m_pView->isPerspective()) {
    modelToViewProc().setDeviation(static_cast<const OdGiDeviation*>(this));
    m_linetyper->setDeviation(static_cast<const OdGiDeviation*>(this));
  } else {
    OdGeDoubleArray deviations;
    for (OdInt32 kind = 0; kind < 5; ++kind)
      deviations.append(m_pView->deviation(kind, OdGePoint3d::kOrigin, true));
    modelToViewProc().setDeviation(deviations);
    m_linetyper->setDeviation(deviations);
  }
  OdGsBaseVectorizeDevice* device = m_pView->baseDevice();
  setTraitsChangedFlags(0x30 | ((device && (device->flags() & 0x10)) ? 0x40 : 0), true);
  const bool multiplier =
      device && (device->flags() & OdGsBaseVectorizeDevice::kLinetypeScaleMultiplier);
  m_stateFlags = multiplier ? (m_stateFlags | kStateLinetypeScaleMultiplier)
                            : (m_stateFlags & ~kStateLinetypeScaleMultiplier);
  if (context() && context()->plotStyleType() != 0)
    m_stateFlags |= kStatePlotStyles;
  else
    m_stateFlags &= ~kStatePlotStyles;
  const OdInt32 mode = m_pView->mode();
  m_modeWord = (mode == 0 ? 1u : 0u) + (mode > 1 ? 2u : 0u);
}

void OdGiBaseVectorizerImpl::endVectorization() {
  OdGiBaseVectorizer::endVectorization();
  m_linetyper->setDrawContext(nullptr);
  m_embranchment->setDrawContext(nullptr);
}

OdUInt32 OdGiBaseVectorizerImpl::resetTraitsForDrawable(const OdGiDrawable* drawable) {
  const OdUInt32 flags = OdGiBaseVectorizer::resetTraitsForDrawable(drawable);
  if (m_pView)
    OdGiBaseVectorizer::setFillType(m_pView->mode() < 2 ? kOdGiFillNever : kOdGiFillAlways);
  return flags;
}

void OdGiBaseVectorizerImpl::affectTraits(const OdGiSubEntityTraitsValues* source,
                                          OdGiSubEntityTraitsValues& traits) {
  OdGiBaseVectorizer::affectTraits(source, traits);
  settleLinetype(traits);
  if (traits.m_color.colorMethod() == kMethodAciIndex) {
    const OdUInt16 index = OdUInt16(traits.m_color.color() & 0xFFFF);
    if (m_pView && m_pView->mode() == 0 && index != 0 && index < 256) {
      const OdCmRgb& rgb = odcmAciPalette()[index];
      OdUInt32 word = 0;
      OdCmPackedColor::setRGB(word, rgb.red, rgb.green, rgb.blue);
      traits.m_color = OdCmPackedColor(word);
    } else {
      traits.m_color = OdCmPackedColor(kMethodForeground << 24);
    }
  }
}

void OdGiBaseVectorizerImpl::settleLinetype(OdGiSubEntityTraitsValues& traits) {
  if (!m_pView)
    return;
  if (std::fabs(traits.m_linetypeScale) <= 1e-10 || !m_linetyper->enabled()) {
    m_linetyper->setLinetype(nullptr, 0.0, 0.0);
    m_traitsFlags |= kTraitsContinuousLinetype;
    return;
  }
  const double criteria = m_pView->linetypeGenerationCriteria();
  double scale = traits.m_linetypeScale * m_pView->linetypeScaleMultiplier();
  OdDbStub* linetype = traits.m_linetype;
  OdUInt32 answer = m_linetyper->setLinetype(linetype, scale, criteria);
  if (answer & kLinetypeAlternateScale) {
    scale = traits.m_linetypeScale * m_pView->alternateLinetypeScaleMultiplier();
    answer = m_linetyper->setLinetype(linetype, scale, criteria);
  }
  if (answer & OdGiLinetyper::kByBlock) {
    linetype = m_pByBlockTraits ? m_pByBlockTraits->m_linetype : nullptr;
    answer = m_linetyper->setLinetype(linetype, scale, criteria);
  } else if (answer & OdGiLinetyper::kByLayer) {
    linetype = effectiveLayerTraits().m_linetype;
    answer = m_linetyper->setLinetype(linetype, scale, criteria);
  }
  if (answer & OdGiLinetyper::kContinuous) {
    m_traitsFlags |= kTraitsContinuousLinetype;
  } else {
    m_traitsFlags &= ~kTraitsContinuousLinetype;
    addAware(kVpLtypeScaleMult);
  }
}
