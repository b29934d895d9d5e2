#pragma once
// OdDbObjectImpl: the data of every database object (the interface holds only a pointer to it):
// reference count, id, database, open state, undo and transaction levels, reactors and the
// graphics node. Each derived class has an implementation derived from this one.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectReactor.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

#include <atomic>

class OdAuditInfo;
class OdDbDatabase;
class OdDbDatabaseImpl;
class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbFiler;
class OdDbObject;
class OdGsCache;
class OdResBuf;
class OdRxClass;
class OdXDataBlock;
class OdDbContextDataManager;
class OdEntityContainer;

class OdDbObjectImpl {
public:
  OD_RX_HEAP_OPERATORS()

  enum StateFlags : OdUInt32 {
    kStateFlag1 = 0x1,
    kClonePending = 0x2,
    // The object's changes are recorded as difference records: its state before the first change
    // in an undo step is kept as a snapshot, and an edit script back to it is written at close.
    // Set at construction; classes that always record whole images clear it.
    kDiffUndo = 0x8,
    // The last record of the object in the undo stream is a difference record.
    kDiffRecorded = 0x10,
    kHasDsData = 0x20,
    kClassVersionFiling = 0x40,
    kModifiedGraphics = 0x80,
    kXDataModified = 0x100,
    kNew = 0x200,
    kOpenForNotify = 0x400,
    kNotifying = 0x800,
    kOpen = 0x1000,
    kUndoing = 0x2000,
    kOpenForWrite = 0x4000,
    kErasedAtOpen = 0x8000,
    kInTransaction = 0x10000,
    kModified = 0x20000,
    kAppendStatePending = 0x40000,
    // New objects: modified, open for write, open, new and difference recording (0x25208).
    kInitialFlags = kModified | kOpenForWrite | kOpen | kNew | kDiffUndo,
    // Cleared by closing: every bit from 0x80 to 0x40000.
    kClosedMask = 0x7ff80,
  };

  // Count 1, no id or database, flags 0x25208, levels and suspension counter 0.
  OdDbObjectImpl();
  // Tells the graphics node that its drawable is gone, releases a field container kept while not
  // resident, and releases the transient reactors.
  virtual ~OdDbObjectImpl();
  OdDbObjectImpl(const OdDbObjectImpl&) = delete;
  OdDbObjectImpl& operator=(const OdDbObjectImpl&) = delete;

  // Inline: the engine asks it on every object access.
  static OdDbObjectImpl* getImpl(const OdDbObject* object) { return object->m_pImpl; }

  // true sets 0x20000; false clears 0x20000 and 0x100. Entity implementations add 0x80.
  virtual void setModified(bool modified);
  // Asked before an erase without undo frees the object from the database: whether it may.
  virtual bool canFreeErased() { return true; }
  // The owner reports a change of one of its sub-objects; nothing by default.
  virtual void onSubObjectModified(OdDbObject* object, const OdDbObject* subObject);

  // -1 not open, else write (0x4000), read (0x1000) or notify (0x400), in that order.
  OdDb::OpenMode openMode() const noexcept;
  // Adds the bits of the mode; kNotOpen closes (clears 0x7ff80, levels -1, counter 0).
  void setOpenMode(OdDb::OpenMode mode) noexcept;

  OdUInt32 flags() const noexcept { return m_nFlags; }
  bool hasFlag(OdUInt32 mask) const noexcept { return (m_nFlags & mask) != 0; }
  void setFlags(OdUInt32 mask) noexcept { m_nFlags |= mask; }
  void clearFlags(OdUInt32 mask) noexcept { m_nFlags &= ~mask; }
  void setFlags(OdUInt32 mask, bool on) noexcept { on ? setFlags(mask) : clearFlags(mask); }
  bool isOpen() const noexcept { return hasFlag(kOpen); }
  bool isWriteEnabled() const noexcept { return hasFlag(kOpenForWrite); }
  bool isNotifying() const noexcept { return hasFlag(kNotifying); }
  bool isUndoing() const noexcept { return hasFlag(kUndoing); }
  bool isNewObject() const noexcept { return hasFlag(kNew); }

  const OdDbObjectId& objectId() const noexcept { return m_id; }
  OdDbDatabase* database() const noexcept { return m_pDatabase; }
  // The implementation of the object's database; null without a database.
  OdDbDatabaseImpl* databaseImpl() const;
  bool isResident() const noexcept { return !m_id.isNull(); }

