/*
 * Tests how a container node builds, culls, plays and repairs its list of entity nodes. A test
 * typically puts a block of drawables into a view, calls the device's update(), and then checks
 * two separate records: how often each drawable was asked to draw, and which primitives the last
 * frame played. Between updates it changes the model, the node or the view, so the next update
 * shows what was regenerated and what came from recordings. The fixture shares one device, view,
 * model and context within a test, and nodes must be deleted while the drawables they are bound to
 * still exist.
 */
#include "graphics/system/nodes/OdGsContainerNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/testsupport/OdTestGsGridBlock.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/vectorise/traits/OdGiLightTraits.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// A 200 x 200 device with one view of world (0, 0)-(100, 100), two pixels to the unit, and a
// block of short diagonal polylines on a 40 x 25 grid whose edges fall between pixel halves.
class GsContainerNode : public OdTestGsFixture, protected OdTestGsGridBlock {
protected:
  static constexpr int kRows = 25;

  GsContainerNode() {
    m_device->onSize(OdGsDeviceRect{0, 200, 200, 0});
    m_view = addView(OdGsDeviceRect{0, 200, 200, 0});
    // A field of 100 x 100 units centred on (50, 50) falls on 200 x 200 pixels, so one unit is two
    // pixels and one pixel is 0.5 units. The region arithmetic in the tests relies on this scale.
    m_view->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100,
                    100);
    m_device->setUserGiContext(&m_context);
  }
  // The order matters: the view gives up its roots first, then the model deletes its nodes, and
  // the context is detached last. Members are destroyed only after this body, m_others before
  // model, so without deleteAllNodes() here the drawables in m_others would be released while
  // nodes were still bound to them.
  ~GsContainerNode() override {
    m_view->eraseAll();
    model.deleteAllNodes();
    m_device->setUserGiContext(nullptr);
  }

  void makeBlock(int count) { makeGridBlock(count); }
  // An entity drawing (50, 50)-(60, 60) with marker 100, listed by the block after the others.
  OdTestGsDrawablePtr appendLineEntity() {
    OdTestGsDrawablePtr added = m_entities.emplace_back(odTestNewGsDrawable());
    added->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
    added->m_worldDraw = [](OdGiWorldDraw* draw) {
      const OdGePoint3d points[2] = {OdGePoint3d(50, 50, 0), OdGePoint3d(60, 60, 0)};
      draw->geometry().polyline(2, points, nullptr, 100);
      return true;
    };
    return added;
  }
  int worldDrawsOf(int index) const { return m_entities[std::size_t(index)]->m_worldDraws; }

  // The entities whose polyline starts where a primitive of the last frame starts.
  std::set<int> playedEntities() const {
    // Keys are device coordinates in tenths of a pixel, rounded, so small floating-point
    // differences still match: a start at x = 12.5 pixels gives 125. If two entities shared a
    // start, the later index would replace the earlier one, so the lookup needs distinct starting
    // points.
    std::map<std::pair<long, long>, int> byStart;
    // The matrix is read at the time of the call, so this must run after update() and before the
    // view is changed again. Otherwise the keys would not correspond to the points of the recorded
    // frame.
    const OdGeMatrix3d toDevice = m_view->worldToDeviceMatrix();
    for (int i = 0; i < int(m_entities.size()); ++i) {
      const OdGePoint3d start = toDevice * cellExtents(i).minPoint();
      byStart[{std::lround(start.x * 10), std::lround(start.y * 10)}] = i;
    }
    std::set<int> played;
    for (const OdTestGsDrawn& drawn : m_device->frame()) {
      const OdGePoint3d& start = drawn.primitive.points.front();
      // Primitives that start at no grid cell, such as those of specially added entities, are
      // ignored rather than reported. The set also counts an entity once however many primitives
      // it played.
      const auto found = byStart.find({std::lround(start.x * 10), std::lround(start.y * 10)});
      if (found != byStart.end())
        played.insert(found->second);
    }
    return played;
  }

  // Replays the device's frame into a fresh raster of the same 200 x 200 size, so two results can
  // be compared pixel by pixel.
  OdTestRasterizer paint() const {
    OdTestRasterizer grid(200, 200);
    m_device->paint(grid);
    return grid;
  }

  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdGsBaseModel> model;
  OdGsViewImplPtr m_view;
  std::vector<OdTestGsDrawablePtr> m_others; // outlive their nodes, outside the block
};

