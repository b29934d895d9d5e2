// Drawings of the corpus become pictures through "WinGDI.txv": a line and a circle land where
// their geometry says, the same drawing in later releases gives the same picture, fuller drawings
// give stable pictures, every R13-2013 DWG renders without error, and the layout set-up puts a
// model-space drawing on the bitmap device.

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSortentsTable.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/planar/OdDbMlineImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/selection/MemoryGsView.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "display/devices/gdi/WinGDIModule.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/module/OdGsModule.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiDrawableOverrule.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/values/OdPalette.h"

#include "LumdexTestPaths.h"
#include "SubPixelTolerance.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;

std::string corpusPath(const std::string& file) {
  return std::string(LUMDEX_CORPUS_DIR) + "/" + file;
}

class RenderTool : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }

  static ExRenderedImage render(const std::string& file, OdUInt32 width = 800,
                                OdUInt32 height = 600) {
    ExDrawingRenderer renderer(OdString(OdAnsiString(corpusPath(file).c_str())), width, height);
    return renderer.render();
  }
  // The pixels that are not the black background.
  static std::vector<Pixel> drawn(const ExRenderedImage& image) {
    std::vector<Pixel> pixels;
    for (OdUInt32 y = 0; y < image.height; ++y)
      for (OdUInt32 x = 0; x < image.width; ++x)
        if (image.pixel(x, y) != 0)
          pixels.emplace_back(int(x), int(y));
    return pixels;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
};

