/*
 * Updates a container's entities on several threads and blocks the caller until they are done. The
 * entry creates a run whose scheduler sets up one slot per thread with a vectorizer, a queue and
 * an event; run then starts the threads and meanwhile serves the calls they marshal to it. A
 * thread empties its own queue, looks into the shared queues, then rebalances, and sleeps once
 * nothing is left. m_lockB guards the pending units and the idle count, m_lockA the list of shared
 * queues; where both are held, m_lockB comes first. stop undoes the start, even one that failed
 * halfway.
 */
#include "graphics/system/mt/OdGsMtContext.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/system/mt/OdGsMtBatching.h"
#include "graphics/system/mt/OdGsMtDeferredIndex.h"
#include "graphics/system/mt/OdGsMtServices.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/vectorise/OdGiContext.h"
#include "platform/win32/time/WinThreadId.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxGlobalState.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace {

// How long the waiting thread waits for the threads before it asks its context again.
constexpr OdUInt32 kAskEveryMs = 20;

// The run the calling thread waits for.
thread_local const OdGsMtScheduler* t_waitedRun = nullptr;

} // namespace

// The waiting thread's question to its context, whose answer the threads find themselves; what
// it throws is kept for the run's end and ends the questions.
struct OdGsMtContextImpl::Asking {
  OdGiContext* context = nullptr;
  std::exception_ptr failure;

  // Takes a void pointer so that the index replay can call it as well as the waiting loop.
  // Exceptions do not leave it: the first is stored, and run rethrows it after the threads have
  // ended.
  static void ask(void* argument) {
    Asking& asking = *static_cast<Asking*>(argument);
    if (!asking.context || asking.failure)
      return;
    try {
      asking.context->regenAbort();
    } catch (...) {
      asking.failure = std::current_exception();
    }
  }
};

namespace {

// The run whose thread this is, null on a thread of no run.
thread_local OdGsMtContextImpl* t_runOfThread = nullptr;

// Guards the hook and the count of runs together: a run that ends leaves the hook to those that
// go on.
std::mutex g_hookLock;

} // namespace

bool odgsSharedQueuesOf(const OdGsUpdateState* state, OdGsMtQueuePtr& own,
                        std::vector<OdGsMtQueuePtr>& enclosing) {
  own = nullptr;
  enclosing.clear();
  if (!state)
    return false;
  // Goes outward from the state: the first definition with a shared queue gives own, those further
  // out go to enclosing in that order. With queues on the first and third link only, own is the
  // first one's and enclosing holds the third one's.
  for (const OdGsUpdateState::OwnerLink* link = state->ownerChain(); link; link = link->next) {
    OdGsSharedRefDefinition* definition = link->reference ? link->reference->definition() : nullptr;
    OdGsMtQueuePtr queue;
    if (!definition || !definition->sharedQueue(queue))
      continue;
    if (own.isNull())
      own = queue;
    else
      enclosing.push_back(queue);
  }
  return !own.isNull();
}

bool odgsMtWaitedProgress(OdInt32& processed) {
  const OdGsMtScheduler* run = t_waitedRun;
  if (!run)
    return false;
  processed = std::max<OdInt32>(run->processed(), 0);
  return true;
}

OdString odgsIncompleteMtUpdateText(OdInt32 entityCount, OdInt32 processed) {
  OdString report;
  report.formatPrintf(
      u"Incomplete MT update: %d entities are not processed. Top level nodes: %d, processed: "
      u"%d. \n",
      entityCount - processed, entityCount, processed);
  return OdString(u"priority={0} ") + report;
}

// --- Context -------------------------------------------------------------------------------------

OdGsUpdateContext* OdGsMtContext::contextOfThread(OdUInt32 threadId) const {
  std::lock_guard<std::mutex> lock(m_threadMapLock);
  auto found = m_threadMap.find(threadId);
  // Null stands both for a thread that never registered and for one that has left, since leaving
  // stores null instead of erasing the entry.
  return found == m_threadMap.end() ? nullptr : found->second;
}

// The slot number is kept in the vectorizer. One outside the run's threads throws, so callers can
// index with the result.
OdUInt32 OdGsMtContext::slotOf(const OdGsUpdateContext& context) const {
  const OdInt32 slot = context.vectorizer().threadSlot();
  if (slot < 0 || static_cast<OdUInt32>(slot) >= threadCount())
    throw OdError(eInvalidIndex);
  return static_cast<OdUInt32>(slot);
}

OdGsMtContextImpl::OdGsMtContextImpl() : m_scheduler(*this) {}

// On a thread of a run the call goes to the thread waiting in run. On a thread of no run it is
// made at once, which also keeps a call nested in a marshalled one from waiting for itself.
void OdGsMtContextImpl::executeOnMainThread(void (*function)(void*), void* argument) {
  if (OdGsMtContextImpl* run = t_runOfThread)
    run->callOnWaitingThread(function, argument);
  else
    function(argument);
}

// One call at a time: m_callLock is held until the function has returned. The waiting thread is
// woken through m_allDone, the event that also signals the end, and a function in m_pendingCall is
// what tells the two apart. So the call must be stored before the event is set.
void OdGsMtContextImpl::callOnWaitingThread(void (*function)(void*), void* argument) {
  std::lock_guard<std::mutex> lock(m_callLock);
  const Call saved = m_pendingCall;
  m_pendingCall = Call{function, argument};
  m_allDone->set();
  m_callDone->wait();
  m_callDone->reset();
  m_pendingCall = saved;
}

OdGsMtContextImpl::~OdGsMtContextImpl() {
  stop();
}

OdSmartPtr<OdGsMtContextImpl> OdGsMtContextImpl::create(OdGsUpdateContext& context,
                                                        OdGsContainerNode& container) {
  OdSmartPtr<OdGsMtContextImpl> run(new OdGsMtContextImpl(), kOdRxObjAttach);
  if (!run->m_scheduler.prepare(context, container))
    return OdSmartPtr<OdGsMtContextImpl>();
  return run;
}

OdGsBaseModel* OdGsMtContextImpl::model() const {
  return m_scheduler.container() ? m_scheduler.container()->baseModel() : nullptr;
}

void OdGsMtContextImpl::queueStates(std::vector<OdGsUpdateStatePtr> states) {
  OdUInt32 slot = 0;
  // A caller not registered as a thread of this run, such as thread 0 while it is still listing,
  // uses slot 0.
  if (OdGsUpdateContext* own = contextOfThread(GetCurrentThreadId()))
    slot = slotOf(*own);
  m_scheduler.queueStates(slot, std::move(states));
}

