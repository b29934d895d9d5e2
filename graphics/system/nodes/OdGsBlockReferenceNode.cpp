/*
 * Keeps what a block reference shows in three parts: the block's contents behind m_pImpl, a linked
 * list of attribute nodes, and the reference's own recording. An update wraps the drawable and
 * hands it to the vectorizer, which calls back into drawBlockReference; the drawable then draws
 * into a WorldDrawBlockRef, whose phase bits decide which part receives each call. Contents are
 * either plain or a placement of a definition shared through the block node, and a shared attempt
 * that is given up is repeated with plain contents. Results climb through nested update states:
 * completions merge extents, aware flags and lineweight into the node under m_resultsLock, and the
 * outermost one marks the viewport valid. Invalidation, display, selection and hit testing walk
 * the same three parts.
 */
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"

#include "graphics/system/device/OdGsLineweight.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/mt/OdGsMtContext.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsBlockNode.h"
#include "graphics/system/nodes/OdGsBlockReferenceDraw.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsHighlightScope.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/nodes/OdGsMInsertBlockNode.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "platform/win32/time/WinThreadId.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxGlobalState.h"

#include <optional>

OD_RX_DEFINE_CLASS(OdGsBlockReferenceNode, OdGsEntityNode, nullptr)

namespace {

// The state of a reference's own drawing: the extents the node had before.
class BlockReferenceNodeState : public OdGsUpdateState {
public:
  BlockReferenceNodeState(OdGsUpdateContext& context, const OdGeExtents3d& kept)
      : OdGsUpdateState(context), m_kept(kept) {}
  // finishUpdate hands these to updateSpatialIndex as the extents before this regeneration. They
  // have to travel with the state because drawBlockReference empties the node's extents before
  // anything is drawn.
  OdGeExtents3d m_kept;
};

// A null model or drawable answers false, so such a node takes the ordinary path. For a proxy,
// update falls back to the plain entity update and hitTest declines.
bool isProxy(const OdGsBaseModel* model, const OdGiDrawable* drawable) {
  return model && drawable && model->entityAccessor()->isProxyObject(drawable);
}

} // namespace

OdGsBlockReferenceNode::OdGsBlockReferenceNode(OdGsBaseModel* model, const OdGiDrawable* drawable)
    : OdGsEntityNode(model, drawable) {}

OdGsBlockReferenceNode::~OdGsBlockReferenceNode() {
  // The block node lists this reference by raw pointer, so the link goes before the rest of the
  // node is taken down.
  detachFromBlock();
  deleteAttributes(m_pFirstAttribute);
  releaseImpl();
}

// Answers null for a null argument or a drawable that is not a block reference. isBlockReference
// also fills mInsert, and a nonzero value selects the multiple insert node.
OdGsBlockReferenceNode*
OdGsBlockReferenceNode::createBlockReferenceNode(OdGsBaseModel* model,
                                                 const OdGiDrawable* drawable) {
  if (!model || !drawable)
    return nullptr;
  OdUInt8 mInsert = 0;
  if (!model->entityAccessor()->isBlockReference(drawable, &mInsert))
    return nullptr;
  if (mInsert)
    return new OdGsMInsertBlockNode(model, drawable);
  return new OdGsBlockReferenceNode(model, drawable);
}

// Gives up this node's counted reference and empties the slot. The empty slot is what lets
// chooseImplementation make a new implementation.
void OdGsBlockReferenceNode::releaseImpl() {
  if (m_pImpl) {
    m_pImpl->releaseReference();
    m_pImpl = nullptr;
  }
}

void OdGsBlockReferenceNode::deleteAttributes(OdGsEntityNode*& first) {
  OdGsEntityNode* node = first;
  // The head is cleared before the first node goes, so the owner never points into a half deleted
  // list. During teardown this is all that happens and the nodes are left alone.
  first = nullptr;
  if (OdGsNode::isTearingDown())
    return;
  while (node) {
    // The link is read first because the node is gone after the deletion below.
    OdGsEntityNode* next = node->nextEntity();
    node->destroySubitems();
    if (OdGsBaseModel* model = node->baseModel())
      model->deleteNode(node);
    else
      delete node;
    node = next;
  }
}

// --- Block link ----------------------------------------------------------------------------------

void OdGsBlockReferenceNode::attachToBlock(const OdGiDrawable* block) {
  OdGsBaseModel* model = baseModel();
  if (!model || !block)
    return;
  // References of one block attached on several threads find or make one block node; a block
  // shown as a root keeps its container, its block node is found in the model's list.
  const OdMutexAutoLock<OdMutexAux> lock(model->support().blocksLock());
  // The lookup, the creation and the addReference call below share one lock, so two threads
  // attaching to the same block cannot each make a node. A new node binds to the drawable only
  // when gsNode() is null; otherwise the drawable keeps the node it has.
  if (OdGsBlockNode* existing = model->blockNodeOf(block))
    m_pBlockNode = existing;
  else
    m_pBlockNode =
        new OdGsBlockNode(model, const_cast<OdGiDrawable*>(block), block->gsNode() == nullptr);
  m_pBlockNode->addReference(this);
}

void OdGsBlockReferenceNode::updateBlockNode(const OdGiDrawable* block) {
  if (!block)
    return;
  // Blocks are compared by key, so the same block keeps its link, contents and attributes.
  if (m_pBlockNode && m_pBlockNode->drawableKey() == drawableKeyOf(block))
    return;
  // A different block makes the old contents and attributes meaningless. This call also leaves the
  // old block node, so attachToBlock starts with no link.
  destroySubitems();
  attachToBlock(block);
}

void OdGsBlockReferenceNode::detachFromBlock() {
  if (OdGsBlockNode* block = m_pBlockNode) {
    // The member is cleared before the call because an unloaded block node may be deleted when its
    // last reference leaves.
    m_pBlockNode = nullptr;
    block->removeReference(this);
  }
}

// --- Queries -------------------------------------------------------------------------------------

bool OdGsBlockReferenceNode::isEmpty() const {
  // The reference's own recording is not asked for; it counts here only through valid extents.
  return !hasFlag(kExtentsValid) && !firstContentNode() && !m_pFirstAttribute;
}

OdGsEntityNode* OdGsBlockReferenceNode::firstContentNode() const {
  return m_pImpl ? m_pImpl->firstNode() : nullptr;
}

bool OdGsBlockReferenceNode::concernsView(OdGsViewImpl* view, OdUInt32 mask) {
  // A null view stands for all views, so the reference is concerned whatever the mask.
  if (!view)
    return true;
  return dependsOn(view->localViewId(baseModel()), mask);
}

bool OdGsBlockReferenceNode::isVpRegenOptionAware(OdUInt32 viewportId) const {
  // A viewport with no aware word yet answers false before the word is read: with 2 words, ids 0
  // and 1 are looked up and id 2 is not.
  return viewportId < awareWordCount() && (awareWord(viewportId) & kAwareRegenOption);
}

bool OdGsBlockReferenceNode::hasStaleContents(OdGsViewImpl& view) const {
  // A missing layer node counts as stale. That is the state after invalidate, until
  // drawBlockReference looks the layer up again.
  if (!m_pLayerNode || !m_pLayerNode->hasValidTraits(view.localViewId(baseModel())))
    return true;
  if (hasStaleLayers(view))
    return true;
  for (OdGsEntityNode* node = firstContentNode(); node; node = node->nextEntity())
    if (node->hasStaleLayers(view))
      return true;
  for (OdGsEntityNode* node = m_pFirstAttribute; node; node = node->nextEntity())
    if (node->hasStaleLayers(view))
      return true;
  return false;
}

