/*
 * Tests how a device draws several views at once on pool threads. The first tests stop after the
 * views have been collected and divided into groups and check the group sizes and the overlap
 * matrix. The later ones run whole updates and check what was drawn, that the thread count is
 * raised and lowered in pairs, and that it is lowered even when a view throws. The fixture
 * installs a recording hook on the global thread counter and puts the earlier hook back at the
 * end.
 */
#include "graphics/system/mt/OdGsParallelDisplay.h"
#include "graphics/system/mt/tests/GsMtFixture.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxGlobalState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct HookCall {
  bool increase;
  std::vector<OdUInt32> ids;
};
std::vector<HookCall> g_hookCalls;
OdRxThreadsCounterHook g_previousHook = nullptr;
void recordHook(bool increase, OdUInt32 count, const OdUInt32* ids) {
  // The ids are copied, because the record must outlive the caller's array.
  g_hookCalls.push_back(HookCall{increase, std::vector<OdUInt32>(ids, ids + count)});
  // The hook that was installed before is still called, so whatever relies on it keeps seeing the
  // changes.
  if (g_previousHook)
    g_previousHook(increase, count, ids);
}

// A device of 400 × 100 pixels whose views lie side by side unless placed otherwise.
class GsParallelDisplay : public GsMtFixture {
protected:
  explicit GsParallelDisplay(bool withPool = true) : GsMtFixture(withPool) {
    g_hookCalls.clear();
    // One atomic exchange installs the recorder and yields the hook to forward to and to restore
    // later. The record is emptied before this, so nothing from an earlier test remains in it.
    g_previousHook = odrxGetGlobalState().threadsCounterHook.exchange(&recordHook);
    m_device->onSize(OdGsDeviceRect{0, 100, 400, 0});
    m_device->setOptions(OdGsBaseVectorizeDevice::kMtRegen | OdGsBaseVectorizeDevice::kMtDisplay,
                         true);
  }
  ~GsParallelDisplay() override {
    for (OdGsViewImplPtr& view : m_views)
      view->eraseAll();
    m_device->eraseAllViews();
    odrxGetGlobalState().threadsCounterHook = g_previousHook;
  }

  // A view over the device rectangle (y down), showing world (0, 0)-(10, 10).
  OdGsViewImplPtr addView(const OdGsDeviceRect& rect, OdUInt32 clientFlags = 0) {
    OdGsClientViewInfo info;
    info.viewportFlags = clientFlags;
    OdGsViewImplPtr view = OdGsViewImpl::cast(m_device->createView(&info).get());
    m_device->addView(view.get());
    view->setViewport(rect);
    view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
    m_views.push_back(view);
    return view;
  }
  // Views x pixels wide side by side, the first at x.
  void addRow(int count, int width = 40, int gap = 10) {
    for (int i = 0; i < count; ++i) {
      // With the defaults, view i spans x from 10 + 50 i to 50 + 50 i, so seven views end at 350
      // and fit into the 400 pixels.
      const OdInt32 x = i * (width + gap) + gap;
      addView(OdGsDeviceRect{x, 90, x + width, 10});
    }
  }
  // The device's pool services, then every view invalid again.
  void prepareServices() {
    m_device->update();
    m_device->invalidate();
  }
  // Runs only the choice of groups, without drawing. The result holds the number of views in each
  // successive group, and an empty result means that the device would not draw in groups.
  std::vector<OdInt32> groupsFor() {
    OdGsBaseVectorizeDevice::ParallelDisplay display(*m_device);
    display.collectViews();
    if (!display.chooseGroups())
      return {};
    return std::vector<OdInt32>(display.groups().begin(), display.groups().end());
  }

  std::vector<OdGsViewImplPtr> m_views;
};

