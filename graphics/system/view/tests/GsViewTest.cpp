/*
 * Pins down the state of a single view: camera and projection, viewport and clipping, layers,
 * lineweights, drawables, deviations and the flow of invalidation between view and device. The
 * fixture creates the view on a 200 by 100 device but does not add it, so a test that depends on
 * validity adds it and runs an update first. Tests that hang a stack-allocated context on the view
 * take it off again before they end, since the fixture's view outlives it.
 */
#include "graphics/system/view/OdGsViewImpl.h"

#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "runtime/containers/RxArrayIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

class GsView : public OdTestGsFixture {
protected:
  GsView() {
    m_device->onSize(OdGsDeviceRect{0, 0, 200, 100});
    m_view = OdGsViewImpl::cast(m_device->createView().get());
  }

  void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
  }

  OdGsViewImplPtr m_view;
};

TEST_F(GsView, NewViewDefaults) {
  expectPoint(m_view->position(), OdGePoint3d(0, 0, -1));
  expectPoint(m_view->target(), OdGePoint3d::kOrigin);
  EXPECT_EQ(m_view->upVector(), OdGeVector3d(0, 1, 0));
  EXPECT_EQ(m_view->lensLength(), 50.0);
  EXPECT_EQ(m_view->frontClip(), 1.0);
  EXPECT_EQ(m_view->backClip(), 0.0);
  EXPECT_EQ(m_view->mode(), 0);
  EXPECT_EQ(m_view->regenerationKind(), 2);
  EXPECT_TRUE(m_view->isVisible());
  // A new view starts out invalid; the tests below run a device update to get a valid one.
  EXPECT_FALSE(m_view->isValid());
  EXPECT_TRUE(m_view->isDeviceYInverted());
  EXPECT_FALSE(m_view->isDeviceXInverted());
  EXPECT_EQ(m_view->viewFlags(), 1u);
  EXPECT_EQ(m_view->clearMode(), 2);
}

TEST_F(GsView, SetViewInvalidatesOnlyOnChange) {
  m_device->addView(m_view.get());
  m_device->update();
  ASSERT_TRUE(m_view->isValid());
  // This repeats the camera of a new view, so there is nothing to change and the view stays valid.
  m_view->setView(OdGePoint3d(0, 0, -1), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 1.0, 1.0);
  EXPECT_TRUE(m_view->isValid());
  // The projection is the sole difference from the call before, and that is enough to invalidate.
  m_view->setView(OdGePoint3d(0, 0, -1), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 1.0, 1.0,
                  OdGsView::kPerspective);
  EXPECT_FALSE(m_view->isValid());
  EXPECT_TRUE(m_view->isPerspective());
  // The eye vector is unit and the x vector up × eye.
  m_view->setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 4, 3);
  // The offset (0, 0, 10) is scaled to length 1, and (0, 1, 0) × (0, 0, 1) gives (1, 0, 0).
  EXPECT_EQ(m_view->eyeVector(), OdGeVector3d(0, 0, 1));
  EXPECT_EQ(m_view->xVector(), OdGeVector3d(1, 0, 0));
}

