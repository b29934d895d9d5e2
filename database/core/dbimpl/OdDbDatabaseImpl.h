#pragma once
// OdDbDatabaseImpl: all state of a drawing database. The database is itself a database object,
// so its implementation is an object implementation too; the undo-suspension counter of that
// base is the database-wide undo switch (no undo is recorded for any object while it is above 0).
// Other parts of the engine read and write the fields directly.

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseAux.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHeaderBlock.h"
#include "database/core/dbimpl/OdDbTransactionReactor.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/host/OdCrypt.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbPreviewData.h"
#include "runtime/containers/OdArray.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdMutexPool.h"
#include "runtime/text/OdString.h"

#include <array>
#include <atomic>
#include <memory>

class OdAuditInfo;
class OdDbDwgFiler;
class OdDbAnnotationScale;
class OdDbDatabase;
class OdDbDatabaseReactor;
class OdDbHandleTree;
class OdDbHostAppServices;
class OdDbLayerStateManager;
class OdDbObject;
class OdDbObjectContextManager;
class OdDbObjectPager;
class OdDbStub;
class OdRxDictionary;
struct OdDbDataStorage;
class OdDbNotSavedReport;
class OdDbReadReport;
using OdDbDatabaseReactorPtr = OdSmartPtr<OdDbDatabaseReactor>;

// One object that joined the open transactions; the list runs from the newest node
// (transactionHead) to the oldest (transactionTail).
struct OdDbTransactionNode {
  OdRxObjectPtr m_pObject; // the OdDbObject, counted
  OdDbTransactionNode* m_pOlder = nullptr;
  OdDbTransactionNode* m_pNewer = nullptr;
};

class OdDbDatabaseImpl : public OdDimensionInfo, public OdDbObjectImpl {
public:
  // Database state bits (flags()).
  enum StateFlags : OdUInt32 {
    kUndoRedoRunning = 0x1,
    // The last write access left the undo record to its caller: the partial-undo filer is there.
    kPartialUndo = 0x2,
    // Links between objects changed (object added or erased, dictionary entry stored, identity
    // handed over): the next write access records undo again and clears the bit.
    kLinksChanged = 0x4,
    kUndoGroupOpen = 0x8,
    // Read the file's preview images on load, and keep them for the next write.
    kReadPreview = 0x10,
    // Cleared by the undo marker records.
    kUndoMarkPending = 0x20,
    kUndoMarkerBSkipped = 0x80,
    // The destruction notices went out while a reactor kept a reference: the last release
    // destroys without them.
    kDestructionAnnounced = 0x100,
    // Reads into the database refuse what the file's own release would flag (fileio/dwg).
    kStrictRead = 0x4000,
  };

  // OdError 254 when the object-context manager's class is not registered.
  OdDbDatabaseImpl();
  ~OdDbDatabaseImpl() override;
  OdDbDatabaseImpl(const OdDbDatabaseImpl&) = delete;
  OdDbDatabaseImpl& operator=(const OdDbDatabaseImpl&) = delete;

  // Inline: the engine asks it on every object access.
  static OdDbDatabaseImpl* getImpl(const OdDbDatabase* database) {
    return static_cast<OdDbDatabaseImpl*>(OdDbObjectImpl::getImpl(database));
  }

  // State word. Read and changed atomically: the loading threads of a multi-threaded load pass
  // the objects' write gate, which sets it, side by side.
  OdUInt32 flags() const noexcept { return stateWord().load(std::memory_order_relaxed); }
  void setFlags(OdUInt32 bits, bool on) noexcept {
    if (on)
      stateWord().fetch_or(bits, std::memory_order_relaxed);
    else
      stateWord().fetch_and(~bits, std::memory_order_relaxed);
  }
  bool isStateFlag(OdUInt32 bits) const noexcept { return (flags() & bits) != 0; }
  void setStateFlag2(bool on) noexcept { setFlags(kPartialUndo, on); }
  // Marks a change of links between objects (flag 4).
  void setLinksChanged() noexcept { setFlags(kLinksChanged, true); }

