/*
 * Runs the update of a view over a tree of update states and helps to display the result. The
 * shared data of a pass holds the root state, and each context works in one current state. A state
 * keeps traits, recorded transforms and clips, and results, so a context can move to another state
 * by popping to the common ancestor and pushing down from there. Results gather in the context and
 * go to the state it leaves; a state completes when its last reference goes. The view filter at
 * the end leaves out entities outside the view's rectangle.
 */
#include "graphics/system/update/OdGsUpdateContext.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/system/mt/OdGsMtContext.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsNodeAllocator.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/extents/OdGiExtCalc.h"
#include "platform/win32/time/WinThreadId.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "spatialindex/OdSiShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// --- Update states ------------------------------------------------------------------------------

OdGsUpdateState::OdGsUpdateState(OdGsSharedUpdateData& sharedData, OdGsUpdateState* parent)
    : m_pSharedData(&sharedData), m_parent(parent) {
  // A child starts with its parent's traits by pointer. They stay valid because the child holds
  // its parent counted.
  if (parent) {
    m_depth = parent->m_depth + 1;
    m_flags |= parent->m_flags & kNoSharedRefs;
    m_pTraits = parent->m_pTraits;
  }
}

OdGsUpdateState::OdGsUpdateState(OdGsUpdateContext& context, OdGsSharedReferenceImpl* reference)
    : OdGsUpdateState(context.sharedData(), context.currentState()) {
  m_pContext = &context;
  if (context.flags() & OdGsUpdateContext::kInheritFlag)
    m_flags |= kInherit;
  // The drawable being drawn; the parent's descriptor leads, unless it names the same drawable.
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  if (const OdGiDrawableDesc* current = vectorizer.drawableDescSlot()) {
    m_descriptor.m_persistId = current->m_persistId;
    m_descriptor.m_pDrawable = current->m_pDrawable;
  }
  if (const OdGiPathNode* path = vectorizer.currentDrawablePath())
    m_descriptor.m_marker = path->selectionMarker();
  // The root state, at depth 0, describes no drawable and so is never named as a parent
  // descriptor.
  if (!m_parent.isNull() && m_parent->m_depth > 0) {
    Descriptor& above = m_parent->m_descriptor;
    // Equal ids match only together with a non-zero id or the same drawable, so two drawables
    // without ids are not taken for one. If both states name the same drawable, the parent's own
    // parent is linked, which keeps it from standing in the chain twice.
    const bool same = above.m_persistId == m_descriptor.m_persistId &&
                      (above.m_persistId || above.m_pDrawable == m_descriptor.m_pDrawable);
    m_descriptor.m_pParent = same ? above.m_pParent : &above;
  }
  OwnerLink* chain = m_parent.isNull() ? nullptr : m_parent->m_pOwnerChain;
  // With a reference the state adds a link of its own and must delete it; otherwise it borrows the
  // parent's link.
  if (reference) {
    m_pOwnerChain = new OwnerLink(chain, reference);
    m_ownsLink = true;
  } else {
    m_pOwnerChain = chain;
  }
  // A thread that later switches to the state restores the vectorizer's traits from it.
  if (m_pSharedData->mtContext() && m_parent)
    recordTraits(context.vectorizer());
}

// A borrowed link belongs to an ancestor, which outlives this state because children hold their
// parents.
OdGsUpdateState::~OdGsUpdateState() {
  if (m_ownsLink)
    delete m_pOwnerChain;
}

void* OdGsUpdateState::operator new(std::size_t size) {
  return odgsAllocWork(size);
}

void OdGsUpdateState::operator delete(void* block) noexcept {
  odgsReleaseWork(block);
}

// The first link is its own outermost one. Nested links point to it, so a whole chain shares one
// lock and one cancel word.
OdGsUpdateState::OwnerLink::OwnerLink(OwnerLink* enclosing, OdGsSharedReferenceImpl* owner)
    : next(enclosing), outermost(enclosing ? enclosing->outermost : this), reference(owner) {}

bool OdGsUpdateState::OwnerLink::claimSectionSide(OwnerLink* link, OdInt32 side) {
  if (!link)
    return true;
  // Checking and setting happen under one lock, so two threads cannot claim different sides for
  // the same chain.
  const OdMutexAutoLock<OdMutexAux> lock(link->outermost->lock);
  // All definitions are checked before one is changed. With sides 0 and 1, a claim for 2 fails and
  // leaves both as they are, while a claim for 1 sets both to 1; side 0 means unclaimed.
  for (OwnerLink* each = link; each; each = each->next) {
    OdGsSharedRefDefinition* definition = each->reference ? each->reference->definition() : nullptr;
    if (definition && definition->sectionSide() != 0 && definition->sectionSide() != side)
      return false;
  }
  for (OwnerLink* each = link; each; each = each->next)
    if (OdGsSharedRefDefinition* definition =
            each->reference ? each->reference->definition() : nullptr)
      definition->setSectionSide(side);
  return true;
}

OdGsUpdateContext* OdGsUpdateState::updateContext() const noexcept {
  // In a multithreaded run the calling thread's own context comes first, since the state may have
  // been made on another thread.
  if (OdGsMtContext* run = m_pSharedData->mtContext())
    if (OdGsUpdateContext* own = run->contextOfThread(GetCurrentThreadId()))
      return own;
  return m_pContext ? m_pContext : m_pSharedData->stContext();
}

void OdGsUpdateState::resume(OdGsUpdateContext& context) {
  // Set before the function runs, so that a function which voids the state again has the last
  // word.
  setValid(true);
  if (m_resume.function)
    m_resume.function(m_resume.argument, context);
}

