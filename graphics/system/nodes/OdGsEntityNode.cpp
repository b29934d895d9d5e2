/*
 * Keeps the recorded geometry of one drawing entity and decides for each view which recording can
 * be played again and which has to be made anew. Recordings sit in a slot whose mode bits say how
 * it is keyed: one for all views, one per regeneration type or one per viewport id. An update
 * looks in that slot, then among the recordings held from before a full regeneration, and
 * otherwise draws the entity into a fresh recording, which is filed by its aware flags, the view
 * properties it depends on. Display, selection and hit testing play what the same lookup returns
 * and never regenerate the cached recording. Layers are tracked per portion of a recording, so
 * that a layer change or a frozen layer touches only the recordings that name it.
 */
#include "graphics/system/nodes/OdGsEntityNode.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/device/OdGsLineweight.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsHighlightScope.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/nodes/OdGsNodeAllocator.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"

#include "graphics/vectorise/OdGiContext.h"

#include <algorithm>
#include <cmath>
#include <map>

OD_RX_DEFINE_CLASS(OdGsEntityNode, OdGsNode, nullptr)

// One of each per entity of a drawing: their padding is taken by the fields behind it.
static_assert(sizeof(OdRxObjectImpl<OdGsEntityNode::Metafile>) == 88);
static_assert(sizeof(OdGsEntityNode) == 144);

// --- Recordings ---------------------------------------------------------------------------------

void* OdGsEntityNode::Metafile::operator new(std::size_t size) {
  return odgsAllocRecording(size);
}

void OdGsEntityNode::Metafile::operator delete(void* block) noexcept {
  odgsReleaseRecording(block);
}

// The first portion is a member and goes with the recording; only the chained ones were allocated
// singly. Each next pointer is read before its portion is deleted.
OdGsEntityNode::Metafile::~Metafile() {
  LayerPortion* portion = m_first.next;
  while (portion) {
    LayerPortion* next = portion->next;
    delete portion;
    portion = next;
  }
}

// Portions are played in chain order, so a new one goes to the tail. The walk starts at the
// built-in first portion, which therefore must already be in use or deliberately left blank.
OdGsEntityNode::Metafile::LayerPortion& OdGsEntityNode::Metafile::appendPortion() {
  LayerPortion* last = &m_first;
  while (last->next)
    last = last->next;
  last->next = new LayerPortion;
  return *last->next;
}

// A recording can exist without geometry: one that drew nothing may still carry a layer, so a
// non-null recording alone does not prove that there is something to play.
bool OdGsEntityNode::Metafile::hasGeometry() const {
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (!portion->geometry.isNull())
      return true;
  }
  return false;
}

bool OdGsEntityNode::Metafile::namesLayer() const {
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (portion->layer)
      return true;
  }
  return false;
}

// Decides whether a held recording may be kept. It fails when flagged against reuse, or when a
// portion's layer has neither default traits (viewport 0) nor traits per viewport, as nothing
// could then tell how the portion should show.
bool OdGsEntityNode::Metafile::layersValid() const {
  if (m_awareFlags & kAwareNoReuse)
    return false;
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    const OdGsLayerNode* layer = portion->layer;
    if (layer && layer->traitsFor(0).m_flags == OdGsLayerNode::kNotTaken &&
        !layer->hasFlag(OdGsLayerNode::kPerViewportTraits))
      return false;
  }
  return true;
}

// Unlike layersValid, this asks about one viewport: a single layer without valid traits there
// makes the whole recording stale, because portions are not regenerated one by one.
bool OdGsEntityNode::Metafile::layersStale(OdUInt32 viewportId) const {
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (portion->layer && !portion->layer->hasValidTraits(viewportId))
      return true;
  }
  return false;
}

// setMetafile uses this to keep a layout viewport's recording apart even when its aware flags are
// zero.
bool OdGsEntityNode::Metafile::hasPerViewportLayer() const {
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (portion->layer && portion->layer->hasFlag(OdGsLayerNode::kHiddenInSomeView))
      return true;
  }
  return false;
}

void OdGsEntityNode::MetafileSlot::clear() {
  // Without content the function returns early and leaves the mode bits as they are; code that
  // needs a blank mode in that case has to set it itself, as holdMetafile does.
  if (!hasContent())
    return;
  single.release();
  array.clear();
  mode = 0;
}

// Entities that draw nothing share one recording per flag combination instead of owning one each.
// Any flag beyond the three shareable ones gives null, and the caller then makes its own:
// kAwareRegenType alone is served from the map, kAwareRegenType with kAwareViewport is not.
OdGsEntityNode::MetafilePtr OdGsEntityNode::sharedEmptyMetafile(OdUInt32 awareFlags) {
  constexpr OdUInt32 kShareable = kAwareRegenType | kAwareRenderMode | kAwareFrozenLayers;
  if (awareFlags & ~kShareable)
    return MetafilePtr();
  static OdMutexAux lock;
  // Kept for the process: the recordings are never destroyed.
  static auto* shared = new std::map<OdUInt32, Metafile*>;
  // The lock spans both the lookup and the creation, so two threads asking for the same flags
  // cannot each make a recording. Indexing the map inserts a null pointer for a new key, which the
  // test below recognises.
  const OdMutexAutoLock<OdMutexAux> guard(lock);
  Metafile*& metafile = (*shared)[awareFlags];
  if (!metafile) {
    MetafilePtr made = OdRxObjectImpl<Metafile>::createObject();
    made->m_awareFlags = awareFlags;
    metafile = made.detach();
  }
  return MetafilePtr(metafile);
}

// --- Node ---------------------------------------------------------------------------------------

OdGsEntityNode::OdGsEntityNode(OdGsBaseModel* model, const OdGiDrawable* drawable)
    : OdGsNode(model, drawable) {
  setFlags(0x2, false); // never a container
}

OdGsEntityNode::~OdGsEntityNode() {
  releaseHeldMetafile();
  m_metafile.clear();
  m_extras.reset();
}

// An entity reaching 1e10 or beyond reports no extents, just like one without a box, so it cannot
// blow up a union built by the caller. The output stays untouched when the result is false.
bool OdGsEntityNode::extents(OdGeExtents3d& extents) const {
  if (!hasFlag(kExtentsValid) || hasFlag(kUnboundedExtents))
    return false;
  extents = m_extents;
  return true;
}

// Without a view everything recorded goes. With one, only recordings whose aware flags meet the
// mask are dropped: the single one, or the view's own entry in a per-viewport slot. A slot keyed
// by regeneration type keeps its recordings here. The parent's viewport words are marked out of
// date in each case, even if nothing was dropped.
void OdGsEntityNode::invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) {
  if (!view) {
    m_metafile.clear();
    if (parent)
      parent->setFlags(kInvalid);
  } else if (!(m_metafile.mode & kSlotArray) && !(m_metafile.mode & kSlotRegenTypeBits)) {
    if (!m_metafile.single.isNull() && (m_metafile.single->m_awareFlags & mask))
      m_metafile.clear();
  } else if (m_metafile.mode & kSlotPerViewport) {
    // An id past the end of the array has no recording yet, so there is nothing to drop.
    const OdUInt32 id = view->localViewId(baseModel());
    if (id < m_metafile.array.length()) {
      const MetafilePtr& entry = m_metafile.array[id];
      if (!entry.isNull() && (entry->m_awareFlags & mask))
        m_metafile.array[id] = MetafilePtr();
    }
  }
  if (parent)
    parent->setViewportValid(false);
}