TEST_F(GsContainerNode, IsBoundAtConstructionWithAnEmptyIndex) {
  const OdTestGsDrawablePtr block = odTestNewGsDrawable(odTestGsStub(1));
  auto* container = new OdGsContainerNode(&model, block.get());
  EXPECT_EQ(container->nodeType(), OdGsNode::kContainerNodeType);
  // The mask keeps the low five flag bits, and the comparison is for equality, so it also proves
  // that the remaining bits among those five are clear.
  EXPECT_EQ(container->flags() & 0x1F, OdGsNode::kDrawableById | OdGsContainerNode::kContainerNode |
                                           OdGsNode::kBoundToDrawable);
  EXPECT_EQ(block->gsNode(), container);
  EXPECT_EQ(model.firstNode(OdGsNode::kContainerNodeType), container);
  ASSERT_NE(container->spatialIndex(), nullptr);
  OdGeExtents3d extents;
  // With no entities there is no box to report: both the node and its index answer false instead
  // of handing out an empty extent.
  EXPECT_FALSE(container->extents(extents));
  EXPECT_FALSE(container->spatialIndex()->extents(extents));
  EXPECT_NE(OdGsContainerNode::classDescriptor(), nullptr); // registered by the module
  model.setOpenDrawableFn(nullptr);
}

// Each viewport id has one 32-bit word: the top bit says the word is out of date, and the lower 31
// bits hold the awareness flags. The steps below build on each other, so their order is part of
// the test.
TEST_F(GsContainerNode, ViewportStateWordsKeepTheirInvalidBit) {
  OdGsContainerNode container(&model, nullptr);
  EXPECT_TRUE(container.needsUpdate(0)); // no word
  // Writing id 2 into an empty table grows it to three words. The skipped ids 0 and 1 are filled
  // with 0xFFFFFFFF, and the new word is 0x8 with the top bit set, giving 0x80000008.
  container.setViewportAwareness(2, 0x8);
  EXPECT_EQ(container.viewportStateCount(), 3u);
  EXPECT_EQ(container.viewportState(0), 0xFFFFFFFFu);
  EXPECT_EQ(container.viewportState(2), 0x80000008u);
  // Validating clears only the top bit: 0x80000008 becomes 0x8.
  container.setViewportValid(true, 2);
  EXPECT_EQ(container.viewportState(2), 0x8u);
  EXPECT_FALSE(container.needsUpdate(2));
  // The top bit of the value passed in is dropped and the word's own is kept. The word was valid,
  // so 0xFFFFFFFF is stored as 0x7FFFFFFF and the viewport does not become out of date.
  container.setViewportAwareness(2, 0xFFFFFFFF);
  EXPECT_EQ(container.viewportState(2), 0x7FFFFFFFu);
  container.setViewportValid(true); // without an id: every word out of date
  EXPECT_EQ(container.viewportState(2), 0xFFFFFFFFu);
  EXPECT_TRUE(container.needsUpdate(2));
  container.setViewportValid(true, 2);
  container.setViewportAwareness(2, 0x10);
  // Invalidating the container discards the words themselves, even the one just made valid, so the
  // count returns to zero.
  container.invalidate(nullptr, nullptr, 0);
  EXPECT_EQ(container.viewportStateCount(), 0u);
}

TEST_F(GsContainerNode, ARegionRedrawQueriesTheIndexAndPlaysOnlyWhatMeetsIt) {
  makeBlock(kColumns * kRows);
  // Partial update is switched on before the first frame, so that the later region can be redrawn
  // without playing the whole view.
  m_device->m_partialUpdate = true;
  m_view->add(m_block.get(), &model);
  m_device->update();
  ASSERT_NE(container(), nullptr);
  EXPECT_EQ(container()->entityCount(), 1000u);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(worldDrawsOf(i), 1) << i;
  EXPECT_EQ(playedEntities().size(), 1000u);
  // The complete image is the reference: after the region redraw, the pixels inside the region
  // must match it exactly.
  const OdTestRasterizer full = paint();

  // A 20 x 20-pixel region: no entity draws again, only those meeting the region play.
  const OdGsDeviceRect region{63, 117, 83, 97};
  m_device->invalidate(region);
  m_device->update();
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(worldDrawsOf(i), 1) << i;
  // Brute force: the region in world units, grown by one pixel.
  const OdGeMatrix3d toWorld = m_view->worldToDeviceMatrix().inverse();
  // The region's corners go through the inverse matrix, which makes the expected set independent
  // of the index being tested.
  const OdGePoint3d a = toWorld * OdGePoint3d(63, 117, 0);
  const OdGePoint3d b = toWorld * OdGePoint3d(83, 97, 0);
  // Half a unit is one pixel here, so x runs from 63 / 2 - 0.5 = 31 to 83 / 2 + 0.5 = 42. The min
  // and max calls are needed because inverting opposite corners does not say which has the smaller
  // y. The z range of -1 to 1 takes in the drawing plane at 0.
  const OdGeExtents3d area(OdGePoint3d(std::min(a.x, b.x) - 0.5, std::min(a.y, b.y) - 0.5, -1),
                           OdGePoint3d(std::max(a.x, b.x) + 0.5, std::max(a.y, b.y) + 0.5, 1));
  std::set<int> expected;
  for (int i = 0; i < 1000; ++i)
    if (!area.isDisjoint(cellExtents(i)))
      expected.insert(i);
  // These bounds keep the comparison meaningful: it could otherwise pass with an empty set, or
  // with a region that simply met most of the grid.
  EXPECT_GT(expected.size(), 4u);
  EXPECT_LT(expected.size(), 40u);
  EXPECT_EQ(playedEntities(), expected);
  const OdTestRasterizer partial = paint();
  for (int y = 97; y <= 117; ++y)
    for (int x = 63; x <= 83; ++x)
      ASSERT_EQ(partial.pixel(x, y), full.pixel(x, y)) << x << "," << y;

  // A modified entity alone draws again.
  model.onModified(m_entities[500].get(), m_block.get());
  // The notification alone is enough, with no call to invalidate(). Entity 500 reaches two draws
  // while the other 999 stay at one.
  m_device->update();
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(worldDrawsOf(i), i == 500 ? 2 : 1) << i;
}

