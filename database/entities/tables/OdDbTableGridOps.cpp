// Operations on the entity grid: cells and their neighbours, cell properties stored only where
// they differ from what the cell inherits, edges shared with the cell across them, merging,
// clearing overrides and recomputing the cells' override flags.

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

constexpr double kHeightTolerance = 1e-10;
// The edges are separate bits, so the setters can take several in one argument and go through them
// in this order.
constexpr OdInt32 kEdges[] = {kOdTableEdgeTop, kOdTableEdgeRight, kOdTableEdgeBottom,
                              kOdTableEdgeLeft};
// The index is the kind passed around below: 0 colour, 1 line weight, 2 visibility.
constexpr OdInt32 kEdgeBases[] = {kOdTablePropCellEdgeColor, kOdTablePropCellEdgeLineWeight,
                                  kOdTablePropCellEdgeVisibility};

// 0 top, 1 right, 2 bottom, 3 left; -1 for another value.
OdInt32 edgeOffset(OdInt32 edge) {
  switch (edge) {
  case kOdTableEdgeTop:
    return 0;
  case kOdTableEdgeRight:
    return 1;
  case kOdTableEdgeBottom:
    return 2;
  case kOdTableEdgeLeft:
    return 3;
  default:
    return -1;
  }
}

// The same line seen from the cell on its other side. A value that is not a single edge comes back
// unchanged.
OdInt32 oppositeEdge(OdInt32 edge) {
  switch (edge) {
  case kOdTableEdgeTop:
    return kOdTableEdgeBottom;
  case kOdTableEdgeBottom:
    return kOdTableEdgeTop;
  case kOdTableEdgeRight:
    return kOdTableEdgeLeft;
  case kOdTableEdgeLeft:
    return kOdTableEdgeRight;
  default:
    return edge;
  }
}

// The four edges of a kind have consecutive numbers from its base, so left is the base plus 3. The
// edge must be a valid one: an offset of -1 would name the property before the base.
OdInt32 edgeProperty(OdInt32 kind, OdInt32 edge) {
  return kEdgeBases[kind] + edgeOffset(edge);
}

// A property's bit in a cell's override flags.
OdUInt32 propertyBit(OdInt32 property) {
  // The distance from the alignment property has to stay within 0 to 31 for the shift to be
  // defined.
  return OdUInt32(1) << (property - kOdTablePropCellAlignment);
}

// True when the edge's value lives in the cell across it, not in this one. setEdgeOverride sets
// both flags on the neighbour of the cell that stores the value, while the storing cell gets
// edgeFlags alone. Reads and writes of such an edge go to the neighbour.
bool holdsEdge(const OdTableEntityCell& cell, OdInt32 edge) {
  return (cell.edgeFlags & edge) && (cell.virtualEdgeFlags & edge);
}

// The pointer leads into the override list and is valid only until that list changes.
const OdTableVariant* findIn(const OdTablePropertyOverrides& overrides, OdInt32 property) {
  const OdInt32 index = findPropertyOverride(overrides, property);
  return index < 0 ? nullptr : &overrides[OdUInt32(index)].value;
}

} // namespace

// Returns null outside the stored cells, whatever the counts say. The pointer leads into m_cells,
// so do not keep it across a change of the grid's size.
OdTableEntityCell* OdDbTableImpl::getCell(OdInt32 row, OdInt32 column) {
  if (row < 0 || column < 0 || OdUInt32(row) >= m_cells.length())
    return nullptr;
  OdArray<OdTableEntityCell>& cells = m_cells[OdUInt32(row)];
  return OdUInt32(column) < cells.length() ? &cells[OdUInt32(column)] : nullptr;
}

