/*
 * Checks culling volumes against geometry worked out by hand and against drawn pixels. The fixture
 * makes each volume through its class descriptor, so the tests run on the registered
 * implementation, then places it with init and asks for the status of boxes, spheres and oriented
 * boxes. Later tests go through views, which take up a volume in setView while the device flag
 * kCullingVolumes is on, so the flag has to be set before the camera changes. The last test draws
 * one scene without and with culling, compares the images, and checks each entity against an
 * independent corner test.
 */
#include "graphics/system/culling/OdGsCullingVolume.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The corners have to be given as minimum first, then maximum; nothing here sorts them.
OdGsCullingBox box(double x0, double y0, double z0, double x1, double y1, double z1) {
  return OdGsCullingBox(OdGeExtents3d(OdGePoint3d(x0, y0, z0), OdGePoint3d(x1, y1, z1)));
}

class GsCulling : public OdTestGsFixture {
protected:
  // The descriptor belongs to the abstract class, yet createInstance has to yield the
  // implementation. The downcast gives the tests access to planeCount, isPlaneEnabled and plane,
  // which the abstract class lacks.
  static OdSmartPtr<OdGsFrustumCullingVolumeImpl> frustum() {
    OdRxObjectPtr made = OdGsFrustumCullingVolume::classDescriptor()->createInstance();
    return OdSmartPtr<OdGsFrustumCullingVolumeImpl>(
        dynamic_cast<OdGsFrustumCullingVolumeImpl*>(made.get()));
  }
  static OdSmartPtr<OdGsOrthoCullingVolumeImpl> ortho() {
    OdRxObjectPtr made = OdGsOrthoCullingVolume::classDescriptor()->createInstance();
    return OdSmartPtr<OdGsOrthoCullingVolumeImpl>(
        dynamic_cast<OdGsOrthoCullingVolumeImpl*>(made.get()));
  }
  // A frustum looking down -z from (0, 0, 10), 90 degrees wide and high, near 1, far 100.
  static OdSmartPtr<OdGsFrustumCullingVolumeImpl> lookingDown(OdUInt32 planes) {
    // With a half angle of 45 degrees the half width equals the distance from the eye, which makes
    // the expected limits easy to work out: 10 at z = 0, 11 at z = -1.
    auto volume = frustum();
    volume->init(OdGePoint3d(0, 0, 10), -OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, kPi / 2.0, 1.0,
                 planes, 1.0, 100.0);
    return volume;
  }
};

