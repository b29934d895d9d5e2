/*
 * Answers questions about the view and the traits while drawables are drawn, and notes in aware
 * flags what many of the answers depended on, so that it is known which view changes make a
 * recording stale. A view is bound with setView; beginVectorization then sets up transforms,
 * linetypes, deviations and plot styles for the pass, and endVectorization detaches the helpers
 * again. When traits change, affectTraits settles linetype, color and plot style after the base
 * class has merged them. Infinite lines and rays take a path of their own, moved into eye space
 * and clipped to the view's box there.
 */
#include "graphics/system/vectorizer/OdGiBaseVectorizerImpl.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/clip/OdGiOrthoClipper.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "graphics/vectorise/xform/OdGiXform.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr OdUInt32 kStateModelTfExamined = 0x40000;
// Holds the examined bit 0x40000 together with bit 0, so binding a view also forgets what was
// found out about the model transform.
constexpr OdUInt32 kStateClearedBySetView = 0x40001;
constexpr OdUInt32 kStateLinetypeScaleMultiplier = 0x1000000;
constexpr OdUInt32 kTraitsFillPlane = 0x80;
constexpr OdUInt32 kTraitsNoPlaneGeneration = 0x10;
constexpr OdUInt32 kTraitsContinuousLinetype = 0x100;
constexpr OdUInt32 kTraitsCachedDeviation = 0x200;
constexpr OdUInt32 kDrawFlag2 = 0x2;
constexpr OdUInt32 kMethodAciIndex = 0xC4;
constexpr OdUInt32 kMethodForeground = 0xC5;
// A bit in the linetyper's answer that asks for the linetype to be set again with the view's
// alternate scale multiplier.
constexpr OdUInt32 kLinetypeAlternateScale = 0x40000;

} // namespace

// Links the conveyor once for the life of the object. Infinite geometry goes from its entry
// through the world-to-eye transform and the clipper into the eye input of the model-to-view
// stage, so it joins the other geometry after the model transform.
OdGiBaseVectorizerImpl::OdGiBaseVectorizerImpl()
    : m_linetyper(OdGiLinetypeRedir::createObject()),
      m_embranchment(OdGiConveyorEmbranchment::createObject()),
      m_infiniteToEye(OdGiXform::createObject()),
      m_infiniteClipper(OdGiOrthoClipper::createObject()) {
  setModelStage(m_linetyper.get());
  m_embranchment->input().addSourceNode(OdGiBaseVectorizer::output());
  m_infiniteToEye->input().addSourceNode(m_infiniteEntry);
  m_infiniteClipper->input().addSourceNode(m_infiniteToEye->output());
  modelToViewProc().eyeInput().addSourceNode(m_infiniteClipper->output());
}

OdGiBaseVectorizerImpl::~OdGiBaseVectorizerImpl() {
  // The links are taken apart in the reverse order of the constructor, before the members they
  // connect are destroyed.
  modelToViewProc().eyeInput().removeSourceNode(m_infiniteClipper->output());
  m_infiniteClipper->input().removeSourceNode(m_infiniteToEye->output());
  m_infiniteToEye->input().removeSourceNode(m_infiniteEntry);
  m_embranchment->input().removeSourceNode(OdGiBaseVectorizer::output());
  setModelStage(nullptr);
}

OdRxObjectPtr OdGiBaseVectorizerImpl::queryProtocol(const OdRxClass* protocolClass) const {
  // Only a request for exactly the viewport interface is answered here. The cast picks that base
  // of this object, and the const is removed because the interface pointer is not const.
  if (protocolClass && protocolClass == OdGiViewport::classDescriptor())
    return OdRxObjectPtr(static_cast<OdGiViewport*>(const_cast<OdGiBaseVectorizerImpl*>(this)));
  return OdGiBaseVectorizer::queryProtocol(protocolClass);
}

OdRxClass* OdGiBaseVectorizerImpl::getRxClass() const {
  return OdGiBaseVectorizer::getRxClass();
}

// Tells whether bit 0x2 is absent from the entity's draw flags. While it is absent, asking for the
// model transform is noted as a dependence on it; once it is set, only the view part is noted.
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

// False without a view as well, so the perspective methods below may use the view once this has
// returned true.
bool OdGiBaseVectorizerImpl::isPerspective() const {
  return m_pView && m_pView->isPerspective();
}

