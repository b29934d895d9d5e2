// Drawings read and regenerated on the threads of the "ThreadPool" module give the pictures of a
// read and a regeneration on one thread, pixel for pixel, through the graphics cache as the
// viewer draws: every R13-2013 drawing of the corpus with the GDI device, a choice of them (3D
// solids, blocks, texts, hatches, every release) with the Direct3D device; and drawn without the
// cache, as lumdex-render draws by default, after a read on threads and on one. Lines of a line
// type whose shapes leave the shape font scaled give the picture of one thread on every run. A
// first pass of the view's part draws only what meets the view and the next update the rest,
// the picture of one pass both times.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/values/OdRxVariant.h"

#include "LumdexProgramFonts.h"
#include "LumdexTestPaths.h"
#include "ProgramFontsHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string corpusPath(const std::string& file) {
  return std::string(LUMDEX_CORPUS_DIR) + "/" + file;
}

ExRenderedImage renderOn(const std::string& file, const OdChar* device, bool cache,
                         bool multithreaded) {
  ExRenderSettings settings;
  settings.deviceModule = device;
  settings.multithreaded = multithreaded;
  ExDrawingRenderer renderer(OdString(OdAnsiString(corpusPath(file).c_str())), 640, 480, OdString(),
                             cache, nullptr, settings);
  return renderer.render();
}

// Where two pictures differ first, as "x,y", or empty.
std::string firstDifference(const ExRenderedImage& single, const ExRenderedImage& threaded) {
  if (single.width != threaded.width || single.height != threaded.height)
    return "size";
  for (OdUInt32 y = 0; y < single.height; ++y)
    for (OdUInt32 x = 0; x < single.width; ++x)
      if (single.pixel(x, y) != threaded.pixel(x, y))
        return std::to_string(x) + "," + std::to_string(y);
  return std::string();
}

struct Case {
  const OdChar* device;
  // Empty: every R13-2013 drawing of the corpus.
  std::vector<std::string> files;
  bool cache = true;
};

void PrintTo(const Case& value, std::ostream* os) {
  *os << OdString(value.device).ansiChars();
}

class MtRegenRender : public ::testing::TestWithParam<Case> {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  static inline ExRenderEngineScope* s_engine = nullptr;
};

TEST_P(MtRegenRender, CorpusDrawingsGiveTheSingleThreadedPicture) {
  std::vector<std::string> files = GetParam().files;
  if (files.empty())
    files = exCorpusDwgFiles(LUMDEX_CORPUS_DIR);
  ASSERT_FALSE(files.empty());
  std::size_t compared = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ExRenderedImage single;
    try {
      single = renderOn(file, GetParam().device, GetParam().cache, false);
    } catch (const OdError&) {
      continue; // drawings the renderer refuses are another test's
    }
    const ExRenderedImage threaded = renderOn(file, GetParam().device, GetParam().cache, true);
    EXPECT_EQ(firstDifference(single, threaded), "");
    EXPECT_EQ(odThreadsCounter().load(), 1);
    ++compared;
  }
  EXPECT_GE(compared, files.size() * 9 / 10);
}

const std::vector<std::string> kChoice = {
    "acadsharp/sample_AC1015.dwg",   "acadsharp/sample_AC1018.dwg",   "acadsharp/sample_AC1027.dwg",
    "libredwg/2007/ATMOS-DC22S.dwg", "libredwg/2000/entities-3d.dwg", "libredwg/2004/material.dwg",
    "libredwg/2010/Text.dwg",        "libredwg/2013/gh44-error.dwg",  "libredwg/example_2007.dwg",
    "libredwg/example_r14.dwg"};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const char* const names[] = {"Gdi", "DirectX", "GdiWithoutCache", "GdiChoice"};
  return names[info.index];
}

// The choice through the GDI device's cache is what the ThreadSanitizer entries run: the whole
// corpus takes minutes there.
INSTANTIATE_TEST_SUITE_P(Devices, MtRegenRender,
                         ::testing::Values(Case{u"WinGDI.txv", {}},
                                           Case{u"WinDirectX.txv", kChoice},
                                           Case{u"WinGDI.txv", kChoice, false},
                                           Case{u"WinGDI.txv", kChoice}),
                         caseName);