// The item is held counted until complete() passes it to the run.
void OdGsUpdateState::addPendingItem(OdGsUpdateState* state) {
  const OdMutexAutoLock<OdMutexAux> lock(m_completionLock);
  m_pendingItems.emplace_back(state);
}

// The definition's address serves as an identity; null when no shared reference owns the state.
const void* OdGsUpdateState::ownerKey() const noexcept {
  if (!m_pOwnerChain || !m_pOwnerChain->reference)
    return nullptr;
  return m_pOwnerChain->reference->definition();
}

// Cancelling acts on the outermost reference, so it reaches all states nested below it. A state
// without an owner is never cancelled.
bool OdGsUpdateState::isCancelled() const noexcept {
  return m_pOwnerChain && m_pOwnerChain->outermost->cancelWord.load() != 0;
}

OdGsUpdateState* OdGsUpdateState::commonAncestor(OdGsUpdateState* a, OdGsUpdateState* b) {
  if (!a || !b)
    return nullptr;
  // p is the shallower state and q the deeper one. q climbs to p's depth, then both climb in step
  // until they meet: from depths 1 and 3, q first goes up two levels. States of depth 1 or more
  // whose chains do not meet give null.
  OdGsUpdateState* p = b->m_depth < a->m_depth ? b : a;
  OdGsUpdateState* q = p == a ? b : a;
  if (p->m_depth == 0)
    return p;
  while (q && q->m_depth > p->m_depth)
    q = q->parent();
  for (OdInt32 steps = p->m_depth; p && q && p != q && steps >= 0; --steps) {
    p = p->parent();
    q = q->parent();
  }
  return p == q ? p : nullptr;
}

// Repeats what was recorded, pops included, in its order. The n-th push of a kind takes the n-th
// stored transform or boundary, so a recorder with fewer of them than push entries raises
// eInvalidIndex.
void OdGsUpdateState::replay(const Recorder& recorder, OdGsBaseVectorizer& vectorizer) {
  OdUInt32 matrix = 0;
  OdUInt32 boundary = 0;
  for (const OdInt32 entry : recorder.entries()) {
    switch (entry) {
    case Recorder::kTransformPushed:
      if (matrix >= recorder.transforms().length())
        throw OdError(eInvalidIndex);
      vectorizer.pushModelTransform(recorder.transforms()[matrix++]);
      break;
    case Recorder::kTransformPopped:
      vectorizer.popModelTransform();
      break;
    case Recorder::kClipPushed: {
      if (boundary >= recorder.boundaries().length())
        throw OdError(eInvalidIndex);
      // The recorder outlives the push: the vectorizer may keep the boundary.
      auto& copy = const_cast<Recorder::ClipCopy&>(recorder.boundaries()[boundary++]);
      if (copy.extension)
        vectorizer.pushClipBoundary(&copy.boundary, copy.extension.get());
      else
        vectorizer.pushClipBoundary(&copy.boundary);
      break;
    }
    case Recorder::kClipPopped:
      vectorizer.popClipBoundary();
      break;
    default:
      break;
    }
  }
}

void OdGsUpdateState::unwind(Recorder& recorder, OdGsBaseVectorizer& vectorizer) {
  { const OdMutexAutoLock<OdMutexAux> lock(recorder.lock()); } // a writer has finished
  const Recorder::EntryArray& entries = recorder.entries();
  std::vector<bool> cancelled(entries.length(), false);
  // A pop of what was pushed before recording cancels the nearest earlier push of its kind.
  auto cancelEarlier = [&](OdUInt32 before, OdInt32 kind) {
    for (OdUInt32 j = before; j-- > 0;)
      if (entries[j] == kind && !cancelled[j]) {
        cancelled[j] = true;
        return;
      }
  };
  // Undoes the recording from its end. For push, push, pop of transforms, the pop cancels the
  // second push and only the first is popped from the vectorizer. Transforms and clips are matched
  // separately.
  for (OdUInt32 i = entries.length(); i-- > 0;) {
    if (cancelled[i])
      continue;
    switch (entries[i]) {
    case Recorder::kTransformPushed:
      vectorizer.popModelTransform();
      break;
    case Recorder::kClipPushed:
      vectorizer.popClipBoundary();
      break;
    case Recorder::kTransformPopped:
      cancelEarlier(i, Recorder::kTransformPushed);
      break;
    case Recorder::kClipPopped:
      cancelEarlier(i, Recorder::kClipPushed);
      break;
    default:
      break;
    }
  }
}

std::unique_ptr<OdGsUpdateState::Recorder> OdGsUpdateState::copyRecorder(const Recorder& recorder) {
  return std::make_unique<Recorder>(recorder);
}

// The old value 1 marks the last holder. While complete() runs the count is already 0, so a
// completion must not take a counted pointer to this state and let it go, or it would be deleted
// twice.
void OdGsUpdateState::releaseReference() noexcept {
  if (m_refCount.fetch_sub(1) == 1) {
    complete();
    delete this;
  }
}

// Completions run in the reverse of the order in which they are added.
void OdGsUpdateState::addCompletion(CompletionFn function, void* argument) {
  const OdMutexAutoLock<OdMutexAux> lock(m_completionLock);
  m_completion.append(Completion{argument, function});
}

