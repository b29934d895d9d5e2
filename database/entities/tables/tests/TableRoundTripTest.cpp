// The conversion between the table content and the entity grid, and the round trip of a table to
// older releases: what a save keeps, and what a load reads back.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/tables/OdDbDataTable.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdTableFormat.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "database/entities/testsupport/OdTestTableGrid.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace table_test;

// Checks how the two forms of a table, the content object and the entity grid, are converted into
// each other, and how a table survives a save to an older release. The conversion tests fill one
// form, convert and read the other. The round-trip tests fill a form, write the sections into a
// record in the table's extension dictionary, then alter the grid as an older program would and
// restore from the record. The checksum of a cell's text links these steps: it tells whether the
// text is still the saved one.
class TableConversionBase : public ::testing::Test {
protected:
  TableConversionBase() : table(OdDbTable::createObject()) {
    // Narrow texts are made through the text styles.
    drawing.addTextStyleTable();
    styleId =
        OdDbTableStyle::createObject()->postTableStyleToDb(drawing.database.get(), u"Standard");
    impl()->m_tableStyleId = styleId;
    impl()->m_content->setTableStyle(styleId);
  }
  OdDbTableImpl* impl() const { return OdDbTableImpl::getImpl(table); }
  OdDbTableContent* content() const { return impl()->m_content.get(); }
  // Needs the model space open for write. The table gets its object id and its database here,
  // which the saving tests rely on.
  void addToModelSpace() {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    space->appendEntity(table.get());
  }
  // The entity grid of rows x columns text cells "r,c".
  void fillGrid(OdInt32 rows, OdInt32 columns) {
    impl()->m_rowCount = rows;
    impl()->m_columnCount = columns;
    // Sizes the grid from the two counts, so it comes after them and before the indexed writes to
    // cells, heights and widths.
    impl()->resizeEntityGrid();
    for (OdInt32 r = 0; r < rows; ++r) {
      impl()->m_rowHeights[OdUInt32(r)] = 1.0 + r;
      for (OdInt32 c = 0; c < columns; ++c)
        impl()->getCell(r, c)->value.setString(
            OdString((std::to_string(r) + "," + std::to_string(c)).c_str()));
    }
    for (OdInt32 c = 0; c < columns; ++c)
      impl()->m_columnWidths[OdUInt32(c)] = 4.0 + c;
  }
  std::string contentText(OdInt32 row, OdInt32 column) const {
    return content()->getText(row, column).ansiChars();
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  OdDbTablePtr table;
  OdDbObjectId styleId;
};

class TableGridContentConversion : public TableConversionBase {};

TEST_F(TableGridContentConversion, ChecksumIsTheWeightedSumOfTheNarrowText) {
  // Each character code is multiplied by its position, counted from 1: 97 x 1 + 98 x 2 + 99 x 3 =
  // 590.
  EXPECT_EQ(OdDbTableImpl::textChecksum(u"abc", drawing.database.get()), 590.0);
  EXPECT_EQ(OdDbTableImpl::textChecksum(u"", drawing.database.get()), 0.0);
  OdTableEntityCell cell;
  cell.value.setString(u"abc");
  EXPECT_EQ(OdDbTableImpl::cellTextChecksum(cell, drawing.database.get()), 590.0);
  // A block cell has no text to compare, so its sum is 0 even with "abc" still in its value.
  cell.cellKind = kOdTableCellKindBlock;
  EXPECT_EQ(OdDbTableImpl::cellTextChecksum(cell, drawing.database.get()), 0.0);
}

TEST_F(TableGridContentConversion, TheGridGivesTheContentItsCells) {
  addToModelSpace();
  fillGrid(3, 2);
  impl()->getCell(2, 1)->value.setString(u"abc");
  // Row 2 spans both columns.
  impl()->mergeEntityGridCells(2, 2, 0, 1);
  impl()->updateContentFromEntityGrid(table, content());
  ASSERT_EQ(content()->numRows(), 3);
  ASSERT_EQ(content()->numColumns(), 2);
  EXPECT_EQ(contentText(1, 1), "1,1");
  EXPECT_EQ(content()->rowHeight(2), 3.0);
  EXPECT_EQ(content()->columnWidth(1), 5.0);
  // Column -1 addresses the row as a whole. No style name was set in the grid; the conversion
  // derives it from the row's kind.
  EXPECT_EQ(content()->cellStyle(0, -1), OdString(u"_TITLE"));
  EXPECT_EQ(content()->cellStyle(1, -1), OdString(u"_HEADER"));
  EXPECT_EQ(content()->cellStyle(2, -1), OdString(u"_DATA"));
  // Asked about the covered cell and not the first one, the content still reports the merge and
  // gives its range from column 0.
  EXPECT_TRUE(content()->isMerged(2, 1));
  const OdCellRange range = content()->getMergeRange(2, 1);
  EXPECT_EQ(range.leftColumn, 0);
  EXPECT_EQ(range.rightColumn, 1);
  // Each cell holds the checksum of its text.
  const OdValue sum =
      content()->getCustomDataValue(1, 0, OdString(OdDbTableImpl::kCellChecksumKey));
  // For "1,0" the sum is 49 x 1 + 44 x 2 + 48 x 3 = 281. Plain ASCII does not depend on the code
  // page, so a null database gives the same number.
  EXPECT_EQ(OdValue(sum).format(), OdValue(OdDbTableImpl::textChecksum(u"1,0", nullptr)).format());
}

// The content's text is the cell's wide text, whatever the drawing's code page lacks; only the
// checksum takes the narrow form.
TEST_F(TableGridContentConversion, TextsOutsideTheCodePageStayWhole) {
  // Code page 1252 has no Chinese characters, so a text passed through its narrow form could not
  // come back whole.
  OdDbDatabaseImpl::getImpl(drawing.database.get())->m_header.m_DWGCODEPAGE = CP_ANSI_1252;
  addToModelSpace();
  fillGrid(1, 1);
  impl()->getCell(0, 0)->value.setString(u"表格");
  impl()->updateContentFromEntityGrid(table, content());
  EXPECT_EQ(content()->getText(0, 0), OdString(u"表格"));
}

TEST_F(TableGridContentConversion, MarginsGoBothWays) {
  addToModelSpace();
  content()->setSize(2, 2);
  content()->setMargin(-1, -1, kOdCellMarginTop, 0.1);
  content()->setMargin(-1, -1, kOdCellMarginLeft, 0.2);
  content()->setMargin(-1, -1, kOdCellMarginBottom, 0.3);
  content()->setMargin(-1, -1, kOdCellMarginRight, 0.4);
  // The grid has one vertical and one horizontal margin: it takes top 0.1 and left 0.2, while 0.3
  // and 0.4 have no place in it.
  impl()->updateEntityGridFromContent(content(), false);
  EXPECT_DOUBLE_EQ(impl()->tableVertCellMargin(), 0.1);
  EXPECT_DOUBLE_EQ(impl()->tableHorzCellMargin(), 0.2);
  impl()->updateContentFromEntityGrid(table, content());
  EXPECT_DOUBLE_EQ(content()->margin(-1, -1, kOdCellMarginTop), 0.1);
  // The single vertical margin serves both sides on the way back, so the bottom turns from 0.3
  // into 0.1, and likewise the right from 0.4 into 0.2.
  EXPECT_DOUBLE_EQ(content()->margin(-1, -1, kOdCellMarginBottom), 0.1);
  EXPECT_DOUBLE_EQ(content()->margin(-1, -1, kOdCellMarginLeft), 0.2);
  EXPECT_DOUBLE_EQ(content()->margin(-1, -1, kOdCellMarginRight), 0.2);
}

TEST_F(TableGridContentConversion, TheContentGivesTheGridItsCells) {
  addToModelSpace();
  struct Case {
    const OdChar* firstRowStyle;
    bool titleSuppressed;
    bool headerSuppressed;
  };
  for (const Case& c :
       {Case{u"_TITLE", false, false}, Case{u"_HEADER", true, false}, Case{u"_DATA", true, true}}) {
    SCOPED_TRACE(OdString(c.firstRowStyle).ansiChars());
    // The cases share one table, so entries left by one would count as suppression in the next.
    impl()->m_overrideValues.clear();
    content()->setSize(3, 2);
    // The styles of the first two rows decide what is suppressed: _TITLE then _HEADER suppresses
    // nothing, _HEADER then _DATA the title, _DATA twice both.
    content()->setCellStyle(0, -1, c.firstRowStyle);
    content()->setCellStyle(1, -1, c.titleSuppressed ? u"_DATA" : u"_HEADER");
    content()->setText(2, 1, u"xyz");
    content()->setRowHeight(1, 2.5);
    impl()->updateEntityGridFromContent(content(), false);
    EXPECT_EQ(impl()->m_rowCount, 3);
    EXPECT_EQ(impl()->m_columnCount, 2);
    EXPECT_EQ(impl()->tableTitleSuppressed(), c.titleSuppressed);
    EXPECT_EQ(impl()->tableHeaderSuppressed(), c.headerSuppressed);
    OdString text;
    impl()->getCell(2, 1)->value.getString(text);
    EXPECT_EQ(text, OdString(u"xyz"));
    EXPECT_EQ(impl()->m_rowHeights[1], 2.5);
    // The flag words follow the overrides.
    EXPECT_EQ((impl()->m_tableOverrideFlags & 1) != 0, c.titleSuppressed);
    // Bit 0x20 goes with the suppressed title: clear in the first case, set in the other two.
    EXPECT_EQ(impl()->m_tableValueFlags & 0x20, c.titleSuppressed ? 0x20 : 0);
  }
}

// Brings a table into the state a save starts from and reads the saved record back. The usual
// order is prepare, writeSections, then a look at the record or a restore; decompose runs the save
// step itself instead.
class TableRoundTrip : public TableConversionBase {
protected:
  void prepare(OdInt32 rows, OdInt32 columns) {
    addToModelSpace();
    table->setSize(rows, columns);
    for (OdInt32 r = 0; r < rows; ++r)
      for (OdInt32 c = 0; c < columns; ++c)
        content()->setText(r, c, OdString((std::to_string(r) + "," + std::to_string(c)).c_str()));
    content()->setCellStyle(0, -1, u"_TITLE");
    content()->setCellStyle(1, -1, u"_HEADER");
  }
  void decompose(OdDb::SaveType format, OdDb::DwgVersion version, bool roundTrip) {
    drawing.database->appServices()->setSAVEROUNDTRIP(roundTrip);
    OdDbObjectImpl::getImpl(table.get())->decomposeForSave(table.get(), format, version);
  }
  // The two sections a DWG save up to 2004 keeps, from the grid refreshed from the content.
  void writeSections(bool refresh = true) {
    // The cell data comes from the grid, so a stale grid would save old texts and checksums. A
    // caller that filled the grid itself passes false, since a refresh would overwrite it from the
    // content.
    if (refresh)
      impl()->updateEntityGridFromContent(content(), true);
    impl()->writeRoundTrip2008Section(table.get(), OdDb::kDwg, OdDb::kAC1015);
    impl()->appendRoundTripPre2007Section(table.get());
  }
  // Gives a null pointer for a table without an extension dictionary, so callers check before they
  // read the chain.
  OdDbXrecordPtr roundTripRecord() const {
    const OdDbObjectId dictionaryId = table->extensionDictionary();
    if (dictionaryId.isNull())
      return OdDbXrecordPtr();
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(dictionaryId.openObjectOrThrow().get());
    return OdDbXrecord::cast(
        dictionary->openEntryByName(u"ACAD_XREC_ROUNDTRIP", OdDb::kForWrite).get());
  }
  // The names of the sections and the cell tag, in order.
  std::vector<std::string> sectionNames() const {
    std::vector<std::string> names;
    const OdDbXrecordPtr record = roundTripRecord();
    if (record.isNull())
      return names;
    // Group 102 marks the start of a section and also the cell tag, so two sections give three
    // names.
    for (OdResBufPtr item = record->getResBufChain(drawing.database.get()); !item.isNull();
         item = item->next())
      if (item->groupCode() == 102)
        names.push_back(item->getString().ansiChars());
    return names;
  }
};

TEST_F(TableRoundTrip, ReleasesWithoutTablesGetABlockReference) {
  struct Case {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool roundTrip;
    bool reference;
  };
  // The releases before AC1015 get a reference even with round trip on. AC1015 as DWG gets one
  // with it off and keeps the table with it on; AC1018 keeps the table even with it off.
  const std::vector<Case> cases = {
      {OdDb::kAC1009, OdDb::kDwg, true, true},  {OdDb::kAC1014, OdDb::kDxf, true, true},
      {OdDb::kAC1015, OdDb::kDwg, false, true}, {OdDb::kAC1015, OdDb::kDxf, true, false},
      {OdDb::kAC1015, OdDb::kDwg, true, false}, {OdDb::kAC1018, OdDb::kDwg, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.version) << " " << int(c.format) << " " << c.roundTrip);
    // Each case needs a new table, since the save step may have replaced the last one in the
    // database.
    table = OdDbTable::createObject();
    impl()->m_tableStyleId = styleId;
    content()->setTableStyle(styleId);
    prepare(3, 2);
    // A block to be a reference of.
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"*T");
    table->setBlockTableRecord(
        oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get()));
    // Kept before the save step: a replacement takes over the id, so opening the id again shows
    // which object is there now.
    const OdDbObjectId id = table->objectId();
    decompose(c.format, c.version, c.roundTrip);
    const OdDbObjectPtr now = id.openObjectOrThrow();
    EXPECT_EQ(OdDbTable::cast(now.get()).isNull(), c.reference);
    // A table is itself a block reference, so this holds in both outcomes; the cast to OdDbTable
    // above tells them apart.
    EXPECT_EQ(!OdDbBlockReference::cast(now.get()).isNull(), true);
  }
}

