// The table's layout and its "*T" block: cell contents laid out with the sizes they need, rows
// and columns grown to fit, grid lines with their double-line corners and formats, and the block
// of fills, contents and lines a table builds and rebuilds with stable entity ids.

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace table_test;

constexpr double kEps = 1e-9;

ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

// Fonts and MText for measuring texts.
class TextScope {
public:
  TextScope() : m_files(&fileServices()) {
    odInitFontModule();
    // The multi-line text as the database module registers it, with its pseudo-constructor.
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

class TableLayoutTest : public ::testing::Test {
protected:
  TableLayoutTest() : table(OdDbTable::createObject()) {
    // Texts are measured in the drawing's "Standard" text style.
    drawing.database->setTEXTSTYLE(drawing.addTextStyleTable());
    table->setDatabaseDefaults(drawing.database.get());
  }

  OdDbTableContent* content() const { return OdDbTableImpl::getImpl(table)->m_content.get(); }

  // A table of the size bound to a table style, every row and column at the sizes given, text
  // height 0.18 and margins 0.06 everywhere.
  void sized(OdInt32 rows, OdInt32 columns, double rowHeight = 0.30, double columnWidth = 0.20) {
    table->setSize(rows, columns);
    if (styleId.isNull())
      styleId =
          OdDbTableStyle::createObject()->postTableStyleToDb(drawing.database.get(), u"Standard");
    table->setTableStyle(styleId);
    for (OdInt32 row = 0; row < rows; ++row)
      table->setRowHeight(row, rowHeight);
    for (OdInt32 column = 0; column < columns; ++column)
      table->setColumnWidth(column, columnWidth);
    content()->setTextHeight(-1, -1, 0.18);
    content()->setMargin(-1, -1, 0x3F, 0.06);
  }

  // The table appended to model space; the table stays open.
  OdDbObjectId append() {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    return space->appendEntity(table.get());
  }

  // The entities of the table's block in order.
  std::vector<OdDbEntityPtr> blockEntities() const {
    std::vector<OdDbEntityPtr> entities;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      entities.push_back(OdDbEntity::cast(it->entity().get()));
    return entities;
  }
  std::vector<OdDbObjectId> blockIds() const {
    std::vector<OdDbObjectId> ids;
    for (const OdDbEntityPtr& entity : blockEntities())
      ids.push_back(entity->objectId());
    return ids;
  }
  // Entity counts by class name.
  std::map<std::string, int> blockCounts() const {
    std::map<std::string, int> counts;
    for (const OdDbEntityPtr& entity : blockEntities())
      ++counts[entity->getRxClass()->name().ansiChars()];
    return counts;
  }
  std::vector<OdDbLinePtr> blockLines() const {
    std::vector<OdDbLinePtr> lines;
    for (const OdDbEntityPtr& entity : blockEntities())
      if (OdDbLine* line = OdDbLine::cast(entity).get())
        lines.emplace_back(line);
    return lines;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  TextScope text;
  OdDbTablePtr table;
  OdDbObjectId styleId;
};

class CellContentLayout : public TableLayoutTest {};
class TableLayout : public TableLayoutTest {};
class GridLineGeometry : public TableLayoutTest {};
class TableBlockGeneration : public TableLayoutTest {};

TEST_F(CellContentLayout, EmptyCellsNeedTheirTextHeightAndMargins) {
  sized(3, 3, 1.0, 1.0);
  struct Case {
    OdTableTextRotation rotation;
    double width;
    double height;
  };
  for (const Case& c :
       {Case{kOdTableTextRotationNone, 0.30, 0.36}, Case{kOdTableTextRotation90, 0.36, 0.30},
        Case{kOdTableTextRotation180, 0.30, 0.36}, Case{kOdTableTextRotation270, 0.36, 0.30}}) {
    SCOPED_TRACE(int(c.rotation));
    table->setTextRotation(1, 1, c.rotation);
    OdCellContentLayout layout;
    OdDbTableImpl::layoutTextCell(table, 1, 1, 1.0, 1.0, layout);
    EXPECT_FALSE(layout.isValid);
    EXPECT_TRUE(layout.entity.isNull());
    EXPECT_NEAR(layout.requiredWidth, c.width, kEps);
    EXPECT_NEAR(layout.requiredHeight, c.height, kEps);
  }
  // A covered cell needs nothing and shows nothing, whatever its text.
  table->mergeCells(0, 1, 0, 1);
  table->setTextString(1, 1, u"hidden");
  OdCellContentLayout covered;
  covered.requiredWidth = covered.requiredHeight = 5.0;
  OdDbTableImpl::layoutTextCell(table, 1, 1, 1.0, 1.0, covered);
  EXPECT_FALSE(covered.isValid);
  EXPECT_EQ(covered.requiredWidth, 0.0);
  EXPECT_EQ(covered.requiredHeight, 0.0);
}

TEST_F(CellContentLayout, TextSitsByItsAttachmentAndFlow) {
  sized(2, 2, 2.0, 4.0);
  table->setTextString(1, 1, u"Ab");
  struct Case {
    OdInt32 alignment;
    OdTableFlowDirection flow;
    double x;
    double y;
  };
  // W 4, H 2, margins 0.06; the right and bottom sides use the left and top margins.
  for (const Case& c :
       {Case{1, kOdTableFlowDown, 0.06, -0.06}, Case{1, kOdTableFlowUp, 0.06, 1.94},
        Case{5, kOdTableFlowDown, 2.0, -1.0}, Case{9, kOdTableFlowDown, 3.94, -1.94},
        Case{9, kOdTableFlowUp, 3.94, 0.06}}) {
    SCOPED_TRACE(c.alignment * 10 + c.flow);
    table->setAlignment(1, 1, c.alignment);
    table->setFlowDirection(c.flow);
    OdCellContentLayout layout;
    OdDbTableImpl::layoutTextCell(table, 1, 1, 4.0, 2.0, layout);
    ASSERT_TRUE(layout.isValid);
    const OdDbMTextPtr mtext = OdDbMText::cast(layout.entity);
    ASSERT_FALSE(mtext.isNull());
    EXPECT_EQ(mtext->contents(), OdString(u"Ab"));
    EXPECT_EQ(int(mtext->attachment()), c.alignment);
    EXPECT_NEAR(mtext->width(), 4.0 - 0.12, kEps);
    EXPECT_NEAR(layout.offset.x, c.x, kEps);
    EXPECT_NEAR(layout.offset.y, c.y, kEps);
    // Height from the laid-out text; width only the text height with margins.
    EXPECT_NEAR(layout.requiredHeight, mtext->actualHeight() + 0.12, kEps);
    EXPECT_NEAR(layout.requiredWidth, 0.18 + 0.12, kEps);
  }
}

TEST_F(CellContentLayout, BlockCellsScaleAndPlaceTheirExtents) {
  sized(1, 1, 2.0, 4.0);
  // A block of one horizontal line: no height at all.
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"Flat");
  const OdDbObjectId blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
  OdDbLinePtr line = OdDbLine::createObject();
  line->setDatabaseDefaults(drawing.database.get());
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(2, 0, 0));
  block->appendEntity(line.get());
  line.release();
  block.release();

  for (const bool autoScale : {false, true}) {
    SCOPED_TRACE(autoScale);
    table->setBlockTableRecordId(0, 0, blockId, autoScale);
    table->setAlignment(0, 0, 1);
    OdCellContentLayout layout;
    OdDbTableImpl::layoutBlockCell(table, 0, 0, 4.0, 2.0, layout);
    ASSERT_TRUE(layout.isValid);
    ASSERT_FALSE(OdDbBlockReference::cast(layout.entity).isNull());
    EXPECT_TRUE(std::isfinite(layout.scale));
    if (autoScale) {
      // The zero height takes no part: the width decides, (4 - 0.12) / 2.
      EXPECT_NEAR(layout.scale, 1.94, kEps);
      EXPECT_EQ(layout.requiredWidth, 0.0);
      EXPECT_EQ(layout.requiredHeight, 0.0);
    } else {
      EXPECT_NEAR(layout.scale, 1.0, kEps);
      EXPECT_NEAR(layout.requiredWidth, 2.12, kEps);
      EXPECT_NEAR(layout.requiredHeight, 0.12, kEps);
      // Top left: the left margin, and down by the top margin.
      EXPECT_NEAR(layout.offset.x, 0.06, kEps);
      EXPECT_NEAR(layout.offset.y, -0.06, kEps);
    }
  }
}

TEST_F(TableLayout, GrowthRaisesRowsAndColumnsInOrder) {
  // An empty cell raises a row of 0.30 to 0.36 and a column of 0.20 to 0.30.
  sized(1, 1);
  OdCellLayoutGrid grid;
  OdDbTableImpl::layoutTable(table, grid);
  EXPECT_NEAR(table->rowHeight(0), 0.36, kEps);
  EXPECT_NEAR(table->columnWidth(0), 0.30, kEps);
  // Sizes are final: a second layout changes nothing.
  OdDbTableImpl::measureCells(table, grid);
  EXPECT_FALSE(OdDbTableImpl::growRowsAndColumns(table, grid));
}

TEST_F(TableLayout, ShortfallsAreSharedOverMergedRows) {
  sized(4, 3, 0.4, 1.0);
  table->mergeCells(1, 3, 0, 0);
  OdCellLayoutGrid grid(4, OdCellLayoutRow(3));
  // A cell over rows 1 to 3 needing 0.9 more than their 1.2.
  grid[1][0].requiredHeight = 2.1;
  // Two cells of row 0 needing 0.5 and 0.7 in column order.
  grid[0][1].requiredHeight = 0.5;
  grid[0][2].requiredHeight = 0.7;
  EXPECT_TRUE(OdDbTableImpl::growRowsAndColumns(table, grid));
  EXPECT_NEAR(table->rowHeight(0), 0.7, kEps);
  for (OdInt32 row = 1; row <= 3; ++row)
    EXPECT_NEAR(table->rowHeight(row), 0.7, kEps) << row;
  // Tall enough already: nothing grows.
  grid[1][0].requiredHeight = 2.0;
  EXPECT_FALSE(OdDbTableImpl::growRowsAndColumns(table, grid));
}

TEST_F(GridLineGeometry, DoubleLinesCloseTheirCorners) {
  sized(3, 4, 1.0, 1.0);
  const OdGeVector3d d(0, -1, 0);
  const OdGeVector3d v(1, 0, 0);
  // Cell (1, 3): double left line of spacing 0.2, single right line.
  content()->setGridLineStyle(1, 3, 8, kOdGridLineDouble);
  content()->setGridDoubleLineSpacing(1, 3, 8, 0.2);
  // Cell (2, 3): a double top line of spacing 0.1; its own sides single.
  content()->setGridLineStyle(2, 3, 1, kOdGridLineDouble);
  content()->setGridDoubleLineSpacing(2, 3, 1, 0.1);
  content()->setGridLineStyle(2, 3, 8 | 32, kOdGridLineSingle);
  content()->setGridLineStyle(1, 3, 32, kOdGridLineSingle);
  OdGePoint3d a0(0, 0, 0), a1(1, 0, 0), b0(0, 0, 0), b1(1, 0, 0);
  OdDbTableImpl::makeDoubleGridLine(table, 2, 3, 1, d, v, a0, a1, b0, b1);
  EXPECT_TRUE(a0.isEqualTo(OdGePoint3d(0.1, 0.05, 0))) << a0.x << " " << a0.y;
  EXPECT_TRUE(a1.isEqualTo(OdGePoint3d(1.0, 0.05, 0)));
  EXPECT_TRUE(b0.isEqualTo(OdGePoint3d(-0.1, -0.05, 0))) << b0.x << " " << b0.y;
  EXPECT_TRUE(b1.isEqualTo(OdGePoint3d(1.0, -0.05, 0)));

  // A double bottom line of a cell whose left line is double: half its own spacing.
  content()->setGridLineStyle(0, 0, 4 | 8, kOdGridLineDouble);
  content()->setGridDoubleLineSpacing(0, 0, 4, 0.4);
  content()->setGridLineStyle(0, 0, 32, kOdGridLineSingle);
  OdGePoint3d c0(0, -1, 0), c1(1, -1, 0), e0(0, -1, 0), e1(1, -1, 0);
  OdDbTableImpl::makeDoubleGridLine(table, 0, 0, 4, d, v, c0, c1, e0, e1);
  EXPECT_TRUE(c0.isEqualTo(OdGePoint3d(0.2, -0.8, 0)));
  EXPECT_TRUE(e0.isEqualTo(OdGePoint3d(-0.2, -1.2, 0)));
  EXPECT_TRUE(c1.isEqualTo(OdGePoint3d(1.0, -0.8, 0)));
}

TEST_F(TableBlockGeneration, ResidentTableBuildsItsBlockWithStableIds) {
  sized(3, 2, 0.5, 2.0);
  table->mergeCells(0, 0, 0, 1);
  table->setTextString(0, 0, u"Title");
  table->setTextString(1, 0, u"A");
  table->setTextString(2, 1, u"B");
  append();
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  ASSERT_FALSE(table->blockTableRecord().isNull());
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrThrow().get());
  EXPECT_TRUE(block->isAnonymous());
  EXPECT_EQ(std::string(block->getName().ansiChars()).rfind("*T", 0), 0u);
  // Down, and row 0 has no title cell style: 6 | 0x10 | 0x20.
  EXPECT_EQ(OdDbTableImpl::getImpl(table)->m_tableValueFlags, 0x36);