void* OdGsEntityNode::Extras::operator new(std::size_t size) {
  return odgsAllocNode(size);
}

void OdGsEntityNode::Extras::operator delete(void* block) noexcept {
  odgsReleaseNode(block);
}

// Null and already noted keys are ignored. The first key has a field of its own and only further
// ones go to the array, so an entity that draws one block needs no array storage.
void OdGsEntityNode::noteDrawnBlock(const void* blockKey) {
  if (!blockKey || drewBlock(blockKey))
    return;
  Extras& kept = extras();
  if (!kept.firstDrawnBlock)
    kept.firstDrawnBlock = blockKey;
  else
    kept.moreDrawnBlocks.append(blockKey);
}

bool OdGsEntityNode::drewBlock(const void* blockKey) const {
  if (!m_extras || !blockKey)
    return false;
  if (m_extras->firstDrawnBlock == blockKey)
    return true;
  const auto& blocks = m_extras->moreDrawnBlocks;
  return std::find(blocks.begin(), blocks.end(), blockKey) != blocks.end();
}

// Clearing the branch may free the extras altogether, so no reference obtained from extras() may
// be used after this call with null.
void OdGsEntityNode::setHighlightBranch(OdGsHighlightBranch* branch) {
  if (branch) {
    extras().highlightBranch = branch;
  } else if (m_extras) {
    m_extras->highlightBranch.release();
    dropEmptyExtras();
  }
}

// Allocates on first use, which keeps nodes without held recordings, highlight branch or drawn
// blocks small. The reference holds only until dropEmptyExtras finds nothing left in it.
OdGsEntityNode::Extras& OdGsEntityNode::extras() {
  if (!m_extras)
    m_extras = std::make_unique<Extras>();
  return *m_extras;
}

// Testing the first drawn block is enough: the array of further blocks is filled only once the
// first field is taken.
void OdGsEntityNode::dropEmptyExtras() noexcept {
  if (m_extras && !m_extras->held.hasContent() && m_extras->highlightBranch.isNull() &&
      !m_extras->firstDrawnBlock)
    m_extras.reset();
}

// Returns a shared blank slot when there are no extras, so that readers need neither a null test
// nor an allocation.
const OdGsEntityNode::MetafileSlot& OdGsEntityNode::heldMetafileSlot() const noexcept {
  static const MetafileSlot kNothingHeld;
  return m_extras ? m_extras->held : kNothingHeld;
}

// A branch describes a partial highlight, so it survives only when switching on without whole.
// Switching off, or highlighting the whole entity, discards it.
void OdGsEntityNode::highlight(bool on, bool whole) {
  OdGsNode::highlight(on, whole);
  if (highlightBranch() && !(on && !whole))
    setHighlightBranch(nullptr);
}

OdInt32 OdGsEntityNode::maxLineweightUsed() const {
  return lineweightByIndex(lineweightIndex());
}

// For a slot keyed by regeneration type the answer comes from the mode bits alone, without looking
// at the entries. For a per-viewport slot the id must lie within the array, otherwise
// eInvalidIndex is thrown.
OdUInt32 OdGsEntityNode::awareFlags(OdUInt32 viewportId) const {
  if (!(m_metafile.mode & kSlotArray))
    return m_metafile.single.isNull() ? 0 : m_metafile.single->m_awareFlags;
  if (!(m_metafile.mode & kSlotPerViewport))
    return (m_metafile.mode & kSlotRegenTypeAware) ? kAwareRegenType | kAwareRenderMode
                                                   : kAwareRenderMode;
  if (viewportId >= m_metafile.array.length())
    throw OdError(eInvalidIndex);
  // An empty entry holds no recording, so it depends on nothing.
  const MetafilePtr& entry = m_metafile.array[viewportId];
  return entry.isNull() ? 0 : entry->m_awareFlags;
}

// Valid extents settle it at once. Geometry without valid extents also counts as content, so such
// an entity still gets into the spatial index.
bool OdGsEntityNode::isEmpty() const {
  if (hasFlag(kExtentsValid))
    return false;
  if (m_metafile.mode & kSlotArray) {
    for (const MetafilePtr& entry : m_metafile.array) {
      if (!entry.isNull() && entry->hasGeometry())
        return false;
    }
    return true;
  }
  return m_metafile.single.isNull() || !m_metafile.single->hasGeometry();
}

// Turns a single recording into an array entry. Only one filed under a regeneration type has a
// place in the array; one without a type bit is dropped and the mode reset, so a caller that wants
// to keep it must take a reference first, as setMetafile does.
void OdGsEntityNode::switchToArray(MetafileSlot& slot) {
  if (slot.mode & kSlotArray)
    return;
  // This reference keeps the recording alive across the release of the slot's own.
  MetafilePtr single = slot.single;
  const OdUInt8 typeBits = slot.mode & kSlotRegenTypeBits;
  slot.single.release();
  slot.array.clear();
  if (typeBits && !single.isNull()) {
    // Gives the same index as regenType - 2 elsewhere: type 4 lands at 2, type 3 at 1 and type 2
    // at 0.
    const OdUInt32 index = (typeBits & kSlotRegenType4) ? 2 : (typeBits & kSlotRegenType3) ? 1 : 0;
    slot.array.resize(index + 1);
    slot.array[index] = single;
  } else {
    slot.mode = 0;
  }
  slot.mode |= kSlotArray;
}

// A slot that holds a single recording of the same type is replaced in place; a second type turns
// the slot into an array. For example, storing type 3 while type 2 is held moves the old recording
// to index 0, grows the array to 2 entries and puts the new one at index 1. The type must be at
// least 2, as it is used as a shift count and an index.
void OdGsEntityNode::storeForRegenType(Metafile* metafile, OdInt32 regenType) {
  const OdUInt8 bit = OdUInt8(kSlotRegenType2 << (regenType - 2));
  const OdUInt32 index = OdUInt32(regenType - 2);
  if (!(m_metafile.mode & kSlotArray) && (m_metafile.mode & kSlotRegenTypeBits) & bit) {
    m_metafile.single = metafile;
    if (!metafile)
      m_metafile.mode &= OdUInt8(~kSlotRegenTypeAware);
    return;
  }
  if (m_metafile.mode & (kSlotArray | kSlotRegenTypeBits)) {
    switchToArray(m_metafile);
    if (m_metafile.array.length() <= index)
      m_metafile.array.resize(index + 1);
    m_metafile.array[index] = metafile;
  } else {
    // A single recording without a type bit stood for all views; it cannot stay beside one that
    // serves a single type.
    m_metafile.clear();
    m_metafile.single = metafile;
  }
  if (metafile) {
    m_metafile.mode |= bit;
    if (metafile->m_awareFlags & kAwareRegenType)
      m_metafile.mode |= kSlotRegenTypeAware;
  }
}

// Does not set kSlotPerViewport, so the slot must already be per viewport when this is called. The
// caller must hold its own reference to the recording, since changing the slot may release the
// last one kept there.
void OdGsEntityNode::setViewportMetafile(OdUInt32 viewportId, Metafile* metafile) {
  switchToArray(m_metafile);
  if (m_metafile.array.length() <= viewportId)
    m_metafile.array.resize(viewportId + 1);
  m_metafile.array[viewportId] = metafile;
}

