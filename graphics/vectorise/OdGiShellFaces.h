#pragma once
// The face walk of shells, for geometries that take shells apart.

#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"

#include <cstdlib>

// Walks a shell's face list and hands each face's loop of valid vertices to `onFace`. A face
// entry is a vertex count (negative for a hole) followed by that many indices; an index out of
// range is skipped, and a count that runs past the list ends the walk.
template <typename OnFace>
void odgiForEachShellFace(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                          const OdInt32* faceList, OnFace&& onFace) {
  if (!vertexList || !faceList)
    return;
  OdArray<OdGePoint3d> loop;
  OdInt32 at = 0;
  while (at < faceListSize) {
    const OdInt32 count = std::abs(faceList[at++]);
    if (count > faceListSize - at)
      return;
    loop.clear();
    for (OdInt32 i = 0; i < count; ++i) {
      const OdInt32 index = faceList[at + i];
      if (index >= 0 && index < numVertices)
        loop.append(vertexList[index]);
    }
    at += count;
    onFace(loop);
  }
}

// The face list of a mesh's cells, row by row: four indices each, turning (i,j), (i,j+1),
// (i+1,j+1), (i+1,j). Empty for fewer than two rows or columns.
inline OdArray<OdInt32> odgiMeshCellFaces(OdInt32 numRows, OdInt32 numColumns) {
  OdArray<OdInt32> faces;
  for (OdInt32 row = 0; row + 1 < numRows; ++row) {
    for (OdInt32 column = 0; column + 1 < numColumns; ++column) {
      const OdInt32 first = row * numColumns + column;
      faces.append(4);
      faces.append(first);
      faces.append(first + 1);
      faces.append(first + numColumns + 1);
      faces.append(first + numColumns);
    }
  }
  return faces;
}