bool OdGiBaseVectorizerImpl::doPerspective(OdGePoint3d& point) const {
  // In a parallel view the point stays as it is and no dependence on the perspective is noted.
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
  // In perspective the density changes with the distance from the camera, so the answer then
  // depends on the world-to-eye transform too. A view must be bound.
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
  // Only the low 16 bits are passed on, so a stored -1 comes out as 65535.
  return m_pView ? (m_pView->clientInfo().acadWindowId & 0xFFFF) : 0;
}

void OdGiBaseVectorizerImpl::getViewportDcCorners(OdGePoint2d& lowerLeft,
                                                  OdGePoint2d& upperRight) const {
  addAware(kVpViewport);
  m_pView->viewportEyeCorners(lowerLeft, upperRight);
}

bool OdGiBaseVectorizerImpl::getFrontAndBackClipValues(bool& clipFront, bool& clipBack,
                                                       double& front, double& back) const {
  // The two distances are filled in even when their clipping is off, so callers have to look at
  // the flags before using them. The result is true when at least one side is clipped.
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
  // Without a view a layer counts as visible. The aware flag is set for a hidden layer and removed
  // for a visible one, so it reflects the last layer asked about.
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
  // The five kinds use five neighboring bits: kind 0 notes kVpMaxDevForCircle itself, kind 2 the
  // bit two places higher. Another kind notes nothing, but is still passed to the view.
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
  // The pointer is not followed. Its low 32 bits are taken as a view id and compared with the ids
  // that are live on the device.
  const auto id = static_cast<OdUInt32>(reinterpret_cast<std::uintptr_t>(viewportId));
  return m_pView->baseDevice()->isLiveViewId(id);
}

const OdGsView* OdGiBaseVectorizerImpl::gsView() const {
  return m_pView;
}

void OdGiBaseVectorizerImpl::getModelToWorldTransform(OdGeMatrix3d& transform) const {
  // Notes the dependence before the base class gives the matrix, by the same rule as the
  // model-to-eye queries.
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
  // What was found out about the previous model transform no longer holds, so the bit is cleared
  // after every push and pop.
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

void OdGiBaseVectorizerImpl::setFillPlane(const OdGeVector3d* normal) {
  const bool had = (m_traitsFlags & kTraitsFillPlane) != 0;
  // Nothing is flagged when there is no change: either no plane is set and none is given, or the
  // given normal equals the one in force. This spares settling the traits again.
  if ((!normal && !had) || (normal && had && *normal == m_fillPlane))
    return;
  setTraitsChangedFlags(kFillTypeChanged, true);
  if (normal) {
    m_fillPlane = *normal;
    m_traitsFlags |= kTraitsFillPlane;
  } else {
    m_fillPlane = OdGeVector3d();
    m_traitsFlags &= ~kTraitsFillPlane;
  }
}

bool OdGiBaseVectorizerImpl::fillPlane(OdGeVector3d& normal) {
  // Without a plane the caller's vector is left untouched, so the result has to be checked first.
  if (!(m_traitsFlags & kTraitsFillPlane))
    return false;
  normal = m_fillPlane;
  return true;
}

void OdGiBaseVectorizerImpl::setLinetypeGeneration(OdUInt8 generation) {
  if (generation == m_linetypeGeneration)
    return;
  m_linetypeGeneration = generation;
  // Reported as a linetype change, because the generation is settled together with the linetype.
  setTraitsChangedFlags(kLineTypeChanged, true);
}

void OdGiBaseVectorizerImpl::xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  // The second point only gives the direction. The distance between the points does not matter,
  // since the line has no end.
  sendInfinite(firstPoint, secondPoint - firstPoint, false);
}

void OdGiBaseVectorizerImpl::ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  sendInfinite(basePoint, throughPoint - basePoint, true);
}

