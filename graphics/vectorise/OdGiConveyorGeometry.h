#pragma once
// OdGiConveyorGeometry: the primitives a node of the drawing pipeline takes from the node before
// it. Coordinates are those of the node; normals and extrusions may be null (an extrusion gives a
// thickness direction and length). It is a plain interface: whoever makes a geometry owns it.
//
// A geometry draws nothing it does not override, except where a body below says otherwise.
// Arrays, curves and records handed over are lent for the call only.

#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/OdTypes.h"

class OdGeBoundBlock3d;
class OdGeEllipArc3d;
class OdGeExtents3d;
class OdGeMatrix3d;
class OdGeNurbCurve3d;
class OdGePoint2d;
class OdGePoint3d;
class OdGeVector3d;
class OdGiMetafile;
class OdGiPolyline;
class OdGiRasterImage;
class OdGiTextStyle;

class OdGiConveyorGeometry {
public:
  virtual ~OdGiConveyorGeometry() = default;

  // Segments firstSegment .. firstSegment + numSegments - 1 (0: all) of a lightweight polyline,
  // mapped by the transform when one is given.
  virtual void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform = nullptr,
                         OdUInt32 firstSegment = 0, OdUInt32 numSegments = 0);
  virtual void reservedPrimitiveProc(OdUInt32 word1, OdUInt32 word2, OdUInt32 word3, OdUInt32 word4,
                                     OdUInt32 word5);
  // An open polyline; `baseSubEntMarker` names it for selection (-1: none).
  virtual void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                            const OdGeVector3d* normal = nullptr,
                            const OdGeVector3d* extrusion = nullptr,
                            OdGsMarker baseSubEntMarker = -1) = 0;
  virtual void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                           const OdGeVector3d* normal = nullptr,
                           const OdGeVector3d* extrusion = nullptr);
  virtual void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint);
  virtual void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint);
  virtual void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                        const OdGiEdgeData* edgeData = nullptr,
                        const OdGiFaceData* faceData = nullptr,
                        const OdGiVertexData* vertexData = nullptr);
  // A shell: the face list holds, per loop, its vertex count (negative for a hole of the face
  // before it) and that many vertex indices. The base draws every loop as a closed polyline.
  virtual void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                         const OdInt32* faceList, const OdGiEdgeData* edgeData = nullptr,
                         const OdGiFaceData* faceData = nullptr,
                         const OdGiVertexData* vertexData = nullptr);
  // The circle through three points.
  virtual void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                          const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion = nullptr);
  virtual void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                          const OdGeVector3d* extrusion = nullptr) = 0;
  // The arc from `start` through `point` to `end`.
  virtual void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                               const OdGePoint3d& end, OdGiArcType arcType = kOdGiArcSimple,
                               const OdGeVector3d* extrusion = nullptr) = 0;
  // The arc from center + radius * unit(startVector) turning by sweepAngle about the normal.
  virtual void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d& startVector, double sweepAngle,
                               OdGiArcType arcType = kOdGiArcSimple,
                               const OdGeVector3d* extrusion = nullptr);
  // The end-point overrides (two points, may be null) replace the arc's own end points.
  virtual void ellipArcProc(const OdGeEllipArc3d& ellipArc,
                            const OdGePoint3d* endPointOverrides = nullptr,
                            OdGiArcType arcType = kOdGiArcSimple,
                            const OdGeVector3d* extrusion = nullptr);
  virtual void nurbsProc(const OdGeNurbCurve3d& nurbsCurve);
  // Text at the position along u with up vector v: u and v carry the size, width and slant, the
  // style's own size is 1.
  virtual void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                        const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                        const OdGeVector3d* extrusion = nullptr);
  // textProc with the text's box when the caller knows it; the base drops the box.
  virtual void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                          const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                          const OdGeVector3d* extrusion = nullptr,
                          const OdGeExtents3d* extents = nullptr);
  virtual void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                         int shapeNumber, const OdGiTextStyle* style,
                         const OdGeVector3d* extrusion = nullptr);
  virtual void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                               const OdGeVector3d& v, const OdGiRasterImage* image,
                               const OdGePoint2d* boundary, OdUInt32 numBoundary,
                               bool transparency = false, double brightness = 50.0,
                               double contrast = 50.0, double fade = 0.0);
  virtual void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                            const OdGiMetafile* metafile, bool dcAligned = true,
                            bool allowClipping = false);
  // The base hands xlineProc and rayProc the point and point + direction.
  virtual void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction);
  virtual void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction);
  // The drawable's extents as two points (minimum, maximum); `transform`: they are model
  // coordinates to be carried like geometry.
  virtual void setExtentsProc(const OdGePoint3d* points, bool transform = true);
  // Non-zero when the geometry takes whole characters through boundBlockProc; bit 2: it wants
  // the glyph's box.
  virtual OdUInt32 boundBlockSupport() const { return 0; }
  // Offers the character placed at `origin` (its box or none); true when the geometry took it.
  virtual bool boundBlockProc(OdUInt32 character, const OdGePoint3d& origin,
                              const OdGeBoundBlock3d* block);
  // A glyph outline with one drawing type per point (6 move-to, 2 line-to, 4 Bezier-to, 3 closing
  // line-to). The base hands the points to shellProc with the face data only.
  virtual void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                               OdInt32 faceListSize, const OdInt32* faceList,
                               const OdUInt8* pointTypes, const OdGiFaceData* faceData = nullptr);
};
