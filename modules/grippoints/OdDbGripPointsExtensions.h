#pragma once
// The grip-point extensions the module "GripPoints" attaches to entity classes. They are stateless:
// every operation works only on the entity and the arrays it is given, in world coordinates.
// Lines and arcs answer grips, stretch points, snaps and moves; the entity extension serves every
// class without one of its own; the lightweight polyline answers its end, middle and centre
// snaps. The other classes answer as their bases for now.

#include "database/entities/base/OdDbGripPointsPE.h"

class OdDbArc;
class OdGeCircArc3d;

// The fallback of every entity class without an extension of its own: one grip at the centre of
// the geometric extents, moved by translating the entity. Snaps: the centre of a circle (mode 3)
// and the node of a point (mode 4); other modes and entities add nothing and answer 0.
class OdDbEntityGripPointsPE : public OdDbGripPointsPE {
public:
  // The extents query's code when it fails (nothing added).
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  // 0 for no indices; otherwise the answer of translating the entity, whatever the indices.
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

class OdDbBlockReferenceGripPointsPE : public OdDbEntityGripPointsPE {};
class OdDbPdfUnderlayGripPointsPE : public OdDbEntityGripPointsPE {};
class OdDbViewportGripPointsPE : public OdDbEntityGripPointsPE {};
class OdDbTraceGripPointsPE : public OdDbEntityGripPointsPE {};
class OdDbSolidGripPointsPE : public OdDbEntityGripPointsPE {};

// The base of the dimension extensions.
class OdDbDimGripPointsPE : public OdDbGripPointsPE {};
class OdDbRotatedDimGripPointsPE : public OdDbDimGripPointsPE {};
class OdDbAlignedDimGripPointsPE : public OdDbDimGripPointsPE {};
class OdDbRadialDimGripPointsPE : public OdDbDimGripPointsPE {};
class OdDbDiametricDimGripPointsPE : public OdDbDimGripPointsPE {};
class OdDb3PointAngularDimGripPointsPE : public OdDbDimGripPointsPE {};
class OdDbOrdinateDimGripPointsPE : public OdDbDimGripPointsPE {};
class OdDb2LineAngularDimGripPointsPE : public OdDbDimGripPointsPE {};
class OdDbArcDimGripPointsPE : public OdDbDimGripPointsPE {};
class OdDbRadialDimLargeGripPointsPE : public OdDbDimGripPointsPE {};

class OdDbMlineGripPointsPE : public OdDbGripPointsPE {};
class OdDbMleaderGripPointsPE : public OdDbGripPointsPE {};
class OdDbPolygonMeshGripPointsPE : public OdDbGripPointsPE {};
class OdDb2dPolylineGripPointsPE : public OdDbGripPointsPE {};
class OdDbRasterImageGripPointsPE : public OdDbGripPointsPE {};
class OdDb3dPolylineGripPointsPE : public OdDbGripPointsPE {};
class OdDbCameraGripPointsPE : public OdDbGripPointsPE {};

// Lines. Grips: 0 start, 1 end, 2 midpoint; stretch points: start and end. Every operation
// converts the entity to OdDbLine (OdError_NotThatKindOfClass for another class).
class OdDbLineGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  // One index: 0 moves the start, 1 the end, 2 translates, others change nothing; two or more
  // translate the line whatever they are; none changes nothing. Always 0.
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getStretchPoints(const OdDbEntity* entity,
                            OdGePoint3dArray& stretchPoints) const override;
  // 1: start and end; 2: midpoint; 8: the foot of the perpendicular from the last point on the
  // unbounded line; 10: the point nearest the pick point, clamped to the ends (the start of a
  // line of no length). Other modes add nothing. Always 0.
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// Arcs. Grips: 0 start, 1 end, 2 the point at the middle parameter, 3 centre (grip data 1 to 4);
// stretch points: start and end.
class OdDbArcGripPointsPE : public OdDbGripPointsPE {
public:
  // Four new records with application data 1 to 4; the view arguments are not used.
  OdResult getGripPointsWithInfo(const OdDbEntity* entity, OdDbGripDataPtrArray& grips,
                                 double viewUnitSize, OdInt32 gripSize,
                                 const OdGeVector3d& viewDirection, OdInt32 flags) const override;
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  // moveGripPointsAt with the indices application data − 1.
  OdResult moveGripPointsWithInfo(OdDbEntity* entity, const OdDbVoidPtrArray& grips,
                                  const OdGeVector3d& offset, OdInt32 flags) const override;
  // The centre first in the list, or two or more indices with an offset out of the arc's plane,
  // translate the arc. Otherwise the moved start, middle and end grips refit the arc through
  // three points, after which a moved centre grip sets the centre. The code of an error of the
  // refit (5 for collinear points, the arc unchanged).
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getStretchPoints(const OdDbEntity* entity,
                            OdGePoint3dArray& stretchPoints) const override;
  // One index turns that end about the centre to the direction of the moved point (radius and
  // the other end kept); two or more translate whatever entity is given.
  OdResult moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                               const OdGeVector3d& offset) const override;
  // 1 ends, 2 middle grip, 3 centre; 5 the four quadrant points of the UCS axes (148 when the
  // arc is not in the UCS plane; the world axes outside a database); 8 the two points of the
  // circle on the line from the centre towards the last point, and 9 the two tangent points
  // from it, +θ first (4 without a solution); 10 the closest point of the curve seen along the
  // view direction.
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// Writes a circular arc of the geometry library into an arc entity: centre, normal, radius, and
// the angles of its reference vector and sweep in the entity's plane.
void odgeApplyCircArcToArc(OdDbArc* arc, const OdGeCircArc3d& geArc);

// Lightweight polylines, snaps only: every vertex, the middle of every segment (halfway along an
// arc segment) and the centres of the arc segments.
class OdDbPolylineGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};
