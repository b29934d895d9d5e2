/*
 * Flattens drawing onto a plane and hands the result to the next geometry, one primitive at a
 * time. setPlane turns the plane into a matrix, a direction and its reverse: points go through the
 * matrix, vectors lose their part along the direction, and surface normals snap to the direction
 * or its reverse. Circles and arcs tilted against the plane go on as ellipses through
 * forwardEllipse. Projected arrays and curves live in member buffers that later primitives
 * overwrite, so a destination may use the pointers only during its call.
 */
#include "graphics/vectorise/conveyor/OdGiProjector.h"

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeGbl.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <numbers>

namespace {

OdRxObjectPtr createXYProjector() {
  return OdRxObjectImpl<OdGiXYProjectorImpl, OdGiXYProjector>::createObject();
}

OdRxObjectPtr createPlaneProjector() {
  return OdRxObjectImpl<OdGiPlaneProjectorImpl, OdGiPlaneProjector>::createObject();
}

constexpr OdGiArcType kClosedArc = kOdGiArcChord; // arc type 2

// The faces of a shell's face list that have a positive count (holes have no face data). A count
// running past the list ends the walk there, uncounted.
OdInt32 countShellFaces(OdInt32 faceListSize, const OdInt32* faceList) {
  OdInt32 faces = 0;
  // With {3, 0, 1, 2, -3, 3, 4, 5} the walk goes from 0 to 4 to 8 and counts one face, the
  // negative entry being a hole. A null list gives 0.
  for (OdInt64 position = 0; faceList && position < faceListSize;) {
    const OdInt64 count = faceList[position];
    // In 64 bits neither negating the lowest 32-bit count nor the sum can overflow, and the extra
    // 1 makes even a zero count move on.
    const OdInt64 next = position + (count < 0 ? -count : count) + 1;
    if (next > faceListSize)
      break;
    if (count > 0)
      ++faces;
    position = next;
  }
  return faces;
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiXYProjector, OdGiConveyorNode, createXYProjector)
OD_RX_DEFINE_CLASS(OdGiPlaneProjector, OdGiConveyorNode, createPlaneProjector)

OdGiProjectorGeometry::OdGiProjectorGeometry() {
  // Until another plane is set the projector flattens onto the XY plane, taking (x, y, z) to (x,
  // y, 0), so the matrix is usable from the start.
  setPlane(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis));
}

// The matrix, the direction and its reverse must change together, or points and vectors would be
// projected onto different planes.
void OdGiProjectorGeometry::setPlane(const OdGePlane& plane) {
  m_plane = plane;
  m_direction = plane.normal();
  m_negatedDirection = -m_direction;
  // p − ((p − O) · n) n, O a point of the plane.
  const OdGeVector3d& n = m_direction;
  // Expanded, the formula is p − (p · n) n + (O · n) n, a true projection for a unit normal. For
  // the plane z = 5, n is (0, 0, 1) and offset is 5, so the third row becomes (0, 0, 0, 5) and (1,
  // 2, 9) goes to (1, 2, 5).
  const double offset = plane.pointOnPlane().asVector().dotProduct(n);
  const double normal[3] = {n.x, n.y, n.z};
  m_projection.setToIdentity();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      m_projection(row, column) = (row == column ? 1.0 : 0.0) - normal[row] * normal[column];
    m_projection(row, 3) = offset * normal[row];
  }
}

OdGePoint3d OdGiProjectorGeometry::projectPoint(const OdGePoint3d& point) const {
  return m_projection * point;
}

// Takes no offset, unlike a point: only the part along the normal goes. On the XY plane (3, 0, 4)
// becomes (3, 0, 0), and a vector along the normal becomes zero.
OdGeVector3d OdGiProjectorGeometry::projectVector(const OdGeVector3d& vector) const {
  return vector - m_direction * vector.dotProduct(m_direction);
}

// On the plane a surface can face only one of two ways, so the sign of the dot product decides. A
// zero normal, or one lying in the plane, gives the plane's own direction.
OdGeVector3d OdGiProjectorGeometry::projectNormal(const OdGeVector3d& normal) const {
  return normal.dotProduct(m_direction) < 0.0 ? m_negatedDirection : m_direction;
}