TEST_F(TableRoundTrip, SectionsHoldTheContentCopyAndTheCellDataTable) {
  prepare(3, 2);
  writeSections();
  const OdDbXrecordPtr record = roundTripRecord();
  ASSERT_FALSE(record.isNull());
  EXPECT_EQ(sectionNames(), (std::vector<std::string>{"ACAD_ROUNDTRIP_2008_TABLE_ENTITY",
                                                      "ACAD_ROUNDTRIP_PRE2007_TABLE",
                                                      "ACAD_ROUNDTRIP_PRE2007_TABLECELL"}));
  // Eight codes belong to the first section; 102, 90, 91 open the second, and the last 102, 360
  // are the cell tag and the id of the cell data table.
  std::vector<int> codes;
  OdDbObjectId contentId;
  OdDbObjectId cellsId;
  for (OdResBufPtr item = record->getResBufChain(drawing.database.get()); !item.isNull();
       item = item->next()) {
    codes.push_back(item->groupCode());
    // Two items have code 360, the content copy first and the cell data table second, so the first
    // id found fills contentId and the next one cellsId.
    if (item->groupCode() == 360) {
      (contentId.isNull() ? contentId : cellsId) = item->getObjectId(drawing.database.get());
    }
  }
  // The 2008 section of a table not broken, then the pre-2007 section with the cell tag.
  EXPECT_EQ(codes, (std::vector<int>{102, 360, 70, 90, 10, 90, 90, 361, 102, 90, 91, 102, 360}));
  const OdDbTableContentPtr copy = OdDbTableContent::cast(contentId.openObjectOrThrow().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->numRows(), 3);
  EXPECT_EQ(copy->ownerId(), record->objectId());
  const OdDbDataTablePtr cells = OdDbDataTable::cast(cellsId.openObjectOrThrow().get());
  ASSERT_FALSE(cells.isNull());
  // One row for each cell, 3 x 2 = 6. Column 0 holds the checksum and column 3 the id of the
  // record with the full value.
  ASSERT_EQ(cells->columnCount(), 4u);
  EXPECT_EQ(cells->rowCount(), 6u);
  std::vector<OdInt32> types;
  for (OdUInt32 c = 0; c < 4; ++c)
    types.push_back(cells->columnTypeAt(c));
  EXPECT_EQ(types, (std::vector<OdInt32>{2, 1, 1, 6}));
  // Row r x columns + c: cell (1, 0) is row 2.
  EXPECT_EQ(cells->cellAt(2, 0)->realValue(), OdDbTableImpl::textChecksum(u"1,0", nullptr));
  EXPECT_EQ(cells->cellAt(2, 3)->cellKind(), kOdDataCellObjectId);
  const OdDbXrecordPtr value =
      OdDbXrecord::cast(cells->cellAt(2, 3)->objectId().openObjectOrThrow().get());
  ASSERT_FALSE(value.isNull());
  EXPECT_EQ(value->ownerId(), cellsId);
}

