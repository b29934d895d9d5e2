/*
 * Draws a view's drawables for a device, in one or two passes, and steps in at the base
 * vectorizer's hooks along the way. Drawables that have a cache node are updated and displayed
 * through it. The others are drawn directly, or recorded through the metafile hooks, which record
 * nothing here. While a model's node is recorded, a change of traits reaches onTraitsModified,
 * which splits the recording into portions by layer. doDraw surrounds the drawing of a drawable
 * with sectioning, error handling and the return of temporary flags. The methods share the word
 * m_stateFlags and the cached layer node and traits, which must be dropped whenever the model or
 * the portion list changes.
 */
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/properties/OdGsProperties.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/conveyor/OdGiEmptyGeometry.h"
#include "graphics/vectorise/select/OdGiSelectProc.h"
#include "runtime/objects/OdError.h"

#include <exception>

namespace {

// The lineweight scale drawViewportBorder gives the view while plot styles apply; the view's own
// scale comes back when the border is done.
constexpr double kPlotLineweightScale = 0.01;

// Restores a value on every way out of a scope.
template <class T>
class ValueRestorer {
public:
  ValueRestorer(T& target) : m_target(target), m_saved(target) {}
  // The whole value goes back, not just the part the scope changed: restoring a flags word also
  // undoes bits that nested calls set or cleared meanwhile.
  ~ValueRestorer() { m_target = m_saved; }
  ValueRestorer(const ValueRestorer&) = delete;
  ValueRestorer& operator=(const ValueRestorer&) = delete;

private:
  T& m_target;
  T m_saved;
};

} // namespace

OdGsBaseVectorizer::OdGsBaseVectorizer() : m_regenAccumulator(OdGsExtAccum::createObject()) {
  // Drawables whose world draw answers false draw per viewport.
  setVectorizerFlags(vectorizerFlags() & ~OdUInt32(kNoViewportDraw));
}

OdGsBaseVectorizer::~OdGsBaseVectorizer() = default;

void OdGsBaseVectorizer::setView(OdGsBaseVectorizeView* view) {
  // The cast selects the OdGsViewImpl overload; without it this method would call itself without
  // end.
  setView(static_cast<OdGsViewImpl*>(view));
}

void OdGsBaseVectorizer::setView(OdGsViewImpl* view) {
  OdGiBaseVectorizerImpl::setView(view);
  // Results of recording and playing under the previous view must not be read under the new one.
  m_lastRecordingEmpty = false;
  m_playValue = 0;
}

OdGsBaseVectorizeView& OdGsBaseVectorizer::vectorizeView() const {
  // The cast is unchecked, so the view must really be an OdGsBaseVectorizeView; the overload of
  // setView for OdGsViewImpl does not ensure that.
  return static_cast<OdGsBaseVectorizeView&>(view());
}

OdRxObjectPtr OdGsBaseVectorizer::newGsMetafile() {
  // Null means "no recording": switchPortionLayer then leaves the portion without geometry,
  // regenerateUnmodelled learns only the extents, and the viewport border is drawn directly.
  return OdRxObjectPtr();
}

void OdGsBaseVectorizer::beginMetafile(OdRxObject*) {
  // A recording counts as filled unless something sets the flag before it ends. switchPortionLayer
  // and endPortions read the flag straight after endMetafile, so it must describe the recording
  // just closed.
  m_lastRecordingEmpty = false;
}

void OdGsBaseVectorizer::endMetafile(OdRxObject*) {}

void OdGsBaseVectorizer::playMetafile(const OdRxObject*) {}

bool OdGsBaseVectorizer::withinPixel(const OdGeExtents3d&, OdInt32, OdGePoint3d&) {
  return false;
}

void OdGsBaseVectorizer::playAsPixel(const OdRxObject* metafile, const OdGePoint3d&) {
  // The point is ignored and the full recording is played, so a device that does not override this
  // still shows the content.
  playMetafile(metafile);
}

void OdGsBaseVectorizer::deviceHookB(OdDbStub*, const OdError&) {}

void OdGsBaseVectorizer::beginVectorization() {
  // Layer nodes may have gone since the last pass.
  m_pCurrentNode = nullptr;
  m_pCurrentTraits = nullptr;
  OdGiBaseVectorizerImpl::beginVectorization();
  // Asked once per pass. When it is true, doDraw asks the context again for the drawable at hand
  // and skips the one it turns down.
  m_contextOption = context() && context()->contextFlagH();
}

void OdGsBaseVectorizer::endVectorization() {
  OdGiBaseVectorizerImpl::endVectorization();
}

OdGeMatrix3d OdGsBaseVectorizer::composePathTransform() const {
  OdGeMatrix3d path;
  // Without an update state or an owner chain the path stays the identity. Each placement is
  // multiplied from the left, so later links act last: references A and then B along the chain
  // give B * A.
  const OdGsUpdateState::OwnerLink* link = m_pUpdateState ? m_pUpdateState->ownerChain() : nullptr;
  for (; link; link = link->next)
    if (link->reference)
      path = link->reference->placement() * path;
  return path;
}

bool OdGsBaseVectorizer::regenAbort() const {
  if (m_pMtContext && m_pUpdateState)
    if (const OdGsUpdateState::OwnerLink* chain = m_pUpdateState->ownerChain()) {
      // The word sits in the outermost link, so one cancellation stops all work that hangs on that
      // link.
      std::atomic<OdInt32>& word = chain->outermost->cancelWord;
      if (word.load() != 0)
        return true;
      // Work done once for several references cannot depend on one reference's model transform. If
      // something drawn has asked for it, the shared work is cancelled for everyone on the chain.
      if (awareFlags() & kAwareModelTransform) {
        word = 1;
        return true;
      }
    }
  // Tested after the cancel word, so kNoAbort does not hold back the cancellation of shared work.
  if (m_stateFlags & kNoAbort)
    return false;
  // During selection the base is not asked: the walk ends once the current drawable is marked as
  // selected or afterDraw has raised kStopSelection.
  if (m_selectionNode)
    return (m_pCurrentDrawableDesc &&
            (m_pCurrentDrawableDesc->m_nSelectionFlags & OdGiDrawableDesc::kSelected)) ||
           (m_stateFlags & kStopSelection);
  return OdGiBaseVectorizerImpl::regenAbort();
}

// --- Services for cache nodes -------------------------------------------------------------------

void OdGsBaseVectorizer::setCurrentModel(OdGsBaseModel* model) {
  if (model == m_pCurrentModel)
    return;
  m_pCurrentModel = model;
  // The layer id, traits pointer and node belong to the model just left. They are dropped, and all
  // traits are marked as changed so that the layer is resolved again in the new model.
  m_pLastLayerId = nullptr;
  m_pCurrentTraits = nullptr;
  m_pCurrentNode = nullptr;
  setAllTraitsChanged();
}

OdDbStub* OdGsBaseVectorizer::openDrawable(OdDbStub* id) {
  if (!m_pCurrentModel)
    return OdGiBaseVectorizerImpl::openDrawable(id);
  if (OdGsLayerNode* node = nodeForDrawable(id, *m_pCurrentModel)) {
    // The record is kept per view, under the view's local id in this model. effectiveLayerTraits
    // reads it through this pointer until another layer is opened or the model changes.
    m_pCurrentTraits = &node->traitsFor(view().localViewId(m_pCurrentModel));
    return node->isDrawableById() ? node->drawableId() : nullptr;
  }
  m_pCurrentTraits = nullptr;
  return OdGiBaseVectorizerImpl::openDrawable(id);
}

