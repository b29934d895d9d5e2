#pragma once
// OdDbXrecord: the database object holding a chain of tagged values. Its data and operations come
// with the xrecord code; here it is the class with its implementation.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdResBuf.h"

class OdDbXrecord : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbXrecord)

public:
  // How a clone meets an xrecord of the same name; 1 (ignore) for a new xrecord. Read gate.
  OdInt32 mergeStyle() const;
  // Write gate. Stores the low seven bits; bit 0x80 of the stored byte is kept.
  void setMergeStyle(OdInt32 mergeStyle);

  // The data as a new chain that the caller owns; null when the xrecord holds none. Read gate.
  OdResBufPtr getResBufChain() const;
  // Replaces the data with a copy of the chain (null empties it). Write gate.
  void setFromResBufChain(const OdResBuf* chain);

protected:
  explicit OdDbXrecord(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbXrecordPtr = OdSmartPtr<OdDbXrecord>;
