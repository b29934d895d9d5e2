#pragma once
// Polylines, meshes and their vertices.

#include "database/entities/OdDbEntity.h"

// "AcDbVertex" (parent "AcDbEntity"), no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbVertex, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDb2dVertex, OdDbVertex)

class OdDb3dPolylineVertex : public OdDbVertex {
  OD_DB_DECLARE_CLASS(OdDb3dPolylineVertex)

public:
  // From the flag byte (read gate): 1 a control point (0x10), 2 a fitted vertex (0x08), else 0.
  OdInt32 vertexType() const;
  // Write gate; 0 clears both bits, 1 sets 0x10, 2 sets 0x08. OdError 5 for any other value
  // (the flags unchanged).
  void setVertexType(OdInt32 type);

protected:
  explicit OdDb3dPolylineVertex(OdDbObjectImpl* impl) noexcept : OdDbVertex(impl) {}
};
using OdDb3dPolylineVertexPtr = OdSmartPtr<OdDb3dPolylineVertex>;

class OdDbPolygonMeshVertex : public OdDbVertex {
  OD_DB_DECLARE_CLASS(OdDbPolygonMeshVertex)

public:
  // A mesh vertex is never erased on its own: 116.
  OdResult handleErase(bool erasing) override;

protected:
  explicit OdDbPolygonMeshVertex(OdDbObjectImpl* impl) noexcept : OdDbVertex(impl) {}
};
using OdDbPolygonMeshVertexPtr = OdSmartPtr<OdDbPolygonMeshVertex>;

OD_DB_DECLARE_LEAST_CLASS(OdDbPolyFaceMeshVertex, OdDbVertex)
OD_DB_DECLARE_LEAST_CLASS(OdDbFaceRecord, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDb2dPolyline, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDb3dPolyline, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDbPolyFaceMesh, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbPolygonMesh, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbPolyline, OdDbCurve)