const OdGiLayerTraitsData& OdGsBaseVectorizer::effectiveLayerTraits() const {
  if (m_pCurrentModel && m_pCurrentTraits && m_pCurrentNode) {
    // The layer opened last may have dropped its record since (its layer changed while the
    // vectorizer kept it as the current one): it is taken again, and found again, as the
    // per-viewport records may have been made anew.
    auto& self = const_cast<OdGsBaseVectorizer&>(*this);
    const OdUInt32 id = self.view().localViewId(m_pCurrentModel);
    if (!m_pCurrentNode->hasValidTraits(id)) {
      m_pCurrentNode->takeTraits(self);
      if (m_pCurrentNode->hasValidTraits(id))
        self.m_pCurrentTraits = &m_pCurrentNode->traitsFor(id);
    }
    return *m_pCurrentTraits;
  }
  if (m_pCurrentModel && m_pCurrentTraits)
    return *m_pCurrentTraits;
  return OdGiBaseVectorizerImpl::effectiveLayerTraits();
}

OdGsLayerNode* OdGsBaseVectorizer::nodeForDrawable(OdDbStub* layerId, OdGsBaseModel& model) {
  // A repeated request for the same layer skips the search in the model, but the traits are still
  // taken, as the layer may have changed since. The model is compared too, because a node serves
  // one model only.
  if (m_pCurrentNode && m_pCurrentNode->baseModel() == &model && m_pCurrentNode->isDrawableById() &&
      m_pCurrentNode->drawableId() == layerId) {
    m_pCurrentNode->takeTraits(*this);
    return m_pCurrentNode;
  }
  m_pCurrentNode = model.gsLayerNode(layerId, *this);
  return m_pCurrentNode;
}

void OdGsBaseVectorizer::setTraitsChangedFlags(OdUInt32 mask, bool on) {
  // Raised even when `on` is false: the flag tells that the traits were touched since the last
  // clearing, not which way.
  m_traitsChanged = true;
  OdGiBaseVectorizerImpl::setTraitsChangedFlags(mask, on);
}

void OdGsBaseVectorizer::setAllTraitsChanged() {
  m_traitsChanged = true;
  OdGiBaseVectorizerImpl::setAllTraitsChanged();
}

void OdGsBaseVectorizer::pushPlacementTransform(const OdGeMatrix3d& placement, OdInt32 kind) {
  // Every kind is put on the stack so that its pop finds a partner, but only display and hit-test
  // placements alter the matrix.
  m_placements.append(PlacementEntry{kind, m_placement, m_placementStamp});
  if (kind == kPlacementDisplay || kind == kPlacementHitTest) {
    m_placement = m_placement * placement;
    // Stamps are not reused: with stamp 3 current and 5 the last given out, a push gives 6, the
    // pop returns to 3 and the next push gives 7. An equal stamp therefore means an unchanged
    // placement.
    m_placementStamp = ++m_lastPlacementStamp;
  }
}

void OdGsBaseVectorizer::popPlacementTransform(OdInt32 kind) {
  // Searches from the top for the nearest entry of this kind and also drops everything above it.
  // With display below hit-test on the stack, popping display empties both and returns to the
  // matrix before display. A kind that is not on the stack changes nothing.
  for (OdUInt32 i = m_placements.length(); i-- > 0;) {
    if (m_placements[i].kind != kind)
      continue;
    m_placement = m_placements[i].before;
    m_placementStamp = m_placements[i].beforeStamp;
    m_placements.resize(i);
    return;
  }
}

void OdGsBaseVectorizer::resetAwareFlags() {
  // Tested before the flags are cleared. beginNodeTraits relies on this order: a node drawn with
  // frozen-layer awareness leaves the traits marked as changed, so the next state applies its
  // record again.
  if (awareFlags() & kAwareFrozenLayers)
    setAllTraitsChanged();
  setAwareFlags(0);
}

void OdGsBaseVectorizer::beginNodeTraits(const OdGsUpdateState* node,
                                         const OdGsUpdateState* previous) {
  resetAwareFlags();
  if (!node) {
    clearTraitsChanged();
    return;
  }
  const bool owns = (node->flags() & OdGsUpdateState::kOwnsTraits) != 0;
  const bool previousOwns = previous && (previous->flags() & OdGsUpdateState::kOwnsTraits) != 0;
  // True when the step goes from a parent to a child with its own traits, or back from such a
  // child to its parent. Between two siblings it is false, and the record is then applied only if
  // the traits were touched in between.
  const bool crossing = (previous && node->parent() == previous && owns) ||
                        (previous && previous->parent() == node && previousOwns);
  if (node->traits() && (traitsChanged() || crossing))
    applyTraitsRecord(*node->traits(), nullptr);
  // What is drawn next lies under the state's block reference.
  const OdGsUpdateState::Descriptor* desc = node->descriptor();
  m_pCurrentDrawableDesc = const_cast<OdGsUpdateState::Descriptor*>(desc);
  // Without a descriptor the marker returns to -1, so the marker of the previous drawable does not
  // stick to the next.
  subEntityTraits().setSelectionMarker(desc ? desc->m_marker : -1);
  // Must come last: the setters above can mark the traits as changed themselves, which would make
  // the next state apply its record for nothing.
  clearTraitsChanged();
}

void OdGsBaseVectorizer::applyTraitsRecord(const OdGiSubEntityTraitsValues& record,
                                           const OdGeVector3d* fillPlane) {
  // setEffectiveTraits calls the setters in the record's order, then the fill plane.
  setEffectiveTraits(record, fillPlane);
}

void OdGsBaseVectorizer::switchSelectionGeometry(bool selectionGeom) {
  const bool hidden = (m_stateFlags & kSelectionGeomHidden) != 0;
  // The flag already says what is asked for. This also protects the saved output: a second hiding
  // in a row would save the empty geometry as the one to return to.
  if (selectionGeom == hidden)
    return;
  // Flipped before the device query, so the flag follows the traits even for a device that keeps
  // its output connected.
  m_stateFlags ^= kSelectionGeomHidden;
  if (deviceQueryC())
    return;
  OdGiConveyorOutput& device = embranchmentBranchOutput();
  if (selectionGeom) {
    m_pSavedTraitsOutput = &device.destGeometry();
    device.setDestGeometry(odgiEmptyGeometry);
  } else if (m_pSavedTraitsOutput) {
    device.setDestGeometry(*m_pSavedTraitsOutput);
    m_pSavedTraitsOutput = nullptr;
  }
}

void OdGsBaseVectorizer::switchUnselectable(bool unselectable) {
  if (unselectable == ((m_stateFlags & kUnselectable) != 0))
    return;
  m_stateFlags ^= kUnselectable;
  // This is the same output that switchSelectionGeometry redirects. onTraitsModified therefore
  // uses just one of the two switches, depending on whether there is a selection node.
  OdGiConveyorOutput& feed = embranchmentBranchOutput();
  if (unselectable) {
    m_pSavedSelectionOutput = &feed.destGeometry();
    feed.setDestGeometry(odgiEmptyGeometry);
  } else if (m_pSavedSelectionOutput) {
    feed.setDestGeometry(*m_pSavedSelectionOutput);
    m_pSavedSelectionOutput = nullptr;
  }
}

