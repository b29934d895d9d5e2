/*
 * Keeps and resolves the formats of a table's contents, cells, rows, columns and grid lines, each
 * a set of values with bits that say which of them are overrides. The shared lookups resolve and
 * resolveGrid start at the addressed format and go up through wider levels to the table style and
 * a fixed default. Setters find the addressed format first, then store the value and its override
 * bit there. A row or column of -1 widens the address to a whole row, a column or the table.
 * Merged ranges sit beside the formats in the same implementation object, and the filing code
 * writes both after the base class's data.
 */
#include "database/entities/tables/OdDbFormattedTableData.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/tables/internal/OdDbTableContentImpl.h"
#include "database/entities/tables/internal/OdDxfSubRecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>

namespace {

// writeDxfFields puts this text before the formatted data and readDxfFields looks for the same
// text, so a changed spelling would make existing DXF data be passed over.
const OdChar kFormattedTableDataMarker[] = u"AcDbFormattedTableData";
// A merged range takes four counts of two bits each in a DWG record.
constexpr OdUInt32 kMinRangeBits = 8;
// A scale whose magnitude does not exceed this counts as not set, and scale() then looks further
// instead of returning it.
constexpr double kZeroTolerance = 1e-10;

// The cast is not checked. It holds because the pseudo constructor below pairs the class with
// OdDbFormattedTableDataImpl, so a class derived from this one needs an implementation derived
// from that one.
OdDbFormattedTableDataImpl* formattedImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbFormattedTableDataImpl*>(impl);
}

// Declared noreturn because the OrFail helpers dereference their pointer right after the test;
// control must not come back here.
[[noreturn]] void fail(OdResult code) {
  throw OdError(code);
}

// -1 stands for "the whole": (2, -1) is row 2, (-1, 3) is column 3 and (-1, -1) is the table. Only
// an address with neither index at -1 counts as a cell; whether that cell exists is left to
// cellAt.
bool isCell(OdInt32 row, OdInt32 column) {
  return row != -1 && column != -1;
}

// The table style of the data, null without one; an id that does not open as a table style
// throws.
OdDbTableStylePtr openTableStyle(const OdDbLinkedTableDataImpl* impl) {
  if (impl->m_tableStyleId.isNull())
    return OdDbTableStylePtr();
  return OdDbTableStyle::castChecked(impl->m_tableStyleId.openObjectOrThrow(OdDb::kForRead).get());
}

// The unsigned comparison covers negative indexes too: -1 becomes 4294967295, which is past the
// end, and gives null like any other index out of range. The result points into the cell's own
// list, so a later append to that list may invalidate it.
OdCellContentData* contentAt(OdTableCellData& cell, OdInt32 content) {
  if (OdUInt32(content) >= cell.contents.length())
    return nullptr;
  return &cell.contents.at(OdUInt32(content));
}

// For callers that need one real cell. An address with -1 has none, which is why
// requireFormatEditable asks isCell before it comes here.
OdTableCellData& cellOrFail(OdDbLinkedTableDataImpl* impl, OdInt32 row, OdInt32 column) {
  OdTableCellData* cell = impl->cellAt(row, column);
  if (!cell)
    fail(eInvalidInput);
  return *cell;
}

OdCellContentData& contentOrFail(OdTableCellData& cell, OdInt32 content) {
  OdCellContentData* found = contentAt(cell, content);
  if (!found)
    fail(eInvalidInput);
  return *found;
}

// Either state bit is enough to refuse the change. The setters call this before they store
// anything, so a refused call leaves the format's values and bits as they were.
void requireFormatEditable(const OdTableCellData& cell) {
  if (cell.state & (kOdCellStateFormatLocked | kOdCellStateFormatReadOnly))
    fail(eIsWriteProtected);
}

// A cell address must name a cell whose format may change; rows, columns and the table always
// may.
void requireFormatEditable(OdDbLinkedTableDataImpl* impl, OdInt32 row, OdInt32 column) {
  if (isCell(row, column))
    requireFormatEditable(cellOrFail(impl, row, column));
}

// For a cell, content -1 selects the cell's own format and an index from 0 the format of that
// content. The reference leads into the table's data, so a setter writes through it directly.
OdTableFormat& formatOrFail(OdDbLinkedTableDataImpl* impl, OdInt32 row, OdInt32 column,
                            OdInt32 content) {
  OdTableFormat* format = impl->formatAt(row, column, content);
  if (!format)
    fail(eInvalidInput);
  return *format;
}

// An override can be marked in the format's word and in the word of its content format. resolve
// accepts either one on the format addressed, but further up it reads only the format's word, so a
// bit held by the content word alone is not inherited.
void setBothWords(OdTableFormat& format, OdUInt32 bit) {
  format.propertyOverrides |= bit;
  format.contentFormat.propertyOverrides |= bit;
}

// Removes the marks only. The stored value stays in the format and is ignored by the lookups that
// test the bit.
void clearBothWords(OdTableFormat& format, OdUInt32 bit) {
  format.propertyOverrides &= ~bit;
  format.contentFormat.propertyOverrides &= ~bit;
}

// The cascade of a property of bit `bit`: the format addressed (its content word too unless
// `formatWordOnly`), for a cell its own format, then its row's (the table's for a column), for
// a cell or row the table's, then the table style's cell style, then the default.
template <class T, class Value, class StyleValue>
T resolve(const OdDbLinkedTableDataImpl* constImpl, const OdTableFormat& addressed, OdInt32 row,
          OdInt32 column, OdUInt32 bit, bool formatWordOnly, Value value, StyleValue styleValue,
          const T& defaultValue) {
  // The format lookups are used through a pointer without const, as the setters need them that
  // way. Nothing is written through it here, and the getters rely on that because they hold only a
  // read gate.
  auto* impl = const_cast<OdDbLinkedTableDataImpl*>(constImpl);
  // With formatWordOnly, as for the background colour, a bit in the content word does not count.
  // That word is read at this first level only.
  if ((addressed.propertyOverrides & bit) ||
      (!formatWordOnly && (addressed.contentFormat.propertyOverrides & bit)))
    return value(addressed);
  // For cell (2, 3) the steps are the cell's own format, then row 2, then the table. For column 3,
  // where the row is -1, the lookup below becomes formatAt(-1, -1, 0). A whole row or the table
  // skips this block.
  if (column != -1) {
    if (row != -1) {
      const OdTableFormat* own = impl->formatAt(row, column, -1);
      if (own && (own->propertyOverrides & bit))
        return value(*own);
    }
    const OdTableFormat* rowFormat = impl->formatAt(row, -1, 0);
    if (rowFormat && (rowFormat->propertyOverrides & bit))
      return value(*rowFormat);
  }
  // A column has already asked the table through the row lookup above, so only cells and rows are
  // left to ask it here.
  if (row != -1 && (impl->m_tableFormat.propertyOverrides & bit))
    return value(impl->m_tableFormat);
  // An opened table style ends the search, since its answer is taken without asking whether the
  // property was set in it. The default is reached only when the data has no table style.
  if (const OdDbTableStylePtr style = openTableStyle(impl); !style.isNull())
    return styleValue(style.get(), impl->cellStyleName(row, column));
  return defaultValue;
}