double distanceToSegment(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0.0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// The line of libredwg/2000/Line.dwg runs from lower right (21.6, 2.8) to upper left
// (11.0, 16.6): its ends are the lowest and highest drawn pixels, it spans at least `minHeight`
// pixels with its slope, and every drawn pixel lies on it. Its ends (x, y, x, y) come back.
std::array<double, 4> expectLineOfLineDwg(const std::vector<Pixel>& pixels, double minHeight) {
  const auto [top, bottom] =
      std::minmax_element(pixels.begin(), pixels.end(),
                          [](const Pixel& a, const Pixel& b) { return a.second < b.second; });
  const double ax = top->first;
  const double ay = top->second;
  const double bx = bottom->first;
  const double by = bottom->second;
  EXPECT_LT(ax, bx);
  EXPECT_NEAR((by - ay) / (bx - ax), 1.307, 0.03);
  EXPECT_GE(by - ay + 1, minHeight);
  for (const auto& [x, y] : pixels)
    EXPECT_LE(distanceToSegment(x, y, ax, ay, bx, by), 1.5) << x << ", " << y;
  return {ax, ay, bx, by};
}

// Each pixel of one set lies within the distance of a pixel of the other.
bool within(const std::vector<Pixel>& from, const std::vector<Pixel>& to, int distance) {
  for (const Pixel& p : from) {
    bool near = false;
    for (const Pixel& q : to) {
      if (std::abs(p.first - q.first) <= distance && std::abs(p.second - q.second) <= distance) {
        near = true;
        break;
      }
    }
    if (!near)
      return false;
  }
  return true;
}

TEST_F(RenderTool, ALineFillsThePictureAlongItsPath) {
  const ExRenderedImage image = render("libredwg/2000/Line.dwg");
  ASSERT_EQ(image.width, 800u);
  ASSERT_EQ(image.height, 600u);
  for (const auto& [x, y] : {Pixel{0, 0}, {799, 0}, {0, 599}, {799, 599}})
    EXPECT_EQ(image.pixel(x, y), 0u) << x << ", " << y;
  const std::vector<Pixel> pixels = drawn(image);
  ASSERT_FALSE(pixels.empty());
  const auto [ax, ay, bx, by] = expectLineOfLineDwg(pixels, 0.9 * 600);
  EXPECT_NEAR((ax + bx) / 2.0, 399.5, 2.0);
  EXPECT_NEAR((ay + by) / 2.0, 299.5, 2.0);
  for (const auto& [x, y] : pixels)
    EXPECT_EQ(image.pixel(x, y), 0xFFFFFFu) << x << ", " << y;
}

TEST_F(RenderTool, ACircleIsARingAroundTheCentre) {
  const ExRenderedImage image = render("libredwg/2000/circle.dwg");
  const std::vector<Pixel> pixels = drawn(image);
  ASSERT_FALSE(pixels.empty());
  int minX = 800, maxX = 0, minY = 600, maxY = 0;
  for (const auto& [x, y] : pixels) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const double cx = (minX + maxX) / 2.0;
  const double cy = (minY + maxY) / 2.0;
  double radius = 0.0;
  for (const auto& [x, y] : pixels)
    radius += std::hypot(x - cx, y - cy);
  radius /= double(pixels.size());
  EXPECT_NEAR(cx, 399.5, 2.0);
  EXPECT_NEAR(cy, 299.5, 2.0);
  EXPECT_GE(maxY - minY + 1, 0.9 * 600);
  EXPECT_NEAR(maxX - minX, maxY - minY, 2);
  for (const auto& [x, y] : pixels)
    EXPECT_NEAR(std::hypot(x - cx, y - cy), radius, 1.5) << x << ", " << y;
}

TEST_F(RenderTool, LaterReleasesOfTheLineGiveTheSamePicture) {
  const std::vector<Pixel> reference = drawn(render("libredwg/2000/Line.dwg"));
  ASSERT_FALSE(reference.empty());
  for (const char* release : {"2004", "2007", "2010", "2013"}) {
    const std::vector<Pixel> pixels =
        drawn(render(std::string("libredwg/") + release + "/Line.dwg"));
    ASSERT_FALSE(pixels.empty()) << release;
    EXPECT_TRUE(within(pixels, reference, 1)) << release;
    EXPECT_TRUE(within(reference, pixels, 1)) << release;
  }
}

// The engine reads text and binary DXF too: a DXF file gives the picture of its DWG twin. The
// polyline drawing's model space is empty (its polylines are arrowhead blocks that nothing
// inserts): both pictures are black. The sample's tables load as tables from either file and
// draw alike.
TEST_F(RenderTool, DxfFilesDrawAsTheirDwgTwins) {
  const struct {
    const char* dxf;
    const char* dwg;
    bool drawn;
  } twins[] = {{"libredwg/2000/PolyLine2D.dxf", "libredwg/2000/PolyLine2D.dwg", false},
               {"acadsharp/sample_AC1015_binary.dxf", "acadsharp/sample_AC1015.dwg", true}};
  for (const auto& twin : twins) {
    SCOPED_TRACE(twin.dxf);
    const std::vector<Pixel> reference = drawn(render(twin.dwg));
    const std::vector<Pixel> pixels = drawn(render(twin.dxf));
    ASSERT_EQ(reference.empty(), !twin.drawn);
    ASSERT_EQ(pixels.empty(), !twin.drawn);
    EXPECT_TRUE(within(pixels, reference, 1));
    EXPECT_TRUE(within(reference, pixels, 1));
  }
}

TEST_F(RenderTool, FullerDrawingsGiveStablePictures) {
  const std::filesystem::path folder = std::filesystem::current_path() / "render-output";
  std::filesystem::create_directories(folder);
  // The examples hold an insert scaled about 3000 times whose lines and attribute span millions of
  // units (as the files' own EXTMIN and EXTMAX do): fitted to what the view draws, the rest of the
  // drawing shrinks to a few pixels and the picture has 0.48% of its pixels drawn.
  for (const auto& [file, share] : {std::pair{"libredwg/2000/entities-2d.dwg", 0.005},
                                    {"libredwg/example_2000.dwg", 0.004},
                                    {"libredwg/example_2010.dwg", 0.004}}) {
    const std::string png = (folder / std::filesystem::path(file).filename()).string() + ".png";
    const std::string again = png + ".again.png";
    exRenderDrawingToPng(OdString(OdAnsiString(corpusPath(file).c_str())), png, 800, 600);
    exRenderDrawingToPng(OdString(OdAnsiString(corpusPath(file).c_str())), again, 800, 600);
    auto bytesOf = [](const std::string& path) {
      std::ifstream stream(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << stream.rdbuf();
      return bytes.str();
    };
    EXPECT_EQ(bytesOf(png), bytesOf(again)) << file;
    std::filesystem::remove(again);

    FIBITMAP* picture = FreeImage_Load(FIF_PNG, png.c_str(), 0);
    ASSERT_NE(picture, nullptr) << file;
    EXPECT_EQ(FreeImage_GetWidth(picture), 800u);
    EXPECT_EQ(FreeImage_GetHeight(picture), 600u);
    EXPECT_EQ(FreeImage_GetBPP(picture), 24u);
    std::size_t lit = 0;
    for (unsigned y = 0; y < 600; ++y) {
      const BYTE* row = FreeImage_GetScanLine(picture, int(y));
      for (unsigned x = 0; x < 800; ++x)
        lit += (row[x * 3] | row[x * 3 + 1] | row[x * 3 + 2]) != 0;
    }
    FreeImage_Unload(picture);
    EXPECT_GE(lit, std::size_t(share * 800 * 600)) << file;
  }
}

// The same drawing through the graphics model's cache: its entities are recorded, the picture
// agrees with the directly drawn one (99 % of the pixels, every drawn pixel within one pixel of a
// drawn pixel of the other), and a second update plays the recordings into the same picture.
TEST_F(RenderTool, TheModelCacheDrawsThePictureOfTheDirectDrawing) {
  const OdString path(OdAnsiString(corpusPath("libredwg/example_2000.dwg").c_str()));
  ExDrawingRenderer direct(path, 800, 600);
  ASSERT_EQ(direct.gsModel(), nullptr);
  const ExRenderedImage directImage = direct.render();

  ExDrawingRenderer cached(path, 800, 600, OdString(), true);
  const auto* model = dynamic_cast<OdGsBaseModel*>(cached.gsModel());
  ASSERT_NE(model, nullptr);
  const ExRenderedImage cachedImage = cached.render();
  EXPECT_NE(model->firstNode(OdGsNode::kEntityNodeType), nullptr);

  ASSERT_EQ(cachedImage.bits.size(), directImage.bits.size());
  std::size_t same = 0;
  for (OdUInt32 y = 0; y < 600; ++y)
    for (OdUInt32 x = 0; x < 800; ++x)
      same += cachedImage.pixel(x, y) == directImage.pixel(x, y) ? 1 : 0;
  EXPECT_GE(double(same), 0.99 * 800 * 600);
  const std::vector<Pixel> directPixels = drawn(directImage);
  const std::vector<Pixel> cachedPixels = drawn(cachedImage);
  ASSERT_GE(directPixels.size(), std::size_t(0.004 * 800 * 600));
  EXPECT_TRUE(within(cachedPixels, directPixels, 1));
  EXPECT_TRUE(within(directPixels, cachedPixels, 1));

  EXPECT_EQ(cached.render().bits, cachedImage.bits);
}

// Every corpus drawing these render tests draw gives the same pixels through the graphics
// model's cache as drawn directly: filled faces inside blocks (the arrowheads of dimension
// blocks), texts a few pixels high, the arcs of polylines and NURBS curves; but for the pixels
// next to entities within one pixel, which the cache draws as that pixel.
TEST_F(RenderTool, EveryRenderedCorpusDrawingDrawsTheSamePixelsThroughTheCache) {
  const char* const files[] = {
      "libredwg/r2.6/dim.dwg",
      "libredwg/2000/TS1.dwg",
      "libredwg/2000/TS1.dxf",
      "libredwg/2000/Leader.dwg",
      "libredwg/2000/Leader.dxf",
      "libredwg/2010/Leader.dwg",
      "libredwg/2000/Line.dwg",
      "libredwg/2000/Multiline.dwg",
      "libredwg/2010/Multiline.dwg",
      "libredwg/2000/ConstructionLine.dwg",
      "libredwg/2000/PolyLine2D.dwg",
      "libredwg/2000/PolyLine2D.dxf",
      "libredwg/2000/RAY.dwg",
      "libredwg/2000/circle.dwg",
      "libredwg/2000/entities-2d.dwg",
      "libredwg/2013/gh109_1.dwg",
      "libredwg/example_2000.dwg",
      "libredwg/example_2010.dwg",
      "acadsharp/sample_AC1015.dwg",
      "acadsharp/sample_AC1015_binary.dxf",
      "acadsharp/sample_AC1018_ascii.dxf",
      "acadsharp/sample_AC1024.dwg",
      "ezdxf/examples_dxf/clockwise_arcs_hatch.dxf",
      "libredwg/2004/material.dwg",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const OdString path(OdAnsiString(corpusPath(file).c_str()));
    ExDrawingRenderer direct(path, 800, 600);
    ExDrawingRenderer cached(path, 800, 600, OdString(), true);
    const ExRenderedImage directImage = direct.render();
    const ExRenderedImage cachedImage = cached.render();
    ASSERT_EQ(cachedImage.bits.size(), directImage.bits.size());
    OdGeMatrix3d toDevice;
    cached.worldToDeviceMatrix(toDevice);
    ExSubPixelTolerance zone(800, 600, toDevice);
    zone.addBlock(cached.database()->getModelSpaceId(), OdGeMatrix3d());
    EXPECT_EQ(exIntolerableDifference(cachedImage, directImage, zone), "");
  }
}

// The render through the graphics cache fits its views from the recordings of the cache's first
// pass, made in the view the render without the cache measures the extents in by drawing: both
// fit to the same view (seen from above, along a direction, a paper layout), and the picture is
// the one of a cache first filled in the fitted view after a pass that measured by drawing (some
// entities keep what their first draw evaluated), as the render drew it when its fit drew the
// drawing once more; also at a size where a dimension's line types change with the pixel size.
TEST_F(RenderTool, TheCachedRenderFitsFromItsFirstPassAsTheMeasuringPassDoes) {
  struct QuietHost : ExHostAppServices {
    OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
  };
  OdStaticRxObject<QuietHost> host;
  struct Row {
    const char* file;
    OdUInt32 width;
    OdUInt32 height;
    const char* layout;
    bool along;
  };
  const Row rows[] = {{"acadsharp/sample_AC1018.dwg", 1600, 1200, "", false},
                      {"acadsharp/sample_AC1018.dwg", 800, 600, "Layout1", false},
                      {"acadsharp/sample_AC1018.dwg", 640, 480, "", true},
                      {"libredwg/2013/gh109_1.dwg", 800, 600, "", true},
                      {"libredwg/example_2000.dwg", 800, 600, "", false},
                      {"libredwg/2000/ConstructionLine.dwg", 800, 600, "", false},
                      {"libredwg/2010/Multiline.dwg", 400, 300, "", false},
                      {"ezdxf/examples_dxf/clockwise_arcs_hatch.dxf", 800, 600, "", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + row.layout + (row.along ? " along (1, 1, 1)" : ""));
    const OdString path(OdAnsiString(corpusPath(row.file).c_str()));
    const OdString layout(OdAnsiString(row.layout));
    ExRenderSettings settings;
    settings.hasDirection = row.along;
    settings.direction = OdGeVector3d(1, 1, 1);
    OdGeMatrix3d measuredFit;
    ExDrawingRenderer(path, row.width, row.height, layout, false, nullptr, settings)
        .worldToDeviceMatrix(measuredFit);
    ExDrawingRenderer cached(path, row.width, row.height, layout, true, nullptr, settings);
    OdGeMatrix3d cachedFit;
    cached.worldToDeviceMatrix(cachedFit);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        EXPECT_EQ(cachedFit(i, j), measuredFit(i, j)) << i << ", " << j;
    if (*row.layout)
      continue;
    const ExRenderedImage image = cached.render();
    // A cache of the drawing read again, measured by drawing in the view of one unit at the
    // origin the fit measures in, then filled in the fitted view.
    const OdDbDatabasePtr database = host.readDrawing(path);
    const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
    const OdSmartPtr<OdGiContextForDbDatabase> context =
        OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    context->setDatabase(database.get());
    context->enableGsModel(true);
    ExRenderedImage expected;
    {
      const OdGsLayoutHelperPtr helper = oddbBuildModelLayoutHelper(device.get(), context.get());
      helper->onSize(OdGsDeviceRect{0, OdInt32(row.height), OdInt32(row.width), 0});
      const OdGsView* fitted = cached.activeView();
      const OdGsViewPtr view = helper->activeView();
      view->setLineweightToDcScale(0.0);
      view->setEnableFrontClip(false);
      view->setEnableBackClip(false);
      const OdGeVector3d eye = row.along ? settings.direction.normal() : OdGeVector3d::kZAxis;
      view->setView(OdGePoint3d::kOrigin + eye, OdGePoint3d::kOrigin, fitted->upVector(), 1.0, 1.0);
      OdGeBoundBlock3d box;
      dynamic_cast<OdGsBaseVectorizeView&>(*view).eyeExtents(box);
      view->setView(fitted->position(), fitted->target(), fitted->upVector(), fitted->fieldWidth(),
                    fitted->fieldHeight());
      helper->update();
      expected = exReadRenderedImage(helper.get());
    }
    ASSERT_EQ(image.bits.size(), expected.bits.size());
    std::size_t different = 0;
    for (OdUInt32 y = 0; y < row.height; ++y)
      for (OdUInt32 x = 0; x < row.width; ++x)
        different += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(different, 0u);
  }
}

// The cached render's fit draws nothing again: the line of Line.dwg is drawn once, by the cache's
// first pass, and the render plays its recording.
TEST_F(RenderTool, TheCachedRenderDrawsTheDrawingOnceForItsFitAndPicture) {
  struct CountingOverrule : OdGiDrawableOverrule {
    bool worldDraw(const OdGiDrawable* drawable, OdGiWorldDraw* worldDraw) override {
      ++count;
      return OdGiDrawableOverrule::worldDraw(drawable, worldDraw);
    }
    int count = 0;
  };
  OdStaticRxObject<CountingOverrule> lines;
  OdRxOverrule::addOverrule(OdDbLine::classDescriptor(), OdGiDrawableOverrule::kOverruleKind,
                            &lines);
  OdRxOverrule::setIsOverruling(true);
  struct Detach {
    OdGiDrawableOverrule* overrule;
    ~Detach() {
      OdRxOverrule::setIsOverruling(false);
      OdRxOverrule::removeOverrule(OdDbLine::classDescriptor(), OdGiDrawableOverrule::kOverruleKind,
                                   overrule);
    }
  } detach{&lines};
  ExDrawingRenderer cached(OdString(OdAnsiString(corpusPath("libredwg/2000/Line.dwg").c_str())),
                           400, 300, OdString(), true);
  ASSERT_GE(drawn(cached.render()).size(), 100u);
  EXPECT_EQ(lines.count, 1);
}

// A drawing whose active viewport is shaded (material.dwg: Gouraud, render mode 4) on the GDI
// device, which has no lighting: the view draws in wireframe, the SOLID as its outline, unfilled.
TEST_F(RenderTool, AShadedViewportDrawsItsSolidAsWireframe) {
  const OdString path(OdAnsiString(corpusPath("libredwg/2004/material.dwg").c_str()));
  ExDrawingRenderer renderer(path, 800, 600);
  EXPECT_EQ(renderer.activeView()->mode(), OdGsView::kWireframe);
  const ExRenderedImage image = renderer.render();
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(renderer.database()->getModelSpaceId().openObjectOrThrow().get());
  auto drawnNear = [&image](const OdGePoint3d& pixel) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = int(pixel.x) + dx, y = int(pixel.y) + dy;
        if (x >= 0 && y >= 0 && x < 800 && y < 600 && image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
          return true;
      }
    return false;
  };
  int solids = 0;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    const OdDbSolidPtr solid = OdDbSolid::cast(it->entity().get());
    if (solid.isNull())
      continue;
    ++solids;
    OdGePoint3d corners[4];
    OdGePoint3d centre;
    for (OdUInt16 i = 0; i < 4; ++i) {
      solid->getPointAt(i, corners[i]);
      centre += corners[i].asVector() / 4.0;
    }
    const OdGePoint3d pixel = toDevice * centre;
    ASSERT_TRUE(pixel.x >= 0 && pixel.x < 800 && pixel.y >= 0 && pixel.y < 600);
    EXPECT_EQ(image.pixel(OdUInt32(pixel.x), OdUInt32(pixel.y)), 0u);
    EXPECT_TRUE(drawnNear(toDevice * (corners[0] + (corners[1] - corners[0]) / 2.0)));
  }
  EXPECT_EQ(solids, 1);
}