void OdGsBaseVectorizer::onTraitsModified() {
  OdGiBaseVectorizerImpl::onTraitsModified();
  const OdGiSubEntityTraitsValues& traits = effectiveTraits();
  if (m_pCurrentModel && m_pCurrentPortion) {
    // Recordings start with the device output connected; hidden output is switched after.
    const bool hidden = (m_stateFlags & kSelectionGeomHidden) != 0;
    if (hidden)
      switchSelectionGeometry(false);
    // Goes before the highlight and material steps, so that what they send to the device lands in
    // the recording of the new layer and not at the end of the old one.
    switchPortionLayer(traits.m_layer);
    if (hidden)
      switchSelectionGeometry(true);
    // Highlighting is decided per marker, so it is worked out again here for the current one,
    // unless the device's kModelFlag4 turns this off.
    if (m_highlightBranch && !(view().baseDevice() && (view().baseDevice()->flags() &
                                                       OdGsBaseVectorizeDevice::kModelFlag4)))
      setHighlighted(m_highlightBranch->hasMarker(selectionMarker()));
    if (traits.m_material) {
      OdGsMaterialCache& cache = m_pCurrentModel->materialCache();
      // Held until the hook returns: the entry handed to it must be the one just made current, not
      // one that another thread holding the same cache has set in between.
      const OdMutexAutoLock<OdMutexAux> lock(cache.lock());
      cache.setCurrent(*this, traits.m_material);
      materialHook(traits.m_material, cache.current());
    }
    if (traits.m_drawFlags & 0x10000)
      addAware(kAwareNoReuse);
  }
  // While selecting, the traits decide whether the geometry can be picked; while drawing, whether
  // it is selection-only geometry that must not reach the device.
  if (m_selectionNode)
    switchUnselectable(traits.selectionFlags() == 1);
  else
    switchSelectionGeometry(traits.selectionGeom());
}

OdGsLayerNode* OdGsBaseVectorizer::frozenLayerNode() {
  if (!m_pCurrentModel || !m_pCurrentNode)
    return nullptr;
  const OdUInt32 id = view().localViewId(m_pCurrentModel);
  // No traits are taken here: an outdated record gives null, just like a layer that is not frozen.
  if (!m_pCurrentNode->hasValidTraits(id))
    return nullptr;
  return (m_pCurrentNode->traitsFor(id).m_flags & OdGiLayerTraitsData::kFrozen) ? m_pCurrentNode
                                                                                : nullptr;
}

void OdGsBaseVectorizer::switchPortionLayer(OdDbStub* layerId) {
  // There must be a current portion, as it is used unchecked; onTraitsModified tests for it before
  // the call.
  LayerPortion* portion = m_pCurrentPortion;
  if (!portion->geometry.isNull()) {
    // A run of geometry on one layer stays in one recording. Layers A, A, B give two portions,
    // with B's linked after A's.
    if (m_pPortionLayerId == layerId)
      return;
    endMetafile(portion->geometry.get());
    // If nothing was recorded for the old layer, its portion is emptied and used again for the new
    // one, so the chain holds no empty link in the middle.
    if (m_lastRecordingEmpty) {
      portion->geometry.release();
      portion->layer = nullptr;
    } else {
      portion->next = new LayerPortion;
      portion = portion->next;
      m_pCurrentPortion = portion;
    }
  }
  portion->geometry = newGsMetafile();
  // The layer id is left unchanged and the portion has no geometry, so the next change of traits
  // tries again.
  if (portion->geometry.isNull())
    return;
  m_pPortionLayerId = layerId;
  beginMetafile(portion->geometry.get());
  // Resolving the layer also makes its node the current one, which effectiveLayerTraits and
  // frozenLayerNode then work with.
  portion->layer = layerId ? nodeForDrawable(layerId, *m_pCurrentModel) : nullptr;
}

void OdGsBaseVectorizer::beginPortions(LayerPortion* first) {
  // Only the first start notes the previous setting. A further call while a portion is current
  // would find kDrawLayerOff raised by this method itself, and endPortions would then leave it on.
  if (!m_pCurrentPortion && first) {
    m_drewLayerOffBeforePortions = (vectorizerFlags() & kDrawLayerOff) != 0;
    // Geometry on layers that are off is drawn into the recordings as well; each portion carries
    // its layer's node.
    setVectorizerFlags(vectorizerFlags() | kDrawLayerOff);
  }
  m_pCurrentPortion = first;
  m_pPortionLayerId = nullptr;
  m_pLastLayerId = nullptr;
  m_pCurrentTraits = nullptr;
  m_pCurrentNode = nullptr;
  // With the cached layer state gone, marking all traits as changed makes the first geometry pass
  // through onTraitsModified, which opens the first recording.
  setAllTraitsChanged();
}

void OdGsBaseVectorizer::endPortions() {
  // The device output is connected again before the recording ends, matching how
  // switchPortionLayer is given a connected output.
  switchSelectionGeometry(false);
  LayerPortion* portion = m_pCurrentPortion;
  m_pCurrentPortion = nullptr;
  if (portion && !m_drewLayerOffBeforePortions)
    setVectorizerFlags(vectorizerFlags() & ~OdUInt32(kDrawLayerOff));
  if (!portion || portion->geometry.isNull())
    return;
  endMetafile(portion->geometry.get());
  // Only the last portion can need this; earlier ones were settled by switchPortionLayer when the
  // layer changed.
  if (m_lastRecordingEmpty) {
    portion->geometry.release();
    portion->layer = nullptr;
  }
}

void OdGsBaseVectorizer::playWithValue(const OdRxObject* recording, OdInt32 value) {
  // Plays can nest: the inner one's value gives way to the outer one's when it returns, also
  // through an exception.
  ValueRestorer<OdInt32> restore(m_playValue);
  m_playValue = value;
  playMetafile(recording);
}

void OdGsBaseVectorizer::setHighlighted(bool on) {
  m_stateFlags = on ? (m_stateFlags | kHighlighted) : (m_stateFlags & ~OdUInt32(kHighlighted));
}

OdGsHighlightBranch* OdGsBaseVectorizer::childHighlightBranch() const {
  const OdGiDrawableDesc* desc = m_pCurrentDrawableDesc;
  if (!m_highlightBranch || !desc)
    return nullptr;
  // A drawable with a persistent id is looked up by the id, any other by its address.
  return desc->m_persistId ? m_highlightBranch->findChild(desc->m_persistId)
                           : m_highlightBranch->findChild(desc->m_pDrawable);
}

void OdGsBaseVectorizer::setSelectionMarker(OdGsMarker marker) {
  if (marker == selectionMarker())
    return;
  OdGiBaseVectorizerImpl::setSelectionMarker(marker);
  // A branch without markers makes no difference between subentities, so a new marker cannot
  // change the highlighting.
  if (!m_highlightBranch || m_highlightBranch->markers().isEmpty())
    return;
  const bool wasOn = isHighlighted();
  setHighlighted(m_highlightBranch->hasMarker(selectionMarker()));
  if (wasOn != isHighlighted()) {
    // True only during this call, so that the traits handling can tell a change of highlighting by
    // marker from an ordinary change of traits.
    ValueRestorer<bool> change(m_markerHighlightChange);
    m_markerHighlightChange = true;
    onTraitsModified();
  }
}

