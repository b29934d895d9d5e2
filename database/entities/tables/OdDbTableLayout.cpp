// The layout of a table: each cell's content laid out as an MText or a block reference with the
// cell size it needs, the minimum column widths and row heights, and the growth of the rows and
// columns to fit; and the cursor over the old entities of the block a regeneration replaces.

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

// One absolute tolerance serves several tests: a text height or wrap width that counts as zero, a
// block side without a span, and an axis length that counts as one.
constexpr double kZeroTolerance = 1e-10;

// The empty extents the layout starts from.
OdGeExtents3d emptyExtents() {
  // The corners are inverted, minimum above maximum, so the box tests as invalid until real
  // extents are added, and the first box added replaces both corners.
  return OdGeExtents3d(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
}

// Column of an attachment: 0 left, 1 centre, 2 right; row: 3 top, 2 middle, 1 bottom.
int attachmentColumn(int attachment) {
  // Codes run 1 to 9, left to right and then top to bottom: 6 gives (6 - 1) % 3 = 2, right, and
  // row 3 - 5 / 3 = 2, middle. Callers check the range first, since the result also serves as an
  // array index.
  return (attachment - 1) % 3;
}
int attachmentRow(int attachment) {
  return 3 - (attachment - 1) / 3;
}

// The distance from the cell's origin corner to the side given by the row code (1 bottom,
// 2 middle, 3 top), across the rows; `top` and `bottom` are the insets from those sides.
double acrossOffset(int side, bool up, double height, double top, double bottom) {
  // The origin corner is at the bottom when rows flow up and at the top when they flow down, where
  // offsets become negative. With height 10 and insets of 1, the top side is at 9 flowing up and
  // -1 flowing down; the bottom side is at 1 and -9.
  switch (side) {
  case 1:
    return up ? bottom : -(height - bottom);
  case 2:
    return up ? height / 2 : -height / 2;
  default:
    return up ? height - top : -top;
  }
}

} // namespace

// Only the left margin is read, and it counts for both sides.
double OdDbTableImpl::horzMarginTotal(const OdDbTable* table, OdInt32 row, OdInt32 column) {
  return 2.0 * table->cellMargin(row, column, kOdCellMarginLeft);
}

double OdDbTableImpl::vertMarginTotal(const OdDbTable* table, OdInt32 row, OdInt32 column) {
  return 2.0 * table->cellMargin(row, column, kOdCellMarginTop);
}