void OdGsMtContextImpl::queueItem(OdGsUpdateContext& context, OdGsMtQueueItem* item) {
  m_scheduler.queueItem(slotOf(context), context.currentState(), item, true);
}

void OdGsMtContextImpl::queueNodes(OdGsUpdateContext& context, OdGsEntityNode* first,
                                   OdInt32 count) {
  m_scheduler.queueNodes(slotOf(context), context.currentState(), first, count);
}

void OdGsMtContextImpl::runQueue(OdGsUpdateContext& context) {
  m_scheduler.runOwnNodes(slotOf(context), context);
}

void OdGsMtContextImpl::takeOverQueue(OdGsUpdateContext& context, OdGsMtQueue& queue) {
  m_scheduler.slot(slotOf(context)).queue->takeItemsFrom(queue, true);
}

bool OdGsMtContextImpl::run() {
  // Both pointers were set by prepare, which create called with success. The steps below record
  // what they have changed, so that stop can undo a start that an exception cut short.
  OdGsUpdateContext& start = *m_scheduler.startContext();
  OdGsContainerNode& container = *m_scheduler.container();
  const OdUInt32 count = m_scheduler.threadCount();
  OdGsBaseModel* baseModel = container.baseModel();
  OdGsBaseVectorizeDevice* device = start.view().baseDevice();
  OdRxThreadPoolService* pool = device->mtServices()->threadPool();

  // Start: the databases' mode, the threads, the global count and the hooks.
  OdGsRootState& root = start.sharedData().rootState();
  // While the threads run, the root uses a deferred index in place of the real one;
  // restoreContainerIndex puts the real one back and replays into it.
  if (OdSiSpatialIndex* index = root.spatialIndex()) {
    m_deferredIndex = std::make_unique<OdGsMtDeferredIndex>(*index);
    root.setSpatialIndex(m_deferredIndex.get());
  }
  OdGsModelSupport& support = baseModel->support();
  // A mode that is already on stays on; m_switchedMode makes stop switch off only what was
  // switched on here.
  if (!(support.flags() & OdGsModelSupport::kMtModeApplied)) {
    support.setMultithreaded(true, odgsStubDatabase(container.drawableId()), count);
    m_switchedMode = true;
  }
  // Sized before the loop because each thread gets a pointer to its pair, which a growing vector
  // would move.
  m_threads.resize(count);
  m_threadIds.resize(count);
  m_pairs.resize(count);
  for (OdUInt32 i = 0; i < count; ++i) {
    m_threads[i] = pool->newThread();
    m_pairs[i] = Pair{this, i};
  }
  // The extra vectorizers begin vectorization and the threads' own update contexts are made
  // here, one after the other: both write to the shared view. The contexts are made once this
  // run is published, so that they leave the pass's single-thread context and traits alone.
  OdGsSharedUpdateData& shared = start.sharedData();
  shared.setMtContext(this);
  // Slot 0 is left out: its vectorizer is the start context's. m_vectorizing follows the last
  // success, so if slot 3 throws, releaseContexts ends slots 2 and 1 only.
  for (OdUInt32 i = 1; i < count; ++i) {
    m_scheduler.slot(i).vectorizer->beginVectorization();
    m_vectorizing = i;
  }
  for (OdUInt32 i = 0; i < count; ++i) {
    m_contexts.push_back(
        std::make_unique<OdGsUpdateContext>(*m_scheduler.slot(i).vectorizer, shared));
    if (m_scheduler.inheritFlag())
      m_contexts.back()->setInheritFlag(true);
    m_scheduler.slot(i).context = m_contexts.back().get();
  }
  m_go = pool->newEvent();
  m_go->reset();
  m_allDone = pool->newEvent();
  m_allDone->reset();
  m_callDone = pool->newEvent();
  m_callDone->reset();

  // Must be set before the first thread starts: onThreadExit counts down from here, and the thread
  // that reaches zero signals the end.
  m_scheduler.setRunningThreads(static_cast<OdInt32>(count));
  OdRxGlobalState& state = odrxGetGlobalState();
  {
    std::lock_guard<std::mutex> lock(g_hookLock);
    state.executeOnMainThreadHook = &executeOnMainThread;
    state.threadsCounter.fetch_add(1);
  }
  m_started = true;
  {
    std::lock_guard<std::mutex> lock(m_threadMapLock);
    m_threadMap.clear();
  }
  // Threads start held at the gate until the hook has bound them.
  for (OdUInt32 i = 0; i < count; ++i) {
    m_threads[i]->start(&OdGsMtContextImpl::threadEntry, &m_pairs[i]);
    m_threadIds[i] = m_threads[i]->threadId();
  }
  {
    // The destructor opens the gate even when the hook throws, so the threads are not left waiting
    // at it.
    struct OpenGate {
      OdRxPoolEvent& gate;
      ~OpenGate() { gate.set(); }
    } open{*m_go};
    if (OdRxThreadsCounterHook hook = state.threadsCounterHook.load())
      hook(true, count, m_threadIds.data());
  }

  // The calling thread waits and serves marshalled calls. Between them it asks its context, every
  // so often, whether the regeneration is to stop: a host serves its window from that question,
  // and the threads stop at the answer they get themselves. What the question throws waits for
  // the threads' end.
  Asking asking{m_scheduler.slot(0).vectorizer->giContext(), nullptr};
  // Restores the outer run on the way out, so that a thread waiting for a run inside another one
  // answers for the outer one again afterwards.
  struct Waiting {
    const OdGsMtScheduler* outer = t_waitedRun;
    explicit Waiting(const OdGsMtScheduler& run) { t_waitedRun = &run; }
    ~Waiting() { t_waitedRun = outer; }
  } waiting(m_scheduler);
  for (;;) {
    if (!m_allDone->waitFor(kAskEveryMs)) {
      Asking::ask(&asking);
      continue;
    }
    m_allDone->reset();
    // The event came without a call, so it was the last thread's exit. The two cannot coincide,
    // because a thread whose call is pending has not exited.
    if (!m_pendingCall.function)
      break;
    m_callDone->reset();
    m_pendingCall.function(m_pendingCall.argument);
    // Cleared before the caller is released: left in place, it could be called again when the end
    // is signalled.
    m_pendingCall = Call{};
    m_callDone->set();
  }
  // The end is signalled from within the last thread, which still has to return; the contexts may
  // be destroyed only after that.
  for (const OdRxPoolThreadPtr& thread : m_threads)
    thread->wait();
  m_allDone->reset();
  releaseContexts();
  // The index of a large container takes a while: the context is asked meanwhile too.
  restoreContainerIndex(&asking);
  if (asking.failure)
    std::rethrow_exception(asking.failure);

  // The report of nodes no thread processed; those a first pass of the view's part left out are
  // not missing.
  const OdGsViewPartFilter* part = shared.viewPartFilter();
  // With 100 entities, 90 processed and 10 left out by the filter, the sum matches and nothing is
  // reported. A mismatch goes to the device hook and does not change the result.
  const OdInt32 processed =
      m_scheduler.processed() + (part ? static_cast<OdInt32>(part->leftOut()) : 0);
  const OdInt32 entities = static_cast<OdInt32>(container.entityCount());
  if (entities != processed)
    m_scheduler.slot(0).vectorizer->deviceHookB(
        nullptr, OdError(odgsIncompleteMtUpdateText(entities, processed)));
  return true;
}

