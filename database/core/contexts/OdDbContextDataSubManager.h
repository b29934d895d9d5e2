#pragma once
// The context data of one object, per context collection: OdDbContextDataSubManager lists the
// (context, data) pairs of one collection in the order they were added, matched by the
// context's unique identifier; OdDbObjectContextDataManager keeps one sub-manager per
// collection name. The data objects are the object's context data (the entities' classes);
// the sub-manager holds a reference to each.

#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectParts.h"

#include <memory>
#include <vector>

class OdDbContextDataSubManager {
public:
  explicit OdDbContextDataSubManager(const OdString& collectionName)
      : m_collectionName(collectionName) {}

  const OdString& collectionName() const { return m_collectionName; }
  OdUInt32 contextCount() const { return OdUInt32(m_items.size()); }
  // The index of the first pair of the context's unique identifier; pairs without data are
  // passed over. -1 when none matches.
  OdInt32 indexOfContext(OdIntPtr uniqueIdentifier) const;
  bool hasContext(const OdDbObjectContext* context) const;
  // The data of the context, or null.
  OdDbObjectPtr getContextData(const OdDbObjectContext* context) const;
  // The data of the index-th pair (no check beyond the count: null past it).
  OdDbObjectPtr dataAt(OdUInt32 index) const;
  OdIntPtr contextIdAt(OdUInt32 index) const;
  // Adds the pair, or replaces the data of a context held already.
  void addContextData(const OdDbObjectContext* context, OdDbObject* data);
  // The same by the context's unique identifier.
  void addContextData(OdIntPtr contextId, OdDbObject* data);
  // false when the context is not held.
  bool removeContextData(const OdDbObjectContext* context);

private:
  struct Item {
    OdIntPtr contextId;
    OdDbObjectPtr data;
  };
  OdString m_collectionName;
  std::vector<Item> m_items;
};

class OdDbObjectContextDataManager : public OdDbContextDataManager {
public:
  OdResult objectChanged(OdDbObject* object) override;
  OdDbContextDataSubManager* findSubManager(const OdString& collectionName) override;
  // Takes the sub-manager; 5 for null or for a collection held already.
  OdResult addSubManager(OdDbContextDataSubManager* subManager) override;

private:
  std::vector<std::unique_ptr<OdDbContextDataSubManager>> m_subManagers;
};
