/*
 * Keeps an object's context-dependent data in memory, in one sub-manager per context collection,
 * and moves it between memory, the dictionaries below the owner's extension dictionary and a DWG
 * filer. Entries pair a data object in memory with the id of its stored counterpart; edits stay in
 * memory until a save clones or copies them into the stored objects. Stored data is loaded on
 * first use through loadIfPending, and adding a sub-manager, saving or reading from a filer
 * cancels that pending load, because memory then holds the valid state. The filer routines must
 * agree field by field, and data is tied to its context there by name, while lookups in memory go
 * by the context's unique identifier.
 */
#include "database/core/contexts/OdDbContextDataSubManager.h"

#include "database/core/contexts/OdDbScaleList.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <mutex>

namespace {

// Key in the owner's extension dictionary. The dictionary under it has one sub-dictionary per
// collection name, and those hold the stored data objects.
const OdChar kManagerEntry[] = u"AcDbContextDataManager";

// The context of the entry's data; null without data or context.
OdDbObjectContextPtr contextOf(const OdDbContextDataEntry& entry) {
  return entry.data.isNull() ? OdDbObjectContextPtr() : entry.data->context();
}

// Erased objects are opened as well and then left alone, so an entry whose stored object is
// already gone can be dropped like any other.
void eraseStored(const OdDbObjectId& id) {
  if (id.isNull())
    return;
  if (const OdDbObjectPtr stored = id.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true)) {
    if (!stored->isErased())
      stored->erase(true);
  }
}

// The dictionary under the key in `parent`, open for write; made and stored when missing.
OdDbDictionaryPtr openOrAddDictionary(OdDbDictionary* parent, const OdString& key) {
  const OdDbObjectPtr existing = parent->getEntryId(key).openObjectOrNull(OdDb::kForWrite);
  // A missing entry and an object of another class are treated alike: both lead to a new
  // dictionary under the key.
  if (const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(existing.get()))
    return dictionary;
  const OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
  // The dictionary has to be entered before it is returned, because createDictionaries reads its
  // object id right away.
  parent->setEntry(key, dictionary.get());
  return dictionary;
}

} // namespace

// Contexts are compared by identifier, not by address or name, so a different context object for
// the same scale finds the same data. Entries without data or context are passed over, and the
// first match wins.
OdInt32 OdDbContextDataSubManager::indexOfContext(OdIntPtr uniqueIdentifier) const {
  for (std::size_t index = 0; index < m_entries.size(); ++index) {
    const OdDbObjectContextPtr context = contextOf(m_entries[index]);
    if (!context.isNull() && context->uniqueIdentifier() == uniqueIdentifier)
      return OdInt32(index);
  }
  return -1;
}

// Answers -1 for a null context too; setDefaultContext and removeContextData rely on this check
// before they use the context or the index.
OdInt32 OdDbContextDataSubManager::findIndex(const OdDbObjectContext* context) const {
  return context ? indexOfContext(context->uniqueIdentifier()) : -1;
}

bool OdDbContextDataSubManager::hasContext(const OdDbObjectContext* context) const {
  return findIndex(context) >= 0;
}

OdDbObjectContextDataPtr
OdDbContextDataSubManager::getContextData(const OdDbObjectContext* context) const {
  const OdInt32 index = findIndex(context);
  return index < 0 ? OdDbObjectContextDataPtr() : m_entries[std::size_t(index)].data;
}

OdDbObjectContextDataPtr OdDbContextDataSubManager::getDefaultContextData() const {
  for (const OdDbContextDataEntry& entry : m_entries) {
    if (!entry.data.isNull() && entry.data->isDefaultContext())
      return entry.data;
  }
  return OdDbObjectContextDataPtr();
}

// The index follows the order in which entries were added; past the end the answer is null, which
// contextIdAt turns into 0.
OdDbObjectContextDataPtr OdDbContextDataSubManager::dataAt(OdUInt32 index) const {
  return index < m_entries.size() ? m_entries[index].data : OdDbObjectContextDataPtr();
}

