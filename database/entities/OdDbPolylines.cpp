#include "database/entities/OdDbPolylines.h"

#include "database/entities/OdDbPolylinesImpl.h"

ODDB_DEFINE_MEMBERS(OdDbVertex, OdDbEntity, .dwgVersion = 19, .className = u"AcDbVertex")
ODDB_DEFINE_CLASS(OdDb2dVertex, OdDbVertex, OdDb2dVertexImpl)
ODDB_DEFINE_CLASS(OdDb3dPolylineVertex, OdDbVertex, OdDb3dPolylineVertexImpl)
ODDB_DEFINE_CLASS(OdDbPolygonMeshVertex, OdDbVertex, OdDbPolygonMeshVertexImpl)
ODDB_DEFINE_CLASS(OdDbPolyFaceMeshVertex, OdDbVertex, OdDbPolyFaceMeshVertexImpl)
ODDB_DEFINE_CLASS(OdDbFaceRecord, OdDbEntity, OdDbFaceRecordImpl)
ODDB_DEFINE_CLASS(OdDb2dPolyline, OdDbCurve, OdDb2dPolylineImpl)
ODDB_DEFINE_CLASS(OdDb3dPolyline, OdDbCurve, OdDb3dPolylineImpl)
ODDB_DEFINE_CLASS(OdDbPolyFaceMesh, OdDbEntity, OdDbPolyFaceMeshImpl)
ODDB_DEFINE_CLASS(OdDbPolygonMesh, OdDbEntity, OdDbPolygonMeshImpl)
ODDB_DEFINE_CLASS(OdDbPolyline, OdDbCurve, OdDbPolylineImpl)
