#pragma once
// The long transaction object: the record of one in-place edit of objects of another block
// (possibly of another drawing), from check-out to check-in or abort. It holds the two blocks, the
// id mapping of the clone and the work set, the objects of the edit with a flag byte each. It
// reaches no drawing file: only undo filers file its data.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbLongTransWorkSetIterator;

class OdDbLongTransaction : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbLongTransaction)
  OD_DB_UNREAD_DXF_FIELDS(OdDbObject)

public:
  // Work-set flags.
  enum WorkSetFlags : OdUInt8 {
    kPrimary = 0x01,      // a clone of a requested object, or a secondary object
    kRemoved = 0x02,      // removed from the work set
    kSecondary = 0x04,    // requested after the separator: taken as it is, not cloned
    kAdded = 0x08,        // added after check-out (no source object)
    kWasInvisible = 0x20, // the clone was invisible at check-out: its source stays invisible
  };
  // Where the objects came from: the destination's own database, an xref database loaded for
  // it, or any other database.
  enum CloneKind : OdInt32 { kSameDb = 0, kXrefDb = 1, kUnrelatedDb = 2 };

  // Read gate (61) on each.
  OdDbObjectId destinationBlock() const;
  OdDbObjectId originBlock() const;
  OdInt32 type() const;
  // Whether the id is in the work set; without `includeRemoved` an entry flagged removed, or an
  // erased id, is not.
  bool isInWorkSet(const OdDbObjectId& id, bool includeRemoved = false) const;
  // An iterator over the work set, started by restart with the same arguments.
  OdSmartPtr<OdDbLongTransWorkSetIterator> newWorkSetIterator(bool includeRemoved = false,
                                                              bool includeUnflagged = false) const;

  // Erasing releases the id mapping.
  OdResult handleErase(bool erasing) override;
  // The object fields; the rest only for undo filers: the work-set size, each id (soft pointer)
  // with its flags, the four ids and the clone kind. File filers read the object as a proxy.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // The long transaction's own records (opcodes 0 to 3, check-in and check-out with their
  // inverses); other classes' records go to the object base.
  void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) override;

protected:
  explicit OdDbLongTransaction(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbLongTransactionPtr = OdSmartPtr<OdDbLongTransaction>;

// Walks a work set in id order over the acceptable entries: those flagged primary (or any, with
// `includeUnflagged`) and not flagged removed (or any, with `includeRemoved`).
class OdDbLongTransWorkSetIterator : public OdRxObject {
public:
  virtual void restart(bool includeRemoved, bool includeUnflagged) = 0;
  virtual bool isDone() const = 0;
  virtual void next() = 0;
  // The null id at the end.
  virtual OdDbObjectId currentId() const = 0;
  virtual bool isCurrentErased() const = 0;
  virtual bool isCurrentRemoved() const = 0;
  virtual bool isCurrentPrimary() const = 0;
};
using OdDbLongTransWorkSetIteratorPtr = OdSmartPtr<OdDbLongTransWorkSetIterator>;
