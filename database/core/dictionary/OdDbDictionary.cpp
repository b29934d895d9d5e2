/*
 * Maps names to object ids and files each added, replaced, removed or renamed entry as a small
 * undo record. Entries lie in an item array in order of addition, and a second array holds item
 * numbers sorted by key, so lookups search the index and then read the item. A removed entry
 * leaves an emptied item behind, which keeps the numbers in the index valid. Editing methods take
 * write access first and then record the change. Undo replays a record mostly through the same
 * editing methods, so the reversal is recorded in its turn.
 */
#include "database/core/dictionary/OdDbDictionary.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/dictionary/OdDbDictionaryImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/scheme/OdDbCoreClassInfo.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// find for a key that usually sorts after every key held (a batch in key order): then its
// position is the end, known from one comparison with the last key instead of a search.
bool findFromEnd(const OdDbDictionaryImpl* impl, const OdString& name, OdUInt32& position) {
  // The last index slot holds the greatest key only while the index is sorted, so sorting comes
  // before the comparison.
  impl->sort();
  const OdUInt32 count = impl->m_sortedItems.length();
  // With keys A and C, the name D sorts after C and gets position 2 at once. B, or C itself, is
  // not greater than the last key and goes to the full search.
  if (count == 0 ||
      lessnocase<OdString>()(impl->m_items.constAt(impl->m_sortedItems.constAt(count - 1)).m_key,
                             name)) {
    position = count;
    return false;
  }
  return impl->find(name, position);
}

// Partial-undo opcodes of the dictionary.
enum DictUndoOpcode : OdInt16 {
  kUndoAdd = 0,     // name
  kUndoReplace = 1, // name, old id
  kUndoRemove = 2,  // name, id, item position, index position
  kUndoRename = 3,  // old name, new name
};

// The undo filer of the dictionary's current write access, or null when nothing is to be recorded
// (then the unrecorded-change flag is set instead).
OdDbUndoFiler* startUndoRecord(OdDbDictionary* dictionary, OdDbDictionaryImpl* impl,
                               DictUndoOpcode opcode) {
  // The write access must already be open when this is called, since the filer belongs to it.
  OdDbUndoFiler* filer = static_cast<OdDbUndoFiler*>(dictionary->undoFiler());
  if (!filer) {
    // The flag tells the undo of a removal that recorded index positions may no longer fit.
    impl->m_dictFlags |= OdDbDictionaryImpl::kUnrecordedChange;
    return nullptr;
  }
  // The class comes first because replay uses it to pick the level of the hierarchy that handles
  // the record. The opcode follows, and the caller then writes the operands in the order in which
  // applyPartialUndo reads them.
  filer->writeClass(OdDbDictionary::classDescriptor());
  filer->writeInt16(opcode);
  return filer;
}

// Removes the entry at the index position, recording opcode 2. Write access is the caller's.
// A new last item, entered in the sorted index at `position`.
void appendEntry(OdDbDictionaryImpl* impl, const OdString& key, const OdDbObjectId& id,
                 OdUInt32 position) {
  OdDbDictItem entry;
  entry.m_key = key;
  entry.m_val = id;
  impl->m_items.append(entry);
  // The new item's number is its place after the append: with three items held it becomes number
  // 3, and 3 is what enters the index. The position must come from a search of the index as it is
  // now.
  impl->m_sortedItems.insertAt(position, impl->m_items.length() - 1);
}

void removeIndexed(OdDbDictionary* dictionary, OdDbDictionaryImpl* impl, OdUInt32 indexPosition) {
  // Copied out, because makeHole takes this very slot out of the index.
  const OdUInt32 item = impl->m_sortedItems[indexPosition];
  // Recorded before the hole is made, while the item still has its key and id. With both the item
  // number and the index position on file, undo can put the entry back in the same place in both
  // arrays.
  if (OdDbUndoFiler* filer = startUndoRecord(dictionary, impl, kUndoRemove)) {
    const OdDbDictItem& entry = impl->m_items[item];
    filer->writeString(entry.m_key);
    filer->writeSoftPointerId(entry.m_val);
    filer->writeInt32(static_cast<OdInt32>(item));
    filer->writeInt32(static_cast<OdInt32>(indexPosition));
  }
  impl->makeHole(item);
}

