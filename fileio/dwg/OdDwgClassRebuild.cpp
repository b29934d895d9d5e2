// The class list of a 2004 or later file whose classes section a recover finds damaged: the
// records read before the damage are kept while the objects of their numbers bear them out, and
// each other type number of the objects gets the known class that its records confirm, where the
// drawing keeps them and what they name (OdDwgClassEvidence), else a class record of its own that
// keeps them as proxies.

#include "fileio/dwg/OdDwgFileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/objects/OdDbViewport.h"
#include "fileio/dwg/OdDwgClassEvidence.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgKnownClasses.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <vector>

namespace {

// Whether the text is a plain name: not empty, printable ASCII.
bool isPlainName(const OdString& text) {
  if (text.isEmpty())
    return false;
  for (int i = 0; i < text.length(); ++i) {
    const OdChar c = text.wideChars()[i];
    if (c < 0x20 || c > 0x7E)
      return false;
  }
  return true;
}

constexpr OdUInt32 kFirstClassType = 500;
// The records of one type number that a class is judged by.
constexpr std::size_t kSampledRecords = 3;
// The proxy flags of a class record made for records of an unknown class: they may be erased.
constexpr OdUInt16 kUnknownClassProxyFlags = 1;

using Verdict = OdDwgClassEvidence::Verdict;

OdRxClass* registeredClass(const OdString& className) {
  return OdRxClass::cast(odrxGetClassDictionary()->getByKey(className)).get();
}

} // namespace

OdUInt32 OdDwgFileLoader::recordTypeAt(OdStreamBuf* objects, OdUInt64 offset) {
  constexpr OdUInt64 kHeadBytes = 8;
  try {
    if (offset >= objects->length())
      return 0;
    objects->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
    const OdUInt64 size = readObjectSize(objects);
    readHandleAreaBits(objects);
    const OdUInt64 left = objects->length() - objects->tell();
    OdBinaryData head;
    head.resize(static_cast<OdUInt32>(std::min({size, left, kHeadBytes})));
    objects->getBytes(head.asArrayPtr(), head.length());
    const OdSmartPtr<OdDwgFileSplitStream> record = createObjectStream();
    record->openBuffer(&head, this);
    return record->readObjectType();
  } catch (const OdError&) {
    return 0;
  }
}

OdUInt64 OdDwgFileLoader::recordOwnerAt(OdStreamBuf* objects, OdUInt64 offset) {
  try {
    if (offset >= objects->length())
      return 0;
    objects->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
    const OdUInt64 size = readObjectSize(objects);
    const OdUInt64 handleBits = readHandleAreaBits(objects);
    if (size == 0 || size > objects->length() - objects->tell() || size > 0x7FFFFFFF)
      return 0;
    OdBinaryData bytes;
    bytes.resize(static_cast<OdUInt32>(size));
    objects->getBytes(bytes.asArrayPtr(), bytes.length());
    const OdSmartPtr<OdDwgFileSplitStream> record = createObjectStream();
    record->openBuffer(&bytes, this);
    setHandleArea(record.get(), size, handleBits);
    record->readObjectType();
    if (dwgVersion() > OdDb::kAC1014)
      record->readObjectStreams();
    record->setRecordHandle(record->readDbHandle());
    return OdUInt64(record->readSoftPointerId().getHandle());
  } catch (const OdError&) {
    return 0;
  }
}

