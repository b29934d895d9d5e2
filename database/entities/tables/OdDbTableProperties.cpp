// The table's properties by cell and by row kind, and the contents of a cell: each is the table
// content's, the rows of a kind found by their cell style names.

#include "database/core/values/OdCmColor.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace {

// Passes the table's property and cell-content calls on to the table content after checking that
// the table is open for reading or writing. Calls with a row and column go straight through. Calls
// by row kind first turn the kind into rows: a query takes the first row of that kind, while a
// change goes to the title row, the header row and the data rows its mask selects. When a kind has
// no row, a change does nothing for it and a query falls back to a fixed value or, for grid lines,
// to the table style.
const OdChar kDataStyle[] = u"_DATA";

OdDbTableContent* contentOf(const OdDbTable* table) {
  return OdDbTableImpl::getImpl(table)->m_content.get();
}

// The rows a change by row kinds selects: the title row, the header row, then every data row from
// the first; kinds without their row are passed over.
std::vector<OdInt32> rowsOfKinds(const OdDbTable* table, OdInt32 rowKinds) {
  const OdDbTableImpl* impl = OdDbTableImpl::getImpl(table);
  std::vector<OdInt32> rows;
  // The mask only switches kinds on or off. The result always starts with title, then header,
  // whatever the order in which the caller combined the bits.
  for (const OdInt32 kind : {OdInt32(kOdTableRowTitle), OdInt32(kOdTableRowHeader)}) {
    if ((rowKinds & kind) == 0)
      continue;
    const OdInt32 row = impl->rowOfKind(kind);
    // At most one title row and one header row is taken, the one the lookup finds; further rows of
    // those kinds are not selected.
    if (row >= 0)
      rows.push_back(row);
  }
  if (rowKinds & kOdTableRowData) {
    const OdInt32 first = impl->rowOfKind(kOdTableRowData);
    const OdDbTableContent* content = impl->m_content.get();
    // The test of first stands in the loop condition, so a table without a data row runs no turn
    // and never asks for the style of row -1.
    for (OdInt32 row = first; first >= 0 && row < content->numRows(); ++row) {
      // Rows below the first data row are checked one by one, as labels may follow data. For
      // title, header, data, data, header, data with the first data row at 2, the rows are 2, 3
      // and 5.
      if (content->cellStyle(row, -1) == kDataStyle)
        rows.push_back(row);
    }
  }
  return rows;
}

// The row of a query by row kind (the first data row for data), or -1.
OdInt32 rowOfKind(const OdDbTable* table, OdTableRowKind rowKind) {
  return OdDbTableImpl::getImpl(table)->rowOfKind(rowKind);
}

// The table style of the content for a grid query without its row: a null id is 21, another
// class 63.
OdDbTableStylePtr styleOfContent(const OdDbTable* table) {
  // This throws rather than returning null, so the grid queries use the result without a test.
  return OdDbTableStyle::castChecked(contentOf(table)->tableStyle().openObjectOrThrow().get());
}