// Can start from whatever point the run reached and can be called twice, since its parts check or
// clear their own marks. The gate is opened first, or threads held there would never end. The
// threads are waited for next, because they use the contexts, the index and the slots that are
// taken away afterwards.
void OdGsMtContextImpl::stop() {
  OdRxGlobalState& state = odrxGetGlobalState();
  // A thread still running (an exception left run early) is waited for first.
  if (!m_go.isNull())
    m_go->set();
  for (const OdRxPoolThreadPtr& thread : m_threads)
    if (!thread.isNull())
      thread->wait();
  releaseContexts();
  try {
    restoreContainerIndex();
  } catch (...) {
    // A stop runs in the destructor too: what the index could not take is left out.
  }
  if (OdGsUpdateContext* start = m_scheduler.startContext())
    if (start->sharedData().mtContext() == this)
      start->sharedData().setMtContext(nullptr);
  if (m_started) {
    m_started = false;
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(g_hookLock);
      // fetch_sub returns the count before the subtraction: going from 3 to 2, another run goes on
      // and keeps the hook; going from 2 to 1, the hook is cleared.
      last = state.threadsCounter.fetch_sub(1) <= 2;
      if (last)
        state.executeOnMainThreadHook = nullptr;
    }
    if (OdRxThreadsCounterHook hook = state.threadsCounterHook.load())
      hook(false, static_cast<OdUInt32>(m_threadIds.size()), m_threadIds.data());
    if (last)
      if (OdGsBaseModel* baseModel = model())
        baseModel->support().mutexPool().clear();
  }
  if (m_switchedMode) {
    m_switchedMode = false;
    if (OdGsBaseModel* baseModel = model())
      baseModel->support().setMultithreaded(
          false, odgsStubDatabase(m_scheduler.container()->drawableId()), 0);
  }
  m_threadIds.clear();
  m_threads.clear();
  // Comes last because it removes the slots that releaseContexts needs.
  m_scheduler.setThreadCount(0);
}

void OdGsMtContextImpl::restoreContainerIndex(Asking* asking) {
  if (!m_deferredIndex)
    return;
  // Moved out first, so that the later call from stop finds nothing to do, even if the replay
  // throws.
  const std::unique_ptr<OdGsMtDeferredIndex> deferred = std::move(m_deferredIndex);
  OdGsUpdateContext* start = m_scheduler.startContext();
  if (start && start->sharedData().rootState().spatialIndex() == deferred.get())
    start->sharedData().rootState().setSpatialIndex(&deferred->target());
  deferred->replay(m_scheduler.container() ? m_scheduler.container()->firstEntity() : nullptr,
                   asking ? &Asking::ask : nullptr, asking);
}

void OdGsMtContextImpl::releaseContexts() {
  for (OdUInt32 i = 0; i < m_contexts.size() && i < m_scheduler.threadCount(); ++i)
    m_scheduler.slot(i).context = nullptr;
  m_contexts.clear();
  // Counts down to slot 1, matching the begin loop in run, which skips slot 0. A second call finds
  // zero and does nothing.
  for (; m_vectorizing > 0; --m_vectorizing)
    m_scheduler.slot(m_vectorizing).vectorizer->endVectorization();
}

// The order matters. The run is bound before the gate, so that marshalling works from the first
// call, and onThreadExit comes after the catch blocks, so that a thread that failed is counted out
// too. Without that the waiting thread would never see the end.
OdUInt32 OdGsMtContextImpl::threadEntry(void* argument) {
  const Pair& pair = *static_cast<Pair*>(argument);
  struct RunOfThread {
    OdGsMtContextImpl* saved = t_runOfThread;
    explicit RunOfThread(OdGsMtContextImpl* run) { t_runOfThread = run; }
    ~RunOfThread() { t_runOfThread = saved; }
  } runOfThread(pair.context);
  pair.context->m_go->wait();
  pair.context->attachThread(pair.slot);
  try {
    pair.context->threadBody(pair.slot);
  } catch (const OdError& error) {
    pair.context->reportEscaped(error);
  } catch (...) {
    pair.context->reportEscaped(OdError(OdString(u"Unknown error")));
  }
  pair.context->m_scheduler.onThreadExit(pair.slot);
  return 0;
}

void OdGsMtContextImpl::reportEscaped(const OdError& error) {
  try {
    m_scheduler.slot(0).vectorizer->deviceHookB(nullptr, error);
  } catch (...) {
    // A hook that throws loses the report, not the run.
  }
}

void OdGsMtContextImpl::attachThread(OdUInt32 slot) {
  // Every thread begins before it looks for work, and ends in onThreadExit when it began: the
  // calls stay paired whether or not the thread finds work. A thread the accessor refuses still
  // does its share, so that nothing handed to it is lost.
  OdGsBaseModel* baseModel = model();
  OdGiIndirectEntityAccessor* accessor = baseModel ? baseModel->entityAccessor() : nullptr;
  if (!accessor)
    return;
  try {
    accessor->beginThread();
    // Set after beginThread has returned, so a refused thread gets no endThread.
    m_scheduler.slot(slot).viewAttached = true;
  } catch (const OdError& error) {
    reportEscaped(error);
  } catch (...) {
    reportEscaped(OdError(OdString(u"Unknown error")));
  }
}

