#pragma once
// Symbol tables: the base of every table of named records, and the tables of the drawing. A table
// owns its records, keeps their ids in the order of adding, finds them by name without regard to
// letter case, renames their entries, hands out iterators and files its list.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbSymbolTableIterator;
class OdDbSymbolTableRecord;
using OdDbSymbolTableIteratorPtr = OdSmartPtr<OdDbSymbolTableIterator>;

class OdDbSymbolTable : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSymbolTable)

public:
  // Registers "AcDbSymbolTable" (parent "AcDbObject", no pseudo-constructor): 312 when registered
  // already; unregisterClass: 254 when not registered.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Every operation passes the read gate (the write gate where it changes the table).
  // The id of the first record of the name (letter case ignored) that is not erased; with
  // `getErased` an erased one when no other exists; the null id when none.
  virtual OdDbObjectId getAt(const OdString& name, bool getErased = false) const;
  // The same record opened in the mode (erased ones allowed with `getErased`); null when it does
  // not open or is no record.
  virtual OdSmartPtr<OdDbSymbolTableRecord> getAt(const OdString& name, OdDb::OpenMode mode,
                                                  bool getErased = false) const;
  // Whether the id is one of the table's indexed entries.
  virtual bool has(const OdDbObjectId& id) const;
  // Whether a record of the name exists that is not erased.
  virtual bool has(const OdString& name) const;
  // An iterator over the entries in the order of adding, at the beginning or the end.
  virtual OdDbSymbolTableIteratorPtr newIterator(bool atBeginning = true,
                                                 bool skipErased = true) const;
  // Adds the open record: it becomes resident (a new handle) with the table as owner, or, when it
  // has an id already, gets the table as owner. OdError 122 without a database, 63 for a record
  // class the table does not take, 106 for an empty name, OdError_DuplicateRecordName (104) with
  // the holder's id for a name a record that is not erased holds. Returns the record's id.
  virtual OdDbObjectId add(OdDbSymbolTableRecord* record);

  // DXF: the table, then (file filers only) its records and "ENDTAB". Dependent records are left
  // out while VISRETAIN is off.
  void writeDxf(OdDbDxfFiler* filer) const override;
  // The table's own groups, then its records up to "ENDTAB", each read by the filer's DXF loader
  // and added. A record of a taken name or without one is reported and left out (in files up to
  // AC1009 a duplicate's data goes to the record it repeats). OdError 69 for a group other than 0
  // where a record should start; OdError_NotThatKindOfClass for an object that is no record.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  // 2 name, 5 handle, reactors, extension dictionary, 330 owner, 100 "AcDbSymbolTable", 70 count
  // (erased entries and null ids included).
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  // DWG: the object base, a 32-bit count and one soft ownership reference per entry.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // The object base's audit, then the table's entries and records.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbSymbolTable(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbSymbolTablePtr = OdSmartPtr<OdDbSymbolTable>;

// The base of the view and viewport tables ("AcDbAbstractViewTable"), no data of its own.
OD_DB_DECLARE_BASE_CLASS(OdDbAbstractViewTable, OdDbSymbolTable)

// The block table. The model-space record and the paper-space record of the current layout are
// not entries of the table: they are kept apart, found by their names ("*Model_Space",
// "*Paper_Space") and visited first by the iterator. Every other record, the paper-space blocks
// of the other layouts included ("*Paper_Space" followed by their position), is an entry; an
// anonymous block's full name is its base name followed by its position.
class OdDbBlockTable : public OdDbSymbolTable {
  OD_DB_DECLARE_CLASS(OdDbBlockTable)

public:
  OdDbObjectId getModelSpaceId() const;
  OdDbObjectId getPaperSpaceId() const;

