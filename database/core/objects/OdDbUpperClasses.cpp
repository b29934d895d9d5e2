/*
 * Creates objects of classes that the database layer knows only through abstract bases, and
 * supplies default bodies for the id mapping and the clone filer. Each createObject for a style, a
 * material or a mapping looks its class up by name in the runtime class dictionary, has it make an
 * instance and checks the result with a dynamic cast. The class must be registered before such a
 * call, which throws otherwise. The clone filers come from the id mapping instead, and its answer
 * is checked before it is handed on.
 */
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbMaterialBase.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/objects/OdDbVisualStyleBase.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

// The class registered under `className`; OdError 254 while there is none.
OdRxClass* registeredClass(const OdChar* className) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  auto* objectClass = static_cast<OdRxClass*>(classes->getByKey(OdString(className)).get());
  if (!objectClass)
    throw OdError(eNotInitializedYet);
  return objectClass;
}

// A new object of the class, as T.
template <class T>
OdSmartPtr<T> createOfClass(OdRxClass* objectClass) {
  // Holds the instance while it is cast and until the returned smart pointer has been built; with
  // a bare pointer a failed cast would leak it.
  const OdRxObjectPtr created = objectClass->createInstance();
  auto* object = dynamic_cast<T*>(created.get());
  if (!object)
    throw OdError_NotThatKindOfClass(objectClass, OdDbObject::classDescriptor());
  return OdSmartPtr<T>(object);
}

// A new object of the class registered under `className`, as T.
template <class T>
OdSmartPtr<T> createByClassName(const OdChar* className) {
  return createOfClass<T>(registeredClass(className));
}

} // namespace

OdSmartPtr<OdDbMlineStyleBase> OdDbMlineStyleBase::createObject() {
  return createByClassName<OdDbMlineStyleBase>(u"AcDbMlineStyle");
}

OdSmartPtr<OdDbMaterialBase> OdDbMaterialBase::createObject() {
  return createByClassName<OdDbMaterialBase>(u"AcDbMaterial");
}

OdSmartPtr<OdDbVisualStyleBase> OdDbVisualStyleBase::createObject() {
  return createByClassName<OdDbVisualStyleBase>(u"AcDbVisualStyle");
}

void OdDbVisualStyleBase::createObjects(OdSmartPtr<OdDbVisualStyleBase>* styles, OdUInt32 count) {
  // A count of 0 returns before the look-up, so it does not throw even while the class is
  // unregistered.
  if (count == 0)
    return;
  OdRxClass* styleClass = registeredClass(u"AcDbVisualStyle");
  for (OdUInt32 i = 0; i < count; ++i)
    styles[i] = createOfClass<OdDbVisualStyleBase>(styleClass);
}

// Does the look-up and the cast itself: the shared helper names OdDbObject in its error, while a
// failure here is reported against OdRxObject.
OdSmartPtr<OdDbIdMapping> OdDbIdMapping::createObject() {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  auto* mappingClass = static_cast<OdRxClass*>(classes->getByKey(OdString(u"OdDbIdMapping")).get());
  if (!mappingClass)
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr created = mappingClass->createInstance();
  auto* mapping = dynamic_cast<OdDbIdMapping*>(created.get());
  if (!mapping)
    throw OdError_NotThatKindOfClass(mappingClass, OdRxObject::classDescriptor());
  return OdSmartPtr<OdDbIdMapping>(mapping);
}

OdDbIdMappingIterPtr OdDbIdMapping::newIterator() {
  odrxThrowNotApplicable();
}

void OdDbIdMapping::setDestinationDatabase(OdDbDatabase*) {
  odrxThrowNotApplicable();
}

void OdDbIdMapping::setSourceDatabase(OdDbDatabase*) {
  odrxThrowNotApplicable();
}

OdInt32 oddbCloneContextOf(const OdDbDwgFiler* filer) {
  // A null filer fails the cast as well, so it gives -1 like a filer of another kind.
  if (const auto* cloneFiler = dynamic_cast<const OdDbDeepCloneFiler*>(filer))
    return cloneFiler->idMapping().cloneContext();
  return -1;
}

void OdDbIdMapping::setCloneContext(OdInt32) {
  odrxThrowNotApplicable();
}

void OdDbIdMapping::setDuplicateRecordPolicy(OdInt32) {
  odrxThrowNotApplicable();
}

void OdDbIdMapping::setXrefBlockId(const OdDbObjectId&) {
  odrxThrowNotApplicable();
}

bool OdDbIdMapping::remove(const OdDbObjectId&) {
  odrxThrowNotApplicable();
}

OD_RX_DEFINE_CLASS(OdDbDatabaseSummaryInfo, OdRxObject, nullptr)

bool OdDbDeepCloneFiler::nextQueued(OdDbObjectId&) {
  return false;
}

OdDbDeepCloneFilerPtr OdDbDeepCloneFiler::createObject(OdDbIdMapping& idMapping) {
  OdDbDeepCloneFilerPtr filer = idMapping.newDeepCloneFiler();
  // Goes by the type the filer reports, so a filer that derives from OdDbDeepCloneFiler but
  // reports another type is refused.
  if (filer.isNull() || filer->filerType() != OdDb::kDeepCloneFiler)
    throw OdError(eNotThatKindOfClass);
  return filer;
}

OdDbWblockCloneFilerPtr OdDbWblockCloneFiler::createObject(OdDbIdMapping& idMapping) {
  const OdDbDeepCloneFilerPtr filer = idMapping.newWblockCloneFiler();
  auto* wblock = dynamic_cast<OdDbWblockCloneFiler*>(filer.get());
  if (!wblock)
    throw OdError(eNotThatKindOfClass);
  return OdDbWblockCloneFilerPtr(wblock);
}
