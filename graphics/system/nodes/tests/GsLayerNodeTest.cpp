/*
 * Exercises layer nodes through the model: a node takes its traits from a fake layer, a
 * modification queues the node, and applying the queue compares the stored traits with what the
 * layer reports now. Depending on the result the views merely redraw, or the stored traits are
 * dropped and the entity nodes are told once per view. Most tests fetch the node, change the fake,
 * call onModified and then applyChangedLayers. The fakes answer through callbacks, so a changed
 * field takes effect at the next take.
 */
#include "graphics/system/nodes/OdGsLayerNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// An entity node that counts the layer changes it is told of.
class CountingNode : public OdGsNode {
public:
  // The null drawable leaves the node unbound, so the tests list it in the model themselves with
  // linkNode.
  explicit CountingNode(OdGsBaseModel* model) : OdGsNode(model, nullptr) {}
  NodeType nodeType() const override { return kEntityNodeType; }
  void invalidate(OdGsContainerNode*, OdGsViewImpl*, OdUInt32) override {}
  void applyLayerChanges(OdGsViewImpl&) override { ++m_applied; }
  int m_applied = 0;
};

// A layer whose traits the test sets.
struct FakeLayer {
  // Returned by the set-attributes callback, from where it reaches m_flags of the stored traits.
  OdUInt32 flags = OdGiLayerTraitsData::kPlottable;
  OdUInt32 colorIndex = 1;
  OdUInt32 transparency = 0x020000FF;
  // The answer of the world draw: true lets one common record serve the viewports, false makes the
  // node take the traits for the asking viewport through the viewport draw.
  bool sameEverywhere = true;
  std::map<OdUInt32, OdUInt32> viewportColorIndex; // by the viewport's number; 5 otherwise
  // Counts the set-attributes calls, which shows whether a lookup asked the layer again.
  int takes = 0;
  OdTestGsDrawablePtr drawable;
};

class GsLayerNode : public OdTestGsFixture {
protected:
  // Layers are reached by id, so the open function has to be in place before the first lookup. The
  // view added here gets number 0, hence the many reads of traitsFor(0).
  GsLayerNode() {
    model.setOpenDrawableFn(&odTestGsOpen);
    m_view = addView(OdGsDeviceRect{0, 0, 10, 10});
    model.addView(m_view.get());
  }
  // The nodes go while the table can still open their drawables, because a node held by id clears
  // its link through the opened drawable. The table is shared between tests and is emptied so that
  // no later one finds these ids.
  ~GsLayerNode() override {
    model.deleteAllNodes();
    odTestGsOpenable().clear();
  }
  // Builds layer n and registers it under its id. The callbacks keep a pointer to the map element,
  // which stays valid because std::map does not move its elements when others are added. A second
  // call with the same n would replace the drawable of the first.
  FakeLayer& layer(std::uintptr_t n) {
    FakeLayer& fake = m_layers[n];
    fake.drawable = odTestNewGsDrawable(odTestGsStub(n));
    FakeLayer* self = &fake;
    fake.drawable->m_setAttributes = [self](OdGiDrawableTraits* traits) -> OdUInt32 {
      ++self->takes;
      // Traits of another kind make the cast yield null; they get the flags and nothing else.
      if (auto* layerTraits = dynamic_cast<OdGiLayerTraits*>(traits)) {
        layerTraits->setColor(OdCmPackedColor(0xC3000000u | self->colorIndex));
        layerTraits->setTransparency(OdCmPackedTransparency(self->transparency));
      }
      return self->flags;
    };
    fake.drawable->m_worldDraw = [self](OdGiWorldDraw*) { return self->sameEverywhere; };
    // The colour comes through the sub-entity traits here, and colorIndex plays no part: viewport
    // 1 without an entry reads 0xC3000005 although colorIndex is 1.
    fake.drawable->m_viewportDraw = [self](OdGiViewportDraw* draw) {
      const auto found = self->viewportColorIndex.find(draw->viewport().viewportId());
      const OdUInt32 index = found == self->viewportColorIndex.end() ? 5 : found->second;
      draw->subEntityTraits().setTrueColor(OdCmPackedColor(0xC3000000u | index));
    };
    odTestGsOpenable()[fake.drawable->id()] = fake.drawable.get();
    return fake;
  }
  // A cast to a reference throws when the view is not a vectorizer, so a wrong view ends the test
  // at once instead of passing on a null.
  OdGsBaseVectorizer& vectorizer(const OdGsViewImplPtr& view) {
    return dynamic_cast<OdGsBaseVectorizer&>(*view);
  }
  // Looks the layer up on behalf of m_view. The first call creates the node, and a later one takes
  // the traits again if they were dropped in between.
  OdGsLayerNode* nodeOf(FakeLayer& fake) {
    return model.gsLayerNode(fake.drawable->id(), vectorizer(m_view));
  }
  bool deviceInvalid() const {
    return (m_device->flags() & OdGsBaseVectorizeDevice::kInvalid) != 0;
  }

