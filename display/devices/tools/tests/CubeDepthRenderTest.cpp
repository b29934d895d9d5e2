// A cube of six 3D faces seen from (1, -1, 1), drawn by the render tool's renderer through the
// graphics cache, as the viewer draws: on the Direct3D device its back edges stay hidden and its
// faces take the head light's shades or those of a light of the drawing; on the GDI device the
// shaded modes draw as wireframe and software hidden lines hide the back edges. Each hidden
// edge's midpoint lies on the line of sight through a visible face's centre, so a see-through
// cube shows there.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/render/OdDbLight.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/values/OdRxVariant.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 300;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

// The visible faces' centres (top, front y = 0, right x = 10), each in front of a hidden edge's
// midpoint; the midpoints of the visible edges that meet at (10, 0, 10).
const OdGePoint3d kCentres[3] = {{5, 5, 10}, {5, 0, 5}, {10, 5, 5}};
const OdGePoint3d kFrontEdges[3] = {{5, 0, 10}, {10, 5, 10}, {10, 0, 5}};

// The cube [0, 10]³ as six 3D faces of colour index 7 in a DWG 2000 file of a temporary folder;
// with `redLight` also a red distant light shining down along (-1, 0, -1), which reaches the top
// and right faces and not the front one.
class CubeDrawing {
public:
  explicit CubeDrawing(bool redLight = false) {
    m_folder = std::filesystem::temp_directory_path() /
               ("lumdex-cube-" + std::to_string(::getpid()) + (redLight ? "-lit" : ""));
    std::filesystem::create_directories(m_folder);
    path = OdString(OdAnsiString((m_folder / "cube.dwg").string().c_str()));
    const OdDbDatabasePtr database = m_host.createDatabase(true);
    OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    auto corner = [](int i) { return OdGePoint3d(i & 1 ? 10 : 0, i & 2 ? 10 : 0, i & 4 ? 10 : 0); };
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces) {
      const OdDbFacePtr entity = OdDbFace::createObject();
      entity->setDatabaseDefaults(database);
      for (OdUInt16 i = 0; i < 4; ++i)
        entity->setVertexAt(i, corner(face[i]));
      space->appendEntity(entity.get());
    }
    if (redLight) {
      const OdDbLightPtr light = OdDbLight::createObject();
      light->setDatabaseDefaults(database);
      light->setLightType(OdDbLight::kDistantLight);
      OdCmColor red;
      red.setRGB(255, 0, 0);
      light->setLightColor(red);
      light->setPosition(OdGePoint3d(20, 5, 20));
      light->setLightDirection(OdGeVector3d(-1, 0, -1));
      light->setOn(true);
      space->appendEntity(light.get());
    }
    space.release();
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(path, OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateAlways);
    database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
    file->close();
  }
  ~CubeDrawing() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  CubeDrawing(const CubeDrawing&) = delete;
  CubeDrawing& operator=(const CubeDrawing&) = delete;

  OdString path;

private:
  OdStaticRxObject<QuietHost> m_host;
  std::filesystem::path m_folder;
};

ExRenderSettings settings(const OdChar* device, OdInt32 mode) {
  ExRenderSettings result;
  result.deviceModule = device;
  result.hasDirection = true;
  result.direction = OdGeVector3d(1, -1, 1);
  result.renderMode = mode;
  return result;
}

OdGePoint3d pixelOf(const ExDrawingRenderer& renderer, const OdGePoint3d& point) {
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  return toDevice * point;
}

// The colour of a world point's pixel when the 5 × 5 pixels around it agree within 6 per
// channel (a line through it breaks that); none otherwise.
std::optional<OdUInt32> uniformShade(const ExRenderedImage& image,
                                     const ExDrawingRenderer& renderer, const OdGePoint3d& point) {
  const OdGePoint3d device = pixelOf(renderer, point);
  const int x = int(std::floor(device.x));
  const int y = int(std::floor(device.y));
  if (!(x > 2 && y > 2 && x < int(image.width) - 3 && y < int(image.height) - 3))
    return std::nullopt;
  const OdUInt32 shade = image.pixel(OdUInt32(x), OdUInt32(y));
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const OdUInt32 near = image.pixel(OdUInt32(x + dx), OdUInt32(y + dy));
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(near >> shift & 0xFF) - int(shade >> shift & 0xFF)) > 6)
          return std::nullopt;
    }
  return shade;
}

