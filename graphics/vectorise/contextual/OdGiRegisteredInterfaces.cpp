// The descriptors of the interfaces the vectorisation module registers for other subsystems.

#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "graphics/vectorise/contextual/OdGiTransientManager.h"

#include "runtime/objects/RxClass.h"

// These four descriptors have no constructor, so createInstance() on them answers null; an object
// has to come from an implementing class.
OD_RX_DEFINE_CLASS(OdGiTransientManager, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiTransientManagerPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiIndirectEntityAccessor, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiSectionGeometryMap, OdRxObject, nullptr)

// The accessor answers none until an implementation says otherwise.

bool OdGiIndirectEntityAccessor::isBlockReference(const OdGiDrawable*, OdUInt8* isMInsert) const {
  // Cleared although the answer is false, so a caller that reads the value without testing the
  // result finds 0 and not leftover data. The pointer is optional, hence the check.
  if (isMInsert)
    *isMInsert = 0;
  return false;
}

bool OdGiIndirectEntityAccessor::isProxyObject(const OdGiDrawable*) const {
  return false;
}

// Answers 0, the value for extents that are not wholly on one side, and not -2, which would report
// a section that is not live.
OdInt32 OdGiIndirectEntityAccessor::classifyBySection(OdDbStub*, const OdGeExtents3d&) const {
  return 0;
}

bool OdGiIndirectEntityAccessor::isKind(const OdGiDrawable*, Kind) const {
  return false;
}

// Agrees with isKind(), which denies every kind; callers must test the pointer before using the
// data.
OdGiIndirectEntityDataBasePtr OdGiIndirectEntityAccessor::kindData(const OdGiDrawable*,
                                                                   Kind) const {
  return OdGiIndirectEntityDataBasePtr();
}

OdDbStub* OdGiIndirectEntityAccessor::modelSpaceBlockId(OdRxObject*) const {
  return nullptr;
}

OdDbStub* OdGiIndirectEntityAccessor::paperSpaceBlockId(OdRxObject*) const {
  return nullptr;
}

OdDbStub* OdGiIndirectEntityAccessor::activeLayoutId(OdRxObject*) const {
  return nullptr;
}

OdDbStub* OdGiIndirectEntityAccessor::liveSectionFor(OdDbStub*, OdDbStub** outValue) const {
  // The id paired with the section is cleared together with the null result, so the two cannot
  // disagree.
  if (outValue)
    *outValue = nullptr;
  return nullptr;
}

bool OdGiIndirectEntityAccessor::isLiveSection(const OdGiDrawable*) const {
  return false;
}

// No reactor is registered, so the registration is null, and removeUnloadReactor() has nothing to
// undo.
OdRxObjectPtr OdGiIndirectEntityAccessor::addUnloadReactor(OdRxObject*, OdRxObject*,
                                                           DatabaseUnloadReactor*) {
  return OdRxObjectPtr();
}

void OdGiIndirectEntityAccessor::removeUnloadReactor(OdRxObject*, OdRxObject*) {}

void OdGiIndirectEntityAccessor::setMultithreadedMode(OdRxObject*, bool) {}

bool OdGiIndirectEntityAccessor::beginThread() {
  return false;
}

bool OdGiIndirectEntityAccessor::endThread() {
  return false;
}

// Answers null and not an empty map, so a caller has to check the result before calling
// findGeometry() on it.
OdGiSectionGeometryMapPtr OdGiIndirectEntityAccessor::newSectionGeometryMap() {
  return OdSmartPtr<OdGiSectionGeometryMap>();
}

bool OdGiIndirectEntityAccessor::sectionGeometry(OdDbStub*, const OdGiDrawable*,
                                                 const OdGeMatrix3d&, OdRxObjectPtr& geometry,
                                                 bool* pending) {
  // The reference argument is always reset, which releases whatever the caller's pointer held;
  // pending may be null and is written only when given.
  geometry = nullptr;
  if (pending)
    *pending = false;
  return false;
}

// Null is also the ordinary answer for a drawable without cached geometry, so callers treat this
// default as a miss.
OdRxObjectPtr OdGiSectionGeometryMap::findGeometry(OdDbStub*, const OdGiPathNode&,
                                                   const OdGeMatrix3d&) const {
  return OdRxObjectPtr();
}
