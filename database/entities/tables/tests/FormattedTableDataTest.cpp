// The formatted table data: the cascade of each property, the setters' override words, merged
// ranges, inserting with inheritance, and the formatted layer's own DWG and DXF forms.

#include "database/entities/tables/OdDbFormattedTableData.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/tables/internal/OdDbTableContentImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace table_test;

class FormattedTableData : public ::testing::Test {
protected:
  FormattedTableData() : data(OdDbFormattedTableData::createObject()) { data->setSize(3, 3); }

  OdDbFormattedTableDataImpl* impl() const {
    return static_cast<OdDbFormattedTableDataImpl*>(OdDbObjectImpl::getImpl(data));
  }
  OdTableFormat& cellFormat(OdInt32 row, OdInt32 column) const {
    return impl()->m_rows.at(OdUInt32(row)).cells.at(OdUInt32(column)).format;
  }
  // A table style posted to the drawing, named by the content.
  OdDbObjectId postStyle() const {
    const OdDbTableStylePtr style = OdDbTableStyle::createObject();
    return style->postTableStyleToDb(drawing.database.get(), u"Standard");
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  OdDbFormattedTableDataPtr data;
};

TEST_F(FormattedTableData, WithoutStyleEveryAddressAnswersTheDefaults) {
  for (const auto& [row, column] : {std::pair{-1, -1}, {1, -1}, {-1, 2}, {2, 1}}) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
    EXPECT_EQ(data->rotation(row, column), 0.0);
    EXPECT_EQ(data->scale(row, column), 1.0);
    EXPECT_EQ(data->alignment(row, column), 1);
    EXPECT_TRUE(data->contentColor(row, column).isByBlock());
    EXPECT_EQ(data->textHeight(row, column), 0.18);
    EXPECT_TRUE(data->textStyle(row, column).isNull());
    EXPECT_TRUE(data->backgroundColor(row, column).isNone());
    EXPECT_EQ(data->margin(row, column, kOdCellMarginTop), 0.06);
    EXPECT_EQ(data->gridLineStyle(row, column, kOdGridLineTop), 1);
    EXPECT_EQ(data->gridLineWeight(row, column, kOdGridLineLeft), -2);
    EXPECT_TRUE(data->gridColor(row, column, kOdGridLineBottom).isByBlock());
    EXPECT_EQ(data->gridVisibility(row, column, kOdGridLineRight), 0);
    EXPECT_EQ(data->gridDoubleLineSpacing(row, column, kOdGridLineHorzInside), 0.045);
    EXPECT_TRUE(data->gridLinetype(row, column, kOdGridLineVertInside).isNull());
  }
  EXPECT_EQ(impl()->m_tableFormat.cellStyleType, kOdCellStyleTable);
  // Addresses out of the grid.
  EXPECT_EQ(odTestCodeOf([&] { data->alignment(3, 0); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { data->backgroundColor(0, 5); }), eIsWriteProtected);
  EXPECT_TRUE(data->textStyle(7, 7).isNull());
  EXPECT_EQ(data->contentLayout(-1, 0), 1);
  EXPECT_EQ(odTestCodeOf([&] { data->gridLineWeight(0, 0, 3); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { data->notImplementedE(); }), eNotImplementedYet);
}

TEST_F(FormattedTableData, CellsFallBackToRowAndTableNeverToColumn) {
  // A column's value without an override bit is stored but not resolved.
  data->setAlignment(-1, 2, 5);
  EXPECT_EQ(impl()->m_columns[2].format.contentFormat.alignment, 5);
  EXPECT_EQ(impl()->m_columns[2].format.propertyOverrides & kOdCellPropAlignment, 0u);
  EXPECT_EQ(data->alignment(-1, 2), 1);
  // Even with the bit, a cell does not read its column.
  data->setPropertyOverrides(-1, 2, 0, kOdCellPropAlignment);
  EXPECT_EQ(data->alignment(-1, 2), 5);
  EXPECT_EQ(data->alignment(1, 2), 1);
  // The table, then the row over it.
  impl()->m_tableFormat.contentFormat.alignment = 9;
  impl()->m_tableFormat.propertyOverrides |= kOdCellPropAlignment;
  EXPECT_EQ(data->alignment(1, 2), 9);
  data->setAlignment(1, -1, 4);
  EXPECT_EQ(data->alignment(1, 2), 4);
  EXPECT_EQ(data->alignment(0, 2), 9);

  // A cell set to what its row resolves to clears its override instead.
  data->setAlignment(1, 0, 6);
  EXPECT_EQ(data->alignment(1, 0), 6);
  EXPECT_EQ(data->propertyOverrides(1, 0, -1) & kOdCellPropAlignment,
            OdInt32(kOdCellPropAlignment));
  data->setAlignment(1, 0, 4);
  EXPECT_EQ(data->propertyOverrides(1, 0, -1) & kOdCellPropAlignment, 0);
  EXPECT_EQ(cellFormat(1, 0).contentFormat.alignment, 6);
  EXPECT_EQ(data->alignment(1, 0), 4);

  // A cell whose state forbids format edits.
  data->setCellState(2, 2, kOdCellStateFormatLocked);
  EXPECT_FALSE(data->isFormatEditable(2, 2));
  EXPECT_FALSE(data->isFormatEditable(-1, 2));
  EXPECT_EQ(odTestCodeOf([&] { data->setAlignment(2, 2, 3); }), eIsWriteProtected);
  EXPECT_EQ(odTestCodeOf([&] { data->setRotation(2, 2, 1.0); }), eIsWriteProtected);
  EXPECT_EQ(odTestCodeOf([&] { data->setBackgroundColor(2, 2, OdCmColor()); }), eIsWriteProtected);
}

TEST_F(FormattedTableData, RowSettersCompareWithTheTableStyle) {
  const OdDbTableContentPtr content = OdDbTableContent::createObject();
  content->setSize(2, 2);
  content->setTableStyle(postStyle());
  content->setCellStyle(1, -1, u"_DATA");
  // The style's data rows align 2: the same value clears the row's override.
  content->setAlignment(1, -1, 7);
  EXPECT_EQ(content->alignment(1, 1), 7);
  content->setAlignment(1, -1, 2);
  EXPECT_EQ(content->propertyOverrides(1, -1, -1) & kOdCellPropAlignment, 0);
  EXPECT_EQ(content->alignment(1, 1), 2);
  // The style answers where no format does; its title text is 0.25 high.
  content->setCellStyle(0, -1, u"_TITLE");
  EXPECT_EQ(content->textHeight(0, 0), 0.25);
  EXPECT_EQ(content->textHeight(1, 0), 0.18);
  // The table's margins come from the style's cell style "Table".
  EXPECT_EQ(content->margin(-1, -1, kOdCellMarginLeft), 0.06);
  content->setFlowDirection(0);
  EXPECT_EQ(content->propertyOverrides(-1, -1, -1) & kOdCellPropFlowDirection, 0);
  content->setFlowDirection(1);
  EXPECT_EQ(content->flowDirection(), 1);
  EXPECT_NE(content->propertyOverrides(-1, -1, -1) & kOdCellPropFlowDirection, 0);
}

TEST_F(FormattedTableData, ScaleRotationHeightAndAutoScaleOfContents) {
  data->createContent(1, 1, -1);
  // A content scale of 0 with its bit falls back to the cell's own format, then to 1.
  data->setScale(1, 1, 0, 0.0);
  EXPECT_EQ(data->scale(1, 1, 0), 1.0);
  cellFormat(1, 1).contentFormat.scale = 2.0;
  cellFormat(1, 1).propertyOverrides |= kOdCellPropScale;
  EXPECT_EQ(data->scale(1, 1), 2.0);
  // The forms without a content index address content 0.
  data->setRotation(1, 1, 0.5);
  EXPECT_EQ(data->rotation(1, 1, 0), 0.5);
  EXPECT_EQ(cellFormat(1, 1).contentFormat.rotation, 0.0);
  data->setTextHeight(1, 1, 0, 2.5);
  EXPECT_EQ(data->textHeight(1, 1, 0), 2.5);
  EXPECT_EQ(odTestCodeOf([&] { data->setTextHeight(1, 1, 0.0); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { data->setRotation(1, 1, 4, 0.5); }), eInvalidInput);
  // An index past the contents reads the cell's first content's format.
  EXPECT_EQ(data->textHeight(1, 1, 4), 2.5);

  // Auto-scale belongs to block contents.
  EXPECT_EQ(odTestCodeOf([&] { data->setAutoScale(1, 1, 0, true); }), eInvalidInput);
  data->setAutoScale(1, 1, true);
  EXPECT_FALSE(data->isAutoScale(1, 1));
  data->setBlockTableRecordId(1, 1, OdDbObjectId());
  data->setAutoScale(1, 1, true);
  EXPECT_TRUE(data->isAutoScale(1, 1, 0));
  EXPECT_TRUE(data->isAutoScale(1, 1));
  data->setAutoScale(1, 1, 0, false);
  EXPECT_FALSE(data->isAutoScale(1, 1));

  // A text style must name an object; an empty cell gets content 0 for it.
  EXPECT_EQ(odTestCodeOf([&] { data->setTextStyle(0, 0, 0, OdDbObjectId()); }), eInvalidInput);
  data->setTextStyle(0, 0, 0, drawing.addTextStyleTable());
  EXPECT_EQ(data->numContents(0, 0), 1);
  EXPECT_FALSE(data->textStyle(0, 0, 0).isNull());
}

TEST_F(FormattedTableData, BackgroundLayoutAndMargins) {
  OdCmColor red;
  red.setColorIndex(1);
  data->setBackgroundColor(0, 0, red);
  EXPECT_EQ(data->backgroundColor(0, 0), red);
  EXPECT_TRUE(cellFormat(0, 0).backgroundEnabled);
  data->setBackgroundColor(0, 0, OdCmColor(OdCmColor::ColorMethod::kNone));
  EXPECT_EQ(cellFormat(0, 0).propertyOverrides & kOdCellPropBackgroundColor, 0u);
  EXPECT_FALSE(cellFormat(0, 0).backgroundEnabled);

  data->setContentLayout(0, 1, 2);
  EXPECT_EQ(data->contentLayout(0, 1), 2);
  EXPECT_NE(cellFormat(0, 1).propertyOverrides & kOdCellPropContentLayout, 0u);
  data->setContentLayout(0, 1, 1);
  EXPECT_EQ(cellFormat(0, 1).propertyOverrides & kOdCellPropContentLayout, 0u);
  EXPECT_EQ(odTestCodeOf([&] { data->setContentLayout(0, -1, 2); }), eInvalidInput);

  // On a cell with a content the margins go to content 0's format; the table's format answers
  // before the row's.
  data->createContent(2, 2, -1);
  data->setMargin(2, 2, kOdCellMarginTop | kOdCellMarginRight, 0.5);
  EXPECT_EQ(data->margin(2, 2, kOdCellMarginTop), 0.5);
  EXPECT_EQ(data->margin(2, 2, kOdCellMarginRight), 0.5);
  EXPECT_EQ(cellFormat(2, 2).marginFlags, 0);
  data->setMargin(-1, -1, kOdCellMarginLeft, 0.3);
  data->setMargin(2, -1, kOdCellMarginLeft, 0.4);
  EXPECT_EQ(data->margin(2, 1, kOdCellMarginLeft), 0.3);

  // The flow direction needs the table format to carry data.
  impl()->m_tableFormat.mergeFlags = kOdCellPropFlowDirection;
  EXPECT_EQ(data->flowDirection(), 0);
  data->setFlowDirection(1);
  EXPECT_EQ(data->flowDirection(), 1);
  data->setFlowDirection(0);
  EXPECT_EQ(data->flowDirection(), 0);
}

TEST_F(FormattedTableData, GridLinesResolveThroughNeighbourRowAndTable) {
  data->setGridLineWeight(-1, -1, 0x3F, 30);
  for (const OdGridFormat& grid : impl()->m_tableFormat.gridFormats) {
    EXPECT_TRUE(grid.isPresent);
    EXPECT_EQ(grid.lineWeight, 30);
  }
  // The table's grid answers for the table and for columns, not for cells.
  EXPECT_EQ(data->gridLineWeight(-1, 1, kOdGridLineTop), 30);
  EXPECT_EQ(data->gridLineWeight(1, 1, kOdGridLineTop), -2);
  // The cell above keeps the line between them; the row answers after it.
  data->setGridLineWeight(0, 1, kOdGridLineBottom, 50);
  EXPECT_EQ(data->gridLineWeight(1, 1, kOdGridLineTop), 50);
  data->setGridColor(1, -1, kOdGridLineLeft | kOdGridLineRight, OdCmColor());
  EXPECT_TRUE(data->gridColor(1, 2, kOdGridLineLeft).isByLayer());
  EXPECT_TRUE(data->gridColor(1, 2, kOdGridLineTop).isByBlock());

  OdGridProperty property;
  property.propertyMask = kOdGridPropLineWeight | kOdGridPropVisibility;
  property.lineWeight = 70;
  property.visibility = 1;
  data->setGridProperty({0, 0, 1, 0}, kOdGridLineLeft, property);
  EXPECT_EQ(data->gridPropertyOverrides(1, 0, kOdGridLineLeft),
            OdInt32(kOdGridPropLineWeight | kOdGridPropVisibility));
  OdGridProperty read;
  read.propertyMask = kOdGridPropLineWeight | kOdGridPropVisibility | kOdGridPropColor;
  data->getGridProperty(1, 0, kOdGridLineLeft, read);
  EXPECT_EQ(read.lineWeight, 70);
  EXPECT_EQ(read.visibility, 1);
  // The colour no format of the cell sets comes from its row.
  EXPECT_TRUE(read.color.isByLayer());

  data->clearPropertyOverrides(1, 0);
  EXPECT_EQ(data->gridPropertyOverrides(1, 0, kOdGridLineLeft), 0);
  EXPECT_FALSE(cellFormat(1, 0).gridFormat(kOdGridLineLeft)->isPresent);
}

TEST_F(FormattedTableData, MergedRanges) {
  data->setSize(4, 4);
  data->merge({0, 0, 2, 3});
  EXPECT_TRUE(data->isMerged(1, 2));
  EXPECT_EQ(data->getMergeRange(2, 3), (OdCellRange{0, 0, 2, 3}));
  EXPECT_FALSE(data->isMerged(3, 0));
  EXPECT_EQ(data->getMergeRange(3, 0), OdCellRange());
  // A narrower range of the same rows and left column removes it.
  data->unmerge({0, 0, 2, 1});
  EXPECT_TRUE(impl()->m_mergeRanges.isEmpty());
}

TEST_F(FormattedTableData, InsertedRowsAndColumnsInheritFormats) {
  // Row 1: a range over columns 1 to 2, cell (1, 0) inside a two-row range, two contents.
  impl()->m_rows.at(1).height = 4.0;
  impl()->m_rows.at(1).cellStyleId = 3;
  impl()->m_rows.at(1).format.hasData = 1;
  data->merge({1, 1, 1, 2});
  data->merge({0, 0, 1, 0});
  data->setText(1, 1, u"kept out");
  data->createContent(1, 1, -1);
  data->setRotation(1, 1, 1, 0.25);
  cellFormat(1, 1).contentFormat.alignment = 8;

  EXPECT_EQ(data->insertRowsAndInherit(2, 1, 2), 2);
  for (const OdInt32 row : {2, 3}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(impl()->m_rows[OdUInt32(row)].height, 4.0);
    EXPECT_EQ(impl()->m_rows[OdUInt32(row)].cellStyleId, 3);
    EXPECT_EQ(impl()->m_rows[OdUInt32(row)].format.hasData, 1);
    EXPECT_EQ(data->numContents(row, 1), 2);
    EXPECT_EQ(data->getContentKind(row, 1, 0), kOdCellContentValue);
    EXPECT_EQ(data->getText(row, 1), u"");
    EXPECT_EQ(data->rotation(row, 1, 1), 0.25);
    EXPECT_EQ(cellFormat(row, 1).contentFormat.alignment, 8);
    EXPECT_EQ(data->getMergeRange(row, 2), (OdCellRange{row, 1, row, 2}));
    EXPECT_FALSE(data->isMerged(row, 0));
  }
  // Plain rows, and a source that is the first new row.
  EXPECT_EQ(data->insertRowsAndInherit(0, -1, 3), 0);
  EXPECT_EQ(data->numRows(), 8);
  EXPECT_EQ(impl()->m_rows[0].height, 0.0);
  EXPECT_EQ(data->insertRowsAndInherit(8, 8, 1), 8);
  EXPECT_EQ(data->numContents(8, 1), 0);
  EXPECT_EQ(odTestCodeOf([&] { data->insertRowsAndInherit(0, 1, 0); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { data->insertRowsAndInherit(0, 40, 1); }), eInvalidInput);
  EXPECT_EQ(data->numRows(), 9);

  // A column inherits width, formats and the single-column ranges of its source.
  impl()->m_columns.at(0).width = 9.5;
  const OdInt32 first = data->insertColumnsAndInherit(1, 0, 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(impl()->m_columns[1].width, 9.5);
  EXPECT_EQ(data->getMergeRange(3, 1), (OdCellRange{3, 1, 4, 1}));
}

TEST_F(FormattedTableData, FormatAndRangesInDwgAndDxf) {
  impl()->m_tableFormat.hasData = 1;
  impl()->m_tableFormat.contentFormat.alignment = 5;
  data->merge({0, 0, 1, 1});
  data->merge({2, 1, 2, 2});
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  data->writeDwgFields(dwg);
  const OdDbFormattedTableDataPtr fromDwg = OdDbFormattedTableData::createObject();
  ASSERT_EQ(fromDwg->readDwgFields(dwg), eOk);
  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  data->writeDxfFields(dxf);
  const std::vector<Group> groups = groupsOf(dxf);
  const auto marker = std::find(groups.begin(), groups.end(), Group{100, "AcDbFormattedTableData"});
  ASSERT_NE(marker, groups.end());
  EXPECT_EQ(*(marker + 1), (Group{300, "TABLEFORMAT"}));
  EXPECT_EQ(std::vector<Group>(groups.end() - 9, groups.end()), (std::vector<Group>{{90, "2"},
                                                                                    {91, "0"},
                                                                                    {92, "0"},
                                                                                    {93, "1"},
                                                                                    {94, "1"},
                                                                                    {91, "2"},
                                                                                    {92, "1"},
                                                                                    {93, "2"},
                                                                                    {94, "2"}}));
  dxf->rewind();
  const OdDbFormattedTableDataPtr fromDxf = OdDbFormattedTableData::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf), eOk);
  const auto* source = impl();
  for (const OdDbFormattedTableData* read : {fromDwg.get(), fromDxf.get()}) {
    const auto* back =
        static_cast<const OdDbFormattedTableDataImpl*>(OdDbObjectImpl::getImpl(read));
    EXPECT_EQ(describe(*back), describe(*source));
  }

  // One range announced, two given: the second fails where it starts.
  const OdTestDxfFilerPtr damaged = OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1027);
  damaged->writeSubclassMarker(u"AcDbFormattedTableData");
  damaged->writeInt32(90, 1);
  for (int i = 0; i < 2; ++i) {
    for (const int code : {91, 92, 93, 94})
      damaged->writeInt32(code, i);
  }
  damaged->rewind();
  const OdDbFormattedTableDataPtr target = OdDbFormattedTableData::createObject();
  EXPECT_EQ(odTestCodeOf([&] { target->readDxfFields(damaged); }), eInvalidIndex);
  const auto* targetImpl =
      static_cast<const OdDbFormattedTableDataImpl*>(OdDbObjectImpl::getImpl(target));
  EXPECT_EQ(targetImpl->m_mergeRanges.length(), 1u);
}

TEST_F(FormattedTableData, DamagedRangeCountsAreContained) {
  // DWG: the formatted layer of an empty grid with a range count of its own.
  for (const OdInt32 count : {-1, 0x7FFFFFFF}) {
    SCOPED_TRACE(count);
    const OdDbFormattedTableDataPtr empty = OdDbFormattedTableData::createObject();
    const OdTestStreamDwgFilerPtr filer =
        OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
    empty->OdDbLinkedTableData::writeDwgFields(filer);
    dwgOutTableFormat(filer, OdTableFormat());
    filer->writeInt32(count);
    filer->rewind();
    const OdDbFormattedTableDataPtr back = OdDbFormattedTableData::createObject();
    EXPECT_EQ(odTestCodeOf([&] { back->readDwgFields(filer); }), eObjectImproperlyRead);
  }
  // DXF: a negative count.
  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1027);
  dxf->writeSubclassMarker(u"AcDbFormattedTableData");
  dxf->writeInt32(90, -1);
  dxf->rewind();
  const OdDbFormattedTableDataPtr back = OdDbFormattedTableData::createObject();
  EXPECT_EQ(odTestCodeOf([&] { back->readDxfFields(dxf); }), eObjectImproperlyRead);
}

} // namespace
