#pragma once
// Access of the geometry library to the implementation behind a public object.

#include "geometry/entities/OdGeEntity2d.h"
#include "geometry/entities/OdGeEntity3d.h"
#include "geometry/internal/OdGeEntity2dImpl.h"
#include "geometry/internal/OdGeEntity3dImpl.h"
#include "runtime/objects/OdError.h"

#include <new>

struct OdGeEntityPriv {
  static OdGeEntity2dImpl* impl(const OdGeEntity2d& entity) { return entity.m_pImpl; }
  static OdGeEntity3dImpl* impl(const OdGeEntity3d& entity) { return entity.m_pImpl; }
  // A new public 3d object on the heap that owns `impl`; null when it cannot be allocated.
  static OdGeEntity3d* newEntity(OdGeEntity3dImpl* impl) {
    return new (std::nothrow) OdGeEntity3d(impl);
  }

  // The implementation as the class `Impl` of `kind`. A public object of a derived class can be
  // given any implementation through the generic assignment of a base class; asking it for an
  // operation of a kind it no longer has throws OdError 63 instead of misreading the object.
  template <class Impl, class Entity>
  static Impl& implAs(const Entity& entity, OdGeEntityKind kind) {
    auto* found = entity.m_pImpl;
    if (!found || !found->isKindOf(kind))
      throw OdError(eNotThatKindOfClass);
    return static_cast<Impl&>(*found);
  }
};