// Works out the box in eye space that infinite geometry is cut to. The back clip is the lower z
// limit and the front clip the upper one; a side without clipping gets 1e100, which sendInfinite
// recognizes as open. A view must be bound.
OdGeExtents3d OdGiBaseVectorizerImpl::infiniteGeometryExtents() const {
  constexpr double kUnbounded = 1e100;
  const OdGsViewImpl& v = *m_pView;
  double lower = v.isBackClipped() ? v.backClip() : -kUnbounded;
  double upper = v.isFrontClipped() ? v.frontClip() : kUnbounded;
  double halfWidth = v.fieldWidth() / 2.0;
  double halfHeight = v.fieldHeight() / 2.0;
  if (v.isPerspective()) {
    const double distance = v.position().distanceTo(v.target());
    // Nothing behind the camera can be seen, so the box ends at the camera, whose height above the
    // target is this distance.
    upper = std::min(upper, distance);
    // Guards the division below when camera and target coincide.
    if (distance > 1e-10) {
      const double far = v.isBackClipped() ? v.backClip() : -100.0 * distance;
      // The visible field grows with depth, so the box takes the width at its far end. With
      // distance 10 and no back clip, far is -1000 and the factor (10 + 1000) / 10 = 101. A back
      // clip in front of the target would give less than 1 and is held at 1.
      const double widen = std::max(1.0, (distance - far) / distance);
      halfWidth *= widen;
      halfHeight *= widen;
    }
  }
  return OdGeExtents3d(OdGePoint3d(-halfWidth, -halfHeight, lower),
                       OdGePoint3d(halfWidth, halfHeight, upper));
}

void OdGiBaseVectorizerImpl::sendInfinite(const OdGePoint3d& point, const OdGeVector3d& direction,
                                          bool isRay) {
  // Without a view there is no box to cut to, and when the base class refuses the primitive
  // nothing is sent.
  if (!m_pView || !beginPrimitive())
    return;
  // The piece that is drawn depends on the view's rectangle. It also must not count toward the
  // drawing's extents, which it would stretch to the size of the view.
  addAware(kVpViewport | kVpExcludeFromExtMinMax);
  const OdGeExtents3d box = infiniteGeometryExtents();
  const OdGePoint2d corners[4] = {
      OdGePoint2d(box.minPoint().x, box.minPoint().y),
      OdGePoint2d(box.maxPoint().x, box.minPoint().y),
      OdGePoint2d(box.maxPoint().x, box.maxPoint().y),
      OdGePoint2d(box.minPoint().x, box.maxPoint().y),
  };
  // The limit 1e99 tells a real clip distance from the 1e100 that stands for an open side.
  const bool lowerEnabled = box.minPoint().z > -1e99;
  const bool upperEnabled = box.maxPoint().z < 1e99;
  m_infiniteClipper->set(4, corners, lowerEnabled, box.minPoint().z, upperEnabled,
                         box.maxPoint().z);
  // Clipper and transform are set for each primitive, before it is sent, because both depend on
  // the view. The point and the direction are taken to world space below, and this transform then
  // brings them to eye space.
  m_infiniteToEye->setTransform(modelToViewProc().worldToEyeTransform());
  const OdGeMatrix3d& toWorld = modelToViewProc().modelToWorldTransform();
  if (isRay)
    outputGeometry().rayDirProc(toWorld * point, toWorld * direction);
  else
    outputGeometry().xlineDirProc(toWorld * point, toWorld * direction);
}

void OdGiBaseVectorizerImpl::setSectionGeometry(OdRxObject* sectionObject, bool useSharedMap) {
  m_pSectionObject = sectionObject;
  OdGsBaseVectorizeDevice* device = m_pView ? m_pView->baseDevice() : nullptr;
  // The shared map is used only with a section object, a request for it and a device to take it
  // from. In the other cases the old map is released, so it cannot outlast its section.
  if (sectionObject && useSharedMap && device)
    m_pSectionMap = device->sharedSectionMap();
  else
    m_pSectionMap.release();
}

// --- Binding and passes -------------------------------------------------------------------------

