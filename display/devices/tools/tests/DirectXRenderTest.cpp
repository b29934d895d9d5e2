// Pictures of the Direct3D bitmap device through the render tool's renderer: a cube of six
// one-coloured 3D faces saved as DWG and drawn shaded from (1, -1, 1); corpus drawings of 3D faces
// and meshes in the render modes; a 2D drawing as the GDI device draws it.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/directx/ExGsDirectXDevice.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 300;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

OdString corpusPath(const char* name) {
  return OdString(OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/" + name).c_str()));
}

ExRenderSettings directX(OdInt32 mode, const OdGeVector3d& direction = OdGeVector3d(1, -1, 1)) {
  ExRenderSettings settings;
  settings.deviceModule = u"WinDirectX.txv";
  settings.hasDirection = true;
  settings.direction = direction;
  settings.renderMode = mode;
  return settings;
}

// The drawn (non-black) pixels of a picture, one flag per pixel, y down.
std::vector<bool> drawnPixels(const ExRenderedImage& image) {
  std::vector<bool> drawn(std::size_t(image.width) * image.height);
  for (OdUInt32 y = 0; y < image.height; ++y)
    for (OdUInt32 x = 0; x < image.width; ++x)
      drawn[std::size_t(y) * image.width + x] = image.pixel(x, y) != 0;
  return drawn;
}

std::size_t count(const std::vector<bool>& flags) {
  std::size_t found = 0;
  for (bool flag : flags)
    found += flag ? 1 : 0;
  return found;
}

// The cube [0, 10]³ as six 3D faces of colour index 7, saved as DWG 2000.
void writeCube(OdDbHostAppServices& host, const OdString& path) {
  const OdDbDatabasePtr database = host.createDatabase(true);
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
  space.release();
  const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
  file->open(path, OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateAlways);
  database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
  file->close();
}

TEST(DirectXRender, TheShadedCubeShowsThreeShadesAtItsFaces) {
  const ExRenderEngineScope engine;
  OdStaticRxObject<QuietHost> host;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumdex-d3d-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const OdString path(OdAnsiString((folder / "cube.dwg").string().c_str()));
  writeCube(host, path);

  ExDrawingRenderer renderer(path, kWidth, kHeight, OdString(), false, nullptr, directX(6));
  const ExRenderedImage image = renderer.render();
  std::filesystem::remove_all(folder);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  // The visible faces' centres: top, front (y = 0) and right (x = 10).
  const OdGePoint3d centres[3] = {{5, 5, 10}, {5, 0, 5}, {10, 5, 5}};
  OdUInt32 shades[3];
  for (int i = 0; i < 3; ++i) {
    const OdGePoint3d device = toDevice * centres[i];
    const int x = int(std::floor(device.x));
    const int y = int(std::floor(device.y));
    ASSERT_TRUE(x > 2 && y > 2 && x < int(kWidth) - 3 && y < int(kHeight) - 3) << i;
    shades[i] = image.pixel(OdUInt32(x), OdUInt32(y));
    EXPECT_NE(shades[i], 0u) << i;
    // A uniform region around the centre.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const OdUInt32 near = image.pixel(OdUInt32(x + dx), OdUInt32(y + dy));
        for (int shift = 0; shift < 24; shift += 8)
          EXPECT_LE(std::abs(int(near >> shift & 0xFF) - int(shades[i] >> shift & 0xFF)), 6)
              << i << " " << dx << " " << dy;
      }
  }
  EXPECT_NE(shades[0], shades[1]);
  EXPECT_NE(shades[0], shades[2]);
  EXPECT_NE(shades[1], shades[2]);
}

