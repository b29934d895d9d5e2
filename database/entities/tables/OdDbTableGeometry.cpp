/*
 * Keeps a grid of cell geometry records and carries it through DWG and DXF. The grid sits in an
 * implementation object as one array per row beside separate row and column counts, and the
 * readers, the writers and the cell accessors all work on that shared state. Both formats store
 * the counts first and then the cells row by row, each cell ending with its content records. The
 * DWG reader tests the counts against the remaining data before it builds rows, while the DXF
 * reader starts on the cells when it meets group 92. Content records have their own free
 * functions, so they can be filed outside this class too.
 */
#include "database/entities/tables/OdDbTableGeometry.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

const OdChar kTableGeometryMarker[] = u"AcDbTableGeometry";
// The least a cell takes in the data of a DWG record: flags, two sizes and a count of two bits
// each; its id takes at least a byte of the references.
constexpr OdUInt32 kMinCellBits = 8;
constexpr OdUInt32 kMinIdBits = 8;
// A content record: six and four doubles of two bits and a count.
constexpr OdUInt32 kMinContentBits = 22;

using CellRow = OdArray<OdTableCellGeometry>;

class OdDbTableGeometryImpl : public OdDbObjectImpl {
public:
  // With zero columns m_cells is empty whatever the row count, so the row count can't be derived
  // from the array and is kept separately.
  OdInt32 m_rowCount = 0;
  OdInt32 m_columnCount = 0;
  // One array per row while there are columns; empty without columns.
  OdArray<CellRow> m_cells;
};

// The cast is unchecked: it holds only while the object was built with an OdDbTableGeometryImpl or
// a type derived from it.
OdDbTableGeometryImpl* geometryImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbTableGeometryImpl*>(impl);
}

OdTableCellGeometry readDwgCell(OdDbDwgFiler* filer) {
  OdTableCellGeometry cell;
  cell.flags = OdUInt32(filer->readInt32());
  cell.firstSize = filer->readDouble();
  cell.secondSize = filer->readDouble();
  cell.objectId = filer->readSoftPointerId();
  cell.contentCount = filer->readInt32();
  // The filed count is tested against the data left before the loop relies on it; a content record
  // takes at least 22 bits, so 100 records need at least 2200.
  const OdUInt32 count = filer->checkedCount(cell.contentCount, kMinContentBits);
  for (OdUInt32 i = 0; i < count; ++i) {
    OdTableContentGeometry content;
    // The closing value that dwgInContentGeometry returns is dropped; the number of records comes
    // from the count alone.
    dwgInContentGeometry(filer, content);
    cell.contents.append(content);
  }
  return cell;
}

// One cell record at the 93 group; false when the data ends first or a count is negative.
bool readDxfCell(OdDbDxfFiler* filer, OdTableCellGeometry& cell) {
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 93:
      cell.flags = OdUInt32(filer->readInt32());
      break;
    case 40:
      cell.firstSize = filer->readDouble();
      break;
    case 41:
      cell.secondSize = filer->readDouble();
      break;
    case 330:
      cell.objectId = filer->readObjectId();
      break;
    // Group 94 closes the cell: its content records follow at once, and the next group after them
    // belongs to the next cell. Groups 93, 40, 41 and 330 must therefore come before it, in
    // whatever order, and one that is absent leaves its field at the default.
    case 94:
      cell.contentCount = filer->readInt32();
      if (cell.contentCount < 0)
        return false;
      for (OdInt32 i = 0; i < cell.contentCount; ++i) {
        OdTableContentGeometry content;
        if (!dxfInContentGeometry(filer, content))
          return false;
        cell.contents.append(content);
      }
      return true;
    default:
      break;
    }
  }
  return false;
}

// The cells of the counts read so far, appended as their records arrive; false when the records
// end before the counts do or a count is negative.
bool readDxfCells(OdDbDxfFiler* filer, OdDbTableGeometryImpl* impl) {
  // Clearing first means that a second group 92 replaces the grid instead of adding rows to it.
  impl->m_cells.clear();
  if (impl->m_rowCount < 0 || impl->m_columnCount < 0)
    return false;
  if (impl->m_columnCount == 0)
    return true;
  for (OdInt32 row = 0; row < impl->m_rowCount; ++row) {
    CellRow cells;
    for (OdInt32 column = 0; column < impl->m_columnCount; ++column) {
      OdTableCellGeometry cell;
      if (!readDxfCell(filer, cell))
        return false;
      cells.append(cell);
    }
    // A row joins the grid only once it is full, so when records run out midway the partial row is
    // discarded and m_cells holds complete rows only.
    impl->m_cells.append(cells);
  }
  return true;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbTableGeometry, OdDbObject, &OdDbTableGeometry::pseudoConstructor,
                   .dwgVersion = 27, .maintVersion = 1, .proxyFlags = 0x480,
                   .dxfName = u"TABLEGEOMETRY", .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbTableGeometry")

void OdDbTableGeometry::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbTableGeometry, OdDbTableGeometryImpl)

