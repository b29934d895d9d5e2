/*
 * Turns the draw calls of drawables into primitives on a conveyor. draw() opens a level for a
 * drawable, resets its traits, lets it set its own, tests visibility and calls worldDraw and
 * perhaps viewportDraw, which come back here as geometry calls. These stop when the traits are
 * invisible or the context aborts; otherwise they announce the traits and send geometry to the
 * model, eye or Dc entry, whose paths meet in m_finalOutput. Clip boundaries that hide everything
 * detach the model and eye paths until the matching pop. beginVectorization and endVectorization
 * enclose a run.
 */
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"

#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiPolyline.h"

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A thickness this close to zero, on either side, counts as none, and the primitive is sent
// without an extrusion.
constexpr double kThicknessTol = 1e-10;
constexpr double kMaxObliquing = 1.4835298641951802; // 85 degrees
// Compared as a whole after masking: a drawable with only some of these three bits does not count
// as a dimension.
constexpr OdUInt32 kDimensionFlags = 0x85;
constexpr OdUInt32 kDrawFlagsUnmarked = 0x10000 | 0x80000;
// While this is set, drawClipBoundary draws nothing, and a push that hides everything also raises
// kEverythingClippedFlag.
constexpr OdUInt32 kClipBoundaryDrawnFlag = 0x40000;
constexpr OdUInt32 kEverythingClippedFlag = 0x80000;
// Read by the pop that makes things visible again: when set, that pop clears the two flags above.
constexpr OdUInt32 kClipRestoreFlag = 0x20000;

// Restores a value on every way out of a scope.
template <class T>
class Restorer {
public:
  // Takes the value to put back later and does not change the target now. The target must outlive
  // this object.
  Restorer(T& target, T value) : m_target(target), m_value(value) {}
  ~Restorer() { m_target = m_value; }
  Restorer(const Restorer&) = delete;
  Restorer& operator=(const Restorer&) = delete;

private:
  T& m_target;
  T m_value;
};

// Types that draw() enters even when isDrawableVisible refuses them, provided the parent is not a
// compound object.
bool isPlainType(OdGiDrawable::DrawableType type) {
  const OdInt32 value = type;
  return value == 1 || value == 2 || value == 3 || value == 10;
}

} // namespace

// Goes through the traits of the context, so a vectorizer with automatic markers ignores it. With
// `notify` false the marker is stored but the context is not told.
void odgiSetSelectionMarker(OdGiConveyorContext& drawContext, OdGsMarker marker, bool notify) {
  drawContext.subEntityTraits().setSelectionMarker(marker);
  if (notify)
    drawContext.onTraitsModified();
}

// Gives u along the baseline and v up the letters, with size, width, mirrors and slant folded in.
// Direction (1,0,0), normal (0,0,1), height 2, width 0.5 and 45 degrees give u = (1,0,0) and v =
// (0,2,0) + (2,0,0) = (2,2,0).
void odgiTextVectors(const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
                     double width, double obliquingAngle, bool backward, bool upsideDown,
                     OdGeVector3d& u, OdGeVector3d& v) {
  if (height >= -1e-10 && height <= 1e-10)
    height = 1.0;
  // A width near zero becomes 1, which also keeps the division by width in the slant defined.
  if (width >= -1e-10 && width <= 1e-10)
    width = 1.0;
  u = direction;
  // A zero direction stays zero instead of being divided by its length; v, the cross product with
  // it, is then zero too.
  if (!u.isZeroLength(OdGeContext::tol))
    u /= u.length();
  v = normal.crossProduct(direction);
  if (!v.isZeroLength(OdGeContext::tol))
    v /= v.length();
  v *= height;
  u *= height * width;
  // The mirrors come before the slant: backward text leans along its reversed u, while upside-down
  // text has just the upright part of v negated.
  if (backward)
    u = -u;
  if (upsideDown)
    v = -v;
  // Angles between 85 and 275 degrees add no slant, as the tangent grows without bound near 90.
  // 350 degrees passes because 360 - 350 = 10 is within the limit, and leans by tan(350) = -0.176.
  // Dividing by width cancels the width inside u, so the lean depends on height alone.
  const double angle = obliquingAngle;
  if ((angle < -1e-10 || angle > 1e-10) &&
      (2.0 * std::numbers::pi - angle <= kMaxObliquing || angle <= kMaxObliquing))
    v += u * (std::tan(angle) / width);
}

// ---------------------------------------------------------------------------------------------
// Construction

OdGiBaseVectorizer::OdGiBaseVectorizer() {
  // Model and eye primitives pass through the model-to-view processor, while Dc primitives pass
  // only through m_pDcXform. Both ends feed m_finalOutput, so a receiver attached there gets the
  // three kinds.
  m_pModelToViewProc = OdGiModelToViewProc::createObject();
  m_pModelToViewProc->modelInput().addSourceNode(m_modelOutput);
  m_pModelToViewProc->eyeInput().addSourceNode(m_eyeOutput);
  m_pDcXform = OdGiXform::createObject();
  m_pDcXform->input().addSourceNode(m_dcEntryPoint);
  m_finalOutput.addSourceNode(m_pModelToViewProc->output());
  m_finalOutput.addSourceNode(m_pDcXform->output());
  m_pCurrentOutput = &m_modelOutput;
}

// The body runs before the members are destroyed, so these references are dropped while the
// outputs that feed the nodes still exist.
OdGiBaseVectorizer::~OdGiBaseVectorizer() {
  m_pModelToViewProc.release();
  m_pAuxiliary.release();
  m_pDcXform.release();
}

