#pragma once
// OdDbObject: the base of every object that lives in a drawing database. It holds only its
// implementation pointer; the reference count and all state live in the implementation.
// Accessors pass the read gate (61) or the write gate (62 with the id); the release that leaves
// only the stub's reference closes the object and sends the close-time notifications.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbConstants.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"
#include "runtime/text/OdString.h"

class OdAuditInfo;
class OdDbDatabase;
class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbFiler;
class OdDbHandle;
class OdDbHostAppServices;
class OdDbIdMapping;
class OdDbIdPair;
class OdDbObjectImpl;
class OdDbObjectReactor;
class OdDbXrecord;
class OdGeMatrix3d;
class OdResBuf;
class OdRxClass;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

class OdDbObject : public OdGiDrawable {
  OD_RX_DECLARE_CLASS(OdDbObject);

public:
  ~OdDbObject() override;

  // Registers "AcDbObject" and the reactor and overrule classes of the object base: 312 when
  // registered already. unregisterClass undoes it: 254 when not registered.
  static void registerClass();
  static void unregisterClass();

  // OdRxObject: the count lives in the implementation.
  void addReference() override;
  // Drops one reference; the release that leaves only the stub's reference closes the object,
  // and the last reference of a non-resident object deletes it after goodbye.
  void releaseReference() override;
  OdInt32 getReferenceCount() const override;

  // OdGiDrawable, behind the read gate.
  bool isPersistent() const override;
  OdDbStub* id() const override;
  void setGsNode(OdGsCache* gsNode) override;
  OdGsCache* gsNode() const override;

  // Gates.
  // The implementation when the object is open (0x1000), else OdError 61.
  OdDbObjectImpl* requireOpenForRead() const;
  // OdError_WithId 62 unless open for write; for a resident object marks it modified (with the
  // opened-for-modify notifications the first time), joins open transactions and records undo.
  void requireOpenForWrite(bool recordFullUndo = true, bool markModified = true);
  // OdError 12 unless open for notify (0x400).
  void requireOpenForNotify() const;

  // State queries without an open check.
  bool isWriteEnabled() const;
  bool isNewObject() const;
  bool isUndoing() const;
  bool isModifiedGraphics() const;
  bool isAnyModified() const;
  // The modified flag (0x80) that cloning and the graphics follow.
  bool isModified() const;
  // Sets or clears that flag while the object is open for write; nothing otherwise.
  void setModifiedFlagIfWritable(bool modified);
  bool hasStateFlag1() const;
  bool hasStateFlag2() const;

  // Queries behind the read gate.
  OdDbObjectId objectId() const;
  OdDbHandle objectHandle() const;
  OdDbDatabase* database() const;
  bool isInDatabase() const;
  OdDbObjectId ownerId() const;
  bool isErased() const;
  bool isEraseStatusChanged() const;

  // Write gate, then the owner goes into the stub (138 without a stub); the modified-graphics
  // flag keeps its value.
  virtual void setOwnerId(const OdDbObjectId& ownerId);

  // Open state.
  // Opens the object's own id for write; when that fails (93 "Was notifying") the object stays
  // open for read.
  void upgradeToWrite();
  // Ends write access: the close hook, then the close-time notifications when open for write.
  void downgradeToRead();
  // Erases (true) or un-erases (false): 122 without an id; 61 thrown when not open.
  OdResult erase(bool erasing = true);
  // true adds a suspension of undo recording for this object, false removes one (not below 0).
  void suspendUndoRecording(bool suspend);
  // The undo filer of this object: OdError 62 unless open for write; none without a database,
  // while the object's undo is suspended, or while the database has no undo step open.
  OdDbDwgFiler* undoFiler();

  // Transient reactors (read gate; no write access needed).
  void addReactor(OdDbObjectReactor* reactor);
  void removeReactor(OdDbObjectReactor* reactor);
  OdArray<OdSmartPtr<OdDbObjectReactor>> getTransientReactors() const;

  // Persistent reactors: ids of objects told through their on* operations.
  virtual void addPersistentReactor(const OdDbObjectId& objectId);
  virtual void removePersistentReactor(const OdDbObjectId& objectId);
  bool hasPersistentReactor(const OdDbObjectId& objectId) const;
  OdArray<OdDbObjectId> getPersistentReactors() const;

  // Extended data.
  // The chain of one application (1001 with its name, then its items; the name matched ignoring
  // case), or of every application for an empty name; null when there is none. Read gate.
  virtual OdResBufPtr getXData(const OdString& regappName = OdString()) const;
  // Write gate; the chain is one or more application groups, each a 1001 buffer with the name of
  // a registered application followed by its items. A group without items removes that
  // application's data. OdError 68 when the chain does not start with 1001, 126 for an
  // unregistered application; an application of 16384 bytes or more is dropped with warning 123.
  virtual void setXData(const OdResBuf* xdata);
  // Moves the world positions (1011), displacements (1012), directions (1013), distances (1041)
  // and scale factors (1042) of the extended data with the object.
  void transformXDataBy(const OdGeMatrix3d& xform);