void OdGsUpdateState::complete() noexcept {
  OdGsMtContext* run = m_pSharedData->mtContext();
  if (run && m_parent) {
    // Completed on a thread of the run: its context goes to the parent first.
    if (OdGsUpdateContext* own = run->contextOfThread(GetCurrentThreadId())) {
      try {
        if (own->currentState() != m_parent.get())
          own->switchToState(m_parent.get());
      } catch (...) {
        // A context that cannot switch still runs the callbacks.
      }
    }
  }
  // Last added runs first, so work registered later is finished before what it was built on.
  for (OdUInt32 i = m_completion.length(); i-- > 0;) {
    try {
      m_completion[i].function(m_completion[i].argument, *this);
    } catch (...) {
      // A completion runs where a state's last holder lets go: nothing may leave it.
    }
  }
  m_completion.clear();
  // The items are moved out under the lock and queued after it is released, so that queueing does
  // not run with the lock held. Without a run they are merely let go at the end of this function.
  std::vector<OdGsUpdateStatePtr> pending;
  {
    const OdMutexAutoLock<OdMutexAux> lock(m_completionLock);
    pending.swap(m_pendingItems);
  }
  if (!pending.empty() && run) {
    try {
      run->queueStates(std::move(pending));
    } catch (...) {
      // States that cannot be queued complete as not valid.
    }
  }
}

void OdGsUpdateState::recordTraits(OdGsBaseVectorizer& vectorizer) {
  // A state copies the traits only if they changed since the last recording, or if it is a root;
  // otherwise it shares its parent's. The flag for own traits later tells setCurrentState that
  // returning to the parent changes them.
  if (vectorizer.traitsChanged() || !m_parent) {
    m_ownTraits = std::make_unique<OdGiSubEntityTraitsValues>(vectorizer.effectiveTraits());
    m_pTraits = m_ownTraits.get();
    m_flags |= kOwnsTraits;
  } else {
    m_pTraits = m_parent->m_pTraits;
  }
  // Changes are counted afresh from here, so the next child copies only if something differs from
  // this state.
  vectorizer.clearTraitsChanged();
}

void OdGsUpdateState::addResults(OdUInt32 awareFlags, const OdGeExtents3d& extents,
                                 OdInt32 lineweightIndex) {
  // Several threads may deliver to the same state. Flags are joined, extents united and the
  // largest lineweight kept, so the order of delivery does not matter.
  const OdMutexAutoLock<OdMutexAux> lock(m_lock);
  m_awareFlags |= awareFlags;
  if (extents.isValidExtents())
    m_extents.addExt(extents);
  if (lineweightIndex > m_maxLineweightIndex)
    m_maxLineweightIndex = lineweightIndex;
}

void OdGsUpdateState::mergeFrom(OdGsUpdateContext& context) {
  addResults(context.m_awareFlags, context.m_extents, context.m_maxLineweightIndex);
  // The context starts empty for its next state; otherwise these results would count there too.
  context.m_awareFlags = 0;
  context.m_extents = OdGeExtents3d();
  context.m_maxLineweightIndex = 0;
}

void OdGsUpdateState::mergeState(const OdGsUpdateState& child) {
  addResults(child.m_awareFlags, child.m_extents, child.m_maxLineweightIndex);
}

OdGsRootState::OdGsRootState(OdGsSharedUpdateData& sharedData, OdGsNode* root)
    : OdGsUpdateState(sharedData, nullptr) {
  // The flag is checked before the cast, as only a container has a spatial index to offer.
  if (root && root->hasFlag(OdGsContainerNode::kContainerNode))
    setSpatialIndex(static_cast<OdGsContainerNode*>(root)->spatialIndex());
}

void OdGsRootState::recordTraits(OdGsBaseVectorizer& vectorizer) {
  // The root also keeps the model transform, the starting point for a thread that enters the pass
  // later.
  vectorizer.getModelToWorldTransform(m_modelToWorld);
  OdGsUpdateState::recordTraits(vectorizer);
}

// --- Shared update data -------------------------------------------------------------------------

OdGsSharedUpdateData::OdGsSharedUpdateData(OdGsNode& root, OdGsViewImpl& view)
    : m_pViewList(&m_ownViewList), m_pView(&view), m_pRoot(&root) {
  m_rootState = OdSmartPtr<OdGsRootState>(new OdGsRootState(*this, &root), kOdRxObjAttach);
  OdGsBaseModel* model = root.baseModel();
  if (root.hasFlag(OdGsContainerNode::kContainerNode)) {
    auto& container = static_cast<OdGsContainerNode&>(root);
    // A container brings its own list of views; for another root the list is built below from the
    // model's views.
    m_pViewList = &container.viewList();
    if (!container.heldViewState().records.isEmpty())
      m_pHeldViewState = &container.heldViewState();
    m_pRootBlockId = container.drawableId();
    // Stays 0 without a model, and the test on the model then keeps it from being used.
    const OdUInt32 id = model ? view.localViewId(model) : 0;
    // Runs here, before the pass updates a node, so that shared definitions that depend on the
    // regeneration option are not reused for this view.
    if (model && id < container.viewportStateCount() &&
        (container.viewportState(id) & kAwareRegenOption) && !(view.viewFlags() & 0x2000))
      model->invalidateSharedDefinitionsForView(view, m_pRootBlockId);
  } else if (model) {
    const auto& views = model->views();
    for (OdUInt32 i = views.length(); i-- > 0;)
      m_ownViewList.addRef(views[i].view->localViewId(model));
  }
  // Finds the highest viewport id still in use by searching from the end: counts of 1, 0, 2, 0
  // give 2.
  for (OdUInt32 i = m_pViewList->length(); i-- > 0;) {
    if (m_pViewList->count(i) != 0) {
      m_nMaxViewportId = OdInt32(i);
      break;
    }
  }
}

OdGsSharedUpdateData::~OdGsSharedUpdateData() = default;

// Views count by their local id, so the last view is the one with the highest id in use.
// WorldDrawRegenUpdate reads the answer when it decides on dropping empty nodes.
void OdGsSharedUpdateData::checkViewIsLast() {
  m_viewIsLast = OdInt32(m_pView->localViewId(model())) == m_nMaxViewportId;
}