// Hands out this object as the first listed interface whose class is, or derives from, the one
// asked for. A base class shared by several entries is thus answered by the earliest. Null and
// OdRxObject itself give a null pointer, the latter because it would fit them all.
OdRxObjectPtr OdGiBaseVectorizer::queryProtocol(const OdRxClass* protocolClass) const {
  if (!protocolClass)
    return OdRxObjectPtr();
  auto* self = const_cast<OdGiBaseVectorizer*>(this);
  const struct {
    OdRxClass* descriptor;
    OdRxObject* object;
  } interfaces[] = {
      {OdGiSubEntityTraits::classDescriptor(), static_cast<OdGiSubEntityTraits*>(self)},
      {OdGiWorldDraw::classDescriptor(), static_cast<OdGiWorldDraw*>(self)},
      {OdGiViewportDraw::classDescriptor(), static_cast<OdGiViewportDraw*>(self)},
      {OdGiWorldGeometry::classDescriptor(), static_cast<OdGiWorldGeometry*>(self)},
      {OdGiViewportGeometry::classDescriptor(), static_cast<OdGiViewportGeometry*>(self)},
  };
  for (const auto& entry : interfaces)
    if (entry.descriptor && entry.descriptor->isDerivedFrom(protocolClass) &&
        protocolClass != OdRxObject::classDescriptor())
      return OdRxObjectPtr(entry.object);
  return OdRxObjectPtr();
}

// Reports the root class, so a class check on a vectorizer tells nothing about its interfaces;
// those are found through queryProtocol.
OdRxClass* OdGiBaseVectorizer::getRxClass() const {
  return OdRxObject::classDescriptor();
}

// ---------------------------------------------------------------------------------------------
// Draws

OdGiRegenType OdGiBaseVectorizer::regenType() const {
  return kOdGiRegenStandardDisplay;
}

bool OdGiBaseVectorizer::regenAbort() const {
  // Asked of the context afresh on each call, so an abort can take effect between two primitives.
  return m_pDrawContext->regenAbort();
}

OdGiSubEntityTraits& OdGiBaseVectorizer::subEntityTraits() const {
  return const_cast<OdGiBaseVectorizer&>(*this);
}

// Null when subEntityTraits() leads to another object, since m_entityTraitsData would then not
// hold the values being set.
const OdGiSubEntityTraitsValues* OdGiBaseVectorizer::traitsAsSet() const {
  const OdGiSubEntityTraits* own = this;
  return &subEntityTraits() == own ? &m_entityTraitsData : nullptr;
}

OdGiGeometry& OdGiBaseVectorizer::baseGeometry() const {
  return static_cast<OdGiWorldGeometry&>(const_cast<OdGiBaseVectorizer&>(*this));
}

bool OdGiBaseVectorizer::isDragging() const {
  return false;
}

double OdGiBaseVectorizer::deviation(OdInt32, const OdGePoint3d&) const {
  return 0.0;
}

OdUInt32 OdGiBaseVectorizer::numberOfIsolines() const {
  return m_pDrawContext->numberOfIsolines();
}

const OdGiViewport& OdGiBaseVectorizer::viewport() const {
  // The result is a reference, so having no viewport cannot be told by a null and is an error
  // instead.
  throw OdError(eNotApplicable);
}

// ---------------------------------------------------------------------------------------------
// Own operations

void OdGiBaseVectorizer::setContext(OdGiContext* context) {
  // A null context is replaced by the dummy one, which lets regenAbort(), numberOfIsolines() and
  // openDrawable() use m_pDrawContext without a check.
  m_pDrawContext = context ? context : &odgiDummyContext();
}

// Lets the opened drawable write its layer traits into m_layerTraitsTaker, where
// effectiveLayerTraits() reads them. When the context opens nothing, the taker is reset so that
// the traits of an earlier layer do not linger. The id returned is the drawable's own, not the
// argument.
OdDbStub* OdGiBaseVectorizer::openDrawable(OdDbStub* id) {
  const OdGiDrawablePtr drawable = m_pDrawContext->openDrawable(id);
  if (drawable.isNull()) {
    m_layerTraitsTaker.resetLayerTraitsData();
    return nullptr;
  }
  // Set before the drawable sees the taker, which then serves it as layer traits, as world draw
  // and, if worldDraw returns false, as viewport draw.
  m_layerTraitsTaker.setVectorizer(this);
  m_layerTraitsTaker.m_flags =
      drawable->setAttributes(static_cast<OdGiLayerTraits*>(&m_layerTraitsTaker));
  if (!drawable->worldDraw(static_cast<OdGiWorldDraw*>(&m_layerTraitsTaker)))
    drawable->viewportDraw(static_cast<OdGiViewportDraw*>(&m_layerTraitsTaker));
  return drawable->id();
}

const OdGiLayerTraitsData& OdGiBaseVectorizer::effectiveLayerTraits() const {
  return m_layerTraitsTaker.layerTraitsData();
}

bool OdGiBaseVectorizer::layerVisible(OdDbStub*) const {
  return true;
}

void OdGiBaseVectorizer::setTraitsChangedFlags(OdUInt32 mask, bool set) {
  if (set)
    m_traitsChangedFlags |= mask;
  else
    m_traitsChangedFlags &= ~mask;
}

void OdGiBaseVectorizer::setAllTraitsChanged() {
  m_traitsChangedFlags = kAllTraitsChanged;
}

double OdGiBaseVectorizer::vectorizerHookA() {
  return 0.0;
}

// setSelectionMarker calls this with 0 after a change of marker; here it has no effect.
void OdGiBaseVectorizer::vectorizerHookB(OdUInt32) {}

OdGiConveyorOutput& OdGiBaseVectorizer::output() {
  return m_finalOutput;
}

void OdGiBaseVectorizer::setVisualStyleHook(OdDbStub*) {}
void OdGiBaseVectorizer::setVisualStyleHook(const OdGiVisualStyle&) {}

