// Complex line types whose shapes live in the program's ltypeshp.shx, drawn on the bitmap device
// as a drawing stores them: a shape number and a style naming the shape file.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexProgramFonts.h"
#include "ProgramFontsHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

struct ShapeLine {
  const char* name;
  OdUInt16 shapeNumber;
  double shapeScale;
  // The shape's reach from the line in pixels, and whether it reaches below the line too.
  int reach;
  bool belowToo;
};

// A line along y = 50 from x = 10 to 90 at line-type scale 60, in a line type of a dash carrying
// the shape and a gap as long (9 units each), drawn two pixels a unit on 200 × 200 pixels: the
// ink off the line.
struct Ink {
  int above = 0;
  int below = 0;
  // The farthest inked row from the line.
  int reach = 0;
  // Columns inked both 4 pixels above and 4 pixels below the line.
  int crossing = 0;
};

// With `zoomedOutFirst` the drawing is cached in a graphics model and drawn first from far away
// (the whole line in a few pixels, its pattern finer than a pixel), then zoomed in.
Ink inkOfShapeLine(const ShapeLine& shape, bool zoomedOutFirst = false) {
  ExRenderEngineScope engine;
  OdStaticRxObject<OdTestProgramFontsHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  const OdDbObjectId styleId = odTestAddLinetypeShapeStyle(*database);
  OdDbObjectId linetypeId;
  {
    const OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(
        database->getLinetypeTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(OdString(OdAnsiString(shape.name)));
    linetype->setNumDashes(2);
    linetype->setDashLengthAt(0, 0.15);
    linetype->setShapeStyleAt(0, styleId);
    linetype->setShapeNumberAt(0, shape.shapeNumber);
    linetype->setShapeScaleAt(0, shape.shapeScale);
    linetype->setDashLengthAt(1, -0.15);
    linetypeId = linetypes->add(linetype.get());
  }
  {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(database.get());
    line->setStartPoint(OdGePoint3d(10, 50, 0));
    line->setEndPoint(OdGePoint3d(90, 50, 0));
    line->setLinetypeId(linetypeId);
    line->setLinetypeScale(60.0);
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(line.get());
  }
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database.get());
  context->enableGsModel(zoomedOutFirst);
  ExRenderedImage image;
  {
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    helper->onSize(OdGsDeviceRect{0, 200, 200, 0});
    if (zoomedOutFirst) {
      helper->activeView()->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0),
                                    OdGeVector3d::kYAxis, 100000, 100000);
      helper->update();
    }
    helper->activeView()->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0),
                                  OdGeVector3d::kYAxis, 100, 100);
    helper->update();
    image = exReadRenderedImage(helper.get());
  }
  // The line lies on row 100 (± a pixel of rounding); rows 3 or more pixels away are off it.
  Ink ink;
  for (OdUInt32 x = 0; x < image.width; ++x) {
    for (OdUInt32 y = 0; y < image.height; ++y) {
      const int distance = std::abs(int(y) - 100);
      if (image.pixel(x, y) == 0 || distance < 3)
        continue;
      ++(y < 100 ? ink.above : ink.below);
      ink.reach = std::max(ink.reach, distance);
    }
    if (image.pixel(x, 96) != 0 && image.pixel(x, 104) != 0)
      ++ink.crossing;
  }
  return ink;
}

// Each shape drawn along the line under the number drawings store for it, at its size: a bar
// across the line, a box and a circle on it, a peak and an arc over it (four or five of each).
// A missing shape file draws question marks standing on the line instead, twice as high as the
// shape's size and never below the line.
TEST(LinetypeShapeRender, ShapesOfTheProgramsShapeFileFollowTheLine) {
  // Reach: half the shape's size (its scale times 60 units, two pixels a unit); the peak, its
  // size's half; the arc, its radius.
  const ShapeLine shapes[] = {{"TRACKS", 130, 0.25, 15, true},
                              {"ZIGZAG", 131, 0.2, 12, false},
                              {"FENCELINE2", 132, 0.1, 6, true},
                              {"FENCELINE1", 133, 0.1, 6, true},
                              {"BATTING", 134, 0.1, 6, false}};
  for (const ShapeLine& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const Ink ink = inkOfShapeLine(shape);
    EXPECT_GT(ink.above, 4 * 3);
    EXPECT_GE(ink.reach, shape.reach - 2);
    EXPECT_LE(ink.reach, shape.reach + 2);
    if (shape.belowToo) {
      EXPECT_GT(ink.below, ink.above / 2);
      EXPECT_GE(ink.crossing, 4);
    } else {
      EXPECT_EQ(ink.below, 0);
    }
  }
}