  // Sets or clears the erased bit (0x2) of the object's stub; nothing without a stub.
  void setStubErased(bool erased) noexcept;
  // The annotative flag of the extended data: the fifth item of "AcadAnnotative" or, when that
  // application has none, of "AcadAnnotativeDecomposition" is the 16-bit value 1.
  bool isAnnotative() const;

  // The owner kept in the stub; the null id without a stub.
  OdDbObjectId ownerId() const;
  // OdError 138 without a stub.
  void setOwnerId(const OdDbObjectId& ownerId);

  // While resident the word holds the extension dictionary's id.
  OdDbObjectId extensionDictionary() const noexcept;
  void setExtensionDictionary(const OdDbObjectId& id) noexcept;
  // While not resident the word holds a counted in-memory field container (null when none).
  OdRxObject* fieldContainer() const noexcept;
  void setFieldContainer(OdRxObject* container);

  OdInt32 undoSuspension() const noexcept { return m_nUndoSuspended.load(); }
  bool isUndoRecordingSuspended() const noexcept { return m_nUndoSuspended.load() > 0; }

  // Fan-outs of the object's notifications: transient reactors first (a reactor removed by an
  // earlier one is skipped, one added is not called), then the persistent reactors opened for
  // notify (the object itself skipped). Goodbye reaches the transient reactors only.
  void fireCopied(OdDbObject* object, const OdDbObject* newObject);
  void fireErased(OdDbObject* object, bool erasing);
  void fireGoodbye(OdDbObject* object);
  void fireOpenedForModify(OdDbObject* object);
  void fireModified(OdDbObject* object);
  void fireModifiedGraphics(OdDbObject* object);
  void fireModifyUndone(OdDbObject* object);
  void fireModifiedXData(OdDbObject* object);
  void fireUnappended(OdDbObject* object);
  void fireReappended(OdDbObject* object);
  void fireObjectClosed(OdDbObject* object);
  // A sub-entity the object owns changed: subObjectModified to the transient reactors,
  // onSubObjectModifiedNotify to the persistent ones.
  void fireSubObjModified(OdDbObject* object, const OdDbObject* subObject);

  // Extended data (see OdXDataBlock for the layout).
  // The chain of one application or of all (empty name); ids as 5006 buffers in id form.
  OdSmartPtr<OdResBuf> getXData(const OdString& regappName, bool idForm) const;
  // Stores application groups (1001, or 5006 in id form); an application whose items reach
  // `limit` bytes is dropped with warning 123. Sets 0x100 and marks the object modified.
  void setXData(const OdResBuf* chain, OdUInt32 limit, bool idForm);
  // The object (may be null) names itself in audit reports.
  void writeXDataDwg(OdDbDwgFiler* filer);
  void readXDataDwg(OdDbDwgFiler* filer, const OdDbObject* object);
  // The extended data the object writes to a DXF or result-buffer filer, and whether it writes
  // any; a class may add to it (the viewport's view for result-buffer filers).
  virtual void writeXDataDxf(OdDbDxfFiler* filer) const;
  void readXDataDxf(OdDbDxfFiler* filer, bool replace, const OdDbObject* object);
  virtual bool hasXDataForDxf(const OdDbDxfFiler* filer) const;
  // Whether the extended data is filed for the version: from 14 on, when there is any.
  virtual bool isXDataFiled(OdDb::DwgVersion version) const;
  // Whether an application of `size` bytes read from a file is kept (below 32768); a larger one
  // is reported through the filer's audit info (542, 496, 516) or the host (123).
  bool checkXDataSize(OdUInt32 size, OdDbFiler* filer, const OdDbObject* object) const;
  OdXDataBlock* xDataBlock() const noexcept { return m_pXData; }
  // Creates the block when absent.
  OdXDataBlock& xDataBlockForWrite();
  // Frees the block.
  void clearXData() noexcept;

  // Steps 3-5 of the object base's DWG fields: persistent reactors, extension dictionary and,
  // from release 30 on, the data-storage flag.
  void writeReactorsAndExtensionDictionary(OdDbDwgFiler* filer) const;
  void readReactorsAndExtensionDictionary(OdDbDwgFiler* filer);

