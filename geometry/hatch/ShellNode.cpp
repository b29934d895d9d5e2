#include "geometry/hatch/ShellNode.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>

namespace {

enum OutlinePosition : OdInt32 { kOutside = 0, kInside = 1, kOnOutline = 2 };

const OdGePoint2d& vertexAt(const OdGeIntArray& vertexIndices, OdUInt32 k,
                            const OdGePoint2dArray& points) {
  const OdInt32 index = vertexIndices[k];
  if (index < 0 || OdUInt32(index) >= points.length())
    throw OdError_InvalidIndex();
  return points[OdUInt32(index)];
}

// Whether the point lies within equalPoint of the segment from a to b.
bool isOnEdge(const OdGePoint2d& point, const OdGePoint2d& a, const OdGePoint2d& b,
              const OdGeTol& tol) {
  const OdGeVector2d edge = b - a;
  const double lengthSquared = edge.lengthSquared();
  double t = 0.0;
  if (lengthSquared > 0.0)
    t = std::clamp((point - a).dotProduct(edge) / lengthSquared, 0.0, 1.0);
  return point.isEqualTo(a + edge * t, tol);
}

// The first vertex of `shell` that lies inside or outside `other` decides; 2 when none does.
OdInt32 firstDecidingVertex(const ShellNode& shell, const ShellNode& other,
                            const OdGePoint2dArray& points, const OdGeTol& tol) {
  for (OdUInt32 k = 0; k < shell.vertexIndices.length(); ++k) {
    const OdInt32 position = odgePointInOutline(vertexAt(shell.vertexIndices, k, points),
                                                other.vertexIndices, points, tol);
    if (position != kOnOutline)
      return position;
  }
  return kOnOutline;
}

} // namespace

ShellNodePtr ShellNode::createObject() {
  return OdRxObjectImpl<ShellNode>::createObject();
}

ShellNode::~ShellNode() {
  while (!children.isEmpty())
    children.removeAt(children.length() - 1);
}

OdInt32 odgePointInOutline(const OdGePoint2d& point, const OdGeIntArray& vertexIndices,
                           const OdGePoint2dArray& points, const OdGeTol& tol) {
  const OdUInt32 count = vertexIndices.length();
  for (OdUInt32 k = 0; k < count; ++k)
    vertexAt(vertexIndices, k, points);

  bool inside = false;
  for (OdUInt32 k = 0; k < count; ++k) {
    const OdGePoint2d& a = vertexAt(vertexIndices, k, points);
    const OdGePoint2d& b = vertexAt(vertexIndices, (k + 1) % count, points);
    if (isOnEdge(point, a, b, tol))
      return kOnOutline;
    // A crossing of the ray from the point towards +x. The half-open test of the end heights
    // counts a ray through a vertex once.
    if ((a.y > point.y) != (b.y > point.y)) {
      const double crossingX = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (point.x < crossingX)
        inside = !inside;
    }
  }
  return inside ? kInside : kOutside;
}

OdInt32 odgeCompareShells(ShellNodePtr nodeA, ShellNodePtr nodeB, const OdGePoint2dArray& points,
                          const OdGeTol& tol) {
  if (nodeA.isNull() || nodeB.isNull())
    throw OdError(eInvalidInput);
  if (firstDecidingVertex(*nodeA, *nodeB, points, tol) == kInside)
    return 2;
  if (firstDecidingVertex(*nodeB, *nodeA, points, tol) == kInside)
    return 1;
  return 0;
}