// --- Invalidation and teardown -------------------------------------------------------------------

void OdGsBlockReferenceNode::invalidate(OdGsContainerNode* parent, OdGsViewImpl* view,
                                        OdUInt32 mask) {
  // With a named view, nothing happens unless the reference depends on that view for the given
  // mask.
  if (!concernsView(view, mask))
    return;
  // Forgetting the layer node makes the next drawBlockReference take it from the traits then in
  // force, which may name another layer.
  m_pLayerNode = nullptr;
  OdGsEntityNode::invalidate(parent, view, mask);
  clearAwareFlags();
  const OdGiDrawablePtr drawable = underlyingDrawable();
  OdGsBaseModel* model = baseModel();
  if (isProxy(model, drawable.get()))
    return;
  // The attribute nodes stay when the drawable's attributes are still theirs, in order.
  bool match = false;
  if (!drawable.isNull() && model) {
    OdGiIndirectEntityDataBasePtr data = model->entityAccessor()->kindData(
        drawable.get(), OdGiIndirectEntityAccessor::kBlockReference);
    if (auto* reference = dynamic_cast<OdGiIndirectEntityDataForBlockRef*>(data.get())) {
      OdGsEntityNode* node = m_pFirstAttribute;
      // The node list and the drawable's attributes are walked in step. Nodes A, B against
      // attributes A, B, C fail at the third step, where no node is left. A null drawable, a
      // missing model or missing block reference data never gets here and leaves match false, so
      // the attribute nodes are deleted.
      reference->startAttributes();
      match = true;
      for (; !reference->attributesDone(); reference->stepAttribute(), node = node->nextEntity())
        if (!node || !node->isDrawableById() || node->drawableId() != reference->attributeId()) {
          match = false;
          break;
        }
      // Catches the opposite case: nodes A, B, C against attributes A, B end the loop with C still
      // in hand, which is no match.
      match = match && !node;
    }
  }
  if (match) {
    // Matching attribute nodes are kept and invalidated in place, so the next drawing can reuse
    // them in the same order.
    for (OdGsEntityNode* node = m_pFirstAttribute; node; node = node->nextEntity())
      node->invalidate(nullptr, view, mask);
  } else {
    deleteAttributes(m_pFirstAttribute);
  }
  // An implementation that answers false is not kept; the next update chooses a new one.
  if (m_pImpl && !m_pImpl->invalidate(parent, view, mask))
    releaseImpl();
  if (parent)
    parent->setViewportValid(false);
}

void OdGsBlockReferenceNode::destroySubitems() {
  // Beyond what releaseContents drops, this also breaks the link to the block and clears the aware
  // flags. A later drawing has to attach to a block again.
  detachFromBlock();
  deleteAttributes(m_pFirstAttribute);
  clearAwareFlags();
  if (m_pImpl && !m_pImpl->clear())
    releaseImpl();
}

void OdGsBlockReferenceNode::releaseContents() {
  deleteAttributes(m_pFirstAttribute);
  if (m_pImpl && !m_pImpl->destroyContents())
    releaseImpl();
}

void OdGsBlockReferenceNode::applyLayerChanges(OdGsViewImpl& view) {
  if (hasStaleContents(view)) {
    OdGeExtents3d extents;
    // The extents are read before invalidate, which may change them. They give the area of the
    // view to be redrawn.
    const bool had = OdGsEntityNode::extents(extents);
    // The null view passes concernsView, so the reference is invalidated for all views although
    // staleness was tested for this one alone.
    invalidate(nullptr, nullptr, 0);
    if (had)
      view.invalidateExtents(extents, maxLineweightUsed());
  }
  checkHeldMetafile();
}

int OdGsBlockReferenceNode::holdMetafile() {
  // The answer covers the entity's own recording. Attributes and contents are held as well, but
  // what they answer is not added to it.
  const int kept = OdGsEntityNode::holdMetafile();
  clearAwareFlags();
  const OdGiDrawablePtr drawable = underlyingDrawable();
  if (isProxy(baseModel(), drawable.get()))
    return kept;
  for (OdGsEntityNode* node = m_pFirstAttribute; node; node = node->nextEntity())
    node->holdMetafile();
  if (m_pImpl)
    m_pImpl->holdMetafiles();
  return kept;
}

void OdGsBlockReferenceNode::releaseHeldMetafile() {
  OdGsEntityNode::releaseHeldMetafile();
  for (OdGsEntityNode* node = m_pFirstAttribute; node; node = node->nextEntity())
    node->releaseHeldMetafile();
  if (m_pImpl)
    m_pImpl->releaseHeldMetafiles();
}

void OdGsBlockReferenceNode::checkHeldMetafile() {
  OdGsEntityNode::checkHeldMetafile();
  const OdGiDrawablePtr drawable = underlyingDrawable();
  if (isProxy(baseModel(), drawable.get()))
    return;
  for (OdGsEntityNode* node = m_pFirstAttribute; node; node = node->nextEntity())
    node->checkHeldMetafile();
  if (m_pImpl)
    m_pImpl->checkHeldMetafiles();
}

void OdGsBlockReferenceNode::select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) {
  // Contents come first, then attributes, then the reference's own recording, the same order as in
  // display and hitTest.
  if (m_pImpl)
    m_pImpl->select(vectorizer, mode);
  for (OdGsEntityNode* node = m_pFirstAttribute; node; node = node->nextEntity())
    node->select(vectorizer, mode);
  OdGsEntityNode::select(vectorizer, mode);
}

// --- Hit test ------------------------------------------------------------------------------------

bool OdGsBlockReferenceNode::attributesHitTest(OdGsEntityNode* first,
                                               OdGsBaseVectorizer& vectorizer) {
  bool hit = false;
  for (OdGsEntityNode* node = first; node; node = node->nextEntity()) {
    // The walk does not stop at the first hit, so each attribute node ends with a kNotHit flag of
    // its own that is up to date. The flag is the node's answer, read just after the test.
    node->hitTest(vectorizer);
    hit = hit || !node->hasFlag(kNotHit);
  }
  return hit;
}

bool OdGsBlockReferenceNode::contentsHitTest(OdGsBaseVectorizer& vectorizer,
                                             OdSiSelBaseVisitor& visitor, OdInt32 mode,
                                             const OdGiDrawable* drawable) {
  // The caller has to make sure that m_pImpl exists, as it is used below without a test. This
  // description stands for the block inside the one hitTest made for the reference, and both last
  // for their scope.
  OdGiLocalDrawableDesc blockDesc(vectorizer.drawableDescSlot());
  if (m_pBlockNode)
    m_pBlockNode->describe(blockDesc);
  blockDesc.m_nDrawableFlags = 0x2;
  // Recordings are in world coordinates; the block transform serves what draws itself.
  OdGeMatrix3d blockTransform;
  if (drawable && baseModel()) {
    const OdGiIndirectEntityDataBasePtr data = baseModel()->entityAccessor()->kindData(
        drawable, OdGiIndirectEntityAccessor::kBlockReference);
    if (auto* reference = dynamic_cast<OdGiIndirectEntityDataForBlockRef*>(data.get()))
      blockTransform = reference->blockTransform();
  }
  const OdGsBaseVectorizer::ModelTransformScope toBlock(vectorizer, blockTransform);
  // Extents are reported as a bound only when they are valid and not flagged unbounded.
  const bool bounded = hasFlag(kExtentsValid) && !hasFlag(kUnboundedExtents);
  return m_pImpl->hitTest(vectorizer, visitor, bounded, mode);
}

