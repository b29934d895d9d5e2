/*
 * Keeps and files the data of two one-point parameters: one with a single typed value, and one
 * with a table whose columns hold a typed value per row. The public methods pass an open gate,
 * then work on an implementation object that holds the fields. Typed values go through one pair of
 * helpers for DWG and one for DXF, both marking null with -9999. DWG fields carry no tags, so a
 * reader must take them in exactly its writer's order. The row codes set the row count, and
 * columns must be read before rows, which need them.
 */
#include "modules/dynblocks/elements/OdDbBlockUserParameter.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGripImpl.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

// Holds the user parameter's fields. The value is a private copy: its setter, its getter and both
// instance-state methods go through copyOf, so a caller's later change to a buffer does not reach
// it.
class OdDbBlockUserParameterImpl : public OdDbBlock1PtParameterImpl {
public:
  static OdDbBlockUserParameterImpl* getImpl(const OdDbBlockUserParameter* parameter) {
    // The cast is unchecked. It is right only because the class definition macro below pairs
    // OdDbBlockUserParameter with this implementation class.
    return static_cast<OdDbBlockUserParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // Every reference keeps the value.
  bool hasInstanceState() const override { return true; }
  // After the one-point part: a real (group 40) becomes the value; another value fails and the
  // parameter keeps its value.
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  // The one-point part, then a copy of the value; nothing for a null value.
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;

  OdUInt16 m_firstCode = 0;
  OdDbObjectId m_referencedObjectId;
  OdString m_userText;
  OdResBufPtr m_userValue;
  OdUInt16 m_secondCode = 0;
};

// Holds the table by column: the value at row r of a column is column.values[r], and its row code
// is m_rowCodes[r]. The length of m_rowCodes is the row count. After the setters a column may have
// fewer values than that, so the writers check each index.
class OdDbBlockPropertiesTableImpl : public OdDbBlock1PtParameterImpl {
public:
  static OdDbBlockPropertiesTableImpl* getImpl(const OdDbBlockPropertiesTable* table) {
    return static_cast<OdDbBlockPropertiesTableImpl*>(OdDbObjectImpl::getImpl(table));
  }

  // Every column holds a value slot for every row.
  void sizeRows(OdUInt32 rows) {
    // Rows added here get code 0. The columns must be in place before the call, since only those
    // present are resized.
    m_rowCodes.resize(rows, 0);
    for (OdDbBlockPropertiesTableColumn& column : m_columns)
      column.values.resize(rows);
  }