// Whether a pixel within one of a world point's pixel is drawn (not black).
bool drawnNear(const ExRenderedImage& image, const ExDrawingRenderer& renderer,
               const OdGePoint3d& point) {
  const OdGePoint3d device = pixelOf(renderer, point);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = int(std::floor(device.x)) + dx;
      const int y = int(std::floor(device.y)) + dy;
      if (x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height) &&
          image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
        return true;
    }
  return false;
}

int channel(OdUInt32 colour, int shift) {
  return int(colour >> shift & 0xFF);
}

// The faces' shades: distinct, uniform and lit (none black).
void expectThreeShades(const ExRenderedImage& image, const ExDrawingRenderer& renderer) {
  std::optional<OdUInt32> shades[3];
  for (int i = 0; i < 3; ++i) {
    shades[i] = uniformShade(image, renderer, kCentres[i]);
    ASSERT_TRUE(shades[i].has_value()) << "face " << i;
    EXPECT_NE(*shades[i], 0u) << "face " << i;
  }
  EXPECT_NE(*shades[0], *shades[1]);
  EXPECT_NE(*shades[0], *shades[2]);
  EXPECT_NE(*shades[1], *shades[2]);
}

TEST(CubeDepthRender, TheDirectXDeviceHidesTheBackEdgesWithAndWithoutTheCache) {
  const ExRenderEngineScope engine;
  const CubeDrawing cube;
  for (const bool modelCache : {false, true})
    for (const OdInt32 mode : {2, 6}) {
      SCOPED_TRACE(testing::Message() << "cache " << modelCache << " mode " << mode);
      ExDrawingRenderer renderer(cube.path, kWidth, kHeight, OdString(), modelCache, nullptr,
                                 settings(u"WinDirectX.txv", mode));
      const ExRenderedImage image = renderer.render();
      if (mode == 6) {
        expectThreeShades(image, renderer);
      } else {
        // Hidden lines: the faces show the background, the back edges nowhere.
        for (int i = 0; i < 3; ++i) {
          const std::optional<OdUInt32> shade = uniformShade(image, renderer, kCentres[i]);
          ASSERT_TRUE(shade.has_value()) << "face " << i;
          EXPECT_EQ(*shade, 0u) << "face " << i;
        }
      }
      for (const OdGePoint3d& edge : kFrontEdges)
        EXPECT_TRUE(drawnNear(image, renderer, edge)) << edge.x << " " << edge.y << " " << edge.z;
    }
}