TEST_F(GsContainerNode, AViewAroundTheEntitiesPlaysThemAllThoughNotAroundTheIndexsCube) {
  // Five rows: the entities cover 100 × 19 units, the index a cube around them; a view of
  // 104 × 52 units holds the entities but not the cube.
  makeBlock(kColumns * 5);
  // The viewport becomes 208 x 104 pixels, twice as wide as high. The helper below passes a height
  // of half the width so that the field keeps the same proportions and is not adjusted to fit.
  m_view->setViewport(OdGsDeviceRect{0, 104, 208, 0});
  const auto look = [this](double x, double y, double width) {
    m_view->setView(OdGePoint3d(x, y, 1), OdGePoint3d(x, y, 0), OdGeVector3d(0, 1, 0), width,
                    width / 2);
  };
  // This field spans x from -2.1 to 101.9 and y from -16.2 to 35.8, which encloses the five rows
  // with a small margin.
  look(49.9, 9.8, 104);
  m_view->add(m_block.get(), &model);
  m_device->update();
  ASSERT_NE(container(), nullptr);
  OdGeExtents3d indexBox;
  ASSERT_TRUE(container()->spatialIndex()->extents(indexBox));
  // Proves the premise of the test: the index's box is higher than the 52-unit view, so the view
  // cannot contain it even though it contains the entities.
  EXPECT_GT(indexBox.maxPoint().y - indexBox.minPoint().y, 52.0);
  std::set<int> all;
  for (int i = 0; i < kColumns * 5; ++i)
    all.insert(i);
  EXPECT_EQ(playedEntities(), all);

  // The left half only: what lies inside plays, nothing beyond a pixel from its edge.
  look(25, 9.8, 52);
  m_device->update();
  const std::set<int> played = playedEntities();
  for (int i = 0; i < kColumns * 5; ++i) {
    const OdGeExtents3d cell = cellExtents(i);
    if (cell.maxPoint().x < 50.5)
      EXPECT_EQ(played.count(i), 1u) << i;
    if (cell.minPoint().x > 51.5)
      EXPECT_EQ(played.count(i), 0u) << i;
  }

  // And all of them once more.
  look(49.9, 9.8, 104);
  // Widening the view again must bring back the entities culled in the previous frame, so culling
  // may not leave a lasting mark on them.
  m_device->update();
  EXPECT_EQ(playedEntities(), all);
}

TEST_F(GsContainerNode, AnUpdateKeepsTheExtentsOfItsEntities) {
  makeBlock(12);
  m_view->add(m_block.get(), &model);
  m_device->update();
  ASSERT_NE(container(), nullptr);
  OdGeExtents3d expected;
  // The expected box is the union of the cells the entities were given, worked out without asking
  // the node.
  for (int i = 0; i < 12; ++i)
    expected.addExt(cellExtents(i));
  OdGeExtents3d extents;
  ASSERT_TRUE(container()->extents(extents));
  EXPECT_TRUE(extents.minPoint().isEqualTo(expected.minPoint()));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(expected.maxPoint()));
}

TEST_F(GsContainerNode, AnEntityAddedForDrawOrderLeadsUntilTheBlockRelinksTheList) {
  makeBlock(3);
  m_view->add(m_block.get(), &model);
  m_device->update();
  OdGsContainerNode& node = *container();
  OdTestGsDrawablePtr added = odTestNewGsDrawable();
  added->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
  // The new entity takes second place in the block's own order before the node hears of it. The
  // node puts it first for now, so the two orders differ until the block is drawn again.
  m_entities.insert(m_entities.begin() + 1, added);
  node.addEntity(added.get(), true);
  auto* addedNode = dynamic_cast<OdGsEntityNode*>(added->gsNode());
  ASSERT_NE(addedNode, nullptr);
  EXPECT_EQ(node.firstEntity(), addedNode);
  EXPECT_TRUE(addedNode->hasFlag(OdGsEntityNode::kDrawOrderPending));
  EXPECT_EQ(node.entityCount(), 4u);

  // The next update walks the block's drawing and relinks the nodes in the order they are met.
  // That settles the entity's place and clears its pending flag.
  m_device->invalidate();
  m_device->update();
  std::vector<OdGsNode*> order;
  for (OdGsEntityNode* each = node.firstEntity(); each; each = each->nextEntity())
    order.push_back(each);
  std::vector<OdGsNode*> blockOrder;
  for (const OdTestGsDrawablePtr& entity : m_entities)
    blockOrder.push_back(dynamic_cast<OdGsNode*>(entity->gsNode()));
  // Comparing the whole chain, not just the added node, also shows that relinking neither lost nor
  // repeated a neighbour.
  EXPECT_EQ(order, blockOrder);
  EXPECT_FALSE(addedNode->hasFlag(OdGsEntityNode::kDrawOrderPending));
}

