/*
 * Joins a spatial filter and a prism intersector into one conveyor node and sends incoming
 * primitives to one or the other. A call to set gives the prism to the intersector first; afterSet
 * then derives the two routing flags, hands the filter the bounding box and renews the inner
 * links. The prism is kept in the intersector, so isActive and get ask it instead of local fields.
 * The two connectors act as private sources of the inner nodes, and the routing methods draw into
 * whatever destination those connectors have at that moment.
 */
#include "graphics/vectorise/clip/OdGiOrthoClipper.h"

#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdGiOrthoClipper, OdGiConveyorNode, OdGiOrthoClipperImpl::pseudoConstructor)

namespace {

// Parallel to the axis in either direction within 1e-10; a zero-length edge is parallel to
// nothing.
bool alongX(const OdGeVector2d& edge) {
  return edge.isParallelTo(OdGeVector2d::kXAxis, OdGeTol(1e-10, 1e-10));
}

bool alongY(const OdGeVector2d& edge) {
  return edge.isParallelTo(OdGeVector2d::kYAxis, OdGeTol(1e-10, 1e-10));
}

// Decides whether the filter's box is the boundary itself. Two points are opposite corners and
// always qualify. Four points qualify when the edges alternate between the axes: (0,0), (4,0),
// (4,2), (0,2) gives edges (-4,0), (0,-2), (4,0), (0,2) and passes the first alternative. Any
// other count, zero included, returns before p is read, so p may be null then.
bool isAxisParallelRectangle(const OdGePoint2d* p, OdUInt32 count) {
  if (count == 2)
    return true;
  if (count != 4)
    return false;
  const OdGeVector2d e0 = p[0] - p[1];
  const OdGeVector2d e1 = p[1] - p[2];
  const OdGeVector2d e2 = p[2] - p[3];
  const OdGeVector2d e3 = p[3] - p[0];
  // Two alternatives are needed because the outline may start with an edge along x or with one
  // along y.
  return (alongX(e0) && alongX(e2) && alongY(e1) && alongY(e3)) ||
         (alongY(e0) && alongY(e2) && alongX(e1) && alongX(e3));
}

} // namespace

// Only creates the inner nodes. The connectors are not attached to them until the first set, which
// is enough because an inactive clipper links its sources past itself.
OdGiOrthoClipperImpl::OdGiOrthoClipperImpl()
    : m_pIntersector(OdGiOrthoPrismIntersector::createObject()),
      m_pFilter(OdGiSpatialFilter::createObject()) {}

// The connectors are declared after the node pointers and so are destroyed before them. Detaching
// them here keeps the inner nodes from holding sources that no longer exist.
OdGiOrthoClipperImpl::~OdGiOrthoClipperImpl() {
  m_pIntersector->input().removeSourceNode(m_intersectorConnector);
  m_pFilter->input().removeSourceNode(m_filterConnector);
}

OdRxObjectPtr OdGiOrthoClipperImpl::pseudoConstructor() {
  return OdRxObjectPtr(static_cast<OdGiOrthoClipper*>(
                           new OdRxObjectImpl<OdGiOrthoClipperImpl, OdGiOrthoClipperImpl>()),
                       kOdRxObjAttach);
}

// Judges by the limit values and not by the flags: the intersector stores a disabled limit as
// kDisabledLower or kDisabledUpper, so any value strictly inside that range is a real limit. An
// enabled limit that equals its sentinel therefore counts as none.
bool OdGiOrthoClipperImpl::isActive() const {
  OdGiClip::Point2dArray points;
  bool lowerEnabled = false;
  bool upperEnabled = false;
  double lowerZ = 0.0;
  double upperZ = 0.0;
  m_pIntersector->get(points, lowerEnabled, lowerZ, upperEnabled, upperZ);
  return !points.isEmpty() || lowerZ > OdGiClip::kDisabledLower ||
         upperZ < OdGiClip::kDisabledUpper;
}

