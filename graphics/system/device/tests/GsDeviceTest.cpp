/*
 * Checks a device's rectangles, invalidation, view list, view identifiers and timing, together
 * with the lineweight table. The device tests share a fixture that supplies the module and a fresh
 * device. Many of them first give the device an output size and run an update, which clears the
 * invalid state the device starts with; the flag bits and rectangle list read afterwards then show
 * the effect of the step under test alone. Tests of refused calls catch the error and compare its
 * code.
 */
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"

#include "graphics/system/device/OdGsLineweight.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using GsDevice = OdTestGsFixture;

// Keeps the corners in the order given, so tests can pass rectangles with swapped axes.
OdGsDeviceRect rect(OdInt32 x0, OdInt32 y0, OdInt32 x1, OdInt32 y1) {
  return OdGsDeviceRect{x0, y0, x1, y1};
}

// The null rectangle has its lower corner at the largest integer and its upper corner at the
// smallest, so it is empty on both axes. The smallest is written as a subtraction because
// 2147483648 doesn't fit a 32-bit literal.
TEST(GsDeviceRect, NullNormalisedAndIntersected) {
  EXPECT_EQ(OdGsDeviceRect::nullRect(),
            rect(2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1));
  // Each axis is ordered by itself: x 10 to 0 becomes 0 to 10, and y 20 to 5 becomes 5 to 20.
  EXPECT_EQ(rect(10, 20, 0, 5).normalized(), rect(0, 5, 10, 20));
  EXPECT_EQ(rect(0, 0, 10, 10).intersectWith(rect(5, 5, 20, 20)), rect(5, 5, 10, 10));
  // The x ranges 0 to 10 and 11 to 20 don't meet, so the answer is the null rectangle and not an
  // inverted one from 11 to 10.
  EXPECT_EQ(rect(0, 0, 10, 10).intersectWith(rect(11, 0, 20, 10)), OdGsDeviceRect::nullRect());
  EXPECT_TRUE(OdGsDeviceRect::nullRect().isEmpty());
}

