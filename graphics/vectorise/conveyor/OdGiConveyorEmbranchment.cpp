/*
 * Fans a stream of drawing primitives out to two destinations. Most primitives are wrapped with
 * their arguments in a small callable, which runs on the first destination and then on the second
 * before the method returns. NURBS curves and text can leave that path: under their draw-context
 * flag they go to the simplifier base, whose simpler primitives come back into this object's
 * overrides and are fanned out from there. Text that stays text is measured first when a context
 * and a style are at hand. The two destination pointers decide whether sources are linked to this
 * object at all.
 */
#include "graphics/vectorise/conveyor/OdGiConveyorEmbranchment.h"

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/extents/OdGiTextExtents.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdGiConveyorEmbranchment, OdGiConveyorNode,
                   OdGiConveyorEmbranchmentImpl::pseudoConstructor)

namespace {

// Draw-context flags: text drawn as geometry, NURBS curves tessellated.
constexpr OdUInt32 kTextAsGeometry = 0x10;
// Separate bits, so they combine: 0x30 breaks up both text and curves, while 0x100 alone gives
// zero against either mask and leaves both whole.
constexpr OdUInt32 kTessellateNurbs = 0x20;

} // namespace

void OdGiConveyorSecondOutputImpl::setDestGeometry(OdGiConveyorGeometry& destGeometry) {
  // Only the address is kept, so the geometry must outlive the link. It is stored before the
  // notification because secondDestChanged picks the sources' new target by reading this member.
  m_pSecondDest = &destGeometry;
  secondDestChanged();
}

OdRxObjectPtr OdGiConveyorEmbranchmentImpl::pseudoConstructor() {
  // The cast selects the node base among the several bases of the implementation. A new object
  // already carries one reference, and kOdRxObjAttach hands that one to the smart pointer; adding
  // another would keep the object from ever being freed.
  return OdRxObjectPtr(
      static_cast<OdGiConveyorEmbranchment*>(new OdRxObjectImpl<OdGiConveyorEmbranchmentImpl>()),
      kOdRxObjAttach);
}

OdGiConveyorGeometry& OdGiConveyorEmbranchmentImpl::inputGeometry() {
  // Emptiness is judged by address against the shared odgiEmptyGeometry, not by what a geometry
  // does. If both outputs are empty this first test already holds and the empty first destination
  // is returned. Whenever a destination is returned here, the overrides below are bypassed, so
  // text is not measured and the flags are not tested by this node.
  if (m_pSecondDest == &odgiEmptyGeometry)
    return *m_pDestGeom;
  if (m_pDestGeom == &odgiEmptyGeometry)
    return *m_pSecondDest;
  // The simplifier base is the one that carries the geometry interface, so sources are linked to
  // that part of the object.
  return static_cast<OdGiGeometrySimplifier&>(*this);
}

bool OdGiConveyorEmbranchmentImpl::testDrawContextFlags(OdUInt32 mask) const {
  // Without a bound context the answer is false, and text and curves then stay whole. One matching
  // bit is enough: flags 0x30 with mask 0x10 leave 0x10, which is true.
  const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  return context && (context->drawContextFlags() & mask) != 0;
}

void OdGiConveyorEmbranchmentImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  // The qualified name is required: an unqualified call would select this override again and
  // recurse without end. The same holds for the two setDeviation overloads.
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

void OdGiConveyorEmbranchmentImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
}

void OdGiConveyorEmbranchmentImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

void OdGiConveyorEmbranchmentImpl::plineProc(const OdGiPolyline& polyline,
                                             const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                                             OdUInt32 numSegments) {
  // Capturing by reference is sound because both runs the callable twice before it returns and
  // does not keep it, so the arguments are still alive. The other forwarding methods rely on this
  // too.
  both([&](OdGiConveyorGeometry& g) {
    g.plineProc(polyline, transform, firstSegment, numSegments);
  });
}

void OdGiConveyorEmbranchmentImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                const OdGeVector3d* normal,
                                                const OdGeVector3d* extrusion,
                                                OdGsMarker baseSubEntMarker) {
  // Tessellated curves also arrive here: the base's nurbsProc calls back through this virtual
  // method, which is how its pieces reach both destinations.
  both([&](OdGiConveyorGeometry& g) {
    g.polylineProc(numPoints, vertexList, normal, extrusion, baseSubEntMarker);
  });
}

void OdGiConveyorEmbranchmentImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                               const OdGeVector3d* normal,
                                               const OdGeVector3d* extrusion) {
  both([&](OdGiConveyorGeometry& g) { g.polygonProc(numPoints, vertexList, normal, extrusion); });
}