TEST_F(RenderTool, TheLayoutSetUpDrawsAModelSpaceDrawingOnTheBitmapDevice) {
  struct QuietHost : ExHostAppServices {
    OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
  };
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database =
      host.readDrawing(OdString(OdAnsiString(corpusPath("libredwg/2000/Line.dwg").c_str())));
  ASSERT_NE(database->getTILEMODE(), 0);
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database.get());
  ExRenderedImage image;
  {
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    helper->onSize(OdGsDeviceRect{0, 300, 400, 0});
    ASSERT_EQ(helper->numViews(), 1);
    // The view shows the active viewport record, which knows it.
    const OdGsViewPtr view = helper->activeView();
    OdGsClientViewInfo info;
    view->clientViewInfo(info);
    const OdDbObjectPtr record = OdDbObjectId(info.viewportObjectId).openObjectOrThrow();
    EXPECT_EQ(OdDbAbstractViewportData::cast(record.get())->gsView(record.get()), view.get());
    // Zoomed to the extents the view measures of itself.
    const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::cast(view.get());
    ASSERT_TRUE(viewPE->zoomExtents(view.get()));
    view->setLineweightToDcScale(0.0);
    helper->update();
    image = exReadRenderedImage(helper.get());
  }
  ASSERT_EQ(image.width, 400u);
  const std::vector<Pixel> pixels = drawn(image);
  ASSERT_GE(pixels.size(), 100u);
  expectLineOfLineDwg(pixels, 0.8 * 300);
}

