/*
 * Every primitive drawn into this accumulator takes two steps: it is forwarded unchanged to the
 * inner accumulator, which does the measuring, and for most kinds noteLineweight then looks at the
 * traits in force. The only state kept here is the tracking switch, the largest lineweight index
 * so far and a borrowed pointer to the draw context. The context has to be set before lineweights
 * can be noted, and its traits must already describe the primitive when the call arrives. Extents
 * queries and deviations go straight to the inner object, while setExtents also restarts the
 * lineweight search.
 */
#include "graphics/system/cache/OdGsExtAccum.h"

#include "graphics/system/device/OdGsLineweight.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>

OD_RX_DEFINE_CLASS(OdGsExtAccum, OdGiExtAccum, OdGsExtAccum::pseudoConstructor)

namespace {
// Bit tested in the text style's flags by textProc and textProcEx; without it a text is measured
// but its lineweight is ignored.
constexpr OdUInt16 kTextCarriesLineweight = 0x20;
} // namespace

// The inner accumulator is made once and never replaced, so the other methods call through m_inner
// without a null check.
OdGsExtAccum::OdGsExtAccum() : m_inner(OdGiExtAccum::createObject()) {}

// OdRxObjectImpl supplies the reference counting that the class itself leaves abstract, so
// instances are made through it and held by smart pointers.
OdRxObjectPtr OdGsExtAccum::pseudoConstructor() {
  return OdRxObjectImpl<OdGsExtAccum, OdGsExtAccum>::createObject();
}

// The context has three receivers: the inner accumulator, the pointer that noteLineweight reads,
// and the base node. Leaving one out would let measuring and lineweight tracking work from
// different contexts. The pointer is not owned, so the context must outlive its use here; with
// null, lineweights are no longer noted.
void OdGsExtAccum::setDrawContext(OdGiConveyorContext* drawContext) {
  m_inner->setDrawContext(drawContext);
  m_pTraitsContext = drawContext;
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
}

// Nothing in this class reads the deviation, so both overloads only hand it to the inner
// accumulator.
void OdGsExtAccum::setDeviation(const OdGiDeviation* deviation) {
  m_inner->setDeviation(deviation);
}

void OdGsExtAccum::setDeviation(const OdGeDoubleArray& deviations) {
  m_inner->setDeviation(deviations);
}

// The result is the inner accumulator's own: false means that nothing has been measured yet and
// extents should not be used.
bool OdGsExtAccum::getExtents(OdGeExtents3d& extents) const {
  return m_inner->getExtents(extents);
}

// A caller that still needs the old lineweight must read it before this call. The tracking switch
// keeps its value, so noting goes on from index 0.
void OdGsExtAccum::setExtents(const OdGeExtents3d& extents) {
  m_inner->setExtents(extents);
  m_maxLineweightIndex = 0;
}

// Unlike setExtents, this keeps the largest index, since the box is merged with what was met
// before.
void OdGsExtAccum::addExtents(const OdGeExtents3d& extents) {
  m_inner->addExtents(extents);
}

// Turns the stored index back into a lineweight, for example 23 into 211 and the starting index 0
// into 0.
OdInt32 OdGsExtAccum::maxLineweight() const {
  return lineweightByIndex(m_maxLineweightIndex);
}

// Does nothing while tracking is off or no context is set, so primitives drawn in that state are
// not counted later.
void OdGsExtAccum::noteLineweight() {
  if (!m_trackLineweight || !m_pTraitsContext)
    return;
  // The traits are read at the moment of the primitive, so a lineweight set after the call counts
  // only for the next one.
  const OdInt32 index = odgsLineweightIndex(m_pTraitsContext->effectiveTraits().m_lineWeight);
  // Positions in the standard list are compared, not raw lineweights. After 211 has stored index
  // 23, a lineweight of 25 has a lower index and changes nothing.
  m_maxLineweightIndex = std::max(m_maxLineweightIndex, index);
}

// The lineweight is noted once per call from the context's traits, whatever range of segments is
// asked for.
void OdGsExtAccum::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                             OdUInt32 firstSegment, OdUInt32 numSegments) {
  m_inner->geometry().plineProc(polyline, transform, firstSegment, numSegments);
  noteLineweight();
}

void OdGsExtAccum::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                OdGsMarker baseSubEntMarker) {
  m_inner->geometry().polylineProc(numPoints, vertexList, normal, extrusion, baseSubEntMarker);
  noteLineweight();
}

