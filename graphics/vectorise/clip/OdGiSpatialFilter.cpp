/*
 * Sends each incoming primitive to one of three destinations by comparing its extents with a box
 * in x and y and optional z limits. Most primitives are issued twice through the same callback:
 * first into an embedded accumulator, reached through a connector, to learn their extents, and
 * then into the destination that classify picks. Infinite lines and the setExtentsProc call skip
 * the measuring and have a fixed destination. The accumulator is shared by all measurements, so it
 * has to be reset or overwritten before each one. Sources are linked either to the filter or
 * straight to the third destination, and set renews those links.
 */
#include "graphics/vectorise/clip/OdGiSpatialFilter.h"

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeExtents3d.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

// Registers the class with pseudoConstructor as its factory, so creating one by class yields the
// Impl type behind the abstract interface.
OD_RX_DEFINE_CLASS(OdGiSpatialFilter, OdRxObject, OdGiSpatialFilterImpl::pseudoConstructor)

OdGiSpatialFilterImpl::OdGiSpatialFilterImpl()
    : m_sources(1, 1), m_pAccum(OdGiExtAccum::createObject()) {
  // From here on m_connector.destGeometry() is the accumulator's own geometry, which is what route
  // and textProcEx draw into when they measure.
  m_pAccum->input().addSourceNode(m_connector);
}

OdGiSpatialFilterImpl::~OdGiSpatialFilterImpl() {
  // Members are destroyed in reverse order of declaration, so the connector goes before the
  // accumulator pointer. Unlinking first keeps the accumulator from holding a reference to a
  // connector that no longer exists.
  m_pAccum->input().removeSourceNode(m_connector);
}

OdRxObjectPtr OdGiSpatialFilterImpl::pseudoConstructor() {
  // The cast picks the OdGiSpatialFilter base before the pointer is wrapped. Attaching takes over
  // the reference the new object starts with instead of adding a second one, which would keep the
  // object alive for good.
  return OdRxObjectPtr(static_cast<OdGiSpatialFilter*>(
                           new OdRxObjectImpl<OdGiSpatialFilterImpl, OdGiSpatialFilterImpl>()),
                       kOdRxObjAttach);
}

// One restriction is enough. A box counts only when its minimum does not exceed its maximum in
// both x and y, so the initial box of 1e20 to -1e20 with both z limits off leaves the filter
// inactive. A box of zero width is still valid.
bool OdGiSpatialFilterImpl::isActive() const {
  return m_lowerEnabled || m_upperEnabled || (m_boxMin.x <= m_boxMax.x && m_boxMin.y <= m_boxMax.y);
}

// The result is a snapshot. While the filter is inactive, a later change of the third destination
// does not reach sources already linked; they pick it up at the next call of set.
OdGiConveyorGeometry& OdGiSpatialFilterImpl::sourceGeometry() {
  if (isActive())
    return *this;
  return m_outputs[2].destGeometry();
}

// The z values are stored even when their limit is disabled; classify ignores them then and get
// still returns them.
void OdGiSpatialFilterImpl::set(const OdGeExtents2d& box, bool lowerEnabled, double lowerZ,
                                bool upperEnabled, double upperZ) {
  m_boxMin = box.minPoint();
  m_boxMax = box.maxPoint();
  m_lowerEnabled = lowerEnabled;
  m_lowerZ = lowerZ;
  m_upperEnabled = upperEnabled;
  m_upperZ = upperZ;
  // This has to follow the assignments above, because sourceGeometry decides from the new box and
  // flags. Every source is relinked because the change may have switched the filter between active
  // and bypassed.
  OdGiConveyorGeometry& geometry = sourceGeometry();
  for (OdGiConveyorOutputArray::size_type i = 0; i < m_sources.length(); ++i)
    m_sources[i]->setDestGeometry(geometry);
}

void OdGiSpatialFilterImpl::get(OdGeExtents2d& box, bool& lowerEnabled, double& lowerZ,
                                bool& upperEnabled, double& upperZ) const {
  box.set(m_boxMin, m_boxMax);
  lowerEnabled = m_lowerEnabled;
  lowerZ = m_lowerZ;
  upperEnabled = m_upperEnabled;
  upperZ = m_upperZ;
}

// Without a bound context the answer is false for any mask, so polylines, curves, text and shapes
// are then routed whole. Sharing one bit is enough: flags 6 match mask 2 as well as mask 4.
bool OdGiSpatialFilterImpl::testDrawContextFlags(OdUInt32 mask) const {
  const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  return context && (context->drawContextFlags() & mask) != 0;
}

// Both need the context: the accumulator while it measures, and the base simplifier, from which
// testDrawContextFlags reads it back.
void OdGiSpatialFilterImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  m_pAccum->setDrawContext(drawContext);
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

