// Paper layouts built in code, drawn by the GDI bitmap device through the paper layout helper:
// the model shows inside its viewport's clip outline and nowhere else, and annotative text at the
// viewport's scale.

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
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

// The current layout (one viewport) on a 400 × 300 picture at 100 pixels per sheet unit: the
// sheet from (3, 2.5) to (7, 5.5).
ExRenderedImage renderSheet(OdDbDatabase* database) {
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database);
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
  const OdGsPaperLayoutHelperPtr paper = OdGsPaperLayoutHelper::cast(helper.get());
  EXPECT_FALSE(paper.isNull());
  EXPECT_EQ(helper->numViews(), 2);
  if (paper.isNull())
    return ExRenderedImage();
  helper->onSize(OdGsDeviceRect{0, 300, 400, 0});
  paper->overallView()->setView(OdGePoint3d(5, 4, 1), OdGePoint3d(5, 4, 0), OdGeVector3d::kYAxis,
                                4.0, 3.0);
  helper->update();
  return exReadRenderedImage(helper.get());
}

// The rows from the first to the last with a pixel of the colour; 0 for none.
OdUInt32 rowsWith(const ExRenderedImage& image, OdUInt32 color) {
  OdUInt32 first = image.height;
  OdUInt32 last = 0;
  for (OdUInt32 y = 0; y < image.height; ++y) {
    for (OdUInt32 x = 0; x < image.width; ++x) {
      if (image.pixel(x, y) == color) {
        first = std::min(first, y);
        last = y;
        break;
      }
    }
  }
  return first > last ? 0 : last - first + 1;
}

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

  const ExRenderedImage image = renderSheet(database.get());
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

// An annotative text with data at 1:1 (the current scale) and 1:2 shows twice as high in a
// viewport shown at 1:2 as in one shown at 1:1.
TEST(PaperLayoutRender, AnnotativeTextShowsAtTheViewportsScale) {
  ExRenderEngineScope engine;
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  const OdDbObjectContextCollection* scales =
      database->objectContextManager()->getContextCollection(
          OdString(kAnnotationScalesCollectionName));
  ASSERT_NE(scales, nullptr);
  const OdDbObjectContextPtr full = scales->getContext(OdString(u"1:1"));
  const OdDbObjectContextPtr half = scales->getContext(OdString(u"1:2"));
  ASSERT_FALSE(full.isNull());
  ASSERT_FALSE(half.isNull());

  // Model space: a red text 1 high at (8, 4.5), annotative at both scales.
  OdDbTextPtr text = OdDbText::createObject();
  text->setDatabaseDefaults(database.get());
  text->setTextString(OdString(u"HH"));
  text->setPosition(OdGePoint3d(8, 4.5, 0));
  text->setHeight(1.0);
  text->setColorIndex(1);
  appendTo(database->getModelSpaceId(), text.get());
  const OdDbObjectContextPEPtr extension = oddbObjectContextPE(text.get());
  ASSERT_FALSE(extension.isNull());
  ASSERT_EQ(extension->addContext(text.get(), *full), eOk);
  ASSERT_EQ(extension->addContext(text.get(), *half), eOk);
  text.release();

  // The sheet: a 4 × 3 viewport over the whole picture showing (10, 5) 10 high: 30 pixels to a
  // model unit.
  database->setCurrentLayoutByName(u"Layout1");
  OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setDatabaseDefaults(database.get());
  viewport->setCenterPoint(OdGePoint3d(5.0, 4.0, 0.0));
  viewport->setWidth(4.0);
  viewport->setHeight(3.0);
  viewport->setViewTarget(OdGePoint3d(10.0, 5.0, 0.0));
  viewport->setViewHeight(10.0);
  const OdDbObjectId viewportId = appendTo(database->getPaperSpaceId(), viewport.get());
  viewport.release();
  const auto showAt = [&](const OdDbObjectContext& scale) {
    const OdResBufPtr item = OdResBuf::newRb(340);
    item->setObjectId(OdDbAnnotationScale::cast(&scale)->scaleId());
    viewportId.openObjectOrThrow(OdDb::kForWrite)
        ->openOrCreateExtensionXrecord(OdString(u"ASDK_XREC_ANNOTATION_SCALE_INFO"))
        ->setFromResBufChain(item.get());
  };

  showAt(*full);
  const OdUInt32 atFull = rowsWith(renderSheet(database.get()), kRed);
  showAt(*half);
  const OdUInt32 atHalf = rowsWith(renderSheet(database.get()), kRed);
  // "H" stands about 30 pixels high at 1:1 and 60 at 1:2.
  EXPECT_GE(atFull, 20u);
  EXPECT_LE(atFull, 40u);
  EXPECT_NEAR(double(atHalf) / double(atFull), 2.0, 0.15) << atFull << " and " << atHalf;
}

} // namespace
