/*
 * Hands out a database's summary information as separate copies and takes edited copies back. A
 * caller gets a copy, changes it freely and puts it back; until then the database's stored object
 * is untouched. Both directions go through copyFromObject, and the stored object is created on the
 * first put.
 */
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

void OdDbSummaryInfoImpl::getCustomAt(OdInt32 index, OdString& key, OdString& value) const {
  if (index < 0 || index >= customCount())
    throw OdError(eInvalidIndex);
  // The cast to unsigned is sound only after the range check above has ruled out negative indexes.
  const Custom& pair = m_custom[static_cast<unsigned>(index)];
  key = pair.key;
  value = pair.value;
}

void OdDbSummaryInfoImpl::appendCustom(const OdString& key, const OdString& value) {
  m_custom.append(Custom{key, value});
}

// Replaces the eight texts and the whole custom list, but not the database link, so the target
// stays tied to its own database. A null source or one of another class leaves the target as it
// was. The self test matters because clearing m_custom would otherwise empty the list about to be
// copied.
void OdDbSummaryInfoImpl::copyFromObject(const OdRxObject* source) {
  const auto* other = dynamic_cast<const OdDbSummaryInfoImpl*>(source);
  if (!other || other == this)
    return;
  setTitle(other->getTitle());
  setSubject(other->getSubject());
  setAuthor(other->getAuthor());
  setKeywords(other->getKeywords());
  setComments(other->getComments());
  setLastSavedBy(other->getLastSavedBy());
  setRevisionNumber(other->getRevisionNumber());
  setHyperlinkBase(other->getHyperlinkBase());
  m_custom.clear();
  for (OdInt32 i = 0; i < other->customCount(); ++i) {
    OdString key;
    OdString value;
    other->getCustomAt(i, key, value);
    appendCustom(key, value);
  }
}

namespace {

OdSmartPtr<OdDbSummaryInfoImpl> newSummaryInfo(OdDbDatabase* database) {
  OdSmartPtr<OdDbSummaryInfoImpl> info = OdRxObjectImpl<OdDbSummaryInfoImpl>::createObject();
  info->setDatabase(database);
  return info;
}

// The database's own summary information, null when it has none.
OdDbSummaryInfoImpl* storedSummaryInfo(OdDbDatabase* database) {
  const OdRxObjectPtr& stored = OdDbDatabaseImpl::getImpl(database)->m_pStoredSummaryInfo;
  if (stored.isNull())
    return nullptr;
  auto* own = dynamic_cast<OdDbSummaryInfoImpl*>(stored.get());
  if (!own)
    throw OdError(eNotThatKindOfClass);
  return own;
}

} // namespace

OdDbDatabaseSummaryInfoPtr oddbGetSummaryInfo(OdDbDatabase* database) {
  if (!database)
    throw OdError(eNullObjectPointer);
  // With nothing stored yet the caller still gets an object, tied to the database and without
  // copied values.
  const OdSmartPtr<OdDbSummaryInfoImpl> copy = newSummaryInfo(database);
  if (OdDbSummaryInfoImpl* own = storedSummaryInfo(database))
    copy->copyFromObject(own);
  return OdDbDatabaseSummaryInfoPtr(copy.get());
}

void oddbPutSummaryInfo(const OdDbDatabaseSummaryInfo* info) {
  if (!info)
    throw OdError(eNullObjectPointer);
  OdDbDatabase* database = info->database();
  if (!database)
    throw OdError(eNoDatabase);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  OdDbSummaryInfoImpl* own = storedSummaryInfo(database);
  if (!own) {
    const OdSmartPtr<OdDbSummaryInfoImpl> made = newSummaryInfo(database);
    // The database's pointer keeps the new object alive after made goes out of scope, so own stays
    // valid below.
    impl->m_pStoredSummaryInfo = OdRxObjectPtr(made.get());
    own = made.get();
  }
  // What a drawing's file brings while it is read is no change to undo.
  if (!impl->isLoading())
    oddbRecordSummaryInfoUndo(database, own);
  // This overwrites the old texts and pairs, so the undo record has to be taken before it.
  own->copyFromObject(info);
}