bool OdGiBaseVectorizer::vectorizerQueryB(OdUInt32) {
  return false;
}

// Brings layers, materials and traits back to their starting state, so nothing set in an earlier
// run reaches the first drawable of this one.
void OdGiBaseVectorizer::beginVectorization() {
  m_pLastLayerId = nullptr;
  m_pEffectiveLayerId = nullptr;
  m_layerTraitsTaker.resetLayerTraitsData();
  // The processor refers to this object as its context until endVectorization passes null.
  m_pModelToViewProc->setDrawContext(this);
  m_drawContextFlags |= 0xF;
  m_pCurrentDrawableDesc = nullptr;
  m_pByBlockTraits = nullptr;
  m_pLastClassifiedMaterial = nullptr;
  m_pByLayerMaterial = nullptr;
  m_pByBlockMaterial = nullptr;
  m_materialKind = kOrdinaryMaterial;
  m_materialTraitsCache.setCacheMode(MaterialCache::kCacheByFlags);
  m_pCurrentMaterialId = nullptr;
  m_materialTraitsCache.setMaterialTraitsData(OdGiMaterialTraitsData());
  m_resetTraitsPending = false;
  // The defaults are copied to the effective traits after this reset, so both sets agree at the
  // start, and the raised change flags mark everything as new.
  m_entityTraitsData = OdGiSubEntityTraitsValues();
  setAllTraitsChanged();
  m_effectiveTraitsData = m_entityTraitsData;
}

void OdGiBaseVectorizer::endVectorization() {
  m_materialTraitsCache.setCacheMode(MaterialCache::kNoCache);
  m_materialTraitsCache.clearCache();
  m_pModelToViewProc->setDrawContext(nullptr);
  m_pCurrentDrawableDesc = nullptr;
  // This can point at a local of draw(), so it must not survive the run.
  m_pByBlockTraits = nullptr;
}

// Prepares the traits and returns the drawable's flags as setAttributes gives them. With a reset
// pending it starts from the defaults. Otherwise colour, layer and the like carry over from the
// drawable before, and just the four values below are cleared.
OdUInt32 OdGiBaseVectorizer::resetTraitsForDrawable(const OdGiDrawable* drawable) {
  if (m_resetTraitsPending) {
    m_resetTraitsPending = false;
    m_entityTraitsData = OdGiSubEntityTraitsValues();
    setAllTraitsChanged();
  } else {
    setSectionable(false);
    setSelectionGeom(false);
    setSelectionFlags(0);
    setDrawFlags(0);
  }
  return drawable->setAttributes(static_cast<OdGiSubEntityTraits*>(this));
}

// A worldDraw that returns true is complete. False asks for viewportDraw as well, unless
// kNoViewportDraw is set. The result is that of worldDraw, whether or not the second call was
// made.
bool OdGiBaseVectorizer::doDraw(OdUInt32, const OdGiDrawable* drawable) {
  const bool done = drawable->worldDraw(static_cast<OdGiWorldDraw*>(this));
  if (!done && !(m_vectorizerFlags & kNoViewportDraw))
    drawable->viewportDraw(static_cast<OdGiViewportDraw*>(this));
  return done;
}

// Tests the drawable's own invisibility, then the hidden trait, then the layer. kDrawInvisible,
// kDrawHidden and kDrawLayerOff each lift one of these tests, so a hidden drawable stays out even
// with kDrawLayerOff.
bool OdGiBaseVectorizer::isDrawableVisible(OdUInt32 drawableFlags) {
  const OdGiSubEntityTraitsValues& traits = effectiveTraits();
  if ((drawableFlags & OdGiDrawable::kDrawableInvisible) && !(m_vectorizerFlags & kDrawInvisible))
    return false;
  if ((traits.m_flags & OdGiSubEntityTraitsValues::kHidden) && !(m_vectorizerFlags & kDrawHidden))
    return false;
  if (m_vectorizerFlags & kDrawLayerOff)
    return true;
  // Nesting drawables always pass the layer test. Compounds pass it too, except that with
  // kCompoundVisibility a dimension no longer passes for being a compound.
  OdUInt32 mask = OdGiDrawable::kDrawableUsesNesting;
  if (!((m_vectorizerFlags & kCompoundVisibility) &&
        (drawableFlags & kDimensionFlags) == kDimensionFlags))
    mask |= OdGiDrawable::kDrawableIsCompoundObject;
  // A drawable that holds others is entered even on a layer that is off: its contents may lie
  // on other layers.
  if (drawableFlags & mask)
    return true;
  return !(traits.m_flags & OdGiSubEntityTraitsValues::kLayerOff);
}

void OdGiBaseVectorizer::setDrawContextFlags(OdUInt32 mask, bool set) {
  if (set)
    m_drawContextFlags |= mask;
  else
    m_drawContextFlags &= ~mask;
}

void OdGiBaseVectorizer::setEyeToOutputTransform(const OdGeMatrix3d& transform) {
  // Both routes need the matrix: Dc primitives meet it in m_pDcXform, model and eye primitives in
  // the processor. Setting one alone would place the two groups differently in the output.
  m_pDcXform->setTransform(transform);
  m_pModelToViewProc->setEyeToOutputTransform(transform);
}

const OdGeMatrix3d& OdGiBaseVectorizer::eyeToOutputTransform() const {
  return m_pModelToViewProc->eyeToOutputTransform();
}

bool OdGiBaseVectorizer::hasClipBoundaries() const {
  return m_pModelToViewProc->isClipping();
}

// ---------------------------------------------------------------------------------------------
// Nested drawing

