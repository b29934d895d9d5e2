/*
 * Drives the model's highlight walk with paths built on the stack and checks what it leaves
 * behind: branches and flags on entity nodes, counts on the container, and either invalid regions
 * or renewed drawing. The fixture draws its block once, so nodes exist and draw counts are known
 * before a test body runs. Tests then switch highlighting on and off again, expecting the state to
 * return to where it began. Tests that add their own drawables delete the nodes before those
 * drawables go out of scope.
 */
#include "graphics/system/model/OdGsBaseModel.h"

#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/vectorise/OdGiPathNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One element of a drawable path built by a test.
class PathElement : public OdGiPathNode {
public:
  // The element keeps bare pointers, so the parent and drawable must outlive it. The default
  // marker -1 means the whole drawable, because the walk treats a leaf marker of 0 or less that
  // way.
  PathElement(const OdGiDrawable* drawable, const OdGiPathNode* parent, OdGsMarker marker = -1)
      : m_pDrawable(drawable), m_pParent(parent), m_marker(marker) {}
  const OdGiPathNode* parent() const override { return m_pParent; }
  OdDbStub* persistentDrawableId() const override { return nullptr; }
  const OdGiDrawable* transientDrawable() const override { return m_pDrawable; }
  OdGsMarker selectionMarker() const override { return m_marker; }

private:
  const OdGiDrawable* m_pDrawable;
  const OdGiPathNode* m_pParent;
  OdGsMarker m_marker;
};

// An element naming a persistent drawable by its id.
class IdPathElement : public OdGiPathNode {
public:
  IdPathElement(OdDbStub* id, const OdGiPathNode* parent, OdGsMarker marker = -1)
      : m_id(id), m_pParent(parent), m_marker(marker) {}
  const OdGiPathNode* parent() const override { return m_pParent; }
  OdDbStub* persistentDrawableId() const override { return m_id; }
  // Null sends nodeForElement down its other route, where the drawable is opened from the id.
  const OdGiDrawable* transientDrawable() const override { return nullptr; }
  OdGsMarker selectionMarker() const override { return m_marker; }

private:
  OdDbStub* m_id;
  const OdGiPathNode* m_pParent;
  OdGsMarker m_marker;
};

// A reference node of a test: it shows the block node it is given.
class FakeReferenceNode : public OdGsEntityNode {
public:
  FakeReferenceNode(OdGsBaseModel* model, OdGiDrawable* drawable, OdGsNode* block)
      : OdGsEntityNode(model, drawable), m_pBlock(block) {
    // The walk finds a node through its drawable, so this node has to be set there before
    // highlight is called; otherwise the test would look at a node the walk never touched.
    setToDrawable(drawable);
  }
  bool isReference() const override { return true; }
  // The walk compares this node with the next path element to decide whether that element is only
  // the reference's block and can be passed over.
  OdGsNode* blockNode() const override { return m_pBlock; }

private:
  OdGsNode* m_pBlock;
};

constexpr OdUInt32 kHighlightColour = 0x00ABCDEF;