// The cell tag is written as a 102 item: the reader tells it apart from a section's start, so
// the cells are restored. A cell whose text an older program left gets its full value back.
TEST_F(TableRoundTrip, CellsComeBackThroughThePre2007Section) {
  prepare(3, 2);
  OdValue typed(2.5);
  typed.setFormat(u"%lu2%pr3");
  content()->setValue(2, 0, typed);
  writeSections();
  // What an older program read: plain texts, one of them changed.
  OdTableEntityCell* kept = impl()->getCell(2, 0);
  // The text is taken before the value is reset. It is the text the saved checksum was made from,
  // so the double can come back.
  OdString shown = OdValue(kept->value).format();
  kept->value = OdValue();
  kept->value.setString(shown);
  // This text no longer fits the saved checksum, so the restore has to leave it as it is.
  impl()->getCell(2, 1)->value.setString(u"changed");
  const OdDbXrecordPtr record = roundTripRecord();
  ASSERT_FALSE(record.isNull());
  // The raw pointer below walks items that this pointer keeps alive, so it has to last until the
  // restore is done.
  OdResBufPtr chain = record->getResBufChain(drawing.database.get());
  OdResBuf* section = chain.get();
  // The code alone is not enough to find the section: the 2008 section before it and the cell tag
  // after it are 102 items too.
  while (section &&
         !(section->groupCode() == 102 && section->getString() == u"ACAD_ROUNDTRIP_PRE2007_TABLE"))
    section = section->next().get();
  ASSERT_NE(section, nullptr);
  bool restored = false;
  impl()->readRoundTripPre2007Section(section, restored);
  EXPECT_TRUE(restored);
  EXPECT_EQ(impl()->getCell(2, 0)->value.dataType(), kOdValueDouble);
  OdString text;
  impl()->getCell(2, 1)->value.getString(text);
  EXPECT_EQ(text, OdString(u"changed"));
}