// A stamp stands for one world-to-eye matrix: each view that moves the eye shows a new one, and no
// stamp is seen again with another matrix.
TEST_F(GsView, TheWorldToEyeStampChangesWithTheEye) {
  struct Eye {
    OdGePoint3d position;
    OdGePoint3d target;
    OdGeVector3d up;
  };
  // The last entry repeats the first, so a matrix comes back after others have been in use. It may
  // come with a new stamp or with its old one.
  const Eye eyes[] = {
      {OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0)},
      {OdGePoint3d(5, 0, 10), OdGePoint3d(5, 0, 0), OdGeVector3d(0, 1, 0)}, // panned
      {OdGePoint3d(5, 0, 10), OdGePoint3d(5, 0, 0), OdGeVector3d(1, 0, 0)}, // turned
      {OdGePoint3d(5, -9, 4), OdGePoint3d(5, 0, 0), OdGeVector3d(0, 0, 1)}, // orbited
      {OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0)}, // back
  };
  std::map<OdUInt64, OdGeMatrix3d> stamped;
  // The stamp of the untouched view is recorded too, so that the first eye in the table is
  // compared with it.
  OdUInt64 previous = m_view->worldToEyeStamp();
  stamped.emplace(previous, m_view->worldToEyeMatrix());
  for (const Eye& eye : eyes) {
    const OdGeMatrix3d before = m_view->worldToEyeMatrix();
    m_view->setView(eye.position, eye.target, eye.up, 4, 3);
    const OdUInt64 stamp = m_view->worldToEyeStamp();
    const OdGeMatrix3d matrix = m_view->worldToEyeMatrix();
    // The target is the eye's origin, the camera on its z axis.
    EXPECT_TRUE(matrix * eye.target == OdGePoint3d::kOrigin);
    // For the orbited eye the offset is (0, -9, 4), so the camera lands at z = √97, about 9.85.
    EXPECT_TRUE(matrix * eye.position == OdGePoint3d(0, 0, (eye.position - eye.target).length()));
    // With a tolerance of 0 the smallest difference in the matrix calls for a new stamp. An
    // unchanged matrix is left out here, since either stamp would be right for it.
    if (!matrix.isEqualTo(before, OdGeTol(0.0)))
      EXPECT_NE(stamp, previous);
    // emplace does not overwrite: for a stamp met earlier, entry is the matrix first stored under
    // it, and that one must match exactly.
    const auto [entry, fresh] = stamped.emplace(stamp, matrix);
    EXPECT_TRUE(fresh || entry->second.isEqualTo(matrix, OdGeTol(0.0)));
    // The same view again, or a lens that leaves the eye alone, keeps the stamp.
    m_view->setView(eye.position, eye.target, eye.up, 4, 3);
    // previous still holds the stamp of the pass before, which varies the lens from pass to pass
    // as the stamps change.
    m_view->setLensLength(30.0 + previous);
    EXPECT_EQ(m_view->worldToEyeStamp(), stamp);
    previous = stamp;
  }
}

TEST_F(GsView, LegacyLightsReplaceTheViewsAndInvalidateIt) {
  m_device->addView(m_view.get());
  m_device->update();
  ASSERT_TRUE(m_view->isValid());
  OdStaticRxObject<OdRxObject> first;
  OdStaticRxObject<OdRxObject> second;
  OdRxObjectPtrArray lights;
  lights.append(&first);
  lights.append(&second);
  m_view->setLegacyLights(odrxCreateArrayIterator(lights).get());
  EXPECT_FALSE(m_view->isValid());
  ASSERT_EQ(m_view->legacyLights().length(), 2u);
  // The order of the iterator is kept, and the view refers to the very objects it was given.
  EXPECT_EQ(m_view->legacyLights()[1].get(), &second);
  // Makes the view valid again, as otherwise the second invalidation could not be told from the
  // first.
  m_device->update();
  // A null iterator empties the list. It also lets go of the two lights, which live on the stack
  // and end before the view does.
  m_view->setLegacyLights(nullptr);
  EXPECT_FALSE(m_view->isValid());
  EXPECT_TRUE(m_view->legacyLights().isEmpty());
}

TEST_F(GsView, ModeGivesTheRegenerationKind) {
  const struct {
    OdInt32 mode;
    OdInt32 kind;
  } cases[] = {{0, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {-1, 7}, {9, 2}};
  for (const auto& test : cases) {
    m_view->setMode(test.mode);
    EXPECT_EQ(m_view->mode(), test.mode);
    EXPECT_EQ(m_view->regenerationKind(), test.kind) << test.mode;
  }
  OdStaticRxObject<OdTestGiContext> plot;
  plot.m_plotGeneration = true;
  dynamic_cast<OdGsBaseVectorizeView&>(*m_view).setUserGiContext(&plot);
  // While the context reports plot generation, a request for mode 1 ends as mode 0.
  m_view->setMode(1);
  EXPECT_EQ(m_view->mode(), 0);
  dynamic_cast<OdGsBaseVectorizeView&>(*m_view).setUserGiContext(nullptr);
}

TEST_F(GsView, FieldFollowsTheViewportAspectAndRotation) {
  m_view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 10, 10);
  // The first corner has the larger y, which counts as upright on this device. The aspect is 200 /
  // 100 = 2, so the 10 by 10 field keeps its height and is widened to 20.
  m_view->setViewport(OdGsDeviceRect{0, 100, 200, 0});
  EXPECT_EQ(m_view->deviceRotation(), 0);
  EXPECT_DOUBLE_EQ(m_view->fieldWidth(), 20.0);
  EXPECT_DOUBLE_EQ(m_view->fieldHeight(), 10.0);
  // Swapping the y values turns the view by 270 degrees. Width and height trade places, so the
  // aspect is 1 / 2 and now the height grows to 20.
  m_view->setViewport(OdGsDeviceRect{0, 0, 200, 100});
  EXPECT_EQ(m_view->deviceRotation(), 270);
  EXPECT_DOUBLE_EQ(m_view->fieldWidth(), 10.0);
  EXPECT_DOUBLE_EQ(m_view->fieldHeight(), 20.0);
  // The fitting is worked out on reading; the field that was set stays as it was.
  EXPECT_EQ(m_view->storedFieldWidth(), 10.0);
}

