#pragma once
// The face walk of shells, for geometries that take shells apart.

#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"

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

// Walks a shell's face list loop by loop, trusting nothing: each loop is handed to
// onLoop(count as stored, its indices, the number of indices) only after its indices were
// checked; onLoop answers whether the walk goes on. OdError 28 (invalid index) for a loop that
// runs past the list's end or names a vertex outside [0, numVertices); a loop count of 0 ends the
// walk.
template <typename OnLoop>
void odgiWalkShellLoops(OdInt32 numVertices, OdInt32 faceListSize, const OdInt32* faceList,
                        OnLoop&& onLoop) {
  if (!faceList)
    return;
  OdInt32 at = 0;
  while (at < faceListSize) {
    const OdInt32 count = faceList[at];
    if (count == 0)
      return;
    const OdInt64 size = count < 0 ? -OdInt64(count) : OdInt64(count);
    if (size > OdInt64(faceListSize) - at - 1)
      throw OdError(eInvalidIndex);
    const OdInt32* indices = faceList + at + 1;
    for (OdInt64 i = 0; i < size; ++i)
      if (indices[i] < 0 || indices[i] >= numVertices)
        throw OdError(eInvalidIndex);
    if (!onLoop(count, indices, OdInt32(size)))
      return;
    at += OdInt32(size) + 1;
  }
}

// Walks the faces of a face list: each face is its outer loop and the holes (negative counts)
// that follow it, all checked as odgiWalkShellLoops checks them before the face is used.
// onFace(face part, size of the part), the part of the list that starts with the face's count,
// answers whether the walk goes on.
template <typename OnFace>
void odgiWalkShellFaces(OdInt32 numVertices, OdInt32 faceListSize, const OdInt32* faceList,
                        OnFace&& onFace) {
  const OdInt32* faceStart = nullptr;
  OdInt32 faceSize = 0;
  bool goOn = true;
  odgiWalkShellLoops(numVertices, faceListSize, faceList,
                     [&](OdInt32 count, const OdInt32* indices, OdInt32 size) {
                       if (count < 0 && faceStart) {
                         faceSize += size + 1;
                         return true;
                       }
                       if (faceStart && !(goOn = onFace(faceStart, faceSize)))
                         return false;
                       faceStart = indices - 1;
                       faceSize = size + 1;
                       return true;
                     });
  if (faceStart && goOn)
    onFace(faceStart, faceSize);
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
