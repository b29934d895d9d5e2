// The DXF loader's record reader: record names and their classes, the handle of a record, the
// object it becomes (or the proxy that keeps it), and the report of records that fail.

#include "fileio/dxf/OdDbDxfLoaderImpl.h"

#include "fileio/dxf/OdDbBinaryDxfFilerImpl.h"
#include "fileio/dxf/OdDbDxfBase.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// "Invalid group code (line N)" for the code line that was no code.
OdString invalidCodeText(OdDbHostAppServices* host, OdUInt64 line) {
  return oddbFormatMessage(host, eInvalidGroupCode) + OdString(u" (line ") +
         OdString(OdAnsiString(std::to_string(line).c_str())) + OdString(u")");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Record names

namespace {

// Code units as OdString::convertToUpper leaves them: upper-cased before the first zero unit, as
// they are from it on.
OdChar upperCaseUnit(OdChar unit) {
  if (unit < 0x80)
    return (unit >= u'a' && unit <= u'z') ? OdChar(unit - 0x20) : unit;
  return odrxToUpper(unit);
}

int firstZeroUnit(const OdChar* units, int length) {
  int at = 0;
  while (at < length && units[at] != 0)
    ++at;
  return at;
}

} // namespace

OdString oddbDxfUpperCase(const OdString& text) {
  const OdChar* units = text.wideChars();
  for (const OdChar* unit = units; *unit; ++unit) {
    if (upperCaseUnit(*unit) != *unit) {
      OdString upper = text;
      upper.convertToUpper();
      return upper;
    }
  }
  return text;
}

std::size_t OdDbDxfLoaderImpl::UpperCaseHash::operator()(const OdString& name) const {
  const OdChar* units = name.wideChars();
  const int length = name.length();
  const int folded = firstZeroUnit(units, length);
  std::size_t hash = 14695981039346656037u;
  for (int i = 0; i < length; ++i)
    hash = (hash ^ (i < folded ? upperCaseUnit(units[i]) : units[i])) * 1099511628211u;
  return hash;
}

bool OdDbDxfLoaderImpl::UpperCaseEqual::operator()(const OdString& first,
                                                   const OdString& second) const {
  const int length = first.length();
  if (second.length() != length)
    return false;
  const OdChar* firstUnits = first.wideChars();
  const OdChar* secondUnits = second.wideChars();
  const int firstFolded = firstZeroUnit(firstUnits, length);
  const int secondFolded = firstZeroUnit(secondUnits, length);
  for (int i = 0; i < length; ++i) {
    const OdChar a = i < firstFolded ? upperCaseUnit(firstUnits[i]) : firstUnits[i];
    const OdChar b = i < secondFolded ? upperCaseUnit(secondUnits[i]) : secondUnits[i];
    if (a != b)
      return false;
  }
  return true;
}

OdRxClass* OdDbDxfLoaderImpl::findClass(const OdString& name) const {
  // A name of the same code units as one found lately has its answer.
  const OdChar* units = name.wideChars();
  const std::size_t length = static_cast<std::size_t>(name.length());
  FoundClass& slot =
      m_foundClasses[length == 0 ? 0
                                 : (length * 7 + units[0] * 3 + units[length - 1]) % kFoundClasses];
  if (slot.valid) {
    const OdChar* slotUnits = slot.name.wideChars();
    if (slotUnits == units || (static_cast<std::size_t>(slot.name.length()) == length &&
                               std::equal(units, units + length, slotUnits)))
      return slot.objectClass;
  }
  const auto found = m_classIndex.find(name);
  OdRxClass* objectClass =
      found == m_classIndex.end() ? nullptr : m_classItems[found->second].objectClass.get();
  slot.name = name;
  slot.objectClass = objectClass;
  slot.valid = true;
  return objectClass;
}

void OdDbDxfLoaderImpl::setClassForDxfName(const OdString& name, OdRxClass* objectClass) {
  for (FoundClass& slot : m_foundClasses)
    slot.valid = false;
  const auto found = m_classIndex.find(name);
  if (found != m_classIndex.end()) {
    m_classItems[found->second].objectClass = objectClass;
    return;
  }
  m_classIndex.emplace(oddbDxfUpperCase(name), m_classItems.size());
  m_classItems.push_back(DXFClassItem{name, objectClass});
}

OdRxClass* OdDbDxfLoaderImpl::classByDxfName(const OdString& dxfName) const {
  return findClass(dxfName);
}

OdDbObjectPtr OdDbDxfLoaderImpl::createObjectByDxfName(const OdString& name) const {
  return createRecordObject(findClass(name));
}

OdDbObjectPtr OdDbDxfLoaderImpl::createRecordObject(OdRxClass* objectClass) const {
  if (!objectClass)
    return OdDbObjectPtr();
  const OdRxObjectPtr made = objectClass->createInstance();
  if (made.isNull())
    return OdDbObjectPtr();
  // The class check is cheaper than the cast; an object of another class is cast.
  const OdRxClass* madeClass = made->getRxClass();
  const OdRxClass* objectBase = OdDbObject::classDescriptor();
  OdDbObjectPtr object = madeClass && objectBase && madeClass->isDerivedFrom(objectBase)
                             ? OdDbObjectPtr(static_cast<OdDbObject*>(made.get()))
                             : OdDbObject::cast(made.get());
  if (object.isNull())
    throw OdError_NotThatKindOfClass(made->getRxClass(), OdDbObject::classDescriptor());
  return object;
}

// ---------------------------------------------------------------------------------------------
// Handles

OdDbHandle OdDbDxfLoaderImpl::readHandle(const OdString& recordName) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabase* db = database();
  OdDbHandle handle;
  if (dxf->dwgVersion() > OdDb::kAC1009) {
    const int code = dxf->nextItem();
    if (code == 5 || code == 105) {
      // A value that is no number is named by the filer; an empty or zero one names no handle
      // either: the record takes a new one, and the read says which.
      if (!dxf->readHandleIfValid(handle)) {
        handle = dxf->readHandle();
      } else if (handle.isNull()) {
        OdString what;
        what.format(u"group %d holds no handle", code);
        reportDamage(
            positionText(), what,
            oddbFormatMessage(db->appServices(), eSetTo_504, db->handseed().toHexString()));
      }
    } else {
      dxf->pushBackItem();
      // A file with a handle seed gives every record its handle: one without takes a new one.
      if (!m_fileHandseed.isNull())
        reportDamage(
            positionText(), u"the record has no handle group",
            oddbFormatMessage(db->appServices(), eSetTo_504, db->handseed().toHexString()));
    }
  } else if (!m_fileHandseed.isNull()) {
    // Old files give handles only with a handle seed; the record is read again afterwards.
    OdUInt64 position = 0;
    OdUInt64 line = 0;
    dxf->restorePoint(position, line);
    // A dimension style's group 5 names its arrow block: its handle is the group 105. Elsewhere a
    // group 5 whose value is no handle is damage.
    const bool dimStyle = recordName.compareIgnoringCase(u"DIMSTYLE") == 0;
    OdString badHandle;
    bool handleGroup = false;
    while (!dxf->atSubclassDataEnd()) {
      const int code = dxf->nextItem();
      if (code == 105) {
        handle = dxf->readHandle();
        break;
      }
      if (code != 5)
        continue;
      handleGroup = true;
      if (dxf->readHandleIfValid(handle) && (dimStyle || !handle.isNull()))
        break;
      if (!dimStyle && badHandle.isEmpty())
        badHandle = positionText();
      handle = OdDbHandle();
    }
    // The search ends at the record's end or at a subclass marker, past which it does not look.
    bool recordEnded = false;
    if (!handleGroup && handle.isNull()) {
      try {
        recordEnded = dxf->nextItem() == 0;
        dxf->pushBackItem();
      } catch (const OdError&) {
        recordEnded = false;
      }
    }
    // A second handle in the record is the handle of a record the damage merged into it (its
    // group 0 lost): the groups of that record are read as this one's.
    OdString merged;
    if (!handle.isNull()) {
      try {
        while (merged.isEmpty() && !dxf->atSubclassDataEnd()) {
          const int code = dxf->nextItem();
          OdDbHandle other;
          if (code == 105)
            break;
          if (code == 5 && dxf->readHandleIfValid(other) && !other.isNull() && other != handle)
            merged.format(u"group 5 holds a second handle, %ls (%ls): the record it opened is "
                          u"read as part of this one",
                          other.toHexString().wideChars(), positionText().wideChars());
        }
      } catch (const OdError&) {
        merged.makeEmpty();
      }
    }
    dxf->restore(position, line);
    if (!merged.isEmpty())
      reportDamage(OdString(u"Record (") + positionText() + OdString(u")"), merged);
    if (handle.isNull() && !badHandle.isEmpty())
      reportDamage(badHandle, u"group 5 holds no handle",
                   oddbFormatMessage(db->appServices(), eSetTo_504, db->handseed().toHexString()));
    // Old files give handles to entities only; a table record has none.
    const OdRxClass* recordClass = recordEnded ? findClass(recordName) : nullptr;
    if (recordClass && recordClass->isDerivedFrom(OdDbEntity::classDescriptor()))
      reportDamage(positionText(), u"the record has no handle group",
                   oddbFormatMessage(db->appServices(), eSetTo_504, db->handseed().toHexString()));
    if (!handle.isNull() && !db->getObjectIdByHandle(handle).isNull())
      handle = OdDbHandle();
  }
  if (handle.isNull())
    handle = db->handseed();
  return handle;
}

