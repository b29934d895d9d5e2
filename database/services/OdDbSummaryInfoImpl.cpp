/*
 * Keeps a drawing's descriptive texts and custom key and value pairs in one object held by the
 * database. Callers work on a detached copy and hand it back, and the stored object is then
 * overwritten in place after its old content has been recorded for undo. Undo playback rebuilds
 * such a copy from the record and stores it by the same route. For older drawings the content is
 * also converted to and from a chain of group-coded items in a dictionary entry, where the save
 * and the load must agree on the codes.
 */
#include "database/services/OdDbSummaryInfoImpl.h"

#include <algorithm>

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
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
  // The database holds the object under a general type, so its class is checked before use.
  auto* own = dynamic_cast<OdDbSummaryInfoImpl*>(dbImpl->m_pStoredSummaryInfo.get());
  if (!own)
    throw OdError_NotThatKindOfClass(dbImpl->m_pStoredSummaryInfo->getRxClass(),
                                     OdDbSummaryInfoImpl::classDescriptor());
  own->setDatabase(database);
  return own;
}

const OdString kDwgPropsName(u"DWGPROPS");
constexpr int kCustomSlots = 10;

} // namespace

OD_RX_DEFINE_CLASS(OdDbSummaryInfoImpl, OdDbDatabaseSummaryInfo, newSummaryInfo)

OdInt32 OdDbSummaryInfoImpl::customCount() const {
  return static_cast<OdInt32>(m_custom.length());
}

// Duplicate keys are accepted here. Lookups by key see the first of them, and the later ones can
// be reached only by index.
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
  // Only the first pair with the key goes; a later duplicate then becomes the one that lookups
  // find.
  m_custom.removeAt(static_cast<OdUInt32>(index));
  return true;
}

void OdDbSummaryInfoImpl::removeCustomAt(OdInt32 index) {
  checkIndex(index);
  m_custom.removeAt(static_cast<OdUInt32>(index));
}

bool OdDbSummaryInfoImpl::findCustom(const OdString& key, OdString& value) const {
  const OdInt32 index = indexOf(key);
  // A miss empties the output, so the caller cannot mistake an old value for a found one. The
  // return value tells a missing key from a key whose value is empty.
  value = index < 0 ? OdString() : m_custom[static_cast<OdUInt32>(index)].m_value;
  return index >= 0;
}

void OdDbSummaryInfoImpl::getCustomAt(OdInt32 index, OdString& key, OdString& value) const {
  // Throws before either output is touched.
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
  // An index past the end is allowed and fills the gap with empty pairs. With two pairs and index
  // 4 the list grows to five, and indexes 2 and 3 stay empty.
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
  // The list is replaced, not merged, so pairs removed from the source disappear here too.
  m_custom = other->m_custom;
}

void OdDbSummaryInfoImpl::registerClasses() {
  OdDbDatabaseSummaryInfo::rxInit();
  try {
    rxInit();
  } catch (...) {
    // The base class was registered by the line before the try, so a failure of the derived one
    // has to take it back.
    OdDbDatabaseSummaryInfo::rxUninit();
    throw;
  }
  // Installed last, because playback creates an OdDbSummaryInfoImpl and so needs the class
  // registered. The removal goes in the opposite order.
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
    // Checked here because copyFromObject silently ignores an object of another class, and the
    // caller would then get an empty copy instead of an error.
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
    database->recordSummaryInfoUndo(own);
  // Has to follow the undo recording, which needs the old content still in place.
  own->copyFromObject(info);
}

void oddbUndoSummaryInfo(OdDbDatabase* database, OdDbDwgFiler* undoFiler) {
  const OdDbDatabaseSummaryInfoPtr info = OdDbSummaryInfoImpl::createObject();
  info->setDatabase(database);
  const auto next = [undoFiler] { return undoFiler->readString(); };
  // The order of these reads is the layout of the undo record: eight texts, the pair count, then a
  // key and a value for each pair. Whatever writes the record must keep the same order.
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
    // The key is read in its own statement because C++ does not fix the order in which arguments
    // are evaluated; two reads in one call could swap key and value.
    const OdString key = next();
    info->appendCustom(key, next());
  }
  // Storing by the normal route records the content being replaced in its turn, unless the
  // database is loading.
  oddbPutSummaryInfo(info.get());
}

