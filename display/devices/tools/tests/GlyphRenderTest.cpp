// Light and camera glyphs in pictures of the render tool: a spot light at the centre of model
// space draws its glyph in the light's colour at a fixed pixel size whatever the zoom, and nothing
// when the drawing hides light glyphs; the camera of a perspective view draws its glyph round its
// place.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/render/OdDbCamera.h"
#include "database/entities/render/OdDbLight.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 400;
constexpr OdUInt32 kRed = 0xFF0000;
constexpr OdUInt32 kCameraBlue = 0x3366FF;
// The spot glyph of the default glyph size 0: (0 x 260 / 100 + 40) pixels along the light,
// its widest circle 2 x 0.12 of that across.
constexpr double kGlyphLength = 40.0;
constexpr double kGlyphRadius = 2.0 * 0.12 * kGlyphLength;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

// The pixels of one colour around a device point, as a box relative to it.
struct PixelBox {
  int count = 0;
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
};

PixelBox pixelsOf(const ExRenderedImage& image, const OdGePoint3d& at, OdUInt32 colour, int reach) {
  PixelBox box;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const int x = int(std::lround(at.x)) + dx;
      const int y = int(std::lround(at.y)) + dy;
      if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height) ||
          image.pixel(OdUInt32(x), OdUInt32(y)) != colour)
        continue;
      ++box.count;
      box.minX = std::min(box.minX, x - at.x);
      box.maxX = std::max(box.maxX, x - at.x);
      box.minY = std::min(box.minY, y - at.y);
      box.maxY = std::max(box.maxY, y - at.y);
    }
  }
  return box;
}

class GlyphRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  GlyphRender() {
    m_folder =
        std::filesystem::temp_directory_path() / ("lumdex-glyph-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
  }
  ~GlyphRender() override { std::filesystem::remove_all(m_folder); }

  // A DWG 2010 drawing: a green square of half side `half` round the origin and a red spot light
  // at the origin shining along x.
  OdString writeDrawing(const char* name, double half, OdInt8 glyphDisplay) {
    const OdString path(OdAnsiString((m_folder / name).string().c_str()));
    const OdDbDatabasePtr database = m_host.createDatabase(true);
    database->setLIGHTGLYPHDISPLAY(glyphDisplay);
    OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdGePoint3d corners[4] = {
        {-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    for (int k = 0; k < 4; ++k) {
      const OdDbLinePtr line = OdDbLine::createObject();
      line->setDatabaseDefaults(database);
      line->setStartPoint(corners[k]);
      line->setEndPoint(corners[(k + 1) % 4]);
      line->setColorIndex(3);
      space->appendEntity(line.get());
    }
    const OdDbLightPtr light = OdDbLight::createObject();
    light->setDatabaseDefaults(database);
    light->setLightType(OdDbLight::kSpotLight);
    light->setPosition(OdGePoint3d::kOrigin);
    light->setTargetLocation(OdGePoint3d(1, 0, 0));
    light->setColorIndex(1);
    space->appendEntity(light.get());
    space.release();
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(path, OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateAlways);
    database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1024);
    file->close();
    return path;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  std::filesystem::path m_folder;
  OdStaticRxObject<QuietHost> m_host;
};

TEST_F(GlyphRender, TheSpotGlyphKeepsItsPixelSizeAtEveryZoom) {
  // Squares of 200 and 800 units fitted to one picture: the drawing scale differs fourfold.
  for (const double half : {100.0, 400.0}) {
    SCOPED_TRACE(half);
    ExDrawingRenderer renderer(writeDrawing("shown.dwg", half, 1), kWidth, kHeight);
    const ExRenderedImage image = renderer.render();
    OdGeMatrix3d toDevice;
    renderer.worldToDeviceMatrix(toDevice);
    const OdGePoint3d light = toDevice * OdGePoint3d::kOrigin;
    const PixelBox glyph = pixelsOf(image, light, kRed, 100);
    ASSERT_GT(glyph.count, 20);
    // Along the light's direction from its point, about as wide across as its end circle.
    EXPECT_GE(glyph.minX, -2.0);
    EXPECT_LE(glyph.maxX, kGlyphLength + 2.0);
    EXPECT_GE(glyph.maxX, kGlyphLength - 2.0);
    EXPECT_GE(glyph.minY, -kGlyphRadius - 2.0);
    EXPECT_LE(glyph.maxY, kGlyphRadius + 2.0);
    EXPECT_GE(glyph.maxY - glyph.minY, 2.0 * kGlyphRadius - 3.0);
  }
}

TEST_F(GlyphRender, HiddenGlyphsDrawNothing) {
  ExDrawingRenderer renderer(writeDrawing("hidden.dwg", 100.0, 0), kWidth, kHeight);
  const ExRenderedImage image = renderer.render();
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  const OdGePoint3d light = toDevice * OdGePoint3d::kOrigin;
  EXPECT_EQ(pixelsOf(image, light, kRed, 100).count, 0);
  // The square is drawn all the same.
  const OdGePoint3d corner = toDevice * OdGePoint3d(100, 0, 0);
  EXPECT_GT(pixelsOf(image, corner, 0x00FF00, 2).count, 0);
}

// A perspective view looking along +y from (-50, -50, 0) makes a camera there; read back from
// DWG (which holds no camera), the view's camera is made again when the views are brought up to
// date, and draws its glyph (k = 50 x 15 / 100 + 3 = 10 pixels) in 51,102,255 round its place.
TEST_F(GlyphRender, TheCameraOfAPerspectiveViewDrawsItsGlyph) {
  const OdString path(OdAnsiString((m_folder / "camera.dwg").string().c_str()));
  const OdGePoint3d eye(-50, -50, 0);
  {
    const OdDbDatabasePtr database = m_host.createDatabase(true);
    database->setCAMERADISPLAY(1);
    OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(database);
    line->setStartPoint(OdGePoint3d(-100, -100, 0));
    line->setEndPoint(OdGePoint3d(100, 100, 0));
    line->setColorIndex(3);
    space->appendEntity(line.get());
    space.release();
    {
      const OdDbViewTablePtr table =
          OdDbViewTable::cast(database->getViewTableId().openObjectOrThrow(OdDb::kForWrite));
      const OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
      view->setName(u"Persp");
      OdAbstractViewPE::castChecked(view.get())
          ->setView(view.get(), eye + OdGeVector3d(0, 100, 0), OdGeVector3d(0, -100, 0),
                    OdGeVector3d::kZAxis, 40.0, 30.0, true);
      table->add(view.get());
    }
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(path, OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateAlways);
    database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1024);
    file->close();
  }
  ExDrawingRenderer renderer(path, kWidth, kHeight);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  const OdGePoint3d place = toDevice * eye;
  oddbSyncAllViewCameras(renderer.database());
  const PixelBox glyph = pixelsOf(renderer.render(), place, kCameraBlue, 80);
  ASSERT_GT(glyph.count, 10);
  // Within a few glyph units of its place.
  EXPECT_GE(glyph.minX, -50.0);
  EXPECT_LE(glyph.maxX, 50.0);
  EXPECT_GE(glyph.minY, -50.0);
  EXPECT_LE(glyph.maxY, 50.0);
  // Hidden by the drawing's camera display.
  renderer.database()->setCAMERADISPLAY(0);
  EXPECT_EQ(pixelsOf(renderer.render(), place, kCameraBlue, 80).count, 0);
}

} // namespace
