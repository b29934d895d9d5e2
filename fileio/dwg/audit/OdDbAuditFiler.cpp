/*
 * Checks an object by letting it write its fields into a filer that examines the values.
 * auditObject runs the object's own audit, then writeDwgFields, which calls back the write methods
 * below; these report faults at once and collect them in m_strip, m_reown and m_badDoubles. In fix
 * mode the repairs follow once the write has ended. OdDbIdRemoveFiler and OdDbDoubleFixFiler serve
 * them: the object is written to such a filer and read back, and its read methods replace the bad
 * values. The collected state belongs to one object and is reset around each.
 */
#include "fileio/dwg/audit/OdDbAuditFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFilerController.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

namespace {

// Limits on the absolute value, both inclusive: 1e100 itself is too large, and a scale of 1e-10 is
// already too small.
constexpr double kTooLarge = 1e100;
constexpr double kTooSmallScale = 1e-10;

// The names stand in the order of the components, since checkComponents indexes both arrays alike.
const OdChar* const kDoubleNames[] = {u"Double"};
const OdChar* const kCoordinateNames[] = {u"X coordinate", u"Y coordinate", u"Z coordinate"};
const OdChar* const kOffsetNames[] = {u"X offset", u"Y offset", u"Z offset"};
const OdChar* const kScaleNames[] = {u"X scale", u"Y scale", u"Z scale"};

OdDbHostAppServices* servicesOf(const OdDbFilerController* controller) {
  OdDbDatabase* database = controller ? controller->database() : nullptr;
  return database ? database->appServices() : nullptr;
}

// Whether the name begins with "AcDb", letter case ignored.
bool hasAcDbPrefix(const OdString& name) {
  // The length is tested before the first four letters are taken; "ACDBLINE" passes, "AcD" does
  // not.
  return name.length() >= 4 && name.midPart(0, 4).compareIgnoringCase(u"AcDb") == 0;
}

// -2e120 becomes 0, 9e99 stays. The result must agree with the replacement that the write methods
// report.
double fixedValue(double value) {
  return std::fabs(value) >= kTooLarge ? 0.0 : value;
}

// 0, 1e-12 and 3e100 become 1; -2 stays, since the test is on the magnitude.
double fixedScale(double value) {
  const double magnitude = std::fabs(value);
  return magnitude >= kTooLarge || magnitude <= kTooSmallScale ? 1.0 : value;
}

} // namespace

OdDbAuditFilerPtr OdDbAuditFiler::createObject(OdDbFilerController* controller,
                                               OdAuditInfo* auditInfo) {
  return OdRxObjectImpl<OdDbAuditFiler>::createObject(controller, auditInfo);
}

// The database is read from the controller at this moment, so the controller must have its own set
// before.
OdDbAuditFiler::OdDbAuditFiler(OdDbFilerController* controller, OdAuditInfo* auditInfo)
    : OdIdFiler(controller ? controller->database() : nullptr), m_pController(controller),
      m_pAuditInfo(auditInfo) {}

// A null m_pObject also switches the checks off: checkOwnedId and checkComponents do nothing
// without it.
void OdDbAuditFiler::reset() {
  m_pObject = nullptr;
  m_currentId = OdDbObjectId();
  m_strip.clear();
  m_reown.clear();
  m_badDoubles = 0;
  m_checkDoubles = true;
}

void OdDbAuditFiler::auditObject(OdDbObject* object) {
  if (!object || object->database() != database())
    return;
  OdDbHostAppServices* services = servicesOf(m_pController);
  const bool fix = m_pAuditInfo->isFixMode();
  // Shared by both ways to fail, the object's own audit and the writing of its fields. The erase
  // needs an object that is open for write and not yet erased, and the error counts as fixed only
  // when the erase takes place.
  const auto auditFailed = [&] {
    m_pAuditInfo->addErrorsFound(1);
    m_pAuditInfo->printError(object, oddbFormatMessage(services, eAuditFailed),
                             oddbFormatMessage(services, eInvalid),
                             oddbFormatMessage(services, eRemoved));
    if (fix && object->isWriteEnabled() && !object->isErased()) {
      object->erase();
      m_pAuditInfo->addErrorsFixed(1);
      if (OdDbDatabase* db = database())
        oddbReadReport(db).noteDropped(object->objectId(), object->getRxClass());
    }
  };
  try {
    object->audit(m_pAuditInfo);
  } catch (const OdError&) {
    auditFailed();
  }
  // An object erased by its own audit or by auditFailed has nothing left to check. Without fix
  // mode, a failed object goes on to the field check.
  if (object->objectId().isNull() || object->isErased())
    return;

  reset();
  m_pObject = object;
  m_currentId = object->objectId();
  const OdRxClass* objectClass = object->getRxClass();
  // Doubles are checked for classes whose names start with AcDb; ownership ids are checked
  // whatever the class.
  m_checkDoubles = objectClass && hasAcDbPrefix(objectClass->name());
  try {
    object->writeDwgFields(this);
  } catch (const OdError&) {
    // Fields that cannot be written cannot be checked or saved either.
    reset();
    // Called after the reset, so faults collected from a half-written object are not repaired.
    auditFailed();
    return;
  }
  if (fix) {
    removeDuplicateReferences();
    setOwners();
    fixDoubles();
  }
  reset();
}

