#include "fileio/dwg/OdDwgClassListRebuild.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/objects/OdDbViewport.h"
#include "fileio/dwg/OdDwgClassEvidence.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgInController.h"
#include "fileio/dwg/OdDwgKnownClasses.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <array>
#include <atomic>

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
constexpr OdUInt32 kLastClassType = 0xFFFF;
// The records of one type number that a class is judged by.
constexpr std::size_t kSampledRecords = 3;
// The proxy flags of a class record made for records of an unknown class: they may be erased.
constexpr OdUInt16 kUnknownClassProxyFlags = 1;

using Verdict = OdDwgClassEvidence::Verdict;

// The registered class of the name whose reader reads the records of its objects; null for none.
// The classes of wrappers and DXF zombies read any record as a proxy, which tells nothing; a
// spatial index drops itself from its owner as a file's record is read, which a trial read must
// not do.
OdRxClass* registeredClass(const OdString& className) {
  for (const OdChar* unread :
       {u"AcDbProxyEntityWrapper", u"AcDbProxyObjectWrapper", u"AcDbDxfZombieEntity",
        u"AcDbDxfZombieObject", u"AcDbSpatialIndex"}) {
    if (className == OdString(unread))
      return nullptr;
  }
  return OdRxClass::cast(odrxGetClassDictionary()->getByKey(className)).get();
}

// The known class of the name; null for none.
const OdDwgKnownClass* knownClassOf(const OdString& className) {
  std::size_t count = 0;
  const OdDwgKnownClass* known = oddwgKnownClasses(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (className == OdString(known[i].className))
      return &known[i];
  }
  return nullptr;
}

OdDwgClassEntry entryOf(const OdDwgKnownClass& known, OdUInt32 number) {
  OdDwgClassEntry entry;
  entry.number = OdInt32(number);
  entry.className = known.className;
  entry.dxfName = known.dxfName;
  entry.appName = known.appName;
  entry.proxyFlags = known.proxyFlags;
  entry.isEntity = known.isEntity;
  return entry;
}

void append(OdString& list, const OdString& item) {
  list += (list.isEmpty() ? OdString() : OdString(u", ")) + item;
}

OdString named(const OdDwgClassEntry& entry, OdUInt32 number) {
  OdString text;
  text.format(u"%ls (%u)", entry.className.wideChars(), unsigned(number));
  return text;
}

// Reads records for no load: the references a reader reports are neither queued nor marked, and
// no owner is repaired. What a reader finds wrong in a record read as a class it may not be goes
// to an audit that keeps nothing, not to the host: the read proper reports the records' damage.
class RecordReader : public OdDbFilerController {
public:
  void setUp(OdDbDatabase* database, OdDb::DwgVersion version, OdDb::MaintReleaseVer maintenance) {
    setDatabase(database);
    setDwgVersion(version, maintenance);
  }
  void addReference(const OdDbObjectId&, OdDb::ReferenceType) override {}
  void requestOwnerRepair(const OdDbObjectId&) override {}
  OdAuditInfo* getAuditInfo() const override { return &m_findings; }

private:
  mutable OdAuditInfo m_findings;
};

} // namespace

OdUInt32 highestNumberOf(const std::vector<OdDwgClassEntry>& records) {
  OdUInt32 highest = kFirstClassType - 1;
  for (const OdDwgClassEntry& record : records)
    highest = std::max(highest, OdUInt32(OdUInt16(record.number)));
  return highest;
}

struct OdDwgClassListRebuild::Judgement {
  // Every record read as an object of the class (`exact`: nothing of them was left); some read.
  bool read = false;
  bool exact = false;
  bool readSome = false;
  // Some record read exactly; some the reader left for another object it may not read (which
  // tells nothing of how it fits).
  bool exactSome = false;
  bool deferredSome = false;
  // The evidence over the records (OdDwgClassEvidence::confirms), and whether it contradicts each.
  Verdict verdict = Verdict::kUnknown;
  bool contradictsEach = false;

  // Whether the records bear the class out: the evidence confirms it, or its reader reads them
  // exactly and the evidence does not contradict it.
  bool bearsOut(bool registered) const {
    return verdict == Verdict::kHolds || (registered && exact && verdict != Verdict::kFails);
  }
  // Whether the class's reader fits none of the records: it reads none of them exactly nor leaves
  // one for another object, and the evidence does not confirm it.
  bool readerFitsNone() const { return !exactSome && !deferredSome && verdict != Verdict::kHolds; }
};