  // No fills without backgrounds; one MText per text; lines: row 0 top 2 + left 1 + right 1,
  // rows 1 and 2 top 2 + left 2 + right 1, bottom 2.
  std::map<std::string, int> counts = blockCounts();
  EXPECT_EQ(counts["AcDbMText"], 3);
  EXPECT_EQ(counts["AcDbLine"], 16);
  EXPECT_EQ(counts.count("AcDbSolid"), 0u);

  // The horizontal lines lie at the sums of the row heights, the vertical ones at the sums of the
  // column widths (rows run down from the origin).
  for (const OdDbLinePtr& line : blockLines()) {
    const OdGePoint3d s = line->startPoint();
    const OdGePoint3d e = line->endPoint();
    const bool horizontal = std::fabs(s.y - e.y) < kEps;
    const double at = horizontal ? -s.y : s.x;
    const double step = horizontal ? 0.5 : 2.0;
    EXPECT_NEAR(at / step, std::round(at / step), kEps) << s.x << "," << s.y;
    EXPECT_NEAR(s.distanceTo(e), horizontal ? 2.0 : 0.5, kEps);
  }

  // Regenerating keeps every id; a cell emptied drops one entity, erasing the surplus.
  const std::vector<OdDbObjectId> ids = blockIds();
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  EXPECT_EQ(blockIds(), ids);
  table->setTextString(2, 1, OdString());
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  const std::vector<OdDbObjectId> fewer = blockIds();
  ASSERT_EQ(fewer.size(), ids.size() - 1);
  EXPECT_EQ(fewer, std::vector<OdDbObjectId>(ids.begin(), ids.end() - 1));
  EXPECT_TRUE(ids.back().isErased());
  // More entities than before: the old ids first, the new ones appended, none lost.
  table->setTextString(2, 1, u"B");
  table->setTextString(2, 0, u"C");
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  const std::vector<OdDbObjectId> more = blockIds();
  ASSERT_EQ(more.size(), fewer.size() + 2);
  EXPECT_EQ(std::vector<OdDbObjectId>(more.begin(), more.begin() + fewer.size()), fewer);
  counts = blockCounts();
  EXPECT_EQ(counts["AcDbMText"], 4);
  EXPECT_EQ(counts["AcDbLine"], 16);
}