void OdGsExtAccum::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                               const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  m_inner->geometry().polygonProc(numPoints, vertexList, normal, extrusion);
  noteLineweight();
}

// Construction lines and rays are forwarded but do not raise the lineweight index, even while
// tracking is on.
void OdGsExtAccum::xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  m_inner->geometry().xlineProc(firstPoint, secondPoint);
}

void OdGsExtAccum::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  m_inner->geometry().rayProc(basePoint, throughPoint);
}

// Edge data goes to the inner accumulator only; the index depends on the context's traits, not on
// values given per edge.
void OdGsExtAccum::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                            const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                            const OdGiVertexData* vertexData) {
  m_inner->geometry().meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
  noteLineweight();
}

void OdGsExtAccum::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                             OdInt32 faceListSize, const OdInt32* faceList,
                             const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                             const OdGiVertexData* vertexData) {
  m_inner->geometry().shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                                vertexData);
  noteLineweight();
}

void OdGsExtAccum::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                              const OdGeVector3d* extrusion) {
  m_inner->geometry().circleProc(center, radius, normal, extrusion);
  noteLineweight();
}

void OdGsExtAccum::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                              const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) {
  m_inner->geometry().circleProc(firstPoint, secondPoint, thirdPoint, extrusion);
  noteLineweight();
}

void OdGsExtAccum::circularArcProc(const OdGePoint3d& center, double radius,
                                   const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                   double sweepAngle, OdGiArcType arcType,
                                   const OdGeVector3d* extrusion) {
  m_inner->geometry().circularArcProc(center, radius, normal, startVector, sweepAngle, arcType,
                                      extrusion);
  noteLineweight();
}

void OdGsExtAccum::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                   const OdGePoint3d& end, OdGiArcType arcType,
                                   const OdGeVector3d* extrusion) {
  m_inner->geometry().circularArcProc(start, point, end, arcType, extrusion);
  noteLineweight();
}

void OdGsExtAccum::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                const OdGeVector3d* extrusion) {
  m_inner->geometry().ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
  noteLineweight();
}

void OdGsExtAccum::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  m_inner->geometry().nurbsProc(nurbsCurve);
  noteLineweight();
}

// A null style counts as one without the flag: the text is still measured, but its lineweight is
// not noted.
void OdGsExtAccum::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                            const OdGeVector3d& v, const OdChar* text, OdInt32 length, bool raw,
                            const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  m_inner->geometry().textProc(position, u, v, text, length, raw, style, extrusion);
  if (style && (style->flags() & kTextCarriesLineweight))
    noteLineweight();
}

// Follows the same style rule as textProc; the optional extents are passed on and not looked at
// here.
void OdGsExtAccum::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                              const OdGeVector3d& v, const OdChar* text, OdInt32 length, bool raw,
                              const OdGiTextStyle* style, const OdGeVector3d* extrusion,
                              const OdGeExtents3d* extents) {
  m_inner->geometry().textProcEx(position, u, v, text, length, raw, style, extrusion, extents);
  if (style && (style->flags() & kTextCarriesLineweight))
    noteLineweight();
}

// Shapes note the lineweight whatever the style's flags say, and also with a null style, unlike
// the two text methods.
void OdGsExtAccum::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                             const OdGeVector3d& v, int shapeNumber, const OdGiTextStyle* style,
                             const OdGeVector3d* extrusion) {
  m_inner->geometry().shapeProc(position, u, v, shapeNumber, style, extrusion);
  noteLineweight();
}

// Images and metafiles have no noteLineweight call, so they can enlarge the extents but not the
// lineweight index.
void OdGsExtAccum::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                   const OdGeVector3d& v, const OdGiRasterImage* image,
                                   const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                   bool transparency, double brightness, double contrast,
                                   double fade) {
  m_inner->geometry().rasterImageProc(origin, u, v, image, boundary, numBoundary, transparency,
                                      brightness, contrast, fade);
}

void OdGsExtAccum::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                const OdGeVector3d& v, const OdGiMetafile* metafile, bool dcAligned,
                                bool allowClipping) {
  m_inner->geometry().metafileProc(origin, u, v, metafile, dcAligned, allowClipping);
}

// This is a drawing call like the others, so it leaves the lineweight index alone, in contrast to
// setExtents.
void OdGsExtAccum::setExtentsProc(const OdGePoint3d* points, bool transform) {
  m_inner->geometry().setExtentsProc(points, transform);
}
