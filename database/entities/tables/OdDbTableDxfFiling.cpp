// The table entity's DXF fields: after the block reference's, "AcDbTable" with the entity grid,
// its table-level and border overrides and its cells. A cell's text goes out in the narrow form
// of the release up to AC1018, cut into pieces of at most 249 bytes; later releases write the
// cell's value.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const OdChar kTableMarker[] = u"AcDbTable";
// The last release code that writes a plain cell's text and the 16-bit override word.
constexpr OdInt32 kLastTextCode = OdDb::kAC1018b;
// The most bytes of one text group.
constexpr OdUInt32 kTextPieceBytes = 249;

// The pointer leads into the override array itself, so it holds until that array changes. Null
// means the property has no entry; requiredValue turns the same case into an exception.
const OdTableVariant* findValue(const OdTablePropertyOverrides& overrides, OdInt32 property) {
  const OdInt32 index = findPropertyOverride(overrides, property);
  return index < 0 ? nullptr : &overrides[OdUInt32(index)].value;
}

// The value of a set bit; a bit without an entry fails as the variant would.
const OdTableVariant& requiredValue(const OdTablePropertyOverrides& overrides, OdInt32 property) {
  const OdTableVariant* value = findValue(overrides, property);
  if (!value)
    throw OdError(eInvalidIndex);
  return *value;
}

// A null id becomes an empty name, which styleByName answers with its fallback: a null id for a
// cell, the Standard style for the table.
OdString styleName(const OdDbObjectId& id) {
  return id.isNull() ? OdString() : oddbSymbolRecordName(id);
}

// The text style record of the name; `fallback` when the drawing has none (or only an erased one).
OdDbObjectId styleByName(OdDbDatabase* database, const OdString& name,
                         const OdDbObjectId& fallback) {
  if (!database || name.isEmpty())
    return fallback;
  const OdDbObjectId id = oddbSymbolTableGetAt(database->getTextStyleTableId(), name);
  return id.isNull() || id.isErased() ? fallback : id;
}

// --- The narrow text of a cell, in pieces ---

