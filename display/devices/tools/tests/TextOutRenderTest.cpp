// TrueType text of a drawing through the GDI bitmap device and the model cache: drawn by the
// engine's glyphs and by a GDI font, it covers the same box.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/gdi/ExGsGDIVectorizeDevice.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// A TrueType text of face "Arial" (Liberation Sans here) drawn through the model cache with
// "UseTextOut" off (the engine's glyphs) and on (a GDI font) covers the same box, ±2 pixels.
TEST(TextOutRender, ATrueTypeTextCoversOneBoxWithAndWithoutTextOut) {
  struct QuietHost : ExHostAppServices {
    OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
  };
  ExRenderEngineScope engine;
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  OdDbObjectId styleId;
  {
    const OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(
        database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(u"Sans");
    style->setFont(u"Arial", false, false, 0, 34);
    styleId = styles->add(style.get());
  }
  {
    const OdDbTextPtr text = OdDbText::createObject();
    text->setDatabaseDefaults(database.get());
    text->setTextStyle(styleId);
    text->setPosition(OdGePoint3d(10, 20, 0));
    text->setHeight(20.0);
    text->setTextString(u"Hxq");
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(text.get());
  }
  std::array<int, 4> boxes[2];
  for (const bool textOut : {false, true}) {
    const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
    dynamic_cast<ExGsGDIVectorizeDevice&>(*device).setUseTextOut(textOut);
    const OdSmartPtr<OdGiContextForDbDatabase> context =
        OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    context->setDatabase(database.get());
    context->enableGsModel(true);
    ExRenderedImage image;
    {
      const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
      ASSERT_NE(helper->gsModel(), nullptr);
      helper->onSize(OdGsDeviceRect{0, 100, 200, 0});
      // Two pixels per drawing unit: the text's baseline is pixel row 60.
      helper->activeView()->setView(OdGePoint3d(50, 25, 1), OdGePoint3d(50, 25, 0),
                                    OdGeVector3d::kYAxis, 100, 50);
      helper->update();
      image = exReadRenderedImage(helper.get());
    }
    int drawn = 0;
    std::array<int, 4> box{int(image.width), int(image.height), -1, -1};
    for (int y = 0; y < int(image.height); ++y)
      for (int x = 0; x < int(image.width); ++x)
        if (image.pixel(OdUInt32(x), OdUInt32(y)) != 0) {
          ++drawn;
          box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                 std::max(box[3], y)};
        }
    ASSERT_GT(drawn, 200) << textOut;
    boxes[textOut ? 1 : 0] = box;
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(boxes[1][i], boxes[0][i], 2) << i;
  // The capital stands on the baseline, 20 drawing units (40 pixels) high, a little right of the
  // insertion point; the "q" descends below the baseline.
  EXPECT_NEAR(boxes[0][1], 60 - 40, 2);
  EXPECT_GE(boxes[0][0], 20);
  EXPECT_LE(boxes[0][0], 30);
  EXPECT_GT(boxes[0][3], 64);
}

} // namespace