// Null at the border of the grid. A value that is not a single edge gives the cell itself.
OdTableEntityCell* OdDbTableImpl::getNeighbourCell(OdInt32 row, OdInt32 column, OdInt32 edge) {
  switch (edge) {
  case kOdTableEdgeTop:
    return row == 0 ? nullptr : getCell(row - 1, column);
  case kOdTableEdgeRight:
    return getCell(row, column + 1);
  case kOdTableEdgeBottom:
    return getCell(row + 1, column);
  case kOdTableEdgeLeft:
    return column == 0 ? nullptr : getCell(row, column - 1);
  default:
    return getCell(row, column);
  }
}

// Translates an edge into the grid line and row kind under which the style and the table-level
// overrides keep its value. The row kind is an output because the bottom edge of a merged cell
// belongs to the last row it covers.
OdInt32 OdDbTableImpl::gridLineOfEdge(OdInt32 row, OdInt32 column, OdInt32 edge, OdInt32& rowKind) {
  OdInt32 endRow = 0;
  OdInt32 endColumn = 0;
  if (const OdTableEntityCell* cell = getCell(row, column)) {
    if (cell->mergeWidth > 1 || cell->mergeHeight > 1) {
      endRow = row + OdInt32(cell->mergeHeight) - 1;
      endColumn = column + OdInt32(cell->mergeWidth) - 1;
    }
  }
  rowKind = legacyRowKind(row);
  switch (edge) {
  case kOdTableEdgeTop: {
    // With title and header shown this is 2: the top of row 2 is the outer top line of the data
    // rows, and the top of row 3 is an inside line. Title and header rows have no inside
    // horizontal line here.
    const OdInt32 firstDataRow =
        (tableTitleSuppressed() ? 0 : 1) + (tableHeaderSuppressed() ? 0 : 1);
    return rowKind == kOdTableRowData && row != firstDataRow ? kOdGridLineHorzInside
                                                             : kOdGridLineTop;
  }
  case kOdTableEdgeRight:
    // A merged cell that reaches the last column has an outer right edge even if it starts further
    // left: in 4 columns, a cell at column 2 with width 2 ends at 3.
    return column == m_columnCount - 1 || endColumn == m_columnCount - 1 ? kOdGridLineRight
                                                                         : kOdGridLineVertInside;
  case kOdTableEdgeBottom:
    // Zero means there is no merge, or one that stays within row 0; either way the kind found
    // above is already right. A cell merged over rows 1 to 3 takes the kind of row 3.
    if (endRow != 0)
      rowKind = legacyRowKind(endRow);
    return rowKind == kOdTableRowData && row != m_rowCount - 1 && endRow != m_rowCount - 1
               ? kOdGridLineHorzInside
               : kOdGridLineBottom;
  case kOdTableEdgeLeft:
    return column != 0 ? kOdGridLineVertInside : kOdGridLineLeft;
  default:
    return kOdGridLineTop;
  }
}

// --- Cell properties ---

namespace {

// The setters' common check: it throws for a missing cell and, where textOnly is set, for one that
// does not hold text. The reference is thus valid for the caller.
OdTableEntityCell& existingCell(OdDbTableImpl* impl, OdInt32 row, OdInt32 column, bool textOnly) {
  OdTableEntityCell* cell = impl->getCell(row, column);
  if (!cell || (textOnly && cell->cellKind != kOdTableCellKindText))
    throw OdError(eInvalidInput);
  return *cell;
}

// An equal value removes the override instead of just storing nothing, because an older, different
// one would otherwise stay in force. A cell without an override goes on following its row and
// style when they change.
void storeUnlessInherited(OdTableEntityCell& cell, OdInt32 property, bool inherited,
                          const OdTableVariant& value) {
  if (inherited)
    cell.removeOverride(property);
  else
    cell.setOverride(property, value);
}

} // namespace

void OdDbTableImpl::setCellAlignment(OdInt32 row, OdInt32 column, OdInt16 alignment) {
  OdTableEntityCell& cell = existingCell(this, row, column, false);
  // Inherited means the value for the row, taken from the table-level override or the style. If
  // the row gives 2, setting 2 removes the cell's entry and setting 5 stores it. Later changes of
  // the table-level values do not repeat this comparison.
  storeUnlessInherited(cell, kOdTablePropCellAlignment,
                       alignment == rowAlignment(legacyRowKind(row)), OdTableVariant(alignment));
}