bool OdGsBaseVectorizer::doDraw(OdUInt32 drawableFlags, const OdGiDrawable* drawable) {
  if (m_contextOption && context() && !context()->contextFlagH(drawable))
    return false;
  // Flags of steps that last for this drawable only, restored on every way out.
  struct Restore {
    OdGsBaseVectorizer& vectorizer;
    OdUInt32 stateFlags;
    OdUInt32 contextFlags;
    bool clipFlagAdded = false;
    ~Restore() {
      // Only the recording bit returns to its earlier state. Other state bits must survive, above
      // all kStopSelection, which afterDraw raises to end the selection walk after this drawable.
      const OdUInt32 kept = vectorizer.m_stateFlags & ~OdUInt32(kTransformRecording);
      vectorizer.m_stateFlags = kept | (stateFlags & kTransformRecording);
      vectorizer.setDrawContextFlags(0x40, (contextFlags & 0x40) != 0);
      OdUInt32 drawFlags = vectorizer.m_entityTraitsData.m_drawFlags & ~OdUInt32(0xC0000);
      if (clipFlagAdded)
        drawFlags &= ~OdUInt32(0x20000);
      // The setter is called only for a real difference, so an untouched drawable does not mark
      // the traits as changed.
      if (drawFlags != vectorizer.m_entityTraitsData.m_drawFlags)
        vectorizer.setDrawFlags(drawFlags);
    }
  } restore{*this, m_stateFlags, drawContextFlags()};

  // kSectionPass keeps the section's own pieces from being cut again, since drawSectioned sends
  // them back through doDraw.
  if (m_pSectionObject && effectiveTraits().sectionable() && !(m_stateFlags & kSectionPass)) {
    addAware(kVpSectionable);
    m_stateFlags |= kSectionPass;
    struct SectionPass {
      OdUInt32& flags;
      ~SectionPass() { flags &= ~OdUInt32(kSectionPass); }
    } pass{m_stateFlags};
    bool result = true;
    // On false the drawable is drawn whole below. The pass flag is already cleared by then, so
    // drawables nested in it get their own try at being sectioned.
    if (drawSectioned(drawable, result))
      return result;
  }
  if (m_stateFlags & kTransformRecording) {
    const OdGiDrawableDesc* desc = m_pCurrentDrawableDesc;
    if (desc &&
        (desc->m_nDrawableFlags &
         (OdGiDrawable::kDrawableUsesNesting | OdGiDrawable::kDrawableIsCompoundObject)) &&
        desc->m_pParent &&
        (desc->m_pParent->m_nDrawableFlags & OdGiDrawable::kDrawableIsCompoundObject))
      m_byBlockTraitsChanged = true;
    if (m_pCurrentPortion) {
      // A drawable recorded into a portion records no transforms of its own.
      m_stateFlags &= ~OdUInt32(kTransformRecording);
      m_recorder.reset();
    }
  }
  // The flag is added only when it is not set yet, and the restorer removes it only if it was
  // added here; a flag the drawable inherited stays.
  if (modelToViewProc().isClipping() && !(m_entityTraitsData.m_drawFlags & 0x20000)) {
    setDrawFlags(m_entityTraitsData.m_drawFlags | 0x20000);
    restore.clipFlagAdded = true;
  }
  // A block (nesting, no entity) drawn in place into the recording of an entity node.
  if (m_pRecordingNode && (drawableFlags & OdGiDrawable::kDrawableUsesNesting) &&
      !(drawableFlags & OdGiDrawable::kDrawableIsEntity))
    m_pRecordingNode->noteDrawnBlock(OdGsNode::drawableKeyOf(drawable));
  if (m_pCurrentModel && m_highlightBranch &&
      !(view().baseDevice() &&
        (view().baseDevice()->flags() & OdGsBaseVectorizeDevice::kModelFlag4)))
    setDrawContextFlags(0x40, true);

  bool result = true;
  // A drawable that throws is reported with its id and counts as drawn, so one failure does not
  // end the pass over the rest. The steps after the block run in either case.
  try {
    result = OdGiBaseVectorizerImpl::doDraw(drawableFlags, drawable);
  } catch (const OdError& error) {
    deviceHookB(drawable->id(), error);
    result = true;
  } catch (...) {
    deviceHookB(drawable->id(), OdError(OdString(u"Unknown error")));
    result = true;
  }
  afterDraw();
  // Output hidden by this drawable's traits is connected again; otherwise the next drawable would
  // draw into the empty geometry.
  switchSelectionGeometry(false);
  switchUnselectable(false);
  return result;
}

void OdGsBaseVectorizer::afterDraw() {
  // The selection node settles what it gathered for the drawable (window modes report here).
  if (auto* selectProc = dynamic_cast<OdGiSelectProc*>(m_selectionNode))
    selectProc->finishDrawable(0);
  // A drawable the selection found ends the walk's interest in it.
  if (m_pCurrentDrawableDesc &&
      (m_pCurrentDrawableDesc->m_nSelectionFlags & OdGiDrawableDesc::kStopSelection)) {
    // The request is taken off the descriptor and kept in the state flags, where regenAbort looks
    // for it while selecting.
    m_pCurrentDrawableDesc->m_nSelectionFlags &= ~OdUInt32(OdGiDrawableDesc::kStopSelection);
    m_stateFlags |= kStopSelection;
  }
}

// --- Sections -----------------------------------------------------------------------------------

bool OdGsBaseVectorizer::drawSectioned(const OdGiDrawable* drawable, bool& result) {
  // The return value tells whether the drawable has been dealt with; `result` is what doDraw then
  // returns. False leaves the drawable to be drawn whole.
  OdGiIndirectEntityAccessorPtr accessor =
      OdGiIndirectEntityAccessor::cast(view().drawableFilter());
  if (accessor.isNull())
    return false;
  // A worker inside a shared definition draws in the block's coordinates: the path of shared
  // references leads to the world.
  const OdGsUpdateState::OwnerLink* path =
      m_pMtContext && m_pUpdateState ? m_pUpdateState->ownerChain() : nullptr;
  OdGeMatrix3d modelToWorld;
  if (!path) {
    getModelToWorldTransform(modelToWorld);
  } else {
    // Read without awareness: only a drawable that asks for its transform gives shared work up.
    OdGiBaseVectorizer::getModelToWorldTransform(modelToWorld);
    if (!(awareFlags() & kAwareModelTransform))
      modelToWorld = composePathTransform() * modelToWorld;
  }
  // Asked after the transform was read, since reading it can raise the awareness that cancels
  // shared work. The drawable counts as handled but not finished.
  if (regenAbort()) {
    result = false;
    return true;
  }
  const auto* section = dynamic_cast<const OdGiDrawable*>(m_pSectionObject.get());
  OdDbStub* sectionId = section ? section->id() : nullptr;
  OdRxObjectPtr found;
  bool atOnce = true;
  bool pending = false;
  // Ready geometry is looked up by section, drawable path and transform. On a shared path the map
  // is passed over, as one drawing there stands for several places.
  if (!path && m_pSectionMap && currentDrawablePath())
    found = m_pSectionMap->findGeometry(sectionId, *currentDrawablePath(), modelToWorld);
  if (found.isNull()) {
    atOnce = accessor->sectionGeometry(sectionId, drawable, modelToWorld, found, &pending);
    // Outside shared work, a section that is not ready at once means the drawable is drawn whole
    // for now. On a shared path this case goes on to the stricter test below.
    if ((!path && !atOnce) || found.isNull())
      return false;
  }
  const auto* geometry = dynamic_cast<const OdGiSectionGeometry*>(found.get());
  if (!geometry)
    return false;
  if (path) {
    // Shared contents take the section only when it is final, plain (first and third lists) and
    // every definition of the path agrees on the side; else the shared work is given up.
    const bool plain = geometry->lists[OdGiSectionGeometry::kSecond].isEmpty() &&
                       geometry->lists[OdGiSectionGeometry::kFourth].isEmpty();
    // The order matters: the side is claimed only after the geometry has proved to be final and
    // plain, so an unfit section does not leave a claim behind.
    if (!atOnce || pending || !plain ||
        !OdGsUpdateState::OwnerLink::claimSectionSide(const_cast<OdGsUpdateState::OwnerLink*>(path),
                                                      1) ||
        regenAbort()) {
      // Any non-zero value makes regenAbort answer true for everyone on this chain.
      path->outermost->cancelWord = 1;
      result = false;
      return true;
    }
  }
  result = true;
  const auto drawList = [this, &result](const OdArray<OdRxObjectPtr>& list) {
    for (const OdRxObjectPtr& entry : list) {
      const auto* nested = dynamic_cast<const OdGiDrawable*>(entry.get());
      if (!nested)
        continue;
      // A piece can set its own marker, and vectorizerHookB derives the transparency from the
      // marker; each piece is therefore followed by a return to the one before.
      const OdGsMarker marker = selectionMarker();
      if (!doDraw(0, nested))
        result = false;
      subEntityTraits().setSelectionMarker(marker);
    }
  };
  drawList(geometry->lists[OdGiSectionGeometry::kFirst]);
  if (!geometry->lists[OdGiSectionGeometry::kThird].isEmpty()) {
    ValueRestorer<OdUInt32> flags(m_stateFlags);
    m_stateFlags |= kSectionTransparency;
    // Percentages of transparency become fractions of opacity: 30 gives (100 - 30) * 0.01 = 0.7.
    // vectorizerHookB applies entry 0 or 1 by marker.
    for (int i = 0; i < 2; ++i)
      m_sectionTransparency[i] = (100.0 - double(geometry->transparencyPercent[i])) * 0.01;
    drawList(geometry->lists[OdGiSectionGeometry::kThird]);
  }
  drawList(geometry->lists[OdGiSectionGeometry::kFourth]);
  drawList(geometry->lists[OdGiSectionGeometry::kSecond]);
  return true;
}

