/*
 * Tests the transient manager on a device with two views that report viewport numbers 1 and 2. The
 * fixture builds the device and its views and takes the manager from the device, so the tests go
 * through the same object the device uses. The filing tests compare the views' root lists, the
 * placement counts and the mode models after adds and erases, and draw nothing. The last test
 * updates the device and reads pixels and recordings, to show that one transient is drawn over
 * persistent content in both views and can be updated and erased.
 */
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/transients/OdGsTransientManagerImpl.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <vector>

namespace {

// Keeps the given order and any repeats; what a repeated or unknown number means is left to the
// manager.
OdGiViewportNumbers numbers(std::initializer_list<OdUInt32> list) {
  OdGiViewportNumbers result;
  for (const OdUInt32 number : list)
    result.append(number);
  return result;
}

// A filled square of the colour index, from the corner with the side; it keeps its cache node.
OdTestGsDrawablePtr colouredSquare(const OdGePoint3d& corner, double side, OdUInt16 colorIndex) {
  OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
  // The values are captured by copy because the device runs the callback at a later update, when
  // this function's arguments are gone.
  drawable->m_worldDraw = [corner, side, colorIndex](OdGiWorldDraw* draw) {
    draw->subEntityTraits().setColor(colorIndex);
    // The fill is forced on because the pixel checks sample inside the square, where an outline
    // alone would leave the background.
    draw->subEntityTraits().setFillType(kOdGiFillAlways);
    // Runs round the square from the given corner: (1, 1, 0) with side 8 covers world (1, 1) to
    // (9, 9).
    const OdGePoint3d points[4] = {corner, corner + OdGeVector3d(side, 0.0, 0.0),
                                   corner + OdGeVector3d(side, side, 0.0),
                                   corner + OdGeVector3d(0.0, side, 0.0)};
    draw->geometry().polygon(4, points);
    return true;
  };
  return drawable;
}

// A 200 × 100 device with two views side by side, viewport numbers 1 and 2, each showing world
// (0, 0)-(10, 10) on 100 × 100 pixels.
class GsTransientManager : public OdTestGsFixture {
protected:
  GsTransientManager() {
    // Rectangles name the lower left corner first, and device rows count downwards: {100, 100,
    // 200, 0} is the right half of the 200 × 100 device.
    m_device->onSize(OdGsDeviceRect{0, 100, 200, 0});
    m_left = viewWithNumber(1, OdGsDeviceRect{0, 100, 100, 0});
    m_right = viewWithNumber(2, OdGsDeviceRect{100, 100, 200, 0});
    // The cast reaches modeModel, holds and placementCount, which the implementation class adds to
    // the interface. It gives null for another kind of manager, which the first test asserts
    // against.
    m_manager = dynamic_cast<OdGsTransientManagerImpl*>(m_device->transientManager());
  }
  // The views leave the device while the fixture's own pointers to them still exist, since members
  // are destroyed after this body.
  ~GsTransientManager() override { m_device->eraseAllViews(); }

  OdGsViewImplPtr viewWithNumber(OdInt32 number, const OdGsDeviceRect& rect) {
    // The number is the view's own identifier, which the view reports as its viewport id.
    OdGsClientViewInfo info;
    info.viewportId = number;
    info.viewportFlags |= OdGsClientViewInfo::kSetViewportId;
    OdGsViewImplPtr view = OdGsViewImpl::cast(m_device->createView(&info).get());
    m_device->addView(view.get());
    view->setViewport(rect);
    // A field of 10 × 10 centred on (5, 5) over 100 pixels gives 10 pixels per unit: world (x, y)
    // lands on device (10x, 100 - 10y) in the left view, and 100 further right in the right one.
    view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
    return view;
  }
  // Gives the roots in the view's list order as plain pointers, so that tests can compare both
  // identity and order. A drawable filed under two sub-modes appears twice.
  static std::vector<const OdGiDrawable*> rootsOf(const OdGsViewImplPtr& view) {
    std::vector<const OdGiDrawable*> roots;
    for (const OdGsViewImpl::DrawableHolder& holder : view->drawables())
      roots.push_back(holder.drawable.get());
    return roots;
  }
  // Paints what the device last updated onto a grid of the device's size; the tests call update()
  // first.
  OdTestRasterizer frame() const {
    OdTestRasterizer grid(200, 100);
    m_device->paint(grid);
    return grid;
  }
  // Asks the rasterizer which colour it gives to traits with this index, so that expectations need
  // no palette values of their own. The index goes into the low bits of the packed colour.
  static OdUInt32 indexColour(const OdTestRasterizer& grid, OdUInt16 index) {
    OdGiSubEntityTraitsValues traits;
    traits.m_color = OdCmPackedColor(0xC3000000u | index);
    return grid.colourOf(traits);
  }

