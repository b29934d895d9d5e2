#include "graphics/system/nodes/OdGsContainerNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "spatialindex/OdSiSpatialIndex.h"

OD_RX_DEFINE_CLASS(OdGsContainerNode, OdGsNode, nullptr)

void OdGsContainerNode::ViewCounter::addRef(OdUInt32 viewportId) {
  if (viewportId >= m_counts.length()) {
    m_counts.resize(viewportId + 1, 0);
    ++m_nNonZero;
  } else if (m_counts[viewportId] == 0) {
    ++m_nNonZero;
  }
  ++m_counts[viewportId];
}

void OdGsContainerNode::ViewCounter::release(OdUInt32 viewportId) {
  if (viewportId >= m_counts.length())
    throw OdError(eInvalidIndex);
  if (--m_counts[viewportId] == 0 && --m_nNonZero == 0)
    m_counts.clear();
}

OdGsContainerNode::OdGsContainerNode(OdGsBaseModel* model, OdGiDrawable* block)
    : OdGsNode(model, block),
      m_spatialIndex(OdSiSpatialIndex::createObject(false, 0, 30, 20, 1e-10)) {
  setFlags(kContainerNode);
  if (block)
    setToDrawable(block);
}

OdGsContainerNode::~OdGsContainerNode() = default;

bool OdGsContainerNode::extents(OdGeExtents3d& extents) const {
  if (!m_extents.isValidExtents())
    return false;
  extents = m_extents;
  return true;
}

void OdGsContainerNode::invalidate(OdGsContainerNode*, OdGsViewImpl* view, OdUInt32 mask) {
  if (view) {
    const OdUInt32 id = baseModel() ? baseModel()->localViewId(view) : 0;
    if ((viewportState(id) & mask & ~kViewportInvalid) == 0)
      return;
    setViewportAwareness(id, kAwareEverything);
    setViewportValid(false);
    return;
  }
  m_viewportState.clear();
  setFlags(kListBuilt, false);
  m_spatialIndex->clear();
  m_extents = OdGeExtents3d();
}

void OdGsContainerNode::applyLayerChanges(OdGsViewImpl&) {
  setViewportValid(false);
}

void OdGsContainerNode::growViewportState(OdUInt32 viewportId) {
  if (viewportId >= m_viewportState.length())
    m_viewportState.resize(viewportId + 1, 0xFFFFFFFF);
}

void OdGsContainerNode::setViewportAwareness(OdUInt32 viewportId, OdUInt32 awareness) {
  growViewportState(viewportId);
  OdUInt32& word = m_viewportState[viewportId];
  word = (word & kViewportInvalid) | (awareness & ~kViewportInvalid);
}

void OdGsContainerNode::setViewportValid(bool) {
  for (OdUInt32& word : m_viewportState)
    word |= kViewportInvalid;
}

void OdGsContainerNode::setViewportValid(bool valid, OdUInt32 viewportId) {
  growViewportState(viewportId);
  OdUInt32& word = m_viewportState[viewportId];
  word = valid ? (word & ~kViewportInvalid) : (word | kViewportInvalid);
}

bool OdGsContainerNode::needsUpdate(OdUInt32 viewportId) const {
  if (viewportId >= m_viewportState.length())
    return true;
  const OdUInt32 word = m_viewportState[viewportId];
  if (word & kViewportInvalid)
    return true;
  const OdGsBaseModel* model = baseModel();
  return model && viewportId < model->viewPropsCount() &&
         (word & model->viewChanges(viewportId) & ~kViewportInvalid) != 0;
}
