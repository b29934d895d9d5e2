// The table entity's DWG fields: the entity grid up to AC1021, the content inline from AC1024,
// the fields that depend on the release, the cell edge values, and damaged counts.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableContentImpl.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace table_test;

// Writes tables at chosen releases, reads them back and compares the internal members. The DXF
// tests further down derive from this fixture to use the same table and helpers.
class TableDwgFiling : public ::testing::Test {
protected:
  // Gives writable access to the internals even from a const table. The tests set members
  // directly, which lets them build states that do not agree with each other.
  static OdDbTableImpl* impl(const OdDbTable* table) { return OdDbTableImpl::getImpl(table); }

  // A table of 2 rows by 3 columns in both forms: the entity grid with a text cell, a block cell
  // and overrides, and a content of the same size.
  OdDbTablePtr filled() const {
    const OdDbTablePtr table = OdDbTable::createObject();
    OdDbTableImpl* data = impl(table);
    data->m_tableValueFlags = 22;
    data->m_horizontalDirection = OdGeVector3d(0.0, 1.0, 0.0);
    data->m_columnCount = 3;
    data->m_rowCount = 2;
    // A new array replaces whatever widths the table was created with, so that exactly three are
    // left. The counts above and the lengths of these arrays must agree, or writing the entity
    // grid fails.
    data->m_columnWidths = OdArray<double>();
    for (const double width : {1.5, 2.5, 3.5})
      data->m_columnWidths.append(width);
    data->m_rowHeights = OdArray<double>();
    for (const double height : {0.5, 0.75})
      data->m_rowHeights.append(height);
    // Clearing before resizing gives each cell its default state, with nothing kept from the
    // table's creation.
    data->m_cells.clear();
    data->m_cells.resize(2);
    for (OdArray<OdTableEntityCell>& row : data->m_cells)
      row.resize(3);
    OdTableEntityCell& text = data->m_cells.at(0).at(0);
    text.value.setString(u"Bolt");
    text.mergeWidth = 2;
    text.rotation = 0.25;
    // Two bits for the two overrides that follow. Flags and override entries are separate members
    // and have to be kept in step by hand.
    text.overrideFlags = 0x21;
    setPropertyOverride(text.overrides, kOdTablePropCellAlignment, OdTableVariant(OdInt16(5)));
    setPropertyOverride(text.overrides, kOdTablePropCellTextHeight, OdTableVariant(0.3));
    OdTableEntityCell& block = data->m_cells.at(1).at(2);
    block.cellKind = kOdTableCellKindBlock;
    // The ids only have to belong to objects in the drawing. The tests compare them for equality,
    // so no real block or attribute definition is needed.
    block.objectId = drawing.layerZeroId;
    block.blockScale = 2.0;
    block.autoFit = 1;
    OdTableEntityCellAttribute attribute;
    attribute.attributeDefinitionId = drawing.byLayerId;
    attribute.index = 1;
    attribute.text = u"值";
    block.attributes.append(attribute);
    // One bit for each of the three values set next: the suppressed header, the horizontal margin
    // and the title text colour, which is bit 5.
    data->m_tableOverrideFlags = 0x2 | 0x8 | 0x20;
    setPropertyOverride(data->m_overrideValues, kOdTablePropHeaderSuppressed, OdTableVariant(true));
    setPropertyOverride(data->m_overrideValues, kOdTablePropHorzCellMargin, OdTableVariant(0.07));
    OdCmColor red;
    red.setColorIndex(1);
    OdTableVariant color;
    color.setCmColor(red);
    setPropertyOverride(data->m_overrideValues, kOdTablePropTitleTextColor, color);
    data->m_borderVisibilityOverrideFlags = 0x4;
    setPropertyOverride(data->m_overrideValues,
                        oddbTableGridProperty(kOdTablePropGridVisibility, 0, 2),
                        OdTableVariant(false));
    // The content differs from the grid on purpose: "Nut" at (1, 1) against "Bolt" at (0, 0), and
    // a last width of 4.5 against 3.5. A test can therefore tell which form was read.
    data->m_content->setSize(2, 3);
    data->m_content->setText(1, 1, u"Nut");
    data->m_content->setColumnWidth(2, 4.5);
    data->m_hasBreakData = 0;
    return table;
  }