  OdGsViewImplPtr m_left;
  OdGsViewImplPtr m_right;
  // Not counted: it is good only while the device keeps this manager, so a test that sets another
  // one must not use it afterwards.
  OdGsTransientManagerImpl* m_manager = nullptr;
};

TEST_F(GsTransientManager, EveryDeviceMakesItsOwnManagerAndTheExtensionHandsItOut) {
  ASSERT_NE(m_manager, nullptr);
  // A second device from the same module shows that the manager belongs to the device and not to
  // the module.
  OdGsDevicePtr other = m_module->createDevice();
  auto* otherDevice = dynamic_cast<OdGsBaseVectorizeDevice*>(other.get());
  EXPECT_NE(otherDevice->transientManager(), m_device->transientManager());

  // The extension is looked up through the device's class, the way a client without access to the
  // implementation finds it. It must hand out the very manager the device returns, and null for a
  // null device.
  OdRxObjectPtr found = OdGsBaseVectorizeDevice::classDescriptor()->extensionFor(
      OdGiTransientManagerPE::classDescriptor());
  auto* extension = dynamic_cast<OdGiTransientManagerPE*>(found.get());
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->transientManager(m_device.get()), m_device->transientManager());
  EXPECT_EQ(extension->transientManager(nullptr), nullptr);

  // A device keeps a manager set in place of its own, counted.
  OdGiTransientManagerPtr shared(otherDevice->transientManager());
  extension->setTransientManager(m_device.get(), shared.get());
  EXPECT_EQ(m_device->transientManager(), shared.get());
  // At least three holders are left: the local pointer, the device that made the manager and the
  // device it was set on.
  EXPECT_GE(shared->getReferenceCount(), 3);
}

TEST_F(GsTransientManager, BadArgumentsAreRefusedAndChangeNothing) {
  OdTestGsDrawablePtr marker = colouredSquare(OdGePoint3d(1, 1, 0), 2, 1);
  // Modes -1 and 6 lie just outside the valid range of 0 to 5. Drawable and viewport are valid
  // here, so the mode alone causes the refusal.
  for (const OdInt32 mode : {-1, 6}) {
    EXPECT_FALSE(m_manager->addTransientDrawable(marker.get(), mode, 0, numbers({1})));
    EXPECT_FALSE(m_manager->eraseTransientGroup(mode, 0, numbers({1})));
    OdInt32 subMode = 0;
    // An answer of 0 means refused; 1 and 2 are the answers for valid modes, as the table in a
    // later test shows.
    EXPECT_EQ(m_manager->findFreeSubMode(mode, subMode, numbers({1})), 0u);
  }
  EXPECT_FALSE(m_manager->addTransientDrawable(nullptr, 0, 0, numbers({1})));
  EXPECT_FALSE(m_manager->eraseTransientDrawable(nullptr, numbers({1})));
  EXPECT_FALSE(m_manager->holds(marker.get()));
  EXPECT_TRUE(m_left->drawables().isEmpty());
}

