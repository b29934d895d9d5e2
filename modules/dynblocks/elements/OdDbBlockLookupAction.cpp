/*
 * Runs a table of text cells that ties the properties of several block parameters together, and
 * holds the parameter that keeps the text chosen from it. On evaluation the action turns the
 * driving parameter's property values into text, finds the first row whose input cells equal them,
 * and writes that row's other cells into the parameters of the other columns. The parameter
 * reaches back to the action by node id, to list the cells of its column as the values on offer.
 * The table's counts and its arrays are held separately, so code that walks the counts checks them
 * against the arrays. The DWG and DXF readers and writers have to keep the same field order.
 */
#include "modules/dynblocks/elements/OdDbBlockLookupAction.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockActionImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGripImpl.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdDToStr.h"

#include <algorithm>
#include <cstdint>

using LookupColumn = OdDbBlockLookupAction::LookupColumn;

// Holds the table and chooses rows from it. Columns are not marked as input or output: a column is
// an input when its node is the driving parameter, so the same table works in both directions.
// Driven by a distance it can set a lookup text, and driven by that text it can set the distance.
class OdDbBlockLookupActionImpl : public OdDbBlockActionImpl {
public:
  static OdDbBlockLookupActionImpl* getImpl(const OdDbBlockLookupAction* action) {
    // The cast is unchecked; it holds because the class definition below pairs
    // OdDbBlockLookupAction with this implementation.
    return static_cast<OdDbBlockLookupActionImpl*>(OdDbObjectImpl::getImpl(action));
  }

  // "<property>_<node id>" of a column: that parameter's value of the property.
  OdResBufPtr connectionValue(const OdString& name) const override;
  // Sets the columns' parameters from the row the driving parameter's values select.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;

  // The cell of the row and column; OdError_InvalidIndex beyond the cells.
  const OdString& cell(OdInt32 row, OdInt32 column) const;
  // The first row whose input cells equal the parameter's values as text; -1 for none. Without
  // input columns, row 0 when there are rows.
  OdInt32 findRow(const OdDbBlockParameter* parameter) const;

  // The table as it is filed: the columns held and the whole rows of cells they bear out, so
  // that what is written reads back even when the counts read differ from the arrays (a DXF
  // table whose cells come before its counts).
  struct Filed {
    OdInt32 rowCount = 0;
    OdInt32 columnCount = 0;
    // Exactly rowCount × columnCount texts once filedTable has filled it.
    OdArray<OdString> cells;
    OdArray<LookupColumn> columns;
  };
  Filed filedTable() const;

  // The counts as set or read. They may disagree with the lengths of the arrays, so a loop over
  // them needs a bounds check before it indexes.
  OdInt32 m_rowCount = 0;
  OdInt32 m_columnCount = 0;
  OdArray<OdString> m_cells; // row by row
  OdArray<LookupColumn> m_columns;
  bool m_tableFlag = false; // filed, read by nothing here
};

