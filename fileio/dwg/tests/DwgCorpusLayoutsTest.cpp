/*
 * Checks the layouts that real drawings hold once read: their names and tab order, their plot
 * settings, their viewports and their tie to model space. Where a test needs the layouts as a
 * list, layoutsOf reads the layout dictionary into rows sorted by tab, and tabsOf turns the rows
 * into strings that compare in one step. The activation test looks its layout up by name instead
 * and compares the viewports before and after the switch. Each test declares its scope before the
 * database, so the host that read the drawing is destroyed after it.
 */
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "fileio/dwg/tests/DwgCheckTable.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace dwg_test;

// Name and tab are copied out beside the layout, so sorting and comparing rows need not go back to
// the object. The row's pointer keeps the layout at hand for the checks that follow.
struct LayoutRow {
  std::string name;
  OdInt32 tabOrder;
  OdDbLayoutPtr layout;
};

// The layouts of the drawing's dictionary in tab order.
std::vector<LayoutRow> layoutsOf(OdDbDatabase* database) {
  std::vector<LayoutRow> rows;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrThrow());
  for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->atEnd(); it->advance()) {
    const OdDbLayoutPtr layout = OdDbLayout::cast(it->entryId().openObjectOrThrow());
    // An entry that is not read as a layout is skipped, so it shows up as a missing tab in the
    // lists the tests compare.
    if (layout.isNull())
      continue;
    rows.push_back(
        {std::string(layout->getLayoutName().ansiChars()), layout->getTabOrder(), layout});
  }
  // The dictionary's own order need not be the tab order. Rows with equal tabs may end up in
  // either order.
  std::sort(rows.begin(), rows.end(),
            [](const LayoutRow& a, const LayoutRow& b) { return a.tabOrder < b.tabOrder; });
  return rows;
}

// The class an object stands for, a proxy's too.
std::string dataClassName(const OdDbObject* object) {
  OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
  return (original ? original : object->getRxClass())->name().ansiChars();
}

// Joins tab and name, as in "1 Layout1", so one comparison covers the number, the name and the
// order, and a failure prints the whole list.
std::vector<std::string> tabsOf(const std::vector<LayoutRow>& rows) {
  std::vector<std::string> tabs;
  for (const LayoutRow& row : rows)
    tabs.push_back(std::to_string(row.tabOrder) + " " + row.name);
  return tabs;
}

// The 2004 sample: its layouts with their page set-ups, every plot settings and layout object
// read as its class, and no object read improperly.
TEST(DwgCorpusLayouts, Sample2004HasItsPageSetups) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1018.dwg"));
  const std::vector<LayoutRow> layouts = layoutsOf(database);
  EXPECT_EQ(tabsOf(layouts),
            (std::vector<std::string>{"0 Model", "1 Layout1", "2 Layout2", "3 MyLayout"}));
  // The rows are indexed up to 3 below, so a wrong count must stop the test here.
  ASSERT_EQ(layouts.size(), 4u);
  // A plain pointer into the row: it is good only as long as the layouts vector lives.
  const OdDbLayout* layout1 = layouts[1].layout;
  EXPECT_EQ(layout1->plotDeviceName(), OdString(u"None"));
  EXPECT_EQ(layout1->canonicalMediaName(), OdString(u"Letter_(8.50_x_11.00_Inches)"));
  double left = 0, bottom = 0, right = 0, top = 0;
  layout1->paperMargins(left, bottom, right, top);
  // The margins are in millimetres: a quarter of an inch is 0.25 × 25.4 = 6.35.
  for (double margin : {left, bottom, right, top})
    EXPECT_NEAR(margin, 6.35, 1e-4);
  double width = 0, height = 0;
  layout1->paperSize(width, height);
  // The paper named in inches above comes back in millimetres: 8.5 × 25.4 = 215.9 wide and 11 ×
  // 25.4 = 279.4 high. The quarter turn set for the plot does not swap the two.
  EXPECT_NEAR(width, 215.9, 1e-4);
  EXPECT_NEAR(height, 279.4, 1e-4);
  EXPECT_EQ(layout1->plotFlags(), 688);
  EXPECT_EQ(layout1->plotRotation(), OdDbPlotSettings::k90degrees);
  EXPECT_EQ(layout1->plotType(), OdDbPlotSettings::kLayout);
  EXPECT_EQ(layout1->standardScaleType(), OdDbPlotSettings::k1_1);
  const OdDbLayout* myLayout = layouts[3].layout;
  EXPECT_EQ(myLayout->plotDeviceName(), OdString(u"MON-MUR-09-PRINT (HP LaserJet Pro M148fdw)"));
  EXPECT_EQ(myLayout->canonicalMediaName(), OdString(u"A4"));
  EXPECT_TRUE(layouts[0].layout->isModelLayout());

  int settings = 0;
  for (const OdDbObjectId& id : allIds(database)) {
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, true);
    if (object.isNull())
      continue;
    // The name is that of the class the data belongs to. A proxy's own class name would match
    // neither string, and the proxy check inside would then never see one.
    const std::string name = dataClassName(object.get());
    if (name == "AcDbPlotSettings" || name == "AcDbLayout") {
      ++settings;
      EXPECT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy()) << name;
    }
  }
  EXPECT_GE(settings, 4);
  // Read after the loop, so that warnings raised while the objects were being opened are included.
  for (const auto& [code, id] : scope.host().m_warnings)
    EXPECT_NE(code, eObjectImproperlyRead);
}

