// The first fit to extents of the render tool takes the extents lines, straight polylines,
// circles and arcs keep instead of drawing them, and fits exactly as drawing everything does: on
// corpus drawings and on a drawing whose kept extents would mislead a careless fit (entities on
// layers that are off or frozen, invisible ones, layer-0 entities of a block referenced on a layer
// that is off, dashed lines, thick circles, texts).

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/system/vectorizer/OdGsKeptExtents.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 300;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

// The installed query, counting the drawables it measured; put back on leaving.
std::atomic<OdGsKeptExtentsQuery> g_installed{nullptr};
std::atomic<int> g_kept{0};

bool countingQuery(const OdGiDrawable* drawable, OdGeExtents3d& extents) {
  const OdGsKeptExtentsQuery query = g_installed.load();
  const bool kept = query && query(drawable, extents);
  if (kept)
    ++g_kept;
  return kept;
}

struct QueryScope {
  explicit QueryScope(bool counting) {
    g_installed = odgsKeptExtentsQuery();
    g_kept = 0;
    odgsSetKeptExtentsQuery(counting ? &countingQuery : nullptr);
  }
  ~QueryScope() { odgsSetKeptExtentsQuery(g_installed.load()); }
  QueryScope(const QueryScope&) = delete;
  QueryScope& operator=(const QueryScope&) = delete;
};

// A first picture and the view's matrix with kept extents or with everything drawn.
struct Fit {
  ExRenderedImage image;
  OdGeMatrix3d toDevice;
  int kept = 0;
};

Fit firstFit(const OdString& path, bool keptExtents) {
  QueryScope scope(keptExtents);
  ExDrawingRenderer renderer(path, kWidth, kHeight);
  Fit fit;
  fit.kept = g_kept.load();
  renderer.worldToDeviceMatrix(fit.toDevice);
  fit.image = renderer.render();
  return fit;
}

// The two fits place every point of the picture within a hundredth of a pixel of each other, and
// the pictures are the same.
void expectSameFit(const Fit& kept, const Fit& drawn) {
  for (const OdGePoint3d corner :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)}) {
    // The world points at the picture's corners under the drawn fit.
    const OdGePoint3d world =
        drawn.toDevice.inverse() * OdGePoint3d(corner.x * kWidth, corner.y * kHeight, 0);
    const OdGePoint3d a = kept.toDevice * world;
    const OdGePoint3d b = drawn.toDevice * world;
    EXPECT_NEAR(a.x, b.x, 0.01);
    EXPECT_NEAR(a.y, b.y, 0.01);
  }
  ASSERT_EQ(kept.image.width, drawn.image.width);
  ASSERT_EQ(kept.image.height, drawn.image.height);
  EXPECT_TRUE(kept.image.bits == drawn.image.bits);
}

class FitRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  FitRender() {
    m_folder =
        std::filesystem::temp_directory_path() / ("lumdex-fit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
  }
  ~FitRender() override { std::filesystem::remove_all(m_folder); }

