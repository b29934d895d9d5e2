#include "graphics/system/view/OdGsBaseViewVectorizer.h"

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/testsupport/OdTestGsScene.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

namespace {

class GsVectorizeView : public OdTestGsFixture {
protected:
  GsVectorizeView() {
    m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
    m_view = addView(OdGsDeviceRect{0, 100, 100, 0});
    m_view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
  }

  OdGsViewImplPtr m_view;
};

TEST_F(GsVectorizeView, UpdateOfAValidViewDrawsNothing) {
  m_view->add(square(OdGePoint3d(2, 2, 0), 6).get(), nullptr);
  m_device->update();
  EXPECT_FALSE(m_device->frame().empty());
  m_view->setViewFlags(OdGsViewImpl::kRegenNeeded, true);
  m_device->frame();
  auto& vectorizeView = dynamic_cast<OdGsBaseVectorizeView&>(*m_view);
  m_device->m_frame.clear();
  vectorizeView.update();
  EXPECT_EQ(m_view->viewFlags() & OdGsViewImpl::kRegenNeeded, 0u);
  EXPECT_TRUE(m_device->frame().empty());
}

TEST_F(GsVectorizeView, DeviceWithoutPartialUpdateUpdatesEachView) {
  m_view->add(square(OdGePoint3d(2, 2, 0), 6).get(), nullptr);
  m_device->update();
  EXPECT_EQ(m_device->primitivesOfView(m_view->viewId()), 1u);
  EXPECT_TRUE(m_view->isValid());
  // The drawable without a model is drawn directly, no recording made.
  EXPECT_EQ(m_device->m_recordingsMade, 0);
}

TEST_F(GsVectorizeView, EyeExtentsAndSceneDepth) {
  m_device->m_partialUpdate = true;
  auto& view = dynamic_cast<OdGsBaseVectorizeView&>(*m_view);
  OdGeBoundBlock3d box;
  EXPECT_FALSE(view.eyeExtents(box));
  double front = 0.0;
  double back = 0.0;
  EXPECT_FALSE(view.sceneDepth(front, back));

  m_view->add(square(OdGePoint3d(2, 2, 0), 6).get(), nullptr);
  m_device->update();
  ASSERT_TRUE(m_device->isValid());
  const std::size_t drawn = m_device->frame().size();
  ASSERT_TRUE(view.eyeExtents(box));
  // The extents pass draws nothing to the device.
  EXPECT_EQ(m_device->frame().size(), drawn);
  // Eye coordinates: the target is the origin.
  EXPECT_NEAR(box.minPoint().x, -3.0, 1e-9);
  EXPECT_NEAR(box.maxPoint().y, 3.0, 1e-9);
  EXPECT_NEAR(box.minPoint().z, 0.0, 1e-9);
  EXPECT_TRUE(m_device->isValid());
  EXPECT_EQ(m_device->flags() & OdGsBaseVectorizeDevice::kInvalid, 0u);
  ASSERT_TRUE(view.sceneDepth(front, back));
  EXPECT_NEAR(front, 0.0, 1e-9);
  EXPECT_NEAR(back, 0.0, 1e-9);
}

TEST_F(GsVectorizeView, UserContextFallsBackToTheVectorizers) {
  auto& view = dynamic_cast<OdGsBaseVectorizeView&>(*m_view);
  OdStaticRxObject<OdTestGiContext> context;
  m_device->setUserGiContext(&context);
  EXPECT_EQ(view.userGiContext(), &context);
  view.setUserGiContext(nullptr);
  // Without a user context the vectorizer's: the context it last vectorized with.
  m_device->update();
  EXPECT_EQ(view.userGiContext(), &odgiDummyContext());
  m_device->setUserGiContext(nullptr);
}

TEST_F(GsVectorizeView, MultithreadedJoinPoolsCloneViews) {
  OdTestGsDeviceView& join = joinOf(m_view);
  EXPECT_EQ(join.maxVectorizers(), 1);
  m_device->setOptions(OdGsBaseVectorizeDevice::kMtRegen, true);
  EXPECT_EQ(join.maxVectorizers(), 4);
  const OdInt32 viewsBefore = m_device->numViews();
  OdGsBaseVectorizer* first = join.getVectorizer(false);
  OdGsBaseVectorizer* second = join.getVectorizer(false);
  OdGsBaseVectorizer* third = join.getVectorizer(false);
  EXPECT_EQ(first, static_cast<OdGsBaseVectorizer*>(&join));
  EXPECT_NE(second, first);
  EXPECT_NE(third, second);
  EXPECT_EQ(join.poolSize(), 2u);
  // The pooled vectorizers draw for this view, and the clones share its identifier.
  EXPECT_EQ(&second->view(), m_view.get());
  EXPECT_EQ(m_device->numViews(), viewsBefore);
  for (OdGsBaseVectorizer* vectorizer : {third, second, first})
    join.releaseVectorizer(vectorizer);
  join.getVectorizer(false);
  join.getVectorizer(false);
  join.getVectorizer(false);
  EXPECT_EQ(join.poolSize(), 2u);
  for (int i = 0; i < 3; ++i)
    join.releaseVectorizer(nullptr);
  EXPECT_TRUE(m_device->isLiveViewId(m_view->viewId()));
}

TEST_F(GsVectorizeView, ThreadSlotsNumberBorrowedVectorizers) {
  OdTestGsDeviceView& join = joinOf(m_view);
  auto& view = dynamic_cast<OdGsBaseVectorizeView&>(*m_view);
  OdGsBaseVectorizer& vectorizer = join;
  view.assignThreadSlot(vectorizer, true);
  EXPECT_EQ(vectorizer.threadSlot(), 0);
  view.assignThreadSlot(vectorizer, true);
  EXPECT_EQ(vectorizer.threadSlot(), 1);
  view.assignThreadSlot(vectorizer, true, 7);
  EXPECT_EQ(vectorizer.threadSlot(), 7);
  view.assignThreadSlot(vectorizer, false);
  EXPECT_EQ(vectorizer.threadSlot(), 0);
  EXPECT_EQ(m_device->threadSlotCounter().load(), 0);
}

TEST_F(GsVectorizeView, TheViewClassCreatesAViewVectorizer) {
  OdGsViewImplPtr view = OdGsViewImpl::createObject();
  ASSERT_FALSE(view.isNull());
  auto* own = dynamic_cast<OdGsBaseViewVectorizer*>(view.get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->getVectorizer(true), static_cast<OdGsBaseVectorizer*>(own));
  EXPECT_EQ(own->maxVectorizers(), 1);
  EXPECT_EQ(view->baseDevice(), nullptr);
}

// The extents pass over a graphics cache: once the view was drawn, the model's container gives
// its entities' recorded extents and nothing is drawn again; what the cache does not hold for
// the view is drawn for its extents. The scene's view looks at (50, 50).
class GsVectorizeViewCache : public OdTestGsFixture {
protected:
  int draws() const {
    int count = 0;
    for (const OdTestGsDrawablePtr& entity : m_scene.m_topLevel)
      count += entity->m_worldDraws;
    return count;
  }
  static void expectBox(const OdGeBoundBlock3d& box, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(box.minPoint().x, x0, 1e-9);
    EXPECT_NEAR(box.minPoint().y, y0, 1e-9);
    EXPECT_NEAR(box.maxPoint().x, x1, 1e-9);
    EXPECT_NEAR(box.maxPoint().y, y1, 1e-9);
  }

