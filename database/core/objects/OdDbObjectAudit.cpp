// Audit of the object base: the extension dictionary, the persistent reactors and the extended
// data. Each error is printed as what is wrong, the verdict "Invalid" and what was done.

#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdXDataBlock.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <cstring>

namespace {

// Values of this size or more are damage, not drawing data.
constexpr double kBadValue = 1e100;

// The comparison is negated so that NaN, for which every comparison is false, counts as bad
// together with the infinities. The limit itself is bad too: 1e100 fails, while -5e99 passes.
bool isBad(double value) {
  return !(std::fabs(value) < kBadValue);
}

// A message of the result table, formatted by the host services when the database has them.
template <class... A>
OdString message(OdDbDatabase* database, OdUInt32 code, const A&... values) {
  return oddbFormatMessage(database ? database->appServices() : nullptr, code, values...);
}

// Prints the errors of one audit pass and counts them. The count reaches the audit info only
// through finish(), which has to be called once at the end of the pass; there is no destructor to
// do it. The pointers are borrowed.
class AuditReport {
public:
  AuditReport(OdDbObject* object, OdAuditInfo* auditInfo, OdDbDatabase* database)
      : m_pObject(object), m_pAuditInfo(auditInfo), m_pDatabase(database) {}

  void error(const OdString& what, OdUInt32 actionCode) {
    error(what, message(m_pDatabase, actionCode));
  }
  void error(const OdString& what, const OdString& action) {
    ++m_count;
    m_pAuditInfo->printError(m_pObject, what, message(m_pDatabase, eInvalid), action);
  }
  void finish() {
    m_pAuditInfo->addErrorsFound(m_count);
    // In fix mode each reported error is counted as fixed, so a caller that reports an error must
    // also repair it when fix() is true. OdDbObject::audit reads this total to decide whether the
    // object changed.
    if (m_pAuditInfo->isFixMode())
      m_pAuditInfo->addErrorsFixed(m_count);
  }
  bool fix() const { return m_pAuditInfo->isFixMode(); }
  OdDbDatabase* database() const { return m_pDatabase; }

private:
  OdDbObject* m_pObject;
  OdAuditInfo* m_pAuditInfo;
  OdDbDatabase* m_pDatabase;
  OdInt32 m_count = 0;
};

// Whether `id` is a live application registration record listed in the table under its name.
bool isRegisteredApplication(const OdDbObjectId& tableId, const OdDbObjectId& id) {
  if (id.isNull())
    return false;
  // C++ casts: the record classes need not be registered for their objects to be audited.
  const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
  const auto* record = dynamic_cast<const OdDbRegAppTableRecord*>(object.get());
  return record && oddbSymbolTableGetAt(tableId, record->getName()) == id;
}

// Whether the repair can give the entry a registered application: a registration record to
// revive, or a name to register. An id of no such record with no name left has neither.
bool canRepairApplication(const OdXDataEntry& entry, bool byId) {
  if (!byId)
    return !entry.m_appName.isEmpty();
  const OdDbObjectPtr object = entry.m_appId.openObjectOrNull(OdDb::kForRead, true);
  return dynamic_cast<const OdDbRegAppTableRecord*>(object.get()) || !entry.appName().isEmpty();
}

// Repairs an entry by id: revives an erased registration record, else registers the name.
OdDbObjectId repairApplication(const OdDbObjectId& tableId, const OdXDataEntry& entry) {
  const OdDbObjectPtr object = entry.m_appId.openObjectOrNull(OdDb::kForWrite, true);
  if (auto* record = dynamic_cast<OdDbRegAppTableRecord*>(object.get())) {
    // Reviving keeps the id, so the caller sees the same id come back and leaves the bytes of the
    // entry alone.
    record->erase(false);
    return entry.m_appId;
  }
  const OdString name = entry.appName();
  const OdDbObjectId existing = oddbSymbolTableGetAt(tableId, name);
  // A record already listed under the name is used instead of adding a second one. With neither a
  // record nor a name, the lookup result is returned as it is and nothing is created.
  if (!existing.isNull() || name.isEmpty())
    return existing;
  // The smart pointer holds the new record until the table has taken it; the raw pointer below is
  // only a typed view of it. The name is set before the record is added.
  const OdRxObjectPtr created = OdDbRegAppTableRecord::pseudoConstructor();
  auto* record = static_cast<OdDbRegAppTableRecord*>(created.get());
  record->setName(name);
  return oddbSymbolTableAdd(tableId, record);
}

} // namespace

