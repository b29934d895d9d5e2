/*
 * Turns entity nodes into queue items while they are still being listed, so that other threads can
 * start before the list is complete. Both listeners count nodes until a batch holds as many
 * ordinary nodes as there are threads, then hand it over: the first full batch creates a dynamic
 * item and later ones extend it. The final hand-over ends production, and the destructors make it
 * if it has not been made, since consumers would otherwise keep waiting for more.
 */
#include "graphics/system/mt/OdGsMtBatching.h"

#include "graphics/system/mt/OdGsMtContext.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/update/OdGsUpdateContext.h"

WorldDrawContListMT::WorldDrawContListMT(OdGsMtScheduler& scheduler, OdGsContainerNode& container,
                                         OdGsUpdateState* state)
    : m_scheduler(scheduler), m_container(container), m_state(state),
      m_batchSize(scheduler.threadCount()), m_pLastTail(container.lastEntity()) {}

WorldDrawContListMT::~WorldDrawContListMT() {
  if (!m_finished) {
    try {
      handOver(true);
    } catch (...) {
      // A builder that cannot hand over leaves its nodes to the incomplete-update report.
    }
  }
}

// The running item stays. Only the counts restart, so m_listed and m_batchStart are relative to
// the last hand-over.
void WorldDrawContListMT::reset() {
  m_pBatchHead = nullptr;
  m_listed = m_batchCount = m_batchStart = 0;
}

void WorldDrawContListMT::entityListed() {
  OdGsEntityNode* last = m_container.lastEntity();
  if (last == m_pLastTail)
    return;
  m_pLastTail = last;
  ++m_listed;
  // Such a node counts in m_listed but not towards the batch, since thread 0 gets it separately.
  // With a batch size of 2 and the list A, S, B, where S is single-thread-only, the hand-over
  // covers 3 nodes from A.
  if (last->hasFlag(OdGsEntityNode::kSingleThreadOnly))
    return;
  if (++m_batchCount == 1) {
    m_pBatchHead = last;
    m_batchStart = m_listed - 1;
  }
  if (m_batchCount == m_batchSize)
    handOver(false);
}

OdUInt32 WorldDrawContListMT::sharingThreads() {
  OdUInt32 count = m_scheduler.threadCount();
  const OdUInt32 single = m_container.singleThreadCount();
  // The queueing happens whatever the comparison yields. Thread 0 drops out of the sharing when
  // its own nodes reach half an average share: with 4 threads and 100 entities that is 100 / 4 / 2
  // = 12 nodes.
  if (single != 0 && m_scheduler.queueSingleThreadNodes(m_state.get(), m_container.firstEntity()) &&
      single >= (m_container.entityCount() / count) / 2)
    --count;
  return count;
}

void WorldDrawContListMT::handOver(bool final) {
  if (final)
    m_finished = true;
  if (!m_running.isNull()) {
    // Production ends before any queue lock is taken: consumers of the drained running item
    // spin under their queue's lock until it does.
    m_running->append(m_pBatchHead, m_pBatchHead ? m_listed - m_batchStart : 0, m_listed, final);
    reset();
    if (final) {
      const OdUInt32 parts = sharingThreads();
      OdGsMtQueueItemArray split;
      const OdUInt32 threads = m_scheduler.threadCount();
      if (parts > 0 && m_running->splitInto(parts, 2 * parts - 2, 10, split)) {
        // Parts go out from slot 1 on, wrapping round to thread 0: with 4 threads, 5 parts land in
        // slots 1, 2, 3, 0 and 1.
        for (std::size_t i = 0; i < split.size(); ++i)
          m_scheduler.slot(static_cast<OdUInt32>((i + 1) % threads))
              .queue->insertItem(split[i].get(), false);
      } else {
        m_scheduler.slot(0).queue->insertItem(m_running.get(), false);
      }
    }
    return;
  }
  if (m_pBatchHead) {
    m_running = OdGsMtQueueNodesDyn::create(m_state.get(), m_pBatchHead,
                                            static_cast<OdInt32>(m_listed - m_batchStart), !final);
    reset();
    if (final) {
      // Called for its queueing alone: the list ended before one batch was full, so nothing is
      // split.
      sharingThreads();
      m_scheduler.slot(0).queue->insertItem(m_running.get(), false);
    }
    m_scheduler.wakeIdleThreads(*m_running);
    return;
  }
  // Without a batch head only single-thread-only nodes were listed.
  if (m_listed > 0) {
    reset();
    m_scheduler.queueSingleThreadNodes(m_state.get(), m_container.firstEntity());
  }
}

// --- Nested listing ------------------------------------------------------------------------------

WorldDrawRegenMT::WorldDrawRegenMT(OdGsUpdateContext& context, OdGsBaseModel* model,
                                   OdGsEntityNode** listHead)
    : WorldDrawRegen(context.vectorizer(), model, listHead), m_context(context),
      m_batchSize(context.sharedData().mtContext() ? context.sharedData().mtContext()->threadCount()
                                                   : 0) {}

WorldDrawRegenMT::~WorldDrawRegenMT() {
  if (!m_finished) {
    try {
      handOver(true);
    } catch (...) {
      // The consumers are released in any case: production ends.
      if (!m_running.isNull())
        m_running->append(nullptr, 0, 0, true);
    }
  }
}

void WorldDrawRegenMT::reset() {
  m_pBatchHead = nullptr;
  m_listed = m_batchCount = m_batchStart = 0;
}

bool WorldDrawRegenMT::drawNested(const OdGiDrawable* drawable) {
  if (!WorldDrawRegen::drawNested(drawable))
    return false;
  if (m_batchSize == 0)
    return true;
  OdGsEntityNode* node = m_pTail;
  ++m_listed;
  if (node->hasFlag(OdGsEntityNode::kSingleThreadOnly))
    return true;
  if (++m_batchCount == 1) {
    m_pBatchHead = node;
    m_batchStart = m_listed - 1;
  }
  if (m_batchCount == m_batchSize)
    handOver(false);
  return true;
}

void WorldDrawRegenMT::handOver(bool final) {
  if (final)
    m_finished = true;
  OdGsMtContext* run = m_context.sharedData().mtContext();
  if (!m_running.isNull()) {
    m_running->append(m_pBatchHead, m_pBatchHead ? m_listed - m_batchStart : 0, m_listed, final);
    reset();
    return;
  }
  if (!m_pBatchHead || !run)
    return;
  const OdInt32 count = static_cast<OdInt32>(m_listed - m_batchStart);
  // The list ended before a batch was full. Its length is known, so a plain item of fixed count
  // will do.
  if (final) {
    run->queueNodes(m_context, m_pBatchHead, count);
    return;
  }
  m_running = OdGsMtQueueNodesDyn::create(m_context.currentState(), m_pBatchHead, count, true);
  reset();
  // Queued once; later batches reach the consumers through append on the same item.
  run->queueItem(m_context, m_running.get());
}

OdGsEntityNode* WorldDrawRegenMT::finish() {
  if (!m_finished)
    handOver(true);
  return cutRest();
}