  // The two spaces first (by their full names), then the entries.
  OdDbObjectId getAt(const OdString& name, bool getErased = false) const override;
  // "*Model_Space" and "*Paper_Space" give the two spaces. OdError_NotThatKindOfClass for an
  // object that is no record.
  OdSmartPtr<OdDbSymbolTableRecord> getAt(const OdString& name, OdDb::OpenMode mode,
                                          bool getErased = false) const override;
  // True for the two spaces' names whether or not the table has them.
  bool has(const OdString& name) const override;
  bool has(const OdDbObjectId& id) const override;
  // Model space, paper space, then the entries.
  OdDbSymbolTableIteratorPtr newIterator(bool atBeginning = true,
                                         bool skipErased = true) const override;
  // The first "*Model_Space" and "*Paper_Space" records fill the two spaces; other star names
  // are anonymous and numbered by the position they take. OdError 5 for null,
  // OdError_NotThatKindOfClass for another record.
  OdDbObjectId add(OdDbSymbolTableRecord* record) override;

  // The entries, then the two spaces as hard owners.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // Records up to "ENDTAB": an empty name becomes "$TD_AUDIT_GENERATED_0", a duplicate is
  // reported and left out.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  // The entries (duplicated spaces and non-records removed in fix mode) and the spaces' names.
  void audit(OdAuditInfo* auditInfo) override;

  // The block becomes the paper-space block (see oddbSwapPaperSpaceBlock); nothing when it is
  // already.
  void setPaperSpaceBlock(const OdDbObjectId& blockId);

protected:
  explicit OdDbBlockTable(OdDbObjectImpl* impl) noexcept : OdDbSymbolTable(impl) {}
};
using OdDbBlockTablePtr = OdSmartPtr<OdDbBlockTable>;

// Makes the block (an entry) the table's paper space: it takes the name "*Paper_Space" and the
// former paper space its entry, named "*Paper_Space" followed by that position. OdError 2 when
// the block is not an entry.
void oddbSwapPaperSpaceBlock(OdDbBlockTable* table, const OdDbObjectId& blockId);

// The layer table: layer records only, layer "0" first, and which layers are in use.
class OdDbLayerTable : public OdDbSymbolTable {
  OD_DB_DECLARE_CLASS(OdDbLayerTable)

public:
  // Every layer's in-use flag: true when another object of the database points at it.
  void generateUsageData();
  // The table's audit, then layer "0": present and first.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbLayerTable(OdDbObjectImpl* impl) noexcept : OdDbSymbolTable(impl) {}
};
using OdDbLayerTablePtr = OdSmartPtr<OdDbLayerTable>;

class OdDbTextStyleTable : public OdDbSymbolTable {
  OD_DB_DECLARE_CLASS(OdDbTextStyleTable)

public:
  // A shape-file style joins the entries only (no name check, no index entry); any other style
  // is added as OdDbSymbolTable::add does. OdError_NotThatKindOfClass for another record.
  OdDbObjectId add(OdDbSymbolTableRecord* record) override;

protected:
  explicit OdDbTextStyleTable(OdDbObjectImpl* impl) noexcept : OdDbSymbolTable(impl) {}
};
using OdDbTextStyleTablePtr = OdSmartPtr<OdDbTextStyleTable>;

// The alternate font the host offers for fonts that cannot be found (FONTALT).
class OdDbFontTable : public OdDbSymbolTable {
  OD_DB_DECLARE_CLASS(OdDbFontTable)

public:
  // Adds a record named by the host's FONTALT (nothing for an empty one) through the table's
  // add, which refuses a name held already.
  void addFontAltRecord();

protected:
  explicit OdDbFontTable(OdDbObjectImpl* impl) noexcept : OdDbSymbolTable(impl) {}
};
using OdDbFontTablePtr = OdSmartPtr<OdDbFontTable>;

// The linetype table keeps "ByBlock" and "ByLayer" in two fields of their own, outside its
// entries and name index (entry numbers 0x7FFE and 0x7FFF); "Continuous" is the first entry.
class OdDbLinetypeTable : public OdDbSymbolTable {
  OD_DB_DECLARE_CLASS(OdDbLinetypeTable)

public:
  // The special records as they stand (read gate).
  OdDbObjectId byBlockId() const;
  OdDbObjectId byLayerId() const;

