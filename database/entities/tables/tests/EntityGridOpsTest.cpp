// Operations on the entity grid: neighbours, cell setters relative to the row kind, edges shared
// with the neighbour across them, merging and clearing.

#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace {

using namespace table_test;

// Each test gets a fresh grid of four rows and three columns, set up directly in the
// OdDbTableImpl. Nothing is overridden at first, so what the getters return comes from the posted
// style until a test sets something.
class EntityGridOps : public ::testing::Test {
protected:
  EntityGridOps() : table(OdDbTable::createObject()) {
    // The style must be in the drawing before the table refers to it, because inherited values are
    // looked up through this id.
    styleId =
        OdDbTableStyle::createObject()->postTableStyleToDb(drawing.database.get(), u"Standard");
    impl()->m_tableStyleId = styleId;
    // The counts and the cell array are set separately here and have to agree: four rows of three
    // cells.
    impl()->m_rowCount = 4;
    impl()->m_columnCount = 3;
    impl()->m_cells.clear();
    impl()->m_cells.resize(4);
    for (OdArray<OdTableEntityCell>& row : impl()->m_cells)
      row.resize(3);
  }
  OdDbTableImpl* impl() const { return OdDbTableImpl::getImpl(table); }
  // getCell returns null outside the grid and the result is dereferenced, so this helper is only
  // for rows 0 to 3 and columns 0 to 2.
  OdTableEntityCell& cell(OdInt32 row, OdInt32 column) { return *impl()->getCell(row, column); }
  static OdCmColor indexed(OdInt16 index) {
    OdCmColor color;
    color.setColorIndex(index);
    return color;
  }
  static bool has(const OdTableEntityCell& cell, OdInt32 property) {
    // The search returns an index, or a negative number if the property is not overridden. Index 0
    // is a hit.
    return findPropertyOverride(cell.overrides, property) >= 0;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  // Declared after the drawing and the class scope, so both exist when the constructor creates the
  // table.
  OdDbTablePtr table;
  OdDbObjectId styleId;
};

constexpr OdInt32 kTopColor = kOdTablePropCellEdgeColor;
// Each edge has its own property number, counted from the top edge. The bit in a cell's
// overrideFlags is that number minus kOdTablePropCellAlignment.
constexpr OdInt32 kBottomColor = kOdTablePropCellEdgeColor + 2;

TEST_F(EntityGridOps, NeighboursStopAtTheGrid) {
  EXPECT_EQ(impl()->getNeighbourCell(0, 0, kOdTableEdgeTop), nullptr);
  EXPECT_EQ(impl()->getNeighbourCell(0, 0, kOdTableEdgeLeft), nullptr);
  EXPECT_EQ(impl()->getNeighbourCell(0, 0, kOdTableEdgeRight), &cell(0, 1));
  EXPECT_EQ(impl()->getNeighbourCell(0, 0, kOdTableEdgeBottom), &cell(1, 0));
  EXPECT_EQ(impl()->getNeighbourCell(3, 2, kOdTableEdgeBottom), nullptr);
  EXPECT_EQ(impl()->getNeighbourCell(3, 2, kOdTableEdgeRight), nullptr);
  // The value 3 selects none of the neighbours, and the cell itself comes back instead of null. A
  // non-null result therefore does not prove that there is a neighbour.
  EXPECT_EQ(impl()->getNeighbourCell(1, 1, 3), &cell(1, 1));
  EXPECT_EQ(impl()->getCell(4, 0), nullptr);
  EXPECT_EQ(impl()->getCell(-1, 0), nullptr);
}

TEST_F(EntityGridOps, AnEdgeIsSharedWithTheNeighbourAcrossIt) {
  // Read before anything is set, to have the style's value for the step that goes back to it.
  const OdCmColor inherited = impl()->getEdgeColor(1, 0, kOdTableEdgeTop);
  // A new value: top of (1,0) set; (0,0) learns that its bottom is held across.
  impl()->setEdgeColor(1, 0, kOdTableEdgeTop, indexed(3));
  EXPECT_TRUE(has(cell(1, 0), kTopColor));
  EXPECT_EQ(cell(1, 0).edgeFlags, kOdTableEdgeTop);
  EXPECT_EQ(cell(0, 0).edgeFlags, kOdTableEdgeBottom);
  // The bit in virtualEdgeFlags marks an edge whose value is stored in the cell on the other side.
  // (0,0) gets flags but no value of its own.
  EXPECT_EQ(cell(0, 0).virtualEdgeFlags, kOdTableEdgeBottom);
  EXPECT_NE(cell(0, 0).overrideFlags & (1u << (kBottomColor - kOdTablePropCellAlignment)), 0u);
  EXPECT_EQ(impl()->getEdgeColor(0, 0, kOdTableEdgeBottom), indexed(3));
  // Set again through (0,0)'s bottom: written into (1,0).
  impl()->setEdgeColor(0, 0, kOdTableEdgeBottom, indexed(5));
  // The value is kept once, in the cell that already had it. A second copy in (0,0) would let the
  // two sides of one line disagree.
  EXPECT_FALSE(has(cell(0, 0), kBottomColor));
  EXPECT_EQ(impl()->getEdgeColor(1, 0, kOdTableEdgeTop), indexed(5));
  // Back to the inherited value from (1,0): the override and (0,0)'s bit go.
  impl()->setEdgeColor(1, 0, kOdTableEdgeTop, inherited);
  // Setting the inherited value removes the override instead of storing an equal one, so the edge
  // follows the style again.
  EXPECT_FALSE(has(cell(1, 0), kTopColor));
  EXPECT_EQ(cell(0, 0).overrideFlags & (1u << (kBottomColor - kOdTablePropCellAlignment)), 0u);
  EXPECT_EQ(impl()->getEdgeColor(0, 0, kOdTableEdgeBottom), inherited);

  // Lineweight and visibility the same way; visibility stored as true for a shown line.
  impl()->setEdgeLineWeight(2, 1, kOdTableEdgeLeft | kOdTableEdgeRight, 50);
  // One call with two edge bits sets both sides of (2,1); each is read back here from the
  // neighbour that shares it.
  EXPECT_EQ(impl()->getEdgeLineWeight(2, 0, kOdTableEdgeRight), 50);
  EXPECT_EQ(impl()->getEdgeLineWeight(2, 2, kOdTableEdgeLeft), 50);
  impl()->setEdgeVisibility(2, 1, kOdTableEdgeTop, 1);
  EXPECT_EQ(impl()->getEdgeVisibility(1, 1, kOdTableEdgeBottom), 1);
  // The visibility 1 set above is stored as false: the stored bool is the reverse of the number
  // passed in.
  EXPECT_FALSE(cell(2, 1)
                   .overrides[OdUInt32(
                       findPropertyOverride(cell(2, 1).overrides, kOdTablePropCellEdgeVisibility))]
                   .value.getBool());
  // A missing cell: the defaults, and setters refuse.
  EXPECT_EQ(impl()->getEdgeLineWeight(9, 0, kOdTableEdgeTop), -2);
  EXPECT_EQ(impl()->getEdgeVisibility(9, 0, kOdTableEdgeTop), 0);
  // Getters tolerate a cell outside the grid, but a setter has nowhere to put the value and
  // throws.
  EXPECT_EQ(odTestCodeOf([&] { impl()->setEdgeColor(9, 0, kOdTableEdgeTop, indexed(1)); }),
            eInvalidInput);
}

TEST_F(EntityGridOps, AnEdgeWithoutOverrideTakesItsGridLineOfTheStyle) {
  // A lineweight of its own for each grid line, in every kind of row.
  {
    // The block closes the style again before the edges are read through it.
    const OdDbTableStylePtr style =
        OdDbTableStyle::cast(styleId.openObjectOrThrow(OdDb::kForWrite));
    const std::pair<OdInt32, OdInt32> weights[] = {
        {kOdGridLineTop, 13},  {kOdGridLineHorzInside, 18}, {kOdGridLineBottom, 20},
        {kOdGridLineLeft, 25}, {kOdGridLineVertInside, 30}, {kOdGridLineRight, 35}};
    // All row kinds get the same six weights, so a result tells which grid line was chosen and
    // nothing else.
    for (const auto& [line, weight] : weights)
      style->setGridLineWeight(weight, line, kOdTableRowAll);
  }
  // Rows 0 and 1 are title and header, 2 the first data row; the last row and column close
  // the grid.
  struct Case {
    OdInt32 row, column, edge;
    OdInt16 weight;
  } const cases[] = {
      {2, 0, kOdTableEdgeLeft, 25},   {2, 1, kOdTableEdgeLeft, 30},  {0, 0, kOdTableEdgeLeft, 25},
      {3, 2, kOdTableEdgeLeft, 30},   {2, 1, kOdTableEdgeRight, 30}, {2, 2, kOdTableEdgeRight, 35},
      {2, 0, kOdTableEdgeTop, 13},    {3, 0, kOdTableEdgeTop, 18},   {2, 0, kOdTableEdgeBottom, 18},
      {3, 0, kOdTableEdgeBottom, 20},
  };
  // Position decides the line. Column 0 takes the left weight 25 and column 1 the inside weight
  // 30; row 2 takes the top weight 13 as the first data row, and row 3 the bottom weight 20 as the
  // last row.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "row " << c.row << " column " << c.column << " edge " << c.edge);
    EXPECT_EQ(impl()->getEdgeLineWeight(c.row, c.column, c.edge), c.weight);
  }
}