void OdDbTableImpl::layoutTextCell(const OdDbTable* table, OdInt32 row, OdInt32 column,
                                   double cellWidth, double cellHeight,
                                   OdCellContentLayout& layout) {
  // A covered cell asks for nothing. The sizes are cleared explicitly because the minimum size
  // methods pass the same layout object for cell after cell.
  if (table->isCoveredByMerge(row, column)) {
    layout.requiredHeight = layout.requiredWidth = 0.0;
    layout.isValid = false;
    return;
  }
  const OdInt32 quarter = table->textRotation(row, column);
  // At a quarter turn the lines run along the cell's height, so width and height swap roles in the
  // sizes, the wrap width and the offsets below.
  const bool sideways = quarter == kOdTableTextRotation90 || quarter == kOdTableTextRotation270;
  const OdString text = table->textString(row, column);
  const OdDbObjectId fieldId = table->fieldId(row, column);
  const double textHeight = table->textHeight(row, column);
  const double horizontal = horzMarginTotal(table, row, column);
  const double vertical = vertMarginTotal(table, row, column);
  // An empty cell still reserves one line: with text height 3 and margin totals of 2 it needs 4 +
  // 2 = 6 in height and 3 + 2 = 5 in width. A cell with a field goes on even when its text is
  // empty.
  if (text.isEmpty() && fieldId.isNull()) {
    layout.requiredWidth = (sideways ? 4.0 / 3.0 * textHeight : textHeight) + horizontal;
    layout.requiredHeight = (sideways ? textHeight : 4.0 / 3.0 * textHeight) + vertical;
    layout.isValid = false;
    return;
  }
  const OdInt32 alignment = table->alignment(row, column);
  // The range must hold before the code is cast to an attachment point and before the index
  // arithmetic on `along`. Covered and empty cells have already returned, so their alignment is
  // never checked.
  if (alignment < OdDbMText::kTopLeft || alignment > OdDbMText::kBottomRight)
    throw OdError(eNotApplicable);

  const OdDbMTextPtr mtext = OdDbMText::createObject();
  // The defaults go in first, so that the cell's own style, height and colour set afterwards
  // replace them.
  mtext->setDatabaseDefaults(table->database());
  const OdDbObjectId styleId = table->textStyle(row, column);
  if (!styleId.isNull())
    mtext->setTextStyle(styleId);
  if (textHeight > kZeroTolerance)
    mtext->setTextHeight(textHeight);
  mtext->setColor(table->contentColor(row, column), true);
  mtext->setRotation(table->contentRotation(row, column, 0));
  mtext->setAttachment(OdDbMText::AttachmentPoint(alignment));
  mtext->setDrawingDirection(5);
  // The wrap width is the room along the text's direction. When minimumColumnWidth passes a zero
  // cell size the difference is not positive and becomes 0, which for an MText means no wrapping.
  double width = sideways ? cellHeight - vertical : cellWidth - horizontal;
  if (width <= kZeroTolerance)
    width = 0.0;
  mtext->setWidth(width);
  // A field cell shows the text its field last gave, which the content keeps as the cell's text.
  mtext->setContents(text);

  // Measured only now, because the height depends on the style, text height, width and contents
  // set above.
  const double actual = mtext->actualHeight();
  // The stacked lines need the full measured height; along the text only one text height is asked
  // for, so a long word never widens the cell.
  if (sideways) {
    layout.requiredWidth = actual + horizontal;
    layout.requiredHeight = textHeight + vertical;
  } else {
    layout.requiredHeight = actual + vertical;
    layout.requiredWidth = textHeight + horizontal;
  }

  const bool up = table->flowDirection() == kOdTableFlowUp;
  const double left = table->cellMargin(row, column, kOdCellMarginLeft);
  const double top = table->cellMargin(row, column, kOdCellMarginTop);
  const int h = attachmentColumn(alignment);
  const int v = attachmentRow(alignment);
  const double along[3] = {left, cellWidth / 2, cellWidth - left};
  // The right and bottom sides are inset by the left and top margins again.
  double x = 0.0;
  double y = 0.0;
  // The attachment point turns with the text. At 90 degrees the top of the text faces the cell's
  // left side and its start lies at the bottom: top left (h 0, v 3) gives along[0] and side 1. At
  // 180 both directions are mirrored, and 270 is the reverse of 90.
  switch (quarter) {
  case kOdTableTextRotation90:
    x = along[3 - v];
    y = acrossOffset(h == 0 ? 1 : (h == 1 ? 2 : 3), up, cellHeight, top, top);
    break;
  case kOdTableTextRotation180:
    x = along[2 - h];
    y = acrossOffset(4 - v, up, cellHeight, top, top);
    break;
  case kOdTableTextRotation270:
    x = along[v - 1];
    y = acrossOffset(h == 0 ? 3 : (h == 1 ? 2 : 1), up, cellHeight, top, top);
    break;
  default:
    x = along[h];
    y = acrossOffset(v, up, cellHeight, top, top);
    break;
  }
  // The MText is not moved here; its place is handed back as an offset from the cell's origin
  // corner.
  layout.entity = mtext;
  layout.isValid = true;
  layout.offset = OdGePoint3d(x, y, 0.0);
}