// A white cylinder from the modeler (radius 5, height 10, axis z, centred on the origin), drawn in
// the Gouraud mode through the graphics cache from the side: its side darkens with its angle to the
// light, so a row across its middle shows many grey levels, not one flat white.
TEST(DirectXRender, AWhiteCylinderShadesAcrossItsSide) {
  const ExRenderEngineScope engine;
  OdStaticRxObject<QuietHost> host;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumdex-d3d-cyl-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const OdString path(OdAnsiString((folder / "cylinder.dwg").string().c_str()));
  {
    const OdDbDatabasePtr database = host.createDatabase(true);
    OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
    solid->setDatabaseDefaults(database);
    solid->setColorIndex(7);
    solid->makeFrustum(10, 5, 5, 5);
    space->appendEntity(solid.get());
    space.release();
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(path, OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateAlways);
    database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
    file->close();
  }
  ExDrawingRenderer renderer(path, kWidth, kHeight, OdString(), true, nullptr,
                             directX(4, OdGeVector3d(0, -1, 0.2)));
  const ExRenderedImage image = renderer.render();
  std::filesystem::remove_all(folder);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  const OdGePoint3d left = toDevice * OdGePoint3d(-5, 0, 0);
  const OdGePoint3d right = toDevice * OdGePoint3d(5, 0, 0);
  const int y = int(std::floor((left.y + right.y) / 2));
  ASSERT_TRUE(y > 0 && y < int(kHeight)) << y;
  std::vector<OdUInt32> row;
  for (int x = int(std::ceil(std::min(left.x, right.x))) + 2;
       x < int(std::floor(std::max(left.x, right.x))) - 2; ++x)
    row.push_back(image.pixel(OdUInt32(x), OdUInt32(y)));
  ASSERT_GT(row.size(), 100u);
  const std::set<OdUInt32> greys(row.begin(), row.end());
  EXPECT_EQ(greys.count(0u), 0u);
  EXPECT_GE(greys.size(), 8u);
  // Only the few pixels that face the light squarely reach the brightest level.
  const OdUInt32 brightest = *greys.rbegin();
  EXPECT_LE(std::count(row.begin(), row.end(), brightest), 12) << std::hex << brightest;
}

// gh109_1.dwg holds 132 3D faces: every mode draws, and the shaded mode fills what the wireframe
// outlines.
TEST(DirectXRender, FacesFillTheirEdgesInTheShadedMode) {
  const ExRenderEngineScope engine;
  const OdString path = corpusPath("libredwg/2013/gh109_1.dwg");
  std::vector<bool> wireframe;
  std::vector<bool> shaded;
  for (OdInt32 mode : {0, 1, 2, 5, 6}) {
    SCOPED_TRACE(mode);
    ExDrawingRenderer renderer(path, kWidth, kHeight, OdString(), false, nullptr, directX(mode));
    const ExRenderedImage image = renderer.render();
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    const std::vector<bool> drawn = drawnPixels(image);
    EXPECT_GT(count(drawn), 100u);
    if (mode == 1)
      wireframe = drawn;
    if (mode == 6)
      shaded = drawn;
  }
  ASSERT_EQ(wireframe.size(), shaded.size());
  std::size_t covered = 0;
  for (std::size_t i = 0; i < wireframe.size(); ++i)
    covered += wireframe[i] && shaded[i] ? 1 : 0;
  EXPECT_GE(double(covered), 0.95 * double(count(wireframe)));
  EXPECT_GT(count(shaded), count(wireframe));
}

// ATMOS-DC22S.dwg (curved solids) through the graphics cache, as the viewer draws it: each
// shaded mode the view switches to draws as that mode drawn from the start, in either order.
TEST(DirectXRender, ACachedDrawingSwitchedBetweenShadedModesDrawsEachMode) {
  const ExRenderEngineScope engine;
  const OdString path = corpusPath("libredwg/2007/ATMOS-DC22S.dwg");
  const auto alone = [&](OdInt32 mode) {
    ExDrawingRenderer renderer(path, kWidth, kHeight, OdString(), true, nullptr, directX(mode));
    return renderer.render().bits;
  };
  const std::vector<OdUInt8> flat = alone(5);
  const std::vector<OdUInt8> smooth = alone(6);
  ASSERT_NE(flat, smooth);
  for (const OdInt32 first : {5, 6}) {
    SCOPED_TRACE(first);
    const OdInt32 second = 11 - first;
    ExDrawingRenderer renderer(path, kWidth, kHeight, OdString(), true, nullptr, directX(first));
    EXPECT_TRUE(renderer.render().bits == (first == 5 ? flat : smooth));
    renderer.activeView()->setMode(OdGsView::RenderMode(second));
    EXPECT_TRUE(renderer.render().bits == (second == 5 ? flat : smooth));
    renderer.activeView()->setMode(OdGsView::RenderMode(first));
    EXPECT_TRUE(renderer.render().bits == (first == 5 ? flat : smooth));
  }
}