TEST_F(GsTransientManager, AnEmptyListMeansEveryViewOnceAndItsModelHasTheModesRenderType) {
  // A third view without a number and a fourth repeating number 2 add nothing.
  OdGsViewImplPtr unnumbered = viewWithNumber(-1, OdGsDeviceRect{0, 10, 10, 0});
  OdGsViewImplPtr repeat = viewWithNumber(2, OdGsDeviceRect{0, 10, 10, 0});
  OdTestGsDrawablePtr marker = colouredSquare(OdGePoint3d(1, 1, 0), 2, 1);
  ASSERT_TRUE(m_manager->addTransientDrawable(marker.get(), 4, 0, OdGiViewportNumbers()));
  // The four views report 1, 2, -1 and 2, which leaves the two distinct numbers 1 and 2 and so two
  // placements.
  EXPECT_EQ(m_manager->placementCount(marker.get()), 2u);
  EXPECT_EQ(rootsOf(m_left).size(), 1u);
  EXPECT_TRUE(unnumbered->drawables().isEmpty());
  // Views are searched from the last: number 2 is the repeating view.
  EXPECT_EQ(rootsOf(repeat).size(), 1u);
  EXPECT_TRUE(m_right->drawables().isEmpty());
  ASSERT_NE(m_manager->modeModel(4), nullptr);
  // Mode 4 must give render type 5, and the view's holder must point to that same model, since the
  // views share one per mode.
  EXPECT_EQ(m_manager->modeModel(4)->renderType(), 5);
  EXPECT_EQ(m_left->drawables()[0].model.get(), m_manager->modeModel(4));

  ASSERT_TRUE(m_manager->eraseTransientDrawable(marker.get(), OdGiViewportNumbers()));
  EXPECT_FALSE(m_manager->holds(marker.get()));
  EXPECT_TRUE(m_left->drawables().isEmpty());
  EXPECT_TRUE(repeat->drawables().isEmpty());
  // The last placement of the mode is gone, so its model has been released.
  EXPECT_EQ(m_manager->modeModel(4), nullptr);
}

TEST_F(GsTransientManager, AddingTheSamePlacementTwiceChangesNothing) {
  OdTestGsDrawablePtr marker = colouredSquare(OdGePoint3d(1, 1, 0), 2, 1);
  ASSERT_TRUE(m_manager->addTransientDrawable(marker.get(), 0, 3, numbers({1})));
  // Viewport, mode and sub-mode all agree with the first placement, so the second add succeeds
  // without filing or showing anything again.
  ASSERT_TRUE(m_manager->addTransientDrawable(marker.get(), 0, 3, numbers({1})));
  EXPECT_EQ(m_manager->placementCount(marker.get()), 1u);
  EXPECT_EQ(rootsOf(m_left).size(), 1u);
  // Another sub-mode files it again.
  ASSERT_TRUE(m_manager->addTransientDrawable(marker.get(), 0, 4, numbers({1})));
  EXPECT_EQ(m_manager->placementCount(marker.get()), 2u);
  EXPECT_EQ(rootsOf(m_left).size(), 2u);
  // An unknown viewport number is filed without touching a view.
  ASSERT_TRUE(m_manager->addTransientDrawable(marker.get(), 1, 0, numbers({9})));
  EXPECT_EQ(m_manager->placementCount(marker.get()), 3u);
  // No view reports number 9, so nothing had to be shown and no model was made for mode 1.
  EXPECT_EQ(m_manager->modeModel(1), nullptr);
  // One erase removes the drawable's placements across modes and sub-modes: sub-modes 3 and 4 in
  // viewport 1 and the one in viewport 9.
  ASSERT_TRUE(m_manager->eraseTransientDrawable(marker.get(), numbers({9, 1})));
  EXPECT_FALSE(m_manager->holds(marker.get()));
  EXPECT_TRUE(m_left->drawables().isEmpty());
}

TEST_F(GsTransientManager, ANewSubModeStandsBeforeTheNextHigherOne) {
  OdTestGsDrawablePtr a = colouredSquare(OdGePoint3d(1, 1, 0), 1, 1);
  OdTestGsDrawablePtr b = colouredSquare(OdGePoint3d(2, 2, 0), 1, 1);
  OdTestGsDrawablePtr c = colouredSquare(OdGePoint3d(3, 3, 0), 1, 1);
  OdTestGsDrawablePtr d = colouredSquare(OdGePoint3d(4, 4, 0), 1, 1);
  m_manager->addTransientDrawable(a.get(), 2, 5, numbers({1}));
  m_manager->addTransientDrawable(b.get(), 2, 5, numbers({1}));
  m_manager->addTransientDrawable(c.get(), 2, 2, numbers({1}));
  using Roots = std::vector<const OdGiDrawable*>;
  // Sub-mode 2 was new and 5 is the next higher one, so c goes before a, the first drawable of 5,
  // and not just before the last one.
  EXPECT_EQ(rootsOf(m_left), (Roots{c.get(), a.get(), b.get()}));
  // The sub-mode exists now: the view's add decides.
  m_manager->addTransientDrawable(d.get(), 2, 2, numbers({1}));
  // Only a new sub-mode is ordered: d joins the existing sub-mode 2 and still lands at the end,
  // behind a and b of sub-mode 5.
  EXPECT_EQ(rootsOf(m_left), (Roots{c.get(), a.get(), b.get(), d.get()}));
}

