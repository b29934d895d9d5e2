// Filing of OdDbDictionary in DWG and DXF, the round trip of long names and of the hard-owner flag
// for old releases, and the dictionary's audit.

#include "database/core/dictionary/OdDbDictionary.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionaryImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/core/xrecords/OdDbXrecordImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr OdInt32 kMaxMergeStyle = 5;

// Whether the entry ids go to the filer as hard-ownership references. A file carries ownership
// in the hard-owner flag itself, so file filers always get soft references.
bool writesHardIds(const OdDbDictionaryImpl* impl, const OdDbDwgFiler* filer) {
  const OdDb::FilerType type = filer->filerType();
  if (type == OdDb::kFileFiler)
    return false;
  if (impl->isHard())
    return true;
  if (type == OdDb::kWblockCloneFiler) {
    const OdInt32 context = oddbCloneContextOf(filer);
    return context == 6 || context == 10;
  }
  return false;
}

// A soft-owning write-block clone writes its entries only in clone contexts 6 and 10.
bool writesEntries(const OdDbDictionaryImpl* impl, const OdDbDwgFiler* filer) {
  if (filer->filerType() != OdDb::kWblockCloneFiler || impl->isHard())
    return true;
  const OdInt32 context = oddbCloneContextOf(filer);
  return context == 6 || context == 10;
}

// The message of the code formatted with the values, through the host services when the
// database has them.
template <class... A>
OdString messageText(OdDbDatabase* database, OdUInt32 code, const A&... values) {
  return oddbFormatMessage(database ? database->appServices() : nullptr, code, values...);
}

bool isAlwaysHardName(const OdString& name) {
  return name == u"ACAD_SORTENTS" || name == u"SPATIAL" || name == u"ACAD_FILTER";
}

// " (line N)" of a text file's line; empty for none.
OdString lineText(OdUInt64 line) {
  OdString text;
  if (line != 0)
    text.format(u" (line %llu)", static_cast<unsigned long long>(line));
  return text;
}

// "Entry "name"" of an entry's name.
OdString entryText(const OdString& name) {
  OdString text;
  text.format(u"Entry \"%ls\"", name.wideChars());
  return text;
}

// A DXF entry that is left out: the host or the recover's audit hears what is wrong with it.
void reportLeftOutEntry(const OdDbDictionary* dictionary, OdDbDatabase* db, OdAuditInfo* auditInfo,
                        const OdString& what) {
  if (auditInfo) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(dictionary, what, messageText(db, eInvalid), messageText(db, eRemoved));
  } else if (OdDbHostAppServices* host = db ? db->appServices() : nullptr) {
    host->warning(oddbFormatObject(dictionary) + OdString(u": ") + what + OdString(u" - ") +
                  messageText(db, eRemoved));
  }
}

// A DXF entry whose id group names no object: the entry is left out and named with its line.
void reportEntryWithoutObject(const OdDbDictionary* dictionary, OdDbDxfFiler* filer,
                              const OdString& name) {
  reportLeftOutEntry(dictionary, filer->database(), filer->getAuditInfo(),
                     entryText(name) + u" names no object" + lineText(filer->lineNumber()));
}

// The entries of one dictionary read from a DXF file, checked once the whole file is read: an
// entry whose handle names no object, an object another dictionary owns and lists, or the object
// of an earlier entry of this dictionary is left out and named with its line (and the earlier
// entry with its own).
class DictionaryEntriesDxfLoadResolver : public DxfLoadResolver {
public:
  struct Entry {
    OdUInt32 item;
    OdUInt64 line;
  };

  DictionaryEntriesDxfLoadResolver(const OdDbObjectId& dictionaryId, OdAuditInfo* auditInfo)
      : m_dictionaryId(dictionaryId), m_auditInfo(auditInfo) {}

  void add(OdUInt32 item, OdUInt64 line) { m_entries.push_back(Entry{item, line}); }

