#pragma once
// Polylines, meshes and their vertices.

#include "database/entities/OdDbEntity.h"

// "AcDbVertex" (parent "AcDbEntity"), no pseudo-constructor.
ODDB_DECLARE_BASE_CLASS(OdDbVertex, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDb2dVertex, OdDbVertex)
ODDB_DECLARE_LEAST_CLASS(OdDb3dPolylineVertex, OdDbVertex)
ODDB_DECLARE_LEAST_CLASS(OdDbPolygonMeshVertex, OdDbVertex)
ODDB_DECLARE_LEAST_CLASS(OdDbPolyFaceMeshVertex, OdDbVertex)
ODDB_DECLARE_LEAST_CLASS(OdDbFaceRecord, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDb2dPolyline, OdDbCurve)
ODDB_DECLARE_LEAST_CLASS(OdDb3dPolyline, OdDbCurve)
ODDB_DECLARE_LEAST_CLASS(OdDbPolyFaceMesh, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbPolygonMesh, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbPolyline, OdDbCurve)