// The bit of a margin kind, and the index of its margin; none for another kind.
OdUInt32 marginBit(OdInt32 kind) {
  // Takes exactly one kind. Several kinds joined in one value match no case and give 0, which
  // margin() treats as "no override to look for".
  switch (kind) {
  case kOdCellMarginTop:
    return kOdCellPropMarginTop;
  case kOdCellMarginLeft:
    return kOdCellPropMarginLeft;
  case kOdCellMarginBottom:
    return kOdCellPropMarginBottom;
  case kOdCellMarginRight:
    return kOdCellPropMarginRight;
  case kOdCellMarginHorzSpacing:
    return kOdCellPropMarginHorzSpacing;
  case kOdCellMarginVertSpacing:
    return kOdCellPropMarginVertSpacing;
  default:
    return 0;
  }
}

int lowestBitIndex(OdInt32 kind) {
  // Turns a margin kind into its place in the margins array: kind 4 has bit 2 set and gives
  // margins[2]. A value with several bits gives the lowest, and one with none of the bits gives 0.
  // setMargin stores by the same bit position, so the two must stay in step.
  for (int i = 0; i < OdTableFormat::kMarginCount; ++i) {
    if (kind & (1 << i))
      return i;
  }
  return 0;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbFormattedTableData, OdDbLinkedTableData,
                   &OdDbFormattedTableData::pseudoConstructor, .dwgVersion = 27, .maintVersion = 25,
                   .proxyFlags = 0x480, .customFlags = 128, .className = u"AcDbFormattedTableData")

void OdDbFormattedTableData::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbFormattedTableData, OdDbFormattedTableDataImpl)

// ---------------------------------------------------------------------------------------------
// Inserting with inheritance

OdInt32 OdDbFormattedTableData::insertRowsAndInherit(OdInt32 at, OdInt32 inheritFrom,
                                                     OdInt32 count) {
  if (count < 1)
    fail(eInvalidInput);
  // The count is tested before the write gate, so a call with a count below 1 fails without
  // marking the table as changed through this gate.
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  // The source is a row of the table after the insertion; none other is accepted.
  if (inheritFrom < -1 || OdInt64(inheritFrom) >= OdInt64(impl->m_rows.length()) + count)
    fail(eInvalidInput);
  // From here on inheritFrom is read against the enlarged table. To copy the former row 1 after
  // inserting two rows before it, the caller passes 3.
  const OdInt32 first = insertRows(at, count);
  // With -1 nothing is inherited. A source equal to the first new row has nothing to give either,
  // so the plain insertion is the result.
  if (inheritFrom == -1 || inheritFrom == first)
    return first;
  // A copy, because the source may itself be one of the new rows, as when rows 2 to 4 are new and
  // inheritFrom is 3. With a reference, the loop would append to the very content list it is
  // walking.
  const OdTableRowData source = impl->m_rows[OdUInt32(inheritFrom)];
  for (OdInt32 i = first; i < first + count; ++i) {
    OdTableRowData& row = impl->m_rows.at(OdUInt32(i));
    row.height = source.height;
    row.format = source.format;
    row.cellStyleId = source.cellStyleId;
    // Both lengths bound the loop, so rows with different numbers of cells are copied as far as
    // they have cells in common.
    for (OdUInt32 j = 0; j < source.cells.length() && j < row.cells.length(); ++j) {
      const OdTableCellData& from = source.cells[j];
      OdTableCellData& to = row.cells.at(j);
      for (const OdCellContentData& content : from.contents) {
        // Only the format of a content is inherited. The new content is an empty value entry,
        // whatever the source holds, so no text, field or block is shared between the rows. One
        // entry is added per source content, which keeps the formats at the same content indexes
        // when the new cell starts empty.
        OdCellContentData fresh;
        fresh.kind = kOdCellContentValue;
        fresh.format = content.format;
        to.contents.append(fresh);
      }
      to.format = from.format;
      to.cellStyleId = from.cellStyleId;
    }
  }
  // Repeats the merges that lie wholly within the source row. If row 1 has columns 1 to 2 merged
  // and rows 2 and 3 are new, this adds {2, 1, 2, 2} and {3, 1, 3, 2}.
  for (OdInt32 column = 0; column < OdInt32(source.cells.length());) {
    const OdCellRange range = impl->mergeRangeAt(inheritFrom, column);
    // A top row of -1 means the cell is not merged. A range that spans several rows is not
    // repeated, since its copies would overlap one another on neighbouring rows.
    if (range.topRow == -1 || range.topRow != inheritFrom || range.bottomRow != inheritFrom) {
      ++column;
      continue;
    }
    for (OdInt32 i = first; i < first + count; ++i)
      impl->addMergeRange({i, range.leftColumn, i, range.rightColumn});
    // Continues behind the range, so a merge of several columns is added once for each new row and
    // not once for each of its columns.
    column = range.rightColumn + 1;
  }
  return first;
}

// The column counterpart of insertRowsAndInherit. inheritFrom is again an index after the
// insertion, but formats sit in two places here: in the column record, and in the cell that each
// row keeps for the column.
OdInt32 OdDbFormattedTableData::insertColumnsAndInherit(OdInt32 at, OdInt32 inheritFrom,
                                                        OdInt32 count) {
  if (count < 1)
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  // The sum is formed in 64 bits because count is not bounded above: 4 columns and a count of
  // 2147483647 would overflow 32 bits and could let a bad source index through.
  if (inheritFrom < -1 || OdInt64(inheritFrom) >= OdInt64(impl->columnCount()) + count)
    fail(eInvalidInput);
  const OdInt32 first = insertColumns(at, count);
  if (inheritFrom == -1 || inheritFrom == first)
    return first;
  if (const OdTableColumnData* source = impl->columnAt(inheritFrom)) {
    // Copied before the loop, since the source may be among the new columns that are written
    // below.
    const OdTableColumnData from = *source;
    for (OdInt32 j = first; j < first + count; ++j) {
      if (OdTableColumnData* column = impl->columnAt(j)) {
        column->width = from.width;
        column->format = from.format;
        column->cellStyleId = from.cellStyleId;
      }
    }
  }
  for (OdTableRowData& row : impl->m_rows) {
    // A row that has no cell at the source column has no cell format to pass on and is left as the
    // insertion made it.
    if (OdUInt32(inheritFrom) >= row.cells.length())
      continue;
    // Held by value for the same reason as the source row above: the target cell can be the source
    // cell, and its content list grows in the loop.
    const OdTableCellData from = row.cells[OdUInt32(inheritFrom)];
    for (OdInt32 j = first; j < first + count; ++j) {
      OdTableCellData& to = row.cells.at(OdUInt32(j));
      for (const OdCellContentData& content : from.contents) {
        OdCellContentData fresh;
        fresh.kind = kOdCellContentValue;
        fresh.format = content.format;
        to.contents.append(fresh);
      }
      to.format = from.format;
      to.cellStyleId = from.cellStyleId;
    }
  }
  for (OdInt32 row = 0; row < OdInt32(impl->m_rows.length());) {
    const OdCellRange range = impl->mergeRangeAt(row, inheritFrom);
    // Only merges confined to the source column are repeated, each new column getting the same
    // rows. With column 1 merged over rows 0 to 2 and column 2 new, this adds {0, 2, 2, 2}.
    if (range.leftColumn == -1 || range.leftColumn != inheritFrom ||
        range.rightColumn != inheritFrom) {
      ++row;
      continue;
    }
    for (OdInt32 j = first; j < first + count; ++j)
      impl->addMergeRange({range.topRow, j, range.bottomRow, j});
    // Goes on below the range, so that a merge over three rows is handled once and not three
    // times.
    row = range.bottomRow + 1;
  }
  return first;
}

// ---------------------------------------------------------------------------------------------
// Field contents and merged ranges

