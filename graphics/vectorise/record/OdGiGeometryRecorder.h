#pragma once
// OdGiGeometryRecorder: a conveyor geometry that writes every primitive it receives into its
// own in-memory stream as a typed record; OdGiGeometryPlayer reads records back and calls the
// same primitives on any destination.
//
// A record is an int32 code and the primitive's arguments in order, little-endian, unaligned and
// without padding; optional vectors of circles, arcs, polygons, text and shapes are written as
// zeros when absent and replayed as null. Codes: 1 circle (centre form), 2 circle (three
// points), 3 arc (centre form), 4 arc (three points), 5 polyline, 7 polygon, 8 mesh, 9 shell,
// 11 text, 12 shape, 13 NURBS curve, 14 elliptical arc, 15 raster image, 16 metafile, 17 xline,
// 18 ray; 6 and 19 belong to the containers of complex linetype symbols that derive from the
// recorder. The stream is a memory image for the same process: text styles, images, metafiles,
// layers, linetypes and materials are stored as raw addresses, neither copied nor kept alive,
// and must outlive the replay.
//
// Replaying normalises a few arguments: textProcEx and the direction forms of xlines and rays
// come back as textProc, xlineProc and rayProc; glyph outlines as shells; NURBS curves as
// non-periodic curves with knot tolerance 1e-9; a polygon with a zero extrusion loses it and
// then a zero normal too; selection markers travel as int64.
//
// Users rewind the stream (seek to 0) before recording again; a recording overwrites the old
// bytes and never shortens the stream, so the recorded length is the position after recording.

#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "runtime/streams/OdBlob.h"

class OdGiGeometryRecorder : public OdGiConveyorGeometry, public OdBlob {
public:
  enum RecordCode : OdInt32 {
    kCircle = 1,
    kCircle3Points = 2,
    kCircularArc = 3,
    kCircularArc3Points = 4,
    kPolyline = 5,
    kPolygon = 7,
    kMesh = 8,
    kShell = 9,
    kText = 11,
    kShape = 12,
    kNurbs = 13,
    kEllipArc = 14,
    kRasterImage = 15,
    kMetafile = 16,
    kXline = 17,
    kRay = 18,
  };
  static constexpr OdUInt32 kPageSize = 4096;

  // An empty stream of 4096-byte pages.
  OdGiGeometryRecorder();

  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  // Attribute arrays are counted from the face list: one edge per index of every loop, one face
  // per outer loop; a loop that runs past the list's end is not counted.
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
  // A negative length records no characters.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  // Recorded as textProc; the box is dropped.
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
  // Recorded as a shell with the face data only.
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;
  // Lightweight polylines, set extents and reserved primitives are not recorded.
  void plineProc(const OdGiPolyline&, const OdGeMatrix3d*, OdUInt32, OdUInt32) override {}
  void reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32, OdUInt32) override {}
  void setExtentsProc(const OdGePoint3d*, bool) override {}
  OdUInt32 boundBlockSupport() const override { return 0; }
  bool boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) override {
    return false;
  }

protected:
  template <class T>
  void put(const T& value);
  void putPoints(OdInt64 count, const OdGePoint3d* points);
  // The vector, or three zeros.
  void putOptional(const OdGeVector3d* vector);
  void putEdgeData(const OdGiEdgeData* edgeData, OdInt64 edges);
  void putFaceData(const OdGiFaceData* faceData, OdInt64 faces);
  void putVertexData(const OdGiVertexData* vertexData, OdInt64 vertices);
};

// Replays records from the stream's position up to an end offset into a destination. Owns
// neither; the arrays and curves it hands on live for the call only.
class OdGiGeometryPlayer {
public:
  OdGiGeometryPlayer(OdBlob& stream, OdGiConveyorGeometry& destination)
      : m_pStream(&stream), m_pDestination(&destination) {}

  // Replays while the position is below `endOffset`. OdError 5 for an unknown record code,
  // OdError 46 for a record cut short; the records before it have been delivered.
  void play(OdInt32 endOffset);

private:
  void playRecord();

  OdBlob* m_pStream;
  OdGiConveyorGeometry* m_pDestination;
};