// Fills m_points and returns its data, so a second call overwrites the first result. A null list
// stays null; a count of zero or less empties the buffer.
const OdGePoint3d* OdGiProjectorGeometry::projectPoints(OdInt32 count, const OdGePoint3d* points) {
  m_points.resize(count > 0 && points ? OdUInt32(count) : 0u);
  for (OdUInt32 i = 0; i < m_points.length(); ++i)
    m_points[i] = projectPoint(points[i]);
  return points ? m_points.asArrayPtr() : nullptr;
}

// The result points to m_extrusion and holds until the next call. An extrusion along the plane
// normal flattens to nothing, and null then tells the destination there is none.
const OdGeVector3d* OdGiProjectorGeometry::projectExtrusion(const OdGeVector3d* extrusion) {
  if (!extrusion)
    return nullptr;
  m_extrusion = projectVector(*extrusion);
  return m_extrusion.isZeroLength() ? nullptr : &m_extrusion;
}

// The caller must have checked that normals is not null and holds count entries. Vertex and face
// normals need separate scratch arrays because both can be in use in one meshProc or shellProc
// call.
const OdGeVector3d* OdGiProjectorGeometry::projectNormals(OdInt32 count,
                                                          const OdGeVector3d* normals,
                                                          OdArray<OdGeVector3d>& scratch) {
  scratch.resize(count > 0 ? OdUInt32(count) : 0u);
  for (OdUInt32 i = 0; i < scratch.length(); ++i)
    scratch[i] = projectNormal(normals[i]);
  return scratch.asArrayPtr();
}

const OdGiFaceData* OdGiProjectorGeometry::projectShellFaceData(OdInt32 faceListSize,
                                                                const OdInt32* faceList,
                                                                const OdGiFaceData* faceData) {
  // Data without normals needs no change and is returned as it came. Otherwise a member copy gets
  // the new normals and the caller's data stays untouched.
  if (!faceData || !faceData->normals())
    return faceData;
  m_faceData = *faceData;
  m_faceData.setNormals(
      projectNormals(countShellFaces(faceListSize, faceList), faceData->normals(), m_faceNormals));
  return &m_faceData;
}

const OdGiVertexData* OdGiProjectorGeometry::projectVertexData(OdInt32 count,
                                                               const OdGiVertexData* vertexData) {
  if (!vertexData || !vertexData->normals())
    return vertexData;
  m_vertexData = *vertexData;
  m_vertexData.setNormals(projectNormals(count, vertexData->normals(), m_vertexNormals));
  return &m_vertexData;
}

// endPoints must already be projected, while arc is still in the source's space and is projected
// here, on a member copy.
void OdGiProjectorGeometry::forwardEllipse(const OdGeEllipArc3d& arc, const OdGePoint3d* endPoints,
                                           OdGiArcType arcType, const OdGeVector3d* extrusion) {
  m_ellipArc = arc;
  m_ellipArc.transformBy(m_projection);
  // The projected axes of a slanted circle are conjugate, not perpendicular: the same curve is
  // handed on with its principal axes (a degenerate one as it is).
  OdGeStatus status = kGeStatusOk;
  m_ellipArc.makeAxesPerpendicular(OdGeContext::tol, status);
  projectorDestination().ellipArcProc(m_ellipArc, endPoints, arcType, projectExtrusion(extrusion));
}

// --- Primitives ---------------------------------------------------------------------------------

void OdGiProjectorGeometry::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                      OdUInt32 firstSegment, OdUInt32 numSegments) {
  // The rightmost factor acts first: the polyline's own transform, then the projection. Only the
  // matrix changes, so the polyline and its segment range are passed on as they are.
  const OdGeMatrix3d combined = transform ? m_projection * *transform : m_projection;
  projectorDestination().plineProc(polyline, &combined, firstSegment, numSegments);
}

void OdGiProjectorGeometry::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                         const OdGeVector3d*, const OdGeVector3d* extrusion,
                                         OdGsMarker baseSubEntMarker) {
  const OdGePoint3d* points = projectPoints(numPoints, vertexList);
  projectorDestination().polylineProc(numPoints, points, nullptr, projectExtrusion(extrusion),
                                      baseSubEntMarker);
}

