// Hatches in pictures of the bitmap device: a solid fill covers the inside of its loops and
// leaves holes and the outside dark, FILLMODE 0 hides it, the clockwise arcs of a DXF hatch bound
// its fill in the render tool's picture, and pattern lines of ANSI31 (read from drawings, or set
// by name) light pixels along 45° lines inside their loops only; a linear gradient runs from its
// first colour to its second (reversed once mirrored), and the corpus gradients take many colours.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "display/devices/tools/tests/HatchPictureFacts.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace hatch_picture;

constexpr OdUInt32 kWidth = 800;
constexpr OdUInt32 kHeight = 600;
constexpr OdUInt32 kRed = 0xFF0000;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

struct ViewSetting {
  OdGePoint3d position;
  OdGePoint3d target;
  OdGeVector3d up;
  double width = 0.0;
  double height = 0.0;
};

// A picture of model space, the view's world-to-device matrix and its setting.
struct Picture {
  ExRenderedImage image;
  OdGeMatrix3d worldToDevice;
  ViewSetting setting;
};

// Model space zoomed to its extents, or shown by the view setting given.
Picture render(OdDbDatabase* database, const ViewSetting* setting = nullptr) {
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database);
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
  helper->onSize(OdGsDeviceRect{0, OdInt32(kHeight), OdInt32(kWidth), 0});
  const OdGsViewPtr view = helper->activeView();
  if (setting)
    view->setView(setting->position, setting->target, setting->up, setting->width, setting->height);
  else
    EXPECT_TRUE(OdAbstractViewPE::cast(view.get())->zoomExtents(view.get()));
  helper->update();
  Picture picture{exReadRenderedImage(helper.get()), view->worldToDeviceMatrix(),
                  ViewSetting{view->position(), view->target(), view->upVector(),
                              view->fieldWidth(), view->fieldHeight()}};
  context->setDatabase(nullptr);
  return picture;
}

std::vector<OdDbHatchPtr> hatchesOf(OdDbDatabase* database, OdDb::OpenMode mode = OdDb::kForRead) {
  std::vector<OdDbHatchPtr> hatches;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    const OdDbHatchPtr hatch = OdDbHatch::cast(it->objectId().openObjectOrThrow(mode));
    if (!hatch.isNull())
      hatches.push_back(hatch);
  }
  return hatches;
}

// The hatch's loops in device coordinates: edges sampled, arcs and curves in 64 steps.
std::vector<Polygon> deviceLoops(const OdDbHatch* hatch, const OdGeMatrix3d& worldToDevice) {
  // Seen from above, the elevation along the z normal moves no pixel.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(hatch->normal());
  std::vector<Polygon> loops;
  for (OdInt32 i = 0; i < hatch->numLoops(); ++i) {
    // Polyline loops as their lines and arcs (deleted here), edge loops as the hatch's edges.
    OdArray<OdGeCurve2d*> edges;
    std::vector<std::unique_ptr<OdGeCurve2d>> owned;
    if (hatch->loopTypeAt(i) & 2) {
      OdGePoint2dArray vertices;
      OdGeDoubleArray bulges;
      hatch->getLoopAt(i, vertices, bulges);
      const OdUInt32 n = vertices.length();
      for (OdUInt32 v = 0; v < n; ++v) {
        const OdGePoint2d& a = vertices[v];
        const OdGePoint2d& b = vertices[(v + 1) % n];
        const double bulge = v < bulges.length() ? bulges[v] : 0.0;
        if (std::fabs(bulge) < 1e-12) {
          owned.push_back(std::make_unique<OdGeLineSeg2d>(a, b));
        } else {
          // The arc through the bulge's sagitta point.
          const OdGeVector2d chord = b - a;
          const OdGeVector2d normal(chord.y, -chord.x);
          const OdGePoint2d middle = a + chord / 2.0 + normal * (bulge / 2.0);
          auto arc = std::make_unique<OdGeCircArc2d>();
          arc->set(a, middle, b);
          owned.push_back(std::move(arc));
        }
        edges.append(owned.back().get());
      }
    } else {
      hatch->getLoopAt(i, edges);
    }
    Polygon loop;
    for (OdGeCurve2d* edge : edges) {
      OdGeInterval interval;
      edge->getInterval(interval);
      const int steps = edge->type() == kLineSeg2d ? 1 : 64;
      for (int s = 0; s <= steps; ++s) {
        const double t =
            interval.lowerBound() + (interval.upperBound() - interval.lowerBound()) * s / steps;
        const OdGePoint2d p = edge->evalPoint(t);
        const OdGePoint3d device = worldToDevice * (toWorld * OdGePoint3d(p.x, p.y, 0));
        loop.emplace_back(device.x, device.y);
      }
    }
    loops.push_back(loop);
  }
  return loops;
}

