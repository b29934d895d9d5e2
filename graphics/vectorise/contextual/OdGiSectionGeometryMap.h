#pragma once
// The cache of the geometry generated for section objects; the section subsystem implements it
// and the indirect entity accessor makes it.

#include "runtime/containers/OdArray.h"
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

// The section geometry of one drawable as the map and the accessor answer it: four lists of
// drawables, drawn in the order first, third (with the two section transparencies), fourth,
// second; the transparencies are percentages.
class OdGiSectionGeometry : public OdRxObject {
public:
  enum List { kFirst = 0, kSecond = 1, kThird = 2, kFourth = 3 };
  OdArray<OdRxObjectPtr> lists[4]; // drawables
  OdUInt32 transparencyPercent[2] = {0, 0};
};