  OdString m_firstText;
  OdString m_secondText;
  OdInt32 m_tableCode = 0;
  OdArray<OdInt32> m_rowCodes;
  OdDbBlockPropertiesTableColumnArray m_columns;
  OdInt32 m_trailingCode = 0;
  bool m_tableFlags[3] = {false, false, false};
};

namespace {

const OdChar kUserMarker[] = u"AcDbBlockUserParameter";
const OdChar kTableMarker[] = u"AcDbBlockPropertiesTable";
const OdChar kNullValueText[] = u"AcDbEvalVariant NULL = -9999";
constexpr OdInt16 kNullCode = -9999;

OdDbBlockUserParameterImpl* userImpl(const OdDbBlockUserParameter* parameter) {
  return OdDbBlockUserParameterImpl::getImpl(parameter);
}

OdDbBlockPropertiesTableImpl* tableImpl(const OdDbBlockPropertiesTable* table) {
  return OdDbBlockPropertiesTableImpl::getImpl(table);
}

// Copies one buffer alone. The link to the next buffer is cut because the source may sit in the
// middle of a chain, as in loadInstanceState, and the copy must not lead on to the rest of it.
OdResBufPtr copyOf(const OdResBuf* value) {
  if (!value)
    return OdResBufPtr();
  OdResBufPtr copy = OdResBuf::newRb(value->groupCode());
  copy->copyFrom(value);
  copy->setNext(nullptr);
  return copy;
}

bool isTextKind(OdDxfValueKind kind) {
  return kind == OdDxfValueKind::SymbolName || kind == OdDxfValueKind::Text ||
         kind == OdDxfValueKind::LayerName;
}

// --- typed values ---

void writeValueDwg(OdDbDwgFiler* filer, const OdResBuf* value) {
  if (!value) {
    filer->writeInt16(kNullCode);
    return;
  }
  filer->writeInt16(OdInt16(value->groupCode()));
  // The kind comes from the group code, because the code is all the reader has to go on. The
  // branches must match readValueDwg one for one: a kind written as 16 bits and read as 32 would
  // shift the fields after it. A kind with no branch writes its code alone.
  const OdDxfValueKind kind = oddbDxfCodeValueType(value->groupCode());
  if (isTextKind(kind))
    filer->writeString(value->getString());
  else if (kind == OdDxfValueKind::Boolean)
    filer->writeBool(value->getBool());
  else if (kind == OdDxfValueKind::Int8)
    filer->writeInt8(value->getInt8());
  else if (kind == OdDxfValueKind::Int16)
    filer->writeInt16(value->getInt16());
  else if (kind == OdDxfValueKind::Int32)
    filer->writeInt32(value->getInt32());
  else if (kind == OdDxfValueKind::Int64)
    filer->writeInt64(value->getInt64());
  else if (kind == OdDxfValueKind::Real || kind == OdDxfValueKind::Angle)
    filer->writeDouble(value->getDouble());
  else if (kind == OdDxfValueKind::Point)
    filer->writePoint3d(value->getPoint3d());
}

// Mirror of writeValueDwg. It takes the code and then as much as the code's kind needs, so code 40
// is followed by a double and code 70 by a 16-bit integer.
OdResBufPtr readValueDwg(OdDbDwgFiler* filer) {
  const OdInt16 code = filer->readInt16();
  if (code == kNullCode)
    return OdResBufPtr();
  OdResBufPtr value = OdResBuf::newRb(code);
  const OdDxfValueKind kind = oddbDxfCodeValueType(code);
  if (isTextKind(kind))
    value->setString(filer->readString());
  else if (kind == OdDxfValueKind::Boolean)
    value->setBool(filer->readBool());
  else if (kind == OdDxfValueKind::Int8)
    value->setInt8(filer->readInt8());
  else if (kind == OdDxfValueKind::Int16)
    value->setInt16(filer->readInt16());
  else if (kind == OdDxfValueKind::Int32)
    value->setInt32(filer->readInt32());
  else if (kind == OdDxfValueKind::Int64)
    value->setInt64(filer->readInt64());
  else if (kind == OdDxfValueKind::Real || kind == OdDxfValueKind::Angle)
    value->setDouble(filer->readDouble());
  else if (kind == OdDxfValueKind::Point)
    value->setPoint3d(filer->readPoint3d());
  return value;
}

// Writes the type code under 170, then the value under a group picked by its kind, not under its
// own code. A real of code 40 with value 2.5 gives 170 = 40 and 140 = 2.5. A 16-bit value uses 170
// twice: code 70 with value 3 gives 170 = 70, then 170 = 3.
void writeValueDxf(OdDbDxfFiler* filer, const OdResBuf* value) {
  if (!value) {
    filer->writeInt16(170, kNullCode);
    return;
  }
  filer->writeInt16(170, OdInt16(value->groupCode()));
  const OdDxfValueKind kind = oddbDxfCodeValueType(value->groupCode());
  if (isTextKind(kind))
    filer->writeString(300, value->getString());
  else if (kind == OdDxfValueKind::Int16)
    filer->writeInt16(170, value->getInt16());
  else if (kind == OdDxfValueKind::Int32)
    filer->writeInt32(190, value->getInt32());
  else if (kind == OdDxfValueKind::Int64)
    filer->writeInt64(160, value->getInt64());
  else if (kind == OdDxfValueKind::Real || kind == OdDxfValueKind::Angle)
    filer->writeDouble(140, value->getDouble());
}

// At a 170 group already stepped onto: null for -9999, else a copy of the next group, whatever
// its code. Group 190 is no code a result buffer holds a value under: its 32-bit value keeps the
// type code (or 90 when that is of another kind).
OdResBufPtr readValueDxf(OdDbDxfFiler* filer) {
  const OdInt16 type = filer->readInt16();
  if (type == kNullCode)
    return OdResBufPtr();
  if (!filer->atSubclassDataEnd() && filer->nextItem() == 190) {
    // With type 90 and 190 = 70000, the result is a buffer of code 90 holding 70000. A type of
    // another kind, such as 40, is not a code for a 32-bit integer, so 90 is used instead.
    const bool int32Type = oddbDxfCodeValueType(type) == OdDxfValueKind::Int32;
    return OdResBuf::newRbInt32(int32Type ? type : 90, filer->readInt32());
  }
  // The test above has already stepped onto the group, so it is handed back for readResBuf to take
  // whole, code and value together.
  filer->pushBackItem();
  return copyOf(filer->readResBuf());
}

} // namespace

// Pairs each class with its parent and its implementation class; the casts in getImpl rely on
// these pairs. The grip and the proxy node have no fields of their own, so they use their parent's
// implementation as it is.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockUserParameter, OdDbBlock1PtParameter,
                            OdDbBlockUserParameterImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockPropertiesTable, OdDbBlock1PtParameter,
                            OdDbBlockPropertiesTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockPropertiesTableGrip, OdDbBlockGrip, OdDbBlockGripImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbDynamicBlockProxyNode, OdDbEvalExpr, OdDbEvalExprImpl)