void OdGsMtContextImpl::threadBody(OdUInt32 slot) {
  if (slot == 0) {
    threadMain(0);
    return;
  }
  OdGsMtThreadSlot& own = m_scheduler.slot(slot);
  // A thread without a share waits here first; if the run ends before it gets work, it does not
  // enter regenerateItem.
  if (own.firstRun && !m_scheduler.waitForWork(slot))
    return;
  OdGsBaseVectorizer& vectorizer = *own.vectorizer;
  Pair pair{this, slot};
  vectorizer.regenerateItem(
      model(),
      [](void* argument) {
        const Pair& own = *static_cast<Pair*>(argument);
        own.context->threadMain(own.slot);
      },
      &pair);
}

void OdGsMtContextImpl::threadMain(OdUInt32 slot) {
  OdGsMtThreadSlot& own = m_scheduler.slot(slot);
  OdGsContainerNode& container = *m_scheduler.container();
  // Thread 0 lists the entities while the others already work on the batches. The builder's
  // destructor makes the final hand-over at the closing brace, before thread 0 starts working on
  // nodes itself.
  if (slot == 0 && !container.hasFlag(OdGsContainerNode::kListBuilt)) {
    odgsSetStubFlags(container.drawableId(), OdGsStubQueries::kNoLock);
    WorldDrawContListMT builder(m_scheduler, container,
                                &m_scheduler.startContext()->sharedData().rootState());
    container.buildEntityList(*own.vectorizer, &builder);
  }
  OdGsUpdateContext& context = *own.context;
  const OdUInt32 threadId = GetCurrentThreadId();
  {
    std::lock_guard<std::mutex> lock(m_threadMapLock);
    m_threadMap[threadId] = &context;
  }
  // Another thread may continue a state made here: the transforms on the way are recorded.
  own.vectorizer->setTransformRecording(true);
  own.vectorizer->setMtContext(this);
  struct Leave {
    OdGsMtContextImpl& run;
    OdUInt32 threadId;
    OdGsUpdateContext& context;
    ~Leave() {
      context.vectorizer().setTransformRecording(false);
      context.vectorizer().setMtContext(nullptr);
      if (OdGsUpdateState* current = context.currentState())
        context.mergeIntoState(*current);
      std::lock_guard<std::mutex> lock(run.m_threadMapLock);
      run.m_threadMap[threadId] = nullptr;
    }
  } leave{*this, threadId, context};
  // waitForWork returns true while there may be more, so the thread alternates between working and
  // sleeping until the run ends.
  do
    m_scheduler.workLoop(slot);
  while (m_scheduler.waitForWork(slot));
}

// --- Scheduler -----------------------------------------------------------------------------------

OdGsMtScheduler::OdGsMtScheduler(OdGsMtContext& context) : m_owner(context) {}

OdGsMtScheduler::~OdGsMtScheduler() {
  setThreadCount(0);
  m_sharedQueues.clear();
}

OdGsMtThreadSlot& OdGsMtScheduler::slot(OdUInt32 index) {
  if (index >= m_slots.size())
    throw OdError(eInvalidIndex);
  return *m_slots[index];
}

// False means that this pass does not run on several threads. The container and the context are
// stored first, because stop reads them after a refusal as well.
bool OdGsMtScheduler::prepare(OdGsUpdateContext& context, OdGsContainerNode& container) {
  m_pContainer = &container;
  m_pContext = &context;
  // A list not yet built may still bring entities, so only a built one counts as empty.
  if (container.hasFlag(OdGsContainerNode::kListBuilt) && container.entityCount() == 0)
    return false;
  m_pView = dynamic_cast<OdGsBaseVectorizeView*>(&context.view());
  OdGsBaseVectorizeDevice* device = m_pView ? m_pView->baseDevice() : nullptr;
  OdGsMtServices* services = device ? device->mtServices() : nullptr;
  if (!services)
    return false;
  OdInt32 count = m_pView->maxVectorizers();
  if (count <= 1)
    return false;
  m_processed = 0;
  OdRxThreadPoolService* pool = services->threadPool();
  if (!pool) {
    count = 1;
  } else {
    const OdInt32 poolCount = (device->options() & OdGsBaseVectorizeDevice::kMtBoundedThreads)
                                  ? pool->boundedThreadCount()
                                  : pool->processorCount();
    count = std::min(count, poolCount);
  }
  if (count <= 1)
    return false;
  m_inherit = (context.flags() & OdGsUpdateContext::kInheritFlag) != 0;
  // Read before setThreadCount assigns new slot numbers; setThreadCount(0) puts it back.
  m_slot0ThreadSlot = context.vectorizer().threadSlot();
  // The view may give fewer vectorizers than asked for; with fewer than two slots the setup is
  // dissolved again.
  if (setThreadCount(static_cast<OdUInt32>(count)) < 2) {
    setThreadCount(0);
    return false;
  }
  device->setThreadCount(0, static_cast<OdInt32>(m_slots.size()));
  m_sharedQueues.push_back(OdGsMtQueue::create());
  // Without a built list only thread 0 starts with work, namely the listing. The number counts
  // runs, not slots, so a slot at or above it can still have items when thread 0 is left out of
  // the sharing; waitForWork sees them and does not sleep.
  const OdUInt32 started =
      container.hasFlag(OdGsContainerNode::kListBuilt) ? distributeTopLevel() : 1;
  m_idleThreads = 0;
  // These threads count as idle before they run. With 4 threads and an unbuilt list m_idleThreads
  // is 3, so the first batch can already be given to them.
  for (OdUInt32 i = started; i < m_slots.size(); ++i) {
    m_slots[i]->firstRun = true;
    m_slots[i]->idle = true;
    ++m_idleThreads;
  }
  return true;
}