OdGiConveyorGeometry& OdGiOrthoClipperImpl::inputGeometry() {
  if (isActive())
    return *this;
  return destGeometry();
}

// Needed after each change of destination, because the inner nodes hold their own references to
// it. For a boundary that is not a rectangle the filter's inside output is left alone: afterSet
// pointed it at the intersector, and it must stay there.
void OdGiOrthoClipperImpl::wireOutputs() {
  OdGiConveyorGeometry& destination = destGeometry();
  m_pIntersector->output().setDestGeometry(destination);
  m_pFilter->outsideOutput().setDestGeometry(odgiEmptyGeometry);
  if (m_rectangle)
    m_pFilter->output().setDestGeometry(destination);
}

// The new destination is stored first because inputGeometry returns it while the clipper is
// inactive; relinking earlier would tie the sources to the old one.
void OdGiOrthoClipperImpl::setDestGeometry(OdGiConveyorGeometry& destGeometry) {
  OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  relinkSources(inputGeometry());
  wireOutputs();
}

void OdGiOrthoClipperImpl::replaceDestGeometry(OdGiConveyorGeometry& destGeometry) {
  OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  wireOutputs();
}

void OdGiOrthoClipperImpl::set(const OdGiClip::Point2dArray& points, bool lowerEnabled,
                               double lowerZ, bool upperEnabled, double upperZ) {
  // Has to be read before the intersector takes the new prism, since isActive looks at the
  // intersector's current state.
  const bool wasActive = isActive();
  // When the intersector throws on a one-point boundary, afterSet is not reached, so flags, filter
  // and links still match the prism that remains in force.
  m_pIntersector->set(points, lowerEnabled, lowerZ, upperEnabled, upperZ);
  afterSet(points.asArrayPtr(), points.length(), lowerEnabled, lowerZ, upperEnabled, upperZ,
           wasActive, true);
}

void OdGiOrthoClipperImpl::set(OdUInt32 numPoints, const OdGePoint2d* points, bool lowerEnabled,
                               double lowerZ, bool upperEnabled, double upperZ) {
  const bool wasActive = isActive();
  m_pIntersector->set(numPoints, points, lowerEnabled, lowerZ, upperEnabled, upperZ);
  // A null pointer with a nonzero count means no boundary, the same reading the intersector's
  // overload applies, so both inner nodes agree.
  afterSet(points, points ? numPoints : 0, lowerEnabled, lowerZ, upperEnabled, upperZ, wasActive,
           false);
}

// Brings everything derived from the prism into line with it. The drop-all test looks at the order
// of the two corners: (0,5), (4,1) drops everything because 4 > 0 and 5 > 1, while (0,1), (4,5) is
// an ordinary rectangle. Two points also make isActive true, so the sources do draw into the
// clipper and the flag takes effect.
void OdGiOrthoClipperImpl::afterSet(const OdGePoint2d* points, OdUInt32 numPoints,
                                    bool lowerEnabled, double lowerZ, bool upperEnabled,
                                    double upperZ, bool wasActive, bool alwaysRelink) {
  m_rectangle = isAxisParallelRectangle(points, numPoints);
  // Every boundary decides for itself whether it drops everything.
  m_dropAll = numPoints == 2 && points[1].x > points[0].x && points[0].y > points[1].y;
  // The filter sees only this bounding box, not the boundary. For the triangle (0,0), (4,0), (0,4)
  // the point (3,3) is inside the box but outside the boundary, which is why inside the box is
  // final for rectangles only.
  OdGeExtents2d box;
  for (OdUInt32 i = 0; i < numPoints; ++i)
    box.addPoint(points[i]);
  m_pFilter->set(box, lowerEnabled, lowerZ, upperEnabled, upperZ);

  // Removing before adding attaches each connector once however often set is called, and makes the
  // input link it afresh to the node's present state.
  m_pIntersector->input().removeSourceNode(m_intersectorConnector);
  m_pIntersector->input().addSourceNode(m_intersectorConnector);
  m_pFilter->input().removeSourceNode(m_filterConnector);
  m_pFilter->input().addSourceNode(m_filterConnector);
  // toIntersector reads the connector's destination, so this must follow the relinking above;
  // taken earlier, it could be a link from before this set.
  m_pFilter->intersectingOutput().setDestGeometry(toIntersector());
  m_pFilter->output().setDestGeometry(m_rectangle ? destGeometry() : toIntersector());

  // The array overload relinks the sources on each call, the pointer overload only when the
  // clipper switches between active and inactive. Moving a z limit of an active clipper through
  // the pointer overload leaves the sources alone, because inputGeometry is the clipper before and
  // after.
  if (alwaysRelink || isActive() != wasActive)
    relinkSources(inputGeometry());
}

