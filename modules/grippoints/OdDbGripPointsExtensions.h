#pragma once
// The grip-point extensions the module "GripPoints" attaches to entity classes. They are stateless:
// every operation works only on the entity and the arrays it is given. This least form answers
// snap points only: end points (mode 1), mid points (2), centres (3) and nodes (4); any other mode
// adds no point and answers 0. Grip and stretch points keep the base's answer 3.

#include "database/entities/base/OdDbGripPointsPE.h"

// The fallback of every entity class without an extension of its own: the centre of a circle and
// the node of a point.
class OdDbEntityGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// Lines: both end points and the mid point.
class OdDbLineGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// Arcs: both end points, the point halfway along the arc and the centre.
class OdDbArcGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// Lightweight polylines: every vertex, the middle of every segment (halfway along an arc segment)
// and the centres of the arc segments.
class OdDbPolylineGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};