TEST_F(GsContainerNode, RemovalUnlinksTheFirstAtOnceAndOthersAtTheNextUpdate) {
  makeBlock(3);
  m_view->add(m_block.get(), &model);
  m_device->update();
  OdGsContainerNode& node = *container();
  auto* first = dynamic_cast<OdGsEntityNode*>(m_entities[0]->gsNode());
  auto* last = dynamic_cast<OdGsEntityNode*>(m_entities[2]->gsNode());
  // Taking out the head changes the list immediately, from three entities to two.
  node.removeEntity(first);
  EXPECT_EQ(node.entityCount(), 2u);
  EXPECT_NE(node.firstEntity(), first);
  // A node further down the list is only flagged and counted as pending. It still counts as an
  // entity, so entityCount() stays at two until an update does the unlinking.
  node.removeEntity(last);
  EXPECT_EQ(node.entityCount(), 2u);
  EXPECT_EQ(node.pendingRemovalCount(), 1u);
  EXPECT_TRUE(last->hasFlag(OdGsEntityNode::kPendingRemoval));

  m_device->invalidate();
  m_device->update(); // the pending one is unlinked and deleted by the model
  EXPECT_EQ(node.entityCount(), 1u);
  EXPECT_EQ(node.pendingRemovalCount(), 0u);
  // Deleting the node also clears the drawable's link to it, so the drawable is not left pointing
  // at freed memory.
  EXPECT_EQ(m_entities[2]->gsNode(), nullptr);
  EXPECT_EQ(node.firstEntity()->nextEntity(), nullptr);
}

TEST_F(GsContainerNode, AnInterruptedDisplayForgetsItsResumePointWhenTheListGoes) {
  makeBlock(5);
  m_view->add(m_block.get(), &model);
  m_device->update();
  OdGsContainerNode& node = *container();
  // With the abort flag raised, the display stops before finishing the list and the node remembers
  // where to go on, here at its first entity.
  m_context.m_regenAbort = true;
  // The view is also its own vectorizer, which is what a display context needs. The cast is to a
  // reference, so a view of another kind would throw instead of yielding null.
  OdGsDisplayContext display(dynamic_cast<OdGsBaseVectorizer&>(*m_view));
  node.displayEntities(display);
  ASSERT_NE(node.firstEntity(), nullptr);
  EXPECT_EQ(node.displayResume(), node.firstEntity());

  // The resume point refers to a node of the list, so it has to be dropped together with the list.
  // Kept, it would send the next display to an entity that is no longer linked.
  node.clearEntities();
  EXPECT_EQ(node.displayResume(), nullptr);
  EXPECT_EQ(node.entityCount(), 0u);
  // The flag must be lowered before updating, or the rebuilt list would be interrupted again and
  // the five entities would not all play.
  m_context.m_regenAbort = false;
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(node.entityCount(), 5u);
  EXPECT_EQ(playedEntities().size(), 5u);
}

TEST_F(GsContainerNode, AViewportIdBelowTheShowingOnesIsUpdatedWhenItsViewAddsTheBlock) {
  makeBlock(3);
  for (const OdTestGsDrawablePtr& entity : m_entities) {
    // Returning false from the world draw asks for a separate draw per viewport, which makes the
    // result depend on the viewport id.
    entity->m_worldDraw = [](OdGiWorldDraw*) { return false; };
    entity->m_viewportDraw = [](OdGiViewportDraw* draw) {
      draw->viewportObjectId(); // recorded per viewport
      const OdGePoint3d points[2] = {OdGePoint3d(10, 10, 0), OdGePoint3d(90, 90, 0)};
      draw->geometry().polyline(2, points);
    };
  }
  OdGsViewImplPtr second = addView(OdGsDeviceRect{0, 200, 200, 0});
  second->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100, 100);
  // The first view takes local id 0 with another drawable; the second shows the block as id 1.
  OdTestGsDrawablePtr other = m_others.emplace_back(odTestNewGsDrawable());
  other->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
  m_view->add(other.get(), &model);
  // Local ids are handed out as views start to use the model, so the order of these two add()
  // calls gives the first view id 0 and the second id 1.
  second->add(m_block.get(), &model);
  m_device->update();
  ASSERT_EQ(m_view->localViewId(&model), 0u);
  ASSERT_EQ(second->localViewId(&model), 1u);
  EXPECT_EQ(container()->viewportState(0), 0xFFFFFFFFu) << "no data for viewport 0";
  EXPECT_EQ(m_device->primitivesOfView(second->viewId()), 3u);

  // The container already has data for id 1 but none for the lower id 0. A check that looked only
  // at the highest known id would find it up to date and leave this view without its three
  // primitives.
  m_view->add(m_block.get(), &model);
  m_device->update();
  EXPECT_EQ(m_device->primitivesOfView(m_view->viewId()), 3u);
  EXPECT_EQ(m_device->primitivesOfView(second->viewId()), 3u);
  // The fixture's destructor empties only m_view, so this extra view has to release the block
  // here, before the model's nodes are deleted.
  second->eraseAll();
  m_view->eraseAll();
}