void OdDbTableImpl::layoutBlockCell(const OdDbTable* table, OdInt32 row, OdInt32 column,
                                    double cellWidth, double cellHeight,
                                    OdCellContentLayout& layout) {
  const OdDbObjectId blockId = table->blockTableRecordId(row, column);
  if (blockId.isNull()) {
    layout.requiredHeight = layout.requiredWidth = 0.0;
    return;
  }
  // The block has to open for read; a failure leaves by exception and not as an empty layout.
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::castChecked(blockId.openObjectOrThrow(OdDb::kForRead).get());
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setDatabaseDefaults(table->database());
  reference->setBlockTableRecord(blockId);

  OdGeExtents3d extents = emptyExtents();
  if (reference->getGeomExtents(extents) != eOk)
    extents = emptyExtents();
  // The same turn about the block's origin is applied to the box, the reference and each
  // attribute, so the measured size matches what is placed.
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(table->contentRotation(row, column, 0),
                                                   OdGeVector3d::kZAxis, block->origin());
  // Empty extents are left alone: turning their inverted corners could produce a box that passes
  // for a valid one.
  if (extents.isValidExtents())
    extents.transformBy(turn);
  reference->transformBy(turn);

  // Attributes are built from the block's definitions, moved so that the block's origin falls on
  // zero, and take their text from the cell by the definition's object id. Their boxes widen the
  // extents, since the cell's text may reach beyond the block's own geometry.
  if (block->hasAttributeDefinitions()) {
    const OdGeMatrix3d toOrigin = OdGeMatrix3d::translation(-block->origin().asVector());
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
      const OdDbAttributeDefinitionPtr definition =
          OdDbAttributeDefinition::cast(it->entity().get());
      if (definition.isNull())
        continue;
      const OdDbAttributePtr attribute = OdDbAttribute::createObject();
      attribute->setFromDefinition(definition.get(), toOrigin);
      attribute->setTextString(table->cellAttributeText(row, column, 0, it->objectId()));
      OdGeExtents3d own = emptyExtents();
      // An attribute without usable extents adds nothing to the size but is still appended to the
      // reference.
      if (attribute->getGeomExtents(own) == eOk && own.isValidExtents()) {
        own.transformBy(turn);
        extents.addExt(own);
      }
      // Turned only after it was measured; the other way round, its box would be turned twice.
      attribute->transformBy(turn);
      reference->appendAttribute(attribute.get());
    }
  }

  // An empty block is laid out as a point at its origin.
  if (!extents.isValidExtents())
    extents = OdGeExtents3d(OdGePoint3d::kOrigin, OdGePoint3d::kOrigin);
  const double horizontal = horzMarginTotal(table, row, column);
  const double vertical = vertMarginTotal(table, row, column);
  const bool autoScale = table->isAutoScale(row, column);
  double scale = table->contentScale(row, column, 0);
  // Auto scale replaces the content scale with the largest one that fits both ways. A 3 by 10
  // block in a cell with 9 by 5 left inside the margins gives min(9 / 3, 5 / 10) = 0.5.
  if (autoScale) {
    // Only a side with a span takes part; a block without one keeps its size.
    const double spanX = extents.maxPoint().x - extents.minPoint().x;
    const double spanY = extents.maxPoint().y - extents.minPoint().y;
    scale = 0.0;
    bool any = false;
    if (spanX > kZeroTolerance) {
      scale = (cellWidth - horizontal) / spanX;
      any = true;
    }
    if (spanY > kZeroTolerance) {
      const double ratio = (cellHeight - vertical) / spanY;
      scale = any ? std::min(scale, ratio) : ratio;
      any = true;
    }
    if (!any)
      scale = 1.0;
  }
  // Only the box is scaled, about the origin, so that the offsets below are in final size. The
  // reference keeps its size here, and the factor goes out in layout.scale.
  extents = OdGeExtents3d(OdGePoint3d::kOrigin + extents.minPoint().asVector() * scale,
                          OdGePoint3d::kOrigin + extents.maxPoint().asVector() * scale);
  const OdGePoint3d low = extents.minPoint();
  const OdGePoint3d high = extents.maxPoint();

  const bool up = table->flowDirection() == kOdTableFlowUp;
  const double m1 = table->cellMargin(row, column, kOdCellMarginTop);
  const double m2 = table->cellMargin(row, column, kOdCellMarginLeft);
  const double m4 = table->cellMargin(row, column, kOdCellMarginBottom);
  const double m8 = table->cellMargin(row, column, kOdCellMarginRight);
  const OdInt32 alignment = table->alignment(row, column);
  double x = 0.0;
  double y = 0.0;
  // Unlike a text cell, an alignment outside 1 to 9 does not throw; the offset stays at zero.
  if (alignment >= 1 && alignment <= 9) {
    switch (attachmentColumn(alignment)) {
    case 1:
      // Subtracting low.x allows for a box that does not start at the insertion point: cell width
      // 10 and a box from -1 to 3 give 3 + 1 = 4, so the block covers 3 to 7.
      x = (cellWidth - (high.x - low.x)) / 2 - low.x;
      break;
    case 2:
      x = cellWidth - high.x - m8;
      break;
    default:
      x = m2 - low.x;
      break;
    }
    switch (attachmentRow(alignment)) {
    case 2: {
      const double t = (cellHeight - (high.y - low.y)) / 2;
      // Flowing down, a cell of height 6 and a box from 0 to 2 give t = 2 and y = -4, so the block
      // covers -4 to -2.
      y = up ? t - low.y : -(high.y + t);
      break;
    }
    case 1:
      y = up ? m4 - low.y : m4 - cellHeight - low.y;
      break;
    default:
      y = up ? cellHeight - (m1 + high.y) : -high.y - m1;
      break;
    }
  }
  // An auto-scaled block adapts to the cell, so it asks for no room and never makes a row or
  // column grow.
  if (autoScale) {
    layout.requiredHeight = layout.requiredWidth = 0.0;
  } else {
    layout.requiredHeight = vertical + (high.y - low.y);
    layout.requiredWidth = horizontal + (high.x - low.x);
  }
  layout.entity = reference;
  layout.scale = scale;
  layout.isValid = true;
  layout.offset = OdGePoint3d(x, y, 0.0);
}

