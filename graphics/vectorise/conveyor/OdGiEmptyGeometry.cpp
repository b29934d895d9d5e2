/*
 * Supplies the bodies of the geometry that discards drawing, together with the single object that
 * unconnected outputs share. A call costs its virtual dispatch and nothing more: no body reads an
 * argument, keeps a pointer or calls another geometry, so drawing leaves the object exactly as it
 * was.
 */
#include "graphics/vectorise/conveyor/OdGiEmptyGeometry.h"

// No constructor runs code, so the instance is usable during the initialisation of other
// globals.
constinit OdGiEmptyGeometry odgiEmptyGeometry;

// The parameters are unnamed since none is read; a null transform or a segment range beyond the
// polyline makes no difference here.
void OdGiEmptyGeometry::plineProc(const OdGiPolyline&, const OdGeMatrix3d*, OdUInt32, OdUInt32) {}
void OdGiEmptyGeometry::reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32, OdUInt32) {}
// A negative count or a null vertex list is accepted, as the list is not walked.
void OdGiEmptyGeometry::polylineProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*,
                                     const OdGeVector3d*, OdGsMarker) {}
void OdGiEmptyGeometry::polygonProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*,
                                    const OdGeVector3d*) {}
void OdGiEmptyGeometry::xlineProc(const OdGePoint3d&, const OdGePoint3d&) {}
void OdGiEmptyGeometry::rayProc(const OdGePoint3d&, const OdGePoint3d&) {}
void OdGiEmptyGeometry::meshProc(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*,
                                 const OdGiFaceData*, const OdGiVertexData*) {}
// The face list is not parsed, so its counts need not agree with its size for the call to be
// dropped.
void OdGiEmptyGeometry::shellProc(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*,
                                  const OdGiEdgeData*, const OdGiFaceData*, const OdGiVertexData*) {
}
void OdGiEmptyGeometry::circleProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                                   const OdGeVector3d*) {}
void OdGiEmptyGeometry::circleProc(const OdGePoint3d&, double, const OdGeVector3d&,
                                   const OdGeVector3d*) {}
void OdGiEmptyGeometry::circularArcProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                                        OdGiArcType, const OdGeVector3d*) {}
void OdGiEmptyGeometry::circularArcProc(const OdGePoint3d&, double, const OdGeVector3d&,
                                        const OdGeVector3d&, double, OdGiArcType,
                                        const OdGeVector3d*) {}
void OdGiEmptyGeometry::ellipArcProc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType,
                                     const OdGeVector3d*) {}
void OdGiEmptyGeometry::nurbsProc(const OdGeNurbCurve3d&) {}
void OdGiEmptyGeometry::textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                 const OdChar*, OdInt32, bool, const OdGiTextStyle*,
                                 const OdGeVector3d*) {}
void OdGiEmptyGeometry::shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int,
                                  const OdGiTextStyle*, const OdGeVector3d*) {}
// The image is not asked for its pixels, and a null image or boundary is accepted.
void OdGiEmptyGeometry::rasterImageProc(const OdGePoint3d&, const OdGeVector3d&,
                                        const OdGeVector3d&, const OdGiRasterImage*,
                                        const OdGePoint2d*, OdUInt32, bool, double, double,
                                        double) {}
void OdGiEmptyGeometry::metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                     const OdGiMetafile*, bool, bool) {}
// Extents are dropped too: no box is built up from what an unconnected chain draws.
void OdGiEmptyGeometry::setExtentsProc(const OdGePoint3d*, bool) {}
