#pragma once
// Entities defined by a solid-modeler body: regions, 3D solids and bodies. Their data lives in the
// shared implementation (OdDbModelerGeometryImpl.h), which hands the geometric work to the body
// (OdModelerGeometry.h).

#include "database/entities/base/OdDbEntity.h"
#include "database/entities/solids/OdModelerGeometry.h"

class OdDbCurve;
struct OdDbLoftParams;
struct OdDbRevolveParams;
struct OdDbSweepParams;
struct OdGiMapper;

namespace OdDb {
// Boolean operations between solid-model entities.
enum BoolOperType : OdInt32 { kBoolUnite = 0, kBoolIntersect = 1, kBoolSubtract = 2 };
} // namespace OdDb

// What regions, 3D solids and bodies share: the body, the slots that keep the cached wires in
// step with the entity's colour and placement, explode and the subentity copy. Registered classes
// answer for themselves; this base has no descriptor of its own.
class OdDbModelerEntity : public OdDbEntity {
public:
  // The body (made on first need as a raw-data wrapper); read gate.
  OdModelerGeometryPtr modelerGeometry() const;
  // Replaces the body (null empties the entity); what was derived from the old one is dropped.
  // Write gate.
  OdResult setModelerGeometry(OdModelerGeometry* body);
  // Whether the entity holds no body. Read gate.
  bool isNull() const;
  // The body's two-word query; read gate.
  OdModelerWordPair modelerRequestL(OdModelerWord word) const;

  // The cached wires take the new colour and the body drops its own colour attributes; a new
  // material or mapper makes the body drop its own.
  OdResult setColor(const OdCmColor& color, bool doSubents = true) override;
  OdResult setColorIndex(OdUInt16 colorIndex, bool doSubents = true) override;
  OdResult setColorObjectId(const OdDbObjectId& colorId, bool doSubents = true) override;
  OdResult setMaterialId(const OdDbObjectId& materialId, bool doSubents = true) override;
  OdResult setMaterialMapper(const OdGiMapper* mapper, bool doSubents = true) override;

  // Up to R12 the entity is replaced by what it draws; one that draws nothing stays.
  void convertForSave(OdDb::DwgVersion version, OdDbObjectPtr& replacement,
                      OdDbObjectId& replacementId, bool& exchangeXData) override;
  // R12 knows no solid-model entities: one left there is reported as not saved.
  void writeDxf(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbModelerEntity(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // The entity's traits, and sectionable.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // 147 and 137 for degenerate and non-uniform matrices; the extended data follows a transform.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // The body's pieces with the entity's properties.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
  // The face or edge of the path as a new entity.
  OdSmartPtr<OdDbEntity> subSubentityAsEntity(const OdDbSubentityPath& path) const override;
};

// A planar area whose shape is a solid-model body. Without a body the region is null and the
// operations that need one answer 144.
class OdDbRegion : public OdDbModelerEntity {
  OD_DB_DECLARE_CLASS(OdDbRegion)

public:
  // The normal of the region's plane; (0, 0, 1) and the plane's error when there is none.
  OdResult getNormal(OdGeVector3d& normal) const;
  // The boolean operation with another region: 5 for a null region; both are opened for write.
  OdResult booleanOper(OdDb::BoolOperType operation, OdDbRegion* other);
  // Counts the changes of the body.
  OdUInt32 numChanges() const;
  // The body's perimeter; read gate.
  OdResult getPerimeter(double& perimeter) const;

  // Planarity 1; 144 without a body.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  // The entity data, then the modeler data.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // Nothing at all up to AC1009.
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbRegion(OdDbObjectImpl* impl) noexcept : OdDbModelerEntity(impl) {}

  // The edges in standard display, else the shared drawing.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // With planar entities only; 3 otherwise.
  OdResult subIntersectWith(const OdDbEntity* other, OdDb::Intersect intersectType,
                            const OdGePlane& projectionPlane, OdGePoint3dArray& points,
                            OdGsMarker thisMarker, OdGsMarker otherMarker) const override;
  OdResult subIntersectWithSimple(const OdDbEntity* other, OdDb::Intersect intersectType,
                                  OdGePoint3dArray& points, OdGsMarker thisMarker,
                                  OdGsMarker otherMarker) const override;
  OdResult subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                               const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                               OdDbSubentityPathArray& paths,
                               const OdDbObjectIdArray* nestingPath) const override;
  OdResult subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                       OdGsMarkerArray& markers) const override;
};
using OdDbRegionPtr = OdSmartPtr<OdDbRegion>;