// Keeps the chosen text and answers for it under the name "lookupString". It holds no table of its
// own; the list of values comes from the action named by m_lookupActionNodeId.
class OdDbBlockLookUpParameterImpl : public OdDbBlock1PtParameterImpl {
public:
  static OdDbBlockLookUpParameterImpl* getImpl(const OdDbBlockLookUpParameter* parameter) {
    return static_cast<OdDbBlockLookUpParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // The one-point names, then "lookupString".
  void connectionNames(OdArray<OdString>& names) const override;
  OdResBufPtr connectionValue(const OdString& name) const override;
  // Only a reference with a chosen text keeps it.
  bool hasInstanceState() const override { return !m_lookupString.isEmpty(); }
  // The one-point part, then the chosen text (group 1).
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;
  // One descriptor from the action's first column of this parameter: its cells are the values.
  void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const override;
  OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const override;
  // "lookupString" takes any text.
  bool setPropertyValue(const OdString& name, const OdResBuf* value,
                        const OdGeMatrix3d& blockXform) override;

  // The label that describeProperties publishes. Reading and setting go by "lookupString", not by
  // this label.
  OdString m_propertyName;
  OdString m_propertyDescription;
  // Changed by setPropertyValue, by loadInstanceState and by a DWG read from a filer that is not a
  // file filer.
  OdString m_lookupString;
  // The graph node of the action whose table lists this parameter's values; 0 until it is set or
  // read.
  OdDbEvalNodeId m_lookupActionNodeId = 0;
};

namespace {

// Reader and writer share these subclass markers, so changing one changes which DXF data can be
// read back.
const OdChar kLookupActionMarker[] = u"AcDbBlockLookupAction";
const OdChar kLookupParameterMarker[] = u"AcDbBlockLookUpParameter";
const OdChar kLookupGripMarker[] = u"AcDbBlockLookUpGrip";
const OdChar kLookupString[] = u"lookupString";

OdDbBlockLookupActionImpl* lookupImpl(const OdDbBlockLookupAction* action) {
  return OdDbBlockLookupActionImpl::getImpl(action);
}

OdDbBlockLookUpParameterImpl* lookupParameterImpl(const OdDbBlockLookUpParameter* parameter) {
  return OdDbBlockLookUpParameterImpl::getImpl(parameter);
}

// The range from tab to carriage return is codes 9 to 13, so line feed, vertical tab and form feed
// count as blanks too.
bool isBlank(OdChar c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The base-10 number at the start of the text (blanks and a sign before the digits), held within
// 32 bits; 0 when no digit leads.
OdInt32 leadingInteger(const OdString& text) {
  const int length = text.length();
  int i = 0;
  while (i < length && isBlank(text.charAt(i)))
    ++i;
  // One sign at most is taken: "+-5" stops at the second sign and gives 0.
  bool negative = false;
  if (i < length && (text.charAt(i) == u'+' || text.charAt(i) == u'-'))
    negative = text.charAt(i++) == u'-';
  OdInt64 value = 0;
  for (; i < length && text.charAt(i) >= u'0' && text.charAt(i) <= u'9'; ++i) {
    // Capping after each digit keeps the 64-bit value from overflowing however many digits follow.
    // The cap is 2147483648, one above INT32_MAX, so that "-2147483648" still comes out exact.
    value = value * 10 + (text.charAt(i) - u'0');
    if (value > OdInt64(INT32_MAX) + 1)
      value = OdInt64(INT32_MAX) + 1;
  }
  if (negative)
    value = -value;
  // A positive value at the cap drops to INT32_MAX here: "99999999999" gives 2147483647, and with
  // a minus sign -2147483648.
  return OdInt32(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

// A cell as a value of the column's kind.
OdResBufPtr cellValue(const OdString& cell, OdInt32 valueType) {
  // The column's valueType serves as the group code of the result, which is how the target
  // parameter learns the kind of value.
  switch (valueType) {
  case 1:
    return OdResBuf::newRbFromOdString(1, cell);
  case 40:
    return OdResBuf::newRbDouble(40, odrxStringToDouble(cell));
  case 70:
    // Only the low 16 bits are kept, read as signed: "70000" becomes 4464 and "40000" becomes
    // -25536.
    return OdResBuf::newRbInt16(70, OdInt16(OdUInt16(OdUInt32(leadingInteger(cell)) & 0xFFFF)));
  case 90:
    return OdResBuf::newRbInt32(90, leadingInteger(cell));
  default:
    // For other kinds the cell's text is not used; the value carries the group code alone.
    return OdResBuf::newRb(valueType);
  }
}

// A parameter's value as the text a row's cell is compared with.
OdString valueText(const OdResBuf* value) {
  OdString text;
  // No value gives an empty text, which then matches an empty input cell.
  if (!value)
    return text;
  switch (value->groupCode()) {
  case 1:
    return value->getString();
  case 40:
    // "%g" keeps six significant digits and drops trailing zeros, so 12.5 matches the cell "12.5"
    // but not "12.50", and 1234567.0 is compared as "1.23457e+06". It also hides small rounding
    // errors: 0.1 + 0.2 is compared as "0.3".
    return text.format(u"%g", value->getDouble());
  case 70:
    return text.format(u"%d", OdInt32(value->getInt16()));
  case 90:
    return text.format(u"%d", value->getInt32());
  default:
    return text;
  }
}

// The name a column answers its parameter's value under.
OdString columnConnection(const LookupColumn& column) {
  // The node id keeps apart columns that share a property name: "UpdatedDistance" of nodes 5 and 8
  // gives "UpdatedDistance_5" and "UpdatedDistance_8".
  OdString name;
  return name.format(u"%ls_%d", column.propertyName, OdInt32(column.nodeId));
}

// The next group must be of the code; else the table's sequence is broken.
void expectGroup(OdDbDxfFiler* filer, int code) {
  // Only the group code is consumed here; the caller reads the value next. Throwing ends the whole
  // read from inside the nested loops.
  if (filer->nextItem() != code)
    throw OdError(eBadDxfSequence);
}

} // namespace

// The action and the parameter get implementations of their own. The grip adds no fields, so it
// uses the plain grip implementation.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockLookupAction, OdDbBlockAction, OdDbBlockLookupActionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockLookUpParameter, OdDbBlock1PtParameter,
                            OdDbBlockLookUpParameterImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockLookupGrip, OdDbBlockGrip, OdDbBlockGripImpl)

// --- action implementation ---

const OdString& OdDbBlockLookupActionImpl::cell(OdInt32 row, OdInt32 column) const {
  // Cells lie row after row: with 3 columns, row 2 and column 1 is index 7. The product is taken
  // in 64 bits because two large 32-bit counts would overflow, and the limit is the number of
  // cells held, not m_rowCount.
  const OdInt64 index = OdInt64(row) * m_columnCount + column;
  if (row < 0 || column < 0 || index >= OdInt64(m_cells.length()))
    throw OdError_InvalidIndex();
  return m_cells[OdUInt32(index)];
}

OdDbBlockLookupActionImpl::Filed OdDbBlockLookupActionImpl::filedTable() const {
  Filed filed;
  filed.columns = m_columns;
  filed.columnCount = OdInt32(m_columns.length());
  // Integer division drops an incomplete last row: 7 cells under 3 columns are filed as 2 rows.
  // Without columns there are no cells to divide, so the stored row count is filed, with a
  // negative one taken as 0.
  filed.rowCount = filed.columnCount > 0 ? OdInt32(m_cells.length() / m_columns.length())
                                         : std::max(m_rowCount, 0);
  filed.cells = m_cells;
  // The product is at most the number of cells held, so this only trims the leftovers; without
  // columns it empties the array.
  filed.cells.resize(OdUInt32(filed.rowCount) * OdUInt32(filed.columnCount));
  return filed;
}

OdInt32 OdDbBlockLookupActionImpl::findRow(const OdDbBlockParameter* parameter) const {
  const OdDbEvalNodeId own = parameter->nodeId();
  // The input columns and the driving values are gathered once, so the row loop compares texts
  // without asking the parameter again. Entry i of both arrays belongs to the same column.
  OdArray<OdInt32> inputs;
  OdArray<OdString> texts;
  for (OdInt32 c = 0; c < m_columnCount; ++c) {
    // A column count above the columns held ends in OdError_InvalidIndex rather than a read past
    // the array.
    if (OdUInt32(c) >= m_columns.length())
      throw OdError_InvalidIndex();
    const LookupColumn& column = m_columns[OdUInt32(c)];
    if (column.nodeId != own)
      continue;
    inputs.append(c);
    texts.append(valueText(parameter->propertyValue(column.propertyName)));
  }
  // With nothing to compare, the first row applies whatever the parameter's values are.
  if (inputs.isEmpty())
    return m_rowCount > 0 ? 0 : -1;
  // All inputs must match, and the earliest such row wins: with input cells "A", "B", "B" the
  // value "B" gives row 1, and row 2 is not reached.
  for (OdInt32 row = 0; row < m_rowCount; ++row) {
    bool match = true;
    for (OdUInt32 i = 0; i < inputs.length() && match; ++i)
      match = cell(row, inputs[i]) == texts[i];
    if (match)
      return row;
  }
  return -1;
}

OdResBufPtr OdDbBlockLookupActionImpl::connectionValue(const OdString& name) const {
  // The answer is the parameter's present value, not a cell of the table. The first column whose
  // built name matches decides, and a name that fits no column gives null without asking the base
  // class.
  for (const LookupColumn& column : m_columns) {
    if (columnConnection(column) != name)
      continue;
    const OdDbEvalExprPtr node = OdDbEvalExprImpl::openGraphNode(column.nodeId, OdDb::kForRead);
    if (node.isNull())
      return OdResBufPtr();
    return OdDbBlockParameter::castChecked(node.get())->propertyValue(column.propertyName);
  }
  return OdResBufPtr();
}

bool OdDbBlockLookupActionImpl::evaluate(OdDbBlockElement* element,
                                         const OdDbEvalContext* context) {
  // The parameters are taken from the representation being evaluated, so without one there is
  // nothing to set and evaluation fails.
  OdDbBlockRepresentationContext* representation = representationContext(context);
  if (!representation)
    return false;
  const OdDbEvalNodeId drivingId = OdDbBlockAction::cast(element)->drivingNodeId();
  const OdDbEvalExprPtr drivingNode =
      drivingId == 0 ? OdDbEvalExprPtr() : representation->getNode(drivingId);
  // Nothing drives the table: no row can be chosen and nothing is set.
  if (drivingNode.isNull())
    return true;
  const OdDbBlockParameterPtr driving = OdDbBlockParameter::castChecked(drivingNode.get());
  // -1 when no row matches; the loop below then falls back on each column's unmatched value.
  const OdInt32 row = findRow(driving);
  for (OdInt32 c = 0; c < m_columnCount; ++c) {
    if (OdUInt32(c) >= m_columns.length())
      throw OdError_InvalidIndex();
    const LookupColumn& column = m_columns[OdUInt32(c)];
    // The driving parameter's own columns are inputs. Writing them back would replace the very
    // value that chose the row.
    if (column.nodeId == drivingId)
      continue;
    const OdDbEvalExprPtr node = representation->getNode(column.nodeId);
    // A column whose node is gone is passed over, and the remaining columns are still set.
    if (node.isNull())
      continue;
    const OdDbBlockParameterPtr target = OdDbBlockParameter::castChecked(node.get());
    // Three outcomes: a matched row gives its cell in the column's kind; no match gives the
    // unmatched text if the column has one; otherwise the target keeps its value. The result of
    // setPropertyValue is not looked at, so a refused value does not stop the other columns.
    if (row >= 0) {
      const OdResBufPtr value = cellValue(cell(row, c), column.valueType);
      target->setPropertyValue(column.propertyName, value);
    } else if (column.hasUnmatchedValue) {
      // Passed as text whatever the column's valueType, which is the kind that "lookupString"
      // takes.
      const OdResBufPtr value = OdResBuf::newRbFromOdString(1, column.unmatchedValue);
      target->setPropertyValue(column.propertyName, value);
    }
  }
  return true;
}

// --- action ---

OdInt32 OdDbBlockLookupAction::rowCount() const {
  // The stored count, which can differ from the number of rows that filedTable would write.
  requireOpenForRead();
  return lookupImpl(this)->m_rowCount;
}

OdInt32 OdDbBlockLookupAction::columnCount() const {
  requireOpenForRead();
  return lookupImpl(this)->m_columnCount;
}

void OdDbBlockLookupAction::getLookupTable(LookupColumnArray& columns,
                                           OdArray<OdResBufPtr>& cells) const {
  // Both arrays are appended to, not cleared, so a caller wanting just this table passes them
  // empty. Cells come out row after row as text, not converted to their column's kind.
  requireOpenForRead();
  const OdDbBlockLookupActionImpl* impl = lookupImpl(this);
  for (const LookupColumn& column : impl->m_columns)
    columns.append(column);
  for (const OdString& text : impl->m_cells)
    cells.append(OdResBuf::newRbFromOdString(1, text));
}

void OdDbBlockLookupAction::setLookupTable(OdInt32 rowCount, const OdArray<OdString>& cells,
                                           const LookupColumnArray& columns) {
  requireOpenForWrite();
  OdDbBlockLookupActionImpl* impl = lookupImpl(this);
  // The row count is taken as given, while the column count follows from the columns. The caller
  // must supply rowCount × columns.length() cells, row after row: 2 rows of 3 columns need 6. With
  // fewer, cell() throws when a missing one is asked for.
  impl->m_rowCount = rowCount;
  impl->m_columnCount = OdInt32(columns.length());
  impl->m_cells = cells;
  impl->m_columns = columns;
}

OdResult OdDbBlockLookupAction::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockAction::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockLookupActionImpl* impl = lookupImpl(this);
  // Both counts come first because they size the cells and columns that follow.
  impl->m_rowCount = filer->readInt32();
  impl->m_columnCount = filer->readInt32();
  // Reading appends, so a table already held has to be emptied first.
  impl->m_cells.clear();
  impl->m_columns.clear();
  // A cell is at least an empty text, a column three integers and two flags.
  const OdUInt32 cellCount = filer->checkedCount(OdInt64(impl->m_rowCount) * impl->m_columnCount, 2,
                                                 OdDbDwgFiler::RecordPart::kStrings);
  for (OdUInt32 i = 0; i < cellCount; ++i)
    impl->m_cells.append(filer->readString());
  const OdUInt32 columnCount = filer->checkedCount(impl->m_columnCount, 8);
  for (OdUInt32 i = 0; i < columnCount; ++i) {
    LookupColumn column;
    // These seven fields are read in the order writeDwgFields writes them; DWG data has no group
    // codes to show a mismatch.
    column.nodeId = filer->readUInt32();
    column.valueType = filer->readInt32();
    column.columnCode = filer->readInt32();
    column.hasUnmatchedValue = filer->readBool();
    column.unmatchedValue = filer->readString();
    column.editable = filer->readBool();
    column.propertyName = filer->readString();
    impl->m_columns.append(column);
  }
  impl->m_tableFlag = filer->readBool();
  return eOk;
}

void OdDbBlockLookupAction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockAction::writeDwgFields(filer);
  const OdDbBlockLookupActionImpl* impl = lookupImpl(this);
  // The counts, cells and columns all come from this one trimmed copy, so the counts written agree
  // with what follows them.
  const OdDbBlockLookupActionImpl::Filed filed = impl->filedTable();
  filer->writeInt32(filed.rowCount);
  filer->writeInt32(filed.columnCount);
  for (const OdString& text : filed.cells)
    filer->writeString(text);
  for (const LookupColumn& column : filed.columns) {
    filer->writeUInt32(column.nodeId);
    filer->writeInt32(column.valueType);
    filer->writeInt32(column.columnCode);
    filer->writeBool(column.hasUnmatchedValue);
    filer->writeString(column.unmatchedValue);
    filer->writeBool(column.editable);
    filer->writeString(column.propertyName);
  }
  filer->writeBool(impl->m_tableFlag);
}

OdResult OdDbBlockLookupAction::readDxfFields(OdDbDxfFiler* filer) {
  // The base class reads its groups first and its result is passed on. A result other than zero is
  // an error and is returned before the table is touched.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockAction::readDxfFields(filer), filer, kLookupActionMarker))
    return result;
  OdDbBlockLookupActionImpl* impl = lookupImpl(this);
  // The table starts empty: counts not read stay 0.
  impl->m_rowCount = impl->m_columnCount = 0;
  impl->m_cells.clear();
  impl->m_columns.clear();
  // The groups for the counts and the flag may come in any order, but the block opened by 301 uses
  // the counts as they stand at that moment. If 92 and 93 come later, it reads no cells or columns
  // and their groups are skipped one by one.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 92:
      impl->m_rowCount = filer->readInt32();
      break;
    case 93:
      impl->m_columnCount = filer->readInt32();
      break;
    case 280:
      impl->m_tableFlag = filer->readInt8() != 0;
      break;
    case 301: {
      // The text of 301 only opens the table; it is read to step past it.
      filer->readStringValue();
      // Appended as read: a count the groups do not bear out ends in eBadDxfSequence.
      const OdInt64 cellCount = OdInt64(impl->m_rowCount) * impl->m_columnCount;
      for (OdInt64 i = 0; i < cellCount; ++i) {
        expectGroup(filer, 302);
        impl->m_cells.append(filer->readStringValue());
      }
      // The columns follow directly after the last cell. Each has a fixed sequence of groups, and
      // one out of place throws.
      for (OdInt32 i = 0; i < impl->m_columnCount; ++i) {
        LookupColumn column;
        expectGroup(filer, 303);
        // Like 301, group 303 only marks a start, here of one column, and its text is dropped.
        filer->readStringValue();
        expectGroup(filer, 94);
        column.nodeId = filer->readUInt32();
        expectGroup(filer, 95);
        column.valueType = filer->readInt32();
        expectGroup(filer, 96);
        column.columnCode = filer->readInt32();
        expectGroup(filer, 282);
        column.hasUnmatchedValue = filer->readInt8() != 0;
        expectGroup(filer, 305);
        column.unmatchedValue = filer->readStringValue();
        expectGroup(filer, 281);
        column.editable = filer->readInt8() != 0;
        expectGroup(filer, 304);
        column.propertyName = filer->readStringValue();
        impl->m_columns.append(column);
      }
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockLookupAction::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockAction::writeDxfFields(filer);
  const OdDbBlockLookupActionImpl* impl = lookupImpl(this);
  filer->writeSubclassMarker(OdString(kLookupActionMarker));
  const OdDbBlockLookupActionImpl::Filed filed = impl->filedTable();
  // The counts must precede 301, since the reader sizes the cell and column loops from them.
  filer->writeInt32(92, filed.rowCount);
  filer->writeInt32(93, filed.columnCount);
  filer->writeString(301, OdString());
  for (const OdString& text : filed.cells)
    filer->writeString(302, text);
  for (const LookupColumn& column : filed.columns) {
    filer->writeString(303, OdString());
    filer->writeUInt32(94, column.nodeId);
    filer->writeInt32(95, column.valueType);
    filer->writeInt32(96, column.columnCode);
    filer->writeInt8(282, column.hasUnmatchedValue ? 1 : 0);
    filer->writeString(305, column.unmatchedValue);
    filer->writeInt8(281, column.editable ? 1 : 0);
    filer->writeString(304, column.propertyName);
  }
  filer->writeInt8(280, impl->m_tableFlag ? 1 : 0);
}

// --- parameter implementation ---

void OdDbBlockLookUpParameterImpl::connectionNames(OdArray<OdString>& names) const {
  // The base class's names keep their places in front; connectionValue likewise hands all names
  // but "lookupString" to the base.
  OdDbBlock1PtParameterImpl::connectionNames(names);
  names.append(OdString(kLookupString));
}

OdResBufPtr OdDbBlockLookUpParameterImpl::connectionValue(const OdString& name) const {
  if (name == kLookupString)
    return OdResBuf::newRbFromOdString(1, m_lookupString);
  return OdDbBlock1PtParameterImpl::connectionValue(name);
}

bool OdDbBlockLookUpParameterImpl::loadInstanceState(OdDbBlockElement* element,
                                                     OdResBufPtr& chain) {
  // The base class takes its own part first and leaves the chain at what follows, which must be a
  // text group. On failure the chosen text stays as it was, though the base part may already be
  // loaded.
  if (!OdDbBlock1PtParameterImpl::loadInstanceState(element, chain) || chain.isNull() ||
      chain->groupCode() != 1)
    return false;
  m_lookupString = chain->getString();
  // Stepping past the text leaves the chain at the next item for whoever reads on.
  chain = chain->next();
  return true;
}

OdResBufPtr OdDbBlockLookUpParameterImpl::saveInstanceState(const OdDbBlockElement* element) const {
  // The base part goes first and the text last, the order in which loadInstanceState takes them.
  OdResBufPtr chain = OdDbBlock1PtParameterImpl::saveInstanceState(element);
  appendToChain(chain, OdResBuf::newRbFromOdString(1, m_lookupString));
  return chain;
}

void OdDbBlockLookUpParameterImpl::describeProperties(
    OdDbBlockPropertyDescriptorArray& descriptors) const {
  // Without a reachable action there is no table to list from, so the parameter publishes no
  // property.
  const OdDbEvalExprPtr node =
      OdDbEvalExprImpl::openGraphNode(m_lookupActionNodeId, OdDb::kForRead);
  if (node.isNull())
    return;
  const OdDbBlockLookupActionPtr action = OdDbBlockLookupAction::castChecked(node.get());
  const OdDbBlockLookupActionImpl* table = lookupImpl(action);
  for (OdInt32 c = 0; c < OdInt32(table->m_columns.length()); ++c) {
    const LookupColumn& column = table->m_columns[OdUInt32(c)];
    // A table can hold columns of several parameters; only one that names this node describes it.
    if (column.nodeId != m_nodeId)
      continue;
    OdDbBlockPropertyDescriptor descriptor;
    // The name shown is this parameter's label, while the connection name is the column's
    // property, under which the value is read and set.
    descriptor.propertyName = m_propertyName;
    descriptor.connectionName = column.propertyName;
    descriptor.valueType = 1;
    descriptor.readOnly = !column.editable;
    descriptor.show = m_showProperties;
    descriptor.description = m_propertyDescription;
    descriptor.listRestricted = true;
    // One value per row, in table order, with empty and repeated cells kept. Cells missing for a
    // row make cell() throw.
    for (OdInt32 row = 0; row < table->m_rowCount; ++row)
      descriptor.allowedValues.append(OdResBuf::newRbFromOdString(1, table->cell(row, c)));
    descriptors.append(descriptor);
    // Stopping here keeps the parameter to one property, even when further columns name it.
    return;
  }
}

OdResBufPtr OdDbBlockLookUpParameterImpl::propertyValue(const OdString& name,
                                                        const OdGeMatrix3d& /*blockXform*/) const {
  // A text does not scale with the block, so the transform plays no part. Unlike connectionValue,
  // other names give null and are not passed to the base.
  if (name == kLookupString)
    return OdResBuf::newRbFromOdString(1, m_lookupString);
  return OdResBufPtr();
}

bool OdDbBlockLookUpParameterImpl::setPropertyValue(const OdString& name, const OdResBuf* value,
                                                    const OdGeMatrix3d& /*blockXform*/) {
  // The kind is tested before getString is called. The text itself is not compared with the
  // table's rows.
  if (name != kLookupString || !isTextValue(value))
    return false;
  m_lookupString = value->getString();
  return true;
}

// --- parameter ---

bool OdDbBlockLookUpParameter::keepsPropertyHistory() const {
  return true;
}

OdString OdDbBlockLookUpParameter::propertyName() const {
  requireOpenForRead();
  return lookupParameterImpl(this)->m_propertyName;
}

void OdDbBlockLookUpParameter::setPropertyName(const OdString& name) {
  requireOpenForWrite();
  lookupParameterImpl(this)->m_propertyName = name;
}

OdString OdDbBlockLookUpParameter::propertyDescription() const {
  requireOpenForRead();
  return lookupParameterImpl(this)->m_propertyDescription;
}

void OdDbBlockLookUpParameter::setPropertyDescription(const OdString& description) {
  requireOpenForWrite();
  lookupParameterImpl(this)->m_propertyDescription = description;
}

OdDbEvalNodeId OdDbBlockLookUpParameter::lookupActionNodeId() const {
  requireOpenForRead();
  return lookupParameterImpl(this)->m_lookupActionNodeId;
}

void OdDbBlockLookUpParameter::setLookupActionNodeId(OdDbEvalNodeId nodeId) {
  requireOpenForWrite();
  lookupParameterImpl(this)->m_lookupActionNodeId = nodeId;
}

OdString OdDbBlockLookUpParameter::lookupString() const {
  requireOpenForRead();
  return lookupParameterImpl(this)->m_lookupString;
}

OdResult OdDbBlockLookUpParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock1PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockLookUpParameterImpl* impl = lookupParameterImpl(this);
  impl->m_lookupActionNodeId = filer->readUInt32();
  impl->m_propertyName = filer->readString();
  impl->m_propertyDescription = filer->readString();
  // A file filer carries no chosen text. The test has to be the same as in writeDwgFields, or this
  // read would take a string that was not written.
  if (filer->filerType() != OdDb::kFileFiler)
    impl->m_lookupString = filer->readString();
  return eOk;
}

void OdDbBlockLookUpParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock1PtParameter::writeDwgFields(filer);
  const OdDbBlockLookUpParameterImpl* impl = lookupParameterImpl(this);
  filer->writeUInt32(impl->m_lookupActionNodeId);
  filer->writeString(impl->m_propertyName);
  filer->writeString(impl->m_propertyDescription);
  if (filer->filerType() != OdDb::kFileFiler)
    filer->writeString(impl->m_lookupString);
}

