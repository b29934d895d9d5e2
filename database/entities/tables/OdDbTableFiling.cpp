// The table entity's DWG fields: after the block reference's, the entity grid with its cells and
// overrides up to AC1021, the table content inline with the reserved fields and the break data
// from AC1024 on.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableContentImpl.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

// The last release code of the legacy layout, the last that files a plain cell's text, and the
// last that files `reservedFlag` instead of `reservedLongB`.
constexpr OdInt32 kLastLegacyCode = OdDb::kAC1021;
constexpr OdInt32 kLastTextCode = OdDb::kAC1018b;
constexpr OdInt32 kLastReservedFlagCode = OdDb::kAC1024;
// The override bits filed for a cell up to kLastTextCode.
constexpr OdUInt32 kOldCellOverrideMask = 0x3FFFF;

// The override bits of each edge (colour, lineweight, visibility): top, right, bottom, left.
constexpr OdUInt32 kEdgeOverrideBits[4] = {0x4440, 0x8880, 0x11100, 0x22200};

// The least bits a filed item can take: a bit-coded double or int32 of a fixed value takes 2, a
// vector 6.
constexpr OdUInt32 kMinDoubleBits = 2;
// The sum of the fields at the head of a cell at their smallest: kind 2, edge flags 8, two
// booleans 1 each, the two merge spans 2 each and rotation 2, which makes 18.
constexpr OdUInt32 kMinCellBits = 18;
constexpr OdUInt32 kMinAttributeBits = 4;
// Holds for both kinds of break entry: a height entry is a vector, a double and an int32 (6 + 2 +
// 2), a row range a vector and two int32 (6 + 2 + 2).
constexpr OdUInt32 kMinBreakEntryBits = 10;

// The cast is unchecked and callers use the result at once, so the table must already own its
// content object before any field is read. The result is not const even for a const table; the
// writer only files from it.
OdDbTableContentImpl* contentImplOf(const OdDbTableImpl* impl) {
  return static_cast<OdDbTableContentImpl*>(OdDbObjectImpl::getImpl(impl->m_content.get()));
}

// The value of a property the writer needs; a missing entry fails as an index out of range.
const OdTableVariant& requiredValue(const OdTablePropertyOverrides& overrides, OdInt32 property) {
  const OdInt32 index = findPropertyOverride(overrides, property);
  // The reference returned points into the override list, so it must be used before the list is
  // changed.
  if (index < 0)
    throw OdError(eInvalidIndex);
  return overrides[OdUInt32(index)].value;
}

void writeColor(OdDbDwgFiler* filer, const OdTableVariant& value) {
  value.getCmColor().dwgOutFullColor(filer);
}

OdTableVariant readColor(OdDbDwgFiler* filer) {
  OdCmColor color;
  color.dwgInFullColor(filer);
  OdTableVariant value;
  value.setCmColor(color);
  return value;
}

// Takes an id that is already read, so that the caller chooses the kind of handle to read.
OdTableVariant readId(const OdDbObjectId& id) {
  OdTableVariant value;
  value.setObjectId(id);
  return value;
}

// Visibility is held as "shown" and filed as 1 hidden, 0 shown.
void writeVisibility(OdDbDwgFiler* filer, const OdTableVariant& value) {
  filer->writeInt16(value.getBool() ? 0 : 1);
}

OdTableVariant readVisibility(OdDbDwgFiler* filer) {
  // Only 0 reads as shown; any other number reads as hidden and would be filed again as 1.
  return OdTableVariant(filer->readInt16() == 0);
}

// ---------------------------------------------------------------------------------------------
// Cells

OdTableVariant readCellValue(OdDbDwgFiler* filer, OdInt32 bit) {
  // `bit` is both the position in the cell's override word and the offset of the property from
  // kOdTablePropCellAlignment. The type read for each bit must be the one writeCellValue files, or
  // all that follows in the record is read out of step.
  switch (bit) {
  case 0:
    return OdTableVariant(filer->readInt16());
  case 1:
    return OdTableVariant(filer->readBool());
  case 2:
  case 3:
    return readColor(filer);
  case 4:
    return readId(filer->readHardPointerId());
  case 5:
    return OdTableVariant(filer->readDouble());
  default:
    break;
  }
  // Bits 6 to 9 are edge colours, 10 to 13 lineweights and 14 to 17 visibilities. Bit 13 gives (13
  // - 6) / 4 = 1, a lineweight; bit 16 gives 10 / 4 = 2, a visibility.
  const OdInt32 kind = (bit - 6) / 4;
  if (kind == 0)
    return readColor(filer);
  if (kind == 1)
    return OdTableVariant(filer->readInt16());
  return readVisibility(filer);
}

