/*
 * Builds, updates, draws and hit-tests the contents of block references. OdGsReferenceImpl owns a
 * list of entity nodes, which it fills by letting the block draw itself into a regeneration
 * drawer, and an optional spatial index over that list. OdGsSharedRefDefinition wraps one such
 * list so that several references can use it, remembering its extents, lineweight and awareness
 * per view. OdGsSharedReferenceImpl adds a placement and forwards to the definition. Results
 * travel upward through update states: a child state collects them and its completion callback
 * stores them or marks the parent invalid. In a multithreaded run one thread claims a definition
 * and the others wait on its state.
 */
#include "graphics/system/nodes/OdGsReferenceImpl.h"

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/mt/OdGsMtBatching.h"
#include "graphics/system/mt/OdGsMtContext.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsBlockNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsNodeAllocator.h"
#include "graphics/system/update/OdGsRegenDrawers.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/vectorizer/OdSiSelectVisitor.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/select/OdGiSelectProc.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "runtime/objects/OdError.h"
#include "spatialindex/OdSiShapes.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <cmath>

void* OdGsBlockReferenceNodeImpl::operator new(std::size_t size) {
  return odgsAllocContents(size);
}

void OdGsBlockReferenceNodeImpl::operator delete(void* block) noexcept {
  odgsReleaseContents(block);
}

bool OdGsBlockReferenceNodeImpl::hasStaleLayers(OdGsViewImpl& view) const {
  for (OdGsEntityNode* node = firstNode(); node; node = node->nextEntity())
    if (node->hasStaleLayers(view))
      return true;
  return false;
}

namespace {

// The entity nodes of a list go through their model.
void deleteList(OdGsEntityNode* node, OdSiSpatialIndex* index) {
  // During a teardown the model deletes these nodes itself, in its own order, so following the
  // links could touch nodes already gone.
  if (OdGsNode::isTearingDown())
    return;
  while (node) {
    // The successor is read first because dropEntityNode may end the node's life.
    OdGsEntityNode* next = node->nextEntity();
    node->setNextEntity(nullptr);
    dropEntityNode(node, index);
    node = next;
  }
}

// The current state of the context (the root state while none is).
OdGsUpdateState& currentState(OdGsUpdateContext& context) {
  OdGsUpdateState* state = context.currentState();
  return state ? *state : context.sharedData().rootState();
}

// Plays each entity a query finds inside the shape.
class DisplayVisitor : public OdSiVisitor {
public:
  DisplayVisitor(const OdSiShape& shape, const OdGeTol& tolerance, OdGsDisplayContext& context,
                 bool whole)
      : m_shape(shape), m_tolerance(tolerance), m_context(context), m_whole(whole) {}
  void visit(OdSiEntity* entity, bool completelyInside) override {
    auto* node = static_cast<OdGsEntityNode*>(entity);
    OdGeExtents3d extents;
    // The index has already vouched for entities completely inside. For the others the box is
    // tested again; a node without extents cannot be tested and is displayed.
    if (!completelyInside && node->extents(extents) &&
        !m_shape.intersects(extents, false, m_tolerance))
      return;
    odgsDisplayNode(m_context, m_whole, *node);
  }

private:
  const OdSiShape& m_shape;
  OdGeTol m_tolerance;
  OdGsDisplayContext& m_context;
  bool m_whole;
};

} // namespace

// --- Plain contents ------------------------------------------------------------------------------

OdGsReferenceImpl::~OdGsReferenceImpl() {
  destroyContents();
}

bool OdGsReferenceImpl::destroyContents() {
  // Without an index the flag is raised so that the next display or hit test considers building
  // one.
  if (m_spatialIndex.isNull())
    m_flags |= kRebuildIndex;
  // The list is detached from the member before its nodes are dropped, so anything that looks at
  // the contents meanwhile finds them empty.
  OdGsEntityNode* first = m_pFirstNode;
  m_pFirstNode = nullptr;
  deleteList(first, m_spatialIndex.get());
  if (!m_spatialIndex.isNull())
    m_spatialIndex->clear();
  m_flags &= ~OdUInt32(kListAgain | kDroppedInPass);
  m_nCount = m_nSingleThread = 0;
  return true;
}

