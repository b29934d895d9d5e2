#pragma once
// The boundary of one face as closed loops in its parameter plane: built from the shared edge
// samples, cleaned (coincident points, loops without area, orientation), joined into the face's
// graph and refined so that no boundary segment is longer than one grid step.

#include "runtime/OdTypes.h"

#include "modeler/brrender/wrLoop.h"

#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/containers/OdArray.h"

class OdBrFace;
class stEdge;
class wrEdgePool;
class wrEdgeTable;
class wrMeshVertices;
class wrNodePool;
class wrSurface;
struct wrIsolineOptions;

class wrFaceLoops {
public:
  // The largest number of points one boundary segment is refined into.
  static constexpr double kRefineLimit = 100000.0;

  // The edge pool may be null when no graph is built.
  wrFaceLoops(wrSurface* surface, wrMeshVertices* vertices, wrEdgePool* edgePool,
              wrNodePool* nodePool);
  wrFaceLoops(const wrFaceLoops&) = delete;
  wrFaceLoops& operator=(const wrFaceLoops&) = delete;

  // Every loop of the face from the edge table; false when an edge or a single-vertex loop has
  // no record there, or when a loop walk circles short of its start (walkCut is then set); the
  // face is then not tessellated.
  bool buildLoops(const OdBrFace& face, const wrEdgeTable& table);
  wrLoop& addLoop();
  // addLoop with both NURBS flags cleared.
  wrLoop& startLoop();
  // OdError_InvalidIndex when there is no loop.
  wrLoop& lastLoop();
  // Appends one edge's parameter samples to the last loop, joining them to the previous edge's;
  // vertexIndices (may be null) run in step with the points.
  void appendEdgeSamples(const OdGePoint2dArray& points, bool nurbs,
                         const OdArray<OdInt32>* vertexIndices = nullptr);
  void closeLastLoop();
  // Moves each loop into the parameter rectangle and repairs it; `reversed` is the answer of
  // wrSurfaceNeedsReversal.
  void prepareLoops(bool reversed);
  // Makes every loop end with its first node.
  void closeLoops();
  void reverseLoops();
  void removeLoopAt(OdUInt32 index);
  // Removes the loops without area; true when no loop is left.
  bool removeDegenerateLoops();
  void buildGraph();
  void mergeCoincidentNodes();
  void markTraversalSides();
  // Splits the segments longer than the surface's grid steps; with `mirror` the graph edges are
  // split too and a seam twin is split alike. False when a segment would need more than
  // kRefineLimit points (the face fails).
  bool refineSegments(wrSurface& surface, bool mirror, const wrIsolineOptions* options,
                      OdGeLineSeg2d& segment);

  // Recomputed from all loop nodes while a value is still −∞.
  const wrExtents2d& extents();
  // The joint test on nodes i and j of the last loop: both on one collapsed side, not equal.
  bool onCollapsedSide(OdUInt32 i, OdUInt32 j, double tol);
  // The graph edge from the k-th node of all loops to the node after it in its loop (the first
  // after the last); null when none. OdError_InvalidIndex past all nodes.
  stEdge* boundaryEdgeAt(OdUInt32 k) const;
  // No loop is cut and none carries the outer mark.
  bool allLoopsOriginal() const { return allLoopsOriginal(loops); }
  static bool allLoopsOriginal(const OdArray<wrLoop>& loops);
  OdUInt32 nodeCount() const;
  // The entry count and the face-list length of the loops as a shell.
  void shellSizes(OdUInt32& nodes, OdUInt32& faceListLength) const;

  wrSurface* surface() const { return m_surface; }
  wrMeshVertices* vertices() const { return m_vertices; }
  OdGeLineSeg2d& workSegment(int i) { return m_segments[i & 1]; }

  OdArray<wrLoop> loops;
  // Set by buildLoops when the face's loops could not be walked.
  bool walkCut = false;

private:
  // Both points on one collapsed side of the surface's rectangle, and not equal within tol.
  bool jointTest(const OdGePoint2d& p, const OdGePoint2d& q, double tol);
  double degenerateThreshold();
  void mergeNodes(stNode* into, stNode* from);
  // Inserts the twin nodes into the loop that holds the segment between the twin's ends.
  // When it is the loop being walked at entry i before the segment, i moves past them.
  void insertTwinNodes(stNode* first, stNode* second, const stNodeArray& twins,
                       const wrLoop& walked, OdUInt32& i);

  wrSurface* m_surface;
  wrMeshVertices* m_vertices;
  wrEdgePool* m_edgePool;
  wrNodePool* m_nodePool;
  wrExtents2d m_extents;
  OdGeLineSeg2d m_segments[2];
  bool m_firstEdgeNurbs = false;
  bool m_lastEdgeNurbs = false;
  OdInt32 m_nodesBeforeLastEdge = -1;
};
