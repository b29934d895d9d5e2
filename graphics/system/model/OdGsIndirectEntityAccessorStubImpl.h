#pragma once
// The accessor a model uses until a view brings a real one: the interface's own answers (every
// query none, out arguments cleared; every notification nothing). One static instance.

#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "runtime/objects/RxObjectImpl.h"

class OdGsIndirectEntityAccessorStubImpl : public OdStaticRxObject<OdGiIndirectEntityAccessor> {
public:
  // The process's instance.
  static OdGsIndirectEntityAccessorStubImpl& instance() noexcept;
  // True exactly for the instance.
  static bool isAccessorStub(const OdGiIndirectEntityAccessor* accessor) noexcept;

private:
  OdGsIndirectEntityAccessorStubImpl() = default;
};
