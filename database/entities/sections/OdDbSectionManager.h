#pragma once
// OdDbSectionManager ("AcDbSectionManager", DXF "SECTION_MANAGER"): the drawing's list of section
// objects under "ACAD_SECTION_MANAGER" of the named-objects dictionary. A stale list is rebuilt
// from the blocks; closed sections keep it up to date.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbSection;

class OdDbSectionManager : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSectionManager)

public:
  // The first listed section whose live flag is set, else the null id; ids that cannot be opened
  // are skipped, a listed object of another class raises OdError 2 (not that kind of class).
  OdDbObjectId liveSectionId() const;

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // Rebuilds a stale list first.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbSectionManager(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbSectionManagerPtr = OdSmartPtr<OdDbSectionManager>;
