#pragma once
// OdDbEntity: the base of every entity of a drawing. Its common data lives in OdDbEntityImpl:
// colour and colour-book colour, transparency, layer, linetype and its scale, lineweight, plot
// style, material and material mapper, visual styles, visibility and shadow flags, stored
// graphics. The entity files that data first in DWG and DXF, audits it, hands it to the
// vectoriser as traits, and offers the geometric and editing operations every entity has.
//
// Each public operation forwards unchanged to its sub* operation; entity classes override only
// the sub* operations. Getters pass the read gate (61), setters the write gate (62); setters
// return refusals (286, 447, 28) and throw for what is missing (122, 40, 26, 37, 63).
//
// OdDbCurve: the base of curves.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/SharedPtr.h"

class OdCmColor;
class OdDbBlockTableRecord;
class OdCmPackedColor;
class OdCmPackedTransparency;
class OdDbEntityImpl;
class OdDbGripInfo;
class OdGeExtents3d;
class OdGeMatrix3d;
class OdGePlane;
class OdGeVector3d;
class OdGiViewportDraw;
struct OdGiMapper;

namespace OdDb {
// The snap modes an entity gives points for (the snapping code's numbers).
enum OsnapMode : OdInt32 {
  kOsnapEnd = 1,
  kOsnapMid = 2,
  kOsnapCenter = 3,
  kOsnapNode = 4,
  kOsnapQuadrant = 5,
  kOsnapIntersection = 6,
  kOsnapInsertion = 7,
  kOsnapPerpendicular = 8,
  kOsnapTangent = 9,
  kOsnapNear = 10,
};

// Which of the two entities an intersection may extend.
enum Intersect : OdInt32 {
  kIntersectOnBoth = 0,
  kIntersectExtendThis = 1,
  kIntersectExtendOther = 2,
  kIntersectExtendBoth = 3,
};
} // namespace OdDb

using OdGsMarkerArray = OdArray<OdGsMarker, OdMemoryAllocator<OdGsMarker>>;
// Grip-data records (OdDbGripInfo, database/entities/base/OdDbGripPointsPE.h), freed by their
// last holder; the application data of moved grips, one pointer-sized word each.
using OdDbGripDataRecord = OdDbGripInfo;
using OdDbGripDataPtrArray =
    OdArray<SharedOwningPtr<OdDbGripInfo>, OdObjectsAllocator<SharedOwningPtr<OdDbGripInfo>>>;
using OdDbVoidPtrArray = OdArray<OdIntPtr, OdMemoryAllocator<OdIntPtr>>;
using OdRxObjectPtrArray = OdArray<OdRxObjectPtr, OdObjectsAllocator<OdRxObjectPtr>>;

class OdDbEntity : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbEntity)