TEST_F(GsParallelDisplay, EqualGroupsUpToThePoolsLimit) {
  TestThreadPoolCounts counts(3, 3);
  addRow(7);
  prepareServices();
  // Seven views that do not overlap fill two groups of three and leave one view over.
  EXPECT_EQ(groupsFor(), (std::vector<OdInt32>{3, 3, 1}));
  // The second count when the device bounds its threads.
  TestThreadPoolCounts bounded(3, 2);
  m_device->setOptions(OdGsBaseVectorizeDevice::kMtBoundedThreads, true);
  EXPECT_EQ(groupsFor(), (std::vector<OdInt32>{2, 2, 2, 1}));
}

TEST_F(GsParallelDisplay, ALayoutsOverallViewIsDrawnAloneAndOverlappingViewsApart) {
  TestThreadPoolCounts counts(2, 2);
  addView(OdGsDeviceRect{0, 100, 400, 0}, OdGsClientViewInfo::kHelperView);
  addRow(5, 60, 15);
  prepareServices();
  // The helper view covers the whole device and gets a group of its own. The five views of the row
  // then go in twos, the most the pool allows here, with one left over.
  EXPECT_EQ(groupsFor(), (std::vector<OdInt32>{1, 2, 2, 1}));

  // Among A, B, C, where C overlaps B only, A and B go together and C later.
  for (std::size_t i = 4; i < m_views.size(); ++i)
    m_device->eraseView(m_views[i].get());
  m_views.resize(4);
  m_views[3]->setViewport(OdGsDeviceRect{150, 90, 220, 10}); // over B at 90-150
  m_device->invalidate();
  OdGsBaseVectorizeDevice::ParallelDisplay display(*m_device);
  display.collectViews();
  ASSERT_TRUE(display.chooseGroups());
  EXPECT_EQ(std::vector<OdInt32>(display.groups().begin(), display.groups().end()),
            (std::vector<OdInt32>{1, 2, 1}));
  EXPECT_EQ(display.views()[3], m_views[3].get());
}

TEST_F(GsParallelDisplay, OverlapNeedsMoreThanTwoPixelsBothWays) {
  TestThreadPoolCounts counts(4, 4);
  addView(OdGsDeviceRect{0, 90, 100, 10});
  addView(OdGsDeviceRect{98, 90, 200, 10});  // a strip 2 pixels wide
  addView(OdGsDeviceRect{197, 90, 300, 10}); // 3 pixels over the second
  addView(OdGsDeviceRect{0, 100, 400, 88});  // 2 pixels high over the others
  prepareServices();
  OdGsBaseVectorizeDevice::ParallelDisplay display(*m_device);
  display.collectViews();
  std::vector<OdInt32> matrix;
  ASSERT_TRUE(display.overlapMatrix(0, 4, matrix));
  // Four entries to a row, one row for each view. Views 1 and 2 share x from 197 to 200, which is
  // 3 pixels and enough. Views 0 and 1 share only 98 to 100, and the last view shares only y from
  // 88 to 90 with the others. A pair is marked once, in the row of the earlier view, so row 2 has
  // no entry for view 1.
  const std::vector<OdInt32> expected = {0, 0, 0, 0, //
                                         0, 0, 1, 0, //
                                         0, 0, 0, 0, //
                                         0, 0, 0, 0};
  EXPECT_EQ(matrix, expected);
}

class GsParallelDisplayWithoutPool : public GsParallelDisplay {
protected:
  GsParallelDisplayWithoutPool() : GsParallelDisplay(false) {}
};

TEST_F(GsParallelDisplay, OneViewOrOnePoolThreadMakesNoGroups) {
  addRow(1);
  prepareServices();
  EXPECT_TRUE(groupsFor().empty());
  addRow(2);
  m_device->invalidate();
  // There is now more than one view, but a pool that offers one thread still gives no groups.
  TestThreadPoolCounts one(1, 1);
  EXPECT_TRUE(groupsFor().empty());
}

