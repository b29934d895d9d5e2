/*
 * Supplies the behaviour of primitives that a pipeline node does not override. Many are simply
 * dropped, but some are passed on to a simpler primitive by a virtual call: shells become closed
 * polylines, glyph outlines become shells, direction forms of xlines and rays become two-point
 * forms, and text with a box becomes plain text. Overriding the simpler primitive therefore also
 * catches the richer one; calling back from that override to the richer base form would recurse
 * without end.
 */
#include "graphics/vectorise/OdGiConveyorGeometry.h"

#include "graphics/vectorise/OdGiShellFaces.h"

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

// Dropped, not broken down into polylineProc, so a node that wants lightweight polylines must
// override this.
void OdGiConveyorGeometry::plineProc(const OdGiPolyline&, const OdGeMatrix3d*, OdUInt32, OdUInt32) {
}

void OdGiConveyorGeometry::reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32, OdUInt32) {
}

void OdGiConveyorGeometry::polygonProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*,
                                       const OdGeVector3d*) {}

void OdGiConveyorGeometry::xlineProc(const OdGePoint3d&, const OdGePoint3d&) {}

void OdGiConveyorGeometry::rayProc(const OdGePoint3d&, const OdGePoint3d&) {}

void OdGiConveyorGeometry::meshProc(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*,
                                    const OdGiFaceData*, const OdGiVertexData*) {}

void OdGiConveyorGeometry::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                     OdInt32 faceListSize, const OdInt32* faceList,
                                     const OdGiEdgeData*, const OdGiFaceData*,
                                     const OdGiVertexData*) {
  // A face list of 4, 0, 1, 2, 3, -3, 4, 5, 6 holds a face and its hole, drawn as polylines of 5
  // and 4 points. The edge, face and vertex data are ignored.
  odgiForEachShellFace(numVertices, vertexList, faceListSize, faceList,
                       [this](OdArray<OdGePoint3d>& loop) {
                         // One point makes no segment, and the test also keeps loop[0] and last()
                         // off an empty array.
                         if (loop.length() < 2)
                           return;
                         // A, B, C becomes A, B, C, A, while a loop that already ends at its start
                         // is left alone. The point is copied first because append may move the
                         // storage loop[0] refers to.
                         if (!loop[0].isEqualTo(loop.last()))
                           loop.append(OdGePoint3d(loop[0]));
                         // The pointer is taken after the append, which may have reallocated the
                         // array. Normal, extrusion and marker keep their defaults.
                         polylineProc(static_cast<OdInt32>(loop.length()), loop.asArrayPtr());
                       });
}

// For circles the centre form is pure and this three-point form is dropped; for arcs it is the
// reverse. A node needs both forms of each to miss none.
void OdGiConveyorGeometry::circleProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                                      const OdGeVector3d*) {}

void OdGiConveyorGeometry::circularArcProc(const OdGePoint3d&, double, const OdGeVector3d&,
                                           const OdGeVector3d&, double, OdGiArcType,
                                           const OdGeVector3d*) {}

void OdGiConveyorGeometry::ellipArcProc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType,
                                        const OdGeVector3d*) {}

void OdGiConveyorGeometry::nurbsProc(const OdGeNurbCurve3d&) {}

void OdGiConveyorGeometry::textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                    const OdChar*, OdInt32, bool, const OdGiTextStyle*,
                                    const OdGeVector3d*) {}

void OdGiConveyorGeometry::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                      const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                      bool raw, const OdGiTextStyle* style,
                                      const OdGeVector3d* extrusion, const OdGeExtents3d*) {
  // A node that needs the box must override this form.
  textProc(position, u, v, text, length, raw, style, extrusion);
}

void OdGiConveyorGeometry::shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                     int, const OdGiTextStyle*, const OdGeVector3d*) {}

void OdGiConveyorGeometry::rasterImageProc(const OdGePoint3d&, const OdGeVector3d&,
                                           const OdGeVector3d&, const OdGiRasterImage*,
                                           const OdGePoint2d*, OdUInt32, bool, double, double,
                                           double) {}

void OdGiConveyorGeometry::metafileProc(const OdGePoint3d&, const OdGeVector3d&,
                                        const OdGeVector3d&, const OdGiMetafile*, bool, bool) {}

void OdGiConveyorGeometry::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  // The direction is not normalised: (1, 2, 0) with (0, 3, 0) gives the second point (1, 5, 0).
  xlineProc(point, point + direction);
}

void OdGiConveyorGeometry::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  rayProc(point, point + direction);
}

void OdGiConveyorGeometry::setExtentsProc(const OdGePoint3d*, bool) {}

bool OdGiConveyorGeometry::boundBlockProc(OdUInt32, const OdGePoint3d&, const OdGeBoundBlock3d*) {
  // Tells the caller that the character was not taken and still has to be drawn another way.
  return false;
}

void OdGiConveyorGeometry::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                           OdInt32 faceListSize, const OdInt32* faceList,
                                           const OdUInt8*, const OdGiFaceData* faceData) {
  // Without the point types, Bezier control points count as ordinary vertices, so curves come out
  // as their control polygons.
  shellProc(numVertices, vertexList, faceListSize, faceList, nullptr, faceData, nullptr);
}
