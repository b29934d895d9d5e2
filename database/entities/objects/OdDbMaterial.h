#pragma once
// OdDbMaterial ("AcDbMaterial", DXF "MATERIAL"): a material of the drawing's material dictionary.
// Its rendering properties come with the material code; here it is named.

#include "database/core/objects/OdDbMaterialBase.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbMaterial : public OdDbMaterialBase {
  OD_DB_DECLARE_CLASS(OdDbMaterial)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbMaterialBase)
  OD_DB_UNREAD_DXF_FIELDS(OdDbMaterialBase)
  // A file filer writes the record of a default material under its name: colours not its own,
  // maps of image files without a name (the refraction map of no source), identity mappers.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdString name() const override;
  void setName(const OdString& name) override;

protected:
  explicit OdDbMaterial(OdDbObjectImpl* impl) noexcept : OdDbMaterialBase(impl) {}
};
using OdDbMaterialPtr = OdSmartPtr<OdDbMaterial>;
