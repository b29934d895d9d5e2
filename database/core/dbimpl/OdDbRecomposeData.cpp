// The recompose set and the round-trip records of the named-objects dictionary: the recompose
// xrecord, the colour and material records and the 2007 dimension variables; and the helpers the
// header conversions share.

#include "database/core/dbimpl/OdDbHeaderConversion.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdResult.h"
#include "runtime/text/OdStandardNames.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr int kRecomposeCountCode = 90;
constexpr int kRecomposeIdCode = 330;
constexpr int kDictionaryIdCode = 340;
const OdString kColorRecordKey(u"COLORDICT");
const OdString kMaterialRecordKey(u"MATERIALDICT");

// Null when there is no round-trip dictionary: saving then makes one if it has something to store,
// while loading stops.
OdDbDictionaryPtr openRoundTripDictionary(OdDbDictionary* namedObjects) {
  const OdDbObjectPtr object =
      namedObjects->getEntryId(kHeaderRoundTripDictKey).openObjectOrNull(OdDb::kForWrite);
  if (object.isNull())
    return OdDbDictionaryPtr();
  return OdDbDictionary::castChecked(object);
}

OdDbXrecordPtr newRecord(const OdResBuf* chain) {
  OdDbXrecordPtr record = OdDbXrecord::createObject();
  record->setFromResBufChain(chain);
  return record;
}

// Makes `object` resident under `handle` when that handle is free (also when only references
// named it so far), else under the next free handle: binding over an object would break the map.
OdDbObjectId addObjectAtHandle(OdDbDatabase* database, OdDbObject* object,
                               const OdDbObjectId& ownerId, const OdDbHandle& handle) {
  if (handle.isNull())
    return database->addObject(object, ownerId);
  const OdDbObjectId existing = database->getObjectIdByHandle(handle);
  if (existing.isNull())
    return database->addObject(object, ownerId, handle);
  // The handle is taken by a resident object, or its stub belongs to another database, so the new
  // object gets a handle of its own.
  if (existing.stub()->object() != nullptr || existing.stub()->database() != database)
    return database->addObject(object, ownerId);
  OdDbStub* stub = existing.stub();
  // The stub exists only because something referred to the handle. Binding the object to it makes
  // those references lead to the new object. Since addObject is bypassed, the owner, the flags and
  // the class record are set here by hand.
  stub->bindObject(object);
  stub->setOwner(ownerId);
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
  objectImpl->setFlags(OdDbObjectImpl::kNew | OdDbObjectImpl::kModified);
  oddbRecordObjectClass(database, object);
  return existing;
}

// Makes the dictionary again under the handle that oddbSaveColorMaterialRecords stored in the
// record, so that references by handle still find it. A dictionary already listed in the named
// objects wins, and the record is then left for the caller to erase.
void restoreDictionary(OdDbDatabase* database, OdDbDictionary* namedObjects,
                       OdDbDictionary* roundTrip, const OdString& dictionaryKey,
                       const OdString& recordKey) {
  if (namedObjects->hasEntryNamed(dictionaryKey))
    return;
  const OdDbXrecordPtr record =
      OdDbXrecord::cast(roundTrip->getEntryId(recordKey).openObjectOrNull(OdDb::kForWrite));
  if (record.isNull())
    return;
  const OdResBufPtr chain = record->getResBufChain(database);
  // Only the first item of the record counts. An empty record gives a null handle, for which
  // addObjectAtHandle takes a new one.
  const OdDbHandle handle = chain.isNull() ? OdDbHandle() : chain->getHandle();
  OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
  // Must come before setEntry, so that the dictionary is already resident under the wanted handle
  // when it is listed.
  addObjectAtHandle(database, dictionary, namedObjects->objectId(), handle);
  namedObjects->setEntry(dictionaryKey, dictionary);
  record->erase();
}

// Erases the dictionary and what it still lists: a read that took in what it knows of a
// round-trip dictionary drops the rest with it.
void eraseWithEntries(OdDbDictionary* dictionary) {
  // The ids are gathered first, so no entry is erased while the iterator stands on the dictionary.
  std::vector<OdDbObjectId> left;
  for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->atEnd(); it->advance())
    left.push_back(it->entryId());
  for (const OdDbObjectId& id : left) {
    if (const OdDbObjectPtr entry = id.openObjectOrNull(OdDb::kForWrite))
      entry->erase();
  }
  dictionary->erase();
}