// Grows or shrinks the slots or, with 0, dissolves them; the queues are emptied in each case. The
// result can be lower than the count asked for, when the view gives no further vectorizer.
OdUInt32 OdGsMtScheduler::setThreadCount(OdUInt32 count) {
  for (OdGsMtThreadSlot* own : m_slots) {
    own->queue->clear();
    if (!own->event.isNull())
      own->event->reset();
  }
  // Starts at slot 1 at the lowest: slot 0 borrows the start context's vectorizer, which must not
  // go back to the view.
  for (OdUInt32 i = std::max<OdUInt32>(count, 1); i < m_slots.size(); ++i) {
    if (m_slots[i]->vectorizer) {
      m_pView->assignThreadSlot(*m_slots[i]->vectorizer, false);
      m_pView->releaseVectorizer(m_slots[i]->vectorizer);
      m_slots[i]->vectorizer = nullptr;
    }
  }
  if (count == 0) {
    if (!m_slots.empty() && m_slots[0]->vectorizer)
      m_slots[0]->vectorizer->setThreadSlot(m_slot0ThreadSlot);
    for (OdGsMtThreadSlot* own : m_slots)
      delete own;
    m_slots.clear();
    return 0;
  }
  if (m_slots.empty()) {
    m_slots.push_back(new OdGsMtThreadSlot());
    m_slots[0]->vectorizer = &m_pContext->vectorizer();
    m_slots[0]->queue = OdGsMtQueue::create();
  }
  while (m_slots.size() > count) {
    delete m_slots.back();
    m_slots.pop_back();
  }
  while (m_slots.size() < count) {
    OdGsBaseVectorizer* vectorizer = m_pView->getVectorizer(true);
    if (!vectorizer)
      break;
    auto* own = new OdGsMtThreadSlot();
    own->vectorizer = vectorizer;
    own->queue = OdGsMtQueue::create();
    m_slots.push_back(own);
  }
  OdRxThreadPoolService* pool = odgsThreadPoolService();
  for (OdUInt32 i = 0; i < m_slots.size(); ++i) {
    OdGsMtThreadSlot& own = *m_slots[i];
    m_pView->assignThreadSlot(*own.vectorizer, true, static_cast<OdInt32>(i));
    if (own.event.isNull() && pool)
      own.event = pool->newEvent();
    if (!own.event.isNull())
      own.event->reset();
  }
  return static_cast<OdUInt32>(m_slots.size());
}

OdUInt32 OdGsMtScheduler::distributeTopLevel() {
  OdGsContainerNode& container = *m_pContainer;
  OdGsUpdateState* state = m_pContext->currentState();
  OdUInt32 count = threadCount();
  OdUInt32 first = 0;
  const OdUInt32 entities = container.entityCount();
  // The nodes for thread 0 are queued whatever their number, but it is spared ordinary ones only
  // from half a share on. With 10 entities on 4 threads the limit is 10 / 4 / 2 = 1.
  if (container.singleThreadCount() != 0 &&
      queueSingleThreadNodes(state, container.firstEntity()) &&
      container.singleThreadCount() >= (entities / count) / 2) {
    --count;
    first = 1;
  }
  // 10 entities on 4 threads give a share of 2 and an extra of 2, so the runs are 3, 3, 2 and 2
  // long.
  const OdUInt32 share = entities / count;
  const OdUInt32 extra = entities % count;
  OdGsEntityNode* node = container.firstEntity();
  OdUInt32 runs = 0;
  for (OdUInt32 k = 0; k < count && node; ++k) {
    const OdUInt32 size = share + (k < extra ? 1 : 0);
    if (size == 0)
      break;
    // An item gets only its first node and a count, so the list is walked on to find where the
    // next run starts.
    m_slots[k + first]->queue->insertItem(
        OdGsMtQueueNodes::create(state, node, static_cast<OdInt32>(size), false).get(), false);
    for (OdUInt32 i = 0; i < size && node; ++i)
      node = node->nextEntity();
    ++runs;
  }
  // Thread 0 works off its single-thread nodes in any case.
  return std::max<OdUInt32>(runs, 1);
}

// Needs m_lockB. Reserves one unit for the slot, so that other threads cannot take it before the
// slot's thread comes for it.
void OdGsMtScheduler::takePending(OdGsMtThreadSlot& own) {
  if (!own.hasPending && own.queue->takeNext(own.pending))
    own.hasPending = true;
}

bool OdGsMtScheduler::takeOwn(OdUInt32 index, OdGsMtWorkUnit& unit) {
  OdGsMtThreadSlot& own = *m_slots[index];
  {
    std::lock_guard<std::recursive_mutex> lock(m_lockB);
    if (own.hasPending) {
      unit = std::move(own.pending);
      own.pending = OdGsMtWorkUnit();
      own.hasPending = false;
      return true;
    }
  }
  return own.queue->takeNext(unit);
}

bool OdGsMtScheduler::stealShared(OdUInt32 index, OdGsMtWorkUnit& unit) {
  std::vector<OdGsMtQueuePtr> queues;
  {
    // The queues are copied up to the last changed one and searched after the lock is released.
    // The copied pointers keep a queue alive that removeSharedQueue takes out meanwhile.
    std::lock_guard<std::recursive_mutex> lock(m_lockA);
    for (std::size_t i = m_sharedQueues.size(); i-- > 0;) {
      if (m_sharedQueues[i]->isChanged()) {
        queues.assign(m_sharedQueues.begin(), m_sharedQueues.begin() + i + 1);
        break;
      }
    }
  }
  OdGsMtQueue& own = *m_slots[index]->queue;
  // Searched from the back, so queues added later come first. If queue 3 of 0 to 4 is the last
  // changed one, the order is 3, 2, 1, 0.
  for (std::size_t i = queues.size(); i-- > 0;) {
    if (!queues[i]->isChanged())
      continue;
    if (own.takeItemsFrom(*queues[i], true) && takeOwn(index, unit))
      return true;
  }
  return false;
}

// Runs under m_lockB. Collects the splittable items of the other living threads, puts them into
// the first shared queue and serves the threads that are starving, not just the caller.
bool OdGsMtScheduler::rebalance(OdUInt32 index) {
  // Another thread's round has served this one while it waited for the lock.
  if (m_slots[index]->hasPending)
    return true;
  OdGsMtQueueItemArray collected;
  for (OdUInt32 k = 0; k < m_slots.size(); ++k)
    if (k != index && m_slots[k]->alive)
      m_slots[k]->queue->collectSplittable(collected);
  if (collected.empty()) {
    for (OdGsMtThreadSlot* own : m_slots)
      if (!own->hasPending)
        own->starving = 0;
    return false;
  }
  for (const OdGsMtQueueItemPtr& item : collected)
    item->setNotSplittable();
  {
    // m_lockA is taken inside m_lockB here, so code holding m_lockA must not ask for m_lockB.
    std::lock_guard<std::recursive_mutex> lock(m_lockA);
    for (const OdGsMtQueueItemPtr& item : collected)
      m_sharedQueues[0]->insertItem(item.get(), false);
  }
  // Each starving thread gets the same items but begins one further on: with 3 items the first
  // gets 0, 1, 2 and the second 1, 2, 0, so they start on different ones.
  std::size_t b = 0;
  for (OdGsMtThreadSlot* own : m_slots) {
    if (own->starving.load() == 0)
      continue;
    own->starving = 0;
    for (std::size_t i = 0; i < collected.size(); ++i)
      own->queue->insertItem(collected[(b + i) % collected.size()].get(), false);
    takePending(*own);
    b = (b + 1) % collected.size();
  }
  return true;
}