// The index position of the first indexed entry holding the id.
bool findIndexedId(const OdDbDictionaryImpl* impl, const OdDbObjectId& id, OdUInt32& position) {
  // A linear search, as the index is ordered by name and not by id. When several names hold the
  // id, the first in name order wins. Holes are never met, since they are not in the index.
  const OdUInt32 count = impl->m_sortedItems.length();
  for (OdUInt32 i = 0; i < count; ++i) {
    if (impl->m_items[impl->m_sortedItems[i]].m_val == id) {
      position = i;
      return true;
    }
  }
  return false;
}

// Walks the index (name order) or the items (order of addition) of a dictionary. Holds the
// dictionary, so the walk never outlives its data.
template <bool kNameOrder>
class DictionaryIteratorImpl : public OdDbDictionaryIterator {
public:
  DictionaryIteratorImpl(const OdDbDictionary* dictionary, bool skipErased)
      : m_dictionary(const_cast<OdDbDictionary*>(dictionary)),
        m_impl(OdDbDictionaryImpl::getImpl(dictionary)), m_skipErased(skipErased) {
    // The walk starts on the first live entry, not necessarily at position 0.
    skipDead();
  }

  // The count is read afresh at each call, so entries added or removed during the walk change
  // where it ends.
  bool atEnd() const override { return m_position >= count(); }

  bool advance() override {
    if (m_position > count() && count() != 0) {
      m_position = 0;
      skipDead();
    }
    // At the end the position is left alone, so further calls keep returning false.
    if (!atEnd()) {
      ++m_position;
      skipDead();
    }
    return !atEnd();
  }

  OdDbObjectPtr openedObject() const override { return openObjectInMode(OdDb::kForRead); }

  // Unlike the id and object getters this does not test for the end first, so the caller has to.
  OdString entryName() const override { return current().m_key; }

  OdDbObjectPtr openObjectInMode(OdDb::OpenMode mode) const override {
    if (atEnd())
      return OdDbObjectPtr();
    return current().m_val.openObjectOrNull(mode);
  }

  OdDbObjectId entryId() const override {
    if (atEnd())
      return OdDbObjectId();
    return current().m_val;
  }

  // Dead entries are searched too, so the walk can be placed on an erased object's entry. When the
  // id is not found the position stays as it was.
  bool seekToId(const OdDbObjectId& id) override {
    const OdUInt32 total = count();
    for (OdUInt32 i = 0; i < total; ++i) {
      if (itemAt(i).m_val == id) {
        m_position = i;
        return true;
      }
    }
    return false;
  }

private:
  OdUInt32 count() const {
    // The item count includes holes, whose null ids isLive rejects, so skipDead keeps them out of
    // a walk in order of addition.
    return kNameOrder ? m_impl->m_sortedItems.length() : m_impl->m_items.length();
  }
  const OdDbDictItem& itemAt(OdUInt32 position) const {
    return m_impl->m_items[kNameOrder ? m_impl->m_sortedItems[position] : position];
  }
  // OdError 28 past the end, like the arrays.
  const OdDbDictItem& current() const { return itemAt(m_position); }
  bool isLive(OdUInt32 position) const {
    const OdDbObjectId& id = itemAt(position).m_val;
    return !id.isNull() && !id.isErased();
  }
  void skipDead() {
    if (!m_skipErased)
      return;
    while (m_position < count() && !isLive(m_position))
      ++m_position;
  }

  // The owning reference that keeps m_impl valid; m_impl itself is a plain borrowed pointer.
  OdSmartPtr<OdDbDictionary> m_dictionary;
  OdDbDictionaryImpl* m_impl;
  OdUInt32 m_position = 0;
  bool m_skipErased;
};

} // namespace

// OdDbDictionaryIterator

OD_RX_DEFINE_CLASS(OdDbDictionaryIterator, OdRxIterator, nullptr)

void OdDbDictionaryIterator::registerClass() {
  rxInit();
}

void OdDbDictionaryIterator::unregisterClass() {
  rxUninit();
}

