// Breaking a tall table into parts (the parts computed from the row heights, the label rows
// repeated in the block, part tables for older releases), picking cells and stepping the
// selection, and the text of older files' cells taken into Unicode after a load.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "database/entities/text/OdDbMText.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/text/OdCodePage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace table_test;

constexpr double kEps = 1e-9;

ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

// Fonts and MText for the block's texts.
class TextScope {
public:
  TextScope() : m_files(&fileServices()) {
    odInitFontModule();
    OdDbMText::setClassDescriptor(odTestRegisterCoreClass(
        u"OdDbMText", OdDbEntity::classDescriptor(), &OdDbMText::pseudoConstructor));
  }
  ~TextScope() {
    OdRxClass* mtextClass = OdDbMText::classDescriptor();
    OdDbMText::setClassDescriptor(nullptr);
    odrxUnregisterClass(mtextClass);
    odUninitFontModule();
  }
  TextScope(const TextScope&) = delete;
  TextScope& operator=(const TextScope&) = delete;

private:
  OdTestServicesScope m_files;
};

class TableBreakTest : public ::testing::Test {
protected:
  TableBreakTest() : table(OdDbTable::createObject()) {
    drawing.database->setTEXTSTYLE(drawing.addTextStyleTable());
    table->setDatabaseDefaults(drawing.database.get());
  }

  OdDbTableImpl* impl() const { return OdDbTableImpl::getImpl(table); }
  OdDbTableContent* content() const { return impl()->m_content.get(); }

  // A table of the size with a table style, rows of `rowHeight` and columns of `columnWidth`,
  // text height 0.18 and margins 0.06; every row a data row.
  void sized(OdInt32 rows, OdInt32 columns, double rowHeight = 1.0, double columnWidth = 2.0) {
    table->setSize(rows, columns);
    const OdDbObjectId styleId =
        OdDbTableStyle::createObject()->postTableStyleToDb(drawing.database.get(), u"Standard");
    table->setTableStyle(styleId);
    for (OdInt32 row = 0; row < rows; ++row) {
      table->setRowHeight(row, rowHeight);
      content()->setCellStyle(row, -1, u"_DATA");
    }
    for (OdInt32 column = 0; column < columns; ++column)
      table->setColumnWidth(column, columnWidth);
    content()->setTextHeight(-1, -1, 0.18);
    content()->setMargin(-1, -1, 0x3F, 0.06);
  }

  // Breaking on with the options, one height limit, the flow and the spacing.
  void breakWith(OdInt32 options, double limit, OdInt32 flow = kOdTableBreakFlowRight) {
    OdTableBreakData& breaks = impl()->m_breakData;
    breaks.breakOptions = kOdTableBreakEnabled | options;
    breaks.breakFlowDirection = flow;
    breaks.breakHeights.clear();
    if (limit > 0.0)
      breaks.breakHeights.append(OdTableBreakHeight{OdGePoint3d(), limit, 0});
  }

  // The parts as "first-last@x,y" texts.
  std::vector<std::string> parts() const {
    std::vector<std::string> texts;
    for (const OdTableBreakRowRange& range : impl()->m_breakData.breakRowRanges) {
      char text[96];
      std::snprintf(text, sizeof(text), "%d-%d@%.2f,%.2f", range.firstRow, range.lastRow,
                    range.position.x + 0.0, range.position.y + 0.0);
      texts.emplace_back(text);
    }
    return texts;
  }

  OdDbObjectId append() {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    return space->appendEntity(table.get());
  }