  // The bit stream's form: the block reference packs its scale in files from AC1500 on.
  OdTestDwgFilerPtr written(const OdDbTable* table, OdDb::DwgVersion version,
                            OdDb::FilerType type = OdDb::kFileFiler) const {
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, drawing.database.get());
    // The mode must be set before the table is written, as it changes how the fields are laid out.
    // The same filer is then used for reading, so both sides agree.
    filer->setBitStream(true);
    table->writeDwgFields(filer);
    filer->rewind();
    return filer;
  }

  // A stream filer knows what is left to read, for damaged counts; it is no bit stream, so files
  // of AC1500 on are read through a copy filer.
  OdTestStreamDwgFilerPtr streamFiler(OdDb::DwgVersion version) const {
    // Since the filer type follows from the version, a record read through a copy filer also takes
    // the reader's copy path, where the block record id stays null.
    return OdTestStreamDwgFiler::create(
        version < OdDb::kAC1500 ? OdDb::kFileFiler : OdDb::kCopyFiler, version, drawing.database);
  }

  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a failed
  // read the caller therefore goes on with a partly filled table.
  OdDbTablePtr readBack(const OdDbTable* table, OdDb::DwgVersion version,
                        OdDb::FilerType type = OdDb::kFileFiler) const {
    const OdTestDwgFilerPtr filer = written(table, version, type);
    const OdDbTablePtr back = OdDbTable::createObject();
    EXPECT_EQ(back->readDwgFields(filer), eOk);
    return back;
  }

  // Puts the entity grid into one line of text, so that two tables can be compared at once.
  // Overrides and attributes appear only as counts, and block ids and scales are left out, so
  // tests that care about them check them separately. For the table from filled, the flags near
  // the end read t42 v4, from 0x2 | 0x8 | 0x20 and 0x4.
  static std::string grid(const OdDbTableImpl* data) {
    std::string text = std::to_string(data->m_tableValueFlags) + " " +
                       std::to_string(data->m_rowCount) + "x" + std::to_string(data->m_columnCount);
    for (const double width : data->m_columnWidths)
      text += " w" + std::to_string(width);
    for (const double height : data->m_rowHeights)
      text += " h" + std::to_string(height);
    for (const OdArray<OdTableEntityCell>& row : data->m_cells) {
      for (const OdTableEntityCell& cell : row) {
        OdString value;
        cell.value.getString(value);
        text += " [" + std::to_string(cell.cellKind) + " " + std::to_string(cell.mergeWidth) + " " +
                std::to_string(cell.rotation) + " " + std::to_string(cell.overrideFlags) + " " +
                std::to_string(cell.overrides.length()) + " " +
                std::to_string(cell.attributes.length()) + " " + value.ansiChars() + "]";
      }
    }
    text += " t" + std::to_string(data->m_tableOverrideFlags) + " v" +
            std::to_string(data->m_borderVisibilityOverrideFlags) + " n" +
            std::to_string(data->m_overrideValues.length());
    return text;
  }

  // The order matters: the classes are unregistered before the drawing closes, and the text style
  // member comes last because its initializer calls the drawing.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  // Plain texts go to files in the narrow form of the standard text style's font.
  OdDbObjectId standardStyleId = drawing.addTextStyleTable();
};

TEST_F(TableDwgFiling, EachReleaseCarriesOneForm) {
  const OdDbTablePtr table = filled();
  // Up to AC1021 the entity grid and no content.
  const OdDbTablePtr legacy = readBack(table, OdDb::kAC1021);
  EXPECT_EQ(grid(impl(legacy)), grid(impl(table)));
  // The content written by filled has two rows. Another number here shows that the reader left the
  // new table's own content alone.
  EXPECT_NE(impl(legacy)->m_content->numRows(), 2);
  // Reading a record clears the mark that a newly created table carries.
  EXPECT_EQ(impl(legacy)->m_implFlags & kOdTableCreatedInMemory, 0);
  const OdTableEntityCell& block = impl(legacy)->m_cells[1][2];
  EXPECT_EQ(block.objectId, drawing.layerZeroId);
  EXPECT_EQ(block.blockScale, 2.0);
  ASSERT_EQ(block.attributes.length(), 1u);
  EXPECT_EQ(block.attributes[0].text, OdString(u"值"));
  EXPECT_EQ(block.attributes[0].attributeDefinitionId, drawing.byLayerId);
  const OdTablePropertyOverrides& values = impl(legacy)->m_overrideValues;
  const OdInt32 hidden =
      findPropertyOverride(values, oddbTableGridProperty(kOdTablePropGridVisibility, 0, 2));
  // A missing property gives a negative index, which would turn into a huge one in the cast below,
  // so the test has to stop here.
  ASSERT_GE(hidden, 0);
  EXPECT_FALSE(values[OdUInt32(hidden)].value.getBool());
  EXPECT_GE(findPropertyOverride(values, kOdTablePropHeaderSuppressed), 0);

  // From AC1024 the content and no grid; no break data gives one row range over every row.
  for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    const OdDbTablePtr back = readBack(table, version);
    // The grid's own row count stays 0, yet numRows gives 2, because the table's size is taken
    // from the content in these releases.
    EXPECT_EQ(impl(back)->m_rowCount, 0);
    EXPECT_EQ(back->numRows(), 2);
    EXPECT_EQ(back->numColumns(), 3);
    // The value 4.5 comes from the content; the entity grid's third width was 3.5.
    EXPECT_EQ(back->columnWidth(2), 4.5);
    EXPECT_EQ(impl(back)->m_content->getText(1, 1), OdString(u"Nut"));
    EXPECT_EQ(impl(back)->m_horizontalDirection, OdGeVector3d(0.0, 1.0, 0.0));
    // Stops the test when the range is missing, as the next lines index it. The last row is
    // inclusive, so two rows give the range 0 to 1.
    ASSERT_EQ(impl(back)->m_breakData.breakRowRanges.length(), 1u);
    EXPECT_EQ(impl(back)->m_breakData.breakRowRanges[0].firstRow, 0);
    EXPECT_EQ(impl(back)->m_breakData.breakRowRanges[0].lastRow, 1);
  }
}