OdRxObjectPtr OdDbDictionaryIterator::object() const {
  return openedObject();
}

// OdDbDictionaryImpl

OdDbDictionaryImpl* OdDbDictionaryImpl::getImpl(const OdDbDictionary* dictionary) {
  // The cast is unchecked: it relies on every dictionary having been built with an
  // OdDbDictionaryImpl.
  return static_cast<OdDbDictionaryImpl*>(OdDbObjectImpl::getImpl(dictionary));
}

OdString OdDbDictionaryImpl::anonymousName(const OdString& name) {
  // Only a name starting with an asterisk is replaced. With the counter at 4 the result is "*A5".
  // Each such call uses up a number, even if the caller then does not store the name.
  if (name.isEmpty() || name.charAt(0) != u'*')
    return name;
  OdString result;
  result.format(u"*A%d", ++m_anonymousCounter);
  return result;
}

void OdDbDictionaryImpl::makeHole(OdUInt32 item) {
  // An item that is not in the index is simply emptied.
  OdUInt32 indexPosition = 0;
  if (indexOfItem(item, indexPosition))
    m_sortedItems.removeAt(indexPosition);
  // The item is cleared but not taken out of the array. Removing item 1 of 0, 1 and 2 would turn 2
  // into 1 and make the index point at the wrong entries.
  OdDbDictItem& entry = m_items[item];
  entry.m_key.makeEmpty();
  entry.m_val.setNull();
}

// OdDbDictionary

OD_RX_DEFINE_CLASS(OdDbDictionary, OdDbObject, &OdDbDictionary::pseudoConstructor,
                   oddbCoreClassInfo(u"OdDbDictionary"))

void OdDbDictionary::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbDictionary, OdDbDictionaryImpl)

OdDbDictionaryImpl* OdDbDictionary::dictImpl() const {
  return static_cast<OdDbDictionaryImpl*>(m_pImpl);
}

OdUInt32 OdDbDictionary::numEntries() const {
  requireOpenForRead();
  // Counts the index, so holes are left out, while entries whose objects are erased but still
  // listed are included.
  return dictImpl()->m_sortedItems.length();
}

OdDbObjectId OdDbDictionary::getEntryId(const OdString& name, OdResult* status) const {
  requireOpenForRead();
  OdDbDictionaryImpl* impl = dictImpl();
  OdUInt32 position = 0;
  // The position is one in the index; the item number has to be read from there before the id can
  // be.
  if (impl->find(name, position)) {
    if (status)
      *status = eOk;
    return impl->m_items[impl->m_sortedItems[position]].m_val;
  }
  if (status)
    *status = eKeyNotFound;
  return OdDbObjectId();
}

bool OdDbDictionary::hasEntryNamed(const OdString& name) const {
  requireOpenForRead();
  OdUInt32 position = 0;
  return dictImpl()->find(name, position);
}

OdDbObjectPtr OdDbDictionary::openEntryByName(const OdString& name, OdDb::OpenMode mode) const {
  const OdDbObjectId id = getEntryId(name);
  if (id.isNull())
    return OdDbObjectPtr();
  return id.openObjectOrNull(mode);
}

bool OdDbDictionary::hasEntryWithId(const OdDbObjectId& id) const {
  requireOpenForRead();
  OdUInt32 position = 0;
  return findIndexedId(dictImpl(), id, position);
}

OdString OdDbDictionary::nameOfEntry(const OdDbObjectId& id) const {
  requireOpenForRead();
  // Goes through the items, so of several names for one id the one added first is returned,
  // whereas the searches through the index find the first in name order.
  for (const OdDbDictItem& item : dictImpl()->m_items) {
    if (item.m_val == id)
      return item.m_key;
  }
  return OdString();
}

OdDbDictionaryIteratorPtr OdDbDictionary::newEntryIterator(OdInt32 kind) const {
  requireOpenForRead();
  if (kind == kDictSorted) {
    // The iterator reads the index as it stands and never sorts it, so this has to happen before
    // it is created.
    dictImpl()->sort();
    return OdRxObjectImpl<DictionaryIteratorImpl<true>, OdDbDictionaryIterator>::createObject(this,
                                                                                              true);
  }
  // Every other kind walks in order of addition.
  return OdRxObjectImpl<DictionaryIteratorImpl<false>, OdDbDictionaryIterator>::createObject(this,
                                                                                             true);
}

