/*
 * Gives a table entity its calls for style, sizes, cells, merging, sub-selection and drawing. Most
 * of them ask for read or write access and then pass the work to the content object that the
 * implementation holds; direction, sub-selection and the cached drawing block stay in the
 * implementation itself. Title, header and data rows are told apart only by the cell style name of
 * the row, which is read and written with column -1. The size setters test their values before
 * asking for write access, so a rejected value throws and changes nothing. Outside a database the
 * table draws from its cached block, inside one it draws as a block reference.
 */
#include "database/entities/tables/OdDbTable.h"

#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <numbers>

namespace {

// Serves both as the limit below which a size or a sum of sizes counts as zero and as the slack
// when angles are compared.
constexpr double kZeroTolerance = 1e-10;
// Three quarter turns as the files give them.
constexpr double kThreeQuarterTurn = 4.71238898038469;

const OdChar kTitleStyle[] = u"_TITLE";
const OdChar kHeaderStyle[] = u"_HEADER";
const OdChar kDataStyle[] = u"_DATA";

// Being marked as not returning, it can end a check without a return statement after it.
[[noreturn]] void fail(OdResult code) {
  throw OdError(code);
}

// Hands out writable content even for a const table, so const does not protect it. Callers must
// ask for write access themselves before changing anything.
OdDbTableContent* contentOf(const OdDbTable* table) {
  return OdDbTableImpl::getImpl(table)->m_content.get();
}

// Names are compared exactly, and any other style, the empty name included, gives the unknown
// kind.
OdTableRowKind rowKindOfStyle(const OdString& name) {
  if (name == kTitleStyle)
    return kOdTableRowTitle;
  if (name == kHeaderStyle)
    return kOdTableRowHeader;
  if (name == kDataStyle)
    return kOdTableRowData;
  return kOdTableRowUnknown;
}

// A value that is not a number fails as well, since it compares false with everything.
bool isPositive(double value) {
  return value > 0.0;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbTable, OdDbBlockReference, &OdDbTable::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 0, .proxyFlags = 0x401, .dxfName = u"ACAD_TABLE",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x83, .className = u"AcDbTable")

void OdDbTable::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbTable, OdDbTableImpl)

// ---------------------------------------------------------------------------------------------
// Override lists

OdInt32 findPropertyOverride(const OdTablePropertyOverrides& overrides, OdInt32 property) {
  // Returns the first entry for the property. The list is expected to be short and unsorted, so it
  // is searched from the start.
  for (OdUInt32 i = 0; i < overrides.length(); ++i) {
    if (overrides[i].property == property)
      return OdInt32(i);
  }
  return -1;
}

// Replaces the value in place or appends a new entry, so a list changed only through here holds
// one entry per property. removePropertyOverride depends on that, as it removes a single entry.
void setPropertyOverride(OdTablePropertyOverrides& overrides, OdInt32 property,
                         const OdTableVariant& value) {
  const OdInt32 index = findPropertyOverride(overrides, property);
  if (index >= 0) {
    overrides.at(OdUInt32(index)).value = value;
    return;
  }
  OdTablePropertyOverride entry;
  entry.property = property;
  entry.value = value;
  overrides.append(entry);
}

// Removing a property that has no entry does nothing.
void removePropertyOverride(OdTablePropertyOverrides& overrides, OdInt32 property) {
  const OdInt32 index = findPropertyOverride(overrides, property);
  if (index >= 0)
    overrides.removeAt(OdUInt32(index));
}

// ---------------------------------------------------------------------------------------------
// The implementation

OdDbTableImpl::OdDbTableImpl() : m_content(OdDbTableContent::createObject()) {
  // The arrays start with one column, one row and one cell, so that their sizes agree with each
  // other from the beginning.
  m_columnWidths.resize(1, 0.0);
  m_rowHeights.resize(1, 0.0);
  OdArray<OdTableEntityCell> row;
  row.resize(1);
  m_cells.append(row);
}

// The cast is not checked at run time: the table's implementation object must really be an
// OdDbTableImpl.
OdDbTableImpl* OdDbTableImpl::getImpl(const OdDbTable* table) {
  return static_cast<OdDbTableImpl*>(OdDbBlockReferenceImpl::getImpl(table));
}