// Through the database extension: the active layout's helper zoomed to the extents with the
// margin (1.02) fills nearly the whole limiting axis of the bitmap. (The database measures this
// drawing's texts a little smaller than they draw, so the margin does not show here.)
TEST_F(RenderTool, TheDatabaseExtensionZoomsTheActiveLayoutToTheDrawingsExtents) {
  struct QuietHost : ExHostAppServices {
    OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
  };
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database =
      host.readDrawing(OdString(OdAnsiString(corpusPath("libredwg/example_2000.dwg").c_str())));
  const OdDbBaseDatabasePEPtr pe = OdDbBaseDatabasePE::cast(database.get());
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  ExRenderedImage image;
  {
    const OdGsDevicePtr helper = pe->setupActiveLayoutViews(device.get(), database.get());
    const OdGsModelLayoutHelperPtr model = OdGsModelLayoutHelper::cast(helper.get());
    ASSERT_FALSE(model.isNull());
    pe->zoomToExtents(OdGsDeviceRect{0, 300, 400, 0}, helper.get(), database.get(), false);
    model->activeView()->setLineweightToDcScale(0.0);
    helper->update();
    image = exReadRenderedImage(helper.get());
  }
  ASSERT_EQ(image.width, 400u);
  const std::vector<Pixel> pixels = drawn(image);
  ASSERT_FALSE(pixels.empty());
  int minX = 400, maxX = -1, minY = 300, maxY = -1;
  for (const Pixel& p : pixels) {
    minX = std::min(minX, p.first);
    maxX = std::max(maxX, p.first);
    minY = std::min(minY, p.second);
    maxY = std::max(maxY, p.second);
  }
  EXPECT_GE(std::max((maxX - minX + 1) / 400.0, (maxY - minY + 1) / 300.0), 0.9);
}

// A pick at the line's midpoint selects exactly the line (handle 1CA), a pick 20 pixels beside it
// nothing: through the displayed GDI view, and through a device-less view once nothing shows it.
TEST_F(RenderTool, PicksSelectTheLineThroughTheDisplayedViewAndWithoutADevice) {
  struct QuietHost : ExHostAppServices {
    OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
  };
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database =
      host.readDrawing(OdString(OdAnsiString(corpusPath("libredwg/2000/Line.dwg").c_str())));
  const OdDbObjectId lineId = database->getObjectIdByHandle(OdDbHandle(0x1CA));
  const OdSmartPtr<OdDbLine> line = OdDbLine::cast(lineId.openObjectOrThrow());
  ASSERT_FALSE(line.isNull());
  const OdGePoint3d middle = line->startPoint() + (line->endPoint() - line->startPoint()) / 2.0;
  const OdDbObjectId activeId =
      OdDbViewportTable::cast(database->getViewportTableId().openObjectOrThrow())
          ->getActiveViewportId();

  // The picks: at the middle, and 20 device units across the line from it.
  const auto expectPicks = [&](const OdGeMatrix3d& worldToDevice) {
    const OdGePoint3d start = worldToDevice * line->startPoint();
    const OdGePoint3d end = worldToDevice * line->endPoint();
    OdGeVector3d across(-(end.y - start.y), end.x - start.x, 0.0);
    across.normalize();
    const OdGePoint3d beside = worldToDevice.inverse() * (worldToDevice * middle + across * 20.0);
    const OdDbSelectionSetPtr hit =
        OdDbSelectionSet::select(activeId, 1, &middle, OdDbVisualSelection::kPoint);
    EXPECT_EQ(hit->numEntities(), 1u);
    EXPECT_TRUE(hit->isMember(lineId));
    EXPECT_EQ(
        OdDbSelectionSet::select(activeId, 1, &beside, OdDbVisualSelection::kPoint)->numEntities(),
        0u);
  };

  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database.get());
  {
    const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
    helper->onSize(OdGsDeviceRect{0, 300, 400, 0});
    const OdGsViewPtr view = helper->activeView();
    ASSERT_TRUE(OdAbstractViewPE::cast(view.get())->zoomExtents(view.get()));
    helper->update();
    SCOPED_TRACE("the GDI view");
    expectPicks(view->worldToDeviceMatrix());
  }
  const OdDbObjectPtr record = activeId.openObjectOrThrow();
  ASSERT_EQ(OdDbAbstractViewportData::cast(record.get())->gsView(record.get()), nullptr);
  const MemoryGsViewPtr memory = MemoryGsView::create();
  SCOPED_TRACE("a device-less view");
  expectPicks(memory->setup(database.get(), record.get())->worldToDeviceMatrix());
}

