// The table content (its table style, cell style names, row heights and column widths, its own
// DXF section) and the cell style map, with the registrations of the classes that build on the
// linked table data.

#include "database/entities/tables/OdDbTableContent.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/tables/OdDbCellStyleMap.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace table_test;

// Drives table contents and cell style maps through their public calls and through DWG and DXF
// filers held in memory. The fixture supplies a drawing and the class registrations; the style
// name test first posts a table style to that drawing, because a content looks its cell style
// names up there. The filing tests write an object, rewind the filer and read into another object,
// then compare the styles in order. Failures take two forms, which the tests keep apart: an error
// that is thrown, turned into a code by odTestCodeOf, and a result that a read returns.
class TableContentTest : public ::testing::Test {
protected:
  // Posts a fresh table style under "Standard" and hands back its database id, which is the form
  // setTableStyle takes.
  OdDbObjectId postStyle() const {
    const OdDbTableStylePtr style = OdDbTableStyle::createObject();
    return style->postTableStyleToDb(drawing.database.get(), u"Standard");
  }

  // The members are built in this order and destroyed in reverse, so the scope outlives the
  // drawing, and the class registrations go before both.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
};

class TableContent : public TableContentTest {};
class CellStyleMap : public TableContentTest {
protected:
  // The cell styles of a new table style: "_DATA", "_TITLE", "_HEADER".
  OdArray<OdCellStyle> standardStyles() const {
    OdArray<OdCellStyle> styles;
    // The list is neither in id order nor in the order DXF uses, so a writer that just followed it
    // would be noticed. The first entry spells out the tuple type that the braces after it convert
    // to.
    for (const auto& [name, id, cellClass] :
         {std::tuple{u"_DATA", 3, 2}, {u"_TITLE", 1, 1}, {u"_HEADER", 2, 1}}) {
      OdCellStyle style;
      style.cellStyleName = name;
      style.cellStyleId = id;
      style.cellStyleClass = cellClass;
      style.cellStyleType = kOdCellStyleOfTableStyle;
      style.hasData = 1;
      // The title gets 6.0 and the two others 4.5; the line weights come to 75, 25 and 50 in list
      // order. Styles that trade places therefore differ in more than their names.
      style.contentFormat.textHeight = id == 1 ? 6.0 : 4.5;
      style.gridFormats[2].isPresent = true;
      style.gridFormats[2].lineWeight = 25 * id;
      styles.append(style);
    }
    return styles;
  }

  // Copies the names into standard strings, so that a whole list can be compared, order included,
  // in one expectation.
  static std::vector<std::string> namesOf(const OdArray<OdCellStyle>& styles) {
    std::vector<std::string> names;
    for (const OdCellStyle& style : styles)
      names.emplace_back(style.cellStyleName.ansiChars());
    return names;
  }
};

