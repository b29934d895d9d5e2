#pragma once
// OdDbSortentsTable ("AcDbSortentsTable", DXF "SORTENTSTABLE"): the draw order of a block's
// entities, kept in the block record's extension dictionary under "ACAD_SORTENTS". It stores
// pairs of an entity and a sort handle: an entity with a pair is drawn at the place its sort handle
// takes among all handles, an entity without one at the place of its own handle. Handles compare
// as unsigned 64-bit values; at an equal key the entity sitting at its own handle comes first,
// then the entities given that key in the order they were given it.
//
// OdDbSortedEntitiesIterator walks a block in that order. It keeps its own share of the table's
// draw-order array, so that a change of the order while it is live leaves it walking the order it
// started with.

#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbBlockTableRecord;
class OdDbSortentsTableImpl;

class OdDbSortentsTable : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSortentsTable);

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass();
  static void unregisterClass();

  // Read gate. The block record that the table orders: the owner of the table's owning dictionary
  // (cached). OdError_WithId when the owner does not open, OdError_NotThatKindOfClass when it is
  // no dictionary.
  OdDbObjectId ownerBlockId() const;
  // Read gate. The block's entities that are not erased, in drawing order.
  void collectDrawOrder(OdDbObjectIdArray& ids) const;
  // Read gate. Reorders the ids by their keys (sort handle, else own handle); ids with equal keys
  // come out in no defined order.
  void sortIdsByDrawOrder(OdDbObjectIdArray& ids) const;
  // Write gate. The entities keep the places they hold together in the drawing order but fill
  // them in the order of the array. OdError 26, with nothing changed, for an id that is not in the
  // block's drawing order.
  void reorderEntities(const OdDbObjectIdArray& ids);
  // Read gate. The entity's sort handle; false when it has none.
  bool getSortHandle(const OdDbObjectId& entityId, OdDbHandle& sortHandle) const;
  // Read gate. The table's pairs in ascending entity handle.
  void getPairs(OdDbObjectIdArray& entityIds, OdArray<OdDbHandle>& sortHandles) const;

  // DWG: the count, the block id (soft pointer), then {sort handle, entity id (soft pointer)} in
  // ascending entity handle. Clone filers get no pairs: a cloned table starts empty.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // DXF: marker "AcDbSortentsTable", 330 the block id, then 331 entity and 5 sort handle pairs.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // The object base's audit, then the table's: its block, and runs of equal keys, which the fix
  // mode spreads over the following handles.
  void audit(OdAuditInfo* auditInfo) override;

protected:
  explicit OdDbSortentsTable(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
  friend class OdDbSortedEntitiesIterator;
};
using OdDbSortentsTablePtr = OdSmartPtr<OdDbSortentsTable>;

// Over a block's entities in the order of its draw-order table.
class OdDbSortedEntitiesIterator : public OdDbObjectIterator {
public:
  // Started with the flags. OdError 28 when started backward over an empty drawing order.
  static OdDbObjectIteratorPtr createObject(const OdDbSortentsTable* table,
                                            const OdDbBlockTableRecord* block, bool atBeginning,
                                            bool skipErased);

  // Takes the table's current order when the iterator holds none.
  void start(bool atBeginning, bool skipErased) override;
  bool done() const override;
  OdDbObjectId objectId() const override;
  // Null when done or when it does not open; OdError_NotThatKindOfClass for an object that is
  // not an entity.
  OdSmartPtr<OdDbObject> entity(OdDb::OpenMode mode, bool openErasedEntity) override;
  void step(bool forward, bool skipErased) override;
  bool seek(const OdDbObject* entity) override;
  // The null id: the first element. Else the first element whose key is not below the id's key;
  // then skips with the stored flags. Always true.
  bool seek(const OdDbObjectId& id) override;
  // Takes the table's current order when the iterator holds none, stores the flags, then seeks.
  void restartAtId(const OdDbObjectId& id, bool forward, bool skipErased);

  OdRxClass* getRxClass() const override { return OdDbObjectIterator::classDescriptor(); }
  OdRxObjectPtr cloneObject() const override;

  struct Element {
    OdUInt64 key = 0;
    OdDbObjectId id;
  };

protected:
  OdDbSortedEntitiesIterator() = default;

private:
  void takeOrder();
  void skip(bool forward, bool skipErased);

  OdDbSortentsTablePtr m_pTable;
  OdArray<Element> m_order;
  // Index into m_order; -1 before the first element.
  OdInt64 m_position = 0;
  bool m_bForward = true;
  bool m_bSkipErased = true;
};
