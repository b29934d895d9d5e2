// The view extension of graphics views: the camera from a target and direction, render modes,
// twist, and copying a viewport record's view into a graphics view.

#include "display/bridge/tests/OdTestBridgeEngine.h"
#include "display/bridge/views/OdAbstractViewPeForGsView.h"

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>

namespace {

// Each test gets a fresh graphics view from the engine's device, and the extension found by
// casting that view. The extension takes the view as an argument on every call, so the tests can
// set something through one and read it back through the other.
class GsViewExtension : public OdTestBridgeEngine {
protected:
  GsViewExtension() : m_view(m_device->createView()), m_pe(OdAbstractViewPE::cast(m_view.get())) {}

  OdGsViewPtr m_view;
  // Must stay declared after m_view: members are initialised in declaration order, and this one is
  // cast from the view.
  OdAbstractViewPEPtr m_pe;
};

TEST_F(GsViewExtension, IsTheGraphicsViewsOwnExtension) {
  ASSERT_FALSE(m_pe.isNull());
  EXPECT_TRUE(oddbIsViewExtensionOf(m_pe.get(), u"OdAbstractViewPeForGsView"));
  // Another object is refused by name.
  EXPECT_THROW(m_pe->target(m_database.get()), OdError_NotThatKindOfClass);
}

TEST_F(GsViewExtension, SetViewKeepsTheEyeAwayFromFarTargets) {
  // Rows hold the target and direction passed in and the eye position expected back, which is
  // target plus the direction actually used.
  struct Row {
    OdGePoint3d target;
    OdGeVector3d direction;
    OdGePoint3d position;
  };
  // The length of the target (1000, 1000, 0), about 1414.2. A direction of 1e-5 is some 7e-9 of
  // it, under the 1e-7 limit, so it is stretched to this length. The unit direction put in place
  // of a zero one is about 7e-4 of it and stays as it is.
  const double far = std::sqrt(2.0) * 1000.0;
  const Row rows[] = {
      // A tiny direction at a far target is stretched to the target's distance.
      {{1000.0, 1000.0, 0.0}, {0.0, 0.0, 1e-5}, {1000.0, 1000.0, far}},
      // Near the origin it is kept.
      {{0.5, 0.0, 0.0}, {0.0, 0.0, 1e-9}, {0.5, 0.0, 1e-9}},
      {{10.0, 0.0, 0.0}, {0.0, 3.0, 4.0}, {10.0, 3.0, 4.0}},
      // A zero direction looks along +z instead of giving no camera.
      {{1000.0, 1000.0, 0.0}, {0.0, 0.0, 0.0}, {1000.0, 1000.0, 1.0}},
  };
  for (const Row& row : rows) {
    m_pe->setView(m_view.get(), row.target, row.direction, OdGeVector3d::kYAxis, 4.0, 4.0, false);
    const OdGePoint3d position = m_view->position();
    EXPECT_NEAR(position.x, row.position.x, 1e-6 * far);
    EXPECT_NEAR(position.y, row.position.y, 1e-6 * far);
    // The tolerance scales with the expected height. A fixed one such as 1e-6 would let the 1e-9
    // row pass even if the eye sat on the target.
    EXPECT_NEAR(position.z, row.position.z, row.position.z * 1e-9 + 1e-15);
    EXPECT_EQ(m_view->target(), row.target);
    EXPECT_DOUBLE_EQ(m_pe->fieldWidth(m_view.get()), 4.0);
    EXPECT_DOUBLE_EQ(m_pe->fieldHeight(m_view.get()), 4.0);
    EXPECT_EQ(m_pe->viewOffset(m_view.get()), OdGeVector2d());
  }
}

TEST_F(GsViewExtension, RenderModesOutsideTheSevenAreIgnoredAndReadAsZero) {
  m_pe->setRenderMode(m_view.get(), 3);
  EXPECT_EQ(m_view->mode(), 3);
  EXPECT_EQ(m_pe->renderMode(m_view.get()), 3);
  m_pe->setRenderMode(m_view.get(), 7);
  EXPECT_EQ(m_view->mode(), 3);
  // Set on the view directly, because the extension's setter would ignore a mode outside 0 to 6.
  m_view->setMode(OdGsView::kBoundingBox);
  EXPECT_EQ(m_pe->renderMode(m_view.get()), 0);
}

TEST_F(GsViewExtension, TwistIsMeasuredAboutTheDirection) {
  m_view->setView(OdGePoint3d(0.0, 0.0, 1.0), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 1.0, 1.0);
  EXPECT_NEAR(m_pe->viewTwist(m_view.get()), 0.0, 1e-12);
  // Up is now -x and the direction +z, so up × direction is +y. Turning from +y to the
  // perpendicular +x counter-clockwise about +z takes three quarters of a turn, hence 1.5π.
  m_view->setView(OdGePoint3d(0.0, 0.0, 1.0), OdGePoint3d::kOrigin, -OdGeVector3d::kXAxis, 1.0,
                  1.0);
  EXPECT_NEAR(m_pe->viewTwist(m_view.get()), 1.5 * std::numbers::pi, 1e-12);
}

TEST_F(GsViewExtension, CopiesAViewportRecordAndClipsAtItsEye) {
  const OdSmartPtr<OdDbViewportTableRecord> record = OdDbViewportTableRecord::createObject();
  record->setTarget(OdGePoint3d(5.0, 6.0, 0.0));
  record->setViewDirection(OdGeVector3d(0.0, 0.0, 25.0));
  record->setCenterPoint(OdGePoint2d(0.0, 0.0));
  record->setHeight(10.0);
  record->setWidth(10.0);
  record->setRenderMode(2);
  record->setFrontClipEnabled(true);
  record->setFrontClipAtEye(true);
  // This distance must not reach the view: clipping at the eye replaces it with the length of the
  // view direction, 25.
  record->setFrontClipDistance(3.0);
  record->setLowerLeftCorner(OdGePoint2d(0.0, 0.5));
  record->setUpperRightCorner(OdGePoint2d(0.5, 1.0));

  m_pe->setView(m_view.get(), record.get());

  EXPECT_EQ(m_view->target(), OdGePoint3d(5.0, 6.0, 0.0));
  EXPECT_TRUE(m_pe->direction(m_view.get()).isCodirectionalTo(OdGeVector3d::kZAxis));
  EXPECT_DOUBLE_EQ(m_view->fieldHeight(), 10.0);
  EXPECT_EQ(m_pe->renderMode(m_view.get()), 2);
  EXPECT_TRUE(m_view->isFrontClipped());
  EXPECT_DOUBLE_EQ(m_view->frontClip(), 25.0);
  EXPECT_EQ(m_pe->lowerLeftCorner(m_view.get()), OdGePoint2d(0.0, 0.5));
  EXPECT_EQ(m_pe->upperRightCorner(m_view.get()), OdGePoint2d(0.5, 1.0));
  // A graphics view holds no UCS.
  OdGePoint3d origin(1.0, 1.0, 1.0);
  // The origin starts away from zero, so the check below passes only if getUcs writes it.
  OdGeVector3d xAxis, yAxis;
  m_pe->getUcs(m_view.get(), origin, xAxis, yAxis);
  EXPECT_EQ(origin, OdGePoint3d::kOrigin);
  EXPECT_EQ(xAxis, OdGeVector3d::kXAxis);
  EXPECT_FALSE(m_pe->isUcsDefined(m_view.get()));
}

} // namespace
