// Merged spans of the table content, label rows, the sub-selection, picking a cell and a cell's
// corners and anchor point in the world.

#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

// Works out where merged cells lie, which rows are label rows, which cell a view ray meets, and
// where a cell's corners and anchor point are. The span methods are the base: mergeBlockEndRow and
// cellCorners build on them, so their 0 for a covered cell matters beyond their own callers.
// Picking brings the ray into the table's frame and compares it with running sums of row heights
// and column widths. Corners and anchor take the other way, being built in the table's frame and
// moved into the world by the table transform as the last step.
OdDbTableContent* contentOf(const OdDbTable* table) {
  return OdDbTableImpl::getImpl(table)->m_content.get();
}

bool isLabelRow(OdInt32 kind) {
  return kind == kOdTableRowTitle || kind == kOdTableRowHeader;
}

void requireCell(const OdDbTable* table, OdInt32 row, OdInt32 column) {
  // The unsigned casts let one comparison reject both ends: -1 becomes 4294967295, which is never
  // below the count.
  if (OdUInt32(row) >= OdUInt32(table->numRows()) ||
      OdUInt32(column) >= OdUInt32(table->numColumns()))
    throw OdError(eInvalidInput);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Spans

OdUInt32 OdDbTable::mergedRowSpan(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  const OdDbTableContent* content = contentOf(this);
  // A cell outside every merge answers 1 here, so its merge range is never asked for.
  if (!content->isMerged(row, column))
    return 1;
  const OdCellRange range = content->getMergeRange(row, column);
  // Only the top left cell of a merge carries the span. For a merge over rows 2 to 4, row 2 in the
  // left column gives 4 - 2 + 1 = 3 and the other cells of the merge give 0.
  if (range.topRow != row || range.leftColumn != column)
    return 0;
  return OdUInt32(range.bottomRow - range.topRow + 1);
}

OdUInt32 OdDbTable::mergedColumnSpan(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  const OdDbTableContent* content = contentOf(this);
  if (!content->isMerged(row, column))
    return 1;
  const OdCellRange range = content->getMergeRange(row, column);
  // The same rule by columns: a merge over columns 1 and 2 gives 2 at its top left cell and 0 at
  // the rest, also at cells in column 1 below the top row.
  if (range.topRow != row || range.leftColumn != column)
    return 0;
  return OdUInt32(range.rightColumn - range.leftColumn + 1);
}

bool OdDbTable::isCoveredByMerge(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  const OdDbTableContent* content = contentOf(this);
  if (!content->isMerged(row, column))
    return false;
  const OdCellRange range = content->getMergeRange(row, column);
  // Covered means merged but not the top left cell, which are exactly the cells where both span
  // methods return 0.
  return range.topRow != row || range.leftColumn != column;
}

OdInt32 OdDbTableImpl::mergeBlockEndRow(const OdDbTable* table, OdInt32 row) {
  // Iterative: every row up to the end found so far may pull the end further down.
  const OdInt32 columns = table->numColumns();
  // The end is kept in 64 bits so that adding a span to a row number cannot overflow before the
  // comparison.
  OdInt64 end = row;
  for (OdInt64 current = row; current <= end; ++current) {
    OdUInt32 span = 0;
    // The widest span starting in this row counts. Cells covered from above give 0 and unmerged
    // ones 1, and neither moves the end.
    for (OdInt32 column = 0; column < columns; ++column)
      span = std::max(span, table->mergedRowSpan(OdInt32(current), column));
    // With row 0 holding a span of 2, the end becomes 1; if row 1 then starts a span of 3, the end
    // becomes 1 + 3 - 1 = 3, and rows 2 and 3 are looked at as well.
    if (span > 1)
      end = std::max<OdInt64>(end, current + span - 1);
  }
  return OdInt32(end);
}

void OdDbTableImpl::countLabelRows(const OdDbTable* table, OdInt32& topCount,
                                   OdInt32& bottomCount) {
  topCount = 0;
  bottomCount = 0;
  const OdInt32 options = getImpl(table)->m_breakData.breakOptions;
  const OdInt32 rows = table->numRows();
  // Bit 2 of the break options turns on the top label rows. Row 0 may be a title or a header, but
  // a second label row counts only when it is a header, so title, header, data gives 2 and title,
  // data gives 1.
  if ((options & 2) && rows > 0 && isLabelRow(table->rowType(0))) {
    topCount = 1;
    if (rows > 1 && table->rowType(1) == kOdTableRowHeader)
      topCount = 2;
  }
  // Bit 4 does the same from the bottom edge: the last row must be a title or a header, and the
  // row above it is added only when it is a header.
  if ((options & 4) && rows > 0 && isLabelRow(table->rowType(rows - 1))) {
    bottomCount = 1;
    if (rows > 1 && table->rowType(rows - 2) == kOdTableRowHeader)
      bottomCount = 2;
  }
}

double OdDbTableImpl::labelRowsHeight(const OdDbTable* table, OdInt32& firstRow, OdInt32& endRow) {
  OdInt32 top = 0;
  OdInt32 bottom = 0;
  countLabelRows(table, top, bottom);
  const OdInt32 rows = table->numRows();
  // The rows between the labels are handed back as a half-open range from firstRow up to but not
  // including endRow. With 10 rows, two top labels and no bottom ones it is 2 to 10.
  firstRow = 0;
  endRow = rows;
  double height = 0.0;
  for (OdInt32 i = 0; i < top; ++i)
    height += table->rowHeight(firstRow++);
  // The decrement comes before the read because endRow is one past the last row still in the
  // range.
  for (OdInt32 i = 0; i < bottom; ++i)
    height += table->rowHeight(--endRow);
  return height;
}

void OdDbTableImpl::snapToMergeTopLeft(OdInt32& row, OdInt32& column) const {
  if (!m_content->isMerged(row, column))
    return;
  const OdCellRange range = m_content->getMergeRange(row, column);
  // A default range means there is no usable merge, and the caller's cell is then left as it came
  // instead of being overwritten.
  if (range == OdCellRange())
    return;
  row = range.topRow;
  column = range.leftColumn;
}

void OdDbTableImpl::snapToMergeBottomRight(OdInt32& row, OdInt32& column) const {
  if (!m_content->isMerged(row, column))
    return;
  const OdCellRange range = m_content->getMergeRange(row, column);
  if (range == OdCellRange())
    return;
  row = range.bottomRow;
  column = range.rightColumn;
}

// ---------------------------------------------------------------------------------------------
// Sub-selection

void OdDbTableImpl::setSubSelection(OdInt32 rowA, OdInt32 rowB, OdInt32 columnA, OdInt32 columnB) {
  // The two corners may come in any order; rows 3 and 1 with columns 2 and 0 become top 1, left 0,
  // bottom 3, right 2.
  OdCellRange range{std::min(rowA, rowB), std::min(columnA, columnB), std::max(rowA, rowB),
                    std::max(columnA, columnB)};
  // Each corner moves to the outer corner of the merge it lies in, so a merge at either corner is
  // taken in whole. The min and max must be settled first, since the snaps push in fixed
  // directions.
  snapToMergeTopLeft(range.topRow, range.leftColumn);
  snapToMergeBottomRight(range.bottomRow, range.rightColumn);
  m_subSelection = range;
  m_implFlags |= kOdTableHasSubSelection;
}

OdResult OdDbTable::setSubSelection(OdInt32 rowA, OdInt32 rowB, OdInt32 columnA, OdInt32 columnB) {
  requireOpenForWrite();
  const OdUInt32 rows = OdUInt32(numRows());
  const OdUInt32 columns = OdUInt32(numColumns());
  // The bounds are checked here because the implementation's setSubSelection stores what it is
  // given without testing it. A bad index leaves the old selection standing.
  if (OdUInt32(rowA) >= rows || OdUInt32(rowB) >= rows || OdUInt32(columnA) >= columns ||
      OdUInt32(columnB) >= columns)
    return eInvalidInput;
  OdDbTableImpl::getImpl(this)->setSubSelection(rowA, rowB, columnA, columnB);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Picking

bool OdDbTableImpl::pickInTableFrame(const OdGePoint3d& point, const OdGeVector3d& viewDirection,
                                     OdGePoint3d& local) const {
  OdGeVector3d xAxis = m_horizontalDirection;
  OdGeVector3d zAxis = m_normal;
  // Horizontal direction cross normal points down the table: x (1,0,0) and z (0,0,1) give
  // (0,-1,0). When the flow is 1 the rows run upwards and the axis is turned, so local y grows
  // from the first row on in both cases.
  OdGeVector3d yAxis = xAxis.crossProduct(zAxis);
  if (m_content->flowDirection() == 1)
    yAxis = -yAxis;
  OdGeMatrix3d toTable;
  toTable.setCoordSystem(m_position, xAxis, yAxis, zAxis);
  toTable.invert();

  const double along = zAxis.dotProduct(viewDirection);
  // A ray parallel to the table's plane has no single crossing point, and the division below would
  // have a divisor near zero.
  if (std::fabs(along) <= OdGeContext::tol.equalVector())
    return false;
  // Distance along the ray to the plane. With the table at the origin, normal (0,0,1), point
  // (2,-1,5) and view (0,0,-1), t is -5 / -1 = 5 and the crossing is (2,-1,0). A negative t is
  // accepted, so the point may lie on either side of the table.
  const double t = zAxis.dotProduct(m_position - point) / along;
  local = point + viewDirection * t;
  local.transformBy(toTable);
  return true;
}

bool OdDbTableImpl::hitTestCell(const OdGePoint3d& point, const OdGeVector3d& viewDirection,
                                OdInt32& row, OdInt32& column) const {
  OdGePoint3d local;
  if (!pickInTableFrame(point, viewDirection, local))
    return false;
  const auto find = [](OdInt32 count, double value, const auto& sizeOf) {
    double sum = 0.0;
    for (OdInt32 i = 0; i < count; ++i) {
      const double size = sizeOf(i);
      // Intervals are half-open, so a shared border belongs to the later row or column. With sizes
      // 10 and 20, the value 10 gives index 1 and 30 gives -1; an entry of size 0 is never found.
      if (sum <= value && value < sum + size)
        return i;
      sum += size;
    }
    return OdInt32(-1);
  };
  // Both results are written even when only one is found, so after a miss inside the plane row or
  // column may hold -1. When the ray misses the plane they keep their old values.
  row = find(m_content->numRows(), local.y, [this](OdInt32 i) { return m_content->rowHeight(i); });
  column = find(m_content->numColumns(), local.x,
                [this](OdInt32 i) { return m_content->columnWidth(i); });
  return row != -1 && column != -1;
}

bool OdDbTable::hitTest(const OdGePoint3d& point, const OdGeVector3d& viewDirection, double, double,
                        OdInt32& row, OdInt32& column) const {
  requireOpenForRead();
  const OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  if (!impl->hitTestCell(point, viewDirection, row, column))
    return false;
  // A hit on a covered cell is reported as the top left cell of its merge, the one that carries
  // the span.
  impl->snapToMergeTopLeft(row, column);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Corners

void OdDbTableImpl::cellCorners(const OdDbTable* table, OdInt32 row, OdInt32 column,
                                OdGePoint3dArray& points) {
  const OdDbTableContent* content = getImpl(table)->m_content.get();
  const bool up = content->flowDirection() == 1;
  double y = 0.0;
  for (OdInt32 i = 0; i < row; ++i)
    y += content->rowHeight(i);
  // Rows run towards negative y unless the flow is upwards. With heights 10 and 20, row 1 starts
  // at -10 going down and at 10 going up.
  if (!up)
    y = -y;
  double x = 0.0;
  for (OdInt32 i = 0; i < column; ++i)
    x += content->columnWidth(i);
  double w = 0.0;
  // A cell covered by a merge has span 0, so the loop adds nothing and its corners fall together.
  const OdInt32 columnSpan = OdInt32(table->mergedColumnSpan(row, column));
  for (OdInt32 i = column; i < column + columnSpan; ++i)
    w += content->columnWidth(i);
  double h = 0.0;
  const OdInt32 rowSpan = OdInt32(table->mergedRowSpan(row, column));
  for (OdInt32 i = row; i < row + rowSpan; ++i)
    h += content->rowHeight(i);
  points.resize(4);
  // The order is fixed for both flows: the two corners with the larger y first, left before right
  // in each pair. The inset in cellCornerPoints and the anchor in cellAttachmentPoint index the
  // array by it.
  if (up) {
    points[0] = OdGePoint3d(x, y + h, 0.0);
    points[1] = OdGePoint3d(x + w, y + h, 0.0);
    points[2] = OdGePoint3d(x, y, 0.0);
    points[3] = OdGePoint3d(x + w, y, 0.0);
  } else {
    points[0] = OdGePoint3d(x, y, 0.0);
    points[1] = OdGePoint3d(x + w, y, 0.0);
    points[2] = OdGePoint3d(x, y - h, 0.0);
    points[3] = OdGePoint3d(x + w, y - h, 0.0);
  }
}

void OdDbTable::cellCornerPoints(OdInt32 row, OdInt32 column, bool outer,
                                 OdGePoint3dArray& points) const {
  requireOpenForRead();
  requireCell(this, row, column);
  OdDbTableImpl::cellCorners(this, row, column, points);
  const OdDbTableContent* content = contentOf(this);
  if (!outer) {
    const double s = content->margin(-1, -1, kOdCellMarginTop);
    const double t = content->margin(-1, -1, kOdCellMarginLeft);
    points[0] += OdGeVector3d(s, -t, 0.0);
    points[1] += OdGeVector3d(-s, -t, 0.0);
    points[2] += OdGeVector3d(s, t, 0.0);
    points[3] += OdGeVector3d(-s, t, 0.0);
  }
  // The transform comes last because the inset is given along the table's own axes.
  const OdGeMatrix3d transform =
      OdDbTableImpl::getImpl(this)->tableTransform(content->flowDirection() == 1);
  for (OdGePoint3d& point : points)
    point.transformBy(transform);
}

OdGePoint3d OdDbTable::cellAttachmentPoint(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  requireCell(this, row, column);
  OdGePoint3dArray points;
  OdDbTableImpl::cellCorners(this, row, column, points);
  const OdDbTableContent* content = contentOf(this);
  const OdInt32 alignment = content->alignment(row, column);
  const double s = content->margin(-1, -1, kOdCellMarginTop);
  const double t = content->margin(-1, -1, kOdCellMarginLeft);
  OdGePoint3d point;
  // An alignment outside 1 to 9 leaves the point at its default value, which is then transformed
  // like the others.
  if (alignment >= 1 && alignment <= 9) {
    // The nine alignments fill a 3 by 3 grid row by row. Alignment 6 gives across 5 % 3 = 2 and
    // down 5 / 3 = 1: the right edge, halfway down.
    const OdInt32 across = (alignment - 1) % 3;
    const OdInt32 down = (alignment - 1) / 3;
    if (across == 1)
      point.x = points[0].x + (points[1].x - points[0].x) / 2;
    else if (across == 2)
      point.x = points[1].x - s;
    else
      point.x = points[0].x + s;
    if (down == 1)
      point.y = points[2].y + (points[0].y - points[2].y) / 2;
    else if (down == 2)
      point.y = points[2].y + t;
    else
      point.y = points[0].y - t;
  }
  point.transformBy(OdDbTableImpl::getImpl(this)->tableTransform(content->flowDirection() == 1));
  return point;
}
