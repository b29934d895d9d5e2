// Through the graphics cache the GDI bitmap device draws an entity whose extents lie within one
// pixel of the view as that pixel, in the colour its traits give: each such entity is one pixel,
// the pixel follows the entity's layer as it changes between redraws, and corpus drawings and a
// synthetic drawing give the picture drawn without the cache except next to such entities.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "fileio/dxf/bench/SyntheticDxf.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"
#include "SubPixelTolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr OdInt32 kSize = 200;

std::vector<std::pair<OdUInt32, OdUInt32>> pixelsOf(const ExRenderedImage& image, OdUInt32 colour) {
  std::vector<std::pair<OdUInt32, OdUInt32>> found;
  for (OdUInt32 y = 0; y < image.height; ++y)
    for (OdUInt32 x = 0; x < image.width; ++x)
      if (image.pixel(x, y) == colour)
        found.emplace_back(x, y);
  return found;
}

struct Screen {
  OdGsBaseVectorizeDevicePtr device;
  OdSmartPtr<OdGiContextForDbDatabase> context;
  OdGsLayoutHelperPtr helper;

  ~Screen() {
    helper.release();
    device.release();
    context.release();
  }
};

// Model space on a 200 × 200 bitmap at 10 drawing units a pixel, around (1000, 1000).
class SubPixelRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  void SetUp() override { m_database = m_host.createDatabase(true); }
  void TearDown() override {
    m_screen.reset();
    m_database.release();
  }

  std::unique_ptr<Screen> open(bool cache) {
    auto screen = std::make_unique<Screen>();
    screen->device = exCreateRenderDevice();
    screen->context = OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    screen->context->setDatabase(m_database.get());
    screen->context->enableGsModel(cache);
    screen->helper = oddbBuildLayoutHelper(screen->device.get(), screen->context.get());
    screen->helper->onSize(OdGsDeviceRect{0, kSize, kSize, 0});
    const OdGePoint3d center(1000, 1000, 0);
    screen->helper->activeView()->setView(center + OdGeVector3d::kZAxis, center,
                                          OdGeVector3d::kYAxis, 10.0 * kSize, 10.0 * kSize);
    return screen;
  }
  ExRenderedImage draw(Screen& screen) {
    screen.helper->update();
    return exReadRenderedImage(screen.helper.get());
  }
  ExRenderedImage shown() {
    if (!m_screen)
      m_screen = open(true);
    return draw(*m_screen);
  }
  ExRenderedImage fresh() { return draw(*open(false)); }
  OdGeMatrix3d toDevice() { return m_screen->helper->activeView()->worldToDeviceMatrix(); }

  OdDbObjectId append(OdDbEntity* entity, const OdDbObjectId& owner = OdDbObjectId()) {
    const OdDbObjectId block = owner.isNull() ? m_database->getModelSpaceId() : owner;
    const OdUInt16 colour = entity->colorIndex();
    const OdDbObjectId layer = entity->layerId();
    entity->setDatabaseDefaults(m_database.get());
    entity->setColorIndex(colour);
    if (!layer.isNull())
      entity->setLayerId(layer);
    return OdDbBlockTableRecord::cast(block.openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(entity);
  }
  OdDbObjectId newLayer(const OdString& name, OdUInt16 colour) {
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(m_database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdSmartPtr<OdDbLayerTableRecord> layer = OdDbLayerTableRecord::createObject();
    layer->setName(name);
    layer->setColorIndex(colour);
    return layers->add(layer.get());
  }
  OdDbObjectId newBlock(const OdString& name) {
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(m_database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return blocks->add(block.get());
  }
  OdDbObjectId circle(const OdGePoint3d& center, double radius, OdUInt16 colour,
                      const OdDbObjectId& layer = OdDbObjectId()) {
    const OdSmartPtr<OdDbCircle> made = OdDbCircle::createObject();
    made->setCenter(center);
    made->setRadius(radius);
    made->setColorIndex(colour);
    if (!layer.isNull())
      made->setLayerId(layer);
    return append(made.get());
  }
  // The device point of the middle of the entity's extents in the cached view.
  OdGePoint3d deviceCentre(const OdDbObjectId& id) {
    OdGeExtents3d extents;
    EXPECT_EQ(OdDbEntity::cast(id.openObjectOrThrow().get())->getGeomExtents(extents), eOk);
    const OdGePoint3d mid = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) * 0.5;
    return toDevice() * mid;
  }
  ExSubPixelTolerance tolerance() {
    ExSubPixelTolerance zone(kSize, kSize, toDevice());
    zone.addBlock(m_database->getModelSpaceId(), OdGeMatrix3d());
    return zone;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  OdStaticRxObject<ExHostAppServices> m_host;
  OdDbDatabasePtr m_database;
  std::unique_ptr<Screen> m_screen;
};

// One row per kind: a circle, a line across a pixel border (two pixels drawn as geometry), a
// text and a reference to a block of a tiny line drawn by block; each one pixel in its colour
// beside the middle of its extents, and a long line as drawn without the cache.
TEST_F(SubPixelRender, EachEntityWithinAPixelIsThatPixelInItsColour) {
  struct Row {
    const char* name;
    OdUInt16 aci;
    OdUInt32 rgb;
  };
  const Row rows[] = {{"circle", 1, 0xFF0000},
                      {"line across a pixel border", 2, 0xFFFF00},
                      {"text", 3, 0x00FF00},
                      {"block reference", 5, 0x0000FF}};
  std::vector<OdDbObjectId> ids;
  // Pixel columns 20, 50, 80, 110 of row 100 (device x = (world - 0) / 10).
  ids.push_back(circle(OdGePoint3d(205, 1005, 0), 2.0, rows[0].aci));
  {
    const OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(502, 1003, 0));
    line->setEndPoint(OdGePoint3d(508, 1006, 0));
    line->setColorIndex(rows[1].aci);
    ids.push_back(append(line.get()));
  }
  {
    const OdSmartPtr<OdDbText> text = OdDbText::createObject();
    text->setPosition(OdGePoint3d(802, 1002, 0));
    text->setHeight(3.0);
    text->setTextString(u"W");
    text->setColorIndex(rows[2].aci);
    ids.push_back(append(text.get()));
  }
  {
    const OdDbObjectId block = newBlock(u"TINY");
    const OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(3, 3, 0));
    line->setColorIndex(0); // by block
    append(line.get(), block);
    const OdSmartPtr<OdDbBlockReference> reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(block);
    reference->setPosition(OdGePoint3d(1103, 1003, 0));
    reference->setColorIndex(rows[3].aci);
    ids.push_back(append(reference.get()));
  }
  {
    const OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(100, 500, 0));
    line->setEndPoint(OdGePoint3d(1900, 600, 0));
    line->setColorIndex(6);
    append(line.get());
  }

  const ExRenderedImage picture = shown();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const auto found = pixelsOf(picture, rows[i].rgb);
    ASSERT_EQ(found.size(), 1u);
    const OdGePoint3d centre = deviceCentre(ids[i]);
    EXPECT_LE(std::fabs(double(found[0].first) - centre.x), 1.0);
    EXPECT_LE(std::fabs(double(found[0].second) - centre.y), 1.0);
  }
  const ExRenderedImage plain = fresh();
  EXPECT_EQ(pixelsOf(picture, 0xFF00FF), pixelsOf(plain, 0xFF00FF));
  EXPECT_GT(pixelsOf(plain, 0xFF00FF).size(), 150u);
  EXPECT_EQ(exIntolerableDifference(picture, plain, tolerance()), "");
}

