#pragma once
// Batching of newly listed entity nodes: while thread 0 lists a container's entities, the nodes
// become work for the other threads in batches of the thread count, through one running dynamic
// item that grows with each batch and is cut into parts for the threads when the list ends.

#include "graphics/system/mt/OdGsMtQueue.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/update/OdGsRegenDrawers.h"

class OdGsMtScheduler;

// Lists a nested block's entities on any thread of a run; the nodes go to the threads in batches
// of the thread count through one running dynamic item queued under the context's current state.
// Without a run it lists like WorldDrawRegen.
class WorldDrawRegenMT : public WorldDrawRegen {
public:
  WorldDrawRegenMT(OdGsUpdateContext& context, OdGsBaseModel* model, OdGsEntityNode** listHead);
  ~WorldDrawRegenMT() override;
  WorldDrawRegenMT(const WorldDrawRegenMT&) = delete;
  WorldDrawRegenMT& operator=(const WorldDrawRegenMT&) = delete;

  bool drawNested(const OdGiDrawable* drawable) override;
  void handOver(bool final);
  // The final hand-over; then the old nodes the block no longer draws are cut off and returned.
  OdGsEntityNode* finish();

  OdGsMtQueueNodesDyn* runningQueue() const { return m_running.get(); }

private:
  void reset();

  OdGsUpdateContext& m_context;
  OdUInt32 m_batchSize;
  OdGsEntityNode* m_pBatchHead = nullptr;
  OdUInt32 m_listed = 0;
  OdUInt32 m_batchCount = 0;
  OdUInt32 m_batchStart = 0;
  OdSmartPtr<OdGsMtQueueNodesDyn> m_running;
  bool m_finished = false;
};

class WorldDrawContListMT : public OdGsContainerNode::ListListener {
public:
  WorldDrawContListMT(OdGsMtScheduler& scheduler, OdGsContainerNode& container,
                      OdGsUpdateState* state);
  // The final hand-over.
  ~WorldDrawContListMT();
  WorldDrawContListMT(const WorldDrawContListMT&) = delete;
  WorldDrawContListMT& operator=(const WorldDrawContListMT&) = delete;

  void entityListed() override;
  // Hands the current batch over; final ends production and shares the running item out.
  void handOver(bool final);

  OdGsMtQueueNodesDyn* runningQueue() const { return m_running.get(); }

private:
  void reset();
  // Queues the single-thread-only nodes for thread 0; the threads that share the list.
  OdUInt32 sharingThreads();

  OdGsMtScheduler& m_scheduler;
  OdGsContainerNode& m_container;
  OdGsUpdateStatePtr m_state;
  OdUInt32 m_batchSize;
  OdGsEntityNode* m_pBatchHead = nullptr;
  OdUInt32 m_listed = 0;
  OdUInt32 m_batchCount = 0;
  OdUInt32 m_batchStart = 0;
  OdGsEntityNode* m_pLastTail;
  OdSmartPtr<OdGsMtQueueNodesDyn> m_running;
  bool m_finished = false;
};
