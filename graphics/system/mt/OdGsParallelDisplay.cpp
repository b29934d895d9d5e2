/*
 * Redraws a device's invalid views, several at a time where a thread pool allows it. run()
 * collects the views, cuts them into groups and draws the groups one after another. Within a group
 * the calling thread draws the first view and pool threads the others. Each entry of m_groups is a
 * size that covers the next stretch of m_views, so the two must be kept in step. The device
 * carries the kParallelDisplay flag for as long as the object lives.
 */
#include "graphics/system/mt/OdGsParallelDisplay.h"

#include "graphics/system/mt/OdGsMtServices.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "platform/win32/time/WinThreadId.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxGlobalState.h"

#include <algorithm>

namespace {

// Such a view in first place switches the grouping to overlap testing and is drawn alone; one in
// last place is then drawn alone too.
bool isOverallView(const OdGsViewImpl& view) {
  return (view.clientInfo().viewportFlags & OdGsClientViewInfo::kHelperView) != 0;
}

// The rectangle cut to another: minima raised, maxima lowered.
void clipTo(OdGsDeviceRect& rect, const OdGsDeviceRect& limit) {
  rect.x0 = std::max(rect.x0, limit.x0);
  rect.y0 = std::max(rect.y0, limit.y0);
  rect.x1 = std::min(rect.x1, limit.x1);
  rect.y1 = std::min(rect.y1, limit.y1);
}

// Orders only y; screenRect() puts the device's x in order itself.
OdGsDeviceRect normalizedInY(OdGsDeviceRect rect) {
  if (rect.y0 > rect.y1)
    std::swap(rect.y0, rect.y1);
  return rect;
}

// One pool thread of a group and the view it draws.
struct ThreadRecord {
  OdRxPoolThreadPtr thread;
  OdGsViewImpl* view = nullptr;
  OdUInt32 number = 0;
  OdRxPoolEvent* gate = nullptr;
};

OdUInt32 drawOnPoolThread(void* argument) {
  const ThreadRecord& record = *static_cast<ThreadRecord*>(argument);
  // Blocks until every thread of the group has been started and the counter hook has been told
  // their ids.
  record.gate->wait();
  try {
    record.view->baseDevice()->displayView(record.view, true);
  } catch (...) {
    // The view stays as its displayView left it.
  }
  return 0;
}

} // namespace

OdGsBaseVectorizeDevice::ParallelDisplay::ParallelDisplay(OdGsBaseVectorizeDevice& device)
    : m_device(device) {
  m_device.setFlags(kParallelDisplay, true);
}

OdGsBaseVectorizeDevice::ParallelDisplay::~ParallelDisplay() {
  m_device.setFlags(kParallelDisplay, false);
  m_device.threadSlotCounter().exchange(0);
}

// Returns true on both paths; without usable groups the views are drawn one by one on the calling
// thread.
bool OdGsBaseVectorizeDevice::ParallelDisplay::run() {
  collectViews();
  if (!chooseGroups()) {
    displaySequential(0, m_views.length());
    return true;
  }
  OdUInt32 first = 0;
  for (const OdInt32 size : m_groups) {
    if (size == 1)
      displaySequential(first, 1);
    else
      displayParallel(first, static_cast<OdUInt32>(size));
    first += static_cast<OdUInt32>(size);
  }
  return true;
}

// Valid views are skipped. Views that are hidden or off the device are passed to displayView at
// once with false and take no part in the grouping.
void OdGsBaseVectorizeDevice::ParallelDisplay::collectViews() {
  for (const OdGsViewPtr& held : m_device.m_views) {
    auto* view = dynamic_cast<OdGsViewImpl*>(held.get());
    if (!view)
      throw OdError(eNotThatKindOfClass);
    if (view->isValid())
      continue;
    if (view->isVisible() && view->isOnDevice())
      m_views.append(view);
    else
      m_device.displayView(view, false);
  }
}

bool OdGsBaseVectorizeDevice::ParallelDisplay::chooseGroups() {
  OdGsMtServices* services = m_device.mtServices();
  OdRxThreadPoolService* pool = services ? services->threadPool() : nullptr;
  if (!pool || m_views.length() < 2)
    return false;
  auto* first = dynamic_cast<OdGsBaseVectorizeView*>(m_views[0]);
  OdInt32 count = first ? first->maxVectorizers() : 1;
  const OdInt32 poolCount = (m_device.options() & kMtBoundedThreads) ? pool->boundedThreadCount()
                                                                     : pool->processorCount();
  // The limit is the smaller of what the first view allows and what the pool offers. With 4
  // vectorizers, 8 pool threads and 3 views, m_threadCount is 4 and the device is told 3.
  m_threadCount = std::min(count, poolCount);
  const OdInt32 both = std::min(m_threadCount, static_cast<OdInt32>(m_views.length()));
  // Going on only with at least 2 also keeps appendEvenGroups() from dividing by zero.
  if (both <= 1)
    return false;
  m_device.setThreadCount(1, both);
  if (isOverallView(*m_views[0])) {
    groupByOverlap();
    return true;
  }
  appendEvenGroups(m_views.length());
  return true;
}

