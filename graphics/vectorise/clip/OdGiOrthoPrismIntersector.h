#pragma once
// OdGiOrthoPrismIntersector: the conveyor node that keeps the part of every primitive inside a
// right prism along the z axis of its input: a closed boundary in the xy plane (a polygon, or a
// rectangle given by two opposite corners) between an optional lower and upper z plane.
//
// Lines and polylines are cut exactly, segment by segment; planar polygons, triangles and shell
// faces in their own plane through the polygon clipper, the cut vertices of shells getting
// interpolated normals and colours and the cut edges invisible; xlines and rays become the
// pieces inside. Circles, arcs, elliptical arcs, NURBS curves, text and shapes are tessellated by
// the geometry simplifier the node is built on into a recording: when nothing was cut the
// primitive passes on whole, else the recorded pieces are replayed. Images are passed on with the
// pixel boundary of the part inside. While the prism bounds nothing the node bypasses itself.

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/clip/OdGiClipEnvironment.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/record/OdGiGeometryRecorder.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

struct gpc_polygon;

class OdGiOrthoPrismIntersector : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiOrthoPrismIntersector);

public:
  // A limit that is not enabled is stored as the largest finite double with its sign. OdError 5
  // for a boundary of one point; nothing changes then.
  virtual void set(const OdGiClip::Point2dArray& points, bool lowerEnabled, double lowerZ,
                   bool upperEnabled, double upperZ) = 0;
  virtual void set(OdUInt32 numPoints, const OdGePoint2d* points, bool lowerEnabled, double lowerZ,
                   bool upperEnabled, double upperZ) = 0;
  // The boundary as set (two points stay two); a limit is enabled when it is finite.
  virtual void get(OdGiClip::Point2dArray& points, bool& lowerEnabled, double& lowerZ,
                   bool& upperEnabled, double& upperZ) const = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiOrthoPrismIntersectorPtr = OdSmartPtr<OdGiOrthoPrismIntersector>;

class OdGiOrthoPrismIntersectorImpl
    : public OdGiConveyorNodeImpl<OdGiOrthoPrismIntersectorImpl, OdGiOrthoPrismIntersector>,
      public OdGiGeometrySimplifier {
public:
  using Contours = OdArray<OdGePoint3dArray>;
  using IndexArray = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;

  OdGiOrthoPrismIntersectorImpl();
  ~OdGiOrthoPrismIntersectorImpl() override;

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
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  }

  // The boundary has a point or a plane is enabled.
  bool isActive() const;
  // The node's own geometry while active, else the destination.
  OdGiConveyorGeometry& inputGeometry();
  // Points every source at inputGeometry().
  void updateLink();
  const OdGiClip::Environment& environment() const { return m_environment; }
  // The boundary with two corners expanded to four: (x0, y0), (x0, y1), (x1, y1), (x1, y0).
  const OdGiClip::Point2dArray& clipOutline() const { return m_clipOutline; }

  // --- primitives ---
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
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
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                 int shapeNumber, const OdGiTextStyle* style,
                 const OdGeVector3d* extrusion) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  OdUInt32 boundBlockSupport() const override { return 0; }
  bool boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) override {
    return false;
  }

  // --- simplifier outputs ---
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                  const OdGeVector3d* normal) override;
  // The triangle's pieces as one-face shells with invisible edges.
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polygonOut;
  using OdGiGeometrySimplifier::polylineOut;

  // --- polygons against the prism ---
  // The pieces of a planar polygon inside the prism, in the polygon's plane, appended to
  // `contours`; with both shell outputs a non-empty result comes as a tessellated shell instead
  // (not cut by the z planes). A polygon that fits no plane gives nothing.
  void clipPolygon(OdUInt32 numPoints, const OdGePoint3d* points, Contours& contours,
                   OdGePoint3dArray* shellVertices = nullptr, IndexArray* shellFaces = nullptr);
  // The triangles of the clipper's result (holes included) into a shell in world coordinates;
  // false when none were made.
  bool tessellateClipResult(const gpc_polygon& result, OdGePoint3dArray& shellVertices,
                            IndexArray& shellFaces, const OdGeMatrix3d& planeToWorld);
  // Sends a shell cut by the z planes only. False, sending nothing, for a face list with holes.
  bool clipShellByZ(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                    const OdInt32* faceList, const OdGiEdgeData* edgeData,
                    const OdGiFaceData* faceData, const OdGiVertexData* vertexData);

  // Flags set by the clipping of one primitive (scratch, cleared by whoever reads them).
  bool wasCut() const { return m_cut != 0; }
  bool wasPolygonCut() const { return m_polygonCut != 0; }

private:
  struct ClippedShellData;
  class RecordingScope;

  // The pieces of an xline or ray: base point, direction, start parameter (−max or 0).
  void clipInfiniteLine(double t0, const OdGePoint3d& point, const OdGeVector3d& direction);
  void sendLinePart(const OdGePoint3d& point, const OdGeVector3d& direction,
                    const OdGeVector3d& scaled, double t0, double t1);
  // Runs the simplifier's form of a curve into the recorder and passes either the pieces or the
  // primitive itself on; with the nesting test a call from inside another recording adds its
  // pieces to that recording.
  template <class Tessellate, class PassOn>
  void recordAndReplay(bool nestingTest, Tessellate&& tessellate, PassOn&& passOn);
  // Replays the recorded bytes into the destination.
  void replayRecording();
  // A face of more than four vertices or with holes, cut in its plane (through the polygon
  // clipper) and appended as triangles; the shell's attributes are dropped by the caller.
  void clipFaceInPlane(const OdGePoint3d* vertexList, const OdInt32* face, OdInt32 size,
                       const OdGeVector3d* faceNormals, OdInt32 faceIndex,
                       OdGePoint3dArray& vertices, IndexArray& faceList);
  // Sets the cut flag unless the clipping answered "wholly inside".
  void markCut(int clipResult);
  // The polyline clipped with a reactor that sends the pieces on.
  int clipPolylinePieces(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d* normal,
                         const OdGeVector3d* extrusion, OdGsMarker marker);

  OdGePoint3dArray m_points;
  OdGiClip::Environment m_environment;
  OdGeVector3d m_extrusion;
  OdGiClip::Point2dArray m_clipOutline;
  OdUInt8 m_cut = 0;
  OdUInt8 m_polygonCut = 0;
  OdUInt8 m_lineSeen = 0;
  OdUInt8 m_polylineSeen = 0;
  OdUInt8 m_polygonSeen = 0;
  OdUInt8 m_shellSeen = 0;
  OdGiGeometryRecorder m_recorder;
};

// Weights of the three vertices for a point: 1 for a vertex the point equals, else the two
// nearest vertices shared inversely to their distance and 0 for the third.
void odgiNearestVertexWeights(const OdGePoint3d& point, const OdGePoint3d* vertices,
                              double* weights);
// Whether the segment p-q lies on the line of the edge a-b (or is the edge, in either order).
bool odgiIsOnEdgeLine(const OdGePoint3d& edgeStart, const OdGePoint3d& segmentStart,
                      const OdGePoint3d& edgeEnd, const OdGePoint3d& segmentEnd);
// The points where the segment from vertex `first` to vertex `second` (first < second) meets the
// enabled planes: index 0 the lower, 1 the upper; false for a plane that is disabled.
void odgiEdgeCrossingsZ(const OdGePoint3d* vertices, OdInt32 first, OdInt32 second,
                        const OdGiClip::Environment& environment, OdGePoint3d* crossings,
                        bool* present);
