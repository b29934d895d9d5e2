// OdDbXrecord: its items as chains, its iterators, the release check and the walk to an xrecord
// along a path of dictionary keys.

#include "database/core/xrecords/OdDbXrecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdDbXrecordIterator.h"
#include "database/core/xrecords/OdDbXrecordImpl.h"
#include "runtime/objects/OdError.h"

#include <memory>

OD_DB_DEFINE_CONCRETE_CLASS(OdDbXrecord, OdDbObject, OdDbXrecordImpl)

namespace {

// Buffers with this code carry no item, and appendChain passes over them when it writes.
constexpr int kNoValue = OdResBuf::kRtNone;

} // namespace

// --- implementation ---

OdDbXrecordImpl* OdDbXrecordImpl::getImpl(const OdDbXrecord* xrecord) {
  return static_cast<OdDbXrecordImpl*>(OdDbObjectImpl::getImpl(xrecord));
}

// Returns a raw object that the caller has to own, through a unique_ptr or by handing it to
// OdDbXrecordIterator::create. It works on m_data itself and not on a copy, so it must not outlive
// this object. `start` is a byte offset, not an item number.
OdDbXrecordIteratorImpl* OdDbXrecordImpl::newIteratorImpl(OdUInt32 start) {
  return oddbNewXrecordIteratorImpl(&m_data, isLegacyLayout(), start);
}

// The writer starts at the present length, so new items follow the existing ones. To replace the
// items, setFromResBufChain clears m_data before calling this.
void OdDbXrecordImpl::appendChain(const OdResBuf* chain, OdDbDatabase* database) {
  const std::unique_ptr<OdDbXrecordIteratorImpl> writer(newIteratorImpl(m_data.length()));
  // Sizes first: a value the layout cannot hold refuses the chain before anything is stored.
  OdUInt64 total = 0;
  for (const OdResBuf* buffer = chain; buffer; buffer = buffer->next().get())
    total += writer->itemSize(buffer);
  // The total is a 64-bit number, so a long chain cannot make the sum wrap round and pass the
  // test. The limit is the largest signed 32-bit value.
  if (m_data.length() + total > 0x7fffffffu)
    throw OdError(eInvalidInput);
  m_data.setCapacity(m_data.length() + static_cast<OdUInt32>(total));
  for (const OdResBuf* buffer = chain; buffer; buffer = buffer->next().get()) {
    if (buffer->groupCode() == kNoValue)
      continue;
    writer->writeItem(buffer, database);
    writer->next();
  }
}

OdResBufPtr OdDbXrecordImpl::readChain(OdDbDatabase* database) {
  const std::unique_ptr<OdDbXrecordIteratorImpl> reader(newIteratorImpl());
  OdResBufPtr head;
  OdResBufPtr tail;
  // m_nPos is a byte position that moves only with reader->next, so leaving that call out would
  // read the first item forever. With no items the loop does not run and the result is a null
  // chain.
  while (reader->m_nPos < m_data.length()) {
    const OdResBufPtr item = reader->readItem(database);
    if (tail)
      tail->setNext(item.get());
    else
      head = item;
    tail = item;
    reader->next();
  }
  return head;
}

OdBinaryData OdDbXrecordImpl::itemsInLayout(bool legacy, OdDbDatabase* database) {
  // In the same layout the bytes are returned as stored, without being decoded. Otherwise each
  // item passes through a buffer and is written anew.
  if (legacy == isLegacyLayout())
    return m_data;
  OdBinaryData converted;
  const std::unique_ptr<OdDbXrecordIteratorImpl> reader(newIteratorImpl());
  const std::unique_ptr<OdDbXrecordIteratorImpl> writer(
      oddbNewXrecordIteratorImpl(&converted, legacy));
  // Reader and writer step separately because an item can differ in size between the layouts: the
  // text "ABC" takes 8 bytes in the legacy layout and 10 in the other.
  while (reader->m_nPos < m_data.length()) {
    const OdResBufPtr item = reader->readItem(database);
    writer->writeItem(item, database);
    writer->next();
    reader->next();
  }
  return converted;
}

// --- interface ---

OdDbXrecordIteratorPtr OdDbXrecord::newIterator(OdDbDatabase* /*database*/) const {
  OdDbXrecordImpl* impl = static_cast<OdDbXrecordImpl*>(requireOpenForRead());
  return OdDbXrecordIterator::create(impl->newIteratorImpl(), const_cast<OdDbXrecord*>(this));
}