void OdGiBaseVectorizer::draw(const OdGiDrawable* drawable) {
  // Leaves before a level is opened, so markers, traits and pending resets stay as they were.
  if (!drawable || regenAbort() || m_pModelToViewProc->isEverythingClipped())
    return;
  // The descriptor is a local linked to the enclosing level, whose m_pParent is null at the top.
  // Paths and parent pointers that lead to it are good only while this call runs.
  OdGiLocalDrawableDesc desc(m_pCurrentDrawableDesc);
  desc.m_persistId = drawable->id();
  desc.m_pDrawable = drawable;
  OdGiDrawableDesc* parent = desc.m_pParent;
  // The parent's node records the marker in force as the child is drawn, so a path through it
  // tells which part of the parent the child belongs to.
  if (auto* parentNode = dynamic_cast<OdGiLocalDrawableDesc*>(parent))
    parentNode->m_selectionMarker = m_selectionMarker;

  // Step 10 on every way out: the marker as this level gave it and the automatic-marker bit.
  const OdUInt32 autoMarkers = m_vectorizerFlags & kAutoSelectionMarkers;
  // Nested drawables are numbered in turn. With marker 4 on entry this one gets 5, and 5 is what
  // the restore below puts back, so the next sibling gets 6.
  if (autoMarkers) {
    m_prevSelectionMarker = m_selectionMarker;
    ++m_selectionMarker;
  }
  // Needed because the drawable may set markers or call beginAttributeSegment. Of the flags, just
  // the automatic-marker bit is put back.
  struct MarkerRestore {
    OdGiBaseVectorizer& owner;
    OdGsMarker marker;
    OdUInt32 autoMarkers;
    ~MarkerRestore() {
      owner.m_selectionMarker = marker;
      owner.m_vectorizerFlags =
          (owner.m_vectorizerFlags & ~OdUInt32(kAutoSelectionMarkers)) | autoMarkers;
    }
  } markerRestore{*this, m_selectionMarker, autoMarkers};

  OdUInt32 flags = 0;
  if (parent && (parent->m_nDrawableFlags & OdGiDrawable::kDrawableIsCompoundObject)) {
    // Drawn with the compound's own traits, resolved, as the source of its ByBlock values; the
    // compound's traits are back in place afterwards.
    OdGiSubEntityTraitsValues byBlock = m_entityTraitsData;
    // The saved copies keep the traits as they were set, while byBlock is a separate copy that
    // affectByBlockTraits may change.
    const OdGiSubEntityTraitsValues* outerByBlock = m_pByBlockTraits;
    const OdGiSubEntityTraitsValues savedEntity = m_entityTraitsData;
    const OdGiSubEntityTraitsValues savedEffective = m_effectiveTraitsData;
    // Refers to the copies above, which were declared earlier and so are destroyed later. All
    // change flags are raised because the last traits announced may be those of the child.
    struct TraitsRestore {
      OdGiBaseVectorizer& owner;
      const OdGiSubEntityTraitsValues& entity;
      const OdGiSubEntityTraitsValues& effective;
      const OdGiSubEntityTraitsValues* byBlock;
      ~TraitsRestore() {
        owner.setAllTraitsChanged();
        owner.m_effectiveTraitsData = effective;
        owner.m_entityTraitsData = entity;
        owner.m_pByBlockTraits = byBlock;
      }
    } traitsRestore{*this, savedEntity, savedEffective, outerByBlock};
    // Points at a local. The restorer puts the outer pointer back before byBlock ends. It is in
    // place before the drawable sets its attributes.
    m_pByBlockTraits = &byBlock;
    affectByBlockTraits(outerByBlock, byBlock);
    flags = resetTraitsForDrawable(drawable);
    // Stored before doDraw, because draws nested in it read these flags through their parent
    // pointer to choose between the two branches.
    desc.m_nDrawableFlags = flags;
    m_lastDrawableFlags = flags;
    if (isDrawableVisible(flags)) {
      if ((parent->m_nDrawableFlags & kDimensionFlags) == kDimensionFlags) {
        // The whole flag word is saved, so anything else the child changes in it is undone along
        // with kInsideDimension.
        Restorer<OdUInt32> flagsRestore(m_vectorizerFlags, m_vectorizerFlags);
        m_vectorizerFlags |= kInsideDimension;
        doDraw(flags, drawable);
      } else {
        doDraw(flags, drawable);
      }
    }
  } else {
    // Without a compound parent the traits are not put back afterwards; the next drawable starts
    // from them unless a reset is pending.
    flags = resetTraitsForDrawable(drawable);
    desc.m_nDrawableFlags = flags;
    m_lastDrawableFlags = flags;
    if (isDrawableVisible(flags) || isPlainType(drawable->drawableType()))
      doDraw(flags, drawable);
  }
  // By now m_lastDrawableFlags holds the flags of the last drawable drawn inside this one, or its
  // own when there was none. After a compound the next drawable starts from default traits. The
  // following line then leaves this level's flags for the caller's own test.
  if (m_lastDrawableFlags & OdGiDrawable::kDrawableIsCompoundObject)
    m_resetTraitsPending = true;
  m_lastDrawableFlags = flags;
  if ((flags & OdGiDrawable::kDrawableRegenDraw) && parent)
    parent->m_nDrawableFlags |= OdGiDrawable::kDrawableRegenDraw;
}

// Ignored while markers are numbered automatically. Setting the same marker again makes the
// previous marker equal to it and skips the hook, which thus runs on real changes alone.
void OdGiBaseVectorizer::setSelectionMarker(OdGsMarker marker) {
  if (m_vectorizerFlags & kAutoSelectionMarkers)
    return;
  if (marker == m_selectionMarker) {
    m_prevSelectionMarker = marker;
    return;
  }
  m_prevSelectionMarker = m_selectionMarker;
  m_selectionMarker = marker;
  vectorizerHookB(0);
}