OdDbHandle OdDbDxfLoaderImpl::replaceDuplicateHandle(const OdString& recordName,
                                                     const OdDbObjectId& id) {
  OdDbDatabase* db = database();
  const OdDbHandle handle = db->handseed();
  OdDbHostAppServices* host = db->appServices();
  const OdString setTo = oddbFormatMessage(host, eSetTo_504, handle.toHexString());
  if (OdAuditInfo* auditInfo = getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(recordName, oddbFormatObjectId(id), oddbFormatMessage(host, eInvalid),
                          setTo);
  } else {
    warn(recordName + OdString(u" ") + oddbFormatObjectId(id) + OdString(u": ") +
         oddbFormatMessage(host, eInvalid) + OdString(u" - ") + setTo);
  }
  return handle;
}

// ---------------------------------------------------------------------------------------------
// Records

void OdDbDxfLoaderImpl::skipToNextRecord() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  for (;;) {
    try {
      while (!dxf->atEndOfObject())
        dxf->nextItem();
      return;
    } catch (const OdError& error) {
      if (error.code() != eInvalidGroupCode || dxf->invalidCodeLine() == 0)
        throw;
    }
    // The bad group and the rest of the record are passed over.
    OdDbHostAppServices* host = database()->appServices();
    const OdRxObject* object = m_currentId.isNull() ? nullptr : m_currentId.stub()->object();
    const OdString name = (object ? object->getRxClass()->name() : OdString(u"Record")) +
                          oddbFormatObjectId(m_currentId);
    const OdString what = invalidCodeText(host, dxf->invalidCodeLine());
    dxf->clearInvalidCodeLine();
    reportDamage(name, what);
  }
}

