#include "geometry/polygon/OdGePolygon.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "platform/gpc/Gpc.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum PolygonPosition : OdInt32 { kOutside = 0, kInside = 1, kOnBoundary = 2 };

void requirePoints(const void* points, OdUInt32 count) {
  if (!points && count > 0)
    throw OdError(eInvalidInput);
}

bool rangesOverlap(double a0, double a1, double b0, double b1) {
  return std::max(a0, a1) >= std::min(b0, b1) && std::max(b0, b1) >= std::min(a0, a1);
}

// Whether the closed segments a-b and c-d share a point; collinear overlaps count.
bool segmentsMeet(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c,
                  const OdGePoint2d& d) {
  if (!rangesOverlap(a.x, b.x, c.x, d.x) || !rangesOverlap(a.y, b.y, c.y, d.y))
    return false;
  const OdGeVector2d ab = b - a, cd = d - c, ac = c - a;
  const double denominator = ab.crossProduct(cd);
  if (denominator == 0.0)
    // Parallel: with overlapping ranges they meet when they lie on one line.
    return ab.crossProduct(ac) == 0.0;
  const double t = ac.crossProduct(cd) / denominator;
  const double u = ac.crossProduct(ab) / denominator;
  return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

template <class Point>
OdGePoint2d flat(const Point& p) {
  return {p.x, p.y};
}

template <class Point>
bool isSelfIntersecting(const Point* points, OdUInt32 count) {
  requirePoints(points, count);
  if (count <= 3)
    return false;
  for (OdUInt32 i = 0; i + 3 <= count; ++i) {
    const OdUInt32 lastJ = i == 0 ? count - 2 : count - 1;
    for (OdUInt32 j = i + 2; j <= lastJ; ++j)
      if (segmentsMeet(flat(points[i]), flat(points[i + 1]), flat(points[j]),
                       flat(points[(j + 1) % count])))
        return true;
  }
  return false;
}

// The crossing of a-b and c-d (x and y), ends included.
bool segmentCrossing(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                     const OdGePoint3d& d, OdGePoint3d& crossing) {
  if (!rangesOverlap(a.x, b.x, c.x, d.x) || !rangesOverlap(a.y, b.y, c.y, d.y))
    return false;
  const OdGeVector2d ab(b.x - a.x, b.y - a.y), cd(d.x - c.x, d.y - c.y), ac(c.x - a.x, c.y - a.y);
  const double denominator = ab.crossProduct(cd);
  if (std::fabs(denominator) <= 1e-300)
    return false;
  const double t = ac.crossProduct(cd) / denominator;
  const double u = ac.crossProduct(ab) / denominator;
  if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
    return false;
  crossing.set(a.x + t * ab.x, a.y + t * ab.y, 0.0);
  return true;
}

// The point test shared by the plain and the indexed polygon, which differ in where their points
// come from and in their boundary test. For each edge (ends not equal within the default
// tolerance) from its lower end (the first one on a tie) to its upper end: on the boundary at once
// when onBoundary says so; else a crossing when the ray from the point towards smaller x passes
// the edge, edges close to horizontal left out. An odd number of crossings is inside.
template <class PointAt, class OnBoundary>
OdInt32 classifyPoint(const OdGePoint2d& point, OdUInt32 count, const PointAt& pointAt,
                      const OdGeTol& tol, const OnBoundary& onBoundary) {
  const double tv = tol.equalVector(), tp = tol.equalPoint();
  OdUInt32 crossings = 0;
  for (OdUInt32 i = 0; i < count; ++i) {
    OdGePoint2d lower = pointAt(i), upper = pointAt((i + 1) % count);
    if (lower.isEqualTo(upper))
      continue;
    if (upper.y < lower.y)
      std::swap(lower, upper);
    if (onBoundary(lower, upper))
      return kOnBoundary;
    const OdGeVector2d edge = upper - lower;
    const double rise = upper.y - lower.y;
    if (std::fabs(rise) <= 1e-10)
      continue;
    const double height = point.y + tp;
    if (height > lower.y && height < upper.y && edge.lengthSquared() * tv * tv < rise * rise &&
        lower.x + (point.y - lower.y) / rise * edge.x < point.x)
      ++crossings;
  }
  return crossings % 2 ? kInside : kOutside;
}

} // namespace

OdInt32 odgePointInPolygon(const OdGePoint2d& point, const OdGePoint2d* polygon, OdUInt32 count,
                           const OdGeTol& tol) {
  requirePoints(polygon, count);
  const double tv = tol.equalVector(), tp = tol.equalPoint();
  return classifyPoint(
      point, count, [polygon](OdUInt32 i) -> const OdGePoint2d& { return polygon[i]; }, tol,
      [&](const OdGePoint2d& lower, const OdGePoint2d& upper) {
        // Within the point tolerance of the nearest point of the segment.
        const OdGeVector2d edge = upper - lower;
        const double lengthSquared = edge.lengthSquared();
        double g = 0.0;
        if (lengthSquared > tv * tv)
          g = std::clamp((point - lower).dotProduct(edge) / lengthSquared, 0.0, 1.0);
        return point.distanceTo(lower + edge * g) <= tp;
      });
}

