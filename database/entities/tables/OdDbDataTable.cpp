/*
 * Keeps a typed table as an array of columns, each an array of cell pointers, and files it to DWG
 * and DXF. A row is not stored: it is the cells at one index across the columns, and the first
 * column's length stands for the row count. The table's methods pass the read or write gate, check
 * indexes and throw, then hand over to column methods that quietly ignore a bad index. Filing goes
 * column by column, and the column's type, not the cell's own kind, chooses the written form.
 * Readers build the columns anew after clearing the old ones.
 */
#include "database/entities/tables/OdDbDataTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

const OdChar kDataTableMarker[] = u"AcDbDataTable";
// Used in place of the marker above for DXF versions up to AC1015, by writer and reader alike.
const OdChar kOldDataTableMarker[] = u"ACDBDATATABLE";

class OdDbDataTableImpl : public OdDbObjectImpl {
public:
  // Slots may be null after resizeColumns, so code that walks the columns has to test them or call
  // requireColumns first.
  OdArray<OdDbDataColumnPtr> m_columns;
  // Handed out by columnGrowth; setColumnGrowth never lets it become 0.
  OdUInt32 m_columnGrowth = 8;
  OdInt32 m_flags = 2;
  OdString m_tableName;

  // Erased for R12, and for DXF up to R14, which the save names (R12 keeps entities only).
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override {
    // An AC1014 DWG save keeps the table, an AC1014 DXF save erases it with a note, and an AC1009
    // save erases it without one.
    if (version <= OdDb::kAC1009 || (version <= OdDb::kAC1014 && format != OdDb::kDwg)) {
      if (version > OdDb::kAC1009)
        oddbNoteNotSaved(object, OdDbNotSavedReport::kNoForm);
      object->erase();
      return;
    }
    OdDbObjectImpl::decomposeForSave(object, format, version);
  }
};

// The cast is unchecked and relies on the pseudo constructor pairing OdDbDataTable with
// OdDbDataTableImpl.
OdDbDataTableImpl* tableImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbDataTableImpl*>(impl);
}

OdDbDataCellPtr newCell() {
  return OdDbDataCell::createObject();
}

// The DXF group of a column type; 0 for none.
int dxfGroupOf(OdInt32 type) {
  // Indexed by the type's value, so the order must follow the cell kinds: type 1 gives 93, type 5
  // gives 331, type 11 gives 11. The same codes are the case labels of readDxfFields, and a change
  // here needs one there.
  static const int groups[] = {0, 93, 40, 3, 10, 331, 360, 350, 340, 330, 71, 11};
  return type >= 0 && type <= kOdDataCellVector ? groups[type] : 0;
}

// The least bits one value of the type takes in its DWG part, and the part.
OdUInt32 minBitsOf(OdInt32 type, OdDbDwgFiler::RecordPart& part) {
  // The part defaults to the data; the id types below move it to the references, where their
  // values are filed.
  part = OdDbDwgFiler::RecordPart::kData;
  switch (type) {
  case kOdDataCellPoint:
  case kOdDataCellVector:
    // Three coordinates at 2 bits or more.
    return 6;
  case kOdDataCellBool:
    return 1;
  case kOdDataCellObjectId:
  case kOdDataCellHardOwnerId:
  case kOdDataCellSoftOwnerId:
  case kOdDataCellHardPointerId:
  case kOdDataCellSoftPointerId:
    part = OdDbDwgFiler::RecordPart::kReferences;
    return 8;
  default:
    return 2;
  }
}

bool isIdType(OdInt32 type) {
  // Relies on the five id kinds lying side by side, from the plain object id to the soft pointer.
  return type >= kOdDataCellObjectId && type <= kOdDataCellSoftPointerId;
}