// The mirror of readCellValue: a change to the type of a bit has to be made in both.
void writeCellValue(OdDbDwgFiler* filer, OdInt32 bit, const OdTableVariant& value) {
  switch (bit) {
  case 0:
    filer->writeInt16(value.getInt16());
    return;
  case 1:
    filer->writeBool(value.getBool());
    return;
  case 2:
  case 3:
    writeColor(filer, value);
    return;
  case 4:
    filer->writeHardPointerId(value.getObjectId());
    return;
  case 5:
    filer->writeDouble(value.getDouble());
    return;
  default:
    break;
  }
  const OdInt32 kind = (bit - 6) / 4;
  if (kind == 0)
    writeColor(filer, value);
  else if (kind == 1)
    filer->writeInt16(value.getInt16());
  else
    writeVisibility(filer, value);
}

// The bit of an edge value: colour, lineweight and visibility of the edge in that order.
constexpr OdInt32 edgeBit(OdInt32 kind, OdInt32 edge) {
  // The result agrees with kEdgeOverrideBits: the right edge (1) has bits 7, 11 and 15, which
  // together are 0x8880.
  return 6 + 4 * kind + edge;
}

// A file filer writes a plain cell's text in the narrow form of the release.
OdString filedCellText(const OdTableEntityCell& cell, OdDbDwgFiler* filer, OdDbDatabase* database) {
  const OdString text = OdDbTableImpl::cellShownText(cell);
  // Other filers get the text unconverted, so an undo or a copy does not lose characters to the
  // narrow form.
  if (text.isEmpty() || filer->filerType() != OdDb::kFileFiler)
    return text;
  OdDbObjectId style;
  // The cell's own text style, if it overrides one, goes into the conversion; otherwise the style
  // id stays null.
  const OdInt32 index = findPropertyOverride(cell.overrides, kOdTablePropCellTextStyle);
  if (index >= 0)
    style = cell.overrides[OdUInt32(index)].value.getObjectId();
  return OdString(oddbConvertToNarrowText(text, database, style));
}

// Files the cell in exactly the order readCell takes it. The cell itself is not changed: whatever
// the release cannot hold is dropped from local copies only.
void writeCell(OdDbDwgFiler* filer, const OdTableEntityCell& cell, OdDbDatabase* database) {
  const OdInt32 version = filer->dwgVersion();
  filer->writeInt16(OdInt16(cell.cellKind));
  filer->writeUInt8(OdUInt8(cell.edgeFlags & 0xFF));
  filer->writeBool(cell.isMerged != 0);
  filer->writeBool(cell.autoFit != 0);
  filer->writeInt32(OdInt32(cell.mergeWidth));
  filer->writeInt32(OdInt32(cell.mergeHeight));
  filer->writeDouble(cell.rotation);
  if (cell.cellKind == kOdTableCellKindText) {
    filer->writeHardPointerId(cell.objectId);
    // Plain text is filed here only when no object supplies the text and the release is old
    // enough; later releases carry it in the value at the end of the cell.
    if (cell.objectId.isNull() && version <= kLastTextCode)
      filer->writeString(filedCellText(cell, filer, database));
  } else if (cell.cellKind == kOdTableCellKindBlock) {
    filer->writeHardPointerId(cell.objectId);
    filer->writeDouble(cell.blockScale);
    // The count and the entries follow only when this boolean is true, so an empty list costs one
    // bit.
    const bool attributes = !cell.attributes.isEmpty();
    filer->writeBool(attributes);
    if (attributes) {
      filer->writeInt16(OdInt16(cell.attributes.length()));
      for (const OdTableEntityCellAttribute& attribute : cell.attributes) {
        filer->writeSoftPointerId(attribute.attributeDefinitionId);
        filer->writeInt16(attribute.index);
        filer->writeString(attribute.text);
      }
    }
  }
  // A cell read with an override block whose word was 0 is filed with such a block again, because
  // readCell notes that case in overrideBlockFiled.
  const bool hasOverrides = cell.overrideFlags != 0 || cell.overrideBlockFiled != 0;
  filer->writeBool(hasOverrides);
  if (hasOverrides) {
    // Bits are cleared in this copy, so saving to an old release leaves the cell's own overrides
    // whole.
    OdUInt32 flags = cell.overrideFlags;
    if (version <= kLastTextCode)
      flags &= kOldCellOverrideMask;
    // An edge value the list lacks is not filed, and neither is its bit, so that a reader stays
    // in step with the record.
    const OdUInt32 edges = OdDbTableImpl::filedEdgeBits(cell, flags);
    for (OdInt32 bit = 6; bit < 18; ++bit) {
      if ((edges & (1u << bit)) != 0 &&
          findPropertyOverride(cell.overrides, kOdTablePropCellAlignment + bit) < 0)
        flags &= ~(1u << bit);
    }
    // The word may still hold bits of edges that filedEdgeBits leaves out. That does no harm to
    // the order, since the reader applies the same function to the same word, edge flags and
    // virtual edge flags.
    filer->writeInt32(OdInt32(flags));
    // Has to come before the edge values, because the reader needs it to work out which of them
    // are present.
    filer->writeUInt8(cell.virtualEdgeFlags);
    // A set bit among these six with no entry in the list makes requiredValue throw, whereas an
    // edge bit without a value has been cleared above.
    for (OdInt32 bit = 0; bit < 6; ++bit) {
      if ((flags & (1u << bit)) != 0)
        writeCellValue(filer, bit, requiredValue(cell.overrides, kOdTablePropCellAlignment + bit));
    }
    // Worked out again because bits may have been cleared from `flags` since `edges` was taken.
    const OdUInt32 filed = OdDbTableImpl::filedEdgeBits(cell, flags);
    // Values go edge by edge, not in bit order: with all of them set the order is 6, 10, 14 for
    // the top, then 7, 11, 15 for the right, and so on.
    for (OdInt32 edge = 0; edge < 4; ++edge) {
      for (OdInt32 kind = 0; kind < 3; ++kind) {
        const OdInt32 bit = edgeBit(kind, edge);
        if ((filed & (1u << bit)) != 0)
          writeCellValue(filer, bit,
                         requiredValue(cell.overrides, kOdTablePropCellAlignment + bit));
      }
    }
  }
  // The value follows for every kind of cell, block cells included, so this test stands outside
  // the branches on the kind.
  if (version > kLastTextCode) {
    filer->writeInt32(cell.valueFlags);
    cell.value.dwgOutFields(filer);
  }
}

