#pragma once
// The grip-point extensions the module "GripPoints" attaches to entity classes. They are stateless:
// every operation works only on the entity and the arrays it is given, in world coordinates.
// The entity extension serves every class without one of its own.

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

// Block references. Grips: 0 the insertion point, then the positions of the attributes whose
// position is not locked, in iteration order. Moving grip 0 moves the reference and translates
// every attribute; grip i >= 1 translates the i-th unlocked attribute. Indices are applied in
// order and not de-duplicated.
class OdDbBlockReferenceGripPointsPE : public OdDbEntityGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
};

// PDF underlays: the grips of any entity. End-point snaps come from the module "PdfModuleVI",
// which draws the page into a PdfSnapGrabberImpl: 3 for other modes, 446 without the module,
// else the module's answer. OdError_NotThatKindOfClass for an entity of another class.
class OdDbPdfUnderlayGripPointsPE : public OdDbEntityGripPointsPE {
public:
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// Paper-space viewports. Grips: the corners lower-left, lower-right, upper-right, upper-left (none
// with non-rectangular clipping). Moving corners moves their edges (each edge once per call),
// swaps crossed edges, and, unless in perspective, shifts and scales the view so that the model
// stays where it is on the sheet. The size setters' OdError 5 for a size of 1e-10 or less.
class OdDbViewportGripPointsPE : public OdDbEntityGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
};

class _DbTraceGPRedir;

// The shared behaviour of traces and solids over their corners. Grips: the four corners, then,
// with a thickness above 1e-10, the four corners of the top face (the array is replaced, not
// appended to). The in-plane part of a move moves the corners named (index mod 4, once each);
// the part along the normal moves all four. End-point snaps: the four corners.
class OdDbTraceGripPointsPE_Base {
public:
  OdResult getGripPoints(_DbTraceGPRedir& entity, OdGePoint3dArray& gripPoints) const;
  OdResult moveGripPointsAt(_DbTraceGPRedir& entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const;
  OdResult getStretchPoints(_DbTraceGPRedir& entity, OdGePoint3dArray& stretchPoints) const;
  OdResult moveStretchPointsAt(_DbTraceGPRedir& entity, const OdGeIntArray& indices,
                               const OdGeVector3d& offset) const;
  OdResult getOsnapPoints(_DbTraceGPRedir& entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints) const;
};

// Traces; OdError_NotThatKindOfClass for another class.
class OdDbTraceGripPointsPE : public OdDbEntityGripPointsPE, public OdDbTraceGripPointsPE_Base {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getStretchPoints(const OdDbEntity* entity,
                            OdGePoint3dArray& stretchPoints) const override;
  OdResult moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                               const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// 2D solids; OdError_NotThatKindOfClass for another class.
class OdDbSolidGripPointsPE : public OdDbEntityGripPointsPE, public OdDbTraceGripPointsPE_Base {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getStretchPoints(const OdDbEntity* entity,
                            OdGePoint3dArray& stretchPoints) const override;
  OdResult moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                               const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// The base of the dimension extensions. Moving grips displaces the named grips of the class,
// applies the first one (applyMovedGripPoints), and rebuilds the dimension's block; an OdError of
// those steps is answered as its code (the points written before it stay). Stretch points are
// the grips; no snap points.
class OdDbDimGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
  // `points` are the grips of the class with the named ones displaced; the first index names
  // the grip dragged. 0 for no index; OdError 28 for a first index beyond the points.
  virtual OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                        const OdGeIntArray& indices) const;
};

// Grips: 0 and 1 the extension line origins, 2 the dimension line end at the first extension
// line, 3 the dimension line point, 4 the text position, 5 the jog (when it has one).
class OdDbRotatedDimGripPointsPE : public OdDbDimGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                const OdGeIntArray& indices) const override;
};
// As the rotated dimension, with the directions of the extension line origins.
class OdDbAlignedDimGripPointsPE : public OdDbDimGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                const OdGeIntArray& indices) const override;
};
// Grips: 0 the centre, 1 the chord point, 2 the text position.
class OdDbRadialDimGripPointsPE : public OdDbDimGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                const OdGeIntArray& indices) const override;
};
// Grips: 0 the chord point, 1 the far chord point, 2 the text position.
class OdDbDiametricDimGripPointsPE : public OdDbDimGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                const OdGeIntArray& indices) const override;
};
// Grips: 0 the defining point, 1 the leader end, 2 the origin, 3 the text position.
class OdDbOrdinateDimGripPointsPE : public OdDbDimGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                const OdGeIntArray& indices) const override;
};
// Grips: 0 and 1 the extension line origins, 2 the centre, 3 the arc point, 4 the text position;
// a dragged geometric grip resets a user-positioned text.
class OdDb3PointAngularDimGripPointsPE : public OdDbDimGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                const OdGeIntArray& indices) const override;
};
// Grips: 0 to 3 the ends of the two lines, 4 the arc point, 5 the text position; the arc point
// and the text keep the arc between the lines' directions.
class OdDb2LineAngularDimGripPointsPE : public OdDbDimGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                const OdGeIntArray& indices) const override;
};
// Grips: 0 and 1 the extension line origins, 2 the arc point, 3 the text position; a dragged
// origin or arc point resets a user-positioned text. The arc point and the text follow the
// two-line angular construction about the arc centre.
class OdDbArcDimGripPointsPE : public OdDbDimGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                const OdGeIntArray& indices) const override;
};
// Grips: 0 the chord point, 1 the displayed centre, 2 the jog point, 3 the text position. The
// chord point and the text turn about the centre; the jog sits midway between chord point and
// displayed centre unless it is the grip dragged.
class OdDbRadialDimLargeGripPointsPE : public OdDbDimGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult applyMovedGripPoints(OdDbEntity* entity, const OdGePoint3dArray& points,
                                const OdGeIntArray& indices) const override;
};