OdCmColor byLayer() {
  return OdCmColor(OdCmColor::ColorMethod::kByLayer);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Alignment, background, content colour, text style and height

OdInt32 OdDbTable::alignment(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->alignment(row, column);
}

OdInt32 OdDbTable::alignment(OdTableRowKind rowKind) const {
  requireOpenForRead();
  const OdInt32 row = rowOfKind(this, rowKind);
  // Column -1 addresses the row as a whole instead of one cell. Without a row of the kind the
  // answer is alignment 1.
  return row < 0 ? 1 : contentOf(this)->alignment(row, -1);
}

void OdDbTable::setAlignment(OdInt32 row, OdInt32 column, OdInt32 alignment) {
  requireOpenForWrite();
  contentOf(this)->setAlignment(row, column, alignment);
}

void OdDbTable::setAlignment(OdInt32 alignment, OdInt32 rowKinds) {
  requireOpenForWrite();
  // The rows are collected in full before the first change, so what is set here cannot alter which
  // rows are selected. The other setters by row kind work the same way.
  for (const OdInt32 row : rowsOfKinds(this, rowKinds))
    contentOf(this)->setAlignment(row, -1, alignment);
}

bool OdDbTable::isBackgroundColorNone(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  // None is a colour method and not a separate flag, so the query compares the method of the
  // colour the content gives.
  return contentOf(this)->backgroundColor(row, column).colorMethod() ==
         OdCmColor::ColorMethod::kNone;
}

bool OdDbTable::isBackgroundColorNone(OdTableRowKind rowKind) const {
  requireOpenForRead();
  const OdInt32 row = rowOfKind(this, rowKind);
  // A kind without a row counts as having no background, while the colour query for the same kind
  // answers by layer.
  return row < 0 ||
         contentOf(this)->backgroundColor(row, -1).colorMethod() == OdCmColor::ColorMethod::kNone;
}

void OdDbTable::setBackgroundColorNone(OdInt32 row, OdInt32 column, bool none) {
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  // The current colour is read, changed and written back, since the content takes only whole
  // colours. Turning none on therefore replaces the method and keeps the rest of the colour object
  // as read.
  OdCmColor color = content->backgroundColor(row, column);
  if (none) {
    color.setColorMethod(OdCmColor::ColorMethod::kNone);
  } else {
    // None counts as index 0, which is by block.
    const bool wasNone = color.colorMethod() == OdCmColor::ColorMethod::kNone;
    // A colour that was not none is set again by its own index; one that was none becomes index 0.
    color.setColorIndex(wasNone ? 0 : color.colorIndex());
  }
  content->setBackgroundColor(row, column, color);
}

void OdDbTable::setBackgroundColorNone(bool none, OdInt32 rowKinds) {
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  for (const OdInt32 row : rowsOfKinds(this, rowKinds)) {
    OdCmColor color = content->backgroundColor(row, -1);
    if (none)
      color.setColorMethod(OdCmColor::ColorMethod::kNone);
    content->setBackgroundColor(row, -1, color);
  }
}

OdCmColor OdDbTable::backgroundColor(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->backgroundColor(row, column);
}

OdCmColor OdDbTable::backgroundColor(OdTableRowKind rowKind) const {
  requireOpenForRead();
  const OdInt32 row = rowOfKind(this, rowKind);
  return row < 0 ? byLayer() : contentOf(this)->backgroundColor(row, -1);
}

void OdDbTable::setBackgroundColor(OdInt32 row, OdInt32 column, const OdCmColor& color) {
  requireOpenForWrite();
  contentOf(this)->setBackgroundColor(row, column, color);
}

void OdDbTable::setBackgroundColor(const OdCmColor& color, OdInt32 rowKinds) {
  requireOpenForWrite();
  // One colour goes to each selected row at row level, so a mask that matches no row changes
  // nothing and reports nothing.
  for (const OdInt32 row : rowsOfKinds(this, rowKinds))
    contentOf(this)->setBackgroundColor(row, -1, color);
}

OdCmColor OdDbTable::contentColor(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->contentColor(row, column);
}

OdCmColor OdDbTable::contentColor(OdTableRowKind rowKind) const {
  requireOpenForRead();
  const OdInt32 row = rowOfKind(this, rowKind);
  // Title and header queries read their one row, a data query only the first data row, so data
  // rows set to different colours later in the table do not show in the answer.
  return row < 0 ? byLayer() : contentOf(this)->contentColor(row, -1);
}

void OdDbTable::setContentColor(OdInt32 row, OdInt32 column, const OdCmColor& color) {
  requireOpenForWrite();
  contentOf(this)->setContentColor(row, column, color);
}

void OdDbTable::setContentColor(const OdCmColor& color, OdInt32 rowKinds) {
  requireOpenForWrite();
  for (const OdInt32 row : rowsOfKinds(this, rowKinds))
    contentOf(this)->setContentColor(row, -1, color);
}

OdDbObjectId OdDbTable::textStyle(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->textStyle(row, column);
}

OdDbObjectId OdDbTable::textStyle(OdTableRowKind rowKind) const {
  requireOpenForRead();
  const OdInt32 row = rowOfKind(this, rowKind);
  // A null id tells the caller that the table has no row of this kind, so the result must be
  // tested before it is opened.
  return row < 0 ? OdDbObjectId() : contentOf(this)->textStyle(row, -1);
}

void OdDbTable::setTextStyle(OdInt32 row, OdInt32 column, const OdDbObjectId& textStyleId) {
  requireOpenForWrite();
  contentOf(this)->setTextStyle(row, column, textStyleId);
}

void OdDbTable::setTextStyle(const OdDbObjectId& textStyleId, OdInt32 rowKinds) {
  requireOpenForWrite();
  // The id goes to the content as given; no check of its object is made at this level.
  for (const OdInt32 row : rowsOfKinds(this, rowKinds))
    contentOf(this)->setTextStyle(row, -1, textStyleId);
}

double OdDbTable::textHeight(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->textHeight(row, column);
}

double OdDbTable::textHeight(OdTableRowKind rowKind) const {
  requireOpenForRead();
  const OdInt32 row = rowOfKind(this, rowKind);
  // Zero means there is no such row, so callers should not divide by the height or scale with it
  // untested.
  return row < 0 ? 0.0 : contentOf(this)->textHeight(row, -1);
}

void OdDbTable::setTextHeight(OdInt32 row, OdInt32 column, double height) {
  requireOpenForWrite();
  contentOf(this)->setTextHeight(row, column, height);
}

void OdDbTable::setTextHeight(double height, OdInt32 rowKinds) {
  requireOpenForWrite();
  // The height is not checked for sign or zero here before it is handed to the content.
  for (const OdInt32 row : rowsOfKinds(this, rowKinds))
    contentOf(this)->setTextHeight(row, -1, height);
}

// ---------------------------------------------------------------------------------------------
// Grid lines by row kind

OdInt32 OdDbTable::gridLineWeight(OdInt32 gridLineKind, OdTableRowKind rowKind) const {
  requireOpenForRead();
  const OdInt32 row = rowOfKind(this, rowKind);
  // Unlike the text and colour queries above, the grid queries ask the content's table style when
  // the kind has no row. A suppressed title can so still report its grid lines, but a missing or
  // wrong style object makes the query throw.
  if (row < 0)
    return styleOfContent(this)->gridLineWeight(gridLineKind, rowKind);
  return contentOf(this)->gridLineWeight(row, -1, gridLineKind);
}

void OdDbTable::setGridLineWeight(OdInt32 lineWeight, OdInt32 gridLineKinds, OdInt32 rowKinds) {
  requireOpenForWrite();
  // Note the order of arguments: the content takes the grid line kinds before the value, the
  // reverse of this method's own order. The colour and visibility setters swap them in the same
  // way.
  for (const OdInt32 row : rowsOfKinds(this, rowKinds))
    contentOf(this)->setGridLineWeight(row, -1, gridLineKinds, lineWeight);
}

OdCmColor OdDbTable::gridColor(OdInt32 gridLineKind, OdTableRowKind rowKind) const {
  requireOpenForRead();
  const OdInt32 row = rowOfKind(this, rowKind);
  // The style takes the row kind itself, while the content below takes the row number found for
  // it.
  if (row < 0)
    return styleOfContent(this)->gridColor(gridLineKind, rowKind);
  return contentOf(this)->gridColor(row, -1, gridLineKind);
}

void OdDbTable::setGridColor(const OdCmColor& color, OdInt32 gridLineKinds, OdInt32 rowKinds) {
  requireOpenForWrite();
  for (const OdInt32 row : rowsOfKinds(this, rowKinds))
    contentOf(this)->setGridColor(row, -1, gridLineKinds, color);
}

OdInt32 OdDbTable::gridVisibility(OdInt32 gridLineKind, OdTableRowKind rowKind) const {
  requireOpenForRead();
  const OdInt32 row = rowOfKind(this, rowKind);
  if (row < 0)
    return styleOfContent(this)->gridVisibility(gridLineKind, rowKind);
  // The answer is that of the first row of the kind, at row level, so an edge set on a single cell
  // is read with edgeGridVisibility instead.
  return contentOf(this)->gridVisibility(row, -1, gridLineKind);
}

void OdDbTable::setGridVisibility(OdInt32 visibility, OdInt32 gridLineKinds, OdInt32 rowKinds) {
  requireOpenForWrite();
  // Kinds of rows and kinds of grid lines are two separate masks: the first picks the rows of this
  // loop, the second is handed on for each of them.
  for (const OdInt32 row : rowsOfKinds(this, rowKinds))
    contentOf(this)->setGridVisibility(row, -1, gridLineKinds, visibility);
}

// ---------------------------------------------------------------------------------------------
// Cell contents: the first content of the cell

OdString OdDbTable::textString(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->getText(row, column);
}

void OdDbTable::setTextString(OdInt32 row, OdInt32 column, const OdString& text) {
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  // An empty cell gets a content first so that the text has a place to go. A cell that has
  // contents keeps their number.
  if (content->numContents(row, column) == 0)
    content->createContent(row, column, 0);
  content->setText(row, column, text);
}

OdDbObjectId OdDbTable::fieldId(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->getFieldId(row, column);
}

void OdDbTable::setFieldId(OdInt32 row, OdInt32 column, const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  // No content is created in this method beforehand, unlike in setTextString and
  // setBlockTableRecordId.
  contentOf(this)->setFieldId(row, column, fieldId, 0);
}

bool OdDbTable::isAutoScale(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->isAutoScale(row, column);
}

void OdDbTable::setAutoScale(OdInt32 row, OdInt32 column, bool autoScale) {
  requireOpenForWrite();
  contentOf(this)->setAutoScale(row, column, autoScale);
}

OdDbObjectId OdDbTable::blockTableRecordId(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->getBlockTableRecordId(row, column);
}

void OdDbTable::setBlockTableRecordId(OdInt32 row, OdInt32 column, const OdDbObjectId& blockId,
                                      bool autoScale) {
  requireOpenForWrite();
  OdDbTableContent* content = contentOf(this);
  // The same preparation as for text: a cell without contents gets one before the block is set.
  if (content->numContents(row, column) == 0)
    content->createContent(row, column, 0);
  content->setBlockTableRecordId(row, column, blockId);
  // The auto-scale flag is set on every call, so a caller that only wants another block must pass
  // the present flag or lose it.
  content->setAutoScale(row, column, autoScale);
}

double OdDbTable::blockScale(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->scale(row, column);
}

void OdDbTable::setBlockScale(OdInt32 row, OdInt32 column, double scale) {
  requireOpenForWrite();
  contentOf(this)->setScale(row, column, scale);
}

double OdDbTable::blockRotation(OdInt32 row, OdInt32 column) const {
  requireOpenForRead();
  return contentOf(this)->rotation(row, column);
}

void OdDbTable::setBlockRotation(OdInt32 row, OdInt32 column, double angle) {
  requireOpenForWrite();
  contentOf(this)->setRotation(row, column, angle);
}

void OdDbTable::getBlockAttributeValue(OdInt32 row, OdInt32 column,
                                       const OdDbObjectId& attributeDefinitionId,
                                       OdString& text) const {
  requireOpenForRead();
  // The result replaces whatever the caller's string held.
  text = contentOf(this)->getBlockAttributeValue(row, column, attributeDefinitionId);
}

void OdDbTable::setBlockAttributeValue(OdInt32 row, OdInt32 column,
                                       const OdDbObjectId& attributeDefinitionId,
                                       const OdString& text) {
  requireOpenForWrite();
  contentOf(this)->setBlockAttributeValue(row, column, attributeDefinitionId, text);
}

// ---------------------------------------------------------------------------------------------
// Grid lines by cell edge

namespace {

// Grid line kinds of an edge mask: top 1, bottom 4 and left 8 keep their bits, right 2 is 32.
OdInt32 gridKindsOfEdges(OdInt32 edgeMask) {
  // The mask's right bit must be moved because 2 is not its grid line kind. Top and right, 1 + 2 =
  // 3, become 1 + 32 = 33, and all four edges, 15, become 1 + 4 + 8 + 32 = 45. Other bits of the
  // mask are dropped.
  return (edgeMask & (kOdTableEdgeTop | kOdTableEdgeBottom | kOdTableEdgeLeft)) |
         ((edgeMask & kOdTableEdgeRight) ? 32 : 0);
}

} // namespace

OdInt32 OdDbTable::edgeGridLineWeight(OdInt32 row, OdInt32 column, OdInt32 edgeMask) const {
  requireOpenForRead();
  // Edge queries name a real cell and take an edge mask, whereas the overloads by row kind take
  // grid line kinds directly. Passing one for the other would pick the wrong line wherever the
  // right edge is meant.
  return contentOf(this)->gridLineWeight(row, column, gridKindsOfEdges(edgeMask));
}

void OdDbTable::setEdgeGridLineWeight(OdInt32 row, OdInt32 column, OdInt32 edgeMask,
                                      OdInt32 lineWeight) {
  requireOpenForWrite();
  // One call covers each edge in the mask with the same weight; edges with different weights need
  // a call apiece.
  contentOf(this)->setGridLineWeight(row, column, gridKindsOfEdges(edgeMask), lineWeight);
}

OdCmColor OdDbTable::edgeGridColor(OdInt32 row, OdInt32 column, OdInt32 edgeMask) const {
  requireOpenForRead();
  return contentOf(this)->gridColor(row, column, gridKindsOfEdges(edgeMask));
}

void OdDbTable::setEdgeGridColor(OdInt32 row, OdInt32 column, OdInt32 edgeMask,
                                 const OdCmColor& color) {
  requireOpenForWrite();
  // A mask without any of the four edge bits converts to 0, so no grid line kind is named to the
  // content.
  contentOf(this)->setGridColor(row, column, gridKindsOfEdges(edgeMask), color);
}

OdInt32 OdDbTable::edgeGridVisibility(OdInt32 row, OdInt32 column, OdInt32 edgeMask) const {
  requireOpenForRead();
  return contentOf(this)->gridVisibility(row, column, gridKindsOfEdges(edgeMask));
}

void OdDbTable::setEdgeGridVisibility(OdInt32 row, OdInt32 column, OdInt32 edgeMask,
                                      OdInt32 visibility) {
  requireOpenForWrite();
  contentOf(this)->setGridVisibility(row, column, gridKindsOfEdges(edgeMask), visibility);
}