TEST_F(GsView, WorldToDeviceMapsTheFieldOntoTheViewport) {
  m_view->setViewport(OdGsDeviceRect{0, 100, 200, 0});
  m_view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 20, 10);
  // A field of 20 by 10 around (5, 5) spans x from -5 to 15 and y from 0 to 10. On 200 by 100
  // pixels that is 10 pixels per unit, with world y = 0 at device y = 100.
  const OdGeMatrix3d toDevice = m_view->worldToDeviceMatrix();
  OdGePoint3d lowerLeft(-5, 0, 0);
  OdGePoint3d upperRight(15, 10, 0);
  OdGePoint3d centre(5, 5, 0);
  lowerLeft.transformBy(toDevice);
  upperRight.transformBy(toDevice);
  centre.transformBy(toDevice);
  EXPECT_NEAR(lowerLeft.x, 0.0, 1e-9);
  EXPECT_NEAR(lowerLeft.y, 100.0, 1e-9);
  EXPECT_NEAR(upperRight.x, 200.0, 1e-9);
  EXPECT_NEAR(upperRight.y, 0.0, 1e-9);
  EXPECT_NEAR(centre.x, 100.0, 1e-9);
  EXPECT_NEAR(centre.y, 50.0, 1e-9);
  // The rectangle comes back with its minima first, although the viewport was given with y running
  // from 100 to 0.
  EXPECT_EQ(m_view->viewportDcRect(), (OdGsDeviceRect{0, 0, 200, 100}));
  // The normalised corners take a part of the device rectangle.
  m_view->setViewport(OdGePoint2d(0.5, 0.0), OdGePoint2d(1.0, 1.0));
  EXPECT_EQ(m_view->viewportDcRect(), (OdGsDeviceRect{100, 0, 200, 100}));
}

TEST_F(GsView, PerspectiveRoundTrip) {
  m_view->setViewport(OdGsDeviceRect{0, 100, 100, 0});
  m_view->setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 10, 10,
                  OdGsView::kPerspective);
  const double focal = m_view->focalLength();
  // The field's diagonal is √(10² + 10²) = √200, so the focal length is about 16.84.
  EXPECT_NEAR(focal, 50.0 / 42.0 * std::sqrt(200.0), 1e-9);
  OdGePoint3d point(1.0, 2.0, -3.0);
  ASSERT_TRUE(m_view->doPerspective(point));
  // Without this check a projection that did nothing would pass the round trip.
  EXPECT_NE(point.x, 1.0);
  ASSERT_TRUE(m_view->doInversePerspective(point));
  EXPECT_NEAR(point.x, 1.0, 1e-9);
  EXPECT_NEAR(point.y, 2.0, 1e-9);
  EXPECT_NEAR(point.z, -3.0, 1e-9);
  // Depth runs along the eye axis from the target, so a z above the focal length is behind the
  // camera, where no projection exists.
  OdGePoint3d behind(0.0, 0.0, focal + 1.0);
  EXPECT_FALSE(m_view->doPerspective(behind));
}

TEST_F(GsView, ClipRegionAndPointInView) {
  m_view->setViewport(OdGsDeviceRect{0, 0, 100, 100});
  // The border belongs to the view: x = 100 is in, x = 100.5 is out.
  EXPECT_TRUE(m_view->pointInView(OdGePoint2d(100, 100)));
  EXPECT_FALSE(m_view->pointInView(OdGePoint2d(100.5, 50)));
  // Two nested squares: inside both is outside the region.
  const OdInt32 counts[] = {4, 4};
  const OdGsDevicePoint points[] = {{0, 0},   {50, 0},  {50, 50}, {0, 50},
                                    {10, 10}, {40, 10}, {40, 40}, {10, 40}};
  m_view->setViewportClipRegion(2, counts, points);
  EXPECT_TRUE(m_view->pointInView(OdGePoint2d(5, 5)));
  EXPECT_FALSE(m_view->pointInView(OdGePoint2d(25, 25)));
  // This point is inside the viewport but in neither square, so the region narrows the viewport.
  EXPECT_FALSE(m_view->pointInView(OdGePoint2d(60, 60)));
  OdGsClipCounts storedCounts;
  OdGsDeviceClipPoints storedPoints;
  m_view->viewportClipRegion(storedCounts, storedPoints);
  EXPECT_EQ(storedCounts.length(), 2u);
  ASSERT_EQ(storedPoints.length(), 8u);
  // Entry 5 is the second point of the inner square, which shows that the flat order survives.
  EXPECT_EQ(storedPoints[5], (OdGsDevicePoint{40, 10}));
}