TEST_F(GsContainerNode, APerspectiveViewPlaysEveryEntityItCanShow) {
  makeBlock(kColumns * kRows);
  // The camera stands 12 units above (30, 40) and sees only a small part of the grid, so a correct
  // cull leaves most entities out.
  m_view->setView(OdGePoint3d(30, 40, 12), OdGePoint3d(30, 40, 0), OdGeVector3d(0, 1, 0), 20, 20,
                  OdGsView::kPerspective);
  // Entity i carries marker i + 1; lit when a point of its primitive lies on the device.
  const auto entitiesOf = [this](bool litOnly) {
    std::set<int> found;
    for (const OdTestGsDrawn& drawn : m_device->frame()) {
      bool lit = !litOnly;
      const std::vector<OdGePoint3d>& points = drawn.primitive.points;
      for (std::size_t k = 1; k < points.size() && !lit; ++k)
        for (int step = 0; step <= 50 && !lit; ++step) {
          // Each segment is sampled at 51 evenly spaced points instead of being clipped exactly. A
          // sample could miss a segment that barely touches the device, which only makes the
          // required set smaller and never demands an entity that cannot be seen.
          const OdGePoint3d p = points[k - 1] + (points[k] - points[k - 1]) * (step / 50.0);
          lit = p.x >= 0 && p.x <= 200 && p.y >= 0 && p.y <= 200;
        }
      // Markers start at 1, so subtracting one gives the entity's index; primitives without a
      // positive marker belong to no grid entity.
      if (lit && drawn.primitive.marker > 0)
        found.insert(int(drawn.primitive.marker - 1));
    }
    return found;
  };
  // Unculled: every entity a root of its own.
  for (const OdTestGsDrawablePtr& entity : m_entities)
    m_view->add(entity.get(), &model);
  m_device->update();
  const std::set<int> lit = entitiesOf(true);
  ASSERT_GT(lit.size(), 10u);
  m_view->eraseAll();
  // The entities are bound to nodes of their own from the unculled pass. Those nodes must go
  // before the same drawables can be regenerated as members of the container.
  model.deleteAllNodes();

  m_view->add(m_block.get(), &model);
  m_device->update();
  const std::set<int> played = entitiesOf(false);
  // The first check shows that culling really happened, with fewer than 100 of 1000 played. The
  // loop then requires that nothing visible was lost; extra entities just outside the view are
  // allowed.
  EXPECT_LT(played.size(), 100u);
  for (int entity : lit)
    EXPECT_TRUE(played.count(entity)) << entity;
}

TEST_F(GsContainerNode, TheModelAddsAndErasesTheEntitiesOfABuiltList) {
  makeBlock(4);
  m_view->add(m_block.get(), &model);
  m_device->update();
  OdGsContainerNode& node = *container();
  // Erasing the first and the third: the first goes at once, the third at the next update.
  model.onErased(m_entities[0].get(), m_block.get());
  model.onErased(m_entities[2].get(), m_block.get());
  EXPECT_EQ(node.entityCount(), 3u);
  EXPECT_EQ(node.pendingRemovalCount(), 1u);
  // Erasing through the model cuts the drawable's link at once, although its node stays in the
  // list, counted as pending, until the next update.
  EXPECT_EQ(m_entities[2]->gsNode(), nullptr);
  // An entity added to the block joins the list (at the front with insertion mode 1).
  const OdTestGsDrawablePtr added = appendLineEntity();
  model.setInsertionMode(1);
  model.onAdded(added.get(), m_block.get());
  EXPECT_EQ(node.firstEntity(), added->gsNode());
  m_device->invalidate();
  m_device->update();
  // Four entities less the one unlinked at once, plus the added one, less the pending one makes
  // three.
  EXPECT_EQ(node.entityCount(), 3u);
  EXPECT_EQ(node.pendingRemovalCount(), 0u);
  std::set<OdGsMarker> markers;
  for (const OdTestGsDrawn& drawn : m_device->frame())
    markers.insert(drawn.primitive.marker);
  // Entity i has marker i + 1, so the survivors 1 and 3 appear as 2 and 4, next to the added
  // entity's 100.
  EXPECT_EQ(markers, (std::set<OdGsMarker>{2, 4, 100}));
  // The block's order: the added entity, drawn last by the block, ends the list.
  EXPECT_EQ(node.firstEntity(), m_entities[1]->gsNode());
}

