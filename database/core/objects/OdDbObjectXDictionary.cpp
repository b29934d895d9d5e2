// The extension dictionary of database objects: an OdDbDictionary owned by the object, holding
// per-object data under names.

#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/core/xrecords/OdDbXrecordImpl.h"
#include "runtime/objects/OdError.h"

OdDbObjectId OdDbObject::extensionDictionary() const {
  const OdDbObjectImpl* impl = requireOpenForRead();
  if (!impl->isResident())
    return OdDbObjectId();
  const OdDbObjectId id = impl->extensionDictionary();
  return id.isNull() || id.isErased() ? OdDbObjectId() : id;
}

void OdDbObject::createExtensionDictionary() {
  OdDbObjectImpl* impl = requireOpenForRead();
  if (!impl->isResident())
    throw OdError(eNoDatabase);
  const OdDbObjectId current = impl->extensionDictionary();
  OdSmartPtr<OdDbDictionary> dictionary;
  // An id that names an object of another class (in a damaged file) names no dictionary: a new
  // one is made, and that object is left as it is. A proxy may stand for a damaged dictionary:
  // it stays.
  const OdDbObjectPtr held =
      current.isValid() ? current.openObjectOrNull(OdDb::kForRead, true) : OdDbObjectPtr();
  const bool otherClass = !held.isNull() && !dynamic_cast<OdDbDictionary*>(held.get()) &&
                          !OdDbObjectImpl::getImpl(held.get())->isProxy();
  if (!otherClass && !current.isNull() && current.isErased() && current.isValid()) {
    // An erased dictionary comes back under its own id, empty.
    OdDbObjectPtr object = current.openObjectOrThrow(OdDb::kForWrite, true);
    dictionary = dynamic_cast<OdDbDictionary*>(object.get());
    if (!dictionary)
      throw OdError_WithId(eNotThatKindOfClass, current);
    dictionary->erase(false);
    OdArray<OdString> names;
    for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(OdDbDictionary::kDictCollated);
         !it->atEnd(); it->advance())
      names.append(it->entryName());
    for (const OdString& name : names)
      dictionary->removeEntryByName(name);
  } else if (otherClass || current.isNull() || current.isErased()) {
    const bool graphics = impl->hasFlag(OdDbObjectImpl::kModifiedGraphics);
    requireOpenForWrite();
    const OdRxObjectPtr created = OdDbDictionary::pseudoConstructor();
    dictionary = static_cast<OdDbDictionary*>(created.get());
    const OdDbObjectId id = impl->database()->addObject(dictionary, impl->objectId());
    impl->setExtensionDictionary(id);
    impl->setFlags(OdDbObjectImpl::kModifiedGraphics, graphics);
  } else {
    return;
  }
  dictionary->setTreatElementsAsHard(true);
}

bool OdDbObject::eraseEmptyExtensionDictionary() {
  const OdDbObjectImpl* impl = requireOpenForRead();
  if (!impl->isResident())
    return true;
  OdDbObjectPtr object = impl->extensionDictionary().openObjectOrNull(OdDb::kForRead);
  OdSmartPtr<OdDbDictionary> dictionary = dynamic_cast<OdDbDictionary*>(object.get());
  if (!dictionary)
    return true;
  if (dictionary->numEntries() != 0)
    return false;
  dictionary->upgradeToWrite();
  dictionary->erase();
  return true;
}

OdSmartPtr<OdDbXrecord> OdDbObject::openOrCreateExtensionXrecord(const OdString& name,
                                                                 OdInt32 mergeStyle) {
  requireOpenForRead();
  OdArray<OdString> keys;
  keys.append(name);
  return oddbWalkXrecordPath(this, keys, /*create=*/true, mergeStyle,
                             OdDbXrecordPathRules::kStyleExisting);
}