TEST_F(TableContent, ClassesRegisterWithTheirFilingData) {
  struct Row {
    OdRxClass* descriptor;
    OdRxClass* parent;
    const OdChar* name;
    const OdChar* dxfName;
    const OdChar* application;
    OdInt32 version;
    OdInt32 maintenance;
    OdUInt32 proxyFlags;
    OdUInt32 customFlags;
  };
  // The formatted layer has empty DXF and application names, unlike the three other classes. The
  // table alone has custom flags 0x83; the others have 128, which is 0x80, the high bit of that
  // same value.
  const std::vector<Row> rows = {
      {OdDbTable::classDescriptor(), OdDbBlockReference::classDescriptor(), u"AcDbTable",
       u"ACAD_TABLE", u"ObjectDBX Classes", 25, 0, 0x401, 0x83},
      {OdDbTableContent::classDescriptor(), OdDbFormattedTableData::classDescriptor(),
       u"AcDbTableContent", u"TABLECONTENT", u"ObjectDBX Classes", 25, 21, 0x480, 128},
      {OdDbFormattedTableData::classDescriptor(), OdDbLinkedTableData::classDescriptor(),
       u"AcDbFormattedTableData", u"", u"", 27, 25, 0x480, 128},
      {OdDbCellStyleMap::classDescriptor(), OdDbObject::classDescriptor(), u"AcDbCellStyleMap",
       u"CELLSTYLEMAP", u"ObjectDBX Classes", 27, 1, 0x480, 128},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    // The checks below dereference the descriptor, so a class that is not registered has to end
    // the test here.
    ASSERT_NE(row.descriptor, nullptr);
    EXPECT_EQ(row.descriptor->name(), row.name);
    EXPECT_EQ(row.descriptor->parentClass(), row.parent);
    EXPECT_EQ(row.descriptor->dxfClassName(), row.dxfName);
    EXPECT_EQ(row.descriptor->applicationName(), row.application);
    // No row expects -1, so a classVersion call that leaves its output argument untouched fails
    // the next check but one.
    OdInt32 maintenance = -1;
    EXPECT_EQ(row.descriptor->classVersion(&maintenance), row.version);
    EXPECT_EQ(maintenance, row.maintenance);
    EXPECT_EQ(row.descriptor->proxyFlags(), row.proxyFlags);
    EXPECT_EQ(row.descriptor->customFlags(), row.customFlags);
  }
  // The fixture has registered the table class already, and a second registration is refused with
  // an error.
  EXPECT_EQ(odTestCodeOf([] { OdDbTable::rxInit(); }), eExtendedError);
}