TEST_F(TableBlockGeneration, MergedCellFillsOnceAndDrawsNoInnerLines) {
  sized(2, 2, 1.0, 1.0);
  table->mergeCells(0, 1, 0, 1);
  table->setTextString(0, 0, u"M");
  OdCmColor red;
  red.setColorIndex(1);
  table->setBackgroundColor(0, 0, red);
  // An invisible right edge still gives its lines (one per row), on "Defpoints".
  table->setEdgeGridVisibility(0, 1, kOdTableEdgeRight, 1);
  table->setEdgeGridVisibility(1, 1, kOdTableEdgeRight, 1);
  append();
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  std::map<std::string, int> counts = blockCounts();
  EXPECT_EQ(counts["AcDbSolid"], 1);
  EXPECT_EQ(counts["AcDbMText"], 1);
  // Top 2, left 2, right 1 per row, bottom 2.
  EXPECT_EQ(counts["AcDbLine"], 8);
  const OdDbObjectId defpoints = drawing.database->getLayerDefpointsId(false);
  ASSERT_FALSE(defpoints.isNull());
  int invisible = 0;
  for (const OdDbLinePtr& line : blockLines()) {
    // No line crosses the middle of the merged cell.
    const OdGePoint3d mid = line->startPoint() + (line->endPoint() - line->startPoint()) / 2;
    EXPECT_FALSE(std::fabs(mid.x - 1.0) < kEps || std::fabs(mid.y + 1.0) < kEps)
        << mid.x << "," << mid.y;
    if (line->layerId() == defpoints) {
      ++invisible;
      EXPECT_EQ(line->colorIndex(), 8);
      EXPECT_EQ(line->lineWeight(), OdDb::kLnWt000);
      EXPECT_NEAR(line->startPoint().x, 2.0, kEps);
    }
  }
  EXPECT_EQ(invisible, 2);
  // The fill has the cell's colour and covers the merged range.
  for (const OdDbEntityPtr& entity : blockEntities()) {
    if (OdDbSolid* solid = OdDbSolid::cast(entity).get()) {
      EXPECT_EQ(solid->colorIndex(), 1);
      OdGePoint3d far;
      solid->getPointAt(3, far);
      EXPECT_TRUE(far.isEqualTo(OdGePoint3d(2, -2, 0)));
    }
  }
}