  void resolve() override {
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(m_dictionaryId.openObjectOrNull(OdDb::kForWrite).get());
    if (dictionary.isNull())
      return;
    OdDbDictionaryImpl* impl = OdDbDictionaryImpl::getImpl(dictionary.get());
    // The first entry of each object, by name and line.
    std::unordered_map<OdDbStub*, std::pair<OdString, OdUInt64>> first;
    for (const Entry& entry : m_entries) {
      if (entry.item >= impl->m_items.length())
        continue;
      const OdDbDictItem& item = impl->m_items[entry.item];
      const OdDbObjectId id = item.m_val;
      if (id.isNull())
        continue;
      OdString what;
      if (!id.stub()->object() || id.isErased()) {
        what = entryText(item.m_key) + extensionOf(dictionary.get()) + u" names no object" +
               lineText(entry.line);
      } else if (const auto [earlier, added] = first.try_emplace(id.stub(), item.m_key, entry.line);
                 !added) {
        what = entryText(item.m_key) + lineText(entry.line) + u" names the object of entry \"" +
               earlier->second.first + u"\"" + lineText(earlier->second.second);
      } else if (ownedByAnotherDictionary(id)) {
        what = entryText(item.m_key) + u" names an object another dictionary owns" +
               lineText(entry.line);
      }
      if (what.isEmpty())
        continue;
      reportLeftOutEntry(dictionary.get(), dictionary->database(), m_auditInfo, what);
      impl->makeHole(entry.item);
    }
  }

private:
  // " of the extension dictionary of Class(handle)" for the extension dictionary of an object;
  // empty for another dictionary.
  static OdString extensionOf(const OdDbDictionary* dictionary) {
    const OdDbObjectPtr owner = dictionary->ownerId().openObjectOrNull();
    if (owner.isNull() || owner->extensionDictionary() != dictionary->objectId())
      return OdString();
    return OdString(u" of the extension dictionary of ") + oddbFormatObject(owner);
  }

  // Whether the object's owner is another dictionary that lists it.
  bool ownedByAnotherDictionary(const OdDbObjectId& id) const {
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
    if (object.isNull())
      return false;
    const OdDbObjectId owner = object->ownerId();
    if (owner.isNull() || owner == m_dictionaryId)
      return false;
    const OdDbDictionaryPtr other = OdDbDictionary::cast(owner.openObjectOrNull().get());
    return !other.isNull() && other->hasEntryWithId(id);
  }

  OdDbObjectId m_dictionaryId;
  OdAuditInfo* m_auditInfo;
  std::vector<Entry> m_entries;
};

} // namespace

// DWG

void OdDbDictionary::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbDictionaryImpl* impl = dictImpl();
  const OdDb::FilerType type = filer->filerType();
  const OdDb::DwgVersion version = getFilingVersion(filer);
  const bool entries = writesEntries(impl, filer);
  const bool hardIds = writesHardIds(impl, filer);

  // A file holds the live entries only: its reader drops null and erased ids, so a hole written
  // there would change the count of a second save.
  const bool liveOnly = type == OdDb::kFileFiler;
  const auto isDead = [](const OdDbDictItem& item) {
    return item.m_val.isNull() || item.m_val.isErased();
  };
  OdUInt32 written = 0;
  if (entries) {
    written = impl->m_items.length();
    if (liveOnly)
      written -=
          static_cast<OdUInt32>(std::count_if(impl->m_items.begin(), impl->m_items.end(), isDead));
  }
  filer->writeInt32(static_cast<OdInt32>(written));
  if (version > OdDb::kAC1012) {
    if (version > OdDb::kAC1014)
      filer->writeInt16(static_cast<OdInt16>(impl->m_mergeStyle));
    filer->writeUInt8(impl->m_dictFlags & OdDbDictionaryImpl::kTreatAsHard);
  }
  if (type != OdDb::kFileFiler)
    filer->writeInt32(impl->m_anonymousCounter);
  if (!entries)
    return;
  for (const OdDbDictItem& item : impl->m_items) {
    // Dead entries become empty ones; only undo keeps them as they are.
    const bool dead = isDead(item);
    if (dead && liveOnly)
      continue;
    const bool keep = !dead || type == OdDb::kUndoFiler;
    filer->writeString(keep ? item.m_key : OdString());
    const OdDbObjectId id = keep ? item.m_val : OdDbObjectId();
    if (hardIds)
      filer->writeHardOwnershipId(id);
    else
      filer->writeSoftOwnershipId(id);
  }
}

