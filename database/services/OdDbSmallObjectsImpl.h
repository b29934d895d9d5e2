#pragma once
// Implementations of the small database objects.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/containers/OdArray.h"

class OdDbVbaProjectImpl : public OdDbObjectImpl {
public:
  // The project's bytes; empty at construction.
  OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>> m_data;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbGroupImpl, OdDbObjectImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbPlaceHolderImpl, OdDbObjectImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbLongTransactionImpl, OdDbObjectImpl)