OdResult OdDbBlockLookUpParameter::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock1PtParameter::readDxfFields(filer), filer, kLookupParameterMarker))
    return result;
  OdDbBlockLookUpParameterImpl* impl = lookupParameterImpl(this);
  // The groups are taken in any order, and a field whose group is absent keeps the value it had,
  // as nothing is reset first.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 303:
      impl->m_propertyName = filer->readStringValue();
      break;
    case 304:
      impl->m_propertyDescription = filer->readStringValue();
      break;
    case 94:
      impl->m_lookupActionNodeId = filer->readUInt32();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockLookUpParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock1PtParameter::writeDxfFields(filer);
  const OdDbBlockLookUpParameterImpl* impl = lookupParameterImpl(this);
  // Three fields follow the marker. The chosen text is not among them, so it does not travel
  // through DXF.
  filer->writeSubclassMarker(OdString(kLookupParameterMarker));
  filer->writeString(303, impl->m_propertyName);
  filer->writeString(304, impl->m_propertyDescription);
  filer->writeUInt32(94, impl->m_lookupActionNodeId);
}

// --- grip ---

OdResult OdDbBlockLookupGrip::readDxfFields(OdDbDxfFiler* filer) {
  // The grip has no groups of its own, but its marker must still be read after the base fields
  // because writeDxfFields puts it there.
  return OdDbEvalExprImpl::readSubclassStart(OdDbBlockGrip::readDxfFields(filer), filer,
                                             kLookupGripMarker);
}

void OdDbBlockLookupGrip::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockGrip::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kLookupGripMarker));
}
