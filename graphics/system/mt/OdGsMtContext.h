#pragma once
// Multithreaded regeneration of a container's entities on the threads of the host's pool: the
// context of one run, its scheduler and one slot per thread. The calling thread only waits and
// runs the calls marshalled to it; the pool threads take work from their own queues, then from
// the shared ones, then by rebalancing what the others still hold. Without a pool nothing here
// runs and the global thread count is never touched.

#include "graphics/system/mt/OdGsMtQueue.h"
#include "runtime/system/OdRxThreadPoolService.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class OdGsBaseModel;
class OdGsBaseVectorizer;
class OdGsBaseVectorizeView;
class OdGsContainerNode;
class OdGsEntityNode;
class OdGsMtDeferredIndex;
class OdGsUpdateContext;
class OdError;
class OdString;

// One thread of a run.
struct OdGsMtThreadSlot {
  OdGsBaseVectorizer* vectorizer = nullptr;
  OdGsMtQueuePtr queue;
  OdGsMtWorkUnit pending;
  bool hasPending = false;
  bool idle = false;
  bool alive = true;
  bool viewAttached = false;
  bool firstRun = false;
  std::atomic<OdInt32> starving{0};
  OdRxPoolEventPtr event;
  OdGsUpdateContext* context = nullptr; // the thread's own, while it works
};

class OdGsMtContext;

class OdGsMtScheduler {
public:
  explicit OdGsMtScheduler(OdGsMtContext& context);
  ~OdGsMtScheduler();
  OdGsMtScheduler(const OdGsMtScheduler&) = delete;
  OdGsMtScheduler& operator=(const OdGsMtScheduler&) = delete;

  // False when the run would not be multithreaded (nothing changed then but the slots made).
  bool prepare(OdGsUpdateContext& context, OdGsContainerNode& container);
  // Slots with their vectorizers and events; 0 returns every extra vectorizer to the view.
  OdUInt32 setThreadCount(OdUInt32 count);
  // Shares of the built list for the first slots; the number of slots that got one.
  OdUInt32 distributeTopLevel();

  bool nextWork(OdUInt32 slot, OdGsMtWorkUnit& unit);
  bool waitForWork(OdUInt32 slot);
  void workLoop(OdUInt32 slot);
  void onThreadExit(OdUInt32 slot);

  void queueNodes(OdUInt32 slot, OdGsUpdateState* state, OdGsEntityNode* first, OdInt32 count);
  // The item's nodes are updated under the state.
  void queueItem(OdUInt32 slot, OdGsUpdateState* state, OdGsMtQueueItem* item, bool wake);
  // State-only work, one item per owner key; states of a shared definition also go to the
  // shared queues around them.
  void queueStates(OdUInt32 slot, std::vector<OdGsUpdateStatePtr> states);
  bool queueSingleThreadNodes(OdGsUpdateState* state, OdGsEntityNode* first);
  void runOwnNodes(OdUInt32 slot, OdGsUpdateContext& context);
  void addSharedQueue(OdGsMtQueue* queue);
  void removeSharedQueue(OdGsMtQueue* queue);
  // Puts the item into the queues of idle slots (while it has nodes to give) and wakes them.
  void wakeIdleThreads(OdGsMtQueueItem& item);