OdDwgClassListRebuild::OdDwgClassListRebuild(OdDwgInController& controller, RecordOpener open,
                                             bool readsOthers)
    : m_controller(controller), m_open(std::move(open)), m_readsOthers(readsOthers),
      m_evidence(std::make_unique<OdDwgClassEvidence>()) {
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = controller.dwgVersion(&maintenance);
  const OdSmartPtr<RecordReader> reader = OdRxObjectImpl<RecordReader>::createObject();
  reader->setUp(controller.database(), version, maintenance);
  m_reader = reader;
  OdDbDatabase* database = controller.database();
  if (version <= OdDb::kAC1015 && database && database->appServices())
    m_standIn = database->appServices()->createDatabase(false);
}

OdDwgClassListRebuild::~OdDwgClassListRebuild() = default;

OdUInt32 OdDwgClassListRebuild::typeAt(OdUInt64 offset, OdUInt64* owner) {
  if (owner)
    *owner = 0;
  try {
    // The type alone from the head of the record, where a reader of types is given.
    const bool needsOwner = owner && m_controller.dwgVersion() > OdDb::kAC1014;
    if (m_typeAt) {
      const OdUInt32 type = m_typeAt(offset);
      if (!needsOwner || type < kFirstClassType)
        return type;
    }
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgFileSplitStream> record = m_open(offset, bytes, m_reader.get());
    if (record.isNull())
      return 0;
    const OdUInt32 type = record->readObjectType();
    // Before 2000 the references follow data that only the object's reader walks.
    if (needsOwner && type >= kFirstClassType) {
      record->readObjectStreams();
      record->setRecordHandle(record->readDbHandle());
      *owner = OdUInt64(record->readSoftPointerId().getHandle());
    }
    return type;
  } catch (const OdError&) {
    return 0;
  }
}

OdDbObjectPtr OdDwgClassListRebuild::readAs(OdUInt64 offset, OdRxClass* objectClass, bool& exact,
                                            bool* deferred) {
  exact = false;
  if (deferred)
    *deferred = false;
  OdDbDatabase* database = m_controller.database();
  if (!database || !objectClass || !objectClass->pseudoConstructor())
    return OdDbObjectPtr();
  // First as a loading thread reads: an object the reader opens is not read in turn, and a reader
  // that meets damage leaves it to the read proper (it neither reports nor counts it). A reader
  // that needs another object reads again on the main thread, which reads that object, where it
  // may.
  for (const bool asThread : {true, false}) {
    std::atomic<bool>& threads = OdDbDatabaseImpl::getImpl(database)->m_mtLoadingActive;
    struct Restore {
      std::atomic<bool>& flag;
      bool value;
      ~Restore() { flag.store(value); }
    } restore{threads, threads.exchange(asThread || threads.load())};
    try {
      OdBinaryData bytes;
      const OdSmartPtr<OdDwgFileSplitStream> record = m_open(offset, bytes, m_reader.get());
      if (record.isNull())
        return OdDbObjectPtr();
      const OdDbObjectPtr object = OdDbObject::cast(objectClass->createInstance());
      if (object.isNull())
        return OdDbObjectPtr();
      // Not bound to the record's id: its references change no stub. It reads knowing its
      // database, as a copy does (its extended data names applications by their records).
      OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
      impl->m_pDatabase = database;
      record->readObjectType();
      if (m_controller.dwgVersion() > OdDb::kAC1014)
        record->readObjectStreams();
      const OdDbHandle handle = record->readDbHandle();
      record->setRecordHandle(handle);
      if (!m_standIn.isNull())
        impl->m_id = m_standIn->getObjectIdByHandle(handle, true);
      if (m_controller.readObjectData(record.get(), object.get()) != eOk)
        return OdDbObjectPtr();
      exact =
          record->bitsLeft(OdDbDwgFiler::RecordPart::kData) == 0 &&
          (!record->stringStream() || record->bitsLeft(OdDbDwgFiler::RecordPart::kStrings) == 0) &&
          record->bitsLeft(OdDbDwgFiler::RecordPart::kReferences) < 8;
      return object;
    } catch (const OdError& error) {
      if (!asThread || error.code() != eWrongObjectType)
        return OdDbObjectPtr();
      if (!m_readsOthers) {
        if (deferred)
          *deferred = true;
        return OdDbObjectPtr();
      }
    }
  }
  return OdDbObjectPtr();
}