// --- Update context -----------------------------------------------------------------------------

OdGsUpdateContext::OdGsUpdateContext(OdGsBaseVectorizer& vectorizer,
                                     OdGsSharedUpdateData& sharedData)
    : m_pVectorizer(&vectorizer), m_pSharedData(&sharedData),
      m_pEnteredDesc(vectorizer.drawableDescSlot()) {
  // Both device flags must be set; one alone does not switch on whole highlighting.
  constexpr OdUInt32 kBoth =
      OdGsBaseVectorizeDevice::kModelFlag3 | OdGsBaseVectorizeDevice::kModelFlag4;
  const OdGsBaseVectorizeDevice* device = sharedData.view().baseDevice();
  if (device && (device->flags() & kBoth) == kBoth)
    m_flags |= kHighlightWhole;
  // A thread's context of a multithreaded pass leaves the pass's traits as its start recorded
  // them: its vectorizer takes them from the root state.
  if (!sharedData.mtContext()) {
    // The root's traits are recorded before it becomes current, because child states take theirs
    // from it.
    sharedData.setStContext(this);
    sharedData.rootState().recordTraits(vectorizer);
  }
  setCurrentState(&sharedData.rootState());
  // Only threads that replay another's state need the transforms recorded.
  vectorizer.setTransformRecording(odThreadsCounter().load() >= 2);
  OdGsBaseModel* model = sharedData.model();
  // A live section applies only when the pass has a model and a root block.
  OdDbStub* section = model && sharedData.rootBlockId()
                          ? model->support().cachedLiveSection(sharedData.rootBlockId())
                          : nullptr;
  const OdGiDrawablePtr sectionObject = section ? model->open(section) : OdGiDrawablePtr();
  vectorizer.setSectionGeometry(sectionObject.get(), sharedData.viewList().nonZeroCount() > 1);
}

OdGsUpdateContext::~OdGsUpdateContext() {
  m_pVectorizer->setSectionGeometry(nullptr, false);
  m_pVectorizer->setTransformRecording(false);
  // Leaving the last state delivers the remaining results to it and may complete it. The shared
  // pointer is withdrawn further down, so a completion run here can still find the context.
  setCurrentState(nullptr);
  m_pVectorizer->drawableDescSlot() = m_pEnteredDesc;
  if (m_pSharedData->stContext() == this)
    m_pSharedData->setStContext(nullptr);
}

void OdGsUpdateContext::setCurrentState(OdGsUpdateState* state, bool transfer) {
  // The state left completes (when this was its last holder) once the new one is current.
  const OdGsUpdateStatePtr kept(m_currentState.get());
  OdGsUpdateState* old = kept.get();
  if (state == old)
    return;
  // What was gathered so far belongs to the state being left, so it is delivered before the
  // switch.
  if (old)
    mergeIntoState(*old);
  if (transfer && old && state) {
    OdGsBaseVectorizer& vectorizer = *m_pVectorizer;
    // Going down, the recorder filled since the parent began goes to the child: it holds the
    // transforms and clips needed to get from parent to child.
    if (state->parent() == old) {
      state->recorderSlot() = vectorizer.takeTransformRecorder();
    } else if (old->parent() == state) {
      // Going up, the recording continues where the child began. The vectorizer gets a copy while
      // the state has other holders, since they may still have to replay or unwind it.
      std::unique_ptr<OdGsUpdateState::Recorder>& kept = old->recorderSlot();
      if (!kept)
        vectorizer.setTransformRecorder(nullptr);
      else if (old->referenceCount() == 1)
        vectorizer.setTransformRecorder(std::move(kept));
      else
        vectorizer.setTransformRecorder(OdGsUpdateState::copyRecorder(*kept));
      // The vectorizer still has the child's traits, which differ from the parent's, so all of
      // them are marked as changed.
      if (old->flags() & OdGsUpdateState::kOwnsTraits)
        vectorizer.setAllTraitsChanged();
    }
  }
  m_currentState = state;
  m_pVectorizer->setUpdateState(state);
  // The context's inherit flag follows the current state; leaving for null keeps the old value.
  if (state)
    m_flags = (m_flags & ~OdUInt32(kInheritFlag)) |
              ((state->flags() & OdGsUpdateState::kInherit) ? OdUInt32(kInheritFlag) : 0u);
}

// Does nothing at the root, which has no parent to return to.
void OdGsUpdateContext::popState() {
  OdGsUpdateState* state = m_currentState.get();
  OdGsUpdateState* parent = state ? state->parent() : nullptr;
  if (!parent)
    return;
  // Holds the state until its traits and recorder are no longer needed.
  const OdGsUpdateStatePtr keep(state);
  if (OdGsUpdateState::Recorder* recorder = state->recorder()) {
    const bool recording = (m_pVectorizer->stateFlags() & OdGsBaseVectorizer::kTransformRecording);
    // The vectorizer's own recorder is put aside and recording turned off, because the pops below
    // would otherwise be recorded as new work.
    auto saved = m_pVectorizer->takeTransformRecorder();
    m_pVectorizer->setStateFlags(m_pVectorizer->stateFlags() &
                                 ~OdUInt32(OdGsBaseVectorizer::kTransformRecording));
    OdGsUpdateState::unwind(*recorder, *m_pVectorizer);
    m_pVectorizer->setTransformRecorder(std::move(saved));
    if (recording)
      m_pVectorizer->setStateFlags(m_pVectorizer->stateFlags() |
                                   OdGsBaseVectorizer::kTransformRecording);
  }
  // Puts the parent's traits back before the parent becomes current.
  m_pVectorizer->beginNodeTraits(parent, state);
  setCurrentState(parent);
}

