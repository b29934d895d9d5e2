#pragma once
// OdDbXrecord: the database object holding a chain of tagged values. Its data and operations come
// with the xrecord code; here it is the class with its implementation.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"

class OdDbXrecord : public OdDbObject {
  ODDB_DECLARE_MEMBERS(OdDbXrecord)

public:
  // How a clone meets an xrecord of the same name; 1 (ignore) for a new xrecord. Read gate.
  OdInt32 mergeStyle() const;
  // Write gate.
  void setMergeStyle(OdInt32 mergeStyle);

protected:
  explicit OdDbXrecord(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbXrecordPtr = OdSmartPtr<OdDbXrecord>;