// Switches to automatic numbering until the enclosing draw() restores the bit. A negative marker
// starts at 0, so the first drawable nested after that gets 1.
void OdGiBaseVectorizer::beginAttributeSegment() {
  m_vectorizerFlags |= kAutoSelectionMarkers;
  if (m_selectionMarker < 0) {
    m_prevSelectionMarker = m_selectionMarker;
    m_selectionMarker = 0;
  }
}

const OdGiDrawable* OdGiBaseVectorizer::currentDrawable() const {
  return m_pCurrentDrawableDesc ? m_pCurrentDrawableDesc->m_pDrawable : nullptr;
}

const OdGiPathNode* OdGiBaseVectorizer::currentDrawablePath() const {
  auto* desc = dynamic_cast<OdGiLocalDrawableDesc*>(m_pCurrentDrawableDesc);
  if (!desc) // a descriptor kept elsewhere may be a path of its own
    return dynamic_cast<const OdGiPathNode*>(m_pCurrentDrawableDesc);
  // Stamped just before the node is handed out, since draw() otherwise updates it only when a
  // level below is opened.
  desc->m_selectionMarker = m_selectionMarker;
  return desc;
}

// ---------------------------------------------------------------------------------------------
// Conveyor context

void OdGiBaseVectorizer::onTraitsModified() {}

const OdGiDeviation& OdGiBaseVectorizer::modelDeviation() const {
  return m_pModelToViewProc->modelDeviation();
}

const OdGiDeviation& OdGiBaseVectorizer::eyeDeviation() const {
  return m_pModelToViewProc->eyeDeviation();
}

// ---------------------------------------------------------------------------------------------
// Geometry

bool OdGiBaseVectorizer::beginPrimitive() {
  // The gate that most geometry calls pass first. The traits are announced here, ahead of the
  // geometry, so receivers already have them when the primitive arrives; a refused primitive
  // announces nothing.
  if (!effectivelyVisible() || regenAbort())
    return false;
  onTraitsModified();
  return true;
}

// Scales the normal to the length of the thickness: normal (0,0,4) with thickness 2 gives (0,0,2),
// and a negative thickness points the other way. Null means no extrusion, for a thickness near
// zero or a zero normal. The result points at m_extrusion, which the next call overwrites, so it
// must be used at once.
const OdGeVector3d* OdGiBaseVectorizer::extrusionByNormal(const OdGeVector3d& normal) {
  const double thickness = effectiveTraits().m_thickness;
  if (thickness >= -kThicknessTol && thickness <= kThicknessTol)
    return nullptr;
  const double length = normal.length();
  if (length <= 0.0)
    return nullptr;
  m_extrusion = normal * (thickness / length);
  return &m_extrusion;
}

// Extrudes along the normal of the plane through three points. (1,0,0), (0,0,0), (0,1,0) with
// thickness 3 give (0,0,3); swapping the first and third points gives (0,0,-3). The result shares
// m_extrusion with extrusionByNormal.
const OdGeVector3d* OdGiBaseVectorizer::extrusionByPoints(const OdGePoint3d& first,
                                                          const OdGePoint3d& second,
                                                          const OdGePoint3d& third) {
  const double thickness = effectiveTraits().m_thickness;
  if (thickness >= -kThicknessTol && thickness <= kThicknessTol)
    return nullptr;
  // The plane with origin at the second point and axes towards the first and the third.
  OdGeVector3d u = first - second;
  OdGeVector3d v = third - second;
  if (u.isZeroLength(OdGeContext::tol) || v.isZeroLength(OdGeContext::tol))
    return nullptr;
  OdGeVector3d normal = (u / u.length()).crossProduct(v / v.length());
  // Points on one line give parallel unit vectors and a zero product, so there is no direction to
  // extrude in.
  if (normal.isZeroLength(OdGeContext::tol))
    return nullptr;
  m_extrusion = normal / normal.length() * thickness;
  return &m_extrusion;
}

void OdGiBaseVectorizer::getModelToWorldTransform(OdGeMatrix3d& transform) const {
  transform = m_pModelToViewProc->modelToWorldTransform();
}

void OdGiBaseVectorizer::getWorldToModelTransform(OdGeMatrix3d& transform) const {
  transform = m_pModelToViewProc->worldToModelTransform();
}

// Pushes the plane-to-world matrix for the normal, so what follows is read in that plane's
// coordinates. Like the matrix form, it needs a popModelTransform of its own.
void OdGiBaseVectorizer::pushModelTransform(const OdGeVector3d& normal) {
  m_pModelToViewProc->pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
}

void OdGiBaseVectorizer::pushModelTransform(const OdGeMatrix3d& transform) {
  m_pModelToViewProc->pushModelTransform(transform);
}

void OdGiBaseVectorizer::popModelTransform() {
  m_pModelToViewProc->popModelTransform();
}

void OdGiBaseVectorizer::circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                const OdGePoint3d& thirdPoint) {
  if (!beginPrimitive())
    return;
  currentGeometry().circleProc(firstPoint, secondPoint, thirdPoint,
                               extrusionByPoints(firstPoint, secondPoint, thirdPoint));
}

void OdGiBaseVectorizer::circle(const OdGePoint3d& center, double radius,
                                const OdGeVector3d& normal) {
  if (!beginPrimitive())
    return;
  currentGeometry().circleProc(center, radius, normal, extrusionByNormal(normal));
}

void OdGiBaseVectorizer::circularArc(const OdGePoint3d& start, const OdGePoint3d& point,
                                     const OdGePoint3d& end, OdGiArcType arcType) {
  if (!beginPrimitive())
    return;
  currentGeometry().circularArcProc(start, point, end, arcType,
                                    extrusionByPoints(start, point, end));
}

void OdGiBaseVectorizer::circularArc(const OdGePoint3d& center, double radius,
                                     const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                     double sweepAngle, OdGiArcType arcType) {
  if (!beginPrimitive())
    return;
  currentGeometry().circularArcProc(center, radius, normal, startVector, sweepAngle, arcType,
                                    extrusionByNormal(normal));
}

