/*
 * Checks the two-way tie between a node and its drawable, and the model's lists of nodes. A
 * drawable with an id is remembered by that id and opened through the model's open function; one
 * without is remembered by an uncounted pointer, so it must outlive the node or be forgotten
 * first. setToDrawable makes the link and lists the node, and deleting the node undoes both.
 * Clearing the link of a redirected id also has to reach the object behind the redirection.
 */
#include "graphics/system/nodes/OdGsNode.h"

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A node of a chosen type that counts its invalidations.
class TestNode : public OdGsNode {
public:
  // Construction neither binds nor lists the node; that is left to setToDrawable. The type decides
  // which of the model's lists it enters.
  TestNode(OdGsBaseModel* model, const OdGiDrawable* drawable, NodeType type = kEntityNodeType)
      : OdGsNode(model, drawable), m_type(type) {}
  NodeType nodeType() const override { return m_type; }
  void invalidate(OdGsContainerNode*, OdGsViewImpl*, OdUInt32) override { ++m_invalidations; }

  NodeType m_type;
  int m_invalidations = 0;
};

int g_throwingOpens = 0;
// An open function that fails after counting the call, so a test can tell that the error arose
// while opening.
OdGiDrawablePtr openThrowing(OdDbStub*) {
  ++g_throwingOpens;
  throw OdError(eInvalidInput);
}

class GsNode : public testing::Test {
protected:
  // With the table emptied first, deleting the nodes opens no persistent drawable. A test that
  // wants to see such a link cleared deletes its nodes itself while the table is filled.
  ~GsNode() override {
    odTestGsOpenable().clear();
    model.deleteAllNodes();
  }
  OdTestGsSystemScope m_system;
  OdStaticRxObject<OdGsBaseModel> model;
};

TEST_F(GsNode, TransientDrawableIsHeldByPointerAndStartsInvalidOnceBound) {
  const OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
  auto* node = new TestNode(&model, drawable.get());
  EXPECT_FALSE(node->isDrawableById());
  EXPECT_EQ(node->drawableKey(), drawable.get());
  EXPECT_EQ(node->flags(), 0u);
  EXPECT_EQ(drawable->getReferenceCount(), 1);                    // not counted by the node
  EXPECT_EQ(model.firstNode(OdGsNode::kEntityNodeType), nullptr); // not linked before binding

  node->setToDrawable(drawable.get());
  EXPECT_EQ(drawable->gsNode(), node);
  EXPECT_EQ(node->flags(), OdGsNode::kBoundToDrawable | OdGsNode::kInvalid);
  EXPECT_EQ(model.firstNode(OdGsNode::kEntityNodeType), node);
  EXPECT_EQ(node->underlyingDrawable().get(), drawable.get());
  EXPECT_EQ(node->model(), &model);

  model.deleteNode(node); // detaches
  EXPECT_EQ(drawable->gsNode(), nullptr);
  EXPECT_EQ(model.firstNode(OdGsNode::kEntityNodeType), nullptr);
}

TEST_F(GsNode, PersistentDrawableIsHeldByIdAndOpenedThroughTheModel) {
  OdDbStub* id = odTestGsStub(7);
  const OdTestGsDrawablePtr drawable = odTestNewGsDrawable(id);
  auto* node = new TestNode(&model, drawable.get());
  node->setToDrawable(drawable.get());
  // Unlike a drawable held by pointer, one held by id does not start with kInvalid set.
  EXPECT_EQ(node->flags(), OdGsNode::kDrawableById | OdGsNode::kBoundToDrawable);
  EXPECT_EQ(node->drawableId(), id);
  // Without an open function the id opens nothing.
  EXPECT_TRUE(node->underlyingDrawable().isNull());
  model.setOpenDrawableFn(&odTestGsOpen);
  odTestGsOpenable()[id] = drawable.get();
  EXPECT_EQ(node->underlyingDrawable().get(), drawable.get());
  model.deleteAllNodes(); // detaches through the opened drawable
  EXPECT_EQ(drawable->gsNode(), nullptr);
}

TEST_F(GsNode, ForgottenDrawableIsNotTouchedAgain) {
  const OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
  auto* node = new TestNode(&model, drawable.get());
  node->setToDrawable(drawable.get());
  node->setDrawableNull();
  EXPECT_TRUE(node->underlyingDrawable().isNull());
  // Binding has already called setGsNode, so the count is noted here and the deletion below must
  // not add to it.
  const int calls = drawable->m_setGsNodeCalls;
  model.deleteNode(node);
  EXPECT_EQ(drawable->m_setGsNodeCalls, calls);
  EXPECT_EQ(drawable->gsNode(), node); // left as it was: the drawable is gone for the node
  // The node is freed but the drawable still points to it, so the test clears the field directly.
  drawable->m_pNode = nullptr;
}