OdInt32 odgePointInIndexedPolygon(const OdGePoint2d& point, const OdGeIntArray& indices,
                                  const OdGePoint2dArray& points, const OdGeTol& tol) {
  const auto pointAt = [&](OdUInt32 k) -> const OdGePoint2d& {
    const OdInt32 index = indices[k];
    if (index < 0 || OdUInt32(index) >= points.length())
      throw OdError_InvalidIndex();
    return points[OdUInt32(index)];
  };
  // Every index is checked, also those after a vertex that decides.
  for (OdUInt32 k = 0; k < indices.length(); ++k)
    pointAt(k);
  const double tp = tol.equalPoint();
  return classifyPoint(point, indices.length(), pointAt, tol,
                       [&](const OdGePoint2d& lower, const OdGePoint2d& upper) {
                         // Near the edge's line, then at an end or between the ends.
                         const OdGeVector2d edge = upper - lower;
                         const OdGeVector2d along = point - lower;
                         const double across = along.dotProduct(edge.perpVector());
                         if (edge.lengthSquared() * tp * tp < across * across)
                           return false;
                         return point.isEqualTo(lower, tol) || point.isEqualTo(upper, tol) ||
                                along.dotProduct(point - upper) < 0.0;
                       });
}

bool odgeIsSelfIntersecting2d(const OdGePoint2d* points, OdUInt32 count) {
  return isSelfIntersecting(points, count);
}

bool odgeIsSelfIntersecting3d(const OdGePoint3d* points, OdUInt32 count) {
  return isSelfIntersecting(points, count);
}

OdUInt32 odgeInsertSelfCrossings(OdGePoint3dArray& points, OdUInt32 first, OdUInt32 count) {
  if (first > points.length() || count > points.length() - first)
    throw OdError_InvalidIndex();
  if (count < 4)
    return count;
  // n edges cross at most n(n - 1)/2 times; the bound only guards against rounding loops.
  const OdUInt64 maxInsertions = OdUInt64(count) * (count - 1) / 2;
  for (OdUInt64 inserted = 0; inserted <= maxInsertions; ++inserted) {
    bool found = false;
    for (OdUInt32 i = 0; i + 3 <= count && !found; ++i) {
      const OdUInt32 lastJ = i == 0 ? count - 2 : count - 1;
      for (OdUInt32 j = i + 2; j <= lastJ; ++j) {
        const OdGePoint3d a = points[first + i], b = points[first + i + 1];
        const OdGePoint3d c = points[first + j], d = points[first + (j + 1) % count];
        OdGePoint3d crossing;
        if (!segmentCrossing(a, b, c, d, crossing))
          continue;
        if (crossing.isEqualTo(a) || crossing.isEqualTo(b) || crossing.isEqualTo(c) ||
            crossing.isEqualTo(d))
          continue;
        if (j + 1 == count) { // the closing edge: its crossing becomes the new first point
          points.insertAt(first + i + 1, crossing);
          points.insertAt(first, crossing);
        } else {
          points.insertAt(first + j + 1, crossing);
          points.insertAt(first + i + 1, crossing);
        }
        count += 2;
        found = true;
        break;
      }
    }
    if (!found)
      break;
  }
  return count;
}

OdUInt32 odgeTriangulateByStrips(const OdGePoint2d* points, OdUInt32 count, OdGeIntArray& faces,
                                 OdGePoint3dArray& trianglePoints, const OdGeMatrix3d& matrix) {
  requirePoints(points, count);
  std::vector<gpc_vertex> vertices;
  vertices.reserve(count);
  for (OdUInt32 i = 0; i < count; ++i)
    vertices.push_back({points[i].x, points[i].y});
  int notHole = 0;
  gpc_vertex_list contour{int(vertices.size()), vertices.data()};
  gpc_polygon boundary{1, &notHole, &contour};
  gpc_polygon empty{0, nullptr, nullptr};
  gpc_tristrip strips{0, nullptr};
  gpc_tristrip_clip(GPC_XOR, &empty, &boundary, &strips);

  struct StripGuard {
    gpc_tristrip& strips;
    ~StripGuard() { gpc_free_tristrip(&strips); }
  } guard{strips};

  OdUInt32 triangles = 0, vertexCount = 0;
  for (int s = 0; s < strips.num_strips; ++s) {
    const int length = strips.strip[s].num_vertices;
    vertexCount += OdUInt32(length);
    if (length > 2)
      triangles += OdUInt32(length - 2);
  }
  trianglePoints.resize(vertexCount);
  faces.resize(4 * triangles);
  OdUInt32 v = 0, f = 0;
  for (int s = 0; s < strips.num_strips; ++s) {
    const gpc_vertex_list& strip = strips.strip[s];
    for (int k = 0; k < strip.num_vertices; ++k) {
      trianglePoints[v + OdUInt32(k)] =
          matrix * OdGePoint3d(strip.vertex[k].x, strip.vertex[k].y, 0.0);
      if (k + 2 < strip.num_vertices) {
        // Odd steps of a strip turn the other way round; swapping two corners keeps one
        // orientation.
        const OdInt32 base = OdInt32(v) + k;
        faces[f++] = 3;
        faces[f++] = k % 2 ? base + 1 : base;
        faces[f++] = k % 2 ? base : base + 1;
        faces[f++] = base + 2;
      }
    }
    v += OdUInt32(strip.num_vertices);
  }
  return triangles;
}

OdGeVector3d odgePolygonNormal(OdUInt32 count, const OdGePoint3d* points) {
  OdGeVector3d agreeing;
  OdGeVector3d other;
  for (OdUInt32 i = 1; i + 1 < count; ++i) {
    const OdGeVector3d c = (points[i + 1] - points[0]).crossProduct(points[i] - points[0]);
    if (c.dotProduct(agreeing) >= 0.0)
      agreeing += c;
    else
      other += c;
  }
  agreeing += other;
  OdGeStatus status = kGeStatusOk;
  agreeing.normalize(OdGeContext::tol, status);
  if (status != kGeStatusOk) {
    other.normalize(OdGeContext::tol, status);
    return other;
  }
  return agreeing;
}