OdDbObjectId OdDbContextDataSubManager::idAt(OdUInt32 index) const {
  return index < m_entries.size() ? m_entries[index].id : OdDbObjectId();
}

// Works for annotation-scale data alone: the address of the scale id's stub as an integer, and 0
// for data of another class.
OdIntPtr OdDbContextDataSubManager::contextIdAt(OdUInt32 index) const {
  const OdDbAnnotScaleObjectContextDataPtr data =
      OdDbAnnotScaleObjectContextData::cast(dataAt(index).get());
  return data.isNull() ? 0 : reinterpret_cast<OdIntPtr>(data->annotationScaleId().stub());
}

// Data without an object id is held itself, with a null stored id. Data that is already a database
// object is cloned, so that changes in memory do not reach the stored object before a save. No
// entry of the same context is looked for: a second one would be appended while lookups go on
// finding the first, so check hasContext beforehand.
void OdDbContextDataSubManager::addContextData(OdDbObjectContextData* data) {
  if (!data)
    return;
  const OdDbObjectId storedId = OdDbObjectImpl::getImpl(data)->m_id;
  if (storedId.isNull()) {
    m_entries.push_back({OdDbObjectId(), OdDbObjectContextDataPtr(data)});
    return;
  }
  // Stored data without a context is ignored, since no lookup could find it.
  const OdDbObjectContextPtr context = data->context();
  if (context.isNull())
    return;
  const OdRxObjectPtr copy = data->cloneObject();
  const OdDbObjectContextDataPtr clone = OdDbObjectContextData::cast(copy.get());
  if (clone.isNull())
    throw OdError_NotThatKindOfClass(copy.isNull() ? nullptr : copy->getRxClass(),
                                     OdDbObjectContextData::classDescriptor());
  // The clone gets the source's context explicitly, as every lookup by context depends on it.
  clone->setContext(context.get());
  m_entries.push_back({storedId, clone});
}

OdResult OdDbContextDataSubManager::removeContextData(const OdDbObjectContext* context) {
  const OdInt32 index = findIndex(context);
  if (index < 0)
    return eKeyNotFound;
  const auto position = m_entries.begin() + index;
  // Read before the erase, which invalidates the position. The data cannot be null here, because
  // findIndex matches just entries that have data and a context.
  const bool wasDefault = position->data->isDefaultContext();
  eraseStored(position->id);
  m_entries.erase(position);
  // Hands the default flag on to the new first entry. With entries A (default), B and C, removing
  // A makes B the default; removing B leaves A as it is.
  if (wasDefault && !m_entries.empty() && !m_entries.front().data.isNull())
    m_entries.front().data->setIsDefaultContext(true);
  return eOk;
}

// The context is looked up before any flag changes, so an unknown one leaves the present default
// in place.
OdResult OdDbContextDataSubManager::setDefaultContext(const OdDbObjectContext* context) {
  if (findIndex(context) < 0)
    return eKeyNotFound;
  const OdIntPtr identifier = context->uniqueIdentifier();
  for (OdDbContextDataEntry& entry : m_entries) {
    const OdDbObjectContextPtr own = contextOf(entry);
    // Sets the flag on matching entries and clears it on the others, including data that has no
    // context.
    if (!entry.data.isNull())
      entry.data->setIsDefaultContext(!own.isNull() && own->uniqueIdentifier() == identifier);
  }
  return eOk;
}

// With `all` false the default entry survives together with its stored object, and the stored
// objects of entries not flagged as default are erased.
void OdDbContextDataSubManager::removeAllContextData(bool all) {
  if (all) {
    for (const OdDbContextDataEntry& entry : m_entries)
      eraseStored(entry.id);
    m_entries.clear();
    return;
  }
  // The entry count stands for "no default found". With three entries and the default at index 1,
  // kept becomes 1 and the stored objects of 0 and 2 are erased; without a default it stays 3 and
  // the list is emptied.
  std::size_t kept = m_entries.size();
  for (std::size_t index = 0; index < m_entries.size(); ++index) {
    const OdDbContextDataEntry& entry = m_entries[index];
    if (!entry.data.isNull() && entry.data->isDefaultContext())
      kept = index;
    else
      eraseStored(entry.id);
  }
  if (kept == m_entries.size()) {
    m_entries.clear();
    return;
  }
  // Copied out first, because clearing the vector destroys the element.
  OdDbContextDataEntry defaultEntry = m_entries[kept];
  m_entries.clear();
  m_entries.push_back(defaultEntry);
}

