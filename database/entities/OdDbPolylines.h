#pragma once
// Polylines, meshes and their vertices.

#include "database/entities/OdDbEntity.h"

// "AcDbVertex" (parent "AcDbEntity"), no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbVertex, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDb2dVertex, OdDbVertex)
OD_DB_DECLARE_LEAST_CLASS(OdDb3dPolylineVertex, OdDbVertex)
OD_DB_DECLARE_LEAST_CLASS(OdDbPolygonMeshVertex, OdDbVertex)
OD_DB_DECLARE_LEAST_CLASS(OdDbPolyFaceMeshVertex, OdDbVertex)
OD_DB_DECLARE_LEAST_CLASS(OdDbFaceRecord, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDb2dPolyline, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDb3dPolyline, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDbPolyFaceMesh, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbPolygonMesh, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbPolyline, OdDbCurve)