TEST_F(EntityGridOps, CellSettersStoreOnlyWhatDiffersFromTheRowKind) {
  const double height = impl()->cellTextHeight(2, 0);
  impl()->setCellTextHeight(2, 0, height + 0.5);
  EXPECT_TRUE(has(cell(2, 0), kOdTablePropCellTextHeight));
  EXPECT_EQ(impl()->cellTextHeight(2, 0), height + 0.5);
  // A difference of 1e-11 counts as equal, so this call removes the override that the 0.5 had
  // created.
  impl()->setCellTextHeight(2, 0, height + 1e-11);
  EXPECT_FALSE(has(cell(2, 0), kOdTablePropCellTextHeight));

  // Picks 5 or 7, whichever differs from the current alignment; an equal value would store
  // nothing.
  impl()->setCellAlignment(2, 1, OdInt16(impl()->cellAlignment(2, 1) == 5 ? 7 : 5));
  EXPECT_TRUE(has(cell(2, 1), kOdTablePropCellAlignment));
  impl()->setCellContentColor(2, 1, impl()->rowContentColor(kOdTableRowData));
  EXPECT_FALSE(has(cell(2, 1), kOdTablePropCellTextColor));
  impl()->setCellBackgroundColor(2, 1, indexed(4));
  EXPECT_EQ(impl()->cellBackgroundColor(2, 1), indexed(4));
  // The setters leave the flags to their callers.
  EXPECT_EQ(cell(2, 1).overrideFlags, 0u);

  // The kind is set directly to reach the guards: text setters refuse a block cell, and
  // setCellBlock refuses a cell of another kind or a null block id.
  cell(3, 0).cellKind = kOdTableCellKindBlock;
  EXPECT_EQ(odTestCodeOf([&] { impl()->setCellTextStyle(3, 0, OdDbObjectId()); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->setCellTextHeight(3, 0, 1.0); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->setCellAlignment(4, 0, 1); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->setCellBlock(2, 0, drawing.modelSpaceId, false); }),
            eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->setCellBlock(3, 0, OdDbObjectId(), false); }),
            eInvalidInput);
  impl()->setCellBlock(3, 0, drawing.modelSpaceId, true);
  EXPECT_EQ(cell(3, 0).objectId, drawing.modelSpaceId);
  EXPECT_EQ(cell(3, 0).autoFit, 1);
}

