/*
 * Reduces the richer drawing primitives to the few abstract ones. Circles and arcs through points
 * become centre forms, ellipses and NURBS curves become polylines, and a mesh becomes a shell
 * whose loops become polygons. Each step is a virtual call, so a geometry that overrides a simpler
 * primitive also receives what is reduced to it. No state is kept here: transforms and clipping do
 * nothing until a derived geometry tracks them.
 */
#include "graphics/vectorise/OdGiGeometry.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiShellFaces.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <cmath>
#include <numbers>

OD_RX_DEFINE_SLOT_CLASS(OdGiGeometry, OdRxObject, odrxGiGeometryClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiWorldGeometry, OdGiGeometry, odrxGiWorldGeometryClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiViewportGeometry, OdGiGeometry, odrxGiViewportGeometryClass)

void OdGiGeometry::getModelToWorldTransform(OdGeMatrix3d& transform) const {
  // A geometry that keeps a transform stack has to override this and the inverse together;
  // worldLine relies on the inverse.
  transform.setToIdentity();
}

void OdGiGeometry::getWorldToModelTransform(OdGeMatrix3d& transform) const {
  transform.setToIdentity();
}

void OdGiGeometry::pushModelTransform(const OdGeVector3d& normal) {
  // Leaves a single entry on the stack, so one popModelTransform undoes it.
  pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
}

void OdGiGeometry::circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                          const OdGePoint3d& thirdPoint) {
  OdGeStatus status = kGeStatusOk;
  OdGeCircArc3d arc;
  arc.set(firstPoint, secondPoint, thirdPoint, status);
  // No circle could be set through the points, so they are joined in the order given and something
  // still shows.
  if (status != kGeStatusOk) {
    const OdGePoint3d points[3] = {firstPoint, secondPoint, thirdPoint};
    polyline(3, points);
    return;
  }
  circle(arc.center(), arc.radius(), arc.normal());
}

bool odgiArcThroughPoints(const OdGePoint3d& start, const OdGePoint3d& point,
                          const OdGePoint3d& end, OdGiArcByCenter& arc) {
  const OdGeVector3d toPoint = point - start;
  const OdGeVector3d toEnd = end - start;
  OdGeVector3d& normal = arc.normal;
  // Perpendicular to the plane of the three points and oriented so that start, point, end run
  // counter-clockwise about it. Its length is twice the area of their triangle.
  normal = toPoint.crossProduct(toEnd);
  const double twiceArea = normal.length();
  // The area is compared with the product of the two side lengths, so the test is on the sine of
  // the angle between them and does not depend on the drawing's scale. Coincident points give 0
  // and fail as well, so a closed circle cannot be given with start equal to end. On failure
  // arc.normal has already been overwritten and the other members are unchanged.
  if (twiceArea <= 1e-12 * (toPoint.length() * toEnd.length() + 1e-300))
    return false;
  // Circumcentre of the triangle (start, point, end), relative to start.
  const OdGeVector3d offset = (toEnd.crossProduct(normal) * toPoint.lengthSqrd() +
                               normal.crossProduct(toPoint) * toEnd.lengthSqrd()) /
                              (2.0 * twiceArea * twiceArea);
  arc.center = start + offset;
  // Only now made a unit vector, since the centre formula needs the full length. For (0, 0, 0),
  // (1, 1, 0), (2, 0, 0) the normal is (0, 0, -2), the offset (8, 0, 0) / 8, and so the centre (1,
  // 0, 0) with radius 1.
  normal /= twiceArea;
  arc.startVector = start - arc.center;
  arc.radius = arc.startVector.length();
  const OdGeVector3d endVector = end - arc.center;
  arc.sweep = std::atan2(arc.startVector.crossProduct(endVector).dotProduct(normal),
                         arc.startVector.dotProduct(endVector));
  // atan2 answers between -pi and pi, but the arc must turn counter-clockwise past the middle
  // point. From (1, 0, 0) through (-1, 0, 0) to (0, -1, 0) it gives -pi/2, which becomes 3pi/2.
  if (arc.sweep < 0.0)
    arc.sweep += 2.0 * std::numbers::pi;
  return true;
}

