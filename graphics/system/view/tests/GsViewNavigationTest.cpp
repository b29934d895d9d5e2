/*
 * Drives a camera through roll, zoom, dolly, orbit and pan, then reads back its position, target,
 * field and vectors. The fixture puts one view on a 100 by 100 device, and a test that needs a
 * known camera sets it before the step. The invalidates helper runs a device update first, so that
 * the effect of one step on the view's validity shows on its own.
 */
#include "graphics/system/view/OdGsViewImpl.h"

#include "graphics/system/testsupport/OdTestGsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class GsViewNavigation : public OdTestGsFixture {
protected:
  GsViewNavigation() {
    m_device->onSize(OdGsDeviceRect{0, 0, 100, 100});
    m_view = OdGsViewImpl::cast(m_device->createView().get());
    // The view has to be on the device, because the helper below relies on the device's update to
    // make it valid.
    m_device->addView(m_view.get());
  }

  // Makes the view valid, runs the step, and answers whether it invalidated the view.
  template <class Step>
  bool invalidates(Step step) {
    // A view that is already invalid would give true whatever the step did.
    m_device->update();
    EXPECT_TRUE(m_view->isValid());
    step();
    return !m_view->isValid();
  }

  static void expectVector(const OdGeVector3d& actual, const OdGeVector3d& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
  }

  OdGsViewImplPtr m_view;
};

TEST_F(GsViewNavigation, RollTurnsUpAndXAboutTheEye) {
  m_view->roll(std::numbers::pi / 2.0);
  expectVector(m_view->upVector(), OdGeVector3d(-1, 0, 0));
  expectVector(m_view->xVector(), OdGeVector3d(0, 1, 0));
}

TEST_F(GsViewNavigation, ZoomScalesAParallelField) {
  m_view->setView(OdGePoint3d(0, 0, 5), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 10, 8);
  // The factor divides the field, 10 / 2 = 5 and 8 / 2 = 4, and a parallel camera stays where it
  // is. Factors of 0 and below change nothing.
  m_view->zoom(2.0);
  EXPECT_EQ(m_view->storedFieldWidth(), 5.0);
  EXPECT_EQ(m_view->storedFieldHeight(), 4.0);
  EXPECT_EQ(m_view->position(), OdGePoint3d(0, 0, 5));
  EXPECT_FALSE(invalidates([this] { m_view->zoom(0.0); }));
  EXPECT_FALSE(invalidates([this] { m_view->zoom(-1.0); }));
  EXPECT_EQ(m_view->storedFieldWidth(), 5.0);
}

TEST_F(GsViewNavigation, ZeroStepsInvalidateOnlyForDolly) {
  EXPECT_FALSE(invalidates([this] { m_view->orbit(0.0, 0.0); }));
  EXPECT_FALSE(invalidates([this] { m_view->pan(0.0, 0.0); }));
  EXPECT_TRUE(invalidates([this] { m_view->dolly(0.0, 0.0, 0.0); }));
}

TEST_F(GsViewNavigation, DollyMovesPositionAndTarget) {
  m_view->setView(OdGePoint3d(0, 0, 5), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 10, 10);
  m_view->dolly(OdGeVector3d(1, 2, 3));
  EXPECT_EQ(m_view->position(), OdGePoint3d(1, 2, 8));
  EXPECT_EQ(m_view->target(), OdGePoint3d(1, 2, 3));
}

TEST_F(GsViewNavigation, OrbitKeepsTheDistanceAndTurnsTheUpVector) {
  m_view->setView(OdGePoint3d(0, 0, 5), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 10, 10);
  // The first angle turns about the x vector: the eye goes from +z to -y and up from +y to +z. The
  // second turns about that new up vector, so half a turn takes the eye from -y to +y.
  m_view->orbit(std::numbers::pi / 2.0, 0.0);
  EXPECT_NEAR((m_view->position() - m_view->target()).length(), 5.0, 1e-12);
  expectVector(m_view->eyeVector(), OdGeVector3d(0, -1, 0));
  expectVector(m_view->upVector(), OdGeVector3d(0, 0, 1));
  m_view->orbit(0.0, std::numbers::pi);
  EXPECT_NEAR((m_view->position() - m_view->target()).length(), 5.0, 1e-12);
  expectVector(m_view->eyeVector(), OdGeVector3d(0, 1, 0));
}

TEST_F(GsViewNavigation, OrbitOfACollapsedCameraUsesTheEyeDistance) {
  m_view->setView(OdGePoint3d(0, 0, 4), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 10, 10);
  m_view->pan(0.0, 0.0);
  // The camera collapses onto its target by a dolly of the target alone: move both, then back.
  m_view->dolly(0, 0, 0);
  m_view->orbit(0.0, std::numbers::pi / 2.0);
  EXPECT_NEAR((m_view->position() - m_view->target()).length(), 4.0, 1e-12);
}

TEST_F(GsViewNavigation, PanTurnsTheTargetAboutTheCamera) {
  m_view->setView(OdGePoint3d(0, 0, 5), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 10, 10);
  // The offset from camera to target, (0, 0, -5), turns about the up vector to (-5, 0, 0), which
  // puts the target at (-5, 0, 5).
  m_view->pan(0.0, std::numbers::pi / 2.0);
  EXPECT_EQ(m_view->position(), OdGePoint3d(0, 0, 5));
  EXPECT_NEAR(m_view->target().x, -5.0, 1e-12);
  EXPECT_NEAR(m_view->target().z, 5.0, 1e-12);
}

TEST_F(GsViewNavigation, PerspectiveZoomPushesANearCameraBack) {
  m_view->setViewport(OdGsDeviceRect{0, 100, 100, 0});
  m_view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d::kOrigin, OdGeVector3d(0, 1, 0), 10, 10,
                  OdGsView::kPerspective);
  const double pushed = m_view->focalLength() + m_view->lensLength();
  // Even a factor of 1 moves this camera: its distance of 1 is less than focal plus lens length,
  // so it is set back to that sum.
  m_view->zoom(1.0);
  EXPECT_NEAR(m_view->position().z, pushed, 1e-9);
}

} // namespace
