/*
 * Cuts segments and polygons by the sign of a point's distance from a plane or line, and projects
 * 2d boundaries onto a plane. The polygon clip functions treat edges one at a time and give a
 * single outline, while cutPolygon, shared by the 3d and 2d cut functions, walks the boundary and
 * gives separate pieces. For z limits a boundary is projected first and then clipped by a
 * half-plane per limit. odgeClipSegmentByPolygon instead sorts the crossings along the segment and
 * tests the spans between them.
 */
#include "geometry/polygon/OdGeClipping.h"

#include "geometry/curves/OdGeLine3d.h"
#include "geometry/polygon/OdGePolygon.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <vector>

namespace {

// Where a start point of the wholly removed test may sit and still count as kept after a cut.
constexpr double kKeptBand = 1e-10;

// kShortened and kRemoved both mean the segment is not whole, but kRemoved leaves a and b as they
// were, so a caller that builds a polygon must drop them.
enum class SegmentClip { kWhole, kShortened, kRemoved };

SegmentClip clipSegment(OdGePoint3d& a, OdGePoint3d& b, const OdGePoint3d& planePoint,
                        const OdGeVector3d& planeNormal, const OdGeTol& tol) {
  // (P - P')·N, with P' the point moved along N onto the plane, is (P - O)·N.
  const double t = tol.equalVector();
  // These are distances multiplied by the length of planeNormal, so t measures true distance only
  // for a unit normal. The crossing is not affected, as the length cancels in its quotient.
  const double dA = (a - planePoint).dotProduct(planeNormal);
  const double dB = (b - planePoint).dotProduct(planeNormal);
  // A segment with both ends within t of the plane passes both tests, and this order makes it
  // whole. For dA = 3 and dB = -1 neither holds: the crossing lies 3 / 4 of the way from a to b,
  // and b moves there.
  if (dA >= -t && dB >= -t)
    return SegmentClip::kWhole;
  if (dA <= t && dB <= t)
    return SegmentClip::kRemoved;
  // One end lies beyond t on each side, so dA - dB is not zero.
  const OdGePoint3d crossing = a + (b - a) * (dA / (dA - dB));
  if (dA >= -kKeptBand)
    b = crossing;
  else if (dB >= -kKeptBand)
    a = crossing;
  return SegmentClip::kShortened;
}

template <class Point, class Array>
void appendDistinct(Array& points, const Point& point, const OdGeTol& tol) {
  // Consecutive edges share a point, so the end of one arrives again as the start of the next;
  // this drops the repeat.
  if (points.isEmpty() || !points.last().isEqualTo(point, tol))
    points.append(point);
}

template <class Array>
void dropClosingDuplicate(Array& points, const OdGeTol& tol) {
  if (points.length() > 1 && points.last().isEqualTo(points[0], tol))
    points.removeAt(points.length() - 1);
}

// The shared cut of a closed polygon by a plane (3d) or a line (2d).
template <class Point, class Vector, class Array>
bool cutPolygon(const Array& polygon, OdArray<Array>& pieces, const Point& origin,
                const Vector& normal) {
  // Walks the boundary, opens a piece where it enters the kept side and closes it where it leaves.
  // For the square (0, 0), (2, 0), (2, 2), (0, 2) cut at x = 1 with normal (1, 0), edge 0 enters
  // at (1, 0), the corners at x = 2 follow and edge 2 leaves at (1, 2). The piece is (1, 0), (2,
  // 0), (2, 2), (1, 2).
  const OdUInt32 count = polygon.length();
  if (count == 0)
    return false;
  // A point exactly on the cut counts as kept. Ends that differ in this test have one negative
  // distance and one that is not, so dP - dQ below cannot be zero.
  auto removed = [&](const Point& p) { return (p - origin).dotProduct(normal) < 0.0; };
  // An edge crosses when its ends lie on different sides; X is its crossing.
  auto crossing = [&](OdUInt32 i, Point& x) {
    const Point& p = polygon[i];
    const Point& q = polygon[(i + 1) % count];
    if (p.isEqualTo(q) || removed(p) == removed(q))
      return false;
    const double dP = (p - origin).dotProduct(normal);
    const double dQ = (q - origin).dotProduct(normal);
    x = p + (q - p) * (dP / (dP - dQ));
    return true;
  };

  Point x;
  OdUInt32 first = count;
  for (OdUInt32 i = 0; i < count; ++i) {
    // Starting at an entry means a piece is open before an exit adds to it, and a piece that runs
    // over the end of the array stays in one part.
    if (crossing(i, x) && removed(polygon[i])) {
      first = i;
      break;
    }
  }
  if (first == count) {
    if (removed(polygon[0]))
      return true;
    pieces.append(polygon);
    return false;
  }

  bool answer = false;
  bool inPiece = false;
  for (OdUInt32 step = 0; step < count; ++step) {
    const OdUInt32 i = (first + step) % count;
    const Point& start = polygon[i];
    const Point& end = polygon[(i + 1) % count];
    if (start.isEqualTo(end))
      continue;
    if (crossing(i, x)) {
      if (removed(start)) {
        Array piece;
        // When the crossing coincides with the end point, the next edge adds that point as its
        // start; adding it here too would double it.
        if (!x.isEqualTo(end))
          piece.append(x);
        pieces.append(piece);
        inPiece = true;
      } else {
        const OdUInt32 last = pieces.length() - 1;
        Array& piece = pieces[last];
        piece.append(start);
        if (!x.isEqualTo(start))
          piece.append(x);
        // A region the boundary leaves and re-enters along the cut comes out as two pieces
        // that run along the cut in opposite directions; join them into one polygon. Pieces of
        // earlier polygons of the list take part too (a hole joins its outline).
        const Point r = piece[0];
        // With positions measured along the cut, a piece from 0 to 3 and one from 2 to 1 give (0 -
        // 2) * (3 - 1) = -4 and are joined. Pieces from 0 to 1 and from 2 to 3 give (0 - 2) * (1 -
        // 3) = 4 and stay apart.
        const Point e = piece.last();
        for (OdUInt32 g = 0; g < last; ++g) {
          const Point k = pieces[g][0];
          const Point m = pieces[g].last();
          if ((k - r).dotProduct(m - e) < 0.0) {
            // Copied first, because the source is an element of the list being changed. After
            // removeAt neither last nor the reference piece fits any more, so the loop has to
            // stop.
            const Array joined = pieces[last];
            pieces[g].append(joined);
            pieces.removeAt(last);
            break;
          }
        }
        answer = true;
        inPiece = false;
      }
    } else if (inPiece) {
      pieces[pieces.length() - 1].append(start);
    }
  }
  pieces.setCapacity(pieces.length());
  return answer;
}

void requirePoints(const OdGePoint2d* points, OdUInt32 count) {
  if (!points && count != 0)
    throw OdError(eInvalidInput);
}

void projectPoints(const OdGePoint2d* points, OdUInt32 count, OdGePoint2dArray& result,
                   const OdGePlane& plane, const OdGeMatrix3d& matrix) {
  requirePoints(points, count);
  auto project = [&](double x, double y) {
    OdGePoint3d point(x, y, 0.0);
    OdGePoint3d onPlane;
    if (plane.intersectWith(point, OdGeVector3d::kZAxis, onPlane))
      point = onPlane;
    // The matrix acts on the point in space, so it must follow the move onto the plane: a tilting
    // matrix feeds z into x and y.
    point.transformBy(matrix);
    result.append(OdGePoint2d(point.x, point.y));
  };
  if (count == 2) {
    const OdGePoint2d& p0 = points[0];
    const OdGePoint2d& p1 = points[1];
    project(p0.x, p0.y);
    project(p0.x, p1.y);
    project(p1.x, p1.y);
    project(p1.x, p0.y);
    return;
  }
  for (OdUInt32 i = 0; i < count; ++i)
    project(points[i].x, points[i].y);
}

// Cuts the projected boundary at the line where the drawing plane meets z = level. False when
// the two planes do not meet.
bool clipAtLevel(const OdGePoint2dArray& source, OdGePoint2dArray& result, const OdGePlane& plane,
                 const OdGeMatrix3d& matrix, double level, const OdGeVector2d& keptDirection,
                 const OdGeTol& tol) {
  const OdGePlane levelPlane(OdGePoint3d(0.0, 0.0, level), OdGeVector3d::kZAxis);
  OdGeLine3d meet;
  if (!levelPlane.intersectWith(plane, meet, tol))
    return false;
  // One point of the meeting line is enough, since keptDirection sets how the clip line runs. It
  // needs the same matrix as the points in source, which are already transformed.
  OdGePoint3d q = meet.pointOnLine();
  q.transformBy(matrix);
  odgeClipPolygonByHalfPlane(source.asArrayPtr(), source.length(), result, OdGePoint2d(q.x, q.y),
                             keptDirection, tol);
  return true;
}

} // namespace