void OdDbAuditFiler::checkOwnedId(const OdDbObjectId& id) {
  // Objects of another database (an attached reference's) are not this audit's.
  if (id.isNull() || id.isErased() || id.database() != database() || !m_pObject)
    return;
  OdDbHostAppServices* services = servicesOf(m_pController);
  // The flag means that the id has been claimed already. If A and B both own X and A is audited
  // first, A keeps X and B's reference goes into m_strip.
  if (id.stub()->hasFlag(OdDbStub::kWritten)) {
    // One report per id and object, so the number of reports equals m_strip.size(), which is later
    // counted as fixed.
    if (!m_strip.insert(id).second)
      return;
    m_pAuditInfo->addErrorsFound(1);
    m_pAuditInfo->printError(
        m_pObject,
        oddbFormatMessage(services, eDuplicateOwnershipOfReference, oddbFormatObjectId(id)),
        oddbFormatMessage(services, eInvalid), oddbFormatMessage(services, eRemoved));
    return;
  }
  // Flags the id as owned and queues it: the audit walks what is owned.
  m_pController->addReference(id, OdDb::kHardOwnershipRef);
  OdDbObjectPtr owned;
  if (id.openObjectWithResult(owned, OdDb::kForRead) != eOk || owned.isNull())
    return;
  const OdDbObjectId ownerId = owned->ownerId();
  // The first object to claim the id outranks the owner recorded in it: if X names B as its owner
  // but A lists X first, X is to be set to A.
  if (ownerId == m_currentId || !m_reown.insert(id).second)
    return;
  m_pAuditInfo->addErrorsFound(1);
  m_pAuditInfo->printError(
      owned.get(), oddbFormatMessage(services, eOwnerId, oddbFormatObjectId(ownerId)),
      oddbFormatMessage(services, eInvalid),
      oddbFormatMessage(services, eSetTo_504, oddbFormatObjectId(m_currentId)));
}

void OdDbAuditFiler::reportBadDouble(const OdChar* fieldName, double value, double replacement) {
  OdDbHostAppServices* services = servicesOf(m_pController);
  // Counts components, not fields: a point with two bad coordinates adds 2.
  ++m_badDoubles;
  m_pAuditInfo->addErrorsFound(1);
  m_pAuditInfo->printError(
      m_pObject, oddbFormatMessage(services, eCode_528, OdString(fieldName), value),
      oddbFormatMessage(services, eInvalid), oddbFormatMessage(services, eSetTo, replacement));
}

void OdDbAuditFiler::removeDuplicateReferences() {
  if (m_strip.empty())
    return;
  // A copier removes a single id, so three ids mean three round trips.
  for (const OdDbObjectId& id : m_strip) {
    const OdSmartPtr<OdDbIdRemoveFiler> copier = OdDbIdRemoveFiler::createObject(database(), id);
    oddbRoundTripObject(copier.get(), m_pObject);
  }
  m_pAuditInfo->addErrorsFixed(static_cast<OdInt32>(m_strip.size()));
}

void OdDbAuditFiler::setOwners() {
  if (m_reown.empty())
    return;
  for (const OdDbObjectId& id : m_reown) {
    OdDbObjectPtr owned;
    if (id.openObjectWithResult(owned, OdDb::kForWrite) == eOk && !owned.isNull())
      owned->setOwnerId(m_currentId);
  }
  m_pAuditInfo->addErrorsFixed(static_cast<OdInt32>(m_reown.size()));
}

void OdDbAuditFiler::fixDoubles() {
  if (m_badDoubles == 0)
    return;
  if (!m_pObject->isWriteEnabled())
    m_pObject->upgradeToWrite();
  // One round trip repairs the doubles whatever their number, because the copier tests the values
  // as it reads them and needs no list of positions.
  const OdSmartPtr<OdDbDoubleFixFiler> copier = OdDbDoubleFixFiler::createObject(database());
  oddbRoundTripObject(copier.get(), m_pObject);
  m_pAuditInfo->addErrorsFixed(m_badDoubles);
}

