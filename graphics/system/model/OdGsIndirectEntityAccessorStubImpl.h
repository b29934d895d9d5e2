#pragma once
// The accessor a model uses until a view brings a real one: every query answers false, 0 or
// null (clearing its out arguments) and every notification does nothing. One static instance.

#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "runtime/objects/RxObjectImpl.h"

class OdGsIndirectEntityAccessorStubImpl : public OdStaticRxObject<OdGiIndirectEntityAccessor> {
public:
  // The process's instance.
  static OdGsIndirectEntityAccessorStubImpl& instance() noexcept;
  // True exactly for the instance.
  static bool isAccessorStub(const OdGiIndirectEntityAccessor* accessor) noexcept;

  bool isBlockReference(const OdGiDrawable* drawable, OdUInt8* isMInsert) const override;
  bool isProxyObject(const OdGiDrawable* drawable) const override;
  OdInt32 classifyBySection(OdDbStub* sectionId, const OdGeExtents3d& extents) const override;
  bool isKind(const OdGiDrawable* drawable, Kind kind) const override;
  OdGiIndirectEntityDataBasePtr kindData(const OdGiDrawable* drawable, Kind kind) const override;
  OdDbStub* modelSpaceBlockId(OdRxObject* database) const override;
  OdDbStub* paperSpaceBlockId(OdRxObject* database) const override;
  OdDbStub* activeLayoutId(OdRxObject* database) const override;
  OdDbStub* liveSectionFor(OdDbStub* drawableId, OdDbStub** outValue) const override;
  bool isLiveSection(const OdGiDrawable* drawable) const override;
  OdRxObjectPtr addUnloadReactor(OdRxObject* database, OdRxObject* current,
                                 DatabaseUnloadReactor* reactor) override;
  void removeUnloadReactor(OdRxObject* database, OdRxObject* registration) override;
  void setMultithreadedMode(OdRxObject* database, bool on) override;
  bool beginThread() override;
  bool endThread() override;
  OdSmartPtr<OdGiSectionGeometryMap> newSectionGeometryMap() override;
  bool sectionGeometry(OdDbStub* sectionId, const OdGiDrawable* drawable,
                       const OdGeMatrix3d& modelToWorld, OdRxObjectPtr& geometry,
                       bool* pending) override;

private:
  OdGsIndirectEntityAccessorStubImpl() = default;
};
