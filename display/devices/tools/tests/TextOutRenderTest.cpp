// TrueType text of a drawing through the GDI bitmap device: drawn by the engine's glyphs and by a
// GDI font (level and turned) it covers the same box, a style naming a TrueType file alone draws
// that file's characters, and text a few pixels high keeps the gaps between its strokes. An
// MTEXT with percent codes draws the signs a TEXT of the same string draws.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/gdi/ExGsGDIVectorizeDevice.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdAnsiString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

namespace {

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

// The box of the pixels drawn (left, top, right, bottom) and their number.
struct Ink {
  std::array<int, 4> box{0, 0, -1, -1};
  int drawn = 0;
};

// The database's model space through the model cache on a 200 × 200 bitmap showing drawing
// (0, 0)-(100, 100), two pixels per unit, with "UseTextOut" as given.
Ink inkOf(OdDbDatabase* database, bool textOut) {
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  dynamic_cast<ExGsGDIVectorizeDevice&>(*device).setUseTextOut(textOut);
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database);
  context->enableGsModel(true);
  ExRenderedImage image;
  {
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    EXPECT_NE(helper->gsModel(), nullptr);
    helper->onSize(OdGsDeviceRect{0, 200, 200, 0});
    helper->activeView()->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0),
                                  OdGeVector3d::kYAxis, 100, 100);
    helper->update();
    image = exReadRenderedImage(helper.get());
  }
  Ink ink;
  ink.box = {int(image.width), int(image.height), -1, -1};
  for (int y = 0; y < int(image.height); ++y)
    for (int x = 0; x < int(image.width); ++x)
      if (image.pixel(OdUInt32(x), OdUInt32(y)) != 0) {
        ++ink.drawn;
        ink.box = {std::min(ink.box[0], x), std::min(ink.box[1], y), std::max(ink.box[2], x),
                   std::max(ink.box[3], y)};
      }
  return ink;
}

// A TrueType text of face "Arial" (Liberation Sans here) drawn through the model cache with
// "UseTextOut" off (the engine's glyphs) and on (a GDI font) covers the same box, ±2 pixels,
// level and turned.
TEST(TextOutRender, ATrueTypeTextCoversOneBoxWithAndWithoutTextOut) {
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
  OdDbObjectId textId;
  {
    const OdDbTextPtr text = OdDbText::createObject();
    text->setDatabaseDefaults(database.get());
    text->setTextStyle(styleId);
    text->setPosition(OdGePoint3d(30, 30, 0));
    text->setHeight(10.0);
    text->setTextString(u"Hxq");
    textId = OdDbBlockTableRecord::cast(
                 database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
                 ->appendEntity(text.get());
  }
  for (const double degrees : {0.0, 30.0, 90.0}) {
    SCOPED_TRACE(degrees);
    OdDbText::cast(textId.openObjectOrThrow(OdDb::kForWrite))
        ->setRotation(degrees * 3.14159265358979323846 / 180.0);
    const Ink glyphs = inkOf(database.get(), false);
    const Ink textOut = inkOf(database.get(), true);
    ASSERT_GT(glyphs.drawn, 100);
    ASSERT_GT(textOut.drawn, 100);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(textOut.box[i], glyphs.box[i], 2) << i;
    if (degrees == 0.0) {
      // The capital stands on the baseline (pixel row 140), 10 drawing units (20 pixels) high, a
      // little right of the insertion point; the "q" descends below the baseline.
      EXPECT_NEAR(glyphs.box[1], 140 - 20, 2);
      EXPECT_GE(glyphs.box[0], 60);
      EXPECT_LE(glyphs.box[0], 65);
      EXPECT_GT(glyphs.box[3], 142);
    } else if (degrees == 90.0) {
      // Standing up: taller than wide, rising from the insertion point.
      EXPECT_GT(glyphs.box[3] - glyphs.box[1], glyphs.box[2] - glyphs.box[0]);
      EXPECT_LE(glyphs.box[3], 141);
    }
  }
}

// A style that names an installed TrueType file by file name alone (a Chinese font whose face is
// in no substitution table: WenQuanYi Micro Hei's collection, and AR PL SungtiL GB's gbsn00lp.ttf
// where it is installed) draws its Chinese text from that file, with and without the device's
// text calls: not the '?' of a font without the characters.
class TrueTypeFileOfAStyle : public ::testing::TestWithParam<const char*> {};

TEST_P(TrueTypeFileOfAStyle, DrawsItsCharacters) {
  const std::string file = GetParam();
  if (file == "gbsn00lp.ttf" &&
      !std::filesystem::exists("/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf"))
    GTEST_SKIP() << "AR PL SungtiL GB is not installed";
  ExRenderEngineScope engine;
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  OdDbObjectId styleId;
  {
    const OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(
        database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(u"Song");
    style->setFileName(OdString(OdAnsiString(file.c_str())));
    styleId = styles->add(style.get());
  }
  OdDbObjectId textId;
  {
    const OdDbTextPtr text = OdDbText::createObject();
    text->setDatabaseDefaults(database.get());
    text->setTextStyle(styleId);
    text->setPosition(OdGePoint3d(10, 40, 0));
    text->setHeight(20.0);
    textId = OdDbBlockTableRecord::cast(
                 database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
                 ->appendEntity(text.get());
  }
  const auto inkOfText = [&](const OdChar* contents, bool textOut) {
    OdDbText::cast(textId.openObjectOrThrow(OdDb::kForWrite))->setTextString(contents);
    return inkOf(database.get(), textOut);
  };
  for (const bool textOut : {false, true}) {
    SCOPED_TRACE(textOut);
    const Ink chinese = inkOfText(u"中", textOut);
    const Ink missing = inkOfText(u"?", textOut);
    ASSERT_GT(chinese.drawn, 100);
    // The character fills most of its em: far more ink, and wider, than a question mark.
    EXPECT_GT(chinese.drawn, 2 * missing.drawn);
    EXPECT_GT(chinese.box[2] - chinese.box[0], 30);
  }
}

INSTANTIATE_TEST_SUITE_P(TextOutRender, TrueTypeFileOfAStyle,
                         ::testing::Values("wqy-microhei.ttc", "gbsn00lp.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? std::string("WqyMicroHei")
                                                  : std::string("Gbsn00lp");
                         });

// TrueType text a few pixels high, drawn by the engine's glyphs without the cache (as
// lumdex-render does): the glyphs are filled, not outlined as well, so the strokes of a word keep
// their gaps instead of running together into a bar.
TEST(TextOutRender, TextAFewPixelsHighKeepsTheGapsBetweenItsStrokes) {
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
    // Two units high at two pixels a unit: 4 pixels.
    const OdDbTextPtr text = OdDbText::createObject();
    text->setDatabaseDefaults(database.get());
    text->setTextStyle(styleId);
    text->setPosition(OdGePoint3d(10, 50, 0));
    text->setHeight(2.0);
    text->setTextString(u"IIIIIIIIIIIIIIII");
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(text.get());
  }
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database.get());
  context->enableGsModel(false);
  ExRenderedImage image;
  {
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    helper->onSize(OdGsDeviceRect{0, 200, 200, 0});
    helper->activeView()->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0),
                                  OdGeVector3d::kYAxis, 100, 100);
    helper->update();
    image = exReadRenderedImage(helper.get());
  }
  Ink ink;
  ink.box = {int(image.width), int(image.height), -1, -1};
  for (int y = 0; y < int(image.height); ++y)
    for (int x = 0; x < int(image.width); ++x)
      if (image.pixel(OdUInt32(x), OdUInt32(y)) != 0) {
        ++ink.drawn;
        ink.box = {std::min(ink.box[0], x), std::min(ink.box[1], y), std::max(ink.box[2], x),
                   std::max(ink.box[3], y)};
      }
  ASSERT_GT(ink.drawn, 10);
  const int area = (ink.box[2] - ink.box[0] + 1) * (ink.box[3] - ink.box[1] + 1);
  EXPECT_LT(ink.drawn, area * 6 / 10) << ink.drawn << " of " << area;
}