// Moves the recordings aside before a full regeneration and leaves the slot blank, so that the
// next update finds nothing current and tries the held ones. Recordings held earlier are dropped
// first. The returned count covers only those that passed the layer check, and the model is told
// the same number.
int OdGsEntityNode::holdMetafile() {
  releaseHeldMetafile();
  int kept = 0;
  if (m_metafile.hasContent()) {
    MetafileSlot& held = extras().held;
    // The held slot takes its own references here, so emptying the current slot below does not
    // destroy the recordings.
    held.mode = m_metafile.mode;
    held.single = m_metafile.single;
    held.array = m_metafile.array;
    kept = validateHeld();
  }
  m_metafile.single.release();
  m_metafile.array.clear();
  m_metafile.mode = 0;
  // The validation may have rejected everything, leaving extras that were allocated only a moment
  // ago with nothing in them.
  dropEmptyExtras();
  if (OdGsBaseModel* model = baseModel())
    model->addHeldMetafiles(kept);
  return kept;
}

// Removes held recordings that fail layersValid and returns how many remain. Rejected array
// entries become null in place instead of being erased, because their position is the regeneration
// type or viewport id they belong to.
int OdGsEntityNode::validateHeld() {
  if (!m_extras)
    return 0;
  MetafileSlot& heldSlot = m_extras->held;
  if (heldSlot.mode & kSlotArray) {
    int kept = 0;
    for (MetafilePtr& entry : heldSlot.array) {
      if (entry.isNull())
        continue;
      if (entry->layersValid())
        ++kept;
      else
        entry.release();
    }
    if (kept == 0) {
      heldSlot.array.clear();
      heldSlot.mode = 0;
    }
    return kept;
  }
  if (heldSlot.single.isNull())
    return 0;
  if (!heldSlot.single->layersValid()) {
    heldSlot.clear();
    return 0;
  }
  return 1;
}

void OdGsEntityNode::releaseHeldMetafile() {
  if (!m_extras)
    return;
  m_extras->held.clear();
  dropEmptyExtras();
}

// The held recordings are tested again after layer changes, as a layer may have lost its traits
// since they were set aside.
void OdGsEntityNode::checkHeldMetafile() {
  if (m_extras && m_extras->held.hasContent()) {
    validateHeld();
    dropEmptyExtras();
  }
}

// Both flags derive from m_extents and must be recomputed whenever it changes. A box whose maximum
// x is 2e10 is valid and unbounded at once: extents() then refuses it, while viewExtents() without
// a view still returns it.
void OdGsEntityNode::recomputeExtentFlags() {
  const bool valid = m_extents.isValidExtents();
  setFlags(kExtentsValid, valid);
  const OdGePoint3d& lo = m_extents.minPoint();
  const OdGePoint3d& hi = m_extents.maxPoint();
  setFlags(kUnboundedExtents, valid && (lo.x <= -1e10 || lo.y <= -1e10 || lo.z <= -1e10 ||
                                        hi.x >= 1e10 || hi.y >= 1e10 || hi.z >= 1e10));
}

// The index only grows here, since other recordings of the entity may still need the higher value.
void OdGsEntityNode::raiseLineweightIndex(OdInt32 index) {
  if (index != 0 && lineweightIndex() < index) {
    // The index is a bit field inside the flags and setFlags adds bits, so the old value is
    // cleared first: 5 put over 2 would otherwise read as 7.
    setFlags(kLineweightIndexMask, false);
    setFlags(OdUInt32(index) << kLineweightIndexShift);
  }
}

// --- Regeneration and display -------------------------------------------------------------------

namespace {

using LayerIdArray = OdGsEntityNode::LayerIdArray;

// Everything changed for a viewport the model keeps no record of.
OdUInt32 changesOf(const OdGsBaseModel& model, OdUInt32 viewportId) {
  return viewportId < model.viewPropsCount() ? model.viewChanges(viewportId) : kAwareEverything;
}

// Types 2, 3 and 4 map to three successive bits; a type below 2 would give a negative shift.
OdUInt8 regenTypeBit(OdInt32 regenType) {
  return OdUInt8(OdGsEntityNode::kSlotRegenType2 << (regenType - 2));
}

// Whether a recording made for viewport q serves viewport p.
bool propsCompatible(OdUInt32 aware, const OdGsBaseModel::ViewPropsRecord& p,
                     const OdGsBaseModel::ViewPropsRecord& q) {
  // Only properties whose bit is set are compared, because the recording does not depend on the
  // others. With no bits at all it serves any viewport.
  if (aware == 0)
    return true;
  const auto bit = [aware](OdUInt32 b) { return (aware & b) != 0; };
  if (bit(kAwareViewport) && p.viewId != q.viewId)
    return false;
  if (bit(kAwareRegenType) && p.regenKind != q.regenKind)
    return false;
  if (bit(kAwareRenderMode) && p.renderMode != q.renderMode)
    return false;
  if (bit(kAwareClipPlanes) && (p.frontClip != q.frontClip || p.backClip != q.backClip))
    return false;
  if (bit(kAwareCameraLocation) && !p.position.isEqualTo(q.position))
    return false;
  if (bit(kAwareCameraTarget) && !p.target.isEqualTo(q.target))
    return false;
  // This test is one-sided: a recording made with a smaller deviation is fine enough for a view
  // that allows a larger one. One made at 0.1 serves a view at 0.5 (difference 0.4) but not a view
  // at 0.01 (difference -0.09).
  if (bit(kAwareDeviation0) && p.deviations[0] - q.deviations[0] < -1e-10)
    return false;
  if (bit(kAwareCameraUpVector) && !p.upVector.isEqualTo(q.upVector))
    return false;
  if (bit(kAwareViewDirection) && !p.eyeVector.isEqualTo(q.eyeVector))
    return false;
  if (bit(kAwareViewportCorners) && (!p.fieldLowerLeft.isEqualTo(q.fieldLowerLeft) ||
                                     !p.fieldUpperRight.isEqualTo(q.fieldUpperRight)))
    return false;
  if (bit(kAwareWorldToEye) && !(p.worldToEye == q.worldToEye))
    return false;
  if (bit(kAwareLinetypeScale) &&
      std::abs(p.linetypeScaleMultiplier - q.linetypeScaleMultiplier) > 1e-10)
    return false;
  return !(bit(kAwareViewModule) && p.module != q.module);
}

OdDbStub* portionLayerId(const OdGsEntityNode::Metafile::LayerPortion& portion) {
  return portion.layer ? portion.layer->drawableId() : nullptr;
}

// The list must be sorted by std::less on the pointers, the order the binary search and
// std::includes rely on. A portion without a layer has a null id and is never taken as frozen.
bool containsLayer(const LayerIdArray& sorted, OdDbStub* id) {
  return id && std::binary_search(sorted.begin(), sorted.end(), id, std::less<OdDbStub*>());
}

bool isPlotting(OdGsBaseVectorizer& vectorizer) {
  return vectorizer.context() && vectorizer.context()->isPlotGeneration();
}

// A portion shows when it has no layer, or its layer is on (mode 2: off) and, while plotting,
// plottable.
bool portionShows(const OdGsEntityNode::Metafile::LayerPortion& portion,
                  OdGsBaseVectorizer& vectorizer, OdInt32 mode, bool plotting) {
  if (!portion.layer)
    return true;
  // Layer traits are stored by viewport id of the layer's own model, so the id is asked for that
  // model and not for the entity's.
  const OdUInt32 id = vectorizer.view().localViewId(portion.layer->baseModel());
  const OdUInt32 flags = portion.layer->traitsFor(id).m_flags;
  const bool off = (flags & OdGiLayerTraitsData::kOff) != 0;
  // In mode 2 a portion on an off layer shows even when the layer is not plottable, and portions
  // on layers that are on show by the usual rule. In other modes an off layer hides the portion,
  // and one that is on but not plottable hides it only while plotting.
  return (mode == 2 && off) || (!off && ((flags & OdGiLayerTraitsData::kPlottable) || !plotting));
}

} // namespace