  OdStaticRxObject<OdGsBaseModel> model;
  OdGsViewImplPtr m_view;
  // Members are destroyed in reverse order, so the fakes go before model. The nodes must be gone
  // by then, which the destructor body sees to.
  std::map<std::uintptr_t, FakeLayer> m_layers;
};

TEST_F(GsLayerNode, TraitsAreTakenOncePerLayerWithTheirDefaults) {
  FakeLayer& a = layer(1);
  OdGsLayerNode* node = nodeOf(a);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(model.layerNodeCount(), 1);
  EXPECT_EQ(a.drawable->gsNode(), node);
  // The fake sets colour 1, giving 0xC3000001. It sets neither lineweight nor plot style, so the
  // -3 and 3 below are the defaults of the record.
  EXPECT_EQ(node->traitsFor(0).m_color.color(), 0xC3000001u);
  EXPECT_EQ(node->traitsFor(0).m_lineweight, -3);
  EXPECT_EQ(node->traitsFor(0).m_plotStyleNameType, 3);
  EXPECT_TRUE(node->hasValidTraits(0));
  // The second lookup finds the same node with valid traits, so takes stays at 1.
  EXPECT_EQ(nodeOf(a), node);
  EXPECT_EQ(a.takes, 1);
  EXPECT_EQ(model.layerNodeCount(), 1);
  EXPECT_EQ(model.gsLayerNode(odTestGsStub(77), vectorizer(m_view)), nullptr); // does not open

  // A fresh node has no traits: -1.
  OdGsLayerNode fresh(&model, nullptr);
  EXPECT_EQ(fresh.traitsFor(0).m_flags, OdGsLayerNode::kNotTaken);
  EXPECT_FALSE(fresh.hasValidTraits(0));
}

TEST_F(GsLayerNode, SwitchingOffAndOnOnlyRedraws) {
  FakeLayer& a = layer(1);
  OdGsLayerNode* node = nodeOf(a);
  CountingNode* entity = new CountingNode(&model);
  model.linkNode(entity);
  // Clears the invalid flag, so that finding it set further down can be put down to the layer
  // change.
  m_device->update();
  ASSERT_FALSE(deviceInvalid());

  model.updateViewProps(m_view.get());
  a.flags |= OdGiLayerTraitsData::kOff;
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr));
  EXPECT_EQ(model.changedLayers(), node);
  EXPECT_TRUE(node->hasFlag(OdGsLayerNode::kLayerChanged));
  EXPECT_TRUE(model.isViewMarkedInvalid(0));
  model.applyChangedLayers(m_device.get());
  EXPECT_EQ(model.changedLayers(), nullptr);
  EXPECT_FALSE(node->hasFlag(OdGsLayerNode::kLayerChanged));
  EXPECT_TRUE(node->hasValidTraits(0)); // kept, with the new flags
  EXPECT_EQ(node->traitsFor(0).m_flags & OdGiLayerTraitsData::kOff,
            OdUInt32(OdGiLayerTraitsData::kOff));
  // The off bit alone does not make the entities' recordings stale, so no entity is told;
  // invalidating the device is enough for the redraw.
  EXPECT_EQ(entity->m_applied, 0);
  EXPECT_TRUE(deviceInvalid());

  // A transparency change alone invalidates nothing either.
  m_device->update();
  a.transparency = 0x02000080;
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr));
  model.applyChangedLayers(m_device.get());
  EXPECT_TRUE(node->hasValidTraits(0));
  EXPECT_EQ(node->traitsFor(0).m_transparency.value(), 0x020000FFu); // the old one stays
  EXPECT_EQ(entity->m_applied, 0);
}

