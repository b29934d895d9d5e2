#include "graphics/system/query/OdGsViewQueryShape.h"

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "spatialindex/OdSiShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 100 x 100 device with a plan view of world (0, 0)-(10, 10): ten pixels to the unit.
class GsQueryShape : public OdTestGsFixture {
protected:
  GsQueryShape() {
    m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
    m_view = addView(OdGsDeviceRect{0, 100, 100, 0});
    m_view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
  }

  static OdGeExtents3d box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return OdGeExtents3d(OdGePoint3d(x0, y0, z0), OdGePoint3d(x1, y1, z1));
  }
  const OdSiShape& shapeOf(const OdGeExtents3d& extents, OdUInt32 count = 0,
                           const OdGePoint2d* points = nullptr) {
    return odgsViewQueryShape(m_storage, *m_view, extents, count, points);
  }

  OdGsViewImplPtr m_view;
  OdGsQueryShapeStorage m_storage;
};

TEST_F(GsQueryShape, EmptyExtentsAndImpossibleDepthsGiveTheFixedShapes) {
  EXPECT_EQ(&shapeOf(OdGeExtents3d()), &OdSi::OverallSpace::instance());
  const OdGeExtents3d flat = box(2, 2, 0, 4, 4, 0);
  // Front clip behind the back clip.
  m_view->setEnableFrontClip(true);
  m_view->setFrontClip(-1);
  m_view->setEnableBackClip(true);
  m_view->setBackClip(1);
  EXPECT_EQ(&shapeOf(flat), &OdSi::NoSpace::instance());
  // Extents wholly behind the back clip.
  m_view->setFrontClip(5);
  m_view->setBackClip(1);
  EXPECT_EQ(&shapeOf(flat), &OdSi::NoSpace::instance());
  EXPECT_NE(&shapeOf(box(2, 2, 2, 4, 4, 3)), &OdSi::NoSpace::instance());
}

TEST_F(GsQueryShape, APlanViewGivesTheExtentsOrTheirPartInTheField) {
  const OdGeExtents3d inside = box(2, 3, 0, 4, 6, 1);
  const OdSiShape& whole = shapeOf(inside);
  ASSERT_EQ(&whole, &m_storage.box);
  EXPECT_TRUE(m_storage.box.isBox());
  EXPECT_TRUE(m_storage.box.minPoint().isEqualTo(inside.minPoint()));
  EXPECT_TRUE(m_storage.box.maxPoint().isEqualTo(inside.maxPoint()));

  // Extents reaching beyond the field are narrowed to it.
  const OdSiShape& part = shapeOf(box(-20, 2, 0, 30, 4, 0));
  ASSERT_EQ(&part, &m_storage.box);
  EXPECT_NEAR(m_storage.box.minPoint().x, 0, 1e-9);
  EXPECT_NEAR(m_storage.box.maxPoint().x, 10, 1e-9);
  EXPECT_NEAR(m_storage.box.minPoint().y, 2, 1e-9);
  // Extents outside the field meet nothing.
  EXPECT_EQ(&shapeOf(box(20, 20, 0, 30, 30, 0)), &OdSi::NoSpace::instance());
}

TEST_F(GsQueryShape, AnAreaGrowsByOnePixelAndComesFromDevicePoints) {
  const OdGeExtents3d all = box(0, 0, 0, 10, 10, 0);
  // A one-pixel area at the centre (eye coordinates are centred on the target).
  const OdGePoint2d point(0, 0);
  ASSERT_EQ(&shapeOf(all, 1, &point), &m_storage.box);
  EXPECT_NEAR(m_storage.box.maxPoint().x - m_storage.box.minPoint().x, 0.2, 1e-9);
  EXPECT_NEAR(m_storage.box.minPoint().x, 4.9, 1e-9);

  // Device pixels (20, 30)-(40, 10) are world x 2 to 4, y 7 to 9; grown by a pixel.
  const OdGsDevicePoint corners[2] = {{20, 30}, {40, 10}};
  ASSERT_EQ(&odgsViewQueryShapeFromDevicePoints(m_storage, *m_view, all, 2, corners),
            &m_storage.box);
  EXPECT_NEAR(m_storage.box.minPoint().x, 1.9, 1e-9);
  EXPECT_NEAR(m_storage.box.maxPoint().x, 4.1, 1e-9);
  EXPECT_NEAR(m_storage.box.minPoint().y, 6.9, 1e-9);
  EXPECT_NEAR(m_storage.box.maxPoint().y, 9.1, 1e-9);
}

TEST_F(GsQueryShape, AnOrientedBoxIsNarrowedInItsOwnCoordinates) {
  // A box turned 45 degrees about z, narrowed to extents that cut its middle.
  const double h = std::sqrt(0.5);
  OdSi::BBox turned;
  turned.set(OdGePoint3d(0, 0, 0), OdGeVector3d(10 * h, 10 * h, 0),
             OdGeVector3d(-10 * h, 10 * h, 0), OdGeVector3d(0, 0, 1));
  ASSERT_FALSE(turned.isBox());
  odgsNarrowBoxToExtents(box(-100, -100, 0, 100, 100, 0.5), turned);
  OdGePoint3d base;
  OdGeVector3d axes[3];
  turned.get(base, axes[0], axes[1], axes[2]);
  EXPECT_NEAR(axes[0].length(), 10, 1e-9);
  EXPECT_NEAR(axes[2].length(), 0.5, 1e-9);
  // Disjoint extents leave the box as it was.
  odgsNarrowBoxToExtents(box(100, 100, 5, 200, 200, 6), turned);
  turned.get(base, axes[0], axes[1], axes[2]);
  EXPECT_NEAR(axes[2].length(), 0.5, 1e-9);
}

