#pragma once
// Polylines, meshes and their vertices.

#include "database/entities/OdDbEntity.h"

// "AcDbVertex" (parent "AcDbEntity"), no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbVertex, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDb2dVertex, OdDbVertex)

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

class OdDbPolygonMeshVertex : public OdDbVertex {
  OD_DB_DECLARE_CLASS(OdDbPolygonMeshVertex)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbVertex)

public:
  // A mesh vertex is never erased on its own: 116.
  OdResult handleErase(bool erasing) override;

protected:
  explicit OdDbPolygonMeshVertex(OdDbObjectImpl* impl) noexcept : OdDbVertex(impl) {}
};
using OdDbPolygonMeshVertexPtr = OdSmartPtr<OdDbPolygonMeshVertex>;

OD_DB_DECLARE_UNREAD_CLASS(OdDbPolyFaceMeshVertex, OdDbVertex)
OD_DB_DECLARE_UNREAD_CLASS(OdDbFaceRecord, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDb2dPolyline, OdDbCurve)
OD_DB_DECLARE_UNREAD_CLASS(OdDb3dPolyline, OdDbCurve)
OD_DB_DECLARE_UNREAD_CLASS(OdDbPolyFaceMesh, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbPolygonMesh, OdDbEntity)
class OdGeCircArc2d;
class OdGeCircArc3d;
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