bool odgeClipSegmentByHalfSpace(OdGePoint3d& a, OdGePoint3d& b, const OdGePoint3d& planePoint,
                                const OdGeVector3d& planeNormal, const OdGeTol& tol) {
  return clipSegment(a, b, planePoint, planeNormal, tol) != SegmentClip::kWhole;
}

void odgeClipPolygonByHalfSpace(const OdGePoint3dArray& polygon, OdGePoint3dArray& result,
                                const OdGePoint3d& planePoint, const OdGeVector3d& planeNormal,
                                const OdGeTol& tol) {
  const OdUInt32 count = polygon.length();
  // Filled locally and assigned at the end, so result may be the same array as polygon. A kept
  // part that falls into several regions still comes out as one outline with edges along the
  // plane; cutPolygon separates them.
  OdGePoint3dArray kept(count + 1);
  for (OdUInt32 i = 0; i < count; ++i) {
    OdGePoint3d start = polygon[i];
    OdGePoint3d end = polygon[(i + 1) % count];
    if (clipSegment(start, end, planePoint, planeNormal, tol) == SegmentClip::kRemoved)
      continue;
    appendDistinct(kept, start, tol);
    appendDistinct(kept, end, tol);
  }
  dropClosingDuplicate(kept, tol);
  kept.setCapacity(kept.length());
  result = kept;
}