double OdDbTable::minimumColumnWidth(OdInt32 column) const {
  requireOpenForRead();
  const double topMargin = cellMargin(-1, -1, kOdCellMarginTop);
  // The unsigned cast turns a negative index into a huge one, so a single comparison catches both
  // ends. Such a column gets a general minimum and not an error.
  if (OdUInt32(column) >= OdUInt32(numColumns()))
    return textHeight(-1, -1) + 2.0 * topMargin;
  // Shared by all rows. A cell of another type leaves the former figures in place, which cannot
  // raise the running maximum again.
  OdCellContentLayout layout;
  double result = 0.0;
  for (OdInt32 row = 0; row < numRows(); ++row) {
    const OdTableCellType type = cellType(row, column);
    // Cells are laid out with a zero size, so text is not wrapped and the result does not depend
    // on the present column widths.
    if (type == kOdTableCellNone || type == kOdTableCellText)
      OdDbTableImpl::layoutTextCell(this, row, column, 0.0, 0.0, layout);
    else if (type == kOdTableCellBlock)
      OdDbTableImpl::layoutBlockCell(this, row, column, 0.0, 0.0, layout);
    result = std::max({result, layout.requiredWidth, textHeight(row, -1) + 2.0 * topMargin});
  }
  return result;
}

// Unlike minimumColumnWidth, this lays cells out at their current size, because the wrapped height
// of text depends on the width. The result therefore changes when a column is resized.
double OdDbTable::minimumRowHeight(OdInt32 row) const {
  requireOpenForRead();
  const double leftMargin = cellMargin(-1, -1, kOdCellMarginLeft);
  if (OdUInt32(row) >= OdUInt32(numRows()))
    return 4.0 / 3.0 * textHeight(-1, -1) + 2.0 * leftMargin;
  OdCellContentLayout layout;
  double result = 0.0;
  const OdInt32 rows = numRows();
  const OdInt32 columns = numColumns();
  for (OdInt32 column = 0; column < columns; ++column) {
    const OdUInt32 rowSpan = mergedRowSpan(row, column);
    const OdUInt32 columnSpan = mergedColumnSpan(row, column);
    double width = 0.0;
    // A merged cell gets the width of all the columns it spans, cut off at the table's edge.
    for (OdInt32 c = column; c < columns && OdUInt32(c - column) < columnSpan; ++c)
      width += columnWidth(c);
    double height = 0.0;
    for (OdInt32 r = row; r < rows && OdUInt32(r - row) < rowSpan; ++r)
      height += rowHeight(r);
    const OdTableCellType type = cellType(row, column);
    if (type == kOdTableCellNone || type == kOdTableCellText)
      OdDbTableImpl::layoutTextCell(this, row, column, width, height, layout);
    else if (type == kOdTableCellBlock)
      OdDbTableImpl::layoutBlockCell(this, row, column, width, height, layout);
    result = std::max(result, layout.requiredHeight);
  }
  // The row never falls below one line of its text: text height 3 and margin 1 give 4 + 2 = 6.
  return std::max(result, 4.0 / 3.0 * textHeight(row, -1) + 2.0 * leftMargin);
}