TEST_F(TableDwgFiling, FieldsThatDependOnTheRelease) {
  const OdDbTablePtr table = filled();
  OdDbTableImpl* data = impl(table);
  // The value is wider than 16 bits on purpose. It is filed as an int16, so 0x12345 keeps only its
  // low half, 0x2345.
  data->m_tableValueFlags = 0x12345;
  // Sets bits 18, 5 and 0. Bit 18 is the lowest of those that older releases drop, so 0x40021
  // becomes 0x21 there.
  data->m_cells.at(0).at(0).overrideFlags = 0x40021;
  // Up to code 25 the flags lose bits 18 and above and a plain cell files its text; from 26 the
  // flags are whole and the value is filed instead.
  struct Case {
    OdDb::DwgVersion version;
    OdUInt32 flags;
  };
  for (const Case& entry :
       {Case{OdDb::kAC1018b, 0x21}, Case{OdDb::kAC701a, 0x40021}, Case{OdDb::kAC1015, 0x21}}) {
    SCOPED_TRACE(int(entry.version));
    const OdDbTablePtr back = readBack(table, entry.version);
    EXPECT_EQ(impl(back)->m_tableValueFlags, 0x2345);
    const OdTableEntityCell& cell = impl(back)->m_cells[0][0];
    EXPECT_EQ(cell.overrideFlags, entry.flags);
    OdString text;
    cell.value.getString(text);
    // The text has to come back at each of these releases, whether it was filed as plain text or
    // as a value.
    EXPECT_EQ(text, OdString(u"Bolt"));
  }
  // Sign extension of the filed int16.
  data->m_tableValueFlags = 0x8001;
  // 0x8001 has its top bit set as an int16, so it comes back as -32767 and not as 32769.
  EXPECT_EQ(impl(readBack(table, OdDb::kAC1015))->m_tableValueFlags, OdInt32(OdInt16(0x8001)));

  // Code 29 files the reserved flag, code 31 a long in its place.
  data->m_reservedFlag = false;
  // Both members get values that a new table does not have. If one reads back as true or 0, the
  // release did not file it and the default stayed.
  data->m_reservedLongB = 9;
  EXPECT_FALSE(impl(readBack(table, OdDb::kAC1024))->m_reservedFlag);
  EXPECT_EQ(impl(readBack(table, OdDb::kAC1024))->m_reservedLongB, 0);
  EXPECT_TRUE(impl(readBack(table, OdDb::kAC1027))->m_reservedFlag);
  EXPECT_EQ(impl(readBack(table, OdDb::kAC1027))->m_reservedLongB, 9);
}

