#pragma once
// OdGiConveyorGeometry: the geometry a node of the drawing pipeline takes from the node before
// it. Coordinates are those of the node; the normal and extrusion may be null.

#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/OdTypes.h"

class OdGeBoundBlock3d;
class OdGePoint3d;
class OdGeVector3d;

class OdGiConveyorGeometry {
public:
  virtual ~OdGiConveyorGeometry() = default;

  // An open polyline; `selectionId` names it for selection (-1: none).
  virtual void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                            const OdGeVector3d* normal = nullptr,
                            const OdGeVector3d* extrusion = nullptr,
                            OdGsMarker selectionId = -1) = 0;
  // The arc from `start` through `point` to `end`.
  virtual void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                               const OdGePoint3d& end, OdGiArcType arcType = kOdGiArcSimple,
                               const OdGeVector3d* extrusion = nullptr) = 0;
  virtual void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                          const OdGeVector3d* extrusion = nullptr) = 0;
  // A shell: the face list holds, per loop, its vertex count (negative for a hole of the face
  // before it) and that many vertex indices. The base draws every loop as a closed polyline.
  virtual void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                         const OdInt32* faceList, const OdGiEdgeData* edgeData = nullptr,
                         const OdGiFaceData* faceData = nullptr,
                         const OdGiVertexData* vertexData = nullptr);
  // A glyph outline with one drawing type per point (6 move-to, 2 line-to, 4 Bezier-to, 3 closing
  // line-to). The base hands the points to shellProc without edge and vertex data.
  virtual void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                               OdInt32 faceListSize, const OdInt32* faceList,
                               const OdUInt8* pointTypes, const OdGiFaceData* faceData = nullptr);
  // Non-zero when the geometry takes whole characters through boundBlockProc; bit 2: it wants
  // the glyph's box.
  virtual OdUInt32 boundBlockSupport() const { return 0; }
  // Offers the character placed at `origin` (its box or none); true when the geometry took it.
  virtual bool boundBlockProc(OdUInt32 character, const OdGePoint3d& origin,
                              const OdGeBoundBlock3d* block) {
    (void)character;
    (void)origin;
    (void)block;
    return false;
  }
};
