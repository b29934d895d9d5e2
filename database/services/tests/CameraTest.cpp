// Cameras keep a copy of the view they show: filled from a view they hold in memory, and again
// when they are moved. Perspective views get, keep and lose their cameras as they close; cameras
// give views held in memory to the view table under free names, take their view along when
// erased, stay out of files and file their view reference by filer type.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/render/OdDbCamera.h"
#include "database/entities/render/OdDbCameraImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace dbobject_test;

class Cameras : public ::testing::Test {
protected:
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

// A view of the drawing's view table, named and aimed, closed after the change.
OdDbObjectId addView(OdDbDatabase* database, const OdString& name, bool perspective) {
  const OdDbViewTablePtr table =
      OdDbViewTable::cast(database->getViewTableId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
  view->setName(name);
  OdAbstractViewPE::castChecked(view.get())
      ->setView(view.get(), OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 10), OdGeVector3d::kYAxis, 4.0,
                3.0, perspective);
  view->setPerspectiveEnabled(perspective);
  return table->add(view.get());
}

OdDbCameraPtr openCamera(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
  return OdDbCamera::cast(id.openObjectOrNull(mode));
}

OdDbViewTableRecordPtr openView(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
  return OdDbViewTableRecord::cast(id.openObjectOrNull(mode));
}

TEST_F(Cameras, FollowPerspectiveViewsOnTheirOwnLayer) {
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  // A parallel view gets no camera.
  const OdDbObjectId parallel = addView(database, u"Plan", false);
  EXPECT_TRUE(openView(parallel)->cameraId().isNull());

  const OdDbObjectId viewId = addView(database, u"Persp", true);
  const OdDbObjectId cameraId = openView(viewId)->cameraId();
  ASSERT_FALSE(cameraId.isNull());
  {
    const OdDbCameraPtr camera = openCamera(cameraId);
    ASSERT_FALSE(camera.isNull());
    EXPECT_EQ(camera->ownerId(), database->getModelSpaceId());
    const OdDbLayerTableRecordPtr layer =
        OdDbLayerTableRecord::cast(camera->layerId().openObjectOrThrow());
    EXPECT_EQ(layer->getName(), OdString(u"*temporary_system_cameras_layer"));
    EXPECT_EQ(impl(camera)->m_viewId, viewId);
    EXPECT_EQ(camera->openView(OdDb::kForRead)->objectId(), viewId);
  }
  // The next close of the view brings the camera's copy up to date.
  {
    const OdDbViewTableRecordPtr view = openView(viewId, OdDb::kForWrite);
    view->setLensLength(35.0);
  }
  {
    const OdDbCameraPtr camera = openCamera(cameraId);
    EXPECT_TRUE(impl(camera)->m_target.isEqualTo(OdGePoint3d(1, 2, 3)));
    EXPECT_TRUE(impl(camera)->m_position.isEqualTo(OdGePoint3d(1, 2, 13)));
    EXPECT_DOUBLE_EQ(impl(camera)->m_lensLength, 35.0);
  }
  // Leaving perspective erases the camera; the view stays.
  openView(viewId, OdDb::kForWrite)->setPerspectiveEnabled(false);
  EXPECT_TRUE(cameraId.isErased());
  EXPECT_FALSE(viewId.isErased());
  EXPECT_TRUE(openView(viewId)->cameraId().isNull());

  // Back in perspective: a new camera.
  openView(viewId, OdDb::kForWrite)->setPerspectiveEnabled(true);
  const OdDbObjectId second = openView(viewId)->cameraId();
  EXPECT_FALSE(second.isNull());
  EXPECT_NE(second, cameraId);
}

TEST_F(Cameras, ErasedCamerasTakeTheirViewOutsideTransactions) {
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  const OdDbObjectId viewId = addView(database, u"Persp", true);
  const OdDbObjectId cameraId = openView(viewId)->cameraId();
  ASSERT_FALSE(cameraId.isNull());
  openCamera(cameraId, OdDb::kForWrite)->erase();
  EXPECT_TRUE(viewId.isErased());

  // Inside a transaction only the link is cut.
  const OdDbObjectId kept = addView(database, u"Kept", true);
  const OdDbObjectId keptCamera = openView(kept)->cameraId();
  ASSERT_FALSE(keptCamera.isNull());
  database->startTransaction();
  openCamera(keptCamera, OdDb::kForWrite)->erase();
  database->endTransaction();
  EXPECT_TRUE(keptCamera.isErased());
  EXPECT_FALSE(kept.isErased());
}

TEST_F(Cameras, ViewsHeldInMemoryJoinTheTableUnderAFreeName) {
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  // Each camera's view is named "Front"; one numbered name is taken beforehand.
  struct Row {
    const OdChar* taken;
    const OdChar* name;
  };
  const Row rows[] = {{nullptr, u"Front"},
                      {nullptr, u"Copy of Front"},
                      {nullptr, u"Copy (1) of Front"},
                      {u"Copy (3) of Front", u"Copy (2) of Front"},
                      {nullptr, u"Copy (4) of Front"}};
  for (const Row& row : rows) {
    if (row.taken)
      addView(database, row.taken, false);
    const OdDbCameraPtr entity = camera();
    entity->openView(OdDb::kForWrite)->setName(u"Front");
    entity->setDatabaseDefaults(database.get());
    const OdDbObjectId cameraId =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
            ->appendEntity(entity.get());
    entity->downgradeToRead();
    const OdDbObjectId viewId = impl(entity)->m_viewId;
    ASSERT_FALSE(viewId.isNull());
    EXPECT_TRUE(impl(entity)->m_pendingView.isNull());
    const OdDbViewTableRecordPtr view = openView(viewId);
    EXPECT_EQ(view->getName(), OdString(row.name));
    EXPECT_EQ(view->cameraId(), cameraId);
  }
}

TEST_F(Cameras, SavePreparationErasesCamerasButLeavesTheirViews) {
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  const OdDbObjectId viewId = addView(database, u"Persp", true);
  const OdDbObjectId cameraId = openView(viewId)->cameraId();
  // As during a save, erases are recorded (without undo an erase frees the object).
  database->suspendUndoRecording(false);
  database->startUndoRecord();
  for (const OdDb::SaveType format : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(int(format));
    const OdDbCameraPtr camera = openCamera(cameraId, OdDb::kForWrite);
    OdDbObjectImpl::getImpl(camera)->decomposeForSave(camera, format, OdDb::kAC1027);
    EXPECT_TRUE(cameraId.isErased());
    EXPECT_FALSE(viewId.isErased());
    EXPECT_EQ(impl(camera)->m_viewId, viewId);
    camera->erase(false);
  }
  // A camera brought in by a wblock stays in DWG files.
  const OdDbCameraPtr camera = openCamera(cameraId, OdDb::kForWrite);
  impl(camera)->m_flags |= OdDbCameraImpl::kWblockCloned;
  OdDbObjectImpl::getImpl(camera)->decomposeForSave(camera, OdDb::kDwg, OdDb::kAC1027);
  EXPECT_FALSE(cameraId.isErased());
}

TEST_F(Cameras, DwgRecordsReferToTheViewOrCopyIt) {
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  const OdDbObjectId viewId = addView(database, u"Persp", true);
  const OdDbObjectId cameraId = openView(viewId)->cameraId();
  const OdDbCameraPtr camera = openCamera(cameraId);
  // File filers: the view's id.
  const OdTestDwgFilerPtr file = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  camera->writeDwgFields(file.get());
  EXPECT_EQ(file->values().back().kind, OdTestFilerValueKind::SoftPointerId);
  EXPECT_EQ(file->values().back().id, viewId);

  // Copy filers: the view's own record, read into the view a camera outside a database holds.
  const OdDbCameraPtr source = Cameras::camera();
  const OdTestDwgFilerPtr copy = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1027);
  source->writeDwgFields(copy.get());
  copy->rewind();
  const OdDbCameraPtr target = OdDbCamera::createObject();
  ASSERT_EQ(target->readDwgFields(copy.get()), eOk);
  EXPECT_EQ(copy->readPosition(), copy->values().size());
  ASSERT_FALSE(impl(target)->m_pendingView.isNull());
  EXPECT_DOUBLE_EQ(impl(target)->m_lensLength, 35.0);
  EXPECT_TRUE(impl(target)->m_position.isEqualTo(OdGePoint3d(1, 2, 13)));
}

} // namespace