// Pixels of entities on a layer show the layer's state of each redraw: its new colour, nothing
// while it is off or frozen, the entity's own colour once it has one.
TEST_F(SubPixelRender, ALayerChangedBetweenRedrawsShowsItsNewState) {
  const OdDbObjectId layerId = newLayer(u"Dots", 1);
  std::vector<OdDbObjectId> dots;
  for (int i = 0; i < 6; ++i)
    dots.push_back(circle(OdGePoint3d(305 + 200 * i, 1305, 0), 2.0, 256, layerId));
  circle(OdGePoint3d(1005, 505, 0), 2.0, 4); // on layer "0", cyan
  ASSERT_EQ(pixelsOf(shown(), 0xFF0000).size(), 6u);

  const auto layer = [&]() {
    return OdDbLayerTableRecord::cast(layerId.openObjectOrThrow(OdDb::kForWrite));
  };
  struct Step {
    const char* name;
    std::function<void()> change;
    OdUInt32 rgb;
    std::size_t count;
  };
  const Step steps[] = {
      {"layer colour", [&] { layer()->setColorIndex(3); }, 0x00FF00, 6},
      {"layer off", [&] { layer()->setIsOff(true); }, 0x00FF00, 0},
      {"layer on", [&] { layer()->setIsOff(false); }, 0x00FF00, 6},
      {"layer frozen", [&] { layer()->setIsFrozen(true); }, 0x00FF00, 0},
      {"layer thawed", [&] { layer()->setIsFrozen(false); }, 0x00FF00, 6},
      {"entity colours",
       [&] {
         for (const OdDbObjectId& id : dots)
           OdDbEntity::cast(id.openObjectOrThrow(OdDb::kForWrite))->setColorIndex(5);
       },
       0x0000FF, 6},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const ExRenderedImage picture = shown();
    EXPECT_EQ(pixelsOf(picture, step.rgb).size(), step.count);
    EXPECT_EQ(pixelsOf(picture, 0x00FFFF).size(), 1u);
    EXPECT_EQ(exIntolerableDifference(picture, fresh(), tolerance()), "");
  }
}