bool OdGsBlockReferenceNode::ownRecordingHitTest(OdGsBaseVectorizer& vectorizer) {
  // The recording is played for the test only when the device agrees; otherwise the reference's
  // own geometry counts as not hit.
  if (!vectorizer.deviceQueryC())
    return false;
  const Metafile* metafile = getMetafile(vectorizer.view(), nullptr, true);
  return metafile && metafile->play(vectorizer, 1);
}

// The return value says whether the node was dealt with, not whether it was hit; the hit is
// reported through kNotHit. False is returned for a proxy and for a viewport in which the node is
// not valid.
bool OdGsBlockReferenceNode::hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor,
                                     OdInt32 mode) {
  const OdGiDrawablePtr drawable = underlyingDrawable();
  if (isProxy(baseModel(), drawable.get()))
    return false;
  if (!isVpValid(vectorizer.view().localViewId(baseModel())))
    return false;
  // Set up front so that the early returns below, for an empty or invisible reference, leave the
  // node marked as not hit. Only the last step can clear it.
  setFlags(kNotHit);
  const bool contents = m_pImpl && m_pImpl->firstNode();
  if (!hasFlag(kExtentsValid) && !contents && !m_pFirstAttribute)
    return true;
  OdGiLocalDrawableDesc desc(vectorizer.drawableDescSlot());
  describe(desc);
  const OdUInt32 traitsFlags =
      drawable.isNull() ? 0 : vectorizer.resetTraitsForDrawable(drawable.get());
  desc.m_nDrawableFlags = traitsFlags | 0x2;
  if (!vectorizer.isDrawableVisible(traitsFlags))
    return true;
  bool hit = contents && contentsHitTest(vectorizer, visitor, mode, drawable.get());
  // The call stands left of the || so that attributes are tested even when the contents were
  // already hit. The next line does the same for the own recording.
  hit = attributesHitTest(m_pFirstAttribute, vectorizer) || hit;
  hit = ownRecordingHitTest(vectorizer) || hit;
  if (hasFlag(kExtentsValid) && hit)
    vectorizer.afterDraw();
  setFlags(kNotHit, !hit);
  return true;
}

// --- Update --------------------------------------------------------------------------------------

bool OdGsBlockReferenceNode::needsRegen(OdUInt32 viewportId) {
  if (!isVpValid(viewportId))
    return true;
  const OdGsBaseModel* model = baseModel();
  // A viewport id beyond the model's view properties counts as having no changes.
  const OdUInt32 changes =
      model && viewportId < model->viewPropsCount() ? model->viewChanges(viewportId) : 0;
  // Only changes the node's drawing was aware of matter. With aware flags 0x5, a change 0x4 gives
  // 0x4 and regenerates, while a change 0x2 gives 0 and the recording stays.
  if (!(awareFlags(viewportId) & changes))
    return false;
  // The viewport is marked invalid here as well, so if the regeneration does not finish, the next
  // update asks for it again.
  setVpValid(false, viewportId);
  return true;
}

void OdGsBlockReferenceNode::update(OdGsUpdateContext& context, OdGsContainerNode* parent,
                                    OdSiSpatialIndex* spatialIndex) {
  OdGsBaseModel* model = baseModel();
  OdGsViewImpl& view = context.view();
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  const OdUInt32 id = view.localViewId(model);
  // Under the inherit flag the update is only looking for nodes that depend on a regeneration
  // option. A node with no such dependence returns at once.
  if ((context.flags() & OdGsUpdateContext::kInheritFlag) && !hasFlag(kRegenOptionUsed) &&
      !isVpRegenOptionAware(id))
    return;
  const OdGiDrawablePtr drawable = underlyingDrawable();
  if (drawable.isNull())
    return;
  if (isProxy(model, drawable.get())) {
    OdGsEntityNode::update(context, parent, spatialIndex);
    return;
  }
  const bool regen = needsRegen(id);
  // A valid node normally stops here. One aware of the regeneration option may still go on,
  // depending on the view's flags, so that nodes below it get their turn.
  if (!regen && !((view.viewFlags() & 0x2000) == 0 && isVpRegenOptionAware(id))) {
    // A node that is still valid may be missing from the index, so it is entered once. The flag
    // prevents a second entry, and an empty node is left out.
    if (!hasFlag(kInSpatialIndex) && spatialIndex && !isEmpty()) {
      spatialIndex->insert(this);
      setFlags(kInSpatialIndex);
    }
    return;
  }
  // Cleared so that the flags read later come from this drawing and not from what the vectorizer
  // drew before.
  vectorizer.resetAwareFlags();
  const bool inherit = (context.flags() & OdGsUpdateContext::kInheritFlag) != 0;
  // When this node is itself still valid, the flag tells the nodes below that only regeneration
  // option users need work. When it regenerates, all of them are drawn as usual.
  context.setInheritFlag(!regen);
  struct RestoreInherit {
    OdGsUpdateContext& context;
    bool inherit;
    // Restored by a destructor so that the early return after drawing and an exception both give
    // the caller its own flag back.
    ~RestoreInherit() { context.setInheritFlag(inherit); }
  } restore{context, inherit};

  BlockReferenceDrawable wrapper(drawable.get(), *this, context);
  vectorizer.worldGeometry().draw(&wrapper);
  // The vectorizer may refuse the drawable after reading its traits; then the wrapper's worldDraw
  // did not run. When it did run, finishUpdate takes care of validity and results.
  if (wrapper.drawn())
    return;
  // Not drawn (its traits refused it): valid with what the vectorizer saw.
  if (awareWordCount() == 0) {
    // Extents belong to the node and not to one viewport, so they are emptied only while no
    // viewport has recorded aware flags. The former ones are still needed to update the index.
    const OdGeExtents3d previous = hasFlag(kExtentsValid) ? nodeExtents() : OdGeExtents3d();
    setExtents(OdGeExtents3d());
    setFlags(kExtentsValid, false);
    if (spatialIndex)
      updateSpatialIndex(*spatialIndex, previous);
  }
  recomputeExtentFlags();
  setAwareFlags(id, vectorizer.awareFlags());
  // Marking the viewport valid keeps a refused drawable from being tried again on each update,
  // until something its flags depend on changes.
  setVpValid(true, id);
  odgsMergeNodeIntoContext(context, *this, id, parent != nullptr);
}