// Lets the block draw itself, with the drawer matching what is drawn against the existing list.
// True means the nodes were updated along the way and their results are in the context; false
// means the caller still has work to do or the pass failed.
bool OdGsReferenceImpl::regenerateList(OdGsUpdateContext& context, const OdGiDrawable* block) {
  m_flags &= ~OdUInt32(kListAgain | kDroppedInPass);
  m_awareFlags = 0;
  OdGsUpdateState& state = currentState(context);
  OdGsBaseModel* model = context.sharedData().model();
  if (context.sharedData().mtContext()) {
    // The threads update the nodes as the listing hands them over in batches.
    WorldDrawRegenMT drawer(context, model, &m_pFirstNode);
    block->worldDraw(&drawer);
    OdGsEntityNode* rest = drawer.finish();
    deleteList(rest, m_spatialIndex.get());
    m_nCount = drawer.count();
    m_nSingleThread = drawer.singleThreadCount();
    m_flags |= kRebuildIndex;
    // False although the list is complete: update sees the multithreaded run and goes on to run
    // the queued nodes.
    return false;
  }
  // The drawer receives the address of the head, so it can change the first node as well as the
  // links.
  WorldDrawRegenUpdate drawer(context, model, &m_pFirstNode, m_spatialIndex.get());
  block->worldDraw(&drawer);
  // What the block no longer draws leaves the list.
  deleteList(drawer.cutRest(), m_spatialIndex.get());
  m_nCount = drawer.count();
  m_nSingleThread = drawer.singleThreadCount();
  m_flags |= kRebuildIndex;
  context.addAwareFlags(drawer.awareFlags());
  context.raiseLineweightIndex(drawer.maxLineweightIndex());
  if (state.isValid() && !context.vectorizer().regenAbort()) {
    if (drawer.listChanged()) {
      // Nodes dropped for one view might be needed by the next, so the list must be rebuilt. With
      // two views, a drop in the first sets kDroppedInPass and the second, being the last, turns
      // it into kListAgain at the end of updateAndPrune; the next update then lists afresh.
      m_flags |= context.sharedData().viewIsLast() ? kListAgain : kDroppedInPass;
      m_awareFlags = drawer.droppedAwareFlags();
    }
    context.addExtents(drawer.extents());
    return true;
  }
  // The pass was aborted or became invalid, so the nodes may be half done. The null view drops
  // their data for all views.
  for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity())
    node->invalidate(nullptr, nullptr, 0);
  return false;
}

// Walks the list once, updating nodes, removing those that turned out empty, or both. The two
// switches are separate because a fresh listing has already updated its nodes and needs at most
// the pruning.
void OdGsReferenceImpl::updateAndPrune(OdGsUpdateContext& context, bool update, bool prune) {
  OdGsUpdateState& state = currentState(context);
  const OdUInt32 id = context.view().localViewId(context.sharedData().model());
  if (m_pFirstNode && (update || prune)) {
    OdGsEntityNode* previous = nullptr;
    OdGsEntityNode* node = m_pFirstNode;
    while (node) {
      OdGsEntityNode* next = node->nextEntity();
      if (update) {
        node->update(context, nullptr, m_spatialIndex.get());
        // Leaves at once, with the rest of the list not updated and the drop flags as they are;
        // the state is marked invalid so that the partial result is not taken for a full one.
        if (state.isCancelled()) {
          state.setValid(false);
          context.addAwareFlags(context.vectorizer().awareFlags());
          return;
        }
        if (!state.isValid()) {
          // From here on an empty node may just be unfinished, so pruning stops for the rest of
          // the walk.
          prune = false;
        } else {
          context.addAwareFlags(node->awareFlags(id));
          context.raiseLineweightIndex(node->lineweightIndex());
          OdGeExtents3d extents;
          if (node->viewExtents(nullptr, extents))
            context.addExtents(extents);
        }
      }
      OdGeExtents3d extents;
      // A node goes only when pruning is on, it is empty, the update gave it no extents and its
      // awareness for this view lacks kAwareRegenOption. That last kind stays listed although it
      // is empty now.
      const bool keep = (update && node->viewExtents(nullptr, extents)) || !prune ||
                        !node->isEmpty() || (node->awareFlags(id) & kAwareRegenOption);
      if (keep) {
        previous = node;
      } else {
        // Unlinks in place: with A, B, C listed and B empty, A is linked to C and the count falls
        // from 3 to 2. The previous node stays A, so C can be removed in the same way.
        if (previous)
          previous->setNextEntity(next);
        else
          m_pFirstNode = next;
        node->setNextEntity(nullptr);
        // Both counts must follow the list, since update compares them to decide whether there is
        // anything to hand to other threads.
        if (node->hasFlag(OdGsEntityNode::kSingleThreadOnly))
          --m_nSingleThread;
        --m_nCount;
        // The dropped node's dependencies are kept here; otherwise the contents would no longer be
        // known to depend on what made it empty. update adds them to the context whenever the old
        // list is reused.
        m_awareFlags |= node->awareFlags(id);
        dropEntityNode(node, m_spatialIndex.get());
        m_flags |= kDroppedInPass | kRebuildIndex;
      }
      node = next;
    }
  }
  // Once the last view is done the next update will list again, so the dependencies of the dropped
  // nodes are no longer needed.
  if (context.sharedData().viewIsLast() && state.isValid() && (m_flags & kDroppedInPass)) {
    m_flags = (m_flags & ~OdUInt32(kDroppedInPass)) | kListAgain;
    m_awareFlags = 0;
  }
}