void OdDwgClassListRebuild::gather(const std::vector<std::pair<OdUInt64, OdUInt64>>& records) {
  OdRxClass* const dictionaryClass = OdDbDictionary::classDescriptor();
  OdRxClass* const blockClass = OdDbBlockTableRecord::classDescriptor();
  OdRxClass* const viewportRecordClass = OdDbViewportTableRecord::classDescriptor();
  OdRxClass* const viewportClass = OdDbViewport::classDescriptor();
  // From 2004 on the blocks list their entities: known when every record reads a type of the
  // class list and every block record reads whole.
  const bool entityLists = m_controller.dwgVersion() >= OdDb::kAC1018;
  bool undamaged = true;
  std::vector<std::pair<OdUInt64, OdUInt64>> blocks;
  enum : OdUInt8 { kNotLooked, kLooked, kWithoutClass };
  std::array<OdUInt8, kFirstClassType> looked{};
  std::array<OdRxClass*, kFirstClassType> fixedClasses{};
  for (const auto& [handle, offset] : records) {
    OdUInt64 owner = 0;
    const OdUInt32 type = typeAt(offset, &owner);
    if (type > m_highestNumber) {
      undamaged = false;
      continue;
    }
    if (type >= kFirstClassType) {
      TypeRecords& ofType = m_recordsOfType[type];
      ++ofType.count;
      if (ofType.first.size() < kSampledRecords)
        ofType.first.emplace_back(handle, offset);
      if (owner)
        m_evidence->addOwner(handle, owner);
      m_evidence->addClassRecord(handle);
      continue;
    }
    // The class of a fixed type, looked up once.
    if (looked[type] == kNotLooked) {
      looked[type] = kLooked;
      try {
        fixedClasses[type] = m_controller.classForType(type);
      } catch (const OdError&) {
        looked[type] = kWithoutClass;
      }
    }
    if (looked[type] == kWithoutClass) {
      undamaged = false;
      continue;
    }
    OdRxClass* const fixed = fixedClasses[type];
    if (fixed != dictionaryClass && (fixed != blockClass || !entityLists) &&
        fixed != viewportRecordClass && fixed != viewportClass)
      continue;
    // The blocks' entity lists are read when a rule asks for them.
    if (fixed == blockClass) {
      blocks.emplace_back(handle, offset);
      continue;
    }
    bool exact = false;
    const OdDbObjectPtr object = readAs(offset, fixed, exact);
    // A damaged record tells nothing.
    if (!exact)
      continue;
    if (const auto* viewport = dynamic_cast<const OdDbViewportTableRecord*>(object.get())) {
      m_evidence->addSun(OdUInt64(viewport->sunId().getHandle()));
    } else if (const auto* entity = dynamic_cast<const OdDbViewport*>(object.get())) {
      m_evidence->addSun(OdUInt64(entity->sunId().getHandle()));
    } else if (const auto* dictionary = dynamic_cast<const OdDbDictionary*>(object.get())) {
      if (dictionary->ownerId().isNull())
        m_evidence->addRootDictionary(handle);
      for (OdDbDictionaryIteratorPtr entry = dictionary->newEntryIterator(); !entry->isDone();
           entry->advance())
        m_evidence->addFiling(OdUInt64(entry->entryId().getHandle()), handle, entry->entryName());
    }
  }
  if (!entityLists || !undamaged)
    return;
  m_evidence->setEntityListReader([this,
                                   blocks = std::move(blocks)](std::vector<OdUInt64>& listed) {
    bool whole = true;
    for (const auto& [handle, offset] : blocks) {
      bool exact = false;
      const OdDbObjectPtr block = readAs(offset, OdDbBlockTableRecord::classDescriptor(), exact);
      // A damaged block record leaves the lists unknown.
      if (!exact) {
        whole = false;
        continue;
      }
      OdEntityContainer* entities =
          OdDbBlockTableRecordImpl::getImpl(block.get())->entityContainer();
      for (auto at = entities->begin(); !entities->isDone(at); entities->moveForward(at))
        listed.push_back(OdUInt64(entities->at(at).getHandle()));
    }
    return whole;
  });
}

