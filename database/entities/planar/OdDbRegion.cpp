// Region: its own filing, drawing and queries; what it shares with 3D solids and bodies is in
// solids/OdDbModelerGeometry.cpp.
#include "database/core/values/OdDbFiler.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/OdError.h"

namespace {

// Makes no open check of its own; callers that need one request it first.
OdDbModelerGeometryImpl* modelerOf(const OdDbEntity* entity) {
  return OdDbModelerGeometryImpl::getImpl(entity);
}

} // namespace

// Takes the normal from getPlane, which also makes the open check. On failure the caller still
// gets a defined vector, the z axis, along with the error code.
OdResult OdDbRegion::getNormal(OdGeVector3d& normal) const {
  OdGePlane plane;
  OdInt32 planarity = 0;
  const OdResult result = getPlane(plane, planarity);
  if (result != eOk) {
    normal = OdGeVector3d::kZAxis;
    return result;
  }
  normal = plane.normal();
  return eOk;
}

OdResult OdDbRegion::booleanOper(OdDb::BoolOperType operation, OdDbRegion* other) {
  // Tested before either region is opened for write, so a missing operand changes nothing.
  if (!other)
    return eInvalidInput;
  requireOpenForWrite();
  // Both operands are requested for write, as both are handed to the modeler; the other region
  // must therefore be open for write by the caller too.
  other->requireOpenForWrite();
  return modelerOf(this)->booleanOper(operation, this, other);
}

// Reads the count kept by the implementation without an open check, unlike the other queries here.
OdUInt32 OdDbRegion::numChanges() const {
  return modelerOf(this)->changeCount();
}

OdResult OdDbRegion::getPerimeter(double& perimeter) const {
  requireOpenForRead();
  // The lambda holds only the question; queryBody decides whether there is a body to put it to and
  // supplies the result. The perimeter is filled through the captured reference, so use it only
  // after eOk.
  return modelerOf(this)->queryBody(
      [&](OdModelerGeometry* body) { return body->getPerimeter(perimeter); });
}

OdResult OdDbRegion::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  // Set before the plane is looked for, so it is 1 even when the call fails; callers have to go by
  // the result code.
  planarity = 1;
  return modelerOf(this)->getPlane(plane);
}

OdResult OdDbRegion::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  // The entity part comes first in the stream. If it fails, the modeler data is not read, since
  // the filer's place can no longer be relied on.
  if (result != eOk)
    return result;
  return modelerOf(this)->readDwgFields(filer);
}

void OdDbRegion::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  // Follows the entity data, the order readDwgFields expects.
  modelerOf(this)->writeDwgFields(filer);
}

OdResult OdDbRegion::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  return modelerOf(this)->readDxfFields(filer);
}

void OdDbRegion::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  // Checked ahead of the entity fields, so for R12 and earlier the region leaves no partial record
  // behind.
  if (filer->dwgVersion() <= OdDb::kAC1009)
    return;
  OdDbEntity::writeDxfFields(filer);
  modelerOf(this)->writeDxfFields(filer);
}

bool OdDbRegion::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  if (!worldDraw)
    return true;
  // The standard display has its own drawing for regions; shading, extents and the other
  // regeneration types share the general modeler path. Both return true, so no drawing per
  // viewport is asked for.
  if (worldDraw->regenType() == kOdGiRegenStandardDisplay)
    modelerOf(this)->drawRegionStandard(worldDraw);
  else
    modelerOf(this)->worldDraw(worldDraw);
  return true;
}

// The intersections need a modeler: 144 without a body, the body's answer (3) with one.
OdResult OdDbRegion::subIntersectWith(const OdDbEntity* other, OdDb::Intersect, const OdGePlane&,
                                      OdGePoint3dArray&, OdGsMarker, OdGsMarker) const {
  if (!other || !other->isPlanar())
    return eNotImplementedYet;
  return modelerOf(this)->hasBody() ? eNotImplementedYet : eGeneralModelingFailure;
}

// Gives the same answers as subIntersectWith after an open check. The points array is not touched
// in either, so it holds no new intersections on return.
OdResult OdDbRegion::subIntersectWithSimple(const OdDbEntity* other, OdDb::Intersect,
                                            OdGePoint3dArray&, OdGsMarker, OdGsMarker) const {
  requireOpenForRead();
  if (!other || !other->isPlanar())
    return eNotImplementedYet;
  return modelerOf(this)->hasBody() ? eNotImplementedYet : eGeneralModelingFailure;
}

OdResult OdDbRegion::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                         const OdGePoint3d& pickPoint,
                                         const OdGeMatrix3d& viewTransform,
                                         OdDbSubentityPathArray& paths,
                                         const OdDbObjectIdArray*) const {
  requireOpenForRead();
  OdDbModelerGeometryImpl* impl = modelerOf(this);
  if (!impl->hasBody())
    return eGeneralModelingFailure;
  // The paths are built from this region's id alone; the id array passed by the caller is not
  // used.
  OdDbObjectIdArray ids;
  ids.append(objectId());
  return impl->getSubentPathsAtGsMarker(type, selectionMarker, pickPoint, viewTransform, paths,
                                        &ids);
}

// The reverse of subSubentityQuery17: from a path to its markers. Without a body it returns before
// touching the array.
OdResult OdDbRegion::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                 OdGsMarkerArray& markers) const {
  requireOpenForRead();
  OdDbModelerGeometryImpl* impl = modelerOf(this);
  if (!impl->hasBody())
    return eGeneralModelingFailure;
  return impl->getGsMarkersAtSubentPath(path, markers);
}
