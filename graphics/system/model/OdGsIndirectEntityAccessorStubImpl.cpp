#include "graphics/system/model/OdGsIndirectEntityAccessorStubImpl.h"

#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"

OdGsIndirectEntityAccessorStubImpl& OdGsIndirectEntityAccessorStubImpl::instance() noexcept {
  static OdGsIndirectEntityAccessorStubImpl stub;
  return stub;
}

bool OdGsIndirectEntityAccessorStubImpl::isAccessorStub(
    const OdGiIndirectEntityAccessor* accessor) noexcept {
  return accessor == &instance();
}

bool OdGsIndirectEntityAccessorStubImpl::isBlockReference(const OdGiDrawable*,
                                                          OdUInt8* isMInsert) const {
  if (isMInsert)
    *isMInsert = 0;
  return false;
}

bool OdGsIndirectEntityAccessorStubImpl::isProxyObject(const OdGiDrawable*) const {
  return false;
}

OdInt32 OdGsIndirectEntityAccessorStubImpl::classifyBySection(OdDbStub*,
                                                              const OdGeExtents3d&) const {
  return 0;
}

bool OdGsIndirectEntityAccessorStubImpl::isKind(const OdGiDrawable*, Kind) const {
  return false;
}

OdGiIndirectEntityDataBasePtr OdGsIndirectEntityAccessorStubImpl::kindData(const OdGiDrawable*,
                                                                           Kind) const {
  return OdGiIndirectEntityDataBasePtr();
}

OdDbStub* OdGsIndirectEntityAccessorStubImpl::modelSpaceBlockId(OdRxObject*) const {
  return nullptr;
}

OdDbStub* OdGsIndirectEntityAccessorStubImpl::paperSpaceBlockId(OdRxObject*) const {
  return nullptr;
}

OdDbStub* OdGsIndirectEntityAccessorStubImpl::activeLayoutId(OdRxObject*) const {
  return nullptr;
}

OdDbStub* OdGsIndirectEntityAccessorStubImpl::liveSectionFor(OdDbStub*, OdDbStub** outValue) const {
  if (outValue)
    *outValue = nullptr;
  return nullptr;
}

bool OdGsIndirectEntityAccessorStubImpl::isLiveSection(const OdGiDrawable*) const {
  return false;
}

OdRxObjectPtr OdGsIndirectEntityAccessorStubImpl::addUnloadReactor(OdRxObject*, OdRxObject*,
                                                                   DatabaseUnloadReactor*) {
  return OdRxObjectPtr();
}

void OdGsIndirectEntityAccessorStubImpl::removeUnloadReactor(OdRxObject*, OdRxObject*) {}

void OdGsIndirectEntityAccessorStubImpl::setMultithreadedMode(OdRxObject*, bool) {}

bool OdGsIndirectEntityAccessorStubImpl::beginThread() {
  return false;
}

bool OdGsIndirectEntityAccessorStubImpl::endThread() {
  return false;
}

OdSmartPtr<OdGiSectionGeometryMap> OdGsIndirectEntityAccessorStubImpl::newSectionGeometryMap() {
  return OdSmartPtr<OdGiSectionGeometryMap>();
}

bool OdGsIndirectEntityAccessorStubImpl::sectionGeometry(OdDbStub*, const OdGiDrawable*,
                                                         const OdGeMatrix3d&,
                                                         OdRxObjectPtr& geometry, bool* pending) {
  geometry = nullptr;
  if (pending)
    *pending = false;
  return false;
}