void OdDbAuditFiler::checkComponents(const double* values, const OdChar* const* names, int count,
                                     double replacement) {
  if (!m_checkDoubles || !m_pObject)
    return;
  for (int i = 0; i < count; ++i) {
    // For the point (1, 2e100, 0) this reports "Y coordinate" alone.
    if (std::fabs(values[i]) >= kTooLarge)
      reportBadDouble(names[i], values[i], replacement);
  }
}

void OdDbAuditFiler::writeDouble(double value) {
  checkComponents(&value, kDoubleNames, 1, 0.0);
}

// Soft and hard ownership count alike as a claim on the id.
void OdDbAuditFiler::writeSoftOwnershipId(const OdDbObjectId& id) {
  checkOwnedId(id);
}

void OdDbAuditFiler::writeHardOwnershipId(const OdDbObjectId& id) {
  checkOwnedId(id);
}

void OdDbAuditFiler::writePoint2d(const OdGePoint2d& value) {
  const double values[] = {value.x, value.y};
  checkComponents(values, kCoordinateNames, 2, 0.0);
}

void OdDbAuditFiler::writePoint3d(const OdGePoint3d& value) {
  const double values[] = {value.x, value.y, value.z};
  checkComponents(values, kCoordinateNames, 3, 0.0);
}

void OdDbAuditFiler::writeVector2d(const OdGeVector2d& value) {
  const double values[] = {value.x, value.y};
  checkComponents(values, kOffsetNames, 2, 0.0);
}

void OdDbAuditFiler::writeVector3d(const OdGeVector3d& value) {
  const double values[] = {value.x, value.y, value.z};
  checkComponents(values, kOffsetNames, 3, 0.0);
}

void OdDbAuditFiler::writeScale3d(const OdGeScale3d& value) {
  const double values[] = {value.sx, value.sy, value.sz};
  // The replacement is 1 here, since a factor of 0 would collapse the geometry.
  checkComponents(values, kScaleNames, 3, 1.0);
}

OdSmartPtr<OdDbIdRemoveFiler> OdDbIdRemoveFiler::createObject(OdDbDatabase* database,
                                                              const OdDbObjectId& removedId) {
  return OdRxObjectImpl<OdDbIdRemoveFiler>::createObject(database, removedId);
}

// The removal happens on reading back: the matching id becomes null and others pass unchanged.
OdDbObjectId OdDbIdRemoveFiler::readSoftOwnershipId() {
  const OdDbObjectId id = OdDbPagedDwgFiler::readSoftOwnershipId();
  return id == m_removedId ? OdDbObjectId() : id;
}

OdDbObjectId OdDbIdRemoveFiler::readHardOwnershipId() {
  const OdDbObjectId id = OdDbPagedDwgFiler::readHardOwnershipId();
  return id == m_removedId ? OdDbObjectId() : id;
}

OdSmartPtr<OdDbDoubleFixFiler> OdDbDoubleFixFiler::createObject(OdDbDatabase* database) {
  return OdRxObjectImpl<OdDbDoubleFixFiler>::createObject(database);
}

// The base class reads first, which keeps the position in the data right; the limit is applied to
// the result.
double OdDbDoubleFixFiler::readDouble() {
  return fixedValue(OdDbPagedDwgFiler::readDouble());
}

OdGePoint2d OdDbDoubleFixFiler::readPoint2d() {
  const OdGePoint2d value = OdDbPagedDwgFiler::readPoint2d();
  return OdGePoint2d(fixedValue(value.x), fixedValue(value.y));
}

OdGePoint3d OdDbDoubleFixFiler::readPoint3d() {
  const OdGePoint3d value = OdDbPagedDwgFiler::readPoint3d();
  return OdGePoint3d(fixedValue(value.x), fixedValue(value.y), fixedValue(value.z));
}

OdGeVector2d OdDbDoubleFixFiler::readVector2d() {
  const OdGeVector2d value = OdDbPagedDwgFiler::readVector2d();
  return OdGeVector2d(fixedValue(value.x), fixedValue(value.y));
}

OdGeVector3d OdDbDoubleFixFiler::readVector3d() {
  const OdGeVector3d value = OdDbPagedDwgFiler::readVector3d();
  return OdGeVector3d(fixedValue(value.x), fixedValue(value.y), fixedValue(value.z));
}

// Uses fixedScale, so a factor near 0 becomes 1 as well, where other doubles of that size are
// kept.
OdGeScale3d OdDbDoubleFixFiler::readScale3d() {
  const OdGeScale3d value = OdDbPagedDwgFiler::readScale3d();
  return OdGeScale3d(fixedScale(value.sx), fixedScale(value.sy), fixedScale(value.sz));
}