bool isDoubleByteCodePage(OdInt32 codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// In 932 the lead bytes have a gap, since 0xA1 to 0xDF are single-byte katakana: 0xB1 gives false
// there but true in 936, 949 and 950. Any other code page has no lead bytes.
bool isLeadByte(OdInt32 codePage, OdUInt8 byte) {
  if (codePage == 932)
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  return isDoubleByteCodePage(codePage) && byte >= 0x81 && byte <= 0xFE;
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the character at `at`: an escape the conversion wrote ("\U+XXXX", "\M+NXXXX"), a
// double-byte character or one byte.
OdUInt32 characterLength(const OdAnsiString& text, OdUInt32 at, OdInt32 codePage) {
  // Each look ahead is bounded by the length, so the result does not reach past the end of the
  // text. A cut-off "\U+00B" at the end has three hex digits, not four, and its backslash counts
  // as one byte.
  const OdUInt32 length = OdUInt32(text.length());
  const char* chars = text.chars();
  const auto hexRun = [&](OdUInt32 from, OdUInt32 count) {
    for (OdUInt32 i = 0; i < count; ++i)
      if (from + i >= length || !isHexDigit(chars[from + i]))
        return false;
    return true;
  };
  if (chars[at] == '\\' && at + 2 < length && chars[at + 2] == '+') {
    const char kind = chars[at + 1];
    if ((kind == 'U' || kind == 'u') && hexRun(at + 3, 4))
      return 7;
    if ((kind == 'M' || kind == 'm') && at + 3 < length && chars[at + 3] >= '1' &&
        chars[at + 3] <= '5' && hexRun(at + 4, 4))
      return 8;
  }
  // A lead byte that ends the text counts as one byte, so the walk in textPieces stops exactly at
  // the length.
  if (isLeadByte(codePage, OdUInt8(chars[at])) && at + 1 < length)
    return 2;
  return 1;
}

// The text as written: whole when short, else pieces of whole characters of at most 249 bytes.
std::vector<OdAnsiString> textPieces(const OdAnsiString& text, OdInt32 codePage) {
  std::vector<OdAnsiString> pieces;
  const OdUInt32 length = OdUInt32(text.length());
  OdUInt32 start = 0;
  OdUInt32 at = 0;
  while (at < length) {
    const OdUInt32 next = characterLength(text, at, codePage);
    // The cut falls before the character that would pass the limit. With 248 plain bytes and then
    // "\U+00B0", 248 + 7 is 255, so the first piece ends at 248 bytes and the escape opens the
    // next one whole.
    if (at + next - start > kTextPieceBytes) {
      pieces.push_back(text.midPart(int(start), int(at - start)));
      start = at;
    }
    at += next;
  }
  // What is left fits one piece. Empty text gives a single empty piece, so the list has at least
  // one entry.
  pieces.push_back(text.midPart(int(start), int(length - start)));
  return pieces;
}

void writeCellText(OdDbDxfFiler* filer, const OdTableEntityCell& cell, OdDbDatabase* database) {
  const OdString text = OdDbTableImpl::cellShownText(cell);
  if (text.isEmpty())
    return;
  OdDbObjectId style;
  if (const OdTableVariant* value = findValue(cell.overrides, kOdTablePropCellTextStyle))
    style = value->getObjectId();
  // Pieces by the narrow text's bytes: escapes and double-byte characters make it longer.
  const OdAnsiString narrow = oddbConvertToNarrowText(text, database, style);
  const std::vector<OdAnsiString> pieces = textPieces(narrow, oddbDrawingCodePage(database));
  // The last piece goes out as group 1 and those before it as group 3: 600 plain bytes become 249
  // and 249 in group 3 and 102 in group 1. readCell joins both codes in the order they arrive.
  for (std::size_t i = 0; i < pieces.size(); ++i)
    filer->writeString(i + 1 == pieces.size() ? 1 : 3, OdString(pieces[i]));
}

// --- Writing ---

void writeVisibility(OdDbDxfFiler* filer, int group, const OdTableVariant& value) {
  // The group holds the opposite of the value, 0 for true and 1 for false, so the readers compare
  // with 0 to turn it back.
  filer->writeInt8(group, value.getBool() ? 0 : 1);
}

void writeTableOverrides(OdDbDxfFiler* filer, const OdDbTableImpl* impl) {
  const OdUInt32 flags = OdUInt32(impl->m_tableOverrideFlags);
  if (flags == 0)
    return;
  const OdTablePropertyOverrides& values = impl->m_overrideValues;
  // Bit n of the word belongs to property n + 1, the same step that tableOverride takes in
  // readDxfFields.
  const auto has = [flags](OdInt32 bit) { return (flags & (1u << bit)) != 0; };
  const auto value = [&](OdInt32 bit) -> const OdTableVariant& {
    return requiredValue(values, bit + 1);
  };
  if (has(0))
    filer->writeInt8(280, value(0).getBool() ? 1 : 0);
  if (has(1))
    filer->writeInt8(281, value(1).getBool() ? 1 : 0);
  if (has(2))
    filer->writeInt16(70, value(2).getInt16());
  if (has(3))
    filer->writeDouble(40, value(3).getDouble());
  if (has(4))
    filer->writeDouble(41, value(4).getDouble());
  // By row kind: data, title, header.
  const auto byKind = [&](OdInt32 firstBit, auto&& write) {
    // The three row kinds share one group code, so their order is all that tells them apart. For
    // group 170 the bits go out as 16, 14, 15, and readDxfFields lists them for takePending in
    // that order; change both together.
    for (const OdInt32 bit : {firstBit + 2, firstBit, firstBit + 1})
      if (has(bit))
        write(value(bit));
  };
  byKind(5, [&](const OdTableVariant& v) { v.getCmColor().dxfOutColor(filer, 2); });
  byKind(8, [&](const OdTableVariant& v) { filer->writeInt8(283, v.getBool() ? 1 : 0); });
  byKind(11, [&](const OdTableVariant& v) { v.getCmColor().dxfOutColor(filer, 1); });
  byKind(14, [&](const OdTableVariant& v) { filer->writeInt16(170, v.getInt16()); });
  byKind(17, [&](const OdTableVariant& v) { filer->writeString(7, styleName(v.getObjectId())); });
  byKind(20, [&](const OdTableVariant& v) { filer->writeDouble(140, v.getDouble()); });
  // Older releases get no data format groups. The bits go out in rising order here, unlike in
  // byKind, and group 4 in readDxfFields takes them in that order.
  if (filer->dwgVersion() > kLastTextCode) {
    for (const OdInt32 bit : {23, 24, 25}) {
      if (!has(bit))
        continue;
      OdInt32 dataType = 0;
      OdInt32 unitType = 0;
      OdString format;
      value(bit).getDataTypeRecord(dataType, unitType, format);
      filer->writeInt32(97, dataType);
      filer->writeInt32(98, unitType);
      filer->writeString(4, format);
    }
  }
}

// The border colour groups by colour offset, with the grid line index of each.
struct BorderColorGroup {
  int offset;
  OdInt32 gridLine;
};
constexpr BorderColorGroup kBorderColors[] = {{1, 3}, {2, 0}, {3, 1}, {4, 2}, {6, 4}, {7, 5}};

void writeBorderOverrides(OdDbDxfFiler* filer, const OdDbTableImpl* impl) {
  const OdTablePropertyOverrides& values = impl->m_overrideValues;
  const OdUInt32 colors = OdUInt32(impl->m_borderColorOverrideFlags);
  if (colors != 0) {
    for (const BorderColorGroup& group : kBorderColors) {
      for (OdInt32 row = 0; row < 3; ++row) {
        const OdInt32 bit = group.gridLine + 6 * row;
        if ((colors & (1u << bit)) != 0)
          requiredValue(values, kOdTablePropGridColor + bit)
              .getCmColor()
              .dxfOutColor(filer, group.offset);
      }
    }
  }
  const OdUInt32 weights = OdUInt32(impl->m_borderLineWeightOverrideFlags);
  // Rising bit order finishes one row block before the next begins, and takeBorderBit depends on
  // that to find the block. Bit 13 goes out as group 274 + 1 = 275 and belongs to the third block.
  for (OdInt32 bit = 0; bit < 18 && weights != 0; ++bit)
    if ((weights & (1u << bit)) != 0)
      filer->writeInt16(274 + bit % 6,
                        requiredValue(values, kOdTablePropGridLineWeight + bit).getInt16());
  const OdUInt32 visibilities = OdUInt32(impl->m_borderVisibilityOverrideFlags);
  // The same bit order as for the lineweights, for the same reason, with the groups starting at
  // 284.
  for (OdInt32 bit = 0; bit < 18 && visibilities != 0; ++bit)
    if ((visibilities & (1u << bit)) != 0)
      writeVisibility(filer, 284 + bit % 6,
                      requiredValue(values, kOdTablePropGridVisibility + bit));
}

// Groups of the edge values of a cell: colour offsets, lineweight and visibility groups, for the
// top, right, bottom and left edges.
constexpr int kEdgeColorOffsets[4] = {7, 3, 4, 6};
constexpr int kEdgeLineWeightGroups[4] = {279, 275, 276, 278};
constexpr int kEdgeVisibilityGroups[4] = {289, 285, 286, 288};

void writeCell(OdDbDxfFiler* filer, const OdTableEntityCell& cell, OdDbDatabase* database) {
  const bool newer = filer->dwgVersion() > kLastTextCode;
  // Group 171 has to come first, because readGrid and readCell take it as the start of a cell and
  // the end of the one before.
  filer->writeInt16(171, OdInt16(cell.cellKind));
  filer->writeInt16(172, OdInt16(cell.edgeFlags));
  filer->writeInt16(173, cell.isMerged);
  filer->writeInt16(174, cell.autoFit);
  // The merge sizes are unsigned but the group is a signed 16-bit number, so 40000 goes out as
  // -25536; readCell turns it back through an unsigned cast.
  filer->writeInt16(175, OdInt16(cell.mergeWidth));
  filer->writeInt16(176, OdInt16(cell.mergeHeight));
  // The 16-bit word holds bits 0 to 15. Bits 16 and 17, the visibility of the bottom and left
  // edges, fit only the 32-bit group 91.
  if (newer)
    filer->writeInt32(91, OdInt32(cell.overrideFlags));
  else
    filer->writeInt16(177, OdInt16(cell.overrideFlags & 0xFFFF));
  filer->writeInt16(178, cell.virtualEdgeFlags);
  filer->writeDouble(145, cell.rotation);
  // A null object id is left out unless the filer asks for default values too; reading then leaves
  // the id as it was.
  const bool objectFiled = !cell.objectId.isNull() || filer->includesDefaultValues();
  if (cell.cellKind == kOdTableCellKindText) {
    if (objectFiled)
      filer->writeObjectId(344, cell.objectId);
    // A text cell with an object id files that id in place of its text, and newer releases carry
    // the text in the value at the end of the cell.
    if (cell.objectId.isNull() && !newer)
      writeCellText(filer, cell, database);
  } else if (cell.cellKind == kOdTableCellKindBlock) {
    if (objectFiled)
      filer->writeObjectId(340, cell.objectId);
    filer->writeDouble(144, cell.blockScale);
  }
  const OdUInt32 flags = cell.overrideFlags;
  if (flags != 0) {
    const OdTablePropertyOverrides& values = cell.overrides;
    const auto value = [&](OdInt32 bit) -> const OdTableVariant& {
      return requiredValue(values, kOdTablePropCellAlignment + bit);
    };
    // Bits 0 to 5 stand for single values that have to be there: a set bit without an entry makes
    // requiredValue throw. The edge values further down are more lenient.
    if (flags & 1)
      filer->writeInt16(170, value(0).getInt16());
    if (flags & 2)
      filer->writeInt8(283, value(1).getBool() ? 1 : 0);
    if (flags & 4)
      value(2).getCmColor().dxfOutColor(filer, 1);
    if (flags & 8)
      value(3).getCmColor().dxfOutColor(filer, 2);
    if (flags & 16)
      filer->writeString(7, styleName(value(4).getObjectId()));
    if (flags & 32)
      filer->writeDouble(140, value(5).getDouble());
    // Only the edge values the cell holds go out, as in DWG.
    const OdUInt32 edges = OdDbTableImpl::filedEdgeBits(cell, flags);
    for (OdInt32 kind = 0; kind < 3; ++kind) {
      for (OdInt32 edge = 0; edge < 4; ++edge) {
        // Four edges for each of colour, lineweight and visibility, from bit 6 on: the lineweight
        // of the bottom edge is 6 + 4 + 2 = 12 and goes out as group 276. readCell puts it back at
        // the same property.
        const OdInt32 bit = 6 + 4 * kind + edge;
        // An edge bit without an entry is passed over here, where requiredValue would throw.
        const OdTableVariant* edgeValue = findValue(values, kOdTablePropCellAlignment + bit);
        if ((edges & (1u << bit)) == 0 || !edgeValue)
          continue;
        if (kind == 0)
          edgeValue->getCmColor().dxfOutColor(filer, kEdgeColorOffsets[edge]);
        else if (kind == 1)
          filer->writeInt16(kEdgeLineWeightGroups[edge], edgeValue->getInt16());
        else
          writeVisibility(filer, kEdgeVisibilityGroups[edge], *edgeValue);
      }
    }
  }
  if (cell.cellKind == kOdTableCellKindBlock && !cell.attributes.isEmpty()) {
    // The count comes before the pairs, because readCell uses it to know how many groups belong to
    // the attributes.
    filer->writeInt16(179, OdInt16(cell.attributes.length()));
    for (const OdTableEntityCellAttribute& attribute : cell.attributes) {
      filer->writeObjectId(331, attribute.attributeDefinitionId);
      filer->writeString(300, attribute.text);
    }
  }
  if (newer) {
    filer->writeInt32(92, cell.valueFlags);
    // This string announces the value's own groups: on 301 readCell skips the string and hands the
    // filer to the value.
    filer->writeString(301, OdString(u"CELL_VALUE"));
    cell.value.dxfOutFields(filer);
  }
}

// --- Reading ---

OdTableVariant colorValue(OdDbDxfFiler* filer, int offset) {
  // The caller has already taken the first colour group, and dxfInColor reads from that group on,
  // so it goes back first.
  filer->pushBackItem();
  OdCmColor color;
  color.dxfInColor(filer, offset);
  OdTableVariant value;
  value.setCmColor(color);
  return value;
}

OdTableVariant idValue(const OdDbObjectId& id) {
  OdTableVariant value;
  value.setObjectId(id);
  return value;
}

// The first pending bit of `bits` in the working copy; it is cleared. -1 for none.
OdInt32 takePending(OdUInt32& copy, std::initializer_list<OdInt32> bits) {
  // The order of the list decides which row kind gets the value. Clearing the bit lets the next
  // group of the same code move on to the next kind.
  for (const OdInt32 bit : bits) {
    if ((copy & (1u << bit)) != 0) {
      copy &= ~(1u << bit);
      return bit;
    }
  }
  return -1;
}

// The row block (0 title, 1 header, 2 data) of a border lineweight or visibility of grid line g.
OdInt32 takeBorderBit(OdUInt32& copy, OdInt32 gridLine) {
  // The writer finishes one row block before the next, so the first block with a bit left is the
  // current one. With bits 0 and 6 set, the first group 274 takes bit 0 and the second takes bit
  // 6. If the current block has no bit left for this line, the answer is -1 and the caller drops
  // the value.
  OdInt32 row = 2;
  if ((copy & 0x3Fu) != 0)
    row = 0;
  else if ((copy & (0x3Fu << 6)) != 0)
    row = 1;
  const OdInt32 bit = gridLine + 6 * row;
  if ((copy & (1u << bit)) == 0)
    return -1;
  copy &= ~(1u << bit);
  return bit;
}

// The four words are working copies that lose a bit for each value placed, while the table keeps
// the full words. The data and unit types wait here until the group 4 that completes a format.
struct TableReadState {
  OdUInt32 table = 0;
  OdUInt32 colors = 0;
  OdUInt32 weights = 0;
  OdUInt32 visibilities = 0;
  OdInt32 dataType = 0;
  OdInt32 unitType = 0;
};

// Reads one cell from the 171 group in hand to the next 171 (pushed back) or the end of the data.
void readCell(OdDbDxfFiler* filer, OdTableEntityCell& cell, OdDbDatabase* database) {
  const bool older = filer->dwgVersion() <= kLastTextCode;
  cell.cellKind = filer->readInt16();
  OdString text;
  bool textRead = false;
  // Cells reuse codes of the table, such as 91, 92, 140 and 170. They do not clash because
  // everything after a 171 is read here, up to the next 171 or the end of the data.
  while (!filer->atSubclassDataEnd()) {
    const int group = filer->nextItem();
    const auto setOverride = [&](OdInt32 property, const OdTableVariant& value) {
      setPropertyOverride(cell.overrides, property, value);
    };
    switch (group) {
    case 171:
      filer->pushBackItem();
      // The text is set once all its pieces are in. A newer record gets its value from group 301
      // instead, so loose text groups do not replace it.
      if (older && textRead)
        cell.value.setString(text);
      return;
    case 172:
      cell.edgeFlags = filer->readInt16();
      break;
    case 173:
      cell.isMerged = filer->readInt16() != 0 ? 1 : 0;
      break;
    case 174:
      cell.autoFit = filer->readInt16() != 0 ? 1 : 0;
      break;
    case 175:
      // The unsigned 16-bit cast keeps sizes above 32767 from turning into huge numbers: -25536
      // becomes 40000.
      cell.mergeWidth = OdUInt32(OdUInt16(filer->readInt16()));
      break;
    case 176:
      cell.mergeHeight = OdUInt32(OdUInt16(filer->readInt16()));
      break;
    case 178:
      cell.virtualEdgeFlags = OdUInt8(filer->readInt16());
      break;
    case 177:
      cell.overrideFlags = OdUInt32(OdInt32(filer->readInt16()));
      break;
    case 91:
      cell.overrideFlags = OdUInt32(filer->readInt32());
      break;
    case 92:
      cell.valueFlags = filer->readInt32();
      break;
    case 145:
      cell.rotation = filer->readDouble();
      break;
    case 144:
      cell.blockScale = filer->readDouble();
      break;
    case 340:
    case 344:
      // Both codes fill the same field; the cell kind tells whether it belongs to a text or a
      // block cell.
      cell.objectId = filer->readObjectId();
      break;
    case 1:
    case 3:
      // Pieces are joined in the order they arrive, whether they come as group 3 or as the closing
      // group 1.
      text += filer->readStringValue();
      textRead = true;
      break;
    case 170:
      setOverride(kOdTablePropCellAlignment, OdTableVariant(filer->readInt16()));
      break;
    case 283:
      setOverride(kOdTablePropCellAlignment + 1, OdTableVariant(filer->readInt8() != 0));
      break;
    case 140:
      setOverride(kOdTablePropCellAlignment + 5, OdTableVariant(filer->readDouble()));
      break;
    case 63:
      setOverride(kOdTablePropCellAlignment + 2, colorValue(filer, 1));
      break;
    case 64:
      setOverride(kOdTablePropCellAlignment + 3, colorValue(filer, 2));
      break;
    case 69:
    case 65:
    case 66:
    case 68: {
      // The edge number follows the order top, right, bottom, left of the kEdge arrays, so group
      // 66 is edge 2 and lands at property offset 6 + 2 = 8.
      const OdInt32 edge = group == 69 ? 0 : (group == 65 ? 1 : (group == 66 ? 2 : 3));
      setOverride(kOdTablePropCellAlignment + 6 + edge, colorValue(filer, kEdgeColorOffsets[edge]));
      break;
    }
    case 279:
    case 275:
    case 276:
    case 278: {
      const OdInt32 edge = group == 279 ? 0 : (group == 275 ? 1 : (group == 276 ? 2 : 3));
      setOverride(kOdTablePropCellAlignment + 10 + edge, OdTableVariant(filer->readInt16()));
      break;
    }
    case 289:
    case 285:
    case 286:
    case 288: {
      const OdInt32 edge = group == 289 ? 0 : (group == 285 ? 1 : (group == 286 ? 2 : 3));
      // The group holds 0 for a visible edge, so the test with 0 restores the value that
      // writeVisibility turned round.
      setOverride(kOdTablePropCellAlignment + 14 + edge, OdTableVariant(filer->readInt8() == 0));
      break;
    }
    case 7:
      // A name the drawing does not have gives a null id here, unlike at table level, where the
      // Standard style steps in.
      setOverride(kOdTablePropCellTextStyle,
                  idValue(styleByName(database, filer->readStringValue(), OdDbObjectId())));
      break;
    case 179: {
      const OdInt16 count = filer->readInt16();
      cell.attributes.clear();
      // The pairs are taken by position, id and then text, without a look at their codes. A
      // negative count reads none, and the end of the data stops the loop however large the count
      // is.
      for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
        OdTableEntityCellAttribute attribute;
        filer->nextItem();
        attribute.attributeDefinitionId = filer->readObjectId();
        // An id without its text is dropped, so the cell keeps whole pairs.
        if (filer->atSubclassDataEnd())
          break;
        filer->nextItem();
        attribute.text = filer->readStringValue();
        cell.attributes.append(attribute);
      }
      break;
    }
    case 301: {
      // The announcing string is read just to move past it; the value's groups start right after.
      filer->readStringValue();
      const OdResult result = cell.value.dxfInFields(filer);
      if (result != eOk)
        throw OdError(result);
      break;
    }
    default:
      break;
    }
  }
  // The last cell ends with the data and not with a 171, so its text has to be set here as well.
  if (older && textRead)
    cell.value.setString(text);
}

// The cells, row by row, grown as their 171 groups arrive: nothing is sized by the counts alone.
// False when the counts are negative or too large, or the cells end before the counts do.
bool readGrid(OdDbDxfFiler* filer, OdDbTableImpl* impl, OdDbDatabase* database) {
  // The product is formed in 64 bits, because two large counts could overflow 32 bits and slip
  // under the limit.
  const OdInt64 total = OdInt64(impl->m_rowCount) * impl->m_columnCount;
  if (impl->m_rowCount < 0 || impl->m_columnCount < 0 || total > OdDbTableImpl::kMaxFiledCells)
    return false;
  impl->m_cells.clear();
  // The 171 that starts the first cell is in hand.
  filer->pushBackItem();
  // Each turn of the inner loop expects an unread 171, which the push-back above provides for the
  // first cell and readCell for those after it.
  for (OdInt32 r = 0; r < impl->m_rowCount; ++r) {
    OdArray<OdTableEntityCell> row;
    for (OdInt32 c = 0; c < impl->m_columnCount; ++c) {
      if (filer->atSubclassDataEnd() || filer->nextItem() != 171) {
        // A group that is not a 171 goes back unread before the failure is reported.
        if (!filer->atSubclassDataEnd())
          filer->pushBackItem();
        return false;
      }
      OdTableEntityCell cell;
      readCell(filer, cell, database);
      row.append(cell);
    }
    // A row joins the table when all its cells are read, so a record that breaks off in the middle
    // of a row leaves whole rows behind.
    impl->m_cells.append(row);
  }
  return true;
}

// Counts the record does not carry cells for (counts given, no cell read): the table keeps the
// cells read, none, and the counts say so, reported as a finding of the audit information or,
// without one, as a warning of the host. Nothing is sized by such counts.
void settleCountsToCells(OdDbTableImpl* impl, OdAuditInfo* auditInfo, const OdDbObject* table) {
  const OdInt32 rows = OdInt32(impl->m_cells.length());
  // The first row speaks for all of them, since readGrid appends rows of equal length.
  const OdInt32 columns = rows > 0 ? OdInt32(impl->m_cells[0].length()) : 0;
  if (impl->m_rowCount == rows && impl->m_columnCount == columns)
    return;
  // Counts that the record's row heights and column widths bear out are the table's grid: the
  // load brings its cells in step with them (bounded there, and reported).
  if (impl->m_rowCount >= 0 && impl->m_columnCount >= 0 &&
      impl->m_rowHeights.length() == OdUInt32(impl->m_rowCount) &&
      impl->m_columnWidths.length() == OdUInt32(impl->m_columnCount))
    return;
  OdDbDatabase* database = table->database();
  const OdString what = OdString(u"Rows x Columns ") +
                        OdString(OdAnsiString(std::to_string(impl->m_rowCount).c_str())) +
                        OdString(u" x ") +
                        OdString(OdAnsiString(std::to_string(impl->m_columnCount).c_str()));
  // The text is built before the counts change, so it names the old ones: 3 x 4 without cells,
  // heights or widths is reported that way and then set to 0 x 0.
  const OdString action = oddbAuditText(database, eSetTo_503, int(rows * columns));
  impl->m_rowCount = rows;
  impl->m_columnCount = columns;
  if (auditInfo) {
    // It counts as both found and fixed, because the new counts are already in place.
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(table, what, oddbAuditText(database, eInvalid), action);
  } else if (OdDbHostAppServices* host = database ? database->appServices() : nullptr) {
    host->warning(oddbFormatObject(table) + OdString(u": ") + what + OdString(u" - ") + action);
  }
}

} // namespace

