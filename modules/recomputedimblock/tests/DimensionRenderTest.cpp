// A rebuilt rotated dimension drawn by the GDI bitmap device (black background, top view):
// extension lines, arrowheads and the text above the line are lit, the space below the line is
// not; with the text centred on the line, the line is broken around it.

#include "modules/recomputedimblock/OdRecomputeDimBlockModule.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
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

constexpr OdInt32 kWidth = 400;
constexpr OdInt32 kHeight = 200;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

class DimensionRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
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
    style->setDimscale(1.0);
    style->setDimtxt(5.0);
    style->setDimasz(5.0);
    style->setDimtad(1);
    style->setDimgap(1.5);
    style.release();
    const OdDbRotatedDimensionPtr dimension = OdDbRotatedDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setFirstExtensionOrigin(OdGePoint3d(0, 0, 0));
    dimension->setSecondExtensionOrigin(OdGePoint3d(100, 0, 0));
    dimension->setDimensionLineLocation(OdGePoint3d(0, 20, 0));
    dimension->setColorIndex(7);
    dimensionId =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
            ->appendEntity(dimension.get());
  }
  void TearDown() override { database.release(); }

  // Model space at 400 × 200 showing (-10, -15)-(110, 45); the world-to-pixel matrix.
  ExRenderedImage render(OdGeMatrix3d& toPixels) {
    const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
    const OdSmartPtr<OdGiContextForDbDatabase> context =
        OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    context->setDatabase(database.get());
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    helper->onSize(OdGsDeviceRect{0, kHeight, kWidth, 0});
    helper->activeView()->setView(OdGePoint3d(50, 15, 1), OdGePoint3d(50, 15, 0),
                                  OdGeVector3d::kYAxis, 120, 60);
    helper->update();
    toPixels = helper->activeView()->worldToDeviceMatrix();
    return exReadRenderedImage(helper.get());
  }

  // Whether a pixel within `radius` of the world point is drawn.
  static bool litNear(const ExRenderedImage& image, const OdGeMatrix3d& toPixels,
                      const OdGePoint3d& world, int radius = 1) {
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
    OdGeExtents3d box;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      if (const OdDbMTextPtr text = OdDbMText::cast(it->entity().get()))
        text->getGeomExtents(box);
    return box;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  static inline OdRxModule* s_module = nullptr;
  OdStaticRxObject<QuietHost> host;
  OdDbDatabasePtr database;
  OdDbObjectId dimensionId;
};

TEST_F(DimensionRender, RebuiltBlockDrawsLinesArrowsAndTextAboveTheLine) {
  OdGeMatrix3d toPixels;
  const ExRenderedImage image = render(toPixels);
  OdDbDimensionPtr dimension = OdDbDimension::cast(dimensionId.openObjectOrThrow(OdDb::kForRead));
  const double exo = dimension->dimexo();
  const double exe = dimension->dimexe();
  dimension.release();
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(0, (exo + 20 + exe) / 2, 0)))
      << "extension line 1";
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(100, (exo + 20 + exe) / 2, 0)))
      << "extension line 2";
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(1.5, 20, 0), 0)) << "inside arrowhead 1";
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(98.5, 20, 0), 0)) << "inside arrowhead 2";
  const OdGeExtents3d box = textBox();
  ASSERT_TRUE(box.isValidExtents());
  EXPECT_GT(box.minPoint().y, 20.0) << "the text stands above the line";
  EXPECT_GT(litIn(image, toPixels, box), 0) << "the text is drawn";
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(50, 10, 0), 2)) << "below the line";
}

TEST_F(DimensionRender, CentredTextBreaksTheLine) {
  OdDbDimension::cast(dimensionId.openObjectOrThrow(OdDb::kForWrite))->setDimtad(0);
  OdGeMatrix3d toPixels;
  const ExRenderedImage image = render(toPixels);
  const OdGeExtents3d box = textBox();
  ASSERT_TRUE(box.isValidExtents());
  EXPECT_NEAR((box.minPoint().y + box.maxPoint().y) / 2.0, 20.0, 0.5) << "centred on the line";
  EXPECT_GT(litIn(image, toPixels, box), 0);
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(box.maxPoint().x + 0.75, 20, 0), 0))
      << "the gap beside the text";
  EXPECT_FALSE(litNear(image, toPixels, OdGePoint3d(box.minPoint().x - 0.75, 20, 0), 0));
  EXPECT_TRUE(litNear(image, toPixels, OdGePoint3d(20, 20, 0), 0)) << "the line further out";
}

} // namespace