TEST_F(GsView, FrozenLayersAreKeptSorted) {
  OdDbStub* a = odTestStub(3);
  OdDbStub* b = odTestStub(1);
  m_view->setViewFlags(OdGsViewImpl::kRegenNeeded, false);
  m_view->freezeLayer(a);
  m_view->freezeLayer(b);
  m_view->freezeLayer(a);
  m_view->freezeLayer(nullptr);
  // Four calls leave two entries: the repeated layer and the null one add nothing. b, made from 1,
  // comes before a, made from 3, although it was frozen later.
  ASSERT_EQ(m_view->frozenLayers().length(), 2u);
  EXPECT_EQ(m_view->frozenLayers()[0], b);
  EXPECT_FALSE(m_view->isLayerVisible(a));
  EXPECT_TRUE(m_view->isLayerVisible(odTestStub(2)));
  // Freezing may have set the flag, so it is cleared to show what the thaw alone does. Thawing a
  // layer that was not frozen still asks for a regeneration.
  m_view->setViewFlags(OdGsViewImpl::kRegenNeeded, false);
  m_view->thawLayer(odTestStub(7));
  EXPECT_NE(m_view->viewFlags() & OdGsViewImpl::kRegenNeeded, 0u);
  m_view->clearFrozenLayers();
  EXPECT_TRUE(m_view->isLayerVisible(a));
}

TEST_F(GsView, LineweightToPixels) {
  m_view->setLineweightToDcScale(0.5);
  // The product is cut off, not rounded: 25 × 0.5 = 12.5 gives 12 and 211 × 0.5 = 105.5 gives 105.
  EXPECT_EQ(m_view->lineweightToPixels(25), 12);
  EXPECT_EQ(m_view->lineweightToPixels(211), 105);
  // Each width equals its own index, so the result tells which entry was picked. With a table set,
  // the scale no longer counts.
  const OdUInt8 widths[] = {0, 1, 2, 3, 4, 5, 6, 7};
  m_view->setLineweightEnum(8, widths);
  EXPECT_EQ(m_view->lineweightToPixels(25), 7);
  EXPECT_EQ(m_view->lineweightToPixels(-1), 0);
  try {
    // Weight 25 took entry 7, the last of the eight. Weight 30 is one step further and has no
    // entry, which is an error rather than a clamp.
    m_view->lineweightToPixels(30);
    FAIL();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
}

TEST_F(GsView, DrawablesAddAndEraseFromTheLast) {
  OdTestDrawablePtr first = square(OdGePoint3d::kOrigin, 1.0);
  EXPECT_THROW(m_view->add(nullptr, nullptr), OdError);
  EXPECT_TRUE(m_view->add(first.get(), nullptr));
  // Adding the same drawable again is allowed and makes a second entry.
  EXPECT_TRUE(m_view->add(first.get(), nullptr));
  EXPECT_EQ(m_view->drawables().length(), 2u);
  // Marks the later entry, so that the empty field on the survivor proves the search ran from the
  // end.
  m_view->drawables()[1].reserved = first;
  EXPECT_TRUE(m_view->erase(first.get()));
  ASSERT_EQ(m_view->drawables().length(), 1u);
  EXPECT_TRUE(m_view->drawables()[0].reserved.isNull());
  OdTestDrawablePtr other = square(OdGePoint3d::kOrigin, 2.0);
  EXPECT_FALSE(m_view->erase(other.get()));
  m_view->eraseAll();
  EXPECT_TRUE(m_view->drawables().isEmpty());
}

TEST_F(GsView, InvalidateExtentsWidensByLineweight) {
  m_device->m_partialUpdate = true;
  m_device->addView(m_view.get());
  m_view->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100, 100);
  m_view->setViewport(OdGsDeviceRect{0, 100, 100, 0});
  m_view->setLineweightToDcScale(0.1);
  // The update follows the camera setup, so that the one rectangle counted below comes from the
  // extents.
  m_device->update();
  ASSERT_TRUE(m_view->isValid());
  m_view->invalidateExtents(OdGeExtents3d(OdGePoint3d(10, 10, 0), OdGePoint3d(20, 30, 0)), 40);
  ASSERT_EQ(m_device->invalidRects().length(), 1u);
  // Device y runs down: world y 10..30 is device 70..90; 4 pixels of lineweight, half 2.
  EXPECT_EQ(m_device->invalidRects()[0], (OdGsDeviceRect{7, 67, 23, 93}));
  EXPECT_FALSE(m_view->isValid());
}

