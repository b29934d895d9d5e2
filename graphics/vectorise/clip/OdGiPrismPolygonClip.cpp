// Planar polygons against the prism: the boundary is projected into the polygon's plane and
// intersected with it by the polygon clipper; the pieces are cut by the z planes. A polygon in a
// vertical plane is cut by the vertical planes where its trace enters and leaves the boundary.

#include "graphics/vectorise/clip/OdGiOrthoPrismIntersector.h"
#include "graphics/vectorise/internal/OdGiPrismClip.h"
#include "graphics/vectorise/internal/OdGiTessFans.h"

#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/hatch/OdGeTess2.h"
#include "geometry/polygon/OdGeClipping.h"
#include "geometry/polygon/OdGePolygon.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGePlaneFit.h"
#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "platform/gpc/Gpc.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Serves as both the point and the vector tolerance for plane fits and plane cuts here, and as the
// limit of |normal.z| below which clipPolygon treats a polygon as vertical.
constexpr double kPlaneTol = 1e-8;
constexpr OdUInt32 kKeepStartVertex = 0x400;

// The vertex with no other vertex below and left of it: each later vertex strictly below and
// left of the current pick replaces it.
template <class Point>
OdUInt32 referenceVertex(const Point* points, OdUInt32 count) {
  OdUInt32 reference = 0;
  // Both coordinates must be strictly smaller, so a tie in x or y keeps the earlier pick. For
  // (2,2), (0,3), (1,1) the second point is left but not below and is passed over, and the third
  // is picked.
  for (OdUInt32 i = 1; i < count; ++i)
    if (points[reference].x > points[i].x && points[reference].y > points[i].y)
      reference = i;
  return reference;
}

// Positive when the second vector lies counter-clockwise of the first, negative when clockwise,
// zero when they are parallel or one has no length.
double cross(double dx1, double dy1, double dx2, double dy2) {
  return dx1 * dy2 - dy1 * dx2;
}

// Whether the polygon turns clockwise at its reference vertex, its neighbours taken as the next
// and previous vertices that differ from it (skipping equal ones when asked).
template <class Point>
bool turnsClockwise(const Point* points, OdUInt32 count, bool skipEqual) {
  // Too few points to turn; they count as not clockwise, which matters to clipPolygon because it
  // compares two of these answers.
  if (count < 3)
    return false;
  const OdUInt32 r = referenceVertex(points, count);
  OdUInt32 next = (r + 1) % count;
  OdUInt32 previous = (r + count - 1) % count;
  if (skipEqual) {
    // A neighbour that coincides with the reference vertex would give a zero-length edge, hence a
    // zero cross product and no information about the turning.
    auto same = [&](OdUInt32 i) {
      return std::hypot(points[i].x - points[r].x, points[i].y - points[r].y) <=
             OdGeContext::tol.equalPoint();
    };
    // The step limit ends the walk after count - 1 moves, so a polygon whose points all coincide
    // cannot loop for ever.
    for (OdUInt32 step = 0; step + 1 < count && same(next); ++step)
      next = (next + 1) % count;
    for (OdUInt32 step = 0; step + 1 < count && same(previous); ++step)
      previous = (previous + count - 1) % count;
  }
  // For (0,0), (1,0), (1,1), (0,1) the edges to the next and previous vertex are (1,0) and (0,1),
  // the product is 1 and the answer is false. In the opposite order it is -1 and the answer is
  // true. Zero counts as not clockwise.
  return cross(points[next].x - points[r].x, points[next].y - points[r].y,
               points[previous].x - points[r].x, points[previous].y - points[r].y) < 0.0;
}

// Frees a result of the polygon clipper when it goes.
struct GpcResult {
  // Starts zeroed, so the destructor has nothing to free when the clipper was not run or found no
  // overlap.
  gpc_polygon polygon{};
  GpcResult() = default;
  // The clipper's arrays have one owner; a copy would free them a second time.
  GpcResult(const GpcResult&) = delete;
  GpcResult& operator=(const GpcResult&) = delete;
  ~GpcResult() { gpc_free_polygon(&polygon); }
};

// A one-contour polygon of the clipper over caller-owned points.
struct GpcContour {
  // The polygon points at this object's own list and hole flag, and the list at the vertex
  // storage, so the object has to stay in place and outlive the clipper call.
  std::vector<gpc_vertex> vertices;
  gpc_vertex_list list{};
  int hole = 0;
  gpc_polygon polygon{};

