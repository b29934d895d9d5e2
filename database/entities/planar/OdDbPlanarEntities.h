#pragma once
// Point, face, solid, trace and shape entities, tolerances, multilines and hatches.

#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/planar/OdDbMline.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdCmColor;
class OdGeCurve2d;
using OdGePoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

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

// Filled four-corner figures, optionally extruded by a thickness along their normal. The corners
// are kept in world coordinates and filed in the coordinate system of the normal with one
// elevation. The outline runs through corners 1, 2, 4 and 3: corner 4 on corner 3 gives a
// triangle with a repeated vertex, corner 4 on corner 1 the triangle of corners 1 to 3.
class OdDbSolid : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbSolid)

public:
  // The corner at index 0 to 3 in world coordinates; OdError 28 for another index.
  void getPointAt(OdUInt16 index, OdGePoint3d& point) const;
  void setPointAt(OdUInt16 index, const OdGePoint3d& point);
  // The corner in the coordinate system of the normal; OdError 28 for another index.
  void getOcsPointAt(OdUInt16 index, OdGePoint3d& point) const;
  double thickness() const;
  void setThickness(double thickness);
  OdGeVector3d normal() const;
  // The vector is stored divided by its length; a zero vector throws 5.
  void setNormal(const OdGeVector3d& normal);

  // false: the class reports no plane of its own, though getPlane answers.
  bool isPlanar() const override;
  // The plane through the first corner with the normal; planarity 1.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbSolid(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // One shell: flat, or extruded by the thickness (see OdDbTraceImpl::draw).
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // Any matrix: the normal and thickness as a planar entity's, the corners as points.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // 4.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  // Edges 1 to 4 only; 5 for another type or marker.
  OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                               const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                               OdDbSubentityPathArray& paths,
                               const OdDbObjectIdArray* nestingPath) const override;
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
};
using OdDbSolidPtr = OdSmartPtr<OdDbSolid>;

class OdDbTrace : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbTrace)

public:
  // The corner at index 0 to 3 in world coordinates; OdError 28 for another index.
  void getPointAt(OdUInt16 index, OdGePoint3d& point) const;
  void setPointAt(OdUInt16 index, const OdGePoint3d& point);
  // The corner in the coordinate system of the normal; OdError 28 for another index.
  void getOcsPointAt(OdUInt16 index, OdGePoint3d& point) const;
  double thickness() const;
  void setThickness(double thickness);
  OdGeVector3d normal() const;
  // The vector is stored divided by its length; a zero vector throws 5.
  void setNormal(const OdGeVector3d& normal);

  // true.
  bool isPlanar() const override;
  // The plane through the first corner with the normal; planarity 1.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbTrace(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // One shell: flat, or extruded by the thickness (see OdDbTraceImpl::draw).
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // Any matrix: the normal and thickness as a planar entity's, the corners as points.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // 4.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  // Edges 1 to 4 only; 5 for another type or marker.
  OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                               const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                               OdDbSubentityPathArray& paths,
                               const OdDbObjectIdArray* nestingPath) const override;
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
};
using OdDbTracePtr = OdSmartPtr<OdDbTrace>;
// One shape of a shape file, placed like a text character: the shape file is a text style
// record, the shape is named by its number in that file and, for filing, by its name. The
// position is kept in the coordinate system of the normal.
class OdDbShape : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbShape)

public:
  // In world coordinates.
  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  double size() const;
  void setSize(double size);
  // Radians.
  double rotation() const;
  void setRotation(double rotation);
  // A negative factor mirrors the shape.
  double widthFactor() const;
  void setWidthFactor(double widthFactor);
  double oblique() const;
  void setOblique(double oblique);
  double thickness() const;
  void setThickness(double thickness);
  OdGeVector3d normal() const;
  // The vector is stored divided by its length; a zero vector throws 5.
  void setNormal(const OdGeVector3d& normal);
  // 0: not set. Setting the number forgets the name.
  OdUInt16 shapeNumber() const;
  void setShapeNumber(OdUInt16 shapeNumber);
  // The text style record of the shape file.
  OdDbObjectId styleId() const;
  void setStyleId(const OdDbObjectId& styleId);
  // The name of the number in the style's shape file, looked up once and kept.
  OdString name() const;
  // The number of the name in the style's shape file, else in the first text style of the
  // drawing whose shape file has it (that style becomes the shape's); 128 when none has it (the
  // number is then 0).
  OdResult setName(const OdString& name);

  bool isPlanar() const override;
  // The plane through the position with the normal; planarity 1.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // A shape without a name is left out of DXF files with a warning to the host.
  void writeDxf(OdDbDxfFiler* filer) const override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbShape(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // Through the drawing context's shape drawing, when the style's shape file is loaded.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // Any matrix: rotation, oblique, size and width follow the shape's transformed axes.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // 4.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbShapePtr = OdSmartPtr<OdDbShape>;

// A planar fill of the area its boundary loops enclose: a pattern of dashed line families, a
// solid fill, or a gradient (kept as a solid fill). Readers need the hatch open for read (61),
// setters open for write (62).
class OdDbHatch : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbHatch)

