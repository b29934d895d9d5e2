#pragma once
// Closed 2d outlines arranged into a nesting tree (outer loops and the holes inside them). Each
// outline names its vertices by index into one point array shared by the whole tree.

#include "geometry/curves/OdGeCurve2d.h"
#include "runtime/objects/RxObject.h"

class ShellNode;
using ShellNodePtr = OdSmartPtr<ShellNode>;
using OdRxObjectPtrArray = OdArray<OdRxObjectPtr, OdObjectsAllocator<OdRxObjectPtr>>;

class ShellNode : public OdRxObject {
public:
  // A counted node with no vertices and no children.
  static ShellNodePtr createObject();
  // Releases the children from the last to the first.
  ~ShellNode() override;

  // The outline's vertices as indices into the shared point array, in order.
  OdGeIntArray vertexIndices;
  // The nodes nested directly inside this one.
  OdRxObjectPtrArray children;

protected:
  ShellNode() = default;
};

// Where the point lies against the closed outline of the indexed points (the last vertex joins
// the first): 0 outside, 1 inside (an odd number of crossings), 2 on an edge or a vertex within
// equalPoint. An empty outline gives 0; an index outside the point array throws
// OdError_InvalidIndex. The name the shell nesting knows odgePointInIndexedPolygon by.
OdInt32 odgePointInOutline(const OdGePoint2d& point, const OdGeIntArray& vertexIndices,
                           const OdGePoint2dArray& points, const OdGeTol& tol = OdGeContext::tol);

// Which of two outlines lies inside the other: 2 when A lies inside B, 1 when B lies inside A,
// 0 when neither does (or every vertex of each lies on the other's outline). Vertices on the
// other outline decide nothing; the first vertex inside or outside decides. OdError 5 for a null
// node.
OdInt32 odgeCompareShells(ShellNodePtr nodeA, ShellNodePtr nodeB, const OdGePoint2dArray& points,
                          const OdGeTol& tol = OdGeContext::tol);
