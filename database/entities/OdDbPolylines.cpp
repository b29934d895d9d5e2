#include "database/entities/OdDbPolylines.h"

#include "database/entities/OdDbPolylinesImpl.h"

OD_DB_DEFINE_CLASS(OdDbVertex, OdDbEntity, .dwgVersion = 19, .className = u"AcDbVertex")
OD_DB_DEFINE_CONCRETE_CLASS(OdDb2dVertex, OdDbVertex, OdDb2dVertexImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb3dPolylineVertex, OdDbVertex, OdDb3dPolylineVertexImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolygonMeshVertex, OdDbVertex, OdDbPolygonMeshVertexImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolyFaceMeshVertex, OdDbVertex, OdDbPolyFaceMeshVertexImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbFaceRecord, OdDbEntity, OdDbFaceRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb2dPolyline, OdDbCurve, OdDb2dPolylineImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb3dPolyline, OdDbCurve, OdDb3dPolylineImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolyFaceMesh, OdDbEntity, OdDbPolyFaceMeshImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolygonMesh, OdDbEntity, OdDbPolygonMeshImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbPolyline, OdDbCurve, OdDbPolylineImpl)