void OdGsBlockReferenceNode::drawBlockReference(OdGsUpdateContext& context,
                                                const OdGiDrawable* drawable) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  // Taken before the extents are emptied, and carried by the state to finishUpdate.
  const OdGeExtents3d kept = hasFlag(kExtentsValid) ? nodeExtents() : OdGeExtents3d();
  // The parts merge into the node's extents and can only enlarge them. Starting empty lets them
  // shrink: a reference that was 100 wide and is now 10 wide ends with 10.
  setExtents(OdGeExtents3d());
  setFlags(kExtentsValid, false);
  // The lineweight index is only raised by later results, so it is reset before the first
  // viewport. Once some viewport has recorded its flags, its value is kept.
  if (awareWordCount() == 0)
    setFlags(kLineweightIndexMask, false);
  // The layer is read before the drawable's worldDraw runs, since that may set other traits for
  // its parts.
  if (!m_pLayerNode && baseModel())
    if (OdDbStub* layer = vectorizer.effectiveTraits().m_layer)
      m_pLayerNode = vectorizer.nodeForDrawable(layer, *baseModel());

  OdGsChildStateScope scope(context, new BlockReferenceNodeState(context, kept));
  // finishUpdate becomes the state's completion, so it sees what contents and attributes have
  // merged into the node by then.
  scope.state().addCompletion(&OdGsBlockReferenceNode::finishUpdate, this);
  // Declared after the scope and therefore destroyed before it. If an exception passes through, an
  // attribute state is left before the reference's own state is.
  std::unique_ptr<WorldDrawBlockRef> draw = newWorldDraw(context, drawable);
  try {
    // A drawable answers false from worldDraw when it wants to draw for each viewport, so its
    // viewport draw is run in that case.
    if (!drawable->worldDraw(draw.get()))
      draw->viewportDrawOwn(drawable);
  } catch (const OdError& error) {
    // An OdError goes to the device hook and stops here, so what was drawn before it is still
    // stored by finish.
    vectorizer.deviceHookB(drawableId(), error);
  }
  // Has to run before the scope ends: it stores the geometry still open and leaves the attribute
  // state.
  draw->finish();
}

std::unique_ptr<WorldDrawBlockRef>
OdGsBlockReferenceNode::newWorldDraw(OdGsUpdateContext& context, const OdGiDrawable* drawable) {
  return std::make_unique<WorldDrawBlockRef>(context, *this, drawable);
}

void OdGsBlockReferenceNode::finishUpdate(void* argument, OdGsUpdateState& state) {
  auto* node = static_cast<OdGsBlockReferenceNode*>(argument);
  // An invalid state returns before setVpValid, so a viewport that was not valid stays that way
  // and is regenerated by the next update.
  if (!state.isValid())
    return;
  OdGsUpdateContext* context = state.updateContext();
  if (!context)
    return;
  // Contents and attributes may report from several threads, and they change the same extents and
  // flags under this lock.
  const OdMutexAutoLock<OdMutexAux> lock(node->m_resultsLock);
  OdGsViewImpl& view = context->view();
  const OdUInt32 id = view.localViewId(node->baseModel());
  // The node's extents hold what its drawing merged; a first regeneration keeps them.
  if (id >= node->awareWordCount())
    node->setAwareFlags(id, state.awareFlags());
  node->recomputeExtentFlags();
  if (node->hasFlag(kExtentsValid) && state.depth() <= 1) {
    // The hook takes a plain function and a pointer, so the arguments are packed into a struct. It
    // lives on this stack, so the hook has to be done with it before returning.
    struct Invalidation {
      OdGsViewImpl& view;
      OdGeExtents3d extents;
      OdInt32 lineweight;
      static void run(void* argument) {
        auto* call = static_cast<Invalidation*>(argument);
        call->view.invalidateExtents(call->extents, call->lineweight);
      }
    } call{view, node->nodeExtents(), node->maxLineweightUsed()};
    // On a thread of a run the device's invalid region is written by the thread that drives it.
    const OdRxExecuteOnMainThreadHook onMain = odrxGetGlobalState().executeOnMainThreadHook.load();
    // The call is handed over only when a hook is set and the current thread belongs to the run.
    // In the other cases this thread may invalidate directly.
    OdGsMtContext* run = state.sharedData().mtContext();
    if (onMain && run && run->contextOfThread(GetCurrentThreadId()))
      onMain(&Invalidation::run, &call);
    else
      Invalidation::run(&call);
  }
  OdGsUpdateState* parent = state.parent();
  // The cast relies on this completion being attached to a BlockReferenceNodeState, as
  // drawBlockReference does. Without a parent that has an index, no index is touched.
  if (parent && parent->spatialIndex())
    node->updateSpatialIndex(*parent->spatialIndex(),
                             static_cast<BlockReferenceNodeState&>(state).m_kept);
  // Set after the results are in place, so validity is not announced before the extents and flags
  // it stands for.
  node->setVpValid(true, id);
  odgsMergeNodeIntoContext(*context, *node, id, true);
}

void OdGsBlockReferenceNode::updateImplementation(OdGsUpdateContext& context,
                                                  const OdGiDrawable* block, OdInt32) {
  const OdUInt32 id = context.view().localViewId(baseModel());
  // The flags seen so far replace the viewport's old ones. What the contents and attributes add
  // later is or-ed in by addResults.
  setAwareFlags(id, context.vectorizer().awareFlags());
  chooseImplementation(context, true);
  updateContents(context, block, m_pImpl, true);
}

// Keeps the present implementation when it is still usable, then tries a shared one, then falls
// back to plain contents. A plain implementation already in place stays, since sharing is tried
// only for an empty slot.
void OdGsBlockReferenceNode::chooseImplementation(OdGsUpdateContext& context, bool allowShared) {
  if (m_pImpl && m_pImpl->isShared()) {
    auto* shared = static_cast<OdGsSharedReferenceImpl*>(m_pImpl);
    OdGsSharedRefDefinition* definition = shared->definition();
    if (m_pBlockNode && m_pBlockNode->resetFlag()) {
      // The definition is dropped before releaseImpl, which may free the last reference to it.
      if (definition)
        m_pBlockNode->dropSharedDefinition(definition);
      releaseImpl();
      // The reset flag is atomic and is read again below. Clearing allowShared makes this decision
      // hold even if another thread changes the flag in between.
      allowShared = false;
    } else if (!definition || (definition->flagWord().load() & OdGsSharedRefDefinition::kDropped) ||
               definition->sectionSide() != 0) {
      // A definition that left the map or was marked by a live section is given up here. The code
      // below may find or make another one, and createSharedReference tests the section side
      // against this placement.
      releaseImpl();
    }
  }
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  // Shared contents are shown by several references, so a highlight of parts of this one rules
  // them out unless the context highlights wholes. The block's reset flag and the state's
  // kNoSharedRefs do so as well.
  if (!m_pImpl && allowShared && m_pBlockNode && vectorizer.deviceQueryB() &&
      !(context.currentState()->flags() & OdGsUpdateState::kNoSharedRefs) &&
      !m_pBlockNode->resetFlag() &&
      ((context.flags() & OdGsUpdateContext::kHighlightWhole) ||
       (!highlightBranch() && !vectorizer.highlightBranch())))
    m_pImpl = createSharedReference(context);
  // Reached with an empty slot when sharing was ruled out or createSharedReference answered null.
  // After this line m_pImpl is set, which the callers count on.
  if (!m_pImpl)
    m_pImpl = new OdGsReferenceImpl();
}

