// The conversions between the table content and the entity grid: the grid rebuilt from the
// content (before a save to an older release, after a load that brought a content) and the
// content rebuilt from the grid (after a load of a file that carried the grid alone), with the
// cell text checksum and the rebuilt override flag words.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdTableFormat.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include <algorithm>
#include <cmath>

namespace {

// A block scale within this distance of zero is treated as unset and is not passed on to the
// content.
constexpr double kScaleTolerance = 1e-10;

// The edges of a cell and the content's grid lines they are: top, right, bottom, left.
constexpr OdInt32 kEdges[4] = {kOdTableEdgeTop, kOdTableEdgeRight, kOdTableEdgeBottom,
                               kOdTableEdgeLeft};
// Read with the same index as kEdges, so entry e of both arrays must name the same side of the
// cell.
constexpr OdInt32 kEdgeGridLines[4] = {kOdGridLineTop, kOdGridLineRight, kOdGridLineBottom,
                                       kOdGridLineLeft};

// Row style names compared with the content's when the grid is built and written back when the
// content is built; both directions must use the same spelling.
const OdChar kTitleStyle[] = u"_TITLE";
const OdChar kHeaderStyle[] = u"_HEADER";
const OdChar kDataStyle[] = u"_DATA";

} // namespace

const OdChar* const OdDbTableImpl::kCellChecksumKey = u"ACAD_ROUNDTRIP_2008_CELL_CHECKSUM";

// The sum is taken over the narrow form of the text, not the wide one, so characters that narrow
// alike give the same sum. Empty text gives 0.0 without a conversion.
double OdDbTableImpl::textChecksum(const OdString& text, OdDbDatabase* database) {
  if (text.isEmpty())
    return 0.0;
  return odrxStringChecksum(oddbConvertToNarrowText(text, database, OdDbObjectId()));
}

// Falls back in two steps: a value that is not valid gives its plain string, and so does one whose
// formatting throws an OdError. A value that formats gives the formatted text.
OdString OdDbTableImpl::cellShownText(const OdTableEntityCell& cell) {
  OdString text;
  cell.value.getString(text);
  if (!cell.value.isValid())
    return text;
  try {
    return OdValue(cell.value).format();
  } catch (const OdError&) {
    return text;
  }
}

// A cell that is not text gives 0.0, the same result as an empty text cell, so a sum of zero does
// not tell the two apart.
double OdDbTableImpl::cellTextChecksum(const OdTableEntityCell& cell, OdDbDatabase* database) {
  if (cell.cellKind != kOdTableCellKindText)
    return 0.0;
  // The text the grid files for the cell.
  return textChecksum(cellShownText(cell), database);
}

// Drops the old cells, so overrides, merges and block ids do not survive the call. Negative counts
// make an empty grid. The heights and widths are sized here without real values;
// updateEntityGridFromContent fills them afterwards.
void OdDbTableImpl::resizeEntityGrid() {
  m_cells.clear();
  const OdUInt32 rows = OdUInt32(std::max(m_rowCount, 0));
  const OdUInt32 columns = OdUInt32(std::max(m_columnCount, 0));
  for (OdUInt32 r = 0; r < rows; ++r) {
    OdArray<OdTableEntityCell> row;
    row.resize(columns);
    m_cells.append(row);
  }
  m_rowHeights.resize(rows, 0.0);
  m_columnWidths.resize(columns, 0.0);
}

