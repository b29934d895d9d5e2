#pragma once
// OdGiExtAccum: a conveyor node that swallows geometry and keeps the box that contains it.
// Every primitive is reduced to the points or exact extents that bound it (circles, arcs,
// elliptical arcs and the segments of thin lightweight polylines analytically, text by its
// font cell, images by their frame), grown by its extrusion, and added to one box. NURBS curves
// and wide polylines go through the geometry simplifier the node is built on, whose pieces come
// back to the node. Nothing goes on to the destination; xlines, rays and metafiles add nothing.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContextWrapper.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

class OdGiExtAccum : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiExtAccum);

public:
  // Null unbinds the simplifier.
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  // The node's own geometry, for callers that feed it directly.
  virtual OdGiConveyorGeometry& geometry() = 0;
  // False while the box is empty; else copies the box.
  virtual bool getExtents(OdGeExtents3d& extents) const = 0;
  // Replaces the box (an empty box restarts the accumulation).
  virtual void setExtents(const OdGeExtents3d& extents) = 0;
  // Grows the box to include the given one.
  virtual void addExtents(const OdGeExtents3d& extents) = 0;
  // Stores the destination without relinking the sources.
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiExtAccumPtr = OdSmartPtr<OdGiExtAccum>;

class OdGiExtAccumImpl : public OdGiConveyorNodeImpl<OdGiExtAccumImpl, OdGiExtAccum>,
                         public OdGiGeometrySimplifier {
public:
  OdGiExtAccumImpl() = default;

  static OdRxObjectPtr pseudoConstructor();

  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  OdGiConveyorGeometry& geometry() override { return *this; }
  bool getExtents(OdGeExtents3d& extents) const override;
  void setExtents(const OdGeExtents3d& extents) override { m_extents = extents; }
  void addExtents(const OdGeExtents3d& extents) override { m_extents.addExt(extents); }
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  }

  // A thin polyline by its segments (lines and arcs exactly), a wide one through the simplifier.
  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32, OdUInt32) override {}
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void xlineProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  void rayProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  // The corners of visible faces (render modes other than 0), the ends of visible edges (mode
  // 0), else every point.
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  // The first vertex and the vertices of outer loops. OdError 28 for a face list that runs past
  // its end or names a vertex outside the vertex list.
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  // Points that define no circle add their box.
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  // A sector adds its centre.
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  // With the end points when given, and the centre of a sector.
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  // The box of odgiTextExtents mapped into place; nothing without a draw context.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  // The given box mapped into place; measured as textProc without one.
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                 int shapeNumber, const OdGiTextStyle* style,
                 const OdGeVector3d* extrusion) override;
  // The frame of the image (or of its boundary) in pixel centres, 0.5 pixel out.
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                    const OdGiMetafile*, bool, bool) override {}
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  bool boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) override {
    return false;
  }
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

private:
  // The draw context the simplifier base sees: the node's, without the request for one selection
  // marker per polyline segment (0x40).
  class OdGiConveyorContextWrapperItl : public OdGiConveyorContextWrapper {
  public:
    OdUInt32 drawContextFlags() const override {
      return OdGiConveyorContextWrapper::drawContextFlags() & ~OdUInt32(0x40);
    }
  };

  // Grows the box by the box B, first expanded by the extrusion when there is one.
  void addBox(OdGeExtents3d box, const OdGeVector3d* extrusion);
  // The text-space box mapped by position, u and v, expanded by the extrusion.
  void addPlacedBox(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint,
                    const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGeVector3d* extrusion);

  OdGeExtents3d m_extents;
  OdGiConveyorContextWrapperItl m_contextWrapper;
};