void writeDwgValue(OdDbDwgFiler* filer, OdInt32 type, const OdDbDataCell* cell) {
  // A slot without a cell goes out as the type's empty value.
  const auto id = [cell] { return cell ? cell->objectId() : OdDbObjectId(); };
  // The getters throw eInvalidResBuf when the cell's value does not fit: a text cell in an integer
  // column stops the write here.
  switch (type) {
  case kOdDataCellInteger:
    filer->writeInt32(cell ? cell->integerValue() : 0);
    break;
  case kOdDataCellReal:
    filer->writeDouble(cell ? cell->realValue() : 0.0);
    break;
  case kOdDataCellText:
    filer->writeString(cell ? cell->textValue() : OdString());
    break;
  case kOdDataCellPoint:
    filer->writePoint3d(cell ? cell->pointValue() : OdGePoint3d::kOrigin);
    break;
  case kOdDataCellObjectId:
  case kOdDataCellHardPointerId:
    filer->writeHardPointerId(id());
    break;
  case kOdDataCellHardOwnerId:
    filer->writeHardOwnershipId(id());
    break;
  case kOdDataCellSoftOwnerId:
    filer->writeSoftOwnershipId(id());
    break;
  case kOdDataCellSoftPointerId:
    filer->writeSoftPointerId(id());
    break;
  case kOdDataCellBool:
    filer->writeBool(cell ? cell->boolValue() : false);
    break;
  case kOdDataCellVector:
    filer->writeVector3d(cell ? cell->vectorValue() : OdGeVector3d());
    break;
  default:
    break;
  }
}

// Mirrors writeDwgValue type by type; the two must use the same filer calls or the values that
// follow are read out of step.
void readDwgValue(OdDbDwgFiler* filer, OdInt32 type, OdDbDataCell* cell) {
  switch (type) {
  case kOdDataCellInteger:
    cell->setInteger(filer->readInt32());
    break;
  case kOdDataCellReal:
    cell->setReal(filer->readDouble());
    break;
  case kOdDataCellText:
    cell->setText(filer->readString());
    break;
  case kOdDataCellPoint:
    cell->setPoint(filer->readPoint3d());
    break;
  // The id types below also go through setObjectId, so a cell from DWG has the plain object id
  // kind whatever its strength. The column's type keeps the strength, and writing goes by that.
  case kOdDataCellObjectId:
  case kOdDataCellHardPointerId:
    cell->setObjectId(filer->readHardPointerId());
    break;
  case kOdDataCellHardOwnerId:
    cell->setObjectId(filer->readHardOwnershipId());
    break;
  case kOdDataCellSoftOwnerId:
    cell->setObjectId(filer->readSoftOwnershipId());
    break;
  case kOdDataCellSoftPointerId:
    cell->setObjectId(filer->readSoftPointerId());
    break;
  case kOdDataCellBool:
    cell->setBool(filer->readBool());
    break;
  case kOdDataCellVector:
    cell->setVector(filer->readVector3d());
    break;
  default:
    break;
  }
}