void OdGiOrthoClipperImpl::get(OdGiClip::Point2dArray& points, bool& lowerEnabled, double& lowerZ,
                               bool& upperEnabled, double& upperZ) const {
  m_pIntersector->get(points, lowerEnabled, lowerZ, upperEnabled, upperZ);
}

// Both nodes need the same deviation, because the routing below may give a curve to either of
// them.
void OdGiOrthoClipperImpl::setDeviation(const OdGiDeviation* deviation) {
  m_pIntersector->setDeviation(deviation);
  m_pFilter->setDeviation(deviation);
}

void OdGiOrthoClipperImpl::setDeviation(const OdGeDoubleArray& deviations) {
  m_pIntersector->setDeviation(deviations);
  m_pFilter->setDeviation(deviations);
}

// The filter's copy of the context also matters to the clipper itself: nurbsProc asks the filter
// for the context's flags.
void OdGiOrthoClipperImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  m_pIntersector->setDrawContext(drawContext);
  m_pFilter->setDrawContext(drawContext);
}

// --- routing ---

void OdGiOrthoClipperImpl::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                     OdUInt32 firstSegment, OdUInt32 numSegments) {
  // The drop test sits in the routing methods, so a drop-all boundary needs no special wiring.
  // toFilter is looked up per call and thus follows the links made by the latest set.
  if (!m_dropAll)
    toFilter().plineProc(polyline, transform, firstSegment, numSegments);
}

void OdGiOrthoClipperImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                        const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                        OdGsMarker baseSubEntMarker) {
  // Skips the filter and goes directly to exact clipping, even when the polyline lies wholly
  // inside a rectangle.
  if (!m_dropAll)
    toIntersector().polylineProc(numPoints, vertexList, normal, extrusion, baseSubEntMarker);
}

void OdGiOrthoClipperImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                       const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  if (!m_dropAll)
    toFilter().polygonProc(numPoints, vertexList, normal, extrusion);
}

void OdGiOrthoClipperImpl::xlineProc(const OdGePoint3d& firstPoint,
                                     const OdGePoint3d& secondPoint) {
  // An unbounded line has no finite extents to compare with the filter's box, so it goes to the
  // intersector, as do rays.
  if (!m_dropAll)
    toIntersector().xlineProc(firstPoint, secondPoint);
}

void OdGiOrthoClipperImpl::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  if (!m_dropAll)
    toIntersector().rayProc(basePoint, throughPoint);
}

void OdGiOrthoClipperImpl::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                    const OdGePoint3d* vertexList, const OdGiEdgeData* edgeData,
                                    const OdGiFaceData* faceData,
                                    const OdGiVertexData* vertexData) {
  if (!m_dropAll)
    toFilter().meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
}

void OdGiOrthoClipperImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                     OdInt32 faceListSize, const OdInt32* faceList,
                                     const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                     const OdGiVertexData* vertexData) {
  // Unlike a mesh, a shell is not tested by extents first.
  if (!m_dropAll)
    toIntersector().shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                              vertexData);
}