TEST_F(GsTransientManager, FindFreeSubModeSearchesTheLowestValueFreeEverywhere) {
  OdTestGsDrawablePtr marker = colouredSquare(OdGePoint3d(1, 1, 0), 2, 1);
  // After these adds viewport 1 has 0 and 4 taken, and viewport 2 has 0, 1 and 2.
  m_manager->addTransientDrawable(marker.get(), 0, 0, numbers({1, 2}));
  m_manager->addTransientDrawable(marker.get(), 0, 1, numbers({2}));
  m_manager->addTransientDrawable(marker.get(), 0, 2, numbers({2}));
  m_manager->addTransientDrawable(marker.get(), 0, 4, numbers({1}));
  struct Case {
    OdInt32 asked;
    OdGiViewportNumbers viewports;
    OdUInt32 answer;
    OdInt32 subMode;
  };
  // Answer 1 means that the asked value was free and stays; 2 means that it was replaced by the
  // lowest value free in all the named viewports. Asking for 4 gives 3, so the search starts from
  // the bottom and not from the asked value.
  const Case cases[] = {
      {0, numbers({1, 2}), 2, 3}, // 0 taken; 1 and 2 taken in viewport 2
      {7, numbers({1, 2}), 1, 7}, // free everywhere: unchanged
      {4, numbers({1, 2}), 2, 3}, // taken in viewport 1; 3 is free in both
      {0, numbers({1}), 2, 1},          {0, numbers({5}), 1, 0}, // a viewport without entries
      {1, OdGiViewportNumbers(), 2, 3},
  };
  for (const Case& row : cases) {
    // The argument is both input and output, so each row works on its own copy.
    OdInt32 subMode = row.asked;
    EXPECT_EQ(m_manager->findFreeSubMode(0, subMode, row.viewports), row.answer) << row.asked;
    EXPECT_EQ(subMode, row.subMode) << row.asked;
  }
  // Another mode has nothing taken.
  OdInt32 subMode = 0;
  EXPECT_EQ(m_manager->findFreeSubMode(3, subMode, numbers({1, 2})), 1u);
}

TEST_F(GsTransientManager, AGroupIsErasedPerViewportAndAMissingGroupChangesNothing) {
  OdTestGsDrawablePtr a = colouredSquare(OdGePoint3d(1, 1, 0), 1, 1);
  OdTestGsDrawablePtr b = colouredSquare(OdGePoint3d(2, 2, 0), 1, 1);
  m_manager->addTransientDrawable(a.get(), 3, 1, numbers({1, 2}));
  m_manager->addTransientDrawable(b.get(), 3, 1, numbers({1}));
  m_manager->addTransientDrawable(b.get(), 3, 2, numbers({1}));
  // Sub-mode 9 was never filed: the call still returns true, and the left view keeps its three
  // roots, a once and b twice.
  EXPECT_TRUE(m_manager->eraseTransientGroup(3, 9, numbers({1, 2})));
  EXPECT_EQ(rootsOf(m_left).size(), 3u);

  EXPECT_TRUE(m_manager->eraseTransientGroup(3, 1, numbers({1})));
  using Roots = std::vector<const OdGiDrawable*>;
  // b stays because its placement under sub-mode 2 belongs to another group; only its sub-mode 1
  // entry went.
  EXPECT_EQ(rootsOf(m_left), (Roots{b.get()}));
  EXPECT_EQ(m_manager->placementCount(a.get()), 1u); // still in viewport 2
  EXPECT_EQ(m_manager->placementCount(b.get()), 1u);
  EXPECT_EQ(rootsOf(m_right), (Roots{a.get()}));

  // The empty list names both viewports. The group is already gone from viewport 1, so this takes
  // the last placement of a, in viewport 2.
  EXPECT_TRUE(m_manager->eraseTransientGroup(3, 1, OdGiViewportNumbers()));
  EXPECT_FALSE(m_manager->holds(a.get()));
  EXPECT_NE(m_manager->modeModel(3), nullptr); // b's sub-mode 2 remains
  EXPECT_TRUE(m_manager->eraseTransientGroup(3, 2, numbers({1})));
  EXPECT_FALSE(m_manager->holds(b.get()));
  EXPECT_EQ(m_manager->modeModel(3), nullptr);
  EXPECT_TRUE(m_left->drawables().isEmpty());
}

