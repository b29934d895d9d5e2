#pragma once
// OdGiConveyorGeometry: the geometry a node of the drawing pipeline takes from the node before
// it. Coordinates are those of the node; the normal and extrusion may be null.

#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/OdTypes.h"

class OdGePoint3d;
class OdGeVector3d;

class OdGiConveyorGeometry {
public:
  virtual ~OdGiConveyorGeometry() = default;

  // An open polyline; `selectionId` names it for selection (-1: none).
  virtual void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                            const OdGeVector3d* normal = nullptr,
                            const OdGeVector3d* extrusion = nullptr,
                            OdGsMarker selectionId = -1) = 0;
  // The arc from `start` through `point` to `end`.
  virtual void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                               const OdGePoint3d& end, OdGiArcType arcType = kOdGiArcSimple,
                               const OdGeVector3d* extrusion = nullptr) = 0;
  virtual void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                          const OdGeVector3d* extrusion = nullptr) = 0;
};