void OdGiBaseVectorizerImpl::setView(OdGsViewImpl* view) {
  m_pView = view;
  m_stateFlags &= ~kStateClearedBySetView;
  // Dependences noted for the previous view do not apply to the new one. The two remembered plot
  // style keys are reset as well, which forces a fresh lookup.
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
  // The context is set before the base class starts the pass. Without a view it is null, and the
  // method stops after the base class has begun.
  setContext(m_pView ? m_pView->userGiContext() : nullptr);
  OdGiBaseVectorizer::beginVectorization();
  if (!m_pView)
    return;
  setupViewTransforms();
  m_linetyper->setDrawContext(this);
  m_embranchment->setDrawContext(this);
  m_infiniteClipper->setDrawContext(this);
  m_traitsFlags |= kTraitsContinuousLinetype;
  // Each linetype is read once a vectorization: the records of the entities that follow name
  // the same few again and again. The cache ends with the vectorization, so a linetype edited
  // in between is read anew.
  if (m_linetyper->cacheIsOn())
    m_linetyper->dropCache();
  else
    m_linetyper->cacheOn();
  // Starts the pass with a continuous line, in step with the flag set above.
  m_linetyper->setLinetype(nullptr, 0.0, 0.0);
  // Deviations are given in one of two ways. With cached drawables or in perspective the stages
  // ask this object each time, so the dependence is noted or the point is taken into account. In a
  // plain parallel view they are the same everywhere, and five fixed values are enough.
  if (m_pView->cachedDrawablesCount() != 0) {
    m_pView->updateDeviations();
    modelToViewProc().setDeviation(static_cast<const OdGiDeviation*>(this));
    m_linetyper->setDeviation(static_cast<const OdGiDeviation*>(this));
  } else if (m_pView->isPerspective()) {
    modelToViewProc().setDeviation(static_cast<const OdGiDeviation*>(this));
    m_linetyper->setDeviation(static_cast<const OdGiDeviation*>(this));
  } else {
    OdGeDoubleArray deviations;
    // The place in the array is the deviation kind, so the values have to be added in the order 0
    // to 4.
    for (OdInt32 kind = 0; kind < 5; ++kind)
      deviations.append(m_pView->deviation(kind, OdGePoint3d::kOrigin, true));
    modelToViewProc().setDeviation(deviations);
    m_linetyper->setDeviation(deviations);
  }
  OdGsBaseVectorizeDevice* device = m_pView->baseDevice();
  // Marks traits as changed so that they are settled anew for this pass: 0x30, or 0x70 when the
  // device has flag 0x10.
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
  // Mode 0 gives 1, mode 1 gives 0 and the modes above give 2.
  m_modeWord = (mode == 0 ? 1u : 0u) + (mode > 1 ? 2u : 0u);
}

void OdGiBaseVectorizerImpl::endVectorization() {
  // The base class finishes first, while the stages still have their draw context. After that they
  // must not keep a pointer to this object.
  OdGiBaseVectorizer::endVectorization();
  m_linetyper->cacheOff();
  m_linetyper->setDrawContext(nullptr);
  m_embranchment->setDrawContext(nullptr);
  m_infiniteClipper->setDrawContext(nullptr);
}

OdUInt32 OdGiBaseVectorizerImpl::resetTraitsForDrawable(const OdGiDrawable* drawable) {
  // The fill plane and the linetype generation are kept in this class, so they are cleared here;
  // otherwise the previous drawable's values would carry over to the next.
  m_traitsFlags &= ~kTraitsFillPlane;
  m_fillPlane = OdGeVector3d();
  m_linetypeGeneration = 0;
  const OdUInt32 flags = OdGiBaseVectorizer::resetTraitsForDrawable(drawable);
  if (m_pView) {
    const OdInt32 mode = m_pView->mode();
    // Calls the base version on purpose: the override in this class would note a dependence on the
    // render mode for each drawable, while here that is wanted only for modes above 2.
    OdGiBaseVectorizer::setFillType(mode < 2 ? kOdGiFillNever : kOdGiFillAlways);
    // The shaded modes share one regeneration kind but draw faces flat or smooth, with or
    // without their edges: what is drawn in one of them serves that mode alone.
    if (mode > 2)
      addAware(kVpRenderMode);
  }
  return flags;
}

void OdGiBaseVectorizerImpl::affectTraits(const OdGiSubEntityTraitsValues* source,
                                          OdGiSubEntityTraitsValues& traits) {
  OdGiBaseVectorizer::affectTraits(source, traits);
  // The color is kept as it was before an index or a plot style replaces it below.
  m_unsettledColor = traits.m_color;
  m_settledLinetype = settleLinetype(source, traits);
  // An index from 1 to 255 becomes its palette color in mode 0. Index 0, an index of 256 or more,
  // or another mode gives the foreground color, the word 0xC5000000.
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
  // Plot styles come last, since a style color has to win over the color worked out above.
  if (appliesPlotStyles()) {
    applyPlotStyle(traits);
    if (m_appliedPlotStyle.m_colorPolicy & OdPsPlotStyleValues::kUseStyleColor)
      traits.m_color = m_appliedPlotStyle.m_color;
  }
}

