// A drawing shown through the graphics model's cache on the GDI bitmap device stays right as it
// changes: after each edit (layers switched, entities of blocks moved, added and erased, the
// view panned) the cached picture equals a fresh picture of the same state drawn without cache;
// a highlight changes only the highlighted entity's pixels, a transient of the device is drawn
// in the layout helper's view, and a viewport record without a view direction still shows.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/vectorise/OdGiDrawableOverrule.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/contextual/OdGiTransientManager.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/values/OdRxVariant.h"

#include "LumdexProgramFonts.h"
#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr OdInt32 kSize = 200;

// Finds the program's fonts by name, as the viewer's host does.
struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
  OdString findFile(const OdString& fileName, OdRxObject* database, OdInt32 hint) override {
    const OdString found = ExHostAppServices::findFile(fileName, database, hint);
    if (!found.isEmpty() || hint != kFontFile)
      return found;
    const OdString candidate = OdString(OdAnsiString(LUMDEX_FONT_DIR)) + u"/" + fileName;
    OdRxSystemServices* services = odrxSystemServices();
    return services && services->accessFile(candidate, OdFile::kRead) ? candidate : found;
  }
};

// A device, its context and the layout helper that shows a database's model space.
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

void putBool(OdGsDevice& device, const OdChar* name, bool value) {
  OdVariant variant;
  variant.setBool(value);
  device.properties()->putByKey(name, OdRxVariant::createValue(variant).get());
}

// The number of pixels in which two pictures differ.
int differences(const ExRenderedImage& a, const ExRenderedImage& b) {
  if (a.width != b.width || a.height != b.height)
    return -1;
  int count = 0;
  for (OdUInt32 y = 0; y < a.height; ++y)
    for (OdUInt32 x = 0; x < a.width; ++x)
      count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return count;
}

int pixelsOf(const ExRenderedImage& image, OdUInt32 colour) {
  int count = 0;
  for (OdUInt32 y = 0; y < image.height; ++y)
    for (OdUInt32 x = 0; x < image.width; ++x)
      count += image.pixel(x, y) == colour ? 1 : 0;
  return count;
}

OdSmartPtr<OdDbLine> newLine(double x0, double y0, double x1, double y1, OdUInt16 colour) {
  OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(x0, y0, 0));
  line->setEndPoint(OdGePoint3d(x1, y1, 0));
  line->setColorIndex(colour);
  return line;
}

class CachedEditRender : public ::testing::Test {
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

  // Model space of the database on a 200 × 200 bitmap, one pixel per drawing unit from (0, 0).
  std::unique_ptr<Screen> open(bool cache, bool blocksCache) {
    auto screen = std::make_unique<Screen>();
    screen->device = exCreateRenderDevice();
    putBool(*screen->device, u"BlocksCache", blocksCache);
    screen->context = OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    screen->context->setDatabase(m_database.get());
    screen->context->enableGsModel(cache);
    screen->helper = oddbBuildLayoutHelper(screen->device.get(), screen->context.get());
    screen->helper->onSize(OdGsDeviceRect{0, kSize, kSize, 0});
    setView(*screen, m_center);
    return screen;
  }
  void setView(Screen& screen, const OdGePoint3d& center) {
    screen.helper->activeView()->setView(center + OdGeVector3d::kZAxis, center,
                                         OdGeVector3d::kYAxis, kSize, kSize);
  }
  void show(bool blocksCache = false) { m_screen = open(true, blocksCache); }
  ExRenderedImage shown() {
    m_screen->helper->update();
    return exReadRenderedImage(m_screen->helper.get());
  }
  // The same state drawn by a new device without the cache.
  ExRenderedImage fresh() {
    const std::unique_ptr<Screen> screen = open(false, false);
    if (m_screen) {
      const OdGsViewPtr from = m_screen->helper->activeView();
      screen->helper->activeView()->setView(from->position(), from->target(), from->upVector(),
                                            from->fieldWidth(), from->fieldHeight());
    }
    screen->helper->update();
    return exReadRenderedImage(screen->helper.get());
  }
  // The cached picture after an update, and again after invalidate + update, equals a fresh one.
  void expectFresh(const char* step) {
    SCOPED_TRACE(step);
    const ExRenderedImage expected = fresh();
    EXPECT_EQ(differences(shown(), expected), 0) << "at the next update";
    m_screen->helper->invalidate();
    EXPECT_EQ(differences(shown(), expected), 0) << "after invalidate + update";
  }