void OdDbDxfLoaderImpl::reportDamage(const OdString& where, const OdString& what,
                                     const OdString& action) {
  OdDbHostAppServices* host = database()->appServices();
  const OdString done = action.isEmpty() ? oddbFormatMessage(host, eSkip) : action;
  if (OdAuditInfo* auditInfo = getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(where, what, oddbFormatMessage(host, eInvalid), done);
  } else {
    warn(where + OdString(u": ") + what + OdString(u" - ") + done);
  }
}

void OdDbDxfLoaderImpl::passOverGroups(const OdString& where, const OdString& what,
                                       OdUInt64 stepStart) {
  reportDamage(where, what + OdString(u" (") + positionText() + OdString(u")"));
  if (!filer()->resyncAfter(stepStart))
    throw OdError(eUnexpectedEndOfFile);
}

OdUInt64 OdDbDxfLoaderImpl::readingPosition() {
  OdUInt64 position = 0;
  OdUInt64 line = 0;
  filer()->restorePoint(position, line);
  return position;
}

OdString OdDbDxfLoaderImpl::damageText(const OdError& error) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  if (error.code() == eInvalidGroupCode && dxf->invalidCodeLine() != 0) {
    const OdString text = invalidCodeText(database()->appServices(), dxf->invalidCodeLine());
    dxf->clearInvalidCodeLine();
    return text;
  }
  dxf->clearInvalidCodeLine();
  OdString text = error.description();
  // The engine's texts of some errors end in a full stop.
  if (!text.isEmpty() && text.charAt(text.length() - 1) == u'.')
    text = text.leftPart(text.length() - 1);
  return text + OdString(u" (") + positionText() + OdString(u")");
}