// Chooses between listing the block anew and updating the nodes already there, then merges what
// the context gathered into the current state. The multithreaded paths return early because
// updateMultithreaded does that merge itself.
void OdGsReferenceImpl::update(OdGsUpdateContext& context, OdGsBlockNode* blockNode,
                               const OdGiDrawable* block) {
  // Holds the opened block until the method ends; the raw pointer below depends on it.
  OdGiDrawablePtr opened;
  if (!block && blockNode) {
    opened = blockNode->underlyingDrawable();
    block = opened.get();
  }
  OdGsUpdateState& state = currentState(context);
  state.setSpatialIndex(m_spatialIndex.get());
  bool listed = false;
  const bool last = context.sharedData().viewIsLast();
  const bool multithreaded = context.sharedData().mtContext() != nullptr;
  // Under kInheritFlag a list waiting to be rebuilt is only brought up to date, without pruning,
  // and kListAgain stays set for a later update.
  if ((context.flags() & OdGsUpdateContext::kInheritFlag) && (m_flags & kListAgain)) {
    updateAndPrune(context, true, false);
  } else {
    bool skip = false;
    if (!m_pFirstNode || (m_flags & kListAgain)) {
      listed = block && regenerateList(context, block);
      // An aborted regeneration must not be followed by an update of the nodes, which would work
      // on an incomplete list.
      if (context.vectorizer().regenAbort()) {
        state.setValid(false);
        skip = true;
      } else if (!listed && m_pFirstNode && multithreaded) {
        updateMultithreaded(context);
        return;
      }
    } else {
      context.addAwareFlags(m_awareFlags);
      if (multithreaded) {
        // When every node is bound to a single thread there is nothing to share out; those nodes
        // are queued in updateMultithreaded.
        if (m_nSingleThread != m_nCount)
          context.sharedData().mtContext()->queueNodes(context, m_pFirstNode, m_nCount);
        updateMultithreaded(context);
        return;
      }
    }
    // A fresh listing updated its nodes; it is pruned only when the last view found nothing
    // dropped (the listing sets kListAgain there, never kDroppedInPass).
    const bool prune = state.isValid() && last && !(m_flags & kListAgain);
    // After a successful listing this runs for pruning alone; after a failed one, or with a reused
    // list, it updates the nodes too.
    if (!skip && (!listed || prune))
      updateAndPrune(context, !listed, prune);
  }
  context.mergeIntoState(state);
}

// The nodes must already be queued, by the listing or by update; those restricted to one thread
// are added here before this thread joins in running the queue. Merging comes last, when runQueue
// has returned.
void OdGsReferenceImpl::updateMultithreaded(OdGsUpdateContext& context) {
  OdGsMtContext& run = *context.sharedData().mtContext();
  OdGsUpdateState& state = currentState(context);
  if (m_nSingleThread != 0)
    run.queueSingleThreadNodes(&state, m_pFirstNode);
  run.runQueue(context);
  context.mergeIntoState(currentState(context));
}

// Works on demand: whatever changes the list or its extents just raises kRebuildIndex, and display
// and hitTest call this before they look at the index.
void OdGsReferenceImpl::rebuildSpatialIndex() {
  if (!(m_flags & kRebuildIndex))
    return;
  m_flags &= ~OdUInt32(kRebuildIndex);
  // Short lists get no new index; walking them node by node gives the same result.
  if (OdUInt32(m_nCount) < kIndexThreshold)
    return;
  m_spatialIndex = OdSiSpatialIndex::createObject(false, OdUInt32(m_nCount), 30, 20, 1e-10);
  for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity()) {
    // The flag describes membership in the new index, so it is reset first and set again just for
    // the nodes inserted. Empty nodes stay out.
    node->setFlags(OdGsEntityNode::kInSpatialIndex, false);
    if (!node->isEmpty()) {
      m_spatialIndex->insert(node);
      node->setFlags(OdGsEntityNode::kInSpatialIndex);
    }
  }
}

void OdGsReferenceImpl::displayAll(OdGsDisplayContext& context, bool highlightWhole) {
  for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity()) {
    if (context.vectorizer.regenAbort())
      return;
    odgsDisplayNode(context, highlightWhole, *node);
  }
}