bool OdDbDictionary::isTreatElementsAsHard() const {
  requireOpenForRead();
  return dictImpl()->isHard();
}

OdDbObjectId OdDbDictionary::setEntry(const OdString& name, OdDbObject* object) {
  if (!object)
    throw OdError(eNullEntityPointer);
  // Write access is made sure of before the object is touched, but the dictionary is not marked
  // modified until the change itself is about to be made.
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/false);
  OdDbDictionaryImpl* impl = dictImpl();

  OdDbObjectId id = OdDbObjectImpl::getImpl(object)->objectId();
  if (!id.isNull()) {
    // An object that already has an id is only given this dictionary as its owner; one without is
    // added to the dictionary's database first, as the entry can store nothing but an id.
    object->setOwnerId(impl->objectId());
  } else {
    if (!impl->database())
      throw OdError(eObjectNotInDatabase);
    id = impl->database()->addObject(object, impl->objectId());
  }

  // An empty name is treated as "*" and so receives a generated one.
  const OdString key = impl->anonymousName(name.isEmpty() ? OdString(u"*") : name);

  if (OdDbDatabase* database = impl->database())
    OdDbDatabaseImpl::getImpl(database)->setLinksChanged();
  // Asked for again because adding the object may have filed a record of its own, and the
  // dictionary's record has to start after it.
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);

  OdUInt32 position = 0;
  if (impl->find(key, position)) {
    const OdUInt32 item = impl->m_sortedItems[position];
    const OdDbObjectId oldId = impl->m_items[item].m_val;
    // Setting the same id again changes nothing and leaves no record.
    if (oldId != id) {
      if (OdDbUndoFiler* filer = startUndoRecord(this, impl, kUndoReplace)) {
        // The key as stored is filed, which may differ in case from the name passed in.
        filer->writeString(impl->m_items[item].m_key);
        filer->writeSoftPointerId(oldId);
      }
      // Stored before the old object is erased. The erase comes back through onErased, which
      // searches for the old id and would remove this entry if it still held it.
      impl->m_items[item].m_val = id;
      if (OdDbObjectPtr oldObject = oldId.openObjectOrNull(OdDb::kForWrite))
        oldObject->erase();
      // The old object's erase notification looks for the old id only; store again all the same.
      impl->m_items[item].m_val = id;
    }
  } else {
    if (OdDbUndoFiler* filer = startUndoRecord(this, impl, kUndoAdd))
      filer->writeString(key);
    appendEntry(impl, key, id, position);
  }

  // The reactor is how the dictionary hears of the object's erasure. Without an id of its own it
  // cannot be registered yet; handleClose adds the reactors of a new dictionary's entries later.
  if (!impl->objectId().isNull())
    object->addPersistentReactor(impl->objectId());
  return id;
}