TEST_F(GsLayerNode, AColourChangeDropsWhatWasDrawnOnTheLayer) {
  FakeLayer& a = layer(1);
  OdGsLayerNode* node = nodeOf(a);
  CountingNode* entity = new CountingNode(&model);
  model.linkNode(entity);
  // The node still holds 0xC3000001 while the layer now reports 0xC3000005, so applying the queue
  // finds a difference and drops the record.
  a.colorIndex = 5;
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr));
  model.applyChangedLayers(m_device.get());
  EXPECT_FALSE(node->hasValidTraits(0));
  EXPECT_EQ(entity->m_applied, 1); // once per view of the model
  // This lookup also takes the traits again. The freezing step below depends on it: a node without
  // taken traits would just leave the queue, and the count would stay at 1.
  EXPECT_EQ(nodeOf(a), node);
  EXPECT_EQ(node->traitsFor(0).m_color.color(), 0xC3000005u);

  // Freezing counts as a change too.
  a.flags |= OdGiLayerTraitsData::kFrozen;
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr));
  model.applyChangedLayers(m_device.get());
  EXPECT_FALSE(node->hasValidTraits(0));
  EXPECT_EQ(entity->m_applied, 2);
}

TEST_F(GsLayerNode, UntakenNodesAreOnlyUnqueued) {
  FakeLayer& a = layer(1);
  OdGsLayerNode* node = nodeOf(a);
  // Drops the traits but keeps the node, so the changes below find no old record to compare with
  // and the entity is not told.
  node->invalidate(nullptr, nullptr, 0);
  CountingNode* entity = new CountingNode(&model);
  model.linkNode(entity);
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr));
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr)); // queued once
  // The node is alone in the queue and has no successor; linking it a second time could have made
  // it follow itself.
  EXPECT_EQ(node->nextChanged(), nullptr);
  model.applyChangedLayers(m_device.get());
  EXPECT_EQ(model.changedLayers(), nullptr);
  EXPECT_EQ(entity->m_applied, 0);
}

TEST_F(GsLayerNode, PerViewportTraitsGrowToTheAskingViewport) {
  FakeLayer& a = layer(1);
  // Has to come before the first lookup, because the take uses the world draw's answer to choose
  // between the common record and those per viewport.
  a.sameEverywhere = false;
  const OdGsViewImplPtr second = addView(OdGsDeviceRect{0, 0, 10, 10});
  const OdGsViewImplPtr third = addView(OdGsDeviceRect{0, 0, 10, 10});
  model.addView(second.get());
  model.addView(third.get());
  OdGsLayerNode* node = model.gsLayerNode(a.drawable->id(), vectorizer(third));
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->hasFlag(OdGsLayerNode::kPerViewportTraits));
  // Id 0 uses the common record, so the count of 2 covers ids 1 and 2, although only the latter
  // was taken.
  EXPECT_EQ(node->viewportTraitsCount(), 2u); // id 2
  EXPECT_TRUE(node->hasValidTraits(2));
  EXPECT_FALSE(node->hasValidTraits(1)); // never taken for id 1
  EXPECT_FALSE(node->hasValidTraits(0)); // id 0 reads the common record, not taken
  EXPECT_FALSE(node->hasValidTraits(5)); // beyond
  try {
    // Asking hasValidTraits about an id beyond the records is harmless and gives false, but
    // reading such a record throws.
    node->traitsFor(5);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
}