TEST_F(EntityGridOps, MergingCoversTheRangeAndKeepsItsOuterEdges) {
  impl()->setEdgeColor(1, 0, kOdTableEdgeLeft, indexed(2));
  // The order is first row, last row, first column, last column, both ends included. Rows 1 to 2
  // and columns 0 to 1 give a merge of 2 by 2.
  impl()->mergeEntityGridCells(1, 2, 0, 1);
  EXPECT_EQ(cell(1, 0).mergeWidth, 2u);
  EXPECT_EQ(cell(1, 0).mergeHeight, 2u);
  // The anchor carries the size and is not marked as merged; only the three cells it covers are.
  EXPECT_EQ(cell(1, 0).isMerged, 0);
  EXPECT_EQ(cell(1, 1).isMerged, 1);
  EXPECT_EQ(cell(2, 0).isMerged, 1);
  EXPECT_EQ(cell(2, 1).isMerged, 1);
  EXPECT_EQ(cell(1, 2).isMerged, 0);
  // The anchor's left edge continues down the range.
  EXPECT_EQ(impl()->getEdgeColor(2, 0, kOdTableEdgeLeft), indexed(2));
  // An anchor inside another merge, and ranges outside the grid, fail.
  EXPECT_EQ(odTestCodeOf([&] { impl()->mergeEntityGridCells(2, 3, 0, 1); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->mergeEntityGridCells(0, 4, 0, 0); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->mergeEntityGridCells(2, 1, 2, 2); }), eInvalidInput);
  // In 32-bit unsigned arithmetic 0 - 0xFFFFFFFF + 1 is 2, a believable width, so the bounds have
  // to be compared before any size is computed.
  EXPECT_EQ(odTestCodeOf([&] { impl()->mergeEntityGridCells(0, 0, 0xFFFFFFFFu, 0); }),
            eInvalidInput);
}