// A 100 x 100 device showing world (0, 0)-(100, 100) one pixel to the unit, and a block of two
// entities: A draws a horizontal segment with marker 5 at y 20 and one with marker 6 at y 40;
// B draws a square at (60, 60).
class GsHighlight : public OdTestGsFixture {
protected:
  GsHighlight() {
    m_device->setUserGiContext(&m_context);
    m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
    m_device->m_partialUpdate = true;
    m_device->m_highlightColour = kHighlightColour;
    m_view = addView(OdGsDeviceRect{0, 100, 100, 0});
    m_view->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100,
                    100);
    m_a = odTestNewGsDrawable();
    m_a->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
    m_a->m_worldDraw = [](OdGiWorldDraw* draw) {
      const OdGePoint3d five[2] = {{10, 20, 0}, {40, 20, 0}};
      const OdGePoint3d six[2] = {{10, 40, 0}, {40, 40, 0}};
      // The last argument is the selection marker; it lets one segment of the drawable be
      // highlighted without the other.
      draw->geometry().polyline(2, five, nullptr, 5);
      draw->geometry().polyline(2, six, nullptr, 6);
      return true;
    };
    m_b = odTestGsSquareEntity(OdGePoint3d(60, 60, 0), 10);
    m_blockEntities = {m_a, m_b};
    m_block = odTestGsBlockOf(m_blockEntities);
    m_view->add(m_block.get(), &m_model);
    // Draws each entity once and gives the drawables their nodes; later checks count draws from
    // here.
    m_device->update();
  }
  ~GsHighlight() override {
    // Nodes are deleted while the drawables still exist: the drawables are declared after the
    // model and would be destroyed before it. The context is likewise taken off the device before
    // it is destroyed.
    m_view->eraseAll();
    m_model.deleteAllNodes();
    m_device->setUserGiContext(nullptr);
  }

  // Highlights entity A (marker m; -1 for the whole) in the block.
  void highlightA(OdGsMarker marker, bool on) {
    // Two elements make the walk pass through the container, which adjusts its count, and make A
    // the target of the redraw.
    const PathElement root(m_block.get(), nullptr);
    const PathElement leaf(m_a.get(), &root, marker);
    m_model.highlight(leaf, on, nullptr);
  }

  OdGsContainerNode* container() const {
    return dynamic_cast<OdGsContainerNode*>(m_block->gsNode());
  }
  OdGsEntityNode* nodeA() const { return dynamic_cast<OdGsEntityNode*>(m_a->gsNode()); }
  std::vector<OdGsMarker> branchMarkers() const {
    // No branch and a branch without markers both give an empty list, so tests that need the
    // branch gone ask the node itself.
    const OdGsHighlightBranch* branch = nodeA()->highlightBranch();
    return branch ? std::vector<OdGsMarker>(branch->markers().begin(), branch->markers().end())
                  : std::vector<OdGsMarker>{};
  }

  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdGsBaseModel> m_model;
  OdGsViewImplPtr m_view;
  OdTestGsDrawablePtr m_a, m_b, m_block;
  std::vector<OdTestGsDrawablePtr> m_blockEntities;
};

TEST_F(GsHighlight, AMarkerIsRedrawnByRegionAndPlaysHighlightedAlone) {
  // Both flags are needed: the first marker on A changes the marker count from 0 to 1 and also
  // switches kHighlighted on, and each change asks for its own flag before a region redraw is
  // chosen.
  m_device->setFlags(OdGsBaseVectorizeDevice::kModelFlag3 | OdGsBaseVectorizeDevice::kModelFlag4,
                     true);
  const int drawsBefore = m_a->m_worldDraws;
  highlightA(5, true);
  ASSERT_NE(nodeA(), nullptr);
  EXPECT_EQ(branchMarkers(), std::vector<OdGsMarker>{5});
  EXPECT_TRUE(nodeA()->hasFlag(OdGsNode::kHighlighted));
  EXPECT_FALSE(nodeA()->hasFlag(OdGsNode::kHighlightedWhole));
  EXPECT_EQ(container()->highlightedCount(), 1u);
  EXPECT_TRUE(container()->hasFlag(OdGsNode::kHighlighted));
  ASSERT_FALSE(m_device->invalidRects().isEmpty()) << "the region of A is redrawn";

  m_device->update();
  EXPECT_EQ(m_a->m_worldDraws, drawsBefore) << "a region redraw, no regeneration";
  int fives = 0;
  for (const OdTestGsDrawn& drawn : m_device->frame()) {
    EXPECT_EQ(drawn.highlighted, drawn.primitive.marker == 5) << drawn.primitive.marker;
    fives += drawn.primitive.marker == 5 ? 1 : 0;
  }
  EXPECT_EQ(fives, 1);
  // Exactly the pixels of the marker-5 segment (device y 80, x 10..40) have the test colour.
  OdTestRasterizer grid(100, 100);
  m_device->paint(grid);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (grid.pixel(x, y) == kHighlightColour)
        ASSERT_TRUE(y == 80 && x >= 10 && x <= 40) << x << "," << y;
  // The scan above would also pass on a picture without any highlighted pixel, so one pixel of the
  // segment is checked by itself.
  EXPECT_EQ(grid.pixel(25, 80), kHighlightColour);
  // Marker 6 lies at world y 40, which is device y 60: it must be drawn, but in another colour.
  EXPECT_TRUE(grid.isLit(25, 60));
  EXPECT_NE(grid.pixel(25, 60), kHighlightColour);

  // The same marker again changes nothing and redraws nothing.
  highlightA(5, true);
  // The marker count stays 1 and kHighlighted stays set, so highlight returns before it reaches
  // the views. The check relies on the update above having used up the earlier rectangles.
  EXPECT_TRUE(m_device->invalidRects().isEmpty());
  EXPECT_EQ(branchMarkers(), std::vector<OdGsMarker>{5});

  // Unhighlighting it removes the branch, the highlight and the container's count.
  highlightA(5, false);
  // Removing the only marker leaves the branch bare, and highlightLeaf drops a bare branch
  // together with the flag.
  EXPECT_EQ(nodeA()->highlightBranch(), nullptr);
  EXPECT_FALSE(nodeA()->hasFlag(OdGsNode::kHighlighted));
  EXPECT_EQ(container()->highlightedCount(), 0u);
  EXPECT_FALSE(container()->hasFlag(OdGsNode::kHighlighted));
  EXPECT_FALSE(m_device->invalidRects().isEmpty());
}