TEST_F(GsTransientManager, WithoutViewsTheRecordStaysUntilErased) {
  // Without views an empty list resolves to no viewport at all, so the add below succeeds with a
  // record but no placement.
  m_device->eraseAllViews();
  OdTestGsDrawablePtr marker = colouredSquare(OdGePoint3d(1, 1, 0), 2, 1);
  ASSERT_TRUE(m_manager->addTransientDrawable(marker.get(), 0, 0, OdGiViewportNumbers()));
  EXPECT_TRUE(m_manager->holds(marker.get()));
  EXPECT_EQ(m_manager->placementCount(marker.get()), 0u);
  // An empty list erases the record even though it has no placement left to remove.
  ASSERT_TRUE(m_manager->eraseTransientDrawable(marker.get(), OdGiViewportNumbers()));
  EXPECT_FALSE(m_manager->holds(marker.get()));
}

TEST_F(GsTransientManager, ATransientOverTwoViewportsIsDrawnOverThePersistentDrawables) {
  // With this flag the views draw by render type. The transient is added first below and would
  // otherwise be covered by the persistent square.
  m_device->setFlags(OdGsBaseVectorizeDevice::kSortRenderTypes, true);
  OdTestGsDrawablePtr marker = colouredSquare(OdGePoint3d(3, 3, 0), 4, 3); // green
  ASSERT_TRUE(m_manager->addTransientDrawable(marker.get(), 2, 0, numbers({1, 2})));
  // Persistent content added afterwards still stands before the transient.
  OdTestGsDrawablePtr below = colouredSquare(OdGePoint3d(1, 1, 0), 8, 1); // red
  // No model is given, so the persistent square stays apart from the transient's mode model.
  m_left->add(below.get(), nullptr);
  m_right->add(below.get(), nullptr);
  m_device->update();
  const OdTestRasterizer drawn = frame();
  const OdUInt32 green = indexColour(drawn, 3);
  const OdUInt32 red = indexColour(drawn, 1);
  // The centres of both views: world (5, 5) is device (50, 50) and (150, 50).
  EXPECT_EQ(drawn.pixel(50, 50), green);
  EXPECT_EQ(drawn.pixel(150, 50), green);
  // World (1.5, 1.5) lies under the persistent square only.
  EXPECT_EQ(drawn.pixel(15, 85), red);
  // The right view adds 100 columns: 100 + 1.5 × 10 = 115, and row 100 - 1.5 × 10 = 85.
  EXPECT_EQ(drawn.pixel(115, 85), red);

  // Updating it tells its model, which drops its one recording (the views share it): the next
  // update of a device with partial update draws it again, once for both views. Erasing it with
  // an empty list leaves both.
  auto* node = dynamic_cast<OdGsEntityNode*>(marker->gsNode());
  ASSERT_NE(node, nullptr);
  // Counts distinct recordings: a set is used because the single slot and several array entries
  // may point to the same one.
  const auto recordings = [node] {
    const OdGsEntityNode::MetafileSlot& slot = node->metafileSlot();
    std::set<const OdGsEntityNode::Metafile*> found;
    if (!slot.single.isNull())
      found.insert(slot.single.get());
    for (const auto& entry : slot.array)
      if (!entry.isNull())
        found.insert(entry.get());
    return found.size();
  };
  EXPECT_EQ(recordings(), 1u);
  m_manager->updateTransientDrawable(marker.get(), OdGiViewportNumbers());
  EXPECT_EQ(recordings(), 0u);
  // The counter is read after the drop and before the update, so exactly one more draw proves that
  // the second view reused the first view's recording.
  const int draws = marker->m_worldDraws;
  m_device->m_partialUpdate = true;
  m_device->update();
  EXPECT_EQ(marker->m_worldDraws, draws + 1);
  ASSERT_TRUE(m_manager->eraseTransientDrawable(marker.get(), OdGiViewportNumbers()));
  m_device->invalidate();
  m_device->update();
  const OdTestRasterizer after = frame();
  // The centre lies inside the persistent square as well, so red shows again once the transient is
  // gone.
  EXPECT_EQ(after.pixel(50, 50), red);
  EXPECT_EQ(after.pixel(150, 50), red);
  m_left->eraseAll();
  m_right->eraseAll();
}

} // namespace