OdDwgClassListRebuild::Judgement OdDwgClassListRebuild::judge(OdUInt32 type,
                                                              const OdString& className,
                                                              bool isEntity, OdRxClass* readBy) {
  Judgement judgement;
  const auto found = m_recordsOfType.find(type);
  if (found == m_recordsOfType.end()) {
    judgement.read = judgement.exact = judgement.readSome = judgement.exactSome = true;
    return judgement;
  }
  std::vector<OdDbObjectPtr> read;
  judgement.read = judgement.exact = readBy != nullptr;
  for (const auto& [handle, offset] : found->second.first) {
    bool exact = false;
    bool deferred = false;
    read.push_back(readBy ? readAs(offset, readBy, exact, &deferred) : OdDbObjectPtr());
    const bool readOne = !read.back().isNull() || deferred;
    judgement.read = judgement.read && readOne;
    judgement.readSome = judgement.readSome || readOne;
    judgement.exact = judgement.exact && exact;
    judgement.exactSome = judgement.exactSome || exact;
    judgement.deferredSome = judgement.deferredSome || deferred;
  }
  std::vector<OdDwgClassEvidence::Sample> samples;
  judgement.contradictsEach = !read.empty();
  for (std::size_t i = 0; i < read.size(); ++i) {
    samples.push_back({found->second.first[i].first, read[i].get()});
    judgement.contradictsEach =
        judgement.contradictsEach &&
        m_evidence->confirms(className, isEntity, {samples.back()}) == Verdict::kFails;
  }
  judgement.verdict = m_evidence->confirms(className, isEntity, samples);
  return judgement;
}

bool OdDwgClassListRebuild::verdictByHandles(OdUInt32 type, const OdString& className,
                                             bool isEntity, Verdict& verdict) const {
  if (OdDwgClassEvidence::looksAtObjects(className))
    return false;
  verdict = Verdict::kUnknown;
  const auto found = m_recordsOfType.find(type);
  if (found == m_recordsOfType.end())
    return true;
  std::vector<OdDwgClassEvidence::Sample> samples;
  for (const auto& [handle, offset] : found->second.first)
    samples.push_back({handle, nullptr});
  verdict = m_evidence->confirms(className, isEntity, samples);
  return true;
}

bool OdDwgClassListRebuild::readsExactly(OdUInt32 type, OdRxClass* readBy) {
  const auto found = m_recordsOfType.find(type);
  if (found == m_recordsOfType.end())
    return true;
  if (!readBy)
    return false;
  for (const auto& [handle, offset] : found->second.first) {
    bool exact = false;
    readAs(offset, readBy, exact);
    if (!exact)
      return false;
  }
  return true;
}

bool OdDwgClassListRebuild::bearsOut(OdUInt32 type, const OdString& className, bool isEntity,
                                     OdRxClass* readBy) {
  Verdict verdict = Verdict::kUnknown;
  if (!verdictByHandles(type, className, isEntity, verdict))
    return judge(type, className, isEntity, readBy).bearsOut(readBy != nullptr);
  if (verdict != Verdict::kUnknown)
    return verdict == Verdict::kHolds;
  return readBy && readsExactly(type, readBy);
}

Verdict OdDwgClassListRebuild::verdictOf(OdUInt32 type, const OdString& className, bool isEntity,
                                         OdRxClass* readBy) {
  Verdict verdict = Verdict::kUnknown;
  if (verdictByHandles(type, className, isEntity, verdict))
    return verdict;
  return judge(type, className, isEntity, readBy).verdict;
}

