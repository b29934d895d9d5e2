// The table's transformation: its frame follows the matrix, and a uniform scale goes into its
// sizes rather than into the block reference's scale factors.

#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdTableFormat.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>

namespace {

// Bounds both the distance of the scale from 1 that leaves sizes alone and the scaled text height
// too small to be written.
constexpr double kScaleTolerance = 1e-10;
// The margins in the order they are scaled.
constexpr OdInt32 kMarginOrder[] = {kOdCellMarginLeft,        kOdCellMarginTop,
                                    kOdCellMarginRight,       kOdCellMarginBottom,
                                    kOdCellMarginHorzSpacing, kOdCellMarginVertSpacing};

} // namespace

// Composes the matrix with the table's current frame, then splits the result: origin and unit axes
// go to the position, normal and horizontal direction, and the length of the x axis is the scale
// s. An x axis of (0, 2, 0) gives s = 2 and direction (0, 1, 0), and a row height of 9 becomes 18.
OdResult OdDbTable::subTransformBy(const OdGeMatrix3d& transform) {
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  const OdGeMatrix3d frame = transform * impl->tableTransform(true);
  OdGePoint3d origin;
  OdGeVector3d x, y, z;
  frame.getCoordSystem(origin, x, y, z);
  const double s = x.length();
  // The negated test refuses NaN as well as zero; the divisions below need a positive length.
  if (!(s > 0.0))
    return eCannotTransformByNonUniformScalingMatrix;
  setNormal(z / s);
  setPosition(origin);
  impl->m_horizontalDirection = x / s;
  // A plain move or rotation ends here, so the sizes pick up no rounding.
  if (std::fabs(1.0 - s) <= kScaleTolerance)
    return eOk;

  OdDbTableContent* content = impl->m_content.get();
  const OdInt32 rows = content->numRows();
  const OdInt32 columns = content->numColumns();
  for (OdInt32 row = 0; row < rows; ++row)
    content->setRowHeight(row, content->rowHeight(row) * s);
  for (OdInt32 column = 0; column < columns; ++column)
    content->setColumnWidth(column, content->columnWidth(column) * s);
  for (OdInt32 row = 0; row < rows; ++row) {
    for (OdInt32 column = 0; column < columns; ++column) {
      for (const OdInt32 kind : kMarginOrder)
        content->setMargin(row, column, kind, content->margin(row, column, kind) * s);
      if (cellType(row, column) == kOdTableCellBlock) {
        content->setScale(row, column, content->scale(row, column) * s);
      } else {
        // A product of nearly zero is not written, and the cell's height setting stays as it was.
        const double height = content->textHeight(row, column) * s;
        if (std::fabs(height) > kScaleTolerance)
          content->setTextHeight(row, column, height);
      }
    }
  }
  OdTableBreakData& breaking = impl->m_breakData;
  if (breaking.breakOptions & 1) {
    breaking.breakSpacing *= s;
    // The position is transformed as a vector, so the matrix's translation does not enter it.
    for (OdTableBreakHeight& entry : breaking.breakHeights) {
      entry.height *= s;
      entry.position = OdGePoint3d::kOrigin + entry.position.asVector().transformBy(transform);
    }
  }
  return eOk;
}
