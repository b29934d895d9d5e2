/*
 * Gives conveyor code a drawing target that needs no null test. Nodes, entry points and connectors
 * start with their destination pointer at the shared object, and a node sends a removed source
 * back to it, so a chain may draw before it is linked and after it is unlinked. Calls arrive
 * through the virtual interface and end here, with nothing forwarded or remembered.
 */
#pragma once
// OdGiEmptyGeometry: the geometry that drops every primitive. Its one shared instance,
// odgiEmptyGeometry, is where every unconnected conveyor output draws.

#include "graphics/vectorise/OdGiConveyorGeometry.h"

// The class is instantiated as a global, so it must stay concrete: a pure virtual added to
// OdGiConveyorGeometry stops the build until it gets an empty override here. It declares no data
// members, and one object can therefore end many chains at once.
class OdGiEmptyGeometry : public OdGiConveyorGeometry {
public:
  // The override keyword ties the signature to the base: if a parameter type changes there, the
  // mismatch fails to compile instead of leaving a second, unrelated function beside the inherited
  // one.
  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void reservedPrimitiveProc(OdUInt32 word1, OdUInt32 word2, OdUInt32 word3, OdUInt32 word4,
                             OdUInt32 word5) override;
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
  // Keep both overloads together: a member named circleProc hides the base overloads of that name
  // for calls made directly on an OdGiEmptyGeometry. The same holds for the two circularArcProc
  // forms.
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
};

// The shared do-nothing geometry; drawing into it is always allowed.
extern OdGiEmptyGeometry odgiEmptyGeometry;