  OdDbObjectId append(OdDbEntity* entity, const OdDbObjectId& owner = OdDbObjectId()) {
    const OdDbObjectId block = owner.isNull() ? m_database->getModelSpaceId() : owner;
    if (entity->colorIndex() == 256)
      entity->setColorIndex(7);
    const OdUInt16 colour = entity->colorIndex();
    const OdDbObjectId layer = entity->layerId();
    entity->setDatabaseDefaults(m_database.get());
    entity->setColorIndex(colour);
    if (!layer.isNull())
      entity->setLayerId(layer);
    return OdDbBlockTableRecord::cast(block.openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(entity);
  }
  OdDbObjectId newLayer(const OdString& name) {
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(m_database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdSmartPtr<OdDbLayerTableRecord> layer = OdDbLayerTableRecord::createObject();
    layer->setName(name);
    return layers->add(layer.get());
  }
  OdDbObjectId newBlock(const OdString& name) {
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(m_database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return blocks->add(block.get());
  }
  OdDbObjectId insert(const OdDbObjectId& block, const OdGePoint3d& at,
                      const OdDbObjectId& owner = OdDbObjectId()) {
    const OdSmartPtr<OdDbBlockReference> reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(block);
    reference->setPosition(at);
    return append(reference.get(), owner);
  }
  // A linetype of one dash and one gap.
  OdDbObjectId newLinetype(const OdString& name, double dash, double gap) {
    const OdDbSymbolTablePtr linetypes =
        OdDbSymbolTable::cast(m_database->getLinetypeTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(name);
    linetype->setNumDashes(2);
    linetype->setDashLengthAt(0, dash);
    linetype->setDashLengthAt(1, -gap);
    linetype->setPatternLength(dash + gap);
    return linetypes->add(linetype.get());
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  OdStaticRxObject<QuietHost> m_host;
  OdDbDatabasePtr m_database;
  OdGePoint3d m_center{100, 100, 0};
  std::unique_ptr<Screen> m_screen;
};

// --- Layers ----------------------------------------------------------------------------------

TEST_F(CachedEditRender, ALayerSwitchedOffAndOnOrFrozenAndThawedComesBack) {
  const OdDbObjectId layerId = newLayer(u"Walls");
  for (int i = 0; i < 5; ++i) {
    OdSmartPtr<OdDbLine> line = newLine(20, 20 + 30 * i, 180, 30 + 30 * i, 1);
    line->setLayerId(layerId);
    append(line.get());
  }
  append(newLine(20, 180, 180, 180, 3).get()); // on layer "0"
  show();
  const ExRenderedImage first = shown();
  ASSERT_GT(pixelsOf(first, 0xFF0000), 500);
  ASSERT_EQ(differences(first, fresh()), 0);

  struct Step {
    const char* name;
    void (OdDbLayerTableRecord::*set)(bool);
    bool value;
    bool visible;
  };
  const Step steps[] = {
      {"off", &OdDbLayerTableRecord::setIsOff, true, false},
      {"on", &OdDbLayerTableRecord::setIsOff, false, true},
      {"frozen", &OdDbLayerTableRecord::setIsFrozen, true, false},
      {"thawed", &OdDbLayerTableRecord::setIsFrozen, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    {
      const OdSmartPtr<OdDbLayerTableRecord> layer =
          OdDbLayerTableRecord::cast(layerId.openObjectOrThrow(OdDb::kForWrite));
      (layer.get()->*step.set)(step.value);
    }
    const ExRenderedImage picture = shown();
    EXPECT_EQ(pixelsOf(picture, 0xFF0000) > 0, step.visible);
    if (step.visible) {
      EXPECT_EQ(differences(picture, first), 0);
    }
    expectFresh(step.name);
  }
}

// What the cache regenerates while a layer is off (everything, an entity of the layer that
// moved, a construction line after a pan) shows when the layer comes back on.
TEST_F(CachedEditRender, ALayerSwitchedOnShowsWhatWasRegeneratedWhileItWasOff) {
  enum Change { kEverything, kEntityMoved, kPanned };
  const std::pair<const char*, Change> rows[] = {{"everything regenerated", kEverything},
                                                 {"an entity of the layer moved", kEntityMoved},
                                                 {"the view panned", kPanned}};
  for (const auto& [name, change] : rows) {
    SCOPED_TRACE(name);
    m_screen.reset();
    m_database = m_host.createDatabase(true);
    const OdDbObjectId layerId = newLayer(u"Walls");
    OdDbObjectId lineId;
    {
      const OdSmartPtr<OdDbLine> line = newLine(20, 40, 180, 60, 1);
      line->setLayerId(layerId);
      lineId = append(line.get());
      const OdSmartPtr<OdDbXline> xline = OdDbXline::createObject();
      xline->setBasePoint(OdGePoint3d(100, 100, 0));
      xline->setUnitDir(OdGeVector3d(1, 1, 0));
      xline->setColorIndex(1);
      xline->setLayerId(layerId);
      append(xline.get());
    }
    append(newLine(20, 180, 180, 180, 3).get()); // on layer "0"
    show();
    ASSERT_GT(pixelsOf(shown(), 0xFF0000), 300);

    const auto switchOff = [&](bool off) {
      OdDbLayerTableRecord::cast(layerId.openObjectOrThrow(OdDb::kForWrite))->setIsOff(off);
    };
    switchOff(true);
    EXPECT_EQ(pixelsOf(shown(), 0xFF0000), 0);
    switch (change) {
    case kEverything:
      m_screen->helper->gsModel()->invalidate(OdGsModel::kInvalidateAll);
      break;
    case kEntityMoved:
      OdDbEntity::cast(lineId.openObjectOrThrow(OdDb::kForWrite))
          ->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 50, 0)));
      break;
    case kPanned:
      setView(*m_screen, m_center + OdGeVector3d(60, -20, 0));
      break;
    }
    EXPECT_EQ(pixelsOf(shown(), 0xFF0000), 0) << "while off";
    switchOff(false);
    EXPECT_GT(pixelsOf(shown(), 0xFF0000), 100) << "back on";
    expectFresh("back on");
  }
}

// A zoom to extents over the cache measures what shows: an entity on a layer that is off, or
// not plotted while plotting, is left out, also inside a block whose other entities show. The
// fitted view then spans the shown line from edge to edge.
TEST_F(CachedEditRender, ZoomExtentsOverTheCacheLeavesOutHiddenLayers) {
  enum Hide { kOff, kNotPlotted };
  struct Row {
    const char* name;
    Hide hide;
    bool inBlock;
  };
  const Row rows[] = {{"layer off", kOff, false},
                      {"layer off, in a block", kOff, true},
                      {"not plotted", kNotPlotted, false},
                      {"not plotted, in a block", kNotPlotted, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_screen.reset();
    m_database = m_host.createDatabase(true);
    const OdDbObjectId far = newLayer(u"Far");
    const OdSmartPtr<OdDbLine> hidden = newLine(1000, 1000, 1100, 1000, 3);
    hidden->setLayerId(far);
    if (row.inBlock) {
      const OdDbObjectId block = newBlock(u"Both");
      append(newLine(0, 0, 40, 0, 1).get(), block);
      append(hidden.get(), block);
      insert(block, OdGePoint3d(20, 100, 0));
    } else {
      append(newLine(20, 100, 60, 100, 1).get());
      append(hidden.get());
    }
    show();
    const OdGsViewPtr view = m_screen->helper->activeView();
    view->setView(OdGePoint3d(550, 550, 1), OdGePoint3d(550, 550, 0), OdGeVector3d::kYAxis, 1200,
                  1200);
    ASSERT_GT(pixelsOf(shown(), 0x00FF00), 0) << "the far line shows at first";
    {
      const OdSmartPtr<OdDbLayerTableRecord> layer =
          OdDbLayerTableRecord::cast(far.openObjectOrThrow(OdDb::kForWrite));
      if (row.hide == kOff)
        layer->setIsOff(true);
      else
        layer->setIsPlottable(false);
    }
    m_screen->context->setPlotGeneration(row.hide == kNotPlotted);
    m_screen->helper->invalidate();
    EXPECT_EQ(pixelsOf(shown(), 0x00FF00), 0);

    OdGeBoundBlock3d box;
    ASSERT_TRUE(dynamic_cast<OdGsBaseVectorizeView&>(*view).eyeExtents(box));
    const OdGePoint3d centre =
        view->target() + (box.minPoint().asVector() + box.maxPoint().asVector()) / 2;
    const double width = (box.maxPoint().x - box.minPoint().x) * 1.25;
    view->setView(centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis, width, width);
    const ExRenderedImage fitted = shown();
    // The red line runs across the middle row from a tenth to nine tenths of the width.
    int left = kSize;
    int right = -1;
    for (int x = 0; x < kSize; ++x)
      for (int y = kSize / 2 - 2; y <= kSize / 2 + 2; ++y)
        if (fitted.pixel(OdUInt32(x), OdUInt32(y)) == 0xFF0000) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    EXPECT_LE(left, kSize / 10 + 2);
    EXPECT_GE(right, kSize * 9 / 10 - 3);
    m_screen->context->setPlotGeneration(false);
  }
}

// --- Highlighting -----------------------------------------------------------------------------

// The pixels that differ between two pictures, (x, y) with y down.
std::vector<std::pair<int, int>> changedPixels(const ExRenderedImage& a, const ExRenderedImage& b) {
  std::vector<std::pair<int, int>> pixels;
  for (OdUInt32 y = 0; y < a.height; ++y)
    for (OdUInt32 x = 0; x < a.width; ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        pixels.emplace_back(int(x), int(y));
  return pixels;
}

// The distance of a pixel (y down) from a drawing-space segment shown one unit a pixel.
double distanceToLine(const std::pair<int, int>& pixel, double x0, double y0, double x1,
                      double y1) {
  const double px = pixel.first + 0.5;
  const double py = kSize - (pixel.second + 0.5);
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  double t = ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

TEST_F(CachedEditRender, AHighlightedLineChangesOnlyItsOwnPixels) {
  append(newLine(10, 30, 190, 30, 1).get());
  const OdDbObjectId picked = append(newLine(10, 100, 190, 120, 3).get());
  append(newLine(10, 170, 190, 170, 5).get());
  show();
  const ExRenderedImage plain = shown();
  OdDbEntity::cast(picked.openObjectOrThrow())->highlight(true);
  const ExRenderedImage region = shown();
  m_screen->helper->invalidate();
  const ExRenderedImage full = shown();
  for (const ExRenderedImage* picture : {&region, &full}) {
    SCOPED_TRACE(picture == &region ? "region redraw" : "full redraw");
    const auto changed = changedPixels(plain, *picture);
    EXPECT_GT(changed.size(), 0u);
    for (const auto& pixel : changed)
      ASSERT_LE(distanceToLine(pixel, 10, 100, 190, 120), 2.0)
          << pixel.first << ", " << pixel.second;
  }
  OdDbEntity::cast(picked.openObjectOrThrow())->highlight(false);
  EXPECT_EQ(differences(shown(), plain), 0);
  m_screen->helper->invalidate();
  EXPECT_EQ(differences(shown(), plain), 0);
}

TEST_F(CachedEditRender, AnEntityHighlightedInsideOneReferenceLeavesTheOtherAlone) {
  const OdDbObjectId block = newBlock(u"Pair");
  const OdDbObjectId first = append(newLine(0, 0, 60, 0, 3).get(), block);
  append(newLine(0, 10, 60, 10, 1).get(), block);
  const OdDbObjectId left = insert(block, OdGePoint3d(20, 40, 0));
  insert(block, OdGePoint3d(110, 140, 0));
  show();
  const ExRenderedImage plain = shown();
  OdDbObjectIdArray ids;
  ids.append(left);
  ids.append(first);
  const OdDbSubentityPath path(ids, OdDb::kNullSubentType, 0);
  OdDbEntity::cast(left.openObjectOrThrow())->highlight(true, &path);
  const ExRenderedImage region = shown();
  m_screen->helper->invalidate();
  const ExRenderedImage full = shown();
  // The highlight stays within the left reference (drawn by one recording, it may light as a
  // whole); the right one is drawn as before.
  for (const ExRenderedImage* picture : {&region, &full}) {
    SCOPED_TRACE(picture == &region ? "region redraw" : "full redraw");
    const auto changed = changedPixels(plain, *picture);
    EXPECT_GT(changed.size(), 0u);
    for (const auto& [x, y] : changed) {
      ASSERT_TRUE(x >= 18 && x <= 82 && y >= 148 && y <= 162) << x << ", " << y;
    }
  }
}

// --- Views ------------------------------------------------------------------------------------

// Rays and construction lines reach the edges of the view: after a pan along them they are
// drawn to the new edges.
TEST_F(CachedEditRender, RaysAndXlinesReachTheEdgesAfterAPan) {
  struct Row {
    const char* file;
    OdGePoint3d basePoint; // of the drawing's ray or construction line, which runs down
  };
  const Row rows[] = {{"libredwg/2000/RAY.dwg", OdGePoint3d(10.0931, 10.1931, 0)},
                      {"libredwg/2000/ConstructionLine.dwg", OdGePoint3d(34.684, 48.4498, 0)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    m_screen.reset();
    m_database = m_host.readDrawing(
        OdString(OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/" + row.file).c_str())));
    show();
    const OdGsViewPtr view = m_screen->helper->activeView();
    view->setView(row.basePoint + OdGeVector3d::kZAxis, row.basePoint, OdGeVector3d::kYAxis, 40,
                  40);
    const ExRenderedImage before = shown();
    ASSERT_EQ(differences(before, fresh()), 0);
    const OdGeVector3d shift(0.1 * view->fieldWidth(), -0.4 * view->fieldHeight(), 0.0);
    view->setView(view->position() + shift, view->target() + shift, view->upVector(),
                  view->fieldWidth(), view->fieldHeight());
    const ExRenderedImage after = shown();
    // The line runs down to the lowest rows of the picture.
    for (OdUInt32 y = after.height - 3; y < after.height; ++y) {
      bool lit = false;
      for (OdUInt32 x = 0; x < after.width && !lit; ++x)
        lit = after.pixel(x, y) != 0;
      EXPECT_TRUE(lit) << "row " << y;
    }
    EXPECT_EQ(differences(after, fresh()), 0);
  }
}

// Counts the world draws of the drawables of one class while it is attached.
class CountingOverrule : public OdGiDrawableOverrule {
public:
  bool worldDraw(const OdGiDrawable* drawable, OdGiWorldDraw* worldDraw) override {
    ++m_count;
    return OdGiDrawableOverrule::worldDraw(drawable, worldDraw);
  }
  int m_count = 0;
};

struct CountedClass {
  CountedClass(OdRxClass* rxClass, OdGiDrawableOverrule* overrule)
      : rxClass(rxClass), overrule(overrule) {
    OdRxOverrule::addOverrule(rxClass, OdGiDrawableOverrule::kOverruleKind, overrule);
    OdRxOverrule::setIsOverruling(true);
  }
  ~CountedClass() {
    OdRxOverrule::setIsOverruling(false);
    OdRxOverrule::removeOverrule(rxClass, OdGiDrawableOverrule::kOverruleKind, overrule);
  }
  OdRxClass* rxClass;
  OdGiDrawableOverrule* overrule;
};

// A zoom draws from the cache what does not depend on the pixel size: a dimension whose block
// holds its arrowheads as references of an arrow block drawn ByBlock (as other programs write
// them) is not drawn again, while a polyline whose dashes were too fine to draw before the zoom
// is, now with its dashes; the pictures equal fresh ones, and the dimension's pixels stay where
// the zoom puts them.
TEST_F(CachedEditRender, AZoomDrawsAgainOnlyWhatDependsOnThePixelSize) {
  const OdDbObjectId byBlock = m_database->getLinetypeByBlockId();
  const OdDbObjectId arrow = newBlock(u"_Arrow");
  {
    const OdSmartPtr<OdDbSolid> solid = OdDbSolid::createObject();
    solid->setPointAt(0, OdGePoint3d(0, 0, 0));
    solid->setPointAt(1, OdGePoint3d(-8, 3, 0));
    solid->setPointAt(2, OdGePoint3d(-8, -3, 0));
    solid->setPointAt(3, OdGePoint3d(-8, -3, 0));
    solid->setColorIndex(0);
    append(solid.get(), arrow);
    solid->setLinetypeId(byBlock);
  }
  const OdDbObjectId dimensionBlock = newBlock(u"*D");
  {
    const OdSmartPtr<OdDbLine> line = newLine(20, 120, 180, 120, 0);
    append(line.get(), dimensionBlock);
    line->setLinetypeId(byBlock);
    append(newLine(20, 100, 20, 124, 0).get(), dimensionBlock);
    append(newLine(180, 100, 180, 124, 0).get(), dimensionBlock);
    insert(arrow, OdGePoint3d(20, 120, 0), dimensionBlock);
    const OdSmartPtr<OdDbBlockReference> right = OdDbBlockReference::createObject();
    right->setBlockTableRecord(arrow);
    right->setPosition(OdGePoint3d(180, 120, 0));
    right->setRotation(3.14159265358979323846);
    append(right.get(), dimensionBlock);
  }
  {
    const OdSmartPtr<OdDbRotatedDimension> dimension = OdDbRotatedDimension::createObject();
    dimension->setFirstExtensionOrigin(OdGePoint3d(20, 100, 0));
    dimension->setSecondExtensionOrigin(OdGePoint3d(180, 100, 0));
    dimension->setDimensionLineLocation(OdGePoint3d(20, 120, 0));
    dimension->setDimBlockId(dimensionBlock);
    dimension->setColorIndex(1);
    append(dimension.get());
  }
  {
    const OdSmartPtr<OdDbPolyline> dense = OdDbPolyline::createObject();
    dense->addVertexAt(0, OdGePoint2d(20, 116));
    dense->addVertexAt(1, OdGePoint2d(180, 116));
    dense->setColorIndex(3);
    append(dense.get());
    dense->setLinetypeId(newLinetype(u"Fine", 0.1, 0.1));
  }
  OdStaticRxObject<CountingOverrule> dimensions;
  OdStaticRxObject<CountingOverrule> polylines;
  const CountedClass countedDimensions(OdDbRotatedDimension::classDescriptor(), &dimensions);
  const CountedClass countedPolylines(OdDbPolyline::classDescriptor(), &polylines);
  show();
  const ExRenderedImage first = shown();
  ASSERT_GT(dimensions.m_count, 0);
  ASSERT_GT(pixelsOf(first, 0xFF0000), 150) << "the dimension";
  ASSERT_GT(pixelsOf(first, 0x00FF00), 150) << "the fine polyline, drawn plain";
  ASSERT_EQ(differences(first, fresh()), 0);
  // The counts of draws by the cache (the fresh picture drew each once more).
  int drawnDimensions = dimensions.m_count;
  const int drawnPolylines = polylines.m_count;

  // Zoomed in forty times about the point (100, 118): the dimension line (y 120) runs across the
  // picture 80 pixels above its middle, the polyline (y 116) 80 below it, dashed now.
  const OdGsViewPtr view = m_screen->helper->activeView();
  view->setView(OdGePoint3d(100, 118, 1), OdGePoint3d(100, 118, 0), OdGeVector3d::kYAxis, 5, 5);
  const ExRenderedImage zoomed = shown();
  EXPECT_EQ(dimensions.m_count, drawnDimensions) << "the dimension was drawn again";
  EXPECT_GT(polylines.m_count, drawnPolylines) << "the polyline was not drawn again";
  const auto litInRow = [&zoomed](int y, OdUInt32 colour) {
    int lit = 0;
    for (OdUInt32 x = 0; x < zoomed.width; ++x)
      lit += zoomed.pixel(x, OdUInt32(y - 1)) == colour || zoomed.pixel(x, OdUInt32(y)) == colour;
    return lit;
  };
  EXPECT_EQ(litInRow(kSize / 2 - 80, 0xFF0000), kSize) << "the dimension line";
  const int dashed = litInRow(kSize / 2 + 80, 0x00FF00);
  EXPECT_GT(dashed, kSize / 4);
  EXPECT_LT(dashed, kSize * 7 / 8) << "no dashes";
  EXPECT_EQ(differences(zoomed, fresh()), 0);
  drawnDimensions = dimensions.m_count;

  // Back where it was: the first picture, and still no new draw of the dimension.
  setView(*m_screen, m_center);
  EXPECT_EQ(differences(shown(), first), 0);
  EXPECT_EQ(dimensions.m_count, drawnDimensions);
}

// Texts of SHX fonts, the Chinese ones in a style with the big font hztxt.shx, straight, turned
// and inside a turned, scaled reference, drawn from the cache equal fresh pictures near, far
// and before the zoom, without being drawn again.
TEST_F(CachedEditRender, ShxTextsDrawnFromTheCacheEqualFreshPicturesAtEveryZoom) {
  OdDbObjectId chinese;
  {
    const OdDbSymbolTablePtr styles =
        OdDbSymbolTable::cast(m_database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(u"HZ");
    style->setFileName(u"txt.shx");
    style->setBigFontFileName(u"hztxt.shx");
    chinese = styles->add(style.get());
    const OdDbTextStyleTableRecordPtr standard = OdDbTextStyleTableRecord::cast(
        m_database->getTextStyleStandardId().openObjectOrThrow(OdDb::kForWrite));
    standard->setFileName(u"txt.shx");
  }
  // Appended first: the database's defaults would replace the height and the style.
  const auto addText = [&](const OdString& string, const OdGePoint3d& at, double height,
                           double rotation, const OdDbObjectId& style, OdUInt16 colour,
                           const OdDbObjectId& owner = OdDbObjectId()) {
    const OdSmartPtr<OdDbText> text = OdDbText::createObject();
    text->setColorIndex(colour);
    append(text.get(), owner);
    text->setPosition(at);
    text->setHeight(height);
    text->setRotation(rotation);
    text->setTextString(string);
    if (!style.isNull())
      text->setTextStyle(style);
  };
  addText(u"ABC 123", OdGePoint3d(20, 150, 0), 16, 0, OdDbObjectId(), 1);
  addText(u"xyz", OdGePoint3d(150, 40, 0), 12, 0.6, OdDbObjectId(), 3);
  addText(u"\u5EFA\u7B51\u5E73\u9762", OdGePoint3d(20, 100, 0), 20, 0, chinese, 1);
  const OdDbObjectId block = newBlock(u"Label");
  addText(u"\u7ED3\u6784 A", OdGePoint3d(0, 0, 0), 6, 0, chinese, 0, block);
  {
    const OdSmartPtr<OdDbBlockReference> reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(block);
    reference->setPosition(OdGePoint3d(30, 30, 0));
    reference->setRotation(0.3);
    reference->setScaleFactors(OdGeScale3d(2, 2, 1));
    reference->setColorIndex(5);
    append(reference.get());
  }
  OdStaticRxObject<CountingOverrule> texts;
  const CountedClass countedTexts(OdDbText::classDescriptor(), &texts);
  show();
  const ExRenderedImage first = shown();
  ASSERT_GT(pixelsOf(first, 0xFF0000), 200) << "the red texts";
  ASSERT_GT(pixelsOf(first, 0x0000FF), 30) << "the text of the reference";
  ASSERT_EQ(differences(first, fresh()), 0);
  int drawn = texts.m_count;
  // Where a text lies within one pixel the cache draws it as that pixel: the pixels around it
  // may differ from the fresh picture (at most the 2 × 2 its box touches, for each of the five).
  struct View {
    const char* name;
    OdGePoint3d centre;
    double field;
    int differing;
  };
  const View views[] = {{"near", OdGePoint3d(45, 105, 0), 50, 0},
                        {"turned, near", OdGePoint3d(160, 50, 0), 30, 0},
                        {"far", OdGePoint3d(100, 100, 0), 1500, 0},
                        {"texts under half a pixel high", OdGePoint3d(100, 100, 0), 8000, 20},
                        {"as at first", m_center, kSize, 0}};
  for (const View& row : views) {
    SCOPED_TRACE(row.name);
    m_screen->helper->activeView()->setView(row.centre + OdGeVector3d::kZAxis, row.centre,
                                            OdGeVector3d::kYAxis, row.field, row.field);
    const ExRenderedImage picture = shown();
    EXPECT_EQ(texts.m_count, drawn) << "a text was drawn again";
    EXPECT_LE(differences(picture, fresh()), row.differing);
    drawn = texts.m_count;
    // Texts under half a pixel high still leave their marks (their boxes' middle lines).
    if (row.field > 4000)
      EXPECT_GT(pixelsOf(picture, 0xFF0000), 0);
  }
  EXPECT_EQ(differences(shown(), first), 0);
}

// Contents drawn ByBlock take the linetype their reference is drawn with, also where the
// reference takes its own linetype from its layer, and through a reference nested ByBlock: each
// row of the reference's line shows the dashes of a line drawn on the layer itself.
TEST_F(CachedEditRender, ContentsDrawnByBlockTakeTheLinetypeOfTheirReferencesLayer) {
  const OdDbObjectId dashes = newLinetype(u"Dashes", 10, 10);
  const OdDbObjectId layer = newLayer(u"Dashed");
  {
    const OdSmartPtr<OdDbLayerTableRecord> record =
        OdDbLayerTableRecord::cast(layer.openObjectOrThrow(OdDb::kForWrite));
    record->setLinetypeObjectId(dashes);
  }
  const OdDbObjectId byBlock = m_database->getLinetypeByBlockId();
  const OdDbObjectId inner = newBlock(u"Inner");
  {
    const OdSmartPtr<OdDbLine> line = newLine(0, 0, 160, 0, 1);
    append(line.get(), inner);
    line->setLinetypeId(byBlock);
  }
  const OdDbObjectId outer = newBlock(u"Outer");
  {
    const OdSmartPtr<OdDbBlockReference> nested = OdDbBlockReference::createObject();
    nested->setBlockTableRecord(inner);
    append(nested.get(), outer);
    nested->setLinetypeId(byBlock);
  }
  {
    const OdSmartPtr<OdDbLine> line = newLine(20, 160, 180, 160, 1);
    line->setLayerId(layer);
    append(line.get());
  }
  struct Row {
    const char* name;
    OdDbObjectId block;
    double y;
  };
  const Row rows[] = {{"a reference drawn by layer", inner, 120},
                      {"a reference nested by block in one drawn by layer", outer, 80}};
  for (const Row& row : rows) {
    const OdSmartPtr<OdDbBlockReference> reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(row.block);
    reference->setPosition(OdGePoint3d(20, row.y, 0));
    reference->setLayerId(layer);
    append(reference.get());
  }
  show();
  const ExRenderedImage picture = shown();
  const auto litInRow = [&picture](double y) {
    std::vector<bool> lit;
    for (OdUInt32 x = 0; x < picture.width; ++x)
      lit.push_back(picture.pixel(x, OdUInt32(kSize - 1 - y)) == 0xFF0000 ||
                    picture.pixel(x, OdUInt32(kSize - y)) == 0xFF0000);
    return lit;
  };
  const std::vector<bool> expected = litInRow(160);
  const auto count = std::count(expected.begin(), expected.end(), true);
  ASSERT_GT(count, 60);
  ASSERT_LT(count, 100) << "the line on the layer is not dashed";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(litInRow(row.y), expected);
  }
  EXPECT_EQ(differences(picture, fresh()), 0);
}

// A drawing whose viewport record lost its view direction (a damaged file read without audit)
// is still shown, seen from above.
TEST_F(CachedEditRender, AViewportRecordWithoutDirectionStillShowsTheDrawing) {
  append(newLine(20, 20, 180, 180, 1).get());
  {
    const OdDbViewportTablePtr viewports =
        OdDbViewportTable::cast(m_database->getViewportTableId().openObjectOrThrow());
    const OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::cast(
        viewports->getActiveViewportId().openObjectOrThrow(OdDb::kForWrite));
    active->setViewDirection(OdGeVector3d());
  }
  ASSERT_NO_THROW(show());
  EXPECT_GT(pixelsOf(shown(), 0xFF0000), 100);
}

// --- Transients ---------------------------------------------------------------------------

// A drawable handed to the device's transient manager for every view is drawn over the drawing
// in the layout helper's view.
TEST_F(CachedEditRender, ATransientOfTheDeviceIsDrawnInTheHelpersView) {
  append(newLine(20, 180, 180, 180, 3).get());
  show();
  ASSERT_EQ(pixelsOf(shown(), 0xFF0000), 0);
  OdSmartPtr<OdDbLine> marker = newLine(20, 20, 180, 20, 1);
  OdGiTransientManager* transients = m_screen->device->transientManager();
  ASSERT_NE(transients, nullptr);
  // Every view of the device: the helper's view reports a viewport number of its own.
  ASSERT_TRUE(transients->addTransientDrawable(marker.get(), 0, 0, OdGiViewportNumbers()));
  EXPECT_GT(pixelsOf(shown(), 0xFF0000), 100);
  ASSERT_TRUE(transients->eraseTransientDrawable(marker.get(), OdGiViewportNumbers()));
  EXPECT_EQ(pixelsOf(shown(), 0xFF0000), 0);
}

// --- Blocks -----------------------------------------------------------------------------------

// Block "Outer" holds a line and a reference of "Inner", which holds a line; model space shows
// "Outer" twice.
struct NestedBlocks {
  OdDbObjectId inner;
  OdDbObjectId outer;
  OdDbObjectId innerLine;
  OdDbObjectId outerLine;
  OdDbObjectId nestedInsert;
};

class CachedBlockRender : public CachedEditRender, public ::testing::WithParamInterface<bool> {
protected:
  NestedBlocks makeBlocks() {
    NestedBlocks blocks;
    blocks.inner = newBlock(u"Inner");
    blocks.innerLine = append(newLine(0, 0, 30, 30, 1).get(), blocks.inner);
    blocks.outer = newBlock(u"Outer");
    blocks.outerLine = append(newLine(0, 0, 60, 0, 3).get(), blocks.outer);
    blocks.nestedInsert = insert(blocks.inner, OdGePoint3d(10, 10, 0), blocks.outer);
    insert(blocks.outer, OdGePoint3d(20, 20, 0));
    insert(blocks.outer, OdGePoint3d(110, 110, 0));
    return blocks;
  }
};

TEST_P(CachedBlockRender, ErasingAnEntityInsideAShownBlockRedrawsItsReferences) {
  const NestedBlocks blocks = makeBlocks();
  show(GetParam());
  ASSERT_EQ(differences(shown(), fresh()), 0);
  blocks.nestedInsert.openObjectOrThrow(OdDb::kForWrite)->erase();
  EXPECT_EQ(pixelsOf(shown(), 0xFF0000), 0);
  expectFresh("the nested reference erased");
  blocks.outerLine.openObjectOrThrow(OdDb::kForWrite)->erase();
  EXPECT_EQ(pixelsOf(shown(), 0x00FF00), 0);
  expectFresh("the nested line erased");
}

TEST_P(CachedBlockRender, EditsOneAndTwoLevelsDownReachTheReferences) {
  const NestedBlocks blocks = makeBlocks();
  show(GetParam());
  ASSERT_EQ(differences(shown(), fresh()), 0);
  const ExRenderedImage before = shown();
  {
    const OdSmartPtr<OdDbLine> line =
        OdDbLine::cast(blocks.innerLine.openObjectOrThrow(OdDb::kForWrite));
    line->setEndPoint(OdGePoint3d(30, 0, 0));
  }
  EXPECT_GT(differences(shown(), before), 0);
  expectFresh("moved two levels down");
  {
    const OdSmartPtr<OdDbLine> line =
        OdDbLine::cast(blocks.outerLine.openObjectOrThrow(OdDb::kForWrite));
    line->setStartPoint(OdGePoint3d(0, 60, 0));
  }
  expectFresh("moved one level down");
  append(newLine(0, 40, 40, 40, 5).get(), blocks.outer);
  EXPECT_GT(pixelsOf(shown(), 0x0000FF), 0);
  expectFresh("added one level down");
  const OdDbObjectId added = append(newLine(0, 20, 20, 0, 4).get(), blocks.inner);
  EXPECT_GT(pixelsOf(shown(), 0x00FFFF), 0);
  expectFresh("added two levels down");
  added.openObjectOrThrow(OdDb::kForWrite)->erase();
  EXPECT_EQ(pixelsOf(shown(), 0x00FFFF), 0);
  expectFresh("erased two levels down");
  blocks.outerLine.openObjectOrThrow(OdDb::kForWrite)->erase();
  EXPECT_EQ(pixelsOf(shown(), 0x00FF00), 0);
  expectFresh("erased one level down");
}

INSTANTIATE_TEST_SUITE_P(BlocksCache, CachedBlockRender, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "On" : "Off";
                         });

} // namespace
