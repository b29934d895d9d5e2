#pragma once
// OdDbSubDMesh ("AcDbSubDMesh", DXF "MESH"): a subdivision mesh entity in its least form. It keeps
// its control mesh (vertices, face list, edges with creases), its smoothing level and its
// per-subentity overrides, and computes the smoothed mesh of its level. Files still load it as a
// proxy that keeps its data (the class is not registered by the database module until it is
// written and drawn); copies, undo and paging file its data.

#include "database/entities/base/OdDbEntity.h"

class OdDbSubDMeshImpl;

class OdDbSubDMesh : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbSubDMesh)

public:
  OdInt32 subDLevel() const;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // File filers: eMakeMeProxy, so that a file's mesh stays a proxy keeping its data.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbSubDMesh(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbSubDMeshPtr = OdSmartPtr<OdDbSubDMesh>;
