#pragma once
// The geometry a drawable draws through: OdGiGeometry has the primitives and the model transform
// stack every draw offers, OdGiWorldGeometry adds what only a world draw can do, and
// OdGiViewportGeometry is what a viewport draw offers. Coordinates are those of the current
// model transform (the product of the pushed transforms, identity when none is pushed).
//
// Operations that came after the first implementers have bodies here that fall back on the
// abstract primitives, so that a geometry overrides only what it knows.

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/RxObject.h"

class OdGeEllipArc3d;
class OdGeExtents3d;
class OdGeMatrix3d;
class OdGeNurbCurve3d;
class OdGePoint2d;
class OdGiAbstractClipBoundary;
struct OdGiClipBoundary;
class OdGiDrawable;
class OdGiMetafile;
class OdGiPathNode;
class OdGiPolyline;
class OdGiRasterImage;
class OdGiSelfGdiDrawable;
class OdGiTextStyle;
class OdString;

class OdGiGeometry : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiGeometry);

public:
  // The product of the pushed model transforms, and its inverse; the identity by default.
  virtual void getModelToWorldTransform(OdGeMatrix3d& transform) const;
  virtual void getWorldToModelTransform(OdGeMatrix3d& transform) const;
  // Pushes the plane system of the normal (OdGeMatrix3d::planeToWorld).
  virtual void pushModelTransform(const OdGeVector3d& normal);
  // Geometry drawn next is mapped by `transform` into the coordinates in force before the push:
  // the current transform becomes current * transform until the matching pop.
  virtual void pushModelTransform(const OdGeMatrix3d& transform) = 0;
  virtual void popModelTransform() = 0;
  // The circle through three points; the base draws the centre form, or a polyline through
  // points on one line.
  virtual void circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                      const OdGePoint3d& thirdPoint);
  virtual void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) = 0;
  // The arc from `start` through `point` to `end`. The base hands the arc's centre form to the
  // primitive below; collinear points draw a polyline through them.
  virtual void circularArc(const OdGePoint3d& start, const OdGePoint3d& point,
                           const OdGePoint3d& end, OdGiArcType arcType = kOdGiArcSimple);
  // The arc starts at center + radius * startVector (taken in the plane of the normal) and turns
  // by sweepAngle counter-clockwise about the normal.
  virtual void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                           const OdGeVector3d& startVector, double sweepAngle,
                           OdGiArcType arcType = kOdGiArcSimple) = 0;
  virtual void reservedPrimitive() {}
  // An open polyline through the points; the normal (may be null) is the plane of a thick or
  // wide one; the marker names its first segment for selection (-1: none).
  virtual void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                        const OdGeVector3d* normal = nullptr, OdGsMarker baseSubEntMarker = -1) = 0;
  // A closed polygon through the points (filled by the fill type).
  virtual void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) = 0;
  // Segments fromIndex .. fromIndex + numSegs - 1 of a lightweight polyline (0: all from
  // fromIndex on), with their bulges and widths. By default the centre line of each segment is
  // drawn as a two-point polyline or a circular arc.
  virtual void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex = 0, OdUInt32 numSegs = 0);
  // A mesh of rows × columns vertices, row by row. Its edges are numbered row edges first
  // (row by row, along each row), then column edges (column by column); its faces are the cells
  // row by row. The base draws the cells as a shell of quadrilaterals with the face data.
  virtual void mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                    const OdGiEdgeData* edgeData = nullptr, const OdGiFaceData* faceData = nullptr,
                    const OdGiVertexData* vertexData = nullptr);
  // A shell: the face list holds, per loop, its vertex count (negative for a hole of the face
  // before it) and that many vertex indices. The base draws every loop as a polygon.
  virtual void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                     const OdInt32* faceList, const OdGiEdgeData* edgeData = nullptr,
                     const OdGiFaceData* faceData = nullptr,
                     const OdGiVertexData* vertexData = nullptr);
  // `length` characters of the text (-1: up to the terminating 0) in the style, starting at the
  // position and running along the direction in the plane of the normal; `raw` leaves percent
  // codes undecoded. Nothing by default: geometries that show text draw it through their
  // drawing context's text drawing.
  virtual void text(const OdGePoint3d& position, const OdGeVector3d& normal,
                    const OdGeVector3d& direction, const OdChar* text, OdInt32 length, bool raw,
                    const OdGiTextStyle* style);
  // Raw text of the given height, width factor and obliquing angle (radians) in the default
  // style; the base draws it through the form above.
  virtual void text(const OdGePoint3d& position, const OdGeVector3d& normal,
                    const OdGeVector3d& direction, double height, double width,
                    double obliquingAngle, const OdString& message);
  // Infinite in both directions through both points.
  virtual void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) = 0;
  // Infinite in one direction: from the base point through the other.
  virtual void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) = 0;
  // A NURBS curve. The base draws a polyline through points of the curve.
  virtual void nurbs(const OdGeNurbCurve3d& nurbsCurve);
  // An elliptical arc; the end-point overrides (may be null) replace the arc's two end points.
  // The base draws a polyline through points of the arc (a closed ellipse in 128 chords).
  virtual void ellipArc(const OdGeEllipArc3d& ellipArc,
                        const OdGePoint3d* endPointOverrides = nullptr,
                        OdGiArcType arcType = kOdGiArcSimple);
  // Another drawable, drawn inside this one under the current transform.
  virtual void draw(const OdGiDrawable* drawable) = 0;
  // Geometry drawn next is clipped by the boundary (given in current model coordinates) until
  // the matching pop; the extension, when given, carries what the record cannot (an inverted
  // boundary). The base clips nothing: geometries that clip override all three.
  virtual void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension);
  virtual void pushClipBoundary(OdGiClipBoundary* boundary);
  virtual void popClipBoundary();
  // A line between two points of world coordinates; the base maps them by the world-to-model
  // transform and draws a polyline.
  virtual void worldLine(const OdGePoint3d points[2]);
  // The path node of the drawable being drawn, leading outwards to the drawables containing it;
  // null where the geometry keeps no path.
  virtual const OdGiPathNode* currentDrawablePath() const { return nullptr; }
};
using OdGiGeometryPtr = OdSmartPtr<OdGiGeometry>;