bool OdGsEntityNode::Metafile::wouldPlay(OdGsBaseVectorizer& vectorizer, OdInt32 mode) const {
  const bool plotting = isPlotting(vectorizer);
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next)
    if (!portion->geometry.isNull() && portionShows(*portion, vectorizer, mode, plotting))
      return true;
  return false;
}

// Portions without geometry are left out of the count. With no geometry at all the result is
// kNone, because that test comes before the one for kAll.
OdGsEntityNode::Metafile::Shown
OdGsEntityNode::Metafile::portionsShown(OdGsBaseVectorizer& vectorizer, OdInt32 mode) const {
  const bool plotting = isPlotting(vectorizer);
  bool any = false;
  bool all = true;
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (portion->geometry.isNull())
      continue;
    const bool shows = portionShows(*portion, vectorizer, mode, plotting);
    any = any || shows;
    all = all && shows;
  }
  return !any ? Shown::kNone : all ? Shown::kAll : Shown::kSome;
}

// Returns true once a portion was handed to the vectorizer, even if an abort then stopped the
// rest; callers cannot take true to mean that everything was drawn.
bool OdGsEntityNode::Metafile::play(OdGsBaseVectorizer& vectorizer, OdInt32 mode) const {
  const bool plotting = isPlotting(vectorizer);
  bool played = false;
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (portion->geometry.isNull())
      continue;
    if (portionShows(*portion, vectorizer, mode, plotting)) {
      vectorizer.playWithValue(portion->geometry.get(), mode);
      played = true;
    }
    if (vectorizer.regenAbort())
      break;
  }
  return played;
}

// False means that the recording is not small enough or has no valid extents, and the caller
// should play it normally. True means it was dealt with, even if none of its portions shows, so
// the caller must not play it again.
bool OdGsEntityNode::Metafile::playAsPixel(OdGsBaseVectorizer& vectorizer,
                                           OdInt32 lineweight) const {
  OdGePoint3d pixel;
  if (!m_extents.isValidExtents() || !vectorizer.withinPixel(m_extents, lineweight, pixel))
    return false;
  const bool plotting = isPlotting(vectorizer);
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (!portion->geometry.isNull() && portionShows(*portion, vectorizer, 0, plotting)) {
      // One portion is enough, as the whole recording falls within the same pixel.
      vectorizer.playAsPixel(portion->geometry.get(), pixel);
      break;
    }
  }
  return true;
}

// Hands back the same recording when none of its layers is frozen, which callers detect by
// comparing pointers. Otherwise the result is a separate recording with the frozen portions left
// out; the source is never altered, since other viewports may share it.
OdGsEntityNode::MetafilePtr OdGsEntityNode::filterFrozenLayers(Metafile* metafile,
                                                               const LayerIdArray& frozenLayers) {
  MetafilePtr source(metafile);
  if (!metafile)
    return source;
  const OdUInt32 aware = metafile->m_awareFlags | kAwareFrozenLayers;
  if (!metafile->m_first.next) {
    if (!containsLayer(frozenLayers, portionLayerId(metafile->m_first)))
      return source;
    // The only portion is frozen, so nothing remains to be drawn. A shared empty recording will do
    // unless the flags go beyond what can be shared.
    MetafilePtr empty = sharedEmptyMetafile(aware);
    if (empty.isNull()) {
      empty = OdRxObjectImpl<Metafile>::createObject();
      empty->m_awareFlags = aware;
    }
    return empty;
  }
  bool touched = false;
  for (const Metafile::LayerPortion* portion = &metafile->m_first; portion; portion = portion->next)
    touched = touched || containsLayer(frozenLayers, portionLayerId(*portion));
  if (!touched)
    return source;
  MetafilePtr copy = OdRxObjectImpl<Metafile>::createObject();
  copy->m_awareFlags = aware;
  Metafile::LayerPortion* target = nullptr;
  for (const Metafile::LayerPortion* portion = &metafile->m_first; portion;
       portion = portion->next) {
    if (containsLayer(frozenLayers, portionLayerId(*portion)))
      continue;
    // The first portion kept fills the built-in one and only later ones are chained. From portions
    // on layers A, B and C with A frozen, B goes into m_first and C is appended.
    target = target ? &copy->appendPortion() : &copy->m_first;
    target->layer = portion->layer;
    target->geometry = portion->geometry;
  }
  // The source's extents are taken over whole, so they may be larger than what the remaining
  // portions cover. Without geometry they keep their default value.
  if (copy->hasGeometry())
    copy->m_extents = metafile->m_extents;
  return copy;
}

// Tells whether a recording made under one list of frozen layers serves another, and may replace
// the pointer passed in by a narrowed copy. One made with A frozen serves a view that freezes A
// and B once B is filtered out. One made with A and B frozen cannot serve a view that freezes A
// alone, because the geometry on B was never recorded.
bool OdGsEntityNode::frozenLayersCompatible(MetafilePtr& metafile, const LayerIdArray& from,
                                            const LayerIdArray& to) {
  if (!(metafile->m_awareFlags & kAwareFrozenLayers)) {
    if (!to.isEmpty())
      metafile = filterFrozenLayers(metafile.get(), to);
    return true;
  }
  // Of two lists of equal length neither can be a proper superset of the other, so they have to
  // match exactly.
  if (from.length() == to.length())
    return std::equal(from.begin(), from.end(), to.begin());
  if (!std::includes(to.begin(), to.end(), from.begin(), from.end(), std::less<OdDbStub*>()))
    return false;
  if (!to.isEmpty())
    metafile = filterFrozenLayers(metafile.get(), to);
  return true;
}