public:
  // "AcDbEntity" (parent "AcDbObject", DWG version 19, no pseudo-constructor): 312 when
  // registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // --- Common properties (getters: read gate) ---

  // The colour-book entry's colour with its names when the colour id opens as one, else the
  // stored colour without names.
  OdCmColor color() const;
  // The packed colour of the colour-book entry when it opens, else the stored one.
  virtual OdCmPackedColor entityColor() const;
  // The colour index of the stored colour (256 ByLayer, 0 ByBlock, the nearest for a true colour).
  OdUInt16 colorIndex() const;
  // The colour-book entry (an OdDbColor), or null.
  OdDbObjectId colorId() const;
  OdCmPackedTransparency transparency() const;
  // The layer, linetype and material ids resolved to the database's defaults when unset (kept
  // when they are ids of the entity's own database); null without a database.
  OdDbObjectId layerId() const;
  OdDbObjectId linetypeId() const;
  OdDbObjectId materialId() const;
  // The names of the resolved layer and linetype records; empty when they do not open.
  OdString layer() const;
  OdString linetype() const;
  double linetypeScale() const;
  OdDb::LineWeight lineWeight() const;
  // Empty without a database; "ByLayer" or "ByBlock" for those types in named mode; else the
  // plot-style name of the entity's colour index.
  OdString plotStyleName() const;
  // The type, with the id (resolved to the dictionary's default when null) for type 3.
  OdDb::PlotStyleNameType getPlotStyleNameId(OdDbObjectId& plotStyleNameId) const;
  // Visual style (0), face style (1) or edge style (2); null for any other kind.
  OdDbObjectId visualStyleId(OdInt32 kind) const;
  // The mapper kept in the extended data (loaded the first time and cached); null for none.
  virtual const OdGiMapper* materialMapper() const;
  virtual bool isInvisible() const;
  // 0 visible, 1 invisible.
  OdDb::Visibility visibility() const;
  // true while shadow bit 1 (A) or bit 0 (B) is clear.
  virtual bool getOptionA() const;
  virtual bool getOptionB() const;

  // --- Common properties (setters: write gate; doSubents hands the value to sub-entities) ---

  // The colour's packed value; a named colour binds its colour-book entry of the database's
  // "ACAD_COLOR" (made for a true colour when missing), any other drops the entry.
  virtual OdResult setColor(const OdCmColor& color, bool doSubents = true);
  // The colour of the index; drops the colour-book entry.
  virtual OdResult setColorIndex(OdUInt16 colorIndex, bool doSubents = true);
  // An OdDbColor's id (its colour becomes the entity's; 63 for another class) or null.
  virtual OdResult setColorObjectId(const OdDbObjectId& colorId, bool doSubents = true);
  virtual OdResult setTransparency(const OdCmPackedTransparency& transparency,
                                   bool doSubents = true);
  // 286 in colour-dependent mode; the id is kept only for type 3.
  virtual OdResult setPlotStyleName(OdDb::PlotStyleNameType type,
                                    const OdDbObjectId& plotStyleNameId = OdDbObjectId(),
                                    bool doSubents = true);
  // 122 without a database, 286 in colour-dependent mode. A name of the "ACAD_PLOTSTYLENAME"
  // dictionary (made when missing) gives type 3; else "ByLayer" and "ByBlock" (any case) their
  // types; any other name a new place-holder entry.
  virtual OdResult setPlotStyleByName(const OdString& name, bool doSubents = true);
  // 447, before the write gate, when the current or the new layer is hidden (its name starts
  // with "*") and hidden layers are not allowed.
  virtual OdResult setLayerId(const OdDbObjectId& layerId, bool doSubents = true,
                              bool allowHiddenLayer = false);
  // 122 without a database, 26 for a name the layer table lacks.
  virtual OdResult setLayerByName(const OdString& name, bool doSubents = true,
                                  bool allowHiddenLayer = false);
  virtual OdResult setLinetypeId(const OdDbObjectId& linetypeId, bool doSubents = true);
  // 122 without a database, 37 for a name the linetype table lacks.
  virtual OdResult setLinetypeByName(const OdString& name, bool doSubents = true);
  // A null id makes the material ByLayer, any other explicit.
  virtual OdResult setMaterialId(const OdDbObjectId& materialId, bool doSubents = true);
  // 122 without a database, 37 for a name the "ACAD_MATERIAL" dictionary lacks.
  virtual OdResult setMaterialByName(const OdString& name, bool doSubents = true);
  // 28 for a kind outside 0..2.
  virtual OdResult setVisualStyleId(const OdDbObjectId& visualStyleId, OdInt32 kind,
                                    bool doSubents = true);
  // Kept in the extended data of "ACAD_MATERIAL_MAPPER" (and "ACAD_MATERIAL_MAPPER_2" when the
  // tilings differ); null removes both.
  virtual OdResult setMaterialMapper(const OdGiMapper* mapper, bool doSubents = true);
  // Stored as given: the audit repairs a negative scale. 5 (nothing changed) for a value that is
  // not finite.
  virtual OdResult setLinetypeScale(double scale, bool doSubents = true);
  // Invisible for 1, visible for every other value (through subSetVisibility).
  OdResult setVisibility(OdDb::Visibility visibility, bool doSubents = true);
  virtual OdResult setLineWeight(OdDb::LineWeight lineWeight, bool doSubents = true);
  virtual void setOptionA(bool on);
  virtual void setOptionB(bool on);
  // The source's database (when it has one), layer, colour, colour-book entry, transparency,
  // linetype scale, lineweight, linetype (an unset one as the explicit ByLayer linetype), plot
  // style, flags, material and thickness.
  void setPropertiesFrom(const OdDbEntity* source, bool doSubents = true);
  // The database's current layer, linetype, material, colour, linetype scale, lineweight, plot
  // style and shadows; visible. 122 when neither the entity nor the argument has a database, 40
  // when they differ. subSetDatabaseDefaults runs last.
  void setDatabaseDefaults(OdDbDatabase* database = nullptr, bool doSubents = true);

  // --- Drawing ---

  // Draws the stored graphics through the class's OdDbEntityWithGrDataPE; true without one.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // The extents of what the entity draws (211 when it draws nothing).
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  // Highlights (or stops) the entity, or the part the path names, in its graphics model.
  void highlight(bool highlightOn = true, const OdDbSubentityPath* subentityPath = nullptr,
                 bool highlightAll = false) const;
  // Draws the entity into the world draw as its own world draw does.
  void forwardWorldDraw(OdGiWorldDraw* draw) const;

  // --- Geometry and editing: each forwards to its sub* operation ---

  virtual bool queryDefaultTrue() const;
  virtual bool isPlanar() const;
  // 4 and the arguments untouched by default.
  virtual OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const;
  OdResult transformBy(const OdGeMatrix3d& transform);
  OdResult getTransformedCopy(const OdGeMatrix3d& transform, OdSmartPtr<OdDbEntity>& copy) const;
  OdResult explode(OdRxObjectPtrArray& entities) const;
  // explode, then each piece appended to the block in order (its id to `ids` when given);
  // nothing is appended when explode fails, whose result is returned.
  virtual OdResult explodeToBlock(OdDbBlockTableRecord* block, OdDbObjectIdArray* ids = nullptr);
  // The entity drawn into a geometry explode drawer: its primitives as new entities.
  virtual OdResult explodeGeometry(OdRxObjectPtrArray& entities) const;
  // As explodeToBlock, with explodeGeometry.
  virtual OdResult explodeGeometryToBlock(OdDbBlockTableRecord* block,
                                          OdDbObjectIdArray* ids = nullptr);
  void listProperties() const;
  OdResult getOsnapPoints(OdDb::OsnapMode snapMode, OdGsMarker selectionMarker,
                          const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                          const OdGeMatrix3d& worldToEye, OdGePoint3dArray& snapPoints,
                          const OdGeMatrix3d& insertionTransform) const;
  OdResult getOsnapPointsWithTransform(OdDb::OsnapMode snapMode, OdGsMarker selectionMarker,
                                       const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                                       const OdGeMatrix3d& worldToEye,
                                       OdGePoint3dArray& snapPoints) const;
  bool isContentSnappable() const;
  OdResult getGripPointsWithInfo(OdDbGripDataPtrArray& grips, double viewUnitSize, OdInt32 gripSize,
                                 const OdGeVector3d& viewDirection, OdInt32 flags) const;
  OdResult getGripPoints(OdGePoint3dArray& gripPoints) const;
  OdResult moveGripPointsWithInfo(const OdDbVoidPtrArray& grips, const OdGeVector3d& offset,
                                  OdInt32 flags);
  OdResult moveGripPointsAt(const OdGeIntArray& indices, const OdGeVector3d& offset);
  OdResult getStretchPoints(OdGePoint3dArray& stretchPoints) const;
  OdResult moveStretchPointsAt(const OdGeIntArray& indices, const OdGeVector3d& offset);
  void gripStatusChanged(OdInt32 status);
  bool cloneForDragging() const;
  bool hideForDragging() const;
  // The transform an entity holding other entities applies to them.
  OdResult subentityQuery20(OdGeMatrix3d& transform) const;
  OdResult intersectWith(const OdDbEntity* other, OdDb::Intersect intersectType,
                         const OdGePlane& projectionPlane, OdGePoint3dArray& points,
                         OdGsMarker thisMarker = 0, OdGsMarker otherMarker = 0) const;
  OdResult intersectWithSimple(const OdDbEntity* other, OdDb::Intersect intersectType,
                               OdGePoint3dArray& points, OdGsMarker thisMarker = 0,
                               OdGsMarker otherMarker = 0) const;
  // Appends the full subentity paths a selection marker stands for.
  OdResult subentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                            const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                            OdDbSubentityPathArray& paths,
                            const OdDbObjectIdArray* nestingPath = nullptr) const;
  OdResult getGsMarkersAtSubentPath(const OdDbSubentityPath& path, OdGsMarkerArray& markers) const;
  OdResult getSubentGripPoints(const OdDbSubentityPath& path, OdDbGripDataPtrArray& grips,
                               double viewUnitSize, OdInt32 gripSize,
                               const OdGeVector3d& viewDirection, OdInt32 flags) const;
  OdResult moveSubentGripPoints(const OdDbSubentityPathArray& paths, const OdDbVoidPtrArray& grips,
                                const OdGeVector3d& offset, OdInt32 flags);
  // The meaning of the arguments of the following queries is fixed by the entity classes that
  // override them; the base answers 4 (the last does nothing).
  OdResult subentityQuery12(const OdDbSubentityPathArray& paths);
  OdResult subentityQuery13(const OdDbSubentityPathArray& paths);
  OdSmartPtr<OdDbEntity> subentityAsEntity(const OdDbSubentityPath& path) const;
  OdResult subentityQuery14(const OdDbSubentityPathArray& paths, const OdGeMatrix3d& transform);
  OdResult subentityQuery23(const OdDbSubentityPath& path, OdGeExtents3d& extents) const;
  OdResult subentityQuery21(const OdDbSubentityPath& path, OdRxClass*& subentityClass) const;
  void subentityQuery22(OdInt32 status, const OdDbSubentityPath& path);
  // Nothing by default.
  virtual void entityHookOneArg(OdRxObject* argument);

  // --- Object operations the entity extends ---

  // The object's copy; then an entity with sub-entities copies the source's (63 for a source
  // that is no entity).
  void copyFromObject(const OdRxObject* source) override;
  // The entity links go to the target (63 for a target that is no entity).
  void handOverDataTo(OdDbObject* newObject) override;
  // The two entities exchange their entity links (63 for another kind of object).
  void swapIdentityWith(const OdDbObjectId& otherId, bool swapXData, bool swapExtDict) override;
  // The object's clone, whose modified flag follows this entity's.
  OdSmartPtr<OdDbObject> subDeepClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;
  OdSmartPtr<OdDbObject> subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const override;
  // Into the entity container of a block record; other owners as the object does.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;
  // A partial-undo record of the entity class carries only its opcode.
  void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) override;
  // The object's audit, then the common entity data (see OdDbEntityImpl::audit).
  void audit(OdAuditInfo* auditInfo) override;

  // --- Filing of the common data (see OdDbEntityFiling.cpp) ---

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // A DXF of release 16 and below holds only entities of DWG object types 1..37.
  void writeDxf(OdDbDxfFiler* filer) const override;
  // A file filer first puts the entity into model space.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The entity's groups are read only when the "AcDbEntity" marker follows.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbEntity(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}

  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  virtual OdResult subGetGeomExtents(OdGeExtents3d& extents) const;
  virtual OdResult subSetVisibility(OdDb::Visibility visibility, bool doSubents);
  virtual void subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents);
  virtual void subHighlight(bool highlightOn, const OdDbSubentityPath* subentityPath,
                            bool highlightAll) const;

  virtual OdResult subTransformBy(const OdGeMatrix3d& transform);
  virtual OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                         OdSmartPtr<OdDbEntity>& copy) const;
  virtual OdResult subExplode(OdRxObjectPtrArray& entities) const;
  virtual void subListProperties() const;
  virtual OdResult subSubentityQuery20(OdGeMatrix3d& transform) const;
  virtual bool subCloneForDragging() const;
  virtual bool subHideForDragging() const;
  virtual void subGripStatusChanged(OdInt32 status);

  // Snap, grip, stretch and intersection defaults: the class's OdDbGripPointsPE or
  // OdDbEntityIntersectionPE with the entity first; 3 without one.
  virtual OdResult subGetOsnapPoints(OdDb::OsnapMode snapMode, OdGsMarker selectionMarker,
                                     const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                                     const OdGeMatrix3d& worldToEye, OdGePoint3dArray& snapPoints,
                                     const OdGeMatrix3d& insertionTransform) const;
  virtual OdResult subGetOsnapPointsWithTransform(OdDb::OsnapMode snapMode,
                                                  OdGsMarker selectionMarker,
                                                  const OdGePoint3d& pickPoint,
                                                  const OdGePoint3d& lastPoint,
                                                  const OdGeMatrix3d& worldToEye,
                                                  OdGePoint3dArray& snapPoints) const;
  // true.
  virtual bool subIsContentSnappable() const;
  virtual OdResult subGetGripPointsWithInfo(OdDbGripDataPtrArray& grips, double viewUnitSize,
                                            OdInt32 gripSize, const OdGeVector3d& viewDirection,
                                            OdInt32 flags) const;
  virtual OdResult subGetGripPoints(OdGePoint3dArray& gripPoints) const;
  virtual OdResult subMoveGripPointsWithInfo(const OdDbVoidPtrArray& grips,
                                             const OdGeVector3d& offset, OdInt32 flags);
  // Without an extension: 5 for no indices, else the entity moved by the offset.
  virtual OdResult subMoveGripPointsAt(const OdGeIntArray& indices, const OdGeVector3d& offset);
  virtual OdResult subGetStretchPoints(OdGePoint3dArray& stretchPoints) const;
  virtual OdResult subMoveStretchPointsAt(const OdGeIntArray& indices, const OdGeVector3d& offset);
  virtual OdResult subIntersectWith(const OdDbEntity* other, OdDb::Intersect intersectType,
                                    const OdGePlane& projectionPlane, OdGePoint3dArray& points,
                                    OdGsMarker thisMarker, OdGsMarker otherMarker) const;
  virtual OdResult subIntersectWithSimple(const OdDbEntity* other, OdDb::Intersect intersectType,
                                          OdGePoint3dArray& points, OdGsMarker thisMarker,
                                          OdGsMarker otherMarker) const;
  virtual OdResult subGetSubentGripPoints(const OdDbSubentityPath& path,
                                          OdDbGripDataPtrArray& grips, double viewUnitSize,
                                          OdInt32 gripSize, const OdGeVector3d& viewDirection,
                                          OdInt32 flags) const;
  virtual OdResult subMoveSubentGripPoints(const OdDbSubentityPathArray& paths,
                                           const OdDbVoidPtrArray& grips,
                                           const OdGeVector3d& offset, OdInt32 flags);

  virtual OdResult subSubentityQuery12(const OdDbSubentityPathArray& paths);
  virtual OdResult subSubentityQuery13(const OdDbSubentityPathArray& paths);
  virtual OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                       const OdGePoint3d& pickPoint,
                                       const OdGeMatrix3d& viewTransform,
                                       OdDbSubentityPathArray& paths,
                                       const OdDbObjectIdArray* nestingPath) const;
  virtual OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                               OdGsMarkerArray& markers) const;
  virtual OdSmartPtr<OdDbEntity> subSubentityAsEntity(const OdDbSubentityPath& path) const;
  virtual OdResult subSubentityQuery14(const OdDbSubentityPathArray& paths,
                                       const OdGeMatrix3d& transform);
  virtual OdResult subSubentityQuery23(const OdDbSubentityPath& path, OdGeExtents3d& extents) const;
  virtual OdResult subSubentityQuery21(const OdDbSubentityPath& path,
                                       OdRxClass*& subentityClass) const;
  virtual void subSubentityQuery22(OdInt32 status, const OdDbSubentityPath& path);