TEST_F(TableDwgFiling, BreakDataAndCopies) {
  const OdDbTablePtr table = filled();
  OdDbTableImpl* data = impl(table);
  data->m_blockRecordId = drawing.modelSpaceId;
  // Anything other than 0 is filed as a plain yes, so 5 comes back as 1.
  data->m_hasBreakData = 5;
  data->m_breakData.breakOptions = 3;
  data->m_breakData.breakSpacing = 1.25;
  OdTableBreakHeight height;
  height.position = OdGePoint3d(1.0, 2.0, 3.0);
  height.height = 4.0;
  height.flags = 2;
  data->m_breakData.breakHeights.append(height);
  // With break data present an empty list of row ranges stays empty. The single range over all
  // rows is only made up when the record has no break data.
  data->m_breakData.breakRowRanges.clear();
  const OdDbTablePtr back = readBack(table, OdDb::kAC1027);
  EXPECT_EQ(impl(back)->m_hasBreakData, 1);
  EXPECT_EQ(impl(back)->m_breakData.breakOptions, 3);
  EXPECT_EQ(impl(back)->m_breakData.breakSpacing, 1.25);
  ASSERT_EQ(impl(back)->m_breakData.breakHeights.length(), 1u);
  EXPECT_EQ(impl(back)->m_breakData.breakHeights[0].position, OdGePoint3d(1.0, 2.0, 3.0));
  EXPECT_EQ(impl(back)->m_breakData.breakHeights[0].flags, 2);
  EXPECT_TRUE(impl(back)->m_breakData.breakRowRanges.isEmpty());
  // A file filer keeps the block record id, in contrast to the copies below.
  EXPECT_EQ(impl(back)->m_blockRecordId, drawing.modelSpaceId);

  // A copy never shares the block of the table it was copied from.
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1027}) {
    // The copy filer is used for writing and for reading. One version for each layout is enough,
    // as the layouts are read by separate code.
    const OdDbTablePtr copy = readBack(table, version, OdDb::kCopyFiler);
    EXPECT_TRUE(impl(copy)->m_blockRecordId.isNull());
  }
}

// A merge span that reaches past the grid, as a damaged record gives it, ends at the grid's edge.
TEST_F(TableDwgFiling, ASpanPastTheGridEndsAtItsEdge) {
  const OdDbTablePtr table = filled();
  const OdInt32 rows = impl(table)->m_rowCount;
  const OdInt32 columns = impl(table)->m_columnCount;
  OdTableEntityCell& cell = impl(table)->m_cells.at(1).at(1);
  // The cell sits at row 1 and column 1 of a grid of 2 by 3, so only one row and two columns are
  // left for it to span.
  cell.mergeHeight = 0x7FFFFFFF;
  // Three columns is a valid width for a cell at column 0, but one too many from column 1. The
  // limit has to depend on where the cell stands and not only on the size of the grid.
  cell.mergeWidth = OdUInt32(columns);
  const OdDbTablePtr back = readBack(table, OdDb::kAC1015);
  const OdTableEntityCell& read = impl(back)->m_cells[1][1];
  EXPECT_EQ(read.mergeHeight, OdUInt32(rows - 1));
  EXPECT_EQ(read.mergeWidth, OdUInt32(columns - 1));
  // A span that fits is read as written.
  EXPECT_EQ(impl(back)->m_cells[0][0].mergeHeight, impl(table)->m_cells[0][0].mergeHeight);
}

TEST_F(TableDwgFiling, CellEdgeValuesStayInStepWithTheirFlags) {
  const OdDbTablePtr table = filled();
  OdTableEntityCell& cell = impl(table)->m_cells.at(0).at(1);
  // The top edge is the cell's own; its colour and lineweight bits are set but only the colour
  // has an entry. The right edge's bit is set without the edge being the cell's: not filed.
  cell.edgeFlags = kOdTableEdgeTop;
  // Bits 6 and 10 are the colour and lineweight of the top edge, and bit 7 is the colour of the
  // right edge.
  cell.overrideFlags = (1u << 6) | (1u << 10) | (1u << 7);
  OdCmColor green;
  green.setColorIndex(3);
  OdTableVariant color;
  color.setCmColor(green);
  setPropertyOverride(cell.overrides, kOdTablePropCellEdgeColor, color);
  // The hidden bottom edge of the next cell reads as hidden.
  OdTableEntityCell& next = impl(table)->m_cells.at(0).at(2);
  next.edgeFlags = kOdTableEdgeBottom;
  next.overrideFlags = 1u << 16;
  // Adding 2 to the first edge visibility property selects the bottom edge, which is the edge that
  // bit 16 refers to.
  setPropertyOverride(next.overrides, kOdTablePropCellEdgeVisibility + 2, OdTableVariant(false));
  // This value sits in the cell after the one with uneven flags. If writer and reader disagreed by
  // a single field there, the rotation would come back wrong.
  next.rotation = 1.5;

  // These releases lie on either side of the change in how cell flags are filed, so the edge
  // values are checked with both forms.
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1021}) {
    SCOPED_TRACE(int(version));
    const OdDbTablePtr back = readBack(table, version);
    const OdTableEntityCell& read = impl(back)->m_cells[0][1];
    // Bit 10 is dropped because no lineweight was stored for it. Bit 7 stays although no value was
    // filed, so the reader has to look at the edge flags as well before it expects a value.
    EXPECT_EQ(read.overrideFlags, (1u << 6) | (1u << 7));
    ASSERT_EQ(read.overrides.length(), 1u);
    EXPECT_EQ(read.overrides[0].value.getCmColor().colorIndex(), 3);
    const OdTableEntityCell& after = impl(back)->m_cells[0][2];
    EXPECT_EQ(after.rotation, 1.5);
    ASSERT_EQ(after.overrides.length(), 1u);
    EXPECT_FALSE(after.overrides[0].value.getBool());
  }
}

