// Picking cells of a table: one cell under a point, a rectangle of cells between two points, and
// stepping a selected cell to its neighbour. The operations report cells and the table's path;
// the caller stores the sub-selection.

#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

// The table itself as a subentity path: its id alone, type 0, index 0.
void appendTablePath(const OdDbTable* table, OdDbSubentityPathArray* paths) {
  if (!paths)
    return;
  OdDbObjectIdArray ids;
  ids.append(table->objectId());
  paths->append(OdDbSubentityPath(ids, OdDb::kNullSubentType, 0));
}

// The index of the band [sum of the sizes before i, that plus size i) that holds the value; the
// last index when none does (the value lies inside the sum, short of it only by rounding).
OdInt32 bandOf(OdInt32 count, double value, double (OdDbTable::*sizeOf)(OdInt32) const,
               const OdDbTable* table) {
  double sum = 0.0;
  for (OdInt32 i = 0; i < count; ++i) {
    const double size = (table->*sizeOf)(i);
    if (sum <= value && value < sum + size)
      return i;
    sum += size;
  }
  return count - 1;
}

} // namespace

OdResult OdDbTable::select(const OdGePoint3d& point, const OdGeVector3d& viewDirection,
                           const OdGeVector3d&, double apertureX, double apertureY,
                           bool allowOutside, bool, OdInt32& row, OdInt32& column,
                           OdDbSubentityPathArray* paths) const {
  requireOpenForRead();
  if (!hitTest(point, viewDirection, apertureX, apertureY, row, column)) {
    if (!allowOutside)
      return eSubSelectionSetEmpty;
    row = 0;
    column = 0;
  }
  appendTablePath(this, paths);
  return eOk;
}

OdResult OdDbTable::selectSubRegion(const OdGePoint3d& point1, const OdGePoint3d& point2,
                                    const OdGeVector3d& viewDirection, const OdGeVector3d&, double,
                                    double, bool, OdInt32& minRow, OdInt32& maxRow,
                                    OdInt32& minColumn, OdInt32& maxColumn,
                                    OdDbSubentityPathArray* paths) const {
  requireOpenForRead();
  const OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  OdInt32 r1 = -1;
  OdInt32 c1 = -1;
  if (!impl->hitTestCell(point1, viewDirection, r1, c1))
    return eOutOfRange;

  const OdInt32 rows = numRows();
  const OdInt32 columns = numColumns();
  OdInt32 r2 = -1;
  OdInt32 c2 = -1;
  if (impl->hitTestCell(point2, viewDirection, r2, c2)) {
    minRow = std::min(r1, r2);
    maxRow = std::max(r1, r2);
    minColumn = std::min(c1, c2);
    maxColumn = std::max(c1, c2);
  } else {
    OdGePoint3d p;
    if (!impl->pickInTableFrame(point2, viewDirection, p))
      return eOutOfRange;
    const double w = width();
    const double h = height();
    if (p.x < 0.0 && p.y < 0.0) {
      minRow = 0;
      maxRow = r1;
      minColumn = 0;
      maxColumn = c1;
    } else if (p.x >= w && p.y >= h) {
      minRow = r1;
      maxRow = rows - 1;
      minColumn = c1;
      maxColumn = columns - 1;
    } else if (p.y > 0.0 && p.y < h) {
      const OdInt32 i = bandOf(rows, p.y, &OdDbTable::rowHeight, this);
      minRow = std::min(r1, i);
      maxRow = std::max(r1, i);
      minColumn = p.x < 0.0 ? 0 : c1;
      maxColumn = p.x < 0.0 ? c1 : columns - 1;
    } else if (p.x > 0.0 && p.x < w) {
      const OdInt32 i = bandOf(columns, p.x, &OdDbTable::columnWidth, this);
      minColumn = std::min(c1, i);
      maxColumn = std::max(c1, i);
      minRow = p.y < 0.0 ? 0 : r1;
      maxRow = p.y < 0.0 ? r1 : rows - 1;
    } else {
      // The other corners, and the axes outside the table: towards the first row or column
      // when the point is not past it, else to the last.
      const bool before = p.y <= 0.0;
      const bool left = p.x <= 0.0;
      minRow = before ? 0 : r1;
      maxRow = before ? r1 : rows - 1;
      minColumn = left ? 0 : c1;
      maxColumn = left ? c1 : columns - 1;
    }
  }
  impl->snapToMergeTopLeft(minRow, minColumn);
  impl->snapToMergeBottomRight(maxRow, maxColumn);
  appendTablePath(this, paths);
  return eOk;
}

bool OdDbTable::reselectSubRegion(OdDbSubentityPathArray& paths) const {
  requireOpenForRead();
  if (hasSubSelection())
    appendTablePath(this, &paths);
  return true;
}

OdResult OdDbTable::moveSubSelection(OdInt32 step, OdInt32& row, OdInt32& column,
                                     OdDbSubentityPathArray* paths) const {
  requireOpenForRead();
  const OdInt32 rows = numRows();
  const OdInt32 columns = numColumns();
  // A cell outside the table, on either side, names nothing to step from.
  if (row < 0 || column < 0 || row >= rows || column >= columns)
    return eInvalidInput;
  const OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  OdCellRange range{row, column, row, column};
  if (impl->m_content->isMerged(row, column)) {
    const OdCellRange merged = impl->m_content->getMergeRange(row, column);
    if (!(merged == OdCellRange()))
      range = merged;
  }
  OdInt32 r = row;
  OdInt32 c = column;
  bool moved = true;
  switch (step) {
  case kOdTableMovePreviousCell:
    // As the next cell wraps to the start of the next row, this wraps to the end of the row
    // above.
    r = range.topRow;
    c = range.leftColumn;
    if (c > 0) {
      --c;
    } else if (r > 0) {
      --r;
      c = columns - 1;
    } else {
      moved = false;
    }
    break;
  case kOdTableMoveNextRow:
    r = range.bottomRow;
    moved = r + 1 < rows;
    ++r;
    break;
  case kOdTableMovePreviousRow:
    r = range.topRow;
    moved = r > 0;
    --r;
    break;
  default:
    c = range.rightColumn;
    if (c + 1 < columns) {
      ++c;
    } else if (r + 1 < rows) {
      ++r;
      c = 0;
    } else {
      moved = false;
    }
    break;
  }
  appendTablePath(this, paths);
  if (!moved)
    return eInvalidInput;
  impl->snapToMergeTopLeft(r, c);
  row = r;
  column = c;
  return eOk;
}
