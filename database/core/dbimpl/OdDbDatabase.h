#pragma once
// OdDbDatabase: a drawing database. It owns its implementation object (OdDbDatabaseImpl) and is a
// database object itself: the handle map, adding objects, transactions, undo and redo, the
// threading mode, its versions, the ids of its tables and of its standard records and
// dictionaries (some made on demand), and one getter per header and dimension variable.
//
// A database lives while a reference outside it is held: its own stub holds none. The release
// of the last one tells the event object's reactors, then the database reactors, and destroys it.

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdDbConstants.h"

class OdCmColor;
class OdDbAnnotationScale;
class OdDbDatabaseImpl;
class OdDbDatabaseSummaryInfo;
class OdDbDatabaseReactor;
class OdDbDimStyleTableRecord;
class OdDbFontTable;
class OdDbHostAppServices;
class OdDbObjectContextManager;
class OdDbTransactionReactor;
class OdDbIdMapping;
class OdDbUndoFiler;
class OdStreamBuf;
class OdDbUnitsFormatter;
class OdResBuf;
class OdGePoint2d;
class OdGePoint3d;
class OdGeVector3d;
class OdJulianDateTime;
struct OdDbSecurityParams;
using OdDbAnnotationScalePtr = OdSmartPtr<OdDbAnnotationScale>;

class OdDbDatabase : public OdDbObject {
  OD_RX_DECLARE_CLASS(OdDbDatabase);

public:
  // A new, empty database (see OdDbDatabaseImpl for its initial state) with its object-context
  // manager, its two annotation-scale collections and its layer-state manager. OdError 254 when
  // one of their classes is not registered (see registerPartClasses).
  OdDbDatabase();
  ~OdDbDatabase() override;

  // The classes of the parts every database makes when it is built: the object-context manager
  // with the context classes and the annotation-scale collections, and the layer-state manager.
  // 312 when one is registered already (nothing stays registered); unregister: 254.
  static void registerPartClasses();
  static void unregisterPartClasses();

  // The release that leaves no outside reference holds the database for the notices (the event
  // object's onDatabaseDestroying, then databaseDestroying to the database reactors) and then
  // destroys it. A reactor may take and drop references meanwhile. An exception from a notice
  // ends the notices, not the destruction: the release runs in destructors.
  void releaseReference() override;

  OdDbHostAppServices* appServices() const;

  // Versions: the file's (31 and 8 for a new database), the current one, and the one last saved
  // as (0 until written). The maintenance release goes to `maintRelease` when it is given.
  OdDb::DwgVersion originalFileVersion(OdDb::MaintReleaseVer* maintRelease = nullptr) const;
  OdDb::DwgVersion version(OdDb::MaintReleaseVer* maintRelease = nullptr) const;
  OdDb::DwgVersion lastSavedAsVersion(OdDb::MaintReleaseVer* maintRelease = nullptr) const;
  // Write gate on the database, an undo record of the previous pair (opcode 1), then the pair.
  void setVersion(OdDb::DwgVersion version, OdDb::MaintReleaseVer maintRelease);
  // -1 until a file was read into the database.
  OdInt32 readFlag() const;
  OdString getFilename() const;
  // The number of stubs the handle map has made.
  OdUInt32 stubCount() const;
  // The variable of that name (any case) in its internal form, through its get function of the
  // system-variable dictionary; OdError 5 for a name not registered.
  OdSmartPtr<OdResBuf> getSystemVariable(const OdString& name);
  // The drawing's units formatter.
  OdDbUnitsFormatter& formatter();
  OdSmartPtr<OdDbObjectContextManager> objectContextManager() const;

  // The id of the handle's stub, made when `createIfNotFound` is set and the handle is new.
  // The null id for the null handle and for an unknown handle otherwise; OdError 5 for the null
  // handle with `createIfNotFound`.
  OdDbObjectId getObjectIdByHandle(const OdDbHandle& handle, bool createIfNotFound = false);
  // Makes the object resident with the next free handle (or `handle` when it is not null), owned
  // by `ownerId`, records its class, marks it new and modified, records its addition for undo
  // and returns its id. An object already in this database gives its own id and nothing
  // changes. OdError 20 for a null object, 15 for a handle already in use, 40 for an object of
  // another database, 288 for a proxy that stands for no class.
  OdDbObjectId addObject(OdDbObject* object, const OdDbObjectId& ownerId = OdDbObjectId(),
                         const OdDbHandle& handle = OdDbHandle());
  // The next handle addObject would give.
  OdDbHandle handseed() const;