TEST_F(GsHighlight, WithoutRegionRedrawOfMarkersTheDrawableIsRegenerated) {
  // The changed marker count rules out the region redraw, so A is handed to onModified and drawn
  // once more, while B keeps its single draw from the fixture.
  m_device->setFlags(OdGsBaseVectorizeDevice::kModelFlag3, true); // no 0x10
  const int drawsBefore = m_a->m_worldDraws;
  highlightA(5, true);
  m_device->update();
  EXPECT_EQ(m_a->m_worldDraws, drawsBefore + 1);
  EXPECT_EQ(m_b->m_worldDraws, 1);
}

TEST_F(GsHighlight, AWholeHighlightDropsTheBranchAndIgnoresMarkers) {
  highlightA(5, true);
  // A is already highlighted through marker 5, so kHighlighted does not switch and the container
  // receives a delta of 0; its count stays 1.
  highlightA(-1, true);
  EXPECT_TRUE(nodeA()->hasFlag(OdGsNode::kHighlighted));
  EXPECT_TRUE(nodeA()->hasFlag(OdGsNode::kHighlightedWhole));
  EXPECT_EQ(nodeA()->highlightBranch(), nullptr);
  // The walk stops at a node highlighted as a whole before it handles the marker, so no branch is
  // made.
  highlightA(6, true);
  EXPECT_EQ(nodeA()->highlightBranch(), nullptr);
  EXPECT_TRUE(nodeA()->hasFlag(OdGsNode::kHighlightedWhole));
  // The container counted A once.
  EXPECT_EQ(container()->highlightedCount(), 1u);
  // This time kHighlighted does switch, so the container receives a delta of 1 and counts down to
  // 0.
  highlightA(-1, false);
  EXPECT_FALSE(nodeA()->hasFlag(OdGsNode::kHighlighted));
  EXPECT_EQ(container()->highlightedCount(), 0u);
}

TEST_F(GsHighlight, AContainerStaysHighlightedWhileItCountsEntities) {
  const PathElement root(m_block.get(), nullptr);
  const PathElement b(m_b.get(), &root);
  m_model.highlight(b, true, nullptr);
  highlightA(-1, true);
  EXPECT_EQ(container()->highlightedCount(), 2u);
  // The block as a whole, then off as a whole while B and A stay: only its whole flag goes.
  m_model.highlight(root, true, nullptr);
  // A path of one element reaches the container with a delta of 0 and as a whole highlight, so the
  // count of 2 is untouched and keeps the container highlighted after the whole flag goes.
  EXPECT_TRUE(container()->hasFlag(OdGsNode::kHighlightedWhole));
  m_model.highlight(root, false, nullptr);
  EXPECT_TRUE(container()->hasFlag(OdGsNode::kHighlighted));
  EXPECT_FALSE(container()->hasFlag(OdGsNode::kHighlightedWhole));
  // The count falls from 2 to 1 here, which still holds the flag; only removing B brings it to 0.
  highlightA(-1, false);
  EXPECT_TRUE(container()->hasFlag(OdGsNode::kHighlighted));
  m_model.highlight(b, false, nullptr);
  EXPECT_FALSE(container()->hasFlag(OdGsNode::kHighlighted));
  EXPECT_EQ(container()->highlightedCount(), 0u);
}