void OdGsUpdateContext::pushStates(OdGsUpdateState* from, OdGsUpdateState* to) {
  // Gathered from the target upwards and walked backwards: from the root to C by way of A and B
  // the path holds C, B, A and is applied as A, B, C. The starting state is already in force and
  // is left out.
  std::vector<OdGsUpdateState*> path;
  for (OdGsUpdateState* each = to; each && each != from; each = each->parent())
    path.push_back(each);
  OdGsUpdateState* previous = from;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    // Each level sets its traits first and then repeats its transforms and clips, on top of those
    // of the level above.
    m_pVectorizer->beginNodeTraits(*it, previous);
    if (const OdGsUpdateState::Recorder* recorder = (*it)->recorder())
      OdGsUpdateState::replay(*recorder, *m_pVectorizer);
    previous = *it;
  }
  if (to)
    setInheritFlag((to->flags() & OdGsUpdateState::kInherit) != 0);
}

void OdGsUpdateContext::switchToState(OdGsUpdateState* state) {
  if (!state || state == m_currentState.get())
    return;
  // Example: going from A1, a child of A, to B, both A and B under the root, pops A1 and A and
  // then pushes B.
  OdGsUpdateState* common = OdGsUpdateState::commonAncestor(m_currentState.get(), state);
  if (!common)
    throw OdError(eInvalidInput); // states of different passes
  // When the current state is itself the ancestor nothing is popped, so its traits are set here;
  // otherwise popState does it.
  if (common == m_currentState.get())
    m_pVectorizer->beginNodeTraits(common, common);
  while (m_currentState.get() != common)
    popState();
  if (state == common)
    return;
  // Replaying must not be recorded, or the same transforms would be stored a second time. Flags
  // and recorder return once the target is reached.
  const OdUInt32 saved = m_pVectorizer->stateFlags();
  auto recorder = m_pVectorizer->takeTransformRecorder();
  m_pVectorizer->setStateFlags(saved & ~OdUInt32(OdGsBaseVectorizer::kTransformRecording));
  pushStates(common, state);
  m_pVectorizer->setStateFlags(saved);
  m_pVectorizer->setTransformRecorder(std::move(recorder));
  setCurrentState(state);
}

void OdGsUpdateContext::mergeIntoState(OdGsUpdateState& state) {
  state.mergeFrom(*this);
}

void OdGsUpdateContext::addExtents(const OdGeExtents3d& extents) {
  // Invalid extents mean that nothing was measured and must not enter the union.
  if (extents.isValidExtents())
    m_extents.addExt(extents);
}

void OdGsUpdateContext::raiseLineweightIndex(OdInt32 index) noexcept {
  if (index > m_maxLineweightIndex)
    m_maxLineweightIndex = index;
}

OdGsDisplayContext::OdGsDisplayContext(OdGsBaseVectorizer& owner) : vectorizer(owner) {
  // The same two flags that set kHighlightWhole in an update context.
  constexpr OdUInt32 kBoth =
      OdGsBaseVectorizeDevice::kModelFlag3 | OdGsBaseVectorizeDevice::kModelFlag4;
  const OdGsBaseVectorizeDevice* device = owner.view().baseDevice();
  highlightWhole = device && (device->flags() & kBoth) == kBoth;
}

// --- Node update and display --------------------------------------------------------------------

void odgsMergeNodeIntoContext(OdGsUpdateContext& context, OdGsNode& node, OdUInt32 viewportId,
                              bool forParent) {
  // Nodes of another kind carry no flags, extents or lineweight to merge.
  auto* entity = dynamic_cast<OdGsEntityNode*>(&node);
  if (!entity)
    return;
  auto* reference = entity->isReference() ? dynamic_cast<OdGsBlockReferenceNode*>(entity) : nullptr;
  // Other threads may be writing a block reference's results, so those are read under its lock.
  // Any other entity locks this local mutex, which keeps a single path for both.
  OdMutexAux unused;
  const OdMutexAutoLock<OdMutexAux> lock(reference ? reference->resultsLock() : unused);
  const OdUInt32 aware = entity->awareFlags(viewportId);
  context.addAwareFlags(aware);
  OdGeExtents3d extents;
  // Under a parent, an unbounded entity gives no extents unless it is a reference; its flags and
  // lineweight still count.
  if (entity->viewExtents(nullptr, extents) &&
      (entity->isReference() || !forParent || !(aware & kAwareUnbounded)))
    context.addExtents(extents);
  context.raiseLineweightIndex(entity->lineweightIndex());
}

bool odgsUpdateNode(OdGsUpdateContext& context, OdGsNode& node, OdGsContainerNode* parent,
                    OdSiSpatialIndex* spatialIndex) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  // Reset for each node below a parent, so that a marker set by a sibling is not carried over.
  if (parent)
    vectorizer.subEntityTraits().setSelectionMarker(-1);
  // Below a parent, a failing node is passed over and its siblings go on; without a parent the
  // error reaches the caller. A node whose update throws merges no results.
  try {
    node.update(context, parent, spatialIndex);
    odgsMergeNodeIntoContext(context, node, context.view().localViewId(node.baseModel()),
                             parent != nullptr);
  } catch (const OdError& error) {
    if (!parent)
      throw;
    vectorizer.deviceHookB(node.drawableId(), error);
  } catch (...) {
    if (!parent)
      throw;
  }
  const bool aborted = vectorizer.regenAbort();
  // Shared work given up (by this node's drawing too) leaves its state void.
  if (OdGsUpdateState* state = context.currentState())
    if (state->isCancelled())
      state->setValid(false);
  if (aborted) {
    // After an abort the node's own flags may be incomplete, so the vectorizer's are added.
    context.addAwareFlags(vectorizer.awareFlags());
    return false;
  }
  // The node is marked idle only when it was not aborted. One that failed with an error is marked
  // too, so it does not look like work still in progress.
  if (parent)
    if (auto* entity = dynamic_cast<OdGsEntityNode*>(&node))
      entity->workTag().store(OdGsEntityNode::kIdleWorkTag);
  return true;
}