void OdDbDictionary::setNewEntries(const OdString* names, OdDbObjectPtr* objects, OdUInt32 count,
                                   OdDbObjectId* ids) {
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/false);
  OdDbDictionaryImpl* impl = dictImpl();
  OdDbDatabase* database = impl->database();
  const OdDbObjectId self = impl->objectId();
  // A paged database may page a closed object out: the objects are set one by one there.
  const bool direct =
      database && !self.isNull() && !OdDbDatabaseImpl::getImpl(database)->objectPager();
  // Room for the whole batch is reserved once, so the appends and index insertions below do not
  // reallocate step by step.
  if (direct) {
    OdDbDatabaseImpl::getImpl(database)->setLinksChanged();
    if (impl->m_items.physicalLength() < impl->m_items.length() + count)
      impl->m_items.setCapacity(impl->m_items.length() + count);
    if (impl->m_sortedItems.physicalLength() < impl->m_sortedItems.length() + count)
      impl->m_sortedItems.setCapacity(impl->m_sortedItems.length() + count);
  }
  OdRxClass* recordedClass = nullptr;
  for (OdUInt32 i = 0; i < count; ++i) {
    OdDbObjectPtr& object = objects[i];
    const OdString& name = names[i];
    OdUInt32 position = 0;
    // Anything out of the ordinary goes through setEntry: null objects, objects that already have
    // an id, generated names and names already present. The search must stay last in the
    // condition, because the code after the block uses the position it fills in.
    if (!direct || object.isNull() || !OdDbObjectImpl::getImpl(object)->objectId().isNull() ||
        name.isEmpty() || name.charAt(0) == u'*' || findFromEnd(impl, name, position)) {
      // A null object ends here in setEntry's exception; the entries set before it stay.
      const OdDbObjectId id = setEntry(name, object.get());
      object.release();
      if (ids)
        ids[i] = id;
      continue;
    }
    // Kept as a plain pointer, since the smart pointer is released before the reactor is added.
    OdDbObject* added = object.get();
    OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(added);
    // Objects of one class (a proxy stands for another) record it once.
    OdRxClass* objectClass = objectImpl->isProxy() ? nullptr : added->getRxClass();
    // For classes A, A, B the first and third objects take the full addObject and the second the
    // shorter call. A proxy has no class here, so it takes the full call and so does the object
    // after it.
    const OdDbObjectId id = objectClass && objectClass == recordedClass
                                ? OdDbDatabaseImpl::addObjectOfRecordedClass(database, added, self)
                                : database->addObject(added, self);
    recordedClass = objectClass;
    // The add may have written the object's own undo record: the dictionary's follows anew.
    requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
    if (OdDbUndoFiler* filer = startUndoRecord(this, impl, kUndoAdd))
      filer->writeString(name);
    appendEntry(impl, name, id, position);
    // The stub holds the object: it stays alive after the release.
    object.release();
    // Whether the object is still open can be told only after the release above.
    if (objectImpl->isOpen()) {
      // Held open elsewhere (a transaction, another pointer): the reactor as setEntry adds it.
      added->addPersistentReactor(self);
    } else {
      // A closed object gets the reactor written straight into its list, without being opened for
      // write just for that.
      objectImpl->m_persistentReactors.append(self);
    }
    if (ids)
      ids[i] = id;
  }
}

// Only the entry goes: the object is not erased here. The returned id is null when the name is not
// found.
OdDbObjectId OdDbDictionary::removeEntryByName(const OdString& name) {
  requireOpenForWrite(/*recordFullUndo=*/false);
  OdDbDictionaryImpl* impl = dictImpl();
  OdUInt32 position = 0;
  if (!impl->find(name, position))
    return OdDbObjectId();
  const OdDbObjectId id = impl->m_items[impl->m_sortedItems[position]].m_val;
  removeIndexed(this, impl, position);
  return id;
}

void OdDbDictionary::removeEntryById(const OdDbObjectId& id) {
  requireOpenForWrite(/*recordFullUndo=*/false);
  OdDbDictionaryImpl* impl = dictImpl();
  OdUInt32 position = 0;
  // Removes one entry at most; an id held under several names keeps the others.
  if (findIndexedId(impl, id, position))
    removeIndexed(this, impl, position);
}

bool OdDbDictionary::renameEntry(const OdString& oldName, const OdString& newName) {
  // Refused before write access is asked for, so a rejected call leaves the dictionary untouched.
  if (newName.isEmpty())
    return false;
  requireOpenForWrite(/*recordFullUndo=*/false);
  OdDbDictionaryImpl* impl = dictImpl();
  const OdString newKey = impl->anonymousName(newName);

  OdUInt32 oldPosition = 0;
  if (!impl->find(oldName, oldPosition))
    return false;
  const OdUInt32 item = impl->m_sortedItems[oldPosition];
  // The old entry leaves the index before the new name is looked up, so a change of case alone
  // does not collide with itself. It also makes the found position fit the shortened index:
  // renaming A to D among A, B and C searches B and C and gives position 2.
  impl->m_sortedItems.removeAt(oldPosition);
  OdUInt32 newPosition = 0;
  if (impl->find(newKey, newPosition)) {
    // The new name is taken, so the index slot is put back where it was. Neither key nor id has
    // changed yet.
    impl->m_sortedItems.insertAt(oldPosition, item);
    return false;
  }
  // Only the index slot moves; the item keeps its number and so its place in the order of
  // addition.
  impl->m_sortedItems.insertAt(newPosition, item);
  const OdString storedOldName = impl->m_items[item].m_key;
  impl->m_items[item].m_key = newKey;

  // Both names are filed, so undo can rename in the opposite direction.
  if (OdDbUndoFiler* filer = startUndoRecord(this, impl, kUndoRename)) {
    filer->writeString(storedOldName);
    filer->writeString(newKey);
  }
  return true;
}