void OdDbTableImpl::measureCells(const OdDbTable* table, OdCellLayoutGrid& grid) {
  const OdInt32 rows = table->numRows();
  const OdInt32 columns = table->numColumns();
  // Every cell starts from a fresh layout, so covered cells and those of other types keep the
  // default one. Negative counts are raised to 0 before they become sizes.
  grid.assign(size_t(std::max(rows, 0)), OdCellLayoutRow(size_t(std::max(columns, 0))));
  for (OdInt32 row = 0; row < rows; ++row) {
    for (OdInt32 column = 0; column < columns; ++column) {
      if (table->isCoveredByMerge(row, column))
        continue;
      const OdUInt32 rowSpan = table->mergedRowSpan(row, column);
      const OdUInt32 columnSpan = table->mergedColumnSpan(row, column);
      double width = 0.0;
      for (OdInt32 c = column; c < columns && OdUInt32(c - column) < columnSpan; ++c)
        width += table->columnWidth(c);
      double height = 0.0;
      for (OdInt32 r = row; r < rows && OdUInt32(r - row) < rowSpan; ++r)
        height += table->rowHeight(r);
      OdCellContentLayout& layout = grid[size_t(row)][size_t(column)];
      switch (table->cellType(row, column)) {
      case kOdTableCellNone:
      case kOdTableCellText:
        layoutTextCell(table, row, column, width, height, layout);
        break;
      case kOdTableCellBlock:
        layoutBlockCell(table, row, column, width, height, layout);
        break;
      default:
        break;
      }
    }
  }
}

// Sizes only ever grow here. The grid must have been measured from this same table, as its
// dimensions set the loop bounds and its indices address the table's cells.
bool OdDbTableImpl::growRowsAndColumns(OdDbTable* table, const OdCellLayoutGrid& grid) {
  bool changed = false;
  const OdInt32 rows = OdInt32(grid.size());
  const OdInt32 columns = rows > 0 ? OdInt32(grid[0].size()) : 0;
  for (OdInt32 i = 0; i < rows; ++i) {
    for (OdInt32 j = 0; j < columns; ++j) {
      if (table->isCoveredByMerge(i, j))
        continue;
      const OdUInt32 span = table->mergedRowSpan(i, j);
      // The sum is formed in 64 bits so that a large span cannot overflow before it is cut to the
      // table's end.
      const OdInt32 last = std::min<OdInt64>(OdInt64(i) + span, rows);
      double sum = 0.0;
      for (OdInt32 r = i; r < last; ++r)
        sum += table->rowHeight(r);
      const double required = grid[size_t(i)][size_t(j)].requiredHeight;
      if (required > sum) {
        // The shortage is shared equally: rows of 4 and 6 under a cell needing 13 each gain 1.5.
        // Heights are read afresh for each cell, so growth made for an earlier cell already counts
        // for the later ones.
        const double share = (required - sum) / (last - i);
        for (OdInt32 r = i; r < last; ++r)
          table->setRowHeight(r, table->rowHeight(r) + share);
        changed = true;
      }
    }
  }
  // The same for the widths, column by column, with the column spans.
  for (OdInt32 i = 0; i < columns; ++i) {
    for (OdInt32 j = 0; j < rows; ++j) {
      if (table->isCoveredByMerge(j, i))
        continue;
      const OdUInt32 span = table->mergedColumnSpan(j, i);
      const OdInt32 last = std::min<OdInt64>(OdInt64(i) + span, columns);
      double sum = 0.0;
      for (OdInt32 c = i; c < last; ++c)
        sum += table->columnWidth(c);
      const double required = grid[size_t(j)][size_t(i)].requiredWidth;
      if (required > sum) {
        const double share = (required - sum) / (last - i);
        for (OdInt32 c = i; c < last; ++c)
          table->setColumnWidth(c, table->columnWidth(c) + share);
        changed = true;
      }
    }
  }
  return changed;
}