OdInt32 OdDbXrecord::mergeStyle() const {
  return static_cast<OdDbXrecordImpl*>(requireOpenForRead())->mergeStyle();
}

OdInt32 OdDbXrecord::getDuplicateRecordCloning() const {
  return mergeStyle();
}

void OdDbXrecord::setMergeStyle(OdInt32 mergeStyle) {
  requireOpenForWrite();
  // The cast keeps only the low eight bits of the style, so values from 0 to 255 come through
  // unchanged.
  OdDbXrecordImpl::getImpl(this)->setMergeStyle(static_cast<OdUInt8>(mergeStyle));
}

// The status pointer decides how a read error is reported. With one, the error code goes there and
// a null chain is returned; without one, the error is thrown. A null chain is also the result for
// a record without items, so only the status tells the two apart. The open check comes before the
// try block and throws in either case.
OdResBufPtr OdDbXrecord::getResBufChain(OdDbDatabase* database, OdResult* status) const {
  OdDbXrecordImpl* impl = static_cast<OdDbXrecordImpl*>(requireOpenForRead());
  if (!database)
    database = impl->database();
  if (status)
    *status = eOk;
  try {
    return impl->readChain(database);
  } catch (const OdError& error) {
    if (!status)
      throw;
    *status = error.code();
    return OdResBufPtr();
  }
}

void OdDbXrecord::setFromResBufChain(const OdResBuf* chain, OdDbDatabase* database) {
  requireOpenForWrite();
  OdDbXrecordImpl* impl = OdDbXrecordImpl::getImpl(this);
  // A refused chain leaves the items as they were.
  OdBinaryData previous = impl->m_data;
  impl->m_data.clear();
  try {
    impl->appendChain(chain, database ? database : impl->database());
  } catch (const OdError& error) {
    // The size pass of appendChain throws this code before anything is stored. At that point
    // m_data has been cleared, so the earlier bytes have to be put back.
    if (error.code() == eInvalidInput)
      impl->m_data = previous;
    throw;
  }
}

void OdDbXrecord::appendResBufChain(const OdResBuf* chain, OdDbDatabase* database) {
  requireOpenForWrite();
  OdDbXrecordImpl* impl = OdDbXrecordImpl::getImpl(this);
  impl->appendChain(chain, database ? database : impl->database());
}

// --- helpers ---

bool oddbXrecordFitsVersion(const OdDbXrecord* xrecord, OdDb::DwgVersion version) {
  try {
    const OdDbXrecordIteratorPtr items = xrecord->newIterator();
    for (; !items->atEnd(); items->next()) {
      const int code = items->curRestype();
      // After AC1014 the codes 420 to 998 do not fit, except 460 to 469; up to AC1014 the codes
      // 290 to 299 and 370 to 998 do not. So 295, 390 and 465 fit only the later versions, and 425
      // fits neither.
      if (version > OdDb::kAC1014) {
        if (code >= 420 && code <= 998 && !(code >= 460 && code <= 469))
          return false;
      } else if ((code >= 290 && code <= 299) || (code >= 370 && code <= 998)) {
        return false;
      }
    }
  } catch (const OdError&) {
    // A record whose items cannot be read counts as not fitting, so callers get an answer and not
    // an exception.
    return false;
  }
  return true;
}

void oddbXrecordReportOwnerReferences(const OdDbXrecord* xrecord, OdDbDwgFiler* filer) {
  const OdDbXrecordImpl* impl =
      static_cast<const OdDbXrecordImpl*>(OdDbObjectImpl::getImpl(xrecord));
  // The items hold only handles, and without a database these cannot be turned into ids to report.
  OdDbDatabase* database = filer->database();
  if (!database)
    return;
  struct Report {
    OdDbDwgFiler* filer;
    OdDbDatabase* database;
  } report{filer, database};
  // The callback captures nothing and reaches the filer and database through the context pointer.
  // `report` is a local, so that pointer is valid only while this call runs.
  oddbForEachXrecordOwner(
      impl->m_data, impl->isLegacyLayout(),
      [](void* context, OdUInt64 handle, bool hard) {
        const Report& to = *static_cast<Report*>(context);
        to.filer->addReference(to.database->getObjectIdByHandle(OdDbHandle(handle), false),
                               hard ? OdDb::kHardOwnershipRef : OdDb::kSoftOwnershipRef);
      },
      &report);
}

