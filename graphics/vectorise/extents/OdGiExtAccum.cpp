/*
 * Turns drawing calls into one running bounding box, m_extents, which lasts from call to call
 * until setExtents replaces it. Curves, polylines and other primitives that can carry an extrusion
 * build a local box and pass it to addBox, which drops empty boxes, applies the extrusion and
 * merges the result. Text and shapes are measured in their own plane first and reach addBox
 * through addPlacedBox. Meshes, shells, images and explicit extents carry no extrusion and go
 * straight into m_extents. A draw context has to be set before shapes, or text without a ready
 * box, are sent, because without one they add nothing.
 */
#include "graphics/vectorise/extents/OdGiExtAccum.h"

#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiShellFaces.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/extents/OdGiTextExtents.h"
#include "graphics/vectorise/internal/OdGiCurveSetup.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>

OD_RX_DEFINE_CLASS(OdGiExtAccum, OdGiConveyorNode, OdGiExtAccumImpl::pseudoConstructor)

namespace {

constexpr double kFullCircle = 6.283185307179586;
// Widths and thicknesses within this distance of zero, on either side, count as zero.
constexpr double kWidthTol = 1e-10;

bool isNonZero(double value) {
  return value > kWidthTol || value < -kWidthTol;
}

} // namespace

OdRxObjectPtr OdGiExtAccumImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiExtAccum*>(new OdRxObjectImpl<OdGiExtAccumImpl, OdGiExtAccumImpl>()),
      kOdRxObjAttach);
}

void OdGiExtAccumImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  if (drawContext) {
    // The wrapper gets its context before the simplifier gets the wrapper, and the null branch
    // undoes this in reverse order. The simplifier therefore never holds a wrapper that has no
    // context behind it.
    m_contextWrapper.setOriginalContext(drawContext);
    OdGiGeometrySimplifier::setDrawContext(&m_contextWrapper);
  } else {
    OdGiGeometrySimplifier::setDrawContext(nullptr);
    m_contextWrapper.setOriginalContext(nullptr);
  }
}

void OdGiExtAccumImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
}

void OdGiExtAccumImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

// On false the caller's box is left as it was.
bool OdGiExtAccumImpl::getExtents(OdGeExtents3d& extents) const {
  if (!m_extents.isValidExtents())
    return false;
  extents = m_extents;
  return true;
}

// The box is taken by value, so expanding it does not touch the caller's copy. An empty box is
// dropped before the extrusion is applied, since it has no corners to sweep.
void OdGiExtAccumImpl::addBox(OdGeExtents3d box, const OdGeVector3d* extrusion) {
  if (!box.isValidExtents())
    return;
  if (extrusion)
    box.expandBy(*extrusion);
  m_extents.addExt(box);
}

void OdGiExtAccumImpl::addPlacedBox(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint,
                                    const OdGePoint3d& position, const OdGeVector3d& u,
                                    const OdGeVector3d& v, const OdGeVector3d* extrusion) {
  // Coinciding corners mean there is nothing to place, so position itself is not added. A box that
  // is flat in only one direction still counts.
  if (minPoint.isEqualTo(maxPoint, OdGeTol(1e-10)))
    return;
  OdGeMatrix3d placing;
  // The zero third axis flattens the box into the plane of u and v. With position (10,0,0) and u
  // and v along X and Y, the corner (2,1,5) lands on (12,1,0).
  placing.setCoordSystem(position, u, v, OdGeVector3d());
  OdGeExtents3d box(minPoint, maxPoint);
  box.transformBy(placing);
  addBox(box, extrusion);
}

// --- points ---

void OdGiExtAccumImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                    const OdGeVector3d*, const OdGeVector3d* extrusion,
                                    OdGsMarker) {
  if (numPoints <= 0 || !vertexList)
    return;
  // The points are gathered in a local box so that the extrusion sweeps only them and not
  // everything accumulated so far.
  OdGeExtents3d box;
  for (OdInt32 i = 0; i < numPoints; ++i)
    box.addPoint(vertexList[i]);
  addBox(box, extrusion);
}

void OdGiExtAccumImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                   const OdGeVector3d*, const OdGeVector3d* extrusion) {
  // The closing edge needs no extra work, because it runs between two vertices that are already in
  // the box.
  polylineProc(numPoints, vertexList, nullptr, extrusion, -1);
}

void OdGiExtAccumImpl::setExtentsProc(const OdGePoint3d* points, bool) {
  if (points)
    m_extents.addPoint(points[0]).addPoint(points[1]);
}