void odgsDisplayNode(OdGsDisplayContext& context, bool highlightWhole, OdGsNode& node) {
  // A node highlighted already needs no temporary highlight, and taking one off afterwards would
  // lose its own.
  if (!highlightWhole || node.hasFlag(OdGsNode::kHighlighted)) {
    node.display(context);
    return;
  }
  // Switched on just for this display and taken off below even when the display throws.
  node.highlight(true, true);
  try {
    node.display(context);
  } catch (...) {
    // The highlight goes; the error goes with it.
  }
  node.highlight(false, true);
}

void odgsDisplayEntity(OdGsDisplayContext& context, OdGsContainerNode& container,
                       OdGsEntityNode& node) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  // Applies only while the vectorizer itself draws highlighted; the container's flag alone is not
  // enough.
  const bool whole = container.hasFlag(OdGsNode::kHighlightedWhole) &&
                     (vectorizer.stateFlags() & OdGsBaseVectorizer::kHighlighted);
  const OdGsBaseModel* model = node.baseModel();
  // Marking entities as outside the work set matters only during a long transaction and only for
  // those not in the set.
  if (!model || !model->longTransactionActive() || node.hasFlag(OdGsEntityNode::kInWorkSet)) {
    odgsDisplayNode(context, whole, node);
    return;
  }
  // Puts the flags back on leaving the function, also when the display throws.
  struct Restore {
    OdGsBaseVectorizer& vectorizer;
    OdUInt32 saved;
    ~Restore() { vectorizer.setStateFlags(saved); }
  } restore{vectorizer, vectorizer.stateFlags()};
  vectorizer.setStateFlags(restore.saved | OdGsBaseVectorizer::kOutsideWorkSet);
  odgsDisplayNode(context, whole, node);
}

void SpIndxQueryResult::visit(OdSiEntity* entity, bool completelyInside) {
  auto* node = static_cast<OdGsEntityNode*>(entity);
  // A clear bit means that the node was met before or is not part of this query.
  if (!(node->workTag().load() & m_visibilityBit))
    return;
  // The index only says that the node may meet the shape, so its own extents decide. Nodes without
  // valid extents, or with unbounded ones, count as met.
  if (!completelyInside && node->hasFlag(OdGsEntityNode::kExtentsValid) &&
      !node->hasFlag(OdGsEntityNode::kUnboundedExtents)) {
    OdGeExtents3d extents;
    if (node->extents(extents) && !m_shape.intersects(extents, false, m_tolerance))
      return;
  }
  // Clearing the bit is the result: nodes that still carry it after the query were not met.
  node->workTag().fetch_and(~m_visibilityBit);
}

const OdSiShape& transformedQueryShape(const OdSiShape& shape, std::unique_ptr<OdSiShape>& holder,
                                       const OdGeMatrix3d& matrix) {
  // These two are known by address and mean nothing and everything, which no matrix changes. Other
  // shapes are copied, and the reference returned is good only while the holder keeps the copy.
  if (&shape == &OdSi::NoSpace::instance() || &shape == &OdSi::OverallSpace::instance())
    return shape;
  holder.reset(shape.clone());
  if (!holder) // a shape that cannot be copied queries everything rather than miss entities
    return OdSi::OverallSpace::instance();
  holder->transformBy(matrix);
  return *holder;
}

// --- The view's part -----------------------------------------------------------------------------

namespace {

// Pixels the rectangle is widened by on each side: the wide lines of entities just outside.
constexpr double kViewPartMarginPixels = 4.0;

std::atomic<OdUInt64> g_viewPartSerial{0};

// The calculator of the filter (by serial) the thread last asked for.
thread_local OdUInt64 t_viewPartSerial = 0;
// Owned by its filter. It is looked up by serial and not by the filter's address, which a later
// filter may reuse, so a pointer left by a destroyed filter is never followed.
thread_local void* t_viewPartCalculator = nullptr;

} // namespace

// Made for one thread and used by that thread alone, so measuring needs no lock.
class OdGsViewPartFilter::Calculator {
public:
  explicit Calculator(OdGiContext* context) { m_calculator.setContext(context); }
  // False when the drawable draws nothing measurable.
  bool measure(const OdGiDrawable& drawable, OdGeExtents3d& extents) {
    // The calculator adds to what it holds, so it is emptied first; otherwise the last entity's
    // box would grow into this one.
    m_calculator.accumulator().setExtents(OdGeExtents3d());
    m_calculator.draw(&drawable);
    m_calculator.getExtents(extents);
    return extents.isValidExtents();
  }
  // What this thread measured of the entities it left out.
  OdGsViewPartExtents::Measured measured;
  // Where this thread's last search of the kept extents ended.
  std::size_t place = 0;

private:
  OdStaticRxObject<OdGiExtCalc> m_calculator;
};

