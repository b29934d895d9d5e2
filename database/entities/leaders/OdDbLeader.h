#pragma once
// Leaders ("AcDbLeader", DXF "LEADER"): a straight or spline path of vertices from an arrowhead
// at the first vertex to an annotation (a multi-line text, a tolerance frame or a block
// reference) at the last one, sized by a dimension style and the leader's own overrides. An
// annotative leader keeps its vertices, offsets, x direction and hook side once per annotation
// scale; its own copy is the default data.

#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEvalWatcherPE.h"

class OdCmColor;
class OdGePlane;
class OdGePoint3d;
class OdGeVector3d;

class OdDbLeader : public OdDbCurve {
  OD_DB_DECLARE_CLASS(OdDbLeader)

public:
  // Entity flag 4 (compound object) besides the entity's own.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

  // A new or modified leader without a style takes the current one; a modified leader gets the
  // DIMSCALE override 1 when its effective DIMSCALE is 0 and derives its hook-line flag again.
  void handleClose() override;

  // DWG: the leader's fields with their release gates (annotation offset above R13; the R13/R14
  // sizes and colour; annotation sizes up to 2007 or outside files). The hook-line flag is
  // derived again after reading.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: 100 "AcDbLeader", 3, 71-75, 40, 41, 76, 10 per vertex (with the hook point before the
  // last one when there is a hook line), 77, 340, 211, 210, 212, 213. Reading drops the hook
  // point again and projects the vertices onto the plane; no vertex gives 147.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

  // Notifications of the annotation: erasing detaches the leader, unerasing attaches it again;
  // a modification asks the class's OdDbEvalWatcherPE to bring the path up to date.
  void onErased(const OdDbObject* object, bool erasing = true) override;
  void onModified(const OdDbObject* object) override;

  // The plane through the plane origin with the leader's normal; planar.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  // Curve queries over the path.
  OdResult getStartParam(double& startParam) const override;
  OdResult getEndParam(double& endParam) const override;
  OdResult getStartPoint(OdGePoint3d& startPoint) const override;
  OdResult getEndPoint(OdGePoint3d& endPoint) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  using OdDbCurve::getFirstDeriv;
  using OdDbCurve::getSecondDeriv;
  OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const override;

  OdGeVector3d normal() const;
  // The vertices of the current data.
  int numVertices() const;
  // Projects the point onto the plane; false (nothing changed) when it equals the last vertex.
  bool appendVertex(const OdGePoint3d& point);
  // Nothing when there is no vertex.
  void removeLastVertex();
  // OdError 28 when there is no vertex.
  OdGePoint3d firstVertex() const;
  OdGePoint3d lastVertex() const;
  // OdError 28 for an index outside the vertices.
  OdGePoint3d vertexAt(int index) const;
  // OdError 28 for an index outside the vertices; projects the point onto the plane; false
  // (nothing changed) when it equals a neighbour.
  bool setVertexAt(int index, const OdGePoint3d& point);

  // Enabled, a non-zero DIMASZ, two vertices and DIMSCALE x DIMASZ at most half the first
  // segment.
  bool hasArrowHead() const;
  void enableArrowHead();
  void disableArrowHead();
  bool hasHookLine() const;
  bool isHookLineOnXDir() const;
  void setToSplineLeader();
  void setToStraightLeader();
  bool isSplined() const;

  OdDbObjectId dimensionStyle() const;
  // Stores the id; no reactor, no recompute.
  void setDimensionStyle(const OdDbObjectId& styleId);

  // Detaches the annotation in use, then attaches the multi-line text, tolerance frame or block
  // reference (the leader becomes its persistent reactor). OdError 5 for an id that does not
  // open or an entity of another class (after the detach); 28 attaching a block reference to a
  // leader without vertices.
  void attachAnnotation(const OdDbObjectId& annotationId);
  // Attaches, then sets the x direction (as given), the hook side and the annotation's size;
  // the path is not recomputed.
  void attachAnnotation(const OdDbObjectId& annotationId, const OdGeVector3d& xDirection,
                        double width, double height, bool hookOnXDir);
  void detachAnnotation();
  OdDbObjectId annotationId() const;
  OdGeVector3d annotationXDirection() const;
  OdGeVector3d annotationOffset() const;
  void setAnnotationOffset(const OdGeVector3d& offset);

  // Effective dimension variables: the leader's override, else its style's value.
  double dimasz() const;
  OdCmColor dimclrd() const;
  double dimgap() const;
  OdDb::LineWeight dimlwd() const;
  OdDbObjectId dimldrblk() const;
  bool dimsah() const;
  double dimscale() const;
  OdInt16 dimtad() const;
  OdDbObjectId dimtxsty() const;
  double dimtxt() const;
  // Overrides, checked unless the leader is being undone: "Dimasz" below 0, "Dimlwd" outside
  // the line weights, "Dimscale" below 0, "Dimtad" outside 0-4, "Dimtxt" not above 0.
  void setDimasz(double value);
  void setDimclrd(const OdCmColor& value);
  void setDimgap(double value);
  // Finds or makes the arrow block of the name in the leader's database.
  void setDimldrblk(const OdString& name);
  void setDimldrblk(const OdDbObjectId& blockId);
  void setDimlwd(OdDb::LineWeight value);
  void setDimsah(bool value);
  void setDimscale(double value);
  void setDimtad(OdInt16 value);
  void setDimtxsty(const OdDbObjectId& value);
  void setDimtxt(double value);

  // 4 without an annotation; else the current data recomputed from the annotation.
  OdResult updateFromAnnotation();
  // Moves the current data's vertices onto the plane and keeps its origin and normal.
  void setPlane(const OdGePlane& plane);

  // The dimension style link, then the annotation link and the arrow block.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbLeader(OdDbObjectImpl* impl) noexcept : OdDbCurve(impl) {}

  // The database's current dimension style.
  void subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) override;
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                               const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                               OdDbSubentityPathArray& paths,
                               const OdDbObjectIdArray* nestingPath) const override;
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
};
using OdDbLeaderPtr = OdSmartPtr<OdDbLeader>;

// The leader's annotation watcher: brings the leader's path up to date from its annotation.
class OdDbLeaderWatcherPE : public OdDbEvalWatcherPE {
public:
  // OdError 63 when the watcher is no leader.
  void modified(OdDbObject* watcher, const OdDbObject* watched) override;
};

// Attach the leader's watcher to OdDbLeader as its OdDbEvalWatcherPE, and detach it again.
void oddbAttachLeaderWatcher();
void oddbDetachLeaderWatcher();