// The boiler of ATMOS-DC22S.dwg, shaded: the cache's picture is the direct one.
TEST(CubeDepthRender, TheCacheShadesASolidDrawingAsTheDirectPath) {
  const ExRenderEngineScope engine;
  const OdString path(
      OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2007/ATMOS-DC22S.dwg").c_str()));
  ExRenderedImage images[2];
  for (const bool modelCache : {false, true}) {
    ExDrawingRenderer renderer(path, kWidth, kHeight, OdString(), modelCache, nullptr,
                               settings(u"WinDirectX.txv", 6));
    images[modelCache ? 1 : 0] = renderer.render();
  }
  std::size_t drawn = 0, differing = 0;
  for (OdUInt32 y = 0; y < kHeight; ++y)
    for (OdUInt32 x = 0; x < kWidth; ++x) {
      const OdUInt32 direct = images[0].pixel(x, y), cached = images[1].pixel(x, y);
      drawn += direct != 0 ? 1 : 0;
      differing += direct != cached ? 1 : 0;
    }
  EXPECT_GT(drawn, std::size_t(kWidth * kHeight / 20));
  EXPECT_LE(differing * 100, std::size_t(kWidth * kHeight));
}

// A distant light of the drawing turns the head light off: the faces it reaches are red over the
// grey of the ambient light (0.2 of the face colour), the one it does not reach shows that grey
// only. Erased, the head light's shades come back.
TEST(CubeDepthRender, ADrawingsLightTakesTheHeadLightsPlace) {
  const ExRenderEngineScope engine;
  const CubeDrawing cube(true);
  ExDrawingRenderer renderer(cube.path, kWidth, kHeight, OdString(), true, nullptr,
                             settings(u"WinDirectX.txv", 6));
  {
    const ExRenderedImage image = renderer.render();
    const std::optional<OdUInt32> unlit = uniformShade(image, renderer, kCentres[1]);
    ASSERT_TRUE(unlit.has_value());
    for (int shift = 0; shift < 24; shift += 8)
      EXPECT_LE(channel(*unlit, shift), 60) << std::hex << *unlit;
    for (const int lit : {0, 2}) {
      const std::optional<OdUInt32> shade = uniformShade(image, renderer, kCentres[lit]);
      ASSERT_TRUE(shade.has_value()) << lit;
      EXPECT_GT(channel(*shade, 16), channel(*unlit, 16) + 100) << std::hex << *shade;
      EXPECT_LE(std::abs(channel(*shade, 8) - channel(*unlit, 8)), 6) << std::hex << *shade;
      EXPECT_LE(std::abs(channel(*shade, 0) - channel(*unlit, 0)), 6) << std::hex << *shade;
    }
  }
  {
    const OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(
        renderer.database()->getModelSpaceId().openObjectOrThrow().get());
    bool erased = false;
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      const OdDbLightPtr light =
          OdDbLight::cast(it->objectId().openObjectOrThrow(OdDb::kForWrite).get());
      if (!light.isNull())
        erased = light->erase() == eOk;
    }
    ASSERT_TRUE(erased);
  }
  const ExRenderedImage image = renderer.render();
  expectThreeShades(image, renderer);
  for (const OdGePoint3d& centre : kCentres) {
    const std::optional<OdUInt32> shade = uniformShade(image, renderer, centre);
    ASSERT_TRUE(shade.has_value());
    // White faces under a white light: grey.
    EXPECT_LE(std::abs(channel(*shade, 16) - channel(*shade, 0)), 6) << std::hex << *shade;
  }
}

// The GDI device has no lighting or depth order: its shaded modes draw the wireframe picture.
// Software hidden lines hide the back edges.
TEST(CubeDepthRender, TheGdiDeviceDrawsShadedModesAsWireframeAndHidesLinesInSoftware) {
  const ExRenderEngineScope engine;
  const CubeDrawing cube;
  ExDrawingRenderer wireframe(cube.path, kWidth, kHeight, OdString(), true, nullptr,
                              settings(u"WinGDI.txv", 1));
  const ExRenderedImage lines = wireframe.render();
  ASSERT_FALSE(uniformShade(lines, wireframe, kCentres[0]).has_value()); // a back edge shows
  for (const OdInt32 mode : {3, 4, 5, 6}) {
    SCOPED_TRACE(mode);
    ExDrawingRenderer shaded(cube.path, kWidth, kHeight, OdString(), true, nullptr,
                             settings(u"WinGDI.txv", mode));
    EXPECT_EQ(shaded.activeView()->mode(), OdGsView::kWireframe);
    EXPECT_TRUE(shaded.render().bits == lines.bits);
  }

  ExDrawingRenderer hidden(cube.path, kWidth, kHeight, OdString(), true, nullptr,
                           settings(u"WinGDI.txv", 1));
  auto* view = dynamic_cast<OdGsViewImpl*>(hidden.activeView());
  ASSERT_NE(view, nullptr);
  OdVariant on;
  on.setBool(true);
  view->baseDevice()->properties()->putByKey(u"EnableSoftwareHLR",
                                             OdRxVariant::createValue(on).get());
  view->setMode(OdGsView::kHiddenLine);
  ASSERT_EQ(view->mode(), OdGsView::kHiddenLine);
  const ExRenderedImage image = hidden.render();
  for (int i = 0; i < 3; ++i) {
    const std::optional<OdUInt32> shade = uniformShade(image, hidden, kCentres[i]);
    ASSERT_TRUE(shade.has_value()) << "face " << i;
    EXPECT_EQ(*shade, 0u) << "face " << i;
  }
  for (const OdGePoint3d& edge : kFrontEdges)
    EXPECT_TRUE(drawnNear(image, hidden, edge)) << edge.x << " " << edge.y << " " << edge.z;
}

} // namespace