// --- the walk along a path ---

namespace {

// Upgrades only when needed: a dictionary opened by the walk in create mode is already open for
// write, but one just made by createObject was not opened with that mode.
OdDbDictionaryPtr openForChange(const OdDbDictionaryPtr& dictionary) {
  if (!dictionary->isWriteEnabled())
    dictionary->upgradeToWrite();
  return dictionary;
}

} // namespace

// Follows the keys from the object's extension dictionary: all but the last name nested
// dictionaries, and the last names the xrecord. For the keys A, B, C it opens A, then B inside A,
// and looks for C in B; with a single key the loop is skipped. A missing step ends the walk with
// null, or is filled in when `create` is set. The rules decide which records get the merge style
// and whether a last entry of another class is an error.
OdDbXrecordPtr oddbWalkXrecordPath(OdDbObject* object, const OdArray<OdString>& keys, bool create,
                                   OdInt32 mergeStyle, OdDbXrecordPathRules rules) {
  if (!object || keys.isEmpty())
    return OdDbXrecordPtr();
  if (create)
    object->createExtensionDictionary();
  const OdDbObjectId extensionId = object->extensionDictionary();
  if (extensionId.isNull())
    return OdDbXrecordPtr();
  const OdDb::OpenMode mode = create ? OdDb::kForWrite : OdDb::kForRead;
  OdDbObjectPtr opened = extensionId.openObjectOrThrow(mode);
  OdDbDictionaryPtr dictionary = OdDbDictionary::cast(opened);
  if (dictionary.isNull())
    throw OdError_WithId(eNotThatKindOfClass, extensionId);

  for (OdUInt32 level = 0; level + 1 < keys.length(); ++level) {
    const OdString& key = keys[level];
    OdDbObjectPtr entry = dictionary->openEntryByName(key, mode);
    if (entry.isNull()) {
      if (!create)
        return OdDbXrecordPtr();
      const OdDbDictionaryPtr made = OdDbDictionary::createObject();
      // The new dictionary is entered in its parent before the walk goes down into it, so each
      // later level hangs from an owner already in place.
      openForChange(dictionary)->setEntry(key, made);
      entry = made;
    }
    OdDbDictionaryPtr next = OdDbDictionary::cast(entry);
    // An entry of another class in the middle of the path is an error even without `create`,
    // whereas a missing entry only gives null.
    if (next.isNull())
      throw OdError_NotThatKindOfClass(entry->getRxClass(), OdDbDictionary::classDescriptor());
    dictionary = next;
  }

  const OdString& last = keys[keys.length() - 1];
  // The last entry is opened for write even when the dictionaries were opened for read, so the
  // caller can change the record returned and setMergeStyle below can work.
  const OdDbObjectPtr entry = dictionary->openEntryByName(last, OdDb::kForWrite);
  OdDbXrecordPtr xrecord = OdDbXrecord::cast(entry);
  if (!xrecord.isNull()) {
    if (rules == OdDbXrecordPathRules::kStyleExisting)
      xrecord->setMergeStyle(mergeStyle);
    return xrecord;
  }
  // Under kStyleNew an entry of another class is an error. Under the other rule the walk goes on,
  // giving null without `create`, or setting a new xrecord under the same key with it.
  if (!entry.isNull() && rules == OdDbXrecordPathRules::kStyleNew)
    throw OdError_NotThatKindOfClass(entry->getRxClass(), OdDbXrecord::classDescriptor());
  if (!create)
    return OdDbXrecordPtr();
  xrecord = OdDbXrecord::createObject();
  if (rules == OdDbXrecordPathRules::kStyleNew)
    xrecord->setMergeStyle(mergeStyle);
  openForChange(dictionary)->setEntry(last, xrecord);
  return xrecord;
}

OdDbXrecordPtr oddbOpenXrecordByPath(OdDbObject* object, const OdArray<OdString>& keys, bool create,
                                     OdInt32 mergeStyle) {
  return oddbWalkXrecordPath(object, keys, create, mergeStyle, OdDbXrecordPathRules::kStyleNew);
}

OdDbXrecordPtr oddbOpenXrecord(OdDbObject* object, const OdString& key, bool create,
                               OdInt32 mergeStyle) {
  OdArray<OdString> keys;
  keys.append(key);
  return oddbOpenXrecordByPath(object, keys, create, mergeStyle);
}

