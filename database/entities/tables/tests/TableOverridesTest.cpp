// The upkeep of the entity grid's override lists: setters relative to the table style, pruning
// of row kinds no row shows, and the table geometry object.

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdDbTableGeometry.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace table_test;

// Checks how a table keeps values of its own beside those of its table style, working on the
// implementation object directly. The fixture posts one style to a test drawing and gives the
// table a 3 x 2 grid; the tests set, remove or prune entries of m_overrideValues, then read the
// raw list or the effective value. The table stays outside the database until a test appends it,
// which the geometry test depends on.
class TableOverrides : public ::testing::Test {
protected:
  TableOverrides() : table(OdDbTable::createObject()) {
    styleId =
        OdDbTableStyle::createObject()->postTableStyleToDb(drawing.database.get(), u"Standard");
    impl()->m_tableStyleId = styleId;
    resize(3, 2);
  }
  // Writes the counts and cells directly. Clearing first gives each cell its default state, while
  // m_overrideValues is left alone, so a test that needs an empty list clears it as well.
  void resize(OdInt32 rows, OdInt32 columns) {
    impl()->m_rowCount = rows;
    impl()->m_columnCount = columns;
    impl()->m_cells.clear();
    impl()->m_cells.resize(OdUInt32(rows));
    for (OdArray<OdTableEntityCell>& row : impl()->m_cells)
      row.resize(OdUInt32(columns));
  }
  OdDbTableImpl* impl() const { return OdDbTableImpl::getImpl(table); }
  OdDbTableStylePtr style() const {
    return OdDbTableStyle::cast(styleId.openObjectOrThrow(OdDb::kForWrite).get());
  }
  // Property numbers in list order, unsorted, so comparing the vector also checks the position of
  // each entry.
  std::vector<OdInt32> properties() const {
    std::vector<OdInt32> numbers;
    for (const OdTablePropertyOverride& entry : impl()->m_overrideValues)
      numbers.push_back(entry.property);
    return numbers;
  }
  // One override of every table-level property of the row kinds and of the grid lines.
  void overrideEveryRowKind() {
    // Relies on the numbers running on, with title, header and data side by side:
    // kOdTablePropTitleTextHeight + 1 is the header's text height and + 2 the data row's.
    for (OdInt32 property = kOdTablePropTitleTextColor; property <= kOdTablePropDataDataFormat;
         ++property)
      impl()->setTableOverride(property, OdTableVariant(OdInt16(1)));
    // Kinds 0, 1 and 2 are title, header and data. Each kind gets one entry for colour, weight and
    // visibility, so the loops add nine.
    for (const OdInt32 base :
         {kOdTablePropGridColor, kOdTablePropGridLineWeight, kOdTablePropGridVisibility})
      for (OdInt32 kind = 0; kind < 3; ++kind)
        impl()->setTableOverride(oddbTableGridProperty(base, kind, 0), OdTableVariant(true));
  }
  bool has(OdInt32 property) const {
    return findPropertyOverride(impl()->m_overrideValues, property) >= 0;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  OdDbTablePtr table;
  OdDbObjectId styleId;
};

TEST_F(TableOverrides, SetAndRemoveKeepTheOrderOfTheOthers) {
  impl()->setTableOverride(4, OdTableVariant(0.5));
  impl()->setTableOverride(1, OdTableVariant(true));
  impl()->setTableOverride(5, OdTableVariant(0.25));
  // Property 4 is already at index 0, so its value changes there and no second entry is added.
  impl()->setTableOverride(4, OdTableVariant(0.75));
  EXPECT_EQ(properties(), (std::vector<OdInt32>{4, 1, 5}));
  EXPECT_EQ(impl()->m_overrideValues[0].value.getDouble(), 0.75);
  impl()->removeTableOverride(1);
  // Property 9 was not set; removing it is accepted and leaves the list alone.
  impl()->removeTableOverride(9);
  EXPECT_EQ(properties(), (std::vector<OdInt32>{4, 5}));

  OdTableEntityCell cell;
  cell.setOverride(kOdTablePropCellTextHeight, OdTableVariant(0.2));
  cell.setOverride(kOdTablePropCellAlignment, OdTableVariant(OdInt16(5)));
  cell.setOverride(kOdTablePropCellTextHeight, OdTableVariant(0.3));
  ASSERT_EQ(cell.overrides.length(), 2u);
  EXPECT_EQ(cell.overrides[0].value.getDouble(), 0.3);
  cell.removeOverride(kOdTablePropCellTextHeight);
  ASSERT_EQ(cell.overrides.length(), 1u);
  EXPECT_EQ(cell.overrides[0].property, kOdTablePropCellAlignment);
}

TEST_F(TableOverrides, StyleRelativeSettersStoreOnlyWhatDiffers) {
  const double horizontal = style()->horizontalCellMargin();
  impl()->setHorzCellMarginOverride(horizontal + 0.5);
  EXPECT_TRUE(has(kOdTablePropHorzCellMargin));
  EXPECT_EQ(impl()->tableHorzCellMargin(), horizontal + 0.5);
  // Within 1e-10 of the style's: the override goes.
  impl()->setHorzCellMarginOverride(horizontal + 1e-11);
  EXPECT_FALSE(has(kOdTablePropHorzCellMargin));
  // A difference of 1e-9 is above the 1e-10 tolerance, so this one is stored.
  impl()->setVertCellMarginOverride(style()->verticalCellMargin() + 1e-9);
  EXPECT_TRUE(has(kOdTablePropVertCellMargin));

  // The header entry holds true whatever the style says; its presence negates the style.
  const bool header = style()->isHeaderSuppressed();
  // If the style shows the header, the entry makes the effective value true; if the style
  // suppresses it, the same true entry makes it false.
  impl()->setHeaderSuppressedOverride(!header);
  ASSERT_TRUE(has(kOdTablePropHeaderSuppressed));
  EXPECT_TRUE(impl()
                  ->m_overrideValues[OdUInt32(
                      findPropertyOverride(impl()->m_overrideValues, kOdTablePropHeaderSuppressed))]
                  .value.getBool());
  EXPECT_EQ(impl()->tableHeaderSuppressed(), !header);
  // Asking for the style's own value has to remove the entry, since its mere presence would negate
  // the style.
  impl()->setHeaderSuppressedOverride(header);
  EXPECT_FALSE(has(kOdTablePropHeaderSuppressed));

  const bool title = style()->isTitleSuppressed();
  impl()->setTitleSuppressedOverride(!title);
  EXPECT_EQ(impl()->tableTitleSuppressed(), !title);
  impl()->setTitleSuppressedOverride(title);
  EXPECT_FALSE(has(kOdTablePropTitleSuppressed));

  const OdInt16 flow = OdInt16(style()->flowDirection());
  // The direction is 0 or 1, so 1 - flow is the one the style does not have and must be stored.
  impl()->setFlowDirectionOverride(OdInt16(1 - flow));
  EXPECT_EQ(impl()->tableFlowDirection(), 1 - flow);
  impl()->setFlowDirectionOverride(flow);
  EXPECT_FALSE(has(kOdTablePropFlowDirection));
}

TEST_F(TableOverrides, InvalidValuesChangeNothing) {
  impl()->setTableOverride(kOdTablePropFlowDirection, OdTableVariant(OdInt16(1)));
  impl()->setTableOverride(kOdTablePropHorzCellMargin, OdTableVariant(0.5));
  // Flow direction is entry 0 and the horizontal margin entry 1, the index read at the end to show
  // that its value is unchanged too.
  const std::vector<OdInt32> before = properties();
  EXPECT_EQ(odTestCodeOf([&] { impl()->setFlowDirectionOverride(2); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { impl()->setHorzCellMarginOverride(-0.1); }), eInvalidInput);
  // No tolerance applies below zero: -1e-12 is refused although it is nearer to zero than 1e-10.
  EXPECT_EQ(odTestCodeOf([&] { impl()->setVertCellMarginOverride(-1e-12); }), eInvalidInput);
  EXPECT_EQ(properties(), before);
  EXPECT_EQ(impl()->m_overrideValues[1].value.getDouble(), 0.5);
}

TEST_F(TableOverrides, PruningDropsTheRowKindsNoRowShows) {
  // With both shown by the style, title and header take rows 0 and 1 without an entry in the
  // override list.
  style()->suppressTitleRow(false);
  style()->suppressHeaderRow(false);
  // Three rows with title and header: a data row exists, nothing goes.
  overrideEveryRowKind();
  const std::size_t all = properties().size();
  impl()->pruneRowKindOverrides();
  EXPECT_EQ(properties().size(), all);
  // Two rows, title and header: the data row kind goes (7 + 3 entries).
  resize(2, 2);
  impl()->pruneRowKindOverrides();
  EXPECT_EQ(properties().size(), all - 10);
  EXPECT_FALSE(has(kOdTablePropDataDataFormat));
  EXPECT_FALSE(has(oddbTableGridProperty(kOdTablePropGridVisibility, 2, 0)));
  EXPECT_TRUE(has(kOdTablePropTitleDataFormat));

  // The title suppressed: its row kind goes, the header and data kinds stay.
  resize(2, 2);
  impl()->m_overrideValues.clear();
  overrideEveryRowKind();
  // Comes after the clear, which would drop it. Row 0 is now a header and row 1 a data row, so two
  // rows are enough to keep both kinds.
  impl()->setTitleSuppressedOverride(true);
  impl()->pruneRowKindOverrides();
  EXPECT_FALSE(has(kOdTablePropTitleTextHeight));
  EXPECT_TRUE(has(kOdTablePropTitleTextHeight + 1));
  EXPECT_TRUE(has(kOdTablePropTitleTextHeight + 2));
  EXPECT_FALSE(has(oddbTableGridProperty(kOdTablePropGridColor, 0, 0)));
  EXPECT_TRUE(has(oddbTableGridProperty(kOdTablePropGridColor, 1, 0)));
  // The suppression entry belongs to the table and not to a row kind; if pruning dropped it, the
  // title would show again.
  EXPECT_TRUE(has(kOdTablePropTitleSuppressed));
  // Header suppressed as well: only the data kind is left.
  impl()->setHeaderSuppressedOverride(true);
  impl()->pruneRowKindOverrides();
  EXPECT_FALSE(has(kOdTablePropTitleTextHeight + 1));
  EXPECT_TRUE(has(kOdTablePropTitleTextHeight + 2));
}

TEST_F(TableOverrides, TableGeometryIsMadeOnce) {
  // The table is not in a database yet, so there is nowhere to put the geometry object.
  EXPECT_EQ(odTestCodeOf([&] { impl()->createTableGeometry(); }), eNoDatabase);
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
  space->appendEntity(table.get());
  impl()->createTableGeometry();
  const OdDbObjectId geometryId = impl()->m_geometryObjectId;
  ASSERT_FALSE(geometryId.isNull());
  const OdDbTableGeometryPtr geometry =
      OdDbTableGeometry::cast(geometryId.openObjectOrThrow().get());
  ASSERT_FALSE(geometry.isNull());
  EXPECT_EQ(geometry->numRows(), 3);
  EXPECT_EQ(geometry->numColumns(), 2);
  // The geometry id is already set, so a second call keeps that object.
  impl()->createTableGeometry();
  EXPECT_EQ(impl()->m_geometryObjectId, geometryId);
}

} // namespace
