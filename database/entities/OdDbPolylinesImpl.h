#pragma once
// Implementations of polylines, meshes and vertices.

#include "database/entities/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"

ODDB_DECLARE_LEAST_IMPL(OdDbVertexImpl, OdDbEntityImpl)
ODDB_DECLARE_LEAST_IMPL(OdDb2dVertexImpl, OdDbVertexImpl)

class OdDb3dPolylineVertexImpl : public OdDbVertexImpl {
public:
  OdUInt8 m_vertexFlags = 0x20; // a 3D polyline vertex
  OdGePoint3d m_position;
};

ODDB_DECLARE_LEAST_IMPL(OdDbPolygonMeshVertexImpl, OdDbVertexImpl)
ODDB_DECLARE_LEAST_IMPL(OdDbPolyFaceMeshVertexImpl, OdDbVertexImpl)
ODDB_DECLARE_LEAST_IMPL(OdDbFaceRecordImpl, OdDbEntityImpl)
// The part the 2D and 3D polylines share.
ODDB_DECLARE_LEAST_IMPL(OdPolylineBaseImpl, OdDbCurveImpl)
class OdDb2dPolylineImpl : public OdPolylineBaseImpl, public OdDb2dEntityImpl {};
ODDB_DECLARE_LEAST_IMPL(OdDb3dPolylineImpl, OdPolylineBaseImpl)
ODDB_DECLARE_LEAST_IMPL(OdDbPolyFaceMeshImpl, OdDbEntityImpl)
ODDB_DECLARE_LEAST_IMPL(OdDbPolygonMeshImpl, OdDbEntityImpl)
class OdDbPolylineImpl : public OdDbCurveImpl, public OdDb2dEntityImpl {};