// Makes the counts, the heights, the widths and the cell rows agree in size. Returns false and
// changes nothing when they already do, and true after a repair, which is also reported.
bool OdDbTableImpl::completeEntityGrid(OdDbObject* table, OdAuditInfo* auditInfo) {
  const auto longest = [this] {
    OdUInt32 columns = m_columnWidths.length();
    for (const OdArray<OdTableEntityCell>& row : m_cells)
      columns = std::max(columns, row.length());
    return columns;
  };
  bool missing = false;
  // The product is taken in 64 bits because two large counts, say 70000 by 70000, would overflow
  // 32. Unusable counts are derived from the arrays instead: a row count of -1 with 3 heights and
  // 2 cell rows becomes 3. If the derived size is still above the limit the grid becomes 0 by 0.
  if (m_rowCount < 0 || m_columnCount < 0 || OdInt64(m_rowCount) * m_columnCount > kMaxFiledCells) {
    m_rowCount = OdInt32(std::max(m_rowHeights.length(), m_cells.length()));
    m_columnCount = OdInt32(longest());
    if (OdInt64(m_rowCount) * m_columnCount > kMaxFiledCells)
      m_rowCount = m_columnCount = 0;
    missing = true;
  }
  const OdUInt32 rows = OdUInt32(m_rowCount);
  const OdUInt32 columns = OdUInt32(m_columnCount);
  missing = missing || m_rowHeights.length() != rows || m_columnWidths.length() != columns ||
            m_cells.length() != rows;
  for (const OdArray<OdTableEntityCell>& row : m_cells)
    missing = missing || row.length() != columns;
  if (!missing)
    return false;
  // One line of data text with the style's margins.
  double rowHeight = 0.0;
  // These defaults hold when the style cannot be opened. With a style of text height 0.18 and
  // margins of 0.06, the height is 0.24 + 0.12 = 0.36 and the width 0.18 + 0.12 = 0.30.
  double columnWidth = 1.0;
  if (const OdDbTableStylePtr style = OdDbTableStyle::cast(m_tableStyleId.openObjectOrNull())) {
    const double textHeight = style->textHeight(kOdTableRowData);
    rowHeight = 4.0 / 3.0 * textHeight + 2.0 * style->verticalCellMargin();
    columnWidth = textHeight + 2.0 * style->horizontalCellMargin();
  }
  // Formatted before the arrays are resized, since it reports their lengths as they were found.
  // The two counts in it may already be the derived ones.
  OdString found;
  found.format(u"Grid of %d rows and %d columns with %u row heights, %u column widths and %u rows "
               u"of cells",
               m_rowCount, m_columnCount, m_rowHeights.length(), m_columnWidths.length(),
               m_cells.length());
  m_rowHeights.resize(rows, rowHeight);
  m_columnWidths.resize(columns, columnWidth);
  m_cells.resize(rows);
  for (OdArray<OdTableEntityCell>& row : m_cells)
    row.resize(columns);
  oddbReportReadDefault(table, database(), auditInfo, found);
  return true;
}

// The flag words carry nothing of their own: they are derived again from the override lists, so
// call this after the lists are complete. Running it twice gives the same words.
void OdDbTableImpl::rebuildOverrideFlags() {
  m_tableOverrideFlags = 0;
  m_borderColorOverrideFlags = 0;
  m_borderLineWeightOverrideFlags = 0;
  m_borderVisibilityOverrideFlags = 0;
  pruneRowKindOverrides();
  // A position of 32 or more has no place in the word and is dropped, which also keeps the shift
  // defined.
  const auto setBit = [](OdInt32& word, OdUInt32 bit) {
    if (bit < 32)
      word |= OdInt32(1u << bit);
  };
  for (const OdTablePropertyOverride& entry : m_overrideValues) {
    // The property number picks the word and the bit: 43 lies in the range from 40, so it sets bit
    // 3 (0x8) of the colour word, and 72 sets bit 2 of the line weight word. Zero matches no
    // branch, and a negative number turns into a huge unsigned one that setBit drops.
    const OdUInt32 property = OdUInt32(entry.property);
    if (property >= 100)
      setBit(m_borderVisibilityOverrideFlags, property - 100);
    else if (property >= 70)
      setBit(m_borderLineWeightOverrideFlags, property - 70);
    else if (property >= 40)
      setBit(m_borderColorOverrideFlags, property - 40);
    else if (property >= 1)
      setBit(m_tableOverrideFlags, property - 1);
  }
  // Must come before the loop below: it resets the cells' override flags and enters the bits for
  // edges held by neighbours, to which the loop adds the cells' own overrides.
  refreshVirtualEdgeFlags();
  for (OdArray<OdTableEntityCell>& row : m_cells) {
    for (OdTableEntityCell& cell : row) {
      for (const OdTablePropertyOverride& entry : cell.overrides) {
        // Property 130 is bit 0 and 134 is bit 4 (0x10). A smaller number wraps round to a large
        // one and fails the test. The base has to agree with the one propertyBit subtracts, as
        // both write the same word.
        const OdUInt32 bit = OdUInt32(entry.property) - 130u;
        if (bit < 32)
          cell.overrideFlags |= 1u << bit;
      }
    }
  }
}