void odgeClipPolygonByHalfPlane(const OdGePoint2d* points, OdUInt32 count, OdGePoint2dArray& result,
                                const OdGePoint2d& linePoint, const OdGeVector2d& lineNormal,
                                const OdGeTol& tol) {
  requirePoints(points, count);
  OdGePoint2dArray kept(count + 1);
  for (OdUInt32 i = 0; i < count; ++i) {
    OdGePoint2d p = points[i];
    OdGePoint2d q = points[(i + 1) % count];
    const double dP = (p - linePoint).dotProduct(lineNormal);
    const double dQ = (q - linePoint).dotProduct(lineNormal);
    // The side tests are exact, unlike those in clipSegment; tol only merges points. For p = (0,
    // 0), q = (4, 0) and a line at x = 1 with normal (1, 0), dP = -1 and dQ = 3, so p moves 1 / 4
    // of the edge to (1, 0).
    const bool keepP = dP >= 0.0;
    const bool keepQ = dQ >= 0.0;
    if (!keepP && !keepQ)
      continue;
    // The ends lie on different sides, so dP - dQ is not zero.
    if (keepP && !keepQ)
      q = p + (q - p) * (dP / (dP - dQ));
    else if (!keepP && keepQ)
      p = p + (q - p) * (dP / (dP - dQ));
    appendDistinct(kept, p, tol);
    appendDistinct(kept, q, tol);
  }
  dropClosingDuplicate(kept, tol);
  kept.setCapacity(kept.length());
  result = kept;
}