void OdDbDxfLoaderImpl::passOverDamage(const OdString& where, const OdError& error,
                                       OdUInt64 stepStart) {
  // The end of the stream and a lack of memory are no damage of one record.
  if (error.code() == eUnexpectedEndOfFile || error.code() == eOutOfMemory)
    throw error;
  reportDamage(where, damageText(error));
  if (!filer()->resyncAfter(stepStart))
    throw OdError(eUnexpectedEndOfFile);
}

OdString OdDbDxfLoaderImpl::placeText(OdUInt64 position, OdUInt64 line) {
  OdString where;
  if (dynamic_cast<OdDbBinaryDxfFilerImpl*>(filer()))
    where.format(u"byte offset %llu", static_cast<unsigned long long>(position));
  else
    where.format(u"line %llu", static_cast<unsigned long long>(line));
  return where;
}

OdString OdDbDxfLoaderImpl::recordPlace(const OdString& name, OdUInt64 position, OdUInt64 line) {
  return name + OdString(u" (") + placeText(position, line) + OdString(u")");
}

OdDbObjectPtr OdDbDxfLoaderImpl::loadObject() {
  return loadObject(0);
}

void OdDbDxfLoaderImpl::loadObjectAt(OdDbObjectPtr& result, OdUInt64 offset) {
  result = loadObject(offset);
}

OdDbObjectPtr OdDbDxfLoaderImpl::loadObject(OdUInt64 offset) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  if (offset != 0)
    dxf->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
  const OdUInt64 start = readingPosition();
  if (dxf->nextItem() != 0)
    throw OdError(eInvalidGroupCode);
  return loadNamedRecord(dxf->readStringValue(), start);
}

OdDbObjectPtr OdDbDxfLoaderImpl::loadNamedRecord(const OdString& name, OdUInt64 start) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdUInt64 recordPosition = 0;
  OdUInt64 recordLine = 0;
  dxf->restorePoint(recordPosition, recordLine);
  try {
    return loadRecord(name, start, recordLine > 0 ? recordLine - 1 : 0);
  } catch (const OdError& error) {
    // A record whose head (its handle) breaks the grammar is passed over.
    passOverDamage(recordPlace(name, start, recordLine > 0 ? recordLine - 1 : 0), error, start);
    m_currentId = OdDbObjectId();
    return OdDbObjectPtr();
  }
}