void OdGiConveyorEmbranchmentImpl::xlineProc(const OdGePoint3d& firstPoint,
                                             const OdGePoint3d& secondPoint) {
  both([&](OdGiConveyorGeometry& g) { g.xlineProc(firstPoint, secondPoint); });
}

void OdGiConveyorEmbranchmentImpl::rayProc(const OdGePoint3d& basePoint,
                                           const OdGePoint3d& throughPoint) {
  both([&](OdGiConveyorGeometry& g) { g.rayProc(basePoint, throughPoint); });
}

void OdGiConveyorEmbranchmentImpl::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                            const OdGePoint3d* vertexList,
                                            const OdGiEdgeData* edgeData,
                                            const OdGiFaceData* faceData,
                                            const OdGiVertexData* vertexData) {
  // The vertex list and the edge, face and vertex data are not copied; both destinations read the
  // caller's arrays in turn during this call.
  both([&](OdGiConveyorGeometry& g) {
    g.meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
  });
}

void OdGiConveyorEmbranchmentImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                             OdInt32 faceListSize, const OdInt32* faceList,
                                             const OdGiEdgeData* edgeData,
                                             const OdGiFaceData* faceData,
                                             const OdGiVertexData* vertexData) {
  both([&](OdGiConveyorGeometry& g) {
    g.shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData, vertexData);
  });
}

void OdGiConveyorEmbranchmentImpl::circleProc(const OdGePoint3d& center, double radius,
                                              const OdGeVector3d& normal,
                                              const OdGeVector3d* extrusion) {
  both([&](OdGiConveyorGeometry& g) { g.circleProc(center, radius, normal, extrusion); });
}

void OdGiConveyorEmbranchmentImpl::circleProc(const OdGePoint3d& firstPoint,
                                              const OdGePoint3d& secondPoint,
                                              const OdGePoint3d& thirdPoint,
                                              const OdGeVector3d* extrusion) {
  // The three points go on as given, without conversion to centre and radius, so each destination
  // receives the form the source used.
  both([&](OdGiConveyorGeometry& g) {
    g.circleProc(firstPoint, secondPoint, thirdPoint, extrusion);
  });
}

void OdGiConveyorEmbranchmentImpl::circularArcProc(const OdGePoint3d& center, double radius,
                                                   const OdGeVector3d& normal,
                                                   const OdGeVector3d& startVector,
                                                   double sweepAngle, OdGiArcType arcType,
                                                   const OdGeVector3d* extrusion) {
  both([&](OdGiConveyorGeometry& g) {
    g.circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
  });
}

void OdGiConveyorEmbranchmentImpl::circularArcProc(const OdGePoint3d& start,
                                                   const OdGePoint3d& point, const OdGePoint3d& end,
                                                   OdGiArcType arcType,
                                                   const OdGeVector3d* extrusion) {
  both([&](OdGiConveyorGeometry& g) { g.circularArcProc(start, point, end, arcType, extrusion); });
}

void OdGiConveyorEmbranchmentImpl::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                                const OdGePoint3d* endPointOverrides,
                                                OdGiArcType arcType,
                                                const OdGeVector3d* extrusion) {
  both([&](OdGiConveyorGeometry& g) {
    g.ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
  });
}

void OdGiConveyorEmbranchmentImpl::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  if (testDrawContextFlags(kTessellateNurbs)) {
    // The base is called once, not once per destination, since its output passes through
    // polylineProc and is doubled there. The return keeps the curve itself from being drawn on top
    // of its pieces.
    OdGiGeometrySimplifier::nurbsProc(nurbsCurve);
    return;
  }
  both([&](OdGiConveyorGeometry& g) { g.nurbsProc(nurbsCurve); });
}

void OdGiConveyorEmbranchmentImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                            const OdGeVector3d& v, const OdChar* text,
                                            OdInt32 length, bool raw, const OdGiTextStyle* style,
                                            const OdGeVector3d* extrusion) {
  // Tested before any measuring, as text that becomes geometry needs no boxes. The base's simpler
  // primitives are fanned out by the overrides of this class.
  if (testDrawContextFlags(kTextAsGeometry)) {
    OdGiGeometrySimplifier::textProc(position, u, v, text, length, raw, style, extrusion);
    return;
  }
  // Index 0 is the cell box and index 1 the raw box, the order textProcEx hands on. Without a
  // context or a style both keep their default corners, and the point test below works on those.
  OdGeExtents3d boxes[2];
  const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  if (context && style) {
    // The measuring call writes through its arguments, so it gets local copies of the corners; a
    // corner it leaves alone goes back into its box with its old value.
    OdGePoint3d minPoint = boxes[0].minPoint();
    OdGePoint3d maxPoint = boxes[0].maxPoint();
    OdGePoint3d rawBox[2] = {boxes[1].minPoint(), boxes[1].maxPoint()};
    odgiTextExtents(*context, *style, text, length, raw ? 4u : 0u, minPoint, maxPoint, nullptr,
                    rawBox);
    boxes[0].set(minPoint, maxPoint);
    boxes[1].set(rawBox[0], rawBox[1]);
  }
  // A raw box shrunk to a point, say (2,3,0) to (2,3,0), gives the destinations no extent to use,
  // so plain textProc is sent. This comes before the quick-text replacement, so such text takes
  // this path in that mode as well.
  if (boxes[1].minPoint().isEqualTo(boxes[1].maxPoint())) {
    both([&](OdGiConveyorGeometry& g) {
      g.textProc(position, u, v, text, length, raw, style, extrusion);
    });
    return;
  }
  // The checks run left to right, so a missing context or a null giContext simply means not quick.
  // In quick mode the cell box replaces the raw one: a cell of (0,0) to (5,1) with a raw box of
  // (0.1,0) to (4.8,0.7) is sent as (0,0) to (5,1) twice.
  const bool quick = context && context->giContext() && context->giContext()->quickTextMode();
  if (quick)
    boxes[1] = boxes[0];
  // The boxes live on this stack frame, so a destination that needs them later has to copy them.
  textProcEx(position, u, v, text, length, raw, style, extrusion, boxes);
}

void OdGiConveyorEmbranchmentImpl::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                              const OdGeVector3d& v, const OdChar* text,
                                              OdInt32 length, bool raw, const OdGiTextStyle* style,
                                              const OdGeVector3d* extrusion,
                                              const OdGeExtents3d* extents) {
  // Nothing is measured and no flag is tested at this point; a source that calls in directly has
  // its own boxes passed on.
  both([&](OdGiConveyorGeometry& g) {
    g.textProcEx(position, u, v, text, length, raw, style, extrusion, extents);
  });
}

void OdGiConveyorEmbranchmentImpl::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                             const OdGeVector3d& v, int shapeNumber,
                                             const OdGiTextStyle* style,
                                             const OdGeVector3d* extrusion) {
  // Shapes go on whole: the text flag is not consulted for them here.
  both(
      [&](OdGiConveyorGeometry& g) { g.shapeProc(position, u, v, shapeNumber, style, extrusion); });
}

void OdGiConveyorEmbranchmentImpl::rasterImageProc(
    const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
    const OdGiRasterImage* image, const OdGePoint2d* boundary, OdUInt32 numBoundary,
    bool transparency, double brightness, double contrast, double fade) {
  // Image and boundary are passed by pointer to both destinations, which share them and gain no
  // ownership through this call.
  both([&](OdGiConveyorGeometry& g) {
    g.rasterImageProc(origin, u, v, image, boundary, numBoundary, transparency, brightness,
                      contrast, fade);
  });
}

void OdGiConveyorEmbranchmentImpl::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                                const OdGeVector3d& v, const OdGiMetafile* metafile,
                                                bool dcAligned, bool allowClipping) {
  both([&](OdGiConveyorGeometry& g) {
    g.metafileProc(origin, u, v, metafile, dcAligned, allowClipping);
  });
}

void OdGiConveyorEmbranchmentImpl::xlineDirProc(const OdGePoint3d& point,
                                                const OdGeVector3d& direction) {
  // Kept as point and direction instead of being turned into the two-point form of xlineProc;
  // rayDirProc does likewise.
  both([&](OdGiConveyorGeometry& g) { g.xlineDirProc(point, direction); });
}

void OdGiConveyorEmbranchmentImpl::rayDirProc(const OdGePoint3d& point,
                                              const OdGeVector3d& direction) {
  both([&](OdGiConveyorGeometry& g) { g.rayDirProc(point, direction); });
}

void OdGiConveyorEmbranchmentImpl::setExtentsProc(const OdGePoint3d* points, bool transform) {
  both([&](OdGiConveyorGeometry& g) { g.setExtentsProc(points, transform); });
}

void OdGiConveyorEmbranchmentImpl::ttfPolyDrawProc(OdInt32 numVertices,
                                                   const OdGePoint3d* vertexList,
                                                   OdInt32 faceListSize, const OdInt32* faceList,
                                                   const OdUInt8* pointTypes,
                                                   const OdGiFaceData* faceData) {
  // The point types travel with the vertices and faces they belong to, so both destinations get
  // the full outline description.
  both([&](OdGiConveyorGeometry& g) {
    g.ttfPolyDrawProc(numVertices, vertexList, faceListSize, faceList, pointTypes, faceData);
  });
}
