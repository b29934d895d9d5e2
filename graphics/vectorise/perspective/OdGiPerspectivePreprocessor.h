#pragma once
// OdGiPerspectivePreprocessor: the conveyor node in front of a perspective projection. While
// enabled it breaks circles, arcs, elliptical arcs, lightweight polylines, text and shapes down
// into polylines and polygons through the geometry simplifier it is built on, so that every
// point can be projected on its own; straight and surface primitives pass on unchanged (polylines
// and polygons without their normals) and metafiles are dropped. While disabled it takes itself
// out: its sources draw straight into its destination.

#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

class OdGiPerspectivePreprocessor : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiPerspectivePreprocessor);

public:
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  // Relinks every source: to the node while enabled, else to the destination.
  virtual void enable(bool enabled) = 0;
  virtual bool enabled() const = 0;
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiPerspectivePreprocessorPtr = OdSmartPtr<OdGiPerspectivePreprocessor>;

class OdGiPerspectivePreprocessorImpl
    : public OdGiConveyorNodeImpl<OdGiPerspectivePreprocessorImpl, OdGiPerspectivePreprocessor>,
      public OdGiGeometrySimplifier {
public:
  OdGiPerspectivePreprocessorImpl() = default;

  static OdRxObjectPtr pseudoConstructor();

  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void enable(bool enabled) override;
  bool enabled() const override { return m_enabled; }
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  }

  // The node while enabled, else the destination.
  OdGiConveyorGeometry& inputGeometry();

  // With an extrusion through the simplifier; else on without normal and extrusion.
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

  // The simplifier's pieces, without normal, extrusion or marker.
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                  const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polygonOut;
  using OdGiGeometrySimplifier::polylineOut;

private:
  bool m_enabled = true;
};