  OdString pathOf(const char* name) const {
    return OdString(OdAnsiString((m_folder / name).string().c_str()));
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  std::filesystem::path m_folder;
  OdStaticRxObject<QuietHost> m_host;
};

TEST_F(FitRender, CorpusDrawingsFitAsWhenEverythingIsDrawn) {
  for (const char* name :
       {"acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1024.dwg", "libredwg/2000/Arc.dwg",
        "libredwg/2000/circle.dwg", "libredwg/2000/Line.dwg", "libredwg/2000/entities-2d.dwg",
        "libredwg/2000/TS1.dwg", "libredwg/2000/Text.dwg", "libredwg/2000/Donut.dwg",
        "acadsharp/sample_AC1018_ascii.dxf"}) {
    SCOPED_TRACE(name);
    const OdString path(OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/" + name).c_str()));
    const Fit drawn = firstFit(path, false);
    const Fit kept = firstFit(path, true);
    expectSameFit(kept, drawn);
  }
}

class BuiltDrawing {
public:
  explicit BuiltDrawing(OdDbDatabase* database) : m_database(database) {}

  OdDbObjectId layer(const OdChar* name, bool off, bool frozen) {
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(m_database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdSmartPtr<OdDbLayerTableRecord> layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(name));
    layer->setIsOff(off);
    layer->setIsFrozen(frozen);
    return layers->add(layer.get());
  }
  // A linetype whose pattern starts with a long gap: a dashed line's drawing is shorter than the
  // line.
  OdDbObjectId gapFirstLinetype() {
    const OdDbSymbolTablePtr linetypes =
        OdDbSymbolTable::cast(m_database->getLinetypeTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdSmartPtr<OdDbLinetypeTableRecord> linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(u"GapFirst");
    linetype->setNumDashes(2);
    linetype->setDashLengthAt(0, -30.0);
    linetype->setDashLengthAt(1, 5.0);
    linetype->setPatternLength(35.0);
    return linetypes->add(linetype.get());
  }
  OdDbObjectId block(const OdChar* name) {
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(m_database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(name));
    return blocks->add(block.get());
  }
  OdDbObjectId add(OdDbEntity* entity, const OdDbObjectId& layer = OdDbObjectId(),
                   const OdDbObjectId& owner = OdDbObjectId()) {
    if (!layer.isNull())
      entity->setLayerId(layer);
    const OdDbObjectId space = owner.isNull() ? m_database->getModelSpaceId() : owner;
    return OdDbBlockTableRecord::cast(space.openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(entity);
  }
  // A new entity of the class with the database's defaults.
  template <class Entity>
  OdSmartPtr<Entity> make() {
    OdSmartPtr<Entity> entity = Entity::createObject();
    entity->setDatabaseDefaults(m_database);
    return entity;
  }
  OdSmartPtr<OdDbLine> line(double x0, double y0, double x1, double y1) {
    OdSmartPtr<OdDbLine> line = make<OdDbLine>();
    line->setStartPoint(OdGePoint3d(x0, y0, 0));
    line->setEndPoint(OdGePoint3d(x1, y1, 0));
    return line;
  }
  OdSmartPtr<OdDbCircle> circle(double x, double y, double radius) {
    OdSmartPtr<OdDbCircle> circle = make<OdDbCircle>();
    circle->setCenter(OdGePoint3d(x, y, 0));
    circle->setRadius(radius);
    return circle;
  }

private:
  OdDbDatabase* m_database;
};

void writeTo(OdDbDatabase* database, const OdString& path) {
  const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
  file->open(path, OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateAlways);
  database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
  file->close();
}

TEST_F(FitRender, KeptExtentsLeaveOutWhatIsNotDrawn) {
  const OdString path = pathOf("fit.dwg");
  {
    const OdDbDatabasePtr database = m_host.createDatabase(true);
    BuiltDrawing drawing(database.get());
    const OdDbObjectId near = drawing.layer(u"Near", false, false);
    const OdDbObjectId off = drawing.layer(u"Off", true, false);
    const OdDbObjectId frozen = drawing.layer(u"Frozen", false, true);
    // What shows: a line, a circle reaching below the line, a quarter arc, a tilted circle.
    drawing.add(drawing.line(0, 0, 100, 50).get(), near);
    drawing.add(drawing.circle(50, 20, 30).get(), near);
    {
      OdSmartPtr<OdDbArc> arc = drawing.make<OdDbArc>();
      arc->setCenter(OdGePoint3d(100, 50, 0));
      arc->setRadius(20);
      arc->setStartAngle(0.3);
      arc->setEndAngle(2.0);
      drawing.add(arc.get(), near);
    }
    {
      OdSmartPtr<OdDbCircle> tilted = drawing.circle(-20, 40, 15);
      tilted->setNormal(OdGeVector3d(1, 0, 1).normal());
      drawing.add(tilted.get());
    }
    // A straight polyline that reaches highest; a bulged one (drawn) reaching right.
    {
      OdSmartPtr<OdDbPolyline> straight = drawing.make<OdDbPolyline>();
      straight->addVertexAt(0, OdGePoint2d(10, 60));
      straight->addVertexAt(1, OdGePoint2d(40, 95));
      straight->addVertexAt(2, OdGePoint2d(60, 70));
      drawing.add(straight.get(), near);
      OdSmartPtr<OdDbPolyline> bulged = drawing.make<OdDbPolyline>();
      bulged->addVertexAt(0, OdGePoint2d(120, 0), 1.0);
      bulged->addVertexAt(1, OdGePoint2d(120, 20));
      drawing.add(bulged.get(), near);
    }
    // Far away and not shown: off, frozen, invisible.
    drawing.add(drawing.line(0, 0, 1000, 1000).get(), off);
    drawing.add(drawing.circle(-500, -500, 10).get(), frozen);
    {
      OdSmartPtr<OdDbLine> hidden = drawing.line(0, 0, 2000, -2000);
      drawing.add(hidden.get(), near);
      hidden->setVisibility(OdDb::kInvisible);
    }
    // A block of a layer-0 line, referenced on the layer that is off far away and on a shown
    // layer near.
    const OdDbObjectId block = drawing.block(u"B");
    drawing.add(drawing.line(0, 0, 10, 10).get(), OdDbObjectId(), block);
    for (const auto& [x, y, layer] :
         {std::tuple{300.0, 300.0, off}, std::tuple{-30.0, 60.0, near}}) {
      OdSmartPtr<OdDbBlockReference> reference = drawing.make<OdDbBlockReference>();
      reference->setBlockTableRecord(block);
      reference->setPosition(OdGePoint3d(x, y, 0));
      drawing.add(reference.get(), layer);
    }
    // A dashed line whose pattern starts with a gap, a thick circle and a text: drawn.
    {
      OdSmartPtr<OdDbLine> dashed = drawing.line(-70, 0, -40, 0);
      dashed->setLinetypeId(drawing.gapFirstLinetype());
      drawing.add(dashed.get(), near);
    }
    {
      OdSmartPtr<OdDbCircle> thick = drawing.circle(0, 100, 5);
      thick->setThickness(3.0);
      thick->setNormal(OdGeVector3d(0, 1, 0));
      drawing.add(thick.get(), near);
    }
    {
      OdSmartPtr<OdDbText> text = drawing.make<OdDbText>();
      text->setPosition(OdGePoint3d(110, -20, 0));
      text->setHeight(5);
      text->setTextString(u"Fit");
      drawing.add(text.get(), near);
    }
    writeTo(database.get(), path);
  }
  const Fit drawn = firstFit(path, false);
  const Fit kept = firstFit(path, true);
  // The five entities that show plainly; the hidden ones never reach the query.
  EXPECT_EQ(kept.kept, 5);
  EXPECT_EQ(drawn.kept, 0);
  expectSameFit(kept, drawn);
  // The picture spans the shown entities only: the far ones would shrink it to a few pixels.
  const OdGePoint3d low = drawn.toDevice * OdGePoint3d(-70, -10, 0);
  const OdGePoint3d high = drawn.toDevice * OdGePoint3d(130, 95, 0);
  EXPECT_GT(std::fabs(high.x - low.x), kWidth * 0.6);
}

} // namespace