// The deviation goes to the base simplifier alone; the accumulator is not told about it.
void OdGiSpatialFilterImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
}

void OdGiSpatialFilterImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

// Only the address is kept, so a source must be removed before it is destroyed, or set would call
// through a dead pointer. Adding the same source twice stores two entries, and each removal takes
// out one.
void OdGiSpatialFilterImpl::addSourceNode(OdGiConveyorOutput& sourceNode) {
  m_sources.append(&sourceNode);
  sourceNode.setDestGeometry(sourceGeometry());
}

void OdGiSpatialFilterImpl::removeSourceNode(OdGiConveyorOutput& sourceNode) {
  OdGiConveyorOutputArray::size_type index = 0;
  // A source that is not in the list is ignored.
  if (m_sources.find(&sourceNode, index))
    m_sources.removeAt(index);
}

// Works on extents alone, not on the real shape: a diagonal line whose extents overlap a corner of
// the box gets 2 even if the line itself misses the box.
OdInt32 OdGiSpatialFilterImpl::classify(const OdGeExtents3d& extents) const {
  const OdGePoint3d& low = extents.minPoint();
  const OdGePoint3d& high = extents.maxPoint();
  // Empty extents must be caught first, since their reversed limits would give meaningless results
  // in the comparisons below.
  if (low.x > high.x || low.y > high.y || low.z > high.z)
    return 3;
  // These defaults mean "no restriction in x and y" and stay in force when the box is not valid,
  // leaving the decision to the z limits.
  bool insideX = true;
  bool insideY = true;
  bool apartX = false;
  bool apartY = false;
  if (m_boxMin.x <= m_boxMax.x && m_boxMin.y <= m_boxMax.y) {
    // Inside uses inclusive comparisons and apart uses strict ones, so touching never counts as
    // apart. With a box from 0 to 10 in x, extents 2 to 10 are inside, 10 to 12 are neither inside
    // nor apart, and 12 to 15 are apart.
    insideX = m_boxMin.x <= low.x && high.x <= m_boxMax.x;
    apartX = m_boxMax.x < low.x || m_boxMin.x > high.x;
    insideY = m_boxMin.y <= low.y && high.y <= m_boxMax.y;
    apartY = m_boxMax.y < low.y || m_boxMin.y > high.y;
  }
  // A disabled limit passes automatically. With only a lower limit of 0, z from 3 to 900 is
  // inside, while z from -1 to 3 is not.
  const bool insideZ =
      (!m_lowerEnabled || m_lowerZ <= low.z) && (!m_upperEnabled || high.z <= m_upperZ);
  const bool apartZ = (m_upperEnabled && m_upperZ < low.z) || (m_lowerEnabled && m_lowerZ > high.z);
  // Inside needs all three axes, whereas one separated axis is enough for outside. This test must
  // come first, because extents that are inside are not apart either and would otherwise end up as
  // 2.
  if (insideX && insideY && insideZ)
    return 1;
  if (!apartX && !apartY && !apartZ)
    return 2;
  return 3;
}

template <class Call>
void OdGiSpatialFilterImpl::routeByExtents(const OdGeExtents3d& extents, Call&& call) {
  // Classes 1 to 3 map to outputs 0 to 2. The shared odgiEmptyGeometry object marks an unconnected
  // output, so it is recognised by address and the primitive is dropped without a call.
  OdGiConveyorGeometry& destination = m_outputs[classify(extents) - 1].destGeometry();
  if (&destination != &odgiEmptyGeometry)
    call(destination);
}

// The callback can run twice, once for the accumulator and once for the destination. It must
// therefore issue the same primitive each time and leave its captured arguments unchanged.
template <class Call>
void OdGiSpatialFilterImpl::route(Call&& call) {
  // Clearing removes what the previous primitive left behind; otherwise extents would grow from
  // call to call. A primitive that adds nothing leaves them empty, and classify then returns 3.
  m_pAccum->setExtents(OdGeExtents3d());
  call(m_connector.destGeometry());
  OdGeExtents3d extents;
  m_pAccum->getExtents(extents);
  routeByExtents(extents, call);
}

// --- primitives measured and routed whole ---

void OdGiSpatialFilterImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                         const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                         OdGsMarker baseSubEntMarker) {
  // The lambda captures by reference, which is sufficient because route finishes with it before
  // returning. The marker and the other arguments reach the destination unchanged, as in the
  // similar methods below.
  route([&](OdGiConveyorGeometry& g) {
    g.polylineProc(numPoints, vertexList, normal, extrusion, baseSubEntMarker);
  });
}

void OdGiSpatialFilterImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                        const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  route([&](OdGiConveyorGeometry& g) { g.polygonProc(numPoints, vertexList, normal, extrusion); });
}