  // The stored ids of the tables and of the named-objects dictionary; nothing is opened. Null
  // ids while absent.
  OdDbObjectId getBlockTableId() const;
  OdDbObjectId getDimStyleTableId() const;
  OdDbObjectId getLayerTableId() const;
  OdDbObjectId getLinetypeTableId() const;
  OdDbObjectId getTextStyleTableId() const;
  OdDbObjectId getUCSTableId() const;
  OdDbObjectId getViewTableId() const;
  OdDbObjectId getViewportTableId() const;
  OdDbObjectId getRegAppTableId() const;
  OdDbObjectId getNamedObjectsDictionaryId() const;
  // Registers the application in the application table unless a record of that name (ignoring
  // case) exists: true when a record was added. OdError 461 without an application table.
  bool newRegApp(const OdString& applicationName);

  // Entries of the named-objects dictionary (see OdDbDatabaseStandardIds.cpp). A cached id is
  // returned while its object is there and not erased; otherwise the entry is looked up again.
  // With `createIfNotFound` a missing entry is made (for most also an erased one): an empty
  // dictionary, or the contents the entry stands for. The named-objects dictionary's open error
  // passes on (OdError_WithId); OdError_NotThatKindOfClass when it is no dictionary.
  OdDbObjectId getLayoutDictionaryId(bool createIfNotFound = false);
  OdDbObjectId getPlotSettingsDictionaryId(bool createIfNotFound = false);
  OdDbObjectId getColorDictionaryId(bool createIfNotFound = false);
  OdDbObjectId getGroupDictionaryId(bool createIfNotFound = false);
  // Made holding the multiline style "Standard".
  OdDbObjectId getMLineStyleDictionaryId(bool createIfNotFound = false);
  // Made as a dictionary with default holding the place holder "Normal", its default. The null id
  // when the named-objects dictionary does not open.
  OdDbObjectId getPlotStyleNameDictionaryId(bool createIfNotFound = false);
  // Made only when there is no entry: an erased entry is returned as it is.
  OdDbObjectId getTableStyleDictionaryId(bool createIfNotFound = false);
  OdDbObjectId getMLeaderStyleDictionaryId(bool createIfNotFound = false);
  OdDbObjectId getDetailViewStyleDictionaryId(bool createIfNotFound = false);
  OdDbObjectId getSectionViewStyleDictionaryId(bool createIfNotFound = false);
  // Also remade when the entry is empty or no dictionary; filled with the default scales.
  OdDbObjectId getScaleListDictionaryId(bool createIfNotFound = false);
  // Made with the standard materials "ByLayer", "ByBlock" and "Global".
  OdDbObjectId getMaterialDictionaryId(bool createIfNotFound = false);
  OdDbObjectId getVisualStyleDictionaryId(bool createIfNotFound = false);
  // Never made, not cached.
  OdDbObjectId getSectionManagerId() const;

  // Standard records. Cached as above; the table's open error passes on.
  OdDbObjectId getLayerZeroId() const;
  // Not cached; with `createIfNotFound` a missing layer is added (undo suspended meanwhile).
  OdDbObjectId getLayerDefpointsId(bool createIfNotFound = false);
  OdDbObjectId getLinetypeContinuousId() const;
  OdDbObjectId getLinetypeByLayerId() const;
  OdDbObjectId getLinetypeByBlockId() const;
  // The first record of the table that is not erased; not cached; null for an empty table.
  OdDbObjectId getTextStyleStandardId() const;
  OdDbObjectId getDimStyleStandardId() const;
  OdDbObjectId getRegAppAcadId() const;
  OdDbObjectId getModelSpaceId() const;
  // Not cached.
  OdDbObjectId getPaperSpaceId() const;
  // The standard materials; made with their dictionary when the cache is null or erased.
  OdDbObjectId getMaterialByLayerId();
  OdDbObjectId getMaterialByBlockId();
  OdDbObjectId getMaterialGlobalId();