// The mirror of writeCell. The version, the kind and the flags read so far decide which fields
// come next, so no read can be moved or left out.
void readCell(OdDbDwgFiler* filer, OdTableEntityCell& cell) {
  const OdInt32 version = filer->dwgVersion();
  cell.cellKind = filer->readInt16();
  cell.edgeFlags = filer->readUInt8();
  cell.isMerged = filer->readBool() ? 1 : 0;
  cell.autoFit = filer->readBool() ? 1 : 0;
  // A negative span turns into a very large unsigned one here; readLegacy cuts it to the grid
  // right after the cell is read.
  cell.mergeWidth = OdUInt32(filer->readInt32());
  cell.mergeHeight = OdUInt32(filer->readInt32());
  cell.rotation = filer->readDouble();
  if (cell.cellKind == kOdTableCellKindText) {
    cell.objectId = filer->readHardPointerId();
    if (cell.objectId.isNull() && version <= kLastTextCode)
      cell.value.setString(filer->readString());
  } else if (cell.cellKind == kOdTableCellKindBlock) {
    cell.objectId = filer->readHardPointerId();
    cell.blockScale = filer->readDouble();
    cell.attributes.clear();
    if (filer->readBool()) {
      // The count goes through checkedCount with the least size of an entry before the array is
      // sized by it.
      const OdUInt32 count = filer->checkedCount(filer->readInt16(), kMinAttributeBits);
      cell.attributes.resize(count);
      for (OdTableEntityCellAttribute& attribute : cell.attributes) {
        attribute.attributeDefinitionId = filer->readSoftPointerId();
        attribute.index = filer->readInt16();
        attribute.text = filer->readString();
      }
    }
  }
  cell.overrideBlockFiled = 0;
  if (filer->readBool()) {
    cell.overrideFlags = OdUInt32(filer->readInt32());
    // Remembers a block that was present but empty, which a zero word alone could not tell from no
    // block at all.
    cell.overrideBlockFiled = cell.overrideFlags == 0 ? 1 : 0;
    cell.virtualEdgeFlags = filer->readUInt8();
    for (OdInt32 bit = 0; bit < 6; ++bit) {
      if ((cell.overrideFlags & (1u << bit)) != 0)
        setPropertyOverride(cell.overrides, kOdTablePropCellAlignment + bit,
                            readCellValue(filer, bit));
    }
    // Needs edgeFlags, overrideFlags and virtualEdgeFlags, all of which are read by now. The loops
    // below must keep the writer's order, edge outside and kind inside.
    const OdUInt32 filed = OdDbTableImpl::filedEdgeBits(cell, cell.overrideFlags);
    for (OdInt32 edge = 0; edge < 4; ++edge) {
      for (OdInt32 kind = 0; kind < 3; ++kind) {
        const OdInt32 bit = edgeBit(kind, edge);
        if ((filed & (1u << bit)) != 0)
          setPropertyOverride(cell.overrides, kOdTablePropCellAlignment + bit,
                              readCellValue(filer, bit));
      }
    }
  } else {
    cell.overrideFlags = 0;
  }
  if (version > kLastTextCode) {
    cell.valueFlags = filer->readInt32();
    // The value reports failure by a result code, which is turned into an exception so that it
    // stops the whole read like the other errors here.
    const OdResult result = cell.value.dwgInFields(filer);
    if (result != eOk)
      throw OdError(result);
  }
}