  explicit GpcContour(const OdGiPoint2dArray& points) {
    for (const OdGePoint2d& point : points)
      vertices.push_back({point.x, point.y});
    // Taken after the last push_back, because growth of the vector would move the storage the list
    // points to.
    list = {int(vertices.size()), vertices.data()};
    polygon = {1, &hole, &list};
  }
};

// Cuts every contour of the list by the z planes that are enabled; true when any was cut.
bool cutByZPlanes(const OdGiClip::Environment& environment, OdGePoint3dArrayArray& contours) {
  bool cut = false;
  if (environment.upperEnabled()) {
    OdGePoint3dArrayArray pieces;
    // The call stands before the || so that the cut is carried out whatever the flag already
    // holds. The plane normal points to the side that is kept: down for the upper limit, up for
    // the lower one.
    cut = odgeCutPolygonsByPlane(contours, pieces, OdGePoint3d(0, 0, environment.upper()),
                                 OdGeVector3d(0, 0, -1), OdGeTol(kPlaneTol)) ||
          cut;
    contours = pieces;
  }
  if (environment.lowerEnabled()) {
    // Works on what the upper plane left over, so after both steps the contours lie between the
    // two limits.
    OdGePoint3dArrayArray pieces;
    cut = odgeCutPolygonsByPlane(contours, pieces, OdGePoint3d(0, 0, environment.lower()),
                                 OdGeVector3d(0, 0, 1), OdGeTol(kPlaneTol)) ||
          cut;
    contours = pieces;
  }
  return cut;
}

} // namespace

bool odgiFitPolygonPlane(OdUInt32 numPoints, const OdGePoint3d* points, OdGeVector3d& normal) {
  OdGePlane plane;
  const OdGeStatus status =
      odgeFitPlaneToPoints(points, int(numPoints), plane, OdGeTol(kPlaneTol, kPlaneTol));
  // A plane was found also when a point lies off it; only points spanning no plane fail.
  if (status != kGeStatusOk && status != kGeStatusNonCoplanar)
    return false;
  // The caller gets a unit normal, which clipPolygon relies on when it compares normal.z with the
  // tolerance.
  normal = plane.normal().normal(OdGeContext::tol);
  // Removes the tiny tilt a fit can leave on a horizontal polygon, so its plane matrix is built
  // from the exact axis. A normal near the negative z axis stays as fitted.
  if (normal.isEqualTo(OdGeVector3d::kZAxis, OdGeTol(kPlaneTol, kPlaneTol)))
    normal = OdGeVector3d::kZAxis;
  return true;
}

OdGeMatrix3d odgiPlaneToWorld(const OdGePoint3d& origin, const OdGeVector3d& normal) {
  OdGeMatrix3d planeToWorld = OdGeMatrix3d::planeToWorld(normal);
  // The matrix built from the normal alone belongs to a plane through the world origin; the
  // translation moves it so that plane point (0,0,0) maps to `origin`.
  planeToWorld.setTranslation(origin.asVector());
  return planeToWorld;
}