TEST(GsDeviceLineweight, StandardLineweightsByIndex) {
  // A second copy of the table, so that a changed, missing or reordered entry in the code fails
  // here.
  const OdInt32 standard[] = {5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50, 53,
                              60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  for (OdInt32 i = 0; i < 23; ++i) {
    EXPECT_EQ(odgsLineweightIndex(standard[i]), i + 1);
    EXPECT_EQ(lineweightByIndex(i + 1), standard[i]);
  }
  // Near misses count as unknown too: 6 lies between the entries 5 and 9, and 212 is just past the
  // last one.
  for (OdInt32 other : {-3, -2, -1, 0, 1, 6, 212, 1000})
    EXPECT_EQ(odgsLineweightIndex(other), 0) << other;
  EXPECT_EQ(lineweightByIndex(0), 0);
  EXPECT_EQ(lineweightByIndex(24), 0);
}

TEST_F(GsDevice, NewDeviceIsWhollyInvalidWithDefaults) {
  EXPECT_EQ(m_device->flags() & OdGsBaseVectorizeDevice::kInvalid, 1u);
  EXPECT_EQ(m_device->invalidMarker(), -1);
  EXPECT_EQ(m_device->numViews(), 0);
  EXPECT_EQ(m_device->getBackgroundColor(), 0u);
  EXPECT_EQ(m_device->userGiContext(), &odgiDummyContext());
  EXPECT_EQ(m_device->module(), m_module.get());
  EXPECT_TRUE(m_device->properties().isNull());
  EXPECT_THROW(m_device->deviceOperationA(), OdError);
}

// The output runs from y 100 down to 0, yet the reported rectangle has its corners in ascending
// order. The update also moves the invalid marker from -1 to 0.
TEST_F(GsDevice, UpdateWithoutViewsReportsTheNormalisedOutput) {
  m_device->onSize(rect(0, 100, 200, 0));
  OdGsDeviceRect updated;
  m_device->update(&updated);
  EXPECT_EQ(updated, rect(0, 0, 200, 100));
  EXPECT_EQ(m_device->flags() & OdGsBaseVectorizeDevice::kInvalid, 0u);
  EXPECT_EQ(m_device->invalidMarker(), 0);
}

// Each case lists the rectangles to invalidate and the list that must remain, in order. A gap of 5
// merges, while a gap of 20 on both axes keeps two apart. In the third case the x gap is 90, but
// the second rectangle's y range 2 to 8 lies within 0 to 10, and the two still merge.
TEST_F(GsDevice, NearbyInvalidRectanglesMerge) {
  m_device->m_partialUpdate = true;
  m_device->onSize(rect(0, 0, 500, 500));
  struct Case {
    std::vector<OdGsDeviceRect> invalidated;
    std::vector<OdGsDeviceRect> expected;
  } cases[] = {
      {{rect(0, 0, 10, 10), rect(15, 0, 20, 5)}, {rect(0, 0, 20, 10)}},
      {{rect(0, 0, 10, 10), rect(30, 30, 40, 40)}, {rect(0, 0, 10, 10), rect(30, 30, 40, 40)}},
      {{rect(0, 0, 10, 10), rect(100, 2, 110, 8)}, {rect(0, 0, 110, 10)}},
      // The third bridges the first two: one pass merges it with both.
      {{rect(0, 0, 10, 10), rect(40, 40, 50, 50), rect(5, 5, 45, 45)}, {rect(0, 0, 50, 50)}},
      // A later rectangle grows one and the grown one then reaches the other.
      {{rect(0, 100, 10, 110), rect(100, 300, 110, 310), rect(50, 105, 60, 305)},
       {rect(0, 100, 110, 310)}},
  };
  for (const Case& test : cases) {
    OdGsDeviceRect done;
    // Empties the list left by the case before. In the first round it also clears the whole-device
    // invalid state.
    m_device->update(&done);
    for (const OdGsDeviceRect& r : test.invalidated)
      m_device->invalidate(r);
    // Stops the test on a wrong length, so the loop below can't index past the end of the list.
    ASSERT_EQ(m_device->invalidRects().length(), test.expected.size());
    for (std::size_t i = 0; i < test.expected.size(); ++i)
      EXPECT_EQ(m_device->invalidRects()[OdUInt32(i)], test.expected[i]);
  }
}

TEST_F(GsDevice, InvalidateOutsideOrCoveringTheOutput) {
  m_device->m_partialUpdate = true;
  m_device->onSize(rect(0, 0, 100, 100));
  OdGsDeviceRect done;
  m_device->update(&done);
  // Wholly outside the 100 by 100 output, so it leaves neither a rectangle nor the invalid flag.
  m_device->invalidate(rect(200, 200, 300, 300));
  EXPECT_TRUE(m_device->invalidRects().isEmpty());
  EXPECT_EQ(m_device->flags() & OdGsBaseVectorizeDevice::kInvalid, 0u);
  m_device->invalidate(rect(10, 10, 20, 20));
  EXPECT_EQ(m_device->invalidRects().length(), 1u);
  // Covers the whole output, so the flag for a full redraw replaces the rectangle recorded before.
  m_device->invalidate(rect(-5, -5, 105, 105));
  EXPECT_TRUE(m_device->invalidRects().isEmpty());
  EXPECT_EQ(m_device->flags() & OdGsBaseVectorizeDevice::kInvalid, 1u);
}

TEST_F(GsDevice, UpdateReportsTheUnionOfInvalidRectangles) {
  m_device->m_partialUpdate = true;
  m_device->onSize(rect(0, 0, 400, 400));
  OdGsDeviceRect done;
  m_device->update(&done);
  m_device->invalidate(rect(10, 10, 20, 20));
  m_device->invalidate(rect(100, 200, 120, 220));
  m_device->update(&done);
  // The union takes the smallest lower corner, 10 and 10, and the largest upper corner, 120 and
  // 220, although the two rectangles stay separate in the list.
  EXPECT_EQ(done, rect(10, 10, 120, 220));
  EXPECT_TRUE(m_device->invalidRects().isEmpty());
}

TEST_F(GsDevice, PaletteAndBackgroundInvalidateOnlyOnChange) {
  m_device->onSize(rect(0, 0, 10, 10));
  m_device->update();
  const OdUInt32 colours[] = {0x000000, 0xFFFFFF, 0x0000FF};
  m_device->setLogicalPalette(colours, 3);
  EXPECT_EQ(m_device->flags() & 1u, 1u);
  // Clears the flag raised by the first palette, so that setting the same colours again can be
  // seen to leave it clear.
  m_device->update();
  m_device->setLogicalPalette(colours, 3);
  EXPECT_EQ(m_device->flags() & 1u, 0u);
  // The background of a new device is already 0, so this is no change; the call still returns
  // true.
  EXPECT_TRUE(m_device->setBackgroundColor(0));
  EXPECT_EQ(m_device->flags() & 1u, 0u);
  EXPECT_TRUE(m_device->setBackgroundColor(0x00FF00));
  EXPECT_EQ(m_device->flags() & 1u, 1u);
  EXPECT_EQ(m_device->getBackgroundColor(), 0x00FF00u);
}

TEST_F(GsDevice, ViewListAddInsertAndErase) {
  m_device->onSize(rect(0, 0, 100, 100));
  OdGsViewPtr first = m_device->createView();
  OdGsViewPtr second = m_device->createView();
  // Creating a view doesn't put it in the list. Adding it does, and adding it a second time leaves
  // the count at one.
  EXPECT_EQ(m_device->numViews(), 0);
  m_device->addView(first.get());
  m_device->addView(first.get());
  EXPECT_EQ(m_device->numViews(), 1);
  m_device->insertView(0, second.get());
  EXPECT_EQ(m_device->viewAt(0), second.get());
  EXPECT_EQ(m_device->viewAt(1), first.get());
  EXPECT_EQ(m_device->viewAt(2), nullptr);
  // An index past the end is answered with false, whereas erasing by pointer a view that isn't in
  // the list throws.
  EXPECT_FALSE(m_device->eraseView(2));
  try {
    OdGsViewPtr stranger = m_device->createView();
    m_device->eraseView(stranger.get());
    FAIL();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  EXPECT_TRUE(m_device->eraseView(first.get()));
  EXPECT_EQ(m_device->numViews(), 1);
  m_device->eraseAllViews();
  EXPECT_EQ(m_device->numViews(), 0);
  EXPECT_EQ(m_device->flags() & 1u, 1u);
}

TEST_F(GsDevice, AddingAViewOfAnotherDeviceThrows) {
  OdTestGsDevicePtr other(dynamic_cast<OdTestGsDevice*>(m_module->createDevice().get()));
  OdGsViewPtr foreign = other->createView();
  try {
    m_device->addView(foreign.get());
    FAIL();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  // The list is empty here, so index 5 lies beyond its end.
  EXPECT_THROW(m_device->insertView(5, m_device->createView().get()), OdError);
}

TEST_F(GsDevice, OnSizeMarksInvertedAxesOnEveryView) {
  auto view = addView(rect(0, 0, 10, 10));
  // An axis is inverted when its first coordinate exceeds its second: here y runs 100 to 0 and x
  // runs 0 to 200. The next size swaps the roles, which shows that a mark is also taken back.
  m_device->onSize(rect(0, 100, 200, 0));
  EXPECT_FALSE(view->isDeviceXInverted());
  EXPECT_TRUE(view->isDeviceYInverted());
  m_device->onSize(rect(200, 0, 0, 100));
  EXPECT_TRUE(view->isDeviceXInverted());
  EXPECT_FALSE(view->isDeviceYInverted());
  OdGsDeviceRect viewport;
  view->getViewport(viewport);
  // The viewport keeps the corner order of the output and isn't normalised.
  EXPECT_EQ(viewport, rect(200, 0, 0, 100));
}

TEST_F(GsDevice, LinetypeScaleMultiplierFlag) {
  m_device->onSize(rect(0, 0, 10, 10));
  auto view = addView(rect(0, 0, 10, 10));
  // Multipliers within 0.00000000005 of 1 count as 1, while a difference of 0.001 raises the flag.
  // The unflagged cases run first, so no flag from an earlier case can reach them.
  const struct {
    double multiplier;
    bool flagged;
  } cases[] = {
      {1.0, false}, {1.00000000005, false}, {0.99999999995, false}, {1.001, true}, {0.999, true}};
  for (const auto& test : cases) {
    view->setLinetypeScaleMultiplier(test.multiplier);
    m_device->update();
    EXPECT_EQ((m_device->flags() & OdGsBaseVectorizeDevice::kLinetypeScaleMultiplier) != 0,
              test.flagged)
        << test.multiplier;
  }
}

TEST_F(GsDevice, WidthAndHeightRoundAndOverflow) {
  m_device->onSize(rect(10, 100, -20, 0));
  // The size is the distance between the corners whatever their order: from 10 to -20 is 30.
  EXPECT_EQ(m_device->width(), 30);
  EXPECT_EQ(m_device->height(), 100);
  // The x distance is 4294967295, more than a signed 32-bit width can hold.
  m_device->onSize(rect(-2147483647 - 1, 0, 2147483647, 1));
  try {
    m_device->width();
    FAIL();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eAnArithmeticOverflow);
  }
  // Doubles round halves away from zero and saturate.
  m_device->OdGsDevice::onSize(OdGsDeviceRectDouble{-0.5, 0.5, 1e12, -1e12});
  // -0.5 becomes -1 and 0.5 becomes 1, while 1e12 and -1e12 stop at the 32-bit limits.
  EXPECT_EQ(m_device->outputRect(), rect(-1, 1, 2147483647, -2147483647 - 1));
}

TEST_F(GsDevice, TimedUpdateMeasuresThePasses) {
  m_device->m_partialUpdate = true;
  m_device->onSize(rect(0, 0, 50, 50));
  addView(rect(0, 0, 50, 50))->add(square(OdGePoint3d(0.1, 0.1, 0.0), 0.5).get(), nullptr);
  m_device->setOptions(OdGsBaseVectorizeDevice::kTimedUpdate, true);
  m_device->update();
  const double* timing = m_device->timing();
  EXPECT_GE(timing[0], timing[1]);
  EXPECT_GE(timing[1], 0.0);
  // The screen time isn't measured on its own: it is the total less the geometry time.
  EXPECT_DOUBLE_EQ(timing[2], timing[0] - timing[1]);
  EXPECT_EQ(timing[3], 0.0);
  // An update with a rectangle clears the timing option.
  OdGsDeviceRect done;
  m_device->update(&done);
  EXPECT_EQ(m_device->options() & OdGsBaseVectorizeDevice::kTimedUpdate, 0u);
}

TEST_F(GsDevice, ViewIdentifiersComeBackToTheFreeList) {
  OdGsViewPtr a = m_device->createView();
  OdGsViewPtr b = m_device->createView();
  OdGsViewPtr c = m_device->createView();
  // Read before the view is released, since the pointer can't be used for it afterwards.
  const OdUInt32 idB = OdGsViewImpl::cast(b.get())->viewId();
  EXPECT_EQ(OdGsViewImpl::cast(a.get())->viewId(), 0u);
  EXPECT_EQ(idB, 1u);
  b.release();
  EXPECT_FALSE(m_device->isLiveViewId(idB));
  // Reuses the freed 1 instead of issuing 3, although 0 and 2 are still in use.
  OdGsViewPtr d = m_device->createView();
  EXPECT_EQ(OdGsViewImpl::cast(d.get())->viewId(), idB);
  // Gives back 2 and then 1, highest first, so with 0 still held the next view gets 1.
  c.release();
  d.release();
  // The last issued identifiers count the next one down.
  OdGsViewPtr e = m_device->createView();
  EXPECT_EQ(OdGsViewImpl::cast(e.get())->viewId(), 1u);
}

TEST_F(GsDevice, AViewOutlivingItsDeviceIsDetached) {
  // Never added to the list, so the device can detach it only through its register of created
  // views.
  OdGsViewPtr kept = m_device->createView();
  OdGsViewPtr added = m_device->createView();
  m_device->addView(added.get());
  // The device goes first while both pointers still hold their views. The calls below must then
  // work without a device, and the views are released last.
  m_device.release();
  auto* view = OdGsViewImpl::cast(kept.get()).get();
  EXPECT_EQ(view->baseDevice(), nullptr);
  EXPECT_FALSE(kept->isValid());
  kept->invalidate();
  kept->setView(OdGePoint3d(0, 0, 5), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 2, 2);
  OdGsClientViewInfo info;
  kept->clientViewInfo(info);
  EXPECT_EQ(info.viewportId, 0);
  EXPECT_TRUE(kept->cloneView().isNull());
  kept.release();
  added.release();
}

} // namespace

namespace {

TEST_F(GsDevice, TheHelperViewCarriesClientFlagTwo) {
  EXPECT_EQ(OdUInt32(OdGsClientViewInfo::kHelperView), 2u);
  m_device->onSize(rect(0, 0, 100, 100));
  OdGsClientViewInfo plain;
  OdGsClientViewInfo helper;
  helper.viewportFlags = 2;
  OdGsViewPtr first = m_device->createView(&plain);
  OdGsViewPtr second = m_device->createView(&helper);
  m_device->addView(first.get());
  // The second view exists by now but hasn't been added, so the search finds nothing: it looks
  // through the device's list.
  EXPECT_EQ(m_device->findHelperView(), nullptr);
  m_device->addView(second.get());
  EXPECT_EQ(m_device->findHelperView(), OdGsViewImpl::cast(second.get()).get());
}

} // namespace