// ---------------------------------------------------------------------------------------------
// Table overrides

// The kind of value of table-level property `property` (1 to 26).
enum class TableValueKind { kBool, kNone, kInt16, kDouble, kColor, kId, kFormat };

// The tests rely on the numeric order of the property constants and on their own order: the single
// properties are picked out before the range of margins they would otherwise fall into, and each
// later test takes what the earlier ones left.
TableValueKind tableValueKind(OdInt32 property) {
  if (property == kOdTablePropTitleSuppressed)
    return TableValueKind::kBool;
  if (property == kOdTablePropHeaderSuppressed)
    return TableValueKind::kNone;
  if (property == kOdTablePropFlowDirection)
    return TableValueKind::kInt16;
  if (property <= kOdTablePropVertCellMargin)
    return TableValueKind::kDouble;
  if (property < kOdTablePropTitleFillNone ||
      (property >= kOdTablePropTitleFillColor && property < kOdTablePropTitleAlignment))
    return TableValueKind::kColor;
  // The fill colours were taken by the test above, so what is left below them are the "fill none"
  // switches.
  if (property < kOdTablePropTitleFillColor)
    return TableValueKind::kBool;
  if (property < kOdTablePropTitleTextStyle)
    return TableValueKind::kInt16;
  if (property < kOdTablePropTitleTextHeight)
    return TableValueKind::kId;
  if (property < kOdTablePropTitleDataFormat)
    return TableValueKind::kDouble;
  return TableValueKind::kFormat;
}

// Files a boolean, then the word, then one value for each set bit in rising order. Bit n stands
// for property n + 1, so bit 0 is property 1 and the last bit visited is
// kOdTablePropDataDataFormat itself.
void writeTableOverrides(OdDbDwgFiler* filer, const OdDbTableImpl* impl) {
  const OdUInt32 flags = OdUInt32(impl->m_tableOverrideFlags);
  filer->writeBool(flags != 0);
  if (flags == 0)
    return;
  // The whole word is filed, even with format bits whose values an old release does not get; the
  // reader skips the same ones by the same version test.
  filer->writeInt32(OdInt32(flags));
  const bool withFormats = filer->dwgVersion() > kLastTextCode;
  for (OdInt32 bit = 0; bit < kOdTablePropDataDataFormat; ++bit) {
    if ((flags & (1u << bit)) == 0)
      continue;
    const OdInt32 property = bit + 1;
    const TableValueKind kind = tableValueKind(property);
    // Skipped before requiredValue is called, so a property that files no value cannot fail for
    // lack of an entry.
    if (kind == TableValueKind::kNone || (kind == TableValueKind::kFormat && !withFormats))
      continue;
    const OdTableVariant& value = requiredValue(impl->m_overrideValues, property);
    switch (kind) {
    case TableValueKind::kBool:
      filer->writeBool(value.getBool());
      break;
    case TableValueKind::kInt16:
      filer->writeInt16(value.getInt16());
      break;
    case TableValueKind::kDouble:
      filer->writeDouble(value.getDouble());
      break;
    case TableValueKind::kColor:
      writeColor(filer, value);
      break;
    case TableValueKind::kId:
      filer->writeHardPointerId(value.getObjectId());
      break;
    case TableValueKind::kFormat: {
      OdInt32 dataType = 0;
      OdInt32 unitType = 0;
      OdString format;
      value.getDataTypeRecord(dataType, unitType, format);
      filer->writeInt32(dataType);
      filer->writeInt32(unitType);
      filer->writeString(format);
      break;
    }
    case TableValueKind::kNone:
      break;
    }
  }
}