// Uses the index only when it can narrow the work: with no index, no usable extents, or no shape
// that limits the view, the whole list is played.
void OdGsReferenceImpl::display(OdGsDisplayContext& context, bool highlightWhole) {
  rebuildSpatialIndex();
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  const bool whole = highlightWhole && vectorizer.isHighlighted();
  OdGeExtents3d indexExtents;
  const OdSiShape* shape = context.queryShape;
  if (m_spatialIndex.isNull() || !m_spatialIndex->extents(indexExtents) ||
      !indexExtents.isValidExtents() || !shape || shape == &OdSi::OverallSpace::instance()) {
    displayAll(context, whole);
    return;
  }
  // The display's shape is in world coordinates; the contents are under the placement.
  std::unique_ptr<OdSiShape> holder;
  // The shape is carried into the contents' coordinates by the inverse placement: if the placement
  // moves by 10 along x, a world range of 10 to 12 becomes 0 to 2. The holder must live as long as
  // the reference, since it may own the transformed shape.
  const OdSiShape& local =
      transformedQueryShape(*shape, holder, vectorizer.placementTransform().inverse());
  const OdGeTol tolerance = m_spatialIndex->tolerance();
  // When the shape covers the whole index a query would return everything, so the plain walk is
  // used instead.
  if (local.contains(indexExtents, false, tolerance)) {
    displayAll(context, whole);
    return;
  }
  DisplayVisitor visitor(local, tolerance, context, whole);
  m_spatialIndex->query(local, visitor);
}

// True because the contents remain, to be updated in place; a shared reference answers false when
// it gives up its definition.
bool OdGsReferenceImpl::invalidate(OdGsContainerNode*, OdGsViewImpl* view, OdUInt32 mask) {
  for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity())
    node->invalidate(nullptr, view, mask);
  // With all views invalid the nodes' extents are out of date, and the index sorted by them is
  // too. The membership flags are cleared with it so that no node claims a place in an empty
  // index.
  if (!view && !m_spatialIndex.isNull()) {
    m_spatialIndex->clear();
    for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity())
      node->setFlags(OdGsEntityNode::kInSpatialIndex, false);
    m_flags |= kRebuildIndex;
  }
  return true;
}

void OdGsReferenceImpl::select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) {
  for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity())
    node->select(vectorizer, mode);
}

namespace {

// A node the selection passes over (skipped for display and not selectable so).
bool skippedForSelection(const OdGsEntityNode& node) {
  return node.hasFlag(OdGsEntityNode::kSkipDisplay) &&
         !node.hasFlag(OdGsNode::kSelectableWhenSkipped);
}

} // namespace

// Offers the contents to the visitor. Window modes with a bounded shape judge the block as a
// whole, by containment, and stop at the first entity that sticks out; other modes pass on each
// candidate, from the index when there is one.
bool OdGsReferenceImpl::hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor,
                                bool bounded, OdInt32 mode) {
  rebuildSpatialIndex();
  // The visitor's shape is in world coordinates; the contents lie under the placement.
  const OdSiShape& world =
      visitor.m_pQueryShape ? *visitor.m_pQueryShape : OdSi::OverallSpace::instance();
  std::unique_ptr<OdSiShape> holder;
  const OdSiShape& shape =
      transformedQueryShape(world, holder, vectorizer.placementTransform().inverse());
  const OdGeTol tolerance(1e-10);
  OdGeExtents3d extents;
  if (bounded && (mode == OdGiSelectProc::kWindow || mode == OdGiSelectProc::kWPoly)) {
    bool hit = false;
    for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity()) {
      if (skippedForSelection(*node))
        continue;
      // With a window from 0 to 10, an entity spanning 2 to 3 is visited, but one spanning 8 to 12
      // ends the test for the whole reference. Entities without extents cannot be judged and go to
      // the visitor.
      if (node->extents(extents) && !shape.contains(extents, false, tolerance)) {
        // Part of the block lies outside the window: the reference is out.
        if (OdGiDrawableDesc* desc = vectorizer.drawableDescSlot())
          desc->m_nSelectionFlags |= OdGiDrawableDesc::kHit;
        vectorizer.afterDraw();
        return true;
      }
      visitor.visit(node, true);
      // One visited entity without kNotHit is enough; the flag is read after the visit, so the
      // visitor's verdict counts.
      hit = hit || !node->hasFlag(OdGsEntityNode::kNotHit);
    }
    // Wholly inside: the block counts as reached, so that the reference is reported.
    if (OdGiDrawableDesc* desc = vectorizer.drawableDescSlot(); desc && hit) {
      desc->m_nSelectionFlags |= OdGiDrawableDesc::kReached;
      vectorizer.afterDraw();
    }
    return hit;
  }
  if (!m_spatialIndex.isNull()) {
    m_spatialIndex->query(shape, visitor);
    return true;
  }
  for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity()) {
    if (skippedForSelection(*node))
      continue;
    // An unbounded test visits all selectable nodes; a bounded one leaves out those whose box
    // misses the shape. False tells the visitor that containment has not been established.
    if (!bounded || !node->extents(extents) || shape.intersects(extents, false, tolerance))
      visitor.visit(node, false);
  }
  return true;
}

