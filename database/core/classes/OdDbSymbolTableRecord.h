#pragma once
// Symbol-table records: the named entries of the symbol tables. Every record has a name, a flag
// byte whose bits 0x10 (dependent on an xref), 0x20 (resolved) and 0x40 (filed as true up to
// AC1018) this base owns, and the id of the xref block a dependent record comes from. A dependent
// record's name is its xref block's name, "|" and the name proper.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "runtime/text/OdString.h"

class OdDbSymbolTableRecord : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSymbolTableRecord)

  // Registers "AcDbSymbolTableRecord" (parent "AcDbObject", DXF name "SYMBOL_TABLE_RECORD",
  // application "AutoCAD 2000", proxy flags 128, a pseudo-constructor of a plain record): 312
  // when registered already; unregisterClass: 254 when not registered.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The record's name (read gate).
  virtual OdString getName() const;
  // Write gate. OdError 37 for a name that breaks the name rules; a record in a database renames
  // its entry through its owner table: 106 for an empty name, OdError_DuplicateRecordName (104)
  // with the holder's id for a name another record holds. The same name changes nothing.
  virtual void setName(const OdString& name);
  // Flag bits 0x10 and 0x20 (read gate).
  bool isDependent() const;
  bool isResolved() const;

  // Un-erasing is refused (104) while the owner table holds another record of the name.
  OdResult handleErase(bool erasing) override;
  // The owner table's name index is resorted after the swap.
  void swapIdentityWith(const OdDbObjectId& otherId, bool swapXData, bool swapExtDict) override;

  // DWG: name, flags (one byte for in-memory filers; for files a 16-bit value from AC1021, else
  // bool, 16-bit, bool), the xref block id. A dependent record read from a file while VISRETAIN
  // is off erases itself (88).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: 100 "AcDbSymbolTableRecord", 100 the class's name, 2 the name, 70 the flags less 0x40
  // (not for block records). Derived classes read 2 and 70 in their own subclass data.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // 2 the name, 70 the flags less 0x40.
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;

  // Puts a freshly cloned record into its owner table, naming it by the mapping's duplicate-record
  // mode and xref context; another owner goes to the object base.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;

protected:
  explicit OdDbSymbolTableRecord(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};

using OdDbSymbolTableRecordPtr = OdSmartPtr<OdDbSymbolTableRecord>;

// The base of view and viewport records ("AcDbAbstractViewTableRecord").
OD_DB_DECLARE_BASE_CLASS(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord)

class OdDbBlockTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbBlockTableRecord)

public:
  // The layout the block belongs to; the null id for other blocks (read gate).
  OdDbObjectId getLayoutId() const;
  // Write gate.
  void setLayoutId(const OdDbObjectId& layoutId);
  // The external-reference database loaded for the block; null when none is (read gate).
  OdDbDatabase* xrefDatabase() const;
  // Whether the block's external reference is unloaded (read gate); the setter passes the write
  // gate.
  bool isUnloaded() const;
  void setIsUnloaded(bool unloaded);

protected:
  explicit OdDbBlockTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;
OD_DB_DECLARE_LEAST_CLASS(OdDbLayerTableRecord, OdDbSymbolTableRecord)

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbTextStyleTableRecord)

public:
  // The last text height used with the style (read gate); the setter passes the write gate.
  double lastHeightUsed() const;
  void setLastHeightUsed(double height);
  // The font file (read gate); the setter passes the write gate.
  OdString fileName() const;
  void setFileName(const OdString& fileName);

protected:
  explicit OdDbTextStyleTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbTextStyleTableRecordPtr = OdSmartPtr<OdDbTextStyleTableRecord>;
OD_DB_DECLARE_LEAST_CLASS(OdDbFontTableRecord, OdDbSymbolTableRecord)

class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbLinetypeTableRecord)

public:
  // The description (read gate); the setter passes the write gate.
  OdString comments() const;
  void setComments(const OdString& comments);

protected:
  explicit OdDbLinetypeTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbLinetypeTableRecordPtr = OdSmartPtr<OdDbLinetypeTableRecord>;
OD_DB_DECLARE_LEAST_CLASS(OdDbViewTableRecord, OdDbAbstractViewTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbUCSTableRecord, OdDbSymbolTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbViewportTableRecord, OdDbAbstractViewTableRecord)
OD_DB_DECLARE_LEAST_CLASS(OdDbRegAppTableRecord, OdDbSymbolTableRecord)

class OdDbDimStyleTableRecord : public OdDbSymbolTableRecord {
  OD_DB_DECLARE_CLASS(OdDbDimStyleTableRecord)

public:
  // DIMTXSTY of the style. Unless the style is being undone, the id must be a text style record
  // of the style's database (OdError_InvalidSysvarValue named "Dimtxsty"); then the write gate.
  void setDimtxsty(const OdDbObjectId& textStyleId);

protected:
  explicit OdDbDimStyleTableRecord(OdDbObjectImpl* impl) noexcept : OdDbSymbolTableRecord(impl) {}
};
using OdDbDimStyleTableRecordPtr = OdSmartPtr<OdDbDimStyleTableRecord>;
OD_DB_DECLARE_LEAST_CLASS(OdDbVXTableRecord, OdDbSymbolTableRecord)

// The index of the first character of the name that breaks the record-name rules, or -1: "*" only
// first, space and "|" neither first nor last ("|" only with `barAllowed`), any other character
// within the allowed UTF-16 ranges; a zero unit ends the check. OdError 5 for a name longer than
// 65534 characters.
int oddbFindInvalidNameChar(const OdString& name, bool barAllowed);
// The name made unique among the records of the record's owner table (its symbol table, else
// OdError_NotThatKindOfClass): the name itself, else a base-36 counter appended (or written over
// its last characters beyond 25 characters). OdError 145 once the counter needs 8 digits.
OdString oddbMakeUniqueRecordName(const OdDbSymbolTableRecord* record, const OdString& name,
                                  OdInt32 codePage);