  // Whether the database-wide undo-suspension counter is above 0.
  bool isUndoSuspended() const;
  // The undo filer; made first when `create` is set, there is none yet and undo is not
  // suspended. Null while undo is suspended (also right after making one).
  OdDbUndoFiler* undoFiler(bool create);
  // The stored undo filer while undo is not suspended and flag 2 is set, else null: where an
  // operation that passed the write gate with recordFullUndo false writes its own record.
  OdDbUndoFiler* partialUndoFiler() const;

  // Transactions.
  OdInt32 numActiveTransactions() const noexcept { return m_transactionDepth; }
  // Puts the object at the head of the transaction list (with a counted reference).
  void joinTransaction(OdDbObject* object);
  OdDbTransactionNode* transactionHead() const noexcept { return m_pTransactionHead; }
  OdDbTransactionNode* transactionTail() const noexcept { return m_pTransactionTail; }

  // Reactors. Changes to the database-reactor list take reactorLock while threadingMode is not 0.
  void addReactor(OdDbDatabaseReactor* reactor);
  void removeReactor(OdDbDatabaseReactor* reactor);
  const OdArray<OdDbDatabaseReactorPtr>& reactors() const noexcept { return m_reactors; }
  void addTransactionReactor(OdDbTransactionReactor* reactor);
  void removeTransactionReactor(OdDbTransactionReactor* reactor);
  const OdArray<OdDbTransactionReactorPtr>& transactionReactors() const noexcept {
    return m_transactionReactors;
  }

  // Database fan-outs: each reactor of a snapshot of the list that is still in the live list
  // gets the notification of the same name. In multi-thread mode the snapshot and each test of
  // the live list are taken under reactorLock, which is released before a reactor is called.
  void fireObjectOpenedForModify(OdDbDatabase* database, const OdDbObject* object);
  void fireObjectAppended(OdDbDatabase* database, const OdDbObject* object);
  void fireObjectUnAppended(OdDbDatabase* database, const OdDbObject* object);
  void fireObjectReAppended(OdDbDatabase* database, const OdDbObject* object);
  void fireObjectModified(OdDbDatabase* database, const OdDbObject* object);
  void fireObjectErased(OdDbDatabase* database, const OdDbObject* object, bool erased);
  void fireObjectIdSwapped(const OdDbObject* object, const OdDbObject* otherObject,
                           OdDbDatabase* database);
  // Variable notices: by name (the name upper case), then one per variable with a setter.
  void fireVariableWillChange(OdDbDatabase* database, const OdString& name);
  void fireVariableChanged(OdDbDatabase* database, const OdString& name);
  void fireDatabaseDestroying(OdDbDatabase* database);
  // A copy of the reactor list, taken under reactorLock in multi-thread mode.
  OdArray<OdDbDatabaseReactorPtr> reactorSnapshot();
  // Whether the reactor is in the live list (under reactorLock in multi-thread mode).
  bool isReactorAttached(const OdDbDatabaseReactor* reactor);

  // Copies of some header fields, and the stores the DXF header reader uses (no undo, no
  // notices).
  OdCmColor getCECOLOR() const { return m_header.m_CECOLOR; }
  OdCmColor getINTERFERECOLOR() const { return m_header.m_INTERFERECOLOR; }
  OdUInt32 getCETRANSPARENCY() const { return m_header.m_CETRANSPARENCY; }
  OdString getMENUNAME() const { return m_header.m_MENUNAME; }
  OdString getHYPERLINKBASE() const { return m_header.m_HYPERLINKBASE; }
  OdString getSTYLESHEET() const { return m_header.m_STYLESHEET; }
  OdString getFINGERPRINTGUID() const { return m_header.m_FINGERPRINTGUID; }
  OdString getVERSIONGUID() const { return m_header.m_VERSIONGUID; }
  OdString getPROJECTNAME() const { return m_header.m_PROJECTNAME; }
  void setPROJECTNAME(const OdString& name) { m_header.m_PROJECTNAME = name; }
  void setLIMMIN(const OdGePoint2d& point) { m_header.m_LIMMIN = point; }
  void setLIMMAX(const OdGePoint2d& point) { m_header.m_LIMMAX = point; }
  void setUCSORG(const OdGePoint3d& point) { m_header.m_UCSORG = point; }
  void setPUCSORG(const OdGePoint3d& point) { m_header.m_PUCSORG = point; }