// Returns the first row of a kind, or -1. A title is looked for only in row 0, a header in rows 0
// and 1, and data from the top down. Styles _TITLE, _HEADER, _DATA, _DATA give 0, 1 and 2.
OdInt32 OdDbTableImpl::rowOfKind(OdInt32 rowKind) const {
  const OdDbTableContent* content = m_content.get();
  const OdInt32 rows = content->numRows();
  const auto styleOf = [&](OdInt32 row) { return content->cellStyle(row, -1); };
  switch (rowKind) {
  case kOdTableRowTitle:
    return rows > 0 && styleOf(0) == kTitleStyle ? 0 : -1;
  case kOdTableRowHeader:
    if (rows > 0 && styleOf(0) == kHeaderStyle)
      return 0;
    return rows >= 2 && styleOf(1) == kHeaderStyle ? 1 : -1;
  case kOdTableRowData:
    for (OdInt32 row = 0; row < rows; ++row) {
      if (styleOf(row) == kDataStyle)
        return row;
    }
    return -1;
  default:
    return -1;
  }
}

// Builds the transform that places the table in the world, from its position, normal and
// horizontal direction. The direction is first brought into the table's plane, where the turn from
// the X axis is measured.
OdGeMatrix3d OdDbTableImpl::tableTransform(bool upward) const {
  OdGeVector3d along = m_horizontalDirection;
  along.transformBy(OdGeMatrix3d::worldToPlane(m_normal));
  OdGeVector3d across =
      upward ? OdGeVector3d::kZAxis.crossProduct(along) : along.crossProduct(OdGeVector3d::kZAxis);
  // A direction along the normal leaves the vectors as they are: no turn.
  OdGeStatus status = kGeStatusOk;
  along.normalize(OdGeContext::tol, status);
  across.normalize(OdGeContext::tol, status);
  // The reference points along +Z when upward is set and along -Z when it is not, and the angle's
  // start and end are swapped to match. A direction along +Y therefore gives a quarter turn in
  // both cases.
  const OdGeVector3d reference = along.crossProduct(across);
  const double angle = upward ? OdGeVector3d::kXAxis.angleTo(along, reference)
                              : along.angleTo(OdGeVector3d::kXAxis, reference);
  // Read from right to left: turn about Z at the origin, carry the plane into the world, then move
  // to the position. Another order would turn the table about the wrong point.
  return OdGeMatrix3d::translation(m_position.asVector()) * OdGeMatrix3d::planeToWorld(m_normal) *
         OdGeMatrix3d::rotation(angle, OdGeVector3d::kZAxis, OdGePoint3d::kOrigin);
}

// ---------------------------------------------------------------------------------------------
// Style and direction

OdDbObjectId OdDbTable::tableStyle() const {
  requireOpenForRead();
  return contentOf(this)->tableStyle();
}

// For a table already in a database, the reactor moves from the old style to the new one before
// the content takes the new id, because the old id is read from that content. A new table, or one
// outside a database, registers nothing here.
void OdDbTable::setTableStyle(const OdDbObjectId& tableStyleId) {
  if (!tableStyleId.isValid())
    fail(eInvalidInput);
  if (!isNewObject() && isInDatabase()) {
    // The table is a persistent reactor of the style it uses.
    const OdDbObjectId oldStyleId = contentOf(this)->tableStyle();
    // A style that cannot be opened is passed over, so a missing old style does not stop the
    // change.
    if (const OdDbObjectPtr old = oldStyleId.openObjectOrNull(OdDb::kForWrite); !old.isNull())
      OdDbTableStyle::castChecked(old.get())->removePersistentReactor(objectId());
    if (const OdDbObjectPtr style = tableStyleId.openObjectOrNull(OdDb::kForWrite); !style.isNull())
      OdDbTableStyle::castChecked(style.get())->addPersistentReactor(objectId());
  }
  requireOpenForWrite();
  contentOf(this)->setTableStyle(tableStyleId);
}

OdGeVector3d OdDbTable::direction() const {
  requireOpenForRead();
  return OdDbTableImpl::getImpl(this)->m_horizontalDirection;
}

