/*
 * Stores the context data of an object, files it as DWG and DXF, and turns a stored scale id into
 * an annotation-scale context. The public classes hold no fields of their own here: they cast the
 * implementation object and work on that. DWG traffic runs from the public object through a
 * virtual context hook into the implementation's own virtual functions, so a derived
 * implementation adds its fields after the common ones. The scale id is what gets filed and the
 * cached context is derived from it, so code that changes the id also replaces or drops the cache.
 */
#include "database/core/contexts/OdDbObjectContextData.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbObjectContextDataImpl.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

OD_DB_DEFINE_CLASS(OdDbObjectContextData, OdDbObject)
OD_RX_DEFINE_CLASS(OdDbAnnotScaleObjectContextData, OdDbObjectContextData,
                   &OdDbAnnotScaleObjectContextData::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 0, .proxyFlags = 1153,
                   .dxfName = u"ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS",
                   .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbAnnotScaleObjectContextData")

void OdDbAnnotScaleObjectContextData::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

// Pairs the class with its implementation type, which the unchecked casts below depend on.
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbAnnotScaleObjectContextData,
                                OdDbAnnotScaleObjectContextDataImpl)

namespace {

const OdChar kContextDataSubclass[] = u"AcDbObjectContextData";
const OdChar kAnnotScaleSubclass[] = u"AcDbAnnotScaleObjectContextData";

// The cast is not checked; it holds only while each context data class is constructed with an
// implementation from this family.
OdDbObjectContextDataImpl* dataImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbObjectContextDataImpl*>(impl);
}

OdDbAnnotScaleObjectContextDataImpl* scaleDataImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbAnnotScaleObjectContextDataImpl*>(impl);
}

} // namespace

bool OdDbObjectContextData::isDefaultContext() const {
  return dataImpl(requireOpenForRead())->m_bDefault;
}

void OdDbObjectContextData::setIsDefaultContext(bool isDefault) {
  // The gate comes before the assignment, so an object not open for write keeps its flag.
  requireOpenForWrite();
  dataImpl(m_pImpl)->m_bDefault = isDefault;
}

OdResult OdDbObjectContextData::readContextDwgFields(OdDbDwgFiler* filer) {
  // The implementation's function is virtual: for annotation-scale data this one call reads the
  // common fields and then the scale id.
  return dataImpl(m_pImpl)->readDwgFields(filer);
}

void OdDbObjectContextData::writeContextDwgFields(OdDbDwgFiler* filer) const {
  dataImpl(m_pImpl)->writeDwgFields(filer);
}

OdDbObjectContextPtr OdDbObjectContextData::context() const {
  return OdDbObjectContextPtr();
}

bool OdDbObjectContextData::matchesContext(const OdDbObjectContext&) const {
  return false;
}

void OdDbObjectContextData::setContext(const OdDbObjectContext*) {}

void OdDbObjectContextData::releaseCachedContext() {}

OdResult OdDbObjectContextData::getScale(double&) const {
  return eNotApplicable;
}

OdResult OdDbObjectContextData::readDwgFields(OdDbDwgFiler* filer) {
  // The base fields come first in the stream, so when they fail the filer is not at the context
  // fields and nothing more is read.
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  return readContextDwgFields(filer);
}

void OdDbObjectContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  writeContextDwgFields(filer);
}

OdResult OdDbObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kContextDataSubclass)))
    return eOk;
  OdDbObjectContextDataImpl* impl = dataImpl(m_pImpl);
  // Groups may come in any order, and one that is absent leaves its field as it was. The loop runs
  // to the end of the subclass, which lets a derived reader look for its own marker next.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 70:
      impl->m_classVersion = filer->readInt16();
      break;
    case 290:
      impl->m_bDefault = filer->readBool();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  // The function is const, but the implementation it points to is not, so the adjusted version
  // stays in the object. Version 3 written above kAC1021 becomes 4, and a later write for an older
  // release brings it back to 3; a version of 2 stays 2 for the older release.
  OdDbObjectContextDataImpl* impl = dataImpl(m_pImpl);
  // Releases before the 2010 development release know the versions up to 3.
  if (filer->dwgVersion() > OdDb::kAC1021)
    impl->m_classVersion = 4;
  else if (impl->m_classVersion > 3)
    impl->m_classVersion = 3;
  filer->writeSubclassMarker(OdString(kContextDataSubclass));
  filer->writeInt16(70, impl->m_classVersion);
  filer->writeBool(290, impl->m_bDefault);
}