private:
  OdDbEntityImpl* entityImpl() const;
};
using OdDbEntityPtr = OdSmartPtr<OdDbEntity>;

// Replaces an entity that an older release cannot hold by what it draws: no piece erases the
// entity; one piece takes its identity (or is returned, when `replace` is false and the piece is
// new); several go into a new anonymous block "*X" that a block reference with the entity's
// properties inserts, and that reference takes the entity's identity (or is returned). Null when
// the entity was replaced.
OdDbObjectPtr oddbExplodeIntoAnonymousBlock(OdDbEntity* entity, OdDb::DwgVersion version,
                                            bool replace);

class OdGiSubEntityTraits;
// The traits as sub-entity traits (counted); null for null traits or traits of another kind.
OdSmartPtr<OdGiSubEntityTraits> oddbQuerySubEntityTraits(OdGiDrawableTraits* traits);

class OdDbCurve;
class OdDbSpline;
using OdDbEntityPtrArray = OdArray<OdDbEntityPtr, OdObjectsAllocator<OdDbEntityPtr>>;

// The base of every parametrised curve entity. Points and vectors are in world coordinates.
// Operations that no curve class of the engine implements itself (closest point, projection,
// offset, split, extend, conversion to a spline) are forwarded to the class's OdDbCurvePE, the
// curve first; without one they answer 3 and leave their out arguments alone. Out arguments are
// written only on success unless an operation says otherwise.
class OdDbCurve : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbCurve)