// Succeeds only if the first item of the named xrecord has the expected group code; later items
// are not looked at. After a false result the item may still be set, so callers must go by the
// result.
bool firstItemOf(OdDbDictionary* dictionary, OdDbDatabase* database, const OdString& name,
                 int groupCode, OdResBufPtr& item) {
  const OdDbXrecordPtr record = OdDbXrecord::cast(dictionary->openEntryByName(name));
  if (record.isNull())
    return false;
  item = record->getResBufChain(database);
  return !item.isNull() && item->groupCode() == groupCode;
}

// Needs four bytes from the offset on. The bytes 01 02 03 04 give 0x04030201. Each byte is widened
// to unsigned before its shift, so a top byte of 0x80 or more does not run into a sign bit.
OdUInt32 littleEndianWord(const OdBinaryData& bytes, std::size_t offset) {
  return OdUInt32(bytes[offset]) | OdUInt32(bytes[offset + 1]) << 8 |
         OdUInt32(bytes[offset + 2]) << 16 | OdUInt32(bytes[offset + 3]) << 24;
}

} // namespace

void OdDbDatabaseImpl::addRecomposeId(const OdDbObjectId& id) {
  auto* first = m_recomposeIds.begin();
  auto* last = m_recomposeIds.end();
  // In handle order, so that the list written is the same whichever order the objects were read
  // in.
  auto* place = std::lower_bound(first, last, id, [](const OdDbObjectId& a, const OdDbObjectId& b) {
    return OdUInt64(a.getHandle()) < OdUInt64(b.getHandle());
  });
  if (place != last && *place == id)
    return;
  m_recomposeIds.insertAt(static_cast<OdUInt32>(place - first), id);
}

// Rebuilds the whole recompose record from the ids in memory, so ids left over from an earlier
// write vanish. An empty list removes the record altogether.
void OdDbDatabaseImpl::writeRecomposeData() {
  OdDbDatabase* database = OdDbObjectImpl::database();
  const OdDbDictionaryPtr namedObjects = oddbOpenNamedObjects(database, OdDb::kForWrite);
  OdDbXrecordPtr record;
  if (const OdDbObjectPtr entry =
          namedObjects->getEntryId(kRecomposeDataKey).openObjectOrNull(OdDb::kForWrite))
    record = OdDbXrecord::castChecked(entry);
  if (m_recomposeIds.isEmpty()) {
    if (!record.isNull()) {
      // Unlisted before it is erased, so the dictionary keeps no entry for an erased record.
      namedObjects->removeEntryByName(kRecomposeDataKey);
      record->erase();
    }
    return;
  }
  if (record.isNull()) {
    record = OdDbXrecord::createObject();
    namedObjects->setEntry(kRecomposeDataKey, record);
  }
  // The chain repeats a count of 1 and an id: for ids a and b it reads 90=1, 330=a, 90=1, 330=b.
  // The head exists before the loop, so the first round only fills in its count, and later rounds
  // append a new count item.
  const OdResBufPtr chain = OdResBuf::newRb(kRecomposeCountCode);
  OdResBufPtr last = chain;
  bool first = true;
  for (const OdDbObjectId& id : m_recomposeIds) {
    if (!first)
      last = last->setNext(OdResBuf::newRbInt32(kRecomposeCountCode, 1));
    else
      chain->setInt32(1);
    first = false;
    last = last->setNext(OdResBuf::newRbObjectId(kRecomposeIdCode, id));
  }
  record->setFromResBufChain(chain, database);
}

// Looks in the record stored in the drawing, not in m_recomposeIds, so ids added since the last
// writeRecomposeData are not found. Ids are compared by handle.
bool OdDbDatabaseImpl::isListedForRecompose(const OdDbObjectId& id) const {
  OdDbDatabase* database = OdDbObjectImpl::database();
  const OdDbDictionaryPtr namedObjects = oddbOpenNamedObjects(database, OdDb::kForRead);
  const OdDbObjectPtr entry =
      namedObjects->getEntryId(kRecomposeDataKey).openObjectOrNull(OdDb::kForRead);
  if (entry.isNull())
    return false;
  const OdDbXrecordPtr record = OdDbXrecord::castChecked(entry);
  const OdDbHandle handle = id.getHandle();
  for (OdResBufPtr item = record->getResBufChain(database); !item.isNull(); item = item->next()) {
    if (item->groupCode() == kRecomposeIdCode && item->getHandle() == handle)
      return true;
  }
  return false;
}

