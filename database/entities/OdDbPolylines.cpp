/*
 * Defines the polyline, mesh and vertex classes, and implements the vertex type of 3D polylines
 * and the erase rule of mesh vertices. The vertex type is not stored by itself: it is encoded in
 * two bits of the flag byte, which the getter decodes and the setter rewrites.
 */
#include "database/entities/OdDbPolylines.h"

#include "database/entities/OdDbPolylinesImpl.h"
#include "runtime/objects/OdError.h"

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

namespace {

constexpr OdUInt8 kControlPoint = 0x10;
constexpr OdUInt8 kFittedVertex = 0x08;

} // namespace

OdInt32 OdDb3dPolylineVertex::vertexType() const {
  const OdUInt8 flags = static_cast<OdDb3dPolylineVertexImpl*>(requireOpenForRead())->m_vertexFlags;
  // The control-point bit is tested first, so flags with both bits set (0x18) give 1.
  if (flags & kControlPoint)
    return 1;
  return (flags & kFittedVertex) ? 2 : 0;
}

void OdDb3dPolylineVertex::setVertexType(OdInt32 type) {
  // Checked before the write gate, so a bad type throws without opening the vertex for writing or
  // touching its flags.
  if (type < 0 || type > 2)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdUInt8& flags =
      static_cast<OdDb3dPolylineVertexImpl*>(OdDbObjectImpl::getImpl(this))->m_vertexFlags;
  // Clearing both bits first keeps the two kinds exclusive and preserves the other flags: type 2
  // on 0x51 gives 0x41 here, then 0x49.
  flags = static_cast<OdUInt8>(flags & ~(kControlPoint | kFittedVertex));
  if (type == 1)
    flags = static_cast<OdUInt8>(flags | kControlPoint);
  else if (type == 2)
    flags = static_cast<OdUInt8>(flags | kFittedVertex);
}

// Only erasing is refused, and before the base class hears of it; restoring an erased vertex takes
// the ordinary path.
OdResult OdDbPolygonMeshVertex::handleErase(bool erasing) {
  return erasing ? eObjectCantBeErased : OdDbVertex::handleErase(erasing);
}
