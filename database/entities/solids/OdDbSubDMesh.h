#pragma once
// OdDbSubDMesh ("AcDbSubDMesh", DXF "MESH"): a polygon mesh drawn smoothed by repeated
// subdivision. It keeps its control mesh (vertices, face list, edges with creases), its
// smoothing level and its per-subentity overrides, files them in DWG and DXF, and draws one
// shell in shaded regenerations or its edges and vertices in wireframe ones. Faces, edges and
// vertices answer the selection markers 8 × index + type (1 face, 2 edge, 3 vertex).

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

  // The mesh's own drawing; when it throws (a damaged face list or edge, a failing
  // subdivision), the entity base draws instead.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

protected:
  explicit OdDbSubDMesh(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // eInvalidContextOfExecution for a mesh without vertices.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // The shell drawn for explode must become one polyface mesh, whose pieces are the answer;
  // else eCanNotExplodeEntity.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  // Paths from markers (8 × index + type) and back; eWrongSubentityType for another type or a
  // marker of another form.
  OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                               const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                               OdDbSubentityPathArray& paths,
                               const OdDbObjectIdArray* nestingPath) const override;
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
};
using OdDbSubDMeshPtr = OdSmartPtr<OdDbSubDMesh>;