void OdGsReferenceImpl::holdMetafiles() {
  for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity())
    node->holdMetafile();
}

void OdGsReferenceImpl::releaseHeldMetafiles() {
  for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity())
    node->releaseHeldMetafile();
}

void OdGsReferenceImpl::checkHeldMetafiles() {
  for (OdGsEntityNode* node = m_pFirstNode; node; node = node->nextEntity())
    node->checkHeldMetafile();
}

// --- Shared definition ---------------------------------------------------------------------------

OdGsSharedRefDefinition::OdGsSharedRefDefinition(OdGsReferenceImpl* contents)
    : m_contents(contents) {
  if (m_contents)
    m_contents->addReference();
}

// The queue and state are still set here if a multithreaded regeneration was claimed but not
// closed; their counts are released with the contents.
OdGsSharedRefDefinition::~OdGsSharedRefDefinition() {
  if (m_pMtQueue)
    m_pMtQueue->releaseReference();
  if (m_pMtState)
    m_pMtState->releaseReference();
  if (m_contents)
    m_contents->releaseReference();
}

OdGsEntityNode* OdGsSharedRefDefinition::firstNode() const {
  return m_contents ? m_contents->firstNode() : nullptr;
}

// Asks whether this thread may go on with the definition. True means another regeneration is
// running and the caller must return; false means go on, with ready telling whether the stored
// results hold for this view. With queue set, a definition that is not ready is claimed for the
// caller, all under one lock so that two threads cannot both claim it.
bool OdGsSharedRefDefinition::acquire(OdGsUpdateContext& context, bool& ready, bool queue) {
  OdGsMtContext* run = context.sharedData().mtContext();
  OdGsUpdateState& current = currentState(context);
  const OdMutexAutoLock<OdMutexAux> lock(m_lock);
  if (m_flagWord.load() & kMtRegenRunning) {
    // The nearest state up the chain that can be resumed is registered with the running
    // regeneration, so the waiting work is picked up again once that has finished.
    for (OdGsUpdateState* state = &current; state; state = state->parent()) {
      if (state->hasResumeCall()) {
        if (m_pMtState)
          m_pMtState->addPendingItem(state);
        break;
      }
    }
    // Instead of idling, this thread may take over queued work of the regeneration it waits for.
    if (m_pMtQueue && m_pMtQueue->isChanged() && run)
      run->takeOverQueue(context, *m_pMtQueue);
    // The definition's results are not known yet, so the caller's state must not count as
    // complete.
    current.setValid(false);
    return true;
  }
  const OdUInt32 id = context.view().localViewId(context.sharedData().model());
  ready = m_awareness.isVpValid(id);
  if (!ready && queue && run) {
    m_flagWord.fetch_or(kMtRegenRunning);
    m_pMtState = &current;
    // The state is counted because the definition refers to it until closeMtRegeneration, possibly
    // from other threads.
    m_pMtState->addReference();
    OdGsMtQueuePtr shared = OdGsMtQueue::create();
    // detach passes the queue's count to the raw member; closeMtRegeneration or the destructor
    // releases it.
    m_pMtQueue = shared.detach();
    run->addSharedQueue(m_pMtQueue);
  }
  return false;
}

// The flag is first read without the lock, which makes the common negative answer cheap. The
// regeneration may close before the lock is taken, so the queue itself decides the result.
bool OdGsSharedRefDefinition::sharedQueue(OdGsMtQueuePtr& queue) {
  if (!(m_flagWord.load() & kMtRegenRunning))
    return false;
  const OdMutexAutoLock<OdMutexAux> lock(m_lock);
  queue = m_pMtQueue;
  return !queue.isNull();
}

void OdGsSharedRefDefinition::closeMtRegeneration() {
  // Declared outside the locked block so that the last releases happen after the lock is gone.
  OdGsMtQueuePtr queue;
  OdGsUpdateStatePtr state;
  {
    const OdMutexAutoLock<OdMutexAux> lock(m_lock);
    // Attaching takes over the counts held by the members without adding new ones; the members are
    // nulled so that nobody releases them twice.
    queue = OdGsMtQueuePtr(m_pMtQueue, kOdRxObjAttach);
    state = OdGsUpdateStatePtr(m_pMtState, kOdRxObjAttach);
    m_pMtQueue = nullptr;
    m_pMtState = nullptr;
    if (!state.isNull() && !queue.isNull())
      if (OdGsMtContext* run = state->sharedData().mtContext())
        run->removeSharedQueue(queue.get());
    // Cleared under the same lock as the members: acquire sees either a running regeneration with
    // its state and queue, or none.
    m_flagWord.fetch_and(~OdInt32(kMtRegenRunning));
  }
  // The state may complete here, out of the lock.
}