// Stores the ids of the colour and material dictionaries as xrecords, from which
// oddbLoadColorMaterialRecords can make the dictionaries again under the same handles.
void oddbSaveColorMaterialRecords(OdDbDatabase* database) {
  const OdDbDictionaryPtr namedObjects = oddbOpenNamedObjects(database, OdDb::kForWrite);
  OdDbDictionaryPtr roundTrip = openRoundTripDictionary(namedObjects);
  if (!roundTrip.isNull()) {
    // Old records go first, even if nothing replaces them; otherwise a record could outlive the
    // dictionary it names.
    roundTrip->removeEntryByName(kColorRecordKey);
    roundTrip->removeEntryByName(kMaterialRecordKey);
  }
  const OdDbObjectId colorId = namedObjects->getEntryId(kColorDictKey);
  const OdDbObjectId materialId = namedObjects->getEntryId(kMaterialDictKey);
  // An id alone is not enough: the dictionary must open, so a missing one gets no record.
  const bool hasColor = !colorId.openObjectOrNull().isNull();
  const bool hasMaterial = !materialId.openObjectOrNull().isNull();
  if (!hasColor && !hasMaterial)
    return;
  // Made only now, when there is at least one record to put in it.
  if (roundTrip.isNull()) {
    roundTrip = OdDbDictionary::createObject();
    namedObjects->setEntry(kHeaderRoundTripDictKey, roundTrip);
  }
  if (hasColor)
    roundTrip->setEntry(kColorRecordKey,
                        newRecord(OdResBuf::newRbObjectId(kDictionaryIdCode, colorId)));
  if (hasMaterial)
    roundTrip->setEntry(kMaterialRecordKey,
                        newRecord(OdResBuf::newRbObjectId(kDictionaryIdCode, materialId)));
}

void oddbLoadColorMaterialRecords(OdDbDatabase* database) {
  const OdDbDictionaryPtr namedObjects = oddbOpenNamedObjects(database, OdDb::kForWrite);
  const OdDbDictionaryPtr roundTrip = openRoundTripDictionary(namedObjects);
  if (roundTrip.isNull())
    return;
  restoreDictionary(database, namedObjects, roundTrip, kColorDictKey, kColorRecordKey);
  restoreDictionary(database, namedObjects, roundTrip, kMaterialDictKey, kMaterialRecordKey);
  // Only after both restores, which still read their records from this dictionary. Whatever it
  // holds besides is erased with it.
  namedObjects->removeEntryByName(kHeaderRoundTripDictKey);
  eraseWithEntries(roundTrip);
}

void oddbLoad2007HeaderVariables(OdDbDatabase* database) {
  const OdDbDictionaryPtr namedObjects = oddbOpenNamedObjects(database, OdDb::kForWrite);
  const OdDbObjectPtr entry =
      namedObjects->getEntryId(k2007HeaderVarsDictKey).openObjectOrNull(OdDb::kForWrite);
  if (entry.isNull())
    return;
  const OdDbDictionaryPtr variables = OdDbDictionary::castChecked(entry);
  // Each setter checks its value; a refusal is reported and the next entry follows.
  const auto apply = [&](const char16_t* name, int groupCode, auto&& set) {
    OdResBufPtr item;
    if (!firstItemOf(variables, database, name, groupCode, item))
      return;
    try {
      set(item);
    } catch (const OdError&) {
      // The null id means that there is no separate object to erase; the record goes with the
      // dictionary below.
      oddbReportInvalidSysVar(database, name, OdDbObjectId());
    }
  };
  apply(u"DIMFXL", 40, [&](const OdResBuf* item) { database->setDIMFXL(item->getDouble()); });
  apply(u"DIMFXLON", 290,
        [&](const OdResBuf* item) { database->setDIMFXLON(item->getBool() ? 1 : 0); });
  apply(u"DIMARCSYM", 70, [&](const OdResBuf* item) { database->setDIMARCSYM(item->getInt16()); });
  apply(u"DIMJOGANG", 40, [&](const OdResBuf* item) { database->setDIMJOGANG(item->getDouble()); });
  apply(u"DIMTFILL", 70, [&](const OdResBuf* item) { database->setDIMTFILL(item->getInt16()); });
  apply(u"DIMTFILLCLR", 1004, [&](const OdResBuf* item) {
    // Two words skipped, then the packed colour word; a shorter chunk holds no colour.
    const OdBinaryData& bytes = item->getBinaryChunk();
    // The colour word takes bytes 8 to 11, so 12 bytes are the least that can be read.
    if (bytes.length() < 12)
      return;
    OdCmColor color;
    color.setColor(littleEndianWord(bytes, 8));
    database->setDIMTFILLCLR(color);
  });
  // Reached even if some values were refused, so the same variables are not applied a second time.
  namedObjects->removeEntryByName(k2007HeaderVarsDictKey);
  eraseWithEntries(variables);
}