TEST_F(EntityGridOps, ClearingAndRefreshingFlags) {
  impl()->setTableOverride(kOdTablePropHorzCellMargin, OdTableVariant(0.5));
  impl()->m_tableOverrideFlags = 8;
  impl()->setEdgeColor(1, 0, kOdTableEdgeTop, indexed(3));
  // A stale bit: the refresh keeps only the bits of edges held across.
  cell(0, 0).overrideFlags |= 1;
  // Bit 0 stands for the alignment, which neither cell overrides. In (1,0) nothing is held across
  // an edge, so its flags must end at 0.
  cell(1, 0).overrideFlags |= 1;
  impl()->refreshVirtualEdgeFlags();
  EXPECT_EQ(cell(0, 0).overrideFlags, 1u << (kBottomColor - kOdTablePropCellAlignment));
  EXPECT_EQ(cell(1, 0).overrideFlags, 0u);

  // The argument 2 clears the cells, including both edge masks, and leaves the table's own
  // override in place.
  impl()->clearOverrides(2);
  EXPECT_TRUE(cell(1, 0).overrides.isEmpty());
  EXPECT_EQ(cell(0, 0).edgeFlags | cell(0, 0).virtualEdgeFlags, 0);
  EXPECT_EQ(impl()->m_overrideValues.length(), 1u);
  // An argument of 7 is ignored without an error, and the table's value stays.
  impl()->clearOverrides(7);
  EXPECT_EQ(impl()->m_overrideValues.length(), 1u);
  impl()->setEdgeColor(1, 0, kOdTableEdgeTop, indexed(3));
  // The argument 0 is the counterpart: the table's values and flags go, while the edge colour set
  // again just before has to stay in its cell.
  impl()->clearOverrides(0);
  EXPECT_TRUE(impl()->m_overrideValues.isEmpty());
  EXPECT_EQ(impl()->m_tableOverrideFlags, 0);
  EXPECT_TRUE(has(cell(1, 0), kTopColor));
}

} // namespace