TEST_F(GsNode, DetachingClearsTheLinkOfTheUnredirectedObject) {
  OdTestGsStubQueries stubs;
  model.setOpenDrawableFn(&odTestGsOpen);
  OdDbStub* id = odTestGsStub(3);
  // Both drawables carry the same id: target plays the object the id is redirected to, own the one
  // opened while the redirection is lifted.
  const OdTestGsDrawablePtr target = odTestNewGsDrawable(id);
  const OdTestGsDrawablePtr own = odTestNewGsDrawable(id);
  auto* node = new TestNode(&model, target.get());
  node->setToDrawable(target.get());
  own->setGsNode(node);
  target->setGsNode(nullptr);
  // Gives target a link to a node other than the one being cleared; that link has to be emptied as
  // well.
  TestNode other(&model, nullptr);
  target->setGsNode(&other); // the target now belongs to another node

  // Redirected: the own object is opened with the flag cleared, and the flag comes back.
  stubs.m_records[id].flags = OdGsStubQueries::kRedirected;
  odTestGsOpenable()[id] = own.get();
  OdGsNode::clearDrawableLink(target.get(), id, node, &model);
  EXPECT_EQ(own->gsNode(), nullptr);
  EXPECT_EQ(target->gsNode(), nullptr); // cleared last in every case
  EXPECT_EQ(stubs.m_records[id].flags, OdUInt32(OdGsStubQueries::kRedirected));

  // A throwing open restores the flag before the error goes on.
  target->setGsNode(&other);
  model.setOpenDrawableFn(&openThrowing);
  EXPECT_THROW(OdGsNode::clearDrawableLink(target.get(), id, node, &model), OdError);
  // A count of 1 shows that the open function was reached and that the error came from there.
  EXPECT_EQ(g_throwingOpens, 1);
  EXPECT_EQ(stubs.m_records[id].flags, OdUInt32(OdGsStubQueries::kRedirected));
  target->setGsNode(nullptr);
  // The fixture's destructor deletes this node while the throwing open function is still
  // installed. A node still bound by id would open its drawable to detach and so run into the
  // error, hence it is unbound and forgets the drawable first.
  node->setFlags(OdGsNode::kBoundToDrawable, false);
  node->forgetDrawable();
}

TEST_F(GsNode, WithoutStubQueriesNothingIsRedirected) {
  model.setOpenDrawableFn(&odTestGsOpen);
  OdDbStub* id = odTestGsStub(3);
  const OdTestGsDrawablePtr target = odTestNewGsDrawable(id);
  const OdTestGsDrawablePtr own = odTestNewGsDrawable(id);
  // These nodes live on the stack and are not bound with setToDrawable, so the model does not list
  // them and will not try to delete them.
  TestNode node(&model, target.get());
  TestNode other(&model, nullptr);
  own->setGsNode(&node);
  target->setGsNode(&other);
  // The own object could be opened, so its untouched link below shows that clearing did not go by
  // way of the id.
  odTestGsOpenable()[id] = own.get();
  OdGsNode::clearDrawableLink(target.get(), id, &node, &model);
  EXPECT_EQ(own->gsNode(), &node); // not reached
  EXPECT_EQ(target->gsNode(), nullptr);
}

TEST_F(GsNode, HighlightRewritesBothBitsAndViewExtentsNeedNoView) {
  TestNode node(&model, nullptr);
  struct Case {
    bool on, whole;
    OdUInt32 flags;
  };
  // One node goes through the cases in turn, so a bit left over would show. The second case has to
  // remove the 0x8 set by the first, and the third gives 0 because whole has no effect while the
  // highlight is off.
  for (const Case& c : {Case{true, true, 0xC}, Case{true, false, 0x4}, Case{false, true, 0x0}}) {
    node.highlight(c.on, c.whole);
    EXPECT_EQ(node.flags() & 0xCu, c.flags) << c.on << c.whole;
  }
  OdGeExtents3d extents;
  // A null view is accepted here and answered with false instead of an error.
  EXPECT_FALSE(node.viewExtents(nullptr, extents));
  EXPECT_EQ(node.maxLineweightUsed(), 0);
}

TEST_F(GsNode, ModelKeepsOneListPerTypeNewestFirst) {
  const OdTestGsDrawablePtr a = odTestNewGsDrawable();
  const OdTestGsDrawablePtr b = odTestNewGsDrawable();
  const OdTestGsDrawablePtr c = odTestNewGsDrawable();
  auto* first = new TestNode(&model, a.get());
  auto* second = new TestNode(&model, b.get());
  auto* layer = new TestNode(&model, c.get(), OdGsNode::kLayerNodeType);
  first->setToDrawable(a.get());
  second->setToDrawable(b.get());
  layer->setToDrawable(c.get());
  // New nodes go to the head, so second stands before first. The layer node enters the list of its
  // own type and disturbs neither.
  EXPECT_EQ(model.firstNode(OdGsNode::kEntityNodeType), second);
  EXPECT_EQ(second->nextNode(), first);
  EXPECT_EQ(first->prevNode(), second);
  EXPECT_EQ(model.firstNode(OdGsNode::kLayerNodeType), layer);

  // Removing the head has to make first the new start and clear its back pointer, which would
  // otherwise lead to the freed node.
  model.deleteNode(second); // the head
  EXPECT_EQ(model.firstNode(OdGsNode::kEntityNodeType), first);
  EXPECT_EQ(first->prevNode(), nullptr);
  EXPECT_EQ(b->gsNode(), nullptr);

  model.deleteAllNodes();
  EXPECT_EQ(model.firstNode(OdGsNode::kEntityNodeType), nullptr);
  EXPECT_EQ(model.firstNode(OdGsNode::kLayerNodeType), nullptr);
  EXPECT_EQ(a->gsNode(), nullptr);
  EXPECT_EQ(c->gsNode(), nullptr);
}

} // namespace
