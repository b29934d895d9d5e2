/*
 * Runs selections through a view: device points go in at select(), and a reactor collects the
 * paths that come back. One fixture adds two squares without a model, the other a block of four
 * squares whose nodes are cached in a model. Both reactors keep paths that have no drawable out of
 * their results. Results pile up from call to call, so they have to be cleared before the next
 * selection is checked. Several tests then redraw, or read the vectorizer's state, to show that
 * selecting left no trace.
 */
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/OdGsSelectionReactor.h"
#include "graphics/vectorise/select/OdGiSelectProc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the ids of the paths it is given; the probe (a path of no drawable) is counted apart.
class RecordingReactor : public OdGsSelectionReactor {
public:
  // A persistent id or a transient drawable is enough to make a path count. A path with a
  // transient drawable alone is recorded as a null id, so m_ids still grows by one. Such paths get
  // kContinue, which lets the walk go on; the settable m_probeAnswer is for the probe alone.
  OdUInt32 reportPath(const OdGiPathNode& path, const OdGiViewport&) override {
    if (!path.persistentDrawableId() && !path.transientDrawable()) {
      ++m_probes;
      return m_probeAnswer;
    }
    m_ids.push_back(path.persistentDrawableId());
    return kContinue;
  }
  std::vector<OdDbStub*> m_ids;
  int m_probes = 0;
  OdUInt32 m_probeAnswer = kContinue;
};

class GsSelection : public OdTestGsFixture {
protected:
  // Ten world units over 100 pixels make one pixel 0.1 units, and device y runs downwards. The ids
  // are set before the squares enter the context's map, which is keyed by them. The null second
  // argument of add() means that no model caches these squares.
  GsSelection() {
    m_device->setUserGiContext(&m_context);
    m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
    m_view = addView(OdGsDeviceRect{0, 100, 100, 0});
    m_view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
    // Square A from (2.05, 2.05), B from (6.05, 6.05), both of side 2.
    m_a = square(OdGePoint3d(2.05, 2.05, 0), 2);
    m_a->m_id = odTestStub(1);
    m_b = square(OdGePoint3d(6.05, 6.05, 0), 2);
    m_b->m_id = odTestStub(2);
    m_context.m_drawables[m_a->m_id] = m_a;
    m_context.m_drawables[m_b->m_id] = m_b;
    m_view->add(m_a.get(), nullptr);
    m_view->add(m_b.get(), nullptr);
  }

  // The device belongs to the base fixture and outlives m_context, so it has to drop its pointer
  // before that member is destroyed.
  ~GsSelection() override { m_device->setUserGiContext(nullptr); }

  // Adds to m_reactor.m_ids without clearing it, so a test that picks twice clears the ids in
  // between.
  void pick(OdInt32 x, OdInt32 y, OdInt32 mode = OdGiSelectProc::kCrossing) {
    const OdGsDevicePoint point{x, y};
    m_view->select(&point, 1, &m_reactor, mode);
  }

  OdStaticRxObject<OdTestGiContext> m_context;
  OdGsViewImplPtr m_view;
  OdTestDrawablePtr m_a, m_b;
  RecordingReactor m_reactor;
};

TEST_F(GsSelection, APickReportsTheDrawableUnderIt) {
  // Device (20, 70) is world (2.0, 3.0): the one-unit square reaches A's left edge at x 2.05.
  pick(20, 70);
  EXPECT_EQ(m_reactor.m_ids, std::vector<OdDbStub*>{odTestStub(1)});
  EXPECT_EQ(m_reactor.m_probes, 2) << "probes"; // the walk's probe and the selection node's
  // The flag belongs to the walk alone and has to be down when select() returns.
  EXPECT_EQ(m_view->viewFlags() & OdGsViewImpl::kSelecting, 0u);

  m_reactor.m_ids.clear();
  pick(19, 70); // world 1.9 to 2.0: short of the edge
  EXPECT_TRUE(m_reactor.m_ids.empty());
  // Device (50, 50) is world (5, 5), in the gap between A's end at 4.05 and B's start at 6.05.
  pick(50, 50); // empty space
  EXPECT_TRUE(m_reactor.m_ids.empty());
}

TEST_F(GsSelection, ACrossingWindowReportsEverythingItTouches) {
  const OdGsDevicePoint corners[2] = {{10, 90}, {90, 10}};
  // The corners are world (1, 1) and (9, 9). The constructor added A before B, and the comparison
  // fixes that order as well as the set.
  m_view->select(corners, 2, &m_reactor, OdGiSelectProc::kCrossing);
  EXPECT_EQ(m_reactor.m_ids, (std::vector<OdDbStub*>{odTestStub(1), odTestStub(2)}));
}