OdDbObjectPtr OdDwgFileLoader::readRecordAs(OdStreamBuf* objects, OdUInt64 offset,
                                            OdRxClass* objectClass, bool& exact) {
  exact = false;
  OdBinaryData bytes;
  OdUInt64 size = 0;
  OdUInt64 handleBits = 0;
  try {
    if (!objectClass || !objectClass->pseudoConstructor() || offset >= objects->length())
      return OdDbObjectPtr();
    objects->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
    size = readObjectSize(objects);
    handleBits = readHandleAreaBits(objects);
    if (size == 0 || size > objects->length() - objects->tell() || size > 0x7FFFFFFF)
      return OdDbObjectPtr();
    bytes.resize(static_cast<OdUInt32>(size));
    objects->getBytes(bytes.asArrayPtr(), bytes.length());
  } catch (const OdError&) {
    return OdDbObjectPtr();
  }
  // First as a loading thread reads: an object the reader opens is not read in turn, and a reader
  // that meets damage leaves it to the read proper (it neither reports nor counts it). A reader
  // that needs another object reads again on the main thread, which reads that object.
  for (const bool asThread : {true, false}) {
    std::atomic<bool>& threads = OdDbDatabaseImpl::getImpl(database())->m_mtLoadingActive;
    struct Restore {
      std::atomic<bool>& flag;
      bool value;
      ~Restore() { flag.store(value); }
    } restore{threads, threads.exchange(asThread || threads.load())};
    try {
      const OdDbObjectPtr object = OdDbObject::cast(objectClass->createInstance());
      if (object.isNull())
        return OdDbObjectPtr();
      // Not bound to the record's id: its references change no stub. It reads knowing its
      // database, as a copy does (its extended data names applications by their records).
      OdDbObjectImpl::getImpl(object)->m_pDatabase = database();
      const OdSmartPtr<OdDwgFileSplitStream> record = createObjectStream();
      record->openBuffer(&bytes, this);
      setHandleArea(record.get(), size, handleBits);
      record->readObjectType();
      if (dwgVersion() > OdDb::kAC1014)
        record->readObjectStreams();
      record->setRecordHandle(record->readDbHandle());
      if (readObjectData(record.get(), object.get()) != eOk)
        return OdDbObjectPtr();
      exact =
          record->bitsLeft(OdDbDwgFiler::RecordPart::kData) == 0 &&
          (!record->stringStream() || record->bitsLeft(OdDbDwgFiler::RecordPart::kStrings) == 0) &&
          record->bitsLeft(OdDbDwgFiler::RecordPart::kReferences) < 8;
      return object;
    } catch (const OdError& error) {
      if (!asThread || error.code() != eWrongObjectType)
        return OdDbObjectPtr();
    }
  }
  return OdDbObjectPtr();
}

