// Hatches in pictures of the bitmap device: a solid fill covers the inside of its loops and
// leaves holes and the outside dark, FILLMODE 0 hides it, and pattern lines of ANSI31 light
// pixels along 45° lines inside their loops only.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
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
#include <string>
#include <vector>

namespace {

constexpr OdUInt32 kWidth = 800;
constexpr OdUInt32 kHeight = 600;
constexpr OdUInt32 kRed = 0xFF0000;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

using Polygon = std::vector<OdGePoint2d>;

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
    OdArray<OdGeCurve2d*> edges;
    hatch->getLoopAt(i, edges);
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
      delete edge;
    }
    loops.push_back(loop);
  }
  return loops;
}

// Even-odd inside test and the distance to the nearest loop edge.
struct Place {
  bool inside = false;
  double distance = 1e300;
};
Place placeOf(const std::vector<Polygon>& loops, double x, double y) {
  Place place;
  for (const Polygon& loop : loops) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const OdGePoint2d& a = loop[i];
      const OdGePoint2d& b = loop[(i + 1) % loop.size()];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
        place.inside = !place.inside;
      const double dx = b.x - a.x;
      const double dy = b.y - a.y;
      const double length2 = dx * dx + dy * dy;
      const double t =
          length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
      place.distance = std::min(place.distance, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
  }
  return place;
}

struct Counts {
  int inside = 0;
  int outside = 0;
  int wrongInside = 0;
  int wrongOutside = 0;
};
// Pixels (by their centres) at least `margin` from every loop: inside ones should have the fill
// colour, outside ones the black background.
Counts checkFill(const ExRenderedImage& image, const std::vector<Polygon>& loops, OdUInt32 fill,
                 double margin) {
  Counts counts;
  for (OdUInt32 y = 0; y < image.height; ++y) {
    for (OdUInt32 x = 0; x < image.width; ++x) {
      const Place place = placeOf(loops, x + 0.5, y + 0.5);
      if (place.distance < margin)
        continue;
      const OdUInt32 pixel = image.pixel(x, y);
      if (place.inside) {
        ++counts.inside;
        counts.wrongInside += pixel != fill;
      } else {
        ++counts.outside;
        counts.wrongOutside += pixel != 0;
      }
    }
  }
  return counts;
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
    for (OdGeCurve2d* edge : edges)
      delete edge;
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
      if (placeOf({loops[1]}, x + 0.5, y + 0.5).inside &&
          placeOf({loops[1]}, x + 0.5, y + 0.5).distance >= 1.0) {
        ++holePixels;
        EXPECT_NE(picture.image.pixel(x, y), kRed) << x << ", " << y;
      }
  EXPECT_GT(holePixels, 5000);

  database->setFILLMODE(0);
  picture = render(database.get(), &setting);
  int lit = 0;
  for (OdUInt32 y = 0; y < kHeight; ++y)
    for (OdUInt32 x = 0; x < kWidth; ++x)
      lit += picture.image.pixel(x, y) != 0;
  EXPECT_EQ(lit, 0);
}

TEST_F(HatchRender, Ansi31HatchesLightPixelsAlong45DegreeLinesInsideTheirLoops) {
  // The render engine reads DWG files only.
  for (const char* file : {"libredwg/2000/TS1.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = read(file);
    const Picture picture = render(database.get());
    std::vector<OdDbHatchPtr> hatches = hatchesOf(database.get());
    ASSERT_EQ(hatches.size(), 2u);
    std::vector<std::pair<OdUInt32, OdUInt32>> hatchPixels;
    for (const OdDbHatchPtr& hatch : hatches) {
      EXPECT_EQ(hatch->patternName(), OdString(u"ANSI31"));
      const std::vector<Polygon> loops = deviceLoops(hatch.get(), picture.worldToDevice);
      // The lit pixels inside, by their diagonal x + y (lines at 45° keep it, y down).
      std::map<long, int> diagonals;
      std::vector<std::pair<OdUInt32, OdUInt32>> lit;
      for (OdUInt32 y = 0; y < kHeight; ++y)
        for (OdUInt32 x = 0; x < kWidth; ++x) {
          if (picture.image.pixel(x, y) == 0)
            continue;
          const Place place = placeOf(loops, x + 0.5, y + 0.5);
          if (!place.inside || place.distance < 2.0)
            continue;
          lit.emplace_back(x, y);
          ++diagonals[long(x) + long(y)];
        }
      ASSERT_FALSE(lit.empty());
      // They lie within a pixel of lines: diagonals of several lit pixels. Lines that cross only
      // a corner of the loop light a pixel or two: at most 1 % of them.
      std::size_t off = 0;
      for (const auto& [x, y] : lit) {
        const long d = long(x) + long(y);
        off += std::max({diagonals[d - 1], diagonals[d], diagonals[d + 1]}) < 3;
      }
      EXPECT_LE(off, lit.size() / 100) << off << " of " << lit.size();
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