void readTableOverrides(OdDbDwgFiler* filer, OdDbTableImpl* impl) {
  if (!filer->readBool()) {
    // The grid overrides live in this same list, so they and their three words are cleared too.
    // This read must therefore come before the grid blocks, which put their own entries back.
    impl->m_overrideValues.clear();
    impl->m_tableOverrideFlags = 0;
    impl->m_borderColorOverrideFlags = 0;
    impl->m_borderLineWeightOverrideFlags = 0;
    impl->m_borderVisibilityOverrideFlags = 0;
    return;
  }
  impl->m_tableOverrideFlags = filer->readInt32();
  const OdUInt32 flags = OdUInt32(impl->m_tableOverrideFlags);
  const bool withFormats = filer->dwgVersion() > kLastTextCode;
  for (OdInt32 bit = 0; bit < kOdTablePropDataDataFormat; ++bit) {
    if ((flags & (1u << bit)) == 0)
      continue;
    const OdInt32 property = bit + 1;
    OdTableVariant value;
    switch (tableValueKind(property)) {
    case TableValueKind::kBool:
      value = OdTableVariant(filer->readBool());
      break;
    case TableValueKind::kNone:
      // No value is filed for this property: the set bit by itself means true.
      value = OdTableVariant(true);
      break;
    case TableValueKind::kInt16:
      value = OdTableVariant(filer->readInt16());
      break;
    case TableValueKind::kDouble:
      value = OdTableVariant(filer->readDouble());
      break;
    case TableValueKind::kColor:
      value = readColor(filer);
      break;
    case TableValueKind::kId:
      value = readId(filer->readHardPointerId());
      break;
    case TableValueKind::kFormat: {
      // The `continue` belongs to the loop, not the switch: it goes on to the next bit without
      // reading anything or adding an entry.
      if (!withFormats)
        continue;
      const OdInt32 dataType = filer->readInt32();
      const OdInt32 unitType = filer->readInt32();
      value.setFormatData(dataType, unitType, filer->readString());
      break;
    }
    }
    setPropertyOverride(impl->m_overrideValues, property, value);
  }
}

// The grid blocks: colour, lineweight and visibility (kind 0, 1, 2) of properties base + k.
constexpr OdInt32 kGridBases[3] = {kOdTablePropGridColor, kOdTablePropGridLineWeight,
                                   kOdTablePropGridVisibility};

// Returns a reference, so that readGridOverrides can store the word through it and both directions
// choose the member in one place.
OdInt32& gridFlags(OdDbTableImpl* impl, OdInt32 kind) {
  return kind == 0 ? impl->m_borderColorOverrideFlags
                   : (kind == 1 ? impl->m_borderLineWeightOverrideFlags
                                : impl->m_borderVisibilityOverrideFlags);
}

void writeGridOverrides(OdDbDwgFiler* filer, const OdDbTableImpl* impl, OdInt32 kind) {
  // The const is cast away only to share gridFlags; the word is copied at once and the table is
  // not changed.
  const OdUInt32 flags = OdUInt32(gridFlags(const_cast<OdDbTableImpl*>(impl), kind));
  filer->writeBool(flags != 0);
  if (flags == 0)
    return;
  filer->writeInt32(OdInt32(flags));
  // Only the low 18 bits have values. Bit k belongs to the property at the kind's base plus k, so
  // bit 4 of kind 1 is kOdTablePropGridLineWeight + 4.
  for (OdInt32 bit = 0; bit < 18; ++bit) {
    if ((flags & (1u << bit)) == 0)
      continue;
    const OdTableVariant& value = requiredValue(impl->m_overrideValues, kGridBases[kind] + bit);
    if (kind == 0)
      writeColor(filer, value);
    else if (kind == 1)
      filer->writeInt16(value.getInt16());
    else
      writeVisibility(filer, value);
  }
}

void readGridOverrides(OdDbDwgFiler* filer, OdDbTableImpl* impl, OdInt32 kind) {
  if (!filer->readBool())
    return;
  OdInt32& word = gridFlags(impl, kind);
  word = filer->readInt32();
  for (OdInt32 bit = 0; bit < 18; ++bit) {
    if ((OdUInt32(word) & (1u << bit)) == 0)
      continue;
    OdTableVariant value;
    if (kind == 0)
      value = readColor(filer);
    else if (kind == 1)
      value = OdTableVariant(filer->readInt16());
    else
      value = readVisibility(filer);
    setPropertyOverride(impl->m_overrideValues, kGridBases[kind] + bit, value);
  }
}

// ---------------------------------------------------------------------------------------------
// The two layouts

