/*
 * Declares the storage behind the selection set and the iterator that walks it. The set pairs a
 * map for lookup by id with an array for order, and both must hold the same ids. The iterator
 * keeps a pointer to the set together with its own copy of the ids.
 */
#pragma once
// The implementations of the database selection set and its iterator.

#include "display/bridge/selection/OdDbSelectionSet.h"

#include <map>

class OdDbSelectionSetImpl : public OdDbSelectionSet {
public:
  // What is stored for one id. An empty path list means that the entity was picked as a whole.
  struct Member {
    OdDbSelectionMethodPtr method;
    OdArray<OdDbSubentityPath> paths;
  };

  static OdRxObjectPtr pseudoConstructor();
  // Called by OdDbSelectionSet::createObject right after construction; until then the database is
  // null.
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }

  OdDbDatabase* database() const override { return m_pDatabase; }
  OdDbSelectionSetIteratorPtr newIterator() const override;
  OdUInt32 numEntities() const override { return OdUInt32(m_members.size()); }
  OdDbObjectIdArray objectIdArray() const override { return m_order; }
  void append(const OdDbObjectId& id, const OdDbSelectionMethod* method) override;
  void append(const OdDbObjectIdArray& ids, const OdDbSelectionMethod* method) override;
  void append(const OdDbSubentityPath& path, const OdDbSelectionMethod* method) override;
  void append(const OdSelectionSet* other) override;
  void remove(const OdDbObjectId& id) override;
  void remove(const OdDbObjectIdArray& ids) override;
  void remove(const OdDbSubentityPath& path) override;
  void remove(const OdSelectionSet* other) override;
  bool isMember(const OdDbObjectId& id) const override;
  bool isMember(const OdDbSubentityPath& path) const override;
  OdDbSelectionMethodPtr method(const OdDbObjectId& id) const override;
  OdUInt32 subentCount(const OdDbObjectId& id) const override;
  bool getSubentity(const OdDbObjectId& id, OdUInt32 index, OdDbSubentityPath& path) const override;
  void clear() override;

private:
  OdDbDatabase* m_pDatabase = nullptr;
  // Sorted by id, not by the order of adding, so it cannot serve for walking the set.
  std::map<OdDbObjectId, Member> m_members;
  // The keys of m_members in the order they were added, each once.
  OdDbObjectIdArray m_order;
};

class OdDbSelectionSetIteratorImpl : public OdDbSelectionSetIterator {
public:
  // Walks the set's members as they are now.
  void setSet(const OdDbSelectionSetImpl* set);

  OdDbSelectionMethodPtr method() const override;
  bool done() const override { return m_position >= m_end; }
  bool next() override;
  OdUInt32 subentCount() const override;
  bool getSubentity(OdUInt32 index, OdDbSubentityPath& path) const override;
  OdDbObjectId objectId() const override;

  static OdRxObjectPtr pseudoConstructor();

private:
  OdSmartPtr<OdDbSelectionSetImpl> m_pSet;
  // The ids as they were when setSet ran; methods and paths are still read from m_pSet.
  OdDbObjectIdArray m_ids;
  OdUInt32 m_position = 0;
  // The length of m_ids; a position equal to it means done.
  OdUInt32 m_end = 0;
};