  OdTestGsScene m_scene{*m_device};
};

TEST_F(GsVectorizeViewCache, ExtentsOfADrawnViewComeFromTheCache) {
  m_scene.m_topLevel = {odTestGsSquareEntity(OdGePoint3d(10, 10, 0), 5),
                        odTestGsSquareEntity(OdGePoint3d(60, 30, 0), 10)};
  m_scene.m_view->add(m_scene.m_modelSpace.get(), &m_scene.m_model);
  auto& view = dynamic_cast<OdGsBaseVectorizeView&>(*m_scene.m_view);
  OdGeBoundBlock3d box;
  // Nothing cached yet: the entities are drawn for their extents.
  ASSERT_TRUE(view.eyeExtents(box));
  expectBox(box, -40, -40, 20, -10);
  EXPECT_EQ(draws(), 2);

  m_device->update();
  const int drawn = draws();
  ASSERT_TRUE(view.eyeExtents(box));
  expectBox(box, -40, -40, 20, -10);
  EXPECT_EQ(draws(), drawn) << "the recordings' extents serve";

  // An entity the model is told of has no recording yet: the pass draws it.
  m_scene.m_topLevel.push_back(odTestGsSquareEntity(OdGePoint3d(80, 80, 0), 15));
  m_scene.m_model.onAdded(m_scene.m_topLevel.back().get(), m_scene.m_modelSpace.get());
  ASSERT_TRUE(view.eyeExtents(box));
  expectBox(box, -40, -40, 45, 45);
  EXPECT_GE(m_scene.m_topLevel.back()->m_worldDraws, 1);

  // A view turned away: its recordings no longer serve and the pass draws what it measures.
  m_device->update();
  m_scene.m_view->setView(OdGePoint3d(50, 50, -1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0),
                          100, 100);
  ASSERT_TRUE(view.eyeExtents(box));
  expectBox(box, -45, -40, 40, 45); // seen from below, x runs the other way
}

} // namespace