  // Layouts (see OdDbDatabaseLayouts.cpp). Each change is told to the reactors of the host's
  // layout manager. The layout of model space for true, of paper space for false, becomes
  // current; the value already set does nothing.
  void setTILEMODE(bool tileMode);
  // Makes the layout current: its block becomes the paper-space block (or model space, TILEMODE
  // follows), with an undo record (opcode 2) and the TILEMODE will-change notices; the layout
  // sends the changed notices and layoutSwitched when it is closed. The current layout again does
  // nothing; OdError_NotThatKindOfClass for an object that is no layout.
  virtual void setCurrentLayout(const OdDbObjectId& layoutId);
  // OdError 227 when the layout dictionary has no layout of the name.
  virtual void setCurrentLayoutByName(const OdString& name);
  // The name of the current layout; with `allowModel` false, of the paper-space block's layout.
  virtual OdString findActiveLayout(bool allowModel);
  // The model-space block while TILEMODE is on, else the paper-space block.
  virtual OdDbObjectId activeLayoutBlockId();
  // The id under the name in the layout dictionary; null when there is none.
  virtual OdDbObjectId findLayoutNamed(const OdString& name);
  // Erases the layout and its block; a current paper layout first hands paper space to the last
  // other paper layout of the dictionary. OdError 38 for an unknown name, 229 for the model
  // layout, 230 for the only paper layout; later tabs move down by one.
  virtual void deleteLayout(const OdString& name);
  // A new paper layout on a new "*Paper_Space" block record (its id goes to `blockId` when
  // given); a taken name becomes a free "Layout<n>". OdError 235 for an invalid name, before
  // anything is added.
  virtual OdDbObjectId createLayout(const OdString& name, OdDbObjectId* blockId = nullptr);
  virtual OdUInt32 countLayouts();
  // The reactors hear layoutToBeRenamed, then layoutRenamed, or abortLayoutRename before the
  // error passes on (234, 235, 236, or the failed opening of an unknown layout).
  virtual void renameLayout(const OdString& oldName, const OdString& newName);
  // The layout of the active space's block.
  OdDbObjectId getActiveLayoutId() const;
  // TILEMODE on: the viewport table's first "*Active" record; off: the active layout's active
  // viewport.
  OdDbObjectId activeViewportId() const;
  // The undo record of a layout switch (opcode 2) while undo is recorded: undoing it makes the
  // previous layout current again with the previous paper-space block.
  void recordLayoutSwitchUndo(const OdDbObjectId& previousLayoutId,
                              const OdDbObjectId& previousPaperSpaceId);

  // An anonymous block record ("*U") that binding maps references to when they cannot be kept:
  // made when none is kept or the kept one was erased; the open error when the block table
  // cannot be opened for write.
  OdDbObjectId xrefSinkBlockId();
  // The host's block record this database is attached under as an external reference; null
  // when it is none.
  OdDbObjectId xrefBlockId() const;
  // The origin of the orthographic user coordinate system of a view: 1 top, 2 bottom, 3 front,
  // 4 back, 5 left, 6 right; OdError 5 for any other kind. Model space, then paper space.
  OdGePoint3d getUcsOriginForView(OdInt32 view) const;
  OdGePoint3d getPaperUcsOriginForView(OdInt32 view) const;

  // Drops from the ids every one that a hard pointer or hard ownership of the database reaches
  // (a walk from the header through ownership): what is left could be purged. Soft pointers do
  // not keep an object.
  void purge(OdArray<OdDbObjectId>& ids) const;
  // Adds to counts[i] the number of hard pointers and hard ownerships that reach ids[i] (erased
  // ids are not counted); nothing without counts.
  void countHardReferences(const OdArray<OdDbObjectId>& ids, OdInt32* counts) const;

  // Write gate on the database, an undo record of the previous id (opcode 10), then the id.
  void setLongTransactionId(const OdDbObjectId& transactionId);
  // Keeps the mapping (counted) as this xref database's binding, and its xref block id; null
  // clears both. The keys of the binding held before stop being redirected (bit 0x100 cleared on
  // those not erased); the keys of the new one with a value are redirected to it (0x100 set).
  void setXrefBinding(OdDbIdMapping* mapping);
  // Write gate on the database, then, while undo is recorded, opcode 13 with the summary
  // information: the eight texts, the number of custom properties and each key and value.
  void recordSummaryInfoUndo(const OdDbDatabaseSummaryInfo* info);
  // The database's long-transaction id map (the binding of an xref database): write gate, undo
  // opcode 12 (undone, the map is released), then a new empty mapping held in place of the one
  // held before, answered.
  OdSmartPtr<OdDbIdMapping> createLongTransactionIdMap();
  // Write gate, then, while undo is recorded and a map is held, undo opcode 11 with the map
  // (undone, the map is held again); then the map is released (its keys no longer redirected).
  void releaseLongTransactionIdMap();
  // On an xref database: the binding released (releaseLongTransactionIdMap), then its layer,
  // linetype and text style tables sort their names anew and the ids cached for its well-known
  // records are looked up again.
  void detachXrefBinding();
  // On an xref database loaded for a host: undo opcode 12, then the drawing is bound into its
  // host again in one transaction of the host (no scales, no attach notices); the new binding
  // replaces the one held. A failure aborts the transaction, puts the former binding back and is
  // rethrown; OdError 122 when the database is not loaded for a host, 3 while the database
  // module has installed no binder.
  void rebindXref();