bool OdGsMtScheduler::nextWork(OdUInt32 index, OdGsMtWorkUnit& unit) {
  if (takeOwn(index, unit) || stealShared(index, unit))
    return true;
  OdGsMtThreadSlot& own = *m_slots[index];
  // Raised before the lock is requested, so that a thread already rebalancing serves this one too;
  // the second look then finds the pending unit.
  own.starving = 1;
  try {
    std::lock_guard<std::recursive_mutex> lock(m_lockB);
    rebalance(index);
  } catch (...) {
    own.starving = 0;
    throw;
  }
  own.starving = 0;
  return takeOwn(index, unit) || stealShared(index, unit);
}

void OdGsMtScheduler::enterState(OdGsUpdateContext& context, OdGsUpdateState* state) {
  for (int i = 0; i < 8 && context.currentState() != state; ++i)
    context.switchToState(state);
  if (context.currentState() != state)
    context.setCurrentState(state);
}

void OdGsMtScheduler::workLoop(OdUInt32 index) {
  OdGsMtThreadSlot& own = *m_slots[index];
  OdGsUpdateContext& context = *own.context;
  OdGsBaseVectorizer& vectorizer = *own.vectorizer;
  OdGsUpdateState* root = &context.sharedData().rootState();
  for (;;) {
    OdGsMtWorkUnit unit;
    while (nextWork(index, unit)) {
      OdGsUpdateState* state = unit.state.get();
      if (state)
        enterState(context, state);
      // After an abort units are still taken but only dropped, so that the queues run empty and
      // the threads can end.
      if (vectorizer.regenAbort()) {
        own.queue->dropFrontOf(state);
      } else if (unit.node) {
        // Without a state, or at depth 0, a node belongs to the container itself. Only such nodes
        // are filtered and counted, as run compares the count with the container's entityCount and
        // adds the filter's leftOut.
        const bool topLevel = !state || state->depth() == 0;
        OdGsViewPartFilter* part = topLevel ? context.sharedData().viewPartFilter() : nullptr;
        if (!part || part->admits(context, *unit.node)) {
          odgsUpdateNode(context, *unit.node, topLevel ? m_pContainer : nullptr,
                         state ? state->spatialIndex() : root->spatialIndex());
          if (topLevel)
            countProcessed();
        }
      } else if (unit.stateOnly && state) {
        // A state resumes once the work that left it waiting has let it go (the unit and this
        // context hold it then): that work still reads and writes what the resume changes.
        if (state->referenceCount() > 2) {
          // Goes to the end of the queue, behind work that may be what still holds the state.
          OdGsMtQueueStates::StateArray again{unit.state};
          own.queue->insertItem(OdGsMtQueueStates::create(std::move(again), true).get(), false);
          std::this_thread::yield();
        } else {
          state->resume(context);
        }
      }
      // The unit must be released before the check below: its own reference would keep the state's
      // count above 1.
      unit = OdGsMtWorkUnit();
      // Up (undoing the transforms) while only this context holds its state.
      for (OdGsUpdateState* current = context.currentState();
           current && current->referenceCount() == 1 && current->parent();
           current = context.currentState())
        context.popState();
    }
    enterState(context, root);
    // A last look under the lock, so that work given since nextWork failed is not missed when the
    // loop is left.
    std::lock_guard<std::recursive_mutex> lock(m_lockB);
    takePending(own);
    if (!own.hasPending)
      return;
  }
}

// Needs m_lockB. A first-run thread has not slept yet, and an idle one with a pending unit was
// woken by the giver, so only a thread with nothing but queue items is woken here.
bool OdGsMtScheduler::othersHaveWork(const OdGsMtThreadSlot* self) {
  bool busy = false;
  for (OdGsMtThreadSlot* other : m_slots) {
    if (other == self || !other->idle)
      continue;
    if (other->hasPending || other->firstRun) {
      busy = true;
    } else if (other->queue->hasWork()) {
      busy = true;
      if (!other->event.isNull())
        other->event->set();
    }
  }
  return busy;
}

void OdGsMtScheduler::finish(const OdGsMtThreadSlot* self) {
  m_finished = 1;
  for (OdGsMtThreadSlot* other : m_slots)
    if (other != self && other->idle && !other->event.isNull())
      other->event->set();
}

// True sends the thread back to work. The caller must not hold m_lockB: the mutex is recursive,
// and unlocking it once would leave it locked during the sleep.
bool OdGsMtScheduler::waitForWork(OdUInt32 index) {
  OdGsMtThreadSlot& own = *m_slots[index];
  std::unique_lock<std::recursive_mutex> lock(m_lockB);
  const bool first = own.firstRun;
  own.firstRun = false;
  // The end is already decided; only a unit reserved for this thread is still done.
  if (m_finished.load() != 0 && !own.idle)
    return own.hasPending;
  // Items put into the queue without a unit taken (a wake-up, a share of the final list) are work
  // of this thread as much as a pending unit.
  const bool ownWork = own.hasPending || own.queue->hasWork();
  // First-run threads are in m_idleThreads already, others add themselves. With 4 running and 3
  // idle, the fourth makes 4: nobody is left who could produce work, so the run ends unless some
  // queue still holds some.
  const OdInt32 waiting = m_idleThreads + (first ? 0 : 1);
  if (waiting == m_runningThreads && !ownWork && !othersHaveWork(&own)) {
    finish(&own);
    return false;
  }
  if (!ownWork && m_finished.load() != 0)
    return false;
  if (ownWork && !first)
    return true;
  if (!own.idle) {
    ++m_idleThreads;
    own.idle = true;
  }
  if (!ownWork) {
    // Givers need m_lockB, so it is released for the sleep. A set between the release and the wait
    // must stay in the event, which is why the event is reset only after the wait.
    lock.unlock();
    own.event->wait();
    own.event->reset();
    lock.lock();
  }
  --m_idleThreads;
  own.idle = false;
  // A thread woken with work in its queue takes it even when the run ended meanwhile.
  return own.hasPending || m_finished.load() == 0 || own.queue->hasWork();
}

