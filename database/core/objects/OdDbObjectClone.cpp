// Copying and cloning of the object base: copyFromObject through the in-memory copy filer, the
// deep-clone and write-block-clone defaults, and appending a clone to its owner dictionary.

#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectOverrule.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

// A new object of the class; OdError_NotThatKindOfClass when the class makes no database object.
OdDbObjectPtr newObjectOf(OdRxClass* objectClass) {
  // The smart pointer owns the instance from the start, so the instance is released when the cast
  // fails and the throw below leaves the function.
  const OdRxObjectPtr created = objectClass->createInstance();
  OdDbObjectPtr object = OdDbObject::cast(created.get());
  if (object.isNull())
    throw OdError_NotThatKindOfClass(objectClass, OdDbObject::classDescriptor());
  return object;
}

// The database's paper-space block; null while the database has no block table.
OdDbObjectId paperSpaceBlockId(OdDbDatabase* database) {
  if (!database || database->getBlockTableId().isNull())
    return OdDbObjectId();
  return database->getPaperSpaceId();
}

// The copy of the owner when the mapping has one (an owned object cloned after its owner, a
// primary whose owner was mapped to the new one), else the null id: a copy never keeps an owner of
// the source drawing.
OdDbObjectId counterpartOf(const OdDbIdMapping& idMap, const OdDbObjectId& ownerId) {
  // The pair goes in with its key alone and lookup fills in the rest. An entry can be found and
  // still hold a null value, for an object that is queued but not yet cloned; the result is then
  // the null id, the same as for an owner that is not in the mapping.
  OdDbIdPair pair(ownerId);
  return !ownerId.isNull() && idMap.lookup(pair) ? pair.value() : OdDbObjectId();
}

// Looks at the first two characters alone: "*A", "*a7" and "*Abc" match, while "*" and "*U3" do
// not. The length test comes first because it keeps both index accesses in range.
bool startsWithAnonymousPrefix(const OdString& name) {
  return name.length() >= 2 && name.wideChars()[0] == u'*' &&
         (name.wideChars()[1] == u'A' || name.wideChars()[1] == u'a');
}

// The cast gives "%d" the signed type it expects; numbers up to 2147483647 come out unchanged.
OdString decimal(OdUInt32 value) {
  OdString text;
  return text.format(u"%d", static_cast<OdInt32>(value));
}

} // namespace

// Hands the call down the chain of overrules, and the last one calls the object's own
// subDeepClone. It must be the sub method: deepClone would look up the first overrule again and
// the calls would never end.
OdSmartPtr<OdDbObject> OdDbObjectOverrule::deepClone(const OdDbObject* object, OdDbIdMapping& idMap,
                                                     OdDbObject* owner) {
  return m_pNext ? m_pNext->deepClone(object, idMap, owner) : object->subDeepClone(idMap, owner);
}

// Walks the chain in the same way and ends in subWblockClone, for the same reason.
OdSmartPtr<OdDbObject> OdDbObjectOverrule::wblockClone(const OdDbObject* object,
                                                       OdDbIdMapping& idMap, OdDbObject* owner) {
  return m_pNext ? m_pNext->wblockClone(object, idMap, owner)
                 : object->subWblockClone(idMap, owner);
}

// Copies by filing: the source writes itself into an in-memory filer and this object reads that
// data back. The two classes must be identical, since a reader of another class would expect other
// fields than the writer produced; a derived class is refused too.
void OdDbObject::copyFromObject(const OdRxObject* source) {
  if (!source)
    throw OdError(eNullObjectPointer);
  const OdDbObjectPtr sourceObject = OdDbObject::castChecked(source);
  if (sourceObject->getRxClass() != getRxClass())
    throw OdError(eWrongObjectType);
  OdDbObjectImpl* impl = m_pImpl;
  OdDbDatabase* sourceDb = OdDbObjectImpl::getImpl(sourceObject)->database();
  // Refused when both objects have a database and the two differ. If either has none, the copy
  // goes ahead.
  if (sourceDb && impl->database() && sourceDb != impl->database())
    throw OdError(eWrongDatabase);

  const OdSmartPtr<OdDbDwgCopyFilerForClone> filer =
      OdDbDwgCopyFilerForClone::createObject(sourceDb ? sourceDb : impl->database());
  sourceObject->dwgOut(filer.get());
  // A target without a database takes over the source's before it reads, so that code run by dwgIn
  // finds one.
  if (sourceDb && !impl->database())
    impl->m_pDatabase = sourceDb;
  // Writing left the position at the end of the data; without the rewind dwgIn would have nothing
  // to read.
  filer->rewind();
  dwgIn(filer.get());
  OdDbObjectImpl::getImpl(sourceObject)->fireCopied(sourceObject.get(), this);
}

