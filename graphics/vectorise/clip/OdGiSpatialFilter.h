#pragma once
// OdGiSpatialFilter: routes whole primitives by where their extents lie against a box in x and
// y with optional z limits. One input, three outputs:
//   first (inside): extents wholly inside the box (touching its boundary from inside counts);
//   second (intersecting): extents that overlap it otherwise, and every xline and ray;
//   third (outside): extents wholly apart from it, and primitives without extents.
// Nothing is changed or clipped. The extents are measured by an embedded extents accumulator.
// An output whose destination is odgiEmptyGeometry is never called. While neither the box is
// valid nor a z limit is set the filter bypasses itself: its sources draw into the third
// destination. Lightweight polylines, NURBS curves, text and shapes are broken down first
// when the draw-context flags 0x1, 0x2, 0x4 and 0x8 ask for it.

#include "geometry/values/OdGeExtents2d.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/extents/OdGiExtAccum.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

class OdGiSpatialFilter : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiSpatialFilter);

public:
  virtual OdGiConveyorInput& input() = 0;
  // The first (inside) output.
  virtual OdGiConveyorOutput& output() = 0;
  virtual OdGiConveyorOutput& intersectingOutput() = 0;
  virtual OdGiConveyorOutput& outsideOutput() = 0;
  // The box is stored as given (a box with its minimum above its maximum restricts nothing in x
  // and y); the sources are relinked.
  virtual void set(const OdGeExtents2d& box, bool lowerEnabled, double lowerZ, bool upperEnabled,
                   double upperZ) = 0;
  virtual void get(OdGeExtents2d& box, bool& lowerEnabled, double& lowerZ, bool& upperEnabled,
                   double& upperZ) const = 0;
  // Whether a draw context is bound and its flags share a bit with the mask.
  virtual bool testDrawContextFlags(OdUInt32 mask) const = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
};
using OdGiSpatialFilterPtr = OdSmartPtr<OdGiSpatialFilter>;

class OdGiSpatialFilterImpl : public OdGiSpatialFilter,
                              public OdGiConveyorInput,
                              public OdGiGeometrySimplifier {
public:
  // OdError 254 when "OdGiExtAccum" is not registered.
  OdGiSpatialFilterImpl();
  ~OdGiSpatialFilterImpl() override;

  static OdRxObjectPtr pseudoConstructor();

  OdGiConveyorInput& input() override { return *this; }
  OdGiConveyorOutput& output() override { return m_outputs[0]; }
  OdGiConveyorOutput& intersectingOutput() override { return m_outputs[1]; }
  OdGiConveyorOutput& outsideOutput() override { return m_outputs[2]; }
  void set(const OdGeExtents2d& box, bool lowerEnabled, double lowerZ, bool upperEnabled,
           double upperZ) override;
  void get(OdGeExtents2d& box, bool& lowerEnabled, double& lowerZ, bool& upperEnabled,
           double& upperZ) const override;
  bool testDrawContextFlags(OdUInt32 mask) const override;
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;

  // Appends the source and points it at the filter (active) or the third destination.
  void addSourceNode(OdGiConveyorOutput& sourceNode) override;
  // Removes its first entry; the source keeps its destination.
  void removeSourceNode(OdGiConveyorOutput& sourceNode) override;

  bool isActive() const;
  // 1 inside, 2 intersecting, 3 outside (also for a box with its minimum above its maximum).
  OdInt32 classify(const OdGeExtents3d& extents) const;
  const OdGiConveyorOutputArray& sources() const { return m_sources; }

  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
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
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  // With a valid box of its own: routed by the box placed in the text's plane.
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

private:
  // An output that only stores its destination: no source is relinked.
  class ConveyorOutputImpl : public OdGiConveyorOutput {
  public:
    void setDestGeometry(OdGiConveyorGeometry& destGeometry) override { m_pDest = &destGeometry; }
    OdGiConveyorGeometry& destGeometry() const override { return *m_pDest; }

  private:
    OdGiConveyorGeometry* m_pDest = &odgiEmptyGeometry;
  };

  // The geometry sources draw into: the filter while active, else the third destination.
  OdGiConveyorGeometry& sourceGeometry();
  // Measures the primitive through the accumulator, then hands it to the destination of its
  // class; call(geometry) issues the primitive.
  template <class Call>
  void route(Call&& call);
  // Hands the primitive to the destination of the class of the extents.
  template <class Call>
  void routeByExtents(const OdGeExtents3d& extents, Call&& call);

  OdGiConveyorOutputArray m_sources;
  ConveyorOutputImpl m_outputs[3];
  OdGePoint2d m_boxMin{1e20, 1e20};
  OdGePoint2d m_boxMax{-1e20, -1e20};
  bool m_lowerEnabled = false;
  bool m_upperEnabled = false;
  double m_lowerZ = 0.0;
  double m_upperZ = 0.0;
  OdGiExtAccumPtr m_pAccum;
  OdGiConveyorConnector m_connector;
};