TEST_F(TableContent, CellStylesNeedATableStyle) {
  const OdDbTableContentPtr content = OdDbTableContent::createObject();
  content->setSize(3, 2);
  EXPECT_TRUE(content->tableStyle().isNull());
  EXPECT_EQ(content->cellStyle(1, 1), u"");
  // Without a table style, reading a cell style gives an empty name, but setting one throws, even
  // for a name that standard styles use.
  EXPECT_EQ(odTestCodeOf([&] { content->setCellStyle(1, -1, u"_DATA"); }), eNotApplicable);

  // The style has to be set before the names: from here on the same kind of call succeeds.
  content->setTableStyle(postStyle());
  content->setCellStyle(0, -1, u"_TITLE");
  // A column of -1 addresses the whole row, and a row of -1 the whole column. An unknown name
  // throws in neither case; it is replaced as the checks below show.
  content->setCellStyle(2, -1, u"no such style");
  content->setCellStyle(1, 1, u"_HEADER");
  content->setCellStyle(-1, 0, u"no such style");
  EXPECT_EQ(content->cellStyle(0, -1), u"_TITLE");
  // An unknown name gives a row the data style, a column or cell none.
  EXPECT_EQ(content->cellStyle(2, -1), u"_DATA");
  EXPECT_EQ(content->cellStyle(-1, 0), u"");
  // A cell without a style of its own reports its row's.
  EXPECT_EQ(content->cellStyle(0, 1), u"_TITLE");
  EXPECT_EQ(content->cellStyle(1, 1), u"_HEADER");
  // Row 5 is outside the three rows, and -1 for both indices names neither a row, a column nor a
  // cell. Both give eInvalidInput, not the eInvalidIndex of the height and width setters.
  EXPECT_EQ(odTestCodeOf([&] { content->setCellStyle(5, -1, u"_DATA"); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { content->setCellStyle(-1, -1, u"_DATA"); }), eInvalidInput);
}

TEST_F(TableContent, HeightsAndWidthsTakeAnyValueOfAnExistingRowOrColumn) {
  const OdDbTableContentPtr content = OdDbTableContent::createObject();
  content->setSize(3, 2);
  // Setter and getter treat a missing row differently: the setter throws, while the getter answers
  // 0.0, for -1 as well.
  EXPECT_EQ(odTestCodeOf([&] { content->setRowHeight(5, 1.0); }), eInvalidIndex);
  EXPECT_EQ(content->rowHeight(5), 0.0);
  EXPECT_EQ(content->rowHeight(-1), 0.0);
  // The value itself has no range check, so a negative width is stored and returned as given.
  content->setColumnWidth(0, -2.0);
  EXPECT_EQ(content->columnWidth(0), -2.0);
  // With two columns the valid indices are 0 and 1, which makes 2 the first one refused.
  EXPECT_EQ(odTestCodeOf([&] { content->setColumnWidth(2, 1.0); }), eInvalidIndex);
}

TEST_F(TableContent, DxfSectionWithoutLeadingStyleGroupKeepsTheStyle) {
  // A section whose first group is not 340 leaves the style as it was.
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  filer->writeSubclassMarker(u"AcDbTableContent");
  filer->writeInt32(90, 1);
  // The group carries an id of the drawing, so a null style after the read means that the group
  // was passed over, not that it was empty.
  filer->writeObjectId(340, drawing.layerZeroId);
  filer->rewind();
  const OdDbTableContentPtr content = OdDbTableContent::createObject();
  ASSERT_EQ(content->readDxfFields(filer), eOk);
  EXPECT_TRUE(content->tableStyle().isNull());
}

TEST_F(CellStyleMap, DxfWritesTitleHeaderDataAndReadsInFileOrder) {
  const OdDbCellStyleMapPtr map = OdDbCellStyleMap::createObject();
  // The list goes in as data, title, header. The expected file order takes its entries 1, 2 and 0.
  map->setCellStyles(standardStyles());
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  map->writeDxfFields(filer);
  const std::vector<Group> groups = groupsOf(filer);
  std::vector<std::string> written;
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    // The style's name is the third group after the begin marker, hence the offset of 3.
    if (groups[i] == Group{1, "CELLSTYLE_BEGIN"})
      written.push_back(groups[i + 3].second);
  }
  EXPECT_EQ(written, (std::vector<std::string>{"_TITLE", "_HEADER", "_DATA"}));
  EXPECT_EQ(std::count(groups.begin(), groups.end(), Group{300, "CELLSTYLE"}), 3);
  const auto count = std::find(groups.begin(), groups.end(), Group{100, "AcDbCellStyleMap"});
  ASSERT_NE(count, groups.end());
  // The iterator rests on the subclass marker; the number of styles is the group right after it.
  EXPECT_EQ(*(count + 1), (Group{90, "3"}));

  // Reading replaces what the map held.
  const OdDbCellStyleMapPtr back = OdDbCellStyleMap::createObject();
  // Filling the target first exposes a reader that appends: it would end with six names instead of
  // three.
  back->setCellStyles(standardStyles());
  filer->rewind();
  ASSERT_EQ(back->readDxfFields(filer), eOk);
  EXPECT_EQ(namesOf(back->cellStyles()), (std::vector<std::string>{"_TITLE", "_HEADER", "_DATA"}));
  // The title is first after the read but second in the source list, so index 0 is compared with
  // index 1.
  EXPECT_EQ(describe(back->cellStyles()[0]), describe(standardStyles()[1]));
  EXPECT_EQ(back->cellStyles()[2].cellStyleId, 3);

  // A list in the files' order writes back unchanged: a read and a write keep the order.
  const OdTestDxfFilerPtr again = OdTestDxfFiler::create();
  // Moving the first entry to the end by position alone would turn this list into header, data,
  // title. The order has to hold on a second write.
  back->writeDxfFields(again);
  again->rewind();
  const OdDbCellStyleMapPtr twice = OdDbCellStyleMap::createObject();
  ASSERT_EQ(twice->readDxfFields(again), eOk);
  EXPECT_EQ(namesOf(twice->cellStyles()), (std::vector<std::string>{"_TITLE", "_HEADER", "_DATA"}));

  // Fewer than three styles are written in list order, whole.
  OdArray<OdCellStyle> two = standardStyles();
  // Taking out the header leaves data and title, in that order. The map that reads them held three
  // styles, so this also shows a longer list being replaced by a shorter one.
  two.removeAt(2);
  map->setCellStyles(two);
  const OdTestDxfFilerPtr shortList = OdTestDxfFiler::create();
  map->writeDxfFields(shortList);
  shortList->rewind();
  ASSERT_EQ(back->readDxfFields(shortList), eOk);
  EXPECT_EQ(namesOf(back->cellStyles()), (std::vector<std::string>{"_DATA", "_TITLE"}));
}