// 24 lines 80 units long, 4 units apart, in a line type of dashes carrying ltypeshp.shx's shape
// 130, which leaves the font's scale at a hundredth (the next shape of a line type resets it).
void addShapeLines(OdDbDatabase& database) {
  const OdDbObjectId styleId = odTestAddLinetypeShapeStyle(database);
  OdDbObjectId linetypeId;
  {
    const OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(
        database.getLinetypeTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(u"TRACKS");
    linetype->setNumDashes(2);
    linetype->setDashLengthAt(0, 0.15);
    linetype->setShapeStyleAt(0, styleId);
    linetype->setShapeNumberAt(0, 130);
    linetype->setShapeScaleAt(0, 0.25);
    linetype->setDashLengthAt(1, -0.15);
    linetypeId = linetypes->add(linetype.get());
  }
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database.getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  for (int i = 0; i < 24; ++i) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(&database);
    line->setStartPoint(OdGePoint3d(10, 4 + 4 * i, 0));
    line->setEndPoint(OdGePoint3d(90, 4 + 4 * i, 0));
    line->setLinetypeId(linetypeId);
    line->setLinetypeScale(10.0);
    model->appendEntity(line.get());
  }
}

// The drawing through a graphics cache of its own, regenerated on the pool's threads or on the
// calling one, 200 × 200 pixels, two a unit.
ExRenderedImage renderShapeLines(ExHostAppServices& host, OdDbDatabase& database,
                                 bool multithreaded) {
  host.setMtMode(multithreaded ? kExMtModeRegen : 0);
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  OdVariant multithread;
  multithread.setBool(multithreaded);
  device->properties()->putByKey(u"EnableMultithread", OdRxVariant::createValue(multithread).get());
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(&database);
  context->enableGsModel(true);
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
  helper->onSize(OdGsDeviceRect{0, 200, 200, 0});
  helper->activeView()->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0),
                                OdGeVector3d::kYAxis, 100, 100);
  helper->update();
  return exReadRenderedImage(helper.get());
}

TEST(MtRegenShapeRender, EveryRunGivesTheSingleThreadedPicture) {
  ExRenderEngineScope engine;
  OdStaticRxObject<OdTestProgramFontsHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  addShapeLines(*database);
  const ExRenderedImage single = renderShapeLines(host, *database, false);
  // The shapes are drawn: more is inked than solid lines would ink.
  OdUInt32 inked = 0;
  for (OdUInt32 y = 0; y < single.height; ++y)
    for (OdUInt32 x = 0; x < single.width; ++x)
      inked += single.pixel(x, y) != 0 ? 1 : 0;
  EXPECT_GT(inked, 24u * 160u);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(firstDifference(single, renderShapeLines(host, *database, true)), "");
  }
  EXPECT_EQ(odThreadsCounter().load(), 1);
}

// A grid of 20 × 20 cells 10 units apart, each a line, a circle and a text.
void addGrid(OdDbDatabase& database) {
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database.getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 20; ++column) {
      const double x = column * 10.0;
      const double y = row * 10.0;
      const OdDbLinePtr line = OdDbLine::createObject();
      line->setDatabaseDefaults(&database);
      line->setStartPoint(OdGePoint3d(x, y, 0));
      line->setEndPoint(OdGePoint3d(x + 7, y + 3, 0));
      model->appendEntity(line.get());
      const OdDbCirclePtr circle = OdDbCircle::createObject();
      circle->setDatabaseDefaults(&database);
      circle->setCenter(OdGePoint3d(x + 5, y + 6, 0));
      circle->setRadius(1.5);
      model->appendEntity(circle.get());
      const OdDbTextPtr text = OdDbText::createObject();
      text->setDatabaseDefaults(&database);
      text->setPosition(OdGePoint3d(x, y + 4, 0));
      text->setHeight(2.0);
      text->setTextString(OdString(u"T") + OdString(std::to_string(row * 20 + column).c_str()));
      model->appendEntity(text.get());
    }
  }
}

// What a first pass of the view's part drew: its picture, the count of the entities it left out
// and, for the grid, of the entities well inside and well outside the view, how many were drawn
// after the first pass and after the second.
struct ViewPartPass {
  ExRenderedImage partial;
  OdUInt32 leftOut = 0;
  OdUInt32 inside = 0;
  OdUInt32 outside = 0;
  OdUInt32 insideDrawn[2] = {0, 0};
  OdUInt32 outsideDrawn[2] = {0, 0};
};

