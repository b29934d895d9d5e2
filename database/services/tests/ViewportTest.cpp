/*
 * Exercises the paper space viewport entity on a real drawing: its setters and status bits, its
 * DWG, DXF and extended-data forms, its audit, its view extension, and its drawing and ties to
 * other objects. Each test builds its own fixture, which holds the engine and a new drawing, and
 * adds viewports to the sheet of Layout1. The order of adding matters, since the first viewport is
 * the overall one and behaves differently from those after it. Objects are mostly reopened by id,
 * so that the previous pointer has closed and its notifications have run before the result is
 * checked. Filing tests write to an in-memory filer, rewind it and read into a fresh viewport.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdBagFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/objects/OdDbViewportImpl.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// A new drawing with viewports on Layout1's sheet: the first one added is the overall viewport.
struct ViewportFixture {
  // measurement goes straight to createDatabase: the tests use 0 and 1, which give default snap
  // and grid increments of 0.5 and 10.
  explicit ViewportFixture(OdInt32 measurement = 0)
      : database(scope.host().createDatabase(true, measurement)) {
    database->startUndoRecord();
  }

  // The layout is looked up again on every call, so the id is right even after a test has changed
  // the layout. A missing Layout1 throws.
  OdDbObjectId sheet() {
    return OdDbLayout::cast(database->findLayoutNamed(OdString(u"Layout1")).openObjectOrThrow())
        ->getBlockTableRecordId();
  }
  // A null block means the sheet of Layout1. The block is open for write only during this call,
  // but the entity stays open for as long as the caller holds a pointer to it.
  OdDbObjectId add(OdDbEntity* entity, const OdDbObjectId& block = OdDbObjectId()) {
    return OdDbBlockTableRecord::cast(
               (block.isNull() ? sheet() : block).openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(entity);
  }
  // A viewport of 40 × 20 at (50, 30) showing a view 10 high.
  OdDbObjectId addViewport() {
    // This local pointer is released on return, which closes the viewport. Callers get just the id
    // and can open it in either mode.
    const OdDbViewportPtr viewport = OdDbViewport::createObject();
    viewport->setCenterPoint(OdGePoint3d(50.0, 30.0, 0.0));
    viewport->setWidth(40.0);
    viewport->setHeight(20.0);
    viewport->setViewHeight(10.0);
    return add(viewport.get());
  }
  // The second argument lets erased objects be opened too. Tests need that to call erase(false) on
  // a viewport that has been erased.
  OdDbViewportPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbViewport::cast(id.openObjectOrThrow(mode, true).get());
  }
  // The name must be new in the drawing. Both the table and the record are closed on return, so a
  // caller can open the layer for write and erase it.
  OdDbObjectId layer(const OdChar* name) {
    const OdDbLayerTablePtr table =
        OdDbLayerTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
    record->setName(OdString(name));
    return table->add(record.get());
  }

  // Must stay declared before database: members are built in declaration order, and the
  // initializer of database calls scope.host(). Destruction runs in reverse, so the drawing is
  // released while the engine scope still exists.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// Keeps order and duplicates, which the frozen-layer test relies on when it passes the same layer
// twice.
OdDbObjectIdArray ids(std::initializer_list<OdDbObjectId> list) {
  OdDbObjectIdArray result;
  for (const OdDbObjectId& id : list)
    result.append(id);
  return result;
}

// Reads the stored word itself, not the accessors, so that inverted bits and side effects on
// neighbouring bits show up.
OdUInt32 flagsOf(const OdDbViewport* viewport) {
  return OdDbViewportImpl::getImpl(viewport)->m_flags;
}

// --- ViewportEntity ---

TEST(ViewportEntity, DefaultsOfANewViewport) {
  ViewportFixture f;
  const OdDbViewportPtr viewport = OdDbViewport::createObject();
  // 0x88060 is 0x80000 + 0x8000 + 0x40 + 0x20. The two low bits stand for a visible UCS icon at
  // the origin. Front clip at eye is on by default although its bit 0x10 is clear, because that
  // bit is stored inverted.
  EXPECT_EQ(flagsOf(viewport), 0x88060u);
  // No view height has been set yet: -1 is a value that setViewHeight itself refuses. The scale
  // queries below answer custom and 0 in this state instead of a negative ratio.
  EXPECT_EQ(viewport->viewHeight(), -1.0);
  EXPECT_EQ(viewport->lensLength(), 50.0);
  EXPECT_EQ(viewport->snapIncrement(), OdGeVector2d(0.5, 0.5));
  EXPECT_EQ(viewport->gridIncrement(), OdGeVector2d(0.0, 0.0));
  EXPECT_EQ(viewport->circleSides(), 100);
  EXPECT_EQ(viewport->gridMajor(), 5);
  EXPECT_TRUE(viewport->isDefaultLightingOn());
  EXPECT_EQ(viewport->defaultLightingType(), 1);
  EXPECT_EQ(viewport->renderMode(), 0);
  EXPECT_TRUE(viewport->isUcsSavedWithViewport());
  EXPECT_TRUE(viewport->isFrontClipAtEyeOn());
  EXPECT_TRUE(viewport->isUcsIconVisible());
  EXPECT_TRUE(viewport->isUcsIconAtOrigin());
  EXPECT_TRUE(viewport->isGridAdaptive());
  EXPECT_TRUE(viewport->isGridBoundToLimits());
  EXPECT_EQ(viewport->standardScale(), OdDbViewport::kCustomScale);
  EXPECT_EQ(viewport->customScale(), 0.0);
}

// Each operation sets or clears its bit of the status flags (some bits inverted).
TEST(ViewportEntity, StatusBitOperations) {
  ViewportFixture f;
  // One call to make, the bit it concerns, and the state that bit must have afterwards. The last
  // column is about the stored bit, not about whether the feature is on: setFrontClipAtEyeOff
  // expects a set bit.
  struct Row {
    void (OdDbViewport::*operation)();
    OdUInt32 bit;
    bool set;
  };
  const Row rows[] = {
      {&OdDbViewport::setPerspectiveOn, 0x1, true},
      {&OdDbViewport::setFrontClipOn, 0x2, true},
      {&OdDbViewport::setBackClipOn, 0x4, true},
      {&OdDbViewport::setUcsFollowModeOn, 0x8, true},
      {&OdDbViewport::setFrontClipAtEyeOff, 0x10, true},
      {&OdDbViewport::setFrontClipAtEyeOn, 0x10, false},
      {&OdDbViewport::setUcsIconInvisible, 0x20, false},
      {&OdDbViewport::setUcsIconAtCorner, 0x40, false},
      {&OdDbViewport::setFastZoomOn, 0x80, true},
      {&OdDbViewport::setSnapOn, 0x100, true},
      {&OdDbViewport::setGridOn, 0x200, true},
      {&OdDbViewport::setSnapIsometric, 0x400, true},
      {&OdDbViewport::removeHiddenLines, 0x800, true},
  };
  for (const Row& row : rows) {
    // A fresh viewport for each row, so every comparison starts from the default word 0x88060 and
    // no earlier operation shows through.
    const OdDbViewportPtr viewport = OdDbViewport::createObject();
    (viewport.get()->*row.operation)();
    EXPECT_EQ((flagsOf(viewport) & row.bit) != 0, row.set) << std::hex << row.bit;
    // No other bit may move. For setGridOn the word becomes 0x88260, and masking out 0x200 on both
    // sides leaves 0x88060.
    EXPECT_EQ(flagsOf(viewport) & ~row.bit, 0x88060u & ~row.bit) << std::hex << row.bit;
  }
  const OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setGridBoundToLimits(false);
  viewport->setGridSubdivisionRestricted(false);
  viewport->setGridFollow(true);
  viewport->setGridAdaptive(false);
  // Three of the calls add a bit and the last one removes 0x80000, giving 0x348060. Passing false
  // to the limits and subdivision setters sets a bit, since those two are stored inverted.
  EXPECT_EQ(flagsOf(viewport), (0x88060u | 0x40000u | 0x100000u | 0x200000u) & ~0x80000u);
  EXPECT_FALSE(viewport->isGridBoundToLimits());
  EXPECT_FALSE(viewport->isGridSubdivisionRestricted());
}

// Width, height, view height and custom scale refuse values not above 1e-10 and keep theirs;
// a snap increment with a component below 1e-13 is ignored; render modes above 6 become 0.
TEST(ViewportEntity, SettersRefuseBadValues) {
  ViewportFixture f;
  const OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setWidth(4.0);
  viewport->setHeight(3.0);
  viewport->setViewHeight(6.0);
  // The setters hand back nothing here, so the code compared is that of the error they throw. The
  // sizes set above must survive each refused call.
  EXPECT_EQ(odTestCodeOf([&] { viewport->setWidth(0.0); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { viewport->setHeight(-2.0); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { viewport->setViewHeight(1e-11); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { viewport->setCustomScale(0.0); }), eInvalidInput);
  EXPECT_EQ(viewport->width(), 4.0);
  EXPECT_EQ(viewport->height(), 3.0);
  EXPECT_EQ(viewport->viewHeight(), 6.0);
  // In each of these two vectors just one component is too small, yet the whole vector is dropped,
  // so the default (0.5, 0.5) remains. Unlike the sizes, this happens without an error.
  viewport->setSnapIncrement(OdGeVector2d(0.5, 0.0));
  viewport->setSnapIncrement(OdGeVector2d(1e-14, 2.0));
  EXPECT_EQ(viewport->snapIncrement(), OdGeVector2d(0.5, 0.5));
  // An out-of-range render mode is not an error either: 9 becomes 0, while 6, the highest accepted
  // mode, is kept as it is.
  viewport->setRenderMode(9);
  EXPECT_EQ(viewport->renderMode(), 0);
  viewport->setRenderMode(6);
  EXPECT_EQ(viewport->renderMode(), 6);
}

TEST(ViewportEntity, StandardAndCustomScales) {
  ViewportFixture f;
  const OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setHeight(10.0);
  // A view height to set and the scale type that must be found for it. With a paper height of 10,
  // a view height of 160 gives 10 / 160 = 1:16, which is type 8. A view height of 7 matches no
  // standard ratio and gives type 1, custom.
  struct Row {
    double viewHeight;
    OdInt32 type;
  };
  // 1:16 and 3/4 in = 1 ft share a ratio: the lower type wins.
  const Row rows[] = {{10.0, 2}, {20.0, 3},   {160.0, 8}, {5.0, 14},
                      {1.0, 17}, {120.0, 30}, {7.0, 1}};
  for (const Row& row : rows) {
    viewport->setViewHeight(row.viewHeight);
    EXPECT_EQ(viewport->standardScale(), row.type) << row.viewHeight;
    // The custom scale is the paper height divided by the view height and is answered even when a
    // standard type matches.
    EXPECT_DOUBLE_EQ(viewport->customScale(), 10.0 / row.viewHeight);
  }
  // The type is not stored, only the view height that follows from it. Type 31 is a ratio of 1:8,
  // so the view height becomes 10 / 0.125 = 80, and reading back finds type 6, the lower type with
  // the same ratio.
  viewport->setStandardScale(31);
  EXPECT_DOUBLE_EQ(viewport->viewHeight(), 80.0);
  EXPECT_EQ(viewport->standardScale(), 6);
  // Type 10 is 1:30, hence 10 × 30 = 300. A custom scale of 4 then gives 10 / 4 = 2.5.
  viewport->setStandardScale(10);
  EXPECT_DOUBLE_EQ(viewport->viewHeight(), 300.0);
  viewport->setCustomScale(4.0);
  EXPECT_DOUBLE_EQ(viewport->viewHeight(), 2.5);
  // Type 1 means custom and has no ratio to apply, and -1 and 35 lie outside the table of types.
  // All three are refused before the view height changes, so it is still 2.5 afterwards.
  for (const OdInt32 type : {1, -1, 35}) {
    EXPECT_EQ(odTestCodeOf([&] { viewport->setStandardScale(type); }), eInvalidInput) << type;
  }
  EXPECT_DOUBLE_EQ(viewport->viewHeight(), 2.5);
}

TEST(ViewportEntity, UcsFormsAndOrthographicTypes) {
  ViewportFixture f;
  // Two viewports, because an orthographic UCS takes its base from a different drawing variable
  // for the overall viewport than for the others.
  const OdDbObjectId overallId = f.addViewport();
  const OdDbObjectId id = f.addViewport();
  const OdDbViewportPtr viewport = f.open(id, OdDb::kForWrite);
  // The two axes are 45 degrees apart. They must be perpendicular, otherwise the UCS is refused.
  EXPECT_EQ(odTestCodeOf([&] {
              viewport->setUcs(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(1, 1, 0));
            }),
            eInvalidAxis);
  // The axes are perpendicular but have lengths 2 and 5. They are accepted and normalized, so
  // getUcs returns unit vectors.
  viewport->setUcs(OdGePoint3d(1, 2, 3), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 0, 5));
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  viewport->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(origin, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(xAxis, OdGeVector3d(1, 0, 0));
  EXPECT_EQ(yAxis, OdGeVector3d(0, 0, 1));

  // A named UCS.
  const OdDbUCSTablePtr ucsTable =
      OdDbUCSTable::cast(f.database->getUCSTableId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbUCSTableRecordPtr record = OdDbUCSTableRecord::createObject();
  record->setName(OdString(u"Tilted"));
  record->setOrigin(OdGePoint3d(5, 0, 0));
  record->setXAxis(OdGeVector3d(0, 1, 0));
  record->setYAxis(OdGeVector3d(-1, 0, 0));
  const OdDbObjectId ucsId = ucsTable->add(record.get());
  // The record is still held open for write by this scope. Downgrading it lets setUcs open it for
  // reading by id.
  record->downgradeToRead();
  viewport->setUcs(ucsId);
  EXPECT_EQ(viewport->ucsName(), ucsId);
  viewport->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(origin, OdGePoint3d(5, 0, 0));

  // Orthographic: relative to UCSBASE for a viewport, PUCSBASE for the overall one.
  viewport->setUcs(3);
  OdInt32 type = 0;
  // The type comes back through the argument, while the return value says whether the UCS is
  // orthographic at all.
  EXPECT_TRUE(viewport->isUcsOrthographic(type));
  EXPECT_EQ(type, 3);
  // An orthographic UCS replaces the named one, so the link to Tilted must be gone. The viewport
  // keeps the id of the base UCS in its place.
  EXPECT_TRUE(viewport->ucsName().isNull());
  EXPECT_EQ(OdDbViewportImpl::getImpl(viewport)->m_baseUcsId, f.database->getUCSBASE());
  const OdDbViewportPtr overall = f.open(overallId, OdDb::kForWrite);
  overall->setUcs(1);
  EXPECT_EQ(OdDbViewportImpl::getImpl(overall)->m_baseUcsId, f.database->getPUCSBASE());
  // The base UCS is read from the drawing. A viewport that belongs to no drawing has nowhere to
  // read it from and throws.
  EXPECT_EQ(odTestCodeOf([&] { OdDbViewport::createObject()->setUcs(2); }), eNoDatabase);
}

TEST(ViewportEntity, FrozenLayersWithoutDuplicates) {
  ViewportFixture f;
  const OdDbObjectId walls = f.layer(u"Walls");
  const OdDbObjectId doors = f.layer(u"Doors");
  const OdDbViewportPtr viewport = f.open(f.addViewport(), OdDb::kForWrite);
  // Walls appears twice in this list and again in the next call, but is entered once. The result
  // keeps the order of first freezing: walls, then doors.
  viewport->freezeLayersInViewport(ids({walls, doors, walls}));
  viewport->freezeLayersInViewport(ids({walls}));
  OdDbObjectIdArray frozen;
  viewport->getFrozenLayerList(frozen);
  // Copied into a std::vector so that one comparison checks contents, order and count together.
  EXPECT_EQ(std::vector<OdDbObjectId>(frozen.begin(), frozen.end()),
            (std::vector<OdDbObjectId>{walls, doors}));
  // Layer 0 was never frozen here. Thawing it is neither an error nor a reason to stop, because
  // walls after it in the list is still thawed.
  viewport->thawLayersInViewport(ids({f.database->getLayerZeroId(), walls}));
  EXPECT_FALSE(viewport->isLayerFrozenInViewport(walls));
  EXPECT_TRUE(viewport->isLayerFrozenInViewport(doors));
  // An erased layer stays listed but is not reported.
  doors.openObjectOrThrow(OdDb::kForWrite)->erase();
  // Emptied first, so that the check sees just what the next call puts into the array.
  frozen.clear();
  viewport->getFrozenLayerList(frozen);
  EXPECT_TRUE(frozen.isEmpty());
  EXPECT_TRUE(viewport->isLayerFrozenInViewport(doors));
  // Also removes the entry of the erased layer, which getFrozenLayerList no longer shows.
  viewport->thawAllLayersInViewport();
  EXPECT_FALSE(viewport->isLayerFrozenInViewport(doors));
}

// The viewport is a persistent reactor of its clip entity, of no earlier one; the bit follows.
TEST(ViewportEntity, ClipEntityAndItsReactor) {
  ViewportFixture f;
  // The temporary pointer dies at the end of the statement, so the circle is closed by the time
  // its reactors are read.
  const OdDbObjectId first = f.add(OdDbCircle::createObject().get());
  const OdDbObjectId second = f.add(OdDbCircle::createObject().get());
  const OdDbObjectId id = f.addViewport();
  const auto reactors = [](const OdDbObjectId& clip) {
    // The local array ids hides the helper function of the same name inside this lambda.
    const OdDbObjectIdArray ids = clip.openObjectOrThrow()->getPersistentReactors();
    return std::vector<OdDbObjectId>(ids.begin(), ids.end());
  };
  // The viewport is opened and closed within one statement. The checks that follow reopen it and
  // the clip entity, so they see the stored state.
  f.open(id, OdDb::kForWrite)->setNonRectClipEntityId(first);
  EXPECT_TRUE(f.open(id)->isNonRectClipOn());
  EXPECT_EQ(reactors(first), std::vector<OdDbObjectId>{id});
  // Setting the same entity again must not register the viewport a second time.
  f.open(id, OdDb::kForWrite)->setNonRectClipEntityId(first);
  EXPECT_EQ(reactors(first), std::vector<OdDbObjectId>{id});
  f.open(id, OdDb::kForWrite)->setNonRectClipEntityId(second);
  EXPECT_TRUE(reactors(first).empty());
  EXPECT_EQ(reactors(second), std::vector<OdDbObjectId>{id});
  // A null id takes the clip away: the viewport leaves the old entity's reactors and bit 0x10000
  // is cleared.
  f.open(id, OdDb::kForWrite)->setNonRectClipEntityId(OdDbObjectId());
  EXPECT_FALSE(f.open(id)->isNonRectClipOn());
  EXPECT_EQ(flagsOf(f.open(id)) & 0x10000u, 0u);
  EXPECT_TRUE(reactors(second).empty());
}

// Number and on state come from the layout's list; off viewports report -1.
TEST(ViewportEntity, NumberOnAndOff) {
  ViewportFixture f;
  const OdDbObjectId overall = f.addViewport();
  const OdDbObjectId second = f.addViewport();
  EXPECT_EQ(f.open(overall)->number(), 1);
  EXPECT_EQ(f.open(second)->number(), 2);
  EXPECT_TRUE(f.open(second)->isOn());
  // The number follows the on state without a further call: 2 while on, -1 while off, and 2 again
  // after setOn.
  f.open(second, OdDb::kForWrite)->setOff();
  EXPECT_FALSE(f.open(second)->isOn());
  EXPECT_EQ(f.open(second)->number(), -1);
  f.open(second, OdDb::kForWrite)->setOn();
  EXPECT_EQ(f.open(second)->number(), 2);
  // A viewport outside any layout is not on, whatever its bit.
  const OdDbViewportPtr loose = OdDbViewport::createObject();
  EXPECT_FALSE(loose->isOn());
  EXPECT_EQ(loose->number(), -1);
}

TEST(ViewportEntity, DatabaseDefaultsAndSun) {
  for (const OdInt32 measurement : {0, 1}) {
    // Built inside the loop body, so the drawing of one measurement is gone before the next is
    // made.
    ViewportFixture f(measurement);
    const OdDbViewportPtr viewport = OdDbViewport::createObject();
    // The drawing is passed in and the viewport itself is not added to it. Its grid increment is 0
    // before this call, so both increments must have been taken from the drawing's measurement.
    viewport->setDatabaseDefaults(f.database);
    const double value = measurement ? 10.0 : 0.5;
    EXPECT_EQ(viewport->snapIncrement(), OdGeVector2d(value, value));
    EXPECT_EQ(viewport->gridIncrement(), OdGeVector2d(value, value));
  }
  ViewportFixture f;
  // Even a null sun needs a drawing: a viewport outside one throws.
  EXPECT_EQ(odTestCodeOf([&] { OdDbViewport::createObject()->setSun(nullptr); }), eNoDatabase);
}

// --- ViewportFiling ---

// A viewport with a value in every field that a release files.
OdDbViewportPtr fullViewport(ViewportFixture& f, const OdDbObjectId& layer) {
  const OdDbViewportPtr viewport = f.open(f.addViewport(), OdDb::kForWrite);
  // The values from here on differ from those of a new viewport. A field that is not filed
  // therefore shows up as its default after reading, such as a grid major of 5 instead of 10.
  viewport->setViewTarget(OdGePoint3d(1, 2, 3));
  viewport->setViewDirection(OdGeVector3d(0, 1, 1));
  viewport->setTwistAngle(0.25);
  viewport->setLensLength(35.0);
  viewport->setFrontClipDistance(2.0);
  viewport->setBackClipDistance(-3.0);
  viewport->setSnapAngle(0.5);
  viewport->setViewCenter(OdGePoint2d(7, 8));
  viewport->setSnapBasePoint(OdGePoint2d(1, 1));
  viewport->setSnapIncrement(OdGeVector2d(2, 3));
  viewport->setGridIncrement(OdGeVector2d(4, 5));
  viewport->setCircleSides(500);
  viewport->setGridMajor(10);
  viewport->freezeLayersInViewport(ids({layer}));
  viewport->setGridOn();
  viewport->setPlotStyleSheet(OdString(u"monochrome.ctb"));
  viewport->setRenderMode(3);
  viewport->setUcs(OdGePoint3d(1, 0, 0), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0));
  viewport->setElevation(4.0);
  viewport->setShadePlot(2);
  viewport->setBrightness(0.5);
  viewport->setDefaultLightingType(2);
  return viewport;
}

TEST(ViewportFiling, DwgRecordOfEachRelease) {
  ViewportFixture f;
  const OdDbObjectId layer = f.layer(u"Walls");
  const OdDbViewportPtr source = fullViewport(f, layer);
  // The versions are chosen around the points where the record changes: view data, the type of the
  // layer references, the shade plot mode, and the grid major and brightness.
  const OdDb::DwgVersion versions[] = {OdDb::kAC1014,  OdDb::kAC1015, OdDb::kAC1018,
                                       OdDb::kAC1018b, OdDb::kAC701a, OdDb::kAC1027};
  for (const OdDb::DwgVersion version : versions) {
    SCOPED_TRACE(int(version));
    // Keeps the written values and references in memory. rewind() then lets the same filer feed
    // the reader, with no file involved.
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, version, f.database);
    source->writeDwgFields(filer);
    filer->rewind();
    // Resident, as the record's entity links are.
    const OdDbViewportPtr read = OdDbViewport::createObject();
    f.add(read.get(), f.database->getModelSpaceId());
    try {
      ASSERT_EQ(read->readDwgFields(filer), eOk);
    } catch (const OdError& e) {
      // Reports the error's own text under the version given by SCOPED_TRACE, which an exception
      // leaving the test would not show as clearly.
      FAIL() << e.description().ansiChars();
    }
    // The reader must use up exactly what was written. A field handled on one side only would
    // shift everything after it or leave values over.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    EXPECT_EQ(read->centerPoint(), OdGePoint3d(50, 30, 0));
    EXPECT_EQ(read->width(), 40.0);
    // AC1014 is the one version in the list without view data. Its record still brings centre and
    // size, while target, frozen layers, grid and render mode stay at the defaults of a new
    // viewport.
    const bool viewData = version >= OdDb::kAC1500;
    EXPECT_EQ(read->viewTarget(), viewData ? OdGePoint3d(1, 2, 3) : OdGePoint3d());
    EXPECT_EQ(read->isLayerFrozenInViewport(layer), viewData);
    EXPECT_EQ(read->isGridOn(), viewData);
    EXPECT_EQ(read->renderMode(), viewData ? 3 : 0);
    // The snap angle is missing from the AC701a record, though earlier and later versions in the
    // list have it, so this one version reads back 0.
    EXPECT_EQ(read->snapAngle(), viewData && version != OdDb::kAC701a ? 0.5 : 0.0);
    EXPECT_EQ(read->shadePlot(), version >= OdDb::kAC1018 ? 2 : 0);
    // Records before AC701a hold no grid major, and the 5 is what createObject gave the viewport.
    EXPECT_EQ(read->gridMajor(), version >= OdDb::kAC701a ? 10 : 5);
    EXPECT_EQ(read->brightness(), version >= OdDb::kAC701a ? 0.5 : 0.0);
    // Frozen layers are hard pointers up to AC1015, soft pointers later.
    const auto& references = filer->references();
    const auto layerReference =
        std::find_if(references.begin(), references.end(),
                     [&](const OdTestDwgFiler::Reference& r) { return r.id == layer; });
    if (viewData) {
      // Must be an ASSERT, because the next check dereferences the iterator.
      ASSERT_NE(layerReference, references.end());
      EXPECT_EQ(layerReference->type,
                version <= OdDb::kAC1015 ? OdDb::kHardPointerRef : OdDb::kSoftPointerRef);
    }
  }
}

// A file record drops frozen layers that are erased; a copy keeps every entry.
TEST(ViewportFiling, ErasedFrozenLayersLeaveFileRecords) {
  ViewportFixture f;
  const OdDbObjectId layer = f.layer(u"Walls");
  const OdDbViewportPtr source = fullViewport(f, layer);
  // The source goes on listing the layer after the erasure. What differs below is what each kind
  // of filer is given.
  layer.openObjectOrThrow(OdDb::kForWrite)->erase();
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, OdDb::kAC1027, f.database);
    source->writeDwgFields(filer);
    filer->rewind();
    // Unlike in the previous test, the reading viewport is not added to the drawing. Looking up a
    // frozen layer by id works without that.
    const OdDbViewportPtr read = OdDbViewport::createObject();
    ASSERT_EQ(read->readDwgFields(filer), eOk);
    EXPECT_EQ(read->isLayerFrozenInViewport(layer), type == OdDb::kCopyFiler);
  }
}

// Returns the group codes after the last AcDbViewport subclass marker, which leaves out the common
// entity groups. If there is no such marker, start stays at the end and the result is empty.
std::vector<int> viewportGroups(const OdTestDxfFiler* filer) {
  std::vector<int> codes = filer->groupCodes();
  std::size_t start = codes.size();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Group 100 also marks other subclasses, so its text has to be compared too. The codes and the
    // items share one index.
    if (codes[i] == 100 && filer->items()[i].text == OdString(u"AcDbViewport"))
      start = i + 1;
  }
  codes.erase(codes.begin(), codes.begin() + std::ptrdiff_t(start));
  return codes;
}

TEST(ViewportFiling, DxfStatusGroupsByRelease) {
  ViewportFixture f;
  // Takes the place of the overall viewport, so that the one under test is an ordinary viewport
  // that can be turned off and on.
  f.addViewport();
  const OdDbObjectId id = f.addViewport();
  // The head column lists just the first groups expected after the subclass marker, not the whole
  // entity.
  struct Row {
    OdDb::DwgVersion version;
    bool off;
    std::vector<int> head;
  };
  // AC1012 has an extra 68 in front, and AC1014 and later keep just the one after 41. An off
  // viewport in AC1015 has no group 68 at all.
  const Row rows[] = {
      {OdDb::kAC1012, false, {68, 10, 40, 41, 68, 69}},
      {OdDb::kAC1014, false, {10, 40, 41, 68, 69}},
      {OdDb::kAC1015, false, {10, 40, 41, 68, 69, 12}},
      {OdDb::kAC1015, true, {10, 40, 41, 69, 12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version));
    const OdDbViewportPtr viewport = f.open(id, OdDb::kForWrite);
    if (row.off)
      viewport->setOff();
    else
      viewport->setOn();
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, row.version, f.database);
    viewport->writeDxfFields(filer);
    std::vector<int> codes = viewportGroups(filer);
    // Cut to the length of the expected head. The min keeps resize from padding a shorter list
    // with zeros, so a missing group appears as a missing group.
    codes.resize(std::min(codes.size(), row.head.size()));
    EXPECT_EQ(codes, row.head);
  }
}

// Every field goes round through DXF; frozen layers are 331 from AC1018.
TEST(ViewportFiling, DxfRoundTrip) {
  ViewportFixture f;
  const OdDbObjectId layer = f.layer(u"Walls");
  const OdDbViewportPtr source = fullViewport(f, layer);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  source->writeDxfFields(filer);
  const std::vector<int> codes = viewportGroups(filer);
  // Group 331 stands for the soft pointers of AC1018 and later. The older 341 must not appear
  // beside it, or the layer would be filed twice.
  EXPECT_NE(std::find(codes.begin(), codes.end(), 331), codes.end());
  EXPECT_EQ(std::find(codes.begin(), codes.end(), 341), codes.end());
  filer->rewind();
  const OdDbViewportPtr read = OdDbViewport::createObject();
  // Gives the viewport a drawing and an id before it reads, without putting it into a block.
  f.database->addObject(read.get());
  ASSERT_EQ(read->readDxfFields(filer), eOk);
  EXPECT_EQ(read->centerPoint(), source->centerPoint());
  EXPECT_EQ(read->viewTarget(), source->viewTarget());
  EXPECT_EQ(read->viewDirection(), source->viewDirection());
  EXPECT_DOUBLE_EQ(read->twistAngle(), 0.25);
  EXPECT_DOUBLE_EQ(read->snapAngle(), 0.5);
  EXPECT_EQ(read->snapIncrement(), OdGeVector2d(2, 3));
  EXPECT_EQ(read->circleSides(), 500);
  EXPECT_EQ(read->gridMajor(), 10);
  EXPECT_TRUE(read->isLayerFrozenInViewport(layer));
  // Comparing the whole word covers the inverted bits and those without a check of their own here.
  EXPECT_EQ(flagsOf(read), flagsOf(source));
  EXPECT_EQ(read->plotStyleSheet(), OdString(u"monochrome.ctb"));
  EXPECT_EQ(read->renderMode(), 3);
  EXPECT_EQ(read->elevation(), 4.0);
  EXPECT_EQ(read->shadePlot(), 2);
  EXPECT_EQ(read->defaultLightingType(), 2);
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  read->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(xAxis, OdGeVector3d(0, 1, 0));
}

// An off viewport written to AC1012 has status 0 and reads back off when it belongs to paper
// space; the R12 form has 10, 40, 41, 68 and 69.
TEST(ViewportFiling, OffViewportsInOlderDxf) {
  ViewportFixture f;
  f.addViewport();
  const OdDbObjectId id = f.addViewport();
  f.open(id, OdDb::kForWrite)->setOff();
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1012, f.database);
  f.open(id)->writeDxfFields(filer);
  const std::vector<int> codes = viewportGroups(filer);
  ASSERT_EQ(codes.front(), 68);
  // The codes are the tail of the items, so the difference of the two sizes is the index of the
  // first one. With 12 items and 7 codes, for example, it is item 5, the leading group 68.
  EXPECT_EQ(filer->items()[filer->items().size() - codes.size()].integer, 0);
  filer->rewind();
  // Group 330 makes paper space its owner.
  const OdDbViewportPtr read = OdDbViewport::createObject();
  f.database->addObject(read.get());
  ASSERT_EQ(read->readDxfFields(filer), eOk);
  ASSERT_EQ(read->ownerId(), f.database->getPaperSpaceId());
  // 0x20000 is the stored off bit. The viewport has no place in a layout's list, so the bit is
  // checked rather than isOn().
  EXPECT_NE(flagsOf(read) & 0x20000u, 0u);

  const OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, f.database);
  f.open(id)->writeDxfFieldsR12(r12);
  std::vector<int> r12Codes = r12->groupCodes();
  // Drops the entity groups before the first 10. Everything left must match, so this checks the
  // end of the record as well as its beginning.
  r12Codes.erase(r12Codes.begin(), std::find(r12Codes.begin(), r12Codes.end(), 10));
  EXPECT_EQ(r12Codes, (std::vector<int>{10, 40, 41, 68, 69}));
}

TEST(ViewportFiling, AuditRepairsSizesAndSnap) {
  for (const OdInt32 measurement : {0, 1}) {
    SCOPED_TRACE(measurement);
    ViewportFixture f(measurement);
    f.addViewport();
    const OdDbObjectId id = f.addViewport();
    // The pointer returned by open is gone after this statement, but the drawing keeps the object,
    // so impl stays valid. Writing to its fields avoids the setters, which would refuse these
    // values.
    OdDbViewportImpl* impl = OdDbViewportImpl::getImpl(f.open(id, OdDb::kForWrite));
    impl->m_width = 0.0;
    impl->m_height = 5.0;
    impl->m_snapIncrement = OdGeVector2d(0.0, 0.0);
    OdTestAuditInfo audit;
    // With fix mode on the audit repairs what it finds, so the errors found and the errors fixed
    // must agree.
    audit.setFixMode(true);
    f.open(id, OdDb::kForWrite)->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 3);
    EXPECT_EQ(audit.numErrorsFixed(), 3);
    const double snap = measurement ? 10.0 : 0.5;
    // The audit cannot know the former width of 40 and puts 1 instead. The snap increments get the
    // default for the drawing's measurement.
    EXPECT_EQ(f.open(id)->width(), 1.0);
    EXPECT_EQ(f.open(id)->snapIncrement(), OdGeVector2d(snap, snap));
    ASSERT_FALSE(audit.m_errors.empty());
    // The width is reported before the snap increments. The message holds the bad value as it was
    // before the repair.
    EXPECT_EQ(audit.m_errors.front().value, OdString(u"Width (0)"));
    EXPECT_EQ(audit.m_errors.front().validation, OdString(u"Not >0"));
    EXPECT_EQ(audit.m_errors.front().defaultValue, OdString(u"Set to 1"));
  }
}

// The group codes of a chain, from its first item.
std::vector<int> codesOf(OdResBufPtr item) {
  std::vector<int> codes;
  // The pointer is taken by value, so walking does not move the caller's. A null chain gives an
  // empty list, which later tests use to mean that there is no data.
  for (; !item.isNull(); item = item->next())
    codes.push_back(item->groupCode());
  return codes;
}

// Each step may find nothing: no extension dictionary, no such entry or another class of object.
// All of these give a null chain, so a test can also use it to check that the xrecord has been
// removed.
OdResBufPtr roundTripChain(OdDbObject* object) {
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull().get());
  if (dictionary.isNull())
    return OdResBufPtr();
  const OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->openEntryByName(OdString(u"ACAD_XREC_ROUNDTRIP")).get());
  return xrecord.isNull() ? OdResBufPtr() : xrecord->getResBufChain(object->database());
}

// A save to AC1014 puts the view into the "MVIEW" block and the newer properties into the
// round-trip xrecord; loading takes both back out and restores the viewport.
TEST(ViewportFiling, ExtendedDataAndRoundTripOfAC1014) {
  ViewportFixture f;
  f.addViewport();
  const OdDbObjectId layer = f.layer(u"Walls");
  const OdDbObjectId clip = f.add(OdDbCircle::createObject().get());
  OdDbViewportPtr viewport = fullViewport(f, layer);
  const OdDbObjectId id = viewport->objectId();
  viewport->setNonRectClipEntityId(clip);
  viewport->setOff();
  OdDbViewportImpl* impl = OdDbViewportImpl::getImpl(viewport);
  // Works on the open viewport itself: its extended data and extension dictionary are filled as
  // for a save, and nothing is written to a file.
  impl->decomposeForSave(viewport, OdDb::kDwg, OdDb::kAC1014);

  const OdResBufPtr acad = viewport->getXData(OdString(u"ACAD"));
  const std::vector<int> codes = codesOf(acad);
  // 1001, then the 32 items with one layer name among them.
  ASSERT_EQ(codes.size(), 1u + 32u);
  EXPECT_EQ(acad->next()->getString(), OdString(u"MVIEW"));
  EXPECT_EQ(acad->next()->next()->next()->getInt16(), 16);
  // Index 30 counts the leading 1001 as 0. The layer name is therefore followed by the last two
  // items of the block.
  EXPECT_EQ(codes[30], 1003);
  // Each 102 starts a block of its own. The first holds seven values, among them three points, and
  // the four after it hold one value each, making 16 groups in all.
  const std::vector<int> chain = codesOf(roundTripChain(viewport));
  EXPECT_EQ(chain, (std::vector<int>{102, 74, 71, 10, 10, 10, 146, 79, 102, 281, 102, 330, 102, 280,
                                     102, 70}));

  // Everything the file carries elsewhere comes back.
  impl->m_target = OdGePoint3d();
  // The fields are overwritten directly so that the values checked after loading can have come
  // only from the extended data or the xrecord.
  impl->m_twistAngle = 0.0;
  impl->m_frozenLayers.clear();
  impl->m_renderMode = 0;
  impl->m_xAxis = OdGeVector3d::kXAxis;
  impl->m_shadePlotMode = 0;
  // Clearing the off bit here lets the last check of the test show whether loading sets it again.
  impl->m_flags &= ~(0x100u | 0x20000u);
  impl->composeForLoad(viewport, OdDb::kDwg, OdDb::kAC1014, nullptr);
  EXPECT_EQ(viewport->viewTarget(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(viewport->twistAngle(), 0.25);
  EXPECT_TRUE(viewport->isLayerFrozenInViewport(layer));
  EXPECT_TRUE(viewport->isGridOn());
  EXPECT_EQ(viewport->renderMode(), 3);
  EXPECT_EQ(viewport->shadePlot(), 2);
  EXPECT_EQ(viewport->nonRectClipEntityId(), clip);
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  viewport->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(xAxis, OdGeVector3d(0, 1, 0));
  // Either the whole ACAD entry is gone or just its 1001 head is left. In both cases none of the
  // MVIEW block remains.
  EXPECT_TRUE(viewport->getXData(OdString(u"ACAD")).isNull() ||
              viewport->getXData(OdString(u"ACAD"))->next().isNull());
  EXPECT_TRUE(roundTripChain(viewport).isNull());
  // The round-trip xrecord was the sole entry, so the extension dictionary goes with it and
  // loading leaves nothing behind on the viewport.
  EXPECT_TRUE(viewport->extensionDictionary().isNull());
  // 280 = 4 does not turn a viewport off on reading; bit 1 would.
  EXPECT_EQ(flagsOf(viewport) & 0x20000u, 0u);
}

// Extended data set on a viewport: its "MVIEW" block goes into the fields, the rest is kept;
// a wrong group inside the block is error 68.
TEST(ViewportFiling, SettingTheViewBlockAsExtendedData) {
  ViewportFixture f;
  const OdDbObjectId layer = f.layer(u"Walls");
  const OdDbViewportPtr source = fullViewport(f, layer);
  // The block starts at its "MVIEW" item, without an application name, so the 1001 head has to be
  // added before it can be set as extended data.
  const OdResBufPtr block = OdDbViewportImpl::getImpl(source)->buildViewXData(false);
  const OdDbViewportPtr target = f.open(f.addViewport(), OdDb::kForWrite);
  const OdResBufPtr head = OdResBuf::newRbFromOdString(1001, OdString(u"ACAD"));
  // An item of the application's own stands before the block, which shows that the block is found
  // further down the chain and cut out from there.
  head->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"kept")).get());
  head->next()->setNext(block.get());
  target->setXData(head.get());
  EXPECT_EQ(target->viewTarget(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(target->circleSides(), 500);
  EXPECT_EQ(target->snapIncrement(), OdGeVector2d(2, 3));
  EXPECT_TRUE(target->isLayerFrozenInViewport(layer));
  EXPECT_TRUE(target->isGridOn());
  EXPECT_EQ(codesOf(target->getXData(OdString(u"ACAD"))), (std::vector<int>{1001, 1000}));

  // Snap increments of 0 leave the viewport's own.
  const OdDbViewportPtr zeroSnap = f.open(f.addViewport(), OdDb::kForWrite);
  const OdResBufPtr zeroHead = OdResBuf::newRbFromOdString(1001, OdString(u"ACAD"));
  // A new block is built for each case, since the earlier chain has been linked to a head and
  // handed to setXData.
  OdResBufPtr zeroBlock = OdDbViewportImpl::getImpl(source)->buildViewXData(false);
  OdResBufPtr walk = zeroBlock;
  // 23 steps lead to one of the two snap increments. The other one stays non-zero, yet the
  // viewport keeps both its values of 0.5, so a single zero makes the reader pass over the pair.
  for (int i = 0; i < 23; ++i)
    walk = walk->next();
  walk->setDouble(0.0);
  zeroHead->setNext(zeroBlock.get());
  zeroSnap->setXData(zeroHead.get());
  EXPECT_EQ(zeroSnap->snapIncrement(), OdGeVector2d(0.5, 0.5));

  // A point where a real belongs.
  OdResBufPtr damaged = OdDbViewportImpl::getImpl(source)->buildViewXData(false);
  walk = damaged;
  // Stops at the item before the one to replace: index 4, with the real at index 5 and the rest
  // from index 6.
  for (int i = 0; i < 4; ++i)
    walk = walk->next();
  const OdResBufPtr wrong = OdResBuf::newRbPoint(1010, OdGePoint3d());
  // The new item has to take over the rest of the chain before it is linked in. After the next
  // line the old item, and the way to the rest through it, is cut off.
  wrong->setNext(walk->next()->next().get());
  walk->setNext(wrong.get());
  const OdResBufPtr damagedHead = OdResBuf::newRbFromOdString(1001, OdString(u"ACAD"));
  damagedHead->setNext(damaged.get());
  EXPECT_EQ(odTestCodeOf([&] { zeroSnap->setXData(damagedHead.get()); }), eInvalidResBuf);
}

// A viewport written through a result-buffer filer carries its current view as the "MVIEW" block
// (frozen layers by id) first among its "ACAD" items; other applications' data stays. A file
// filer gets the extended data as stored, none here.
TEST(ViewportFiling, ResultBufferOutputCarriesTheViewBlock) {
  ViewportFixture f;
  const OdDbObjectId layer = f.layer(u"Walls");
  // Extended data needs its application name registered in the drawing, so this must come before
  // setXData.
  f.database->newRegApp(OdString(u"OTHER"));
  // What the viewport holds beforehand and the order of applications expected in the output.
  // acadItem has an effect only together with otherApp, because both parts hang on the same chain.
  struct Row {
    const char* name;
    bool otherApp;
    bool acadItem;
    std::vector<const char*> apps; // in the written order
  };
  // With no ACAD entry of its own, the viewport's block comes before the other application. An
  // existing ACAD entry keeps its place and takes the block in there.
  const Row rows[] = {
      {"no extended data", false, false, {"ACAD"}},
      {"another application only", true, false, {"ACAD", "OTHER"}},
      {"ACAD after another application", true, true, {"OTHER", "ACAD"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbViewportPtr source = fullViewport(f, layer);
    const OdResBufPtr head = OdResBuf::newRbFromOdString(1001, OdString(u"OTHER"));
    head->setNext(OdResBuf::newRbInt16(1070, 7).get());
    if (row.acadItem) {
      head->next()->setNext(OdResBuf::newRbFromOdString(1001, OdString(u"ACAD")).get());
      head->next()->next()->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"kept")).get());
    }
    if (row.otherApp)
      source->setXData(head.get());

    const OdBagFilerPtr bag = OdBagFiler::createObject();
    bag->init(f.database, OdDb::kAC1027, nullptr);
    source->writeDxf(bag.get());
    OdResBufPtr item = bag->head();
    // Group -3 marks the start of the extended data in the output. The search for application
    // names begins after it.
    while (!item.isNull() && item->groupCode() != -3)
      item = item->next();
    ASSERT_FALSE(item.isNull());
    std::vector<std::string> apps;
    OdResBufPtr acad;
    for (OdResBufPtr walk = item->next(); !walk.isNull(); walk = walk->next()) {
      if (walk->groupCode() != 1001)
        continue;
      apps.push_back(walk->getString() == OdString(u"ACAD") ? "ACAD" : "OTHER");
      // Remembers the 1001 item itself, so that the block can be reached as the item after it.
      if (walk->getString() == OdString(u"ACAD"))
        acad = walk;
    }
    EXPECT_EQ(apps, std::vector<std::string>(row.apps.begin(), row.apps.end()));
    ASSERT_FALSE(acad.isNull());

    // The 32 items of the block, then what the application held before.
    OdResBufPtr block = acad->next();
    std::vector<int> codes = codesOf(block);
    // The list runs from "MVIEW" to the end of the chain, not just to the end of the ACAD part. At
    // least the 32 items of the block must be there before the fixed indices below are used.
    ASSERT_GE(codes.size(), 32u);
    EXPECT_EQ(block->getString(), OdString(u"MVIEW"));
    // The same item as index 30 in the AC1014 test, one lower because this list starts after the
    // 1001. It has the same group code but holds the layer's id.
    EXPECT_EQ(codes[29], 1003);
    EXPECT_EQ(block->next()->next()->next()->getPoint3d(), OdGePoint3d(1, 2, 3));
    OdResBufPtr layerItem = block;
    for (int i = 0; i < 29; ++i)
      layerItem = layerItem->next();
    EXPECT_EQ(layerItem->getObjectId(f.database), layer);
    if (row.acadItem) {
      // 33 is the block and the kept string. The other rows have 34, where 1001 and 1070 of OTHER
      // follow the block, or 32, where nothing follows.
      ASSERT_EQ(codes.size(), 33u);
      EXPECT_EQ(codes[32], 1000);
    } else {
      EXPECT_EQ(codes.size(), row.otherApp ? 34u : 32u);
    }

    // Read back in the result-buffer form, the block gives the source's view.
    const OdDbViewportPtr target = f.open(f.addViewport(), OdDb::kForWrite);
    // The chain is passed as it stands, with any items after the block still attached, so the
    // parser has to find the end of the block itself.
    OdDbViewportImpl::getImpl(target)->parseViewXData(target, block.get(), false, true);
    EXPECT_EQ(target->viewTarget(), OdGePoint3d(1, 2, 3));
    EXPECT_EQ(target->viewCenter(), OdGePoint2d(7, 8));
    EXPECT_EQ(target->circleSides(), 500);
    EXPECT_EQ(target->snapIncrement(), OdGeVector2d(2, 3));
    EXPECT_TRUE(target->isGridOn());
    EXPECT_TRUE(target->isLayerFrozenInViewport(layer));

    // The object's own extended data is untouched by the output.
    const OdResBufPtr stored = source->getXData(OdString(u"ACAD"));
    // The stored data has just 1001 and the kept string where ACAD was set. Otherwise there is no
    // ACAD entry, and the null chain counts as 0.
    EXPECT_EQ(codesOf(stored).size(), row.acadItem ? 2u : 0u);
  }

  // This viewport was given no extended data, so a file filer has nothing to write although a view
  // block could be built.
  const OdDbViewportPtr plain = f.open(f.addViewport());
  const OdTestDxfFilerPtr file =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  EXPECT_FALSE(OdDbViewportImpl::getImpl(plain)->hasXDataForDxf(file.get()));
}

// --- ViewportDrawing ---

// --- the viewport's view extension ---

OdDbAbstractViewportDataPtr viewData(const OdDbViewport* viewport) {
  return OdDbAbstractViewportData::castChecked(viewport);
}

TEST(ViewportViewExtension, IsAttachedForBothProtocolsAndRefusesOtherClasses) {
  ViewportFixture f;
  const OdDbViewportPtr viewport = f.open(f.addViewport(), OdDb::kForWrite);
  const OdAbstractViewPEPtr view = OdAbstractViewPE::castChecked(viewport.get());
  // One object serves both protocols, so it does not matter through which of them a caller asks.
  EXPECT_EQ(view.get(), viewData(viewport).get());
  EXPECT_EQ(view->getRxClass()->name(), OdString(u"OdDbAbstractViewportDataForDbViewport"));
  EXPECT_EQ(view->lowerLeftCorner(viewport), OdGePoint2d(0, 0));
  EXPECT_EQ(view->upperRightCorner(viewport), OdGePoint2d(1, 1));
  // A paper space viewport always answers the unit square. Setting another rectangle is accepted
  // without an error and has no effect.
  view->setViewport(viewport, OdGePoint2d(0.2, 0.2), OdGePoint2d(0.4, 0.4));
  EXPECT_EQ(view->upperRightCorner(viewport), OdGePoint2d(1, 1));
  const OdDbLinePtr line = OdDbLine::createObject();
  // The extension checks the class of the object passed to it and throws for a line before it
  // reads anything from it.
  EXPECT_THROW(view->fieldHeight(line.get()), OdError_NotThatKindOfClass);
  // The drafting aids go to the viewport.
  viewData(viewport)->setGridOn(viewport, true);
  viewData(viewport)->setIsometricSnap(viewport, true);
  viewData(viewport)->setCircleSides(viewport, 250);
  EXPECT_TRUE(viewport->isGridOn());
  EXPECT_TRUE(viewport->isSnapIsometric());
  EXPECT_EQ(viewData(viewport)->circleSides(viewport), 250);
}

TEST(ViewportViewExtension, CameraFromTheStoredView) {
  ViewportFixture f;
  f.addViewport();
  const OdDbViewportPtr viewport = f.open(f.addViewport(), OdDb::kForWrite);
  const OdDbAbstractViewportDataPtr view = viewData(viewport);
  viewport->setViewTarget(OdGePoint3d(1, 1, 0));
  EXPECT_EQ(view->target(viewport), OdGePoint3d(1, 1, 0));
  viewport->setViewCenter(OdGePoint2d(2, 3));
  // The extension's target is the centre of what is shown: the stored target plus the view centre
  // along the axes of the view. Looking down Z without twist, (1, 1) + (2, 3) gives (3, 4).
  EXPECT_TRUE(view->target(viewport).isEqualTo(OdGePoint3d(3, 4, 0)));
  EXPECT_EQ(view->viewOffset(viewport), OdGeVector2d(2, 3));
  // 40 × 20 on paper with a view 10 high shows 20 wide.
  EXPECT_DOUBLE_EQ(view->fieldWidth(viewport), 20.0);
  // A zero vector has no direction to look along, so the extension falls back to plan view, with Z
  // as direction and Y as up.
  viewport->setViewDirection(OdGeVector3d(0, 0, 0));
  EXPECT_EQ(view->direction(viewport), OdGeVector3d::kZAxis);
  EXPECT_TRUE(view->upVector(viewport).isEqualTo(OdGeVector3d::kYAxis));
}

TEST(ViewportViewExtension, SetViewFitsTheFieldIntoTheRectangle) {
  ViewportFixture f;
  f.addViewport();
  const OdDbViewportPtr viewport = f.open(f.addViewport(), OdDb::kForWrite);
  viewport->setWidth(2.0);
  viewport->setHeight(1.0);
  // The viewport is twice as wide as it is high. A field of 10 × 2 is too wide for it, so the
  // width decides: 10 / 2 = 5. A field of 2 × 2 fits by its height, and a height of 0 leaves the
  // width to decide, again 5.
  struct Row {
    double fieldWidth;
    double fieldHeight;
    double viewHeight;
  };
  for (const Row& row : {Row{10, 2, 5}, Row{2, 2, 2}, Row{10, 0, 5}}) {
    SCOPED_TRACE(row.fieldWidth);
    viewData(viewport)->setView(viewport, OdGePoint3d(5, 6, 0), OdGeVector3d::kZAxis,
                                OdGeVector3d::kYAxis, row.fieldWidth, row.fieldHeight, false,
                                OdGeVector2d());
    EXPECT_DOUBLE_EQ(viewport->viewHeight(), row.viewHeight);
    EXPECT_EQ(viewport->viewTarget(), OdGePoint3d(5, 6, 0));
    EXPECT_EQ(viewport->viewCenter(), OdGePoint2d(0, 0));
    EXPECT_NEAR(viewport->twistAngle(), 0.0, 1e-12);
  }
  // An offset keeps the centre of the view where it was asked.
  viewData(viewport)->setView(viewport, OdGePoint3d(5, 6, 0), OdGeVector3d::kZAxis,
                              OdGeVector3d::kYAxis, 2, 1, true, OdGeVector2d(1, 2));
  // The offset is taken off the target and stored as the view centre: (5, 6) - (1, 2) = (4, 4).
  // Adding the two gives the requested point again.
  EXPECT_EQ(viewport->viewTarget(), OdGePoint3d(4, 4, 0));
  EXPECT_EQ(viewport->viewCenter(), OdGePoint2d(1, 2));
  EXPECT_TRUE(viewport->isPerspectiveOn());
}

TEST(ViewportViewExtension, TheOverallViewportKeepsItsTargetAtTheOrigin) {
  ViewportFixture f;
  const OdDbViewportPtr overall = f.open(f.addViewport(), OdDb::kForWrite);
  // The test makes sense only for the overall viewport, so its number is confirmed first.
  ASSERT_EQ(overall->number(), 1);
  viewData(overall)->setView(overall, OdGePoint3d(7, 8, 0), OdGeVector3d::kZAxis,
                             OdGeVector3d::kYAxis, 30, 12, false, OdGeVector2d());
  // The requested target goes into the view centre instead, and the paper centre moves from (50,
  // 30) to the origin.
  EXPECT_EQ(overall->viewTarget(), OdGePoint3d::kOrigin);
  EXPECT_EQ(overall->centerPoint(), OdGePoint3d::kOrigin);
  EXPECT_EQ(overall->viewCenter(), OdGePoint2d(7, 8));
  EXPECT_EQ(overall->viewHeight(), 12.0);
  // The size is taken from the field as given, replacing 40 × 20. Paper height and view height are
  // both 12, so the sheet shows at 1:1.
  EXPECT_EQ(overall->width(), 30.0);
  EXPECT_EQ(overall->height(), 12.0);
}

// Without a UCS of its own a viewport answers the drawing's: paper space for the overall one.
TEST(ViewportViewExtension, UcsAndElevationWithoutTheirOwn) {
  ViewportFixture f;
  const OdDbViewportPtr overall = f.open(f.addViewport(), OdDb::kForWrite);
  const OdDbViewportPtr floating = f.open(f.addViewport(), OdDb::kForWrite);
  // Different values for model and paper space, so that the answers below show which of the two
  // was asked.
  f.database->setELEVATION(3.0);
  f.database->setPELEVATION(4.0);
  floating->setElevation(9.0);
  // A new viewport has its own UCS switched on, so its own elevation counts until
  // setUcsPerViewport(false).
  EXPECT_EQ(viewData(floating)->elevation(floating), 9.0);
  for (const OdDbViewportPtr& viewport : {overall, floating})
    viewport->setUcsPerViewport(false);
  EXPECT_EQ(viewData(floating)->elevation(floating), 3.0);
  EXPECT_EQ(viewData(overall)->elevation(overall), 4.0);
  EXPECT_TRUE(viewData(floating)->isUcsDefined(floating));
  // 0 means that the drawing's UCS is none of the orthographic ones.
  EXPECT_EQ(viewData(floating)->isUcsOrthographic(floating, f.database.get()), 0);
}

TEST(ViewportDrawing, BorderOfAViewport) {
  ViewportFixture f;
  const OdDbObjectId overall = f.addViewport();
  const OdDbObjectId id = f.addViewport();
  OdTestGiRecorder recorder(f.database.get());
  recorder.draw(f.open(id));
  ASSERT_EQ(recorder.polygons().size(), 1u);
  // Half of 40 × 20 on each side of (50, 30): X from 30 to 70 and Y from 20 to 40, starting at the
  // lower left corner and going up first.
  EXPECT_EQ(recorder.polygons()[0],
            (std::vector<OdGePoint3d>{OdGePoint3d(30, 20, 0), OdGePoint3d(30, 40, 0),
                                      OdGePoint3d(70, 40, 0), OdGePoint3d(70, 20, 0)}));
  EXPECT_EQ(recorder.traits().m_linetype, f.database->getLinetypeContinuousId().stub());
  EXPECT_EQ(recorder.traits().m_lineWeight, 0);
  EXPECT_EQ(recorder.traits().m_fillType, kOdGiFillNever);

  // The overall viewport stands for the sheet itself and draws no border.
  OdTestGiRecorder overallRecorder(f.database.get());
  overallRecorder.draw(f.open(overall));
  EXPECT_TRUE(overallRecorder.polygons().empty());

  // A loaded clip entity draws the outline instead; an erased one leaves the rectangle.
  const OdDbObjectId clip = f.add(OdDbCircle::createObject().get());
  f.open(id, OdDb::kForWrite)->setNonRectClipEntityId(clip);
  OdTestGiRecorder clipped(f.database.get());
  clipped.draw(f.open(id));
  EXPECT_TRUE(clipped.polygons().empty());
}

TEST(ViewportDrawing, ExtentsAndTransform) {
  ViewportFixture f;
  const OdDbObjectId overall = f.addViewport();
  const OdDbObjectId id = f.addViewport();
  OdGeExtents3d extents;
  // The overall viewport also has no extents, so it cannot enlarge those of the sheet.
  EXPECT_EQ(f.open(overall)->getGeomExtents(extents), eNullExtents);
  ASSERT_EQ(f.open(id)->getGeomExtents(extents), eOk);
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(30, 20, 0));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(70, 40, 0));

  const OdDbViewportPtr viewport = f.open(id, OdDb::kForWrite);
  viewport->setViewTarget(OdGePoint3d(1, 1, 0));
  // Scaling about the viewport's own centre leaves the centre in place and doubles the size. The
  // view is untouched, so the same 10 units of model height now fill 40 on paper instead of 20.
  ASSERT_EQ(viewport->transformBy(OdGeMatrix3d::scaling(2.0, OdGePoint3d(50, 30, 0))), eOk);
  EXPECT_EQ(viewport->width(), 80.0);
  EXPECT_EQ(viewport->height(), 40.0);
  EXPECT_EQ(viewport->centerPoint(), OdGePoint3d(50, 30, 0));
  EXPECT_EQ(viewport->viewHeight(), 10.0);
  EXPECT_EQ(viewport->viewTarget(), OdGePoint3d(1, 1, 0));
  // A projection that flattens X collapses the viewport: refused, nothing changes.
  OdGeMatrix3d flatten;
  // A new matrix is the identity. Clearing its first entry maps every X to 0, which would leave
  // the viewport without a width.
  flatten.entry[0][0] = 0.0;
  EXPECT_EQ(viewport->transformBy(flatten), eInvalidInput);
  EXPECT_EQ(viewport->width(), 80.0);
}

// The viewport follows its clip entity: moved on paper, the model stays where it was.
TEST(ViewportDrawing, FollowsItsClipEntity) {
  ViewportFixture f;
  f.addViewport();
  const OdDbObjectId id = f.addViewport();
  OdDbObjectId clip;
  {
    // The inner blocks close each object before the next step. An object still open here would
    // keep the later steps from opening it for write.
    const OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(50, 30, 0));
    circle->setRadius(10.0);
    clip = f.add(circle.get());
  }
  {
    // 20 × 20 about (50, 30) is exactly the box around the circle of radius 10, so the viewport
    // and its clip agree before anything moves.
    const OdDbViewportPtr viewport = f.open(id, OdDb::kForWrite);
    viewport->setWidth(20.0);
    viewport->setHeight(20.0);
    viewport->setNonRectClipEntityId(clip);
  }
  {
    const OdDbEntityPtr entity = OdDbEntity::cast(clip.openObjectOrThrow(OdDb::kForWrite));
    // The viewport is not touched here. It learns of the move as a persistent reactor of the
    // circle, and by the end of this block it must have followed.
    entity->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  }
  const OdDbViewportPtr viewport = f.open(id);
  EXPECT_EQ(viewport->centerPoint(), OdGePoint3d(60, 30, 0));
  // Field height 10 over a paper height of 20: 10 paper units are 5 model units.
  EXPECT_NEAR(viewport->viewTarget().x, 5.0, 1e-9);
  EXPECT_NEAR(viewport->viewTarget().y, 0.0, 1e-9);
  EXPECT_EQ(viewport->viewHeight(), 10.0);

  // The viewport does not outlive its clip entity: erasing the circle erases it, and unerasing the
  // circle brings it back.
  clip.openObjectOrThrow(OdDb::kForWrite)->erase();
  EXPECT_TRUE(id.isErased());
  // The second argument is needed to open the circle, because it is erased at this point.
  clip.openObjectOrThrow(OdDb::kForWrite, true)->erase(false);
  EXPECT_FALSE(id.isErased());
}

// Closing the edited active viewport of paper space: the overall one goes back to plan view and
// gives paper space its UCS; another gives model space its UCS and turns the UCS-follow viewports
// of its layout to plan view.
TEST(ViewportDrawing, ClosingTheActiveViewportSyncsTheUcs) {
  ViewportFixture f;
  const OdDbObjectId overall = f.addViewport();
  const OdDbObjectId active = f.addViewport();
  const OdDbObjectId follower = f.addViewport();
  // Makes the layout current instead of model space. The next line confirms that paper space is
  // then the sheet the fixture added the viewports to.
  f.database->setTILEMODE(false);
  ASSERT_EQ(f.database->getPaperSpaceId(), f.sheet());
  {
    // The changes are synchronized when the viewport closes, so the edit has a block of its own
    // and its effect is checked after that block.
    const OdDbViewportPtr viewport = f.open(overall, OdDb::kForWrite);
    viewport->setViewDirection(OdGeVector3d(1, 1, 1));
    viewport->setRenderMode(2);
    viewport->setPerspectiveOn();
    // The three changes above each contribute a bit of their own: 1 + 2 + 4 = 7. The flags are
    // read while the viewport is still open, before closing resets the view.
    EXPECT_EQ(oddbOverallViewportNonPlanFlags(viewport), 7u);
    viewport->setUcs(OdGePoint3d(3, 0, 0), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0));
  }
  {
    const OdDbViewportPtr viewport = f.open(overall);
    EXPECT_EQ(viewport->viewDirection(), OdGeVector3d::kZAxis);
    EXPECT_EQ(viewport->renderMode(), 0);
    EXPECT_FALSE(viewport->isPerspectiveOn());
    EXPECT_EQ(oddbOverallViewportNonPlanFlags(viewport), 0u);
  }
  // The rotated X axis has gone into the drawing's paper space UCS, while the view itself was
  // reset to plan.
  EXPECT_EQ(f.database->getPUCSXDIR(), OdGeVector3d(0, 1, 0));
  EXPECT_EQ(oddbOverallViewportNonPlanFlags(f.open(active)), 0u);

  OdDbLayout::cast(
      f.database->findLayoutNamed(OdString(u"Layout1")).openObjectOrThrow(OdDb::kForWrite).get())
      ->setActiveViewport(active);
  // Must be set before the active viewport is edited, since closing that one is what updates the
  // followers.
  f.open(follower, OdDb::kForWrite)->setUcsFollowModeOn();
  f.open(active, OdDb::kForWrite)
      ->setUcs(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1));
  EXPECT_EQ(f.database->getUCSXDIR(), OdGeVector3d(1, 0, 0));
  EXPECT_EQ(f.database->getUCSYDIR(), OdGeVector3d(0, 0, 1));
  // Plan view looks along the Z axis of the new UCS, which is X × Y = (1, 0, 0) × (0, 0, 1) = (0,
  // -1, 0).
  EXPECT_EQ(f.open(follower)->viewDirection(), OdGeVector3d(0, -1, 0));
  // A viewport without UCS follow keeps its view.
  EXPECT_EQ(f.open(active)->viewDirection(), OdGeVector3d::kZAxis);
}

// Erasing a viewport erases its clip entity too, and unerasing brings it back.
TEST(ViewportDrawing, TheClipEntityFollowsTheViewportsErasure) {
  ViewportFixture f;
  f.addViewport();
  const OdDbObjectId id = f.addViewport();
  const OdDbObjectId clip = f.add(OdDbCircle::createObject().get());
  // The viewport is closed again at the end of this statement, so that it can be opened for write
  // and erased in the next one.
  f.open(id, OdDb::kForWrite)->setNonRectClipEntityId(clip);
  f.open(id, OdDb::kForWrite)->erase();
  EXPECT_TRUE(clip.isErased());
  // Works because open() also accepts erased objects. The clip entity is not opened here at all,
  // so its return comes from the viewport.
  f.open(id, OdDb::kForWrite)->erase(false);
  EXPECT_FALSE(clip.isErased());
}

} // namespace
