#pragma once
// The face walk of shells, for geometries that take shells apart.

#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"

// The one walk over the loops of a face list, which every other walk here and the geometries
// use. A loop entry is a vertex count (negative for a hole) followed by that many indices; each
// loop's start in the list, its count as stored and its size (the count's magnitude, taken in 64
// bits so that the most negative count is no overflow) go to onLoop(at, count, size), which
// answers whether the walk goes on. False when a loop runs past the end of the list (it is not
// handed on), else true. The indices are not looked at.
template <typename OnLoop>
bool odgiWalkFaceListLoops(OdInt32 faceListSize, const OdInt32* faceList, OnLoop&& onLoop) {
  if (!faceList)
    return true;
  OdInt64 at = 0;
  while (at < faceListSize) {
    const OdInt32 count = faceList[at];
    const OdInt64 size = count < 0 ? -OdInt64(count) : OdInt64(count);
    if (size > OdInt64(faceListSize) - at - 1)
      return false;
    if (!onLoop(OdInt32(at), count, OdInt32(size)))
      return true;
    at += size + 1;
  }
  return true;
}

// Walks a shell's face list and hands each face's loop of valid vertices to `onFace`. An index
// out of range is skipped, and a count that runs past the list ends the walk.
template <typename OnFace>
void odgiForEachShellFace(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                          const OdInt32* faceList, OnFace&& onFace) {
  if (!vertexList || !faceList)
    return;
  OdArray<OdGePoint3d> loop;
  odgiWalkFaceListLoops(faceListSize, faceList, [&](OdInt32 at, OdInt32, OdInt32 size) {
    loop.clear();
    for (OdInt32 i = 0; i < size; ++i) {
      const OdInt32 index = faceList[at + 1 + i];
      if (index >= 0 && index < numVertices)
        loop.append(vertexList[index]);
    }
    onFace(loop);
    return true;
  });
}

// Walks a shell's face list loop by loop, trusting nothing: each loop is handed to
// onLoop(count as stored, its indices, the number of indices) only after its indices were
// checked; onLoop answers whether the walk goes on. OdError 28 (invalid index) for a loop that
// runs past the list's end or names a vertex outside [0, numVertices); a loop count of 0 ends the
// walk.
template <typename OnLoop>
void odgiWalkShellLoops(OdInt32 numVertices, OdInt32 faceListSize, const OdInt32* faceList,
                        OnLoop&& onLoop) {
  const bool whole =
      odgiWalkFaceListLoops(faceListSize, faceList, [&](OdInt32 at, OdInt32 count, OdInt32 size) {
        if (count == 0)
          return false;
        const OdInt32* indices = faceList + at + 1;
        for (OdInt32 i = 0; i < size; ++i)
          if (indices[i] < 0 || indices[i] >= numVertices)
            throw OdError(eInvalidIndex);
        return bool(onLoop(count, indices, size));
      });
  if (!whole)
    throw OdError(eInvalidIndex);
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