void OdDbFormattedTableData::setFieldId(OdInt32 row, OdInt32 column, OdInt32 content,
                                        const OdDbObjectId& fieldId, OdInt32 updateFlag) {
  requireOpenForWrite();
  // Both cell and content must exist already. This call turns an existing content into a field
  // content and does not add one.
  OdTableCellData& cell = cellOrFail(formattedImpl(m_pImpl), row, column);
  OdCellContentData& target = contentOrFail(cell, content);
  target.kind = kOdCellContentField;
  target.objectId = fieldId;
  // A null id still makes the content a field content, but there is no field to open. Only an
  // update flag of exactly 1 touches the field object; with any other value the field keeps its
  // own format.
  if (fieldId.isNull() || updateFlag != 1)
    return;
  // The field has to open for write, because it is about to receive the value format. The format
  // comes from the cell's own format and not from the content addressed.
  const OdDbFieldPtr field = OdDbField::castChecked(fieldId.openObjectOrThrow(OdDb::kForWrite));
  field->setFormatString(cell.format.contentFormat.valueFormat);
}

// Works on content 0, so a cell without contents fails with eInvalidInput.
void OdDbFormattedTableData::setFieldId(OdInt32 row, OdInt32 column, const OdDbObjectId& fieldId,
                                        OdInt32 updateFlag) {
  setFieldId(row, column, 0, fieldId, updateFlag);
}

void OdDbFormattedTableData::merge(const OdCellRange& range) {
  requireOpenForWrite();
  formattedImpl(m_pImpl)->addMergeRange(range);
}

void OdDbFormattedTableData::unmerge(const OdCellRange& range) {
  requireOpenForWrite();
  formattedImpl(m_pImpl)->removeMergeRange(range);
}

bool OdDbFormattedTableData::isMerged(OdInt32 row, OdInt32 column) const {
  return formattedImpl(requireOpenForRead())->isInMergeRange(row, column);
}

OdCellRange OdDbFormattedTableData::getMergeRange(OdInt32 row, OdInt32 column) const {
  // For a cell outside any merged range the result has -1 as its top row and left column, which
  // the inserting methods above test for.
  return formattedImpl(requireOpenForRead())->mergeRangeAt(row, column);
}

// Fails on every call, before any gate, so the table is neither read nor changed; notImplementedF
// does the same.
void OdDbFormattedTableData::notImplementedE() {
  fail(eNotImplementedYet);
}

void OdDbFormattedTableData::notImplementedF() {
  fail(eNotImplementedYet);
}

bool OdDbFormattedTableData::isFormatEditable(OdInt32 row, OdInt32 column) const {
  return formattedImpl(requireOpenForRead())->isFormatEditable(row, column);
}

// ---------------------------------------------------------------------------------------------
// Content properties

double OdDbFormattedTableData::rotation(OdInt32 row, OdInt32 column, OdInt32 content) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  // The content's format comes first, then the cell, row, table and table style. Without any of
  // them the angle is 0.
  return resolve(
      impl, formatOrFail(impl, row, column, content), row, column, kOdCellPropRotation, false,
      [](const OdTableFormat& f) { return f.contentFormat.rotation; },
      [](const OdDbTableStyle* style, const OdString& name) { return style->cellRotation(name); },
      0.0);
}

double OdDbFormattedTableData::rotation(OdInt32 row, OdInt32 column) const {
  return rotation(row, column, 0);
}

void OdDbFormattedTableData::setRotation(OdInt32 row, OdInt32 column, OdInt32 content,
                                         double angle) {
  requireOpenForWrite();
  OdTableCellData& cell = cellOrFail(formattedImpl(m_pImpl), row, column);
  // Cell, content and lock are all checked before the first assignment, so a failing call leaves
  // the angle unchanged. The other setters for a single content follow this order.
  OdCellContentData& target = contentOrFail(cell, content);
  requireFormatEditable(cell);
  target.format.contentFormat.rotation = angle;
  setBothWords(target.format, kOdCellPropRotation);
}

void OdDbFormattedTableData::setRotation(OdInt32 row, OdInt32 column, double angle) {
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  // Unlike the form with a content index, this one accepts rows, columns and the table as well.
  // Their formats are written without a lock check, since only cells carry a lock state.
  OdTableFormat& format = formatOrFail(impl, row, column, 0);
  requireFormatEditable(impl, row, column);
  format.contentFormat.rotation = angle;
  setBothWords(format, kOdCellPropRotation);
  format.hasData = 1;
}

double OdDbFormattedTableData::scale(OdInt32 row, OdInt32 column, OdInt32 content) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  const OdTableFormat& format = formatOrFail(impl, row, column, content);
  // Scale does not use resolve, because a stored scale of 0 must not win. An override with a value
  // near 0 is passed over: content scale 0 and cell scale 2, both marked, give 2.
  const auto usable = [](const OdTableFormat& f, bool contentWordToo) {
    const bool set = (f.propertyOverrides & kOdCellPropScale) ||
                     (contentWordToo && (f.contentFormat.propertyOverrides & kOdCellPropScale));
    return set && std::fabs(f.contentFormat.scale) > kZeroTolerance;
  };
  if (usable(format, true))
    return format.contentFormat.scale;
  // Only a cell has a second level to ask. Row, table and table style are not consulted for a
  // scale, so an addressed format without a usable value ends at 1.0.
  if (isCell(row, column)) {
    const OdTableFormat* own = impl->formatAt(row, column, -1);
    if (own && usable(*own, false))
      return own->contentFormat.scale;
  }
  return 1.0;
}

double OdDbFormattedTableData::scale(OdInt32 row, OdInt32 column) const {
  return scale(row, column, 0);
}

void OdDbFormattedTableData::setScale(OdInt32 row, OdInt32 column, OdInt32 content, double scale) {
  requireOpenForWrite();
  OdTableCellData& cell = cellOrFail(formattedImpl(m_pImpl), row, column);
  OdCellContentData& target = contentOrFail(cell, content);
  requireFormatEditable(cell);
  target.format.contentFormat.scale = scale;
  // Marks both words, although usable() would accept either of them on the addressed content.
  setBothWords(target.format, kOdCellPropScale);
}

void OdDbFormattedTableData::setScale(OdInt32 row, OdInt32 column, double scale) {
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  OdTableFormat& format = formatOrFail(impl, row, column, 0);
  requireFormatEditable(impl, row, column);
  format.contentFormat.scale = scale;
  setBothWords(format, kOdCellPropScale);
}

bool OdDbFormattedTableData::isAutoScale(OdInt32 row, OdInt32 column, OdInt32 content) const {
  OdTableCellData* cell = formattedImpl(requireOpenForRead())->cellAt(row, column);
  const OdCellContentData* target = cell ? contentAt(*cell, content) : nullptr;
  // Automatic scaling has a meaning only for block contents, so any other kind answers false
  // whatever its flags say. A missing cell or content answers false too, without an error.
  return target && target->kind == kOdCellContentBlock &&
         (target->format.contentFormat.propertyFlags & kOdCellPropAutoScale) != 0;
}

bool OdDbFormattedTableData::isAutoScale(OdInt32 row, OdInt32 column) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  const OdTableFormat* format = impl->formatAt(row, column, 0);
  if (!format)
    return false;
  // The same bit has two roles: in propertyOverrides it says that the setting was made, in
  // propertyFlags it holds the setting. The first format that has it in propertyOverrides supplies
  // the answer, content 0 before the cell's own format.
  if (!(format->contentFormat.propertyOverrides & kOdCellPropAutoScale)) {
    if (!isCell(row, column))
      return false;
    format = impl->formatAt(row, column, -1);
    if (!(format->contentFormat.propertyOverrides & kOdCellPropAutoScale))
      return false;
  }
  return (format->contentFormat.propertyFlags & kOdCellPropAutoScale) != 0;
}