// Of the grid shown from (0, 0) to (100, 100): cells from column or row 12 on lie well outside
// the view, those up to 8 well inside.
void countDrawn(OdDbDatabase& database, ViewPartPass& part, int pass) {
  part.inside = part.outside = 0;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database.getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = it->entity();
    OdGeExtents3d extents;
    EXPECT_EQ(entity->getGeomExtents(extents), eOk);
    const auto* node = dynamic_cast<const OdGsEntityNode*>(entity->gsNode());
    OdGeExtents3d drawn;
    const OdUInt32 wasDrawn = node && node->viewExtents(nullptr, drawn) ? 1 : 0;
    if (extents.minPoint().x >= 120 || extents.minPoint().y >= 120) {
      ++part.outside;
      part.outsideDrawn[pass] += wasDrawn;
    } else if (extents.maxPoint().x <= 90 && extents.maxPoint().y <= 90) {
      ++part.inside;
      part.insideDrawn[pass] += wasDrawn;
    }
  }
}

// Model space through a graphics cache of its own, on the pool's threads or on the calling one,
// 200 × 200 pixels of the square of `field` units around `centre`. With `part` the view's part
// is drawn first (and `count` asked after each pass), then the rest.
ExRenderedImage renderViewPart(ExHostAppServices& host, OdDbDatabase& database, bool multithreaded,
                               const OdGePoint3d& centre, double field, ViewPartPass* part,
                               void (*count)(OdDbDatabase&, ViewPartPass&, int) = nullptr) {
  host.setMtMode(multithreaded ? kExMtModeRegen : 0);
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  OdVariant multithread;
  multithread.setBool(multithreaded);
  device->properties()->putByKey(u"EnableMultithread", OdRxVariant::createValue(multithread).get());
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(&database);
  context->enableGsModel(true);
  const OdGsLayoutHelperPtr helper = oddbBuildModelLayoutHelper(device.get(), context.get());
  helper->onSize(OdGsDeviceRect{0, 200, 200, 0});
  helper->activeView()->setView(centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis, field,
                                field);
  if (part) {
    device->setViewPartFirst(true);
    helper->update();
    device->setViewPartFirst(false);
    part->partial = exReadRenderedImage(helper.get());
    part->leftOut = device->viewPartLeftOut();
    if (count)
      count(database, *part, 0);
    device->invalidate();
  }
  helper->update();
  if (part && count)
    count(database, *part, 1);
  return exReadRenderedImage(helper.get());
}

TEST(MtRegenViewPartRender, FirstPassDrawsTheViewsPartAndTheNextOneTheOnePassPicture) {
  ExRenderEngineScope engine;
  OdStaticRxObject<OdTestProgramFontsHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  addGrid(*database);
  const OdGePoint3d centre(50, 50, 0);
  const ExRenderedImage onePass = renderViewPart(host, *database, false, centre, 100, nullptr);
  OdUInt32 inked = 0;
  for (OdUInt32 y = 0; y < onePass.height; ++y)
    for (OdUInt32 x = 0; x < onePass.width; ++x)
      inked += onePass.pixel(x, y) != 0 ? 1 : 0;
  EXPECT_GT(inked, 1000u);
  for (const bool multithreaded : {false, true}) {
    SCOPED_TRACE(multithreaded ? "threads" : "one thread");
    ViewPartPass part;
    const ExRenderedImage final =
        renderViewPart(host, *database, multithreaded, centre, 100, &part, &countDrawn);
    // What meets the view is all of the first picture: it is the whole picture already.
    EXPECT_EQ(firstDifference(onePass, part.partial), "");
    EXPECT_EQ(firstDifference(onePass, final), "");
    // Of the 1200 entities about the three quarters outside the view are left out.
    EXPECT_GT(part.leftOut, 800u);
    EXPECT_LT(part.leftOut, 1000u);
    EXPECT_GT(part.outside, 600u);
    EXPECT_GT(part.inside, 200u);
    EXPECT_EQ(part.outsideDrawn[0], 0u);
    EXPECT_EQ(part.insideDrawn[0], part.inside);
    // The next update fills the rest of the cache.
    EXPECT_EQ(part.outsideDrawn[1], part.outside);
    EXPECT_EQ(part.insideDrawn[1], part.inside);
    EXPECT_EQ(odThreadsCounter().load(), 1);
  }
}

// 20 × 20 references to a block of a line and a circle, 10 units apart; the block's id.
OdDbObjectId addBlockGrid(OdDbDatabase& database) {
  const OdDbBlockTablePtr blocks =
      OdDbBlockTable::cast(database.getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"CELL");
  const OdDbObjectId blockId = blocks->add(block.get());
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setDatabaseDefaults(&database);
  line->setEndPoint(OdGePoint3d(7, 3, 0));
  block->appendEntity(line.get());
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setDatabaseDefaults(&database);
  circle->setCenter(OdGePoint3d(5, 6, 0));
  circle->setRadius(1.5);
  block->appendEntity(circle.get());
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database.getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 20; ++column) {
      const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
      reference->setDatabaseDefaults(&database);
      reference->setBlockTableRecord(blockId);
      reference->setPosition(OdGePoint3d(column * 10.0, row * 10.0, 0));
      model->appendEntity(reference.get());
    }
  }
  return blockId;
}