bool odgiTessellateContours(const OdArray<OdGiPoint2dArray>& contours,
                            const std::vector<bool>& holes, double pointTolerance,
                            OdGiPoint2dArray& vertices, OdGiIndexArray& faces) {
  // The vertices are replaced but the faces are appended to, so a caller passes an empty face list
  // to get indices that match.
  vertices.clear();
  std::vector<OdUInt32> first;
  for (const OdGiPoint2dArray& contour : contours) {
    // Offset of each contour in the joined vertex array: contours of 4 and 3 points start at 0 and
    // 4, so vertex 2 of the second has index 6.
    first.push_back(vertices.length());
    vertices.append(contour);
  }
  const OdUInt32 total = vertices.length();
  if (total < 3)
    return false;
  // Each outer contour is tessellated with the holes that lie inside it (the smallest outer
  // contour holding a hole's first vertex owns it).
  std::vector<double> areas(contours.length(), 0.0);
  for (OdUInt32 c = 0; c < contours.length(); ++c) {
    const OdGiPoint2dArray& contour = contours[c];
    double sum = 0.0;
    for (OdUInt32 i = 0; i < contour.length(); ++i) {
      const OdGePoint2d& a = contour[i];
      const OdGePoint2d& b = contour[(i + 1) % contour.length()];
      // Shoelace sum, twice the signed area. The sign is dropped afterwards because contours may
      // turn either way: a 2 by 1 rectangle sums to 4 or -4 and gets area 2.
      sum += a.x * b.y - b.x * a.y;
    }
    areas[c] = std::fabs(sum) / 2;
  }
  std::vector<std::vector<OdUInt32>> holesOf(contours.length());
  for (OdUInt32 h = 0; h < contours.length(); ++h) {
    if (!holes[h] || contours[h].isEmpty())
      continue;
    OdInt64 owner = -1;
    for (OdUInt32 c = 0; c < contours.length(); ++c) {
      if (holes[c] || contours[c].length() < 3)
        continue;
      bool inside = false;
      for (const OdGePoint2d& point : contours[h]) {
        // An answer of 2 decides nothing and the next vertex is tried; the first other answer
        // settles it, 1 meaning inside. A hole that gets only 2 from a contour is not given to it.
        const OdInt32 where =
            odgePointInPolygon(point, contours[c].asArrayPtr(), contours[c].length());
        if (where != 2) {
          inside = where == 1;
          break;
        }
      }
      // With nested outer contours of areas 100 and 10 around the same hole, the inner one takes
      // it, so the hole is cut out of the nearest surrounding piece.
      if (inside && (owner < 0 || areas[c] < areas[std::size_t(owner)]))
        owner = c;
    }
    // A hole without an owner takes no part in the tessellation, though its points remain in the
    // vertex array and keep the offsets valid.
    if (owner >= 0)
      holesOf[std::size_t(owner)].push_back(h);
  }
  bool produced = false;
  for (OdUInt32 c = 0; c < contours.length(); ++c) {
    if (holes[c] || contours[c].length() < 3)
      continue;
    OdGeTess2::OptimizedHolder holder(3 * total + 6, 2 * total + 2);
    OdGeTess2::Contour* outer = OdGeTess2::newContour(vertices.asArrayPtr(), true, &holder);
    // Contours store indices into the joined array, not points, so the triangles that come back
    // can go into the face list unchanged.
    for (OdUInt32 i = 0; i < contours[c].length(); ++i)
      outer->addVertex(OdInt32(first[c] + i));
    OdGeTess2::Contour* last = outer;
    for (OdUInt32 h : holesOf[c]) {
      OdGeTess2::Contour* hole = OdGeTess2::newContour(vertices.asArrayPtr(), true, &holder);
      for (OdUInt32 i = 0; i < contours[h].length(); ++i)
        hole->addVertex(OdInt32(first[h] + i));
      // The holes hang on the outer contour as a linked list, and one tessellate call on its head
      // handles them together.
      last->next = hole;
      last = hole;
    }
    double minX = contours[c][0].x, maxX = minX, minY = contours[c][0].y, maxY = minY;
    for (const OdGePoint2d& point : contours[c]) {
      minX = std::min(minX, point.x);
      maxX = std::max(maxX, point.x);
      minY = std::min(minY, point.y);
      maxY = std::max(maxY, point.y);
    }
    const double diagonal = std::hypot(maxX - minX, maxY - minY);
    // Turns the absolute tolerance into a fraction of the contour's box: a 3 by 4 box has diagonal
    // 5, so 1e-10 becomes 2e-11. A box without extent gets -1 instead of a division by zero.
    const double relative = diagonal > 0.0 ? pointTolerance / diagonal : -1.0;
    odgiForEachFanTriangle(outer->tessellate(0, relative), [&](const OdInt32* triangle) {
      // Shell face format: the vertex count, then the indices, so one triangle adds 3, a, b, c.
      faces.append(3);
      for (int k = 0; k < 3; ++k)
        faces.append(triangle[k]);
      produced = true;
    });
  }
  return produced;
}

bool OdGiOrthoPrismIntersectorImpl::tessellateClipResult(const gpc_polygon& result,
                                                         OdGePoint3dArray& shellVertices,
                                                         IndexArray& shellFaces,
                                                         const OdGeMatrix3d& planeToWorld) {
  OdArray<OdGiPoint2dArray> contours;
  std::vector<bool> holes;
  // The inverted start values let the first vertex set all four bounds. With no vertices the
  // extents come out negative and the size below falls back to 1.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (int c = 0; c < result.num_contours; ++c) {
    OdGiPoint2dArray contour;
    for (int i = 0; i < result.contour[c].num_vertices; ++i) {
      const gpc_vertex& v = result.contour[c].vertex[i];
      contour.append(OdGePoint2d(v.x, v.y));
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
    contours.append(contour);
    holes.push_back(result.hole[c] != 0);
  }
  // Scales the tolerance with the result but not below size 1: a 30 by 10 result gives 40 and a
  // tolerance of 8e-10.
  const double size = std::max(1.0, (maxX - minX) + (maxY - minY));
  OdGiPoint2dArray vertices;
  IndexArray faces;
  if (!odgiTessellateContours(contours, holes, size * 2e-11, vertices, faces))
    return false;
  // The outputs are written only after success, so on false the caller's arrays are untouched and
  // clipPolygon goes on with plain contours.
  shellVertices.resize(vertices.length());
  for (OdUInt32 i = 0; i < vertices.length(); ++i)
    shellVertices[i] = planeToWorld * OdGePoint3d(vertices[i].x, vertices[i].y, 0.0);
  shellFaces = faces;
  return true;
}