OdDbObjectContextPtr OdDbAnnotScaleObjectContextData::context() const {
  OdDbAnnotScaleObjectContextDataImpl* impl = scaleDataImpl(requireOpenForRead());
  // A null result is not remembered as such: while the id opens nothing or the collection lacks
  // the context, each call tries to resolve it again.
  if (impl->m_pCachedContext.isNull()) {
    bool found = false;
    impl->m_pCachedContext = impl->resolveContext(found);
  }
  return impl->m_pCachedContext;
}

bool OdDbAnnotScaleObjectContextData::matchesContext(const OdDbObjectContext& other) const {
  const OdDbObjectContextPtr own = context();
  // Identifiers are compared, not pointers, so two context objects for the same scale match. Data
  // whose own context does not resolve matches nothing.
  return !own.isNull() && own->uniqueIdentifier() == other.uniqueIdentifier();
}

void OdDbAnnotScaleObjectContextData::setContext(const OdDbObjectContext* newContext) {
  OdDbAnnotScaleObjectContextDataImpl* impl = scaleDataImpl(m_pImpl);
  impl->m_pCachedContext = OdDbObjectContextPtr(const_cast<OdDbObjectContext*>(newContext));
  // For an annotation scale the unique identifier is the scale object's id as an integer, so
  // casting it back to a stub gives the id to be filed. A null context clears both the cache and
  // the id.
  impl->m_scaleId = newContext
                        ? OdDbObjectId(reinterpret_cast<OdDbStub*>(newContext->uniqueIdentifier()))
                        : OdDbObjectId();
}

void OdDbAnnotScaleObjectContextData::releaseCachedContext() {
  scaleDataImpl(m_pImpl)->m_pCachedContext.release();
}

OdResult OdDbAnnotScaleObjectContextData::getScale(double& scale) const {
  const OdDbAnnotScaleObjectContextDataImpl* impl = scaleDataImpl(requireOpenForRead());
  // The factor comes from the scale object itself and not from the context, so it is available
  // even when the collection has no context of that name.
  const OdDbObjectPtr object = impl->m_scaleId.openObjectOrNull(OdDb::kForRead);
  if (object.isNull())
    return eNullObjectPointer;
  scale = OdDbScale::castChecked(object.get())->scale();
  return eOk;
}

OdDbObjectId OdDbAnnotScaleObjectContextData::annotationScaleId() const {
  return scaleDataImpl(requireOpenForRead())->m_scaleId;
}

void OdDbAnnotScaleObjectContextData::setAnnotationScaleId(const OdDbObjectId& scaleId) {
  requireOpenForWrite();
  OdDbAnnotScaleObjectContextDataImpl* impl = scaleDataImpl(m_pImpl);
  impl->m_scaleId = scaleId;
  // Without this, context() would go on returning the context of the former scale.
  impl->m_pCachedContext.release();
}

OdResult OdDbAnnotScaleObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  // A missing marker is accepted and leaves the scale id alone, while a marker with nothing behind
  // it is a sequence error.
  if (!filer->atSubclassData(OdString(kAnnotScaleSubclass)))
    return eOk;
  if (filer->atSubclassDataEnd())
    return eBadDxfSequence;
  if (filer->nextItem() != 340) {
    // The group is handed back before failing, so that it is still the next item for whoever reads
    // on.
    filer->pushBackItem();
    return eBadDxfSequence;
  }
  OdDbAnnotScaleObjectContextDataImpl* impl = scaleDataImpl(m_pImpl);
  impl->m_scaleId = filer->readObjectId();
  impl->m_pCachedContext.release();
  return eOk;
}

void OdDbAnnotScaleObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObjectContextData::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kAnnotScaleSubclass));
  filer->writeObjectId(340, scaleDataImpl(m_pImpl)->m_scaleId);
}

OdResult OdDbObjectContextDataImpl::readDwgFields(OdDbDwgFiler* filer) {
  m_classVersion = filer->readInt16();
  m_bDefault = filer->readBool();
  // The flag is in the stream only for filers that are not files, and writeDwgFields tests the
  // same condition; the two must change together or every later field is read out of place. After
  // a file read the flag keeps its previous value.
  if (filer->filerType() != OdDb::kFileFiler)
    m_bTransient = filer->readBool();
  return eOk;
}

void OdDbObjectContextDataImpl::writeDwgFields(OdDbDwgFiler* filer) const {
  filer->writeInt16(m_classVersion);
  filer->writeBool(m_bDefault);
  if (filer->filerType() != OdDb::kFileFiler)
    filer->writeBool(m_bTransient);
}

void OdDbObjectContextDataImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                 OdDb::DwgVersion version) {
  OdDbObjectImpl::decomposeForSave(object, format, version);
  // Releases after R14 need no conversion beyond that of the base.
  if (version > OdDb::kAC1014)
    return;
  const OdDbDatabase* owningDatabase = database();
  const OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  // Only a host that reports SAVEROUNDTRIP off causes the erase; without a database or a host the
  // object is kept.
  if (host && !host->getSAVEROUNDTRIP()) {
    object->erase(true);
    return;
  }
  // DWG keeps the object as it is. A DXF file would carry a proxy of it; until proxies can be
  // made from objects, the object is written as it is there too.
}

OdResult OdDbAnnotScaleObjectContextDataImpl::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObjectContextDataImpl::readDwgFields(filer); result != eOk)
    return result;
  m_scaleId = filer->readHardPointerId();
  // The cached context belongs to the id held before the read, so it is dropped and context()
  // resolves the new one on demand.
  m_pCachedContext.release();
  return eOk;
}

void OdDbAnnotScaleObjectContextDataImpl::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObjectContextDataImpl::writeDwgFields(filer);
  filer->writeHardPointerId(m_scaleId);
}

void OdDbAnnotScaleObjectContextDataImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                                         OdDb::DwgVersion version,
                                                         OdAuditInfo* auditInfo) {
  OdDbObjectContextDataImpl::composeForLoad(object, format, version, auditInfo);
  if (m_scaleId.isNull())
    return;
  bool found = false;
  OdDbObjectContextPtr resolved = resolveContext(found);
  // The cache is replaced only when the id opened a scale. That includes a null result, when the
  // scale exists but the collection has no context of its name; if the id opens nothing, the cache
  // stays as it is.
  if (found)
    m_pCachedContext = resolved;
}

// Goes from the id to the scale object, then by the scale's name to the context in the collection.
// The id alone does not find the context, so the scale name and the context name have to agree.
OdDbObjectContextPtr OdDbAnnotScaleObjectContextDataImpl::resolveContext(bool& found) const {
  found = false;
  const OdDbObjectPtr object = m_scaleId.openObjectOrNull(OdDb::kForRead);
  if (object.isNull())
    return OdDbObjectContextPtr();
  const OdDbScalePtr scale = OdDbScale::castChecked(object.get());
  // Set before the collection is searched: it reports that the scale was opened, not that a
  // context was found, so it can be true beside a null result.
  found = true;
  // The database is taken from the scale id and not from this object, so the lookup happens where
  // the scale lives.
  OdDbDatabase* scaleDatabase = m_scaleId.database();
  const OdDbObjectContextManagerPtr manager =
      scaleDatabase ? scaleDatabase->objectContextManager() : OdDbObjectContextManagerPtr();
  const OdDbObjectContextCollection* collection =
      manager.isNull() ? nullptr
                       : manager->getContextCollection(OdString(kAnnotationScalesCollectionName));
  return collection ? collection->getContext(scale->scaleName()) : OdDbObjectContextPtr();
}