// The order of the groups is part of the format here. The override words go out before their
// values, since the reader uses them to tell which row kind a shared code means, and the cells
// come last, since readCell takes everything after the first 171.
void OdDbTable::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbBlockReference::writeDxfFields(filer);
  const OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  // A table that is not in a database borrows the filer's, which the narrow text of the cells
  // needs for its conversion and code page.
  OdDbDatabase* owning = database() ? database() : filer->database();
  filer->writeSubclassMarker(OdString(kTableMarker));
  filer->writeObjectId(342, impl->m_tableStyleId);
  filer->writeObjectId(343, blockTableRecord());
  filer->writeVector3d(11, impl->m_horizontalDirection);
  filer->writeInt32(90, impl->m_tableValueFlags);
  filer->writeInt32(91, impl->m_rowCount);
  filer->writeInt32(92, impl->m_columnCount);
  filer->writeInt32(93, impl->m_tableOverrideFlags);
  filer->writeInt32(94, impl->m_borderColorOverrideFlags);
  filer->writeInt32(95, impl->m_borderLineWeightOverrideFlags);
  filer->writeInt32(96, impl->m_borderVisibilityOverrideFlags);
  writeTableOverrides(filer, impl);
  writeBorderOverrides(filer, impl);
  // Heights and widths go out at the length of their own arrays, not by the counts. They have to
  // come before the cells: readCell would pass over groups 141 and 142.
  for (const double height : impl->m_rowHeights)
    filer->writeDouble(141, height);
  for (const double width : impl->m_columnWidths)
    filer->writeDouble(142, width);
  // A negative count becomes 0 and a count above the cells held is cut to them, so the loops stay
  // inside the arrays: a count of 5 with 3 rows held writes 3 rows.
  const OdUInt32 rows = std::min(OdUInt32(std::max(impl->m_rowCount, 0)), impl->m_cells.length());
  for (OdUInt32 row = 0; row < rows; ++row) {
    const OdArray<OdTableEntityCell>& cells = impl->m_cells[row];
    const OdUInt32 columns = std::min(OdUInt32(std::max(impl->m_columnCount, 0)), cells.length());
    for (OdUInt32 column = 0; column < columns; ++column)
      writeCell(filer, cells[column], owning);
  }
}

