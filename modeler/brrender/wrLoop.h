#pragma once
// One boundary loop of a face in its parameter plane: a chain of graph nodes, with the repair
// passes that move its points into the parameter rectangle of a closed surface or one with
// collapsed sides.

#include "runtime/OdTypes.h"

#include "modeler/brrender/stGraph.h"

#include "geometry/values/OdGeTol.h"
#include "runtime/containers/OdArray.h"

#include <limits>

class wrSurface;
struct wrSeamInfo;

inline constexpr double wrNoExtent = std::numeric_limits<double>::infinity();

using stNodeArray = OdArray<stNode*, OdMemoryAllocator<stNode*>>;

class wrLoop {
public:
  // Flag bits: orientation (1 a positive doubled area, 2 a negative one), degenerate or around a
  // closed direction (4), edges of this loop are no solid edges and get tag 0 (8).
  enum Flags : OdInt32 { kPositive = 1, kNegative = 2, kDegenerate = 4, kNoSolidEdges = 8 };

  // The nodes in order; the same node may stand in several entries.
  stNodeArray nodes;
  OdInt32 flags = 0;
  // Crosses a seam; removed after seam splitting.
  bool cut = false;

  // OdError_InvalidIndex when out of range.
  stNode* nodeAt(OdUInt32 i) const;
  // One new node per point, appended; with vertexIndices (one per point) the nodes take them,
  // else they have no vertex yet.
  void addNodes(const OdGePoint2d* first, const OdGePoint2d* last, wrNodePool& pool,
                const OdInt32* vertexIndices = nullptr);

  // Makes the loop continuous by moving points by whole periods (at most 65000 steps), then sets
  // the flags: 5 or 6 around a closed direction, else by orientation with the area threshold t.
  void unwrapPeriodic(const wrSeamInfo& seam, double tol, double t);
  // Moves closed coordinates into the rectangle by whole periods and clamps the others, then
  // snaps to the bounds and collapsed sides within tol.
  void normaliseRange(const wrSeamInfo& seam, double tol);
  // Makes every run of points on the collapsed side k = w two points, level with the points
  // before and after the run in coordinate o.
  void collapseSide(double w, int k, int o, wrNodePool& pool);
  // Moves corner points of a periodic rectangle to the end of the interval they belong to.
  void resolvePeriodicCorners(const wrSeamInfo& seam, bool reversed, double tol);
  // Moves points on seam lines to the side their neighbours lie on.
  void snapSeams(const wrSeamInfo& seam, double tol);
  // Merges neighbouring points within s (and the last point into the first).
  void removeShortSegments(double s, wrNodePool& pool);
  // Cuts the loop, a simple polygon, into triangles appended to the list (fans of the
  // tessellator's pieces, improper ones left out); each side's graph edge, made when missing,
  // records the triangles on its sides.
  void triangulate(OdArray<wrLoop>& triangles, wrEdgePool& edgePool) const;
  // Inserts the corner points a diagonal jump across a rectangle closed both ways passes.
  void addDomainCorners(const wrSeamInfo& seam, wrNodePool& pool, const OdGeTol& tol);
};

// The low two flag bits of each loop in [first, last) become 2 when bit 0 was set, else 1.
void toggleLoopMarks(wrLoop* first, wrLoop* last);

// Twice the signed area (positive counter-clockwise), closed from the last node to the first;
// OdError_InvalidIndex for an empty loop.
double wrLoopDoubleArea(const wrLoop& loop);

// Parameter extents; −∞ throughout until computed.
struct wrExtents2d {
  double minU = -wrNoExtent;
  double minV = -wrNoExtent;
  double maxU = -wrNoExtent;
  double maxV = -wrNoExtent;

  static wrExtents2d fromNodes(const stNodeArray& nodes);
  // Of all nodes of all loops; unchanged when there are none.
  static wrExtents2d fromLoops(const OdArray<wrLoop>& loops);
  void add(const OdGePoint2d& p, bool first);
};

// Whether a face's loops must be reversed before meshing: by the kind of its surface, from the
// wrapper's reversed flag and the surface's outer-normal flag.
bool wrSurfaceNeedsReversal(const wrSurface& surface);