// The snaps of an entity made of simpler ones: those of its exploded pieces, in the order of the
// explode (the explode's code when it fails, nothing added).
OdResult odgpExplodedOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                 OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                                 const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                 OdGePoint3dArray& snapPoints);

// Multilines. Grips: the vertices; moving grip i moves vertex i (an index out of range stores
// nothing). Snaps: those of the exploded pieces. Every operation converts the entity
// (OdError_NotThatKindOfClass for another class).
class OdDbMlineGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// Multileaders. Per leader, with d its dogleg direction turned away from the content, L its
// dogleg length, C the content's connection point for d and E = C + d × L: the grips C, the
// dogleg middle and E when the dogleg is shown (enabled with a length, straight leader lines,
// horizontal attachment), else E alone; then the vertices of its leader lines; the text location
// last (MText content only); no grips with invisible leader lines. Dragging C moves the content
// along the dogleg and shortens or lengthens it (E stays), dragging E changes the length only,
// the middle (or E without a shown dogleg) and the text move the content. The subentity forms
// answer the grip-data records of one leader (10001 + index), leader line (5001 + index) or
// content (15001 text, 15004 block). Snaps: those of the exploded pieces. Every operation
// converts the entity (OdError_NotThatKindOfClass for another class).
class OdDbMleaderGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  // Indices are applied in order; one naming the content ends the operation. Always 0.
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
  // Application data: 1 dogleg start, 2 dogleg middle, 3 dogleg end, 4 text location, 5 block
  // content (accepted by the move only), 6 the point a leader line attaches to, 7 + j vertex j.
  OdResult getSubentGripPoints(const OdDbEntity* entity, const OdDbSubentityPath& path,
                               OdDbGripDataPtrArray& grips, double viewUnitSize, OdInt32 gripSize,
                               const OdGeVector3d& viewDirection, OdInt32 flags) const override;
  // Paths whose last id is not the entity's are passed over. Always 0.
  OdResult moveSubentGripPoints(OdDbEntity* entity, const OdDbSubentityPathArray& paths,
                                const OdDbVoidPtrArray& grips, const OdGeVector3d& offset,
                                OdInt32 flags) const override;
};

// Polygon meshes. Grips and stretch points: every vertex, row-major. Moving grip k moves the
// k-th vertex (an index beyond the vertices changes nothing). Snaps: those of a line along every
// edge of the grid, closing edges included when the mesh is closed that way. The subentity forms
// answer 4. Every operation converts the entity (OdError_NotThatKindOfClass for another class).
class OdDbPolygonMeshGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
  OdResult getSubentGripPoints(const OdDbEntity* entity, const OdDbSubentityPath& path,
                               OdDbGripDataPtrArray& grips, double viewUnitSize, OdInt32 gripSize,
                               const OdGeVector3d& viewDirection, OdInt32 flags) const override;
  OdResult moveSubentGripPoints(OdDbEntity* entity, const OdDbSubentityPathArray& paths,
                                const OdDbVoidPtrArray& grips, const OdGeVector3d& offset,
                                OdInt32 flags) const override;
};

// 2D polylines: no grips or snaps (3); stretch points are the simple vertices (no curve-fit,
// spline-fit or spline control flag), moved by the offset once each.
class OdDb2dPolylineGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getStretchPoints(const OdDbEntity* entity,
                            OdGePoint3dArray& stretchPoints) const override;
  OdResult moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                               const OdGeVector3d& offset) const override;
};

// Raster images and wipeouts. Grips: 0 the centre of the extents, then the clip vertices
// (clipped with the clip boundary shown) or the corners O, O + V, O + U + V, O + U. Only the
// first index moves: 0 translates, a clip vertex reshapes the boundary (clamped to the picture
// except for wipeouts), a corner rescales about the opposite one keeping the aspect ratio. A
// clip vertex that does not exist is OdError 28. Stretch points: the grips without the centre.
// Snaps: 1 those points, 3 the centre.
class OdDbRasterImageGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getStretchPoints(const OdDbEntity* entity,
                            OdGePoint3dArray& stretchPoints) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// 3D polylines. Grips and stretch points: the simple and control vertices; moving them moves
// those vertices once each and refits a fitted polyline. End-point snaps: the simple and fit
// vertices (the points on the drawn curve).
class OdDb3dPolylineGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

// Cameras, with T the target and D the direction of the camera's view. Grips: 0 the camera
// position T + D, 1 T + D × 0.5, 2 the target T; none without a view. One index moves the
// position (0, the target kept) or the target (2 and any other but 1, the position kept) and
// re-aims the view; index 1 or two and more indices translate the camera. No snaps.
// OdError_NotThatKindOfClass for another class or a view without the view extension.
class OdDbCameraGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};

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

// Lightweight polylines. Grips: 2k vertex k, 2k + 1 the middle of segment k (the closing one
// last for a closed polyline). A vertex move stays in the plane; a moved middle re-bulges an arc
// segment through it (unless both its end vertices move too). Stretch points: the vertices.
// Snaps: 1 the vertices, 2 the middles of segments 0 … n − 2, 10 the nearest point. A missing
// vertex or segment is OdError 28; every operation raises OdError_NotThatKindOfClass for another
// class.
class OdDbPolylineGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints) const override;
  // The code of a failed three-point refit (earlier changes stay).
  OdResult moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                            const OdGeVector3d& offset) const override;
  OdResult getStretchPoints(const OdDbEntity* entity,
                            OdGePoint3dArray& stretchPoints) const override;
  OdResult moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                               const OdGeVector3d& offset) const override;
  OdResult getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                          OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,
                          const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                          OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const override;
};