void OdGiProjectorGeometry::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                        const OdGeVector3d*, const OdGeVector3d* extrusion) {
  const OdGePoint3d* points = projectPoints(numPoints, vertexList);
  projectorDestination().polygonProc(numPoints, points, nullptr, projectExtrusion(extrusion));
}

void OdGiProjectorGeometry::xlineProc(const OdGePoint3d& firstPoint,
                                      const OdGePoint3d& secondPoint) {
  projectorDestination().xlineProc(projectPoint(firstPoint), projectPoint(secondPoint));
}

void OdGiProjectorGeometry::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  projectorDestination().rayProc(projectPoint(basePoint), projectPoint(throughPoint));
}

void OdGiProjectorGeometry::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                     const OdGePoint3d* vertexList, const OdGiEdgeData* edgeData,
                                     const OdGiFaceData* faceData,
                                     const OdGiVertexData* vertexData) {
  // Three rows of four columns have 12 vertices and 6 cells. The product is formed in 64 bits so
  // that the size test sees the true value; cells is never larger than vertices, so that one test
  // covers both casts.
  const OdInt64 vertices = numRows > 0 && numColumns > 0 ? OdInt64(numRows) * numColumns : 0;
  const OdInt64 cells = numRows > 1 && numColumns > 1 ? OdInt64(numRows - 1) * (numColumns - 1) : 0;
  if (vertices > 0x7FFFFFFF)
    return; // no mesh of that size can be held
  const OdGePoint3d* points = projectPoints(OdInt32(vertices), vertexList);
  const OdGiVertexData* vertexOut = projectVertexData(OdInt32(vertices), vertexData);
  const OdGiFaceData* faceOut = faceData;
  if (faceData && faceData->normals()) {
    m_faceData = *faceData;
    m_faceData.setNormals(projectNormals(OdInt32(cells), faceData->normals(), m_faceNormals));
    faceOut = &m_faceData;
  }
  projectorDestination().meshProc(numRows, numColumns, points, edgeData, faceOut, vertexOut);
}

void OdGiProjectorGeometry::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                      OdInt32 faceListSize, const OdInt32* faceList,
                                      const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                      const OdGiVertexData* vertexData) {
  // Vertices keep their number and order, so the indices in faceList still hold and the list goes
  // on unchanged.
  const OdGePoint3d* points = projectPoints(numVertices, vertexList);
  const OdGiVertexData* vertexOut = projectVertexData(numVertices, vertexData);
  const OdGiFaceData* faceOut = projectShellFaceData(faceListSize, faceList, faceData);
  projectorDestination().shellProc(numVertices, points, faceListSize, faceList, edgeData, faceOut,
                                   vertexOut);
}

void OdGiProjectorGeometry::circleProc(const OdGePoint3d& center, double radius,
                                       const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  // A circle parallel to the plane keeps its shape and radius, so it can stay a circle. A zero
  // normal is treated the same way and takes the plane's direction.
  if (normal.isZeroLength() || normal.isParallelTo(m_direction)) {
    projectorDestination().circleProc(projectPoint(center), radius, projectNormal(normal),
                                      projectExtrusion(extrusion));
  } else if (std::fabs(radius) > OdGeContext::tol.equalPoint()) {
    // A tilted circle becomes an ellipse: radius 2 with a normal 60 degrees off the plane's gives
    // radii 2 and 1. The sign of the radius is dropped because only its size shapes a full circle.
    m_circArc.set(center, normal, std::fabs(radius));
    const OdGeEllipArc3d arc(m_circArc);
    OdGePoint3d ends[2];
    // A full turn starts and ends at the same point; giving one projected value for both makes the
    // two ends agree exactly.
    ends[0] = ends[1] = projectPoint(m_circArc.startPoint());
    forwardEllipse(arc, ends, kClosedArc, extrusion);
  } else {
    const OdGePoint3d point = projectPoint(center);
    projectorDestination().polylineProc(1, &point, nullptr, nullptr, -1);
  }
}

