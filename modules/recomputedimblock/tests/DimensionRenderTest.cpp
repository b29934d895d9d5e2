// A rebuilt rotated dimension drawn by the GDI bitmap device (black background, top view):
// extension lines, arrowheads and the text above the line are lit, the space below the line is
// not; with the text centred on the line, the line is broken around it.

#include "modules/recomputedimblock/OdRecomputeDimBlockModule.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/text/OdDbMText.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 400 × 200 pixels for the default view of 120 × 60 units give 10/3 pixels per unit in both
// directions. The tests' tolerances in pixels rest on this scale.
constexpr OdInt32 kWidth = 400;
constexpr OdInt32 kHeight = 200;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

// Engine and module are shared by the whole suite, while each test gets its own drawing with one
// rotated dimension. A test may change the dimension, then calls render() for an image and the
// matrix that belongs to it, and asks litNear() or litIn() about world positions. textBox() reads
// the text's place from the dimension's block, so expectations follow the real layout.
class DimensionRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The engine must be up before initApp, which refuses to start while the database classes are
    // missing. Teardown goes the opposite way: the module first, the engine last.
    s_engine = new ExRenderEngineScope();
    s_module = OdRecomputeDimBlockModule::createModule(OdRecomputeDimBlockModule::kModuleName);
    s_module->initApp();
  }
  static void TearDownTestSuite() {
    s_module->uninitApp();
    s_module->deleteModule();
    s_module = nullptr;
    delete s_engine;
    s_engine = nullptr;
  }

  void SetUp() override {
    database = host.createDatabase(true);
    OdDbDimStyleTableRecordPtr style =
        OdDbDimStyleTableRecord::cast(database->getDIMSTYLE().openObjectOrThrow(OdDb::kForWrite));
    // At 10/3 pixels per unit a size of 5 is about 17 pixels, large enough to probe single pixels
    // inside an arrowhead. DIMTAD 1 puts the text above the line, and DIMGAP 1.5 leaves about 5
    // pixels beside a centred text.
    style->setDimscale(1.0);
    style->setDimtxt(5.0);
    style->setDimasz(5.0);
    style->setDimtad(1);
    style->setDimgap(1.5);
    // Closes the style before the dimension is made from it, so that the dimension meets the new
    // values and no write access is still open.
    style.release();
    const OdDbRotatedDimensionPtr dimension = OdDbRotatedDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setFirstExtensionOrigin(OdGePoint3d(0, 0, 0));
    dimension->setSecondExtensionOrigin(OdGePoint3d(100, 0, 0));
    dimension->setDimensionLineLocation(OdGePoint3d(0, 20, 0));
    dimension->setColorIndex(7);
    // Keeps the id and not the pointer, so the dimension can close when SetUp ends and each test
    // opens it again in the mode it needs.
    dimensionId =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
            ->appendEntity(dimension.get());
  }
  void TearDown() override { database.release(); }

  // Model space at 400 × 200 showing (-10, -15)-(110, 45) unless told otherwise; the
  // world-to-pixel matrix.
  ExRenderedImage render(OdGeMatrix3d& toPixels, const OdGePoint3d& centre = OdGePoint3d(50, 15, 0),
                         double width = 120, double height = 60, OdInt32 pixelsWide = kWidth,
                         OdInt32 pixelsHigh = kHeight) {
    const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
    const OdSmartPtr<OdGiContextForDbDatabase> context =
        OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    context->setDatabase(database.get());
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    helper->onSize(OdGsDeviceRect{0, pixelsHigh, pixelsWide, 0});
    // The eye is one unit above the target on the z axis with y up, which makes a plain top view.
    helper->activeView()->setView(centre + OdGeVector3d(0, 0, 1), centre, OdGeVector3d::kYAxis,
                                  width, height);
    helper->update();
    // Taken after onSize and setView because both decide the mapping; a matrix from an earlier
    // render with another view would point at the wrong pixels.
    toPixels = helper->activeView()->worldToDeviceMatrix();
    return exReadRenderedImage(helper.get());
  }

  // Whether a pixel within `radius` of the world point is drawn.
  static bool litNear(const ExRenderedImage& image, const OdGeMatrix3d& toPixels,
                      const OdGePoint3d& world, int radius = 1) {
    // Works on a copy, since the transform changes the point in place. Any pixel that is not black
    // counts as drawn: radius 0 looks at one pixel, radius 1 at a 3 × 3 square. Pixels outside the
    // image are skipped, so a point out of view gives false; a check for darkness therefore says
    // something only about points in view.
    OdGePoint3d p = world;
    p.transformBy(toPixels);
    const int cx = int(std::lround(p.x));
    const int cy = int(std::lround(p.y));
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x)
        if (x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height) &&
            image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
          return true;
    return false;
  }
  // The number of drawn pixels inside the world box.
  static int litIn(const ExRenderedImage& image, const OdGeMatrix3d& toPixels,
                   const OdGeExtents3d& box) {
    // The matrix may flip an axis, so after the transform the minimum corner can hold the larger
    // pixel coordinate; the loops sort them with min and max. Rounding the lower bound up and the
    // upper one down keeps the count within the box.
    OdGePoint3d a = box.minPoint();
    OdGePoint3d b = box.maxPoint();
    a.transformBy(toPixels);
    b.transformBy(toPixels);
    int count = 0;
    for (int y = int(std::ceil(std::min(a.y, b.y))); y <= int(std::floor(std::max(a.y, b.y))); ++y)
      for (int x = int(std::ceil(std::min(a.x, b.x))); x <= int(std::floor(std::max(a.x, b.x)));
           ++x)
        if (x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height))
          count += image.pixel(OdUInt32(x), OdUInt32(y)) != 0 ? 1 : 0;
    return count;
  }
  // The world extents of the block's text.
  OdGeExtents3d textBox() {
    const OdDbDimensionPtr dimension =
        OdDbDimension::cast(dimensionId.openObjectOrThrow(OdDb::kForRead));
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrThrow(OdDb::kForRead));
    // Stays without valid extents when the block has no text, which the tests check with
    // isValidExtents before they use its corners.
    OdGeExtents3d box;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      if (const OdDbMTextPtr text = OdDbMText::cast(it->entity().get()))
        text->getGeomExtents(box);
    return box;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  static inline OdRxModule* s_module = nullptr;
  // Declared before the database it creates, so it is destroyed after it.
  OdStaticRxObject<QuietHost> host;
  OdDbDatabasePtr database;
  OdDbObjectId dimensionId;
};