// A block the calling thread holds open for read while the view's part and then the rest are
// drawn on the pool's threads (as a print's drawing does when the screen's first drawing runs
// within it): the threads share it without writing it, and the pictures are those of one pass.
TEST(MtRegenViewPartRender, ABlockTheCallerHoldsOpenIsSharedByTheThreads) {
  ExRenderEngineScope engine;
  OdStaticRxObject<OdTestProgramFontsHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  const OdDbObjectId blockId = addBlockGrid(*database);
  const OdGePoint3d centre(50, 50, 0);
  const ExRenderedImage onePass = renderViewPart(host, *database, false, centre, 100, nullptr);
  const OdDbObjectPtr held = blockId.openObjectOrThrow(OdDb::kForRead);
  ViewPartPass part;
  const ExRenderedImage final = renderViewPart(host, *database, true, centre, 100, &part);
  EXPECT_EQ(firstDifference(onePass, part.partial), "");
  EXPECT_EQ(firstDifference(onePass, final), "");
  EXPECT_GT(part.leftOut, 200u);
  EXPECT_FALSE(held->isWriteEnabled());
  EXPECT_EQ(odThreadsCounter().load(), 1);
}

// A drawing context whose regeneration stops once it has been asked `limit` times while armed,
// from every thread that asks.
class StoppingContext : public OdGiContextForDbDatabase {
public:
  void arm(int limit) { m_left = limit; }
  void disarm() { m_left = -1; }
  bool regenAbort() const override {
    int left = m_left.load();
    while (left > 0 && !m_left.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
  }

private:
  mutable std::atomic<int> m_left{-1};
};

// Of the grid seen from (150, 150): the cells up to column or row 8 lie well outside the view,
// those from 12 on well inside.
void countDrawnFromTheFar(OdDbDatabase& database, ViewPartPass& part) {
  part.inside = part.outside = 0;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database.getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = it->entity();
    OdGeExtents3d extents;
    EXPECT_EQ(entity->getGeomExtents(extents), eOk);
    const auto* node = dynamic_cast<const OdGsEntityNode*>(entity->gsNode());
    OdGeExtents3d drawn;
    const OdUInt32 wasDrawn = node && node->viewExtents(nullptr, drawn) ? 1 : 0;
    if (extents.maxPoint().x <= 90 || extents.maxPoint().y <= 90) {
      ++part.outside;
      part.outsideDrawn[1] += wasDrawn;
    } else if (extents.minPoint().x >= 120 && extents.minPoint().y >= 120) {
      ++part.inside;
      part.insideDrawn[1] += wasDrawn;
    }
  }
}

// The grid through a graphics cache of its own: the view's part first at (50, 50), the rest of
// the cache filled behind it until the context stops the fill after `stopAfter` questions; then
// the view panned to `next`, its part first again and the fill to its end. The pictures of the
// second part and of the end, what was drawn after each pass (counted as countDrawn does, for
// the grid seen from `next`), and whether extents were kept between the passes.
struct StoppedFill {
  ExRenderedImage part;
  ExRenderedImage final;
  ViewPartPass drawn;
  bool keptAfterPart = false;
  bool keptAfterFill = true;
};

StoppedFill renderStoppedFill(ExHostAppServices& host, OdDbDatabase& database, bool multithreaded,
                              int stopAfter, const OdGePoint3d& next, OdUInt32 oneThreadLimit) {
  host.setMtMode(multithreaded ? kExMtModeRegen : 0);
  const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
  device->setViewPartOneThreadLimit(oneThreadLimit);
  OdVariant multithread;
  multithread.setBool(multithreaded);
  device->properties()->putByKey(u"EnableMultithread", OdRxVariant::createValue(multithread).get());
  const OdSmartPtr<StoppingContext> context = OdRxObjectImpl<StoppingContext>::createObject();
  context->setDatabase(&database);
  context->enableGsModel(true);
  const OdGsLayoutHelperPtr helper = oddbBuildModelLayoutHelper(device.get(), context.get());
  helper->onSize(OdGsDeviceRect{0, 200, 200, 0});
  const auto look = [&](const OdGePoint3d& centre) {
    helper->activeView()->setView(centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis, 100,
                                  100);
  };
  const auto partFirst = [&] {
    device->setViewPartFirst(true);
    helper->update();
    device->setViewPartFirst(false);
    device->invalidate();
  };
  StoppedFill result;
  look(OdGePoint3d(50, 50, 0));
  partFirst();
  context->arm(stopAfter);
  helper->update();
  context->disarm();
  look(next);
  partFirst();
  result.part = exReadRenderedImage(helper.get());
  result.keptAfterPart = device->viewPartExtents() != nullptr;
  helper->update();
  result.final = exReadRenderedImage(helper.get());
  result.keptAfterFill = device->viewPartExtents() != nullptr;
  countDrawnFromTheFar(database, result.drawn);
  return result;
}

