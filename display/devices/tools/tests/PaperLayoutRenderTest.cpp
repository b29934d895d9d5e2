// A paper layout built in code, drawn by the GDI bitmap device through the paper layout helper:
// the model shows inside its viewport's clip outline and nowhere else.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/gdi/WinGDIModule.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsModule.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdPalette.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr OdUInt32 kRed = 0xFF0000;

OdDbObjectId appendTo(const OdDbObjectId& blockId, OdDbEntity* entity) {
  return OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite).get())
      ->appendEntity(entity);
}

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

TEST(PaperLayoutRender, TheModelShowsInsideTheViewportClipOnly) {
  ExRenderEngineScope engine;
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  // Model space: a red line and a red circle.
  OdDbLinePtr line = OdDbLine::createObject();
  line->setDatabaseDefaults(database.get());
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(20, 10, 0));
  line->setColorIndex(1);
  appendTo(database->getModelSpaceId(), line.get());
  line.release();
  OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setDatabaseDefaults(database.get());
  circle->setCenter(OdGePoint3d(10, 5, 0));
  circle->setRadius(4.0);
  circle->setColorIndex(1);
  appendTo(database->getModelSpaceId(), circle.get());
  circle.release();

  // The sheet: a 2 × 1 viewport at (5, 4) showing (10, 5) 10 high, clipped by the closed
  // outline of its left half (white, on the sheet).
  database->setCurrentLayoutByName(u"Layout1");
  OdDbPolylinePtr outline = OdDbPolyline::createObject();
  outline->setDatabaseDefaults(database.get());
  outline->addVertexAt(0, OdGePoint2d(4.0, 3.5));
  outline->addVertexAt(1, OdGePoint2d(5.0, 3.5));
  outline->addVertexAt(2, OdGePoint2d(5.0, 4.5));
  outline->addVertexAt(3, OdGePoint2d(4.0, 4.5));
  outline->setClosed(true);
  outline->setColorIndex(7);
  const OdDbObjectId clipId = appendTo(database->getPaperSpaceId(), outline.get());
  outline.release();
  OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setDatabaseDefaults(database.get());
  viewport->setCenterPoint(OdGePoint3d(5.0, 4.0, 0.0));
  viewport->setWidth(2.0);
  viewport->setHeight(1.0);
  viewport->setViewTarget(OdGePoint3d(10.0, 5.0, 0.0));
  viewport->setViewHeight(10.0);
  const OdDbObjectId viewportId = appendTo(database->getPaperSpaceId(), viewport.get());
  viewport.release();
  OdDbViewport::cast(viewportId.openObjectOrThrow(OdDb::kForWrite).get())
      ->setNonRectClipEntityId(clipId);

  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database.get());
  ExRenderedImage image;
  {
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    const OdGsPaperLayoutHelperPtr paper = OdGsPaperLayoutHelper::cast(helper.get());
    ASSERT_FALSE(paper.isNull());
    ASSERT_EQ(helper->numViews(), 2);
    helper->onSize(OdGsDeviceRect{0, 300, 400, 0});
    // 100 pixels per sheet unit: the sheet from (3, 2.5) to (7, 5.5).
    paper->overallView()->setView(OdGePoint3d(5, 4, 1), OdGePoint3d(5, 4, 0), OdGeVector3d::kYAxis,
                                  4.0, 3.0);
    helper->update();
    image = exReadRenderedImage(helper.get());
  }
  ASSERT_EQ(image.width, 400u);
  ASSERT_EQ(image.height, 300u);
  // The viewport covers pixels x 100..300, y 100..200; its clip the left half, x 100..200.
  int inside = 0;
  for (OdUInt32 y = 0; y < image.height; ++y) {
    for (OdUInt32 x = 0; x < image.width; ++x) {
      if (image.pixel(x, y) != kRed)
        continue;
      EXPECT_TRUE(x >= 99 && x <= 201 && y >= 99 && y <= 201) << x << ", " << y;
      ++inside;
    }
  }
  // The line and the circle cross the clip's half of the viewport.
  EXPECT_GE(inside, 100);
}

} // namespace