void OdGiExtAccumImpl::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                const OdGiVertexData*) {
  if (numRows <= 0 || numColumns <= 0 || !vertexList)
    return;
  const OdInt32 r = numRows;
  const OdInt32 c = numColumns;
  // Vertices are stored row by row: with 4 columns, row 2, column 1 is vertex 2 * 4 + 1 = 9.
  auto at = [&](OdInt32 row, OdInt32 column) -> const OdGePoint3d& {
    return vertexList[row * c + column];
  };
  const OdUInt8* faceVisibility = faceData ? faceData->visibility() : nullptr;
  const OdUInt8* edgeVisibility = edgeData ? edgeData->visibility() : nullptr;
  // Face flags also run row by row, with c - 1 faces to a row. A grid of 3 rows and 4 columns has
  // 6 faces, and face (1,2) reads flag 1 * 3 + 2 = 5. The return below matters: with every face
  // hidden the mesh adds nothing, rather than falling through to the full vertex list.
  if (renderMode() != 0 && faceVisibility) {
    for (OdInt32 j = 0; j + 1 < r; ++j)
      for (OdInt32 k = 0; k + 1 < c; ++k)
        if (faceVisibility[j * (c - 1) + k])
          m_extents.addPoint(at(j, k))
              .addPoint(at(j, k + 1))
              .addPoint(at(j + 1, k + 1))
              .addPoint(at(j + 1, k));
    return;
  }
  // The edges along the rows come first in the flag array, r * (c - 1) of them.
  if (renderMode() == 0 && edgeVisibility) {
    for (OdInt32 j = 0; j < r; ++j)
      for (OdInt32 k = 0; k + 1 < c; ++k)
        if (edgeVisibility[j * (c - 1) + k])
          m_extents.addPoint(at(j, k)).addPoint(at(j, k + 1));
    // The edges along the columns follow, grouped by column with r - 1 in each. In the 3 by 4 grid
    // they start at flag 9, so the edge from (1,2) to (2,2) reads flag 9 + 2 * 2 + 1 = 14.
    for (OdInt32 k = 0; k < c; ++k)
      for (OdInt32 j = 0; j + 1 < r; ++j)
        if (edgeVisibility[r * (c - 1) + k * (r - 1) + j])
          m_extents.addPoint(at(j, k)).addPoint(at(j + 1, k));
    return;
  }
  // Reached when there are no flags of the kind the render mode looks at; face flags in mode 0, or
  // edge flags in another mode, do not limit the box.
  for (OdInt32 i = 0; i < r * c; ++i)
    m_extents.addPoint(vertexList[i]);
}

void OdGiExtAccumImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                 OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData*,
                                 const OdGiFaceData*, const OdGiVertexData*) {
  if (numVertices <= 0 || !vertexList)
    return;
  OdGeExtents3d box;
  // The first vertex counts even if no loop names it, so the box merged below is never empty.
  box.addPoint(vertexList[0]);
  // Loops without a positive count are skipped. Collecting into a local box leaves m_extents
  // unchanged if the walk throws on a bad face list.
  odgiWalkShellLoops(numVertices, faceListSize, faceList,
                     [&](OdInt32 count, const OdInt32* indices, OdInt32 size) {
                       if (count > 0)
                         for (OdInt32 i = 0; i < size; ++i)
                           box.addPoint(vertexList[indices[i]]);
                       return true;
                     });
  m_extents.addExt(box);
}

void OdGiExtAccumImpl::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                       OdInt32 faceListSize, const OdInt32* faceList,
                                       const OdUInt8*, const OdGiFaceData* faceData) {
  // The point types are not passed on, so a vertex of an outer loop counts the same whatever its
  // type.
  shellProc(numVertices, vertexList, faceListSize, faceList, nullptr, faceData, nullptr);
}

// --- curves ---

void OdGiExtAccumImpl::circleProc(const OdGePoint3d& center, double radius,
                                  const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  // Any start direction perpendicular to the normal will do, since a full turn covers the same
  // points from wherever it starts.
  const OdGeCircArc3d circle(center, normal, normal.perpVector(), radius, 0.0, kFullCircle);
  addBox(odgiCurveExtents(circle), extrusion);
}

void OdGiExtAccumImpl::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) {
  addBox(odgiCircleExtents(firstPoint, secondPoint, thirdPoint), extrusion);
}

void OdGiExtAccumImpl::circularArcProc(const OdGePoint3d& center, double radius,
                                       const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                       double sweepAngle, OdGiArcType arcType,
                                       const OdGeVector3d* extrusion) {
  addBox(odgiSweptArcExtents(center, radius, normal, startVector, sweepAngle,
                             arcType == kOdGiArcSector),
         extrusion);
}

