/*
 * Defines the symbol table classes, the name index they look records up by, and what sets one
 * table's implementation apart from another's. The index is a list of positions into the item
 * list, sorted by record name without regard to case and rebuilt only when it is marked unsorted.
 * Each concrete table class is paired with an implementation class, whose virtual dxfTableName()
 * and recordClass() tell which table it is and which records belong in it.
 */
#include "database/core/classes/OdDbSymbolTable.h"

#include "database/core/classes/OdDbSymbolTableImpl.h"
#include "database/core/classes/OdDbSymbolTableLookup.h"
#include "database/core/classes/OdDbSymbolTableRecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>
#include <vector>

// The first two classes are abstract parents and name no implementation class. OdDbFontTable is
// paired with the general OdDbSymbolTableImpl, while the other concrete tables have their own.
OD_DB_DEFINE_CLASS(OdDbSymbolTable, OdDbObject, .dwgVersion = 19, .className = u"AcDbSymbolTable")
OD_DB_DEFINE_CLASS(OdDbAbstractViewTable, OdDbSymbolTable, .dwgVersion = 19,
                    .className = u"AcDbAbstractViewTable")

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockTable, OdDbSymbolTable, OdDbBlockTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLayerTable, OdDbSymbolTable, OdDbLayerTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbTextStyleTable, OdDbSymbolTable, OdDbTextStyleTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbFontTable, OdDbSymbolTable, OdDbSymbolTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLinetypeTable, OdDbSymbolTable, OdDbLinetypeTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewTable, OdDbSymbolTable, OdDbViewTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbUCSTable, OdDbSymbolTable, OdDbUCSTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewportTable, OdDbSymbolTable, OdDbViewportTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRegAppTable, OdDbSymbolTable, OdDbRegAppTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbDimStyleTable, OdDbSymbolTable, OdDbDimStyleTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbVXTable, OdDbSymbolTable, OdDbVXTableImpl)

// Name map.

void OdSymbolTableNameMap::sort() const {
  // Sorting is put off until it is needed, so a run of insertions costs one sort and not one each.
  if (m_sorted)
    return;
  // Each record is opened once for its name, not once per comparison.
  const OdUInt32 count = m_items.length();
  std::vector<OdString> names;
  names.reserve(count);
  for (OdUInt32 item = 0; item < count; ++item)
    names.push_back(itemName(item));
  OdUInt32* first = m_sortedItems.begin(); // unshares the index
  // Only positions move, the items stay put: for the names "Walls", "0" and "doors" the index
  // becomes 1, 2, 0. Names that differ only in case compare equal, and std::sort promises no order
  // among them. A position beyond the items throws, so that a stale index cannot read past
  // `names`.
  std::sort(first, first + m_sortedItems.length(), [&](OdUInt32 a, OdUInt32 b) {
    if (a >= count || b >= count)
      throw OdError_InvalidIndex();
    return odrxCompareNoCase(names[a].wideChars(), names[b].wideChars()) < 0;
  });
  // Set last: if opening a record or comparing throws, the flag stays false and the next call
  // sorts again.
  m_sorted = true;
}

bool OdSymbolTableNameMap::isValidRecordClass(const OdRxClass* recordClass) const {
  // Asks the virtual method, so each table tests against its own record class. A null on either
  // side answers false.
  const OdRxClass* own = this->recordClass();
  return recordClass && own && recordClass->isDerivedFrom(own);
}

OdString OdSymbolTableNameMap::dxfTableName() const {
  return OdString(u"SYMBOL_TABLE_RECORD");
}

OdRxClass* OdSymbolTableNameMap::recordClass() const {
  return OdDbSymbolTableRecord::classDescriptor();
}

// A record that cannot be opened sorts as if its name were empty.
OdString OdSymbolTableItem::getKey() const {
  // The item holds just the id and no name, so each call goes to the record. That cost is why
  // sort() collects the names beforehand.
  return oddbSymbolRecordName(m_id);
}

OdString OdSymbolTableNameMap::itemName(OdUInt32 item) const {
  return m_items[item].getKey();
}

bool OdSymbolTableNameMap::isBefore(OdUInt32 first, OdUInt32 second) const {
  // Both arguments are positions in m_items, not in the sorted index. The comparison is the one
  // sort() uses, so the two agree on the order; equal names give false both ways round.
  if (second >= m_items.length() || first >= m_items.length())
    throw OdError_InvalidIndex();
  const OdString secondName = itemName(second);
  const OdString firstName = itemName(first);
  return odrxCompareNoCase(firstName.wideChars(), secondName.wideChars()) < 0;
}

OdDbSymbolTableImpl* OdDbSymbolTableImpl::getImpl(const OdDbSymbolTable* table) {
  // The cast is unchecked and relies on every symbol table class being paired with an
  // implementation derived from OdDbSymbolTableImpl.
  return static_cast<OdDbSymbolTableImpl*>(OdDbObjectImpl::getImpl(table));
}

// The tables' own names and record classes.

#define ODDB_TABLE_IMPL_NAME(ImplClass, DxfName)                                                   \
  OdString ImplClass::dxfTableName() const {                                                       \
    return OdString(DxfName);                                                                      \
  }
// Returns the descriptor at call time and stores nothing, so the record class may be registered
// after this code is loaded.
#define ODDB_TABLE_IMPL_RECORD(ImplClass, RecordClass)                                             \
  OdRxClass* ImplClass::recordClass() const {                                                      \
    return RecordClass::classDescriptor();                                                         \
  }

// These are the table names as DXF files spell them, which differ from the class names in places,
// such as LTYPE for linetypes and APPID for registered applications.
ODDB_TABLE_IMPL_NAME(OdDbBlockTableImpl, u"BLOCK_RECORD")
ODDB_TABLE_IMPL_NAME(OdDbTextStyleTableImpl, u"STYLE")
ODDB_TABLE_IMPL_NAME(OdDbViewportTableImpl, u"VPORT")
ODDB_TABLE_IMPL_NAME(OdDbViewTableImpl, u"VIEW")
ODDB_TABLE_IMPL_NAME(OdDbDimStyleTableImpl, u"DIMSTYLE")
ODDB_TABLE_IMPL_NAME(OdDbUCSTableImpl, u"UCS")
ODDB_TABLE_IMPL_NAME(OdDbRegAppTableImpl, u"APPID")
ODDB_TABLE_IMPL_NAME(OdDbLayerTableImpl, u"LAYER")
ODDB_TABLE_IMPL_NAME(OdDbLinetypeTableImpl, u"LTYPE")

ODDB_TABLE_IMPL_RECORD(OdDbBlockTableImpl, OdDbBlockTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbTextStyleTableImpl, OdDbTextStyleTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbViewportTableImpl, OdDbViewportTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbViewTableImpl, OdDbViewTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbDimStyleTableImpl, OdDbDimStyleTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbUCSTableImpl, OdDbUCSTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbRegAppTableImpl, OdDbRegAppTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbLayerTableImpl, OdDbLayerTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbLinetypeTableImpl, OdDbLinetypeTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbVXTableImpl, OdDbVXTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbAbstractViewTableImpl, OdDbAbstractViewTableRecord)