// A null context returns what is stored without testing it against the view's changes. With check
// set, a missing or outdated viewport entry may be filled from another viewport, so the call can
// modify the slot. The raw pointer is valid only while the slot keeps that recording.
OdGsEntityNode::Metafile* OdGsEntityNode::getMetafile(OdGsViewImpl& view,
                                                      OdGsUpdateContext* context, bool check) {
  OdGsBaseModel* model = baseModel();
  const OdUInt32 id = view.localViewId(model);
  const OdUInt8 mode = m_metafile.mode;
  if (!(mode & kSlotArray) && !(mode & kSlotRegenTypeBits)) {
    Metafile* single = m_metafile.single.get();
    if (context && single && single->m_awareFlags && (single->m_awareFlags & changesOf(*model, id)))
      return nullptr;
    return single;
  }
  if (mode & kSlotPerViewport) {
    if (id >= m_metafile.array.length())
      return nullptr;
    Metafile* entry = m_metafile.array[id].get();
    if (check && (!entry || (context && (entry->m_awareFlags & changesOf(*model, id)))))
      return findCompatibleMetafile(view);
    return entry;
  }
  const OdInt32 type = view.regenerationKind();
  Metafile* recording = (mode & kSlotArray)
                            ? nullptr
                            : ((mode & regenTypeBit(type)) ? m_metafile.single.get() : nullptr);
  if (mode & kSlotArray) {
    const OdUInt32 index = OdUInt32(type - 2);
    recording = index < m_metafile.array.length() ? m_metafile.array[index].get() : nullptr;
  }
  if (recording && check && context && id < model->viewPropsCount() &&
      !model->viewProps(id).frozenLayers.isEmpty() &&
      (recording->m_awareFlags & changesOf(*model, id))) {
    // The view's frozen layers narrow a copy of its own, which the slot keeps: the recording
    // itself may lose its last holder when the slot becomes per viewport.
    const MetafilePtr copy = filterFrozenLayers(recording, model->viewProps(id).frozenLayers);
    // The same pointer back means that no portion is on a layer frozen in this view, so the slot
    // can stay keyed by regeneration type.
    if (copy.get() == recording)
      return recording;
    // Spreads the recordings by type over the viewports first, so that the others keep theirs when
    // this viewport gets its narrowed copy.
    makePerViewport(*context);
    setViewportMetafile(id, copy.get());
    return m_metafile.array[id].get();
  }
  return recording;
}

// Borrows a recording made for another viewport when every property it depends on matches, and
// stores it under this viewport as well, so the next lookup finds it directly. Without a valid
// record of the view's properties there is nothing to compare with, and the result is null.
OdGsEntityNode::Metafile* OdGsEntityNode::findCompatibleMetafile(OdGsViewImpl& view) {
  OdGsBaseModel* model = baseModel();
  const OdUInt32 id = view.localViewId(model);
  if (!model->isViewPropsValid(id) ||
      (model->viewChanges(id) & OdGsBaseModel::ViewPropsRecord::kInvalidMark))
    return nullptr;
  const OdGsBaseModel::ViewPropsRecord& p = model->viewProps(id);
  const auto& views = model->views();
  for (OdUInt32 i = views.length(); i-- > 0;) {
    const OdUInt32 other = views[i].view->localViewId(model);
    if (other == id || other >= m_metafile.array.length() || !model->isViewPropsValid(other))
      continue;
    // A local pointer rather than a reference into the array: the frozen-layer test may swap in a
    // narrowed copy, which must not replace the other viewport's entry.
    MetafilePtr candidate = m_metafile.array[other];
    if (candidate.isNull())
      continue;
    const OdGsBaseModel::ViewPropsRecord& q = model->viewProps(other);
    if (!propsCompatible(candidate->m_awareFlags, p, q) ||
        !frozenLayersCompatible(candidate, q.frozenLayers, p.frozenLayers))
      continue;
    setViewportMetafile(id, candidate.get());
    return m_metafile.array[id].get();
  }
  return nullptr;
}

// Files a recording under the broadest key its dependencies allow: all views when it depends on
// nothing, the regeneration type when it depends on that alone, otherwise the viewport. A slot
// that is already per viewport stays so.
void OdGsEntityNode::setMetafile(OdGsUpdateContext& context, Metafile* metafile) {
  OdGsViewImpl& view = context.view();
  const OdUInt32 id = view.localViewId(baseModel());
  if (m_metafile.mode & kSlotPerViewport) {
    setViewportMetafile(id, metafile);
    return;
  }
  // With no viewport id above 0 there are no two viewports to tell apart, so a single recording
  // will do whatever it depends on.
  if (context.sharedData().maxViewportId() <= 0) {
    m_metafile.clear();
    m_metafile.single = metafile;
    return;
  }
  const OdUInt32 aware = metafile ? metafile->m_awareFlags : 0;
  // In a dependent viewport, a layer hidden in some view can make the same entity look different
  // from one viewport to the next, so the recording is kept per viewport even with zero aware
  // flags.
  const bool layoutViewport =
      (view.clientInfo().viewportFlags & OdGsClientViewInfo::kDependentViewport) && metafile &&
      metafile->hasPerViewportLayer();
  if (aware == 0 && !layoutViewport) {
    m_metafile.clear();
    m_metafile.single = metafile;
    return;
  }
  // A recording that depends on the regeneration type alone serves every view of that type; one
  // that depends on the render mode as well is kept per viewport, as views of one regeneration
  // type may draw in different modes.
  if (aware != 0 && !(aware & ~OdUInt32(kAwareRegenType)) && !layoutViewport) {
    storeForRegenType(metafile, view.regenerationKind());
    return;
  }
  // makePerViewport carries over only recordings filed by type and would drop a single one that
  // served all views. It is saved here and becomes entry 0, which the new recording then
  // overwrites if it is for viewport 0 itself.
  MetafilePtr keep;
  if (!(m_metafile.mode & (kSlotArray | kSlotRegenTypeBits)))
    keep = m_metafile.single;
  makePerViewport(context);
  if (!keep.isNull())
    setViewportMetafile(0, keep.get());
  setViewportMetafile(id, metafile);
}

// Rebuilds the slot with one entry per viewport id. A viewport that shows the block and has a
// valid view record gets the recording of its regeneration type: with a highest id of 3 there are
// 4 entries, and viewport 2 with type 3 takes over array[1]. Other entries stay null and are
// regenerated or borrowed when needed.
void OdGsEntityNode::makePerViewport(OdGsUpdateContext& context) {
  if (m_metafile.mode & kSlotPerViewport)
    return;
  const OdGsSharedUpdateData& shared = context.sharedData();
  const OdInt32 count = shared.maxViewportId() + 1;
  if (count == 0) {
    if (m_metafile.mode & kSlotArray) {
      m_metafile.array.clear();
    } else {
      m_metafile.clear();
      m_metafile.mode = kSlotArray;
    }
  } else if ((m_metafile.mode & kSlotArray) && m_metafile.array.isEmpty()) {
    m_metafile.array.resize(OdUInt32(count));
  } else {
    const OdGsBaseModel& model = *baseModel();
    MetafileArray entries;
    entries.resize(OdUInt32(count));
    for (OdUInt32 i = 0; i < OdUInt32(count); ++i) {
      if (shared.viewList().count(i) == 0 || i >= model.viewPropsCount() ||
          !model.viewProps(i).isValid())
        continue;
      const OdInt32 type = model.viewProps(i).regenKind;
      if (m_metafile.mode & kSlotArray) {
        const OdUInt32 index = OdUInt32(type - 2);
        if (index < m_metafile.array.length())
          entries[i] = m_metafile.array[index];
      } else if ((m_metafile.mode & kSlotRegenTypeBits) == regenTypeBit(type)) {
        entries[i] = m_metafile.single;
      }
    }
    // The new entries already hold their references, so recordings carried over survive the
    // clearing.
    m_metafile.clear();
    m_metafile.array = entries;
  }
  m_metafile.mode = kSlotArray | kSlotPerViewport;
}