void OdDwgClassListRebuild::run(const std::vector<OdDwgClassEntry>& read, bool whole) {
  m_whole = whole;
  m_readCount = read.size();
  // How each record read fares: whether it may stand (it numbers on from 500 when the section is
  // damaged, its number and name are new, a damaged section names it plainly) and how the
  // objects of its number bear it out.
  struct Fare {
    bool plausible = false;
    // A damaged section's record whose name no class has, registered or known: its name is taken
    // for damaged, and its number rebuilt.
    bool nameless = false;
    OdRxClass* known = nullptr;
    bool judged = false;
    Judgement judgement;
  };
  std::vector<Fare> fares(read.size());
  std::set<OdUInt32> numbers;
  std::set<OdString> names;
  for (std::size_t i = 0; i < read.size(); ++i) {
    const OdDwgClassEntry& record = read[i];
    const OdUInt32 number = OdUInt32(record.number);
    Fare& fare = fares[i];
    fare.plausible = number >= kFirstClassType && number <= kLastClassType &&
                     !record.className.isEmpty() && numbers.insert(number).second &&
                     names.insert(record.className).second &&
                     (whole || (number == kFirstClassType + i && isPlainName(record.className) &&
                                isPlainName(record.dxfName) && isPlainName(record.appName)));
    if (!fare.plausible) {
      if (!whole)
        break;
      continue;
    }
    fare.known = registeredClass(record.className);
    if (!whole && !fare.known && !knownClassOf(record.className)) {
      fare.nameless = true;
      continue;
    }
    fare.judged = fare.known || OdDwgClassEvidence::hasFilingRule(record.className);
    if (!fare.judged)
      continue;
    // Records that the drawing keeps where it keeps the class's objects bear it out, whatever
    // its reader makes of them: no trial read decides more of them.
    Verdict verdict = Verdict::kUnknown;
    if (m_recordsOfType.count(number) &&
        verdictByHandles(number, record.className, record.isEntity, verdict) &&
        verdict == Verdict::kHolds)
      fare.judgement.verdict = verdict;
    else
      fare.judgement = judge(number, record.className, record.isEntity, fare.known);
  }
  // Whether the objects of the record's number bear its class out, and whether its number holds
  // objects at all.
  const auto placed = [&](std::size_t i) {
    const Judgement& judgement = fares[i].judgement;
    return fares[i].judged && m_recordsOfType.count(OdUInt32(read[i].number)) != 0 &&
           judgement.bearsOut(fares[i].known);
  };
  // Whether the objects of the record's number contradict its class. A whole section may list a
  // class of damaged records: it is contradicted where the evidence contradicts each of several
  // records; where it contradicts a lone record, none reads as the class or its reader fits none
  // of them, only when a class the section names for a number its objects do not bear out is
  // borne out by them.
  const auto contradicted = [&](std::size_t i) {
    const Fare& fare = fares[i];
    const Judgement& judgement = fare.judgement;
    if (!fare.judged)
      return false;
    const OdUInt32 number = OdUInt32(read[i].number);
    if (!whole) {
      return judgement.verdict == Verdict::kFails ||
             (fare.known && !judgement.exact && judgement.verdict != Verdict::kHolds);
    }
    const bool confirmed = judgement.verdict == Verdict::kHolds;
    const bool misfit = fare.known && judgement.readerFitsNone();
    if (!judgement.contradictsEach && !misfit && (!fare.known || judgement.readSome || confirmed))
      return false;
    const auto found = m_recordsOfType.find(number);
    if (judgement.contradictsEach && found != m_recordsOfType.end() &&
        found->second.first.size() > 1)
      return true;
    for (std::size_t k = 0; k < read.size(); ++k) {
      if (k == i || !fares[k].plausible || !fares[k].judged || placed(k))
        continue;
      if (bearsOut(number, read[k].className, read[k].isEntity, fares[k].known))
        return true;
    }
    return false;
  };

  std::vector<OdDwgClassEntry> rejected;
  // The numbers kept whose objects do not bear their class out, and those whose objects only its
  // reader bears out (nothing the drawing tells of them confirms it).
  std::vector<OdUInt32> unplaced;
  std::vector<OdUInt32> unconfirmed;
  for (std::size_t i = 0; i < read.size(); ++i) {
    const OdDwgClassEntry& record = read[i];
    if (fares[i].nameless) {
      append(m_nameless, named(record, OdUInt32(record.number)));
      continue;
    }
    if (!fares[i].plausible || contradicted(i)) {
      if (whole) {
        rejected.push_back(record);
        append(m_rejected, named(record, OdUInt32(record.number)));
        continue;
      }
      // The records from the damage on name classes their numbers may have lost: they are
      // offered to the numbers of the objects, as records not kept are.
      for (std::size_t k = i; k < read.size(); ++k) {
        if (isPlainName(read[k].className) && !m_named.count(read[k].className))
          rejected.push_back(read[k]);
      }
      break;
    }
    OdDwgClassEntry& kept = m_entries[OdUInt32(record.number)];
    kept = record;
    // A damaged section's record of a known class takes the class's DXF name, which the damage
    // may have changed.
    if (!whole) {
      if (const OdDwgKnownClass* known = knownClassOf(record.className))
        kept.dxfName = known->dxfName;
    }
    m_named.insert(record.className);
    if (!placed(i))
      unplaced.push_back(OdUInt32(record.number));
    else if (fares[i].judgement.verdict != Verdict::kHolds)
      unconfirmed.push_back(OdUInt32(record.number));
  }

  // Where two records traded their names, the objects of a number kept for a class they do not
  // bear out may confirm the class of a record not kept, or of another such number: that class
  // takes the number, and the class it held joins those not kept, or goes to the other number
  // when nothing there contradicts it. A number whose class only its reader bears out trades
  // with one whose objects contradict its class when what the drawing tells of the records of
  // each confirms the other's class (images that name their definitions under a wipeout's number,
  // records that name none under an image's, which may be images that lost them).
  std::size_t swapped = 0;
  // The classes that may be confirmed: registered, or filed where the drawing keeps them.
  const auto confirmable = [](const OdDwgClassEntry& entry) {
    return registeredClass(entry.className) || OdDwgClassEvidence::hasFilingRule(entry.className);
  };
  std::vector<OdUInt32> movable;
  for (const OdUInt32 number : unplaced) {
    if (confirmable(m_entries[number]))
      movable.push_back(number);
  }
  std::vector<bool> rejectedConfirmable;
  for (const OdDwgClassEntry& record : rejected)
    rejectedConfirmable.push_back(confirmable(record));
  for (const OdUInt32 number : unplaced) {
    if (!m_recordsOfType.count(number))
      continue;
    // A registered class that reads the records exactly, or one whose objects the drawing files
    // where the records stand; either confirmed.
    const auto confirmsHere = [&](const OdDwgClassEntry& entry) {
      if (entry.className == m_entries[number].className)
        return false;
      return bearsOut(number, entry.className, entry.isEntity, registeredClass(entry.className));
    };
    const auto take = [&](OdDwgClassEntry entry) {
      entry.number = OdInt32(number);
      m_named.insert(entry.className);
      m_entries[number] = entry;
      ++swapped;
    };
    const OdDwgClassEntry held = m_entries[number];
    // The held class and the one at the other number trade numbers (a copy of that one: its place
    // is overwritten).
    const auto trade = [&](OdUInt32 other, OdDwgClassEntry swappedIn) {
      append(m_rejected, named(held, number));
      append(m_rejected, named(swappedIn, other));
      OdDwgClassEntry movedOut = held;
      movedOut.number = OdInt32(other);
      m_entries[other] = movedOut;
      take(swappedIn);
      ++swapped;
    };
    bool moved = false;
    for (auto other = rejected.begin(); other != rejected.end() && !moved; ++other) {
      if (!rejectedConfirmable[std::size_t(other - rejected.begin())] ||
          m_named.count(other->className) || !confirmsHere(*other))
        continue;
      append(m_rejected, named(held, number));
      m_named.erase(held.className);
      take(*other);
      *other = held;
      rejectedConfirmable[std::size_t(other - rejected.begin())] = confirmable(held);
      moved = true;
    }
    for (auto other = movable.begin(); other != movable.end() && !moved; ++other) {
      if (*other == number || !confirmsHere(m_entries[*other]))
        continue;
      OdRxClass* heldClass = registeredClass(held.className);
      const Judgement there = judge(*other, held.className, held.isEntity, heldClass);
      if (there.verdict == Verdict::kFails || (heldClass && !there.read))
        continue;
      trade(*other, m_entries[*other]);
      moved = true;
    }
    if (moved)
      continue;
    OdRxClass* heldClass = registeredClass(held.className);
    if (verdictOf(number, held.className, held.isEntity, heldClass) != Verdict::kFails)
      continue;
    for (auto other = unconfirmed.begin(); other != unconfirmed.end(); ++other) {
      const OdDwgClassEntry swappedIn = m_entries[*other];
      OdRxClass* otherClass = registeredClass(swappedIn.className);
      if (verdictOf(number, swappedIn.className, swappedIn.isEntity, otherClass) !=
              Verdict::kHolds ||
          verdictOf(*other, held.className, held.isEntity, heldClass) != Verdict::kHolds)
        continue;
      trade(*other, swappedIn);
      unconfirmed.erase(other);
      break;
    }
  }
  m_kept = m_entries.size() - swapped;
  m_changed = !whole || !rejected.empty() || swapped != 0;
  for (const auto& [type, records] : m_recordsOfType) {
    if (m_entries.count(type))
      continue;
    m_changed = true;
    if (std::none_of(read.begin(), read.end(), [&](const OdDwgClassEntry& record) {
          return OdUInt32(OdUInt16(record.number)) == type;
        })) {
      OdString number;
      number.format(u"%u", unsigned(type));
      append(m_withoutRecord, number);
    }
    if (!takeIdleClass(type, rejected))
      rebuildType(type, records, rejected);
  }
  if (!whole)
    fillNumbersWithoutObjects(read);
}