void OdGiSpatialFilterImpl::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                     const OdGePoint3d* vertexList, const OdGiEdgeData* edgeData,
                                     const OdGiFaceData* faceData,
                                     const OdGiVertexData* vertexData) {
  route([&](OdGiConveyorGeometry& g) {
    g.meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
  });
}

void OdGiSpatialFilterImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                      OdInt32 faceListSize, const OdInt32* faceList,
                                      const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                      const OdGiVertexData* vertexData) {
  route([&](OdGiConveyorGeometry& g) {
    g.shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData, vertexData);
  });
}

void OdGiSpatialFilterImpl::circleProc(const OdGePoint3d& firstPoint,
                                       const OdGePoint3d& secondPoint,
                                       const OdGePoint3d& thirdPoint,
                                       const OdGeVector3d* extrusion) {
  route([&](OdGiConveyorGeometry& g) {
    g.circleProc(firstPoint, secondPoint, thirdPoint, extrusion);
  });
}

void OdGiSpatialFilterImpl::circleProc(const OdGePoint3d& center, double radius,
                                       const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  route([&](OdGiConveyorGeometry& g) { g.circleProc(center, radius, normal, extrusion); });
}

void OdGiSpatialFilterImpl::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                            const OdGePoint3d& end, OdGiArcType arcType,
                                            const OdGeVector3d* extrusion) {
  route([&](OdGiConveyorGeometry& g) { g.circularArcProc(start, point, end, arcType, extrusion); });
}

void OdGiSpatialFilterImpl::circularArcProc(const OdGePoint3d& center, double radius,
                                            const OdGeVector3d& normal,
                                            const OdGeVector3d& startVector, double sweepAngle,
                                            OdGiArcType arcType, const OdGeVector3d* extrusion) {
  route([&](OdGiConveyorGeometry& g) {
    g.circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
  });
}

void OdGiSpatialFilterImpl::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                         const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                         const OdGeVector3d* extrusion) {
  route([&](OdGiConveyorGeometry& g) {
    g.ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
  });
}

void OdGiSpatialFilterImpl::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                            const OdGeVector3d& v, const OdGiRasterImage* image,
                                            const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                            bool transparency, double brightness, double contrast,
                                            double fade) {
  route([&](OdGiConveyorGeometry& g) {
    g.rasterImageProc(origin, u, v, image, boundary, numBoundary, transparency, brightness,
                      contrast, fade);
  });
}

void OdGiSpatialFilterImpl::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                         const OdGeVector3d& v, const OdGiMetafile* metafile,
                                         bool dcAligned, bool allowClipping) {
  route([&](OdGiConveyorGeometry& g) {
    g.metafileProc(origin, u, v, metafile, dcAligned, allowClipping);
  });
}

void OdGiSpatialFilterImpl::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                            OdInt32 faceListSize, const OdInt32* faceList,
                                            const OdUInt8* pointTypes,
                                            const OdGiFaceData* faceData) {
  route([&](OdGiConveyorGeometry& g) {
    g.ttfPolyDrawProc(numVertices, vertexList, faceListSize, faceList, pointTypes, faceData);
  });
}

// --- primitives broken down on request ---

void OdGiSpatialFilterImpl::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                      OdUInt32 firstSegment, OdUInt32 numSegments) {
  // The base simplifier takes over completely, and returning here keeps the polyline from also
  // being routed whole and drawn twice.
  if (testDrawContextFlags(1)) {
    OdGiGeometrySimplifier::plineProc(polyline, transform, firstSegment, numSegments);
    return;
  }
  route([&](OdGiConveyorGeometry& g) {
    g.plineProc(polyline, transform, firstSegment, numSegments);
  });
}

void OdGiSpatialFilterImpl::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  if (!testDrawContextFlags(2)) {
    route([&](OdGiConveyorGeometry& g) { g.nurbsProc(nurbsCurve); });
    return;
  }
  // A curve without control points has nothing to bound, so on this path it is dropped before its
  // block is requested.
  if (nurbsCurve.numControlPoints() <= 0)
    return;
  // The axis-aligned block of the curve replaces a measuring draw, so the curve is not issued to
  // the accumulator. Overwriting the extents also discards those of the previous primitive.
  const OdGeBoundBlock3d block = nurbsCurve.orthoBoundBlock();
  m_pAccum->setExtents(OdGeExtents3d(block.minPoint(), block.maxPoint()));
  OdGeExtents3d extents;
  m_pAccum->getExtents(extents);
  // Only a curve that straddles the limits gains from being broken down. If its block is wholly
  // inside or wholly apart, every piece would fall in the same class, so the curve goes on whole.
  // With a box from 0 to 10 in x, a block from 8 to 12 is broken down and one from 12 to 15 is
  // not.
  if (classify(extents) == 2) {
    OdGiGeometrySimplifier::nurbsProc(nurbsCurve);
    return;
  }
  routeByExtents(extents, [&](OdGiConveyorGeometry& g) { g.nurbsProc(nurbsCurve); });
}

void OdGiSpatialFilterImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                     const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                     bool raw, const OdGiTextStyle* style,
                                     const OdGeVector3d* extrusion) {
  // The flag is tested per call, so a changed draw context takes effect with the next text.
  if (testDrawContextFlags(4)) {
    OdGiGeometrySimplifier::textProc(position, u, v, text, length, raw, style, extrusion);
    return;
  }
  route([&](OdGiConveyorGeometry& g) {
    g.textProc(position, u, v, text, length, raw, style, extrusion);
  });
}

void OdGiSpatialFilterImpl::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                       const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                       bool raw, const OdGiTextStyle* style,
                                       const OdGeVector3d* extrusion,
                                       const OdGeExtents3d* extents) {
  // Without usable extents the text is treated as plain text, which includes the test of flag 4.
  // Text with valid extents does not consult that flag and is routed whole.
  if (!extents || !extents->isValidExtents()) {
    textProc(position, u, v, text, length, raw, style, extrusion);
    return;
  }
  const OdGePoint3d& low = extents->minPoint();
  const OdGePoint3d& high = extents->maxPoint();
  // Maps text coordinates into space along u and v; the z of the given extents is not used. With
  // position (10, 0, 0), u (2, 0, 0), v (0, 2, 0) and extents from (0, 0) to (3, 1), the corners
  // are (10, 0), (16, 0), (16, 2) and (10, 2).
  auto place = [&](double x, double y) { return position + u * x + v * y; };
  const OdGePoint3d corners[4] = {place(low.x, low.y), place(high.x, low.y), place(high.x, high.y),
                                  place(low.x, high.y)};
  OdGeVector3d normal;
  if (extrusion) {
    normal = *extrusion;
    // A zero vector has no direction to normalise, so it is left as it is. The work is done on a
    // copy, and the caller's extrusion later reaches the destination unaltered.
    if (!normal.isZeroLength(OdGeContext::tol))
      normal.normalize(OdGeContext::tol);
  }
  m_pAccum->setExtents(OdGeExtents3d());
  // Measures the placed rectangle in place of the text, going round in order so that it forms a
  // proper outline. The extrusion serves only as the direction of the normal here.
  m_connector.destGeometry().polygonProc(4, corners, extrusion ? &normal : nullptr, nullptr);
  OdGeExtents3d measured;
  m_pAccum->getExtents(measured);
  routeByExtents(measured, [&](OdGiConveyorGeometry& g) {
    g.textProcEx(position, u, v, text, length, raw, style, extrusion, extents);
  });
}

void OdGiSpatialFilterImpl::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                      const OdGeVector3d& v, int shapeNumber,
                                      const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  // Works like text under flag 4, but with its own bit, so shapes can be broken down while text
  // stays whole.
  if (testDrawContextFlags(8)) {
    OdGiGeometrySimplifier::shapeProc(position, u, v, shapeNumber, style, extrusion);
    return;
  }
  route(
      [&](OdGiConveyorGeometry& g) { g.shapeProc(position, u, v, shapeNumber, style, extrusion); });
}

// --- fixed routes ---

void OdGiSpatialFilterImpl::xlineProc(const OdGePoint3d& firstPoint,
                                      const OdGePoint3d& secondPoint) {
  // An infinite line has no finite extents to classify, so it goes to the second output
  // unmeasured, even if it passes far from the box. The same holds for rays and for the direction
  // variants below.
  OdGiConveyorGeometry& destination = m_outputs[1].destGeometry();
  if (&destination != &odgiEmptyGeometry)
    destination.xlineProc(firstPoint, secondPoint);
}

void OdGiSpatialFilterImpl::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  OdGiConveyorGeometry& destination = m_outputs[1].destGeometry();
  if (&destination != &odgiEmptyGeometry)
    destination.rayProc(basePoint, throughPoint);
}

void OdGiSpatialFilterImpl::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  OdGiConveyorGeometry& destination = m_outputs[1].destGeometry();
  if (&destination != &odgiEmptyGeometry)
    destination.xlineDirProc(point, direction);
}

void OdGiSpatialFilterImpl::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  OdGiConveyorGeometry& destination = m_outputs[1].destGeometry();
  if (&destination != &odgiEmptyGeometry)
    destination.rayDirProc(point, direction);
}

void OdGiSpatialFilterImpl::setExtentsProc(const OdGePoint3d* points, bool transform) {
  // Forwarded to the first output only, without measuring or classifying the points; the second
  // and third destinations never receive this call from the filter.
  OdGiConveyorGeometry& destination = m_outputs[0].destGeometry();
  if (&destination != &odgiEmptyGeometry)
    destination.setExtentsProc(points, transform);
}
