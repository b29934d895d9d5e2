#pragma once
// Polylines, meshes and their vertices.

#include "database/entities/OdDbEntity.h"

class OdDbObjectIterator;
using OdDbObjectIteratorPtr = OdSmartPtr<OdDbObjectIterator>;

namespace OdDb {
// The kind of a 2D polyline, from its flags and smooth type.
enum Poly2dType : OdInt32 {
  k2dSimplePoly = 0,
  k2dFitCurvePoly = 1,
  k2dQuadSplinePoly = 2,
  k2dCubicSplinePoly = 3,
};
// The kind of a 2D vertex, from its flags.
enum Vertex2dType : OdInt32 {
  k2dVertex = 0,
  k2dSplineCtlVertex = 1,
  k2dSplineFitVertex = 2,
  k2dCurveFitVertex = 3,
};
} // namespace OdDb

// The base of the vertices of old-style polylines and meshes ("AcDbVertex", parent
// "AcDbEntity", no pseudo-constructor). Its DXF form is the marker "AcDbVertex", then the
// marker of the vertex kind (after AC1009) and the kind's own groups.
class OdDbVertex : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbVertex)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The groups of "AcDbVertex" are skipped; without a kind marker nothing more is read.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbVertex(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbVertexPtr = OdSmartPtr<OdDbVertex>;

// A vertex of a 2D polyline: a point in the polyline's object coordinate system, the widths and
// bulge of the segment that starts here, a curve-fit tangent, the kind flags (0x01 curve-fit,
// 0x02 tangent used, 0x08 spline-fit, 0x10 spline control point) and an identifier.
class OdDb2dVertex : public OdDbVertex {
  OD_DB_DECLARE_CLASS(OdDb2dVertex)

public:
  // Flag bits.
  enum : OdUInt8 {
    kCurveFitVertex = 0x01,
    kTangentUsed = 0x02,
    kSplineFitVertex = 0x08,
    kSplineControlVertex = 0x10,
  };

  // 0x10 control, else 0x08 spline-fit, else 0x01 curve-fit, else simple.
  OdDb::Vertex2dType vertexType() const;
  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  // Stored as given; negative while a DXF file is read means "not given".
  double startWidth() const;
  void setStartWidth(double width);
  double endWidth() const;
  void setEndWidth(double width);
  double bulge() const;
  void setBulge(double bulge);
  bool isTangentUsed() const;
  void useTangent();
  void ignoreTangent();
  // Radians; the flags stay as they are.
  double tangent() const;
  void setTangent(double tangent);
  OdInt32 vertexIdentifier() const;
  void setVertexIdentifier(OdInt32 identifier);

  // Flags (raw 8 bits), position, widths (the compact form of one negative value for two equal
  // non-zero widths for file filers), bulge, identifier (after AC1021), tangent.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // 132 without an owner, OdError_NotThatKindOfClass for an owner that is not a 2D polyline.
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDb2dVertex(OdDbObjectImpl* impl) noexcept : OdDbVertex(impl) {}

  // 137 for a matrix that is not uniformly scaled and orthogonal.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDb2dVertexPtr = OdSmartPtr<OdDb2dVertex>;

class OdDb3dPolylineVertex : public OdDbVertex {
  OD_DB_DECLARE_CLASS(OdDb3dPolylineVertex)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbVertex)

public:
  // From the flag byte (read gate): 1 a control point (0x10), 2 a fitted vertex (0x08), else 0.
  OdInt32 vertexType() const;
  // Write gate; 0 clears both bits, 1 sets 0x10, 2 sets 0x08. OdError 5 for any other value
  // (the flags unchanged).
  void setVertexType(OdInt32 type);

protected:
  explicit OdDb3dPolylineVertex(OdDbObjectImpl* impl) noexcept : OdDbVertex(impl) {}
};
using OdDb3dPolylineVertexPtr = OdSmartPtr<OdDb3dPolylineVertex>;

// A vertex of a polygon mesh: a world position and the flag byte (0x40 at construction; 0x10 a
// control point, 0x08 a fitted vertex of a smoothed surface).
class OdDbPolygonMeshVertex : public OdDbVertex {
  OD_DB_DECLARE_CLASS(OdDbPolygonMeshVertex)

public:
  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  // From the flag byte: 1 a control point (0x10), 2 a fitted vertex (0x08), else 0.
  OdInt32 vertexType() const;

  // A mesh vertex is never erased on its own: 116.
  OdResult handleErase(bool erasing) override;
  // The entity's data, then the flags (8 bits) and the position.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // The common R12 groups, 10 position and 70 flags.
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbPolygonMeshVertex(OdDbObjectImpl* impl) noexcept : OdDbVertex(impl) {}
};
using OdDbPolygonMeshVertexPtr = OdSmartPtr<OdDbPolygonMeshVertex>;

OD_DB_DECLARE_UNREAD_CLASS(OdDbPolyFaceMeshVertex, OdDbVertex)
OD_DB_DECLARE_UNREAD_CLASS(OdDbFaceRecord, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDb3dPolyline, OdDbCurve)
OD_DB_DECLARE_UNREAD_CLASS(OdDbPolyFaceMesh, OdDbEntity)

// The old-style 2D polyline: a chain of OdDb2dVertex entities closed by a SEQEND, in the plane
// of its normal at its elevation. Flags: 0x01 closed, 0x02 curve-fit, 0x04 spline-fit, 0x80
// linetype generation; the smooth type tells the spline kind (5 quadratic, 6 cubic). The curve is
// made of the vertices that are not spline control points; segment i runs from vertex i to the
// next with the bulge of vertex i, and a closed polyline has one more back to the first.
// Curve queries answer 0, 5 for a parameter, distance or point off the curve, 147 for a
// polyline without vertices.
class OdDb2dPolyline : public OdDbCurve {
  OD_DB_DECLARE_CLASS(OdDb2dPolyline)

public:
  // Fit curve wins when both fit bits are set.
  OdDb::Poly2dType polyType() const;
  // Changes the flags and smooth type only; another value changes nothing.
  void setPolyType(OdDb::Poly2dType type);
  void makeClosed();
  void makeOpen();
  double defaultStartWidth() const;
  void setDefaultStartWidth(double width);
  double defaultEndWidth() const;
  void setDefaultEndWidth(double width);
  OdGeVector3d normal() const;
  // Stored divided by its length; OdError 5 for a vector not longer than the vector tolerance.
  void setNormal(const OdGeVector3d& normal);
  double elevation() const;
  void setElevation(double elevation);
  double thickness() const;
  void setThickness(double thickness);
  bool isLinetypeGenerationOn() const;
  void setLinetypeGenerationOn();
  void setLinetypeGenerationOff();
  // The vertex's position at the elevation, in world coordinates.
  OdGePoint3d vertexPosition(const OdDb2dVertex& vertex) const;

  // Write gate; the vertex becomes owned (and resident when the polyline is).
  OdDbObjectId appendVertex(OdDb2dVertex* vertex);
  // Read gate; the vertices in order, erased ones skipped.
  OdDbObjectIteratorPtr vertexIterator() const;

  bool isClosed() const override;
  bool isPeriodic() const override;
  bool isPlanar() const override;
  // The plane through (0, 0, elevation) of the object system; planarity 1.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;
  OdResult getStartParam(double& startParam) const override;
  OdResult getEndParam(double& endParam) const override;
  OdResult getStartPoint(OdGePoint3d& startPoint) const override;
  OdResult getEndPoint(OdGePoint3d& endPoint) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  // Whole laps of a closed polyline are counted without walking them; a lap of length 0 answers 5.
  OdResult getParamAtDist(double dist, double& param) const override;
  using OdDbCurve::getFirstDeriv;
  using OdDbCurve::getSecondDeriv;
  OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const override;
  // The area of the figure closed by the chord from the last vertex to the first, arcs included.
  OdResult getArea(double& area) const override;

  // The segments as lines and arcs through the explode drawer.
  OdResult explodeGeometry(OdRxObjectPtrArray& entities) const override;

  // After a change outside file loading: the SEQEND is made when missing.
  void handleClose() override;
  // The entity's groups, then the vertex sequence up to the SEQEND; vertices without widths take
  // the defaults.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  // The entity's groups, then the vertices and the SEQEND.
  void writeDxf(OdDbDxfFiler* filer) const override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDb2dPolyline(OdDbObjectImpl* impl) noexcept : OdDbCurve(impl) {}

  // Through a temporary lightweight polyline; the spline frame under SPLFRAME.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // 137 for a matrix that is not uniformly scaled and orthogonal.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // Lines and arcs with the polyline's properties, thickness and normal; widths are dropped.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  // Edges (2) and vertices (3) by their 1-based index among the vertices that are not control
  // points; 5 otherwise.
  OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                               const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                               OdDbSubentityPathArray& paths,
                               const OdDbObjectIdArray* nestingPath) const override;
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
};
using OdDb2dPolylinePtr = OdSmartPtr<OdDb2dPolyline>;