void OdDbDictionary::setHardOwnership(bool hard) {
  // There is no partial opcode for this flag, so the access is not limited to partial recording as
  // in the entry methods.
  requireOpenForWrite();
  OdDbDictionaryImpl* impl = dictImpl();
  // Only the one bit is changed, as the same field also carries the unrecorded-change flag.
  if (hard)
    impl->m_dictFlags |= OdDbDictionaryImpl::kTreatAsHard;
  else
    impl->m_dictFlags &= static_cast<OdUInt8>(~OdDbDictionaryImpl::kTreatAsHard);
}

OdInt32 OdDbDictionary::getDuplicateRecordCloning() const {
  return dictImpl()->m_mergeStyle;
}

void OdDbDictionary::setDuplicateRecordCloning(OdInt32 mergeStyle) {
  dictImpl()->m_mergeStyle = mergeStyle;
}

void OdDbDictionary::handleClose() {
  OdDbObject::handleClose();
  OdDbDictionaryImpl* impl = dictImpl();
  // Only a new dictionary that has an id needs this pass. It is skipped while undo, a pending
  // clone or loading is at work on it.
  if (!impl->isNewObject() || impl->objectId().isNull() || impl->isUndoing() ||
      impl->hasFlag(OdDbObjectImpl::kClonePending))
    return;
  if (OdDbDatabase* database = impl->database(); database && OdDbDatabaseImpl::isLoading(database))
    return;

  OdDbObjectIdArray erasedIds;
  // The walk uses its own array, because opening the entries for write can lead back into the
  // dictionary.
  const OdDbDictionaryImpl::ItemArray items = impl->m_items;
  for (const OdDbDictItem& item : items) {
    if (item.m_val.isNull())
      continue; // a hole
    if (item.m_val.isErased()) {
      // Only collected here; the entries are removed after the walk.
      erasedIds.append(item.m_val);
      continue;
    }
    if (OdDbObjectPtr entry = item.m_val.openObjectOrNull(OdDb::kForWrite))
      entry->addPersistentReactor(impl->objectId());
  }
  for (const OdDbObjectId& id : erasedIds) {
    OdUInt32 position = 0;
    // Searched anew each time, since every removal shifts the index positions behind it.
    if (findIndexedId(impl, id, position)) {
      requireOpenForWrite(/*recordFullUndo=*/false);
      removeIndexed(this, impl, position);
    }
  }
}