void OdGiBaseVectorizer::polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                  const OdGeVector3d* normal, OdGsMarker baseSubEntMarker) {
  // The arguments are tested before the traits are announced, so an empty polyline leaves no trace
  // on the conveyor.
  if (!effectivelyVisible() || regenAbort() || numVertices <= 0 || !vertexList)
    return;
  onTraitsModified();
  // Worked out once for the whole polyline. The segments below share the pointer, so nothing in
  // the loop may call an extrusion method again.
  const OdGeVector3d* extrusion = normal ? extrusionByNormal(*normal) : nullptr;
  if (baseSubEntMarker <= 0 || !(m_drawContextFlags & kSplitPolylinesByMarker)) {
    currentGeometry().polylineProc(numVertices, vertexList, normal, extrusion, baseSubEntMarker);
    return;
  }
  // One marker per segment.
  if (numVertices < 2) {
    // A single vertex has no segment and the loop below would drop it, so it is sent whole under
    // the base marker.
    setSelectionMarker(baseSubEntMarker);
    currentGeometry().polylineProc(numVertices, vertexList, normal, extrusion, -1);
    return;
  }
  // Four vertices with base marker 10 give three two-point polylines under markers 10, 11 and 12.
  // The marker argument is -1 because the marker has already been set through setSelectionMarker.
  for (OdInt32 i = 0; i + 1 < numVertices; ++i) {
    setSelectionMarker(baseSubEntMarker + i);
    currentGeometry().polylineProc(2, vertexList + i, normal, extrusion, -1);
  }
}

void OdGiBaseVectorizer::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) {
  if (!effectivelyVisible() || regenAbort() || numVertices <= 0 || !vertexList)
    return;
  onTraitsModified();
  // Sent without normal or extrusion, so the thickness trait has no part in a polygon.
  currentGeometry().polygonProc(numVertices, vertexList, nullptr, nullptr);
}

void OdGiBaseVectorizer::pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) {
  if (!beginPrimitive())
    return;
  currentGeometry().plineProc(polyline, nullptr, fromIndex, numSegs);
}

void OdGiBaseVectorizer::mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                              const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                              const OdGiVertexData* vertexData) {
  // The product is taken in 64 bits, since a grid of 65536 by 65536 would overflow 32. A zero row
  // or column count ends here, before the traits are announced.
  if (OdInt64(numRows) * numColumns <= 0 || !beginPrimitive())
    return;
  currentGeometry().meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
}

void OdGiBaseVectorizer::shell(OdInt32 numVertices, const OdGePoint3d* vertexList,
                               OdInt32 faceListSize, const OdInt32* faceList,
                               const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                               const OdGiVertexData* vertexData) {
  if (!beginPrimitive())
    return;
  currentGeometry().shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                              vertexData);
}

void OdGiBaseVectorizer::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                              const OdGeVector3d& direction, const OdChar* text, OdInt32 length,
                              bool raw, const OdGiTextStyle* style) {
  if (!style || !beginPrimitive())
    return;
  OdGeVector3d u;
  OdGeVector3d v;
  odgiTextVectors(normal, direction, style->textSize(), style->xScale(), style->obliquingAngle(),
                  style->isBackward(), style->isUpsideDown(), u, v);
  // Called with the finished vectors, before the text itself is sent.
  onTextProcessing(position, u, v);
  // The size, width, slant and mirrors now live in u and v.
  m_textStyle = *style;
  // These values have to be neutral in the copy or they would count twice: a text size of 2.5 is
  // already the length of v for unslanted text. The caller's style is not touched.
  m_textStyle.setBackward(false);
  m_textStyle.setObliquingAngle(0.0);
  m_textStyle.setTextSize(1.0);
  m_textStyle.setUpsideDown(false);
  m_textStyle.setXScale(1.0);
  // Text goes straight to the model output and not through currentGeometry(); xline, ray, raster
  // images and metafiles do the same.
  m_modelOutput.destGeometry().textProc(position, u, v, text, length, raw, &m_textStyle,
                                        extrusionByNormal(normal));
}

void OdGiBaseVectorizer::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                              const OdGeVector3d& direction, double height, double width,
                              double obliquingAngle, const OdString& message) {
  if (!beginPrimitive())
    return;
  // A fresh style: a context may leave it as it is.
  m_textStyle = OdGiTextStyle();
  m_pDrawContext->defaultTextStyle(m_textStyle);
  OdGeVector3d u;
  OdGeVector3d v;
  // Height, width and slant come from the caller, but the mirrors come from the context's default
  // style, which is why that style is fetched first.
  odgiTextVectors(normal, direction, height, width, obliquingAngle, m_textStyle.isBackward(),
                  m_textStyle.isUpsideDown(), u, v);
  m_textStyle.setTextSize(1.0);
  onTextProcessing(position, u, v);
  m_modelOutput.destGeometry().textProc(position, u, v, message.wideChars(),
                                        OdInt32(message.length()), true, &m_textStyle,
                                        extrusionByNormal(normal));
}

void OdGiBaseVectorizer::xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  if (!beginPrimitive())
    return;
  // The receiver takes a point and a direction, so (1,1,0) and (4,1,0) are sent as (1,1,0) with
  // direction (3,0,0).
  m_modelOutput.destGeometry().xlineDirProc(firstPoint, secondPoint - firstPoint);
}

void OdGiBaseVectorizer::ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  if (!beginPrimitive())
    return;
  m_modelOutput.destGeometry().rayDirProc(basePoint, throughPoint - basePoint);
}

