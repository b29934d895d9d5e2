#pragma once
// Implementations of polylines, meshes and vertices.

#include "database/entities/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"

OD_DB_DECLARE_LEAST_IMPL(OdDbVertexImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDb2dVertexImpl, OdDbVertexImpl)

class OdDb3dPolylineVertexImpl : public OdDbVertexImpl {
public:
  OdUInt8 m_vertexFlags = 0x20; // a 3D polyline vertex
  OdGePoint3d m_position;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbPolygonMeshVertexImpl, OdDbVertexImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbPolyFaceMeshVertexImpl, OdDbVertexImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbFaceRecordImpl, OdDbEntityImpl)
// The part the 2D and 3D polylines share.
OD_DB_DECLARE_LEAST_IMPL(OdPolylineBaseImpl, OdDbCurveImpl)
class OdDb2dPolylineImpl : public OdPolylineBaseImpl, public OdDb2dEntityImpl {};
OD_DB_DECLARE_LEAST_IMPL(OdDb3dPolylineImpl, OdPolylineBaseImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbPolyFaceMeshImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbPolygonMeshImpl, OdDbEntityImpl)
class OdDbPolylineImpl : public OdDbCurveImpl, public OdDb2dEntityImpl {};