// Tries to bring back a recording set aside before a full regeneration. The device must be of the
// same class as then, and the view properties the recording depends on must match between the
// saved record and the current one. A match is filed through setMetafile as if it had just been
// made.
bool OdGsEntityNode::reuseHeldMetafile(OdGsUpdateContext& context) {
  const OdGsContainerNode::HeldViewState* held = context.sharedData().heldViewState();
  OdGsViewImpl& view = context.view();
  const MetafileSlot& heldSlot = heldMetafileSlot();
  if (!heldSlot.hasContent() || !held || !view.baseDevice() ||
      view.baseDevice()->getRxClass() != held->deviceClass)
    return false;
  OdGsBaseModel* model = baseModel();
  const OdUInt32 id = view.localViewId(model);
  if (!model->isViewPropsValid(id))
    return false;
  const OdGsBaseModel::ViewPropsRecord& current = model->viewProps(id);
  const auto& saved = held->records;
  MetafilePtr found;
  // The candidate is taken by value, since the frozen-layer test may exchange it for a narrowed
  // copy and the held slot has to stay as it was.
  const auto fits = [&](MetafilePtr candidate, const OdGsBaseModel::ViewPropsRecord& record) {
    if (candidate.isNull() || !record.isValid() ||
        !propsCompatible(candidate->m_awareFlags, current, record) ||
        !frozenLayersCompatible(candidate, record.frozenLayers, current.frozenLayers))
      return false;
    found = candidate;
    return true;
  };
  const OdUInt8 mode = heldSlot.mode;
  if (!(mode & kSlotArray)) {
    // A recording that depends on its viewport is not carried over; any other single one is
    // compared with the first saved record only.
    const MetafilePtr& single = heldSlot.single;
    if (!single.isNull() && !(single->m_awareFlags & kAwareViewport) && !saved.isEmpty())
      fits(single, saved[0]);
  } else if (!(mode & kSlotPerViewport)) {
    const OdUInt32 index = OdUInt32(view.regenerationKind() - 2);
    if (index < heldSlot.array.length()) {
      // Recordings by type do not say which viewport they were made for, so any saved record that
      // fits is accepted.
      for (const OdGsBaseModel::ViewPropsRecord& record : saved) {
        if (fits(heldSlot.array[index], record))
          break;
      }
    }
  } else if (heldSlot.array.length() == saved.length()) {
    // Entry i was made under saved record i, which is why this branch needs both arrays to be of
    // equal length.
    for (OdUInt32 i = 0; i < saved.length() && found.isNull(); ++i) {
      const MetafilePtr& entry = heldSlot.array[i];
      if (!entry.isNull() && !(entry->m_awareFlags & kAwareViewport))
        fits(entry, saved[i]);
    }
  }
  if (found.isNull())
    return false;
  setMetafile(context, found.get());
  model->addReusedMetafile();
  return true;
}

// Leaves early when a recording can be reused; otherwise draws the entity, files the result, tells
// the affected views which area to redraw and corrects the spatial index. The order matters: the
// old extents are read before they are overwritten, and the index is adjusted last.
void OdGsEntityNode::update(OdGsUpdateContext& context, OdGsContainerNode* parent,
                            OdSiSpatialIndex* spatialIndex) {
  // A pass with the inherit flag concerns only entities whose last drawing used the regeneration
  // option.
  if ((context.flags() & OdGsUpdateContext::kInheritFlag) && !hasFlag(kRegenOptionUsed))
    return;
  OdGsBaseModel* model = baseModel();
  OdGsViewImpl& view = context.view();
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  const OdUInt32 id = view.localViewId(model);
  model->applyChangedLayers(view.baseDevice());
  // Remembers whether this view had a recording before the lookups below, which may borrow one or
  // restore a held one.
  const MetafilePtr before(getMetafile(view, nullptr, false));

  const bool vpOnly = vectorizer.deviceQueryA();
  if (vpOnly && m_metafile.hasContent()) {
    // When the device wants recordings for each viewport alone, an entry not made with that
    // dependency is dropped, so it is drawn again for this viewport.
    makePerViewport(context);
    if (id < m_metafile.array.length() && !m_metafile.array[id].isNull() &&
        !(m_metafile.array[id]->m_awareFlags & kAwareViewport))
      m_metafile.array[id] = MetafilePtr();
  }

  const bool topLevel = parent || !vectorizer.currentDrawableDesc();
  // An entity that used the regeneration option is drawn anew each time, except while selecting,
  // where an existing recording is good enough.
  if (!hasFlag(kRegenOptionUsed) || (view.viewFlags() & OdGsViewImpl::kSelecting)) {
    if (getMetafile(view, &context, !vpOnly) || reuseHeldMetafile(context)) {
      // The view had nothing for this entity until now, so its area must be redrawn although
      // nothing was regenerated.
      if (before.isNull() && hasFlag(kExtentsValid) && topLevel)
        view.invalidateExtents(m_extents, maxLineweightUsed());
      if (spatialIndex && !hasFlag(kInSpatialIndex) && !isEmpty()) {
        spatialIndex->insert(this);
        setFlags(kInSpatialIndex);
      }
      return;
    }
  }

  // Regenerate into a fresh recording, portion by layer.
  OdGsExtAccum& accumulator = vectorizer.regenAccumulator();
  // The accumulator is shared through the vectorizer; without this reset the extents and
  // lineweight read afterwards would include earlier entities.
  accumulator.setExtents(OdGeExtents3d());
  accumulator.setMaxLineweightIndex(0);
  // Has to come before the reset below, which wipes the flags left by the previous drawing.
  if (vectorizer.awareFlags() & kAwareFrozenLayers)
    vectorizer.setAllTraitsChanged();
  vectorizer.setAwareFlags(0);
  if (parent && context.sharedData().mtContext() && isDrawableById())
    odgsSetStubFlags(drawableId(), OdGsStubQueries::kNoLock);
  MetafilePtr recorded = OdRxObjectImpl<Metafile>::createObject();
  // Ends the portions on every way out of the block, also when drawing throws, so the vectorizer
  // does not go on writing into a recording that is being released.
  struct PortionScope {
    OdGsBaseVectorizer& vectorizer;
    ~PortionScope() { vectorizer.endPortions(); }
  };
  {
    const OdGiDrawablePtr drawable = underlyingDrawable();
    PortionScope portions{vectorizer};
    const OdGsBaseVectorizer::RecordingNodeScope recording(vectorizer, this);
    vectorizer.beginPortions(&recorded->m_first);
    if (!drawable.isNull()) {
      if (!(context.flags() & OdGsUpdateContext::kHighlightWhole) &&
          (hasFlag(kHighlighted) || vectorizer.highlightBranch())) {
        OdGiLocalDrawableDesc desc(vectorizer.drawableDescSlot());
        desc.m_persistId = drawableId();
        desc.m_pDrawable = drawable.get();
        OdGsHighlightScope scope(*this, vectorizer);
        vectorizer.worldGeometry().draw(drawable.get());
      } else {
        vectorizer.worldGeometry().draw(drawable.get());
      }
    }
  }
  // Nothing has been stored yet: after an abort the slot, extents and flags of the node are as
  // they were before the drawing, and the partial recording is released.
  if (vectorizer.regenAbort())
    return;

  const OdGeExtents3d previous = hasFlag(kExtentsValid) ? m_extents : OdGeExtents3d();
  // What the drawing asked of the view becomes the recording's dependencies. The regeneration
  // option is taken from the vectorizer's state instead of the collected flags. A device that
  // records per viewport, or a model with more than one module, adds a dependency the drawing
  // itself did not report.
  OdUInt32 aware = vectorizer.awareFlags() & ~OdUInt32(kAwareRegenOption);
  const bool regenOption = (vectorizer.stateFlags() & OdGsBaseVectorizer::kRegenOption) != 0;
  if (regenOption)
    aware |= kAwareRegenOption;
  if (vpOnly)
    aware |= kAwareViewport;
  if (model->modules().length() > 1)
    aware |= kAwareViewModule;
  setFlags(kRegenOptionUsed, regenOption);

  MetafilePtr result;
  const bool drewSomething = recorded->hasGeometry();
  if (!drewSomething && !recorded->namesLayer())
    recorded->m_first.layer = vectorizer.frozenLayerNode();
  if (!drewSomething) {
    // Nothing drawn on a layer that hid it (frozen): the recording keeps the layer, so that the
    // layer's next change makes it again.
    if (!recorded->namesLayer())
      result = sharedEmptyMetafile(aware);
    setFlags(kExtentsValid, false);
  }
  // Still null when something was drawn, when an empty recording names a layer, or when its flags
  // are not shareable. The fresh recording is then the one to keep.
  if (result.isNull()) {
    result = recorded;
    result->m_awareFlags = aware;
    OdGeExtents3d drawn;
    const bool hasExtents = accumulator.getExtents(drawn);
    result->m_extents = hasExtents ? drawn : OdGeExtents3d();
  }
  // Must be read before the new recording goes into the slot.
  const bool hadContent = m_metafile.hasContent();
  setMetafile(context, result.get());

  const OdInt32 lineweightIndex = accumulator.maxLineweightIndex();
  const bool recordedExtents = result->m_extents.isValidExtents();
  if (recordedExtents && topLevel) {
    const OdInt32 lineweight = lineweightByIndex(lineweightIndex);
    view.invalidateExtents(result->m_extents, lineweight);
    const OdGsContainerNode::ViewCounter& views = context.sharedData().viewList();
    // A first recording filed by type serves all views of that type at once. Their own updates
    // will find it already present and will not ask for a redraw, so their areas are invalidated
    // here.
    if (!hadContent && (m_metafile.mode & kSlotRegenTypeBits) && views.nonZeroCount() > 1) {
      for (const OdGsBaseModel::ViewRef& ref : model->views()) {
        const OdUInt32 other = ref.view->localViewId(model);
        if (other != id && views.count(other) != 0 &&
            ref.view->regenerationKind() == view.regenerationKind())
          ref.view->invalidateExtents(result->m_extents, lineweight);
      }
    }
  }

  // With a single recording its extents and lineweight replace the node's values and may shrink
  // them. With several, the extents become the union over all entries, and the lineweight index is
  // only raised, as the entries do not store their own.
  if (!(m_metafile.mode & kSlotArray) || m_metafile.array.length() < 2) {
    m_extents = result->m_extents;
    recomputeExtentFlags();
    setFlags(kLineweightIndexMask, false);
    setFlags(OdUInt32(lineweightIndex) << kLineweightIndexShift);
  } else {
    OdGeExtents3d merged;
    for (const MetafilePtr& entry : m_metafile.array) {
      if (!entry.isNull() && entry->m_extents.isValidExtents())
        merged.addExt(entry->m_extents);
    }
    m_extents = merged;
    recomputeExtentFlags();
    raiseLineweightIndex(lineweightIndex);
  }
  // A node erased while it was drawn leaves the index with its container's next update.
  if (spatialIndex && !hasFlag(kPendingRemoval))
    updateSpatialIndex(*spatialIndex, previous);
}

