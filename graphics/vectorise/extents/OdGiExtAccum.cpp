#include "graphics/vectorise/extents/OdGiExtAccum.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdGiExtAccum, OdGiConveyorNode, OdGiExtAccumImpl::pseudoConstructor)

OdRxObjectPtr OdGiExtAccumImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiExtAccum*>(new OdRxObjectImpl<OdGiExtAccumImpl, OdGiExtAccumImpl>()),
      kOdRxObjAttach);
}

void OdGiExtAccumImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

void OdGiExtAccumImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

bool OdGiExtAccumImpl::getExtents(OdGeExtents3d& extents) const {
  if (!m_extents.isValidExtents())
    return false;
  extents = m_extents;
  return true;
}

void OdGiExtAccumImpl::addPoints(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  if (!vertexList)
    return;
  for (OdInt32 i = 0; i < numPoints; ++i)
    m_extents.addPoint(vertexList[i]);
}

void OdGiExtAccumImpl::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  addPoints(numPoints, vertexList);
}

void OdGiExtAccumImpl::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                  const OdGeVector3d*) {
  addPoints(numPoints, vertexList);
}

void OdGiExtAccumImpl::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d*) {
  if (!vertexIndices || !m_pVertices)
    return;
  for (int i = 0; i < 3; ++i)
    if (vertexIndices[i] >= 0 && vertexIndices[i] < m_numVertices)
      m_extents.addPoint(m_pVertices[vertexIndices[i]]);
}