// Only the direction is kept, not the length: (3, 0, 0) is stored as (1, 0, 0).
void OdDbTable::setDirection(const OdGeVector3d& direction) {
  OdGeVector3d normalized = direction;
  normalized.normalize();
  requireOpenForWrite();
  OdDbTableImpl::getImpl(this)->m_horizontalDirection = normalized;
}

// ---------------------------------------------------------------------------------------------
// Sizes

OdInt32 OdDbTable::numRows() const {
  requireOpenForRead();
  return contentOf(this)->numRows();
}

void OdDbTable::setNumRows(OdInt32 rows) {
  // A table keeps at least one row, so zero and negative counts are refused.
  if (rows <= 0)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  impl->m_rowCount = rows;
  impl->m_content->setSize(rows, impl->m_columnCount);
}

OdInt32 OdDbTable::numColumns() const {
  requireOpenForRead();
  return contentOf(this)->numColumns();
}

void OdDbTable::setNumColumns(OdInt32 columns) {
  if (columns <= 0)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  impl->m_columnCount = columns;
  impl->m_content->setSize(impl->m_rowCount, columns);
}

// The width is not stored; it is added up from the columns at each call.
double OdDbTable::width() const {
  requireOpenForRead();
  const OdDbTableContent* content = contentOf(this);
  double sum = 0.0;
  for (OdInt32 column = 0; column < content->numColumns(); ++column)
    sum += content->columnWidth(column);
  return sum;
}

// Scales the columns so that their proportions stay: widths 2 and 6 set to 16 become 4 and 12. If
// the present sum is practically zero there is nothing to scale, and the columns share the width
// equally, so 9 over three columns gives 3 each.
void OdDbTable::setWidth(double width) {
  if (!isPositive(width))
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  const OdInt32 columns = content->numColumns();
  // Taken once before the loop, since each changed column would alter the sum and with it the
  // factor. The member call needs this-> because the parameter has the same name.
  const double sum = this->width();
  for (OdInt32 column = 0; column < columns; ++column) {
    content->setColumnWidth(column, std::fabs(sum) > kZeroTolerance
                                        ? content->columnWidth(column) * (width / sum)
                                        : width / columns);
  }
}

double OdDbTable::columnWidth(OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->columnWidth(column);
}

// Gives this width to each column, so four columns set to 5 make a table 20 wide. setWidth is the
// call that sets the total.
void OdDbTable::setColumnWidth(double width) {
  if (!isPositive(width))
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  for (OdInt32 column = 0; column < content->numColumns(); ++column)
    content->setColumnWidth(column, width);
}

void OdDbTable::setColumnWidth(OdInt32 column, double width) {
  if (!isPositive(width))
    fail(eInvalidInput);
  requireOpenForWrite();
  contentOf(this)->setColumnWidth(column, width);
}

double OdDbTable::height() const {
  requireOpenForRead();
  const OdDbTableContent* content = contentOf(this);
  double sum = 0.0;
  for (OdInt32 row = 0; row < content->numRows(); ++row)
    sum += content->rowHeight(row);
  return sum;
}

// Works as setWidth does: heights 1, 1 and 2 set to 8 become 2, 2 and 4, and rows whose sum is
// practically zero get equal shares.
void OdDbTable::setHeight(double height) {
  if (!isPositive(height))
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  const OdInt32 rows = content->numRows();
  // Must be read before the first row changes, or later rows would be scaled by a different
  // factor.
  const double sum = this->height();
  for (OdInt32 row = 0; row < rows; ++row) {
    content->setRowHeight(row, std::fabs(sum) > kZeroTolerance
                                   ? content->rowHeight(row) * (height / sum)
                                   : height / rows);
  }
}

double OdDbTable::rowHeight(OdInt32 row) const {
  requireOpenForRead();
  return contentOf(this)->rowHeight(row);
}

// Sets each row to this height; the table's total is the height times the number of rows.
void OdDbTable::setRowHeight(double height) {
  if (!isPositive(height))
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  for (OdInt32 row = 0; row < content->numRows(); ++row)
    content->setRowHeight(row, height);
}

void OdDbTable::setRowHeight(OdInt32 row, double height) {
  if (!isPositive(height))
    fail(eInvalidInput);
  requireOpenForWrite();
  contentOf(this)->setRowHeight(row, height);
}