void OdDbFormattedTableData::setAutoScale(OdInt32 row, OdInt32 column, OdInt32 content,
                                          bool autoScale) {
  requireOpenForWrite();
  OdTableCellData& cell = cellOrFail(formattedImpl(m_pImpl), row, column);
  OdCellContentData& target = contentOrFail(cell, content);
  // A content that is not a block is an error here, while the form without a content index leaves
  // such a cell alone silently.
  if (target.kind != kOdCellContentBlock)
    fail(eInvalidInput);
  requireFormatEditable(cell);
  OdContentFormat& format = target.format.contentFormat;
  // Switching off clears the override together with the flag, so "off" is stored as "not set" and
  // isAutoScale may then find the setting of the cell's own format.
  if (autoScale) {
    format.propertyFlags |= kOdCellPropAutoScale;
    format.propertyOverrides |= kOdCellPropAutoScale;
  } else {
    format.propertyFlags &= ~OdUInt32(kOdCellPropAutoScale);
    format.propertyOverrides &= ~OdUInt32(kOdCellPropAutoScale);
  }
}

void OdDbFormattedTableData::setAutoScale(OdInt32 row, OdInt32 column, bool autoScale) {
  requireOpenForWrite();
  OdTableCellData* cell = formattedImpl(m_pImpl)->cellAt(row, column);
  const OdCellContentData* target = cell ? contentAt(*cell, 0) : nullptr;
  // Checked here first because the call below would throw for a missing cell, a missing content or
  // one that is not a block.
  if (!target || target->kind != kOdCellContentBlock)
    return;
  setAutoScale(row, column, 0, autoScale);
}

// The row-level check of a setter: on a column or the table the value is stored without an
// override bit; on a row or a cell a value equal to what the level above gives clears the
// override, any other is stored with it.
template <class T, class Store, class StyleValue, class RowValue>
void setWithRowCheck(OdDbLinkedTableDataImpl* impl, OdTableFormat& format, OdInt32 row,
                     OdInt32 column, OdUInt32 bit, const T& value, Store store,
                     StyleValue styleValue, RowValue rowValue) {
  // Covers every address with row -1, thus a column or the table. There is no comparison with a
  // wider level here.
  if (row == -1) {
    store(format, value);
    format.hasData = 1;
    return;
  }
  if (column == -1) {
    // A row without a cell style name has nothing to be compared with, so its value is stored as
    // an override even if it equals the default.
    const OdString name = impl->cellStyleName(row, -1);
    const OdDbTableStylePtr style = name.isEmpty() ? OdDbTableStylePtr() : openTableStyle(impl);
    // When the style already gives the value, the row is left without an override and follows
    // later changes of the style. The value field is not written, which does no harm as the bit no
    // longer points to it.
    if (!style.isNull() && styleValue(style.get(), name) == value) {
      clearBothWords(format, bit);
      return;
    }
  } else {
    requireFormatEditable(cellOrFail(impl, row, column));
    // If the row yields 5 and the cell is given 5, the cell's override is dropped and later
    // changes of the row reach it. If the cell is given 2, the value is stored and marked.
    if (rowValue() == value) {
      clearBothWords(format, bit);
      return;
    }
  }
  setBothWords(format, bit);
  store(format, value);
  format.hasData = 1;
}

OdInt32 OdDbFormattedTableData::alignment(OdInt32 row, OdInt32 column) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  return resolve(
      impl, formatOrFail(impl, row, column, 0), row, column, kOdCellPropAlignment, false,
      [](const OdTableFormat& f) { return f.contentFormat.alignment; },
      [](const OdDbTableStyle* style, const OdString& name) { return style->cellAlignment(name); },
      OdInt32(1));
}

void OdDbFormattedTableData::setAlignment(OdInt32 row, OdInt32 column, OdInt32 alignment) {
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  // The row's value is handed over as a function because only a cell needs it. It goes through the
  // getter, so a row without an override of its own answers with the table's or the style's
  // alignment.
  setWithRowCheck(
      impl, formatOrFail(impl, row, column, -1), row, column, kOdCellPropAlignment, alignment,
      [](OdTableFormat& f, OdInt32 value) { f.contentFormat.alignment = value; },
      [](const OdDbTableStyle* style, const OdString& name) { return style->cellAlignment(name); },
      [&] { return this->alignment(row, -1); });
}

OdCmColor OdDbFormattedTableData::contentColor(OdInt32 row, OdInt32 column, OdInt32 content) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  OdTableCellData& cell = cellOrFail(impl, row, column);
  // A content index that does not exist falls back to the whole cell's colour, but a missing cell
  // has already failed above.
  const OdCellContentData* target = contentAt(cell, content);
  if (!target)
    return contentColor(row, column);
  // Here a content goes straight from its own override to the table style. Overrides of the cell,
  // row and table count only in the form without a content index, which also ends at "by block"
  // where this one ends at "none".
  const OdContentFormat& format = target->format.contentFormat;
  if (format.propertyOverrides & kOdCellPropContentColor)
    return format.contentColor;
  if (const OdDbTableStylePtr style = openTableStyle(impl); !style.isNull())
    return style->cellColor(impl->cellStyleName(row, column));
  return OdCmColor(OdCmColor::ColorMethod::kNone);
}

OdCmColor OdDbFormattedTableData::contentColor(OdInt32 row, OdInt32 column) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  return resolve(
      impl, formatOrFail(impl, row, column, 0), row, column, kOdCellPropContentColor, false,
      [](const OdTableFormat& f) { return f.contentFormat.contentColor; },
      [](const OdDbTableStyle* style, const OdString& name) { return style->cellColor(name); },
      OdCmColor(OdCmColor::ColorMethod::kByBlock));
}

void OdDbFormattedTableData::setContentColor(OdInt32 row, OdInt32 column, OdInt32 content,
                                             const OdCmColor& color) {
  requireOpenForWrite();
  OdTableCellData& cell = cellOrFail(formattedImpl(m_pImpl), row, column);
  OdCellContentData& target = contentOrFail(cell, content);
  requireFormatEditable(cell);
  target.format.contentFormat.contentColor = color;
  // Marks the content word alone, which is the only word the getter with a content index reads;
  // resolve accepts it too on the format addressed.
  target.format.contentFormat.propertyOverrides |= kOdCellPropContentColor;
}

void OdDbFormattedTableData::setContentColor(OdInt32 row, OdInt32 column, const OdCmColor& color) {
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  setWithRowCheck(
      impl, formatOrFail(impl, row, column, 0), row, column, kOdCellPropContentColor, color,
      [](OdTableFormat& f, const OdCmColor& value) { f.contentFormat.contentColor = value; },
      [](const OdDbTableStyle* style, const OdString& name) { return style->cellColor(name); },
      [&] { return this->contentColor(row, -1); });
}

OdDbObjectId OdDbFormattedTableData::textStyle(OdInt32 row, OdInt32 column, OdInt32 content) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  OdTableCellData* cell = impl->cellAt(row, column);
  // A missing cell gives a null id and no error, unlike the colour and the text height.
  if (!cell)
    return OdDbObjectId();
  // If the content does not exist, the search goes on directly to the table style and skips the
  // overrides of cell, row and table.
  if (const OdCellContentData* target = contentAt(*cell, content)) {
    const OdContentFormat& format = target->format.contentFormat;
    if (format.propertyOverrides & kOdCellPropTextStyle)
      return format.textStyleId;
  }
  if (const OdDbTableStylePtr style = openTableStyle(impl); !style.isNull())
    return style->cellTextStyle(impl->cellStyleName(row, column));
  return OdDbObjectId();
}