class OdDbPolygonMeshVertex;

// The M × N grid mesh: its vertices (OdDbPolygonMeshVertex) are owned in sequence and closed by
// a SEQEND. Flags: 0x01 closed in M, 0x04 fitted vertices appended, 0x10 polygon mesh (always
// set), 0x20 closed in N. A surface type other than 0 draws the fitted vertices in the surface
// densities (the control vertices under SPLFRAME). Selection markers are type + 4 × index with
// type 1 face, 2 edge, 3 vertex and the index from 1.
class OdDbPolygonMesh : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbPolygonMesh)

public:
  OdInt16 mSize() const;
  void setMSize(OdInt16 size);
  OdInt16 nSize() const;
  void setNSize(OdInt16 size);
  bool isNClosed() const;
  // Write gate. Gives the vertex the type (0 simple, 1 control point, 2 fitted; OdError 5 for
  // another) and appends it; a fitted vertex sets flag 0x04 of the mesh.
  void appendVertex(OdDbObjectId& vertexId, OdDbPolygonMeshVertex* vertex, OdInt32 vertexType = 0);
  // Read gate; the vertices in order, erased ones skipped.
  OdDbObjectIteratorPtr vertexIterator() const;
  // The vertex of the id; OdError_NotThatKindOfClass for another object.
  OdSmartPtr<OdDbPolygonMeshVertex> openVertex(const OdDbObjectId& vertexId,
                                               OdDb::OpenMode mode) const;

  bool isPlanar() const override;
  // Planarity 0 and 146.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;
  // The cells as OdDbFace entities (cells that touch filler points are skipped); 147 for fewer
  // than two rows or columns.
  OdResult explodeGeometry(OdRxObjectPtrArray& entities) const override;

  void handleClose() override;
  // The entity's groups, then the vertex sequence up to the SEQEND.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  // The entity's groups, then the vertices and the SEQEND.
  void writeDxf(OdDbDxfFiler* filer) const override;
  // Flags, surface type, M and N counts, M and N densities (six BS), then the vertices.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbPolygonMesh(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // One mesh primitive with the face and edge markers; the faces of filler points hidden.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // Every vertex by the matrix.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                               const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                               OdDbSubentityPathArray& paths,
                               const OdDbObjectIdArray* nestingPath) const override;
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
};
using OdDbPolygonMeshPtr = OdSmartPtr<OdDbPolygonMesh>;