TEST_F(GsView, ExtentsBeyondTheDeviceAreClamped) {
  m_device->m_partialUpdate = true;
  m_device->onSize(OdGsDeviceRect{-100000, -100000, 100000, 100000});
  m_device->addView(m_view.get());
  m_view->setViewport(OdGsDeviceRect{-100000, 100000, 100000, -100000});
  m_view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 2e5, 2e5);
  m_device->update();
  // At one pixel per unit, x = -1e9 lies far beyond the device's left edge at -100000. The limit
  // of -65534 is tighter than that edge.
  m_view->invalidateExtents(OdGeExtents3d(OdGePoint3d(-1e9, -1e9, 0), OdGePoint3d(1, 1, 0)), 0);
  ASSERT_EQ(m_device->invalidRects().length(), 1u);
  EXPECT_EQ(m_device->invalidRects()[0].x0, -65534);
}

TEST_F(GsView, DeviationByPixelsAndPercentage) {
  m_view->setViewport(OdGsDeviceRect{0, 100, 100, 0});
  m_view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 10, 10);
  // 10 pixels per unit: half a pixel is 0.05.
  EXPECT_NEAR(m_view->computeDeviation(1, OdGePoint3d::kOrigin), 0.05, 1e-12);
  EXPECT_NEAR(m_view->computeDeviation(0, OdGePoint3d::kOrigin), 0.05, 1e-12);
  m_view->updateDeviations();
  // The stored deviation has its own rule for this kind: 0.5 × 2⁻⁴ = 0.03125, not the 0.05
  // computed above.
  EXPECT_NEAR(m_view->deviation(1, OdGePoint3d::kOrigin, false), 0.5 * std::exp2(-5.0 + 1.0),
              1e-12);
  // Kind 0 follows the context's percentage; 0 and above 20000 count as 100.
  OdStaticRxObject<OdTestGiContext> context;
  auto& view = dynamic_cast<OdGsBaseVectorizeView&>(*m_view);
  view.setUserGiContext(&context);
  const struct {
    OdUInt32 percent;
    double deviation;
  } cases[] = {{50, 0.1}, {200, 0.025}, {0, 0.05}, {20000, 0.00025}, {20001, 0.05}};
  for (const auto& test : cases) {
    context.m_settingPercent = test.percent;
    EXPECT_NEAR(m_view->computeDeviation(0, OdGePoint3d::kOrigin), test.deviation, 1e-12)
        << test.percent;
    // Kind 1 ignores the percentage, so it must stay the same through the whole table.
    EXPECT_NEAR(m_view->computeDeviation(1, OdGePoint3d::kOrigin), 0.05, 1e-12);
  }
  view.setUserGiContext(nullptr);
  // A viewport without width has no pixels per unit, so a huge deviation comes back instead of a
  // division by zero.
  m_view->setViewport(OdGsDeviceRect{0, 0, 0, 100});
  EXPECT_EQ(m_view->computeDeviation(0, OdGePoint3d::kOrigin), 1e100);
}