void OdDbDictionary::applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) {
  // Records of other classes belong to the base, so nothing may be read from the filer before this
  // test.
  if (classObj != OdDbDictionary::classDescriptor()) {
    OdDbObject::applyPartialUndo(undoFiler, classObj);
    return;
  }
  OdDbDictionaryImpl* impl = dictImpl();
  switch (undoFiler->readInt16()) {
  case kUndoAdd: {
    const OdString name = undoFiler->readString();
    // The add appended its item; taking it off again, rather than leaving a hole, gives back the
    // entries as they were before it.
    OdUInt32 position = 0;
    // Tested before the removal, which takes the entry out of the index. With three items the
    // entry must be number 2, as 2 + 1 equals 3; an earlier item has to stay as a hole so that
    // later numbers hold.
    const bool appended =
        impl->find(name, position) && impl->m_sortedItems[position] + 1 == impl->m_items.length();
    // Goes through the normal removal, so the undo of an add files a removal for redo.
    removeEntryByName(name);
    if (appended)
      impl->m_items.removeAt(impl->m_items.length() - 1);
    break;
  }
  case kUndoReplace: {
    const OdString name = undoFiler->readString();
    const OdDbObjectId oldId = undoFiler->readSoftPointerId();
    OdDbObjectPtr oldObject;
    // The last argument admits erased objects: the replacement erased the old object, and it may
    // still be so at this point.
    const OdResult opened = oldId.openObjectWithResult(oldObject, OdDb::kForWrite, true);
    if (opened == eOk) {
      // Replaces in the other direction, which files the inverse record and erases the object that
      // had taken the entry.
      setEntry(name, oldObject);
      break;
    }
    // An entry whose object a damaged file did not give names that id again.
    if (opened != eObjectWasPermanentlyErased)
      throw OdError_WithId(opened, oldId);
    requireOpenForWrite(/*recordFullUndo=*/false);
    OdUInt32 position = 0;
    if (impl->find(name, position))
      impl->m_items[impl->m_sortedItems[position]].m_val = oldId;
    break;
  }
  case kUndoRemove: {
    const OdString name = undoFiler->readString();
    const OdDbObjectId id = undoFiler->readSoftPointerId();
    // All four operands are read before anything is changed or thrown, in the order in which
    // removeIndexed wrote them.
    const OdUInt32 item = static_cast<OdUInt32>(undoFiler->readInt32());
    const OdUInt32 indexPosition = static_cast<OdUInt32>(undoFiler->readInt32());
    requireOpenForWrite(/*recordFullUndo=*/false);
    // An item taken off the end by the undo of its add comes back there.
    if (item == impl->m_items.length())
      impl->m_items.append(OdDbDictItem());
    // The item must be an existing hole or the one just appended; a greater number would leave a
    // gap in the array.
    if (item >= impl->m_items.length())
      throw OdError_InvalidIndex();
    // The inverse of a removal is an add, so that is what is filed for redo.
    if (OdDbUndoFiler* filer = startUndoRecord(this, impl, kUndoAdd))
      filer->writeString(name);
    OdDbDictItem& entry = impl->m_items[item];
    entry.m_key = name;
    entry.m_val = id;
    // After a change that left no record the index positions may have moved: append and sort
    // again on the next lookup.
    if ((impl->m_dictFlags & OdDbDictionaryImpl::kUnrecordedChange) != 0 ||
        indexPosition > impl->m_sortedItems.length()) {
      impl->m_sortedItems.append(item);
      impl->m_sorted = false;
    } else {
      // The entry returns to its exact slot: with an index of 0 and 2, putting item 1 back at
      // position 1 gives 0, 1, 2, and no new sort is needed.
      impl->m_sortedItems.insertAt(indexPosition, item);
    }
    break;
  }
  case kUndoRename: {
    const OdString oldName = undoFiler->readString();
    const OdString newName = undoFiler->readString();
    // The names are swapped, so the entry gets its old name back and the inverse rename is
    // recorded.
    renameEntry(newName, oldName);
    break;
  }
  default:
    break;
  }
}

void OdDbDictionary::onErased(const OdDbObject* object, bool erasing) {
  // Bringing an object back does not bring back its entry. While the object is being undone
  // nothing is removed either, because the dictionary's own records restore its entries.
  if (!erasing || object->isUndoing())
    return;
  requireOpenForNotify();
  requireOpenForWrite(/*recordFullUndo=*/false);
  OdDbDictionaryImpl* impl = dictImpl();
  OdUInt32 position = 0;
  // An entry that no longer holds the id, as during a replacement in setEntry, is not found and
  // stays.
  if (findIndexedId(impl, OdDbObjectImpl::getImpl(object)->objectId(), position))
    removeIndexed(this, impl, position);
}

void OdDbDictionary::onGoodbye(const OdDbObject*) {
  requireOpenForNotify();
}

// A dictionary that cannot be opened in the given mode gives an exception, not a null pointer.
OdDbDictionaryPtr oddbOpenNamedObjects(const OdDbDatabase* database, OdDb::OpenMode mode) {
  return OdDbDictionary::castChecked(
      database->getNamedObjectsDictionaryId().openObjectOrThrow(mode));
}