void OdDbTableImpl::setCellBackgroundFillNone(OdInt32 row, OdInt32 column, bool none) {
  OdTableEntityCell& cell = existingCell(this, row, column, false);
  storeUnlessInherited(cell, kOdTablePropCellFillNone,
                       none == rowBackgroundColorNone(legacyRowKind(row)), OdTableVariant(none));
}

// Stores the colour alone; the no-fill state keeps its value and is changed through
// setCellBackgroundFillNone.
void OdDbTableImpl::setCellBackgroundColor(OdInt32 row, OdInt32 column, const OdCmColor& color) {
  OdTableEntityCell& cell = existingCell(this, row, column, false);
  OdTableVariant value;
  value.setCmColor(color);
  storeUnlessInherited(cell, kOdTablePropCellFillColor,
                       color == rowBackgroundColor(legacyRowKind(row)), value);
}

void OdDbTableImpl::setCellContentColor(OdInt32 row, OdInt32 column, const OdCmColor& color) {
  OdTableEntityCell& cell = existingCell(this, row, column, false);
  OdTableVariant value;
  value.setCmColor(color);
  storeUnlessInherited(cell, kOdTablePropCellTextColor,
                       color == rowContentColor(legacyRowKind(row)), value);
}

void OdDbTableImpl::setCellTextStyle(OdInt32 row, OdInt32 column, const OdDbObjectId& textStyleId) {
  OdTableEntityCell& cell = existingCell(this, row, column, true);
  OdTableVariant value;
  value.setObjectId(textStyleId);
  storeUnlessInherited(cell, kOdTablePropCellTextStyle,
                       textStyleId == rowTextStyle(legacyRowKind(row)), value);
}

void OdDbTableImpl::setCellTextHeight(OdInt32 row, OdInt32 column, double height) {
  OdTableEntityCell& cell = existingCell(this, row, column, true);
  // Heights are compared with a tolerance, so one that differs by 1e-12 from rounding still counts
  // as inherited.
  storeUnlessInherited(cell, kOdTablePropCellTextHeight,
                       std::fabs(height - rowTextHeight(legacyRowKind(row))) <= kHeightTolerance,
                       OdTableVariant(height));
}

// The cell has to be a block cell already and the id must be valid, or the call throws. A cell
// covered by a merge is left as it is without an error.
void OdDbTableImpl::setCellBlock(OdInt32 row, OdInt32 column, const OdDbObjectId& blockId,
                                 bool autoFit) {
  if (blockId.isNull() || !blockId.isValid())
    throw OdError(eInvalidInput);
  OdTableEntityCell& cell = existingCell(this, row, column, false);
  if (cell.cellKind != kOdTableCellKindBlock)
    throw OdError(eInvalidInput);
  if (cell.isMerged)
    return;
  cell.objectId = blockId;
  cell.autoFit = autoFit ? 1 : 0;
  // The id and the fit setting are kept even if the block does not open; only the attributes are
  // then left out.
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrNull().get());
  if (block.isNull() || !block->hasAttributeDefinitions())
    return;
  // Numbers start at 1 and count just the definitions that are taken: with a constant one between
  // two others, the two get 1 and 2.
  OdInt16 index = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::cast(it->entity());
    if (definition.isNull() || definition->isConstant())
      continue;
    OdTableEntityCellAttribute attribute;
    attribute.attributeDefinitionId = it->objectId();
    attribute.index = ++index;
    cell.attributes.append(attribute);
  }
}

// --- Edges ---