void OdGiBaseVectorizer::nurbs(const OdGeNurbCurve3d& nurbsCurve) {
  if (!beginPrimitive())
    return;
  currentGeometry().nurbsProc(nurbsCurve);
}

void OdGiBaseVectorizer::ellipArc(const OdGeEllipArc3d& ellipArc,
                                  const OdGePoint3d* endPointOverrides, OdGiArcType arcType) {
  if (!beginPrimitive())
    return;
  currentGeometry().ellipArcProc(ellipArc, endPointOverrides, arcType, nullptr);
}

void OdGiBaseVectorizer::worldLine(const OdGePoint3d points[2]) {
  if (!beginPrimitive())
    return;
  // The model path will apply the model-to-world transform, so it is undone here first. Under a
  // shift of (10,0,0), the world point (12,0,0) is sent as (2,0,0) and comes out at 12 again.
  const OdGeMatrix3d& worldToModel = m_pModelToViewProc->worldToModelTransform();
  const OdGePoint3d modelPoints[2] = {worldToModel * points[0], worldToModel * points[1]};
  currentGeometry().polylineProc(2, modelPoints, nullptr, nullptr, -1);
}

void OdGiBaseVectorizer::setExtents(const OdGeExtents3d&) {}

void OdGiBaseVectorizer::polylineEye(OdUInt32 numVertices, const OdGePoint3d* vertexList) {
  if (!beginPrimitive())
    return;
  // Enters the processor at its eye input, so the pushed model transforms do not apply, but a
  // boundary that hides everything still cuts it off.
  m_eyeOutput.destGeometry().polylineProc(OdInt32(numVertices), vertexList, nullptr, nullptr, -1);
}

void OdGiBaseVectorizer::polygonEye(OdUInt32 numVertices, const OdGePoint3d* vertexList) {
  if (!beginPrimitive())
    return;
  m_eyeOutput.destGeometry().polygonProc(OdInt32(numVertices), vertexList, nullptr, nullptr);
}

void OdGiBaseVectorizer::polylineDc(OdUInt32 numVertices, const OdGePoint3d* vertexList) {
  if (!beginPrimitive())
    return;
  // Goes past the model-to-view processor, so clip boundaries do not affect it, even when they
  // hide everything else.
  m_dcEntryPoint.destGeometry().polylineProc(OdInt32(numVertices), vertexList, nullptr, nullptr,
                                             -1);
}

void OdGiBaseVectorizer::polygonDc(OdUInt32 numVertices, const OdGePoint3d* vertexList) {
  if (!beginPrimitive())
    return;
  m_dcEntryPoint.destGeometry().polygonProc(OdInt32(numVertices), vertexList, nullptr, nullptr);
}

void OdGiBaseVectorizer::rasterImageDc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                       const OdGeVector3d& v, const OdGiRasterImage* image,
                                       const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                       bool transparency, double brightness, double contrast,
                                       double fade) {
  if (!beginPrimitive())
    return;
  // Enters at the model output and not at m_dcEntryPoint, so it is cut off together with the model
  // primitives when everything is clipped.
  m_modelOutput.destGeometry().rasterImageProc(origin, u, v, image, boundary, numBoundary,
                                               transparency, brightness, contrast, fade);
}

void OdGiBaseVectorizer::metafileDc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                    const OdGeVector3d& v, const OdGiMetafile* metafile,
                                    bool dcAligned, bool allowClipping) {
  if (!beginPrimitive())
    return;
  m_modelOutput.destGeometry().metafileProc(origin, u, v, metafile, dcAligned, allowClipping);
}

// ---------------------------------------------------------------------------------------------
// Clip boundaries

void OdGiBaseVectorizer::pushClipBoundary(OdGiClipBoundary* boundary,
                                          OdGiAbstractClipBoundary* extension) {
  // The outline is drawn before the push, while the boundary does not yet clip it and the model
  // path is still attached.
  drawClipBoundary(boundary, extension);
  // Compared with the state after the push, so just the push that first hides everything detaches
  // the nodes. Further pushes while all is hidden return early, and nothing is removed twice.
  const bool wasClipped = m_pModelToViewProc->isEverythingClipped();
  if (extension)
    m_pModelToViewProc->pushClipBoundary(boundary, extension);
  else
    m_pModelToViewProc->pushClipBoundary(boundary);
  if (m_pModelToViewProc->isEverythingClipped() == wasClipped)
    return;
  // Nothing is visible: model and eye primitives end in odgiEmptyGeometry until the pop.
  m_pModelToViewProc->modelInput().removeSourceNode(modelStageOutput());
  // The processor is cut off at its inputs and its output. The Dc path to m_finalOutput stays
  // connected.
  m_pModelToViewProc->eyeInput().removeSourceNode(m_eyeOutput);
  m_finalOutput.removeSourceNode(m_pModelToViewProc->output());
  if (drawFlags() & kClipBoundaryDrawnFlag)
    setDrawFlags(drawFlags() | kEverythingClippedFlag);
}

void OdGiBaseVectorizer::pushClipBoundary(OdGiClipBoundary* boundary) {
  pushClipBoundary(boundary, nullptr);
}

void OdGiBaseVectorizer::popClipBoundary() {
  // The mirror of the push: the nodes are attached again only by the pop that ends the hidden
  // state, so inner pops add no second connection.
  const bool wasClipped = m_pModelToViewProc->isEverythingClipped();
  m_pModelToViewProc->popClipBoundary();
  if (m_pModelToViewProc->isEverythingClipped() == wasClipped)
    return;
  if (drawFlags() & kClipRestoreFlag)
    setDrawFlags(drawFlags() & ~(kClipBoundaryDrawnFlag | kEverythingClippedFlag));
  // The source is looked up again here, because setModelStage may have changed the stage while
  // everything was hidden.
  m_pModelToViewProc->modelInput().addSourceNode(modelStageOutput());
  m_pModelToViewProc->eyeInput().addSourceNode(m_eyeOutput);
  m_finalOutput.addSourceNode(m_pModelToViewProc->output());
}