TEST_F(DimensionRender, RebuiltBlockDrawsLinesArrowsAndTextAboveTheLine) {
  OdGeMatrix3d toPixels;
  const ExRenderedImage image = render(toPixels);
  OdDbDimensionPtr dimension = OdDbDimension::cast(dimensionId.openObjectOrThrow(OdDb::kForRead));
  // The extension lines run from DIMEXO to DIMEXE beyond the dimension line at y = 20. Their
  // middle, (exo + 20 + exe) / 2, is therefore on the line whatever the two values are.
  const double exo = dimension->dimexo();
  const double exe = dimension->dimexe();
  dimension.release();
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(0, (exo + 20 + exe) / 2, 0)))
      << "extension line 1";
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(100, (exo + 20 + exe) / 2, 0)))
      << "extension line 2";
  // The arrowhead is 5 long and a third as wide, so 1.5 units from the tip it is 0.5 units or
  // about 1.7 pixels wide, enough for a single-pixel probe. The dimension line starts behind the
  // arrowhead, so it cannot light this point.
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(1.5, 20, 0), 0)) << "inside arrowhead 1";
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(98.5, 20, 0), 0)) << "inside arrowhead 2";
  const OdGeExtents3d box = textBox();
  ASSERT_TRUE(box.isValidExtents());
  EXPECT_GT(box.minPoint().y, 20.0) << "the text stands above the line";
  EXPECT_GT(litIn(image, toPixels, box), 0) << "the text is drawn";
  // Halfway between the measured points and the line, far from both extension lines; a 5 × 5
  // square there has to be dark.
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(50, 10, 0), 2)) << "below the line";
}

TEST_F(DimensionRender, CentredTextBreaksTheLine) {
  // The temporary pointer closes at the end of the statement, so the block is rebuilt with the
  // centred text before it is drawn.
  OdDbDimension::cast(dimensionId.openObjectOrThrow(OdDb::kForWrite))->setDimtad(0);
  OdGeMatrix3d toPixels;
  const ExRenderedImage image = render(toPixels);
  const OdGeExtents3d box = textBox();
  ASSERT_TRUE(box.isValidExtents());
  EXPECT_NEAR((box.minPoint().y + box.maxPoint().y) / 2.0, 20.0, 0.5) << "centred on the line";
  EXPECT_GT(litIn(image, toPixels, box), 0);
  // 0.75 is half of DIMGAP, the middle of the space between the text and the end of the broken
  // line.
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(box.maxPoint().x + 0.75, 20, 0), 0))
      << "the gap beside the text";
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(box.minPoint().x - 0.75, 20, 0), 0));
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(20, 20, 0), 0)) << "the line further out";
}