// A proxy's own class says nothing about what it stands for, so its original class is tested as
// well. The comparison by name also matches when the original class and the registered one are two
// different class objects.
bool oddbIsKindOrProxyOf(const OdDbObject* object, const OdRxClass* objectClass) {
  if (!object || !objectClass)
    return false;
  if (object->getRxClass()->isDerivedFrom(objectClass))
    return true;
  const OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  const OdRxClass* original = impl->isProxy() ? impl->proxyOriginalClass() : nullptr;
  return original &&
         (original->isDerivedFrom(objectClass) || original->name() == objectClass->name());
}

bool oddbIsKindOrProxyOf(const OdDbObject* object, const OdString& className) {
  const OdRxObjectPtr entry = odrxGetClassDictionary()->getByKey(className);
  // A name that isn't registered gives a null entry, and the cast then yields null. Without a
  // class object there is no derivation to test, so below only a proxy whose original class has
  // exactly this name matches.
  if (const auto* objectClass = dynamic_cast<const OdRxClass*>(entry.get()))
    return oddbIsKindOrProxyOf(object, objectClass);
  const OdDbObjectImpl* impl = object ? OdDbObjectImpl::getImpl(object) : nullptr;
  const OdRxClass* original = impl && impl->isProxy() ? impl->proxyOriginalClass() : nullptr;
  return original && original->name() == className;
}

void OdDbObject::audit(OdAuditInfo* auditInfo) {
  if (!auditInfo->isFixMode()) {
    requireOpenForRead();
    m_pImpl->audit(this, auditInfo);
    return;
  }
  // The write gate is passed before the audit, because repairs change the implementation directly.
  // It marks the object modified before anything is known to be wrong, which is why the count of
  // fixed errors is taken first and compared afterwards.
  requireOpenForWrite(/*recordFullUndo=*/true, /*markModified=*/true);
  const OdInt32 fixedBefore = auditInfo->numErrorsFixed();
  m_pImpl->audit(this, auditInfo);
  // An audit that repaired nothing leaves the object unmodified.
  if (auditInfo->numErrorsFixed() == fixedBefore)
    m_pImpl->setModified(false);
}

void OdDbObjectImpl::audit(OdDbObject* object, OdAuditInfo* auditInfo) {
  AuditReport report(object, auditInfo, m_pDatabase);

  const OdDbObjectId dictionaryId = extensionDictionary();
  if (!dictionaryId.isNull() && !dictionaryId.isErased()) {
    const OdDbObjectPtr dictionary = dictionaryId.openObjectOrNull(OdDb::kForRead);
    // Three cases are wrong: the id can't be opened, it opens an object that is no dictionary, or
    // it is the named objects dictionary of the database itself. Without a database the last test
    // is skipped.
    const bool wrong = dictionary.isNull() || OdDbDictionary::cast(dictionary.get()).isNull() ||
                       (m_pDatabase && dictionaryId == m_pDatabase->getNamedObjectsDictionaryId());
    if (wrong) {
      const OdString found =
          dictionary.isNull() ? oddbFormatObjectId(dictionaryId) : oddbFormatObject(dictionary);
      report.error(message(m_pDatabase, eExtensionDictionaryId, found), eSetToNull);
      if (report.fix())
        setExtensionDictionary(OdDbObjectId());
    }
  }

  // The loop header has no increment, since a removal must stay at the same index. With reactors
  // A, B, C and B missing, removal at 1 brings C to 1, where it is checked next. Null ids and
  // erased objects are left in the list.
  for (OdUInt32 i = 0; i < m_persistentReactors.length();) {
    const OdDbObjectId reactorId = m_persistentReactors[i];
    if (reactorId.isNull() ||
        !reactorId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true).isNull()) {
      ++i;
      continue;
    }
    report.error(message(m_pDatabase, eReactorId, oddbFormatObjectId(reactorId)), eRemoved);
    if (report.fix())
      m_persistentReactors.removeAt(i); // the next id moves into this place
    else
      ++i;
  }
  // The counts are handed over before the extended data is audited, which keeps its own report and
  // may throw when there is no database.
  report.finish();
  auditXData(object, auditInfo);
}