// Takes ownership even though it refuses: the sub-manager is deleted, so the caller must not use
// the pointer afterwards.
OdResult OdDbContextDataManager::addSubManager(OdDbContextDataSubManager* subManager) {
  delete subManager;
  return eNotImplementedYet;
}

OdDbObjectContextDataManager::OdDbObjectContextDataManager() = default;

OdDbObjectContextDataManager::~OdDbObjectContextDataManager() = default;

// An object without an id is not in a database yet and has nowhere to save to; that counts as
// success here, where the save itself would answer eObjectNotInDatabase.
OdResult OdDbObjectContextDataManager::objectChanged(OdDbObject* object) {
  if (!object || OdDbObjectImpl::getImpl(object)->m_id.isNull())
    return eOk;
  return saveToExtensionDictionary(object);
}

OdDbContextDataSubManager*
OdDbObjectContextDataManager::findSubManager(const OdString& collectionName) {
  const auto found = m_subManagers.find(collectionName);
  return found == m_subManagers.end() ? nullptr : found->second.get();
}

// Owns the sub-manager from the call on: for a duplicate collection name it is destroyed before
// eDuplicateKey is returned.
OdResult OdDbObjectContextDataManager::addSubManager(OdDbContextDataSubManager* subManager) {
  if (!subManager)
    return eInvalidInput;
  std::unique_ptr<OdDbContextDataSubManager> owned(subManager);
  // From here on the collections in memory count, and loadIfPending no longer reads the stored
  // ones.
  m_loadPending = false;
  if (m_subManagers.count(subManager->collectionName()) != 0)
    return eDuplicateKey;
  const OdString name = subManager->collectionName();
  m_subManagers.emplace(name, std::move(owned));
  return eOk;
}

void OdDbObjectContextDataManager::loadIfPending(OdDbObject* owner) {
  // The acquire load pairs with the release store at the end of a load: a thread that sees the
  // flag cleared also sees the finished collections and needs no lock.
  if (!owner || !m_loadPending.load(std::memory_order_acquire))
    return;
  OdDbObjectImpl* ownerImpl = OdDbObjectImpl::getImpl(owner);
  // While the file is read the stored objects may not be there yet: the load waits for the first
  // use after it.
  if (const OdDbDatabaseImpl* databaseImpl = ownerImpl->databaseImpl();
      databaseImpl && !databaseImpl->m_pFilerController.isNull())
    return;
  // Without an id or an extension dictionary nothing can be stored, so the question is settled
  // without taking the lock.
  if (ownerImpl->m_id.isNull() || ownerImpl->extensionDictionary().isNull()) {
    m_loadPending.store(false, std::memory_order_release);
    return;
  }
  // Threads of a regeneration load the data of one entity at once (a block's entity under several
  // inserts), and loads write the database's scale list: one lock for every load, and the flag is
  // cleared only once the collections are in.
  static std::recursive_mutex loadLock;
  const std::lock_guard<std::recursive_mutex> lock(loadLock);
  // Checked again under the lock, since another thread may have finished the load during the wait.
  // m_loading stops the same thread from starting a second load inside the first, which the
  // recursive mutex would let through.
  if (m_loading || !m_loadPending.load(std::memory_order_relaxed))
    return;
  // Runs on exceptions as well, so a load that throws is not tried again. It is destroyed before
  // the lock guard, so both flags change while the lock is still held.
  struct Done {
    OdDbObjectContextDataManager& manager;
    ~Done() {
      manager.m_loading = false;
      manager.m_loadPending.store(false, std::memory_order_release);
    }
  } done{*this};
  m_loading = true;
  // Collections already in memory take precedence over the stored ones.
  if (m_subManagers.empty())
    loadStored(owner);
}