TEST_F(GsSelection, AWindowReportsWhatLiesWhollyInside) {
  // Device x = 10 · world x, y = 100 − 10 · world y. A spans 2.05..4.05, B 6.05..8.05.
  struct Case {
    OdGsDevicePoint first, second;
    std::vector<OdDbStub*> expected;
  };
  // In the second case device 10..50 is world 1..5 on both axes, which holds A and stops short of
  // B at 6.05. In the third, x 30..90 is world 3..9, so A sticks out on the left from 2.05 to 3
  // and does not count.
  const Case cases[] = {
      {{10, 90}, {90, 10}, {odTestStub(1), odTestStub(2)}}, // both inside
      {{10, 90}, {50, 50}, {odTestStub(1)}},                // A inside, B outside
      {{30, 90}, {90, 10}, {odTestStub(2)}},                // A cut: crossing only
      {{45, 55}, {55, 45}, {}},                             // empty space
  };
  // Each rectangle is tried as a window and as a polygon, and both must give the same ids.
  for (const OdInt32 mode : {OdInt32(OdGiSelectProc::kWindow), OdInt32(OdGiSelectProc::kWPoly)}) {
    for (const Case& c : cases) {
      m_reactor.m_ids.clear();
      if (mode == OdGiSelectProc::kWindow) {
        const OdGsDevicePoint corners[2] = {c.first, c.second};
        m_view->select(corners, 2, &m_reactor, mode);
      } else {
        // The corners go round the rectangle in order: for the second case (10, 90), (50, 90),
        // (50, 50), (10, 50). With the two opposite corners next to each other the outline would
        // cross itself.
        const OdGsDevicePoint polygon[4] = {
            c.first, {c.second.x, c.first.y}, c.second, {c.first.x, c.second.y}};
        m_view->select(polygon, 4, &m_reactor, mode);
      }
      EXPECT_EQ(m_reactor.m_ids, c.expected) << mode << " " << c.first.x << "," << c.second.x;
    }
  }
}

TEST_F(GsSelection, TheWalkLeavesTheVectorizerAsItFoundIt) {
  m_device->update();
  // Copied by value, so that the later update cannot change what is compared. The second frame can
  // be read by reference because nothing is drawn after it.
  std::vector<OdTestGsDrawn> before = m_device->frame();
  pick(20, 70);
  // Asks for a fresh drawing, so that the second frame shows the state the walk left behind.
  m_view->invalidate();
  m_device->update();
  const std::vector<OdTestGsDrawn>& after = m_device->frame();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t index = 0; index < after.size(); ++index)
    EXPECT_EQ(after[index].primitive.points, before[index].primitive.points) << index;
  auto* vectorizer = dynamic_cast<OdGsBaseVectorizer*>(m_view.get());
  ASSERT_NE(vectorizer, nullptr);
  EXPECT_EQ(vectorizer->selectionNode(), nullptr);
}

TEST_F(GsSelection, PerspectiveViewsSelectThroughEitherRoute) {
  // Same eye and target as in the fixture, now in perspective. The window covers the full
  // viewport, so it meets both squares whichever way m_queryC sends the walk.
  m_view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10,
                  OdGsView::kPerspective);
  auto* vectorizer = dynamic_cast<OdGsBaseVectorizer*>(m_view.get());
  ASSERT_NE(vectorizer, nullptr);
  for (bool direct : {false, true}) {
    m_device->m_queryC = direct;
    m_reactor.m_ids.clear();
    const OdGsDevicePoint corners[2] = {{0, 100}, {100, 0}};
    m_view->select(corners, 2, &m_reactor, OdGiSelectProc::kCrossing);
    EXPECT_EQ(m_reactor.m_ids.size(), 2u) << direct;
    EXPECT_EQ(vectorizer->selectionNode(), nullptr);
    // The device transform has to be the identity after each walk, or the second pass and later
    // drawing would start from a leftover one.
    EXPECT_TRUE(vectorizer->deviceTransform().isEqualTo(OdGeMatrix3d())) << direct;
  }
}