  // The current annotation scale (null until known). Setting it also makes it the current
  // context of the "ACDB_ANNOTATIONSCALES" collection.
  OdSmartPtr<OdDbAnnotationScale> currentAnnoScale() const;
  void setCurrentAnnoScale(const OdSmartPtr<OdDbAnnotationScale>& scale);

  // Every header variable to its default for the measurement (0 imperial, else metric): the
  // dimension variables first, then the others; MEASUREMENT becomes 0 or 1, FINGERPRINTGUID a new
  // GUID. No undo, no notices.
  void setHeaderDefaults(OdInt32 measurement);
  // The drawing's required records and dictionaries (linetypes ByBlock, ByLayer and Continuous,
  // text style and dimension style Standard, viewport "*Active", layer "0", the named-objects
  // dictionary with "ACAD_GROUP" and "ACAD_MLINESTYLE", multiline style "Standard", application
  // "ACAD"): each one missing or misplaced is reported to the audit info when there is one, and
  // made or repaired when fixing (the audit info's fix mode, else `fix`); the cached ids follow.
  void checkRequiredRecords(OdAuditInfo* auditInfo, bool fix);
  // The header audit: the required records, every header variable of the audit table, the plot
  // style name and ortho UCS references, DIMLFAC, the layout dictionary and the variable
  // dictionary; findings reported, and repaired in fix mode straight into the header.
  void auditHeader(OdAuditInfo* auditInfo);
  // Reads the header section of a DWG file of release R13 to 2013 straight into the fields (no
  // check, no undo, no notice). R13 and R14 data give the DIMBLK, DIMBLK1 and DIMBLK2 names into
  // `arrowNames` (three strings). The filer's read errors pass on. Returns eOk.
  OdResult readDwgHeader(OdDbDwgFiler* filer, OdString* arrowNames);
  // Writes the same sequence at the filer's release: every variable, the values without one as
  // kept, the arrowheads of R13 and R14 as block names. The tables and dictionaries the header
  // owns go out as ownership references, which queue them for a save.
  void writeDwgHeader(OdDbDwgFiler* filer) const;

  // Whether the database itself owns the object: a symbol table or the named-objects
  // dictionary, which have no owner object by design.
  bool isRootObject(const OdDbObjectId& id) const noexcept;
  // The ids of those roots: the named-objects dictionary, then the symbol tables.
  std::array<OdDbObjectId, 11> rootObjectIds() const noexcept;

  // Handle map.
  OdDbHandleTree* objectMap() const noexcept { return m_pObjectMap; }
  // The larger of the stored handle seed and the handle map's next handle.
  OdDbHandle nextHandle() const;
  // When every object at a handle from `seed` on is erased, was never bound, or is owned by such
  // an object of those handles, their stubs leave the handle map (kept until the map goes) and
  // the seed is `seed` again; otherwise nothing changes. A save whose roll-back erased all that
  // its conversion made leaves the handles as it found them.
  void retireErasedHandlesFrom(const OdDbHandle& seed);
  // A new object-context manager made through its registered class: 254 when the class is not
  // registered, OdError_NotThatKindOfClass when it makes another kind of object.
  static OdSmartPtr<OdDbObjectContextManager> createObjectContextManager();

  // Threading.
  OdInt32 threadingMode() const noexcept { return m_threadingMode; }
  bool holdObjects() const noexcept { return m_holdObjects != 0; }
  void setHoldObjects(bool hold) noexcept { m_holdObjects = hold ? 1 : 0; }
  OdMutexPool& mutexPool() noexcept { return m_mutexPool; }
  OdMutex& reactorLock() noexcept { return m_reactorLock; }
  bool isLoading() const noexcept { return m_loading != 0; }
  void setLoading(bool loading) noexcept { m_loading = loading ? 1 : 0; }
  static bool isLoading(const OdDbDatabase* database);
  // addObject with the next handle for an object of a class that addObject has recorded in the
  // database already (that of an object just added): the same without recording it again.
  static OdDbObjectId addObjectOfRecordedClass(OdDbDatabase* database, OdDbObject* object,
                                               const OdDbObjectId& ownerId);