TEST_F(TableBlockGeneration, ScaledReferencesGetCompensatedContents) {
  sized(1, 1, 1.0, 3.0);
  table->setTextString(0, 0, u"S");
  append();
  const auto textHeight = [&](const OdGeScale3d& scale) {
    table->setScaleFactors(scale);
    EXPECT_EQ(table->recomputeTableBlock(true), eOk);
    for (const OdDbEntityPtr& entity : blockEntities())
      if (OdDbMText* mtext = OdDbMText::cast(entity).get())
        return mtext->textHeight();
    return 0.0;
  };
  const double own = textHeight(OdGeScale3d(1, 1, 1));
  EXPECT_NEAR(own, 0.18, kEps);
  // Scaled 2 everywhere: contents at half size; (1, 2, 1) inverts to a largest axis of 1.
  EXPECT_NEAR(textHeight(OdGeScale3d(2, 2, 2)), own / 2, kEps);
  EXPECT_NEAR(textHeight(OdGeScale3d(1, 2, 1)), own, kEps);
}

TEST_F(TableBlockGeneration, TablesOutsideADatabaseBuildACachedBlock) {
  // No database at all: 5, and no block.
  const OdDbTablePtr loose = OdDbTable::createObject();
  loose->setSize(1, 1);
  loose->setTableStyle(
      OdDbTableStyle::createObject()->postTableStyleToDb(drawing.database.get(), u"Other"));
  EXPECT_EQ(loose->recomputeTableBlock(true), eInvalidInput);
  // Unmodified and not forced: nothing to do, not even the style id.
  sized(1, 1);
  EXPECT_EQ(table->recomputeTableBlock(false), eOk);
  // Not resident but given a database: a cached block, the reference keeps none.
  ASSERT_EQ(table->recomputeTableBlock(true), eOk);
  EXPECT_TRUE(table->blockTableRecord().isNull());
  EXPECT_FALSE(OdDbTableImpl::getImpl(table)->m_cachedBlock.isNull());
}

} // namespace
