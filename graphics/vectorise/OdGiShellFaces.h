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