namespace {

// The float at or below (at or above) the value; false when floats cannot hold it.
bool floatBelow(double value, float& result) {
  // The cast rounds to the nearest float, which may lie above: 0.1 becomes about 0.1000000015 and
  // is then stepped down to about 0.0999999940. Boxes are thus widened and never shrunk.
  result = static_cast<float>(value);
  if (static_cast<double>(result) > value)
    result = std::nextafter(result, -std::numeric_limits<float>::infinity());
  return std::isfinite(result);
}
// Rounds the other way: the float for 0.1 already lies above it and stays.
bool floatAbove(double value, float& result) {
  result = static_cast<float>(value);
  if (static_cast<double>(result) < value)
    result = std::nextafter(result, std::numeric_limits<float>::infinity());
  return std::isfinite(result);
}

bool entryBefore(const OdGsViewPartExtents::Entry& entry, const OdGsEntityNode* node) {
  // std::less orders pointers to unrelated objects, which a plain comparison does not promise.
  return std::less<const OdGsEntityNode*>()(entry.node, node);
}

} // namespace

// Searches outwards from where the last search ended. Threads ask for nodes mostly in the list's
// order, so the answer is usually near.
bool OdGsViewPartExtents::find(const OdGsEntityNode& node, OdGeExtents3d& extents,
                               std::size_t& place) const {
  const std::size_t count = m_entries.size();
  if (count == 0)
    return false;
  const OdGsEntityNode* key = &node;
  std::size_t lo = 0;
  std::size_t hi = count;
  // Steps of doubling length from the last place bound the range searched.
  std::size_t at = std::min(place, count - 1);
  // Forward: from place 10 with the key at 14, the probes are 11, 12 and 14, which leaves the
  // range 13 to 14 for the binary search.
  if (entryBefore(m_entries[at], key)) {
    lo = at + 1;
    for (std::size_t step = 1; lo < count && entryBefore(m_entries[lo], key); step *= 2) {
      at = lo;
      lo = std::min(count, lo + step);
    }
    hi = lo;
    lo = at + 1;
    if (hi < count)
      ++hi;
  } else {
    // Backward: from place 10 with the key at 5, the start of the range moves to 9, 7 and 3, which
    // leaves 3 to 6.
    hi = at + 1;
    std::size_t step = 1;
    while (at > 0 && !entryBefore(m_entries[at - 1], key)) {
      hi = at;
      at = at > step ? at - step : 0;
      step *= 2;
    }
    lo = at;
  }
  const auto found = std::lower_bound(m_entries.begin() + std::ptrdiff_t(lo),
                                      m_entries.begin() + std::ptrdiff_t(hi), key, entryBefore);
  // Kept on a miss too, so the next search starts near the position where the node would stand.
  place = std::size_t(found - m_entries.begin());
  if (found == m_entries.end() || found->node != key)
    return false;
  extents.set(OdGePoint3d(found->lo[0], found->lo[1], found->lo[2]),
              OdGePoint3d(found->hi[0], found->hi[1], found->hi[2]));
  return true;
}

void OdGsViewPartExtents::add(const std::vector<const Measured*>& measured) {
  const auto less = [](const Entry& a, const Entry& b) {
    return std::less<const OdGsEntityNode*>()(a.node, b.node);
  };
  for (const Measured* list : measured) {
    const std::size_t start = m_entries.size();
    for (const auto& [node, box] : *list) {
      // A box that finite floats cannot hold is left out; its node is simply measured again
      // another time.
      Entry entry;
      entry.node = node;
      const OdGePoint3d& lo = box.minPoint();
      const OdGePoint3d& hi = box.maxPoint();
      if (node && floatBelow(lo.x, entry.lo[0]) && floatBelow(lo.y, entry.lo[1]) &&
          floatBelow(lo.z, entry.lo[2]) && floatAbove(hi.x, entry.hi[0]) &&
          floatAbove(hi.y, entry.hi[1]) && floatAbove(hi.z, entry.hi[2]))
        m_entries.push_back(entry);
    }
    // A thread measures in the list's order: its entries are mostly in order already.
    const auto middle = m_entries.begin() + std::ptrdiff_t(start);
    if (!std::is_sorted(middle, m_entries.end(), less))
      std::sort(middle, m_entries.end(), less);
    // The merge keeps earlier entries before new ones of the same node, and so the removal of
    // duplicates below keeps the older entry.
    std::inplace_merge(m_entries.begin(), middle, m_entries.end(), less);
  }
  // A node measured twice keeps its first entry.
  m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                              [](const Entry& a, const Entry& b) { return a.node == b.node; }),
                  m_entries.end());
}

OdGsViewPartFilter::OdGsViewPartFilter(const OdGsViewImpl& view, const OdGsViewPartExtents* known)
    : m_pKnown(known), m_serial(g_viewPartSerial.fetch_add(1) + 1) {
  // In perspective the visible rectangle changes with depth, so everything is admitted.
  m_all = view.isPerspective();
  if (m_all)
    return;
  m_worldToEye = view.worldToEyeMatrix();
  // A last row of 0, 0, 0, 1 allows the quicker box test in meetsTheView.
  m_affine = m_worldToEye.entry[3][0] == 0.0 && m_worldToEye.entry[3][1] == 0.0 &&
             m_worldToEye.entry[3][2] == 0.0 && m_worldToEye.entry[3][3] == 1.0;
  OdGePoint2d lowerLeft;
  OdGePoint2d upperRight;
  view.viewportEyeCorners(lowerLeft, upperRight);
  OdGePoint2d density;
  view.getPixelDensity(view.target(), density, false);
  // Converts pixels to eye units: at 10 pixels per unit the 4 pixels give 0.4. A density of zero
  // gives no margin.
  const double largest = std::max(std::fabs(density.x), std::fabs(density.y));
  const double margin = largest > 0.0 ? kViewPartMarginPixels / largest : 0.0;
  // The corners may come in either order, so the lower and upper bounds are sorted out here.
  m_lo[0] = std::min(lowerLeft.x, upperRight.x) - margin;
  m_lo[1] = std::min(lowerLeft.y, upperRight.y) - margin;
  m_hi[0] = std::max(lowerLeft.x, upperRight.x) + margin;
  m_hi[1] = std::max(lowerLeft.y, upperRight.y) + margin;
  // Bounds that are not finite cannot exclude anything in a meaningful way, so everything is
  // admitted.
  m_all = !(std::isfinite(m_lo[0]) && std::isfinite(m_lo[1]) && std::isfinite(m_hi[0]) &&
            std::isfinite(m_hi[1]));
}

