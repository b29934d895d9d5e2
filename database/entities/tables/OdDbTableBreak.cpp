// Breaking a tall table into parts drawn side by side or one after another, and splitting a
// broken table into one table entity per part for releases that cannot break tables.

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

constexpr double kZeroTolerance = 1e-10;
// Row heights, column widths and the table format, with merged ranges (0x20000 is not used by
// the copy).
constexpr OdUInt32 kPartCopyOptions = 0xB020000;

// The height limit of part `part`: entry 0's, or with per-part heights the part's own unless it
// has none or it is 0.
double partLimit(const OdDbTableImpl* impl, OdInt32 part) {
  const OdTableBreakData& breaks = impl->m_breakData;
  double limit = impl->breakHeightAt(0);
  if ((breaks.breakOptions & kOdTableBreakPartHeights) && part > 0) {
    const double own = impl->breakHeightAt(part);
    if (std::fabs(own) > kZeroTolerance)
      limit = own;
  }
  return limit;
}

} // namespace

double OdDbTableImpl::breakHeightAt(OdInt32 index) const {
  if (index < 0 || OdUInt32(index) >= m_breakData.breakHeights.length())
    return 0.0;
  return m_breakData.breakHeights[OdUInt32(index)].height;
}

void OdDbTableImpl::computeBreakParts(OdDbTable* table, bool relayout) {
  OdDbTableImpl* impl = getImpl(table);
  OdTableBreakData& breaks = impl->m_breakData;
  if (!(breaks.breakOptions & kOdTableBreakEnabled))
    return;
  if (relayout) {
    OdCellLayoutGrid grid;
    layoutTable(table, grid);
  }
  OdGeVector3d v;
  OdGeVector3d d;
  tableAxes(table, v, d);
  const double totalWidth = table->width();
  breaks.breakRowRanges.clear();

  OdInt32 first = 0;
  OdInt32 end = 0;
  const double labels = labelRowsHeight(table, first, end);
  OdInt32 start = first;
  OdGeVector3d offset;
  OdInt32 part = 0;
  double limit = partLimit(impl, part);
  // One group may stand over the limit when every part repeats label rows.
  bool tolerance = std::fabs(labels) > kZeroTolerance;
  double running = labels;
  OdInt32 row = first;
  while (row < end) {
    const OdInt32 last = std::min(mergeBlockEndRow(table, row), table->numRows() - 1);
    double group = 0.0;
    for (OdInt32 r = row; r <= last; ++r)
      group += table->rowHeight(r);
    running += group;
    if (running - limit <= kZeroTolerance) {
      row = last + 1;
      continue;
    }
    if (tolerance) {
      tolerance = false;
      row = last + 1;
      continue;
    }
    ++part;
    if (row != 0) {
      breaks.breakRowRanges.append(
          OdTableBreakRowRange{OdGePoint3d::kOrigin + offset, start, row - 1});
      start = row;
      switch (breaks.breakFlowDirection) {
      case kOdTableBreakFlowRight:
        offset += v * (breaks.breakSpacing + totalWidth);
        break;
      case kOdTableBreakFlowLeft:
        offset -= v * (breaks.breakSpacing + totalWidth);
        break;
      case kOdTableBreakFlowDownOrUp:
        offset += d * (breaks.breakSpacing + (running - group));
        break;
      default:
        break;
      }
    }
    running = labels + group;
    limit = partLimit(impl, part);
    row = last + 1;
  }
  breaks.breakRowRanges.append(OdTableBreakRowRange{OdGePoint3d::kOrigin + offset, start, row - 1});
}

void OdDbTableImpl::splitIntoPartTables(OdDbTable* table, OdTableBreakData& breakData) {
  if (!(breakData.breakOptions & kOdTableBreakEnabled))
    return;
  table->requireOpenForRead();
  const OdGePoint3d position = table->position();
  const OdDbObjectPtr ownerObject = table->ownerId().openObjectOrThrow(OdDb::kForWrite);
  OdDbBlockTableRecord* owner = OdDbBlockTableRecord::cast(ownerObject.get()).get();
  if (!owner)
    throw OdError(eNotThatKindOfClass);
  breakData.breakPartIds.clear();
  OdInt32 top = 0;
  OdInt32 bottom = 0;
  countLabelRows(table, top, bottom);

  const OdDbTableContent* source = getImpl(table)->m_content.get();
  const OdInt32 rows = table->numRows();
  const OdInt32 columns = table->numColumns();
  // The offsets lie in the table's plane.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(table->normal());
  const OdArray<OdTableBreakRowRange> ranges = breakData.breakRowRanges;
  for (OdUInt32 i = 1; i < ranges.length(); ++i) {
    const OdTableBreakRowRange& range = ranges[i];
    const OdDbTablePtr part = OdDbTable::createObject();
    part->setPropertiesFrom(table, true);
    part->setDirection(table->direction());
    owner->appendEntity(part.get());
    part->setTableStyle(source->tableStyle());
    part->setPosition(position + range.position.asVector().transformBy(toWorld));
    const OdInt32 partRows = top + range.lastRow - range.firstRow + 1 + bottom;
    part->setSize(partRows, columns);

    OdDbTableContent* target = getImpl(part.get())->m_content.get();
    const auto copyRows = [&](OdInt32 firstRow, OdInt32 lastRow, OdInt32 toRow) {
      if (lastRow < firstRow)
        return;
      target->copyFrom(source, kPartCopyOptions, OdCellRange{firstRow, 0, lastRow, columns - 1},
                       toRow, 0, nullptr);
    };
    copyRows(0, top - 1, 0);
    copyRows(range.firstRow, range.lastRow, top);
    copyRows(rows - bottom, rows - 1, top + range.lastRow - range.firstRow + 1);
    // No longer new: closing it keeps its block and the cell styles the copy gave its rows.
    OdDbObjectImpl::getImpl(part.get())->clearFlags(OdDbObjectImpl::kNew);
    part->recomputeTableBlock(true);
    breakData.breakPartIds.append(part->objectId());
  }
}