void writeLegacy(OdDbDwgFiler* filer, const OdDbTableImpl* impl, OdDbDatabase* database) {
  // Only the low 16 bits of the flags are carried by this layout.
  filer->writeInt16(OdInt16(impl->m_tableValueFlags & 0xFFFF));
  filer->writeHardPointerId(impl->m_tableStyleId);
  filer->writeVector3d(impl->m_horizontalDirection);
  // Columns are counted before rows. The loops below index the arrays by these counts, so widths,
  // heights and cells must match them; writeMemoryState tests this with gridIsWhole before it
  // calls here.
  filer->writeInt32(impl->m_columnCount);
  filer->writeInt32(impl->m_rowCount);
  for (OdInt32 column = 0; column < impl->m_columnCount; ++column)
    filer->writeDouble(impl->m_columnWidths[OdUInt32(column)]);
  for (OdInt32 row = 0; row < impl->m_rowCount; ++row)
    filer->writeDouble(impl->m_rowHeights[OdUInt32(row)]);
  for (OdInt32 row = 0; row < impl->m_rowCount; ++row) {
    const OdArray<OdTableEntityCell>& cells = impl->m_cells[OdUInt32(row)];
    for (OdInt32 column = 0; column < impl->m_columnCount; ++column)
      writeCell(filer, cells[OdUInt32(column)], database);
  }
  writeTableOverrides(filer, impl);
  for (OdInt32 kind = 0; kind < 3; ++kind)
    writeGridOverrides(filer, impl, kind);
}

void readLegacy(OdDbDwgFiler* filer, OdDbTableImpl* impl) {
  impl->m_tableValueFlags = filer->readInt16();
  impl->m_tableStyleId = filer->readHardPointerId();
  // The content uses the same style until the grid is converted into it.
  contentImplOf(impl)->m_tableStyleId = impl->m_tableStyleId;
  impl->m_horizontalDirection = filer->readVector3d();
  // Both counts are checked before any array is sized. Their product is then checked in 64 bits,
  // as 70000 by 70000 is 4900000000 and would not fit in 32.
  const OdUInt32 columns = filer->checkedCount(filer->readInt32(), kMinDoubleBits);
  const OdUInt32 rows = filer->checkedCount(filer->readInt32(), kMinDoubleBits);
  // Every cell is still to come.
  filer->checkedCount(OdInt64(columns) * rows, kMinCellBits);
  impl->m_columnCount = OdInt32(columns);
  impl->m_rowCount = OdInt32(rows);
  impl->m_columnWidths.resize(columns);
  for (double& width : impl->m_columnWidths)
    width = filer->readDouble();
  impl->m_rowHeights.resize(rows);
  for (double& height : impl->m_rowHeights)
    height = filer->readDouble();
  // Cleared first, so that no cell of an earlier grid, with its overrides, is kept and read over.
  impl->m_cells.clear();
  impl->m_cells.resize(rows);
  for (OdUInt32 r = 0; r < rows; ++r) {
    OdArray<OdTableEntityCell>& cells = impl->m_cells[r];
    cells.resize(columns);
    for (OdUInt32 c = 0; c < columns; ++c) {
      OdTableEntityCell& cell = cells[c];
      readCell(filer, cell);
      // A span past the grid (a damaged record) ends at its edge.
      cell.mergeHeight = std::min(cell.mergeHeight, rows - r);
      // In a grid of 5 columns, a cell in column 3 with a filed width of 4 keeps min(4, 5 - 3) =
      // 2.
      cell.mergeWidth = std::min(cell.mergeWidth, columns - c);
    }
  }
  // The table overrides come first: without any, this call empties the list that the grid blocks
  // then fill.
  readTableOverrides(filer, impl);
  for (OdInt32 kind = 0; kind < 3; ++kind)
    readGridOverrides(filer, impl, kind);
}

// Takes no cells or overrides from the entity grid: the content object files itself in the middle
// of the record, between the reserved fields and the direction and break data.
void writeContentLayout(OdDbDwgFiler* filer, const OdDbTableImpl* impl) {
  filer->writeUInt8(impl->m_reservedByte);
  filer->writeSoftPointerId(impl->m_reservedObjectId);
  filer->writeInt32(impl->m_reservedLongA);
  if (filer->dwgVersion() <= kLastReservedFlagCode)
    filer->writeBool(impl->m_reservedFlag);
  else
    filer->writeInt32(impl->m_reservedLongB);
  contentImplOf(impl)->dwgOutContent(filer, true);
  filer->writeInt16(impl->m_reservedShort);
  filer->writeVector3d(impl->m_horizontalDirection);
  const OdTableBreakData& breaks = impl->m_breakData;
  const bool hasBreakData = impl->holdsBreakData();
  filer->writeInt32(hasBreakData ? 1 : 0);
  if (!hasBreakData) {
    // Without break data the record still holds one row range: a count of 1, a zero position,
    // first row 0 and the last row. A table of 5 rows files the range 0 to 4.
    filer->writeInt32(1);
    filer->writeVector3d(OdGeVector3d());
    filer->writeInt32(0);
    filer->writeInt32(impl->m_content->numRows() - 1);
    return;
  }
  filer->writeInt32(breaks.breakOptions);
  filer->writeInt32(breaks.breakFlowDirection);
  filer->writeDouble(breaks.breakSpacing);
  filer->writeInt32(breaks.breakReservedA);
  filer->writeInt32(breaks.breakReservedB);
  filer->writeInt32(OdInt32(breaks.breakHeights.length()));
  for (const OdTableBreakHeight& entry : breaks.breakHeights) {
    // Positions are filed as vectors from the origin; the reader adds them to the origin to get
    // the points back.
    filer->writeVector3d(entry.position.asVector());
    filer->writeDouble(entry.height);
    filer->writeInt32(entry.flags);
  }
  filer->writeInt32(OdInt32(breaks.breakRowRanges.length()));
  for (const OdTableBreakRowRange& range : breaks.breakRowRanges) {
    filer->writeVector3d(range.position.asVector());
    filer->writeInt32(range.firstRow);
    filer->writeInt32(range.lastRow);
  }
}