void OdGsBaseVectorizer::vectorizerHookB(OdUInt32 value) {
  if (m_stateFlags & kSectionTransparency) {
    const OdGsMarker marker = selectionMarker();
    // Markers come in steps of four: 5, 9, 13 take the first transparency and 6, 10, 14 the
    // second. Others, such as 4, 7 or 8, give -1 and keep the transparency they have.
    const int which = (marker >= 5 && (marker - 5) % 4 == 0)   ? 0
                      : (marker >= 6 && (marker - 6) % 4 == 0) ? 1
                                                               : -1;
    if (which >= 0) {
      OdCmPackedTransparency transparency;
      transparency.setAlphaFraction(m_sectionTransparency[which]);
      // Geometry that already has the right transparency is left alone, which saves the traits
      // handling for each primitive.
      if (!(effectiveTraits().m_transparency == transparency)) {
        subEntityTraits().setTransparency(transparency);
        effectiveTraits();
        onTraitsModified();
      }
    }
  }
  if (auto* selectProc = dynamic_cast<OdGiSelectProc*>(m_selectionNode))
    selectProc->finishDrawable(OdGiSelectProc::kWithinDrawable);
  OdGiBaseVectorizerImpl::vectorizerHookB(value);
}

// --- Transform recording ------------------------------------------------------------------------

void OdGsBaseVectorizer::TransformRecorder::pushTransform(const OdGeMatrix3d& transform) {
  const OdMutexAutoLock<OdMutexAux> guard(m_lock);
  m_entries.append(kTransformPushed);
  m_transforms.append(transform);
}

void OdGsBaseVectorizer::TransformRecorder::popTransform() {
  const OdMutexAutoLock<OdMutexAux> guard(m_lock);
  // A pop directly after its push removes both, so pairs with nothing between them leave no trace:
  // push transform, push clip, pop clip, pop transform ends empty. Any other pop is kept as an
  // entry, including one that closes a push made before the recording began.
  if (!m_entries.isEmpty() && m_entries.last() == kTransformPushed) {
    m_entries.removeAt(m_entries.length() - 1);
    m_transforms.removeAt(m_transforms.length() - 1);
  } else {
    m_entries.append(kTransformPopped);
  }
}

void OdGsBaseVectorizer::TransformRecorder::pushClip(const OdGiClipBoundary& boundary,
                                                     const OdGiAbstractClipBoundary* extension) {
  const OdMutexAutoLock<OdMutexAux> guard(m_lock);
  ClipCopy copy;
  // Boundary and extension are copied because the caller's objects need not live as long as the
  // recording.
  copy.boundary = boundary;
  if (extension)
    copy.extension.reset(extension->clone());
  m_entries.append(kClipPushed);
  m_boundaries.append(copy);
}

void OdGsBaseVectorizer::TransformRecorder::popClip() {
  const OdMutexAutoLock<OdMutexAux> guard(m_lock);
  if (!m_entries.isEmpty() && m_entries.last() == kClipPushed) {
    m_entries.removeAt(m_entries.length() - 1);
    m_boundaries.removeAt(m_boundaries.length() - 1);
  } else {
    m_entries.append(kClipPopped);
  }
}

void OdGsBaseVectorizer::setTransformRecording(bool on) {
  if (on) {
    m_stateFlags |= kTransformRecording;
    return;
  }
  m_stateFlags &= ~OdUInt32(kTransformRecording);
  // Switching off throws away what was recorded, so the entries must be read before that.
  m_recorder.reset();
}

OdGsBaseVectorizer::TransformRecorder* OdGsBaseVectorizer::recorderForRecording() {
  // Made at the first push or pop, so a drawable without transforms or clips costs no recorder.
  if ((m_stateFlags & kTransformRecording) && !m_recorder)
    m_recorder = std::make_unique<TransformRecorder>();
  return m_recorder.get();
}

void OdGsBaseVectorizer::pushModelTransform(const OdGeVector3d& normal) {
  if (TransformRecorder* recorder = recorderForRecording())
    recorder->pushTransform(OdGeMatrix3d::planeToWorld(normal));
  OdGiBaseVectorizerImpl::pushModelTransform(normal);
}

void OdGsBaseVectorizer::pushModelTransform(const OdGeMatrix3d& transform) {
  if (TransformRecorder* recorder = recorderForRecording())
    recorder->pushTransform(transform);
  OdGiBaseVectorizerImpl::pushModelTransform(transform);
}

void OdGsBaseVectorizer::popModelTransform() {
  if (TransformRecorder* recorder = recorderForRecording())
    recorder->popTransform();
  OdGiBaseVectorizerImpl::popModelTransform();
}

void OdGsBaseVectorizer::pushClipBoundary(OdGiClipBoundary* boundary,
                                          OdGiAbstractClipBoundary* extension) {
  if (TransformRecorder* recorder = recorderForRecording(); recorder && boundary)
    recorder->pushClip(*boundary, extension);
  OdGiBaseVectorizerImpl::pushClipBoundary(boundary, extension);
}

void OdGsBaseVectorizer::pushClipBoundary(OdGiClipBoundary* boundary) {
  // The base form goes through the two-argument one, which records the push once.
  pushClipBoundary(boundary, nullptr);
}

