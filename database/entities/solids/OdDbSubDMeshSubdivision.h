#pragma once
// Catmull-Clark refinement of a subdivision mesh's control mesh with sharp and semi-sharp creases.
// Face lists hold each face as its vertex count followed by its vertex indices.

#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"

// Edges with their crease values; the numbers are carried along.
struct OdSubDEdgeData {
  OdArray<OdInt32> numbers;
  OdArray<double> creases;      // one per edge
  OdArray<OdInt32> vertexPairs; // two vertex indices per edge
};

// Per-face values (up to four properties); each non-empty array holds one entry per face and
// grows with its default value.
struct OdSubDFaceData {
  OdUInt32 count = 0;
  OdArray<OdUInt64> values[4];
  OdUInt64 defaults[4] = {0, 0, 0, 0};
};

// One refinement step. OdError eInvalidInput for a face list that does not fit: a count that is
// not positive or runs past the list's end, or an index outside the vertices.
void oddbSubdivideOnce(const OdArray<OdGePoint3d>& vertices, const OdArray<OdInt32>& faces,
                       const OdSubDEdgeData& edges, OdArray<OdGePoint3d>& outVertices,
                       OdArray<OdInt32>& outFaces, OdSubDEdgeData& outEdges,
                       OdSubDFaceData& faceData);

// `level` (1 to 4) steps into the outputs; another level computes nothing and returns true. False
// when a step fails (the outputs are then undefined).
bool oddbSubdivideMesh(const OdArray<OdGePoint3d>& vertices, const OdArray<OdInt32>& faces,
                       const OdSubDEdgeData& edges, OdArray<OdGePoint3d>& outVertices,
                       OdArray<OdInt32>& outFaces, OdSubDEdgeData& outEdges,
                       OdSubDFaceData& faceData, OdUInt8 level);
