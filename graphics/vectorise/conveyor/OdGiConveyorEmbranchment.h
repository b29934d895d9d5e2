#pragma once
// OdGiConveyorEmbranchment: a conveyor node with one input and two outputs. Every primitive
// reaching it goes to the first output's destination and then, with the same arguments, to the
// second's. When only one destination is a real geometry the sources draw straight into it.
// Text reaches both as textProcEx with its cell box and its raw box; with draw-context flag 0x10
// text, and with 0x20 NURBS curves, are broken into simpler primitives first.

#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

class OdGiDeviation;

class OdGiConveyorEmbranchment : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiConveyorEmbranchment);

public:
  virtual OdGiConveyorOutput& secondOutput() = 0;
  // True when a draw context is bound and its flags have a bit of the mask.
  virtual bool testDrawContextFlags(OdUInt32 mask) const = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  // Stores the first destination without relinking the sources.
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiConveyorEmbranchmentPtr = OdSmartPtr<OdGiConveyorEmbranchment>;

// The second output of an embranchment: it relinks its owner's sources when it changes.
class OdGiConveyorSecondOutputImpl : public OdGiConveyorOutput {
public:
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;
  OdGiConveyorGeometry& destGeometry() const override { return *m_pSecondDest; }

protected:
  ~OdGiConveyorSecondOutputImpl() = default;
  virtual void secondDestChanged() = 0;

  OdGiConveyorGeometry* m_pSecondDest = &odgiEmptyGeometry;
};

class OdGiConveyorEmbranchmentImpl
    : public OdGiConveyorNodeImpl<OdGiConveyorEmbranchmentImpl, OdGiConveyorEmbranchment>,
      public OdGiConveyorSecondOutputImpl,
      public OdGiGeometrySimplifier {
  using NodeBase = OdGiConveyorNodeImpl<OdGiConveyorEmbranchmentImpl, OdGiConveyorEmbranchment>;

public:
  OdGiConveyorEmbranchmentImpl() = default;
  static OdRxObjectPtr pseudoConstructor();

  // The first output is the node's own; setDestGeometry and destGeometry of the node template.
  using NodeBase::destGeometry;
  using NodeBase::setDestGeometry;

  // The first destination when the second is empty, the second when the first is, else the
  // node itself.
  OdGiConveyorGeometry& inputGeometry();

  OdGiConveyorOutput& secondOutput() override {
    return static_cast<OdGiConveyorSecondOutputImpl&>(*this);
  }
  bool testDrawContextFlags(OdUInt32 mask) const override;
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    NodeBase::replaceDestGeometry(destGeometry);
  }

  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32, OdUInt32) override {}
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
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  // Tessellated (back through polylineProc) under draw-context flag 0x20.
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  // Drawn as geometry under draw-context flag 0x10; else textProcEx with the cell box and the raw
  // box, or textProc when the raw box is a point.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  // The boxes go on as given (a pair: cell box, then raw box).
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                 int shapeNumber, const OdGiTextStyle* style,
                 const OdGeVector3d* extrusion) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;
  void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  OdUInt32 boundBlockSupport() const override { return 0; }
  bool boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) override {
    return false;
  }
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

protected:
  void secondDestChanged() override { relinkSources(inputGeometry()); }

private:
  // Calls the member on the first destination, then on the second.
  template <class Call>
  void both(Call&& call) {
    call(*m_pDestGeom);
    call(*m_pSecondDest);
  }
};