void OdDbTableImpl::restoreCellFromRoundTrip(OdTableEntityCell& cell, double checksum,
                                             OdUInt32 flags, OdInt32 valueFlags,
                                             const OdResBuf* chain, OdDbDatabase* database) {
  // The filed value comes back only if the cell still shows the text the checksum was taken from;
  // text edited in between wins over the chain. A difference that is not a number fails both
  // comparisons and leaves the cell as it is.
  const double difference = cellTextChecksum(cell, database) - checksum;
  if (difference >= -1e-10 && difference <= 1e-10) {
    cell.valueFlags = valueFlags;
    cell.value.fromResBuf(chain);
  }
  // The bits from 18 up come back when an older program left the known ones alone.
  if ((flags & 0x3FFFFu) == cell.overrideFlags)
    cell.overrideFlags = flags;
}

// Works from the outside in: size, table style, table-level overrides, then cells. The order
// matters because the cell and edge setters store an override only where the value differs from
// what the style and the table-level overrides give at that moment. An empty content leaves the
// grid untouched.
void OdDbTableImpl::updateEntityGridFromContent(OdDbTableContent* content, bool onlyFirstPart) {
  if (content->numRows() <= 0 || content->numColumns() <= 0)
    return;
  m_rowCount = content->numRows();
  m_columnCount = content->numColumns();
  // For a broken table the grid can be limited to the rows of the first part. A last row of 9 in a
  // table of 25 keeps rows 0 to 9, so the count becomes 10. A negative last row keeps the full
  // count.
  if (onlyFirstPart && m_breakData.breakOptions != 0) {
    if (m_breakData.breakRowRanges.isEmpty())
      throw OdError(eInvalidIndex);
    const OdInt32 last = m_breakData.breakRowRanges[0].lastRow;
    if (last >= 0 && last + 1 < m_rowCount)
      m_rowCount = last + 1;
  }
  resizeEntityGrid();

  // The content's style wins, then the one the table already has, and the database's current one
  // is used when both are null.
  const OdDbObjectId styleId = content->tableStyle();
  if (!styleId.isNull())
    m_tableStyleId = styleId;
  else if (m_tableStyleId.isNull())
    applyCurrentTableStyle(database());

  setFlowDirectionOverride(OdInt16(content->flowDirection()));
  // Column -1 addresses the row as a whole. A first row styled as header suppresses just the
  // title, and one styled otherwise suppresses both. Behind a title, the second row has to be a
  // header or the header is suppressed; a table with the title row alone is not tested for one.
  const OdString first = content->cellStyle(0, -1);
  if (first != kTitleStyle) {
    setTitleSuppressedOverride(true);
    if (first != kHeaderStyle)
      setHeaderSuppressedOverride(true);
  } else if (m_rowCount > 1 && content->cellStyle(1, -1) != kHeaderStyle) {
    setHeaderSuppressedOverride(true);
  }
  // The grid has one vertical and one horizontal margin, so the top and left margins stand for
  // both sides. The way back writes each value to both sides.
  setVertCellMarginOverride(content->margin(-1, -1, kOdCellMarginTop));
  setHorzCellMarginOverride(content->margin(-1, -1, kOdCellMarginLeft));

  m_tableValueFlags = 6;
  // Asked after the overrides above are set, because both queries look at them first. A suppressed
  // title with flow direction 0 gives 0x36.
  if (tableTitleSuppressed())
    m_tableValueFlags |= 0x20;
  if (tableFlowDirection() == 0)
    m_tableValueFlags |= 0x10;

  for (OdInt32 r = 0; r < m_rowCount; ++r)
    m_rowHeights[OdUInt32(r)] = content->rowHeight(r);
  for (OdInt32 c = 0; c < m_columnCount; ++c)
    m_columnWidths[OdUInt32(c)] = content->columnWidth(c);

  for (OdInt32 r = 0; r < m_rowCount; ++r) {
    for (OdInt32 c = 0; c < m_columnCount; ++c) {
      OdTableEntityCell* cell = getCell(r, c);
      if (!cell)
        throw OdError(eInvalidInput);
      // A grid cell has room for one content, so just the content at index 0 is taken over.
      switch (content->getContentKind(r, c, 0)) {
      case kOdCellContentBlock: {
        const OdDbObjectId blockId = content->getBlockTableRecordId(r, c, 0);
        // A block that is gone (lost with a damaged page) leaves the cell without one.
        if (blockId.isNull() || blockId.openObjectOrNull().isNull())
          break;
        // The kind has to be set first, since setCellBlock throws for a cell that is not a block
        // cell.
        if (cell->cellKind != kOdTableCellKindBlock) {
          cell->cellKind = kOdTableCellKindBlock;
          cell->autoFit = 1;
        }
        setCellBlock(r, c, blockId, content->isAutoScale(r, c, 0));
        cell = getCell(r, c);
        cell->blockScale = content->scale(r, c, 0);
        cell->rotation = content->rotation(r, c, 0);
        break;
      }
      case kOdCellContentValue:
      case kOdCellContentField: {
        // In a text cell objectId means the field, so a block id must not stay there when the kind
        // changes.
        if (cell->cellKind != kOdTableCellKindText) {
          cell->cellKind = kOdTableCellKindText;
          cell->objectId = OdDbObjectId();
        }
        const OdValue value = content->getValue(r, c, 0);
        // A value without a type would overwrite the cell's default value with nothing usable, so
        // it is skipped.
        if (value.dataType() != 0)
          cell->value = value;
        cell->rotation = content->rotation(r, c, 0);
        if (content->getContentKind(r, c, 0) == kOdCellContentField)
          cell->objectId = content->getFieldId(r, c, 0);
        // Both setters throw for a cell that is not text, hence the kind is set above.
        setCellTextStyle(r, c, content->textStyle(r, c, 0));
        setCellTextHeight(r, c, content->textHeight(r, c, 0));
        break;
      }
      default:
        break;
      }
      setCellAlignment(r, c, OdInt16(content->alignment(r, c)));
      setCellContentColor(r, c, content->contentColor(r, c));
      const OdCmColor background = content->backgroundColor(r, c);
      // The colour and the no-fill state are separate overrides, and setting a colour does not
      // lift the no-fill state. It is therefore cleared explicitly before the colour is stored.
      if (background.colorMethod() == OdCmPackedColor::kNone) {
        setCellBackgroundFillNone(r, c, true);
      } else {
        setCellBackgroundFillNone(r, c, false);
        setCellBackgroundColor(r, c, background);
      }
      // An inner edge is visited twice, as the right or bottom of one cell and later as the left
      // or top of the next. Both visits reach the same stored override, so the later cell's value
      // stands.
      for (int e = 0; e < 4; ++e) {
        const OdInt32 line = kEdgeGridLines[e];
        setEdgeColor(r, c, kEdges[e], content->gridColor(r, c, line));
        setEdgeLineWeight(r, c, kEdges[e], OdInt16(content->gridLineWeight(r, c, line)));
        setEdgeVisibility(r, c, kEdges[e], content->gridVisibility(r, c, line));
      }
      // Merging happens once, at the range's top left cell, and only if the whole range lies in
      // the kept rows and columns. With 10 rows kept, a range over rows 8 to 11 is left unmerged.
      if (content->isMerged(r, c)) {
        const OdCellRange range = content->getMergeRange(r, c);
        if (range.topRow == r && range.leftColumn == c && range.bottomRow < m_rowCount &&
            range.rightColumn < m_columnCount)
          mergeEntityGridCells(OdUInt32(range.topRow), OdUInt32(range.bottomRow),
                               OdUInt32(range.leftColumn), OdUInt32(range.rightColumn));
      }
    }
  }
  rebuildOverrideFlags();
}

