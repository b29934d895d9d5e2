#pragma once
// The cache of the geometry generated for section objects; the section subsystem implements it
// and the indirect entity accessor makes it.

#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"

class OdDbStub;
class OdGeMatrix3d;
class OdGiPathNode;

class OdGiSectionGeometryMap : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiSectionGeometryMap);

public:
  // The cached section geometry of the drawable the path leads to, or null (here: null).
  virtual OdRxObjectPtr findGeometry(OdDbStub* sectionId, const OdGiPathNode& path,
                                     const OdGeMatrix3d& transform) const;
};
using OdGiSectionGeometryMapPtr = OdSmartPtr<OdGiSectionGeometryMap>;
