// Region: the operations it forwards to the modeler-geometry implementation, and what that
// implementation does while the engine has no modeler.
#include "database/entities/solids/OdDbModelerGeometry.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "runtime/objects/OdError.h"

#include "graphics/vectorise/OdGiCommonDraw.h"
#include <algorithm>
#include <iterator>

namespace {

const OdChar kModelerMarker[] = u"AcDbModelerGeometry";

OdDbModelerGeometryImpl* modelerOf(const OdDbEntity* entity) {
  return static_cast<OdDbModelerGeometryImpl*>(OdDbObjectImpl::getImpl(entity));
}

// Filers that only translate, collect or count references file no modeler data.
bool referencesOnly(const OdDbDwgFiler* filer) {
  const OdDb::FilerType type = filer->filerType();
  return type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler || type == OdDb::kPurgeFiler;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Implementation

void OdDbModelerGeometryImpl::setModelerGeometry(OdRxObject* body) {
  m_pBody = body;
  invalidateDerivedData();
  ++m_changeCount;
}

OdResult OdDbModelerGeometryImpl::getPlane(OdGePlane&) const {
  return m_pBody.isNull() ? eGeneralModelingFailure : eNotImplementedYet;
}

OdResult OdDbModelerGeometryImpl::intersectWith(const OdDbEntity*, OdDb::Intersect,
                                                const OdGePlane*, OdGePoint3dArray&) const {
  return m_pBody.isNull() ? eGeneralModelingFailure : eNotImplementedYet;
}

OdResult OdDbModelerGeometryImpl::subentPathsAtMarker(OdDb::SubentType, OdGsMarker,
                                                      const OdDbObjectIdArray&,
                                                      OdDbSubentityPathArray&) const {
  return m_pBody.isNull() ? eGeneralModelingFailure : eNotImplementedYet;
}

OdResult OdDbModelerGeometryImpl::markersAtSubentPath(const OdDbSubentityPath&,
                                                      OdGsMarkerArray&) const {
  return m_pBody.isNull() ? eGeneralModelingFailure : eNotImplementedYet;
}

OdResult OdDbModelerGeometryImpl::booleanOper(OdInt32, OdDbModelerGeometryImpl* other) {
  return m_pBody.isNull() || other->m_pBody.isNull() ? eGeneralModelingFailure : eNotImplementedYet;
}

void OdDbModelerGeometryImpl::drawWires(OdGiWorldDraw*) const {}

void OdDbModelerGeometryImpl::drawSurfaces(OdGiWorldDraw*) const {}

OdResult OdDbModelerGeometryImpl::readDwgFields(OdDbDwgFiler* filer) {
  const OdDb::DwgVersion version = filer->dwgVersion();
  const bool file = filer->filerType() == OdDb::kFileFiler;
  if (!referencesOnly(filer)) {
    // From AC1027 on files keep the solid-model data apart: whether there is any is unknown.
    if (file && version >= 30)
      return eMakeMeProxy;
    if (!filer->readBool())
      return eMakeMeProxy;
    if (filer->readBool())
      return eMakeMeProxy;
    setModelerGeometry(nullptr);
  }
  m_references2007.clear();
  if (version > OdDb::kAC1018b) {
    // Each entry holds at least two 2-bit longs.
    const OdUInt32 count = filer->checkedCount(filer->readUInt32(), 4);
    for (OdUInt32 k = 0; k < count; ++k) {
      Reference2007 reference;
      reference.m_first = filer->readUInt32();
      reference.m_second = filer->readUInt32();
      reference.m_id = filer->readHardPointerId();
      m_references2007.append(reference);
    }
  }
  m_hasChangeGuid = false;
  std::fill(std::begin(m_changeGuid), std::end(m_changeGuid), OdUInt8(0));
  m_changeGuidTail = 0;
  if (version > OdDb::kAC1024) {
    m_hasChangeGuid = filer->readBool();
    const OdUInt32 data1 = filer->readUInt32();
    const OdUInt16 data2 = filer->readUInt16();
    const OdUInt16 data3 = filer->readUInt16();
    for (int k = 0; k < 4; ++k)
      m_changeGuid[k] = OdUInt8(data1 >> (8 * k));
    m_changeGuid[4] = OdUInt8(data2);
    m_changeGuid[5] = OdUInt8(data2 >> 8);
    m_changeGuid[6] = OdUInt8(data3);
    m_changeGuid[7] = OdUInt8(data3 >> 8);
    for (int k = 8; k < 16; ++k)
      m_changeGuid[k] = filer->readUInt8();
    m_changeGuidTail = filer->readUInt32();
  }
  return eOk;
}

void OdDbModelerGeometryImpl::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (!referencesOnly(filer)) {
    if (filer->filerType() != OdDb::kFileFiler || version < 30)
      filer->writeBool(true); // no solid-model data a modeler could write
    filer->writeBool(false);  // no wireframe
  }
  if (version > OdDb::kAC1018b) {
    filer->writeUInt32(m_references2007.length());
    for (const Reference2007& reference : m_references2007) {
      filer->writeUInt32(reference.m_first);
      filer->writeUInt32(reference.m_second);
      filer->writeHardPointerId(reference.m_id);
    }
  }
  if (version > OdDb::kAC1024) {
    filer->writeBool(m_hasChangeGuid);
    filer->writeUInt32(OdUInt32(m_changeGuid[0]) | OdUInt32(m_changeGuid[1]) << 8 |
                       OdUInt32(m_changeGuid[2]) << 16 | OdUInt32(m_changeGuid[3]) << 24);
    filer->writeUInt16(OdUInt16(m_changeGuid[4] | m_changeGuid[5] << 8));
    filer->writeUInt16(OdUInt16(m_changeGuid[6] | m_changeGuid[7] << 8));
    for (int k = 8; k < 16; ++k)
      filer->writeUInt8(m_changeGuid[k]);
    filer->writeUInt32(m_changeGuidTail);
  }
}

OdResult OdDbModelerGeometryImpl::readDxfFields(OdDbDxfFiler* filer) {
  if (!filer->atSubclassData(OdString(kModelerMarker)))
    return eOk;
  setModelerGeometry(nullptr);
  // Solid-model text needs a modeler to become a body: its lines are read and dropped.
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 1:
    case 2:
    case 3: {
      OdString line;
      filer->readString(line);
      break;
    }
    case 70:
      filer->readInt16();
      break;
    case 290:
      m_hasChangeGuid = filer->readBool();
      break;
    default:
      filer->pushBackItem();
      return eOk;
    }
  }
  return eOk;
}