void odgeProjectBoundaryToPlane(const OdGePoint2d* points, OdUInt32 count, OdGePoint2dArray& result,
                                const OdGePlane& plane, const OdGeMatrix3d& matrix) {
  projectPoints(points, count, result, plane, matrix);
}

void odgeProjectBoundaryWithZLimits(const OdGePoint2d* points, OdUInt32 count,
                                    OdGePoint2dArray& result, const OdGePlane& plane,
                                    const OdGeMatrix3d& matrix, bool useLowerZ, double lowerZ,
                                    bool useUpperZ, double upperZ, const OdGeTol& tol) {
  result.clear();
  if (!useLowerZ && !useUpperZ) {
    projectPoints(points, count, result, plane, matrix);
    return;
  }
  // A level plane shares no single line with a plane of constant z, so clipAtLevel could not cut
  // it and one z decides. A z equal to a limit is inside.
  if (plane.normal().isParallelTo(OdGeVector3d::kZAxis)) {
    // A level plane: wholly inside the limits or wholly outside them.
    const double z = plane.pointOnPlane().z;
    if ((useLowerZ && lowerZ > z) || (useUpperZ && upperZ < z))
      return;
    projectPoints(points, count, result, plane, matrix);
    return;
  }
  OdGePoint2dArray projected;
  projectPoints(points, count, projected, plane, matrix);
  // The x and y of the transformed z axis give the direction in which z rises in the result. The
  // lower limit keeps that side; the upper limit, applied to what is left, keeps the opposite one.
  const OdGeVector3d up = matrix * OdGeVector3d::kZAxis;
  const OdGeVector2d rising(up.x, up.y);
  if (useLowerZ) {
    OdGePoint2dArray clipped;
    if (clipAtLevel(projected, clipped, plane, matrix, lowerZ, rising, tol))
      projected = clipped;
  }
  if (useUpperZ) {
    OdGePoint2dArray clipped;
    if (clipAtLevel(projected, clipped, plane, matrix, upperZ, -rising, tol))
      projected = clipped;
  }
  result = projected;
}

bool odgeCutPolygonByPlane(const OdGePoint3dArray& polygon, OdGePoint3dArrayArray& pieces,
                           const OdGePoint3d& planePoint, const OdGeVector3d& planeNormal,
                           const OdGeTol&) {
  return cutPolygon(polygon, pieces, planePoint, planeNormal);
}

bool odgeCutPolygonsByPlane(const OdGePoint3dArrayArray& polygons, OdGePoint3dArrayArray& pieces,
                            const OdGePoint3d& planePoint, const OdGeVector3d& planeNormal,
                            const OdGeTol& tol) {
  bool answer = false;
  // The call stands before ||, so it runs for every polygon; the other way round, the first true
  // would skip the rest and lose their pieces.
  for (const OdGePoint3dArray& polygon : polygons)
    answer = odgeCutPolygonByPlane(polygon, pieces, planePoint, planeNormal, tol) || answer;
  return answer;
}

bool odgeCutPolygonByLine(const OdGePoint2dArray& polygon, OdGePoint2dArrayArray& pieces,
                          const OdGePoint2d& linePoint, const OdGeVector2d& lineNormal,
                          const OdGeTol&) {
  return cutPolygon(polygon, pieces, linePoint, lineNormal);
}

bool odgeCutPolygonsByLine(const OdGePoint2dArrayArray& polygons, OdGePoint2dArrayArray& pieces,
                           const OdGePoint2d& linePoint, const OdGeVector2d& lineNormal,
                           const OdGeTol& tol) {
  bool answer = false;
  // A cut outline and a cut hole may come in either order: the join test in cutPolygon gives the
  // same sign when the two pieces change places.
  for (const OdGePoint2dArray& polygon : polygons)
    answer = odgeCutPolygonByLine(polygon, pieces, linePoint, lineNormal, tol) || answer;
  return answer;
}