TEST_F(GsParallelDisplayWithoutPool, EveryViewIsDrawnInOrderOnTheCallingThread) {
  // Both settings ask for parallel display, so the missing pool is what keeps the drawing on the
  // calling thread. No hook call and frame entries in view order show that.
  m_device->m_partialUpdate = true;
  m_device->m_parallelDisplay = true;
  addRow(3);
  std::vector<OdTestDrawablePtr> squares;
  for (const OdGsViewImplPtr& view : m_views) {
    squares.push_back(odTestGsSquare(OdGePoint3d(2, 2, 0), 6));
    view->add(squares.back().get(), nullptr);
  }
  m_device->update();
  EXPECT_TRUE(g_hookCalls.empty());
  ASSERT_EQ(m_device->frame().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(m_device->frame()[i].viewId, m_views[i]->viewId());
}

TEST_F(GsParallelDisplay, AGroupDrawsOnPoolThreadsWithTheCountRaised) {
  TestThreadPoolCounts counts(4, 4);
  m_device->m_partialUpdate = true;
  m_device->m_parallelDisplay = true;
  addRow(4, 80, 15);
  OdGsViewImplPtr hidden = addView(OdGsDeviceRect{0, 10, 10, 0});
  hidden->hide();
  std::vector<OdTestDrawablePtr> squares;
  // The hidden view is in this list too and gets a square, so its count of zero below shows that
  // it was skipped rather than empty.
  for (const OdGsViewImplPtr& view : m_views) {
    squares.push_back(odTestGsSquare(OdGePoint3d(2, 2, 0), 6));
    view->add(squares.back().get(), nullptr);
  }
  m_device->update();
  EXPECT_EQ(m_device->threadCount(1), 4);
  // One group of four gives exactly one raise and one lowering with the same thread ids.
  // Afterwards the counter is back at 1, the display flag is cleared and the slots are given back.
  ASSERT_EQ(g_hookCalls.size(), 2u);
  EXPECT_TRUE(g_hookCalls[0].increase);
  EXPECT_EQ(g_hookCalls[0].ids.size(), 4u);
  EXPECT_FALSE(g_hookCalls[1].increase);
  EXPECT_EQ(g_hookCalls[1].ids, g_hookCalls[0].ids);
  EXPECT_EQ(odThreadsCounter().load(), 1);
  EXPECT_FALSE(m_device->flags() & OdGsBaseVectorizeDevice::kParallelDisplay);
  EXPECT_EQ(m_device->threadSlotCounter().load(), 0);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(m_device->primitivesOfView(m_views[i]->viewId()), 1u) << i;
  EXPECT_EQ(m_device->primitivesOfView(hidden->viewId()), 0u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(m_views[i]->isValid()) << i;
}

TEST_F(GsParallelDisplay, AThrowingFirstViewLeavesTheCountAndTheRecordsInOrder) {
  TestThreadPoolCounts counts(2, 2);
  m_device->m_partialUpdate = true;
  m_device->m_parallelDisplay = true;
  addRow(2, 80, 15);
  OdTestDrawablePtr squares[2] = {odTestGsSquare(OdGePoint3d(1, 1, 0), 3),
                                  odTestGsSquare(OdGePoint3d(2, 2, 0), 6)};
  m_views[0]->add(squares[0].get(), nullptr);
  m_views[1]->add(squares[1].get(), nullptr);
  // Playing the first view fails while the second belongs to the same group. The error has to
  // reach the caller of update, but only after the count has been lowered for both threads and the
  // display flag cleared.
  m_device->m_failPlayInView = m_views[0]->viewId();
  EXPECT_THROW(m_device->update(), OdError);
  EXPECT_EQ(odThreadsCounter().load(), 1);
  ASSERT_FALSE(g_hookCalls.empty());
  EXPECT_FALSE(g_hookCalls.back().increase);
  EXPECT_EQ(g_hookCalls.back().ids.size(), 2u);
  EXPECT_FALSE(m_device->flags() & OdGsBaseVectorizeDevice::kParallelDisplay);

  // The next update draws.
  m_device->m_failPlayInView = -1;
  // Both views are made invalid again, so the update that follows has to draw each of them
  // whatever the failed one had finished.
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(m_device->primitivesOfView(m_views[0]->viewId()), 1u);
  EXPECT_EQ(m_device->primitivesOfView(m_views[1]->viewId()), 1u);
}

} // namespace
