#pragma once
// OdGiOrthoClipper: clips geometry against a right prism along the z axis of its input, a closed
// boundary in the xy plane between optional z limits, by combining two inner nodes. Primitives the
// spatial filter can judge by their extents go through it first (wholly outside: dropped; for an
// axis-parallel rectangle, wholly inside: straight to the destination; the rest to the prism
// intersector); all others go straight to the intersector, which cuts them exactly. While no
// limit is set the clipper takes itself out: its sources draw into its destination.
//
// A two-point boundary whose second corner lies right of and below the first clips everything
// away (only the extents pass) until the next set.

#include "graphics/vectorise/clip/OdGiOrthoPrismIntersector.h"
#include "graphics/vectorise/clip/OdGiSpatialFilter.h"

class OdGiOrthoClipper : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiOrthoClipper);

public:
  // OdError 5 for a boundary of one point; nothing changes then.
  virtual void set(const OdGiClip::Point2dArray& points, bool lowerEnabled, double lowerZ,
                   bool upperEnabled, double upperZ) = 0;
  virtual void set(OdUInt32 numPoints, const OdGePoint2d* points, bool lowerEnabled, double lowerZ,
                   bool upperEnabled, double upperZ) = 0;
  // The intersector's prism: the boundary as set, a limit enabled when finite.
  virtual void get(OdGiClip::Point2dArray& points, bool& lowerEnabled, double& lowerZ,
                   bool& upperEnabled, double& upperZ) const = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiOrthoClipperPtr = OdSmartPtr<OdGiOrthoClipper>;

class OdGiOrthoClipperImpl : public OdGiConveyorNodeImpl<OdGiOrthoClipperImpl, OdGiOrthoClipper>,
                             public OdGiConveyorGeometry {
public:
  // OdError 254 when the intersector's or the filter's class is not registered.
  OdGiOrthoClipperImpl();
  ~OdGiOrthoClipperImpl() override;

  static OdRxObjectPtr pseudoConstructor();

  void set(const OdGiClip::Point2dArray& points, bool lowerEnabled, double lowerZ,
           bool upperEnabled, double upperZ) override;
  void set(OdUInt32 numPoints, const OdGePoint2d* points, bool lowerEnabled, double lowerZ,
           bool upperEnabled, double upperZ) override;
  void get(OdGiClip::Point2dArray& points, bool& lowerEnabled, double& lowerZ, bool& upperEnabled,
           double& upperZ) const override;
  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  // Stores the destination and re-points the inner outputs, without relinking the sources.
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override;
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;

  // The prism bounds something: a boundary point or an enabled limit.
  bool isActive() const;
  bool isRectangle() const { return m_rectangle; }
  bool dropsAll() const { return m_dropAll; }
  // The clipper's own geometry while active, else the destination.
  OdGiConveyorGeometry& inputGeometry();
  OdGiOrthoPrismIntersector& intersector() const { return *m_pIntersector; }
  OdGiSpatialFilter& filter() const { return *m_pFilter; }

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
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  // To the filter when the draw context asks for curves to be broken down (0x2), else to the
  // intersector.
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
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
  // Straight to the destination, also while everything is dropped.
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  OdUInt32 boundBlockSupport() const override { return 0; }
  bool boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) override {
    return false;
  }
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

private:
  // The steps after the intersector took the prism: flags, filter box, inner wiring, link.
  void afterSet(const OdGePoint2d* points, OdUInt32 numPoints, bool lowerEnabled, double lowerZ,
                bool upperEnabled, double upperZ, bool wasActive, bool alwaysRelink);
  // Points the intersector at the destination, the filter's outside output at nothing and, for
  // a rectangle, its inside output at the destination.
  void wireOutputs();
  OdGiConveyorGeometry& toFilter() { return m_filterConnector.destGeometry(); }
  OdGiConveyorGeometry& toIntersector() { return m_intersectorConnector.destGeometry(); }

  OdGiOrthoPrismIntersectorPtr m_pIntersector;
  OdGiSpatialFilterPtr m_pFilter;
  OdGiConveyorConnector m_intersectorConnector;
  OdGiConveyorConnector m_filterConnector;
  bool m_rectangle = false;
  bool m_dropAll = false;
};
