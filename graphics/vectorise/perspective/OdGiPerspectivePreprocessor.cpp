/*
 * Sorts each drawing call into one of three ways. Lines, rays, surfaces, images and unextruded
 * polylines or polygons go straight to destGeometry(). Extruded ones, and curves and text, whose
 * calls are not overridden here, go through the inherited simplifier, which hands its pieces back
 * through polylineOut and polygonOut. The third way is around the node: enable() relinks the
 * sources to whatever inputGeometry() returns for the current m_enabled. The draw context has to
 * reach both base classes, and the deviations the simplifier, before curves are drawn.
 */
#include "graphics/vectorise/perspective/OdGiPerspectivePreprocessor.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

// Names pseudoConstructor as the factory for the class, so callers get an implementation object
// while they see the abstract interface.
OD_RX_DEFINE_CLASS(OdGiPerspectivePreprocessor, OdGiConveyorNode,
                   OdGiPerspectivePreprocessorImpl::pseudoConstructor)

OdRxObjectPtr OdGiPerspectivePreprocessorImpl::pseudoConstructor() {
  // kOdRxObjAttach makes the smart pointer take over the reference the new object starts with, so
  // the count stays at 1 instead of rising to 2. The cast picks the node interface out of the two
  // base classes.
  return OdRxObjectPtr(
      static_cast<OdGiPerspectivePreprocessor*>(
          new OdRxObjectImpl<OdGiPerspectivePreprocessorImpl, OdGiPerspectivePreprocessorImpl>()),
      kOdRxObjAttach);
}

// The interface and the simplifier both have this method, and this one override serves both. The
// qualified call is needed, as an unqualified one would call itself without end.
void OdGiPerspectivePreprocessorImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
}

void OdGiPerspectivePreprocessorImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

void OdGiPerspectivePreprocessorImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  // Each base class has its own setDrawContext, so both must be told. Leaving one out would let
  // the node side and the simplifier side work with different contexts, also when the context is
  // cleared with null.
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

OdGiConveyorGeometry& OdGiPerspectivePreprocessorImpl::inputGeometry() {
  if (m_enabled)
    return *this;
  return destGeometry();
}

void OdGiPerspectivePreprocessorImpl::enable(bool enabled) {
  // The flag has to change first, because inputGeometry() reads it to choose the new target. In
  // the other order the sources would be linked to the target of the old state.
  m_enabled = enabled;
  relinkSources(inputGeometry());
}

void OdGiPerspectivePreprocessorImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                   const OdGeVector3d* normal,
                                                   const OdGeVector3d* extrusion,
                                                   OdGsMarker baseSubEntMarker) {
  // An extrusion turns the line into a surface, which the simplifier has to break down. Without
  // one the points and the marker go on and the normal is replaced by null.
  if (extrusion) {
    OdGiGeometrySimplifier::polylineProc(numPoints, vertexList, normal, extrusion,
                                         baseSubEntMarker);
    return;
  }
  destGeometry().polylineProc(numPoints, vertexList, nullptr, nullptr, baseSubEntMarker);
}

void OdGiPerspectivePreprocessorImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                  const OdGeVector3d* normal,
                                                  const OdGeVector3d* extrusion) {
  // The same choice as in polylineProc: a non-null extrusion sends the polygon to the simplifier,
  // otherwise its points go on alone.
  if (extrusion) {
    OdGiGeometrySimplifier::polygonProc(numPoints, vertexList, normal, extrusion);
    return;
  }
  destGeometry().polygonProc(numPoints, vertexList, nullptr, nullptr);
}

void OdGiPerspectivePreprocessorImpl::xlineProc(const OdGePoint3d& firstPoint,
                                                const OdGePoint3d& secondPoint) {
  // Overridden, like the other forwarding methods below, so that the call does not end in the
  // simplifier base.
  destGeometry().xlineProc(firstPoint, secondPoint);
}

void OdGiPerspectivePreprocessorImpl::rayProc(const OdGePoint3d& basePoint,
                                              const OdGePoint3d& throughPoint) {
  destGeometry().rayProc(basePoint, throughPoint);
}

void OdGiPerspectivePreprocessorImpl::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                               const OdGePoint3d* vertexList,
                                               const OdGiEdgeData* edgeData,
                                               const OdGiFaceData* faceData,
                                               const OdGiVertexData* vertexData) {
  destGeometry().meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
}

void OdGiPerspectivePreprocessorImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                                OdInt32 faceListSize, const OdInt32* faceList,
                                                const OdGiEdgeData* edgeData,
                                                const OdGiFaceData* faceData,
                                                const OdGiVertexData* vertexData) {
  destGeometry().shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                           vertexData);
}

void OdGiPerspectivePreprocessorImpl::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  destGeometry().nurbsProc(nurbsCurve);
}

void OdGiPerspectivePreprocessorImpl::rasterImageProc(
    const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
    const OdGiRasterImage* image, const OdGePoint2d* boundary, OdUInt32 numBoundary,
    bool transparency, double brightness, double contrast, double fade) {
  destGeometry().rasterImageProc(origin, u, v, image, boundary, numBoundary, transparency,
                                 brightness, contrast, fade);
}

void OdGiPerspectivePreprocessorImpl::xlineDirProc(const OdGePoint3d& point,
                                                   const OdGeVector3d& direction) {
  destGeometry().xlineDirProc(point, direction);
}

void OdGiPerspectivePreprocessorImpl::rayDirProc(const OdGePoint3d& point,
                                                 const OdGeVector3d& direction) {
  destGeometry().rayDirProc(point, direction);
}

void OdGiPerspectivePreprocessorImpl::setExtentsProc(const OdGePoint3d* points, bool transform) {
  destGeometry().setExtentsProc(points, transform);
}

void OdGiPerspectivePreprocessorImpl::ttfPolyDrawProc(OdInt32 numVertices,
                                                      const OdGePoint3d* vertexList,
                                                      OdInt32 faceListSize, const OdInt32* faceList,
                                                      const OdUInt8* pointTypes,
                                                      const OdGiFaceData* faceData) {
  destGeometry().ttfPolyDrawProc(numVertices, vertexList, faceListSize, faceList, pointTypes,
                                 faceData);
}

void OdGiPerspectivePreprocessorImpl::polylineOut(OdInt32 numPoints,
                                                  const OdGePoint3d* vertexList) {
  // The simplifier calls this for each polyline it makes, so one circle can become several calls.
  // No marker comes with a piece, hence the -1.
  destGeometry().polylineProc(numPoints, vertexList, nullptr, nullptr, -1);
}

void OdGiPerspectivePreprocessorImpl::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                 const OdGeVector3d*) {
  // The normal the simplifier offers is left unnamed and dropped, which matches what polygonProc
  // does with an unextruded polygon.
  destGeometry().polygonProc(numPoints, vertexList, nullptr, nullptr);
}