OdResult OdDbObjectContextDataManager::saveToExtensionDictionary(OdDbObject* owner) {
  if (m_subManagers.empty())
    return eOk;
  OdDbObjectImpl* ownerImpl = OdDbObjectImpl::getImpl(owner);
  OdDbDatabase* database = ownerImpl->m_id.isNull() ? nullptr : ownerImpl->database();
  if (!database)
    return eObjectNotInDatabase;
  // The save makes the stored objects follow memory, so a later load must not replace what is in
  // memory.
  m_loadPending = false;
  if (m_dictionaryId.isErased())
    createDictionaries(owner);
  for (auto& [name, subManager] : m_subManagers) {
    for (OdDbContextDataEntry& entry : subManager->entries()) {
      if (entry.data.isNull())
        continue;
      if (entry.id.isErased()) {
        // A clone goes into the dictionary, so the data in memory remains a separate object and
        // its later edits wait for the next save.
        const OdRxObjectPtr copy = entry.data->cloneObject();
        const OdDbObjectPtr clone = OdDbObject::cast(copy.get());
        if (clone.isNull())
          throw OdError_NotThatKindOfClass(copy.isNull() ? nullptr : copy->getRxClass(),
                                           OdDbObject::classDescriptor());
        OdDbDictionaryPtr subDictionary =
            OdDbDictionary::cast(subManager->subDictionaryId().openObjectOrNull(OdDb::kForWrite));
        // A collection whose sub-dictionary cannot be opened gets a new one under its own name in
        // the manager dictionary.
        if (subDictionary.isNull()) {
          const OdDbDictionaryPtr managerDictionary =
              OdDbDictionary::castChecked(m_dictionaryId.openObjectOrThrow(OdDb::kForWrite).get());
          subDictionary = OdDbDictionary::createObject();
          subManager->setSubDictionaryId(managerDictionary->setEntry(name, subDictionary.get()));
        }
        // Entries all go in under the same key "*", so the returned id is the link to the stored
        // object; the next save copies into it.
        entry.id = subDictionary->setEntry(OdString(u"*"), clone.get());
        continue;
      }
      const OdDbObjectPtr stored = entry.id.openObjectOrNull(OdDb::kForWrite);
      // Fields are copied between objects of exactly the same class; a stored object of another
      // class is left as it is.
      if (!stored.isNull() && stored->getRxClass() == entry.data->getRxClass())
        stored->copyFromObject(entry.data.get());
    }
  }
  return eOk;
}

// Builds the chain from the extension dictionary through the manager dictionary to one
// sub-dictionary per collection, reusing what exists. The extension dictionary must come first, as
// its id is read right after.
void OdDbObjectContextDataManager::createDictionaries(OdDbObject* owner) {
  owner->createExtensionDictionary();
  const OdDbDictionaryPtr extension =
      OdDbDictionary::castChecked(OdDbObjectImpl::getImpl(owner)
                                      ->extensionDictionary()
                                      .openObjectOrThrow(OdDb::kForWrite)
                                      .get());
  const OdDbDictionaryPtr managerDictionary =
      openOrAddDictionary(extension.get(), OdString(kManagerEntry));
  m_dictionaryId = managerDictionary->objectId();
  for (auto& [name, subManager] : m_subManagers) {
    const OdDbDictionaryPtr subDictionary = openOrAddDictionary(managerDictionary.get(), name);
    const OdDbObjectId subDictionaryId = subDictionary->objectId();
    subManager->setSubDictionaryId(subDictionaryId);
    for (OdDbContextDataEntry& entry : subManager->entries()) {
      const OdDbObjectPtr stored = entry.id.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
      // An entry keeps its id just when the stored object is alive and owned by this
      // sub-dictionary. Otherwise the id is reset, so that saving does not write into an object
      // that belongs to another dictionary.
      if (stored.isNull() || stored->isErased() || stored->ownerId() != subDictionaryId)
        entry.id = OdDbObjectId();
    }
  }
}

