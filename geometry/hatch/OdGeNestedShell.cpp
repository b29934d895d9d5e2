/*
 * Sorts closed loops into a forest by containment and then writes that forest as one face list.
 * Each loop becomes a node whose indices point into the common point array, and it is inserted
 * while the forest is still growing, so the input order of outer loops and holes does not matter.
 * Flattening runs once after the last insertion.
 */
#include "geometry/hatch/OdGeNestedShell.h"

#include "runtime/objects/OdError.h"

namespace {

// Levels hold nodes as plain object pointers.
ShellNode* asShell(const OdRxObjectPtr& object) {
  if (object.isNull())
    throw OdError(eInvalidInput);
  return static_cast<ShellNode*>(object.get());
}

void appendFace(const ShellNode& node, bool hole, OdGeIntArray& faceList) {
  const OdInt32 count = OdInt32(node.vertexIndices.length());
  // A hole over points 10 to 13 is written as -4, 10, 11, 12, 13.
  faceList.append(hole ? -count : count);
  faceList.append(node.vertexIndices);
}

} // namespace

void odgeInsertShellNode(const OdGePoint2dArray& points, OdRxObjectPtrArray& level,
                         const ShellNodePtr& node, const OdGeTol& tol) {
  if (node.isNull())
    throw OdError(eInvalidInput);
  OdRxObjectPtrArray inner;
  // Walks from the end so that removeAt leaves the indices still to be visited unchanged.
  for (OdUInt32 k = level.length(); k-- > 0;) {
    ShellNodePtr element(asShell(level[k]));
    switch (odgeCompareShells(element, node, points, tol)) {
    case 1: // the node lies inside this element
      odgeInsertShellNode(points, element->children, node, tol);
      return;
    case 2: // this element lies inside the node
      inner.append(level[k]);
      level.removeAt(k);
      break;
    default:
      break;
    }
  }
  // Elements taken out of this level keep their own subtrees and move one level down with them.
  node->children.append(inner);
  level.append(OdRxObjectPtr(node.get()));
}

void odgeFlattenShellNodes(const OdRxObjectPtrArray& roots, OdGeIntArray& faceList, OdInt16 mode) {
  // Serves as a queue: next marks the first outer loop not yet written, and islands join at the
  // end.
  OdRxObjectPtrArray outers = roots;
  OdRxObjectPtrArray holes;
  OdUInt32 next = 0;
  // For outer A with hole H holding island I, the rounds write A, then H and I.
  while (next < outers.length() || !holes.isEmpty()) {
    for (OdUInt32 k = 0; k < holes.length(); ++k) {
      const ShellNode* hole = asShell(holes[k]);
      appendFace(*hole, true, faceList);
      if (mode != kShellHolesOnly)
        outers.append(hole->children); // islands inside the hole
    }
    holes.clear();
    if (next < outers.length()) {
      const ShellNode* outer = asShell(outers[next++]);
      appendFace(*outer, false, faceList);
      if (mode != kShellOuterOnly)
        holes = outer->children;
    }
  }
}

OdInt32 odgeBuildNestedShell(const OdGePoint2dArrayArray& loops, OdInt16 mode,
                             OdGePoint2dArray& points, OdGeIntArray& faceList, const OdGeTol& tol) {
  points.clear();
  faceList.clear();
  OdRxObjectPtrArray roots;
  for (OdUInt32 l = 0; l < loops.length(); ++l) {
    const OdGePoint2dArray& loop = loops[l];
    ShellNodePtr node = ShellNode::createObject();
    node->vertexIndices.setCapacity(loop.length());
    for (OdUInt32 k = 0; k < loop.length(); ++k) {
      // Taken before the append, so it is the index the point is about to get.
      node->vertexIndices.append(OdInt32(points.length()));
      points.append(loop[k]);
    }
    odgeInsertShellNode(points, roots, node, tol);
  }
  odgeFlattenShellNodes(roots, faceList, mode);
  return 0;
}