OdDbObjectPtr OdDbDxfLoaderImpl::loadRecord(const OdString& name, OdUInt64 recordStart,
                                            OdUInt64 recordLine) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabase* db = database();
  m_currentId = OdDbObjectId();
  dxf->clearInvalidCodeLine();
  OdDbObjectId id = db->getObjectIdByHandle(readHandle(name), /*createIfNotFound=*/true);
  if (id.stub()->object() && m_sectionsStarted && m_preexisting.count(id.stub()) == 0) {
    // Two records of this file with one handle: the later one gets a handle of its own.
    id = db->getObjectIdByHandle(replaceDuplicateHandle(name, id), /*createIfNotFound=*/true);
  }
  m_currentId = id;

  OdDbObjectPtr object;
  bool insertRecord = false;
  if (id.stub()->object()) {
    // A record may fill an object the database held before (a table or a default record).
    id.openObjectWithResult(object, OdDb::kForWrite);
  } else {
    // An INSERT of release 13 on is read by its block reference itself, without the wrapper
    // that would make one and hand it the id.
    OdRxClass* recordClass = findClass(name);
    if (recordClass && recordClass == OdDbDxfInsert::classDescriptor() &&
        dxf->dwgVersion() > OdDb::kAC1009 && dxf->filerType() != OdDb::kBagFiler) {
      object = OdDbDxfInsert::createReference(id);
      insertRecord = !object.isNull();
    }
    if (!insertRecord) {
      object = createRecordObject(recordClass);
      if (object)
        id.bindObject(object.get());
      else
        noteUnknownRecord(name, recordStart, recordLine);
    }
  }
  if (object.isNull()) {
    skipToNextRecord();
    updateProgress();
    return OdDbObjectPtr();
  }

  OdString cut;
  OdResult read = readRecordObject(object, id, insertRecord);
  // A subclass marker that no reader of the class took: the groups after it went unread.
  if (read == eOk && !filer()->strayMarker().isEmpty()) {
    cut = filer()->strayMarker();
    read = eInvalidInput;
  }
  if (read != eOk || recordCutShort(cut)) {
    dropFailedRecord(name, id, object, recordStart, recordLine, cut);
    updateProgress();
    return OdDbObjectPtr();
  }
  // The object that holds the id now: the proxy, or the object a wrapper handed it to.
  OdDbObjectPtr result = object;
  if (id.stub()->object() != object.get()) {
    result.release();
    id.openObjectWithResult(result, OdDb::kForWrite);
  }
  if (result.isNull()) {
    skipToNextRecord();
    updateProgress();
    return OdDbObjectPtr();
  }
  oddbRecordObjectClass(db, result.get());
  if (OdDbObjectImpl::getImpl(result.get())->isProxy())
    m_proxyRead = true;
  if (!m_displacedClasses.empty())
    noteDisplacedRecord(name, id);
  updateProgress();
  return result;
}

void OdDbDxfLoaderImpl::noteDisplacedRecord(const OdString& name, const OdDbObjectId& id) {
  constexpr OdUInt64 kShownHandles = 5;
  for (DisplacedClass& displaced : m_displacedClasses) {
    if (displaced.dxfName.compareIgnoringCase(name) != 0)
      continue;
    if (displaced.count < kShownHandles)
      displaced.handles +=
          (displaced.count == 0 ? OdString() : OdString(u", ")) + id.getHandle().toHexString();
    else if (displaced.count == kShownHandles)
      displaced.handles += u", ...";
    ++displaced.count;
    return;
  }
}

void OdDbDxfLoaderImpl::noteUnknownRecord(const OdString& name, OdUInt64 recordStart,
                                          OdUInt64 recordLine) {
  const auto [found, added] =
      m_unknownRecordIndex.emplace(oddbDxfUpperCase(name), m_unknownRecords.size());
  if (added)
    m_unknownRecords.push_back(UnknownRecordName{name, 0, recordStart, recordLine});
  ++m_unknownRecords[found->second].count;
}

