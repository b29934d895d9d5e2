/*
 * Tests how views get small integer ids that are local to one model: first on the id table by
 * itself, then through the model, which issues an id on first request and gets it back when the
 * view is destroyed. Registering a view with a model is counted apart from its id, which outlives
 * the registration. The last test covers the counter that keeps references per viewport id.
 */
#include "graphics/system/model/OdGsBaseModelLocalIds.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A view that counts as the same view as the one it is told.
class TwinView : public OdTestGsDeviceView {
public:
  // The match runs one way: a view reports a twin if it was told of one, whatever the twin itself
  // says. The check on other keeps a null argument from matching the null m_twin of a view that
  // was told nothing.
  bool isSameView(const OdGsViewImpl* other) const override { return other && other == m_twin; }
  const OdGsViewImpl* m_twin = nullptr;
};

class GsLocalIds : public testing::Test {
protected:
  static OdGsViewImplPtr newView() {
    return OdRxObjectImpl<TwinView, OdGsViewImpl>::createObject();
  }
  static void makeTwins(const OdGsViewImplPtr& view, const OdGsViewImplPtr& twin) {
    dynamic_cast<TwinView&>(*view).m_twin = twin.get();
  }

  OdTestGsSystemScope m_system;
};

TEST_F(GsLocalIds, IdsAreDenseAndGivenBackFromTheTop) {
  const OdGsBaseModelLocalIdsPtr ids = odgsCreateModelLocalIds();
  auto& impl = dynamic_cast<OdGsBaseModelLocalIdsImpl&>(*ids);
  const auto a = newView(), b = newView(), c = newView();
  // maxViewId gives 0 for an empty table as well as after id 0 is issued; the -1 from viewId is
  // what tells the two apart here.
  EXPECT_EQ(ids->maxViewId(), 0u);
  EXPECT_EQ(ids->viewId(a.get()), -1);
  ids->releaseViewId(a.get()); // never seen: nothing
  EXPECT_EQ(ids->newViewId(a.get()), 0u);
  EXPECT_EQ(ids->maxViewId(), 0u);
  EXPECT_EQ(ids->newViewId(b.get()), 1u);
  EXPECT_EQ(ids->maxViewId(), 1u);
  EXPECT_EQ(ids->newViewId(c.get()), 2u);

  ids->releaseViewId(a.get()); // a low id goes on the free list
  EXPECT_EQ(impl.slotCount(), 3u);
  EXPECT_EQ(impl.freeSlots().length(), 1u);
  ids->releaseViewId(c.get()); // the highest lowers the count
  EXPECT_EQ(impl.slotCount(), 2u);
  const auto d = newView();
  EXPECT_EQ(ids->newViewId(d.get()), 0u); // the free id comes back
  // An empty list also shows that c's id 2 was not put there: the top slot was dropped instead.
  EXPECT_TRUE(impl.freeSlots().isEmpty());
}

TEST_F(GsLocalIds, SameViewsShareAnIdUntilBothLetGo) {
  const OdGsBaseModelLocalIdsPtr ids = odgsCreateModelLocalIds();
  const auto a = newView(), b = newView();
  makeTwins(b, a);
  EXPECT_EQ(ids->newViewId(a.get()), 0u);
  EXPECT_EQ(ids->newViewId(b.get()), 0u);
  EXPECT_EQ(ids->maxViewId(), 0u);
  ids->releaseViewId(a.get());
  EXPECT_EQ(ids->viewId(b.get()), 0);
  const auto c = newView();
  EXPECT_EQ(ids->newViewId(c.get()), 1u); // id 0 is still issued
  ids->releaseViewId(b.get());
  // With both twins gone, id 0 is free again although c still holds 1.
  EXPECT_EQ(ids->newViewId(a.get()), 0u);
}

TEST_F(GsLocalIds, ViewsGiveTheirIdsBackWhenTheyGo) {
  // Declared before the views and so destroyed after them, because a dying view hands its id back
  // to the model.
  OdStaticRxObject<OdGsBaseModel> model;
  auto a = newView();
  const auto b = newView();
  EXPECT_EQ(model.localViewId(a.get()), 0u);
  EXPECT_EQ(a->localViewId(&model), 0u);
  EXPECT_EQ(b->localViewId(&model), 1u); // asked through the view: made by the model
  EXPECT_EQ(model.localViewIdCount(), 1u);
  EXPECT_EQ(a->localViewId(nullptr), a->viewId());

  a.release(); // destroyed: its id comes back
  EXPECT_EQ(model.localIds().viewId(b.get()), 1);
  const auto c = newView();
  EXPECT_EQ(model.localViewId(c.get()), 0u);
}

TEST_F(GsLocalIds, AssignSharesAnotherViewsIdOnlyWhenTheViewHasNone) {
  OdStaticRxObject<OdGsBaseModel> model;
  const auto a = newView(), b = newView(), c = newView();
  model.assignLocalViewId(a.get());
  model.assignLocalViewId(b.get(), a.get());
  EXPECT_EQ(model.localIds().viewId(b.get()), 0);
  model.assignLocalViewId(c.get(), c.get()); // the other has no id: a new one
  EXPECT_EQ(model.localIds().viewId(c.get()), 1);
  model.assignLocalViewId(c.get(), a.get()); // c keeps its own
  EXPECT_EQ(model.localIds().viewId(c.get()), 1);
}

TEST_F(GsLocalIds, ModelCountsViewRegistrations) {
  OdStaticRxObject<OdGsBaseModel> model;
  const auto a = newView();
  model.addView(a.get());
  model.addView(a.get());
  ASSERT_EQ(model.views().length(), 1u);
  EXPECT_EQ(model.views()[0].count, 2);
  EXPECT_EQ(model.modules().length(), 1u);
  EXPECT_EQ(model.localIds().viewId(a.get()), 0);
  // Two addView calls made one entry with a count of 2, so the first removal lowers the count and
  // the second drops the entry together with its module.
  model.removeView(a.get());
  EXPECT_EQ(model.views().length(), 1u);
  model.removeView(a.get());
  EXPECT_TRUE(model.views().isEmpty());
  EXPECT_TRUE(model.modules().isEmpty());
  EXPECT_EQ(model.localIds().viewId(a.get()), 0); // the id stays
}

TEST_F(GsLocalIds, ViewCounterCountsViewsPerViewport) {
  OdGsContainerNode::ViewCounter counter;
  counter.addRef(5);
  // The length is the highest counted id plus one: 5 gives 6, with the ids below it present at
  // zero.
  EXPECT_EQ(counter.length(), 6u);
  EXPECT_EQ(counter.nonZeroCount(), 1u);
  EXPECT_EQ(counter.count(5), 1u);
  EXPECT_EQ(counter.count(4), 0u);
  counter.addRef(5);
  counter.addRef(1);
  // Ids are counted here, not references: 5 is held twice and 1 once, which gives 2.
  EXPECT_EQ(counter.nonZeroCount(), 2u);
  counter.release(5);
  counter.release(5);
  EXPECT_EQ(counter.length(), 6u); // id 1 still counts
  counter.release(1);
  EXPECT_EQ(counter.length(), 0u);
  EXPECT_EQ(counter.nonZeroCount(), 0u);
  try {
    // The counter is empty by now, so even id 0 lies outside it.
    counter.release(0);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
}

} // namespace