void OdGsMtScheduler::onThreadExit(OdUInt32 index) {
  OdGsMtThreadSlot& own = *m_slots[index];
  // Done before the count goes down, since the waiting thread can go on once the last thread has
  // signalled.
  if (own.viewAttached) {
    own.viewAttached = false;
    if (OdGsBaseModel* model = m_pContainer->baseModel())
      if (OdGiIndirectEntityAccessor* accessor = model->entityAccessor())
        accessor->endThread();
  }
  bool last = false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lockB);
    --m_runningThreads;
    if (own.idle) {
      --m_idleThreads;
      own.idle = false;
    }
    own.alive = false;
    last = m_runningThreads == 0;
    // A thread that ends early may leave the others waiting for it to finish.
    if (!last && m_idleThreads == m_runningThreads && !othersHaveWork(&own))
      finish(&own);
  }
  if (last)
    if (OdRxPoolEvent* allDone = m_owner.allDoneEvent())
      allDone->set();
}

// Shares a run of nodes between the calling thread and the idle ones. False means that nothing was
// queued and the caller has to queue the whole run. A negative count stands for the rest of the
// list.
bool OdGsMtScheduler::distributeNodes(OdUInt32 index, OdGsUpdateState* state, OdGsEntityNode* first,
                                      OdInt32 count, const OdGsMtQueuePtr& shared,
                                      const std::vector<OdGsMtQueuePtr>& enclosing) {
  if (count < 0) {
    count = 0;
    for (OdGsEntityNode* node = first; node; node = node->nextEntity())
      ++count;
  }
  if (count <= 1)
    return false;
  const bool hasShared = !shared.isNull();
  OdGsMtQueueItemArray placed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lockB);
    if (m_idleThreads == 0)
      return false;
    // 10 nodes with 3 idle threads make 4 parts of 3, 3, 2 and 2.
    const OdInt32 parts = m_idleThreads + 1;
    OdGsEntityNode* node = first;
    OdInt32 part = 0;
    for (OdUInt32 k = 0; k < m_slots.size() && part < parts && node; ++k) {
      OdGsMtThreadSlot& own = *m_slots[k];
      if (k != index && !own.idle)
        continue;
      const OdInt32 size = count / parts + (part < count % parts ? 1 : 0);
      OdGsMtQueueItemPtr item = OdGsMtQueueNodes::create(state, node, size, hasShared);
      own.queue->insertItem(item.get(), true);
      if (hasShared) {
        shared->insertItem(item.get(), true);
        placed.push_back(item);
      }
      for (OdInt32 i = 0; i < size && node; ++i)
        node = node->nextEntity();
      // Reserves a unit now rather than when the thread wakes, by which time others may have
      // emptied the item through the shared queue.
      takePending(own);
      if (k != index && !own.event.isNull())
        own.event->set();
      ++part;
    }
  }
  for (const OdGsMtQueuePtr& queue : enclosing)
    for (const OdGsMtQueueItemPtr& item : placed)
      queue->insertItem(item.get(), false);
  return true;
}

namespace {

// An item of a state with a shared queue goes to its front too, and to the end of the enclosing
// ones.
void shareItem(const OdGsMtQueuePtr& shared, const std::vector<OdGsMtQueuePtr>& enclosing,
               OdGsMtQueueItem* item) {
  shared->insertItem(item, true);
  for (const OdGsMtQueuePtr& queue : enclosing)
    queue->insertItem(item, false);
}

} // namespace

void OdGsMtScheduler::queueNodes(OdUInt32 index, OdGsUpdateState* state, OdGsEntityNode* first,
                                 OdInt32 count) {
  OdGsMtQueuePtr shared;
  std::vector<OdGsMtQueuePtr> enclosing;
  const bool hasShared = odgsSharedQueuesOf(state, shared, enclosing);
  if (distributeNodes(index, state, first, count, shared, enclosing))
    return;
  OdGsMtQueueItemPtr item = OdGsMtQueueNodes::create(state, first, count, hasShared);
  slot(index).queue->insertItem(item.get(), true);
  if (hasShared)
    shareItem(shared, enclosing, item.get());
}

void OdGsMtScheduler::queueItem(OdUInt32 index, OdGsUpdateState* state, OdGsMtQueueItem* item,
                                bool wake) {
  slot(index).queue->insertItem(item, true);
  OdGsMtQueuePtr shared;
  std::vector<OdGsMtQueuePtr> enclosing;
  if (odgsSharedQueuesOf(state, shared, enclosing))
    shareItem(shared, enclosing, item);
  if (wake && !item->isEmpty())
    wakeIdleThreads(*item);
}

void OdGsMtScheduler::queueStates(OdUInt32 index, std::vector<OdGsUpdateStatePtr> states) {
  if (states.empty())
    return;
  // Brings states with the same owner key together. The stable sort keeps their order within a
  // key, and std::less gives unrelated pointers a defined order. Keys A, null, A, B make three
  // groups, with both A states in one item and at most one item for the null key.
  if (states.size() > 1)
    std::stable_sort(states.begin(), states.end(),
                     [](const OdGsUpdateStatePtr& a, const OdGsUpdateStatePtr& b) {
                       return std::less<const void*>()(a->ownerKey(), b->ownerKey());
                     });
  OdGsMtQueueItemArray list;
  OdGsMtQueueItemPtr freeItem;
  for (std::size_t begin = 0; begin < states.size();) {
    const void* key = states[begin]->ownerKey();
    std::size_t end = begin + 1;
    while (end < states.size() && states[end]->ownerKey() == key)
      ++end;
    OdGsMtQueueStates::StateArray run(states.begin() + static_cast<std::ptrdiff_t>(begin),
                                      states.begin() + static_cast<std::ptrdiff_t>(end));
    OdGsMtQueueItemPtr item = OdGsMtQueueStates::create(std::move(run), key != nullptr);
    if (key) {
      // At the end of the definition's shared queue and of the enclosing ones.
      OdGsMtQueuePtr shared;
      std::vector<OdGsMtQueuePtr> enclosing;
      if (odgsSharedQueuesOf(states[begin].get(), shared, enclosing)) {
        enclosing.insert(enclosing.begin(), shared);
        for (const OdGsMtQueuePtr& queue : enclosing)
          queue->insertItem(item.get(), false);
      }
      list.push_back(item);
    } else {
      freeItem = item;
    }
    begin = end;
  }
  if (spreadStates(index, list, freeItem.get()))
    return;
  if (!freeItem.isNull())
    list.push_back(freeItem);
  for (const OdGsMtQueueItemPtr& item : list)
    slot(index).queue->insertItem(item.get(), false);
}