public:
  // Rebuilds the hatch from the R14 round-trip data ("ACAD" extended data) of the block
  // reference it was written as (see OdDbHatchImpl::restoreFromBlockReferenceXData).
  virtual bool rebuildFromR14Data(const OdResBuf* xdata, const OdDbEntity* reference);
  // Before AC1018 a gradient keeps its round-trip record; up to AC1013 a block reference that
  // takes the hatch's place (see OdDbHatchImpl::convertToOlderRelease).
  void convertForSave(OdDb::DwgVersion version, OdSmartPtr<OdDbObject>& replacement,
                      OdDbObjectId& replacementId, bool& exchangeXData) override;

  // The hatch object type is 1.
  virtual bool isGradient() const;
  // The hatch object type is 0.
  virtual bool isHatch() const;
  // The area of the loops (see OdDbHatchImpl::getArea), or what an OdDbHatchPE extension of the
  // class answers.
  virtual OdResult getArea(double& area) const;

  // 1 makes a gradient: a solid fill of the predefined pattern "SOLID"; any other value a hatch,
  // changing nothing else.
  void setHatchObjectType(OdInt32 type);
  // The plane's normal, stored as given; a zero vector is OdError 5.
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  // 0 normal, 1 outer, 2 ignore; not checked.
  void setHatchStyle(OdInt32 style);
  // The pattern (type and name, "SOLID" for a solid fill) and the boundary loops, each a type
  // and its edges in the hatch plane (copied in and out). A ",_I" or ",_O" name suffix sets the
  // hatch style 2 or 1; "SOLID" needs type 1 (OdError 5). A new pattern that is no solid fill
  // loads its lines from the pattern manager of the database's host (OdError 122 without a
  // database), or the user-defined family for type 0; OdError 303 when none are found.
  OdString patternName() const;
  void setPattern(OdInt32 patternType, const OdString& name);
  bool isSolidFill() const;
  OdInt32 patternType() const;
  // The angle, scale (also the spacing of user-defined lines) and double flag of the pattern. A
  // solid fill refuses the setters with OdError 4 (the spacing with 5; the double flag needs a
  // user-defined pattern first, else 5). An unchanged value needs no write access; a changed one
  // loads the lines again.
  double patternAngle() const;
  void setPatternAngle(double angle);
  double patternScale() const;
  void setPatternScale(double scale);
  double patternSpace() const;
  void setPatternSpace(double space);
  bool patternDouble() const;
  void setPatternDouble(bool isDouble);
  // One placed pattern line, loaded first when needed (OdError 4 for a solid fill,
  // OdError_InvalidIndex for no line).
  void getPatternDefinitionAt(OdInt32 index, double& angle, double& baseX, double& baseY,
                              double& offsetX, double& offsetY, OdGeDoubleArray& dashes) const;
  OdInt32 numLoops() const;
  // Loop indexes outside 0 .. numLoops() - 1 are OdError_InvalidIndex.
  OdInt32 loopTypeAt(OdInt32 index) const;
  // The edges of an edge loop, still owned by the hatch (OdError 4 for a polyline loop).
  void getLoopAt(OdInt32 index, OdArray<OdGeCurve2d*>& edges) const;
  // The vertices and bulges of a polyline loop (OdError 4 for an edge loop).
  void getLoopAt(OdInt32 index, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const;
  // A loop of edges (OdError 4 for a type with the polyline bit 2). The hatch takes the curves:
  // it keeps copies and deletes the passed ones, which the caller allocated with new. A solid
  // fill chains them first (OdError 5 when they do not close).
  void appendLoop(OdInt32 loopType, const OdArray<OdGeCurve2d*>& edges);
  // A closed polyline loop (OdError 4 without the polyline bit, OdError_InvalidIndex without
  // vertices); a last vertex equal to the first is dropped.
  void appendLoop(OdInt32 loopType, const OdGePoint2dArray& vertices,
                  const OdGeDoubleArray& bulges);
  // The same, inserted before `index` (0 up to numLoops()).
  void insertLoopAt(OdInt32 index, OdInt32 loopType, const OdGePoint2dArray& vertices,
                    const OdGeDoubleArray& bulges);
  // A loop made from boundary objects in the hatch plane; an associative hatch keeps their ids
  // and becomes a persistent reactor of each (OdError 5 for a polyline type or no edge).
  void appendLoop(OdInt32 loopType, const OdDbObjectIdArray& objectIds);
  // OdError 4 without loops, OdError_InvalidIndex for an index out of range.
  void removeLoopAt(OdInt32 index);
  bool associative() const;
  // Off: the boundary objects lose the hatch as reactor and the loops their ids.
  void setAssociative(bool associative);
  // One edge subentity path for a pattern dash marker: 5 for a solid fill, 189 for another
  // type, 28 for a marker outside 1 .. evaluatedSegmentCount().
  OdResult subentityPathsAtMarker(OdDb::SubentType type, OdGsMarker marker,
                                  const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                                  OdDbSubentityPathArray& paths,
                                  const OdDbObjectIdArray* insertStack = nullptr) const;
  // A new associative hatch becomes a reactor of its boundary objects; one whose object cannot
  // be opened stops being associative.
  void handleClose() override;
  // A copy cloned without all its boundary objects stops being associative.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;

  // Gradient settings, for gradients only (OdError 4): the name picks the shape ("LINEAR",
  // "CYLINDER", ... with an optional "INV" prefix), the angle is the pattern angle.
  void setGradientName(const OdString& name);
  // The name only (the type is not looked at).
  void setGradient(OdInt32 type, const OdString& name);
  void setGradientAngle(double angle);
  // Exactly two colours at the positions 0 and 1: fewer, or other positions, OdError 5; more
  // OdError 3; then a hatch that is no gradient OdError 4.
  void setGradientColors(OdUInt32 count, const OdCmColor* colors, const double* values);
  // The gradient's name and its colours with their positions, as set (empty for a hatch).
  OdString gradientName() const;
  void getGradientColors(OdArray<OdCmColor>& colors, OdGeDoubleArray& values) const;
  // The colour of "HATCHBACKGROUNDCOLOR" extended data (1071, then optional 1000 colour and
  // book names), else a colour of method none.
  OdCmColor backgroundColor() const;
  // The number of pattern dashes of the hatch's evaluation (0 for a solid fill), evaluating first
  // when its cache is not valid: at the last drawing's pixel size, or at 0 for a hatch never
  // drawn; MAXHATCHDENSITY of the database's host is the limit (100000 without a database).
  OdUInt32 evaluatedSegmentCount() const;

  // Lines for the pattern dashes, solids of 3 or 4 corners for the fill (gradients too, in the
  // hatch's colour): 153 when nothing came out.
  OdResult explodeGeometry(OdRxObjectPtrArray& entities) const override;

  bool isPlanar() const override;
  // The plane at the elevation along the normal; planarity 1.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  // DWG and DXF records of every release from R14 on (the gradient fields from 2004 on, spline
  // fit data from 2010 on).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

  // The marker of an edge subentity, the index of a pattern dash (1 up to
  // evaluatedSegmentCount), appended to markers: 5 for a solid fill, 28 for an index out of
  // range, 189 for a path of another type.
  OdResult gsMarkersOfSubentity(const OdDbSubentityPath& path, OdGsMarkerArray& markers) const;
  // The dash of an edge subentity of a pattern hatch as a new line in world coordinates; null
  // for anything else.
  OdSmartPtr<OdDbEntity> subentityCopy(const OdDbSubentityPath& path) const;

protected:
  explicit OdDbHatch(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // Extents drawing (regeneration type 7): the loops as polygons. Otherwise nothing while the
  // database's FILLMODE is 0 (drawn); an annotative hatch asks for viewport drawing (false);
  // any other is drawn here, under the hatch's object lock.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // gsMarkersOfSubentity.
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
  // subentityCopy.
  OdSmartPtr<OdDbEntity> subSubentityAsEntity(const OdDbSubentityPath& path) const override;
  // The box of the loops in the plane, placed in the world.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // 137 for a matrix that is not a similarity; the extended data moves when the hatch did.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // As explodeGeometry.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbHatchPtr = OdSmartPtr<OdDbHatch>;

// The class "OdDbHatchPE" (parent OdRxObject, no constructor; OdDbHatchPE.h): 312 when
// registered already, 254 on removal when not registered.
void oddbRegisterHatchPEClass();
void oddbUnregisterHatchPEClass();