// Reads the table-level top margin to stand for both. The setter writes top and bottom together,
// which keeps them equal when set through here.
double OdDbTable::verticalCellMargin() const {
  requireOpenForRead();
  return contentOf(this)->margin(-1, -1, kOdCellMarginTop);
}

void OdDbTable::setVerticalCellMargin(double value) {
  requireOpenForWrite();
  contentOf(this)->setMargin(-1, -1, kOdCellMarginTop, value);
  contentOf(this)->setMargin(-1, -1, kOdCellMarginBottom, value);
}

// The left margin stands for both sides in the same way.
double OdDbTable::horizontalCellMargin() const {
  requireOpenForRead();
  return contentOf(this)->margin(-1, -1, kOdCellMarginLeft);
}

void OdDbTable::setHorizontalCellMargin(double value) {
  requireOpenForWrite();
  contentOf(this)->setMargin(-1, -1, kOdCellMarginLeft, value);
  contentOf(this)->setMargin(-1, -1, kOdCellMarginRight, value);
}

OdTableFlowDirection OdDbTable::flowDirection() const {
  requireOpenForRead();
  return OdTableFlowDirection(contentOf(this)->flowDirection());
}

void OdDbTable::setFlowDirection(OdTableFlowDirection direction) {
  requireOpenForWrite();
  contentOf(this)->setFlowDirection(direction);
}

// ---------------------------------------------------------------------------------------------
// Title and header rows: only the cell style names of rows 0 and 1 move.

bool OdDbTable::isTitleSuppressed() const {
  // Any style other than _TITLE on row 0 counts as a suppressed title.
  requireOpenForRead();
  return contentOf(this)->cellStyle(0, -1) != kTitleStyle;
}

// Adds and removes no rows, only restyles them. Showing the title turns _HEADER, _DATA into
// _TITLE, _HEADER; suppressing it turns _TITLE, _HEADER, _DATA into _HEADER, _DATA, _DATA. If the
// table is already in the wanted state nothing is written.
void OdDbTable::suppressTitleRow(bool suppress) {
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  const OdString first = content->cellStyle(0, -1);
  const OdInt32 rows = content->numRows();
  if (!suppress && first != kTitleStyle) {
    // The header moves down one row to make room for the title, which needs a second row to take
    // it.
    if (first == kHeaderStyle && rows > 1)
      content->setCellStyle(1, -1, kHeaderStyle);
    content->setCellStyle(0, -1, kTitleStyle);
  } else if (suppress && first == kTitleStyle) {
    if (rows >= 2 && content->cellStyle(1, -1) == kHeaderStyle) {
      content->setCellStyle(0, -1, kHeaderStyle);
      content->setCellStyle(1, -1, kDataStyle);
    } else {
      content->setCellStyle(0, -1, kDataStyle);
    }
  }
}

bool OdDbTable::isHeaderSuppressed() const {
  requireOpenForRead();
  const OdDbTableContent* content = contentOf(this);
  // The header is expected in row 0, or in row 1 when a title stands above it.
  OdInt32 candidate = 0;
  if (content->cellStyle(0, -1) == kTitleStyle) {
    if (content->numRows() < 2)
      return false;
    candidate = 1;
  }
  return content->cellStyle(candidate, -1) != kHeaderStyle;
}

// Looks at the same row as isHeaderSuppressed and switches it between _HEADER and _DATA. A table
// whose only row is the title has no row for a header and stays unchanged.
void OdDbTable::suppressHeaderRow(bool suppress) {
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  OdInt32 candidate = 0;
  if (content->cellStyle(0, -1) == kTitleStyle) {
    if (content->numRows() <= 1)
      return;
    candidate = 1;
  }
  const bool header = content->cellStyle(candidate, -1) == kHeaderStyle;
  if (header && suppress)
    content->setCellStyle(candidate, -1, kDataStyle);
  else if (!header && !suppress)
    content->setCellStyle(candidate, -1, kHeaderStyle);
}

// ---------------------------------------------------------------------------------------------
// Cells

