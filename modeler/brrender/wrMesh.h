#pragma once
// Meshing a face on its parameter grid: strokes of the grid lines inside the face's loops become
// rows of graph edges, their crossings grid nodes and their ends boundary nodes; the graph is then
// walked into closed cells, and each cell is cut into triangles whose sides record the triangles
// on both sides.

#include "runtime/OdTypes.h"

#include "modeler/brrender/stGraph.h"
#include "modeler/brrender/wrLoop.h"

#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/hatch/OdGeHatchStrokes.h"
#include "runtime/containers/OdArray.h"

#include <utility>
#include <vector>

class wrFaceLoops;

// The most grid lines one direction of a face may have; a face needing more fails.
inline constexpr double wrGridLineLimit = 100000.0;
// The most grid cells (u lines times v lines) one face may have; a face needing more fails.
inline constexpr double wrGridCellLimit = 2000000.0;

using wrTriangleList = OdArray<wrLoop>;
using wrNodeMatrix = OdArray<stNodeArray>;

// Rows of strokes: each row holds the strokes of one grid line.
class wrStrokeRows {
public:
  wrStrokeRows(wrEdgePool& edgePool, wrNodePool& nodePool);

  stEdgeArray& addRow();
  // Groups the strokes by coordinate k of their start (within 1e-10) into rows; each stroke
  // becomes two new nodes joined by a new edge of tag 0.
  void addStrokes(const OdGeLineSeg2dArray& strokes, int k);

  OdArray<stEdgeArray> rows;

private:
  wrEdgePool* m_edgePool;
  wrNodePool* m_nodePool;
};

// The loop nodes that can block a stroke end's triangle (entries from index 1 of the loops with
// more than two entries), sorted along u and along v, so that a triangle is tested against the
// nodes of one narrow band rather than against all of them.
class wrLoopNodeBands {
public:
  explicit wrLoopNodeBands(const wrFaceLoops& loops);

  // Whether a node other than a, b and c lies inside or on the counter-clockwise triangle
  // (p0, p1, p2), by the same floating-point test as a scan of every node.
  bool blocked(const OdGePoint2d& p0, const OdGePoint2d& p1, const OdGePoint2d& p2, const stNode* a,
               const stNode* b, const stNode* c) const;
  OdUInt32 size() const { return OdUInt32(m_all.size()); }

private:
  struct Entry {
    double key;
    const stNode* node;
  };
  // The entries of the band k (0 by u, 1 by v) whose key lies in [lo, hi].
  std::pair<const Entry*, const Entry*> range(int k, double lo, double hi) const;

  std::vector<Entry> m_byU;
  std::vector<Entry> m_byV;
  std::vector<const stNode*> m_all;
  // A node that is not finite: every query looks at all nodes.
  bool m_scanAll = false;
};

// The stroke ends with the boundary edges they lie on, moved onto the boundary once the grid is
// built.
class wrStrokeEnds {
public:
  wrStrokeEnds(wrEdgePool& edgePool, wrNodePool& nodePool);

  // The ends of every stroke of the rows, with the boundary edges of their segment numbers (one
  // pair per stroke, in row order).
  void collect(const wrFaceLoops& loops, const wrStrokeRows& rows,
               const OdGeHatchStrokePairArray& pairs);
  // The end of the boundary edge nearer to c whose triangle with c and the stroke's other end
  // holds no loop node; null when both are blocked. With bands (made from the same loops) only
  // the nodes near the triangle are tested; the answer is the same.
  static stNode* chooseBoundaryNode(stNode* c, const stEdge* e, const wrFaceLoops& loops,
                                    const wrLoopNodeBands* bands = nullptr);
  // Moves every stroke end onto a boundary node; strokes that cannot be attached are dropped.
  void attachToBoundary(const wrFaceLoops& loops, double tol);

  stNodeArray ends;
  stEdgeArray boundaryEdges;

private:
  wrEdgePool* m_edgePool;
  wrNodePool* m_nodePool;
};

// Joins u and v strokes at their crossings (entries of the matrix), then attaches the stroke
// ends to the loops. OdError eOutOfRange when the grid has more than wrGridCellLimit cells.
void buildGrid(wrNodeMatrix& matrix, wrStrokeRows& uRows, wrStrokeRows& vRows,
               wrStrokeEnds& strokeEnds, wrEdgePool& edgePool, wrNodePool& nodePool,
               const wrFaceLoops& loops);
// Walks the cells from every grid node and loop node, then triangulates them.
void collectCells(const wrNodeMatrix& matrix, const wrFaceLoops& loops, wrTriangleList& triangles,
                  wrEdgePool& edgePool);
// The closed cell found from start along each side not yet walked.
void walkCell(stNode* start, OdArray<wrLoop>& cells);

// Sorts strokes along the grid (by coordinate k of their start, then by the lower end) and drops
// short and repeated ones, keeping the pairs in step.
void wrOrderStrokes(OdGeLineSeg2dArray& strokes, OdGeHatchStrokePairArray& pairs, int k);

// The boundary segments of the loops, each with its loop's number, and a flag 1 per loop.
void wrLoopSegments(const wrFaceLoops& loops, OdGeLineSeg2dArray& segments,
                    OdGeIntArray& segmentLoops, OdGeIntArray& loopFlags);

// Class of a triangle (three nodes) or a loop: 1 when its signed area s > 0, else 2; plus 4 when
// |s| ≤ tolerance.
OdInt32 wrTriangleClass(const wrLoop& triangle, double tolerance);
double wrTriangleArea(const wrLoop& triangle);