void OdGiExtAccumImpl::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                       const OdGePoint3d& end, OdGiArcType arcType,
                                       const OdGeVector3d* extrusion) {
  OdGeCircArc3d arc;
  OdGeStatus status = kGeStatusOk;
  arc.set(start, point, end, status);
  OdGeExtents3d box;
  // Points that give no arc, such as three on one line, are bounded directly.
  if (status != kGeStatusOk) {
    box.addPoint(start).addPoint(point).addPoint(end);
  } else {
    box = odgiCurveExtents(arc);
    // The two straight edges of a sector meet at the centre, which can lie outside the box of the
    // arc. An arc of radius 1 from 45 to 135 degrees spans y from about 0.707 to 1, while its
    // centre is at y = 0. A chord joins two points of the arc and needs nothing more.
    if (arcType == kOdGiArcSector)
      box.addPoint(arc.center());
  }
  addBox(box, extrusion);
}

void OdGiExtAccumImpl::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                    const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                    const OdGeVector3d* extrusion) {
  OdGeExtents3d box = odgiCurveExtents(ellipArc);
  // The override is a pair of points, added to the box of the curve rather than replacing its
  // computed ends.
  if (endPointOverrides)
    box.addPoint(endPointOverrides[0]).addPoint(endPointOverrides[1]);
  if (arcType == kOdGiArcSector)
    box.addPoint(ellipArc.center());
  addBox(box, extrusion);
}

// --- lightweight polylines ---

void OdGiExtAccumImpl::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                 OdUInt32 firstSegment, OdUInt32 numSegments) {
  if (isNonZero(polyline.getConstantWidth()) || polyline.hasWidth()) {
    OdGiGeometrySimplifier::plineProc(polyline, transform, firstSegment, numSegments);
    return;
  }
  const OdUInt32 vertices = polyline.numVerts();
  // Leaving here also keeps vertices - 1 below from wrapping round to a huge unsigned number.
  if (vertices == 0)
    return;
  // numSegments counts segments from firstSegment, as every pline primitive takes it (0: up to
  // the last segment).
  const OdUInt32 lastBound = polyline.isClosed() ? vertices : vertices - 1;
  OdUInt32 bound = lastBound;
  // The sum is formed in 64 bits because a large count would wrap in 32: 2 + 0xFFFFFFFF would
  // become 1 and cut the range short. For an open polyline of 5 vertices lastBound is 4, so
  // firstSegment 1 with numSegments 2 gives bound 3 and visits segments 1 and 2.
  if (numSegments != 0)
    bound = OdUInt32(std::min<OdUInt64>(lastBound, OdUInt64(firstSegment) + numSegments));

  OdGeVector3d normal = polyline.normal();
  // Built from the normal before the transform touches it. The transform is then multiplied in
  // from the left, so a point goes from the polyline plane to world space and only then through
  // the transform.
  OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal);
  if (transform)
    plane.preMultBy(*transform);
  // With no transform and a normal along Z the plane matrix is the identity, so points can be used
  // as they are.
  const bool mapped = transform || !normal.isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-10));
  const double thickness = polyline.thickness();
  OdGeVector3d extrusion;
  const bool extruded = isNonZero(thickness);
  if (transform)
    normal.transformBy(*transform);
  // The extrusion has to be taken before the normal is normalized, so that it keeps the scale of
  // the transform. Thickness 2 under a uniform scale of 3 gives a normal of length 3 and an
  // extrusion of length 6; after normalizing it would be only 2.
  if (extruded)
    extrusion = normal * thickness;
  if (!normal.isZeroLength(OdGeContext::tol))
    normal.normalize(OdGeContext::tol);
  const double elevation = polyline.elevation();
  auto place = [&](const OdGePoint2d& point) {
    const OdGePoint3d placed(point.x, point.y, elevation);
    return mapped ? plane * placed : placed;
  };

  // An open polyline with a single vertex has no segments, so the loop below would miss its point.
  if (numSegments == 0 && vertices == 1) {
    OdGePoint2d vertex;
    polyline.getPointAt(0, vertex);
    const OdGePoint3d point = place(vertex);
    polylineProc(1, &point, &normal, extruded ? &extrusion : nullptr, -1);
    return;
  }
  OdGeExtents3d box;
  for (OdUInt32 i = firstSegment; i < bound; ++i) {
    switch (polyline.segType(i)) {
    case OdGiPolyline::kLine: {
      OdGeLineSeg2d segment;
      polyline.getLineSegAt(i, segment);
      box.addPoint(place(segment.startPoint())).addPoint(place(segment.endPoint()));
      break;
    }
    case OdGiPolyline::kArc: {
      OdGeCircArc2d arc2d;
      polyline.getArcSegAt(i, arc2d);
      const OdGeVector2d reference2d = arc2d.refVec().normal();
      const OdGeVector3d reference(reference2d.x, reference2d.y, 0.0);
      // The minor axis carries the direction of the arc, so the angles can be used unchanged. For
      // reference (1,0,0) it is (0,1,0) counterclockwise and (0,-1,0) clockwise.
      const OdGeVector3d minor =
          (arc2d.isClockwise() ? -OdGeVector3d::kZAxis : OdGeVector3d::kZAxis)
              .crossProduct(reference);
      const OdGePoint3d center(arc2d.center().x, arc2d.center().y, elevation);
      // A circular arc is held as an elliptical one with equal radii because a transform that
      // scales unevenly turns it into a true ellipse.
      OdGeEllipArc3d arc(center, reference, minor, arc2d.radius(), arc2d.radius(), arc2d.startAng(),
                         arc2d.endAng());
      if (mapped)
        arc.transformBy(plane);
      box.addExt(odgiCurveExtents(arc));
      break;
    }
    case OdGiPolyline::kCoincident: {
      OdGePoint2d vertex;
      polyline.getPointAt(i, vertex);
      box.addPoint(place(vertex));
      break;
    }
    default:
      break;
    }
  }
  // A firstSegment at or past bound leaves the box empty, and addBox then ignores it.
  addBox(box, extruded ? &extrusion : nullptr);
}