class OdGiWorldGeometry : public OdGiGeometry {
  OD_RX_DECLARE_CLASS(OdGiWorldGeometry);

public:
  // The drawable's extents, when it knows them, in current model coordinates.
  virtual void setExtents(const OdGeExtents3d& extents) = 0;
  // What follows is the geometry of a new attribute segment of the drawable.
  virtual void beginAttributeSegment() = 0;
};
using OdGiWorldGeometryPtr = OdSmartPtr<OdGiWorldGeometry>;

class OdGiViewportGeometry : public OdGiGeometry {
  OD_RX_DECLARE_CLASS(OdGiViewportGeometry);

public:
  // Polylines and polygons in eye coordinates and in device coordinates; nothing by default.
  virtual void polylineEye(OdUInt32 numVertices, const OdGePoint3d* vertexList);
  virtual void polygonEye(OdUInt32 numVertices, const OdGePoint3d* vertexList);
  virtual void polylineDc(OdUInt32 numVertices, const OdGePoint3d* vertexList);
  virtual void polygonDc(OdUInt32 numVertices, const OdGePoint3d* vertexList);
  // An image on the parallelogram from origin spanned by u (one pixel along a row) and v (one
  // pixel down a column), clipped by the boundary (pixel coordinates); nothing by default.
  virtual void rasterImageDc(const OdGePoint3d& origin, const OdGeVector3d& u,
                             const OdGeVector3d& v, const OdGiRasterImage* image,
                             const OdGePoint2d* boundary, OdUInt32 numBoundary,
                             bool transparency = false, double brightness = 50.0,
                             double contrast = 50.0, double fade = 0.0);
  // A metafile on the parallelogram from origin spanned by u and v; nothing by default.
  virtual void metafileDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                          const OdGiMetafile* metafile, bool dcAligned = true,
                          bool allowClipping = false);
  // Hands a drawable that draws itself onto the device (an OLE item) the parallelogram from
  // origin spanned by u and v. Nothing by default: a device without owner drawing leaves it out.
  virtual void ownerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                           const OdGiSelfGdiDrawable* drawable, bool dcAligned = true,
                           bool allowClipping = false);
};
using OdGiViewportGeometryPtr = OdSmartPtr<OdGiViewportGeometry>;

// The centre form of a circular arc: the unit normal of the turning, the vector from the centre
// to the start and the sweep (0 to 2π).
struct OdGiArcByCenter {
  OdGePoint3d center;
  double radius = 0.0;
  OdGeVector3d normal;
  OdGeVector3d startVector;
  double sweep = 0.0;
};

// The arc from `start` through `point` to `end`; false for points on one line, coincident
// points included.
bool odgiArcThroughPoints(const OdGePoint3d& start, const OdGePoint3d& point,
                          const OdGePoint3d& end, OdGiArcByCenter& arc);