TEST(DirectXRender, AShadedMeshDrawsMoreThanItsWires) {
  const ExRenderEngineScope engine;
  const OdString path = corpusPath("libredwg/2000/TS1.dwg");
  ExDrawingRenderer wires(path, kWidth, kHeight, OdString(), false, nullptr, directX(1));
  const std::size_t wirePixels = count(drawnPixels(wires.render()));
  ExDrawingRenderer shaded(path, kWidth, kHeight, OdString(), false, nullptr, directX(6));
  EXPECT_GT(count(drawnPixels(shaded.render())), wirePixels);
  EXPECT_GT(wirePixels, 0u);
}

// In the 2D mode the Direct3D device puts a 2D drawing where the GDI device does: nearly every
// pixel the GDI device draws has a drawn pixel within 1 pixel in the Direct3D picture.
TEST(DirectXRender, The2dModeAgreesWithTheGdiDevice) {
  const ExRenderEngineScope engine;
  const OdString path = corpusPath("libredwg/2000/entities-2d.dwg");
  ExDrawingRenderer gdi(path, kWidth, kHeight);
  const ExRenderedImage gdiImage = gdi.render();
  ExRenderSettings settings;
  settings.deviceModule = u"WinDirectX.txv";
  ExDrawingRenderer direct(path, kWidth, kHeight, OdString(), false, nullptr, settings);
  const ExRenderedImage directImage = direct.render();
  const std::vector<bool> drawn = drawnPixels(directImage);
  std::size_t gdiDrawn = 0;
  std::size_t matched = 0;
  for (OdUInt32 y = 0; y < kHeight; ++y)
    for (OdUInt32 x = 0; x < kWidth; ++x) {
      if (gdiImage.pixel(x, y) == 0)
        continue;
      ++gdiDrawn;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int nx = int(x) + dx;
          const int ny = int(y) + dy;
          found = nx >= 0 && ny >= 0 && nx < int(kWidth) && ny < int(kHeight) &&
                  drawn[std::size_t(ny) * kWidth + std::size_t(nx)];
        }
      matched += found ? 1 : 0;
    }
  ASSERT_GT(gdiDrawn, 100u);
  EXPECT_GE(double(matched), 0.9 * double(gdiDrawn));
}

// Hears of the material texture loads, by file name without its folder.
class NotedLoads : public OdGiMaterialTextureLoadPE {
public:
  void addReference() override {}
  void releaseReference() override {}
  void textureLoadStarted(const OdString& file, OdRxObject*) override { note("started", file); }
  void textureLoaded(const OdString& file, OdRxObject*) override { note("loaded", file); }
  void textureLoadFailed(const OdString& file, OdRxObject*) override { note("failed", file); }
  std::vector<std::string> events;

private:
  void note(const char* what, const OdString& file) {
    const std::string name(OdAnsiString(file, CP_ASCII).chars());
    events.push_back(std::string(what) + " " + name.substr(name.find_last_of("\\/") + 1));
  }
};

