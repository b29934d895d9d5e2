/*
 * Checks layout objects and their viewports against the database around them: names, paper, header
 * variables and drawing, then the two viewport lists, then DWG and DXF filing, old-release
 * conversion and audit. Tests reach objects through the database by name or id, change them
 * through the public calls, and often read the implementation's fields to see what was stored.
 * Objects are opened through smart pointers, and several effects, such as a new viewport entering
 * its layout's lists, happen when the last pointer goes, so the place where a pointer ends is part
 * of a test.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/services/OdDbIdMappingImpl.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbLayoutUpdater.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbLayoutImpl.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/objects/OdDbViewportImpl.h"
#include "database/entities/render/OdDbSun.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGeExtents2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// A new drawing (imperial or metric) with its layouts Model, Layout1 and Layout2.
struct LayoutFixture {
  // Undo is recorded, so that erased objects stay in the database.
  explicit LayoutFixture(OdInt32 measurement = 0)
      : database(scope.host().createDatabase(true, measurement)) {
    database->startUndoRecord();
  }

  // Opens for write unless told otherwise. Used as a temporary, the layout is closed at the end of
  // the statement, which is why the tests below open it again for the next step instead of holding
  // it.
  OdDbLayoutPtr layout(const OdChar* name, OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbLayout::cast(
        database->findLayoutNamed(OdString(name)).openObjectOrThrow(mode).get());
  }
  // A viewport appended to the block, closed: a new one enters its layout's lists then.
  OdDbObjectId addViewport(const OdDbObjectId& blockId, bool on = true) {
    const OdDbViewportPtr viewport = OdDbViewport::createObject();
    // The block is a temporary and is closed after this statement, whereas the viewport stays open
    // until the function returns. Switching it off below therefore happens before the viewport
    // reaches the lists.
    const OdDbObjectId id = OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite))
                                ->appendEntity(viewport.get());
    if (!on)
      viewport->setOff();
    return id;
  }
  // The second argument lets erased viewports be opened too. Tests that erase one and then ask for
  // its number depend on that.
  OdDbViewportPtr viewport(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbViewport::cast(id.openObjectOrThrow(mode, true).get());
  }
  OdDbObjectId layoutBlock(const OdChar* name) {
    return layout(name, OdDb::kForRead)->getBlockTableRecordId();
  }
  // Turns the id array into a vector, so that the checks can compare it with a list written in
  // place.
  std::vector<OdDbObjectId> list(const OdDbObjectIdArray& ids) {
    return std::vector<OdDbObjectId>(ids.begin(), ids.end());
  }

  // Declared before the database, so that it is destroyed after it.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// --- LayoutObject ---

TEST(LayoutObject, RegistrationAndDefaults) {
  LayoutFixture f;
  const OdRxClass* descriptor = OdDbLayout::classDescriptor();
  EXPECT_EQ(descriptor->name(), OdString(u"AcDbLayout"));
  EXPECT_EQ(descriptor->dxfClassName(), OdString(u"LAYOUT"));
  EXPECT_EQ(descriptor->parentClass(), OdDbPlotSettings::classDescriptor());
  const OdDbLayoutPtr layout = OdDbLayout::createObject();
  EXPECT_TRUE(layout->getPsLtScale());
  EXPECT_FALSE(layout->getLimCheck());
  EXPECT_EQ(layout->getTabOrder(), 0);
  EXPECT_TRUE(layout->getLayoutName().isEmpty());
  // The tab order is a 16-bit value.
  layout->setTabOrder(0x18003);
  // 0x18003 loses its upper bits and leaves 0x8003, which is 32771; as a signed 16-bit value that
  // is 32771 - 65536 = -32765.
  EXPECT_EQ(layout->getTabOrder(), -32765);
}

TEST(LayoutObject, NamesAndTheirValidity) {
  struct Row {
    const OdChar* name;
    bool valid;
  };
  // The empty name counts as valid here, so a caller that wants to refuse it needs a check of its
  // own. Characters outside ASCII are allowed.
  const Row rows[] = {{u"", true},     {u"Sheet 1", true}, {u"A<B", false},  {u"A>B", false},
                      {u"A/B", false}, {u"A\\B", false},   {u"A\"B", false}, {u"A:B", false},
                      {u"A;B", false}, {u"A?B", false},    {u"A*B", false},  {u"A|B", false},
                      {u"A,B", false}, {u"A=B", false},    {u"A`B", false},  {u"图纸", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    EXPECT_EQ(oddbIsValidLayoutName(OdString(row.name)), row.valid);
  }
  // 65534 characters are the most that is accepted. One more is an error that throws, not an
  // answer of false.
  const OdString longest(u'x', 65534);
  EXPECT_TRUE(oddbIsValidLayoutName(longest));
  EXPECT_EQ(odTestCodeOf([&] { oddbIsValidLayoutName(longest + OdString(u"x")); }), eInvalidInput);
}

// Renaming: never the model layout, only valid names, never a taken one; the dictionary follows.
// A layout open for read changes nothing, its dictionary entry included.
TEST(LayoutObject, RenamingGoesThroughTheDictionary) {
  LayoutFixture f;
  EXPECT_EQ(odTestCodeOf([&] { f.layout(u"Model")->setLayoutName(OdString(u"Sheet")); }),
            eModelSpaceLayoutCantBeRenamed);
  const OdDbObjectId layoutId = f.database->findLayoutNamed(OdString(u"Layout1"));
  struct Row {
    const OdChar* name;
    OdResult code;
  };
  // One row per check a new name has to pass. The empty name is valid by its characters, so its
  // refusal comes from the later check against taken names and carries that code.
  const Row refused[] = {{u"A:B", eInvalidLayoutName},
                         {u"Layout2", eLayoutAlreadyExists},
                         {u"", eLayoutAlreadyExists}};
  for (const Row& row : refused) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    EXPECT_EQ(odTestCodeOf([&] { f.layout(u"Layout1")->setLayoutName(OdString(row.name)); }),
              row.code);
    // A refusal has to leave both places alone: the dictionary still finds the layout under its
    // old name, and the layout still reports that name.
    EXPECT_EQ(f.database->findLayoutNamed(OdString(u"Layout1")), layoutId);
    EXPECT_EQ(f.layout(u"Layout1", OdDb::kForRead)->getLayoutName(), OdString(u"Layout1"));
  }
  // The name is free and valid, so the open mode is the only thing that stands in the way. The two
  // checks that follow show that the dictionary was not changed ahead of the failure.
  EXPECT_EQ(odTestCodeOf(
                [&] { f.layout(u"Layout1", OdDb::kForRead)->setLayoutName(OdString(u"Sheet")); }),
            eNotOpenedForWrite);
  EXPECT_EQ(f.database->findLayoutNamed(OdString(u"Layout1")), layoutId);
  EXPECT_TRUE(f.database->findLayoutNamed(OdString(u"Sheet")).isNull());

  // The id stays the same under the new name: the entry is renamed, not replaced by a new layout.
  f.layout(u"Layout1")->setLayoutName(OdString(u"Sheet"));
  EXPECT_EQ(f.database->findLayoutNamed(OdString(u"Sheet")), layoutId);
  EXPECT_TRUE(f.database->findLayoutNamed(OdString(u"Layout1")).isNull());

  // A layout in no database takes any name.
  const OdDbLayoutPtr loose = OdDbLayout::createObject();
  // This name has characters that the validity check refuses. Without a database there is no
  // dictionary whose entries must be kept consistent, so neither check applies.
  loose->setLayoutName(OdString(u"<x>"));
  EXPECT_EQ(loose->getLayoutName(), OdString(u"<x>"));
}

// A taken name becomes a free "Layout<n>", counting from the number of entries, and the layout
// gets the last tab.
TEST(LayoutObject, FreeNamesAndTheLastTab) {
  LayoutFixture f;
  // Leaves the entries Model, Layout1 and Layout3. With three entries the search starts at
  // Layout3, finds it taken and ends at Layout4. Counting from the lowest free number would have
  // given Layout2.
  f.layout(u"Layout2")->setLayoutName(OdString(u"Layout3"));
  const OdDbLayoutPtr layout = OdDbLayout::createObject();
  layout->setLayoutName(OdString(u"Layout1"));
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(OdString(u"*Paper_Space"));
  const OdDbObjectId blockId =
      OdDbBlockTable::cast(f.database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite))
          ->add(block.get());
  // One call does the whole entry: it settles the name, puts the layout into the dictionary, gives
  // it the tab after 0, 1 and 2, and links layout and block in both directions.
  layout->addToLayoutDict(f.database, blockId);
  EXPECT_EQ(layout->getLayoutName(), OdString(u"Layout4"));
  EXPECT_EQ(layout->getTabOrder(), 3);
  EXPECT_EQ(f.database->findLayoutNamed(OdString(u"Layout4")), layout->objectId());
  EXPECT_EQ(block->getLayoutId(), layout->objectId());
  EXPECT_EQ(layout->getBlockTableRecordId(), blockId);
}

// The corners of the paper and of its printable area by rotation, units and scale.
TEST(LayoutObject, PaperCorners) {
  LayoutFixture f(1);
  const OdDbLayoutPtr layout = f.layout(u"Layout1");
  OdDbLayoutImpl* impl = OdDbLayoutImpl::getImpl(layout);
  // The paper is upright, 210 by 297, with margins of 20 above and below and 7.5 on either side.
  // Opposite margins are equal, so a half turn gives the same corners as no turn.
  impl->m_paperWidth = 210.0;
  impl->m_paperHeight = 297.0;
  impl->m_topMargin = 20.0;
  impl->m_rightMargin = 7.5;
  impl->m_bottomMargin = 20.0;
  impl->m_leftMargin = 7.5;
  impl->m_paperUnits = OdDbPlotSettings::kMillimeters;
  struct Row {
    OdInt16 rotation;
    OdInt16 units;
    double scale;
    OdGePoint3d paperMin, paperMax, printableMin, printableMax;
  };
  // The origin is the lower corner of the printable area, so the paper begins at minus the
  // margins. Turned by 90 degrees, the paper runs in x from -20 to 297 - 20 = 277 and in y from
  // -7.5 to 210 - 7.5 = 202.5, and the printable area reaches 297 - 40 = 257 and 210 - 15 = 195. A
  // scale of 2 halves these numbers (277 becomes 138.5), and units of 0 divide them by 25.4.
  const Row rows[] = {
      {1, 1, 1.0, {-20, -7.5, 0}, {277, 202.5, 0}, {0, 0, 0}, {257, 195, 0}},
      {0, 1, 1.0, {-7.5, -20, 0}, {202.5, 277, 0}, {0, 0, 0}, {195, 257, 0}},
      {2, 1, 1.0, {-7.5, -20, 0}, {202.5, 277, 0}, {0, 0, 0}, {195, 257, 0}},
      {3, 1, 1.0, {-20, -7.5, 0}, {277, 202.5, 0}, {0, 0, 0}, {257, 195, 0}},
      {1, 1, 2.0, {-10, -3.75, 0}, {138.5, 101.25, 0}, {0, 0, 0}, {128.5, 97.5, 0}},
      {1,
       0,
       1.0,
       {-20 / 25.4, -7.5 / 25.4, 0},
       {277 / 25.4, 202.5 / 25.4, 0},
       {0, 0, 0},
       {257 / 25.4, 195 / 25.4, 0}},
      // A scale of 0 collapses both rectangles to the point of the image origin.
      {1, 1, 0.0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.rotation) + " " + std::to_string(row.units) + " " +
                 std::to_string(row.scale));
    impl->m_plotRotation = row.rotation;
    impl->m_paperUnits = row.units;
    impl->m_stdScaleFactor = row.scale;
    OdGePoint3d paper[4];
    OdGePoint3d printable[4];
    layout->getPaperCorners(paper, printable);
    const OdGeTol tolerance(1e-9);
    // The corners run from the minimum up to the top left, across to the maximum and down to the
    // bottom right. Drawing relies on this order, because it passes the four points on as a
    // polygon.
    EXPECT_TRUE(paper[0].isEqualTo(row.paperMin, tolerance));
    EXPECT_TRUE(paper[1].isEqualTo(OdGePoint3d(row.paperMin.x, row.paperMax.y, 0), tolerance));
    EXPECT_TRUE(paper[2].isEqualTo(row.paperMax, tolerance));
    EXPECT_TRUE(paper[3].isEqualTo(OdGePoint3d(row.paperMax.x, row.paperMin.y, 0), tolerance));
    EXPECT_TRUE(printable[0].isEqualTo(row.printableMin, tolerance));
    EXPECT_TRUE(printable[2].isEqualTo(row.printableMax, tolerance));
  }
  // The last row left a scale of 0, which would collapse the extents to a point, so the values of
  // the first row are put back.
  impl->m_stdScaleFactor = 1.0;
  impl->m_plotRotation = 1;
  impl->m_paperUnits = 1;
  OdGeExtents2d extents;
  layout->getPaperExtents(extents);
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint2d(-20, -7.5)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint2d(277, 202.5)));
}

// The default paper: A4 for a metric drawing, Letter otherwise, with the paper limits; a layout
// with its paper keeps everything.
TEST(LayoutObject, DefaultPaper) {
  struct Row {
    OdInt32 measurement;
    double height, width;
    OdInt16 units;
    double top, right, bottom, left;
    const OdChar* media;
    OdGePoint2d limitsMin, limitsMax;
  };
  // The metric limits are the corners of the turned paper: -20 and 297 - 20 = 277 in x, -7.5 and
  // 210 - 7.5 = 202.5 in y. Sizes and margins are held in millimetres for both papers, while units
  // and limits differ.
  const Row rows[] = {
      {1, 297, 210, 1, 20, 7.5, 20, 7.5, u"ISO_A4_(210.00_x_297.00_MM)", {-20, -7.5}, {277, 202.5}},
      {0,
       279.4,
       215.9,
       0,
       6.35001,
       6.35001,
       6.35,
       6.35,
       u"Letter_(8.50_x_11.00_Inches)",
       {-0.25, -0.25},
       {10.5, 8.25}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.measurement);
    LayoutFixture f(row.measurement);
    const OdDbLayoutPtr layout = f.layout(u"Layout2");
    OdDbLayoutImpl* impl = OdDbLayoutImpl::getImpl(layout);
    // One missing dimension is enough to count as having no paper: the height of 420 is still set,
    // yet the call replaces both sizes.
    impl->m_paperWidth = 0.0;
    impl->m_paperHeight = 420.0;
    // A device name that the defaults must overwrite. It shows that the call sets the plot
    // settings as a whole and not just the size.
    impl->m_plotDeviceName = OdString(u"Printer");
    ASSERT_TRUE(oddbInitDefaultLayoutPaper(layout, f.database));
    double width = 0, height = 0;
    layout->paperSize(width, height);
    EXPECT_EQ(height, row.height);
    EXPECT_EQ(width, row.width);
    EXPECT_EQ(layout->paperUnits(), row.units);
    double left = 0, bottom = 0, right = 0, top = 0;
    layout->paperMargins(left, bottom, right, top);
    EXPECT_EQ(top, row.top);
    EXPECT_EQ(right, row.right);
    EXPECT_EQ(bottom, row.bottom);
    EXPECT_EQ(left, row.left);
    EXPECT_EQ(layout->canonicalMediaName(), OdString(row.media));
    EXPECT_EQ(layout->plotDeviceName(), OdString(u"None"));
    EXPECT_EQ(layout->plotType(), OdDbPlotSettings::kLayout);
    EXPECT_EQ(layout->plotRotation(), OdDbPlotSettings::k90degrees);
    EXPECT_EQ(f.database->getPLIMMIN(), row.limitsMin);
    EXPECT_EQ(f.database->getPLIMMAX(), row.limitsMax);

    // The layout has its paper now, so the second call returns false. The changed limit proves
    // that it also left the header alone.
    f.database->setPLIMMIN(OdGePoint2d(1, 1));
    EXPECT_FALSE(oddbInitDefaultLayoutPaper(layout, f.database));
    EXPECT_EQ(f.database->getPLIMMIN(), OdGePoint2d(1, 1));
  }
}

// The limits and PSLTSCALE of the current layouts are the header's.
TEST(LayoutObject, CurrentLayoutsSetTheirHeaderVariables) {
  LayoutFixture f;
  // The value goes to the header variable, and the layout's getter then gives the same value back,
  // so the two cannot drift apart while the block is a current space.
  f.layout(u"Model")->setLimitsMax(OdGePoint2d(40, 30));
  EXPECT_EQ(f.database->getLIMMAX(), OdGePoint2d(40, 30));
  EXPECT_EQ(f.layout(u"Model", OdDb::kForRead)->getLimitsMax(), OdGePoint2d(40, 30));
  f.layout(u"Layout1")->setLimitsMin(OdGePoint2d(-1, -2));
  EXPECT_EQ(f.database->getPLIMMIN(), OdGePoint2d(-1, -2));
  // Layout2's block is no current space: its own field.
  const OdGePoint2d paperMax = f.database->getPLIMMAX();
  f.layout(u"Layout2")->setLimitsMax(OdGePoint2d(7, 7));
  EXPECT_EQ(f.layout(u"Layout2", OdDb::kForRead)->getLimitsMax(), OdGePoint2d(7, 7));
  EXPECT_EQ(f.database->getPLIMMAX(), paperMax);

  // Starts from 1, so that the 0 expected below can come from Layout1 alone. Setting false on the
  // model layout leaves its answer at true.
  f.database->setPSLTSCALE(1);
  f.layout(u"Model")->setPsLtScale(false);
  EXPECT_TRUE(f.layout(u"Model", OdDb::kForRead)->getPsLtScale());
  f.layout(u"Layout1")->setPsLtScale(false);
  EXPECT_EQ(f.database->getPSLTSCALE(), 0);
  EXPECT_FALSE(f.layout(u"Layout1", OdDb::kForRead)->getPsLtScale());
  f.layout(u"Layout2")->setPsLtScale(false);
  EXPECT_FALSE(f.layout(u"Layout2", OdDb::kForRead)->getPsLtScale());
}

TEST(LayoutObject, AnnoAllVisible) {
  LayoutFixture f;
  // Extended data is filed under a registered application name, so the name has to be registered
  // before setXData uses it.
  f.database->newRegApp(OdString(u"AcadAnnoAV"));
  const OdDbLayoutPtr layout = f.layout(u"Layout1");
  EXPECT_FALSE(layout->annoAllVisible());
  // Builds the chain from group 1001, the application name, and, if asked, a 16-bit integer in
  // group 1070. Each call replaces the application's former data, so the second call tests a name
  // with no value behind it.
  const auto setData = [&](bool withValue) {
    const OdResBufPtr data = OdResBuf::newRbFromOdString(1001, OdString(u"AcadAnnoAV"));
    if (withValue)
      data->setNext(OdResBuf::newRbInt16(1070, 1).get());
    layout->setXData(data.get());
  };
  setData(true);
  EXPECT_TRUE(layout->annoAllVisible());
  setData(false);
  EXPECT_FALSE(layout->annoAllVisible());
}

// A drawing context of the database whose plot flag the test sets.
class PlotContext : public OdGiContextForDbDatabase {
public:
  // The answer is a plain field, so one context can serve the drawing pass and the plot pass.
  bool isPlotGeneration() const override { return m_plot; }
  bool m_plot = false;
};

// Traits that log the colours set, and a world draw over a recorder's geometry.
class ColorLog : public OdTestSubEntityTraits {
public:
  // The base class still gets the colour, so its own record stays right; the list adds the
  // history, which a single current value could not show.
  void setTrueColor(const OdCmPackedColor& color) override {
    OdTestSubEntityTraits::setTrueColor(color);
    m_colors.push_back(color.color());
  }
  std::vector<OdUInt32> m_colors;
};

// Geometry goes to the recorder given from outside, while the traits stay in this object, so a
// test looks for polygons in the one and for colours in the other. Recorder and context are not
// owned and have to outlive the draw.
class PaperDraw : public OdGiWorldDraw {
public:
  PaperDraw(OdTestGiRecorder& recorder, OdGiContext* context)
      : m_recorder(recorder), m_context(context) {}
  OdGiWorldGeometry& geometry() const override { return m_recorder.worldDraw().geometry(); }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiRegenType regenType() const override { return m_regenType; }
  bool regenAbort() const override { return false; }
  OdGiContext* context() const override { return m_context; }

  // Mutable because subEntityTraits() is const but hands out traits that the drawn object changes.
  mutable OdStaticRxObject<ColorLog> m_traits;
  // A test that wants another pass, such as extents, sets this before calling worldDraw.
  OdGiRegenType m_regenType = kOdGiRegenStandardDisplay;

private:
  OdTestGiRecorder& m_recorder;
  OdGiContext* m_context;
};

// The paper filled in the background colour, then its border and printable area in colour 7;
// nothing for an extents pass, a plot, another context or a plot type beyond 0..5.
TEST(LayoutObject, DrawsPaperBorderAndMargins) {
  LayoutFixture f(1);
  const OdDbLayoutPtr layout = f.layout(u"Layout1");
  // The result is not needed: false means that the layout already has its paper, which serves the
  // drawing just as well.
  oddbInitDefaultLayoutPaper(layout, f.database);
  OdStaticRxObject<PlotContext> context;
  context.setDatabase(f.database);
  context.setBackgroundColor(0x00332211);
  OdTestGiRecorder recorder(f.database);
  OdStaticRxObject<PaperDraw> draw(recorder, &context);
  // A null traits pointer is accepted and the flags still come back.
  EXPECT_EQ(layout->setAttributes(nullptr), 1u);
  layout->worldDraw(&draw);
  // The fill and the border share the paper's corners, so the first two polygons are equal; the
  // third is the printable area.
  ASSERT_EQ(recorder.polygons().size(), 3u);
  OdGePoint3d paper[4];
  OdGePoint3d printable[4];
  layout->getPaperCorners(paper, printable);
  EXPECT_EQ(recorder.polygons()[0], std::vector<OdGePoint3d>(paper, paper + 4));
  EXPECT_EQ(recorder.polygons()[1], std::vector<OdGePoint3d>(paper, paper + 4));
  EXPECT_EQ(recorder.polygons()[2], std::vector<OdGePoint3d>(printable, printable + 4));
  // The bytes change places: the background 0x00332211 has 0x11 in its lowest byte, while the
  // colour set is 0xC2112233, with 0x11 above the two others. Two entries for three polygons show
  // that border and printable area share one colour.
  EXPECT_EQ(draw.m_traits.m_colors, (std::vector<OdUInt32>{0xC2112233u, 0xC3000007u}));
  // The traits show what was set last: filling is off again after the paper, so the two outlines
  // are drawn as lines and do not cover it.
  EXPECT_EQ(draw.m_traits.m_fillType, kOdGiFillNever);
  EXPECT_EQ(draw.m_traits.m_lineWeight, 0);

  struct Row {
    const char* what;
    OdGiRegenType regenType;
    bool plot;
    OdGiContext* context;
    OdInt16 plotType;
  };
  OdTestGiRecorder other(f.database);
  // Each row departs from the drawing case in one condition, so an empty result points to that
  // condition. Plot type 5 is the last one that still draws.
  const Row rows[] = {
      {"extents", kOdGiRegenForExtents, false, &context, 5},
      {"plot", kOdGiRegenStandardDisplay, true, &context, 5},
      {"another context", kOdGiRegenStandardDisplay, false, &odgiDummyContext(), 5},
      {"plot type 6", kOdGiRegenStandardDisplay, false, &context, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new recorder per row, so that polygons of the drawing above cannot be counted here.
    OdTestGiRecorder quiet(f.database);
    OdStaticRxObject<PaperDraw> nothing(quiet, row.context);
    nothing.m_regenType = row.regenType;
    // The context is shared between the rows, so the flag is written in each of them; the row
    // after "plot" would otherwise still be plotting.
    context.m_plot = row.plot;
    OdDbLayoutImpl::getImpl(layout)->m_plotType = row.plotType;
    layout->worldDraw(&nothing);
    EXPECT_TRUE(quiet.polygons().empty());
  }
}

// A clone appended to the layout dictionary keeps its block record only when that was cloned too,
// and gets a free name and the last tab.
TEST(LayoutObject, CloneAppendedToTheDictionary) {
  LayoutFixture f;
  const OdDbLayoutPtr source = f.layout(u"Layout1", OdDb::kForRead);
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(f.database->getLayoutDictionaryId().openObjectOrThrow(OdDb::kForWrite));
  struct Row {
    const char* what;
    bool blockCloned;
    const OdChar* name;
  };
  // The names depend on the order of the rows, because the first clone stays in the dictionary.
  // Three entries give Layout3, four then give Layout4, with the tabs 3 and 4.
  const Row rows[] = {{"block not cloned", false, u"Layout3"}, {"block cloned", true, u"Layout4"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdSmartPtr<OdDbIdMappingImpl> map =
        OdDbIdMappingImpl::createObject(f.database, f.database, OdDb::kDcMove);
    const OdDbObjectId clonedBlock = f.layoutBlock(u"Layout2");
    // Maps the source's block to Layout2's and marks the pair as cloned. In the other row the map
    // knows nothing of the block.
    if (row.blockCloned)
      map->assign(OdDbIdPair(source->getBlockTableRecordId(), clonedBlock, true));
    const OdDbLayoutPtr clone = OdDbLayout::createObject();
    // The clone is given the name and block of its source, as a plain copy of the fields would
    // leave it. Both are then for appendToOwner to settle.
    clone->setLayoutName(source->getLayoutName());
    clone->setBlockTableRecordId(source->getBlockTableRecordId());
    OdDbIdPair pair(source->objectId());
    clone->appendToOwner(pair, dictionary, *map);
    EXPECT_EQ(clone->getLayoutName(), OdString(row.name));
    EXPECT_EQ(clone->getTabOrder(), OdInt32(dictionary->numEntries()) - 1);
    // When the block was cloned, the clone keeps the id of the source's block and not that of the
    // copy: appendToOwner decides whether the reference stays, and does not translate it.
    // Otherwise the reference is cleared, so that two layouts do not claim one block.
    EXPECT_EQ(clone->getBlockTableRecordId(),
              row.blockCloned ? source->getBlockTableRecordId() : OdDbObjectId());
    EXPECT_EQ(dictionary->getEntryId(OdString(row.name)), clone->objectId());
  }
}

// --- LayoutViewportLists ---

// Layout1 with the overall viewport V1 and viewports V2, V3, V3 active.
struct ViewportsFixture : LayoutFixture {
  // The first viewport appended becomes the overall one, so the order of these calls gives v1 its
  // role. Activation comes last, because a viewport can be activated once its layout lists it, and
  // that happens when addViewport closes it.
  ViewportsFixture() {
    paperId = layoutBlock(u"Layout1");
    v1 = addViewport(paperId);
    v2 = addViewport(paperId);
    v3 = addViewport(paperId);
    layout(u"Layout1")->setActiveViewport(v3);
  }
  // The layout is closed again on return, so a test can read the raw lists between steps that open
  // the layout for write.
  OdDbLayoutImpl* impl() { return OdDbLayoutImpl::getImpl(layout(u"Layout1", OdDb::kForRead)); }

  OdDbObjectId paperId;
  OdDbObjectId v1;
  OdDbObjectId v2;
  OdDbObjectId v3;
};

TEST(LayoutViewportLists, StatusAndNumbersFollowTheLists) {
  ViewportsFixture f;
  // Two lists hold the same viewports: m_viewportIds in the order of their numbers,
  // m_activationIds with the active one first. Activating v3 moved it to the front and left v1 and
  // v2 in their order.
  EXPECT_EQ(f.list(f.impl()->m_viewportIds), (std::vector<OdDbObjectId>{f.v1, f.v2, f.v3}));
  EXPECT_EQ(f.list(f.impl()->m_activationIds), (std::vector<OdDbObjectId>{f.v3, f.v1, f.v2}));
  EXPECT_EQ(f.layout(u"Layout1", OdDb::kForRead)->findActiveViewportId(), f.v3);
  const auto statuses = [&] {
    return std::vector<int>{oddbViewportStatus(f.viewport(f.v1)),
                            oddbViewportStatus(f.viewport(f.v2)),
                            oddbViewportStatus(f.viewport(f.v3))};
  };
  // The status is the place in the activation list counted from 1: v3 is first, v1 second, v2
  // third.
  EXPECT_EQ(statuses(), (std::vector<int>{2, 3, 1}));
  f.database->setMAXACTVP(2);
  // With at most two active viewports, v2 in third place drops out and gets -1, while the list
  // itself stays as it was.
  EXPECT_EQ(statuses(), (std::vector<int>{2, -1, 1}));
  f.database->setMAXACTVP(64);
  // An off viewport has no status and does not count for the others.
  f.viewport(f.v1, OdDb::kForWrite)->setOff();
  // v1 goes to 0 and v2 moves up from 3 to 2.
  EXPECT_EQ(statuses(), (std::vector<int>{0, 2, 1}));
  f.viewport(f.v1, OdDb::kForWrite)->setOn();

  // The number, unlike the status, is the place in m_viewportIds counted from 1.
  EXPECT_EQ(oddbViewportNumber(f.viewport(f.v3)), 3);
  f.viewport(f.v2, OdDb::kForWrite)->erase();
  // With true the erased v2 is skipped and v3 moves up to 2; with false its entry still counts and
  // v3 stays at 3. The erased viewport has no number either way.
  EXPECT_EQ(oddbViewportNumber(f.viewport(f.v3), true), 2);
  EXPECT_EQ(oddbViewportNumber(f.viewport(f.v3), false), 3);
  EXPECT_EQ(oddbViewportNumber(f.viewport(f.v2), true), -1);
  EXPECT_EQ(oddbViewportNumber(f.viewport(f.v2), false), -1);
  EXPECT_EQ(f.list(f.layout(u"Layout1", OdDb::kForRead)->getViewportArray()),
            (std::vector<OdDbObjectId>{f.v1, f.v3}));
  // A viewport of no layout.
  const OdDbViewportPtr loose = OdDbViewport::createObject();
  EXPECT_EQ(oddbViewportStatus(loose), 0);
  EXPECT_EQ(oddbViewportNumber(loose), -1);
}

TEST(LayoutViewportLists, IteratorsSkipErasedEntriesBothWays) {
  ViewportsFixture f;
  f.viewport(f.v2, OdDb::kForWrite)->erase();
  const OdDbLayoutPtr layout = f.layout(u"Layout1", OdDb::kForRead);
  std::vector<OdDbObjectId> forward;
  const OdDbObjectIteratorPtr it = layout->newViewportIterator();
  // The first flag is the direction, the second says whether erased entries are skipped.
  for (; !it->done(); it->step(true, true))
    forward.push_back(it->objectId());
  EXPECT_EQ(forward, (std::vector<OdDbObjectId>{f.v1, f.v3}));
  // Past the end there is no current entry, and asking for one throws instead of giving a null id.
  EXPECT_EQ(odTestCodeOf([&] { it->objectId(); }), eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] { it->entity(); }), eInvalidIndex);
  std::vector<OdDbObjectId> backward;
  // Starting backwards begins at the last entry, and the steps have to use the same direction.
  for (it->start(false, true); !it->done(); it->step(false, true))
    backward.push_back(it->objectId());
  EXPECT_EQ(backward, (std::vector<OdDbObjectId>{f.v3, f.v1}));
  // Seeking finds an erased entry too, even though stepping had skipped it. A seek that fails
  // returns false and leaves the position where it was.
  EXPECT_TRUE(it->seek(f.v2));
  EXPECT_EQ(it->objectId(), f.v2);
  EXPECT_FALSE(it->seek(f.database->getLayerZeroId()));
  EXPECT_EQ(it->objectId(), f.v2);
  // Without skipping, one step from v1 lands on the erased v2. Opening it then needs the flag for
  // erased objects as well.
  it->start(true, false);
  it->step(true, false);
  EXPECT_EQ(it->entity(OdDb::kForRead, true)->objectId(), f.v2);
  // The activation iterator starts at the active viewport.
  EXPECT_EQ(layout->newActivationIterator()->objectId(), f.v3);
}

// Activating: only viewports the layout lists; a new viewport takes the UCS follow mode of the
// model view and stays behind it.
TEST(LayoutViewportLists, ActivationAndNewViewports) {
  ViewportsFixture f;
  OdDbLayoutPtr layout = f.layout(u"Layout1");
  // The class is checked before the list: a layer is the wrong kind of object, while the viewport
  // of Layout2 below is the right kind but not listed here and gives another code.
  EXPECT_EQ(odTestCodeOf([&] { layout->setActiveViewport(f.database->getLayerZeroId()); }),
            eNotThatKindOfClass);
  const OdDbObjectId elsewhere = f.addViewport(f.layoutBlock(u"Layout2"));
  EXPECT_EQ(odTestCodeOf([&] { layout->setActiveViewport(elsewhere); }), eInvalidInput);
  layout->setActiveViewport(f.v2);
  // v2 moves to the front and the others close up: v3, v1, v2 becomes v2, v3, v1.
  EXPECT_EQ(f.list(f.impl()->m_activationIds), (std::vector<OdDbObjectId>{f.v2, f.v3, f.v1}));
  // Closes the layout, because the viewport added below enters the layout's lists as it closes.
  layout.release();

  // Set straight in the flags of the active viewport, which is the one the new viewport should
  // take the mode from.
  OdDbViewportImpl::getImpl(f.viewport(f.v2, OdDb::kForWrite))->m_flags |=
      OdDbViewportImpl::kUcsFollow;
  const OdDbObjectId v4 = f.addViewport(f.paperId);
  EXPECT_TRUE(f.viewport(v4)->isUcsFollowModeOn());
  EXPECT_EQ(f.list(f.impl()->m_viewportIds), (std::vector<OdDbObjectId>{f.v1, f.v2, f.v3, v4}));
  // Adding a viewport orders the list anew: the active v2 stays first and the rest follow by
  // number, so v3, v1 from before has become v1, v3.
  EXPECT_EQ(f.list(f.impl()->m_activationIds), (std::vector<OdDbObjectId>{f.v2, f.v1, f.v3, v4}));
}

// A new block rebuilds the lists at the next query; the former active viewport stays first only
// when the new block holds it.
TEST(LayoutViewportLists, ANewBlockRebuildsTheLists) {
  ViewportsFixture f;
  const OdDbObjectId otherBlock = f.layoutBlock(u"Layout2");
  const OdDbObjectId w1 = f.addViewport(otherBlock);
  const OdDbObjectId w2 = f.addViewport(otherBlock);
  f.layout(u"Layout1")->setBlockTableRecordId(otherBlock);
  // This query has to come before the raw list is read, because setting the block only marks the
  // lists for rebuilding. v3 is not in the new block, so w1 takes first place.
  EXPECT_EQ(f.layout(u"Layout1", OdDb::kForRead)->getFirstViewportId(), w1);
  EXPECT_EQ(f.list(f.impl()->m_activationIds), (std::vector<OdDbObjectId>{w1, w2}));
  f.layout(u"Layout1")->setActiveViewport(w2);
  // Setting the same block again leads to a rebuild as well. This time the active w2 belongs to
  // the block and stays in front.
  f.layout(u"Layout1")->setBlockTableRecordId(otherBlock);
  EXPECT_EQ(f.layout(u"Layout1", OdDb::kForRead)->findActiveViewportId(), w2);
  // The model layout keeps no lists and answers the "*Active" record.
  const OdDbLayoutPtr model = f.layout(u"Model", OdDb::kForRead);
  EXPECT_EQ(model->findActiveViewportId(), f.database->activeViewportId());
  EXPECT_TRUE(model->getViewportArray().isEmpty());
}

// The rebuild of DXF: by the numbers and statuses the viewports were read with; the active
// viewport of group 331 first. Other entities between the viewports (over several pages of the
// block's list) and erased viewports are passed over.
TEST(LayoutViewportLists, DxfRebuildOrdersByTheReadNumbers) {
  ViewportsFixture f;
  const auto appendLines = [&] {
    for (int line = 0; line < 20; ++line)
      OdDbBlockTableRecord::cast(f.paperId.openObjectOrThrow(OdDb::kForWrite))
          ->appendEntity(OdDbLine::createObject().get());
  };
  appendLines();
  const OdDbObjectId v4 = f.addViewport(f.paperId);
  appendLines();
  const OdDbObjectId erased = f.addViewport(f.paperId);
  f.viewport(erased, OdDb::kForWrite)->erase();
  appendLines();
  const OdDbObjectId ids[] = {f.v1, f.v2, f.v3, v4};
  // Numbers and statuses belong to v1, v2, v3 and v4 in turn. The numbers 1 and 2 come first, then
  // -1, then 0, which gives v3, v1, v4, v2. The statuses go 0, 1, 2 and then -1, which gives v3,
  // v4, v2, v1.
  const OdInt16 numbers[] = {2, 0, 1, -1};
  const OdInt16 statuses[] = {-1, 2, 0, 1};
  for (int i = 0; i < 4; ++i) {
    OdDbViewportImpl* viewport = OdDbViewportImpl::getImpl(f.viewport(ids[i], OdDb::kForWrite));
    viewport->m_readNumber = numbers[i];
    viewport->m_readStatus = statuses[i];
  }
  const OdDbLayoutPtr layout = f.layout(u"Layout1");
  OdDbLayoutImpl* impl = OdDbLayoutImpl::getImpl(layout);
  // Drops what the fixture has built, the active v3 included, so the first rebuild can go by the
  // numbers and statuses alone.
  impl->resetViewportLists();
  oddbRebuildViewportListsFromEntities(layout);
  EXPECT_EQ(f.list(impl->m_viewportIds), (std::vector<OdDbObjectId>{f.v3, f.v1, v4, f.v2}));
  EXPECT_EQ(f.list(impl->m_activationIds), (std::vector<OdDbObjectId>{f.v3, v4, f.v2, f.v1}));
  impl->m_activationIds.clear();
  // Stands for a file that named v2 as its active viewport. v2 moves to the front although its
  // status would put it third, and the others keep their order.
  impl->m_activationIds.append(f.v2);
  oddbRebuildViewportListsFromEntities(layout);
  EXPECT_EQ(f.list(impl->m_activationIds), (std::vector<OdDbObjectId>{f.v2, f.v3, v4, f.v1}));
}

// The rebuild from the VX table of older files: the table's records in order, the chain from the
// current record for the activation list; a chain longer than the table resets the lists.
TEST(LayoutViewportLists, VxRebuildFollowsTheChain) {
  ViewportsFixture f;
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(f.database);
  const OdDbVXTablePtr table =
      OdDbVXTable::cast(databaseImpl->m_vxTableId.openObjectOrThrow(OdDb::kForWrite));
  std::vector<OdDbVXTableRecordPtr> records;
  // Four records for three viewports: v1 has the first record and the second, and the first is the
  // one the rebuild leaves out. If it were counted, v1 would be listed twice.
  for (const OdDbObjectId& viewport : {f.v1, f.v1, f.v2, f.v3}) {
    const OdDbVXTableRecordPtr record = OdDbVXTableRecord::createObject();
    table->add(record);
    record->setViewportId(viewport);
    records.push_back(record);
  }
  // The first record is left out; the chain runs 3 -> 1 -> 2.
  records[3]->setNextRecordId(records[1]->objectId());
  records[1]->setNextRecordId(records[2]->objectId());
  // The last record names itself as its successor, and that ends the chain without an error.
  records[2]->setNextRecordId(records[2]->objectId());
  // The chain starts here, so the activation list begins with v3 and goes on to v1 and v2, while
  // the viewport list keeps the order of the table.
  databaseImpl->m_vxFirstRecordId = records[3]->objectId();
  const OdDbLayoutPtr layout = f.layout(u"Layout1");
  OdDbLayoutImpl* impl = OdDbLayoutImpl::getImpl(layout);
  oddbRebuildViewportListsFromVxTable(layout, f.database);
  EXPECT_EQ(f.list(impl->m_viewportIds), (std::vector<OdDbObjectId>{f.v1, f.v2, f.v3}));
  EXPECT_EQ(f.list(impl->m_activationIds), (std::vector<OdDbObjectId>{f.v3, f.v1, f.v2}));

  // A cycle is longer than the table: error 169, swallowed, and the lists reset.
  records[2]->setNextRecordId(records[3]->objectId());
  oddbRebuildViewportListsFromVxTable(layout, f.database);
  EXPECT_TRUE(impl->m_viewportIds.isEmpty());
  // A reset activation list is not empty: it holds one null id in the place of the active
  // viewport. Code that takes its first entry has to expect that.
  EXPECT_EQ(f.list(impl->m_activationIds), (std::vector<OdDbObjectId>{OdDbObjectId()}));

  // Without a current record the activation list is the viewport list.
  databaseImpl->m_vxFirstRecordId = OdDbObjectId();
  oddbRebuildViewportListsFromVxTable(layout, f.database);
  // The records still form the cycle, but without a first record the chain is not walked, so the
  // rebuild succeeds.
  EXPECT_EQ(f.list(impl->m_activationIds), (std::vector<OdDbObjectId>{f.v1, f.v2, f.v3}));
}

// An annotative entity exploded with TILEMODE off is drawn for the paper layout's active viewport;
// other entities, or TILEMODE on, for none.
TEST(LayoutViewportLists, ExplodingAnnotativeEntitiesTakesTheActiveViewport) {
  // Notes the viewport in force at the moment an entity is drawn, then lets the base class make
  // the pieces. Reading it after the explosion could not show what the entity was drawn with.
  struct Drawer : OdGiDrawObjectForExplode {
    void drawEntity(const OdDbEntity* entity) override {
      drawnFor = viewportObjectId();
      OdGiDrawObjectForExplode::drawEntity(entity);
    }
    OdDbStub* drawnFor = nullptr;
  };
  ViewportsFixture f;
  const auto addLine = [&] {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    OdDbBlockTableRecord::cast(f.database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(line.get());
    return line;
  };
  const OdDbLinePtr plain = addLine();
  const OdDbLinePtr annotative = addLine();
  OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(annotative.get());
  // The manager has to exist before a submanager can be added to it. One entry in the collection
  // of annotation scales is enough to make this line count as annotative.
  impl->createContextDataManager();
  auto* contexts = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
  contexts->addContextData(OdDbAnnotScaleObjectContextData::createObject().get());
  impl->contextDataManager()->addSubManager(contexts);

  // One drawer for all: each explosion sets its viewport anew.
  OdStaticRxObject<Drawer> drawer;
  // Explodes, checks that one piece came out, and gives the viewport that was seen during drawing.
  // The piece count also guards against a null result that merely means nothing was drawn.
  const auto drawnFor = [&drawer](const OdDbEntity* entity) {
    OdRxObjectPtrArray made;
    EXPECT_EQ(drawer.explode(entity, made), eOk);
    EXPECT_EQ(made.length(), 1u);
    return OdDbObjectId(drawer.drawnFor);
  };
  // TILEMODE is still on, so the annotative line gets no viewport either. Turning it off makes
  // Layout1 the active layout, whose active viewport is v3.
  EXPECT_EQ(drawnFor(annotative.get()), OdDbObjectId());
  f.database->setTILEMODE(false);
  EXPECT_EQ(drawnFor(annotative.get()), f.v3);
  // Drawn after the annotative line with the same drawer: a viewport left over from the explosion
  // before would show up here.
  EXPECT_EQ(drawnFor(plain.get()), OdDbObjectId());
}

// Suns: a viewport record gets a new one; the overall viewport of the current paper layout a new
// one; another viewport a copy of the model view's.
TEST(LayoutViewportLists, SunsForRecordsAndViewports) {
  ViewportsFixture f;
  const OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::cast(
      f.database->activeViewportId().openObjectOrThrow(OdDb::kForRead));
  // The record may have a sun already, and either way it has one afterwards. The copy made for v2
  // below needs this sun as its source.
  if (active->sunId().isNull())
    oddbEnsureSun(active);
  const OdDbObjectId modelSun = active->sunId();
  ASSERT_FALSE(modelSun.isNull());
  EXPECT_FALSE(OdDbSun::cast(modelSun.openObjectOrThrow()).isNull());
  // The sun belongs to the view that uses it. The same is checked for the copy, whose owner is v2
  // and not the record.
  EXPECT_EQ(modelSun.openObjectOrThrow()->ownerId(), active->objectId());

  // Makes Layout1 the current paper layout, so that v1 counts as its overall viewport and v2 as an
  // ordinary one.
  f.database->setTILEMODE(false);
  oddbEnsureSun(f.viewport(f.v1));
  oddbEnsureSun(f.viewport(f.v2));
  const OdDbObjectId overallSun = f.viewport(f.v1)->sunId();
  const OdDbObjectId copiedSun = f.viewport(f.v2)->sunId();
  ASSERT_FALSE(overallSun.isNull());
  ASSERT_FALSE(copiedSun.isNull());
  // A different id: the viewport gets its own copy and does not point to the sun of the model
  // view.
  EXPECT_NE(copiedSun, modelSun);
  EXPECT_EQ(copiedSun.openObjectOrThrow()->ownerId(), f.v2);
  // A viewport that has a sun keeps it.
  oddbEnsureSun(f.viewport(f.v2));
  EXPECT_EQ(f.viewport(f.v2)->sunId(), copiedSun);
  // Goes by the layout and not by a viewport: it finds the active one, v3, which has had no sun
  // made for it so far.
  oddbEnsureActiveViewportSun(f.layout(u"Layout1", OdDb::kForRead));
  EXPECT_FALSE(f.viewport(f.v3)->sunId().isNull());
}

// --- LayoutUpdater ---

// The header variables the layouts mirror go straight into the model layout or the layout of the
// paper-space block; other layouts are left alone.
TEST(LayoutUpdater, HeaderVariablesReachTheCurrentLayouts) {
  LayoutFixture f;
  const OdGePoint3d point(1, 2, 3);
  const OdGePoint2d flat(4, 5);
  // One header variable: the call that sets it, whether it belongs to the model layout or the
  // paper one, and a test that tells whether a given layout has taken the value.
  struct Row {
    const char* variable;
    std::function<void()> set;
    bool model;
    std::function<bool(const OdDbLayout*)> took;
  };
  const auto limits = [](const OdDbLayout* layout, bool maximum) {
    return maximum ? layout->getLimitsMax() : layout->getLimitsMin();
  };
  const auto extents = [](const OdDbLayout* layout, bool maximum) {
    OdGePoint3d minPoint, maxPoint;
    layout->getExtents(minPoint, maxPoint);
    return maximum ? maxPoint : minPoint;
  };
  OdDbDatabase* db = f.database;
  // The model rows have to stay ahead of the paper rows. Both groups use the same values, so if
  // PINSBASE had already put the point into Layout1, the INSBASE row would find it there and fail.
  const Row rows[] = {
      {"INSBASE", [&] { db->setINSBASE(point); }, true,
       [&](const OdDbLayout* l) { return l->getInsertionBase() == point; }},
      {"EXTMIN", [&] { db->setEXTMIN(point); }, true,
       [&](const OdDbLayout* l) { return extents(l, false) == point; }},
      {"EXTMAX", [&] { db->setEXTMAX(point); }, true,
       [&](const OdDbLayout* l) { return extents(l, true) == point; }},
      {"LIMMIN", [&] { db->setLIMMIN(flat); }, true,
       [&](const OdDbLayout* l) { return limits(l, false) == flat; }},
      {"LIMMAX", [&] { db->setLIMMAX(flat); }, true,
       [&](const OdDbLayout* l) { return limits(l, true) == flat; }},
      {"LIMCHECK", [&] { db->setLIMCHECK(1); }, true,
       [&](const OdDbLayout* l) { return l->getLimCheck(); }},
      {"PINSBASE", [&] { db->setPINSBASE(point); }, false,
       [&](const OdDbLayout* l) { return l->getInsertionBase() == point; }},
      {"PLIMCHECK", [&] { db->setPLIMCHECK(1); }, false,
       [&](const OdDbLayout* l) { return l->getLimCheck(); }},
      {"PEXTMIN", [&] { db->setPEXTMIN(point); }, false,
       [&](const OdDbLayout* l) { return extents(l, false) == point; }},
      {"PEXTMAX", [&] { db->setPEXTMAX(point); }, false,
       [&](const OdDbLayout* l) { return extents(l, true) == point; }},
      {"PLIMMIN", [&] { db->setPLIMMIN(flat); }, false,
       [&](const OdDbLayout* l) { return limits(l, false) == flat; }},
      {"PLIMMAX", [&] { db->setPLIMMAX(flat); }, false,
       [&](const OdDbLayout* l) { return limits(l, true) == flat; }},
      {"PSLTSCALE", [&] { db->setPSLTSCALE(0); }, false,
       [&](const OdDbLayout* l) { return !l->getPsLtScale(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.variable);
    row.set();
    // The layout is opened after the variable is set and closed with the statement, so the next
    // row can write to it again.
    EXPECT_TRUE(row.took(f.layout(row.model ? u"Model" : u"Layout1", OdDb::kForRead)));
    // The layout that must not have changed: Layout1 for a model variable, and Layout2, whose
    // block is not paper space, for a paper one.
    EXPECT_FALSE(row.took(f.layout(row.model ? u"Layout1" : u"Layout2", OdDb::kForRead)));
  }
  // PUCSNAME takes a UCS record.
  OdDbUCSTableRecordPtr ucs = OdDbUCSTableRecord::createObject();
  ucs->setName(OdString(u"Front"));
  const OdDbObjectId ucsId = oddbSymbolTableAdd(f.database->getUCSTableId(), ucs.get());
  ucs.release();
  f.database->setPUCSNAME(ucsId);
  EXPECT_EQ(f.layout(u"Layout1", OdDb::kForRead)->namedUcsId(), ucsId);
  EXPECT_EQ(oddbGetLayoutUpdater(), OdDbLayoutUpdater::instance());
}

// --- LayoutFiling ---

// What the DWG record holds by filer and release: a file filer writes the last active viewport and
// the viewports not erased; other filers both lists whole; a purge filer the block as a hard
// pointer.
TEST(LayoutFiling, DwgRecordByFilerAndRelease) {
  ViewportsFixture f;
  // The lists keep the entry of the erased v2. That is what sets the filers apart: two viewports
  // in the file record, three in the copy.
  f.viewport(f.v2, OdDb::kForWrite)->erase();
  const OdDbLayoutPtr layout = f.layout(u"Layout1", OdDb::kForRead);
  using K = OdTestFilerValueKind;
  // Gives the layout's own values without those of the plot settings. The base class writes its
  // part into a filer of its own, and that many values are cut from the front of the full record,
  // so the checks don't depend on how long the base part is.
  const auto layoutPart = [&](OdDb::FilerType type, OdDb::DwgVersion version) {
    const OdTestDwgFilerPtr settings = OdTestDwgFiler::create(type, version, f.database);
    layout->OdDbPlotSettings::writeDwgFields(settings);
    const OdTestDwgFilerPtr out = OdTestDwgFiler::create(type, version, f.database);
    layout->writeDwgFields(out);
    return std::vector<OdTestFilerValue>(out->values().begin() + settings->values().size(),
                                         out->values().end());
  };
  const auto kinds = [](const std::vector<OdTestFilerValue>& values) {
    std::vector<K> result;
    for (const OdTestFilerValue& value : values)
      result.push_back(value.kind);
    return result;
  };
  // The values between the leading fields and the viewport lists, the same for the releases and
  // filers compared here.
  const std::vector<K> middle = {K::Point3d,  K::Point2d,  K::Point2d,       K::Point3d,
                                 K::Vector3d, K::Vector3d, K::Double,        K::Int16,
                                 K::Point3d,  K::Point3d,  K::HardPointerId, K::HardPointerId};
  // The last id is the last active viewport, which a file filer writes on its own. A copy filer
  // leaves it out.
  std::vector<K> file2000 = {K::String, K::SoftPointerId, K::Int32, K::Int16, K::SoftPointerId};
  file2000.insert(file2000.end(), middle.begin(), middle.end());
  EXPECT_EQ(kinds(layoutPart(OdDb::kFileFiler, OdDb::kAC1015)), file2000);

  const std::vector<OdTestFilerValue> file2004 = layoutPart(OdDb::kFileFiler, OdDb::kAC1018);
  // The later release adds three values behind the older record: a count of 2 and the ids of v1
  // and v3.
  ASSERT_EQ(file2004.size(), file2000.size() + 3);
  EXPECT_EQ(file2004[4].id, f.v3);
  EXPECT_EQ(file2004[file2000.size()].integer, 2);
  EXPECT_EQ(file2004[file2000.size() + 1].id, f.v1);
  EXPECT_EQ(file2004[file2000.size() + 2].id, f.v3);

  const std::vector<OdTestFilerValue> copy = layoutPart(OdDb::kCopyFiler, OdDb::kAC1027);
  // One value less, the last active viewport, and eight more: two lists, each a count of 3 with
  // three ids. The second count therefore lies four places behind the first, and the id after it
  // is the active v3.
  ASSERT_EQ(copy.size(), file2000.size() - 1 + 8);
  EXPECT_EQ(copy[file2000.size() - 1].integer, 3);
  EXPECT_EQ(copy[file2000.size() + 3].integer, 3);
  EXPECT_EQ(copy[file2000.size() + 4].id, f.v3);

  // The second value is the block. The file record above has it as a soft pointer, but here it is
  // a hard one, so that a purge sees the block as referenced.
  EXPECT_EQ(layoutPart(OdDb::kPurgeFiler, OdDb::kAC1027)[1].kind, K::HardPointerId);
}

// Writes the values again into a new filer of the same kind, the value at `replaced` changed.
OdTestDwgFilerPtr replay(const OdTestDwgFiler* source, std::size_t replaced, OdInt64 integer) {
  const OdTestDwgFilerPtr copy =
      OdTestDwgFiler::create(source->filerType(), source->dwgVersion(), source->database());
  using K = OdTestFilerValueKind;
  // The replacement reaches integer and boolean values alone. Reals, strings, points, vectors and
  // ids are copied as they are, so an index that hits one of those changes nothing.
  for (std::size_t i = 0; i < source->values().size(); ++i) {
    const OdTestFilerValue& value = source->values()[i];
    const OdInt64 number = i == replaced ? integer : value.integer;
    switch (value.kind) {
    case K::Bool:
      copy->writeBool(number != 0);
      break;
    case K::Int8:
      copy->writeInt8(OdInt8(number));
      break;
    case K::UInt8:
      copy->writeUInt8(OdUInt8(number));
      break;
    case K::Int16:
      copy->writeInt16(OdInt16(number));
      break;
    case K::Int32:
      copy->writeInt32(OdInt32(number));
      break;
    case K::Double:
      copy->writeDouble(value.reals[0]);
      break;
    case K::String:
      copy->writeString(value.text);
      break;
    case K::Point2d:
      copy->writePoint2d(OdGePoint2d(value.reals[0], value.reals[1]));
      break;
    case K::Point3d:
      copy->writePoint3d(OdGePoint3d(value.reals[0], value.reals[1], value.reals[2]));
      break;
    case K::Vector2d:
      copy->writeVector2d(OdGeVector2d(value.reals[0], value.reals[1]));
      break;
    case K::Vector3d:
      copy->writeVector3d(OdGeVector3d(value.reals[0], value.reals[1], value.reals[2]));
      break;
    case K::SoftPointerId:
      copy->writeSoftPointerId(value.id);
      break;
    case K::HardPointerId:
      copy->writeHardPointerId(value.id);
      break;
    case K::HardOwnershipId:
      copy->writeHardOwnershipId(value.id);
      break;
    default:
      // A kind without a case would be dropped and every value after it read one place too early,
      // so it fails the test here.
      ADD_FAILURE() << "value kind " << int(value.kind);
    }
  }
  return copy;
}

// Reading: from AC1018 a file gives the viewports and the last active one first when it is
// listed; an undo filer keeps erased ids; a negative count fails the read.
TEST(LayoutFiling, DwgReadBuildsTheActivationList) {
  ViewportsFixture f;
  // A viewport of another layout, used as a last active one that the record's own list does not
  // hold.
  const OdDbObjectId d = f.addViewport(f.layoutBlock(u"Layout2"));
  struct Row {
    const char* what;
    OdDbObjectId lastActive;
    std::vector<OdDbObjectId> activation;
  };
  const Row rows[] = {{"listed", f.v2, {f.v2, f.v1, f.v3}},
                      {"not listed", d, {f.v1, f.v2, f.v3}},
                      {"none", OdDbObjectId(), {f.v1, f.v2, f.v3}}};
  // Layouts outside the database: the object base files no reactors, and the lists stay as set.
  const auto fileRecord = [&](const OdDbObjectId& lastActive) {
    // Builds a record with a chosen last active viewport by filling the lists by hand, and returns
    // the filer without rewinding it.
    const OdDbLayoutPtr source = OdDbLayout::createObject();
    OdDbLayoutImpl* impl = OdDbLayoutImpl::getImpl(source);
    // Starts from an empty array, so that the three ids below are the whole list.
    impl->m_viewportIds = OdDbObjectIdArray();
    for (const OdDbObjectId& id : {f.v1, f.v2, f.v3})
      impl->m_viewportIds.append(id);
    impl->m_activationIds = impl->m_viewportIds;
    // The first entry of the activation list is what a file filer writes as the last active
    // viewport, even if it is null or not among the listed viewports.
    impl->m_activationIds.insertAt(0, lastActive);
    // A null entry that has to be left out when the record is written: the record still ends with
    // a count and three ids.
    impl->m_viewportIds.append(OdDbObjectId());
    const OdTestDwgFilerPtr out =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, f.database);
    source->writeDwgFields(out);
    return out;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdTestDwgFilerPtr out = fileRecord(row.lastActive);
    // The filer stands at its end after writing, so it has to go back before it can be read.
    out->rewind();
    const OdDbLayoutPtr read = OdDbLayout::createObject();
    ASSERT_EQ(read->readDwgFields(out), eOk);
    OdDbLayoutImpl* impl = OdDbLayoutImpl::getImpl(read);
    EXPECT_EQ(f.list(impl->m_viewportIds), (std::vector<OdDbObjectId>{f.v1, f.v2, f.v3}));
    // A listed last active viewport moves to the front, v1, v2, v3 becoming v2, v1, v3. One that
    // is not listed, or null, is ignored and does not enter the list.
    EXPECT_EQ(f.list(impl->m_activationIds), row.activation);
  }

  // The count of the file's viewports is checked before it sizes anything.
  const OdTestDwgFilerPtr out = fileRecord(f.v2);
  // The record ends with the count and its three ids, so the count is the fourth value from the
  // end. The check below makes sure that this place holds an integer.
  const std::size_t count = out->values().size() - 4;
  ASSERT_EQ(out->values()[count].kind, OdTestFilerValueKind::Int32);
  const OdTestDwgFilerPtr negative = replay(out, count, -1);
  EXPECT_EQ(odTestCodeOf([&] { OdDbLayout::createObject()->readDwgFields(negative); }),
            eObjectImproperlyRead);

  // An undo record restores erased ids.
  f.viewport(f.v2, OdDb::kForWrite)->erase();
  const OdDbLayoutPtr layout = f.layout(u"Layout1");
  // An undo filer takes both lists whole, unlike a file filer. Without the erased v2 in them,
  // undoing the erase would bring back a viewport that its layout does not list.
  const OdTestDwgFilerPtr undo =
      OdTestDwgFiler::create(OdDb::kUndoFiler, OdDb::kAC1027, f.database);
  layout->writeDwgFields(undo);
  undo->rewind();
  const OdDbLayoutPtr restored = OdDbLayout::createObject();
  ASSERT_EQ(restored->readDwgFields(undo), eOk);
  EXPECT_EQ(f.list(OdDbLayoutImpl::getImpl(restored)->m_viewportIds),
            (std::vector<OdDbObjectId>{f.v1, f.v2, f.v3}));
  // Restored as it was written, with v3 in front, and not ordered anew from the viewport list.
  EXPECT_EQ(f.list(OdDbLayoutImpl::getImpl(restored)->m_activationIds),
            (std::vector<OdDbObjectId>{f.v3, f.v1, f.v2}));
}

// The DXF record: its groups in order (the model layout's active viewport is the "*Active"
// record), and reading it back.
// A viewport's frozen-layer count that is negative or larger than the references left fails the
// read of the object; it never sizes an allocation.
TEST(ViewportFiling, DamagedFrozenLayerCountFailsTheRead) {
  LayoutFixture f;
  const OdDbObjectId id = f.addViewport(f.layoutBlock(u"Layout1"));
  const OdDbViewportPtr viewport = f.viewport(id, OdDb::kForWrite);
  // One frozen layer, so that the record has a count of exactly 1 that the search below can
  // recognise.
  OdDbObjectIdArray layers;
  layers.append(f.database->getLayerZeroId());
  viewport->freezeLayersInViewport(layers);
  // The entity part is written on its own to learn its length. The search for the count starts
  // behind it, so that an integer of the base class cannot be taken for it.
  const OdTestDwgFilerPtr entity =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, f.database);
  viewport->OdDbEntity::writeDwgFields(entity);
  const OdTestDwgFilerPtr out = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, f.database);
  viewport->writeDwgFields(out);
  std::size_t count = entity->values().size();
  // The count is the first 32-bit integer among the viewport's own values. The loop stops at the
  // end of the record, and the checks below then fail instead of damaging some other value.
  while (count < out->values().size() && out->values()[count].kind != OdTestFilerValueKind::Int32)
    ++count;
  ASSERT_LT(count, out->values().size());
  ASSERT_EQ(out->values()[count].integer, 1);
  // The second value, 2147483647, passes a test for negative numbers and has to be stopped by the
  // number of references in the record, which is 1.
  for (const OdInt64 damaged : {OdInt64(-1), OdInt64(0x7FFFFFFF)}) {
    const OdTestDwgFilerPtr bad = replay(out, count, damaged);
    const OdDbViewportPtr read = OdDbViewport::createObject();
    f.database->addObject(read.get());
    EXPECT_EQ(odTestCodeOf([&] { read->readDwgFields(bad); }), eObjectImproperlyRead) << damaged;
  }
}

TEST(LayoutFiling, DxfGroupsAndReadingBack) {
  ViewportsFixture f;
  const OdDbLayoutPtr layout = f.layout(u"Layout1");
  layout->setLimitsMax(OdGePoint2d(11, 8.5));
  const OdTestDxfFilerPtr out = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  layout->writeDxfFields(out);
  std::vector<int> codes = out->groupCodes();
  // Cuts off the plot settings' groups: they end with group 333 if it is there, and otherwise with
  // 149. What remains begins with 100, the marker of the layout's own part.
  codes.erase(codes.begin(), std::find(codes.begin(), codes.end(), 333) == codes.end()
                                 ? std::find(codes.begin(), codes.end(), 149) + 1
                                 : std::find(codes.begin(), codes.end(), 333) + 1);
  EXPECT_EQ(codes,
            (std::vector<int>{100, 1, 70, 71, 10, 11, 12, 14, 15, 146, 13, 16, 17, 76, 330, 331}));
  // The layout's groups follow the plot settings' (which have a group 1 of their own).
  const auto group = [&](int code) {
    // Searches from the end, so that for a code used by both parts the layout's own item is found
    // and not that of the plot settings.
    for (auto item = out->items().rbegin(); item != out->items().rend(); ++item) {
      if (item->groupCode == code)
        return *item;
    }
    return OdTestFilerValue();
  };
  EXPECT_EQ(group(331).id, f.v3);
  EXPECT_EQ(group(1).text, OdString(u"Layout1"));

  const OdTestDxfFilerPtr model =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  f.layout(u"Model", OdDb::kForRead)->writeDxfFields(model);
  bool activeRecord = false;
  // The matching item may stand anywhere in the record, so the answer is gathered over the whole
  // of it.
  for (const OdTestFilerValue& item : model->items())
    activeRecord |= item.groupCode == 331 && item.id == f.database->activeViewportId();
  EXPECT_TRUE(activeRecord);

  // Read back into a layout of the same block: the fields, and the lists from the block with the
  // active viewport of group 331 first.
  out->rewind();
  // Layout2's object takes over the record of Layout1. Reading sets the name directly, so
  // "Layout1" is accepted here although setLayoutName would refuse it as taken.
  const OdDbLayoutPtr read = f.layout(u"Layout2");
  ASSERT_EQ(read->readDxfFields(out), eOk);
  EXPECT_EQ(read->getLayoutName(), OdString(u"Layout1"));
  EXPECT_EQ(read->getLimitsMax(), OdGePoint2d(11, 8.5));
  EXPECT_EQ(read->getBlockTableRecordId(), f.paperId);
  // The viewport list comes from the block, where v1 stands first. Just v3's place in front comes
  // from the record.
  EXPECT_EQ(f.list(OdDbLayoutImpl::getImpl(read)->m_activationIds)[0], f.v3);
  EXPECT_EQ(OdDbLayoutImpl::getImpl(read)->m_viewportIds.length(), 3u);
}

// R14 and older files keep a layout's block through an xrecord "ACAD_LAYOUTSELFREF" in the
// block's extension dictionary, which the load removes again.
TEST(LayoutFiling, SelfReferenceOfOldReleases) {
  LayoutFixture f;
  const OdDbLayoutPtr layout = f.layout(u"Layout2");
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(layout);
  const OdDbObjectId blockId = layout->getBlockTableRecordId();
  // Calls the save step on its own, without writing a file, so that what it leaves in the drawing
  // can be looked at before the load step takes it away.
  impl->decomposeForSave(layout, OdDb::kDwg, OdDb::kAC1014);
  {
    // The braces close the block, its dictionary and the record before the block is opened for
    // write and the load step removes the record.
    const OdDbObjectPtr block = blockId.openObjectOrThrow();
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(block->extensionDictionary().openObjectOrThrow());
    const OdDbXrecordPtr record =
        OdDbXrecord::cast(dictionary->openEntryByName(OdString(u"ACAD_LAYOUTSELFREF")).get());
    ASSERT_FALSE(record.isNull());
    const OdResBufPtr chain = record->getResBufChain();
    // Group 340 is a hard pointer; the record names the very block whose dictionary it lies in.
    EXPECT_EQ(chain->groupCode(), 340);
    EXPECT_EQ(chain->getObjectId(f.database), blockId);
  }
  // Clears the link from block to layout, so that the link found after the load step must have
  // been made by it.
  OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite))
      ->setLayoutId(OdDbObjectId());
  impl->composeForLoad(layout, OdDb::kDwg, OdDb::kAC1014, nullptr);
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrThrow());
  // The whole extension dictionary is gone, not just the record: it is not left behind empty.
  EXPECT_TRUE(block->extensionDictionary().isNull());
  EXPECT_EQ(block->getLayoutId(), layout->objectId());
}

// The audit: an overall viewport that is not in the layout's block resets the lists; a model
// type flag that does not fit the block is set or cleared.
TEST(LayoutFiling, AuditChecksTheOverallViewportAndTheModelFlag) {
  ViewportsFixture f;
  const OdDbObjectId foreign = f.addViewport(f.layoutBlock(u"Layout2"));
  const OdDbLayoutPtr layout = f.layout(u"Layout1");
  // Written straight into the list, because the public calls would not put a viewport of another
  // block there. The first entry is the overall viewport.
  OdDbLayoutImpl::getImpl(layout)->m_viewportIds[0] = foreign;
  OdTestAuditInfo audit;
  // In fix mode the audit repairs what it reports, and the checks below look at both the report
  // and the repaired state.
  audit.setFixMode(true);
  layout->audit(&audit);
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value,
            OdString(u"Overall Viewport Id ") + oddbFormatObjectId(foreign));
  EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Invalid"));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Updated"));
  // The audit empties the list and does not fill it. The next query rebuilds it from the block and
  // finds v1 again.
  EXPECT_TRUE(OdDbLayoutImpl::getImpl(layout)->m_viewportIds.isEmpty());
  EXPECT_EQ(layout->getFirstViewportId(), f.v1);

  struct Row {
    const OdChar* layout;
    bool flag;
    const OdChar* repair;
  };
  // Each row gives a layout the wrong flag for its block: Model without it, a paper layout with
  // it. The last text is the repair the audit should report.
  const Row rows[] = {{u"Model", false, u"Set to True"}, {u"Layout2", true, u"Set to False"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.layout).ansiChars());
    const OdDbLayoutPtr checked = f.layout(row.layout);
    checked->setModelLayout(row.flag);
    OdTestAuditInfo check;
    check.setFixMode(true);
    checked->audit(&check);
    // One error, so the wrong flag does not set off complaints from the other checks of the
    // layout.
    ASSERT_EQ(check.m_errors.size(), 1u);
    EXPECT_EQ(check.m_errors[0].value, OdString(u"Layout has invalid ModelType flag"));
    EXPECT_EQ(check.m_errors[0].defaultValue, OdString(row.repair));
    // The repair turns the flag to the opposite of what the row had set, which is the value that
    // fits the block.
    EXPECT_EQ(checked->isModelLayout(), !row.flag);
  }
}

} // namespace