// Drawings of the corpus (texts, hatches, dimensions, blocks, several releases) and a synthetic
// drawing whose cells are about a pixel wide: through the cache as drawn without it, but for the
// pixels next to entities within one pixel.
TEST(SubPixelCorpusRender, PicturesMatchTheUncachedOnesBesideEntitiesWithinAPixel) {
  ExRenderEngineScope engine;
  const std::filesystem::path scratch =
      std::filesystem::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR")
                                                       : std::filesystem::temp_directory_path()) /
      "subpixel-synthetic.dxf";
  std::ofstream(scratch, std::ios::binary) << exSyntheticBlocksDxf(4000);
  std::vector<std::string> files = {scratch.string()};
  for (const char* name :
       {"libredwg/example_2000.dwg", "libredwg/example_2007.dwg", "libredwg/example_r14.dwg",
        "libredwg/2004/Text.dwg", "libredwg/2010/Text.dwg", "libredwg/2000/entities-3d.dwg",
        "libredwg/2013/gh44-error.dwg", "libredwg/2004/material.dwg"})
    files.push_back(std::string(LUMDEX_CORPUS_DIR) + "/" + name);
  int tolerated = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const OdString path(OdAnsiString(file.c_str()));
    ExDrawingRenderer cached(path, 320, 240, OdString(), true);
    const ExRenderedImage picture = cached.render();
    ExDrawingRenderer plain(path, 320, 240, OdString(), false);
    const OdGsView& view = *cached.activeView();
    plain.activeView()->setView(view.position(), view.target(), view.upVector(), view.fieldWidth(),
                                view.fieldHeight());
    const ExRenderedImage expected = plain.render();
    OdGeMatrix3d toDevice;
    cached.worldToDeviceMatrix(toDevice);
    ExSubPixelTolerance zone(320, 240, toDevice);
    zone.addBlock(cached.database()->getModelSpaceId(), OdGeMatrix3d());
    EXPECT_EQ(exIntolerableDifference(picture, expected, zone), "");
    for (OdUInt32 y = 0; y < 240; ++y)
      for (OdUInt32 x = 0; x < 320; ++x)
        tolerated += picture.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
  }
  // The synthetic drawing's cells are within a pixel: its pictures differ.
  EXPECT_GT(tolerated, 0);
  std::filesystem::remove(scratch);
}

} // namespace