std::string corpusPath(const std::string& file) {
  return std::string(LUMDEX_CORPUS_DIR) + "/" + file;
}

class HatchRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  OdDbDatabasePtr read(const std::string& file) {
    return m_host.readDrawing(OdString(OdAnsiString(corpusPath(file).c_str())));
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  OdStaticRxObject<QuietHost> m_host;
};

} // namespace

TEST_F(HatchRender, ASolidSquareWithAHoleAndFillModeZero) {
  const OdDbDatabasePtr database = m_host.createDatabase(true);
  OdDbHatchPtr made = OdDbHatch::createObject();
  made->setDatabaseDefaults(database.get());
  made->setColorIndex(1);
  made->setPattern(1, u"SOLID");
  // Loops of four line edges; the hatch keeps copies.
  const auto appendSquare = [&](OdInt32 type, double x, double y, double size) {
    OdArray<OdGeCurve2d*> edges;
    const OdGePoint2d corners[] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    for (int i = 0; i < 4; ++i)
      edges.append(new OdGeLineSeg2d(corners[i], corners[(i + 1) % 4]));
    made->appendLoop(type, edges);
  };
  appendSquare(1, 0, 0, 10);
  appendSquare(0, 4, 4, 2);
  const OdDbObjectId id = OdDbBlockTableRecord::cast(
                              database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
                              ->appendEntity(made.get());
  made.release();
  const OdDbHatchPtr hatch = OdDbHatch::cast(id.openObjectOrThrow());

  // The square fills 400 × 400 pixels in the middle: 40 pixels a unit.
  const ViewSetting setting{OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d::kYAxis, 20.0,
                            15.0};
  Picture picture = render(database.get(), &setting);
  std::vector<Polygon> loops = deviceLoops(hatch.get(), picture.worldToDevice);
  const Counts counts = checkFill(picture.image, loops, kRed, 1.0);
  EXPECT_GT(counts.inside, 150000);
  EXPECT_EQ(counts.wrongInside, 0);
  EXPECT_EQ(counts.wrongOutside, 0);
  // The hole is dark: every pixel of it at least one pixel from its edges.
  int holePixels = 0;
  for (OdUInt32 y = 0; y < kHeight; ++y)
    for (OdUInt32 x = 0; x < kWidth; ++x)
      if (placeOf({loops[1]}, x, y).inside && placeOf({loops[1]}, x, y).distance >= 1.0) {
        ++holePixels;
        EXPECT_NE(picture.image.pixel(x, y), kRed) << x << ", " << y;
      }
  EXPECT_GT(holePixels, 5000);

  database->setFILLMODE(0);
  picture = render(database.get(), &setting);
  EXPECT_EQ(litPixels(picture.image), 0);
}

// A solid hatch bounded by a clipped raster image fills what the image shows, its clip outline;
// a tolerance frame taken as a boundary is a text box, which a hatch never fills: inside a square
// around it the fill leaves out exactly the frame's box. Every pixel 1.5 pixels inside the filled
// area has the hatch's colour, every other one 1.5 pixels from the outlines is dark (the other
// entities of libredwg/2010/Leader.dxf hidden).
TEST_F(HatchRender, HatchesBoundedByAClippedImageOrAToleranceFrameFollowTheirOutlines) {
  const OdDbDatabasePtr database = read("libredwg/2010/Leader.dxf");
  ASSERT_FALSE(database.isNull());
  OdDbObjectId clippedImage;
  OdDbObjectId frame;
  {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      const OdDbEntityPtr entity = it->entity(OdDb::kForWrite);
      if (const OdDbRasterImagePtr image = OdDbRasterImage::cast(entity.get());
          !image.isNull() && clippedImage.isNull() && image->isClipped() &&
          image->isSetDisplayOpt(OdDbRasterImage::kClip) &&
          image->clipBoundaryType() == OdDbRasterImage::kPoly)
        clippedImage = it->objectId();
      if (!OdDbFcf::cast(entity.get()).isNull())
        frame = it->objectId();
      entity->setVisibility(OdDb::kInvisible);
    }
  }
  ASSERT_FALSE(clippedImage.isNull());
  ASSERT_FALSE(frame.isNull());
  for (const OdDbObjectId& boundary : {clippedImage, frame}) {
    const bool isFrame = boundary == frame;
    SCOPED_TRACE(isFrame ? "tolerance frame" : "clipped image");
    OdGePoint3dArray outline;
    if (isFrame) {
      OdDbFcf::cast(boundary.openObjectOrThrow().get())->getBoundingPoints(outline);
    } else {
      OdDbRasterImage::cast(boundary.openObjectOrThrow().get())->getVertices(outline);
      outline.resize(outline.length() - 1);
    }
    ASSERT_GE(outline.length(), 4u);
    OdGeExtents3d box;
    for (const OdGePoint3d& point : outline)
      box.addPoint(point);
    const OdGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) / 2.0;
    const double half =
        std::max(box.maxPoint().x - box.minPoint().x, box.maxPoint().y - box.minPoint().y);
    // The square around the frame.
    const OdGePoint2d square[4] = {{centre.x - half, centre.y - half},
                                   {centre.x + half, centre.y - half},
                                   {centre.x + half, centre.y + half},
                                   {centre.x - half, centre.y + half}};

    OdDbHatchPtr made = OdDbHatch::createObject();
    made->setDatabaseDefaults(database.get());
    made->setColorIndex(1);
    made->setPattern(1, u"SOLID");
    if (isFrame) {
      OdArray<OdGeCurve2d*> edges;
      for (int i = 0; i < 4; ++i)
        edges.append(new OdGeLineSeg2d(square[i], square[(i + 1) % 4]));
      made->appendLoop(1, edges);
    }
    OdDbObjectIdArray ids;
    ids.append(boundary);
    made->appendLoop(isFrame ? 0 : 1, ids);
    const OdDbObjectId id =
        OdDbBlockTableRecord::cast(
            database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
            ->appendEntity(made.get());
    made.release();

    const double height = half * 2.6;
    const ViewSetting setting{centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis,
                              height * kWidth / kHeight, height};
    const Picture picture = render(database.get(), &setting);
    std::vector<Polygon> loops(1);
    for (const OdGePoint3d& point : outline) {
      const OdGePoint3d device = picture.worldToDevice * point;
      loops[0].emplace_back(device.x, device.y);
    }
    if (isFrame) {
      loops.emplace_back();
      for (const OdGePoint2d& corner : square) {
        const OdGePoint3d device = picture.worldToDevice * OdGePoint3d(corner.x, corner.y, 0.0);
        loops[1].emplace_back(device.x, device.y);
      }
    }
    const Counts counts = checkFill(picture.image, loops, kRed, 1.5);
    EXPECT_GT(counts.inside, 10000);
    EXPECT_EQ(counts.wrongInside, 0);
    EXPECT_EQ(counts.wrongOutside, 0);
    id.openObjectOrThrow(OdDb::kForWrite)->erase();
  }
}

