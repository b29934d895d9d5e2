/*
 * Decides which of two outlines contains the other by testing the vertices of one against the
 * outline of the other, in both directions. The nodes hold only indices, so both outlines must
 * refer to the same point array.
 */
#include "geometry/hatch/ShellNode.h"

#include "geometry/polygon/OdGePolygon.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

enum OutlinePosition : OdInt32 { kOutside = 0, kInside = 1, kOnOutline = 2 };

const OdGePoint2d& vertexAt(const OdGeIntArray& vertexIndices, OdUInt32 k,
                            const OdGePoint2dArray& points) {
  const OdInt32 index = vertexIndices[k];
  // The sign is tested before the cast, which would turn -1 into a huge unsigned value.
  if (index < 0 || OdUInt32(index) >= points.length())
    throw OdError_InvalidIndex();
  return points[OdUInt32(index)];
}

// The first vertex of `shell` that lies inside or outside `other` decides; 2 when none does.
OdInt32 firstDecidingVertex(const ShellNode& shell, const ShellNode& other,
                            const OdGePoint2dArray& points, const OdGeTol& tol) {
  // Stops at the first vertex off the other outline; later vertices are not looked at, so outlines
  // that cross are judged by that vertex alone.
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
  return odgePointInIndexedPolygon(point, vertexIndices, points, tol);
}

OdInt32 odgeCompareShells(ShellNodePtr nodeA, ShellNodePtr nodeB, const OdGePoint2dArray& points,
                          const OdGeTol& tol) {
  if (nodeA.isNull() || nodeB.isNull())
    throw OdError(eInvalidInput);
  // For A = (1, 1)-(2, 2) and B = (0, 0)-(4, 4), the corner (1, 1) is inside B and the result is
  // 2. With the arguments swapped, (0, 0) is outside the small square, so the second walk runs and
  // gives 1.
  if (firstDecidingVertex(*nodeA, *nodeB, points, tol) == kInside)
    return 2;
  if (firstDecidingVertex(*nodeB, *nodeA, points, tol) == kInside)
    return 1;
  return 0;
}