OdGsViewPartFilter::~OdGsViewPartFilter() = default;

OdGsViewPartFilter::Calculator& OdGsViewPartFilter::calculator(OdGiContext* context) {
  // The usual case takes no lock. The vector holds pointers, so a calculator keeps its address
  // when the vector grows.
  if (t_viewPartSerial == m_serial)
    return *static_cast<Calculator*>(t_viewPartCalculator);
  std::lock_guard<std::mutex> lock(m_calculatorsLock);
  m_calculators.push_back(std::make_unique<Calculator>(context));
  t_viewPartSerial = m_serial;
  t_viewPartCalculator = m_calculators.back().get();
  return *m_calculators.back();
}

bool OdGsViewPartFilter::admits(const OdGsUpdateContext& context, OdGsEntityNode& node) {
  // An entity already recorded for this view is admitted without measuring, since the recording
  // can be used as it is.
  if (m_all || node.getMetafile(context.view(), nullptr, false))
    return true;
  OdGeExtents3d extents;
  bool measured = false;
  // Kept extents come first, because measuring means opening the drawable and drawing it into the
  // calculator.
  if (!m_pKnown ||
      !m_pKnown->find(node, extents, calculator(context.vectorizer().giContext()).place)) {
    try {
      // Opened as the entity's update opens it.
      if (context.sharedData().mtContext() && node.isDrawableById())
        odgsSetStubFlags(node.drawableId(), OdGsStubQueries::kNoLock);
      const OdGiDrawablePtr drawable = node.underlyingDrawable();
      // Without a box there is no ground for leaving the entity out, so it is admitted.
      if (drawable.isNull() ||
          !calculator(context.vectorizer().giContext()).measure(*drawable, extents))
        return true;
    } catch (...) {
      // What cannot be measured is drawn; its update reports what went wrong.
      return true;
    }
    measured = true;
  }
  if (meetsTheView(extents.minPoint(), extents.maxPoint()))
    return true;
  // Only entities measured now and left out are noted; boxes found among the kept ones are there
  // already.
  if (measured)
    calculator(context.vectorizer().giContext()).measured.emplace_back(&node, extents);
  // A plain count that orders nothing between threads, so relaxed is enough.
  m_nLeftOut.fetch_add(1, std::memory_order_relaxed);
  return false;
}

bool OdGsViewPartFilter::meetsTheView(const OdGePoint3d& lo, const OdGePoint3d& hi) const {
  // Otherwise the general box transform is used, followed by the same comparison.
  if (!m_affine) {
    OdGeExtents3d eye(lo, hi);
    eye.transformBy(m_worldToEye);
    return eye.minPoint().x <= m_hi[0] && eye.maxPoint().x >= m_lo[0] &&
           eye.minPoint().y <= m_hi[1] && eye.maxPoint().y >= m_lo[1];
  }
  // The box's centre taken over and its half sizes by the matrix's absolute values: the eye box
  // of its corners.
  const double centre[3] = {(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0};
  const double half[3] = {(hi.x - lo.x) / 2.0, (hi.y - lo.y) / 2.0, (hi.z - lo.z) / 2.0};
  // Depth is not tested. For the row (0, -1, 0, 5) and y from 2 to 4, the centre goes to 2 with a
  // reach of 1, so the eye range is 1 to 3. Boxes that just touch the edge still meet.
  for (unsigned row = 0; row < 2; ++row) {
    const double* m = m_worldToEye.entry[row];
    const double at = m[0] * centre[0] + m[1] * centre[1] + m[2] * centre[2] + m[3];
    const double reach =
        std::fabs(m[0]) * half[0] + std::fabs(m[1]) * half[1] + std::fabs(m[2]) * half[2];
    if (at - reach > m_hi[row] || at + reach < m_lo[row])
      return false;
  }
  return true;
}

bool OdGsViewPartFilter::fewKeptMeetTheView(std::size_t limit) const {
  // Without kept extents nothing can be said about the number, so the answer is no.
  if (m_all || !m_pKnown || m_pKnown->size() == 0)
    return false;
  // Stops as soon as the limit is passed: with a limit of 2, the third box that meets the view
  // ends the loop.
  std::size_t meeting = 0;
  for (const OdGsViewPartExtents::Entry& entry : m_pKnown->entries())
    if (meetsTheView(OdGePoint3d(entry.lo[0], entry.lo[1], entry.lo[2]),
                     OdGePoint3d(entry.hi[0], entry.hi[1], entry.hi[2])) &&
        ++meeting > limit)
      return false;
  return true;
}

// Call it once the threads have finished measuring: they add to their lists without this lock.
void OdGsViewPartFilter::keepMeasured(OdGsViewPartExtents& kept) {
  std::lock_guard<std::mutex> lock(m_calculatorsLock);
  std::vector<const OdGsViewPartExtents::Measured*> lists;
  for (const std::unique_ptr<Calculator>& each : m_calculators)
    lists.push_back(&each->measured);
  kept.add(lists);
  // Emptied so that a second call does not add the same boxes again.
  for (const std::unique_ptr<Calculator>& each : m_calculators)
    each->measured = {};
}