  OdUInt32 threadCount() const { return static_cast<OdUInt32>(m_slots.size()); }
  OdGsMtThreadSlot& slot(OdUInt32 index);
  OdInt32 processed() const { return m_processed.load(); }
  void countProcessed() { m_processed.fetch_add(1); }
  bool isFinished() const { return m_finished.load() != 0; }
  OdGsContainerNode* container() const { return m_pContainer; }
  OdGsUpdateContext* startContext() const { return m_pContext; }
  bool inheritFlag() const { return m_inherit; }
  void setRunningThreads(OdInt32 count) { m_runningThreads = count; }

private:
  bool takeOwn(OdUInt32 slot, OdGsMtWorkUnit& unit);
  bool stealShared(OdUInt32 slot, OdGsMtWorkUnit& unit);
  bool rebalance(OdUInt32 slot);
  // Under lock B, once every running thread waits: whether an idle slot other than `self` still
  // has work (a unit taken, a first run to make or items in its queue). Slots with queued work
  // are woken to take it: a woken slot may not have left its wait yet.
  bool othersHaveWork(const OdGsMtThreadSlot* self);
  // Under lock B: ends the run and wakes every idle slot but `self`.
  void finish(const OdGsMtThreadSlot* self);
  // Under lock B: moves the slot's next unit into its pending work.
  void takePending(OdGsMtThreadSlot& slot);
  // Splits the nodes among the idle slots; the items go to the state's shared queues too.
  bool distributeNodes(OdUInt32 slot, OdGsUpdateState* state, OdGsEntityNode* first, OdInt32 count,
                       const OdGsMtQueuePtr& shared, const std::vector<OdGsMtQueuePtr>& enclosing);
  // Under lock B, only while threads are idle: the list's items and shares of the free item go
  // to the idle slots (and the calling one when its queue is empty).
  bool spreadStates(OdUInt32 slot, OdGsMtQueueItemArray& list, OdGsMtQueueItem* freeItem);
  // Makes the state current in the context (completions on the way may move it).
  static void enterState(OdGsUpdateContext& context, OdGsUpdateState* state);

  OdGsMtContext& m_owner;
  OdInt32 m_runningThreads = 0;
  std::vector<OdGsMtQueuePtr> m_sharedQueues;
  std::recursive_mutex m_lockA;
  std::atomic<OdInt32> m_processed{-1};
  OdGsContainerNode* m_pContainer = nullptr;
  OdGsUpdateContext* m_pContext = nullptr;
  OdGsBaseVectorizeView* m_pView = nullptr;
  OdInt32 m_slot0ThreadSlot = 0;
  std::vector<OdGsMtThreadSlot*> m_slots;
  std::recursive_mutex m_lockB;
  OdInt32 m_idleThreads = 0;
  std::atomic<OdInt32> m_finished{0};
  bool m_inherit = false;
};

// The run of one container update.
class OdGsMtContext : public RefCountImp {
public:
  virtual OdUInt32 threadCount() const = 0;
  // States from the calling thread (slot 0's queue for a thread of no slot).
  virtual void queueStates(std::vector<OdGsUpdateStatePtr> states) = 0;
  virtual void queueItem(OdGsUpdateContext& context, OdGsMtQueueItem* item) = 0;
  virtual void queueNodes(OdGsUpdateContext& context, OdGsEntityNode* first, OdInt32 count) = 0;
  virtual void runQueue(OdGsUpdateContext& context) = 0;
  virtual void threadMain(OdUInt32 slot) = 0;
  virtual OdGsBaseModel* model() const = 0;
  virtual bool run() = 0;
  virtual void addSharedQueue(OdGsMtQueue* queue) = 0;
  virtual void removeSharedQueue(OdGsMtQueue* queue) = 0;
  virtual void takeOverQueue(OdGsUpdateContext& context, OdGsMtQueue& queue) = 0;
  virtual bool queueSingleThreadNodes(OdGsUpdateState* state, OdGsEntityNode* first) = 0;

  // The update context a thread works with, null for a thread of no run.
  OdGsUpdateContext* contextOfThread(OdUInt32 threadId) const;
  // The slot whose vectorizer the context uses.
  OdUInt32 slotOf(const OdGsUpdateContext& context) const;
  // Set when the last thread ends or a thread hands a call over: wakes the thread waiting in run.
  // Null while no threads run.
  OdRxPoolEvent* allDoneEvent() const { return m_allDone.get(); }

protected:
  std::map<OdUInt32, OdGsUpdateContext*> m_threadMap;
  mutable std::mutex m_threadMapLock;
  OdRxPoolEventPtr m_allDone;
};

class OdGsMtContextImpl : public OdGsMtContext {
public:
  // Null when the run would not be multithreaded.
  static OdSmartPtr<OdGsMtContextImpl> create(OdGsUpdateContext& context,
                                              OdGsContainerNode& container);