TEST_F(GsSelection, TheProbeSetsTheSelectionAwarenessForTheWalkOnly) {
  auto* vectorizer = dynamic_cast<OdGsBaseVectorizer*>(m_view.get());
  ASSERT_NE(vectorizer, nullptr);
  const OdUInt32 aware = vectorizer->awareFlags();
  // This answer goes back for the probe only; paths of drawables still get kContinue. The flags
  // were read beforehand because whatever the walk changes in them has to be undone by its end.
  m_reactor.m_probeAnswer = OdGsSelectionReactor::kNotImplemented;
  pick(20, 70);
  EXPECT_EQ(vectorizer->awareFlags(), aware);
}

TEST_F(GsSelection, GeometryWithSelectionFlagsOneIsNotSelectable) {
  // Flag 1 is tried first and 0 after it with the same pick, so the second pass shows that the
  // square is there to be hit and that the flag alone hid it.
  for (const OdUInt8 flags : {OdUInt8(1), OdUInt8(0)}) {
    // The value is captured by copy because the callback stays in m_a after the loop variable has
    // gone. The cast passes over traits of another kind.
    m_a->m_setAttributes = [flags](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* entity = dynamic_cast<OdGiSubEntityTraits*>(traits))
        entity->setSelectionFlags(flags);
      return 0;
    };
    m_reactor.m_ids.clear();
    pick(20, 70);
    EXPECT_EQ(m_reactor.m_ids.empty(), flags == 1) << int(flags);
  }
}

} // namespace

namespace {

// Records the drawables of the paths it is given, deepest first.
class PathReactor : public OdGsSelectionReactor {
public:
  // Climbs parent() to the root, so a square inside the block gives {square, block}. A lone node
  // without a drawable gives a chain of size 1 with a null front, and is dropped. A longer chain
  // is kept even if its front is null.
  OdUInt32 reportPath(const OdGiPathNode& path, const OdGiViewport&) override {
    std::vector<const OdGiDrawable*> chain;
    for (const OdGiPathNode* node = &path; node; node = node->parent())
      chain.push_back(node->transientDrawable());
    if (chain.size() > 1 || chain.front())
      m_paths.push_back(chain);
    return kContinue;
  }
  std::vector<std::vector<const OdGiDrawable*>> m_paths;
};

// A block of four squares of side 4 at (10i + 2, 10i + 2), cached in a model, in a view of world
// (0, 0)-(100, 100) one pixel to the unit.
class GsContainerSelection : public OdTestGsFixture {
protected:
  // Entity i covers 10i + 2 to 10i + 6 on both axes, so the last one ends at 36. The update at the
  // end draws the block once before a test starts, so the nodes are there to be found and the draw
  // counts have a settled starting value.
  GsContainerSelection() {
    m_device->setUserGiContext(&m_context);
    m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
    m_view = addView(OdGsDeviceRect{0, 100, 100, 0});
    m_view->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100,
                    100);
    for (int i = 0; i < 4; ++i)
      m_entities.push_back(odTestGsSquareEntity(OdGePoint3d(10.0 * i + 2.0, 10.0 * i + 2.0, 0), 4));
    m_block = odTestGsBlockOf(m_entities);
    m_view->add(m_block.get(), &m_model);
    m_device->update();
  }
  // The members are destroyed after this body, so the nodes are deleted while their drawables are
  // still alive. The view is emptied first, so that it no longer shows what the model is about to
  // delete.
  ~GsContainerSelection() override {
    m_view->eraseAll();
    m_model.deleteAllNodes();
    m_device->setUserGiContext(nullptr);
  }

  void pick(OdInt32 x, OdInt32 y) {
    m_reactor.m_paths.clear();
    const OdGsDevicePoint point{x, y};
    m_view->select(&point, 1, &m_reactor, OdGiSelectProc::kCrossing);
  }
  OdGsContainerNode* container() const {
    return dynamic_cast<OdGsContainerNode*>(m_block->gsNode());
  }
  // Null when the entity has no node or one of another class, so the result is asserted before
  // use.
  OdGsEntityNode* nodeOf(int index) const {
    return dynamic_cast<OdGsEntityNode*>(m_entities[std::size_t(index)]->gsNode());
  }
  // A snapshot of how often each entity has been drawn. Comparing two of them tells which entities
  // a selection drew again.
  std::vector<int> worldDraws() const {
    std::vector<int> counts;
    for (const OdTestGsDrawablePtr& entity : m_entities)
      counts.push_back(entity->m_worldDraws);
    return counts;
  }

  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdGsBaseModel> m_model;
  OdGsViewImplPtr m_view;
  OdTestGsDrawablePtr m_block;
  std::vector<OdTestGsDrawablePtr> m_entities;
  PathReactor m_reactor;
};