// Needs a definition that is ready for this view. The extents are added in the definition's own
// coordinates, without a reference's placement.
void OdGsSharedRefDefinition::takeResults(OdGsUpdateContext& context) {
  const OdUInt32 id = context.view().localViewId(context.sharedData().model());
  context.addAwareFlags(m_awareness.knownAwareFlags(id));
  context.raiseLineweightIndex(m_maxLineweightIndex);
  context.addExtents(m_extents);
  currentState(context).setValid(true);
}

void OdGsSharedRefDefinition::update(OdGsUpdateContext& context, OdGsBlockNode* blockNode,
                                     const OdGiDrawable* block) {
  if (context.sharedData().mtContext()) {
    bool ready = false;
    if (acquire(context, ready, true))
      return;
    if (ready) {
      takeResults(context);
      return;
    }
  }
  // The contents are gone after clear; the awareness is reset with the new ones so that no view
  // counts as valid before they are filled.
  if (!m_contents) {
    m_contents = new OdGsReferenceImpl();
    m_awareness.clearAwareFlags();
  }
  // A child state keeps the definition's results apart from those of the reference. The callback
  // is attached before the update starts, because parts of the work may be finished by other
  // threads.
  OdGsChildStateScope scope(context, new OdGsUpdateState(context));
  scope.state().addCompletion(&OdGsSharedRefDefinition::definitionCompleted, this);
  m_contents->update(context, blockNode, block);
}

// Runs when the child state's work is done and stores what it gathered. On failure the stored
// results stay as they were and the parent becomes invalid too.
void OdGsSharedRefDefinition::definitionCompleted(void* argument, OdGsUpdateState& state) {
  auto* definition = static_cast<OdGsSharedRefDefinition*>(argument);
  OdGsUpdateContext* context = state.updateContext();
  if (context && state.isValid()) {
    definition->m_extents = state.extents();
    definition->m_maxLineweightIndex = state.maxLineweightIndex();
    const OdUInt32 id = context->view().localViewId(context->sharedData().model());
    definition->m_awareness.setAwareFlags(id, state.awareFlags());
    // Marked valid last, after extents, lineweight and awareness are in place, since other
    // references take those results as soon as the view is valid.
    definition->m_awareness.setVpValid(true, id);
  } else if (context && state.parent()) {
    state.parent()->setValid(false);
  }
  // Done for failures as well: with the flag left set, each later acquire would report a running
  // regeneration.
  if (definition->m_flagWord.load() & kMtRegenRunning)
    definition->closeMtRegeneration();
}

void OdGsSharedRefDefinition::display(OdGsDisplayContext& context, bool highlightWhole) {
  if (m_contents)
    m_contents->display(context, highlightWhole);
}

bool OdGsSharedRefDefinition::invalidate(OdGsContainerNode* parent, OdGsViewImpl* view,
                                         OdUInt32 mask) {
  if (m_contents)
    m_contents->invalidate(parent, view, mask);
  // The local view id depends on the model, which is taken from the parent or, without one, from
  // the first node. A view that has no data yet is left untouched instead of being recorded as
  // invalid.
  if (view) {
    OdGsBaseModel* model =
        parent ? parent->baseModel() : (firstNode() ? firstNode()->baseModel() : nullptr);
    const OdUInt32 id = view->localViewId(model);
    if (!m_awareness.noDataFor(id))
      m_awareness.setVpValid(false, id);
  } else {
    m_awareness.clearAwareFlags();
  }
  return true;
}

bool OdGsSharedRefDefinition::clear() {
  if (m_contents) {
    // Emptied before the count is released, because other holders may keep the object itself
    // alive.
    m_contents->clear();
    m_contents->releaseReference();
    m_contents = nullptr;
  }
  m_awareness.clearAwareFlags();
  return false;
}

void OdGsSharedRefDefinition::select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) {
  if (m_contents)
    m_contents->select(vectorizer, mode);
}

bool OdGsSharedRefDefinition::hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor,
                                      bool bounded, OdInt32 mode) {
  return m_contents && m_contents->hitTest(vectorizer, visitor, bounded, mode);
}

// Several references may forward this call to one definition; m_held lets the first one through
// and turns the rest away.
void OdGsSharedRefDefinition::holdMetafiles() {
  if (m_held || !m_contents)
    return;
  m_contents->holdMetafiles();
  m_held = true;
  // No view counts as valid any longer, so the next update regenerates the definition while the
  // old metafiles are held.
  m_awareness.clearAwareFlags();
}

void OdGsSharedRefDefinition::releaseHeldMetafiles() {
  if (!m_held)
    return;
  if (m_contents)
    m_contents->releaseHeldMetafiles();
  m_held = false;
}

void OdGsSharedRefDefinition::checkHeldMetafiles() {
  if (m_held && m_contents)
    m_contents->checkHeldMetafiles();
}