void OdGiOrthoClipperImpl::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                      const OdGePoint3d& thirdPoint,
                                      const OdGeVector3d* extrusion) {
  if (!m_dropAll)
    toFilter().circleProc(firstPoint, secondPoint, thirdPoint, extrusion);
}

void OdGiOrthoClipperImpl::circleProc(const OdGePoint3d& center, double radius,
                                      const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  if (!m_dropAll)
    toFilter().circleProc(center, radius, normal, extrusion);
}

void OdGiOrthoClipperImpl::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                           const OdGePoint3d& end, OdGiArcType arcType,
                                           const OdGeVector3d* extrusion) {
  if (!m_dropAll)
    toFilter().circularArcProc(start, point, end, arcType, extrusion);
}

void OdGiOrthoClipperImpl::circularArcProc(const OdGePoint3d& center, double radius,
                                           const OdGeVector3d& normal,
                                           const OdGeVector3d& startVector, double sweepAngle,
                                           OdGiArcType arcType, const OdGeVector3d* extrusion) {
  if (!m_dropAll)
    toFilter().circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
}

void OdGiOrthoClipperImpl::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                        const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                        const OdGeVector3d* extrusion) {
  if (!m_dropAll)
    toFilter().ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
}

void OdGiOrthoClipperImpl::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  if (m_dropAll)
    return;
  // The flag is read at each call, so a context whose flags change between two curves changes the
  // route without another set.
  if (m_pFilter->testDrawContextFlags(2))
    toFilter().nurbsProc(nurbsCurve);
  else
    toIntersector().nurbsProc(nurbsCurve);
}

void OdGiOrthoClipperImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                    const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                    bool raw, const OdGiTextStyle* style,
                                    const OdGeVector3d* extrusion) {
  if (!m_dropAll)
    toFilter().textProc(position, u, v, text, length, raw, style, extrusion);
}

void OdGiOrthoClipperImpl::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                      const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                      bool raw, const OdGiTextStyle* style,
                                      const OdGeVector3d* extrusion, const OdGeExtents3d* extents) {
  if (!m_dropAll)
    toFilter().textProcEx(position, u, v, text, length, raw, style, extrusion, extents);
}

void OdGiOrthoClipperImpl::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                     const OdGeVector3d& v, int shapeNumber,
                                     const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  if (!m_dropAll)
    toFilter().shapeProc(position, u, v, shapeNumber, style, extrusion);
}

void OdGiOrthoClipperImpl::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                           const OdGeVector3d& v, const OdGiRasterImage* image,
                                           const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                           bool transparency, double brightness, double contrast,
                                           double fade) {
  // Images bypass the filter; the intersector clips their frame and sends a new pixel boundary.
  if (!m_dropAll)
    toIntersector().rasterImageProc(origin, u, v, image, boundary, numBoundary, transparency,
                                    brightness, contrast, fade);
}

void OdGiOrthoClipperImpl::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                        const OdGeVector3d& v, const OdGiMetafile* metafile,
                                        bool dcAligned, bool allowClipping) {
  if (!m_dropAll)
    toIntersector().metafileProc(origin, u, v, metafile, dcAligned, allowClipping);
}

void OdGiOrthoClipperImpl::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  if (!m_dropAll)
    toIntersector().xlineDirProc(point, direction);
}

void OdGiOrthoClipperImpl::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  if (!m_dropAll)
    toIntersector().rayDirProc(point, direction);
}

void OdGiOrthoClipperImpl::setExtentsProc(const OdGePoint3d* points, bool transform) {
  destGeometry().setExtentsProc(points, transform);
}

void OdGiOrthoClipperImpl::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                           OdInt32 faceListSize, const OdInt32* faceList,
                                           const OdUInt8* pointTypes,
                                           const OdGiFaceData* faceData) {
  if (!m_dropAll)
    toIntersector().ttfPolyDrawProc(numVertices, vertexList, faceListSize, faceList, pointTypes,
                                    faceData);
}