TEST_F(TableRoundTrip, ACellIsRestoredOnlyWhileItsChecksumMatches) {
  OdTableEntityCell cell;
  cell.value.setString(u"abc");
  // The flags are judged apart from the checksum: 0x40003 agrees with 0x3 in the low bits and is
  // taken, 0x40001 does not and the cell keeps 0x3.
  cell.overrideFlags = 0x3;
  OdValue full(7.0);
  OdResBufPtr chain;
  full.toResBuf(chain);
  struct Case {
    double checksum;
    OdUInt32 flags;
    bool valueBack;
    OdUInt32 flagsAfter;
  };
  // 590 + 5e-11 still counts as the sum of "abc", 591 does not. In that second case the value
  // stays as it was, but the flags are taken all the same.
  for (const Case& c : {Case{590.0 + 5e-11, 0x40003, true, 0x40003},
                        Case{591.0, 0x40003, false, 0x40003}, Case{590.0, 0x40001, true, 0x3}}) {
    SCOPED_TRACE(c.checksum);
    OdTableEntityCell copy = cell;
    OdDbTableImpl::restoreCellFromRoundTrip(copy, c.checksum, c.flags, 9, chain.get(),
                                            drawing.database.get());
    EXPECT_EQ(copy.value.dataType() == kOdValueDouble, c.valueBack);
    // The value flags, 9 here, come back together with the value; a mismatch leaves them 0.
    EXPECT_EQ(copy.valueFlags, c.valueBack ? 9 : 0);
    EXPECT_EQ(copy.overrideFlags, c.flagsAfter);
  }
}