void OdDbDxfLoaderImpl::reportUnknownRecords() {
  for (const UnknownRecordName& unknown : m_unknownRecords) {
    OdString count;
    count.format(u"%llu", static_cast<unsigned long long>(unknown.count));
    const OdString what = OdString(u"no class reads it; ") + count +
                          OdString(unknown.count == 1 ? u" record" : u" records") +
                          OdString(u" of this name passed over");
    reportDamage(recordPlace(OdString(u"Record \"") + unknown.name + OdString(u"\""),
                             unknown.position, unknown.line),
                 what);
  }
  m_unknownRecords.clear();
  m_unknownRecordIndex.clear();
  for (const DisplacedClass& displaced : m_displacedClasses) {
    if (displaced.count == 0)
      continue;
    OdString what;
    what.format(u"its class \"%ls\" is not registered, and %ls reads records \"%ls\": %llu %ls "
                u"of this name read as %ls (%ls)",
                displaced.className.wideChars(), displaced.registeredName.wideChars(),
                displaced.dxfName.wideChars(), static_cast<unsigned long long>(displaced.count),
                displaced.count == 1 ? u"record" : u"records",
                displaced.count == 1 ? u"a proxy" : u"proxies", displaced.handles.wideChars());
    reportDamage(recordPlace(OdString(u"CLASS \"") + displaced.dxfName + OdString(u"\""),
                             displaced.position, displaced.line),
                 what, OdString(u"Kept"));
  }
  m_displacedClasses.clear();
}

OdResult OdDbDxfLoaderImpl::readRecordObject(OdDbObjectPtr& object, const OdDbObjectId& id,
                                             bool insertRecord) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdUInt64 position = 0;
  OdUInt64 line = 0;
  dxf->restorePoint(position, line);
  // A multiple insert that took the id of an INSERT record's block reference, held until the
  // object is the one the id holds.
  OdDbEntityPtr insert;
  const auto read = [&](OdDbObject* reader) {
    try {
      if (std::exchange(insertRecord, false))
        return OdDbDxfInsert::readReference(static_cast<OdDbBlockReference*>(reader), dxf, insert);
      return reader->readDxf(dxf);
    } catch (const OdError& error) {
      // A record the file's end cuts short is dropped (with the entity a wrapper made); the end
      // goes on to the section loop.
      if (error.code() == eUnexpectedEndOfFile) {
        if (id.stub()->object())
          id.stub()->detachObject();
        throw;
      }
      // A damaged record costs that record: it fails, and the drawing reads on.
      return eInvalidInput;
    }
  };
  dxf->clearMissedSubclassMarker();
  OdResult result = read(object.get());
  // A wrapper hands the id to the entity it made: that entity is the record's object.
  if (id.stub()->object() != object.get()) {
    const OdDbObjectPtr target = OdDbObject::cast(id.stub()->object());
    if (!target.isNull())
      object = target;
  }
  // A record of a later release whose groups lie outside its subclass markers (or that has none):
  // those groups are not read, and that is said.
  if (result == eOk && dxf->missedSubclassMarker() && dxf->dwgVersion() > OdDb::kAC1009)
    reportRecordWithoutMarkers(object.get(), id);
  // A table record names itself once: a second name is that of a record whose group 0 and head
  // the damage took, its groups read as this one's.
  if (result == eOk && dxf->dwgVersion() > OdDb::kAC1009 &&
      !dxf->secondNameGroupPlace().isEmpty() && dynamic_cast<OdDbSymbolTableRecord*>(object.get()))
    reportDamage(object->getRxClass()->name() + oddbFormatObjectId(id),
                 OdString(u"group 2 holds a second name (") + dxf->secondNameGroupPlace() +
                     OdString(u"): the record it opened is read as part of this one"));
  if (result != eMakeMeProxy)
    return result;

  // The class cannot read this record: a proxy keeps its groups under the same id.
  OdRxClass* objectClass = object->getRxClass();
  const bool entity = dynamic_cast<OdDbEntity*>(object.get()) != nullptr;
  const OdRxObjectPtr made =
      odrxCreateObjectByClassName(OdString(entity ? u"AcDbProxyEntity" : u"AcDbProxyObject"));
  const OdDbObjectPtr proxy = OdDbObject::cast(made.get());
  if (proxy.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->getRxClass(),
                                     OdDbObject::classDescriptor());
  OdDbObjectImpl::getImpl(proxy.get())->setProxyOriginalClass(objectClass);
  object->transferIdentityTo(proxy.get());
  object = proxy;
  if (id.stub()->object() != proxy.get())
    id.bindObject(proxy.get());
  dxf->restore(position, line);
  dxf->clearMissedSubclassMarker();
  reportDamage(objectClass->name() + oddbFormatObjectId(id) + OdString(u" (") + positionText() +
                   OdString(u")"),
               OdString(u"its groups do not read as ") + objectClass->name(),
               OdString(u"kept as a proxy"));
  return read(proxy.get());
}