  // Release conversion. One step of the conversion meter per object converted for a save.
  void stepConversionMeter();
  // The objects that converted themselves for an older release and are recomposed after the
  // next read: a set without duplicates, ordered by id. Emptied when a save conversion starts.
  void addRecomposeId(const OdDbObjectId& id);
  const OdArray<OdDbObjectId>& recomposeIds() const noexcept { return m_recomposeIds; }
  void clearRecomposeIds() { m_recomposeIds.clear(); }
  // Stores the set in the named-objects dictionary as the xrecord "ACDB_RECOMPOSE_DATA", one
  // (90 1)(330 id) pair per id; an empty set removes the entry and erases its record.
  // OdError_NotThatKindOfClass when the entry is no xrecord.
  void writeRecomposeData();
  // Whether a 330 item of "ACDB_RECOMPOSE_DATA" holds the handle of `id` (of any database).
  // OdError_NotThatKindOfClass when the named-objects dictionary or the entry has another class.
  bool isListedForRecompose(const OdDbObjectId& id) const;

  // Fields (public: the other parts of the database layer use them directly).
  OdDbObjectId m_fontTableId;
  // The entity last appended to a layout block, reported as the drawing's last entity.
  OdDbObjectId m_lastAppendedEntityId;
  // The one anonymous block that stands for every overlay a write-block clone leaves behind.
  OdDbObjectId m_overlayPlaceholderBlockId;
  OdDbConversionMeter m_conversionMeter;
  OdRxObjectPtr m_pXrefLinkObject;
  alignas(std::atomic_ref<OdUInt32>::required_alignment) OdUInt32 m_flags = 0;
  OdDbUndoFilerPtr m_pUndoFiler;
  OdDbHostAppServices* m_pAppServices = nullptr;
  OdArray<OdDbDatabaseReactorPtr> m_reactors;
  OdArray<OdDbTransactionReactorPtr> m_transactionReactors;
  OdDbHandleTree* m_pObjectMap = nullptr;
  OdRxObjectPtr m_pFilerController;
  OdAuditInfo* m_pAuditInfo = nullptr;

  OdDbObjectId m_namedObjectsDictionaryId;
  OdDbObjectId m_groupDictionaryId;
  OdDbObjectId m_mlineStyleDictionaryId;
  OdDbObjectId m_layoutDictionaryId;
  OdDbObjectId m_plotSettingsDictionaryId;
  OdDbObjectId m_colorDictionaryId;
  OdDbObjectId m_materialDictionaryId;
  OdDbObjectId m_visualStyleDictionaryId;
  OdDbObjectId m_tableStyleDictionaryId;
  OdDbObjectId m_mleaderStyleDictionaryId;
  OdDbObjectId m_plotStyleNameDictionaryId;
  OdDbObjectId m_scaleListDictionaryId;
  OdDbObjectId m_ac1027HeaderId;
  OdDbObjectId m_detailViewStyleDictionaryId;
  OdDbObjectId m_sectionViewStyleDictionaryId;

  OdDbObjectId m_blockTableId;
  OdDbObjectId m_dimStyleTableId;
  OdDbObjectId m_layerTableId;
  OdDbObjectId m_linetypeTableId;
  OdDbObjectId m_textStyleTableId;
  OdDbObjectId m_ucsTableId;
  OdDbObjectId m_viewTableId;
  OdDbObjectId m_viewportTableId;
  OdDbObjectId m_regAppTableId;
  OdDbObjectId m_vxTableId;
  // The first record of the VX chain.
  OdDbObjectId m_vxFirstRecordId;
  OdDbObjectId m_layoutWriterId;

  OdDbObjectId m_modelSpaceId;
  OdDbObjectId m_acadRegAppId;
  OdDbObjectId m_xrefCacheIds[2];
  OdDbObjectId m_layerZeroId;
  OdDbObjectId m_linetypeByLayerId;
  OdDbObjectId m_linetypeByBlockId;
  OdDbObjectId m_linetypeContinuousId;
  OdDbObjectId m_materialByLayerId;
  OdDbObjectId m_materialByBlockId;
  OdDbObjectId m_materialGlobalId;
  OdDbObjectId m_r12Id;
  OdDbObjectId m_curUcsOrthoRefId;
  OdDbObjectId m_curPUcsOrthoRefId;
  // The "Standard" text style and the standard dimension style as last found by name.
  OdDbObjectId m_standardTextStyleId;
  OdDbObjectId m_standardDimStyleId;