void OdDbModelerGeometryImpl::writeDxfFields(OdDbDxfFiler* filer) const {
  filer->writeSubclassMarker(OdString(kModelerMarker));
  if (filer->dwgVersion() >= 30)
    filer->writeBool(290, m_hasChangeGuid);
  else
    filer->writeInt16(70, 1);
}

// ---------------------------------------------------------------------------------------------
// Region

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

void OdDbRegion::setModelerGeometry(OdRxObject* body) {
  requireOpenForWrite();
  modelerOf(this)->setModelerGeometry(body);
}

OdRxObjectPtr OdDbRegion::modelerGeometry() const {
  requireOpenForRead();
  return modelerOf(this)->m_pBody;
}

OdResult OdDbRegion::booleanOper(OdDb::BoolOperType operation, OdDbRegion* other) {
  if (!other)
    return eInvalidInput;
  requireOpenForWrite();
  other->requireOpenForWrite();
  return modelerOf(this)->booleanOper(operation, modelerOf(other));
}

OdUInt32 OdDbRegion::numChanges() const {
  return modelerOf(this)->m_changeCount;
}

bool OdDbRegion::isNull() const {
  requireOpenForRead();
  return modelerOf(this)->m_pBody.isNull();
}

OdResult OdDbRegion::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  planarity = 1;
  return modelerOf(this)->getPlane(plane);
}

OdResult OdDbRegion::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  return modelerOf(this)->readDwgFields(filer);
}

void OdDbRegion::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  modelerOf(this)->writeDwgFields(filer);
}

OdResult OdDbRegion::readDxfFields(OdDbDxfFiler* filer) {
  // A file's solid-model text needs a modeler: the record stays a proxy that keeps it.
  if (oddbIsFileFiler(filer))
    return eMakeMeProxy;
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  return modelerOf(this)->readDxfFields(filer);
}

void OdDbRegion::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  if (filer->dwgVersion() <= OdDb::kAC1009)
    return;
  OdDbEntity::writeDxfFields(filer);
  modelerOf(this)->writeDxfFields(filer);
}

bool OdDbRegion::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  if (!worldDraw)
    return true;
  if (worldDraw->regenType() == kOdGiRegenStandardDisplay)
    modelerOf(this)->drawWires(worldDraw);
  else
    modelerOf(this)->drawSurfaces(worldDraw);
  return true;
}

OdResult OdDbRegion::subIntersectWith(const OdDbEntity* other, OdDb::Intersect intersectType,
                                      const OdGePlane& projectionPlane, OdGePoint3dArray& points,
                                      OdGsMarker, OdGsMarker) const {
  if (!other || !other->isPlanar())
    return eNotImplementedYet;
  return modelerOf(this)->intersectWith(other, intersectType, &projectionPlane, points);
}

OdResult OdDbRegion::subIntersectWithSimple(const OdDbEntity* other, OdDb::Intersect intersectType,
                                            OdGePoint3dArray& points, OdGsMarker,
                                            OdGsMarker) const {
  requireOpenForRead();
  if (!other || !other->isPlanar())
    return eNotImplementedYet;
  return modelerOf(this)->intersectWith(other, intersectType, nullptr, points);
}

OdResult OdDbRegion::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                         const OdGePoint3d&, const OdGeMatrix3d&,
                                         OdDbSubentityPathArray& paths,
                                         const OdDbObjectIdArray*) const {
  requireOpenForRead();
  OdDbObjectIdArray ids;
  ids.append(objectId());
  return modelerOf(this)->subentPathsAtMarker(type, selectionMarker, ids, paths);
}

OdResult OdDbRegion::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                 OdGsMarkerArray& markers) const {
  requireOpenForRead();
  return modelerOf(this)->markersAtSubentPath(path, markers);
}