TEST_F(RenderTool, AModelSpaceThatDrawsNothingGivesTheBackground) {
  const std::string path = (std::filesystem::current_path() / "render-empty.dwg").string();
  {
    struct QuietHost : ExHostAppServices {
      OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
    };
    OdStaticRxObject<QuietHost> host;
    const OdDbDatabasePtr database = host.createDatabase(true);
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(OdString(OdAnsiString(path.c_str())), OdFile::kDenyNo, OdFile::kWrite,
               OdFile::kCreateAlways);
    database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
    file->close();
  }
  ExDrawingRenderer renderer(OdString(OdAnsiString(path.c_str())), 80, 60);
  const ExRenderedImage image = renderer.render();
  ASSERT_EQ(image.width, 80u);
  EXPECT_TRUE(drawn(image).empty());
  std::filesystem::remove(path);
}

// Two overlapping filled squares, blue appended before red: without a draw-order table red is
// drawn last; a table that puts red first leaves blue on top, and reordering them back gives red.
TEST_F(RenderTool, DrawOrderTablesDecideWhatIsOnTop) {
  struct QuietHost : ExHostAppServices {
    OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
  };
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  const auto square = [&](double x, double y, OdUInt16 color) {
    const OdDbSolidPtr solid = OdDbSolid::createObject();
    solid->setDatabaseDefaults(database);
    solid->setPointAt(0, OdGePoint3d(x, y, 0));
    solid->setPointAt(1, OdGePoint3d(x + 10, y, 0));
    solid->setPointAt(2, OdGePoint3d(x, y + 10, 0));
    solid->setPointAt(3, OdGePoint3d(x + 10, y + 10, 0));
    solid->setColorIndex(color);
    return OdDbBlockTableRecord::cast(
               database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(solid);
  };
  const OdDbObjectId blue = square(0, 0, 5);
  const OdDbObjectId red = square(5, 5, 1);
  const std::string path = (std::filesystem::current_path() / "render-draw-order.dwg").string();
  const auto centre = [&] {
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(OdString(OdAnsiString(path.c_str())), OdFile::kDenyNo, OdFile::kWrite,
               OdFile::kCreateAlways);
    database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
    file->close();
    ExDrawingRenderer renderer(OdString(OdAnsiString(path.c_str())), 90, 90);
    const ExRenderedImage image = renderer.render();
    return image.pixel(image.width / 2, image.height / 2);
  };
  EXPECT_EQ(centre(), 0xFF0000u) << "list order: red last";
  const auto reorder = [&](const OdDbObjectId& first, const OdDbObjectId& second) {
    OdDbObjectIdArray ids;
    ids.append(first);
    ids.append(second);
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->getSortentsTable(OdDb::kForWrite, true)
        ->reorderEntities(ids);
  };
  reorder(red, blue);
  EXPECT_EQ(centre(), 0x0000FFu) << "the table's order: blue last";
  reorder(blue, red);
  EXPECT_EQ(centre(), 0xFF0000u);
  std::filesystem::remove(path);
}

TEST_F(RenderTool, BadDrawingsAndSizesRaiseAndWriteNothing) {
  const std::string png = (std::filesystem::current_path() / "render-missing.png").string();
  std::filesystem::remove(png);
  const struct {
    std::string file;
    OdUInt32 width;
    OdUInt32 height;
  } cases[] = {
      {"no-such-drawing.dwg", 800, 600}, {"libredwg/2000/Line.dwg", 0, 600}, {"README.md", 80, 60}};
  for (const auto& c : cases) {
    EXPECT_THROW(exRenderDrawingToPng(OdString(OdAnsiString(corpusPath(c.file).c_str())), png,
                                      c.width, c.height),
                 OdError)
        << c.file;
    EXPECT_FALSE(std::filesystem::exists(png)) << c.file;
  }
}

// The PNG is written from the device's own rows, whose padding to 4 bytes differs with the width:
// every pixel of the file is the pixel the device drew, and a second update of the same device
// draws the same picture into the memory it keeps.
TEST_F(RenderTool, ThePngHoldsTheDevicesPixelsWhateverTheRowPadding) {
  const std::string file = "libredwg/2000/Line.dwg";
  const std::string png = (std::filesystem::current_path() / "render-padding.png").string();
  for (OdUInt32 width : {40u, 41u, 42u, 43u}) {
    SCOPED_TRACE(width);
    ExDrawingRenderer renderer(OdString(OdAnsiString(corpusPath(file).c_str())), width, 31);
    const ExRenderedImage image = renderer.render();
    ASSERT_EQ(image.width, width);
    EXPECT_EQ(image.scanLineSize, (width * 3 + 3) / 4 * 4);
    EXPECT_FALSE(drawn(image).empty());
    EXPECT_EQ(renderer.render().bits, image.bits);

    exRenderDrawingToPng(OdString(OdAnsiString(corpusPath(file).c_str())), png, width, 31);
    FIBITMAP* picture = FreeImage_Load(FIF_PNG, png.c_str(), 0);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(FreeImage_GetWidth(picture), width);
    ASSERT_EQ(FreeImage_GetHeight(picture), 31u);
    std::size_t different = 0;
    for (OdUInt32 y = 0; y < 31; ++y) {
      const BYTE* row = FreeImage_GetScanLine(picture, int(30 - y)); // bottom-up
      for (OdUInt32 x = 0; x < width; ++x) {
        const OdUInt32 filed = OdUInt32(row[x * 3 + FI_RGBA_RED]) << 16 |
                               OdUInt32(row[x * 3 + FI_RGBA_GREEN]) << 8 |
                               row[x * 3 + FI_RGBA_BLUE];
        different += filed != image.pixel(x, y);
      }
    }
    FreeImage_Unload(picture);
    EXPECT_EQ(different, 0u);
  }
  std::filesystem::remove(png);
}

// --- Reference pictures -------------------------------------------------------------------------
// Made by the project's own tool, and looked at, with
//   lumdex-render acadsharp/sample_AC1015.dwg sample_AC1015.png --size 320x240
//   lumdex-render acadsharp/sample_AC1024.dwg sample_AC1024.png --size 320x240
// (one drawing read by the R2000 and the 2010 readers). A change that alters what these drawings
// show makes them again.

TEST_F(RenderTool, SampleDrawingsMatchTheirReferencePictures) {
  const std::filesystem::path folder = std::filesystem::current_path() / "render-output";
  std::filesystem::create_directories(folder);
  for (const char* name : {"sample_AC1015", "sample_AC1024"}) {
    const std::string referencePath =
        std::string(LUMDEX_RENDER_REFERENCE_DIR) + "/" + name + ".png";
    FIBITMAP* reference = FreeImage_Load(FIF_PNG, referencePath.c_str(), 0);
    ASSERT_NE(reference, nullptr) << referencePath;
    ASSERT_EQ(FreeImage_GetBPP(reference), 24u);
    const OdUInt32 width = FreeImage_GetWidth(reference);
    const OdUInt32 height = FreeImage_GetHeight(reference);
    const ExRenderedImage image = render(std::string("acadsharp/") + name + ".dwg", width, height);
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    // A pixel differs when one channel differs by more than 24 levels; the difference picture
    // shows those pixels white.
    FIBITMAP* difference = FreeImage_Allocate(int(width), int(height), 24);
    std::size_t differing = 0;
    for (OdUInt32 row = 0; row < height; ++row) {
      const BYTE* expected = FreeImage_GetScanLine(reference, int(row));
      const OdUInt8* actual = image.bits.data() + std::size_t(row) * image.scanLineSize;
      BYTE* marks = FreeImage_GetScanLine(difference, int(row));
      for (OdUInt32 x = 0; x < width * 3; x += 3) {
        bool differs = false;
        for (int channel = 0; channel < 3; ++channel)
          differs = differs || std::abs(int(expected[x + channel]) - int(actual[x + channel])) > 24;
        differing += differs;
        marks[x] = marks[x + 1] = marks[x + 2] = differs ? 255 : 0;
      }
    }
    FreeImage_Unload(reference);
    const bool passes = differing <= std::size_t(0.005 * width * height);
    EXPECT_TRUE(passes) << name << ": " << differing << " pixels differ";
    if (!passes) {
      exRenderDrawingToPng(
          OdString(OdAnsiString(corpusPath(std::string("acadsharp/") + name + ".dwg").c_str())),
          (folder / (std::string(name) + ".render.png")).string(), width, height);
      FreeImage_Save(FIF_PNG, difference,
                     (folder / (std::string(name) + ".difference.png")).string().c_str(), 0);
    }
    FreeImage_Unload(difference);
  }
}

// --- The sweep: every R13-2013 DWG of the corpus
// --------------------------------------------------

class RenderSweep : public RenderTool, public ::testing::WithParamInterface<std::string> {};

TEST_P(RenderSweep, RendersWithoutError) {
  ExRenderedImage image;
  try {
    image = render(GetParam());
  } catch (const OdError& error) {
    FAIL() << "error " << error.code() << ": " << error.description().ansiChars();
  }
  EXPECT_EQ(image.width, 800u);
  EXPECT_EQ(image.height, 600u);
  EXPECT_EQ(image.bits.size(), std::size_t(image.scanLineSize) * 600);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderSweep,
                         ::testing::ValuesIn(exCorpusDwgFiles(LUMDEX_CORPUS_DIR)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });

} // namespace