// The first overrule gets the whole request. The object's own subDeepClone then runs when the
// overrules pass the call on to the base version in OdDbObjectOverrule.
OdDbObjectPtr OdDbObject::deepClone(OdDbIdMapping& idMap, OdDbObject* owner) const {
  if (OdDbObjectOverrule* overrule = oddbFirstObjectOverrule(this))
    return overrule->deepClone(this, idMap, owner);
  return subDeepClone(idMap, owner);
}

OdDbObjectPtr OdDbObject::wblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const {
  if (OdDbObjectOverrule* overrule = oddbFirstObjectOverrule(this))
    return overrule->wblockClone(this, idMap, owner);
  return subWblockClone(idMap, owner);
}

// Makes a new object of the same class, adds it to the destination and passes the fields across
// through a deep-clone filer. The owner argument is not used: the owner id comes from the mapping.
// A null result means that the mapping has already dealt with this object, and is not an error.
OdDbObjectPtr OdDbObject::subDeepClone(OdDbIdMapping& idMap, OdDbObject*) const {
  const OdDbObjectImpl* impl = requireOpenForRead();
  OdDbIdPair known(impl->objectId());
  const bool entered = idMap.lookup(known);
  // An entry alone does not stop the clone, for it may be just queued. One that is marked cloned,
  // or that already names a target, does: going on would make a second copy.
  if (entered && (known.isCloned() || !known.value().isNull()))
    return OdDbObjectPtr();
  OdDbDatabase* destination = idMap.destinationDatabase();
  if (!destination)
    throw OdError(eNoDatabase);

  const OdDbObjectPtr clone = newObjectOf(getRxClass());
  OdDbObjectImpl* cloneImpl = OdDbObjectImpl::getImpl(clone);
  // A proxy's run-time class is the proxy class itself, so the class it stands for has to be
  // carried over separately.
  if (impl->isProxy())
    cloneImpl->setProxyOriginalClass(impl->proxyOriginalClass());
  // The clone must be resident before dwgIn runs, because readDwgFields stores the owner and the
  // extension dictionary on resident objects alone.
  destination->addObject(clone);

  const OdDbDeepCloneFilerPtr filer = idMap.newDeepCloneFiler();
  dwgOut(filer.get());
  filer->rewind();
  clone->dwgIn(filer.get());
  // Reading can leave the source's owner id in the clone. It is replaced by the id of the owner's
  // copy, or by null when there is no copy.
  cloneImpl->setOwnerId(counterpartOf(idMap, impl->ownerId()));

  // An object queued as owned keeps its owner-translated flag: its owner comes with it.
  idMap.assign(
      OdDbIdPair(impl->objectId(), cloneImpl->objectId(), true, entered && known.isOwnerXlated()));
  cloneImpl->setFlags(OdDbObjectImpl::kClonePending);
  // The pair has to be in the mapping by now: a queued object looks up the copy of its owner
  // there, and a reference that leads back to this object finds it already cloned.
  filer->processQueue();
  return clone;
}

OdDbObjectPtr OdDbObject::subWblockClone(OdDbIdMapping& idMap, OdDbObject*) const {
  const OdDbObjectImpl* impl = requireOpenForRead();
  // Paper-space objects stay behind when a drawing is written as a block.
  if (idMap.cloneContext() == OdDb::kDcWriteBlock && !impl->ownerId().isNull() &&
      impl->ownerId() == paperSpaceBlockId(impl->database()))
    return OdDbObjectPtr();
  OdDbIdPair known(impl->objectId());
  const bool entered = idMap.lookup(known);
  if (entered && (known.isCloned() || !known.value().isNull()))
    return OdDbObjectPtr();
  OdDbDatabase* destination = idMap.destinationDatabase();
  if (!destination)
    throw OdError(eNoDatabase);

  const OdDbDeepCloneFilerPtr filer = idMap.newWblockCloneFiler();
  // The data is taken before the clone exists, because in a move the source and the clone are one
  // object, which has to be written out before it is changed.
  dwgOut(filer.get());

  OdDbObjectPtr clone;
  if (idMap.cloneContext() == OdDb::kDcMove) {
    // A move makes no second object: this one is opened for write and reads its own data back,
    // translated by the filer where needed.
    clone = const_cast<OdDbObject*>(this);
    clone->upgradeToWrite();
  } else {
    clone = newObjectOf(getRxClass());
    if (impl->isProxy())
      OdDbObjectImpl::getImpl(clone)->setProxyOriginalClass(
          idMap.destinationClass(impl->proxyOriginalClass()));
  }
  OdDbObjectImpl* cloneImpl = OdDbObjectImpl::getImpl(clone);
  // A new object is not resident and is added here. A moved object that already is must not be
  // added twice.
  if (!cloneImpl->isResident())
    destination->addObject(clone);
  filer->rewind();
  clone->dwgIn(filer.get());
  // A moved object keeps the owner that dwgIn left in it; for a real copy the source's owner is
  // replaced, as in subDeepClone.
  if (clone.get() != this)
    cloneImpl->setOwnerId(counterpartOf(idMap, impl->ownerId()));

  cloneImpl->setFlags(OdDbObjectImpl::kClonePending);
  idMap.assign(
      OdDbIdPair(impl->objectId(), cloneImpl->objectId(), true, entered && known.isOwnerXlated()));
  filer->processQueue();
  return clone;
}