TEST_F(TableDwgFiling, FailuresOfBothLayouts) {
  const OdDbTablePtr table = filled();
  // One height is left for two rows, so the writer asks for a second one that does not exist.
  impl(table)->m_rowHeights.removeAt(1);
  EXPECT_EQ(odTestCodeOf([&] { written(table, OdDb::kAC1015); }), eInvalidIndex);
  // A flag bit without its value fails when written.
  const OdDbTablePtr flagged = filled();
  // Bit 4 has no entry among the override values. The writer looks up a value for each set bit and
  // fails on this one.
  impl(flagged)->m_tableOverrideFlags |= 0x10;
  EXPECT_EQ(odTestCodeOf([&] { written(flagged, OdDb::kAC1015); }), eInvalidIndex);
  // A record that ends after the block reference's fields: inside the content layout every error
  // is "Not implemented yet"; the legacy layout passes the filer's on.
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1027}) {
    const OdTestStreamDwgFilerPtr filer = streamFiler(version);
    // Only the base class part is written, so the table's reader runs out of data at its first own
    // field.
    OdDbBlockReference::createObject()->writeDwgFields(filer);
    filer->rewind();
    const OdResult code = odTestCodeOf([&] { OdDbTable::createObject()->readDwgFields(filer); });
    // The legacy layout passes on whatever the filer raises, so only the failure itself is checked
    // there and no particular code.
    if (version == OdDb::kAC1027)
      EXPECT_EQ(code, eNotImplementedYet);
    else
      EXPECT_NE(code, eOk);
  }
}

// A record written by hand after a block reference's fields, with one count replaced.
enum class Hostile { None, Columns, Rows, Attributes, BreakHeights, BreakRanges };

// Writes the fields in exactly the order in which the table reads them. The choice of field also
// chooses the layout: the two break counts need the content layout, and the other values give the
// legacy one.
void writeHostile(OdDbDwgFiler* filer, Hostile which, OdInt32 value, const OdDbObjectId& id) {
  // Writes the damaged value when the field is the chosen one and its sound value otherwise, so
  // that one count at most is wrong in a record.
  const auto count = [&](Hostile field, OdInt32 sound) {
    filer->writeInt32(field == which ? value : sound);
  };
  if (which == Hostile::BreakHeights || which == Hostile::BreakRanges) {
    filer->writeUInt8(0);
    filer->writeSoftPointerId(OdDbObjectId());
    filer->writeInt32(0);
    filer->writeInt32(0);
    // The content writes its own fields instead of having them listed by hand. One cell is enough,
    // since the damage comes after it.
    const OdDbTableContentPtr content = OdDbTableContent::createObject();
    content->setSize(1, 1);
    static_cast<OdDbTableContentImpl*>(OdDbObjectImpl::getImpl(content))
        ->dwgOutContent(filer, true);
    filer->writeInt16(38);
    filer->writeVector3d(OdGeVector3d::kXAxis);
    // This 1 says that break data follows. With 0 the reader would never come to the two counts at
    // the end.
    filer->writeInt32(1);
    filer->writeInt32(0);
    filer->writeInt32(1);
    filer->writeDouble(0.99);
    filer->writeInt32(0);
    filer->writeInt32(0);
    // These are the last values of the record, so a positive count always promises entries that
    // are not there.
    count(Hostile::BreakHeights, 0);
    count(Hostile::BreakRanges, 0);
    return;
  }
  filer->writeInt16(22);
  filer->writeHardPointerId(OdDbObjectId());
  filer->writeVector3d(OdGeVector3d::kXAxis);
  // Just one width and one height follow whatever the counts say, so a huge count runs against the
  // end of the stream.
  count(Hostile::Columns, 1);
  count(Hostile::Rows, 1);
  filer->writeDouble(1.0);
  filer->writeDouble(1.0);
  // One block cell with attributes.
  filer->writeInt16(kOdTableCellKindBlock);
  filer->writeUInt8(0);
  filer->writeBool(false);
  filer->writeBool(false);
  // The two ones give the cell a span of a single row and column.
  filer->writeInt32(1);
  filer->writeInt32(1);
  filer->writeDouble(0.0);
  filer->writeHardPointerId(id);
  filer->writeDouble(1.0);
  // Says that the block has attributes; the count comes next.
  filer->writeBool(true);
  // This count is filed in 16 bits. -1 survives the cast, but 0x7FFFFFFF would be cut to -1 as
  // well.
  filer->writeInt16(OdInt16(which == Hostile::Attributes ? OdInt16(value) : 1));
  filer->writeSoftPointerId(id);
  filer->writeInt16(1);
  filer->writeString(u"a");
  filer->writeBool(false);
  // Four override blocks close the table's record, and each false says that its block is left out.
  for (int block = 0; block < 4; ++block)
    filer->writeBool(false);
}