void OdGsBaseVectorizer::popClipBoundary() {
  if (TransformRecorder* recorder = recorderForRecording())
    recorder->popClip();
  OdGiBaseVectorizerImpl::popClipBoundary();
}

OdGsExtAccum& OdGsBaseVectorizer::extentsAccumulator() {
  if (m_extentsAccumulator.isNull())
    m_extentsAccumulator = OdGsExtAccum::createObject();
  return *m_extentsAccumulator;
}

bool OdGsBaseVectorizer::isViewCacheEmpty() const {
  // Without models no view keeps cached content.
  return (m_stateFlags & kExtentsPass) == 0;
}

void OdGsBaseVectorizer::vectorizeView() {
  double minDepth = 0.0;
  double maxDepth = 0.0;
  // With a true answer all drawables are regenerated first, so the view's extents are set before
  // deviceHookA and the display pass only shows the results. Otherwise each node is regenerated
  // just before it is displayed, in one pass.
  if (view().depthRange(minDepth, maxDepth)) {
    regenerateDrawables(true);
    deviceHookA();
    displayDrawables(false);
  } else {
    deviceHookA();
    displayDrawables(true);
  }
  drawViewportBorder();
}

void OdGsBaseVectorizer::accumulateWorldExtents(const OdGiDrawable* drawable,
                                                OdGsExtAccum& accumulator) {
  // Output in world coordinates into the accumulator for the duration.
  const OdGeMatrix3d savedTransform = eyeToOutputTransform();
  OdGiConveyorGeometry& savedDestination = output().destGeometry();
  accumulator.setDrawContext(this);
  struct Restore {
    OdGsBaseVectorizer& vectorizer;
    const OdGeMatrix3d& transform;
    OdGiConveyorGeometry& destination;
    ~Restore() {
      vectorizer.setEyeToOutputTransform(transform);
      vectorizer.output().setDestGeometry(destination);
    }
  } restore{*this, savedTransform, savedDestination};
  // Set only after the restorer exists, so the view's transform and destination come back even if
  // drawing throws.
  setEyeToOutputTransform(modelToViewProc().eyeToWorldTransform());
  output().setDestGeometry(accumulator.geometry());
  draw(drawable);
}

namespace {

// Gives the vectorizer a model, the model's render mode and render type for a scope.
class ModelScope {
public:
  ModelScope(OdGsBaseVectorizer& vectorizer, OdGsBaseModel* model)
      : m_vectorizer(vectorizer), m_savedModel(vectorizer.currentModel()),
        m_savedMode(vectorizer.view().mode()) {
    vectorizer.setCurrentModel(model);
    OdGsViewImpl& view = vectorizer.view();
    const OdInt32 override = model ? model->renderModeOverride() : OdGsModel::kNoRenderModeOverride;
    // The view's mode is touched only when the model asks for a different one, and only then is it
    // set back.
    if (override != OdGsModel::kNoRenderModeOverride && override != m_savedMode) {
      view.setMode(override);
      m_modeChanged = true;
    }
    OdInt32 renderType = model ? model->renderType() : 0;
    // Without a model the render type comes from the device.
    if (!model && view.baseDevice())
      renderType = view.baseDevice()->queryZeroA();
    if (renderType != vectorizer.renderType())
      vectorizer.setRenderType(renderType);
  }
  ~ModelScope() {
    // The render type is not put back here: displayDrawables and regenerateUnmodelled compare it
    // with the device's before they draw something that has no model.
    if (m_modeChanged)
      m_vectorizer.view().setMode(m_savedMode);
    m_vectorizer.setCurrentModel(m_savedModel);
  }
  ModelScope(const ModelScope&) = delete;
  ModelScope& operator=(const ModelScope&) = delete;

private:
  OdGsBaseVectorizer& m_vectorizer;
  OdGsBaseModel* m_savedModel;
  OdInt32 m_savedMode;
  bool m_modeChanged = false;
};

} // namespace

namespace {

// Recordings hold world coordinates; the regeneration accumulator measures the same geometry
// for the life of the scope.
class RegenAccumulatorScope {
public:
  explicit RegenAccumulatorScope(OdGsBaseVectorizer& vectorizer)
      : m_vectorizer(vectorizer), m_accumulator(vectorizer.regenAccumulator()),
        m_transform(vectorizer.eyeToOutputTransform()) {
    const OdInt32 kind = vectorizer.regenType();
    // Lineweights are measured only for regeneration types 2 to 4.
    m_accumulator.setTrackLineweight(kind >= 2 && kind <= 4);
    m_accumulator.setDrawContext(&vectorizer);
    vectorizer.setEyeToOutputTransform(vectorizer.modelToViewProc().eyeToWorldTransform());
    // Adding the accumulator as a second receiver leaves the existing output connected, so one
    // drawing both records and measures.
    m_accumulator.input().addSourceNode(vectorizer.drawContextOfBase());
    vectorizer.setAllTraitsChanged();
  }
  ~RegenAccumulatorScope() {
    // The accumulator is disconnected before the transform changes back, so it never receives
    // geometry in other than world coordinates.
    m_accumulator.input().removeSourceNode(m_vectorizer.drawContextOfBase());
    m_vectorizer.setEyeToOutputTransform(m_transform);
  }
  RegenAccumulatorScope(const RegenAccumulatorScope&) = delete;
  RegenAccumulatorScope& operator=(const RegenAccumulatorScope&) = delete;

private:
  OdGsBaseVectorizer& m_vectorizer;
  OdGsExtAccum& m_accumulator;
  OdGeMatrix3d m_transform;
};

} // namespace

void OdGsBaseVectorizer::updateNode(OdGsNode& node) {
  // The caller must have set the node's model and the state flags first, as displayDrawables and
  // regenerateDrawables do.
  RegenAccumulatorScope accumulator(*this);
  OdGsSharedUpdateData shared(node, view());
  OdGsUpdateContext context(*this, shared);
  node.update(context, nullptr, nullptr);
}

void OdGsBaseVectorizer::regenerateItem(OdGsBaseModel* model, void (*body)(void*), void* argument) {
  // Sets up the same surroundings for a single callback as a node's update gets. The scopes end in
  // reverse order: first the accumulator, then the model, last the flags.
  ValueRestorer<OdUInt32> flags(m_stateFlags);
  m_stateFlags |= kProcessingModelNode | kPerLoopRecording;
  ModelScope scope(*this, model);
  RegenAccumulatorScope accumulator(*this);
  body(argument);
}

void OdGsBaseVectorizer::displayDrawables(bool regenerate) {
  OdGsViewImpl& target = view();
  for (OdGsViewImpl::DrawableHolder& holder : target.drawables()) {
    if (auto* node = static_cast<OdGsNode*>(target.rootNode(holder))) {
      ValueRestorer<OdUInt32> flags(m_stateFlags);
      m_stateFlags |= kProcessingModelNode | kPerLoopRecording;
      OdGsBaseModel* model = node->baseModel();
      ModelScope scope(*this, model);
      if (regenerate)
        updateNode(*node);
      // The view's local id serves as an index into the model's per-view data: with a count of 2,
      // ids 0 and 1 pass and 2 throws. It is tested before the node is displayed.
      if (target.localViewId(model) >= model->viewPropsCount())
        throw OdError(eInvalidIndex);
      OdGsDisplayContext context(*this);
      node->display(context);
      continue;
    }
    m_stateFlags &= ~OdUInt32(kPerLoopRecording);
    if (target.baseDevice()) {
      const OdInt32 renderType = target.baseDevice()->queryZeroA();
      if (renderType != m_renderType)
        setRenderType(renderType);
    }
    if (!holder.reserved.isNull()) {
      // Taken out of the holder before playing, so a recording is shown once and the next pass
      // starts without it. The local pointer keeps it alive while it plays.
      const OdRxObjectPtr recording = holder.reserved;
      holder.reserved.release();
      playMetafile(recording.get());
    } else if (OdGiDrawablePtr drawable = target.openRootDrawable(holder)) {
      draw(drawable.get());
    }
  }
}