void OdGiGeometry::circularArc(const OdGePoint3d& start, const OdGePoint3d& point,
                               const OdGePoint3d& end, OdGiArcType arcType) {
  OdGiArcByCenter arc;
  if (!odgiArcThroughPoints(start, point, end, arc)) {
    const OdGePoint3d points[3] = {start, point, end};
    polyline(3, points);
    return;
  }
  circularArc(arc.center, arc.radius, arc.normal, arc.startVector, arc.sweep, arcType);
}

void OdGiGeometry::ellipArc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                            OdGiArcType) {
  const double start = ellipArc.startAng();
  const double sweep = ellipArc.endAng() - start;
  // The chord count follows the sweep at 128 for a full turn: a quarter turn gets 32 chords and 33
  // points. At least two are kept, so a very short arc still has a point between its ends.
  const int count =
      std::max(2, int(std::ceil(std::fabs(sweep) / (2.0 * std::numbers::pi) * 128.0)));
  OdArray<OdGePoint3d> points;
  points.resize(unsigned(count) + 1);
  for (int i = 0; i <= count; ++i)
    points[unsigned(i)] = ellipArc.evalPoint(start + sweep * i / count);
  // Replaces the computed ends with the caller's exact points, so that the arc meets its
  // neighbours without a rounding gap. The array must hold two points, start first.
  if (endPointOverrides) {
    points[0] = endPointOverrides[0];
    points[unsigned(count)] = endPointOverrides[1];
  }
  polyline(OdInt32(points.length()), points.asArrayPtr());
}

void OdGiGeometry::pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) {
  const OdUInt32 count = polyline.numVerts();
  const OdUInt32 last = numSegs ? std::min(count, fromIndex + numSegs) : count;
  const OdGeVector3d normal = polyline.normal();
  for (OdUInt32 index = fromIndex; index < last; ++index) {
    switch (polyline.segType(index)) {
    case OdGiPolyline::kLine: {
      OdGeLineSeg3d segment;
      polyline.getLineSegAt(index, segment);
      const OdGePoint3d ends[2] = {segment.startPoint(), segment.endPoint()};
      // The parameter named polyline hides the member function, hence the explicit this.
      this->polyline(2, ends, &normal);
      break;
    }
    case OdGiPolyline::kArc: {
      OdGeCircArc3d arc;
      polyline.getArcSegAt(index, arc);
      // The angles serve only for their difference; where the arc begins comes from the vector to
      // its start point.
      circularArc(arc.center(), arc.radius(), arc.normal(), arc.startPoint() - arc.center(),
                  arc.endAng() - arc.startAng());
      break;
    }
    // Without length there is no centre line to draw.
    case OdGiPolyline::kCoincident:
    case OdGiPolyline::kPoint:
    case OdGiPolyline::kEmpty:
      break;
    }
  }
}

void OdGiGeometry::shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                         const OdInt32* faceList, const OdGiEdgeData*, const OdGiFaceData*,
                         const OdGiVertexData*) {
  odgiForEachShellFace(numVertices, vertexList, faceListSize, faceList,
                       [this](const OdArray<OdGePoint3d>& loop) {
                         // Holes arrive as loops of their own and are drawn as separate polygons.
                         // Loops with fewer than three points enclose nothing and are dropped.
                         if (loop.length() >= 3)
                           polygon(static_cast<OdInt32>(loop.length()), loop.asArrayPtr());
                       });
}