OdDbObjectId OdDbFormattedTableData::textStyle(OdInt32 row, OdInt32 column) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  const OdTableFormat* format = impl->formatAt(row, column, 0);
  if (!format)
    return OdDbObjectId();
  return resolve(
      impl, *format, row, column, kOdCellPropTextStyle, false,
      [](const OdTableFormat& f) { return f.contentFormat.textStyleId; },
      [](const OdDbTableStyle* style, const OdString& name) { return style->cellTextStyle(name); },
      OdDbObjectId());
}

void OdDbFormattedTableData::setTextStyle(OdInt32 row, OdInt32 column, OdInt32 content,
                                          const OdDbObjectId& textStyleId) {
  // Tested before the write gate, so an unusable style id never opens the table for change.
  if (textStyleId.isNull() || !textStyleId.isValid())
    fail(eInvalidInput);
  requireOpenForWrite();
  OdTableCellData& cell = cellOrFail(formattedImpl(m_pImpl), row, column);
  // An empty cell gets a first content, so that a text style can be set before there is any text.
  // Any other missing index still fails below.
  if (content == 0 && cell.contents.isEmpty())
    cell.contents.append(OdCellContentData());
  OdCellContentData& target = contentOrFail(cell, content);
  requireFormatEditable(cell);
  target.format.contentFormat.textStyleId = textStyleId;
  target.format.contentFormat.propertyOverrides |= kOdCellPropTextStyle;
}

void OdDbFormattedTableData::setTextStyle(OdInt32 row, OdInt32 column,
                                          const OdDbObjectId& textStyleId) {
  if (textStyleId.isNull() || !textStyleId.isValid())
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  // A text style equal to the one the level above yields removes the override; the ids are
  // compared, not the styles behind them.
  setWithRowCheck(
      impl, formatOrFail(impl, row, column, 0), row, column, kOdCellPropTextStyle, textStyleId,
      [](OdTableFormat& f, const OdDbObjectId& value) { f.contentFormat.textStyleId = value; },
      [](const OdDbTableStyle* style, const OdString& name) { return style->cellTextStyle(name); },
      [&] { return this->textStyle(row, -1); });
}

double OdDbFormattedTableData::textHeight(OdInt32 row, OdInt32 column, OdInt32 content) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  OdTableCellData& cell = cellOrFail(impl, row, column);
  const OdCellContentData* target = contentAt(cell, content);
  // As with the colour, a missing content is answered by the whole cell, with the cascade through
  // row and table.
  if (!target)
    return textHeight(row, column);
  const OdContentFormat& format = target->format.contentFormat;
  if (format.propertyOverrides & kOdCellPropTextHeight)
    return format.textHeight;
  if (const OdDbTableStylePtr style = openTableStyle(impl); !style.isNull())
    return style->cellTextHeight(impl->cellStyleName(row, column));
  // The same default as in the form without a content index; the two have to be changed together.
  return 0.18;
}

double OdDbFormattedTableData::textHeight(OdInt32 row, OdInt32 column) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  return resolve(
      impl, formatOrFail(impl, row, column, 0), row, column, kOdCellPropTextHeight, false,
      [](const OdTableFormat& f) { return f.contentFormat.textHeight; },
      [](const OdDbTableStyle* style, const OdString& name) { return style->cellTextHeight(name); },
      0.18);
}

void OdDbFormattedTableData::setTextHeight(OdInt32 row, OdInt32 column, OdInt32 content,
                                           double height) {
  // Written as a negation so that a NaN is refused as well: every comparison with NaN is false,
  // and height <= 0.0 would let it pass.
  if (!(height > 0.0))
    fail(eInvalidInput);
  requireOpenForWrite();
  OdTableCellData& cell = cellOrFail(formattedImpl(m_pImpl), row, column);
  OdCellContentData& target = contentOrFail(cell, content);
  requireFormatEditable(cell);
  target.format.contentFormat.textHeight = height;
  target.format.contentFormat.propertyOverrides |= kOdCellPropTextHeight;
}

void OdDbFormattedTableData::setTextHeight(OdInt32 row, OdInt32 column, double height) {
  if (!(height > 0.0))
    fail(eInvalidInput);
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  OdTableFormat& format = formatOrFail(impl, row, column, 0);
  requireFormatEditable(impl, row, column);
  format.contentFormat.textHeight = height;
  // The height is always stored as an override, even when it equals the row's or the style's,
  // because this setter does not use setWithRowCheck.
  setBothWords(format, kOdCellPropTextHeight);
  format.hasData = 1;
}

// ---------------------------------------------------------------------------------------------
// Cell properties

OdCmColor OdDbFormattedTableData::backgroundColor(OdInt32 row, OdInt32 column) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  const OdTableFormat* format = impl->formatAt(row, column, 0);
  // An address without a format fails with eIsWriteProtected here and in the setter, where
  // formatOrFail would give eInvalidInput; callers that tell the codes apart depend on it.
  if (!format)
    fail(eIsWriteProtected);
  // The background belongs to the cell format and not to its content, so only the format's word is
  // asked.
  return resolve(
      impl, *format, row, column, kOdCellPropBackgroundColor, true,
      [](const OdTableFormat& f) { return f.backgroundColor; },
      [](const OdDbTableStyle* style, const OdString& name) {
        return style->cellBackgroundColor(name);
      },
      OdCmColor(OdCmColor::ColorMethod::kNone));
}

void OdDbFormattedTableData::setBackgroundColor(OdInt32 row, OdInt32 column,
                                                const OdCmColor& color) {
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  // Content -1 takes the cell's own format, so the colour applies to the cell and not to one of
  // its contents.
  OdTableFormat* format = impl->formatAt(row, column, -1);
  if (!format)
    fail(eIsWriteProtected);
  if (isCell(row, column))
    requireFormatEditable(cellOrFail(impl, row, column));
  format->hasData = 1;
  format->backgroundColor = color;
  // The colour "none" means no background of its own: it is stored, but its override is removed
  // and the background switched off, so the getter goes on to the wider levels.
  const bool none = color.isNone();
  if (none)
    clearBothWords(*format, kOdCellPropBackgroundColor);
  else
    setBothWords(*format, kOdCellPropBackgroundColor);
  format->backgroundEnabled = !none;
}

OdInt32 OdDbFormattedTableData::contentLayout(OdInt32 row, OdInt32 column) const {
  const OdTableCellData* cell = formattedImpl(requireOpenForRead())->cellAt(row, column);
  // Reads the stored number without asking for the override bit. A missing cell answers 1, the
  // value that setContentLayout treats as "no override".
  return cell ? OdInt32(cell->format.contentLayout) : 1;
}

void OdDbFormattedTableData::setContentLayout(OdInt32 row, OdInt32 column, OdInt32 layout) {
  requireOpenForWrite();
  OdTableCellData& cell = cellOrFail(formattedImpl(m_pImpl), row, column);
  requireFormatEditable(cell);
  cell.format.contentLayout = OdUInt32(layout);
  // Layout 1 is the default and needs no mark; the number itself has been stored above in both
  // cases, which the getter relies on.
  if (layout == 1)
    cell.format.propertyOverrides &= ~OdUInt32(kOdCellPropContentLayout);
  else
    cell.format.propertyOverrides |= kOdCellPropContentLayout;
}