void OdGsBaseVectorizer::regenerateDrawables(bool regenerate) {
  OdGsViewImpl& target = view();
  target.setViewExtents(OdGeExtents3d(), false);
  OdGsExtAccum& accumulator = extentsAccumulator();
  accumulator.setExtents(OdGeExtents3d());
  accumulator.setDrawContext(this);
  struct ExtentsScope {
    OdGsExtAccum& accumulator;
    OdGsViewImpl& view;
    // Runs on every way out, also after an abort: the view gets the extents gathered so far, or
    // empty ones if there are none.
    ~ExtentsScope() {
      OdGeExtents3d extents;
      if (accumulator.getExtents(extents))
        view.setViewExtents(extents, false);
      else
        view.setViewExtents(OdGeExtents3d(), false);
    }
  } scope{accumulator, target};
  if (regenAbort())
    return;
  for (OdGsViewImpl::DrawableHolder& holder : target.drawables()) {
    auto* node = static_cast<OdGsNode*>(target.rootNode(holder));
    if (node && regenerate) {
      // Restored after each node, so the flags of one model's node do not reach a drawable without
      // one.
      ValueRestorer<OdUInt32> flags(m_stateFlags);
      m_stateFlags |= kProcessingModelNode | kPerLoopRecording;
      ModelScope scope(*this, node->baseModel());
      updateNode(*node);
      // A container keeps the extents of what its entities drew, not per view: the scene's depth
      // comes from them.
      if (node->viewExtents(&target, holder.lastExtents) || node->extents(holder.lastExtents))
        accumulator.addExtents(holder.lastExtents);
    } else {
      // Without regeneration a drawable with a node comes here too; its cached extents can then
      // serve instead of a full drawing.
      regenerateUnmodelled(holder, regenerate);
    }
    if (regenAbort())
      break;
  }
}

namespace {

// The extents pass over a container of the graphics cache that is up to date for the view: an
// entity whose recording for the view shows whole gives the recording's extents without being
// drawn; one without a recording, with unbounded geometry or partly on hidden layers is drawn
// into the accumulator. False (nothing measured) when the container does not serve the view.
bool measureCachedContainer(OdGsBaseVectorizer& vectorizer, OdGsNode* node,
                            OdGsExtAccum& accumulator) {
  if (!node || node->nodeType() != OdGsNode::kContainerNodeType)
    return false;
  auto& container = static_cast<OdGsContainerNode&>(*node);
  OdGsBaseModel* model = container.baseModel();
  if (!model || !container.hasFlag(OdGsContainerNode::kListBuilt))
    return false;
  OdGsViewImpl& view = vectorizer.view();
  const OdUInt32 id = view.localViewId(model);
  // Unbounded content has no extents worth keeping, and a container waiting for an update may hold
  // outdated ones.
  if (container.needsUpdate(id) || (container.viewportState(id) & kAwareUnbounded))
    return false;
  for (OdGsEntityNode* entity = container.firstEntity(); entity && !vectorizer.regenAbort();
       entity = entity->nextEntity()) {
    if (entity->hasFlag(OdGsEntityNode::kPendingRemoval))
      continue;
    if (const OdGsEntityNode::Metafile* metafile = entity->getMetafile(view, nullptr, false);
        metafile && !(metafile->m_awareFlags & kAwareUnbounded)) {
      const auto shown = metafile->portionsShown(vectorizer, 1);
      if (shown == OdGsEntityNode::Metafile::Shown::kNone)
        continue;
      if (shown == OdGsEntityNode::Metafile::Shown::kAll) {
        // A recording without valid extents adds nothing, and its entity is not drawn either.
        if (metafile->m_extents.isValidExtents())
          accumulator.addExtents(metafile->m_extents);
        continue;
      }
    }
    if (const OdGiDrawablePtr drawable = entity->underlyingDrawable(); !drawable.isNull())
      vectorizer.draw(drawable.get());
  }
  // Also true when an abort cut the loop short. The extents are then incomplete, which is why
  // regenerateUnmodelled asks regenAbort before it keeps them.
  return true;
}

} // namespace

void OdGsBaseVectorizer::regenerateUnmodelled(OdGsViewImpl::DrawableHolder& holder,
                                              bool regenerate) {
  OdGsViewImpl& target = view();
  m_stateFlags &= ~OdUInt32(kPerLoopRecording);
  if (target.baseDevice()) {
    const OdInt32 renderType = target.baseDevice()->queryZeroA();
    if (renderType != m_renderType)
      setRenderType(renderType);
  }
  const OdGiDrawablePtr drawable = target.openRootDrawable(holder);
  if (drawable.isNull())
    return;
  holder.reserved = newGsMetafile();
  OdGsExtAccum& total = extentsAccumulator();
  if (holder.reserved.isNull()) {
    // The base records nothing: only the extents are learnt here; the drawable is drawn at
    // display time.
    total.setTrackLineweight(false);
    accumulateWorldExtents(drawable.get(), total);
    return;
  }
  // Measure the drawable alone: its world extents and largest lineweight. The recording and the
  // accumulator take the same geometry in world coordinates, the accumulator on the
  // embranchment's first output.
  OdGeExtents3d saved;
  // The accumulator holds the whole view's extents so far. They are set aside to measure this
  // drawable alone and joined again at the end.
  const bool hadExtents = total.getExtents(saved);
  const OdInt32 savedIndex = total.maxLineweightIndex();
  total.setExtents(OdGeExtents3d());
  const OdInt32 kind = target.regenerationKind();
  total.setTrackLineweight(regenerate && kind >= 2 && kind <= 4);
  total.setDrawContext(this);
  {
    OdGiConveyorOutput& branch = embranchmentBranchOutput();
    struct Restore {
      OdGsBaseVectorizer& vectorizer;
      OdGsExtAccum& accumulator;
      OdGeMatrix3d transform;
      OdGiConveyorOutput& branch;
      OdGiConveyorGeometry& destination;
      ~Restore() {
        accumulator.input().removeSourceNode(vectorizer.drawContextOfBase());
        vectorizer.setEyeToOutputTransform(transform);
        branch.setDestGeometry(destination);
      }
    } restore{*this, total, eyeToOutputTransform(), branch, branch.destGeometry()};
    setEyeToOutputTransform(modelToViewProc().eyeToWorldTransform());
    total.input().addSourceNode(drawContextOfBase());
    if (!regenerate) {
      // Nothing is recorded in this case. An empty holder makes displayDrawables draw the drawable
      // itself instead of playing an empty recording.
      holder.reserved.release();
      branch.setDestGeometry(odgiEmptyGeometry);
      // The graphics cache's extents where it holds them for the view; else the whole drawable.
      if (!measureCachedContainer(*this, static_cast<OdGsNode*>(target.rootNode(holder)), total))
        draw(drawable.get());
    } else {
      m_stateFlags &= ~OdUInt32(kProcessingModelNode);
      beginMetafile(holder.reserved.get());
      draw(drawable.get());
      endMetafile(holder.reserved.get());
    }
  }
  const OdInt32 lineweight = total.maxLineweight();
  // The area covered before is invalidated as well as the new one below, so a drawable that moved
  // leaves no remains in its old place. A view already marked kInvalid needs neither.
  if (!(target.viewFlags() & OdGsViewImpl::kInvalid) && holder.lastExtents.isValidExtents())
    target.invalidateExtents(holder.lastExtents, lineweight);
  // After an abort the measurement may be partial, so the holder keeps its previous extents.
  if (!regenAbort()) {
    OdGeExtents3d drawn;
    if (total.getExtents(drawn)) {
      holder.lastExtents = drawn;
      if (!(target.viewFlags() & OdGsViewImpl::kInvalid))
        target.invalidateExtents(drawn, lineweight);
    } else {
      holder.lastExtents = OdGeExtents3d();
    }
  }
  if (hadExtents)
    total.addExtents(saved);
  total.setMaxLineweightIndex(std::max(total.maxLineweightIndex(), savedIndex));
}

