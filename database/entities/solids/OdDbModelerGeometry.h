#pragma once
// Entities defined by a solid-modeler body: regions, 3D solids and bodies.

#include "database/entities/base/OdDbEntity.h"

namespace OdDb {
// Boolean operations between solid-model entities.
enum BoolOperType : OdInt32 { kBoolUnite = 0, kBoolIntersect = 1, kBoolSubtract = 2 };
} // namespace OdDb

// A planar area whose shape is a solid-model body. The region holds no geometry of its own: the
// modeler-geometry implementation keeps the body and does the geometric work; without a body the
// region is null and the operations that need one answer 144.
class OdDbRegion : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbRegion)

public:
  // The normal of the region's plane; (0, 0, 1) and the plane's error when there is none.
  OdResult getNormal(OdGeVector3d& normal) const;
  // Replaces the body (null empties the region); what was derived from the old one is dropped.
  void setModelerGeometry(OdRxObject* body);
  OdRxObjectPtr modelerGeometry() const;
  // The boolean operation with another region: 5 for a null region; both are opened for write.
  OdResult booleanOper(OdDb::BoolOperType operation, OdDbRegion* other);
  // Counts the changes of the body.
  OdUInt32 numChanges() const;
  bool isNull() const;

  // Planarity 1; 144 without a body.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  // Files whose region carries solid-model data load it as a proxy until that data is read.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // A file's record loads as a proxy that keeps its solid-model text.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // Nothing at all up to AC1009.
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbRegion(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // The wires in standard display, else the surfaces.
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

OD_DB_DECLARE_UNREAD_CLASS(OdDb3dSolid, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbBody, OdDbEntity)
