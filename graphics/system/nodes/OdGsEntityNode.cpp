#include "graphics/system/nodes/OdGsEntityNode.h"

#include "graphics/system/device/OdGsLineweight.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/nodes/OdGsNodeAllocator.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"

#include <map>

OD_RX_DEFINE_CLASS(OdGsEntityNode, OdGsNode, nullptr)

// --- Recordings ---------------------------------------------------------------------------------

void* OdGsEntityNode::Metafile::operator new(std::size_t size) {
  return odgsAllocRecording(size);
}

void OdGsEntityNode::Metafile::operator delete(void* block) noexcept {
  odgsReleaseRecording(block);
}

OdGsEntityNode::Metafile::~Metafile() {
  LayerPortion* portion = m_first.next;
  while (portion) {
    LayerPortion* next = portion->next;
    delete portion;
    portion = next;
  }
}

OdGsEntityNode::Metafile::LayerPortion& OdGsEntityNode::Metafile::appendPortion() {
  LayerPortion* last = &m_first;
  while (last->next)
    last = last->next;
  last->next = new LayerPortion;
  return *last->next;
}

bool OdGsEntityNode::Metafile::hasGeometry() const {
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (!portion->geometry.isNull())
      return true;
  }
  return false;
}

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

bool OdGsEntityNode::Metafile::layersStale(OdUInt32 viewportId) const {
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (portion->layer && !portion->layer->hasValidTraits(viewportId))
      return true;
  }
  return false;
}

bool OdGsEntityNode::Metafile::hasPerViewportLayer() const {
  for (const LayerPortion* portion = &m_first; portion; portion = portion->next) {
    if (portion->layer && portion->layer->hasFlag(OdGsLayerNode::kHiddenInSomeView))
      return true;
  }
  return false;
}

void OdGsEntityNode::MetafileSlot::clear() {
  if (!hasContent())
    return;
  single.release();
  array.clear();
  mode = 0;
}

OdGsEntityNode::MetafilePtr OdGsEntityNode::sharedEmptyMetafile(OdUInt32 awareFlags) {
  constexpr OdUInt32 kShareable = kAwareRegenType | kAwareRenderMode | kAwareFrozenLayers;
  if (awareFlags & ~kShareable)
    return MetafilePtr();
  static OdMutexAux lock;
  // Kept for the process: the recordings are never destroyed.
  static auto* shared = new std::map<OdUInt32, Metafile*>;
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
  m_highlightBranch.release();
}

bool OdGsEntityNode::extents(OdGeExtents3d& extents) const {
  if (!hasFlag(kExtentsValid) || hasFlag(kUnboundedExtents))
    return false;
  extents = m_extents;
  return true;
}

void OdGsEntityNode::invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) {
  if (!view) {
    m_metafile.clear();
    if (parent)
      parent->setFlags(kInvalid);
  } else if (!(m_metafile.mode & kSlotArray) && !(m_metafile.mode & kSlotRegenTypeBits)) {
    if (!m_metafile.single.isNull() && (m_metafile.single->m_awareFlags & mask))
      m_metafile.clear();
  } else if (m_metafile.mode & kSlotPerViewport) {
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

void OdGsEntityNode::highlight(bool on, bool whole) {
  OdGsNode::highlight(on, whole);
  if (!m_highlightBranch.isNull() && !(on && !whole))
    m_highlightBranch.release();
}

OdInt32 OdGsEntityNode::maxLineweightUsed() const {
  return lineweightByIndex(lineweightIndex());
}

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

void OdGsEntityNode::switchToArray(MetafileSlot& slot) {
  if (slot.mode & kSlotArray)
    return;
  MetafilePtr single = slot.single;
  const OdUInt8 typeBits = slot.mode & kSlotRegenTypeBits;
  slot.single.release();
  slot.array.clear();
  if (typeBits && !single.isNull()) {
    const OdUInt32 index = (typeBits & kSlotRegenType4) ? 2 : (typeBits & kSlotRegenType3) ? 1 : 0;
    slot.array.resize(index + 1);
    slot.array[index] = single;
  } else {
    slot.mode = 0;
  }
  slot.mode |= kSlotArray;
}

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
    m_metafile.clear();
    m_metafile.single = metafile;
  }
  if (metafile) {
    m_metafile.mode |= bit;
    if (metafile->m_awareFlags & kAwareRegenType)
      m_metafile.mode |= kSlotRegenTypeAware;
  }
}

void OdGsEntityNode::setViewportMetafile(OdUInt32 viewportId, Metafile* metafile) {
  switchToArray(m_metafile);
  if (m_metafile.array.length() <= viewportId)
    m_metafile.array.resize(viewportId + 1);
  m_metafile.array[viewportId] = metafile;
}

int OdGsEntityNode::holdMetafile() {
  releaseHeldMetafile();
  m_heldMetafile.mode = m_metafile.mode;
  m_heldMetafile.single = m_metafile.single;
  m_heldMetafile.array = m_metafile.array;
  m_metafile.single.release();
  m_metafile.array.clear();
  m_metafile.mode = 0;
  const int kept = validateHeld();
  if (OdGsBaseModel* model = baseModel())
    model->addHeldMetafiles(kept);
  return kept;
}

int OdGsEntityNode::validateHeld() {
  if (m_heldMetafile.mode & kSlotArray) {
    int kept = 0;
    for (MetafilePtr& entry : m_heldMetafile.array) {
      if (entry.isNull())
        continue;
      if (entry->layersValid())
        ++kept;
      else
        entry.release();
    }
    if (kept == 0) {
      m_heldMetafile.array.clear();
      m_heldMetafile.mode = 0;
    }
    return kept;
  }
  if (m_heldMetafile.single.isNull())
    return 0;
  if (!m_heldMetafile.single->layersValid()) {
    m_heldMetafile.clear();
    return 0;
  }
  return 1;
}

void OdGsEntityNode::releaseHeldMetafile() {
  m_heldMetafile.clear();
}

void OdGsEntityNode::checkHeldMetafile() {
  if (m_heldMetafile.hasContent())
    validateHeld();
}

void OdGsEntityNode::recomputeExtentFlags() {
  const bool valid = m_extents.isValidExtents();
  setFlags(kExtentsValid, valid);
  const OdGePoint3d& lo = m_extents.minPoint();
  const OdGePoint3d& hi = m_extents.maxPoint();
  setFlags(kUnboundedExtents, valid && (lo.x <= -1e10 || lo.y <= -1e10 || lo.z <= -1e10 ||
                                        hi.x >= 1e10 || hi.y >= 1e10 || hi.z >= 1e10));
}

void OdGsEntityNode::raiseLineweightIndex(OdInt32 index) {
  if (index != 0 && lineweightIndex() < index) {
    setFlags(kLineweightIndexMask, false);
    setFlags(OdUInt32(index) << kLineweightIndexShift);
  }
}
