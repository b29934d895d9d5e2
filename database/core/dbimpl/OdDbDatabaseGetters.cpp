// The header and dimension-variable getters of OdDbDatabase, the local dates and the current
// annotation scale.

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbScaleList.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "runtime/objects/OdError.h"

namespace {

// An opened object as T; OdError_NotThatKindOfClass for another class.
template <class T>
T* asChecked(const OdDbObjectPtr& object) {
  // The result is a bare pointer that takes no reference, so the caller's smart pointer has to
  // outlive its use. The object must not be null, because the throw below asks it for its class.
  auto* result = dynamic_cast<T*>(object.get());
  if (!result)
    throw OdError_NotThatKindOfClass(object->getRxClass(), T::classDescriptor());
  return result;
}

// A null context comes back as a null scale, which lets findCurrentScale go on to its next choice,
// while a context of another class throws and ends the search.
OdDbAnnotationScalePtr contextAsScale(const OdDbObjectContextPtr& context) {
  if (context.isNull())
    return OdDbAnnotationScalePtr();
  auto* scale = dynamic_cast<OdDbAnnotationScale*>(context.get());
  if (!scale)
    throw OdError_NotThatKindOfClass(context->getRxClass(), OdDbAnnotationScale::classDescriptor());
  return OdDbAnnotationScalePtr(scale);
}

// The scale the variable dictionary's "CANNOSCALE" names, else "1:1", else the first scale.
OdDbAnnotationScalePtr findCurrentScale(OdDbDatabase* database,
                                        const OdDbObjectContextCollection* scales) {
  // Both dictionaries stay held until the function returns, because asChecked hands out uncounted
  // pointers to them.
  const OdDbObjectPtr named = database->getNamedObjectsDictionaryId().openObjectOrThrow();
  const OdDbObjectPtr variables =
      asChecked<OdDbDictionary>(named)->openEntryByName(OdString(u"AcDbVariableDictionary"));
  OdDbAnnotationScalePtr answer;
  if (!variables.isNull()) {
    const OdDbObjectPtr entry =
        asChecked<OdDbDictionary>(variables)->openEntryByName(OdString(u"CANNOSCALE"));
    // If the variable holds "1:50" and the collection gives no context for it, the answer stays
    // null and the steps below try "1:1", then the first context. Without a collection each step
    // is skipped and the result is null.
    if (!entry.isNull() && scales)
      answer = contextAsScale(scales->getContext(asChecked<OdDbDictionaryVar>(entry)->value()));
  }
  if (answer.isNull() && scales)
    answer = contextAsScale(scales->getContext(OdString(u"1:1")));
  if (answer.isNull() && scales)
    answer = contextAsScale(scales->newIterator()->getContext());
  return answer;
}

OdDbAnnotationScalePtr currentAnnotationScale(const OdDbDatabase* constDatabase) {
  // The getters are const, yet a first request may create the scale dictionary and stores the
  // scale it finds, so constness is dropped here.
  auto* database = const_cast<OdDbDatabase*>(constDatabase);
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  if (OdDbAnnotationScalePtr cached = databaseImpl->currentAnnoScale())
    return cached;
  // The synchronization can itself set the current scale, hence the second look at the cache
  // before the dictionaries are searched.
  odDbSyncScaleCollections(database->getScaleListDictionaryId(/*createIfNotFound=*/true));
  if (OdDbAnnotationScalePtr cached = databaseImpl->currentAnnoScale())
    return cached;
  const OdDbObjectContextCollection* scales =
      databaseImpl->m_pObjectContextManager->getContextCollection(
          OdString(kAnnotationScalesCollectionName));
  const OdDbAnnotationScalePtr answer = findCurrentScale(database, scales);
  // Later calls then return at the first test. A null answer reads as not cached, so the next call
  // searches again.
  databaseImpl->setCurrentAnnoScale(answer);
  return answer;
}

// Overload resolution does the sorting: a field of type OdRxObjectPtr prefers the non-template
// overload below, other types come here. A further header field of that type would therefore also
// yield the current annotation scale.
template <class T>
const T& headerValue(const OdDbDatabase*, const T& field) {
  return field;
}

// The field of CANNOSCALE is the only object reference of the header.
OdDbAnnotationScalePtr headerValue(const OdDbDatabase* database, const OdRxObjectPtr&) {
  return currentAnnotationScale(database);
}

// Stored universal time to local time; a date the conversion cannot place keeps what it reached.
OdJulianDateTime localTimeOf(OdJulianDateTime date) {
  try {
    date.universalToLocal();
  } catch (const OdError& error) {
    // Only eOutOfRange is absorbed; other errors reach the caller of the getter.
    if (error.code() != eOutOfRange)
      throw;
  }
  return date;
}

} // namespace

#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  type OdDbDatabase::get##name() const {                                                           \
    return headerValue(this, impl()->m_header.m_##name);                                           \
  }
#include "database/core/dbimpl/OdDbHeaderVars.def"

// Dimension variables are members of the implementation itself, not of m_header, and are returned
// as stored.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  type OdDbDatabase::get##name() const {                                                           \
    return impl()->m_##name;                                                                       \
  }
#include "database/core/symboltables/OdDimVars.def"

// The header field read here is in universal time, and the local time is worked out again on each
// call.
OdJulianDateTime OdDbDatabase::getTDCREATE() const {
  return localTimeOf(impl()->m_header.m_TDUCREATE);
}

OdJulianDateTime OdDbDatabase::getTDUPDATE() const {
  return localTimeOf(impl()->m_header.m_TDUUPDATE);
}

OdJulianDateTime OdDbDatabase::localUpdateTime() const {
  return getTDUPDATE();
}

void OdDbDatabase::initTimeVariables() {
  OdDbHeaderBlock& header = impl()->m_header;
  // One clock reading serves both dates, so they differ by exactly one millisecond: a creation at
  // 5000 ms past midnight gives an update at 5001 ms of the same day. Both timers start at day 0,
  // 1 ms.
  const OdJulianDateTime now(OdJulianDateTime::kInitUniversalTime);
  header.m_TDUCREATE = now;
  // One millisecond later, without carrying into the next day.
  header.m_TDUUPDATE.setJulianDate(now.julianDay(), now.msecsPastMidnight() + 1);
  OdJulianDateTime elapsed;
  elapsed.setJulianDate(0, 1);
  header.m_TDINDWG = elapsed;
  header.m_TDUSRTIMER = elapsed;
}