TEST_F(GsContainerNode, HeldRecordingsServeTheNextRegenerationAndAreReleasedAfter) {
  makeBlock(3);
  m_view->add(m_block.get(), &model);
  m_device->update();
  OdGsContainerNode& node = *container();
  // Holding moves each entity's recording from its current slot to a held one, and notes the
  // device class and the view properties it was made under. The viewport words are emptied too, so
  // the next update has to visit the container again.
  node.holdMetafiles();
  ASSERT_TRUE(node.hasFlag(OdGsContainerNode::kMetafilesHeld));
  EXPECT_EQ(node.heldViewState().deviceClass, m_device->getRxClass());
  EXPECT_EQ(node.heldViewState().records.length(), model.viewPropsCount());
  EXPECT_EQ(node.viewportStateCount(), 0u);
  const auto* first = dynamic_cast<OdGsEntityNode*>(m_entities[0]->gsNode());
  EXPECT_TRUE(first->heldMetafileSlot().hasContent());
  EXPECT_FALSE(first->metafileSlot().hasContent());

  m_device->invalidate();
  m_device->update(); // the held recordings come back: nothing draws again
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(worldDrawsOf(i), 1) << i;
  EXPECT_EQ(playedEntities().size(), 3u);
  // Release ends the holding state and drops the noted view records. The recordings themselves
  // survive, because the update has already moved them back to the entities' current slots.
  node.releaseHeldMetafiles();
  EXPECT_FALSE(node.hasFlag(OdGsContainerNode::kMetafilesHeld));
  EXPECT_EQ(node.heldViewState().records.length(), 0u);
  EXPECT_TRUE(first->metafileSlot().hasContent());
}

TEST_F(GsContainerNode, AHighlightedContainerPlaysItsHighlightedEntitiesLast) {
  makeBlock(4);
  m_view->add(m_block.get(), &model);
  m_device->update();
  OdGsContainerNode& node = *container();
  // Both the entity and its container are highlighted. Entity 1 has marker 2, so the play order
  // changes from 1, 2, 3, 4 to 1, 3, 4, 2: the others keep their order and the highlighted one is
  // played over them.
  dynamic_cast<OdGsEntityNode*>(m_entities[1]->gsNode())->highlight(true, false);
  node.highlight(true, false);
  m_device->invalidate();
  m_device->update();
  std::vector<OdGsMarker> order;
  for (const OdTestGsDrawn& drawn : m_device->frame())
    order.push_back(drawn.primitive.marker);
  EXPECT_EQ(order, (std::vector<OdGsMarker>{1, 3, 4, 2}));
  // A container highlighted by itself, with no highlighted entity counted, stays highlighted
  // when its list goes back to unbuilt.
  node.invalidate(nullptr, nullptr, 0);
  EXPECT_TRUE(node.hasFlag(OdGsNode::kHighlighted));
}

TEST_F(GsContainerNode, ATimedUpdateAddsTheContainersRegenerationTime) {
  makeBlock(3);
  m_device->m_partialUpdate = true;
  m_device->setOptions(OdGsBaseVectorizeDevice::kTimedUpdate, true);
  m_view->add(m_block.get(), &model);
  m_device->update();
  EXPECT_GT(m_device->timing()[3], 0.0);
  // Nothing regenerates: nothing is added.
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(m_device->timing()[3], 0.0);
}

// A long transaction (stub 20) editing block 10 with a work set of the given ids.
class FakeLongTransaction : public OdGiIndirectEntityDataForLongTransaction {
public:
  OdDbStub* transactionOf(OdRxObject*) const override { return odTestGsStub(20); }
  OdDbStub* block() const override { return odTestGsStub(10); }
  bool holds(const OdGiDrawable*, OdDbStub*) const override { return false; }
  // The work set is read with a cursor: start, then test for the end, read the id, and step.
  // workSetId() indexes the vector unchecked, so it may be called only while workSetDone() is
  // false.
  void startWorkSet() override { m_next = 0; }
  bool workSetDone() const override { return m_next >= m_workSet.size(); }
  void stepWorkSet() override { ++m_next; }
  OdDbStub* workSetId() const override { return m_workSet[m_next]; }

  std::vector<OdDbStub*> m_workSet;
  std::size_t m_next = 0;
};