  // Write gate on the record (OdError_WithId 62 unless open for write), then all 78 dimension
  // variables of the header into the record's block; its name stays.
  void copyDimVarsToStyle(OdDbDimStyleTableRecord* style) const;
  // The legacy values composed from their modern pairs, and their split; no undo, no notices.
  OdInt32 getDIMFIT() const;
  OdInt32 getDIMUNIT() const;
  void setDIMFIT(OdInt32 value);
  void setDIMUNIT(OdInt32 value);

  // TDUCREATE and TDUUPDATE in local time (a conversion out of range keeps what it reached).
  OdJulianDateTime getTDCREATE() const;
  OdJulianDateTime getTDUPDATE() const;
  // TDUUPDATE in local time: what stored indexes compare their own date with.
  OdJulianDateTime localUpdateTime() const;
  // TDUCREATE the current universal time, TDUUPDATE one millisecond later (no carry into the
  // day), TDINDWG and TDUSRTIMER 0 days and 1 millisecond; no undo, no notices.
  void initTimeVariables();
  // The contents every drawing has: the symbol tables, the named-objects dictionary with its
  // standard dictionaries, the standard records, the model-space and paper-space blocks with
  // their layouts, and the header values that refer to them. A new database gets them for the
  // measurement (0 imperial, else metric) with the header defaults, a second paper layout and
  // its dimension style; a database being loaded keeps its header, and one read from a release-12
  // DWG file (DXF-source value 0) gets no standard records. Lowers the undo suspension by one.
  // Meant to run once; the first error ends it and what was made stays.
  void initializeDefaults(OdInt32 measurement);

  virtual void startTransaction();
  // OdError 192 without an open transaction.
  virtual void endTransaction();
  // OdError 192 without an open transaction.
  virtual void abortTransaction();
  virtual OdInt32 numActiveTransactions();

  void addTransactionReactor(OdDbTransactionReactor* reactor);
  void removeTransactionReactor(OdDbTransactionReactor* reactor);
  // Appended at the end (a reactor may stand twice); the list holds a reference.
  void addReactor(OdDbDatabaseReactor* reactor);
  // Removes the first entry of the reactor; nothing when absent.
  void removeReactor(OdDbDatabaseReactor* reactor);

  // Cloning of object sets (OdDbDatabaseClone.cpp), with the mapping of the class registered as
  // "OdDbIdMappingImpl" (else OdError_NotThatKindOfClass). Deep clone copies the objects within
  // this database under the owner; wblock clone copies them from this database into the owner's,
  // after mapping the standard objects (duplicate-record policy 1, 2, 4 or 5, else OdError 5).
  // The first call on a mapping sends beginDeepClone (wblock also beginWblockObjects) and starts
  // a transaction on the destination; a call that does not defer the translation translates every
  // copy made so far, ends the transaction and sends endDeepClone. Any failure sends
  // abortDeepClone, aborts the transaction and is passed on. OdError 188 for a null owner, 40 for
  // an owner or a mapping of another database.
  void deepCloneObjects(const OdDbObjectIdArray& objectIds, const OdDbObjectId& ownerId,
                        OdDbIdMapping& idMapping, bool deferXlation = false);
  void wblockCloneObjects(const OdDbObjectIdArray& objectIds, const OdDbObjectId& ownerId,
                          OdDbIdMapping& idMapping, OdInt32 duplicateRecordPolicy,
                          bool deferXlation = false);

  // Starts a new undo step (outside transactions).
  void startUndoRecord();
  // While no transaction is open, starts a new user step in the undo filer (made when needed);
  // nothing inside a transaction.
  void beginUndoStepIfIdle();
  bool hasUndo() const;
  // OdError 289 when there is nothing to undo.
  void undo();
  void redo();
  void setUndoMark();
  OdInt32 undoMarkCount() const;
  void setUndoGroupOpen(bool open);
  bool isUndoGroupOpen() const;
  // The undo filer the object base writes its own records to: see
  // OdDbDatabaseImpl::partialUndoFiler.
  OdDbUndoFiler* partialUndoFiler() const;
  // Where the database's own records go: the undo filer while undo is recorded, else null.
  OdDbUndoFiler* activeUndoFiler() const;