void dwgOutContentGeometry(OdDbDwgFiler* filer, const OdTableContentGeometry& geometry) {
  filer->writeVector3d(geometry.firstVector);
  filer->writeVector3d(geometry.secondVector);
  for (const double size : geometry.sizes)
    filer->writeDouble(size);
  // The record always closes with 0, which the DWG reader consumes to stay aligned with the next
  // record.
  filer->writeInt32(0);
}

OdInt32 dwgInContentGeometry(OdDbDwgFiler* filer, OdTableContentGeometry& geometry) {
  geometry.firstVector = filer->readVector3d();
  geometry.secondVector = filer->readVector3d();
  for (double& size : geometry.sizes)
    size = filer->readDouble();
  return filer->readInt32();
}

void dxfOutContentGeometry(OdDbDxfFiler* filer, const OdTableContentGeometry& geometry) {
  filer->writeVector3d(10, geometry.firstVector);
  filer->writeVector3d(11, geometry.secondVector);
  for (int i = 0; i < 4; ++i)
    filer->writeDouble(43 + i, geometry.sizes[i]);
  filer->writeInt32(95, 0);
}

bool dxfInContentGeometry(OdDbDxfFiler* filer, OdTableContentGeometry& geometry) {
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    switch (code) {
    case 10:
      filer->readVector3d(geometry.firstVector);
      break;
    case 11:
      filer->readVector3d(geometry.secondVector);
      break;
    case 43:
    case 44:
    case 45:
    case 46:
      // The group code picks the slot: 43 gives index 0 and 45 gives index 2, mirroring the 43 + i
      // of the writer.
      geometry.sizes[code - 43] = filer->readDouble();
      break;
    case 95:
      if (filer->readInt32() == 0)
        return true;
      break;
    default:
      break;
    }
  }
  return false;
}

OdInt32 OdDbTableGeometry::numRows() const {
  return geometryImpl(requireOpenForRead())->m_rowCount;
}

OdInt32 OdDbTableGeometry::numColumns() const {
  return geometryImpl(requireOpenForRead())->m_columnCount;
}

OdTableCellGeometry OdDbTableGeometry::getCell(OdInt32 row, OdInt32 column) const {
  const OdDbTableGeometryImpl* impl = geometryImpl(requireOpenForRead());
  return impl->m_cells[OdUInt32(row)][OdUInt32(column)];
}

void OdDbTableGeometry::setCell(OdInt32 row, OdInt32 column, const OdTableCellGeometry& cell) {
  requireOpenForWrite();
  OdDbTableGeometryImpl* impl = geometryImpl(m_pImpl);
  // A negative index becomes a huge unsigned one, -1 turning into 4294967295, so it falls outside
  // the grid just as an index that is too large does.
  OdTableCellGeometry& target = impl->m_cells.at(OdUInt32(row)).at(OdUInt32(column));
  target = cell;
  // The count follows the array, not the caller: a cell passed with a contentCount of 5 and two
  // records is stored with 2.
  target.contentCount = OdInt32(cell.contents.length());
}

void OdDbTableGeometry::setSize(OdInt32 rows, OdInt32 columns) {
  // Tested before anything changes, so refused counts leave the existing grid as it was.
  if (rows < 0 || columns < 0)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbTableGeometryImpl* impl = geometryImpl(m_pImpl);
  impl->m_rowCount = rows;
  impl->m_columnCount = columns;
  // Existing cells are dropped even when the size stays the same; nothing is carried over to the
  // new grid.
  impl->m_cells.clear();
  if (columns == 0)
    return;
  for (OdInt32 row = 0; row < rows; ++row) {
    CellRow cells;
    cells.resize(OdUInt32(columns));
    impl->m_cells.append(cells);
  }
}

