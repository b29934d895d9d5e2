#pragma once
// OdDbSubDMesh ("AcDbSubDMesh", DXF "MESH"): a subdivision mesh entity in its least form. It keeps
// its control mesh (vertices, face list, edges with creases), its smoothing level and its
// per-subentity overrides, files them in DWG and DXF, and computes the smoothed mesh of its level.
// It draws the graphics its file recorded (the database module gives the class the recorded
// graphics player).

#include "database/entities/base/OdDbEntity.h"

class OdDbSubDMeshImpl;

class OdDbSubDMesh : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbSubDMesh)

public:
  // By the database module: 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdInt32 subDLevel() const;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // eBadDxfSequence without the "AcDbSubDMesh" subclass marker.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbSubDMesh(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbSubDMeshPtr = OdSmartPtr<OdDbSubDMesh>;
