// The upkeep of the entity grid's override lists: plain set and remove, the table-level setters
// that store a value only where it differs from the table style, the pruning of row-kind
// overrides no row shows, and the table geometry object carried for older releases.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdDbTableGeometry.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <initializer_list>

namespace {

// Keeps the entity grid's override lists short. The table-level setters compare a value with the
// table style and either drop the override or store it, through the same set and remove helpers
// that serve the cells. pruneRowKindOverrides then clears entries by property number, using
// isOfRowKind to tell which row kind a number belongs to. createTableGeometry stands apart and
// makes the geometry object that the round-trip writer files with the table.
constexpr double kMarginTolerance = 1e-10;

// The table-level properties of a row kind (0 title, 1 header, 2 data): its six row properties
// and its grid colours, lineweights and visibilities.
bool isOfRowKind(OdInt32 property, OdInt32 kindIndex) {
  for (const OdInt32 base :
       {kOdTablePropGridColor, kOdTablePropGridLineWeight, kOdTablePropGridVisibility}) {
    // Each of the three grid groups holds six numbers per kind, kind after kind: header, kind 1,
    // owns base + 6 to base + 11.
    const OdInt32 first = base + 6 * kindIndex;
    if (property >= first && property < first + 6)
      return true;
  }
  if (property < kOdTablePropTitleTextColor || property > kOdTablePropDataDataFormat)
    return false;
  // The row properties interleave the kinds instead, three numbers per property, so an offset of 4
  // gives 4 % 3 = 1, a header property.
  return (property - kOdTablePropTitleTextColor) % 3 == kindIndex;
}

} // namespace

void OdTableEntityCell::setOverride(OdInt32 property, const OdTableVariant& value) {
  setPropertyOverride(overrides, property, value);
}

void OdTableEntityCell::removeOverride(OdInt32 property) {
  removePropertyOverride(overrides, property);
}

void OdDbTableImpl::setTableOverride(OdInt32 property, const OdTableVariant& value) {
  setPropertyOverride(m_overrideValues, property, value);
}

void OdDbTableImpl::removeTableOverride(OdInt32 property) {
  removePropertyOverride(m_overrideValues, property);
}

void OdDbTableImpl::setTitleSuppressedOverride(bool suppressed) {
  // A value equal to the style's leaves no entry, and an older entry is taken out.
  if (suppressed == tableStyle()->isTitleSuppressed())
    removeTableOverride(kOdTablePropTitleSuppressed);
  else
    setTableOverride(kOdTablePropTitleSuppressed, OdTableVariant(suppressed));
}

void OdDbTableImpl::setHeaderSuppressedOverride(bool suppressed) {
  if (suppressed == tableStyle()->isHeaderSuppressed())
    removeTableOverride(kOdTablePropHeaderSuppressed);
  else
    setTableOverride(kOdTablePropHeaderSuppressed, OdTableVariant(true));
}

void OdDbTableImpl::setFlowDirectionOverride(OdInt16 direction) {
  // Anything but 0 or 1 is refused before the style or the list is touched.
  if (direction != 0 && direction != 1)
    throw OdError(eInvalidInput);
  if (direction == OdInt32(tableStyle()->flowDirection()))
    removeTableOverride(kOdTablePropFlowDirection);
  else
    setTableOverride(kOdTablePropFlowDirection, OdTableVariant(direction));
}

void OdDbTableImpl::setHorzCellMarginOverride(double margin) {
  // Written as a negated comparison so that NaN is refused along with negative margins.
  if (!(margin >= 0.0))
    throw OdError(eInvalidInput);
  // Margins within 1e-10 of the style's count as equal, so rounding noise does not create an
  // override.
  if (std::fabs(margin - tableStyle()->horizontalCellMargin()) <= kMarginTolerance)
    removeTableOverride(kOdTablePropHorzCellMargin);
  else
    setTableOverride(kOdTablePropHorzCellMargin, OdTableVariant(margin));
}

void OdDbTableImpl::setVertCellMarginOverride(double margin) {
  if (!(margin >= 0.0))
    throw OdError(eInvalidInput);
  if (std::fabs(margin - tableStyle()->verticalCellMargin()) <= kMarginTolerance)
    removeTableOverride(kOdTablePropVertCellMargin);
  else
    setTableOverride(kOdTablePropVertCellMargin, OdTableVariant(margin));
}

void OdDbTableImpl::pruneRowKindOverrides() {
  const auto removeKind = [this](OdInt32 kindIndex) {
    // The walk runs backwards because removeAt shifts the later entries down, and those have been
    // visited already. The test before the decrement keeps the unsigned index from wrapping on an
    // empty list.
    for (OdUInt32 i = m_overrideValues.length(); i-- > 0;)
      if (isOfRowKind(m_overrideValues[i].property, kindIndex))
        m_overrideValues.removeAt(i);
  };
  // Both states are read before anything is removed, so the later tests do not depend on the
  // earlier removals.
  const bool title = tableTitleSuppressed();
  const bool header = tableHeaderSuppressed();
  if (title)
    removeKind(0);
  if (header)
    removeKind(1);
  // With exactly two rows and neither label suppressed, title and header take both rows and no
  // data row is left.
  if (m_rowCount == 2 && !title && !header)
    removeKind(2);
}

void OdDbTableImpl::createTableGeometry() {
  // Any id already held ends the call, even one whose object no longer opens, so a caller that
  // wants a new geometry must clear the id first.
  if (!m_geometryObjectId.isNull())
    return;
  OdDbDatabase* owning = database();
  if (!owning)
    throw OdError(eNoDatabase);
  const OdDbTableGeometryPtr geometry = OdDbTableGeometry::createObject();
  geometry->setSize(m_rowCount, m_columnCount);
  m_geometryObjectId = owning->addObject(geometry.get());
}
