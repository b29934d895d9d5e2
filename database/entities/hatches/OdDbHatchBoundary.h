#pragma once
// Hatch boundaries from drawing objects: the 3D curves of an entity (lines, arcs, circles,
// ellipses, splines, text and multiline-text boxes, lightweight and 2D polylines, viewports,
// faces, OLE frames, block references through their pieces and attributes, and any other entity
// through its explode) and their 2D edges in a hatch plane.

#include <memory>
#include <vector>

class OdDbEntity;
class OdGeCurve2d;
class OdGeCurve3d;
class OdGePlane;
class OdGeSegmentChain2d;

using OdGeCurve3dList = std::vector<std::shared_ptr<OdGeCurve3d>>;
using OdGeCurve2dList = std::vector<std::unique_ptr<OdGeCurve2d>>;

// Appends the entity's curves; false when none was added. A lightweight polyline without
// vertices is OdError 147. Text boxes grow by a third of the text height on each side, multiline
// text boxes by a quarter.
bool oddbEntityToCurves(OdGeCurve3dList& curves, const OdDbEntity* entity);
// The entity's curves in the plane's coordinates with z dropped: circular arcs go through the
// plane as elliptic arcs with principal axes (a flat one is OdError 147) and come back circular
// when they stayed so. Empty when the entity gave no curve.
OdGeCurve2dList oddbEntityToHatchEdges(const OdDbEntity* entity, const OdGePlane& plane);
// A circular or elliptic arc, a line segment or a NURBS curve without its z; null for another
// kind. A circular arc whose normal points down becomes clockwise.
std::unique_ptr<OdGeCurve2d> oddbCurve3dTo2d(const OdGeCurve3d& curve);
// The segments of a polyline loop as lines and circular arcs (bulges within 1e-10 of 0 are
// straight), with the closing one when the chain is closed.
OdGeCurve2dList oddbHatchPolylineEdges(OdGeSegmentChain2d& chain);