OdResult OdDbDictionary::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbDictionaryImpl* impl = dictImpl();
  const OdDb::FilerType type = filer->filerType();
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = getFilingVersion(filer, &maintenance);

  const OdInt32 count = filer->readInt32();
  if (count < 0)
    throw OdError(eInvalidInput);
  // Every entry has an id.
  filer->checkedCount(count, 8, OdDbDwgFiler::RecordPart::kReferences);
  if (version > OdDb::kAC1012) {
    if (version > OdDb::kAC1014)
      impl->m_mergeStyle = filer->readInt16();
    if (version != OdDb::kAC1013 || maintenance > 4) {
      const bool hard = (filer->readUInt8() & 1) != 0;
      impl->m_dictFlags =
          static_cast<OdUInt8>((impl->m_dictFlags & ~OdDbDictionaryImpl::kTreatAsHard) |
                               (hard ? OdDbDictionaryImpl::kTreatAsHard : 0));
    }
  }
  if (type != OdDb::kFileFiler)
    impl->m_anonymousCounter = filer->readInt32();
  // The reference kind follows the hard-owner flag just read.
  const bool hardIds = writesHardIds(impl, filer);

  impl->m_items.clear();
  impl->m_sortedItems.clear();
  impl->m_sorted = true;
  // A damaged count must not reserve unbounded memory; the arrays grow as entries arrive.
  impl->m_items.setCapacity(static_cast<OdUInt32>(std::min<OdInt32>(count, 4096)));
  if (type == OdDb::kFileFiler)
    impl->m_anonymousCounter = 0;
  const bool keepErased =
      type == OdDb::kUndoFiler || (type == OdDb::kFileFiler && !filer->controller());

  for (OdInt32 i = 0; i < count; ++i) {
    OdString name = filer->readString();
    const OdDbObjectId id = hardIds ? filer->readHardOwnershipId() : filer->readSoftOwnershipId();
    if (type == OdDb::kFileFiler)
      name = impl->anonymousName(name);
    if (!id.isNull()) {
      if (!id.isErased() || keepErased)
        impl->appendUnsorted(name, id);
    } else if (type != OdDb::kFileFiler) {
      OdDbDictItem hole;
      hole.m_key = name;
      impl->m_items.append(hole);
    }
  }
  return eOk;
}

// DXF

void OdDbDictionary::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  OdDbDictionaryImpl* impl = dictImpl();
  filer->writeSubclassMarker(OdString(u"AcDbDictionary"));
  const OdDb::DwgVersion version = getFilingVersion(filer);
  if (version > OdDb::kAC1012) {
    if (impl->isHard())
      filer->writeUInt8(280, 1);
    if (version > OdDb::kAC1014 && (impl->m_mergeStyle != 0 || filer->includesDefaultValues()))
      filer->writeUInt8(281, static_cast<OdUInt8>(impl->m_mergeStyle));
  }
  impl->sort();
  for (const OdUInt32 item : impl->m_sortedItems) {
    const OdDbDictItem& entry = impl->m_items[item];
    if (entry.m_val.isErased())
      continue;
    filer->writeString(3, entry.m_key);
    filer->writeObjectId(impl->isHard() || isAlwaysHardName(entry.m_key) ? 360 : 350, entry.m_val);
  }
}

OdResult OdDbDictionary::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbDictionary")))
    return eOk;
  OdDbDictionaryImpl* impl = dictImpl();
  impl->m_anonymousCounter = 0;
  OdString pendingName;
  // The entries of a file read by the DXF loader are checked when the whole file is read.
  OdSmartPtr<DictionaryEntriesDxfLoadResolver> check;
  if (filer->filerType() == OdDb::kFileFiler && OdDbDxfLoader::cast(filer->controller()).get())
    check = OdRxObjectImpl<DictionaryEntriesDxfLoadResolver>::createObject(objectId(),
                                                                           filer->getAuditInfo());
  // A name no id group has followed yet, and its line: a file's entry that ends so has lost its
  // object, and is named.
  bool namePending = false;
  OdUInt64 pendingLine = 0;
  const bool fileRead = filer->filerType() == OdDb::kFileFiler;
  const auto reportNameWithoutId = [&] {
    if (namePending && fileRead)
      reportLeftOutEntry(this, filer->database(), filer->getAuditInfo(),
                         entryText(pendingName) + u" has no object handle (group 350)" +
                             lineText(pendingLine));
    namePending = false;
  };
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 3:
      reportNameWithoutId();
      pendingName = impl->anonymousName(filer->readStringValue());
      namePending = true;
      pendingLine = filer->lineNumber();
      break;
    case 280:
      if (filer->readUInt8() != 0)
        impl->m_dictFlags |= OdDbDictionaryImpl::kTreatAsHard;
      break;
    case 281:
      impl->m_mergeStyle = filer->readUInt8();
      break;
    case 350:
    case 360: {
      namePending = false;
      const OdDbObjectId id = filer->readObjectId();
      // A file's entry without the handle of its object (0 or none) names what is lost.
      if (id.isNull() && filer->filerType() == OdDb::kFileFiler) {
        reportEntryWithoutObject(this, filer, pendingName);
        break;
      }
      impl->appendUnsorted(pendingName, id);
      if (check)
        check->add(impl->m_items.length() - 1, filer->lineNumber());
      break;
    }
    default:
      break;
    }
  }
  reportNameWithoutId();
  if (check)
    filer->controller()->addLoadResolver(check.get());
  return eOk;
}