OdTableCellType OdDbTable::cellType(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  // The first content decides. An empty cell reports text, and a cell with several contents
  // reports text or block if its first one is a value, field or block.
  const OdDbTableContent* content = contentOf(this);
  const OdInt32 contents = content->numContents(row, column);
  if (contents == 0)
    return kOdTableCellText;
  switch (content->getContentKind(row, column, 0)) {
  case kOdCellContentValue:
  case kOdCellContentField:
    return kOdTableCellText;
  case kOdCellContentBlock:
    return kOdTableCellBlock;
  default:
    return contents < 2 ? kOdTableCellNone : kOdTableCellMultipleContents;
  }
}

// Gives a type only to an empty cell; one with content is left alone, so deleteCellContent must
// come first to change a type. A block cell starts with a null block id and a text cell with an
// empty string.
void OdDbTable::setCellType(OdInt32 row, OdInt32 column, OdTableCellType type) {
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  if (content->numContents(row, column) != 0)
    return;
  content->createContent(row, column, 0);
  if (type == kOdTableCellBlock)
    content->setBlockTableRecordId(row, column, OdDbObjectId());
  else if (type == kOdTableCellText)
    content->setText(row, column, 0, OdString());
}

void OdDbTable::deleteCellContent(OdInt32 row, OdInt32 column) {
  requireOpenForWrite();
  contentOf(this)->removeAllContents(row, column);
}

OdTableRowKind OdDbTable::rowType(OdInt32 row) const {
  requireOpenForRead();
  return rowKindOfStyle(contentOf(this)->cellStyle(row, -1));
}

OdTableTextRotation OdDbTable::textRotation(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  const double angle = contentOf(this)->rotation(row, column);
  // Angles are stored as floating point numbers, so they are matched within the tolerance and not
  // for equality.
  const auto near = [angle](double turn) { return std::fabs(angle - turn) <= kZeroTolerance; };
  if (near(0.0))
    return kOdTableTextRotationNone;
  if (near(std::numbers::pi / 2))
    return kOdTableTextRotation90;
  // A half turn may be stored with either sign, and both read as 180 degrees.
  if (near(std::numbers::pi) || near(-std::numbers::pi))
    return kOdTableTextRotation180;
  if (near(kThreeQuarterTurn))
    return kOdTableTextRotation270;
  // An angle between the quarter turns, such as 45 degrees, cannot be expressed by the enumeration
  // and reads as no rotation.
  return kOdTableTextRotationNone;
}

void OdDbTable::setTextRotation(OdInt32 row, OdInt32 column, OdTableTextRotation rotation) {
  requireOpenForWrite();
  double angle = 0.0;
  switch (rotation) {
  case kOdTableTextRotation90:
    angle = std::numbers::pi / 2;
    break;
  case kOdTableTextRotation180:
    angle = std::numbers::pi;
    break;
  case kOdTableTextRotation270:
    // The same constant that textRotation compares with, so a value set here reads back as 270
    // degrees.
    angle = kThreeQuarterTurn;
    break;
  case kOdTableTextRotationNone:
    break;
  }
  contentOf(this)->setRotation(row, column, angle);
}

// ---------------------------------------------------------------------------------------------
// Rows, columns and merged cells

void OdDbTable::insertColumns(OdInt32 column, double width, OdInt32 count) {
  if (std::fabs(width) <= kZeroTolerance)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  // The content reports where the new columns begin, and the widths are set from that index and
  // not from the one passed in.
  const OdInt32 first = content->insertColumns(column, count);
  for (OdInt32 i = 0; i < count; ++i)
    content->setColumnWidth(first + i, width);
}

void OdDbTable::deleteColumns(OdInt32 column, OdInt32 count) {
  requireOpenForWrite();
  contentOf(this)->removeColumns(column, count);
}

void OdDbTable::insertRows(OdInt32 row, double height, OdInt32 count) {
  if (std::fabs(height) <= kZeroTolerance)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  // As with columns, the heights follow the index that the content returns.
  const OdInt32 first = content->insertRows(row, count);
  for (OdInt32 i = 0; i < count; ++i)
    content->setRowHeight(first + i, height);
}

void OdDbTable::deleteRows(OdInt32 row, OdInt32 count) {
  requireOpenForWrite();
  contentOf(this)->removeRows(row, count);
}

