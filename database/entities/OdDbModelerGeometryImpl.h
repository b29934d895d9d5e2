#pragma once
// Implementations of the modeler-geometry entities.

#include "database/entities/OdDbEntityImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/SharedPtr.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

// Silhouettes of a body computed for views, kept until the body changes.
class OdDbModelerSilhouetteCache {
public:
  void clear() { m_silhouettes.clear(); }
  bool isEmpty() const noexcept { return m_silhouettes.isEmpty(); }

  OdArray<OdRxObjectPtr> m_silhouettes;
};

// A piece of data derived from a body that entities of the kind share.
class OdDbModelerDerivedData {
public:
  virtual ~OdDbModelerDerivedData() = default;
};

// The part regions, 3D solids and bodies share: the body and what is derived from it.
class OdDbModelerGeometryImpl : public OdDbEntityImpl {
public:
  // A named entry derived from the body; the numbers are optional (empty when none).
  class NamedEntry {
  public:
    OdString m_name;
    OdArray<double> m_numbers;
  };

  // Drops everything derived from the body; the body stays. Setting a body, and every change of
  // it, starts here.
  void invalidateDerivedData();

  OdRxObjectPtr m_pBody;
  OdDbModelerSilhouetteCache m_silhouetteCache;
  OdGeMatrix3d m_pendingTransform; // not yet applied to the body
  OdInt32 m_index = -1;
  OdArray<NamedEntry> m_namedEntries;
  bool m_bDerivedValid = false;
  OdRxObjectPtr m_pDerived;
  OdArray<SharedOwningPtr<OdDbModelerDerivedData>> m_sharedDerived;
  bool m_bDerivedFlag = false;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbRegionImpl, OdDbModelerGeometryImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDb3dSolidImpl, OdDbModelerGeometryImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbBodyImpl, OdDbModelerGeometryImpl)
