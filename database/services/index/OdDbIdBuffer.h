#pragma once
// OdDbIdBuffer ("AcDbIdBuffer", DXF "IDBUFFER"): a database object holding a list of object ids
// (duplicates allowed), walked with its iterator. Layer indexes keep their entity lists in them.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

// Walks a buffer's ids by index.
class OdDbIdBufferIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbIdBufferIterator);

public:
  virtual void moveToStart() = 0;
  // Read gate on the buffer: whether the index is at or past the end.
  virtual bool isDone() = 0;
  virtual void moveToNext() = 0;
  // OdError_InvalidIndex at or past the end.
  virtual OdDbObjectId currentId() const = 0;
  // Moves to the first equal id from the start; false, and done, when none.
  virtual bool seekToId(OdDbObjectId id) = 0;
  // Write gate on the buffer: removes the current id; the index then names the one that followed.
  virtual void removeCurrentId() = 0;
};
using OdDbIdBufferIteratorPtr = OdSmartPtr<OdDbIdBufferIterator>;

class OdDbIdBuffer : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbIdBuffer);

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Read gate: a new iterator at the first id.
  OdDbIdBufferIteratorPtr newIterator();

  // Write gate. Appends an id (duplicates kept).
  void addId(const OdDbObjectId& id);
  // Read gate: the ids in order.
  OdDbObjectIdArray ids() const;

  // A leading byte, then the ids (a file filer drops null ids on reading and erased ones on
  // writing).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // 100 "AcDbIdBuffer", then 330 for each id; reading appends.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbIdBuffer(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbIdBufferPtr = OdSmartPtr<OdDbIdBuffer>;
