/*
 * Turns the drawing of a block into a linked list of entity nodes. Each nested drawable is
 * compared with the node at a cursor in the old list: a match keeps that node and moves the cursor
 * on, and anything else gets a new node linked in before the cursor. The tail is the last node
 * placed, and what lies from the cursor on when drawing ends has not been met and is taken off
 * with cutRest. The updating variant also updates the nodes as they are met and gathers their
 * flags, extents and lineweights.
 */
#include "graphics/system/update/OdGsRegenDrawers.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"

// --- WorldDrawDummy ------------------------------------------------------------------------------

void WorldDrawDummy::draw(const OdGiDrawable* drawable) {
  if (drawable && !(drawable->setAttributes(nullptr) & 0x10))
    drawNested(drawable);
}

// --- WorldDrawRegen ------------------------------------------------------------------------------

WorldDrawRegen::WorldDrawRegen(OdGsBaseVectorizer& vectorizer, OdGsBaseModel* model,
                               OdGsEntityNode** listHead)
    : WorldDrawDummy(vectorizer), m_pModel(model), m_pListHead(listHead), m_pCursor(*listHead) {}

// No match once the old list is used up, so the remaining drawables get new nodes. Persistent
// drawables compare by id because the same object may be opened at another address.
bool WorldDrawRegen::cursorMatches(const OdGiDrawable* drawable) const {
  // By id for persistent drawables, else by the drawable itself.
  if (!m_pCursor)
    return false;
  if (m_pCursor->isDrawableById())
    return drawable->isPersistent() && m_pCursor->drawableId() == drawable->id();
  return m_pCursor->drawableKey() == drawable;
}

// The cursor does not move: with A placed and the cursor on B, linking N gives A, N, B, and B can
// still match the next drawable.
void WorldDrawRegen::link(OdGsEntityNode* node) {
  node->setNextEntity(m_pCursor);
  if (m_pTail)
    m_pTail->setNextEntity(node);
  else
    *m_pListHead = node;
  m_pTail = node;
}

// With A, B, C listed and only A and B met, the list ends at B and C is handed back, still chained
// to its followers. If nothing was placed the list becomes empty. The caller must dispose of the
// returned nodes.
OdGsEntityNode* WorldDrawRegen::cutRest() noexcept {
  OdGsEntityNode* rest = m_pCursor;
  if (m_pTail)
    m_pTail->setNextEntity(nullptr);
  else
    *m_pListHead = nullptr;
  m_pCursor = nullptr;
  return rest;
}

void WorldDrawRegen::takeThreadFlag(OdGsEntityNode& node, const OdGiDrawable* drawable) {
  node.setFlags(OdGsEntityNode::kSingleThreadOnly, !(drawable->regenFlags() & 0x2));
}

// Needs a tail, so call it only after a node was placed.
void WorldDrawRegen::countTail() noexcept {
  ++m_nCount;
  if (m_pTail->hasFlag(OdGsEntityNode::kSingleThreadOnly))
    ++m_nSingleThread;
}

// The node is not linked yet: the caller must link it or drop it.
OdGsEntityNode* WorldDrawRegen::makeNode(const OdGiDrawable* drawable) {
  OdGsEntityNode* node = OdGsEntityNode::createEntityNode(m_pModel, drawable);
  if (!node)
    return nullptr;
  node->setToDrawable(const_cast<OdGiDrawable*>(drawable));
  node->setFlags(OdGsEntityNode::kInContainerList);
  takeThreadFlag(*node, drawable);
  return node;
}

// Only the cursor node is tried, without looking ahead. If the old list is A, B, C and the block
// now draws A, C, then A is kept, C gets a new node before B, and cutRest returns the old B and C.
bool WorldDrawRegen::drawNested(const OdGiDrawable* drawable) {
  if (cursorMatches(drawable)) {
    m_pTail = m_pCursor;
    m_pCursor = m_pCursor->nextEntity();
  } else {
    OdGsEntityNode* node = makeNode(drawable);
    if (!node)
      return false;
    link(node);
  }
  countTail();
  return true;
}

// --- WorldDrawRegenUpdate ------------------------------------------------------------------------

WorldDrawRegenUpdate::WorldDrawRegenUpdate(OdGsUpdateContext& context, OdGsBaseModel* model,
                                           OdGsEntityNode** listHead,
                                           OdSiSpatialIndex* spatialIndex)
    : WorldDrawRegen(context.vectorizer(), model, listHead),
      m_viewIsLast(context.sharedData().viewIsLast()), m_pSpatialIndex(spatialIndex),
      m_context(context), m_viewportId(context.view().localViewId(model)) {}

bool WorldDrawRegenUpdate::updateListedNode(OdGsEntityNode& node) {
  node.update(m_context, nullptr, m_pSpatialIndex);
  OdGsUpdateState* state = m_context.currentState();
  // A void or cancelled state leaves the node's results incomplete, so only the vectorizer's flags
  // are taken.
  if (state && (!state->isValid() || state->isCancelled())) {
    m_awareFlags |= m_vectorizer.awareFlags();
    return false;
  }
  m_awareFlags |= node.awareFlags(m_viewportId);
  if (node.lineweightIndex() > m_maxLineweightIndex)
    m_maxLineweightIndex = node.lineweightIndex();
  OdGeExtents3d extents;
  if (node.viewExtents(nullptr, extents) && extents.isValidExtents())
    m_extents.addExt(extents);
  return true;
}

bool WorldDrawRegenUpdate::drawNested(const OdGiDrawable* drawable) {
  if (cursorMatches(drawable)) {
    OdGsEntityNode* node = m_pCursor;
    // Taken again on reuse, before the update and the count, since the drawable's flags may have
    // changed.
    takeThreadFlag(*node, drawable);
    updateListedNode(*node);
    m_pTail = node;
    m_pCursor = node->nextEntity();
    countTail();
    return true;
  }
  OdGsEntityNode* node = makeNode(drawable);
  if (!node)
    return false;
  if (updateListedNode(*node) && node->isEmpty()) {
    const OdUInt32 aware = node->awareFlags(m_viewportId);
    // An empty node goes only if its emptiness holds for other views too: it must not depend on
    // the regeneration option, and either this is the last view or it depends on nothing but
    // regeneration type and render mode.
    if (!(aware & kAwareRegenOption) &&
        (m_viewIsLast || (aware & ~OdUInt32(kAwareRegenType | kAwareRenderMode)) == 0)) {
      // Never counted: only the list's counts of listed nodes change.
      m_droppedAwareFlags |= aware;
      dropEntityNode(node, m_pSpatialIndex);
      m_listChanged = true;
      return false;
    }
  }
  link(node);
  countTail();
  return true;
}

void dropEntityNode(OdGsEntityNode* node, OdSiSpatialIndex* spatialIndex) {
  // Leaves the index while the flag is still set, so that the index keeps no pointer to a deleted
  // node.
  if (node->hasFlag(OdGsEntityNode::kInSpatialIndex) && spatialIndex)
    spatialIndex->remove(node);
  node->setFlags(OdGsEntityNode::kInSpatialIndex | OdGsEntityNode::kInContainerList, false);
  node->destroySubitems();
  if (OdGsBaseModel* model = node->baseModel())
    model->deleteNode(node);
  else
    delete node;
}
