// Cameras keep a copy of the view they show: filled from a view they hold in memory, and again
// when they are moved.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/objects/OdDbCamera.h"
#include "database/entities/objects/OdDbCameraImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace dbobject_test;

class Cameras : public ::testing::Test {
protected:
  Cameras() { OdDbCamera::registerClass(); }
  ~Cameras() override { OdDbCamera::unregisterClass(); }

  static OdDbCameraImpl* impl(const OdDbCamera* camera) {
    return static_cast<OdDbCameraImpl*>(OdDbObjectImpl::getImpl(camera));
  }

  // A camera outside a database whose view looks from (1, 2, 13) at (1, 2, 3) through a 35 mm
  // lens, twisted, not plottable, clipped in front and behind.
  static OdDbCameraPtr camera() {
    const OdDbCameraPtr result = OdDbCamera::createObject();
    const OdDbViewTableRecordPtr view = result->openView(OdDb::kForWrite);
    OdAbstractViewPE::castChecked(view.get())
        ->setView(view.get(), OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 10), OdGeVector3d::kYAxis,
                  4.0, 3.0, true);
    view->setLensLength(35.0);
    view->setViewTwist(0.25);
    view->setIsCameraPlottable(false);
    view->setFrontClipEnabled(true);
    view->setFrontClipDistance(2.0);
    view->setBackClipEnabled(true);
    view->setBackClipDistance(-3.0);
    return result;
  }

  DatabaseEngineScope scope;
};

TEST_F(Cameras, TakeTheirViewFromAViewHeldInMemory) {
  const OdDbCameraPtr entity = camera();
  const OdDbCameraImpl* data = impl(entity.get());
  // Defaults until the camera is brought up to date.
  EXPECT_EQ(data->m_position, OdGePoint3d::kOrigin);
  EXPECT_DOUBLE_EQ(data->m_lensLength, 50.0);
  EXPECT_DOUBLE_EQ(data->m_horizontalFov, 40.0);
  EXPECT_TRUE(data->m_plottable);

  entity->updateFromView();
  EXPECT_TRUE(data->m_target.isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(data->m_position.isEqualTo(OdGePoint3d(1, 2, 13)));
  EXPECT_DOUBLE_EQ(data->m_lensLength, 35.0);
  EXPECT_DOUBLE_EQ(data->m_horizontalFov, 2.0 * std::atan(0.5));
  EXPECT_DOUBLE_EQ(data->m_verticalFov, 2.0 * std::atan(24.0 / 70.0));
  EXPECT_DOUBLE_EQ(data->m_twist, 0.25);
  EXPECT_FALSE(data->m_plottable);
  EXPECT_TRUE(data->m_frontClipOn);
  EXPECT_DOUBLE_EQ(data->m_frontClipDistance, 2.0);
  EXPECT_TRUE(data->m_backClipOn);
  EXPECT_DOUBLE_EQ(data->m_backClipDistance, -3.0);

  // A move turns the view and the copy follows it.
  ASSERT_EQ(entity->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0))), eOk);
  EXPECT_TRUE(data->m_target.isEqualTo(OdGePoint3d(6, 2, 3)));
  EXPECT_TRUE(data->m_position.isEqualTo(OdGePoint3d(6, 2, 13)));
}

// A camera without a view in memory keeps its copy: in a database without a view record none is
// made for it.
TEST_F(Cameras, WithoutAViewInMemoryKeepTheirCopy) {
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  const OdDbCameraPtr entity = OdDbCamera::createObject();
  entity->setDatabaseDefaults(database.get());
  OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
      ->appendEntity(entity.get());
  entity->updateFromView();
  const OdDbCameraImpl* data = impl(entity.get());
  EXPECT_TRUE(data->m_pendingView.isNull());
  EXPECT_EQ(data->m_position, OdGePoint3d::kOrigin);
  EXPECT_DOUBLE_EQ(data->m_lensLength, 50.0);
  EXPECT_DOUBLE_EQ(data->m_verticalFov, 30.0);
}

} // namespace
