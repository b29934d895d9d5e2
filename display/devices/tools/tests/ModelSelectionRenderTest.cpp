// Picking through the GDI bitmap device's model-space view, with the model cache off and on: a
// wide polyline added while the drawing is shown is found by a pick on it, and once erased it
// leaves the next picture.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

namespace {

constexpr OdUInt32 kRed = 0xFF0000;
constexpr OdInt32 kSize = 200;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

OdDbObjectId appendToModelSpace(OdDbDatabase* database, OdDbEntity* entity) {
  entity->setDatabaseDefaults(database);
  entity->setColorIndex(1);
  return OdDbBlockTableRecord::cast(
             database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
      ->appendEntity(entity);
}

int redPixels(const ExRenderedImage& image, OdUInt32 top, OdUInt32 bottom) {
  int count = 0;
  for (OdUInt32 y = top; y < bottom && y < image.height; ++y)
    for (OdUInt32 x = 0; x < image.width; ++x)
      count += image.pixel(x, y) == kRed ? 1 : 0;
  return count;
}

class ModelSelectionRender : public testing::TestWithParam<bool> {};

TEST_P(ModelSelectionRender, AStrokeAddedWhileShownIsPickedAndErasedFromThePicture) {
  ExRenderEngineScope engine;
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  // A line across the top half, so that model space is not empty when it is first shown.
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(20, 150, 0));
  line->setEndPoint(OdGePoint3d(180, 150, 0));
  const OdDbObjectId lineId = appendToModelSpace(database.get(), line.get());
  line.release(); // closed: its notices go out

  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database.get());
  context->enableGsModel(GetParam());
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
  ASSERT_EQ(helper->gsModel() != nullptr, GetParam());
  helper->onSize(OdGsDeviceRect{0, kSize, kSize, 0});
  // One pixel per drawing unit, y up: drawing y 150 is pixel row 50.
  helper->activeView()->setView(OdGePoint3d(100, 100, 1), OdGePoint3d(100, 100, 0),
                                OdGeVector3d::kYAxis, kSize, kSize);
  helper->update();
  ASSERT_GT(redPixels(exReadRenderedImage(helper.get()), 40, 60), 100);

  // A wide stroke at drawing y 50 (pixel row 150), added after the first picture.
  OdDbPolylinePtr stroke = OdDbPolyline::createObject();
  for (OdUInt32 i = 0; i < 7; ++i) {
    stroke->addVertexAt(i, OdGePoint2d(30.0 + 20.0 * i, 50.0), 0.0);
    stroke->setWidthsAt(i, 2.0, 2.0);
  }
  const OdDbObjectId strokeId = appendToModelSpace(database.get(), stroke.get());
  stroke.release();
  helper->invalidate(); // as the viewer does after adding a mark-up
  helper->update();
  ASSERT_GT(redPixels(exReadRenderedImage(helper.get()), 140, 160), 100);

  const OdDbObjectId viewportId =
      OdDbViewportTable::cast(database->getViewportTableId().openObjectOrThrow().get())
          ->getActiveViewportId();
  auto pick = [&](const OdGePoint3d& point) {
    return OdDbSelectionSet::select(viewportId, 1, &point, OdDbVisualSelection::kPoint)
        ->objectIdArray();
  };
  OdDbObjectIdArray picked = pick(OdGePoint3d(100, 50, 0));
  ASSERT_EQ(picked.length(), 1u);
  EXPECT_EQ(picked[0], strokeId);
  picked = pick(OdGePoint3d(100, 150, 0));
  ASSERT_EQ(picked.length(), 1u);
  EXPECT_EQ(picked[0], lineId);
  EXPECT_TRUE(pick(OdGePoint3d(100, 100, 0)).isEmpty());

  // The picks change nothing: the view stays valid and the next picture shows both.
  EXPECT_TRUE(device->isValid());
  helper->update();
  const ExRenderedImage afterPicks = exReadRenderedImage(helper.get());
  EXPECT_GT(redPixels(afterPicks, 40, 60), 100);
  EXPECT_GT(redPixels(afterPicks, 140, 160), 100);

  strokeId.openObjectOrThrow(OdDb::kForWrite)->erase(true);
  EXPECT_FALSE(device->isValid());
  helper->update();
  const ExRenderedImage erased = exReadRenderedImage(helper.get());
  EXPECT_EQ(redPixels(erased, 140, 160), 0);
  EXPECT_GT(redPixels(erased, 40, 60), 100);
  EXPECT_TRUE(pick(OdGePoint3d(100, 50, 0)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ModelCache, ModelSelectionRender, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "On" : "Off";
                         });

} // namespace