// --- Shared reference ----------------------------------------------------------------------------

OdGsSharedReferenceImpl::OdGsSharedReferenceImpl(OdGsSharedRefDefinition* definition,
                                                 const OdGePoint3d& origin,
                                                 const OdGeVector3d& xAxis,
                                                 const OdGeVector3d& yAxis,
                                                 const OdGeVector3d& zAxis)
    : m_definition(definition), m_xAxis(xAxis), m_yAxis(yAxis), m_zAxis(zAxis), m_origin(origin) {
  if (m_definition)
    m_definition->addReference();
}

OdGsSharedReferenceImpl::~OdGsSharedReferenceImpl() {
  if (m_definition)
    m_definition->releaseReference();
}

OdGsEntityNode* OdGsSharedReferenceImpl::firstNode() const {
  return m_definition ? m_definition->firstNode() : nullptr;
}

// Splits a transform into an origin, unit axes and scales, reading the axes from the columns.
// Columns (2,0,0), (0,3,0), (0,0,1) with translation (5,0,0) give origin (5,0,0), the three
// coordinate axes and scales 2, 3, 1. The outputs may be partly written when it returns false.
bool OdGsSharedReferenceImpl::splitTransform(const OdGeMatrix3d& transform, OdGePoint3d& origin,
                                             OdGeVector3d axes[3], double scales[3]) {
  origin = OdGePoint3d(transform(0, 3), transform(1, 3), transform(2, 3));
  const double length = OdGeContext::tol.equalPoint();
  const double dot = OdGeContext::tol.equalVector();
  for (int i = 0; i < 3; ++i) {
    axes[i] = OdGeVector3d(transform(0, i), transform(1, i), transform(2, i));
    scales[i] = axes[i].length();
    // Written as a negated comparison so that a NaN length is refused along with a collapsed axis;
    // the division below needs a length well above zero.
    if (!(scales[i] > length))
      return false;
    axes[i] /= scales[i];
  }
  return !(axes[0].dotProduct(axes[1]) > dot || axes[1].dotProduct(axes[2]) > dot ||
           axes[0].dotProduct(axes[2]) > dot);
}

// Carries no scale: the shared contents are already drawn scaled, so references that differ in
// position or rotation can use the same definition.
OdGeMatrix3d OdGsSharedReferenceImpl::placement() const {
  OdGeMatrix3d matrix;
  matrix.setCoordSystem(m_origin, m_xAxis, m_yAxis, m_zAxis);
  return matrix;
}

bool OdGsSharedReferenceImpl::placementExtents(const OdGeExtents3d& extents,
                                               OdGeExtents3d& placed) const {
  // Extents of empty contents are not valid and must not be transformed; the caller then adds
  // nothing.
  if (!extents.isValidExtents())
    return false;
  placed = extents;
  placed.transformBy(placement());
  return true;
}

// Reuses the definition's results when they are valid for the view and regenerates it otherwise.
// In a multithreaded run this first look does not claim the definition; the definition's own
// update does, and it checks again in case another thread was quicker.
void OdGsSharedReferenceImpl::update(OdGsUpdateContext& context, OdGsBlockNode* blockNode,
                                     const OdGiDrawable* block) {
  if (!m_definition)
    return;
  const OdUInt32 id = context.view().localViewId(context.sharedData().model());
  OdGsAwareFlagsArray& awareness = m_definition->awareness();
  bool ready = false;
  if (context.sharedData().mtContext()) {
    if (m_definition->acquire(context, ready, false))
      return; // another thread regenerates the definition
  } else {
    ready = awareness.isVpValid(id);
  }
  // Contents whose awareness has kAwareRegenOption are not reused on validity alone.
  if (ready && !(awareness.awareFlags(id) & kAwareRegenOption)) {
    addDefinitionResults(context, id);
    currentState(context).setValid(true);
    return;
  }
  regenerateDefinition(context, blockNode, block);
}

// The stored box is in the definition's coordinates and is moved to this reference first: a
// definition spanning 0 to 2 in x, placed at x = 10 without rotation, adds 10 to 12.
void OdGsSharedReferenceImpl::addDefinitionResults(OdGsUpdateContext& context,
                                                   OdUInt32 viewportId) const {
  context.addAwareFlags(m_definition->awareness().knownAwareFlags(viewportId));
  context.raiseLineweightIndex(m_definition->maxLineweightIndex());
  OdGeExtents3d placed;
  if (placementExtents(m_definition->extents(), placed))
    context.addExtents(placed);
}

