#include "database/services/OdDbSummaryInfoImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr newSummaryInfo() {
  return OdRxObjectImpl<OdDbSummaryInfoImpl>::createObject();
}

// The database's own summary information, made on first need.
OdDbSummaryInfoImpl* ownSummaryInfo(OdDbDatabase* database) {
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
  if (dbImpl->m_pStoredSummaryInfo.isNull()) {
    dbImpl->m_pStoredSummaryInfo = OdDbSummaryInfoImpl::createObject();
  }
  auto* own = dynamic_cast<OdDbSummaryInfoImpl*>(dbImpl->m_pStoredSummaryInfo.get());
  if (!own)
    throw OdError_NotThatKindOfClass(dbImpl->m_pStoredSummaryInfo->getRxClass(),
                                     OdDbSummaryInfoImpl::classDescriptor());
  own->setDatabase(database);
  return own;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbSummaryInfoImpl, OdDbDatabaseSummaryInfo, newSummaryInfo)

OdInt32 OdDbSummaryInfoImpl::customCount() const {
  return static_cast<OdInt32>(m_custom.length());
}

void OdDbSummaryInfoImpl::appendCustom(const OdString& key, const OdString& value) {
  m_custom.append(Custom{key, value});
}

OdInt32 OdDbSummaryInfoImpl::indexOf(const OdString& key) const {
  for (OdUInt32 i = 0; i < m_custom.length(); ++i) {
    if (m_custom[i].m_key == key)
      return static_cast<OdInt32>(i);
  }
  return -1;
}

void OdDbSummaryInfoImpl::checkIndex(OdInt32 index) const {
  if (index < 0 || index >= customCount())
    throw OdError_InvalidIndex();
}

bool OdDbSummaryInfoImpl::removeCustom(const OdString& key) {
  const OdInt32 index = indexOf(key);
  if (index < 0)
    return false;
  m_custom.removeAt(static_cast<OdUInt32>(index));
  return true;
}

void OdDbSummaryInfoImpl::removeCustomAt(OdInt32 index) {
  checkIndex(index);
  m_custom.removeAt(static_cast<OdUInt32>(index));
}

bool OdDbSummaryInfoImpl::findCustom(const OdString& key, OdString& value) const {
  const OdInt32 index = indexOf(key);
  value = index < 0 ? OdString() : m_custom[static_cast<OdUInt32>(index)].m_value;
  return index >= 0;
}

void OdDbSummaryInfoImpl::getCustomAt(OdInt32 index, OdString& key, OdString& value) const {
  checkIndex(index);
  key = m_custom[static_cast<OdUInt32>(index)].m_key;
  value = m_custom[static_cast<OdUInt32>(index)].m_value;
}

void OdDbSummaryInfoImpl::setCustom(const OdString& key, const OdString& value) {
  const OdInt32 index = indexOf(key);
  if (index < 0)
    appendCustom(key, value);
  else
    m_custom[static_cast<OdUInt32>(index)].m_value = value;
}

void OdDbSummaryInfoImpl::setCustomAt(OdInt32 index, const OdString& key, const OdString& value) {
  if (index < 0)
    throw OdError_InvalidIndex();
  while (customCount() <= index)
    m_custom.append(Custom{});
  m_custom[static_cast<OdUInt32>(index)] = Custom{key, value};
}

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
  m_custom = other->m_custom;
}

void OdDbSummaryInfoImpl::registerClasses() {
  OdDbDatabaseSummaryInfo::rxInit();
  try {
    rxInit();
  } catch (...) {
    OdDbDatabaseSummaryInfo::rxUninit();
    throw;
  }
  oddbSetSummaryInfoRestorer(&oddbUndoSummaryInfo);
}

void OdDbSummaryInfoImpl::unregisterClasses() {
  oddbSetSummaryInfoRestorer(nullptr);
  rxUninit();
  OdDbDatabaseSummaryInfo::rxUninit();
}

OdDbDatabaseSummaryInfoPtr oddbGetSummaryInfo(OdDbDatabase* database) {
  if (!database)
    throw OdError(eNullObjectPointer);
  const OdSmartPtr<OdDbSummaryInfoImpl> copy = OdDbSummaryInfoImpl::createObject();
  copy->setDatabase(database);
  const OdRxObjectPtr& stored = OdDbDatabaseImpl::getImpl(database)->m_pStoredSummaryInfo;
  if (!stored.isNull()) {
    if (!dynamic_cast<const OdDbSummaryInfoImpl*>(stored.get()))
      throw OdError_NotThatKindOfClass(stored->getRxClass(),
                                       OdDbSummaryInfoImpl::classDescriptor());
    copy->copyFromObject(stored.get());
  }
  return copy;
}

void oddbPutSummaryInfo(const OdDbDatabaseSummaryInfo* info) {
  if (!info)
    throw OdError(eNullObjectPointer);
  OdDbDatabase* database = info->database();
  if (!database)
    throw OdError(eNoDatabase);
  OdDbSummaryInfoImpl* own = ownSummaryInfo(database);
  // What a drawing's file brings while it is read is no change to undo.
  if (!OdDbDatabaseImpl::getImpl(database)->isLoading())
    oddbRecordSummaryInfoUndo(database, own);
  own->copyFromObject(info);
}

void oddbUndoSummaryInfo(OdDbDatabase* database, OdDbDwgFiler* undoFiler) {
  const OdDbDatabaseSummaryInfoPtr info = OdDbSummaryInfoImpl::createObject();
  info->setDatabase(database);
  const auto next = [undoFiler] { return undoFiler->readString(); };
  info->setTitle(next());
  info->setSubject(next());
  info->setAuthor(next());
  info->setKeywords(next());
  info->setComments(next());
  info->setLastSavedBy(next());
  info->setRevisionNumber(next());
  info->setHyperlinkBase(next());
  const OdInt32 count = undoFiler->readInt32();
  for (OdInt32 i = 0; i < count; ++i) {
    const OdString key = next();
    info->appendCustom(key, next());
  }
  oddbPutSummaryInfo(info.get());
}
