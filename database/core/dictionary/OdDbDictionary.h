#pragma once
// OdDbDictionary: the database object that maps names to object ids. Names compare without
// regard to case. Entries keep the order in which they were added, while a separate index,
// sorted on demand, gives name order and fast lookup. The dictionary owns its entries (softly,
// or hard when told to treat them as hard-owned), is a persistent reactor of every entry and
// drops an entry when its object is erased. It records its own partial undo.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "runtime/containers/RxIterator.h"
#include "runtime/text/OdString.h"

class OdAuditInfo;
class OdDbDatabase;
class OdDbDictionaryImpl;
class OdDbDwgFiler;
class OdDbDxfFiler;

// Walks the entries of a dictionary, in name order or in order of addition. Erased entries (and
// the holes that removals leave) are skipped.
class OdDbDictionaryIterator : public OdRxIterator {
  OD_RX_DECLARE_CLASS(OdDbDictionaryIterator);

public:
  // Registers "OdDbDictionaryIterator" (312 when registered already); unregisterClass removes it
  // (254 when it is not registered).
  static void registerClass();
  static void unregisterClass();

  // Whether the position is at or past the last element walked.
  virtual bool atEnd() const = 0;
  // Moves to the next live entry; whether one is current afterwards.
  bool advance() override = 0;
  // The current entry's object opened for read; null when it does not open.
  virtual OdDbObjectPtr openedObject() const = 0;
  virtual OdString entryName() const = 0;
  // The current entry's object opened in the mode; null when it does not open.
  virtual OdDbObjectPtr openObjectInMode(OdDb::OpenMode mode) const = 0;
  virtual OdDbObjectId entryId() const = 0;
  // Moves to the first element holding the id (erased ones included); false and the position
  // unchanged when there is none.
  virtual bool seekToId(const OdDbObjectId& id) = 0;

  // OdRxIterator
  bool isDone() const override { return atEnd(); }
  OdRxObjectPtr object() const override;

protected:
  OdDbDictionaryIterator() = default;
};
using OdDbDictionaryIteratorPtr = OdSmartPtr<OdDbDictionaryIterator>;

class OdDbDictionary : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbDictionary);

public:
  // Kinds of newEntryIterator.
  enum IteratorKind : OdInt32 {
    kDictSorted = 0,   // name order
    kDictCollated = 1, // order of addition
  };

  // Reading (read gate, 61).
  // The number of live entries.
  OdUInt32 numEntries() const;
  // The id under the name, or the null id; `status` (when given) gets eOk or eKeyNotFound.
  OdDbObjectId getEntryId(const OdString& name, OdResult* status = nullptr) const;
  bool hasEntryNamed(const OdString& name) const;
  // The entry's object opened in the mode; null when the name is absent or the open fails.
  OdDbObjectPtr openEntryByName(const OdString& name, OdDb::OpenMode mode = OdDb::kForRead) const;
  bool hasEntryWithId(const OdDbObjectId& id) const;
  // The name of the first entry (order of addition) holding the id; empty when there is none.
  OdString nameOfEntry(const OdDbObjectId& id) const;
  // kDictSorted walks in name order, any other kind in order of addition.
  OdDbDictionaryIteratorPtr newEntryIterator(OdInt32 kind = kDictSorted) const;
  // Bit 0 of the flags: entries are owned hard.
  bool isTreatElementsAsHard() const;

  // Changing (write gate).
  // Stores the object under the name and returns its id. A name starting with "*", and the empty
  // name, becomes "*A<n>". A new object is added to the dictionary's database with the dictionary
  // as owner. An entry of the same name (any letter case) keeps its stored name; its old object
  // is erased when the id differs. OdError 24 for a null object, 138 when a new object cannot be
  // added because the dictionary is not in a database.
  OdDbObjectId setEntry(const OdString& name, OdDbObject* object);
  // Stores new objects under the names in order and gives what setEntry on each in turn gives:
  // the same ids, stored names, walks in either order, owner, undo records and persistent
  // reactor. Each pointer is released once its object is in; an object that this closes closes
  // before the dictionary becomes its reactor, so that its first close does not notify the
  // dictionary, whose handlers of those notifications do nothing. A name present already (any
  // letter case), empty or anonymous, and an object in a database already, are set by setEntry.
  // `ids` (when given) gets the `count` ids.
  void setNewEntries(const OdString* names, OdSmartPtr<OdDbObject>* objects, OdUInt32 count,
                     OdDbObjectId* ids = nullptr);
  // Removes the entry and returns its id (the null id when absent); the object is not erased.
  OdDbObjectId removeEntryByName(const OdString& name);
  // Removes the first indexed entry holding the id; nothing when there is none.
  void removeEntryById(const OdDbObjectId& id);
  // False for an empty new name, an absent old name or a new name already present.
  bool renameEntry(const OdString& oldName, const OdString& newName);
  // Full undo, then sets or clears bit 0 of the flags.
  void setHardOwnership(bool hard);
  void setTreatElementsAsHard(bool hard) { setHardOwnership(hard); }

  // The merge style used when records of the same name meet in cloning (0 to 5; 1 at
  // construction). No gate.
  OdInt32 getDuplicateRecordCloning() const override;
  void setDuplicateRecordCloning(OdInt32 mergeStyle);

  // The object base's audit, then the dictionary's: merge style, repeated references and entries
  // whose object does not open. Errors are printed to and counted in `auditInfo`; in fix mode
  // they are repaired.
  void audit(OdAuditInfo* auditInfo) override;

  // Filing.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

  // Hooks and notifications.
  void handleClose() override;
  void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) override;
  void onErased(const OdDbObject* object, bool erasing = true) override;
  void onGoodbye(const OdDbObject* object) override;

protected:
  explicit OdDbDictionary(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}

private:
  OdDbDictionaryImpl* dictImpl() const;
};
using OdDbDictionaryPtr = OdSmartPtr<OdDbDictionary>;

// The database's named-objects dictionary opened in the mode; an object of another class there
// throws OdError_NotThatKindOfClass.
OdDbDictionaryPtr oddbOpenNamedObjects(const OdDbDatabase* database, OdDb::OpenMode mode);