OdInt32 OdDbFormattedTableData::flowDirection() const {
  const OdTableFormat& format = formattedImpl(requireOpenForRead())->m_tableFormat;
  // The condition groups as (has data and bit set) ? 1 : 0. The direction is kept as one bit of
  // mergeFlags, so the answer is 0 or 1, and neither the override bit nor the table style is
  // consulted.
  return format.hasData != 0 && (format.mergeFlags & kOdCellPropFlowDirection) ? 1 : 0;
}

void OdDbFormattedTableData::setFlowDirection(OdInt32 direction) {
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  OdTableFormat& format = impl->m_tableFormat;
  const OdDbTableStylePtr style = openTableStyle(impl);
  // A direction equal to the style's is not marked as an override, but its bit is still stored in
  // mergeFlags below, since the getter reads it from there.
  if (!style.isNull() && style->flowDirection() == direction)
    format.propertyOverrides &= ~OdUInt32(kOdCellPropFlowDirection);
  else
    format.propertyOverrides |= kOdCellPropFlowDirection;
  // Needed even for an unmarked direction: flowDirection() answers 0 while the format has no data.
  // Any direction other than 0 is read back as 1.
  format.hasData = 1;
  if (direction != 0)
    format.mergeFlags |= kOdCellPropFlowDirection;
  else
    format.mergeFlags &= ~OdUInt32(kOdCellPropFlowDirection);
}

double OdDbFormattedTableData::margin(OdInt32 row, OdInt32 column, OdInt32 marginKind) const {
  OdDbFormattedTableDataImpl* impl = formattedImpl(requireOpenForRead());
  const OdTableFormat& format = formatOrFail(impl, row, column, 0);
  // For joined kinds the bit is 0, so every override test below fails and the table style is asked
  // with the joined value as given.
  const OdUInt32 bit = marginBit(marginKind);
  const int index = lowestBitIndex(marginKind);
  if (bit && (format.propertyOverrides & bit))
    return format.margins[index];
  const OdDbTableStylePtr style = openTableStyle(impl);
  // The table as a whole has no cell style name to look up, so the margin comes from the style
  // "Table", or is 0.06 without a table style.
  if (row == -1 && column == -1)
    return style.isNull() ? 0.06 : style->cellMargin(marginKind, OdString(u"Table"));
  // The table's override is asked before the row's, the reverse of the order in resolve. With 0.1
  // on the table and 0.2 on the row, a cell without its own margin gives 0.1.
  if (bit && (impl->m_tableFormat.propertyOverrides & bit))
    return impl->m_tableFormat.margins[index];
  if (row != -1) {
    const OdTableFormat* rowFormat = impl->formatAt(row, -1, 0);
    if (bit && rowFormat && (rowFormat->propertyOverrides & bit))
      return rowFormat->margins[index];
  }
  if (!style.isNull())
    return style->cellMargin(marginKind, impl->cellStyleName(row, column));
  return 0.06;
}

void OdDbFormattedTableData::setMargin(OdInt32 row, OdInt32 column, OdInt32 marginKinds,
                                       double value) {
  requireOpenForWrite();
  OdTableFormat& format = formatOrFail(formattedImpl(m_pImpl), row, column, 0);
  // The kinds are a mask, so one call can set several margins: 5 has bits 0 and 2 and writes
  // margins[0] and margins[2].
  for (int i = 0; i < OdTableFormat::kMarginCount; ++i) {
    const OdInt32 kind = 1 << i;
    if (!(marginKinds & kind))
      continue;
    format.margins[i] = value;
    // Marks only the format's word, the one margin() reads.
    format.propertyOverrides |= marginBit(kind);
  }
  format.marginFlags = 1;
}

// ---------------------------------------------------------------------------------------------
// Grid lines

namespace {

template <class T, class Value, class StyleValue>
T resolveGrid(const OdDbLinkedTableDataImpl* constImpl, OdInt32 row, OdInt32 column, OdInt32 kind,
              OdUInt32 bit, Value value, StyleValue styleValue, const T& defaultValue) {
  auto* impl = const_cast<OdDbLinkedTableDataImpl*>(constImpl);
  // The grid line must exist at the address itself. A kind or address without one fails, even if a
  // wider level could have supplied a value.
  const OdGridFormat* grid = impl->gridFormatAt(row, column, kind);
  if (!grid)
    fail(eInvalidInput);
  if (grid->propertyOverrides & bit)
    return value(*grid);
  // Copies for the neighbour lookup, which may change them; row and column are still needed for
  // this cell's row and style below.
  OdInt32 nextRow = row;
  OdInt32 nextColumn = column;
  // A line between two cells can be stored with either of them. The cell's own record wins, and
  // the neighbour's counts only if it marks this very property.
  const OdGridFormat* adjacent = impl->adjacentGridFormat(nextRow, nextColumn, kind);
  if (adjacent && (adjacent->propertyOverrides & bit))
    return value(*adjacent);
  // The row is the last place searched for an override. The table's format is not asked by a step
  // of its own, unlike in resolve.
  const OdGridFormat* rowGrid = impl->gridFormatAt(row, -1, kind);
  if (rowGrid && (rowGrid->propertyOverrides & bit))
    return value(*rowGrid);
  if (const OdDbTableStylePtr style = openTableStyle(impl); !style.isNull())
    return styleValue(style.get(), kind, impl->cellStyleName(row, column));
  return defaultValue;
}

template <class Apply>
void setGrid(OdDbLinkedTableDataImpl* impl, OdInt32 row, OdInt32 column, OdInt32 kinds,
             OdUInt32 bits, Apply apply) {
  // An address without a format is ignored silently, whereas the grid getters built on resolveGrid
  // fail for it.
  OdTableFormat* format = impl->formatAt(row, column, -1);
  if (!format)
    return;
  for (int i = 0; i < OdTableFormat::kGridCount; ++i) {
    // The kinds are a mask, and each set bit within the grid count selects one line. Only the
    // lines of the addressed format are written, not the copy a neighbour may hold of the same
    // edge.
    OdGridFormat* grid = format->gridFormat(1 << i);
    if (!(kinds & (1 << i)) || !grid)
      continue;
    apply(*grid);
    // The bits must be those of the fields that apply has just written, because resolveGrid
    // returns a field only when its bit is set.
    grid->propertyOverrides |= bits;
    grid->isPresent = true;
  }
}

} // namespace

OdInt32 OdDbFormattedTableData::gridLineStyle(OdInt32 row, OdInt32 column,
                                              OdInt32 gridLineKind) const {
  // Asks for one line only, while the setters take a mask of several lines. The kind is passed on
  // to the table style together with the cell style name.
  return resolveGrid(
      formattedImpl(requireOpenForRead()), row, column, gridLineKind, kOdGridPropLineStyle,
      [](const OdGridFormat& g) { return g.lineStyle; },
      [](const OdDbTableStyle* style, OdInt32 kind, const OdString& name) {
        return style->cellGridLineStyle(kind, name);
      },
      OdInt32(kOdGridLineSingle));
}

void OdDbFormattedTableData::setGridLineStyle(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                              OdInt32 lineStyle) {
  requireOpenForWrite();
  setGrid(formattedImpl(m_pImpl), row, column, gridLineKinds, kOdGridPropLineStyle,
          [&](OdGridFormat& g) { g.lineStyle = lineStyle; });
}

OdInt32 OdDbFormattedTableData::gridLineWeight(OdInt32 row, OdInt32 column,
                                               OdInt32 gridLineKind) const {
  return resolveGrid(
      formattedImpl(requireOpenForRead()), row, column, gridLineKind, kOdGridPropLineWeight,
      [](const OdGridFormat& g) { return g.lineWeight; },
      [](const OdDbTableStyle* style, OdInt32 kind, const OdString& name) {
        return style->cellGridLineWeight(kind, name);
      },
      OdInt32(-2));
}