  // Extension dictionary.
  // The dictionary's id; the null id when there is none or it is erased. Read gate.
  OdDbObjectId extensionDictionary() const;
  // Creates the dictionary (revives an erased one, emptied; makes a new one in place of an object
  // of another class that is no proxy): 122 for a non-resident object, 62 when a new one is
  // needed and the object is not open for write.
  void createExtensionDictionary();
  // Erases the dictionary when it has no entries: true when the object has none afterwards.
  bool eraseEmptyExtensionDictionary();
  // The xrecord stored under the name in the extension dictionary, open for write; the
  // dictionary and the xrecord are created when needed. An existing xrecord gets the merge style.
  OdSmartPtr<OdDbXrecord> openOrCreateExtensionXrecord(const OdString& name,
                                                       OdInt32 mergeStyle = 1);

  // Filing. The fields of the object base; derived classes call their base's first.
  // Read gate (61).
  void dwgOut(OdDbDwgFiler* filer) const;
  // Write gate; a non-zero result of readDwgFields is returned at once.
  OdResult dwgIn(OdDbDwgFiler* filer);
  virtual void writeDwgFields(OdDbDwgFiler* filer) const;
  virtual OdResult readDwgFields(OdDbDwgFiler* filer);
  // The whole object: group 0 with the DXF name, the fields, the extended data. A file filer
  // refuses an object still modified (91 with its id) and writes an object only once (828).
  virtual void writeDxf(OdDbDxfFiler* filer) const;
  // The whole object after the loader has read group 0 and the handle.
  virtual OdResult readDxf(OdDbDxfFiler* filer);
  virtual void writeDxfFields(OdDbDxfFiler* filer) const;
  virtual OdResult readDxfFields(OdDbDxfFiler* filer);
  // The form of releases up to 16: the base writes nothing and reads nothing (4).
  virtual void writeDxfFieldsR12(OdDbDxfFiler* filer) const;
  virtual OdResult readDxfFieldsR12(OdDbDxfFiler* filer);
  // Conversion before a save to an older release: a replacement object or the id of one, and
  // whether the extended data goes over to it (true on entry). The base answers neither.
  virtual void convertForSave(OdDb::DwgVersion version, OdSmartPtr<OdDbObject>& replacement,
                              OdDbObjectId& replacementId, bool& exchangeXData);
  // Conversion after a load (save format, file version, audit info): the implementation's
  // composeForLoad.
  virtual void convertAfterLoad(OdDb::SaveType format, OdDb::DwgVersion version,
                                OdAuditInfo* auditInfo = nullptr);
  // The class whose DXF name the object is written under; the implementation's answer.
  OdRxClass* classForFiling(OdRxClass* objectClass) const;

  // Identity (see OdDbObjectIdentity.cpp). This resident object gives its id, owner link,
  // reactors and graphics node to `newObject` (open, not resident); 44 for the wrong residency.
  void transferIdentityTo(OdDbObject* newObject, bool keepXData = true, bool keepExtDict = true);
  // Exchanges the ids of two resident objects of one database (122, 61, 40), optionally with
  // their extended data and extension dictionaries.
  void swapIdWith(const OdDbObjectId& otherId, bool swapXData = false, bool swapExtDict = false);
  // Hooks of the two operations above; nothing by default.
  virtual void handOverDataTo(OdDbObject* newObject);
  virtual void swapIdentityWith(const OdDbObjectId& otherId, bool swapXData, bool swapExtDict);

