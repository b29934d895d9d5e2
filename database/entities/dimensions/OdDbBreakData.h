#pragma once
// Dimension break data ("BREAKDATA"): the dimension whose lines are broken and its break point
// references ("BREAKPOINTREF"), each a kind, an index, two points and a sub-entity path. They are
// read, kept and written back unchanged; only filing reaches their contents.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbBreakPointRef : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbBreakPointRef)

public:
  // OdError 312 when registered already; unregistering 254 when not registered.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // eBadDxfSequence without the "AcDbBreakPointRef" marker (nothing read).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBreakPointRef(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbBreakPointRefPtr = OdSmartPtr<OdDbBreakPointRef>;

class OdDbBreakData : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbBreakData)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The references are created through the registered class: OdError 254 while it is not.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // A missing marker leaves the object as it was. The references are read until the count, the
  // first section without its marker or the end of the object.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBreakData(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbBreakDataPtr = OdSmartPtr<OdDbBreakData>;