// Finds a name for the clone in the owner dictionary and enters it there. The name starts as "*A",
// is replaced by the source's entry name if that is not anonymous, may get the xref block's name
// in front, and is then checked against the entries that exist.
void OdDbObject::appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) {
  const OdDbDictionaryPtr owner = OdDbDictionary::cast(ownerObject);
  if (owner.isNull())
    throw OdError(eInvalidOwnerObject);
  OdDbObjectImpl* impl = m_pImpl;
  removePersistentReactor(impl->ownerId());
  // The clone already has an entry, and a second one would list the same object under two names.
  if (owner->hasEntryWithId(impl->objectId()))
    return;

  OdString name(u"*A");
  const OdDbObjectPtr source = idPair.key().openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  if (!source.isNull()) {
    const OdDbObjectId sourceOwnerId = OdDbObjectImpl::getImpl(source)->ownerId();
    const OdDbDictionaryPtr sourceOwner =
        OdDbDictionary::cast(sourceOwnerId.openObjectOrNull(OdDb::kForRead, true).get());
    const OdString sourceName =
        sourceOwner.isNull() ? OdString() : sourceOwner->nameOfEntry(idPair.key());
    // An unnamed or anonymous source leaves the name at "*A", and the clash test further down then
    // does not apply.
    if (!sourceName.isEmpty() && !startsWithAnonymousPrefix(sourceName)) {
      name = sourceName;
      OdDbIdPair ownerPair(sourceOwnerId);
      idMap.lookup(ownerPair);
      const OdDbObjectId xrefBlock = idMap.xrefBlockId();
      const OdSmartPtr<OdDbSymbolTableRecord> block =
          xrefBlock.isNull() || ownerPair.isCloned()
              ? OdSmartPtr<OdDbSymbolTableRecord>()
              : OdDbSymbolTableRecord::cast(xrefBlock.openObjectOrNull().get());
      if (!block.isNull()) {
        const OdString blockName = block->getName();
        const OdInt32 context = idMap.cloneContext();
        if (context == OdDb::kDcWriteBlock) {
          // Takes the first free number: for block "PLAN" and entry "A" it tries "PLAN$0$A", then
          // "PLAN$1$A" and so on. The loop ends because the dictionary holds a finite number of
          // names.
          for (OdUInt32 n = 0;; ++n) {
            OdString candidate = blockName;
            candidate += u"$";
            candidate += decimal(n);
            candidate += u"$";
            candidate += sourceName;
            if (!owner->hasEntryNamed(candidate)) {
              name = candidate;
              break;
            }
          }
        } else if (context != OdDb::kDcXrefInsert) {
          // With the same names this gives "PLAN|A". In an xref insert the plain name stays.
          name = blockName;
          name += u"|";
          name += sourceName;
        }
      }
    }
  }

  if (name != u"*A" && owner->hasEntryNamed(name)) {
    const OdDbObjectId existing = owner->getEntryId(name);
    idPair.setValue(existing);
    if (idMap.duplicateRecordPolicy() == OdDb::kDrcReplace) {
      // The clone takes over the id of the existing entry, so the dictionary leads to the clone
      // without a new setEntry, and the pair's value set above is the clone's id after the swap.
      swapIdWith(existing);
      addPersistentReactor(owner->objectId());
    } else {
      OdDbDatabase* destination = idMap.destinationDatabase();
      // Under the other policies the existing entry wins. The pair now leads to it and is marked
      // as not cloned, while the clone gets no entry and is placed under the destination
      // database's own id.
      setOwnerId(destination ? OdDbObjectImpl::getImpl(destination)->objectId() : OdDbObjectId());
      idPair.setCloned(false);
    }
    idMap.assign(idPair);
    return;
  }
  // Kept before setEntry, which makes the dictionary the owner. While the dictionary is itself a
  // pending clone, the earlier owner id is put back and just the entry stays.
  const OdDbObjectId previousOwner = impl->ownerId();
  owner->setEntry(name, this);
  if (OdDbObjectImpl::getImpl(owner)->hasFlag(OdDbObjectImpl::kClonePending))
    setOwnerId(previousOwner);
}

OdInt32 OdDbObject::getDuplicateRecordCloning() const {
  return 1;
}
