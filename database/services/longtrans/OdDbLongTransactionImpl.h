#pragma once
// The data of a long transaction and the steps of check-out, abort and check-in that change it.

#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/services/longtrans/OdDbLongTransaction.h"

#include <map>

class OdDbLongTransactionImpl : public OdDbObjectImpl {
public:
  using WorkSet = std::map<OdDbObjectId, OdUInt8>;

  static OdDbLongTransactionImpl* getImpl(const OdDbLongTransaction* transaction) {
    return static_cast<OdDbLongTransactionImpl*>(OdDbObjectImpl::getImpl(transaction));
  }

  // Write access with a class-specific undo record forced even when the object was recorded in
  // this step, then, while undo is recorded, opcode 2 (check-out) with the origin's database.
  void recordCheckOutUndo(OdDbLongTransaction* transaction);
  // The same with opcode 0 (check-in), followed by the id mapping.
  void recordCheckInUndo(OdDbLongTransaction* transaction);
  // At the end of check-out: the edited block reference moves to a new locked layer named after
  // its own ("<layer>-RefEdit<n>", the first n free), and the sources of the primary clones are
  // hidden. A null id keeps no reference.
  void lockEditedReference(const OdDbObjectId& blockRefId);
  // The sources of the primary clones that were visible at check-out become visible again.
  void showSources();
  // The edited reference goes back to its layer; the RefEdit layer it was on is erased.
  void restoreEditedReference();
  // Erases the work-set objects not flagged removed (nor added, with `keepAdded`).
  void eraseWorkSet(bool keepAdded);
  // The work-set flags of the id; 0 when it is not in the work set.
  OdUInt8 flagsOf(const OdDbObjectId& id) const;
  bool hasFlags(const OdDbObjectId& id, OdUInt8 flags) const { return (flagsOf(id) & flags) != 0; }

  OdInt32 m_cloneKind = 0;
  OdDbObjectId m_originBlockId;
  OdDbObjectId m_destinationBlockId;
  OdDbObjectId m_editedBlockRefId;
  OdDbObjectId m_savedLayerId;
  WorkSet m_workSet;
  OdDbIdMappingPtr m_idMap;

private:
  // Opens the source of every primary clone and sets its visibility.
  void setSourcesVisible(bool visible, bool skipWasInvisible);
  void recordUndo(OdDbLongTransaction* transaction, OdInt16 opcode, bool withMap);
};