OdGsBlockReferenceNodeImpl*
OdGsBlockReferenceNode::createSharedReference(OdGsUpdateContext& context) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  // Contents cut by a clip at this placement would not fit the other references, so nothing is
  // shared under one.
  if (vectorizer.modelToViewProc().isClipping())
    return nullptr;
  // Read without making the vectorizer aware of the transform: the cache asks, not a drawable.
  OdGeMatrix3d modelToWorld;
  vectorizer.OdGiBaseVectorizer::getModelToWorldTransform(modelToWorld);
  OdGePoint3d origin;
  OdGeVector3d axes[3];
  double scales[3];
  // The scales go into the key while the origin and axes go into the placement. Two references at
  // scale 2, 2, 2, one of them rotated and moved, can therefore share a definition if root block,
  // traits and plotting also agree. A transform that cannot be split gives no sharing.
  if (!OdGsSharedReferenceImpl::splitTransform(modelToWorld, origin, axes, scales))
    return nullptr;
  const bool plotting = vectorizer.context() && vectorizer.context()->isPlotGeneration();
  const SharedRefKey key =
      SharedRefKey::make(context.sharedData().rootBlockId(), vectorizer.effectiveTraits(), plotting,
                         scales[0], scales[1], scales[2]);
  OdGsSharedRefDefinition* definition = m_pBlockNode->findOrCreateSharedDefinition(key);
  auto* shared = new OdGsSharedReferenceImpl(definition, origin, axes[0], axes[1], axes[2]);
  // Released only after the shared reference was built. In the opposite order, a thread dropping
  // the map's reference in between could free the definition.
  definition->releaseReference(); // the shared reference holds it
  const OdInt32 side = definition->sectionSide();
  // The extents of a marked definition are placed and compared with the section, but not while a
  // multithreaded regeneration of it is running.
  if (!(definition->flagWord().load() & OdGsSharedRefDefinition::kMtRegenRunning) &&
      (side == 1 || side == 2)) {
    OdGeExtents3d placed;
    OdDbStub* section = nullptr;
    OdInt32 answer = 0;
    if (shared->placementExtents(definition->extents(), placed) && baseModel()) {
      if (const auto* object = dynamic_cast<const OdGiDrawable*>(vectorizer.sectionObject()))
        section = object->id();
      answer = baseModel()->entityAccessor()->classifyBySection(section, placed);
    }
    // Side 1 needs the answer -1 and side 2 needs 1. Missing extents or a missing model leave the
    // answer 0, which fits neither, so the placement is refused and plain contents are used.
    if (!((side == 1 && answer == -1) || (side == 2 && answer == 1))) {
      shared->releaseReference();
      return nullptr;
    }
  }
  return shared;
}

void OdGsBlockReferenceNode::updateContents(OdGsUpdateContext& context, const OdGiDrawable* block,
                                            OdGsBlockReferenceNodeImpl* impl, bool allowShared) {
  if (context.vectorizer().regenAbort())
    return;
  // Two states are stacked for the contents. This outer one brings the results into the node,
  // while the inner one in regenerateImplementation decides whether the implementation has to be
  // replaced.
  OdGsChildStateScope scope(context, new OdGsUpdateState(context));
  scope.state().addCompletion(&OdGsBlockReferenceNode::mergeChildState, this);
  // Allows the contents to be run again later without coming back through the drawable's
  // worldDraw.
  scope.state().setResumeCall(&OdGsBlockReferenceNode::resumeContents, this);
  regenerateImplementation(context, block, impl, allowShared);
}

void OdGsBlockReferenceNode::resumeContents(void* argument, OdGsUpdateContext& context) {
  auto* node = static_cast<OdGsBlockReferenceNode*>(argument);
  // The choice is made again because the definition may have been dropped since. No block drawable
  // is at hand here, so the implementation has to work from the block node.
  node->chooseImplementation(context, true);
  node->regenerateImplementation(context, nullptr, node->m_pImpl, true);
}

void OdGsBlockReferenceNode::regenerateImplementation(OdGsUpdateContext& context,
                                                      const OdGiDrawable* block,
                                                      OdGsBlockReferenceNodeImpl* impl,
                                                      bool allowShared) {
  if (!impl || context.vectorizer().regenAbort())
    return;
  OdGsChildStateScope scope(context, new OdGsUpdateState(context));
  scope.state().addCompletion(&OdGsBlockReferenceNode::reselectImplementation, this);
  // chooseImplementation looks for this flag on the current state, so references drawn directly
  // under it do not share either.
  if (!allowShared)
    scope.state().addFlags(OdGsUpdateState::kNoSharedRefs);
  // GsDrawableNested::worldDraw searches the chain of states for this key. If block A holds a
  // reference to B and B inserts A, the key of A is found further up and the second A draws
  // nothing. A resumed run has no drawable and leaves the key null.
  scope.state().setBlockKey(block ? drawableKeyOf(block) : nullptr);
  impl->update(context, m_pBlockNode, block);
  // Brings what the vectorizer gathered into the state before the scope ends, so that the
  // completion finds it there.
  context.mergeIntoState(scope.state());
}

void OdGsBlockReferenceNode::mergeChildState(void* argument, OdGsUpdateState& state) {
  auto* node = static_cast<OdGsBlockReferenceNode*>(argument);
  if (!state.isValid()) {
    // Failure is passed upwards so that finishUpdate does not mark the viewport valid with part of
    // the contents missing.
    if (state.parent())
      state.parent()->setValid(false);
    return;
  }
  OdGsUpdateContext* context = state.updateContext();
  const OdUInt32 id = context ? context->view().localViewId(node->baseModel()) : 0;
  const OdMutexAutoLock<OdMutexAux> lock(node->m_resultsLock);
  node->addResults(id, state.awareFlags(), state.extents(), state.maxLineweightIndex());
}

// The caller must hold m_resultsLock. Flags are or-ed, so 0x1 and 0x4 give 0x5, and extents are
// joined, so 0 to 10 and 5 to 20 give 0 to 20.
void OdGsBlockReferenceNode::addResults(OdUInt32 viewportId, OdUInt32 awareFlags,
                                        const OdGeExtents3d& extents, OdInt32 lineweightIndex) {
  setAwareFlags(viewportId, knownAwareFlags(viewportId) | awareFlags);
  raiseLineweightIndex(lineweightIndex);
  // Flags and lineweight count even for something without extents. kExtentsValid is set only when
  // there was something to join.
  if (!extents.isValidExtents())
    return;
  OdGeExtents3d merged = hasFlag(kExtentsValid) ? nodeExtents() : OdGeExtents3d();
  merged.addExt(extents);
  setExtents(merged);
  setFlags(kExtentsValid);
}

void OdGsBlockReferenceNode::reselectImplementation(void* argument, OdGsUpdateState& state) {
  auto* node = static_cast<OdGsBlockReferenceNode*>(argument);
  OdGsUpdateState* parent = state.parent();
  if (state.isValid()) {
    if (parent) {
      parent->setValid(true);
      parent->mergeState(state);
    }
    return;
  }
  OdGsBlockReferenceNodeImpl* impl = node->m_pImpl;
  auto* shared = impl && impl->isShared() ? static_cast<OdGsSharedReferenceImpl*>(impl) : nullptr;
  // Read before releaseImpl, after which the shared reference may no longer exist.
  const bool abandoned = shared && shared->abandoned();
  if (abandoned || state.isCancelled()) {
    // Taking the definition out of the block node's map keeps other references from picking up one
    // whose contents were not finished.
    if (shared && node->m_pBlockNode && shared->definition())
      node->m_pBlockNode->dropSharedDefinition(shared->definition());
    node->releaseImpl();
  }
  if (abandoned) {
    // The shared work was given up: plain contents are regenerated here instead.
    OdGsUpdateContext* context = state.updateContext();
    if (!context)
      return;
    // Sharing is refused in this call and in the one below, so the second attempt runs on a plain
    // implementation. Its completion comes here again but cannot find an abandoned shared
    // reference, so the retry happens once.
    node->chooseImplementation(*context, false);
    context->vectorizer().resetAwareFlags();
    node->regenerateImplementation(*context, nullptr, node->m_pImpl, false);
    return;
  }
  // Reached when the work was cancelled or failed for another reason. mergeChildState then passes
  // the failure on to the reference's own state.
  if (parent)
    parent->setValid(false);
}