TEST_F(GsLayerNode, ALayerOfAViewThatLeftTheModelCountsAsChanged) {
  FakeLayer& a = layer(1);
  a.sameEverywhere = false;
  const OdGsViewImplPtr second = addView(OdGsDeviceRect{0, 0, 10, 10});
  model.addView(second.get());
  OdGsLayerNode* node = model.gsLayerNode(a.drawable->id(), vectorizer(second));
  ASSERT_TRUE(node->hasValidTraits(1));
  // The record for viewport 1 stays behind when its view leaves. Applying the queue then has no
  // view to draw the layer in for the comparison, so the record is dropped and no error is thrown.
  model.removeView(second.get());
  CountingNode* entity = new CountingNode(&model);
  model.linkNode(entity);
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr));
  EXPECT_NO_THROW(model.applyChangedLayers(m_device.get()));
  EXPECT_EQ(model.changedLayers(), nullptr); // the queue is emptied
  EXPECT_FALSE(node->hasValidTraits(1));
  EXPECT_EQ(entity->m_applied, 1); // the one view left
}

TEST_F(GsLayerNode, ErasedLayerLeavesTheQueueAndFlushDropsTraits) {
  FakeLayer& a = layer(1);
  FakeLayer& b = layer(2);
  OdGsLayerNode* nodeA = nodeOf(a);
  OdGsLayerNode* nodeB = nodeOf(b);
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr));
  model.onModified(b.drawable.get(), static_cast<OdDbStub*>(nullptr));
  // The queue grows at its head: b was modified last and stands in front of a, so erasing b has to
  // move the head on to a.
  EXPECT_EQ(model.changedLayers(), nodeB);
  model.onErased(b.drawable.get(), static_cast<OdDbStub*>(nullptr));
  EXPECT_EQ(model.changedLayers(), nodeA);
  EXPECT_EQ(model.layerNodeCount(), 1);
  // Nothing about layer a has changed, so applying the queue would have kept its traits. Flushing
  // drops them without comparing.
  model.flushChangedLayers();
  EXPECT_EQ(model.changedLayers(), nullptr);
  EXPECT_FALSE(nodeA->hasValidTraits(0));
  EXPECT_FALSE(nodeA->hasFlag(OdGsLayerNode::kLayerChanged));
}

TEST_F(GsLayerNode, PerViewportRecordsCompareWithWhatTheLayerDrawsInTheirView) {
  FakeLayer& a = layer(1);
  a.sameEverywhere = false;
  const OdGsViewImplPtr second = addView(OdGsDeviceRect{0, 0, 10, 10});
  model.addView(second.get());
  OdGsLayerNode* node = model.gsLayerNode(a.drawable->id(), vectorizer(second));
  ASSERT_TRUE(node->hasValidTraits(1));
  EXPECT_EQ(node->traitsFor(1).m_color.color(), 0xC3000005u);
  CountingNode* entity = new CountingNode(&model);
  model.linkNode(entity);

  // Modified, but the same in that view: the record stays and the views only redraw.
  m_device->setValidState(true);
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr));
  model.applyChangedLayers(m_device.get());
  EXPECT_TRUE(node->hasValidTraits(1));
  EXPECT_EQ(entity->m_applied, 0);
  EXPECT_TRUE(deviceInvalid());

  // Another colour in that view: the layer's recordings go.
  a.viewportColorIndex[second->viewId()] = 3;
  model.onModified(a.drawable.get(), static_cast<OdDbStub*>(nullptr));
  model.applyChangedLayers(m_device.get());
  EXPECT_FALSE(node->hasValidTraits(1));
  EXPECT_EQ(entity->m_applied, 2); // once per view
}

} // namespace