void OdDwgFileLoader::rebuildClassEntries(const std::vector<ClassRecord>& read,
                                          const OdString& damage) {
  OdDbDatabase* db = database();
  OdStreamBuf* objects = objectsStream();
  const OdDbHandleTree* map = db ? OdDbDatabaseImpl::getImpl(db)->objectMap() : nullptr;

  // The records of each type number from 500 on (the first ones by the object map, which judge
  // the classes), and what the dictionaries, the blocks and the viewport records tell of them.
  struct TypeRecords {
    std::size_t count = 0;
    std::vector<std::pair<OdUInt64, OdUInt64>> first; // handle, offset
  };
  std::map<OdUInt32, TypeRecords> recordsOfType;
  OdDwgClassEvidence evidence;
  if (objects && map) {
    OdRxClass* const dictionaryClass = OdDbDictionary::classDescriptor();
    OdRxClass* const blockClass = OdDbBlockTableRecord::classDescriptor();
    OdRxClass* const viewportRecordClass = OdDbViewportTableRecord::classDescriptor();
    OdRxClass* const viewportClass = OdDbViewport::classDescriptor();
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      const auto* resolver = dynamic_cast<const OdObjLoadResolver*>(it.stub()->object());
      if (!resolver)
        continue;
      const OdUInt64 handle = OdUInt64(it.stub()->handle());
      const OdUInt32 type = recordTypeAt(objects, resolver->offset());
      if (type >= kFirstClassType) {
        TypeRecords& records = recordsOfType[type];
        ++records.count;
        if (records.first.size() < kSampledRecords)
          records.first.emplace_back(handle, resolver->offset());
        if (const OdUInt64 owner = recordOwnerAt(objects, resolver->offset()))
          evidence.addOwner(handle, owner);
        continue;
      }
      OdRxClass* fixed = nullptr;
      try {
        fixed = type ? classForType(type) : nullptr;
      } catch (const OdError&) {
        continue;
      }
      if (fixed != dictionaryClass && fixed != blockClass && fixed != viewportRecordClass &&
          fixed != viewportClass)
        continue;
      bool exact = false;
      const OdDbObjectPtr object = readRecordAs(objects, resolver->offset(), fixed, exact);
      if (const auto* viewport = dynamic_cast<const OdDbViewportTableRecord*>(object.get())) {
        evidence.addSun(OdUInt64(viewport->sunId().getHandle()));
      } else if (const auto* entity = dynamic_cast<const OdDbViewport*>(object.get())) {
        evidence.addSun(OdUInt64(entity->sunId().getHandle()));
      } else if (const auto* dictionary = dynamic_cast<const OdDbDictionary*>(object.get())) {
        for (OdDbDictionaryIteratorPtr entry = dictionary->newEntryIterator(); !entry->isDone();
             entry->advance()) {
          evidence.addFiling(OdUInt64(entry->entryId().getHandle()), handle, entry->entryName());
        }
      } else if (object) {
        OdEntityContainer* entities =
            OdDbBlockTableRecordImpl::getImpl(object.get())->entityContainer();
        for (auto at = entities->begin(); !entities->isDone(at); entities->moveForward(at))
          evidence.addBlockEntity(OdUInt64(entities->at(at).getHandle()));
      }
    }
    // From 2004 on the blocks list their entities.
    if (dwgVersion() >= OdDb::kAC1018)
      evidence.setEntityListsKnown();
  }

  // How the records of a type number bear out a class: whether its reader reads them exactly
  // (false for a class that is not registered) and what the evidence says.
  struct Judgement {
    bool exact = false;
    Verdict verdict = Verdict::kUnknown;
  };
  const auto judge = [&](OdUInt32 type, const OdString& className, bool isEntity,
                         OdRxClass* readBy) {
    Judgement judgement;
    const auto found = recordsOfType.find(type);
    if (found == recordsOfType.end()) {
      judgement.exact = true;
      return judgement;
    }
    std::vector<OdDbObjectPtr> read;
    judgement.exact = readBy != nullptr;
    for (const auto& [handle, offset] : found->second.first) {
      bool exact = false;
      read.push_back(readBy ? readRecordAs(objects, offset, readBy, exact) : OdDbObjectPtr());
      judgement.exact = judgement.exact && exact;
    }
    std::vector<OdDwgClassEvidence::Sample> samples;
    for (std::size_t i = 0; i < read.size(); ++i)
      samples.push_back({found->second.first[i].first, read[i].get()});
    judgement.verdict = evidence.confirms(className, isEntity, samples);
    return judgement;
  };

  // The records read before the damage, while they number on from 500, name their classes plainly
  // and the objects of their numbers bear them out: a registered class reads them exactly or the
  // evidence confirms it, and nothing contradicts it.
  std::map<OdUInt32, ClassRecord> entries;
  std::set<OdString> named;
  for (const ClassRecord& record : read) {
    const OdUInt32 number = kFirstClassType + OdUInt32(entries.size());
    if (OdUInt32(record.number) != number || !isPlainName(record.className) ||
        !isPlainName(record.dxfName) || !isPlainName(record.appName) ||
        named.count(record.className))
      break;
    OdRxClass* known = registeredClass(record.className);
    if (known || OdDwgClassEvidence::hasFilingRule(record.className)) {
      const Judgement judgement = judge(number, record.className, record.isEntity, known);
      if (judgement.verdict == Verdict::kFails ||
          (known && !judgement.exact && judgement.verdict != Verdict::kHolds))
        break;
    }
    entries[number] = record;
    named.insert(record.className);
  }
  const std::size_t kept = entries.size();

  // Each type number of the objects left without an entry: the known class that its records
  // confirm, those whose reader reads them exactly first, then those that the drawing files where
  // it keeps the class's objects. Where none or several do (several classes read the same
  // records), a class record of the number's own keeps them as proxies.
  std::size_t knownCount = 0;
  const OdDwgKnownClass* known = oddwgKnownClasses(knownCount);
  OdString rebuilt;
  OdString unknown;
  std::size_t rebuiltCount = 0;
  for (const auto& [type, records] : recordsOfType) {
    if (entries.count(type))
      continue;
    std::vector<const OdDwgKnownClass*> confirmed;
    for (std::size_t i = 0; i < knownCount; ++i) {
      const OdString className(known[i].className);
      OdRxClass* objectClass = named.count(className) ? nullptr : registeredClass(className);
      if (!objectClass)
        continue;
      const Judgement judgement = judge(type, className, known[i].isEntity, objectClass);
      if (judgement.exact && judgement.verdict == Verdict::kHolds)
        confirmed.push_back(&known[i]);
    }
    if (confirmed.empty()) {
      for (std::size_t i = 0; i < knownCount; ++i) {
        const OdString className(known[i].className);
        if (named.count(className) || !OdDwgClassEvidence::hasFilingRule(className))
          continue;
        if (judge(type, className, known[i].isEntity, nullptr).verdict == Verdict::kHolds)
          confirmed.push_back(&known[i]);
      }
    }
    // Of several, the standard class of the number.
    const std::size_t standard = type - kFirstClassType;
    if (confirmed.size() > 1 && standard < kOdDwgStandardClassCount) {
      const auto own = std::find(confirmed.begin(), confirmed.end(), &known[standard]);
      if (own != confirmed.end())
        confirmed = {*own};
    }

    ClassRecord record;
    record.number = OdInt32(type);
    OdString text;
    if (confirmed.size() == 1) {
      const OdDwgKnownClass& chosen = *confirmed.front();
      record.className = chosen.className;
      record.dxfName = chosen.dxfName;
      record.appName = chosen.appName;
      record.proxyFlags = chosen.proxyFlags;
      record.isEntity = chosen.isEntity;
      named.insert(record.className);
      ++rebuiltCount;
      text.format(u"%ls (%u)", chosen.className, unsigned(type));
      rebuilt += (rebuilt.isEmpty() ? OdString() : OdString(u", ")) + text;
    } else {
      // An entity class when a block lists a record of the number.
      for (const auto& [handle, offset] : records.first)
        record.isEntity = record.isEntity || evidence.isBlockEntity(handle) == Verdict::kHolds;
      record.className.format(u"UnknownClass%u", unsigned(type));
      record.dxfName.format(u"UNKNOWN_CLASS_%u", unsigned(type));
      record.appName = u"Unknown";
      record.proxyFlags = kUnknownClassProxyFlags;
      text.format(records.count == 1 ? u"%u (%u object:" : u"%u (%u objects:", unsigned(type),
                  unsigned(records.count));
      for (const auto& [handle, offset] : records.first)
        text += OdString(u" ") + OdDbHandle(handle).toHexString();
      if (records.count > records.first.size())
        text += OdString(u" ...");
      for (std::size_t i = 0; i < confirmed.size(); ++i)
        text += OdString(i == 0 ? u"; read as " : u" or ") + OdString(confirmed[i]->className);
      text += OdString(u")");
      unknown += (unknown.isEmpty() ? OdString() : OdString(u", ")) + text;
    }
    entries[type] = record;
  }

  // The numbers between the entries hold no class; the first entry stands in for them in the
  // database's class list until the load ends (dropClassCopies), their records are left out as
  // damaged.
  for (const auto& [number, record] : entries) {
    if (number > kFirstClassType &&
        OdDbDatabaseImpl::getImpl(db)->m_pClassesDictionary->entryCount() == 0)
      addClassRecord(OdInt32(kFirstClassType), record.appName, record.className, record.dxfName,
                     record.proxyFlags, record.wasProxy, record.isEntity, record.classVersion,
                     record.maintenance);
    addClassRecord(OdInt32(number), record.appName, record.className, record.dxfName,
                   record.proxyFlags, record.wasProxy, record.isEntity, record.classVersion,
                   record.maintenance);
  }
  if (!entries.empty()) {
    for (OdUInt32 number = kFirstClassType; number < entries.rbegin()->first; ++number)
      if (!entries.count(number))
        m_typesWithoutClass.insert(number);
  }
  m_classesRebuilt = true;

  OdString detail;
  detail.format(u"%ls; %u class entries read before the damage kept, %u rebuilt from the records "
                u"of their objects",
                damage.wideChars(), unsigned(kept), unsigned(rebuiltCount));
  if (!rebuilt.isEmpty())
    detail += OdString(u": ") + rebuilt;
  if (!unknown.isEmpty())
    detail += OdString(u"; type numbers kept as proxies of an unknown class: ") + unknown;
  reportSectionDamage(u"AcDb:Classes", eReconstruct, detail, true);
}