void OdDwgClassListRebuild::fillNumbersWithoutObjects(const std::vector<OdDwgClassEntry>& read) {
  // The gaps below the highest entry, which the list would fill with its first class.
  const OdUInt32 highest = m_entries.empty() ? 0 : m_entries.rbegin()->first;
  for (std::size_t place = 0; place < read.size(); ++place) {
    const OdUInt32 number = kFirstClassType + OdUInt32(place);
    if (number >= highest)
      break;
    if (m_entries.count(number))
      continue;
    const OdDwgClassEntry& record = read[place];
    OdDwgClassEntry entry;
    const OdDwgKnownClass* known = knownClassOf(record.className);
    // The wrappers of proxies among them, which no trial read judges.
    const bool registered = !record.className.isEmpty() &&
                            !odrxGetClassDictionary()->getByKey(record.className).isNull();
    if (!m_named.count(record.className) && (known || registered)) {
      entry = known ? entryOf(*known, number) : record;
      m_named.insert(entry.className);
    } else {
      entry.className.format(u"UnknownClass%u", unsigned(number));
      entry.dxfName.format(u"UNKNOWN_CLASS_%u", unsigned(number));
      entry.appName = u"Unknown";
      entry.proxyFlags = kUnknownClassProxyFlags;
    }
    entry.number = OdInt32(number);
    m_entries[number] = entry;
    append(m_withoutObjects, named(entry, number));
  }
}