TEST_F(CellStyleMap, DwgKeepsOrderAndEveryField) {
  const OdDbCellStyleMapPtr map = OdDbCellStyleMap::createObject();
  OdArray<OdCellStyle> styles = standardStyles();
  // A fourth style, copied from the data style, gets values of its own. DWG files the list as it
  // stands, without the title-first order of DXF.
  OdCellStyle extra = styles[0];
  extra.cellStyleName = u"Notes";
  extra.cellStyleId = 101;
  extra.margins[4] = 2.5;
  extra.marginFlags = 1;
  styles.append(extra);
  map->setCellStyles(styles);
  const OdTestStreamDwgFilerPtr filer =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  map->writeDwgFields(filer);
  filer->rewind();
  const OdDbCellStyleMapPtr back = OdDbCellStyleMap::createObject();
  ASSERT_EQ(back->readDwgFields(filer), eOk);
  // The loop reads indices 0 to 3, so a wrong length must stop the test before it.
  ASSERT_EQ(back->cellStyles().length(), 4u);
  for (OdUInt32 i = 0; i < 4; ++i) {
    EXPECT_EQ(describe(back->cellStyles()[i]), describe(styles[i]));
    EXPECT_EQ(back->cellStyles()[i].cellStyleName, styles[i].cellStyleName);
    EXPECT_EQ(back->cellStyles()[i].cellStyleId, styles[i].cellStyleId);
    EXPECT_EQ(back->cellStyles()[i].cellStyleClass, styles[i].cellStyleClass);
  }
}

TEST_F(CellStyleMap, DamagedRecordsAreContained) {
  // DWG counts: none, negative, more than the record holds.
  for (const OdInt32 count : {0, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(count);
    const OdDbCellStyleMapPtr empty = OdDbCellStyleMap::createObject();
    const OdTestStreamDwgFilerPtr filer =
        OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
    // Calling the base class version files the object's common part without a style list, so that
    // the count can be written by hand.
    empty->OdDbObject::writeDwgFields(filer);
    filer->writeInt32(count);
    filer->rewind();
    const OdDbCellStyleMapPtr back = OdDbCellStyleMap::createObject();
    // The styles set here must be gone after a count of 0, which is valid and means an empty map.
    back->setCellStyles(standardStyles());
    // The record ends right after the count, so 0x7FFFFFFF promises styles that never come. That
    // and -1 must throw instead of starting a long loop or a large allocation.
    EXPECT_EQ(odTestCodeOf([&] { back->readDwgFields(filer); }),
              count == 0 ? eOk : eObjectImproperlyRead);
    if (count == 0) {
      EXPECT_TRUE(back->cellStyles().isEmpty());
    }
  }
  // A DXF format before the first style.
  for (const OdDb::FilerType type : {OdDb::kBagFiler, OdDb::kFileFiler}) {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(type);
    filer->writeSubclassMarker(u"AcDbCellStyleMap");
    filer->writeInt32(90, 1);
    // The count announces one style, but a format arrives before any style has begun, so there is
    // no entry it could belong to.
    filer->writeString(1, u"TABLEFORMAT_BEGIN");
    filer->writeString(309, u"TABLEFORMAT_END");
    filer->rewind();
    const OdDbCellStyleMapPtr back = OdDbCellStyleMap::createObject();
    // The same groups end in two ways: a file filer gets eMakeMeProxy as a returned result,
    // another filer gets a thrown eInvalidIndex.
    if (type == OdDb::kFileFiler)
      EXPECT_EQ(back->readDxfFields(filer), eMakeMeProxy);
    else
      EXPECT_EQ(odTestCodeOf([&] { back->readDxfFields(filer); }), eInvalidIndex);
  }
}

} // namespace