void OdGiProjectorGeometry::circleProc(const OdGePoint3d& firstPoint,
                                       const OdGePoint3d& secondPoint,
                                       const OdGePoint3d& thirdPoint,
                                       const OdGeVector3d* extrusion) {
  OdGeStatus status = kGeStatusOk;
  m_circArc.set(firstPoint, secondPoint, thirdPoint, status);
  if (status == kGeStatusOk) {
    // The three points give an arc; the full range of angles makes it the whole circle.
    m_circArc.setAngles(0.0, 2.0 * std::numbers::pi);
    forwardEllipse(OdGeEllipArc3d(m_circArc), nullptr, kClosedArc, extrusion);
    return;
  }
  const OdGePoint3d points[3] = {projectPoint(firstPoint), projectPoint(secondPoint),
                                 projectPoint(thirdPoint)};
  // Collinear points have no circle, so the path through them is drawn instead; any other failure
  // draws only the first point.
  projectorDestination().polylineProc(status == kGeStatusCollinear ? 3 : 1, points, nullptr,
                                      nullptr, -1);
}

void OdGiProjectorGeometry::circularArcProc(const OdGePoint3d& center, double radius,
                                            const OdGeVector3d& normal,
                                            const OdGeVector3d& startVector, double sweepAngle,
                                            OdGiArcType arcType, const OdGeVector3d* extrusion) {
  // In the parallel case the sweep angle keeps its sign: a normal opposed to the plane's direction
  // becomes the reverse in projectNormal, so the arc still turns the same way.
  if (normal.isZeroLength() || normal.isParallelTo(m_direction)) {
    projectorDestination().circularArcProc(projectPoint(center), radius, projectNormal(normal),
                                           projectVector(startVector), sweepAngle, arcType,
                                           projectExtrusion(extrusion));
    return;
  }
  m_circArc.set(center, normal, startVector, radius, 0.0, sweepAngle);
  forwardEllipse(OdGeEllipArc3d(m_circArc), nullptr, arcType, extrusion);
}

void OdGiProjectorGeometry::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                            const OdGePoint3d& end, OdGiArcType arcType,
                                            const OdGeVector3d* extrusion) {
  OdGeStatus status = kGeStatusOk;
  m_circArc.set(start, point, end, status);
  const OdGePoint3d points[3] = {projectPoint(start), projectPoint(point), projectPoint(end)};
  if (status == kGeStatusOk) {
    // The given ends, not ones computed from the arc, are passed on, so curves that share these
    // points still meet after projection.
    const OdGePoint3d ends[2] = {points[0], points[2]};
    forwardEllipse(OdGeEllipArc3d(m_circArc), ends, arcType, extrusion);
  } else if (arcType != kOdGiArcSimple) {
    // Without a usable arc, a type other than the simple one becomes a closed triangle, while the
    // simple type stays an open path.
    projectorDestination().polygonProc(3, points, nullptr, nullptr);
  } else {
    projectorDestination().polylineProc(3, points, nullptr, nullptr, -1);
  }
}

void OdGiProjectorGeometry::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                         const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                         const OdGeVector3d* extrusion) {
  OdGePoint3d ends[2];
  if (endPointOverrides) {
    ends[0] = projectPoint(endPointOverrides[0]);
    ends[1] = projectPoint(endPointOverrides[1]);
  }
  forwardEllipse(ellipArc, endPointOverrides ? ends : nullptr, arcType, extrusion);
}

void OdGiProjectorGeometry::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  // nurbsCurve is const, so a member copy is edited. Its fit data is dropped before the transform,
  // and the destination gets the curve without it.
  m_nurbs = nurbsCurve;
  m_nurbs.dropFitData();
  m_nurbs.transformBy(m_projection);
  projectorDestination().nurbsProc(m_nurbs);
}

void OdGiProjectorGeometry::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                     const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                     bool raw, const OdGiTextStyle* style,
                                     const OdGeVector3d* extrusion) {
  projectorDestination().textProc(projectPoint(position), projectVector(u), projectVector(v), text,
                                  length, raw, style, projectExtrusion(extrusion));
}