TEST_F(GsContainerNode, ABlockEditedInALongTransactionMarksItsWorkSet) {
  OdStaticRxObject<OdTestGsAccessor> accessor;
  model.setEntityAccessor(&accessor);
  model.setOpenDrawableFn(&odTestGsOpen);
  // The block starts empty because its entities need ids of their own: the work set names its
  // members by id, not by pointer.
  makeBlock(0);
  for (std::uintptr_t n : {101, 102}) {
    OdTestGsDrawablePtr entity = m_entities.emplace_back(odTestNewGsDrawable(odTestGsStub(n)));
    entity->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
    odTestGsOpenable()[entity->id()] = entity.get();
  }
  // This must equal the id that the fake transaction returns from block(), since that is how the
  // container is recognised as the one being edited.
  m_block->m_id = odTestGsStub(10);
  odTestGsOpenable()[m_block->id()] = m_block.get();
  m_context.m_drawables[m_block->id()] = m_block; // the view opens its root by id
  OdTestGsDrawablePtr transaction = m_others.emplace_back(odTestNewGsDrawable(odTestGsStub(20)));
  odTestGsOpenable()[transaction->id()] = transaction.get();
  auto data = OdRxObjectImpl<FakeLongTransaction>::createObject();
  // Only entity 102 is in the work set, which leaves 101 as the counterexample that must stay
  // unmarked.
  data->m_workSet = {odTestGsStub(102)};
  accessor.setKind(nullptr, OdGiIndirectEntityAccessor::kLongTransaction, data);
  accessor.setKind(transaction.get(), OdGiIndirectEntityAccessor::kLongTransaction, data);

  // The cast gives the null parent a type, so that the overload taking a drawable is chosen.
  model.onAdded(transaction.get(), static_cast<OdGiDrawable*>(nullptr));
  EXPECT_TRUE(model.longTransactionActive());
  m_view->add(m_block.get(), &model); // the container is made during the transaction
  m_device->update();
  ASSERT_NE(container(), nullptr);
  OdGsContainerNode& node = *container();
  EXPECT_TRUE(node.hasFlag(OdGsContainerNode::kLongTransactionBlock));
  const auto* outside = dynamic_cast<OdGsEntityNode*>(m_entities[0]->gsNode());
  const auto* inside = dynamic_cast<OdGsEntityNode*>(m_entities[1]->gsNode());
  EXPECT_FALSE(outside->hasFlag(OdGsEntityNode::kInWorkSet));
  EXPECT_TRUE(inside->hasFlag(OdGsEntityNode::kInWorkSet));

  // Ending the transaction has to undo the marks on nodes that already exist; the container and
  // its entity are not rebuilt in between.
  model.onErased(transaction.get(), static_cast<OdGiDrawable*>(nullptr));
  EXPECT_FALSE(model.longTransactionActive());
  EXPECT_FALSE(node.hasFlag(OdGsContainerNode::kLongTransactionBlock));
  EXPECT_FALSE(inside->hasFlag(OdGsEntityNode::kInWorkSet));
  // The accessor is local to this test, so the nodes go first and the model is then detached from
  // it before it is destroyed. The table of openable drawables is reached through a function and
  // holds plain pointers, so it is emptied to keep them from outliving this test's drawables.
  m_view->eraseAll();
  model.deleteAllNodes();
  model.setEntityAccessor(nullptr);
  odTestGsOpenable().clear();
  m_context.m_drawables.clear();
}

TEST_F(GsContainerNode, TheBlocksLightsGoToTheVectorizerInRenderModes) {
  makeBlock(4);
  OdTestGsDrawablePtr light = odTestNewGsDrawable();
  light->m_type = 2; // a point light at (5, 6, 7)
  light->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* point = dynamic_cast<OdGiPointLightTraits*>(traits))
      point->setPosition(OdGePoint3d(5, 6, 7));
    return 1;
  };
  // Listed with the block's entities, the light is met during the same regeneration but is
  // collected in lights(), even while the view is still in wireframe.
  m_entities.push_back(light);
  m_view->add(m_block.get(), &model);
  m_device->update();
  EXPECT_TRUE(m_device->m_lights.empty()); // wireframe: no lights
  ASSERT_EQ(container()->lights().length(), 1u);

  OdTestGsDrawablePtr placedLight = odTestNewGsDrawable();
  placedLight->m_type = 3; // a spot light at the origin, moved by (10, 0, 0)
  placedLight->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
  // The fixture keeps the light alive for as long as the node made for it by addLight().
  m_others.push_back(placedLight);
  container()->addLight(placedLight.get(), OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  container()->addLight(placedLight.get(), OdGeMatrix3d()); // it has a node now: nothing
  ASSERT_EQ(container()->lights().length(), 2u);

  m_view->setMode(3);
  m_device->invalidate();
  m_device->update();
  // The lights arrive in the order they were collected, the block's own first. The spot light sets
  // no position, so its (10, 0, 0) comes entirely from the matrix of the first addLight(); the
  // second call, with an identity matrix, changed neither the count nor the place.
  ASSERT_EQ(m_device->m_lights.size(), 2u);
  EXPECT_EQ(m_device->m_lights[0].kind, 2);
  EXPECT_TRUE(m_device->m_lights[0].at.isEqualTo(OdGePoint3d(5, 6, 7)));
  EXPECT_EQ(m_device->m_lights[1].kind, 3);
  EXPECT_TRUE(m_device->m_lights[1].at.isEqualTo(OdGePoint3d(10, 0, 0)));
}