// --- text, shapes and images ---

void OdGiExtAccumImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                const OdGeVector3d& v, const OdChar* text, OdInt32 length, bool raw,
                                const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  if (!style || !OdGiGeometrySimplifier::drawContext())
    return;
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  odgiTextExtents(*OdGiGeometrySimplifier::drawContext(), *style, text, length, raw ? 4u : 0u,
                  minPoint, maxPoint);
  addPlacedBox(minPoint, maxPoint, position, u, v, extrusion);
}

void OdGiExtAccumImpl::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                  const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                  bool raw, const OdGiTextStyle* style,
                                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) {
  // A valid box from the caller skips measuring, so this path works without a style or a draw
  // context.
  if (!extents || !extents->isValidExtents()) {
    textProc(position, u, v, text, length, raw, style, extrusion);
    return;
  }
  addPlacedBox(extents->minPoint(), extents->maxPoint(), position, u, v, extrusion);
}

void OdGiExtAccumImpl::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                 const OdGeVector3d& v, int shapeNumber, const OdGiTextStyle* style,
                                 const OdGeVector3d* extrusion) {
  OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  if (!style || !context || !context->giContext())
    return;
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  // The shape is measured by the context behind the draw context, which is why both are checked
  // above.
  context->giContext()->shapeExtentsBox(*style, shapeNumber, minPoint, maxPoint);
  addPlacedBox(minPoint, maxPoint, position, u, v, extrusion);
}

void OdGiExtAccumImpl::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                       const OdGeVector3d& v, const OdGiRasterImage* image,
                                       const OdGePoint2d* boundary, OdUInt32 numBoundary, bool,
                                       double, double, double) {
  const double width = image ? double(image->pixelWidth()) : 0.0;
  const double height = image ? double(image->pixelHeight()) : 0.0;
  OdGeMatrix3d placing;
  // Pixel rows count downwards, so the origin moves to the top edge at origin + v * height and the
  // second axis is -v. Without an image the height is 0 and a boundary is measured from origin
  // itself.
  placing.setCoordSystem(origin + v * height, u, -v, OdGeVector3d());
  auto add = [&](double x, double y) {
    // Whole pixel coordinates name pixel centres, and the half pixel turns them into distances
    // from the image edge.
    m_extents.addPoint(placing * OdGePoint3d(x + 0.5, y + 0.5, 0.0));
  };
  // All four corners are needed: when u and v are not parallel to the world axes, two opposite
  // corners do not bound the rectangle.
  auto addRectangle = [&](const OdGePoint2d& a, const OdGePoint2d& b) {
    add(a.x, a.y);
    add(a.x, b.y);
    add(b.x, b.y);
    add(b.x, a.y);
  };
  if (numBoundary == 0 || !boundary) {
    if (!image)
      return;
    // The half pixels cancel: a 640 by 480 image runs from (0,0) to (640,480), which places those
    // corners at origin + 480 * v and origin + 640 * u.
    addRectangle(OdGePoint2d(-0.5, -0.5), OdGePoint2d(width - 0.5, height - 0.5));
  } else if (numBoundary == 2) {
    // Two boundary points are opposite corners of a rectangle; any other number is taken as a list
    // of vertices.
    addRectangle(boundary[0], boundary[1]);
  } else {
    for (OdUInt32 i = 0; i < numBoundary; ++i)
      add(boundary[i].x, boundary[i].y);
  }
}