// --- user parameter ---

bool OdDbBlockUserParameterImpl::loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) {
  // The base call comes first because it takes its own buffers off the chain, leaving this
  // parameter's in front. When the answer is false, the point part may already have been loaded.
  if (!OdDbBlock1PtParameterImpl::loadInstanceState(element, chain) || chain.isNull() ||
      chain->groupCode() != 40)
    return false;
  m_userValue = copyOf(chain);
  // Moves the caller's chain past the used buffer, so that whatever loads next starts at its own.
  chain = chain->next();
  return true;
}

OdResBufPtr OdDbBlockUserParameterImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdResBufPtr chain = OdDbBlock1PtParameterImpl::saveInstanceState(element);
  // A null value has no buffer to copy: the state ends with the point, and a load keeps the
  // value the parameter has.
  if (!m_userValue.isNull())
    appendToChain(chain, copyOf(m_userValue));
  return chain;
}

OdResBufPtr OdDbBlockUserParameter::userValue() const {
  requireOpenForRead();
  return copyOf(userImpl(this)->m_userValue);
}

void OdDbBlockUserParameter::setUserValue(const OdResBuf* value) {
  requireOpenForWrite();
  // Takes one buffer only: if the value heads a chain, the buffers after it are dropped. Null
  // clears the value.
  userImpl(this)->m_userValue = copyOf(value);
}

OdString OdDbBlockUserParameter::userText() const {
  requireOpenForRead();
  return userImpl(this)->m_userText;
}

void OdDbBlockUserParameter::setUserText(const OdString& text) {
  requireOpenForWrite();
  userImpl(this)->m_userText = text;
}

OdUInt16 OdDbBlockUserParameter::firstCode() const {
  requireOpenForRead();
  return userImpl(this)->m_firstCode;
}

void OdDbBlockUserParameter::setFirstCode(OdUInt16 code) {
  requireOpenForWrite();
  userImpl(this)->m_firstCode = code;
}

OdUInt16 OdDbBlockUserParameter::secondCode() const {
  requireOpenForRead();
  return userImpl(this)->m_secondCode;
}

void OdDbBlockUserParameter::setSecondCode(OdUInt16 code) {
  requireOpenForWrite();
  userImpl(this)->m_secondCode = code;
}

OdDbObjectId OdDbBlockUserParameter::referencedObjectId() const {
  requireOpenForRead();
  return userImpl(this)->m_referencedObjectId;
}

void OdDbBlockUserParameter::setReferencedObjectId(const OdDbObjectId& id) {
  requireOpenForWrite();
  userImpl(this)->m_referencedObjectId = id;
}

OdResult OdDbBlockUserParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock1PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockUserParameterImpl* impl = userImpl(this);
  // A code above 32767 travels as a negative number: 40000 is written as -25536, and the cast back
  // to unsigned gives 40000.
  impl->m_firstCode = OdUInt16(filer->readInt16());
  impl->m_referencedObjectId = filer->readSoftPointerId();
  impl->m_userText = filer->readString();
  // Its length depends on the stored type code, so the second code can be found only after the
  // whole value has been taken.
  impl->m_userValue = readValueDwg(filer);
  impl->m_secondCode = OdUInt16(filer->readInt16());
  return eOk;
}

void OdDbBlockUserParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock1PtParameter::writeDwgFields(filer);
  const OdDbBlockUserParameterImpl* impl = userImpl(this);
  filer->writeInt16(OdInt16(impl->m_firstCode));
  filer->writeSoftPointerId(impl->m_referencedObjectId);
  filer->writeString(impl->m_userText);
  writeValueDwg(filer, impl->m_userValue);
  filer->writeInt16(OdInt16(impl->m_secondCode));
}

OdResult OdDbBlockUserParameter::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock1PtParameter::readDxfFields(filer), filer, kUserMarker))
    return result;
  OdDbBlockUserParameterImpl* impl = userImpl(this);
  // DXF carries no user value, only a mark that it is null, so a value from before the read is
  // dropped and not mistaken for data of the file.
  impl->m_userValue = OdResBufPtr();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 90:
      // Filed as 32 bits but kept as 16: only the low half is used, so 65537 would become 1.
      impl->m_firstCode = OdUInt16(filer->readInt32() & 0xFFFF);
      break;
    case 170:
      impl->m_secondCode = OdUInt16(filer->readInt16());
      break;
    case 301:
      impl->m_userText = filer->readStringValue();
      break;
    case 330:
      impl->m_referencedObjectId = filer->readObjectId();
      break;
    case 309:
      // Fields from groups that came before this one are already stored when the return leaves the
      // loop.
      if (filer->readStringValue() != kNullValueText)
        return eMakeMeProxy;
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockUserParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock1PtParameter::writeDxfFields(filer);
  const OdDbBlockUserParameterImpl* impl = userImpl(this);
  filer->writeSubclassMarker(OdString(kUserMarker));
  filer->writeInt32(90, impl->m_firstCode);
  filer->writeObjectId(330, impl->m_referencedObjectId);
  filer->writeString(301, impl->m_userText);
  if (impl->m_userValue.isNull())
    filer->writeString(309, OdString(kNullValueText));
  filer->writeInt16(170, OdInt16(impl->m_secondCode));
}

// --- properties table ---

OdDbBlockPropertiesTableColumnArray OdDbBlockPropertiesTable::columns() const {
  requireOpenForRead();
  return tableImpl(this)->m_columns;
}

// Leaves m_rowCodes alone, so the row count does not follow the new columns. With 3 row codes and
// a column of 2 values, the writers put null in the third row; with a column of 4 values, the
// fourth is not written.
void OdDbBlockPropertiesTable::setColumns(const OdDbBlockPropertiesTableColumnArray& columns) {
  requireOpenForWrite();
  tableImpl(this)->m_columns = columns;
}

OdArray<OdInt32> OdDbBlockPropertiesTable::rowCodes() const {
  requireOpenForRead();
  return tableImpl(this)->m_rowCodes;
}

void OdDbBlockPropertiesTable::setRowCodes(const OdArray<OdInt32>& codes) {
  requireOpenForWrite();
  tableImpl(this)->m_rowCodes = codes;
}

OdString OdDbBlockPropertiesTable::firstText() const {
  requireOpenForRead();
  return tableImpl(this)->m_firstText;
}

void OdDbBlockPropertiesTable::setFirstText(const OdString& text) {
  requireOpenForWrite();
  tableImpl(this)->m_firstText = text;
}

OdResult OdDbBlockPropertiesTable::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock1PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockPropertiesTableImpl* impl = tableImpl(this);
  impl->m_tableCode = filer->readInt32();
  impl->m_firstText = filer->readString();
  impl->m_secondText = filer->readString();
  impl->m_columns.clear();
  const OdInt32 columnCount = filer->readInt32();
  const OdUInt32 columns = columnCount <= 0 ? 0 : filer->checkedCount(columnCount, 16);
  for (OdUInt32 i = 0; i < columns; ++i) {
    OdDbBlockPropertiesTableColumn column;
    column.sourceId = filer->readHardPointerId();
    column.firstShort = filer->readInt16();
    column.secondShort = filer->readInt16();
    column.columnText1 = filer->readString();
    column.columnText2 = filer->readString();
    column.columnCode = filer->readInt32();
    column.firstValue = readValueDwg(filer);
    column.secondValue = readValueDwg(filer);
    for (bool& flag : column.columnFlags)
      flag = filer->readBool();
    column.columnText3 = filer->readString();
    column.ownedObjectId = filer->readHardOwnershipId();
    impl->m_columns.append(column);
  }
  const OdInt32 rowCount = filer->readInt32();
  // The least size of a row grows with the columns: 2 for its code and 2 for each value, so a
  // table of three columns passes 8. It uses the columns really read, one reason why the rows come
  // after them.
  const OdUInt32 rows =
      rowCount <= 0 ? 0 : filer->checkedCount(rowCount, 2 + 2 * OdUInt32(impl->m_columns.length()));
  impl->sizeRows(rows);
  for (OdUInt32 row = 0; row < rows; ++row) {
    impl->m_rowCodes[row] = filer->readInt32();
    // The file goes row by row while memory goes column by column: with two columns, a row is its
    // code, then one value for each column's slot at that row.
    for (OdDbBlockPropertiesTableColumn& column : impl->m_columns)
      column.values[row] = readValueDwg(filer);
  }
  impl->m_trailingCode = filer->readInt32();
  for (bool& flag : impl->m_tableFlags)
    flag = filer->readBool();
  return eOk;
}