// "%%d", "%%c" and "%%p" in an MTEXT draw the degree, diameter and plus-minus signs, pixel for
// pixel as a TEXT of the same string at the same place draws them, with and without the cache.
TEST(TextOutRender, PercentCodesOfAnMTextDrawTheSignsATextDraws) {
  ExRenderEngineScope engine;
  const auto picture = [](bool multiline, bool cached) {
    OdStaticRxObject<QuietHost> host;
    const OdDbDatabasePtr database = host.createDatabase(true);
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(
        database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdString string(u"M45%%d %%c2 %%p1");
    if (multiline) {
      const OdDbMTextPtr text = OdDbMText::createObject();
      text->setDatabaseDefaults(database.get());
      text->setLocation(OdGePoint3d(10, 40, 0));
      text->setAttachment(OdDbMText::kBottomLeft);
      text->setTextHeight(10.0);
      text->setContents(string);
      space->appendEntity(text.get());
    } else {
      const OdDbTextPtr text = OdDbText::createObject();
      text->setDatabaseDefaults(database.get());
      text->setPosition(OdGePoint3d(10, 40, 0));
      text->setHeight(10.0);
      text->setTextString(string);
      space->appendEntity(text.get());
    }
    space.release();
    const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
    const OdSmartPtr<OdGiContextForDbDatabase> context =
        OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    context->setDatabase(database.get());
    context->enableGsModel(cached);
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    helper->onSize(OdGsDeviceRect{0, 200, 400, 0});
    helper->activeView()->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0),
                                  OdGeVector3d::kYAxis, 100, 50);
    helper->update();
    return exReadRenderedImage(helper.get());
  };
  const ExRenderedImage text = picture(false, false);
  int lit = 0;
  for (OdUInt32 y = 0; y < text.height; ++y)
    for (OdUInt32 x = 0; x < text.width; ++x)
      lit += text.pixel(x, y) != 0 ? 1 : 0;
  ASSERT_GT(lit, 100);
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached);
    const ExRenderedImage mtext = picture(true, cached);
    ASSERT_EQ(mtext.bits.size(), text.bits.size());
    int different = 0;
    for (OdUInt32 y = 0; y < text.height; ++y)
      for (OdUInt32 x = 0; x < text.width; ++x)
        different += mtext.pixel(x, y) != text.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(different, 0);
  }
}

} // namespace