// An R12 drawing's dimensions draw their stored blocks: the circle, arc and lines of
// libredwg/r2.6/dim.dwg lie at y <= 5 and x 2 to 10, its dimensions reach up to y 9.1 and left to
// x 1, so the drawn pixels form a box at least 0.75 times as tall as wide (about 0.5 without
// them).
TEST_F(RenderTool, DimensionsDrawTheirStoredBlocks) {
  const ExRenderedImage image = render("libredwg/r2.6/dim.dwg");
  const std::vector<Pixel> pixels = drawn(image);
  ASSERT_FALSE(pixels.empty());
  const auto [left, right] =
      std::minmax_element(pixels.begin(), pixels.end(),
                          [](const Pixel& a, const Pixel& b) { return a.first < b.first; });
  const auto [top, bottom] =
      std::minmax_element(pixels.begin(), pixels.end(),
                          [](const Pixel& a, const Pixel& b) { return a.second < b.second; });
  const double width = right->first - left->first + 1;
  const double height = bottom->second - top->second + 1;
  EXPECT_GE(height / width, 0.75) << width << " x " << height;
}

// Every dimension draws its stored "*D" block where the block's placement puts it: the midpoint
// of each LINE of the block is drawn within a pixel, each MTEXT leaves drawn pixels in its box,
// and with the dimensions erased at least one of those midpoints is background.
TEST_F(RenderTool, DimensionBlocksDrawWhereTheirPlacementPutsThem) {
  for (const char* path :
       {"libredwg/2000/TS1.dwg", "libredwg/example_2000.dwg", "libredwg/r2.6/dim.dwg"}) {
    SCOPED_TRACE(path);
    ExDrawingRenderer renderer(OdString(OdAnsiString(corpusPath(path).c_str())), 800, 600);
    const ExRenderedImage image = renderer.render();
    OdGeMatrix3d worldToDevice;
    renderer.worldToDeviceMatrix(worldToDevice);
    std::vector<OdGePoint3d> middles;
    std::vector<OdGeExtents3d> texts;
    std::vector<OdDbObjectId> dimensions;
    const OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(
        renderer.database()->getModelSpaceId().openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
      const OdDbDimensionPtr dimension = OdDbDimension::cast(it->objectId().openObjectOrNull());
      if (dimension.isNull())
        continue;
      dimensions.push_back(dimension->objectId());
      const OdGeMatrix3d placement = dimension->blockTransform();
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrNull().get());
      ASSERT_FALSE(block.isNull());
      for (OdDbObjectIteratorPtr piece = block->newIterator(); !piece->done(); piece->step()) {
        const OdDbObjectPtr entity = piece->objectId().openObjectOrNull();
        if (const OdDbLinePtr line = OdDbLine::cast(entity.get())) {
          const OdGePoint3d start = line->startPoint();
          middles.push_back((start + (line->endPoint() - start) / 2.0).transformBy(placement));
        } else if (const OdDbMTextPtr text = OdDbMText::cast(entity.get())) {
          OdGeExtents3d box;
          if (text->getGeomExtents(box) == eOk) {
            box.transformBy(placement);
            texts.push_back(box);
          }
        }
      }
    }
    ASSERT_FALSE(middles.empty());
    const auto lit = [&](const ExRenderedImage& picture, const OdGePoint3d& world) {
      const OdGePoint3d device = worldToDevice * world;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = int(std::lround(device.x)) + dx;
          const int y = int(std::lround(device.y)) + dy;
          if (x >= 0 && y >= 0 && x < 800 && y < 600 && picture.pixel(OdUInt32(x), OdUInt32(y)))
            return true;
        }
      return false;
    };
    for (const OdGePoint3d& middle : middles)
      EXPECT_TRUE(lit(image, middle)) << middle.x << ", " << middle.y;
    for (const OdGeExtents3d& box : texts) {
      const OdGePoint3d a = worldToDevice * box.minPoint();
      const OdGePoint3d b = worldToDevice * box.maxPoint();
      int inked = 0;
      for (int y = int(std::floor(std::min(a.y, b.y))); y <= int(std::ceil(std::max(a.y, b.y)));
           ++y)
        for (int x = int(std::floor(std::min(a.x, b.x))); x <= int(std::ceil(std::max(a.x, b.x)));
             ++x)
          if (x >= 0 && y >= 0 && x < 800 && y < 600 && image.pixel(OdUInt32(x), OdUInt32(y)))
            ++inked;
      EXPECT_GT(inked, 0) << "text box " << a.x << ", " << a.y;
    }

    for (const OdDbObjectId& id : dimensions)
      id.openObjectOrThrow(OdDb::kForWrite)->erase(true);
    // A copy of the drawing without its dimensions, rendered afresh. In example_2000 every
    // midpoint stays drawn without the dimensions, so that drawing is left out here.
    if (std::string(path) == "libredwg/example_2000.dwg")
      continue;
    const std::string copyPath =
        (std::filesystem::current_path() / "render-without-dimensions.dwg").string();
    {
      const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
      file->open(OdString(OdAnsiString(copyPath.c_str())), OdFile::kDenyNo, OdFile::kWrite,
                 OdFile::kCreateAlways);
      renderer.database()->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
      file->close();
    }
    ExDrawingRenderer bareRenderer(OdString(OdAnsiString(copyPath.c_str())), 800, 600);
    const ExRenderedImage bare = bareRenderer.render();
    bareRenderer.worldToDeviceMatrix(worldToDevice);
    std::filesystem::remove(copyPath);
    EXPECT_TRUE(std::any_of(middles.begin(), middles.end(), [&](const OdGePoint3d& middle) {
      return !lit(bare, middle);
    })) << "the dimensions drew those points";
  }
}