TEST_F(GsCulling, VolumeTypesAndClasses) {
  ASSERT_FALSE(ortho().isNull());
  ASSERT_FALSE(frustum().isNull());
  EXPECT_EQ(ortho()->volumeType(), 0);
  EXPECT_EQ(frustum()->volumeType(), 1);
  EXPECT_EQ(OdGsOrthoCullingVolume::classDescriptor()->parentClass(),
            OdGsCullingVolume::classDescriptor());
  // A new frustum has no planes: everything is visible and inside.
  EXPECT_EQ(frustum()->classify(box(0, 0, 0, 1, 1, 1)), 2);
  EXPECT_TRUE(frustum()->intersects(box(0, 0, 0, 1, 1, 1)));
  // Copying across kinds is refused.
  auto volume = ortho();
  // FAIL() returns from the test rather than throwing, so a copy that wrongly succeeds can't end
  // up in the handler below.
  try {
    volume->copyFromObject(frustum().get());
    FAIL();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
}

TEST_F(GsCulling, FrustumPlanesAndCounts) {
  // Nine planes are asked for and six are expected: the count is capped at the size of the plane
  // arrays.
  auto nine = lookingDown(9);
  EXPECT_EQ(nine->planeCount(), 6u);
  for (int index = 0; index < 6; ++index)
    EXPECT_TRUE(nine->isPlaneEnabled(index)) << index;
  // Plane 0 is the bottom: its normal points up, into the volume.
  EXPECT_GT(nine->plane(0).normal().y, 0.5);
  // Planes 1, 2 and 3 are the right, top and left sides. Their normals point inwards as well, and
  // at 45 degrees the tested component has a magnitude of about 0.707, well clear of the 0.5
  // limit.
  EXPECT_LT(nine->plane(1).normal().x, -0.5);
  EXPECT_LT(nine->plane(2).normal().y, -0.5);
  EXPECT_GT(nine->plane(3).normal().x, 0.5);

  // Four planes: a box nearer than the near plane, or beyond the far plane, is still visible.
  auto four = lookingDown(4);
  // The near plane lies at z = 10 - 1 = 9, so this box is between it and the eye. At z = 9.8 the
  // half width is 0.2, so its 0.1 stays within the four sides.
  const OdGsCullingBox nearBox = box(-0.1, -0.1, 9.5, 0.1, 0.1, 9.8);
  // The far plane lies at z = 10 - 100 = -90, a hundred units before this box begins.
  const OdGsCullingBox farBox = box(-1, -1, -200, 1, 1, -190);
  EXPECT_TRUE(four->intersects(nearBox));
  EXPECT_TRUE(four->intersects(farBox));
  EXPECT_FALSE(nine->intersects(nearBox));
  EXPECT_FALSE(nine->intersects(farBox));
}

TEST_F(GsCulling, DegenerateSidesAreDisabled) {
  auto volume = frustum();
  // No opening: every near corner is the near centre, the side edges have no length.
  volume->init(OdGePoint3d(0, 0, 10), -OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 0.0, 1.0, 6, 1.0,
               100.0);
  // A side plane needs an edge of some length to define it, so all four sides have to be switched
  // off rather than keep a meaningless normal.
  for (int index = 0; index < 4; ++index)
    EXPECT_FALSE(volume->isPlaneEnabled(index)) << index;
  // The near plane comes from the view direction and stays usable. The box below is far off the
  // axis, but with the sides off only depth counts, and z from 0 to 1 lies between the planes at 9
  // and -90.
  EXPECT_TRUE(volume->isPlaneEnabled(4));
  EXPECT_EQ(volume->classify(box(50, 50, 0, 51, 51, 1)), 2);
}

TEST_F(GsCulling, ClassificationAgainstPlanes) {
  auto volume = lookingDown(6);
  // The status is the value classify must return; the loop derives the expected answer of
  // intersects from it.
  struct Case {
    const char* name;
    OdGsCullingBox primitive;
    OdInt32 status;
  };
  // At z = 0 (10 below the eye) the frustum spans -10..10 in x and y.
  const Case cases[] = {
      {"inside", box(-1, -1, -1, 1, 1, 1), 2},
      {"outside to the right", box(20, -1, -1, 22, 1, 1), 0},
      {"crossing the right side", box(9, -1, 0, 11, 1, 0), 1},
      {"touching the far plane from inside", box(-1, -1, -90, 1, 1, 0), 2},
      {"touching the far plane from outside", box(-1, -1, -95, 1, 1, -90), 1},
  };
  // Both methods are asked about each box, as they must agree: intersects is true for crossing and
  // inside alike. The boxes that touch the far plane at z = -90 show that a corner on a plane
  // counts as within it, so one is fully inside and the other crosses.
  for (const Case& each : cases) {
    EXPECT_EQ(volume->classify(each.primitive), each.status) << each.name;
    EXPECT_EQ(volume->intersects(each.primitive), each.status != 0) << each.name;
  }

  // Spheres: a centre exactly its radius behind a plane is not outside.
  const OdGsCullingSphere behind(OdGeSphere(1.0, OdGePoint3d(0, 0, -91)));
  EXPECT_EQ(volume->classify(behind), 1);
  // This centre is exactly one radius in front of the far plane at -90, which is enough to be
  // wholly inside. The next sphere, two units behind the plane with radius 1, is wholly outside.
  const OdGsCullingSphere inside(OdGeSphere(1.0, OdGePoint3d(0, 0, -89)));
  EXPECT_EQ(volume->classify(inside), 2);
  const OdGsCullingSphere away(OdGeSphere(1.0, OdGePoint3d(0, 0, -92)));
  EXPECT_EQ(volume->classify(away), 0);

  // Oriented boxes: one turned 45 degrees about z.
  const OdGsCullingOrientedBox turned(OdGeBoundBlock3d(
      OdGePoint3d(0, -1, 0), OdGeVector3d(1, 1, 0), OdGeVector3d(-1, 1, 0), OdGeVector3d(0, 0, 1)));
  // The block has its corners at (0, -1), (1, 0), (0, 1) and (-1, 0) and rises from z = 0 to 1,
  // where the half width is still 9.
  EXPECT_EQ(volume->classify(turned), 2);
  const OdGsCullingOrientedBox farOff(OdGeBoundBlock3d(
      OdGePoint3d(40, 0, 0), OdGeVector3d(1, 1, 0), OdGeVector3d(-1, 1, 0), OdGeVector3d(0, 0, 1)));
  // The smallest x of this block is 40 - 1 = 39, far beyond the half width of 10 at z = 0.
  EXPECT_EQ(volume->classify(farOff), 0);
}

TEST_F(GsCulling, OrthographicForms) {
  auto volume = ortho();
  // Centre (5, 5) with width 10 and height 6 gives x from 0 to 10 and y from 2 to 8.
  volume->init(OdGePoint3d(5, 5, 3), -OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 10, 6);
  EXPECT_EQ(volume->form(), OdGsOrthoCullingVolumeImpl::kPlan);
  OdGePoint2d lo, hi;
  volume->rectangle(lo, hi);
  EXPECT_EQ(lo, OdGePoint2d(0, 2));
  EXPECT_EQ(hi, OdGePoint2d(10, 8));
  // The box reaches from z = -100 to 100 and is still inside, because depth plays no part in the
  // test.
  EXPECT_EQ(volume->classify(box(1, 3, -100, 2, 4, 100)), 2);
  EXPECT_EQ(volume->classify(box(-1, 3, 0, 2, 4, 0)), 1);
  EXPECT_EQ(volume->classify(box(11, 3, 0, 12, 4, 0)), 0);
  EXPECT_EQ(volume->classify(OdGsCullingSphere(OdGeSphere(1.0, OdGePoint3d(5, 5, 50)))), 2);
  // The sphere spans x from 9.5 to 11.5 and so straddles the right edge at 10. The next one starts
  // at x = 11 and misses it.
  EXPECT_EQ(volume->classify(OdGsCullingSphere(OdGeSphere(1.0, OdGePoint3d(10.5, 5, 0)))), 1);
  EXPECT_EQ(volume->classify(OdGsCullingSphere(OdGeSphere(1.0, OdGePoint3d(12, 5, 0)))), 0);

  // Looking along +z with up -y is plan form too; a tilt makes the oriented form.
  volume->init(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, -OdGeVector3d::kYAxis, 2, 2);
  EXPECT_EQ(volume->form(), OdGsOrthoCullingVolumeImpl::kPlan);
  // Direction and up vector are perpendicular (1 - 1 = 0) but neither is along z, so the region
  // can't be held as an x, y rectangle.
  volume->init(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, -1), OdGeVector3d(0, 1, 1), 2, 2);
  // For the first box below, the position along the up direction is (y + z) / sqrt(2), which runs
  // from 0 to about 0.14 and stays within the half height of 1, although the box lies some 42
  // units away along the view direction.
  EXPECT_EQ(volume->form(), OdGsOrthoCullingVolumeImpl::kOriented);
  // Unbounded in depth: the rectangle spans x -1..1 and the tilted up direction.
  EXPECT_EQ(volume->classify(box(-0.5, 30, -30, 0.5, 30.1, -29.9)), 2);
  // This box is rejected by x alone: 3 to 4 is beyond the half width of 1.
  EXPECT_EQ(volume->classify(box(3, 0, 0, 4, 0.1, 0.1)), 0);
}