bool OdDwgClassListRebuild::takeIdleClass(OdUInt32 type,
                                          const std::vector<OdDwgClassEntry>& rejected) {
  for (auto idle = m_entries.begin(); idle != m_entries.end(); ++idle) {
    const OdUInt32 number = idle->first;
    const OdDwgClassEntry entry = idle->second;
    OdRxClass* objectClass = registeredClass(entry.className);
    if (m_recordsOfType.count(number) ||
        (!objectClass && !OdDwgClassEvidence::hasFilingRule(entry.className)))
      continue;
    // Only what the drawing tells of the records moves a class: a reader that reads them
    // exactly may read records of several classes.
    if (verdictOf(type, entry.className, entry.isEntity, objectClass) != Verdict::kHolds)
      continue;
    // The record not kept for the type number goes to the number the class leaves, which holds
    // no objects.
    const auto held = std::find_if(rejected.begin(), rejected.end(), [&](const auto& record) {
      return OdUInt32(OdUInt16(record.number)) == type && !m_named.count(record.className);
    });
    append(m_rejected, named(entry, number));
    if (held != rejected.end()) {
      idle->second = *held;
      idle->second.number = OdInt32(number);
      m_named.insert(held->className);
    } else {
      m_entries.erase(idle);
    }
    m_entries[type] = entry;
    m_entries[type].number = OdInt32(type);
    ++m_rebuiltCount;
    append(m_rebuilt, named(entry, type));
    return true;
  }
  return false;
}

