#pragma once
// Implementations of the symbol tables. Each keeps its records in a name map: one item per
// record, holding only the record's id, and the sorted index that puts the items in
// case-insensitive order of the records' names.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/OdBaseDictionaryImpl.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdString.h"

class OdDbSymbolTable;
class OdRxClass;

// One record of a table: its id; the key is the record's name, read from the record.
struct OdSymbolTableItem {
  // The record's name: opened for read, erased ones included; empty when it does not open or is
  // no symbol-table record.
  OdString getKey() const;
  const OdDbObjectId& getVal() const noexcept { return m_id; }

  OdDbObjectId m_id;
};

using OdSymbolTableIndexArray = OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>>;

// The name map of a table: items and the sorted index, in name order while the sorted flag is set.
class OdSymbolTableNameMap
    : public OdBaseDictionaryImpl<OdString, OdDbObjectId, lessnocase<OdString>, OdSymbolTableItem> {
public:
  // Puts the sorted index in name order when the sorted flag is clear, then sets the flag. The
  // order of names equal but for letter case is not fixed. Opens each record once.
  void sort() const override;
  // Whether records of the class belong in this table (the class derives from the table's
  // record class).
  virtual bool isValidRecordClass(const OdRxClass* recordClass) const;
  // The name the table writes as its DXF group 2.
  virtual OdString dxfTableName() const;

  // The name of an item's record (its key).
  OdString itemName(OdUInt32 item) const;
  // Whether item `first` comes before item `second` in case-insensitive name order; OdError 28
  // when either number is beyond the items (`second` is checked first).
  bool isBefore(OdUInt32 first, OdUInt32 second) const;

protected:
  // The class every record of the table derives from.
  virtual OdRxClass* recordClass() const;
};

// A symbol table's implementation: the name map first, then the object part, to which the
// table interface points.
class OdDbSymbolTableImpl : public OdSymbolTableNameMap, public OdDbObjectImpl {
public:
  static OdDbSymbolTableImpl* getImpl(const OdDbSymbolTable* table);
};

class OdDbBlockTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;

  OdInt32 m_field1 = 0;
  OdInt32 m_field2 = 0;

protected:
  OdRxClass* recordClass() const override;
};

// Tables with one added array of plain elements, filled by the table's own operations.
class OdDbTextStyleTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;
  OdArray<OdDbObjectId> m_extra;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbViewportTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;
  OdArray<OdDbObjectId> m_extra;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbViewTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;
  OdArray<OdDbObjectId> m_extra;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbDimStyleTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;
  OdArray<OdDbObjectId> m_extra;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbUCSTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbRegAppTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbLayerTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbLinetypeTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;

protected:
  OdRxClass* recordClass() const override;
};

// The VX table and the abstract view tables keep the name of the plain table.
class OdDbVXTableImpl : public OdDbSymbolTableImpl {
protected:
  OdRxClass* recordClass() const override;
};

class OdDbAbstractViewTableImpl : public OdDbSymbolTableImpl {
protected:
  OdRxClass* recordClass() const override;
};