TEST_F(TableDwgFiling, DamagedCountsAreContained) {
  struct Case {
    Hostile which;
    OdDb::DwgVersion version;
    OdResult expected;
  };
  for (const Case& entry : {Case{Hostile::Columns, OdDb::kAC1014, eObjectImproperlyRead},
                            Case{Hostile::Rows, OdDb::kAC1018, eObjectImproperlyRead},
                            Case{Hostile::Attributes, OdDb::kAC1014, eObjectImproperlyRead},
                            Case{Hostile::BreakHeights, OdDb::kAC1027, eNotImplementedYet},
                            Case{Hostile::BreakRanges, OdDb::kAC1027, eNotImplementedYet}}) {
    for (const OdInt32 value : {-1, 0x7FFFFFFF}) {
      // Such a value does not fit the 16-bit attribute count. After the cast it would only repeat
      // the case of -1.
      if (entry.which == Hostile::Attributes && value > 0x7FFF)
        continue;
      SCOPED_TRACE(std::to_string(int(entry.which)) + " " + std::to_string(value));
      const OdTestStreamDwgFilerPtr filer = streamFiler(entry.version);
      // The table reads its base class fields first, so they have to stand before the record
      // written by hand.
      OdDbBlockReference::createObject()->writeDwgFields(filer);
      writeHostile(filer, entry.which, value, drawing.layerZeroId);
      filer->rewind();
      const OdDbTablePtr table = OdDbTable::createObject();
      EXPECT_EQ(odTestCodeOf([&] { table->readDwgFields(filer); }), entry.expected);
    }
  }
  // The sound records read.
  for (const auto& [which, version] :
       {std::pair{Hostile::None, OdDb::kAC1014}, std::pair{Hostile::None, OdDb::kAC1018},
        std::pair{Hostile::BreakHeights, OdDb::kAC1027}}) {
    const OdTestStreamDwgFilerPtr filer = streamFiler(version);
    OdDbBlockReference::createObject()->writeDwgFields(filer);
    // The value 0 equals the sound number of break heights, so that choice only selects the
    // content layout here. None selects the legacy layout with all its counts intact.
    writeHostile(filer, which, 0, drawing.layerZeroId);
    filer->rewind();
    const OdDbTablePtr table = OdDbTable::createObject();
    EXPECT_EQ(odTestCodeOf([&] { table->readDwgFields(filer); }), eOk);
  }
}

class TableDxfFiling : public TableDwgFiling {
protected:
  // The filer is handed back at its first group, ready to be listed or read.
  OdTestDxfFilerPtr dxfWritten(const OdDbTable* table, OdDb::DwgVersion version) const {
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, version, drawing.database.get());
    table->writeDxfFields(filer);
    filer->rewind();
    return filer;
  }
  // The groups after the subclass marker.
  static std::vector<Group> tableGroups(const OdTestDxfFiler* filer) {
    // The tests read from the same filer after listing its groups, which only works as long as the
    // listing leaves the read position where it was.
    std::vector<Group> groups = groupsOf(filer);
    // The groups before the marker belong to the base classes and may use the same codes, so they
    // must not enter the counts. Without a marker the result is empty, and the check for the end
    // keeps the iterator from stepping past it.
    const auto marker = std::find(groups.begin(), groups.end(), Group{100, "AcDbTable"});
    return std::vector<Group>(marker == groups.end() ? marker : marker + 1, groups.end());
  }
  static int countOf(const std::vector<Group>& groups, int code) {
    return int(std::count_if(groups.begin(), groups.end(),
                             [code](const Group& group) { return group.first == code; }));
  }
};