OdCmColor OdDbTableImpl::getEdgeColor(OdInt32 row, OdInt32 column, OdInt32 edge) {
  const OdTableEntityCell* cell = getCell(row, column);
  if (!cell || edgeOffset(edge) < 0)
    return OdCmColor();
  // The order of the lookup is the cell's own override, then the neighbour's if it holds the edge,
  // then the row's grid line. The line weight and the visibility are found in the same order.
  if (const OdTableVariant* own = findIn(cell->overrides, edgeProperty(0, edge)))
    return own->getCmColor();
  if (holdsEdge(*cell, edge)) {
    if (const OdTableEntityCell* neighbour = getNeighbourCell(row, column, edge))
      if (const OdTableVariant* held =
              findIn(neighbour->overrides, edgeProperty(0, oppositeEdge(edge))))
        return held->getCmColor();
  }
  OdInt32 rowKind = 0;
  const OdInt32 gridLine = gridLineOfEdge(row, column, edge, rowKind);
  return rowGridColor(gridLine, rowKind);
}

OdInt16 OdDbTableImpl::getEdgeLineWeight(OdInt32 row, OdInt32 column, OdInt32 edge) {
  const OdTableEntityCell* cell = getCell(row, column);
  // No such cell, or a value that is not a single edge, gives -2 rather than an exception.
  if (!cell || edgeOffset(edge) < 0)
    return -2;
  if (const OdTableVariant* own = findIn(cell->overrides, edgeProperty(1, edge)))
    return own->getInt16();
  if (cell->virtualEdgeFlags & edge) {
    if (const OdTableEntityCell* neighbour = getNeighbourCell(row, column, edge))
      if (const OdTableVariant* held =
              findIn(neighbour->overrides, edgeProperty(1, oppositeEdge(edge))))
        return held->getInt16();
  }
  OdInt32 rowKind = 0;
  const OdInt32 gridLine = gridLineOfEdge(row, column, edge, rowKind);
  return OdInt16(rowGridLineWeight(gridLine, rowKind));
}

OdInt32 OdDbTableImpl::getEdgeVisibility(OdInt32 row, OdInt32 column, OdInt32 edge) {
  const OdTableEntityCell* cell = getCell(row, column);
  if (!cell || edgeOffset(edge) < 0)
    return 0;
  // Turns the stored truth value into the number used by callers: true is 0 and false is 1, as in
  // rowGridVisibility.
  if (const OdTableVariant* own = findIn(cell->overrides, edgeProperty(2, edge)))
    return own->getBool() ? 0 : 1;
  if (cell->virtualEdgeFlags & edge) {
    if (const OdTableEntityCell* neighbour = getNeighbourCell(row, column, edge))
      if (const OdTableVariant* held =
              findIn(neighbour->overrides, edgeProperty(2, oppositeEdge(edge))))
        return held->getBool() ? 0 : 1;
  }
  OdInt32 rowKind = 0;
  const OdInt32 gridLine = gridLineOfEdge(row, column, edge, rowKind);
  return rowGridVisibility(gridLine, rowKind);
}

void OdDbTableImpl::setEdgeOverride(OdInt32 row, OdInt32 column, OdInt32 edge, OdInt32 kind,
                                    const OdTableVariant& value) {
  OdTableEntityCell* cell = getCell(row, column);
  if (!cell || edgeOffset(edge) < 0 || kind < 0 || kind > 2)
    throw OdError(eInvalidInput);
  const OdInt32 opposite = oppositeEdge(edge);
  // The neighbour already holds this edge, so the value is replaced there. Storing it here as well
  // would leave two values for one line. The flags already describe this arrangement and stay.
  if (holdsEdge(*cell, edge)) {
    if (OdTableEntityCell* neighbour = getNeighbourCell(row, column, edge))
      neighbour->setOverride(edgeProperty(kind, opposite), value);
    return;
  }
  // This cell becomes the holder. After setting the right edge of (0,0), cell (0,1) has its left
  // edge marked in both flag sets and the matching override bit, so a later change of its left
  // edge goes back to (0,0). At the grid's border there is no neighbour to mark.
  cell->setOverride(edgeProperty(kind, edge), value);
  cell->edgeFlags |= edge;
  if (OdTableEntityCell* neighbour = getNeighbourCell(row, column, edge)) {
    neighbour->edgeFlags |= opposite;
    neighbour->virtualEdgeFlags = OdUInt8(neighbour->virtualEdgeFlags | opposite);
    neighbour->overrideFlags |= propertyBit(edgeProperty(kind, opposite));
  }
}