// --- Attributes and own geometry -----------------------------------------------------------------

OdGsEntityNode* OdGsBlockReferenceNode::nextAttributeNode(const OdGiDrawable* attribute,
                                                          OdGsEntityNode*& head,
                                                          OdGsEntityNode*& cursor,
                                                          OdGsEntityNode*& previous) {
  // Nodes are reused by position, without comparing drawables; invalidate keeps the list only when
  // it matches the attributes in order. With two nodes and three attributes, the first two nodes
  // are reused and a third is appended after the second.
  OdGsEntityNode* node = cursor;
  if (node) {
    cursor = node->nextEntity();
  } else {
    node = new OdGsEntityNode(baseModel(), attribute);
    node->setToDrawable(const_cast<OdGiDrawable*>(attribute));
    if (previous)
      previous->setNextEntity(node);
    else
      head = node;
  }
  // Remembered for reused nodes too, so a new node is linked behind the last one handed out and
  // not put at the head.
  previous = node;
  return node;
}

void OdGsBlockReferenceNode::updateAttribute(OdGsUpdateContext& context, OdGsEntityNode& attribute,
                                             OdInt32 index) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  // Emptied so that the attribute's extents do not include what was drawn before it.
  vectorizer.regenAccumulator().setExtents(OdGeExtents3d());
  const bool wasHighlighted = vectorizer.isHighlighted();
  OdGsHighlightBranch* branch = highlightBranch();
  // The index counts attributes from 1, the same numbering displayAttributes uses, so one marker
  // names the same attribute in both.
  if (branch && branch->hasMarker(index))
    vectorizer.setHighlighted(true);
  vectorizer.subEntityTraits().setSelectionMarker(index);
  struct Restore {
    OdGsBaseVectorizer& vectorizer;
    bool highlighted;
    // Marker and highlighting are put back even when the attribute's update throws; otherwise the
    // next thing drawn would inherit them.
    ~Restore() {
      vectorizer.subEntityTraits().setSelectionMarker(-1);
      vectorizer.setHighlighted(highlighted);
    }
  } restore{vectorizer, wasHighlighted};
  // No container and no index are passed: the attribute is not indexed by itself, and its extents
  // reach the index through the reference.
  attribute.update(context, nullptr, nullptr);
  const OdUInt32 id = context.view().localViewId(baseModel());
  OdGeExtents3d extents;
  if (!attribute.viewExtents(nullptr, extents))
    extents = OdGeExtents3d();
  // Taken after the attribute was drawn, so threads do not wait for each other's drawing, only for
  // the short merge.
  const OdMutexAutoLock<OdMutexAux> lock(m_resultsLock);
  addResults(id, attribute.awareFlags(id), extents, attribute.lineweightIndex());
}

void OdGsBlockReferenceNode::storeOwnGeometry(OdGsUpdateContext& context, Metafile* recording) {
  if (!recording || !recording->hasGeometry())
    return;
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  OdGsExtAccum& accumulator = vectorizer.regenAccumulator();
  OdGeExtents3d drawn;
  // The accumulator holds the extents of this recording alone, because beginOwnGeometry emptied
  // it. Geometry without extents is still stored but leaves the node's extents as they were.
  const bool hasExtents = accumulator.getExtents(drawn);
  recording->m_extents = hasExtents ? drawn : OdGeExtents3d();
  recording->m_awareFlags = vectorizer.awareFlags();
  setMetafile(context, recording);
  const OdMutexAutoLock<OdMutexAux> lock(m_resultsLock);
  OdGeExtents3d merged = hasFlag(kExtentsValid) ? nodeExtents() : OdGeExtents3d();
  if (hasExtents)
    merged.addExt(drawn);
  setExtents(merged);
  recomputeExtentFlags();
  const OdUInt32 id = context.view().localViewId(baseModel());
  if (awareWordCount() == 0)
    setAwareFlags(id, vectorizer.awareFlags());
  raiseLineweightIndex(accumulator.maxLineweightIndex());
}

// --- Display -------------------------------------------------------------------------------------

bool OdGsBlockReferenceNode::layerAllowsDisplay(OdGsBaseVectorizer& vectorizer) const {
  // A reference whose layer is not known is shown.
  if (!m_pLayerNode)
    return true;
  // A viewport beyond the layer's records throws OdError_InvalidIndex.
  const OdGiLayerTraitsData& traits =
      m_pLayerNode->traitsFor(vectorizer.view().localViewId(baseModel()));
  if (traits.m_flags & OdGiLayerTraitsData::kFrozen)
    return false;
  if (!vectorizer.layerVisible(m_pLayerNode->drawableId()))
    return false;
  if (traits.m_flags & OdGiLayerTraitsData::kPlottable)
    return true;
  // A layer that is not plottable hides the reference only while plotting; on screen it is still
  // shown.
  return !(vectorizer.context() && vectorizer.context()->isPlotGeneration());
}

void OdGsBlockReferenceNode::displayAttributes(OdGsEntityNode* first, OdGsDisplayContext& context) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  if (context.highlightWhole) {
    // In whole mode, attribute markers are ignored: an attribute is highlighted when the
    // vectorizer is and the reference is flagged as highlighted whole.
    for (OdGsEntityNode* node = first; node; node = node->nextEntity())
      odgsDisplayNode(context, vectorizer.isHighlighted() && hasFlag(kHighlightedWhole), *node);
    return;
  }
  OdGsHighlightBranch* branch = vectorizer.highlightBranch();
  OdInt32 index = 1;
  for (OdGsEntityNode* node = first; node; node = node->nextEntity(), ++index) {
    // Index 1 is the first attribute, so a branch with marker 2 highlights the second one. The
    // vectorizer's former setting is restored before the next attribute is shown.
    if (branch && branch->hasMarker(index)) {
      const bool was = vectorizer.isHighlighted();
      vectorizer.setHighlighted(true);
      node->display(context);
      vectorizer.setHighlighted(was);
    } else {
      node->display(context);
    }
  }
}

void OdGsBlockReferenceNode::display(OdGsDisplayContext& context) {
  if (hasFlag(kSkipDisplay))
    return;
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  const bool contents = m_pImpl && m_pImpl->firstNode();
  // With no contents, attributes or recording for this view there is nothing to show, so the layer
  // is not asked.
  if (!contents && !m_pFirstAttribute && !getMetafile(vectorizer.view(), nullptr, true))
    return;
  if (!layerAllowsDisplay(vectorizer))
    return;
  OdGiLocalDrawableDesc desc(vectorizer.drawableDescSlot());
  describe(desc);
  {
    // The scope covers contents and attributes and closes before the reference's own recording is
    // displayed at the end.
    std::optional<OdGsHighlightScope> scope;
    if (vectorizer.isHighlighted() || hasFlag(kHighlighted) || highlightBranch() ||
        vectorizer.highlightBranch())
      scope.emplace(*this, vectorizer);
    if (m_pImpl)
      m_pImpl->display(context, hasFlag(kHighlightedWhole));
    displayAttributes(m_pFirstAttribute, context);
  }
  OdGsEntityNode::display(context);
}