void OdDbFormattedTableData::setGridLineWeight(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                               OdInt32 lineWeight) {
  requireOpenForWrite();
  setGrid(formattedImpl(m_pImpl), row, column, gridLineKinds, kOdGridPropLineWeight,
          [&](OdGridFormat& g) { g.lineWeight = lineWeight; });
}

OdDbObjectId OdDbFormattedTableData::gridLinetype(OdInt32 row, OdInt32 column,
                                                  OdInt32 gridLineKind) const {
  return resolveGrid(
      formattedImpl(requireOpenForRead()), row, column, gridLineKind, kOdGridPropLinetype,
      [](const OdGridFormat& g) { return g.linetypeId; },
      [](const OdDbTableStyle* style, OdInt32 kind, const OdString& name) {
        return style->cellGridLinetype(kind, name);
      },
      OdDbObjectId());
}

void OdDbFormattedTableData::setGridLinetype(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                             const OdDbObjectId& linetypeId) {
  requireOpenForWrite();
  setGrid(formattedImpl(m_pImpl), row, column, gridLineKinds, kOdGridPropLinetype,
          [&](OdGridFormat& g) { g.linetypeId = linetypeId; });
}

OdCmColor OdDbFormattedTableData::gridColor(OdInt32 row, OdInt32 column,
                                            OdInt32 gridLineKind) const {
  return resolveGrid(
      formattedImpl(requireOpenForRead()), row, column, gridLineKind, kOdGridPropColor,
      [](const OdGridFormat& g) { return g.color; },
      [](const OdDbTableStyle* style, OdInt32 kind, const OdString& name) {
        return style->cellGridColor(kind, name);
      },
      OdCmColor(OdCmColor::ColorMethod::kByBlock));
}

void OdDbFormattedTableData::setGridColor(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                          const OdCmColor& color) {
  requireOpenForWrite();
  setGrid(formattedImpl(m_pImpl), row, column, gridLineKinds, kOdGridPropColor,
          [&](OdGridFormat& g) { g.color = color; });
}

OdInt32 OdDbFormattedTableData::gridVisibility(OdInt32 row, OdInt32 column,
                                               OdInt32 gridLineKind) const {
  return resolveGrid(
      formattedImpl(requireOpenForRead()), row, column, gridLineKind, kOdGridPropVisibility,
      [](const OdGridFormat& g) { return g.visibility; },
      [](const OdDbTableStyle* style, OdInt32 kind, const OdString& name) {
        return style->cellGridVisibility(kind, name);
      },
      OdInt32(0));
}

void OdDbFormattedTableData::setGridVisibility(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                               OdInt32 visibility) {
  requireOpenForWrite();
  setGrid(formattedImpl(m_pImpl), row, column, gridLineKinds, kOdGridPropVisibility,
          [&](OdGridFormat& g) { g.visibility = visibility; });
}

double OdDbFormattedTableData::gridDoubleLineSpacing(OdInt32 row, OdInt32 column,
                                                     OdInt32 gridLineKind) const {
  return resolveGrid(
      formattedImpl(requireOpenForRead()), row, column, gridLineKind, kOdGridPropDoubleLineSpacing,
      [](const OdGridFormat& g) { return g.doubleLineSpacing; },
      [](const OdDbTableStyle* style, OdInt32 kind, const OdString& name) {
        return style->cellGridDoubleLineSpacing(kind, name);
      },
      0.045);
}

void OdDbFormattedTableData::setGridDoubleLineSpacing(OdInt32 row, OdInt32 column,
                                                      OdInt32 gridLineKinds, double spacing) {
  requireOpenForWrite();
  setGrid(formattedImpl(m_pImpl), row, column, gridLineKinds, kOdGridPropDoubleLineSpacing,
          [&](OdGridFormat& g) { g.doubleLineSpacing = spacing; });
}

void OdDbFormattedTableData::getGridProperty(OdInt32 row, OdInt32 column, OdInt32 gridLineKind,
                                             OdGridProperty& property) const {
  // Returns without touching the property when there is no such line. The test is needed because
  // the getters called below would throw in that case.
  if (!formattedImpl(requireOpenForRead())->gridFormatAt(row, column, gridLineKind))
    return;
  // The caller chooses the fields through propertyMask. Fields that are not chosen keep what they
  // held, and each chosen one is resolved separately, so they may come from different levels.
  const OdInt32 mask = property.propertyMask;
  if (mask & kOdGridPropLineStyle)
    property.lineStyle = gridLineStyle(row, column, gridLineKind);
  if (mask & kOdGridPropLineWeight)
    property.lineWeight = gridLineWeight(row, column, gridLineKind);
  if (mask & kOdGridPropLinetype)
    property.linetypeId = gridLinetype(row, column, gridLineKind);
  if (mask & kOdGridPropColor)
    property.color = gridColor(row, column, gridLineKind);
  if (mask & kOdGridPropVisibility)
    property.visibility = gridVisibility(row, column, gridLineKind);
  if (mask & kOdGridPropDoubleLineSpacing)
    property.doubleLineSpacing = gridDoubleLineSpacing(row, column, gridLineKind);
}

void OdDbFormattedTableData::setGridProperty(const OdCellRange& range, OdInt32 gridLineKinds,
                                             const OdGridProperty& property) {
  // Both ends are included, so {1, 1, 2, 3} covers six cells. A range of -1 throughout runs once
  // with (-1, -1) and so addresses the table, and one whose end lies before its start does
  // nothing.
  for (OdInt32 row = range.topRow; row <= range.bottomRow; ++row) {
    for (OdInt32 column = range.leftColumn; column <= range.rightColumn; ++column)
      setGridProperty(row, column, gridLineKinds, property);
  }
}

void OdDbFormattedTableData::setGridProperty(OdInt32 row, OdInt32 column, OdInt32 gridLineKinds,
                                             const OdGridProperty& property) {
  requireOpenForWrite();
  const OdInt32 mask = property.propertyMask;
  // The same mask selects the fields to copy and is stored as their override bits. With an empty
  // mask no value changes, but the chosen lines are still marked as present.
  setGrid(formattedImpl(m_pImpl), row, column, gridLineKinds, OdUInt32(mask), [&](OdGridFormat& g) {
    if (mask & kOdGridPropLineStyle)
      g.lineStyle = property.lineStyle;
    if (mask & kOdGridPropLineWeight)
      g.lineWeight = property.lineWeight;
    if (mask & kOdGridPropLinetype)
      g.linetypeId = property.linetypeId;
    if (mask & kOdGridPropColor)
      g.color = property.color;
    if (mask & kOdGridPropVisibility)
      g.visibility = property.visibility;
    if (mask & kOdGridPropDoubleLineSpacing)
      g.doubleLineSpacing = property.doubleLineSpacing;
  });
}

OdInt32 OdDbFormattedTableData::gridPropertyOverrides(OdInt32 row, OdInt32 column,
                                                      OdInt32 gridLineKind) const {
  const OdGridFormat* grid =
      formattedImpl(requireOpenForRead())->gridFormatAt(row, column, gridLineKind);
  // The bits of this line alone, without those of the neighbour, row or style; 0 can mean that
  // nothing is set or that there is no such line.
  return grid ? OdInt32(grid->propertyOverrides) : 0;
}