void OdGsSharedReferenceImpl::regenerateDefinition(OdGsUpdateContext& context,
                                                   OdGsBlockNode* blockNode,
                                                   const OdGiDrawable* block) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  // Read without making the vectorizer aware of the transform: the cache asks, not a drawable.
  OdGeMatrix3d modelToWorld;
  vectorizer.OdGiBaseVectorizer::getModelToWorldTransform(modelToWorld);
  OdGePoint3d origin;
  OdGeVector3d axes[3];
  double scales[3];
  if (!splitTransform(modelToWorld, origin, axes, scales))
    return; // sharing was chosen under this transform: it cannot fail here
  OdGsChildStateScope scope(context, new OdGsUpdateState(context, this));
  scope.state().addCompletion(&OdGsSharedReferenceImpl::refCompleted, this);
  // The contents are drawn in the block's coordinates with the reference's scale.
  OdGeMatrix3d worldToModel = modelToWorld;
  // Pushing the inverse cancels the current model transform, and the scaling puts back the part
  // the contents need. For a move by 10 and a scale of 2, the block's x = 1 is recorded at 2, and
  // the placement later carries it to 12.
  worldToModel.invert();
  const OdGsBaseVectorizer::ModelTransformScope toBlock(
      vectorizer,
      worldToModel * OdGeMatrix3d::scaling(OdGeScale3d(scales[0], scales[1], scales[2])));
  const OdGsBaseVectorizer::PlacementScope placed(vectorizer, placement(),
                                                  OdGsBaseVectorizer::kPlacementRegen);
  // Must run inside both scopes above, which restore the vectorizer when they end, also after an
  // exception.
  m_definition->update(context, blockNode, block);
}

void OdGsSharedReferenceImpl::refCompleted(void* argument, OdGsUpdateState& state) {
  auto* reference = static_cast<OdGsSharedReferenceImpl*>(argument);
  // Validity is copied both ways, so a successful regeneration also makes the parent valid, not
  // just a failed one invalid.
  if (state.parent())
    state.parent()->setValid(state.isValid());
  if (!state.isValid()) {
    // Cancellation is recorded separately from other failures; in either case no results are
    // added.
    if (state.isCancelled())
      reference->m_abandoned = true;
    return;
  }
  OdGsUpdateContext* context = state.updateContext();
  if (!context || !reference->m_definition)
    return;
  reference->addDefinitionResults(*context,
                                  context->view().localViewId(context->sharedData().model()));
}

void OdGsSharedReferenceImpl::display(OdGsDisplayContext& context, bool highlightWhole) {
  if (!m_definition)
    return;
  // The placement has to be in force during the call: the contents are stored unplaced, and their
  // display inverts this same transform to bring the query shape to them.
  const OdGsBaseVectorizer::PlacementScope placed(context.vectorizer, placement(),
                                                  OdGsBaseVectorizer::kPlacementDisplay);
  m_definition->display(context, highlightWhole);
}

bool OdGsSharedReferenceImpl::invalidate(OdGsContainerNode*, OdGsViewImpl* view, OdUInt32 mask) {
  if (!m_definition)
    return false;
  if (view) {
    const OdGsEntityNode* first = m_definition->firstNode();
    const OdUInt32 id = view->localViewId(first ? first->baseModel() : nullptr);
    const OdGsAwareFlagsArray& awareness = m_definition->awareness();
    // A definition that does not depend on the changed properties in this view stays in use.
    if (!awareness.dependsOn(id, mask))
      return true;
  }
  // Only this reference lets go; the definition is not invalidated, so others that count it keep
  // their contents. False tells the caller that nothing is left here.
  m_definition->releaseReference();
  m_definition = nullptr;
  return false;
}

// Gives up the count without clearing the definition's list, which other references may still be
// showing.
bool OdGsSharedReferenceImpl::clear() {
  if (m_definition) {
    m_definition->releaseReference();
    m_definition = nullptr;
  }
  return false;
}

void OdGsSharedReferenceImpl::select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) {
  if (!m_definition)
    return;
  const OdGsBaseVectorizer::PlacementScope placed(vectorizer, placement(),
                                                  OdGsBaseVectorizer::kPlacementDisplay);
  m_definition->select(vectorizer, mode);
}

bool OdGsSharedReferenceImpl::hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor,
                                      bool bounded, OdInt32 mode) {
  if (!m_definition)
    return false;
  // hitTest of the contents inverts this placement to move the visitor's shape into their
  // coordinates, so it must be set before the call.
  const OdGsBaseVectorizer::PlacementScope placed(vectorizer, placement(),
                                                  OdGsBaseVectorizer::kPlacementHitTest);
  return m_definition->hitTest(vectorizer, visitor, bounded, mode);
}

void OdGsSharedReferenceImpl::holdMetafiles() {
  if (m_definition)
    m_definition->holdMetafiles();
}

// The first reference to call this ends the hold for all that share the definition; later calls
// find m_held false and do nothing.
void OdGsSharedReferenceImpl::releaseHeldMetafiles() {
  if (m_definition)
    m_definition->releaseHeldMetafiles();
}