// --- Drawing objects -----------------------------------------------------------------------------

OdUInt32 GsDrawable::setAttributes(OdGiDrawableTraits* traits) const {
  return m_pWrapped->setAttributes(traits);
}

bool GsDrawable::worldDraw(OdGiWorldDraw* worldDraw) const {
  return m_pWrapped->worldDraw(worldDraw);
}

void GsDrawable::viewportDraw(OdGiViewportDraw* viewportDraw) const {
  m_pWrapped->viewportDraw(viewportDraw);
}

bool BlockReferenceDrawable::worldDraw(OdGiWorldDraw*) const {
  // Set before drawing, so a drawing that fails or stops still counts as drawn. Otherwise update
  // would take the refused path and mark the viewport valid.
  m_drawn = true;
  OdGsBaseVectorizer& vectorizer = m_context.vectorizer();
  std::optional<OdGsHighlightScope> scope;
  if (vectorizer.isHighlighted() || m_node.hasFlag(OdGsNode::kHighlighted) ||
      m_node.highlightBranch() ||
      (vectorizer.highlightBranch() && vectorizer.currentDrawableDesc()))
    scope.emplace(m_node, vectorizer);
  // The world draw that was passed in is not used: drawBlockReference builds its own to sort what
  // the drawable sends.
  m_node.drawBlockReference(m_context, m_pWrapped);
  // The viewport draw, if it was wanted, has been run inside drawBlockReference, so the vectorizer
  // is not asked to make one.
  return true;
}

OdUInt32 GsDrawableNested::setAttributes(OdGiDrawableTraits* traits) const {
  const OdUInt32 result = m_pWrapped->setAttributes(traits);
  // Nesting in the traits marks the drawable as a block. The vectorizer asks for the traits before
  // it draws, so worldDraw below already finds the phase set. Own geometry is closed first to keep
  // the block's contents out of the reference's recording.
  if (result & OdGiDrawable::kDrawableUsesNesting) {
    m_owner.endOwnGeometry();
    m_owner.setPhase(WorldDrawBlockRef::kBlockContents, true);
  }
  return result;
}

bool GsDrawableNested::worldDraw(OdGiWorldDraw* worldDraw) const {
  if (m_owner.phase() & WorldDrawBlockRef::kBlockContents) {
    OdGsBlockReferenceNode& node = m_owner.node();
    OdGsUpdateContext& context = m_owner.updateContext();
    // A block already regenerated on the way here inserts itself: it is not entered again.
    const void* key = OdGsNode::drawableKeyOf(m_pWrapped);
    for (OdGsUpdateState* state = context.currentState(); state; state = state->parent())
      if (state->blockKey() == key)
        return true;
    // The block node has to be right before the contents are updated, because a shared definition
    // is looked up in it.
    node.updateBlockNode(m_pWrapped);
    node.updateImplementation(context, m_pWrapped, m_index);
    return true;
  }
  // An attribute is regenerated into its own node by the owner.
  const OdGsBaseModel* model = m_owner.node().baseModel();
  if (model &&
      model->entityAccessor()->isKind(m_pWrapped, OdGiIndirectEntityAccessor::kAttribute)) {
    // Only noted here. WorldDrawBlockRef::draw reads the mark after this call and then updates the
    // attribute's node.
    m_attribute = 1;
    return true;
  }
  // Anything else draws straight through, into the own recording that WorldDrawBlockRef::draw
  // opened.
  return m_pWrapped->worldDraw(worldDraw);
}

void GsDrawableNested::viewportDraw(OdGiViewportDraw* viewportDraw) const {
  if ((m_owner.phase() & WorldDrawBlockRef::kBlockContents) || m_attribute)
    return;
  m_pWrapped->viewportDraw(viewportDraw);
}

WorldDrawBlockRef::WorldDrawBlockRef(OdGsUpdateContext& context, OdGsBlockReferenceNode& node,
                                     const OdGiDrawable* drawable)
    : OdGsVectorizerWorldDraw(context.vectorizer()), m_context(context), m_node(node),
      m_pDrawable(drawable) {}

// After a normal finish there is little left to do. When an exception cut the drawing short, this
// brings the vectorizer back to the state it had before.
WorldDrawBlockRef::~WorldDrawBlockRef() {
  try {
    // An exception leaving a destructor would end the program, so it is held back here.
    endAttributeState();
  } catch (...) {
    // The context keeps the state; the pass ends it.
  }
  // The vectorizer is still writing portions into m_own, so they are closed before that recording
  // goes. Unlike endOwnGeometry, this does not store it.
  if (m_phase & kOwnGeometryOpen)
    m_vectorizer.endPortions();
  for (; m_nClips > 0; --m_nClips) // what the drawable left pushed goes with it
    m_vectorizer.popClipBoundary();
}

bool WorldDrawBlockRef::regenAbort() const {
  return (m_phase & kAbort) != 0 || m_vectorizer.regenAbort();
}

void WorldDrawBlockRef::pushModelTransform(const OdGeVector3d& normal) {
  // Passes through the virtual matrix form, so an override of that form also sees transforms given
  // as a normal.
  pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
}

void WorldDrawBlockRef::pushModelTransform(const OdGeMatrix3d& transform) {
  m_vectorizer.pushModelTransform(transform);
}

void WorldDrawBlockRef::popModelTransform() {
  m_vectorizer.popModelTransform();
}

bool WorldDrawBlockRef::beginOwnGeometry() {
  // Geometry is accepted in phase 0, which opens a recording, and in phase 0x2, which continues
  // it. With other bits present, such as 0x4 for attributes or 0xA for a stopped drawing with a
  // recording still open, the answer is false and the caller draws nothing.
  if (m_phase & kOwnGeometryOpen)
    return m_phase == kOwnGeometryOpen;
  if (m_phase != 0)
    return false;
  m_own = OdRxObjectImpl<OdGsEntityNode::Metafile>::createObject();
  OdGsExtAccum& accumulator = m_vectorizer.regenAccumulator();
  // Extents and lineweight start afresh, since storeOwnGeometry reads them as those of this
  // recording.
  accumulator.setExtents(OdGeExtents3d());
  accumulator.setMaxLineweightIndex(0);
  m_vectorizer.beginPortions(&m_own->m_first);
  m_phase |= kOwnGeometryOpen;
  return true;
}

void WorldDrawBlockRef::endOwnGeometry() {
  if (!(m_phase & kOwnGeometryOpen))
    return;
  m_vectorizer.endPortions();
  m_phase &= ~OdUInt32(kOwnGeometryOpen);
  // Moved out of the member so that the next beginOwnGeometry starts a separate recording. One
  // without geometry is dropped.
  OdGsEntityNode::MetafilePtr own = std::move(m_own);
  if (!own.isNull() && own->hasGeometry())
    m_node.storeOwnGeometry(m_context, own.get());
}