void OdDbBlockPropertiesTable::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock1PtParameter::writeDwgFields(filer);
  const OdDbBlockPropertiesTableImpl* impl = tableImpl(this);
  filer->writeInt32(impl->m_tableCode);
  filer->writeString(impl->m_firstText);
  filer->writeString(impl->m_secondText);
  filer->writeInt32(OdInt32(impl->m_columns.length()));
  for (const OdDbBlockPropertiesTableColumn& column : impl->m_columns) {
    filer->writeHardPointerId(column.sourceId);
    filer->writeInt16(column.firstShort);
    filer->writeInt16(column.secondShort);
    filer->writeString(column.columnText1);
    filer->writeString(column.columnText2);
    filer->writeInt32(column.columnCode);
    writeValueDwg(filer, column.firstValue);
    writeValueDwg(filer, column.secondValue);
    for (const bool flag : column.columnFlags)
      filer->writeBool(flag);
    filer->writeString(column.columnText3);
    filer->writeHardOwnershipId(column.ownedObjectId);
  }
  filer->writeInt32(OdInt32(impl->m_rowCodes.length()));
  for (OdUInt32 row = 0; row < impl->m_rowCodes.length(); ++row) {
    filer->writeInt32(impl->m_rowCodes[row]);
    // A column may hold fewer values than there are rows. Null fills the gap, because the reader
    // takes one value per column in each row and would otherwise run into the next row's code.
    for (const OdDbBlockPropertiesTableColumn& column : impl->m_columns)
      writeValueDwg(filer, row < column.values.length() ? column.values[row].get() : nullptr);
  }
  filer->writeInt32(impl->m_trailingCode);
  for (const bool flag : impl->m_tableFlags)
    filer->writeBool(flag);
}

