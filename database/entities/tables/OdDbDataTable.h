#pragma once
// OdDbDataTable ("AcDbDataTable", DXF "DATATABLE"): a named grid of typed values stored column by
// column. The table holds OdDbDataColumn objects, each with a type, a name and one OdDbDataCell
// per row; every column has the same number of cells. Columns and cells are counted objects, not
// database objects.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/tables/OdFieldVariant.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdGePoint3d;
class OdGeVector3d;

// The kind of a cell and the type of a column.
enum OdDataCellKind : OdInt32 {
  kOdDataCellNone = 0,
  kOdDataCellInteger = 1,
  kOdDataCellReal = 2,
  kOdDataCellText = 3,
  kOdDataCellPoint = 4,
  kOdDataCellObjectId = 5,
  kOdDataCellHardOwnerId = 6,
  kOdDataCellSoftOwnerId = 7,
  kOdDataCellHardPointerId = 8,
  kOdDataCellSoftPointerId = 9,
  kOdDataCellBool = 10,
  kOdDataCellVector = 11,
};

class OdDbDataCell : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbDataCell)

public:
  // A cell of kind 0 with a count of 1.
  static OdRxObjectPtr pseudoConstructor();

  // Kind 0; the stored value stays.
  virtual void reset();
  // Each setter stores the value and sets the kind of the setter.
  virtual void setSoftPointerId(const OdDbObjectId& id);
  virtual void setHardPointerId(const OdDbObjectId& id);
  virtual void setSoftOwnerId(const OdDbObjectId& id);
  virtual void setHardOwnerId(const OdDbObjectId& id);
  virtual void setObjectId(const OdDbObjectId& id);
  virtual void setVector(const OdGeVector3d& vector);
  virtual void setPoint(const OdGePoint3d& point);
  virtual void setText(const OdString& text);
  virtual void setReal(double value);
  virtual void setInteger(OdInt32 value);
  virtual void setBool(bool value);
  // The stored value; another stored type: 68 (the integer getter also takes a boolean). The five
  // id getters return the one stored id.
  virtual OdDbObjectId softPointerId() const;
  virtual OdDbObjectId hardPointerId() const;
  virtual OdDbObjectId softOwnerId() const;
  virtual OdDbObjectId hardOwnerId() const;
  virtual OdDbObjectId objectId() const;
  virtual OdGeVector3d vectorValue() const;
  virtual OdGePoint3d pointValue() const;
  virtual OdString textValue() const;
  virtual double realValue() const;
  virtual OdInt32 integerValue() const;
  virtual bool boolValue() const;
  virtual OdInt32 cellKind() const;

protected:
  OdDbDataCell();

private:
  OdFieldVariant m_value;
  OdInt32 m_kind = kOdDataCellNone;
};
using OdDbDataCellPtr = OdSmartPtr<OdDbDataCell>;
using OdDbDataCellArray = OdArray<OdDbDataCellPtr>;

class OdDbDataColumn : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbDataColumn)

public:
  // An empty column of type 0 with a count of 1.
  static OdRxObjectPtr pseudoConstructor();

  virtual OdUInt32 cellCapacity() const;
  virtual OdUInt32 cellGrowth() const;
  // Lengthens the column to n slots without cells (capacity n) when it is shorter.
  virtual void reserveCells(OdUInt32 count);
  // 0 is ignored.
  virtual void setCellGrowth(OdUInt32 growth);
  virtual void setColumnType(OdInt32 type);
  virtual OdInt32 columnType() const;
  virtual void setColumnName(const OdString& name);
  virtual OdString columnName() const;
  // Null outside the column (and for a slot without a cell).
  virtual OdDbDataCellPtr cellAt(OdUInt32 index) const;
  // setCell, insertCell and removeCell act only below the cell count.
  virtual void setCell(OdUInt32 index, const OdDbDataCellPtr& cell);
  virtual void appendCell(const OdDbDataCellPtr& cell);
  virtual void insertCell(OdUInt32 index, const OdDbDataCellPtr& cell);
  virtual void removeCell(OdUInt32 index);
  virtual OdUInt32 cellCount() const;

protected:
  OdDbDataColumn() = default;

private:
  OdDbDataCellArray m_cells;
  OdUInt32 m_growth = 8;
  OdInt32 m_columnType = 0;
  OdString m_columnName;
};
using OdDbDataColumnPtr = OdSmartPtr<OdDbDataColumn>;

class OdDbDataTable : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbDataTable)

public:
  // Getters need the table open for read, editing operations open for write. A failing operation
  // throws (5 for a bad index or row) and changes nothing.
  virtual OdUInt32 columnCount() const;
  // The first column's cell count, or 0.
  virtual OdUInt32 rowCount() const;
  virtual void reserveRows(OdUInt32 count);
  virtual void setRowGrowth(OdUInt32 growth);
  virtual OdUInt32 rowCapacity() const;
  virtual OdUInt32 rowGrowth() const;
  // Column slots without a column are added or dropped to n.
  virtual void resizeColumns(OdUInt32 count);
  virtual void setColumnGrowth(OdUInt32 growth);
  virtual OdUInt32 columnCapacity() const;
  virtual OdUInt32 columnGrowth() const;
  virtual OdString tableName() const;
  virtual void setTableName(const OdString& name);
  // Null outside the table.
  virtual OdDbDataColumnPtr columnAt(OdUInt32 index) const;
  virtual OdString columnNameAt(OdUInt32 index) const;
  virtual OdInt32 columnTypeAt(OdUInt32 index) const;
  // The first column of the name, or -1.
  virtual OdInt32 columnIndexByName(const OdString& name) const;
  // A new column filled with as many fresh cells (kind 0) as the first column has.
  virtual void appendColumn(OdInt32 type, const OdString& name);
  virtual void insertColumn(OdUInt32 index, OdInt32 type, const OdString& name);
  virtual void removeColumn(OdUInt32 index);
  // Appends each column's cell of the row (a slot without a cell gives a null pointer).
  virtual void rowAt(OdUInt32 index, OdDbDataCellArray& cells) const;
  // One cell per column.
  virtual void setRow(OdUInt32 index, const OdDbDataCellArray& cells);
  virtual void appendRow(const OdDbDataCellArray& cells);
  virtual void insertRow(OdUInt32 index, const OdDbDataCellArray& cells);
  virtual void removeRow(OdUInt32 index);
  virtual OdDbDataCellPtr cellAt(OdUInt32 row, OdUInt32 column) const;
  virtual void setCell(OdUInt32 row, OdUInt32 column, const OdDbDataCellPtr& cell);

  // The flags (16 bits), the counts, the name, then each column's type, name and values in the
  // form of its type; a value not of the column's type: 68. A slot without a cell goes out as the
  // type's empty value. Counts read are checked against the data left (83). A DWG id reads back
  // as kind 5.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // "AcDbDataTable" ("ACDBDATATABLE" up to AC1015): 70, 90, 91, 1, then per column 92, 2 and one
  // group per value. Columns and cells are appended as their groups arrive.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbDataTable(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbDataTablePtr = OdSmartPtr<OdDbDataTable>;
