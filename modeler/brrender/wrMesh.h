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

class wrFaceLoops;

// The most grid lines one direction of a face may have; a face needing more fails.
inline constexpr double wrGridLineLimit = 100000.0;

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
  // holds no loop node; null when both are blocked.
  static stNode* chooseBoundaryNode(stNode* c, const stEdge* e, const wrFaceLoops& loops);
  // Moves every stroke end onto a boundary node; strokes that cannot be attached are dropped.
  void attachToBoundary(const wrFaceLoops& loops, double tol);

  stNodeArray ends;
  stEdgeArray boundaryEdges;

private:
  wrEdgePool* m_edgePool;
  wrNodePool* m_nodePool;
};

// Joins u and v strokes at their crossings (entries of the matrix), then attaches the stroke
// ends to the loops.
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