TEST_F(GsContainerNode, AnEntityAddedToTheBlockIsDrawnAtTheNextUpdateWithoutMore) {
  // Devices with and without partial update; the block's list built, or reset meanwhile.
  for (const bool partial : {false, true})
    for (const bool reset : {false, true}) {
      // Each of the four combinations starts afresh: roots, then nodes, then drawables, so that no
      // node outlives the entity it is bound to.
      m_view->eraseAll();
      model.deleteAllNodes();
      m_entities.clear();
      m_device->m_partialUpdate = partial;
      makeBlock(3);
      m_view->add(m_block.get(), &model);
      m_device->update();
      m_device->update(); // settled: nothing is invalid
      if (reset)
        container()->invalidate(nullptr, nullptr, 0);
      const OdTestGsDrawablePtr added = appendLineEntity();
      model.onAdded(added.get(), m_block.get());
      // There is deliberately no invalidate() before this update: the notification by itself must
      // mark enough of the view for the new entity to be drawn and shown.
      m_device->update();
      EXPECT_EQ(added->m_worldDraws, 1) << partial << reset;
      const OdTestRasterizer grid = paint();
      const OdGeMatrix3d toDevice = m_view->worldToDeviceMatrix();
      // The midpoint of the line from (50, 50) to (60, 60). Checking its pixel shows that the
      // entity reached the image, not merely that its draw function ran.
      const OdGePoint3d middle = toDevice * OdGePoint3d(55, 55, 0);
      EXPECT_TRUE(grid.isLit(int(middle.x), int(middle.y))) << partial << reset;
    }
  m_device->m_partialUpdate = false;
}

// Changes that arrive while the container regenerates, from the entities' own drawing.
TEST_F(GsContainerNode, AnEntityErasingItselfWhileDrawnGoesAtTheNextUpdate) {
  // The first entity of the list and one in the middle.
  bool done = false;
  // Kept outside the loop, like the flag before it, because the drawing callbacks hold both by
  // reference and stay installed beyond one pass.
  int erased = 0;
  for (const int which : {0, 7}) {
    SCOPED_TRACE(which);
    m_view->eraseAll();
    model.deleteAllNodes();
    m_entities.clear();
    done = false;
    erased = which;
    makeGridBlock(20, nullptr, [&](int index) {
      if (index == erased && !done) {
        done = true;
        // The call comes from inside the entity's own drawing, while the container is still
        // regenerating that very node. The flag is set first and limits the erasure to one.
        model.onErased(m_entities[std::size_t(erased)].get(), m_block.get());
      }
    });
    // The block lists what is not erased.
    m_block->m_worldDraw = [&](OdGiWorldDraw* draw) {
      for (std::size_t i = 0; i < m_entities.size(); ++i)
        if (!done || int(i) != erased)
          draw->geometry().draw(m_entities[i].get());
      return true;
    };
    m_view->add(m_block.get(), &model);
    ASSERT_NO_THROW(m_device->update());
    // A second, full pass gives a pending removal the chance to be carried out. Both cases must
    // then end with 20 - 1 = 19 entities and the erased one absent from the frame.
    m_device->invalidate();
    m_device->update();
    EXPECT_EQ(container()->entityCount(), 19u);
    const std::set<int> played = playedEntities();
    EXPECT_EQ(played.size(), 19u);
    EXPECT_EQ(played.count(erased), 0u);
  }
}

TEST_F(GsContainerNode, InvalidatingEverythingDuringAPassRegeneratesAtTheNextUpdate) {
  bool invalidated = false;
  makeGridBlock(200, nullptr, [&](int index) {
    if (index == 100 && !invalidated) {
      invalidated = true;
      // Half the entities have been reached when the whole model is invalidated, so the pass in
      // progress loses its ground. It must still finish without throwing.
      model.invalidate(OdGsModel::kInvalidateAll);
    }
  });
  m_view->add(m_block.get(), &model);
  EXPECT_NO_THROW(m_device->update());
  ASSERT_TRUE(invalidated);
  // Nothing is invalidated from outside here; the request made during the pass must have been
  // remembered. How often an entity draws over the two updates is left open, so the check below
  // asks only for at least one.
  EXPECT_NO_THROW(m_device->update());
  EXPECT_EQ(playedEntities().size(), 200u);
  for (int i = 0; i < 200; ++i)
    EXPECT_GE(worldDrawsOf(i), 1) << i;
}

TEST_F(GsContainerNode, AChangeNotifiedDuringAnUpdateIsKeptForTheNext) {
  bool notified = false;
  makeGridBlock(200, nullptr, [&](int index) {
    if (index == 150 && !notified) {
      notified = true;
      // Entity 150 reports a change to entity 10 in mid-pass. If the pass simply marked everything
      // up to date at its end, this change would be lost.
      model.onModified(m_entities[10].get(), m_block.get());
    }
  });
  m_view->add(m_block.get(), &model);
  m_device->update();
  ASSERT_TRUE(notified);
  // The count is taken after the first update, so the check is relative: exactly one more draw in
  // the next update, and none in the one after it.
  const int before = worldDrawsOf(10);
  m_device->update();
  EXPECT_EQ(worldDrawsOf(10), before + 1);
  EXPECT_EQ(playedEntities().size(), 200u);
  // Settled: nothing more is drawn again.
  m_device->update();
  EXPECT_EQ(worldDrawsOf(10), before + 1);
}

} // namespace