  OdUInt32 threadCount() const override { return m_scheduler.threadCount(); }
  void queueStates(std::vector<OdGsUpdateStatePtr> states) override;
  void queueItem(OdGsUpdateContext& context, OdGsMtQueueItem* item) override;
  void queueNodes(OdGsUpdateContext& context, OdGsEntityNode* first, OdInt32 count) override;
  void runQueue(OdGsUpdateContext& context) override;
  void threadMain(OdUInt32 slot) override;
  OdGsBaseModel* model() const override;
  bool run() override;
  void addSharedQueue(OdGsMtQueue* queue) override { m_scheduler.addSharedQueue(queue); }
  void removeSharedQueue(OdGsMtQueue* queue) override { m_scheduler.removeSharedQueue(queue); }
  void takeOverQueue(OdGsUpdateContext& context, OdGsMtQueue& queue) override;
  bool queueSingleThreadNodes(OdGsUpdateState* state, OdGsEntityNode* first) override {
    return m_scheduler.queueSingleThreadNodes(state, first);
  }

  OdGsMtScheduler& scheduler() { return m_scheduler; }

private:
  OdGsMtContextImpl();
  ~OdGsMtContextImpl() override;
  // Runs the thread body of one slot; what escapes it is reported through slot 0.
  static OdUInt32 threadEntry(void* argument);
  void attachThread(OdUInt32 slot);
  void threadBody(OdUInt32 slot);
  void reportEscaped(const OdError& error);
  void releaseContexts();
  void stop();

  struct Pair {
    OdGsMtContextImpl* context;
    OdUInt32 slot;
  };

  struct Asking;
  // Runs the function on the thread waiting in run, one call at a time, and returns when it ran.
  void callOnWaitingThread(void (*function)(void*), void* argument);
  // The hook installed while runs go on: a thread of a run hands the call to that run's waiting
  // thread; any other thread calls the function itself.
  static void executeOnMainThread(void (*function)(void*), void* argument);

  // Puts back the container's own index into the root state and does what the threads entered
  // into and took out of it, in the order of the container's list; asks the context meanwhile
  // when given the question.
  void restoreContainerIndex(Asking* asking = nullptr);

  OdGsMtScheduler m_scheduler;
  // The root state's index while the threads run (the container's own, kept aside).
  std::unique_ptr<OdGsMtDeferredIndex> m_deferredIndex;
  std::vector<OdUInt32> m_threadIds;
  std::vector<OdRxPoolThreadPtr> m_threads;
  std::vector<Pair> m_pairs;
  std::vector<std::unique_ptr<OdGsUpdateContext>> m_contexts;
  OdRxPoolEventPtr m_go;
  // The hand-off of this run's threads to its waiting thread: the call pending, the lock that lets
  // one at a time, and the event that says it ran.
  struct Call {
    void (*function)(void*) = nullptr;
    void* argument = nullptr;
  };
  Call m_pendingCall;
  std::mutex m_callLock;
  OdRxPoolEventPtr m_callDone;
  OdUInt32 m_vectorizing = 0; // slots 1 to this began vectorization
  bool m_started = false;
  bool m_switchedMode = false;
};

// The shared queue of the state (that of the innermost shared reference around it whose
// definition is regenerated on several threads) and those of the references that enclose it.
// False when the state has none.
bool odgsSharedQueuesOf(const OdGsUpdateState* state, OdGsMtQueuePtr& own,
                        std::vector<OdGsMtQueuePtr>& enclosing);

// Regenerates the container's entities on pool threads when the view's device asks for it and a
// pool offers at least two threads; false leaves the single-thread path to the caller.
bool odgsUpdateEntitiesMultithreaded(OdGsUpdateContext& context, OdGsContainerNode& container);

// The text of the incomplete-update report for the container's count and the processed count.
OdString odgsIncompleteMtUpdateText(OdInt32 entityCount, OdInt32 processed);