// Ten views on 4 threads give groups of 4, 4 and 2; a count of 0 adds none.
void OdGsBaseVectorizeDevice::ParallelDisplay::appendEvenGroups(OdUInt32 count) {
  const OdUInt32 size = static_cast<OdUInt32>(m_threadCount);
  for (OdUInt32 i = 0; i < count / size; ++i)
    m_groups.append(m_threadCount);
  if (count % size != 0)
    m_groups.append(static_cast<OdInt32>(count % size));
}

// Views that overlap must keep their drawing order, so they never share a group. If middle views
// A, B and C follow the first view and only A and B overlap, the groups are {first}, {A, C} and
// {B}, and m_views is reordered to match. Without an overlap the order stays and even groups are
// used.
void OdGsBaseVectorizeDevice::ParallelDisplay::groupByOverlap() {
  const OdUInt32 n = m_views.length();
  m_groups.clear();
  m_groups.append(1);
  const bool lastAlone = n > 1 && isOverallView(*m_views[n - 1]);
  const OdUInt32 middle = n - 1 - (lastAlone ? 1 : 0);
  std::vector<OdInt32> matrix;
  if (!overlapMatrix(1, middle, matrix)) {
    appendEvenGroups(middle);
  } else {
    auto overlaps = [&](OdUInt32 i, OdUInt32 j) {
      // Only cells above the diagonal are filled, hence the smaller index picks the row.
      return matrix[std::min(i, j) * middle + std::max(i, j)] != 0;
    };
    std::vector<bool> taken(middle, false);
    ViewArray order;
    order.append(m_views[0]);
    for (OdUInt32 p = 0; p < middle; ++p) {
      if (taken[p])
        continue;
      std::vector<OdUInt32> members{p};
      for (OdUInt32 i = p + 1; i < middle && members.size() < OdUInt32(m_threadCount); ++i) {
        if (taken[i] || overlaps(p, i))
          continue;
        bool clear = true;
        // Checks the views between p and i that are not yet taken. These include the members found
        // so far, which i must not overlap, and views left for later groups, which i must not
        // overtake if they overlap it.
        for (OdUInt32 j = p + 1; j < i && clear; ++j)
          if (!taken[j] && overlaps(j, i))
            clear = false;
        if (clear)
          members.push_back(i);
      }
      for (const OdUInt32 member : members) {
        taken[member] = true;
        order.append(m_views[1 + member]);
      }
      m_groups.append(static_cast<OdInt32>(members.size()));
    }
    if (lastAlone)
      order.append(m_views[n - 1]);
    // Replaced only now, because the loop above still reads the views by their old indices.
    m_views = order;
  }
  if (lastAlone)
    m_groups.append(1);
}

// The part of the output the view can touch: its viewport cut to the device and to the bounding
// box of its clip points. The box may be larger than the clip shape, which can only separate views
// that could have been drawn together.
OdGsDeviceRect OdGsBaseVectorizeDevice::ParallelDisplay::screenRect(OdGsViewImpl& view) const {
  OdGsDevicePoint lowerLeft;
  OdGsDevicePoint upperRight;
  view.viewportDcCorners(lowerLeft, upperRight);
  OdGsDeviceRect rect =
      normalizedInY(OdGsDeviceRect{lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y});
  OdGsDeviceRect device = m_device.outputRect();
  if (device.x0 > device.x1)
    std::swap(device.x0, device.x1);
  clipTo(rect, normalizedInY(device));
  OdGsClipCounts counts;
  OdGsDeviceClipPoints points;
  view.viewportClipRegion(counts, points);
  if (!counts.isEmpty()) {
    OdUInt32 total = 0;
    for (const OdInt32 count : counts)
      total += static_cast<OdUInt32>(std::max(count, 0));
    // Negative counts add nothing, and the sum never reads past the points: counts of 4, -1 and 3
    // make 7, cut to 5 if there are only 5 points.
    total = std::min(total, points.length());
    if (total > 0) {
      OdGsDeviceRect bounds = OdGsDeviceRect::nullRect();
      for (OdUInt32 i = 0; i < total; ++i) {
        bounds.x0 = std::min(bounds.x0, points[i].x);
        bounds.y0 = std::min(bounds.y0, points[i].y);
        bounds.x1 = std::max(bounds.x1, points[i].x);
        bounds.y1 = std::max(bounds.y1, points[i].y);
      }
      clipTo(rect, bounds);
    }
  }
  return rect;
}