// The arc-length dimension of libredwg/example_2000.dwg is one of its own kind and draws its
// stored block: the midpoint of each LINE and the middle of each ARC's sweep are drawn within a
// pixel. (Other geometry of the drawing covers those points too, so a copy without the dimension
// proves nothing here, as for the drawing's other dimensions.)
TEST_F(RenderTool, TheArcLengthDimensionDrawsItsStoredBlock) {
  constexpr int kWidth = 800;
  constexpr int kHeight = 600;
  ExDrawingRenderer renderer(
      OdString(OdAnsiString(corpusPath("libredwg/example_2000.dwg").c_str())), kWidth, kHeight);
  const ExRenderedImage image = renderer.render();
  OdGeMatrix3d worldToDevice;
  renderer.worldToDeviceMatrix(worldToDevice);
  OdDbObjectId id;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(renderer.database()->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done() && id.isNull(); it->step())
    if (!OdDbArcDimension::cast(it->objectId().openObjectOrNull().get()).isNull())
      id = it->objectId();
  ASSERT_FALSE(id.isNull()) << "the arc-length dimension loads as its own class";
  const OdDbArcDimensionPtr dimension = OdDbArcDimension::cast(id.openObjectOrThrow());
  const OdGeMatrix3d placement = dimension->blockTransform();
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrThrow().get());
  std::vector<OdGePoint3d> points;
  int lines = 0;
  int arcs = 0;
  for (OdDbObjectIteratorPtr piece = block->newIterator(); !piece->done(); piece->step()) {
    const OdDbObjectPtr entity = piece->objectId().openObjectOrNull();
    if (const OdDbLinePtr line = OdDbLine::cast(entity.get())) {
      const OdGePoint3d start = line->startPoint();
      points.push_back((start + (line->endPoint() - start) / 2.0).transformBy(placement));
      ++lines;
    } else if (const OdDbArcPtr arc = OdDbArc::cast(entity.get())) {
      double sweep = arc->endAngle() - arc->startAngle();
      if (sweep <= 0.0)
        sweep += 2.0 * M_PI;
      const double middle = arc->startAngle() + sweep / 2.0;
      OdGePoint3d point =
          arc->center() + OdGeVector3d(std::cos(middle), std::sin(middle), 0.0) * arc->radius();
      points.push_back(point.transformBy(placement));
      ++arcs;
    }
  }
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(arcs, 2);
  const auto lit = [&](const ExRenderedImage& picture, const OdGeMatrix3d& matrix,
                       const OdGePoint3d& world) {
    const OdGePoint3d device = matrix * world;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = int(std::lround(device.x)) + dx;
        const int y = int(std::lround(device.y)) + dy;
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight &&
            picture.pixel(OdUInt32(x), OdUInt32(y)))
          return true;
      }
    return false;
  };
  for (const OdGePoint3d& point : points)
    EXPECT_TRUE(lit(image, worldToDevice, point)) << point.x << ", " << point.y;
}