  template <class T>
  static std::vector<OdSmartPtr<T>> blockOf(const OdDbTable* owner) {
    std::vector<OdSmartPtr<T>> entities;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(owner->blockTableRecord().openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      if (OdSmartPtr<T> entity = T::cast(it->entity().get()); !entity.isNull())
        entities.push_back(entity);
    return entities;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  TextScope text;
  OdDbTablePtr table;
};

class TableBreaking : public TableBreakTest {};
class TableCellSelection : public TableBreakTest {};
class TableTextAfterLoad : public TableBreakTest {};

// ---------------------------------------------------------------------------------------------
// Breaking

TEST_F(TableBreaking, PartsFollowTheHeightLimitLabelsAndFlow) {
  struct Case {
    const char* name;
    OdInt32 rows;
    bool title;
    OdInt32 options;
    double limit;
    OdInt32 flow;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // One label row of 1 in every part; the first part takes one row over the limit.
      {"labels",
       8,
       true,
       kOdTableBreakRepeatTopLabels,
       3.5,
       1,
       {"1-3@0.00,0.00", "4-5@4.99,0.00", "6-7@9.98,0.00"}},
      // Without labels no row goes over; the next part stands a width and a gap to the right.
      {"right", 3, false, 0, 2.5, 1, {"0-1@0.00,0.00", "2-2@10.99,0.00"}},
      {"left", 3, false, 0, 2.5, 4, {"0-1@0.00,0.00", "2-2@-10.99,0.00"}},
      // Along the rows: below the finished part's height and the gap.
      {"down", 3, false, 0, 2.5, 2, {"0-1@0.00,0.00", "2-2@0.00,-2.99"}},
      // Another flow leaves every part at the origin.
      {"other flow", 3, false, 0, 2.5, 8, {"0-1@0.00,0.00", "2-2@0.00,0.00"}},
      // No height limit: each row is a part of its own.
      {"no limit", 3, false, 0, 0.0, 1, {"0-0@0.00,0.00", "1-1@10.99,0.00", "2-2@21.98,0.00"}},
      // A title that is not repeated is a row like any other.
      {"title not repeated", 3, true, 0, 2.5, 1, {"0-1@0.00,0.00", "2-2@4.99,0.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table = OdDbTable::createObject();
    table->setDatabaseDefaults(drawing.database.get());
    // Five columns of 2: a width of 10 (the labels case uses two columns: a width of 4).
    sized(c.rows, c.title ? 2 : 5);
    if (c.title)
      content()->setCellStyle(0, -1, u"_TITLE");
    breakWith(c.options, c.limit, c.flow);
    OdDbTableImpl::computeBreakParts(table, false);
    EXPECT_EQ(parts(), c.expected);
  }
}

TEST_F(TableBreaking, MergedRowsStayInOnePartAndBreakingOffChangesNothing) {
  sized(5, 2);
  table->mergeCells(1, 2, 0, 0);
  breakWith(0, 1.5);
  OdDbTableImpl::computeBreakParts(table, false);
  EXPECT_EQ(parts(), (std::vector<std::string>{"0-0@0.00,0.00", "1-2@4.99,0.00", "3-3@9.98,0.00",
                                               "4-4@14.97,0.00"}));

  // Per-part limits: part 1 may hold 3 rows, part 2 has a limit of 0 and takes entry 0's.
  OdTableBreakData& breaks = impl()->m_breakData;
  breaks.breakOptions |= kOdTableBreakPartHeights;
  breaks.breakHeights.append(OdTableBreakHeight{OdGePoint3d(), 3.0, 0});
  breaks.breakHeights.append(OdTableBreakHeight{OdGePoint3d(), 0.0, 0});
  OdDbTableImpl::computeBreakParts(table, false);
  EXPECT_EQ(parts(), (std::vector<std::string>{"0-0@0.00,0.00", "1-3@4.99,0.00", "4-4@9.98,0.00"}));
  EXPECT_DOUBLE_EQ(impl()->breakHeightAt(1), 3.0);
  EXPECT_DOUBLE_EQ(impl()->breakHeightAt(3), 0.0);
  EXPECT_DOUBLE_EQ(impl()->breakHeightAt(-1), 0.0);

  breaks.breakOptions = 0;
  breaks.breakRowRanges.clear();
  OdDbTableImpl::computeBreakParts(table, false);
  EXPECT_TRUE(parts().empty());
}

TEST_F(TableBreaking, ARelayoutGrowsTheRowsBeforeThePartsAreCounted) {
  // Row 1 holds a text taller than its row: only a layout grows it.
  sized(3, 5);
  table->setTextString(1, 0, u"X");
  table->setTextHeight(1, 0, 2.0);
  breakWith(0, 2.5);
  OdDbTableImpl::computeBreakParts(table, false);
  EXPECT_EQ(parts(), (std::vector<std::string>{"0-1@0.00,0.00", "2-2@10.99,0.00"}));
  EXPECT_DOUBLE_EQ(table->rowHeight(1), 1.0);

  // The layout grows row 1 (and column 0 for the text's width): the parts follow both.
  OdDbTableImpl::computeBreakParts(table, true);
  EXPECT_GT(table->rowHeight(1), 2.0);
  const double step = 0.99 + table->width();
  EXPECT_GT(step, 10.99);
  const OdArray<OdTableBreakRowRange>& ranges = impl()->m_breakData.breakRowRanges;
  ASSERT_EQ(ranges.length(), 3u);
  for (OdUInt32 i = 0; i < 3; ++i) {
    EXPECT_EQ(ranges[i].firstRow, OdInt32(i));
    EXPECT_EQ(ranges[i].lastRow, OdInt32(i));
    EXPECT_NEAR(ranges[i].position.x, i * step, kEps);
  }
}

TEST_F(TableBreaking, TheBlockDrawsEachPartAtItsOffsetWithTheLabelsRepeated) {
  // A title and a header repeated on top of parts of at most two data rows.
  sized(6, 2);
  content()->setCellStyle(0, -1, u"_TITLE");
  content()->setCellStyle(1, -1, u"_HEADER");
  table->setTextString(0, 0, u"T");
  table->setTextString(1, 0, u"H");
  for (OdInt32 row = 2; row < 6; ++row)
    table->setTextString(row, 1, OdString(u"D") + OdString(std::to_string(row).c_str()));
  breakWith(kOdTableBreakRepeatTopLabels, 4.5);
  append();
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  // Labels 2 high; 4 fits, 5 takes the tolerance, 6 breaks: {2-4}, {5}.
  ASSERT_EQ(parts(), (std::vector<std::string>{"2-4@0.00,0.00", "5-5@4.99,0.00"}));

  std::vector<std::string> texts;
  std::vector<OdGePoint3d> places;
  for (const OdDbMTextPtr& mtext : blockOf<OdDbMText>(table)) {
    texts.emplace_back(mtext->contents().ansiChars());
    places.push_back(mtext->location());
  }
  // The labels once in their own place and again at the second part, beside its data row.
  EXPECT_EQ(texts, (std::vector<std::string>{"T", "H", "D2", "D3", "D4", "T", "H", "D5"}));
  ASSERT_EQ(places.size(), 8u);
  EXPECT_NEAR(places[5].x - places[0].x, 4.99, kEps);
  EXPECT_NEAR(places[5].y, places[0].y, kEps);
  EXPECT_NEAR(places[6].x - places[1].x, 4.99, kEps);
  EXPECT_NEAR(places[6].y, places[1].y, kEps);
  // The data row of the second part sits under the repeated labels, two rows up from row 4.
  EXPECT_NEAR(places[7].x - places[4].x, 4.99, kEps);
  EXPECT_NEAR(places[7].y - places[4].y, 2.0, kEps);

  // Horizontal lines: each part's top at y 0, its bottom under its last row; none between.
  std::vector<std::string> horizontal;
  for (const OdDbLinePtr& line : blockOf<OdDbLine>(table)) {
    const OdGePoint3d s = line->startPoint();
    const OdGePoint3d e = line->endPoint();
    if (std::fabs(s.y - e.y) < kEps && std::fabs(s.y) < kEps) {
      char text[32];
      std::snprintf(text, sizeof(text), "%.2f", std::min(s.x, e.x) + 0.0);
      horizontal.emplace_back(text);
    }
  }
  EXPECT_EQ(horizontal, (std::vector<std::string>{"0.00", "2.00", "4.99", "6.99"}));
  // The first part (x up to 4) ends under row 4, the second under its one data row.
  double lowestFirst = 0.0;
  double lowestSecond = 0.0;
  for (const OdDbLinePtr& line : blockOf<OdDbLine>(table)) {
    const double y = std::min(line->startPoint().y, line->endPoint().y);
    double& lowest = line->startPoint().x < 4.5 ? lowestFirst : lowestSecond;
    lowest = std::min(lowest, y);
  }
  EXPECT_NEAR(lowestFirst, -5.0, kEps);
  EXPECT_NEAR(lowestSecond, -3.0, kEps);

  // A second regeneration keeps every id.
  std::vector<OdDbObjectId> ids;
  for (const OdDbEntityPtr& entity : blockOf<OdDbEntity>(table))
    ids.push_back(entity->objectId());
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  std::vector<OdDbObjectId> again;
  for (const OdDbEntityPtr& entity : blockOf<OdDbEntity>(table))
    again.push_back(entity->objectId());
  EXPECT_EQ(again, ids);
}

TEST_F(TableBreaking, BottomLabelsCloseEveryPart) {
  // A header row at the bottom repeated at the end of every part.
  sized(5, 1);
  content()->setCellStyle(4, -1, u"_HEADER");
  table->setTextString(4, 0, u"F");
  breakWith(kOdTableBreakRepeatBottomLabels, 3.0);
  append();
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  // Label 1 high, the tolerance taken by row 2: {0-2}, {3}.
  ASSERT_EQ(parts(), (std::vector<std::string>{"0-2@0.00,0.00", "3-3@2.99,0.00"}));
  std::vector<double> footers;
  for (const OdDbMTextPtr& mtext : blockOf<OdDbMText>(table))
    footers.push_back(mtext->location().x);
  ASSERT_EQ(footers.size(), 2u);
  // The copy closes the first part; the row itself ends the second.
  EXPECT_LT(footers[0], 2.0);
  EXPECT_NEAR(footers[1] - footers[0], 2.99, kEps);
}

TEST_F(TableBreaking, SplittingMakesOnePartTableForEachLaterPart) {
  sized(7, 2);
  content()->setCellStyle(0, -1, u"_TITLE");
  table->setTextString(0, 0, u"T");
  for (OdInt32 row = 1; row < 7; ++row)
    table->setTextString(row, 0, OdString(std::to_string(row).c_str()));
  table->setPosition(OdGePoint3d(100, 50, 0));
  table->setColorIndex(3);
  breakWith(kOdTableBreakRepeatTopLabels, 3.0);
  append();
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  ASSERT_EQ(parts(), (std::vector<std::string>{"1-3@0.00,0.00", "4-5@4.99,0.00", "6-6@9.98,0.00"}));

  OdTableBreakData& breaks = impl()->m_breakData;
  OdDbTableImpl::splitIntoPartTables(table, breaks);
  ASSERT_EQ(breaks.breakPartIds.length(), 2u);
  // The table itself keeps its rows.
  EXPECT_EQ(table->numRows(), 7);

  const struct {
    OdInt32 rows;
    std::vector<std::string> texts;
    double x;
  } expected[] = {{3, {"T", "4", "5"}, 104.99}, {2, {"T", "6"}, 109.98}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const OdDbTablePtr part =
        OdDbTable::cast(breaks.breakPartIds[OdUInt32(i)].openObjectOrThrow().get());
    EXPECT_EQ(part->ownerId(), drawing.modelSpaceId);
    EXPECT_FALSE(part->isNewObject());
    EXPECT_EQ(part->colorIndex(), 3);
    EXPECT_EQ(part->tableStyle(), table->tableStyle());
    EXPECT_NEAR(part->position().x, expected[i].x, kEps);
    EXPECT_NEAR(part->position().y, 50.0, kEps);
    ASSERT_EQ(part->numRows(), expected[i].rows);
    EXPECT_EQ(part->numColumns(), 2);
    std::vector<std::string> texts;
    for (OdInt32 row = 0; row < part->numRows(); ++row)
      texts.emplace_back(part->textString(row, 0).ansiChars());
    EXPECT_EQ(texts, expected[i].texts);
    EXPECT_EQ(part->rowType(0), kOdTableRowTitle);
    EXPECT_NEAR(part->rowHeight(1), 1.0, kEps);
    EXPECT_NEAR(part->columnWidth(1), 2.0, kEps);
    // Its block was built: one MText per text.
    ASSERT_FALSE(part->blockTableRecord().isNull());
    EXPECT_EQ(blockOf<OdDbMText>(part.get()).size(), expected[i].texts.size());
  }

  // Without breaking nothing is made.
  OdTableBreakData off = breaks;
  off.breakOptions = 0;
  off.breakPartIds.clear();
  OdDbTableImpl::splitIntoPartTables(table, off);
  EXPECT_TRUE(off.breakPartIds.isEmpty());
}

// The save step of a broken table kept for a release that cannot break tables: the later parts
// become tables of their own, the grid holds the first part, and the round-trip data lists the
// part tables, which the load step erases again, taking the break data back.
TEST_F(TableBreaking, TheKeptTableSaveSplitsAndTheLoadJoinsAgain) {
  sized(7, 2);
  content()->setCellStyle(0, -1, u"_TITLE");
  for (OdInt32 row = 0; row < 7; ++row)
    table->setTextString(row, 0, OdString(std::to_string(row).c_str()));
  breakWith(kOdTableBreakRepeatTopLabels, 3.0);
  append();
  drawing.database->appServices()->setSAVEROUNDTRIP(true);
  // The parts are computed by the save step itself, after a layout.
  impl()->m_breakData.breakRowRanges.clear();
  impl()->decomposeKeptTable(table.get(), OdDb::kDwg, OdDb::kAC1015);

  const OdTableBreakData saved = impl()->m_breakData;
  ASSERT_EQ(saved.breakPartIds.length(), 2u);
  EXPECT_EQ(impl()->m_rowCount, 4);
  EXPECT_EQ(table->numRows(), 7);
  for (const OdDbObjectId& id : saved.breakPartIds)
    EXPECT_FALSE(OdDbTable::cast(id.openObjectOrThrow().get()).isNull());

  // A load of what was written: the grid and the round-trip data as the save left them.
  OdDbDatabaseImpl::getImpl(drawing.database.get())->clearRecomposeIds();
  impl()->m_breakData = OdTableBreakData();
  impl()->m_content = OdDbTableContent::createObject();
  impl()->composeForLoad(table.get(), OdDb::kDwg, OdDb::kAC1015, nullptr);
  EXPECT_EQ(table->numRows(), 7);
  EXPECT_EQ(std::string(table->textString(6, 0).ansiChars()), "6");
  EXPECT_EQ(impl()->m_breakData.breakOptions, saved.breakOptions);
  EXPECT_EQ(parts(), (std::vector<std::string>{"1-3@0.00,0.00", "4-5@4.99,0.00", "6-6@9.98,0.00"}));
  EXPECT_TRUE(impl()->m_breakData.breakPartIds.isEmpty());
  for (const OdDbObjectId& id : saved.breakPartIds)
    EXPECT_TRUE(id.isErased());
}

// ---------------------------------------------------------------------------------------------
// Selection

TEST_F(TableCellSelection, APickNamesTheCellOrMisses) {
  sized(4, 3);
  table->mergeCells(1, 2, 1, 2);
  const OdDbObjectId id = append();
  const OdGeVector3d view = -OdGeVector3d::kZAxis;
  OdInt32 row = -1;
  OdInt32 column = -1;
  OdDbSubentityPathArray paths;
  // Rows run down from the position: (5, -2.5) lies in row 2, column 2 of the merged range.
  ASSERT_EQ(table->select(OdGePoint3d(5, -2.5, 7), view, OdGeVector3d::kXAxis, 0, 0, false, false,
                          row, column, &paths),
            eOk);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  ASSERT_EQ(paths.length(), 1u);
  ASSERT_EQ(paths[0].objectIds().length(), 1u);
  EXPECT_EQ(paths[0].objectIds()[0], id);
  EXPECT_EQ(paths[0].type(), OdDb::kNullSubentType);
  EXPECT_EQ(paths[0].index(), 0);

  paths.clear();
  EXPECT_EQ(table->select(OdGePoint3d(-1, 1, 0), view, OdGeVector3d::kXAxis, 0, 0, false, false,
                          row, column, &paths),
            eSubSelectionSetEmpty);
  EXPECT_TRUE(paths.isEmpty());
  EXPECT_EQ(table->select(OdGePoint3d(-1, 1, 0), view, OdGeVector3d::kXAxis, 0, 0, true, false, row,
                          column, &paths),
            eOk);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(paths.length(), 1u);
  // A view along the table's plane hits nothing.
  EXPECT_EQ(table->select(OdGePoint3d(1, -1, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 0, 0,
                          false, false, row, column),
            eSubSelectionSetEmpty);

  // Reselecting names the table only while it has a sub-selection.
  paths.clear();
  EXPECT_TRUE(table->reselectSubRegion(paths));
  EXPECT_TRUE(paths.isEmpty());
  ASSERT_EQ(table->setSubSelection(0, 1, 0, 1), eOk);
  EXPECT_TRUE(table->reselectSubRegion(paths));
  EXPECT_EQ(paths.length(), 1u);
}

TEST_F(TableCellSelection, ARectangleRunsToTheSecondPointOrTowardsIt) {
  // 8 rows of 1 and 6 columns of 2 (width 12, height 8), rows running down from the origin.
  sized(8, 6);
  table->mergeCells(5, 6, 4, 5);
  append();
  // A point of the table frame (x along, y down) in the world.
  const auto at = [](double x, double y) { return OdGePoint3d(x, -y, 0.0); };
  struct Case {
    const char* name;
    OdGePoint3d first;
    OdGePoint3d second;
    OdInt32 minRow, maxRow, minColumn, maxColumn;
  };
  const Case cases[] = {
      {"inside, either order", at(7, 4.5), at(1, 1.5), 1, 4, 0, 3},
      {"before both", at(7, 2.5), at(-1, -1), 0, 2, 0, 3},
      {"past both", at(3, 2.5), at(20, 20), 2, 7, 1, 5},
      {"before the columns level with row 4", at(7, 2.5), at(-1, 4.5), 2, 4, 0, 3},
      {"past the columns level with row 0", at(7, 2.5), at(20, 0.5), 0, 2, 3, 5},
      {"above the rows under column 1", at(7, 2.5), at(3, -1), 0, 2, 1, 3},
      {"below the rows under column 5", at(7, 2.5), at(11, 9), 2, 7, 3, 5},
      // A corner inside a merged range takes in the whole range.
      {"into a merge", at(1, 0.5), at(9, 5.5), 0, 6, 0, 5},
      // The other two corners and the axes outside: every output is written.
      {"before the columns, past the rows", at(7, 2.5), at(-1, 9), 2, 7, 0, 3},
      {"past the columns, before the rows", at(7, 2.5), at(20, -1), 0, 2, 3, 5},
      {"on the axis before the rows", at(7, 2.5), at(0, -1), 0, 2, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The outputs start on the merged range's anchor.
    OdInt32 minRow = 5, maxRow = 5, minColumn = 4, maxColumn = 4;
    OdDbSubentityPathArray paths;
    ASSERT_EQ(table->selectSubRegion(c.first, c.second, -OdGeVector3d::kZAxis, OdGeVector3d(), 0, 0,
                                     false, minRow, maxRow, minColumn, maxColumn, &paths),
              eOk);
    EXPECT_EQ(minRow, c.minRow);
    EXPECT_EQ(maxRow, c.maxRow);
    EXPECT_EQ(minColumn, c.minColumn);
    EXPECT_EQ(maxColumn, c.maxColumn);
    EXPECT_EQ(paths.length(), 1u);
  }
  // The first point off the table: 145, nothing written.
  OdInt32 minRow = -7, maxRow = -7, minColumn = -7, maxColumn = -7;
  OdDbSubentityPathArray paths;
  EXPECT_EQ(table->selectSubRegion(at(-1, 1), at(1, 1), -OdGeVector3d::kZAxis, OdGeVector3d(), 0, 0,
                                   false, minRow, maxRow, minColumn, maxColumn, &paths),
            eOutOfRange);
  EXPECT_EQ(minRow, -7);
  EXPECT_TRUE(paths.isEmpty());
}

TEST_F(TableCellSelection, SteppingLeavesTheMergedRangeAndStopsAtTheEdges) {
  sized(8, 6);
  table->mergeCells(2, 4, 1, 3);
  append();
  struct Case {
    OdInt32 step, row, column;
    OdResult result;
    OdInt32 toRow, toColumn;
  };
  const Case cases[] = {
      {kOdTableMoveNextRow, 2, 1, eOk, 5, 1},
      {kOdTableMoveNextCell, 2, 1, eOk, 2, 4},
      {kOdTableMovePreviousRow, 2, 1, eOk, 1, 1},
      // From inside the range: the range's sides count.
      {kOdTableMoveNextRow, 3, 2, eOk, 5, 2},
      {kOdTableMovePreviousCell, 4, 3, eOk, 2, 0},
      // Into the range: the anchor.
      {kOdTableMoveNextRow, 1, 2, eOk, 2, 1},
      {kOdTableMovePreviousCell, 3, 4, eOk, 2, 1},
      // Any other step is the next cell; the last column goes to the next row.
      {99, 1, 5, eOk, 2, 0},
      // The previous cell from column 0 wraps to the last column of the row above.
      {kOdTableMovePreviousCell, 3, 0, eOk, 2, 5},
      {kOdTableMovePreviousCell, 6, 0, eOk, 5, 5},
      // At the edges: 5, nothing written.
      {kOdTableMoveNextCell, 7, 5, eInvalidInput, 7, 5},
      {kOdTableMovePreviousCell, 0, 0, eInvalidInput, 0, 0},
      {kOdTableMoveNextRow, 7, 3, eInvalidInput, 7, 3},
      {kOdTableMovePreviousRow, 0, 3, eInvalidInput, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.step << " from " << c.row << "," << c.column);
    OdInt32 row = c.row;
    OdInt32 column = c.column;
    OdDbSubentityPathArray paths;
    EXPECT_EQ(table->moveSubSelection(c.step, row, column, &paths), c.result);
    EXPECT_EQ(row, c.toRow);
    EXPECT_EQ(column, c.toColumn);
    // The path comes with 5 as well.
    EXPECT_EQ(paths.length(), 1u);
  }
  // A cell outside the table: 5 and no path.
  for (const auto& [r, c] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{8, 0}}) {
    OdInt32 row = r;
    OdInt32 column = c;
    OdDbSubentityPathArray paths;
    EXPECT_EQ(table->moveSubSelection(kOdTableMoveNextCell, row, column, &paths), eInvalidInput);
    EXPECT_EQ(row, r);
    EXPECT_TRUE(paths.isEmpty());
  }
}

// ---------------------------------------------------------------------------------------------
// Text after a load

TEST_F(TableTextAfterLoad, PlainTextCellsAreReadInTheirFontsCodePages) {
  OdDbDatabaseImpl::getImpl(drawing.database)->m_header.m_DWGCODEPAGE = CP_ANSI_1252;
  sized(1, 1);
  OdDbTableImpl* grid = impl();
  grid->m_cells.clear();
  EXPECT_THROW(
      {
        try {
          grid->convertTextAfterLoad(table);
        } catch (const OdError& error) {
          EXPECT_EQ(error.code(), eInvalidIndex);
          throw;
        }
      },
      OdError);

  // As an older file's reader gives it: the bytes taken in the drawing's code page.
  const OdString narrow("\xE9{\\fMingLiU|b0|c136;\xA4\xA4}\xE9", CP_ANSI_1252);
  const OdString wide(u"\x00E9{\\fMingLiU|b0|c136;\x4E2D}\x00E9");
  grid->m_cells.resize(2);
  for (OdArray<OdTableEntityCell>& row : grid->m_cells) {
    row.resize(3);
    for (OdTableEntityCell& cell : row)
      cell.value.setString(narrow);
  }
  // A field's cell, a block cell and a number stay as they are.
  grid->m_cells[0][1].objectId = drawing.modelSpaceId;
  grid->m_cells[0][2].cellKind = kOdTableCellKindBlock;
  grid->m_cells[1][2].value = OdValue(2.5);
  grid->convertTextAfterLoad(table);

  const auto textOf = [&](OdInt32 row, OdInt32 column) {
    OdString text;
    grid->m_cells[OdUInt32(row)][OdUInt32(column)].value.getString(text);
    return text;
  };
  EXPECT_EQ(textOf(0, 0), wide);
  EXPECT_EQ(textOf(1, 0), wide);
  EXPECT_EQ(textOf(1, 1), wide);
  EXPECT_EQ(textOf(0, 1), narrow);
  EXPECT_EQ(textOf(0, 2), narrow);
  EXPECT_DOUBLE_EQ(grid->m_cells[1][2].value.getDouble(), 2.5);
}

} // namespace