// Audit

void OdDbDictionary::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  const OdInt32 fixedBefore = auditInfo->numErrorsFixed();
  dictImpl()->audit(this, auditInfo);
  // The base has settled the modified flags for its own repairs; the dictionary's count too.
  if (auditInfo->isFixMode() && auditInfo->numErrorsFixed() != fixedBefore)
    requireOpenForWrite();
}

void OdDbDictionaryImpl::audit(OdDbObject* object, OdAuditInfo* auditInfo) {
  OdDbDatabase* db = database();
  const bool fix = auditInfo->isFixMode();
  OdInt32 errors = 0;

  if (m_mergeStyle < 0 || m_mergeStyle > kMaxMergeStyle) {
    ++errors;
    auditInfo->printError(object, messageText(db, eDuplicateRecordCloningMergeFlag, m_mergeStyle),
                          messageText(db, eNot_492, 0, kMaxMergeStyle),
                          messageText(db, eSetTo_503, 1));
    if (fix)
      m_mergeStyle = 1;
  }

  // Repeated references: the stubs met so far carry the audit flag until the walk ends.
  OdArray<OdDbStub*, OdMemoryAllocator<OdDbStub*>> visited;
  try {
    for (OdUInt32 item = 0; item < m_items.length(); ++item) {
      const OdDbObjectId id = m_items[item].m_val;
      if (id.isErased())
        continue;
      OdDbStub* stub = id.stub();
      if (!stub->hasFlag(OdDbStub::kAuditVisited)) {
        stub->setFlags(OdDbStub::kAuditVisited);
        visited.append(stub);
        continue;
      }
      ++errors;
      auditInfo->printError(object,
                            messageText(db, eMultipleEntriesOfReference, oddbFormatObjectId(id)),
                            messageText(db, eInvalid), messageText(db, eRemoved));
      if (fix)
        makeHole(item);
    }
  } catch (...) {
    for (OdDbStub* stub : visited)
      stub->clearFlags(OdDbStub::kAuditVisited);
    throw;
  }
  for (OdDbStub* stub : visited)
    stub->clearFlags(OdDbStub::kAuditVisited);

  // Entries whose object does not open for read, erased ones included.
  sort();
  OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>> unreadable;
  for (const OdUInt32 item : m_sortedItems) {
    if (m_items[item].m_val.openObjectOrNull(OdDb::kForRead).isNull())
      unreadable.append(item);
  }
  for (const OdUInt32 item : unreadable) {
    OdUInt32 indexPosition = 0;
    if (!indexOfItem(item, indexPosition))
      continue;
    const OdDbObjectId id = m_items[item].m_val;
    OdString description;
    if (OdDbObjectPtr erased = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true))
      description = oddbFormatObject(erased);
    else
      description = oddbFormatObjectId(id);
    ++errors;
    auditInfo->printError(object, messageText(db, eEntryObject, description),
                          messageText(db, eInvalid), messageText(db, eRemoved));
    if (fix)
      makeHole(item);
  }

  // Entries that lead back to this dictionary: itself, a root of the database, an owner of it, or
  // a dictionary it does not own whose entries come back to it. That entry closes the cycle and
  // goes.
  const OdDbObjectId self = m_id;
  for (OdUInt32 item = 0; item < m_items.length(); ++item) {
    const OdDbObjectId id = m_items[item].m_val;
    if (id.isNull() || !closesCycle(self, id))
      continue;
    ++errors;
    auditInfo->printError(object,
                          messageText(db, eBreakingCircularReferenceFromTo,
                                      oddbFormatObjectId(self), oddbFormatObjectId(id)),
                          messageText(db, eInvalid), messageText(db, eRemoved));
    if (fix)
      makeHole(item);
  }

  auditInfo->addErrorsFound(errors);
  if (fix)
    auditInfo->addErrorsFixed(errors);
}