// The cell records are the fourth column of the cell data table. With four columns a load
// restores the cells and a save writes the table again with the records it holds; a table of
// three columns is no cell data table: a load restores nothing from it, and neither a save nor
// its erasure touches the records it still owns.
TEST_F(TableRoundTrip, OnlyAFourthColumnHoldsCellRecords) {
  prepare(3, 2);
  OdValue typed(2.5);
  typed.setFormat(u"%lu2%pr3");
  content()->setValue(1, 1, typed);
  writeSections();
  const OdDbObjectId cellsId = impl()->roundTripCellTable();
  ASSERT_FALSE(cellsId.isNull());
  // Gives an empty list for a table of three columns: the check in the loop condition keeps cellAt
  // from asking for a fourth.
  const auto recordIds = [&] {
    std::vector<OdDbObjectId> ids;
    const OdDbDataTablePtr cells = OdDbDataTable::cast(cellsId.openObjectOrThrow().get());
    for (OdUInt32 row = 0; row < cells->rowCount() && cells->columnCount() > 3; ++row)
      ids.push_back(cells->cellAt(row, 3)->objectId());
    return ids;
  };
  // Reads the pre-2007 section into a grid whose cell (1, 1) holds the text an older program
  // read.
  const auto restore = [&] {
    OdValue& value = impl()->getCell(1, 1)->value;
    // Leaves the formatted text in the cell, so its checksum matches and the outcome depends on
    // the columns of the table.
    const OdString shown = OdValue(value).format();
    value = OdValue();
    value.setString(shown);
    return odTestRestorePre2007Cells(table.get());
  };
  // A save that writes the sections again into the records the table holds.
  const auto resave = [&] {
    impl()->updateEntityGridFromContent(content(), true);
    // Read before the sections are written again and handed on, so the append can fill this table
    // and its records instead of making others.
    const OdDbObjectId held = impl()->roundTripCellTable();
    impl()->writeRoundTrip2008Section(table.get(), OdDb::kDwg, OdDb::kAC1015);
    impl()->appendRoundTripPre2007Section(table.get(), held);
  };
  const std::vector<OdDbObjectId> records = recordIds();
  ASSERT_EQ(records.size(), 6u);
  EXPECT_TRUE(restore());
  EXPECT_EQ(impl()->getCell(1, 1)->value.dataType(), kOdValueDouble);
  resave();
  EXPECT_EQ(impl()->roundTripCellTable(), cellsId);
  EXPECT_EQ(recordIds(), records);

  // Takes the ids out of the table but not the records out of the database; they still have the
  // table as their owner.
  OdDbDataTable::cast(cellsId.openObjectOrThrow(OdDb::kForWrite))->removeColumn(3);
  EXPECT_FALSE(restore());
  EXPECT_EQ(impl()->getCell(1, 1)->value.dataType(), kOdValueString);
  // The same table gets a fourth column again, filled with six new records. The old ones are no
  // longer listed in it, so they are neither reused nor erased.
  resave();
  const std::vector<OdDbObjectId> fresh = recordIds();
  ASSERT_EQ(fresh.size(), 6u);
  for (const OdDbObjectId& id : records) {
    EXPECT_FALSE(id.isErased());
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), id), 0);
  }
  // With the column gone the table no longer leads to the new records, so erasing it leaves them
  // in place.
  OdDbDataTable::cast(cellsId.openObjectOrThrow(OdDb::kForWrite))->removeColumn(3);
  OdDbTableImpl::eraseCellTable(cellsId);
  EXPECT_TRUE(cellsId.isErased());
  for (const OdDbObjectId& id : fresh)
    EXPECT_FALSE(id.isErased());
}