void OdGiGeometry::mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                        const OdGiEdgeData*, const OdGiFaceData* faceData,
                        const OdGiVertexData* vertexData) {
  // Cells lie between neighbouring rows and columns, so a single row or column has none. A mesh of
  // 3 by 4 vertices has 2 * 3 = 6 cells.
  if (numRows < 2 || numColumns < 2)
    return;
  const OdArray<OdInt32> faces = odgiMeshCellFaces(numRows, numColumns);
  // Edge data is not passed on: a mesh numbers its edges by rows and then columns, which does not
  // match the order of edges around the cells. Vertices keep their numbering, and the cells go in
  // as faces.
  shell(numRows * numColumns, vertexList, OdInt32(faces.length()), faces.asArrayPtr(), nullptr,
        faceData, vertexData);
}

void OdGiGeometry::nurbs(const OdGeNurbCurve3d& nurbsCurve) {
  if (nurbsCurve.numControlPoints() == 0)
    return;
  // Eight samples per control point, within limits: 2 control points ask for 16, 5 for 40, and 600
  // would need 4800 but get 4096. The upper limit bounds the work for very large curves.
  const int count = std::clamp(8 * nurbsCurve.numControlPoints(), 16, 4096);
  OdGePoint3dArray points;
  nurbsCurve.getSamplePoints(count, points);
  if (points.length() >= 2)
    polyline(OdInt32(points.length()), points.asArrayPtr());
}

void OdGiGeometry::text(const OdGePoint3d& /*position*/, const OdGeVector3d& /*normal*/,
                        const OdGeVector3d& /*direction*/, const OdChar* /*text*/,
                        OdInt32 /*length*/, bool /*raw*/, const OdGiTextStyle* /*style*/) {}

void OdGiGeometry::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                        const OdGeVector3d& direction, double height, double width,
                        double obliquingAngle, const OdString& message) {
  OdGiTextStyle style;
  style.setTextSize(height);
  style.setXScale(width);
  style.setObliquingAngle(obliquingAngle);
  // The style exists only during this call, so an override of the form above must not keep the
  // pointer.
  text(position, normal, direction, message.wideChars(), OdInt32(message.length()), true, &style);
}

void OdGiGeometry::worldLine(const OdGePoint3d points[2]) {
  // The primitives take model coordinates, so the points are mapped back first and the current
  // transform then returns them to their place. Under a shift of 10 along x, world (12, 0, 0) is
  // passed as (2, 0, 0).
  OdGeMatrix3d worldToModel;
  getWorldToModelTransform(worldToModel);
  const OdGePoint3d modelPoints[2] = {worldToModel * points[0], worldToModel * points[1]};
  polyline(2, modelPoints);
}

// These do not fall back on polyline or polygon, because those expect model coordinates and no
// mapping from eye or device coordinates is known here.
void OdGiViewportGeometry::polylineEye(OdUInt32, const OdGePoint3d*) {}
void OdGiViewportGeometry::polygonEye(OdUInt32, const OdGePoint3d*) {}
void OdGiViewportGeometry::polylineDc(OdUInt32, const OdGePoint3d*) {}
void OdGiViewportGeometry::polygonDc(OdUInt32, const OdGePoint3d*) {}

void OdGiViewportGeometry::rasterImageDc(const OdGePoint3d&, const OdGeVector3d&,
                                         const OdGeVector3d&, const OdGiRasterImage*,
                                         const OdGePoint2d*, OdUInt32, bool, double, double,
                                         double) {}

void OdGiViewportGeometry::metafileDc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                      const OdGiMetafile*, bool, bool) {}

void OdGiViewportGeometry::ownerDrawDc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                       const OdGiSelfGdiDrawable*, bool, bool) {}

// The two pushes do not forward to each other, so overriding one does not catch calls to the
// other. Pushes and the pop are all empty here, which keeps pairs balanced; a geometry that clips
// must also count every push its pop is going to undo.
void OdGiGeometry::pushClipBoundary(OdGiClipBoundary*) {}

void OdGiGeometry::pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) {}

void OdGiGeometry::popClipBoundary() {}