void readContentLayout(OdDbDwgFiler* filer, OdDbTableImpl* impl) {
  impl->m_reservedByte = filer->readUInt8();
  impl->m_reservedObjectId = filer->readSoftPointerId();
  impl->m_reservedLongA = filer->readInt32();
  if (filer->dwgVersion() <= kLastReservedFlagCode)
    impl->m_reservedFlag = filer->readBool();
  else
    impl->m_reservedLongB = filer->readInt32();
  contentImplOf(impl)->dwgInContent(filer, true);
  // This layout has no style field of its own outside the content, so the entity takes over the
  // style the content has just read.
  impl->m_tableStyleId = impl->m_content->tableStyle();
  impl->m_reservedShort = filer->readInt16();
  impl->m_horizontalDirection = filer->readVector3d();
  OdTableBreakData& breaks = impl->m_breakData;
  impl->m_hasBreakData = filer->readInt32();
  if (impl->m_hasBreakData != 0) {
    breaks.breakOptions = filer->readInt32();
    breaks.breakFlowDirection = filer->readInt32();
    breaks.breakSpacing = filer->readDouble();
    breaks.breakReservedA = filer->readInt32();
    breaks.breakReservedB = filer->readInt32();
    const OdUInt32 heights = filer->checkedCount(filer->readInt32(), kMinBreakEntryBits);
    breaks.breakHeights.resize(heights);
    for (OdTableBreakHeight& entry : breaks.breakHeights) {
      entry.position = OdGePoint3d::kOrigin + filer->readVector3d();
      entry.height = filer->readDouble();
      entry.flags = filer->readInt32();
    }
  }
  // Read whether or not there is break data, since the writer files a range in both cases.
  const OdUInt32 ranges = filer->checkedCount(filer->readInt32(), kMinBreakEntryBits);
  breaks.breakRowRanges.resize(ranges);
  for (OdTableBreakRowRange& range : breaks.breakRowRanges) {
    range.position = OdGePoint3d::kOrigin + filer->readVector3d();
    range.firstRow = filer->readInt32();
    range.lastRow = filer->readInt32();
  }
}

// Undo records and pages hold the whole table: the entity grid and the round-trip ids beside the
// content, so that rolling back a save's conversion or paging the table in again gives back the
// grid as it was.
bool keepsEntityGrid(const OdDbDwgFiler* filer) {
  const OdDb::FilerType type = filer->filerType();
  return type == OdDb::kUndoFiler || type == OdDb::kPageFiler;
}

// Whether the grid's arrays hold its counts; a table made in memory has counts before its grid
// is first built.
bool gridIsWhole(const OdDbTableImpl* impl) {
  // Negative counts are ruled out first, because as unsigned numbers they would become huge: -1
  // turns into 4294967295. A grid of 0 by 0 with empty arrays counts as whole.
  if (impl->m_rowCount < 0 || impl->m_columnCount < 0 ||
      impl->m_columnWidths.length() != OdUInt32(impl->m_columnCount) ||
      impl->m_rowHeights.length() != OdUInt32(impl->m_rowCount) ||
      impl->m_cells.length() != OdUInt32(impl->m_rowCount))
    return false;
  for (const OdArray<OdTableEntityCell>& row : impl->m_cells)
    if (row.length() != OdUInt32(impl->m_columnCount))
      return false;
  return true;
}

void writeMemoryState(OdDbDwgFiler* filer, const OdDbTableImpl* impl, OdDbDatabase* database) {
  const bool whole = gridIsWhole(impl);
  // Tells the reader which of the two forms follows. Without this test writeLegacy would index
  // arrays shorter than the counts.
  filer->writeBool(whole);
  if (whole) {
    writeLegacy(filer, impl, database);
  } else {
    // Rows come before columns here, the other way round from writeLegacy; readMemoryState keeps
    // the same order.
    filer->writeInt32(impl->m_rowCount);
    filer->writeInt32(impl->m_columnCount);
  }
  filer->writeSoftPointerId(impl->m_contentObjectId);
  filer->writeSoftPointerId(impl->m_geometryObjectId);
  filer->writeInt64(OdInt64(impl->m_gridContentPrint));
}