// A closed solid ("3DSOLID"): the body, a link to the history object it owns, and the catalogue
// of modeling operations, each checking the open mode and handing the request to the body. The
// body of this engine answers "Not implemented yet" (3) for what it does not carry out.
class OdDb3dSolid : public OdDbModelerEntity {
  OD_DB_DECLARE_CLASS(OdDb3dSolid)

public:
  // Primitives centred at the origin; the history link goes. Write gate.
  void makeBox(double xLength, double yLength, double zLength);
  void makeFrustum(double height, double xRadius, double yRadius, double topXRadius);
  void makeSphere(double radius);
  void makeTorus(double majorRadius, double minorRadius);
  void makeWedge(double xLength, double yLength, double zLength);
  // 5 for a null region or one without a body; 145 for a height within 1e-6 of zero or a taper
  // of pi/2 - 1e-6 or more.
  OdResult extrudeRegion(const OdDbRegion* region, double height, double taperAngle);
  // 5 for a null region or one without a body.
  OdResult revolveRegion(const OdDbRegion* region, const OdGePoint3d& axisPoint,
                         const OdGeVector3d& axisDirection, double angle);
  // The boolean with another solid-model entity: 5 for null; both are opened for write.
  OdResult combineWith(OdDb::BoolOperType operation, OdDbEntity* other);
  // 5 for a null region, one without a body or a null path.
  OdResult extrudeRegionAlongPath(const OdDbRegion* region, const OdDbCurve* path,
                                  double taperAngle);
  // 5 for null.
  OdResult modelerRequestA(OdRxObject* object);
  // The region slot of the body; read gate.
  OdResult regionQueryA(OdModelerWord word) const;
  OdResult modelerRequestB(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                           OdModelerWord word4) const;
  OdResult modelerRequestC(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                           OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                           OdModelerWord word7, OdModelerWord word8) const;
  OdResult modelerRequestD(OdModelerWord word1, OdModelerWord word2) const;
  OdResult modelerRequestE(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3);
  OdResult modelerRequestF(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3);
  OdResult modelerRequestG();
  OdResult modelerRequestH(double value);
  OdResult modelerRequestI(OdModelerWord word);
  // The face of the entity (a 3D solid's) copied, then the matching profile operation; 5 when
  // the face cannot be copied.
  OdResult makeExtrudedFromFaceByDistance(const OdDbEntity* entity, const OdDbSubentityId& face,
                                          double distance, const OdDbSweepParams& settings);
  OdResult makeExtrudedFromFace(const OdDbEntity* entity, const OdDbSubentityId& face,
                                const OdGeVector3d& direction, const OdDbSweepParams& settings);
  OdResult makeExtrudedFromProfile(const OdDbEntity* profile, const OdGeVector3d& direction,
                                   const OdDbSweepParams& settings);
  OdResult makeLoftedFromSections(const OdDbEntityPtrArray& crossSections,
                                  const OdDbEntityPtrArray& guides, const OdDbEntity* path,
                                  const OdDbLoftParams& settings);
  OdResult modelerRequestJ(double value1, OdInt32 count, double value2, double value3);
  OdResult makeRevolvedFromFace(const OdDbEntity* entity, const OdDbSubentityId& face,
                                const OdGePoint3d& axisPoint, const OdGeVector3d& axisDirection,
                                double revolveAngle, double startAngle,
                                const OdDbRevolveParams& settings);
  OdResult makeRevolvedFromProfile(const OdDbEntity* profile, const OdGePoint3d& axisPoint,
                                   const OdGeVector3d& axisDirection, double revolveAngle,
                                   double startAngle, const OdDbRevolveParams& settings);
  // The settings' solid flag is set first.
  OdResult makeSweptFromProfile(const OdDbEntity* profile, const OdDbEntity* path,
                                OdDbSweepParams& settings);
  OdResult makeSweptFromFace(const OdDbEntity* entity, const OdDbSubentityId& face,
                             const OdDbEntity* path, OdDbSweepParams& settings);
  // Read gate; nothing else.
  void modelerRequestK() const;
  // 5 for an id of another type.
  OdResult copyEdgeAsEntity(const OdDbSubentityId& edge, OdDbEntityPtr& entity) const;
  OdResult copyFaceAsEntity(const OdDbSubentityId& face, OdDbEntityPtr& entity) const;
  // The body's 32-bit query; read gate.
  OdUInt32 modelerQueryB(OdModelerWord word) const;
  // 5 when the first value is within 1e-10 of zero.
  OdResult modelerRequestM(OdInt32 value, double value1, double value2);
  OdResult modelerRequestN(OdModelerWord word1, OdModelerWord word2);
  OdResult modelerRequestO(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                           double value);
  OdResult modelerRequestP(OdModelerWord word1, OdModelerWord word2);
  OdResult modelerRequestQ(OdModelerWord word);
  OdResult modelerRequestR(OdModelerWord word, double value);
  OdResult modelerRequestS(OdModelerWord word, double value);
  // The body's change counter.
  OdUInt32 modificationCount() const;
  // Faces (1) and edges (2); 5 for another type.
  OdResult setSubentityColor(const OdDbSubentityId& subentity, const OdCmColor& color);
  OdResult subentityColor(const OdDbSubentityId& subentity, OdCmColor& color) const;
  // Faces only; 5 for another type (and for a solid outside a database when reading).
  OdResult setFaceMaterial(const OdDbSubentityId& face, const OdDbObjectId& materialId);
  OdResult faceMaterial(const OdDbSubentityId& face, OdDbObjectId& materialId) const;
  OdResult setFaceMapper(const OdDbSubentityId& face, const OdGiMapper& mapper);
  OdResult faceMapper(const OdDbSubentityId& face, OdGiMapper& mapper) const;
  OdResult modelerRequestT(OdModelerWord word1, OdModelerWord word2, double value1, double value2);
  OdResult modelerRequestU(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                           OdModelerWord word4);
  OdResult modelerRequestV(OdModelerWord word);
  // Reserved: false, false, then "Not implemented yet" three times.
  bool reservedQueryA() const;
  bool reservedQueryB() const;
  OdResult reservedRequestA();
  OdResult reservedRequestB();
  OdResult reservedRequestC();

  // The entity data, the modeler data, then from AC701a the history object (hard owner).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // From AC701a "AcDb3dSolid" follows the modeler groups with the history id (350; the last
  // one read wins).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDb3dSolid(OdDbObjectImpl* impl) noexcept : OdDbModelerEntity(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // The history link goes whatever the transform's result.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDb3dSolidPtr = OdSmartPtr<OdDb3dSolid>;

// A general (possibly non-manifold or open) body ("BODY").
class OdDbBody : public OdDbModelerEntity {
  OD_DB_DECLARE_CLASS(OdDbBody)

public:
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // Nothing at all up to AC1009.
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBody(OdDbObjectImpl* impl) noexcept : OdDbModelerEntity(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // A body that explodes into one body alone cannot be exploded: 4, nothing appended.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbBodyPtr = OdSmartPtr<OdDbBody>;