class OdGeCircArc2d;
class OdGeCircArc3d;

class OdGePoint2d;

// The signed area between the arc of the bulge from start to end and its chord: positive for a
// counter-clockwise arc, 0 for a bulge of exactly 0.
double bulgeSegmentArea(const OdGePoint2d& start, const OdGePoint2d& end, double bulge);

class OdGeLineSeg2d;
class OdGeLineSeg3d;
class OdGePoint2d;

// The lightweight polyline: a planar chain of 2D vertices in the plane of its normal at an
// elevation, each segment straight or a circular arc given by its bulge, with start and end
// widths per segment (the constant width where none is stored), a thickness, a closed flag, a
// linetype-generation flag and an identifier per vertex. Index errors throw OdError 28.
class OdDbPolyline : public OdDbCurve {
  OD_DB_DECLARE_CLASS(OdDbPolyline)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbCurve)

public:
  // What segmentType answers.
  enum SegType : OdInt32 {
    kLine = 0,
    kArc = 1,
    kCoincident = 2, // both ends within the global tolerance
    kPoint = 3,      // no following vertex
    kEmpty = 4,      // index beyond the vertices
  };

  OdUInt32 numVerts() const;
  void getPointAt(OdUInt32 index, OdGePoint2d& point) const;
  // (x, y, elevation) taken from the plane of the normal to world coordinates.
  void getPointAt(OdUInt32 index, OdGePoint3d& point) const;
  void setPointAt(OdUInt32 index, const OdGePoint2d& point);
  // 0 where no bulge is stored.
  double getBulgeAt(OdUInt32 index) const;
  void setBulgeAt(OdUInt32 index, double bulge);
  // (constantWidth, constantWidth) where no pair is stored.
  void getWidthsAt(OdUInt32 index, double& startWidth, double& endWidth) const;
  void setWidthsAt(OdUInt32 index, double startWidth, double endWidth);
  OdInt32 getVertexIdentifierAt(OdUInt32 index) const;
  void setVertexIdentifierAt(OdUInt32 index, OdInt32 identifier);
  double getConstantWidth() const;
  // A negative width throws 5; otherwise the per-vertex widths are dropped.
  void setConstantWidth(double width);
  double elevation() const;
  void setElevation(double elevation);
  double thickness() const;
  void setThickness(double thickness);
  OdGeVector3d normal() const;
  // A vector not longer than the global tolerance throws 5; stored divided by its length.
  void setNormal(const OdGeVector3d& normal);
  bool hasPlinegen() const;
  void setPlinegen(bool plinegen);
  void setClosed(bool closed);
  // Any stored bulge that is not exactly 0.
  bool hasBulges() const;
  // Any stored width pair with a start or end that is not exactly 0.
  bool hasWidth() const;
  // Inserts a vertex at index (<= numVerts). Missing bulges pad with 0, widths with the constant
  // width, identifiers with 0; negative widths are stored as 0.
  void addVertexAt(OdUInt32 index, const OdGePoint2d& point, double bulge = 0.0,
                   double startWidth = -1.0, double endWidth = -1.0, OdInt32 vertexId = 0);
  void removeVertexAt(OdUInt32 index);
  SegType segmentType(OdUInt32 index) const;
  // The segment that starts at the index: 28 when there is no following vertex.
  void getLineSegAt(OdUInt32 index, OdGeLineSeg2d& segment) const;
  void getLineSegAt(OdUInt32 index, OdGeLineSeg3d& segment) const;
  // As getLineSegAt; a bulge within ±1e-10 throws 5.
  void getArcSegAt(OdUInt32 index, OdGeCircArc2d& arc) const;
  void getArcSegAt(OdUInt32 index, OdGeCircArc3d& arc) const;

  // The segments as lines and arcs (the explode drawer of polylines).
  OdResult explodeGeometry(OdRxObjectPtrArray& entities) const override;

  // The closed flag.
  bool isClosed() const override;
  bool isPeriodic() const override;
  bool isPlanar() const override;

protected:
  explicit OdDbPolyline(OdDbObjectImpl* impl) noexcept : OdDbCurve(impl) {}

  // Fill never when the context's database has FILLMODE 0, else always; the fill plane is the
  // normal while the polyline view is drawn.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
};
using OdDbPolylinePtr = OdSmartPtr<OdDbPolyline>;