TEST_F(GsQueryShape, APerspectiveViewQueriesWithAFrustum) {
  m_view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10,
                  OdGsView::kPerspective);
  ASSERT_TRUE(m_view->isPerspective());
  // A small box at the target is inside: all space.
  EXPECT_EQ(&shapeOf(box(4.9, 4.9, 0, 5.1, 5.1, 0)), &OdSi::OverallSpace::instance());
  // Far to the side: nothing.
  EXPECT_EQ(&shapeOf(box(500, 500, 0, 501, 501, 0)), &OdSi::NoSpace::instance());
  // Straddling the side of the view: the frustum itself.
  const OdSiShape& frustum = shapeOf(box(-500, 4, 0, 5, 6, 0));
  ASSERT_EQ(&frustum, &m_storage.volume);
  EXPECT_EQ(m_storage.volume.planeCount(), 6u);
  EXPECT_TRUE(frustum.intersects(box(4, 4, 0, 6, 6, 0), false, OdGeTol()));
  EXPECT_FALSE(frustum.intersects(box(-500, 4, 0, -490, 6, 0), false, OdGeTol()));
}

} // namespace

namespace {

TEST_F(GsQueryShape, AnAreaIsCutToThePartOfTheViewStillToBeRedrawn) {
  OdGePoint2d result[2];
  m_device->m_partialUpdate = true;
  EXPECT_FALSE(odgsClipAreaToUpdate(*m_view, 0, nullptr, result)); // an invalid view: all of it
  m_device->update();
  EXPECT_FALSE(odgsClipAreaToUpdate(*m_view, 0, nullptr, result)); // nothing to redraw
  m_device->invalidate(OdGsDeviceRect{0, 50, 50, 0});              // the upper-left quarter
  ASSERT_TRUE(odgsClipAreaToUpdate(*m_view, 0, nullptr, result));
  EXPECT_TRUE(result[0].isEqualTo(OdGePoint2d(-5, 0)));
  EXPECT_TRUE(result[1].isEqualTo(OdGePoint2d(0, 5)));

  const OdGePoint2d across[2] = {OdGePoint2d(2, 2), OdGePoint2d(-1, -1)};
  ASSERT_TRUE(odgsClipAreaToUpdate(*m_view, 2, across, result));
  EXPECT_TRUE(result[0].isEqualTo(OdGePoint2d(-1, 0)));
  EXPECT_TRUE(result[1].isEqualTo(OdGePoint2d(0, 2)));
  const OdGePoint2d outside[2] = {OdGePoint2d(1, -4), OdGePoint2d(3, -2)};
  EXPECT_FALSE(odgsClipAreaToUpdate(*m_view, 2, outside, result));
  const OdGePoint2d touching[2] = {OdGePoint2d(0, 1), OdGePoint2d(3, 3)}; // at the edge x = 0
  ASSERT_TRUE(odgsClipAreaToUpdate(*m_view, 2, touching, result));
  EXPECT_TRUE(result[0].isEqualTo(OdGePoint2d(0, 1)));
  EXPECT_TRUE(result[1].isEqualTo(OdGePoint2d(0, 3)));
  EXPECT_FALSE(odgsClipAreaToUpdate(*m_view, 1, across, result));

  // The view's query shape covers only that quarter of the field.
  const OdSiShape& shape = shapeOf(box(1, 1, 0, 9, 9, 0));
  ASSERT_EQ(&shape, &m_storage.box);
  EXPECT_LT(m_storage.box.maxPoint().x, 5.2);
  EXPECT_GT(m_storage.box.minPoint().y, 4.8);

  m_device->invalidate(); // the whole device: no restriction
  EXPECT_FALSE(odgsClipAreaToUpdate(*m_view, 0, nullptr, result));
}

} // namespace

namespace {

TEST_F(GsQueryShape, AViewWhollyDueOnAPartlyValidDeviceRestrictsNothing) {
  OdGePoint2d result[2];
  m_device->m_partialUpdate = true;
  m_view->setViewport(OdGsDeviceRect{0, 100, 50, 0}); // the left half of the device
  m_device->update();
  m_device->invalidate(OdGsDeviceRect{0, 100, 50, 0});
  EXPECT_FALSE(odgsClipAreaToUpdate(*m_view, 0, nullptr, result));
  m_device->update();
  m_device->invalidate(OdGsDeviceRect{0, 50, 50, 0}); // its upper half only
  EXPECT_TRUE(odgsClipAreaToUpdate(*m_view, 0, nullptr, result));
}

} // namespace