// Only a hint to the processor cache, without effect on results. It works in two steps: the
// recording itself first, then, in a later call with device set, the geometry, whose address can
// only be read from the recording. Array slots are left alone.
void OdGsEntityNode::prefetchRecording(bool device) const noexcept {
  const Metafile* single = m_metafile.single.get();
  if ((m_metafile.mode & kSlotArray) || !single)
    return;
  if (!device) {
    __builtin_prefetch(single);
    __builtin_prefetch(&single->m_first);
    return;
  }
  // The device geometry's records are mostly cut from its allocator right behind it.
  const char* geometry = reinterpret_cast<const char*>(single->m_first.geometry.get());
  if (!geometry)
    return;
  // Touches four 64-byte lines, at offsets 0, 64, 128 and 192.
  for (int line = 0; line < 4; ++line)
    __builtin_prefetch(geometry + 64 * line);
}

// Plays what is recorded and never draws the entity itself, so a node that was not updated for
// this view shows nothing unless another viewport's recording fits.
void OdGsEntityNode::display(OdGsDisplayContext& context) {
  if (hasFlag(kSkipDisplay))
    return;
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  const Metafile* metafile = getMetafile(vectorizer.view(), nullptr, true);
  if (!metafile)
    return;
  OdGiLocalDrawableDesc desc(vectorizer.drawableDescSlot());
  describe(desc);
  // A highlight on the node, on a branch or inherited from the vectorizer skips the one-pixel
  // shortcut, so that the portions are played in full within the highlight scope.
  if (vectorizer.isHighlighted() || hasFlag(kHighlighted) || highlightBranch() ||
      vectorizer.highlightBranch()) {
    OdGsHighlightScope scope(*this, vectorizer);
    metafile->play(vectorizer, 0);
  } else if (!metafile->playAsPixel(vectorizer, maxLineweightUsed())) {
    metafile->play(vectorizer, 0);
  }
}

void OdGsEntityNode::select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) {
  const Metafile* metafile = getMetafile(vectorizer.view(), nullptr, true);
  if (!metafile)
    return;
  if (mode == 2) {
    // In mode 2 two state bits turn recordings away by their aware flags: one those with
    // kAwareUnbounded, the other those without kAwareSectionable.
    const OdUInt32 state = vectorizer.stateFlags();
    if ((state & 0x80000) && (metafile->m_awareFlags & kAwareUnbounded))
      return;
    if ((state & 0x100000) && !(metafile->m_awareFlags & kAwareSectionable))
      return;
  }
  OdGiLocalDrawableDesc desc(vectorizer.drawableDescSlot());
  describe(desc);
  // Playing may change the marker, so it is put back for whatever the vectorizer handles next.
  const OdGsMarker marker = vectorizer.selectionMarker();
  metafile->play(vectorizer, mode);
  vectorizer.subEntityTraits().setSelectionMarker(marker);
}