void readMemoryState(OdDbDwgFiler* filer, OdDbTableImpl* impl) {
  if (filer->readBool()) {
    // readLegacy puts the entity's style on the content too. The content has already been read in
    // full by readContentLayout, so its own style is kept here and put back afterwards.
    const OdDbObjectId contentStyle = impl->m_content->tableStyle();
    readLegacy(filer, impl);
    contentImplOf(impl)->m_tableStyleId = contentStyle;
  } else {
    // Counts without a grid, as they were.
    impl->m_rowCount = filer->readInt32();
    impl->m_columnCount = filer->readInt32();
    // The arrays are emptied so that no old grid stays beside the restored counts.
    impl->m_columnWidths.clear();
    impl->m_rowHeights.clear();
    impl->m_cells.clear();
  }
  impl->m_contentObjectId = filer->readSoftPointerId();
  impl->m_geometryObjectId = filer->readSoftPointerId();
  impl->m_gridContentPrint = OdUInt64(filer->readInt64());
}

} // namespace

// The edge override bits of a cell whose values are filed: none when the cell sets no edge and
// holds none of its neighbours'; else those of the edges it sets and does not leave to a
// neighbour.
OdUInt32 OdDbTableImpl::filedEdgeBits(const OdTableEntityCell& cell, OdUInt32 flags) {
  if (cell.edgeFlags == 0 && cell.virtualEdgeFlags == 0)
    return 0;
  // With edge flags 0x3 (top and right), virtual edge flags 0x2 (right) and all bits set in
  // `flags`, only the top edge is left and the result is 0x4440.
  OdUInt32 edges = flags;
  for (OdUInt32 edge = 0; edge < 4; ++edge) {
    const OdUInt32 bit = 1u << edge;
    if ((cell.virtualEdgeFlags & bit) != 0 || (OdUInt32(cell.edgeFlags) & bit) == 0)
      edges &= ~kEdgeOverrideBits[edge];
  }
  // The four masks together are 0x3FFC0, bits 6 to 17, so the six cell bits below them never
  // appear in the result.
  OdUInt32 all = 0;
  for (const OdUInt32 mask : kEdgeOverrideBits)
    all |= mask;
  return edges & all;
}

void OdDbTable::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbBlockReference::writeDwgFields(filer);
  const OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  if (filer->dwgVersion() <= kLastLegacyCode) {
    // A table that is not in a database uses the filer's, which the conversion of cell text is
    // given.
    writeLegacy(filer, impl, database() ? database() : filer->database());
    if (filer->filerType() == OdDb::kFileFiler && filer->controller()) {
      // The legacy layout has no field for these two ids, so a file filer with a controller is
      // told of them as hard pointer references instead.
      if (!impl->m_contentObjectId.isNull())
        filer->addReference(impl->m_contentObjectId, OdDb::kHardPointerRef);
      if (!impl->m_geometryObjectId.isNull())
        filer->addReference(impl->m_geometryObjectId, OdDb::kHardPointerRef);
    }
    return;
  }
  try {
    writeContentLayout(filer, impl);
  } catch (const OdError&) {
    // Any failure in this layout reaches the caller as this one code; the original code is lost.
    // The memory state below is filed outside the try, so its errors keep their own codes.
    throw OdError(eNotImplementedYet);
  }
  // Goes last, after the complete content layout, and readDwgFields makes the same test to know
  // that it is there.
  if (keepsEntityGrid(filer))
    writeMemoryState(filer, impl, database() ? database() : filer->database());
}

OdResult OdDbTable::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdDbBlockReference::readDwgFields(filer);
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  // Once its fields come from a filer the table no longer counts as made in memory; the other
  // flags are kept.
  impl->m_implFlags &= OdUInt8(~kOdTableCreatedInMemory);
  if (filer->dwgVersion() <= kLastLegacyCode) {
    readLegacy(filer, impl);
  } else {
    try {
      readContentLayout(filer, impl);
    } catch (const OdError&) {
      throw OdError(eNotImplementedYet);
    }
    // Must follow the content layout, as it restores the entity grid beside content that is
    // already read.
    if (keepsEntityGrid(filer))
      readMemoryState(filer, impl);
  }
  // A copy must not keep the id of the block record of the table it was copied from.
  if (filer->filerType() == OdDb::kCopyFiler)
    impl->m_blockRecordId = OdDbObjectId();
  // Failures leave this method as exceptions, so this is the only result it returns.
  return eOk;
}
