/*
 * Holds the one stub accessor, built on first use, and recognises it by address rather than by
 * class.
 */
#include "graphics/system/model/OdGsIndirectEntityAccessorStubImpl.h"

OdGsIndirectEntityAccessorStubImpl& OdGsIndirectEntityAccessorStubImpl::instance() noexcept {
  static OdGsIndirectEntityAccessorStubImpl stub;
  return stub;
}

bool OdGsIndirectEntityAccessorStubImpl::isAccessorStub(
    const OdGiIndirectEntityAccessor* accessor) noexcept {
  return accessor == &instance();
}