public:
  // "AcDbCurve" (parent "AcDbEntity", DWG version 19, no pseudo-constructor).
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // false.
  virtual bool isClosed() const;
  virtual bool isPeriodic() const;
  // Every curve class answers these; the base answers 3.
  virtual OdResult getStartParam(double& startParam) const;
  virtual OdResult getEndParam(double& endParam) const;
  virtual OdResult getStartPoint(OdGePoint3d& startPoint) const;
  virtual OdResult getEndPoint(OdGePoint3d& endPoint) const;
  virtual OdResult getPointAtParam(double param, OdGePoint3d& point) const;
  virtual OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const;
  virtual OdResult getDistAtParam(double param, double& dist) const;
  virtual OdResult getParamAtDist(double dist, double& param) const;
  // getParamAtPoint, then getDistAtParam; the parameter stays in `dist` when the second fails.
  virtual OdResult getDistAtPoint(const OdGePoint3d& point, double& dist) const;
  // getParamAtDist, then getPointAtParam.
  virtual OdResult getPointAtDist(double dist, OdGePoint3d& point) const;
  // getParamAtPoint, then the derivative at that parameter.
  virtual OdResult getFirstDeriv(const OdGePoint3d& point, OdGeVector3d& firstDeriv) const;
  virtual OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const;
  virtual OdResult getSecondDeriv(const OdGePoint3d& point, OdGeVector3d& secondDeriv) const;
  virtual OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const;
  // Forwarded to OdDbCurvePE.
  virtual OdResult getClosestPointTo(const OdGePoint3d& givenPoint, const OdGeVector3d& normal,
                                     OdGePoint3d& pointOnCurve, bool extend = false) const;
  virtual OdResult getClosestPointTo(const OdGePoint3d& givenPoint, OdGePoint3d& pointOnCurve,
                                     bool extend = false) const;
  virtual OdResult getSpline(OdSmartPtr<OdDbSpline>& spline) const;
  virtual OdResult extend(bool extendStart, const OdGePoint3d& toPoint);
  virtual OdResult extend(double newParam);
  // Every curve class answers it; the base answers 3.
  virtual OdResult getArea(double& area) const;
  // Forwarded to OdDbCurvePE.
  virtual OdResult getOrthoProjectedCurve(const OdGePlane& plane,
                                          OdSmartPtr<OdDbCurve>& projectedCurve) const;
  virtual OdResult getProjectedCurve(const OdGePlane& plane, const OdGeVector3d& projectionDir,
                                     OdSmartPtr<OdDbCurve>& projectedCurve) const;
  virtual OdResult getOffsetCurves(double offsetDist, OdDbEntityPtrArray& offsetCurves) const;
  virtual OdResult getOffsetCurvesGivenPlaneNormal(const OdGeVector3d& normal, double offsetDist,
                                                   OdDbEntityPtrArray& offsetCurves) const;
  virtual OdResult getSplitCurves(const OdGePoint3dArray& points,
                                  OdDbEntityPtrArray& curveSegments) const;
  virtual OdResult getSplitCurves(const OdGeDoubleArray& params,
                                  OdDbEntityPtrArray& curveSegments) const;
  // Nothing.
  virtual void reverseCurve();

protected:
  explicit OdDbCurve(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbCurvePtr = OdSmartPtr<OdDbCurve>;