bool OdGsMtScheduler::spreadStates(OdUInt32 index, OdGsMtQueueItemArray& list,
                                   OdGsMtQueueItem* freeItem) {
  std::lock_guard<std::recursive_mutex> lock(m_lockB);
  if (m_idleThreads == 0)
    return false;
  OdGsMtThreadSlot& caller = slot(index);
  // The caller takes a part only when its queue is empty; otherwise it has work already.
  const bool callerTakes = caller.queue->size() == 0;
  const OdUInt32 parts = static_cast<OdUInt32>(m_idleThreads) + (callerTakes ? 1 : 0);
  OdUInt32 freeLeft = freeItem ? freeItem->count() : 0;
  // 7 free states for 2 idle threads and the caller make parts of 3, 2 and 2.
  const OdUInt32 share = freeLeft / parts;
  const OdUInt32 extra = freeLeft % parts;
  std::size_t next = 0;
  OdUInt32 part = 0;
  for (OdUInt32 k = 0; k < m_slots.size() && part < parts; ++k) {
    if (next >= list.size() && freeLeft == 0)
      break;
    OdGsMtThreadSlot& own = *m_slots[k];
    if (k == index ? !callerTakes : !own.idle)
      continue;
    if (next < list.size())
      own.queue->insertItem(list[next++].get(), true);
    if (freeLeft > 0) {
      OdUInt32 wanted = share + (part < extra ? 1 : 0);
      OdGsMtQueueItemPtr out;
      // The last part takes the item itself with whatever is left, including what a failed split
      // did not give away.
      if (part + 1 == parts || wanted >= freeLeft) {
        own.queue->insertItem(freeItem, true);
        freeLeft = 0;
      } else if (wanted > 0 && freeItem->split(wanted, out)) {
        own.queue->insertItem(out.get(), true);
        freeLeft = freeItem->count();
      }
    }
    takePending(own);
    if (k != index && !own.event.isNull())
      own.event->set();
    ++part;
  }
  // Items no slot took stay with the calling thread.
  for (; next < list.size(); ++next)
    caller.queue->insertItem(list[next].get(), false);
  return true;
}

// Wakes no more threads than the item's count: a count of 3 with 5 idle threads wakes 3. The same
// item is entered for each and no unit is reserved, so a woken thread may find it used up and
// sleep again.
void OdGsMtScheduler::wakeIdleThreads(OdGsMtQueueItem& item) {
  std::lock_guard<std::recursive_mutex> lock(m_lockB);
  if (m_idleThreads == 0)
    return;
  OdInt32 served = 0;
  OdInt32 toGive = static_cast<OdInt32>(item.count());
  for (OdGsMtThreadSlot* own : m_slots) {
    if (served >= m_idleThreads || toGive <= 0)
      break;
    if (!own->idle)
      continue;
    own->queue->insertItem(&item, false);
    if (!own->event.isNull())
      own->event->set();
    ++served;
    --toGive;
  }
}

bool OdGsMtScheduler::queueSingleThreadNodes(OdGsUpdateState* state, OdGsEntityNode* first) {
  OdSmartPtr<OdGsStNodes> item = OdGsStNodes::createFromFirst(state, first);
  if (item.isNull())
    return false;
  OdGsMtThreadSlot& own = slot(0);
  own.queue->insertAfterSingleThread(item.get());
  std::lock_guard<std::recursive_mutex> lock(m_lockB);
  // The nodes are meant for thread 0, so if it sleeps it has to be woken itself; waking another
  // thread would not help.
  if (own.idle) {
    takePending(own);
    if (!own.event.isNull())
      own.event->set();
  }
  return true;
}

void OdGsMtScheduler::runOwnNodes(OdUInt32 index, OdGsUpdateContext& context) {
  OdGsUpdateState* state = context.currentState();
  OdGsMtQueue& queue = *slot(index).queue;
  // Takes only nodes of the state that was current at entry, and only from the thread's own queue,
  // without stealing or waiting.
  while (OdGsEntityNode* node = queue.takeNodeOf(state)) {
    context.setCurrentState(state);
    if (context.vectorizer().regenAbort()) {
      queue.dropFrontOf(state);
      return;
    }
    const bool topLevel = state && state->depth() == 0;
    OdGsViewPartFilter* part = topLevel ? context.sharedData().viewPartFilter() : nullptr;
    if (part && !part->admits(context, *node))
      continue;
    odgsUpdateNode(context, *node, topLevel ? m_pContainer : nullptr,
                   state ? state->spatialIndex() : nullptr);
  }
}

void OdGsMtScheduler::addSharedQueue(OdGsMtQueue* queue) {
  std::lock_guard<std::recursive_mutex> lock(m_lockA);
  // Appended at the end, where stealShared begins its search, so this queue is asked before older
  // ones.
  m_sharedQueues.push_back(OdGsMtQueuePtr(queue));
}

void OdGsMtScheduler::removeSharedQueue(OdGsMtQueue* queue) {
  std::lock_guard<std::recursive_mutex> lock(m_lockA);
  for (std::size_t i = m_sharedQueues.size(); i-- > 0;) {
    if (m_sharedQueues[i].get() == queue) {
      m_sharedQueues.erase(m_sharedQueues.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// --- Entry ---------------------------------------------------------------------------------------

bool odgsUpdateEntitiesMultithreaded(OdGsUpdateContext& context, OdGsContainerNode& container) {
  // False leaves the update to the caller: the device or the thread pool is missing, the option is
  // off, or prepare refused.
  OdGsBaseVectorizeDevice* device = context.view().baseDevice();
  if (!device || !(device->options() & OdGsBaseVectorizeDevice::kMtRegen) ||
      !odgsThreadPoolService())
    return false;
  // Holds the run until this function is left, also by an exception; the destructor then calls
  // stop, which restores the single-thread setup.
  OdSmartPtr<OdGsMtContextImpl> run = OdGsMtContextImpl::create(context, container);
  return !run.isNull() && run->run();
}