TEST_F(GsContainerSelection, APickSearchesTheIndexAndReportsTheEntityUnderIt) {
  ASSERT_NE(dynamic_cast<OdGsContainerNode*>(m_block->gsNode()), nullptr);
  std::vector<int> before = worldDraws();
  // Device (12, 86) is world x 12..13, y 13..14: entity 1's left edge.
  pick(12, 86);
  using Path = std::vector<const OdGiDrawable*>;
  ASSERT_EQ(m_reactor.m_paths.size(), 1u);
  EXPECT_EQ(m_reactor.m_paths[0], (Path{m_entities[1].get(), m_block.get()}));
  // Only the entity the query shape meets was drawn again.
  before[1] += 1;
  EXPECT_EQ(worldDraws(), before);

  pick(50, 50); // between entities 3 and 4's places: nothing
  EXPECT_TRUE(m_reactor.m_paths.empty());
  EXPECT_EQ(worldDraws(), before);

  // A crossing window over the lower half meets entities 0 and 1 only.
  m_reactor.m_paths.clear();
  // This is world (0, 0) to (20, 20): entity 1 ends at 16 and entity 2 begins at 22.
  const OdGsDevicePoint corners[2] = {{0, 100}, {20, 80}};
  m_view->select(corners, 2, &m_reactor, OdGiSelectProc::kCrossing);
  EXPECT_EQ(m_reactor.m_paths, (std::vector<Path>{{m_entities[0].get(), m_block.get()},
                                                  {m_entities[1].get(), m_block.get()}}));
}

TEST_F(GsContainerSelection, TheViewDrawsTheSameFrameAfterTheWalk) {
  // The frame to compare with is made after invalidate() too, so both frames come from the same
  // kind of update and only the selections lie between them.
  m_view->invalidate();
  m_device->update();
  const std::vector<OdTestGsDrawn> before = m_device->frame();
  pick(12, 86);
  // pick() clears the paths before it selects, not after, and select() is called directly next, so
  // the pick's result is removed by hand.
  m_reactor.m_paths.clear();
  const OdGsDevicePoint corners[2] = {{0, 100}, {100, 0}};
  m_view->select(corners, 2, &m_reactor, OdGiSelectProc::kWindow);
  EXPECT_EQ(m_reactor.m_paths.size(), 4u);
  m_view->invalidate();
  m_device->update();
  const std::vector<OdTestGsDrawn>& after = m_device->frame();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t index = 0; index < after.size(); ++index) {
    EXPECT_EQ(after[index].primitive.points, before[index].primitive.points) << index;
    EXPECT_EQ(after[index].highlighted, before[index].highlighted) << index;
  }
}

TEST_F(GsContainerSelection, NodesSkippedForDisplayAreOfferedOnlyWhenSelectable) {
  struct Case {
    OdUInt32 flags;
    bool reported;
  };
  const Case cases[] = {
      {0, true},
      {OdGsEntityNode::kSkipDisplay, false},
      {OdGsEntityNode::kSkipDisplay | OdGsNode::kSelectableWhenSkipped, true},
  };
  for (const Case& c : cases) {
    OdGsEntityNode* node = nodeOf(1);
    ASSERT_NE(node, nullptr);
    // Both bits are cleared first so that a case starts without the flags of the one before; the
    // call below only adds.
    node->setFlags(OdGsEntityNode::kSkipDisplay | OdGsNode::kSelectableWhenSkipped, false);
    node->setFlags(c.flags);
    pick(12, 86);
    EXPECT_EQ(m_reactor.m_paths.size(), c.reported ? 1u : 0u) << c.flags;
  }
}

TEST_F(GsContainerSelection, ABlockNotYetCollectedIsDrawnWholeForSelection) {
  // The container list goes back to uncollected, as before a view's first update.
  container()->invalidate(nullptr, nullptr, 0);
  ASSERT_FALSE(container()->hasFlag(OdGsContainerNode::kListBuilt));
  // With kListBuilt down there is no collected list to search, yet the pick must give the same
  // path, child first, as it does through the index.
  pick(12, 86);
  using Path = std::vector<const OdGiDrawable*>;
  EXPECT_EQ(m_reactor.m_paths, (std::vector<Path>{{m_entities[1].get(), m_block.get()}}));
}

} // namespace
