#pragma once
// Implementations of the symbol tables. Each keeps its records in a name map: the entries (one
// per record, holding only the record's id, in the order of adding) and the name index (entry
// numbers in case-insensitive order of the records' names while the sorted flag is set). Names
// are read from the records; null ids stay among the entries but not in the index.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/OdBaseDictionaryImpl.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdString.h"

#include <memory>

class OdAuditInfo;
class OdDbDatabase;
class OdDbSymbolTable;
class OdDbSymbolTableRecord;
class OdRxClass;

// One record of a table: its id; the key is the record's name, read from the record.
struct OdSymbolTableItem {
  // The record's name: opened for read, erased ones included; empty when it does not open or is
  // no symbol-table record.
  OdString getKey() const;
  // The record's name where it can be read without opening the record (a record in memory, in a
  // database that no other thread reads, not overruled): as getKey gives it. Null otherwise.
  const OdString* keyInPlace() const;
  const OdDbObjectId& getVal() const noexcept { return m_id; }

  OdDbObjectId m_id;
};

using OdSymbolTableIndexArray = OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>>;
using OdSymbolTableItemArray = OdArray<OdSymbolTableItem>;

// The name map of a table: entries and the name index, in name order while the sorted flag is set.
class OdSymbolTableNameMap
    : public OdBaseDictionaryImpl<OdString, OdDbObjectId, lessnocase<OdString>, OdSymbolTableItem> {
public:
  OdSymbolTableNameMap();
  ~OdSymbolTableNameMap() override;

  // Puts the name index in name order when the sorted flag is clear, then sets the flag. The
  // order of names equal but for letter case is not fixed. Opens each record once.
  void sort() const override;
  // Whether records of the class belong in this table (the class derives from the table's
  // record class).
  virtual bool isValidRecordClass(const OdRxClass* recordClass) const;
  // The name the table writes as its DXF group 2.
  virtual OdString dxfTableName() const;
  // Whether the record (null: the table as a whole) must have a name no other record holds.
  virtual bool requiresUniqueName(const OdDbSymbolTableRecord* record) const;

  // The id of an entry; OdError_InvalidIndex beyond the entries.
  virtual OdDbObjectId idAt(OdUInt32 entry) const;
  // The entry holding the id; -1 when none.
  virtual OdInt32 indexOfId(const OdDbObjectId& id) const;
  // The name of an entry's record; OdError_InvalidIndex beyond the entries.
  virtual OdString nameAt(OdUInt32 entry) const;
  // The entry of the first record of the name that is not erased; -1 when none.
  virtual OdInt32 indexOfName(const OdString& name) const;

  // The name of an item's record (its key).
  OdString itemName(OdUInt32 item) const;
  // Whether item `first` comes before item `second` in case-insensitive name order; OdError 28
  // when either number is beyond the items (`second` is checked first).
  bool isBefore(OdUInt32 first, OdUInt32 second) const;

  // Sorts if needed, then the first index position whose name is not less than `name`: true when
  // its name equals `name` ignoring case.
  bool findByName(const OdString& name, OdUInt32& indexPosition) const;
  // The index position of the first record of the name that is not erased (null ids count as
  // erased). Without one: with `getErased` the first position of the name, else false (the
  // position is then where the name goes).
  bool findEntry(const OdString& name, OdUInt32& indexPosition, bool getErased) const;
  // The id findEntry finds; the null id when none. A name held by one record of the index is
  // found through the name hash where it can be, otherwise by the search.
  OdDbObjectId getIdByName(const OdString& name, bool getErased) const;
  // The first index position whose entry holds the id (a walk in index order); false and the
  // index's end when none.
  bool findId(const OdDbObjectId& id, OdUInt32& indexPosition) const;
  // The first entry holding the id, through the id index (hash of the entries' stubs, which
  // takes in appended entries by itself); -1 when none or for the null id.
  OdInt32 entryOfId(const OdDbObjectId& id) const;
  // Whether an entry of the name index holds the id (OdDbSymbolTable::has).
  bool hasIndexedId(const OdDbObjectId& id) const;
  // To be called when entries were given other ids in place or the entries were cleared: the id
  // index is built again on next use. Appending or dropping entries at the end needs no call.
  // The name hash is dropped too.
  void entriesChanged() const noexcept;
  // To be called after the name index changed otherwise (entries added to it or moved in it, a
  // record renamed): the name hash is built again when lookups need it.
  void nameIndexChanged() const noexcept { ++m_nameIndexVersion; }
  // To be called after `entry` was put in the name index under `name` (the index in name order
  // before and after): a current name hash takes it in, so that adds and lookups may alternate.
  void nameAdded(const OdString& name, OdUInt32 entry) const;

  // Renames the entry of `recordId` from `oldName` to `newName` in the index and gives the record
  // the new name: eOk, eKeyNotFound when the record's entry is not found under the old name, or
  // eDuplicateRecordName with the holder of the new name in `holder`. A record may take its own
  // name in another letter case.
  OdResult renameEntry(const OdString& oldName, const OdString& newName,
                       const OdDbObjectId& recordId, OdDbObjectId* holder = nullptr);
  // Makes the record of the id the first entry (its entry and entry 0 swap); nothing when the id
  // is not indexed.
  void moveToFront(const OdDbObjectId& id);
  // Appends an entry read from a file: a non-null id to the index too, which then needs sorting
  // unless it is the first.
  void appendLoadedId(const OdDbObjectId& id);

  // The class every record of the table derives from.
  virtual OdRxClass* recordClass() const;

private:
  // The item's name against `name` ignoring case (<0, 0, >0); with `inPlaceDb` (from
  // inPlaceDatabase) a record of that database in memory is read with its own checks only.
  int compareItemName(OdUInt32 item, const OdChar* name,
                      const OdDbDatabase* inPlaceDb = nullptr) const;
  // The database of the entries when its records may be read in place (oddbObjectsInPlace), for
  // the comparisons of one search; null otherwise.
  const OdDbDatabase* inPlaceDatabase() const;

  // The live record of the name through the name hash (built once the searches since the last
  // change of the index would have paid for it): false when the hash cannot tell (the database
  // read by other threads, a name the index holds twice or not at all, a record erased or renamed
  // since), and the search decides.
  bool findByHash(const OdString& name, OdDbObjectId& id) const;
  // Whether the name hash matches the name index as it is.
  bool nameHashCurrent() const noexcept;

  struct IdIndex;
  mutable std::unique_ptr<IdIndex> m_idIndex;
  struct NameHash;
  mutable std::unique_ptr<NameHash> m_nameHash;
  mutable OdUInt32 m_nameIndexVersion = 0;
};