void OdGiProjectorGeometry::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                       const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                       bool raw, const OdGiTextStyle* style,
                                       const OdGeVector3d* extrusion,
                                       const OdGeExtents3d* extents) {
  projectorDestination().textProcEx(projectPoint(position), projectVector(u), projectVector(v),
                                    text, length, raw, style, projectExtrusion(extrusion), extents);
}

void OdGiProjectorGeometry::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                      const OdGeVector3d& v, int shapeNumber,
                                      const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  projectorDestination().shapeProc(projectPoint(position), projectVector(u), projectVector(v),
                                   shapeNumber, style, projectExtrusion(extrusion));
}

void OdGiProjectorGeometry::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                            const OdGeVector3d& v, const OdGiRasterImage* image,
                                            const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                            bool transparency, double brightness, double contrast,
                                            double fade) {
  // boundary is two-dimensional and is passed on as it is; only the frame of origin, u and v is
  // projected.
  projectorDestination().rasterImageProc(projectPoint(origin), projectVector(u), projectVector(v),
                                         image, boundary, numBoundary, transparency, brightness,
                                         contrast, fade);
}

void OdGiProjectorGeometry::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                         const OdGeVector3d& v, const OdGiMetafile* metafile,
                                         bool dcAligned, bool allowClipping) {
  projectorDestination().metafileProc(projectPoint(origin), projectVector(u), projectVector(v),
                                      metafile, dcAligned, allowClipping);
}

void OdGiProjectorGeometry::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  projectorDestination().xlineDirProc(projectPoint(point), projectVector(direction));
}

void OdGiProjectorGeometry::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  projectorDestination().rayDirProc(projectPoint(point), projectVector(direction));
}

void OdGiProjectorGeometry::setExtentsProc(const OdGePoint3d* points, bool transform) {
  // Points that are not to be transformed, or none at all, go on as given, with the flag off.
  if (!transform || !points) {
    projectorDestination().setExtentsProc(points, false);
    return;
  }
  OdGeExtents3d box;
  // The bits of corner choose between the two points for each axis: 5, binary 101, takes x and z
  // from points[1] and y from points[0]. Two corners are not enough: with a plane through the
  // origin and its normal along (1, 1, 0), both (0, 0, 0) and (1, 1, 0) land on the origin, while
  // (1, 0, 0) lands on (0.5, -0.5, 0).
  for (int corner = 0; corner < 8; ++corner) {
    box.addPoint(projectPoint(OdGePoint3d(points[corner & 1].x, points[(corner >> 1) & 1].y,
                                          points[(corner >> 2) & 1].z)));
  }
  const OdGePoint3d projected[2] = {box.minPoint(), box.maxPoint()};
  projectorDestination().setExtentsProc(projected, true);
}

OdUInt32 OdGiProjectorGeometry::boundBlockSupport() const {
  return projectorDestination().boundBlockSupport();
}

bool OdGiProjectorGeometry::boundBlockProc(OdUInt32 character, const OdGePoint3d& origin,
                                           const OdGeBoundBlock3d* block) {
  if (!block)
    return projectorDestination().boundBlockProc(character, projectPoint(origin), nullptr);
  OdGePoint3d base;
  OdGeVector3d side1, side2, side3;
  block->get(base, side1, side2, side3);
  // The base is a point and the sides are vectors, so only the base takes the plane's offset. The
  // new block is a local, valid only while the destination's call runs.
  const OdGeBoundBlock3d projected(projectPoint(base), projectVector(side1), projectVector(side2),
                                   projectVector(side3));
  return projectorDestination().boundBlockProc(character, projectPoint(origin), &projected);
}

void OdGiProjectorGeometry::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                            OdInt32 faceListSize, const OdInt32* faceList,
                                            const OdUInt8* pointTypes,
                                            const OdGiFaceData* faceData) {
  // The vertices keep their order, so pointTypes is passed on unchanged.
  const OdGePoint3d* points = projectPoints(numVertices, vertexList);
  const OdGiFaceData* faceOut = projectShellFaceData(faceListSize, faceList, faceData);
  projectorDestination().ttfPolyDrawProc(numVertices, points, faceListSize, faceList, pointTypes,
                                         faceOut);
}