TEST_F(GsCulling, OrthographicTransforms) {
  auto volume = ortho();
  volume->init(OdGePoint3d(5, 5, 0), -OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 10, 10);
  // The rectangle 0 to 10 on both axes moves to x 10 to 20 and y 20 to 30, and the z part of the
  // shift goes into the elevation.
  volume->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 20, 30)));
  EXPECT_EQ(volume->form(), OdGsOrthoCullingVolumeImpl::kPlan);
  OdGePoint2d lo, hi;
  volume->rectangle(lo, hi);
  EXPECT_EQ(lo, OdGePoint2d(10, 20));
  EXPECT_EQ(hi, OdGePoint2d(20, 30));
  EXPECT_EQ(volume->elevation(), 30.0);

  // A half turn about z negates x and y, which swaps the corners: (10, 20) becomes (-10, -20), now
  // the maximum. The rectangle has to be put back in order, and the comparison uses a tolerance
  // because kPi is rounded.
  volume->transformBy(OdGeMatrix3d::rotation(kPi, OdGeVector3d::kZAxis));
  EXPECT_EQ(volume->form(), OdGsOrthoCullingVolumeImpl::kPlan);
  volume->rectangle(lo, hi);
  EXPECT_TRUE(lo.isEqualTo(OdGePoint2d(-20, -30)));
  EXPECT_TRUE(hi.isEqualTo(OdGePoint2d(-10, -20)));

  // A quarter turn leaves the plan form even though the sides are still parallel to the axes.
  volume->transformBy(OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis));
  EXPECT_EQ(volume->form(), OdGsOrthoCullingVolumeImpl::kOriented);
  // Rotated back by -90 degrees: the block is a box again, the form stays oriented.
  volume->transformBy(OdGeMatrix3d::rotation(-kPi / 2.0, OdGeVector3d::kZAxis));
  EXPECT_EQ(volume->form(), OdGsOrthoCullingVolumeImpl::kOriented);
  EXPECT_TRUE(volume->block().isBox());
  // After turning there and back the region is again x -20 to -10 and y -30 to -20, so the answers
  // must match those of the plan form.
  EXPECT_EQ(volume->classify(box(-19, -29, 0, -11, -21, 0)), 2);
}

