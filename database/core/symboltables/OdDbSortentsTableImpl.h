#pragma once
// The data of a draw-order table. The entity index (entity to sort handle, in ascending entity
// handle) and the block id are what is filed; the handle index (sort handle to the entities that
// carry it, in the order they were given it) is derived from the entity index, and the draw-order
// array (every entity of the block with the key it sits at) from the block and the two indexes.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbSortentsTable.h"

#include <map>
#include <vector>

class OdDbSortentsTableImpl : public OdDbObjectImpl {
public:
  using Element = OdDbSortedEntitiesIterator::Element;

  // Entities ordered by their own handle, as unsigned 64-bit values.
  struct HandleLess {
    bool operator()(const OdDbObjectId& a, const OdDbObjectId& b) const {
      const OdUInt64 left = a.getHandle();
      const OdUInt64 right = b.getHandle();
      return left != right ? left < right : a < b;
    }
  };

  static OdDbSortentsTableImpl* getImpl(const OdDbSortentsTable* table) {
    return static_cast<OdDbSortentsTableImpl*>(OdDbObjectImpl::getImpl(table));
  }

  // The block's complete order, built from its entities (erased ones included) and the indexes
  // when the array is empty. OdError_WithId when the block does not open.
  void rebuildDrawOrder();
  // When the indexes are stale: every element of the array whose key differs from its entity's
  // own handle gives that entity the key as sort handle; then they are valid.
  void syncIndexesFromArray();
  // Gives the entity the sort handle (replacing one it had).
  void setSortHandle(OdUInt64 sortHandle, const OdDbObjectId& entityId);
  // Empties the array; the next use builds it again. The indexes are brought up to date first.
  void dropDrawOrder();
  // Empties both indexes and flags them stale, so that they are derived from the array.
  void invalidateIndexes();
  // The entity's key: its sort handle, else its own handle.
  OdUInt64 keyOf(const OdDbObjectId& entityId) const;
  // Index of the first element not ordered before {key, null id}.
  OdUInt32 lowerBound(OdUInt64 key) const;
  // The block id as the table holds it, refreshed from the owners when it names no object.
  OdDbObjectId ownerBlockId();
  void audit(OdDbSortentsTable* table, OdAuditInfo* auditInfo);

  std::map<OdDbObjectId, OdUInt64, HandleLess> m_entityIndex;
  std::map<OdUInt64, std::vector<OdDbObjectId>> m_handleIndex;
  bool m_indexesValid = false;
  OdArray<Element> m_drawOrder;
  OdDbObjectId m_blockId;
};