void OdDbTableImpl::layoutTable(OdDbTable* table, OdCellLayoutGrid& grid) {
  measureCells(table, grid);
  // Wrap widths, offsets and auto scales were worked out for the old sizes, so any growth calls
  // for a second measurement. The growth itself is not repeated.
  if (growRowsAndColumns(table, grid)) {
    grid.clear();
    measureCells(table, grid);
  }
}

// Must run before the first appendOrReuse of a regeneration; the cursor is kept in the member and
// moves on with each entity reused.
void OdDbTableImpl::snapshotBlockEntities(const OdDbBlockTableRecord* block) {
  m_blockIterator = block->newIterator(true, true);
}

void OdDbTableImpl::finishBlockEntities(OdDbBlockTableRecord* block,
                                        const OdGeMatrix3d& transform) {
  if (!m_blockIterator.isNull()) {
    // Continues where appendOrReuse stopped, so only old entities that found no replacement are
    // erased. The cursor is null when they were all used up.
    for (; !m_blockIterator->done(); m_blockIterator->step()) {
      const OdDbObjectPtr old = m_blockIterator->entity(OdDb::kForWrite);
      if (!old.isNull())
        old->erase(true);
    }
  }
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  OdGeVector3d zAxis;
  transform.getCoordSystem(origin, xAxis, yAxis, zAxis);
  // The axis lengths are the scale factors of the transform. A pure move or turn has lengths of 1
  // and is not applied to the entities here; a uniform factor of 2 is.
  const double largest = std::max({xAxis.length(), yAxis.length(), zAxis.length()});
  if (std::fabs(largest - 1.0) > kZeroTolerance) {
    // A new iterator is needed, as the old one has run to its end or was released; this one walks
    // the entities the regeneration has put in the block.
    m_blockIterator = block->newIterator(true, true);
    for (; !m_blockIterator->done(); m_blockIterator->step()) {
      const OdDbEntityPtr entity = OdDbEntity::cast(m_blockIterator->entity(OdDb::kForWrite).get());
      if (!entity.isNull())
        entity->transformBy(transform);
    }
  }
  // No cursor may outlive the regeneration, or a later appendOrReuse could take entities from it.
  m_blockIterator.release();
}

// While old entities remain, the new one takes over the identity of the next; after that, new ones
// are appended. Reuse goes purely by order, without comparing the kinds of entity.
void OdDbTableImpl::appendOrReuse(OdDbBlockTableRecord* block, OdDbEntity* entity) {
  if (!m_blockIterator.isNull() && !m_blockIterator->done()) {
    const OdDbObjectPtr old = m_blockIterator->entity(OdDb::kForWrite);
    // The cursor moves on before the exchange, so it no longer stands on the entity being
    // replaced.
    m_blockIterator->step();
    if (!old.isNull()) {
      old->transferIdentityTo(entity, true, true);
      return;
    }
  }
  // The old entities are used up: the cursor goes, so that the entities appended from here on
  // are never taken for old ones.
  m_blockIterator.release();
  block->appendEntity(entity);
}