void OdGsBaseVectorizer::drawViewportBorder() {
  OdGsViewImpl& target = view();
  if ((context() && context()->isPlotGeneration()) || !target.isViewportBorderVisible())
    return;
  ValueRestorer<OdUInt32> flags(m_stateFlags);
  m_stateFlags |= kProcessingModelNode | kDrawingBorder;
  OdUInt32 colorWord = 0;
  OdInt32 width = 0;
  target.getViewportBorderProperties(colorWord, width);
  OdCmPackedColor color;
  // Red is in the lowest byte: the word 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
  color.setRGB(OdUInt8(colorWord & 0xFF), OdUInt8((colorWord >> 8) & 0xFF),
               OdUInt8((colorWord >> 16) & 0xFF));
  OdGiLocalDrawableDesc desc(m_pCurrentDrawableDesc);
  desc.m_persistId = target.clientInfo().viewportObjectId;

  const OdInt32 savedLineweight = m_entityTraitsData.m_lineWeight;
  const double savedScale = target.lineweightToDcScale();
  const auto savedTable = target.lineweightEnum();
  const bool plotStyles = appliesPlotStyles();
  setTrueColor(color);
  // With plot styles the width is set as the line weight itself. Otherwise line weight 0 is used
  // and entry 0 of the table carries the width, which must fit into 8 bits: width 3 turns the
  // table 0, 1, 2 into 3, 1, 2, and an empty table into a single 3.
  if (plotStyles) {
    applyPlotStyle(m_entityTraitsData);
    target.setLineweightsQuietly(savedTable, kPlotLineweightScale);
    setLineWeight(static_cast<OdDb::LineWeight>(width));
  } else {
    setLineWeight(static_cast<OdDb::LineWeight>(0));
    OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>> table = savedTable;
    if (table.isEmpty())
      table.append(OdUInt8(width));
    else
      table[0] = OdUInt8(width);
    target.setLineweightsQuietly(table, savedScale);
  }
  // The table and scale are not traits, so the traits are marked by hand to have the border's
  // lineweight worked out from the new values.
  setAllTraitsChanged();

  // A table made for the border goes again; an existing one gets its entry 0 back.
  struct Restore {
    OdGsBaseVectorizer& vectorizer;
    OdGsViewImpl& view;
    OdInt32 lineweight;
    double scale;
    // A reference is enough: savedTable is declared before this object and so outlives it, and the
    // changes above were made to a copy.
    const OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>>& table;
    ~Restore() {
      vectorizer.setLineWeight(static_cast<OdDb::LineWeight>(lineweight));
      view.setLineweightsQuietly(table, scale);
    }
  } restore{*this, target, savedLineweight, savedScale, savedTable};

  OdGsClipCounts counts;
  OdGsClipPoints points;
  target.viewportClipRegion(counts, points);
  auto drawLoop = [this](const OdGePoint3dArray& loop) {
    // When recording by loop is on, each loop becomes a recording of its own and is played at
    // once. A null recording falls through to direct drawing.
    if (m_stateFlags & kPerLoopRecording) {
      OdRxObjectPtr recording = newGsMetafile();
      if (!recording.isNull()) {
        beginMetafile(recording.get());
        polylineDc(loop.length(), loop.asArrayPtr());
        endMetafile(recording.get());
        playMetafile(recording.get());
        return;
      }
    }
    polylineDc(loop.length(), loop.asArrayPtr());
  };
  // No loops means a plain rectangular viewport: its corners are drawn with the first repeated as
  // the fifth point to close the outline.
  if (counts.isEmpty()) {
    OdGePoint2d lowerLeft;
    OdGePoint2d upperRight;
    getViewportDcCorners(lowerLeft, upperRight);
    OdGePoint3dArray loop;
    loop.append(OdGePoint3d(lowerLeft.x, lowerLeft.y, 0.0));
    loop.append(OdGePoint3d(upperRight.x, lowerLeft.y, 0.0));
    loop.append(OdGePoint3d(upperRight.x, upperRight.y, 0.0));
    loop.append(OdGePoint3d(lowerLeft.x, upperRight.y, 0.0));
    loop.append(OdGePoint3d(lowerLeft.x, lowerLeft.y, 0.0));
    drawLoop(loop);
    return;
  }
  // Device points back into eye coordinates through the parallel projection of the field.
  const OdGeMatrix3d toEye = target.eyeToScreenMatrix().inverse();
  OdUInt32 start = 0;
  for (OdInt32 count : counts) {
    OdGePoint3dArray loop;
    // The second test stops a count that promises more points than there are; the loop is then
    // merely shorter.
    for (OdInt32 i = 0; i < count && start + i < points.length(); ++i) {
      OdGePoint3d point(points[start + i].x, points[start + i].y, 0.0);
      point.transformBy(toEye);
      // Follows the inverse matrix, because that matrix undoes only the parallel part of the
      // projection.
      target.doInversePerspective(point);
      loop.append(point);
    }
    // Negative counts take no points: counts 4, -1, 3 begin at 0, 4 and 4.
    start += static_cast<OdUInt32>(std::max(count, 0));
    drawLoop(loop);
  }
}

bool OdGsBaseVectorizer::drawViewBackground(OdGsPropertiesDirectRenderOutput* directOutput,
                                            OdUInt32 flags) {
  // False tells the caller that no background was drawn, for lack of a view or of viewport
  // properties.
  if (!hasView())
    return false;
  OdGsProperties* properties = view().viewportProperties();
  if (!properties)
    return false;
  properties->display(*this, directOutput, flags);
  return true;
}

void OdGsBaseVectorizer::setVisualStyleId(OdDbStub* visualStyleId) {
  if (!hasView())
    return;
  // The view gets the style first, so that the properties displayed next belong to the new style
  // and not the previous one.
  view().setVisualStyle(visualStyleId);
  if (OdGsPropertiesPtr properties = view().viewProperties(OdGsProperties::kKindVisualStyle))
    properties->display(*this, nullptr, OdGsProperties::kKindVisualStyle);
}

void OdGsBaseVectorizer::setVisualStyleHook(const OdGiVisualStyle& visualStyle) {
  // The style is only handed to the view; unlike setVisualStyleId, nothing is displayed here.
  if (hasView())
    view().setVisualStyle(visualStyle);
}