// The counterpart of setEdgeOverride: it removes the value from whichever cell holds it. The edge
// flags remain, because another kind, such as the line weight, may still be stored for the same
// edge and would no longer be found from the other side.
void OdDbTableImpl::removeEdgeOverride(OdInt32 row, OdInt32 column, OdInt32 edge, OdInt32 kind) {
  OdTableEntityCell* cell = getCell(row, column);
  if (!cell || edgeOffset(edge) < 0 || kind < 0 || kind > 2)
    throw OdError(eInvalidInput);
  const OdInt32 opposite = oppositeEdge(edge);
  if (holdsEdge(*cell, edge)) {
    if (OdTableEntityCell* neighbour = getNeighbourCell(row, column, edge))
      neighbour->removeOverride(edgeProperty(kind, opposite));
    return;
  }
  cell->removeOverride(edgeProperty(kind, edge));
  // The neighbour's bit announced the value just removed, so it goes as well.
  if (OdTableEntityCell* neighbour = getNeighbourCell(row, column, edge))
    neighbour->overrideFlags &= ~propertyBit(edgeProperty(kind, opposite));
}

void OdDbTableImpl::setEdgeColor(OdInt32 row, OdInt32 column, OdInt32 edges,
                                 const OdCmColor& color) {
  if (!getCell(row, column))
    throw OdError(eInvalidInput);
  OdTableVariant value;
  value.setCmColor(color);
  // The inherited value is looked up separately for each edge, since the sides of one cell can lie
  // on different grid lines, such as an inside line on the left and the outer line on the right.
  // Where the colour equals it, the override is removed.
  for (const OdInt32 edge : kEdges) {
    if (!(edges & edge))
      continue;
    OdInt32 rowKind = 0;
    const OdInt32 gridLine = gridLineOfEdge(row, column, edge, rowKind);
    if (color == rowGridColor(gridLine, rowKind))
      removeEdgeOverride(row, column, edge, 0);
    else
      setEdgeOverride(row, column, edge, 0, value);
  }
}

void OdDbTableImpl::setEdgeLineWeight(OdInt32 row, OdInt32 column, OdInt32 edges,
                                      OdInt16 lineWeight) {
  if (!getCell(row, column))
    throw OdError(eInvalidInput);
  for (const OdInt32 edge : kEdges) {
    if (!(edges & edge))
      continue;
    OdInt32 rowKind = 0;
    const OdInt32 gridLine = gridLineOfEdge(row, column, edge, rowKind);
    // The comparison ignores what the neighbour holds; removing the override reaches the
    // neighbour's entry too, so the shared edge falls back to the inherited weight.
    if (lineWeight == rowGridLineWeight(gridLine, rowKind))
      removeEdgeOverride(row, column, edge, 1);
    else
      setEdgeOverride(row, column, edge, 1, OdTableVariant(lineWeight));
  }
}

void OdDbTableImpl::setEdgeVisibility(OdInt32 row, OdInt32 column, OdInt32 edges,
                                      OdInt32 visibility) {
  if (!getCell(row, column))
    throw OdError(eInvalidInput);
  for (const OdInt32 edge : kEdges) {
    if (!(edges & edge))
      continue;
    OdInt32 rowKind = 0;
    const OdInt32 gridLine = gridLineOfEdge(row, column, edge, rowKind);
    // Visibility is a number here but is stored as a truth value: 1 is stored as false and other
    // numbers as true. The getters turn it back, so 0 and 1 survive the round trip.
    if (visibility == rowGridVisibility(gridLine, rowKind))
      removeEdgeOverride(row, column, edge, 2);
    else
      setEdgeOverride(row, column, edge, 2, OdTableVariant(visibility != 1));
  }
}