void OdDbObjectImpl::auditXData(OdDbObject* object, OdAuditInfo* auditInfo) {
  if (!m_pXData || m_pXData->isEmpty())
    return;
  if (!m_pDatabase)
    throw OdError(eNoDatabase);
  AuditReport report(object, auditInfo, m_pDatabase);
  const OdDbObjectId tableId = m_pDatabase->getRegAppTableId();
  OdXDataBlock& block = *m_pXData;

  OdUInt32 position = 0;
  for (;;) {
    // nextEntry moves the position past the entry, so its start is kept for the repairs below.
    const OdUInt32 at = position;
    OdXDataEntry entry;
    if (!block.nextEntry(position, entry))
      break;
    // Cuts the whole group out of the block and sets the position back to where it began, so the
    // scan continues with the group that follows.
    auto removeEntry = [&] {
      block.resizeEntry(at, 0);
      position = at;
    };

    // The application.
    const OdDbObjectId appId =
        block.m_byId ? entry.m_appId : oddbRegAppIdByName(m_pDatabase, entry.m_appName);
    if (!isRegisteredApplication(tableId, appId)) {
      // An application that cannot be registered again takes its group with it: a group left
      // without one would be reported again by every audit.
      const bool repairable = canRepairApplication(entry, block.m_byId != 0);
      report.error(message(m_pDatabase, eXDataItemRegApp, oddbFormatObjectId(appId)),
                   repairable ? eCreated : eRemoved);
      if (report.fix()) {
        if (!repairable) {
          removeEntry();
          continue;
        }
        if (block.m_byId) {
          const OdDbObjectId repaired = repairApplication(tableId, entry);
          if (repaired != entry.m_appId) {
            // The new id overwrites the old one in place. Both have the same size, so the items
            // behind it don't move. The copy in the entry is updated to match.
            std::memcpy(block.m_bytes.asArrayPtr() + at, &repaired, sizeof(OdDbObjectId));
            entry.m_appId = repaired;
          }
        } else {
          // A block by name already holds the right text; only the registration is missing, so the
          // bytes stay unchanged.
          m_pDatabase->newRegApp(entry.m_appName);
        }
      }
    }

    // The items.
    OdXDataIteratorPtr reader = entry.newIterator(block.m_bytes, block.m_legacy != 0, true);
    OdXDataIteratorImpl* items = reader->impl();
    OdInt32 depth = 0;
    bool broken = false;
    while (!items->atEnd()) {
      const int code = items->getGroupCode();
      switch (oddbDxfCodeValueType(code)) {
      case OdDxfValueKind::NoValue:
        // An item whose group code has no value type costs the whole group, not just the item.
        report.error(message(m_pDatabase, eXDataContainsInvalidGroupcode, code), eRemoved);
        broken = true;
        break;
      case OdDxfValueKind::Real:
      case OdDxfValueKind::Angle: {
        const double value = items->getDouble();
        if (isBad(value)) {
          report.error(message(m_pDatabase, eXData_544, code, value),
                       message(m_pDatabase, eSetTo, 0.0));
          if (report.fix())
            items->setDouble(code, 0.0);
        }
        break;
      }
      case OdDxfValueKind::Point: {
        OdGePoint3d point = items->getPoint3d();
        if (isBad(point.x) || isBad(point.y) || isBad(point.z)) {
          report.error(message(m_pDatabase, eXData, code, point.x, point.y, point.z),
                       message(m_pDatabase, eSetTo, 0.0));
          if (report.fix()) {
            // Only the bad coordinates are replaced: (1e100, 5, 2) becomes (0, 5, 2).
            for (double* coordinate : {&point.x, &point.y, &point.z})
              if (isBad(*coordinate))
                *coordinate = 0.0;
            items->setPoint3d(code, point);
          }
        }
        break;
      }
      case OdDxfValueKind::Text:
        if (code == 1002) {
          const OdString text = items->getString();
          // Only a text of exactly one character counts as a bracket. The texts "{", "{", "}"
          // leave the depth at 1, which is reported as unpaired after the last item.
          if (text.length() == 1)
            depth += text.wideChars()[0] == u'{' ? 1 : text.wideChars()[0] == u'}' ? -1 : 0;
          broken = depth < 0;
        }
        break;
      case OdDxfValueKind::HandleText: {
        const OdDbHandle handle = items->getHandle();
        // A null handle is valid, and so is one of an erased object. A handle that leads nowhere
        // is set to null rather than removed, so the item keeps its place in the group.
        if (!handle.isNull() && m_pDatabase->getObjectIdByHandle(handle)
                                    .openObjectOrNull(OdDb::kForRead, true)
                                    .isNull()) {
          report.error(message(m_pDatabase, eXDataHandle, handle.toHexString()), eSetToNull);
          if (report.fix())
            items->setHandle(code, OdDbHandle());
        }
        break;
      }
      default:
        break;
      }
      // The breaks above leave only the switch; this one ends the item loop.
      if (broken)
        break;
      items->next();
    }
    if (!broken && depth != 0) {
      report.error(message(m_pDatabase, eXDataContainsUnpairedBrackets), eRemoved);
      if (report.fix())
        removeEntry();
    } else if (broken && report.fix()) {
      removeEntry();
    }
  }
  report.finish();
}