OdInt32 OdDbFormattedTableData::propertyOverrides(OdInt32 row, OdInt32 column,
                                                  OdInt32 content) const {
  const OdTableFormat* format = formattedImpl(requireOpenForRead())->formatAt(row, column, content);
  return format ? OdInt32(format->propertyOverrides) : 0;
}

void OdDbFormattedTableData::setGridPropertyOverrides(OdInt32 row, OdInt32 column,
                                                      OdInt32 gridLineKinds, OdInt32 flags) {
  requireOpenForWrite();
  OdTableFormat* format = formattedImpl(m_pImpl)->formatAt(row, column, -1);
  for (int i = 0; i < OdTableFormat::kGridCount; ++i) {
    if (!(gridLineKinds & (1 << i)))
      continue;
    // The first chosen line that is missing ends the call, and lines already handled keep their
    // new bits.
    OdGridFormat* grid = format ? format->gridFormat(1 << i) : nullptr;
    if (!grid)
      return;
    // Bits are only added, never taken away, and no value is stored with them: the line then
    // yields whatever its field holds.
    grid->propertyOverrides |= OdUInt32(flags);
    grid->isPresent = true;
  }
}

void OdDbFormattedTableData::setPropertyOverrides(OdInt32 row, OdInt32 column, OdInt32 content,
                                                  OdInt32 flags) {
  requireOpenForWrite();
  // Adds to the format's word and leaves the content word as it is. Bits that are already set stay
  // set.
  if (OdTableFormat* format = formattedImpl(m_pImpl)->formatAt(row, column, content))
    format->propertyOverrides |= OdUInt32(flags);
}

void OdDbFormattedTableData::clearPropertyOverrides(OdInt32 row, OdInt32 column) {
  requireOpenForWrite();
  OdDbFormattedTableDataImpl* impl = formattedImpl(m_pImpl);
  OdTableFormat* format = impl->formatAt(row, column, 0);
  if (!format)
    return;
  // Only the marks go; the values stay in the format and take effect again if their bits are set
  // later.
  format->propertyOverrides = 0;
  // The grid lines are taken from the format with content -1, the same one setGrid writes to, and
  // not from the format of content 0 cleared above.
  for (OdGridFormat& grid : impl->formatAt(row, column, -1)->gridFormats) {
    grid.propertyOverrides = 0;
    grid.isPresent = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbFormattedTableDataImpl::dwgOutFormattedData(OdDbDwgFiler* filer) const {
  // Table format, count, then four numbers for each range. DWG data carries no field names, so
  // dwgInFormattedData has to read exactly this order.
  dwgOutTableFormat(filer, m_tableFormat);
  filer->writeInt32(OdInt32(m_mergeRanges.length()));
  for (const OdCellRange& range : m_mergeRanges) {
    filer->writeInt32(range.topRow);
    filer->writeInt32(range.leftColumn);
    filer->writeInt32(range.bottomRow);
    filer->writeInt32(range.rightColumn);
  }
}

void OdDbFormattedTableDataImpl::dwgInFormattedData(OdDbDwgFiler* filer) {
  dwgInTableFormat(filer, m_tableFormat);
  // The count comes from the file and is checked against the smallest size of a range before
  // anything is appended: 100 ranges need at least 800 bits.
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), kMinRangeBits);
  // Without this, reading into an object that already has ranges would add to them.
  m_mergeRanges.clear();
  for (OdUInt32 i = 0; i < count; ++i) {
    OdCellRange range;
    range.topRow = filer->readInt32();
    range.leftColumn = filer->readInt32();
    range.bottomRow = filer->readInt32();
    range.rightColumn = filer->readInt32();
    m_mergeRanges.append(range);
  }
}

void OdDbFormattedTableDataImpl::dxfOutFormattedData(OdDbDxfFiler* filer) const {
  // The reader recognises the table format by this text in group 300, and it must stand directly
  // before the format's own groups.
  filer->writeString(300, OdString(u"TABLEFORMAT"));
  dxfOutTableFormat(filer, m_tableFormat);
  // The count has to come before the ranges, since the reader empties its list at group 90 and
  // takes no more ranges than it announces.
  filer->writeInt32(90, OdInt32(m_mergeRanges.length()));
  for (const OdCellRange& range : m_mergeRanges) {
    filer->writeInt32(91, range.topRow);
    filer->writeInt32(92, range.leftColumn);
    filer->writeInt32(93, range.bottomRow);
    filer->writeInt32(94, range.rightColumn);
  }
}

void OdDbFormattedTableDataImpl::dxfInFormattedData(OdDbDxfFiler* filer) {
  // Ranges are taken as they arrive, up to the count given.
  OdUInt32 declared = m_mergeRanges.length();
  // Index of the range being filled. It moves on at group 94 only, so groups 91 to 93 of one range
  // all reach the same entry.
  OdUInt32 current = 0;
  const auto range = [&]() -> OdCellRange& {
    // With a count of 2, the third range has current 2 and is refused. Until a group 90 arrives,
    // the limit is the number of ranges already held, so an empty object accepts none.
    if (current >= declared || current > m_mergeRanges.length())
      throw OdError(eInvalidIndex);
    // The entry is made when its first group arrives, so memory grows with the data found and not
    // with the count claimed.
    if (current == m_mergeRanges.length())
      m_mergeRanges.append(OdCellRange());
    return m_mergeRanges.at(current);
  };
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 90: {
      const OdInt32 count = filer->readInt32();
      // Has to be tested before the conversion, which would turn -1 into 4294967295 and lift the
      // limit.
      if (count < 0)
        throw OdError(eObjectImproperlyRead);
      declared = OdUInt32(count);
      m_mergeRanges.clear();
      current = 0;
      break;
    }
    case 91:
      range().topRow = filer->readInt32();
      break;
    case 92:
      range().leftColumn = filer->readInt32();
      break;
    case 93:
      range().bottomRow = filer->readInt32();
      break;
    case 94:
      range().rightColumn = filer->readInt32();
      // The writer puts the right column last, so group 94 completes a range. A file that gave it
      // earlier would have its remaining groups counted towards the next range.
      ++current;
      break;
    case 300:
      // Another text in group 300 is skipped. The table format uses groups of its own, which
      // dxfInTableFormat has to consume; any left over would be taken for ranges by this switch.
      if (filer->readStringValue() == u"TABLEFORMAT")
        dxfInTableFormat(filer, m_tableFormat);
      break;
    default:
      break;
    }
  }
}

void OdDbFormattedTableData::writeDwgFields(OdDbDwgFiler* filer) const {
  // The base class's data comes first, and the reader keeps the same order.
  OdDbLinkedTableData::writeDwgFields(filer);
  formattedImpl(m_pImpl)->dwgOutFormattedData(filer);
}

OdResult OdDbFormattedTableData::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbLinkedTableData::readDwgFields(filer);
  // After a failure of the base class the filer's position cannot be relied on, so nothing more is
  // read and the table format and ranges stay as they were.
  if (result != eOk)
    return result;
  formattedImpl(m_pImpl)->dwgInFormattedData(filer);
  return eOk;
}

void OdDbFormattedTableData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbLinkedTableData::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kFormattedTableDataMarker));
  formattedImpl(m_pImpl)->dxfOutFormattedData(filer);
}

OdResult OdDbFormattedTableData::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbLinkedTableData::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Data without this subclass is accepted: the call succeeds and the table format and merged
  // ranges keep their present values.
  if (!filer->atSubclassData(OdString(kFormattedTableDataMarker)))
    return eOk;
  return oddbReadDxfSubclass(filer, [&] { formattedImpl(m_pImpl)->dxfInFormattedData(filer); });
}