// The node that feeds the processor's model input: the stage if there is one, else the model
// output itself. Push, pop and setModelStage all ask here, so what one attaches another can
// detach.
OdGiConveyorOutput& OdGiBaseVectorizer::modelStageOutput() {
  return m_pModelStage ? m_pModelStage->output() : static_cast<OdGiConveyorOutput&>(m_modelOutput);
}

void OdGiBaseVectorizer::setModelStage(OdGiConveyorNode* stage) {
  // While everything is clipped the link to the processor is already gone. Then just the stage's
  // own input is rewired, and popClipBoundary makes the link later.
  const bool connected = !m_pModelToViewProc->isEverythingClipped();
  if (connected)
    m_pModelToViewProc->modelInput().removeSourceNode(modelStageOutput());
  if (m_pModelStage)
    m_pModelStage->input().removeSourceNode(m_modelOutput);
  // Changed only after the old links are removed, since modelStageOutput() depends on it and would
  // otherwise name the wrong node to detach. Null takes the stage out and links the model output
  // directly.
  m_pModelStage = stage;
  if (m_pModelStage)
    m_pModelStage->input().addSourceNode(m_modelOutput);
  if (connected)
    m_pModelToViewProc->modelInput().addSourceNode(modelStageOutput());
}

// Transforms the caller's points in place and draws them as one polyline. The last point must
// already repeat the first, as nothing is closed here.
void OdGiBaseVectorizer::drawClosedBoundary(OdGePoint3dArray& points, const OdGeMatrix3d& toModel) {
  for (OdUInt32 i = 0; i < points.length(); ++i)
    points[i].transformBy(toModel);
  onTraitsModified();
  currentGeometry().polylineProc(OdInt32(points.length()), points.asArrayPtr(), nullptr, nullptr,
                                 -1);
}

// Draws the outline when the boundary asks for it or kDrawInvisible is set, unless the draw flags
// say that it has been drawn. The points come from the extension for complex and inverted kinds,
// else from the boundary, and are closed before they are sent.
void OdGiBaseVectorizer::drawClipBoundary(const OdGiClipBoundary* boundary,
                                          const OdGiAbstractClipBoundary* extension) {
  if (!boundary)
    return;
  if (!(boundary->m_bDrawBoundary || (m_vectorizerFlags & kDrawInvisible)) ||
      (drawFlags() & kClipBoundaryDrawnFlag))
    return;
  // Read from the right: a point first leaves clip space and then goes through the inverse block
  // reference transform into model coordinates.
  const OdGeMatrix3d toModel =
      boundary->m_xInverseBlockRefXForm * boundary->m_xToClipSpace.inverse();
  const OdInt32 kind = extension ? OdInt32(extension->type()) : 0;
  if (kind == OdGiAbstractClipBoundary::kComplex) {
    // Loops of a flat point list; a loop that runs past the list is cut at its end, and a loop
    // of fewer than two points draws nothing.
    const auto& complex = static_cast<const OdGiComplexClipBoundary&>(*extension);
    const auto& counts = complex.loopCounts();
    const auto& points = complex.points();
    // Index of the first point of the current loop. Counts {4, 3} over six points give points 0 to
    // 3 and then a loop cut to points 4 and 5.
    OdUInt32 next = 0;
    for (OdUInt32 loop = 0; loop < counts.length() && next < points.length(); ++loop) {
      // A negative count stands for a loop of that many points. It is widened before the sign
      // changes, because the lowest 32-bit value has no positive counterpart in 32 bits.
      const OdInt64 wanted = counts[loop] < 0 ? -OdInt64(counts[loop]) : OdInt64(counts[loop]);
      // The loop condition keeps `next` below the length, so the subtraction cannot wrap and the
      // size is at least 1 unless the count is 0.
      const OdUInt32 size = OdUInt32(std::min<OdInt64>(wanted, points.length() - next));
      if (size >= 2) {
        OdGePoint3dArray closed;
        closed.resize(size + 1);
        for (OdUInt32 i = 0; i < size; ++i)
          closed[i] = OdGePoint3d(points[next + i].x, points[next + i].y, 0.0);
        closed[size] = closed[0];
        drawClosedBoundary(closed, toModel);
      }
      // Advanced for loops too short to draw as well, so the loops after them still start at their
      // own points.
      next += size;
    }
    return;
  }
  const OdGiInvertedClipBoundary::Points& points =
      kind == OdGiAbstractClipBoundary::kInverted
          ? static_cast<const OdGiInvertedClipBoundary&>(*extension).points()
          : boundary->m_Points;
  // Fewer than two points bound nothing.
  if (points.length() < 2)
    return;
  OdGePoint3dArray closed;
  // Two points are opposite corners of a rectangle: (0,0) and (4,2) become (0,0), (0,2), (4,2),
  // (4,0).
  if (points.length() < 3) {
    const OdGePoint2d& a = points[0];
    const OdGePoint2d& b = points[1];
    closed.append(OdGePoint3d(a.x, a.y, 0.0));
    closed.append(OdGePoint3d(a.x, b.y, 0.0));
    closed.append(OdGePoint3d(b.x, b.y, 0.0));
    closed.append(OdGePoint3d(b.x, a.y, 0.0));
  } else {
    for (OdUInt32 i = 0; i < points.length(); ++i)
      closed.append(OdGePoint3d(points[i].x, points[i].y, 0.0));
  }
  // Appends a copy made beforehand, because the append may move the storage that closed[0] refers
  // to.
  closed.append(OdGePoint3d(closed[0]));
  drawClosedBoundary(closed, toModel);
}