OdResult OdDbTable::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbBlockReference::readDxfFields(filer);
  if (result != eOk)
    return result;
  // A record without the table section is no error; the table fields stay as they were.
  if (!filer->atSubclassData(OdString(kTableMarker)))
    return eOk;
  OdDbTableImpl* impl = OdDbTableImpl::getImpl(this);
  OdDbDatabase* owning = impl->database() ? impl->database() : filer->database();
  impl->m_implFlags &= OdUInt8(~kOdTableCreatedInMemory);
  // Groups 141 and 142 append, so values held before the read would otherwise stay in front of the
  // new ones.
  impl->m_rowHeights.clear();
  impl->m_columnWidths.clear();
  TableReadState state;
  // A bit of -1 means that no override is waiting for the group. Its value has been read by then,
  // so the filer moves on and the value is dropped.
  const auto tableOverride = [&](OdInt32 bit, const OdTableVariant& value) {
    if (bit >= 0)
      setPropertyOverride(impl->m_overrideValues, bit + 1, value);
  };
  const auto gridOverride = [&](OdInt32 base, OdInt32 bit, const OdTableVariant& value) {
    if (bit >= 0)
      setPropertyOverride(impl->m_overrideValues, base + bit, value);
  };
  while (!filer->atSubclassDataEnd()) {
    const int group = filer->nextItem();
    switch (group) {
    case 342:
      impl->m_tableStyleId = filer->readObjectId();
      break;
    case 343:
      setBlockTableRecord(filer->readObjectId());
      break;
    case 11:
      filer->readVector3d(impl->m_horizontalDirection);
      break;
    case 90:
      impl->m_tableValueFlags = filer->readInt32();
      break;
    case 91:
      impl->m_rowCount = filer->readInt32();
      break;
    case 92:
      impl->m_columnCount = filer->readInt32();
      break;
    case 93:
      impl->m_tableOverrideFlags = filer->readInt32();
      // The copy has to be filled before the values arrive: a shared code that comes ahead of its
      // word finds no pending bit and is lost.
      state.table = OdUInt32(impl->m_tableOverrideFlags);
      break;
    case 94:
      impl->m_borderColorOverrideFlags = filer->readInt32();
      state.colors = OdUInt32(impl->m_borderColorOverrideFlags);
      break;
    case 95:
      impl->m_borderLineWeightOverrideFlags = filer->readInt32();
      state.weights = OdUInt32(impl->m_borderLineWeightOverrideFlags);
      break;
    case 96:
      impl->m_borderVisibilityOverrideFlags = filer->readInt32();
      state.visibilities = OdUInt32(impl->m_borderVisibilityOverrideFlags);
      break;
    case 97:
      // Groups 97 and 98 are held until the group 4 after them, which joins the three into one
      // format.
      state.dataType = filer->readInt32();
      break;
    case 98:
      state.unitType = filer->readInt32();
      break;
    case 141:
      impl->m_rowHeights.append(filer->readDouble());
      break;
    case 142:
      impl->m_columnWidths.append(filer->readDouble());
      break;
    case 280:
    case 281:
      // These codes belong to one property each, so the bit follows from the code and the override
      // word is not asked.
      tableOverride(group - 280, OdTableVariant(filer->readInt8() != 0));
      break;
    case 70:
      tableOverride(2, OdTableVariant(filer->readInt16()));
      break;
    case 40:
    case 41:
      // Group 40 gives bit 3 and group 41 gives bit 4.
      tableOverride(group - 37, OdTableVariant(filer->readDouble()));
      break;
    case 64: {
      // Group 64 serves both the table and the border colours, and the table's are written first,
      // so its bits are used up first. With table bits 5 and 7 and border bit 0 set, three groups
      // 64 go to table bit 7, table bit 5 and border bit 0 in turn.
      const OdInt32 bit = takePending(state.table, {7, 5, 6});
      if (bit >= 0)
        tableOverride(bit, colorValue(filer, 2));
      else
        gridOverride(kOdTablePropGridColor, takePending(state.colors, {0, 6, 12}),
                     colorValue(filer, 2));
      break;
    }
    case 63: {
      const OdInt32 bit = takePending(state.table, {13, 11, 12});
      if (bit >= 0)
        tableOverride(bit, colorValue(filer, 1));
      else
        gridOverride(kOdTablePropGridColor, takePending(state.colors, {3, 9, 15}),
                     colorValue(filer, 1));
      break;
    }
    case 65:
      // Groups 65, 66, 68 and 69 carry border colours alone at this level, so the table word plays
      // no part.
      gridOverride(kOdTablePropGridColor, takePending(state.colors, {1, 7, 13}),
                   colorValue(filer, 3));
      break;
    case 66:
      gridOverride(kOdTablePropGridColor, takePending(state.colors, {2, 8, 14}),
                   colorValue(filer, 4));
      break;
    case 68:
      gridOverride(kOdTablePropGridColor, takePending(state.colors, {4, 10, 16}),
                   colorValue(filer, 6));
      break;
    case 69:
      gridOverride(kOdTablePropGridColor, takePending(state.colors, {5, 11, 17}),
                   colorValue(filer, 7));
      break;
    case 283:
      tableOverride(takePending(state.table, {10, 8, 9}), OdTableVariant(filer->readInt8() != 0));
      break;
    case 170:
      tableOverride(takePending(state.table, {16, 14, 15}), OdTableVariant(filer->readInt16()));
      break;
    case 140:
      tableOverride(takePending(state.table, {22, 20, 21}), OdTableVariant(filer->readDouble()));
      break;
    case 7: {
      const OdString name = filer->readStringValue();
      // A style name the drawing lacks becomes the Standard style, or a null id when there is no
      // database to ask.
      const OdDbObjectId fallback = owning ? owning->getTextStyleStandardId() : OdDbObjectId();
      tableOverride(takePending(state.table, {19, 17, 18}),
                    idValue(styleByName(owning, name, fallback)));
      break;
    }
    case 4: {
      OdTableVariant value;
      value.setFormatData(state.dataType, state.unitType, filer->readStringValue());
      tableOverride(takePending(state.table, {23, 24, 25}), value);
      break;
    }
    case 274:
    case 275:
    case 276:
    case 277:
    case 278:
    case 279:
      gridOverride(kOdTablePropGridLineWeight, takeBorderBit(state.weights, group - 274),
                   OdTableVariant(filer->readInt16()));
      break;
    case 284:
    case 285:
    case 286:
    case 287:
    case 288:
    case 289:
      gridOverride(kOdTablePropGridVisibility, takeBorderBit(state.visibilities, group - 284),
                   OdTableVariant(filer->readInt8() == 0));
      break;
    case 171:
      // Cells only once both counts are known; before that the group is the table's own.
      if (impl->m_rowCount != 0 && impl->m_columnCount != 0 && !readGrid(filer, impl, owning)) {
        // Damaged: a file's record stays whole in a proxy.
        if (oddbIsFileFiler(filer))
          return eMakeMeProxy;
        // A filer that is not reading a file has no record to keep as a proxy, so the damage ends
        // the read with an exception.
        throw OdError(eObjectImproperlyRead);
      }
      break;
    default:
      break;
    }
  }
  // This waits until all groups are read, because the check weighs the counts against the cells as
  // well as the row heights and column widths.
  settleCountsToCells(impl, filer->getAuditInfo(), this);
  return eOk;
}