// A circle of radius 50 about the origin with a radial dimension on it, its curve point at 45
// degrees; the rotated dimension of the base fixture is erased.
class RadialRender : public DimensionRender {
protected:
  void SetUp() override {
    DimensionRender::SetUp();
    // Leaves the circle and the radial dimension as the entities to be drawn, so that no line of
    // the rotated one can light a probed point.
    dimensionId.openObjectOrThrow(OdDb::kForWrite)->erase();
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setDatabaseDefaults(database.get());
    circle->setRadius(50.0);
    circle->setColorIndex(7);
    space->appendEntity(circle.get());
    // 50 / √2 is about 35.36, which puts the curve point exactly on the circle.
    const double d = 50.0 / std::sqrt(2.0);
    const OdDbRadialDimensionPtr dimension = OdDbRadialDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setCentre(OdGePoint3d(0, 0, 0));
    dimension->setCurvePoint(OdGePoint3d(d, d, 0));
    dimension->setDimcen(5.0);
    dimension->setColorIndex(7);
    // Replaces the erased dimension's id, so the inherited helpers and setCentreMark work on the
    // radial one.
    dimensionId = space->appendEntity(dimension.get());
  }
  // 300 × 300 pixels showing (-60, -60)-(60, 60).
  ExRenderedImage renderCircle(OdGeMatrix3d& toPixels) {
    // 300 pixels for 120 units give 2.5 pixels per unit in both directions.
    return render(toPixels, OdGePoint3d(0, 0, 0), 120, 120, 300, 300);
  }
  void setCentreMark(double size) {
    OdDbDimension::cast(dimensionId.openObjectOrThrow(OdDb::kForWrite))->setDimcen(size);
  }
};

TEST_F(RadialRender, CentreMarkAndArrowheadAreDrawn) {
  OdGeMatrix3d toPixels;
  const ExRenderedImage image = renderCircle(toPixels);
  // The mark's arms reach 5 units from the centre, so a point 4 units out lies on each of them.
  for (const OdGePoint3d& p :
       {OdGePoint3d(4, 0, 0), OdGePoint3d(-4, 0, 0), OdGePoint3d(0, 4, 0), OdGePoint3d(0, -4, 0)})
    EXPECT_TRUE(litNear(image, toPixels, p, 0)) << "centre mark at " << p.x << ", " << p.y;
  // One unit along the diagonal, so n × d gives the coordinates of a point n units from the centre
  // towards the curve point.
  const double d = 1.0 / std::sqrt(2.0);
  // The arrowhead's body outside the circle: lit 1 and 3 units out from its tip, where it is
  // 1/3 and 1 unit wide.
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(51 * d, 51 * d, 0), 1));
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(53 * d, 53 * d, 0), 0));
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(53, 0, 0), 0)) << "no centre lines";
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(25 * d, 25 * d, 0), 1))
      << "no radius line with the text outside";
}

TEST_F(RadialRender, NegativeCentreMarkAddsCentreLinesAndZeroDrawsNone) {
  setCentreMark(-5.0);
  OdGeMatrix3d toPixels;
  ExRenderedImage image = renderCircle(toPixels);
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(4, 0, 0), 0));
  // 53 lies outside the circle of 50, so the centre lines have to run past it, and 30 lies inside,
  // beyond the gap. The gap is probed at 7.5, the middle between 5 and 10.
  for (const OdGePoint3d& p : {OdGePoint3d(53, 0, 0), OdGePoint3d(-53, 0, 0),
                               OdGePoint3d(0, -53, 0), OdGePoint3d(30, 0, 0)})
    EXPECT_TRUE(litNear(image, toPixels, p, 0)) << "centre line at " << p.x << ", " << p.y;
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(7.5, 0, 0), 0)) << "the gap from c to 2c";
  setCentreMark(0.0);
  image = renderCircle(toPixels);
  // Looks at a 3 × 3 square where the checks for light used one pixel, so a mark shifted slightly
  // would still be noticed.
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(4, 0, 0), 1));
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(-4, 0, 0), 1));
}

} // namespace
