#pragma once
// Point, face, solid, trace and shape entities, tolerances, multilines and hatches.

#include "database/entities/OdDbEntity.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

// A point: a position with a thickness, a normal and the angle of the x axis of the system it was
// placed in. It draws as the marker of the drawing's point display mode (PDMODE) and size
// (PDSIZE).
class OdDbPoint : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbPoint)

public:
  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  double thickness() const;
  void setThickness(double thickness);
  OdGeVector3d normal() const;
  // The vector is stored divided by its length; a zero vector throws 5.
  void setNormal(const OdGeVector3d& normal);
  // The angle of the x axis, radians, in the plane of the normal.
  double ecsRotation() const;
  void setEcsRotation(double angle);

  bool isPlanar() const override;
  // The plane through the position with the normal; planarity 2.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbPoint(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // A point on the "Defpoints" layer draws on layer "0".
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // The dot for the standard display types with mode 0 (and always on "Defpoints"); false, for
  // the viewport drawing, when the mode asks for a marker.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // The marker, sized by PDSIZE: absolute when positive, else a percentage of the viewport's
  // height (0 as 5 percent).
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbPointPtr = OdSmartPtr<OdDbPoint>;

// A 3D face: four corners in space (a triangle when two coincide), each of the four edges
// (corner i to corner i + 1, corner 3 back to corner 0) visible or not. Corner and edge numbers
// above 3 throw OdError 28.
class OdDbFace : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbFace)

public:
  void getVertexAt(OdUInt16 index, OdGePoint3d& point) const;
  void setVertexAt(OdUInt16 index, const OdGePoint3d& point);
  bool isEdgeVisibleAt(OdUInt16 index) const;
  void makeEdgeVisibleAt(OdUInt16 index);
  void makeEdgeInvisibleAt(OdUInt16 index);

  bool isPlanar() const override;
  // The compressed form (corners as raw and default-compressed doubles) for DWG files from
  // AC1500 on; the corners as points and the flags otherwise.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbFace(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // One 2 × 2 mesh in the "Continuous" linetype; invisible edges hidden unless SPLFRAME is on.
  // An extents calculation only reports the corners.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // Edges (2) and vertices (3) numbered 1 to 4, the marker equal to the number; 5 otherwise.
  OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                               const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                               OdDbSubentityPathArray& paths,
                               const OdDbObjectIdArray* nestingPath) const override;
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
};
using OdDbFacePtr = OdSmartPtr<OdDbFace>;

OD_DB_DECLARE_UNREAD_CLASS(OdDbSolid, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbTrace, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbShape, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbFcf, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbMline, OdDbEntity)
class OdDbHatch : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbHatch)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbEntity)

public:
  // Rebuilds the hatch from the R14 round-trip data ("ACAD" extended data) of the block
  // reference it was written as. Hatches keep no such data yet: false.
  virtual bool rebuildFromR14Data(const OdResBuf* xdata, const OdDbEntity* reference);

protected:
  explicit OdDbHatch(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbHatchPtr = OdSmartPtr<OdDbHatch>;

// The class name "OdDbHatchPE" (parent OdRxObject, no constructor): 312 when registered already,
// 254 on removal when not registered.
void oddbRegisterHatchPEClass();
void oddbUnregisterHatchPEClass();