  // Copying and cloning (see OdDbObjectClone.cpp).
  // Makes this object equal to `source` through an in-memory copy filer: 20, 39, 40.
  virtual void copyFromObject(const OdRxObject* source);
  // Overrule first, else the sub* default. The clone (resident, ownerless, clone-pending) or null.
  OdSmartPtr<OdDbObject> deepClone(OdDbIdMapping& idMap, OdDbObject* owner = nullptr) const;
  OdSmartPtr<OdDbObject> wblockClone(OdDbIdMapping& idMap, OdDbObject* owner = nullptr) const;
  virtual OdSmartPtr<OdDbObject> subDeepClone(OdDbIdMapping& idMap, OdDbObject* owner) const;
  virtual OdSmartPtr<OdDbObject> subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const;
  // Stores the clone in its owner dictionary (187 for any other owner).
  virtual void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap);
  // 1 by default.
  virtual OdInt32 getDuplicateRecordCloning() const;

  // Audit of the extension dictionary, reactors and extended data (see OdDbObjectAudit.cpp).
  virtual void audit(OdAuditInfo* auditInfo);

  // Fields kept by name (see OdDbObjectFields.cpp).
  virtual OdDbObjectId setField(const OdString& name, OdDbObject* field);
  virtual OdResult removeField(const OdDbObjectId& fieldId);
  virtual OdDbObjectId removeFieldByName(const OdString& name);
  bool hasFields() const;
  OdDbObjectId getField(const OdString& name) const;
  OdSmartPtr<OdDbObject> openField(const OdString& name,
                                   OdDb::OpenMode mode = OdDb::kForRead) const;
  OdDbObjectId getFieldDictionary() const;
  OdSmartPtr<OdDbObject> openFieldDictionary(OdDb::OpenMode mode = OdDb::kForRead) const;

  // Hooks.
  // Asked by every open by id; a non-zero code refuses the open.
  virtual OdResult subOpen(OdDb::OpenMode mode);
  // The close hook, run when write access ends.
  virtual void handleClose();
  // Asked before erasing or un-erasing; a non-zero code refuses.
  virtual OdResult handleErase(bool erasing);
  // Forwards to the implementation; nothing by default.
  virtual void onSubObjectModified(const OdDbObject* subObject);
  // The close-time notifications, in their fixed order.
  virtual void fireCloseNotifications();
  // Replays a partial-undo record of the object base (erase opcodes 0-3, levels 9); OdError 63
  // for a record of another class.
  virtual void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj);
  // The filer's version, raised to the class's own when flag 0x40 asks for it.
  virtual OdDb::DwgVersion getFilingVersion(OdDbFiler* filer,
                                            OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const;
  virtual OdGiDrawable* getDrawable();

  // Notifications received as a persistent reactor of another object; nothing by default.
  virtual void onCopied(const OdDbObject* object, const OdDbObject* newObject);
  virtual void onErased(const OdDbObject* object, bool erasing = true);
  virtual void onGoodbye(const OdDbObject* object);
  virtual void onOpenedForModify(const OdDbObject* object);
  virtual void onModified(const OdDbObject* object);
  virtual void onSubObjectModifiedNotify(const OdDbObject* object, const OdDbObject* subObject);
  virtual void onModifyUndone(const OdDbObject* object);
  virtual void onModifiedXData(const OdDbObject* object);
  virtual void onUnappended(const OdDbObject* object);
  virtual void onReappended(const OdDbObject* object);
  virtual void onObjectClosed(const OdDbObjectId& objectId);
  virtual void onModifiedGraphics(const OdDbObject* object);

protected:
  friend class OdDbObjectImpl;

  // Takes ownership of the implementation (deleted by the destructor unless a derived class that
  // holds it as a member clears m_pImpl first).
  explicit OdDbObject(OdDbObjectImpl* impl) noexcept;

  OdDbObjectImpl* m_pImpl;

private:
  // Replays the object-base undo records of identity transfer (4), swap (5-8), id translation
  // (10) and repeat (11).
  void applyIdentityUndo(OdDbDwgFiler* undoFiler, OdInt16 opcode);
};

using OdDbObjectPtr = OdSmartPtr<OdDbObject>;
using OdDbObjectIdArray = OdArray<OdDbObjectId>;

// Writes the object to the filer (rewound first) and reads it back into the same object; the
// modified-graphics flag keeps its value. Rewrites references through an id-translation filer.
void oddbRoundTripObject(OdDbDwgFiler* filer, OdDbObject* object);
// The reading counterpart of oddbWriteIdArray: a file filer's null ids are dropped.
void oddbReadIdArray(OdDbDwgFiler* filer, OdDbObjectIdArray& ids);
// The object of the id where it may be looked at without an open: in memory, neither redirected,
// pending, being loaded nor permanently erased, in a database that no other thread reads, and not
// overruled. Only what needs no open may be asked of it (its class, its state); null when the id
// must be opened for that.
const OdDbObject* oddbObjectInPlace(const OdDbObjectId& id);
// The database's part of those checks, made once for many objects: no other thread reads it and
// no overrule is on. oddbObjectInPlaceOf then makes only the object's own checks (an object of
// another database has none to pass).
bool oddbObjectsInPlace(const OdDbDatabase* database);
const OdDbObject* oddbObjectInPlaceOf(const OdDbObjectId& id, const OdDbDatabase* database);
// Whether the object is of the class or derived from it, or a proxy that stands for such a class
// (an object read before its class has a reader): checks that expect a class leave proxies alone.
bool oddbIsKindOrProxyOf(const OdDbObject* object, const OdRxClass* objectClass);
// The same for the class registered under the name; a proxy of a class of that name counts also
// while no class is registered under it.
bool oddbIsKindOrProxyOf(const OdDbObject* object, const OdString& className);
// Texts that name things in audit and recover reports: a handle as its hexadecimal digits within
// parentheses ("(1CA)"); an id as its handle so, "(0)" for the null id; an object as its class name
// followed by its id's text ("AcDbLine(1CA)"), "Null" for no object.
OdString oddbFormatHandle(const OdDbHandle& handle);
OdString oddbFormatObjectId(const OdDbObjectId& id);
OdString oddbFormatObject(const OdDbObject* object);
// The prefix of names that repairs make up: message 484 of the host services when they are given,
// else "$TD_AUDIT_GENERATED".
OdString oddbAuditGeneratedPrefix(OdDbHostAppServices* services);
// The prefix, "_" and the text of the id ("$TD_AUDIT_GENERATED_(1F)"). Without services those of
// the id's database are asked.
OdString oddbAuditGeneratedNameForId(const OdDbObjectId& id,
                                     OdDbHostAppServices* services = nullptr);
// The prefix, "_" and the number ("$TD_AUDIT_GENERATED_3").
OdString oddbAuditGeneratedNameForIndex(OdInt32 number, OdDbHostAppServices* services);