  // 0 single-threaded, 1 per-object locks (the load is completed first, then the mutex pool
  // gets 97 buckets), 2 shared read.
  void setThreadingMode(OdInt32 mode);
  void switchThreadingMode(OdInt32 mode) { setThreadingMode(mode); }
  OdInt32 threadingMode() const;
  // Whether the threading mode is not 0.
  bool isMultiThreadedMode() const;
  // Completes a load that left its "ACDB_RECOMPOSE_DATA" entry in the named-objects dictionary:
  // the entry is removed and its object erased. Nothing when there is no such entry.
  void recomposeData();
  // Whether a file loader is still attached to read objects on demand (a partial load) while no
  // read is running.
  bool isLoadingDeferred() const;
  // Bit 4 of the state word: the 2004 and later DWG loaders read the file's preview images (the
  // step between the template and the summary information) only when it is set.
  bool stateBit4() const;
  // The parameters a protected drawing is written with (OdCrypt.h). securityParams copies them
  // out and answers whether the drawing is protected: flags set and a password given.
  void setSecurityParams(const OdDbSecurityParams& params);
  bool securityParams(OdDbSecurityParams& params) const;

  // The database's own undo records are replayed here: opcodes -1 group closed, -2 group
  // opened, -3 mark, 1 version, 5 dimension variables, 10 long transaction, and the header's
  // records (oddbApplyHeaderUndo); records of other classes go to the object base.
  void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* recordClass) override;
  // The whole audit through the audit controller made by its class name "OdDbAuditController"
  // (OdError 254 while the file readers' module has not registered it), then "%d objects
  // audited" and the totals to the audit info. OdError 20 for null.
  void audit(OdAuditInfo* auditInfo) override;
  // A database is never write-block cloned as an object: null.
  OdSmartPtr<OdDbObject> subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;

  // Fills this empty database from a drawing file (DWG by its first bytes, else DXF) through the
  // file readers' module (OdError 254 while it is not running). A partial load leaves objects
  // unread until they are first opened or finishLoading runs. allowCPConversion has no effect.
  void readStream(OdStreamBuf* stream, bool partialLoad = false, OdAuditInfo* auditInfo = nullptr,
                  const OdString& password = OdString(), bool allowCPConversion = false);
  // Loads every object a partial load left unread and lets go of the file; nothing when no
  // loader is attached.
  void finishLoading();
  // Writes the database as DWG (save type 0) of the release or as DXF (1 text, 2 binary)
  // through the file writers' module (OdError 254 while it is not running).
  void writeDrawing(OdStreamBuf* stream, OdDb::SaveType saveType, OdDb::DwgVersion version,
                    bool saveThumbnail = false, int dxfPrecision = 16);

  // The header getters and setters, in the order of database/core/dbimpl/OdDbHeaderVars.def.
  // A getter reads the stored value, but CANNOSCALE's finds the current annotation scale: the
  // cached one; else, once the scale list is brought in, the scale the variable dictionary's
  // "CANNOSCALE" names, else "1:1", else the first scale; the answer is cached.
  // A setter (database/core/dbimpl/OdDbDatabaseSetters.cpp) checks the value unless the database
  // is being undone (OdError_InvalidSysvarValue naming the variable in upper case) and returns at
  // once when it equals the stored one. Otherwise it tells the database reactors (by name, then
  // per variable) and the event object's editor reactors that the variable will change, passes
  // the write gate (OdError_WithId 62, after those notices), records the old value while undo is
  // recorded, stores the new one and sends the same three notices of the change. TEXTSIZE
  // (equal within 1e-10) and TEXTSTYLE keep the current text style's last height used in step;
  // CANNOSCALE brings the scale list in first and compares scales by identity.
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  virtual type get##name() const;                                                                  \
  ODDB_HEADER_IF_SET(access, virtual void set##name(type value);)
#include "database/core/dbimpl/OdDbHeaderVars.def"
  // The dimension variables of the header, in block order. A setter checks as above (the error
  // names the variable in lower case), passes the write gate and records the old value before
  // its will-change notices, then stores and notifies as above.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  virtual type get##name() const;                                                                  \
  virtual void set##name(type value);
#include "database/core/symboltables/OdDimVars.def"

private:
  OdDbDatabaseImpl* impl() const;
};

using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;

// The class's pseudo-constructor: a new database with only the caller's reference.
OdRxObjectPtr oddbCreateDatabaseObject();

