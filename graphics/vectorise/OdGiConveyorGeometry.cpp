#include "graphics/vectorise/OdGiConveyorGeometry.h"

#include "graphics/vectorise/internal/OdGiShellFaces.h"

#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"

void OdGiConveyorGeometry::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                     OdInt32 faceListSize, const OdInt32* faceList,
                                     const OdGiEdgeData*, const OdGiFaceData*,
                                     const OdGiVertexData*) {
  odgiForEachShellFace(numVertices, vertexList, faceListSize, faceList,
                       [this](OdArray<OdGePoint3d>& loop) {
                         if (loop.length() < 2)
                           return;
                         if (!loop[0].isEqualTo(loop.last()))
                           loop.append(OdGePoint3d(loop[0]));
                         polylineProc(static_cast<OdInt32>(loop.length()), loop.asArrayPtr());
                       });
}

void OdGiConveyorGeometry::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                           OdInt32 faceListSize, const OdInt32* faceList,
                                           const OdUInt8*, const OdGiFaceData* faceData) {
  shellProc(numVertices, vertexList, faceListSize, faceList, nullptr, faceData, nullptr);
}