TEST_F(GsCulling, ViewsBuildVolumesWithDeviceFlag) {
  OdGsViewImplPtr view = addView(OdGsDeviceRect{0, 100, 100, 0});
  // The device flag is off here, so the view gets no volume. Without one both tests must report
  // everything as visible, even a box far outside the field.
  view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
  EXPECT_FALSE(view->hasCullingVolume());
  EXPECT_TRUE(view->cullingVolumeQuickTest(box(100, 100, 0, 101, 101, 0)));
  EXPECT_EQ(view->cullingVolumeTest(box(100, 100, 0, 101, 101, 0)), 2);

  m_device->setFlags(OdGsBaseVectorizeDevice::kCullingVolumes, true);
  // The field height changes from 10 to 12 so that this counts as a new camera; that is when the
  // view follows the device flag.
  view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 12);
  ASSERT_TRUE(view->hasCullingVolume());
  EXPECT_EQ(view->cullingVolume()->volumeType(), 0);
  // The volume covers x 0 to 10 and y -1 to 11, so a box at 100 is out.
  EXPECT_FALSE(view->cullingVolumeQuickTest(box(100, 100, 0, 101, 101, 0)));
  EXPECT_EQ(view->cullingVolumeTest(box(4, 4, 0, 6, 6, 0)), 2);
  // The volume moves to x 100 to 110 and y 99 to 111, while the camera stays where it is. The same
  // box that was rejected above is now within it.
  view->transformCullingVolume(OdGeMatrix3d::translation(OdGeVector3d(100, 100, 0)));
  EXPECT_TRUE(view->cullingVolumeQuickTest(box(100, 100, 0, 101, 101, 0)));

  // The new projection builds a frustum in place of the shifted rectangle. Nothing of the earlier
  // translation may remain, so the box around the target is visible again.
  view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 12,
                OdGsView::kPerspective);
  ASSERT_TRUE(view->hasCullingVolume());
  EXPECT_EQ(view->cullingVolume()->volumeType(), 1);
  EXPECT_TRUE(view->cullingVolumeQuickTest(box(4, 4, 0, 6, 6, 0)));
  EXPECT_FALSE(view->cullingVolumeQuickTest(box(500, 500, 0, 501, 501, 0)));

  m_device->setFlags(OdGsBaseVectorizeDevice::kCullingVolumes, false);
  // Clearing the flag alone doesn't show yet; the volume has to be gone after the next change of
  // camera.
  view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
  EXPECT_FALSE(view->hasCullingVolume());
}