void OdDbTableGeometry::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  const OdDbTableGeometryImpl* impl = geometryImpl(m_pImpl);
  filer->writeInt32(impl->m_rowCount);
  filer->writeInt32(impl->m_columnCount);
  // Multiplied in 64 bits because the product of two 32-bit counts can overflow, which is
  // undefined for signed integers.
  filer->writeInt32(OdInt32(OdInt64(impl->m_rowCount) * impl->m_columnCount));
  for (const CellRow& cells : impl->m_cells) {
    for (const OdTableCellGeometry& cell : cells) {
      filer->writeInt32(OdInt32(cell.flags));
      filer->writeDouble(cell.firstSize);
      filer->writeDouble(cell.secondSize);
      filer->writeSoftPointerId(cell.objectId);
      // The length of the array is filed, not contentCount, so the count matches the records that
      // follow.
      filer->writeInt32(OdInt32(cell.contents.length()));
      for (const OdTableContentGeometry& content : cell.contents)
        dwgOutContentGeometry(filer, content);
    }
  }
}

OdResult OdDbTableGeometry::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbTableGeometryImpl* impl = geometryImpl(m_pImpl);
  const OdInt32 rows = filer->readInt32();
  const OdInt32 columns = filer->readInt32();
  // The cell count repeats the product.
  filer->readInt32();
  // Counts come from the file: the product in 64 bits, checked against what is left to read.
  const OdInt64 cellCount = OdInt64(rows) * OdInt64(columns);
  // The signs need their own test, since two negative counts give a plausible product: -2 by -3 is
  // 6 cells.
  if (rows < 0 || columns < 0)
    throw OdError(eObjectImproperlyRead);
  // Data and references are separate parts of the record, so each is checked for room. A grid of
  // 1000 by 1000 needs at least 8,000,000 bits in both. The members are assigned only afterwards,
  // so counts that fail here leave the old grid in place.
  filer->checkedCount(cellCount, kMinCellBits);
  filer->checkedCount(cellCount, kMinIdBits, OdDbDwgFiler::RecordPart::kReferences);
  impl->m_rowCount = rows;
  impl->m_columnCount = columns;
  impl->m_cells.clear();
  // Zero columns make the product 0, which passes the checks with a row count of any size; leaving
  // here avoids appending an empty array for each of those rows.
  if (columns == 0)
    return eOk;
  for (OdInt32 row = 0; row < rows; ++row) {
    CellRow cells;
    for (OdInt32 column = 0; column < columns; ++column)
      cells.append(readDwgCell(filer));
    impl->m_cells.append(cells);
  }
  return eOk;
}

void OdDbTableGeometry::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  const OdDbTableGeometryImpl* impl = geometryImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(kTableGeometryMarker));
  filer->writeInt32(90, impl->m_rowCount);
  filer->writeInt32(91, impl->m_columnCount);
  filer->writeInt32(92, OdInt32(OdInt64(impl->m_rowCount) * impl->m_columnCount));
  for (const CellRow& cells : impl->m_cells) {
    for (const OdTableCellGeometry& cell : cells) {
      filer->writeInt32(93, OdInt32(cell.flags));
      filer->writeDouble(40, cell.firstSize);
      filer->writeDouble(41, cell.secondSize);
      filer->writeObjectId(330, cell.objectId);
      filer->writeInt32(94, OdInt32(cell.contents.length()));
      for (const OdTableContentGeometry& content : cell.contents)
        dxfOutContentGeometry(filer, content);
    }
  }
}

OdResult OdDbTableGeometry::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the subclass marker the object keeps the grid it has, and that is not treated as an
  // error.
  if (!filer->atSubclassData(OdString(kTableGeometryMarker)))
    return eOk;
  OdDbTableGeometryImpl* impl = geometryImpl(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 90:
      impl->m_rowCount = filer->readInt32();
      break;
    case 91:
      impl->m_columnCount = filer->readInt32();
      break;
    // The cells are read inside this case, so groups 90 and 91 must already have arrived. The
    // value of 92 itself is not used; the two counts decide how many cells to expect.
    case 92:
      if (!readDxfCells(filer, impl)) {
        // Damaged: a file's record stays whole in a proxy.
        if (oddbIsFileFiler(filer))
          return eMakeMeProxy;
        // A filer that is not reading a file gets an exception in place of the proxy result.
        throw OdError(eObjectImproperlyRead);
      }
      break;
    default:
      break;
    }
  }
  return eOk;
}