// Records the object's class in the database's classes dictionary under its name: nothing for
// the classes with a fixed DWG object type; a proxy records the class it stands for (OdError
// 288 when it has none).
void oddbRecordObjectClass(OdDbDatabase* database, const OdDbObject* object);
// Adds the class to the database's classes dictionary under its name, giving it the next class
// number; a class already there keeps its number, or with `moveToEnd` takes the next one (the
// numbers of the others stay).
void oddbAddClass(OdDbDatabase* database, OdRxClass* objectClass, bool moveToEnd);
// Adds the class so that it gets the number, padding the dictionary with copies of its first
// class up to it. OdError_InvalidIndex, with nothing added, for a number above 0xFFFF or when
// padding is needed and the dictionary is empty.
void oddbAddClassAt(OdDbDatabase* database, OdInt32 classNumber, OdRxClass* objectClass);
// Drops the entries of the class list that hold no class of their own: the copies that padding
// (oddbAddClassAt) or a move left, and erased entries. Each class after them takes the next
// number; objects are filed under their class's number as they are written, so that a save
// lists every class once and under the number its objects carry.
void oddbDropClassCopies(OdDbDatabase* database);
// Tells the database layer which classes have fixed DWG object types; set by the database module
// while it runs (null: none).
using OdDbBuiltInClassTest = bool (*)(const OdRxClass* objectClass);
void oddbSetBuiltInClassTest(OdDbBuiltInClassTest test);

// The model-space and paper-space UCS groups: origin (UCSORG, PUCSORG), X and Y axes (UCSXDIR,
// UCSYDIR and their paper-space twins), name (UCSNAME, PUCSNAME) and ortho view (UCSORTHOVIEW,
// PUCSORTHOVIEW, stored as its low 16 bits). False, with nothing done, when all five equal what
// is stored (points and vectors within the global tolerance). Otherwise the database reactors
// hear "UCS" (or "PUCS") by name before and after, the write gate is passed, the old group is
// recorded (opcode 6 or 7) and the new one stored; no check, no per-variable notice and nothing
// to the event object.
bool oddbSetModelUcs(OdDbDatabase* database, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                     const OdGeVector3d& yAxis, const OdDbObjectId& ucsNameId, OdInt32 orthoView);
bool oddbSetPaperUcs(OdDbDatabase* database, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                     const OdGeVector3d& yAxis, const OdDbObjectId& ucsNameId, OdInt32 orthoView);

// The font table: made and added on first use (returned open as a new object), else opened for
// write (null when it does not open; OdError_NotThatKindOfClass for another class).
OdSmartPtr<OdDbFontTable> oddbOpenFontTable(OdDbDatabase* database);
// The layout id of a block record (OdError_NotThatKindOfClass for another class of object).
OdDbObjectId oddbLayoutIdOfBlock(const OdDbObjectId& blockId);
// The layer of that name, not erased, or the null id.
OdDbObjectId oddbFindLayerId(OdDbDatabase* database, const OdString& name);

// The materials of a new drawing: "ACAD_MATERIAL" made anew with "ByLayer", "ByBlock" and
// "Global" (grey colours); "ByLayer" becomes the current material. Fills the database's caches.
void oddbCreateDefaultMaterials(OdDbDatabase* database);
// Makes only what is missing or erased of "ACAD_MATERIAL" and its three materials (which keep
// the material defaults: black colours); fills the caches, leaves the current material.
void oddbEnsureDefaultMaterials(OdDbDatabase* database);
// The same as oddbCreateDefaultMaterials.
void oddbCreateMaterials(OdDbDatabase* database);
// "ACAD_VISUALSTYLE" (made when missing or erased) with the 24 default visual styles: the
// styles whose names are missing are made, in ascending type order; entries present (matched by
// oddbVisualStyleTypeFromName) are never changed. Fills the cache.
void oddbEnsureDefaultVisualStyles(OdDbDatabase* database);
// The same as oddbEnsureDefaultVisualStyles.
void oddbCreateVisualStyles(OdDbDatabase* database);
// The type of a default visual style's name, the letters A to Z compared without case; -1 for
// any other name, for one of 24 or more characters and for one holding a character from 128 on.
OdInt32 oddbVisualStyleTypeFromName(const OdString& name);

// Whether the database runs its release conversion: true from the start of its conversion meter
// to its stop. Code that reacts to object changes does nothing meanwhile, as while loading.
bool oddbIsDatabaseConverting(const OdDbDatabase* database);