TEST_F(GsHighlight, ThroughAReferenceTheBlockElementIsSkipped) {
  // container → reference → nested block → nested entity (marker 3).
  OdTestGsDrawablePtr nestedBlock = odTestNewGsDrawable();
  nestedBlock->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
  OdTestGsDrawablePtr nested = odTestGsSquareEntity(OdGePoint3d(0, 0, 0), 1);
  OdTestGsDrawablePtr reference = odTestGsSquareEntity(OdGePoint3d(80, 10, 0), 5);
  // Made first because the reference node is given its block node at construction.
  OdGsNode* blockNode = m_model.newNode(nestedBlock.get());
  auto* referenceNode = new FakeReferenceNode(&m_model, reference.get(), blockNode);

  const PathElement root(m_block.get(), nullptr);
  const PathElement ref(reference.get(), &root);
  const PathElement inner(nestedBlock.get(), &ref);
  const PathElement leaf(nested.get(), &inner, 3);
  // The walk gets block, reference, nested block, nested entity. At the reference the next element
  // names its block, so the list is cut to reference and nested entity, and the entity becomes a
  // direct child of the reference's branch.
  m_model.highlight(leaf, true, nullptr);
  const OdGsHighlightBranch* branch = referenceNode->highlightBranch();
  ASSERT_NE(branch, nullptr);
  ASSERT_EQ(branch->children().length(), 1u);
  EXPECT_EQ(branch->children()[0]->drawable(), nested.get());
  EXPECT_EQ(branch->children()[0]->markers().length(), 1u);
  EXPECT_EQ(branch->findChild(nestedBlock.get()), nullptr);
  EXPECT_TRUE(referenceNode->hasFlag(OdGsNode::kHighlighted));

  // Marker 3 is removed first, then the child left bare by it, then the reference's own branch,
  // which has become bare in turn.
  m_model.highlight(leaf, false, nullptr);
  EXPECT_EQ(referenceNode->highlightBranch(), nullptr);
  EXPECT_FALSE(referenceNode->hasFlag(OdGsNode::kHighlighted));
  // The nested drawables are locals and die before the fixture's destructor runs, so their nodes
  // must go here.
  m_view->eraseAll();
  m_model.deleteAllNodes();
}

TEST_F(GsHighlight, PathsByIdOpenTheirDrawablesAndKeepBranchesById) {
  // A model of its own without views: the drawables open through its open function, and a
  // change is handed to regeneration.
  OdStaticRxObject<OdGsBaseModel> model;
  model.setOpenDrawableFn(&odTestGsOpen);
  std::vector<OdTestGsDrawablePtr> entities = {odTestGsSquareEntity(OdGePoint3d(0, 0, 0), 1)};
  // Ids are set before the walk makes any node, since a node known by id gets a branch keyed by
  // id, as checked below.
  entities[0]->m_id = odTestGsStub(21);
  const OdTestGsDrawablePtr block = odTestGsBlockOf(entities);
  block->m_id = odTestGsStub(20);
  odTestGsOpenable()[entities[0]->m_id] = entities[0].get();
  odTestGsOpenable()[block->m_id] = block.get();

  const IdPathElement root(block->m_id, nullptr);
  const IdPathElement leaf(entities[0]->m_id, &root, 5);
  model.highlight(leaf, true, nullptr);
  const auto* node = dynamic_cast<OdGsEntityNode*>(entities[0]->gsNode());
  const auto* container = dynamic_cast<OdGsContainerNode*>(block->gsNode());
  ASSERT_NE(node, nullptr);
  ASSERT_NE(container, nullptr);
  ASSERT_NE(node->highlightBranch(), nullptr);
  EXPECT_EQ(node->highlightBranch()->drawableId(), entities[0]->m_id);
  EXPECT_TRUE(node->highlightBranch()->hasMarker(5));
  EXPECT_EQ(container->highlightedCount(), 1u);
  model.highlight(leaf, false, nullptr);
  EXPECT_EQ(node->highlightBranch(), nullptr);
  EXPECT_EQ(container->highlightedCount(), 0u);

  // An element that does not open gives no node and counts no highlighted entity.
  const IdPathElement missing(odTestGsStub(22), &root, 5);
  // Without a node the walk reports no switch, so the container is adjusted by 0; highlight then
  // finds no target and returns.
  model.highlight(missing, true, nullptr);
  EXPECT_EQ(container->highlightedCount(), 0u);

  // Deleted while the block and its entity are still alive, as they go out of scope before the
  // model does.
  model.deleteAllNodes();
  // Takes out the entries made above, so a later test cannot open these drawables by the same ids.
  odTestGsOpenable().clear();
}

} // namespace