// material.dwg's SOLID with the drawing's brown tile material (in the file it draws ByLayer),
// shaded: the material's diffuse image, a path on another machine, is tried and fails, and the
// face is drawn shaded without a texture.
TEST(DirectXRender, AnUnreadableDiffuseImageLeavesTheFaceShadedUntextured) {
  const ExRenderEngineScope engine;
  NotedLoads loads;
  OdGiMaterialTextureEntry::classDescriptor()->attachExtension(
      OdGiMaterialTextureLoadPE::classDescriptor(), &loads);
  struct Detach {
    ~Detach() {
      OdGiMaterialTextureEntry::classDescriptor()->detachExtension(
          OdGiMaterialTextureLoadPE::classDescriptor());
    }
  } detach;

  // Drawn at once, and through the graphics cache's display lists.
  for (const bool modelCache : {false, true}) {
    SCOPED_TRACE(modelCache);
    loads.events.clear();
    ExDrawingRenderer renderer(corpusPath("libredwg/2004/material.dwg"), kWidth, kHeight,
                               OdString(), modelCache, nullptr, directX(6, OdGeVector3d::kZAxis));
    OdDbDatabase* database = renderer.database();
    const OdDbDictionaryPtr materials =
        OdDbDictionary::cast(database->getMaterialDictionaryId(false).openObjectOrNull());
    ASSERT_FALSE(materials.isNull());
    const OdDbObjectId brown = materials->getEntryId(u"1.5in Square - Brown");
    ASSERT_FALSE(brown.isNull());
    {
      const OdDbBlockTableRecordPtr space =
          OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
      OdDbSolidPtr solid;
      for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done() && solid.isNull();
           it->step())
        solid = OdDbSolid::cast(it->objectId().openObjectOrThrow(OdDb::kForWrite).get());
      ASSERT_FALSE(solid.isNull());
      ASSERT_EQ(solid->setMaterialId(brown), eOk);
    }
    const ExRenderedImage image = renderer.render();
    EXPECT_EQ(loads.events,
              (std::vector<std::string>{"started Finishes.Flooring.Tile.Square.Brown.png",
                                        "failed Finishes.Flooring.Tile.Square.Brown.png"}));
    // The face fills much of the picture; its pixels are lit, not the background.
    EXPECT_GT(count(drawnPixels(image)), std::size_t(kWidth * kHeight / 10));
  }
}