// The reverse direction: sizes, margins and row styles go over first, then the cells with their
// contents, overrides, checksum, edges and merges. The cells' override flags decide part of what
// is copied, so they have to be current.
void OdDbTableImpl::updateContentFromEntityGrid(OdDbTable* table, OdDbTableContent* content) {
  // The content holds the cells the grid holds: counts without cells size nothing.
  const OdInt32 rowCount = std::clamp<OdInt32>(m_rowCount, 0, OdInt32(m_cells.length()));
  // Cut to the shortest row so that getCell finds a cell at each position of the loops below: a
  // count of 5 with rows of 5 and 4 cells gives 4.
  OdInt32 columnCount = std::max<OdInt32>(m_columnCount, 0);
  for (OdInt32 r = 0; r < rowCount; ++r)
    columnCount = std::min<OdInt32>(columnCount, OdInt32(m_cells[OdUInt32(r)].length()));
  if (rowCount == 0)
    columnCount = 0;
  if (!m_tableStyleId.isNull())
    content->setTableStyle(m_tableStyleId);
  else
    applyCurrentTableStyle(database());
  content->setFlowDirection(tableFlowDirection());
  if (content->numRows() != rowCount || content->numColumns() != columnCount)
    content->setSize(rowCount, columnCount);
  const double vertical = tableVertCellMargin();
  const double horizontal = tableHorzCellMargin();
  content->setMargin(-1, -1, kOdCellMarginTop | kOdCellMarginBottom, vertical);
  content->setMargin(-1, -1, kOdCellMarginLeft | kOdCellMarginRight, horizontal);
  // The height list may be shorter than the grid; rows beyond it keep the height the content has.
  // The widths are handled alike.
  for (OdInt32 r = 0; r < rowCount && OdUInt32(r) < m_rowHeights.length(); ++r)
    content->setRowHeight(r, m_rowHeights[OdUInt32(r)]);
  for (OdInt32 c = 0; c < columnCount && OdUInt32(c) < m_columnWidths.length(); ++c)
    content->setColumnWidth(c, m_columnWidths[OdUInt32(c)]);

  OdDbDatabase* owning = database();
  const OdDbTableStylePtr style = tableStyle();
  const bool title = !tableTitleSuppressed();
  const bool header = !tableHeaderSuppressed();
  for (OdInt32 r = 0; r < rowCount; ++r) {
    const OdChar* styleName = kDataStyle;
    OdInt32 rowKind = kOdTableRowData;
    // Follows legacyRowKind: with both shown, row 0 is title and row 1 header; without the title
    // the header moves up to row 0; without the header row 1 is already data.
    if (r == 0 && title) {
      styleName = kTitleStyle;
      rowKind = kOdTableRowTitle;
    } else if (header && r == (title ? 1 : 0)) {
      styleName = kHeaderStyle;
      rowKind = kOdTableRowHeader;
    }
    content->setCellStyle(r, -1, OdString(styleName));
    for (OdInt32 c = 0; c < columnCount; ++c) {
      const OdTableEntityCell* cell = getCell(r, c);
      if (!cell)
        throw OdError(eInvalidIndex);
      // A covered cell passes on no content of its own, just the edges on the outline of its
      // range. Top and bottom are read at the range's anchor, left and right in its top row. A
      // cell for which no range is found is skipped.
      if (cell->isMerged) {
        OdInt32 top = 0;
        OdInt32 bottom = 0;
        OdInt32 left = 0;
        OdInt32 right = 0;
        if (!findMergedRange(r, c, top, bottom, left, right))
          continue;
        const auto copyEdge = [&](OdInt32 fromRow, OdInt32 fromColumn, OdInt32 edge, OdInt32 line) {
          content->setGridColor(r, c, line, getEdgeColor(fromRow, fromColumn, edge));
          content->setGridLineWeight(r, c, line, getEdgeLineWeight(fromRow, fromColumn, edge));
          content->setGridVisibility(r, c, line, getEdgeVisibility(fromRow, fromColumn, edge));
        };
        if (r == top)
          copyEdge(top, left, kOdTableEdgeTop, kOdGridLineTop);
        if (r == bottom)
          copyEdge(top, left, kOdTableEdgeBottom, kOdGridLineBottom);
        if (c == left)
          copyEdge(top, c, kOdTableEdgeLeft, kOdGridLineLeft);
        if (c == right)
          copyEdge(top, c, kOdTableEdgeRight, kOdGridLineRight);
        continue;
      }
      if (content->numContents(r, c) == 0)
        content->createContent(r, c, -1);
      double checksum = 0.0;
      if (cell->cellKind == kOdTableCellKindText) {
        OdValue value(cell->value);
        const OdString text = value.format();
        checksum = textChecksum(text, owning);
        // The field is linked only if the id still opens as a field; otherwise the shown text is
        // written as plain text.
        const OdDbObjectId fieldId = cell->objectId;
        if (!fieldId.isNull() && !OdDbField::cast(fieldId.openObjectOrNull().get()).isNull())
          content->setFieldId(r, c, fieldId, 0);
        else
          // The wide text: the narrow form would lose what the code page lacks.
          content->setText(r, c, text);
        content->setRotation(r, c, cell->rotation);
        // Bit 0x10 marks the cell's own text style. Without it the content gets no style for the
        // cell, while the text height below is written in either case.
        if (cell->overrideFlags & 0x10) {
          const OdDbObjectId textStyle = cellTextStyle(r, c);
          if (!textStyle.isNull())
            content->setTextStyle(r, c, textStyle);
        }
        content->setTextHeight(r, c, cellTextHeight(r, c));
      } else if (cell->cellKind == kOdTableCellKindBlock) {
        content->setBlockTableRecordId(r, c, cell->objectId);
        content->setAutoScale(r, c, cell->autoFit != 0);
        // The fitted scale is computed from the column width and row height, which is why the
        // sizes were passed to the content beforehand.
        if (cell->autoFit) {
          OdCellContentLayout layout;
          layoutBlockCell(table, r, c, content->columnWidth(c), content->rowHeight(r), layout);
          content->setScale(r, c, layout.scale);
        } else if (std::fabs(cell->blockScale) > kScaleTolerance) {
          content->setScale(r, c, cell->blockScale);
        }
        content->setRotation(r, c, cell->rotation);
        for (const OdTableEntityCellAttribute& attribute : cell->attributes)
          content->setBlockAttributeValue(r, c, attribute.attributeDefinitionId, attribute.text);
      }
      // Compared with the style alone, so an alignment that comes from a table-level override is
      // also written to the cell.
      const OdInt32 alignment = cellAlignment(r, c);
      if (alignment != style->alignment(rowKind))
        content->setAlignment(r, c, alignment);
      if (!cellBackgroundColorNone(r, c) && (cell->overrideFlags & 0x4))
        content->setBackgroundColor(r, c, cellBackgroundColor(r, c));
      if (cell->overrideFlags & 0x8)
        content->setContentColor(r, c, cellContentColor(r, c));
      // Stored for block cells too, with the 0.0 set above, to match what cellTextChecksum gives
      // for them.
      const OdValue sum(checksum);
      content->setCustomDataValue(r, c, OdString(kCellChecksumKey), &sum);
      for (int e = 0; e < 4; ++e) {
        const OdInt32 line = kEdgeGridLines[e];
        content->setGridColor(r, c, line, getEdgeColor(r, c, kEdges[e]));
        content->setGridLineWeight(r, c, line, getEdgeLineWeight(r, c, kEdges[e]));
        content->setGridVisibility(r, c, line, getEdgeVisibility(r, c, kEdges[e]));
      }
      if (cell->mergeHeight > 1 || cell->mergeWidth > 1) {
        OdInt32 top = 0;
        OdInt32 bottom = 0;
        OdInt32 left = 0;
        OdInt32 right = 0;
        if (findMergedRange(r, c, top, bottom, left, right)) {
          OdCellRange range;
          // An anchor at row 2, column 1 that is 2 high and 3 wide covers rows 2 to 3 and columns
          // 1 to 3; both ends are inclusive. An equal range in the content is left alone, and a
          // different one is unmerged before the new one is set.
          range.topRow = r;
          range.leftColumn = c;
          range.bottomRow = r + OdInt32(cell->mergeHeight) - 1;
          range.rightColumn = c + OdInt32(cell->mergeWidth) - 1;
          const OdCellRange current = content->getMergeRange(r, c);
          if (current.topRow != range.topRow || current.leftColumn != range.leftColumn ||
              current.bottomRow != range.bottomRow || current.rightColumn != range.rightColumn) {
            if (content->isMerged(r, c))
              content->unmerge(current);
            content->merge(range);
          }
        }
      }
    }
  }
}