  // Filing hooks of the implementation.
  // The class the object is written under; the given one by default.
  virtual OdRxClass* classForFiling(OdRxClass* objectClass) const { return objectClass; }
  // Before the groups of a DXF write; nothing by default.
  virtual void prepareDxfOutput(const OdDbObject* /*object*/) const {}
  // A DXF group of the object base's subclass data that the base does not know; ignored.
  virtual void readUnknownDxfGroup(OdDbDxfFiler* /*filer*/, int /*groupCode*/) {}

  // Release conversion (see OdDbObjectConversion.cpp). Before a save to an older release, once
  // per object and save (stub flag 0x20): the object's own conversion with its replacement, the
  // extension dictionary ("ACAD_FIELD" dropped up to 23 without SAVEROUNDTRIP), extended data in
  // the older layout up to 21, one step of the conversion meter. Overrides run it first.
  virtual void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                OdDb::DwgVersion version);
  // After a load: the extension dictionary's conversion (processXDictionaryForVersion), which
  // every override runs first.
  virtual void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                              OdAuditInfo* auditInfo);
  // From version 17 on and while no file controller is attached: the extension dictionary
  // converts itself after the load; an id that does not open as a dictionary is forgotten.
  OdResult processXDictionaryForVersion(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version);

  // Parts that some derived implementations have (see OdDbObjectParts.h); none by default.
  // The entity container of block records and polylines.
  virtual OdEntityContainer* entityContainer() { return nullptr; }
  // The object-context data manager of annotative objects.
  virtual OdDbContextDataManager* contextDataManager() { return nullptr; }
  // Entities answer true (their implementation overrides the entity slots below).
  virtual bool isEntity() const { return false; }
  // The links to the previous and next entity that an entity keeps while its owner's list is
  // filed in the chained form of older releases: set before the entity is written, taken out
  // (the entity keeps none) when the owner turns the chain read back into its list. Null links
  // remove them. Objects other than entities keep none.
  virtual void setEntityLinks(const OdDbObjectId& /*previous*/, const OdDbObjectId& /*next*/) {}
  // False when the object holds no links.
  virtual bool entityLinks(OdDbObjectId& /*previous*/, OdDbObjectId& /*next*/) const {
    return false;
  }
  virtual bool takeEntityLinks(OdDbObjectId& /*previous*/, OdDbObjectId& /*next*/) { return false; }
  // Proxy objects and entities keep the class they stand for; others have none.
  // The block name a BLOCK marker entity carries; empty for every other object.
  virtual OdString blockBeginName() const { return OdString(); }
  virtual bool isProxy() const { return false; }
  virtual OdRxClass* proxyOriginalClass() const { return nullptr; }
  virtual void setProxyOriginalClass(OdRxClass* /*originalClass*/) {}
  // A proxy's recorded data version (its low 16 bits: the release code of the file its data
  // came from); 0 for other objects.
  virtual OdInt32 proxyDataVersion() const { return 0; }

  // Audit of the object base: extension dictionary and reactors, then the extended data.
  void audit(OdDbObject* object, OdAuditInfo* auditInfo);
  void auditXData(OdDbObject* object, OdAuditInfo* auditInfo);
  // The in-memory fields of an object just added to its database go into its extension
  // dictionary.
  void moveFieldsToDatabase(OdDbObject* object);

  // Fields. Only the object base and the database implementation change them directly.
  std::atomic<OdInt32> m_nRefCounter{1};
  OdDbObjectId m_id;
  OdDbDatabase* m_pDatabase = nullptr;
  OdInt32 m_nUndoLevel = 0;        // depth of the last full undo record in this open; -1 none
  OdInt32 m_nTransactionLevel = 0; // deepest transaction joined in this open; -1 none
  std::atomic<OdInt32> m_nUndoSuspended{0};
  OdUInt32 m_nFlags = kInitialFlags;
  // Extension dictionary id while resident, counted field container while not.
  void* m_pXDicOrFields = nullptr;
  OdArray<OdDbObjectId> m_persistentReactors;
  OdArray<OdDbObjectReactorPtr> m_transientReactors;
  // Not counted; accessed atomically (OdDbObject::gsNode).
  alignas(std::atomic_ref<OdGsCache*>::required_alignment) OdGsCache* m_pGsNode = nullptr;
  // Owned; null without extended data.
  OdXDataBlock* m_pXData = nullptr;
};
