#pragma once
// Closed 2d loops nested by containment into one shell: outer loops followed by their holes, a
// hole's vertex count negative.

#include "geometry/hatch/ShellNode.h"

using OdGePoint2dArrayArray = OdArray<OdGePoint2dArray>;

// Depth of the shell: kShellHolesOnly keeps outer loops and their holes, kShellOuterOnly only
// the outer loops, any other value every level (islands in holes become outer loops again).
enum OdGeShellNestingMode : OdInt16 {
  kShellAllLevels = 0,
  kShellHolesOnly = 1,
  kShellOuterOnly = 2
};

// Empties points and faceList, stores the loops' points in input order and writes for every
// face its vertex count (negative for a hole) and its indices. Returns 0; errors are thrown.
OdInt32 odgeBuildNestedShell(const OdGePoint2dArrayArray& loops, OdInt16 mode,
                             OdGePoint2dArray& points, OdGeIntArray& faceList,
                             const OdGeTol& tol = OdGeContext::tol);

// Places the node into a level of the nesting forest: below the last element containing it,
// else at the level's end, taking the elements it contains as its children.
void odgeInsertShellNode(const OdGePoint2dArray& points, OdRxObjectPtrArray& level,
                         const ShellNodePtr& node, const OdGeTol& tol = OdGeContext::tol);

// Appends the forest to faceList breadth first: each outer loop followed by its holes.
void odgeFlattenShellNodes(const OdRxObjectPtrArray& roots, OdGeIntArray& faceList, OdInt16 mode);
