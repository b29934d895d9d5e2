#include "graphics/vectorise/OdGiConveyorGeometry.h"

#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"

#include <cstdlib>

void OdGiConveyorGeometry::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                     OdInt32 faceListSize, const OdInt32* faceList,
                                     const OdGiEdgeData*, const OdGiFaceData*,
                                     const OdGiVertexData*) {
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
    if (loop.length() < 2)
      continue;
    if (!loop[0].isEqualTo(loop.last()))
      loop.append(OdGePoint3d(loop[0]));
    polylineProc(static_cast<OdInt32>(loop.length()), loop.asArrayPtr());
  }
}

void OdGiConveyorGeometry::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                           OdInt32 faceListSize, const OdInt32* faceList,
                                           const OdUInt8*, const OdGiFaceData* faceData) {
  shellProc(numVertices, vertexList, faceListSize, faceList, nullptr, faceData, nullptr);
}