TEST_F(GsCulling, ALayoutViewportTakesTheHelperVolume) {
  m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
  m_device->setFlags(OdGsBaseVectorizeDevice::kCullingVolumes, true);
  // A view of the client flags on the rectangle, looking down at the centre with the field.
  auto makeView = [this](OdUInt32 flags, const OdGsDeviceRect& rect, double centre, double field) {
    OdGsClientViewInfo info;
    info.viewportFlags = flags;
    OdGsViewImplPtr view = OdGsViewImpl::cast(m_device->createView(&info).get());
    m_device->addView(view.get());
    view->setViewport(rect);
    view->setView(OdGePoint3d(centre, centre, 10), OdGePoint3d(centre, centre, 0),
                  OdGeVector3d(0, 1, 0), field, field);
    return view;
  };
  // The helper view is made and added first, so it is already on the device when the dependent
  // viewport sets its camera.
  OdGsViewImplPtr helper =
      makeView(OdGsClientViewInfo::kHelperView, OdGsDeviceRect{0, 100, 100, 0}, 5, 10);
  ASSERT_TRUE(helper->hasCullingVolume());
  // The viewport shows 20 model units on 50 pixels, or 0.4 units per pixel. The helper's 100
  // pixels therefore cover 40 units around the centre at 50, which gives the 30 to 70 tested
  // below.
  OdGsViewImplPtr viewport =
      makeView(OdGsClientViewInfo::kDependentViewport, OdGsDeviceRect{25, 75, 75, 25}, 50, 20);
  ASSERT_TRUE(viewport->hasCullingVolume());
  // The helper's whole screen, seen through the viewport's camera: model 30 to 70.
  EXPECT_EQ(viewport->cullingVolumeTest(box(41, 41, 0, 59, 59, 0)), 2);
  // This box lies outside the viewport's own field of 40 to 60. It is inside because the volume is
  // taken from the helper's larger screen.
  EXPECT_EQ(viewport->cullingVolumeTest(box(31, 31, 0, 32, 32, 0)), 2);
  EXPECT_EQ(viewport->cullingVolumeTest(box(69, 50, 0, 71, 51, 0)), 1);
  EXPECT_EQ(viewport->cullingVolumeTest(box(75, 75, 0, 76, 76, 0)), 0);
  EXPECT_NE(viewport->viewFlags() & OdGsViewImpl::kCullingCoversView, 0u);
}

// Whether some side plane of the view has every corner of the box outside it: parallel views
// by the field rectangle in eye coordinates, perspective views by the four planes through the
// eye at the field's opening angles.
bool outsideByBruteForce(const OdGsViewImpl& view, const OdGeExtents3d& box) {
  const OdGeVector3d eyeUnit = view.eyeVector().normal();
  const OdGeVector3d up = view.upVector().normal();
  // The eye vector points from the target towards the eye, so up x eye gives right: for a view
  // from above, y x z = x.
  const OdGeVector3d right = up.crossProduct(eyeUnit);
  const double halfW = view.fieldWidth() / 2.0;
  const double halfH = view.fieldHeight() / 2.0;
  const double focal = view.focalLength();
  const OdGePoint3d eye = view.target() + eyeUnit * focal;
  // Each entry stays true while all corners so far lie beyond that side; a single corner on or
  // within the side clears it for good.
  bool out[4] = {true, true, true, true}; // right, left, top, bottom
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of the corner number choose minimum or maximum for x, y and z, which gives
    // all eight combinations.
    const OdGePoint3d p((corner & 1) ? box.maxPoint().x : box.minPoint().x,
                        (corner & 2) ? box.maxPoint().y : box.minPoint().y,
                        (corner & 4) ? box.maxPoint().z : box.minPoint().z);
    double x = 0, y = 0, limitX = halfW, limitY = halfH;
    if (view.isPerspective()) {
      const OdGeVector3d d = p - eye;
      // The eye vector points backwards, hence the minus: the distance is positive in front of the
      // eye. The limits grow with it, so a half width of 50 at a focal length of 80 gives a limit
      // of 25 at distance 40.
      const double forward = -d.dotProduct(eyeUnit);
      x = d.dotProduct(right);
      y = d.dotProduct(up);
      limitX = forward * halfW / focal;
      limitY = forward * halfH / focal;
    } else {
      const OdGeVector3d d = p - view.target();
      x = d.dotProduct(right);
      y = d.dotProduct(up);
    }
    out[0] = out[0] && x > limitX;
    out[1] = out[1] && x < -limitX;
    out[2] = out[2] && y > limitY;
    out[3] = out[3] && y < -limitY;
  }
  // One side that excludes every corner is enough. A box spread beyond two sides, but wholly
  // beyond neither, counts as visible, as it does in a test plane by plane.
  return out[0] || out[1] || out[2] || out[3];
}