void OdDbDxfLoaderImpl::reportRecordWithoutMarkers(const OdDbObject* object,
                                                   const OdDbObjectId& id) {
  const OdString name = object->getRxClass()->name() + oddbFormatObjectId(id);
  const OdString what(u"Groups outside its subclass markers");
  const OdString action(u"Not read");
  if (OdAuditInfo* auditInfo = getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->printError(name, what, OdString(u"Invalid"), action);
  } else {
    warn(name + OdString(u": ") + what + OdString(u" - ") + action);
  }
}

bool OdDbDxfLoaderImpl::recordCutShort(OdString& what) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  try {
    const int code = dxf->nextItem();
    if (code != 0 || dxf->valueNamesRecord()) {
      dxf->pushBackItem();
      return false;
    }
    const OdString value = dxf->readStringValue();
    dxf->pushBackItem();
    what = OdString(u"group 0 \"") + value + OdString(u"\" names no record (") + positionText() +
           OdString(u")");
    return true;
  } catch (const OdError& error) {
    if (error.code() != eInvalidGroupCode)
      throw;
    // The code line after the record's last group: the record may have lost its end.
    return true;
  }
}

void OdDbDxfLoaderImpl::dropFailedRecord(const OdString& recordName, const OdDbObjectId& id,
                                         OdDbObjectPtr& object, OdUInt64 recordStart, OdUInt64 line,
                                         const OdString& detail) {
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = db->appServices();
  // A code line that was no code is named with its line.
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdString badCode;
  if (dxf->invalidCodeLine() != 0) {
    badCode = OdString(u": ") + invalidCodeText(host, dxf->invalidCodeLine());
    dxf->clearInvalidCodeLine();
  } else if (!detail.isEmpty()) {
    badCode = OdString(u": ") + detail;
  }
  if (OdAuditInfo* auditInfo = getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(recordName, oddbFormatObjectId(id) + badCode,
                          oddbFormatMessage(host, eInvalid), oddbFormatMessage(host, eSkip));
  } else {
    // A proxy is named by the class it stands for.
    const OdRxClass* original = OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass();
    warn(oddbFormatMessage(host, eObjectHasInvalidData,
                           (original ? original : object->getRxClass())->name() +
                               oddbFormatObjectId(id)) +
         OdString(u" (") + placeText(recordStart, line) + OdString(u")") + badCode);
  }
  if (!object.isNull()) {
    const OdRxClass* original = OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass();
    oddbReadReport(db).noteDropped(id, original ? original : object->getRxClass());
  } else {
    oddbReadReport(db).noteDropped(id, nullptr);
  }
  // The id holds no object afterwards, and the drawing counts the record as lost.
  if (id.stub()->object() == object.get())
    id.stub()->detachObject();
  ++OdDbDatabaseImpl::getImpl(db)->m_objectsSkippedOnRead;
  object.release();
  // Reading goes on at the next record (a binary file's groups may be out of step by now).
  if (!dxf->resyncAfter(recordStart))
    throw OdError(eUnexpectedEndOfFile);
}