void OdGiOrthoPrismIntersectorImpl::clipPolygon(OdUInt32 numPoints, const OdGePoint3d* points,
                                                Contours& contours, OdGePoint3dArray* shellVertices,
                                                IndexArray* shellFaces) {
  OdGeVector3d normal;
  if (!points || numPoints < 3 || !odgiFitPolygonPlane(numPoints, points, normal))
    return;
  // Plane coordinates have their origin at the first point and z along the normal, so a point of
  // the polygon has z near 0 there and two coordinates describe it.
  const OdGeMatrix3d planeToWorld = odgiPlaneToWorld(points[0], normal);
  const OdGeMatrix3d worldToPlane = planeToWorld.inverse();
  const OdGePlane plane(points[0], normal);
  Contours working;

  if (std::fabs(normal.z) <= kPlaneTol) {
    // A vertical plane: cut by the vertical planes where its trace on z = 0 runs inside.
    const OdGiClip::Point2dArray& outline = m_clipOutline;
    // Seen from above a vertical polygon is a line, so the boundary has no usable outline in its
    // plane. The prism meets that plane in vertical strips instead, one for each stretch of the
    // trace inside the boundary.
    OdGePoint3dArray input;
    input.insertRange(input.begin(), points, points + numPoints);
    if (outline.isEmpty()) {
      working.append(input);
    } else {
      OdGeLine3d trace;
      if (!plane.intersectWith(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis), trace,
                               OdGeTol(kPlaneTol, kPlaneTol)))
        return;
      const OdGePoint2d tracePoint(trace.pointOnLine().x, trace.pointOnLine().y);
      const OdGeVector2d traceDirection(trace.direction().x, trace.direction().y);
      const OdGePoint2d& o = outline[0];
      double reach = 0.0;
      for (const OdGePoint2d& point : outline)
        reach = std::max(reach, o.distanceTo(point));
      // Far enough to pass the whole boundary on both sides: for a 3 by 4 rectangle the farthest
      // corner is 5 away, the reach is 15, and the helper lines stand 15 to either side of the
      // first corner.
      reach *= 3.0;
      const OdGeLine2d line(tracePoint, traceDirection);
      OdGePoint2d ends[2];
      bool found = true;
      // A trace along x would not meet helper lines that also run along x, so it is ended by two
      // lines along y; other traces are ended by two lines along x.
      if (traceDirection.isParallelTo(OdGeVector2d::kXAxis, OdGeTol(kPlaneTol, kPlaneTol))) {
        found = line.intersectWith(OdGeLine2d(OdGePoint2d(o.x - reach, o.y), OdGeVector2d::kYAxis),
                                   ends[0]) &&
                line.intersectWith(OdGeLine2d(OdGePoint2d(o.x + reach, o.y), OdGeVector2d::kYAxis),
                                   ends[1]);
      } else {
        found = line.intersectWith(OdGeLine2d(OdGePoint2d(o.x, o.y - reach), OdGeVector2d::kXAxis),
                                   ends[0]) &&
                line.intersectWith(OdGeLine2d(OdGePoint2d(o.x, o.y + reach), OdGeVector2d::kXAxis),
                                   ends[1]);
      }
      if (!found)
        return;
      OdGeLineSeg2d span;
      span.set(ends[0], ends[1]);
      OdGeLineSeg2dArray inside;
      // A concave boundary can be entered and left several times, so there may be several
      // segments; none means the polygon lies outside and nothing is produced.
      odgeClipSegmentByPolygon(span, outline.asArrayPtr(), outline.length(), inside);
      for (const OdGeLineSeg2d& segment : inside) {
        const OdGePoint3d a(segment.startPoint().x, segment.startPoint().y, 0.0);
        const OdGePoint3d b(segment.endPoint().x, segment.endPoint().y, 0.0);
        // Without length there is no direction to serve as the normal of the cutting planes.
        if (a.isEqualTo(b))
          continue;
        Contours scratch;
        // The two cuts keep the strip between a and b: for a = (0,0) and b = (10,0) the first
        // keeps x >= 0 and the second x <= 10. Each strip starts again from the whole input, with
        // a fresh scratch list.
        if (odgeCutPolygonByPlane(input, scratch, a, b - a, OdGeTol(kPlaneTol, kPlaneTol)))
          m_polygonCut = 1;
        if (odgeCutPolygonsByPlane(scratch, working, b, a - b, OdGeTol(kPlaneTol, kPlaneTol)))
          m_polygonCut = 1;
      }
    }
    if (cutByZPlanes(m_environment, working))
      m_polygonCut = 1;
    // Appended last, so the z planes cut this polygon's pieces and leave contours the caller
    // already holds alone.
    contours.append(working);
    return;
  }

  // The polygon and the boundary in the plane's own coordinates.
  OdGiPoint2dArray polygon;
  polygon.resize(numPoints);
  for (OdUInt32 i = 0; i < numPoints; ++i) {
    const OdGePoint3d onPlane = worldToPlane * points[i];
    polygon[i].set(onPlane.x, onPlane.y);
  }
  // Noted before clipping because the clipper does not promise to keep the direction of its input;
  // the pieces are turned back to it below.
  const bool inputClockwise = turnsClockwise(polygon.asArrayPtr(), numPoints, true);
  OdGiPoint2dArray boundary;
  odgeProjectBoundaryToPlane(m_clipOutline.asArrayPtr(), m_clipOutline.length(), boundary, plane,
                             worldToPlane);
  // With no boundary the polygon is not limited sideways and goes whole to the z planes.
  if (boundary.isEmpty()) {
    OdGePoint3dArray input;
    input.insertRange(input.begin(), points, points + numPoints);
    working.append(input);
  } else {
    GpcContour subject(boundary);
    GpcContour clip(polygon);
    GpcResult result;
    gpc_polygon_clip(GPC_INT, &subject.polygon, &clip.polygon, &result.polygon);
    // Set whenever the clipper has run, without comparing result and input, so a polygon wholly
    // inside the boundary is also reported as cut.
    m_polygonCut = 1;
    const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
    if (result.polygon.num_contours == 1 && context &&
        (context->drawContextFlags() & kKeepStartVertex)) {
      // Start the piece at the first input vertex that it keeps (not counting its own start).
      gpc_vertex_list& piece = result.polygon.contour[0];
      bool rotated = false;
      for (OdUInt32 i = 0; i < numPoints && !rotated; ++i) {
        for (int k = 1; k < piece.num_vertices; ++k) {
          if (OdGePoint2d(piece.vertex[k].x, piece.vertex[k].y).isEqualTo(polygon[i])) {
            // Rotates the clipper's own array in place, so its ownership does not change. If input
            // A B C D lost A and the piece is P Q B C D, B is found at 2 and the piece becomes B C
            // D P Q.
            std::rotate(piece.vertex, piece.vertex + k, piece.vertex + piece.num_vertices);
            rotated = true;
            break;
          }
        }
      }
    }
    bool outer = false;
    for (int c = 0; c < result.polygon.num_contours; ++c)
      outer = outer || result.polygon.hole[c] == 0;
    // Success returns before `contours` is touched and before the z planes are applied, so the
    // caller has to cut the shell by z itself. If no triangles were made, the contour form below
    // is used.
    if (shellVertices && shellFaces && outer &&
        tessellateClipResult(result.polygon, *shellVertices, *shellFaces, planeToWorld))
      return;
    // Holes are emitted as contours like the others and get the same turning, so the hole flag
    // does not reach the caller.
    for (int c = 0; c < result.polygon.num_contours; ++c) {
      const gpc_vertex_list& piece = result.polygon.contour[c];
      OdGePoint3dArray contour;
      contour.resize(OdUInt32(piece.num_vertices));
      for (int k = 0; k < piece.num_vertices; ++k)
        contour[OdUInt32(k)] =
            planeToWorld * OdGePoint3d(piece.vertex[k].x, piece.vertex[k].y, 0.0);
      // The piece takes the input's turning, judged in the plane.
      OdGiPoint2dArray flat;
      for (int k = 0; k < piece.num_vertices; ++k)
        flat.append(OdGePoint2d(piece.vertex[k].x, piece.vertex[k].y));
      if (turnsClockwise(flat.asArrayPtr(), flat.length(), false) != inputClockwise)
        std::reverse(contour.begin(), contour.end());
      working.append(contour);
    }
  }
  // The z planes are horizontal in world space, so this cut has to come after the pieces are
  // transformed back.
  if (cutByZPlanes(m_environment, working))
    m_polygonCut = 1;
  contours.append(working);
}