// An R2000 drawing with eight layouts, their tabs as the file gives them.
TEST(DwgCorpusLayouts, PolyLine2DHasEightLayouts) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/PolyLine2D.dwg"));
  const std::vector<LayoutRow> layouts = layoutsOf(database);
  EXPECT_EQ(tabsOf(layouts), (std::vector<std::string>{"0 Model", "1 Layout1", "2 Layout2", "3 A4",
                                                       "4 A3", "5 A2", "6 A1", "7 A0"}));
  ASSERT_EQ(layouts.size(), 8u);
  // The tabs run from the small sheet to the large one, so the last tab is A0 and tab 3 is A4.
  EXPECT_EQ(layouts[7].layout->canonicalMediaName(), OdString(u"ISO_A0_(1189.00_x_841.00_MM)"));
  EXPECT_EQ(layouts[3].layout->canonicalMediaName(), OdString(u"ISO_A4_(210.00_x_297.00_MM)"));
}

// Activating a paper layout of the drawing: its viewports, read as viewports, stay as they are;
// the first is the overall one.
TEST(DwgCorpusLayouts, PolyLine2DActivatesA3WithItsOwnViewports) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/PolyLine2D.dwg"));
  OdDbObjectIdArray viewports;
  {
    // The layout is held only inside this block. It is released before the switch below, which
    // then does not meet a layout still open for reading.
    const OdDbLayoutPtr before =
        OdDbLayout::cast(database->findLayoutNamed(OdString(u"A3")).openObjectOrThrow().get());
    viewports = before->getViewportArray();
  }
  ASSERT_FALSE(viewports.isEmpty());
  database->setCurrentLayoutByName(OdString(u"A3"));
  // TILEMODE 0 means that a paper space layout is current, 1 that model space is.
  EXPECT_EQ(database->getTILEMODE(), 0);
  EXPECT_EQ(database->findActiveLayout(true), OdString(u"A3"));
  const OdDbLayoutPtr layout =
      OdDbLayout::cast(database->findLayoutNamed(OdString(u"A3")).openObjectOrThrow().get());
  const OdDbObjectIdArray after = layout->getViewportArray();
  // Both arrays are copied into vectors to compare them whole: the same ids in the same order,
  // with none added, lost or replaced by the switch.
  EXPECT_EQ(std::vector<OdDbObjectId>(after.begin(), after.end()),
            std::vector<OdDbObjectId>(viewports.begin(), viewports.end()));
  const OdDbViewportPtr overall = OdDbViewport::cast(after[0].openObjectOrThrow().get());
  ASSERT_FALSE(overall.isNull());
  // Number 1 belongs to the viewport that shows the sheet itself.
  EXPECT_EQ(overall->number(), 1);
}

// Every R13 to 2013 drawing of the corpus opens with a model layout and tabs numbered 0 to n - 1.
TEST(DwgCorpusLayouts, EveryDrawingHasAModelLayoutAndTabsInOrder) {
  CorpusScope scope;
  const std::set<std::string> releases = {"AC1012", "AC1014", "AC1015", "AC1018",
                                          "AC1021", "AC1024", "AC1027"};
  int drawings = 0;
  for (const DwgCheckRow& row : dwgCheckRows()) {
    // Rows of other releases are passed over, and one drawing is left out by its name.
    if (!releases.contains(row.magic) || row.file == "libredwg/2013/gh44-error.dwg")
      continue;
    SCOPED_TRACE(row.file);
    OdDbDatabasePtr database;
    ASSERT_EQ(
        errorCodeOf([&] { database = scope.host().readDrawingStream(corpusStream(row.file)); }),
        eOk);
    ++drawings;
    const std::vector<LayoutRow> layouts = layoutsOf(database);
    ASSERT_FALSE(layouts.empty());
    bool model = false;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      // Since the rows are sorted, tab and index must agree. Tabs 0, 1, 1 fail at index 2 and tabs
      // 0, 2 at index 1, so this catches repeats as well as gaps.
      EXPECT_EQ(layouts[i].tabOrder, OdInt32(i));
      // The model layout is known by its block, not by its name, and it may stand at any position.
      model |= layouts[i].layout->getBlockTableRecordId() == database->getModelSpaceId();
    }
    EXPECT_TRUE(model);
  }
  // Guards against a check table or filter that lets too few drawings through for the loop to mean
  // much.
  EXPECT_GT(drawings, 100);
}

} // namespace