TEST_F(HatchRender, Ansi31HatchesLightPixelsAlong45DegreeLinesInsideTheirLoops) {
  for (const char* file : {"libredwg/2000/TS1.dwg", "libredwg/2000/TS1.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = read(file);
    const Picture picture = render(database.get());
    std::vector<OdDbHatchPtr> hatches = hatchesOf(database.get());
    ASSERT_EQ(hatches.size(), 2u);
    std::vector<std::pair<OdUInt32, OdUInt32>> hatchPixels;
    for (const OdDbHatchPtr& hatch : hatches) {
      EXPECT_EQ(hatch->patternName(), OdString(u"ANSI31"));
      const std::vector<Polygon> loops = deviceLoops(hatch.get(), picture.worldToDevice);
      // The hatch's one family of lines, in world units and in pixels.
      const OdHatchPattern& pattern = OdDbHatchImpl::getImpl(hatch.get())->patternLines();
      ASSERT_EQ(pattern.length(), 1u);
      const OdHatchPatternLine& family = pattern[0];
      EXPECT_NEAR(std::fmod(family.angle, std::numbers::pi), std::numbers::pi / 4, 1e-9);
      const OdGeVector2d across(-std::sin(family.angle), std::cos(family.angle));
      const double spacing = std::fabs(family.patternOffset.dotProduct(across));
      ASSERT_GT(spacing, 0.0);
      const double pixelsPerUnit = (picture.worldToDevice * OdGeVector3d::kXAxis).length();
      const OdGeMatrix3d deviceToWorld = picture.worldToDevice.inverse();
      // The lit pixels inside, 2 pixels from the loops, lie within a pixel of a line.
      std::vector<std::pair<OdUInt32, OdUInt32>> lit;
      for (OdUInt32 y = 0; y < kHeight; ++y)
        for (OdUInt32 x = 0; x < kWidth; ++x) {
          if (picture.image.pixel(x, y) == 0)
            continue;
          const Place place = placeOf(loops, x, y);
          if (!place.inside || place.distance < 2.0)
            continue;
          lit.emplace_back(x, y);
          const OdGePoint3d world = deviceToWorld * OdGePoint3d(x, y, 0.0);
          const double offset = ((world.x - family.basePoint.x) * across.x +
                                 (world.y - family.basePoint.y) * across.y) /
                                spacing;
          EXPECT_LE(std::fabs(offset - std::round(offset)) * spacing * pixelsPerUnit, 1.0)
              << x << ", " << y;
        }
      EXPECT_GT(lit.size(), 100u);
      hatchPixels.insert(hatchPixels.end(), lit.begin(), lit.end());
    }
    // With both hatches erased none of those pixels is lit.
    hatches.clear();
    for (const OdDbHatchPtr& hatch : hatchesOf(database.get(), OdDb::kForWrite))
      hatch->erase(true);
    const Picture erased = render(database.get(), &picture.setting);
    for (const auto& [x, y] : hatchPixels)
      EXPECT_EQ(erased.image.pixel(x, y), 0u) << x << ", " << y;
  }
}

// The render tool's picture of the DXF drawing: the loops, sampled from the file's groups, bound
// the white fill of its one solid hatch.
TEST_F(HatchRender, TheClockwiseArcsHatchFillsWhatItsLoopsBound) {
  const std::string path = corpusPath("ezdxf/examples_dxf/clockwise_arcs_hatch.dxf");
  ExDrawingRenderer renderer(OdString(OdAnsiString(path.c_str())), kWidth, kHeight);
  const ExRenderedImage image = renderer.render();
  OdGeMatrix3d worldToDevice;
  renderer.worldToDeviceMatrix(worldToDevice);
  const std::vector<Polygon> loops = toDevice(dxfHatchLoops(path), worldToDevice);
  ASSERT_EQ(loops.size(), 2u);
  const Counts counts = checkFill(image, loops, 0xFFFFFF, 2.0);
  EXPECT_EQ(counts.wrongInside, 0);
  EXPECT_EQ(counts.wrongOutside, 0);
  // The fill, not its outline: most of the loops' box is inside.
  double low[2] = {1e300, 1e300};
  double high[2] = {-1e300, -1e300};
  for (const Polygon& loop : loops)
    for (const OdGePoint2d& point : loop)
      for (int axis = 0; axis < 2; ++axis) {
        low[axis] = std::min(low[axis], point[axis]);
        high[axis] = std::max(high[axis], point[axis]);
      }
  EXPECT_GT(counts.inside, 0.5 * (high[0] - low[0]) * (high[1] - low[1]));
}

// ANSI31 set by name comes from the built-in tables: at 80 pixels a unit its lines, 0.125 apart,
// are 10 pixels apart in the picture, inside the loop, through the pattern's base point at 45° to
// the x axis of the UCS of the active viewport.
TEST_F(HatchRender, ANamedAnsi31HatchLightsItsLinesInsideItsLoop) {
  for (const double ucsDegrees : {0.0, 30.0}) {
    SCOPED_TRACE(ucsDegrees);
    const OdDbDatabasePtr database = m_host.createDatabase(true);
    const double ucsAngle = ucsDegrees * std::numbers::pi / 180.0;
    {
      const OdDbObjectPtr viewport =
          database->activeViewportId().openObjectOrThrow(OdDb::kForWrite);
      OdDbAbstractViewportData::cast(viewport.get())
          ->setUcs(viewport.get(), OdGePoint3d::kOrigin,
                   OdGeVector3d(std::cos(ucsAngle), std::sin(ucsAngle), 0.0),
                   OdGeVector3d(-std::sin(ucsAngle), std::cos(ucsAngle), 0.0));
    }
    OdDbHatchPtr made = OdDbHatch::createObject();
    made->setDatabaseDefaults(database.get());
    made->setColorIndex(3);
    const OdDbObjectId id =
        OdDbBlockTableRecord::cast(
            database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
            ->appendEntity(made.get());
    made->setPattern(1, u"ANSI31");
    OdArray<OdGeCurve2d*> edges;
    const OdGePoint2d corners[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    for (int i = 0; i < 4; ++i)
      edges.append(new OdGeLineSeg2d(corners[i], corners[(i + 1) % 4]));
    made->appendLoop(1, edges);
    made.release();
    const OdDbHatchPtr hatch = OdDbHatch::cast(id.openObjectOrThrow());
    ASSERT_FALSE(hatch->isSolidFill());

    const ViewSetting setting{OdGePoint3d(2.5, 2.5, 1), OdGePoint3d(2.5, 2.5, 0),
                              OdGeVector3d::kYAxis, 10.0, 7.5};
    const Picture picture = render(database.get(), &setting);
    const std::vector<Polygon> loops = deviceLoops(hatch.get(), picture.worldToDevice);
    const OdGeMatrix3d deviceToWorld = picture.worldToDevice.inverse();
    // A world point's distance across the lines, in spacings from the origin.
    const double lineAngle = std::numbers::pi / 4 + ucsAngle;
    const OdGeVector2d across(-std::sin(lineAngle), std::cos(lineAngle));
    std::map<long, int> lines;
    int lit = 0;
    for (OdUInt32 y = 0; y < kHeight; ++y)
      for (OdUInt32 x = 0; x < kWidth; ++x) {
        if (picture.image.pixel(x, y) == 0)
          continue;
        ++lit;
        EXPECT_EQ(picture.image.pixel(x, y), 0x00FF00u) << x << ", " << y;
        // The device puts the centres of its pixels at whole coordinates.
        const Place place = placeOf(loops, x, y);
        EXPECT_TRUE(place.inside || place.distance <= 1.0) << x << ", " << y;
        const OdGePoint3d world = deviceToWorld * OdGePoint3d(x, y, 0.0);
        const double offset = (world.x * across.x + world.y * across.y) / 0.125;
        const long line = std::lround(offset);
        EXPECT_LE(std::fabs(offset - double(line)) * 0.125 * 80.0, 1.0) << x << ", " << y;
        ++lines[line];
      }
    // Lines run across the whole square: over 40 of them, thousands of pixels.
    EXPECT_GT(lines.size(), 40u);
    EXPECT_GT(lit, 5000);
  }
}

namespace {

// The red and blue channels along the middle row of a hatch's device box, every 10 pixels.
std::vector<std::pair<int, int>> middleRow(const ExRenderedImage& image, const Polygon& box) {
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const OdGePoint2d& p : box) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  std::vector<std::pair<int, int>> samples;
  const OdUInt32 y = OdUInt32(std::lround((y0 + y1) / 2));
  for (double x = std::ceil(x0) + 2; x <= x1 - 2; x += 10) {
    const OdUInt32 color = image.pixel(OdUInt32(x), y);
    samples.emplace_back(int((color >> 16) & 0xFF), int(color & 0xFF));
  }
  return samples;
}

// Each value at most `noise` above the smallest before it (falling) or below the largest
// (rising).
bool monotone(const std::vector<int>& values, bool falling, int noise) {
  for (std::size_t i = 1; i < values.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (falling ? values[i] > values[j] + noise : values[i] + noise < values[j])
        return false;
  return true;
}

} // namespace

TEST_F(HatchRender, ALinearGradientRunsFromItsFirstColourToItsSecond) {
  const OdDbDatabasePtr database = m_host.createDatabase(true);
  OdDbHatchPtr made = OdDbHatch::createObject();
  made->setDatabaseDefaults(database.get());
  made->setHatchObjectType(1);
  OdArray<OdGeCurve2d*> edges;
  const OdGePoint2d corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  for (int i = 0; i < 4; ++i)
    edges.append(new OdGeLineSeg2d(corners[i], corners[(i + 1) % 4]));
  made->appendLoop(1, edges);
  OdCmColor colors[2];
  colors[0].setColorIndex(1);
  colors[1].setColorIndex(5);
  const double values[2] = {0.0, 1.0};
  made->setGradientColors(2, colors, values);
  made->setGradientName(u"LINEAR");
  made->setGradientAngle(0.0);
  OdDbHatchImpl::getImpl(made.get())->m_gradientOneColorMode = false;
  const OdDbObjectId id = OdDbBlockTableRecord::cast(
                              database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
                              ->appendEntity(made.get());
  made.release();

  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    if (mirrored) {
      const OdDbHatchPtr hatch = OdDbHatch::cast(id.openObjectOrThrow(OdDb::kForWrite));
      // About the vertical line x = 50: the plane through it normal to x.
      ASSERT_EQ(hatch->transformBy(OdGeMatrix3d::mirroring(
                    OdGePlane(OdGePoint3d(50, 0, 0), OdGeVector3d::kXAxis))),
                eOk);
    }
    const OdDbHatchPtr hatch = OdDbHatch::cast(id.openObjectOrThrow());
    const Picture picture = render(database.get());
    const std::vector<Polygon> loops = deviceLoops(hatch.get(), picture.worldToDevice);
    const std::vector<std::pair<int, int>> samples = middleRow(picture.image, loops[0]);
    ASSERT_GE(samples.size(), 20u);
    std::vector<int> red, blue;
    for (const auto& [r, b] : samples) {
      red.push_back(r);
      blue.push_back(b);
    }
    // Red to blue from left to right, the other way round once mirrored.
    EXPECT_TRUE(monotone(red, !mirrored, 8));
    EXPECT_TRUE(monotone(blue, mirrored, 8));
    EXPECT_GT(std::abs(red.front() - red.back()), 128);
    EXPECT_GT(std::abs(blue.front() - blue.back()), 128);
    // Nothing lit outside the rectangle's image.
    int outsideLit = 0;
    for (OdUInt32 y = 0; y < picture.image.height; ++y)
      for (OdUInt32 x = 0; x < picture.image.width; ++x) {
        const Place place = placeOf(loops, x, y);
        if (!place.inside && place.distance > 1.0 && picture.image.pixel(x, y) != 0)
          ++outsideLit;
      }
    EXPECT_EQ(outsideLit, 0);
  }
}

// Each of the nine gradient names fills its rectangle without a crack of background pixels, and
// its colour changes one way along the gradient's axis: across a linear one, from the centre
// line of a cylinder, from the centre of a sphere, up from the bottom of a hemisphere and of a
// curved one (inverted, the other way round).
TEST_F(HatchRender, EveryGradientNameFillsItsRectangleAndChangesOneWayAlongItsAxis) {
  struct Row {
    const char16_t* name;
    OdGePoint2d from;
    OdGePoint2d to;
  };
  const Row rows[] = {
      {u"LINEAR", {2, 30}, {98, 30}},           {u"CYLINDER", {50, 30}, {98, 30}},
      {u"INVCYLINDER", {50, 30}, {98, 30}},     {u"SPHERICAL", {50, 30}, {98, 30}},
      {u"INVSPHERICAL", {50, 30}, {98, 30}},    {u"HEMISPHERICAL", {50, 2}, {50, 58}},
      {u"INVHEMISPHERICAL", {50, 2}, {50, 58}}, {u"CURVED", {50, 2}, {50, 58}},
      {u"INVCURVED", {50, 2}, {50, 58}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    const OdDbDatabasePtr database = m_host.createDatabase(true);
    OdDbHatchPtr made = OdDbHatch::createObject();
    made->setDatabaseDefaults(database.get());
    made->setHatchObjectType(1);
    OdArray<OdGeCurve2d*> edges;
    const OdGePoint2d corners[] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
    for (int i = 0; i < 4; ++i)
      edges.append(new OdGeLineSeg2d(corners[i], corners[(i + 1) % 4]));
    made->appendLoop(1, edges);
    OdCmColor colors[2];
    colors[0].setColorIndex(1);
    colors[1].setColorIndex(5);
    const double values[2] = {0.0, 1.0};
    made->setGradientColors(2, colors, values);
    made->setGradientName(row.name);
    made->setGradientAngle(0.0);
    OdDbHatchImpl::getImpl(made.get())->m_gradientOneColorMode = false;
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(made.get());

    const Picture picture = render(database.get());
    const std::vector<Polygon> loops = deviceLoops(made.get(), picture.worldToDevice);
    int inside = 0;
    int background = 0;
    for (OdUInt32 y = 0; y < picture.image.height; ++y)
      for (OdUInt32 x = 0; x < picture.image.width; ++x) {
        const Place place = placeOf(loops, x, y);
        if (place.inside && place.distance > 1.0) {
          ++inside;
          background += picture.image.pixel(x, y) == 0 ? 1 : 0;
        }
      }
    ASSERT_GT(inside, 10000);
    EXPECT_EQ(background, 0);

    std::vector<int> red;
    for (int step = 0; step <= 24; ++step) {
      const OdGePoint2d at = row.from + (row.to - row.from) * (step / 24.0);
      const OdGePoint3d device = picture.worldToDevice * OdGePoint3d(at.x, at.y, 0.0);
      red.push_back(int(
          (picture.image.pixel(OdUInt32(std::lround(device.x)), OdUInt32(std::lround(device.y))) >>
           16) &
          0xFF));
    }
    EXPECT_GT(std::abs(red.front() - red.back()), 128);
    EXPECT_TRUE(monotone(red, red.front() > red.back(), 8));
  }
}

TEST_F(HatchRender, CorpusGradientsTakeManyColoursInsideTheirLoops) {
  const OdDbDatabasePtr database = read("acadsharp/sample_AC1018_ascii.dxf");
  ASSERT_FALSE(database.isNull());
  OdDbHatchPtr linear;
  OdGeExtents3d box;
  for (const OdDbHatchPtr& hatch : hatchesOf(database.get())) {
    if (!hatch->isGradient())
      continue;
    OdGeExtents3d extents;
    ASSERT_EQ(hatch->getGeomExtents(extents), eOk);
    box.addExt(extents);
    if (OdDbHatchImpl::getImpl(hatch.get())->m_gradientName == u"LINEAR")
      linear = hatch;
  }
  ASSERT_FALSE(linear.isNull());
  const OdGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) / 2.0;
  const double width = (box.maxPoint().x - box.minPoint().x) * 1.2;
  const double height = (box.maxPoint().y - box.minPoint().y) * 1.2;
  const double scale = std::max(width / kWidth, height / kHeight);
  const ViewSetting setting{centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis,
                            scale * kWidth, scale * kHeight};
  const Picture picture = render(database.get(), &setting);
  const std::vector<Polygon> loops = deviceLoops(linear.get(), picture.worldToDevice);
  std::set<OdUInt32> colours;
  int inside = 0;
  int background = 0;
  for (OdUInt32 y = 0; y < picture.image.height; ++y)
    for (OdUInt32 x = 0; x < picture.image.width; ++x) {
      const Place place = placeOf(loops, x, y);
      if (!place.inside || place.distance < 2.0)
        continue;
      ++inside;
      const OdUInt32 colour = picture.image.pixel(x, y);
      colours.insert(colour);
      if (colour == 0)
        ++background;
    }
  EXPECT_GT(inside, 1000);
  EXPECT_GE(colours.size(), 10u);
  EXPECT_EQ(background, 0);
}