// A drawing cached while zoomed far out, its line type then finer than a pixel and drawn as a
// plain line, shows the shapes once zoomed in, as one drawn zoomed in from the start does.
TEST(LinetypeShapeRender, ZoomingInOnACachedDrawingShowsTheShapes) {
  const ShapeLine zigzag{"ZIGZAG", 131, 0.2, 12, false};
  const Ink ink = inkOfShapeLine(zigzag, true);
  EXPECT_GT(ink.above, 4 * 3);
  EXPECT_GE(ink.reach, zigzag.reach - 2);
  EXPECT_EQ(ink.below, 0);
}

// A drawing cached while zoomed in, its line type's shapes drawn, is zoomed out until the pattern
// is finer than a pixel: the line is drawn plain again, as in a fresh picture of that view, not
// with the shapes of the recording (ticks 4 units long across the line, 1.6 pixels each way).
TEST(LinetypeShapeRender, ZoomingOutOfACachedDrawingDrawsTheLineAsAFreshPictureDoes) {
  ExRenderEngineScope engine;
  OdStaticRxObject<OdTestProgramFontsHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  const OdDbObjectId styleId = odTestAddLinetypeShapeStyle(*database);
  OdDbObjectId linetypeId;
  {
    const OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(
        database->getLinetypeTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(u"TICKS");
    linetype->setNumDashes(2);
    linetype->setDashLengthAt(0, 0.15);
    linetype->setShapeStyleAt(0, styleId);
    linetype->setShapeNumberAt(0, 130);
    linetype->setShapeScaleAt(0, 4.0);
    linetype->setDashLengthAt(1, -0.15);
    linetypeId = linetypes->add(linetype.get());
  }
  {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(database.get());
    line->setStartPoint(OdGePoint3d(10, 50, 0));
    line->setEndPoint(OdGePoint3d(90, 50, 0));
    line->setLinetypeId(linetypeId);
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(line.get());
  }
  // The line's middle at the centre of 200 × 200 pixels, `field` units across.
  const auto picture = [&](bool cache, std::initializer_list<double> fields) {
    const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
    const OdSmartPtr<OdGiContextForDbDatabase> context =
        OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    context->setDatabase(database.get());
    context->enableGsModel(cache);
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    helper->onSize(OdGsDeviceRect{0, 200, 200, 0});
    for (const double field : fields) {
      helper->activeView()->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0),
                                    OdGeVector3d::kYAxis, field, field);
      helper->update();
    }
    return exReadRenderedImage(helper.get());
  };
  // Inked pixels 2 or more rows off the line.
  const auto offTheLine = [](const ExRenderedImage& image) {
    int inked = 0;
    for (OdUInt32 y = 0; y < image.height; ++y)
      for (OdUInt32 x = 0; x < image.width; ++x)
        inked += image.pixel(x, y) != 0 && std::abs(int(y) - 100) >= 2 ? 1 : 0;
    return inked;
  };
  // Near: 20 pixels a unit, the pattern 6 pixels long; far: 1.25 units a pixel, 0.24 pixels.
  ASSERT_GT(offTheLine(picture(false, {10.0})), 100) << "no shapes near";
  const ExRenderedImage fresh = picture(false, {250.0});
  ASSERT_EQ(offTheLine(fresh), 0) << "the line is not plain far away";
  const ExRenderedImage cached = picture(true, {10.0, 250.0});
  ASSERT_EQ(cached.bits.size(), fresh.bits.size());
  EXPECT_EQ(offTheLine(cached), 0);
  EXPECT_EQ(cached.bits, fresh.bits);
}

} // namespace