bool OdGsBaseVectorizeDevice::ParallelDisplay::overlapMatrix(OdUInt32 first, OdUInt32 count,
                                                             std::vector<OdInt32>& matrix) const {
  matrix.assign(std::size_t(count) * count, 0);
  std::vector<OdGsDeviceRect> rects;
  for (OdUInt32 i = 0; i < count; ++i)
    rects.push_back(screenRect(*m_views[first + i]));
  bool any = false;
  for (OdUInt32 i = 0; i < count; ++i) {
    for (OdUInt32 j = i + 1; j < count; ++j) {
      OdGsDeviceRect both = rects[i];
      clipTo(both, rects[j]);
      // Computed in 64 bits so that extreme coordinates cannot overflow; rectangles that lie apart
      // give a negative size.
      const OdInt64 width = OdInt64(both.x1) - both.x0;
      const OdInt64 height = OdInt64(both.y1) - both.y0;
      // A shared strip up to 2 wide or high does not count. Spans 0 to 100 and 98 to 200 share 2
      // and pass as separate; from 97 they share 3 and overlap.
      if (width > 2 && height > 2) {
        matrix[std::size_t(i) * count + j] = 1;
        any = true;
      }
    }
  }
  return any;
}

// Stops before the next view once the regeneration is aborted. The slot counter is zeroed on both
// sides so that no value carries over between groups.
void OdGsBaseVectorizeDevice::ParallelDisplay::displaySequential(OdUInt32 first, OdUInt32 count) {
  m_device.threadSlotCounter().exchange(0);
  for (OdUInt32 i = 0; i < count && first + i < m_views.length() && !m_device.regenAborted(); ++i)
    m_device.displayView(m_views[first + i], true);
  m_device.threadSlotCounter().exchange(0);
}

// Expects a count of at least 2, as run() sends single views to displaySequential().
void OdGsBaseVectorizeDevice::ParallelDisplay::displayParallel(OdUInt32 first, OdUInt32 count) {
  m_device.threadSlotCounter().exchange(0);
  OdRxThreadPoolService* pool = m_device.mtServices()->threadPool();
  OdRxPoolEventPtr gate = pool->newEvent();
  gate->reset();
  std::vector<ThreadRecord> records(count - 1);
  std::vector<OdUInt32> ids(count, 0);
  ids[0] = GetCurrentThreadId();
  for (OdUInt32 k = 0; k + 1 < count; ++k)
    records[k] = ThreadRecord{pool->newThread(), m_views[first + k + 1], k + 1, gate.get()};

  // Every started thread is waited for and the count lowered again on every way out, before the
  // records go.
  OdRxGlobalState& state = odrxGetGlobalState();
  struct Group {
    std::vector<ThreadRecord>& records;
    std::vector<OdUInt32>& ids;
    OdRxPoolEvent& gate;
    OdRxGlobalState& state;
    bool raised = false;
    ~Group() {
      // Opened first, because threads still blocked at the gate would never finish and the waits
      // below would hang if an exception came before the normal opening.
      gate.set();
      for (ThreadRecord& record : records)
        record.thread->wait();
      // The hook hears of the end only if the counter was raised, so both stay balanced when an
      // earlier step throws.
      if (raised) {
        state.threadsCounter.fetch_sub(1);
        if (OdRxThreadsCounterHook hook = state.threadsCounterHook.load())
          hook(false, static_cast<OdUInt32>(ids.size()), ids.data());
      }
    }
  } group{records, ids, *gate, state};
  state.threadsCounter.fetch_add(1);
  group.raised = true;
  for (OdUInt32 k = 0; k + 1 < count; ++k) {
    records[k].thread->start(&drawOnPoolThread, &records[k]);
    // Slot 0 belongs to the calling thread, so the thread of record k goes to slot k + 1.
    ids[k + 1] = records[k].thread->threadId();
  }
  if (OdRxThreadsCounterHook hook = state.threadsCounterHook.load())
    hook(true, count, ids.data());
  gate->set();
  // The calling thread takes the group's first view; on return or on an exception, the destructor
  // of group waits for the others.
  m_device.displayView(m_views[first], true);
}