bool OdDbDictionaryImpl::closesCycle(const OdDbObjectId& self, const OdDbObjectId& entry) {
  if (entry == self)
    return true;
  // A root of the database is no entry of anything.
  OdDbDatabase* db = database();
  if (db && OdDbDatabaseImpl::getImpl(db)->isRootObject(entry))
    return true;
  const OdDbObjectPtr target = entry.openObjectOrNull(OdDb::kForRead);
  // An entry this dictionary owns is its own: a cycle through it closes elsewhere.
  if (target.isNull() || target->ownerId() == self)
    return false;
  // The owners of this dictionary, as far as they go without repeating.
  std::unordered_set<OdDbStub*> seen;
  for (OdDbObjectId owner = ownerId(); !owner.isNull() && seen.insert(owner.stub()).second;) {
    if (owner == entry)
      return true;
    const OdDbObjectPtr ownerObject = owner.openObjectOrNull(OdDb::kForRead);
    if (ownerObject.isNull())
      break;
    owner = ownerObject->ownerId();
  }
  // One it does not own may lead back through the entries of the dictionaries below it.
  if (OdDbDictionary::cast(target).isNull())
    return false;
  seen.clear();
  std::vector<OdDbObjectId> pending{entry};
  while (!pending.empty()) {
    const OdDbObjectId next = pending.back();
    pending.pop_back();
    if (!seen.insert(next.stub()).second)
      continue;
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(next.openObjectOrNull(OdDb::kForRead));
    if (dictionary.isNull())
      continue;
    for (const OdDbDictItem& item : getImpl(dictionary.get())->m_items) {
      if (item.m_val == self)
        return true;
      if (!item.m_val.isNull())
        pending.push_back(item.m_val);
    }
  }
  return false;
}

// Round trip for old releases

namespace {

// One entry renamed for an old release.
using ShortenedName = OdDbLongName;

// The names every entry gets for releases up to 21, in name order: names longer than 31
// characters are cut to 26, all are upper-cased with "_" for spaces; a name already produced gets
// the digits of a counter over its last characters. Returns the entries whose name changes.
OdArray<ShortenedName> shortenedNames(OdDbDictionaryImpl* impl) {
  OdArray<ShortenedName> changed;
  OdArray<OdString> produced;
  impl->sort();
  for (const OdUInt32 item : impl->m_sortedItems) {
    const OdString& name = impl->m_items[item].m_key;
    OdString candidate = name.length() > 31 ? name.leftPart(26) : name;
    candidate.convertToUpper();
    candidate.replaceChar(u' ', u'_');
    const auto isProduced = [&produced](const OdString& text) {
      for (const OdString& earlier : produced) {
        if (earlier == text)
          return true;
      }
      return false;
    };
    for (OdInt32 counter = 0; isProduced(candidate); ++counter) {
      OdString digits;
      digits.format(u"%i", counter);
      const int keep = std::max(0, candidate.length() - digits.length());
      candidate = candidate.leftPart(keep) + digits;
    }
    produced.append(candidate);
    if (candidate != name)
      changed.append({candidate, name});
  }
  return changed;
}

// Renames in passes, so that a short name another entry still holds is taken once that entry
// has moved on.
void renameAll(OdDbDictionary* dictionary, const OdArray<ShortenedName>& names, bool toShort) {
  OdArray<bool> done(names.length());
  done.resize(names.length(), false);
  for (bool progress = true; progress;) {
    progress = false;
    for (OdUInt32 i = 0; i < names.length(); ++i) {
      if (done[i])
        continue;
      const ShortenedName& pair = names[i];
      if (toShort ? dictionary->renameEntry(pair.longName, pair.shortName)
                  : dictionary->renameEntry(pair.shortName, pair.longName)) {
        done[i] = true;
        progress = true;
      }
    }
  }
}

const OdChar kTreatAsHardText[] = u"TREAT_AS_HARD";
const OdChar kAcadApp[] = u"ACAD";

// The dictionaries whose entries a walk of this thread is in: a damaged file may make a
// dictionary its own entry, directly or through others, and such a cycle is walked once.
thread_local std::unordered_set<const OdDbDictionaryImpl*> t_walkedDictionaries;

// Runs the step on every entry that opens for write (order of addition); nothing for a dictionary
// the walk is already in.
template <class Step>
void forEachEntry(OdDbDictionaryImpl* impl, const Step& step) {
  if (!t_walkedDictionaries.insert(impl).second)
    return;
  struct Leave {
    const OdDbDictionaryImpl* m_impl;
    ~Leave() { t_walkedDictionaries.erase(m_impl); }
  } leave{impl};
  const OdDbDictionaryImpl::ItemArray items = impl->m_items;
  for (const OdDbDictItem& item : items) {
    if (item.m_val.isNull())
      continue;
    if (const OdDbObjectPtr entry = item.m_val.openObjectOrNull(OdDb::kForWrite))
      step(entry.get(), OdDbObjectImpl::getImpl(entry.get()));
  }
}

} // namespace

void OdDbDictionaryImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                          OdDb::DwgVersion version) {
  if (version < OdDb::kAC1010)
    return;
  OdDbObjectImpl::decomposeForSave(object, format, version);
  forEachEntry(this, [&](OdDbObject* entry, OdDbObjectImpl* entryImpl) {
    entryImpl->decomposeForSave(entry, format, version);
  });
  OdDbDictionary* dictionary = static_cast<OdDbDictionary*>(object);

  if (version <= OdDb::kAC1014) {
    const OdArray<ShortenedName> names = shortenedNames(this);
    if (!names.isEmpty() && format == OdDb::kDwg) {
      OdDbHostAppServices* services = database() ? database()->appServices() : nullptr;
      if (services && services->getSAVEROUNDTRIP())
        oddbStoreLongNames(dictionary, names);
    }
    renameAll(dictionary, names, /*toShort=*/true);
  }

  if (version <= OdDb::kAC1012) {
    OdResBufPtr chain = object->getXData(kAcadApp);
    OdResBufPtr found;
    OdResBufPtr previous;
    if (chain.isNull() ||
        !OdResBuf::findCodeWithString(chain, 1000, kTreatAsHardText, found, previous)) {
      if (chain.isNull())
        chain = OdResBuf::newRbFromOdString(1001, kAcadApp);
      OdResBufPtr last = OdResBuf::lastInChain(chain);
      last = last->setNext(OdResBuf::newRbFromOdString(1000, kTreatAsHardText));
      last->setNext(OdResBuf::newRbInt16(1070, isHard() ? 1 : 0));
      object->setXData(chain);
    }
  }
}

void OdDbDictionaryImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  OdDbDictionary* dictionary = static_cast<OdDbDictionary*>(object);
  OdArray<ShortenedName> longNames;
  if (oddbTakeLongNames(dictionary, /*onePair=*/false, longNames))
    renameAll(dictionary, longNames, /*toShort=*/false);

  if (m_pXData && version >= OdDb::kAC1010 && version <= OdDb::kAC1012) {
    OdResBufPtr chain = object->getXData(kAcadApp);
    OdResBufPtr found;
    OdResBufPtr previous;
    if (!chain.isNull() &&
        OdResBuf::findCodeWithString(chain, 1000, kTreatAsHardText, found, previous)) {
      const OdResBufPtr value = found->next();
      if (value.isNull() || value->groupCode() != 1070)
        throw OdError_InvalidResBuf();
      m_dictFlags = static_cast<OdUInt8>((m_dictFlags & ~kTreatAsHard) |
                                         (value->getInt16() != 0 ? kTreatAsHard : 0));
      if (previous.isNull())
        chain = value->next();
      else
        previous->setNext(value->next());
      object->setXData(chain);
    }
  }

  OdDbDatabase* db = database();
  if (db && !OdDbDatabaseImpl::getImpl(db)->m_pFilerController.isNull())
    return;
  if (db && !auditInfo)
    auditInfo = OdDbDatabaseImpl::getImpl(db)->m_pAuditInfo;
  forEachEntry(this, [&](OdDbObject* entry, OdDbObjectImpl* entryImpl) {
    entryImpl->composeForLoad(entry, format, version, auditInfo);
  });
}