const OdGiSubEntityTraitsValues& OdGiBaseVectorizerImpl::settledEffectiveTraits() const {
  auto& traits = const_cast<OdGiBaseVectorizerImpl*>(this)->recomputedEffectiveTraits();
  // Catches up on a linetype that was put off while settling was bypassed. It is done only once
  // the bypass has ended, and then clears the mark, so later calls return the traits directly.
  if (m_linetypeUnsettled && !m_linetypeBypassed) {
    // settleLinetype only reads the traits' linetype and scale, which affectTraits keeps.
    auto& self = const_cast<OdGiBaseVectorizerImpl&>(*this);
    self.m_settledLinetype =
        self.settleLinetype(byBlockTraits(), const_cast<OdGiSubEntityTraitsValues&>(traits));
  }
  return traits;
}

void OdGiBaseVectorizerImpl::affectByBlockTraits(const OdGiSubEntityTraitsValues* source,
                                                 OdGiSubEntityTraitsValues& traits) {
  affectTraits(source, traits);
  // What is drawn inside the block inherits from this record, so it gets the linetype already
  // settled and not a reference that would have to be followed again.
  traits.m_linetype = m_settledLinetype;
}

void OdGiBaseVectorizerImpl::applyPlotStyle(const OdGiSubEntityTraitsValues& traits) {
  const OdGiContext* drawContext = context();
  if (m_pView && m_pView->mode() == 0 && drawContext) {
    const OdInt32 type = drawContext->plotStyleType();
    if (type == 2) {
      // The style of the last name is kept, so a run of entities with the same style costs one
      // lookup.
      if (traits.m_plotStyleNameId != m_pLastPlotStyleId) {
        m_plotStyleData = OdPsPlotStyleValues();
        drawContext->plotStyleById(traits.m_plotStyleNameId, m_plotStyleData);
        m_pLastPlotStyleId = traits.m_plotStyleNameId;
      }
    } else if (type == 1 && traits.m_color.colorMethod() == OdCmPackedColor::kByACI) {
      const OdInt32 index = OdInt32(traits.m_color.color() & 0xFFFF);
      // The same saving for styles chosen by color index. The data is reset before each lookup so
      // that nothing of the previous style is left in it.
      if (index != m_lastPlotStyleIndex) {
        m_plotStyleData = OdPsPlotStyleValues();
        drawContext->plotStyleByColorIndex(index, m_plotStyleData);
        m_lastPlotStyleIndex = index;
      }
    } else {
      m_plotStyleData = OdPsPlotStyleValues();
      m_lastPlotStyleIndex = -1;
    }
  }
  // Works on a copy: the remembered style keeps its color as an index, and the palette is applied
  // anew each time.
  OdPsPlotStyleValues applied = m_plotStyleData;
  const OdGsBaseVectorizeDevice* device = m_pView ? m_pView->baseDevice() : nullptr;
  if (!device)
    return void(m_appliedPlotStyle = applied);
  const auto& palette = device->logicalPalette();
  // Palette words hold red in their low byte.
  auto paletteColor = [&palette](OdUInt32 index) {
    // An entry of 0x0000FF, for example, gives red 255, green 0 and blue 0.
    const OdUInt32 entry = palette[index];
    OdCmPackedColor color;
    color.setRGB(OdUInt8(entry & 0xFF), OdUInt8((entry >> 8) & 0xFF),
                 OdUInt8((entry >> 16) & 0xFF));
    return color;
  };
  const OdCmPackedColor::ColorMethod method = applied.m_color.colorMethod();
  if (method == OdCmPackedColor::kByACI || method == OdCmPackedColor::kLayerFrozen) {
    const OdUInt32 index = applied.m_color.color() & 0xFFFF;
    // An index beyond the palette throws before m_appliedPlotStyle is assigned, so the style
    // applied before stays in place.
    if (index >= palette.length())
      throw OdError(eInvalidIndex);
    applied.m_color = paletteColor(index);
  }
  // A color equal to palette entry 0 is swapped if it is pure white or pure black: 0xFFFFFF
  // becomes 0 and 0 becomes 0xFFFFFF. Other colors stay, even when they equal that entry.
  if (!palette.isEmpty() && applied.m_color == paletteColor(0)) {
    const OdUInt32 rgb = applied.m_color.color() & 0xFFFFFF;
    if (rgb == 0xFFFFFF)
      applied.m_color.setRGB(0, 0, 0);
    else if (rgb == 0)
      applied.m_color.setRGB(255, 255, 255);
  }
  m_appliedPlotStyle = applied;
}