// --- Merging, clearing, flags ---

void OdDbTableImpl::mergeEntityGridCells(OdUInt32 topRow, OdUInt32 bottomRow, OdUInt32 leftColumn,
                                         OdUInt32 rightColumn) {
  // Both ends of the range are inclusive. The test for counts of zero or less is needed because a
  // negative count cast to unsigned would let the bounds pass.
  if (topRow > bottomRow || leftColumn > rightColumn || bottomRow >= OdUInt32(m_rowCount) ||
      rightColumn >= OdUInt32(m_columnCount) || m_rowCount <= 0 || m_columnCount <= 0)
    throw OdError(eInvalidInput);
  const OdInt32 top = OdInt32(topRow);
  const OdInt32 bottom = OdInt32(bottomRow);
  const OdInt32 left = OdInt32(leftColumn);
  const OdInt32 right = OdInt32(rightColumn);
  // Every cell of the range must be in storage.
  if (!getCell(bottom, right) || !getCell(top, right) || !getCell(bottom, left))
    throw OdError(eInvalidInput);
  OdTableEntityCell* anchor = getCell(top, left);
  // A range cannot start in a cell that another range covers.
  if (!anchor || anchor->isMerged)
    throw OdError(eInvalidInput);
  // The anchor alone carries the size: rows 2 to 3 and columns 1 to 3 give height 2 and width 3.
  // findMergedRange relies on this to lead covered cells back to it.
  anchor->mergeHeight = bottomRow - topRow + 1;
  anchor->mergeWidth = rightColumn - leftColumn + 1;

  struct EdgeValues {
    OdCmColor color;
    OdInt16 lineWeight = 0;
    OdInt32 visibility = 0;
  };
  const auto valuesOf = [&](OdInt32 row, OdInt32 column, OdInt32 edge) {
    EdgeValues values;
    values.color = getEdgeColor(row, column, edge);
    values.lineWeight = getEdgeLineWeight(row, column, edge);
    values.visibility = getEdgeVisibility(row, column, edge);
    return values;
  };
  const auto apply = [&](OdInt32 row, OdInt32 column, OdInt32 edge, const EdgeValues& values) {
    setEdgeColor(row, column, edge, values.color);
    setEdgeLineWeight(row, column, edge, values.lineWeight);
    setEdgeVisibility(row, column, edge, values.visibility);
  };
  // Resetting the size matters when the cell was the anchor of an earlier range; otherwise it
  // would claim cells of its own inside the new one.
  const auto cover = [&](OdInt32 row, OdInt32 column) {
    OdTableEntityCell* cell = getCell(row, column);
    cell->mergeWidth = 1;
    cell->mergeHeight = 1;
    cell->isMerged = 1;
  };
  // The outline is read before the loops write to it. The top left cell supplies the top and left
  // edges, the top right cell the right one and the bottom left cell the bottom one; each value is
  // then carried along its whole side.
  const EdgeValues topValues = valuesOf(top, left, kOdTableEdgeTop);
  const EdgeValues leftValues = valuesOf(top, left, kOdTableEdgeLeft);
  const EdgeValues rightValues = valuesOf(top, right, kOdTableEdgeRight);
  const EdgeValues bottomValues = valuesOf(bottom, left, kOdTableEdgeBottom);
  for (OdInt32 column = left + 1; column <= right; ++column) {
    cover(top, column);
    apply(top, column, kOdTableEdgeTop, topValues);
  }
  // Starts below the top row, whose left and right edges are the source of the values. For a range
  // of one cell none of the loops runs, and the anchor stays 1 by 1.
  for (OdInt32 row = top + 1; row <= bottom; ++row) {
    apply(row, left, kOdTableEdgeLeft, leftValues);
    for (OdInt32 column = left; column <= right; ++column)
      cover(row, column);
    apply(row, right, kOdTableEdgeRight, rightValues);
  }
  // Skips the left column because the bottom values were read there. The edge setters do not look
  // at isMerged, so they work on covered cells too.
  for (OdInt32 column = left + 1; column <= right; ++column)
    apply(bottom, column, kOdTableEdgeBottom, bottomValues);
}