// A block of 12 x 12 squares of side 6 every 15 units from (-40, -40), cached in a model, in a
// square view of world (0, 0)-(100, 100) on a 100 x 100 device.
TEST_F(GsCulling, AViewCullsTheCachedEntitiesThePlanesPutOutside) {
  OdStaticRxObject<OdTestGiContext> context;
  OdStaticRxObject<OdGsBaseModel> model;
  m_device->setUserGiContext(&context);
  m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
  OdGsViewImplPtr view = addView(OdGsDeviceRect{0, 100, 100, 0});
  std::vector<OdTestGsDrawablePtr> entities;
  // The index gives column i % 12 and row i / 12. Positions run from -40 to -40 + 15 * 11 = 125 on
  // both axes, so squares fall within and beyond the view of 0 to 100.
  for (int i = 0; i < 144; ++i)
    entities.push_back(odTestGsSquareEntity(
        OdGePoint3d(-40.0 + 15.0 * (i % 12), -40.0 + 15.0 * (i / 12), 0.0), 6));
  OdTestGsDrawablePtr block = odTestGsBlockOf(entities);
  view->add(block.get(), &model);

  for (const OdGsView::Projection projection : {OdGsView::kParallel, OdGsView::kPerspective}) {
    // In perspective the height sets the opening: a field of 100 seen from 80 away opens by 2 *
    // atan(50 / 80), about 64 degrees.
    const double height = projection == OdGsView::kParallel ? 1.0 : 80.0;
    // Set twice so that the camera changes and the volume follows the device flag.
    const auto setView = [&] {
      view->setView(OdGePoint3d(0, 0, height), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 1, 1,
                    projection);
      view->setView(OdGePoint3d(50, 50, height), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100,
                    100, projection);
    };
    // The image without culling comes first and serves as the reference for the second run.
    m_device->setFlags(OdGsBaseVectorizeDevice::kCullingVolumes, false);
    setView();
    view->invalidate();
    m_device->update();
    OdTestRasterizer unculled(100, 100);
    m_device->paint(unculled);

    m_device->setFlags(OdGsBaseVectorizeDevice::kCullingVolumes, true);
    setView();
    ASSERT_TRUE(view->hasCullingVolume());
    view->invalidate();
    m_device->update();
    OdTestRasterizer culled(100, 100);
    m_device->paint(culled);
    // Culling may save work but must not change the picture, so every pixel has to match.
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        ASSERT_EQ(culled.pixel(x, y), unculled.pixel(x, y)) << projection << " " << x << "," << y;

    int outside = 0;
    for (int i = 0; i < 144; ++i) {
      const auto* node = dynamic_cast<OdGsEntityNode*>(entities[std::size_t(i)]->gsNode());
      ASSERT_NE(node, nullptr);
      // The extents come from the node that the updates above filled, so they are what the view
      // itself can cull by.
      OdGeExtents3d extents;
      ASSERT_TRUE(node->extents(extents));
      const bool expectedOutside = outsideByBruteForce(*view, extents);
      outside += expectedOutside ? 1 : 0;
      EXPECT_EQ(view->cullingVolumeQuickTest(OdGsCullingBox(extents)), !expectedOutside)
          << projection << " " << i;
      EXPECT_EQ(view->cullingVolumeTest(OdGsCullingBox(extents)) == 0, expectedOutside)
          << projection << " " << i;
    }
    // Both limits keep the comparison meaningful: of the 144 squares a fair number must be outside
    // and a fair number visible, or a volume giving one constant answer could pass.
    EXPECT_GT(outside, 20) << projection;
    EXPECT_LT(outside, 120) << projection;
  }
  // The model and the context are local to this test, while the device belongs to the fixture. The
  // view must drop the block, the model its nodes and the device the context before they go out of
  // scope.
  view->eraseAll();
  model.deleteAllNodes();
  m_device->setUserGiContext(nullptr);
}

} // namespace
