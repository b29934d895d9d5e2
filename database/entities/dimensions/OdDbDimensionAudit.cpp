// Audit of dimensions and of the dimension-style link, and the move of a dimension's points to an
// elevation.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Gives null for an entity outside a database, and the message calls of both audits pass that null
// on.
OdDbHostAppServices* servicesOf(const OdDbEntity* entity) {
  OdDbDatabase* database = entity->database();
  return database ? database->appServices() : nullptr;
}

// The first record of the database's dimension style table; null when there is none.
OdDbObjectId firstDimStyle(OdDbDatabase* database) {
  if (!database)
    return OdDbObjectId();
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getDimStyleTableId().openObjectOrNull(OdDb::kForRead));
  if (table.isNull())
    return OdDbObjectId();
  // An empty table has an iterator that is done at once, so the result is a null id, as it is with
  // no table.
  const OdDbSymbolTableIteratorPtr it = table->newIterator();
  return it->done() ? OdDbObjectId() : it->getRecordId();
}

// True for the class itself and for classes derived from it. A failed open counts as a plain "no",
// so a damaged reference is reported by the audit and does not end it.
bool opensAs(const OdDbObjectId& id, OdRxClass* kind) {
  try {
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
    return !object.isNull() && object->getRxClass()->isDerivedFrom(kind);
  } catch (const OdError&) {
    return false;
  }
}

// Only the coordinate along the plane's normal changes. With identity matrices, (3, 4, 5) and
// elevation 2 give (3, 4, 2). The second matrix has to be the inverse of the first, or the point
// also shifts within the plane.
void movePoint(OdGePoint3d& point, double elevation, const OdGeMatrix3d& worldToPlane,
               const OdGeMatrix3d& planeToWorld) {
  point.transformBy(worldToPlane);
  point.z = elevation;
  point.transformBy(planeToWorld);
}

} // namespace

// `styleId` is the caller's own field and is changed in place, only in fix mode and only when the
// table has a first style to offer. Otherwise the error is counted as found but not as fixed.
void oddbAuditDimStyleId(OdDbEntity* entity, OdAuditInfo* auditInfo, OdDbObjectId& styleId) {
  // A null id follows the database's first style (files before R11 name none); an id that
  // names something else is an error.
  if (!styleId.isNull() && !opensAs(styleId, OdDbDimStyleTableRecord::classDescriptor())) {
    OdDbHostAppServices* services = servicesOf(entity);
    // The replacement is looked up outside fix mode too, because its name is part of the printed
    // message. It stays empty when there is no style.
    const OdDbObjectId first = firstDimStyle(entity->database());
    OdString firstName;
    if (const OdDbSymbolTableRecordPtr record =
            OdDbSymbolTableRecord::cast(first.openObjectOrNull(OdDb::kForRead)))
      firstName = record->getName();
    auditInfo->printError(entity,
                          oddbFormatMessage(services, eDimensionStyle, oddbFormatObjectId(styleId)),
                          oddbFormatMessage(services, eInvalid), firstName);
    auditInfo->addErrorsFound(1);
    if (auditInfo->isFixMode() && !first.isNull()) {
      entity->requireOpenForWrite();
      styleId = first;
      auditInfo->addErrorsFixed(1);
    }
  }
  // Overrides are looked up through the object id, so an entity without one is left out.
  if (!entity->objectId().isNull())
    oddbAuditDimVarOverrides(auditInfo, entity->objectId());
}

void OdDbDimensionImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  // The base audit below may replace the style id; the old value is the only way to notice that
  // afterwards.
  const OdDbObjectId styleBefore = m_dimStyleId;
  DimStyleRef<OdDbEntityImpl>::audit(entity, auditInfo);
  const bool fix = auditInfo->isFixMode();
  OdDbDatabase* database = entity->database();
  OdDbHostAppServices* services = servicesOf(entity);
  if (fix && m_dimStyleId != styleBefore && database) {
    const OdDbDimStyleTableRecordPtr record = oddbHeaderDimStyleRecord(database);
    oddbSetDimStyleData(m_dimStyleId, entity, record.get());
  }

  int errors = 0;
  const OdString invalid = oddbFormatMessage(services, eInvalid);
  struct Angle {
    OdResult message;
    double* value;
  };
  const Angle angles[] = {{eDimensionBlockRotation, &m_group54Value},
                          {eDimensionObliqueAngle, &m_obliqueAngle},
                          {eDimensionTextRotation, &m_textRotation}};
  for (const Angle& angle : angles) {
    // NaN fails this comparison as well, so it is reported and reset like an infinite or huge
    // angle. Exactly 1e10 still passes.
    if (std::fabs(*angle.value) <= 1e10)
      continue;
    auditInfo->printError(entity, oddbFormatMessage(services, angle.message, *angle.value), invalid,
                          oddbFormatMessage(services, eSetTo0));
    ++errors;
    if (fix) {
      entity->requireOpenForWrite();
      *angle.value = 0.0;
    }
  }

  // A null style id follows the database's first style: the overrides apply to that one.
  const OdDbObjectId effectiveStyle =
      m_dimStyleId.isNull() && database ? firstDimStyle(database) : m_dimStyleId;
  // A scratch record takes the values of the effective style together with the entity's overrides.
  // The text style tested is therefore the one in force for this dimension, which can differ from
  // the one in the style table.
  const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
  oddbApplyDimVarOverrides(effectiveStyle, entity, record.get());
  const OdDbObjectId textStyle = record->dimtxsty();
  const bool isNull = textStyle.isNull();
  if (isNull || !opensAs(textStyle, OdDbTextStyleTableRecord::classDescriptor())) {
    auditInfo->printError(entity,
                          oddbFormatMessage(services, isNull ? eDimensionTextStyleIdIsNull
                                                             : eDimensionTextStyleTableRecord),
                          invalid, oddbFormatMessage(services, eSetToDefault));
    ++errors;
    if (fix && database && opensAs(effectiveStyle, OdDbDimStyleTableRecord::classDescriptor())) {
      entity->requireOpenForWrite();
      // The default goes into the scratch record and from there to this entity; the style's own
      // record in the table is not written.
      record->setDimtxsty(database->getTextStyleStandardId());
      oddbSetDimStyleData(effectiveStyle, entity, record.get());
    }
  }
  if (errors) {
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}

void OdDbDimensionImpl::moveToElevation(double elevation, const OdGeMatrix3d& worldToPlane,
                                        const OdGeMatrix3d& planeToWorld) {
  movePoint(m_dimLinePoint, elevation, worldToPlane, planeToWorld);
  // The text position is already kept in plane coordinates, so its z is set without the two
  // transformations.
  m_textPosition.z = elevation;
  // The kinds' own points (DXF 13, 14, 15) that lie in the plane.
  int first = 0;
  // With `first` at 0 this makes an empty range, so kinds not named in the switch move none of
  // these points.
  int last = -1;
  switch (dimensionType()) {
  case kRotated:
  case kAligned:
  case kOrdinate:
    last = 1;
    break;
  case kTwoLineAngular:
  case kThreePointAngular:
    last = 2;
    break;
  case kRadial:
  case kDiametric:
    // The radial kinds use only the point at index 2; the other two slots stay untouched.
    first = last = 2;
    break;
  default:
    break;
  }
  for (int i = first; i <= last; ++i)
    movePoint(m_definitionPoints[i], elevation, worldToPlane, planeToWorld);
}

void oddbRepairDimStyleOverridesOnLoad(OdDbObject* object, OdAuditInfo* auditInfo) {
  if (object && !object->objectId().isNull())
    oddbRepairDimVarOverridesOnLoad(object, auditInfo);
}