// Gives every image file an image of 2 × 2 pixels: all green, or red and blue columns.
class ImageLoader : public OdGiMaterialTextureLoaderExt {
public:
  void addReference() override {}
  void releaseReference() override {}
  bool canLoad(const OdGiMaterialTexture*) override { return true; }
  OdGiMaterialTextureDataPtr loadTextureData(const OdGiTextureDeviceInfo& info,
                                             OdRxClass* dataClass, OdGiContext*,
                                             OdGiMaterialTextureEntry*,
                                             const OdGiMaterialTexture*) override {
    ++loads;
    const OdGiMaterialTextureDataPtr data =
        OdGiMaterialTextureData::cast(dataClass->createInstance());
    OdUInt32 pixels[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    if (redAndBlue) {
      pixels[0] = pixels[2] = 0xFFFF0000u;
      pixels[1] = pixels[3] = 0xFF0000FFu;
    }
    if (!data.isNull())
      data->setTextureData(info, OdGiTextureImage{pixels, 2, 2});
    return data;
  }
  int loads = 0;
  bool redAndBlue = false;
};

// The same SOLID and material with a diffuse image the device can have, drawn at once and
// through the graphics cache's display lists (whose textured faces are mapped once the object's
// extents are known): a green image shows green, one of red and blue columns both colours, in
// as many runs across the face on both paths.
TEST(DirectXRender, ADiffuseImageTexturesTheFace) {
  const ExRenderEngineScope engine;
  int runs[2] = {0, 0};
  for (const bool modelCache : {false, true})
    for (const bool redAndBlue : {false, true}) {
      SCOPED_TRACE(testing::Message() << "cache " << modelCache << " red and blue " << redAndBlue);
      ExDrawingRenderer renderer(corpusPath("libredwg/2004/material.dwg"), kWidth, kHeight,
                                 OdString(), modelCache, nullptr, directX(6, OdGeVector3d::kZAxis));
      auto* view = dynamic_cast<OdGsViewImpl*>(renderer.activeView());
      ASSERT_NE(view, nullptr);
      auto* device = dynamic_cast<ExGsDirectXDevice*>(view->baseDevice());
      ASSERT_NE(device, nullptr);
      ImageLoader loader;
      loader.redAndBlue = redAndBlue;
      device->textureManager()->setLoaderExtension(&loader);
      OdDbDatabase* database = renderer.database();
      const OdDbDictionaryPtr materials =
          OdDbDictionary::cast(database->getMaterialDictionaryId(false).openObjectOrNull());
      ASSERT_FALSE(materials.isNull());
      OdGeExtents3d extents;
      {
        const OdDbBlockTableRecordPtr space =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
        OdDbSolidPtr solid;
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done() && solid.isNull();
             it->step())
          solid = OdDbSolid::cast(it->objectId().openObjectOrThrow(OdDb::kForWrite).get());
        ASSERT_FALSE(solid.isNull());
        ASSERT_EQ(solid->setMaterialId(materials->getEntryId(u"1.5in Square - Brown")), eOk);
        ASSERT_EQ(solid->getGeomExtents(extents), eOk);
      }
      const ExRenderedImage image = renderer.render();
      device->textureManager()->setLoaderExtension(nullptr);
      EXPECT_EQ(loader.loads, 1);
      OdGeMatrix3d toDevice;
      renderer.worldToDeviceMatrix(toDevice);
      if (redAndBlue) {
        // The texture's coordinates vary over the face: both colours show.
        int red = 0, blue = 0;
        for (int i = 1; i < 12; ++i)
          for (int j = 1; j < 12; ++j) {
            const OdGePoint3d point =
                extents.minPoint() +
                OdGeVector3d((extents.maxPoint().x - extents.minPoint().x) * i / 12,
                             (extents.maxPoint().y - extents.minPoint().y) * j / 12, 0);
            const OdGePoint3d pixel = toDevice * point;
            const OdUInt32 value = image.pixel(OdUInt32(pixel.x), OdUInt32(pixel.y));
            const int r = int(value >> 16 & 0xFF), g = int(value >> 8 & 0xFF),
                      b = int(value & 0xFF);
            red += r > b + 80 && g < 60 ? 1 : 0;
            blue += b > r + 80 && g < 60 ? 1 : 0;
          }
        EXPECT_GT(red, 0);
        EXPECT_GT(blue, 0);
        // The runs of one colour along a row across the face: the same tiles on both paths.
        const OdGePoint3d from =
            toDevice * (extents.minPoint() +
                        OdGeVector3d(0, 0.4 * (extents.maxPoint().y - extents.minPoint().y), 0));
        const OdGePoint3d to =
            toDevice * (extents.minPoint() +
                        OdGeVector3d(extents.maxPoint().x - extents.minPoint().x,
                                     0.4 * (extents.maxPoint().y - extents.minPoint().y), 0));
        int last = 0;
        for (int step = 0; step <= 400; ++step) {
          const OdGePoint3d pixel = from + (to - from) * (step / 400.0);
          const OdUInt32 value = image.pixel(OdUInt32(pixel.x), OdUInt32(pixel.y));
          const int r = int(value >> 16 & 0xFF), g = int(value >> 8 & 0xFF), b = int(value & 0xFF);
          const int colour = r > b + 80 && g < 60 ? 1 : b > r + 80 && g < 60 ? 2 : 0;
          if (colour != 0 && colour != last) {
            ++runs[modelCache ? 1 : 0];
            last = colour;
          }
        }
        continue;
      }
      // Probes inside the face, off its diagonal.
      int green = 0;
      for (const double fx : {0.3, 0.5, 0.7}) {
        const OdGePoint3d point(
            extents.minPoint().x + fx * (extents.maxPoint().x - extents.minPoint().x),
            extents.minPoint().y + 0.4 * (extents.maxPoint().y - extents.minPoint().y),
            extents.minPoint().z);
        const OdGePoint3d pixel = toDevice * point;
        const OdUInt32 value = image.pixel(OdUInt32(pixel.x), OdUInt32(pixel.y));
        const int r = int(value >> 16 & 0xFF), g = int(value >> 8 & 0xFF), b = int(value & 0xFF);
        green += g > r + 80 && g > b + 80 ? 1 : 0;
        EXPECT_GT(g, r + 80) << std::hex << value;
      }
      EXPECT_EQ(green, 3);
    }
  EXPECT_GT(runs[0], 1);
  EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