// A fill behind the first part stopped early, midway or late, then another view's part first
// and the fill to its end: the second part is the one-pass picture of its view, and so is the
// end, every entity drawn; what the passes of parts measured is kept until the fill ends. On the
// pool's threads (the second part too, or that part, having few entities to draw, on the calling
// thread) and on one.
TEST(MtRegenViewPartRender, AFillStoppedForAnotherViewGoesOnToTheOnePassPicture) {
  ExRenderEngineScope engine;
  OdStaticRxObject<OdTestProgramFontsHost> host;
  const OdDbDatabasePtr database = host.createDatabase(true);
  addGrid(*database);
  const OdGePoint3d next(150, 150, 0);
  const ExRenderedImage onePass = renderViewPart(host, *database, false, next, 100, nullptr);
  struct Mode {
    const char* name;
    bool multithreaded;
    OdUInt32 oneThreadLimit;
  };
  for (const Mode& mode : {Mode{"one thread", false, 4000}, Mode{"threads", true, 0},
                           Mode{"threads, few", true, 4000}}) {
    for (const int stopAfter : {1, 40, 400}) {
      SCOPED_TRACE(std::string(mode.name) + ", stopped after " + std::to_string(stopAfter));
      StoppedFill run = renderStoppedFill(host, *database, mode.multithreaded, stopAfter, next,
                                          mode.oneThreadLimit);
      EXPECT_EQ(firstDifference(onePass, run.part), "");
      EXPECT_EQ(firstDifference(onePass, run.final), "");
      EXPECT_TRUE(run.keptAfterPart);
      EXPECT_FALSE(run.keptAfterFill);
      EXPECT_GT(run.drawn.inside, 150u);
      EXPECT_GT(run.drawn.outside, 600u);
      EXPECT_EQ(run.drawn.insideDrawn[1], run.drawn.inside);
      EXPECT_EQ(run.drawn.outsideDrawn[1], run.drawn.outside);
      EXPECT_EQ(odThreadsCounter().load(), 1);
    }
  }
}

// Corpus drawings of blocks, texts, hatches and dimensions shown at the lower left quarter of
// their extents: a first pass of the view's part and the rest after it give the picture of one
// pass, on the pool's threads and on one.
TEST(MtRegenViewPartRender, CorpusDrawingsGiveTheOnePassPicture) {
  ExRenderEngineScope engine;
  OdStaticRxObject<OdTestProgramFontsHost> host;
  std::size_t compared = 0;
  std::size_t leftSome = 0;
  for (const std::string& file : kChoice) {
    SCOPED_TRACE(file);
    OdDbDatabasePtr database;
    OdGeExtents3d extents;
    try {
      host.setMtMode(0);
      database = host.readDrawing(OdString(OdAnsiString(corpusPath(file).c_str())));
      const OdDbBlockTableRecordPtr model =
          OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
      if (model->getGeomExtents(extents) != eOk)
        continue;
    } catch (const OdError&) {
      continue; // drawings the reader refuses are another test's
    }
    const OdGeVector3d size = extents.maxPoint() - extents.minPoint();
    const double field = std::max(size.x, size.y) / 2.0;
    if (!(field > 1e-6))
      continue;
    const OdGePoint3d centre = extents.minPoint() + OdGeVector3d(field / 2.0, field / 2.0, 0.0);
    const ExRenderedImage onePass = renderViewPart(host, *database, false, centre, field, nullptr);
    for (const bool multithreaded : {false, true}) {
      SCOPED_TRACE(multithreaded ? "threads" : "one thread");
      ViewPartPass part;
      EXPECT_EQ(firstDifference(
                    onePass, renderViewPart(host, *database, multithreaded, centre, field, &part)),
                "");
      leftSome += multithreaded && part.leftOut > 0 ? 1 : 0;
    }
    ++compared;
  }
  EXPECT_GE(compared, kChoice.size() * 8 / 10);
  // Most of them have entities outside the quarter.
  EXPECT_GE(leftSome * 2, compared);
  EXPECT_EQ(odThreadsCounter().load(), 1);
}

} // namespace