OdResult OdDbBlockPropertiesTable::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock1PtParameter::readDxfFields(filer), filer, kTableMarker))
    return result;
  OdDbBlockPropertiesTableImpl* impl = tableImpl(this);
  impl->m_columns.clear();
  OdUInt32 columnCount = 0;
  // Steps to the next group: whether it is of the code.
  const auto next = [filer](int code) {
    // The step is taken even when the code differs, so a false answer can leave the filer on the
    // wrong group; callers must return and not try another code.
    return !filer->atSubclassDataEnd() && filer->nextItem() == code;
  };
  // Table fields may come in any order, apart from two blocks: 340 starts a column and 92 starts
  // the rows, and each is read to its end in its own case. That keeps codes such as 90, 300 and
  // 290, which mean something else inside a block, from reaching the outer cases.
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    switch (code) {
    case 90:
      impl->m_tableCode = filer->readInt32();
      break;
    case 91: {
      const OdInt32 count = filer->readInt32();
      columnCount = count <= 0 ? 0 : OdUInt32(count);
      break;
    }
    case 93:
      impl->m_trailingCode = filer->readInt32();
      break;
    case 290:
    case 291:
    case 292:
      impl->m_tableFlags[code - 290] = filer->readBool();
      break;
    case 300:
      impl->m_firstText = filer->readStringValue();
      break;
    case 301:
      impl->m_secondText = filer->readStringValue();
      break;
    case 340: {
      // The count is zero until group 91 is read, so a column ahead of it is refused. With 91 = 2,
      // the third column throws as well.
      if (impl->m_columns.length() >= columnCount)
        throw OdError(eInvalidIndex);
      OdDbBlockPropertiesTableColumn column;
      column.sourceId = filer->readObjectId();
      if (!next(170))
        return eBadDxfSequence;
      column.firstShort = filer->readInt16();
      if (!next(171))
        return eBadDxfSequence;
      column.secondShort = filer->readInt16();
      if (!next(300))
        return eBadDxfSequence;
      column.columnText1 = filer->readStringValue();
      if (!next(301))
        return eBadDxfSequence;
      column.columnText2 = filer->readStringValue();
      if (!next(90))
        return eBadDxfSequence;
      column.columnCode = filer->readInt32();
      if (!next(170))
        return eBadDxfSequence;
      // The filer now stands on the type code, which is where readValueDxf has to start. The
      // earlier 170 was a plain 16-bit field; position alone tells them apart.
      column.firstValue = readValueDxf(filer);
      if (!next(170))
        return eBadDxfSequence;
      column.secondValue = readValueDxf(filer);
      for (int flag = 0; flag < 5; ++flag) {
        if (!next(290 + flag))
          return eBadDxfSequence;
        column.columnFlags[flag] = filer->readBool();
      }
      if (!next(302))
        return eBadDxfSequence;
      column.columnText3 = filer->readStringValue();
      // The column ends with the code it began with. This 340 has to be used up here, or the outer
      // loop would open a new column on it.
      if (!next(340))
        return eBadDxfSequence;
      column.ownedObjectId = filer->readObjectId();
      // Appended only when complete, so a broken sequence leaves no half-filled column in the
      // table.
      impl->m_columns.append(column);
      break;
    }
    case 92: {
      const OdInt32 count = filer->readInt32();
      const OdUInt32 rows = count <= 0 ? 0 : OdUInt32(count);
      // Filled row by row: a count the groups do not bear out sizes nothing.
      impl->sizeRows(0);
      // Each row takes one value for each column read so far, so a column that follows group 92
      // gets no values from it.
      for (OdUInt32 row = 0; row < rows; ++row) {
        if (!next(90))
          return eBadDxfSequence;
        impl->m_rowCodes.append(filer->readInt32());
        for (OdDbBlockPropertiesTableColumn& column : impl->m_columns) {
          if (!next(170))
            return eBadDxfSequence;
          column.values.append(readValueDxf(filer));
        }
      }
      break;
    }
    default:
      return eBadDxfSequence;
    }
  }
  return eOk;
}

void OdDbBlockPropertiesTable::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock1PtParameter::writeDxfFields(filer);
  const OdDbBlockPropertiesTableImpl* impl = tableImpl(this);
  filer->writeSubclassMarker(OdString(kTableMarker));
  filer->writeInt32(90, impl->m_tableCode);
  filer->writeString(300, impl->m_firstText);
  filer->writeString(301, impl->m_secondText);
  // Has to come before the first column, because the reader refuses a column while its count is
  // still zero.
  filer->writeInt32(91, OdInt32(impl->m_columns.length()));
  for (const OdDbBlockPropertiesTableColumn& column : impl->m_columns) {
    filer->writeObjectId(340, column.sourceId);
    filer->writeInt16(170, column.firstShort);
    filer->writeInt16(171, column.secondShort);
    filer->writeString(300, column.columnText1);
    filer->writeString(301, column.columnText2);
    filer->writeInt32(90, column.columnCode);
    writeValueDxf(filer, column.firstValue);
    writeValueDxf(filer, column.secondValue);
    for (int flag = 0; flag < 5; ++flag)
      filer->writeBool(290 + flag, column.columnFlags[flag]);
    filer->writeString(302, column.columnText3);
    filer->writeObjectId(340, column.ownedObjectId);
  }
  // Comes after the columns, since the reader needs them to split the rows, and counts the row
  // codes, not the values of a column.
  filer->writeInt32(92, OdInt32(impl->m_rowCodes.length()));
  for (OdUInt32 row = 0; row < impl->m_rowCodes.length(); ++row) {
    filer->writeInt32(90, impl->m_rowCodes[row]);
    for (const OdDbBlockPropertiesTableColumn& column : impl->m_columns)
      writeValueDxf(filer, row < column.values.length() ? column.values[row].get() : nullptr);
  }
  filer->writeInt32(93, impl->m_trailingCode);
  for (int flag = 0; flag < 3; ++flag)
    filer->writeBool(290 + flag, impl->m_tableFlags[flag]);
}