// Merges a rectangle given by inclusive limits. Merged ranges already at its first or last corner
// are replaced when they fit the new one; otherwise the call throws eInvalidInput.
void OdDbTable::mergeCells(OdInt32 minRow, OdInt32 maxRow, OdInt32 minColumn, OdInt32 maxColumn) {
  OdDbTableContent* content = contentOf(this);
  // Compared unsigned: negative indices fail.
  if (!(OdUInt32(maxRow) >= OdUInt32(minRow) && OdUInt32(maxColumn) >= OdUInt32(minColumn) &&
        OdUInt32(maxRow) < OdUInt32(numRows()) && OdUInt32(maxColumn) < OdUInt32(numColumns())))
    fail(eInvalidInput);
  // A single cell has nothing to merge with; this is accepted without an error.
  if (minRow == maxRow && minColumn == maxColumn)
    return;
  requireOpenForWrite();
  // The range takes top, left, bottom, right, while the parameters come as both rows and then both
  // columns.
  const OdCellRange range{minRow, minColumn, maxRow, maxColumn};
  const OdCellRange first = content->getMergeRange(minRow, minColumn);
  const OdCellRange last = content->getMergeRange(maxRow, maxColumn);
  const OdCellRange empty;
  if (first != empty && last != empty) {
    // Both corners already lie in one merged range, so the whole rectangle is merged.
    if (first == last)
      return;
    // An old range may be absorbed but must not stick out: asking for rows 1 to 3 fails if the
    // range at the first corner starts at row 0.
    if (first.topRow < range.topRow || first.leftColumn < range.leftColumn ||
        last.bottomRow > range.bottomRow || last.rightColumn > range.rightColumn)
      fail(eInvalidInput);
    // The old ranges go before the new one is added, so that their cells do not belong to two
    // ranges at once.
    content->unmerge(first);
    content->unmerge(last);
  } else if (first != empty) {
    if (first == range)
      return;
    // With only the first corner merged, the old range must start at the same cell as the new one.
    // Rows 0 to 1 can so be replaced by rows 0 to 3.
    if (first.topRow != range.topRow || first.leftColumn != range.leftColumn)
      fail(eInvalidInput);
    content->unmerge(first);
  } else if (last != empty) {
    if (last == range)
      return;
    // The mirrored case: the old range must end at the same cell as the new one.
    if (last.bottomRow != range.bottomRow || last.rightColumn != range.rightColumn)
      fail(eInvalidInput);
    content->unmerge(last);
  }
  content->merge(range);
}

void OdDbTable::unmergeCells(OdInt32 minRow, OdInt32 maxRow, OdInt32 minColumn, OdInt32 maxColumn) {
  const OdUInt32 rows = OdUInt32(numRows());
  const OdUInt32 columns = OdUInt32(numColumns());
  // Compared unsigned, so -1 becomes a very large number and is refused by the same test as an
  // index past the end.
  if (OdUInt32(minRow) >= rows || OdUInt32(maxRow) >= rows || OdUInt32(minColumn) >= columns ||
      OdUInt32(maxColumn) >= columns)
    fail(eInvalidInput);
  // The limits may come in either order; the loops below need the smaller one first.
  if (minRow > maxRow)
    std::swap(minRow, maxRow);
  if (minColumn > maxColumn)
    std::swap(minColumn, maxColumn);
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  for (OdInt32 row = minRow; row <= maxRow; ++row) {
    for (OdInt32 column = minColumn; column <= maxColumn; ++column) {
      // A range that touches the area is unmerged whole, also where it reaches outside. Its
      // remaining cells then report no range and are skipped.
      const OdCellRange range = content->getMergeRange(row, column);
      if (range != OdCellRange())
        content->unmerge(range);
    }
  }
}

// Each output pointer may be null and is then skipped. For a cell that is not merged the outputs
// are not written, so the return value must be tested first.
bool OdDbTable::isMergedCell(OdInt32 row, OdInt32 column, OdInt32* minRow, OdInt32* maxRow,
                             OdInt32* minColumn, OdInt32* maxColumn) const {
  requireOpenForRead();
  const OdCellRange range = contentOf(this)->getMergeRange(row, column);
  if (range == OdCellRange())
    return false;
  if (minRow)
    *minRow = range.topRow;
  if (maxRow)
    *maxRow = range.bottomRow;
  if (minColumn)
    *minColumn = range.leftColumn;
  if (maxColumn)
    *maxColumn = range.rightColumn;
  return true;
}