// A symbol table's implementation: the name map first, then the object part, to which the
// table interface points.
class OdDbSymbolTableImpl : public OdSymbolTableNameMap, public OdDbObjectImpl {
public:
  static OdDbSymbolTableImpl* getImpl(const OdDbSymbolTable* table);

  // Before a save to AC1014 or older: the records whose long dependent names need a short prefix
  // flag their xref blocks (listed in `ids`).
  void collectLongNameXrefBlocks(OdArray<OdDbObjectId>& ids);

  // The object base's conversion, then every record's that is not erased.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The object base's conversion, then (unless a file controller is attached) every record's
  // that is not erased.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // The entries (repeated and unreadable ones), each record's dependency and name, and names
  // held twice.
  void auditTable(OdDbSymbolTable* table, OdAuditInfo* auditInfo);
};

class OdDbBlockTableImpl : public OdDbSymbolTableImpl {
public:
  static OdDbBlockTableImpl* getImpl(const OdDbObject* table) {
    return static_cast<OdDbBlockTableImpl*>(OdDbObjectImpl::getImpl(table));
  }

  OdString dxfTableName() const override;
  // Before a DXF save to R12 and older the two spaces take their old names; the records' and
  // the two spaces' conversions follow.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The records' conversion, then (unless a file controller is attached) the two spaces'.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // Renumbers every anonymous entry by its position after a load; with `eraseUnreferenced` the
  // anonymous blocks that nothing marked as kept (stub flag 0x40) are erased.
  void updateAnonymousNames(bool eraseUnreferenced);
  // The entry position of the id; -1 when it is not an entry.
  OdInt32 itemIndex(const OdDbObjectId& id) const;
  // OdDbBlockTable::getAt: the two spaces by their full names, then the entries.
  OdDbObjectId idByName(const OdString& name, bool getErased) const;

  OdDbObjectId m_modelSpaceId;
  OdDbObjectId m_paperSpaceId;

protected:
  OdRxClass* recordClass() const override;
};

// Shape-file styles share names freely and stay out of the name index.
class OdDbTextStyleTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;
  bool requiresUniqueName(const OdDbSymbolTableRecord* record) const override;
  OdArray<OdDbObjectId> m_extra;

protected:
  OdRxClass* recordClass() const override;
};

// Viewport records share their names ("*Active" for every tile).
class OdDbViewportTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;
  bool requiresUniqueName(const OdDbSymbolTableRecord* record) const override;
  // Saving to AC1014 up to AC1018 keeps each rectangle's visual style, grid, lighting and sun in
  // the table's round-trip xrecord, keyed by oddbViewportRoundTripKey (one block per rectangle);
  // loading gives them back to the records.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbViewTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbDimStyleTableImpl : public OdDbSymbolTableImpl {
public:
  OdString dxfTableName() const override;
  // The dimension style list: appended by every add, replaced by what a file carries.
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
  // Makes sure "ACAD" exists and stands first: messages 462 (created) and 463 (moved to entry 0)
  // when audit information is given; fix mode is its mode, or on without one.
  void checkAcadRegApp(OdAuditInfo* auditInfo);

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
  // Entry numbers of the special records.
  static constexpr OdUInt32 kByBlockEntry = 0x7FFE;
  static constexpr OdUInt32 kByLayerEntry = 0x7FFF;

  OdString dxfTableName() const override;
  OdDbObjectId idAt(OdUInt32 entry) const override;
  // The null id answers the ByLayer entry.
  OdInt32 indexOfId(const OdDbObjectId& id) const override;
  OdString nameAt(OdUInt32 entry) const override;
  OdInt32 indexOfName(const OdString& name) const override;

  OdDbObjectId m_byBlockId;
  OdDbObjectId m_byLayerId;

protected:
  OdRxClass* recordClass() const override;
};

// The VX table of old releases: any record, names not unique; the DXF name of the plain table.
class OdDbVXTableImpl : public OdDbSymbolTableImpl {
public:
  bool requiresUniqueName(const OdDbSymbolTableRecord* record) const override;

protected:
  OdRxClass* recordClass() const override;
};

class OdDbAbstractViewTableImpl : public OdDbSymbolTableImpl {
protected:
  OdRxClass* recordClass() const override;
};