TEST_F(GsView, ViewParametersAndCloning) {
  m_device->addView(m_view.get());
  m_view->setView(OdGePoint3d(1, 2, 3), OdGePoint3d(1, 2, 0), OdGeVector3d(0, 1, 0), 7, 5,
                  OdGsView::kPerspective);
  m_view->setEnableFrontClip(true);
  m_view->setFrontClip(2.5);
  m_view->freezeLayer(odTestStub(4));
  m_view->setLineweightToDcScale(0.25);
  m_view->setLinetypeScaleMultiplier(2.0);
  m_view->setViewportBorderProperties(0x0000FF, 3);
  m_view->setViewportBorderVisibility(true);
  m_view->setMode(3);
  OdTestDrawablePtr drawable = square(OdGePoint3d::kOrigin, 1.0);
  m_view->add(drawable.get(), nullptr);
  // The values set above differ from those of a new view, so one that is not carried over shows
  // up. The two flags ask for the view's parameters and for its drawables.
  OdGsViewImplPtr clone = OdGsViewImpl::cast(m_view->cloneView(true, true).get());
  expectPoint(clone->position(), OdGePoint3d(1, 2, 3));
  EXPECT_TRUE(clone->isPerspective());
  EXPECT_EQ(clone->storedFieldWidth(), 7.0);
  EXPECT_TRUE(clone->isFrontClipped());
  EXPECT_EQ(clone->frontClip(), 2.5);
  EXPECT_FALSE(clone->isLayerVisible(odTestStub(4)));
  EXPECT_EQ(clone->lineweightToDcScale(), 0.25);
  EXPECT_EQ(clone->linetypeScaleMultiplier(), 2.0);
  EXPECT_TRUE(clone->isViewportBorderVisible());
  EXPECT_EQ(clone->mode(), 3);
  ASSERT_EQ(clone->drawables().length(), 1u);
  // The clone shares the drawable itself; it does not get a copy. Its view id, on the other hand,
  // is its own.
  EXPECT_EQ(clone->drawables()[0].drawable.get(), drawable.get());
  EXPECT_EQ(clone->baseDevice(), m_device.get());
  EXPECT_NE(clone->viewId(), m_view->viewId());
}

TEST_F(GsView, InvalidRectanglesTouchingTheViewMakeItInvalid) {
  m_device->m_partialUpdate = true;
  m_device->addView(m_view.get());
  m_view->setViewport(OdGsDeviceRect{0, 0, 50, 50});
  m_device->update();
  ASSERT_TRUE(m_view->isValid());
  // x = 50 meets the view's right edge, but y from 60 to 80 lies past its end at 50, so both
  // directions have to meet.
  m_device->invalidate(OdGsDeviceRect{50, 60, 70, 80});
  EXPECT_TRUE(m_view->isValid());
  // The rectangles share just the corner (50, 50), and that counts as touching.
  m_device->invalidate(OdGsDeviceRect{50, 50, 70, 55});
  EXPECT_FALSE(m_view->isValid());
  // The rectangle that missed the view was not recorded in it.
  EXPECT_EQ(m_view->invalidRects().length(), 1u);
}

TEST_F(GsView, InvalidateWithoutDeviceMarksTheView) {
  m_device.release();
  // With the device gone, no update can make the view valid, so the flag is cleared by hand.
  m_view->setViewFlags(OdGsViewImpl::kInvalid, false);
  m_view->invalidate(OdGsDeviceRect{0, 0, 1, 1});
  EXPECT_NE(m_view->viewFlags() & OdGsViewImpl::kInvalid, 0u);
}

} // namespace

namespace {

TEST_F(GsView, DeviceRectangleOfTheViewAndItsPlaceOnTheDevice) {
  m_view->setViewport(OdGsDeviceRectDouble{10.5, 80.25, 60.5, 20.75});
  OdGsDeviceRect rounded;
  m_view->getViewport(rounded);
  // Halves go up: 10.5 becomes 11 and 60.5 becomes 61, while 80.25 becomes 80 and 20.75 becomes
  // 21. The corners keep the order in which they were set.
  EXPECT_EQ(rounded, (OdGsDeviceRect{11, 80, 61, 21}));
  // Minima rounded down, maxima up.
  EXPECT_EQ(m_view->viewportDcRect(), (OdGsDeviceRect{10, 20, 61, 81}));
  OdGsDevicePoint lowerLeft;
  OdGsDevicePoint upperRight;
  m_view->viewportDcCorners(lowerLeft, upperRight);
  // The corners use the rounded values, not the widened rectangle, and the lower left one keeps
  // the larger y.
  EXPECT_EQ(lowerLeft, (OdGsDevicePoint{11, 80}));
  EXPECT_EQ(upperRight, (OdGsDevicePoint{61, 21}));
  EXPECT_TRUE(m_view->isOnDevice());
  // Beyond the device's output, or without area: not on the device.
  m_view->setViewport(OdGsDeviceRect{300, 100, 400, 0});
  EXPECT_FALSE(m_view->isOnDevice());
  m_view->setViewport(OdGsDeviceRect{10, 50, 60, 50});
  EXPECT_FALSE(m_view->isOnDevice());
}

} // namespace