  OdDbHeaderBlock m_header;

  // The unnamed values at the start of the DWG header, written back unchanged.
  double m_leadingDoubles[4] = {412148564080.0, 1.0, 1.0, 1.0};
  OdString m_leadingStrings[4] = {OdString(u"m"), OdString(), OdString(), OdString()};
  OdInt32 m_leadingInt32[2] = {0, 0};
  OdInt16 m_leadingInt16 = 0;
  OdDbObjectId m_leadingId;
  // The other values of the DWG header that have no variable (R13 to 2013).
  OdDbDwgHeaderKeptValues m_dwgHeaderKept;
  // The paper-space block id as a DWG file gives it.
  OdDbObjectId m_filePaperSpaceId;

  // State of the current-layout switch; the id is also the last entity a block record adopted.
  OdDbObjectId m_layoutSwitchId;
  OdInt32 m_layoutSwitchCount = 0;
  OdUInt64 m_layoutSwitchHandle = 0;
  OdRxObjectPtr m_pLayoutSwitchObject;

  OdInt32 m_hostValue = 0;
  OdInt32 m_dwgWriterValue = 0;
  OdInt32 m_dwgLoaderValue = 0;
  OdInt32 m_lastSavedAsVersion = 0;
  OdInt32 m_lastSavedAsMaintenance = 0;
  OdInt32 m_loadedFileVersion = 31;
  OdInt32 m_loadedFileMaintenance = 8;
  OdInt32 m_fileHeaderBytes[2] = {0, 0};
  // The save counter and the counter beside it: a DWG writer of R14 and later raises both by one
  // per save and writes the first; a file read gives both its count.
  OdInt32 m_saveCount = 0;
  OdInt32 m_saveCountSecond = 0;
  // The educational stamp of the auxiliary header read (0 for none).
  OdInt32 m_educationalStamp = 0;
  OdInt32 m_dictionaryConversionValue = -1;
  OdInt32 m_transactionDepth = 0;
  OdDbSecurityParams m_securityRecord; // owned; read through securityParams
  OdRxObjectPtr m_pStoredSummaryInfo;
  OdRxObjectPtr m_pFileDependencyManager;
  OdSmartPtr<OdDbObjectContextManager> m_pObjectContextManager;
  OdDbTransactionNode* m_pTransactionHead = nullptr;
  OdDbTransactionNode* m_pTransactionTail = nullptr;
  OdDbHandle m_handseed;
  OdInt32 m_version = 31;
  OdInt32 m_maintenanceVersion = 8;
  OdString m_fileName;
  OdInt32 m_blockCompareValue = 0;
  OdDbObjectId m_xrefBlockId;
  OdDbObjectId m_scratchBlockId;
  OdDbObjectPager* m_pObjectPager = nullptr;
  OdInt32 m_writerSignature = 0;
  OdDbUnitsFormatterImpl m_unitsFormatter;
  OdUInt8 m_loading = 0;
  OdInt32 m_threadingMode = 0;
  OdMutexPool m_mutexPool;
  std::atomic<OdInt32> m_mtCounter{0};
  OdMutex m_reactorLock;
  OdUInt8 m_holdObjects = 0;
  OdDbObjectId m_currentLongTransactionId;
  // The user strings and the binding type kept by the database but not in its header.
  OdString m_USERS1;
  OdString m_USERS2;
  OdString m_USERS3;
  OdString m_USERS4;
  OdString m_USERS5;
  OdInt16 m_BINDTYPE = 0;
  // -1 until a file is read; the reader stores 0 or 1.
  OdInt32 m_readFlag = -1;
  // The classes of the database's objects by name (oddbRecordObjectClass), owned.
  OdSmartPtr<OdRxDictionary> m_pClassesDictionary;
  OdSmartPtr<OdDbLayerStateManager> m_pLayerStateManager;
  // The id mapping into the host drawing while this database is loaded as an external
  // reference, and the mapping's object id.
  OdRxObjectPtr m_pXrefIdMapping;
  OdDbObjectId m_xrefIdMappingId;
  OdRxObjectPtr m_pSysVarObject;
  OdRxObjectPtr m_pLayerFilterManager;
  OdArray<OdDbObjectId> m_recomposeIds;
  // Set while loading threads read objects: an object one of them is reading cannot be opened
  // by another (OdError 39; the main thread reads it later).
  std::atomic<bool> m_mtLoadingActive{false};
  // The preview images of the file read or to be written.
  OdDbPreviewData m_previewData;
  // As-loaded markers of a complete read: model space's last entity, model space, handle seed.
  OdDbObjectId m_loadedLastEntityId;
  OdDbObjectId m_loadedModelSpaceId;
  OdDbHandle m_loadedHandseed;
  // The objects of the file read that a damage made the read skip: a save cannot keep them.
  OdUInt32 m_objectsSkippedOnRead = 0;

