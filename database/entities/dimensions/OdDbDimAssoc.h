#pragma once
// Dimension associativity: OdDbDimAssoc ("DIMASSOC") names a dimension and holds up to four point
// references, each an object snap on other objects (OdDbOsnapPointRef). They are read, kept,
// written back, audited and dropped from older releases; nothing evaluates them here.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

class OdDbDxfFiler;
class OdDbDwgFiler;
class OdDbHandle;

// The base of point references ("OdDbPointRef").
class OdDbPointRef : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbPointRef);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
  virtual OdResult dwgOutFields(OdDbDwgFiler* filer) const = 0;
  virtual OdResult dwgInFields(OdDbDwgFiler* filer) = 0;
  virtual OdResult dxfOutFields(OdDbDxfFiler* filer) const = 0;
};
using OdDbPointRefPtr = OdSmartPtr<OdDbPointRef>;

// One picked object: the path of ids, the subentity type and graphics marker, and the handles of
// external references.
struct OdDbPointRefObject {
  OdArray<OdDbObjectId> ids;
  OdInt32 subentType = 0;
  OdInt32 gsMarker = 0;
  OdArray<OdUInt64> xrefHandles;
};

// An object-snap point reference ("OdDbOsnapPointRef"); the intersection object is filed only for
// snap types 6 and 11, an object part without ids as nothing (DXF) or its count 0 (DWG).
class OdDbOsnapPointRef : public OdDbPointRef {
  OD_RX_DECLARE_CLASS(OdDbOsnapPointRef);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
  static OdRxObjectPtr pseudoConstructor();

  OdResult dwgOutFields(OdDbDwgFiler* filer) const override;
  OdResult dwgInFields(OdDbDwgFiler* filer) override;
  OdResult dxfOutFields(OdDbDxfFiler* filer) const override;

  OdInt32 osnapType = 1;
  OdDbPointRefObject mainObject;
  OdDbPointRefObject intersectionObject;
  double geomParameter = 0.0;
  OdGePoint3d point;
  OdSmartPtr<OdDbOsnapPointRef> lastPointRef;
};
using OdDbOsnapPointRefPtr = OdSmartPtr<OdDbOsnapPointRef>;

class OdDbDimAssoc : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbDimAssoc)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdDbObjectId dimensionId() const;
  void setDimensionId(const OdDbObjectId& id);
  // Slots 0 to 3; null for an empty slot.
  OdDbOsnapPointRefPtr pointRef(int slot) const;
  void setPointRef(int slot, OdDbOsnapPointRef* reference);

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // eInvalidInput for a reference without its slot bit (90 must come first), beyond slot 3, with
  // another class name, or a reference group without a reference; what was read stays.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // A dimension id that does not open: "Dimension Id (handle)", "Invalid", "Removed"; fixing
  // erases the association.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbDimAssoc(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbDimAssocPtr = OdSmartPtr<OdDbDimAssoc>;
