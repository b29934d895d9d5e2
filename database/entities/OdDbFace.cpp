// 3D face: its corners.

#include "database/entities/OdDbPlanarEntities.h"

#include "database/entities/OdDbPlanarEntitiesImpl.h"
#include "runtime/objects/OdError.h"

// Copies out one of the corners 0 to 3. The index is unsigned, so one comparison rejects every bad
// value, before the open check and with point left untouched.
void OdDbFace::getVertexAt(OdUInt16 index, OdGePoint3d& point) const {
  if (index > 3)
    throw OdError_InvalidIndex();
  requireOpenForRead();
  point = static_cast<OdDbFaceImpl*>(OdDbObjectImpl::getImpl(this))->m_corners[index];
}

void OdDbFace::setVertexAt(OdUInt16 index, const OdGePoint3d& point) {
  if (index > 3)
    throw OdError_InvalidIndex();
  requireOpenForWrite();
  static_cast<OdDbFaceImpl*>(OdDbObjectImpl::getImpl(this))->m_corners[index] = point;
}