bool odgeClipSegmentByPolygon(const OdGeLineSeg2d& segment, const OdGePoint2d* polygon,
                              OdUInt32 count, OdGeLineSeg2dArray& result, const OdGeTol& tol) {
  requirePoints(polygon, count);
  const OdGePoint2d a = segment.startPoint();
  const OdGePoint2d b = segment.endPoint();
  bool answer = false;
  std::vector<OdGePoint2d> points;
  // A segment through a vertex can meet both edges there and list the same crossing twice; the
  // runs of coincident points below allow for that.
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdGeLineSeg2d edge(polygon[i], polygon[(i + 1) % count]);
    OdGePoint2d crossing;
    if (segment.intersectWith(edge, crossing)) {
      points.push_back(crossing);
      answer = true;
    }
  }
  points.push_back(a);
  points.push_back(b);
  std::stable_sort(points.begin(), points.end(), [&](const OdGePoint2d& p, const OdGePoint2d& q) {
    return a.distanceTo(p) < a.distanceTo(q);
  });

  const std::size_t lastIndex = points.size() - 1;
  const double tp = tol.equalPoint();
  auto coincident = [&](std::size_t i) { return points[i].distanceTo(points[i + 1]) <= tp; };
  // The last point of the run of coincident points that holds i.
  auto runEnd = [&](std::size_t i) {
    while (i < lastIndex && coincident(i))
      ++i;
    return i;
  };
  auto outside = [&](const OdGePoint2d& p) {
    return odgePointInPolygon(p, polygon, count, tol) == 0;
  };
  auto midpoint = [&](std::size_t i, std::size_t j) {
    return OdGePoint2d((points[i].x + points[j].x) / 2.0, (points[i].y + points[j].y) / 2.0);
  };

  // Finds where the first piece can start. From outside that is the next point, and if the list
  // holds just the two ends, no edge was met and the segment is wholly outside. For answer 2 the
  // midpoint of the next span tells whether the segment goes in or out. Otherwise the piece starts
  // at i.
  const std::size_t i = runEnd(0);
  std::size_t start = 0;
  switch (odgePointInPolygon(points[i], polygon, count, tol)) {
  case 0:
    start = i + 1;
    if (points.size() == 2)
      answer = true;
    break;
  case 2:
    if (i == lastIndex)
      return answer;
    start = outside(midpoint(i, i + 1)) ? i + 1 : i;
    break;
  default:
    start = i;
    break;
  }
  // For the square from (0, 0) to (4, 4) and a segment from (-2, 2) to (6, 2), the sorted points
  // have x = -2, 0, 4, 6. start is 1, the span to k = 2 has its midpoint at x = 2 inside, the
  // piece from 0 to 4 is appended, and start = 3 ends the loop.
  while (start < lastIndex) {
    start = runEnd(start);
    if (start == lastIndex)
      break;
    std::size_t k = start + 1;
    std::size_t kRun = runEnd(k);
    bool throughVertex = kRun > k;
    k = kRun;
    // Several points at k can mean a vertex that the segment passes while staying inside. The
    // piece then runs on to the next run as long as the span ahead is not outside, so it is not
    // split at the vertex.
    while (throughVertex && k < lastIndex && !outside(midpoint(k, k + 1))) {
      const std::size_t next = runEnd(k + 1);
      throughVertex = next > k + 1;
      k = next;
    }
    // A segment that only touches the boundary from outside (at a vertex) has an outside span
    // between two boundary points; that span is no piece, and the inside may start at k.
    if (outside(midpoint(start, k))) {
      start = k;
      continue;
    }
    result.append(OdGeLineSeg2d(points[start], points[k]));
    // The piece ends at k, so the search goes on from the point after it, not from k itself.
    start = k + 1;
  }
  return answer;
}