void oddbSaveDwgPropsXrecord(OdDbDatabase* database) {
  if (!database)
    throw OdError(eNullObjectPointer);
  const OdRxObjectPtr& stored = OdDbDatabaseImpl::getImpl(database)->m_pStoredSummaryInfo;
  if (stored.isNull())
    return;
  const auto* info = dynamic_cast<const OdDbDatabaseSummaryInfo*>(stored.get());
  if (!info)
    throw OdError_NotThatKindOfClass(stored->getRxClass(),
                                     OdDbDatabaseSummaryInfo::classDescriptor());

  const OdResBufPtr chain = OdResBuf::newRbFromOdString(1, OdString(u"DWGPROPS COOKIE"));
  OdResBufPtr last = chain;
  // Appends at the tail: setNext has to return the item just linked, so that last keeps pointing
  // at the end while chain holds the head.
  const auto add = [&last](const OdResBufPtr& item) { last = last->setNext(item.get()); };
  add(OdResBuf::newRbFromOdString(2, info->getTitle()));
  add(OdResBuf::newRbFromOdString(3, info->getSubject()));
  add(OdResBuf::newRbFromOdString(4, info->getAuthor()));
  add(OdResBuf::newRbFromOdString(6, info->getComments()));
  add(OdResBuf::newRbFromOdString(7, info->getKeywords()));
  add(OdResBuf::newRbFromOdString(8, info->getLastSavedBy()));
  add(OdResBuf::newRbFromOdString(9, info->getRevisionNumber()));
  // Pairs beyond the tenth are left out of the record: with twelve pairs, written is 10.
  const OdInt32 written = std::min(info->customCount(), OdInt32(kCustomSlots));
  // All ten slots are written whatever the number of pairs, which keeps the chain at a fixed
  // length. A pair "Scale" and "1:50" at index 0 becomes "Scale=1:50" in group 300, and an unused
  // slot holds just "=".
  for (OdInt32 i = 0; i < kCustomSlots; ++i) {
    OdString text(u"=");
    if (i < written) {
      OdString key;
      OdString value;
      info->getCustomAt(i, key, value);
      text = key + OdString(u"=") + value;
    }
    add(OdResBuf::newRbFromOdString(300 + i, text));
  }
  add(OdResBuf::newRbDouble(40, 0.0));
  add(OdResBuf::newRbDouble(41, database->getTDCREATE().asJulianDouble()));
  add(OdResBuf::newRbDouble(42, database->getTDUPDATE().asJulianDouble()));
  // Group 1 occurs twice in the chain, at the head and here; the load tells them apart by
  // position.
  add(OdResBuf::newRbFromOdString(1, info->getHyperlinkBase()));
  add(OdResBuf::newRbInt32(90, written));

  const OdDbDictionaryPtr named = oddbOpenNamedObjects(database, OdDb::kForRead);
  const OdDbObjectPtr entry = named->openEntryByName(kDwgPropsName, OdDb::kForWrite);
  OdDbXrecordPtr xrecord;
  if (!entry.isNull()) {
    xrecord = OdDbXrecord::cast(entry);
    if (xrecord.isNull())
      throw OdError_NotThatKindOfClass(entry->getRxClass(), OdDbXrecord::classDescriptor());
  } else {
    xrecord = OdDbXrecord::createObject();
    // The dictionary is opened for read and upgraded only when an entry must be added; an existing
    // xrecord is refilled without changing the dictionary.
    named->upgradeToWrite();
    named->setEntry(kDwgPropsName, xrecord.get());
  }
  xrecord->setFromResBufChain(chain.get(), database);
}

void oddbLoadDwgPropsXrecord(OdDbDatabase* database) {
  if (!database)
    throw OdError(eNullObjectPointer);
  // Opened for write from the start, since the entry is removed at the end.
  const OdDbDictionaryPtr named = oddbOpenNamedObjects(database, OdDb::kForWrite);
  const OdDbObjectPtr entry = named->openEntryByName(kDwgPropsName, OdDb::kForWrite);
  if (entry.isNull())
    return;
  const OdDbXrecordPtr xrecord = OdDbXrecord::cast(entry);
  if (!xrecord.isNull()) {
    OdDbSummaryInfoImpl* own = ownSummaryInfo(database);
    OdResBufPtr item = xrecord->getResBufChain(database);
    // Steps over the leading marker, which would otherwise be taken for the hyperlink base, as
    // both use group 1. Its text is not compared.
    if (!item.isNull() && item->groupCode() == 1)
      item = item->next();
    for (; !item.isNull(); item = item->next()) {
      const int code = item->groupCode();
      switch (code) {
      case 1:
        own->setHyperlinkBase(item->getString());
        break;
      case 2:
        own->setTitle(item->getString());
        break;
      case 3:
        own->setSubject(item->getString());
        break;
      case 4:
        own->setAuthor(item->getString());
        break;
      case 6:
        own->setComments(item->getString());
        break;
      case 7:
        own->setKeywords(item->getString());
        break;
      case 8:
        own->setLastSavedBy(item->getString());
        break;
      case 9:
        own->setRevisionNumber(item->getString());
        break;
      default:
        // Accepts groups 300 to 309. The count in group 90 and the dates in 41 and 42 also reach
        // this default branch and are ignored.
        if (code >= 300 && code < 300 + kCustomSlots) {
          const OdString text = item->getString();
          const int split = text.findChar(u'=');
          // A lone "=" is an unused slot and is dropped by the length test, and a text without "="
          // is skipped. "Scale=1:50" splits at position 5 into "Scale" and "1:50".
          if (split >= 0 && text.length() > 1)
            own->appendCustom(text.leftPart(split), text.midPart(split + 1));
        }
        break;
      }
    }
  }
  // Once read, the content lives in the database's own object; a later save finds no entry and
  // makes a new xrecord from it.
  entry->erase();
  named->removeEntryByName(kDwgPropsName);
}