// Loads at once and, unlike loadIfPending, also when sub-managers exist: those with a stored
// dictionary get their entries replaced, the others keep theirs.
void OdDbObjectContextDataManager::loadFromExtensionDictionary(OdDbObject* owner) {
  m_loadPending = false;
  loadStored(owner);
}

void OdDbObjectContextDataManager::loadStored(OdDbObject* owner) {
  OdDbObjectImpl* ownerImpl = OdDbObjectImpl::getImpl(owner);
  const OdDbObjectPtr extensionObject = ownerImpl->extensionDictionary().openObjectOrNull();
  const OdDbDictionaryPtr extension = OdDbDictionary::cast(extensionObject.get());
  if (extension.isNull())
    return;
  m_dictionaryId = extension->getEntryId(OdString(kManagerEntry));
  if (m_dictionaryId.isNull())
    return;
  const OdDbDictionaryPtr managerDictionary =
      OdDbDictionary::cast(m_dictionaryId.openObjectOrNull().get());
  if (managerDictionary.isNull())
    return;
  // The scale collections are matched to the scale list before any data is asked for its context.
  // The order matters, because data that answers no context is removed from its dictionary below.
  if (OdDbDatabase* database = ownerImpl->database())
    odDbSyncScaleCollections(database->getScaleListDictionaryId(/*createIfNotFound=*/true));
  for (OdDbDictionaryIteratorPtr item = managerDictionary->newEntryIterator(); !item->atEnd();
       item->advance()) {
    const OdString name = item->entryName();
    OdDbContextDataSubManager* subManager = findSubManager(name);
    if (subManager) {
      // Emptied first, so that a repeated load does not add the same data twice.
      subManager->entries().clear();
    } else {
      subManager = new OdDbContextDataSubManager(name);
      m_subManagers.emplace(name, std::unique_ptr<OdDbContextDataSubManager>(subManager));
    }
    subManager->setSubDictionaryId(item->entryId());
    const OdDbDictionaryPtr subDictionary =
        OdDbDictionary::castChecked(item->entryId().openObjectOrThrow().get());
    // Ids are collected during the iteration and removed after it, so the dictionary does not
    // change under its iterator.
    OdDbObjectIdArray dropped;
    for (OdDbDictionaryIteratorPtr stored = subDictionary->newEntryIterator(); !stored->atEnd();
         stored->advance()) {
      const OdDbObjectPtr object = stored->entryId().openObjectOrNull();
      if (object.isNull())
        continue;
      // A proxy keeps data of a class that cannot be read yet: it stays for the next save.
      if (OdDbObjectImpl::getImpl(object.get())->isProxy())
        continue;
      const OdDbObjectContextDataPtr data = OdDbObjectContextData::cast(object.get());
      if (!data.isNull() && !data->context().isNull())
        subManager->addContextData(data.get());
      else
        dropped.append(stored->entryId());
    }
    if (!dropped.isEmpty()) {
      // The dictionary was opened for read and is upgraded just when something has to go, so an
      // ordinary load does not write to it.
      subDictionary->upgradeToWrite();
      for (const OdDbObjectId& id : dropped)
        subDictionary->removeEntryById(id);
    }
  }
}

