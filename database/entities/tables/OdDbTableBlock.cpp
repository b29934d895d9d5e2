// The anonymous "*T" block that shows a table: a solid for each filled cell, the laid-out content
// of each cell, and the grid lines with their double-line corners and formats. Entities of the
// old block hand their ids to the new ones in order, so ids stay stable across regenerations.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <vector>

namespace {

// Scale factors at or below this magnitude count as zero when the block's contents are scaled
// back, because such a scaling has no usable inverse.
constexpr double kZeroTolerance = 1e-10;
// Kinds of grid line as the content's queries take them, one bit each and passed here one at a
// time. They are not the edge mask of the edgeGrid methods, where 2 is right and 4 is bottom; here
// those bits are the inside horizontal and the bottom line.
constexpr OdInt32 kTop = 1;
constexpr OdInt32 kInsideHorizontal = 2;
constexpr OdInt32 kBottom = 4;
constexpr OdInt32 kLeft = 8;
constexpr OdInt32 kInsideVertical = 16;
constexpr OdInt32 kRight = 32;
// The value of gridLineStyle that asks for two strokes; any other style is drawn as a single line.
constexpr OdInt32 kDoubleLine = 2;

// The pointer is borrowed from the table's implementation, which keeps ownership. The callers use
// it without a null check, so a table must have its content before any of the helpers below run.
const OdDbTableContent* contentOf(const OdDbTable* table) {
  return OdDbTableImpl::getImpl(table)->m_content.get();
}

// Whether grid line `kind` of the cell is double; its double-line spacing.
bool isDouble(const OdDbTable* table, OdInt32 row, OdInt32 column, OdInt32 kind) {
  return contentOf(table)->gridLineStyle(row, column, kind) == kDoubleLine;
}
double spacing(const OdDbTable* table, OdInt32 row, OdInt32 column, OdInt32 kind) {
  return contentOf(table)->gridDoubleLineSpacing(row, column, kind);
}

// What one regeneration draws with.
struct BlockDrawing {
  // The table, its implementation, the block and the layout grid are borrowed from
  // recomputeTableBlock and are valid only while that call runs.
  OdDbTable* table;
  OdDbTableImpl* impl;
  OdDbBlockTableRecord* block;
  const OdCellLayoutGrid* grid;
  // Unit vectors in the table's own plane: d steps from a row to the next, v from a column to the
  // next. With the columns along X, d is (0, -1, 0) for a table flowing down and (0, 1, 0) for one
  // flowing up.
  OdGeVector3d d;
  OdGeVector3d v;
  // The angle of v from the X axis in radians; it turns the laid-out contents to the direction of
  // the rows.
  double angle;
  // The layer that receives grid lines set to be invisible.
  OdDbObjectId defpoints;
  // Grid lines wait here while fills and contents go straight into the block, so that they are
  // appended after them and also take over old ids after them.
  std::vector<OdDbEntityPtr> lines;
  // Clones of the label rows' contents as laid out, before any drawing placed them: the source
  // of every repeated copy (null where a cell has none).
  std::vector<std::vector<OdDbEntityPtr>> labelContents;
};

// Sums the widths from the column on, stopping at the table's edge if the span reaches past it.
// With widths 10, 20 and 30, a span of 3 from column 1 gives 50. A span of 0, as a covered cell
// has, gives 0.
double spanWidth(const OdDbTable* table, OdInt32 column, OdUInt32 span) {
  double width = 0.0;
  const OdInt32 columns = table->numColumns();
  for (OdInt32 c = column; c < columns && OdUInt32(c - column) < span; ++c)
    width += table->columnWidth(c);
  return width;
}

// The same sum over row heights, clipped at the last row.
double spanHeight(const OdDbTable* table, OdInt32 row, OdUInt32 span) {
  double height = 0.0;
  const OdInt32 rows = table->numRows();
  for (OdInt32 r = row; r < rows && OdUInt32(r - row) < span; ++r)
    height += table->rowHeight(r);
  return height;
}

// The grid line (or the two strokes of a double one) from p0 to p1, its ends adjusted by the
// style's cell and kind and its format taken from the format's cell and kind.
void addGridLine(BlockDrawing& drawing, OdGePoint3d p0, OdGePoint3d p1, OdInt32 styleRow,
                 OdInt32 styleColumn, OdInt32 styleKind, OdInt32 formatRow, OdInt32 formatColumn,
                 OdInt32 formatKind) {
  // The style cell decides between one stroke and two and how the ends meet their neighbours; the
  // format cell decides colour, weight and visibility. They differ where an edge is shared by two
  // rows or belongs to a merged range.
  const OdDbTable* table = drawing.table;
  const auto makeLine = [&](const OdGePoint3d& start, const OdGePoint3d& end) {
    const OdDbLinePtr line = OdDbLine::createObject();
    // The table's properties come first as defaults; applyGridFormat then overrides what the grid
    // line sets itself.
    line->setPropertiesFrom(table, true);
    line->setStartPoint(start);
    line->setEndPoint(end);
    OdDbTableImpl::applyGridFormat(table, formatRow, formatColumn, formatKind, drawing.defpoints,
                                   line.get());
    drawing.lines.push_back(line);
  };
  if (isDouble(table, styleRow, styleColumn, styleKind)) {
    // Both strokes start on the nominal line; makeDoubleGridLine moves them half the spacing to
    // either side and fits their ends.
    OdGePoint3d a0 = p0;
    OdGePoint3d a1 = p1;
    OdGePoint3d b0 = p0;
    OdGePoint3d b1 = p1;
    OdDbTableImpl::makeDoubleGridLine(table, styleRow, styleColumn, styleKind, drawing.d, drawing.v,
                                      a0, a1, b0, b1);
    makeLine(a0, a1);
    makeLine(b0, b1);
  } else {
    OdDbTableImpl::adjustSingleGridLine(table, styleRow, styleColumn, styleKind, drawing.d,
                                        drawing.v, p0, p1);
    makeLine(p0, p1);
  }
}

// A label copy places a fresh clone of the content as laid out: one entity is placed once.
void drawRowCells(BlockDrawing& drawing, OdGePoint3d corner, OdInt32 row, bool labelCopy) {
  OdDbTable* table = drawing.table;
  const OdInt32 columns = table->numColumns();
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(drawing.angle, OdGeVector3d::kZAxis);
  for (OdInt32 column = 0; column < columns; ++column) {
    const double columnWidth = table->columnWidth(column);
    // A covered cell draws nothing, as its anchor fills the whole range, but its width must still
    // be passed or the cells to its right would slide left.
    if (table->isCoveredByMerge(row, column)) {
      corner += drawing.v * columnWidth;
      continue;
    }
    const double width = spanWidth(table, column, table->mergedColumnSpan(row, column));
    const double height = spanHeight(table, row, table->mergedRowSpan(row, column));
    const OdCmColor background = table->backgroundColor(row, column);
    if (!background.isNone()) {
      const OdDbSolidPtr solid = OdDbSolid::createObject();
      solid->setPropertiesFrom(table, true);
      solid->setColor(background, true);
      // The corners run upper left, upper right, lower left, lower right. A solid joins its points
      // crosswise like this; going round the outline would draw a bow tie.
      solid->setPointAt(0, corner);
      solid->setPointAt(1, corner + drawing.v * width);
      solid->setPointAt(2, corner + drawing.d * height);
      solid->setPointAt(3, corner + drawing.d * height + drawing.v * width);
      drawing.impl->appendOrReuse(drawing.block, solid.get());
    }
    const OdCellContentLayout& layout = (*drawing.grid)[size_t(row)][size_t(column)];
    // A row in its normal turn uses the laid-out entity itself. Placing changes that entity, so a
    // repeated label row must start from the kept clone, or its content would be turned a second
    // time.
    OdDbEntityPtr placed = layout.entity;
    if (labelCopy) {
      const OdDbEntityPtr& source = drawing.labelContents[size_t(row)][size_t(column)];
      placed = source.isNull() ? OdDbEntityPtr() : OdDbEntity::cast(source->cloneObject().get());
    }
    // A cell without a valid layout or entity keeps its fill and edges but shows no content.
    if (layout.isValid && !placed.isNull()) {
      OdDbEntity* entity = placed.get();
      entity->setPropertiesFrom(table, true);
      const OdCmColor color = table->contentColor(row, column);
      // The layout measures the offset from the cell's corner in an unturned table, so it is
      // turned with the row before being added to the corner.
      const OdGeVector3d offset = layout.offset.asVector().transformBy(turn);
      // The cell type chooses how the entity is placed, so the layout must have produced the
      // matching class. A mismatch throws, which abandons the regeneration halfway; a type that is
      // neither text nor block draws nothing.
      switch (table->cellType(row, column)) {
      case kOdTableCellText: {
        OdDbMText* mtext = OdDbMText::cast(entity).get();
        if (!mtext)
          throw OdError(eNotThatKindOfClass);
        mtext->setLocation(corner + offset);
        mtext->setColor(color, true);
        // The direction is turned from its current value instead of being set outright, so any
        // rotation the layout gave the text is kept.
        mtext->setDirection(OdGeVector3d(mtext->direction()).transformBy(turn));
        drawing.impl->appendOrReuse(drawing.block, mtext);
        break;
      }
      case kOdTableCellBlock: {
        OdDbBlockReference* reference = OdDbBlockReference::cast(entity).get();
        if (!reference)
          throw OdError(eNotThatKindOfClass);
        reference->setColor(color, true);
        // The factors apply from right to left: the reference is turned and scaled about the
        // origin, where the layout left it, and only then moved to its place. Moving first would
        // scale and turn the distance too.
        reference->transformBy(OdGeMatrix3d::translation(corner.asVector() + offset) *
                               OdGeMatrix3d::scaling(layout.scale) * turn);
        drawing.impl->appendOrReuse(drawing.block, reference);
        break;
      }
      default:
        break;
      }
    }
    corner += drawing.v * columnWidth;
  }
}

// The top edge and left edges of the row's cells; the right end of the top edge.
OdGePoint3d drawTopAndLeftEdges(BlockDrawing& drawing, const OdGePoint3d& corner, OdInt32 row) {
  const OdDbTable* table = drawing.table;
  const OdInt32 columns = table->numColumns();
  double before = 0.0;
  for (OdInt32 column = 0; column < columns; ++column) {
    const double columnWidth = table->columnWidth(column);
    if (!table->isCoveredByMerge(row, column)) {
      const OdUInt32 columnSpan = table->mergedColumnSpan(row, column);
      const OdUInt32 rowSpan = table->mergedRowSpan(row, column);
      // Below row 0 the top edge is formatted as the inside horizontal line of the row above. For
      // a range anchored at row 3, column 1, every top stroke takes its format from cell (2, 1),
      // even those over column 2.
      const OdInt32 topFormatRow = row == 0 ? 0 : row - 1;
      const OdInt32 topFormatKind = row == 0 ? kTop : kInsideHorizontal;
      double along = before;
      // The edge of a range is split into one stroke for each column, since each stroke's ends
      // depend on the double lines of its own column.
      for (OdInt32 k = column; k < columns && OdUInt32(k - column) < columnSpan; ++k) {
        const OdGePoint3d start = corner + drawing.v * along;
        along += table->columnWidth(k);
        addGridLine(drawing, start, corner + drawing.v * along, row, k, kTop, topFormatRow, column,
                    topFormatKind);
      }
      const OdInt32 leftFormatColumn = column == 0 ? 0 : column;
      const OdInt32 leftFormatKind = column == 0 ? kLeft : kInsideVertical;
      double down = 0.0;
      const OdInt32 rows = table->numRows();
      // The left edge is likewise split by row, which lets a range reach down over rows of
      // different heights while only the anchor's row draws it.
      for (OdInt32 r = row; r < rows && OdUInt32(r - row) < rowSpan; ++r) {
        const OdGePoint3d start = corner + drawing.v * before + drawing.d * down;
        down += table->rowHeight(r);
        addGridLine(drawing, start, corner + drawing.v * before + drawing.d * down, r, column,
                    kLeft, row, leftFormatColumn, leftFormatKind);
      }
    }
    // Advances for covered cells too, so that the returned point is the table's right end whatever
    // is merged.
    before += columnWidth;
  }
  return corner + drawing.v * before;
}

// The point is the end of the top edge returned by drawTopAndLeftEdges. The stroke is one row
// high, so a range in the last column gets its right edge piece by piece as its rows are drawn.
void drawRightEdge(BlockDrawing& drawing, const OdGePoint3d& point, OdInt32 row) {
  const OdDbTable* table = drawing.table;
  const OdInt32 last = table->numColumns() - 1;
  addGridLine(drawing, point, point + drawing.d * table->rowHeight(row), row, last, kRight, row,
              last, kRight);
}

// The corner is already the one below the row, since drawing a row moves it on; the row here only
// selects style and format. Where a break closes a part after a row that is not the table's last,
// the line takes that row's inside horizontal format.
void drawBottomEdge(BlockDrawing& drawing, const OdGePoint3d& corner, OdInt32 row) {
  const OdDbTable* table = drawing.table;
  const OdInt32 columns = table->numColumns();
  const bool lastRow = row == table->numRows() - 1;
  const OdGePoint3d bottom = corner;
  double along = 0.0;
  for (OdInt32 column = 0; column < columns; ++column) {
    const OdGePoint3d start = bottom + drawing.v * along;
    along += table->columnWidth(column);
    addGridLine(drawing, start, bottom + drawing.v * along, row, column, kBottom, row, column,
                lastRow ? kBottom : kInsideHorizontal);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Grid line geometry

void OdDbTableImpl::makeDoubleGridLine(const OdDbTable* table, OdInt32 row, OdInt32 column,
                                       OdInt32 kind, const OdGeVector3d& d, const OdGeVector3d& v,
                                       OdGePoint3d& a0, OdGePoint3d& a1, OdGePoint3d& b0,
                                       OdGePoint3d& b1) {
  // S tells whether a line of a cell is double, D gives its spacing. On entry both strokes equal
  // the nominal line; they are moved apart by half the spacing, then each end is shortened or
  // lengthened so that the strokes meet those of crossing double lines.
  const auto S = [table](OdInt32 r, OdInt32 c, OdInt32 k) { return isDouble(table, r, c, k); };
  const auto D = [table](OdInt32 r, OdInt32 c, OdInt32 k) { return spacing(table, r, c, k); };
  switch (kind) {
  case kTop: {
    // Stroke a lies on the side of the row above, stroke b inside this row, so a looks first to
    // the vertical lines of the row above and b to those of this row.
    const double h = D(row, column, kTop) / 2;
    a0 -= d * h;
    a1 -= d * h;
    b0 += d * h;
    b1 += d * h;
    // Row 0 has no row above, so both flags are false and stroke a closes the table's outer corner
    // instead.
    const bool pl = row > 0 && S(row - 1, column, kLeft);
    const bool pr = row > 0 && S(row - 1, column, kRight);
    if (pl)
      a0 += v * (D(row - 1, column, kLeft) / 2);
    if (pr)
      a1 -= v * (D(row - 1, column, kRight) / 2);
    // With a top spacing of 4, a left spacing of 6 and only this row's left line double, a0 moves
    // by -2 d - 3 v and b0 by +2 d + 3 v: a reaches round the outside of the corner, b starts
    // inside it. If the left line above is double as well, a0 is moved inwards by half that line's
    // spacing.
    if (S(row, column, kLeft)) {
      const double o = D(row, column, kLeft) / 2;
      b0 += v * o;
      if (!pl)
        a0 -= v * o;
    } else if (pl) {
      // Only the line above is double, so the corner opens upwards and b becomes the outer stroke,
      // lengthened by half of that spacing.
      b0 -= v * (D(row - 1, column, kLeft) / 2);
    }
    if (S(row, column, kRight)) {
      const double o = D(row, column, kRight) / 2;
      b1 -= v * o;
      if (!pr)
        a1 += v * o;
    } else if (pr) {
      b1 += v * (D(row - 1, column, kRight) / 2);
    }
    break;
  }
  case kLeft: {
    // Stroke a lies on the side of the column to the left, stroke b inside this cell. The ends
    // move by h, half the spacing of this line itself.
    const double h = D(row, column, kLeft) / 2;
    a0 -= v * h;
    a1 -= v * h;
    b0 += v * h;
    b1 += v * h;
    if (column > 0) {
      // n and m tell whether the top line is double on the left neighbour's side and on this
      // cell's side. A stroke whose own side is double starts below it; one with only the other
      // side double reaches up round the corner.
      const bool n = S(row, column - 1, kTop);
      const bool m = S(row, column, kTop);
      if (n)
        a0 += d * h;
      else if (m)
        a0 -= d * h;
      if (m)
        b0 += d * h;
      else if (n)
        b0 -= d * h;
      const bool nb = S(row, column - 1, kBottom);
      a1 += d * (nb ? -h : h);
      b1 += d * (S(row, column, kBottom) ? -h : h);
    } else if (row > 0) {
      if (S(row, 0, kTop)) {
        a0 -= d * h;
        b0 += d * h;
      }
      if (S(row, 0, kBottom)) {
        a1 += d * h;
        b1 -= d * h;
      }
    } else {
      if (S(0, 0, kTop)) {
        a0 -= d * h;
        b0 += d * h;
      }
      if (S(0, 0, kBottom))
        b1 -= d * h;
    }
    break;
  }
  case kRight: {
    // At the right border a is the outer stroke and b the inner one, so where a double top or
    // bottom meets it, a is lengthened and b shortened to close the frame.
    const double h = D(row, column, kRight) / 2;
    a0 += v * h;
    a1 += v * h;
    b0 -= v * h;
    b1 -= v * h;
    if (S(row, column, kTop)) {
      a0 -= d * h;
      b0 += d * h;
    }
    if (S(row, column, kBottom)) {
      a1 += d * h;
      b1 -= d * h;
    }
    break;
  }
  case kBottom: {
    // At the bottom the roles are swapped: a is the upper, inner stroke and is shortened at double
    // sides, while b is the outer one and is lengthened.
    const double h = D(row, column, kBottom) / 2;
    a0 -= d * h;
    a1 -= d * h;
    b0 += d * h;
    b1 += d * h;
    if (S(row, column, kLeft)) {
      a0 += v * h;
      b0 -= v * h;
    }
    if (S(row, column, kRight)) {
      a1 -= v * h;
      b1 += v * h;
    }
    break;
  }
  default:
    break;
  }
}

void OdDbTableImpl::adjustSingleGridLine(const OdDbTable* table, OdInt32 row, OdInt32 column,
                                         OdInt32 kind, const OdGeVector3d& d, const OdGeVector3d& v,
                                         OdGePoint3d& p0, OdGePoint3d& p1) {
  const auto S = [table](OdInt32 r, OdInt32 c, OdInt32 k) { return isDouble(table, r, c, k); };
  const auto D = [table](OdInt32 r, OdInt32 c, OdInt32 k) { return spacing(table, r, c, k); };
  // The line below a row is looked up as the top line of the next row. The last row has none, so
  // its own bottom line is asked: of 5 rows, row 2 asks the top of row 3, row 4 its own bottom.
  const bool lastRow = row + 1 >= table->numRows();
  const OdInt32 nextRow = lastRow ? row : row + 1;
  const OdInt32 nextKind = lastRow ? kBottom : kTop;
  switch (kind) {
  case kTop:
    if (S(row, column, kLeft))
      p0 += v * (row > 0 ? D(row, column, kLeft) / 2 : -D(row, column, kLeft) / 2);
    else if (row > 0 && S(row - 1, column, kLeft))
      p0 += v * (D(row - 1, column, kLeft) / 2);
    if (S(row, column, kRight))
      p1 -= v * (D(row, column, kRight) / 2);
    else if (row > 0 && S(row - 1, column, kRight))
      p1 -= v * (D(row - 1, column, kRight) / 2);
    break;
  case kLeft: {
    // A vertical line touches the top lines of the cells on both of its sides, so a double line on
    // either one is enough to move its start. Column 0 has only its own side.
    const bool t = S(row, column, kTop) || (column > 0 && S(row, column - 1, kTop));
    const bool b = S(nextRow, column, nextKind) || (column > 0 && S(nextRow, column - 1, nextKind));
    if (t)
      p0 += d * (D(row, column, kTop) / 2);
    if (b)
      p1 -= d * (D(row, column, kBottom) / 2);
    break;
  }
  case kRight:
    if (S(row, column, kTop))
      p0 += d * (D(row, column, kTop) / 2);
    if (S(nextRow, column, nextKind))
      p1 -= d * (D(row, column, kBottom) / 2);
    break;
  case kBottom:
    // The line stops at the inner strokes of the double sides, so that it does not run across the
    // gap between their strokes.
    if (S(row, column, kLeft))
      p0 += v * (D(row, column, kLeft) / 2);
    if (S(row, column, kRight))
      p1 -= v * (D(row, column, kRight) / 2);
    break;
  default:
    break;
  }
}

void OdDbTableImpl::applyGridFormat(const OdDbTable* table, OdInt32 row, OdInt32 column,
                                    OdInt32 kind, const OdDbObjectId& layerId, OdDbEntity* line) {
  const OdDbTableContent* content = contentOf(table);
  line->setLineWeight(OdDb::LineWeight(content->gridLineWeight(row, column, kind)), true);
  line->setColor(content->gridColor(row, column, kind), true);
  // A line set invisible is still created, but on the layer given, in colour 8 and with zero
  // weight. This must follow the general format above, which would otherwise put back the cell's
  // colour and weight.
  if (content->gridVisibility(row, column, kind) != 0) {
    line->setLayerId(layerId, true, false);
    line->setColorIndex(8, true);
    line->setLineWeight(OdDb::kLnWt000, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Regeneration

void OdDbTableImpl::tableAxes(const OdDbTable* table, OdGeVector3d& v, OdGeVector3d& d) {
  // The block is drawn in the table's own plane, so the world direction is brought into that plane
  // and flattened. A direction along the normal leaves no length to normalise, and the X axis is
  // used instead.
  v = table->direction();
  v.transformBy(OdGeMatrix3d::worldToPlane(table->normal()));
  v.z = 0.0;
  OdGeStatus status = kGeStatusOk;
  v.normalize(OdGeContext::tol, status);
  if (status != kGeStatusOk)
    v = OdGeVector3d::kXAxis;
  // The order of the cross product sets the flow: for v along X, Z x v is +Y and v x Z is -Y.
  d = table->flowDirection() == kOdTableFlowUp ? OdGeVector3d::kZAxis.crossProduct(v)
                                               : v.crossProduct(OdGeVector3d::kZAxis);
  d.normalize(OdGeContext::tol, status);
}

OdResult OdDbTable::recomputeTableBlock(bool force) {
  if (!force && !isModified())
    return eOk;
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  const OdDbObjectId styleId = impl->m_content->tableStyle();
  impl->m_tableStyleId = styleId;
  // A new table without a style is left without a block and counts as success; a null style on any
  // other table fails the check below.
  if (styleId.isNull() && isNewObject())
    return eOk;
  if (!styleId.isValid())
    return eInvalidInput;
  OdDbDatabase* owning = impl->database();
  if (!owning)
    return eInvalidInput;
  // A table whose content holds no cells (an older file's before its conversion) keeps the block
  // it came with.
  if (numRows() <= 0 || numColumns() <= 0)
    return eOk;

  // The write gate comes after the early returns, so that a call with nothing to rebuild does not
  // pass it.
  requireOpenForWrite();
  const bool up = flowDirection() == kOdTableFlowUp;
  // The flags are built afresh from the present state: a table flowing down with its title gives
  // 0x16, one flowing up without a title gives 0x26.
  impl->m_tableValueFlags = 6 | (isTitleSuppressed() ? 0x20 : 0) | (up ? 0 : 0x10);

  OdDbBlockTableRecordPtr block;
  const OdDbObjectId blockId = blockTableRecord();
  if (blockId.isNull()) {
    block = OdDbBlockTableRecord::createObject();
    block->setName(u"*T");
    if (isInDatabase()) {
      const OdDbBlockTablePtr blocks = OdDbBlockTable::castChecked(
          owning->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
      setBlockTableRecord(blocks->add(block.get()));
    } else {
      // A table can have a database to work with and yet not reside in it. Its block is then kept
      // only in the implementation and no block id is set here.
      impl->m_cachedBlock = block;
    }
  } else {
    block = OdDbBlockTableRecord::castChecked(blockId.openObjectOrThrow(OdDb::kForWrite).get());
  }
  // Must precede the first appendOrReuse, which hands the ids of the old entities on in the order
  // of drawing. Changing the order of fills, contents and lines therefore changes which entity
  // gets which id.
  impl->snapshotBlockEntities(block.get());

  OdCellLayoutGrid grid;
  OdDbTableImpl::layoutTable(this, grid);

  // Initialised by position, so the order of the fields in BlockDrawing must be kept.
  BlockDrawing drawing{this, impl, block.get(), &grid, {}, {}, 0.0, {}, {}, {}};
  drawing.defpoints = owning->getLayerDefpointsId(true);
  OdDbTableImpl::tableAxes(this, drawing.v, drawing.d);
  drawing.angle = std::atan2(drawing.v.y, drawing.v.x);

  const OdInt32 rows = numRows();
  const bool breaking = (impl->m_breakData.breakOptions & kOdTableBreakEnabled) != 0;
  OdInt32 topLabels = 0;
  OdInt32 bottomLabels = 0;
  if (breaking) {
    // The parts are worked out here, before the drawing loop reads their row ranges.
    OdDbTableImpl::computeBreakParts(this, false);
    OdDbTableImpl::countLabelRows(this, topLabels, bottomLabels);
    // One slot for each row, so that a label row is found by its own index; rows that are no
    // labels keep an empty slot and must not be drawn as copies. The clones are made now because
    // drawing moves the entities of the grid.
    drawing.labelContents.resize(size_t(rows));
    const auto keepLabelRow = [&](OdInt32 row) {
      std::vector<OdDbEntityPtr>& copies = drawing.labelContents[size_t(row)];
      // A row that is a top and a bottom label is kept once.
      if (!copies.empty())
        return;
      for (const OdCellContentLayout& layout : grid[size_t(row)])
        copies.push_back(layout.entity.isNull()
                             ? OdDbEntityPtr()
                             : OdDbEntity::cast(layout.entity->cloneObject().get()));
    };
    for (OdInt32 row = 0; row < topLabels; ++row)
      keepLabelRow(row);
    for (OdInt32 row = rows - bottomLabels; row < rows; ++row)
      keepLabelRow(row);
  }
  // Draws one row and moves the corner to the next. The cells and edges need the corner before it
  // moves, and the right edge needs the end point of the top edge.
  const auto drawRow = [&](OdGePoint3d& corner, OdInt32 row, bool labelCopy) {
    drawRowCells(drawing, corner, row, labelCopy);
    const OdGePoint3d right = drawTopAndLeftEdges(drawing, corner, row);
    drawRightEdge(drawing, right, row);
    corner += drawing.d * rowHeight(row);
  };

  OdGePoint3d corner = OdGePoint3d::kOrigin;
  const OdArray<OdTableBreakRowRange>& parts = impl->m_breakData.breakRowRanges;
  OdUInt32 part = 0;
  for (OdInt32 row = 0; row < rows; ++row) {
    // A row past the current part opens the next one: the bottom labels (or the bottom edge)
    // close this part, and the next starts at its offset with the top labels.
    if (breaking && row + bottomLabels < rows && part + 1 < parts.length() &&
        row > parts[part].lastRow) {
      // With 10 rows, one top and one bottom label and a first part ending at row 4, row 5 comes
      // here: a copy of row 9 and a bottom edge close the part, a copy of row 0 opens the next,
      // then row 5 follows. Bottom label rows never open a part; they close the last one in their
      // normal turn.
      ++part;
      for (OdInt32 label = rows - bottomLabels; label < rows; ++label)
        drawRow(corner, label, true);
      // The closing line takes its style from the row really drawn last: the last label row, or
      // the row before the break when there are no bottom labels.
      drawBottomEdge(drawing, corner, bottomLabels > 0 ? rows - 1 : row - 1);
      // A part's position counts from the table's origin, not from the end of the part before.
      corner = OdGePoint3d::kOrigin + parts[part].position.asVector();
      for (OdInt32 label = 0; label < topLabels; ++label)
        drawRow(corner, label, true);
    }
    drawRow(corner, row, false);
  }
  // The bottom edge runs along the bottom of the last row.
  drawBottomEdge(drawing, corner, rows - 1);
  drawing.labelContents.clear();
  for (const OdDbEntityPtr& line : drawing.lines)
    impl->appendOrReuse(block.get(), line.get());
  // The placed entities close before the block's entities are opened again.
  drawing.lines.clear();
  // The drawing still points at this grid, so no row can be drawn from here on.
  grid.clear();

  // Contents are scaled back so that the table shows at its own sizes under the reference.
  const OdGeScale3d scale = scaleFactors();
  // Stays the identity when a factor is about 0. Otherwise a reference scaled by 2 has its
  // contents scaled by 0.5, and a row of height 10 still shows as 10.
  OdGeMatrix3d compensation;
  if (std::fabs(scale.sx) > kZeroTolerance && std::fabs(scale.sy) > kZeroTolerance &&
      std::fabs(scale.sz) > kZeroTolerance)
    compensation = OdGeMatrix3d::scaling(scale).inverse();
  impl->finishBlockEntities(block.get(), compensation);
  return eOk;
}