TEST_F(TableDxfFiling, TheEntityGridReadsBackAtEachRelease) {
  const OdDbTablePtr table = filled();
  // AC1027 belongs here too: in DXF the entity grid is written at that release as well, whereas
  // its DWG record holds only the content.
  for (const OdDb::DwgVersion version : {OdDb::kAC1018, OdDb::kAC1021, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    const OdTestDxfFilerPtr filer = dxfWritten(table, version);
    const std::vector<Group> groups = tableGroups(filer);
    // Counts, widths, heights and one 171 per cell.
    EXPECT_EQ(countOf(groups, 141), 2);
    EXPECT_EQ(countOf(groups, 142), 3);
    EXPECT_EQ(countOf(groups, 171), 6);
    // The text goes as group 1 up to AC1018, as a cell value later.
    const bool older = version <= OdDb::kAC1018;
    if (older)
      EXPECT_NE(std::find(groups.begin(), groups.end(), Group{1, "Bolt"}), groups.end());
    // Both groups appear once for each cell or not at all, so their counts show which form the
    // writer chose.
    EXPECT_EQ(countOf(groups, 301), older ? 0 : 6);
    EXPECT_EQ(countOf(groups, 177), older ? 6 : 0);

    const OdDbTablePtr back = OdDbTable::createObject();
    ASSERT_EQ(back->readDxfFields(filer), eOk);
    EXPECT_EQ(grid(impl(back)), grid(impl(table)));
    EXPECT_EQ(impl(back)->m_implFlags & kOdTableCreatedInMemory, 0);
    const OdTableEntityCell& block = impl(back)->m_cells[1][2];
    EXPECT_EQ(block.objectId, drawing.layerZeroId);
    ASSERT_EQ(block.attributes.length(), 1u);
    EXPECT_EQ(block.attributes[0].text, OdString(u"值"));
    // The hidden title-row bottom line and the colour come back under their properties.
    const OdTablePropertyOverrides& values = impl(back)->m_overrideValues;
    const OdInt32 hidden =
        findPropertyOverride(values, oddbTableGridProperty(kOdTablePropGridVisibility, 0, 2));
    ASSERT_GE(hidden, 0);
    EXPECT_FALSE(values[OdUInt32(hidden)].value.getBool());
    const OdInt32 color = findPropertyOverride(values, kOdTablePropTitleTextColor);
    ASSERT_GE(color, 0);
    EXPECT_EQ(values[OdUInt32(color)].value.getCmColor().colorIndex(), 1);
  }
}

TEST_F(TableDxfFiling, OverrideValuesGoInTheWritersOrder) {
  const OdDbTablePtr table = filled();
  OdDbTableImpl* data = impl(table);
  // Content colours of the title (bit 5) and data rows (bit 7): data first.
  data->m_tableOverrideFlags = 0x20 | 0x80;
  OdCmColor blue;
  blue.setColorIndex(5);
  OdTableVariant color;
  color.setCmColor(blue);
  // The first of these properties is the title's and the data rows' is two further on, just as
  // their bits are 5 and 7. The title keeps colour 1 from filled, so the two colours can be told
  // apart in the output.
  setPropertyOverride(data->m_overrideValues, kOdTablePropTitleTextColor + 2, color);
  // Title top line and data bottom line hidden: 0x4001.
  data->m_borderVisibilityOverrideFlags = 0x4001;
  setPropertyOverride(data->m_overrideValues,
                      oddbTableGridProperty(kOdTablePropGridVisibility, 0, 0),
                      OdTableVariant(false));
  setPropertyOverride(data->m_overrideValues,
                      oddbTableGridProperty(kOdTablePropGridVisibility, 2, 2),
                      OdTableVariant(false));
  const OdTestDxfFilerPtr filer = dxfWritten(table, OdDb::kAC1018);
  const std::vector<Group> groups = tableGroups(filer);
  std::vector<Group> picked;
  for (const Group& group : groups)
    if (group.first == 64 || group.first == 96 || group.first == 284 || group.first == 286)
      picked.push_back(group);
  // The colour 5 of the data rows comes before the title's 1. The hidden lines are filed as 1
  // although the stored visibility is false, so the writer turns the value round and the reader
  // turns it back.
  EXPECT_EQ(picked,
            (std::vector<Group>{{96, "16385"}, {64, "5"}, {64, "1"}, {284, "1"}, {286, "1"}}));
  const OdDbTablePtr back = OdDbTable::createObject();
  ASSERT_EQ(back->readDxfFields(filer), eOk);
  const OdTablePropertyOverrides& values = impl(back)->m_overrideValues;
  // Gives the value stored under a property, and not its index. A missing property is reported
  // with its number, and an empty value lets the remaining checks run.
  const auto indexOf = [&](OdInt32 property) {
    const OdInt32 index = findPropertyOverride(values, property);
    EXPECT_GE(index, 0) << property;
    return index < 0 ? OdTableVariant() : values[OdUInt32(index)].value;
  };
  EXPECT_EQ(indexOf(kOdTablePropTitleTextColor + 2).getCmColor().colorIndex(), 5);
  EXPECT_EQ(indexOf(kOdTablePropTitleTextColor).getCmColor().colorIndex(), 1);
  EXPECT_FALSE(indexOf(oddbTableGridProperty(kOdTablePropGridVisibility, 0, 0)).getBool());
  EXPECT_FALSE(indexOf(oddbTableGridProperty(kOdTablePropGridVisibility, 2, 2)).getBool());
}

TEST_F(TableDxfFiling, LongTextsAreCutIntoWholePieces) {
  struct Case {
    int length;
    std::vector<int> pieces;
  };
  // The lengths lie at the limit, one past it and well past it: 249 stays whole, 250 gives 249 + 1
  // and 300 gives 249 + 51.
  for (const Case& c : {Case{249, {249}}, Case{250, {249, 1}}, Case{300, {249, 51}}}) {
    SCOPED_TRACE(c.length);
    const OdDbTablePtr table = filled();
    impl(table)->m_cells[0][0].value.setString(
        OdString(std::string(std::size_t(c.length), 'x').c_str()));
    const std::vector<Group> groups = tableGroups(dxfWritten(table, OdDb::kAC1018));
    std::vector<int> pieces;
    // Other strings in the record use the same codes. Only the test's text starts with an x, so
    // the filter keeps its pieces alone.
    for (const Group& group : groups)
      if ((group.first == 1 || group.first == 3) && group.second.find('x') == 0)
        pieces.push_back(int(group.second.size()));
    // The order counts as well: the full pieces come first and the rest comes last.
    EXPECT_EQ(pieces, c.pieces);
    // Every piece but the last is a 3.
    EXPECT_EQ(countOf(groups, 3), int(c.pieces.size()) - 1);
  }
}

// Counts from files size nothing: the grid grows as cells arrive, and counts that are negative,
// too large, or larger than the cells present leave a file's record whole in a proxy.
TEST_F(TableDxfFiling, AGridOfHostileCountsIsRefused) {
  struct Case {
    OdInt32 rows;
    OdInt32 columns;
  };
  // The cases cover a product past 32 bits, negative counts, one huge count, and 4096 by 4096,
  // where each count is modest but the product is 16777216. The last one, 2 by 2, asks for just
  // one cell more than the record has.
  for (const Case& c : {Case{0x7FFFFFFF, 0x7FFFFFFF}, Case{-1, 3}, Case{3, -1}, Case{0x7FFFFFFF, 1},
                        Case{4096, 4096}, Case{2, 2}}) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    // The filer type decides how the refusal is reported: a file's reader returns a code that asks
    // for a proxy, while a copy throws.
    for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
      const OdTestDxfFilerPtr filer =
          OdTestDxfFiler::create(type, OdDb::kAC1018, drawing.database.get());
      filer->writeSubclassMarker(u"AcDbTable");
      filer->writeInt32(91, c.rows);
      filer->writeInt32(92, c.columns);
      // Three cells, fewer than any of the counts announce.
      for (int cell = 0; cell < 3; ++cell) {
        // Group 171 starts a new cell, here one with text, and group 1 holds that text.
        filer->writeInt16(171, 1);
        filer->writeString(1, u"x");
      }
      filer->rewind();
      const OdDbTablePtr back = OdDbTable::createObject();
      if (type == OdDb::kFileFiler)
        EXPECT_EQ(back->readDxfFields(filer), eMakeMeProxy);
      else
        EXPECT_EQ(odTestCodeOf([&] { back->readDxfFields(filer); }), eObjectImproperlyRead);
    }
  }
  // Counts the cells fill read whole.
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database.get());
  filer->writeSubclassMarker(u"AcDbTable");
  filer->writeInt32(91, 1);
  filer->writeInt32(92, 3);
  // One row of three columns is filled exactly, so the check for missing cells must let this
  // record through.
  for (const OdChar* text : {u"a", u"b", u"c"}) {
    filer->writeInt16(171, 1);
    filer->writeString(1, text);
  }
  filer->rewind();
  const OdDbTablePtr back = OdDbTable::createObject();
  ASSERT_EQ(back->readDxfFields(filer), eOk);
  // Both lengths are checked with ASSERT because the line that reads the last cell indexes by
  // them.
  ASSERT_EQ(impl(back)->m_cells.length(), 1u);
  ASSERT_EQ(impl(back)->m_cells[0].length(), 3u);
  OdString text;
  // The last of the three cells is read, which shows that the cells kept their order and that none
  // was lost at the end of the record.
  impl(back)->m_cells[0][2].value.getString(text);
  EXPECT_EQ(text, OdString(u"c"));
}

} // namespace