// --- the round trip of long names ---

namespace {

// The first string is the key of the xrecord in the extension dictionary. The second is the text
// of the 102 group that opens the block of names, by which oddbTakeLongNames finds the block
// again.
const OdChar kRoundTripXrecord[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kExtNames[] = u"EXTNAMES";

} // namespace

void oddbStoreLongNames(OdDbObject* object, const OdArray<OdDbLongName>& names) {
  const OdDbXrecordPtr xrecord = object->openOrCreateExtensionXrecord(kRoundTripXrecord);
  if (xrecord.isNull())
    return;
  // The earlier items are read first because setFromResBufChain replaces everything. They are then
  // hung behind the new block, so one pair gives 102, 1, 2 and after that the old groups.
  const OdResBufPtr earlierData = xrecord->getResBufChain();
  const OdResBufPtr head = OdResBuf::newRbFromOdString(102, kExtNames);
  OdResBufPtr last = head;
  for (const OdDbLongName& pair : names) {
    // setNext returns the buffer just attached, so `last` stays at the end of the chain. Short
    // name and long name have to stay in this order, as the reader expects group 1 and then group
    // 2.
    last = last->setNext(OdResBuf::newRbFromOdString(1, pair.shortName));
    last = last->setNext(OdResBuf::newRbFromOdString(2, pair.longName));
  }
  last->setNext(earlierData);
  xrecord->setFromResBufChain(head);
}

// Takes the block of names out of the xrecord and hands over its pairs. It returns false when
// there is no such block. `names` is assigned only at the end, so a malformed block that throws
// leaves both the caller's array and the stored record unchanged.
bool oddbTakeLongNames(OdDbObject* object, bool onePair, OdArray<OdDbLongName>& names) {
  const OdDbObjectId xdictionaryId = OdDbObjectImpl::getImpl(object)->extensionDictionary();
  if (xdictionaryId.isNull())
    return false;
  OdDbDictionaryPtr xdictionary =
      OdDbDictionary::cast(xdictionaryId.openObjectOrNull(OdDb::kForWrite));
  if (xdictionary.isNull())
    return false;
  OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(xdictionary->openEntryByName(kRoundTripXrecord, OdDb::kForWrite));
  if (xrecord.isNull())
    return false;

  OdResBufPtr chain = xrecord->getResBufChain();
  OdResBufPtr previous;
  OdResBufPtr marker = chain;
  // Only the block written for names; other round-trip data of the xrecord stays as it is.
  while (!marker.isNull() && !(marker->groupCode() == 102 && marker->getString() == kExtNames)) {
    previous = marker;
    marker = marker->next();
  }
  if (marker.isNull())
    return false;
  OdArray<OdDbLongName> found;
  OdResBufPtr rest = marker->next();
  // A caller that wants one pair needs at least that pair. Otherwise a marker with no pairs after
  // it is accepted and gives an empty array.
  if (onePair && (rest.isNull() || rest->groupCode() != 1))
    throw OdError_InvalidResBuf();
  // The block has no end marker: it stops at the first group that is not 1, and `rest` is then the
  // data to keep. With onePair it stops after the first pair, whatever follows.
  while (!rest.isNull() && rest->groupCode() == 1) {
    const OdResBufPtr longName = rest->next();
    if (longName.isNull() || longName->groupCode() != 2)
      throw OdError_InvalidResBuf();
    found.append({rest->getString(), longName->getString()});
    rest = longName->next();
    if (onePair)
      break;
  }
  // Cuts out the marker and the pairs taken. If the marker came first, the chain now starts at
  // `rest`; otherwise the buffer before the marker is linked to it. The groups 70, 102, 1, 2, 90
  // become 70, 90.
  if (previous.isNull())
    chain = rest;
  else
    previous->setNext(rest);

  if (chain.isNull()) {
    xrecord->erase();
    xdictionary->removeEntryByName(kRoundTripXrecord);
    // Both pointers hold objects opened for write. They are let go first so that the object can
    // open its extension dictionary and erase it if nothing is left in it.
    xrecord.release();
    xdictionary.release();
    object->eraseEmptyExtensionDictionary();
  } else {
    xrecord->setFromResBufChain(chain);
  }
  names = found;
  return true;
}