// Leaves its result in the kNotHit flag. A recording without valid extents that is not marked
// unbounded counts as not hit straight away. In the drawing pass the recording is played in mode 1
// under the entity's own descriptor, and the flag tells whether any portion was played.
void OdGsEntityNode::hitTest(OdGsBaseVectorizer& vectorizer) {
  const Metafile* metafile = getMetafile(vectorizer.view(), nullptr, true);
  if (metafile && !hasFlag(kExtentsValid) && !(metafile->m_awareFlags & kAwareUnbounded)) {
    setFlags(kNotHit);
    return;
  }
  const bool drawingPass = vectorizer.deviceQueryC();
  if (drawingPass && metafile) {
    OdGiLocalDrawableDesc desc(vectorizer.drawableDescSlot());
    describe(desc);
    const OdGiDrawablePtr drawable = underlyingDrawable();
    const OdUInt32 traitsFlags =
        drawable.isNull() ? 0 : vectorizer.resetTraitsForDrawable(drawable.get());
    constexpr OdUInt32 kSkipped = 0x85;
    // All three bits of 0x85 must be set for the entity to be skipped: traits flags of 0x84 still
    // play, 0x85 do not.
    const bool drawn = (traitsFlags & kSkipped) != kSkipped && metafile->play(vectorizer, 1);
    setFlags(kNotHit, !drawn);
    return;
  }
  if (!drawingPass || !metafile || metafile->wouldPlay(vectorizer, 1)) {
    setFlags(kNotHit, false);
    // Drawn under its own descriptor with its traits, so that a hit names the entity.
    if (const OdGiDrawablePtr drawable = underlyingDrawable())
      vectorizer.draw(drawable.get());
    return;
  }
  setFlags(kNotHit);
}

bool OdGsEntityNode::hitTest(OdGsBaseVectorizer&, OdSiSelBaseVisitor&, OdInt32) {
  return false;
}

namespace {

bool drawsOnLayer(const OdGsEntityNode::Metafile* metafile, const OdGsLayerNode* layer) {
  for (auto* portion = metafile ? &metafile->m_first : nullptr; portion; portion = portion->next) {
    if (portion->layer == layer)
      return true;
  }
  return false;
}

// Empties the slot when a recording in it has a portion on the layer.
void dropSlotOnLayer(OdGsEntityNode::MetafileSlot& slot, const OdGsLayerNode* layer) {
  bool found = drawsOnLayer(slot.single.get(), layer);
  for (const OdGsEntityNode::MetafilePtr& entry : slot.array)
    found = found || drawsOnLayer(entry.get(), layer);
  if (found)
    slot.clear();
}

} // namespace

// The held slot is searched too, because its recordings also refer to layer nodes. One match
// empties the whole slot, including entries that do not draw on the layer.
void OdGsEntityNode::dropRecordingsOnLayer(const OdGsLayerNode* layer) {
  dropSlotOnLayer(m_metafile, layer);
  if (m_extras) {
    dropSlotOnLayer(m_extras->held, layer);
    dropEmptyExtras();
  }
}

void OdGsEntityNode::applyLayerChanges(OdGsViewImpl& view) {
  // This reference keeps the recording alive, and its address comparable, while the slot's entries
  // are cleared below.
  const MetafilePtr metafile(getMetafile(view, nullptr, false));
  const OdUInt32 id = view.localViewId(baseModel());
  if (!metafile.isNull() && metafile->layersStale(id)) {
    // The area is invalidated while the extents are still at hand, since the next update will no
    // longer know where the dropped recording drew.
    if (metafile->m_extents.isValidExtents())
      view.invalidateExtents(metafile->m_extents, maxLineweightUsed());
    if (m_metafile.mode & kSlotArray) {
      // Viewports can share one recording, so every entry that points to it is cleared and not
      // just this view's.
      for (MetafilePtr& entry : m_metafile.array) {
        if (entry.get() == metafile.get())
          entry = MetafilePtr();
      }
    } else {
      m_metafile.clear();
    }
  }
  checkHeldMetafile();
}

// Without a view the box of the whole entity is returned, even an unbounded one. With a view it is
// the box of the recording that view uses, and a view that is not an OdGsViewImpl raises
// eNotThatKindOfClass.
bool OdGsEntityNode::viewExtents(const OdGsView* view, OdGeExtents3d& extents) const {
  if (!view) {
    if (!hasFlag(kExtentsValid))
      return false;
    extents = m_extents;
    return true;
  }
  auto* viewImpl = dynamic_cast<OdGsViewImpl*>(const_cast<OdGsView*>(view));
  if (!viewImpl)
    throw OdError(eNotThatKindOfClass);
  // Casting const away is harmless to the node here: with a null context and check off, the lookup
  // only reads the slot.
  const Metafile* metafile =
      const_cast<OdGsEntityNode*>(this)->getMetafile(*viewImpl, nullptr, false);
  if (!metafile || !metafile->m_extents.isValidExtents())
    return false;
  extents = metafile->m_extents;
  return true;
}

bool OdGsEntityNode::hasStaleLayers(OdGsViewImpl& view) const {
  const Metafile* metafile = const_cast<OdGsEntityNode*>(this)->getMetafile(view, nullptr, false);
  return metafile && metafile->layersStale(view.localViewId(baseModel()));
}

// A node not yet in the index is inserted as soon as it has content. One already there is removed
// and inserted again only if its box changed or its validity flipped.
void OdGsEntityNode::updateSpatialIndex(OdSiSpatialIndex& index, const OdGeExtents3d& previous) {
  if (!hasFlag(kInSpatialIndex)) {
    if (!isEmpty()) {
      index.insert(this);
      setFlags(kInSpatialIndex);
    }
    return;
  }
  const bool wasValid = previous.isValidExtents();
  const bool isValid = hasFlag(kExtentsValid);
  if (wasValid == isValid && (!isValid || (previous.minPoint().isEqualTo(m_extents.minPoint()) &&
                                           previous.maxPoint().isEqualTo(m_extents.maxPoint()))))
    return;
  // The index finds the entry where it was.
  const OdGeExtents3d current = m_extents;
  // The node has to show its old box and flags while it is removed. The current flags are saved
  // for that time and restored by clearing both bits first, as setFlags only adds.
  const OdUInt32 kept = flags() & (kExtentsValid | kUnboundedExtents);
  m_extents = previous;
  recomputeExtentFlags();
  index.remove(this);
  m_extents = current;
  setFlags(kExtentsValid | kUnboundedExtents, false);
  setFlags(kept);
  // A node that became empty stays out, and clearing the flag lets a later update insert it again.
  if (!isEmpty())
    index.insert(this);
  else
    setFlags(kInSpatialIndex, false);
}

// Gives null for a missing drawable and for one whose attributes lack bit 0x1, so callers have to
// test the result.
OdGsEntityNode* OdGsEntityNode::createEntityNode(OdGsBaseModel* model,
                                                 const OdGiDrawable* drawable) {
  if (!drawable)
    return nullptr;
  const OdUInt32 attributes = drawable->setAttributes(nullptr);
  if (!(attributes & 0x1))
    return nullptr;
  // Block references are cached as references where the device keeps block contents.
  if (model && (attributes & 0x4)) {
    const OdGsBaseVectorizeDevice* device = model->firstViewDevice();
    // The reference factory may decline by returning null, and the drawable then gets a plain
    // entity node like any other.
    if (device && (device->flags() & OdGsBaseVectorizeDevice::kModelFlag6))
      if (OdGsBlockReferenceNode* reference =
              OdGsBlockReferenceNode::createBlockReferenceNode(model, drawable))
        return reference;
  }
  return new OdGsEntityNode(model, drawable);
}