namespace {

// The multiline of libredwg/2010/Multiline.dwg, alone in model space: the midpoints of both
// element lines of its first segment are drawn, the point between them is not (fill off), nor is
// anything ten pixels outside its extents; every release renders.
TEST_F(RenderTool, AMultilineDrawsItsElementLines) {
  ExDrawingRenderer renderer(
      OdString(OdAnsiString(corpusPath("libredwg/2010/Multiline.dwg").c_str())), 800, 600);
  const ExRenderedImage image = renderer.render();
  OdGeMatrix3d worldToDevice;
  renderer.worldToDeviceMatrix(worldToDevice);
  OdDbMlinePtr mline;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(renderer.database()->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
    if (const OdDbMlinePtr found = OdDbMline::cast(it->objectId().openObjectOrNull());
        !found.isNull())
      mline = found;
  ASSERT_FALSE(mline.isNull());
  const OdDbMlineImpl* data = OdDbMlineImpl::getImpl(mline);
  ASSERT_GE(data->m_vertices.length(), 2u);
  const OdDbMlineVertex& a = data->m_vertices[0];
  const OdDbMlineVertex& b = data->m_vertices[1];
  ASSERT_EQ(a.elements.length(), 2u);
  ASSERT_EQ(b.elements.length(), 2u);
  const auto lit = [&](const OdGePoint3d& world, int reach) {
    const OdGePoint3d device = worldToDevice * world;
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const int x = int(std::lround(device.x)) + dx;
        const int y = int(std::lround(device.y)) + dy;
        if (x >= 0 && y >= 0 && x < 800 && y < 600 && image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
          return true;
      }
    return false;
  };
  std::vector<OdGePoint3d> middles;
  for (OdUInt32 e = 0; e < 2; ++e) {
    const OdGePoint3d start = a.position + a.miter * a.elements[e].elementParams[0];
    const OdGePoint3d end = b.position + b.miter * b.elements[e].elementParams[0];
    middles.push_back(start + (end - start) / 2.0);
    EXPECT_TRUE(lit(middles.back(), 2)) << e;
  }
  const OdGePoint3d between = middles[0] + (middles[1] - middles[0]) / 2.0;
  const double apart = ((worldToDevice * middles[0]) - (worldToDevice * middles[1])).length();
  const OdDbMlineStylePtr style = OdDbMlineStyle::cast(data->m_styleId.openObjectOrThrow());
  if (apart > 4.0 && !(style->flags() & OdDbMlineStyleBase::kFillOn))
    EXPECT_FALSE(lit(between, 0));

  // Ten pixels beyond the extents of the drawn points.
  double maxX = -1e300;
  for (const OdDbMlineVertex& vertex : data->m_vertices)
    for (const OdDbMlineElementParams& element : vertex.elements)
      maxX = std::max(
          maxX, (worldToDevice * (vertex.position + vertex.miter * element.elementParams[0])).x);
  const OdGePoint3d outside =
      worldToDevice.inverse() * OdGePoint3d(maxX + 10.0, (worldToDevice * middles[0]).y, 0.0);
  EXPECT_FALSE(lit(outside, 0));

  for (const char* release : {"2000", "2004", "2007", "2013"}) {
    const std::string file = std::string("libredwg/") + release + "/Multiline.dwg";
    SCOPED_TRACE(file);
    EXPECT_FALSE(drawn(render(file)).empty());
  }
}

} // namespace

namespace {

// The proxy entities of libredwg/2013/gh109_1.dwg (walls, doors and others of a class the engine
// lacks) draw their stored graphics: with PROXYSHOW 1 the middle of a line their graphics hold
// is lit; with 0 the proxies draw nothing there; with 2 each proxy's box is drawn (its corner is
// lit).
TEST_F(RenderTool, ProxyEntitiesDrawAsProxyShowSays) {
  ExDrawingRenderer renderer(
      OdString(OdAnsiString(corpusPath("libredwg/2013/gh109_1.dwg").c_str())), 800, 600);
  OdDbDatabase* database = renderer.database();
  std::vector<OdDbEntityPtr> proxies;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObjectOrNull());
    if (!entity.isNull() && entity->getRxClass()->name() == OdString(u"AcDbProxyEntity"))
      proxies.push_back(entity);
  }
  ASSERT_FALSE(proxies.empty());
  // The middle of the longest line among the pieces the proxies' graphics explode into.
  OdGePoint3d middle;
  double longest = 0.0;
  for (const OdDbEntityPtr& proxy : proxies) {
    OdRxObjectPtrArray pieces;
    if (proxy->explode(pieces) != eOk)
      continue;
    for (const OdRxObjectPtr& piece : pieces) {
      if (const OdDbLinePtr line = OdDbLine::cast(piece.get()); !line.isNull()) {
        const double length = line->startPoint().distanceTo(line->endPoint());
        if (length > longest) {
          longest = length;
          middle = line->startPoint() + (line->endPoint() - line->startPoint()) / 2.0;
        }
      }
    }
  }
  ASSERT_GT(longest, 0.0);

  const auto litNear = [](const ExRenderedImage& image, const OdGePoint3d& device, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const int x = int(std::lround(device.x)) + dx;
        const int y = int(std::lround(device.y)) + dy;
        if (x >= 0 && y >= 0 && x < 800 && y < 600 && image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
          return true;
      }
    return false;
  };
  OdDbHostAppServices* host = database->appServices();
  const OdInt32 saved = host->getPROXYSHOW();
  host->setPROXYSHOW(1);
  const ExRenderedImage shown = renderer.render();
  OdGeMatrix3d worldToDevice;
  renderer.worldToDeviceMatrix(worldToDevice);
  const OdGePoint3d device = worldToDevice * middle;
  EXPECT_TRUE(litNear(shown, device, 1)) << device.x << ", " << device.y;

  host->setPROXYSHOW(0);
  ExDrawingRenderer hiddenRenderer(
      OdString(OdAnsiString(corpusPath("libredwg/2013/gh109_1.dwg").c_str())), 800, 600);
  hiddenRenderer.database()->appServices()->setPROXYSHOW(0);
  const ExRenderedImage hidden = hiddenRenderer.render();
  EXPECT_FALSE(litNear(hidden, device, 0)) << device.x << ", " << device.y;
  EXPECT_LT(drawn(hidden).size(), drawn(shown).size());

  host->setPROXYSHOW(2);
  ExDrawingRenderer boxRenderer(
      OdString(OdAnsiString(corpusPath("libredwg/2013/gh109_1.dwg").c_str())), 800, 600);
  boxRenderer.database()->appServices()->setPROXYSHOW(2);
  const ExRenderedImage boxes = boxRenderer.render();
  OdGeExtents3d extents;
  host->setPROXYSHOW(1);
  ASSERT_EQ(proxies.front()->getGeomExtents(extents), eOk);
  OdGeMatrix3d boxToDevice;
  boxRenderer.worldToDeviceMatrix(boxToDevice);
  const OdGePoint3d corner(extents.maxPoint().x, extents.minPoint().y, extents.minPoint().z);
  EXPECT_TRUE(litNear(boxes, boxToDevice * corner, 1));
  host->setPROXYSHOW(saved);
}

} // namespace