void writeDxfValue(OdDbDxfFiler* filer, OdInt32 type, const OdDbDataCell* cell) {
  const int group = dxfGroupOf(type);
  switch (type) {
  case kOdDataCellInteger:
    filer->writeInt32(group, cell ? cell->integerValue() : 0);
    break;
  case kOdDataCellReal:
    filer->writeDouble(group, cell ? cell->realValue() : 0.0);
    break;
  case kOdDataCellText:
    filer->writeString(group, cell ? cell->textValue() : OdString());
    break;
  case kOdDataCellPoint:
    filer->writePoint3d(group, cell ? cell->pointValue() : OdGePoint3d::kOrigin);
    break;
  case kOdDataCellBool:
    // DXF has a 16-bit integer for a flag, so it goes out as 1 or 0 and the reader takes anything
    // but 0 as true.
    filer->writeInt16(group, OdInt16(cell && cell->boolValue() ? 1 : 0));
    break;
  case kOdDataCellVector:
    filer->writeVector3d(group, cell ? cell->vectorValue() : OdGeVector3d());
    break;
  default:
    // The id types need no cases of their own, as the group code alone tells their strength. A
    // type outside the known kinds writes nothing.
    if (isIdType(type))
      filer->writeObjectId(group, cell ? cell->objectId() : OdDbObjectId());
    break;
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Cells

OD_RX_DEFINE_CLASS(OdDbDataCell, OdRxObject, &OdDbDataCell::pseudoConstructor)

OdDbDataCell::OdDbDataCell() = default;

OdRxObjectPtr OdDbDataCell::pseudoConstructor() {
  // Goes through OdRxObjectImpl, which supplies the reference counting that the smart pointers
  // need.
  return OdRxObjectImpl<OdDbDataCell>::createObject();
}

void OdDbDataCell::reset() {
  m_kind = kOdDataCellNone;
}

// The five id setters store the same variant type and differ in the kind alone, so the kind is
// what tells a pointer from an owner.
void OdDbDataCell::setSoftPointerId(const OdDbObjectId& id) {
  m_value.setObjectId(id);
  m_kind = kOdDataCellSoftPointerId;
}

void OdDbDataCell::setHardPointerId(const OdDbObjectId& id) {
  m_value.setObjectId(id);
  m_kind = kOdDataCellHardPointerId;
}

void OdDbDataCell::setSoftOwnerId(const OdDbObjectId& id) {
  m_value.setObjectId(id);
  m_kind = kOdDataCellSoftOwnerId;
}

void OdDbDataCell::setHardOwnerId(const OdDbObjectId& id) {
  m_value.setObjectId(id);
  m_kind = kOdDataCellHardOwnerId;
}

void OdDbDataCell::setObjectId(const OdDbObjectId& id) {
  m_value.setObjectId(id);
  m_kind = kOdDataCellObjectId;
}

// A vector is stored as a point with the same coordinates; the kind tells them apart, and
// pointValue reads either.
void OdDbDataCell::setVector(const OdGeVector3d& vector) {
  m_value.setPoint3d(OdGePoint3d(vector.x, vector.y, vector.z));
  m_kind = kOdDataCellVector;
}

void OdDbDataCell::setPoint(const OdGePoint3d& point) {
  m_value.setPoint3d(point);
  m_kind = kOdDataCellPoint;
}

void OdDbDataCell::setText(const OdString& text) {
  m_value.setString(text);
  m_kind = kOdDataCellText;
}

void OdDbDataCell::setReal(double value) {
  m_value.setDouble(value);
  m_kind = kOdDataCellReal;
}

void OdDbDataCell::setInteger(OdInt32 value) {
  m_value.setInt32(value);
  m_kind = kOdDataCellInteger;
}

void OdDbDataCell::setBool(bool value) {
  m_value.setBool(value);
  m_kind = kOdDataCellBool;
}

// The four strength getters do not look at the kind: a cell set as a hard owner answers
// softPointerId with the same id.
OdDbObjectId OdDbDataCell::softPointerId() const {
  return objectId();
}

OdDbObjectId OdDbDataCell::hardPointerId() const {
  return objectId();
}

OdDbObjectId OdDbDataCell::softOwnerId() const {
  return objectId();
}

OdDbObjectId OdDbDataCell::hardOwnerId() const {
  return objectId();
}

OdDbObjectId OdDbDataCell::objectId() const {
  // The getters test the type of the stored value, not m_kind, and throw rather than convert.
  if (m_value.varType() != OdFieldVariant::kObjectId)
    throw OdError(eInvalidResBuf);
  return m_value.getObjectId();
}

OdGeVector3d OdDbDataCell::vectorValue() const {
  // pointValue makes the type check, as vectors are held as points.
  const OdGePoint3d point = pointValue();
  return OdGeVector3d(point.x, point.y, point.z);
}

OdGePoint3d OdDbDataCell::pointValue() const {
  if (m_value.varType() != OdFieldVariant::kPoint3d)
    throw OdError(eInvalidResBuf);
  return m_value.getPoint3d();
}

OdString OdDbDataCell::textValue() const {
  if (m_value.varType() != OdVariant::kString)
    throw OdError(eInvalidResBuf);
  return m_value.getString();
}

double OdDbDataCell::realValue() const {
  if (m_value.varType() != OdVariant::kDouble)
    throw OdError(eInvalidResBuf);
  return m_value.getDouble();
}

OdInt32 OdDbDataCell::integerValue() const {
  // The one conversion among the getters: a bool reads as 1 or 0. It does not work the other way,
  // since boolValue throws for an integer.
  if (m_value.varType() == OdVariant::kBool)
    return m_value.getBool() ? 1 : 0;
  if (m_value.varType() != OdVariant::kInt32)
    throw OdError(eInvalidResBuf);
  return m_value.getInt32Value();
}

bool OdDbDataCell::boolValue() const {
  if (m_value.varType() != OdVariant::kBool)
    throw OdError(eInvalidResBuf);
  return m_value.getBool();
}

OdInt32 OdDbDataCell::cellKind() const {
  // Set by the setters beside the value. It cannot be worked out from the value, as several kinds
  // share a variant type.
  return m_kind;
}

// ---------------------------------------------------------------------------------------------
// Columns

OD_RX_DEFINE_CLASS(OdDbDataColumn, OdRxObject, &OdDbDataColumn::pseudoConstructor)

OdRxObjectPtr OdDbDataColumn::pseudoConstructor() {
  return OdRxObjectImpl<OdDbDataColumn>::createObject();
}

OdUInt32 OdDbDataColumn::cellCapacity() const {
  return m_cells.physicalLength();
}

OdUInt32 OdDbDataColumn::cellGrowth() const {
  return m_growth;
}

void OdDbDataColumn::reserveCells(OdUInt32 count) {
  // A column that is long enough is left alone, so this never shortens one.
  if (m_cells.length() >= count)
    return;
  m_cells.setCapacity(count);
  // The length grows too, not just the room: 3 cells and a count of 10 give a cellCount of 10, and
  // appendCell then adds the eleventh. The new slots hold no cell yet.
  m_cells.resize(count);
}

void OdDbDataColumn::setCellGrowth(OdUInt32 growth) {
  // A growth of 0 is ignored and the former value stays.
  if (growth != 0)
    m_growth = growth;
}

void OdDbDataColumn::setColumnType(OdInt32 type) {
  // Cells already in the column are not converted or checked against the new type.
  m_columnType = type;
}

OdInt32 OdDbDataColumn::columnType() const {
  return m_columnType;
}

void OdDbDataColumn::setColumnName(const OdString& name) {
  m_columnName = name;
}

OdString OdDbDataColumn::columnName() const {
  return m_columnName;
}

OdDbDataCellPtr OdDbDataColumn::cellAt(OdUInt32 index) const {
  // Null stands both for an index past the end and for a slot without a cell; compare with
  // cellCount to tell them apart.
  return index < m_cells.length() ? m_cells[index] : OdDbDataCellPtr();
}

void OdDbDataColumn::setCell(OdUInt32 index, const OdDbDataCellPtr& cell) {
  // An index past the end is ignored without a sign to the caller, so the table's methods check it
  // beforehand.
  if (index < m_cells.length())
    m_cells[index] = cell;
}

void OdDbDataColumn::appendCell(const OdDbDataCellPtr& cell) {
  m_cells.append(cell);
}

void OdDbDataColumn::insertCell(OdUInt32 index, const OdDbDataCellPtr& cell) {
  // An index equal to the length does nothing; adding at the end is appendCell's task.
  if (index < m_cells.length())
    m_cells.insertAt(index, cell);
}

void OdDbDataColumn::removeCell(OdUInt32 index) {
  if (index < m_cells.length())
    m_cells.removeAt(index);
}

OdUInt32 OdDbDataColumn::cellCount() const {
  return m_cells.length();
}

// ---------------------------------------------------------------------------------------------
// The table

OD_RX_DEFINE_CLASS(OdDbDataTable, OdDbObject, &OdDbDataTable::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 20, .proxyFlags = 0, .dxfName = u"DATATABLE",
                   .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbDataTable")

void OdDbDataTable::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbDataTable, OdDbDataTableImpl)

namespace {

// Makes a separate cell object for each row, so that setting one does not change another. The
// readers pass 0 cells and append their own.
OdDbDataColumnPtr newColumn(OdInt32 type, const OdString& name, OdUInt32 cells) {
  const OdDbDataColumnPtr column = OdDbDataColumn::createObject();
  column->setColumnType(type);
  column->setColumnName(name);
  for (OdUInt32 i = 0; i < cells; ++i)
    column->appendCell(newCell());
  return column;
}

// The columns of a table all hold a column (a slot without one counts as an empty column).
OdUInt32 firstColumnCells(const OdDbDataTableImpl* impl) {
  if (impl->m_columns.isEmpty() || impl->m_columns[0].isNull())
    return 0;
  return impl->m_columns[0]->cellCount();
}

// Together the tests let a caller run one index over both the cells and the columns. An index
// equal to the row count is refused, so insertRow cannot add at the end; appendRow does that.
void requireRow(const OdDbDataTableImpl* impl, OdUInt32 row, const OdDbDataCellArray& cells) {
  if (impl->m_columns.isEmpty() || row >= firstColumnCells(impl) ||
      cells.length() != impl->m_columns.length())
    throw OdError(eInvalidInput);
}

// Run before a row is changed, because a null column met halfway would leave the columns with
// different lengths.
void requireColumns(const OdDbDataTableImpl* impl) {
  for (const OdDbDataColumnPtr& column : impl->m_columns)
    if (column.isNull())
      throw OdError(eInvalidInput);
}

} // namespace

OdUInt32 OdDbDataTable::columnCount() const {
  return tableImpl(requireOpenForRead())->m_columns.length();
}

OdUInt32 OdDbDataTable::rowCount() const {
  // The other columns are not consulted, so a longer or shorter one does not show here.
  return firstColumnCells(tableImpl(requireOpenForRead()));
}

void OdDbDataTable::reserveRows(OdUInt32 count) {
  requireOpenForWrite();
  // Lengthens the columns through reserveCells, so rowCount rises with it when the first column
  // was shorter than the count.
  for (const OdDbDataColumnPtr& column : tableImpl(m_pImpl)->m_columns)
    if (!column.isNull())
      column->reserveCells(count);
}

void OdDbDataTable::setRowGrowth(OdUInt32 growth) {
  requireOpenForWrite();
  for (const OdDbDataColumnPtr& column : tableImpl(m_pImpl)->m_columns)
    if (!column.isNull())
      column->setCellGrowth(growth);
}

OdUInt32 OdDbDataTable::rowCapacity() const {
  const OdDbDataTableImpl* impl = tableImpl(requireOpenForRead());
  return impl->m_columns.isEmpty() || impl->m_columns[0].isNull()
             ? 0
             : impl->m_columns[0]->cellCapacity();
}

OdUInt32 OdDbDataTable::rowGrowth() const {
  const OdDbDataTableImpl* impl = tableImpl(requireOpenForRead());
  return impl->m_columns.isEmpty() || impl->m_columns[0].isNull()
             ? 0
             : impl->m_columns[0]->cellGrowth();
}

void OdDbDataTable::resizeColumns(OdUInt32 count) {
  requireOpenForWrite();
  OdArray<OdDbDataColumnPtr>& columns = tableImpl(m_pImpl)->m_columns;
  // Added slots hold no column: setRow, appendRow, insertRow and removeRow throw while one
  // remains. A smaller count drops the columns past it, with their cells.
  columns.resize(count);
  columns.setCapacity(count);
}

void OdDbDataTable::setColumnGrowth(OdUInt32 growth) {
  requireOpenForWrite();
  if (growth != 0)
    tableImpl(m_pImpl)->m_columnGrowth = growth;
}

OdUInt32 OdDbDataTable::columnCapacity() const {
  return tableImpl(requireOpenForRead())->m_columns.physicalLength();
}

OdUInt32 OdDbDataTable::columnGrowth() const {
  return tableImpl(requireOpenForRead())->m_columnGrowth;
}

OdString OdDbDataTable::tableName() const {
  return tableImpl(requireOpenForRead())->m_tableName;
}

void OdDbDataTable::setTableName(const OdString& name) {
  requireOpenForWrite();
  tableImpl(m_pImpl)->m_tableName = name;
}

OdDbDataColumnPtr OdDbDataTable::columnAt(OdUInt32 index) const {
  const OdDbDataTableImpl* impl = tableImpl(requireOpenForRead());
  // A null result means an index out of range or an empty slot; columnNameAt and columnTypeAt turn
  // both into eInvalidInput.
  return index < impl->m_columns.length() ? impl->m_columns[index] : OdDbDataColumnPtr();
}

OdString OdDbDataTable::columnNameAt(OdUInt32 index) const {
  const OdDbDataColumnPtr column = columnAt(index);
  if (column.isNull())
    throw OdError(eInvalidInput);
  return column->columnName();
}

OdInt32 OdDbDataTable::columnTypeAt(OdUInt32 index) const {
  const OdDbDataColumnPtr column = columnAt(index);
  if (column.isNull())
    throw OdError(eInvalidInput);
  return column->columnType();
}

OdInt32 OdDbDataTable::columnIndexByName(const OdString& name) const {
  const OdDbDataTableImpl* impl = tableImpl(requireOpenForRead());
  // With duplicate names the lowest index wins, and slots without a column are stepped over.
  for (OdUInt32 i = 0; i < impl->m_columns.length(); ++i)
    if (!impl->m_columns[i].isNull() && impl->m_columns[i]->columnName() == name)
      return OdInt32(i);
  return -1;
}

void OdDbDataTable::appendColumn(OdInt32 type, const OdString& name) {
  requireOpenForWrite();
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  // The new column gets as many cells as the first one, which keeps the rows whole: with 4 rows it
  // starts with 4 cells. The first column of a table starts with none.
  impl->m_columns.append(newColumn(type, name, firstColumnCells(impl)));
}

void OdDbDataTable::insertColumn(OdUInt32 index, OdInt32 type, const OdString& name) {
  requireOpenForWrite();
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  // An index equal to the column count is refused; appendColumn adds at the end.
  if (index >= impl->m_columns.length())
    throw OdError(eInvalidInput);
  // The cell count is taken before the insertion, so at index 0 it still comes from the former
  // first column and not from the new one.
  impl->m_columns.insertAt(index, newColumn(type, name, firstColumnCells(impl)));
}

void OdDbDataTable::removeColumn(OdUInt32 index) {
  requireOpenForWrite();
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  if (index >= impl->m_columns.length())
    throw OdError(eInvalidInput);
  impl->m_columns.removeAt(index);
}

void OdDbDataTable::rowAt(OdUInt32 index, OdDbDataCellArray& cells) const {
  const OdDbDataTableImpl* impl = tableImpl(requireOpenForRead());
  if (impl->m_columns.isEmpty() || index >= firstColumnCells(impl))
    throw OdError(eInvalidInput);
  // Cells are added to what the caller's array already holds. A null column, or one too short for
  // the row, gives a null entry, so the entries stay in step with the columns.
  for (const OdDbDataColumnPtr& column : impl->m_columns)
    cells.append(column.isNull() ? OdDbDataCellPtr() : column->cellAt(index));
}

void OdDbDataTable::setRow(OdUInt32 index, const OdDbDataCellArray& cells) {
  requireOpenForWrite();
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  // Both checks come before the first change, so a refused call leaves the row as it was.
  requireRow(impl, index, cells);
  requireColumns(impl);
  for (OdUInt32 i = 0; i < cells.length(); ++i)
    impl->m_columns[i]->setCell(index, cells[i]);
}

void OdDbDataTable::appendRow(const OdDbDataCellArray& cells) {
  requireOpenForWrite();
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  // With no columns an empty array passes and nothing is added, because rows exist only as cells
  // of columns.
  if (cells.length() != impl->m_columns.length())
    throw OdError(eInvalidInput);
  requireColumns(impl);
  for (OdUInt32 i = 0; i < cells.length(); ++i)
    impl->m_columns[i]->appendCell(cells[i]);
}

void OdDbDataTable::insertRow(OdUInt32 index, const OdDbDataCellArray& cells) {
  requireOpenForWrite();
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  requireRow(impl, index, cells);
  requireColumns(impl);
  // The cells from this index on move up by one in every column, which keeps the rows aligned.
  for (OdUInt32 i = 0; i < cells.length(); ++i)
    impl->m_columns[i]->insertCell(index, cells[i]);
}

void OdDbDataTable::removeRow(OdUInt32 index) {
  requireOpenForWrite();
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  // The index is tested against the first column; a shorter column simply ignores it in
  // removeCell.
  if (impl->m_columns.isEmpty() || index >= firstColumnCells(impl))
    throw OdError(eInvalidInput);
  requireColumns(impl);
  for (const OdDbDataColumnPtr& column : impl->m_columns)
    column->removeCell(index);
}

OdDbDataCellPtr OdDbDataTable::cellAt(OdUInt32 row, OdUInt32 column) const {
  const OdDbDataTableImpl* impl = tableImpl(requireOpenForRead());
  // Tested against the column's own length rather than the row count, so cells of a column longer
  // than the first can be reached.
  if (column >= impl->m_columns.length() || impl->m_columns[column].isNull() ||
      row >= impl->m_columns[column]->cellCount())
    throw OdError(eInvalidInput);
  return impl->m_columns[column]->cellAt(row);
}

void OdDbDataTable::setCell(OdUInt32 row, OdUInt32 column, const OdDbDataCellPtr& cell) {
  requireOpenForWrite();
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  if (column >= impl->m_columns.length() || impl->m_columns[column].isNull() ||
      row >= impl->m_columns[column]->cellCount())
    throw OdError(eInvalidInput);
  // The pointer is stored, not a copy of the cell, so a later change to the caller's cell shows in
  // the table. A null pointer empties the slot.
  impl->m_columns[column]->setCell(row, cell);
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbDataTable::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbDataTableImpl* impl = tableImpl(requireOpenForRead());
  // The counts are those of the columns held: the file's counts size nothing but the read.
  const OdUInt32 rows = firstColumnCells(impl);
  OdDbObject::writeDwgFields(filer);
  filer->writeInt16(OdInt16(impl->m_flags));
  filer->writeInt32(OdInt32(impl->m_columns.length()));
  filer->writeInt32(OdInt32(rows));
  filer->writeString(impl->m_tableName);
  for (const OdDbDataColumnPtr& column : impl->m_columns) {
    // An empty slot is filed as a column of type 0 without a name, which keeps the column count
    // true; type 0 writes no values.
    const OdInt32 type = column.isNull() ? 0 : column->columnType();
    filer->writeInt32(type);
    filer->writeString(column.isNull() ? OdString() : column->columnName());
    for (OdUInt32 row = 0; row < rows; ++row) {
      // A column shorter than the first gives null here and is padded with the type's empty value.
      // With 5 rows and 3 cells, two empty values follow; cells past the fifth would not go out.
      const OdDbDataCellPtr cell = column.isNull() ? OdDbDataCellPtr() : column->cellAt(row);
      writeDwgValue(filer, type, cell.get());
    }
  }
}

OdResult OdDbDataTable::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  impl->m_columns.clear();
  impl->m_flags = filer->readInt16();
  // A column takes at least its type and its name.
  const OdUInt32 columns = filer->checkedCount(filer->readInt32(), 4);
  // The types are not known yet, so the check uses 1 bit, the least that a value can take; it is
  // repeated below for each column with its type.
  const OdUInt32 rows = filer->checkedCount(filer->readInt32(), 1);
  impl->m_tableName = filer->readString();
  for (OdUInt32 c = 0; c < columns; ++c) {
    // Read in a statement of its own, before the name: as two arguments of one call the reads
    // would have no fixed order.
    const OdInt32 type = filer->readInt32();
    const OdDbDataColumnPtr column = newColumn(type, filer->readString(), 0);
    // For another type writeDwgValue files nothing, so no values may be read here; the column is
    // kept without cells.
    if (type >= kOdDataCellInteger && type <= kOdDataCellVector) {
      OdDbDwgFiler::RecordPart part;
      const OdUInt32 least = minBitsOf(type, part);
      // The result is not needed, only the failure for too many rows: 1000 points take at least
      // 6000 bits, where the first check asked for 1000.
      filer->checkedCount(rows, least, part);
      for (OdUInt32 r = 0; r < rows; ++r) {
        // A new cell for each value, as the column keeps the pointer.
        const OdDbDataCellPtr cell = newCell();
        readDwgValue(filer, type, cell.get());
        column->appendCell(cell);
      }
    }
    impl->m_columns.append(column);
  }
  return eOk;
}

void OdDbDataTable::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbDataTableImpl* impl = tableImpl(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  // The reader makes the same version test; if the two differed, it would not find the marker and
  // would leave the table unread.
  const bool older = filer->dwgVersion() <= OdDb::kAC1015;
  filer->writeSubclassMarker(OdString(older ? kOldDataTableMarker : kDataTableMarker));
  const OdUInt32 rows = firstColumnCells(impl);
  filer->writeInt16(70, OdInt16(impl->m_flags));
  filer->writeInt32(90, OdInt32(impl->m_columns.length()));
  filer->writeInt32(91, OdInt32(rows));
  filer->writeString(1, impl->m_tableName);
  for (const OdDbDataColumnPtr& column : impl->m_columns) {
    const OdInt32 type = column.isNull() ? 0 : column->columnType();
    // Has to come before the name and the values, because the reader opens a new column at each
    // 92.
    filer->writeInt32(92, type);
    filer->writeString(2, column.isNull() ? OdString() : column->columnName());
    for (OdUInt32 row = 0; row < rows; ++row) {
      const OdDbDataCellPtr cell = column.isNull() ? OdDbDataCellPtr() : column->cellAt(row);
      writeDxfValue(filer, type, cell.get());
    }
  }
}

OdResult OdDbDataTable::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  const bool older = filer->dwgVersion() <= OdDb::kAC1015;
  if (!filer->atSubclassData(OdString(older ? kOldDataTableMarker : kDataTableMarker)))
    return eOk;
  OdDbDataTableImpl* impl = tableImpl(m_pImpl);
  // Cleared after the marker is found, so a record without it leaves the table as it was.
  impl->m_columns.clear();
  // The column being filled. It joins the table when the next 92 arrives or the data ends; groups
  // 92, 2, 93, 93, 92, 2, 40 give one column of two cells and one of a single cell.
  OdDbDataColumnPtr column = newColumn(0, OdString(), 0);
  bool started = false;
  // Takes the column by reference, so cells go to the current one after it is replaced at 92. The
  // value is set before the cell is appended, and a failed read adds no cell.
  const auto append = [&](const auto& set) {
    const OdDbDataCellPtr cell = newCell();
    set(cell.get());
    column->appendCell(cell);
  };
  while (!filer->atSubclassDataEnd()) {
    const int group = filer->nextItem();
    switch (group) {
    case 1:
      impl->m_tableName = filer->readStringValue();
      break;
    case 70:
      impl->m_flags = filer->readInt16();
      break;
    case 90:
    case 91:
      // The counts: the columns and cells are those whose groups arrive.
      filer->readInt32();
      break;
    case 92:
      // False at the first 92, when there is no finished column to store yet.
      if (started) {
        impl->m_columns.append(column);
        column = newColumn(0, OdString(), 0);
      }
      column->setColumnType(filer->readInt32());
      started = true;
      break;
    case 2:
      column->setColumnName(filer->readStringValue());
      break;
    case 93:
      // From here on the group alone decides the cell's kind; the column's type is not compared
      // with it.
      append([&](OdDbDataCell* cell) { cell->setInteger(filer->readInt32()); });
      break;
    case 40:
      append([&](OdDbDataCell* cell) { cell->setReal(filer->readDouble()); });
      break;
    case 3:
      append([&](OdDbDataCell* cell) { cell->setText(filer->readStringValue()); });
      break;
    case 10:
      append([&](OdDbDataCell* cell) {
        OdGePoint3d point;
        filer->readPoint3d(point);
        cell->setPoint(point);
      });
      break;
    case 11:
      append([&](OdDbDataCell* cell) {
        OdGeVector3d vector;
        filer->readVector3d(vector);
        cell->setVector(vector);
      });
      break;
    case 71:
      // The filer gives a 16-bit integer for this group, so it is compared with 0 to get the bool.
      append([&](OdDbDataCell* cell) { cell->setBool(filer->readInt16() != 0); });
      break;
    case 331:
      // Unlike the DWG reader, the id groups keep their strength in the cell: 360 gives a hard
      // owner, 330 a soft pointer.
      append([&](OdDbDataCell* cell) { cell->setObjectId(filer->readObjectId()); });
      break;
    case 360:
      append([&](OdDbDataCell* cell) { cell->setHardOwnerId(filer->readObjectId()); });
      break;
    case 350:
      append([&](OdDbDataCell* cell) { cell->setSoftOwnerId(filer->readObjectId()); });
      break;
    case 340:
      append([&](OdDbDataCell* cell) { cell->setHardPointerId(filer->readObjectId()); });
      break;
    case 330:
      append([&](OdDbDataCell* cell) { cell->setSoftPointerId(filer->readObjectId()); });
      break;
    default:
      break;
    }
  }
  // The last column has no 92 after it to store it. Without any 92 the table stays without
  // columns.
  if (started)
    impl->m_columns.append(column);
  return eOk;
}