void WorldDrawBlockRef::circle(const OdGePoint3d& center, double radius,
                               const OdGeVector3d& normal) {
  // The recording stays open afterwards, so consecutive calls of this and the other geometry
  // methods collect in one recording until something closes it. In a phase that refuses own
  // geometry the call has no effect.
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().circle(center, radius, normal);
}

void WorldDrawBlockRef::circularArc(const OdGePoint3d& center, double radius,
                                    const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                    double sweepAngle, OdGiArcType arcType) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().circularArc(center, radius, normal, startVector, sweepAngle,
                                             arcType);
}

void WorldDrawBlockRef::polyline(OdInt32 count, const OdGePoint3d* points,
                                 const OdGeVector3d* normal, OdGsMarker marker) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().polyline(count, points, normal, marker);
}

void WorldDrawBlockRef::polygon(OdInt32 count, const OdGePoint3d* points) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().polygon(count, points);
}

void WorldDrawBlockRef::pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().pline(polyline, fromIndex, numSegs);
}

void WorldDrawBlockRef::shell(OdInt32 numVertices, const OdGePoint3d* vertexList,
                              OdInt32 faceListSize, const OdInt32* faceList,
                              const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                              const OdGiVertexData* vertexData) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().shell(numVertices, vertexList, faceListSize, faceList, edgeData,
                                       faceData, vertexData);
}

void WorldDrawBlockRef::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                             const OdGeVector3d& direction, const OdChar* text, OdInt32 length,
                             bool raw, const OdGiTextStyle* style) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().text(position, normal, direction, text, length, raw, style);
}

void WorldDrawBlockRef::xline(const OdGePoint3d& first, const OdGePoint3d& second) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().xline(first, second);
}

void WorldDrawBlockRef::ray(const OdGePoint3d& base, const OdGePoint3d& through) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().ray(base, through);
}

void WorldDrawBlockRef::nurbs(const OdGeNurbCurve3d& curve) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().nurbs(curve);
}

void WorldDrawBlockRef::ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides,
                                 OdGiArcType arcType) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().ellipArc(arc, endPointOverrides, arcType);
}

void WorldDrawBlockRef::worldLine(const OdGePoint3d points[2]) {
  if (beginOwnGeometry())
    m_vectorizer.worldGeometry().worldLine(points);
}

void WorldDrawBlockRef::pushClipBoundary(OdGiClipBoundary* boundary,
                                         OdGiAbstractClipBoundary* extension) {
  if (m_phase != 0 || !beginOwnGeometry())
    return;
  m_vectorizer.pushClipBoundary(boundary, extension);
  // Counts only boundaries the vectorizer really received, so popClipBoundary and the destructor
  // do not take away a clip that was set outside this draw.
  ++m_nClips;
  // Closing at once puts the phase back to 0 for what is drawn under the clip.
  endOwnGeometry();
}

void WorldDrawBlockRef::pushClipBoundary(OdGiClipBoundary* boundary) {
  pushClipBoundary(boundary, nullptr);
}

void WorldDrawBlockRef::popClipBoundary() {
  // A boundary pushed here is popped whatever the phase (a reference pops its clip after its
  // attributes); the pop is recorded only where the push could be.
  if (m_nClips == 0)
    return;
  // The recording must be open before the pop for the pop to land in it.
  const bool record = m_phase == 0 && beginOwnGeometry();
  m_vectorizer.popClipBoundary();
  --m_nClips;
  if (record)
    endOwnGeometry();
}

void WorldDrawBlockRef::setExtents(const OdGeExtents3d& extents) {
  // Extents are passed on only while no recording, contents or attributes are in progress.
  if (m_phase == 0)
    m_vectorizer.worldGeometry().setExtents(extents);
}

void WorldDrawBlockRef::viewportDrawOwn(const OdGiDrawable* drawable) {
  if (!beginOwnGeometry())
    return;
  drawable->viewportDraw(&static_cast<OdGiViewportDraw&>(m_vectorizer));
  endOwnGeometry();
}

void WorldDrawBlockRef::drawAttribute(const OdGiDrawable* attribute) {
  // Needs an attribute list to have been started, which beginAttributes makes sure of; the head
  // pointer is used without a test.
  OdGsEntityNode* node = m_node.nextAttributeNode(attribute, *m_pAttributeHead, m_pAttributeCursor,
                                                  m_pAttributePrevious);
  m_node.updateAttribute(m_context, *node, m_attributeIndex++);
}

void WorldDrawBlockRef::draw(const OdGiDrawable* drawable) {
  if (!drawable)
    return;
  // Once attributes have begun, each further drawable is taken for one without being asked. For a
  // block followed by two attributes, the first attribute is recognised by its wrapper below and
  // the second comes straight here.
  if (m_phase & kAttributePhase) {
    drawAttribute(drawable);
    return;
  }
  // What a nested drawable draws directly belongs to the reference's own geometry.
  beginOwnGeometry();
  // The index counts block contents drawn so far, not all nested drawables, and goes with the
  // block to updateImplementation.
  GsDrawableNested nested(drawable, *this, m_nNested);
  m_vectorizer.worldGeometry().draw(&nested);
  if (m_phase & kBlockContents) {
    ++m_nNested;
    endOwnGeometry();
    // Cleared so that the next drawable is judged by its own traits. The recording is closed as
    // well, so the phase is back to 0 unless the drawing was stopped.
    m_phase &= ~OdUInt32(kBlockContents);
  } else if (nested.isAttribute()) {
    if (!(m_phase & kAttributePhase))
      beginAttributes();
    // The attribute is drawn only now, outside the wrapper's draw, with the own recording closed
    // and the attribute phase set.
    drawAttribute(drawable);
  }
}

void WorldDrawBlockRef::beginAttributes() {
  endOwnGeometry();
  m_phase |= kAttributePhase;
  // A second call keeps the position and the numbering reached so far and does not start over at
  // the first node.
  if (!m_pAttributeHead)
    startAttributeList(m_node.attributeListHead());
  if (m_context.sharedData().mtContext()) {
    // An attribute state left from an earlier call is ended first, so that the new state hangs
    // under the reference's state and not under the old one.
    endAttributeState();
    m_pAttributeState = new OdGsUpdateState(m_context); // records the traits
    m_context.setCurrentState(m_pAttributeState, true);
    m_vectorizer.setTransformRecording(false);
  }
}

void WorldDrawBlockRef::endAttributeState() {
  if (!m_pAttributeState)
    return;
  // The parent is held by a counted pointer, since releasing the attribute state might otherwise
  // free it before it is made current again.
  const OdGsUpdateStatePtr parent(m_pAttributeState->parent());
  OdGsUpdateState* state = m_pAttributeState;
  // Cleared before anything below can throw, so the destructor does not release the same state
  // twice.
  m_pAttributeState = nullptr;
  state->releaseReference();
  m_context.setCurrentState(parent.get(), true);
  m_vectorizer.setTransformRecording(true);
}

void WorldDrawBlockRef::startAttributeList(OdGsEntityNode*& head) {
  m_pAttributeHead = &head;
  // Starts at the first existing node, so nodes of an earlier drawing are reused before new ones
  // are made.
  m_pAttributeCursor = head;
  m_pAttributePrevious = nullptr;
  m_attributeIndex = 1;
}

void WorldDrawBlockRef::finish() {
  // Own geometry is stored before the state changes. When finish is not reached, the destructor
  // leaves the state too but discards an open recording.
  endOwnGeometry();
  endAttributeState();
}