OdInt32 OdDbTable::queryZeroA() const {
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Sub-selection

OdResult OdDbTable::getSubSelection(OdInt32& minRow, OdInt32& maxRow, OdInt32& minColumn,
                                    OdInt32& maxColumn) const {
  requireOpenForRead();
  const OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  // The flag decides, not the stored range. Without it the four outputs keep the caller's values.
  if (!(impl->m_implFlags & kOdTableHasSubSelection))
    return eSubSelectionSetEmpty;
  minRow = impl->m_subSelection.topRow;
  maxRow = impl->m_subSelection.bottomRow;
  minColumn = impl->m_subSelection.leftColumn;
  maxColumn = impl->m_subSelection.rightColumn;
  return eOk;
}

void OdDbTable::clearSubSelection() {
  requireOpenForWrite();
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  // Range and flag are reset together, since getSubSelection trusts the flag to say that the range
  // is valid.
  impl->m_subSelection = OdCellRange();
  // Clears this one bit and keeps the others. The complement is computed as an int, hence the cast
  // back to eight bits.
  impl->m_implFlags &= OdUInt8(~kOdTableHasSubSelection);
}

bool OdDbTable::hasSubSelection() const {
  requireOpenForRead();
  return (OdDbTableImpl::getImpl(this)->m_implFlags & kOdTableHasSubSelection) != 0;
}

// ---------------------------------------------------------------------------------------------
// Values and texts by row kind: kept for their callers, without effect.

void OdDbTable::rowKindValues(OdValue&, OdValue&, OdTableRowKind) const {
  // The access check still applies, but neither value is written.
  requireOpenForRead();
}

void OdDbTable::setRowKindValues(const OdValue&, const OdValue&, OdInt32) {
  requireOpenForWrite();
}

void OdDbTable::setAllRowKindValues(const OdValue& first, const OdValue& second) {
  setRowKindValues(first, second, kOdTableRowAll);
}

OdString OdDbTable::rowKindText(OdTableRowKind) const {
  // The text is empty for every row kind, also after setRowKindText.
  requireOpenForRead();
  return OdString();
}

void OdDbTable::setRowKindText(const OdString&, OdInt32) {
  requireOpenForWrite();
}

void OdDbTable::setAllRowKindText(const OdString& text) {
  setRowKindText(text, kOdTableRowAll);
}

// ---------------------------------------------------------------------------------------------
// Drawing and transformed copies

bool OdDbTable::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  if (isInDatabase())
    return OdDbBlockReference::subWorldDraw(worldDraw);
  // A table outside a database builds its cached block when first drawn; without one (no
  // database to build it in) nothing shows.
  const OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  // Drawing is const but has to fill the cache, hence the cast. The second test below is needed
  // because the block can still be null after the rebuild.
  if (impl->m_cachedBlock.isNull())
    const_cast<OdDbTable*>(this)->recomputeTableBlock(true);
  if (impl->m_cachedBlock.isNull())
    return true;
  const OdGeMatrix3d transform = blockTransform();
  // An identity transform is not pushed. The same flag guards push and pop, which must stay paired
  // or later drawing would inherit this table's transform.
  const bool push = !transform.isEqualTo(OdGeMatrix3d::kIdentity);
  OdGiGeometry& geometry = worldDraw->geometry();
  if (push)
    geometry.pushModelTransform(transform);
  geometry.draw(impl->m_cachedBlock.get());
  if (push)
    geometry.popModelTransform();
  return true;
}

OdResult OdDbTable::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                          OdSmartPtr<OdDbEntity>& copy) const {
  // Works on a clone, so the table itself stays unchanged. If the transform fails, the caller's
  // pointer is left as it was and the clone is dropped.
  const OdDbTablePtr clone = OdDbTable::castChecked(cloneObject().get());
  const OdResult result = clone->transformBy(transform);
  if (result != eOk)
    return result;
  copy.release();
  copy = clone;
  // The extended data is transformed separately from the entity. The caller's pointer already
  // refers to this same clone, so it sees the change.
  clone->transformXDataBy(transform);
  return eOk;
}