// Sets the linetyper to the linetype that really applies and returns it. The traits record is only
// read; callers keep the result themselves. ByBlock is resolved through the source, ByLayer
// through the layer.
OdDbStub* OdGiBaseVectorizerImpl::settleLinetype(const OdGiSubEntityTraitsValues* source,
                                                 OdGiSubEntityTraitsValues& traits) {
  m_effectiveLinetypeGeneration = m_linetypeGeneration;
  if (!m_pView)
    return traits.m_linetype;
  if (m_linetypeBypassed) {
    // The work is only marked as open here, and settledEffectiveTraits does it later.
    m_linetypeUnsettled = true;
    return traits.m_linetype;
  }
  m_linetypeUnsettled = false;
  // Generation 1 on a fill plane holds only while the plane faces the viewer in mode 0. If its
  // normal, taken to world space, is not parallel to the view direction, the effective value
  // becomes 2. The result changes with the view direction, hence the aware flag.
  if ((m_traitsFlags & kTraitsFillPlane) && !(m_traitsFlags & kTraitsNoPlaneGeneration) &&
      m_linetypeGeneration == 1 && m_pView->mode() == 0) {
    addAware(kVpCamViewDir);
    OdGeVector3d normal = m_fillPlane;
    normal.transformBy(modelToViewProc().modelToWorldTransform());
    m_effectiveLinetypeGeneration =
        normal.isParallelTo(m_pView->eyeVector(), OdGeTol(1e-8)) ? 1 : 2;
  }
  // A scale of nearly zero would shrink the pattern to nothing, so the line is drawn continuous,
  // as it is when the linetyper is off.
  if (std::fabs(traits.m_linetypeScale) <= 1e-10 || !m_linetyper->enabled()) {
    m_linetyper->setLinetype(nullptr, 0.0, 0.0);
    m_traitsFlags |= kTraitsContinuousLinetype;
    return traits.m_linetype;
  }
  const double criteria = m_pView->linetypeGenerationCriteria();
  double scale = traits.m_linetypeScale * m_pView->linetypeScaleMultiplier();
  OdDbStub* linetype = traits.m_linetype;
  OdUInt32 answer = m_linetyper->setLinetype(linetype, scale, criteria);
  // The scale is replaced before the references are followed, so the ByBlock and ByLayer attempts
  // below use it too.
  if (answer & kLinetypeAlternateScale) {
    scale = traits.m_linetypeScale * m_pView->alternateLinetypeScaleMultiplier();
    answer = m_linetyper->setLinetype(linetype, scale, criteria);
  }
  // The order matters: a ByBlock linetype whose source says ByLayer is still resolved by the next
  // check. Without a source the linetype becomes null.
  if (answer & OdGiLinetyper::kByBlock) {
    linetype = source ? source->m_linetype : nullptr;
    answer = m_linetyper->setLinetype(linetype, scale, criteria);
  }
  if (answer & OdGiLinetyper::kByLayer) {
    linetype = effectiveLayerTraits().m_linetype;
    answer = m_linetyper->setLinetype(linetype, scale, criteria);
  }
  // A ByBlock or ByLayer record left after that has no pattern: continuous, at any pixel size.
  if (answer & (OdGiLinetyper::kContinuous | OdGiLinetyper::kByBlock | OdGiLinetyper::kByLayer)) {
    m_traitsFlags |= kTraitsContinuousLinetype;
  } else {
    // A pattern judged finer than the pixel size is drawn plain, a coarser one with its dashes:
    // either way the recording holds only while the pixel size does.
    addAware(kVpMaxDevForCircle);
    m_traitsFlags &= ~kTraitsContinuousLinetype;
    addAware(kVpLtypeScaleMult);
  }
  return linetype;
}