// Reports in one of two ways. During a recover with an audit the error goes into the audit, and
// the object is erased only in fix mode. Otherwise the host, if there is one, gets a warning and
// the object is erased in either case.
void oddbReportInvalidSysVar(OdDbDatabase* database, const OdString& name,
                             const OdDbObjectId& objectId) {
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  // The dynamic cast gives null for a missing controller as well as for one of another type; both
  // lead to the plain warning.
  const auto* controller =
      dynamic_cast<const OdDbFilerController*>(databaseImpl->m_pFilerController.get());
  OdAuditInfo* auditInfo =
      controller && controller->isRecovering() ? controller->getAuditInfo() : nullptr;
  OdDbHostAppServices* services = database->appServices();
  if (auditInfo) {
    const auto message = [&](OdResult code) {
      // Without host services the built-in message text is used, so the audit entry is complete in
      // either case.
      return services ? services->formatMessage(code) : OdString(odResultMessage(code));
    };
    OdString variable;
    if (services)
      variable = services->formatMessage(eSystemVariable, name);
    else
      variable = OdString(u"System Variable \"") + name + u"\"";
    auditInfo->printError(message(eDatabaseHeader), variable, message(eInvalid), message(eIgnored));
    // Counted as found in every mode, but as fixed only below, where the object is really erased.
    auditInfo->addErrorsFound(1);
    if (auditInfo->isFixMode()) {
      oddbEraseObjectById(objectId);
      auditInfo->addErrorsFixed(1);
    }
    return;
  }
  if (services)
    services->warning(OdError_InvalidSysvarValue(name).description());
  oddbEraseObjectById(objectId);
}

void oddbEraseObjectById(const OdDbObjectId& id) {
  // A null id or one that can't be opened is passed over, which is why callers may hand in an
  // empty id.
  if (const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite))
    object->erase();
}

// Reads leading blanks, one optional sign and then digits up to the first other character: "
// -42abc" gives -42, and a text without digits gives 0. Values out of range end at the nearest
// limit.
OdInt32 oddbParseDecimal(const OdString& text) {
  const OdChar* position = text.wideChars();
  // The range from tab to carriage return also covers line feed, vertical tab and form feed.
  while (*position == u' ' || (*position >= u'\t' && *position <= u'\r'))
    ++position;
  bool negative = false;
  if (*position == u'+' || *position == u'-')
    negative = *position++ == u'-';
  long long value = 0;
  for (; *position >= u'0' && *position <= u'9'; ++position) {
    value = value * 10 + (*position - u'0');
    // Stops before the 64-bit value can overflow, however long the text is. "99999999999" breaks
    // off at 9999999999 and is clamped to 2147483647. The extra 1 lets the digits of -2147483648
    // through unchanged, as that magnitude is one above INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1)
      break;
  }
  if (negative)
    value = -value;
  return static_cast<OdInt32>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

OdString oddbFormatDecimal(OdInt32 value) {
  OdString text;
  text.format(u"%d", value);
  return text;
}

void oddbDictionaryVarValue(OdSmartPtr<OdDbDictionaryVar> entry, OdString& value) {
  // The entry is used without a test, so it must not be null.
  value = entry->value();
}

void oddbResumeUndoRecording(const OdSmartPtr<OdDbObject>& object) {
  // Passing false lifts an earlier suspension. A null object is accepted, so callers need not test
  // the result of an open first.
  if (!object.isNull())
    object->suspendUndoRecording(false);
}