  // What the current or last save left out (OdDbNotSavedReport.h), made at first use.
  OdDbNotSavedReport& notSavedReport();
  // What the read dropped and rebuilt (OdDbReadReport.h), made at first use.
  OdDbReadReport& readReport();

  // The data storage (OdDbDataStorage.h), made at first use.
  OdDbDataStorage& dataStorage();
  // Null while nothing was stored.
  const OdDbDataStorage* dataStorageIfAny() const { return m_pDataStorage.get(); }
  // The solid-model data table: an entry (handle, bytes) goes after those of its handle.
  void asmDataInsert(const OdDbHandle& handle, const OdBinaryData& bytes);
  // Appends every byte array of the handle, in table order.
  void asmDataFind(const OdDbHandle& handle, OdArray<OdBinaryData>& found) const;
  bool asmDataContains(const OdDbHandle& handle) const;
  bool asmDataIsEmpty() const;
  // Removes every entry of the handle (an entity took its data after a load).
  void asmDataRemove(const OdDbHandle& handle);
  // A save's entry: those of the handle are replaced, and endAsmDataForSave removes it again.
  void asmDataPutForSave(const OdDbHandle& handle, const OdBinaryData& bytes);
  // Where a save ends: the entries the save put in go.
  void endAsmDataForSave();

  // The preview images a write stores: the ones read from the file while kReadPreview is set,
  // else a new preview. A new preview needs a bitmap device, which the host services do not
  // give: it keeps the BMP and WMF images and drops the PNG one.
  OdDbPreviewData* buildPreviewImage();
  // Loads the module "RecomputeDimBlock" silently (and lets it go again) when the host asks for
  // dimension blocks to be computed again, so that objects being made or loaded can do so.
  static void loadRecomputeDimBlockModule(OdDbHostAppServices* services);

  // Object paging (OdDbObjectPager.cpp). initPaging makes the pager when the host services give a
  // page store that allows a mode this database can use; the others do nothing without a pager.
  void initPaging();
  void destroyPager();
  void registerLoadedObject(OdDbStub* stub, OdUInt64 position);
  void touchObject(OdDbStub* stub);
  OdDbObjectPager* objectPager() const noexcept { return m_pObjectPager; }

  // Frees the handle map with every stub and object, and the database's own stub. Run by the
  // database's destructor while it is still whole, since objects may call back into it.
  void releaseObjects();
  void clearTransactionList();

  // Change notices of each variable with a setter.
  // clang-format off
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_RW(access, void fireWillChange##name(OdDbDatabase* database);                     \
                    void fireChanged##name(OdDbDatabase* database);)
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  void fireWillChange##name(OdDbDatabase* database);                                               \
  void fireChanged##name(OdDbDatabase* database);
#include "database/core/symboltables/OdDimVars.def"
  // clang-format on
private:
  std::unique_ptr<OdDbDataStorage> m_pDataStorage;
  std::unique_ptr<OdDbNotSavedReport> m_pNotSavedReport;
  std::unique_ptr<OdDbReadReport> m_pReadReport;

  std::atomic_ref<OdUInt32> stateWord() const noexcept {
    return std::atomic_ref<OdUInt32>(const_cast<OdUInt32&>(m_flags));
  }
  // One per-variable notice to every attached reactor.
  void fireVariableNotice(OdDbDatabase* database,
                          void (OdDbDatabaseReactor::*notice)(const OdDbDatabase*));
};
