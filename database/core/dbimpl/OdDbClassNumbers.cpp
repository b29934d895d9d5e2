// Class numbers of filing and the progress a filer controller reports.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/containers/RxDictionaryImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"
#include "runtime/system/RxDynamicLinker.h"

#include <utility>
#include <vector>

namespace {

// A class's number is this base plus its position in the database's class dictionary, so whatever
// shifts positions also changes numbers.
constexpr OdUInt32 kFirstClassNumber = 500;
constexpr OdUInt32 kLastClassNumber = 0xFFFF;

// One test covers both a dictionary not yet set and one of another type, as dynamic_cast gives
// null for either.
OdRxClassesDictionaryImpl* classesOf(OdDbDatabase* database) {
  auto* classes = dynamic_cast<OdRxClassesDictionaryImpl*>(
      OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get());
  if (!classes)
    throw OdError(eNotInitializedYet);
  return classes;
}

// A name already present keeps its stored entry; objectClass is not put in its place. Moving to
// the end changes the position, and with it the class number.
void addOrMove(OdRxClassesDictionaryImpl* classes, OdRxClass* objectClass, bool moveToEnd) {
  const OdString name = objectClass->name();
  if (!classes->hasKey(name))
    classes->putByKey(name, objectClass);
  else if (moveToEnd)
    classes->moveToEnd(name);
}

} // namespace

void oddbAddClass(OdDbDatabase* database, OdRxClass* objectClass, bool moveToEnd) {
  addOrMove(classesOf(database), objectClass, moveToEnd);
}

// Pads the dictionary so that a new class lands on the wanted number. With two entries and number
// 503, 503 > 502 adds one copy, and the class then takes position 3, which is 500 + 3.
void oddbAddClassAt(OdDbDatabase* database, OdInt32 classNumber, OdRxClass* objectClass) {
  OdRxClassesDictionaryImpl* classes = classesOf(database);
  // A negative number turns into a very large unsigned one and is caught by the upper limit below.
  const auto number = static_cast<OdUInt32>(classNumber);
  // A number no class could be given comes from a damaged file: refused before any padding.
  if (number > kLastClassNumber)
    throw OdError_InvalidIndex();
  while (number > classes->itemCount() + kFirstClassNumber)
    classes->appendCopyOfFirst();
  addOrMove(classes, objectClass, /*moveToEnd=*/true);
}

// Removes the padding entries by building a new dictionary from the real ones in their old order.
// Entries behind a removed copy move up, so class numbers obtained earlier no longer hold.
void oddbDropClassCopies(OdDbDatabase* database) {
  OdRxClassesDictionaryImpl* classes = classesOf(database);
  const OdUInt32 count = classes->itemCount();
  std::vector<std::pair<OdString, OdRxObjectPtr>> own;
  for (OdUInt32 id = 0; id < count; ++id) {
    OdRxObjectPtr entry = classes->getById(id);
    const OdString key = classes->keyOf(id);
    // A copy's key names the entry of its class elsewhere.
    if (!entry.isNull() && classes->idOf(key) == id)
      own.emplace_back(key, std::move(entry));
  }
  // Nothing to drop: the dictionary object and all positions remain as they were.
  if (own.size() == count)
    return;
  const OdRxDictionaryPtr kept =
      OdRxObjectImpl<OdRxClassesDictionaryImpl, OdRxDictionary>::createObject();
  for (const auto& [key, entry] : own)
    kept->putByKey(key, entry.get());
  // Replaces the dictionary object, so a pointer taken from the database before this call no
  // longer leads to its current classes.
  OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary = kept;
}

// The class must have been added to the database beforehand; an unknown name throws instead of
// being added here.
OdUInt16 OdDbFilerController::classNumber(const OdRxClass* objectClass) const {
  if (!m_pDatabase)
    throw OdError(eNoDatabase);
  const OdRxDictionary* classes =
      OdDbDatabaseImpl::getImpl(m_pDatabase)->m_pClassesDictionary.get();
  const OdUInt32 position = classes->idOf(objectClass->name());
  if (position == OdRxDictionary::kNoId)
    throw OdError(eInvalidKey);
  return static_cast<OdUInt16>(kFirstClassNumber + position);
}

// Prefers the class registered at run time over the record, loading the module the record names if
// necessary. It does not return null for a valid record: when nothing is found, the record itself
// comes back.
OdRxClass* OdDbFilerController::registeredClassOf(OdRxClass* record) {
  const OdRxDictionaryPtr registered = odrxGetClassDictionary();
  const OdString className = record->name();
  OdRxClass* found = dynamic_cast<OdRxClass*>(registered->getByKey(className).get());
  if (found)
    return found;
  // "\"Module|x\"": the module is the text before the first '|', quotes dropped.
  OdString module = record->applicationName();
  while (!module.isEmpty() && module.wideChars()[0] == u'"')
    module = module.midPart(1);
  const int bar = module.findChar(u'|');
  if (bar >= 0)
    module = module.midPart(0, bar);
  // Runs after the cut at the bar, because a closing quote before it, as in "\"Module\"|x",
  // becomes the last character only then.
  while (!module.isEmpty() && module.wideChars()[module.length() - 1] == u'"')
    module = module.midPart(0, module.length() - 1);
  if (!module.isEmpty()) {
    if (OdRxDynamicLinker* linker = odrxGetDynamicLinker()) {
      try {
        // Loading may register the class as a side effect, so the same lookup is repeated; a
        // module that loads without registering it leaves `found` null.
        if (!linker->loadModule(module, true).isNull())
          found = dynamic_cast<OdRxClass*>(registered->getByKey(className).get());
      } catch (const OdError&) {
        // A module that fails to start leaves the class to the proxies.
      }
    }
  }
  return found ? found : record;
}

// Returns the class that was looked up, which may differ from the record passed in. An entry
// already in the dictionary keeps its position and number.
OdRxClass* OdDbFilerController::addClass(OdRxClass* record) {
  OdRxClass* stored = registeredClassOf(record);
  oddbAddClass(m_pDatabase, stored, false);
  return stored;
}

// A meter still held from an earlier start is reused. Without one, and with no services to supply
// one, progress is silently left out.
void OdDbFilerController::startProgress(OdDbDatabase* database, const OdString& text) {
  if (!m_pProgressMeter && database && database->appServices())
    m_pProgressMeter = database->appServices()->newProgressMeter();
  if (!m_pProgressMeter)
    return;
  m_pProgressMeter->start(text);
  // The limit is the number of the database's stubs at this moment; it is not adjusted here if
  // more are added later.
  m_pProgressMeter->setLimit(static_cast<OdInt32>(database->stubCount()));
}

void OdDbFilerController::stopProgress() {
  if (!m_pProgressMeter)
    return;
  OdDbHostAppProgressMeter* meter = m_pProgressMeter;
  // Cleared before the meter is stopped, so a call coming back here from stop() finds no meter and
  // does not release it twice.
  m_pProgressMeter = nullptr;
  meter->stop();
  if (m_pDatabase && m_pDatabase->appServices())
    m_pDatabase->appServices()->releaseProgressMeter(meter);
}

// The default host has no meter, which makes startProgress and stopProgress do nothing; a host
// that overrides this should override the release as well.
OdDbHostAppProgressMeter* OdDbHostAppServices::newProgressMeter() {
  return nullptr;
}

void OdDbHostAppServices::releaseProgressMeter(OdDbHostAppProgressMeter*) {}