// Writes the manager dictionary id and a collection count, then per collection its name,
// sub-dictionary id and entry count, then per entry the context name, stored id and data fields.
// readContextData consumes exactly this order, so change both together.
void OdDbObjectContextDataManager::writeContextData(OdDbDwgFiler* filer) const {
  filer->writeHardPointerId(m_dictionaryId);
  // A collection the filer's database does not have cannot be read back: it is left out.
  const OdDbDatabase* database = filer->database();
  const OdDbObjectContextManagerPtr contexts =
      database ? const_cast<OdDbDatabase*>(database)->objectContextManager()
               : OdDbObjectContextManagerPtr();
  // Gathered beforehand because the count precedes the records and must leave out skipped
  // collections. Without a database there is nothing to check against, and every collection is
  // written.
  std::vector<const OdDbContextDataSubManager*> written;
  for (const auto& [name, subManager] : m_subManagers) {
    if (!database || (!contexts.isNull() && contexts->getContextCollection(name)))
      written.push_back(subManager.get());
  }
  filer->writeInt32(OdInt32(written.size()));
  for (const OdDbContextDataSubManager* subManager : written) {
    filer->writeString(subManager->collectionName());
    filer->writeHardPointerId(subManager->subDictionaryId());
    // Entries without data or context cannot be read back into theirs.
    std::vector<std::pair<const OdDbContextDataEntry*, OdDbObjectContextPtr>> entries;
    for (const OdDbContextDataEntry& entry : subManager->entries()) {
      if (OdDbObjectContextPtr context = contextOf(entry))
        entries.emplace_back(&entry, context);
    }
    filer->writeInt32(OdInt32(entries.size()));
    for (const auto& [entry, context] : entries) {
      filer->writeString(context->getName());
      filer->writeHardPointerId(entry->id);
      entry->data->writeContextDwgFields(filer);
    }
  }
}

// Rebuilds the sub-managers from the layout of writeContextData. The factory makes an empty data
// object for the owner and a context, which then reads its own fields.
void OdDbObjectContextDataManager::readContextData(OdDbDwgFiler* filer, OdDbObject* owner,
                                                   OdDbContextDataFactory factory) {
  m_loadPending = false;
  // A copy must not point at the source's stored objects. The ids are still read, to keep the
  // filer in step, but the sub-dictionary and entry ids become null and the manager dictionary id
  // stays unchanged.
  const bool copy = filer->filerType() == OdDb::kCopyFiler;
  const OdDbObjectId dictionaryId = filer->readHardPointerId();
  if (!copy)
    m_dictionaryId = dictionaryId;
  OdDbDatabase* database = filer->database();
  if (!database && owner)
    database = OdDbObjectImpl::getImpl(owner)->database();
  const OdDbObjectContextManagerPtr contexts =
      database ? database->objectContextManager() : OdDbObjectContextManagerPtr();
  // Each record holds at least a name, an id and a count.
  const OdUInt32 records = filer->checkedCount(filer->readInt32(), 8);
  for (OdUInt32 record = 0; record < records; ++record) {
    const OdString name = filer->readString();
    OdDbContextDataSubManager* subManager = findSubManager(name);
    if (subManager) {
      subManager->entries().clear();
    } else {
      subManager = new OdDbContextDataSubManager(name);
      m_subManagers.emplace(name, std::unique_ptr<OdDbContextDataSubManager>(subManager));
    }
    const OdDbObjectId subDictionaryId = filer->readHardPointerId();
    subManager->setSubDictionaryId(copy ? OdDbObjectId() : subDictionaryId);
    const OdUInt32 count = filer->checkedCount(filer->readInt32(), 8);
    // The in-memory filers of one process write only collections that are there to read.
    OdDbObjectContextCollection* collection =
        contexts.isNull() ? nullptr : contexts->getContextCollection(name);
    // An empty record passes without a collection or factory; one with entries needs both, as the
    // loop below uses them unchecked.
    if (count != 0 && (!collection || !factory))
      throw OdError(eInvalidInput);
    std::vector<OdDbContextDataEntry>& entries = subManager->entries();
    // The list is empty at this point, so these are fresh entries. If a later step throws, those
    // not reached have null data, which the other methods pass over.
    entries.resize(count);
    for (OdDbContextDataEntry& entry : entries) {
      const OdString contextName = filer->readString();
      const OdDbObjectId id = filer->readHardPointerId();
      entry.id = copy ? OdDbObjectId() : id;
      OdDbObjectContextPtr context = collection->getContext(contextName);
      // A name the collection does not know falls back to the current context, so the entry's
      // fields can still be read and the filer stays in step.
      if (context.isNull())
        context = collection->currentContext(owner);
      if (context.isNull())
        throw OdError(eInvalidInput);
      const OdDbObjectContextDataPtr data = factory(owner, *context);
      if (data.isNull())
        throw OdError(eInvalidInput);
      data->readContextDwgFields(filer);
      entry.data = data;
    }
  }
}