// Options 0 and 1 clear the table-level overrides with their flag words and leave the cells alone;
// 2 clears the cells' overrides and leaves the table level. Other values do nothing.
void OdDbTableImpl::clearOverrides(OdInt32 option) {
  if (option == 0 || option == 1) {
    m_overrideValues.clear();
    m_tableOverrideFlags = 0;
    m_borderColorOverrideFlags = 0;
    m_borderLineWeightOverrideFlags = 0;
    m_borderVisibilityOverrideFlags = 0;
    return;
  }
  if (option != 2)
    return;
  for (OdInt32 row = 0; row < m_rowCount; ++row) {
    for (OdInt32 column = 0; column < m_columnCount; ++column) {
      OdTableEntityCell* cell = getCell(row, column);
      if (!cell)
        continue;
      cell->overrides.clear();
      // The edge flags must go with the overrides: a flag left behind would send the next write to
      // the neighbour as if it still held the edge.
      cell->edgeFlags = 0;
      cell->virtualEdgeFlags = 0;
      cell->overrideFlags = 0;
    }
  }
}

// Converts the text cells in place from their narrow form. An empty grid throws. The first row
// sets the number of columns, and a shorter row is handled by the null that getCell returns.
void OdDbTableImpl::convertTextAfterLoad(const OdDbTable* table) {
  table->requireOpenForRead();
  const OdInt32 rows = OdInt32(m_cells.length());
  if (rows == 0)
    throw OdError(eInvalidIndex);
  OdDbDatabase* owning = database();
  const OdInt32 columns = OdInt32(m_cells[0].length());
  for (OdInt32 row = 0; row < rows; ++row) {
    for (OdInt32 column = 0; column < columns; ++column) {
      OdTableEntityCell* cell = getCell(row, column);
      OdString text;
      // Cells linked to a field are passed over, as are those whose value gives no string.
      if (!cell || cell->cellKind != kOdTableCellKindText || !cell->objectId.isNull() ||
          !cell->value.getString(text))
        continue;
      try {
        // Done cell by cell because the text style takes part in the conversion and may differ
        // between cells. An OdError in one cell does not stop the others.
        const OdString wide = oddbConvertMTextFromNarrow(text, owning, cellTextStyle(row, column));
        cell->value.setString(wide);
      } catch (const OdError&) {
        // The cell keeps the text it has.
      }
    }
  }
}

// Resets the cells' override flags and enters just the bits for edges whose value a neighbour
// holds. The bits for a cell's own overrides are missing afterwards, so the caller has to add
// them, as rebuildOverrideFlags does. The edge flags are read and not changed.
void OdDbTableImpl::refreshVirtualEdgeFlags() {
  const OdInt32 rows = OdInt32(m_cells.length());
  const OdInt32 columns = rows > 0 ? OdInt32(m_cells[0].length()) : 0;
  for (OdInt32 row = 0; row < rows; ++row) {
    for (OdInt32 column = 0; column < columns; ++column) {
      OdTableEntityCell* cell = getCell(row, column);
      if (!cell)
        continue;
      cell->overrideFlags = 0;
      for (const OdInt32 edge : kEdges) {
        if (!holdsEdge(*cell, edge))
          continue;
        const OdTableEntityCell* neighbour = getNeighbourCell(row, column, edge);
        if (!neighbour)
          continue;
        for (OdInt32 kind = 0; kind < 3; ++kind) {
          // The neighbour is searched by its own side, but the bit set is this cell's: a right
          // colour stored in the cell to the left marks the left colour here.
          if (findIn(neighbour->overrides, edgeProperty(kind, oppositeEdge(edge))))
            cell->overrideFlags |= propertyBit(edgeProperty(kind, edge));
        }
      }
    }
  }
}