  // "ByBlock" and "ByLayer" (any letter case) answer the special records, null or erased ones
  // included; other names the entries.
  OdDbObjectId getAt(const OdString& name, bool getErased = false) const override;
  OdSmartPtr<OdDbSymbolTableRecord> getAt(const OdString& name, OdDb::OpenMode mode,
                                          bool getErased = false) const override;
  bool has(const OdDbObjectId& id) const override;
  // True for "ByBlock" and "ByLayer" whether or not the records exist.
  bool has(const OdString& name) const override;
  // ByBlock, ByLayer, then the entries.
  OdDbSymbolTableIteratorPtr newIterator(bool atBeginning = true,
                                         bool skipErased = true) const override;
  // OdError_NotThatKindOfClass for another record class. "ByBlock" and "ByLayer" take their field
  // while it holds no live record (OdError_DuplicateRecordName with its id otherwise).
  OdDbObjectId add(OdDbSymbolTableRecord* record) override;

  // DXF files of AC1009 leave the two special records out.
  void writeDxf(OdDbDxfFiler* filer) const override;
  // DWG: the entries, then ByBlock and ByLayer as hard owner references.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // The table's audit, then the special records, their names and places, and "Continuous".
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbLinetypeTable(OdDbObjectImpl* impl) noexcept : OdDbSymbolTable(impl) {}
};
using OdDbLinetypeTablePtr = OdSmartPtr<OdDbLinetypeTable>;
OD_DB_DECLARE_LEAST_CLASS(OdDbViewTable, OdDbAbstractViewTable)
OD_DB_DECLARE_LEAST_CLASS(OdDbUCSTable, OdDbSymbolTable)

// The tiled viewports of model space. Records share names ("*Active" for every tile of the
// current arrangement): adding, renaming and DXF reading keep repeated names.
class OdDbViewportTable : public OdDbAbstractViewTable {
  OD_DB_DECLARE_CLASS(OdDbViewportTable)

public:
  // The first record, in table order and not erased, named "*Active" (letter case ignored); null
  // when none.
  OdDbObjectId getActiveViewportId() const;
  // Makes the record the first of the table: OdError 26 for an id outside the table,
  // OdError_NotThatKindOfClass for another class; nothing when it is active already.
  void setActiveViewportId(const OdDbObjectId& recordId);
  // Viewport records only (OdError_NotThatKindOfClass), OdError 106 for an empty name; no
  // duplicate check: the record goes before the records of the same name in the name index. DXF
  // reading adds through it, so records of repeated names are kept there too.
  OdDbObjectId add(OdDbSymbolTableRecord* record) override;
  // A changed table synchronises the UCS of its active record (see the record's handleClose).
  void handleClose() override;

protected:
  explicit OdDbViewportTable(OdDbObjectImpl* impl) noexcept : OdDbAbstractViewTable(impl) {}
};
using OdDbViewportTablePtr = OdSmartPtr<OdDbViewportTable>;

OD_DB_DECLARE_LEAST_CLASS(OdDbRegAppTable, OdDbSymbolTable)

// Dimension styles; the table also keeps the list of style ids its files carry.
class OdDbDimStyleTable : public OdDbSymbolTable {
  OD_DB_DECLARE_CLASS(OdDbDimStyleTable)

public:
  // Dimension style records only (OdError_NotThatKindOfClass before anything changes); the id is
  // appended to the style list too.
  OdDbObjectId add(OdDbSymbolTableRecord* record) override;
  // DWG from AC1500: an 8-bit count and the list's hard pointers; written always as count 0.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // DXF from AC1500: 100 "AcDbDimStyleTable" alone; reading takes 71 (the count) and 340 ids.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbDimStyleTable(OdDbObjectImpl* impl) noexcept : OdDbSymbolTable(impl) {}
};
using OdDbDimStyleTablePtr = OdSmartPtr<OdDbDimStyleTable>;

// The viewport-entity headers of old releases.
class OdDbVXTable : public OdDbSymbolTable {
  OD_DB_DECLARE_CLASS(OdDbVXTable)

public:
  // With exactly one entry the record is named "1" and added as OdDbSymbolTable::add does;
  // otherwise it joins the entries and the end of the name index without a name check.
  OdDbObjectId add(OdDbSymbolTableRecord* record) override;

protected:
  explicit OdDbVXTable(OdDbObjectImpl* impl) noexcept : OdDbSymbolTable(impl) {}
};
using OdDbVXTablePtr = OdSmartPtr<OdDbVXTable>;
