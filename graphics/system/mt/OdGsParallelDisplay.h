#pragma once
// The parallel display of a device's views: the invalid visible views are cut into groups that
// may draw at once (views of a paper layout only when their screen rectangles do not overlap),
// and each group draws with one thread per view: the calling thread draws the first, pool threads
// the others. Made on the stack by the device's screen pass.

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "runtime/containers/OdArray.h"

#include <vector>

class OdGsViewImpl;

class OdGsBaseVectorizeDevice::ParallelDisplay {
public:
  using ViewArray = OdArray<OdGsViewImpl*, OdMemoryAllocator<OdGsViewImpl*>>;
  using CountArray = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;

  // Marks the device as running a parallel display until destroyed.
  explicit ParallelDisplay(OdGsBaseVectorizeDevice& device);
  ~ParallelDisplay();
  ParallelDisplay(const ParallelDisplay&) = delete;
  ParallelDisplay& operator=(const ParallelDisplay&) = delete;

  // Collects, groups and draws; true once called.
  bool run();
  // The invalid visible views on the device; the others are passed to displayView without
  // drawing. OdError eNotThatKindOfClass for a view of another kind.
  void collectViews();
  // False when the views are to be drawn one after the other.
  bool chooseGroups();
  void groupByOverlap();
  // Entry [i][j] (i < j) of the count × count matrix is 1 where views first + i and first + j
  // overlap by more than 2 pixels both ways; true when any do.
  bool overlapMatrix(OdUInt32 first, OdUInt32 count, std::vector<OdInt32>& matrix) const;
  void displaySequential(OdUInt32 first, OdUInt32 count);
  void displayParallel(OdUInt32 first, OdUInt32 count);

  const ViewArray& views() const { return m_views; }
  const CountArray& groups() const { return m_groups; }
  OdInt32 threadCount() const { return m_threadCount; }

private:
  // The view's screen rectangle, cut to the device and the view's clip region.
  OdGsDeviceRect screenRect(OdGsViewImpl& view) const;
  void appendEvenGroups(OdUInt32 count);

  ViewArray m_views;
  OdInt32 m_threadCount = 1;
  OdGsBaseVectorizeDevice& m_device;
  CountArray m_groups;
};