void OdDwgClassListRebuild::rebuildType(OdUInt32 type, const TypeRecords& records,
                                        const std::vector<OdDwgClassEntry>& rejected) {
  std::vector<OdDwgClassEntry> confirmed;
  // A class the section names under another number that reads the records exactly, unless the
  // evidence contradicts it.
  for (const OdDwgClassEntry& record : rejected) {
    if (m_named.count(record.className) || record.className.isEmpty())
      continue;
    if (bearsOut(type, record.className, record.isEntity, registeredClass(record.className)))
      confirmed.push_back(record);
  }
  // A known class whose reader reads them exactly and that the evidence confirms, else one whose
  // objects the drawing files where the records stand.
  std::size_t knownCount = 0;
  const OdDwgKnownClass* known = oddwgKnownClasses(knownCount);
  for (int pass = 0; pass < 2 && confirmed.empty(); ++pass) {
    for (std::size_t i = 0; i < knownCount; ++i) {
      const OdString className(known[i].className);
      if (m_named.count(className))
        continue;
      OdRxClass* objectClass = pass == 0 ? registeredClass(className) : nullptr;
      if (pass == 0 ? !objectClass : !OdDwgClassEvidence::hasFilingRule(className))
        continue;
      // The verdict first: the records are read only where it holds, or depends on them.
      Verdict verdict = Verdict::kUnknown;
      bool holds = false;
      if (verdictByHandles(type, className, known[i].isEntity, verdict)) {
        holds = verdict == Verdict::kHolds && (pass == 1 || readsExactly(type, objectClass));
      } else {
        const Judgement judgement = judge(type, className, known[i].isEntity, objectClass);
        holds = (pass == 1 || judgement.exact) && judgement.verdict == Verdict::kHolds;
      }
      if (holds)
        confirmed.push_back(entryOf(known[i], type));
    }
  }
  // Files before 2004 list no entities of their blocks, which would confirm an entity class:
  // there the one known class whose reader reads the records exactly, unless contradicted.
  if (confirmed.empty() && m_controller.dwgVersion() < OdDb::kAC1018) {
    for (std::size_t i = 0; i < knownCount; ++i) {
      const OdString className(known[i].className);
      OdRxClass* objectClass = m_named.count(className) ? nullptr : registeredClass(className);
      if (!objectClass)
        continue;
      Verdict verdict = Verdict::kUnknown;
      bool fits = false;
      if (verdictByHandles(type, className, known[i].isEntity, verdict)) {
        fits = verdict != Verdict::kFails && readsExactly(type, objectClass);
      } else {
        const Judgement judgement = judge(type, className, known[i].isEntity, objectClass);
        fits = judgement.exact && judgement.verdict != Verdict::kFails;
      }
      if (fits)
        confirmed.push_back(entryOf(known[i], type));
    }
    if (confirmed.size() > 1)
      confirmed.clear();
  }
  // Of several, the standard class of the number.
  const std::size_t standard = type - kFirstClassType;
  if (confirmed.size() > 1 && standard < kOdDwgStandardClassCount) {
    const OdString standardName(known[standard].className);
    const auto own =
        std::find_if(confirmed.begin(), confirmed.end(),
                     [&](const OdDwgClassEntry& entry) { return entry.className == standardName; });
    if (own != confirmed.end())
      confirmed = {*own};
  }

  if (confirmed.size() == 1) {
    OdDwgClassEntry entry = confirmed.front();
    entry.number = OdInt32(type);
    m_named.insert(entry.className);
    m_entries[type] = entry;
    ++m_rebuiltCount;
    append(m_rebuilt, named(entry, type));
    return;
  }
  OdDwgClassEntry entry;
  entry.number = OdInt32(type);
  // An entity class when a block lists a record of the number.
  for (const auto& [handle, offset] : records.first)
    entry.isEntity = entry.isEntity || m_evidence->isBlockEntity(handle) == Verdict::kHolds;
  entry.className.format(u"UnknownClass%u", unsigned(type));
  entry.dxfName.format(u"UNKNOWN_CLASS_%u", unsigned(type));
  entry.appName = u"Unknown";
  entry.proxyFlags = kUnknownClassProxyFlags;
  m_entries[type] = entry;
  OdString text;
  text.format(records.count == 1 ? u"%u (%u object:" : u"%u (%u objects:", unsigned(type),
              unsigned(records.count));
  for (const auto& [handle, offset] : records.first)
    text += OdString(u" ") + OdDbHandle(handle).toHexString();
  if (records.count > records.first.size())
    text += OdString(u" ...");
  for (std::size_t i = 0; i < confirmed.size(); ++i)
    text += OdString(i == 0 ? u"; read as " : u" or ") + confirmed[i].className;
  append(m_unknown, text + OdString(u")"));
}

OdString OdDwgClassListRebuild::detail() const {
  OdString text;
  if (m_whole) {
    text.format(u"%u of %u class entries read kept", unsigned(m_kept), unsigned(m_readCount));
    if (!m_rejected.isEmpty())
      text += OdString(u"; the objects of their numbers contradict ") + m_rejected;
  } else {
    text.format(u"%u class entries read before the damage kept", unsigned(m_kept));
    if (!m_nameless.isEmpty())
      text += OdString(u"; entries whose names no class has not kept: ") + m_nameless;
  }
  OdString rebuilt;
  rebuilt.format(u"; %u rebuilt from the records of their objects", unsigned(m_rebuiltCount));
  text += rebuilt;
  if (!m_rebuilt.isEmpty())
    text += OdString(u": ") + m_rebuilt;
  if (!m_unknown.isEmpty())
    text += OdString(u"; type numbers kept as proxies of an unknown class: ") + m_unknown;
  if (!m_withoutObjects.isEmpty())
    text += OdString(u"; numbers of no object's type given the class the entry at their place "
                     u"names, or an unknown one (proxies that name them may be of another "
                     u"class): ") +
            m_withoutObjects;
  return text;
}

OdString OdDwgClassListRebuild::mismatch() const {
  OdString text;
  if (!m_rejected.isEmpty())
    text = OdString(u"the objects of their numbers contradict ") + m_rejected;
  if (!m_rebuilt.isEmpty())
    text += OdString(text.isEmpty() ? u"" : u"; ") + OdString(u"the objects bear out ") + m_rebuilt;
  if (!m_withoutRecord.isEmpty())
    text += OdString(text.isEmpty() ? u"" : u"; ") +
            OdString(u"type numbers of objects without a class entry: ") + m_withoutRecord;
  return text;
}