// A load of a file without round-trip data makes the content from the grid; a content copy that
// cannot be opened counts as absent.
TEST_F(TableRoundTrip, LoadsRebuildTheContent) {
  addToModelSpace();
  // Fills the grid and not the content, so a text found in the content afterwards was made by the
  // load.
  fillGrid(3, 2);
  impl()->composeForLoad(table.get(), OdDb::kDwg, OdDb::kAC1015, nullptr);
  EXPECT_EQ(table->numRows(), 3);
  EXPECT_EQ(table->numColumns(), 2);
  EXPECT_EQ(contentText(2, 1), "2,1");

  // The grid already holds the texts, so the sections are written from it without a refresh.
  writeSections(false);
  const OdDbObjectId copyId = impl()->m_contentObjectId;
  ASSERT_FALSE(copyId.isNull());
  // The id stays set but the copy can no longer be opened, which has to lead to the same result as
  // having no copy.
  copyId.openObjectOrThrow(OdDb::kForWrite)->erase();
  // An empty content replaces the one built above, so its texts cannot pass for a result of the
  // second load.
  impl()->m_content = OdDbTableContent::createObject();
  // The first load put "1,1" into this cell of the content; finding "new" later shows that the
  // grid was read again.
  impl()->getCell(1, 1)->value.setString(u"new");
  OdDbDatabaseImpl::getImpl(drawing.database.get())->clearRecomposeIds();
  impl()->composeForLoad(table.get(), OdDb::kDwg, OdDb::kAC1015, nullptr);
  EXPECT_EQ(table->numRows(), 3);
  EXPECT_EQ(contentText(1, 1), "new");
}

} // namespace
