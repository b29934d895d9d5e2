#pragma once
// The context data of one object, per context collection: OdDbContextDataSubManager lists the
// entries of one collection in the order they were added, each the id of the stored object (null
// while the data live in memory only) and the in-memory data, matched to a context by the unique
// identifier of the data's own context. OdDbObjectContextDataManager keeps one sub-manager per
// collection name and mirrors them below the owner's extension dictionary, in the entry
// "AcDbContextDataManager" (one dictionary per collection, the data under anonymous keys).

#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectParts.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

struct OdDbContextDataEntry {
  OdDbObjectId id;
  OdDbObjectContextDataPtr data;
};

class OdDbContextDataSubManager {
public:
  explicit OdDbContextDataSubManager(const OdString& collectionName)
      : m_collectionName(collectionName) {}

  const OdString& collectionName() const { return m_collectionName; }
  OdUInt32 contextCount() const { return OdUInt32(m_entries.size()); }
  // The index of the first entry whose data's context has the unique identifier; entries without
  // data or context are passed over. -1 when none matches.
  OdInt32 indexOfContext(OdIntPtr uniqueIdentifier) const;
  // The same for the context's identifier; -1 for a null context.
  OdInt32 findIndex(const OdDbObjectContext* context) const;
  bool hasContext(const OdDbObjectContext* context) const;
  // The data of the context, or null.
  OdDbObjectContextDataPtr getContextData(const OdDbObjectContext* context) const;
  // The data of the first entry marked default, or null.
  OdDbObjectContextDataPtr getDefaultContextData() const;
  // The data and stored id of the index-th entry (null past the count).
  OdDbObjectContextDataPtr dataAt(OdUInt32 index) const;
  OdDbObjectId idAt(OdUInt32 index) const;
  // The identifier of the scale the index-th entry's data belong to (its scale id as an
  // integer); 0 without one.
  OdIntPtr contextIdAt(OdUInt32 index) const;

  // Appends an entry; no check for an entry of the same context. A stored object is entered as
  // its id and an in-memory clone of it (nothing when it has no context; 63 when the clone is no
  // context data); data in memory only are entered themselves. Null adds nothing.
  void addContextData(OdDbObjectContextData* data);
  // 26 when no entry matches; else erases the stored object, drops the entry and, when it was the
  // default, makes the first remaining entry the default.
  OdResult removeContextData(const OdDbObjectContext* context);
  // 26 when no entry matches; else the matching entries become default and the others not.
  OdResult setDefaultContext(const OdDbObjectContext* context);
  // all: every stored object is erased and the list emptied. Not all: the stored objects of the
  // entries not default are erased, and the list keeps only the (last) default entry.
  void removeAllContextData(bool all);

  const OdDbObjectId& subDictionaryId() const { return m_subDictionaryId; }
  void setSubDictionaryId(const OdDbObjectId& id) { m_subDictionaryId = id; }
  std::vector<OdDbContextDataEntry>& entries() { return m_entries; }
  const std::vector<OdDbContextDataEntry>& entries() const { return m_entries; }

private:
  OdString m_collectionName;
  OdDbObjectId m_subDictionaryId;
  std::vector<OdDbContextDataEntry> m_entries;
};

class OdDbObjectContextDataManager : public OdDbContextDataManager {
public:
  OdDbObjectContextDataManager();
  ~OdDbObjectContextDataManager() override;

  // Saves the data of a resident owner (see saveToExtensionDictionary).
  OdResult objectChanged(OdDbObject* object) override;
  OdDbContextDataSubManager* findSubManager(const OdString& collectionName) override;
  // Takes the sub-manager; 27 (and deletes it) when one of its collection is held already, 5 for
  // null.
  OdResult addSubManager(OdDbContextDataSubManager* subManager) override;
  void writeContextData(OdDbDwgFiler* filer) const override;
  void readContextData(OdDbDwgFiler* filer, OdDbObject* owner,
                       OdDbContextDataFactory factory) override;
  void loadIfPending(OdDbObject* owner) override;

  // Mirrors the in-memory data in the owner's extension dictionary: new entries are stored as
  // clones under anonymous keys, stored ones take the in-memory values. 138 for an owner not in
  // a database; nothing without sub-managers. Undo is suspended meanwhile.
  OdResult saveToExtensionDictionary(OdDbObject* owner);
  // Builds or finds the dictionary tree and forgets the ids of entries whose stored object is
  // erased, unopenable or owned elsewhere.
  void createDictionaries(OdDbObject* owner);
  // Replaces the in-memory entries of every collection found below the owner's extension
  // dictionary with clones of the stored objects; stored objects that are no context data (or
  // whose context cannot be resolved) are removed from their dictionary, proxies stay.
  void loadFromExtensionDictionary(OdDbObject* owner);

  const OdDbObjectId& dictionaryId() const { return m_dictionaryId; }
  OdUInt32 subManagerCount() const { return OdUInt32(m_subManagers.size()); }

private:
  std::map<OdString, std::unique_ptr<OdDbContextDataSubManager>> m_subManagers;
  OdDbObjectId m_dictionaryId;
  // The stored collections read in: what loadFromExtensionDictionary does after its flag.
  void loadStored(OdDbObject* owner);

  // Whether the stored data may still have to be loaded: until the first load, save, filer read
  // or sub-manager added. Threads of a regeneration test it at once; it is cleared once the load
  // is done.
  std::atomic<bool> m_loadPending{true};
  // The manager's own load is in progress on the thread that holds the load lock.
  bool m_loading = false;
};
